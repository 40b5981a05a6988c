/*
 * The record store of one run: boxes, paths, vertices and per-bank placements in paged tables
 * numbered from 1, a cell table with a lookup index, and the placement stack that turns cell
 * coordinates into drawing coordinates. StoreReset must run first, since it allocates the store
 * that every other call reads. The Tlc makers check a limit, take the next record and only then
 * raise the count, so a failed allocation leaves the count unchanged. Reading through PathRec,
 * BoxRec or InstRec creates a missing record, so lookups can allocate. InstanceFetch must fill
 * levels from 0 upward, because each level reads the orientations and offsets of the levels above
 * it.
 */
#include "ckt_store.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "ckt_run.h"
#include "ckt_state.h"
#include "host.h"
#include "orient.h"
#include "textfile.h"

namespace ckt {
namespace {
// Names of the collection, upper case, to the first entry of each: a drawing
// of many cells and a million placements looks each placement up.
struct CellIndex {
  // Upper-case cell name to its lowest index; emplace keeps the first entry when a name repeats.
  std::unordered_map<std::string, int32_t> first;
  // The cellCount the map was built for; -1 forces a rebuild on the next lookup.
  int32_t builtFor = -1;
  // A different store also forces a rebuild.
  const CktStore* store = nullptr;
};
}  // namespace

struct CktStoreIndexState {
  CellIndex cellIndex;
  uint64_t bankTick = 0;  // never reset: a stamp is not given twice
};

CktStoreIndexState* CktStoreIndexStateNew() { return new CktStoreIndexState(); }
void CktPartFree::operator()(CktStoreIndexState* p) const { delete p; }

namespace {

// A hit is an error of the run that met it; the flags are cleared when the
// next run starts, so a later run loads whole cells again.
int LimitHit(CktState& st, int* flag, const char* text) {
  // Returns 1 so the limit checks can pass it straight back as stop.
  st.run.errCount++;
  if (st.run.log) TextPrintf(st.run.log.get(), "\nERROR ... %s\n", text);
  HostWarning(text);
  HostPause(20);
  *flag = 1;
  st.store->limitHit = 1;
  return 1;
}

// Copies at most size - 1 characters and always terminates; size must be at least 1.
void CopyUpper(char* dst, int size, const char* src) {
  int i = 0;
  for (; src[i] && i < size - 1; i++) dst[i] = (char)toupper((unsigned char)src[i]);
  dst[i] = 0;
}

// The tick is never reset, so a bank freed and refilled to the same count still gets a new stamp.
void BankChanged(CktState& st, int bank) { st.store->bankStamp[bank] = ++st.storeIndex->bankTick; }

// Saturates instead of wrapping, e.g. 3000000000 becomes INT32_MAX.
int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

}  // namespace

// The first call allocates the store zeroed; later calls reuse it.
void StoreReset(CktState& st) {
  if (!st.store) {
    st.store = static_cast<CktStore*>(calloc(1, sizeof(CktStore)));
    if (!st.store) abort();  // nothing of the program can run without it
  }
  // Pages are freed before the memset, which would otherwise drop their pointers.
  StoreFreeAll(st);
  // The folder is the only field kept across a reset.
  char folder[260];
  memcpy(folder, st.store->folder, sizeof folder);
  memset(st.store, 0, sizeof(CktStore));
  memcpy(st.store->folder, folder, sizeof folder);
  // Also invalidates the name index and clears the current-cell fields.
  CellTableClear(st);
}

void StoreFreeObjs(CktState& st) {
  PagedFree(st.store->boxPage);
  PagedFree(st.store->pathPage);
  PagedFree(st.store->vtxPage);
  // nt counts the texts among the np paths.
  st.store->nb = st.store->np = st.store->nv = st.store->nt = 0;
}

// An out-of-range bank is ignored; a freed bank gets a new stamp.
void freeCEL(CktState& st, int bank) {
  if (bank < 0 || bank >= CKT_BANKS) return;
  PagedFree(st.store->instPage[bank]);
  st.store->bankCount[bank] = 0;
  BankChanged(st, bank);
}

void StoreFreeAll(CktState& st) {
  StoreFreeObjs(st);
  for (int b = 0; b < CKT_BANKS; b++) freeCEL(st, b);
}

// Only the limit flags are cleared; records and counts stay.
void StoreRunBegin(CktState& st) {
  st.store->bLim = st.store->pLim = st.store->vLim = st.store->aLim = 0;
  st.store->limitHit = 0;
}

CktBox* BoxRecNew(CktState& st, int32_t n) { return PagedRec(st.store->boxPage, n, &st.run.oomFlag); }
CktPath* PathRecNew(CktState& st, int32_t n) { return PagedRec(st.store->pathPage, n, &st.run.oomFlag); }
CktVertex* VtxRecNew(CktState& st, int32_t n) { return PagedRec(st.store->vtxPage, n, &st.run.oomFlag); }
CktInst* InstRecNew(CktState& st, int bank, int32_t n) {
  if (bank < 0 || bank >= CKT_BANKS) return nullptr;
  return PagedRec(st.store->instPage[bank], n, &st.run.oomFlag);
}

// Fields 0..3 are word, width, first and node; an unknown field or missing record reads 0.
int32_t PathGet(CktState& st, int field, int32_t n) {
  CktPath* p = PathRec(st, n);
  if (!p) return 0;
  switch (field) {
    case 0: return p->word;
    case 1: return p->width;
    case 2: return p->first;
    case 3: return p->node;
  }
  return 0;
}

// Fields 0..2 are word, x and y; anything else reads 0.
int32_t getA(CktState& st, int bank, int field, int32_t n) {
  CktInst* a = InstRec(st, bank, n);
  if (!a) return 0;
  return field == 0 ? a->word : field == 1 ? a->x : field == 2 ? a->y : 0;
}

namespace {

// The index is rebuilt lazily when the cell count or the store has changed since it was built.
int32_t CellLookup(CktState& st, const char* name) {
  CellIndex& x = st.storeIndex->cellIndex;
  if (x.builtFor != st.store->cellCount || x.store != st.store) {
    x.first.clear();
    for (int32_t i = 1; i <= st.store->cellCount; i++) x.first.emplace(st.store->cells[i].name, i);
    x.builtFor = st.store->cellCount;
    x.store = st.store;
  }
  char key[40];
  CopyUpper(key, sizeof key, name);
  // A name of 39 or more characters is never found, even if a truncated key would match.
  if (strlen(name) >= sizeof key - 1) return 0;
  auto it = x.first.find(key);
  return it == x.first.end() ? 0 : it->second;
}
}  // namespace

// Entry 0 is zeroed because it stands for no cell in InstanceCell and InstanceFetch.
void CellTableClear(CktState& st) {
  st.storeIndex->cellIndex.builtFor = -1;
  st.store->cellCount = 0;
  memset(&st.store->cells[0], 0, sizeof(CktCell));
  st.store->curName[0] = 0;
  st.store->curIndex = st.store->curRank = 0;
}

// Returns the new index from 1, or 0 when the table is full; the name is stored upper case and cut
// to 32 characters, and only the rank bits of rank are kept.
int32_t CellTableAdd(CktState& st, const char* name, int rank, int32_t l, int32_t b, int32_t r, int32_t t,
                     int32_t nb, int32_t np, int32_t nv, int32_t nc) {
  if (st.store->cellCount >= CKT_MAX_CELLS) return 0;
  int32_t i = ++st.store->cellCount;
  CktCell* c = &st.store->cells[i];
  memset(c, 0, sizeof *c);
  CopyUpper(c->name, 33, name);
  c->flags = rank & CELL_RANK_MASK;
  c->left = l; c->bottom = b; c->right = r; c->top = t;
  c->nb = nb; c->np = np; c->nv = nv; c->nc = nc;
  return i;
}

// The current-cell fields are cleared first, so a miss leaves them empty.
int32_t GetCinfo(CktState& st, const char* name) {
  st.store->curName[0] = 0;
  st.store->curIndex = st.store->curRank = 0;
  if (!name || !name[0]) return 0;
  int32_t found = CellLookup(st, name);
  // With found 0 the loop does not run; otherwise only entry found is compared, without regard to
  // case.
  for (int32_t i = found; i >= 1 && i <= found; i++) {
    if (strcasecmp(st.store->cells[i].name, name) == 0) {
      snprintf(st.store->curName, sizeof st.store->curName, "%s", st.store->cells[i].name);
      st.store->curIndex = i;
      st.store->curRank = st.store->cells[i].flags & CELL_RANK_MASK;
      return i;
    }
  }
  return 0;
}

// Out-of-range n, a missing record or a cell index above cellCount all give entry 0.
const CktCell* InstanceCell(CktState& st, int bank, int32_t n) {
  if (n < 1 || n > CKT_MAX_INSTANCES) return &st.store->cells[0];
  CktInst* a = InstRec(st, bank, n);
  if (!a) return &st.store->cells[0];
  // The low 14 bits of the word hold the cell index.
  int32_t c = a->word & 0x3fff;
  if (c > st.store->cellCount) c = 0;
  return &st.store->cells[c];
}

// Checked before adding: once nb reaches CKT_MAX_BOXES the next box is refused.
int TlcBLim(CktState& st) {
  return st.store->nb >= CKT_MAX_BOXES ? LimitHit(st, &st.store->bLim, "TLC Boxes Exceed Limit ... Load Aborted") : 0;
}
int TlcPLim(CktState& st) {
  return st.store->np >= CKT_MAX_PATHS ? LimitHit(st, &st.store->pLim, "TLC Paths Exceed Limit ... Load Aborted") : 0;
}
int TlcVLim(CktState& st) {
  return st.store->nv >= CKT_MAX_VERTICES ? LimitHit(st, &st.store->vLim, "TLC Vertices Exceed Limit ... Load Aborted") : 0;
}
// The bank being filled is the one tested: deeper banks fill while bank 0
// is still small.
int TlcALim(CktState& st, int bank) {
  // An out-of-range bank counts as over the limit without logging an error.
  if (bank < 0 || bank >= CKT_BANKS) return 1;
  return st.store->bankCount[bank] >= CKT_MAX_INSTANCES
             ? LimitHit(st, &st.store->aLim, "TLC Cells Exceed Limit ... Load Aborted")
             : 0;
}

int TlcMakeB(CktState& st, int32_t layer, int32_t l, int32_t b, int32_t r, int32_t t) {
  if (TlcBLim(st)) return 0;
  CktBox* x = BoxRec(st, st.store->nb + 1);
  if (!x) return 0;
  st.store->nb++;
  // Corners are sorted, e.g. l=10, r=2 is stored as l=2, r=10.
  if (r < l) { int32_t s = l; l = r; r = s; }
  if (t < b) { int32_t s = b; b = t; t = s; }
  *x = CktBox{layer, l, b, r, t, 0};
  return 1;
}

int TlcMakeP(CktState& st, int32_t layer, int32_t width, int nv, const int32_t* x, const int32_t* y) {
  if (TlcPLim(st)) return 0;
  CktPath* p = PathRec(st, st.store->np + 1);
  if (!p) return 0;
  st.store->np++;
  *p = CktPath{layer, width, 0, 0};
  // The path stays counted with first 0 when no vertex can be added.
  if (st.store->nv >= CKT_MAX_VERTICES) {
    TlcVLim(st);
    return 0;
  }
  int32_t last = 0;
  int all = 1;
  // Each vertex points to nv + 1 and the last is cut to 0 after the loop: 3 vertices added at nv
  // 10 become 11, 12, 13 with next 12, 13, 0 and first 11.
  for (int i = 0; i < nv; i++) {
    if (TlcVLim(st)) { all = 0; break; }
    CktVertex* v = VtxRec(st, st.store->nv + 1);
    if (!v) { all = 0; break; }
    st.store->nv++;
    *v = CktVertex{st.store->np, x[i], y[i], st.store->nv + 1};
    if (!p->first) p->first = st.store->nv;
    last = st.store->nv;
  }
  if (last) {
    CktVertex* v = VtxRec(st, last);
    if (v) v->next = 0;
  }
  return all;
}

// The word holds the layer in bits 0..16, orientation in bits 17..19 and the top bit, so a text's
// word is negative. An anchor vertex is followed by character vertices whose owner also has the
// top bit set.
int TlcMakeT(CktState& st, int32_t layer, int32_t size, int orient, int32_t x, int32_t y, const char* text) {
  if (TlcPLim(st)) return 0;
  CktPath* p = PathRec(st, st.store->np + 1);
  if (!p) return 0;
  st.store->np++;
  st.store->nt++;
  int32_t me = st.store->np;
  *p = CktPath{(int32_t)((uint32_t)(layer & 0x1ffff) | ((uint32_t)(orient & 7) << 17) | 0x80000000u), size, 0, 0};
  if (st.store->nv >= CKT_MAX_VERTICES) {
    TlcVLim(st);
    return 0;
  }
  CktVertex* v = VtxRec(st, st.store->nv + 1);
  if (!v) return 0;
  st.store->nv++;
  p->first = st.store->nv;
  *v = CktVertex{me, x, y, 0};
  int32_t prev = st.store->nv;
  // Eight spare bytes let the last group read past n without leaving the buffer: "ABCDEFGHIJ"
  // gives two vertices, the second holding IJ and six zero bytes.
  char buf[CKT_TEXT_CHARS + 8];
  memset(buf, 0, sizeof buf);
  // At most CKT_TEXT_CHARS characters, the rest of the buffer zero.
  int n = text ? (int)strnlen(text, CKT_TEXT_CHARS) : 0;
  memcpy(buf, text ? text : "", (size_t)n);
  for (int g = 0; g < n; g += 8) {
    if (TlcVLim(st)) break;
    CktVertex* c = VtxRec(st, st.store->nv + 1);
    if (!c) break;
    st.store->nv++;
    uint32_t hx = 0, hy = 0;
    for (int k = 0; k < 4; k++) hx = (hx << 8) | (unsigned char)buf[g + k];
    for (int k = 4; k < 8; k++) hy = (hy << 8) | (unsigned char)buf[g + k];
    *c = CktVertex{(int32_t)((uint32_t)me | 0x80000000u), (int32_t)hx, (int32_t)hy, 0};
    CktVertex* pv = VtxRec(st, prev);
    if (pv) pv->next = st.store->nv;
    prev = st.store->nv;
  }
  return 1;
}

int TlcMakeCOf(CktState& st, int level, int32_t cell, int orient, int32_t x, int32_t y, int outline) {
  if (level < 0 || level >= CKT_BANKS) return 0;
  if (TlcALim(st, level)) return 0;
  CktInst* a = InstRec(st, level, st.store->bankCount[level] + 1);
  if (!a) return 0;
  st.store->bankCount[level]++;
  BankChanged(st, level);
  // Cell index in bits 0..13 (larger values are masked), outline in bit 15, orientation in bits
  // 17..19.
  a->word = (cell & 0x3fff) | ((outline ? 1 : 0) << 15) | ((orient & 7) << 17);
  a->x = x;
  a->y = y;
  return 1;
}

int TlcMakeC(CktState& st, int level, const char* name, int orient, int32_t x, int32_t y, int outline) {
  if (level < 0 || level >= CKT_BANKS) return 0;
  // An unknown name places cell 0 rather than failing.
  return TlcMakeCOf(st, level, GetCinfo(st, name), orient, x, y, outline);
}

int PathIsText(CktState& st, int32_t n) {
  CktPath* p = PathRec(st, n);
  return p && p->word < 0;
}

// Reads the character vertices after the anchor. It stops at a zero byte, after maxVtx vertices,
// at a vertex with a nonnegative owner or at the end of the chain, and keeps at most outSize - 1
// characters.
void TextOfPath(CktState& st, int32_t n, int maxVtx, char* out, int outSize) {
  int k = 0;
  out[0] = 0;
  CktPath* p = PathRec(st, n);
  if (!p || p->word >= 0 || !p->first) return;
  CktVertex* v = VtxRec(st, p->first);
  int32_t next = v ? v->next : 0;
  for (int c = 0; c < maxVtx && next; c++) {
    CktVertex* cv = VtxRec(st, next);
    if (!cv || cv->owner >= 0) break;
    uint32_t w[2] = {(uint32_t)cv->x, (uint32_t)cv->y};
    for (int h = 0; h < 2; h++)
      for (int s = 24; s >= 0; s -= 8) {
        char ch = (char)((w[h] >> s) & 0xff);
        if (!ch) goto done;
        if (k < outSize - 1) out[k++] = ch;
      }
    next = cv->next;
  }
done:
  out[k] = 0;
}

void InstanceFetch(CktState& st, int level, int32_t n) {
  if (level < 0 || level >= CKT_BANKS) return;
  CktPlace* e = &st.store->place[level];
  int32_t word = 0, x = 0, y = 0;
  // An out-of-range n leaves cell 0 at offset zero.
  if (n >= 1 && n <= CKT_MAX_INSTANCES) {
    word = getA(st, level, 0, n);
    x = getA(st, level, 1, n);
    y = getA(st, level, 2, n);
  }
  int32_t ci = word & 0x3fff;
  if (ci > st.store->cellCount) ci = 0;
  const CktCell* c = &st.store->cells[ci];
  e->cell = ci;
  e->outline = (word >> 15) & 1;
  e->orient = (word >> 17) & 7;
  e->rank = c->flags & CELL_RANK_MASK;
  e->symbol = (c->flags & CELL_SYMBOL) ? 1 : 0;
  e->device = (c->flags & CELL_DEVICE_NO_CONN) ? 1 : 0;
  memcpy(e->name, c->name, sizeof e->name - 1);
  e->name[sizeof e->name - 1] = 0;
  // Bounds are set only at level 0: the cell's extent is oriented, re-sorted, then shifted by the
  // placement.
  if (level == 0) {
    int64_t l = c->left, b = c->bottom, r = c->right, t = c->top;
    if (e->orient) {
      OrientPoint(e->orient, c->left, c->bottom, &l, &b);
      OrientPoint(e->orient, c->right, c->top, &r, &t);
    }
    if (l > r) { int64_t s = l; l = r; r = s; }
    if (b > t) { int64_t s = b; b = t; t = s; }
    e->left = Clamp32(l + x); e->bottom = Clamp32(b + y);
    e->right = Clamp32(r + x); e->top = Clamp32(t + y);
  }
  int64_t tx = x, ty = y;
  // The offset is turned by the orientations of the enclosing levels, from the nearest level
  // outward.
  for (int k = level - 1; k >= 0; k--) OrientPoint(st.store->place[k].orient, tx, ty, &tx, &ty);
  e->x = Clamp32(tx);
  e->y = Clamp32(ty);
  int64_t ax = 0, ay = 0;
  // accX and accY sum the already turned offsets of levels 0 through level.
  for (int k = 0; k <= level; k++) {
    ax += st.store->place[k].x;
    ay += st.store->place[k].y;
  }
  st.store->accX = ax;
  st.store->accY = ay;
}

// Applies orientations from depth down to 0, then adds dx, dy. A depth past the last bank is
// clamped, and a negative depth applies no orientation.
void PlaceTransform(CktState& st, int depth, int64_t dx, int64_t dy, int32_t* x, int32_t* y) {
  int64_t tx = *x, ty = *y;
  if (depth >= CKT_BANKS) depth = CKT_BANKS - 1;
  for (int k = depth; k >= 0; k--) OrientPoint(st.store->place[k].orient, tx, ty, &tx, &ty);
  *x = Clamp32(tx + dx);
  *y = Clamp32(ty + dy);
}

void PlacingOf(CktState& st, int depth, int64_t dx, int64_t dy, CktPlacing* t) {
  // The images of the unit vectors are the columns; the turns are exact in
  // 64 bits, so placing with them equals PlaceTransform point by point.
  int64_t ax = 1, ay = 0, bx = 0, by = 1;
  if (depth >= CKT_BANKS) depth = CKT_BANKS - 1;
  // The unit vectors go through the same turns; the result is stored row by row as ax, bx, ay, by,
  // then dx, dy.
  for (int k = depth; k >= 0; k--) {
    int o = st.store->place[k].orient;
    OrientPoint(o, ax, ay, &ax, &ay);
    OrientPoint(o, bx, by, &bx, &by);
  }
  *t = CktPlacing{ax, bx, ay, by, dx, dy};
}

void PlaceBox(CktState& st, CktBox* b, int depth, int64_t dx, int64_t dy) {
  int32_t x0 = b->left, y0 = b->bottom, x1 = b->right, y1 = b->top;
  PlaceTransform(st, depth, dx, dy, &x0, &y0);
  PlaceTransform(st, depth, dx, dy, &x1, &y1);
  // Re-sorted because a turn or mirror can swap which corner is lower left.
  b->left = x0 < x1 ? x0 : x1;
  b->right = x0 < x1 ? x1 : x0;
  b->bottom = y0 < y1 ? y0 : y1;
  b->top = y0 < y1 ? y1 : y0;
}
}  // namespace ckt
