#include "ringsplit.h"

#include <algorithm>
#include <cmath>

namespace {

// The part of ring `in` on one side of the line axis = c (x for axis 0, y
// for 1): low keeps the side below c. Where the ring crosses the line more
// than once the part runs back and forth along it, which adds no area.
void ClipSide(const std::vector<RingXY>& in, int axis, int64_t c, bool low, std::vector<RingXY>* out) {
  out->clear();
  size_t n = in.size();
  auto along = [axis](const RingXY& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const RingXY& p) { return low ? along(p) <= c : along(p) >= c; };
  for (size_t i = 0; i < n; ++i) {
    const RingXY& a = in[i];
    const RingXY& b = in[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia != ib) {
      // Where edge a-b meets the line; exact for edges across it at right
      // angles, else the nearest grid point.
      double t = (double)(c - along(a)) / (double)(along(b) - along(a));
      RingXY m;
      if (axis == 0) {
        m.x = c;
        m.y = a.y + std::llround(t * (double)(b.y - a.y));
      } else {
        m.y = c;
        m.x = a.x + std::llround(t * (double)(b.x - a.x));
      }
      if (out->empty() || out->back().x != m.x || out->back().y != m.y) out->push_back(m);
    }
    if (ib && (out->empty() || out->back().x != b.x || out->back().y != b.y)) out->push_back(b);
  }
  while (out->size() > 1 && out->front().x == out->back().x && out->front().y == out->back().y) out->pop_back();
}

// Cuts a ring at the median of its wider side until every part has room
// for its closing point within the vertex limit.
void Split(const std::vector<RingXY>& ring, int maxPoints, int depth, std::vector<std::vector<RingXY>>* parts) {
  if (ring.size() < 3) return;  // nothing left on this side
  if ((int)ring.size() < maxPoints || depth > 48) {
    parts->push_back(ring);
    if ((int)parts->back().size() >= maxPoints) parts->back().resize(maxPoints - 1);
    return;
  }
  int64_t lx = ring[0].x, hx = lx, ly = ring[0].y, hy = ly;
  for (const RingXY& p : ring) {
    lx = p.x < lx ? p.x : lx, hx = p.x > hx ? p.x : hx;
    ly = p.y < ly ? p.y : ly, hy = p.y > hy ? p.y : hy;
  }
  int axis = (hx - lx) >= (hy - ly) ? 0 : 1;
  int64_t lo = axis == 0 ? lx : ly, hi = axis == 0 ? hx : hy;
  if (hi - lo < 2) {
    axis = 1 - axis;
    lo = axis == 0 ? lx : ly, hi = axis == 0 ? hx : hy;
  }
  std::vector<int64_t> v;
  v.reserve(ring.size());
  for (const RingXY& p : ring) v.push_back(axis == 0 ? p.x : p.y);
  std::nth_element(v.begin(), v.begin() + (long)(v.size() / 2), v.end());
  int64_t c = v[v.size() / 2];
  if (c <= lo) c = lo + 1;
  if (c >= hi) c = hi - 1;
  if (hi - lo < 2) {
    parts->push_back(ring);
    parts->back().resize(maxPoints - 1);
    return;
  }
  std::vector<RingXY> side;
  ClipSide(ring, axis, c, true, &side);
  Split(side, maxPoints, depth + 1, parts);
  ClipSide(ring, axis, c, false, &side);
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
