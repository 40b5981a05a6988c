/*
 * Checks the view and setting commands (layer and width arguments, saved windows, pan and zoom
 * limits, Fit extents, layer-by-layer redraws, grids, depth and rank windows, layer sets and Clyr)
 * together with the rules the dialogs use to accept a width or size. The shell's hooks are
 * captureless function pointers, so the fixture points the global S at its Stand, which records
 * what each hook was asked and returns the answers a test set. The redraw, grid and Ctrl hooks are
 * set for every test, while the dialog hooks exist only after DialogsInstall. Rw's rank window is
 * zeroed around each test so one test's limit cannot block another's edits.
 */
#include "cmdfixture.h"

#include "cmdview.h"
#include "orient.h"
#include "redraw.h"

#include <random>

namespace {

// Stand-ins for the dialogs and the window: what they were asked, and the
// answers they give.
struct Stand {
  // Kind 2 draws a single layer, so it is stored as 1000 plus that layer: layer 3 shows as 1003.
  std::vector<int> redraws;        // kinds; 2 as 1000 + the layer drawn
  std::vector<int> grids;          // display grids drawn
  std::vector<int> swins;          // restore flags asked
  int slot = 0;                    // SWIN's answer
  // Each Ctrl grid dialog takes the next text; once the list is used up the hook returns 0, which
  // the commands take as Cancel.
  std::vector<std::string> gridTexts;  // WDGRD's answers, in turn (none: Cancel)
  int gridAsked = 0;
  // 1 makes the hook apply depth[] through DepthApply and return 1; any other value is only
  // returned, and 2 brings back the last window in the Dpth test.
  int depthAnswer = 0;
  // Top depth, bottom depth and rank limit, as typed.
  const char* depth[3] = {"0", "24", "0"};
  int depthRankWindow = 0;
  int layerAnswer = 0;             // LYRTABLE pick: 0 cancel
  int layerAsked = -1;             // the initial layer offered
  int ctrl = 0;
  // One entry for each table shown: View at rank 3 gives 300 and Open at rank 3 gives 301.
  std::vector<int> tables;         // kind + 100 x rank
  // Runs inside the table hook, standing in for what the user changes in the table.
  void (*tableEdit)(int kind) = nullptr;
};
// The hooks reach the current test's Stand only through this pointer, which SetUp sets.
Stand* S = nullptr;

struct ViewCmd : CmdFixture {
  Stand stand;
  void SetUp() override {
    CmdFixture::SetUp();
    S = &stand;
    Rw.rankMode = Rw.rankLimit = Rw.lastRankLimit = 0;
    Rw.singleLayer = 0;
    // Reads Rw.singleLayerNo at the moment of the call, so each entry names the layer being drawn
    // then.
    CmdShell.redraw = [](int k) { S->redraws.push_back(k == 2 ? 1000 + Rw.singleLayerNo : k); };
    CmdShell.gridDraw = [](int n) { S->grids.push_back(n); };
    CmdShell.ctrlHeld = [] { return S->ctrl; };
  }
  void TearDown() override {
    Rw.rankMode = Rw.rankLimit = Rw.lastRankLimit = 0;
    CmdFixture::TearDown();
  }
  // Starts the command with a zero third argument and pumps, so a command runs as its button does,
  // including any restarts it posts.
  void Button(const char* name) {
    CmdStart(st, CmdIndexByName(name), 0);
    CmdPump(st);
  }
  void DialogsInstall() {
    CmdShell.swinDialog = [](int restore) {
      S->swins.push_back(restore);
      return S->slot;
    };
    CmdShell.gridDialog = [](int, int32_t, char* text, size_t size) {
      if (S->gridAsked >= (int)S->gridTexts.size()) return 0;
      snprintf(text, size, "%s", S->gridTexts[S->gridAsked++].c_str());
      return 1;
    };
    CmdShell.depthDialog = [] {
      // DepthApply runs inside the hook as the dialog's OK would, so the command sees the new
      // depths before it reads the answer.
      if (S->depthAnswer == 1) (void)DepthApply(S->depth[0], S->depth[1], S->depth[2], S->depthRankWindow);
      return S->depthAnswer;
    };
    CmdShell.layerDialog = [](int initial, int* layer) {
      S->layerAsked = initial;
      *layer = S->layerAnswer;
      // A pick of 0 is a Cancel.
      return S->layerAnswer != 0 ? 1 : 0;
    };
    CmdShell.layerTable = [](int kind, int rank) {
      S->tables.push_back(kind + 100 * rank);
      if (S->tableEdit) S->tableEdit(kind);
      return 1;
    };
  }
};

// --- line arguments ---------------------------------------------------------------

TEST_F(ViewCmd, LineArgumentsAreTakenClampedOrRefused) {
  struct Case {
    const char* line;
    // A pointer to member lets one table check a different MainSetup field on each line.
    int32_t MainSetupState::*key;
    int32_t want;           // the key afterwards
    const char* message;    // "" when accepted
  };
  // tlyr and clyr clamp into 1..256 (0 gives 1, 300 and 999 give 256), and a missing or non-whole
  // number is refused with the key left as it was; widths are scaled by 1000, so 0.003 stays as 3
  // units and -1048.576 as -1048576, while 1048.578 is past the largest width and 600000 fails the
  // number check itself.
  const Case cases[] = {
      {"tlyr 0", &MainSetupState::tlayer, 1, ""},
      {"tlyr 300", &MainSetupState::tlayer, 256, ""},
      {"layr 7", &MainSetupState::bplayer, 7, ""},
      {"tlyr abc", &MainSetupState::tlayer, 2, "Tlyr needs a Layer Number"},
      {"layr 1.5", &MainSetupState::bplayer, 1, "Layr needs a Layer Number"},
      {"tlyr", &MainSetupState::tlayer, 2, "Tlyr needs a Layer Number"},
      {"clyr x", &MainSetupState::clayer, 1, "Clyr needs a Layer Number"},
      {"clyr 999", &MainSetupState::clayer, 256, ""},
      // Odd widths stay (scripts saved by the editor carry them)...
      {"wdth 0.003", &MainSetupState::pwidth, 3, ""},
      {"wdth -1048.576", &MainSetupState::pwidth, -1048576, ""},
      // ...but nothing beyond the editor's largest width.
      {"wdth 1048.578", &MainSetupState::pwidth, 0,
       "Path Width is Out of Range\n\nThe Largest Width is 1048576 Database Units"},
      {"wdth 600000", &MainSetupState::pwidth, 0, "Number is Missing or Out of Range"},
      {"tsiz 0.31", &MainSetupState::twidth, 315, ""},
  };
  MakeCurrent("TOP", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every key is set back before each line, so a refused line must leave its start value: 2, 1,
    // 1 or 0.
    MainSetup.tlayer = 2;
    MainSetup.bplayer = 1;
    MainSetup.clayer = 1;
    MainSetup.pwidth = 0;
    rec->messages.clear();
    Typed(c.line);
    EXPECT_EQ(MainSetup.*c.key, c.want);
    EXPECT_EQ(LastMessage(), c.message);
  }
}

TEST_F(ViewCmd, ARefusedArgumentStopsTheScript) {
  // Each refusal stops the script before the following tlyr 9, so tlayer keeps 2; slots 0 and 10
  // lie outside the windows a line may name.
  for (const char* bad : {"tlyr x", "swin 0", "rwin 10", "swin two", "clyr", "wdth 2000"}) {
    SCOPED_TRACE(bad);
    MainSetup.tlayer = 2;
    EXPECT_EQ(Script(std::string(bad) + "\ntlyr 9\n"), 0);
    EXPECT_EQ(MainSetup.tlayer, 2);
  }
  // The last box is that of wdth 2000, which at scale 1000 is past the largest width.
  EXPECT_EQ(LastMessage(), "Path Width is Out of Range\n\nThe Largest Width is 1048576 Database Units");
  rec->messages.clear();
  Script("rwin 10\n");
  EXPECT_EQ(LastMessage(), "Rwin needs a Window Number from 1 to 9");
}

// --- saved views ------------------------------------------------------------------

TEST_F(ViewCmd, SwinAndRwinFromLinesAndFromTheDialog) {
  View.width = 5000;
  View.cx = 100;
  View.cy = -200;
  ViewUpdate();
  // Slot 3 takes the width 5000 at (100, -200), and restoring it must bring back all three.
  ASSERT_EQ(Typed("swin 3"), 1);
  View.width = 90000;
  View.cx = View.cy = 7;
  ViewUpdate();
  ASSERT_EQ(Typed("rwin 3"), 1);
  EXPECT_DOUBLE_EQ(View.width, 5000);
  EXPECT_DOUBLE_EQ(View.cx, 100);
  EXPECT_DOUBLE_EQ(View.cy, -200);
  // Before a restore, the view being left is put in slot 0, here the width 90000.
  EXPECT_DOUBLE_EQ(MainSetup.saveWin[0].w, 90000);  // the last view
  // Only the restore redraws, kinds 0 then 1; the save draws nothing.
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1}));

  // Buttons ask SWIN; Cancel (0) saves and restores nothing.
  DialogsInstall();
  stand.slot = 9;
  Button("Swin");
  EXPECT_DOUBLE_EQ(MainSetup.saveWin[9].w, 5000);
  stand.slot = 0;
  View.width = 12345;
  ViewUpdate();
  Button("Rwin");
  EXPECT_DOUBLE_EQ(View.width, 12345);
  // The Swin button asks with restore flag 0, Rwin with 1, and the Cancel of 0 leaves the width
  // 12345 in place.
  EXPECT_EQ(stand.swins, (std::vector<int>{0, 1}));
  stand.slot = 9;
  Button("Rwin");
  EXPECT_DOUBLE_EQ(View.width, 5000);
}

// --- pan and zoom ------------------------------------------------------------------------

TEST_F(ViewCmd, ViewChangesClampAndClearTheMarks) {
  MakeCurrent("TOP", 1);
  BoxAdd(1, 0, 0, 10, 10);
  int32_t p = PathStart(1, 0, 0, 0);
  struct Case {
    const char* line;
    double width0;
    double width;  // after
  };
  // xpnd from 1e9 is held at the widest view, 1084479242.24, and a zoom onto a single point at the
  // narrowest, 100; left pans without changing the width.
  const Case cases[] = {
      {"xpnd", 1000000000, 1084479242.24},  // the widest view
      {"zoom 1 1 1 1", 50000, 100},         // the narrowest
      {"left", 4000, 4000},
      {"fit", 4000, 0},                     // 0: not checked here
      {"last", 4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    View.width = c.width0;
    View.cx = View.cy = 0;
    ViewUpdate();
    // Marks are set on a box and a path before each line, so every view change is seen to clear
    // them.
    StoreBoxRec(1)[0] |= OBJ_MARKED;
    StorePathRec(p)[0] |= OBJ_MARKED;
    ASSERT_EQ(Typed(c.line), 1);
    if (c.width) {
      EXPECT_DOUBLE_EQ(View.width, c.width);
    }
    EXPECT_EQ(StoreBoxGet(0, 1) & OBJ_MARKED, 0);
    EXPECT_EQ(StorePathGet(0, p) & OBJ_MARKED, 0);
  }
}

TEST_F(ViewCmd, LastTwiceReturnsToTheFirstView) {
  View.width = 3000;
  View.cx = 10;
  ViewUpdate();
  // From width 3000, xpnd gives 4500; Last swaps the current view with the one before, so repeated
  // Last goes 3000, 4500, 3000 and brings back the centre x of 10 as well.
  Typed("xpnd");
  Typed("last");
  EXPECT_DOUBLE_EQ(View.width, 3000);
  Typed("last");
  EXPECT_DOUBLE_EQ(View.width, 4500);
  Typed("last");
  EXPECT_DOUBLE_EQ(View.width, 3000);
  EXPECT_DOUBLE_EQ(View.cx, 10);
}

// --- Fit extents -----------------------------------------------------------------------

TEST_F(ViewCmd, FitExtentsCoverTextsInEveryOrientationAndWidePaths) {
  // "AB" at size 100: length RoundNear(2 x 100 x 0.81667) = 163.
  struct Case {
    int orient;
    int32_t l, b, r, t;
  };
  // With the text at (1000, 2000), height 100 and length 163, orientations 0 to 3 turn the run by
  // quarter turns from rightward to up, left and down, and 4 to 7 take the same runs with the
  // height on the other side: 0 covers 1000..1163 by 2000..2100, while 4 covers 1000..1163 by
  // 1900..2000.
  const Case cases[] = {
      {0, 1000, 2000, 1163, 2100}, {1, 900, 2000, 1000, 2163}, {2, 837, 1900, 1000, 2000},
      {3, 1000, 1837, 1100, 2000}, {4, 1000, 1900, 1163, 2000}, {5, 1000, 2000, 1100, 2163},
      {6, 837, 2000, 1000, 2100}, {7, 900, 1837, 1000, 2000},
  };
  MakeCurrent("TOP", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orient);
    StoreReset();
    Store.currentCell = Store.heldCell = Cell.number;
    ASSERT_EQ(TextAdd(1, 101, c.orient, 1000, 2000, "AB"), 1);  // size 101 counts as 100
    int32_t e[4];
    FitExtents(e);
    EXPECT_EQ(e[0], c.l);
    EXPECT_EQ(e[1], c.b);
    EXPECT_EQ(e[2], c.r);
    EXPECT_EQ(e[3], c.t);
  }
  StoreReset();
  int32_t e[4];
  FitExtents(e);
  // An empty store still gives a two-unit box round the origin, -1..1 on both axes.
  EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3]}), (std::vector<int32_t>{-1, -1, 1, 1}));
  PathStart(1, -101, 500, 500);  // half of |width| by integer division
  FitExtents(e);
  // |-101| / 2 = 50, so the lone vertex at (500, 500) reaches 450..550 each way.
  EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3]}), (std::vector<int32_t>{450, 450, 550, 550}));
  StoreReset();
  BoxAdd(1, 7, 7, 7, 7);  // no width: two units
  FitExtents(e);
  // The degenerate box at (7, 7) grows only to the right and up, to 9.
  EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3]}), (std::vector<int32_t>{7, 7, 9, 9}));
}

// --- layer by layer ------------------------------------------------------------------------

TEST_F(ViewCmd, SdrwAndRdrwDrawTheViewSetLayerByLayer) {
  LyrView.viewOverride = 0;
  // The view set holds layers 3 and 200 and nothing else.
  LayerSetClear(&LyrView.view);
  LyrSelSet(&LyrView.view, 3);
  LyrSelSet(&LyrView.view, 200);
  Button("Sdrw");
  // Sdrw draws kind 0, then each layer of the set from the lowest up, draws no grid and leaves no
  // single layer set afterwards.
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1003, 1200}));
  EXPECT_TRUE(stand.grids.empty());
  EXPECT_EQ(Rw.singleLayer, 0);
  stand.redraws.clear();
  MainSetup.rankView[0].vgrid = 1;
  MainSetup.rankView[0].ndgrid = 4;
  Button("Rdrw");
  // Rdrw goes through the same set from the highest down and, with the grid shown for rank 0, also
  // draws display grid 4.
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1200, 1003}));
  EXPECT_EQ(stand.grids, (std::vector<int>{4}));
  EXPECT_EQ(Rw.singleLayer, 0);
}

TEST_F(ViewCmd, LdrwOffersTheLastLayerAndDrawsOnlyTheChosenOne) {
  DialogsInstall();
  stand.layerAnswer = 0;
  Button("Ldrw");
  // The first offer is layer 1, and on Cancel nothing is drawn.
  EXPECT_EQ(stand.layerAsked, 1);
  EXPECT_TRUE(stand.redraws.empty());  // cancelled
  stand.layerAnswer = 12;
  Button("Ldrw");
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1}));
  stand.layerAnswer = 0;
  Button("Ldrw");
  // The layer picked last time, 12, is offered next.
  EXPECT_EQ(stand.layerAsked, 12);
  EXPECT_EQ(Rw.singleLayer, 0);
}

// --- grids -------------------------------------------------------------------------------

TEST_F(ViewCmd, WgrdCyclesThroughThePositivePresets) {
  struct Case {
    int32_t presets[GRID_PRESETS];
    int from;
    std::vector<int> then;  // indexes after each Wgrd
  };
  // Indexes are 1-based into the presets, with 0 for the custom grid; Wgrd moves to the next index
  // with a positive preset and wraps: from 9 it goes 10, 1, 2; with only the third positive it
  // stays on 3; with none positive it goes to 1; from the custom grid it goes 1, 5, 1.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 9, {10, 1, 2}},
      {{0, -5, 25, 0, 0, 0, 0, 0, 0, -1}, 1, {3, 3, 3}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, {1, 1}},
      {{10, 0, 0, 0, 50, 0, 0, 0, 0, 0}, 0, {1, 5, 1}},  // from the custom grid
  };
  for (const Case& c : cases) {
    memcpy(MainSetup.wgrid, c.presets, sizeof c.presets);
    MainSetup.rankView[0].nwgrid = c.from;
    for (size_t k = 0; k < c.then.size(); ++k) {
      Button("Wgrd");
      EXPECT_EQ(MainSetup.rankView[0].nwgrid, c.then[k]) << "from " << c.from << " step " << k;
    }
    // View.grid takes the chosen preset, or 1 when that preset is not above 1.
    int32_t g = GridValue(0, c.then.back());
    EXPECT_EQ(View.grid, g > 1 ? g : 1);
  }
}

TEST_F(ViewCmd, CtrlWgrdTakesTheCustomGridUntilAValidOneOrCancel) {
  DialogsInstall();
  stand.ctrl = 1;
  // "abc" and "-2" are refused and asked again; "0.25" at scale 1000 becomes 250, kept as the
  // custom grid, with index 0 marking it in use.
  stand.gridTexts = {"abc", "-2", "0.25"};
  MainSetup.rankView[0].nwgrid = 3;
  Button("Wgrd");
  EXPECT_EQ(stand.gridAsked, 3);
  EXPECT_EQ(MainSetup.wgridCustom, 250);
  EXPECT_EQ(MainSetup.rankView[0].nwgrid, 0);
  EXPECT_EQ(View.grid, 250);
  // With no texts left the hook cancels at once, and both the index and the custom value stay.
  stand.gridTexts.clear();  // Cancel
  stand.gridAsked = 0;
  MainSetup.rankView[0].nwgrid = 3;
  Button("Wgrd");
  EXPECT_EQ(MainSetup.rankView[0].nwgrid, 3);
  EXPECT_EQ(MainSetup.wgridCustom, 250);
}

TEST_F(ViewCmd, DgrdRedrawsAShownGridOnlyWhenItChanged) {
  DialogsInstall();
  RankView& rv = MainSetup.rankView[0];
  int32_t presets[GRID_PRESETS] = {100, 0, 300, 0, 0, 0, 0, 0, 0, 0};
  memcpy(MainSetup.dgrid, presets, sizeof presets);
  rv.ndgrid = 1;
  rv.vgrid = 1;
  Rw.gridShown = 1;
  // From index 1, with presets 100 and 300, Dgrd passes over the zero at index 2 and lands on 3.
  Button("Dgrd");
  EXPECT_EQ(rv.ndgrid, 3);
  EXPECT_EQ(stand.grids, (std::vector<int>{1, 3}));  // the old off, the new on
  stand.grids.clear();
  rv.vgrid = 0;
  Button("Dgrd");
  EXPECT_TRUE(stand.grids.empty());  // not shown
  // With a single positive preset Dgrd stays on index 1.
  rv.vgrid = 1;
  memset(MainSetup.dgrid, 0, sizeof MainSetup.dgrid);
  MainSetup.dgrid[0] = 100;
  rv.ndgrid = 1;
  Button("Dgrd");
  EXPECT_TRUE(stand.grids.empty());  // the index did not change
  stand.ctrl = 1;
  stand.gridTexts = {"200000"};  // 2e8: beyond what is drawn
  Button("Dgrd");
  EXPECT_EQ(rv.ndgrid, 0);
  EXPECT_TRUE(stand.grids.empty());
  // "0.05" gives the custom value 50 and, with the grid shown, the drawn indexes are 1 then 0.
  stand.gridTexts = {"0.05"};
  stand.gridAsked = 0;
  Rw.gridShown = 1;
  Button("Dgrd");
  EXPECT_EQ(MainSetup.dgridCustom, 50);
  EXPECT_EQ(stand.grids, (std::vector<int>{1, 0}));
}

TEST_F(ViewCmd, GridTogglesTheFlagAndDrawsTheCurrentGrid) {
  // At rank 2 Grid works on rankView[2]; each press flips vgrid and draws display grid index 0.
  MakeCurrent("TOP", 2);
  MainSetup.rankView[2].vgrid = 0;
  MainSetup.rankView[2].ndgrid = 0;
  Button("Grid");
  EXPECT_EQ(MainSetup.rankView[2].vgrid, 1);
  Button("Grid");
  EXPECT_EQ(MainSetup.rankView[2].vgrid, 0);
  EXPECT_EQ(stand.grids, (std::vector<int>{0, 0}));
}

// --- depth and rank windows --------------------------------------------------------------

TEST_F(ViewCmd, DepthApplyClampsAndKeepsBottomNotAboveTop) {
  struct Case {
    const char *top, *bot, *rank;
    int rankWindow;
    int applied, wantTop, wantBot, wantRankMode, wantRank;
  };
  // Top is clamped into 0..23 and bottom into 0..24, and a bottom above the top is raised to it: 5
  // and 3 give 5 and 5, 40 and 2 give 23 and 23. Bad or empty text applies nothing. In the rank
  // window form the depth texts are not read (x and y pass), the rank clamps 30 to 24 and -1 to 0,
  // and a bad rank leaves rankMode at 0.
  const Case cases[] = {
      {"5", "3", "0", 0, 1, 5, 5, 0, 0},    {"-2", "30", "0", 0, 1, 0, 24, 0, 0},
      {"40", "2", "0", 0, 1, 23, 23, 0, 0}, {"x", "3", "0", 0, 0, 0, 24, 0, 0},
      {"1", "", "0", 0, 0, 0, 24, 0, 0},    {"1", "2", "30", 1, 1, 0, 24, 1, 24},
      {"1", "2", "-1", 1, 1, 0, 24, 1, 0},  {"x", "y", "4", 1, 1, 0, 24, 1, 4},
      {"1", "2", "z", 1, 0, 0, 24, 0, 0},
  };
  for (const Case& c : cases) {
    MainSetup.topdepth = 0;
    MainSetup.botdepth = 24;
    Rw.rankMode = Rw.rankLimit = 0;
    EXPECT_EQ(DepthApply(c.top, c.bot, c.rank, c.rankWindow), c.applied) << c.top << "/" << c.bot;
    EXPECT_EQ(MainSetup.topdepth, c.wantTop) << c.top << "/" << c.bot;
    EXPECT_EQ(MainSetup.botdepth, c.wantBot) << c.top << "/" << c.bot;
    EXPECT_EQ(Rw.rankMode, c.wantRankMode);
    if (c.rankWindow) {
      EXPECT_EQ(Rw.rankLimit, c.wantRank);
    }
  }
}

TEST_F(ViewCmd, DepthButtonsMoveTheLevels) {
  struct Case {
    int id, top, bot, rank, wantTop, wantBot;
  };
  const Case cases[] = {
      {1305, 2, 24, 6, 2, 5}, {1305, 0, 9, 0, 0, 0},  {1306, 4, 9, 6, 0, 9},
      {1307, 3, 9, 6, 2, 2},  {1307, 1, 9, 6, 0, 0},  {1308, 2, 9, 6, 3, 3},
      {1308, 5, 9, 6, 5, 5},  // at most the cell's rank - 1
  };
  for (const Case& c : cases) {
    MainSetup.topdepth = c.top;
    MainSetup.botdepth = c.bot;
    // With rank 6: 1305 sets the bottom to rank - 1, here 5; 1306 sets the top to 0; 1307 takes
    // the top one lower in number, 3 to 2, with the bottom equal; 1308 takes it one higher, 2 to
    // 3, with the bottom equal.
    EXPECT_EQ(DepthButton(c.id, c.rank), 1);
    EXPECT_EQ(MainSetup.topdepth, c.wantTop) << c.id << " from " << c.top;
    EXPECT_EQ(MainSetup.botdepth, c.wantBot) << c.id << " from " << c.top;
  }
  // An id outside the depth buttons is not handled and gives 0.
  EXPECT_EQ(DepthButton(1283, 6), 0);
}

TEST_F(ViewCmd, DpthKeepsTheLastWindowAndLastExchangesIt) {
  DialogsInstall();
  MainSetup.topdepth = 0;
  MainSetup.botdepth = 24;
  stand.depthAnswer = 1;
  stand.depth[0] = "5";
  stand.depth[1] = "3";
  Button("Dpth");
  // The bottom 3 is raised to the top 5; the depths from before the dialog, 0 and 24, are kept as
  // the last window, and the view is redrawn.
  EXPECT_EQ(MainSetup.topdepth, 5);
  EXPECT_EQ(MainSetup.botdepth, 5);
  EXPECT_EQ(MainSetup.lasttopdepth, 0);
  EXPECT_EQ(MainSetup.lastbotdepth, 24);
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1}));
  stand.depthAnswer = 2;
  // Answer 2 swaps the current window with the last one.
  Button("Dpth");
  EXPECT_EQ(MainSetup.topdepth, 0);
  EXPECT_EQ(MainSetup.botdepth, 24);
  EXPECT_EQ(MainSetup.lasttopdepth, 5);
  // The rank window: its limit, and the one before it.
  stand.depthAnswer = 1;
  stand.depthRankWindow = 1;
  stand.depth[2] = "3";
  Button("Dpth");
  // The rank window turns rankMode on with limit 3 and keeps the old limit 0 as the last.
  EXPECT_EQ(Rw.rankMode, 1);
  EXPECT_EQ(Rw.rankLimit, 3);
  EXPECT_EQ(Rw.lastRankLimit, 0);
  EXPECT_EQ(MainSetup.lasttopdepth, 5);  // the depth window kept its last
  stand.depthAnswer = 2;
  Button("Dpth");
  EXPECT_EQ(Rw.rankLimit, 0);
  EXPECT_EQ(Rw.lastRankLimit, 3);
  // A restricted rank window blocks edits that may not see everything.
  MakeCurrent("TOP", 2);
  rec->messages.clear();
  // After the swap the limit is 0 with rankMode still on, so at rank 2 the visibility guard
  // returns 1 and shows its box, and the cells guard also returns 1.
  EXPECT_EQ(CmdGuardVisible(st), 1);
  EXPECT_EQ(LastMessage(), "Command is blocked because all Ranks may not be Visible");
  EXPECT_EQ(CmdGuardCells(st), 1);
}

// --- layer sets and attributes --------------------------------------------------------------

TEST_F(ViewCmd, ViewKeepsTheTextOfAScatteredSetThroughTheSetupFile) {
  DialogsInstall();
  MakeCurrent("TOP", 3);
  // LAYER_MAX layers numbered from 1, each in both the view and the open set.
  for (int i = 0; i < LAYER_MAX; ++i) {
    MainSetup.layers[i].number = i + 1;
    MainSetup.layers[i].flags = LAYER_VIEW_BIT | LAYER_OPEN_BIT;
  }
  MainSetup.layerCount = LAYER_MAX;
  // The table leaves every other layer in the view set.
  stand.tableEdit = [](int) {
    for (int i = 0; i < LAYER_MAX; ++i)
      MainSetup.layers[i].flags = (i % 2 == 0) ? LAYER_VIEW_BIT | LAYER_OPEN_BIT : LAYER_OPEN_BIT;
  };
  Button("View");
  // One table was shown, kind 0 at rank 3.
  EXPECT_EQ(stand.tables, (std::vector<int>{300}));
  EXPECT_EQ(MainSetup.vmap[3][0], 0x5555555555555555ull);
  EXPECT_EQ(MainSetup.vmap[3][3], 0x5555555555555555ull);
  EXPECT_TRUE(LyrViewTest(255));
  EXPECT_FALSE(LyrViewTest(256));
  std::string text = MainSetup.viewstr[3];
  // The set is kept as text in viewstr[3], for the cell's rank: over 450 characters from "1 3 5 "
  // to "255 ", with 255 in the view and 256 not.
  EXPECT_GT(text.size(), 450u);
  EXPECT_EQ(text.substr(0, 6), "1 3 5 ");
  EXPECT_EQ(text.substr(text.size() - 4), "255 ");
  EXPECT_EQ(stand.redraws, (std::vector<int>{0, 1}));
  // The whole text comes back with the next start.
  MainSetupReset();
  ASSERT_EQ(MainSetupRead(), 1);
  EXPECT_EQ(std::string(MainSetup.viewstr[3]), text.substr(0, text.find_last_not_of(' ') + 1));
  EXPECT_EQ(MainSetup.vmap[3][2], 0x5555555555555555ull);

  stand.redraws.clear();
  Button("Open");
  // Open uses table kind 1 at the same rank and fills omap[3].
  EXPECT_EQ(stand.tables.back(), 301);
  EXPECT_EQ(MainSetup.omap[3][1], ~0ull);
  EXPECT_TRUE(stand.redraws.empty());  // Open does not redraw
}

TEST_F(ViewCmd, DialogFormsOfLaterIssuesAreNotAvailable) {
  // Each of these buttons reports only in the pane, so no message box appears, as checked after
  // the loop.
  for (const char* name : {"Attr", "View", "Open", "Ldrw", "Dpth", "Swin", "Layr", "Tlyr", "Wdth", "Tsiz"}) {
    SCOPED_TRACE(name);
    panes.clear();
    Button(name);
    ASSERT_FALSE(panes.empty());
    EXPECT_NE(std::find(panes.begin(), panes.end(), std::string(name) + " is not available in this Edition"),
              panes.end());
  }
  EXPECT_TRUE(rec->messages.empty());  // buttons tell only the pane
  // A script that names one stops there, and says why.
  MainSetup.tlayer = 2;
  // In a script the same refusal shows a message box and stops the script, so tlyr 9 never runs.
  EXPECT_EQ(Script("attr\ntlyr 9\n"), 0);
  EXPECT_EQ(LastMessage(), "Attr is not available in this Edition");
  EXPECT_EQ(MainSetup.tlayer, 2);
}

// --- Clyr ------------------------------------------------------------------------------------

TEST_F(ViewCmd, ClyrMovesWholeSelectedObjectsOnly) {
  MakeCurrent("TOP", 1);
  BoxAdd(1, 0, 0, 100, 100);      // all edges selected
  BoxAdd(1, 200, 0, 300, 100);    // some edges
  BoxAdd(1, 400, 0, 500, 100);    // none
  int32_t p = PathStart(2, 10, 0, 0);
  VertexInsert(Store.vertexCount, 50, 50);
  int32_t q = PathStart(2, 10, 900, 900);
  // Path q's first vertex is deselected and PathSelSync brings the path's flag in line, as
  // StoreInvariants requires.
  StoreVertexRec(StorePathGet(2, q))[0] &= ~(int32_t)VERTEX_SELECTED;
  PathSelSync(q);
  TextAdd(3, 30, 0, 0, 0, "T");
  int32_t t = Store.pathCount;
  // The text's first vertex is selected and synced the same way, so the text counts as selected.
  StoreVertexRec(StorePathGet(2, t))[0] |= VERTEX_SELECTED;
  PathSelSync(t);
  // Box 1 is also marked, to see Clyr clear the mark while keeping the selection.
  StoreBoxRec(1)[0] |= BOX_SEL_ALL | OBJ_MARKED;
  StoreBoxRec(2)[0] |= BOX_SEL_LEFT | BOX_SEL_TOP;
  ASSERT_EQ(Typed("clyr 9"), 1);
  // Only whole selected objects move: box 1, path p and the text go to 9, while box 2 with two
  // edges selected and box 3 stay on 1 and q stays on 2; the layer is read through 0x1FF.
  EXPECT_EQ(StoreBoxGet(0, 1) & 0x1FF, 9);
  EXPECT_EQ(StoreBoxGet(0, 1) & OBJ_MARKED, 0);
  EXPECT_EQ(StoreBoxGet(0, 1) & BOX_SEL_ALL, (int32_t)BOX_SEL_ALL);
  EXPECT_EQ(StoreBoxGet(0, 2) & 0x1FF, 1);
  EXPECT_EQ(StoreBoxGet(0, 3) & 0x1FF, 1);
  EXPECT_EQ(StorePathGet(0, p) & 0x1FF, 9);
  EXPECT_EQ(StorePathGet(0, q) & 0x1FF, 2);
  EXPECT_EQ((uint32_t)StorePathGet(0, t), TEXT_BIT | PATH_SELECTED | 9u);
  // clayer remembers 9, and the cell is marked modified.
  EXPECT_EQ(MainSetup.clayer, 9);
  EXPECT_EQ(Cell.modified, 1);
  EXPECT_EQ(StoreInvariants(), "");

  // The dialog form: the guard first, then the layer table; Cancel ends.
  DialogsInstall();
  stand.layerAnswer = 0;
  Button("Clyr");
  // Cancel offers the last clayer, 9, and moves nothing.
  EXPECT_EQ(stand.layerAsked, 9);
  EXPECT_EQ(StorePathGet(0, p) & 0x1FF, 9);
  stand.layerAnswer = 4;
  Button("Clyr");
  EXPECT_EQ(StorePathGet(0, p) & 0x1FF, 4);
  MainSetup.topdepth = 1;
  stand.layerAnswer = 5;
  stand.layerAsked = -1;
  Button("Clyr");
  // With topdepth 1 the guard stops the command before the table is offered, so layerAsked keeps
  // -1.
  EXPECT_EQ(stand.layerAsked, -1);  // blocked before the table
  EXPECT_EQ(StorePathGet(0, p) & 0x1FF, 4);
}

// --- dialog rules of the settings ----------------------------------------------------------

TEST(ViewRules, WidthAndSizeTextsAreAcceptedOrAskedAgain) {
  struct Case {
    const char* text;
    double scale;
    int accepted;
    int32_t value;
    int star;
  };
  // At scale 100, 0.02 gives 2 but 0.03 is refused; at 1000 the largest is 1048.576 and 0.001, one
  // unit, is refused; a lone or trailing * sets star to 1, and -* sets it to -1.
  const Case widths[] = {
      {"0.02", 100, 1, 2, 0},      {"0.03", 100, 0, 0, 0},   {"0", 100, 1, 0, 0},
      {"*", 1000, 1, 0, 1},        {"-*", 1000, 1, 0, -1},   {"-0.5", 1000, 1, -500, 0},
      {"1048.576", 1000, 1, 1048576, 0}, {"1048.578", 1000, 0, 0, 0}, {"0.001", 1000, 0, 0, 0},
      {"abc", 1000, 0, 0, 0},      {"0.5*", 1000, 1, 500, 1},
      // Decimal digits only.
      {"0x10", 1, 0, 0, 0},        {"1e1", 1, 0, 0, 0},      {"+10", 1, 0, 0, 0},
  };
  for (const Case& c : widths) {
    // -7 and 9 show whether the function wrote at all; star is checked even for refusals, which
    // leave it at 0.
    int32_t w = -7;
    int star = 9;
    EXPECT_EQ(WidthAccept(c.text, c.scale, &w, &star), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(w, c.value) << c.text;
    }
    EXPECT_EQ(star, c.star) << c.text;
  }
  // Sizes at scale 1000 run from 0.015 (15) to 9830.4 (9830400); negative sizes are accepted, and
  // anything after the number refuses it.
  const Case sizes[] = {
      {"0.015", 1000, 1, 15, 0}, {"0.014", 1000, 0, 0, 0}, {"9830.4", 1000, 1, 9830400, 0},
      {"9830.5", 1000, 0, 0, 0}, {"-1", 1000, 1, -1000, 0}, {"x", 1000, 0, 0, 0},
      {"0x10", 1000, 0, 0, 0},   {"1e1", 1000, 0, 0, 0},   {"+5", 1000, 0, 0, 0},
      {"5 x", 1000, 0, 0, 0},
  };
  for (const Case& c : sizes) {
    int32_t s = -7;
    EXPECT_EQ(SizeAccept(c.text, c.scale, &s), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(s, c.value) << c.text;
    }
  }
  struct TextCase {
    const char* typed;
    int extended;
    const char* want;
  };
  // Unextended, a leading minus is dropped; extended, 5 gains one; the star forms come back as
  // typed, and a leading space is removed.
  const TextCase texts[] = {{"-5", 0, "5"}, {"5", 1, "-5"}, {"*", 1, "*"}, {" 2.5", 0, "2.5"}, {"-*", 1, "-*"}};
  for (const TextCase& c : texts) {
    char out[16];
    WidthDlgText(c.typed, c.extended, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.typed;
  }
}

// Random view and setting lines among additions and selections: the store
// holds together and the view stays within its bounds after each.
TEST_F(ViewCmd, RandomViewAndSettingLinesKeepTheStoreWhole) {
  MakeCurrent("TOP", 2);
  Cell.name[0] = '\0';  // no undo files: thousands of lines stay quick
  // A fixed seed makes the 2000 lines the same on every run, so a failing index can be replayed.
  std::mt19937 rng(11);
  auto num = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Coordinates are quarters from -10 to 10.
  auto coord = [&] { return std::to_string(num(-40, 40) * 0.25); };
  static const char* fixed[] = {"xpnd", "left", "right", "up", "dn", "fit", "last", "draw",
                                "wgrd", "dgrd", "grid", "sdrw", "rdrw", "aput", "obj b", "obj p"};
  for (int i = 0; i < 2000; ++i) {
    std::string line;
    switch (num(0, 7)) {
      case 0: line = fixed[num(0, 15)]; break;
      case 1: line = "zoom " + coord() + " " + coord() + " " + coord() + " " + coord(); break;
      // Slots from -1 to 11 and layers from -5 to 300 reach past both ends, so refusals are mixed
      // in.
      case 2: line = std::string(num(0, 1) ? "swin " : "rwin ") + std::to_string(num(-1, 11)); break;
      case 3: line = std::string(num(0, 1) ? "clyr " : "tlyr ") + std::to_string(num(-5, 300)); break;
      case 4: line = std::string(num(0, 1) ? "wdth " : "tsiz ") + coord(); break;
      case 5: line = "get " + coord() + " " + coord() + " " + coord() + " " + coord(); break;
      default:
        line = "add " + coord() + " " + coord();
        // The add gets four coordinates when objKind is 1 and two otherwise.
        if (st.objKind == 1) line += " " + coord() + " " + coord();
        break;
    }
    if (num(0, 1)) Typed(line.c_str());
    else Key(line.c_str());
    // After every line the store must pass StoreInvariants and the width stay between the
    // narrowest view, 100, and the widest.
    ASSERT_EQ(StoreInvariants(), "") << i << ": " << line;
    ASSERT_GE(View.width, 100) << line;
    ASSERT_LE(View.width, 1084479242.24) << line;
    ASSERT_EQ(Rw.singleLayer, 0) << line;
  }
  // More than 50 objects show that not every addition was refused.
  EXPECT_GT(Store.boxCount + Store.pathCount, 50);
}

}  // namespace
