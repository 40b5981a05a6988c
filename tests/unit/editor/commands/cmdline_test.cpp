/*
 * Drives command lines through the engine from its three sources (typed, key line and script) and
 * checks the result code and the exact last message box the recording host kept. The fixture's
 * Typed, Key and Script helpers each run the line and then pump the restarts it posted, so a test
 * sees the state after the whole exchange; a test that calls an entry point directly sees it
 * before the pump. Further cases cover coordinate rounding and range, script comments, refusals,
 * step mode and byte-order marks, the pending command a script must leave as it found it, function
 * and navigation keys, typed points and the history lists.
 */
#include "cmdfixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
struct LineCmd : CmdFixture {};

enum Src { TYPED, KEY, SCRIPT };

// Key and typed lines go in as they are, while a script line gets a newline so that s.txt holds
// one complete line; the value returned is the entry point's own, 1 for accepted and 0 for refused
// in the tables below.
int RunAs(LineCmd& f, Src src, const char* line) {
  if (src == KEY) return f.Key(line);
  if (src == TYPED) return f.Typed(line);
  return f.Script(std::string(line) + "\n");
}

// The same text can be judged differently by source: "get 1 2 3" is refused typed or in a script
// for its odd count of coordinates, but a key line takes it and sends what it has. The range bound
// sits between 536870, which passes, and 536871, which does not, and ",," is refused with no
// message at all.
TEST_F(LineCmd, AcceptanceAndMessages) {
  struct Case {
    Src src;
    const char* line;
    int ok;
    const char* message;  // exact last message, "" for none
  } cases[] = {
      {TYPED, "get 1 2 3", 0,
       "Get has the Wrong Number of X,Y Coordinate Arguments\n\n4 were Expected but 3 were Found"},
      {SCRIPT, "get 1 2 3", 0,
       "Get has the Wrong Number of X,Y Coordinate Arguments\n\n4 were Expected but 3 were Found"},
      {KEY, "get 1 2 3", 1, ""},
      {TYPED, "print", 0, "PRINT is not available as a Command Line"},
      {TYPED, "Cmd", 0, "CMD is not available as a Command Line"},
      {KEY, "res", 0, "RES is not available as an Fkey"},
      {KEY, "cap", 0, "CAP is not available as an Fkey"},
      {TYPED, "nope 1 2", 0, "NOPE is not available as a Command Line"},
      {TYPED, "fit 3", 1, ""},  // tokens after the coordinates are the handler's
      {TYPED, "cntr 1", 0,
       "Cntr has the Wrong Number of X,Y Coordinate Arguments\n\n2 were Expected but 1 were Found"},
      {TYPED, "; a comment", 1, ""},
      {TYPED, "* another", 1, ""},
      {TYPED, "", 1, ""},
      {TYPED, "x", 1, ""},
      {TYPED, ",,", 0, ""},
      {TYPED, "cntr inf 0", 0, "Cntr has a Coordinate out of Range\n\ninf"},
      {TYPED, "cntr nan 0", 0, "Cntr has a Coordinate out of Range\n\nnan"},
      // A number in another spelling is no coordinate 16 or 5.
      {TYPED, "cntr 0x10 0", 0, "Cntr has a Coordinate that is Not a Decimal Number\n\n0x10"},
      {TYPED, "cntr 0 +5", 0, "Cntr has a Coordinate that is Not a Decimal Number\n\n+5"},
      {TYPED, "cntr 1e300 0", 0, "Cntr has a Coordinate out of Range\n\n1e300"},
      {TYPED, "cntr 536871 0", 0, "Cntr has a Coordinate out of Range\n\n536871"},
      {TYPED, "cntr 536870 0", 1, ""},
  };
  // Messages and the engine state are cleared before each case, so a refusal or a command left
  // pending by one case cannot show in the next.
  for (const Case& c : cases) {
    rec->messages.clear();
    st = CmdEngineState();
    EXPECT_EQ(RunAs(*this, c.src, c.line), c.ok) << c.line;
    EXPECT_EQ(LastMessage(), c.message) << c.line;
  }
}

TEST_F(LineCmd, PointsGoToNearestWithHalvesAwayFromZero) {
  // With scale 100 a line coordinate is multiplied by 100, so 0.125 gives 12.5 and goes to 13, and
  // -0.125 goes to -13; the centre shows the same rounding that CmdCoordConvert gives below.
  MainSetup.scale = 100;
  ASSERT_EQ(Typed("cntr 0.125 -0.125"), 1);
  EXPECT_DOUBLE_EQ(View.cx, 13);
  EXPECT_DOUBLE_EQ(View.cy, -13);
  int32_t v;
  struct {
    double in;
    int32_t out;
  } cases[] = {{0.125, 13}, {-0.125, -13}, {0.124, 12}, {0.005, 1}, {-0.005, -1}, {0, 0}};
  // Halves move away from zero both ways: 0.005 x 100 = 0.5 gives 1 and -0.5 gives -1, while 12.4
  // from 0.124 drops to 12.
  for (auto& c : cases) {
    ASSERT_TRUE(CmdCoordConvert(c.in, 100, &v)) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
}

TEST_F(LineCmd, KeyLineWithFewerNumbersSendsWhatItHas) {
  // point 1 from the first pair, point 2 as (third number, 0): the window
  // is normalised, the delta keeps the signed difference.
  ASSERT_EQ(CmdKeyLine(st, "get 1 2 3"), 1);
  // The numbers arrive multiplied by 1000: slot 1 takes the smaller x and y (1000, 0) and slot 2
  // the larger (3000, 2000), while dx = 3000 - 1000 = 2000 and dy = 0 - 2000 = -2000 follow the
  // order the points were given in.
  EXPECT_EQ(View.slot[1].x, 1000);
  EXPECT_EQ(View.slot[1].y, 0);
  EXPECT_EQ(View.slot[2].x, 3000);
  EXPECT_EQ(View.slot[2].y, 2000);
  EXPECT_EQ(st.dx, 2000);
  EXPECT_EQ(st.dy, -2000);
}

TEST_F(LineCmd, ZoomLineOfTheRuleChecker) {
  // Pairs may be joined by commas. The centre is the middle of (0,0) and (100,100), 50000 in
  // database units, and the width comes out at 110000 for a span of 100000.
  ASSERT_EQ(Key("zoom 0,0 100,100"), 1);
  EXPECT_DOUBLE_EQ(View.cx, 50000);
  EXPECT_DOUBLE_EQ(View.cy, 50000);
  EXPECT_DOUBLE_EQ(View.width, 110000);
  EXPECT_EQ(CmdTable[st.current].id, 127);  // Get again afterwards
}

TEST_F(LineCmd, BuildModeRefusesOtherCommandsAndAborts) {
  // In build mode a script's Aput runs, then Del is refused and the refusal stops the script, so
  // Fit never runs; the closing box has the caption "Script Aborted". A typed Fit afterwards is
  // still accepted.
  MainSetup.buildmode = 1;
  EXPECT_EQ(Script("aput\nDel\nfit\n"), 0);
  std::vector<std::string> want = {"DEL is not avaiable as a Build Command",
                                   "Aput and Get sent to clear Command\n\nUse Undo to return to Original Drawing"};
  EXPECT_EQ(HostRecordTexts(), want);
  EXPECT_EQ(rec->messages[1].caption, "Script Aborted");
  EXPECT_EQ(Typed("fit"), 1);
}

TEST_F(LineCmd, ScriptsSkipCommentsStopAtARefusedLineAndRestorePending) {
  // The cell needs a name and the store a current cell so that the script's edits write an undo
  // backup; Fget is started first so the test can see it come back after the script.
  MakeCurrent("TOP", 1);
  CmdStart(st, CmdIndexByName("Fget"), 0);
  ASSERT_EQ(st.pending, 1);
  // The comment lines and the blank line are passed over, obj b and the first add make one box,
  // and get 1 2 3 is refused and stops the script, so the last add never runs.
  EXPECT_EQ(Script("; c\n* c\n\nobj b\nadd 0 0 1 1\nget 1 2 3\nadd 2 2 3 3\n"), 0);
  EXPECT_EQ(Store.boxCount, 1);  // before the refused line: done; after: not
  EXPECT_EQ(st.pending, 1);  // Fget pending again
  EXPECT_EQ(st.current, 1);
  EXPECT_EQ(View.step, 1);
  // The backup lands in the test's own directory, so it can only have come from this script.
  EXPECT_EQ(Exists("Undobkup0.tlc"), true);  // undoable
}

// In the window a restart is posted, and it runs while a box is up: a
// refused line's message must not leave a command of the script armed.
TEST_F(LineCmd, TheCommandPendingBeforeAScriptComesBackHoweverItEnds) {
  // Each case ends the script a different way: finished, a refused Smsh line, a wrong count of
  // coordinates, an unknown command, an out-of-range coordinate, and a Cancel in step mode.
  struct Case {
    const char* script;
    int ok;
    int step;  // 1 for a cancel in step mode on the third line
  } cases[] = {
      {"obj b\nadd 0 0 1 1\n", 1, 0},
      {"obj b\nadd 0 0 1 1\nsmsh 7\nadd 2 2 3 3\n", 0, 0},
      {"obj b\nadd 0 0 1 1\nget 1 2 3\nadd 2 2 3 3\n", 0, 0},
      {"obj b\nadd 0 0 1 1\nnope\nadd 2 2 3 3\n", 0, 0},
      {"obj b\nadd 0 0 1 1\ncntr 1e300 0\nadd 2 2 3 3\n", 0, 0},
      {"obj b\nadd 0 0 1 1\nadd 2 2 3 3\n", 0, 1},
  };
  const int fget = CmdIndexByName("Fget");
  for (const Case& c : cases) {
    MakeCurrent("TOP", 1);
    st = CmdEngineState();
    // Runs the engine's posted restarts whenever a message box is open, as the window does; the
    // checks after Script then must still find Fget both pending and current, even when a
    // refusal's box was shown partway through.
    rec->whileBoxUp = [this] { CmdPump(st); };
    MainSetup.cmdstep = c.step;
    rec->answers.clear();
    // In step mode each line is shown before it runs; OK, OK, Cancel lets obj b and the first add
    // run and cancels the third line.
    if (c.step) rec->answers = {HOST_IDOK, HOST_IDOK, HOST_IDCANCEL};
    CmdStart(st, fget, 0);
    EXPECT_EQ(Script(c.script), c.ok) << c.script;
    EXPECT_EQ(st.pending, fget) << c.script;
    EXPECT_EQ(st.current, fget) << c.script;
    // The hook captures this fixture and pumps its engine, so it is cleared once the case is over.
    rec->whileBoxUp = nullptr;
  }
}

TEST_F(LineCmd, AnOverlongScriptLineIsRefusedNotSplit) {
  MakeCurrent("TOP", 1);
  // The line is 11 + 70 + 11 = 92 characters; refused whole, it neither adds a box nor runs the
  // get behind the spaces, and the script stops before the final add, leaving only the box from
  // add 5 5 6 6.
  std::string longLine = "add 0 0 1 1" + std::string(70, ' ') + "get 0 0 9 9";
  EXPECT_EQ(Script("obj b\nadd 5 5 6 6\n" + longLine + "\nadd 7 7 8 8\n"), 0);
  EXPECT_EQ(Store.boxCount, 1);
  EXPECT_NE(LastMessage().find("longer than 79 Characters"), std::string::npos);
  // A line of exactly 79 characters still runs.
  std::string ok79 = "add 9 9 10 10" + std::string(79 - 13 - 2, ' ') + ";x";
  // 13 characters of the add, 64 spaces and ";x" make exactly 79; the add still runs and a second
  // box appears.
  ASSERT_EQ(ok79.size(), 79u);
  EXPECT_EQ(Script("obj b\n" + ok79 + "\n"), 1);
  EXPECT_EQ(Store.boxCount, 2);
}

TEST_F(LineCmd, StepModeCancelAborts) {
  MakeCurrent("TOP", 1);
  MainSetup.cmdstep = 1;
  // OK, OK, Cancel: obj b and the first add run and the second add is cancelled; each line is
  // first shown in a box captioned "Script Command Line", so three prompts and the abort box give
  // at least four messages.
  rec->answers = {HOST_IDOK, HOST_IDOK, HOST_IDCANCEL};
  EXPECT_EQ(Script("obj b\nadd 0 0 1 1\nadd 2 2 3 3\n"), 0);
  EXPECT_EQ(Store.boxCount, 1);
  ASSERT_GE(rec->messages.size(), 4u);
  EXPECT_EQ(rec->messages[0].caption, "Script Command Line");
  EXPECT_EQ(rec->messages[0].text, "obj b");
  EXPECT_EQ(rec->messages.back().caption, "Script Aborted");
}

// A script saved as UTF-8 with a byte-order mark runs from its first line;
// the mark counts only at the very start of the file.
TEST_F(LineCmd, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  struct Case {
    std::string script;
    int ok;
    int32_t boxes;
  } cases[] = {
      {"\xEF\xBB\xBFobj b\nadd 0 0 1 1\n", 1, 1},
      {"\xEF\xBB\xBF", 1, 0},
      {"obj b\n\xEF\xBB\xBF" "add 0 0 1 1\n", 0, 0},
      {"\xEF\xBBobj b\n", 0, 0},
  };
  // Only a mark at the very start is passed over: a file holding the mark alone is accepted with
  // no boxes, while the mark before the second line, or only its first two bytes, makes that line
  // refused.
  for (const Case& c : cases) {
    // The store is emptied for each case, so each count of boxes is that case's own.
    StoreReset();
    MakeCurrent("TOP", 1);
    rec->messages.clear();
    EXPECT_EQ(Script(c.script), c.ok) << c.script << ": " << LastMessage();
    EXPECT_EQ(Store.boxCount, c.boxes) << c.script;
  }
}

TEST_F(LineCmd, MissingScriptFile) {
  // A script that cannot be opened is refused with its own message, and no pump is needed to see
  // it.
  EXPECT_EQ(CmdScriptRun(st, "nothere.txt"), 0);
  EXPECT_EQ(LastMessage(), "File is Missing");
}

TEST_F(LineCmd, FKeysAndNavigationKeys) {
  MainSetup.fkeyCount = 2;
  snprintf(MainSetup.fkeys[0], sizeof MainSetup.fkeys[0], "print");
  snprintf(MainSetup.fkeys[1], sizeof MainSetup.fkeys[1], "xpnd");
  // The key id is 1400 plus the index into fkeys: 1400 reaches "print", which is refused as an
  // Fkey, and 1401 runs xpnd, widening the view by half.
  EXPECT_EQ(CmdFKey(st, 1400), 0);
  EXPECT_EQ(LastMessage(), "PRINT is not available as an Fkey");
  double w = View.width;
  EXPECT_EQ(CmdFKey(st, 1401), 1);
  EXPECT_DOUBLE_EQ(View.width, w * 1.5);
  EXPECT_EQ(CmdFKey(st, 1402), 0);  // beyond the defined count
  // Navigation ids map to fixed lines, and an id with no line gives nullptr.
  EXPECT_STREQ(CmdNavLine(40045), "Cntr 0 0");
  EXPECT_STREQ(CmdNavLine(40043), "Del");
  EXPECT_EQ(CmdNavLine(40048), nullptr);
  // The line for 40050 runs as a key line and brings back the width from before xpnd.
  EXPECT_EQ(Key(CmdNavLine(40050)), 1);  // Last
  EXPECT_DOUBLE_EQ(View.width, w);
}

TEST_F(LineCmd, TypedPointsAndIncrementalMove) {
  // The hook is a plain function pointer, so its answers live in statics it can reach without a
  // capture; axis 3 answers in database units, while the other answers are scaled, 2.5 becoming
  // 2500.
  static double gx, gy;
  CmdShell.pointDialog = [](int axis, double* x, double* y) {
    if (axis == 3) {
      *x = 1500;  // database units counted by the arrow buttons
      *y = -20;
      return 1;
    }
    *x = gx;
    *y = gy;
    return 1;
  };
  CmdStart(st, CmdIndexByName("Cntr"), 0);
  gx = 2.5;
  gy = -1;
  // With 0 the typed point applies at once: 2.5 and -1 scaled by 1000 give the centre (2500,
  // -1000).
  CmdTypedPoint(st, 0);
  EXPECT_DOUBLE_EQ(View.cx, 2500);
  EXPECT_DOUBLE_EQ(View.cy, -1000);
  CmdPump(st);
  // An infinite answer cannot be converted, so the Cntr started again here is refused with a
  // message box.
  gx = INFINITY;
  CmdStart(st, CmdIndexByName("Cntr"), 0);
  CmdTypedPoint(st, 1);
  EXPECT_EQ(LastMessage(), "Point is Out of Range");
  // Ctrl with Mov forms the key line "MOV 0 0 1.5 -0.02" and runs it: the
  // selected box moves by the units the arrow buttons counted.
  BoxAdd(1, 0, 0, 10, 10);
  // Every edge of the new box is selected, so Mov moves the whole box.
  StoreBoxSet(1 | BOX_SEL_ALL, 0, Store.boxCount);
  CmdStart(st, CmdIndexByName("Mov"), 1);
  CmdPump(st);
  EXPECT_EQ(StoreBoxGet(1, Store.boxCount), 1500);
  EXPECT_EQ(StoreBoxGet(2, Store.boxCount), -20);
}

TEST_F(LineCmd, HistoriesKeepTheirWidths) {
  // The script name has 259 characters and must survive whole in scriptfile[0]; the file does not
  // exist, so the run ends in "File is Missing". The static lets the captureless hook reach it.
  static std::string file(259, 'a');
  CmdShell.cmdDialog = [](char*, size_t, char* f, size_t size) {
    snprintf(f, size, "%s", file.c_str());
    return (int)CMD_DLG_SCRIPT;
  };
  CmdRun(st);
  EXPECT_EQ(std::string(MainSetup.scriptfile[0]), file);
  EXPECT_EQ(LastMessage(), "File is Missing");
  CmdShell.cmdDialog = [](char* l, size_t size, char*, size_t) {
    snprintf(l, size, "Fit");
    return (int)CMD_DLG_LINE;
  };
  // With "zoom" first and "fit" fourth, entering "Fit" puts it at the front and moves "zoom" down
  // to the second place.
  snprintf(MainSetup.cmdline[3], sizeof MainSetup.cmdline[3], "fit");
  snprintf(MainSetup.cmdline[0], sizeof MainSetup.cmdline[0], "zoom");
  CmdRun(st);
  EXPECT_STREQ(MainSetup.cmdline[0], "Fit");
  EXPECT_STREQ(MainSetup.cmdline[1], "zoom");
  EXPECT_STRNE(MainSetup.cmdline[3], "fit");  // the old equal entry is gone
}

}  // namespace
