// One layer of the cell's hierarchy into the scan map: the walk hands over
// every box and path; their points become map points (with a question when a
// point lies half a map cell or more off the grid) and are filled row by row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "host.h"
#include "ll.h"
#include "q7tlcrw.h"
#include "satsetup.h"
#include "satutil.h"

namespace {

// Columns min(a, b) .. max(a, b) - 1 of row y, clipped to the map.
void SpanSet(LlMap& m, int64_t y, int64_t a, int64_t b) {
  if (y < 0 || y >= LL_ROWS) return;
  if (a > b) std::swap(a, b);
  if (a < 0) a = 0;
  if (b > LL_COLS) b = LL_COLS;
  if (a >= b) return;
  int64_t last = b - 1;
  int s0 = (int)(a >> 5), s1 = (int)(last >> 5);
  uint32_t m0 = 0xffffffffu >> (a & 31);
  uint32_t m1 = 0xffffffffu << (31 - (last & 31));
  uint32_t* w = m.w + (size_t)y;
  if (s0 == s1) {
    w[(size_t)s0 * LL_STRIP_WORDS] |= m0 & m1;
    return;
  }
  w[(size_t)s0 * LL_STRIP_WORDS] |= m0;
  for (int s = s0 + 1; s < s1; ++s) w[(size_t)s * LL_STRIP_WORDS] = 0xffffffffu;
  w[(size_t)s1 * LL_STRIP_WORDS] |= m1;
}

// Rows y0 .. y1 - 1 of columns a .. b - 1, clipped to the map: strip by
// strip, where a strip's rows lie one after the other.
void BoxSet(LlMap& m, int64_t y0, int64_t y1, int64_t a, int64_t b) {
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, LL_COLS);
  a = std::max<int64_t>(a, 0);
  b = std::min<int64_t>(b, LL_COLS);
  if (y0 >= y1 || a >= b) return;
  int64_t last = b - 1;
  int s0 = (int)(a >> 5), s1 = (int)(last >> 5);
  for (int s = s0; s <= s1; ++s) {
    uint32_t mask = 0xffffffffu;
    if (s == s0) mask &= 0xffffffffu >> (a & 31);
    if (s == s1) mask &= 0xffffffffu << (31 - (last & 31));
    uint32_t* w = m.w + (size_t)s * LL_STRIP_WORDS;
    for (int64_t r = y0; r < y1; ++r) w[r] |= mask;
  }
}

void AppendPoint(LlState& st, int64_t x, int64_t y) {
  if (st.npt >= LL_POINTS) return;  // cannot happen: the list holds the widest path
  st.ptX[st.npt] = x;
  st.ptY[st.npt] = y;
  st.npt++;
}

void PutPoint(void* ctx, int64_t x, int64_t y) { AppendPoint(*static_cast<LlState*>(ctx), x, y); }

// A map point unless it equals the last one; 0 after Abort.
int AppendMap(LlState& st, int64_t x, int64_t y) {
  int64_t px, py;
  if (!LlRoundoffWarn(st, x, y, &px, &py)) return 0;
  int n = st.nmp;
  if (n > 0 && st.mx[n - 1] == px && st.my[n - 1] == py) return 1;
  if (n >= LL_POINTS) return 1;
  st.mx[n] = px;
  st.my[n] = py;
  st.nmp = n + 1;
  return 1;
}

// The closing point, then the fill.
void FillList(LlState& st) {
  int n = st.nmp;
  if (n < 1) return;
  if (st.mx[n - 1] != st.mx[0] || st.my[n - 1] != st.my[0]) {
    st.mx[n] = st.mx[0];
    st.my[n] = st.my[0];
    st.nmp = n + 1;
  }
  LlPolyFill(st, st.scan);
}

bool Stopped(const LlState& st) { return st.abortFlag || st.errorCode; }

int WalkStopped(void* user) { return Stopped(*static_cast<LlState*>(user)); }

void WalkReadError(void* user, const char*, int code) {
  static_cast<LlState*>(user)->errorCode = code == CW_STOP_C_READ ? LL_ERR_C : LL_ERR_BP;
}

void WalkBox(void* user, const CwBoxRec& b, int depth) { LlScanBox(*static_cast<LlState*>(user), b, depth); }

void WalkPath(void* user, const CwPathRec& p, int depth) { LlScanPath(*static_cast<LlState*>(user), p, depth); }

}  // namespace

int LlRoundoffWarn(LlState& st, int64_t x, int64_t y, int64_t* px, int64_t* py) {
  // A point on the grid needs no rounding (nor the division in reals that
  // every corner of every placement would cost).
  int64_t dx = x - st.L, dy = y - st.B, mm = st.set.m;
  if (dx % mm == 0 && dy % mm == 0) {
    *px = dx / mm;
    *py = dy / mm;
    return 1;
  }
  double m = (double)st.set.m;
  double fx = (double)(x - st.L) / m, fy = (double)(y - st.B) / m;
  int64_t rx = CwNearest(fx), ry = CwNearest(fy);
  *px = rx;
  *py = ry;
  if (st.ignoreAll || (st.inPath && st.ignorePaths)) return 1;
  if (rx == (int64_t)std::trunc(fx) && ry == (int64_t)std::trunc(fy)) return 1;
  char text[256];
  std::snprintf(text, sizeof text, "Warning ...\n\n Rounding Occurred at  X=%.*g  Y=%.*g", 9, (double)x / st.scale, 9,
                (double)y / st.scale);
  int a = st.ops.roundoff ? st.ops.roundoff(text) : LL_RND_IGNORE;
  if (a == LL_RND_PATHS) st.ignorePaths = 1;
  if (a == LL_RND_ALL) st.ignoreAll = 1;
  if (a == LL_RND_ABORT) {
    st.abortFlag = 1;
    return 0;
  }
  return 1;
}

namespace {

// First column of a crossing: the column whose centre is the first at or
// right of the edge at the centre line of row r (y = r + 1/2), so that two
// shapes sharing an edge take each of its cells once, and a shape on the map
// grid covers exactly the cells inside it.
int64_t CrossColumn(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t r) {
  if (xa == xb) return xa;
  int64_t d = yb - ya;
  const int64_t kSafe = (int64_t)1 << 29;
  if (std::llabs(xa) < kSafe && std::llabs(xb) < kSafe && std::llabs(ya) < kSafe && std::llabs(yb) < kSafe &&
      r < kSafe) {
    // x - 1/2 = n / q exactly, then its ceiling.
    int64_t n = (2 * xa - 1) * d + (xb - xa) * (2 * r + 1 - 2 * ya), q = 2 * d;
    if (q < 0) {
      n = -n;
      q = -q;
    }
    return n >= 0 ? (n + q - 1) / q : -((-n) / q);
  }
  long double x = (long double)xa + (long double)(xb - xa) * (long double)(2 * r + 1 - 2 * ya) / (2.0L * d);
  return (int64_t)std::ceil(x - 0.5L);
}

// A row's crossing kept as its column (clamped just beyond the map) x 4 plus
// its direction (0 down, 2 up), so that one sort orders both.
int64_t Crossing(int64_t col, bool up) {
  return (std::max<int64_t>(-1, std::min<int64_t>(col, LL_COLS + 1)) + 1) * 4 + (up ? 2 : 0);
}

// Sorts the crossings of row y and sets the columns between pairs.
void RowSpans(LlMap& map, int64_t y, int64_t* c, int nc) {
  std::sort(c, c + nc);
  for (int p = 0; p + 1 < nc; p += 2) SpanSet(map, y, (c[p] >> 2) - 1, (c[p + 1] >> 2) - 1);
}

// The cells whose centres lie inside the closed list X/Y (n points, the last
// equal to the first), between crossing pairs.
void FillRing(LlState& st, LlMap& map, const int64_t* X, const int64_t* Y, int n) {
  if (n < 3) return;
  int64_t ymin = Y[0], ymax = Y[0];
  for (int k = 1; k < n; ++k) {
    ymin = std::min(ymin, Y[k]);
    ymax = std::max(ymax, Y[k]);
  }
  ymin = std::max<int64_t>(ymin, 0);
  ymax = std::min<int64_t>(ymax, LL_COLS);  // rows ymin .. ymax - 1, never the guard row
  int64_t* c = st.cross;
  for (int64_t y = ymin; y < ymax; ++y) {
    int nc = 0;
    for (int k = 0; k + 1 < n && nc < LL_CROSS; ++k) {
      int64_t ya = Y[k], yb = Y[k + 1];
      if (ya == yb || y < std::min(ya, yb) || y >= std::max(ya, yb)) continue;
      c[nc++] = Crossing(CrossColumn(X[k], ya, X[k + 1], yb, y), yb > ya);
    }
    RowSpans(map, y, c, nc);
  }
}

void PieceSpan(void* ctx, int64_t row, int64_t c0, int64_t c1) {
  SpanSet(static_cast<LlState*>(ctx)->scan, row, c0, c1);
}

// One piece of a wide path, its corners in database units, into the scan
// map: the cells whose centres lie inside it, worked out on the piece
// itself. Snapping each piece's corners to the map grid first would move
// its sides by up to half a cell on their own, and where the pieces meet at
// a bend cells well inside the path would belong to none of them.
void FillPiece(void* ctx, const int64_t* px, const int64_t* py, int np) {
  LlState& st = *static_cast<LlState*>(ctx);
  const int64_t m = st.set.m;
  int n = std::min(np, 8);
  if (n < 3) return;
  int64_t X[8], Y[8];
  for (int j = 0; j < n; ++j) {
    X[j] = px[j] - st.L;
    Y[j] = py[j] - st.B;
  }
  // A piece along the axes is a box.
  int64_t l, b, r, t;
  if (CwPieceBox(X, Y, n, &l, &b, &r, &t)) {
    BoxSet(st.scan, FloorDiv(2 * b - m, 2 * m) + 1, FloorDiv(2 * t - m, 2 * m) + 1, FloorDiv(2 * l - m, 2 * m) + 1,
           FloorDiv(2 * r - m, 2 * m) + 1);
    return;
  }
  CwPieceCells(m, LL_COLS, LL_COLS, X, Y, n, PieceSpan, &st);
}

}  // namespace

void LlPolyFill(LlState& st, LlMap& map) { FillRing(st, map, st.mx, st.my, st.nmp); }

void LlPathOutline(LlState& st, int64_t h, bool first, bool hasNext, bool extended, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  CwPathOutline(&st.join, h, first, hasNext, extended, x0, y0, x1, y1, x2, y2, PutPoint, &st);
}

void LlScanBox(LlState& st, const CwBoxRec& bx, int depth) {
  if ((bx.layer & 0x1ff) != st.layer || st.abortFlag) return;
  int64_t l = bx.l, b = bx.b, r = bx.r, t = bx.t;
  CwCorners(st.walk, depth, &l, &b, &r, &t);
  if ((l < st.L && r < st.L) || (l > st.R && r > st.R) || (b < st.B && t < st.B) || (b > st.T && t > st.T)) return;
  // The five corners as the fill would take them (each may ask about
  // rounding); a box covers the cells inside it, rows bottom..top - 1 and
  // columns left..right - 1, and nothing when it is flat in either
  // direction.
  int64_t pl, pr, pb, pt, mm = st.set.m;
  int64_t dl = l - st.L, dr = r - st.L, db = b - st.B, dt = t - st.B;
  if (dl % mm == 0 && dr % mm == 0 && db % mm == 0 && dt % mm == 0) {
    // On the grid: no corner asks, and four divisions serve the five.
    pl = dl / mm;
    pr = dr / mm;
    pb = db / mm;
    pt = dt / mm;
  } else {
    int64_t cx[5] = {l, r, r, l, l}, cy[5] = {b, b, t, t, b};
    int64_t px[5], py[5];
    st.inPath = 0;
    for (int k = 0; k < 5; ++k)
      if (!LlRoundoffWarn(st, cx[k], cy[k], &px[k], &py[k])) return;
    pl = px[0];
    pr = px[1];
    pb = py[0];
    pt = py[2];
  }
  if (pl == pr || pb == pt) return;
  BoxSet(st.scan, std::min(pb, pt), std::max(pb, pt), std::min(pl, pr), std::max(pl, pr));
}

void LlScanPath(LlState& st, const CwPathRec& p, int depth) {
  if ((int)(p.word0 & 0x1ff) != st.layer || st.abortFlag) return;
  if (p.word0 & 0x80000000u) return;
  if (p.nv < 2 || !p.xy) return;
  int nv = std::min<int32_t>(p.nv, LL_PATH_V);
  int64_t l, b, r, t;
  CwPathBounds(p, nv, &l, &b, &r, &t);
  CwCorners(st.walk, depth, &l, &b, &r, &t);
  int64_t w = p.width, aw = w < 0 ? -w : w;
  if (r + aw < st.L || l - aw > st.R || t + aw < st.B || b - aw > st.T) return;
  st.npt = 0;
  st.nmp = 0;
  st.join = CwJoin{};
  if (aw == 0) {
    // A polygon: filled only when closed.
    if (p.xy[0] != p.xy[2 * (nv - 1)] || p.xy[1] != p.xy[2 * (nv - 1) + 1]) return;
    for (int i = 0; i < nv; ++i) {
      int64_t x = p.xy[2 * i], y = p.xy[2 * i + 1];
      CwPoint(st.walk, depth, &x, &y);
      AppendPoint(st, x, y);
    }
    st.inPath = 0;
    for (int i = 0; i < st.npt; ++i)
      if (!AppendMap(st, st.ptX[i], st.ptY[i])) return;
    FillList(st);
    return;
  }
  int64_t h = aw / 2;
  for (int i = 0; i < nv; ++i) {
    st.vx[i] = p.xy[2 * i];
    st.vy[i] = p.xy[2 * i + 1];
    CwPoint(st.walk, depth, &st.vx[i], &st.vy[i]);
  }
  for (int i = 0; i + 1 < nv; ++i) {
    bool next = i + 2 < nv;
    LlPathOutline(st, h, i == 0, next, w < 0, st.vx[i], st.vy[i], st.vx[i + 1], st.vy[i + 1], next ? st.vx[i + 2] : 0,
                  next ? st.vy[i + 2] : 0);
  }
  if (st.npt < 4) return;
  // The outline's points are where rounding is asked about; the area is
  // filled piece by piece (segments and the wedges of their corners), so
  // that where the path turns back over itself it stays covered.
  st.inPath = 1;
  bool ok = true;
  for (int i = 0; ok && i < st.npt; ++i) ok = LlRoundoffWarn(st, st.ptX[i], st.ptY[i], &st.mx[i], &st.my[i]) != 0;
  st.inPath = 0;
  if (ok) CwPathPieces(h, w < 0, st.vx, st.vy, nv, FillPiece, &st);
}

void LlScanLayer(LlState& st) {
  LlMapClear(st.scan);
  CellWalk& w = st.walk;
  w.src = st.src;
  w.mainCell = st.mainCell;
  w.areaL = st.L;
  w.areaB = st.B;
  w.areaR = st.R;
  w.areaT = st.T;
  w.user = &st;
  w.box = WalkBox;
  w.path = WalkPath;
  w.stopped = WalkStopped;
  w.readError = WalkReadError;
  w.nameReadable = nullptr;
  CwWalk(w);
}

// ---- the record store, each cell file parsed once a run --------------------

namespace {

struct CachedObjs {
  int failed = 0;
  std::vector<CwBoxRec> boxes;
  std::vector<uint32_t> word;
  std::vector<int32_t> width, start, nv;
  std::vector<int32_t> xy;
};

struct CachedInsts {
  int failed = 0;
  std::vector<CwInstRec> inst;
};

struct StoreCache {
  LlState* st = nullptr;
  std::unordered_map<std::string, CachedObjs> objs;
  std::unordered_map<std::string, CachedInsts> insts;
  const CachedObjs* cur = nullptr;
  const CachedInsts* bank[CW_LEVELS] = {};
  // The cell table's entries as the walk takes them, made once each: the
  // walk asks for one at every placement of every area.
  std::vector<CwCellInfo> info;
  std::vector<char> infoMade;
  CwCellSource src = {};
};

StoreCache Cache;

std::string Key(const char* cell) {
  std::string k(cell ? cell : "");
  for (char& c : k) c = (char)toupper((unsigned char)c);
  return k;
}

int SInfo(void*, int index, CwCellInfo* out) {
  if (index < 1 || index > Cells.count) {
    std::memset(out, 0, sizeof *out);
    return 1;
  }
  if (Cache.info.size() != (size_t)Cells.count + 1) {
    Cache.info.assign((size_t)Cells.count + 1, CwCellInfo{});
    Cache.infoMade.assign((size_t)Cells.count + 1, 0);
  }
  CwCellInfo& k = Cache.info[(size_t)index];
  if (!Cache.infoMade[(size_t)index]) {
    SatCwCellInfo(index, &k);
    Cache.infoMade[(size_t)index] = 1;
  }
  *out = k;
  return 0;
}

// Every cell read stays as read for the whole run, so the walk may keep its
// indexes of a cell's objects and placements from one area to the next.
int SKept(void*, int level) {
  if (level < 0) return Cache.cur != nullptr;
  return level < CW_LEVELS && Cache.bank[level] != nullptr;
}

int SReadObjects(void*, const char* cell) {
  Cache.cur = nullptr;
  if (!cell || !cell[0]) return 1;
  std::string k = Key(cell);
  auto it = Cache.objs.find(k);
  if (it == Cache.objs.end()) {
    CachedObjs o;
    TlcStore.textMode = 1;
    int r = TlcReadBPV(cell);
    if (TlcStore.oomFlag && Cache.st) Cache.st->errorCode = LL_ERR_MEMORY;
    o.failed = r != 0;
    o.boxes.reserve((size_t)TlcStore.nB);
    for (int32_t i = 1; i <= TlcStore.nB; ++i)
      o.boxes.push_back({getB(0, i), getB(1, i), getB(2, i), getB(3, i), getB(4, i)});
    for (int32_t i = 1; i <= TlcStore.nP; ++i) {
      uint32_t word = (uint32_t)getP(0, i);
      if (word & TXHB) continue;
      o.word.push_back(word);
      o.width.push_back(getP(1, i));
      o.start.push_back((int32_t)o.xy.size());
      int32_t v = getP(2, i), n = 0;
      while (v > 0 && n < PVSIZ) {
        o.xy.push_back(getV(1, v));
        o.xy.push_back(getV(2, v));
        ++n;
        v = getV(3, v);
      }
      o.nv.push_back(n);
    }
    freeBPV();
    it = Cache.objs.emplace(k, std::move(o)).first;
  }
  if (it->second.failed) return 1;
  Cache.cur = &it->second;
  return 0;
}

int32_t SBoxCount(void*) { return Cache.cur ? (int32_t)Cache.cur->boxes.size() : 0; }
void SBox(void*, int32_t i, CwBoxRec* out) { *out = Cache.cur->boxes[(size_t)i - 1]; }
int32_t SPathCount(void*) { return Cache.cur ? (int32_t)Cache.cur->word.size() : 0; }
void SPath(void*, int32_t i, CwPathRec* out) {
  size_t k = (size_t)i - 1;
  out->word0 = Cache.cur->word[k];
  out->width = Cache.cur->width[k];
  out->nv = Cache.cur->nv[k];
  out->xy = Cache.cur->xy.data() + Cache.cur->start[k];
}

int SReadInstances(void*, const char* cell, int level) {
  if (!cell || !cell[0] || level < 0 || level > NRANK) return 1;
  for (int d = level; d < CW_LEVELS; ++d) Cache.bank[d] = nullptr;
  std::string k = Key(cell);
  auto it = Cache.insts.find(k);
  if (it == Cache.insts.end()) {
    CachedInsts c;
    int r = TlcReadC(cell, level);
    // A record that does not parse is skipped (the reader said so); only a
    // missing file or a store out of memory fails the read.
    if (TlcStore.oomFlag && Cache.st) Cache.st->errorCode = LL_ERR_MEMORY;
    c.failed = r != 0 && (TlcStore.lastMissing || TlcStore.oomFlag);
    for (int32_t i = 1; i <= TlcStore.nA[level]; ++i)
      c.inst.push_back({(uint32_t)getA(level, 0, i), getA(level, 1, i), getA(level, 2, i)});
    freeCEL(level);
    it = Cache.insts.emplace(k, std::move(c)).first;
  }
  if (it->second.failed) return 1;
  Cache.bank[level] = &it->second;
  return 0;
}

int32_t SInstCount(void*, int level) {
  return level >= 0 && level < CW_LEVELS && Cache.bank[level] ? (int32_t)Cache.bank[level]->inst.size() : 0;
}
void SInst(void*, int level, int32_t i, CwInstRec* out) { *out = Cache.bank[level]->inst[(size_t)i - 1]; }

}  // namespace

const CwCellSource* LlStoreSource(LlState& st) {
  Cache.st = &st;
  Cache.src = {&st, SInfo, SReadObjects, SBoxCount, SBox, SPathCount, SPath, SReadInstances, SInstCount, SInst, SKept, nullptr, nullptr,
               nullptr};
  return &Cache.src;
}

void LlStoreForget() {
  Cache.objs.clear();
  Cache.insts.clear();
  Cache.info.clear();
  Cache.infoMade.clear();
  Cache.cur = nullptr;
  for (auto& b : Cache.bank) b = nullptr;
}
