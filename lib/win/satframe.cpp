#include "satframe.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "msgbox.h"
#include "linelist.h"
#include "pacedlist.h"
#include "runpace.h"
#include "satres.h"
#include "satsetup.h"
#include "satutil.h"
#include "version.h"

SatWinState SatWin;

namespace {

void MainCreate(HWND hwnd);
// WM_CLOSE and WM_DESTROY: nothing while refused (a run that may not be
// cut), else saveAndQuit once, and a close destroys the window. Returns 0.
LRESULT MainClose(HWND hwnd, UINT msg, int refused, void (*saveAndQuit)(HWND hwnd));

const SatProgram& Prog() { return *SatWin.win->prog; }

int GoId() { return Prog().buttons[Prog().buttonCount - 1].id; }

enum { WM_SAT_CLOSE = WM_APP + 7, TIMER_SAT_CLOSE = 7 };

// The close is asked while the closing message stands, the progress dialog
// still behind it: the run's own end closes at once (closeAsked), so that
// the program does not linger up to a timer tick after the message is
// answered; the timer still covers a progress dialog that outlives Go.
void CloseWhenIdle(HWND hwnd) {
  if (SatWin.display) {
    SatWin.closeAsked = 1;
    SetTimer(hwnd, TIMER_SAT_CLOSE, 100, nullptr);
    return;
  }
  SatWin.closeAsked = 0;
  KillTimer(hwnd, TIMER_SAT_CLOSE);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

int SlotOfKey(const char* key) {
  for (int i = 0; Prog().keys && i < SAT_SLOTS && Prog().keys[i]; ++i)
    if (strcmp(Prog().keys[i], key) == 0) return i;
  return -1;
}

// A window place of the settings; 0 when there is none or it is no number
// (the window then takes its default place).
int SlotInt(const char* key) {
  int i = SlotOfKey(key), v = 0;
  return i >= 0 && WindowPlaceRead(UsfSlot(i), &v) ? v : 0;
}

void SlotSetInt(const char* key, int v) {
  int i = SlotOfKey(key);
  if (i >= 0) snprintf(UsfSlot(i), SAT_SLOT_SIZE, "%d", v);
}

// ---- the host seam as the frame shows it ----

// Inside a run the engines poll Esc and pause so that the windows repaint,
// some of them after every record or cell. Such a pause only lets the
// pending messages through, the paints among them (the counters and the
// message list repaint), and waits for nothing more; and it looks at the
// queue at most once in RUN_PACE_MS, as the Esc key is read at most once in
// RUN_PACE_MS (a press is still seen within that time): every look paints
// what changed since the last, each new text a paint under Wine, so the
// texts of 50 ms paint together. A run no longer waits out thousands of
// short pause dialogs or key reads, nor the half-second pauses as a
// converter opens each cell, nor a wait for paints already done. A message
// box makes the next pause whole again, as the person answering it is
// meant to see it.
//
// Counters likewise: a static control under Wine paints itself at once on
// every new text, and engines count every few records, so inside a run each
// counter shows a new text at most once in RUN_PACE_MS. A newer text is
// held and shown with the next pause, counter or message box after that,
// and when the run ends: the last value always shows. An engine may ask
// first whether any counter is due and skip making texts nobody would see.
enum { COUNTER_MAX = 32, COUNTER_TEXT = 160 };  // a line of areas with four lengths fits

struct RunCounter {
  int id;
  SatPaced pace;
  char text[COUNTER_TEXT];   // the latest text
  char shown[COUNTER_TEXT];  // the text the control shows
};

struct RunPace {
  int paused = 0;      // 1 a pause ended in this run, -1 a message box did
  DWORD pointTime = 0;    // when the last poll or pause (waited or not) was
  DWORD pointBefore = 0;  // the one before it, when it was a poll
  int polled = 0;         // the last was a poll (an engine's poll and pause come together)
  RunPaceClock key;      // the Esc key was read
  RunPaceClock pump;     // the messages were let through
  RunPaceClock counter;  // a counter was shown
  RunCounter counters[COUNTER_MAX];  // every counter shown in this run
  int nCounters = 0;
  int nHeld = 0;  // of them holding a newer text
};
RunPace Pace;

void CounterPut(RunCounter& c, DWORD now) {
  if (SatWin.display) SetDlgItemTextA(SatWin.display, c.id, c.text);
  memcpy(c.shown, c.text, sizeof c.shown);
  RunPaceMark(c.pace.clock, now);
  c.pace.held = 0;
  RunPaceMark(Pace.counter, now);
}

// Held texts: all of them (due 0) or those whose counter showed
// RUN_PACE_MS ago (due 1).
void CountersShowHeld(int due = 0) {
  PacedListsFill(due);
  if (!Pace.nHeld) return;
  DWORD now = GetTickCount();
  for (int k = 0; k < Pace.nCounters; ++k) {
    RunCounter& c = Pace.counters[k];
    if (!c.pace.held || (due && RunPaceWaiting(c.pace.clock, now))) continue;
    CounterPut(c, now);
    Pace.nHeld--;
  }
}

void CountersDue() { CountersShowHeld(1); }

RunCounter* CounterOf(int id) {
  for (int k = 0; k < Pace.nCounters; ++k)
    if (Pace.counters[k].id == id) return &Pace.counters[k];
  return nullptr;
}

// The text c held back is dropped: a newer one stands (c may be null).
void HeldDrop(RunCounter* c) {
  if (c && c->pace.held) {
    c->pace.held = 0;
    Pace.nHeld--;
  }
}

// A text set at once, unpaced, on counter c's control (c may be null): no
// older held text may follow it, and it is what the control shows.
void CounterSetAtOnce(RunCounter* c, int id, const char* text) {
  HeldDrop(c);
  if (c && strlen(text) < COUNTER_TEXT)
    memcpy(c->shown, text, strlen(text) + 1);
  else if (c)
    c->pace.clock.ever = 0;  // what it shows is not known: the next text shows
  if (SatWin.display) SetDlgItemTextA(SatWin.display, id, text);
}

// A counter's new text: shown now, or held for later (when its counter
// showed less than RUN_PACE_MS ago).
void CounterSet(int id, const char* text) {
  RunCounter* c = CounterOf(id);
  if (!c && Pace.nCounters < COUNTER_MAX) {
    c = &Pace.counters[Pace.nCounters++];
    c->id = id;
    c->pace = SatPaced();
    c->shown[0] = 0;
  }
  if (!SatFrame.running || !c || strlen(text) >= COUNTER_TEXT) {
    CounterSetAtOnce(c, id, text);  // not paced: shown as it comes
    return;
  }
  // The text the counter shows already: nothing to paint (an engine sets
  // every counter of a cell whether it changed or not), and an older text
  // held must not follow it.
  if (c->pace.clock.ever && strcmp(c->shown, text) == 0) {
    HeldDrop(c);
    return;
  }
  snprintf(c->text, COUNTER_TEXT, "%s", text);
  int wasHeld = c->pace.held;
  if (!SatPacedDue(c->pace)) {
    if (!wasHeld) Pace.nHeld++;
    return;
  }
  if (wasHeld) Pace.nHeld--;
  CounterPut(*c, GetTickCount());
}

// 1 when a new counter text would show now.
int CounterDueNow() {
  return !SatFrame.running || !RunPaceWaiting(Pace.counter, GetTickCount());
}

void PendingPump() {
  RunPaceMark(Pace.pump, GetTickCount());
  RunPumpAll();
}

int HostWinMsg(const char* text, const char* caption, int kind, int type) {
  SatRunMsgBefore();
  const char* cap = SatDisplayName();
  UINT icon = 0;
  switch (kind) {
    case HOST_CAP_ERROR: cap = "Error ..."; icon = MB_ICONERROR; break;
    case HOST_CAP_WARNING: cap = "Warning ..."; icon = MB_ICONWARNING; break;
    case HOST_CAP_OWN: if (caption) cap = caption; break;
    default: break;
  }
  return MsgBoxShow(SatWin.main, text, cap, (UINT)type | icon);
}

// A run's status line is paced as its counters are: the latest text shows
// within 50 ms and at the end.
void HostWinStatus(const char* text) {
  if (SatWin.display) CounterSet(500, text);
}

void HostWinProgress(long, long) {}

int HostWinAbortPoll() {
  if (!SatRunEscDown()) return 0;
  const char* q = Prog().abortQuestion ? Prog().abortQuestion : "Aborting ... OK?";
  return MsgBoxShow(SatWin.main, q, SatDisplayName(), 0x124) == IDYES;
}

}  // namespace

int SatRunEscDown() {
  if (SatFrame.running) {
    DWORD now = GetTickCount();
    Pace.pointBefore = Pace.pointTime;
    Pace.pointTime = now;
    Pace.polled = 1;
    if (!RunPaceDue(Pace.key, now)) return 0;
    // A pass that only polls (a structure of a million records) would
    // otherwise leave its windows unpainted, and a held status or counter
    // unshown, until it pauses.
    if (!RunPaceWaiting(Pace.pump, now)) {
      CountersDue();
      PendingPump();
    }
  }
  return RunEscNow();
}

int SatPacedDue(SatPaced& p) {
  if (!SatFrame.running) return 1;
  p.held = !RunPaceDue(p.clock, GetTickCount());
  return !p.held;
}

void SatRunPaceStart() {
  SatFrame.running = 1;
  Pace = RunPace();
}

void SatRunPaceEnd() {
  CountersShowHeld();
  SatFrame.running = 0;
}

void SatRunMsgBefore() {
  Pace.paused = -1;  // the next pause is whole, and the PAUSE dialog's
  CountersShowHeld();
}

void SatRunPause(int ms) {
  CountersDue();
  DWORD now = GetTickCount();
  // The poll that came with this pause is not the previous point.
  DWORD previous = Pace.polled ? Pace.pointBefore : Pace.pointTime;
  Pace.polled = 0;
  if (SatFrame.running && Pace.paused == 1 && now - previous < RUN_PACE_MS) {
    if (!RunPaceWaiting(Pace.pump, now)) PendingPump();
    // Counted from this pause too: a loop that pauses more often than
    // RUN_PACE_MS never waits, where waiting out one pause in every
    // RUN_PACE_MS cost a smash of many placements a sixth of its time.
    Pace.pointTime = now;
    return;
  }
  // The pause after a message box is the one a person sees: as it was.
  if (ms < 0) ms = -ms;
  if (SatFrame.running && Pace.paused >= 0) {
    if (!RunPaceWaiting(Pace.pump, now)) PendingPump();
  } else
    PauseShow(SatOwner(), ms);
  Pace.paused = SatFrame.running;
  Pace.pointTime = GetTickCount();
}

namespace {

const HostOps kFrameHost = {HostWinMsg, HostWinStatus, HostWinProgress, HostWinAbortPoll, SatRunPause};

void DispStatus(int id, const char* text, int counter) {
  if (!SatWin.display) return;
  if (counter) {
    CountersDue();
    CounterSet(id, text);
    return;
  }
  CounterSetAtOnce(CounterOf(id), id, text);
  SetFocus(SatWin.display);
  if (SatSetup.winemods) PauseShow(SatWin.display, 20);
}

void DispClear() { PacedListClear(SatWin.displayList); }

void DispAdd(const char* text) { PacedListAdd(SatWin.displayList, text); }

int DispExists() { return SatWin.display && SatWin.displayList; }

const SatDisplayOps kFrameDisplay = {DispStatus, DispClear, DispAdd, DispExists, CounterDueNow};

// ---- commands ----

void CmdHelp() {
  char prog[SAT_PATH_SIZE], arg[SAT_PATH_SIZE];
  if (!SatFormat(prog, sizeof prog, "%s\\QUIL7\\HELPRUN7.EXE", SatFrame.progDrive) ||
      !SatFormat(arg, sizeof arg, "%s\\QUIL7\\HELP\\QUILHELP.CHM::/%s", SatFrame.progDrive, Prog().helpPage)) {
    ErrorShow("Can't Find Help");
    return;
  }
  if (!RunProgram(prog, arg)) ErrorShow("Can't Find Help");
}

void CmdRun() {
  INT_PTR r = DialogBoxParamA(SatWin.inst, "RUNNER", SatWin.main, RunnerProc, 0);
  if (r == 1) {
    if (!SatFrame.curApp[0] && SatEditionGet().runNeedsApp)
      ErrorShow("No Application Given");
    else if (!RunProgram(SatFrame.curApp, SatFrame.curFile))
      ErrorShow("Can't Find Application");
  }
  SatWin.runner = nullptr;
}

void CmdGo() {
  SatRunBegin();
  DLGPROC proc = SatWin.win->displayProc ? SatWin.win->displayProc : SatDisplayProc;
  SatWin.display = CreateDialogParamA(SatWin.inst, "DISPLAY", SatWin.main, proc, (LPARAM)SatFrame.st);
  if (!SatWin.display) {
    ErrorShow("Unable to Show the Progress Dialog");
    SatRunEnded(0);
    return;
  }
  SatRunPaceStart();
  ShowWindow(SatWin.display, SW_SHOWNORMAL);
  SetFocus(SatWin.display);
  AbortPoll(10);
  int result = SatRunWork();
  CountersShowHeld();
  ShowWindow(SatWin.main, SW_RESTORE);
  SatRunEnded(SatRunFinish(result));
  if (SatWin.display) DestroyWindow(SatWin.display);
  SatWin.display = nullptr;
  SatWin.displayList = nullptr;
  SatFrame.running = 0;
  if (SatWin.closeAsked && SatWin.main) CloseWhenIdle(SatWin.main);
}

void CtrlA() {
  char limits[SAT_TEXT_SIZE];
  snprintf(limits, sizeof limits, Prog().limitsText ? Prog().limitsText : "", Prog().limits[0], Prog().limits[1]);
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text, "Version %s %s\n\n%s%s", QUIL_VERSION, QUIL_VERSION_TAG, limits,
           SatSetup.winemods ? "\n\nWine Mode is On" : "");
  MsgBoxShow(SatWin.main, text, "Allocation", 0);
}

void SaveAndQuit(HWND hwnd) {
  if (SatWin.win->settingsSave) {
    SatWin.win->settingsSave(hwnd);
  } else {
    RECT r;
    GetWindowRect(hwnd, &r);
    SlotSetInt("lft=", r.left);
    SlotSetInt("top=", r.top);
    SlotSetInt("rgt=", r.right);
    SlotSetInt("bot=", r.bottom);
    if (!SatFrame.startFail) UsfWrite();
  }
  PostQuitMessage(SatExitStatus());
}

int Busy() { return SatWin.win->busy ? SatWin.win->busy() : SatWin.display != nullptr; }

int CloseRefused(HWND hwnd, UINT msg) {
  if (SatWin.win->closeRefused) return SatWin.win->closeRefused(hwnd, msg);
  return SatWin.display && !SatFrame.abortFlag;
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (SatWin.win->message && SatWin.win->message(hwnd, msg, wParam, lParam)) return 0;
  switch (msg) {
    case WM_CREATE: {
      MainCreate(hwnd);
      if (SatFrame.startFail) {
        SetupMissingShow();
      } else if (SatWin.win->crfRead ? SatWin.win->crfRead() : SatCrfRead()) {
        SatFrame.startFail = 1;
        CrfMissingShow();
      } else if (SatWin.win->settingsRead) {
        SatWin.win->settingsRead();
      } else {
        UsfRead();
      }
      if (!SatFrame.startFail && SatWin.win->created) SatWin.win->created(SatFrame.st);
      return 0;
    }
    case WM_SAT_CLOSE:
      CloseWhenIdle(hwnd);
      return 0;
    case WM_TIMER:
      if (wParam == TIMER_SAT_CLOSE) {
        CloseWhenIdle(hwnd);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CLOSE:
    case WM_DESTROY:
      return MainClose(hwnd, msg, CloseRefused(hwnd, msg), SaveAndQuit);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CHAR:
      if (wParam == 1) {
        CtrlA();
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_COMMAND: {
      if (Busy()) return 0;  // a run is going
      int id = LOWORD(wParam);
      if (id == ID_HELP_CMD) {
        CmdHelp();
      } else if (id == ID_RUN_CMD) {
        CmdRun();
      } else if (SatWin.win->command && SatWin.win->command(SatFrame.st, hwnd, id)) {
        // the program's own button
      } else if (id == ID_SETUP_CMD) {
        if (SatWin.win->setupProc) DialogBoxParamA(SatWin.inst, "SETUP", hwnd, SatWin.win->setupProc, (LPARAM)SatFrame.st);
      } else if (id == GoId()) {
        const char* refused = SatWin.win->goRefused ? SatWin.win->goRefused(SatFrame.st) : nullptr;
        // A Go refused is a run asked for and not made, to the exit status.
        if (refused) {
          ErrorShow(refused);
          SatRunEnded(0);
        } else {
          CmdGo();
        }
      }
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void MainCreate(HWND hwnd) {
  SatWin.main = hwnd;
  HDC dc = GetDC(hwnd);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  ReleaseDC(hwnd, dc);
}

LRESULT MainClose(HWND hwnd, UINT msg, int refused, void (*saveAndQuit)(HWND hwnd)) {
  if (refused) return 0;
  if (msg == WM_DESTROY && !SatWin.main) return 0;
  saveAndQuit(hwnd);
  if (msg == WM_CLOSE) {
    SatWin.main = nullptr;
    DestroyWindow(hwnd);
  }
  return 0;
}

// Start: common controls, start folder, program drive, metrics.
void WinStart() {
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof icc;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  if (!GetCurrentDirectoryA(sizeof SatFrame.startFolder, SatFrame.startFolder)) SatFrame.startFolder[0] = '\0';
  ProgDrive();
  WinMetricsInit();
}

// The program table's window class, accelerators, button bitmaps, the
// window and its tool bar; null when the class or the window fails.
HWND WinCreate(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXA wc;
  memset(&wc, 0, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, Prog().icon);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = Prog().className;
  if (!RegisterClassExA(&wc) || !LineListRegister()) return nullptr;
  SatWin.accel = LoadAcceleratorsA(instance, Prog().accel);
  for (int i = 0; i < Prog().buttonCount && i < 16; ++i)
    SatWin.bitmaps[i] = (HBITMAP)LoadImageA(instance, Prog().buttons[i].bitmap, IMAGE_BITMAP, 0, 0,
                                            LR_LOADMAP3DCOLORS);

  HWND main = CreateWindowExA(WS_EX_WINDOWEDGE, Prog().className, SatWin.title,
                              WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!main) return nullptr;
  SatWin.main = main;
  ToolbarPlace();
  return main;
}

void BitmapsFree() {
  for (HBITMAP& b : SatWin.bitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

}  // namespace

HWND SatOwner() { return SatWin.display ? SatWin.display : SatWin.main; }

int SatDlgCancel(HWND dialog, UINT msg, WPARAM wParam) {
  if (msg != WM_CLOSE && !(msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) return 0;
  EndDialog(dialog, 0);
  return 1;
}

void WinMetricsInit() {
  SatWin.capH = GetSystemMetrics(SM_CYCAPTION);
  SatWin.menuBtnW = GetSystemMetrics(SM_CXMENUSIZE);
  SatWin.menuBtnH = GetSystemMetrics(SM_CYMENUSIZE);
  SatWin.capBtnW = GetSystemMetrics(SM_CXSIZE);
  SatWin.capBtnH = GetSystemMetrics(SM_CYSIZE);
  SatWin.menuH = GetSystemMetrics(SM_CYMENU);
  SatWin.frameW = GetSystemMetrics(SM_CXFRAME);
  SatWin.frameH = GetSystemMetrics(SM_CYFRAME);
  SatWin.fullW = GetSystemMetrics(SM_CXFULLSCREEN);
  SatWin.fullH = GetSystemMetrics(SM_CYFULLSCREEN);
  SatWin.screenW = GetSystemMetrics(SM_CXSCREEN);
  SatWin.screenH = GetSystemMetrics(SM_CYSCREEN);
  SatWin.edgeW = GetSystemMetrics(SM_CXEDGE);
  SatWin.edgeH = GetSystemMetrics(SM_CYEDGE);
  SatFrame.fullW = SatWin.fullW;
  SatFrame.fullH = SatWin.fullH;
  HDC dc = GetDC(nullptr);
  TEXTMETRICA tm;
  if (dc && GetTextMetricsA(dc, &tm)) {
    SatWin.charW = tm.tmAveCharWidth;
    SatWin.charMaxW = tm.tmMaxCharWidth;
    SatWin.charH = tm.tmHeight;
  }
  if (dc) ReleaseDC(nullptr, dc);
  snprintf(SatWin.title, sizeof SatWin.title, "%s %s %s", SatDisplayName(), QUIL_VERSION, QUIL_VERSION_TAG);
}

int ProgDrive() { return ProgDriveFrom(GetCommandLineA(), SatFrame.progDrive); }

int RunProgram(const char* program, const char* argument) {
  if (!RunCommandLine(SatWin.cmdLine, sizeof SatWin.cmdLine, program, argument)) return 0;
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof pi);
  BOOL ok = CreateProcessA(nullptr, SatWin.cmdLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  if (ok) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return ok ? 1 : 0;
}

INT_PTR CALLBACK ToolbarProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      if (!SatSetup.texttoolbar) {
        for (int i = 0; i < Prog().buttonCount && i < 16; ++i) {
          HWND b = GetDlgItem(dialog, Prog().buttons[i].id);
          if (b && SatWin.bitmaps[i]) SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)SatWin.bitmaps[i]);
        }
      }
      return TRUE;
    case WM_COMMAND:
      SendMessageA(SatWin.main, WM_COMMAND, LOWORD(wParam), 0);
      return TRUE;
    default:
      return FALSE;
  }
}

int SatToolbarWidth() {
  RECT bar;
  if (!SatWin.toolbar || !SatWin.main || !GetWindowRect(SatWin.toolbar, &bar)) return 0;
  RECT outer = {0, 0, bar.right - bar.left, bar.bottom - bar.top};
  AdjustWindowRectEx(&outer, (DWORD)GetWindowLongA(SatWin.main, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongA(SatWin.main, GWL_EXSTYLE));
  return outer.right - outer.left;
}

void ToolbarPlace() {
  SatWin.toolbar = CreateDialogParamA(SatWin.inst, SatSetup.texttoolbar ? "TOOLBAR1" : "TOOLBAR2", SatWin.main,
                                      ToolbarProc, 0);
  int btnW = 40, btnH = 30;
  if (SatWin.toolbar) {
    RECT r;
    HWND go = GetDlgItem(SatWin.toolbar, GoId());
    if (go && GetWindowRect(go, &r)) {
      btnW = r.right - r.left;
      btnH = r.bottom - r.top;
    }
  }
  int width = (int)strlen(SatWin.title) * SatWin.charW + btnW + 4 * SatWin.capBtnW;
  int least = btnW * SatWin.win->leastWidth24 / 24;
  if (least < SatToolbarWidth()) least = SatToolbarWidth();
  if (width < least) width = least;
  int height = SatWin.capH + 2 * SatWin.frameH + btnH + 10;
  int l = SlotInt("lft="), t = SlotInt("top="), r = SlotInt("rgt=");
  if (l > 0 && t > 0 && r > l)
    MoveWindow(SatWin.main, l, t, r - l, height, FALSE);
  else
    MoveWindow(SatWin.main, 3 * SatWin.frameW, height, width, height, FALSE);
}

void SatRunEnded(int result) {
  SatWin.lastRun = result && !SatFrame.runShort ? 1 : 0;
  SatFrame.runShort = 0;
}

// A close that ends the program while a run still goes (an aborting run's
// boxes not yet answered) ends it as a run that did not complete.
int SatExitStatus() { return SatFrame.startFail || SatWin.lastRun == 0 || SatFrame.running ? 1 : 0; }

void SatCloseAfterRun() {
  if (SatWin.main) PostMessageA(SatWin.main, WM_SAT_CLOSE, 0, 0);
}

void SatMainQuit() { SaveAndQuit(SatWin.main); }

namespace {

// The program's modeless dialogs take their own keys first.
int DialogMessage(MSG* m) {
  if (!SatWin.win->dialogs) return SatWin.display && IsDialogMessageA(SatWin.display, m);
  for (HWND* const* d = SatWin.win->dialogs; *d; ++d)
    if (**d && IsDialogMessageA(**d, m)) return 1;
  return 0;
}

}  // namespace

int SatWinMain(HINSTANCE instance, const SatWinProgram* win, void* st) {
  SatWin = SatWinState();
  SatWin.inst = instance;
  SatWin.win = win;
  SatProgramSet(win->prog, st);
  HostSet(win->host ? win->host : &kFrameHost);
  SatDisplaySet(&kFrameDisplay);

  WinStart();
  SatFrame.startFail = UsfMainRead();
  if (win->started) win->started();

  HWND main = WinCreate(instance, MainProc);
  if (!main) return MainWindowFailed(SatDisplayName());
  if (win->placed) win->placed(main);
  ShowWindow(main, SW_SHOWNORMAL);
  UpdateWindow(main);
  SetFocus(main);
  if (SatWin.goAtStart && !SatFrame.startFail) PostMessageA(main, WM_COMMAND, (WPARAM)GoId(), 0);

  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (DialogMessage(&m)) continue;
    if (SatWin.accel && SatWin.main && TranslateAcceleratorA(SatWin.main, SatWin.accel, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  BitmapsFree();
  if (win->ended) win->ended();
  return (int)m.wParam;
}
