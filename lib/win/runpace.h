// The pace of a long loop's repaint waits, every program's. A wait that is
// there only so that the windows repaint lets the pending messages through,
// at most once in RUN_PACE_MS, and sleeps not at all: under Wine each timed
// wait was a whole modal dialog and its timer, and a wait after every file
// or cell cost a run of a thousand of them minutes of standing still.
#ifndef QUIL_LIB_WIN_RUNPACE_H
#define QUIL_LIB_WIN_RUNPACE_H

#include <windows.h>

enum { RUN_PACE_MS = 50 };

// Every pending message dispatched now; a WM_QUIT is posted again for the
// main loop, once the run is over.
void RunPumpAll();

// One clock of a run's pace (its repaint waits, a counter's texts, the Esc
// key's reads); a fresh one at the run's start.
struct RunPaceClock {
  DWORD last = 0;  // when it was last due
  int ever = 0;
};

// 1 while RUN_PACE_MS has not passed since the clock was last due (never
// before its first time).
int RunPaceWaiting(const RunPaceClock& clock, DWORD now);
// The clock is due at now.
void RunPaceMark(RunPaceClock& clock, DWORD now);
// 1 when the clock is due at now (then it starts again), 0 while waiting.
int RunPaceDue(RunPaceClock& clock, DWORD now);
// 1 when the Esc key is down now.
int RunEscNow();

// The repaint wait of a run whose windows stand over a window that must not
// take input meanwhile (the editor's, the installer's): when RUN_PACE_MS has
// passed since the last, the due lines of the paced lists are added and the
// paints and sent messages are let through, queued key and mouse input
// dropped as a modal wait drops it. 1 when Esc was pressed among that input
// or is down now.
int RunRepaintWait(RunPaceClock& clock);

#endif
