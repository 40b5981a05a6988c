// Printing on the recording canvas: the three targets' transforms, page
// origins and shifts, fit scale, map width, colours and hatches on paper,
// the layer-sorted passes, the printer markers and the dialog's texts.
#include <algorithm>
#include <cmath>

#include "drawindex.h"
#include "palette.h"
#include "print.h"
#include "render_fixture.h"

namespace {

// A printer of 100 dots per inch with an 8 x 10 inch page; one physical
// unit a database unit and 100 units an inch, so the 1000-unit view is 10
// inches wide: it fits the page width at 0.8 and, turned, its height at 1.
struct PrintFixture : RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    PrintReset();
    MainSetup.scale = 1;
    MainSetup.prnupi = 100;
    Prn.haveDc = 1;
    PrinterCapsFill(&Prn.caps, 100, 100, 24, 1, -1, 0, 800, 1000, 0, 0);
  }
  void TearDown() override {
    PrintEnd();
    PrintReset();
    RenderFixture::TearDown();
  }
  // The plan of the modes in force with the scale at the fit scale.
  PrintPlan Plan() {
    Prn.scale = PrintFitScale(Rd.view.width);
    PrintPlan p;
    PrintPlanMake(&p, 1000, 1000);
    return p;
  }
  // What a print in layer sort `sort`, with or without the draw index,
  // records (kind, colour and points of every op) and counts.
  struct Printed {
    std::vector<std::vector<int>> ops;
    int64_t boxes, insts;
    int32_t smallest;
  };
  Printed PrintRecorded(int sort, int indexed) {
    Prn.layerSort = sort;
    DrawIdx.enabled = indexed;
    canvas.ops.clear();
    PrintBegin(Plan());
    PrintDraw(-1);
    PrintEnd();
    Printed r{{}, Rd.boxesDrawn, Rd.instsExpanded, Rd.smallest};
    for (const RecOp& op : canvas.ops) {
      std::vector<int> v{op.kind, op.paint.colour};
      for (const CanvasPt& p : op.pts) v.insert(v.end(), {p.x, p.y});
      r.ops.push_back(v);
    }
    return r;
  }
};

TEST_F(PrintFixture, TargetsPutTheViewWhereTheirTransformsSay) {
  struct Case {
    const char* what;
    int clip, direct, rotate, screenClass;
    double hshift, vshift;
    int prnbw;
    int target, x0, y0;
    // The box (100,200)-(300,300): its left edge (l,b)-(l,t) on the device.
    int lbX, lbY, ltX, ltY;
  } cases[] = {
      // f = 0.8: the view's 1000 pixels fill the page's 800.
      {"direct", 0, 1, 0, 3, 0, 0, 0, PRINT_DIRECT, 400, 500, 480, 340, 480, 260},
      // Turned: f = 1, the view's right edge at the page's top.
      {"direct rotated", 0, 1, 1, 3, 0, 0, 0, PRINT_DIRECT, 400, 500, 200, 400, 100, 400},
      // Shifts move the origin by dpi x inches.
      {"direct shifted", 0, 1, 0, 3, 1, 0.5, 0, PRINT_DIRECT, 300, 450, 380, 290, 380, 210},
      // A square bitmap of the area's width x 2 (screen class 0).
      {"bitmap", 0, 0, 0, 0, 0, 0, 0, PRINT_BITMAP, 1000, 1000, 1160, 680, 1160, 520},
      {"bitmap rotated", 0, 0, 1, 3, 0, 0, 0, PRINT_BITMAP, 500, 500, 300, 400, 200, 400},
      // Shift scaled by the bitmap's side over the page height (1000/1000).
      {"bitmap shifted", 0, 0, 0, 3, 1, 0.5, 0, PRINT_BITMAP, 400, 450, 480, 290, 480, 210},
      // The map is 500 wide: f = 0.5, origin at its centre, shifts unused.
      {"clipboard", 1, 0, 1, 3, 1, 1, 500, PRINT_CLIP, 250, 250, 300, 150, 300, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prn.clip = c.clip;
    Prn.direct = c.direct;
    Prn.rotate = c.rotate;
    Prn.bitmapFactor = PrintBitmapFactorOf(c.screenClass);
    MainSetup.prnhshift = c.hshift;
    MainSetup.prnvshift = c.vshift;
    MainSetup.prnbw = c.prnbw;
    StoreReset();
    AddBox(1, 100, 200, 300, 300);
    PrintPlan p = Plan();
    EXPECT_EQ(p.target, c.target);
    EXPECT_EQ(p.x0, c.x0);
    EXPECT_EQ(p.y0, c.y0);
    canvas.ops.clear();
    PrintBegin(p);
    DrawBox(1, -1);
    PrintEnd();
    auto lines = Ops(REC_LINE);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->pts[0].x, c.lbX);
    EXPECT_EQ(lines[0]->pts[0].y, c.lbY);
    EXPECT_EQ(lines[0]->pts[1].x, c.ltX);
    EXPECT_EQ(lines[0]->pts[1].y, c.ltY);
  }
}

TEST_F(PrintFixture, PlansSizeTheirTargetsAndClips) {
  MainSetup.printlimit = 72.9;
  Prn.direct = 1;
  PrintPlan d = Plan();
  EXPECT_DOUBLE_EQ(d.f, 0.8);
  EXPECT_EQ(d.guardX, 72 * 100 / 4);  // trunc(printlimit=) x dpi / 4
  EXPECT_EQ(d.guardY, d.guardX);
  // Twice the fit scale prints the view twice as large.
  Prn.scale = 2 * PrintFitScale(Rd.view.width);
  PrintPlanMake(&d, 1000, 1000);
  EXPECT_DOUBLE_EQ(d.f, 1.6);
  Prn.direct = 0;
  Prn.bitmapFactor = PrintBitmapFactorOf(1);
  PrintPlan b = Plan();
  EXPECT_EQ(b.side, 1600);
  EXPECT_NEAR(b.f, 0.8 * 1.6, 1e-12);
  EXPECT_EQ(b.guardX, 802);
  Prn.clip = 1;
  MainSetup.prnbw = 2048;
  MainSetup.aspect = 2;
  Prn.guardHalf = 640;
  PrintPlan m;
  PrintPlanMake(&m, 1000, 600);
  EXPECT_EQ(m.mapW, 1280);  // cut to the screen's width
  EXPECT_EQ(m.mapH, 1280 * 600 / 1000 / 2);
  EXPECT_EQ(m.guardY, m.mapH / 2 + 2);
}

TEST_F(PrintFixture, FitScaleMapWidthAndRequiredDpi) {
  // Fit: page inches over the view's inches; turned, the page height.
  EXPECT_DOUBLE_EQ(PrintFitScale(1000), 0.8);
  Prn.rotate = 1;
  EXPECT_DOUBLE_EQ(PrintFitScale(1000), 1.0);
  MainSetup.prnupi = 0;  // becomes 25400
  EXPECT_DOUBLE_EQ(PrintFitScale(1000), 10.0 * 25400 / 1000);
  Prn.caps = PrinterCaps();
  EXPECT_EQ(PrintFitScale(1000), 0.0);  // no printer: unknown

  struct {
    int64_t typed;
    int guardHalf, want;
  } widths[] = {{10, 640, 64}, {64, 640, 64}, {65, 640, 65},       {1280, 640, 1280},
                {1281, 640, 1280}, {-5, 640, 64}, {int64_t(1) << 40, 640, 1280}, {500, 0, 64}};
  for (const auto& w : widths) EXPECT_EQ(PrintMapWidthClamp(w.typed, w.guardHalf), w.want) << w.typed;
  // prnbw= from the setup file gets the same limits when it is read.
  for (int32_t read : {-5, 0, 63, 500, 1280, 99999, INT32_MAX}) {
    MainSetup.prnbw = read;
    PrintSetupMapLimit(640);
    EXPECT_EQ(MainSetup.prnbw, read <= 64 ? 64 : read > 1280 ? 1280 : read) << read;
  }

  struct {
    double inchH;
    int32_t smallest;
    double width;
    int want;
  } dpis[] = {{10, 5, 1000, 20}, {0, 5, 1000, 0}, {10, 0, 1000, 0}, {-1, 5, 1000, 0}, {1e-300, 1, 1e300, 0}};
  for (const auto& d : dpis) EXPECT_EQ(PrintMinReqDpi(d.inchH, d.smallest, d.width), d.want) << d.inchH;

  PrinterCaps c;
  PrinterCapsFill(&c, 0, 0, 1, 1, 2, 0, 2000, 3000, 254, 508);
  EXPECT_NEAR(c.inchW, 10, 1e-12);  // millimetres when there is no resolution
  EXPECT_NEAR(c.inchH, 20, 1e-12);
}

// The dialog's number fields: what is no number, or lies outside the
// field's range, is refused (the setting keeps its value).
TEST_F(PrintFixture, FieldsOutsideTheirRangesAreRefused) {
  struct {
    int id;
    const char* text;
    int taken;
    double v;
  } cases[] = {
      {HCPY_MAP_WIDTH, "512", 1, 512},  {HCPY_MAP_WIDTH, " 10 ", 1, 10},   {HCPY_MAP_WIDTH, "-5", 1, -5},
      {HCPY_MAP_WIDTH, "abc", 0, 0},    {HCPY_MAP_WIDTH, "", 0, 0},        {HCPY_MAP_WIDTH, "12.5", 0, 0},
      {HCPY_MAP_WIDTH, "1e30", 0, 0},   {HCPY_MAP_WIDTH, "64px", 0, 0},    {HCPY_HSHIFT, "0.5", 1, 0.5},
      {HCPY_HSHIFT, "-100", 1, -100},   {HCPY_HSHIFT, "1e9", 0, 0},        {HCPY_VSHIFT, "100.5", 0, 0},
      {HCPY_VSHIFT, "x", 0, 0},         {HCPY_SCALE, "0.8", 1, 0.8},       {HCPY_SCALE, "0", 0, 0},
      {HCPY_SCALE, "-2", 0, 0},         {HCPY_SCALE, "2e8", 1, 2e8},         {HCPY_UPI, "0", 1, 0},
      {HCPY_UPI, "25400", 1, 25400},    {HCPY_UPI, "inf", 0, 0},           {HCPY_UPI, "1OO", 0, 0},
      {1605, "1", 0, 0},
  };
  for (const auto& c : cases) {
    double v = -7;
    EXPECT_EQ(PrintFieldRead(c.id, c.text, &v), c.taken) << c.id << " " << c.text;
    EXPECT_EQ(v, c.taken ? c.v : -7) << c.id << " " << c.text;
  }
  // Shifts the setup file held out of range are used at the range's edge:
  // the page origin stays a number of pixels the device can take.
  Prn.direct = 1;
  MainSetup.prnhshift = 1e9;
  MainSetup.prnvshift = -1e300;
  PrintPlan p = Plan();
  EXPECT_EQ(p.x0, 800 / 2 - 100 * PRINT_SHIFT_MAX);
  EXPECT_EQ(p.y0, 1000 / 2 + 100 * PRINT_SHIFT_MAX);
}

TEST_F(PrintFixture, InformationTextFollowsTheDeviceAndTheTarget) {
  char text[400];
  Prn.haveDc = 0;
  PrintInfoText(text, sizeof text, 1024, 1000, 600);
  EXPECT_STREQ(text, "Information required, do Setup ... then Print again");
  Prn.haveDc = 1;
  snprintf(Prn.device, sizeof Prn.device, "Queue");
  snprintf(Prn.port, sizeof Prn.port, "CUPS:Queue");
  PrintInfoText(text, sizeof text, 1024, 1000, 600);
  EXPECT_STREQ(text, "Queue\nPort: CUPS:Queue  Dpi: 100\nPalette Size: 8+  Colors: 16777216\n"
                     "Print Area: 10.00 high x 8.00 wide");
  Prn.clip = 1;
  Prn.caps.paletteSize = 256;
  Prn.caps.bits = 0;
  PrintInfoText(text, sizeof text, 1024, 1000, 600);
  EXPECT_STREQ(text, "Queue\nPort: CUPS:Queue  Dpi: 100\nPalette Size: 256  Colors: 2\nMap Size: 1024 x 614 pixels");
  // A 32-bit device: 2^32 colours, not a count cut to an int.
  Prn.caps.bits = 32;
  Prn.caps.planes = 1;
  PrintInfoText(text, sizeof text, 1024, 1000, 600);
  EXPECT_NE(strstr(text, "Colors: 4294967296\n"), nullptr) << text;
  // A small buffer holds a cut, terminated text.
  char small[12];
  PrintInfoText(small, sizeof small, 1024, 1000, 600);
  EXPECT_EQ(strlen(small), sizeof small - 1);
}

TEST_F(PrintFixture, ColoursAndHatchesOnPaperAndOnTheClipboard) {
  MainSetup.attr[0] = {7, 9, 0};   // light grey, hatch 9
  MainSetup.attr[1] = {15, 11, 0}; // white, hatch 11
  MainSetup.attr[2] = {4, 13, 0};  // red, solid
  MainSetup.prnrgb[4] = {200, 10, 20, 0};
  struct Case {
    const char* what;
    int clip, direct, dark, bw;
    int colour[3];  // palette index of each layer's pen
    int useRgb;
    int red;        // the red pen's RGB red (layer 3)
    int fill1, fill2;
    int fillSet;
  } cases[] = {
      {"paper", 0, 1, 0, 0, {0, 0, 4}, 1, 200, 10, 12, FILLSET_PRINT},
      {"paper dark field", 0, 1, 1, 0, {7, 15, 4}, 1, 200, 10, 12, FILLSET_PRINT},
      {"paper black and white", 0, 1, 0, 1, {0, 0, 4}, 1, 0, 10, 12, FILLSET_PRINT},
      {"bitmap", 0, 0, 0, 0, {0, 0, 4}, 1, 200, 10, 12, FILLSET_SCREEN},
      {"clipboard", 1, 0, 0, 0, {0, 0, 4}, 0, -1, 9, 11, FILLSET_SCREEN},
      {"clipboard dark field", 1, 0, 1, 0, {7, 15, 4}, 0, -1, 9, 11, FILLSET_SCREEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prn.clip = c.clip;
    Prn.direct = c.direct;
    Prn.darkField = c.dark;
    Prn.bw = c.bw;
    MainSetup.prnbw = 1000;
    StoreReset();
    for (int l = 1; l <= 3; ++l) AddBox(l, -400 + 200 * l, 0, -300 + 200 * l, 100);
    canvas.ops.clear();
    PrintBegin(Plan());
    PrintDraw(-1);
    PrintEnd();
    auto polys = Ops(REC_POLYGON);
    ASSERT_EQ(polys.size(), 3u);
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(polys[l]->paint.colour, c.colour[l]) << l;
      EXPECT_EQ(polys[l]->paint.useRgb, c.useRgb) << l;
      EXPECT_EQ(polys[l]->paint.fillSet, c.fillSet) << l;
      EXPECT_EQ(polys[l]->paint.mix, CANVAS_MIX_MASKMERGE) << l;
    }
    if (c.red >= 0) {
      EXPECT_EQ(polys[2]->paint.r, c.red);
    }
    EXPECT_EQ(polys[0]->paint.fill, c.fill1);
    EXPECT_EQ(polys[1]->paint.fill, c.fill2);
  }
  // The screen afterwards is as before the print.
  canvas.ops.clear();
  DrawAll(0);
  auto polys = Ops(REC_POLYGON);
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[0]->paint.colour, 7);
  EXPECT_EQ(polys[0]->paint.fill, 9);
  EXPECT_EQ(polys[0]->paint.useRgb, 0);
}

// A current cell with its own layer-1 box over an instance of a cell with a
// layer-2 box and a layer-3 box: the whole walk draws the instance first,
// the layer passes draw layer by layer.
struct SortFixture : PrintFixture {
  void SetUp() override {
    PrintFixture::SetUp();
    WriteCell("LOW", 1, 0, 0, 300, 300, {{2, 0, 0, 300, 300}, {3, 0, 0, 100, 100}}, {});
    WriteCell("TOP", 2, -100, -100, 300, 300, {{1, -100, -100, 200, 200}}, {{"LOW", 0, 0, 0}});
    TableCell("LOW", 1, 0, 0, 300, 300, 2, 0);
    int top = TableCell("TOP", 2, -100, -100, 300, 300, 1, 1);
    ASSERT_EQ(CellObjLoad(top), 0);
    ASSERT_EQ(CellInstLoad(top, 0), 0);
    Store.currentCell = top;
    for (int n = 1; n <= 3; ++n) MainSetup.attr[n - 1] = {n, 13, 0};
    Prn.clip = 1;
    MainSetup.prnbw = 1000;
  }
  // Layer colours of the filled boxes in drawing order.
  std::vector<int> Order() {
    std::vector<int> out;
    for (const RecOp& op : canvas.ops)
      if (op.kind == REC_POLYGON) out.push_back(op.paint.colour);
    return out;
  }
};

TEST_F(SortFixture, LayerSortDrawsEachVisibleLayerInItsOwnPass) {
  struct Case {
    const char* what;
    int sort;
    int viewAll;
    std::vector<int> order;
  } cases[] = {
      {"none", LAYER_SORT_NONE, 1, {2, 3, 1}},
      {"ascending", LAYER_SORT_UP, 1, {1, 2, 3}},
      {"descending", LAYER_SORT_DOWN, 1, {3, 2, 1}},
      // Layer 2 left out of the view set: its pass is not run.
      {"ascending, layers 1 and 3 shown", LAYER_SORT_UP, 0, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prn.layerSort = c.sort;
    LyrView.viewOverride = c.viewAll;
    LayerViewReset();
    LyrView.viewOverride = c.viewAll;
    if (!c.viewAll) {
      LyrView.scratch = LayerSet();
      LyrMaskSet(1);
      LyrMaskSet(3);
      LyrView.view = LyrView.scratch;
    }
    canvas.ops.clear();
    PrintBegin(Plan());
    PrintDraw(-1);
    PrintEnd();
    EXPECT_EQ(Order(), c.order);
    // The count traced after a print covers every pass, not just the last.
    EXPECT_EQ(Rd.boxesDrawn, (int64_t)c.order.size());
    EXPECT_EQ(Rw.singleLayer, 0);
  }
  // The current cell is back in the store, and an edit after the print is
  // drawn as it stands: the index the print used follows the edit. The own box moves
  // to layer 3, which is not shown.
  EXPECT_EQ(Store.heldCell, Store.currentCell);
  int32_t* r = StoreBoxRec(1);
  ASSERT_NE(r, nullptr);
  r[0] = (int32_t)(((uint32_t)r[0] & ~(uint32_t)FLAG_LAYER_MASK) | 3u);
  LyrView.viewOverride = 0;
  LyrView.scratch = LayerSet();
  LyrMaskSet(1);
  LyrMaskSet(2);
  LyrView.view = LyrView.scratch;
  canvas.ops.clear();
  DrawAll(0);
  EXPECT_EQ(Order(), (std::vector<int>{2}));
}

// A cell large enough for the index's grid, seen in part: each layer pass
// draws what the whole walk draws on that layer, in the same order.
TEST_F(PrintFixture, LayerPassesOfAGriddedCellSeenInPartDrawTheWholeWalksBoxes) {
  for (int32_t j = 0; j < 30; ++j)
    for (int32_t i = 0; i < 30; ++i) {
      int32_t* r = StoreBoxRec(++Store.boxCount);
      r[0] = 1 + (i + 2 * j) % 3;
      r[1] = i * 100;
      r[2] = j * 100;
      r[3] = i * 100 + 80;
      r[4] = j * 100 + 80;
    }
  int flat = TableCell("FLAT", 1, 0, 0, 2980, 2980, 900, 0);
  Store.currentCell = Store.heldCell = flat;
  View(700, 900, 1000);
  Prn.clip = 1;
  MainSetup.prnbw = 1000;
  auto print = [&](int sort) {
    Prn.layerSort = sort;
    canvas.ops.clear();
    PrintBegin(Plan());
    PrintDraw(-1);
    PrintEnd();
    std::vector<std::vector<int>> out;
    for (const RecOp* op : Ops(REC_POLYGON)) {
      std::vector<int> v{op->paint.colour};
      for (const CanvasPt& p : op->pts) v.insert(v.end(), {p.x, p.y});
      out.push_back(v);
    }
    return out;
  };
  auto whole = print(LAYER_SORT_NONE);
  ASSERT_GT(whole.size(), 50u);
  ASSERT_LT(whole.size(), 400u);  // only part of the cell is in view
  std::stable_sort(whole.begin(), whole.end(), [](const std::vector<int>& a, const std::vector<int>& b) { return a[0] < b[0]; });
  EXPECT_EQ(print(LAYER_SORT_UP), whole);
  EXPECT_EQ(Rd.boxesDrawn, (int64_t)whole.size());
}

// Placements of a cell with a large box on layer 2 and a small one on
// layer 3, some out of view: a layer pass that finds nothing to paint in
// the placed cell stops at the index, and paints, counts and notes the
// smallest size as the walk of every record does.
TEST_F(PrintFixture, LayerPassesOverPlacementsMatchTheWalkOfEveryRecord) {
  WriteCell("LOW", 1, 0, 0, 300, 300, {{2, 0, 0, 300, 300}, {3, 0, 0, 5, 5}}, {});
  std::vector<TlcInst> insts;
  for (int i = 0; i < 12; ++i) insts.push_back({"LOW", i % 8, 400 * i, 0});
  insts.push_back({"LOW", 0, 90000, 0});
  WriteCell("TOP", 2, -100, -100, 90300, 300, {{1, -100, -100, 200, 200}}, insts);
  TableCell("LOW", 1, 0, 0, 300, 300, 2, 0);
  int top = TableCell("TOP", 2, -100, -100, 90300, 300, 1, (int)insts.size());
  ASSERT_EQ(CellObjLoad(top), 0);
  ASSERT_EQ(CellInstLoad(top, 0), 0);
  Store.currentCell = top;
  View(2000, 0, 10000);  // the small-object size is 10: the layer-3 boxes are small
  Prn.clip = 1;
  MainSetup.prnbw = 1000;
  // Layers 2 and 3 shown: the smallest size is the last pass's.
  LyrView.viewOverride = 0;
  LyrView.scratch = LayerSet();
  LyrMaskSet(2);
  LyrMaskSet(3);
  LyrView.view = LyrView.scratch;
  struct Case {
    int sort;
    int32_t smallest;
  } const kCases[] = {{LAYER_SORT_UP, 5}, {LAYER_SORT_DOWN, 300}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sort);
    Printed every = PrintRecorded(c.sort, 0), indexed = PrintRecorded(c.sort, 1);
    ASSERT_GT(every.ops.size(), 12u);
    EXPECT_EQ(indexed.ops, every.ops);
    EXPECT_EQ(indexed.boxes, every.boxes);
    EXPECT_EQ(indexed.insts, every.insts);
    EXPECT_EQ(indexed.insts, 2 * 12);
    EXPECT_EQ(indexed.smallest, every.smallest);
    EXPECT_EQ(indexed.smallest, c.smallest);
  }
  DrawIdx.enabled = 1;
}

// Placements of two cells of objects, each with only a small box on the
// other's layer, taken by turns, with and without a placement of a cell that
// places one of them: the passes after the first go over the placements of
// a cell blank on their layer from the first pass's note, and (with no
// deeper cell) load nothing; they paint, count and note sizes as the walk
// of every record does, and the current cell is in the store after them.
TEST_F(PrintFixture, LayerPassesOverMixedPlacementsMatchTheWalkOfEveryRecord) {
  WriteCell("LOWA", 1, 0, 0, 300, 300, {{2, 0, 0, 300, 300}, {3, 0, 0, 5, 5}}, {});
  WriteCell("LOWB", 1, 0, 0, 300, 300, {{3, 0, 0, 300, 300}, {2, 0, 0, 4, 4}}, {});
  WriteCell("MID", 2, 0, 0, 300, 300, {{4, 0, 0, 300, 300}}, {{"LOWB", 0, 0, 0}});
  TableCell("LOWA", 1, 0, 0, 300, 300, 2, 0);
  TableCell("LOWB", 1, 0, 0, 300, 300, 2, 0);
  TableCell("MID", 2, 0, 0, 300, 300, 1, 1);
  View(3000, 0, 10000);  // the small-object size is 10
  Prn.clip = 1;
  MainSetup.prnbw = 1000;
  struct Case {
    const char* what;
    int mid, sort;
    std::vector<int> shown;
  } const kCases[] = {
      {"two cells, ascending", 0, LAYER_SORT_UP, {2, 3}},
      {"two cells, descending", 0, LAYER_SORT_DOWN, {2, 3, 4}},
      {"with a deeper cell, ascending", 1, LAYER_SORT_UP, {2, 3, 4}},
      {"with a deeper cell, descending", 1, LAYER_SORT_DOWN, {3, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string name = c.mid ? "TOPM" : "TOPA";
    std::vector<TlcInst> insts;
    for (int i = 0; i < 15; ++i)
      insts.push_back({c.mid && i % 3 == 2 ? "MID" : i % 2 ? "LOWB" : "LOWA", i % 8, 400 * i, 0});
    insts.push_back({"LOWA", 0, 90000, 0});  // out of view
    WriteCell(name, 3, -100, -100, 90300, 300, {{1, -100, -100, 200, 200}}, insts);
    int top = TableCell(name, 3, -100, -100, 90300, 300, 1, (int)insts.size());
    ASSERT_EQ(CellObjLoad(top), 0);
    ASSERT_EQ(CellInstLoad(top, 0), 0);
    Store.currentCell = top;
    LyrView.viewOverride = 0;
    LyrView.scratch = LayerSet();
    for (int l : c.shown) LyrMaskSet(l);
    LyrView.view = LyrView.scratch;
    Printed every = PrintRecorded(c.sort, 0), noted = PrintRecorded(c.sort, 1);
    DrawIdx.enabled = 1;
    ASSERT_GT(every.ops.size(), 15u);
    EXPECT_EQ(noted.ops, every.ops);
    EXPECT_EQ(noted.boxes, every.boxes);
    EXPECT_EQ(noted.insts, every.insts);
    // Each in view, and the placement inside each MID.
    EXPECT_EQ(noted.insts, (int64_t)((15 + 5 * c.mid) * c.shown.size()));
    EXPECT_EQ(noted.smallest, every.smallest);
    EXPECT_EQ(Store.heldCell, top);
    ASSERT_EQ(Store.boxCount, 1);
    const int32_t* own = StoreBoxRead(1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own[1], -100);
    EXPECT_EQ(Rw.passCell.size(), 0u);
  }
}

TEST_F(PrintFixture, MarkersOnTheBitmapTargetsOnly) {
  Rd.togs |= TOG_ORIGIN | TOG_VERTS;
  AddPath(1, 0, {{-100, 0}, {100, 0}});
  struct Case {
    const char* what;
    int clip, direct, dark;
    int markers;
    int originColour;
  } cases[] = {
      {"clipboard", 1, 0, 0, 3, 0},
      {"bitmap dark field", 0, 0, 1, 3, 15},
      {"direct", 0, 1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prn.clip = c.clip;
    Prn.direct = c.direct;
    Prn.darkField = c.dark;
    MainSetup.prnbw = 1000;
    canvas.ops.clear();
    PrintPlan p = Plan();
    PrintBegin(p);
    PrintDraw(-1);
    PrintEnd();
    auto marks = Ops(REC_MARKER);
    ASSERT_EQ((int)marks.size(), c.markers);
    if (!c.markers) continue;
    // The path's two vertices, then the origin marker at the view centre.
    EXPECT_EQ(marks[0]->image, MARKER_VERTEX);
    EXPECT_EQ(marks[1]->image, MARKER_LAST);
    const RecOp& o = *marks[2];
    EXPECT_EQ(o.image, MARKER_ORIGIN);
    EXPECT_EQ(o.paint.colour, c.originColour);
    EXPECT_EQ(o.pts[0].x, p.x0 - 7);
    EXPECT_EQ(o.pts[0].y, p.y0 - 6);
    double X, Y;
    PrintXformClip(p, -100, 0, &X, &Y);
    EXPECT_EQ(marks[0]->pts[0].x, (int)std::lround(X) + p.x0 - 7);
    EXPECT_EQ(marks[0]->pts[0].y, (int)std::lround(Y) + p.y0 - 3);
  }
}

TEST_F(PrintFixture, GridPrintsBlackDotsThroughThePageTransform) {
  MainSetup.dgrid[0] = 250;
  Prn.direct = 1;
  Prn.caps.dpiX = 300;  // above 200 dpi a dot is a block, 2 x 3 printing directly
  PrintPlan p = Plan();
  canvas.ops.clear();
  PrintBegin(p);
  PrintDraw(1);
  PrintEnd();
  auto dots = Ops(REC_DOT);
  ASSERT_FALSE(dots.empty());
  int found = 0;
  for (auto* d : dots) {
    EXPECT_EQ(d->paint.useRgb, 1);
    EXPECT_EQ(d->paint.r, 0);
    EXPECT_EQ(d->pts[1].x, 2);
    EXPECT_EQ(d->pts[1].y, 3);
    // The grid point (250, 250) lands where the transform puts it.
    double X, Y;
    PrintXformDirect(p, 250, 250, &X, &Y);
    found += d->pts[0].x == (int)std::lround(X) + p.x0 && d->pts[0].y == (int)std::lround(Y) + p.y0;
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
