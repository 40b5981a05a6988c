// Whole runs: the Boolean operations over an in-memory drawing, the
// hierarchy against its flat copy, minimum-size notes across area edges, and
// runs on a drawing folder with the result cell written through a scratch
// file.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "drc_memsrc.h"
#include "host.h"
#include "satlib.h"
#include "host_record.h"
#include "ll_test_support.h"
#include "orient.h"
#include "q7tlcrw.h"
#include "satutil.h"
#include "temp_folder.h"

namespace {

// Sums width times height over the boxes, widening to int64_t before the multiply so large boxes
// cannot overflow 32 bits; an empty list gives 0, and overlapping boxes would be counted twice, so
// the expected areas assume the output boxes do not overlap.
int64_t Area(const std::vector<LlBox>& v) {
  int64_t a = 0;
  for (const LlBox& b : v) a += (int64_t)(b.r - b.l) * (b.t - b.b);
  return a;
}

// Display sinks filled through kList: ListAdd appends every list line, while ListStatus keeps only
// the text of status id 514, which the boundary-edge test below expects to be area lines.
std::vector<std::string> ListLines, AreaLines;
void ListStatus(int id, const char* t, int) {
  if (id == 514) AreaLines.push_back(t);
}
// Clears only ListLines; the tests empty AreaLines themselves before a run.
void ListClear() { ListLines.clear(); }
void ListAdd(const char* t) { ListLines.push_back(t); }
int ListExists() { return 1; }
// The four callbacks must follow the field order of SatDisplayOps; tests install this with
// SatDisplaySet and put nullptr back before the host record is removed.
const SatDisplayOps kList = {ListStatus, ListClear, ListAdd, ListExists};

// One Boolean case: slots are applied on top of the shared resolution and boundary slots, and an
// area of -1 means the result is expected as polygons rather than boxes.
struct RunCase {
  const char* what;
  std::vector<std::pair<int, std::string>> slots;
  int64_t area;
};

// Layer 1 holds A = 0,0-40,30 (area 1200) and layer 2 holds B = 20,10-60,50 (area 1600),
// overlapping in 20,10-40,30 (area 400); so OR gives 1200+1600-400 = 2400, XOR gives 2400-400 =
// 2000 and A NOT B gives 1200-400 = 800. With layers 5 and 6 empty, the expected 10000 for NOT C
// is a full 100 by 100 square, which is what a 0.1 um boundary comes to at 0.001 um per unit.
TEST(LlRun, BooleanOperations) {
  HostRecordInstall();
  DrcMemDrawing d;
  int top = DrcMemAddCell(d, "TOP");
  DrcMemReadTlc(d, top, "<B>\n1 0 0 40 30\n</B>\n<B>\n2 20 10 60 50\n</B>\n");
  // DrcMemFinish comes after all records are read and before DrcMemSource, the order every test
  // here keeps; the cycle test changes cell ranks between the two.
  DrcMemFinish(d);
  DrcMemSource(d);
  const RunCase cases[] = {
      {"AND", {{LL_LOG, "0"}}, 400},
      {"OR", {{LL_LOG, "1"}}, 2400},
      {"XOR", {{LL_LOG, "2"}}, 2000},
      {"A NOT B", {{LL_LOG, "0"}, {LL_NOTB, "Y"}}, 800},
      {"B is TRUE copies A", {{LL_LOG, "0"}, {LL_LBT, "Y"}}, 1200},
      {"XOR of a layer with itself", {{LL_LOG, "2"}, {LL_LAYRB, "1"}}, 0},
      {"NOT C stops at the boundary", {{LL_LOG, "0"}, {LL_LAYRA, "5"}, {LL_LAYRB, "6"}, {LL_NOTC, "Y"}}, 10000},
      {"code from the settings file", {{LL_LOG, "9"}}, 400},
      {"as polygons", {{LL_LOG, "2"}, {LL_POLY, "Y"}}, -1},
  };
  // Each case gets a new state from LlFresh and sets its slots again, so one case's settings are
  // not relied on by the next.
  for (const RunCase& c : cases) {
    auto st = LlFresh();
    SetSlots({{LL_RES, "0.001"}, {LL_BR, "0.1"}, {LL_BT, "0.1"}});
    SetSlots(c.slots);
    LlSetupApply(*st, 0);
    std::vector<LlBox> out;
    std::vector<std::vector<int32_t>> polys;
    // The output vectors are locals of this iteration, so the pointers handed to the state are
    // only used during this case's LlRunSource.
    st->boxOut = &out;
    st->polyOut = &polys;
    ASSERT_EQ(LlRunSource(*st, &d.src, top), 1) << c.what;
    if (c.area >= 0) {
      EXPECT_EQ(Area(out), c.area) << c.what;
    } else {
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(polys.size(), 2u);  // the two L-shaped halves of the XOR
    }
  }
  HostRecordRemove();
}

// Shapes on the map grid come back as they were: no gap of one map cell is
// closed, and a boundary typed in whole units starts the grid on that unit.
TEST(LlRun, ShapesOnTheMapGridComeBackExactly) {
  HostRecordInstall();
  // Boundaries are in micrometres and the drawing unit is 0.001 um (a boundary of 1 um matches a
  // box 1000 wide). At 0.05 um resolution a map cell is 50 units, so the gap from 100 to 150 is
  // exactly one map cell. In the third case 0.007 um gives 7-unit cells starting at 1001, and the
  // box 1001 to 1701 spans 700 units, exactly 100 cells.
  struct Case {
    const char* what;
    const char* tlc;
    std::vector<std::pair<int, std::string>> slots;
    std::vector<LlBox> want;
  } cases[] = {
      {"a gap of one map cell stays open",
       "<B>\n1 0 0 1000 100\n</B>\n<B>\n1 0 150 1000 300\n</B>\n",
       {{LL_RES, "0.05"}, {LL_BR, "1"}, {LL_BT, "0.3"}},
       {{3, 0, 0, 1000, 100}, {3, 0, 150, 1000, 300}}},
      {"a gap of one map cell across stays open",
       "<B>\n1 0 0 100 300\n</B>\n<B>\n1 150 0 300 300\n</B>\n",
       {{LL_RES, "0.05"}, {LL_BR, "0.3"}, {LL_BT, "0.3"}},
       {{3, 0, 0, 100, 300}, {3, 150, 0, 300, 300}}},
      {"7 unit map cells from 1.001 um",
       "<B>\n1 1001 1001 1701 1701\n</B>\n",
       {{LL_RES, "0.007"}, {LL_BL, "1.001"}, {LL_BB, "1.001"}, {LL_BR, "2.002"}, {LL_BT, "2.002"}},
       {{3, 1001, 1001, 1701, 1701}}},
  };
  for (const Case& c : cases) {
    DrcMemDrawing d;
    int top = DrcMemAddCell(d, "TOP");
    DrcMemReadTlc(d, top, c.tlc);
    DrcMemFinish(d);
    DrcMemSource(d);
    auto st = LlFresh();
    // AND with B taken as true passes layer A through unchanged, so the output boxes on layer 3
    // should equal the input boxes.
    SetSlots({{LL_LOG, "0"}, {LL_LBT, "Y"}});
    SetSlots(c.slots);
    LlSetupApply(*st, 0);
    std::vector<LlBox> out;
    st->boxOut = &out;
    ASSERT_EQ(LlRunSource(*st, &d.src, top), 1) << c.what;
    ASSERT_EQ(out.size(), c.want.size()) << c.what;
    // Sorting by bottom and then left makes the check independent of the order in which the run
    // emits its boxes.
    std::sort(out.begin(), out.end(), [](const LlBox& a, const LlBox& b) { return a.b != b.b ? a.b < b.b : a.l < b.l; });
    for (size_t k = 0; k < out.size(); ++k)
      EXPECT_TRUE(out[k].layer == c.want[k].layer && out[k].l == c.want[k].l && out[k].b == c.want[k].b &&
                  out[k].r == c.want[k].r && out[k].t == c.want[k].t)
          << c.what << ": box " << k << " is " << out[k].l << "," << out[k].b << " " << out[k].r << "," << out[k].t;
  }
  HostRecordRemove();
}

// A drawing over three levels with every orientation, and its flat copy:
// the results are the same boxes.
TEST(LlRun, HierarchyEqualsItsFlatCopy) {
  HostRecordInstall();
  DrcMemDrawing d, f;
  // The same text is read twice: once into LEAF of the hierarchy and once into a separate drawing
  // used to build the flat copy by hand.
  const char* leafText =
      "<B>\n1 0 0 40 20\n</B>\n<B>\n2 10 5 30 60\n</B>\n"
      "<P>\n1 0 5\n50 0 90 0 90 30 50 0\n</P>\n"  // a closed slanted polygon
      "<P>\n2 8 3\n0 70 40 110 80 110\n</P>\n"    // a wide path with a mitre
      "<P>\n1 -6 2\n100 10 100 60\n</P>\n";       // extended ends
  int leaf = DrcMemAddCell(d, "LEAF");
  DrcMemReadTlc(d, leaf, leafText);
  int mid = DrcMemAddCell(d, "MID");
  std::string midText;
  // Places LEAF once in each orientation 0 to 7, on a 4 by 2 grid with 300-unit pitch: orientation
  // 5, for example, lands at x = 300*(5%4) = 300 and y = 300*(5/4) = 300.
  for (int o = 0; o < 8; ++o)
    midText += "<C>\nLEAF\n" + std::to_string(o) + " " + std::to_string(300 * (o % 4)) + " " +
               std::to_string(300 * (o / 4)) + " 0\n</C>\n";
  DrcMemReadTlc(d, mid, midText.c_str());
  int top = DrcMemAddCell(d, "TOP");
  // TOP places MID twice, at 200,200 unrotated and at 1900,1400 in orientation 5, and adds its own
  // layer-2 strip, which is copied to the flat cell as is.
  DrcMemReadTlc(d, top, "<C>\nMID\n0 200 200 0\n</C>\n<C>\nMID\n5 1900 1400 0\n</C>\n<B>\n2 0 0 2100 60\n</B>\n");
  DrcMemFinish(d);
  DrcMemSource(d);
  // The flat copy by hand.
  int flat = DrcMemAddCell(f, "FLAT");
  // Cell ids from DrcMemAddCell start at 1, so the cell is found at index id - 1.
  DrcMemCell& fc = f.cells[flat - 1];
  // This drawing is never finished or sourced; it exists only to give the parsed leaf boxes and
  // paths for the hand flattening.
  DrcMemDrawing leafOnly;
  int l1 = DrcMemAddCell(leafOnly, "L");
  DrcMemReadTlc(leafOnly, l1, leafText);
  const DrcMemCell& lc = leafOnly.cells[0];
  struct Place {
    int o;
    int64_t x, y;
  };
  for (Place outer : {Place{0, 200, 200}, Place{5, 1900, 1400}})
    for (int o = 0; o < 8; ++o) {
      Place inner{o, 300 * (o % 4), 300 * (o / 4)};
      // Applies the MID-level placement first (orientation, then offset) and the TOP-level one
      // second, the same nesting the hierarchical run has to follow.
      auto place = [&](int64_t x, int64_t y, int64_t* ox, int64_t* oy) {
        int64_t a, b;
        OrientPoint(inner.o, x, y, &a, &b);
        a += inner.x;
        b += inner.y;
        OrientPoint(outer.o, a, b, ox, oy);
        *ox += outer.x;
        *oy += outer.y;
      };
      // Both corners are transformed and then put back in order with min and max, since a rotation
      // or mirror can swap which corner is the lower left.
      for (const DrcBoxRec& b : lc.boxes) {
        int64_t x0, y0, x1, y1;
        place(b.l, b.b, &x0, &y0);
        place(b.r, b.t, &x1, &y1);
        fc.boxes.push_back({b.layer, (int32_t)std::min(x0, x1), (int32_t)std::min(y0, y1),
                            (int32_t)std::max(x0, x1), (int32_t)std::max(y0, y1)});
      }
      // Paths and polygons keep every field but their coordinates, which are moved pair by pair;
      // the i + 1 bound skips a trailing odd value.
      for (const DrcMemPath& p : lc.paths) {
        DrcMemPath q = p;
        for (size_t i = 0; i + 1 < q.xy.size(); i += 2) {
          int64_t x, y;
          place(p.xy[i], p.xy[i + 1], &x, &y);
          q.xy[i] = (int32_t)x;
          q.xy[i + 1] = (int32_t)y;
        }
        fc.paths.push_back(q);
      }
    }
  fc.boxes.push_back({2, 0, 0, 2100, 60});
  DrcMemFinish(f);
  DrcMemSource(f);
  // Operation codes 0, 1 and 2, which the first test shows to be AND, OR and XOR.
  for (const char* op : {"0", "1", "2"}) {
    std::vector<LlBox> hier, flatOut;
    // Pass 0 runs the hierarchy from TOP and pass 1 runs the flat copy, each with a new state and
    // the same slots.
    for (int pass = 0; pass < 2; ++pass) {
      auto st = LlFresh();
      // Map cells of 7 units over three areas in x and two in y.
      SetSlots({{LL_RES, "0.007"}, {LL_BL, "-0.5"}, {LL_BB, "-0.3"}, {LL_BR, "2.5"}, {LL_BT, "1.8"}, {LL_LOG, op}});
      LlSetupApply(*st, 0);
      st->boxOut = pass ? &flatOut : &hier;
      ASSERT_EQ(LlRunSource(*st, pass ? &f.src : &d.src, pass ? flat : top), 1);
    }
    // Requires a real result, so that two empty outputs cannot pass as equal.
    EXPECT_GT(hier.size(), 10u);
    ASSERT_EQ(hier.size(), flatOut.size()) << op;
    // Boxes are compared position by position without sorting, so both runs must emit the same
    // boxes in the same order; layers are not compared.
    for (size_t k = 0; k < hier.size(); ++k)
      EXPECT_TRUE(hier[k].l == flatOut[k].l && hier[k].b == flatOut[k].b && hier[k].r == flatOut[k].r &&
                  hier[k].t == flatOut[k].t)
          << op << " " << k;
  }
  HostRecordRemove();
}

// Placement cycles are refused with the cells named before anything is
// mapped; a cell placed in one of the same rank is drawn; a placement of a
// cell missing from the list makes the run incomplete.
TEST(LlRun, CyclesRanksAndMissingCells) {
  // The ranks array is indexed like cells, and only as many entries as there are cells are used.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> cells;  // name, records; the last is the main cell
    int ranks[4];
    const char* error;   // the refusal, or null
    int64_t boxes;       // boxes written when not refused
    const char* result;  // start of the result text
  } cases[] = {
      {"placing itself", {{"TOP", "<C>\nTOP\n0 50 0 0\n</C>\n<B>\n1 0 0 10 10\n</B>\n"}}, {2},
       "Cell TOP Places Itself (TOP in TOP) ... Can't Continue", 0, "Aborted"},
      {"two-cell loop",
       {{"BBB", "<C>\nAAA\n0 0 0 0\n</C>\n"}, {"AAA", "<C>\nBBB\n0 0 0 0\n</C>\n"},
        {"TOP", "<C>\nAAA\n0 0 0 0\n</C>\n<B>\n1 0 0 10 10\n</B>\n"}},
       {2, 2, 3}, "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't Continue", 0, "Aborted"},
      {"three-cell loop",
       {{"CCC", "<C>\nAAA\n0 0 0 0\n</C>\n"}, {"BBB", "<C>\nCCC\n0 0 0 0\n</C>\n"},
        {"AAA", "<C>\nBBB\n0 0 0 0\n</C>\n"}, {"TOP", "<C>\nAAA\n0 0 0 0\n</C>\n"}},
       {2, 2, 2, 3}, "Cell AAA Places Itself (AAA in CCC in BBB in AAA) ... Can't Continue", 0, "Aborted"},
      {"equal rank",
       {{"BBB", "<B>\n1 0 0 10 10\n</B>\n"}, {"AAA", "<C>\nBBB\n0 0 0 0\n</C>\n<B>\n1 30 0 40 10\n</B>\n"},
        {"TOP", "<C>\nAAA\n0 0 0 0\n</C>\n<B>\n1 60 0 70 10\n</B>\n"}},
       {2, 2, 3}, nullptr, 3, "Completed ... 3 Boxes"},
      {"a cell missing from the list",
       {{"BBB", "<B>\n1 0 0 10 10\n</B>\n"},
        {"TOP", "<C>\nBBB\n0 0 0 0\n</C>\n<C>\nGHOST\n0 0 0 0\n</C>\n<C>\nGHOST\n0 30 0 0\n</C>\n"}},
       {1, 2}, nullptr, 1, "Incomplete ... 1 Boxes  0 Poly  0 Vertices\n\n2 Placements of Cells Missing"},
  };
  HostRecord& rec = HostRecordInstall();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrcMemDrawing d;
    int main = 0;
    // All cells are added before any records are read, so a placement can name a cell that comes
    // later in the list; the last cell added is the one run.
    for (size_t k = 0; k < c.cells.size(); ++k) main = DrcMemAddCell(d, c.cells[k].first);
    for (size_t k = 0; k < c.cells.size(); ++k)
      DrcMemReadTlc(d, DrcMemFind(d, c.cells[k].first), c.cells[k].second);
    DrcMemFinish(d);
    // Ranks are overwritten after DrcMemFinish and before DrcMemSource, using the index order in
    // which the cells were added.
    for (size_t k = 0; k < c.cells.size(); ++k) d.cells[k].rank = c.ranks[k];
    DrcMemSource(d);
    auto st = LlFresh();
    // A OR nothing: layer A as it is.
    SetSlots({{LL_RES, "0.001"}, {LL_BL, "-0.1"}, {LL_BB, "-0.1"}, {LL_BR, "0.2"}, {LL_BT, "0.1"}, {LL_LAYRB, "0"},
              {LL_LOG, "1"}});
    LlSetupApply(*st, 0);
    std::vector<LlBox> out;
    st->boxOut = &out;
    // Cleared for each case, so the message checks below see only this run's refusal.
    rec.messages.clear();
    SatRunBegin();
    int ok = LlRunSource(*st, &d.src, main);
    char text[400];
    // A prefix check: rfind with position 0 returns 0 only when the text starts with the expected
    // result.
    LlResultText(*st, ok, 0, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind(c.result, 0), 0u) << text;
    // A run that left placements out is not a completed one to a script.
    EXPECT_EQ(SatFrame.runShort, std::string(c.result).rfind("Incomplete", 0) == 0 ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(ok, 0);
      ASSERT_EQ(rec.messages.size(), 1u);
      EXPECT_EQ(rec.messages[0].text, c.error);
      // A reads count of zero shows the cycle was found before any cell records were mapped.
      EXPECT_EQ(d.reads, 0);  // refused before anything was mapped
    } else {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ((int64_t)out.size(), c.boxes);
    }
  }
  HostRecordRemove();
}

// The boundary is 2048 by 1024 units with an area edge at 1024; the first box is cut there into
// pieces 24 and 76 wide, while the second is 4 units wide, under the 5-unit minimum of 0.005 um.
// Only that one gets a note, at its lower left 200,300, shown as 0.2, 0.3 um, and the output has
// three boxes: the two pieces and the narrow box.
TEST(LlRun, MinimumSizeNotesIgnoreCutsAtInnerAreaEdges) {
  HostRecordInstall();
  SatDisplaySet(&kList);
  DrcMemDrawing d;
  int top = DrcMemAddCell(d, "TOP");
  // Crosses the edge between the two areas at x = 1024; the second box is
  // truly narrow.
  DrcMemReadTlc(d, top, "<B>\n1 1000 0 1100 50\n</B>\n<B>\n1 200 300 204 400\n</B>\n");
  DrcMemFinish(d);
  DrcMemSource(d);
  auto st = LlFresh();
  SetSlots({{LL_RES, "0.001"}, {LL_BR, "2.048"}, {LL_BT, "1.024"}, {LL_SIZ, "0.005"}, {LL_LBT, "Y"}});
  LlSetupApply(*st, 0);
  std::vector<LlBox> out;
  st->boxOut = &out;
  ListLines.clear();
  ASSERT_EQ(LlRunSource(*st, &d.src, top), 1);
  EXPECT_EQ(out.size(), 3u);  // written all the same
  EXPECT_EQ(ListLines, std::vector<std::string>{"Box Under Minimum Size at X= 0.2 Y= 0.3"});
  SatDisplaySet(nullptr);
  HostRecordRemove();
}

// The 3000 by 3000 box is larger than the 2048 by 1024 boundary, and the output area of exactly
// 2048*1024 shows it is clipped to the boundary; only the two areas inside are reported, each
// twice.
TEST(LlRun, AreasOnTheBoundaryEdgesAreNotVisited) {
  HostRecordInstall();
  SatDisplaySet(&kList);
  DrcMemDrawing d;
  int top = DrcMemAddCell(d, "TOP");
  DrcMemReadTlc(d, top, "<B>\n1 0 0 3000 3000\n</B>\n");
  DrcMemFinish(d);
  DrcMemSource(d);
  auto st = LlFresh();
  SetSlots({{LL_RES, "0.001"}, {LL_BR, "2.048"}, {LL_BT, "1.024"}, {LL_LBT, "Y"}});
  LlSetupApply(*st, 0);
  std::vector<LlBox> out;
  st->boxOut = &out;
  AreaLines.clear();
  ASSERT_EQ(LlRunSource(*st, &d.src, top), 1);
  // Two areas, each shown before and after its work.
  EXPECT_EQ(AreaLines, (std::vector<std::string>{"Area: L=0um B=0um R=1.024um T=1.024um",
                                                 "Area: L=0um B=0um R=1.024um T=1.024um",
                                                 "Area: L=1.024um B=0um R=2.048um T=1.024um",
                                                 "Area: L=1.024um B=0um R=2.048um T=1.024um"}));
  EXPECT_EQ(Area(out), 2048 * 1024);
  SatDisplaySet(nullptr);
  HostRecordRemove();
}

// ---- runs in a drawing folder ----------------------------------------------

int RunCurrent(void* st) { return LlRun(*static_cast<LlState*>(st)); }
void Closing(void* st, int result, char* text, size_t size) {
  LlResultText(*static_cast<LlState*>(st), result, 0, text, size);
}

struct FolderRun : ::testing::Test {
  // Builds a drawing folder: a cell list naming INV and RES, INV holding the same two boxes as the
  // first test, and an old RES result that the tests check is left untouched on failure. The run
  // is set for cell INV with result name res.
  void SetUp() override {
    rec = &HostRecordInstall();
    st = LlFresh();
    prog = *LlTestProgram();
    prog.run = RunCurrent;
    prog.closing = Closing;
    SatProgramSet(&prog, st.get());
    folder.Write("QUIL7.CRF", "2\nINV\n1 0 0 100 100 2 0 0 0\nRES\n1 0 0 10 10 1 0 0 0\n");
    folder.Write("INV.tlc", "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n1 0 0 40 30\n</B>\n<B>\n2 20 10 60 50\n</B>\n</TLC>\n");
    folder.Write("RES.tlc", OldRes);
    ASSERT_EQ(LlCellListRead(), 0);
    SetSlots({{LL_CLN, "INV"}, {LL_TLC, "res"}, {LL_RES, "0.001"}, {LL_BR, "0.1"}, {LL_BT, "0.1"}});
    LlSetupApply(*st, 0);
  }
  void TearDown() override {
    TlcWriter.hold = 0;
    HostRecordRemove();
  }
  bool Exists(const char* n) { return std::filesystem::exists(folder.dir / n); }
  // A single layer-9 box, which no run here produces, so an unchanged file is easy to recognise.
  static constexpr const char* OldRes = "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n9 0 0 1 1\n</B>\n</TLC>\n";
  TempFolder folder;
  HostRecord* rec = nullptr;
  std::unique_ptr<LlState> st;
  SatProgram prog;
};

TEST_F(FolderRun, CompletedResultCarriesItsHeaderAfterTheObjects) {
  // Answers yes to the overwrite prompt, since RES.tlc already exists.
  rec->answers = {HOST_IDYES};  // overwrite RES
  ASSERT_EQ(SatGoRun(), 1);
  std::string res = folder.Read("RES.tlc");
  size_t h = res.find("<H>\nRES\n7.0.91\n7.0.91\n1000\num\n");
  ASSERT_NE(h, std::string::npos) << res;
  // Offset 28 is the length of the XML declaration line plus the TLC opening line, so the one AND
  // box, 20,10-40,30 on layer 3, comes right after the opening and before the header.
  EXPECT_EQ(res.rfind("<B>\n3 20 10 40 30\n</B>\n", h), 28u);
  EXPECT_NE(res.find("\n1 0 0 1000 0\n1 0 0 0\n</H>\n</TLC>\n", h), std::string::npos) << res;
  EXPECT_FALSE(Exists("RES.tlc.tmp"));
  std::string log = folder.Read("Quilll.log");
  EXPECT_EQ(log.find("*** QUIL Layer Logic Conversion Log  7.0.91  "), 0u);
  // The log names the result file Res.tlc even though res was typed.
  EXPECT_NE(log.find("\n\nCell: INV\nResult Cell File: Res.tlc\nOutput Layer 3\nMap Resolution= 0.001um\n"
                     "Poly Resolution= 0.1um\nMinimum Size= 0um\n\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Completed ... 1 Boxes  0 Poly  0 Vertices"), std::string::npos);
}

TEST_F(FolderRun, RunThatStopsKeepsTheOldCell) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"Esc during the run", [&] { rec->abortAfterPolls = 0; }},
      {"missing cell file", [&] { std::filesystem::remove(folder.dir / "INV.tlc"); }},
      {"bad box record", [&] { folder.Write("INV.tlc", "<B>\n1 0 x\n</B>\n"); }},
  };
  // Each case resets the host record first; the cases run in sequence on the same folder, so the
  // bad-record case writes INV.tlc again after the previous case removed it.
  for (const Case& c : cases) {
    rec->answers = {HOST_IDYES};
    rec->abortAfterPolls = -1;
    rec->polls = 0;
    rec->messages.clear();
    c.arrange();
    EXPECT_EQ(SatGoRun(), 0) << c.what;
    // A stopped run must leave the old result and no scratch file.
    EXPECT_EQ(folder.Read("RES.tlc"), OldRes) << c.what;
    EXPECT_FALSE(Exists("RES.tlc.tmp")) << c.what;
    ASSERT_FALSE(rec->messages.empty());
    EXPECT_EQ(rec->messages.back().text, "Aborted ... TLC File may be Incomplete") << c.what;
  }
}

TEST_F(FolderRun, RefusedNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> slots;
    const char* message;  // the first message shown
  } cases[] = {
      {"result is the cell", {{LL_TLC, "Inv.tlc"}}, "Writing to the Original Cell File ... Not Allowed"},
      {"log is a cell file", {{LL_WR2, "inv.tlc"}}, "Log File Name Stands for a Drawing File ... Not Allowed"},
      {"log is the cell list", {{LL_WR2, "quil7.crf"}}, "Log File Name Stands for a Drawing File ... Not Allowed"},
      {"log is the result", {{LL_TLC, "new"}, {LL_WR2, "New.tlc"}},
       "Log File Name Stands for a Drawing File ... Not Allowed"},
      {"device name as cell", {{LL_CLN, "CON"}}, nullptr},
      {"unknown cell", {{LL_CLN, "NOSUCH"}}, "Cell \"NOSUCH\" does Not Exist"},
  };
  for (const Case& c : cases) {
    // Rebuilds the folder and state for each case, since the slots of one case would otherwise
    // carry over.
    SetUp();
    rec->answers = {HOST_IDYES};
    // Slots are set after LlSetupApply has run, so the name checks tested here are those made when
    // the run starts.
    SetSlots(c.slots);  // straight from a settings file: no apply checks
    EXPECT_EQ(SatGoRun(), 0) << c.what;
    ASSERT_FALSE(rec->messages.empty()) << c.what;
    if (c.message) {
      // The last message is always the abort line, so the refusal being tested is the one before
      // it; the device-name case checks only the abort.
      EXPECT_EQ(rec->messages[rec->messages.size() - 2].text, c.message) << c.what;
    }
    EXPECT_EQ(rec->messages.back().text, "Aborted ... TLC File may be Incomplete") << c.what;
    // No file in the folder may be changed or created by a refused run: the old result, the cell
    // file, the cell list, the log and New.tlc.
    EXPECT_EQ(folder.Read("RES.tlc"), OldRes) << c.what;
    EXPECT_EQ(folder.Read("INV.tlc").substr(0, 5), "<?xml") << c.what;
    EXPECT_FALSE(Exists("Quilll.log")) << c.what;
    EXPECT_EQ(folder.Read("QUIL7.CRF").substr(0, 4), "2\nIN") << c.what;
    EXPECT_FALSE(Exists("New.tlc")) << c.what;
    TearDown();
  }
}

TEST_F(FolderRun, DeclinedOverwriteWritesNothing) {
  rec->answers = {HOST_IDNO};
  EXPECT_EQ(SatGoRun(), 0);
  // The first message is the overwrite prompt, and declining it leaves the old result in place.
  EXPECT_EQ(rec->messages[0].text, "Result Cell Exists ... Overwrite?");
  EXPECT_EQ(folder.Read("RES.tlc"), OldRes);
}

TEST(LlCellList, KeepsExactlyTheValidEntries) {
  HostRecord& rec = HostRecordInstall();
  TempFolder folder;
  CellInfoReset();
  // Declares three entries; B, whose first number is 0, is dropped, and A and C are kept at
  // indices 1 and 2 with a single warning.
  folder.Write("QUIL7.CRF", "3\nA\n1 0 0 5 5\nB\n0 0 0 5 5\nC\n2 0 0 9 9\n");
  ASSERT_EQ(LlCellListRead(), 0);
  ASSERT_EQ(Cells.count, 2);
  EXPECT_STREQ(Cells.cell[1].name, "A");
  EXPECT_STREQ(Cells.cell[2].name, "C");
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].text, "QUIL7.CRF File Error ... Keeping Valid Cells");
  HostRecordRemove();
}

}  // namespace
