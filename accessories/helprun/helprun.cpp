/*
 * Builds the help launcher's strings into the caller's buffers, each step returning 0 when its
 * result would not fit.
 */
#include "helprun.h"

#include "satutil.h"

int HelpArgTake(const char* cmdLine, char* arg, size_t argSize, char* message, size_t messageSize) {
  // A null command line is taken as empty, which later selects the default help file.
  if (SatFormat(arg, argSize, "%s", cmdLine ? cmdLine : "")) return 1;
  if (argSize) arg[0] = '\0';
  // The limit shown leaves room for the terminator: argSize 260 reports 259 characters.
  SatFormat(message, messageSize, "Help Argument is Longer than %d Characters", argSize ? (int)argSize - 1 : 0);
  return 0;
}

int HelpTarget(const char* arg, const char* drive, char* out, size_t size) {
  if (arg && arg[0]) return SatFormat(out, size, "%s", arg);
  // With drive "D:" this gives "D:\QUIL7\HELP\QUILHELP.CHM"; with "" the path starts at the root
  // of the current drive.
  return SatFormat(out, size, "%s\\%s", drive ? drive : "", "QUIL7\\HELP\\QUILHELP.CHM");
}

int HelpViewerLine(const char* windowsDir, const char* target, char* viewer, size_t viewerSize, char* line,
                   size_t lineSize) {
  // A null Windows folder gives "\HH.EXE".
  if (!SatFormat(viewer, viewerSize, "%s\\HH.EXE", windowsDir ? windowsDir : "")) return 0;
  return RunCommandLine(line, lineSize, viewer, target);
}
