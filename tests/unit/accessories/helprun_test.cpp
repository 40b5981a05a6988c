/*
 * Checks the help launcher's helpers, which are chained: ProgDriveFrom takes the drive from the
 * program's command line, HelpTarget builds the help path from the argument or a default under
 * that drive, and HelpViewerLine puts HH.EXE from the Windows folder in front of that path. A
 * second part checks that arguments too long for the buffers are refused with an empty result and
 * a message, not cut short.
 */
#include "helprun.h"

#include <gtest/gtest.h>

#include <string>

#include "satutil.h"

namespace {

TEST(HelpRun, TargetAndViewerLine) {
  struct Case {
    const char* what;
    const char* arg;
    const char* cmdLine;  // the program's own command line, for its drive
    // Windows folder holding HH.EXE; the last case shows the viewer path is quoted when this
    // folder has a blank.
    const char* windows;
    const char* target;
    const char* line;
  } cases[] = {
      {"no argument, program on drive D", "", "D:\\QUIL7\\HELPRUN7.EXE", "C:\\windows",
       "D:\\QUIL7\\HELP\\QUILHELP.CHM", "C:\\windows\\HH.EXE D:\\QUIL7\\HELP\\QUILHELP.CHM"},
      {"lower-case drive letter", nullptr, "\"e:\\quil7\\helprun7.exe\"", "C:\\windows",
       "E:\\QUIL7\\HELP\\QUILHELP.CHM", "C:\\windows\\HH.EXE E:\\QUIL7\\HELP\\QUILHELP.CHM"},
      {"no drive letter", "", "helprun7.exe", "C:\\windows", "\\QUIL7\\HELP\\QUILHELP.CHM",
       "C:\\windows\\HH.EXE \\QUIL7\\HELP\\QUILHELP.CHM"},
      {"argument with blanks", "C:\\My Help\\QUILHELP.CHM::/QUILDRC.HTM", "C:\\QUIL7\\HELPRUN7.EXE",
       "C:\\windows", "C:\\My Help\\QUILHELP.CHM::/QUILDRC.HTM",
       "C:\\windows\\HH.EXE C:\\My Help\\QUILHELP.CHM::/QUILDRC.HTM"},
      {"Windows folder with a blank", "x.chm", "C:\\a.exe", "C:\\Program Files\\win", "x.chm",
       "\"C:\\Program Files\\win\\HH.EXE\" x.chm"},
  };
  // Each case runs the three helpers in order, since the drive feeds the target and the target
  // feeds the line.
  for (const Case& c : cases) {
    // Room for a letter, a colon and the terminator; the "no drive letter" case shows the target
    // then starts at the root.
    char drive[3];
    ProgDriveFrom(c.cmdLine, drive);
    // The command line holds two paths plus room for quotes and a separating blank.
    char target[HELP_PATHLEN], viewer[HELP_PATHLEN], line[2 * HELP_PATHLEN + 8];
    ASSERT_EQ(HelpTarget(c.arg, drive, target, sizeof target), 1) << c.what;
    EXPECT_STREQ(target, c.target) << c.what;
    ASSERT_EQ(HelpViewerLine(c.windows, target, viewer, sizeof viewer, line, sizeof line), 1) << c.what;
    EXPECT_STREQ(line, c.line) << c.what;
  }
  // Too long for the buffers: refused, never cut into another file's name.
  std::string longArg(400, 'a');
  char target[HELP_PATHLEN], viewer[HELP_PATHLEN], line[2 * HELP_PATHLEN + 8];
  char arg[HELP_PATHLEN], message[80];
  std::string fits(HELP_PATHLEN - 1, 'b');
  // HELP_PATHLEN - 1 characters is the longest accepted argument; HELP_PATHLEN characters are
  // already refused.
  ASSERT_EQ(HelpArgTake(fits.c_str(), arg, sizeof arg, message, sizeof message), 1);
  EXPECT_EQ(fits, arg);
  // A null argument is taken as an empty one.
  ASSERT_EQ(HelpArgTake(nullptr, arg, sizeof arg, message, sizeof message), 1);
  EXPECT_STREQ(arg, "");
  for (size_t n : {(size_t)HELP_PATHLEN, longArg.size()}) {
    std::string tooLong(n, 'c');
    EXPECT_EQ(HelpArgTake(tooLong.c_str(), arg, sizeof arg, message, sizeof message), 0) << n;
    EXPECT_STREQ(arg, "") << n;
    EXPECT_STREQ(message, "Help Argument is Longer than 259 Characters") << n;
  }
  // Both builders return 0 when their result would not fit their buffers.
  EXPECT_EQ(HelpTarget(longArg.c_str(), "C:", target, sizeof target), 0);
  EXPECT_EQ(HelpViewerLine(longArg.c_str(), "x", viewer, sizeof viewer, line, sizeof line), 0);
}

}  // namespace
