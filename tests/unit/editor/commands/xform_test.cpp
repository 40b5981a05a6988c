/*
 * Tests the editor's transform commands (rot, flp, resz, ovsz, snap, csiz, cwth), driving them
 * either as typed lines through Typed or through Run with cursor marks and scripted dialog
 * answers. The Xform fixture makes "TOP" current, adds a cell "LOW" for instances, and has helpers
 * that add boxes, paths, texts and instances with their selection bits set and read their
 * coordinates back. The dialog lambdas capture nothing, so they reach the per-test XStand through
 * the global X, which SetUp points at it. DialogsInstall must run before any Run that opens a
 * dialog. Results are checked through StoreDump, StoreInvariants and the warnings kept in
 * rec->messages.
 */
#include "cmdfixture.h"

#include "cmdmove.h"
#include "cmdxform.h"
#include "orient.h"

namespace {

// Stand-ins for the transform dialogs: what they were asked and what they
// answer.
struct XStand {
  // Each redraw argument in call order; a dialog Rot records {0, 1}.
  std::vector<int> redraws;
  // rotOk is the dialog's return value; with 0 the outputs are left unwritten, which acts as
  // Cancel.
  int rotOk = 1, rotSteps = 0, rotText = 0;
  double rotAngle = 90;
  // The angle the dialog was opened with, recorded before any answer, so a test can check the
  // remembered MainSetup.rotangle.
  double rotOffered = 0;
  // flipAxis starts at -1 so a test can tell whether the flip dialog was opened at all; it then
  // holds the mirrorX argument.
  int flipOk = 1, flipMode = 0, flipAxis = -1;
  std::vector<std::string> values;  // RESZ/OVSZ/SNAP answers in turn (none left: Cancel)
  std::vector<std::string> offered;
  // One entry per value dialog call; ReSz asks with kind 0, OvSz with 1 and Snap with 2.
  std::vector<int> kinds;
  // Unlike the rotate and flip answers, the width and size answers are written even when the
  // dialog returns 0.
  int cwthOk = 1, cwthMark = 0;
  int32_t cwthWidth = 0, cwthOffered = 0;
  int csizOk = 1;
  int32_t csizSize = 0, csizOffered = 0;
};
// Global because the dialog lambdas capture nothing; SetUp repoints it for each test.
XStand* X = nullptr;

// 2^29; the range test checks every stored box edge and vertex against this magnitude.
const int32_t kLim = 536870912;

struct Xform : CmdFixture {
  XStand stand;
  int low = 0;
  void SetUp() override {
    CmdFixture::SetUp();
    X = &stand;
    MainSetup.scale = 1;
    // Clears remembered command state such as flipTextMode so it cannot carry over from an earlier
    // test.
    CmdXform = CmdXformState();
    low = CellFindAdd("LOW");
    CellTable.cells[low].rank = 1;
    CellTable.cells[low].r = 10;
    CellTable.cells[low].t = 20;
    MakeCurrent("TOP", 2);
    // Installed in SetUp, unlike the dialogs, so every test records redraws.
    CmdShell.redraw = [](int k) { X->redraws.push_back(k); };
  }
  void DialogsInstall() {
    // The offered angle is recorded before the Cancel check, so it is seen even when the dialog
    // refuses.
    CmdShell.rotDialog = [](double* a, int* s, int* t) {
      X->rotOffered = *a;
      if (!X->rotOk) return 0;
      *a = X->rotAngle;
      *s = X->rotSteps;
      *t = X->rotText;
      return 1;
    };
    CmdShell.flipDialog = [](int mirrorX, int* t) {
      X->flipAxis = mirrorX;
      if (!X->flipOk) return 0;
      *t = X->flipMode;
      return 1;
    };
    // Answers are used front first; an empty queue returns 0 as Cancel, and snprintf keeps the
    // answer within the caller's buffer size.
    CmdShell.valueDialog = [](int kind, char* text, size_t size) {
      X->kinds.push_back(kind);
      X->offered.push_back(text);
      if (X->values.empty()) return 0;
      snprintf(text, size, "%s", X->values.front().c_str());
      X->values.erase(X->values.begin());
      return 1;
    };
    CmdShell.csizDialog = [](int32_t initial, int32_t* s) {
      X->csizOffered = initial;
      *s = X->csizSize;
      return X->csizOk;
    };
    CmdShell.cwthDialog = [](int32_t initial, int32_t* w, int* mark) {
      X->cwthOffered = initial;
      *w = X->cwthWidth;
      *mark = X->cwthMark;
      return X->cwthOk;
    };
  }
  // Adds one box and ORs the selection bits into its word 0; the new box's index equals boxCount,
  // so the first box is 1.
  int32_t Box(int32_t l, int32_t b, int32_t r, int32_t t, uint32_t bits = BOX_SEL_ALL) {
    EXPECT_EQ(BoxAdd(1, l, b, r, t), 1);
    StoreBoxSet(StoreBoxGet(0, Store.boxCount) | (int32_t)bits, 0, Store.boxCount);
    return Store.boxCount;
  }
  // Fields 1 to 4 come back in the order Box takes them: left, bottom, right, top.
  std::vector<int32_t> BoxAt(int32_t b) {
    const int32_t* q = StoreBoxRec(b);
    return {q[1], q[2], q[3], q[4]};
  }
  // A path with the vertices at positions sel (all when empty) selected.
  int32_t Path(std::vector<std::pair<int32_t, int32_t>> pts, int32_t width = 0, std::vector<int> sel = {}) {
    int32_t p = PathStart(3, width, pts[0].first, pts[0].second);
    // Each later point goes in at the current last vertex, so Points returns them in the given
    // order.
    for (size_t i = 1; i < pts.size(); ++i) VertexInsert(Store.vertexCount, pts[i].first, pts[i].second);
    int k = 0;
    // Walks the vertex chain through link field 3; k is the vertex's position, which sel refers
    // to.
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v), ++k) {
      int on = sel.empty();
      for (int s : sel) on |= s == k;
      // The bit is cleared first so the final state depends only on sel, not on what PathStart or
      // VertexInsert set.
      int32_t w = StoreVertexGet(0, v) & ~(int32_t)VERTEX_SELECTED;
      StoreVertexSet(on ? w | (int32_t)VERTEX_SELECTED : w, 0, v);
    }
    // Every direct change to vertex selection bits in this file is followed by this call.
    PathSelSync(p);
    return p;
  }
  std::vector<std::pair<int32_t, int32_t>> Points(int32_t p) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t v = StorePathGet(2, p); v; v = StoreVertexGet(3, v))
      if (StoreVertexGet(0, v) > 0) out.push_back({StoreVertexGet(1, v), StoreVertexGet(2, v)});
    return out;
  }
  int32_t Inst(int orient, int32_t x, int32_t y, int selected = 1) {
    EXPECT_EQ(InstAdd(low, orient, x, y), 1);
    // Instances of the current cell are counted in instCount[0], so the newest one has that index.
    int32_t i = Store.instCount[0];
    if (selected) StoreCellSet(StoreCellGet(0, 0, i) | (int32_t)INST_SELECTED, 0, 0, i);
    return i;
  }
  // The orientation is a 3-bit code, 0 to 7, above ORIENT_SHIFT.
  int Orient(int32_t i) { return (StoreCellGet(0, 0, i) >> ORIENT_SHIFT) & 7; }
  std::vector<int32_t> InstAt(int32_t i) { return {StoreCellGet(0, 1, i), StoreCellGet(0, 2, i), Orient(i)}; }
  int32_t Text(int32_t x, int32_t y, const char* s, int orient = 0) {
    // The 300 comes back as path word 1, as the Csiz test shows for an unselected text.
    EXPECT_EQ(TextAdd(2, 300, orient, x, y, s), 1);
    int32_t p = Store.pathCount;
    int32_t v = StorePathGet(2, p);
    // A text has one vertex; selecting it selects the text.
    StoreVertexSet(StoreVertexGet(0, v) | (int32_t)VERTEX_SELECTED, 0, v);
    PathSelSync(p);
    return p;
  }
  // The shift is done unsigned so a set top bit cannot spread into the extracted code.
  int TextOrient(int32_t p) { return (int)(((uint32_t)StorePathGet(0, p) >> ORIENT_SHIFT) & 7); }
  std::vector<std::string> Warnings() {
    std::vector<std::string> w;
    // Only messages with the warning caption count; other messages are skipped.
    for (auto& m : rec->messages)
      if (m.captionKind == HOST_CAP_WARNING) w.push_back(m.text);
    return w;
  }
};

// --- rules ---------------------------------------------------------------------------

TEST_F(Xform, QuarterCountsAndOrientationRulesAgreeWithComposition) {
  struct Case {
    long degrees;
    int q;
  } cases[] = {{90, 1}, {-270, 1}, {450, 1}, {180, 2}, {-180, 2}, {270, 3}, {-90, 3}, {45, 0}, {0, 0}, {360, 0}};
  // Angles reduce modulo 360: -270 and 450 both give one quarter, and 45 gives 0 just as 0 and 360
  // do.
  for (const Case& c : cases) EXPECT_EQ(XformQuarter(c.degrees), c.q) << c.degrees;
  // A turn is the composition with a pure rotation; mirroring y with code
  // 4 after the orientation, mirroring x with code 6.
  for (int code = 0; code < 8; ++code) {
    for (int q = 0; q < 4; ++q) EXPECT_EQ(XformOrientTurn(code, q), OrientCompose(q, code)) << code << " " << q;
    EXPECT_EQ(XformOrientFlip(code, 0), OrientCompose(4, code)) << code;
    EXPECT_EQ(XformOrientFlip(code, 1), OrientCompose(6, code)) << code;
  }
  // Orientation 1 mirrored in x gives OrientCompose(6, 1) = 5, and mirrored in y gives
  // OrientCompose(4, 1) = 7.
  EXPECT_EQ(XformOrientFlip(1, 1), 5);
  EXPECT_EQ(XformOrientFlip(1, 0), 7);
}

// --- Rot -------------------------------------------------------------------------------

TEST_F(Xform, RotBy45TurnsOnlyPathsWhoseVerticesAreAllSelected) {
  int32_t b = Box(0, 0, 10, 10);
  int32_t i = Inst(0, 50, 50);
  int32_t whole = Path({{100, 0}, {200, 0}}, 4);
  int32_t part = Path({{100, 10}, {200, 10}}, 4, {1});
  int32_t text = Text(100, 0, "AB");
  // 45 is not a quarter, so the box and the instance stay and only fully selected paths and text
  // points turn.
  EXPECT_EQ(Typed("rot 0 0 45"), 1);
  EXPECT_EQ(BoxAt(b), (std::vector<int32_t>{0, 0, 10, 10}));
  EXPECT_EQ(InstAt(i), (std::vector<int32_t>{50, 50, 0}));
  // (100, 0) turned 45 degrees is (70.7, 70.7), rounded to (71, 71); (200, 0) gives (141.4,
  // 141.4), rounded to (141, 141).
  EXPECT_EQ(Points(whole), (std::vector<std::pair<int32_t, int32_t>>{{71, 71}, {141, 141}}));
  // Only vertex 1 is selected, so this path does not move.
  EXPECT_EQ(Points(part), (std::vector<std::pair<int32_t, int32_t>>{{100, 10}, {200, 10}}));
  // A text's reference point moves; its orientation and characters stay.
  EXPECT_EQ(Points(text), (std::vector<std::pair<int32_t, int32_t>>{{71, 71}}));
  EXPECT_EQ(TextOrient(text), 0);
  char s[16];
  StoreTextGet(text, s, sizeof s);
  EXPECT_STREQ(s, "AB");
  EXPECT_EQ(StoreInvariants(), "");
}

TEST_F(Xform, RotBy90WithThreeStepsMakesThreeUnselectedNormalisedCopies) {
  Box(10, 0, 20, 5);
  Inst(4, 30, 0);
  int32_t p = Path({{40, 0}, {50, 0}}, 2);
  // Step count 3: copies at 90, 180 and 270 degrees are added after the originals, which stay in
  // place.
  EXPECT_EQ(Typed("rot 0 0 90 3"), 1);
  ASSERT_EQ(Store.boxCount, 4);
  ASSERT_EQ(Store.instCount[0], 4);
  ASSERT_EQ(Store.pathCount, 4);
  EXPECT_EQ(BoxAt(1), (std::vector<int32_t>{10, 0, 20, 5}));  // the original stays, selected
  EXPECT_EQ(StoreBoxGet(0, 1) & BOX_SEL_ALL, (int32_t)BOX_SEL_ALL);
  // Copy j is turned (j + 1) quarters; for the first copy (x, y) goes to (-y, x), so corners (10,
  // 0) and (20, 5) give (0, 10) and (-5, 20), normalised to {-5, 10, 0, 20}.
  std::vector<std::vector<int32_t>> boxes = {{-5, 10, 0, 20}, {-20, -5, -10, 0}, {0, -20, 5, -10}};
  // Orientation 4 composed with one to three quarters gives 5, 6 and 7.
  std::vector<std::vector<int32_t>> insts = {{0, 30, 5}, {-30, 0, 6}, {0, -30, 7}};
  std::vector<std::vector<std::pair<int32_t, int32_t>>> paths = {
      {{0, 40}, {0, 50}}, {{-40, 0}, {-50, 0}}, {{0, -40}, {0, -50}}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(BoxAt(2 + j), boxes[j]) << j;
    EXPECT_EQ(StoreBoxGet(0, 2 + j) & BOX_SEL_ALL, 0) << j;
    EXPECT_EQ(InstAt(2 + j), insts[j]) << j;
    EXPECT_EQ(StoreCellGet(0, 0, 2 + j) & INST_SELECTED, 0) << j;
    EXPECT_EQ(Points(p + 1 + j), paths[j]) << j;
    EXPECT_EQ(StorePathGet(0, p + 1 + j) & PATH_SELECTED, 0) << j;
    // The copies keep the width of 2.
    EXPECT_EQ(StorePathGet(1, p + 1 + j), 2) << j;
  }
  EXPECT_EQ(StoreInvariants(), "");
}

TEST_F(Xform, RotByMinus90EqualsRotBy270) {
  auto build = [&] {
    // The store is rebuilt from scratch before each command so the two dumps start from the same
    // state.
    StoreReset();
    MakeCurrent("TOP", 2);
    Box(10, 0, 20, 5);
    Inst(1, 30, 7);
    Path({{40, 3}, {50, 9}, {60, -4}}, 6);
    Text(5, 5, "T", 2);
  };
  build();
  Typed("rot 3 4 -90");
  std::string minus = StoreDump();
  build();
  Typed("rot 3 4 270");
  EXPECT_EQ(StoreDump(), minus);
  // Relative to (3, 4) the instance is at (27, 3); turning by -90 gives (3, -27), which is (6,
  // -23) back in place, and orientation 1 plus 3 quarters gives 0.
  EXPECT_EQ(InstAt(1), (std::vector<int32_t>{6, -23, 0}));  // 1 turned by 3 quarters
}

TEST_F(Xform, RotFromTheDialogPausesForTheMarkAndTurnsTextOrientations) {
  DialogsInstall();
  MainSetup.rotangle = 30;
  int32_t t = Text(100, 0, "X", 1);
  int32_t b = Box(0, 0, 10, 10);
  X->rotAngle = 90;
  X->rotText = 1;
  Run("Rot", {{0, 0}});
  // One pause, taken while Run waits for the cursor mark.
  EXPECT_EQ(rec->pauses, (std::vector<int>{500}));
  EXPECT_EQ(X->rotOffered, 30);
  // The dialog's answer replaces the remembered angle.
  EXPECT_EQ(MainSetup.rotangle, 90);
  // With rotText set, a text's orientation turns a quarter, 1 to 2, while its point and every
  // other object stay.
  EXPECT_EQ(TextOrient(t), 2);
  EXPECT_EQ(Points(t), (std::vector<std::pair<int32_t, int32_t>>{{100, 0}}));  // the point stays
  EXPECT_EQ(BoxAt(b), (std::vector<int32_t>{0, 0, 10, 10}));                  // only texts turn
  EXPECT_EQ(X->redraws, (std::vector<int>{0, 1}));
}

TEST_F(Xform, RotRefusalsChangeNothing) {
  DialogsInstall();
  Box(0, 0, 10, 10);
  Inst(0, 5, 5);
  Path({{1, 2}, {3, 4}}, 2);
  const std::string before = StoreDump();
  // Refused: a zero angle, angle magnitudes 3601 and 4000, a non-number, a negative or fractional
  // step count, and an extra argument.
  for (const char* line : {"rot 0 0 0", "rot 0 0 3601", "rot 0 0 -4000", "rot 0 0 x", "rot 0 0 90 -1", "rot 0 0 90 1.5",
                           "rot 0 0 90 1 2"}) {
    Typed(line);
    EXPECT_EQ(StoreDump(), before) << line;
  }
  X->rotOk = 0;  // Cancel
  Run("Rot", {{0, 0}});
  EXPECT_EQ(StoreDump(), before);
}

TEST_F(Xform, ObjectsThatWouldLeaveTheRangeStayAndAreCounted) {
  struct Case {
    const char* line;
    int left;        // of the objects below
    bool square;     // a closed square polygon by the box as well
  } cases[] = {
      {"rot 0 0 180", 0, false},
      {"rot -100000000 0 180", 2, false},  // the box and the path's far vertex pass -2^29
      {"rot -100000000 0 135", 1, false},  // the path: no clamping bends it
      {"flp 0 -100000000 1 -100000000", 0, false},
      {"flp -200000000 0 -200000000 1", 2, false},
      {"resz 100", 2, false},
      {"snap 300000000", 2, false},
      {"ovsz 5", 0, true},
      {"ovsz 20", 2, true},  // the box's right edge and the square's pass 2^29; the path only widens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StoreReset();
    MakeCurrent("TOP", 2);
    rec->messages.clear();
    Box(kLim - 20, 0, kLim - 10, 10);
    Path({{kLim - 10, 0}, {0, 0}}, 2);
    Inst(0, 100, 100);
    int32_t sq = 0;
    // The first point is repeated at the end, making the square a closed polygon.
    if (c.square) sq = Path({{kLim - 15, 20}, {kLim - 5, 20}, {kLim - 5, 30}, {kLim - 15, 30}, {kLim - 15, 20}});
    std::string before = StoreDump();
    Typed(c.line);
    if (c.left == 0) {
      EXPECT_TRUE(Warnings().empty());
    } else {
      ASSERT_EQ(Warnings().size(), 1u);
      // One object takes the singular wording; two or more take the plural.
      EXPECT_EQ(Warnings()[0], std::to_string(c.left) + (c.left == 1 ? " Object was" : " Objects were") +
                                   " left Unchanged\n\nThe Change would put Coordinates Out of Range");
    }
    for (int32_t b = 1; b <= Store.boxCount; ++b) {
      const int32_t* q = StoreBoxRec(b);
      for (int k = 1; k <= 4; ++k) EXPECT_LE(std::abs((int64_t)q[k]), kLim);
    }
    for (int32_t v = 1; v <= Store.vertexCount; ++v) {
      EXPECT_LE(std::abs((int64_t)StoreVertexGet(1, v)), kLim);
      EXPECT_LE(std::abs((int64_t)StoreVertexGet(2, v)), kLim);
    }
    if (c.left == 2) {
      // When refused, the box stays exactly where it was rather than being clamped.
      EXPECT_EQ(BoxAt(1), (std::vector<int32_t>{kLim - 20, 0, kLim - 10, 10}));  // left as it was
      if (sq) {
        EXPECT_EQ(Points(sq), (std::vector<std::pair<int32_t, int32_t>>{
                                  {kLim - 15, 20}, {kLim - 5, 20}, {kLim - 5, 30}, {kLim - 15, 30}, {kLim - 15, 20}}));
      }
    }
    EXPECT_EQ(StoreInvariants(), "");
  }
}

// --- Flp -------------------------------------------------------------------------------

TEST_F(Xform, FlpMirrorsAboutTheLongerCursorAxis) {
  struct Case {
    int32_t x1, y1, x2, y2;
    int mirrorX;
    std::vector<int32_t> inst, box;
    std::vector<std::pair<int32_t, int32_t>> path;
  } cases[] = {
      // a vertical axis x = 5: x mirrored, orientation 1 gives 5
      {5, -10, 5, 10, 1, {-20, 7, 5}, {0, 0, 10, 3}, {{-1, 1}, {-11, 2}}},
      // a horizontal axis y = 1: y mirrored, orientation 1 gives 7
      {-10, 1, 10, 1, 0, {30, -5, 7}, {0, -1, 10, 2}, {{11, 1}, {21, 0}}},
      // equal lengths: y is mirrored; the axis y = (0 + 3) / 2 takes the sum
      {0, 0, 3, 3, 0, {30, -4, 7}, {0, 0, 10, 3}, {{11, 2}, {21, 1}}},
  };
  DialogsInstall();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    StoreReset();
    MakeCurrent("TOP", 2);
    Inst(1, 30, 7);
    Box(0, 0, 10, 3);
    int32_t p = Path({{11, 1}, {21, 2}}, 2);
    X->flipAxis = -1;
    Run("Flp", {{c.x1, c.y1}, {c.x2, c.y2}});
    EXPECT_EQ(X->flipAxis, c.mirrorX);
    EXPECT_EQ(InstAt(1), c.inst);
    EXPECT_EQ(BoxAt(1), c.box);
    EXPECT_EQ(Points(p), c.path);
    EXPECT_EQ(StoreInvariants(), "");
  }
  // Each of the three Runs pauses once for its marks.
  EXPECT_EQ(rec->pauses, (std::vector<int>{500, 500, 500}));
}

TEST_F(Xform, FlpTextModeChangesOnlyTextOrientations) {
  DialogsInstall();
  int32_t t = Text(40, 40, "Q", 1);
  int32_t i = Inst(1, 30, 7);
  X->flipMode = 1;
  // The marks span 20 in y and 0 in x, so the axis is vertical and the flip mirrors x.
  Run("Flp", {{0, -10}, {0, 10}});
  // In text mode, orientation 1 mirrored in x becomes 5, while the point and the instance stay.
  EXPECT_EQ(TextOrient(t), 5);
  EXPECT_EQ(Points(t), (std::vector<std::pair<int32_t, int32_t>>{{40, 40}}));
  EXPECT_EQ(InstAt(i), (std::vector<int32_t>{30, 7, 1}));
  EXPECT_EQ(CmdXform.flipTextMode, 1);  // the dialog shows it next time
  // In the object mode a text's point mirrors and its orientation stays.
  X->flipMode = 0;
  Run("Flp", {{0, -10}, {0, 10}});
  EXPECT_EQ(TextOrient(t), 5);
  // In object mode the point mirrors about x = 0, from 40 to -40.
  EXPECT_EQ(Points(t), (std::vector<std::pair<int32_t, int32_t>>{{-40, 40}}));
}

// --- ReSz, OvSz, Snap ----------------------------------------------------------------------

TEST_F(Xform, ReSzClampsTheMultiplierAndScalesAboutCentres) {
  struct Case {
    const char* line;
    std::vector<int32_t> box;
    std::vector<std::pair<int32_t, int32_t>> path;
  } cases[] = {
      {"resz 0.001", {495, 495, 505, 505}, {{99, 0}, {101, 0}}},  // as 0.01
      {"resz 500", {-49500, -49500, 50500, 50500}, {{-9900, 0}, {10100, 0}}},  // as 100
      {"resz -2", {-500, -500, 1500, 1500}, {{-100, 0}, {300, 0}}},  // the magnitude
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StoreReset();
    MakeCurrent("TOP", 2);
    Box(0, 0, 1000, 1000, BOX_SEL_RIGHT);  // any edge selects the whole box
    // Only vertex 0 is selected, yet both of its vertices scale, as the expected points show.
    int32_t p = Path({{0, 0}, {200, 0}}, 2, {0});
    int32_t t = Text(7, 7, "A");
    int32_t i = Inst(0, 9, 9);
    Typed(c.line);
    EXPECT_EQ(BoxAt(1), c.box);
    EXPECT_EQ(Points(p), c.path);
    EXPECT_EQ(Points(t), (std::vector<std::pair<int32_t, int32_t>>{{7, 7}}));  // texts and cells stay
    EXPECT_EQ(InstAt(i), (std::vector<int32_t>{9, 9, 0}));
  }
}

TEST_F(Xform, OvSzGrowsSelectedEdgesWidthsAndClosedPolygons) {
  int32_t ccw = Path({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  int32_t cw = Path({{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}});
  int32_t open = Path({{0, 20}, {10, 20}, {10, 30}, {0, 30}});
  int32_t wide = Path({{0, 40}, {10, 40}}, 4);
  int32_t ext = Path({{0, 50}, {10, 50}}, -4);
  int32_t b = Box(0, 0, 10, 10, BOX_SEL_LEFT | BOX_SEL_TOP);
  // Closed polygons grow outward whichever way they wind, an open path of width 0 stays, and
  // widths grow by twice the amount with their sign kept: 4 becomes 6 and -4 becomes -6.
  EXPECT_EQ(Typed("ovsz 1"), 1);
  EXPECT_EQ(Points(ccw), (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}));
  EXPECT_EQ(Points(cw), (std::vector<std::pair<int32_t, int32_t>>{{19, -1}, {19, 11}, {31, 11}, {31, -1}, {19, -1}}));
  EXPECT_EQ(Points(open), (std::vector<std::pair<int32_t, int32_t>>{{0, 20}, {10, 20}, {10, 30}, {0, 30}}));
  EXPECT_EQ(StorePathGet(1, wide), 6);
  EXPECT_EQ(StorePathGet(1, ext), -6);
  // Only the selected left and top edges move out by 1.
  EXPECT_EQ(BoxAt(b), (std::vector<int32_t>{-1, 0, 10, 11}));
  EXPECT_TRUE(rec->messages.empty());
}

TEST_F(Xform, NegativeOvSzLeavesWhatItWouldTurnInsideOut) {
  struct Case {
    int32_t a;
    int32_t width;               // of a path
    std::vector<int32_t> box;    // of a 10 x 10 box with all edges selected
    int32_t widthAfter;
    std::vector<int32_t> boxAfter;
    int kept;
  } cases[] = {
      {-2, 6, {0, 0, 10, 10}, 2, {2, 2, 8, 8}, 0},
      {-3, 6, {0, 0, 10, 10}, 6, {3, 3, 7, 7}, 1},      // width 0: it would become a polygon
      {-4, -6, {0, 0, 10, 10}, -6, {4, 4, 6, 6}, 1},    // -6 + 8: the sign would flip
      {-5, 20, {0, 0, 10, 10}, 10, {0, 0, 10, 10}, 1},  // the box would close
      {-6, 20, {0, 0, 10, 10}, 8, {0, 0, 10, 10}, 1},   // its edges would pass each other
      {524300, 4, {0, 0, 10, 10}, 4, {-524300, -524300, 524310, 524310}, 1},  // beyond the width limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    StoreReset();
    MakeCurrent("TOP", 2);
    rec->messages.clear();
    int32_t p = Path({{0, 40}, {10, 40}}, c.width);
    Box(c.box[0], c.box[1], c.box[2], c.box[3]);
    XformResult r;
    // Calls the core directly so the count of objects left can be read from the result.
    OversizeCore(st, c.a, &r);
    EXPECT_EQ(StorePathGet(1, p), c.widthAfter);
    EXPECT_EQ(BoxAt(1), c.boxAfter);
    EXPECT_EQ(r.left, c.kept);
    if (c.kept)
      EXPECT_EQ(Warnings(), (std::vector<std::string>{
                                "1 Object was left Unchanged\n\nThe Oversize would Flip or Close a Path Width or a Box, or "
                                "make a Path Width larger than 1048576"}));
    else
      EXPECT_TRUE(Warnings().empty());
  }
}

TEST_F(Xform, SnapRoundsHalvesAwayFromZeroAndTakesThePitchsMagnitude) {
  struct Case {
    const char* line;
    int32_t in, out;
  } cases[] = {{"snap 10", 15, 20}, {"snap 10", -15, -20}, {"snap 10", 14, 10}, {"snap 10", -14, -10},
               {"snap -10", 15, 20}, {"snap 0", 15, 15},   {"snap 0.4", 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.in));
    StoreReset();
    MakeCurrent("TOP", 2);
    Box(c.in, c.in, 100, 100, BOX_SEL_LEFT | BOX_SEL_BOTTOM);
    int32_t p = Path({{c.in, 3}, {c.in, 100}}, 2, {0});
    int32_t i = Inst(0, c.in, 3);
    Typed(c.line);
    EXPECT_EQ(BoxAt(1), (std::vector<int32_t>{c.out, c.out, 100, 100}));
    EXPECT_EQ(Points(p)[0].first, c.out);
    EXPECT_EQ(Points(p)[1].second, 100);  // an unselected vertex stays
    EXPECT_EQ(InstAt(i)[0], c.out);
  }
}

TEST_F(Xform, DialogValuesAreAskedAgainUntilTheyAreNumbers) {
  DialogsInstall();
  MainSetup.reszmult = 3;
  Box(0, 0, 10, 10);
  // "abc" and the empty answer are refused and asked again; "2" is taken.
  X->values = {"abc", "", "2"};
  Run("ReSz");
  EXPECT_EQ(X->kinds, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(X->offered[0], "3");
  EXPECT_EQ(MainSetup.reszmult, 2);
  // The 0..10 box doubles about its centre 5: 5 ± 10.
  EXPECT_EQ(BoxAt(1), (std::vector<int32_t>{-5, -5, 15, 15}));
  // Cancel: nothing changes.
  std::string before = StoreDump();
  X->kinds.clear();
  Run("OvSz");
  Run("Snap");
  // The answer queue is now empty, so each of OvSz and Snap is cancelled at its first ask.
  EXPECT_EQ(X->kinds, (std::vector<int>{1, 2}));
  EXPECT_EQ(StoreDump(), before);
}

// --- Csiz, Cwth ------------------------------------------------------------------------------

TEST_F(Xform, CsizSetsSelectedTextsOnlyAndRemembersTheSize) {
  DialogsInstall();
  int32_t a = Text(0, 0, "A");
  int32_t b = Text(0, 0, "B");
  // Deselects text b so the size below reaches only a.
  StoreVertexSet(StoreVertexGet(0, StorePathGet(2, b)) & ~(int32_t)VERTEX_SELECTED, 0, StorePathGet(2, b));
  PathSelSync(b);
  int32_t p = Path({{0, 0}, {5, 0}}, 4);
  // 50 becomes 45; the path is not a text, so its width 4 stays.
  Typed("csiz 50");  // rounded to a multiple of 15
  EXPECT_EQ(StorePathGet(1, a), 45);
  EXPECT_EQ(StorePathGet(1, b), 300);
  EXPECT_EQ(StorePathGet(1, p), 4);
  X->csizSize = 150;
  Run("Csiz");
  // The dialog is opened with the last size set.
  EXPECT_EQ(X->csizOffered, 45);
  EXPECT_EQ(StorePathGet(1, a), 150);
  X->csizOk = 0;
  X->csizSize = 600;
  Run("Csiz");
  // A refused dialog leaves the size even though it wrote 600.
  EXPECT_EQ(StorePathGet(1, a), 150);
}

TEST_F(Xform, CwthKeepsTheCoveredLengthWhenTheEndStyleChanges) {
  struct Case {
    int32_t from;
    const char* line;
    int32_t to;
    std::vector<std::pair<int32_t, int32_t>> after;
  } cases[] = {
      {10, "cwth 10", 10, {{0, 0}, {100, 0}}},
      {10, "cwth -10", -10, {{5, 0}, {95, 0}}},  // Inline to Extended: both ends 5 inward
      {-10, "cwth 10", 10, {{-5, 0}, {105, 0}}},
      {-10, "cwth -30", -30, {{10, 0}, {90, 0}}},
      {10, "cwth -*", -10, {{5, 0}, {95, 0}}},   // end style only
      {-10, "cwth -*", -10, {{0, 0}, {100, 0}}},
      {-10, "cwth *", 10, {{-5, 0}, {105, 0}}},
      {0, "cwth *", 0, {{0, 0}, {100, 0}}},      // a polygon keeps its width
      {0, "cwth -8", -8, {{4, 0}, {96, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(" from ") + std::to_string(c.from));
    StoreReset();
    MakeCurrent("TOP", 2);
    int32_t p = Path({{0, 0}, {100, 0}}, c.from);
    EXPECT_EQ(Typed(c.line), 1);
    EXPECT_EQ(StorePathGet(1, p), c.to);
    EXPECT_EQ(Points(p), c.after);
  }
  // A diagonal end rounds away from zero.
  StoreReset();
  MakeCurrent("TOP", 2);
  int32_t p = Path({{0, 0}, {30, 40}, {60, 40}}, 10);
  Typed("cwth -10");
  // The first segment runs (0,0) to (30,40), length 50; 5 along it is (3, 4). The last end moves 5
  // back along x to 55.
  EXPECT_EQ(Points(p), (std::vector<std::pair<int32_t, int32_t>>{{3, 4}, {30, 40}, {55, 40}}));
}

TEST_F(Xform, CwthLeavesAnEndThatWouldFoldThePathBack) {
  // Moving by half of 20 is 10; the first segment is 3 long and q is 8 long, so those ends stay
  // while p's last end moves to 90.
  int32_t p = Path({{0, 0}, {3, 0}, {100, 0}}, 20);
  int32_t q = Path({{0, 10}, {8, 10}}, 20);
  EXPECT_EQ(Typed("cwth -20"), 1);
  EXPECT_EQ(StorePathGet(1, p), -20);
  EXPECT_EQ(Points(p), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {90, 0}}));
  EXPECT_EQ(Points(q), (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {8, 10}}));
  // The warning counts path ends, three here, not objects.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"3 Path Ends were left in Place\n\nMoving them would Fold the Path Back"}));
}

TEST_F(Xform, CwthLineRefusesWidthsBeyondTheLimitAndTheDialogMarksEnds) {
  DialogsInstall();
  int32_t p = Path({{0, 0}, {100, 0}}, 10);
  // 1048578 is above the largest width 1048576; the command still returns 1, and then "abc" is
  // refused too.
  EXPECT_EQ(Typed("cwth 1048578"), 1);
  EXPECT_EQ(LastMessage(), "Path Width is Out of Range\n\nThe Largest Width is 1048576 Database Units");
  EXPECT_EQ(Typed("cwth abc"), 1);
  EXPECT_EQ(StorePathGet(1, p), 10);
  MainSetup.cwidth = 6;
  // mark -1 keeps the magnitude and sets Extended, so 10 becomes -10.
  X->cwthMark = -1;  // "*" with Extended
  Run("Cwth");
  EXPECT_EQ(X->cwthOffered, 6);
  EXPECT_EQ(StorePathGet(1, p), -10);
  EXPECT_EQ(MainSetup.cwidth, 6);  // the mark is not a width to remember
  X->cwthMark = 0;
  X->cwthWidth = 40;
  Run("Cwth");
  // Width 40 with mark 0 sets the width and is remembered for the next dialog.
  EXPECT_EQ(StorePathGet(1, p), 40);
  EXPECT_EQ(MainSetup.cwidth, 40);
  // Extended to Inline: the ends go back out.
  EXPECT_EQ(Points(p), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {100, 0}}));
}

}  // namespace
