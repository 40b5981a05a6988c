// The 3D view builder: settings, projection, levels, and whole runs in a
// drawing folder read back through the converters' TLC reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host_record.h"
#include "q3d.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satsetup.h"
#include "satutil.h"
#include "temp_folder.h"

namespace {

// Fills one static SatProgram with the stack keys, defaults, the lists of st and the plain
// edition. Because p is static, each call rewrites it and its lists point at the latest state
// passed, so every fresh state needs its own call before it is registered.
const SatProgram* StackTestProgram(StackState& st) {
  static SatProgram p = {};
  p.displayName = "Quil3D";
  p.keys = StackKeys;
  p.defaults = StackDefaults;
  p.lists = StackLists(st);
  p.edition = &SatEditionPlain;
  return &p;
}

// Puts v into the shared settings slot; snprintf cuts it to SAT_SLOT_SIZE - 1 characters and
// always ends it.
void Set(int slot, const char* v) { snprintf(UsfSlot(slot), SAT_SLOT_SIZE, "%s", v); }

// Registers a new state, clears SatSetup, then writes source, spacing, both angles and the layer
// list before applying the settings. Applying comes last so that the run values in st->set are
// derived from these texts. Layer entries past STACK_LAYERS are dropped.
std::unique_ptr<StackState> Fresh(const char* sfn, const std::vector<const char*>& layers, const char* z = "0",
                                  const char* x = "0", const char* stp = "10") {
  auto st = std::make_unique<StackState>();
  SatProgramSet(StackTestProgram(*st), st.get());
  SatSetup = SatSetupState();
  Set(STACK_SFN, sfn);
  Set(STACK_STP, stp);
  Set(STACK_AA1, z);
  Set(STACK_AA2, x);
  for (size_t k = 0; k < layers.size() && k < STACK_LAYERS; ++k)
    snprintf(st->layerText[k], SAT_SLOT_SIZE, "%s", layers[k]);
  StackSetupApply(*st, 0);
  return st;
}

// Builds a header record with the cell name and scale; %g prints 1000 as "1000" and 0.5 as "0.5".
// The other lines are fixed.
std::string Header(const char* name, double scale = 1000) {
  char t[200];
  snprintf(t, sizeof t, "<H>\n%s\n7.0\n7.0\n%g\num\n01/01/26\n00:00:00\n3 0 0 100 100\n0 0 0 0\n</H>\n", name,
           scale);
  return t;
}

// The records of a written cell.
struct Poly {
  // Width as read back; the tests expect 0 for every projected outline, wide paths included.
  int32_t lyr, w;
  std::vector<int32_t> x, y;
};
struct Text {
  int32_t lyr, size, nv, o, x, y;
  std::string s;
};
// there stays false when the file could not be resolved or opened. Boxes are only counted, since
// the tests expect none in a result.
struct Cell {
  bool there = false;
  CnvHdr hdr = {};
  std::vector<Poly> polys;
  std::vector<Text> texts;
  int boxes = 0;
};

// Resolves name through the host path, opens it by rewinding, then dispatches each line on its
// record kind. A failed record read fails the test but reading goes on, so later records are still
// collected.
Cell ReadBack(const char* name) {
  Cell c;
  auto in = std::make_unique<TlcIn>();
  // Zeroes the reader so that its open flag and every other field start cleared before TlcRewind.
  memset(in.get(), 0, sizeof *in);
  if (!SatHostPathTo(in->path, sizeof in->path, name)) return c;
  TlcRewind(in.get());
  if (!in->open) return c;
  c.there = true;
  // One CnvPath serves every path record. Its vertices are copied out at once because the next
  // ReadP overwrites them.
  auto p = std::make_unique<CnvPath>();
  const char* line;
  while ((line = TlcNextLine(in.get())) != nullptr) {
    switch (TlcLineKind(line)) {
      case TLC_HDR:
        EXPECT_EQ(ReadH(in.get(), &c.hdr), 1);
        break;
      case TLC_BOX:
        c.boxes++;
        break;
      case TLC_PATH: {
        EXPECT_EQ(ReadP(in.get(), p.get()), 1);
        Poly q{p->lyr, p->w, {}, {}};
        for (int i = 0; i < p->nv; ++i) {
          q.x.push_back(p->x[i]);
          q.y.push_back(p->y[i]);
        }
        c.polys.push_back(q);
        break;
      }
      case TLC_TEXT: {
        CnvText t;
        EXPECT_EQ(ReadT(in.get(), &t), 1);
        // The record's text is copied into a std::string, so the Text outlives t.
        c.texts.push_back({t.lyr, t.size, t.nv, t.o, t.x, t.y, t.text});
        break;
      }
      default:
        break;
    }
  }
  TlcCloseRead(in.get());
  return c;
}

// Each test runs in its own temporary folder with host messages recorded and cell info reset.
// TearDown undoes this in reverse order and returns to the old folder.
struct Q3dRun : ::testing::Test {
  std::string dir, old;
  void SetUp() override {
    EnterTempFolder("/tmp/q3dXXXXXX", &dir, &old);
    HostRecordInstall();
    CellInfoReset();
  }
  void TearDown() override {
    HostRecordRemove();
    LeaveTempFolder(dir, old);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next line runs.
  void Write(const char* name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
};

// ---- projection and levels -----------------------------------------------

TEST(Q3dProject, Table) {
  struct Case {
    const char* what;
    const char* z;
    const char* x;
    int k;
    int32_t px, py, ex, ey;
  };
  // Spacing 10 um at 1000 units: a level lifts by 10000.
  const Case cases[] = {
      {"both angles 0 leave the point, level 1 not lifted", "0", "0", 1, 120, -35, 120, -35},
      {"level 3 lifted twice the spacing", "0", "0", 3, 120, -35, 120, 19965},
      {"Z 90 turns a quarter left", "90", "0", 1, 100, 0, 0, 100},
      {"X 60 halves y (truncated toward zero)", "0", "60", 1, 7, 9, 7, 4},
      {"negative values truncate toward zero", "0", "60", 1, -7, -9, -7, -4},
      {"45 and 60", "45", "60", 2, 1000, 0, 707, 10353},
  };
  // Scale is set directly to 1000, so a spacing of 10 lifts each level above 1 by 10000. Level 3
  // turns y = -35 into 19965. For "45 and 60", x = 1000·cos 45 = 707.1, truncated to 707, and y =
  // 1000·sin 45·0.5 + 10000 = 10353.5, truncated to 10353.
  for (const Case& c : cases) {
    auto st = Fresh("Inv", {"1"}, c.z, c.x);
    st->scale = 1000;
    int32_t px = 0, py = 0;
    ASSERT_EQ(StackProject(*st, c.k, c.px, c.py, &px, &py), 1) << c.what;
    EXPECT_EQ(px, c.ex) << c.what;
    EXPECT_EQ(py, c.ey) << c.what;
  }
}

TEST(Q3dProject, BeyondThirtyTwoBitsIsRefused) {
  // A spacing of 1000000 at scale 1000 is 1e9 units per level. Level 3 lifts by 2e9, which is
  // below 2^31 - 1, while level 4 would need 3e9.
  auto st = Fresh("Inv", {"1"}, "0", "0", "1000000");
  st->scale = 1000;
  int32_t px = 0, py = 0;
  EXPECT_EQ(StackProject(*st, 3, 0, 0, &px, &py), 1);  // 2 x 1e9 units of lift still fit
  EXPECT_EQ(StackProject(*st, 4, 0, 0, &px, &py), 0);  // 3 x 1e9 do not
  EXPECT_EQ(st->overflow, 1);
  // A 45° turn of (2e9, -2e9) gives x = (2e9 + 2e9)·0.707, about 2.83e9, which is past 32 bits.
  auto rot = Fresh("Inv", {"1"}, "45", "0");
  EXPECT_EQ(StackProject(*rot, 1, 2000000000, -2000000000, &px, &py), 0);
}

// Levels are places in the list counted from 1. "300" at place 6 is held to 256 and its text
// rewritten. "-4" at place 7 is cleared, so its layer is 0. "0" at place 5 reads as a gap.
TEST(Q3dLevel, FirstPlaceInTheList) {
  auto st = Fresh("Inv", {"5", "", "7", "5", "0", "300", "-4"});
  EXPECT_EQ(StackLevel(*st, 5), 1);  // listed twice: the first place
  EXPECT_EQ(StackLevel(*st, 7), 3);  // an empty entry is a gap
  EXPECT_EQ(StackLevel(*st, 9), 0);
  EXPECT_EQ(StackLevel(*st, 0), 0);  // a gap is no layer
  // Numbers are held to the layers a drawing has, and the field says so.
  EXPECT_EQ(StackLevel(*st, 256), 6);
  EXPECT_STREQ(st->layerText[5], "256");
  EXPECT_STREQ(st->layerText[6], "");
  EXPECT_EQ(st->set.layers[6], 0);
}

// From a full path with folders and an upper-case extension, the cell name is only the base name.
// The angles are stored in radians (degrees times π/180).
TEST(Q3dSetup, RunValues) {
  auto st = Fresh("c:\\other\\folder\\Alu.TLC", {"1"}, "45", "60", "12");
  EXPECT_STREQ(st->set.cell, "Alu");
  EXPECT_EQ(st->set.spacing, 12);
  EXPECT_DOUBLE_EQ(st->set.z, 45 * 0.017453292519444445);
  // A spacing from the settings file beyond a whole number is named and
  // starts no run; one within it beyond any drawing is held.
  for (const char* far : {"99999999999999999999", "-9223372036854775807"}) {
    // Each out-of-range spacing is marked bad under its key, and its slot keeps the text as typed.
    auto other = Fresh("Alu.TLC", {"1"}, "45", "60", far);
    EXPECT_EQ(SettingBad("stp="), 1) << far;
    EXPECT_STREQ(UsfSlot(STACK_STP), far);
  }
  // -2147483648 is a whole number, so it is accepted but held to -1e9.
  auto held = Fresh("Alu.TLC", {"1"}, "45", "60", "-2147483648");
  EXPECT_EQ(held->set.spacing, -1000000000L);
  EXPECT_DOUBLE_EQ(st->set.cosX, std::cos(60 * 0.017453292519444445));
  EXPECT_EQ(st->set.old, 0);
  EXPECT_STREQ(UsfSlot(STACK_OLD), "N");
}

// ---- whole runs ----------------------------------------------------------

TEST_F(Q3dRun, AnglesZeroLiftEachLevelAndWriteTheResultHeader) {
  // The source has boxes on layers 1, 2 and 3, a placement of SUB, a three-point path on layer 2
  // and a text on layer 1. With the list {"1", "", "2"}, layer 1 is level 1, layer 2 is level 3,
  // and layer 3 is unlisted and dropped.
  Write("Inv.tlc", "<?xml version=\"1.0\"?>\n<TLC>\n" + Header("INV") +
                       "<B>\n1 0 0 40 30\n</B>\n"
                       "<B>\n2 10 10 20 20\n</B>\n"
                       "<B>\n3 0 0 5 5\n</B>\n"  // not listed
                       "<C>\nSUB\n0 100 100 0\n</C>\n"
                       "<P>\n2 0 3\n0 0 10 0 10 10\n</P>\n"
                       "<T>\n1 8 2 0\n5 6\n<![CDATA[A]]>\n</T>\n</TLC>\n");
  auto st = Fresh("Inv", {"1", "", "2"});
  // The placement of SUB is not drawn: said, and the run not a clean one
  // (nor to the exit status).
  SatRunBegin();
  // The left-out placement makes the run partial and sets runShort, even though the result is
  // written.
  ASSERT_EQ(StackRun(*st), STACK_PARTIAL);
  EXPECT_EQ(SatFrame.runShort, 1);
  EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{
                                   "Placement of SUB at X=0.1 Y=0.1 in Inv ... Left Out (Flatten the Cell First)"});
  Cell c = ReadBack("Inv_3D.tlc");
  ASSERT_TRUE(c.there);
  EXPECT_EQ(c.boxes, 0);
  // 3 elements and 2 legend squares; 1 text and 2 legend texts.
  ASSERT_EQ(c.polys.size(), 5u);
  ASSERT_EQ(c.texts.size(), 3u);
  // Boxes come back as closed five-point polygons, their last point repeating the first.
  EXPECT_EQ(c.polys[0].x, (std::vector<int32_t>{0, 40, 40, 0, 0}));
  EXPECT_EQ(c.polys[0].y, (std::vector<int32_t>{0, 0, 30, 30, 0}));
  EXPECT_EQ(c.polys[1].y, (std::vector<int32_t>{20010, 20010, 20020, 20020, 20010}));  // level 3
  EXPECT_EQ(c.polys[2].y, (std::vector<int32_t>{20000, 20000, 20010}));
  EXPECT_EQ(c.polys[2].w, 0);
  EXPECT_EQ(c.texts[0].x, 5);
  EXPECT_EQ(c.texts[0].y, 6);
  EXPECT_EQ(c.texts[0].s, "A");
  EXPECT_EQ(c.texts[0].size, 8);
  // The result's own header: name, rank 1, counts written, extent drawn.
  EXPECT_STREQ(c.hdr.name, "INV_3D");
  EXPECT_EQ(c.hdr.rank, 1);
  EXPECT_EQ(c.hdr.nb, 0);
  // np counts all 8 records: 3 elements, the text, 2 legend squares and 2 legend texts. nv sums
  // their points in that order.
  EXPECT_EQ(c.hdr.np, 8);
  EXPECT_EQ(c.hdr.nv, 5 + 5 + 3 + 2 + 5 + 5 + 2 + 2);
  EXPECT_EQ(c.hdr.nc, 0);
  EXPECT_EQ(c.hdr.l, 0);
  EXPECT_EQ(c.hdr.b, 0);
  EXPECT_DOUBLE_EQ(c.hdr.scale, 1000);
  // Legend: w = 40 / 20 = 2; level 3's square ends at 3 x 10000 + 1.
  EXPECT_EQ(c.hdr.r, 40 + 2 + 2 + 1);
  EXPECT_EQ(c.hdr.t, 30000 + 1);
  char text[SAT_TEXT_SIZE];
  StackResultText(*st, text, sizeof text);
  EXPECT_STREQ(text,
               "Inv_3D.tlc Created with 1 Objects Left Out ... See the Warning\n\nUse Import to Register Cell in Drawing");
}

TEST_F(Q3dRun, LegendPlaces) {
  // Extent x 0..200 (w = 10), y from -50; spacing 2 at scale 100: step 200.
  Write("Leg.tlc", Header("LEG", 100) + "<B>\n4 0 -50 200 0\n</B>\n<B>\n9 0 0 1 1\n</B>\n");
  // Layer 4 is at places 1 and 4 and layer 9 at place 3. The legend names layer 4 once, at its
  // first level. Legend text y is level·200 + (-50), the extent's bottom.
  auto st = Fresh("Leg", {"4", "0", "9", "4"}, "0", "0", "2");
  SatRunBegin();
  ASSERT_EQ(StackRun(*st), STACK_CREATED);
  EXPECT_EQ(SatFrame.runShort, 0);
  Cell c = ReadBack("Leg_3D.tlc");
  ASSERT_EQ(c.texts.size(), 2u);  // layer 4 named once
  struct Want {
    int32_t lyr, x, y;
    const char* s;
  };
  const Want want[] = {{4, 210, 1 * 200 - 50, "4"}, {9, 210, 3 * 200 - 50, "9"}};
  for (int i = 0; i < 2; ++i) {
    const Text& t = c.texts[i];
    EXPECT_EQ(t.lyr, want[i].lyr);
    EXPECT_EQ(t.x, want[i].x);
    EXPECT_EQ(t.y, want[i].y);
    EXPECT_EQ(t.s, want[i].s);
    EXPECT_EQ(t.size, 3);
    EXPECT_EQ(t.nv, 2);
    EXPECT_EQ(t.o, 0);
    const Poly& sq = c.polys[2 + i];
    EXPECT_EQ(sq.lyr, want[i].lyr);
    EXPECT_EQ(sq.x, (std::vector<int32_t>{220, 225, 225, 220, 220}));
    int32_t y = want[i].y;
    EXPECT_EQ(sq.y, (std::vector<int32_t>{y, y, y + 5, y + 5, y}));
  }
}

TEST_F(Q3dRun, WidePathBecomesItsProjectedOutline) {
  // The first path has width 10 (flush ends) and the second -10 (ends extended by half the width).
  // At X 60, y 5 becomes 2.5 and then 2; y 45 becomes 22.5 and then 22; y 55 becomes 27.5 and then
  // 27.
  Write("Wp.tlc", Header("WP") + "<P>\n1 10 2\n0 0 100 0\n</P>\n<P>\n1 -10 2\n0 50 100 50\n</P>\n");
  auto st = Fresh("Wp", {"1"}, "0", "60");
  ASSERT_EQ(StackRun(*st), STACK_CREATED);
  Cell c = ReadBack("Wp_3D.tlc");
  ASSERT_GE(c.polys.size(), 2u);
  struct Want {
    int32_t l, r, b, t;
  };
  // Flush ends (0..100 x -5..5), extended ends (-5..105 x 45..55); y halved
  // by cos 60 and truncated toward zero.
  const Want want[] = {{0, 100, -2, 2}, {-5, 105, 22, 27}};
  for (int i = 0; i < 2; ++i) {
    const Poly& p = c.polys[i];
    EXPECT_EQ(p.w, 0);
    ASSERT_GE(p.x.size(), 5u);
    EXPECT_EQ(p.x.front(), p.x.back());
    EXPECT_EQ(p.y.front(), p.y.back());
    EXPECT_EQ(*std::min_element(p.x.begin(), p.x.end()), want[i].l);
    EXPECT_EQ(*std::max_element(p.x.begin(), p.x.end()), want[i].r);
    EXPECT_EQ(*std::min_element(p.y.begin(), p.y.end()), want[i].b);
    EXPECT_EQ(*std::max_element(p.y.begin(), p.y.end()), want[i].t);
  }
}

// Runs that must not leave a result: the old result cell stays as it was.
TEST_F(Q3dRun, FailuresKeepTheOldResult) {
  // One failing source per case, the spacing to use, and the exact host messages expected in
  // order.
  struct Case {
    const char* what;
    const char* sfn;
    std::string source;
    const char* stp;
    std::vector<std::string> messages;
  };
  const std::string ok = "<B>\n1 0 0 10 10\n</B>\n";
  const Case cases[] = {
      {"no header", "Cut", "<TLC>\n" + ok, "10", {"TLC Header Missing"}},
      {"unreadable header", "Cut", "<H>\nCUT\n7.0\n", "10", {"Header Record Read Error", "TLC Header Missing"}},
      {"bad box after good ones", "Cut", Header("CUT") + ok + "<B>\n1 0 0 x 10\n</B>\n", "10",
       {"Box Record Read Error"}},
      {"bad path", "Cut", Header("CUT") + "<P>\n1 0 3\n0 0 1 1\n</P>\n", "10", {"Path Record Read Error"}},
      {"bad text", "Cut", Header("CUT") + "<T>\n1 8\n</T>\n", "10", {"Text Record Read Error"}},
      {"text without its text line", "Cut", Header("CUT") + ok + "<T>\n1 8 2 0\n0 0\n</T>\n", "10",
       {"Text Record Read Error"}},
      {"missing source", "Nothere", "", "10", {"TLC File is Missing"}},
      {"lift beyond 32 bits", "Cut", Header("CUT") + "<B>\n2 0 0 10 10\n</B>\n", "3000000",
       {"Projection Beyond the Drawing's 32-bit Range ... Can't Continue"}},
      {"30-character name", "Abcdefghijabcdefghijabcdefghij", Header("X") + ok, "10",
       {"Result Name Abcdefghijabcdefghijabcdefghij_3D Longer than 32 Characters ... Can't Continue"}},
  };
  // Each case first writes a marker old result. After the aborted run, the marker must be
  // unchanged and no ".tmp" file may be left beside it.
  for (const Case& c : cases) {
    HostRecordInstall();
    std::string file = std::string(c.sfn) + ".tlc";
    if (!c.source.empty()) Write(file.c_str(), c.source);
    std::string oldResult = std::string(c.sfn) + "_3D.tlc";
    Write(oldResult.c_str(), "old result\n");
    // Layer 2 sits at place 2, so it is lifted once. With stp 3000000 at scale 1000 that lift is
    // 3e9, which fails the "lift beyond 32 bits" case. A 30-character source name plus "_3D" is 33
    // characters.
    auto st = Fresh(c.sfn, {"1", "2"}, "0", "0", c.stp);
    EXPECT_EQ(StackRun(*st), STACK_ABORTED) << c.what;
    EXPECT_EQ(HostRecordTexts(), c.messages) << c.what;
    std::ifstream f(dir + "/" + oldResult);
    std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old result\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + oldResult + ".tmp")) << c.what;
    char text[SAT_TEXT_SIZE];
    StackResultText(*st, text, sizeof text);
    EXPECT_STREQ(text, "Aborted ... Files may be Incomplete") << c.what;
  }
}

TEST_F(Q3dRun, NothingProjectedGivesNoLegendAndAWarning) {
  // The only box is on layer 3, which is not listed. The result is still written, but with no
  // records and its extent left at 0.
  Write("Empty.tlc", Header("EMPTY") + "<B>\n3 0 0 10 10\n</B>\n");
  auto st = Fresh("Empty", {"1"});
  ASSERT_EQ(StackRun(*st), STACK_CREATED);
  EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{"Nothing Projected on the Listed Layers ... No Legend"});
  Cell c = ReadBack("Empty_3D.tlc");
  ASSERT_TRUE(c.there);
  EXPECT_TRUE(c.polys.empty());
  EXPECT_TRUE(c.texts.empty());
  EXPECT_EQ(c.hdr.np, 0);
  EXPECT_EQ(c.hdr.r, 0);
  EXPECT_EQ(c.hdr.t, 0);
}

TEST_F(Q3dRun, OutlineLongerThanARecordIsLeftOutWithAWarning) {
  // A zig-zag of 600 points: its outline needs more than 1040 points.
  std::string p = "<P>\n1 4 600\n";
  for (int i = 0; i < 600; ++i) p += std::to_string(i * 20) + " " + std::to_string((i % 2) * 20) + "\n";
  p += "</P>\n";
  Write("Zig.tlc", Header("ZIG") + p + "<B>\n1 0 0 10 10\n</B>\n");
  auto st = Fresh("Zig", {"1"});
  ASSERT_EQ(StackRun(*st), STACK_PARTIAL);
  std::vector<std::string> msgs = HostRecordTexts();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0], "Path Outline Longer than a Record at X=0 Y=0 L=1 in Zig ... Left Out");
  Cell c = ReadBack("Zig_3D.tlc");
  // Only the box and its legend square remain after the path is left out.
  ASSERT_EQ(c.polys.size(), 2u);  // the box and the legend square
  char text[SAT_TEXT_SIZE];
  StackResultText(*st, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("Zig_3D.tlc Created with 1 Objects Left Out", 0), 0u);
}

// Every cell file written is one the editor opens: a polygon of more than
// its 1024 points (the reader takes 1040) is written as closed polygons
// within the limit covering the same area, nothing left out.
TEST_F(Q3dRun, PolygonsOverTheEditorsLimitAreSplit) {
  // A staircase of 1026 corners closed below: 1029 points and its first again.
  std::string p = "<P>\n1 0 1030\n";
  std::vector<std::pair<int64_t, int64_t>> ring;
  // Point i is ((i+1)/2·100, i/2·100 + 100) in integer division. It alternates a step right and a
  // step up: (0,100), (100,100), (100,200) and so on, up to (51300, 51300).
  for (int i = 0; i < 1026; ++i) ring.push_back({(i + 1) / 2 * 100, i / 2 * 100 + 100});
  // The staircase is closed through (51300, 0), (0, 0) and (0, 100), then back to its first point,
  // which makes 1030 points.
  ring.push_back({ring.back().first, 0});
  ring.push_back({0, 0});
  ring.push_back({0, 100});
  ring.push_back(ring.front());
  for (const auto& q : ring) p += std::to_string(q.first) + " " + std::to_string(q.second) + "\n";
  p += "</P>\n";
  Write("Big.tlc", Header("BIG") + p);
  auto st = Fresh("Big", {"1"});
  ASSERT_EQ(StackRun(*st), STACK_CREATED);
  Cell c = ReadBack("Big_3D.tlc");
  int64_t area = 0;
  size_t parts = 0;
  for (const Poly& q : c.polys) {
    EXPECT_LE(q.x.size(), 1024u);
    // Every piece of the split polygon is assumed to have more than five points, so only the
    // legend square is skipped here.
    if (q.x.size() <= 5) continue;  // the legend square
    ++parts;
    // Shoelace sum: this gives twice the signed area of each piece. Summed over all pieces it must
    // match the source.
    for (size_t i = 0; i + 1 < q.x.size(); ++i) area += (int64_t)q.x[i] * q.y[i + 1] - (int64_t)q.x[i + 1] * q.y[i];
  }
  EXPECT_GE(parts, 2u);
  int64_t want = 0;
  // There are 513 columns, each 100 wide, with heights 100 to 51300. Twice their area is
  // 2·100·(k+1)·100 summed over the columns.
  for (int64_t k = 0; k < 513; ++k) want += 2 * 100 * (k + 1) * 100;
  EXPECT_EQ(area < 0 ? -area : area, want);  // angles 0: the projection keeps the shape
}

TEST_F(Q3dRun, OldRecordFormAndAReplacedResult) {
  Write("Old.tlc", Header("OLD") + "<B>\n1 0 0 10 10\n</B>\n");
  Write("Old_3D.tlc", "stale\n");
  auto st = Fresh("Old", {"1"});
  // The old-form setting is put after Fresh has applied the settings, so they are applied again
  // for it to take effect.
  Set(STACK_OLD, "y");
  StackSetupApply(*st, 0);
  ASSERT_EQ(StackRun(*st), STACK_CREATED);
  std::ifstream f(dir + "/Old_3D.tlc");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The old record form begins straight with a path record and has no TLC wrapper. It also
  // replaces the stale file in full, and ReadBack still reads it.
  EXPECT_EQ(all.rfind("=P\n1 0 5\n", 0), 0u);
  EXPECT_EQ(all.find("<TLC>"), std::string::npos);
  Cell c = ReadBack("Old_3D.tlc");
  EXPECT_EQ(c.polys.size(), 2u);
}

}  // namespace
