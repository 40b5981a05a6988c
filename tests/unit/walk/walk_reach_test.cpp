// What the cell list says of a cell is a hint: a slanted wide path reaches
// beyond the extents the list gives its cell (an extended end's corner, a
// mitre corner), and a cell the list gives no placements may place cells in
// its file. Layer logic and the rule checker draw the same whatever the area
// seams and the window's edges, checked against the geometry worked out
// here by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drc_go.h"
#include "host_record.h"
#include "ll.h"
#include "../utilities/quilll/ll_test_support.h"
#include "q7tlcrw.h"
#include "satsetup.h"
#include "temp_folder.h"

namespace {

struct Cell {
  std::string name;
  int rank;
  int32_t l, b, r, t;  // as the list gives them
  int listed;          // placements the list gives
  std::string body;    // its records
};

// The drawing in the current folder: scale 1000 units a um, a file a cell,
// the cell list as given.
void Write(const std::vector<Cell>& cells) {
  std::string crf = std::to_string(cells.size()) + "\n";
  for (const Cell& c : cells) {
    char line[200];
    snprintf(line, sizeof line, "%d %d %d %d %d 0 0 0 %d\n", c.rank, c.l, c.b, c.r, c.t, c.listed);
    crf += c.name + "\n" + line;
    char hdr[300];
    snprintf(hdr, sizeof hdr,
             "<?xml version=\"1.0\"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n1000\num\n01/01/26\n00:00:00\n%d %d %d %d "
             "%d\n0 0 0 %d\n</H>\n",
             c.name.c_str(), c.rank, c.l, c.b, c.r, c.t, c.listed);
    std::ofstream(c.name + ".tlc") << hdr << c.body << "</TLC>\n";
  }
  std::ofstream("QUIL7.CRF") << crf;
  std::ofstream("QUIL7.USF") << "scale=1000\nphysunit=um\n";
}

// ---- the region a wide path covers, by hand -------------------------------

struct Pt {
  double x, y;
};

// A convex piece as its corners in turn.
using Piece = std::vector<Pt>;

// The rectangle of segment a-b, half width h, reaching e beyond each end.
Piece Segment(Pt a, Pt b, double h, double ea, double eb) {
  double len = std::hypot(b.x - a.x, b.y - a.y), ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  double nx = -uy * h, ny = ux * h;
  Pt a2{a.x - ux * ea, a.y - uy * ea}, b2{b.x + ux * eb, b.y + uy * eb};
  return {{a2.x - nx, a2.y - ny}, {b2.x - nx, b2.y - ny}, {b2.x + nx, b2.y + ny}, {a2.x + nx, a2.y + ny}};
}

// Signed distances of p to the sides of a convex piece (corners counter-
// clockwise): inside when all are positive; the smallest magnitude is how
// near a side it lies.
double SideDistance(const Piece& q, Pt p, bool* inside) {
  double area = 0;
  for (size_t k = 0; k < q.size(); ++k) {
    const Pt &a = q[k], &b = q[(k + 1) % q.size()];
    area += a.x * b.y - b.x * a.y;
  }
  double s = area > 0 ? 1 : -1, dmin = 1e300;
  *inside = true;
  for (size_t k = 0; k < q.size(); ++k) {
    const Pt &a = q[k], &b = q[(k + 1) % q.size()];
    double d = s * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
    if (d <= 0) *inside = false;
    dmin = std::min(dmin, std::fabs(d));
  }
  return dmin;
}

// The map cells (m units, grid from x0, y0 to x1, y1) whose centres lie in
// the union of pieces: 1 in, 0 out, 2 within tol of a side, left out of the
// comparison (the engines round the outline to whole units).
struct Expect {
  int64_t m, x0, y0, cols, rows;
  std::vector<uint8_t> state;
  uint8_t At(int64_t x, int64_t y) const {
    int64_t c = (x - x0) / m, r = (y - y0) / m;
    return c < 0 || r < 0 || c >= cols || r >= rows ? 0 : state[(size_t)(r * cols + c)];
  }
};

Expect Cells(const std::vector<Piece>& pieces, int64_t m, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             double tol) {
  Expect e{m, x0, y0, (x1 - x0 + m - 1) / m, (y1 - y0 + m - 1) / m, {}};
  e.state.assign((size_t)(e.cols * e.rows), 0);
  for (int64_t r = 0; r < e.rows; ++r)
    for (int64_t c = 0; c < e.cols; ++c) {
      Pt p{x0 + c * m + m / 2.0, y0 + r * m + m / 2.0};
      bool in = false, near = false;
      for (const Piece& q : pieces) {
        bool inside;
        double d = SideDistance(q, p, &inside);
        in = in || inside;
        near = near || d < tol;
      }
      e.state[(size_t)(r * e.cols + c)] = near ? 2 : in ? 1 : 0;
    }
  return e;
}

// ---- layer logic ------------------------------------------------------------

// Layer 1 as it is (A OR nothing) over the window, map cells of 10 units:
// the boxes of the result.
std::vector<LlBox> LayerOne(const char* bl, const char* bb, const char* br, const char* bt) {
  auto st = LlFresh();
  UsfMainRead();
  SatCrfRead();
  SetSlots({{LL_RES, "0.01"}, {LL_BL, bl}, {LL_BB, bb}, {LL_BR, br}, {LL_BT, bt}, {LL_LAYRA, "1"},
            {LL_LAYRB, "0"}, {LL_LAYRC, "9"}, {LL_LOG, "1"}});
  LlSetupApply(*st, 0);
  std::vector<LlBox> out;
  st->boxOut = &out;
  LlStoreForget();
  SatRunBegin();
  EXPECT_EQ(LlRunSource(*st, LlStoreSource(*st), GetCinfo("TOP")), 1);
  LlStoreForget();
  return out;
}

// The result's map cells against the expectation: every sure one set, no
// sure-empty one set.
void Compare(const std::vector<LlBox>& out, const Expect& e, const char* what) {
  std::vector<uint8_t> got(e.state.size(), 0);
  int extra = 0, missing = 0, sure = 0;
  for (const LlBox& b : out)
    for (int64_t y = b.b; y < b.t; y += e.m)
      for (int64_t x = b.l; x < b.r; x += e.m) {
        if (e.At(x, y) == 0 && ++extra <= 3) ADD_FAILURE() << what << ": cell " << x << "," << y << " set";
        int64_t c = (x - e.x0) / e.m, r = (y - e.y0) / e.m;
        if (c >= 0 && r >= 0 && c < e.cols && r < e.rows) got[(size_t)(r * e.cols + c)] = 1;
      }
  for (size_t k = 0; k < got.size(); ++k) {
    if (e.state[k] != 1) continue;
    ++sure;
    if (!got[k] && ++missing <= 3)
      ADD_FAILURE() << what << ": cell " << e.x0 + (int64_t)(k % e.cols) * e.m << ","
                    << e.y0 + (int64_t)(k / e.cols) * e.m << " lost";
  }
  EXPECT_EQ(missing, 0) << what << " of " << sure;
  EXPECT_EQ(extra, 0) << what;
}

// An extended path at 45 degrees: its end corner reaches x = 4828, the list
// says 4000. An area seam at x = 4100 (left edge -6.14 um, areas 10.24 um
// wide) must not cut it off.
TEST(WalkReach, LayerLogicDrawsAPathCornerBeyondTheListedExtents) {
  TempFolder folder;
  HostRecordInstall();
  Write({{"LEAF", 1, -2000, -2000, 4000, 4000, 0, "<P>\n1 -4000 2\n0 0 2000 2000\n</P>\n"},
         {"TOP", 2, -2000, -2000, 4000, 4000, 1, "<C>\nLEAF\n0 0 0 0\n</C>\n"}});
  double h = 2000, e = 2000;
  std::vector<Piece> path = {Segment({0, 0}, {2000, 2000}, h, e, e)};
  for (const char* bl : {"-5", "-6.14"}) {
    SCOPED_TRACE(bl);
    std::vector<LlBox> out = LayerOne(bl, "-5", "5.2", "5.2");
    int64_t x0 = std::llround(std::atof(bl) * 1000);
    Compare(out, Cells(path, 10, x0, -5000, 5200, 5200, 1.5), bl);
    int64_t right = INT64_MIN;
    for (const LlBox& b : out) right = std::max<int64_t>(right, b.r);
    EXPECT_EQ(right, 4820);
  }
  HostRecordRemove();
}

// A flush path turning at a right angle: its mitre corner reaches y = 7828,
// the list says 7000; an area seam at y = 7400 (bottom edge -2.84 um).
TEST(WalkReach, LayerLogicDrawsAMitreCornerBeyondTheListedExtents) {
  TempFolder folder;
  HostRecordInstall();
  Write({{"LEAF", 1, -2000, -2000, 12000, 7000, 0, "<P>\n1 4000 3\n0 0 5000 5000 10000 0\n</P>\n"},
         {"TOP", 2, -2000, -2000, 12000, 7000, 1, "<C>\nLEAF\n0 0 0 0\n</C>\n"}});
  double h = 2000, s = h / std::sqrt(2.0);
  std::vector<Piece> path = {Segment({0, 0}, {5000, 5000}, h, 0, 0), Segment({5000, 5000}, {10000, 0}, h, 0, 0),
                             // the corner's wedge up to its mitre point
                             {{5000, 5000}, {5000 + s, 5000 + s}, {5000, 5000 + 2 * s}, {5000 - s, 5000 + s}}};
  for (const char* bb : {"-2", "-2.84"}) {
    SCOPED_TRACE(bb);
    std::vector<LlBox> out = LayerOne("-2", bb, "11.5", "8");
    int64_t y0 = std::llround(std::atof(bb) * 1000);
    Compare(out, Cells(path, 10, -2000, y0, 11500, 8000, 1.5), bb);
    int64_t top = INT64_MIN;
    for (const LlBox& b : out) top = std::max<int64_t>(top, b.t);
    EXPECT_EQ(top, 7820);
  }
  HostRecordRemove();
}

// ---- the rule checker ---------------------------------------------------------

const char* kSpace =
    "title= Spacing\n"
    "distance= 1\n"
    "resolution= 0.05\n"
    "operators= {\n map,1\n push,1\n expr\n testr\n dspr,g,1\n hcpy\n}\n";

// A rule check of TOP over the window, maps of 512 x 320 (areas 23.2 um
// apart): its closing text.
std::string Check(const char* wl, const char* wb, const char* wr, const char* wt) {
  std::ofstream("rules.drc") << kSpace;
  const char* const win[] = {wl, wb, wr, wt};
  return DrcWindowClosing("rules.drc", win);
}

// LEAF's extended path ends in a corner at (24142, 10000); the list says its
// right is 20000. A box of TOP 0.5 um from that corner breaks the 1 um
// space rule whatever the window's left edge: from -1 um on, an area seam
// (the window's left less the guard band, plus 23.2 um) falls between 20
// and 24.1 um.
TEST(WalkReach, RuleCheckFindsASpaceErrorAtAPathCornerBeyondTheListedExtents) {
  TempFolder folder;
  HostRecordInstall();
  Write({{"LEAF", 1, -10000, -10000, 20000, 20000, 0, "<P>\n1 -20000 2\n0 0 10000 10000\n</P>\n"},
         {"TOP", 2, -10000, -10000, 27000, 20000, 1,
          "<C>\nLEAF\n0 0 0 0\n</C>\n<B>\n1 24642 9000 27000 11000\n</B>\n"}});
  for (const char* wl : {"-3", "-1", "-1.5", "-0.5", "0"}) {
    EXPECT_EQ(Check(wl, "-10", "30", "25"), "DRC Completed ...  1 Total Maps") << wl;
  }
  HostRecordRemove();
}

// TOP places AAA places BBB, which the list gives no placements, yet its
// file places CCC: BBB's box lies 0.5 um from CCC's.
TEST(WalkReach, RuleCheckFindsASpaceErrorBelowACellListedAsALeaf) {
  TempFolder folder;
  HostRecordInstall();
  for (int listed : {0, 1}) {
    Write({{"CCC", 1, 0, 0, 1000, 1000, 0, "<B>\n1 0 0 1000 1000\n</B>\n"},
           {"BBB", 1, 0, 0, 2500, 1000, listed, "<C>\nCCC\n0 0 0 0\n</C>\n<B>\n1 1500 0 2500 1000\n</B>\n"},
           {"AAA", 2, 0, 0, 2500, 1000, 1, "<C>\nBBB\n0 0 0 0\n</C>\n"},
           {"TOP", 3, 0, 0, 2500, 1000, 1, "<C>\nAAA\n0 0 0 0\n</C>\n"}});
    EXPECT_EQ(Check("-5", "-5", "5", "5"), "DRC Completed ...  1 Total Maps") << listed;
    // Where the list and BBB's file disagree, the log says so once.
    std::ifstream in("drc.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string note = "The Cell List Disagrees with 1 Cell File (BBB) ... Cells Drawn as Their Files Hold";
    size_t at = log.find(note);
    EXPECT_EQ(at != std::string::npos, listed == 0) << log;
    if (at != std::string::npos) EXPECT_EQ(log.find(note, at + 1), std::string::npos);
  }
  HostRecordRemove();
}

}  // namespace
