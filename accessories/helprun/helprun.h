// The help launcher's choices, platform-free: what the viewer is asked to
// open and the command line that starts it.
#ifndef QUIL_ACCESSORIES_HELPRUN_H
#define QUIL_ACCESSORIES_HELPRUN_H

#include <cstddef>

enum { HELP_PATHLEN = 260 };

// Takes the whole command-line argument into arg (blanks and all): 1, or 0
// with the message that refuses it when it does not fit, as a cut target
// would name another page or file.
int HelpArgTake(const char* cmdLine, char* arg, size_t argSize, char* message, size_t messageSize);
// The argument as given (blanks and all), or the help file at the root of
// drive ("X:", or "" for the current drive). 0 when it does not fit.
int HelpTarget(const char* arg, const char* drive, char* out, size_t size);
// "<windows folder>\HH.EXE" and the target, the viewer quoted when its path
// holds a blank. 0 when it does not fit.
int HelpViewerLine(const char* windowsDir, const char* target, char* viewer, size_t viewerSize, char* line,
                   size_t lineSize);

#endif
