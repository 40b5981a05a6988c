// Boxes, polygons and wide paths into the scan map, the rounding question,
// and the walk as this tool uses it.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "drc_memsrc.h"
#include "host_record.h"
#include "ll_test_support.h"

namespace {

std::vector<std::string> Asked;
int Answer = LL_RND_IGNORE;
int AskRound(const char* text) {
  Asked.push_back(text);
  return Answer;
}

struct ScanTest : ::testing::Test {
  void SetUp() override {
    st = LlFresh(1);
    st->layer = 1;
    st->ops.roundoff = AskRound;
    Asked.clear();
    Answer = LL_RND_IGNORE;
    LlMapClear(st->scan);
  }
  void Box(int32_t l, int32_t b, int32_t r, int32_t t) { LlScanBox(*st, {1, l, b, r, t}, -1); }
  void Path(std::vector<int32_t> xy, int32_t w) {
    CwPathRec p = {1, w, (int32_t)(xy.size() / 2), xy.data()};
    LlScanPath(*st, p, -1);
  }
  std::string Rows(int x0, int x1, int y0, int y1) {
    std::string s;
    for (int y = y1; y >= y0; --y) {
      for (int x = x0; x <= x1; ++x) s += LlMapBitGet(st->scan, x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  std::unique_ptr<LlState> st;
};

TEST_F(ScanTest, BoxCoversTheCellsInsideIt) {
  Box(0, 0, 10, 10);
  EXPECT_EQ(LlMapCount(st->scan), 100);
  EXPECT_EQ(LlMapBitGet(st->scan, 9, 9), 1);
  EXPECT_EQ(LlMapBitGet(st->scan, 9, 10), 0);
  EXPECT_EQ(LlMapBitGet(st->scan, 10, 0), 0);
  // A gap of one cell between two boxes, across and along, stays open:
  // neither box takes the cell beyond its top or right edge.
  LlMapClear(st->scan);
  Box(0, 20, 10, 22);
  Box(0, 23, 10, 26);
  Box(11, 20, 14, 26);
  EXPECT_EQ(Rows(0, 14, 20, 26),
            "...............\n"
            "##########.###.\n"
            "##########.###.\n"
            "##########.###.\n"
            "...........###.\n"
            "##########.###.\n"
            "##########.###.\n");
  // Flat boxes, another layer and boxes wholly beside the area set nothing.
  LlMapClear(st->scan);
  Box(3, 4, 9, 4);
  Box(3, 4, 3, 9);
  LlScanBox(*st, {2, 0, 0, 10, 10}, -1);
  Box(-20, 0, -10, 10);
  Box(0, 2000, 10, 2010);
  EXPECT_EQ(LlMapCount(st->scan), 0);
  EXPECT_TRUE(Asked.empty());
}

TEST_F(ScanTest, RoundingIsAskedHalfACellOffTheGrid) {
  struct Case {
    int32_t x;
    size_t asked;
  } cases[] = {{24, 0}, {25, 3}, {-7, 3}};  // 2.4, 2.5 and -0.7 map cells of 10 units
  for (const Case& c : cases) {
    st = LlFresh(10);
    st->layer = 1;
    st->ops.roundoff = AskRound;
    Asked.clear();
    Box(c.x, 0, 100, 100);
    EXPECT_EQ(Asked.size(), c.asked) << c.x;  // one question per corner converted (the first twice)
  }
  EXPECT_EQ(Asked[0], "Warning ...\n\n Rounding Occurred at  X=-0.007  Y=0");
  // Ignore All stops the questions; Abort stops the object and the run.
  Asked.clear();
  Answer = LL_RND_ALL;
  Box(25, 0, 100, 100);
  Box(35, 0, 100, 100);
  EXPECT_EQ(Asked.size(), 1u);
  st = LlFresh(10);
  st->layer = 1;
  st->ops.roundoff = AskRound;
  Answer = LL_RND_ABORT;
  Box(25, 0, 100, 100);
  EXPECT_EQ(st->abortFlag, 1);
  EXPECT_EQ(LlMapCount(st->scan), 0);
  // Ignore Paths is quiet only for wide paths.
  st = LlFresh(10);
  st->layer = 1;
  st->ops.roundoff = AskRound;
  Asked.clear();
  Answer = LL_RND_PATHS;
  Path({5, 5, 105, 5}, 20);
  size_t afterPath = Asked.size();
  Path({5, 5, 105, 5}, 20);
  EXPECT_EQ(Asked.size(), afterPath);
  Box(25, 0, 100, 100);
  EXPECT_GT(Asked.size(), afterPath);
  st->abortFlag = 0;
}

TEST_F(ScanTest, PolygonCrossings) {
  // A triangle with its apex on row 6: the apex gives no crossing (a local
  // top), the vertex in the middle of a monotone side gives one.
  Path({0, 0, 12, 0, 6, 6, 0, 0}, 0);
  EXPECT_EQ(Rows(0, 12, 0, 6),
            ".............\n"
            ".....#.......\n"
            "....###......\n"
            "...#####.....\n"
            "..#######....\n"
            ".#########...\n"
            "###########..\n");
  LlMapClear(st->scan);
  Path({0, 0, 6, 0, 6, 3, 6, 6, 0, 6, 0, 0}, 0);  // (6,3) in the middle of a side
  EXPECT_EQ(LlMapCount(st->scan), 6 * 6);
  // Two triangles sharing a slanted side take each cell along it once: no
  // crack, no overlap.
  LlMapClear(st->scan);
  Path({0, 0, 7, 0, 7, 3, 0, 0}, 0);
  int64_t lower = LlMapCount(st->scan);
  LlMapClear(st->scan);
  Path({0, 0, 7, 3, 0, 3, 0, 0}, 0);
  int64_t upper = LlMapCount(st->scan);
  Path({0, 0, 7, 0, 7, 3, 0, 0}, 0);
  EXPECT_EQ(lower + upper, 21);
  EXPECT_EQ(LlMapCount(st->scan), 21);
  // An open zero-width path covers nothing.
  LlMapClear(st->scan);
  Path({0, 0, 10, 0, 10, 10, 0, 10}, 0);
  EXPECT_EQ(LlMapCount(st->scan), 0);
}

TEST_F(ScanTest, WidePaths) {
  struct Case {
    const char* what;
    std::vector<int32_t> xy;
    int32_t w;
    int64_t l, b, r, t;  // the outline's box
  } cases[] = {
      {"square ends", {10, 20, 50, 20}, 8, 10, 16, 50, 24},
      {"extended ends", {10, 20, 50, 20}, -8, 6, 16, 54, 24},
      {"vertical", {30, 10, 30, 40}, 6, 27, 10, 33, 40},
  };
  for (const Case& c : cases) {
    LlMapClear(st->scan);
    Path(c.xy, c.w);
    EXPECT_EQ(LlMapCount(st->scan), (c.r - c.l) * (c.t - c.b)) << c.what;
    EXPECT_EQ(LlMapBitGet(st->scan, c.l, c.b), 1) << c.what;
    EXPECT_EQ(LlMapBitGet(st->scan, c.r - 1, c.t - 1), 1) << c.what;
  }
  // A 180-degree turn: the joint is bevelled, so the next segment starts
  // with two more points, and nothing spills beyond the width.
  LlMapClear(st->scan);
  Path({10, 20, 50, 20, 30, 20}, 8);
  EXPECT_EQ(st->npt, 8);
  int64_t inside = 0;
  for (int y = 16; y <= 24; ++y)
    for (int x = 6; x <= 54; ++x) inside += LlMapBitGet(st->scan, x, y);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(LlMapCount(st->scan), inside);
}

TEST_F(ScanTest, PathOffTheGridTakesTheCellsOfTheSameBox) {
  // Map cells of 10 units, sides half a cell and a little more or less off
  // the grid: a path along the axes covers what the box of its outline
  // covers, and a path ending where a box begins leaves no cell between.
  struct Case {
    const char* what;
    std::vector<int32_t> xy;
    int32_t w;
    std::array<int32_t, 4> box;  // the outline's
  } cases[] = {
      {"sides on half cells", {25, 45, 115, 45}, 30, {25, 30, 115, 60}},
      {"sides just off half cells", {24, 46, 116, 46}, 30, {24, 31, 116, 61}},
      {"vertical, extended ends", {45, 35, 45, 95}, -30, {30, 20, 60, 110}},
  };
  for (const Case& c : cases) {
    st = LlFresh(10);
    st->layer = 1;
    Box(c.box[0], c.box[1], c.box[2], c.box[3]);
    std::string want = Rows(0, 14, 0, 14);
    LlMapClear(st->scan);
    Path(c.xy, c.w);
    EXPECT_EQ(Rows(0, 14, 0, 14), want) << c.what;
  }
  st = LlFresh(10);
  st->layer = 1;
  Path({-15, 15, 25, 15}, 30);  // ends at x = 25, half a cell
  Box(25, 0, 65, 30);
  EXPECT_EQ(Rows(0, 7, 0, 3),
            "........\n"
            "#######.\n"
            "#######.\n"
            "#######.\n");
}

TEST_F(ScanTest, PathsCoverWhereTheyTurnBackOverThemselves) {
  // Each case covers exactly the cells of its disjoint boxes (map cells of
  // one unit, so every outline lies on the grid).
  struct Case {
    const char* what;
    std::vector<int32_t> xy;
    int32_t w;
    std::vector<std::array<int64_t, 4>> boxes;
  } cases[] = {
      {"square corner", {10, 20, 60, 20, 60, 70}, 8, {{10, 16, 64, 24}, {56, 24, 64, 70}}},
      {"folding back with legs closer than the width", {10, 20, 70, 20, 70, 26, 10, 26}, 8, {{10, 16, 74, 30}}},
      {"turning straight back", {10, 20, 60, 20, 30, 20}, 8, {{10, 16, 64, 24}}},
      {"turning back over a segment shorter than the width", {10, 20, 50, 20, 46, 20}, 8, {{10, 16, 54, 24}}},
      {"serpentine of legs overlapping", {10, 20, 90, 20, 90, 22, 10, 22, 10, 24, 90, 24}, -8, {{6, 16, 94, 28}}},
  };
  for (const Case& c : cases) {
    LlMapClear(st->scan);
    Path(c.xy, c.w);
    int64_t want = 0;
    for (const auto& b : c.boxes) {
      want += (b[2] - b[0]) * (b[3] - b[1]);
      int64_t in = 0;
      for (int64_t y = b[1]; y < b[3]; ++y)
        for (int64_t x = b[0]; x < b[2]; ++x) in += LlMapBitGet(st->scan, x, y);
      EXPECT_EQ(in, (b[2] - b[0]) * (b[3] - b[1])) << c.what;
    }
    EXPECT_EQ(LlMapCount(st->scan), want) << c.what;
  }
}

TEST_F(ScanTest, SlantedPathFromFarBeyondTheArea) {
  // Ends two thousand million units away, where the crossings no longer fit
  // exact integer sums: the cells along the line y = x / 2 still follow
  // their centres' distance from it (within a unit of the side left out).
  st = LlFresh(10);
  st->layer = 1;
  Path({-2000000000, -1000000000, 2000000000, 1000000000}, 400);
  int64_t wrong = 0, in = 0;
  for (int r = 0; r < 1024; ++r)
    for (int c = 0; c < 1024; ++c) {
      double d = std::fabs((10 * c + 5) - 2.0 * (10 * r + 5)) / std::sqrt(5.0);
      if (std::fabs(d - 200) < 1) continue;
      in += d < 200;
      wrong += (d < 200) != (LlMapBitGet(st->scan, c, r) == 1);
    }
  EXPECT_GT(in, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScanTest, LongestPathIsKeptWhole) {
  // 1040 vertices in a row: the outline holds 2080 points and must not be
  // cut short, or the far end of the path would be lost.
  std::vector<int32_t> xy;
  for (int i = 0; i < 1040; ++i) {
    xy.push_back(i);
    xy.push_back(300);
  }
  Path(xy, 4);
  EXPECT_EQ(st->npt, 2 * 1040);
  EXPECT_EQ(LlMapBitGet(st->scan, 1020, 300), 1);
  EXPECT_EQ(LlMapBitGet(st->scan, 1, 300), 1);
  EXPECT_EQ(LlMapCount(st->scan), 1024 * 4);
}

// The outline of a two-segment path with flush ends, worked out here from
// its geometry alone: the outer side mitred up to a turn of 90 degrees and
// cut square half the width beyond the vertex above that; the inner sides
// meet where they cross. One simple ring while each leg is longer than the
// inner side's reach back from the vertex.
struct Pt {
  double x, y;
};

std::vector<Pt> BentOutline(Pt a, Pt p, Pt b, double h, double* reach) {
  auto unit = [](double dx, double dy) {
    double l = std::hypot(dx, dy);
    return Pt{dx / l, dy / l};
  };
  Pt u1 = unit(p.x - a.x, p.y - a.y), u2 = unit(b.x - p.x, b.y - p.y);
  double side = u1.x * u2.y - u1.y * u2.x > 0 ? 1 : -1;  // a left turn bulges to the right
  Pt o1 = {side * u1.y, -side * u1.x}, o2 = {side * u2.y, -side * u2.x};
  double turn = std::acos(std::max(-1.0, std::min(1.0, u1.x * u2.x + u1.y * u2.y)));
  double tn = std::tan(turn / 2);
  auto at = [](Pt q, Pt d, double k, Pt e, double j) { return Pt{q.x + k * d.x + j * e.x, q.y + k * d.y + j * e.y}; };
  std::vector<Pt> ring = {at(a, o1, h, u1, 0)};
  if (turn <= M_PI / 2) {
    ring.push_back(at(p, o1, h, u1, h * tn));
  } else {
    ring.push_back(at(p, o1, h, u1, h));
    ring.push_back(at(p, o2, h, u2, -h));
  }
  ring.push_back(at(b, o2, h, u2, 0));
  ring.push_back(at(b, o2, -h, u2, 0));
  ring.push_back(at(p, o1, -h, u1, -h * tn));
  ring.push_back(at(a, o1, -h, u1, 0));
  *reach = h * tn;
  return ring;
}

// Crossing number of the closed ring; *edge is the distance to its nearest
// side.
bool Inside(const std::vector<Pt>& ring, double x, double y, double* edge) {
  bool in = false;
  *edge = 1e300;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    Pt a = ring[j], b = ring[i];
    if ((a.y > y) != (b.y > y) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)) in = !in;
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::max(0.0, std::min(1.0, ((x - a.x) * dx + (y - a.y) * dy) / len2)) : 0;
    *edge = std::min(*edge, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return in;
}

TEST(LlBends, WidePathCoversEveryCellWhoseCentreLiesInItsOutline) {
  // Each case is a whole run of layer 1 copied to layer 3; every map cell of
  // the boundary must be set exactly when its centre lies inside the
  // outline. Centres within one unit of the outline are left out: the
  // outline's corners are whole units, as the drawing's are.
  struct Case {
    const char* what;
    Pt a, p, b;
    int w;
    const char* res;
    const char* lo;
    const char* hi;
    Pt hole;  // the centre of a cell that was left empty
  } cases[] = {
      {"36 wide, a 12 degree bend", {19, 115}, {9, -4}, {23, -115}, 36, "0.01", "-0.2", "0.2", {5, -5}},
      {"68 wide, a 168 degree turn", {-576, 682}, {-979, -113}, {-840, 415}, 68, "0.02", "-1.2", "1.2", {-990, -110}},
  };
  HostRecordInstall();
  for (const Case& c : cases) {
    double reach;
    std::vector<Pt> ring = BentOutline(c.a, c.p, c.b, c.w / 2, &reach);
    ASSERT_LT(reach, std::min(std::hypot(c.p.x - c.a.x, c.p.y - c.a.y), std::hypot(c.b.x - c.p.x, c.b.y - c.p.y)))
        << c.what;
    DrcMemDrawing d;
    int top = DrcMemAddCell(d, "TOP");
    char tlc[200];
    std::snprintf(tlc, sizeof tlc, "<P>\n1 %d 3\n%g %g %g %g %g %g\n</P>\n", c.w, c.a.x, c.a.y, c.p.x, c.p.y, c.b.x,
                  c.b.y);
    DrcMemReadTlc(d, top, tlc);
    DrcMemFinish(d);
    DrcMemSource(d);
    auto st = LlFresh();
    SetSlots({{LL_RES, c.res}, {LL_BL, c.lo}, {LL_BB, c.lo}, {LL_BR, c.hi}, {LL_BT, c.hi}, {LL_LAYRA, "1"},
              {LL_LAYRC, "3"}, {LL_LBT, "Y"}, {LL_LOG, "0"}});
    LlSetupApply(*st, 0);
    std::vector<LlBox> out;
    st->boxOut = &out;
    ASSERT_EQ(LlRunSource(*st, &d.src, top), 1) << c.what;
    int64_t m = st->set.m;
    std::set<std::pair<int64_t, int64_t>> set;  // lower-left corners of the cells set
    for (const LlBox& b : out)
      for (int64_t y = b.b; y < b.t; y += m)
        for (int64_t x = b.l; x < b.r; x += m) set.insert({x, y});
    int64_t checked = 0, wrong = 0;
    for (int64_t y = st->B0; y < st->TL; y += m)
      for (int64_t x = st->L0; x < st->RL; x += m) {
        double cx = x + m / 2.0, cy = y + m / 2.0, edge;
        bool want = Inside(ring, cx, cy, &edge);
        if (edge < 1) continue;
        ++checked;
        bool got = set.count({x, y}) != 0;
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << c.what << ": cell at " << x << "," << y << (want ? " empty" : " set");
      }
    EXPECT_EQ(wrong, 0) << c.what << " (" << checked << " cells checked)";
    EXPECT_EQ(set.count({(int64_t)(c.hole.x - m / 2.0), (int64_t)(c.hole.y - m / 2.0)}), 1u) << c.what;
  }
  HostRecordRemove();
}

TEST(LlWalk, PlacedCellOutsideTheAreaIsNeverRead) {
  auto st = LlFresh(1);
  DrcMemDrawing d;
  int a = DrcMemAddCell(d, "A");
  DrcMemReadTlc(d, a, "<B>\n1 0 0 10 10\n</B>\n");
  int far = DrcMemAddCell(d, "FAR");
  DrcMemReadTlc(d, far, "<B>\n1 0 0 10 10\n</B>\n");
  int top = DrcMemAddCell(d, "TOP");
  DrcMemReadTlc(d, top, "<C>\nA\n0 5 5 0\n</C>\n<C>\nFAR\n0 50000 0 0\n</C>\n<C>\nGHOST\n0 0 0 0\n</C>\n");
  DrcMemFinish(d);
  DrcMemSource(d);
  st->src = &d.src;
  st->mainCell = top;
  st->layer = 1;
  CwForget(st->walk);
  LlScanLayer(*st);
  // What each cell draws is learnt once a run (TOP, A, FAR); the walk then
  // reads A and the main cell, never FAR, and the next layer learns nothing
  // anew.
  EXPECT_EQ(d.reads, 3 + 2);
  EXPECT_EQ(LlMapCount(st->scan), 100);
  EXPECT_EQ(LlMapBitGet(st->scan, 5, 5), 1);
  LlScanLayer(*st);
  EXPECT_EQ(d.reads, 3 + 2 + 2);
}

TEST(LlWalk, EqualRankAndUnknownCellPlacements) {
  // A cell placed in one of the same rank is drawn like any other; a
  // placement of a cell the list does not hold is counted, once however
  // often the walk meets it.
  auto st = LlFresh(1);
  DrcMemDrawing d;
  int a = DrcMemAddCell(d, "A");
  DrcMemReadTlc(d, a, "<B>\n1 0 0 10 10\n</B>\n");
  int mid = DrcMemAddCell(d, "MID");
  DrcMemReadTlc(d, mid, "<C>\nA\n0 0 0 0\n</C>\n<C>\nGHOST\n0 0 0 0\n</C>\n");
  int top = DrcMemAddCell(d, "TOP");
  DrcMemReadTlc(d, top, "<C>\nMID\n0 0 0 0\n</C>\n<C>\nMID\n0 20 0 0\n</C>\n");
  DrcMemFinish(d);
  d.cells[a - 1].rank = 2;  // as high as MID
  DrcMemSource(d);
  st->src = &d.src;
  st->mainCell = top;
  st->layer = 1;
  CwForget(st->walk);
  LlScanLayer(*st);
  EXPECT_EQ(LlMapCount(st->scan), 200);
  LlScanLayer(*st);
  EXPECT_EQ(CwSkipped(st->walk), 1);
  CwForget(st->walk);
  EXPECT_EQ(CwSkipped(st->walk), 0);
}

}  // namespace
