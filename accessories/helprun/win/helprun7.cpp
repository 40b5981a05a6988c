// HELPRUN7.EXE: opens the compiled help in the Windows help viewer on the
// topic its argument names, then ends. A small window shows while it does.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "helprun.h"
#include "msgbox.h"
#include "satframe.h"
#include "satutil.h"

namespace {

// Posted by WinMain once the window is shown, so the launch runs inside the message loop after
// WM_CREATE has set the drive.
enum { WM_HELP_RUN = WM_USER + 1 };

const char kCaption[] = "QUIL 7 Helper";

// Shared by WinMain, the window procedure and Launch: arg is filled before the window exists,
// drive during WM_CREATE, and status is read when the quit message is posted.
struct HelpRunState {
  char arg[HELP_PATHLEN] = "";
  char drive[3] = "";
  int status = 0;  // the exit status: 1 when the viewer could not be started
};
HelpRunState HelpRun;

void Launch(HWND hwnd) {
  char target[HELP_PATHLEN], windows[MAX_PATH], viewer[HELP_PATHLEN], line[2 * HELP_PATHLEN + 8];
  // The call returns 0 on failure, or the size it needs when the buffer is short; both cases fall
  // back to an empty folder.
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (n == 0 || n >= sizeof windows) windows[0] = 0;
  // The && chain stops at the first step that fails, and any failure sets status to 1.
  int ok = HelpTarget(HelpRun.arg, HelpRun.drive, target, sizeof target) &&
           HelpViewerLine(windows, target, viewer, sizeof viewer, line, sizeof line) &&
           RunProgram(viewer, target);
  HelpRun.status = ok ? 0 : 1;
  if (!ok) {
    char text[HELP_PATHLEN + 40];
    snprintf(text, sizeof text, "Can't Run HH.EXE on %s", target);
    MessageBoxA(hwnd, text, "HELPRUN7", MB_OK | MB_ICONERROR);
    MessageBoxA(hwnd,
                "The default HTML browser is HH.EXE. This is part of Windows 2000, XP, Vista, Win7 and Internet "
                "Explorer 4.0 or greater.\n\nIf for some reason you want to view or print using a standard "
                "browser, you can extract the HTML files from the QUILHELP.CHM file using the Start/Run "
                "command:\n\nhh.exe -decompile destinationfolder drive:\\quil7\\help\\quilhelp.chm",
                "Help for QUIL Help", MB_OK | MB_ICONINFORMATION);
  }
  // Both outcomes end the run; the WM_DESTROY handler posts the quit message carrying the status.
  PostMessageA(hwnd, WM_DESTROY, 0, 0);
}

LRESULT CALLBACK HelpWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      int charW = 8;
      HDC dc = GetDC(hwnd);
      if (dc) {
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRICA tm;
        if (GetTextMetricsA(dc, &tm)) charW = tm.tmAveCharWidth;
        ReleaseDC(hwnd, dc);
      }
      // The width is twice the caption's 13 characters in average character widths (8 pixels gives
      // 208) and the height is one caption button.
      MoveWindow(hwnd, 20, 20, 2 * charW * (int)strlen(kCaption), GetSystemMetrics(SM_CYSIZE), FALSE);
      // The drive comes from this program's own command line.
      ProgDriveFrom(GetCommandLineA(), HelpRun.drive);
      return 0;
    }
    case WM_HELP_RUN:
      Launch(hwnd);
      return 0;
    case WM_CLOSE:
    case WM_DESTROY:
      // The quit code becomes m.wParam, which WinMain returns as the exit status.
      PostQuitMessage(HelpRun.status);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int show) {
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof icc;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  // The whole argument is the target, blanks and all; one that does not fit
  // is refused rather than cut into the name of another page.
  char refused[80];
  // An argument that does not fit is refused before any window exists, and the program exits with
  // 1.
  if (!HelpArgTake(cmdLine, HelpRun.arg, sizeof HelpRun.arg, refused, sizeof refused)) {
    MessageBoxA(nullptr, refused, "HELPRUN7", MB_OK | MB_ICONERROR);
    return 1;
  }
  WNDCLASSEXA wc;
  memset(&wc, 0, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = HelpWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "HELPRUN");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszMenuName = "HELPRUN7";
  wc.lpszClassName = "HELPRUN7";
  if (!RegisterClassExA(&wc)) return MainWindowFailed(kCaption);
  HWND main = CreateWindowExA(0, "HELPRUN7", kCaption, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!main) return MainWindowFailed(kCaption);
  // A show value of 0 (SW_HIDE) is replaced so that the window always appears.
  ShowWindow(main, show ? show : SW_SHOWNORMAL);
  PostMessageA(main, WM_HELP_RUN, 0, 0);
  MSG m;
  // GetMessageA returns 0 for WM_QUIT and -1 on error, and either value leaves the loop.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return (int)m.wParam;
}
