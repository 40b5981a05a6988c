#include "drc_store.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drc_state.h"
#include "q7tlcrw.h"
#include "satsetup.h"

namespace {

int32_t XY[2 * PVSIZ];
long Reads = 0;

int CellInfoS(void*, int index, DrcCellInfo* out) { return SatCwCellInfo(index, out); }

// Each cell's boxes and paths as its first read in a run gave them: every
// map of every area walks the hierarchy again, and a cell placed among
// others (or the main cell, mapped after its instances) need not be read and
// parsed again each time. A cell whose read failed, met a store limit or
// would take the kept records beyond their budget is not kept: it is read as
// before, each time it is needed, with the same records and messages.
struct KeptPath {
  uint32_t word0;
  int32_t width;
  int32_t nv;
  size_t at;  // first x in KeptCell::xy
};
struct KeptCell {
  std::vector<DrcBoxRec> boxes;
  std::vector<KeptPath> paths;
  std::vector<int32_t> xy;
  uint64_t layers[8];  // of its boxes and paths other than texts
};
const size_t kKeptBudget = (size_t)512 << 20;  // bytes of kept records, as a rule

struct Keep {
  std::unordered_map<std::string, size_t> slot;  // cell name -> cells index
  // A kept cell stays where it is until the reset: the lanes read it while
  // the run's thread may keep more.
  std::deque<KeptCell> cells;
  size_t bytes = 0;
  size_t budget = kKeptBudget;
  const KeptCell* current = nullptr;  // the cell read last, when kept
};
Keep Kept;

size_t StoreBytes() {
  size_t nv = 0;
  for (int32_t i = 1; i <= TlcStore.nP; ++i) {
    if ((uint32_t)getP(0, i) & TXHB) continue;
    for (int32_t v = getP(2, i); v > 0 && nv <= (size_t)TlcStore.nV; v = getV(3, v)) ++nv;
  }
  return (size_t)TlcStore.nB * sizeof(DrcBoxRec) + (size_t)TlcStore.nP * sizeof(KeptPath) + nv * 8;
}

void PathVertices(int32_t i, DrcPathRec* out);

// The store's records of the cell just read, as the walk reads them.
void KeepCurrent(const char* cell) {
  size_t bytes = StoreBytes();
  if (Kept.bytes + bytes > Kept.budget) return;
  Kept.cells.emplace_back();
  KeptCell& k = Kept.cells.back();
  k.boxes.resize((size_t)TlcStore.nB);
  for (int32_t i = 1; i <= TlcStore.nB; ++i) {
    DrcBoxRec& b = k.boxes[(size_t)i - 1];
    b.layer = getB(0, i);
    b.l = getB(1, i);
    b.b = getB(2, i);
    b.r = getB(3, i);
    b.t = getB(4, i);
  }
  std::memset(k.layers, 0, sizeof k.layers);
  auto mark = [&k](uint32_t word0) { k.layers[(word0 & 0x1ff) >> 6] |= 1ull << (word0 & 63); };
  for (const DrcBoxRec& b : k.boxes) mark((uint32_t)b.layer);
  k.paths.resize((size_t)TlcStore.nP);
  DrcPathRec p;
  for (int32_t i = 1; i <= TlcStore.nP; ++i) {
    KeptPath& q = k.paths[(size_t)i - 1];
    q.word0 = (uint32_t)getP(0, i);
    q.width = getP(1, i);
    q.at = k.xy.size();
    q.nv = 0;
    if (q.word0 & TXHB) continue;  // texts are never mapped
    mark(q.word0);
    PathVertices(i, &p);
    q.nv = p.nv;
    k.xy.insert(k.xy.end(), p.xy, p.xy + 2 * p.nv);
  }
  Kept.bytes += bytes;
  Kept.slot[cell] = Kept.cells.size() - 1;
  Kept.current = &k;
  freeBPV();  // the kept copy is what the walk reads from now on
}

int ReadObjectsS(void* ctx, const char* cell) {
  auto at = ctx ? Kept.slot.find(cell ? cell : "") : Kept.slot.end();
  if (at != Kept.slot.end()) {
    Kept.current = &Kept.cells[at->second];
    return 0;
  }
  Kept.current = nullptr;
  ++Reads;
  int r = TlcReadBPV(cell);
  if (TlcStore.oomFlag && ctx) static_cast<DrcState*>(ctx)->g.stopCode = DRC_STOP_MEMORY;
  if (r == 0 && ctx && cell && cell[0] && !TlcLimitHit()) KeepCurrent(cell);
  return r ? 1 : 0;
}

int32_t BoxCountS(void*) { return Kept.current ? (int32_t)Kept.current->boxes.size() : TlcStore.nB; }

void BoxS(void*, int32_t i, DrcBoxRec* out) {
  if (Kept.current) {
    *out = Kept.current->boxes[(size_t)i - 1];
    return;
  }
  static const int32_t zeros[TLCS_BOX_FIELDS] = {};
  const int32_t* f = TlcBoxRow(i);
  if (!f) f = zeros;
  out->layer = f[0];
  out->l = f[1];
  out->b = f[2];
  out->r = f[3];
  out->t = f[4];
}

int32_t PathCountS(void*) { return Kept.current ? (int32_t)Kept.current->paths.size() : TlcStore.nP; }

void PathVertices(int32_t i, DrcPathRec* out) {
  out->word0 = (uint32_t)getP(0, i);
  out->width = getP(1, i);
  out->nv = 0;
  out->xy = XY;
  int32_t v = getP(2, i);
  int n = 0;
  while (v > 0 && n < PVSIZ) {
    XY[2 * n] = getV(1, v);
    XY[2 * n + 1] = getV(2, v);
    ++n;
    v = getV(3, v);
  }
  out->nv = n;
}

void PathS(void*, int32_t i, DrcPathRec* out) {
  if (Kept.current) {
    const KeptPath& q = Kept.current->paths[(size_t)i - 1];
    out->word0 = q.word0;
    out->width = q.width;
    out->nv = q.nv;
    out->xy = q.nv ? &Kept.current->xy[q.at] : XY;
    return;
  }
  if ((uint32_t)getP(0, i) & TXHB) {  // texts are never mapped
    out->word0 = (uint32_t)getP(0, i);
    out->width = getP(1, i);
    out->nv = 0;
    out->xy = XY;
    return;
  }
  PathVertices(i, out);
}

// Texts with their vertices: the position, then 8 characters a vertex.
void PathAllS(void*, int32_t i, DrcPathRec* out) { PathVertices(i, out); }

// The cell whose instances each level's bank holds from a read without
// error, or "": every map of every area walks the hierarchy again, and the
// main cell's list of thousands of instances need not be read and parsed
// again each time. A read at a level frees the deeper banks, a bank kept
// leaves them as they are: what a tag names is always what its bank holds.
char BankCell[NRANK + 1][NAMLEN + 1];

void BanksForget(int from) {
  for (int d = from < 0 ? 0 : from; d <= NRANK; ++d) BankCell[d][0] = '\0';
}

// Cells whose instance list did not read in this run: it is neither read
// nor reported again (each map of each area would otherwise report it anew).
std::unordered_set<std::string> FailedLists;

// Each cell's instance list as its first read without error gave it, within
// a budget of the same size as the kept objects' (counted apart): a walk through a hierarchy of many
// distinct cells switches a level's bank at every placement of the level
// above, and would read and parse the cell's file (and look up each placed
// cell by name) every time. A bank served from here stands where the store's
// bank of that level would, the deeper banks freed as a read frees them.
std::unordered_map<std::string, std::vector<DrcInstRec>> KeptLists;
size_t KeptListBytes = 0;
const std::vector<DrcInstRec>* BankList[NRANK + 1];

void KeepList(const char* cell, int level) {
  size_t bytes = (size_t)TlcStore.nA[level] * sizeof(DrcInstRec);
  if (KeptListBytes + bytes > Kept.budget) return;
  std::vector<DrcInstRec>& list = KeptLists[cell];
  list.resize((size_t)TlcStore.nA[level]);
  for (int32_t i = 1; i <= TlcStore.nA[level]; ++i)
    list[(size_t)i - 1] = {(uint32_t)getA(level, 0, i), getA(level, 1, i), getA(level, 2, i)};
  KeptListBytes += bytes;
}

int ReadInstancesS(void* ctx, const char* cell, int level) {
  bool named = cell && cell[0] && std::strlen(cell) <= NAMLEN;
  bool banked = level >= 0 && level <= NRANK;
  if (named && banked && std::strcmp(BankCell[level], cell) == 0) return 0;
  if (ctx && named && FailedLists.count(cell)) return 1;
  auto kept = ctx && named && banked ? KeptLists.find(cell) : KeptLists.end();
  if (kept != KeptLists.end()) {
    TlcStore.lastMissing = 0;
    for (int d = level; d <= NRANK; ++d) {
      freeCEL(d);
      BankList[d] = nullptr;
    }
    BanksForget(level);
    BankList[level] = &kept->second;
    std::snprintf(BankCell[level], sizeof BankCell[level], "%s", cell);
    return 0;
  }
  if (banked)
    for (int d = level; d <= NRANK; ++d) BankList[d] = nullptr;
  int r = TlcReadC(cell, level);
  if (TlcStore.oomFlag && ctx) static_cast<DrcState*>(ctx)->g.stopCode = DRC_STOP_MEMORY;
  if (banked) {
    BanksForget(level);
    if (r == 0 && named && !TlcLimitHit()) {
      std::snprintf(BankCell[level], sizeof BankCell[level], "%s", cell);
      if (ctx) KeepList(cell, level);
    }
  }
  if (ctx && r != 0 && named && banked) FailedLists.insert(cell);
  return r ? 1 : 0;
}

// A bank holds the list of the cell it was read for until another read at
// its level or above; objects are steady when the cell read last was kept.
int KeptS(void*, int level) {
  if (level < 0) return Kept.current != nullptr;
  return level <= NRANK && BankCell[level][0] != '\0';
}

int32_t InstCountS(void*, int level) {
  if (level < 0 || level > NRANK) return 0;
  return BankList[level] ? (int32_t)BankList[level]->size() : TlcStore.nA[level];
}

void InstS(void*, int level, int32_t i, DrcInstRec* out) {
  if (level >= 0 && level <= NRANK && BankList[level]) {
    *out = (*BankList[level])[(size_t)i - 1];
    return;
  }
  out->word = (uint32_t)getA(level, 0, i);
  out->x = getA(level, 1, i);
  out->y = getA(level, 2, i);
}

// The layers of each cell as the records kept in this run show them: its
// own once its objects are kept; with everything below it once its list is
// kept too and every cell it places is known so. Until then (for good where
// a record was not kept) the answer is "not known" and the walk looks at the
// cell itself, as without this. Nothing is read for it: the walk's own reads
// fill what it is made of, and a walk finds more known with each area. A
// placement the walk would report or stop at (a cell not in the table, one
// not below its parent's rank) makes its parent hold every layer, so that
// no walk passes it by.
struct LayerMasks {
  std::vector<uint64_t> own, all;  // 8 words a cell-table index
  // By index: 0 not looked at, 1 known, else 2 + the keeps it was looked at
  // with (not looked at again until something more is kept).
  std::vector<size_t> state;
};
LayerMasks Masks;

const KeptCell* KeptOf(int index) {
  if (index < 1 || index > Cells.count) return nullptr;
  auto at = Kept.slot.find(Cells.cell[index].name);
  return at == Kept.slot.end() ? nullptr : &Kept.cells[at->second];
}

// Sized for the cell table; false for an index outside it.
bool MasksFor(int index) {
  if (index < 1 || index > Cells.count) return false;
  const size_t n = (size_t)Cells.count + 1;
  if (Masks.state.size() != n) {
    Masks.state.assign(n, 0);
    Masks.own.assign(8 * n, 0);
    Masks.all.assign(8 * n, 0);
  }
  return true;
}

const uint64_t* AllLayers(int index, int height) {
  if (!MasksFor(index) || height > NRANK) return nullptr;
  const size_t unknownNow = 2 + Kept.cells.size() + KeptLists.size();
  if (Masks.state[(size_t)index] == 1) return &Masks.all[8 * (size_t)index];
  if (Masks.state[(size_t)index] == unknownNow) return nullptr;
  Masks.state[(size_t)index] = unknownNow;
  const CellInfo& c = Cells.cell[index];
  const KeptCell* k = KeptOf(index);
  const std::vector<DrcInstRec>* list = nullptr;
  const int places = SatCellPlaces(index);
  if (k && places) {
    auto at = KeptLists.find(c.name);
    if (at != KeptLists.end()) list = &at->second;
  }
  if (!k || (places && !list)) return nullptr;
  uint64_t m[8];
  std::memcpy(m, k->layers, sizeof m);
  const int rank = c.flags & 0x1f;
  for (size_t i = 0; list && i < list->size(); ++i) {
    int child = (int)((*list)[i].word & 0x3fff);
    int childRank = child >= 1 && child <= Cells.count ? Cells.cell[child].flags & 0x1f : 0;
    if (childRank <= 0 || childRank >= rank) {
      std::memset(m, 0xff, sizeof m);
      break;
    }
    const uint64_t* below = AllLayers(child, height + 1);
    if (!below) return nullptr;
    for (int j = 0; j < 8; ++j) m[j] |= below[j];
  }
  std::memcpy(&Masks.all[8 * (size_t)index], m, sizeof m);
  Masks.state[(size_t)index] = 1;
  return &Masks.all[8 * (size_t)index];
}

// The masks stay where they are for the run (kept records move as more are
// kept).
const uint64_t* CellLayersS(void*, int cell, int own) {
  if (!own) return AllLayers(cell, 0);
  const KeptCell* k = MasksFor(cell) ? KeptOf(cell) : nullptr;
  if (!k) return nullptr;
  uint64_t* m = &Masks.own[8 * (size_t)cell];
  std::memcpy(m, k->layers, sizeof k->layers);
  return m;
}

// The lanes read what the run kept and nothing else: the store and its
// banks are the run's thread's alone, and so are the kept records' look-ups
// and layer masks, which it changes as it keeps more. Each check's lanes get
// a copy of the look-ups and masks, made by the run's thread before they
// start; the records they point to never move or change until the reset.
// Lanes are given only when every cell the walk learnt is kept, objects and
// list, and none failed to read: a drawing beyond the budget, or one with a
// cell that does not read, is checked on one lane as before, with the same
// reads and messages.
struct LaneView {
  std::unordered_map<std::string, const KeptCell*> cells;
  std::unordered_map<std::string, const std::vector<DrcInstRec>*> lists;
  std::vector<uint64_t> own, all;  // 8 words a cell-table index
  std::vector<char> ownKnown, allKnown;  // by index
  int count = 0;                   // cell-table size the masks are for
};
LaneView View;

struct StoreLane {
  const KeptCell* current = nullptr;
  const std::vector<DrcInstRec>* bank[NRANK + 1] = {};
  DrcCellSource src = {};
};
std::vector<std::unique_ptr<StoreLane>> Lanes;

StoreLane& LaneOf(void* ctx) { return *static_cast<StoreLane*>(ctx); }

// A cell not kept is an error here, which leaves the area to the run's
// thread (no lane reports anything).
int LaneReadObjects(void* ctx, const char* cell) {
  StoreLane& v = LaneOf(ctx);
  auto at = View.cells.find(cell ? cell : "");
  v.current = at == View.cells.end() ? nullptr : at->second;
  return v.current ? 0 : 1;
}

int32_t LaneBoxCount(void* ctx) {
  const KeptCell* k = LaneOf(ctx).current;
  return k ? (int32_t)k->boxes.size() : 0;
}

void LaneBox(void* ctx, int32_t i, DrcBoxRec* out) { *out = LaneOf(ctx).current->boxes[(size_t)i - 1]; }

int32_t LanePathCount(void* ctx) {
  const KeptCell* k = LaneOf(ctx).current;
  return k ? (int32_t)k->paths.size() : 0;
}

void LanePath(void* ctx, int32_t i, DrcPathRec* out) {
  static const int32_t none[2] = {0, 0};
  const KeptCell& k = *LaneOf(ctx).current;
  const KeptPath& q = k.paths[(size_t)i - 1];
  out->word0 = q.word0;
  out->width = q.width;
  out->nv = q.nv;
  out->xy = q.nv ? &k.xy[q.at] : none;
}

int LaneReadInstances(void* ctx, const char* cell, int level) {
  StoreLane& v = LaneOf(ctx);
  if (level < 0 || level > NRANK) return 1;
  for (int d = level; d <= NRANK; ++d) v.bank[d] = nullptr;
  auto at = View.lists.find(cell ? cell : "");
  if (at == View.lists.end()) return 1;
  v.bank[level] = at->second;
  return 0;
}

int32_t LaneInstCount(void* ctx, int level) {
  if (level < 0 || level > NRANK) return 0;
  const std::vector<DrcInstRec>* list = LaneOf(ctx).bank[level];
  return list ? (int32_t)list->size() : 0;
}

void LaneInst(void* ctx, int level, int32_t i, DrcInstRec* out) { *out = (*LaneOf(ctx).bank[level])[(size_t)i - 1]; }

int LaneKept(void* ctx, int level) {
  StoreLane& v = LaneOf(ctx);
  if (level < 0) return v.current != nullptr;
  return level <= NRANK && v.bank[level] != nullptr;
}

const uint64_t* LaneCellLayers(void*, int cell, int own) {
  if (cell < 1 || cell > View.count) return nullptr;
  if (own) return View.ownKnown[(size_t)cell] ? &View.own[8 * (size_t)cell] : nullptr;
  return View.allKnown[(size_t)cell] ? &View.all[8 * (size_t)cell] : nullptr;
}

// Whether every cell the run's walk learnt is kept whole.
bool AllKept(const DrcState& st) {
  if (TlcStore.oomFlag || !FailedLists.empty() || !st.walk.unread.empty() || st.walk.learnt.empty()) return false;
  for (size_t i = 1; i < st.walk.learnt.size(); ++i) {
    if (st.walk.learnt[i].state == 0 || st.walk.learnt[i].state == 3) continue;
    if (st.walk.learnt[i].state != 2 || (int)i > Cells.count) return false;
    const char* name = Cells.cell[i].name;
    if (!Kept.slot.count(name)) return false;
    if ((st.walk.learnt[i].nInst > 0 || SatCellPlaces((int)i)) && !KeptLists.count(name)) return false;
  }
  return true;
}

// Made once a check, for its first lane, on the run's thread while no lane
// runs.
void ViewMake() {
  View = LaneView();
  for (const auto& c : Kept.slot) View.cells.emplace(c.first, &Kept.cells[c.second]);
  for (const auto& l : KeptLists) View.lists.emplace(l.first, &l.second);
  View.count = Cells.count;
  const size_t n = (size_t)Cells.count + 1;
  View.own.assign(8 * n, 0);
  View.all.assign(8 * n, 0);
  View.ownKnown.assign(n, 0);
  View.allKnown.assign(n, 0);
  for (int i = 1; i <= Cells.count; ++i) {
    if (const KeptCell* k = KeptOf(i)) {
      std::memcpy(&View.own[8 * (size_t)i], k->layers, sizeof k->layers);
      View.ownKnown[(size_t)i] = 1;
    }
    if (const uint64_t* m = AllLayers(i, 0)) {
      std::memcpy(&View.all[8 * (size_t)i], m, 8 * sizeof(uint64_t));
      View.allKnown[(size_t)i] = 1;
    }
  }
}

const DrcCellSource* LaneSourceS(void* ctx, int lane) {
  if (!ctx || lane < 1 || lane > 64 || !AllKept(*static_cast<const DrcState*>(ctx))) return nullptr;
  if (lane == 1) ViewMake();
  while ((int)Lanes.size() < lane) Lanes.push_back(std::make_unique<StoreLane>());
  StoreLane& v = *Lanes[(size_t)lane - 1];
  v.current = nullptr;
  for (auto& b : v.bank) b = nullptr;
  DrcCellSource& s = v.src;
  s = DrcCellSource();
  s.ctx = &v;
  s.cellInfo = CellInfoS;
  s.readObjects = LaneReadObjects;
  s.boxCount = LaneBoxCount;
  s.box = LaneBox;
  s.pathCount = LanePathCount;
  s.path = LanePath;
  s.readInstances = LaneReadInstances;
  s.instCount = LaneInstCount;
  s.inst = LaneInst;
  s.kept = LaneKept;
  s.cellLayers = LaneCellLayers;
  return &s;
}

const DrcCellSource kSource = {nullptr, CellInfoS,      ReadObjectsS, BoxCountS, BoxS,  PathCountS,
                               PathS,   ReadInstancesS, InstCountS,   InstS,     KeptS, nullptr, CellLayersS,
                               LaneSourceS};

// Kept cells would keep what one set of layers gave: the source that keeps
// none passes the others over.
void OnlyLayersS(void*, const unsigned char* layers) { TlcStore.onlyLayers = layers; }

const DrcCellSource kSourceAll = {nullptr,    CellInfoS, ReadObjectsS,   BoxCountS,  BoxS,  PathCountS,
                                  PathAllS,   ReadInstancesS, InstCountS, InstS, nullptr, OnlyLayersS, nullptr,
                                  nullptr};

}  // namespace

const DrcCellSource* DrcStoreSourceAll() { return &kSourceAll; }

const DrcCellSource* DrcStoreSource(DrcState& st) {
  // The callbacks report a store out of memory in this state's stop code.
  st.run.storeSrc = kSource;
  st.run.storeSrc.ctx = &st;
  return &st.run.storeSrc;
}

void DrcStoreKeepBudget(size_t bytes) { Kept.budget = bytes; }

int DrcStoreFind(void*, const char* name) { return GetCinfo(name); }

long DrcStoreReads() { return Reads; }

void DrcStoreReset() {
  Reads = 0;
  BanksForget(0);
  FailedLists.clear();
  KeptLists.clear();
  KeptListBytes = 0;
  for (auto& b : BankList) b = nullptr;
  Kept = Keep();
  Masks = LayerMasks();
  View = LaneView();
  Lanes.clear();
  TlcStoreReset();
}
