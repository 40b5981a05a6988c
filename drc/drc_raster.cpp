#include "drc_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drc_map.h"
#include "drc_pool.h"
#include "drc_state.h"
#include "host.h"
#include "namecheck.h"
#include "orient.h"
#include "satutil.h"


namespace {

bool Stopped(DrcState& st) { return st.g.abortFlag || st.g.stopCode; }

void PixelOf(DrcState& st, int64_t x, int64_t y, int64_t* px, int64_t* py) {
  *px = CwNearest((double)(x - st.ras.areaL) / st.ras.res);
  *py = CwNearest((double)(y - st.ras.areaB) / st.ras.res);
}

void AppendPixel(DrcState& st, int64_t x, int64_t y) {
  int64_t px, py;
  PixelOf(st, x, y, &px, &py);
  int n = st.ras.npix;
  if (n > 0 && st.ras.pixX[n - 1] == px && st.ras.pixY[n - 1] == py) return;
  if (n >= DRC_POINTS) return;  // cannot happen: the lists hold the widest path
  st.ras.pixX[n] = px;
  st.ras.pixY[n] = py;
  st.ras.npix = n + 1;
}

void AppendPoint(DrcState& st, int64_t x, int64_t y) {
  if (st.ras.npt >= DRC_POINTS) return;
  st.ras.ptX[st.ras.npt] = x;
  st.ras.ptY[st.ras.npt] = y;
  st.ras.npt++;
}

void PixelList(DrcState& st) {
  st.ras.npix = 0;
  for (int i = 0; i < st.ras.npt; ++i) AppendPixel(st, st.ras.ptX[i], st.ras.ptY[i]);
}

inline int Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void PolyFill(DrcState& st, bool closure) {
  DrcRaster& r = st.ras;
  if (closure && (r.npt < 1 || r.ptX[0] != r.ptX[r.npt - 1] || r.ptY[0] != r.ptY[r.npt - 1])) return;
  if (r.npix < 1) return;
  int n = r.npix;
  if (r.pixX[n - 1] != r.pixX[0] || r.pixY[n - 1] != r.pixY[0]) {
    r.pixX[n] = r.pixX[0];
    r.pixY[n] = r.pixY[0];
    ++n;
  }
  const int64_t* X = r.pixX;
  const int64_t* Y = r.pixY;
  int64_t ymin = Y[0], ymax = Y[0], xmin = X[0], xmax = X[0];
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, Y[i]);
    ymax = std::max(ymax, Y[i]);
    xmin = std::min(xmin, X[i]);
    xmax = std::max(xmax, X[i]);
  }
  const int mapw = st.maps.mapw, maph = st.maps.maph;
  // Row -1 is walked without drawing so that a top edge lying on row 0 is
  // left out as everywhere else.
  int64_t y0 = std::max<int64_t>(ymin, -1), y1 = std::min<int64_t>(ymax, maph - 1);
  if (y0 > y1 || xmax < 0 || xmin >= mapw) return;
  int w0 = (int)(std::max<int64_t>(xmin, 0) >> 6), w1 = (int)(std::min<int64_t>(xmax, mapw - 1) >> 6);
  uint64_t* span = MapRow(st.maps, st.maps.W, maph);
  uint64_t* edge = MapRow(st.maps, st.maps.W, maph + 1);
  uint64_t* flatRow = MapRow(st.maps, st.maps.W, maph + 2);
  uint64_t* drawn = st.maps.tmp[0];
  for (int j = w0; j <= w1; ++j) span[j] = 0;

  // Direction of the last edge before edge k whose ends differ in y.
  int edges = n - 1;
  int d = 0;
  for (int k = edges - 1; k >= 0 && d == 0; --k) d = Sign(Y[k + 1] - Y[k]);
  for (int k = 0; k < edges; ++k) {
    r.lastDir[k] = (int8_t)d;
    int e = Sign(Y[k + 1] - Y[k]);
    if (e) d = e;
  }

  for (int64_t row = y0; row <= y1; ++row) {
    uint64_t* wr = row >= 0 ? MapRow(st.maps, st.maps.W, (int)row) : nullptr;
    uint64_t* rr = (row >= 0 && r.overlap) ? MapRow(st.maps, st.maps.R, (int)row) : nullptr;
    int nf = 0;
    for (int k = 0; k < edges && nf + 2 <= DRC_CROSS; ++k)
      if (Y[k] == row && Y[k + 1] == row) {
        r.flat[nf++] = X[k];
        r.flat[nf++] = X[k + 1];
      }
    for (int j = w0; j <= w1; ++j) flatRow[j] = 0;
    for (int j = w0; j <= w1; ++j) drawn[j] = 0;
    for (int f = 0; f < nf; f += 2) {
      for (int j = w0; j <= w1; ++j) edge[j] = 0;
      SpanSet(st, edge, r.flat[f], r.flat[f + 1]);
      for (int j = w0; j <= w1; ++j) {
        uint64_t t = edge[j] & ~span[j];
        drawn[j] |= t;
        if (wr) {
          if (rr) rr[j] |= t & wr[j];
          wr[j] |= t;
        }
        flatRow[j] |= edge[j];
        span[j] &= ~edge[j];
      }
    }
    for (int j = w0; j <= w1; ++j) span[j] = 0;
    int nc = 0;
    for (int k = 0; k < edges && nc < DRC_CROSS; ++k) {
      int64_t ya = Y[k], yb = Y[k + 1];
      int e = Sign(yb - ya);
      if (ya == row) {
        if (e != 0 && r.lastDir[k] == e) r.cross[nc++] = X[k];
      } else if ((row > ya && row < yb) || (row < ya && row > yb)) {
        if (X[k + 1] == X[k]) r.cross[nc++] = X[k];
        else
          r.cross[nc++] = CwNearest((double)X[k] + (double)(X[k + 1] - X[k]) * (double)(row - ya) / (double)(yb - ya));
      }
    }
    std::sort(r.cross, r.cross + nc);
    for (int c = 0; c + 1 < nc; c += 2) SpanSet(st, span, r.cross[c], r.cross[c + 1]);
    if (wr)
      for (int j = w0; j <= w1; ++j) {
        uint64_t t = span[j] & ~flatRow[j];
        if (rr) rr[j] |= t & wr[j];
        wr[j] |= t;
      }
    // The next row's flat edges are top edges where this row was drawn, its
    // bottom edges included: a part one row high keeps that one row.
    for (int j = w0; j <= w1; ++j) span[j] |= drawn[j];
  }
  r.objects++;
}

// The points of a zero-width path in main-cell coordinates.
void PathFetch(DrcState& st, const DrcPathRec& p, int depth) {
  DrcRaster& r = st.ras;
  r.npt = 0;
  int nv = std::min<int32_t>(p.nv, DRC_MAXV);
  for (int i = 0; i < nv; ++i) {
    int64_t x = p.xy[2 * i], y = p.xy[2 * i + 1];
    CwPoint(st.walk, depth, &x, &y);
    AppendPoint(st, x, y);
  }
}

void ReadError(DrcState& st, const char* cell, int code) {
  if (!st.g.lane) {
    HostMsgBox(cell, "TLC Read Error ...", HOST_CAP_OWN, HOST_OK);
    HostPause(20);
  }
  st.g.stopCode = code;
}

// Cells are files "<name>.tlc" of the drawing folder: a name that is no
// usable cell name (one leading out of the folder, a device name, ...) is
// never read.
bool NameReadable(DrcState& st, const char* cell) {
  // Asked for every placement; whether a name is usable depends on the name
  // alone, so the last usable one is remembered.
  if (cell && std::strncmp(cell, st.ras.nameOk, sizeof st.ras.nameOk) == 0 && st.ras.nameOk[0]) return true;
  if (CellNameValid(cell)) {
    if (std::strlen(cell) < sizeof st.ras.nameOk) std::snprintf(st.ras.nameOk, sizeof st.ras.nameOk, "%s", cell);
    return true;
  }
  if (!st.g.lane) CellNameCheck(cell, 0);
  ReadError(st, cell, DRC_STOP_C_READ);
  return false;
}

int WalkStopped(void* user) { return Stopped(*static_cast<DrcState*>(user)); }

void WalkReadError(void* user, const char* cell, int code) {
  ReadError(*static_cast<DrcState*>(user), cell, code == CW_STOP_C_READ ? DRC_STOP_C_READ : DRC_STOP_BP_READ);
}

int WalkNameReadable(void* user, const char* cell) { return NameReadable(*static_cast<DrcState*>(user), cell); }

void WalkBox(void* user, const CwBoxRec& b, int depth) { MapBox(*static_cast<DrcState*>(user), b, depth); }

void WalkPath(void* user, const CwPathRec& p, int depth) { MapPath(*static_cast<DrcState*>(user), p, depth); }

// The pixel rectangle a box fills, before clipping to the map: rows y0 .. y1,
// columns c0 .. c1 - 1; false when it fills nothing.
bool BoxRect(DrcState& st, int64_t l, int64_t b, int64_t r, int64_t t, int64_t* y0, int64_t* y1, int64_t* c0,
             int64_t* c1) {
  int64_t pl, pb, pr, pt;
  PixelOf(st, l, b, &pl, &pb);
  PixelOf(st, r, t, &pr, &pt);
  if (pl == pr) return false;
  *y0 = pb;
  *y1 = pt == pb ? pb : pt - 1;
  *c0 = pl;
  *c1 = pr;
  return true;
}

// The pixel rectangle of the loaded cell's box i when it lies on `layer`,
// placed as the walk's stack stands at `depth`.
bool PatBoxRect(DrcState& st, int depth, int layer, int32_t i, int64_t* y0, int64_t* y1, int64_t* c0, int64_t* c1) {
  const CwCellSource* s = st.walk.src;
  CwBoxRec bx;
  s->box(s->ctx, i, &bx);
  if ((int)(bx.layer & 0x1ff) != layer) return false;
  int64_t l = bx.l, b = bx.b, r = bx.r, t = bx.t;
  CwCorners(st.walk, depth, &l, &b, &r, &t);
  return BoxRect(st, l, b, r, t, y0, y1, c0, c1);
}

// A wide path is filled piece by piece (the rectangle of every segment and
// the wedge of every corner, from their own corners): its outline taken as
// one ring, rounded to pixels point by point, leaves holes where the path
// turns back over itself or a leg is shorter than the width, and moves
// slanted sides by up to half a pixel. A pixel is set when its centre lies
// inside a piece; a piece along the axes is a box and takes the pixels a box
// takes. The runs of all pieces are gathered first, so that the path sets
// its pixels once (overlap recording sees no overlap within one path).
struct PieceFill {
  DrcState* st;
  int64_t k;  // finer units a database unit, so that a pixel is whole units
  int64_t m;  // a pixel in those units
};

void AddRun(void* ctx, int64_t row, int64_t c0, int64_t c1) {
  DrcState& st = *static_cast<PieceFill*>(ctx)->st;
  if (row < 0 || row >= st.maps.maph || c1 <= 0 || c0 >= st.maps.mapw) return;
  st.pathRuns.insert(st.pathRuns.end(), {row, c0, c1});
}

void PathPiece(void* ctx, const int64_t* px, const int64_t* py, int np) {
  PieceFill& f = *static_cast<PieceFill*>(ctx);
  DrcState& st = *f.st;
  int n = std::min(np, 8);
  int64_t l, b, r, t, y0, y1, c0, c1;
  if (CwPieceBox(px, py, n, &l, &b, &r, &t)) {
    if (!BoxRect(st, l, b, r, t, &y0, &y1, &c0, &c1)) return;
    for (int64_t y = std::max<int64_t>(y0, 0); y <= y1 && y < st.maps.maph; ++y) AddRun(ctx, y, c0, c1);
    return;
  }
  int64_t X[8], Y[8];
  for (int j = 0; j < n; ++j) {
    X[j] = (px[j] - st.ras.areaL) * f.k;
    Y[j] = (py[j] - st.ras.areaB) * f.k;
  }
  CwPieceCells(f.m, st.maps.maph, st.maps.mapw, X, Y, n, AddRun, ctx);
}

void PathFill(DrcState& st, const DrcPathRec& p, int depth) {
  DrcRaster& r = st.ras;
  int nv = std::min<int32_t>(p.nv, DRC_MAXV);
  for (int i = 0; i < nv; ++i) {
    r.ptX[i] = p.xy[2 * i];
    r.ptY[i] = p.xy[2 * i + 1];
    CwPoint(st.walk, depth, &r.ptX[i], &r.ptY[i]);
  }
  r.npt = nv;
  // A run's pixel is whole database units; a fractional one is made whole
  // in finer units.
  PieceFill f = {&st, 1, 1};
  while (f.k < 1024 && r.res * (double)f.k != std::floor(r.res * (double)f.k)) f.k *= 2;
  f.m = std::max<int64_t>(1, std::llround(r.res * (double)f.k));
  st.pathRuns.clear();
  int64_t m = p.width < 0 ? -(int64_t)p.width : p.width;
  CwPathPieces(m / 2, p.width < 0, r.ptX, r.ptY, nv, PathPiece, &f);
  std::vector<int64_t>& v = st.pathRuns;
  if (v.empty()) return;
  // Row by row: the runs into the span row, then into W.
  const size_t runs = v.size() / 3;
  std::vector<size_t> order(runs);
  for (size_t i = 0; i < runs; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[3 * a] < v[3 * b]; });
  uint64_t* span = MapRow(st.maps, st.maps.W, st.maps.maph);
  for (size_t i = 0; i < runs;) {
    const int64_t row = v[3 * order[i]];
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    size_t j = i;
    for (; j < runs && v[3 * order[j]] == row; ++j) {
      lo = std::min(lo, std::max<int64_t>(v[3 * order[j] + 1], 0));
      hi = std::max(hi, std::min<int64_t>(v[3 * order[j] + 2], st.maps.mapw) - 1);
    }
    const int w0 = (int)(lo >> 6), w1 = (int)(hi >> 6);
    for (int jw = w0; jw <= w1; ++jw) span[jw] = 0;
    for (size_t q = i; q < j; ++q) SpanSet(st, span, v[3 * order[q] + 1], v[3 * order[q] + 2]);
    uint64_t* wr = MapRow(st.maps, st.maps.W, (int)row);
    uint64_t* rr = r.overlap ? MapRow(st.maps, st.maps.R, (int)row) : nullptr;
    for (int jw = w0; jw <= w1; ++jw) {
      if (rr) rr[jw] |= span[jw] & wr[jw];
      wr[jw] |= span[jw];
    }
    i = j;
  }
  r.objects++;
}

const DrcPatCell& PatCellOf(DrcState& st, int cell) {
  uint64_t key = ((uint64_t)(uint32_t)cell << 16) | (uint64_t)(st.ras.layer & 0xffff);
  auto at = st.pat.cells.find(key);
  if (at != st.pat.cells.end()) return at->second;
  DrcPatCell c = {1, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0};
  const CwCellSource* s = st.walk.src;
  int32_t nb = s->boxCount(s->ctx), np = s->pathCount(s->ctx);
  CwBoxRec bx;
  for (int32_t i = 1; i <= nb; ++i) {
    s->box(s->ctx, i, &bx);
    if ((bx.layer & 0x1ff) != st.ras.layer) continue;
    c.l = std::min(c.l, std::min(bx.l, bx.r));
    c.b = std::min(c.b, std::min(bx.b, bx.t));
    c.r = std::max(c.r, std::max(bx.l, bx.r));
    c.t = std::max(c.t, std::max(bx.b, bx.t));
    c.boxes++;
  }
  // A path's outline is rounded in main-cell coordinates: it does not simply
  // move with the placement.
  CwPathRec p;
  for (int32_t i = 1; i <= np && c.usable; ++i) {
    s->path(s->ctx, i, &p);
    if ((int)(p.word0 & 0x1ff) == st.ras.layer && !(p.word0 & 0x80000000u) && p.nv >= 2) c.usable = 0;
  }
  if (c.boxes == 0) c.usable = 0;
  return st.pat.cells.emplace(key, c).first->second;
}

// Rows of a pattern ORed into the map: `rows` rows of `words` words from
// src into n words a row from dst on, moved right by sh pixels.
inline __attribute__((always_inline)) void BlitBody(const uint64_t* __restrict src, int words, int rows,
                                                    uint64_t* __restrict dst, int stride, int n, int sh) {
  for (int i = 0; i < rows; ++i, src += words, dst += stride) {
    if (sh == 0) {
      for (int j = 0; j < n; ++j) dst[j] |= src[j];
    } else {
      dst[0] |= src[0] >> sh;
      for (int j = 1; j < n; ++j) dst[j] |= (src[j] >> sh) | (src[j - 1] << (64 - sh));
    }
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void BlitWide(const uint64_t* src, int words, int rows, uint64_t* dst, int stride,
                                              int n, int sh) {
  BlitBody(src, words, rows, dst, stride, n, sh);
}
void BlitNarrow(const uint64_t* src, int words, int rows, uint64_t* dst, int stride, int n, int sh) {
  BlitBody(src, words, rows, dst, stride, n, sh);
}
void Blit(const uint64_t* src, int words, int rows, uint64_t* dst, int stride, int n, int sh) {
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) BlitWide(src, words, rows, dst, stride, n, sh);
  else BlitNarrow(src, words, rows, dst, stride, n, sh);
}
#else
void Blit(const uint64_t* src, int words, int rows, uint64_t* dst, int stride, int n, int sh) {
  BlitBody(src, words, rows, dst, stride, n, sh);
}
#endif

// A pattern whose origin's pixel is (ax, ay), cut at the map's edges as the
// box-by-box fill cuts each box; counts the boxes that leave pixels.
int DrawClipped(DrcState& st, const DrcPattern& pat, int64_t ax, int64_t ay) {
  const int64_t mapw = st.maps.mapw, maph = st.maps.maph;
  const int nw = st.maps.nw;
  int64_t x0 = pat.relX + ax, y0 = pat.relY + ay;
  int64_t ya = std::max<int64_t>(y0, 0), yb = std::min<int64_t>(y0 + pat.h - 1, maph - 1);
  // Word j0 + k of the row takes the pattern's words k - 1 and k moved right
  // by sh, as where the whole pattern lies on the map; only the words on it.
  const int64_t j0 = FloorDiv(x0, 64), last = FloorDiv(x0 + pat.w - 1, 64);
  const int sh = (int)(x0 - 64 * j0);
  const int64_t ja = std::max<int64_t>(j0, 0), jb = std::min<int64_t>(last, nw - 1);
  for (int64_t y = ya; y <= yb && ja <= jb; ++y) {
    const uint64_t* src = &pat.bits[(size_t)(y - y0) * pat.words];
    uint64_t* dst = MapRow(st.maps, st.maps.W, (int)y);
    int64_t k = ja - j0, kb = jb - j0;
    if (sh == 0) {
      for (; k <= kb; ++k) dst[j0 + k] |= src[k];
      continue;
    }
    if (k == 0) {
      dst[j0] |= src[0] >> sh;
      ++k;
    }
    for (; k <= kb; ++k) dst[j0 + k] |= (src[k] >> sh) | (src[k - 1] << (64 - sh));
  }
  int64_t n = 0;
  for (size_t i = 0; i + 3 < pat.rects.size(); i += 4) {
    int64_t r0 = std::max<int64_t>(pat.rects[i] + ay, 0), r1 = std::min<int64_t>(pat.rects[i + 1] + ay, maph - 1);
    int64_t c0 = std::max<int64_t>(pat.rects[i + 2] + ax, 0), c1 = std::min<int64_t>(pat.rects[i + 3] + ax, mapw);
    if (r0 <= r1 && c0 < c1) ++n;
  }
  st.ras.objects += n;
  st.pat.drawn++;
  return 1;
}

// Draws the placement at `depth` from its pattern when that gives the pixels
// the box-by-box fill would; 1 drawn, 0 to be filled box by box.
int DrawPlaced(DrcState& st, int depth) {
  DrcRaster& r = st.ras;
  DrcPatCache& pc = st.pat;
  if (!pc.enabled || r.overlap || r.sizeMode || st.g.abortFlag || depth >= 21) return 0;
  if (!(r.res >= 1 && r.res <= 1e6 && r.res == std::floor(r.res))) return 0;
  if (pc.res != r.res) {
    pc.pats.clear();
    pc.words = 0;
    pc.res = r.res;
  }
  CellWalk& w = st.walk;
  const DrcPatCell& c = PatCellOf(st, w.loadedCell);
  if (!c.usable) return 0;
  // Wholly inside the area: no box is left out by the area test, and every
  // corner lies at or right of and above the area's corner, where pixels
  // round the same way wherever the placement stands.
  int64_t l = c.l, b = c.b, rr = c.r, t = c.t;
  CwCorners(w, depth, &l, &b, &rr, &t);
  const int64_t res = (int64_t)r.res;
  bool outLB = l < r.areaL || b < r.areaB, outRT = rr > r.areaR || t > r.areaT;
  // Reaching out right or above: a box the area test leaves out starts at or
  // beyond the map's last column or row only when the area is the map exactly.
  if (outRT && (r.areaR - r.areaL != (int64_t)st.maps.mapw * res || r.areaT - r.areaB != (int64_t)st.maps.maph * res))
    return 0;
  int64_t ax = FloorDiv(w.offX - r.areaL, res), ay = FloorDiv(w.offY - r.areaB, res);
  DrcPatKey key = {w.loadedCell, r.layer, depth, 0, (w.offX - r.areaL) - ax * res, (w.offY - r.areaB) - ay * res};
  for (int n = 0; n <= depth; ++n) key.orients |= (uint64_t)(w.stack[n].orient & 7) << (3 * n);
  auto at = pc.pats.find(key);
  if (at == pc.pats.end()) {
    // Made only where every pixel rounds as inside the area.
    if (outLB) return 0;
    // Made from this placement's boxes, kept relative to its origin's pixel.
    const CwCellSource* s = w.src;
    int32_t nb = s->boxCount(s->ctx);
    int64_t y0, y1, c0, c1, px0 = INT64_MAX, py0 = INT64_MAX, px1 = INT64_MIN, py1 = INT64_MIN;
    for (int32_t i = 1; i <= nb; ++i) {
      if (!PatBoxRect(st, depth, r.layer, i, &y0, &y1, &c0, &c1)) continue;
      px0 = std::min(px0, c0);
      px1 = std::max(px1, c1);
      py0 = std::min(py0, y0);
      py1 = std::max(py1, y1);
    }
    // w -1: no pattern (larger than a map, or beyond the budget).
    DrcPattern pat = {0, 0, 0, 0, 0, {}, {}, true};
    int words = px0 < px1 ? (int)((px1 - px0 + 63) / 64) + 1 : 0;  // one more: it lands at any bit
    if (px0 < px1 && (px1 - px0 > st.maps.mapw || py1 - py0 + 1 > st.maps.maph ||
                      pc.words + (size_t)words * (size_t)(py1 - py0 + 1) > DRC_PAT_BUDGET)) {
      pat.w = -1;
    } else if (px0 < px1) {
      pat.w = (int)(px1 - px0);
      pat.h = (int)(py1 - py0 + 1);
      pat.words = words;
      pat.relX = px0 - ax;
      pat.relY = py0 - ay;
      pat.bits.assign((size_t)pat.words * pat.h, 0);
      for (int32_t i = 1; i <= nb; ++i) {
        if (!PatBoxRect(st, depth, r.layer, i, &y0, &y1, &c0, &c1)) continue;
        for (int64_t y = y0; y <= y1; ++y) {
          uint64_t* row = &pat.bits[(size_t)(y - py0) * pat.words];
          for (int64_t x = c0 - px0; x < c1 - px0; ++x) row[x >> 6] |= 1ull << (63 - (x & 63));
        }
        pat.rects.insert(pat.rects.end(), {(int32_t)(y0 - ay), (int32_t)(y1 - ay), (int32_t)(c0 - ax), (int32_t)(c1 - ax)});
        if (y0 == y1) pat.deepBoxes = false;
      }
      pc.words += pat.bits.size() + pat.rects.size() / 2;
    }
    at = pc.pats.emplace(key, std::move(pat)).first;
  }
  const DrcPattern& pat = at->second;
  if (pat.w < 0) return 0;
  if (outLB || outRT) return pat.w > 0 && (!outLB || pat.deepBoxes) ? DrawClipped(st, pat, ax, ay) : 0;
  if (pat.w > 0) {
    int64_t x0 = pat.relX + ax, y0 = pat.relY + ay;
    if (x0 < 0 || x0 + pat.w > st.maps.mapw || y0 < 0 || y0 + pat.h > st.maps.maph) return 0;
    int j0 = (int)(x0 >> 6), sh = (int)(x0 & 63);
    int lastWord = (int)((x0 + pat.w - 1) >> 6);
    if (pc.defer) pc.later.push_back({pat.bits.data(), pat.words, pat.h, (int)y0, j0, lastWord - j0 + 1, sh});
    else Blit(pat.bits.data(), pat.words, pat.h, MapRow(st.maps, st.maps.W, (int)y0) + j0, st.maps.stride, lastWord - j0 + 1, sh);
  }
  r.objects += c.boxes;
  pc.drawn++;
  return 1;
}

int WalkPlaced(void* user, int depth) { return DrawPlaced(*static_cast<DrcState*>(user), depth); }

// A placement with nothing of the layer in it or below it adds nothing to W:
// passed by unread when the source knows its cell's layers.
int WalkEnter(void* user, int depth) {
  const DrcState& st = *static_cast<DrcState*>(user);
  const CwCellSource* s = st.walk.src;
  const uint64_t* m = s->cellLayers ? s->cellLayers(s->ctx, st.walk.stack[depth].cell, 0) : nullptr;
  return m && !CwLayerIn(m, st.ras.layer);
}

// Lane jobs of the drawing: they read the state and write only W's rows
// y0 .. y1 - 1.
void ClearRows(void* ctx, int y0, int y1) {
  const DrcState& st = *static_cast<const DrcState*>(ctx);
  for (int y = y0; y < y1; ++y) std::memset(MapRow(st.maps, st.maps.W, y), 0, sizeof(uint64_t) * st.maps.nw);
}

void BlitRows(void* ctx, int y0, int y1) {
  const DrcState& st = *static_cast<const DrcState*>(ctx);
  for (const DrcBoxFill& b : st.pat.boxes) {
    const int ya = std::max(b.y0, y0), yb = std::min(b.y1, y1);
    for (int y = ya; y < yb; ++y) {
      uint64_t* wr = MapRow(st.maps, st.maps.W, y);
      wr[b.w0] |= b.m0;
      if (b.w1 > b.w0) {
        for (int j = b.w0 + 1; j < b.w1; ++j) wr[j] = ~0ull;
        wr[b.w1] |= b.m1;
      }
    }
  }
  for (const DrcPatBlit& b : st.pat.later) {
    const int ya = std::max(b.y0, y0), yb = std::min(b.y0 + b.rows, y1);
    if (ya < yb)
      Blit(b.src + (size_t)(ya - b.y0) * b.words, b.words, yb - ya, MapRow(st.maps, st.maps.W, ya) + b.j0,
           st.maps.stride, b.n, b.sh);
  }
}

}  // namespace

void DrcRasterReset(DrcState& st) {
  st.walk = CellWalk();
  int enabled = st.pat.enabled;
  st.pat = DrcPatCache();
  st.pat.enabled = enabled;
  std::memset(&st.ras, 0, sizeof st.ras);
  st.ras.res = 1;
}

void DrcRasterForget(DrcState& st) {
  CwForget(st.walk);
  st.pat.cells.clear();
  st.pat.pats.clear();
  st.pat.words = 0;
}

int64_t DrcNearest(double v) { return CwNearest(v); }

void SpanSet(const DrcState& st, uint64_t* row, int64_t x0, int64_t x1) {
  if (x0 > x1) std::swap(x0, x1);
  if (x0 < 0) x0 = 0;
  if (x1 > st.maps.mapw) x1 = st.maps.mapw;
  if (x0 >= x1) return;
  int64_t last = x1 - 1;
  int64_t j0 = x0 >> 6, j1 = last >> 6;
  uint64_t m0 = ~0ull >> (x0 & 63);
  uint64_t m1 = ~0ull << (63 - (last & 63));
  if (j0 == j1) {
    row[j0] |= m0 & m1;
    return;
  }
  row[j0] |= m0;
  for (int64_t j = j0 + 1; j < j1; ++j) row[j] = ~0ull;
  row[j1] |= m1;
}

void MapBox(DrcState& st, const DrcBoxRec& bx, int depth) {
  DrcRaster& r = st.ras;
  if ((bx.layer & 0x1ff) != r.layer || st.g.abortFlag) return;
  int64_t l = bx.l, b = bx.b, rr = bx.r, t = bx.t;
  CwCorners(st.walk, depth, &l, &b, &rr, &t);
  if (rr < r.areaL || l > r.areaR || t < r.areaB || b > r.areaT) return;
  {
    // What the polygon fill makes of a box, without walking its edges: rows
    // pb .. pt - 1, its one row when flat.
    int64_t pl, pb, pr, pt;
    PixelOf(st, l, b, &pl, &pb);
    PixelOf(st, rr, t, &pr, &pt);
    if (pl == pr) return;
    int64_t y0 = pb, y1 = pt - 1;
    if (pt == pb) y1 = pb;
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, st.maps.maph - 1);
    if (y0 > y1) return;
    int64_t c0 = std::max<int64_t>(pl, 0), c1 = std::min<int64_t>(pr, st.maps.mapw);
    if (c0 >= c1) return;
    int w0 = (int)(c0 >> 6), w1 = (int)((c1 - 1) >> 6);
    if (st.pat.defer) {
      // Tall boxes write a word or two in each of many rows, each row a
      // cache line of its own: the lanes share them out by rows.
      const uint64_t m0 = ~0ull >> (c0 & 63), m1 = ~0ull << (63 - ((c1 - 1) & 63));
      st.pat.boxes.push_back({(int)y0, (int)y1 + 1, w0, w1, w0 == w1 ? m0 & m1 : m0, w0 == w1 ? m0 & m1 : m1});
      r.objects++;
      return;
    }
    uint64_t* tmp = MapRow(st.maps, st.maps.W, st.maps.maph);
    for (int j = w0; j <= w1; ++j) tmp[j] = 0;
    SpanSet(st, tmp, c0, c1);
    for (int64_t y = y0; y <= y1; ++y) {
      uint64_t* wr = MapRow(st.maps, st.maps.W, (int)y);
      if (r.overlap) {
        uint64_t* rw = MapRow(st.maps, st.maps.R, (int)y);
        for (int j = w0; j <= w1; ++j) rw[j] |= tmp[j] & wr[j];
      }
      for (int j = w0; j <= w1; ++j) wr[j] |= tmp[j];
    }
    r.objects++;
  }
}

void MapPath(DrcState& st, const DrcPathRec& p, int depth) {
  DrcRaster& r = st.ras;
  if ((int)(p.word0 & 0x1ff) != r.layer || st.g.abortFlag) return;
  if (p.word0 & 0x80000000u) return;
  if (p.nv < 2 || !p.xy) return;
  int64_t l, b, rr, t;
  CwPathBounds(p, DRC_MAXV, &l, &b, &rr, &t);
  CwCorners(st.walk, depth, &l, &b, &rr, &t);
  int64_t w = p.width, m = w < 0 ? -w : w;
  if (rr + m < r.areaL || l - m > r.areaR || t + m < r.areaB || b - m > r.areaT) return;
  if (m > 0) {
    r.outlines++;
    if (r.sizeMode) return;
    PathFill(st, p, depth);
    return;
  }
  PathFetch(st, p, depth);
  if (r.sizeMode && r.npt != 5) return;
  PixelList(st);
  PolyFill(st, true);
}

void MapMainCell(DrcState& st) {
  DrcRaster& r = st.ras;
  // Every pixel the walk sets is ORed into W, so the placements drawn from
  // patterns may come after the rest, in any order, each lane its rows.
  const bool lanes = r.src && st.pat.enabled && !r.overlap && !r.sizeMode && MapLanes(st) > 1;
  if (lanes) DrcPoolRows(st, st.maps.maph, ClearRows, &st);
  else MapClear(st, st.maps.W);
  if (!r.src) return;
  CellWalk& w = st.walk;
  w.src = r.src;
  w.mainCell = r.mainCell;
  w.areaL = r.areaL;
  w.areaB = r.areaB;
  w.areaR = r.areaR;
  w.areaT = r.areaT;
  w.user = &st;
  w.box = WalkBox;
  w.path = WalkPath;
  w.stopped = WalkStopped;
  w.readError = WalkReadError;
  w.nameReadable = WalkNameReadable;
  w.placed = WalkPlaced;
  w.enter = WalkEnter;
  st.pat.later.clear();
  st.pat.boxes.clear();
  st.pat.defer = lanes;
  CwWalk(w);
  st.pat.defer = 0;
  if (!st.pat.later.empty() || !st.pat.boxes.empty()) DrcPoolRows(st, st.maps.maph, BlitRows, &st);
  st.pat.later.clear();
  st.pat.boxes.clear();
}

void MapSized(DrcState& st, int64_t g) {
  MapClear(st, st.maps.R);
  MapClear(st, st.maps.W);
  st.ras.sizeMode = 1;
  MapMainCell(st);
  st.ras.sizeMode = 0;
  MapEdgeClear(st, st.maps.W);
  MapSizeMark(st, st.maps.W, g);
  MapCopy(st, st.maps.S, st.maps.W);
  MapEdgeClear(st, st.maps.R);
}
