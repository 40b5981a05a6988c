/*
 * Tests the editor's cell commands Smsh, Ccel, Udup, Sort, Copy and Show by typing command lines
 * into a CmdFixture store, then checking the records, messages and files that result. The CellCmd
 * fixture registers DEV (rank 1) and LOW (rank 2) and makes TOP (rank 3) current. It also writes
 * TLC files for DEV and LOW, which the commands read back when they expand or copy placements.
 * Helpers build file text and store records directly, while Orient and Composed give an
 * independent table of the eight orientations to check placed coordinates and orientation codes
 * against. Most tests end with StoreInvariants, so a command that leaves the store's links
 * inconsistent fails there.
 */
#include "cmdfixture.h"

#include <algorithm>
#include <functional>
#include <random>
#include <sys/stat.h>

#include "cmdcell.h"
#include "cmdmove.h"
#include "cmdshow.h"
#include "render.h"

namespace {

// Builds a whole TLC file: the XML prolog, then a header record carrying the cell name and the
// given rank, then the records and the closing tag.
std::string CellFile(const char* name, int rank, const std::string& records) {
  char head[300];
  snprintf(head, sizeof head,
           "<?xml version=\"1.0\"?>\n<TLC>\n<H>\n%s\n7.0\n7.0\n1000\num\n12/10/26\n12:00:00\n%d 0 0 10 10\n0 0 0 0\n</H>\n",
           name, rank);
  return head + records + "</TLC>\n";
}
// One box record: layer, left, bottom, right and top as decimals on one line.
std::string BoxRec(int layer, int l, int b, int r, int t) {
  return "<B>\n" + std::to_string(layer) + " " + std::to_string(l) + " " + std::to_string(b) + " " +
         std::to_string(r) + " " + std::to_string(t) + "\n</B>\n";
}
// One instance record: the cell name on its own line, then orientation code, x, y and a trailing
// 0.
std::string InstRec(const char* name, int o, int x, int y) {
  return std::string("<C>\n") + name + "\n" + std::to_string(o) + " " + std::to_string(x) + " " + std::to_string(y) +
         " 0\n</C>\n";
}

// The eight orientations written out, independent of the code under test.
void Orient(int o, int64_t x, int64_t y, int64_t* ox, int64_t* oy) {
  // Codes 1 to 3 turn by 90, 180 and 270 degrees anticlockwise, and 4 to 7 are mirror images. For
  // example, code 1 sends (1, 0) to (0, 1) and code 5 swaps x and y. Any value other than 0 to 6
  // is treated as 7.
  switch (o) {
    case 0: *ox = x, *oy = y; break;
    case 1: *ox = -y, *oy = x; break;
    case 2: *ox = -x, *oy = -y; break;
    case 3: *ox = y, *oy = -x; break;
    case 4: *ox = x, *oy = -y; break;
    case 5: *ox = y, *oy = x; break;
    case 6: *ox = -x, *oy = y; break;
    default: *ox = -y, *oy = -x; break;
  }
}
// The code that does what inner then outer do, found by trying the codes.
int Composed(int outer, int inner) {
  // A linear map is fixed by where it sends (1, 0) and (0, 1), so each candidate is tried on those
  // two vectors only. For Composed(4, 1), inner 1 sends (1, 0) to (0, 1), then outer 4 sends that
  // to (0, -1). (0, 1) goes to (-1, 0) and stays there. Code 7 does the same, so 7 is returned.
  for (int c = 0; c < 8; ++c) {
    int ok = 1;
    for (auto p : {std::make_pair(1, 0), std::make_pair(0, 1)}) {
      int64_t ix, iy, ox, oy, cx, cy;
      Orient(inner, p.first, p.second, &ix, &iy);
      Orient(outer, ix, iy, &ox, &oy);
      Orient(c, p.first, p.second, &cx, &cy);
      ok &= ox == cx && oy == cy;
    }
    if (ok) return c;
  }
  // Reached only when no code matches both vectors.
  return -1;
}

struct CellCmd : CmdFixture {
  // Cell numbers that SetUp registers, used in instance words and expectations.
  int dev = 0, low = 0, top = 0;
  void SetUp() override {
    CmdFixture::SetUp();
    dev = CellFindAdd("DEV");
    // The ranks put DEV and LOW below TOP's 3, so TOP may place both and LOW may place DEV.
    CellTable.cells[dev].rank = 1;
    low = CellFindAdd("LOW");
    CellTable.cells[low].rank = 2;
    top = MakeCurrent("TOP", 3);
    // DEV's file holds one 2 x 2 box on layer 1, so each smashed DEV yields exactly one box.
    WriteFile("DEV.tlc", CellFile("DEV", 1, BoxRec(1, 0, 0, 2, 2)));
    // LOW: a box, a path, a text of orientation 1 and an instance of DEV
    // turned by 1.
    WriteFile("LOW.tlc", CellFile("LOW", 2,
                                  InstRec("DEV", 1, 2, 3) + BoxRec(5, 1, 2, 3, 5) +
                                      "<P>\n6 4 3\n0 0 4 0 4 3 \n</P>\n"
                                      "<T>\n7 30 2 1\n1 1\n<![CDATA[AB]]>\n</T>\n"));
    Cell.name[0] = '\0';  // no undo files
  }
  // Appends an instance at level 0. The count is raised first so the record takes the next 1-based
  // index. The word packs the cell number and the orientation bits, plus INST_SELECTED unless
  // selected is 0.
  void Inst(int cell, int o, int32_t x, int32_t y, int selected = 1) {
    int32_t* c = StoreCellRec(0, ++Store.instCount[0]);
    c[0] = cell | (o << ORIENT_SHIFT) | (selected ? (int)INST_SELECTED : 0);
    c[1] = x;
    c[2] = y;
  }
  // Builds a path on the given layer and width, then sets or clears VERTEX_SELECTED on every
  // vertex. It walks from the path's first vertex (field 2) through each vertex's next link (field
  // 3) until 0. pts must hold at least one point.
  int32_t Path(std::vector<std::pair<int32_t, int32_t>> pts, int layer, int32_t width, int selected = 1) {
    int32_t p = PathStart(layer, width, pts[0].first, pts[0].second);
    // Each vertex goes in after the last one created, so the points keep their given order.
    for (size_t i = 1; i < pts.size(); ++i) VertexInsert(Store.vertexCount, pts[i].first, pts[i].second);
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v)) {
      int32_t w = StoreVertexGet(0, v) & ~(int32_t)VERTEX_SELECTED;
      StoreVertexSet(selected ? (w | VERTEX_SELECTED) : w, 0, v);
    }
    // Called once the vertex flags are final, so the path's selection agrees with its vertices.
    PathSelSync(p);
    return p;
  }
  // A line that Typed does not accept fails the test, showing the line and the last message.
  void Line(const char* line) { ASSERT_EQ(Typed(line), 1) << line << " " << LastMessage(); }
  // The path's vertices as (x, y) pairs in chain order.
  std::vector<std::pair<int32_t, int32_t>> Points(int32_t p) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v))
      out.push_back({StoreVertexGet(1, v), StoreVertexGet(2, v)});
    return out;
  }
};

// --- Smsh ---------------------------------------------------------------------------

TEST_F(CellCmd, SmashPlacesEveryKindOfObjectForAllEightOrientations) {
  for (int o = 0; o < 8; ++o) {
    SCOPED_TRACE(o);
    // Each orientation starts from an empty store holding one selected LOW at (100, -50).
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    Inst(low, o, 100, -50);
    Line("smsh 0 0");
    ASSERT_EQ(StoreInvariants(), "");
    // LOW's box, its path and its text (a path record with TEXT_BIT) come up one level. Its DEV
    // becomes the current cell's only instance.
    ASSERT_EQ(Store.boxCount, 1);
    ASSERT_EQ(Store.pathCount, 2);
    ASSERT_EQ(Store.instCount[0], 1);
    int64_t x1, y1, x2, y2;
    Orient(o, 1, 2, &x1, &y1);
    Orient(o, 3, 5, &x2, &y2);
    // LOW's box with both corners turned, normalised by min and max, then offset. For o = 1, (1,
    // 2) goes to (-2, 1) and (3, 5) to (-5, 3), so the box is 95 -49 98 -47.
    const int32_t* q = StoreBoxRec(1);
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(q[1], std::min(x1, x2) + 100);
    EXPECT_EQ(q[2], std::min(y1, y2) - 50);
    EXPECT_EQ(q[3], std::max(x1, x2) + 100);
    EXPECT_EQ(q[4], std::max(y1, y2) - 50);
    std::vector<std::pair<int32_t, int32_t>> want;
    for (auto p : {std::make_pair(0, 0), std::make_pair(4, 0), std::make_pair(4, 3)}) {
      Orient(o, p.first, p.second, &x1, &y1);
      want.push_back({(int32_t)x1 + 100, (int32_t)y1 - 50});
    }
    EXPECT_EQ(Points(1), want);
    // The path keeps its width of 4.
    EXPECT_EQ(StorePathGet(1, 1), 4);
    // The text keeps its characters; its reference point and orientation follow.
    uint32_t tf = (uint32_t)StorePathGet(0, 2);
    EXPECT_TRUE(tf & TEXT_BIT);
    EXPECT_EQ((int)((tf >> ORIENT_SHIFT) & 7), Composed(o, 1));
    EXPECT_EQ(tf & FLAG_LAYER_MASK, 7u);
    Orient(o, 1, 1, &x1, &y1);
    EXPECT_EQ(Points(2)[0], std::make_pair((int32_t)x1 + 100, (int32_t)y1 - 50));
    char text[16];
    StoreTextGet(2, text, sizeof text);
    EXPECT_STREQ(text, "AB");
    // DEV becomes an instance of the current cell.
    const int32_t* c = StoreCellRec(0, 1);
    EXPECT_EQ(c[0] & INST_CELL_MASK, dev);
    // DEV's own code 1 inside LOW is composed with o, and the new instance comes out unselected.
    EXPECT_EQ((c[0] >> ORIENT_SHIFT) & 7, Composed(o, 1));
    EXPECT_EQ(c[0] & INST_SELECTED, 0);
    Orient(o, 2, 3, &x1, &y1);
    EXPECT_EQ(c[1], x1 + 100);
    EXPECT_EQ(c[2], y1 - 50);
  }
}

TEST_F(CellCmd, MirroredSmashOfATextTurnedOnceGivesSeven) {
  EXPECT_EQ(Composed(4, 1), 7);  // the fixture's own table agrees
  // LOW mirrored by code 4 at the origin. Its text had code 1, so the smashed text must carry 7.
  Inst(low, 4, 0, 0);
  Line("smsh");
  EXPECT_EQ((StorePathGet(0, 2) >> ORIENT_SHIFT) & 7, 7);
}

// A pass reads each placed cell's file once, however many instances of it
// it smashes: the files opened follow the cells, not the instances.
TEST_F(CellCmd, SmashReadsEachCellsFileOncePerPass) {
  // Counts TlcLoad.opens over one smash of devs DEV and lows LOW instances, cycling through the
  // eight orientations. Every instance yields one box (DEV's own or LOW's), and each LOW leaves
  // one DEV behind.
  auto opensFor = [&](int devs, int lows) {
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    for (int k = 0; k < devs; ++k) Inst(dev, k % 8, k * 10, 0);
    for (int k = 0; k < lows; ++k) Inst(low, k % 8, k * 10, 100);
    long before = TlcLoad.opens;
    Typed("smsh 0 0");
    EXPECT_EQ(Store.boxCount, devs + lows);
    EXPECT_EQ(Store.instCount[0], lows);  // LOW's DEV, one level up
    return TlcLoad.opens - before;
  };
  // One instance of each cell gives the baselines. Many instances must open no more files than
  // one, and a mix opens the two baselines added.
  const long oneDev = opensFor(1, 0), oneLow = opensFor(0, 1);
  ASSERT_GT(oneDev, 0);
  ASSERT_GT(oneLow, 0);
  struct Case {
    int devs, lows;
    long opens;
  } cases[] = {{400, 0, oneDev}, {0, 400, oneLow}, {250, 250, oneDev + oneLow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.devs) + " DEV, " + std::to_string(c.lows) + " LOW");
    EXPECT_EQ(opensFor(c.devs, c.lows), c.opens);
  }
}

TEST_F(CellCmd, SmashOfManyInstancesGivesOneCopyEach) {
  // Fifty selected DEVs, 10 units apart, taking each orientation in turn.
  for (int k = 0; k < 50; ++k) Inst(dev, k % 8, k * 10, 0);
  Inst(dev, 0, 7, 7, 0);  // not selected: stays
  Line("smsh");
  EXPECT_EQ(Store.boxCount, 50);
  EXPECT_EQ(Store.instCount[0], 1);
  // The one instance left is the unselected one; field 1 is its x.
  EXPECT_EQ(StoreCellGet(0, 1, 1), 7);
  for (int k = 0; k < 50; ++k) {
    int64_t x, y;
    Orient(k % 8, 2, 2, &x, &y);
    // Instance k's box is DEV's corners (0, 0) and (2, 2) turned. For k = 2 (code 2), (2, 2) goes
    // to (-2, -2), so left is -2 + 20 = 18 and top is max(0, -2) = 0.
    const int32_t* q = StoreBoxRec(50 - k);  // last instance first
    EXPECT_EQ(q[1], std::min<int64_t>(0, x) + k * 10) << k;
    EXPECT_EQ(q[4], std::max<int64_t>(0, y)) << k;
  }
}

TEST_F(CellCmd, SmashLeavesWhatItCannotDoWhole) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* warning;  // "" none
  };
  // Captured by reference so the case that sets it can use the number it gets.
  int ghost = 0;
  std::vector<Case> cases = {
      // Objects read, then the instance record is bad: nothing of it stays.
      {"instances fail after objects", [&] {
         // The instance record holds two numbers where four are read, so reading fails after LOW's
         // box was already read.
         WriteFile("LOW.tlc", CellFile("LOW", 2, BoxRec(5, 1, 2, 3, 5) + "<C>\nDEV\n1 2\n</C>\n"));
         Inst(low, 0, 0, 0);
       }, ""},
      {"no file", [&] {
         // LOW has no file, so its instance cannot be expanded; no warning text is checked for
         // this case.
         remove("LOW.tlc");
         Inst(low, 0, 0, 0);
       }, ""},
      {"beyond 2^29", [&] { Inst(dev, 0, CMD_COORD_LIMIT - 1, 0); }, "1 Cell(s) would Smash Out of Range"},
      {"rotated beyond 2^29", [&] { Inst(dev, 2, -CMD_COORD_LIMIT + 1, 0); }, "1 Cell(s) would Smash Out of Range"},
      {"cell number 0", [&] { Inst(0, 0, 0, 0); }, "1 Cell(s) are Not in the Drawing"},
      {"cell not in the table", [&] {
         // GHOST gets a number that an instance can carry although it stays out of the table. Its
         // file exists, so only the table check stops it.
         ghost = CellNumberForInstance("GHOST");
         WriteFile("GHOST.tlc", CellFile("GHOST", 1, BoxRec(1, 0, 0, 5, 5)));
         Inst(ghost, 0, 0, 0);
       }, "1 Cell(s) are Not in the Drawing"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    // LOW's file is rewritten for each case, since one case replaces it and another removes it.
    WriteFile("LOW.tlc", CellFile("LOW", 2, BoxRec(5, 1, 2, 3, 5)));
    Inst(dev, 0, 500, 500);  // smashes fine, whatever happens to the other
    c.make();
    // Cleared so LastMessage reports only this smash.
    rec->messages.clear();
    // The second instance's word and position, taken before the smash to show it afterwards
    // unchanged except for INST_SELECTED.
    int32_t word = StoreCellGet(0, 0, 2), x = StoreCellGet(0, 1, 2), y = StoreCellGet(0, 2, 2);
    Line("smsh");
    ASSERT_EQ(StoreInvariants(), "");
    // The good instance became its box; the other is as it was, unselected.
    char want[96];
    // Expected dump: DEV's 2 x 2 box at (500, 500), then the other instance with its selection bit
    // cleared.
    snprintf(want, sizeof want, "B1 500 500 502 502\nI%x %d %d\n", word & ~(int32_t)INST_SELECTED, x, y);
    EXPECT_EQ(StoreDump(), want);
    if (c.warning[0]) {
      EXPECT_NE(LastMessage().find(c.warning), std::string::npos) << LastMessage();
    }
  }
}

TEST_F(CellCmd, RectanglePolygonsBecomeBoxesAndTheOthersStay) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> pts;
    int32_t width;
    int selected;  // all vertices
    int toBox;
  };
  const std::vector<Case> cases = {
      {"horizontal first", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 0, 1, 1},
      {"vertical first, clockwise", {{10, 5}, {10, 0}, {0, 0}, {0, 5}, {10, 5}}, 0, 1, 1},
      {"six vertices", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 0, 1, 0},
      {"one vertex unselected", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 0, 0, 0},
      {"not closed", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 1}}, 0, 1, 0},
      {"a wire", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 4, 1, 0},
      {"slanted edge", {{0, 0}, {10, 0}, {12, 5}, {0, 5}, {0, 0}}, 0, 1, 0},
  };
  // With polytobox set, "smsh 1" turns a polygon into a box only if it is closed, of width 0,
  // axis-aligned and five vertices long, with every vertex selected. Each failing case breaks one
  // of these.
  MainSetup.polytobox = 1;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    int32_t p = Path(c.pts, 9, c.width);
    // Clears the selection of the first vertex only.
    if (!c.selected) StoreVertexSet(StoreVertexGet(0, StorePathGet(2, p)) & ~(int32_t)VERTEX_SELECTED, 0, StorePathGet(2, p));
    Line("smsh 1");
    ASSERT_EQ(StoreInvariants(), "");
    EXPECT_EQ(Store.boxCount, c.toBox);
    EXPECT_EQ(Store.pathCount, 1 - c.toBox);
    if (c.toBox) {
      const int32_t* q = StoreBoxRec(1);
      // Both vertex orders give the same normalised box on layer 9.
      EXPECT_EQ(std::vector<int32_t>(q, q + 5), (std::vector<int32_t>{9, 0, 0, 10, 5}));
    }
  }
}

TEST_F(CellCmd, WholeBoxesBecomeClosedPolygons) {
  BoxAdd(4, 10, 20, 30, 40);
  // All four edges selected: this box becomes a polygon. The next box, with three edges selected,
  // stays.
  StoreBoxSet(4 | BOX_SEL_ALL, 0, 1);
  BoxAdd(4, 0, 0, 1, 1);
  StoreBoxSet(4 | BOX_SEL_LEFT | BOX_SEL_TOP | BOX_SEL_RIGHT, 0, 2);  // three edges: stays
  Line("smsh 0");
  ASSERT_EQ(StoreInvariants(), "");
  ASSERT_EQ(Store.boxCount, 1);
  // The box left is the second one, whose left is 0.
  EXPECT_EQ(StoreBoxGet(1, 1), 0);
  ASSERT_EQ(Store.pathCount, 1);
  EXPECT_EQ(StorePathGet(0, 1), 4);
  EXPECT_EQ(StorePathGet(1, 1), 0);
  // A closed width-0 polygon running anticlockwise from the lower left corner back to it.
  EXPECT_EQ(Points(1), (std::vector<std::pair<int32_t, int32_t>>{{10, 20}, {30, 20}, {30, 40}, {10, 40}, {10, 20}}));
}

TEST_F(CellCmd, TextsBecomeStrokesOnTheirOwnLayer) {
  struct Case {
    const char* text;
    int32_t size;
    int32_t width;  // of the open strokes
  };
  const Case cases[] = {{"L", 15, 2}, {"HI", 30, 2}, {"T", 45, 4}, {"L", 160, 12}, {"L", 10, 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.size));
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    // "smsh 0 1" turns the selected text into stroke paths on its own layer, 12. Closed strokes
    // get width 0 and open ones the stroke width for the size.
    ASSERT_TRUE(TextAdd(12, c.size, 0, 100, 200, c.text));
    // Selects the text path so the smash takes it.
    StorePathSet(StorePathGet(0, 1) | PATH_SELECTED, 0, 1);
    Line("smsh 0 1");
    ASSERT_EQ(StoreInvariants(), "");
    ASSERT_GT(Store.pathCount, 0);
    int open = 0;
    for (int32_t p = 1; p <= Store.pathCount; ++p) {
      uint32_t f = (uint32_t)StorePathGet(0, p);
      EXPECT_FALSE(f & TEXT_BIT);
      EXPECT_EQ(f & FLAG_LAYER_MASK, 12u);
      auto pts = Points(p);
      ASSERT_GE(pts.size(), 2u);
      int closed = pts.front() == pts.back();
      if (!closed) ++open;
      EXPECT_EQ(StorePathGet(1, p), closed ? 0 : c.width);
      for (auto& q : pts) {
        EXPECT_GE(q.first, 100);
        EXPECT_GE(q.second, 200);
        // Every point lies right of and above the reference point (100, 200), and at most the
        // larger of size and 15 above it.
        EXPECT_LE(q.second, 200 + std::max<int32_t>(c.size, 15));
      }
    }
    EXPECT_GT(open, 0);  // stroke letters are lines, not areas
  }
  // The stroke width steps between sizes 150 and 151, which is why the 160 case expects 12.
  EXPECT_EQ(TextStrokeWidth(150), 10);
  EXPECT_EQ(TextStrokeWidth(151), 12);
}

TEST_F(CellCmd, SmashIsUndoneByOneUndo) {
  Cell.name[0] = 0;
  // A cell name lets the smash write the backup that the fixture's empty name otherwise prevents.
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  Inst(low, 3, 10, 10, 0);
  BoxAdd(1, 0, 0, 5, 5);
  std::string before = StoreDump();  // the backup keeps no selection
  // Selected only after the dump, so the dump matches what the backup restores.
  StoreCellSet(StoreCellGet(0, 0, 1) | INST_SELECTED, 0, 0, 1);
  Line("smsh");
  EXPECT_NE(StoreDump(), before);
  // One restore brings back the whole store as it was before the smash.
  ASSERT_EQ(BackupRestore(st, 4), 1);
  EXPECT_EQ(StoreDump(), before);
}

TEST_F(CellCmd, SmashLineArgumentsAreChecked) {
  // An argument of 2, three arguments and a non-number are each refused with a "Smsh takes"
  // message and no change to the store.
  for (const char* line : {"smsh 2", "smsh 1 1 1", "smsh x"}) {
    Inst(dev, 0, 0, 0);
    std::string before = StoreDump();
    Typed(line);
    EXPECT_EQ(StoreDump(), before) << line;
    EXPECT_NE(LastMessage().find("Smsh takes"), std::string::npos) << line;
  }
}

// --- Ccel ---------------------------------------------------------------------------

TEST_F(CellCmd, CcelChangesTheSelectedInstancesOrSaysWhyNot) {
  int mid = CellFindAdd("MID");
  // MID has TOP's own rank 3 and ZERO has rank 0; neither may replace a LOW inside TOP.
  CellTable.cells[mid].rank = 3;
  int zero = CellFindAdd("ZERO");
  CellTable.cells[zero].rank = 0;
  struct Case {
    const char* line;
    const char* message;  // "" when done
  };
  const Case cases[] = {
      {"ccel NOPE", "Cell does Not Exist"}, {"ccel", "Cell does Not Exist"}, {"ccel MID", "Rank Error"},
      {"ccel TOP", "Rank Error"},           {"ccel ZERO", "Rank Error"},     {"ccel dev", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    StoreReset();
    Store.currentCell = Store.heldCell = top;
    Inst(low, 5, 1, 2);
    // The outline flag shows that Ccel keeps the instance's other bits while it swaps the cell.
    StoreCellSet(StoreCellGet(0, 0, 1) | INST_OUTLINE, 0, 0, 1);
    Inst(low, 0, 3, 4, 0);
    rec->messages.clear();
    std::string before = StoreDump();
    Typed(c.line);
    if (c.message[0]) {
      EXPECT_EQ(LastMessage(), c.message);
      EXPECT_EQ(StoreDump(), before);
    } else {
      // On success the name matched DEV in lower case. The selected instance names DEV with
      // orientation 5, keeps its outline and loses INST_SELECTED; its x stays 1 and the unselected
      // LOW is untouched.
      EXPECT_EQ(StoreCellGet(0, 0, 1), dev | (5 << ORIENT_SHIFT) | INST_OUTLINE);
      EXPECT_EQ(StoreCellGet(0, 1, 1), 1);
      EXPECT_EQ(StoreCellGet(0, 0, 2), low);
    }
  }
}

// --- Udup ---------------------------------------------------------------------------

TEST_F(CellCmd, UdupRemovesDegenerateAndRepeatedObjects) {
  BoxAdd(1, 0, 0, 10, 10);
  BoxAdd(1, 5, 5, 8, 8);
  BoxAdd(1, 10, 10, 0, 0);  // the first one again once normalised
  // The fields are then set so this box is stored inverted: left and bottom 10, right and top 0.
  StoreBoxSet(10, 1, 3), StoreBoxSet(10, 2, 3), StoreBoxSet(0, 3, 3), StoreBoxSet(0, 4, 3);
  BoxAdd(2, 0, 0, 10, 10);  // other layer
  BoxAdd(1, 3, 3, 3, 9);    // no width
  Path({{0, 0}, {5, 0}, {5, 0}, {5, 5}}, 3, 2, 0);   // repeated vertex
  Path({{0, 0}, {5, 0}, {5, 5}}, 3, 2, 0);           // equal to the first once repaired
  Path({{0, 0}, {5, 0}, {5, 5}}, 3, 4, 0);           // other width
  Path({{1, 1}, {1, 1}}, 3, 2, 0);                   // a single point
  TextAdd(2, 30, 0, 0, 0, "AB");
  TextAdd(2, 30, 0, 0, 0, "AB");
  TextAdd(2, 30, 0, 0, 0, "AC");
  Inst(dev, 1, 5, 5);
  // The same DEV placement twice, once unselected, then a different orientation and a cell-0
  // instance.
  Inst(dev, 1, 5, 5, 0);
  Inst(dev, 2, 5, 5);
  Inst(0, 0, 0, 0);
  int mid = CellFindAdd("MID");
  CellTable.cells[mid].rank = 3;
  Inst(mid, 0, 9, 9);  // a rank the current cell can't place
  Line("udup");
  ASSERT_EQ(StoreInvariants(), "");
  char insts[96];
  snprintf(insts, sizeof insts, "I%x 5 5\nI%x 5 5\nI0 0 0\n", dev | (1 << ORIENT_SHIFT), dev | (2 << ORIENT_SHIFT));
  // Left after udup: the distinct boxes, the repaired path and the wider one, the two different
  // texts, the two DEV orientations and the cell-0 instance. Removed are the zero-width box, the
  // equal path, the single-point path, the repeated text and instance, and MID's instance.
  EXPECT_EQ(StoreDump(), std::string("B1 5 5 8 8\nB1 0 0 10 10\nB2 0 0 10 10\n"
                                "P3 2: 1,0,0 1,5,0 1,5,5\nP3 4: 2,0,0 2,5,0 2,5,5\n"
                                "P80000002 30: 3,0,0 80000003,1094844416,0\n"
                                "P80000002 30: 4,0,0 80000004,1094909952,0\n") +
                        insts);
  EXPECT_NE(std::find(panes.begin(), panes.end(), "Unduping Done !"), panes.end());
}

TEST_F(CellCmd, UdupAtTheSavePromptWhenAsked) {
  // The name lets the save prompt write TOP.tlc.
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  for (int k = 0; k < 3; ++k) BoxAdd(1, 0, 0, 10, 10);
  Cell.modified = 1;
  MainSetup.unduponsave = 0;
  // Two yes answers are queued for the prompt's questions.
  rec->answers = {HOST_IDYES, HOST_IDYES};
  // With unduponsave at 0 the save keeps all three equal boxes. With 1 it udups first, so the
  // written file holds exactly one box record.
  ASSERT_EQ(CellSavePrompt(0, 0), 1);
  EXPECT_EQ(Store.boxCount, 3);
  MainSetup.unduponsave = 1;
  Cell.modified = 1;
  ASSERT_EQ(CellSavePrompt(0, 0), 1);
  EXPECT_EQ(Store.boxCount, 1);
  std::string f = ReadFile("TOP.tlc");
  EXPECT_EQ(f.find("<B>"), f.rfind("<B>"));
  EXPECT_NE(f.find("<B>"), std::string::npos);
}

// --- Sort ---------------------------------------------------------------------------

TEST_F(CellCmd, SortOrdersInstancesByCellAndObjectsByTile) {
  int a = CellFindAdd("AAA");
  // AAA has rank 1 like DEV, yet it sorts after LOW, so instances are not ordered by name.
  CellTable.cells[a].rank = 1;
  Inst(low, 0, 1, 0);
  Inst(dev, 0, 2, 0);
  Inst(a, 0, 3, 0);
  Inst(dev, 0, 4, 0);
  Inst(low, 0, 5, 0);
  // Extent 0..400 both ways: tiles of 100.
  BoxAdd(1, 350, 350, 400, 400);  // tile 15
  BoxAdd(1, 0, 0, 10, 10);        // tile 0
  BoxAdd(2, 150, 0, 160, 10);     // tile 1
  BoxAdd(3, 100, 100, 110, 110);  // on the corner of tiles 0, 1, 4, 5: tile 0
  BoxAdd(4, 0, 150, 10, 160);     // tile 4
  Path({{390, 390}, {400, 400}}, 5, 0, 0);
  Path({{0, 0}, {50, 50}, {60, 50}}, 6, 0, 0);
  TextAdd(7, 30, 0, 120, 10, "X");
  Line("sort");
  ASSERT_EQ(StoreInvariants(), "");  // owner words follow the paths
  std::vector<int32_t> cells, xs, layers;
  for (int32_t i = 1; i <= 5; ++i) cells.push_back(StoreCellGet(0, 0, i)), xs.push_back(StoreCellGet(0, 1, i));
  EXPECT_EQ(cells, (std::vector<int32_t>{dev, dev, low, low, a}));
  // Each cell's instances keep their original order: x 2 then 4 for DEV, 1 then 5 for LOW.
  EXPECT_EQ(xs, (std::vector<int32_t>{2, 4, 1, 5, 3}));
  for (int32_t i = 1; i <= Store.boxCount; ++i) layers.push_back(StoreBoxGet(0, i));
  // Tiles are numbered four to a row, so (350, 350) is column 3, row 3, tile 15. Within tile 0 the
  // layer 1 box stays ahead of the layer 3 box, as they were added.
  EXPECT_EQ(layers, (std::vector<int32_t>{1, 3, 2, 4, 1}));
  std::vector<int32_t> players;
  for (int32_t p = 1; p <= Store.pathCount; ++p) players.push_back(StorePathGet(0, p) & FLAG_LAYER_MASK);
  // Paths by tile: the layer 6 path from (0, 0), the text at (120, 10) in tile 1, then the layer 5
  // path in tile 15.
  EXPECT_EQ(players, (std::vector<int32_t>{6, 7, 5}));
  // The moved path's vertices went with it.
  EXPECT_EQ(Points(3).back(), std::make_pair(400, 400));
}

TEST_F(CellCmd, SortLeavesCoordinatesBeyondTheRangeAndWarns) {
  // A box that starts beyond CMD_COORD_LIMIT: sort warns about one object and keeps it.
  BoxAdd(1, CMD_COORD_LIMIT + 10, 0, CMD_COORD_LIMIT + 20, 5);
  BoxAdd(1, 0, 0, 1, 1);
  Line("sort");
  EXPECT_NE(LastMessage().find("1 Object(s) lie Out of Range"), std::string::npos) << LastMessage();
  bool found = false;
  // Found by its left edge, since its place after the sort is not fixed.
  for (int32_t i = 1; i <= Store.boxCount; ++i) found |= StoreBoxGet(1, i) == CMD_COORD_LIMIT + 10;
  EXPECT_TRUE(found);
}

// --- Copy ---------------------------------------------------------------------------

TEST_F(CellCmd, CopyWritesOrSaysWhyNot) {
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  // TOP is current by name and number, so "copy top" matches it regardless of case and is refused.
  Cell.number = top;
  BoxAdd(1, 0, 0, 10, 10);
  StoreBoxSet(1 | BOX_SEL_ALL, 0, 1);
  // To the current cell: refused, nothing written.
  Typed("copy top");
  EXPECT_NE(LastMessage().find("Current Cell"), std::string::npos) << LastMessage();
  EXPECT_FALSE(Exists("TOP.tlc"));
  // A bad name: the writer's failure, no "Copied".
  rec->messages.clear();
  Typed("copy A.B");
  EXPECT_EQ(LastMessage().find("Copied"), std::string::npos);
  // Offsets round to the nearest unit (scale 1000).
  rec->messages.clear();
  // Offsets are in drawing units: 0.0015 x 1000 = 1.5 rounds to 2 and -1.5 to -2, moving box 0 0
  // 10 10 to 2 -2 12 8.
  Line("copy NEWC 0.0015 -0.0015");
  EXPECT_EQ(LastMessage(), "Copied\n\nUse Import to Register a New Cell");
  EXPECT_NE(ReadFile("NEWC.tlc").find("<B>\n1 2 -2 12 8\n</B>"), std::string::npos) << ReadFile("NEWC.tlc");
  EXPECT_EQ(CellFind("NEWC"), 0);  // not registered
  // Ticked import registers the new cell from its file.
  Line("copy NEW2 0 0 1");
  int n = CellFind("NEW2");
  ASSERT_NE(n, 0);
  // Only the low five bits of the rank are compared.
  EXPECT_EQ(CellTable.cells[n].rank & 0x1F, 1);
  EXPECT_EQ(CellTable.cells[n].nb, 1);
  // Appending to another cell: its table entry grows; instances of too high
  // a rank are named.
  int mid = CellFindAdd("MID");
  CellTable.cells[mid].rank = 2;
  CellTable.cells[mid].nb = 3;
  // MID already lists 3 boxes and an extent up to 5.
  CellTable.cells[mid].r = CellTable.cells[mid].t = 5;
  WriteFile("MID.tlc", CellFile("MID", 2, BoxRec(1, 0, 0, 5, 5)));
  Inst(low, 0, 0, 0);
  Inst(dev, 0, 100, 0);
  rec->messages.clear();
  Line("copy MID");
  // One box is added to MID's 3. Only DEV (rank 1) is placed, since LOW has MID's own rank 2; LOW
  // is named in the second-last message.
  EXPECT_EQ(CellTable.cells[mid].nb, 4);
  EXPECT_EQ(CellTable.cells[mid].nc, 1);
  EXPECT_EQ(CellTable.cells[mid].r, 101);
  ASSERT_GE(rec->messages.size(), 2u);
  EXPECT_NE(rec->messages[rec->messages.size() - 2].text.find("LOW"), std::string::npos);
  // Cell list line: name, then rank 2, extent 0 0 101 10, 4 boxes, 0 paths, 0 and 1 instance.
  EXPECT_NE(ReadFile("QUIL7.CRF").find("MID\n2 0 0 101 10 4 0 0 1"), std::string::npos) << ReadFile("QUIL7.CRF");
}

// A copy that "Always Import" registers is listed with the extent of what
// it holds (its file's header carries none), so that a redraw, Fit and a
// window selection find its placements; a name typed in lower case is the
// cell in capitals, for a new cell and for one appended to.
TEST_F(CellCmd, CopyListsTheRealExtentUnderTheNameInCapitals) {
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  Cell.number = top;
  CellEntry& d = CellTable.cells[dev];
  d.l = d.b = 0;
  // DEV's listed extent, from which the copy's extent is worked out.
  d.r = d.t = 2000;
  BoxAdd(1, 0, 0, 10, 10);
  StoreBoxSet(1 | BOX_SEL_ALL, 0, 1);
  Inst(dev, 1, 5000, 3000);  // turned once: DEV covers 3000..5000 x 3000..5000
  // Offset 0.001 is one unit. The box moves to 1..11 x 0..10 and DEV to 3001..5001 x 3000..5000,
  // giving extent 1 0 5001 5000 with rank 2, 1 box and 1 instance, as the list line expects.
  Line("copy newz 0.001 0 1");
  EXPECT_TRUE(Exists("NEWZ.tlc"));
  EXPECT_FALSE(Exists("newz.tlc"));
  EXPECT_EQ(LastMessage(), "Copied");
  int n = CellFind("NEWZ");
  ASSERT_NE(n, 0);
  EXPECT_STREQ(CellTable.cells[n].name, "NEWZ");
  EXPECT_NE(ReadFile("QUIL7.CRF").find("NEWZ\n2 1 0 5001 5000 1 0 0 1\n"), std::string::npos)
      << ReadFile("QUIL7.CRF");
  WriteFile("LOW.tlc", CellFile("LOW", 2, BoxRec(1, 0, 0, 5, 5)));
  StoreCellSet(StoreCellGet(0, 0, 1) & ~(int32_t)INST_SELECTED, 0, 0, 1);  // the box alone
  rec->messages.clear();
  // "low" appends to LOW.tlc, never low.tlc, and LOW's table box count becomes 1.
  Line("copy low");
  EXPECT_FALSE(Exists("low.tlc"));
  EXPECT_NE(ReadFile("LOW.tlc").find("<B>\n1 0 0 10 10\n</B>"), std::string::npos) << ReadFile("LOW.tlc");
  EXPECT_EQ(CellTable.cells[low].nb, 1);
}

// The closing message points to Import only where a new cell was left out
// of the table.
TEST_F(CellCmd, CopySaysImportOnlyForACellLeftUnregistered) {
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  Cell.number = top;
  BoxAdd(1, 0, 0, 10, 10);
  StoreBoxSet(1 | BOX_SEL_ALL, 0, 1);
  WriteFile("MID.tlc", CellFile("MID", 2, BoxRec(1, 0, 0, 5, 5)));
  CellTable.cells[CellFindAdd("MID")].rank = 2;
  struct Case {
    const char* line;
    const char* said;
  } cases[] = {
      {"copy NEWC", "Copied\n\nUse Import to Register a New Cell"},
      {"copy NEWI 0 0 1", "Copied"},   // registered by the tick
      {"copy MID", "Copied"},          // appended to a cell of the table
      {"copy MID 0 0 1", "Copied"},    // the tick changes nothing there
  };
  for (const Case& c : cases) {
    rec->messages.clear();
    Line(c.line);
    EXPECT_EQ(LastMessage(), c.said) << c.line;
    // Every closing message carries the caption "Copy".
    EXPECT_EQ(rec->messages.back().caption, "Copy") << c.line;
  }
  EXPECT_EQ(CellFind("NEWC"), 0);
  EXPECT_NE(CellFind("NEWI"), 0);
}

// --- Show ---------------------------------------------------------------------------

TEST_F(CellCmd, ShowBrowsesAndPutsTheCellBack) {
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  Cell.number = top;
  Cell.modified = 0;
  BoxAdd(1, 0, 0, 10, 10);
  Inst(low, 2, 7, 7, 0);
  // LOW unselected, DEV selected: only the selected instance's cell is shown.
  Inst(dev, 1, 3, 3);
  // Static so the capture-free hook can reach it.
  static std::vector<std::string> shown;
  shown.clear();
  CmdShell.showList = [](const char* name) {
    shown.push_back(name);
    CellInfoList("LOW", [](void*, const char*) {}, nullptr);  // loads LOW over the store
  };
  std::string before = StoreDump();
  Line("show");
  EXPECT_EQ(shown, std::vector<std::string>{"DEV"});
  // Show puts the held cell back after the hook loaded LOW over the store, so the dump and held
  // cell are unchanged.
  EXPECT_EQ(StoreDump(), before);
  EXPECT_EQ(Store.heldCell, top);
  // A swap file that can't be written: the dialog never opens.
  snprintf(Store.tempFolder, sizeof Store.tempFolder, "/nonexistent/dir/");
  Store.spareFolder[0] = 0;
  Line("show");
  // The hook was not called a second time.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(StoreDump(), before);
}

// --- the store stays whole under any sequence -----------------------------------------

TEST_F(CellCmd, RandomSequencesWithTheCellCommandsKeepTheStoreWhole) {
  // A fixed seed types the same 1500 lines each run.
  std::mt19937 rng(11);
  auto num = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Coordinates are quarters from -5 to 5.
  auto coord = [&] { return std::to_string(num(-20, 20) * 0.25); };
  static const char* objs[] = {"b", "p", "DEV", "LOW"};
  for (int i = 0; i < 1500; ++i) {
    std::string line;
    switch (num(0, 11)) {
      case 0: line = std::string("obj ") + objs[num(0, 3)]; break;
      case 1:
      // When st.objKind is 1, two more coordinates are typed.
      case 2: line = "add " + coord() + " " + coord() + (st.objKind == 1 ? " " + coord() + " " + coord() : ""); break;
      case 3: line = "aput"; break;
      case 4: line = "text " + coord() + " " + coord() + " " + std::string((size_t)num(1, 9), 'A' + num(0, 25)); break;
      case 5: line = std::string(num(0, 1) ? "get" : "put") + " -6 -6 6 6"; break;
      // Smsh with every pair of 0 and 1 arguments.
      case 6: line = "smsh " + std::to_string(num(0, 1)) + " " + std::to_string(num(0, 1)); break;
      case 7: line = "udup"; break;
      case 8: line = "sort"; break;
      case 9: line = std::string("ccel ") + (num(0, 1) ? "DEV" : "LOW"); break;
      case 10: line = "cpy " + coord() + " " + coord() + " " + coord() + " " + coord(); break;
      case 11: line = num(0, 1) ? "del" : "cget -6 -6 6 6"; break;
    }
    Typed(line.c_str());
    // The invariants are checked after every line; a failure reports the step and the line.
    ASSERT_EQ(StoreInvariants(), "") << i << ": " << line;
    // Once boxes and paths together pass 3000, the window -6..6 is taken and deleted so the store
    // stays bounded.
    if (Store.boxCount + Store.pathCount > 3000) Typed("get -6 -6 6 6"), Typed("del");
  }
}

}  // namespace
