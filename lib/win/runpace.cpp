/*
 * Paces a run's message handling with a clock that is due at most once in RUN_PACE_MS.
 * RunRepaintWait, on each due pass, fills the due paced lists, drops queued input while watching
 * it for Esc, then dispatches only paints and sent messages.
 */
#include "runpace.h"

#include "pacedlist.h"

void RunPumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // The WM_QUIT taken off the queue is posted again and the pump stops, so the main loop still
      // sees it and ends.
      PostQuitMessage((int)m.wParam);
      return;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

int RunPaceWaiting(const RunPaceClock& clock, DWORD now) { return clock.ever && now - clock.last < RUN_PACE_MS; }

void RunPaceMark(RunPaceClock& clock, DWORD now) {
  clock.ever = 1;
  clock.last = now;
}

int RunPaceDue(RunPaceClock& clock, DWORD now) {
  if (RunPaceWaiting(clock, now)) return 0;
  RunPaceMark(clock, now);
  return 1;
}

int RunEscNow() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) ? 1 : 0; }

int RunRepaintWait(RunPaceClock& clock) {
  if (!RunPaceDue(clock, GetTickCount())) return 0;
  PacedListsFill(1);
  int esc = 0;
  MSG m;
  // Input first: a click on the window behind must not start a command in
  // the middle of the run.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) esc = 1;
  }
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    DispatchMessageA(&m);
  }
  return esc || RunEscNow();
}
