#include "cellwalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "namecheck.h"
#include "orient.h"
#include "satutil.h"

namespace {

// Lists each entry (four bounds in bb: left, bottom, right, top) in every
// cell of a g x g grid from (x0, y0) with cells cw x ch that it covers, as
// number i + base, in entry order within each grid cell.
template <typename T>
void GridFill(const T* bb, int32_t n, int g, int64_t x0, int64_t y0, int64_t cw, int64_t ch, int32_t base,
              std::vector<int32_t>& start, std::vector<int32_t>& items) {
  auto col = [&](int64_t v) { return (int)std::max<int64_t>(0, std::min<int64_t>(g - 1, (v - x0) / cw)); };
  auto row = [&](int64_t v) { return (int)std::max<int64_t>(0, std::min<int64_t>(g - 1, (v - y0) / ch)); };
  start.assign((size_t)g * g + 1, 0);
  for (int32_t i = 0; i < n; ++i) {
    const T* o = &bb[(size_t)i * 4];
    for (int v = row(o[1]); v <= row(o[3]); ++v)
      for (int u = col(o[0]); u <= col(o[2]); ++u) start[(size_t)v * g + u + 1]++;
  }
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  items.assign((size_t)start.back(), 0);
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  for (int32_t i = 0; i < n; ++i) {
    const T* o = &bb[(size_t)i * 4];
    for (int v = row(o[1]); v <= row(o[3]); ++v)
      for (int u = col(o[0]); u <= col(o[2]); ++u) items[(size_t)fill[(size_t)v * g + u]++] = i + base;
  }
}

// An entry's bounds o clamped to 32 bits and kept in bb, the whole's
// bounds (l, b, r, t) widened to the clamped ones.
void BoundsKeep(int64_t o[4], int32_t* bb, int64_t* l, int64_t* b, int64_t* r, int64_t* t) {
  for (int k = 0; k < 4; ++k) {
    o[k] = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, o[k]));
    bb[k] = (int32_t)o[k];
  }
  *l = std::min(*l, o[0]);
  *b = std::min(*b, o[1]);
  *r = std::max(*r, o[2]);
  *t = std::max(*t, o[3]);
}

// Hands each(i) every entry listed in the grid cells of index x (gx x gy of
// them) that the area (ax0, ay0)..(ax1, ay1) meets, once, whole grid cells
// one beyond the area on every side so that an entry touching the area's
// edge is never missed; stops when each returns false.
template <typename Index, typename Each>
void GridMeet(Index& x, int gx, int gy, int64_t ax0, int64_t ay0, int64_t ax1, int64_t ay1, Each each) {
  int64_t u0 = std::max<int64_t>((ax0 - x.x0) / x.cw - 1, 0), u1 = std::min<int64_t>((ax1 - x.x0) / x.cw + 1, gx - 1);
  int64_t v0 = std::max<int64_t>((ay0 - x.y0) / x.ch - 1, 0), v1 = std::min<int64_t>((ay1 - x.y0) / x.ch + 1, gy - 1);
  if (++x.epoch == 0) {
    std::fill(x.stamp.begin(), x.stamp.end(), 0);
    x.epoch = 1;
  }
  for (int64_t v = v0; v <= v1; ++v)
    for (int64_t u = u0; u <= u1; ++u) {
      size_t k = (size_t)v * gx + (size_t)u;
      for (int32_t q = x.start[k]; q < x.start[k + 1]; ++q) {
        int32_t i = x.items[(size_t)q];
        if (x.stamp[(size_t)i] == x.epoch) continue;
        x.stamp[(size_t)i] = x.epoch;
        if (!each(i)) return;
      }
    }
}


const double kPi = 3.14159265358979323846;

bool Stopped(const CellWalk& w) { return w.stopped && w.stopped(w.user); }

void ReadError(CellWalk& w, const char* cell, int code) {
  if (w.readError) w.readError(w.user, cell, code);
}

bool NameOk(CellWalk& w, const char* cell) { return !w.nameReadable || w.nameReadable(w.user, cell); }

void Orient(int code, int64_t* x, int64_t* y) {
  if ((code & 7) == 0) return;
  int64_t ox, oy;
  OrientPoint(code, *x, *y, &ox, &oy);
  *x = ox;
  *y = oy;
}

void IndexBuild(CellWalk& w, int cell, CwObjIndex& x) {
  const CwCellSource* s = w.src;
  x.cell = cell;
  x.nb = s->boxCount(s->ctx);
  x.np = s->pathCount(s->ctx);
  int32_t n = x.nb + x.np;
  // Bounds kept in 32 bits (clamped) to keep the index small.
  std::vector<int32_t> bb((size_t)n * 4);
  int64_t o[4];
  int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
  CwBoxRec bx;
  CwPathRec p;
  for (int32_t i = 0; i < n; ++i) {
    if (i < x.nb) {
      s->box(s->ctx, i + 1, &bx);
      o[0] = std::min(bx.l, bx.r);
      o[1] = std::min(bx.b, bx.t);
      o[2] = std::max(bx.l, bx.r);
      o[3] = std::max(bx.b, bx.t);
    } else {
      s->path(s->ctx, i - x.nb + 1, &p);
      int64_t m = p.width < 0 ? -(int64_t)p.width : p.width;
      o[0] = o[1] = INT64_MAX / 4;
      o[2] = o[3] = INT64_MIN / 4;
      for (int k = 0; k < p.nv && p.xy; ++k) {
        o[0] = std::min<int64_t>(o[0], p.xy[2 * k] - m);
        o[1] = std::min<int64_t>(o[1], p.xy[2 * k + 1] - m);
        o[2] = std::max<int64_t>(o[2], p.xy[2 * k] + m);
        o[3] = std::max<int64_t>(o[3], p.xy[2 * k + 1] + m);
      }
      if (p.nv < 1 || !p.xy) o[0] = o[1] = o[2] = o[3] = 0;
    }
    BoundsKeep(o, &bb[(size_t)i * 4], &l, &b, &r, &t);
  }
  if (n == 0) l = b = r = t = 0;
  int g = (int)std::sqrt((double)n / 4.0);
  g = std::max(1, std::min(g, 1024));
  x.gx = x.gy = g;
  x.x0 = l;
  x.y0 = b;
  x.cw = std::max<int64_t>(1, (r - l) / g + 1);
  x.ch = std::max<int64_t>(1, (t - b) / g + 1);
  GridFill(bb.data(), n, g, x.x0, x.y0, x.cw, x.ch, 0, x.start, x.items);
  x.stamp.assign((size_t)n, 0);
  x.epoch = 0;
}

void InverseXform(const CellWalk& w, int depth, int64_t* px, int64_t* py) {
  *px -= w.offX;
  *py -= w.offY;
  for (int n = 0; n <= depth; ++n) Orient(OrientInverse(w.stack[n].orient), px, py);
}

void MapAllObjects(CellWalk& w, int depth) {
  const CwCellSource* s = w.src;
  CwBoxRec b;
  CwPathRec p;
  if (w.objects && w.objects->cell == w.loadedCell && w.objects->cell != 0 && w.objects->gx > 0) {
    CwObjIndex& x = *w.objects;
    // The area in the cell's own coordinates.
    int64_t ax0 = w.areaL, ay0 = w.areaB, ax1 = w.areaR, ay1 = w.areaT;
    InverseXform(w, depth, &ax0, &ay0);
    InverseXform(w, depth, &ax1, &ay1);
    if (ax0 > ax1) std::swap(ax0, ax1);
    if (ay0 > ay1) std::swap(ay0, ay1);
    GridMeet(x, x.gx, x.gy, ax0, ay0, ax1, ay1, [&](int32_t i) {
      if (Stopped(w)) return false;
      if (i < x.nb) {
        s->box(s->ctx, i + 1, &b);
        w.box(w.user, b, depth);
      } else {
        s->path(s->ctx, i - x.nb + 1, &p);
        w.path(w.user, p, depth);
      }
      return true;
    });
    return;
  }
  int32_t nb = s->boxCount(s->ctx);
  for (int32_t i = 1; i <= nb && !Stopped(w); ++i) {
    s->box(s->ctx, i, &b);
    w.box(w.user, b, depth);
  }
  int32_t np = s->pathCount(s->ctx);
  for (int32_t i = 1; i <= np && !Stopped(w); ++i) {
    s->path(s->ctx, i, &p);
    w.path(w.user, p, depth);
  }
}

bool LoadObjects(CellWalk& w, int cell, const char* name) {
  if (cell == w.loadedCell) return true;
  w.loadedCell = 0;
  if (w.unread.count(cell) || w.src->readObjects(w.src->ctx, name) != 0) {
    ReadError(w, name, CW_STOP_BP_READ);
    return false;
  }
  w.loadedCell = cell;
  if (w.src->kept && w.src->kept(w.src->ctx, -1)) {
    // The same records for the rest of the walk's life: one index each.
    auto at = w.keptObjects.find(cell);
    if (at == w.keptObjects.end()) {
      at = w.keptObjects.emplace(cell, CwObjIndex()).first;
      IndexBuild(w, cell, at->second);
    }
    w.objects = &at->second;
  } else {
    IndexBuild(w, cell, w.index);
    w.objects = &w.index;
  }
  return true;
}

// Below this many instances a list is walked whole.
enum { INST_INDEX_MIN = 64 };

// Instance i's placed reach in the coordinates of the cell whose list it
// is: what its cell was learnt to draw (its listed extents when nothing
// was learnt) turned by its orientation, moved to it.
void InstExtents(const CellWalk& w, int level, int32_t i, int64_t o[4]) {
  const CwCellSource* s = w.src;
  CwInstRec in = {0, 0, 0};
  s->inst(s->ctx, level, i, &in);
  int cell = (int)(in.word & 0x3fff);
  int64_t l = 0, b = 0, r = 0, t = 0;
  const CwLearnt* k = CwLearntOf(w, cell);
  if (k && k->state == 2) {
    l = k->l;
    b = k->b;
    r = k->r;
    t = k->t;
  } else {
    CwCellInfo info;
    std::memset(&info, 0, sizeof info);
    if (cell != 0 && s->cellInfo(s->ctx, cell, &info) == 0) {
      l = info.l;
      b = info.b;
      r = info.r;
      t = info.t;
    }
  }
  int orient = (int)((in.word >> 17) & 7);
  Orient(orient, &l, &b);
  Orient(orient, &r, &t);
  o[0] = std::min(l, r) + in.x;
  o[1] = std::min(b, t) + in.y;
  o[2] = std::max(l, r) + in.x;
  o[3] = std::max(b, t) + in.y;
}

void InstIndexBuild(const CellWalk& w, int level, int32_t n, CwInstIndex& x) {
  x = CwInstIndex();
  x.n = n;
  // Extents kept in 32 bits (clamped) while the grid is filled: a clamped
  // extent still lands in the grid's edge cells, where an area beyond it
  // looks too.
  std::vector<int32_t> bb((size_t)n * 4);
  int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
  for (int32_t i = 0; i < n; ++i) {
    int64_t o[4];
    InstExtents(w, level, i + 1, o);
    BoundsKeep(o, &bb[(size_t)i * 4], &l, &b, &r, &t);
  }
  int g = (int)std::sqrt((double)n / 2.0);
  g = std::max(1, std::min(g, 2048));
  x.g = g;
  x.x0 = l;
  x.y0 = b;
  x.cw = std::max<int64_t>(1, (r - l) / g + 1);
  x.ch = std::max<int64_t>(1, (t - b) / g + 1);
  GridFill(bb.data(), n, g, x.x0, x.y0, x.cw, x.ch, 1, x.start, x.items);
  x.stamp.assign((size_t)n + 1, 0);
}

// The instances of bank d (the list of `cell`) that may meet the area, in
// list order, into w.meets[d]; false when the whole list is to be walked. The
// area goes into the cell's coordinates by the placements of levels 0..d-1;
// every candidate still gets the exact test of the walk.
bool InstNear(CellWalk& w, int d, int cell, int32_t n) {
  const CwCellSource* s = w.src;
  if (n < INST_INDEX_MIN || !s->kept || !s->kept(s->ctx, d)) return false;
  CwInstIndex& x = w.keptInsts[cell];
  if (x.n != n || x.g == 0) InstIndexBuild(w, d, n, x);
  int64_t ax0 = w.areaL, ay0 = w.areaB, ax1 = w.areaR, ay1 = w.areaT;
  int64_t sx = 0, sy = 0;
  for (int k = 0; k < d; ++k) {
    sx += w.stack[k].x;
    sy += w.stack[k].y;
  }
  ax0 -= sx;
  ax1 -= sx;
  ay0 -= sy;
  ay1 -= sy;
  for (int k = 0; k < d; ++k) {
    int inv = OrientInverse(w.stack[k].orient);
    Orient(inv, &ax0, &ay0);
    Orient(inv, &ax1, &ay1);
  }
  if (ax0 > ax1) std::swap(ax0, ax1);
  if (ay0 > ay1) std::swap(ay0, ay1);
  std::vector<int32_t>& meets = w.meets[d];
  meets.clear();
  GridMeet(x, x.g, x.g, ax0, ay0, ax1, ay1, [&](int32_t i) {
    meets.push_back(i);
    return true;
  });
  std::sort(meets.begin(), meets.end());
  return true;
}

void SetOffset(CellWalk& w, int depth) {
  w.offX = w.offY = 0;
  for (int n = 0; n <= depth; ++n) {
    w.offX += w.stack[n].x;
    w.offY += w.stack[n].y;
  }
}

void PlaceStackPush(CellWalk& w, int d, int32_t i) {
  int64_t reach[4];
  CwPlaceFetch(w, d, i, nullptr, reach);
  w.inArea = reach[2] >= w.areaL && reach[0] <= w.areaR && reach[1] <= w.areaT && reach[3] >= w.areaB;
}

void MapInstances(CellWalk& w, int d, int cell) {
  const CwCellSource* s = w.src;
  // With an index only the placements near the area are tested, in the same
  // order as the whole list would be: the others would fail the test.
  bool indexed = InstNear(w, d, cell, s->instCount(s->ctx, d));
  size_t at = 0;
  for (int32_t i = 1;; ++i) {
    if (indexed) {
      if (at >= w.meets[d].size()) break;
      i = w.meets[d][at++];
    }
    if (i > s->instCount(s->ctx, d)) break;
    PlaceStackPush(w, d, i);
    CwPlace& e = w.stack[d];
    if (!w.inArea) continue;
    if (e.rank <= 0) {
      // Nothing to draw it by: said through the count, not dropped unseen.
      w.skippedAt.insert((int64_t)cell << 32 | (uint32_t)i);
      continue;
    }
    // A subtree deeper than the levels left is the walk's to report, whatever
    // the tool would pass by: only one that fits (a rank r cell reaches r - 1
    // levels below it; the sources' layers never let one whose ranks do not
    // fall be passed by) is offered.
    if (w.enter && d + e.rank <= CW_LEVELS && w.enter(w.user, d)) {
      if (Stopped(w)) break;
      continue;
    }
    CwCellInfo info;
    std::memset(&info, 0, sizeof info);
    s->cellInfo(s->ctx, e.cell, &info);
    if (!NameOk(w, e.name)) break;
    if (CwPlaces(w, e.cell, info)) {
      if (d + 1 >= CW_LEVELS || w.unread.count(e.cell) || s->readInstances(s->ctx, e.name, d + 1) != 0) {
        ReadError(w, e.name, CW_STOP_C_READ);
        break;
      }
      MapInstances(w, d + 1, e.cell);
    }
    if (Stopped(w)) break;
    if (!LoadObjects(w, e.cell, e.name)) break;
    SetOffset(w, d);
    if (!w.placed || !w.placed(w.user, d)) MapAllObjects(w, d);
    if (Stopped(w)) break;
  }
}

}  // namespace

namespace {

// Extents l, b, r, t of a cell placed at level d into main-cell
// coordinates, ordered, into box.
void PlacedBox(const CellWalk& w, int d, int64_t l, int64_t b, int64_t r, int64_t t, int64_t box[4]) {
  for (int n = d; n >= 0; --n) {
    int o = w.stack[n].orient;
    if (o) {
      Orient(o, &l, &b);
      Orient(o, &r, &t);
    }
  }
  int64_t sx = 0, sy = 0;
  for (int n = 0; n <= d; ++n) {
    sx += w.stack[n].x;
    sy += w.stack[n].y;
  }
  l += sx;
  r += sx;
  b += sy;
  t += sy;
  if (l > r) std::swap(l, r);
  if (b > t) std::swap(b, t);
  box[0] = l;
  box[1] = b;
  box[2] = r;
  box[3] = t;
}

}  // namespace

int CwPlaceFetch(CellWalk& w, int d, int32_t i, int64_t box[4], int64_t reach[4]) {
  const CwCellSource* s = w.src;
  CwInstRec in = {0, 0, 0};
  s->inst(s->ctx, d, i, &in);
  CwPlace& e = w.stack[d];
  CwCellInfo info;
  std::memset(&info, 0, sizeof info);
  e.cell = (int)(in.word & 0x3fff);
  int known = e.cell != 0 && s->cellInfo(s->ctx, e.cell, &info) == 0;
  if (!known) info.rank = 0;
  e.rank = info.rank & 0x1f;
  const CwLearnt* k = known ? CwLearntOf(w, e.cell) : nullptr;
  if (k && k->state == 2) e.rank = k->rank;
  e.orient = (int)((in.word >> 17) & 7);
  std::memcpy(e.name, info.name, sizeof e.name);
  e.name[32] = 0;
  int64_t x = in.x, y = in.y;
  for (int n = d - 1; n >= 0; --n) Orient(w.stack[n].orient, &x, &y);
  e.x = x;
  e.y = y;
  e.l = info.l;
  e.b = info.b;
  e.r = info.r;
  e.t = info.t;
  if (box) PlacedBox(w, d, e.l, e.b, e.r, e.t, box);
  if (reach) {
    if (k && k->state == 2)
      PlacedBox(w, d, k->l, k->b, k->r, k->t, reach);
    else
      PlacedBox(w, d, e.l, e.b, e.r, e.t, reach);
  }
  return known;
}

void CwForget(CellWalk& w) {
  w.loadedCell = 0;
  w.index = CwObjIndex();
  w.objects = nullptr;
  w.keptObjects.clear();
  w.keptInsts.clear();
  w.skippedAt.clear();
  w.learnt.clear();
  w.listWrong.clear();
  w.unread.clear();
}

int64_t CwSkipped(const CellWalk& w) { return (int64_t)w.skippedAt.size(); }

int64_t CwNearest(double v) { return (int64_t)(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)); }

void CwPathBounds(const CwPathRec& p, int32_t maxv, int64_t* l, int64_t* b, int64_t* r, int64_t* t) {
  int32_t nv = std::min(p.nv, maxv);
  *l = *r = p.xy[0];
  *b = *t = p.xy[1];
  for (int32_t i = 1; i < nv; ++i) {
    *l = std::min<int64_t>(*l, p.xy[2 * i]);
    *r = std::max<int64_t>(*r, p.xy[2 * i]);
    *b = std::min<int64_t>(*b, p.xy[2 * i + 1]);
    *t = std::max<int64_t>(*t, p.xy[2 * i + 1]);
  }
}

void CwCorners(const CellWalk& w, int depth, int64_t* l, int64_t* b, int64_t* r, int64_t* t) {
  for (int n = depth; n >= 0; --n) {
    int o = w.stack[n].orient;
    if (o) {
      Orient(o, l, b);
      Orient(o, r, t);
    }
  }
  if (*l > *r) std::swap(*l, *r);
  if (*b > *t) std::swap(*b, *t);
  *l += w.offX;
  *r += w.offX;
  *b += w.offY;
  *t += w.offY;
}

void CwPoint(const CellWalk& w, int depth, int64_t* x, int64_t* y) {
  for (int n = depth; n >= 0; --n) Orient(w.stack[n].orient, x, y);
  *x += w.offX;
  *y += w.offY;
}

void CwWalk(CellWalk& w) {
  const CwCellSource* s = w.src;
  if (!s) return;
  CwCellInfo info;
  std::memset(&info, 0, sizeof info);
  if (s->cellInfo(s->ctx, w.mainCell, &info) != 0) {
    ReadError(w, "?", CW_STOP_BP_READ);
    return;
  }
  if (!NameOk(w, info.name)) return;
  CwLearn(w, w.mainCell);
  if (CwPlaces(w, w.mainCell, info)) {
    if (w.unread.count(w.mainCell) || s->readInstances(s->ctx, info.name, 0) != 0) {
      ReadError(w, info.name, CW_STOP_C_READ);
      return;
    }
    MapInstances(w, 0, w.mainCell);
  }
  if (Stopped(w)) return;
  if (!LoadObjects(w, w.mainCell, info.name)) return;
  w.offX = w.offY = 0;
  MapAllObjects(w, -1);
}

void CwPathOutline(CwJoin* join, int64_t a, bool first, bool hasNext, bool extended, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, int64_t x2, int64_t y2, void (*put)(void* ctx, int64_t x, int64_t y),
                   void* ctx) {
  auto store = [&](double x, double y) { put(ctx, CwNearest(x), CwNearest(y)); };
  double t = (x1 == x0) ? (y1 > y0 ? kPi / 2 : -kPi / 2) : std::atan2((double)(y1 - y0), (double)(x1 - x0));
  double u = a * std::sin(t), v = a * std::cos(t);
  if (first) {
    int64_t rx = CwNearest(x0 + u), ry = CwNearest(y0 - v);
    int64_t lx = CwNearest(x0 - u), ly = CwNearest(y0 + v);
    if (extended) {
      put(ctx, CwNearest(rx - v), CwNearest(ry - u));
      put(ctx, CwNearest(lx - v), CwNearest(ly - u));
    } else {
      put(ctx, rx, ry);
      put(ctx, lx, ly);
    }
  } else if (join->mark) {
    double g = join->sign;
    store(x0 + u - g * v, y0 - v - g * u);
    store(x0 - u + g * v, y0 + v + g * u);
    join->mark = 0;
  }
  if (!hasNext) {
    int64_t rx = CwNearest(x1 + u), ry = CwNearest(y1 - v);
    int64_t lx = CwNearest(x1 - u), ly = CwNearest(y1 + v);
    if (extended) {
      put(ctx, CwNearest(rx + v), CwNearest(ry + u));
      put(ctx, CwNearest(lx + v), CwNearest(ly + u));
    } else {
      put(ctx, rx, ry);
      put(ctx, lx, ly);
    }
    return;
  }
  double t2 = (x2 == x1) ? (y2 > y1 ? kPi / 2 : -kPi / 2) : std::atan2((double)(y2 - y1), (double)(x2 - x1));
  double h = (t2 - t) / 2, D, g;
  if (std::cos(h) == 0) {
    g = 0;
    D = 2.0 * a;
  } else {
    D = a * std::sin(h) / std::cos(h);
    g = D > 0 ? 1 : (D < 0 ? -1 : 0);
  }
  if (std::fabs(D) > a) {
    D = a * g;
    join->mark = 1;
    join->sign = g;
  }
  store(x1 + u + D * std::cos(t), y1 - v + D * std::sin(t));
  store(x1 - u - D * std::cos(t), y1 + v - D * std::sin(t));
}

void CwPathPieces(int64_t h, bool extended, const int64_t* x, const int64_t* y, int n,
                  void (*piece)(void* ctx, const int64_t* px, const int64_t* py, int np), void* ctx) {
  auto angle = [&](int k) {
    return (x[k + 1] == x[k]) ? (y[k + 1] > y[k] ? kPi / 2 : -kPi / 2)
                              : std::atan2((double)(y[k + 1] - y[k]), (double)(x[k + 1] - x[k]));
  };
  auto put = [&](const double* px, const double* py, int np) {
    int64_t qx[6], qy[6];
    for (int j = 0; j < np; ++j) {
      qx[j] = CwNearest(px[j]);
      qy[j] = CwNearest(py[j]);
    }
    qx[np] = qx[0];
    qy[np] = qy[0];
    piece(ctx, qx, qy, np + 1);
  };
  double a = (double)h;
  for (int k = 0; k + 1 < n; ++k) {
    double t = angle(k), c = std::cos(t), s = std::sin(t);
    double nx = a * s, ny = -a * c;  // right-hand normal
    double x0 = (double)x[k], y0 = (double)y[k], x1 = (double)x[k + 1], y1 = (double)y[k + 1];
    if (extended && k == 0) {
      x0 -= a * c;
      y0 -= a * s;
    }
    if (extended && k + 2 == n) {
      x1 += a * c;
      y1 += a * s;
    }
    const double rx[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx}, ry[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
    put(rx, ry, 4);
    if (k + 2 >= n) break;
    // The corner at vertex k + 1: the same half turn, mitre length and bevel
    // rule as the outline; g tells the outer side (right when positive).
    double t2 = angle(k + 1), c2 = std::cos(t2), s2 = std::sin(t2);
    double half = (t2 - t) / 2, d, g;
    if (std::cos(half) == 0) {
      g = 0;
      d = 2.0 * a;
    } else {
      d = a * std::sin(half) / std::cos(half);
      g = d > 0 ? 1 : (d < 0 ? -1 : 0);
    }
    double px = (double)x[k + 1], py = (double)y[k + 1];
    double n2x = a * s2, n2y = -a * c2;
    if (std::fabs(d) > a && g == 0) {
      // Straight back: the end is squared off over the whole width.
      const double wx[4] = {px + nx, px + nx + a * c, px - nx + a * c, px - nx};
      const double wy[4] = {py + ny, py + ny + a * s, py - ny + a * s, py - ny};
      put(wx, wy, 4);
    } else if (std::fabs(d) > a) {
      const double wx[5] = {px, px + g * nx, px + g * nx + a * c, px + g * n2x - a * c2, px + g * n2x};
      const double wy[5] = {py, py + g * ny, py + g * ny + a * s, py + g * n2y - a * s2, py + g * n2y};
      put(wx, wy, 5);
    } else if (g != 0) {
      double e = std::fabs(d);
      const double wx[4] = {px, px + g * nx, px + g * nx + e * c, px + g * n2x};
      const double wy[4] = {py, py + g * ny, py + g * ny + e * s, py + g * n2y};
      put(wx, wy, 4);
    }
  }
}

namespace {

// First column whose centre lies strictly right of the edge A-B at the
// centre line of row r, for cells of m units, clamped to -1 .. cols + 1.
int64_t ExactColumn(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t r, int64_t m, int64_t cols) {
  int64_t c;
  if (xa == xb) {
    c = FloorDiv(2 * xa - m, 2 * m) + 1;
  } else {
    int64_t d = yb - ya, ym = (2 * r + 1) * m;  // twice the centre line
    const int64_t kSafe = (int64_t)1 << 29;
    if (std::llabs(xa) < kSafe && std::llabs(xb) < kSafe && std::llabs(ya) < kSafe && std::llabs(yb) < kSafe &&
        ym < kSafe) {
      // The crossing less half a cell, in cells: n / q exactly.
      int64_t n = (2 * xa - m) * d + (xb - xa) * (ym - 2 * ya), q = 2 * m * d;
      if (q < 0) {
        n = -n;
        q = -q;
      }
      c = FloorDiv(n, q) + 1;
    } else {
      long double x = (long double)xa + (long double)(xb - xa) * (long double)(ym - 2 * ya) / (2.0L * d);
      long double k = std::floor((x - 0.5L * m) / m) + 1;
      c = k < -1 ? -1 : (k > cols + 1 ? cols + 1 : (int64_t)k);
    }
  }
  return std::max<int64_t>(-1, std::min<int64_t>(c, cols + 1));
}

}  // namespace

int CwPieceBox(const int64_t* X, const int64_t* Y, int n, int64_t* l, int64_t* b, int64_t* r, int64_t* t) {
  if (n != 5 || !((X[0] == X[1] && Y[1] == Y[2] && X[2] == X[3] && Y[3] == Y[0]) ||
                  (Y[0] == Y[1] && X[1] == X[2] && Y[2] == Y[3] && X[3] == X[0])))
    return 0;
  *l = std::min(X[0], X[2]);
  *r = std::max(X[0], X[2]);
  *b = std::min(Y[0], Y[2]);
  *t = std::max(Y[0], Y[2]);
  return 1;
}

void CwPieceCells(int64_t m, int64_t rows, int64_t cols, const int64_t* X, const int64_t* Y, int np,
                  void (*span)(void* ctx, int64_t row, int64_t c0, int64_t c1), void* ctx) {
  const int n = std::min(np, 8);
  if (n < 3 || m < 1) return;
  int64_t ymin = Y[0], ymax = Y[0];
  for (int j = 1; j < n; ++j) {
    ymin = std::min(ymin, Y[j]);
    ymax = std::max(ymax, Y[j]);
  }
  // Rows whose centre line lies above the lowest corner and at or below the
  // highest, within the map.
  int64_t r0 = std::max<int64_t>(FloorDiv(2 * ymin - m, 2 * m) + 1, 0);
  int64_t r1 = std::min<int64_t>(FloorDiv(2 * ymax - m, 2 * m), rows - 1);
  // A crossing as its column (from -1) x 4 plus its direction (2 up), so
  // that one sort orders both; the cells are where the sides wind round.
  int64_t c[8];
  for (int64_t row = r0; row <= r1; ++row) {
    int64_t ym = (2 * row + 1) * m;
    int nc = 0;
    for (int k = 0; k + 1 < n; ++k) {
      int64_t ya = Y[k], yb = Y[k + 1];
      if (ya == yb || ym <= 2 * std::min(ya, yb) || ym > 2 * std::max(ya, yb)) continue;
      c[nc++] = (ExactColumn(X[k], ya, X[k + 1], yb, row, m, cols) + 1) * 4 + (yb > ya ? 2 : 0);
    }
    std::sort(c, c + nc);
    int wind = 0;
    for (int p = 0; p + 1 < nc; ++p) {
      wind += (c[p] & 2) ? 1 : -1;
      int64_t c0 = (c[p] >> 2) - 1, c1 = (c[p + 1] >> 2) - 1;
      if (wind != 0 && c0 < c1) span(ctx, row, c0, c1);
    }
  }
}

int CwPlaceCycle(int start, int (*places)(void* ctx, int cell, std::vector<int>* out), void* ctx,
                 std::vector<int>* cycle) {
  cycle->clear();
  // Depth first without recursion (a hierarchy may be deep): a cell is
  // "open" while it is on the path from start, "done" once all below it
  // was seen; a placement of an open cell closes a cycle.
  enum { OPEN = 1, DONE = 2 };
  std::unordered_map<int, int> mark;
  struct Frame {
    int cell;
    std::vector<int> below;
    size_t next;
  };
  std::vector<Frame> path;
  auto enter = [&](int cell) -> int {
    Frame f{cell, {}, 0};
    if (places(ctx, cell, &f.below) != 0) return -1;
    mark[cell] = OPEN;
    path.push_back(std::move(f));
    return 0;
  };
  if (start <= 0) return 0;
  if (enter(start) < 0) return -1;
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.next == f.below.size()) {
      mark[f.cell] = DONE;
      path.pop_back();
      continue;
    }
    int c = f.below[f.next++];
    if (c <= 0) continue;
    auto it = mark.find(c);
    if (it == mark.end()) {
      if (enter(c) < 0) return -1;
    } else if (it->second == OPEN) {
      size_t k = 0;
      while (path[k].cell != c) ++k;
      for (; k < path.size(); ++k) cycle->push_back(path[k].cell);
      cycle->push_back(c);
      return 1;
    }
  }
  return 0;
}

void CwCycleText(const std::vector<int>& cycle, const char* (*nameOf)(void* ctx, int cell), void* ctx, char* buf,
                 size_t size) {
  if (!buf || size == 0) return;
  buf[0] = 0;
  if (cycle.empty()) return;
  auto name = [&](int cell) {
    const char* n = nameOf(ctx, cell);
    return n ? n : "?";
  };
  // Each cell of the chain places the next: read backwards, each is in the
  // one before it.
  std::string chain;
  for (size_t k = cycle.size(); k-- > 0;) {
    if (!chain.empty()) chain += " in ";
    chain += name(cycle[k]);
    if (chain.size() > 160) {
      chain += " ...";
      break;
    }
  }
  snprintf(buf, size, "Cell %.40s Places Itself (%s) ... Can't Continue", name(cycle.front()), chain.c_str());
}

int CwCycleFind(int start, int (*places)(void* ctx, int cell, std::vector<int>* out),
                const char* (*nameOf)(void* ctx, int cell), void* ctx, char* text, size_t size) {
  if (text && size) text[0] = 0;
  std::vector<int> cycle;
  int found = CwPlaceCycle(start, places, ctx, &cycle);
  if (found == 1) CwCycleText(cycle, nameOf, ctx, text, size);
  return found;
}

namespace {

// Cells 1..count under one more cell, count + 1, that places them all.
struct AllCells {
  int count;
  int (*places)(void* ctx, int cell, std::vector<int>* out);
  const char* (*nameOf)(void* ctx, int cell);
  void* ctx;
};

int AllPlaces(void* ctx, int cell, std::vector<int>* out) {
  const AllCells& a = *static_cast<const AllCells*>(ctx);
  if (cell <= a.count) return a.places(a.ctx, cell, out);
  out->clear();
  for (int i = 1; i <= a.count; ++i) out->push_back(i);
  return 0;
}

const char* AllName(void* ctx, int cell) {
  const AllCells& a = *static_cast<const AllCells*>(ctx);
  return a.nameOf(a.ctx, cell);
}

}  // namespace

int CwCycleFindAll(int count, int (*places)(void* ctx, int cell, std::vector<int>* out),
                   const char* (*nameOf)(void* ctx, int cell), void* ctx, char* text, size_t size) {
  AllCells a{count, places, nameOf, ctx};
  return CwCycleFind(count + 1, AllPlaces, AllName, &a, text, size);
}

int CwCellPlaces(const CwCellInfo&) { return 1; }

namespace {

struct SourceCheck {
  const CwCellSource* src;
  std::vector<int>* unread;
  CwCellInfo info;
  std::unordered_map<int, std::string> names;  // each name stays put once asked for
};

int SourcePlaces(void* ctx, int cell, std::vector<int>* out) {
  SourceCheck& c = *static_cast<SourceCheck*>(ctx);
  const CwCellSource* s = c.src;
  out->clear();
  std::memset(&c.info, 0, sizeof c.info);
  if (s->cellInfo(s->ctx, cell, &c.info) != 0 || !CwCellPlaces(c.info) || !CellNameValid(c.info.name)) return 0;
  if (s->readInstances(s->ctx, c.info.name, 0) != 0) {
    if (c.unread) c.unread->push_back(cell);
    return 0;
  }
  int32_t n = s->instCount(s->ctx, 0);
  out->reserve((size_t)n);
  for (int32_t i = 1; i <= n; ++i) {
    CwInstRec in = {0, 0, 0};
    s->inst(s->ctx, 0, i, &in);
    out->push_back((int)(in.word & 0x3fff));
  }
  return 0;
}

const char* SourceName(void* ctx, int cell) {
  SourceCheck& c = *static_cast<SourceCheck*>(ctx);
  auto at = c.names.find(cell);
  if (at == c.names.end()) {
    std::memset(&c.info, 0, sizeof c.info);
    int known = c.src->cellInfo(c.src->ctx, cell, &c.info) == 0;
    at = c.names.emplace(cell, known ? c.info.name : "?").first;
  }
  return at->second.c_str();
}

}  // namespace

int CwSourceCycle(const CwCellSource* src, int mainCell, char* text, size_t size, std::vector<int>* unread) {
  if (text && size) text[0] = 0;
  if (!src) return 0;
  SourceCheck c{src, unread, {}, {}};
  return CwCycleFind(mainCell, SourcePlaces, SourceName, &c, text, size);
}

namespace {

struct Bounds {
  int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
  void Add(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    l = std::min(l, std::min(x0, x1));
    b = std::min(b, std::min(y0, y1));
    r = std::max(r, std::max(x0, x1));
    t = std::max(t, std::max(y0, y1));
  }
  bool Empty() const { return l > r; }
};

// Bounds of a cell placed by in, its own bounds c.
void AddPlaced(Bounds& to, const CwInstRec& in, const Bounds& c) {
  if (c.Empty()) return;
  int64_t l = c.l, b = c.b, r = c.r, t = c.t;
  int orient = (int)((in.word >> 17) & 7);
  Orient(orient, &l, &b);
  Orient(orient, &r, &t);
  to.Add(l + in.x, b + in.y, r + in.x, t + in.y);
}

// One cell being learnt: its placements as its file holds them, what its
// own objects reach, and the same as the cell list measures extents
// (vertices widened by half the width).
struct LearnFrame {
  int cell;
  CwCellInfo info;
  std::vector<CwInstRec> list;
  size_t next;
  bool listRead;
  Bounds reach, listed;
};

void LearnOwn(const CwCellSource* s, LearnFrame& f) {
  CwBoxRec bx;
  CwPathRec p;
  int32_t nb = s->boxCount(s->ctx);
  for (int32_t i = 1; i <= nb; ++i) {
    s->box(s->ctx, i, &bx);
    f.reach.Add(bx.l, bx.b, bx.r, bx.t);
    f.listed.Add(bx.l, bx.b, bx.r, bx.t);
  }
  int32_t np = s->pathCount(s->ctx);
  for (int32_t i = 1; i <= np; ++i) {
    s->path(s->ctx, i, &p);
    if (p.nv < 1 || !p.xy) continue;
    int64_t l, b, r, t;
    CwPathBounds(p, p.nv, &l, &b, &r, &t);
    if (p.word0 & 0x80000000u) {
      f.reach.Add(l, b, r, t);
      continue;
    }
    int64_t w = p.width < 0 ? -(int64_t)p.width : p.width;
    int64_t h = w / 2;
    int64_t m = CwPathReach(w);
    f.reach.Add(l - m, b - m, r + m, t + m);
    f.listed.Add(l - h, b - h, r + h, t + h);
  }
}

}  // namespace

int64_t CwPathReach(int64_t width) {
  int64_t w = width < 0 ? -width : width;
  return w ? (int64_t)std::ceil((double)w * 0.70710678118654757) + 1 : 0;
}

const CwLearnt* CwLearntOf(const CellWalk& w, int cell) {
  if (cell <= 0 || (size_t)cell >= w.learnt.size() || w.learnt[(size_t)cell].state == 0) return nullptr;
  return &w.learnt[(size_t)cell];
}

int CwPlaces(const CellWalk& w, int cell, const CwCellInfo& info) {
  const CwLearnt* k = CwLearntOf(w, cell);
  return k && k->state == 2 ? k->nInst > 0 : CwCellPlaces(info);
}

void CwLearn(CellWalk& w, int top) {
  const CwCellSource* s = w.src;
  if (!s || top <= 0 || top > 0x3fff) return;
  if (w.learnt.size() != 0x4000) w.learnt.assign(0x4000, CwLearnt());
  if (w.learnt[(size_t)top].state != 0) return;
  // What the store held is no longer there once a cell is read here.
  w.loadedCell = 0;
  w.objects = nullptr;
  std::vector<LearnFrame> path;
  std::unordered_map<int, Bounds> listedBy;  // as the list measures them, by cell
  auto open = [&](int cell) {
    CwLearnt& k = w.learnt[(size_t)cell];
    k = CwLearnt();
    LearnFrame f;
    f.cell = cell;
    f.next = 0;
    f.listRead = false;
    std::memset(&f.info, 0, sizeof f.info);
    // A cell of rank 0 is out of the table's ranks: the walks leave its
    // placements out and count them, as they do one missing from the table.
    if (s->cellInfo(s->ctx, cell, &f.info) != 0 || (f.info.rank & 0x1f) == 0) {
      k.state = 3;
      return;
    }
    k.state = 1;
    // A name no file may be read by stays unread here: the walk that meets
    // it refuses it.
    const bool readable = CellNameValid(f.info.name) != 0;
    if (readable && !w.unread.count(cell)) {
      if (s->readObjects(s->ctx, f.info.name) == 0)
        LearnOwn(s, f);
      else
        w.unread.insert(cell);
    }
    if (readable && !w.unread.count(cell)) {
      if (s->readInstances(s->ctx, f.info.name, 0) == 0) {
        f.listRead = true;
        int32_t n = s->instCount(s->ctx, 0);
        f.list.resize((size_t)std::max<int32_t>(n, 0));
        for (int32_t i = 1; i <= n; ++i) s->inst(s->ctx, 0, i, &f.list[(size_t)i - 1]);
      } else {
        w.unread.insert(cell);
      }
    }
    path.push_back(std::move(f));
  };
  open(top);
  while (!path.empty()) {
    LearnFrame& f = path.back();
    if (f.next < f.list.size()) {
      int c = (int)(f.list[f.next++].word & 0x3fff);
      if (c > 0 && w.learnt[(size_t)c].state == 0) open(c);
      continue;
    }
    CwLearnt& k = w.learnt[(size_t)f.cell];
    const CwCellInfo& info = f.info;
    int rank = 1;
    for (const CwInstRec& in : f.list) {
      int c = (int)(in.word & 0x3fff);
      const CwLearnt& ck = w.learnt[(size_t)c];
      // A cell still being learnt places this one: a cycle, which every
      // walk refuses before it gets here.
      if (c <= 0 || ck.state != 2) continue;
      rank = std::max(rank, ck.rank + 1);
      Bounds cb;
      cb.l = ck.l;
      cb.b = ck.b;
      cb.r = ck.r;
      cb.t = ck.t;
      AddPlaced(f.reach, in, cb);
      auto at = listedBy.find(c);
      if (at != listedBy.end()) AddPlaced(f.listed, in, at->second);
    }
    // The listed extents stay within the reach, so that what the walks met
    // before (a placement of a cell missing from the list among them) they
    // still meet.
    Bounds reach = f.reach;
    reach.Add(info.l, info.b, info.r, info.t);
    k.l = reach.l;
    k.b = reach.b;
    k.r = reach.r;
    k.t = reach.t;
    k.rank = f.listRead ? rank : std::max(1, info.rank & 0x1f);
    k.nInst = f.listRead ? (int32_t)f.list.size() : info.nInst;
    k.state = 2;
    bool wrong = false;
    if (f.listRead && (info.nInst > 0) != !f.list.empty()) wrong = true;
    if (!f.listed.Empty() && (f.listed.l < info.l || f.listed.b < info.b || f.listed.r > info.r || f.listed.t > info.t))
      wrong = true;
    if (wrong) w.listWrong.push_back(f.cell);
    listedBy[f.cell] = f.listed;
    path.pop_back();
  }
  // The store holds the last cell read here, and bank 0 its placements.
  w.loadedCell = 0;
  w.objects = nullptr;
}

int CwListText(const CellWalk& w, char* buf, size_t size) {
  if (!buf || size == 0) return 0;
  buf[0] = 0;
  if (w.listWrong.empty()) return 0;
  std::string names;
  size_t shown = 0;
  for (int c : w.listWrong) {
    if (shown == 4) {
      names += ", ...";
      break;
    }
    CwCellInfo info;
    std::memset(&info, 0, sizeof info);
    if (!w.src || w.src->cellInfo(w.src->ctx, c, &info) != 0) continue;
    if (!names.empty()) names += ", ";
    names += info.name;
    ++shown;
  }
  snprintf(buf, size, "The Cell List Disagrees with %d Cell File%s (%s) ... Cells Drawn as Their Files Hold",
           (int)w.listWrong.size(), w.listWrong.size() == 1 ? "" : "s", names.c_str());
  return 1;
}
