#include "runpace.h"

#include "pacedlist.h"

void RunPumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      return;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

int RunRepaintWait(RunPaceClock& clock) {
  DWORD now = GetTickCount();
  if (clock.ever && now - clock.pumped < RUN_PACE_MS) return 0;
  clock.ever = 1;
  clock.pumped = now;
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
  if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) esc = 1;
  return esc;
}
