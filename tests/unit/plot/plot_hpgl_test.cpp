// The HP-GL writer and the plot geometry: coordinates, clipping, segment
// streams, header and trailer.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace {

using HpglTest = PlotTest;

// A Main Setup of the given window on paper A, applied and computed.
void MainSetup(PlotState& st, const char* unit, const char* origin, const char* l, const char* b, const char* r,
           const char* t, const char* psc, const char* rot) {
  // The settings go in as typed texts; PaperApply then SetupApply turn them into numbers, and each
  // test calls PlotGeometry afterwards to compute from them.
  snprintf(st.physunit, sizeof st.physunit, "%s", unit);
  snprintf(st.set.v[PK_ORG], PLOT_TEXT, "%s", origin);
  const char* w[4] = {l, b, r, t};
  for (int k = 0; k < 4; ++k) snprintf(st.set.v[PK_WLF + k], PLOT_TEXT, "%s", w[k]);
  snprintf(st.set.v[PK_PSC], PLOT_TEXT, "%s", psc);
  snprintf(st.set.v[PK_ROT], PLOT_TEXT, "%s", rot);
  PaperApply(st);
  SetupApply(st);
}

// With the fixture's scale of 1000 database units per physical unit, 10000 units are 10 um. At
// plot scale 100 that is 1 mm of paper, 40 plotter units, and 10 mil at 100 is one inch, 1016
// units. With the centre origin, the middle of the 0..100 window (50000) lands on 0, and 60000
// lies 10 um beyond it, giving 40.
TEST_F(HpglTest, PointsReachPlotterUnitsToScale) {
  struct Case {
    const char* unit;
    const char* origin;
    double x;
    int want;
  } cases[] = {
      {"um", "L", 10000, 40},     // 10 um at plot scale 100: 1 mm of paper
      {"lam", "L", 10000, 40},
      {"mil", "L", 10000, 1016},  // 10 mils at 100: one inch
      {"MILS", "L", -10000, -1016},
      {"um", "C", 50000, 0},      // the window centre lands on 0
      {"um", "C", 60000, 40},
  };
  // The window is square and unturned, so PlotX and PlotY of the same value must agree, and one
  // expected number checks both.
  for (const Case& c : cases) {
    MainSetup(st, c.unit, c.origin, "0", "0", "100", "100", "100", "N");
    ASSERT_EQ(PlotGeometry(st), 0) << c.unit;
    EXPECT_EQ(PlotX(st, c.x), c.want) << c.unit << " " << c.origin << " " << c.x;
    EXPECT_EQ(PlotY(st, c.x), c.want) << c.unit << " " << c.origin << " " << c.x;
  }
}

// The largest scale is the smaller of the two fits. In um, 10 inches over 100 um gives 254000 /
// 100 = 2540 and 7.5 inches over 50 um gives 3810, so 2540. In mils, 10 / 0.1 = 100 against 7.5 /
// 0.05 = 150, so 100.
TEST_F(HpglTest, MaxScaleFillsThePaperExactly) {
  // Paper A, border 0.5: a 10 x 7.5 inch area; a 100 x 50 um window.
  MainSetup(st, "um", "L", "0", "0", "100", "50", "100", "N");
  ASSERT_EQ(PlotGeometry(st), 0);
  EXPECT_NEAR(st.geom.maxScale, 2540, 1e-6);
  // Plotting at exactly that scale must make the window's full width, 100000 database units, span
  // the paper area from p1x to p2x.
  snprintf(st.set.v[PK_PSC], PLOT_TEXT, "2540");
  ASSERT_EQ(PlotGeometry(st), 0);
  EXPECT_EQ(PlotX(st, 100000), st.geom.p2x - st.geom.p1x);
  MainSetup(st, "mil", "L", "0", "0", "100", "50", "100", "N");
  ASSERT_EQ(PlotGeometry(st), 0);
  EXPECT_NEAR(st.geom.maxScale, 100, 1e-9);
  // Turned, the window's height runs along the paper's width.
  MainSetup(st, "um", "L", "0", "0", "100", "50", "100", "Y");
  ASSERT_EQ(PlotGeometry(st), 0);
  EXPECT_NEAR(st.geom.maxScale, std::min(254000.0 / 50, 254000.0 * 0.75 / 100), 1e-6);
}

// Equal left and right (5 and 5) give a window with no area and result 2; an unknown unit is
// refused with result 1.
TEST_F(HpglTest, RefusedGeometries) {
  MainSetup(st, "um", "L", "5", "0", "5", "100", "100", "N");
  EXPECT_EQ(PlotGeometry(st), 2);
  EXPECT_FALSE(st.geom.valid);
  EXPECT_EQ(Messages().back(), "Null Draw Window ... Window Must Have Area!");
  MainSetup(st, "inch", "L", "0", "0", "100", "100", "100", "N");
  EXPECT_EQ(PlotGeometry(st), 1);
  EXPECT_EQ(Messages().back(), "Drawing Physical Units must be \"um\", \"mil\", \"mils\" or \"lam\"");
}

// Max Scale refuses what Go refuses, each with its own message, and keeps
// the scale text as it was; a usable window still fits the paper.
TEST_F(HpglTest, MaxScaleRefusesANullWindowAndNoDrawingScale) {
  // Each refusal returns 1, leaves the geometry invalid and keeps the scale text at 123., the
  // short form of the typed 123, instead of writing a max scale there.
  struct Case {
    const char *l, *r;
    double scale;
    const char* message;  // nullptr: the scale is set
  } cases[] = {
      {"5", "5", 1000, "Null Draw Window ... Window Must Have Area!"},
      {"5", "5.0000001", 1000, "Null Draw Window ... Window Must Have Area!"},  // equal in database units
      {"0", "100", 0, "Drawing Scale must be Greater than 0 ... Can't Continue"},
      {"0", "0", 0, "Drawing Scale must be Greater than 0 ... Can't Continue"},
      {"0", "100", -1000, "Drawing Scale must be Greater than 0 ... Can't Continue"},
      // A window from a settings file beyond every database coordinate.
      {"1e90", "2e90", 1000, "Draw Window is Out of Range ... Window Must Lie within +/-2147483.65 um"},
      {"-1e90", "100", 1000, "Draw Window is Out of Range ... Window Must Lie within +/-2147483.65 um"},
      {"0", "2147483.648", 1000, "Draw Window is Out of Range ... Window Must Lie within +/-2147483.65 um"},
      {"0", "100", 1000, nullptr},
  };
  // At scale 1000, 5.0000001 um is 5000.0001 database units, the same whole unit as 5, so that
  // window is still null. 2147483.648 um would be 2147483648 units, one past the largest 32-bit
  // value. The good case fits 100 x 50 um, giving 2540.
  for (const Case& c : cases) {
    // A fresh recording for each case, so Messages() holds only this case's single message.
    HostRecordInstall();
    MainSetup(st, "um", "L", c.l, "0", c.r, "50", "123", "N");
    st.scale = c.scale;
    int got = PlotMaxScale(st);
    if (!c.message) {
      EXPECT_EQ(got, 0);
      EXPECT_STREQ(st.set.v[PK_PSC], "2540.");
      EXPECT_TRUE(Messages().empty());
      continue;
    }
    EXPECT_EQ(got, 1) << c.l << " " << c.r << " " << c.scale;
    EXPECT_FALSE(st.geom.valid);
    EXPECT_STREQ(st.set.v[PK_PSC], "123.");
    // One message, the one for this fault.
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.l << " " << c.r << " " << c.scale;
    EXPECT_EQ(HostRecordGet().messages[0].captionKind, HOST_CAP_ERROR);
  }
}

// At plot scale 100, the window 10..110 x 20..70 um is 40..440 x 80..280 plotter units. The turn
// maps (x, y) to (-y, x), and the corners are then ordered so that x runs -280..-80 and y runs
// 40..440.
TEST_F(HpglTest, RotatedInputWindowKeepsItsCornersInOrder) {
  MainSetup(st, "um", "L", "10", "20", "110", "70", "100", "Y");
  ASSERT_EQ(PlotGeometry(st), 0);
  // Unturned: (40, 80) - (440, 280); a quarter turn counter-clockwise.
  EXPECT_EQ(st.geom.iw[0], -280);
  EXPECT_EQ(st.geom.iw[1], 40);
  EXPECT_EQ(st.geom.iw[2], -80);
  EXPECT_EQ(st.geom.iw[3], 440);
}

// Values beyond +/-32767 are clamped and fractions are cut toward zero, so -12.9 gives -12.
// 32767.9 lies above the bound and counts as clipped even though it ends at 32767, making three of
// the four.
TEST_F(HpglTest, ClippedValuesWarnOnceAndAreCounted) {
  EXPECT_EQ(ClipUnits(st, 40000), 32767);
  EXPECT_EQ(ClipUnits(st, -40000), -32767);
  EXPECT_EQ(ClipUnits(st, -12.9), -12);
  EXPECT_EQ(ClipUnits(st, 32767.9), 32767);
  EXPECT_EQ(st.out.clipped, 3);
  // Three clips give only one message box; clearing clipWarned lets the next clip warn again, this
  // time naming the lower bound.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(HostRecordGet().messages[0].caption, "Plot Units Clipped ...");
  st.out.clipWarned = 0;
  ClipUnits(st, -40000);
  EXPECT_EQ(Messages().back(),
            "Too Many Plotter Units for Paper Size or Origin !\n\nPlot Units were less than -32767\n\nUnits will be "
            "clipped to -32767");
}

// The turned case maps (x, y) to (-y, x): (100, 0) becomes (0, 100) and (100, 50) becomes (-50,
// 100). LT3,1.5 takes lineType 3 and the fixture's dash length; FT3,101.60,45 takes the fixture's
// fill spacing and the angle. A differing wantPen writes SP2 first. A filled box draws RA to its
// far corner, then ER with its edge lengths, 30 - 10 = 20.
TEST_F(HpglTest, SegmentStreams) {
  struct Case {
    const char* name;
    int rot, pen, wantPen, dash, fill, solid, angle, kind;
    double x1, y1, x2, y2;
    const char* want;
  } cases[] = {
      {"line", 0, 1, 1, 0, 0, 0, 0, SEG_LINE, 10, 20, 30, 40, "PU;LT;PA10,20;PD;PA30,40;"},
      {"turned line", 1, 1, 1, 0, 0, 0, 0, SEG_LINE, 100, 0, 100, 50, "PU;LT;PA0,100;PD;PA-50,100;"},
      {"dashed", 0, 1, 1, 1, 0, 0, 0, SEG_LINE, 1, 2, 3, 4, "PU;LT3,1.5;PA1,2;PD;PA3,4;"},
      {"hatched box on a new pen", 0, 1, 2, 0, 1, 0, 45, SEG_RECT, 10, 20, 30, 40,
       "SP2;LT;FT3,101.60,45;PU;PA10,20;PD;RA30,40;LT;LT;PU;PA10,20;PD;ER20,20;"},
      {"solid box", 0, 2, 2, 0, 1, 1, 0, SEG_RECT, 0, 0, 5, 6, "LT;PT0.2;FT2;PU;PA0,0;PD;RA5,6;LT;LT;PU;PA0,0;PD;ER5,6;"},
      {"box outline", 0, 2, 2, 0, 0, 0, 0, SEG_RECT, 0, 0, 5, 6, "LT;PU;PA0,0;PD;ER5,6;"},
      {"clipped", 0, 1, 1, 0, 0, 0, 0, SEG_LINE, 40000, 0, -40000, 1, "PU;LT;PA32767,0;PD;PA-32767,1;"},
  };
  for (const Case& c : cases) {
    out.clear();
    st.set.rot = c.rot;
    // pts is the solid fill's pen thickness, written as PT0.2. Every case sets each operand again
    // because SegmentOut reads them all.
    st.set.pts = 0.2;
    st.out.pen = c.pen;
    st.out.wantPen = c.wantPen;
    st.out.dash = c.dash;
    st.out.lineType = 3;
    st.out.fill = c.fill;
    st.out.solid = c.solid;
    st.out.angle = c.angle;
    st.out.lastX = st.out.lastY = 0;
    st.out.x1 = c.x1;
    st.out.y1 = c.y1;
    st.out.x2 = c.x2;
    st.out.y2 = c.y2;
    SegmentOut(st, c.kind);
    EXPECT_EQ(out, c.want) << c.name;
    // After rotation and clipping, the segment's own operands must come back unchanged, so callers
    // can reuse them.
    EXPECT_EQ(st.out.x1, c.x1) << c.name << ": operands restored";
  }
  // A line that starts where the last ended keeps the pen down.
  out.clear();
  st.set.rot = 0;
  st.out.dash = 0;
  st.out.lastX = 5;
  st.out.lastY = 6;
  st.out.x1 = 5;
  st.out.y1 = 6;
  st.out.x2 = 7;
  st.out.y2 = 8;
  SegmentOut(st, SEG_LINE);
  // PU is left out, so the pen stays down from the previous line, though the start point is still
  // written.
  EXPECT_EQ(out, "LT;PA5,6;PD;PA7,8;");
}

// Plotter units (whole numbers after clipping) are written by the commands'
// own digit writer: signs, the clip bounds and a box edge twice their size.
TEST_F(HpglTest, CoordinatesInEveryCommand) {
  // ER writes a size, so a box from -32767 to v has size v + 32767: 0 for -32767 and 65534 for
  // 32767, twice the clip bound, yet written in full.
  const double values[] = {-32767, -1000, -1, 0, 9, 10, 32767};
  for (double v : values) {
    char want[64];
    snprintf(want, sizeof want, "%.0f,%.0f", v, v);
    char wantEr[64];  // the box from -32767 to v: ER gives the size
    snprintf(wantEr, sizeof wantEr, "ER%.0f,%.0f;", v + 32767, v + 32767);
    for (int kind : {SEG_LINE, SEG_RECT, SEG_POLY_START, SEG_POLY_POINT}) {
      out.clear();
      st.set.rot = 0;
      st.out.pen = st.out.wantPen = 1;
      st.out.dash = st.out.fill = 0;
      st.out.lastX = st.out.lastY = 0;
      st.out.x1 = st.out.y1 = -32767;
      st.out.x2 = st.out.y2 = v;
      SegmentOut(st, kind);
      const char* w = kind == SEG_RECT ? wantEr : want;
      EXPECT_NE(out.find(w), std::string::npos) << "value " << v << " kind " << kind << ": " << out;
      // A polygon point writes only its second corner, so only the other kinds must show the move
      // to the first corner.
      if (kind != SEG_POLY_POINT) {
        EXPECT_NE(out.find("PA-32767,-32767"), std::string::npos) << out;
      }
    }
  }
}

// n is the last vertex index, so five points are given. The fifth equals the first, which makes
// the polygon closed, so PM2 ends polygon mode and FP fills it before EP edges it.
TEST_F(HpglTest, ClosedPolygonWithSolidFill) {
  st.set.pts = 0.2;
  st.out.pen = st.out.wantPen = 1;
  st.out.fill = st.out.solid = 1;
  const int64_t xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
  for (int k = 0; k < 5; ++k) {
    st.walk.x[k] = xs[k];
    st.walk.y[k] = ys[k];
  }
  st.walk.n = 4;
  PolyDraw(st);
  EXPECT_EQ(out, "PU;PA0,0;PM0;PD10,0,10,10,0,10,0,0;PU;PM2;LT;PT0.2;FT2;FP;LT;EP;");
  // Without its closing vertex it is open: no fill, and retraced back.
  out.clear();
  // With n at 3, the last point (0, 10) differs from the first, so the polygon is open: it gets no
  // fill, and with ret set it is drawn back to its start. openPoly is left cleared.
  st.walk.n = 3;
  st.set.ret = 1;
  PolyDraw(st);
  EXPECT_EQ(out, "PU;PA0,0;PM0;PD10,0,10,10,0,10,10,10,10,0,0,0;PU;PM2;LT;EP;");
  EXPECT_EQ(st.out.openPoly, 0);
}

// The letters ESC become the escape byte. In ESCESC only the first is replaced and the second
// stays as letters; %E;ES, holding no whole ESC, passes through unchanged.
TEST_F(HpglTest, ControlCodes) {
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"ESC.(ESC.I81;;17:", "\x1b.(\x1b.I81;;17:"},
      {"ESCESC", "\x1b" "ESC"},
      {"%E;ES", "%E;ES"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buf[PLOT_TEXT];
    ControlCodes(c.in, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), c.want) << c.in;
  }
  // A text longer than the buffer is cut, here to 255 characters plus its terminator.
  std::string longText(400, 'x');
  char buf[PLOT_TEXT];
  ControlCodes(longText.c_str(), buf, sizeof buf);
  EXPECT_EQ(strlen(buf), 255u);
}

// A speed of 200 is beyond the limit and becomes 127.; ParamsApply runs before the header so that
// the clamped value is the one written.
TEST_F(HpglTest, HeaderAndTrailer) {
  snprintf(st.set.v[PK_VEL], PLOT_TEXT, "200");
  snprintf(st.set.v[PK_INI], PLOT_TEXT, "ESC.Y");
  snprintf(st.set.v[PK_FIN], PLOT_TEXT, "ESC.Z");
  ParamsApply(st);
  EXPECT_STREQ(st.set.v[PK_VEL], "127.");
  MainSetup(st, "um", "L", "0", "0", "100", "50", "100", "N");
  ASSERT_EQ(PlotGeometry(st), 0);
  HeaderWrite(st);
  // IP is paper A's area inside a 0.5 inch border at 1016 units per inch: 508 for 0.5, 10668 for
  // 10.5 and 8128 for 8. IW is the 100 x 50 um window at plot scale 100, 400 x 200 units.
  EXPECT_EQ(out, "\x1b.YIN;IP508,508,10668,8128;IW0,0,400,200;VS127.0;SC;");
  out.clear();
  // The trailer lifts the pen, resets the line type and puts the pen away with SP0, then writes
  // the finishing string with its ESC turned into the escape byte.
  TrailerWrite(st);
  EXPECT_EQ(out, "PU;LT;SP0;\x1b.Z");
}

}  // namespace
