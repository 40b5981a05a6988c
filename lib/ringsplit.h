// A polygon of more points than a record may hold, cut into polygons that
// each fit and together cover what it covers.
#ifndef QUIL_LIB_RINGSPLIT_H
#define QUIL_LIB_RINGSPLIT_H

#include <cstdint>
#include <vector>

struct RingXY {
  int64_t x, y;
};

// Cuts a ring (its closing point not repeated) by lines through the median
// of its points (along an axis, or slanted where that leaves clearly fewer
// points in a part) until every part has fewer than maxPoints points, so
// that each part closed again fits maxPoints. Parts come in order into *parts (appended);
// a part that can be cut no further (a degenerate ring) is cut short.
void RingSplit(const std::vector<RingXY>& ring, int maxPoints, std::vector<std::vector<RingXY>>* parts);
// The same for a polygon as records hold it: repeated points and a
// repeated closing point are dropped first.
void RingSplitPoints(const int32_t* x, const int32_t* y, int n, int maxPoints, std::vector<std::vector<RingXY>>* parts);

// A polygon encloses ground whether or not its points repeat the first at
// the end: open means two or more points, the last not the first.
inline bool PolygonOpen(const int32_t* x, const int32_t* y, int n) {
  return n > 1 && (x[0] != x[n - 1] || y[0] != y[n - 1]);
}
// The records a polygon makes, each closed (its first point repeated at its
// end) whether or not the points were: the points as they are, closed, when
// they fit maxPoints so, else the parts of RingSplitPoints closed. Appended
// to *records; 1 when the points were open.
int PolygonRecords(const int32_t* x, const int32_t* y, int n, int maxPoints, std::vector<std::vector<RingXY>>* records);

#endif
