#include "ringsplit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A cut: the line n . p = c, n a small whole direction, so that n . p is
// exact for every point of the coordinate range.
struct Cut {
  int64_t nx, ny, c;
};

int64_t Side(const Cut& k, const RingXY& p) { return k.nx * p.x + k.ny * p.y; }

// Where edge a-b crosses the cut: the whole point on the cut line nearest
// to the exact crossing. A point off the line would make the parts' runs
// along the cut (where the ring crosses it more than once) thin slivers
// instead of lines, left or added beside the polygon. The cut's direction
// is small and whole, so whole points lie on its line at a step of
// |(ny, -nx)|: the point is at most half that from the exact crossing.
RingXY CutPoint(const Cut& k, const RingXY& a, const RingXY& b) {
  double t = (double)(k.c - Side(k, a)) / (double)(Side(k, b) - Side(k, a));
  double fx = (double)a.x + t * (double)(b.x - a.x), fy = (double)a.y + t * (double)(b.y - a.y);
  // A whole point p0 on the line (|nx| or |ny| is 1 for every cut), then
  // steps along it.
  RingXY p0;
  if (k.nx == 1 || k.nx == -1) {
    p0 = {k.c * k.nx, 0};
  } else {
    p0 = {0, k.c * k.ny};
  }
  const int64_t dx = k.ny, dy = -k.nx;  // along the line
  double s = ((fx - (double)p0.x) * (double)dx + (fy - (double)p0.y) * (double)dy) / (double)(dx * dx + dy * dy);
  int64_t n = std::llround(s);
  return {p0.x + n * dx, p0.y + n * dy};
}

// The part of ring `in` on one side of the cut: low keeps n . p <= c.
// Where the ring crosses the line more than once the part runs back and
// forth along it, which adds no area. Both sides take the same crossing
// points, so the parts meet without a gap.
void ClipSide(const std::vector<RingXY>& in, const Cut& k, bool low, std::vector<RingXY>* out) {
  out->clear();
  size_t n = in.size();
  auto inside = [&](const RingXY& p) { return low ? Side(k, p) <= k.c : Side(k, p) >= k.c; };
  for (size_t i = 0; i < n; ++i) {
    const RingXY& a = in[i];
    const RingXY& b = in[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia != ib) {
      // The same point whichever way the edge is met.
      RingXY m = Side(k, a) < Side(k, b) ? CutPoint(k, a, b) : CutPoint(k, b, a);
      if (out->empty() || out->back().x != m.x || out->back().y != m.y) out->push_back(m);
    }
    if (ib && (out->empty() || out->back().x != b.x || out->back().y != b.y)) out->push_back(b);
  }
  while (out->size() > 1 && out->front().x == out->back().x && out->front().y == out->back().y) out->pop_back();
}

// The cut at the given fraction (num / 8) of the points along direction
// (nx, ny), and the points the larger side would get; 0 when the ring has
// no width that way.
size_t MedianCut(const std::vector<RingXY>& ring, int64_t nx, int64_t ny, Cut* k, size_t num = 4) {
  std::vector<int64_t> v;
  v.reserve(ring.size());
  for (const RingXY& p : ring) v.push_back(nx * p.x + ny * p.y);
  int64_t lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
  if (hi - lo < 2) return 0;
  std::sort(v.begin(), v.end());
  // Many points may share the lowest or highest value (a part's runs along
  // the cut that made it): a cut just beside them would peel off a sliver
  // and leave as many points. The fraction is then taken of the rest.
  size_t first = (size_t)(std::upper_bound(v.begin(), v.end(), lo) - v.begin());
  size_t last = (size_t)(std::lower_bound(v.begin(), v.end(), hi) - v.begin());
  int64_t c = v[v.size() * num / 8];
  if ((c <= lo || c >= hi) && first < last) c = v[first + (last - first) * num / 8];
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
// Cuts roughly halve a ring, so a few dozen levels serve the largest
// record; the limit only guards against a ring that defeats every cut.
const int kDepth = 256;

const int kStall = 6;

void Split(const std::vector<RingXY>& ring, int maxPoints, int depth, int stall,
           std::vector<std::vector<RingXY>>* parts) {
  if (ring.size() < 3) return;  // nothing left on this side
  if ((int)ring.size() < maxPoints || depth > kDepth) {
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
  // Where the median cuts cross so many spikes that no part comes out
  // smaller (thin parallel spikes), a cut nearer an end of the spikes
  // crosses fewer of them.
  for (size_t num = 1; bestSize >= ring.size() && num < 8; ++num)
    for (size_t d = 0; num != 4 && d < sizeof kDirs / sizeof kDirs[0]; ++d) {
      Cut k;
      size_t size = MedianCut(ring, kDirs[d][0], kDirs[d][1], &k, num);
      if (size && size < bestSize) {
        best = k;
        bestSize = size;
      }
    }
  // A cut that leaves a part no smaller may still part thin spikes so that
  // the next cuts get on; both parts are cut again, so only a few such cuts
  // in a row are made before the ring is given up as one that can't be cut.
  const int stalled = bestSize >= ring.size() ? stall + 1 : 0;
  if (!bestSize || stalled > kStall) {
    parts->push_back(ring);
    parts->back().resize(maxPoints - 1);
    return;
  }
  std::vector<RingXY> side;
  ClipSide(ring, best, true, &side);
  Split(side, maxPoints, depth + 1, stalled, parts);
  ClipSide(ring, best, false, &side);
  Split(side, maxPoints, depth + 1, stalled, parts);
}

}  // namespace

void RingSplit(const std::vector<RingXY>& ring, int maxPoints, std::vector<std::vector<RingXY>>* parts) {
  if (maxPoints < 4) return;
  Split(ring, maxPoints, 0, 0, parts);
}

void RingSplitPoints(const int32_t* x, const int32_t* y, int n, int maxPoints, std::vector<std::vector<RingXY>>* parts) {
  std::vector<RingXY> ring;
  ring.reserve((size_t)(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i)
    if (ring.empty() || ring.back().x != x[i] || ring.back().y != y[i]) ring.push_back({x[i], y[i]});
  while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
  RingSplit(ring, maxPoints, parts);
}

int PolygonRecords(const int32_t* x, const int32_t* y, int n, int maxPoints, std::vector<std::vector<RingXY>>* records) {
  if (n <= 0) return 0;
  const int open = PolygonOpen(x, y, n);
  if (n + open <= maxPoints) {
    std::vector<RingXY> r;
    r.reserve((size_t)(n + open));
    for (int i = 0; i < n; ++i) r.push_back({x[i], y[i]});
    if (open) r.push_back({x[0], y[0]});
    records->push_back(std::move(r));
    return open;
  }
  std::vector<std::vector<RingXY>> parts;
  RingSplitPoints(x, y, n, maxPoints, &parts);
  for (std::vector<RingXY>& part : parts) {
    if (part.empty()) continue;
    part.push_back(part.front());
    records->push_back(std::move(part));
  }
  return open;
}
