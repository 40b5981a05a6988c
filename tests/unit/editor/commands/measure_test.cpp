/*
 * Tests the Res and Cap measurements and the scan-line area behind them. Each measurement opens a
 * dialog, sums an automatic term for each piece of the selection and then adds manual terms from
 * point pairs. The dialog and span hooks are capture-less lambdas, so their state lives in
 * function-local statics that SetUp resets. SetUp also puts one resistance row in place for every
 * test.
 */
#include "cmdfixture.h"

#include "cmdmeasure.h"

#include <functional>

namespace {

struct Meas : CmdFixture {
  // Each span hook call's four coordinates, in call order.
  static std::vector<std::vector<int32_t>>& Spans() {
    static std::vector<std::vector<int32_t>> s;
    return s;
  }
  // The value both dialog hooks return: 0 is Esc or Cancel, 1 accepts, and 2 is used for the
  // manual-only case.
  static int& Button() {
    static int b = 1;
    return b;
  }
  // Counts dialog openings, so a test can check that a restart or refusal does not open one again.
  static int& Dialogs() {
    static int n = 0;
    return n;
  }
  void SetUp() override {
    CmdFixture::SetUp();
    MakeCurrent("TOP", 1);
    Cell.name[0] = 0;
    MeasureReset();
    // With scale 1, lengths are in raw store units.
    MainSetup.scale = 1;
    Spans().clear();
    Button() = 1;
    Dialogs() = 0;
    CmdShell.span = [](int32_t a, int32_t b, int32_t c, int32_t d) { Spans().push_back({a, b, c, d}); };
    // Leaves the dialog's outputs alone, so the row in use is res[0] as set below.
    CmdShell.resDialog = [](int*, double*) { return ++Dialogs(), Button(); };
    CmdShell.capDialog = [](int* fringe, double* ca, double* cf, char*, size_t) {
      ++Dialogs();
      *fringe = MainSetup.caval < 0;  // the test picks the kind by the sign
      *ca = 2;
      *cf = 3;
      return Button();
    };
    // With this row, a 100-long wire of width 10 gives 20 * 100 / 10 = 200 for the segment, plus
    // an end correction of 5, for 205.
    SheetRes& r = MainSetup.res[0];
    r.sheet = 20;
    r.endCorr = 5;
    r.cornerCorr = 1;
    r.width = 10;
    MainSetup.nrset = 1;
  }
  // Builds a path from the points, then walks its vertex chain and marks each vertex selected.
  // Returns the path's index.
  int32_t Path(std::vector<std::pair<int32_t, int32_t>> pts, int32_t width) {
    int32_t p = PathStart(1, width, pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) VertexInsert(Store.vertexCount, pts[i].first, pts[i].second);
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v))
      StoreVertexSet(StoreVertexGet(0, v) | VERTEX_SELECTED, 0, v);
    return p;
  }
  void Start(const char* name) {
    CmdStart(st, CmdIndexByName(name), 0);
    CmdPump(st);
  }
  // Enters two points as one pair, then pumps so the pair is measured.
  void Pair(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CmdPoint(st, x1, y1);
    CmdPoint(st, x2, y2);
    CmdPump(st);
  }
  // The latest line starting with " d", which is the last dR or dC term shown. Empty if there is
  // none.
  std::string Pane602() const {
    for (size_t i = panes.size(); i-- > 0;)
      if (panes[i].rfind(" d", 0) == 0) return panes[i];
    return "";
  }
};

TEST_F(Meas, ResOfAStraightWireAddsSegmentThenEndThenCorners) {
  Path({{0, 0}, {100, 0}}, 10);
  Path({{0, 0}, {0, 500}}, 10);  // a second selected path is not measured
  Start("Res");
  std::vector<std::string> terms;
  // The last line is shown again when the manual part begins (over the
  // counts that the step's end shows): one line a term.
  for (auto& p : panes)
    if (p.rfind(" dR", 0) == 0 && (terms.empty() || terms.back() != p)) terms.push_back(p);
  // The terms shown are 0, then the segment's 200, then the end's 5, then 0 for the corners of a
  // straight wire.
  EXPECT_EQ(terms, (std::vector<std::string>{" dR=0   R=0", " dR=200   R=200", " dR=5   R=205", " dR=0   R=205"}));
  EXPECT_EQ(Measuring.total, 205);
  ASSERT_FALSE(Spans().empty());
  EXPECT_EQ(Spans().back(), (std::vector<int32_t>{0, 0, 100, 0}));
  // Manual terms go on from the total with the wire's width; a restart
  // does not ask again.
  MainSetup.rval = 0;
  Measuring.manualR = 10;
  // With manualR 10, the pair's length of 50 over the wire's width of 10 gives dR = 50, so the
  // total goes from 205 to 255.
  Pair(0, 0, 30, 40);
  EXPECT_EQ(Pane602(), " dR=50   R=255");
  EXPECT_EQ(Dialogs(), 1);
  // The panel button opens the dialog again.
  MeasureAutoClear();
  Start("Res");
  EXPECT_EQ(Dialogs(), 2);
  EXPECT_EQ(Measuring.total, 205);
}

TEST_F(Meas, ResWidthRules) {
  struct Case {
    const char* what;
    int32_t width;
    double rowWidth;
    double scale;
    const char* error;  // "" none
    double total;
  };
  // The path is 300 long with two corners. A zero path width matches a row width that rounds to 0,
  // and the length is then divided by the scale. A width of -10 agrees with a row width of 10. A
  // mismatch reports its error and measures nothing.
  const Case cases[] = {
      {"corners", 10, 10, 1, "", 20 * 300 / 10.0 + 5 + 1 * 2},
      {"polygon, row width rounds to 0", 0, 0.0004, 1000, "", 20 * 300 / 1000.0 + 5 + 2},
      {"negative width", -10, 10, 1, "", 20 * 300 / 10.0 + 5 + 2},
      {"mismatch", 10, 11, 1, "Widths Don't Agree ... Path=10 and Param=11\n\nTry different Parameters or go to Manual",
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreReset();
    MeasureReset();
    rec->messages.clear();
    MainSetup.scale = c.scale;
    MainSetup.res[0].width = c.rowWidth;
    Path({{0, 0}, {100, 0}, {100, 100}, {200, 100}}, c.width);
    Start("Res");
    EXPECT_EQ(LastMessage(), c.error);
    EXPECT_DOUBLE_EQ(Measuring.total, c.total);
    EXPECT_EQ(Measuring.autoDone, c.error[0] ? 0 : 1);
  }
}

// Both a cancelled dialog and a width mismatch leave Get current and pending. A later restart must
// not reopen the dialog.
TEST_F(Meas, CancelOrAWidthMismatchLeavesGetWaiting) {
  for (int cancel : {1, 0}) {
    SCOPED_TRACE(cancel);
    StoreReset();
    MeasureReset();
    Button() = cancel ? 0 : 1;
    MainSetup.res[0].width = cancel ? 10 : 11;
    Path({{0, 0}, {100, 0}}, 10);
    Start("Res");
    int dialogs = Dialogs();
    EXPECT_EQ(st.current, CmdIndexByName("Get"));
    EXPECT_EQ(st.pending, CmdIndexByName("Get"));
    CmdRestart(st);  // what a script's end or a view command brings back
    CmdPump(st);
    EXPECT_EQ(Dialogs(), dialogs);
  }
}

// The measurements are started from their panel buttons only: a line that
// names one is refused before anything runs, and no dialog opens.
TEST_F(Meas, LinesNameNeitherMeasurement) {
  Path({{0, 0}, {100, 0}}, 10);
  struct Case {
    const char* line;
    int how;  // 0 typed, 1 script, 2 key line
    const char* message;
  } cases[] = {
      {"res", 0, "RES is not available as a Command Line"},
      {"cap", 0, "CAP is not available as a Command Line"},
      {"res 1 2", 1, "RES is not available as a Command Line"},
      {"cap", 1, "CAP is not available as a Command Line"},
      {"res", 2, "RES is not available as an Fkey"},
      {"cap", 2, "CAP is not available as an Fkey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rec->messages.clear();
    panes.clear();
    // how picks the route a line comes in by: typed, as a script line, or as a key line.
    int ok = c.how == 0 ? Typed(c.line) : c.how == 1 ? Script(std::string(c.line) + "\n") : Key(c.line);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_EQ(Pane602(), "");
    EXPECT_EQ(Measuring.autoDone, 0);
  }
  Start("Res");  // as its button starts it
  EXPECT_EQ(Dialogs(), 1);
  // The path made at the top is still selected, so the button measures the same 205.
  EXPECT_EQ(Measuring.total, 205);
}

// In manual mode the first pair sets the width: 20 here. Then rval 4 times length 100 over width
// 20 gives dR = 20.
TEST_F(Meas, ResManualFirstPairIsTheWidth) {
  Button() = 2;
  MainSetup.rval = 4;
  Start("Res");
  EXPECT_EQ(Pane602(), " dR=0   R=0");
  Pair(0, 0, 0, 20);  // W = 20
  EXPECT_EQ(Measuring.total, 0);
  EXPECT_EQ(panes.back(), " Res --> (Pt.1)");
  Pair(0, 0, 100, 0);
  EXPECT_EQ(Pane602(), " dR=20   R=20");
  Pair(5, 5, 5, 5);  // a zero pair adds nothing
  EXPECT_EQ(Measuring.total, 20);
}

// Each integer scan line adds the length of the outline it crosses. A 10 x 5 box covers five lines
// of 10, and the triangle's lines shrink from 10 to 1. The last point must repeat the first, or
// the result is -1.
TEST_F(Meas, ScanLineAreaOfPolygons) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> pts;
    double area;
  };
  const Case cases[] = {
      {"10 x 5 rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 50},
      {"clockwise", {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}, 50},
      // A step: every horizontal edge inside the span adds its own length.
      {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 310},
      {"triangle", {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1},
      {"diamond (vertices passed through)", {{0, 5}, {5, 0}, {10, 5}, {5, 10}, {0, 5}}, 0 + 2 + 4 + 6 + 8 + 10 + 8 + 6 + 4 + 2},
      {"not closed", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, -1},
  };
  for (auto& c : cases) {
    std::vector<int32_t> xs, ys;
    for (auto& p : c.pts) xs.push_back(p.first), ys.push_back(p.second);
    EXPECT_EQ(PolygonScanArea(xs.data(), ys.data(), (int)xs.size(), nullptr), c.area) << c.what;
  }
}

TEST_F(Meas, ScanLineAreaTakesEveryCrossingOfAComb) {
  // 80 teeth: 160 crossings on a line, more than a fixed list of 100 holds.
  std::vector<int32_t> xs, ys;
  xs.push_back(0), ys.push_back(0);
  for (int k = 0; k < 80; ++k) {
    xs.push_back(k * 10), ys.push_back(10);
    xs.push_back(k * 10 + 5), ys.push_back(10);
    xs.push_back(k * 10 + 5), ys.push_back(1);
    xs.push_back(k * 10 + 10), ys.push_back(1);
  }
  xs.back() = 800;
  // These close the outline down to the base and back to the origin.
  xs.push_back(800), ys.push_back(0);
  xs.push_back(0), ys.push_back(0);
  // Line 0: the bottom edge, 800. Line 1: the 80 gaps' edges (400) and
  // the base from 0 to 800, since the outline passes through (800, 1).
  // Lines 2..9: 160 crossings, 80 teeth of 5.
  double want = 800 + (400 + 800) + 8 * 400;
  EXPECT_EQ(PolygonScanArea(xs.data(), ys.data(), (int)xs.size(), nullptr), want);
}

TEST_F(Meas, CapAreaAndFringeOfTheSelection) {
  struct Case {
    const char* what;
    int fringe;
    std::function<void()> make;
    double total;
  };
  // Area terms are the area times Ca (2) and fringe terms are the length times Cf (3). A 10 x 20
  // box gives 200 * 2 for area, or its full perimeter of 60 * 3 when even one edge is selected. A
  // 50-long wire of width 4 gives 200 * 2, or both its sides and ends, 108 * 3.
  const Case cases[] = {
      {"area of a 10 x 5 polygon", 0, [&] { Path({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 0); }, 50 * 2},
      {"area of a wire", 0, [&] { Path({{0, 0}, {30, 40}}, 4); }, 50 * 4 * 2},
      {"area of a box", 0, [&] {
         BoxAdd(1, 0, 0, 10, 20);
         StoreBoxSet(1 | BOX_SEL_LEFT, 0, 1);
       }, 200 * 2},
      {"fringe of a box with one edge", 1, [&] {
         BoxAdd(1, 0, 0, 10, 20);
         StoreBoxSet(1 | BOX_SEL_TOP, 0, 1);
       }, 60 * 3},
      {"fringe of a polygon counts the outline once", 1,
       [&] { Path({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 0); }, 30 * 3},
      {"fringe of a wire: both edges and the ends", 1, [&] { Path({{0, 0}, {30, 40}}, 4); }, (50 * 2 + 4 * 2) * 3},
      {"texts are never measured", 1, [&] {
         TextAdd(1, 30, 0, 0, 0, "AB");
         StorePathSet(StorePathGet(0, 1) | PATH_SELECTED, 0, 1);
       }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreReset();
    MeasureReset();
    c.make();
    // The capDialog hook picks fringe when caval is negative.
    MainSetup.caval = c.fringe ? -1 : 1;
    Start("Cap");
    EXPECT_DOUBLE_EQ(Measuring.total, c.total);
  }
  // Each accepted dialog stores the hook's Ca of 2 in caval, even after the fringe run that ends
  // the loop.
  EXPECT_EQ(MainSetup.caval, 2);
}

TEST_F(Meas, CapFringeTermsGoRoundTheBox) {
  BoxAdd(1, 0, 0, 10, 20);
  StoreBoxSet(1 | BOX_SEL_BOTTOM, 0, 1);
  MainSetup.caval = -1;
  snprintf(MainSetup.capunits, sizeof MainSetup.capunits, "fF");
  Start("Cap");
  // The fringe spans go round the box from the bottom edge, then the right, top and left. The last
  // term is the left edge: 20 * 3 = 60.
  EXPECT_EQ(Spans(), (std::vector<std::vector<int32_t>>{{0, 0, 10, 0}, {10, 0, 10, 20}, {10, 20, 0, 20}, {0, 20, 0, 0}}));
  EXPECT_EQ(Pane602(), " dC=60   C=180 fF");
  // Manual: a pair adds its length times Cf.
  Pair(0, 0, 3, 4);
  // A pair of length 5 adds 5 * 3 = 15, and the units set above follow the total.
  EXPECT_EQ(Pane602(), " dC=15   C=195 fF");
}

TEST_F(Meas, CapEscInTheDialogGoesToManualWithNothingKept) {
  Button() = 0;
  // Esc keeps this caval, and the manual part then uses it as the area factor.
  MainSetup.caval = 7;
  Start("Cap");
  EXPECT_EQ(MainSetup.caval, 7);
  EXPECT_EQ(View.step, 1);
  Pair(0, 0, 10, 10);  // area kind: 100 x u^2 x 7
  EXPECT_EQ(Measuring.total, 700);
}

}  // namespace
