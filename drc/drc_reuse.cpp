#include "drc_reuse.h"

#include <algorithm>
#include <cstring>

#include "drc_map.h"
#include "drc_raster.h"
#include "drc_state.h"
#include "namecheck.h"
#include "orient.h"

namespace {

// What a key item is, with its cell or layer and orientation, in one word.
enum { KEY_PLACE = 1, KEY_BOX = 2, KEY_PATH = 3 };
int64_t Item(int kind, int64_t what, int orient) {
  return ((int64_t)kind << 40) | ((int64_t)orient << 32) | (what & 0xffffffff);
}

bool Stopped(const DrcState& st) { return st.g.abortFlag || st.g.stopCode; }

bool Displays(int code) { return code == OP_DSP || code == OP_DSPR || code == OP_DSPS; }

int64_t Bits(double v) {
  int64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

uint64_t HashOf(const std::vector<int64_t>& k) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ k.size();
  for (int64_t v : k) {
    h ^= (uint64_t)v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

// Which maps a list reads before writing them decides whether an area's
// outcome rests on its own input alone. R is cleared and the saved maps
// dropped at each area, W is cleared by every operator that reads it, but S
// comes from the area before unless the list writes it first.
bool SFromBefore(const std::vector<DrcOpParsed>& ops) {
  for (const DrcOpParsed& op : ops) {
    int u = DrcOpUsesS(op);
    if (u) return u == 1;  // read, or written without being read
  }
  return false;
}

// Whether the list may read the R map as an area starts it (R itself, or S
// after a push moved it there), up to the list's end or an operator that
// may end it, which would leave S to the next area. Every operator not
// named here counts as reading both maps.
bool StartRRead(const std::vector<DrcOpParsed>& ops) {
  bool inR = true, inS = false;  // the maps holding what R started with
  for (const DrcOpParsed& op : ops)
    if (DrcOpMayRead(op, &inR, &inS)) return true;
  return inS;
}

// Saved maps of the list; more names than slots would make an area's list
// fail or not depending on the areas before it.
int SavedNames(const std::vector<DrcOpParsed>& ops) {
  std::vector<int> tags;
  for (const DrcOpParsed& op : ops) {
    int tag = 0;
    if (op.code == OP_MAP) tag = op.n == 0 ? MapNameTag("R") : op.n == -1 ? MapNameTag("S") : MapNameTag(op.name);
    else if (op.code == OP_MAPR) tag = MapNameTag("R");
    else if (op.code == OP_MAPS) tag = MapNameTag("S");
    if (tag && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return (int)tags.size();
}

// The layers the check's list maps (its MAP, OVRLAP and SIZE operators):
// only their objects can change what an area gives.
void MappedLayers(const DrcState& st, uint8_t layers[257]) {
  memset(layers, 0, 257);
  for (const DrcOpParsed& op : st.reuse.ops)
    if ((op.code == OP_MAP && op.n >= 1) || op.code == OP_OVRLAP || op.code == OP_SIZE)
      if (op.n >= 0 && op.n <= 256) layers[op.n] = 1;
}

// ---- the key walk: the top level of the hierarchy over the area, quietly
// (anything that would be reported leaves the area to be run as before) ----

struct KeyWalkState {
  DrcState* st;
  int failed;
  uint8_t layers[257];
  uint64_t mask[8];  // the same layers as bits
};

KeyWalkState* KW(void* user) { return static_cast<KeyWalkState*>(user); }

bool Meets(const uint64_t* a, const uint64_t* b) {
  for (int j = 0; j < 8; ++j)
    if (a[j] & b[j]) return true;
  return false;
}

// A placement whose cell holds some of the check's layers itself stands for
// everything it places: the cell, its orientation as the stack turns it and
// its origin from the area's corner. One that holds them only below is
// entered, one without them passed by. So two areas whose placements differ
// only in cells without the check's layers, or reach the same cells through
// other parents, have the same key. A cell whose layers are not known stands
// for itself.
int KeyEnter(void* user, int depth) {
  KeyWalkState& k = *KW(user);
  const CellWalk& w = k.st->walk;
  const CwPlace& e = w.stack[depth];
  const CwCellSource* s = w.src;
  const uint64_t* own = s->cellLayers ? s->cellLayers(s->ctx, e.cell, 1) : nullptr;
  const uint64_t* all = s->cellLayers ? s->cellLayers(s->ctx, e.cell, 0) : nullptr;
  if (own && all) {
    if (!Meets(all, k.mask)) return 1;
    if (!Meets(own, k.mask)) return 0;
  }
  int64_t x = 0, y = 0;
  int orient = e.orient & 7;
  for (int n = 0; n <= depth; ++n) {
    x += w.stack[n].x;
    y += w.stack[n].y;
  }
  for (int n = depth - 1; n >= 0; --n) orient = OrientCompose(w.stack[n].orient & 7, orient);
  k.st->reuse.items.push_back({Item(KEY_PLACE, e.cell, orient), x - w.areaL, y - w.areaB});
  return 1;
}

// The objects of an entered cell are none of the check's layers: only the
// main cell's own reach KeyBox and KeyPath.
int KeyPlaced(void*, int) { return 1; }

void KeyBox(void* user, const CwBoxRec& bx, int depth) {
  KeyWalkState& k = *KW(user);
  int layer = bx.layer & 0x1ff;
  if (layer > 256 || !k.layers[layer]) return;
  const CellWalk& w = k.st->walk;
  int64_t l = bx.l, b = bx.b, r = bx.r, t = bx.t;
  CwCorners(w, depth, &l, &b, &r, &t);
  if (r < w.areaL || l > w.areaR || t < w.areaB || b > w.areaT) return;
  std::vector<int64_t>& key = k.st->reuse.key;
  key.insert(key.end(), {Item(KEY_BOX, layer, 0), l - w.areaL, b - w.areaB, r - w.areaL, t - w.areaB});
}

void KeyPath(void* user, const CwPathRec& p, int depth) {
  KeyWalkState& k = *KW(user);
  int layer = (int)(p.word0 & 0x1ff);
  if (layer > 256 || !k.layers[layer] || (p.word0 & 0x80000000u) || p.nv < 2 || !p.xy) return;
  const CellWalk& w = k.st->walk;
  int nv = std::min<int32_t>(p.nv, DRC_MAXV);
  int64_t l, b, r, t;
  CwPathBounds(p, nv, &l, &b, &r, &t);
  CwCorners(w, depth, &l, &b, &r, &t);
  int64_t m = p.width < 0 ? -(int64_t)p.width : p.width;
  if (r + m < w.areaL || l - m > w.areaR || t + m < w.areaB || b - m > w.areaT) return;
  if (m > 0) {
    k.failed = 1;  // its outline does not move with the area
    return;
  }
  std::vector<int64_t>& key = k.st->reuse.key;
  key.insert(key.end(), {Item(KEY_PATH, layer, 0), nv});
  for (int i = 0; i < nv; ++i) {
    int64_t x = p.xy[2 * i], y = p.xy[2 * i + 1];
    CwPoint(w, depth, &x, &y);
    key.insert(key.end(), {x - w.areaL, y - w.areaB});
  }
}

int KeyStopped(void* user) { return KW(user)->failed || Stopped(*KW(user)->st); }

void KeyReadError(void* user, const char*, int) { KW(user)->failed = 1; }

int KeyNameReadable(void* user, const char* cell) {
  if (CellNameValid(cell)) return 1;
  KW(user)->failed = 1;
  return 0;
}

// The area's key into st.reuse.key; false when the area cannot be keyed.
bool KeyMake(DrcState& st) {
  DrcReuse& u = st.reuse;
  const DrcGeom& g = st.x.geo;
  u.key.clear();
  u.key.insert(u.key.end(), {st.x.areaR - st.x.areaL, st.x.areaT - st.x.areaB, g.guard, g.stepX, g.stepY,
                             Bits(g.distUnits), Bits(g.pixUnits), Bits(g.pixelSize), g.N});
  if (!u.walks) return true;
  if (!st.ras.src) return false;
  KeyWalkState k;
  k.st = &st;
  k.failed = 0;
  MappedLayers(st, k.layers);
  std::memset(k.mask, 0, sizeof k.mask);
  for (int n = 0; n <= 256; ++n)
    if (k.layers[n]) k.mask[n >> 6] |= 1ull << (n & 63);
  u.items.clear();
  CellWalk& w = st.walk;
  w.src = st.ras.src;
  w.mainCell = st.ras.mainCell;
  w.areaL = st.x.areaL;
  w.areaB = st.x.areaB;
  w.areaR = st.x.areaR;
  w.areaT = st.x.areaT;
  w.user = &k;
  w.box = KeyBox;
  w.path = KeyPath;
  w.stopped = KeyStopped;
  w.readError = KeyReadError;
  w.nameReadable = KeyNameReadable;
  w.placed = KeyPlaced;
  w.enter = KeyEnter;
  int stopCode = st.g.stopCode;
  CwWalk(w);
  w.enter = nullptr;
  w.placed = nullptr;
  // Placements in an order of their own: the same cells reached by another
  // walk give the same key.
  std::sort(u.items.begin(), u.items.end());
  for (const auto& it : u.items) u.key.insert(u.key.end(), it.begin(), it.end());
  w.user = nullptr;
  if (st.g.stopCode != stopCode) {
    // The store ran short; the walk of the area itself meets it again.
    st.g.stopCode = stopCode;
    k.failed = 1;
  }
  return !k.failed;
}

void Encode(const DrcState& st, const DrcMap& m, std::vector<uint64_t>& out) {
  out.clear();
  const int nw = st.maps.nw;
  for (int y = 0; y < st.maps.maph; ++y) {
    const uint64_t* r = MapRow(st.maps, m, y);
    for (int j = 0; j < nw; ++j)
      if (r[j]) out.insert(out.end(), {(uint64_t)y * (uint64_t)nw + (uint64_t)j, r[j]});
  }
}

void Decode(const DrcState& st, const std::vector<uint64_t>& in, const DrcMap& m) {
  MapClear(st, m);
  const int nw = st.maps.nw;
  for (size_t i = 0; i + 1 < in.size(); i += 2)
    MapRow(st.maps, m, (int)(in[i] / (uint64_t)nw))[in[i] % (uint64_t)nw] = in[i + 1];
}

}  // namespace

bool DrcReuseAreasAlone(const std::vector<DrcOpParsed>& ops) {
  return !SFromBefore(ops) && SavedNames(ops) <= DRC_SLOTS;
}

void DrcReuseReset(DrcState& st) {
  int enabled = st.reuse.enabled;
  st.reuse = DrcReuse();
  st.reuse.enabled = enabled;
}

void DrcReuseCheckBegin(DrcState& st) {
  DrcReuse& u = st.reuse;
  u.ops.clear();
  u.byHash.clear();
  u.entries.clear();
  u.words = 0;
  u.refused = 0;
  u.mainSteady = 0;
  u.walks = 0;
  u.usable = 0;
  u.replay = nullptr;
  u.keyOk = 0;
  u.clearR = 1;
  for (int i = 0; i < st.chk.nops; ++i) {
    DrcOpParsed op;
    if (DrcOperatorParse(st.chk.op[i], &op) != 0) return;  // the run refuses it
    if ((op.code == OP_MAP && op.n >= 1) || op.code == OP_OVRLAP || op.code == OP_SIZE) u.walks = 1;
    u.ops.push_back(op);
  }
  u.usable = u.enabled && DrcReuseAreasAlone(u.ops);
  u.clearR = StartRRead(u.ops);
}

int DrcReuseAreaBegin(DrcState& st) {
  DrcReuse& u = st.reuse;
  u.replay = nullptr;
  u.replayAt = u.shownAt = 0;
  u.keyOk = 0;
  u.record.answers.clear();
  u.record.shown.clear();
  u.outlinesAtStart = st.ras.outlines;
  if (!u.usable || (u.walks && !u.mainSteady) || Stopped(st)) return 0;
  // Nothing more can be stored and nothing has come again: keys cost time.
  if (u.hits == 0 && (u.words >= DRC_REUSE_BUDGET || u.refused >= 16)) return 0;
  if (!KeyMake(st)) return 0;
  u.keyOk = 1;
  auto at = u.byHash.find(HashOf(u.key));
  if (at != u.byHash.end())
    for (size_t e : at->second)
      if (u.entries[e].key == u.key) {
        u.replay = &u.entries[e];
        u.hits++;
        return 1;
      }
  return 0;
}

int DrcReuseOperator(DrcState& st, int i) {
  DrcReuse& u = st.reuse;
  if (u.replay) {
    const DrcReuseEntry& e = *u.replay;
    if (i < 0 || i >= (int)u.ops.size() || u.replayAt >= e.answers.size()) return 0;
    const DrcOpParsed& op = u.ops[(size_t)i];
    if (Displays(op.code) && u.shownAt < e.shown.size()) Decode(st, e.shown[u.shownAt++], st.maps.D);
    return DrcOperatorPlay(st, op, e.answers[u.replayAt++]);
  }
  int r = DrcOperator(st, i);
  if (u.keyOk && i >= 0 && i < (int)u.ops.size()) {
    u.record.answers.push_back((int8_t)r);
    if (Displays(u.ops[(size_t)i].code)) {
      u.record.shown.emplace_back();
      Encode(st, st.maps.D, u.record.shown.back());
    }
  }
  return r;
}

void DrcReuseAreaEnd(DrcState& st, bool complete) {
  DrcReuse& u = st.reuse;
  bool fresh = !u.replay;
  u.replay = nullptr;
  if (!fresh || !complete || Stopped(st)) return;
  if (u.walks && !u.mainSteady && st.walk.loadedCell == st.ras.mainCell && st.ras.src && st.ras.src->kept) {
    // The walks of this area left the main cell's objects and list in the
    // store: keying an area reads no file and says nothing.
    const CwCellSource* s = st.ras.src;
    CwCellInfo info;
    std::memset(&info, 0, sizeof info);
    if (s->cellInfo(s->ctx, st.ras.mainCell, &info) == 0)
      u.mainSteady = s->kept(s->ctx, -1) && (info.nInst <= 0 || s->kept(s->ctx, 0));
  }
  if (!u.keyOk || st.ras.outlines != u.outlinesAtStart) return;
  size_t words = u.key.size() + u.record.answers.size() / 8 + 1;
  for (const auto& m : u.record.shown) words += m.size();
  // An area of many objects of the main cell's own is rarely met again; it
  // would crowd out the areas of an array.
  if (words > DRC_REUSE_BUDGET / 64) {
    u.refused++;
    return;
  }
  if (u.words + words > DRC_REUSE_BUDGET) return;
  u.words += words;
  u.entries.emplace_back();
  DrcReuseEntry& e = u.entries.back();
  e.key = u.key;
  e.answers = u.record.answers;
  e.shown = std::move(u.record.shown);
  u.byHash[HashOf(e.key)].push_back(u.entries.size() - 1);
  u.stored++;
}
