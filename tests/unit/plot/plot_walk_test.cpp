// The hierarchy walk one layer at a time, objects to HP-GL, wide path
// outlines and whole plot runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "drc_store.h"
#include "hpgl_strokes.h"
#include "outgate.h"
#include "plot_fixture.h"
#include "q7tlcrw.h"
#include "temp_folder.h"

namespace {

class WalkTest : public PlotTest {
 protected:
  void Layer(int row, int layer, int pen, const char* fill = "") {
    snprintf(st.set.v[PK_L0 + row], PLOT_TEXT, "%d", layer);
    snprintf(st.set.v[PK_P0 + row], PLOT_TEXT, "%d", pen);
    snprintf(st.set.v[PK_F0 + row], PLOT_TEXT, "%s", fill);
    LayerTableBuild(st);
  }
  void Main(const char* cell) { snprintf(st.set.v[PK_CLN], PLOT_TEXT, "%s", cell); }
  // The main cell in a window from 0 to 10 physical units, the setup applied.
  void MainInWindow(const char* cell) {
    Main(cell);
    snprintf(st.set.v[PK_WRT], PLOT_TEXT, "10");
    snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
    SetupApply(st);
  }
  // A new drawing of the one cell TOP, plotted on layer 1 with pen 1.
  void OnlyTop(const char* tlc, const char* fill = "") {
    d = DrcMemDrawing();
    Cell("TOP", tlc);
    Finish();
    Layer(0, 1, 1, fill);
    Main("TOP");
  }
  // A whole run through the record store over the files of the folder, its
  // messages recorded afresh; PlotRun's result.
  int StoreRun() {
    DrcStoreReset();
    PlotUseStore(st);
    HostRecordInstall();
    out.clear();
    return PlotRun(st);
  }
  void Pass(int layer) {
    out.clear();
    st.walk.layer = layer;
    st.walk.firstPass = 1;
    PlotLayerTree(st);
  }
};

// A source over the in-memory drawing whose instances of one cell carry the
// outline flag and whose objects of another cannot be read.
struct Wrapped {
  static DrcMemDrawing* d;
  static int outlined;
  static std::string unreadable;
  static void Inst(void* ctx, int level, int32_t i, DrcInstRec* out) {
    d->src.inst(ctx, level, i, out);
    if ((int)(out->word & 0x3fff) == outlined) out->word |= 1u << 15;
  }
  static int Read(void* ctx, const char* cell) {
    if (unreadable == cell) return 1;
    return d->src.readObjects(ctx, cell);
  }
  static DrcCellSource Source(DrcMemDrawing& drawing) {
    d = &drawing;
    DrcCellSource s = drawing.src;
    s.inst = Inst;
    s.readObjects = Read;
    return s;
  }
};
DrcMemDrawing* Wrapped::d = nullptr;
int Wrapped::outlined = 0;
std::string Wrapped::unreadable;

TEST_F(WalkTest, InstancesAgainstTheWindow) {
  Cell("A", "<B>\n1 0 0 10 10\n</B>\n");
  Cell("TOP", "<C>\nA\n0 100 0 0\n</C>\n<C>\nA\n0 -10 0 0\n</C>\n<C>\nA\n0 -11 0 0\n</C>\n<C>\nA\n1 0 -15 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  st.geom.dl = 0;
  st.geom.db = 0;
  st.geom.dr = 100;
  st.geom.dt = 100;
  Pass(1);
  // At 100 and at -10 the instance touches the window; at -11 it misses it;
  // turned (orientation 1) at y -15 it covers -15..-5 and misses it too.
  EXPECT_EQ(out, "SP1;LT;PU;PA100,0;PD;ER10,10;LT;PU;PA-10,0;PD;ER10,10;");
}

TEST_F(WalkTest, EachPassReadsEveryCellOnceInARow) {
  Cell("A", "<B>\n1 0 0 10 10\n</B>\n");
  Cell("B", "<B>\n1 0 0 10 10\n</B>\n");
  Cell("TOP", "<C>\nA\n0 0 0 0\n</C>\n<C>\nA\n0 20 0 0\n</C>\n<C>\nB\n0 40 0 0\n</C>\n<C>\nA\n0 60 0 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  Pass(1);
  EXPECT_EQ(Count(out, "ER10,10;"), 4);
  EXPECT_EQ(d.reads, 4);  // A, B, A again, TOP
  Pass(1);
  EXPECT_EQ(d.reads, 8);
}

// A flat cell's records stay in the store from one layer's pass to the next.
TEST_F(WalkTest, AFlatCellIsReadOnceForAllLayers) {
  Cell("TOP", "<B>\n1 0 0 10 10\n</B>\n<B>\n2 0 0 20 20\n</B>\n");
  Finish();
  Layer(0, 1, 1);
  Layer(1, 2, 2);
  Main("TOP");
  Pass(1);
  EXPECT_EQ(Count(out, "ER10,10;"), 1);
  Pass(2);
  EXPECT_EQ(Count(out, "ER20,20;"), 1) << out;
  EXPECT_EQ(d.reads, 1) << out;
}

TEST_F(WalkTest, SmallBoxesAndPathsAreDropped) {
  struct Case {
    const char* tlc;
    int drawn;
  } cases[] = {
      {"<B>\n1 0 0 1 1\n</B>\n", 0},
      {"<B>\n1 0 0 1 100\n</B>\n", 1},
      {"<P>\n1 0 2\n0 0 1 1\n</P>\n", 0},
      {"<P>\n1 4 2\n0 0 1 1\n</P>\n", 1},
      {"<P>\n1 0 2\n0 0 0 9\n</P>\n", 1},
  };
  for (const Case& c : cases) {
    OnlyTop(c.tlc);
    st.geom.minSize = 2;
    Pass(1);
    EXPECT_EQ(!out.empty(), c.drawn != 0) << c.tlc << out;
  }
}

// The objects of a flat drawing as the plotter should draw them, one to one
// in plotter units: thin outlines (box edges, zero-width path segments) and
// wide paths (their centre lines and the reach of their outline).
struct Drawn {
  struct Seg {
    double x0, y0, x1, y1, reach;
  };
  std::vector<std::vector<Seg>> objects;
  void Box(double l, double b, double r, double t) {
    objects.push_back({{l, b, r, b, 0}, {r, b, r, t, 0}, {r, t, l, t, 0}, {l, t, l, b, 0}});
  }
  void Path(const std::vector<int32_t>& xy, int32_t w) {
    // A bevelled corner reaches half the width along the segment and half
    // across it.
    double reach = w ? std::fabs(w) / 2.0 * std::sqrt(2.0) : 0;
    std::vector<Seg> o;
    for (size_t k = 0; k + 3 < xy.size(); k += 2) o.push_back({(double)xy[k], (double)xy[k + 1], (double)xy[k + 2], (double)xy[k + 3], reach});
    objects.push_back(o);
  }
  static double Dist(const Seg& g, double x, double y) {
    double dx = g.x1 - g.x0, dy = g.y1 - g.y0, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - g.x0) * dx + (y - g.y0) * dy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (g.x0 + t * dx), y - (g.y0 + t * dy));
  }
  // A stroke lies on an object: on one of its thin segments, or, for a wide
  // path, with both ends and its middle within the outline's reach.
  bool On(const HpglStroke& s) const {
    for (const auto& o : objects) {
      if (o.empty()) continue;
      if (o[0].reach == 0) {
        for (const Seg& g : o)
          if (Dist(g, s.x0, s.y0) <= 1 && Dist(g, s.x1, s.y1) <= 1) return true;
        continue;
      }
      auto near = [&](double x, double y) {
        for (const Seg& g : o)
          if (Dist(g, x, y) <= g.reach + 1) return true;
        return false;
      };
      if (near(s.x0, s.y0) && near(s.x1, s.y1) && near((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2)) return true;
    }
    return false;
  }
};

// Every stroke of the plot lies on an object: the move to the start of the
// next object is made with the pen up, whatever was drawn before it.
TEST_F(WalkTest, EveryPenDownMoveIsOnAnObject) {
  struct Case {
    const char* what;
    const char* tlc;
  } cases[] = {
      {"a box, then a line from the origin", "<B>\n1 800 800 1200 1200\n</B>\n<P>\n1 0 2\n0 0 300 0\n</P>\n"},
      {"a polygon, then a line from the origin",
       "<P>\n1 0 4\n500 500 900 500 700 900 500 500\n</P>\n<P>\n1 0 2\n0 0 0 300\n</P>\n"},
      {"a box, then a line from where the last line ended",
       "<P>\n1 0 2\n0 0 100 0\n</P>\n<B>\n1 800 800 1200 1200\n</B>\n<P>\n1 0 2\n100 0 100 300\n</P>\n"},
  };
  for (const Case& c : cases) {
    OnlyTop(c.tlc);
    for (int ppm : {0, 1}) {
      st.set.ppm = ppm;
      st.out = PlotOut();
      st.out.capture = &out;
      Pass(1);
      Drawn want;
      for (const DrcBoxRec& b : d.cells[0].boxes) want.Box(b.l, b.b, b.r, b.t);
      for (const DrcMemPath& p : d.cells[0].paths) want.Path(p.xy, p.width);
      for (const HpglStroke& k : HpglPenDownStrokes(out))
        EXPECT_TRUE(want.On(k)) << c.what << " ppm " << ppm << ": " << k.x0 << "," << k.y0 << " to " << k.x1 << ","
                                << k.y1 << " in " << out;
    }
  }
  st.set.ppm = 0;

  // Random cells: boxes, closed and open zero-width paths and wide paths in
  // any order, with and without poly mode and fills.
  unsigned seed = std::random_device{}();
  printf("random plot cells: seed %u\n", seed);
  std::mt19937 rng(seed);
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int k = 0; k < 60; ++k) {
    std::string tlc;
    Drawn want;
    int32_t lastX = 0, lastY = 0;
    int n = r(2, 12);
    for (int j = 0; j < n; ++j) {
      int kind = r(0, 3);
      if (kind == 0) {
        int l = r(-3000, 3000), b = r(-3000, 3000), w = r(20, 2000), h = r(20, 2000);
        tlc += "<B>\n1 " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(l + w) + " " +
               std::to_string(b + h) + "\n</B>\n";
        want.Box(l, b, l + w, b + h);
        continue;
      }
      std::vector<int32_t> xy;
      int nv = r(2, 6);
      for (int v = 0; v < nv; ++v) {
        xy.push_back(r(-3000, 3000));
        xy.push_back(r(-3000, 3000));
      }
      // Often from where the last line ended, or from the origin, the pen's
      // place at the start of a layer.
      int from = r(0, 2);
      if (from < 2) {
        xy[0] = from ? lastX : 0;
        xy[1] = from ? lastY : 0;
      }
      lastX = xy[xy.size() - 2];
      lastY = xy[xy.size() - 1];
      if (kind == 1) {  // closed
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
      }
      int32_t w = kind == 3 ? 2 * r(5, 100) * (r(0, 1) ? 1 : -1) : 0;
      tlc += "<P>\n1 " + std::to_string(w) + " " + std::to_string(xy.size() / 2) + "\n";
      for (int32_t v : xy) tlc += std::to_string(v) + " ";
      tlc += "\n</P>\n";
      want.Path(xy, w);
    }
    OnlyTop(tlc.c_str(), k % 3 == 0 ? "s" : "");
    st.set.ppm = k % 2;
    st.out = PlotOut();
    st.out.capture = &out;
    Pass(1);
    int bad = 0;
    for (const HpglStroke& s : HpglPenDownStrokes(out))
      if (!want.On(s) && bad++ < 3)
        ADD_FAILURE() << "seed " << seed << " cell " << k << ": stroke " << s.x0 << "," << s.y0 << " to " << s.x1 << ","
                      << s.y1 << " on no object";
  }
  st.set.ppm = 0;
}

TEST_F(WalkTest, WidePathOutlinePoints) {
  struct Case {
    std::vector<int32_t> xy;
    int32_t width;
    std::vector<int64_t> want;  // x y of each point
  } cases[] = {
      {{0, 0, 100, 0}, 10, {0, -5, 0, 5, 100, -5, 100, 5}},
      {{0, 0, 100, 0}, -10, {-5, -5, -5, 5, 105, -5, 105, 5}},
      // A right angle: mitred corner points, |k| = a.
      {{0, 0, 100, 0, 100, 100}, 10, {0, -5, 0, 5, 105, -5, 95, 5, 105, 100, 95, 100}},
      // Sharper than a right angle: two extra points at the corner.
      {{0, 0, 100, 0, 0, 10}, 10, {0, -5, 0, 5, 105, -5, 95, 5, 105, 4, 95, -4, 0, 15, 0, 5}},
  };
  for (const Case& c : cases) {
    DrcPathRec p = {1, c.width, (int32_t)(c.xy.size() / 2), c.xy.data()};
    st.geom.minSize = 1;
    PathFetch(st, p, -1);
    std::vector<int64_t> got;
    for (int k = 0; k <= st.walk.n; ++k) {
      got.push_back(st.walk.x[k]);
      got.push_back(st.walk.y[k]);
    }
    EXPECT_EQ(got, c.want) << c.width << " " << c.xy.size();
    EXPECT_EQ(st.walk.n % 2, 1);
  }
}

TEST_F(WalkTest, WholePathsOfTheLargestRecord) {
  // A thin path and a zigzag wide path of the most vertices a record holds:
  // every segment is drawn, none is cut, and no list overflows.
  std::vector<int32_t> thin, wide;
  for (int i = 0; i < DRC_MAXV; ++i) {
    thin.push_back(i * 10);
    thin.push_back(0);
    wide.push_back(i * 10);
    wide.push_back(i % 2 ? 200 : 0);  // sharp turns: extra points at each
  }
  st.set.ppm = 0;
  DrcPathRec p = {1, 0, DRC_MAXV, thin.data()};
  st.out.lastX = -1;
  PlotPathObj(st, p, -1);
  EXPECT_EQ(Count(out, "PD;"), DRC_MAXV - 1);
  EXPECT_NE(out.find("PA10390,0;"), std::string::npos);
  out.clear();
  DrcPathRec q = {1, 40, DRC_MAXV, wide.data()};
  PathFetch(st, q, -1);
  EXPECT_GT(st.walk.n, 2 * DRC_MAXV);
  EXPECT_LT(st.walk.n, PLOT_POINTS);
  PlotPathObj(st, q, -1);
  EXPECT_EQ(Count(out, "PD;"), st.walk.n + 1);
}

TEST_F(WalkTest, OutlinedInstanceIsABoxInTheOutlinePenOnce) {
  int a = Cell("A", "<B>\n1 0 0 3000 1500\n</B>\n");
  Cell("TOP", "<C>\nA\n0 0 0 0\n</C>\n<B>\n1 5000 0 5010 10\n</B>\n");
  Finish();
  Wrapped::outlined = a;
  DrcCellSource src = Wrapped::Source(d);
  st.walk.cw.src = &src;
  Layer(0, 1, 3);
  Layer(1, 2, 4);
  snprintf(st.set.v[PK_OPN], PLOT_TEXT, "6");
  ParamsApply(st);
  Main("TOP");
  st.out.pen = 3;
  st.out.wantPen = 3;
  Pass(1);
  // The box in pen 6, its name 285 high from 142 in, then TOP's own box back
  // in its layer's pen.
  ASSERT_EQ(out.substr(0, 30), "SP6;LT;PU;PA0,0;PD;ER3000,1500");
  EXPECT_NE(out.find("PA142,"), std::string::npos);
  EXPECT_EQ(Count(out, "ER3000,1500;"), 1);
  EXPECT_NE(out.find("SP3;LT;PU;PA5000,0;PD;ER10,10;"), std::string::npos);
  st.walk.firstPass = 0;
  out.clear();
  st.walk.layer = 2;
  PlotLayerTree(st);
  EXPECT_EQ(out, "");
  // Drawn in full on request.
  snprintf(st.set.v[PK_DOL], PLOT_TEXT, "Y");
  ParamsApply(st);
  Pass(1);
  EXPECT_EQ(Count(out, "ER3000,1500;"), 1);
  EXPECT_EQ(out.find("SP6;"), std::string::npos);
}

TEST_F(WalkTest, UnreadableCellsStandAsDashedBoxes) {
  Cell("A", "<B>\n1 0 0 10 10\n</B>\n");
  Cell("TOP", "<C>\nA\n0 0 0 0\n</C>\n<B>\n1 50 0 60 10\n</B>\n");
  Finish();
  Wrapped::outlined = 0;
  Wrapped::unreadable = "A";  // the file is not there any more
  DrcCellSource src = Wrapped::Source(d);
  st.walk.cw.src = &src;
  Layer(0, 1, 1);
  Main("TOP");
  st.out.pen = st.out.wantPen = 1;
  Pass(1);
  ASSERT_EQ(out.substr(0, 28), "LT2,1.5;PU;PA0,0;PD;ER10,10;");
  EXPECT_NE(out.find("LT;PU;PA50,0;PD;ER10,10;"), std::string::npos);
}

TEST_F(WalkTest, InstancesOfUnknownCellsAreSkippedWithOneNote) {
  Cell("A", "<B>\n1 0 0 10 10\n</B>\n");
  Cell("TOP", "<C>\nGHOST\n0 0 0 0\n</C>\n<C>\nGHOST\n0 5 0 0\n</C>\n<C>\nA\n0 20 0 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  Pass(1);
  EXPECT_EQ(out, "SP1;LT;PU;PA20,0;PD;ER10,10;");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Instances of Cells Missing from the Cell List are not Plotted"});
}

TEST_F(WalkTest, ThreeLevelsAndOrientations) {
  Cell("LEAF", "<B>\n1 0 0 20 10\n</B>\n<P>\n1 0 3\n0 0 5 5 0 10\n</P>\n");
  Cell("MID", "<C>\nLEAF\n1 100 0 0\n</C>\n");
  Cell("TOP", "<C>\nMID\n4 1000 2000 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  st.set.ppm = 0;
  Pass(1);
  // LEAF turned a quarter (1) at (100, 0) in MID; MID mirrored in y (4) at
  // (1000, 2000): (x, y) -> (100 - y, x) -> (1100 - y, 2000 - x).
  EXPECT_EQ(out,
            "SP1;LT;PU;PA1090,1980;PD;ER10,20;"
            "PU;LT;PA1100,2000;PD;PA1095,1995;LT;PA1095,1995;PD;PA1090,2000;");
}

TEST_F(WalkTest, ARun) {
  TempFolder tmp;
  Cell("A", "<B>\n1 0 0 5000 5000\n</B>\n<B>\n2 0 0 5000 5000\n</B>\n");
  Cell("TOP", "<C>\nA\n0 0 0 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Layer(1, 2, 2, "s");
  Layer(2, 1, 5);  // layer 1 again: once, with the first row's pen
  Main("TOP");
  snprintf(st.set.v[PK_PFN], PLOT_TEXT, "top.plt");
  snprintf(st.set.v[PK_WRT], PLOT_TEXT, "10");
  snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
  SetupApply(st);
  st.out.capture = nullptr;
  ASSERT_EQ(PlotRun(st), 1);
  std::string plot = tmp.Read("top.plt");
  EXPECT_EQ(plot,
            "IN;IP508,508,10668,8128;IW0,0,40,40;VS10.0;SC;"
            "SP1;LT;PU;PA0,0;PD;ER20,20;PU;"
            "SP2;LT;PT0.2;FT2;PU;PA0,0;PD;RA20,20;LT;LT;PU;PA0,0;PD;ER20,20;PU;"
            "PU;LT;SP0;");
  char text[SAT_TEXT_SIZE];
  PlotClosing(st, 1, text, sizeof text);
  EXPECT_EQ(std::string(text), "File or Port:  top.plt\n\nTotal Time:  0hr 0min 0sec\n\nPlot Finished ...");

  // Escape with Yes inside the layer loop: the trailer is written (a port
  // is left with its pen up) and the run reported aborted; a plot file is
  // not put in place, the earlier whole plot stays.
  std::string whole = plot;
  HostRecordGet().abortAfterPolls = 0;
  ASSERT_EQ(PlotRun(st), 1);
  plot = tmp.Read("top.plt");
  EXPECT_EQ(plot, whole);
  EXPECT_EQ(Count(plot, "ER"), 2);
  PlotClosing(st, 1, text, sizeof text);
  EXPECT_STREQ(text, "Aborted ... Plot may be Incomplete");
  HostRecordGet().abortAfterPolls = -1;
}

// Through the record store the records of layers no pass plots are passed
// over as the cells are read: the plot is the one of a store that keeps
// them all, whichever layers are plotted.
TEST_F(WalkTest, ARunThroughTheStorePassesOverLayersNotPlotted) {
  TempFolder tmp;
  const char* a =
      "<B>\n1 0 0 5000 5000\n</B>\n<B>\n2 0 0 4000 4000\n</B>\n<P>\n3 300 3\n0 0 5000 5000 0 5000\n</P>\n"
      "<T>\n2 800 0 0\n100 100\n<![CDATA[A2]]>\n</T>\n<B>\n513 0 0 3000 3000\n</B>\n";
  const char* top =
      "<C>\nA\n0 0 0 0\n</C>\n<C>\nA\n0 5000 0 0\n</C>\n<B>\n2 0 0 100 100\n</B>\n"
      "<P>\n1 200 2\n0 0 9000 0\n</P>\n<T>\n1 900 0 0\n10 10\n<![CDATA[TOP]]>\n</T>\n";
  Cell("A", a);
  Cell("TOP", top);
  Finish();
  tmp.Write("A.TLC", std::string(a) + "</TLC>\n");
  tmp.Write("TOP.TLC", std::string(top) + "</TLC>\n");
  Main("TOP");
  snprintf(st.set.v[PK_WRT], PLOT_TEXT, "10");
  snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
  SetupApply(st);
  const std::vector<std::vector<int>> sets = {{1}, {2}, {3}, {2, 1}, {1, 2, 3}};
  for (const auto& layers : sets) {
    for (int row = 0; row < 4; ++row) {
      snprintf(st.set.v[PK_L0 + row], PLOT_TEXT, "%s", row < (int)layers.size() ? std::to_string(layers[row]).c_str() : "");
      snprintf(st.set.v[PK_P0 + row], PLOT_TEXT, "%d", row + 1);
    }
    LayerTableBuild(st);
    std::string plots[2];
    for (int keepAll : {1, 0}) {
      DrcStoreReset();
      PlotUseStore(st);
      DrcCellSource all = *st.walk.cw.src;
      if (keepAll) {
        all.onlyLayers = nullptr;
        st.walk.cw.src = &all;
      }
      out.clear();
      ASSERT_EQ(PlotRun(st), 1);
      plots[keepAll] = out;
      EXPECT_EQ(TlcStore.onlyLayers, nullptr);  // the run leaves the store as it found it
    }
    EXPECT_EQ(plots[0], plots[1]) << "layers " << layers.size() << " first " << layers[0];
    // TOP, read last, holds a box of layer 2 and a path and a text of layer 1.
    auto plotted = [&](int layer) { return std::find(layers.begin(), layers.end(), layer) != layers.end(); };
    EXPECT_EQ(TlcStore.passB, plotted(2) ? 0 : 1);
    EXPECT_EQ(TlcStore.passP, plotted(1) ? 0 : 2);
  }
  DrcStoreReset();
}

// A cell that can't be read (a record that does not parse, a file cut
// short) is said, its outline stands in for it, and the plot is not
// reported finished.
TEST_F(WalkTest, ACellThatCantBeReadLeavesThePlotUnfinished) {
  TempFolder tmp;
  const std::string a = "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n1 0 0 5000 5000\n</B>\n</TLC>\n";
  const std::string top = "<?xml version=\"1.0\"?>\n<TLC>\n<C>\nA\n0 0 0 0\n</C>\n<B>\n1 0 0 100 100\n</B>\n</TLC>\n";
  Cell("A", a.c_str());
  Cell("TOP", top.c_str());
  Finish();
  Layer(0, 1, 1);
  MainInWindow("TOP");
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* says;  // null: read whole
  } cases[] = {
      {"whole", "A.TLC", a, nullptr},
      {"a path record that does not read", "A.TLC",
       "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n1 0 0 5000 5000\n</B>\n<P>\n1 0 3\n0 0\n</P>\n</TLC>\n",
       "Path Record Read Error"},
      {"a lower cell cut short", "A.TLC", a.substr(0, a.size() - 7), "A.tlc is Incomplete ... Records are Missing"},
      {"an empty lower cell", "A.TLC", "", "A.tlc is Incomplete ... Records are Missing"},
      {"the main cell cut short", "TOP.TLC", top.substr(0, top.find("<B>")),
       "TOP.tlc is Incomplete ... Records are Missing"},
  };
  for (const Case& c : cases) {
    tmp.Write("A.TLC", a);
    tmp.Write("TOP.TLC", top);
    tmp.Write(c.file, c.text);
    ASSERT_EQ(StoreRun(), 1) << c.what;
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, 1, text, sizeof text);
    if (!c.says) {
      EXPECT_NE(std::string(text).find("Plot Finished ..."), std::string::npos) << c.what << ": " << text;
      EXPECT_TRUE(HostRecordTexts().empty()) << c.what;
      continue;
    }
    std::vector<std::string> texts = HostRecordTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.says), texts.end()) << c.what;
    EXPECT_STREQ(text, "Aborted ... Plot may be Incomplete") << c.what;
  }
  DrcStoreReset();
}

// A cell whose file does not read is said once a run, however often it is
// placed and however many layers are plotted; each placement gets its
// dashed outline box.
TEST_F(WalkTest, ACellThatCantBeReadIsSaidOnceARun) {
  TempFolder tmp;
  const std::string leaf = "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n1 0 0 10 10\n</B>\n<B>\n2 0 0 10 10\n</B>\n</TLC>\n";
  std::string mid = "<?xml version=\"1.0\"?>\n<TLC>\n";
  for (int k = 0; k < 4; ++k) mid += "<C>\nLEAF\n0 " + std::to_string(20 * k) + " 0 0\n</C>\n";
  mid += "</TLC>\n";
  std::string top = "<?xml version=\"1.0\"?>\n<TLC>\n";
  for (int k = 0; k < 3; ++k) top += "<C>\nMID\n0 0 " + std::to_string(20 * k) + " 0\n</C>\n";
  top += "</TLC>\n";
  Cell("LEAF", leaf.c_str());
  Cell("MID", mid.c_str());
  Cell("TOP", top.c_str());
  Finish();
  Layer(0, 1, 1);
  Layer(1, 2, 2);
  Layer(2, 3, 3);
  MainInWindow("TOP");
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* says;
    int boxes;  // outline boxes in the plot
  } cases[] = {
      {"a lower cell cut short", "LEAF.TLC", leaf.substr(0, leaf.size() - 7),
       "LEAF.tlc is Incomplete ... Records are Missing", 3 * (4 * 3)},
      {"a middle cell cut short", "MID.TLC", mid.substr(0, mid.size() - 7),
       "MID.tlc is Incomplete ... Records are Missing", 3 * (3 * 2)},
  };
  for (const Case& c : cases) {
    tmp.Write("LEAF.TLC", leaf);
    tmp.Write("MID.TLC", mid);
    tmp.Write("TOP.TLC", top);
    tmp.Write(c.file, c.text);
    ASSERT_EQ(StoreRun(), 1) << c.what;
    EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{c.says}) << c.what;
    EXPECT_EQ(Count(out, "ER"), c.boxes) << c.what;
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, 1, text, sizeof text);
    EXPECT_STREQ(text, "Aborted ... Plot may be Incomplete") << c.what;
  }
  DrcStoreReset();
}

// A cell placed inside itself is refused, named, before anything is
// written, even where the window would cut the recursion off; a placement
// of a cell the list does not hold leaves the plot unfinished.
TEST_F(WalkTest, CyclesAreRefusedAndUnknownCellsLeaveThePlotUnfinished) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> cells;  // the last is the main cell
    int result;
    const char* says;
    const char* closing;
  } cases[] = {
      {"placing itself beyond the window", {{"TOP", "<C>\nTOP\n0 20000 0 0\n</C>\n<B>\n1 0 0 10 10\n</B>\n"}}, 0,
       "Cell TOP Places Itself (TOP in TOP) ... Can't Continue", "Aborted ... Plot may be Incomplete"},
      {"a loop below",
       {{"BBB", "<C>\nAAA\n0 0 0 0\n</C>\n"}, {"AAA", "<C>\nBBB\n0 0 0 0\n</C>\n"},
        {"TOP", "<C>\nAAA\n0 0 0 0\n</C>\n"}},
       0, "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't Continue", "Aborted ... Plot may be Incomplete"},
      {"a cell missing from the list", {{"TOP", "<C>\nGHOST\n0 0 0 0\n</C>\n<B>\n1 0 0 10 10\n</B>\n"}}, 1,
       "Instances of Cells Missing from the Cell List are not Plotted", "Aborted ... Plot may be Incomplete"},
      {"a whole drawing", {{"TOP", "<B>\n1 0 0 10 10\n</B>\n"}}, 1, nullptr, "File or Port:  top.plt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    d = DrcMemDrawing();
    CellInfoReset();
    for (auto& cell : c.cells) Cell(cell.first, cell.second);
    Finish();
    Layer(0, 1, 1);
    snprintf(st.set.v[PK_PFN], PLOT_TEXT, "top.plt");
    MainInWindow("TOP");
    st.out.capture = nullptr;
    HostRecordInstall();
    EXPECT_EQ(PlotRun(st), c.result);
    if (c.says)
      EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{c.says});
    else
      EXPECT_TRUE(HostRecordTexts().empty());
    EXPECT_EQ(std::filesystem::exists("top.plt"), c.result == 1);
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, c.result, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind(c.closing, 0), 0u) << text;
  }
}

TEST_F(WalkTest, RunsThatCannotStartOrFinish) {
  TempFolder tmp;
  Cell("TOP", "<B>\n1 0 0 10 10\n</B>\n");
  Finish();
  Layer(0, 1, 1);
  struct Case {
    const char *cell, *file, *right;
    int result;
    const char* message;
    double scale = 1000;
  } cases[] = {
      {"GHOST", "top.plt", "10", 0, "Cell to Plot is Missing ... Can't Continue"},
      {"TOP", "nofolder/top.plt", "10", 0, "Unable to Open Plotter or Plot File!"},
      {"TOP", "top.plt", "0", 0, "Null Draw Window ... Window Must Have Area!"},
      {"TOP", "/dev/full", "10", 1, "Unable to Write to Plotter or Plot File /dev/full"},
      {"TOP", "top.plt", "10", 0, "Drawing Scale must be Greater than 0 ... Can't Continue", 0},
      // No scale makes every window null: the scale is what is named.
      {"TOP", "top.plt", "0", 0, "Drawing Scale must be Greater than 0 ... Can't Continue", 0},
  };
  for (const Case& c : cases) {
    HostRecordInstall();
    Main(c.cell);
    snprintf(st.set.v[PK_PFN], PLOT_TEXT, "%s", c.file);
    snprintf(st.set.v[PK_WRT], PLOT_TEXT, "%s", c.right);
    snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
    SetupApply(st);
    snprintf(st.set.plotFile, sizeof st.set.plotFile, "%s", c.file);
    st.scale = c.scale;
    st.out.capture = nullptr;
    EXPECT_EQ(PlotRun(st), c.result) << c.file;
    ASSERT_FALSE(Messages().empty()) << c.file;
    EXPECT_EQ(Messages().back(), c.message);
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, c.result, text, sizeof text);
    EXPECT_STREQ(text, "Aborted ... Plot may be Incomplete") << c.file;
  }
}

// Coordinates beyond the plotter's range: one box for the whole run, the
// count of clipped values in the closing text, counted afresh each run.
TEST_F(WalkTest, ClippedValuesAreWarnedOnceAndCountedInTheClosingText) {
  Cell("TOP", "<B>\n1 0 0 5000 5000\n</B>\n<B>\n1 0 0 2000 9000\n</B>\n<B>\n1 0 0 100 100\n</B>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  // 10 um to 40 plotter units at plot scale 100, so 4 um reach 32767 at
  // 204800: x 5000 and y 5000, y 9000 are clipped (x 2000 is 16384), as are
  // the input window's right and top (10 um).
  snprintf(st.set.v[PK_WRT], PLOT_TEXT, "10");
  snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
  snprintf(st.set.v[PK_PSC], PLOT_TEXT, "204800");
  SetupApply(st);
  for (int run = 0; run < 2; ++run) {
    HostRecordInstall();
    out.clear();
    ASSERT_EQ(PlotRun(st), 1);
    EXPECT_EQ(Count(out, "32767"), 5) << out;
    std::vector<std::string> clipBoxes;
    for (const HostMessage& m : HostRecordGet().messages)
      if (m.caption == "Plot Units Clipped ...") clipBoxes.push_back(m.text);
    EXPECT_EQ(clipBoxes.size(), 1u) << "run " << run;
    EXPECT_EQ(st.out.clipped, 5) << "run " << run;
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, 1, text, sizeof text);
    EXPECT_STREQ(text,
                 "File or Port:  Top.plt\n\nTotal Time:  0hr 0min 0sec\n\nPlot Units Clipped:  5\n\n"
                 "Plot Finished ...");
  }
}

// The cell list at start names the plotter's own list in its warning; a
// list that holds what it announces is read silently, none at all fails.
TEST_F(WalkTest, CellListAtStart) {
  struct Case {
    const char* file;  // nullptr: no list
    int result, count;
    const char* warning;
  } cases[] = {
      {"2\nINV\n1 0 0 10 20 1 2 3 0\nTOP\n2 -5 -5 5 5 0 0 0 1\n", 0, 2, nullptr},
      {"3\nA\n1 0 0 1 1\nB\n30 0 0 1 1\nC\n2 0 0 1 1\n", 0, 2, "QUIL7.CRF File Error ... Keeping Valid Cells"},
      {"5\nA\n1 0 0 1 1\n", 0, 1, "QUIL7.CRF File Error ... Keeping Valid Cells"},
      {nullptr, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    if (c.file) tmp.Write("QUIL7.CRF", c.file);
    HostRecordInstall();
    CellInfoReset();
    EXPECT_EQ(PlotCellListRead(), c.result) << (c.file ? c.file : "none");
    EXPECT_EQ(Cells.count, c.count) << (c.file ? c.file : "none");
    if (!c.warning) {
      EXPECT_TRUE(Messages().empty());
      continue;
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{c.warning});
    EXPECT_EQ(HostRecordGet().messages[0].captionKind, HOST_CAP_WARNING);
  }
}

TEST_F(WalkTest, GoWaitsForTheMainSetup) {
  EXPECT_EQ(PlotSetupCheck(st), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"??? ... Please do Main Setup Again"});
  EXPECT_EQ(HostRecordGet().messages[0].caption, "Setup Changed ...");
  st.setupChanged = 0;
  EXPECT_EQ(PlotSetupCheck(st), 0);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace

// Fault 3 of issue 37: the drawing's layer map (or any drawing file, by any
// spelling) is no plot file, and a plot that fails on a full disk leaves the
// earlier plot whole, with no scratch file and no "Plot Finished".
TEST_F(WalkTest, PlotFileIsNeverADrawingFileAndIsWrittenWhole) {
  TempFolder tmp;
  Cell("A", "<B>\n1 0 0 5000 5000\n</B>\n");
  Cell("TOP", "<C>\nA\n0 0 0 0\n</C>\n");
  Finish();
  Layer(0, 1, 1);
  Main("TOP");
  snprintf(st.set.v[PK_WRT], PLOT_TEXT, "10");
  snprintf(st.set.v[PK_WTP], PLOT_TEXT, "10");
  st.out.capture = nullptr;
  tmp.Write("TOP.ldm", "10,0,1\n");
  for (const char* name : {"TOP.ldm", "top.LDM.", "Top.ldm ", ".\\TOP.ldm", "QUIL7.CRF", "a.tlc"}) {
    SCOPED_TRACE(name);
    snprintf(st.set.v[PK_PFN], PLOT_TEXT, "%s", name);
    SetupApply(st);
    EXPECT_STREQ(st.set.plotFile, "Plotfile.plt");
  }
  EXPECT_EQ(tmp.Read("TOP.ldm"), "10,0,1\n");
  snprintf(st.set.v[PK_PFN], PLOT_TEXT, "top.plt");
  SetupApply(st);
  ASSERT_EQ(PlotRun(st), 1);
  const std::string whole = tmp.Read("top.plt");
  ASSERT_EQ(whole.substr(whole.size() - 10), "PU;LT;SP0;");
  for (int fault : {GATE_FAULT_FULL, GATE_FAULT_NO_SCRATCH, GATE_FAULT_REPLACE}) {
    SCOPED_TRACE(fault);
    GateTestFault("top.plt", fault);
    int r = PlotRun(st);
    GateTestFault(nullptr, 0);
    char text[SAT_TEXT_SIZE];
    PlotClosing(st, r, text, sizeof text);
    EXPECT_STREQ(text, "Aborted ... Plot may be Incomplete");
    EXPECT_EQ(tmp.Read("top.plt"), whole);
    for (const auto& e : std::filesystem::directory_iterator(tmp.dir))
      EXPECT_NE(e.path().filename().string().rfind(GATE_SCRATCH_PREFIX, 0), 0u) << e.path();
  }
}
