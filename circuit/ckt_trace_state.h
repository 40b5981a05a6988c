// The tracer's state, shared by the files that make up the trace: the grid
// index of object bounds (ckt_index.cpp), the contacts the passes keep
// (ckt_trace.cpp), the groups of repeated placements (ckt_seed.cpp), the
// placements counted once and kept out of the store (ckt_ghosts.cpp) and
// the view through which the readers see them (ckt_view.cpp).
#ifndef QUIL_CIRCUIT_CKT_TRACE_STATE_H
#define QUIL_CIRCUIT_CKT_TRACE_STATE_H

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ckt_nodes.h"
#include "ckt_state.h"

namespace ckt {


// Grids of object bounding boxes; the cells of level (i, j) are 8^i times
// the finest width and 8^j times the finest height. An object sits in the
// grid where it spans at most a few cells each way, so long thin wires
// (supply rails) cost no more than small shapes.
struct GridLevel {
  int64_t cw = 1, ch = 1;
  double perX = 1, perY = 1;  // 1 / cw, 1 / ch
  int gx = 1, gy = 1;
  std::vector<int32_t> head;   // CSR offsets, gx * gy + 1
  std::vector<int32_t> items;  // encoded: box n as n, path n as -n
};

enum { kLevels = 6, kMostSpan = 4 };

enum { kLayers = 512 };

// The objects of one layer alone: a pass wants one or a few layers, and
// the others would only be fetched to be rejected.
struct LayerGrid {
  std::vector<GridLevel> level;  // made when a query first asks for the layer
  std::vector<int> used;
  std::vector<int32_t> srcBoxes, srcPaths;  // store order; paths: areas only
  std::vector<int32_t> gridPaths;           // paths with bounds, texts left out
};

struct Grid {
  int built = 0;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // extent of all objects
  GridLevel level[kLevels * kLevels];
  std::vector<int> used;  // levels holding objects
  std::vector<LayerGrid> layer;  // kLayers entries once built
  std::vector<int> layersPresent;
  std::vector<int32_t> bl, bb, br, bt;  // bounds of boxes, 1-based
  std::vector<int32_t> pl, pb, pr, pt;  // bounds of paths; pl > pr when none
  std::vector<uint32_t> stampB, stampP;
  uint32_t stamp = 0;
  std::vector<int8_t> boxLevel, pathLevel;  // level of each object in its current grid
  // The levels of all objects are filled when a query first needs them. A
  // cell whose placements are loaded as blocks answers its few point
  // queries (texts, connectors, pins) from the blocks' areas instead: the
  // objects outside every block, then those of each block whose area meets
  // the window, tested one by one while the tests made stay within a
  // budget of a few per object; past it the levels are filled.
  int levelsBuilt = 0, layersBuilt = 0;
  int64_t objects = 0;
  struct Area {
    int64_t l, b, r, t;  // l > r when the block has no object with bounds
    int32_t box0, box1, path0, path1;
    int32_t src;     // the area whose objects these are, moved (itself when none)
    int64_t dx, dy;  // from src's objects to these
  };
  std::vector<Area> areas;  // in store order; empty when not usable
  // The objects of a source area in a grid of their own, made when a
  // window first meets the area or one of its copies: a window then looks
  // at the objects near it, not at all of them. Items are box n - box0 and
  // -(path n - path0) - 1; sideX 0 until made.
  struct AreaObjects {
    int sideX = 0, sideY = 0;
    int64_t x0 = 0, y0 = 0;
    double kx = 0, ky = 0;
    std::vector<int32_t> head, item;
  };
  std::vector<AreaObjects> areaObjects;  // by source area
  std::vector<int32_t> areaRel;          // scratch of a query
  int32_t looseBoxes = 0, loosePaths = 0;  // objects before the first block
  int64_t scanLeft = 0;
  // A coarse grid over the blocks' areas and the objects before them:
  // entry e < looseBoxes + loosePaths is loose box e + 1 or loose path
  // e + 1 - looseBoxes, else block e - looseBoxes - loosePaths. Entries
  // spanning more cells than a few rows of the grid are kept apart and
  // always looked at.
  int areaSide = 0;
  double areaSX = 0, areaSY = 0;
  std::vector<int32_t> areaHead, areaItem, areaWide;
  std::vector<uint32_t> areaSeen;
  uint32_t areaStamp = 0;
  std::vector<int32_t> hitLoose, hitBlocks;  // scratch of a query
};
// Geometry is fixed while numbers spread, but the relaxation visits every
// source again and again until nothing changes. So each object that can be
// a source gets, once, the list of objects whose bounds meet its own on the
// layers some pass traces its layer to (in store order, as the index gives
// them), and each pair's touch test is made at most once. A source is not
// visited while none of its contacts on the pass's layers could take its
// number or be compared with it (known from the numbers as they were when
// last looked at, and nothing on its list has changed since): the visit
// would do nothing. Visits that are made happen in the same order with the
// same numbers as before, so the results and the messages stay the same.
typedef std::bitset<kLayers> LayerMask;

struct PassSpec {
  int kind, level, merged, src, tgt;
};

struct Contacts {
  int built = 0;
  std::vector<int32_t> headB, headP;  // CSR into item; boxes 1..nb, paths 1..np
  std::vector<int32_t> item;          // box n as n, path n as -n
  std::vector<uint8_t> touch;         // per item: 0 not tested, 1 touches, 2 apart
  std::vector<int32_t> revHeadB, revHeadP, rev;  // who lists an object
  std::vector<int16_t> layB, layP;
  std::vector<uint8_t> srcStateP;  // path sources: 0 not tried, 1 outline loads, 2 not
  uint32_t tick = 0;
  // Per source: dirty, the tick of the last change of its number or a
  // contact's; act, the layers (as bits, see bitOf) of the contacts a visit
  // would act on with the numbers as they were at tick actAt - 1. A pass
  // whose layers miss them all need not visit. Untested pairs count as
  // acting, so every touch test is still made on the first visit that would
  // have made it. The states lie in the order the passes walk them (by
  // layer, boxes then paths, store order) so a pass reads them in a row.
  // node: the source's number as of tick nodeAt - 1 (most sources fail the
  // sign a pass wants, and pass after pass would read the number again).
  struct SrcState {
    uint32_t dirty, actAt;
    uint64_t act;
    int32_t node;
    uint32_t nodeAt;
  };
  std::vector<SrcState> st;
  // A pass that visited nothing visits nothing again while no source of its
  // layer has changed: passes keep the tick of such a run.
  std::vector<uint32_t> layerDirty;  // per layer: last tick a source of it changed
  std::map<uint64_t, uint32_t> idleSince;
  std::vector<int32_t> pollsB, pollsP;  // per layer: abort polls of a walk, -1 not counted yet
  std::vector<int32_t> slotB, slotP;  // object -> its state; -1 for no source
  std::vector<int32_t> baseB, baseP;  // per layer: slot of its first box, path
  uint8_t bitOf[kLayers] = {};  // layer -> bit; layers past the 63rd share bit 63
  std::vector<LayerMask> wanted;  // per source layer: the layers any pass traces it to
  int32_t nb = 0;
  std::vector<int32_t> node;
  // While the relaxation runs the numbers above are the ones that count;
  // those changed go back to the store when it ends.
  int live = 0;
  std::vector<uint8_t> changed;
  std::vector<int32_t> changes;
};

// Placements kept out of the store: a later placement of a cell the same
// way round that meets nothing of the cell (its area, by the cell's
// extent, holds no other object, placement, text or symbol, and its pins)
// is numbered from the groups of the first placement, which stands in the
// store, instead of being copied there. Its objects would take virtual
// numbers in the order of loading, so each keeps the count of numbers made
// before its boxes and before its paths.
struct CktGhost {
  int32_t inst;        // its instance in bank 0
  int32_t src;         // the block (SeedBlockAdd order) whose objects these are, moved
  int32_t before;      // blocks in the store loaded before it
  int64_t dx, dy;      // from the source's objects to its own
  int32_t boxes, paths, verts;
  int32_t boxBase, pathBase;  // virtual numbers made before its boxes, its paths
  int32_t block;       // its block once copied into the store (-1: not)
  int32_t cell;
  int orient;
  int64_t l, b, r, t;  // its extent
  // It meets something of the cell (a strap, a neighbour): joined to the
  // rest only through its objects that meet something outside it.
  int touch;
};

// The objects of each lower placement loaded into the cell being traced,
// and the connected groups of the cell's objects when they were found
// without the relaxation (see SeedGroups).
struct SeedBlock {
  int32_t cell;
  int orient;
  int32_t box0, box1, path0, path1;  // first and last + 1 of each
  int32_t copyOf;                    // the block these objects were copied from, or -1
};
struct Seed {
  std::vector<SeedBlock> blocks;
  std::vector<int32_t> parent;  // groups: box n as n, path n as nb + n
  int ready = 0;
  // number holds each group's real number as SeedGroups found it, and the
  // numbers of the objects have not changed since.
  int realsNoted = 0;
  // Scratch of one cell, kept with its memory for the next.
  std::vector<int32_t> blockOf, twinOf, own, number;
  std::vector<uint8_t> pathSrc, alone, met;
  // Placements kept out of the store, and the groups of their sources.
  std::vector<CktGhost> ghosts;
  // Per pin: it lies in the area of another placement where either is a
  // ghost that touches (GhostsStillApart).
  std::vector<uint8_t> sharedPin;
  // Which placements of the cell may be kept out (by index among its lower
  // placements), guessed from their extents before loading: those
  // standing apart, and those that may be joined where they touch (empty:
  // none of that kind). round counts the loads from the mark.
  struct Choice {
    std::vector<uint8_t> apart, touchable;
    std::vector<Span> extent;
    int round = 0;
  } choice;
  int32_t storedBlocks = 0;
  struct Template {
    int32_t block = -1;           // the source block
    std::vector<int32_t> group;   // per object (boxes, then paths): its group
    std::vector<int32_t> code;    // per group: box rank + 1, -(path rank + 1), or 0
    std::vector<int32_t> first;   // per group: its first object (boxes, then paths)
    std::vector<int32_t> numbered;  // the groups whose code is not 0
    // Per group the ranks (1 on) of its conductor boxes and area paths.
    std::vector<int32_t> boxOff, boxRank, pathOff, pathRank;
    int32_t boxes = 0, paths = 0;   // conductor boxes and area paths
  };
  // Numbers texts put on ghosts' objects (ghost, path flag, object).
  std::unordered_map<uint64_t, int32_t> ghostNode;
  // Per ghost: its groups holding a real number, with the number.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> ghostReal;
  // Groups joined across ghosts that touch with no real number: per ghost
  // its groups in such a joined group (group, joined group), and per
  // joined group its store root, its ghosts' groups and, once the virtual
  // numbers are made, the number nearest zero among them all.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> ghostJoined;
  struct Joined {
    int32_t root = 0;
    std::vector<std::pair<size_t, int32_t>> groups;
    int32_t number = 0;
  };
  std::vector<Joined> joined;
  // Every ghost's group joined to the store's ((ghost + 1) << 32 | group):
  // the store root of the group it ends in.
  std::unordered_map<int64_t, int32_t> joinedRoot;
  // By template and groups named: the ranks of the other groups (box rank,
  // or -(path rank)).
  struct Codes {
    std::vector<int32_t> all;       // in group order: box rank, or -(path rank)
    std::vector<int32_t> box, path;  // the ranks, ascending
    std::vector<int32_t> at;        // per group: its rank's place in box or path, -1 for none
  };
  std::map<std::vector<int32_t>, Codes> codes;
  // The condensing: the magnitudes of the virtual numbers in the store,
  // ascending, and per ghost (not copied in) its bases and runs.
  struct Rank {
    std::vector<int64_t> stored;
    std::vector<int64_t> boxBase, pathBase, boxTo, pathTo;
    std::vector<const Codes*> codes;
  } rank;
  // Ghosts by position: a grid over their extents, made on first ask.
  int gridSide = 0;
  int64_t gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  std::vector<int32_t> gridHead, gridItem;
  std::vector<Template> templates;
  std::vector<int32_t> templateOf;  // per block: its template, or -1
  int32_t ghosted = 0;
  // The groups of every cell compiled in this run (not the main cell's),
  // with the objects they were found on: a first placement of the cell
  // whose objects are these, moved, takes them instead of testing its
  // pairs again.
  struct CellGroups {
    std::vector<int16_t> layer;           // boxes, then paths that are not texts
    std::vector<int32_t> l, b, r, t, width;
    std::vector<int32_t> vOff, vx, vy;    // paths' vertices
    int32_t boxes = 0;
    std::vector<int32_t> root;            // per object: its group's first object
  };
  std::unordered_map<int32_t, CellGroups> cellGroups;
  int groupsMade = 0;  // SeedGroups found the groups of the whole store
  std::vector<uint8_t> preGrouped;  // per block: its groups came from its cell's
};

struct CktTraceState {
  Grid grid;
  Contacts contacts;
  Seed seed;
  int32_t seeded = 0;  // cells numbered by groups since the state began
};

const int32_t kNoBounds = 1;

// The index (ckt_index.cpp).
inline int Meets(int32_t l, int32_t b, int32_t r, int32_t t, int32_t L, int32_t B, int32_t R, int32_t T) {
  return !(r < L || l > R || t < B || b > T);
}
void IndexQuery(CktState& st, int32_t L, int32_t B, int32_t R, int32_t T, std::vector<int32_t>& boxes,
                std::vector<int32_t>& paths);
// Candidates on the target layer (and, when merged, on the level's merged
// layers): the same objects the full query gives once its layer test is
// applied, in store order.
void IndexQueryTargets(CktState& st, int32_t L, int32_t B, int32_t R, int32_t T, int merged, int level, int tgtLayer,
                       std::vector<int32_t>& boxes, std::vector<int32_t>& paths);
// Per layer, the sources of the passes, made when first needed.
void LayersBuild(CktState& st);

// The passes (ckt_trace.cpp).
void ContactsDrop(CktState& st);
// Per source layer, the layers some pass of the relaxation traces it to.
void WantedLayers(CktState& st, std::vector<LayerMask>& wanted);
// Layer of every box, and of every path that can be a target (-1 for a
// text, a line or a path without bounds); 0 when a record is missing.
int ObjectLayers(CktState& st, std::vector<int16_t>& layB, std::vector<int16_t>& layP);
void RemainStatus(CktState& st, int32_t left);

// The groups (ckt_seed.cpp).
// Joins two groups; the smaller id stays the group's.
void GroupsJoin(std::vector<int32_t>& parent, int32_t a, int32_t b);
// Every id's parent made its group's root.
void GroupsFlatten(std::vector<int32_t>& parent);
// The offset of a twin from the placement it repeats.
int TwinShift(CktState& st, const SeedBlock& a, const SeedBlock& b, int64_t* dx, int64_t* dy);

// The ghosts (ckt_ghosts.cpp, their counts and blocks ckt_seed.cpp).
// The placements kept out of the cell's store, in the order of loading.
std::vector<CktGhost>& Ghosts(CktState& st);
void GhostsCounted(CktState& st, int32_t n);
// A block's ranges in the store (first, last + 1).
void SeedBlockRange(CktState& st, int32_t block, int32_t* box0, int32_t* box1, int32_t* path0, int32_t* path1);
// Blocks in the store before any ghost was copied in.
void GhostStoredBlocksSet(CktState& st, int32_t n);
// Blocks in the store before any ghost was copied in.
int32_t GhostStoredBlocks(CktState& st);
// Groups are not to be used (the ghosts were copied in after SeedGroups).
void SeedUnready(CktState& st);
// A block's cell, turn and the block it was copied from (-1: none).
void SeedBlockOf(CktState& st, int32_t block, int32_t* cell, int* orient, int32_t* copyOf);
// After SeedGroups: the groups of each ghost's source, numbered as the
// creation of virtual nodes would number a copy's objects. 0 when the
// groups are missing (the ghosts must then be copied in).
int GhostGroupsPrepare(CktState& st);
// Conductor boxes and area paths of a ghost's source: the virtual numbers
// its objects would take.
void GhostNumbered(CktState& st, const CktGhost& g, int32_t* boxes, int32_t* paths);
// The virtual number (before condensing) of a ghost's object: box rel or
// path rel of its source; 0 for none.
int32_t GhostRawNode(CktState& st, const CktGhost& g, int isPath, int32_t rel);
// The number a raw virtual number took in condensing.
int32_t GhostFinal(CktState& st, int32_t raw);
int32_t GhostGroupCount(CktState& st, const CktGhost& g);
// The condensing ranks virtual numbers by magnitude: the store's (given
// ascending) and the ghosts' groups'. The count of the ghosts' below a
// magnitude, and the number a magnitude takes (0: beyond the table).
void GhostRankBuild(CktState& st, std::vector<int64_t>&& stored);
int64_t GhostsBelow(CktState& st, int64_t magnitude);
int32_t GhostCondensedNumber(CktState& st, int64_t magnitude);
// The numbers a ghost's objects took (after condensing and same names):
// its source's boxes, then its paths.
void GhostObjectNumbers(CktState& st, const CktGhost& g, std::vector<int32_t>& boxes, std::vector<int32_t>& paths);
// After GhostGroupsPrepare: the groups of the ghosts that meet something
// joined with the store's groups through the objects where they meet. 1
// when every group so joined holds one real number, which its objects in
// the ghosts and the store then take; 0 when the groups cannot tell (two
// real numbers, a virtual number shared across, a pair that is not two
// boxes or touches one way only): the placements must be loaded as they
// come.
int GhostsTouchJoin(CktState& st);
// The ghost standing apart whose extent holds a point (those do not
// meet), or -1.
int32_t GhostAt(CktState& st, int32_t x, int32_t y);
// The number a text put on a ghost's object (made 0 on first ask), and
// the number without making it.
int32_t* GhostObjectNode(CktState& st, size_t ghost, int isPath, int32_t rel);
int32_t GhostObjectNodeAt(CktState& st, size_t ghost, int isPath, int32_t rel);
// f for every group of a ghost holding a real number: its first object
// (boxes, then paths) and the number, which f may change.
const Seed::Template& TemplateOf(const Seed& sd, const CktGhost& g);
// A ghost's groups holding a real number, and those joined across ghosts
// that touch: (group, number) and (group, joined group).
const std::vector<std::pair<int32_t, int32_t>>& RealsOf(const Seed& sd, const CktGhost& g);
const std::vector<std::pair<int32_t, int32_t>>& JoinedOf(const Seed& sd, const CktGhost& g);
const Seed::Codes& CodesOf(Seed& sd, const CktGhost& g);
// The group of a ghost's object (boxes, then paths) within its source.
int32_t TemplateGroup(const Seed& sd, const CktGhost& g, int32_t rel);
// The number a ghost's group takes (own: the number its objects were made,
// as if it were not joined to the store's).
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k, int32_t boxBase, int32_t pathBase, int own = 0);

// The view (ckt_view.cpp).
// The records in the order of loading, boxes (pass 0) or paths (pass 1):
// ranges [a, b) of the store and, in their turn, the ghosts not copied in.
void LiteralOrderWalk(CktState& st, int pass, const std::function<void(int32_t, int32_t)>& range,
                      const std::function<void(CktGhost&)>& ghost);

// Calls pair(a, b) once for every two objects (box n as n, path n as -n)
// whose bounds meet, of those on layers some pass traces (src[layer]: the
// layer is a source of some pass; any[layer]: some pass targets it).
// Objects sit in a uniform grid of about one cell per object and a pair is
// met in the one cell that holds the lower left corner of where their
// bounds meet. Objects that span many cells (rails, wells) ask the index
// instead.
template <class K, class S, class F>
void MeetingPairs(CktState& st, const std::vector<int16_t>& layB, const std::vector<int16_t>& layP,
                  const LayerMask& srcLayers, const LayerMask& anyWanted, K&& keep, S&& skip, F&& pair) {
  Grid& g = st.trace->grid;
  int32_t nb = st.store->nb, np = st.store->np;
  struct Part {
    int32_t code;
    int32_t ax, bx, ay, by;  // its cells
    uint8_t big;
    int32_t inner;  // pairs of two parts with the same inner value >= 0 are not wanted
  };
  std::vector<Part> part;
  part.reserve((size_t)nb + np);
  std::vector<int32_t> partB(nb + 1, -1), partP(np + 1, -1);
  auto join = [&](int32_t code, int layer, int32_t inner) {
    if (!srcLayers.test((size_t)layer) && !anyWanted.test((size_t)layer)) return;
    (code > 0 ? partB[code] : partP[-code]) = (int32_t)part.size();
    part.push_back(Part{code, 0, 0, 0, 0, 0, inner});
  };
  struct Bounds {
    int32_t l, b, r, t;
  };
  auto bounds = [&](int32_t code) {
    return code > 0 ? Bounds{g.bl[code], g.bb[code], g.br[code], g.bt[code]}
                    : Bounds{g.pl[-code], g.pb[-code], g.pr[-code], g.pt[-code]};
  };
  // What the caller leaves out is asked first: it is most of a cell whose
  // placements stand alone.
  // keep: 0 leaves an object out, k > 0 takes it, its pairs with others
  // of the same k >= 2 not wanted. skip(id) (boxes 1..nb, then path n as
  // nb + n): the first id from id on that keep may take.
  for (int32_t i = skip(1); i <= nb; i = skip(i + 1))
    if (g.br[i] > g.bl[i] && g.bt[i] > g.bb[i])
      if (int32_t k = keep(i)) join(i, layB[i], k - 2);
  for (int32_t i = skip(nb + 1) - nb; i <= np; i = skip(nb + i + 1) - nb)
    if (layP[i] >= 0)
      if (int32_t k = keep(-i)) join(-i, layP[i], k - 2);
  int32_t n = (int32_t)part.size();
  if (n == 0) return;
  // The grid spans the objects taken, not the whole cell (when most
  // placements are left out the rest would crowd into a few cells), in
  // cells about as wide as high, about one per object.
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const Part& o : part) {
    Bounds ob = bounds(o.code);
    x0 = std::min<int64_t>(x0, ob.l);
    y0 = std::min<int64_t>(y0, ob.b);
    x1 = std::max<int64_t>(x1, ob.r);
    y1 = std::max<int64_t>(y1, ob.t);
  }
  double w = (double)(x1 - x0) + 1, h = (double)(y1 - y0) + 1;
  double edge = std::max(1.0, std::sqrt(w * h / (double)n));
  int sideX = (int)std::min(4096.0, std::max(1.0, std::ceil(w / edge)));
  int sideY = (int)std::min(4096.0, std::max(1.0, std::ceil(h / edge)));
  while ((int64_t)sideX * sideY > 4 * (int64_t)n + 16) {
    if (sideX >= sideY) sideX = (sideX + 1) / 2;
    else sideY = (sideY + 1) / 2;
  }
  // Any mapping that keeps order serves, as long as it is the same for
  // every object: a product instead of a division.
  double sx = sideX / w, sy = sideY / h;
  auto cellX = [&](int32_t x) { return std::min(sideX - 1, std::max(0, (int)(((double)x - x0) * sx))); };
  auto cellY = [&](int32_t y) { return std::min(sideY - 1, std::max(0, (int)(((double)y - y0) * sy))); };
  std::vector<int32_t> head((size_t)sideX * sideY + 1, 0), cellOf;
  std::vector<int32_t> big;
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) {
      for (size_t k = 1; k < head.size(); k++) head[k] += head[k - 1];
      cellOf.assign((size_t)head.back(), 0);
    }
    for (int32_t k = 0; k < n; k++) {
      Part& o = part[(size_t)k];
      if (pass == 0) {
        Bounds ob = bounds(o.code);
        o.ax = cellX(ob.l);
        o.bx = cellX(ob.r);
        o.ay = cellY(ob.b);
        o.by = cellY(ob.t);
        if ((int64_t)(o.bx - o.ax + 1) * (o.by - o.ay + 1) > 16) {
          o.big = 1;
          big.push_back(k);
        }
      }
      if (o.big) continue;
      for (int cy = o.ay; cy <= o.by; cy++)
        for (int cx = o.ax; cx <= o.bx; cx++) {
          size_t cell = (size_t)cy * sideX + cx;
          if (pass == 0) head[cell + 1]++;
          else cellOf[(size_t)head[cell]++] = k;
        }
    }
  }
  // head[cell] is now the end of the cell's run, head[cell - 1] its start.
  for (int cy = 0; cy < sideY; cy++)
    for (int cx = 0; cx < sideX; cx++) {
      size_t cell = (size_t)cy * sideX + cx;
      int32_t from = cell ? head[cell - 1] : 0, to = head[cell];
      for (int32_t p = from; p < to; p++)
        for (int32_t q = p + 1; q < to; q++) {
          const Part& a = part[(size_t)cellOf[(size_t)p]];
          const Part& b = part[(size_t)cellOf[(size_t)q]];
          if (a.inner >= 0 && a.inner == b.inner) continue;
          if (std::max(a.ax, b.ax) != cx || std::max(a.ay, b.ay) != cy) continue;
          Bounds ab = bounds(a.code), bb = bounds(b.code);
          if (Meets(ab.l, ab.b, ab.r, ab.t, bb.l, bb.b, bb.r, bb.t)) pair(a.code, b.code);
        }
    }
  std::vector<int32_t> boxes, paths;
  for (int32_t k : big) {
    const Part& a = part[(size_t)k];
    Bounds ab = bounds(a.code);
    IndexQuery(st, ab.l, ab.b, ab.r, ab.t, boxes, paths);
    auto with = [&](int32_t other) {
      if (other < 0 || other == k) return;
      const Part& b = part[(size_t)other];
      if (b.big && other < k) return;  // met from the other side
      if (a.inner >= 0 && a.inner == b.inner) return;
      pair(a.code, b.code);
    };
    for (int32_t j : boxes) with(partB[j]);
    for (int32_t j : paths) with(partP[j]);
  }
}
}  // namespace ckt

#endif
