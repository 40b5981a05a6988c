// Layer tracing: node numbers spread from object to touching object through
// the trace table until nothing changes.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_spans.h"
#include "ckt_state.h"
#include "ckt_store.h"

namespace ckt {

namespace {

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
}  // namespace

// The objects of each lower placement loaded into the cell being traced,
// and the connected groups of the cell's objects when they were found
// without the relaxation (see SeedGroups).
namespace {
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
}  // namespace

struct CktTraceState {
  Grid grid;
  Contacts contacts;
  Seed seed;
  int32_t seeded = 0;  // cells numbered by groups since the state began
};

CktTraceState* CktTraceStateNew() { return new CktTraceState(); }
void CktPartFree::operator()(CktTraceState* p) const { delete p; }

namespace {

void LayerGridMake(CktState& st, int layer);
void LayersBuild(CktState& st);

void CellRange(int64_t lo, int64_t hi, int64_t origin, double perUnit, int n, int* a, int* b);

// Cell sizes of a set of levels over the extent for a number of objects.
void Dims(CktState& st, GridLevel* levels, int64_t objects) {
  const Grid& g = st.trace->grid;
  int sd = 1;
  while ((int64_t)sd * sd < objects && sd < 2048) sd++;
  for (int i = 0; i < kLevels; i++)
    for (int j = 0; j < kLevels; j++) {
      GridLevel& gl = levels[i * kLevels + j];
      int64_t sx = (int64_t)1 << (3 * i), sy = (int64_t)1 << (3 * j);
      gl.gx = (int)std::max<int64_t>(1, sd / sx);
      gl.gy = (int)std::max<int64_t>(1, sd / sy);
      gl.cw = std::max<int64_t>(1, (g.x1 - g.x0) / gl.gx + 1);
      gl.ch = std::max<int64_t>(1, (g.y1 - g.y0) / gl.gy + 1);
      gl.perX = 1.0 / (double)gl.cw;
      gl.perY = 1.0 / (double)gl.ch;
    }
}

// Level of an object: the finest each way where it spans few cells.
int LevelIn(CktState& st, const GridLevel* levels, int32_t l, int32_t b, int32_t r, int32_t t) {
  const Grid& g = st.trace->grid;
  int li = kLevels - 1, lj = kLevels - 1;
  for (int i = 0; i < kLevels - 1; i++) {
    const GridLevel& gl = levels[i * kLevels];
    int a0, a1;
    CellRange(l, r, g.x0, gl.perX, gl.gx, &a0, &a1);
    if (a1 - a0 + 1 <= kMostSpan) {
      li = i;
      break;
    }
  }
  for (int j = 0; j < kLevels - 1; j++) {
    const GridLevel& gl = levels[j];
    int a0, a1;
    CellRange(b, t, g.y0, gl.perY, gl.gy, &a0, &a1);
    if (a1 - a0 + 1 <= kMostSpan) {
      lj = j;
      break;
    }
  }
  return li * kLevels + lj;
}

// Fills the cells of the used levels with the objects (each in the level
// boxLevel/pathLevel give it), in store order within a cell.
void FillLevels(CktState& st, GridLevel* levels, const std::vector<int>& used, const std::vector<int32_t>& boxIds,
                const std::vector<int32_t>& pathIds) {
  Grid& g = st.trace->grid;
  std::vector<std::vector<int32_t>> counts(kLevels * kLevels);
  for (int lv : used) counts[lv].assign((size_t)levels[lv].gx * levels[lv].gy, 0);
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1)
      for (int lv : used) {
        GridLevel& gl = levels[lv];
        int cells = gl.gx * gl.gy;
        gl.head.assign(cells + 1, 0);
        for (int c = 0; c < cells; c++) gl.head[c + 1] = gl.head[c] + counts[lv][c];
        gl.items.assign(gl.head[cells], 0);
        std::fill(counts[lv].begin(), counts[lv].end(), 0);
      }
    auto place = [&](int lv, int32_t code, int32_t l, int32_t b, int32_t r, int32_t t) {
      GridLevel& gl = levels[lv];
      std::vector<int32_t>& cnt = counts[lv];
      int ax, bx, ay, by;
      CellRange(l, r, g.x0, gl.perX, gl.gx, &ax, &bx);
      CellRange(b, t, g.y0, gl.perY, gl.gy, &ay, &by);
      for (int cy = ay; cy <= by; cy++)
        for (int cx = ax; cx <= bx; cx++) {
          int c = cy * gl.gx + cx;
          if (pass == 0) cnt[c]++;
          else gl.items[gl.head[c] + cnt[c]++] = code;
        }
    };
    for (int32_t i : boxIds) place(g.boxLevel[i], i, g.bl[i], g.bb[i], g.br[i], g.bt[i]);
    for (int32_t i : pathIds) place(g.pathLevel[i], -i, g.pl[i], g.pb[i], g.pr[i], g.pt[i]);
  }
}

// Cells lo..hi falls in. A product by the cells per unit instead of a
// division by the cell size: any mapping that keeps order serves, since
// objects are put in and looked for the same way.
void CellRange(int64_t lo, int64_t hi, int64_t origin, double perUnit, int n, int* a, int* b) {
  int64_t ia = (int64_t)((double)(lo - origin) * perUnit), ib = (int64_t)((double)(hi - origin) * perUnit);
  if (lo < origin) ia = 0;
  if (hi < origin) ib = -1;
  *a = (int)std::max<int64_t>(0, std::min<int64_t>(n - 1, ia));
  *b = (int)std::min<int64_t>(n - 1, ib);
}

int Meets(int32_t l, int32_t b, int32_t r, int32_t t, int32_t L, int32_t B, int32_t R, int32_t T) {
  return !(r < L || l > R || t < B || b > T);
}

// Candidates of the window in store order: boxes, paths.
void QueryStart(CktState& st, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  Grid& g = st.trace->grid;
  boxes.clear();
  paths.clear();
  if (++g.stamp == 0) {
    std::fill(g.stampB.begin(), g.stampB.end(), 0);
    std::fill(g.stampP.begin(), g.stampP.end(), 0);
    g.stamp = 1;
  }
}

// Adds the candidates of one set of levels (unsorted, no repeats within
// the current stamp).
void QueryLevels(CktState& st, const GridLevel* levels, const std::vector<int>& used, int32_t L, int32_t B, int32_t R,
                 int32_t T, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  Grid& g = st.trace->grid;
  for (int lv : used) {
    const GridLevel& gl = levels[lv];
    int ax, bx, ay, by;
    CellRange(L, R, g.x0, gl.perX, gl.gx, &ax, &bx);
    CellRange(B, T, g.y0, gl.perY, gl.gy, &ay, &by);
    for (int cy = ay; cy <= by; cy++)
      for (int cx = ax; cx <= bx; cx++) {
        int c = cy * gl.gx + cx;
        for (int32_t k = gl.head[c]; k < gl.head[c + 1]; k++) {
          int32_t code = gl.items[k];
          if (code > 0) {
            if (g.stampB[code] == g.stamp) continue;
            g.stampB[code] = g.stamp;
            if (Meets(g.bl[code], g.bb[code], g.br[code], g.bt[code], L, B, R, T)) boxes.push_back(code);
          } else {
            int32_t n = -code;
            if (g.stampP[n] == g.stamp) continue;
            g.stampP[n] = g.stamp;
            if (Meets(g.pl[n], g.pb[n], g.pr[n], g.pt[n], L, B, R, T)) paths.push_back(n);
          }
        }
      }
  }
}

void LevelsBuild(CktState& st);

// The window's candidates from the blocks' areas; 0 when the budget does
// not allow it (nothing is added then).
int AreaCell(int64_t v, int64_t origin, double scale, int side) {
  double c = ((double)v - (double)origin) * scale;
  return c < 0 ? 0 : c >= side ? side - 1 : (int)c;
}

// Blocks of fewer objects are looked at whole.
const int32_t kAreaGridObjects = 64;

// The items of source area k whose bounds' grid cells meet the window, in
// store order (boxes, then paths), without repeats; the grid is made on
// first ask, about one cell per object, about as wide as high. 0 when the window takes most of
// the grid (every object is then looked at, as cheaply).
int AreaObjectsNear(CktState& st, int32_t k, int64_t L, int64_t B, int64_t R, int64_t T, std::vector<int32_t>& out) {
  Grid& g = st.trace->grid;
  const Grid::Area& a = g.areas[(size_t)k];
  if (g.areaObjects.size() < g.areas.size()) g.areaObjects.resize(g.areas.size());
  Grid::AreaObjects& o = g.areaObjects[(size_t)k];
  auto cell = [](int64_t v, int64_t origin, double scale, int side) {
    double c = ((double)v - (double)origin) * scale;
    return c < 0 ? 0 : c >= side ? side - 1 : (int)c;
  };
  if (o.sideX == 0) {
    int32_t n = (a.box1 - a.box0) + (a.path1 - a.path0);
    double w = a.l <= a.r ? (double)(a.r - a.l) + 1 : 1, h = a.l <= a.r ? (double)(a.t - a.b) + 1 : 1;
    double edge = std::max(1.0, std::sqrt(w * h / std::max<int32_t>(n, 1)));
    o.sideX = (int)std::min(1024.0, std::max(1.0, std::ceil(w / edge)));
    o.sideY = (int)std::min(1024.0, std::max(1.0, std::ceil(h / edge)));
    while ((int64_t)o.sideX * o.sideY > 4 * (int64_t)n + 16) {
      if (o.sideX >= o.sideY) o.sideX = (o.sideX + 1) / 2;
      else o.sideY = (o.sideY + 1) / 2;
    }
    o.x0 = a.l <= a.r ? a.l : 0;
    o.y0 = a.l <= a.r ? a.b : 0;
    o.kx = o.sideX / w;
    o.ky = o.sideY / h;
    o.head.assign((size_t)o.sideX * o.sideY + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
      if (pass == 1) {
        for (size_t c = 1; c < o.head.size(); c++) o.head[c] += o.head[c - 1];
        o.item.assign((size_t)o.head.back(), 0);
      }
      auto put = [&](int32_t item, int64_t l, int64_t b, int64_t r, int64_t t) {
        int ax = cell(l, o.x0, o.kx, o.sideX), bx = cell(r, o.x0, o.kx, o.sideX);
        int ay = cell(b, o.y0, o.ky, o.sideY), by = cell(t, o.y0, o.ky, o.sideY);
        for (int cy = ay; cy <= by; cy++)
          for (int cx = ax; cx <= bx; cx++) {
            size_t c = (size_t)cy * o.sideX + cx;
            if (pass == 0) o.head[c + 1]++;
            else o.item[(size_t)--o.head[c + 1]] = item;
          }
      };
      for (int32_t i = a.box0; i < a.box1; i++) put(i - a.box0, g.bl[i], g.bb[i], g.br[i], g.bt[i]);
      for (int32_t i = a.path0; i < a.path1; i++)
        if (g.pl[i] <= g.pr[i]) put(-(i - a.path0) - 1, g.pl[i], g.pb[i], g.pr[i], g.pt[i]);
    }
    for (size_t c = 0; c + 1 < o.head.size(); c++) o.head[c] = o.head[c + 1];
    o.head.back() = (int32_t)o.item.size();
  }
  out.clear();
  int ax = cell(L, o.x0, o.kx, o.sideX), bx = cell(R, o.x0, o.kx, o.sideX);
  int ay = cell(B, o.y0, o.ky, o.sideY), by = cell(T, o.y0, o.ky, o.sideY);
  if (4 * (int64_t)(bx - ax + 1) * (by - ay + 1) > (int64_t)o.sideX * o.sideY) return 0;
  for (int cy = ay; cy <= by; cy++)
    for (int cx = ax; cx <= bx; cx++) {
      size_t c = (size_t)cy * o.sideX + cx;
      out.insert(out.end(), o.item.begin() + o.head[c], o.item.begin() + o.head[c + 1]);
    }
  // Boxes ascending, then paths ascending (-1, -2, ... from the end).
  std::sort(out.begin(), out.end(), [](int32_t x, int32_t y) {
    if ((x >= 0) != (y >= 0)) return x >= 0;
    return x >= 0 ? x < y : x > y;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return 1;
}

int AreaQuery(CktState& st, int32_t L, int32_t B, int32_t R, int32_t T, std::vector<int32_t>& boxes,
              std::vector<int32_t>& paths) {
  Grid& g = st.trace->grid;
  if (g.areas.empty() || g.areaSide == 0) return 0;
  const int32_t loose = g.looseBoxes + g.loosePaths;
  auto bounds = [&](int32_t e, int64_t* l, int64_t* b, int64_t* r, int64_t* t) {
    if (e < g.looseBoxes) {
      *l = g.bl[e + 1], *b = g.bb[e + 1], *r = g.br[e + 1], *t = g.bt[e + 1];
    } else if (e < loose) {
      int32_t i = e + 1 - g.looseBoxes;
      *l = g.pl[i], *b = g.pb[i], *r = g.pr[i], *t = g.pt[i];
    } else {
      const Grid::Area& a = g.areas[(size_t)(e - loose)];
      *l = a.l, *b = a.b, *r = a.r, *t = a.t;
    }
  };
  if (++g.areaStamp == 0) {
    std::fill(g.areaSeen.begin(), g.areaSeen.end(), 0);
    g.areaStamp = 1;
  }
  g.hitLoose.clear();
  g.hitBlocks.clear();
  int64_t cost = 0;
  auto look = [&](int32_t e) {
    if (g.areaSeen[(size_t)e] == g.areaStamp) return;
    g.areaSeen[(size_t)e] = g.areaStamp;
    cost++;
    int64_t l, b, r, t;
    bounds(e, &l, &b, &r, &t);
    if (l > r || r < L || l > R || t < B || b > T) return;
    if (e < loose) {
      g.hitLoose.push_back(e);
    } else {
      const Grid::Area& a = g.areas[(size_t)(e - loose)];
      g.hitBlocks.push_back(e - loose);
      cost += (a.box1 - a.box0) + (a.path1 - a.path0);
    }
  };
  for (int32_t e : g.areaWide) look(e);
  int ax = AreaCell(L, g.x0, g.areaSX, g.areaSide), bx = AreaCell(R, g.x0, g.areaSX, g.areaSide);
  int ay = AreaCell(B, g.y0, g.areaSY, g.areaSide), by = AreaCell(T, g.y0, g.areaSY, g.areaSide);
  for (int cy = ay; cy <= by; cy++)
    for (int cx = ax; cx <= bx; cx++) {
      size_t c = (size_t)cy * g.areaSide + cx;
      for (int32_t k = g.areaHead[c]; k < g.areaHead[c + 1]; k++) look(g.areaItem[(size_t)k]);
      cost++;
    }
  if (cost > g.scanLeft) {
    g.scanLeft = 0;  // the levels answer from now on
    return 0;
  }
  g.scanLeft -= cost;
  std::sort(g.hitLoose.begin(), g.hitLoose.end());
  std::sort(g.hitBlocks.begin(), g.hitBlocks.end());
  auto boxIn = [&](int32_t i) {
    if (Meets(g.bl[i], g.bb[i], g.br[i], g.bt[i], L, B, R, T)) boxes.push_back(i);
  };
  auto pathIn = [&](int32_t i) {
    if (g.pl[i] <= g.pr[i] && Meets(g.pl[i], g.pb[i], g.pr[i], g.pt[i], L, B, R, T)) paths.push_back(i);
  };
  // Store order: the loose objects come before every block. A block of
  // many objects looks only at those its source's grid puts near the
  // window (moved back); each is still tested by its own bounds.
  auto nearOf = [&](int32_t k) {
    const Grid::Area& a = g.areas[(size_t)k];
    if ((a.box1 - a.box0) + (a.path1 - a.path0) < kAreaGridObjects) return 0;
    return AreaObjectsNear(st, a.src, (int64_t)L - a.dx, (int64_t)B - a.dy, (int64_t)R - a.dx, (int64_t)T - a.dy,
                           g.areaRel);
  };
  // The blocks' boxes (isPath false) or paths.
  auto blocksIn = [&](auto isPath) {
    for (int32_t k : g.hitBlocks) {
      const Grid::Area& a = g.areas[(size_t)k];
      int near = nearOf(k);
      if constexpr (isPath) {
        if (!near)
          for (int32_t i = a.path0; i < a.path1; i++) pathIn(i);
        else
          for (int32_t rel : g.areaRel)
            if (rel < 0) pathIn(a.path0 + (-rel - 1));
      } else {
        if (!near)
          for (int32_t i = a.box0; i < a.box1; i++) boxIn(i);
        else
          for (int32_t rel : g.areaRel)
            if (rel >= 0) boxIn(a.box0 + rel);
      }
    }
  };
  for (int32_t e : g.hitLoose)
    if (e < g.looseBoxes) boxes.push_back(e + 1);
  blocksIn(std::false_type());
  for (int32_t e : g.hitLoose)
    if (e >= g.looseBoxes) paths.push_back(e + 1 - g.looseBoxes);
  blocksIn(std::true_type());
  return 1;
}

void IndexQuery(CktState& st, int32_t L, int32_t B, int32_t R, int32_t T, std::vector<int32_t>& boxes,
                std::vector<int32_t>& paths) {
  QueryStart(st, boxes, paths);
  if (!st.trace->grid.levelsBuilt && AreaQuery(st, L, B, R, T, boxes, paths)) return;
  LevelsBuild(st);
  QueryLevels(st, st.trace->grid.level, st.trace->grid.used, L, B, R, T, boxes, paths);
  std::sort(boxes.begin(), boxes.end());
  std::sort(paths.begin(), paths.end());
}

// Candidates on the target layer (and, when merged, on the level's merged
// layers): the same objects the full query gives once its layer test is
// applied, in store order.
void IndexQueryTargets(CktState& st, int32_t L, int32_t B, int32_t R, int32_t T, int merged, int level, int tgtLayer,
                       std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  Grid& g = st.trace->grid;
  LayersBuild(st);
  QueryStart(st, boxes, paths);
  for (int l : g.layersPresent)
    if (l == tgtLayer || (merged && TraceLayerIn(st, l, level, 1))) {
      if (g.layer[l].level.empty()) LayerGridMake(st, l);
      QueryLevels(st, g.layer[l].level.data(), g.layer[l].used, L, B, R, T, boxes, paths);
    }
  std::sort(boxes.begin(), boxes.end());
  std::sort(paths.begin(), paths.end());
}

const int32_t kNoBounds = 1;

// The walk over every object without the index (the reference the
// contacts must match). lazyBox: a source box whose ring is put into slot 0
// only when some target is tested against it (its bounds are there
// already); most visits find every candidate on the source's node and test
// nothing.
void TargetsOf(CktState& st, int kind, int level, int merged, int tgtLayer, int32_t s, int32_t selfBox, int32_t selfPath,
               int32_t lazyBox) {
  for (int32_t i = 1; i <= st.store->nb; i++) {
    if (CktStopped(st)) return;
    if (i == selfBox) continue;
    CktBox* b = BoxRec(st, i);
    if (!b) return;
    int layer = b->layer & 0x1ff;
    if (!(layer == tgtLayer || (merged && TraceLayerIn(st, layer, level, 1)))) continue;
    int32_t d = b->node;
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    if (lazyBox) {
      LoadBoxOutline(st, lazyBox, 0, 0);
      lazyBox = 0;
    }
    if (!LoadBoxOutline(st, i, 1, 1)) continue;
    if (!AreasOverlapOnRows(st, kind, i, 0, s)) AreasShareEdge(st, kind, i, 0, s);
  }
  for (int32_t i = 1; i <= st.store->np; i++) {
    if (CktStopped(st)) return;
    if (i == selfPath) continue;
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word < 0 || !PathIsArea(st, i)) continue;
    int layer = p->word & 0x1ff;
    if (!(layer == tgtLayer || (merged && TraceLayerIn(st, layer, level, 1)))) continue;
    int32_t d = p->node;
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    if (lazyBox) {
      LoadBoxOutline(st, lazyBox, 0, 0);
      lazyBox = 0;
    }
    if (!LoadPathOutline(st, i, 1, 1, 0)) continue;
    if (!AreasOverlapOnRows(st, kind, i, 1, s)) AreasShareEdge(st, kind, i, 1, s);
  }
}

int SignFits(int kind, int32_t n) {
  if (n == 0) return 0;
  if (kind == 0) return n > 0;
  if (kind == 1) return n < 0;
  return 1;
}


// The passes of level i in one round of the relaxation, in their order
// (the rounds repeat the same passes): the level's conductors, then its
// conductors to insulators and on. up: the rising sweep (levels 0..6),
// else the falling one (7..1).
template <class F>
void PassesOfLevel(CktState& st, int a, int i, int up, F&& pass) {
  auto levelSteps = [&](int level) {
    int mergedCount = 0;
    for (int k = 0; k < CKT_LIST; k++)
      if (st.set.merged[level][k]) mergedCount++;
    for (int k = 0; k < CKT_LIST && !CktStopped(st); k++) pass(PassSpec{a, level, 0, st.set.traced[level][k], 0});
    if (mergedCount > 1)
      for (int k = 0; k < CKT_LIST && !CktStopped(st); k++) pass(PassSpec{a, level, 1, st.set.merged[level][k], 0});
  };
  levelSteps(i);
  if (up) {
    for (int m = 0; m < CKT_LIST; m++)
      for (int l = 0; l < CKT_LIST; l++)
        if (st.set.traced[i][m] && st.set.insul[i][l]) pass(PassSpec{2, i, 0, st.set.traced[i][m], st.set.insul[i][l]});
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.traced[i + 1][l] && st.set.insul[i][m]) pass(PassSpec{3, i, 0, st.set.insul[i][m], st.set.traced[i + 1][l]});
    for (int n = 0; n < CKT_LIST; n++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[i][n] && st.set.insul[i + 1][m]) pass(PassSpec{4, i, 0, st.set.insul[i][n], st.set.insul[i + 1][m]});
  } else {
    int n = i;
    for (int m = 0; m < CKT_LIST; m++)
      for (int l = 0; l < CKT_LIST; l++)
        if (st.set.traced[n][m] && st.set.insul[n - 1][l]) pass(PassSpec{2, n, 0, st.set.traced[n][m], st.set.insul[n - 1][l]});
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[n - 1][l] && st.set.traced[n - 1][m]) pass(PassSpec{3, n, 0, st.set.insul[n - 1][l], st.set.traced[n - 1][m]});
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[n][l] && st.set.insul[n - 1][m]) pass(PassSpec{4, n, 0, st.set.insul[n][l], st.set.insul[n - 1][m]});
  }
}

// The layers a pass looks at for targets; an empty mask for a pass that
// does nothing.
LayerMask TargetMask(CktState& st, const PassSpec& p, int* srcLayer) {
  LayerMask m;
  *srcLayer = p.src;
  if (p.src <= 0 || p.src >= kLayers) return m;
  if (p.kind >= 2 && p.tgt == 0) return m;
  int tgt = p.kind <= 1 ? p.src : p.tgt;
  if (tgt > 0 && tgt < kLayers) m.set((size_t)tgt);
  if (p.merged)
    for (int l = 0; l < kLayers; l++)
      if (TraceLayerIn(st, l, p.level, 1)) m.set((size_t)l);
  return m;
}

// The numbers as the store has them, one after another (boxes 1..nb, then
// path n at nb + n): the passes read them far more often than they change.
inline int32_t NodeOf(CktState& st, int32_t code) { return st.trace->contacts.node[(size_t)(code > 0 ? code : st.trace->contacts.nb - code)]; }

void NodesMirror(CktState& st) {
  Contacts& c = st.trace->contacts;
  for (Contacts::SrcState& ss : c.st) {
    if (ss.actAt != 0xffffffffu) ss.actAt = 0;  // dead sources stay dead
    ss.nodeAt = 0;
  }
  c.idleSince.clear();
  int32_t nb = st.store->nb, np = st.store->np;
  c.nb = nb;
  c.node.assign((size_t)nb + np + 1, 0);
  c.changed.assign((size_t)nb + np + 1, 0);
  c.changes.clear();
  c.live = 1;
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) return;
    c.node[(size_t)i] = b->node;
  }
  for (int32_t i = 1; i <= np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word >= 0) c.node[(size_t)nb + i] = p->node;  // texts take no part
  }
}

void NodesWriteBack(CktState& st) {
  Contacts& c = st.trace->contacts;
  if (!c.live) return;
  for (int32_t id : c.changes) {
    if (id <= c.nb) {
      CktBox* b = BoxRec(st, id);
      if (b) b->node = c.node[(size_t)id];
    } else {
      CktPath* p = PathRec(st, id - c.nb);
      if (p) p->node = c.node[(size_t)id];
    }
    c.changed[(size_t)id] = 0;
  }
  c.changes.clear();
  c.live = 0;
}

// AreaMerge on the numbers of the relaxation.
void ContactsMerge(CktState& st, int32_t code, int32_t s);

inline int Stopped(CktState& st) { return st.run.abortFlag || st.run.oomFlag; }

void ContactsDrop(CktState& st) { st.trace->contacts = Contacts(); }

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

// The lists of contacts, by pairs (each list then put in store order,
// boxes first, as the index gives candidates).
void ContactsCollect(CktState& st) {
  Contacts& c = st.trace->contacts;
  int32_t nb = st.store->nb, np = st.store->np;
  LayerMask anyWanted, srcLayers;
  for (size_t l = 0; l < c.wanted.size(); l++) {
    anyWanted |= c.wanted[l];
    if (c.wanted[l].any()) srcLayers.set(l);
  }
  std::vector<int32_t> owner, target;  // directed pairs
  owner.reserve(2 * ((size_t)nb + np));
  target.reserve(2 * ((size_t)nb + np));
  auto layerOf = [&](int32_t code) { return code > 0 ? c.layB[code] : c.layP[-code]; };
  MeetingPairs(st, c.layB, c.layP, srcLayers, anyWanted, [](int32_t) { return 1; }, [](int32_t id) { return id; },
               [&](int32_t a, int32_t b) {
    int la = layerOf(a), lb = layerOf(b);
    if (c.wanted[(size_t)la].test((size_t)lb)) {
      owner.push_back(a > 0 ? a : nb - a);
      target.push_back(b);
    }
    if (c.wanted[(size_t)lb].test((size_t)la)) {
      owner.push_back(b > 0 ? b : nb - b);
      target.push_back(a);
    }
  });
  // Lists by owner (boxes 1..nb, then paths as nb + n), each in store order.
  std::vector<int32_t> head((size_t)nb + np + 2, 0);
  for (int32_t o : owner) head[(size_t)o + 1]++;
  for (size_t k = 1; k < head.size(); k++) head[k] += head[k - 1];
  c.item.assign(owner.size(), 0);
  std::vector<int32_t> fill(head.begin(), head.end());
  for (size_t k = 0; k < owner.size(); k++) c.item[(size_t)fill[(size_t)owner[k]]++] = target[k];
  auto key = [nb](int32_t code) { return code > 0 ? code : nb - code; };
  for (size_t o = 1; o + 1 < head.size(); o++)
    if (head[o + 1] - head[o] > 1)
      std::sort(c.item.begin() + head[o], c.item.begin() + head[o + 1],
                [&](int32_t x, int32_t y) { return key(x) < key(y); });
  c.headB.assign(head.begin(), head.begin() + nb + 2);
  c.headP.assign((size_t)np + 2, 0);
  for (int32_t i = 0; i <= np + 1; i++) c.headP[(size_t)i] = head[(size_t)(nb + i)];
  c.headP[0] = 0;
}

// Per source layer, the layers some pass of the relaxation traces it to.
void WantedLayers(CktState& st, std::vector<LayerMask>& wanted) {
  wanted.assign(kLayers, LayerMask());
  for (int up = 1; up >= 0; up--)
    for (int i = up ? 0 : 7; up ? i <= 6 : i >= 1; i += up ? 1 : -1)
      PassesOfLevel(st, 0, i, up, [&](const PassSpec& p) {
        int src;
        LayerMask m = TargetMask(st, p, &src);
        if (m.any()) wanted[(size_t)src] |= m;
      });
}

// Layer of every box, and of every path that can be a target (-1 for a
// text, a line or a path without bounds); 0 when a record is missing.
int ObjectLayers(CktState& st, std::vector<int16_t>& layB, std::vector<int16_t>& layP) {
  const Grid& g = st.trace->grid;
  int32_t nb = st.store->nb, np = st.store->np;
  layB.assign(nb + 1, 0);
  layP.assign(np + 1, -1);
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) return 0;
    layB[i] = (int16_t)(b->layer & 0x1ff);
  }
  for (int32_t i = 1; i <= np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) return 0;
    if (p->word >= 0 && g.pl[i] <= g.pr[i] && PathIsArea(st, i)) layP[i] = (int16_t)(p->word & 0x1ff);
  }
  return 1;
}

void ContactsBuild(CktState& st) {
  LayersBuild(st);
  Contacts& c = st.trace->contacts;
  Grid& g = st.trace->grid;
  ContactsDrop(st);
  WantedLayers(st, c.wanted);
  int32_t nb = st.store->nb, np = st.store->np;
  if (!ObjectLayers(st, c.layB, c.layP)) return;
  ContactsCollect(st);
  c.touch.assign(c.item.size(), 0);
  // Who lists each object: a change of its number wakes them.
  c.revHeadB.assign(nb + 2, 0);
  c.revHeadP.assign(np + 2, 0);
  for (int32_t code : c.item) (code > 0 ? c.revHeadB[code + 1] : c.revHeadP[-code + 1])++;
  for (int32_t i = 1; i <= nb + 1; i++) c.revHeadB[i] += c.revHeadB[i - 1];
  c.revHeadP[0] = c.revHeadB[nb + 1];
  for (int32_t i = 1; i <= np + 1; i++) c.revHeadP[i] += c.revHeadP[i - 1];
  c.rev.assign(c.item.size(), 0);
  std::vector<int32_t> fillB(c.revHeadB.begin(), c.revHeadB.end()), fillP(c.revHeadP.begin(), c.revHeadP.end());
  for (int32_t i = 1; i <= nb; i++)
    for (int32_t k = c.headB[i]; k < c.headB[i + 1]; k++) {
      int32_t code = c.item[k];
      c.rev[code > 0 ? fillB[code]++ : fillP[-code]++] = i;
    }
  for (int32_t i = 1; i <= np; i++)
    for (int32_t k = c.headP[i]; k < c.headP[i + 1]; k++) {
      int32_t code = c.item[k];
      c.rev[code > 0 ? fillB[code]++ : fillP[-code]++] = -i;
    }
  c.srcStateP.assign(np + 1, 0);
  c.slotB.assign(nb + 1, -1);
  c.slotP.assign(np + 1, -1);
  c.baseB.assign(kLayers, 0);
  c.baseP.assign(kLayers, 0);
  int32_t slots = 0;
  for (int l = 0; l < kLayers; l++) {
    const LayerGrid& lg = g.layer[l];
    c.baseB[l] = slots;
    for (int32_t i : lg.srcBoxes) c.slotB[i] = slots++;
    c.baseP[l] = slots;
    for (int32_t i : lg.srcPaths) c.slotP[i] = slots++;
  }
  c.st.assign((size_t)slots, Contacts::SrcState{0, 0, 0, 0, 0});
  c.layerDirty.assign(kLayers, 0);
  c.pollsB.assign(kLayers, -1);
  c.pollsP.assign(kLayers, -1);
  NodesMirror(st);
  int bits = 0;
  for (int l : g.layersPresent) c.bitOf[l] = (uint8_t)std::min(bits++, 63);
  c.built = 1;
}

void ContactsChanged(CktState& st, int32_t code, int32_t now) {
  Contacts& c = st.trace->contacts;
  if (!c.built) return;
  if (c.tick >= 0xfffffff0u) {
    // Out of ticks: every source is looked at afresh from here.
    for (Contacts::SrcState& ss : c.st) ss.dirty = ss.actAt = ss.nodeAt = 0;
    std::fill(c.layerDirty.begin(), c.layerDirty.end(), 0);
    c.idleSince.clear();
    c.tick = 0;
  }
  size_t id = (size_t)(code > 0 ? code : c.nb - code);
  if (id < c.node.size()) {
    c.node[id] = now;
    if (c.live && !c.changed[id]) {
      c.changed[id] = 1;
      c.changes.push_back((int32_t)id);
    }
  }
  uint32_t t = ++c.tick;
  auto mark = [&](int32_t o) {
    int32_t slot = o > 0 ? c.slotB[o] : c.slotP[-o];
    if (slot < 0) return;
    c.st[(size_t)slot].dirty = t;
    c.layerDirty[(size_t)(o > 0 ? c.layB[o] : c.layP[-o] >= 0 ? c.layP[-o] : PathRec(st, -o)->word & 0x1ff)] = t;
  };
  int32_t from, to;
  if (code > 0) {
    if (code >= (int32_t)c.slotB.size()) return;
    from = c.revHeadB[code];
    to = c.revHeadB[code + 1];
  } else {
    if (-code >= (int32_t)c.slotP.size()) return;
    from = c.revHeadP[-code];
    to = c.revHeadP[-code + 1];
  }
  mark(code);
  for (int32_t k = from; k < to; k++) mark(c.rev[k]);
}

// A visit merges into (or compares with) a touching contact of number d
// only so.
inline int Acts(int32_t s, int32_t d) {
  return d != s && (d == 0 || (d < 0 && s > d) || (s > 0 && d > 0));
}

uint64_t MaskBits(CktState& st, const LayerMask& mask) {
  uint64_t m = 0;
  for (int l : st.trace->grid.layersPresent)
    if (mask.test((size_t)l)) m |= (uint64_t)1 << st.trace->contacts.bitOf[l];
  return m;
}

// The layers of source code's contacts a visit would act on now.
uint64_t ActsNow(CktState& st, int32_t code, int32_t s) {
  Contacts& c = st.trace->contacts;
  int32_t from = code > 0 ? c.headB[code] : c.headP[-code];
  int32_t to = code > 0 ? c.headB[code + 1] : c.headP[-code + 1];
  uint64_t m = 0;
  for (int32_t k = from; k < to; k++) {
    if (c.touch[k] == 2) continue;
    int32_t j = c.item[k];
    int32_t d = NodeOf(st, j);
    // An untested pair whose numbers pass the visit's first check would be
    // tested: it counts.
    if (c.touch[k] == 0 ? !(d == s || (s < 0 && d < 0 && s < d)) : Acts(s, d))
      m |= (uint64_t)1 << c.bitOf[j > 0 ? c.layB[j] : c.layP[-j]];
  }
  return m;
}

// One visit of source code (node s) over its contacts on the pass's
// layers.
void ContactsVisit(CktState& st, const LayerMask& mask, int32_t code, int32_t s) {
  Contacts& c = st.trace->contacts;
  int32_t from = code > 0 ? c.headB[code] : c.headP[-code];
  int32_t to = code > 0 ? c.headB[code + 1] : c.headP[-code + 1];
  int srcLoaded = 0;
  for (int32_t k = from; k < to; k++) {
    if (Stopped(st)) return;
    int32_t j = c.item[k];
    if (!mask.test((size_t)(j > 0 ? c.layB[j] : c.layP[-j]))) continue;
    int32_t d = NodeOf(st, j);
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    uint8_t t = c.touch[k];
    if (t == 0 && code > 0 && j > 0) {
      const Grid& g = st.trace->grid;
      t = BoxesTouch(g.bl[code], g.bb[code], g.br[code], g.bt[code], g.bl[j], g.bb[j], g.br[j], g.bt[j]) ? 1 : 2;
      c.touch[k] = t;
    } else if (t == 0) {
      if (!srcLoaded) {
        if (code > 0) LoadBoxOutline(st, code, 0, 0);
        else LoadPathOutline(st, -code, 0, 0, 0);
        srcLoaded = 1;
      }
      int loaded = j > 0 ? LoadBoxOutline(st, j, 1, 1) : LoadPathOutline(st, -j, 1, 1, 0);
      t = loaded && (SlotsTouchRows(st) || SlotsTouchEdges(st)) ? 1 : 2;
      c.touch[k] = t;
    }
    if (t != 1) continue;
    ContactsMerge(st, j, s);
  }
}

void ContactsMerge(CktState& st, int32_t code, int32_t s) {
  if (s == 0) return;
  int32_t d = NodeOf(st, code);
  if (s > 0 && d > 0) {
    RealNamesClash(st, s, d);
    return;
  }
  if (d > 0) return;
  if (d == 0 || (d < 0 && s > d)) {
    st.nodes.passFlag = 1;
    st.nodes.cycleFlag = 1;
    ContactsChanged(st, code, s);
  }
}

// The source loops of one pass over the contacts: the same sources in the
// same order as the walk without them, with the abort poll at the same
// objects. 1 when the pass is to end the tracing.
int ContactsPass(CktState& st, int kind, const LayerMask& mask, uint64_t bits, uint64_t key, int srcLayer) {
  Contacts& c = st.trace->contacts;
  const LayerGrid& src = st.trace->grid.layer[srcLayer];
  auto idle = c.idleSince.find(key);
  if (idle != c.idleSince.end() && c.layerDirty[(size_t)srcLayer] <= idle->second) {
    // Nothing to visit: only the abort polls the walk would make.
    for (int isPath = 0; isPath < 2; isPath++) {
      std::vector<int32_t>& polls = isPath ? c.pollsP : c.pollsB;
      if (polls[(size_t)srcLayer] < 0) {
        int32_t n = 0, nextPoll = 100;
        for (int32_t i : isPath ? src.srcPaths : src.srcBoxes)
          if (i >= nextPoll) {
            nextPoll = (i / 100 + 1) * 100;
            n++;
          }
        polls[(size_t)srcLayer] = n;
      }
      for (int32_t n = 0; n < polls[(size_t)srcLayer]; n++)
        if (AbortPoll(st, 0)) break;
      if (AbortPoll(st, 0) || CktStopped(st)) return 1;
    }
    return 0;
  }
  int visited = 0;
  for (int isPath = 0; isPath < 2; isPath++) {
    const std::vector<int32_t>& list = isPath ? src.srcPaths : src.srcBoxes;
    Contacts::SrcState* states = c.st.data() + (isPath ? c.baseP[srcLayer] : c.baseB[srcLayer]);
    int32_t nextPoll = 100;
    for (size_t k = 0; k < list.size(); k++) {
      int32_t i = list[k];
      if (i >= nextPoll) {
        nextPoll = (i / 100 + 1) * 100;
        if (AbortPoll(st, 0)) break;
      }
      if (Stopped(st)) break;
      Contacts::SrcState& ss = states[k];
      if (ss.dirty < ss.actAt && !(ss.act & bits)) continue;
      int32_t code = isPath ? -i : i;
      if (ss.dirty >= ss.nodeAt) {
        ss.node = NodeOf(st, code);
        ss.nodeAt = c.tick + 1;
      }
      int32_t s = ss.node;
      if (!SignFits(kind, s)) continue;
      int dead = 0;
      if (isPath) {
        // An outline that fails to load once never loads: geometry is fixed.
        uint8_t& state = c.srcStateP[(size_t)i];
        if (state == 0) state = PathIsArea(st, i) && LoadPathOutline(st, i, 0, 0, 0) ? 1 : 2;
        dead = state != 1;
      } else {
        dead = st.trace->grid.br[i] <= st.trace->grid.bl[i] || st.trace->grid.bt[i] <= st.trace->grid.bb[i];
      }
      if (dead) {
        // Never a source: passed over at once from now on.
        ss.act = 0;
        ss.actAt = 0xffffffffu;
        continue;
      }
      if (ss.dirty >= ss.actAt) {
        ss.act = ActsNow(st, code, s);
        ss.actAt = c.tick + 1;
      }
      if (ss.act & bits) {
        visited = 1;
        ContactsVisit(st, mask, code, s);
      }
    }
    if (AbortPoll(st, 0) || CktStopped(st)) return 1;
  }
  if (visited) c.idleSince.erase(key);
  else c.idleSince[key] = c.tick;
  return 0;
}

}  // namespace

void IndexDrop(CktState& st) {
  // The arrays keep their memory for the next cell: touching fresh pages
  // costs more than filling them.
  Grid& g = st.trace->grid;
  g.built = 0;
  g.x0 = g.y0 = g.x1 = g.y1 = 0;
  for (GridLevel& l : g.level) {
    l.cw = l.ch = 1;
    l.perX = l.perY = 1;
    l.gx = l.gy = 1;
    l.head.clear();
    l.items.clear();
  }
  g.used.clear();
  for (LayerGrid& lg : g.layer) {
    lg.level.clear();
    lg.used.clear();
    lg.srcBoxes.clear();
    lg.srcPaths.clear();
    lg.gridPaths.clear();
  }
  g.layersPresent.clear();
  for (std::vector<int32_t>* v : {&g.bl, &g.bb, &g.br, &g.bt, &g.pl, &g.pb, &g.pr, &g.pt}) v->clear();
  g.stampB.clear();
  g.stampP.clear();
  g.stamp = 0;
  g.boxLevel.clear();
  g.pathLevel.clear();
  g.levelsBuilt = 0;
  g.layersBuilt = 0;
  g.objects = 0;
  g.areas.clear();
  g.areaObjects.clear();
  g.looseBoxes = g.loosePaths = 0;
  g.scanLeft = 0;
  g.areaSide = 0;
  g.areaHead.clear();
  g.areaItem.clear();
  g.areaWide.clear();
  g.areaSeen.clear();
  ContactsDrop(st);
}


namespace {

int TwinShift(CktState& st, const SeedBlock& a, const SeedBlock& b, int64_t* dx, int64_t* dy);

// The areas of the blocks loaded since SeedBlocksBegin, when they follow
// one another to the end of the store (else the areas stay unused).
void AreasBuild(CktState& st) {
  Grid& g = st.trace->grid;
  const std::vector<SeedBlock>& blocks = st.trace->seed.blocks;
  g.areas.clear();
  g.areaObjects.clear();
  if (blocks.empty()) return;
  int32_t nb = st.store->nb, np = st.store->np;
  int32_t box = blocks[0].box0, path = blocks[0].path0;
  for (const SeedBlock& k : blocks) {
    if (k.box0 != box || k.path0 != path || k.box1 < k.box0 || k.path1 < k.path0) return;
    box = k.box1;
    path = k.path1;
  }
  if (box != nb + 1 || path != np + 1 || blocks[0].box0 < 1 || blocks[0].path0 < 1) return;
  g.looseBoxes = blocks[0].box0 - 1;
  g.loosePaths = blocks[0].path0 - 1;
  g.areas.reserve(blocks.size());
  for (const SeedBlock& k : blocks) {
    Grid::Area a{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN, k.box0, k.box1, k.path0, k.path1,
                 (int32_t)g.areas.size(), 0, 0};
    // A copy's area is its source's moved.
    int64_t dx, dy;
    if (k.copyOf >= 0 && (size_t)k.copyOf < g.areas.size() && TwinShift(st, blocks[(size_t)k.copyOf], k, &dx, &dy)) {
      const Grid::Area& f = g.areas[(size_t)k.copyOf];
      if (f.l <= f.r) a.l = f.l + dx, a.b = f.b + dy, a.r = f.r + dx, a.t = f.t + dy;
      if (f.src == k.copyOf && f.box1 - f.box0 == k.box1 - k.box0 && f.path1 - f.path0 == k.path1 - k.path0)
        a.src = k.copyOf, a.dx = dx, a.dy = dy;
      g.areas.push_back(a);
      continue;
    }
    for (int32_t i = k.box0; i < k.box1; i++) {
      a.l = std::min<int64_t>(a.l, g.bl[i]);
      a.b = std::min<int64_t>(a.b, g.bb[i]);
      a.r = std::max<int64_t>(a.r, g.br[i]);
      a.t = std::max<int64_t>(a.t, g.bt[i]);
    }
    for (int32_t i = k.path0; i < k.path1; i++)
      if (g.pl[i] <= g.pr[i]) {
        a.l = std::min<int64_t>(a.l, g.pl[i]);
        a.b = std::min<int64_t>(a.b, g.pb[i]);
        a.r = std::max<int64_t>(a.r, g.pr[i]);
        a.t = std::max<int64_t>(a.t, g.pt[i]);
      }
    g.areas.push_back(a);
  }
  // The grid of the entries, about one cell per entry.
  const int32_t loose = g.looseBoxes + g.loosePaths;
  const int32_t entries = loose + (int32_t)g.areas.size();
  int side = 1;
  while ((int64_t)side * side < entries && side < 1024) side++;
  g.areaSide = side;
  g.areaSX = side / ((double)(g.x1 - g.x0) + 1);
  g.areaSY = side / ((double)(g.y1 - g.y0) + 1);
  g.areaHead.assign((size_t)side * side + 1, 0);
  g.areaWide.clear();
  g.areaSeen.assign((size_t)entries, 0);
  g.areaStamp = 0;
  auto cells = [&](int32_t e, int* ax, int* bx, int* ay, int* by) {
    int64_t l, b, r, t;
    if (e < g.looseBoxes) {
      l = g.bl[e + 1], b = g.bb[e + 1], r = g.br[e + 1], t = g.bt[e + 1];
    } else if (e < loose) {
      int32_t i = e + 1 - g.looseBoxes;
      l = g.pl[i], b = g.pb[i], r = g.pr[i], t = g.pt[i];
    } else {
      const Grid::Area& a = g.areas[(size_t)(e - loose)];
      l = a.l, b = a.b, r = a.r, t = a.t;
    }
    if (l > r) return 0;  // nothing with bounds: never a candidate
    *ax = AreaCell(l, g.x0, g.areaSX, side);
    *bx = AreaCell(r, g.x0, g.areaSX, side);
    *ay = AreaCell(b, g.y0, g.areaSY, side);
    *by = AreaCell(t, g.y0, g.areaSY, side);
    return 1;
  };
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) {
      for (size_t c = 1; c < g.areaHead.size(); c++) g.areaHead[c] += g.areaHead[c - 1];
      g.areaItem.assign((size_t)g.areaHead.back(), 0);
    }
    for (int32_t e = 0; e < entries; e++) {
      int ax, bx, ay, by;
      if (!cells(e, &ax, &bx, &ay, &by)) continue;
      if ((int64_t)(bx - ax + 1) * (by - ay + 1) > 4 * (int64_t)side) {  // wider than a few rows
        if (pass == 0) g.areaWide.push_back(e);
        continue;
      }
      for (int cy = ay; cy <= by; cy++)
        for (int cx = ax; cx <= bx; cx++) {
          size_t c = (size_t)cy * side + cx;
          if (pass == 0) g.areaHead[c + 1]++;
          else g.areaItem[(size_t)--g.areaHead[c + 1]] = e;
        }
    }
  }
  // The fill ran each cell's run back from its end, leaving the start of
  // cell c in head[c + 1]: moved down, cell c is head[c] .. head[c + 1].
  for (size_t c = 0; c + 1 < g.areaHead.size(); c++) g.areaHead[c] = g.areaHead[c + 1];
  g.areaHead.back() = (int32_t)g.areaItem.size();
  // A test of an object's bounds costs a small part of filling the levels
  // with it.
  g.scanLeft = 16 * ((int64_t)nb + np) + 4096;
}

void LevelsBuild(CktState& st) {
  Grid& g = st.trace->grid;
  if (g.levelsBuilt || !g.built) return;
  g.levelsBuilt = 1;
  if (g.objects == 0) return;
  int32_t nb = st.store->nb, np = st.store->np;
  Dims(st, g.level, g.objects);
  std::vector<int> filled(kLevels * kLevels, 0);
  for (int32_t i = 1; i <= nb; i++) {
    g.boxLevel[i] = (int8_t)LevelIn(st, g.level, g.bl[i], g.bb[i], g.br[i], g.bt[i]);
    filled[g.boxLevel[i]] = 1;
  }
  for (int32_t i = 1; i <= np; i++)
    if (g.pl[i] <= g.pr[i]) {
      g.pathLevel[i] = (int8_t)LevelIn(st, g.level, g.pl[i], g.pb[i], g.pr[i], g.pt[i]);
      filled[g.pathLevel[i]] = 1;
    }
  for (int lv = 0; lv < kLevels * kLevels; lv++)
    if (filled[lv]) g.used.push_back(lv);
  std::vector<int32_t> allBoxes, allPaths;
  allBoxes.reserve((size_t)nb);
  for (int32_t i = 1; i <= nb; i++) allBoxes.push_back(i);
  for (int32_t i = 1; i <= np; i++)
    if (g.pl[i] <= g.pr[i]) allPaths.push_back(i);
  FillLevels(st, g.level, g.used, allBoxes, allPaths);
}

}  // namespace

void IndexBuild(CktState& st) {
  IndexDrop(st);
  Grid& g = st.trace->grid;
  int32_t nb = st.store->nb, np = st.store->np;
  g.bl.assign(nb + 1, 0); g.bb.assign(nb + 1, 0); g.br.assign(nb + 1, 0); g.bt.assign(nb + 1, 0);
  g.pl.assign(np + 1, kNoBounds); g.pb.assign(np + 1, 0); g.pr.assign(np + 1, 0); g.pt.assign(np + 1, 0);
  g.stampB.assign(nb + 1, 0);
  g.stampP.assign(np + 1, 0);
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  int32_t count = 0;
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) break;
    g.bl[i] = b->left; g.bb[i] = b->bottom; g.br[i] = b->right; g.bt[i] = b->top;
    minX = std::min<int64_t>(minX, b->left); maxX = std::max<int64_t>(maxX, b->right);
    minY = std::min<int64_t>(minY, b->bottom); maxY = std::max<int64_t>(maxY, b->top);
    count++;
  }
  for (int32_t i = 1; i <= np; i++) {
    int32_t l, b, r, t;
    if (!PathBounds(st, i, &l, &b, &r, &t)) continue;
    g.pl[i] = l; g.pb[i] = b; g.pr[i] = r; g.pt[i] = t;
    minX = std::min<int64_t>(minX, l); maxX = std::max<int64_t>(maxX, r);
    minY = std::min<int64_t>(minY, b); maxY = std::max<int64_t>(maxY, t);
    count++;
  }
  g.built = 1;
  if (g.layer.size() != kLayers) g.layer.assign(kLayers, LayerGrid());
  if (count == 0) return;
  g.x0 = minX;
  g.y0 = minY;
  g.x1 = maxX;
  g.y1 = maxY;
  g.objects = count;
  g.boxLevel.assign(nb + 1, 0);
  g.pathLevel.assign(np + 1, -1);
  AreasBuild(st);
}

namespace {

// Per layer, the sources of the passes, made when the relaxation or a
// search by layer first needs them; a layer's own grid is made only when a
// query asks for it. Paths that are texts never take part.
void LayersBuild(CktState& st) {
  Grid& g = st.trace->grid;
  if (!g.built || g.layersBuilt) return;
  g.layersBuilt = 1;
  if (g.objects == 0) return;
  int32_t nb = st.store->nb, np = st.store->np;
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) break;
    g.layer[b->layer & 0x1ff].srcBoxes.push_back(i);
  }
  for (int32_t i = 1; i <= np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) break;
    if (p->word < 0) continue;
    if (PathIsArea(st, i)) g.layer[p->word & 0x1ff].srcPaths.push_back(i);
    if (g.pl[i] <= g.pr[i]) g.layer[p->word & 0x1ff].gridPaths.push_back(i);
  }
  for (int l = 0; l < kLayers; l++)
    if (!g.layer[l].srcBoxes.empty() || !g.layer[l].gridPaths.empty()) g.layersPresent.push_back(l);
}

// A layer's grid is sized for its own objects: one of few objects needs
// no more cells than it has objects. Each object has one layer, so the
// level tables are shared.
void LayerGridMake(CktState& st, int l) {
  Grid& g = st.trace->grid;
  LayerGrid& lg = g.layer[l];
  lg.level.assign(kLevels * kLevels, GridLevel());
  lg.used.clear();
  Dims(st, lg.level.data(), (int64_t)(lg.srcBoxes.size() + lg.gridPaths.size()));
  std::vector<int> lf(kLevels * kLevels, 0);
  for (int32_t i : lg.srcBoxes) {
    g.boxLevel[i] = (int8_t)LevelIn(st, lg.level.data(), g.bl[i], g.bb[i], g.br[i], g.bt[i]);
    lf[g.boxLevel[i]] = 1;
  }
  for (int32_t i : lg.gridPaths) {
    g.pathLevel[i] = (int8_t)LevelIn(st, lg.level.data(), g.pl[i], g.pb[i], g.pr[i], g.pt[i]);
    lf[g.pathLevel[i]] = 1;
  }
  for (int lv = 0; lv < kLevels * kLevels; lv++)
    if (lf[lv]) lg.used.push_back(lv);
  FillLevels(st, lg.level.data(), lg.used, lg.srcBoxes, lg.gridPaths);
}

}  // namespace

int AreaMerge(CktState& st, int kind, int32_t target, int targetIsPath, int32_t s) {
  (void)kind;
  if (s == 0) return 1;
  int32_t* d = nullptr;
  if (targetIsPath) {
    CktPath* p = PathRec(st, target);
    if (p) d = &p->node;
  } else {
    CktBox* b = BoxRec(st, target);
    if (b) d = &b->node;
  }
  if (!d) return 1;
  if (s > 0 && *d > 0) {
    RealNamesClash(st, s, *d);
    return 1;
  }
  if (*d > 0) return 1;
  if (*d == 0 || (*d < 0 && s > *d)) {
    *d = s;
    st.nodes.passFlag = 1;
    st.nodes.cycleFlag = 1;
    ContactsChanged(st, targetIsPath ? -target : target, s);
  }
  return 1;
}

int LineMerge(CktState& st, int kind, int32_t s, int32_t target) {
  CktPath* p = PathRec(st, target);
  if (!p) return 1;
  int32_t d = p->node;
  if (RealNamesClash(st, s, d)) return 1;
  // Only a change asks for another pass: otherwise two virtual lines that
  // touch would keep the loop running to its limit.
  if (kind == 0) {
    if (d != s) {
      p->node = s;
      st.nodes.passFlag = 1;
    }
  } else if (d < 0 && s > d) {
    p->node = s;
    st.nodes.passFlag = 1;
  }
  return 1;
}

namespace {
// The source loops of one pass over every object, the abort poll once per
// 100 objects. 1 when the pass is to end the tracing.
int WalkPass(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  int32_t polled = 0;
  for (int32_t i = 1; i <= st.store->nb; i++) {
    if (i / 100 != polled) {
      polled = i / 100;
      if (AbortPoll(st, 0)) break;
    }
    if (CktStopped(st)) break;
    CktBox* b = BoxRec(st, i);
    if (!b) break;
    if (!SignFits(kind, b->node) || (b->layer & 0x1ff) != srcLayer) continue;
    int32_t s = b->node;
    if (b->right <= b->left || b->top <= b->bottom) continue;
    EdgeSlot& w = st.scan.slot[0];
    w.left = b->left; w.bottom = b->bottom; w.right = b->right; w.top = b->top;
    TargetsOf(st, kind, level, merged, tgtLayer, s, i, 0, i);
  }
  if (AbortPoll(st, 0) || CktStopped(st)) return 1;
  polled = 0;
  for (int32_t i = 1; i <= st.store->np; i++) {
    if (i / 100 != polled) {
      polled = i / 100;
      if (AbortPoll(st, 0)) break;
    }
    if (CktStopped(st)) break;
    CktPath* pr = PathRec(st, i);
    if (!pr) break;
    if (pr->word < 0 || !SignFits(kind, pr->node) || (pr->word & 0x1ff) != srcLayer) continue;
    if (!PathIsArea(st, i)) continue;
    int32_t s = pr->node;
    if (!LoadPathOutline(st, i, 0, 0, 0)) continue;
    TargetsOf(st, kind, level, merged, tgtLayer, s, 0, i, 0);
  }
  return AbortPoll(st, 0) || CktStopped(st);
}

// One pass of the relaxation, its numbers where the relaxation keeps them.
void PassWalk(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  LayersBuild(st);
  if (CktStopped(st) || srcLayer == 0) return;
  if (kind >= 2 && tgtLayer == 0) return;
  if (kind <= 1) tgtLayer = srcLayer;
  int p = 1;
  char status[400];
  for (;;) {
    st.nodes.passFlag = 0;
    if (kind <= 1) {
      if (merged)
        snprintf(status, sizeof status, "Merging Conductors on Layers %.255s ... Pass %d", st.set.mergedText[level & 7], p);
      else
        snprintf(status, sizeof status, "Connecting Layer %d Conductors ... Pass %d", srcLayer, p);
    } else if (kind == 2) {
      snprintf(status, sizeof status, "Tracing Layer %d Conductors to Layer %d Insulators", srcLayer, tgtLayer);
    } else if (kind == 3) {
      snprintf(status, sizeof status, "Tracing Layer %d Insulators to Layer %d Conductors", srcLayer, tgtLayer);
    } else {
      snprintf(status, sizeof status, "Tracing Layer %d Insulators to Layer %d Insulators", srcLayer, tgtLayer);
    }
    StatusLine2(st, status, 0);
    if (kind <= 1) p++;
    // With the index built the contacts serve (the source layer's objects
    // in the same order); without it every object is walked.
    const LayerGrid* src = !st.trace->grid.layer.empty() && srcLayer > 0 && srcLayer < kLayers ? &st.trace->grid.layer[srcLayer] : nullptr;
    if (src && st.nodes.useIndex && !st.trace->contacts.built) ContactsBuild(st);
    if (src && st.trace->contacts.built) {
      int sl;
      LayerMask mask = TargetMask(st, PassSpec{kind, level, merged, srcLayer, tgtLayer}, &sl);
      uint64_t key = (uint64_t)kind | (uint64_t)level << 4 | (uint64_t)merged << 8 | (uint64_t)srcLayer << 12 |
                     (uint64_t)tgtLayer << 24;
      if (ContactsPass(st, kind, mask, MaskBits(st, mask), key, srcLayer)) return;
    } else if (WalkPass(st, kind, level, merged, srcLayer, tgtLayer)) {
      return;
    }
    if (!st.nodes.passFlag) return;
    if (kind <= 1 && p >= 100) return;
    if (kind == 2 || kind == 3) return;
  }
}

}  // namespace

void ConnectPass(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  if (st.trace->contacts.built) NodesMirror(st);
  PassWalk(st, kind, level, merged, srcLayer, tgtLayer);
  NodesWriteBack(st);
}

namespace {
void RemainStatus(CktState& st, int32_t left) {
  char status[120];
  snprintf(status, sizeof status, "Connecting and Reducing Virtual Nodes ... %d Remain", (int)left);
  StatusLine(st, status, 0);
}
}  // namespace

int IndexBuilt(CktState& st) { return st.trace->grid.built; }

void IndexQueryPoint(CktState& st, int32_t x, int32_t y, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  IndexQuery(st, x, y, x, y, boxes, paths);
}

namespace {

int32_t GroupOf(std::vector<int32_t>& parent, int32_t id) {
  int32_t r = id;
  while (parent[(size_t)r] != r) r = parent[(size_t)r];
  while (parent[(size_t)id] != r) {
    int32_t next = parent[(size_t)id];
    parent[(size_t)id] = r;
    id = next;
  }
  return r;
}

// Every id's parent made its group's root in one pass in id order: a root
// is its group's least id, so no parent stands above its child.
void GroupsFlatten(std::vector<int32_t>& parent) {
  for (size_t i = 0; i < parent.size(); i++) parent[i] = parent[(size_t)parent[i]];
}

// The boxes, then the paths, in store order with their records: the
// records of a page lie together, so a page is looked up once.
template <class F>
void EachBox(CktState& st, F&& f) {
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= st.store->nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);
    if (!b) return;
    f(i, *b);
  }
}
template <class F>
void EachPath(CktState& st, F&& f) {
  CktPath* p = nullptr;
  for (int32_t i = 1; i <= st.store->np; i++) {
    p = (i - 1) % CKT_PATH_PER_PAGE ? p + 1 : PathRec(st, i);
    if (!p) return;
    f(i, *p);
  }
}

// Joins two groups; the smaller id stays the group's.
void GroupsJoin(std::vector<int32_t>& parent, int32_t a, int32_t b) {
  a = GroupOf(parent, a);
  b = GroupOf(parent, b);
  if (a == b) return;
  if (a < b) parent[(size_t)b] = a;
  else parent[(size_t)a] = b;
}

// Whether a placement's objects are those of an earlier one moved: same
// counts, layers and widths, bounds shifted by one offset.
int BlockTwins(CktState& st, const SeedBlock& a, const SeedBlock& b) {
  if (a.box1 - a.box0 != b.box1 - b.box0 || a.path1 - a.path0 != b.path1 - b.path0) return 0;
  const Grid& g = st.trace->grid;
  int64_t dx = 0, dy = 0;
  int have = 0;
  auto same = [&](int32_t l0, int32_t b0, int32_t l1, int32_t b1) {
    if (!have) {
      dx = (int64_t)l1 - l0;
      dy = (int64_t)b1 - b0;
      have = 1;
    }
    return (int64_t)l1 - l0 == dx && (int64_t)b1 - b0 == dy;
  };
  for (int32_t k = 0; k < a.box1 - a.box0; k++) {
    int32_t i = a.box0 + k, j = b.box0 + k;
    const CktBox* x = BoxRec(st, i);
    const CktBox* y = BoxRec(st, j);
    if (!x || !y || x->layer != y->layer) return 0;
    if (!same(g.bl[i], g.bb[i], g.bl[j], g.bb[j]) || !same(g.br[i], g.bt[i], g.br[j], g.bt[j])) return 0;
  }
  for (int32_t k = 0; k < a.path1 - a.path0; k++) {
    int32_t i = a.path0 + k, j = b.path0 + k;
    const CktPath* x = PathRec(st, i);
    const CktPath* y = PathRec(st, j);
    if (!x || !y || x->word != y->word || x->width != y->width) return 0;
    if ((g.pl[i] > g.pr[i]) != (g.pl[j] > g.pr[j])) return 0;
    if (g.pl[i] > g.pr[i]) continue;
    if (!same(g.pl[i], g.pb[i], g.pl[j], g.pb[j]) || !same(g.pr[i], g.pt[i], g.pr[j], g.pt[j])) return 0;
  }
  return 1;
}

// The offset of a twin from the placement it repeats (BlockTwins holds
// for them, or one is the other's copy): that of the first object with
// bounds. 0 when neither has such an object.
int TwinShift(CktState& st, const SeedBlock& a, const SeedBlock& b, int64_t* dx, int64_t* dy) {
  const Grid& g = st.trace->grid;
  if (a.box1 > a.box0 && b.box1 > b.box0) {
    *dx = (int64_t)g.bl[b.box0] - g.bl[a.box0];
    *dy = (int64_t)g.bb[b.box0] - g.bb[a.box0];
    return 1;
  }
  for (int32_t k = 0; k < a.path1 - a.path0 && k < b.path1 - b.path0; k++) {
    int32_t i = a.path0 + k, j = b.path0 + k;
    if (g.pl[i] > g.pr[i] || g.pl[j] > g.pr[j]) continue;
    *dx = (int64_t)g.pl[j] - g.pl[i];
    *dy = (int64_t)g.pb[j] - g.pb[i];
    return 1;
  }
  return 0;
}

}  // namespace

namespace {

// The non-text paths of the store one by one: f(path index, record).
template <class F>
void EachObjectPath(CktState& st, F&& f) {
  for (int32_t i = 1; i <= st.store->np; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word >= 0) f(i, *p);
  }
}

// Whether a block's objects are those its cell's compile grouped, moved:
// same layers, widths and vertices, in the same order.
int BlockIsCompiledCell(CktState& st, const SeedBlock& k) {
  Seed& sd = st.trace->seed;
  auto it = sd.cellGroups.find(k.cell);
  if (it == sd.cellGroups.end()) return 0;
  const Seed::CellGroups& c = it->second;
  int32_t boxes = k.box1 - k.box0, paths = k.path1 - k.path0;
  if (boxes != c.boxes || boxes + paths != (int32_t)c.layer.size()) return 0;
  int64_t dx = 0, dy = 0;
  int have = 0;
  auto same = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!have) dx = x1 - x0, dy = y1 - y0, have = 1;
    return x1 - x0 == dx && y1 - y0 == dy;
  };
  for (int32_t i = 0; i < boxes; i++) {
    const CktBox* b = BoxRec(st, k.box0 + i);
    if (!b || b->layer != c.layer[(size_t)i]) return 0;
    if (!same(c.l[(size_t)i], c.b[(size_t)i], b->left, b->bottom) || !same(c.r[(size_t)i], c.t[(size_t)i], b->right, b->top))
      return 0;
  }
  for (int32_t i = 0; i < paths; i++) {
    size_t o = (size_t)(boxes + i);
    const CktPath* p = PathRec(st, k.path0 + i);
    if (!p || p->word < 0 || p->word != c.layer[o] || p->width != c.width[o]) return 0;
    int32_t v = p->first, n = 0, want = c.vOff[(size_t)i + 1] - c.vOff[(size_t)i];
    for (; v && n <= want; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n == want) return 0;
      size_t w = (size_t)(c.vOff[(size_t)i] + n);
      if (!same(c.vx[w], c.vy[w], x->x, x->y)) return 0;
      v = x->next;
    }
    if (n != want) return 0;
  }
  return 1;
}

}  // namespace

void SeedRunBegin(CktState& st) { st.trace->seed.cellGroups.clear(); }

namespace {
// The group of a ghost's object (boxes, then paths) within its source.
int32_t TemplateGroup(const Seed& sd, const CktGhost& g, int32_t rel);
}  // namespace

void SeedGroupsKeep(CktState& st, int32_t cell) {
  Seed& sd = st.trace->seed;
  sd.cellGroups.erase(cell);
  // Only groups of every object as loaded will do: the store's and the
  // ghosts' (numbered from their sources' groups), in the order of loading.
  if (!sd.groupsMade || sd.parent.size() != (size_t)st.store->nb + st.store->np + 1) return;
  for (const CktGhost& g : sd.ghosts)
    if (g.block >= 0 || sd.templateOf.size() <= (size_t)g.src || sd.templateOf[(size_t)g.src] < 0) return;
  Seed::CellGroups c;
  int32_t nb = st.store->nb;
  // Each object's group: a store group by its root, a ghost's group joined
  // to the store's by that root, any other by (ghost + 1) << 32 | group.
  std::vector<int64_t> key;
  int ok = 1;
  c.vOff.push_back(0);
  auto box = [&](const CktBox& b, int64_t dx, int64_t dy, int64_t group) {
    c.layer.push_back((int16_t)b.layer);
    c.l.push_back((int32_t)(b.left + dx)), c.b.push_back((int32_t)(b.bottom + dy));
    c.r.push_back((int32_t)(b.right + dx)), c.t.push_back((int32_t)(b.top + dy));
    c.width.push_back(0);
    key.push_back(group);
  };
  auto path = [&](const CktPath& p, int64_t dx, int64_t dy, int64_t group) {
    c.layer.push_back((int16_t)p.word);
    c.l.push_back(0), c.b.push_back(0), c.r.push_back(0), c.t.push_back(0);
    c.width.push_back(p.width);
    int n = 0;
    for (int32_t v = p.first; v && ok; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n > CKT_PATH_VERTICES) {
        ok = 0;
        break;
      }
      c.vx.push_back((int32_t)(x->x + dx)), c.vy.push_back((int32_t)(x->y + dy));
      v = x->next;
    }
    c.vOff.push_back((int32_t)c.vx.size());
    key.push_back(group);
  };
  auto ghostGroup = [&](const CktGhost& g, int32_t rel) -> int64_t {
    size_t gi = (size_t)(&g - sd.ghosts.data());
    int32_t k = TemplateGroup(sd, g, rel);
    auto it = sd.joinedRoot.find(((int64_t)(gi + 1) << 32) | k);
    return it != sd.joinedRoot.end() ? it->second : ((int64_t)(gi + 1) << 32) | k;
  };
  for (int pass = 0; pass < 2 && ok; pass++)
    LiteralOrderWalk(
        st, pass,
        [&](int32_t a, int32_t z) {
          for (int32_t i = a; i < z && ok; i++) {
            if (pass == 0) {
              const CktBox* b = BoxRec(st, i);
              if (!b) ok = 0;
              else box(*b, 0, 0, sd.parent[(size_t)i]);
            } else {
              const CktPath* p = PathRec(st, i);
              if (!p) ok = 0;
              else if (p->word >= 0) path(*p, 0, 0, sd.parent[(size_t)nb + i]);
            }
          }
        },
        [&](CktGhost& g) {
          int32_t b0, b1, p0, p1;
          SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
          for (int32_t i = pass ? p0 : b0; i < (pass ? p1 : b1) && ok; i++) {
            int32_t rel = pass ? (b1 - b0) + (i - p0) : i - b0;
            if (pass == 0) {
              const CktBox* b = BoxRec(st, i);
              if (!b) ok = 0;
              else box(*b, g.dx, g.dy, ghostGroup(g, rel));
            } else {
              const CktPath* p = PathRec(st, i);
              if (!p || p->word < 0) ok = 0;  // a source holds no text
              else path(*p, g.dx, g.dy, ghostGroup(g, rel));
            }
          }
        });
  if (!ok) return;
  c.boxes = (int32_t)(c.layer.size() - (c.vOff.size() - 1));
  // Each object's root is the first object of its group as loaded.
  std::unordered_map<int64_t, int32_t> first;
  c.root.assign(key.size(), 0);
  for (size_t i = 0; i < key.size(); i++) c.root[i] = first.emplace(key[i], (int32_t)i).first->second;
  // A store group whose root is a text is no group of objects.
  for (size_t i = 0; i < key.size(); i++)
    if (key[i] < ((int64_t)1 << 32) && key[i] > nb && (PathRec(st, (int32_t)(key[i] - nb)) == nullptr ||
                                                        PathRec(st, (int32_t)(key[i] - nb))->word < 0))
      return;
  sd.cellGroups.emplace(cell, std::move(c));
}

void SeedBlocksBegin(CktState& st) {
  st.trace->seed.blocks.clear();
  st.trace->seed.ghosts.clear();
  st.trace->seed.storedBlocks = 0;
  st.trace->seed.templates.clear();
  st.trace->seed.templateOf.clear();
  st.trace->seed.rank = Seed::Rank();
  st.trace->seed.ghostNode.clear();
  st.trace->seed.ghostReal.clear();
  st.trace->seed.ghostJoined.clear();
  st.trace->seed.joined.clear();
  st.trace->seed.joinedRoot.clear();
  st.trace->seed.codes.clear();
  st.trace->seed.gridSide = 0;
  st.trace->seed.ready = 0;
  st.trace->seed.realsNoted = 0;
}

void SeedBlockAdd(CktState& st, int32_t cell, int orient, int32_t box0, int32_t path0, int32_t copyOf) {
  st.trace->seed.blocks.push_back(
      SeedBlock{cell, orient, box0, st.store->nb + 1, path0, st.store->np + 1, copyOf});
}

int32_t SeedBlockCount(CktState& st) { return (int32_t)st.trace->seed.blocks.size(); }
void SeedBlocksTruncate(CktState& st, int32_t n) {
  if (n >= 0 && (size_t)n < st.trace->seed.blocks.size()) st.trace->seed.blocks.resize((size_t)n);
}

int SeedGroups(CktState& st) {
  Seed& sd = st.trace->seed;
  sd.groupsMade = 0;
  sd.ready = 0;
  sd.realsNoted = 0;
  sd.parent.clear();
  if (!st.nodes.seed || st.nodes.schematic || !st.trace->grid.built || CktStopped(st)) return 0;
  if (st.store->bLim || st.store->pLim || st.store->vLim || st.store->aLim) return 0;
  // A layer both conductor and insulator would mix the kinds of the passes.
  for (int l = 1; l < kLayers; l++)
    if (InsulatorLayer(st, l) && ConductorLayer(st, l)) return 0;
  std::vector<LayerMask> wanted;
  std::vector<int16_t> layB, layP;
  WantedLayers(st, wanted);
  if (!ObjectLayers(st, layB, layP)) return 0;
  int32_t nb = st.store->nb, np = st.store->np;
  size_t ids = (size_t)nb + np + 1;
  // Only names placed so far: a virtual number here is not the creation's.
  int early = 0;
  EachBox(st, [&](int32_t, const CktBox& b) { early |= b.node < 0; });
  EachPath(st, [&](int32_t, const CktPath& p) { early |= p.word >= 0 && p.node < 0; });
  if (early) return 0;

  // Each placement takes the groups of the first placement of the same
  // cell the same way round, when its objects are that one's moved.
  std::vector<int32_t>& blockOf = sd.blockOf;
  std::vector<int32_t>& twinOf = sd.twinOf;
  blockOf.assign(ids, -1);
  twinOf.assign(sd.blocks.size(), -1);
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    const SeedBlock& b = sd.blocks[k];
    if (b.box0 < 1 || b.path0 < 1 || b.box1 > nb + 1 || b.path1 > np + 1) return 0;
    // The blocks follow one another in store order (the walks below skip
    // from one to the next).
    if (k > 0 && (b.box0 < sd.blocks[k - 1].box1 || b.path0 < sd.blocks[k - 1].path1)) return 0;
    for (int32_t i = b.box0; i < b.box1; i++) blockOf[(size_t)i] = (int32_t)k;
    for (int32_t i = b.path0; i < b.path1; i++) blockOf[(size_t)nb + i] = (int32_t)k;
    twinOf[k] = (int32_t)k;
    // A copy is its source moved: the source serves as its twin without
    // comparing the objects.
    if (b.copyOf >= 0 && (size_t)b.copyOf < k && twinOf[(size_t)b.copyOf] == b.copyOf &&
        sd.blocks[(size_t)b.copyOf].cell == b.cell && sd.blocks[(size_t)b.copyOf].orient == b.orient &&
        sd.blocks[(size_t)b.copyOf].box1 - sd.blocks[(size_t)b.copyOf].box0 == b.box1 - b.box0 &&
        sd.blocks[(size_t)b.copyOf].path1 - sd.blocks[(size_t)b.copyOf].path0 == b.path1 - b.path0) {
      twinOf[k] = b.copyOf;
      continue;
    }
    for (size_t e = 0; e < k; e++)
      if (twinOf[e] == (int32_t)e && sd.blocks[e].cell == b.cell && sd.blocks[e].orient == b.orient &&
          BlockTwins(st, sd.blocks[e], b)) {
        twinOf[k] = (int32_t)e;
        break;
      }
  }

  LayerMask anyWanted, srcLayers;
  for (size_t l = 0; l < wanted.size(); l++) {
    anyWanted |= wanted[l];
    if (wanted[l].any()) srcLayers.set(l);
  }
  const Grid& g = st.trace->grid;
  std::vector<uint8_t>& pathSrc = sd.pathSrc;  // 0 not tried, 1 loads, 2 not
  pathSrc.assign((size_t)np + 1, 0);
  auto alive = [&](int32_t code) {
    if (code > 0) return g.br[code] > g.bl[code] && g.bt[code] > g.bb[code];
    uint8_t& state = pathSrc[(size_t)-code];
    if (state == 0) state = PathIsArea(st, -code) && LoadPathOutline(st, -code, 0, 0, 0) ? 1 : 2;
    return state == 1;
  };
  // The touch test a visit of source a makes on target b.
  auto touches = [&](int32_t a, int32_t b) {
    if (a > 0 && b > 0) return BoxesTouch(g.bl[a], g.bb[a], g.br[a], g.bt[a], g.bl[b], g.bb[b], g.br[b], g.bt[b]);
    if (a > 0) LoadBoxOutline(st, a, 0, 0);
    else LoadPathOutline(st, -a, 0, 0, 0);
    int loaded = b > 0 ? LoadBoxOutline(st, b, 1, 1) : LoadPathOutline(st, -b, 1, 1, 0);
    return loaded && (SlotsTouchRows(st) || SlotsTouchEdges(st)) ? 1 : 0;
  };
  auto layerOf = [&](int32_t code) { return code > 0 ? layB[code] : layP[-code]; };
  auto idOf = [nb](int32_t code) { return code > 0 ? code : nb - code; };
  std::vector<int32_t>& all = sd.parent;
  std::vector<int32_t>& own = sd.own;  // groups within the first placement of each kind
  // The cell's own objects (those in no block), in store order.
  auto eachLoose = [&](auto&& f) {
    int32_t i = 1;
    for (const SeedBlock& b : sd.blocks) {
      for (; i < b.box0; i++) f(i);
      i = std::max(i, b.box1);
    }
    for (; i <= nb; i++) f(i);
    i = 1;
    for (const SeedBlock& b : sd.blocks) {
      for (; i < b.path0; i++) f(nb + i);
      i = std::max(i, b.path1);
    }
    for (; i <= np; i++) f(nb + i);
  };
  int oneWay = 0, overflow = st.scan.overflow;
  st.scan.overflow = 0;
  // A later placement that meets nothing outside itself adds no pair of
  // its own: its objects are left out of the search.
  std::vector<uint8_t>& alone = sd.alone;
  // The areas of what each placement meets (objects of the cell's own and
  // other placements), block k's from near[k] to near[k + 1].
  struct Rect {
    int32_t l, b, r, t;
  };
  std::vector<int32_t> near;
  std::vector<Rect> nearArea;
  std::vector<Rect> blockArea(sd.blocks.size(), Rect{1, 1, 0, 0});  // of the objects counted; l > r: none
  alone.assign(sd.blocks.size(), 0);
  {
    struct Item {
      int64_t l, b, r, t;
      int32_t block;  // -1 for an object of the cell's own
    };
    std::vector<Item> items;
    std::vector<Item> box(sd.blocks.size(), Item{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN, -1});
    auto grow = [](Item& it, int64_t l, int64_t b, int64_t r, int64_t t) {
      it.l = std::min(it.l, l);
      it.b = std::min(it.b, b);
      it.r = std::max(it.r, r);
      it.t = std::max(it.t, t);
    };
    auto counts = [&](int32_t code) {
      int layer = code > 0 ? layB[code] : layP[-code];
      if (layer < 0) return 0;
      if (code > 0 && !(g.br[code] > g.bl[code] && g.bt[code] > g.bb[code])) return 0;
      return srcLayers.test((size_t)layer) || anyWanted.test((size_t)layer) ? 1 : 0;
    };
    auto take = [&](int32_t i) {
      int32_t code = i <= nb ? i : -(i - nb);
      if (!counts(code)) return;
      int64_t l = code > 0 ? g.bl[code] : g.pl[-code], b = code > 0 ? g.bb[code] : g.pb[-code];
      int64_t r = code > 0 ? g.br[code] : g.pr[-code], t = code > 0 ? g.bt[code] : g.pt[-code];
      int32_t k = blockOf[(size_t)i];
      if (k < 0) items.push_back(Item{l, b, r, t, -1});
      else grow(box[(size_t)k], l, b, r, t);
    };
    eachLoose(take);
    // A twin's area is the area of the placement it repeats, moved: its
    // objects need not be looked at one by one.
    for (size_t k = 0; k < sd.blocks.size(); k++) {
      const SeedBlock& b = sd.blocks[k];
      int32_t t = twinOf[k];
      int64_t dx = 0, dy = 0;
      if (t != (int32_t)k && TwinShift(st, sd.blocks[(size_t)t], b, &dx, &dy)) {
        const Item& f = box[(size_t)t];
        if (f.l <= f.r) box[k] = Item{f.l + dx, f.b + dy, f.r + dx, f.t + dy, -1};
        continue;
      }
      for (int32_t i = b.box0; i < b.box1; i++) take(i);
      for (int32_t i = b.path0; i < b.path1; i++) take(nb + i);
    }
    for (size_t k = 0; k < box.size(); k++)
      if (box[k].l <= box[k].r) {
        box[k].block = (int32_t)k;
        items.push_back(box[k]);
        blockArea[k] = Rect{(int32_t)box[k].l, (int32_t)box[k].b, (int32_t)box[k].r, (int32_t)box[k].t};
      }
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) { return x.l < y.l; });
    std::vector<uint8_t>& met = sd.met;
    met.assign(sd.blocks.size(), 0);
    near.assign(sd.blocks.size() + 1, 0);
    std::vector<std::pair<int32_t, Rect>> meeting;  // (block, the area of what it meets)
    for (size_t i = 0; i < items.size(); i++)
      for (size_t j = i + 1; j < items.size() && items[j].l <= items[i].r; j++) {
        const Item& x = items[i];
        const Item& y = items[j];
        if (x.block < 0 && y.block < 0) continue;
        if (y.b > x.t || x.b > y.t) continue;
        if (x.block >= 0) {
          met[(size_t)x.block] = 1;
          meeting.push_back({x.block, Rect{(int32_t)y.l, (int32_t)y.b, (int32_t)y.r, (int32_t)y.t}});
        }
        if (y.block >= 0) {
          met[(size_t)y.block] = 1;
          meeting.push_back({y.block, Rect{(int32_t)x.l, (int32_t)x.b, (int32_t)x.r, (int32_t)x.t}});
        }
      }
    for (size_t k = 0; k < alone.size(); k++) alone[k] = twinOf[k] != (int32_t)k && !met[k];
    for (const auto& m : meeting) near[(size_t)m.first + 1]++;
    for (size_t k = 1; k < near.size(); k++) near[k] += near[k - 1];
    nearArea.resize(meeting.size());
    std::vector<int32_t> at(near.begin(), near.end() - 1);
    for (const auto& m : meeting) nearArea[(size_t)at[(size_t)m.first]++] = m.second;
  }
  // A first placement whose objects are its cell's as compiled, moved,
  // takes that compile's groups: its own pairs are not tested again, and
  // when it meets nothing it is left out of the search like a twin.
  std::vector<uint8_t>& pre = sd.preGrouped;
  pre.assign(sd.blocks.size(), 0);
  for (size_t k = 0; k < sd.blocks.size(); k++)
    if (twinOf[k] == (int32_t)k && sd.blocks[k].orient == 0) pre[k] = BlockIsCompiledCell(st, sd.blocks[k]);
  auto left = [&](int32_t k) { return alone[(size_t)k] || (pre[(size_t)k] && !sd.met[(size_t)k]); };
  // Each object its own group to begin with. A placement standing alone
  // takes its twin's groups whole below; the groups within a placement
  // (own) are wanted only for those that are their own twins.
  all.resize(ids);
  own.resize(ids);
  all[0] = own[0] = 0;
  eachLoose([&](int32_t i) { all[(size_t)i] = i; });
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    const SeedBlock& b = sd.blocks[k];
    int self = twinOf[k] == (int32_t)k;
    if (alone[k] && !self) continue;
    for (int32_t i = b.box0; i < b.box1; i++) {
      all[(size_t)i] = i;
      if (self) own[(size_t)i] = i;
    }
    for (int32_t i = nb + b.path0; i < nb + b.path1; i++) {
      all[(size_t)i] = i;
      if (self) own[(size_t)i] = i;
    }
  }
  // The pairs within a twin, or within a placement grouped by its cell's
  // compile, are not wanted: of its objects only those whose bounds meet
  // the area of something outside it can be in a wanted pair (the other
  // object lies in that area, and is kept by the same rule when it is in a
  // placement of that kind too). An object within the placement's area
  // meets such an area where it meets the part inside the placement's
  // area, so twins whose parts lie alike (rows tied to the same straps)
  // share which objects are kept, worked out once on the first twin's.
  auto meetsNear = [&](int32_t k, int32_t code) {
    int32_t l = code > 0 ? g.bl[code] : g.pl[-code], b = code > 0 ? g.bb[code] : g.pb[-code];
    int32_t r = code > 0 ? g.br[code] : g.pr[-code], t = code > 0 ? g.bt[code] : g.pt[-code];
    for (int32_t a = near[(size_t)k]; a < near[(size_t)k + 1]; a++) {
      const Rect& m = nearArea[(size_t)a];
      if (Meets(l, b, r, t, m.l, m.b, m.r, m.t)) return 1;
    }
    return 0;
  };
  struct Kept {
    std::vector<uint8_t> mask;  // by place in the placement: boxes, then paths
    std::vector<int32_t> at;    // the places kept, ascending
  };
  std::map<std::vector<int64_t>, Kept> keptAlike;
  std::vector<const Kept*> kept(sd.blocks.size(), nullptr);
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (left((int32_t)k) || (twinOf[k] == (int32_t)k && !pre[k]) || blockArea[k].l > blockArea[k].r) continue;
    const SeedBlock& b = sd.blocks[k];
    const SeedBlock& f = sd.blocks[(size_t)twinOf[k]];
    int64_t dx = 0, dy = 0;
    if (twinOf[k] != (int32_t)k && !TwinShift(st, f, b, &dx, &dy)) continue;
    const Rect& e = blockArea[k];
    std::vector<std::array<int64_t, 4>> parts;
    for (int32_t a = near[k]; a < near[k + 1]; a++) {
      const Rect& m = nearArea[(size_t)a];
      parts.push_back({std::max(m.l, e.l) - dx, std::max(m.b, e.b) - dy, std::min(m.r, e.r) - dx,
                       std::min(m.t, e.t) - dy});
    }
    std::sort(parts.begin(), parts.end());
    std::vector<int64_t> key{twinOf[k]};
    for (const auto& q : parts) key.insert(key.end(), q.begin(), q.end());
    auto it = keptAlike.find(key);
    if (it == keptAlike.end()) {
      Kept m;
      m.mask.assign((size_t)(b.box1 - b.box0) + (b.path1 - b.path0), 0);
      for (int32_t i = b.box0; i < b.box1; i++) m.mask[(size_t)(i - b.box0)] = (uint8_t)meetsNear((int32_t)k, i);
      for (int32_t i = b.path0; i < b.path1; i++)
        m.mask[(size_t)(b.box1 - b.box0 + i - b.path0)] = (uint8_t)meetsNear((int32_t)k, -i);
      for (size_t r = 0; r < m.mask.size(); r++)
        if (m.mask[r]) m.at.push_back((int32_t)r);
      it = keptAlike.emplace(std::move(key), std::move(m)).first;
    }
    kept[k] = &it->second;
  }
  auto keep = [&](int32_t code) -> int32_t {
    int32_t k = blockOf[(size_t)idOf(code)];
    if (k < 0) return 1;
    if (left(k)) return 0;
    if (twinOf[(size_t)k] == k && !pre[(size_t)k]) return 1;
    const SeedBlock& b = sd.blocks[(size_t)k];
    const Kept* m = kept[(size_t)k];
    if (m && (code > 0 || g.pl[-code] <= g.pr[-code]))  // a path without bounds lies nowhere
      return m->mask[(size_t)(code > 0 ? code - b.box0 : b.box1 - b.box0 - code - b.path0)] ? k + 2 : 0;
    return meetsNear(k, code) ? k + 2 : 0;
  };
  // Past the objects of a placement left out, or to its next object kept
  // (or a path of it without bounds, which keep asks about itself).
  auto skip = [&](int32_t id) -> int32_t {
    if (id > nb + np) return id;
    int32_t k = blockOf[(size_t)id];
    if (k < 0) return id;
    const SeedBlock& b = sd.blocks[(size_t)k];
    int isPath = id > nb;
    int32_t end = isPath ? nb + b.path1 : b.box1;
    if (left(k)) return end;
    const Kept* m = kept[(size_t)k];
    if (!m || (isPath && g.pl[id - nb] > g.pr[id - nb])) return id;
    int32_t boxes = b.box1 - b.box0;
    int32_t rel = isPath ? boxes + (id - nb - b.path0) : id - b.box0;
    auto at = std::lower_bound(m->at.begin(), m->at.end(), rel);
    int32_t next = at == m->at.end() ? INT32_MAX : *at;
    if (!isPath) return next < boxes ? b.box0 + next : end;
    // Paths without bounds between here and the next kept one are asked about.
    for (int32_t i = id; i < end; i++) {
      int32_t r = boxes + (i - nb - b.path0);
      if (r >= next || g.pl[i - nb] > g.pr[i - nb]) return i;
    }
    return end;
  };
  MeetingPairs(st, layB, layP, srcLayers, anyWanted, keep, skip, [&](int32_t a, int32_t b) {
    if (oneWay || CktStopped(st)) return;
    int32_t ia = idOf(a), ib = idOf(b);
    int32_t block = blockOf[(size_t)ia];
    int inside = block >= 0 && block == blockOf[(size_t)ib];
    if (inside && (twinOf[(size_t)block] != block || pre[(size_t)block])) return;  // its twin's, or its cell's
    int la = layerOf(a), lb = layerOf(b);
    int ab = wanted[(size_t)la].test((size_t)lb) && alive(a) && touches(a, b);
    int ba = wanted[(size_t)lb].test((size_t)la) && alive(b) && touches(b, a);
    if (ab != ba) {
      oneWay = 1;  // numbers would pass one way only: the relaxation decides
      return;
    }
    if (!ab) return;
    GroupsJoin(all, ia, ib);
    if (inside) GroupsJoin(own, ia, ib);
  });
  int dropped = st.scan.overflow;
  st.scan.overflow = overflow;
  if (oneWay || dropped || CktStopped(st)) return 0;
  // The placements grouped by their cells' compiles: own from the cell's
  // roots (the least id of each group, as moving keeps the order of ids).
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (!pre[k]) continue;
    const SeedBlock& b = sd.blocks[k];
    const Seed::CellGroups& c = sd.cellGroups[b.cell];
    int32_t boxes = b.box1 - b.box0;
    auto idOfRel = [&](int32_t rel) { return rel < boxes ? b.box0 + rel : nb + b.path0 + (rel - boxes); };
    for (int32_t rel = 0; rel < (int32_t)c.root.size(); rel++) {
      int32_t id = idOfRel(rel), root = idOfRel(c.root[(size_t)rel]);
      own[(size_t)id] = root;
      if (sd.met[k]) GroupsJoin(all, id, root);
      else all[(size_t)id] = root;
    }
  }
  // Flattened in id order, as GroupsFlatten does, over the placements that
  // are their own twins (no group of own leaves its placement).
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (twinOf[k] != (int32_t)k || pre[k]) continue;
    const SeedBlock& b = sd.blocks[k];
    for (int32_t i = b.box0; i < b.box1; i++) own[(size_t)i] = own[(size_t)own[(size_t)i]];
    for (int32_t i = nb + b.path0; i < nb + b.path1; i++) own[(size_t)i] = own[(size_t)own[(size_t)i]];
  }
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    int32_t t = twinOf[k];
    if (t == (int32_t)k) continue;
    const SeedBlock& b = sd.blocks[k];
    const SeedBlock& f = sd.blocks[(size_t)t];
    auto moved = [&](int32_t id) {  // the twin's object id as one of b's
      return id <= nb ? b.box0 + (id - f.box0) : nb + b.path0 + (id - nb - f.path0);
    };
    if (alone[k]) {
      // Nothing outside joined these objects: each takes the moved root of
      // its twin's group, which is the least id of its own group too, since
      // moving keeps the order of ids.
      for (int32_t i = f.box0; i < f.box1; i++) all[(size_t)moved(i)] = moved(own[(size_t)i]);
      for (int32_t i = f.path0; i < f.path1; i++) all[(size_t)moved(nb + i)] = moved(own[(size_t)nb + i]);
      continue;
    }
    // An object still a root (the least id of its group) goes straight
    // under its twin group's root moved, which is less.
    auto join = [&](int32_t x, int32_t r) {
      if (x == r) return;
      if (all[(size_t)x] == x && r < x) all[(size_t)x] = r;
      else GroupsJoin(all, x, r);
    };
    for (int32_t i = f.box0; i < f.box1; i++) join(moved(i), moved(own[(size_t)i]));
    for (int32_t i = f.path0; i < f.path1; i++) join(moved(nb + i), moved(own[(size_t)nb + i]));
  }
  // Two real numbers in one group: which objects keep which, and the clash
  // messages, come from the order of the passes.
  std::vector<int32_t>& real = sd.number;
  real.assign(ids, 0);
  auto note = [&](int32_t id, int32_t n) {
    if (n <= 0) return 1;
    int32_t r = GroupOf(all, id);
    if (real[(size_t)r] && real[(size_t)r] != n) return 0;
    real[(size_t)r] = n;
    return 1;
  };
  GroupsFlatten(all);
  sd.groupsMade = 1;
  int clash = 0;
  EachBox(st, [&](int32_t i, const CktBox& b) { clash |= !note(i, b.node); });
  EachPath(st, [&](int32_t i, const CktPath& p) { clash |= p.word >= 0 && !note(nb + i, p.node); });
  if (clash) return 0;
  sd.ready = 1;
  sd.realsNoted = 1;
  return 1;
}

namespace {

// The number a ghost's group takes (own: the number its objects were made,
// as if it were not joined to the store's).
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k, int32_t boxBase, int32_t pathBase, int own = 0);

// Every member of a group takes the number its group chooses.
// SeedGroups left every id's parent its group's root.
template <class F>
void GroupsNumber(CktState& st, F&& choose) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb;
  const int32_t* root = sd.parent.data();
  EachBox(st, [&](int32_t i, CktBox& b) { b.node = choose(root[i], b.node); });
  EachPath(st, [&](int32_t i, CktPath& p) {
    if (p.word >= 0) p.node = choose(root[nb + i], p.node);
  });
}

// The number of each group: its real number, else its virtual number
// nearest zero (the first created), else none. Returns how many groups
// took a virtual number: each virtual number was made for one object, so
// no two groups share one, and this is the count of virtual numbers left.
int32_t GroupsSpread(CktState& st, int kind) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb, np = st.store->np;
  std::vector<int32_t>& best = sd.number;
  if (kind == 0 && sd.realsNoted) {
    // Before the virtual numbers every number is real or none, and no group
    // holds two: the numbers noted are the ones chosen.
    sd.realsNoted = 0;
    GroupsNumber(st, [&](int32_t group, int32_t n) { return best[(size_t)group] ? best[(size_t)group] : n; });
    return 0;
  }
  best.assign((size_t)nb + np + 1, 0);
  auto better = [](int32_t have, int32_t n) {
    if (n == 0 || have > 0) return have;
    if (have == 0 || n > 0) return n;
    return std::max(have, n);
  };
  const int32_t* root = sd.parent.data();
  EachBox(st, [&](int32_t i, const CktBox& b) {
    int32_t r = root[i];
    best[(size_t)r] = better(best[(size_t)r], b.node);
  });
  EachPath(st, [&](int32_t i, const CktPath& p) {
    if (p.word < 0) return;
    int32_t r = root[nb + i];
    best[(size_t)r] = better(best[(size_t)r], p.node);
  });
  // The groups joined through ghosts: their objects there were numbered
  // too, each group from its first.
  for (Seed::Joined& j : sd.joined) {
    int32_t& b = best[(size_t)j.root];
    for (const auto& e : j.groups) {
      const CktGhost& g = sd.ghosts[e.first];
      b = better(b, RawOf(sd, g, e.second, g.boxBase, g.pathBase, 1));
    }
    j.number = b;
  }
  GroupsNumber(st, [&](int32_t group, int32_t n) { return best[(size_t)group] ? best[(size_t)group] : n; });
  int32_t virtuals = 0;
  for (size_t i = 1; i < best.size(); i++) virtuals += best[i] < 0 && sd.parent[i] == (int32_t)i;
  for (const CktGhost& g : sd.ghosts)
    if (g.block < 0) virtuals += GhostGroupCount(st, g);
  return virtuals;
}

}  // namespace

void SeedRelax(CktState& st, int a) {
  if (!st.trace->seed.ready) {
    NodeRelax(st, a);
    return;
  }
  if (CktStopped(st)) return;
  int32_t virtuals = GroupsSpread(st, a);
  st.trace->seed.realsNoted = 0;
  if (a == 1) {
    RemainStatus(st, virtuals);
    st.trace->seed.ready = 0;
    st.trace->seeded++;
  }
}

int32_t SeededCells(CktState& st) { return st.trace->seeded; }

std::vector<CktGhost>& Ghosts(CktState& st) { return st.trace->seed.ghosts; }
void SeedUnready(CktState& st) {
  st.trace->seed.ready = 0;
  st.trace->seed.realsNoted = 0;
}
int32_t GhostedPlacements(CktState& st) { return st.trace->seed.ghosted; }
void GhostsCounted(CktState& st, int32_t n) { st.trace->seed.ghosted += n; }
int32_t GhostStoredBlocks(CktState& st) { return st.trace->seed.storedBlocks; }
void GhostStoredBlocksSet(CktState& st, int32_t n) { st.trace->seed.storedBlocks = n; }

void SeedBlockRange(CktState& st, int32_t block, int32_t* box0, int32_t* box1, int32_t* path0, int32_t* path1) {
  const SeedBlock& b = st.trace->seed.blocks[(size_t)block];
  *box0 = b.box0;
  *box1 = b.box1;
  *path0 = b.path0;
  *path1 = b.path1;
}

void SeedBlockOf(CktState& st, int32_t block, int32_t* cell, int* orient, int32_t* copyOf) {
  const SeedBlock& b = st.trace->seed.blocks[(size_t)block];
  *cell = b.cell;
  *orient = b.orient;
  *copyOf = b.copyOf;
}

int GhostGroupsPrepare(CktState& st) {
  Seed& sd = st.trace->seed;
  sd.templates.clear();
  sd.templateOf.assign(sd.blocks.size(), -1);
  if (!sd.ready || sd.twinOf.size() < sd.blocks.size()) return 0;
  int32_t nb = st.store->nb;
  for (const CktGhost& g : sd.ghosts) {
    if (g.src < 0 || (size_t)g.src >= sd.blocks.size()) return 0;
    if (sd.templateOf[(size_t)g.src] >= 0) continue;
    const SeedBlock& b = sd.blocks[(size_t)g.src];
    // The groups within a placement were found for the first of its twins.
    int32_t t = sd.twinOf[(size_t)g.src];
    if (t < 0 || (size_t)t >= sd.blocks.size() || sd.twinOf[(size_t)t] != t) return 0;
    const SeedBlock& f = sd.blocks[(size_t)t];
    if (f.box1 - f.box0 != b.box1 - b.box0 || f.path1 - f.path0 != b.path1 - b.path0) return 0;
    Seed::Template m;
    m.block = g.src;
    int32_t boxes = b.box1 - b.box0, n = boxes + (b.path1 - b.path0);
    m.group.assign((size_t)n, -1);
    // A root is an object of the block: its group by its place in it.
    std::vector<int32_t> byRoot((size_t)n, -1);
    auto relOf = [&](int32_t id) { return id <= nb ? id - f.box0 : boxes + (id - nb - f.path0); };
    std::vector<int32_t> rankOf((size_t)n, 0);  // conductor rank, boxes and paths apart
    for (int32_t i = 0; i < n; i++) {
      int32_t id = i < boxes ? f.box0 + i : nb + f.path0 + (i - boxes);
      int32_t root = relOf(sd.own[(size_t)id]);
      if (root < 0 || root >= n) return 0;
      int32_t& k = byRoot[(size_t)root];
      if (k < 0) {
        k = (int32_t)m.code.size();
        m.code.push_back(0);
        m.first.push_back(i);
      }
      m.group[(size_t)i] = k;
      if (i < boxes) {
        const CktBox* r = BoxRec(st, b.box0 + i);
        if (!r) return 0;
        if (!(st.set.layerKind[r->layer & 0x1ff] & LAYER_CONDUCTOR)) continue;
        rankOf[(size_t)i] = ++m.boxes;
        if (!m.code[(size_t)k]) m.code[(size_t)k] = m.boxes;
      } else {
        int32_t pi = b.path0 + (i - boxes);
        const CktPath* r = PathRec(st, pi);
        if (!r) return 0;
        if (r->word < 0 || !PathIsArea(st, pi) || !ConductorLayer(st, r->word)) continue;
        rankOf[(size_t)i] = ++m.paths;
        if (!m.code[(size_t)k]) m.code[(size_t)k] = -m.paths;
      }
    }
    size_t groups = m.code.size();
    for (int pass = 0; pass < 2; pass++) {
      std::vector<int32_t>& off = pass ? m.pathOff : m.boxOff;
      std::vector<int32_t>& rank = pass ? m.pathRank : m.boxRank;
      off.assign(groups + 1, 0);
      int32_t a = pass ? boxes : 0, z = pass ? n : boxes;
      for (int32_t i = a; i < z; i++)
        if (rankOf[(size_t)i]) off[(size_t)m.group[(size_t)i] + 1]++;
      for (size_t k = 1; k <= groups; k++) off[k] += off[k - 1];
      rank.assign((size_t)off[groups], 0);
      std::vector<int32_t> at(off.begin(), off.end() - 1);
      for (int32_t i = a; i < z; i++)
        if (rankOf[(size_t)i]) rank[(size_t)at[(size_t)m.group[(size_t)i]]++] = rankOf[(size_t)i];
    }
    for (size_t k = 0; k < groups; k++)
      if (m.code[k]) m.numbered.push_back((int32_t)k);
    sd.templateOf[(size_t)g.src] = (int32_t)sd.templates.size();
    sd.templates.push_back(std::move(m));
  }
  // The numbers texts put on the ghosts' objects, by group: two in one
  // group leave the order of the passes to decide.
  sd.ghostReal.assign(sd.ghosts.size(), {});
  sd.ghostJoined.assign(sd.ghosts.size(), {});
  sd.joined.clear();
  sd.joinedRoot.clear();
  sd.codes.clear();
  for (const auto& e : sd.ghostNode) {
    if (e.second <= 0) continue;
    size_t gi = (size_t)(e.first >> 33);
    int isPath = (int)((e.first >> 32) & 1);
    int32_t rel = (int32_t)(e.first & 0xffffffffu);
    const CktGhost& g = sd.ghosts[gi];
    const Seed::Template& m = sd.templates[(size_t)sd.templateOf[(size_t)g.src]];
    const SeedBlock& b = sd.blocks[(size_t)g.src];
    size_t i = (size_t)(isPath ? (b.box1 - b.box0) + rel : rel);
    if (i >= m.group.size()) return 0;
    int32_t k = m.group[i];
    auto& reals = sd.ghostReal[gi];
    int known = 0;
    for (auto& r : reals)
      if (r.first == k) {
        if (r.second != e.second) return 0;
        known = 1;
      }
    if (!known) reals.emplace_back(k, e.second);
  }
  return 1;
}

namespace {
const Seed::Template& TemplateOf(const Seed& sd, const CktGhost& g) {
  return sd.templates[(size_t)sd.templateOf[(size_t)g.src]];
}
size_t GhostIndex(const Seed& sd, const CktGhost& g) { return (size_t)(&g - sd.ghosts.data()); }
int32_t TemplateGroup(const Seed& sd, const CktGhost& g, int32_t rel) { return TemplateOf(sd, g).group[(size_t)rel]; }
const std::vector<std::pair<int32_t, int32_t>>& RealsOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostReal.size() ? sd.ghostReal[gi] : none;
}
// Ranks below q among a group's ranks.
int32_t RanksBelow(const std::vector<int32_t>& off, const std::vector<int32_t>& rank, int32_t k, int32_t q) {
  auto a = rank.begin() + off[(size_t)k], z = rank.begin() + off[(size_t)k + 1];
  return (int32_t)(std::lower_bound(a, z, q) - a);
}
// The virtual number a group of a ghost takes: objects of groups holding
// a real number were not numbered.
// (With the ghost's bases, or with others given: its ranks from 0.)
const std::vector<std::pair<int32_t, int32_t>>& JoinedOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostJoined.size() ? sd.ghostJoined[gi] : none;
}
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k, int32_t boxBase, int32_t pathBase, int own) {
  const Seed::Template& m = TemplateOf(sd, g);
  const auto& reals = RealsOf(sd, g);
  for (const auto& r : reals)
    if (r.first == k) return r.second;
  if (!own)
    for (const auto& j : JoinedOf(sd, g))
      if (j.first == k) return sd.joined[(size_t)j.second].number;
  int32_t code = m.code[(size_t)k];
  if (code > 0) {
    int32_t q = code;
    for (const auto& r : reals) q -= RanksBelow(m.boxOff, m.boxRank, r.first, code);
    return -(boxBase + q);
  }
  if (code < 0) {
    int32_t q = -code;
    for (const auto& r : reals) q -= RanksBelow(m.pathOff, m.pathRank, r.first, -code);
    return -(pathBase + q);
  }
  return 0;
}
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k) { return RawOf(sd, g, k, g.boxBase, g.pathBase); }
}  // namespace

void GhostNumbered(CktState& st, const CktGhost& g, int32_t* boxes, int32_t* paths) {
  const Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  *boxes = m.boxes;
  *paths = m.paths;
  for (const auto& r : RealsOf(sd, g)) {
    *boxes -= m.boxOff[(size_t)r.first + 1] - m.boxOff[(size_t)r.first];
    *paths -= m.pathOff[(size_t)r.first + 1] - m.pathOff[(size_t)r.first];
  }
}

namespace {
// Ghosts of one source whose texts named the same groups number their
// other groups alike, from their own bases: worked out once.
const Seed::Codes& CodesOf(Seed& sd, const CktGhost& g) {
  // Groups joined with the store's take a number the store holds: they
  // are not the ghost's own in condensing.
  std::vector<int32_t> key{sd.templateOf[(size_t)g.src]};
  for (const auto& r : RealsOf(sd, g)) key.push_back(r.first);
  for (const auto& j : JoinedOf(sd, g)) key.push_back(-1 - j.first);
  std::sort(key.begin() + 1, key.end());
  auto it = sd.codes.find(key);
  if (it != sd.codes.end()) return it->second;
  Seed::Codes c;
  const auto& reals = RealsOf(sd, g);
  const Seed::Template& m = TemplateOf(sd, g);
  const auto& joined = JoinedOf(sd, g);
  auto fixed = [&](int32_t k) {
    int f = 0;
    for (const auto& r : reals) f |= r.first == k;
    for (const auto& j : joined) f |= j.first == k;
    return f;
  };
  for (int32_t k : m.numbered) {
    if (fixed(k)) continue;
    int32_t q = -RawOf(sd, g, k, 0, 0);  // rank among the objects numbered
    if (m.code[(size_t)k] > 0) {
      c.all.push_back(q);
      c.box.push_back(q);
    } else {
      c.all.push_back(-q);
      c.path.push_back(q);
    }
  }
  std::sort(c.box.begin(), c.box.end());
  std::sort(c.path.begin(), c.path.end());
  c.at.assign(m.code.size(), -1);
  size_t n = 0;
  for (int32_t k : m.numbered) {
    if (fixed(k)) continue;
    int32_t q = c.all[n++];
    const std::vector<int32_t>& runs = q > 0 ? c.box : c.path;
    c.at[(size_t)k] = (int32_t)(std::lower_bound(runs.begin(), runs.end(), q > 0 ? q : -q) - runs.begin());
  }
  return sd.codes.emplace(std::move(key), std::move(c)).first->second;
}
}  // namespace

void GhostEachGroup(CktState& st, const CktGhost& g, void (*f)(void*, int32_t), void* ctx) {
  for (int32_t c : CodesOf(st.trace->seed, g).all) f(ctx, c > 0 ? -(g.boxBase + c) : -(g.pathBase - c));
}

int32_t GhostGroupCount(CktState& st, const CktGhost& g) {
  return (int32_t)CodesOf(st.trace->seed, g).all.size();
}

void GhostRankBuild(CktState& st, std::vector<int64_t>&& stored) {
  Seed& sd = st.trace->seed;
  Seed::Rank& r = sd.rank;
  r = Seed::Rank();
  r.stored = std::move(stored);
  for (const CktGhost& g : sd.ghosts) {
    if (g.block >= 0) continue;
    const Seed::Codes& c = CodesOf(sd, g);
    r.boxBase.push_back(g.boxBase);
    r.pathBase.push_back(g.pathBase);
    r.boxTo.push_back((r.boxTo.empty() ? 0 : r.boxTo.back()) + (int64_t)c.box.size());
    r.pathTo.push_back((r.pathTo.empty() ? 0 : r.pathTo.back()) + (int64_t)c.path.size());
    r.codes.push_back(&c);
  }
}

int64_t GhostsBelow(CktState& st, int64_t m) {
  const Seed::Rank& r = st.trace->seed.rank;
  int64_t n = 0;
  // The ghosts' boxes were numbered in their order, each run after the
  // last: those whose run starts below m lie wholly below it but the last.
  for (int part = 0; part < 2; part++) {
    const std::vector<int64_t>& base = part ? r.pathBase : r.boxBase;
    const std::vector<int64_t>& to = part ? r.pathTo : r.boxTo;
    size_t k = (size_t)(std::lower_bound(base.begin(), base.end(), m) - base.begin());  // base < m
    if (k == 0) continue;
    n += k >= 2 ? to[k - 2] : 0;
    const std::vector<int32_t>& codes = part ? r.codes[k - 1]->path : r.codes[k - 1]->box;
    n += std::lower_bound(codes.begin(), codes.end(), m - base[k - 1]) - codes.begin();
  }
  return n;
}

namespace {
// The place of a magnitude among all virtual numbers left, from 1.
int64_t CondensedRank(CktState& st, int64_t m) {
  const Seed::Rank& r = st.trace->seed.rank;
  return (std::lower_bound(r.stored.begin(), r.stored.end(), m) - r.stored.begin()) + GhostsBelow(st, m) + 1;
}
}  // namespace

int32_t GhostCondensedNumber(CktState& st, int64_t m) {
  int64_t rank = CondensedRank(st, m);
  return rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : 0;
}

void GhostObjectNumbers(CktState& st, const CktGhost& g, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  const SeedBlock& b = sd.blocks[(size_t)g.src];
  const Seed::Codes& c = CodesOf(sd, g);
  const auto& reals = RealsOf(sd, g);
  // A ghost's virtual numbers were made one after another from its bases,
  // none of the store's among them: in condensing they follow on from the
  // first of each run.
  int64_t boxRank = c.box.empty() ? 0 : CondensedRank(st, (int64_t)g.boxBase + 1);
  int64_t pathRank = c.path.empty() ? 0 : CondensedRank(st, (int64_t)g.pathBase + 1);
  std::vector<int32_t> number(m.code.size(), 0);
  for (const auto& r : reals) number[(size_t)r.first] = r.second;
  // A number joined from the store may lie among the ghost's own.
  int exact = !JoinedOf(sd, g).empty();
  for (size_t k = 0; k < number.size() && exact; k++) number[k] = GhostFinal(st, RawOf(sd, g, (int32_t)k));
  for (size_t k = 0; k < number.size() && !exact; k++) {
    int32_t i = c.at[k];
    if (i < 0) continue;
    int isBox = m.code[k] > 0;
    int64_t rank = (isBox ? boxRank : pathRank) + i;
    int32_t raw = -((isBox ? g.boxBase : g.pathBase) + (isBox ? c.box : c.path)[(size_t)i]);
    number[k] = rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : raw;
  }
  int32_t nb = b.box1 - b.box0, np = b.path1 - b.path0;
  boxes.resize((size_t)nb);
  paths.resize((size_t)np);
  for (int32_t i = 0; i < nb; i++) boxes[(size_t)i] = number[(size_t)m.group[(size_t)i]];
  for (int32_t i = 0; i < np; i++) paths[(size_t)i] = number[(size_t)m.group[(size_t)(nb + i)]];
}

int32_t GhostRawNode(CktState& st, const CktGhost& g, int isPath, int32_t rel) {
  const Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  const SeedBlock& b = sd.blocks[(size_t)g.src];
  size_t i = (size_t)(isPath ? (b.box1 - b.box0) + rel : rel);
  if (i >= m.group.size()) return 0;
  return RawOf(sd, g, m.group[i]);
}

int GhostsTouchJoin(CktState& st) {
  Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  std::vector<size_t> touching;
  for (size_t gi = 0; gi < sd.ghosts.size(); gi++)
    if (sd.ghosts[gi].touch && sd.ghosts[gi].block < 0) touching.push_back(gi);
  if (touching.empty()) return 1;
  int32_t nb = st.store->nb, np = st.store->np;
  if (!sd.ready || !sd.realsNoted || !g.built || sd.parent.size() != (size_t)nb + np + 1 ||
      sd.number.size() != sd.parent.size() || sd.ghostReal.size() != sd.ghosts.size())
    return 0;
  std::vector<LayerMask> wanted;
  WantedLayers(st, wanted);
  LayerMask relevant;
  for (size_t l = 0; l < wanted.size(); l++) {
    relevant |= wanted[l];
    if (wanted[l].any()) relevant.set(l);
  }
  // The groups met, as nodes of a small union-find: a store group by its
  // root, a ghost's group by (ghost + 1) << 32 | group.
  std::unordered_map<int64_t, int32_t> nodeOf;
  std::vector<int32_t> up;
  std::vector<int64_t> keyOf;
  auto node = [&](int64_t key) {
    auto it = nodeOf.find(key);
    if (it != nodeOf.end()) return it->second;
    int32_t n = (int32_t)up.size();
    up.push_back(n);
    keyOf.push_back(key);
    nodeOf.emplace(key, n);
    return n;
  };
  auto find = [&](int32_t n) {
    while (up[(size_t)n] != n) n = up[(size_t)n] = up[(size_t)up[(size_t)n]];
    return n;
  };
  // An object: a store code (box n as n, path n as -n) moved by (dx, dy),
  // and the ghost it is of (-1: the store's own).
  struct Obj {
    int32_t code;
    int64_t dx, dy;
    int64_t ghost;
  };
  struct Bounds {
    int64_t l, b, r, t;
  };
  auto boundsOf = [&](const Obj& o) {
    if (o.code > 0) return Bounds{g.bl[o.code] + o.dx, g.bb[o.code] + o.dy, g.br[o.code] + o.dx, g.bt[o.code] + o.dy};
    return Bounds{g.pl[-o.code] + o.dx, g.pb[-o.code] + o.dy, g.pr[-o.code] + o.dx, g.pt[-o.code] + o.dy};
  };
  // The layer a pair is traced on, -1 for an object that takes no part
  // (a text, a line, a path without bounds), -2 for an area path.
  auto layerOf = [&](int32_t code) -> int {
    if (code > 0) {
      const CktBox* b = BoxRec(st, code);
      return b ? (b->layer & 0x1ff) : -1;
    }
    const CktPath* p = PathRec(st, -code);
    if (!p || p->word < 0 || g.pl[-code] > g.pr[-code] || !PathIsArea(st, -code)) return -1;
    return relevant.test((size_t)(p->word & 0x1ff)) ? -2 : -1;
  };
  int fail = 0;
  auto groupOf = [&](const Obj& o) -> int64_t {
    if (o.ghost < 0) return sd.parent[(size_t)(o.code > 0 ? o.code : nb - o.code)];
    const CktGhost& h = sd.ghosts[(size_t)o.ghost];
    const Seed::Template& m = TemplateOf(sd, h);
    const SeedBlock& b = sd.blocks[(size_t)h.src];
    int32_t rel = o.code > 0 ? o.code - b.box0 : (b.box1 - b.box0) + (-o.code - b.path0);
    return ((o.ghost + 1) << 32) | (int64_t)m.group[(size_t)rel];
  };
  // The touch tests a visit of each would make on the other.
  auto pair = [&](const Obj& a, const Obj& b) {
    int la = layerOf(a.code), lb = layerOf(b.code);
    if (la == -1 || lb == -1) return;
    if (la == -2 || lb == -2) {
      fail = 1;  // outlines of paths moved: left to the placements loaded
      return;
    }
    Bounds p = boundsOf(a), q = boundsOf(b);
    if (p.r < q.l || q.r < p.l || p.t < q.b || q.t < p.b) return;
    int touch = BoxesTouch((int32_t)p.l, (int32_t)p.b, (int32_t)p.r, (int32_t)p.t, (int32_t)q.l, (int32_t)q.b,
                           (int32_t)q.r, (int32_t)q.t);
    int ab = wanted[(size_t)la].test((size_t)lb) && p.r > p.l && p.t > p.b && touch;
    int ba = wanted[(size_t)lb].test((size_t)la) && q.r > q.l && q.t > q.b && touch;
    if (ab != ba) {
      fail = 1;
      return;
    }
    if (!ab) return;
    int32_t x = find(node(groupOf(a))), y = find(node(groupOf(b)));
    if (x != y) up[(size_t)std::max(x, y)] = std::min(x, y);
  };
  auto clamp = [](int64_t v) { return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)); };
  std::vector<int32_t> inBoxes, inPaths;
  // The objects of ghost h whose bounds meet a window (given where the
  // ghost lies): its source's, found through the index moved back; the
  // ghosts of one source meet their neighbours alike, so each window
  // relative to the source is looked up once.
  std::map<std::array<int64_t, 5>, std::vector<int32_t>> nearSource;
  auto ghostObjects = [&](size_t h, const Bounds& w, std::vector<Obj>& out) {
    const CktGhost& k = sd.ghosts[h];
    out.clear();
    std::array<int64_t, 5> key{k.src, w.l - k.dx, w.b - k.dy, w.r - k.dx, w.t - k.dy};
    auto it = nearSource.find(key);
    if (it == nearSource.end()) {
      const SeedBlock& b = sd.blocks[(size_t)k.src];
      std::vector<int32_t> codes;
      IndexQuery(st, clamp(key[1]), clamp(key[2]), clamp(key[3]), clamp(key[4]), inBoxes, inPaths);
      for (int32_t i : inBoxes)
        if (i >= b.box0 && i < b.box1) codes.push_back(i);
      for (int32_t i : inPaths)
        if (i >= b.path0 && i < b.path1) codes.push_back(-i);
      it = nearSource.emplace(key, std::move(codes)).first;
    }
    for (int32_t code : it->second) out.push_back(Obj{code, k.dx, k.dy, (int64_t)h});
  };
  auto cut = [](const Bounds& a, const Bounds& b) {
    return Bounds{std::max(a.l, b.l), std::max(a.b, b.b), std::min(a.r, b.r), std::min(a.t, b.t)};
  };
  // The ghosts' areas in a grid: each object of the store that takes part
  // is looked for among the ghosts whose area its bounds meet.
  std::vector<Span> areas;
  for (size_t h : touching) {
    const CktGhost& k = sd.ghosts[h];
    areas.push_back(Span{k.l, k.b, k.r, k.t});
  }
  SpanGrid grid(areas);
  std::vector<int32_t> stamp(touching.size(), 0);
  int32_t round = 0;
  std::vector<Obj> near, other;
  auto storeObject = [&](int32_t code) {
    if (layerOf(code) == -1) return 1;
    Bounds x = boundsOf(Obj{code, 0, 0, -1});
    Span q{x.l, x.b, x.r, x.t};
    round++;
    return grid.Each(q, [&](size_t a) {
      if (stamp[a] == round || !SpanMeets(areas[a], q)) return 1;
      stamp[a] = round;
      Bounds w = cut(x, Bounds{areas[a].l, areas[a].b, areas[a].r, areas[a].t});
      ghostObjects(touching[a], w, near);
      for (const Obj& o : near) pair(o, Obj{code, 0, 0, -1});
      return fail || CktStopped(st) ? 0 : 1;
    });
  };
  for (int32_t i = 1; i <= nb; i++)
    if (g.br[i] >= g.bl[i] && g.bt[i] >= g.bb[i] && !storeObject(i)) return 0;
  for (int32_t i = 1; i <= np; i++)
    if (g.pl[i] <= g.pr[i] && !storeObject(-i)) return 0;
  // Ghosts against each other where their areas meet.
  for (size_t i = 0; i < touching.size(); i++) {
    round++;
    stamp[i] = round;
    int ok = grid.Each(areas[i], [&](size_t j) {
      if (stamp[j] == round || !SpanMeets(areas[i], areas[j])) return 1;
      stamp[j] = round;
      if (j < i) return 1;  // the pair was met from the other side
      Bounds w = cut(Bounds{areas[i].l, areas[i].b, areas[i].r, areas[i].t},
                     Bounds{areas[j].l, areas[j].b, areas[j].r, areas[j].t});
      ghostObjects(touching[j], w, other);
      std::vector<Obj> theirs(other);
      for (const Obj& y : theirs) {
        if (layerOf(y.code) == -1) continue;
        Bounds v = cut(boundsOf(y), w);
        if (v.l > v.r || v.b > v.t) continue;
        ghostObjects(touching[i], v, near);
        for (const Obj& x : near) pair(x, y);
        if (fail || CktStopped(st)) return 0;
      }
      return 1;
    });
    if (!ok) return 0;
  }
  // Each group so joined holds one real number, which it takes whole.
  std::vector<int32_t> real(up.size(), 0);
  auto realOf = [&](int64_t key) -> int32_t {
    if (key < ((int64_t)1 << 32)) return sd.number[(size_t)key];
    size_t gi = (size_t)(key >> 32) - 1;
    int32_t k = (int32_t)(key & 0xffffffff);
    for (const auto& r : sd.ghostReal[gi])
      if (r.first == k) return r.second;
    return 0;
  };
  for (size_t n = 0; n < up.size(); n++) {
    int32_t r = realOf(keyOf[n]), c = find((int32_t)n);
    if (!r) continue;
    if (real[(size_t)c] && real[(size_t)c] != r) return 0;
    real[(size_t)c] = r;
  }
  std::vector<int32_t> storeRoot(up.size(), 0);  // per joined group: a store root in it
  for (size_t n = 0; n < up.size(); n++)
    if (keyOf[n] < ((int64_t)1 << 32)) storeRoot[(size_t)find((int32_t)n)] = 1;
  // A joined group with no real number takes the virtual number nearest
  // zero of its members, which the store's objects then hold; one of
  // ghosts alone would have to be counted among theirs.
  for (size_t n = 0; n < up.size(); n++)
    if (!real[(size_t)find((int32_t)n)] && !storeRoot[(size_t)find((int32_t)n)]) return 0;
  std::fill(storeRoot.begin(), storeRoot.end(), 0);
  std::vector<int32_t> joinedOf(up.size(), -1);
  for (size_t n = 0; n < up.size(); n++) {
    int64_t key = keyOf[n];
    int32_t c = find((int32_t)n), r = real[(size_t)c];
    if (key < ((int64_t)1 << 32)) {
      int32_t root = (int32_t)key;
      sd.number[(size_t)root] = r;
      if (storeRoot[(size_t)c]) GroupsJoin(sd.parent, storeRoot[(size_t)c], root);
      else storeRoot[(size_t)c] = root;
      continue;
    }
    size_t gi = (size_t)(key >> 32) - 1;
    int32_t k = (int32_t)(key & 0xffffffff);
    if (!r) {
      if (joinedOf[(size_t)c] < 0) {
        joinedOf[(size_t)c] = (int32_t)sd.joined.size();
        sd.joined.emplace_back();
      }
      sd.joined[(size_t)joinedOf[(size_t)c]].groups.emplace_back(gi, k);
      sd.ghostJoined[gi].emplace_back(k, joinedOf[(size_t)c]);
      continue;
    }
    auto& reals = sd.ghostReal[gi];
    int known = 0;
    for (const auto& e : reals) known |= e.first == k;
    if (!known) reals.emplace_back(k, r);
  }
  GroupsFlatten(sd.parent);
  for (size_t n = 0; n < up.size(); n++)
    if (keyOf[n] < ((int64_t)1 << 32)) sd.number[(size_t)sd.parent[(size_t)keyOf[n]]] = real[(size_t)find((int32_t)n)];
  for (size_t c = 0; c < up.size(); c++)
    if (joinedOf[c] >= 0) sd.joined[(size_t)joinedOf[c]].root = sd.parent[(size_t)storeRoot[c]];
  for (size_t n = 0; n < up.size(); n++) {
    int32_t c = find((int32_t)n);
    if (keyOf[n] >= ((int64_t)1 << 32) && storeRoot[(size_t)c])
      sd.joinedRoot[keyOf[n]] = sd.parent[(size_t)storeRoot[(size_t)c]];
  }
  sd.codes.clear();
  return 1;
}

int32_t GhostAt(CktState& st, int32_t x, int32_t y) {
  Seed& sd = st.trace->seed;
  if (sd.ghosts.empty()) return -1;
  auto cellOf = [&](int64_t v, int64_t lo, int64_t hi) {
    int64_t c = (v - lo) * sd.gridSide / (hi - lo + 1);
    return (int)std::max<int64_t>(0, std::min<int64_t>(sd.gridSide - 1, c));
  };
  if (!sd.gridSide) {
    sd.gx0 = sd.gy0 = INT64_MAX;
    sd.gx1 = sd.gy1 = INT64_MIN;
    for (const CktGhost& g : sd.ghosts) {
      sd.gx0 = std::min(sd.gx0, g.l), sd.gy0 = std::min(sd.gy0, g.b);
      sd.gx1 = std::max(sd.gx1, g.r), sd.gy1 = std::max(sd.gy1, g.t);
    }
    int side = 1;
    while ((size_t)side * side < sd.ghosts.size() && side < 1024) side++;
    sd.gridSide = side;
    sd.gridHead.assign((size_t)side * side + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
      if (pass) {
        for (size_t c = 1; c < sd.gridHead.size(); c++) sd.gridHead[c] += sd.gridHead[c - 1];
        sd.gridItem.assign((size_t)sd.gridHead.back(), 0);
      }
      std::vector<int32_t> at(sd.gridHead);
      for (size_t k = 0; k < sd.ghosts.size(); k++) {
        const CktGhost& g = sd.ghosts[k];
        for (int cy = cellOf(g.b, sd.gy0, sd.gy1); cy <= cellOf(g.t, sd.gy0, sd.gy1); cy++)
          for (int cx = cellOf(g.l, sd.gx0, sd.gx1); cx <= cellOf(g.r, sd.gx0, sd.gx1); cx++) {
            size_t c = (size_t)cy * side + cx;
            if (!pass) sd.gridHead[c + 1]++;
            else sd.gridItem[(size_t)at[c]++] = (int32_t)k;
          }
      }
    }
  }
  if (x < sd.gx0 || x > sd.gx1 || y < sd.gy0 || y > sd.gy1) return -1;
  size_t c = (size_t)cellOf(y, sd.gy0, sd.gy1) * sd.gridSide + cellOf(x, sd.gx0, sd.gx1);
  for (int32_t i = sd.gridHead[c]; i < sd.gridHead[c + 1]; i++) {
    const CktGhost& g = sd.ghosts[(size_t)sd.gridItem[(size_t)i]];
    if (g.block < 0 && !g.touch && g.l <= x && x <= g.r && g.b <= y && y <= g.t) return sd.gridItem[(size_t)i];
  }
  return -1;
}

namespace {
// The key of a ghost's object in ghostNode; GhostGroupsPrepare takes it apart.
uint64_t GhostObjectKey(size_t ghost, int isPath, int32_t rel) {
  return ((uint64_t)ghost << 33) | ((uint64_t)(isPath ? 1 : 0) << 32) | (uint32_t)rel;
}
}  // namespace

int32_t* GhostObjectNode(CktState& st, size_t ghost, int isPath, int32_t rel) {
  return &st.trace->seed.ghostNode[GhostObjectKey(ghost, isPath, rel)];
}

int32_t GhostObjectNodeAt(CktState& st, size_t ghost, int isPath, int32_t rel) {
  auto it = st.trace->seed.ghostNode.find(GhostObjectKey(ghost, isPath, rel));
  return it == st.trace->seed.ghostNode.end() ? 0 : it->second;
}

void GhostRealsEach(CktState& st, void (*f)(void*, const CktGhost&, int32_t firstObj, int32_t& number), void* ctx) {
  Seed& sd = st.trace->seed;
  for (size_t gi = 0; gi < sd.ghostReal.size() && gi < sd.ghosts.size(); gi++) {
    const CktGhost& g = sd.ghosts[gi];
    if (g.block >= 0) continue;
    const Seed::Template& m = TemplateOf(sd, g);
    for (auto& r : sd.ghostReal[gi]) f(ctx, g, m.first[(size_t)r.first], r.second);
  }
}


int32_t GhostFinal(CktState& st, int32_t raw) {
  if (raw >= 0) return raw;
  int32_t v = GhostCondensedNumber(st, -(int64_t)raw);
  return v ? v : raw;
}

void NodeRelax(CktState& st, int a) {
  int own = st.nodes.useIndex && !st.trace->grid.built;
  if (own) IndexBuild(st);
  // Numbers changed since the last relaxation without the contacts seeing
  // it: every source is looked at afresh.
  if (st.trace->contacts.built) NodesMirror(st);
  auto walk = [&st](const PassSpec& p) { PassWalk(st, p.kind, p.level, p.merged, p.src, p.tgt); };
  do {
    st.nodes.cycleFlag = 0;
    for (int i = 0; i <= 6 && !CktStopped(st); i++) PassesOfLevel(st, a, i, 1, walk);
    if (a == 1) RemainStatus(st, VirtualNodesLeft(st));
    for (int n = 7; n >= 1 && !CktStopped(st); n--) PassesOfLevel(st, a, n, 0, walk);
    if (a == 1) RemainStatus(st, VirtualNodesLeft(st));
  } while (!CktStopped(st) && st.nodes.cycleFlag);
  NodesWriteBack(st);
  if (own) IndexDrop(st);
}

void LineTargets(CktState& st, int kind, int layer, int32_t s) {
  static std::vector<int32_t> boxes, paths;
  const EdgeSlot& w = st.scan.slot[0];
  int useIndex = st.nodes.useIndex && st.trace->grid.built;
  if (useIndex) IndexQueryTargets(st, w.left, w.bottom, w.right, w.top, 0, 0, layer & 0x1ff, boxes, paths);
  int32_t np = useIndex ? (int32_t)paths.size() : st.store->np;
  for (int32_t k = 0; k < np; k++) {
    if (CktStopped(st)) return;
    int32_t i = useIndex ? paths[k] : k + 1;
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word < 0 || (p->word & 0x1ff) != layer || p->width != 0 || p->node == s) continue;
    if (!LoadPathOutline(st, i, 1, 1, 1)) continue;
    if (LinesShareVertex(st, kind, s, i)) continue;
    if (VertexOnLine(st, kind, s, i, 0, 1)) continue;
    VertexOnLine(st, kind, s, i, 1, 0);
  }
}

void SchematicPasses(CktState& st, int kind) {
  int own = st.nodes.useIndex && !st.trace->grid.built;
  if (own) IndexBuild(st);
  char status[120];
  for (int p = 1; p <= 99 && !CktStopped(st); p++) {
    snprintf(status, sizeof status, kind == 0 ? "Connecting Schematic Real Nodes ... Pass %d"
                                              : "Connecting Schematic Virtual Nodes ... Pass %d", p);
    StatusLine(st, status, 0);
    st.nodes.passFlag = 0;
    for (int32_t v = 1; v <= st.store->np; v++) {
      if (AbortPoll(st, 0) || CktStopped(st)) break;
      CktPath* pr = PathRec(st, v);
      if (!pr) break;
      if (pr->word < 0 || PathIsArea(st, v)) continue;
      int layer = pr->word & 0x1ff;
      if (!ConductorLayer(st, layer)) continue;
      int32_t s = pr->node;
      if (kind == 0 ? s <= 0 : s >= 0) continue;
      if (!LoadPathOutline(st, v, 0, 0, 1)) continue;
      LineTargets(st, kind, layer, s);
    }
    if (!st.nodes.passFlag) break;
  }
  if (own) IndexDrop(st);
}

// Counted after every sweep of the relaxation: one mark per number (the
// virtual numbers are dense from -1 down) instead of sorting them all.
int32_t VirtualNodesLeft(CktState& st) {
  static std::vector<uint8_t> mark;
  static std::vector<int32_t> seen;
  seen.clear();
  int32_t lowest = 0;
  auto note = [&](int32_t n) {
    if (n >= 0) return;
    seen.push_back(n);
    lowest = std::min(lowest, n);
  };
  if (st.trace->contacts.live) {
    for (size_t id = 1; id < st.trace->contacts.node.size(); id++) note(st.trace->contacts.node[id]);
  } else {
    CktBox* b = nullptr;
    for (int32_t i = 1; i <= st.store->nb; i++) {
      b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
      if (!b) break;
      note(b->node);
    }
    for (int32_t i = 1; i <= st.store->np; i++) {
      CktPath* p = PathRec(st, i);
      if (!p) break;
      if (p->word >= 0) note(p->node);
    }
  }
  int64_t range = -(int64_t)lowest;
  if (range > 4 * (int64_t)seen.size() + 1024) {
    std::sort(seen.begin(), seen.end());
    return (int32_t)(std::unique(seen.begin(), seen.end()) - seen.begin());
  }
  mark.assign((size_t)range + 1, 0);
  int32_t count = 0;
  for (int32_t n : seen) {
    uint8_t& m = mark[(size_t)(-(int64_t)n)];
    count += !m;
    m = 1;
  }
  return count;
}

}  // namespace ckt
