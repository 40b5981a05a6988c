/*
 * Tests the launcher, which turns a button id and a view into a command line and a LaunchTable
 * row. SatLaunch uses that line and starts the program through an injected start function. The
 * tests swap in a recording function for that start. Failures are reported through the installed
 * host message recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "host_record.h"
#include "launch.h"

namespace {

// A fixed view with scale 1000, so the launched program sees coordinates in whole units: cx 12500
// becomes 12.5 and width 400000 becomes 400.
LaunchIn View(const char* cell) {
  LaunchIn in = {};
  in.programFolder = "C:\\Quil7\\";
  in.programDrive = "C:";
  in.cellName = cell;
  in.scale = 1000;
  in.cx = 12500;
  in.cy = -3000;
  in.width = 400000;
  in.left = -187500;
  in.bottom = -163000;
  in.right = 212500;
  in.top = 157000;
  in.helpTopic = "";
  return in;
}

// 309 gets the cell, the centre and the width, and 313 gets the cell and the window corners. With
// no cell, only the program path and a trailing space remain. Help (10) adds the topic as an
// anchor. Ids 300 and 301 give row -1 and an empty line.
TEST(Launcher, CommandLines) {
  struct Case {
    int id;
    const char* cell;
    const char* topic;
    int row;
    const char* line;
  } cases[] = {
      {309, "INV", "", 7, "C:\\Quil7\\QUILDRC7.EXE INV 12.5 -3 400"},
      {313, "INV", "", 12, "C:\\Quil7\\QUILHPGL7.EXE INV -187.5 -163 212.5 157"},
      {309, "", "", 7, "C:\\Quil7\\QUILDRC7.EXE "},
      {313, "", "", 12, "C:\\Quil7\\QUILHPGL7.EXE "},
      {302, "INV", "", 1, "C:\\Quil7\\GDSIN7.EXE "},
      {316, "INV", "", 15, "C:\\Quil7\\TFFBUILD7.EXE "},
      {10, "", "Grid", 0, "C:\\Quil7\\Helprun7.exe C:\\Quil7\\Help\\Quilhelp.chm::/Command.htm#Grid"},
      {10, "", "", 0, "C:\\Quil7\\Helprun7.exe C:\\Quil7\\Help\\Quilhelp.chm"},
      {301, "INV", "", -1, ""},
      {300, "INV", "", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LaunchIn in = View(c.cell);
    in.helpTopic = c.topic;
    LaunchLine out;
    // The returned value is the LaunchTable row that was used.
    EXPECT_EQ(SatLaunchLine(c.id, in, &out), c.row);
    EXPECT_EQ(std::string(out.commandLine), c.line);
    EXPECT_EQ(std::string(out.error), "");
  }
}

// Each program button id from 302 through 316 must match exactly one LaunchTable row.
TEST(Launcher, EveryButtonHasItsProgramOnce) {
  for (int id = 302; id <= 316; ++id) {
    int rows = 0;
    for (const LaunchRow& r : LaunchTable) rows += r.id == id;
    EXPECT_EQ(rows, 1) << id;
  }
}

// On Wine, help gives row 0, no command line and a browser hint. Other programs still launch, with
// a path that contains no backslashes.
TEST(Launcher, WineMode) {
  LaunchIn in = View("INV");
  in.wineMode = 1;
  LaunchLine out;
  EXPECT_EQ(SatLaunchLine(10, in, &out), 0);
  EXPECT_EQ(std::string(out.error),
            "Use a Browser to read C:\\Quil7\\Help\\Quilhelp\\Quilhelp.htm when on Wine\n\nYou can start the Browser "
            "with the Run command or use it as a separate application");
  EXPECT_EQ(std::string(out.commandLine), "");
  EXPECT_EQ(SatLaunchLine(303, in, &out), 2);
  EXPECT_EQ(std::string(out.program).find('\\'), std::string::npos) << out.program;
  EXPECT_EQ(std::string(out.error), "");
}

// The process start as the launcher sees it: the lines asked for, and
// whether the program is there.
struct Starts {
  std::vector<std::string> lines;
  int present = 1;
};
// Global because the start hook is passed as a plain function pointer. Each case resets it.
Starts Started;
// Records the command line and reports the program's presence as the outcome of the start.
int StartRecord(const char* commandLine) {
  Started.lines.push_back(commandLine);
  return Started.present;
}

// What the launcher says and does: help attempted keeps System Mode open
// whether or not the help program is there; a missing program names its
// path; Wine mode's help starts nothing.
TEST(Launcher, StartsAndTheirFailures) {
  struct Case {
    int id;
    const char* topic;
    int wine;
    int present;
    int result;
    int close;
    const char* started;  // "" when nothing is started
    const char* error;    // "" when nothing is said
  } cases[] = {
      {10, "Grid", 0, 1, 1, 0, "C:\\Quil7\\Helprun7.exe C:\\Quil7\\Help\\Quilhelp.chm::/Command.htm#Grid", ""},
      {10, "", 0, 0, 1, 0, "C:\\Quil7\\Helprun7.exe C:\\Quil7\\Help\\Quilhelp.chm", "Can't Find Help"},
      {10, "Organize", 1, 1, 0, 0, "",
       "Use a Browser to read C:\\Quil7\\Help\\Quilhelp\\Quilhelp.htm when on Wine\n\nYou can start the Browser "
       "with the Run command or use it as a separate application"},
      {309, "", 0, 1, 1, 1, "C:\\Quil7\\QUILDRC7.EXE INV 12.5 -3 400", ""},
      {315, "", 0, 0, 0, 0, "C:\\Quil7\\QUILMX7.EXE ", "C:\\Quil7\\QUILMX7.EXE is Missing"},
      {301, "", 0, 1, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh recorder for each case, removed at the end of the loop, keeps messages from carrying
    // over to the next case.
    HostRecord& rec = HostRecordInstall();
    Started = Starts();
    Started.present = c.present;
    LaunchIn in = View("INV");
    in.helpTopic = c.topic;
    in.wineMode = c.wine;
    // Starting at -1 shows that SatLaunch always writes close, with 0 or 1.
    int close = -1;
    // Help returns 1 and keeps the mode open even when its program is missing. A started DRC
    // returns 1 and asks to close. A missing program and id 301 return 0.
    EXPECT_EQ(SatLaunch(c.id, in, StartRecord, &close), c.result);
    EXPECT_EQ(close, c.close);
    if (c.started[0]) {
      ASSERT_EQ(Started.lines.size(), 1u);
      EXPECT_EQ(Started.lines[0], c.started);
    } else {
      EXPECT_TRUE(Started.lines.empty());
    }
    if (c.error[0]) {
      ASSERT_EQ(rec.messages.size(), 1u);
      EXPECT_EQ(rec.messages[0].text, c.error);
      EXPECT_EQ(rec.messages[0].captionKind, HOST_CAP_ERROR);
    } else {
      EXPECT_TRUE(rec.messages.empty());
    }
    HostRecordRemove();
  }
}

}  // namespace
