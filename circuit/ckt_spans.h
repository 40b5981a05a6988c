// Rectangles (closed, 64-bit) and a grid to find those meeting another:
// the extents and spans of placements, texts and pins while loading, and
// the areas of the placements kept out of the store while joining them.
#ifndef QUIL_CIRCUIT_CKT_SPANS_H
#define QUIL_CIRCUIT_CKT_SPANS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ckt {

struct Span {
  int64_t l, b, r, t;
};

inline int SpanMeets(const Span& a, const Span& b) { return a.l <= b.r && b.l <= a.r && a.b <= b.t && b.b <= a.t; }

// Spans in a grid of about one cell per span; f(k) for each span k whose
// cell meets a query's (f tests the spans themselves).
struct SpanGrid {
  Span all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  double w = 1, h = 1;
  int sx = 1, sy = 1;
  std::vector<int32_t> head, item;
  int cx(int64_t x) const {
    return (int)std::min<int64_t>(sx - 1, std::max<int64_t>(0, (int64_t)((double)(x - all.l) * sx / w)));
  }
  int cy(int64_t y) const {
    return (int)std::min<int64_t>(sy - 1, std::max<int64_t>(0, (int64_t)((double)(y - all.b) * sy / h)));
  }
  explicit SpanGrid(const std::vector<Span>& items) {
    for (const Span& it : items)
      if (it.l <= it.r && it.b <= it.t)
        all = Span{std::min(all.l, it.l), std::min(all.b, it.b), std::max(all.r, it.r), std::max(all.t, it.t)};
    if (all.l > all.r) return;
    w = (double)(all.r - all.l) + 1, h = (double)(all.t - all.b) + 1;
    double edge = std::max(1.0, std::sqrt(w * h / (double)items.size()));
    sx = (int)std::min(1024.0, std::max(1.0, std::ceil(w / edge)));
    sy = (int)std::min(1024.0, std::max(1.0, std::ceil(h / edge)));
    head.assign((size_t)sx * sy + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
      if (pass) {
        for (size_t c = 1; c < head.size(); c++) head[c] += head[c - 1];
        item.assign((size_t)head.back(), 0);
      }
      std::vector<int32_t> at(head);
      for (size_t k = 0; k < items.size(); k++) {
        const Span& it = items[k];
        if (it.l > it.r || it.b > it.t) continue;
        for (int y = cy(it.b); y <= cy(it.t); y++)
          for (int x = cx(it.l); x <= cx(it.r); x++) {
            size_t c = (size_t)y * sx + x;
            if (!pass) head[c + 1]++;
            else item[(size_t)at[c]++] = (int32_t)k;
          }
      }
    }
  }
  // f(k) returns 0 to stop; 0 when stopped.
  template <class F>
  int Each(const Span& e, F&& f) const {
    if (all.l > all.r || e.l > e.r || e.b > e.t || e.r < all.l || e.l > all.r || e.t < all.b || e.b > all.t) return 1;
    for (int y = cy(e.b); y <= cy(e.t); y++)
      for (int x = cx(e.l); x <= cx(e.r); x++) {
        size_t c = (size_t)y * sx + x;
        for (int32_t i = head[c]; i < head[c + 1]; i++)
          if (!f((size_t)item[(size_t)i])) return 0;
      }
    return 1;
  }
};

}  // namespace ckt

#endif
