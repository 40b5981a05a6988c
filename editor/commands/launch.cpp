/*
 * Builds and starts the command line for a System Mode button or the Help button. SatLaunchLine
 * finds the id's row in LaunchTable and builds the program path and argument. It then joins them
 * through RunCommandLine, or leaves an error text instead. SatLaunch calls it, reports any error
 * through the host, and passes the line to the caller's start function. Row 0 is Help: it uses the
 * drive rather than the program folder, and never closes System Mode.
 */
#include "launch.h"

#include <cstdio>
#include <cstring>

#include "host.h"
#include "satutil.h"

const LaunchRow LaunchTable[LAUNCH_ROWS] = {
    {"HELPRUN7.EXE", 10, 0},    {"GDSIN7.EXE", 302, 0},   {"GDSOUT7.EXE", 303, 0},  {"CIFIN7.EXE", 304, 0},
    {"CIFOUT7.EXE", 305, 0},    {"DXFIN7.EXE", 306, 0},   {"DXFOUT7.EXE", 307, 0},  {"QUILDRC7.EXE", 309, 1},
    {"QUILCKT7.EXE", 308, 0},   {"QUILFLAT7.EXE", 310, 0}, {"QUILCODE7.EXE", 311, 0}, {"QUILLL7.EXE", 312, 0},
    {"QUILHPGL7.EXE", 313, 2},  {"QUIL3D7.EXE", 314, 0},  {"QUILMX7.EXE", 315, 0},  {"TFFBUILD7.EXE", 316, 0},
};

int SatLaunchLine(int id, const LaunchIn& in, LaunchLine* out) {
  // Cleared first so that a row taking no argument passes "" and error stays empty unless set
  // below.
  memset(out, 0, sizeof *out);
  int row = -1;
  for (int i = 0; i < LAUNCH_ROWS && row < 0; ++i)
    if (LaunchTable[i].id == id) row = i;
  out->row = row;
  if (row < 0) return -1;
  // A null drive, folder or cell name counts as "".
  const char* drive = in.programDrive ? in.programDrive : "";
  bool ok = true;
  if (row == 0) {
    if (in.wineMode) {
      snprintf(out->error, sizeof out->error,
               "Use a Browser to read %s\\Quil7\\Help\\Quilhelp\\Quilhelp.htm when on Wine\n\nYou can start the Browser "
               "with the Run command or use it as a separate application",
               drive);
      return row;
    }
    ok = SatFormat(out->program, sizeof out->program, "%s\\Quil7\\Helprun7.exe", drive);
    if (in.helpTopic && in.helpTopic[0])
      ok = ok && SatFormat(out->argument, sizeof out->argument, "%s\\Quil7\\Help\\Quilhelp.chm::/Command.htm#%s", drive,
                           in.helpTopic);
    else
      ok = ok && SatFormat(out->argument, sizeof out->argument, "%s\\Quil7\\Help\\Quilhelp.chm", drive);
  } else {
    const char* folder = in.programFolder ? in.programFolder : "";
    if (in.wineMode) folder = PathToUnix(folder);
    ok = SatFormat(out->program, sizeof out->program, "%s%s", folder, LaunchTable[row].file);
    // Coordinates go out in user units. With scale 1000 and cx 2500, the argument carries 2.5. A
    // scale of 0 or below counts as 1.
    double s = in.scale > 0 ? in.scale : 1.0;
    const char* cell = in.cellName ? in.cellName : "";
    if (cell[0] && LaunchTable[row].kind == 1)
      ok = ok && SatFormat(out->argument, sizeof out->argument, "%s %.*g %.*g %.*g", cell, 9, in.cx / s, 9, in.cy / s, 9,
                           in.width / s);
    else if (cell[0] && LaunchTable[row].kind == 2)
      ok = ok && SatFormat(out->argument, sizeof out->argument, "%s %.*g %.*g %.*g %.*g", cell, 9, in.left / s, 9,
                           in.bottom / s, 9, in.right / s, 9, in.top / s);
  }
  // A path, argument or command line that did not fit sets error, so the caller starts nothing.
  if (!ok || !RunCommandLine(out->commandLine, sizeof out->commandLine, out->program, out->argument))
    snprintf(out->error, sizeof out->error, "%s is Missing", out->program);
  return row;
}

int SatLaunch(int id, const LaunchIn& in, LaunchStartFn start, int* closeSystem) {
  *closeSystem = 0;
  LaunchLine line;
  int row = SatLaunchLine(id, in, &line);
  if (row < 0) return 0;
  if (line.error[0]) {
    HostError(line.error);
    return 0;
  }
  if (!start(line.commandLine)) {
    // Help was tried: the caller's Help is done even without a viewer.
    if (row == 0) {
      HostError("Can't Find Help");
      return 1;
    }
    // Room for the whole program path plus the " is Missing" suffix.
    char msg[sizeof line.program + 16];
    snprintf(msg, sizeof msg, "%s is Missing", line.program);
    HostError(msg);
    return 0;
  }
  *closeSystem = row != 0;
  return 1;
}
