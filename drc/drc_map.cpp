#include "drc_map.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "drc_pool.h"
#include "drc_state.h"


namespace {

const int64_t kMaxG = 1 << 30;

uint64_t* MapBlock(const DrcState& st) {
  size_t words = (size_t)(st.maps.maph + 3) * (size_t)st.maps.stride;
  return static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
}

enum { WORK_MAPS = 6 };

// The working maps in their allocation order.
void WorkMaps(DrcState& st, DrcMap* out[WORK_MAPS]) {
  DrcMapSet& m = st.maps;
  DrcMap* all[WORK_MAPS] = {&m.GR, &m.GS, &m.R, &m.S, &m.W, &m.D};
  for (int i = 0; i < WORK_MAPS; ++i) out[i] = all[i];
}

int Stopped(const DrcState& st) { return st.g.abortFlag || st.g.stopCode; }

// Word j of a row read d pixels to the right: out(x) = r(x + d), clear
// outside the row.
inline uint64_t WordAt(const uint64_t* r, int nw, int64_t j) {
  return (j >= 0 && j < nw) ? r[j] : 0;
}

struct Shifter {
  int64_t q;
  int s;
  void Set(int64_t d) {
    q = d >= 0 ? d / 64 : -((-d + 63) / 64);
    s = (int)(d - q * 64);
  }
  inline uint64_t At(const uint64_t* r, int nw, int64_t j) const {
    uint64_t a = WordAt(r, nw, j + q);
    if (s == 0) return a;
    return (a << s) | (WordAt(r, nw, j + q + 1) >> (64 - s));
  }
};

// out = r read d pixels to the right.
void RowGet(const DrcMapSet& ms, const uint64_t* r, int64_t d, uint64_t* out) {
  const int nw = ms.nw;
  Shifter sh;
  sh.Set(d);
  for (int j = 0; j < nw; ++j) out[j] = sh.At(r, nw, j);
}

// dst(x) |= src(x - d).
void RowOrMoved(const DrcMapSet& ms, uint64_t* dst, const uint64_t* src, int64_t d) {
  const int nw = ms.nw;
  Shifter sh;
  sh.Set(-d);
  for (int j = 0; j < nw; ++j) dst[j] |= sh.At(src, nw, j);
}

bool RowAnySet(const DrcMapSet& ms, const uint64_t* r) {
  for (int j = 0; j < ms.nw; ++j)
    if (r[j]) return true;
  return false;
}

// Row mask of the pixels x <= last (all clear when last < 0).
void RowLimit(const DrcMapSet& ms, uint64_t* out, int64_t last) {
  for (int j = 0; j < ms.nw; ++j) {
    int64_t first = (int64_t)j * 64;
    if (last >= first + 63) out[j] = ~0ull;
    else if (last < first) out[j] = 0;
    else out[j] = ~0ull << (63 - (last - first));
  }
}

// One-pixel moves of a whole row: E takes the pixel from the left.
// z = a & ~b (& lim): where a run of a ends; whether any does. The words
// are gathered by OR, not tested one by one, so the loop stays vector code.
inline __attribute__((always_inline)) bool RunEnds(uint64_t* z, const uint64_t* a, const uint64_t* b, const uint64_t* lim, int nw) {
  uint64_t any = 0;
  if (lim) {
    for (int j = 0; j < nw; ++j) any |= z[j] = a[j] & ~b[j] & lim[j];
  } else {
    for (int j = 0; j < nw; ++j) any |= z[j] = a[j] & ~b[j];
  }
  return any != 0;
}

// z &= ~t: the runs still open; whether any is.
inline __attribute__((always_inline)) bool RunsLeft(uint64_t* z, const uint64_t* t, int nw) {
  uint64_t any = 0;
  for (int j = 0; j < nw; ++j) any |= z[j] &= ~t[j];
  return any != 0;
}

inline uint64_t MoveE(const uint64_t* r, int j) { return (r[j] >> 1) | (j > 0 ? r[j - 1] << 63 : 0); }
inline uint64_t MoveW(const uint64_t* r, int j, int nw) {
  return (r[j] << 1) | (j + 1 < nw ? r[j + 1] >> 63 : 0);
}

void LanesFree(DrcMapSet& ms) {
  for (DrcLaneMaps& l : ms.lane) {
    std::free(l.GR);
    std::free(l.W);
    std::free(l.ring);
    for (auto& t : l.tmp) std::free(t);
    l = DrcLaneMaps();
  }
}

// The work rows sized by the map width, freed so that the next MapAlloc
// makes them at the width then in force.
void ScratchFree(DrcState& st) {
  for (auto& t : st.maps.tmp) {
    std::free(t);
    t = nullptr;
  }
  std::free(st.maps.ring);
  st.maps.ring = nullptr;
  std::free(st.maps.rowPlan);
  st.maps.rowPlan = nullptr;
  LanesFree(st.maps);
  st.maps.rowPeriod = 0;
  MapRowCacheClear(st);
}

}  // namespace

void DrcMapReset(DrcState& st) {
  MapFree(st);
  LayerMapFree(st);
  ScratchFree(st);
  st.maps.k = 0;
  DrcMapSize(st, 1);
}

void DrcMapSize(DrcState& st, int k) {
  if (k != 1 && k != 2 && k != 4 && k != 8) k = 1;
  if (st.maps.k == k) return;
  st.maps.k = k;
  st.maps.mapw = 512 * k;
  st.maps.maph = 320 * k;
  st.maps.nw = st.maps.mapw / 64;
  st.maps.stride = st.maps.nw + 1;
  ScratchFree(st);
}

int MapAlloc(DrcState& st) {
  if (st.maps.allocated) return 1;
  for (auto& t : st.maps.tmp) {
    if (!t) t = static_cast<uint64_t*>(std::calloc((size_t)st.maps.stride, sizeof(uint64_t)));
    if (!t) return 0;
  }
  if (!st.maps.ring)
    st.maps.ring = static_cast<uint64_t*>(std::calloc((size_t)DRC_RING_ROWS * (st.maps.nw + 2), sizeof(uint64_t)));
  if (!st.maps.ring) return 0;
  DrcMap* work[WORK_MAPS];
  WorkMaps(st, work);
  for (DrcMap* m : work) {
    m->w = MapBlock(st);
    if (!m->w) {
      MapFree(st);
      return 0;
    }
  }
  st.maps.allocated = 1;
  return 1;
}

void MapFree(DrcState& st) {
  DrcMap* work[WORK_MAPS];
  WorkMaps(st, work);
  for (int i = WORK_MAPS - 1; i >= 0; --i) {
    std::free(work[i]->w);
    work[i]->w = nullptr;
  }
  LanesFree(st.maps);
  st.maps.allocated = 0;
}

void MapAllClear(DrcState& st) {
  const size_t bytes = sizeof(uint64_t) * (size_t)(st.maps.maph + 3) * (size_t)st.maps.stride;
  DrcMap* work[WORK_MAPS];
  WorkMaps(st, work);
  for (DrcMap* m : work)
    if (m->w) std::memset(m->w, 0, bytes);
  for (auto& s : st.maps.slot) {
    if (s.w) std::memset(s.w, 0, bytes);
    s.tag = 0;
    s.valid = 0;
  }
}

void LayerMapFree(DrcState& st) {
  for (auto& s : st.maps.slot) {
    std::free(s.w);
    s.w = nullptr;
    s.tag = 0;
    s.valid = 0;
  }
}

int MapNameTag(const char* name) {
  const char* p = name;
  while (*p == ' ') ++p;
  if (std::isdigit((unsigned char)*p)) {
    long n = std::strtol(p, nullptr, 10);
    if (n >= 1 && n < 1000000) return (int)n + 2;
    return 2;
  }
  if ((p[0] == 'S' || p[0] == 's') && p[1] == 0) return 1;
  return 2;
}

namespace {

// The slot of the name, or the first free one given storage; null (error
// shown, abort set) when the table is full or memory ran out.
DrcMapSlot* SlotFor(DrcState& st, const char* name) {
  int t = MapNameTag(name);
  for (auto& c : st.maps.slot)
    if (c.tag == t) return &c;
  DrcMapSlot* s = nullptr;
  for (auto& c : st.maps.slot)
    if (c.tag == 0) {
      s = &c;
      break;
    }
  if (!s) {
    DrcErrorShow(st, "Saved Map Table Full (16 Maps) ... Can't Continue");
    return nullptr;
  }
  if (!s->w) s->w = MapBlock(st);
  if (!s->w) {
    DrcErrorShow(st, "Map Storage Allocation Failed");
    return nullptr;
  }
  s->tag = t;
  return s;
}

}  // namespace

int MapSlotStore(DrcState& st, const DrcMap& m, const char* name) {
  DrcMapSlot* s = SlotFor(st, name);
  if (!s) return 1;
  std::memcpy(s->w, m.w, sizeof(uint64_t) * (size_t)st.maps.stride * (size_t)(st.maps.maph + 3));
  s->valid = 1;
  return 0;
}

int MapSlotTake(DrcState& st, DrcMap& m, const char* name) {
  DrcMapSlot* s = SlotFor(st, name);
  if (!s) return 1;
  std::swap(s->w, m.w);
  s->valid = 1;
  return 0;
}

int MapRetrieve(DrcState& st, DrcMap& dst, const char* name) {
  int t = MapNameTag(name);
  for (auto& c : st.maps.slot)
    if (c.tag == t && c.valid && c.w) {
      DrcMap src = {c.w};
      MapCopy(st, dst, src);
      return 0;
    }
  return 1;
}

int MapRetrieveTake(DrcState& st, DrcMap& dst, const char* name) {
  int t = MapNameTag(name);
  for (auto& c : st.maps.slot)
    if (c.tag == t && c.valid && c.w) {
      std::swap(c.w, dst.w);
      return 0;
    }
  return 1;
}

void MapRowCacheClear(DrcState& st) {
  for (auto& c : st.maps.rowCache) RowCacheEmpty(c);
}

void MapSlotsInvalidate(DrcState& st) {
  for (auto& c : st.maps.slot) c.valid = 0;
}

int MapGet(const DrcState& st, const DrcMap& m, int x, int y) {
  if (x < 0 || x >= st.maps.mapw || y < 0 || y >= st.maps.maph + 3) return 0;
  return (int)((MapRow(st.maps, m, y)[x >> 6] >> (63 - (x & 63))) & 1);
}

void MapPut(const DrcState& st, const DrcMap& m, int x, int y, int v) {
  if (x < 0 || x >= st.maps.mapw || y < 0 || y >= st.maps.maph + 3) return;
  uint64_t bit = 1ull << (63 - (x & 63));
  if (v) MapRow(st.maps, m, y)[x >> 6] |= bit;
  else MapRow(st.maps, m, y)[x >> 6] &= ~bit;
}

// ---- Boolean ----

#define MAP_LOOP(body)                                 \
  for (int y = 0; y < st.maps.maph; ++y) {                \
    uint64_t* d = MapRow(st.maps, dst, y);                      \
    const uint64_t* s = MapRow(st.maps, src, y);                \
    for (int j = 0; j < st.maps.nw; ++j) { body; }        \
  }

void MapClear(const DrcState& st, const DrcMap& m) {
  for (int y = 0; y < st.maps.maph; ++y) std::memset(MapRow(st.maps, m, y), 0, sizeof(uint64_t) * st.maps.nw);
}

int MapLanes(DrcState& st) {
  if (st.pool.forced <= 0 && st.maps.maph < DRC_LANES_ROWS) return 1;
  return DrcPoolLanes(st);
}

namespace {

// With `edges`, the map's frame (its first and last rows and columns)
// cleared in the same pass.
struct NotRows {
  const DrcMapSet* ms;
  DrcMap m;
  bool edges;
  static void Run(void* ctx, int y0, int y1) {
    const NotRows& n = *static_cast<const NotRows*>(ctx);
    const int nw = n.ms->nw, h = n.ms->maph;
    for (int y = y0; y < y1; ++y) {
      uint64_t* r = MapRow(*n.ms, n.m, y);
      if (n.edges && (y == 0 || y == h - 1)) {
        std::memset(r, 0, sizeof(uint64_t) * (size_t)nw);
        continue;
      }
      for (int j = 0; j < nw; ++j) r[j] = ~r[j];
      if (n.edges) {
        r[0] &= ~(1ull << 63);
        r[nw - 1] &= ~1ull;
      }
    }
  }
};

void NotPass(DrcState& st, const DrcMap& m, bool edges) {
  NotRows n = {&st.maps, m, edges};
  // On the threads the passes have made, if any: not worth making them for.
  if (st.pool.lanes > 1 && MapLanes(st) > 1) DrcPoolRows(st, st.maps.maph, &NotRows::Run, &n);
  else NotRows::Run(&n, 0, st.maps.maph);
}

}  // namespace

void MapNot(DrcState& st, const DrcMap& m) { NotPass(st, m, false); }

void MapNotEdgeClear(DrcState& st, const DrcMap& m) { NotPass(st, m, true); }

void MapEdgeClear(const DrcState& st, const DrcMap& m) {
  const uint64_t left = ~(1ull << 63), right = ~1ull;
  for (int y = 0; y < st.maps.maph; ++y) {
    uint64_t* r = MapRow(st.maps, m, y);
    r[0] &= left;
    r[st.maps.nw - 1] &= right;
  }
  std::memset(MapRow(st.maps, m, 0), 0, sizeof(uint64_t) * st.maps.nw);
  std::memset(MapRow(st.maps, m, st.maps.maph - 1), 0, sizeof(uint64_t) * st.maps.nw);
}

void MapCopy(const DrcState& st, const DrcMap& dst, const DrcMap& src) {
  if (dst.w == src.w) return;
  for (int y = 0; y < st.maps.maph; ++y)
    std::memcpy(MapRow(st.maps, dst, y), MapRow(st.maps, src, y), sizeof(uint64_t) * st.maps.nw);
}

void MapOr(const DrcState& st, const DrcMap& dst, const DrcMap& src) { MAP_LOOP(d[j] |= s[j]) }
void MapAnd(const DrcState& st, const DrcMap& dst, const DrcMap& src) { MAP_LOOP(d[j] &= s[j]) }
void MapXor(const DrcState& st, const DrcMap& dst, const DrcMap& src) { MAP_LOOP(d[j] ^= s[j]) }

void MapSwap(DrcMap& a, DrcMap& b) {
  uint64_t* t = a.w;
  a.w = b.w;
  b.w = t;
}

int MapAnySet(const DrcState& st, const DrcMap& m) {
  for (int y = 0; y < st.maps.maph; ++y)
    if (RowAnySet(st.maps, MapRow(st.maps, m, y))) return 1;
  return 0;
}

int MapAnyClear(const DrcState& st, const DrcMap& m) {
  const int nw = st.maps.nw;
  for (int y = 1; y < st.maps.maph - 1; ++y) {
    const uint64_t* r = MapRow(st.maps, m, y);
    for (int j = 0; j < nw; ++j) {
      uint64_t v = r[j];
      if (j == 0) v |= 1ull << 63;
      if (j == nw - 1) v |= 1ull;
      if (v != ~0ull) return 1;
    }
  }
  return 0;
}

namespace {

// Rows y0 .. y1 - 1 of the guard clip: rows in the band cleared, the words
// at either end (0 .. jl - 1, jr .. nw - 1) masked by keep; the words
// between are read for the answer until a pixel is found.
struct ClipRows {
  const DrcMapSet* ms;
  DrcMap m;
  const uint64_t* keep;
  int g, jl, jr;
  std::atomic<int> any{0};
  static void Run(void* ctx, int y0, int y1) {
    ClipRows& c = *static_cast<ClipRows*>(ctx);
    const int nw = c.ms->nw, h = c.ms->maph;
    uint64_t any = c.any.load(std::memory_order_relaxed) ? 1 : 0;
    for (int y = y0; y < y1; ++y) {
      uint64_t* r = MapRow(*c.ms, c.m, y);
      if (y < c.g || y >= h - c.g) {
        std::memset(r, 0, sizeof(uint64_t) * (size_t)nw);
        continue;
      }
      for (int j = 0; j < c.jl; ++j) any |= r[j] &= c.keep[j];
      for (int j = c.jr; j < nw; ++j) any |= r[j] &= c.keep[j];
      if (!any)
        for (int j = c.jl; j < c.jr; ++j) any |= r[j];
    }
    if (any) c.any.store(1, std::memory_order_relaxed);
  }
};

}  // namespace

int MapGuardClip(DrcState& st, const DrcMap& m, int g) {
  if (g < 0) g = 0;
  uint64_t* keep = st.maps.tmp[0];
  // keep = pixels g .. MAPW - g - 1
  RowLimit(st.maps, keep, (int64_t)st.maps.mapw - g - 1);
  for (int j = 0; j < st.maps.nw; ++j) {
    int64_t first = (int64_t)j * 64;
    if (g >= first + 64) keep[j] = 0;
    else if (g > first) keep[j] &= ~0ull >> (g - first);
  }
  // Only the words at either end lose pixels.
  const int nw = st.maps.nw;
  int jl = 0, jr = nw;
  while (jl < nw && keep[jl] != ~0ull) ++jl;
  while (jr > jl && keep[jr - 1] != ~0ull) --jr;
  ClipRows c;
  c.ms = &st.maps;
  c.m = m;
  c.keep = keep;
  c.g = g;
  c.jl = jl;
  c.jr = jr;
  // On the threads the passes have made, if any: not worth making them for.
  if (st.pool.lanes > 1 && MapLanes(st) > 1) DrcPoolRows(st, st.maps.maph, &ClipRows::Run, &c);
  else ClipRows::Run(&c, 0, st.maps.maph);
  return c.any.load() != 0;
}

int64_t MapCount(const DrcState& st, const DrcMap& m) {
  int64_t n = 0;
  for (int y = 0; y < st.maps.maph; ++y) {
    const uint64_t* r = MapRow(st.maps, m, y);
    for (int j = 0; j < st.maps.nw; ++j) n += __builtin_popcountll(r[j]);
  }
  return n;
}

// ---- shifts ----

void MapShift(DrcState& st, const DrcMap& dst, const DrcMap& src, int d) {
  const int nw = st.maps.nw, h = st.maps.maph;
  int dy = 0, dx = 0;
  switch (d) {
    case DIR_E: dx = 1; break;
    case DIR_W: dx = -1; break;
    case DIR_N: dy = 1; break;
    case DIR_S: dy = -1; break;
    case DIR_NE: dx = 1; dy = 1; break;
    case DIR_SE: dx = 1; dy = -1; break;
    case DIR_NW: dx = -1; dy = 1; break;
    default: dx = -1; dy = -1; break;
  }
  int y0 = dy > 0 ? 1 : 0, y1 = dy < 0 ? h - 2 : h - 1;
  for (int y = y0; y <= y1; ++y) {
    uint64_t* o = MapRow(st.maps, dst, y);
    const uint64_t* s = MapRow(st.maps, src, y - dy);
    if (dx == 0)
      for (int j = 0; j < nw; ++j) o[j] |= s[j];
    else if (dx > 0)
      for (int j = 0; j < nw; ++j) o[j] |= MoveE(s, j);
    else
      for (int j = 0; j < nw; ++j) o[j] |= MoveW(s, j, nw);
  }
}

void MapHoleFill(DrcState& st, const DrcMap& m) {
  const int nw = st.maps.nw, h = st.maps.maph;
  for (int y = 1; y <= h - 2; ++y) {
    const uint64_t* r = MapRow(st.maps, m, y);
    const uint64_t* a1 = MapRow(st.maps, m, y + 1);
    const uint64_t* b1 = MapRow(st.maps, m, y - 1);
    const uint64_t* a2 = y + 2 <= h - 1 ? MapRow(st.maps, m, y + 2) : nullptr;
    const uint64_t* b2 = y >= 2 ? MapRow(st.maps, m, y - 2) : nullptr;
    uint64_t* o = MapRow(st.maps, st.maps.W, y);
    for (int j = 0; j < nw; ++j) {
      uint64_t c = r[j];
      if (c == ~0ull) continue;
      uint64_t lw = j > 0 ? r[j - 1] : 0, rw = j + 1 < nw ? r[j + 1] : 0;
      uint64_t l1 = (c >> 1) | (lw << 63), l2 = (c >> 2) | (lw << 62);
      uint64_t r1 = (c << 1) | (rw >> 63), r2 = (c << 2) | (rw >> 62);
      uint64_t hz = l1 & l2 & r1 & r2;
      uint64_t vt = a2 && b2 ? (a1[j] & b1[j] & a2[j] & b2[j]) : 0;
      o[j] |= ~c & (hz | vt);
    }
  }
}

void MapContactMark(DrcState& st, const DrcMap& xm, const DrcMap& ym) {
  const int nw = st.maps.nw, h = st.maps.maph;
  for (int y = 1; y <= h - 2; ++y) {
    const uint64_t* x0 = MapRow(st.maps, xm, y);
    const uint64_t* xd = MapRow(st.maps, xm, y - 1);
    const uint64_t* xu = MapRow(st.maps, xm, y + 1);
    const uint64_t* y0 = MapRow(st.maps, ym, y);
    const uint64_t* yd = MapRow(st.maps, ym, y - 1);
    const uint64_t* yu = MapRow(st.maps, ym, y + 1);
    uint64_t* o = MapRow(st.maps, st.maps.W, y);
    for (int j = 0; j < nw; ++j) {
      uint64_t xc = x0[j], yc = y0[j];
      if (xc == ~0ull || yc == ~0ull) continue;
      uint64_t xl = MoveE(x0, j), xr = MoveW(x0, j, nw);
      uint64_t yl = MoveE(y0, j), yr = MoveW(y0, j, nw);
      uint64_t free0 = ~xc & ~yc;
      uint64_t hz = free0 & ((xl & yr) | (yl & xr));
      uint64_t vt = free0 & ((xd[j] & ~xu[j] & ~yd[j] & yu[j]) | (yd[j] & ~yu[j] & ~xd[j] & xu[j]));
      o[j] |= hz | vt;
    }
  }
}

// ---- expansion ----

namespace {

// ---- rows that repeat ----
//
// Growth and the gap gauge look a bounded number of rows up and down: away
// from the map's top and bottom, an output row is a function of the input
// rows within that reach alone. Where the input repeats a band of rows (an
// array of placements does, every pitch), an output row whose reach repeats
// an earlier row's reach is a copy of that row's output. Only the other rows
// and their reach are worked out: stacked in the first rows of a spare map
// they make a shorter map, with the map's own first and last rows at its
// ends, so every worked-out row sees the rows and the edges it saw in the full
// map. The rest are copied, the map's edges and all results the same.

struct RowPlan {
  int h;            // rows of the full map
  int hc;           // rows of the stacked map
  int reach;
  const int* from;  // per row: -1 worked out, -2 - e the kept reach e's results, else the earlier row it copies
  const int* at;    // per row: its row in the stacked map, -1 when not stacked
  const int* cls;   // per row: the first row equal to it
  const uint64_t* sums;  // per first row of its kind: its sum
  int32_t* known;   // per row: its number among the kept rows, -1 none
  DrcRowCache* cache;    // null: nothing kept
};

// Four independent chains, so the multiplications overlap; equal sums are
// only a hint, the rows themselves are compared.
inline uint64_t RowSum(const uint64_t* r, int nw) {
  const uint64_t c = 0x9E3779B97F4A7C15ull;
  uint64_t s[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  int j = 0;
  for (; j + 4 <= nw; j += 4)
    for (int k = 0; k < 4; ++k) s[k] = ((s[k] ^ r[j + k]) * c) ^ (s[k] >> 31);
  for (; j < nw; ++j) s[0] = ((s[0] ^ r[j]) * c) ^ (s[0] >> 31);
  uint64_t t = s[0] ^ (s[1] * 0xC2B2AE3D27D4EB4Full) ^ (s[2] * 0x165667B19E3779F9ull) ^ (s[3] * 0x27D4EB2F165667C5ull);
  return t ^ (t >> 29);
}

inline uint64_t KeySum(const int32_t* k, int n) {
  uint64_t s = 0x452821E638D01377ull;
  for (int i = 0; i < n; ++i) s = (s ^ (uint64_t)(uint32_t)k[i]) * 0x9E3779B97F4A7C15ull;
  return s ^ (s >> 29);
}

}  // namespace

void RowCacheEmpty(DrcRowCache& c) {
  // Emptied with its storage kept: the rows of the next check or map size
  // are written where these were, without the system's first touch again.
  c.param = -1;
  c.reach = c.words = c.outs = 0;
  c.rows.clear();
  c.rowSums.clear();
  c.rowNext.clear();
  c.rowHead.clear();
  c.keys.clear();
  c.keyNext.clear();
  c.keyHead.clear();
  c.bytes = 0;
  c.hits = 0;
  c.plain = 0;
}

namespace {

size_t CacheBytes(const DrcState& st) { return st.maps.rowCache[0].bytes + st.maps.rowCache[1].bytes; }

// The number of row r among the kept rows; with `keep`, kept now if it was
// not and the budget allows. -1 when it is not kept.
int32_t CacheRow(DrcState& st, DrcRowCache& c, const uint64_t* r, uint64_t sum, bool keep) {
  const size_t rowBytes = sizeof(uint64_t) * (size_t)c.words;
  auto at = c.rowHead.find(sum);
  for (int32_t i = at == c.rowHead.end() ? -1 : at->second; i >= 0; i = c.rowNext[(size_t)i])
    if (c.rowSums[(size_t)i] == sum && !std::memcmp(&c.rows[(size_t)i * c.words], r, rowBytes)) return i;
  size_t cost = rowBytes + 64;
  if (!keep || CacheBytes(st) + cost > DRC_ROW_CACHE_BUDGET || c.rowSums.size() >= INT32_MAX / 2) return -1;
  int32_t i = (int32_t)c.rowSums.size();
  // Room for the budget at once: a vector grown by doubling would copy its
  // rows and touch fresh pages at every step.
  if (c.rows.capacity() < DRC_ROW_CACHE_BUDGET / sizeof(uint64_t)) c.rows.reserve(DRC_ROW_CACHE_BUDGET / sizeof(uint64_t));
  c.rows.insert(c.rows.end(), r, r + c.words);
  c.rowSums.push_back(sum);
  c.rowNext.push_back(at == c.rowHead.end() ? -1 : at->second);
  c.rowHead[sum] = i;
  c.bytes += cost;
  return i;
}

// Kept reach e: its 2 reach + 1 input rows, then its `outs` result rows.
inline const int32_t* KeyOf(const DrcRowCache& c, int32_t e) {
  return &c.keys[(size_t)e * (size_t)(2 * c.reach + 1 + c.outs)];
}

// The kept reach of the input rows known as k[0 .. 2 reach], or -1.
int32_t CacheFind(const DrcRowCache& c, const int32_t* k) {
  const int n = 2 * c.reach + 1;
  for (int i = 0; i < n; ++i)
    if (k[i] < 0) return -1;
  uint64_t s = KeySum(k, n);
  auto at = c.keyHead.find(s);
  for (int32_t e = at == c.keyHead.end() ? -1 : at->second; e >= 0; e = c.keyNext[(size_t)e])
    if (!std::memcmp(KeyOf(c, e), k, sizeof(int32_t) * (size_t)n)) return e;
  return -1;
}

// Keeps the results of the rows worked out in the interior of the map: the
// input rows from `in`, the results from the full maps `outs` after the pass.
void CacheResults(DrcState& st, const RowPlan& p, const DrcMap& in, const DrcMap* const* outs) {
  DrcRowCache& c = *p.cache;
  const int n = 2 * p.reach + 1;
  const size_t cost = sizeof(int32_t) * (size_t)(n + c.outs) + 64;
  std::vector<int32_t> key((size_t)(n + c.outs));
  for (int y = p.reach; y + p.reach < p.h; ++y) {
    if (p.from[y] != -1) continue;
    bool all = true;
    for (int k = y - p.reach; k <= y + p.reach && all; ++k) {
      int first = p.cls[k];
      if (p.known[first] < 0) p.known[first] = CacheRow(st, c, MapRow(st.maps, in, first), p.sums[first], true);
      p.known[k] = p.known[first];
      all = p.known[k] >= 0;
    }
    if (!all || CacheFind(c, p.known + (y - p.reach)) >= 0) continue;
    std::memcpy(key.data(), p.known + (y - p.reach), sizeof(int32_t) * (size_t)n);
    for (int o = 0; o < c.outs && all; ++o) {
      const uint64_t* r = MapRow(st.maps, *outs[o], y);
      key[n + o] = CacheRow(st, c, r, RowSum(r, c.words), true);
      all = key[n + o] >= 0;
    }
    if (!all || CacheBytes(st) + cost > DRC_ROW_CACHE_BUDGET || c.keyNext.size() >= INT32_MAX / 2) return;
    int32_t e = (int32_t)c.keyNext.size();
    uint64_t s = KeySum(key.data(), n);
    auto at = c.keyHead.find(s);
    if (c.keys.capacity() < DRC_ROW_CACHE_BUDGET / sizeof(int32_t)) c.keys.reserve(DRC_ROW_CACHE_BUDGET / sizeof(int32_t));
    c.keys.insert(c.keys.end(), key.begin(), key.end());
    c.keyNext.push_back(at == c.keyHead.end() ? -1 : at->second);
    c.keyHead[s] = e;
    c.bytes += cost;
  }
}

// The plan for input m and reach d; 0 when too few rows repeat to pay for
// the stacking (or the scratch could not be had), and the whole map is
// worked out as before. With a cache, rows whose reach was worked out in an
// earlier area of the check take those results.
int PlanRows(DrcState& st, const DrcMap& m, int64_t d, RowPlan* p, DrcRowCache* cache, int64_t param, int outs) {
  DrcMapSet& ms = st.maps;
  const int h = ms.maph, nw = ms.nw;
  if (d < 3 || d * 8 > h) return 0;
  const int reach = (int)d;
  if (cache && cache->plain >= DRC_PLAN_TRIES && cache->param == param && cache->reach == reach &&
      cache->words == nw && cache->outs == outs && cache->keyNext.empty() &&
      (cache->plain - DRC_PLAN_TRIES) % DRC_PLAN_EVERY != DRC_PLAN_EVERY - 1) {
    cache->plain++;
    ms.plansSkipped++;
    return 0;
  }
  size_t tsize = 1;
  while (tsize < (size_t)h * 2) tsize <<= 1;
  if (!ms.rowPlan) {
    size_t ints = (size_t)h * 5 + tsize * 2;
    ms.rowPlan = static_cast<uint64_t*>(std::calloc((size_t)h + (ints + 1) / 2, sizeof(uint64_t)));
    if (!ms.rowPlan) return 0;
  }
  uint64_t* sums = ms.rowPlan;
  int* cls = reinterpret_cast<int*>(sums + h);  // the first row equal to each row
  int* from = cls + h;
  int* at = from + h;
  int* near = at + h;
  int32_t* known = near + h;
  int* table = known + h;  // rows + 1 by sum, then windows + 1 by sum
  int* wins = table + tsize;
  const size_t mask = tsize - 1;
  std::memset(table, 0, sizeof(int) * tsize * 2);
  const size_t rowBytes = sizeof(uint64_t) * (size_t)nw;
  // A row equal to the row one period below (the period the last plan
  // found) takes its class without a sum; every class's first row is in the
  // table, so equal rows still get one class.
  const int period = ms.rowPeriod > 0 && ms.rowPeriod < h ? ms.rowPeriod : 0;
  int repeats = 0, copies = 0;
  for (int y = 0; y < h; ++y) {
    const uint64_t* r = MapRow(ms, m, y);
    if (period && y >= period && !std::memcmp(MapRow(ms, m, y - period), r, rowBytes)) {
      cls[y] = cls[y - period];
      ++repeats;
      continue;
    }
    uint64_t s = RowSum(r, nw);
    sums[y] = s;
    size_t i = (size_t)(s ^ (s >> 32)) & mask;
    cls[y] = y;
    for (; table[i]; i = (i + 1) & mask) {
      int o = table[i] - 1;
      if (sums[o] == s && !std::memcmp(MapRow(ms, m, o), r, rowBytes)) {
        cls[y] = o;
        break;
      }
    }
    if (cls[y] == y) table[i] = y + 1;
    else ++copies;
  }
  if (repeats * 2 < h) {
    // The commonest distance from a row to the last row of its class.
    int* last = at;
    int* count = from;
    for (int y = 0; y < h; ++y) count[y] = 0;
    for (int y = 0; y < h; ++y) {
      if (cls[y] != y) ++count[y - last[cls[y]]];
      last[cls[y]] = y;
    }
    int best = 0;
    for (int dd = 1; dd < h; ++dd)
      if (count[dd] > count[best]) best = dd;
    ms.rowPeriod = count[best] * 4 >= h ? best : 0;
  }
  if (cache && (cache->param != param || cache->reach != reach || cache->words != nw || cache->outs != outs)) {
    RowCacheEmpty(*cache);
    cache->param = param;
    cache->reach = reach;
    cache->words = nw;
    cache->outs = outs;
  }
  // Only a row equal to an earlier one, or a reach kept from an earlier map,
  // can be left out of the stacked map: with fewer than a quarter of the
  // rows such and nothing kept, more than three quarters would be stacked.
  if ((int64_t)(repeats + copies) * 4 < h && (!cache || cache->keyNext.empty())) {
    if (cache) cache->plain++;
    return 0;
  }
  for (int y = 0; y < h; ++y)
    known[y] = !cache ? -1 : cls[y] == y ? CacheRow(st, *cache, MapRow(ms, m, y), sums[y], false) : known[cls[y]];
  // Windows of the interior rows, by their rows' classes.
  // The window's sum moves along with it: the row leaving is taken out, the
  // row coming in added.
  const size_t span = sizeof(int) * (size_t)(2 * reach + 1);
  const uint64_t base = 0x100000001B3ull;
  uint64_t top = 1, ws = 0;
  for (int k = 0; k < 2 * reach; ++k) top *= base;
  for (int k = 0; k < 2 * reach; ++k) ws = ws * base + (uint64_t)(unsigned)cls[k];
  for (int y = 0; y < h; ++y) from[y] = -1;
  for (int y = reach; y + reach < h; ++y) {
    const int* w = cls + (y - reach);
    if (y > reach) ws -= (uint64_t)(unsigned)w[-1] * top;
    ws = ws * base + (uint64_t)(unsigned)w[2 * reach];
    uint64_t s = ws * 0x9E3779B97F4A7C15ull;
    s ^= s >> 29;
    size_t i = (size_t)s & mask;
    for (; wins[i]; i = (i + 1) & mask) {
      int o = wins[i] - 1;
      if (!std::memcmp(cls + (o - reach), w, span)) {
        from[y] = o;
        break;
      }
    }
    if (from[y] >= 0) continue;
    wins[i] = y + 1;
    if (cache) {
      // The reach kept after the one the row before took comes first: the
      // rows were kept in the order of an earlier map.
      const int32_t* k = known + (y - reach);
      int32_t e = -1;
      if (y > reach && from[y - 1] <= -2 && (size_t)(-1 - from[y - 1]) < cache->keyNext.size() &&
          !std::memcmp(KeyOf(*cache, -1 - from[y - 1]), k, span))
        e = -1 - from[y - 1];
      else
        e = CacheFind(*cache, k);
      if (e >= 0) from[y] = -2 - e;
    }
  }
  // Stacked: every row within reach of a row worked out.
  int last = -1 - reach;
  for (int y = 0; y < h; ++y) {
    if (from[y] == -1) last = y;
    near[y] = y - last <= reach;
  }
  last = h + reach;
  for (int y = h - 1; y >= 0; --y) {
    if (from[y] == -1) last = y;
    if (last - y <= reach) near[y] = 1;
  }
  int hc = 0;
  for (int y = 0; y < h; ++y) at[y] = near[y] ? hc++ : -1;
  if ((int64_t)hc * 4 > (int64_t)h * 3) {
    if (cache) cache->plain++;
    return 0;
  }
  if (cache) cache->plain = 0;
  ms.stackedPasses++;
  *p = {h, hc, reach, from, at, cls, sums, known, cache};
  return 1;
}

// The stacked rows of src into dst.
void StackRows(DrcState& st, const RowPlan& p, const DrcMap& dst, const DrcMap& src) {
  const size_t rowBytes = sizeof(uint64_t) * (size_t)st.maps.nw;
  for (int y = 0; y < p.h; ++y)
    if (p.at[y] >= 0) std::memcpy(MapRow(st.maps, dst, p.at[y]), MapRow(st.maps, src, y), rowBytes);
}

// The full map dst from the stacked map src (result `out` of the kept
// reaches): the rows worked out or kept, and the copies in ascending order (a
// row copies an earlier one, made before it).
void UnstackRows(DrcState& st, const RowPlan& p, const DrcMap& dst, const DrcMap& src, int out) {
  const size_t rowBytes = sizeof(uint64_t) * (size_t)st.maps.nw;
  for (int y = 0; y < p.h; ++y) {
    int f = p.from[y];
    const uint64_t* s;
    if (f == -1) {
      s = MapRow(st.maps, src, p.at[y]);
    } else if (f >= 0) {
      s = MapRow(st.maps, dst, f);
    } else {
      const DrcRowCache& c = *p.cache;
      int32_t r = KeyOf(c, -2 - f)[2 * c.reach + 1 + out];
      s = &c.rows[(size_t)r * (size_t)c.words];
      if (out == 0) p.cache->hits++;
    }
    std::memcpy(MapRow(st.maps, dst, y), s, rowBytes);
  }
}

void OverlapInto(DrcState& st, const DrcMap& w, const DrcMap& a, const DrcMap& b) {
  for (int y = 0; y < st.maps.maph; ++y) {
    uint64_t* o = MapRow(st.maps, w, y);
    const uint64_t* p = MapRow(st.maps, a, y);
    const uint64_t* q = MapRow(st.maps, b, y);
    for (int j = 0; j < st.maps.nw; ++j) o[j] |= p[j] & q[j];
  }
}

// The hole fill of row y of the states k0 .. 4 of a round into o, in one
// walk along the row: c[k] is the row of state k, a1/a2 the rows one and two
// above, b1/b2 below; the rows within two of the map's top or bottom have no
// holes along the column (Vert false). The rows are padded: c[k][-1] and
// c[k][nw] are clear.
template <int K0, bool Vert>
inline __attribute__((always_inline)) void HoleRows(const uint64_t* const c[5], const uint64_t* const a1[5], const uint64_t* const b1[5],
              const uint64_t* const a2[5], const uint64_t* const b2[5], uint64_t* __restrict o, int nw) {
  for (int j = 0; j < nw; ++j) {
    uint64_t acc = 0;
    for (int k = K0; k < 5; ++k) {
      uint64_t v = c[k][j], lw = c[k][j - 1], rw = c[k][j + 1];
      uint64_t hz = ((v >> 1) | (lw << 63)) & ((v >> 2) | (lw << 62)) & ((v << 1) | (rw >> 63)) & ((v << 2) | (rw >> 62));
      if (Vert) hz |= a1[k][j] & b1[k][j] & a2[k][j] & b2[k][j];
      acc |= ~v & hz;
    }
    o[j] |= acc;
  }
}

inline void DirSteps(int d, int* dx, int* dy) {
  static const int kStep[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  *dx = kStep[d & 7][0];
  *dy = kStep[d & 7][1];
}

// One round of EXPR's growth in a single pass over the rows: for each of the
// four directions GR |= GR as the round found it, moved one pixel, each move
// followed by the hole fill of GR into W (with fillFirst, GR is also
// hole-filled before the first move). The first round reads R, of which GR
// would be a copy. The same maps as a copy of GR into R and a MapShift and a
// MapHoleFill over the whole map per direction, without walking the maps
// nine times: the five states of GR are kept for the five rows a hole fill
// needs. R is not written (EXPR hands it W's marks at the end).
inline __attribute__((always_inline)) void GrowRoundBody(DrcMapSet& ms, const int dirs[4], bool fillFirst) {
  // In the first round GR is still a copy of R: R is read in its place.
  const DrcMap& from = fillFirst ? ms.R : ms.GR;
  const int nw = ms.nw, h = ms.maph;
  const size_t pw = (size_t)nw + 2;
  const size_t rowBytes = sizeof(uint64_t) * (size_t)nw;
  uint64_t* ring = ms.ring;
  // States 1 .. 4 keep five rows each; state 0, the rows as the round found
  // them, keeps six: the row below the one being made is read ahead.
  auto state = [&](int k, int y) __attribute__((always_inline)) {
    return k == 0 ? ring + (size_t)(20 + y % 6) * pw + 1 : ring + ((size_t)(k - 1) * 5 + (size_t)(y % 5)) * pw + 1;
  };
  auto orig = [&](int y) __attribute__((always_inline)) { return state(0, y); };
  int dx[4], dy[4];
  for (int k = 0; k < 4; ++k) DirSteps(dirs[k], &dx[k], &dy[k]);
  const int k0 = fillFirst ? 0 : 1;
  auto fill = [&](int y) __attribute__((always_inline)) {
    bool vert = y >= 2 && y + 2 <= h - 1;
    const uint64_t *c[5], *a1[5], *b1[5], *a2[5], *b2[5];
    for (int k = 0; k < 5; ++k) {
      c[k] = state(k, y);
      a1[k] = state(k, y + 1);
      b1[k] = state(k, y - 1);
      a2[k] = vert ? state(k, y + 2) : c[k];
      b2[k] = vert ? state(k, y - 2) : c[k];
    }
    uint64_t* o = MapRow(ms, ms.W, y);
    if (k0 == 0) {
      if (vert) HoleRows<0, true>(c, a1, b1, a2, b2, o, nw);
      else HoleRows<0, false>(c, a1, b1, a2, b2, o, nw);
    } else {
      if (vert) HoleRows<1, true>(c, a1, b1, a2, b2, o, nw);
      else HoleRows<1, false>(c, a1, b1, a2, b2, o, nw);
    }
  };
  std::memcpy(orig(0), MapRow(ms, from, 0), rowBytes);
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h) std::memcpy(orig(y + 1), MapRow(ms, from, y + 1), rowBytes);
    for (int k = 0; k < 4; ++k) {
      const uint64_t* __restrict prev = state(k, y);
      uint64_t* __restrict out = state(k + 1, y);
      int sy = y - dy[k];
      // MapShift leaves alone the row a move would bring in from outside.
      if (sy < 0 || sy >= h) {
        std::memcpy(out, prev, rowBytes);
        continue;
      }
      const uint64_t* __restrict s = orig(sy);
      if (dx[k] == 0)
        for (int j = 0; j < nw; ++j) out[j] = prev[j] | s[j];
      else if (dx[k] > 0)
        for (int j = 0; j < nw; ++j) out[j] = prev[j] | (s[j] >> 1) | (s[j - 1] << 63);
      else
        for (int j = 0; j < nw; ++j) out[j] = prev[j] | (s[j] << 1) | (s[j + 1] >> 63);
    }
    std::memcpy(MapRow(ms, ms.GR, y), state(4, y), rowBytes);
    if (y >= 3) fill(y - 2);
  }
  fill(h - 2);
}

// The same round built for processors with 256-bit vectors, chosen once at
// run time: the passes are the same word operations either way.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void GrowRoundWide(DrcMapSet& ms, const int dirs[4], bool fillFirst) {
  GrowRoundBody(ms, dirs, fillFirst);
}

void GrowRoundNarrow(DrcMapSet& ms, const int dirs[4], bool fillFirst) { GrowRoundBody(ms, dirs, fillFirst); }

void GrowRound(DrcMapSet& ms, const int dirs[4], bool fillFirst) {
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) GrowRoundWide(ms, dirs, fillFirst);
  else GrowRoundNarrow(ms, dirs, fillFirst);
}
#else
void GrowRound(DrcMapSet& ms, const int dirs[4], bool fillFirst) { GrowRoundBody(ms, dirs, fillFirst); }
#endif

// Counts the next round of growth, by the reach a of the orthogonal rounds
// and b of the diagonal ones so far (they alternate so that the grown shape
// keeps to an octagon): true when it is an orthogonal round.
inline bool NextOrtho(double& a, double& b) {
  bool ortho = b + 2 > 0.7071 * a;
  if (ortho) a += 2;
  else b += 2;
  return ortho;
}

void GrowOne(DrcState& st, int mode, int dir) {
  MapShift(st, st.maps.GR, st.maps.R, dir);
  if (mode == 0) {
    MapHoleFill(st, st.maps.GR);
    return;
  }
  MapShift(st, st.maps.GS, st.maps.S, dir);
  if (mode == 1) OverlapInto(st, st.maps.W, st.maps.GR, st.maps.GS);
  else MapContactMark(st, st.maps.GR, st.maps.GS);
}

}  // namespace

namespace {

// Rows y0 .. y1 - 1 of a map of h rows, of which the working maps hold the
// rows from `off` on: where a band looks for marks.
struct BandCore {
  int y0, y1, off, h;
};

// Whether the core's rows of m (laid from its row off on) hold a pixel inside
// the guard band of g pixels of the full map, as TESTR would find it.
bool MarksInside(const DrcMapSet& ms, const DrcMap& m, const BandCore& c, int g) {
  if (g < 0) g = 0;
  const int y0 = std::max(c.y0, g), y1 = std::min(c.y1, c.h - g);
  const int64_t x0 = g, x1 = (int64_t)ms.mapw - g;  // pixels x0 .. x1 - 1
  if (x0 >= x1) return false;
  const int jl = (int)(x0 / 64), jr = (int)((x1 - 1) / 64);
  uint64_t ml = ~0ull >> (x0 - (int64_t)jl * 64), mr = ~0ull << ((int64_t)jr * 64 + 63 - (x1 - 1));
  if (jl == jr) ml = mr = ml & mr;
  for (int y = y0; y < y1; ++y) {
    const uint64_t* r = MapRow(ms, m, y - c.off);
    uint64_t any = (r[jl] & ml) | (r[jr] & mr);
    for (int j = jl + 1; j < jr; ++j) any |= r[j];
    if (any) return true;
  }
  return false;
}

// W cleared (its first maph rows), then the rounds of growth of R to the
// target t; 1 when stopped() asked to stop part way. *none: no round was
// needed. With `core`, the rounds end once W marks a pixel of it inside the
// guard band of `guard` pixels: later rounds only add marks, and a list that
// only tests them needs one.
template <class Stop>
int GrowRoundsIn(DrcMapSet& ms, double t, bool* none, const BandCore* core, int guard, Stop stopped) {
  static const int kOrtho[4] = {DIR_E, DIR_W, DIR_N, DIR_S};
  static const int kDiag[4] = {DIR_NE, DIR_SW, DIR_NW, DIR_SE};
  const size_t rowBytes = sizeof(uint64_t) * (size_t)ms.nw;
  for (int y = 0; y < ms.maph; ++y) std::memset(MapRow(ms, ms.W, y), 0, rowBytes);
  double a = 0, b = 0;
  bool first = true;
  while (a + b < t) {
    if (stopped()) return 1;
    GrowRound(ms, NextOrtho(a, b) ? kOrtho : kDiag, first);
    first = false;
    if (core && MarksInside(ms, ms.W, *core, guard)) break;
  }
  *none = first;
  return 0;
}

int GrowRounds(DrcState& st, double t, bool* none) {
  return GrowRoundsIn(st.maps, t, none, nullptr, 0, [&] { return Stopped(st) != 0; });
}

// Whether a run ending at a pixel x of z (r(x + 1) clear there) meets a set
// pixel of r within x + 2 .. x + g: only such a run's gap is marked, and in
// most rows none does. The span is gathered by doubling, a few passes over
// the row instead of one a pixel. acc and tmp are padded rows (acc[nw]
// clear).
inline __attribute__((always_inline)) bool RowMayClose(const DrcMapSet& ms, const uint64_t* r, int64_t g, const uint64_t* z,
                                                       uint64_t* acc, uint64_t* tmp) {
  const int nw = ms.nw;
  RowGet(ms, r, 2, acc);
  for (int64_t have = 1; have < g - 1;) {
    int64_t add = std::min(have, g - 1 - have);
    if (add < 64) {
      // In place, word by word upwards: acc[j + 1] is still as it was.
      const int s = (int)add;
      for (int j = 0; j < nw; ++j) acc[j] |= (acc[j] << s) | (acc[j + 1] >> (64 - s));
    } else {
      RowGet(ms, acc, add, tmp);
      for (int j = 0; j < nw; ++j) acc[j] |= tmp[j];
    }
    have += add;
  }
  uint64_t any = 0;
  for (int j = 0; j < nw; ++j) any |= z[j] & acc[j];
  return any != 0;
}

// Whether a clear run of row r between two set pixels is shorter than g
// pixels (g >= 2).
inline __attribute__((always_inline)) bool RowGapBody(DrcMapSet& ms, const uint64_t* r, int64_t g) {
  RowGet(ms, r, 1, ms.tmp[0]);
  return RunEnds(ms.tmp[1], r, ms.tmp[0], nullptr, ms.nw) && RowMayClose(ms, r, g, ms.tmp[1], ms.tmp[2], ms.tmp[3]);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) bool RowGapWide(DrcMapSet& ms, const uint64_t* r, int64_t g) {
  return RowGapBody(ms, r, g);
}

bool RowGap(DrcMapSet& ms, const uint64_t* r, int64_t g) {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide ? RowGapWide(ms, r, g) : RowGapBody(ms, r, g);
}
#else
bool RowGap(DrcMapSet& ms, const uint64_t* r, int64_t g) { return RowGapBody(ms, r, g); }
#endif

// ---- bands of rows ----
//
// Where the next line only tests the marks (st.x.testOnly), one mark inside
// the guard band answers it: growth and gauge then work the map out a band of
// rows at a time and stop at the first band holding such a mark. A band's
// results need only its rows and the input rows within the pass's reach (see
// rows that repeat), laid at the start of the working maps; a band whose rows
// and reach are clear throughout holds no mark and is not worked out. The
// bands with a row likely to hold a mark (a gap along the row shorter than the
// pass closes) go first, the others after: the answer is the same in any
// order, found sooner.
//
// On one lane, where no band looks likely, the whole map is worked out at
// once as before, without the bands' overlaps. On several, the bands go to
// the lanes as they come free (each works in maps of its own and writes only
// its bands' rows of the result), and the first mark a lane finds stops the
// others: the answer, whether a mark lies inside the guard band, is the one
// lane's, and where none does every band was worked out whole. A growth or
// gauge whose maps are read on is worked out the same way on several lanes,
// every band, with no look and no test (WholeByBands).

int BandRows(const DrcMapSet& ms, int reach, int lanes) {
  int rows = ms.bandRows > 0 ? ms.bandRows : DRC_BAND_ROWS;
  // About three bands a lane: a lane slowed by other work leaves its later
  // bands to the lanes done sooner.
  if (ms.bandRows <= 0 && lanes > 1) rows = std::min(rows, (ms.maph + 3 * lanes - 1) / (3 * lanes));
  return std::max(rows, 4 * reach);
}

bool RowsAnySet(const DrcMapSet& ms, const DrcMap& m, int a, int b) {
  for (int y = a; y < b; ++y)
    if (RowAnySet(ms, MapRow(ms, m, y))) return true;
  return false;
}

// The lanes whose memory is there for a pass in bands (made as needed): the
// pool's lanes, fewer when memory ran short.
int LanesReady(DrcState& st) {
  DrcMapSet& ms = st.maps;
  const int lanes = MapLanes(st);
  for (int k = 1; k < lanes; ++k) {
    DrcLaneMaps& l = ms.lane[k];
    if (!l.GR) l.GR = MapBlock(st);
    if (!l.W) l.W = MapBlock(st);
    if (!l.ring) l.ring = static_cast<uint64_t*>(std::calloc((size_t)DRC_RING_ROWS * (ms.nw + 2), sizeof(uint64_t)));
    bool all = l.GR && l.W && l.ring;
    for (auto& t : l.tmp) {
      if (!t) t = static_cast<uint64_t*>(std::calloc((size_t)ms.stride, sizeof(uint64_t)));
      all = all && t;
    }
    if (!all) return k;
  }
  return lanes;
}

// Bands a pass on several lanes takes at most (more go on one lane).
enum { BAND_LOOKS = 64 };

struct BandCounts {
  int64_t passes = 0, skipped = 0, worked = 0;
};

// Where a band's results go: rows of ls.*work into `out` and, with work2,
// rows of ls.*work2 into out2.
struct BandOuts {
  DrcMap out;
  DrcMap DrcMapSet::*work;
  DrcMap out2;
  DrcMap DrcMapSet::*work2;
};

// Band y0 of `core` rows worked out in the maps of ls (pass(ls, core, stop)
// makes the results of the band's rows and reach in the first rows of its
// work maps) and its rows of the outputs written; false when stop cut it
// short. With `found`, *found: a mark of ls.*work inside the guard band of
// `guard` pixels.
template <class Pass>
bool BandWork(DrcMapSet& ls, const DrcMap& in, const BandOuts& o, int y0, int core, int reach, int guard,
              Pass& pass, const std::atomic<int>& stop, bool* found, BandCounts* n) {
  const int h = ls.maph;
  const size_t rowBytes = sizeof(uint64_t) * (size_t)ls.nw;
  const int y1 = std::min(h, y0 + core), a = std::max(0, y0 - reach), b = std::min(h, y1 + reach);
  if (found) *found = false;
  n->worked++;
  if (!RowsAnySet(ls, in, a, b)) {
    // Nothing grows or closes where nothing is set.
    for (int y = y0; y < y1; ++y) {
      std::memset(MapRow(ls, o.out, y), 0, rowBytes);
      if (o.work2) std::memset(MapRow(ls, o.out2, y), 0, rowBytes);
    }
    n->skipped++;
    return true;
  }
  const BandCore c = {y0, y1, a, h};
  ls.maph = b - a;
  bool done = pass(ls, c, stop);
  ls.maph = h;
  if (!done) return false;
  n->passes++;
  const DrcMap w = ls.*o.work;
  for (int y = y0; y < y1; ++y) std::memcpy(MapRow(ls, o.out, y), MapRow(ls, w, y - a), rowBytes);
  if (o.work2) {
    const DrcMap w2 = ls.*o.work2;
    for (int y = y0; y < y1; ++y) std::memcpy(MapRow(ls, o.out2, y), MapRow(ls, w2, y - a), rowBytes);
  }
  if (found) *found = MarksInside(ls, w, c, guard);
  return true;
}

// Whether a row of band y0 (every fourth looked at: the edges either side of
// a gap that fails a check seldom run along fewer rows) is likely to hold a
// mark.
template <class Likely>
bool BandLikely(DrcMapSet& ls, int y0, int core, Likely& likely) {
  const int y1 = std::min(ls.maph, y0 + core);
  for (int y = y0 + 1; y < y1; y += 4)
    if (likely(ls, y)) return true;
  return false;
}

// The bands of a pass on several lanes at once. Tickets, taken in turn by
// the lanes as they come free: the first `bands` look at a band each, the
// next `bands` work out the bands found likely, the last `bands` the others
// (a lane waits for the look at a band it is to work out, which is short).
template <class Pass, class Likely>
struct BandLanes {
  DrcMapSet* own;  // lane 0's: the caller's maps
  DrcLaneMaps lane[DRC_LANES_MAX];
  int lanes, k, nw, stride, mapw, h, core, reach, guard, bands, stopAt;
  bool whole;  // every band worked out, no look, no test
  DrcMap in;
  BandOuts outs;
  Pass* pass;
  Likely* likely;
  std::atomic<int> ticket{0}, begun{0}, stop{0}, aborted{0}, found{0};
  std::atomic<int64_t> passes{0}, skipped{0}, worked{0};
  std::atomic<int> look[BAND_LOOKS];  // per band: 0 not looked at yet, 1 likely, 2 not

  static void Run(void* ctx, int lane) {
    BandLanes& b = *static_cast<BandLanes*>(ctx);
    if (lane >= b.lanes) return;
    DrcMapSet view{};
    DrcMapSet* ls = b.own;
    if (lane > 0) {
      ls = &view;
      view.k = b.k;
      view.nw = b.nw;
      view.stride = b.stride;
      view.mapw = b.mapw;
      view.maph = b.h;
      view.GR.w = b.lane[lane].GR;
      view.W.w = b.lane[lane].W;
      for (int i = 0; i < 4; ++i) view.tmp[i] = b.lane[lane].tmp[i];
      view.ring = b.lane[lane].ring;
    }
    BandCounts n;
    for (;;) {
      if (b.stop.load(std::memory_order_relaxed)) break;
      const int t = b.ticket.fetch_add(1, std::memory_order_relaxed);
      if (t >= (b.whole ? 1 : 3) * b.bands) break;
      const int band = t % b.bands, y0 = band * b.core;
      if (b.whole) {
        if (BeganAbort(b)) break;
        if (!BandWork(*ls, b.in, b.outs, y0, b.core, b.reach, 0, *b.pass, b.stop, nullptr, &n)) break;
        continue;
      }
      if (t < b.bands) {
        b.look[band].store(BandLikely(*ls, y0, b.core, *b.likely) ? 1 : 2, std::memory_order_release);
        continue;
      }
      int seen;
      while ((seen = b.look[band].load(std::memory_order_acquire)) == 0) std::this_thread::yield();
      if (seen != (t < 2 * b.bands ? 1 : 2)) continue;
      if (BeganAbort(b)) break;
      bool hit = false;
      if (!BandWork(*ls, b.in, b.outs, y0, b.core, b.reach, b.guard, *b.pass, b.stop, &hit, &n)) break;
      if (hit) {
        b.found.store(1);
        b.stop.store(1);
      }
    }
    b.passes += n.passes;
    b.skipped += n.skipped;
    b.worked += n.worked;
  }

  // Tests: whether the band now begun is the one to stop at, as at an abort
  // the person confirmed while the bands were under way.
  static bool BeganAbort(BandLanes& b) {
    if (b.stopAt <= 0 || b.begun.fetch_add(1) + 1 < b.stopAt) return false;
    b.aborted.store(1);
    b.stop.store(1);
    return true;
  }
};

// The bands of b (its input, outputs, band size and pass set) on `lanes`
// lanes at once; false when stopped as by an abort (the abort flag set).
template <class Pass, class Likely>
bool LanesRun(DrcState& st, BandLanes<Pass, Likely>& b, int lanes) {
  DrcMapSet& ms = st.maps;
  b.own = &ms;
  b.lanes = lanes;
  for (int i = 0; i < lanes; ++i) b.lane[i] = ms.lane[i];
  b.k = ms.k;
  b.nw = ms.nw;
  b.stride = ms.stride;
  b.mapw = ms.mapw;
  b.h = ms.maph;
  b.stopAt = ms.bandStopAt;
  for (auto& l : b.look) l.store(0, std::memory_order_relaxed);
  DrcPoolRun(st, &BandLanes<Pass, Likely>::Run, &b);
  ms.bandPasses += b.passes;
  ms.bandsSkipped += b.skipped;
  if (!b.aborted) return true;
  st.g.abortFlag = 1;
  return false;
}

// Works out the result rows of `out` a band at a time: pass(ls, core, stop)
// makes the result of input rows core.off .. core.off + ls.maph - 1 in the
// first rows of ls.*work, false when stop was set. The bands end at the first
// mark TESTR would find (st.x.marksFound 1; -1 when every band was worked
// out and none holds one); rows of `out` not worked out
// are left as they were. BANDS_STOPPED, BANDS_DONE, or BANDS_NONE: on one
// lane, no band had a row likely(ls, y) to hold a mark and nothing was done.
enum { BANDS_STOPPED, BANDS_DONE, BANDS_NONE };
template <class Pass, class Likely>
int ByBands(DrcState& st, const DrcMap& in, int reach, DrcMap DrcMapSet::*work, const DrcMap& out, Pass pass,
            Likely likely) {
  DrcMapSet& ms = st.maps;
  if (Stopped(st)) return BANDS_STOPPED;
  const int h = ms.maph, guard = st.x.testGuard;
  const int lanes = LanesReady(st), core = BandRows(ms, reach, lanes);
  const int bands = (h + core - 1) / core;
  if (lanes > 1 && bands > 1 && bands <= BAND_LOOKS) {
    BandLanes<Pass, Likely> b;
    b.core = core;
    b.reach = reach;
    b.guard = guard;
    b.bands = bands;
    b.whole = false;
    b.in = in;
    b.outs = {out, work, DrcMap{}, nullptr};
    b.pass = &pass;
    b.likely = &likely;
    if (!LanesRun(st, b, lanes)) return BANDS_STOPPED;
    if (b.found) {
      st.x.marksFound = 1;
      ms.bandsLeft += bands - b.worked;
    } else {
      st.x.marksFound = -1;
    }
    return BANDS_DONE;
  }
  const BandOuts outs = {out, work, DrcMap{}, nullptr};
  std::vector<int>& later = ms.bandsLater;
  later.clear();
  const std::atomic<int> stop{0};
  BandCounts n;
  bool found = false, stopped = false;
  for (int y0 = 0; y0 < h && !found && !stopped; y0 += core) {
    if (!BandLikely(ms, y0, core, likely)) later.push_back(y0);
    else stopped = !BandWork(ms, in, outs, y0, core, reach, guard, pass, stop, &found, &n);
  }
  const bool none = !n.worked;
  for (size_t i = 0; i < later.size() && !none && !found && !stopped; ++i)
    stopped = !BandWork(ms, in, outs, later[i], core, reach, guard, pass, stop, &found, &n);
  ms.bandPasses += n.passes;
  ms.bandsSkipped += n.skipped;
  if (stopped) return BANDS_STOPPED;
  if (none) return BANDS_NONE;
  if (found) {
    st.x.marksFound = 1;
    ms.bandsLeft += bands - n.worked;
  } else {
    st.x.marksFound = -1;
  }
  return BANDS_DONE;
}

// The pass of a band of EXPR's growth: W the marks, GR the grown map of the
// band's input rows (laid from row c.off of `in`); with `test`, the rounds
// end at a mark inside the guard band.
struct GrowBand {
  DrcMap in;
  double t;
  int guard;
  bool test;
  bool operator()(DrcMapSet& ls, const BandCore& c, const std::atomic<int>& stop) const {
    const DrcMap own = ls.R;
    ls.R.w = MapRow(ls, in, c.off);
    bool none;
    int stopped = GrowRoundsIn(ls, t, &none, test ? &c : nullptr, guard,
                               [&] { return stop.load(std::memory_order_relaxed) != 0; });
    ls.R = own;
    return !stopped;
  }
};

// The pass of a band of GAGR: GR the marks.
struct GaugeBand {
  DrcMap in;
  int64_t g;
  bool operator()(DrcMapSet& ls, const BandCore& c, const std::atomic<int>&) const;
};

// The whole map worked out in bands on several lanes at once, outputs `outs`
// (every row of them written): 1 done, 0 not (one lane, or too few bands:
// the caller works the map out whole), -1 stopped.
template <class Pass>
int WholeByBands(DrcState& st, const DrcMap& in, int reach, const BandOuts& outs, Pass pass) {
  DrcMapSet& ms = st.maps;
  if ((int64_t)reach * 8 > ms.maph) return 0;
  const int lanes = LanesReady(st), core = BandRows(ms, reach, lanes);
  const int bands = (ms.maph + core - 1) / core;
  if (lanes <= 1 || bands <= 1) return 0;
  if (Stopped(st)) return -1;
  auto likely = [](DrcMapSet&, int) { return true; };
  BandLanes<Pass, decltype(likely)> b;
  b.core = core;
  b.reach = reach;
  b.guard = 0;
  b.bands = bands;
  b.whole = true;
  b.in = in;
  b.outs = outs;
  b.pass = &pass;
  b.likely = &likely;
  return LanesRun(st, b, lanes) ? 1 : -1;
}

// EXPR's growth without the grown map for TESTR: R takes the marks. 1 when
// stopped part way, -1 when no band looked likely and nothing was done.
int ExpandBands(DrcState& st, double t, int reach) {
  DrcMapSet& m = st.maps;
  const DrcMap in = m.R;
  // GS is not used by this growth: it takes the marks.
  int done = ByBands(st, in, reach, &DrcMapSet::W, m.GS, GrowBand{in, t, st.x.testGuard, true},
                     [&](DrcMapSet& ls, int y) {
    // Two runs of the row less than t + 2 pixels apart: the growth closes
    // such a gap (as it does a gap between rows, or a corner's, not looked
    // for here).
    return RowGap(ls, MapRow(ls, in, y), (int64_t)t + 2);
  });
  if (done == BANDS_NONE) return -1;
  if (done == BANDS_STOPPED) return 1;
  MapSwap(m.R, m.GS);
  return 0;
}

// EXPR. The maps that only hand a result on are exchanged, not copied: R
// takes the marks of W and S the grown map (R itself when nothing grew);
// what W and GR are left holding is never read.
int ExpandR(DrcState& st, double t) {
  DrcMapSet& m = st.maps;
  // A round reaches one row further; the hole fill of its marks two more.
  int64_t rounds = 0;
  for (double a = 0, b = 0; a + b < t && rounds * 8 <= m.maph; ++rounds) NextOrtho(a, b);
  RowPlan p;
  // S is made only when something reads it before it is written again.
  const bool makeS = !st.x.sUnread;
  if (rounds > 0 && !Stopped(st) && PlanRows(st, m.R, rounds + 3, &p, &m.rowCache[0], (int64_t)(t * 4), makeS ? 2 : 1)) {
    // GS is not used by this growth: it holds the stacked input, named R.
    StackRows(st, p, m.GS, m.R);
    MapSwap(m.R, m.GS);
    m.maph = p.hc;
    // Without S the stacked marks may go to S by bands on the lanes (S is
    // free; R, the stacked input, is read until the last band is done).
    int banded = makeS ? 0 : WholeByBands(st, m.R, (int)rounds + 3, BandOuts{m.S, &DrcMapSet::W, DrcMap{}, nullptr},
                                          GrowBand{m.R, t, 0, false});
    bool none;
    int stopped = banded < 0 ? 1 : banded > 0 ? 0 : GrowRounds(st, t, &none);
    m.maph = p.h;
    if (stopped) {
      MapSwap(m.R, m.GS);
      return 1;
    }
    if (makeS) UnstackRows(st, p, m.S, m.GR, 1);
    UnstackRows(st, p, m.R, banded ? m.S : m.W, 0);
    const DrcMap* outs[2] = {&m.R, &m.S};
    CacheResults(st, p, m.GS, outs);
    return 0;
  }
  const int reach = (int)rounds + 3;
  if (rounds > 0 && !makeS && st.x.testOnly && (int64_t)reach * 8 <= m.maph) {
    int r = ExpandBands(st, t, reach);
    if (r >= 0) return r;
  }
  if (rounds > 0) {
    // GS is not used by this growth: it takes the marks, S the grown map
    // (where it is read).
    const DrcMap in = m.R;
    const BandOuts outs = {m.GS, &DrcMapSet::W, m.S, makeS ? &DrcMapSet::GR : nullptr};
    int r = WholeByBands(st, in, reach, outs, GrowBand{in, t, 0, false});
    if (r < 0) return 1;
    if (r > 0) {
      MapSwap(m.R, m.GS);
      return 0;
    }
  }
  bool none;
  if (GrowRounds(st, t, &none)) return 1;
  if (none) {
    MapHoleFill(st, m.R);
    MapSwap(m.S, m.R);
  } else {
    MapSwap(m.S, m.GR);
  }
  MapSwap(m.R, m.W);
  return 0;
}

}  // namespace

int DrcExpand(DrcState& st, int mode, int argument, int n) {
  double t = (double)argument + n, a = 0, b = 0;
  if (mode == 0) return ExpandR(st, t);
  MapClear(st, st.maps.W);
  MapCopy(st, st.maps.GR, st.maps.R);
  MapCopy(st, st.maps.GS, st.maps.S);
  bool first = true;
  while (a + b < t) {
    if (Stopped(st)) return 1;
    static const int kOrtho[4] = {DIR_E, DIR_W, DIR_N, DIR_S};
    static const int kDiag[4] = {DIR_NE, DIR_SW, DIR_NW, DIR_SE};
    const int* dirs = NextOrtho(a, b) ? kOrtho : kDiag;
    MapCopy(st, st.maps.R, st.maps.GR);
    MapCopy(st, st.maps.S, st.maps.GS);
    first = false;
    for (int i = 0; i < 4; ++i) GrowOne(st, mode, dirs[i]);
  }
  if (first) {
    MapAnd(st, st.maps.R, st.maps.S);
    MapCopy(st, st.maps.W, st.maps.R);
  }
  MapCopy(st, st.maps.R, st.maps.W);
  MapCopy(st, st.maps.S, st.maps.GR);
  MapOr(st, st.maps.S, st.maps.GS);
  return 0;
}

// ---- gauges ----

namespace {

inline __attribute__((always_inline)) void GapGaugeBody(DrcMapSet& ms, const DrcMap& p, int64_t g, const DrcMap& dst) {
  const int nw = ms.nw, h = ms.maph;
  uint64_t *lim = ms.tmp[0], *z = ms.tmp[1], *t = ms.tmp[2], *mk = ms.tmp[3];
  RowLimit(ms, lim, (int64_t)ms.mapw - 1 - g);
  // Rows: a run ends at x, the gap is k pixels long, k < g.
  for (int y = 0; y < h; ++y) {
    const uint64_t* r = MapRow(ms, p, y);
    uint64_t* o = MapRow(ms, dst, y);
    RowGet(ms, r, 1, t);
    if (!RunEnds(z, r, t, lim, nw)) continue;
    uint64_t* spare = ms.ring + 2 * ((size_t)nw + 2) + 1;
    if (!RowMayClose(ms, r, g, z, spare, spare + nw + 2)) continue;
    // u is the row read k pixels to the right, one pixel further each step
    // (u[nw] stays clear); the runs still open lose the pixels set there.
    uint64_t* u = ms.ring + 1;
    uint64_t* un = u + nw + 2;
    std::memcpy(u, t, sizeof(uint64_t) * (size_t)nw);
    for (int64_t k = 1; k < g; ++k) {
      uint64_t open = 0, hit = 0;
      for (int j = 0; j < nw; ++j) {
        uint64_t zz = z[j] & ~u[j];
        uint64_t next = (u[j] << 1) | (u[j + 1] >> 63);
        z[j] = zz;
        un[j] = next;
        mk[j] = zz & next;
        open |= zz;
        hit |= zz & next;
      }
      if (!open) break;
      if (hit) RowOrMoved(ms, o, mk, k / 2);
      std::swap(u, un);
    }
  }
  // Columns, 64 at a time.
  for (int64_t y = 0; y <= (int64_t)h - 1 - g; ++y) {
    const uint64_t* r = MapRow(ms, p, (int)y);
    const uint64_t* r1 = MapRow(ms, p, (int)y + 1);
    bool any = RunEnds(z, r, r1, nullptr, nw);
    for (int64_t k = 1; any && k < g; ++k) {
      if (k >= 2 && !RunsLeft(z, MapRow(ms, p, (int)(y + k)), nw)) break;
      const uint64_t* re = MapRow(ms, p, (int)(y + k + 1));
      uint64_t* o = MapRow(ms, dst, (int)(y + k / 2));
      for (int j = 0; j < nw; ++j) o[j] |= z[j] & re[j];
    }
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void GapGaugeWide(DrcMapSet& ms, const DrcMap& p, int64_t g, const DrcMap& dst) {
  GapGaugeBody(ms, p, g, dst);
}
#endif

void GapGauge(DrcMapSet& ms, const DrcMap& p, int64_t g, const DrcMap& dst) {
  if (g <= 1 || g > kMaxG) return;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    GapGaugeWide(ms, p, g, dst);
    return;
  }
#endif
  GapGaugeBody(ms, p, g, dst);
}

}  // namespace

void MapGapGauge(DrcState& st, const DrcMap& p, int64_t g, const DrcMap& dst) { GapGauge(st.maps, p, g, dst); }

namespace {

// Whether a row holds a pixel, without an early way out: most rows asked
// are empty, and the whole row ORed goes in vector words.
inline uint64_t RowOr(const uint64_t* r, int nw) {
  uint64_t a = 0;
  for (int j = 0; j < nw; ++j) a |= r[j];
  return a;
}

// Rows half of the face gauge over rows y0 .. y1 - 1: runs of p ending at x
// against q rising at x + j (j < g). A row of q without a pixel rises
// nowhere and marks nothing; otherwise q's rises are found once and the run
// ends still open are followed only over the words near a rise. Bits pBit
// and qBit of held[y]: whether row y of p and of q holds a pixel. `scratch`
// holds four rows.
void FaceRows(const DrcMapSet& ms, const DrcMap& p, const DrcMap& q, int64_t g, const DrcMap& dst, int y0, int y1,
              const uint8_t* held, int pBit, int qBit, uint64_t* scratch) {
  const int nw = ms.nw;
  uint64_t *lim = scratch, *z = scratch + nw, *t = scratch + 2 * nw, *rise = scratch + 3 * nw;
  RowLimit(ms, lim, (int64_t)ms.mapw - 1 - g);
  // A run end in word j meets rises of words j .. j + reach only.
  const int reach = (int)std::min<int64_t>(nw, (g + 63) / 64);
  for (int y = y0; y < y1; ++y) {
    const uint64_t* pr = MapRow(ms, p, y);
    const uint64_t* qr = MapRow(ms, q, y);
    if (!((held[y] >> pBit) & 1) || !((held[y] >> qBit) & 1)) continue;
    RowGet(ms, pr, 1, t);
    if (!RunEnds(z, pr, t, lim, nw)) continue;
    // rise(x): q(x) set, q(x - 1) clear; the edge k pixels on is rise(x + k + 1).
    RowGet(ms, qr, -1, t);
    for (int j = 0; j < nw; ++j) rise[j] = qr[j] & ~t[j];
    for (int j = 0; j < nw; ++j) {
      if (!z[j]) continue;
      uint64_t near = 0;
      for (int i = j; i <= j + reach && i < nw; ++i) near |= rise[i];
      if (!near) z[j] = 0;
    }
    int lo = 0, hi = nw - 1;
    while (lo <= hi && !z[lo]) ++lo;
    while (hi >= lo && !z[hi]) --hi;
    uint64_t* o = MapRow(ms, dst, y);
    Shifter sh;
    for (int64_t k = 0; lo <= hi && k < g; ++k) {
      sh.Set(k + 1);
      const int64_t d = k / 2, dq = d / 64;
      const int ds = (int)(d % 64);
      int nlo = nw, nhi = -1;
      for (int j = lo; j <= hi; ++j) {
        if (!z[j]) continue;
        uint64_t edge = sh.At(rise, nw, j);
        uint64_t m = z[j] & edge;
        z[j] &= ~edge;
        if (z[j]) {
          if (nlo == nw) nlo = j;
          nhi = j;
        }
        if (!m) continue;
        // The marks d pixels further on (pixels past the row's end dropped).
        int64_t w0 = j + dq;
        if (w0 < nw) o[w0] |= m >> ds;
        if (ds && w0 + 1 < nw) o[w0 + 1] |= m << (64 - ds);
      }
      lo = nlo;
      hi = nhi;
    }
  }
}

// Columns half of the face gauge over words j0 .. j1 - 1 of each row (a
// column's marks stay in its word). qRows counts q's rows holding a pixel
// from the top (h + 1 counts): a run end of p can only be marked where q
// rises within the g rows after it, so only such rows are looked at, and in
// them the words holding a run end. `z` and `at` hold nw entries.
void FaceCols(const DrcMapSet& ms, const DrcMap& p, const DrcMap& q, int64_t g, const DrcMap& dst,
              const std::vector<int>& qRows, int j0, int j1, uint64_t* z, int* at) {
  const int h = ms.maph;
  for (int64_t y = 0; y <= (int64_t)h - 1 - g; ++y) {
    if (qRows[(size_t)std::min<int64_t>(h, y + g + 1)] == qRows[(size_t)y]) continue;
    const uint64_t* pr = MapRow(ms, p, (int)y);
    const uint64_t* p1 = MapRow(ms, p, (int)y + 1);
    int n = 0;
    for (int j = j0; j < j1; ++j) {
      uint64_t e = pr[j] & ~p1[j];
      if (e) {
        z[n] = e;
        at[n++] = j;
      }
    }
    for (int64_t k = 0; n && k < g; ++k) {
      const uint64_t* qk = MapRow(ms, q, (int)(y + k));
      const uint64_t* qk1 = MapRow(ms, q, (int)(y + k + 1));
      uint64_t* o = MapRow(ms, dst, (int)(y + k / 2));
      int left = 0;
      for (int i = 0; i < n; ++i) {
        const int j = at[i];
        uint64_t edge = ~qk[j] & qk1[j];
        o[j] |= z[i] & edge;
        uint64_t open = z[i] & ~edge;
        if (open) {
          z[left] = open;
          at[left++] = j;
        }
      }
      n = left;
    }
  }
}

// The rows of m holding a pixel counted from the top, from the rows' flags
// (bit 0: p's row holds a pixel, bit 1: q's): h + 1 counts.
void RowCounts(const std::vector<uint8_t>& held, int bit, std::vector<int>& out) {
  out.assign(held.size() + 1, 0);
  for (size_t y = 0; y < held.size(); ++y) out[y + 1] = out[y] + ((held[y] >> bit) & 1);
}

// The face gauge split over the lanes: along the rows by rows (each marks
// its own rows, cleared first with `clear`), the rows holding a pixel noted
// on the way; along the columns by words (each marks its own words); then,
// with `orInto`, p ORed into q by rows.
struct FaceJob {
  const DrcMapSet* ms;
  DrcMap p, q, dst;
  int64_t g;
  bool clear, orInto;
  std::vector<uint8_t> held;
  std::vector<int> pRows, qRows;
  static void Rows(void* ctx, int y0, int y1) {
    FaceJob& f = *static_cast<FaceJob*>(ctx);
    const int nw = f.ms->nw;
    for (int y = y0; y < y1; ++y) {
      if (f.clear) std::memset(MapRow(*f.ms, f.dst, y), 0, sizeof(uint64_t) * (size_t)nw);
      f.held[(size_t)y] = (uint8_t)((RowOr(MapRow(*f.ms, f.p, y), nw) != 0) | (RowOr(MapRow(*f.ms, f.q, y), nw) != 0) << 1);
    }
    std::vector<uint64_t> scratch(4 * (size_t)nw);
    FaceRows(*f.ms, f.p, f.q, f.g, f.dst, y0, y1, f.held.data(), 0, 1, scratch.data());
    FaceRows(*f.ms, f.q, f.p, f.g, f.dst, y0, y1, f.held.data(), 1, 0, scratch.data());
  }
  // Words a part of the columns: a cache line of each row, so that no
  // two lanes share one and a part reads each line of its rows once.
  enum { COL_WORDS = 8 };
  std::atomic<int> nextCols{0};
  static void ColParts(void* ctx, int) {
    FaceJob& f = *static_cast<FaceJob*>(ctx);
    const int nw = f.ms->nw;
    for (int k; (k = f.nextCols.fetch_add(1, std::memory_order_relaxed)) * COL_WORDS < nw;)
      Cols(ctx, k * COL_WORDS, std::min(nw, (k + 1) * COL_WORDS));
  }
  static void Cols(void* ctx, int j0, int j1) {
    FaceJob& f = *static_cast<FaceJob*>(ctx);
    const DrcMapSet& ms = *f.ms;
    std::vector<uint64_t> z((size_t)ms.nw);
    std::vector<int> at((size_t)ms.nw);
    FaceCols(ms, f.p, f.q, f.g, f.dst, f.qRows, j0, j1, z.data(), at.data());
    FaceCols(ms, f.q, f.p, f.g, f.dst, f.pRows, j0, j1, z.data(), at.data());
  }
  static void OrRows(void* ctx, int y0, int y1) {
    const FaceJob& f = *static_cast<const FaceJob*>(ctx);
    for (int y = y0; y < y1; ++y) {
      uint64_t* d = MapRow(*f.ms, f.q, y);
      const uint64_t* s = MapRow(*f.ms, f.p, y);
      for (int j = 0; j < f.ms->nw; ++j) d[j] |= s[j];
    }
  }
};

// The face gauge of p against q into dst (cleared first with `clear`); with
// `orInto`, q |= p after it.
void FaceGauge(DrcState& st, const DrcMap& p, const DrcMap& q, int64_t g, const DrcMap& dst, bool clear,
               bool orInto) {
  const int h = st.maps.maph, nw = st.maps.nw;
  FaceJob f{&st.maps, p, q, dst, g, clear, orInto, {}, {}, {}, {0}};
  f.held.assign((size_t)h, 0);
  const bool lanes = MapLanes(st) > 1;
  if (lanes) DrcPoolRows(st, h, &FaceJob::Rows, &f);
  else FaceJob::Rows(&f, 0, h);
  RowCounts(f.held, 0, f.pRows);
  RowCounts(f.held, 1, f.qRows);
  if (lanes) DrcPoolRun(st, &FaceJob::ColParts, &f);
  else FaceJob::Cols(&f, 0, nw);
  if (!orInto) return;
  if (lanes) DrcPoolRows(st, h, &FaceJob::OrRows, &f);
  else FaceJob::OrRows(&f, 0, h);
}

}  // namespace

void MapFaceGauge(DrcState& st, const DrcMap& p, const DrcMap& q, int64_t g, const DrcMap& dst) {
  if (g <= 0 || g > kMaxG) return;
  FaceGauge(st, p, q, g, dst, false, false);
}

namespace {

// GAGR's marks into W a band at a time for TESTR; false when no band looked
// likely and nothing was done.
bool GaugeBand::operator()(DrcMapSet& ls, const BandCore& c, const std::atomic<int>&) const {
  const size_t rowBytes = sizeof(uint64_t) * (size_t)ls.nw;
  for (int y = 0; y < ls.maph; ++y) std::memset(MapRow(ls, ls.GR, y), 0, rowBytes);
  GapGauge(ls, DrcMap{MapRow(ls, in, c.off)}, g, ls.GR);
  return true;
}

bool GaugeBands(DrcState& st, int64_t g) {
  DrcMapSet& m = st.maps;
  // GR is free outside growth: the band's marks.
  const DrcMap in = m.R;
  return ByBands(st, in, (int)g + 2, &DrcMapSet::GR, m.W, GaugeBand{in, g}, [&](DrcMapSet& ls, int y) {
    // A gap of the row below the width: marked by the pass along the row.
    return RowGap(ls, MapRow(ls, in, y), g);
  }) != BANDS_NONE;
}

}  // namespace

int DrcGauge(DrcState& st, int mode, int argument, int n) {
  int64_t g = (int64_t)argument + n;
  DrcMapSet& m = st.maps;
  // R takes the marks and S what R was (with S added by GAGRS), by exchange:
  // what W is left holding is never read.
  RowPlan p;
  if (mode == 0 && g > 1 && g <= kMaxG && PlanRows(st, m.R, g + 2, &p, &m.rowCache[1], g, 1)) {
    // GR and GS are free outside growth: GS the stacked input, W its marks
    // (by bands on the lanes, GR a band's), GR the marks unstacked.
    StackRows(st, p, m.GS, m.R);
    m.maph = p.hc;
    if (!WholeByBands(st, m.GS, (int)g + 2, BandOuts{m.W, &DrcMapSet::GR, DrcMap{}, nullptr}, GaugeBand{m.GS, g})) {
      MapClear(st, m.W);
      MapGapGauge(st, m.GS, g, m.W);
    }
    m.maph = p.h;
    UnstackRows(st, p, m.GR, m.W, 0);
    MapSwap(m.S, m.R);
    MapSwap(m.R, m.GR);
    const DrcMap* outs[1] = {&m.R};
    CacheResults(st, p, m.S, outs);
  } else if (mode == 0 && st.x.testOnly && g > 1 && g <= kMaxG && (g + 2) * 8 <= m.maph &&
             GaugeBands(st, g)) {
    MapSwap(m.S, m.R);
    MapSwap(m.R, m.W);
  } else if (mode == 0 && g > 1 && g <= kMaxG &&
             WholeByBands(st, m.R, (int)g + 2, BandOuts{m.W, &DrcMapSet::GR, DrcMap{}, nullptr}, GaugeBand{m.R, g})) {
    // Worked out in bands on several lanes (or stopped): W the marks.
    MapSwap(m.S, m.R);
    MapSwap(m.R, m.W);
  } else {
    if (mode == 0) {
      MapClear(st, m.W);
      MapGapGauge(st, m.R, g, m.W);
      MapSwap(m.S, m.R);
    } else if (g <= 0 || g > kMaxG) {
      MapClear(st, m.W);
      MapOr(st, m.S, m.R);
    } else {
      FaceGauge(st, m.R, m.S, g, m.W, true, true);
    }
    MapSwap(m.R, m.W);
  }
  return st.g.abortFlag ? st.g.abortFlag : st.g.stopCode;
}

void MapSizeMark(DrcState& st, const DrcMap& p, int64_t g) {
  if (g > kMaxG) return;
  const int nw = st.maps.nw, h = st.maps.maph;
  const DrcMap& dst = st.maps.R;
  int64_t jEnd = g >= 1 ? g + 1 : 1;
  uint64_t *lim = st.maps.tmp[0], *sp = st.maps.tmp[1], *t = st.maps.tmp[2], *u = st.maps.tmp[3];
  RowLimit(st.maps, lim, (int64_t)st.maps.mapw - 1 - (g > 0 ? g : 0));
  for (int y = 0; y < h; ++y) {
    const uint64_t* r = MapRow(st.maps, p, y);
    uint64_t* o = MapRow(st.maps, dst, y);
    RowGet(st.maps, r, 1, t);
    bool any = false;
    for (int j = 0; j < nw; ++j) {
      sp[j] = ~r[j] & t[j] & lim[j];
      any |= sp[j] != 0;
    }
    if (!any) continue;
    for (int64_t jj = 1; jj <= g; ++jj) {
      RowGet(st.maps, r, jj, t);
      RowGet(st.maps, r, jj + 1, u);
      for (int j = 0; j < nw; ++j) u[j] = sp[j] & ~(t[j] & u[j]);
      RowOrMoved(st.maps, o, u, jj);
    }
    RowGet(st.maps, r, 1 + jEnd, t);
    for (int j = 0; j < nw; ++j) u[j] = sp[j] & t[j];
    RowOrMoved(st.maps, o, u, 1 + jEnd);
  }
  int64_t ylast = (int64_t)h - 1 - (g > 0 ? g : 0);
  for (int64_t y = 0; y <= ylast; ++y) {
    const uint64_t* r = MapRow(st.maps, p, (int)y);
    const uint64_t* r1 = y + 1 < h ? MapRow(st.maps, p, (int)y + 1) : nullptr;
    if (!r1) break;
    bool any = false;
    for (int j = 0; j < nw; ++j) {
      sp[j] = ~r[j] & r1[j];
      any |= sp[j] != 0;
    }
    if (!any) continue;
    for (int64_t jj = 1; jj <= g; ++jj) {
      int64_t yk = y + jj;
      if (yk >= h) break;
      const uint64_t* a = MapRow(st.maps, p, (int)yk);
      const uint64_t* b = yk + 1 < h ? MapRow(st.maps, p, (int)yk + 1) : nullptr;
      uint64_t* o = MapRow(st.maps, dst, (int)yk);
      for (int j = 0; j < nw; ++j) o[j] |= sp[j] & ~(a[j] & (b ? b[j] : 0));
    }
    int64_t ye = y + 1 + jEnd;
    if (ye < h) {
      const uint64_t* a = MapRow(st.maps, p, (int)ye);
      uint64_t* o = MapRow(st.maps, dst, (int)ye);
      for (int j = 0; j < nw; ++j) o[j] |= sp[j] & a[j];
    }
  }
}
