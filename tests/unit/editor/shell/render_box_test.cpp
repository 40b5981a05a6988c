// Boxes, the guard-band clip, the small-object cut, colours of selection
// and printing, and the fixed tables.
#include <string>

#include "objmarks.h"
#include "orient.h"
#include "palette.h"
#include "render_fixture.h"

namespace {

TEST_F(RenderFixture, BoxIsFourEdgesThenItsFill) {
  MainSetup.attr[3] = {4, 5, 0};
  AddBox(4, -100, -50, 100, 50);
  DrawBox(1, -1);
  ASSERT_EQ(canvas.ops.size(), 5u);
  // left, bottom, right, top
  const int want[4][4] = {{400, 550, 400, 450}, {400, 550, 600, 550}, {600, 550, 600, 450}, {400, 450, 600, 450}};
  for (int i = 0; i < 4; ++i) {
    const RecOp& op = canvas.ops[i];
    EXPECT_EQ(op.kind, REC_LINE);
    EXPECT_EQ(op.paint.colour, 4);
    EXPECT_EQ(op.pts[0].x, want[i][0]);
    EXPECT_EQ(op.pts[0].y, want[i][1]);
    EXPECT_EQ(op.pts[1].x, want[i][2]);
    EXPECT_EQ(op.pts[1].y, want[i][3]);
  }
  const RecOp& fill = canvas.ops[4];
  EXPECT_EQ(fill.kind, REC_POLYGON);
  EXPECT_EQ(fill.paint.fill, 5);
  EXPECT_EQ(fill.paint.mix, CANVAS_MIX_MERGE);
  EXPECT_EQ(Rd.boxesDrawn, 1);
}

TEST_F(RenderFixture, SelectedEdgeIsSolidSelectionColourOnADashedLayer) {
  MainSetup.attr[0] = {1, 13, 3};
  AddBox(1, 0, 0, 100, 100, BOX_SEL_RIGHT);
  DrawBox(1, -1);
  auto lines = Ops(REC_LINE);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2]->paint.colour, 15);
  EXPECT_EQ(lines[2]->paint.style, 0);
  EXPECT_EQ(lines[0]->paint.colour, 1);
  EXPECT_EQ(lines[0]->paint.style, 3);
  // Solid fill copies its colour unless fills merge.
  EXPECT_EQ(Ops(REC_POLYGON)[0]->paint.mix, CANVAS_MIX_COPY);
}

TEST_F(RenderFixture, SelectionOnlyPassDrawsOnlySelectedEdgesWithoutFill) {
  AddBox(1, 0, 0, 100, 100, BOX_SEL_TOP | BOX_SEL_LEFT);
  DrawMarkedBoxes(1);
  auto lines = Ops(REC_LINE);
  ASSERT_EQ(lines.size(), 2u);
  for (auto* l : lines) EXPECT_EQ(l->paint.colour, 15);
  EXPECT_TRUE(Ops(REC_POLYGON).empty());
  EXPECT_EQ(Rd.selOnly, 0);
}

TEST_F(RenderFixture, PolygonOverAViewCornerKeepsItsFill) {
  // A triangle whose inside holds the top-left corner of the area while
  // none of its vertices is near it.
  AddPath(1, 0, {{-3000, 3000}, {3000, 3000}, {-3000, -3000}, {-3000, 3000}});
  DrawPathObj(1, -1);
  auto polys = Ops(REC_POLYGON);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_TRUE(PolyContains(*polys[0], 1, 1));
  EXPECT_TRUE(PolyContains(*polys[0], 400, 100));
  EXPECT_FALSE(PolyContains(*polys[0], 900, 900));
  for (auto& p : polys[0]->pts) {
    EXPECT_GE(p.x, -2);
    EXPECT_LE(p.x, 1002);
    EXPECT_GE(p.y, -2);
    EXPECT_LE(p.y, 1002);
  }
  // Edges off the area are left out; the two that cross it are cut.
  for (auto* l : Ops(REC_LINE))
    for (auto& p : l->pts) {
      EXPECT_GE(p.x, -2);
      EXPECT_LE(p.x, 1002);
    }
}

TEST_F(RenderFixture, ObjectsOffTheViewAreMarkedInTheOwnPass) {
  AddBox(1, 5000, 5000, 5100, 5100);
  Rd.ownFull = 1;
  DrawBox(1, -1);
  EXPECT_TRUE(canvas.ops.empty());
  EXPECT_TRUE((uint32_t)StoreBoxGet(0, 1) & OBJ_MARKED);
  View(5000, 5000, 1000);
  DrawBox(1, -1);
  EXPECT_FALSE((uint32_t)StoreBoxGet(0, 1) & OBJ_MARKED);
  EXPECT_EQ(Ops(REC_POLYGON).size(), 1u);
}

TEST_F(RenderFixture, SmallObjectsAreCutAtTheDrawResolution) {
  View(0, 0, 1000, 100);  // small below 10 units
  AddBox(1, 0, 0, 9, 9);
  AddBox(1, 0, 0, 9, 10);
  AddPath(1, 0, {{0, 0}, {5, 5}});
  struct Case {
    int32_t n;
    bool path;
    size_t ops;
  } cases[] = {{1, false, 0}, {2, false, 5}, {1, true, 0}};
  for (const Case& c : cases) {
    canvas.ops.clear();
    if (c.path) DrawPathObj(c.n, -1);
    else DrawBox(c.n, -1);
    EXPECT_EQ(canvas.ops.size(), c.ops) << c.n << " " << c.path;
  }
  // The selection pass marks what it cut; Ctrl draws it.
  canvas.ops.clear();
  Rd.selOnly = 1;
  DrawBox(1, -1);
  Rd.selOnly = 0;
  ASSERT_EQ(canvas.ops.size(), 1u);
  EXPECT_EQ(canvas.ops[0].kind, REC_MARKER);
  EXPECT_EQ(canvas.ops[0].image, MARKER_SMALL);
  EXPECT_EQ(canvas.ops[0].paint.colour, 15);
  EXPECT_EQ(canvas.ops[0].pts[0].x, 500 - 7);
  EXPECT_EQ(canvas.ops[0].pts[0].y, 500 - 3);
  canvas.ops.clear();
  Rd.ctrl = 1;
  DrawBox(1, -1);
  EXPECT_EQ(canvas.ops.size(), 5u);
  EXPECT_EQ(Rd.smallest, 5);  // the path's 5 x 5 extent
}

TEST_F(RenderFixture, EraseDrawsInTheBackgroundColour) {
  AddBox(1, 0, 0, 100, 100);
  BoxErase(1);
  ASSERT_FALSE(canvas.ops.empty());
  for (const RecOp& op : canvas.ops) EXPECT_EQ(op.paint.colour, 0);
  EXPECT_EQ(Ops(REC_POLYGON)[0]->paint.mix, CANVAS_MIX_MASKNOT);
  EXPECT_EQ(Rd.erasePass, 0);
}

TEST_F(RenderFixture, PrintingMapsColoursAndExchangesHatches) {
  struct Case {
    int printing, clip, bw, dark, colour;
    int wantColour, useRgb, r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 15, 15, 0, 0, 0, 0},        // screen: palette index
      {1, 0, 0, 0, 15, 0, 1, 0, 0, 0},         // white prints black
      {1, 0, 0, 0, 7, 0, 1, 0, 0, 0},          // so does light grey
      {1, 0, 0, 1, 15, 15, 1, 255, 255, 255},  // unless dark field
      {1, 0, 0, 0, 9, 9, 1, 0, 0, 255},        // the printer's own blue
      {1, 0, 1, 0, 4, 4, 1, 0, 0, 0},          // black and white
      {1, 0, 1, 1, 4, 4, 1, 255, 255, 255},    // white on dark field
      {1, 1, 0, 0, 9, 9, 0, 0, 0, 0},          // clipboard: palette index
  };
  for (const Case& c : cases) {
    Rd.printing = c.printing;
    Rd.printClip = c.clip;
    Rd.printBW = c.bw;
    Rd.darkField = c.dark;
    CanvasPaint p = DrawPaint(c.colour, 0, 0);
    EXPECT_EQ(p.colour, c.wantColour) << c.colour;
    EXPECT_EQ(p.useRgb, c.useRgb) << c.colour;
    if (p.useRgb) {
      EXPECT_EQ(p.r, c.r);
      EXPECT_EQ(p.g, c.g);
      EXPECT_EQ(p.b, c.b);
    }
  }
  MainSetup.attr[0].fill = 9;
  MainSetup.attr[1].fill = 12;
  Rd.printing = 1;
  Rd.printClip = 0;
  EXPECT_EQ(LyrFillIndex(1), 10);
  EXPECT_EQ(LyrFillIndex(2), 11);
  Rd.printClip = 1;
  EXPECT_EQ(LyrFillIndex(1), 9);
  Rd.printing = 0;
  Rd.solidFillOvr = 1;
  EXPECT_EQ(LyrFillIndex(1), 13);
  Rd.noFillOvr = 1;
  EXPECT_EQ(LyrFillIndex(1), 0);
}

TEST_F(RenderFixture, TablesHoldTheirValues) {
  EXPECT_EQ(PaletteRgb[9][0], 32);
  EXPECT_EQ(PrinterRgbDefault[9].r, 0);
  EXPECT_EQ(PrinterRgbDefault[9].b, 255);
  for (int i = 0; i < PAL_COLOURS; ++i)
    if (i != 9) {
      EXPECT_EQ(PrinterRgbDefault[i].r, PaletteRgb[i][0]) << i;
      EXPECT_EQ(PrinterRgbDefault[i].g, PaletteRgb[i][1]) << i;
      EXPECT_EQ(PrinterRgbDefault[i].b, PaletteRgb[i][2]) << i;
    }
  int n;
  const int* d = DashTable(4, &n);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(d[0], 10);
  EXPECT_EQ(d[5], 5);
  DashTable(5, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(FillPatternRows(FILLSET_SCREEN, 10)[1], 0x01);
  EXPECT_EQ(FillPatternRows(FILLSET_FINE, 10)[1], 0x11);
  EXPECT_EQ(FillPatternRows(FILLSET_FINE, 5)[2], 0x44);
  EXPECT_EQ(FillPatternBit(FILLSET_SCREEN, 9, 3, 3), 1);
  EXPECT_EQ(FillPatternBit(FILLSET_SCREEN, 9, 11, 3), 1);  // repeats every 8
  EXPECT_EQ(FillPatternBit(FILLSET_SCREEN, 9, 4, 3), 0);
  EXPECT_EQ(FillPatternBit(FILLSET_PRINT, 9, 12, 12), 1);
  EXPECT_EQ(FillPatternBit(FILLSET_PRINT, 11, 4, 12), 1);
  EXPECT_EQ(FillPatternBit(FILLSET_PRINT, 10, 15, 0), 1);
  EXPECT_EQ(FillPatternRows(FILLSET_PRINT, 5)[8], 0x10);
  EXPECT_EQ(FillPatternRows(FILLSET_PRINT, 6)[0], 0x10);
  EXPECT_EQ(FillPatternRows(FILLSET_PRINT, 1)[1], 0x80);
  EXPECT_EQ(FillPatternRows(FILLSET_PRINT, 1)[14], 0x80);
  EXPECT_EQ(FillPatternRows(FILLSET_PRINT, 14)[0], 0x00);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(FillPatternBit(FILLSET_PRINT, 13, x, y), 1);
}

}  // namespace

namespace {

TEST_F(RenderFixture, ExtremeCoordinatesAndSizesDrawWithinTheGuard) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  AddBox(1, lo, lo, hi, hi);
  AddBox(2, hi - 1, lo, hi, hi);
  AddPath(1, lo, {{lo, lo}, {hi, hi}, {lo, hi}});
  AddPath(2, hi, {{0, 0}, {hi, 0}});
  AddPath(3, 0, {{lo, 0}, {hi, 1}, {0, hi}, {lo, 0}});
  AddText(1, hi, 5, lo, hi, "ABCDEFGHIJ");
  AddText(2, lo, 3, 0, 0, "X");
  Rd.togs = 0;
  Rd.ownFull = 1;
  Rd.ctrl = 1;
  DrawLevelLayers(-1);
  // Instances at the far corners, turned.
  int c = TableCell("FAR", 1, lo, lo, hi, hi, 0, 0);
  int top = TableCell("TOPC", 2, 0, 0, 1, 1, 0, 0);
  Store.currentCell = Store.heldCell = top;
  AddInst(0, c, 7, hi, lo);
  AddInst(0, c, 2, lo, hi, 1);
  DrawAll(0);
  for (const RecOp& op : canvas.ops) {
    if (op.kind == REC_MARKER || op.kind == REC_DOT) continue;
    for (auto& p : op.pts) {
      EXPECT_GE(p.x, -2);
      EXPECT_LE(p.x, 1002);
      EXPECT_GE(p.y, -2);
      EXPECT_LE(p.y, 1002);
    }
  }
  EXPECT_FALSE(canvas.ops.empty());
}

}  // namespace

namespace {

bool SameOps(const std::vector<RecOp>& a, const std::vector<RecOp>& b, std::string* why) {
  if (a.size() != b.size()) {
    *why = "counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const RecOp &x = a[i], &y = b[i];
    const CanvasPaint &p = x.paint, &q = y.paint;
    bool same = x.kind == y.kind && x.pts.size() == y.pts.size() && p.colour == q.colour && p.useRgb == q.useRgb &&
                p.r == q.r && p.g == q.g && p.b == q.b && p.style == q.style && p.fill == q.fill &&
                p.fillSet == q.fillSet && p.mix == q.mix;
    for (size_t j = 0; same && j < x.pts.size(); ++j) same = x.pts[j].x == y.pts[j].x && x.pts[j].y == y.pts[j].y;
    if (!same) {
      *why = "op " + std::to_string(i);
      return false;
    }
  }
  return true;
}

}  // namespace

// A box is painted in one go (its corners taken to the device once); what
// reaches the canvas must be what painting its four edges and its fill one
// by one through the general clip gives, on views of any scale, placed in
// any orientation, selected or not, in and across the guard square, on the
// screen and on straight and turned pages.
TEST_F(RenderFixture, BoxPaintedWholeEqualsItsEdgesAndFillPaintedOneByOne) {
  srand(7);
  auto rnd = [](int lo, int hi) { return lo + rand() % (hi - lo + 1); };
  MainSetup.attr[0] = {1, 5, 0};
  MainSetup.attr[1] = {2, 0, 3};
  RecCanvas whole, apart;
  for (int trial = 0; trial < 4000; ++trial) {
    StoreReset();
    // screen, screen in the Wine mode, rotated print, selection-only pass,
    // straight print
    int mode = trial % 5;
    MainSetup.winemods = mode == 1;
    Rd.printing = Rd.printXf = mode == 2 || mode == 4;
    Rd.pm[0] = mode == 4 ? 0.37 : 0;
    Rd.pm[1] = mode == 4 ? 0 : -0.37;
    Rd.pm[2] = mode == 4 ? 0 : 0.37;
    Rd.pm[3] = mode == 4 ? 0.37 : 0;
    Rd.selOnly = mode == 3;
    DrawViewSet(rnd(-50, 50), rnd(-50, 50), rnd(100, 5000) + rnd(0, 999) / 1000.0, 0, 0, rnd(300, 1300),
                rnd(300, 1000), 1.0, 1000000, 200);
    int32_t l = rnd(-3000, 3000), b = rnd(-3000, 3000);
    uint32_t sel = (uint32_t)(rand() % 16) << 12;
    AddBox(1 + trial % 2, l, b, l + rnd(0, 2000), b + rnd(0, 2000), sel);
    int k = trial % 3 == 0 ? -1 : 0;
    const int* m = OrientMatrix[trial % 8];
    Rd.xf[0].a = m[0];
    Rd.xf[0].b = m[1];
    Rd.xf[0].c = m[2];
    Rd.xf[0].d = m[3];
    Rd.xf[0].ox = rnd(-500, 500);
    Rd.xf[0].oy = rnd(-500, 500);

    whole.ops.clear();
    DrawCanvasSet(RecCanvasMake(&whole));
    int64_t drawn = Rd.boxesDrawn;
    DrawBox(1, k);
    if (Rd.boxesDrawn == drawn) continue;  // off the view: nothing either way

    apart.ops.clear();
    DrawCanvasSet(RecCanvasMake(&apart));
    int save = Rd.xfLevel;
    Rd.xfLevel = k;
    int32_t r[5];
    for (int f = 0; f < 5; ++f) r[f] = StoreBoxGet(f, 1);
    double x[4], y[4];  // (l,b), (r,b), (r,t), (l,t) in the top cell
    DrawToTop(r[1], r[2], &x[0], &y[0]);
    DrawToTop(r[3], r[2], &x[1], &y[1]);
    DrawToTop(r[3], r[4], &x[2], &y[2]);
    DrawToTop(r[1], r[4], &x[3], &y[3]);
    int layer = (int)((uint32_t)r[0] & FLAG_LAYER_MASK), colour = LyrColour(layer), fill = LyrFillIndex(layer);
    CanvasPaint pen = DrawPaint(colour, LyrLineStyle(layer), fill), hit = DrawPaint(PAL_SELECT, 0, fill);
    const int edge[4][3] = {{0, 3, 0x8000}, {0, 1, 0x4000}, {1, 2, 0x2000}, {3, 2, 0x1000}};
    for (const auto& e : edge) {
      if ((uint32_t)r[0] & (uint32_t)e[2]) DrawLineTop(hit, x[e[0]], y[e[0]], x[e[1]], y[e[1]]);
      else if (!Rd.selOnly) DrawLineTop(pen, x[e[0]], y[e[0]], x[e[1]], y[e[1]]);
    }
    if (fill && !Rd.selOnly) DrawPolyTop(pen, x, y, 4);
    Rd.xfLevel = save;
    std::string why;
    ASSERT_TRUE(SameOps(whole.ops, apart.ops, &why)) << "trial " << trial << ": " << why;
  }
}

namespace {

int MarkedCount() {
  int n = 0;
  for (int32_t i = 1; i <= Store.boxCount; ++i) n += ((uint32_t)StoreBoxGet(0, i) & OBJ_MARKED) != 0;
  for (int32_t i = 1; i <= Store.pathCount; ++i) n += ((uint32_t)StorePathGet(0, i) & OBJ_MARKED) != 0;
  return n;
}

// The clear after a view change visits only what the display marked since
// the last one; whatever else may have set the bit makes it sweep again,
// and no mark survives either way.
TEST_F(RenderFixture, MarksClearedAfterEveryViewChangeWithoutSweepingForTheDisplaysOwn) {
  const int kBoxes = OBJ_MARK_NOTES + 10;  // one pass marks more than the notes hold
  for (int i = 0; i < kBoxes; ++i) AddBox(1, 5000 + i, 5000, 5100 + i, 5100);
  int32_t p = AddPath(1, 0, {{5000, 5000}, {5100, 5100}});
  int32_t t = AddText(1, 300, 0, 5000, 5000, "AB");
  Rd.ownFull = 1;
  Rd.togs &= ~(uint32_t)TOG_TEXTS;
  auto drawSome = [&](int boxes) {
    for (int i = 1; i <= boxes; ++i) DrawBox(i, -1);
    DrawPathObj(p, -1);
    DrawPathObj(t, -1);
  };
  ObjMarksClear();  // the records were just made: a sweep
  int64_t sweeps = ObjMarks.sweeps;
  struct Case {
    const char* what;
    int boxes;                 // drawn off the view, so marked
    void (*otherwise)();       // a mark set outside the display, or none
    int sweep;                 // the clear must visit every record
  } cases[] = {
      {"display marks a few", 3, nullptr, 0},
      {"display marks none", 0, nullptr, 0},
      {"display marks a few again", 5, nullptr, 0},
      {"a counted change marks one", 2, [] { StoreBoxSet((int32_t)((uint32_t)StoreBoxGet(0, 9) | OBJ_MARKED), 0, 9); }, 1},
      {"display marks more than the notes hold", OBJ_MARK_NOTES + 5, nullptr, 1},
      {"records changed otherwise", 4, [] { StoreObjChanged(); }, 1},
      {"a flags change marks one", 1, [] { StoreBoxFlagsRec(kBoxes)[0] |= OBJ_MARKED; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drawSome(c.boxes);
    if (c.otherwise) c.otherwise();
    ASSERT_GE(MarkedCount(), c.boxes + 2);
    ObjMarksClear();
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(ObjMarks.sweeps, sweeps + c.sweep);
    sweeps = ObjMarks.sweeps;
  }
}

}  // namespace
