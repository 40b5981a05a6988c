// Smsh, Ccel, Copy, Show, Sort and Udup. Each pass is made so that what it
// leaves is a whole store: an object that can't be changed in full stays as
// it was, and the caller is told how many.
#include "cmdcell.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "celltable.h"
#include "cmdedit.h"
#include "cmdengine.h"
#include "cmdmove.h"
#include "cmdtable.h"
#include "host.h"
#include "mainsetup.h"
#include "orient.h"
#include "pending.h"
#include "render.h"
#include "satutil.h"
#include "store.h"
#include "swap.h"
#include "tlcread.h"
#include "tlcwrite.h"
#include "undo.h"
#include "view.h"

namespace {

// The low 28 bits of a vertex's first word hold the number of the path that owns it; the bits
// above are kept unchanged whenever that owner is rebased or rewritten.
const int32_t kOwnerMask = 0x0FFFFFFF;
// Bound for CopySpanOf's clamp: an extent edge beyond plus or minus this value is pulled back to
// it before it is stored in a 32-bit table entry.
const int64_t kLimit = CMD_COORD_LIMIT;

int IsText(int32_t flags) { return ((uint32_t)flags & TEXT_BIT) != 0; }
int OrientOf(int32_t word) { return (int)(((uint32_t)word >> ORIENT_SHIFT) & ORIENT_MASK); }
// Clears the orientation field and writes o into it; o is not masked here, so callers pass a value
// that fits within ORIENT_MASK.
int32_t OrientSet(int32_t word, int o) {
  return (int32_t)(((uint32_t)word & ~((uint32_t)ORIENT_MASK << ORIENT_SHIFT)) | ((uint32_t)o << ORIENT_SHIFT));
}

// The counts of the store, to roll a part-way change back.
struct StoreMark {
  // Only level 0's instance count is marked, since the appends here only add level-0 instances.
  // Restore only shrinks the counts, so records written above the mark are simply dropped.
  int32_t boxes, paths, vertices, insts;
  void Take() {
    boxes = Store.boxCount;
    paths = Store.pathCount;
    vertices = Store.vertexCount;
    insts = Store.instCount[0];
  }
  void Restore() const {
    Store.boxCount = boxes;
    Store.pathCount = paths;
    Store.vertexCount = vertices;
    Store.instCount[0] = insts;
  }
};

// --- Smsh ---------------------------------------------------------------------------

// A cell's records as its file gave them, indices relative to the first
// record appended, so that more instances of the cell need no new read.
struct CellRecords {
  // Set to 1 only after a whole read. A failed read is kept in the cache too, so later instances
  // of the same cell in one smash pass fail at once without reading again.
  int ok = 0;
  std::vector<int32_t> box, path, vert, inst;
};

// Keyed by cell number; SmashCore clears it at its start and at its end, so cached records never
// outlive one pass over a store that may change between passes.
std::map<int, CellRecords> gSmashCache;

// Reads cell's objects and instances once, through the store's own
// loaders, and takes them back out of the store.
int CellRecordsRead(int cell, CellRecords* out) {
  const CellEntry* e = CellEntryOf(cell);
  if (!e) return 0;
  StoreMark m;
  m.Take();
  // The loaders may change the level-0 cell, so it is saved and put back whether or not the read
  // succeeded.
  int level0 = Store.levelCell[0];
  int ok = CellObjAppend(cell) == 0;
  if (ok && (e->rank & 0x1F) > 1) ok = CellInstAppend(cell) == 0;
  Store.levelCell[0] = level0;
  if (ok) {
    for (int32_t i = m.boxes + 1; i <= Store.boxCount; ++i) {
      const int32_t* q = StoreBoxRec(i);
      out->box.insert(out->box.end(), q, q + BOX_FIELDS);
    }
    for (int32_t i = m.paths + 1; i <= Store.pathCount; ++i) {
      const int32_t* p = StorePathRec(i);
      out->path.push_back(p[0]);
      out->path.push_back(p[1]);
      // Only the flags, the width and the first vertex of each path are kept. The vertex number is
      // made relative, so CellRecordsPlace can add its own base.
      out->path.push_back(p[2] - m.vertices);
    }
    for (int32_t i = m.vertices + 1; i <= Store.vertexCount; ++i) {
      const int32_t* v = StoreVertexRec(i);
      // Subtracts the old path count from the owner field only, leaving the high bits alone.
      out->vert.push_back((v[0] & ~kOwnerMask) | ((v[0] & kOwnerMask) - m.paths));
      out->vert.push_back(v[1]);
      out->vert.push_back(v[2]);
      // A link of 0 ends a chain and must stay 0, so it is not rebased.
      out->vert.push_back(v[3] > 0 ? v[3] - m.vertices : 0);
    }
    for (int32_t i = m.insts + 1; i <= Store.instCount[0]; ++i) {
      const int32_t* c = StoreCellRec(0, i);
      out->inst.insert(out->inst.end(), c, c + INST_FIELDS);
    }
  }
  // Runs on failure as well, so a read that fails part-way leaves no records behind.
  m.Restore();
  out->ok = ok;
  return ok;
}

// Appends a cell's records placed by orientation o at (x, y): 0 done, 1 no
// room, 2 out of range (nothing appended in either case).
int CellRecordsPlace(const CellRecords& c, int o, int32_t x, int32_t y) {
  int64_t nb = (int64_t)c.box.size() / BOX_FIELDS, np = (int64_t)c.path.size() / 3;
  int64_t nv = (int64_t)c.vert.size() / VERTEX_FIELDS, nc = (int64_t)c.inst.size() / INST_FIELDS;
  if (Store.boxCount + nb > BOX_LIMIT || Store.pathCount + np > PATH_LIMIT ||
      Store.vertexCount + nv > VERTEX_LIMIT || Store.instCount[0] + nc > INST_LIMIT)
    return 1;
  // Maps a point through orientation o, shifts it by (x, y), and reports whether both results are
  // within the command range.
  auto place = [&](int64_t px, int64_t py, int64_t* ox, int64_t* oy) {
    OrientPoint(o, px, py, ox, oy);
    *ox += x;
    *oy += y;
    return CmdInRange(*ox) && CmdInRange(*oy);
  };
  // Everything is checked before anything is written.
  int64_t a, b;
  for (int64_t i = 0; i < nb; ++i)
    if (!place(c.box[i * 5 + 1], c.box[i * 5 + 2], &a, &b) || !place(c.box[i * 5 + 3], c.box[i * 5 + 4], &a, &b))
      return 2;
  for (int64_t i = 0; i < nv; ++i)
    if (c.vert[i * 4] > 0 && !place(c.vert[i * 4 + 1], c.vert[i * 4 + 2], &a, &b)) return 2;
  for (int64_t i = 0; i < nc; ++i)
    if (!place(c.inst[i * 3 + 1], c.inst[i * 3 + 2], &a, &b)) return 2;
  // The mark is taken before any append, so m.paths and m.vertices are the bases that the cached
  // relative links are added to.
  StoreMark m;
  m.Take();
  StoreBoxReserve(nb);
  StorePathReserve(np);
  StoreVertexReserve(nv);
  StoreCellReserve(nc);
  for (int64_t i = 0; i < nb; ++i) {
    int32_t* q = StoreBoxRec(Store.boxCount + 1);
    // A reserved slot that still comes back null undoes every record appended so far and reports
    // no room.
    if (!q) return m.Restore(), 1;
    ++Store.boxCount;
    int64_t l, bo, r, t;
    place(c.box[i * 5 + 1], c.box[i * 5 + 2], &l, &bo);
    place(c.box[i * 5 + 3], c.box[i * 5 + 4], &r, &t);
    // Only the low 16 bits of the box's first word carry over; the bits above them are cleared.
    q[0] = c.box[i * 5] & 0xFFFF;
    // Orientation can swap which corner is lower or left, so the corners are sorted again. For
    // example, if o mapped (px, py) to (-px, py), then (0,0)-(10,5) placed at x=100 gives l=100
    // and r=90, which is stored as 90..100.
    q[1] = (int32_t)std::min(l, r);
    q[2] = (int32_t)std::min(bo, t);
    q[3] = (int32_t)std::max(l, r);
    q[4] = (int32_t)std::max(bo, t);
  }
  for (int64_t i = 0; i < np; ++i) {
    int32_t* p = StorePathRec(Store.pathCount + 1);
    if (!p) return m.Restore(), 1;
    ++Store.pathCount;
    // Placed paths arrive unselected. A text's own orientation is composed with the instance's so
    // the text turns with the cell; other paths keep their flags unchanged.
    int32_t flags = c.path[i * 3] & ~(int32_t)PATH_SELECTED;
    if (IsText(flags)) flags = OrientSet(flags, OrientCompose(o, OrientOf(flags)));
    p[0] = flags;
    p[1] = c.path[i * 3 + 1];
    p[2] = c.path[i * 3 + 2] + m.vertices;
  }
  for (int64_t i = 0; i < nv; ++i) {
    int32_t* v = StoreVertexRec(Store.vertexCount + 1);
    if (!v) return m.Restore(), 1;
    ++Store.vertexCount;
    int32_t w = c.vert[i * 4];
    // Paths are appended in cached order starting after m.paths, so adding m.paths makes the owner
    // field name the new path number.
    v[0] = (w & ~kOwnerMask) | ((w & kOwnerMask) + m.paths);
    v[1] = c.vert[i * 4 + 1];
    v[2] = c.vert[i * 4 + 2];
    // Only vertices whose first word is positive carry points that are transformed; the others
    // keep their cached words as they are.
    if (w > 0) {
      place(c.vert[i * 4 + 1], c.vert[i * 4 + 2], &a, &b);
      v[1] = (int32_t)a;
      v[2] = (int32_t)b;
    }
    v[3] = c.vert[i * 4 + 3] > 0 ? c.vert[i * 4 + 3] + m.vertices : 0;
  }
  for (int64_t i = 0; i < nc; ++i) {
    int32_t* k = StoreCellRec(0, Store.instCount[0] + 1);
    if (!k) return m.Restore(), 1;
    ++Store.instCount[0];
    place(c.inst[i * 3 + 1], c.inst[i * 3 + 2], &a, &b);
    // The placed instance is unselected, and its orientation is composed with the outer one, just
    // as for text.
    k[0] = OrientSet(c.inst[i * 3] & ~(int32_t)INST_SELECTED, OrientCompose(o, OrientOf(c.inst[i * 3])));
    k[1] = (int32_t)a;
    k[2] = (int32_t)b;
  }
  return 0;
}

// A closed five-point path with alternating horizontal and vertical edges.
int RectanglePolygon(int32_t p, int32_t corners[4]) {
  const int32_t* pr = StorePathRec(p);
  if (!pr || IsText(pr[0]) || pr[1] != 0) return 0;
  int32_t xs[6], ys[6];
  int n = 0;
  for (int32_t v = pr[2]; v > 0 && v <= Store.vertexCount; v = StoreVertexGet(3, v)) {
    int32_t w = StoreVertexGet(0, v);
    // Stops on a sixth vertex before storing it, which also cuts off a chain that loops.
    if (n == 5 || w <= 0 || !(w & VERTEX_SELECTED)) return 0;
    xs[n] = StoreVertexGet(1, v);
    ys[n] = StoreVertexGet(2, v);
    ++n;
  }
  if (n != 5 || xs[0] != xs[4] || ys[0] != ys[4]) return 0;
  for (int start = 0; start < 2; ++start) {
    int ok = 1;
    for (int e = 0; e < 4 && ok; ++e) {
      int horizontal = ((e + start) & 1) == 0;
      if (horizontal)
        ok = ys[e] == ys[e + 1] && xs[e] != xs[e + 1];
      else
        ok = xs[e] == xs[e + 1] && ys[e] != ys[e + 1];
    }
    if (ok) {
      // Vertices 0 and 2 are opposite corners of any such rectangle, so their min and max give the
      // box.
      corners[0] = std::min(xs[0], xs[2]);
      corners[1] = std::min(ys[0], ys[2]);
      corners[2] = std::max(xs[0], xs[2]);
      corners[3] = std::max(ys[0], ys[2]);
      return 1;
    }
  }
  return 0;
}

}  // namespace

void SmashCacheClear() { gSmashCache.clear(); }

// Returns 3 when the instance or its cell is unknown, 1 when the cell can't be read or there is no
// room, 2 when a placed point would fall out of range, and 0 when the contents have been appended
// and the instance removed.
int InstSmash(int32_t i) {
  const int32_t* c = StoreCellRec(0, i);
  if (!c || i > Store.instCount[0]) return 3;
  int cell = c[0] & INST_CELL_MASK;
  if (!CellEntryOf(cell)) return 3;
  int o = OrientOf(c[0]);
  int32_t x = c[1], y = c[2];
  auto it = gSmashCache.find(cell);
  if (it == gSmashCache.end()) {
    it = gSmashCache.emplace(cell, CellRecords()).first;
    CellRecordsRead(cell, &it->second);
  }
  if (!it->second.ok) return 1;
  int r = CellRecordsPlace(it->second, o, x, y);
  if (r != 0) return r;
  // Removal comes only after a successful placement, so any failure leaves the instance exactly as
  // it was.
  InstRemove(i);
  return 0;
}

// Runs in order: text to strokes, then either polygons to boxes or boxes to polygons, then
// clearing path and vertex selection, then smashing the selected instances. Each object is changed
// in full or left alone and counted in the report.
void SmashCore(CmdEngineState& st, const SmashAnswers& a, SmashReport* r) {
  SmashCacheClear();
  if (a.textToPoly) {
    // Walks from the top down and stops on abort. Strokes appended at the end by TextToStrokes sit
    // above the starting number, so they are not visited.
    for (int32_t p = Store.pathCount; p >= 1 && !st.abort; --p) {
      int32_t flags = StorePathGet(0, p);
      if (!IsText(flags) || !(flags & PATH_SELECTED)) continue;
      StoreMark m;
      m.Take();
      // A text that can't be stroked in full has whatever it appended rolled back by the mark, and
      // is counted as no room.
      if (TextToStrokes(p)) {
        PathRemove(p);
        ++r->texts;
      } else {
        m.Restore();
        ++r->noRoom;
      }
    }
  }
  if (a.polyToBox) {
    CmdPane602("Smashing Poly to Boxes ... Please Wait");
    for (int32_t p = Store.pathCount; p >= 1; --p) {
      int32_t k[4];
      if (!RectanglePolygon(p, k)) continue;
      // When BoxAdd fails, the path is kept and counted as no room.
      if (!BoxAdd(StorePathGet(0, p) & FLAG_LAYER_MASK, k[0], k[1], k[2], k[3])) {
        ++r->noRoom;
        continue;
      }
      PathRemove(p);
      ++r->boxes;
    }
  } else {
    CmdPane602("Smashing Boxes to Poly ... Please Wait");
    for (int32_t b = Store.boxCount; b >= 1; --b) {
      const int32_t* q = StoreBoxRec(b);
      // A box is turned into a polygon only when every selection bit is set on it.
      if ((q[0] & BOX_SEL_ALL) != BOX_SEL_ALL) continue;
      int32_t l = std::min(q[1], q[3]), bo = std::min(q[2], q[4]), rr = std::max(q[1], q[3]), t = std::max(q[2], q[4]);
      // The five points are lower-left, lower-right, upper-right, upper-left and back to the
      // start, so the path closes the same way RectanglePolygon expects.
      int64_t xs[5] = {l, rr, rr, l, l}, ys[5] = {bo, bo, t, t, bo};
      if (!PathFromPoints(xs, ys, 5, q[0] & FLAG_LAYER_MASK, 0)) {
        ++r->noRoom;
        continue;
      }
      BoxRemove(b);
      ++r->boxes;
    }
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t* pr = StorePathRec(p);
    pr[0] &= ~(int32_t)PATH_SELECTED;
  }
  // Only vertices with a positive first word have the selection bit cleared.
  for (int32_t v = 1; v <= Store.vertexCount; ++v) {
    int32_t* vr = StoreVertexRec(v);
    if (vr[0] > 0) vr[0] &= ~(int32_t)VERTEX_SELECTED;
  }
  // Drops vertex records that the removals above left unlinked, before any instance is smashed.
  VertexSweep(1);
  // Counts the no-room failures, so the error box is shown only for the first of them.
  int told = 0;
  for (int32_t i = Store.instCount[0]; i >= 1; --i) {
    if (!(StoreCellGet(0, 0, i) & INST_SELECTED)) continue;
    // Records appended by smashing arrive unselected, so only the instances selected at the start
    // are smashed.
    if (CmdEscStop(st, i)) break;
    switch (InstSmash(i)) {
      case 0: ++r->insts; break;
      case 1:
        ++r->noRoom;
        if (!told++) HostError("Not Enough Space to Smash Cell");
        break;
      case 2: ++r->outOfRange; break;
      default: ++r->unknown; break;
    }
  }
  SmashCacheClear();
  SelClearAll();
}

// --- Ccel -------------------------------------------------------------------------

int CcelCore(const char* name) {
  int cell = name && name[0] ? CellFind(name) : 0;
  const CellEntry* e = CellEntryOf(cell);
  if (!e) return 1;
  int rank = e->rank & 0x1F;
  if (rank == 0 || rank >= Cell.rank) return 2;
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    int32_t* c = StoreCellRec(0, i);
    if (!(c[0] & INST_SELECTED)) continue;
    c[0] = (c[0] & ~(int32_t)(INST_CELL_MASK | INST_SELECTED)) | cell;
  }
  return 0;
}

// --- Copy -------------------------------------------------------------------------

namespace {

// The rank, extent and counts of a cell file's header: 1 read.
int HeaderOf(const char* name, TlcHeaderRec* h) {
  // Returns 1 with *h filled only when the file both opens and yields a header; the file is closed
  // in either case.
  if (!TlcOpen("", name)) return 0;
  int ok = TlcHeaderScan();
  TlcClose();
  if (!ok) return 0;
  *h = TlcRec.hdr;
  return 1;
}

// What Copy writes of the selection, moved by (dx, dy), for a cell of rank
// rank: its counts and extent (any: there was something to measure).
struct CopySpan {
  // nb, np, nv and nc count boxes, paths, vertices and instances; l, b, r and t are the extent
  // after clamping.
  long nb = 0, np = 0, nv = 0, nc = 0;
  int32_t l = 0, b = 0, r = 0, t = 0;
  int any = 0;
};

// Counts and measures what Copy writes: boxes with any selection bit, selected paths, and selected
// instances whose cell rank is below rank. Everything is shifted by (dx, dy), and non-text paths
// are widened by half their width.
void CopySpanOf(int rank, int32_t dx, int32_t dy, CopySpan* out) {
  int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
  auto widen = [&](int64_t x, int64_t y) {
    l = std::min(l, x);
    b = std::min(b, y);
    r = std::max(r, x);
    t = std::max(t, y);
  };
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* q = StoreBoxRec(i);
    if (!(q[0] & BOX_SEL_ALL)) continue;
    ++out->nb;
    widen((int64_t)q[1] + dx, (int64_t)q[2] + dy);
    widen((int64_t)q[3] + dx, (int64_t)q[4] + dy);
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t* pr = StorePathRec(p);
    if (!(pr[0] & PATH_SELECTED)) continue;
    int k = 0;
    // A width of 10 at vertex (100, 50) with dx=5 widens the extent over x 100..110 and y 45..55.
    // The sign of the width does not matter.
    int64_t half = IsText(pr[0]) ? 0 : std::abs((int64_t)pr[1]) / 2;
    for (int32_t v = pr[2]; v > 0 && v <= Store.vertexCount; v = StoreVertexGet(3, v)) {
      ++k;
      if (StoreVertexGet(0, v) > 0) {
        int64_t x = (int64_t)StoreVertexGet(1, v) + dx, y = (int64_t)StoreVertexGet(2, v) + dy;
        widen(x - half, y - half);
        widen(x + half, y + half);
      }
    }
    if (IsText(pr[0])) {
      char text[80];
      // A text is counted by the vertices its string turns into, not by its chain; a non-text path
      // with no vertices is not counted at all.
      k = TextVertexCount(StoreTextGet(p, text, sizeof text));
    } else if (k < 1) {
      continue;
    }
    ++out->np;
    out->nv += k;
  }
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    const int32_t* c = StoreCellRec(0, i);
    if (!(c[0] & INST_SELECTED)) continue;
    const CellEntry* ce = CellEntryOf(c[0] & INST_CELL_MASK);
    // Instances of a known cell whose rank is not below rank are left out, matching what
    // CopyCellCore names as not copied.
    if (ce && (ce->rank & 0x1F) >= rank) continue;
    ++out->nc;
    int64_t x = (int64_t)c[1] + dx, y = (int64_t)c[2] + dy;
    if (ce) {
      int64_t e[4];
      // A known cell adds the extent of its placed, oriented box; an unknown one adds only its
      // position.
      OrientExtent(OrientOf(c[0]), ce->l, ce->b, ce->r, ce->t, x, y, e);
      widen(e[0], e[1]);
      widen(e[2], e[3]);
    } else {
      widen(x, y);
    }
  }
  // Stays 0 when nothing selected had a point to measure, for example only empty paths; the caller
  // then keeps the entry's old extent.
  out->any = l <= r && b <= t;
  if (!out->any) return;
  auto clamp = [](int64_t v) { return (int32_t)std::max<int64_t>(-kLimit, std::min<int64_t>(kLimit, v)); };
  out->l = clamp(l);
  out->b = clamp(b);
  out->r = clamp(r);
  out->t = clamp(t);
}

}  // namespace

// Trims and uppercases the name, refuses an empty name or the current cell, and names up to four
// selected instances that are too high in rank. It then writes through CopyWrite and updates or
// registers the table entry. Returns 1 once the file has been written.
int CopyCellCore(const CopyAnswers& a) {
  char name[CELL_NAME_SIZE];
  const char* s = a.name;
  while (*s == ' ' || *s == '\t') ++s;
  // The name is capped at 32 characters, and within CELL_NAME_SIZE, before it is trimmed on the
  // right.
  snprintf(name, sizeof name, "%.32s", s);
  for (size_t n = strlen(name); n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t');) name[--n] = 0;
  // Cell names are capitals: "leaf" is the cell LEAF and its file LEAF.tlc.
  for (char* c = name; *c; ++c) *c = (char)toupper((unsigned char)*c);
  if (!name[0]) {
    HostError("Cell does Not Exist");
    return 0;
  }
  int cell = CellFind(name);
  if (cell && cell == Cell.number) {
    // The next save of the current cell would write over what was appended.
    HostError("Copy can't Append to the Current Cell\n\nUse Cpy to Copy within the Cell");
    return 0;
  }
  // Instances the target's rank can't hold are left out: name them.
  int rank = cell ? (CellTable.cells[cell].rank & 0x1F) : 0;
  char left[200] = "";
  long leftCount = 0;
  if (cell) {
    for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
      const int32_t* c = StoreCellRec(0, i);
      if (!(c[0] & INST_SELECTED)) continue;
      const CellEntry* e = CellEntryOf(c[0] & INST_CELL_MASK);
      if (!e || (e->rank & 0x1F) < rank) continue;
      // Every instance that is left out is counted, but only the first four are named; the message
      // adds " ..." beyond them.
      if (leftCount++ < 4) {
        size_t n = strlen(left);
        snprintf(left + n, sizeof left - n, "%s%s", n ? " " : "", e->name);
      }
    }
  }
  // CopyWrite takes the offsets in physical units; the store-unit offsets below are derived
  // separately for the span.
  TlcWrite.copyDx = a.dx;
  TlcWrite.copyDy = a.dy;
  if (CopyWrite(name) != 0) return 0;
  // Offsets are converted to store units to match the records. For example, dx 1.5 at a scale of
  // 1000 gives 1500.
  int32_t dx = RoundNear(a.dx * MainSetup.scale), dy = RoundNear(a.dy * MainSetup.scale);
  if (cell) {
    // The table's entry grows by what was written: the file's own header
    // still holds the counts from before the append.
    CellEntry& e = CellTable.cells[cell];
    CopySpan span;
    CopySpanOf(rank, dx, dy, &span);
    e.nb += (int32_t)span.nb;
    e.np += (int32_t)span.np;
    e.nv += (int32_t)span.nv;
    e.nc += (int32_t)span.nc;
    if (span.any) {
      // The existing extent is widened, never shrunk, since the file still holds its old objects.
      e.l = std::min(e.l, span.l);
      e.b = std::min(e.b, span.b);
      e.r = std::max(e.r, span.r);
      e.t = std::max(e.t, span.t);
    }
    CrfWrite(nullptr, 0, 0);
  }
  // Only a cell left out of the table has anything to register.
  int registered = cell != 0;
  if (!cell && a.import) {
    TlcHeaderRec h;
    // CellFindAdd runs only after a header is read, so a file without a readable header is never
    // added and the message suggests Import.
    int n = HeaderOf(name, &h) ? CellFindAdd(name) : 0;
    if (n) {
      registered = 1;
      CellEntry& e = CellTable.cells[n];
      e.rank = h.rank;
      e.l = h.l;
      e.b = h.b;
      e.r = h.r;
      e.t = h.t;
      e.nb = h.nb;
      e.np = h.np;
      e.nv = h.nv;
      e.nc = h.nc;
      // The new file's header holds no extent of its own: the list takes
      // that of the objects written, or a redraw, Fit and window selection
      // would pass its placements by.
      CopySpan span;
      CopySpanOf(h.rank & 0x1F, dx, dy, &span);
      if (span.any) {
        e.l = span.l;
        e.b = span.b;
        e.r = span.r;
        e.t = span.t;
      }
      CrfWrite(nullptr, 0, 0);
    }
  }
  if (leftCount) {
    char msg[320];
    snprintf(msg, sizeof msg, "%ld Cell(s) of Rank too High for %s were Not Copied\n\n%s%s", leftCount, name, left,
             leftCount > 4 ? " ..." : "");
    HostWarning(msg);
  }
  HostMsgBox(registered ? "Copied" : "Copied\n\nUse Import to Register a New Cell", "Copy", HOST_CAP_OWN, HOST_OK);
  return 1;
}

// --- Sort ---------------------------------------------------------------------------

namespace {

// Where each record goes in a stable order by a small key (0..buckets-1):
// a counting sort. The records are then written in their old order into as
// many runs as there are keys, each run filled front to back, so the pass
// stays linear and walks memory in order even when the store far outgrows
// the caches (a comparison sort's gather from random places did not).
void StableBucketPlaces(const std::vector<uint16_t>& key, int buckets, std::vector<int32_t>* place) {
  std::vector<int32_t> next((size_t)buckets + 1, 0);
  for (uint16_t k : key) ++next[(size_t)k + 1];
  for (int b = 0; b < buckets; ++b) next[(size_t)b + 1] += next[(size_t)b];
  place->resize(key.size());
  for (size_t i = 0; i < key.size(); ++i) (*place)[i] = next[key[i]]++;
}

}  // namespace

// Gathers every level-0 instance, then writes them back grouped by cell number in a stable order.
// Each key is the masked cell number in 16 bits, and INST_CELL_MASK+1 buckets cover every such
// value.
void CellInstSort() {
  int32_t n = Store.instCount[0];
  std::vector<int32_t> recs((size_t)n * INST_FIELDS);
  std::vector<uint16_t> key((size_t)n);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t* c = StoreCellRec(0, i);
    memcpy(&recs[(size_t)(i - 1) * INST_FIELDS], c, sizeof(int32_t) * INST_FIELDS);
    key[(size_t)i - 1] = (uint16_t)(c[0] & INST_CELL_MASK);
  }
  std::vector<int32_t> place;
  StableBucketPlaces(key, INST_CELL_MASK + 1, &place);
  for (int32_t i = 0; i < n; ++i)
    memcpy(StoreCellRec(0, place[(size_t)i] + 1), &recs[(size_t)i * INST_FIELDS], sizeof(int32_t) * INST_FIELDS);
}

namespace {

// The tile of (x, y) in the 4 x 4 grid over the extent, row by row from the
// bottom; the last row and column reach to the extent's far side (and
// beyond, for what lies outside); 16 for a point below or left of it.
int TileOf(const int32_t ext[4], int64_t tw, int64_t th, int64_t x, int64_t y) {
  if (x < ext[0] || y < ext[1]) return 16;
  int64_t i = tw > 0 ? (x - ext[0]) / tw : 3, j = th > 0 ? (y - ext[1]) / th : 3;
  // Bounds are inclusive: a point on a shared edge goes to the earlier tile.
  if (tw > 0 && i > 0 && (x - ext[0]) % tw == 0) --i;
  if (th > 0 && j > 0 && (y - ext[1]) % th == 0) --j;
  return (int)(std::min<int64_t>(j, 3) * 4 + std::min<int64_t>(i, 3));
}

}  // namespace

// Counts out-of-range objects without moving them, and groups instances by cell when the rank
// allows instances. Boxes are then ordered by the tile of their first corner and paths by the tile
// of their first vertex. Each phase completes before the next escape check, so a stop leaves a
// whole store.
void SortCore(CmdEngineState& st, SortReport* r) {
  SelClearAll();
  // Objects beyond +-2^29 are counted, not folded back (that would move them).
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* q = StoreBoxRec(i);
    if (!CmdInRange(q[1]) || !CmdInRange(q[2]) || !CmdInRange(q[3]) || !CmdInRange(q[4])) ++r->outOfRange;
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int out = 0;
    for (int32_t v = StorePathGet(2, p); v > 0 && v <= Store.vertexCount; v = StoreVertexGet(3, v))
      if (StoreVertexGet(0, v) > 0 && (!CmdInRange(StoreVertexGet(1, v)) || !CmdInRange(StoreVertexGet(2, v)))) out = 1;
    // A path counts once, however many of its vertices are out of range.
    r->outOfRange += out;
  }
  if (Cell.rank >= 2) {
    for (int32_t i = 1; i <= Store.instCount[0]; ++i)
      if (!CmdInRange(StoreCellGet(0, 1, i)) || !CmdInRange(StoreCellGet(0, 2, i))) ++r->outOfRange;
    CellInstSort();
  }
  int32_t ext[4];
  StoreExtentCalc(ext, Cell.number);
  // Each side is divided before subtracting, so the difference stays within int32 even for an
  // extent that spans most of the range.
  int64_t tw = ext[2] / 4 - ext[0] / 4, th = ext[3] / 4 - ext[1] / 4;
  CmdProgress("Sorting Objects ...", 0, 16);
  if (CmdEscStop(st, 0)) {
    r->stopped = 1;
    return;
  }
  // Boxes: a stable order by tile.
  std::vector<uint16_t> key;
  std::vector<int32_t> place;
  {
    int32_t n = Store.boxCount;
    std::vector<int32_t> recs((size_t)n * BOX_FIELDS);
    key.resize((size_t)n);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t* q = StoreBoxRead(i);
      memcpy(&recs[(size_t)(i - 1) * BOX_FIELDS], q, sizeof(int32_t) * BOX_FIELDS);
      key[(size_t)i - 1] = (uint16_t)TileOf(ext, tw, th, q[1], q[2]);
    }
    // 17 buckets: tiles 0..15 plus 16 for points below or left of the extent, which sort last.
    StableBucketPlaces(key, 17, &place);
    for (int32_t i = 0; i < n; ++i)
      memcpy(StoreBoxRec(place[(size_t)i] + 1), &recs[(size_t)i * BOX_FIELDS], sizeof(int32_t) * BOX_FIELDS);
  }
  if (CmdEscStop(st, 0)) {
    r->stopped = 1;
    return;
  }
  // Paths by their first vertex; the vertices' owner words follow them.
  {
    int32_t n = Store.pathCount;
    std::vector<int32_t> recs((size_t)n * PATH_FIELDS);
    key.resize((size_t)n);
    for (int32_t p = 1; p <= n; ++p) {
      const int32_t* pr = StorePathRead(p);
      memcpy(&recs[(size_t)(p - 1) * PATH_FIELDS], pr, sizeof(int32_t) * PATH_FIELDS);
      int32_t v = pr[2];
      int tile = 16;
      // A path whose first link is 0 or past the vertex count is sorted into bucket 16.
      if (v > 0 && v <= Store.vertexCount) tile = TileOf(ext, tw, th, StoreVertexGet(1, v), StoreVertexGet(2, v));
      key[(size_t)p - 1] = (uint16_t)tile;
    }
    StableBucketPlaces(key, 17, &place);
    for (int32_t i = 0; i < n; ++i)
      memcpy(StorePathRec(place[(size_t)i] + 1), &recs[(size_t)i * PATH_FIELDS], sizeof(int32_t) * PATH_FIELDS);
    // In the new order, so that a vertex two chains share (a damaged store)
    // ends with the later owner, as it always did.
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t* pr = StorePathRead(i);
      int32_t guard = Store.vertexCount;
      // The guard ends a walk after at most vertexCount steps, so a chain that loops can't hang
      // the pass.
      for (int32_t v = pr[2]; v > 0 && v <= Store.vertexCount && guard-- > 0; v = StoreVertexGet(3, v)) {
        int32_t* vr = StoreVertexRec(v);
        // Only path records moved, so each vertex's owner field is rewritten to its path's new
        // number.
        vr[0] = (vr[0] & ~kOwnerMask) | i;
      }
    }
  }
  CmdProgress("Sorting Objects ...", 16, 16);
}

// --- Udup ---------------------------------------------------------------------------

namespace {

struct KeyHash {
  // Each word is xored in and then multiplied; the final shift folds high bits into the low bits
  // that the table uses.
  size_t operator()(const std::vector<int32_t>& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : k) {
      h ^= (uint32_t)v;
      h *= 1099511628211ull;
    }
    return (size_t)(h ^ (h >> 29));
  }
};

struct BoxKey {
  // Five words compared byte for byte; instances reuse it with their three words and two zeros.
  int32_t f[5];
  bool operator==(const BoxKey& o) const { return memcmp(f, o.f, sizeof f) == 0; }
};
struct BoxKeyHash {
  size_t operator()(const BoxKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : k.f) {
      h ^= (uint32_t)v;
      h *= 1099511628211ull;
    }
    // Extra mixing, since UdupAll's table picks slots by masking the low bits.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return (size_t)(h ^ (h >> 29));
  }
};

}  // namespace

// Runs four phases, each checking escape afterwards: dropping zero-area boxes, repeated
// consecutive vertices and rank-forbidden instances; then equal boxes, equal paths and equal
// instances. Of equal records the highest-numbered one stays, and compaction keeps the survivors'
// order.
void UdupAll(CmdEngineState& st, UdupReport* r) {
  SelClearAll();
  CmdProgress("Unduping ...", 0, 4);
  // 1. Boxes without area, repeated vertices, instances the rank forbids.
  {
    int32_t to = 0;
    for (int32_t i = 1; i <= Store.boxCount; ++i) {
      int32_t* q = StoreBoxRec(i);
      // A box with equal left and right, or equal bottom and top, has no area and is dropped.
      if (q[1] == q[3] || q[2] == q[4]) {
        ++r->boxes;
        continue;
      }
      // to trails i, so records only move downward and none is overwritten before it is read.
      if (++to != i) memcpy(StoreBoxRec(to), q, sizeof(int32_t) * BOX_FIELDS);
    }
    Store.boxCount = to;
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t prev = 0;
    int32_t guard = Store.vertexCount;
    for (int32_t v = StorePathGet(2, p); v > 0 && v <= Store.vertexCount && guard-- > 0;) {
      int32_t* vr = StoreVertexRec(v);
      int32_t next = vr[3];
      if (prev) {
        int32_t* pv = StoreVertexRec(prev);
        if (pv[0] > 0 && vr[0] > 0 && pv[1] == vr[1] && pv[2] == vr[2]) {
          // prev stays put, so a run of equal points collapses to one: for (5,5),(5,5),(5,5) both
          // later points are compared with the first and unlinked.
          pv[3] = next;  // unlinked; the sweep drops the record
          ++r->vertices;
          v = next;
          continue;
        }
      }
      prev = v;
      v = next;
    }
  }
  if (Cell.rank >= 2) {
    int32_t to = 0;
    for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
      int32_t* c = StoreCellRec(0, i);
      const CellEntry* e = CellEntryOf(c[0] & INST_CELL_MASK);
      // Unknown cells are kept; only known cells whose rank is not below the current cell's are
      // removed.
      if (e && (e->rank & 0x1F) >= Cell.rank) {
        ++r->insts;
        continue;
      }
      if (++to != i) memcpy(StoreCellRec(0, to), c, sizeof(int32_t) * INST_FIELDS);
    }
    Store.instCount[0] = to;
  }
  VertexSweep(0);
  if (CmdEscStop(st, 0)) return (void)(r->stopped = 1);
  // 2. Boxes: the last of equal ones stays.
  CmdProgress("Unduping ...", 1, 4);
  {
    int32_t n = Store.boxCount;
    // The boxes side by side, and an open-addressed table of their numbers:
    // one probe sequence a box, no allocation per box.
    std::vector<BoxKey> recs((size_t)n + 1);
    for (int32_t i = 1; i <= n; ++i) {
      // Each box is normalised in the store first, so the comparison and the written-back words
      // use the normalised form.
      BoxNormalise(i);
      memcpy(recs[i].f, StoreBoxRec(i), sizeof recs[i].f);
    }
    size_t size = 16;
    while (size < (size_t)n * 2) size <<= 1;
    std::vector<int32_t> table(size, 0);
    std::vector<char> drop((size_t)n + 1, 0);
    BoxKeyHash hash;
    // Walks from n downward, so the highest-numbered of equal boxes claims the slot first and the
    // lower ones are dropped.
    for (int32_t i = n; i >= 1; --i) {
      for (size_t h = hash(recs[i]) & (size - 1);; h = (h + 1) & (size - 1)) {
        if (!table[h]) {
          table[h] = i;
          break;
        }
        if (recs[table[h]] == recs[i]) {
          drop[i] = 1;
          break;
        }
      }
      // A stop part-way leaves the unvisited boxes undropped, but compaction still runs, so the
      // store stays whole.
      if (CmdEscStop(st, i)) break;
    }
    int32_t to = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (drop[i]) {
        ++r->boxes;
        continue;
      }
      if (++to != i) memcpy(StoreBoxRec(to), recs[i].f, sizeof(int32_t) * BOX_FIELDS);
    }
    Store.boxCount = to;
  }
  if (st.abort) return (void)(r->stopped = 1);
  // 3. Paths and texts: equal flags, width and vertex list.
  CmdProgress("Unduping ...", 2, 4);
  {
    int32_t n = Store.pathCount;
    std::vector<char> drop((size_t)n + 1, 0);
    std::unordered_set<std::vector<int32_t>, KeyHash> seen;
    seen.reserve((size_t)n);
    std::vector<int32_t> key;
    for (int32_t p = n; p >= 1; --p) {
      const int32_t* pr = StorePathRec(p);
      // The key is the flags, the width and every chain coordinate in order, so the same points in
      // another order, or a different width, do not match.
      key.assign({pr[0], pr[1]});
      int32_t guard = Store.vertexCount;
      for (int32_t v = pr[2]; v > 0 && v <= Store.vertexCount && guard-- > 0; v = StoreVertexGet(3, v)) {
        key.push_back(StoreVertexGet(1, v));
        key.push_back(StoreVertexGet(2, v));
      }
      if (!seen.insert(key).second) drop[p] = 1;
      if (CmdEscStop(st, p)) break;
    }
    int32_t to = 0;
    for (int32_t p = 1; p <= n; ++p) {
      if (drop[p]) {
        ++r->paths;
        continue;
      }
      if (++to != p) memcpy(StorePathRec(to), StorePathRec(p), sizeof(int32_t) * PATH_FIELDS);
    }
    Store.pathCount = to;
    // Drops the vertices of the removed paths, which no kept path links to any more.
    VertexSweep(0);
  }
  if (st.abort) return (void)(r->stopped = 1);
  // 4. Instances: equal word, x and y.
  CmdProgress("Unduping ...", 3, 4);
  {
    int32_t n = Store.instCount[0];
    std::vector<char> drop((size_t)n + 1, 0);
    std::unordered_set<BoxKey, BoxKeyHash> seen;
    seen.reserve((size_t)n);
    for (int32_t i = n; i >= 1; --i) {
      const int32_t* c = StoreCellRec(0, i);
      // Only the instance word, x and y are compared; the last two fields stay 0.
      BoxKey k = {{c[0], c[1], c[2], 0, 0}};
      if (!seen.insert(k).second) drop[i] = 1;
    }
    int32_t to = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (drop[i]) {
        ++r->insts;
        continue;
      }
      if (++to != i) memcpy(StoreCellRec(0, to), StoreCellRec(0, i), sizeof(int32_t) * INST_FIELDS);
    }
    Store.instCount[0] = to;
  }
  CmdPane602("Unduping Done !");
}

// --- handlers -----------------------------------------------------------------------

namespace {

// Sets the view step and hands the current mode to CmdDone; each handler ends through here once it
// has run.
void OneShotEnd(CmdEngineState& st) {
  View.step = 5;
  CmdDone(st, st.mode);
}

// Short-circuits: CmdGuardCells runs only when the visible guard lets the command through.
int GuardsBoth(CmdEngineState& st) { return CmdGuardVisible(st) || CmdGuardCells(st); }

// Whole-number words of a line: the count read, -1 when a word is not one
// of them or there are more than max.
int LineFlags(const char* args, int* out, int max) {
  char buf[CMD_LINE_SIZE];
  snprintf(buf, sizeof buf, "%s", args);
  int n = 0;
  for (char* t = strtok(buf, " ,\t"); t; t = strtok(nullptr, " ,\t")) {
    if (n == max || (strcmp(t, "0") != 0 && strcmp(t, "1") != 0)) return -1;
    out[n++] = t[0] - '0';
  }
  return n;
}

// The first word of a line's arguments (a cell name).
void LineWord(const char* args, char* out, size_t size) {
  while (*args == ' ' || *args == ',' || *args == '\t') ++args;
  size_t n = 0;
  while (args[n] && args[n] != ' ' && args[n] != ',' && args[n] != '\t' && n + 1 < size) {
    out[n] = args[n];
    ++n;
  }
  out[n] = 0;
}

// Stops a running script as well, so later lines don't run on a refused command.
void LineRefused(CmdEngineState& st, const char* msg) {
  HostError(msg);
  st.scriptStop = 1;
  OneShotEnd(st);
}

int gTextToPoly = 0;  // the SMSH dialog's last tick

}  // namespace

// Line arguments override the saved choices only for this run. "smsh 0" sets Poly to Boxes off and
// keeps the last dialog's Text to Poly.
void HandlerSmsh(CmdEngineState& st) {
  if (View.step != 0) return;
  if (GuardsBoth(st)) return OneShotEnd(st);
  SmashAnswers a;
  a.polyToBox = MainSetup.polytobox != 0;
  a.textToPoly = gTextToPoly;
  if (LineArgsGiven(st)) {
    int f[2];
    int n = LineFlags(st.lineArgs, f, 2);
    if (n < 0) return LineRefused(st, "Smsh takes 1 or 0 for Poly to Boxes, then 1 or 0 for Text to Poly");
    if (n > 0) a.polyToBox = f[0];
    if (n > 1) a.textToPoly = f[1];
  } else if (!CmdShell.smshDialog) {
    CmdNotAvailable(st, st.current);
    return OneShotEnd(st);
  } else if (!CmdShell.smshDialog(&a.polyToBox, &a.textToPoly)) {
    // A cancelled dialog ends the command before any undo point or change.
    return OneShotEnd(st);
  } else {
    // The dialog's choices are the next dialog's; a line's are its own.
    MainSetup.polytobox = a.polyToBox;
    gTextToPoly = a.textToPoly;
  }
  // The undo point is taken before any change, so the whole smash can be undone.
  UndoSave(st, 4, 1);
  SmashReport r;
  SmashCore(st, a, &r);
  char msg[200];
  if (r.outOfRange) {
    snprintf(msg, sizeof msg, "%ld Cell(s) would Smash Out of Range and were Left Unchanged", r.outOfRange);
    HostWarning(msg);
  }
  if (r.unknown) {
    snprintf(msg, sizeof msg, "%ld Cell(s) are Not in the Drawing and were Not Smashed", r.unknown);
    HostWarning(msg);
  }
  if (r.texts) {
    snprintf(msg, sizeof msg, "%ld Text(s) Smashed ... Open Strokes are Paths, Closed Strokes are Poly", r.texts);
    if (CmdShell.pane) CmdShell.pane(602, msg);
  }
  ViewUpdate();
  CmdRedrawAll();
  OneShotEnd(st);
}

// The cell guard and dialog apply only without line arguments. The rank checks here repeat
// CcelCore's and also refuse when the current cell's rank is below 2.
void HandlerCcel(CmdEngineState& st) {
  if (View.step != 0) return;
  char name[CELL_NAME_SIZE + 8] = "";
  if (LineArgsGiven(st)) {
    LineWord(st.lineArgs, name, sizeof name);
  } else {
    if (CmdGuardCells(st)) return OneShotEnd(st);
    if (!CmdShell.ccelDialog) {
      CmdNotAvailable(st, st.current);
      return OneShotEnd(st);
    }
    if (!CmdShell.ccelDialog(name, sizeof name)) return OneShotEnd(st);
  }
  int cell = name[0] ? CellFind(name) : 0;
  const CellEntry* e = CellEntryOf(cell);
  if (!e) return LineRefused(st, "Cell does Not Exist");
  int rank = e->rank & 0x1F;
  if (Cell.rank < 2 || rank == 0 || rank >= Cell.rank) return LineRefused(st, "Rank Error");
  UndoSave(st, 4);
  CcelCore(name);
  ViewUpdate();
  CmdRedrawAll();
  OneShotEnd(st);
}

// Accepts 1, 3 or 4 words. With only two, the Y offset is missing and the line is refused; a fifth
// word is refused as soon as it is read. "copy leaf 10 -5" copies with dx 10 and dy -5, and import
// keeps CopyAnswers' default.
void HandlerCopy(CmdEngineState& st) {
  if (View.step != 0) return;
  if (GuardsBoth(st)) return OneShotEnd(st);
  CopyAnswers a;
  if (LineArgsGiven(st)) {
    // "copy NAME [dx dy [1]]": offsets in physical units, 1 to import.
    char buf[CMD_LINE_SIZE];
    snprintf(buf, sizeof buf, "%s", st.lineArgs);
    char* tok[5] = {};
    int n = 0;
    for (char* t = strtok(buf, " ,\t"); t; t = strtok(nullptr, " ,\t")) {
      if (n == 4) return LineRefused(st, "Copy takes a Cellname, then X and Y Offsets and 1 to Import");
      tok[n++] = t;
    }
    if (n == 0 || n == 2) return LineRefused(st, "Copy takes a Cellname, then X and Y Offsets and 1 to Import");
    snprintf(a.name, sizeof a.name, "%.32s", tok[0]);
    double v[3] = {0, 0, 0};
    for (int i = 1; i < n; ++i) {
      if (SettingNumber(tok[i], &v[i - 1]) != SETNUM_OK)
        return LineRefused(st, "Copy takes a Cellname, then X and Y Offsets and 1 to Import");
    }
    a.dx = v[0];
    a.dy = v[1];
    if (n == 4) {
      if (v[2] != 0 && v[2] != 1) return LineRefused(st, "Copy takes a Cellname, then X and Y Offsets and 1 to Import");
      a.import = v[2] != 0;
    }
  } else if (!CmdShell.copyDialog) {
    CmdNotAvailable(st, st.current);
    return OneShotEnd(st);
  } else if (!CmdShell.copyDialog(a.name, sizeof a.name, &a.dx, &a.dy, &a.import)) {
    return OneShotEnd(st);
  }
  // A failed copy stops the script only when it was run from a line.
  if (!CopyCellCore(a)) st.scriptStop = LineArgsGiven(st);
  OneShotEnd(st);
}

// Shows the cell of the highest-numbered selected instance, or the current cell when none is
// selected or its cell is unknown. The store is swapped out, and its counts and level-0 instances
// are saved around the dialog and put back before SwapIn.
void HandlerShow(CmdEngineState& st) {
  if (View.step != 0) return;
  const char* name = Cell.name;
  for (int32_t i = Store.instCount[0]; i >= 1; --i) {
    int32_t w = StoreCellGet(0, 0, i);
    if (!(w & INST_SELECTED)) continue;
    const CellEntry* e = CellEntryOf(w & INST_CELL_MASK);
    if (e) name = e->name;
    break;
  }
  if (!name[0] || !CmdShell.showList) {
    if (!CmdShell.showList) CmdNotAvailable(st, st.current);
    return OneShotEnd(st);
  }
  // The name is copied before the save prompt and swap, so what is passed on doesn't depend on
  // Cell.name or a table entry staying the same.
  char shown[sizeof Cell.name];
  snprintf(shown, sizeof shown, "%s", name);
  if (!CellSavePrompt(0, 0)) return OneShotEnd(st);
  // The store goes out to the swap file; the dialog loads other cells into
  // it. A swap file that can't be written stops here with nothing lost.
  Store.swapCell = 0;
  SwapOut();
  // swapCell was zeroed first, so a SwapOut that did not record the current cell, or a current
  // cell of 0, ends the command before the dialog.
  if (Store.swapCell != Store.currentCell || Store.currentCell == 0) return OneShotEnd(st);
  int32_t counts[3] = {Store.boxCount, Store.pathCount, Store.vertexCount};
  std::vector<int32_t> insts;
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    const int32_t* c = StoreCellRec(0, i);
    insts.insert(insts.end(), c, c + INST_FIELDS);
  }
  int levels[STORE_LEVELS];
  memcpy(levels, Store.levelCell, sizeof levels);
  CmdShell.showList(shown);
  Store.boxCount = counts[0];
  Store.pathCount = counts[1];
  Store.vertexCount = counts[2];
  // Levels above 0 are emptied; level 0 gets back its saved cell and instances, copied while slots
  // are available.
  for (int k = 0; k < STORE_LEVELS; ++k) {
    if (k > 0) {
      Store.instCount[k] = 0;
      Store.levelCell[k] = 0;
    }
  }
  Store.levelCell[0] = levels[0];
  Store.instCount[0] = 0;
  for (size_t i = 0; i < insts.size() / INST_FIELDS; ++i) {
    int32_t* c = StoreCellRec(0, (int32_t)i + 1);
    if (!c) break;
    memcpy(c, &insts[i * INST_FIELDS], sizeof(int32_t) * INST_FIELDS);
    Store.instCount[0] = (int32_t)i + 1;
  }
  Store.heldCell = 0;
  SwapIn();
  CmdRedrawAll();
  OneShotEnd(st);
}

void HandlerSort(CmdEngineState& st) {
  if (View.step != 0) return;
  // The undo point comes before sorting, since every phase rewrites record order.
  UndoSave(st, 4, 1);
  if (CmdShell.pane) CmdShell.pane(602, "Sorting Cells ...");
  SortReport r;
  SortCore(st, &r);
  if (r.outOfRange) {
    char msg[160];
    snprintf(msg, sizeof msg, "%ld Object(s) lie Out of Range ... they were Sorted but Not Moved", r.outOfRange);
    HostWarning(msg);
  }
  CmdRedrawAll();
  OneShotEnd(st);
}

void HandlerUdup(CmdEngineState& st) {
  if (View.step != 0) return;
  // The undo point comes first, since every phase removes or rewrites records.
  UndoSave(st, 4, 1);
  UdupReport r;
  UdupAll(st, &r);
  CmdRedrawAll();
  OneShotEnd(st);
}
