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

// The clock of one run's repaint waits; a fresh one at the run's start.
struct RunPaceClock {
  DWORD pumped = 0;  // the messages were let through last
  int ever = 0;
};

// The repaint wait of a run whose windows stand over a window that must not
// take input meanwhile (the editor's, the installer's): when RUN_PACE_MS has
// passed since the last, the due lines of the paced lists are added and the
// paints and sent messages are let through, queued key and mouse input
// dropped as a modal wait drops it. 1 when Esc was pressed among that input
// or is down now.
int RunRepaintWait(RunPaceClock& clock);

#endif
