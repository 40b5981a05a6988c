#include "drawindex.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "redraw.h"
#include "render.h"
#include "satutil.h"
#include "store.h"

DrawIndexState DrawIdx;

namespace {

// Fewer objects than this are walked through their layer lists; a grid
// would cost more than it saves.
const int32_t kGridMin = 512;
// An object wider or higher than this many bins is kept out of the grid.
const int64_t kBigBins = 4;

int32_t Sat(int64_t v) { return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)); }


// An entry from an extent in int64; one beyond the 32-bit range is kept
// saturated, which the cut treats as reaching that far.
void EntrySet(DrawIdxEntry* e, int64_t l, int64_t b, int64_t r, int64_t t, int64_t size, int layer) {
  e->l = Sat(l);
  e->b = Sat(b);
  e->r = Sat(r);
  e->t = Sat(t);
  e->size = (int32_t)std::min<int64_t>(size, INT32_MAX);
  e->layer = layer >= 1 && layer <= 256 ? layer : 0;
}

int LayerOf(uint32_t flags) {
  int layer = (int)(flags & FLAG_LAYER_MASK);
  return layer > 256 ? 0 : layer;
}

void NoteSmallest(DrawIdxKind& k, int layer, int64_t w, int64_t h) {
  int64_t d = DrawSmallDim(w, h);
  int32_t v = (int32_t)std::min<int64_t>(d, INT32_MAX);
  int32_t& s = k.layerSmallest[layer];
  if (s <= 0 || v < s) s = v;
}

void BoxesRead(DrawIdxKind& k) {
  k.count = Store.boxCount;
  k.e.assign((size_t)std::max(0, k.count), DrawIdxEntry{0, 0, 0, 0, -1, 0});
  for (int32_t i = 1; i <= k.count; ++i) {
    const int32_t* r = StoreBoxRead(i);
    if (!r) continue;
    int layer = LayerOf((uint32_t)r[0]);
    int64_t l = std::min(r[1], r[3]), rr = std::max(r[1], r[3]);
    int64_t b = std::min(r[2], r[4]), t = std::max(r[2], r[4]);
    int64_t w = rr - l, h = t - b;
    EntrySet(&k.e[(size_t)i - 1], l, b, rr, t, std::max(w, h), layer);
    NoteSmallest(k, layer, w, h);
  }
}

// A path's extent as the renderer takes it: its vertices (from start values
// of plus and minus 0x20000000) grown by the width; a text's frame of eight
// size units a character.
void PathsRead(DrawIdxKind& k) {
  k.count = Store.pathCount;
  k.e.assign((size_t)std::max(0, k.count), DrawIdxEntry{0, 0, 0, 0, -1, 0});
  for (int32_t i = 1; i <= k.count; ++i) {
    const int32_t* p = StorePathRead(i);
    if (!p) continue;
    uint32_t flags = (uint32_t)p[0];
    int layer = LayerOf(flags);
    DrawIdxEntry* e = &k.e[(size_t)i - 1];
    if (flags & TEXT_BIT) {
      int32_t size;
      const int32_t* ref;
      int64_t ex, ey;
      if (!DrawTextFrame(p, &size, &ref, &ex, &ey)) continue;
      int64_t x0 = ref[1], y0 = ref[2];
      EntrySet(e, std::min(x0, x0 + ex), std::min(y0, y0 + ey), std::max(x0, x0 + ex), std::max(y0, y0 + ey),
               size, layer);
      continue;
    }
    int64_t minx = 0x20000000, miny = 0x20000000, maxx = -0x20000000, maxy = -0x20000000;
    int cnt = 0;
    int64_t guard = Store.vertexCount;
    for (int32_t v = p[2]; v > 0 && v <= Store.vertexCount && guard-- > 0;) {
      const int32_t* r = StoreVertexRead(v);
      if (!r) break;
      minx = std::min<int64_t>(minx, r[1]);
      maxx = std::max<int64_t>(maxx, r[1]);
      miny = std::min<int64_t>(miny, r[2]);
      maxy = std::max<int64_t>(maxy, r[2]);
      ++cnt;
      v = r[3];
    }
    if (cnt < 2) continue;
    int64_t aw = p[1] < 0 ? -(int64_t)p[1] : p[1];
    int64_t w = maxx - minx, h = maxy - miny;
    EntrySet(e, minx - aw, miny - aw, maxx + aw, maxy + aw, std::max(std::max(w, h), aw), layer);
    NoteSmallest(k, layer, w, h);
  }
}

void ListsBuild(DrawIdxKind& k) {
  int32_t tally[258] = {0};
  for (const DrawIdxEntry& e : k.e) ++tally[e.layer + 1];
  for (int l = 1; l < 258; ++l) tally[l] += tally[l - 1];
  std::copy(tally, tally + 258, k.layerStart);
  k.byLayer.resize(k.e.size());
  for (int32_t i = 0; i < k.count; ++i) k.byLayer[(size_t)tally[k.e[(size_t)i].layer]++] = i + 1;
}

int Saturated(const DrawIdxEntry& e) {
  return e.l == INT32_MIN || e.b == INT32_MIN || e.r == INT32_MAX || e.t == INT32_MAX;
}

void GridBuild(DrawIdxKind& k) {
  k.gx = k.gy = 0;
  k.binStart.clear();
  k.binRec.clear();
  k.big.clear();
  k.maxW = k.maxH = 0;
  if (k.count < kGridMin) return;
  int64_t ax0 = INT64_MAX, ay0 = INT64_MAX, ax1 = INT64_MIN, ay1 = INT64_MIN;
  for (const DrawIdxEntry& e : k.e) {
    if (e.size < 0 || Saturated(e)) continue;
    ax0 = std::min<int64_t>(ax0, e.l);
    ay0 = std::min<int64_t>(ay0, e.b);
    ax1 = std::max<int64_t>(ax1, e.l);
    ay1 = std::max<int64_t>(ay1, e.b);
  }
  if (ax0 > ax1) return;
  int n = (int)std::min(1024.0, std::max(1.0, std::ceil(std::sqrt(k.count / 4.0))));
  k.gx = k.gy = n;
  k.x0 = ax0;
  k.y0 = ay0;
  k.cw = std::max<int64_t>(1, (ax1 - ax0) / n + 1);
  k.ch = std::max<int64_t>(1, (ay1 - ay0) / n + 1);
  std::vector<int32_t> bin((size_t)k.count, -1);
  k.binStart.assign((size_t)n * n + 1, 0);
  for (int32_t i = 0; i < k.count; ++i) {
    const DrawIdxEntry& e = k.e[(size_t)i];
    if (e.size < 0) continue;
    int64_t w = (int64_t)e.r - e.l, h = (int64_t)e.t - e.b;
    if (Saturated(e) || w > kBigBins * k.cw || h > kBigBins * k.ch) {
      k.big.push_back(i + 1);
      continue;
    }
    k.maxW = std::max(k.maxW, w);
    k.maxH = std::max(k.maxH, h);
    int64_t bx = (e.l - k.x0) / k.cw, by = (e.b - k.y0) / k.ch;
    bin[(size_t)i] = (int32_t)(by * n + bx);
    ++k.binStart[(size_t)bin[(size_t)i] + 1];
  }
  for (size_t j = 1; j < k.binStart.size(); ++j) k.binStart[j] += k.binStart[j - 1];
  std::vector<int32_t> at(k.binStart.begin(), k.binStart.end() - 1);
  k.binRec.resize((size_t)k.binStart.back());
  for (int32_t i = 0; i < k.count; ++i)
    if (bin[(size_t)i] >= 0) k.binRec[(size_t)at[(size_t)bin[(size_t)i]]++] = i + 1;
}

void KindBuild(DrawIdxKind& k, int paths) {
  std::fill(k.layerSmallest, k.layerSmallest + 257, 0);
  if (paths) PathsRead(k);
  else BoxesRead(k);
  std::fill(k.layerLargest, k.layerLargest + 257, -1);
  for (const DrawIdxEntry& e : k.e) k.layerLargest[e.layer] = std::max(k.layerLargest[e.layer], e.size);
  std::fill(k.layerLeast, k.layerLeast + 257, INT32_MAX);
  std::fill(k.layerMinR, k.layerMinR + 257, INT32_MAX);
  std::fill(k.layerMinT, k.layerMinT + 257, INT32_MAX);
  std::fill(k.layerMaxL, k.layerMaxL + 257, INT32_MIN);
  std::fill(k.layerMaxB, k.layerMaxB + 257, INT32_MIN);
  for (const DrawIdxEntry& e : k.e) {
    int n = e.layer;
    k.layerLeast[n] = std::min(k.layerLeast[n], e.size);
    k.layerMinR[n] = std::min(k.layerMinR[n], e.r);
    k.layerMinT[n] = std::min(k.layerMinT[n], e.t);
    k.layerMaxL[n] = std::max(k.layerMaxL[n], e.l);
    k.layerMaxB[n] = std::max(k.layerMaxB[n], e.b);
  }
  ListsBuild(k);
  GridBuild(k);
}

int SlotCurrent(const DrawIdxSlot& s) {
  return s.valid && s.gen == Store.objGen && s.cell == Store.heldCell && s.boxes == Store.boxCount &&
         s.paths == Store.pathCount && s.vertices == Store.vertexCount;
}

void SlotEnsure(DrawIdxSlot& s) {
  if (SlotCurrent(s)) return;
  KindBuild(s.box, 0);
  KindBuild(s.path, 1);
  s.gen = Store.objGen;
  s.cell = Store.heldCell;
  s.boxes = Store.boxCount;
  s.paths = Store.pathCount;
  s.vertices = Store.vertexCount;
  s.usedCount = 0;
  for (int l = 1; l <= 256; ++l)
    if (s.box.layerStart[l + 1] != s.box.layerStart[l] || s.path.layerStart[l + 1] != s.path.layerStart[l])
      s.used[s.usedCount++] = (int16_t)l;
  s.valid = 1;
  ++DrawIdx.builds;
}

// Whether an object can show: not below the small size and meeting the view.
inline int Shows(const DrawIdxEntry& e) {
  const DrawIndexState& d = DrawIdx;
  return e.size >= 0 && e.size >= d.smallBelow && e.r >= d.qL && e.l <= d.qR && e.t >= d.qB && e.b <= d.qT;
}

// The records of the prepared view, sorted by layer and index, with the run
// of each layer.
// A pass of one layer (only > 0) gathers that layer's records alone.
void CandidatesGather(const DrawIdxKind& k, std::vector<int32_t>& out, int32_t* start, int only) {
  std::vector<uint64_t> keys;
  auto take = [&](int32_t i) {
    const DrawIdxEntry& e = k.e[(size_t)i - 1];
    if ((only <= 0 || e.layer == only) && Shows(e))
      keys.push_back(((uint64_t)(uint32_t)e.layer << 32) | (uint32_t)i);
  };
  const DrawIndexState& d = DrawIdx;
  if (k.gx > 0) {
    int64_t bx0 = std::max<int64_t>(0, FloorDiv(d.qL - k.maxW - k.x0, k.cw));
    int64_t bx1 = std::min<int64_t>(k.gx - 1, FloorDiv(d.qR - k.x0, k.cw));
    int64_t by0 = std::max<int64_t>(0, FloorDiv(d.qB - k.maxH - k.y0, k.ch));
    int64_t by1 = std::min<int64_t>(k.gy - 1, FloorDiv(d.qT - k.y0, k.ch));
    for (int64_t y = by0; y <= by1 && bx0 <= bx1; ++y) {
      int32_t a = k.binStart[(size_t)(y * k.gx + bx0)], b = k.binStart[(size_t)(y * k.gx + bx1 + 1)];
      for (int32_t j = a; j < b; ++j) take(k.binRec[(size_t)j]);
    }
  }
  for (int32_t i : k.big) take(i);
  std::sort(keys.begin(), keys.end());
  out.resize(keys.size());
  std::fill(start, start + 258, 0);
  for (size_t j = 0; j < keys.size(); ++j) {
    out[j] = (int32_t)(keys[j] & 0xFFFFFFFFu);
    ++start[(keys[j] >> 32) + 1];
  }
  for (int l = 1; l < 258; ++l) start[l] += start[l - 1];
}

// The number of records in the bins the view reaches: when it is most of
// them, the layer lists are walked instead.
int64_t BinLoad(const DrawIdxKind& k) {
  if (k.gx <= 0) return k.count;
  const DrawIndexState& d = DrawIdx;
  int64_t bx0 = std::max<int64_t>(0, FloorDiv(d.qL - k.maxW - k.x0, k.cw));
  int64_t bx1 = std::min<int64_t>(k.gx - 1, FloorDiv(d.qR - k.x0, k.cw));
  int64_t by0 = std::max<int64_t>(0, FloorDiv(d.qB - k.maxH - k.y0, k.ch));
  int64_t by1 = std::min<int64_t>(k.gy - 1, FloorDiv(d.qT - k.y0, k.ch));
  int64_t n = (int64_t)k.big.size();
  for (int64_t y = by0; y <= by1 && bx0 <= bx1; ++y)
    n += k.binStart[(size_t)(y * k.gx + bx1 + 1)] - k.binStart[(size_t)(y * k.gx + bx0)];
  return n;
}

void Smallest(const DrawIdxKind& k, int layer) {
  if (k.layerSmallest[layer] > 0) DrawSmallestNote(k.layerSmallest[layer]);
}

}  // namespace

void DrawIndexReset() {
  DrawIdx.own.valid = DrawIdx.lower.valid = 0;
  DrawIdx.enabled = 1;
  DrawIdx.builds = 0;
  DrawIdx.prepared = 0;
  DrawIdx.slot = nullptr;
}

void DrawIndexDrop() { DrawIdx.own.valid = DrawIdx.lower.valid = 0; }

int DrawIndexPrepare(int k) {
  DrawIndexState& d = DrawIdx;
  d.prepared = 0;
  if (!d.enabled || k >= STORE_LEVELS) return 0;
  d.slot = k < 0 ? &d.own : &d.lower;
  SlotEnsure(*d.slot);
  d.exact = Rd.erasePass || Rd.selOnly || Rd.convertText;
  // A pass of one layer over a cell with nothing on it walks nothing: the
  // placement's window is not worked out.
  int only = Rw.singleLayer && Rw.singleLayerNo >= 1 && Rw.singleLayerNo <= 256 ? Rw.singleLayerNo : 0;
  if (only) {
    const DrawIdxSlot& s = *d.slot;
    if (s.box.layerStart[only + 1] == s.box.layerStart[only] &&
        s.path.layerStart[only + 1] == s.path.layerStart[only]) {
      d.useLists = 1;
      d.prepared = 1;
      return 1;
    }
  }
  d.smallBelow = Rd.ctrl || Rd.fullRes ? 0 : Rd.view.objMin;
  // The view window in the level's coordinates: the placements turn by
  // quarter turns and mirrors, whose inverse is the transpose.
  const DrawView& v = Rd.view;
  int64_t L = v.winL, B = v.winB, R = v.winR, T = v.winT;
  if (k >= 0) {
    const LevelXf& f = Rd.xf[k];
    int64_t x1 = L - f.ox, y1 = B - f.oy, x2 = R - f.ox, y2 = T - f.oy;
    int64_t ax = f.a * x1 + f.c * y1, ay = f.b * x1 + f.d * y1;
    int64_t bx = f.a * x2 + f.c * y2, by = f.b * x2 + f.d * y2;
    L = std::min(ax, bx);
    R = std::max(ax, bx);
    B = std::min(ay, by);
    T = std::max(ay, by);
  }
  // One unit more on each side, and never beyond the range the entries hold.
  d.qL = std::max<int64_t>(INT32_MIN, L - 1);
  d.qB = std::max<int64_t>(INT32_MIN, B - 1);
  d.qR = std::min<int64_t>(INT32_MAX, R + 1);
  d.qT = std::min<int64_t>(INT32_MAX, T + 1);
  if (d.qL > d.qR) d.qL = d.qR = L < INT32_MIN ? INT32_MIN : INT32_MAX;
  if (d.qB > d.qT) d.qB = d.qT = B < INT32_MIN ? INT32_MIN : INT32_MAX;
  DrawIdxSlot& s = *d.slot;
  int64_t load = BinLoad(s.box) + BinLoad(s.path);
  d.useLists = d.exact || 2 * load > (int64_t)s.box.count + s.path.count;
  if (!d.useLists) {
    CandidatesGather(s.box, d.boxCand, d.boxCandStart, only);
    CandidatesGather(s.path, d.pathCand, d.pathCandStart, only);
  }
  d.prepared = 1;
  return 1;
}

void DrawIndexDone() { DrawIdx.prepared = 0; }

// Whether the lower index stands for the store now, in a pass that draws
// the objects as they are: 1 with the small size below which none shows.
static int LowerUsable(int32_t* smallBelow) {
  const DrawIndexState& d = DrawIdx;
  if (!d.enabled || !SlotCurrent(d.lower)) return 0;
  if (Rd.erasePass || Rd.selOnly || Rd.convertText) return 0;
  *smallBelow = Rd.ctrl || Rd.fullRes ? 0 : Rd.view.objMin;
  return 1;
}

int DrawIndexLowerLayerBlank(int layer) {
  const DrawIndexState& d = DrawIdx;
  int32_t smallBelow;
  if (layer < 1 || layer > 256 || !LowerUsable(&smallBelow)) return 0;
  const DrawIdxKind* kinds[2] = {&d.lower.box, &d.lower.path};
  for (const DrawIdxKind* k : kinds)
    if (k->layerStart[layer + 1] != k->layerStart[layer] && k->layerLargest[layer] >= smallBelow) return 0;
  for (const DrawIdxKind* k : kinds)
    if (k->layerStart[layer + 1] != k->layerStart[layer]) Smallest(*k, layer);
  return 1;
}

int DrawIndexLowerBlankTake(DrawIdxBlank* out) {
  const DrawIndexState& d = DrawIdx;
  int32_t smallBelow;
  if (!LowerUsable(&smallBelow)) return 0;
  const DrawIdxKind& b = d.lower.box;
  const DrawIdxKind& p = d.lower.path;
  out->blank[0] = 0;
  out->boxSmallest[0] = out->pathSmallest[0] = 0;
  for (int layer = 1; layer <= 256; ++layer) {
    int hasB = b.layerStart[layer + 1] != b.layerStart[layer];
    int hasP = p.layerStart[layer + 1] != p.layerStart[layer];
    out->blank[layer] =
        !(hasB && b.layerLargest[layer] >= smallBelow) && !(hasP && p.layerLargest[layer] >= smallBelow);
    out->boxSmallest[layer] = hasB && b.layerSmallest[layer] > 0 ? b.layerSmallest[layer] : 0;
    out->pathSmallest[layer] = hasP && p.layerSmallest[layer] > 0 ? p.layerSmallest[layer] : 0;
  }
  return 1;
}

void DrawIndexBlankNote(const DrawIdxBlank& b, int layer) {
  if (layer < 1 || layer > 256) return;
  if (b.boxSmallest[layer] > 0) DrawSmallestNote(b.boxSmallest[layer]);
  if (b.pathSmallest[layer] > 0) DrawSmallestNote(b.pathSmallest[layer]);
}

int DrawIndexLayersUsed(const int16_t** layers) {
  const DrawIndexState& d = DrawIdx;
  if (!d.prepared) {
    *layers = nullptr;
    return 0;
  }
  *layers = d.slot->used;
  return d.slot->usedCount;
}

#if defined(__GNUC__)
#define PREFETCH(p) __builtin_prefetch(p)
#else
#define PREFETCH(p) ((void)(p))
#endif

// Whether every object of the layer shows (Shows of each).
static int LayerAllShow(const DrawIdxKind& k, int layer) {
  const DrawIndexState& d = DrawIdx;
  int32_t least = k.layerLeast[layer];
  return least >= 0 && least >= d.smallBelow && k.layerMinR[layer] >= d.qL && k.layerMaxL[layer] <= d.qR &&
         k.layerMinT[layer] >= d.qB && k.layerMaxB[layer] <= d.qT;
}

// drawList, when given, draws a run of objects in turn (stopping at an
// abort) in place of draw for each.
static void LayerWalk(const DrawIdxKind& kind, const std::vector<int32_t>& cand, const int32_t* candStart,
                      int layer, int k, void (*draw)(int32_t, int),
                      void (*drawList)(const int32_t*, int32_t, int) = nullptr) {
  const DrawIndexState& d = DrawIdx;
  if (kind.layerStart[layer + 1] == kind.layerStart[layer]) return;
  if (Rd.drawAbort || Rd.cmdAbort) return;
  if (d.exact) {
    if (drawList) {
      drawList(kind.byLayer.data() + kind.layerStart[layer], kind.layerStart[layer + 1] - kind.layerStart[layer], k);
      return;
    }
    for (int32_t j = kind.layerStart[layer]; j < kind.layerStart[layer + 1]; ++j) {
      if (Rd.drawAbort || Rd.cmdAbort) return;
      draw(kind.byLayer[(size_t)j], k);
    }
    return;
  }
  // What the skipped objects would have noted.
  Smallest(kind, layer);
  // Everything on the layer is below the small size (a fit of a large cell):
  // no object of it shows.
  if (kind.layerLargest[layer] < d.smallBelow || kind.layerLargest[layer] < 0) return;
  if (d.useLists) {
    if (drawList && LayerAllShow(kind, layer)) {
      // A placed cell wholly in the view: the layer's list as it stands.
      drawList(kind.byLayer.data() + kind.layerStart[layer], kind.layerStart[layer + 1] - kind.layerStart[layer], k);
      return;
    }
    if (drawList) {
      std::vector<int32_t>& shown = DrawIdx.shown;
      shown.clear();
      int32_t last = kind.layerStart[layer + 1];
      for (int32_t j = kind.layerStart[layer]; j < last; ++j) {
        // The entries of one layer of a large cell lie far apart: the one
        // some records ahead is asked for now.
        if (j + 16 < last) PREFETCH(&kind.e[(size_t)kind.byLayer[(size_t)j + 16] - 1]);
        int32_t i = kind.byLayer[(size_t)j];
        if (Shows(kind.e[(size_t)i - 1])) shown.push_back(i);
      }
      drawList(shown.data(), (int32_t)shown.size(), k);
      return;
    }
    for (int32_t j = kind.layerStart[layer]; j < kind.layerStart[layer + 1]; ++j) {
      int32_t i = kind.byLayer[(size_t)j];
      if (!Shows(kind.e[(size_t)i - 1])) continue;
      if (Rd.drawAbort || Rd.cmdAbort) return;
      draw(i, k);
    }
    return;
  }
  if (drawList) {
    drawList(cand.data() + candStart[layer], candStart[layer + 1] - candStart[layer], k);
    return;
  }
  for (int32_t j = candStart[layer]; j < candStart[layer + 1]; ++j) {
    if (Rd.drawAbort || Rd.cmdAbort) return;
    draw(cand[(size_t)j], k);
  }
}

void DrawIndexLayerBoxes(int layer, int k) {
  const DrawIndexState& d = DrawIdx;
  if (!d.prepared || layer < 0 || layer > 256) return;
  DrawBoxLookBegin();
  LayerWalk(d.slot->box, d.boxCand, d.boxCandStart, layer, k, DrawBox, DrawBoxList);
  DrawBoxLookEnd();
}

void DrawIndexLayerPaths(int layer, int k) {
  const DrawIndexState& d = DrawIdx;
  if (!d.prepared || layer < 0 || layer > 256) return;
  LayerWalk(d.slot->path, d.pathCand, d.pathCandStart, layer, k, DrawPathObj);
}
