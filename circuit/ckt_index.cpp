// The grid index of the objects' bounds: which boxes and paths of the
// store meet a window, on all layers or on the layers of a pass, and the
// areas of placed blocks that answer a cell's few point searches without
// filling the grid.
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
#include "ckt_trace_state.h"

namespace ckt {

namespace {

void LayerGridMake(CktState& st, int layer);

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

}  // namespace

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

namespace {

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

int IndexBuilt(CktState& st) { return st.trace->grid.built; }

void IndexQueryPoint(CktState& st, int32_t x, int32_t y, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  IndexQuery(st, x, y, x, y, boxes, paths);
}

}  // namespace ckt
