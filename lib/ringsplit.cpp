#include "ringsplit.h"

#include <algorithm>
#include <cmath>

namespace {

// A cut: the line n . p = c, n a small whole direction, so that n . p is
// exact for every point of the coordinate range.
struct Cut {
  int64_t nx, ny, c;
};

int64_t Side(const Cut& k, const RingXY& p) { return k.nx * p.x + k.ny * p.y; }

// The part of ring `in` on one side of the cut: low keeps n . p <= c.
// Where the ring crosses the line more than once the part runs back and
// forth along it, which adds no area. A crossing point is the nearest grid
// point, the same for both sides, so the parts meet without a gap; along
// the axes it is exact.
void ClipSide(const std::vector<RingXY>& in, const Cut& k, bool low, std::vector<RingXY>* out) {
  out->clear();
  size_t n = in.size();
  auto inside = [&](const RingXY& p) { return low ? Side(k, p) <= k.c : Side(k, p) >= k.c; };
  for (size_t i = 0; i < n; ++i) {
    const RingXY& a = in[i];
    const RingXY& b = in[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia != ib) {
      double t = (double)(k.c - Side(k, a)) / (double)(Side(k, b) - Side(k, a));
      RingXY m;
      m.x = a.x + std::llround(t * (double)(b.x - a.x));
      m.y = a.y + std::llround(t * (double)(b.y - a.y));
      if (k.ny == 0) m.x = k.c / k.nx;  // along an axis the point lies on the line
      if (k.nx == 0) m.y = k.c / k.ny;
      if (out->empty() || out->back().x != m.x || out->back().y != m.y) out->push_back(m);
    }
    if (ib && (out->empty() || out->back().x != b.x || out->back().y != b.y)) out->push_back(b);
  }
  while (out->size() > 1 && out->front().x == out->back().x && out->front().y == out->back().y) out->pop_back();
}

// The cut at the median of the points along direction (nx, ny), and the
// points the larger side would get; 0 when the ring has no width that way.
size_t MedianCut(const std::vector<RingXY>& ring, int64_t nx, int64_t ny, Cut* k) {
  std::vector<int64_t> v;
  v.reserve(ring.size());
  for (const RingXY& p : ring) v.push_back(nx * p.x + ny * p.y);
  int64_t lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
  if (hi - lo < 2) return 0;
  std::nth_element(v.begin(), v.begin() + (long)(v.size() / 2), v.end());
  int64_t c = v[v.size() / 2];
  if (c <= lo) c = lo + 1;
  if (c >= hi) c = hi - 1;
  *k = {nx, ny, c};
  // Points of each side: its own, those on the line, one per crossing.
  size_t below = 0, above = 0, n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    int64_t a = Side(*k, ring[i]), b = Side(*k, ring[(i + 1) % n]);
    below += a <= c;
    above += a >= c;
    if ((a < c && b > c) || (a > c && b < c)) ++below, ++above;
  }
  return below > above ? below : above;
}

// Cuts a ring until every part has room for its closing point within the
// vertex limit. A cut along an axis comes first (exact, and what a drawing
// of right angles wants); a slanted one only where it leaves clearly
// smaller parts, as in a star, whose every cut along an axis crosses many
// of its spikes.
void Split(const std::vector<RingXY>& ring, int maxPoints, int depth, std::vector<std::vector<RingXY>>* parts) {
  if (ring.size() < 3) return;  // nothing left on this side
  if ((int)ring.size() < maxPoints || depth > 64) {
    parts->push_back(ring);
    if ((int)parts->back().size() >= maxPoints) parts->back().resize(maxPoints - 1);
    return;
  }
  static const int64_t kDirs[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {1, 2}, {2, 1}, {1, -2}, {2, -1}};
  Cut best{};
  size_t bestSize = 0;
  for (size_t d = 0; d < sizeof kDirs / sizeof kDirs[0]; ++d) {
    Cut k;
    size_t size = MedianCut(ring, kDirs[d][0], kDirs[d][1], &k);
    if (!size) continue;
    bool axis = d < 2;
    if (!bestSize || (axis ? size < bestSize : size * 10 < bestSize * 9)) {
      best = k;
      bestSize = size;
    }
  }
  if (!bestSize) {
    parts->push_back(ring);
    parts->back().resize(maxPoints - 1);
    return;
  }
  std::vector<RingXY> side;
  ClipSide(ring, best, true, &side);
  Split(side, maxPoints, depth + 1, parts);
  ClipSide(ring, best, false, &side);
  Split(side, maxPoints, depth + 1, parts);
}

}  // namespace

void RingSplit(const std::vector<RingXY>& ring, int maxPoints, std::vector<std::vector<RingXY>>* parts) {
  if (maxPoints < 4) return;
  Split(ring, maxPoints, 0, parts);
}

void RingSplitPoints(const int32_t* x, const int32_t* y, int n, int maxPoints, std::vector<std::vector<RingXY>>* parts) {
  std::vector<RingXY> ring;
  ring.reserve((size_t)(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i)
    if (ring.empty() || ring.back().x != x[i] || ring.back().y != y[i]) ring.push_back({x[i], y[i]});
  while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
  RingSplit(ring, maxPoints, parts);
}
