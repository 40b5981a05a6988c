#include "ckt_extract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "ckt_ghosts.h"
#include "ckt_load.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_script.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "host.h"
#include "outgate.h"
#include "textfile.h"

namespace ckt {


namespace {

int InList(const char (*list)[33], int n, const char* name) {
  for (int i = 0; i < n; i++)
    if (list[i][0] && strcasecmp(list[i], name) == 0) return 1;
  return 0;
}

int Outlined(CktState& st, const CktPlace& p) { return p.outline && !st.set.flag[S_OTL]; }

}  // namespace

int CellSmashed(CktState& st, int32_t cell) {
  const CktCell& c = st.store->cells[cell];
  return (c.flags & CELL_RANK_MASK) == 1 && !(c.flags & CELL_SYMBOL) && InList(st.set.smash, 32, c.name);
}

int CellOmitted(CktState& st, int32_t cell) {
  const CktCell& c = st.store->cells[cell];
  return !st.set.compileAll && !(c.flags & CELL_SYMBOL) && InList(st.set.omit, 20, c.name);
}

void GlobalSymbols(CktState& st, int32_t mainCell) {
  StatusLine(st, "Examining Cell Collection", 0);
  for (int32_t i = 1; i <= st.store->cellCount && !CktStopped(st); i++) {
    CktCell& c = st.store->cells[i];
    TlcReadCellObjs(st, c.name);
    if ((c.flags & CELL_RANK_MASK) == 1) c.flags |= CELL_DEVICE_NO_CONN;
    else if (i != mainCell) c.flags |= CELL_UPPER_NO_CONN;
    for (int32_t p = 1; p <= st.store->np; p++) {
      CktPath* r = PathRec(st, p);
      if (r && r->word < 0 && (r->word & 0x1ff) == st.set.col) {
        c.flags &= ~(CELL_DEVICE_NO_CONN | CELL_UPPER_NO_CONN);
        break;
      }
    }
  }
  AbortPoll(st, 10);
  StatusLine(st, "Finding Global Symbols", 0);
  st.nodes.symCount = 0;
  char text[CKT_TEXT_CHARS + 8];
  for (int32_t i = 1; i <= st.store->cellCount && !CktStopped(st); i++) {
    CktCell& c = st.store->cells[i];
    if ((c.flags & CELL_RANK_MASK) != 1) continue;
    TlcReadCellObjs(st, c.name);
    for (int32_t p = 1; p <= st.store->np; p++) {
      CktPath* r = PathRec(st, p);
      if (r && r->word < 0 && (r->word & 0x1ff) == st.set.nnl) {
        TextOfPath(st, p, 10, text, sizeof text);
        // Beyond the table's 63 entries the cell is counted as an error
        // instead of being dropped in silence.
        if (SymbolAdd(st, i, text)) c.flags |= CELL_SYMBOL;
        break;
      }
    }
  }
  AbortPoll(st, 10);
}

void SmashLoad(CktState& st, int32_t instances) {
  for (int32_t i = 1; i <= instances && !CktStopped(st); i++) {
    InstanceFetch(st, 0, i);
    const CktPlace& p = st.store->place[0];
    if (p.symbol) st.extract.symbolInstances++;
    if (CellSmashed(st, p.cell)) {
      TlcReadLower(st, p.name, p.x, p.y, 0);
      st.extract.smashedCells++;
    }
  }
}

// Records [box0, box1) and [path0, path1) of the store moved by (dx, dy) to
// its end, in their order.
void ObjectsCopy(CktState& st, int32_t box0, int32_t box1, int32_t path0, int32_t path1, int64_t dx, int64_t dy) {
  static std::vector<int32_t> xs, ys;
  // Boxes as TlcMakeB stores them (corners in order already), without a
  // call per box: a run of records at a time, as far as both the page read
  // and the page written go.
  for (int32_t i = box0; i < box1 && !st.store->bLim;) {
    if (st.store->nb >= CKT_MAX_BOXES) {
      TlcBLim(st);  // the limit's message, as TlcMakeB gives it
      break;
    }
    CktBox* to = BoxRec(st, st.store->nb + 1);
    if (!to) break;
    const CktBox* from = BoxRec(st, i);
    int32_t run = std::min<int32_t>(box1 - i, CKT_MAX_BOXES - st.store->nb);
    run = std::min<int32_t>(run, CKT_BOX_PER_PAGE - st.store->nb % CKT_BOX_PER_PAGE);
    run = std::min<int32_t>(run, CKT_BOX_PER_PAGE - (i - 1) % CKT_BOX_PER_PAGE);
    for (int32_t k = 0; k < run; k++) {
      const CktBox& b = from[k];
      to[k] = CktBox{b.layer, (int32_t)(b.left + dx), (int32_t)(b.bottom + dy), (int32_t)(b.right + dx),
                     (int32_t)(b.top + dy), 0};
    }
    st.store->nb += run;
    i += run;
  }
  for (int32_t i = path0; i < path1 && !st.store->pLim && !st.store->vLim; i++) {
    CktPath p = *PathRec(st, i);
    xs.clear();
    ys.clear();
    for (int32_t v = p.first; v;) {
      const CktVertex* x = VtxRec(st, v);
      xs.push_back((int32_t)(x->x + dx));
      ys.push_back((int32_t)(x->y + dy));
      v = x->next;
    }
    TlcMakeP(st, p.word, p.width, (int)xs.size(), xs.data(), ys.data());
  }
}

namespace {

int AnySmash(CktState& st) {
  for (int i = 0; i < 32; i++)
    if (st.set.smash[i][0]) return 1;
  return 0;
}

// The objects one placement brought into the store, kept to be copied for
// later placements of the same cell the same way round: what flattening
// gives depends on the cell, its turn and its outline flag alone, and a
// second placement's objects are the first's moved. Only a placement
// whose flattening said nothing (no message, count, log line or limit)
// and brought no text serves, and only while no coordinate would meet the
// 32-bit bounds, where placing clamps.
struct Source {
  int32_t block;  // its index among the cell's blocks
  int32_t box0, box1, path0, path1;
  int64_t x, y;           // the placement's position
  int64_t l, b, r, t;     // bounds of its objects' coordinates
  int usable;
  int32_t verts;          // vertices its paths took
};

int Quiet(CktState& st, int err, int warn, int list, long logAt) {
  if (st.run.errCount != err || st.run.warnCount != warn || st.run.listCount != list) return 0;
  if (st.store->bLim || st.store->pLim || st.store->vLim || st.store->aLim || CktStopped(st)) return 0;
  return !st.run.log || ftell(st.run.log.get()) == logAt;
}

// Bounds of the source's coordinates; 0 when it holds a text or a path
// whose vertices cannot be walked.
int SourceMeasure(CktState& st, Source* s) {
  s->l = s->b = INT64_MAX;
  s->r = s->t = INT64_MIN;
  auto grow = [s](int64_t x, int64_t y) {
    s->l = std::min(s->l, x);
    s->r = std::max(s->r, x);
    s->b = std::min(s->b, y);
    s->t = std::max(s->t, y);
  };
  for (int32_t i = s->box0; i < s->box1; i++) {
    const CktBox* b = BoxRec(st, i);
    if (!b) return 0;
    grow(b->left, b->bottom);
    grow(b->right, b->top);
  }
  for (int32_t i = s->path0; i < s->path1; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p || p->word < 0) return 0;
    int n = 0;
    for (int32_t v = p->first; v; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n > CKT_PATH_VERTICES) return 0;
      grow(x->x, x->y);
      v = x->next;
    }
  }
  return 1;
}


// Repeats below the first level: a placement of the same cell, turned the
// same way at the same depth, as earlier in the same load, is copied from
// it moved (the subtree a placement brings depends on these alone).
struct NestedKey {
  int32_t cell;
  int d, outline;
  int64_t a, b, c, e;
  bool operator==(const NestedKey& o) const {
    return cell == o.cell && d == o.d && outline == o.outline && a == o.a && b == o.b && c == o.c && e == o.e;
  }
};
struct NestedHash {
  size_t operator()(const NestedKey& k) const {
    return std::hash<int64_t>()(((int64_t)k.cell << 8) ^ (k.d << 4) ^ (k.outline << 3) ^ (k.a * 3 + k.b * 5 + k.c * 7 + k.e * 11));
  }
};
using NestedSources = std::unordered_map<NestedKey, Source, NestedHash>;

void Flatten(CktState& st, int d, int anySmash, NestedSources* nested = nullptr) {
  if (d < 0 || d >= CKT_BANKS) return;
  const CktPlace& p = st.store->place[d];
  int smashed = CellSmashed(st, p.cell);
  if ((p.symbol || d >= st.nodes.levelDepth) && !(smashed && d <= st.nodes.levelDepth)) return;
  if (Outlined(st, p)) return;
  if (st.nodes.schematic && p.rank <= 1) return;
  NestedKey key{};
  int err = 0, warn = 0, list = 0;
  long logAt = 0;
  int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1;
  int64_t x = st.store->accX, y = st.store->accY;
  if (nested && d >= 1) {
    CktPlacing t;
    PlacingOf(st, d, 0, 0, &t);
    key = NestedKey{p.cell, d, p.outline ? 1 : 0, t.a, t.b, t.c, t.d};
    auto it = nested->find(key);
    if (it != nested->end()) {
      const Source& s = it->second;
      int64_t dx = x - s.x, dy = y - s.y;
      if (s.usable && s.l <= s.r && s.l + dx > INT32_MIN && s.r + dx < INT32_MAX && s.b + dy > INT32_MIN &&
          s.t + dy < INT32_MAX && s.l > INT32_MIN && s.r < INT32_MAX && s.b > INT32_MIN && s.t < INT32_MAX) {
        ObjectsCopy(st, s.box0, s.box1, s.path0, s.path1, dx, dy);
        return;
      }
    }
    err = st.run.errCount, warn = st.run.warnCount, list = st.run.listCount;
    logAt = st.run.log ? ftell(st.run.log.get()) : 0;
  }
  TlcReadLower(st, p.name, x, y, d);
  // Below the level depth only smashed cells are loaded: without any the
  // lower instances need not be read.
  if (p.rank >= 2 && d + 1 < CKT_BANKS && (d + 1 < st.nodes.levelDepth || anySmash)) {
    char name[33];
    snprintf(name, sizeof name, "%s", p.name);
    TlcReadC(st, name, d + 1);
    int32_t n = st.store->bankCount[d + 1];
    for (int32_t i = 1; i <= n && !CktStopped(st); i++) {
      InstanceFetch(st, d + 1, i);
      Flatten(st, d + 1, anySmash, nested);
    }
  }
  if (nested && d >= 1 && !nested->count(key)) {
    Source s{0, box0, st.store->nb + 1, path0, st.store->np + 1, x, y, 0, 0, 0, 0, 0, 0};
    s.usable = Quiet(st, err, warn, list, logAt) && SourceMeasure(st, &s);
    nested->emplace(key, s);
  }
}

}  // namespace

void LowerFlatten(CktState& st, int d) { Flatten(st, d, AnySmash(st)); }

namespace {

// Loads the placements from `from` on. A repeat of a first placement may
// be kept out of the store (a ghost), as the ghosts' choice says.
void LoadPlacements(CktState& st, const std::vector<int32_t>& insts, size_t from,
                    std::unordered_map<int64_t, Source>& sources, NestedSources& nestedSources, int64_t lit[3]) {
  int anySmash = AnySmash(st);
  NestedSources* nested = st.nodes.seed ? &nestedSources : nullptr;
  for (size_t k = from; k < insts.size() && !CktStopped(st); k++) {
    InstanceFetch(st, 0, insts[k]);
    const CktPlace& p = st.store->place[0];
    int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1, nv0 = st.store->nv;
    int64_t key = ((int64_t)p.cell << 4) | (p.orient << 1) | (p.outline ? 1 : 0);
    int64_t x = st.store->accX, y = st.store->accY;
    auto found = sources.find(key);
    int32_t copyOf = -1;  // the block whose objects these are, moved
    if (found == sources.end()) {
      int err = st.run.errCount, warn = st.run.warnCount, list = st.run.listCount;
      long logAt = st.run.log ? ftell(st.run.log.get()) : 0;
      Flatten(st, 0, anySmash, nested);
      Source s{SeedBlockCount(st), box0, st.store->nb + 1, path0, st.store->np + 1, x, y, 0, 0, 0, 0, 0, 0};
      s.usable = Quiet(st, err, warn, list, logAt) && SourceMeasure(st, &s);
      s.verts = st.store->nv - nv0;
      sources.emplace(key, s);
    } else {
      const Source& s = found->second;
      int64_t dx = x - s.x, dy = y - s.y;
      int inside = s.l > s.r || (s.l + dx > INT32_MIN && s.r + dx < INT32_MAX && s.b + dy > INT32_MIN &&
                                 s.t + dy < INT32_MAX && s.l > INT32_MIN && s.r < INT32_MAX &&
                                 s.b > INT32_MIN && s.t < INT32_MAX);
      int32_t boxes = s.box1 - s.box0, paths = s.path1 - s.path0;
      if (s.usable && inside && st.nodes.seed && lit[0] + boxes < CKT_MAX_BOXES && lit[1] + paths < CKT_MAX_PATHS &&
          lit[2] + s.verts < CKT_MAX_VERTICES &&
          GhostKeepOut(st, k, GhostSource{insts[k], s.block, p.cell, p.orient, dx, dy, boxes, paths, s.verts})) {
        lit[0] += boxes, lit[1] += paths, lit[2] += s.verts;
        st.extract.lowerCells++;
        continue;
      }
      if (s.usable && inside && st.nodes.seed) {
        ObjectsCopy(st, s.box0, s.box1, s.path0, s.path1, dx, dy);
        copyOf = s.block;
      } else {
        Flatten(st, 0, anySmash, nested);
      }
    }
    lit[0] += st.store->nb + 1 - box0;
    lit[1] += st.store->np + 1 - path0;
    lit[2] += st.store->nv - nv0;
    SeedBlockAdd(st, p.cell, p.orient, box0, path0, copyOf);
    st.extract.lowerCells++;
  }
}

// The placements from the first ghost on taken out of the store again.
void BackToMark(CktState& st, std::unordered_map<int64_t, Source>& sources, NestedSources& nested, int64_t lit[3]) {
  const auto& mark = st.extract.mark;
  st.store->nb = mark.nb;
  st.store->np = mark.np;
  st.store->nv = mark.nv;
  st.store->nt = mark.nt;
  st.extract.lowerCells = mark.lowerCells;
  SeedBlocksTruncate(st, mark.blocks);
  for (auto it = sources.begin(); it != sources.end();)
    if (it->second.block >= mark.blocks) it = sources.erase(it);
    else ++it;
  nested.clear();
  lit[0] = mark.nb, lit[1] = mark.np, lit[2] = mark.nv;
}

std::vector<int32_t> LowerInstances(CktState& st) {
  std::vector<int32_t> insts;
  int32_t prev = -1;
  for (int32_t e = 0; e < st.nodes.devCount; e++)
    if (st.nodes.dev[e].inst != prev) insts.push_back(prev = st.nodes.dev[e].inst);
  return insts;
}

}  // namespace

void LowerLoad(CktState& st) {
  SeedBlocksBegin(st);
  std::vector<int32_t> insts = LowerInstances(st);
  GhostsChoose(st, insts);
  // By cell, turn and outline flag.
  std::unordered_map<int64_t, Source> sources;
  int64_t lit[3] = {st.store->nb, st.store->np, st.store->nv};
  NestedSources nested;
  LoadPlacements(st, insts, 0, sources, nested, lit);
  while (GhostsLoadAgain(st, insts, lit[0] >= CKT_MAX_BOXES || lit[1] >= CKT_MAX_PATHS || lit[2] >= CKT_MAX_VERTICES)) {
    BackToMark(st, sources, nested, lit);
    LoadPlacements(st, insts, (size_t)st.extract.mark.next, sources, nested, lit);
  }
  GhostsLoaded(st);
  AbortPoll(st, 10);
}

namespace {

// The cell's run settings (rules, level depth) and its heading in the log.
void CellExtractStart(CktState& st, int32_t cell) {
  CktCell& c = st.store->cells[cell];
  snprintf(st.run.cellName, sizeof st.run.cellName, "%s", c.name);
  int rank = c.flags & CELL_RANK_MASK;
  NodesReset(st);
  st.scan.overflow = 0;
  st.nodes.schematic = st.set.flag[S_SCH];
  int depth = rank - 1;
  if (!st.nodes.schematic && !(st.set.flag[S_ALD] || st.set.antOn)) depth = st.set.cld < depth ? st.set.cld : depth;
  st.nodes.levelDepth = depth;
  st.extract.smashedCells = st.extract.lowerCells = st.extract.symbolInstances = 0;
  char msg[300];
  snprintf(msg, sizeof msg, "\n\n*** Compiling %s ***\n", c.name);
  LogPut(st, msg);
  snprintf(msg, sizeof msg, "Using %s Rules at Level Depth %d\n", st.nodes.schematic ? "Schematic" : "Layout", depth);
  LogPut(st, "\nMessages:\n");
  LogPut(st, msg);
}

// The lower cells' connectors, then the cell's own, smashed and lower
// geometry into the store; -1 when the run stops.
int CellLoad(CktState& st, int32_t cell, int32_t n) {
  const CktCell& c = st.store->cells[cell];
  char msg[300];
  StatusLine(st, "Searching for Devices", 1);
  int32_t inStore = -1;  // the store still holds this cell's objects
  PinlessReset(st, 0);
  for (int32_t j = 1; j <= n && !CktStopped(st); j++) {
    InstanceFetch(st, 0, j);
    const CktPlace& p = st.store->place[0];
    if (CellOmitted(st, p.cell) || Outlined(st, p)) continue;
    if (p.cell != inStore) {
      TlcReadCellObjs(st, p.name);
      // The lower cell's pins include the connectors its script added.
      if (st.compile.scriptsRead && p.rank > 1) ScriptRead(st, p.cell);
    }
    inStore = p.cell;
    LowerConnectorsCollect(st, j, p.cell);
    PinlessShapesCollect(st, j, p.cell);
  }
  if (CktStopped(st)) return -1;
  NoLowerCells(st, cell);
  LowerConnectorTwice(st, cell);
  if (CktStopped(st)) return -1;

  StatusLine(st, "Loading Cell Boxes and Paths", 1);
  TlcReadBPV(st, c.name);
  if (st.compile.scriptsRead && (c.flags & CELL_RANK_MASK) > 1 && (cell != st.extract.mainCell || st.set.flag[S_WMC]))
    ScriptRead(st, cell);
  snprintf(msg, sizeof msg, "%d Cells  %d Boxes  %d Paths  %d Text", (int)n, (int)st.store->nb,
           (int)(st.store->np - st.store->nt), (int)st.store->nt);
  LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  TracksAtNoPin(st, cell);
  if (CktStopped(st)) return -1;

  StatusLine(st, "Finding Real Node Names Directly on Connectors", 1);
  SymbolsOnConnectors(st, n);
  RealNamesOnConnectors(st);
  int32_t nb0 = st.store->nb, np0 = st.store->np;
  SmashLoad(st, n);
  st.nodes.ownBoxes = st.store->nb;
  st.nodes.ownPaths = st.store->np;
  if (st.store->nb != nb0 || st.store->np != np0) {
    snprintf(msg, sizeof msg, "%d Boxes  %d Paths Added from %d Smashed Cells, %d Boxes  %d Paths  %d Text Total",
             (int)(st.store->nb - nb0), (int)(st.store->np - np0), (int)st.extract.smashedCells, (int)st.store->nb,
             (int)(st.store->np - st.store->nt), (int)st.store->nt);
    LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  }
  nb0 = st.store->nb;
  np0 = st.store->np;
  LowerLoad(st);
  // As loaded: the placements kept out of the store count as if copied in.
  int64_t nb, np;
  ViewObjectCounts(st, &nb, &np);
  if (nb != nb0 || np != np0) {
    snprintf(msg, sizeof msg, "%d Boxes  %d Paths Added from %d Lower Cells, %d Boxes  %d Paths  %d Text Total",
             (int)(nb - nb0), (int)(np - np0), (int)st.extract.lowerCells, (int)nb, (int)(np - st.store->nt),
             (int)st.store->nt);
    LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  }
  if (CktStopped(st)) return -1;
  return 0;
}

// Node numbers and names from the loaded geometry, then the checks of the
// connectors and pins; -1 when the run stops.
int CellTrace(CktState& st, int32_t cell, int32_t n) {
  StatusLine(st, "Searching for Real Nodes", 1);
  RealNodesSearch(st);
  StatusLine(st, "Searching for Symbol Nodes", 1);
  SymbolNodesSearch(st, n);
  StatusLine(st, "Searching for Connectors", 1);
  ConnectorSearch(st, cell);
  ConnectorNumberTwice(st, cell);
  if (CktStopped(st)) return -1;

  if (st.nodes.schematic) {
    SchematicPasses(st, 0);
    StatusLine(st, "Creating Schematic Virtual Nodes", 1);
    SchematicVirtualNodesCreate(st);
    SchematicPasses(st, 1);
  } else {
    StatusLine(st, "Connecting Real Nodes", 1);
    GhostsSettle(st, SeedGroups(st));
    if (cell != st.extract.mainCell) SeedGroupsKeep(st, cell);
    SeedRelax(st, 0);
    StatusLine(st, "Creating Virtual Nodes", 1);
    StatusLine2(st, "", 0);
    VirtualNodesCreate(st);
    StatusLine(st, "Connecting and Reducing Virtual Nodes", 1);
    SeedRelax(st, 1);
  }
  if (CktStopped(st)) return -1;

  StatusLine(st, "Doing Final Sorts and Checks before Writing Spice File", 1);
  RealSameNames(st);
  VirtualCondense(st);
  VirtualNameClash(st);
  PassBack(st);
  ConnectionKinds(st);
  ConnectorNodesCapture(st);
  NoNodeConnector(st, cell);
  ConnectorsSameNode(st, cell);
  OpenPins(st);
  StatusLine(st, "Checking for Same Connector Sequence Numbers", 0);
  ShortedPins(st);
  return CktStopped(st) ? -1 : 0;
}

}  // namespace

int CellExtract(CktState& st, int32_t cell, int32_t n, int isMain) {
  CellExtractStart(st, cell);
  if (CellLoad(st, cell, n) < 0) return -1;
  if (st.nodes.useIndex) IndexBuild(st);
  if (CellTrace(st, cell, n) < 0) {
    IndexDrop(st);
    return -1;
  }
  CktCell& c = st.store->cells[cell];
  char msg[300];
  if (st.scan.overflow) {
    // Points or crossings beyond the outline buffers were dropped: some
    // connection of this cell may be missing.
    snprintf(msg, sizeof msg, "Cell %s has an Outline of more than %d Points ... Connections may be Missing ", c.name,
             (int)CKT_OUTLINE_MAX);
    ErrorCount(st, msg, 0);
    st.scan.overflow = 0;
  }
  if (st.set.flag[S_CNL] || st.set.flag[S_CNT]) NodeTextReport(st, cell);
  if (st.set.flag[S_CCL] || st.set.flag[S_CCT]) ConnectorTextReport(st, cell);
  if (st.extract.cellDone) st.extract.cellDone(st, cell, isMain);
  IndexDrop(st);
  snprintf(msg, sizeof msg, "%s %s Done", isMain ? "Main Circuit" : "Subcircuit", c.name);
  StatusLine(st, msg, 0);
  c.flags |= CELL_COMPILED;
  return CktStopped(st) ? -1 : 1;
}

int CellCompile(CktState& st, int32_t cell, int32_t n, int isMain) {
  if (CktStopped(st)) return -1;
  CktCell& c = st.store->cells[cell];
  if ((c.flags & CELL_COMPILED) || (c.flags & CELL_UPPER_NO_CONN) || CellOmitted(st, cell) || n == 0) return 0;
  st.extract.depthCounter++;
  char msg[200];
  for (int32_t i = 1; i <= n; i++) {
    InstanceFetch(st, 0, i);
    CktPlace p = st.store->place[0];
    if (p.outline && !st.set.flag[S_OTL]) {
      snprintf(msg, sizeof msg, "Cell %s in %s is Outlined", p.name, c.name);
      LogList(st, msg, 1);
      snprintf(msg, sizeof msg, "\nWARNING ... Cell %s in %s is Outlined", p.name, c.name);
      LogPut(st, msg);
    }
    // A cell compiled already in this pass (or one that is never compiled)
    // would return at once: its instances are not read, nor this cell's
    // read back, which would make a cell of n placements cost n^2.
    const CktCell& lower = st.store->cells[p.cell];
    int pending = !(lower.flags & (CELL_COMPILED | CELL_UPPER_NO_CONN));
    if (pending && p.rank > 1 && !CellOmitted(st, p.cell) && !(p.outline && !st.set.flag[S_OTL]) &&
        st.extract.depthCounter < CKT_BANKS) {
      snprintf(st.extract.hierName[st.extract.depthCounter], sizeof st.extract.hierName[0], "%s", p.name);
      TlcReadC(st, p.name, 0);
      int r = CellCompile(st, p.cell, st.store->bankCount[0], 0);
      TlcReadC(st, c.name, 0);
      if (r < 0) {
        st.extract.depthCounter--;
        return -1;
      }
    }
    if (AbortPoll(st, 0) || CktStopped(st)) {
      st.extract.depthCounter--;
      return -1;
    }
  }
  st.extract.depthCounter--;
  // The script pass leaves the main cell to the Spice pass unless asked.
  if (isMain && st.extract.scriptPass && !st.set.flag[S_WMC]) return 1;
  return CellExtract(st, cell, n, isMain);
}

int ExtractRun(CktState& st, const char* mainName, const char* logPath) {
  st.extract.storeWhole = 1;
  CktRunBegin(st);
  StoreRunBegin(st);
  SeedRunBegin(st);
  NodesReset(st);
  st.extract.depthCounter = 0;
  for (int32_t i = 1; i <= st.store->cellCount; i++) st.store->cells[i].flags &= ~(0x7f << 24);
  char msg[300];
  int32_t main = GetCinfo(st, mainName);
  if (!main) {
    snprintf(msg, sizeof msg, "Cell %s is Missing ... Can't Continue", mainName ? mainName : "");
    HostError(msg);
    st.run.abortFlag = 1;
    snprintf(st.set.val[GRP_MAIN][S_CFN], CKT_VALUE, "?");
    return 0;
  }
  st.extract.mainCell = main;
  if (logPath) {
    st.run.log = QFile(TextFopen(logPath, GATE_REPORT));
    if (!st.run.log) {
      HostError("Unable to Write Log File ... Can't Continue");
      st.run.abortFlag = 1;
      return 0;
    }
    time_t now = time(nullptr);
    char date[16], tim[16];
    strftime(date, sizeof date, "%m/%d/%y", localtime(&now));
    strftime(tim, sizeof tim, "%H:%M:%S", localtime(&now));
    TextPrintf(st.run.log.get(), "*** Compile Log for %s  %s  %s  %s\n\nNote: Read Text with Fixed Pitch Font\n",
               st.store->cells[main].name, CKT_VERSION, date, tim);
    LogPut(st, "\n\n**** Start of Spice Compile ****\n");
  }
  GlobalSymbols(st, main);
  StatusLine(st, "Starting Recursive Compile", 1);
  int result = 1;
  if (st.store->cells[main].nc == 0 || (st.store->cells[main].flags & CELL_RANK_MASK) < 2) {
    HostError("No Lower Cells in Main Cell");
    st.run.abortFlag = 1;
    result = 0;
  } else {
    TlcReadC(st, st.store->cells[main].name, 0);
    if (CellCompile(st, main, st.store->bankCount[0], 1) < 0) st.run.abortFlag = 1;
    if (st.run.oomFlag) {
      HostError("Fatal Object Manager Error");
      result = 0;
    } else if (st.run.abortFlag) {
      result = 0;
    }
  }
  snprintf(msg, sizeof msg, "%s ... %d Warnings  %d Errors", result ? "Extraction Finished" : "Aborted",
           st.run.warnCount, st.run.errCount);
  LogList(st, msg, 3);
  if (!QFileClose(&st.run.log) && result) {
    HostError("Unable to Write Log File ... Can't Continue");
    st.run.abortFlag = 1;
    result = 0;
  }
  return result;
}

}  // namespace ckt
