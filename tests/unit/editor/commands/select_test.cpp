/*
 * Tests the window selection commands: box edges, path vertices, texts by their reference point
 * and cell instances by their extent. It also checks that the kept selection counts match a fresh
 * recount after every kind of change. Select drives a command with a start, two corners and a
 * pump, then reads selection flags back from the store; Inst adds a rank-1 cell LOW placed twice
 * in a rank-2 TOP. Table-driven tests reset the store for each case, so no case sees an earlier
 * case's selection.
 */
#include "cmdfixture.h"
#include <functional>

#include "panes.h"

namespace {

struct Select : CmdFixture {
  // Runs a window command over (x1, y1)-(x2, y2) with the mouse.
  void Window(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The two corners must come after CmdStart, and CmdPump lets the command act on the window
    // they span.
    CmdStart(st, CmdIndexByName(name), 0);
    CmdPoint(st, x1, y1);
    CmdPoint(st, x2, y2);
    CmdPump(st);
  }
  // Returns the 0-based positions of the selected vertices; for ThreeVertexPath with only its last
  // vertex selected it gives {2}.
  std::vector<int> SelectedVertices(int32_t p) {
    std::vector<int> out;
    int k = 0;
    // The chain starts at field 2 of the path, each vertex's field 3 names the next one, and 0
    // ends it; k counts positions along the chain.
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v), ++k)
      if (StoreVertexGet(0, v) > 0 && (StoreVertexGet(0, v) & VERTEX_SELECTED)) out.push_back(k);
    return out;
  }
  // Builds a path through (0,0), (100,0) and (100,100), inserting each vertex after the last one,
  // and clears the selection so each case starts with nothing selected.
  int32_t ThreeVertexPath() {
    int32_t p = PathStart(3, 0, 0, 0);
    VertexInsert(Store.vertexCount, 100, 0);
    VertexInsert(Store.vertexCount, 100, 100);
    SelClearAll();
    return p;
  }
};

// The box is 0..100 square, and its edge bits are 0x8000 left, 0x4000 bottom, 0x2000 right and
// 0x1000 top. Get takes only the edges the window catches, Fget takes all four once any edge is
// caught, and Tget and Pbeg take no box edge.
TEST_F(Select, BoxEdgesByWindow) {
  MakeCurrent("TOP", 1);
  struct Case {
    const char* cmd;
    int32_t x1, y1, x2, y2;
    int32_t bits;
  } cases[] = {
      {"Get", 10, 10, 20, 20, 0},           // inside the box: nothing
      {"Fget", 10, 10, 20, 20, 0},
      {"Get", 90, 10, 110, 90, 0x2000},     // the right edge only
      {"Fget", 90, 10, 110, 90, 0xF000},
      {"Get", -10, 10, 10, 90, 0x8000},     // left edge
      {"Get", 10, 90, 20, 110, 0x1000},     // top edge
      {"Get", 10, -10, 20, 10, 0x4000},     // bottom
      {"Get", -10, -10, 110, 110, 0xF000},  // all four
      {"Get", 90, 110, 110, 120, 0},        // right edge in x, but y misses
      {"Tget", -10, -10, 110, 110, 0},      // texts only
      {"Pbeg", -10, -10, 110, 110, 0},
  };
  for (const Case& c : cases) {
    // Each case begins on an empty store, so edge bits from the previous case can't carry over.
    StoreReset();
    MakeCurrent("TOP", 1);
    BoxAdd(1, 0, 0, 100, 100);
    Window(c.cmd, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(StoreBoxGet(0, 1) & 0xF000, c.bits) << c.cmd << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(Select, PutAndShiftUnselect) {
  MakeCurrent("TOP", 1);
  // The shift state is a static so that the captureless lambda can read it.
  static int shift = 0;
  CmdShell.shiftHeld = [] { return shift; };
  BoxAdd(1, 0, 0, 100, 100);
  Window("Get", -10, -10, 110, 110);
  Window("Put", 90, 10, 110, 90);  // only the right edge lies inside
  // Put clears only the right edge: 0xF000 without 0x2000 leaves 0xD000.
  EXPECT_EQ(StoreBoxGet(0, 1) & 0xF000, 0xD000);
  Window("Fput", 90, 10, 110, 90);
  EXPECT_EQ(StoreBoxGet(0, 1) & 0xF000, 0);
  shift = 1;
  Window("Put", -10, -10, 110, 110);  // Put with Shift selects
  EXPECT_EQ(StoreBoxGet(0, 1) & 0xF000, 0xF000);
  Window("Get", 90, 10, 110, 90);  // Get with Shift unselects
  EXPECT_EQ(StoreBoxGet(0, 1) & 0xF000, 0xD000);
  // The static outlives the test, so it is set back to 0.
  shift = 0;
}

TEST_F(Select, PathVertices) {
  MakeCurrent("TOP", 1);
  struct Case {
    const char* cmd;
    int32_t x1, y1, x2, y2;
    std::vector<int> selected;
  } cases[] = {
      {"Get", 90, -10, 110, 10, {1}},
      {"Fget", 90, -10, 110, 10, {0, 1, 2}},
      {"Pend", -10, -10, 110, 110, {2}},
      {"Pbeg", -10, -10, 110, 110, {0}},
      {"Tget", -10, -10, 110, 110, {}},
      {"Get", 200, 200, 300, 300, {}},
  };
  for (const Case& c : cases) {
    StoreReset();
    MakeCurrent("TOP", 1);
    int32_t p = ThreeVertexPath();
    Window(c.cmd, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(SelectedVertices(p), c.selected) << c.cmd;
    // The path's own flag is set exactly when at least one of its vertices is selected.
    EXPECT_EQ((StorePathGet(0, p) & PATH_SELECTED) != 0, !c.selected.empty()) << c.cmd;
    EXPECT_EQ(StoreInvariants(), "");
  }
}

// The text is added before the path, so it is path record 1, and its reference point (50,50) lies
// inside the window.
TEST_F(Select, TextsByReferencePoint) {
  MakeCurrent("TOP", 1);
  TextAdd(2, 300, 0, 50, 50, "VDD");
  int32_t p = ThreeVertexPath();
  Window("Tget", -10, -10, 110, 110);
  EXPECT_NE(StorePathGet(0, 1) & PATH_SELECTED, 0);
  EXPECT_EQ(SelectedVertices(p), std::vector<int>{});
  Window("Tput", -10, -10, 110, 110);
  EXPECT_EQ(StorePathGet(0, 1) & PATH_SELECTED, 0);
  Window("Pend", -10, -10, 110, 110);  // texts are ignored by Pbeg and Pend
  EXPECT_EQ(StorePathGet(0, 1) & PATH_SELECTED, 0);
  EXPECT_EQ(StoreInvariants(), "");
}

struct Inst : Select {
  int low = 0;
  void SetUp() override {
    Select::SetUp();
    low = CellFindAdd("LOW");
    CellTable.cells[low].rank = 1;
    CellTable.cells[low].l = 0;
    CellTable.cells[low].b = 0;
    CellTable.cells[low].r = 10;
    CellTable.cells[low].t = 20;
    MakeCurrent("TOP", 2);
    InstAdd(low, 0, 100, 100);  // extent 100..110 x 100..120
    InstAdd(low, 1, 500, 500);  // turned: -20..0 x 0..10 -> 480..500 x 500..510
  }
  // Reads the INST_SELECTED flag of instance i of the current cell as 0 or 1.
  int Sel(int i) { return (StoreCellGet(0, 0, i) & INST_SELECTED) != 0; }
};

TEST_F(Inst, WindowsDoubleClickAndNocell) {
  static int asked = 0;
  asked = 0;
  // The counter is static for the same reason as the shift state above; the dialog answers LOW.
  CmdShell.nocellDialog = [](char* out, size_t size) {
    ++asked;
    snprintf(out, size, "LOW");
    return 1;
  };
  // This window encloses instance 1's whole extent of 100..110 x 100..120, but not instance 2's.
  Window("Cget", 90, 90, 115, 125);
  EXPECT_EQ(Sel(1), 1);
  EXPECT_EQ(Sel(2), 0);
  Window("Cput", 0, 0, 1000, 1000);
  EXPECT_EQ(Sel(1), 0);
  // This window just encloses the turned instance 2 at 480..500 x 500..510.
  Window("Cget", 479, 499, 501, 511);
  EXPECT_EQ(Sel(2), 1);
  EXPECT_EQ(asked, 0);
  Window("Cget", 95, 95, 105, 105);  // partly over: no instance, NOCELL: all LOW
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Sel(1), 1);
  SelClearAll();
  Window("Wget", 95, 95, 105, 105);  // Wget never asks
  EXPECT_EQ(asked, 1);
  // A double click as the second point picks the instance under the point.
  CmdStart(st, CmdIndexByName("Cget"), 0);
  CmdPoint(st, 105, 110);
  CmdDoubleClick(st);
  EXPECT_EQ(Sel(1), 1);
  EXPECT_EQ(Sel(2), 0);
}

TEST_F(Inst, OutlineAndAputAndRankOne) {
  // Outl marks both instances, and Full then clears only instance 1, because only its extent lies
  // inside 0..200.
  Window("Outl", 0, 0, 1000, 1000);
  EXPECT_NE(StoreCellGet(0, 0, 1) & INST_OUTLINE, 0);
  EXPECT_NE(StoreCellGet(0, 0, 2) & INST_OUTLINE, 0);
  Window("Full", 0, 0, 200, 200);
  EXPECT_EQ(StoreCellGet(0, 0, 1) & INST_OUTLINE, 0);
  EXPECT_NE(StoreCellGet(0, 0, 2) & INST_OUTLINE, 0);
  Window("Aget", 0, 0, 1000, 1000);
  EXPECT_EQ(Sel(1) + Sel(2), 2);
  // Aput acts at its start, without any corner point.
  CmdStart(st, CmdIndexByName("Aput"), 0);
  EXPECT_EQ(Sel(1) + Sel(2), 0);
  Cell.rank = 1;  // in a cell of rank 1 the instance pass does nothing
  Window("Cget", 0, 0, 1000, 1000);
  EXPECT_EQ(Sel(1) + Sel(2), 0);
}

}  // namespace

namespace {

// The counts pane keeps its last counts while no record can have changed:
// after each step of selecting, unselecting, deleting and undoing they must
// be what a recount of the records gives.
TEST_F(Inst, SelectionCountsFollowEveryChange) {
  // Each step must change the counts and leave the kept counts equal to a recount.
  MainSetup.objname[0] = 'B';
  BoxAdd(1, 200, 0, 250, 50);
  BoxAdd(1, 300, 300, 350, 350);
  TextAdd(2, 300, 0, 600, 600, "VDD");
  ThreeVertexPath();
  struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"box by window", [&] { Window("Get", 190, -10, 260, 60); }},
      {"instance by window", [&] { Window("Cget", 90, 90, 115, 125); }},
      {"path vertices", [&] { Window("Pbeg", -10, -10, 110, 110); }},
      {"text", [&] { Window("Tget", 590, 590, 610, 610); }},
      {"unselect the instance", [&] { Window("Cput", 0, 0, 1000, 1000); }},
      {"unselect the text", [&] { Window("Tput", 590, 590, 610, 610); }},
      {"flags set directly", [&] { StoreBoxFlagsRec(2)[0] |= BOX_SEL_LEFT; }},
      {"instance set directly", [&] { StoreCellRec(0, 2)[0] |= INST_SELECTED; }},
      {"delete", [&] { ASSERT_EQ(Typed("del"), 1); }},
      {"undo", [&] { ASSERT_EQ(BackupRestore(st, 4), 1); }},
      {"box by window again", [&] { Window("Get", 190, -10, 260, 60); }},
      {"clear all", [&] { SelClearAll(); }},
  };
  // Compares all ten fields: the selected counts and the totals of each kind.
  auto same = [](const SelCounts& a, const SelCounts& b) {
    return a.boxes == b.boxes && a.paths == b.paths && a.texts == b.texts && a.vertices == b.vertices &&
           a.cells == b.cells && a.allBoxes == b.allBoxes && a.allPaths == b.allPaths &&
           a.allTexts == b.allTexts && a.allVertices == b.allVertices && a.allCells == b.allCells;
  };
  SelCounts kept, fresh, before;
  SelCountsCalc(&before);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    SelCountsCalc(&kept);
    SelCountsRecount(&fresh);
    EXPECT_TRUE(same(kept, fresh)) << kept.boxes << " " << fresh.boxes << " / " << kept.cells << " "
                                   << fresh.cells << " / " << kept.vertices << " " << fresh.vertices;
    // A step that changed nothing would prove nothing about the counts following changes.
    EXPECT_FALSE(same(kept, before)) << "the step changed nothing to count";
    // Each step is compared with the one before it.
    before = kept;
  }
}

}  // namespace
