// The editor's editions of the message box and the pause, its host seam, the
// STARTUP dialog and the LOGO splash.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "comdlg.h"
#include "host.h"
#include "mainsetup.h"
#include "msgbox.h"
#include "satutil.h"
#include "shellwin.h"
#include "view.h"

namespace {

// Picks the caption by kind. An error also raises Sw.errorFlag and uses "Error ...", a warning
// uses "Warning ...", and an own caption is used only when one is given. Any other case falls back
// to the program title. The answer is whatever MsgBoxWait returns.
int HostBox(const char* text, const char* caption, int kind, int type) {
  const char* cap = kProgramTitle;
  if (kind == HOST_CAP_ERROR) {
    cap = "Error ...";
    Sw.errorFlag = 1;
  } else if (kind == HOST_CAP_WARNING) {
    cap = "Warning ...";
  } else if (kind == HOST_CAP_OWN && caption) {
    cap = caption;
  }
  return MsgBoxWait(Sw.main, text, cap, type);
}

// Host status text goes to pane 602. Progress reports are accepted and ignored.
void HostStatusSet(const char* text) { PaneTextSet(602, text); }
void HostProgressSet(long, long) {}
// The high bit of GetAsyncKeyState means Esc is down at this moment. Only then is the user asked,
// and the result is 1 only for Yes, so an idle poll costs no box.
int HostAbort() {
  if (GetAsyncKeyState(VK_ESCAPE) & 0x8000)
    return MsgBoxShow(Sw.main, "Aborting ... OK?", kProgramTitle, MB_YESNO) == IDYES;
  return 0;
}
void HostPauseRun(int ms) { PauseShow(ms); }

// The entries are positional and must follow the field order of HostOps.
const HostOps kEditorHost = {HostBox, HostStatusSet, HostProgressSet, HostAbort, HostPauseRun};

// These buffers belong to the caller of StartupDlgRun. The two sizes bound the snprintf writes
// made when the dialog closes, and message is shown in field 1101.
struct StartupData {
  char* folder;
  size_t folderSize;
  char* cell;
  size_t cellSize;
  const char* message;
};

// The chooser starts in the folder typed in field 1102. The chosen path is split into folder and
// cell, and the folder is written back to 1102 without its trailing slash and the cell to 1103. A
// cancelled chooser or a failed split leaves both fields as they were.
void StartupBrowse(HWND dlg) {
  char file[SHELL_PATH_SIZE] = "";
  char initial[SHELL_PATH_SIZE];
  GetDlgItemTextA(dlg, 1102, initial, sizeof initial);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = "All Files and Folders\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Available Folders ... Click Open to return folder";
  ofn.lpstrInitialDir = initial;
  ofn.Flags = 0x8080D;
  // The modal depth is raised for the whole time the chooser runs and lowered after it, as around
  // every modal call here.
  Sw.modalDepth++;
  BOOL ok = ComDlgOpenFile(&ofn);
  Sw.modalDepth--;
  if (!ok) return;
  char folder[SHELL_PATH_SIZE], cell[SHELL_PATH_SIZE];
  if (!ArgCellSplit(file, folder, sizeof folder, cell, sizeof cell)) return;
  char dir[SHELL_PATH_SIZE];
  DirNoSlash(dir, sizeof dir, folder);
  SetDlgItemTextA(dlg, 1102, dir);
  SetDlgItemTextA(dlg, 1103, cell);
}

INT_PTR CALLBACK StartupDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This is null until WM_INITDIALOG stores the pointer, so only the later messages read through
  // d.
  StartupData* d = reinterpret_cast<StartupData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = reinterpret_cast<StartupData*>(lParam);
      // The edit control wants CR LF line ends.
      char shown[1024];
      size_t j = 0;
      // The test j + 3 keeps room for an added '\r', the character itself and the terminator, so a
      // long message is cut off rather than overflowing. For example, "a\nb" becomes "a\r\nb".
      for (const char* p = d->message; *p && j + 3 < sizeof shown; ++p) {
        if (*p == '\n') shown[j++] = '\r';
        shown[j++] = *p;
      }
      shown[j] = '\0';
      SetDlgItemTextA(dlg, 1101, shown);
      char cur[SHELL_PATH_SIZE] = "";
      GetCurrentDirectoryA(sizeof cur, cur);
      SetDlgItemTextA(dlg, 1102, cur);
      SetDlgItemTextA(dlg, 1103, "");
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // IDOK and 1104 both store the folder, and only IDOK also stores the cell. The dialog result
      // is 1 for IDOK, 2 for 1104 and 0 for Cancel or Close.
      if (id == IDOK || id == 1104) {
        char folder[256];
        GetDlgItemTextA(dlg, 1102, folder, sizeof folder);
        // The install folder is never a drawing folder.
        if (IsInstallFolder(folder)) return TRUE;
        snprintf(d->folder, d->folderSize, "%s", folder);
        if (id == IDOK) {
          char cell[256];
          GetDlgItemTextA(dlg, 1103, cell, sizeof cell);
          snprintf(d->cell, d->cellSize, "%s", cell);
        }
        EndDialog(dlg, id == IDOK ? 1 : 2);
        return TRUE;
      }
      if (id == 1105) {
        StartupBrowse(dlg);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dlg, 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK PolarProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  double* angle = reinterpret_cast<double*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      char text[32];
      // The current angle is shown with at most 6 significant digits.
      snprintf(text, sizeof text, "%.*g", 6, *reinterpret_cast<double*>(lParam));
      SetDlgItemTextA(dlg, 1001, text);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // A typo is no angle (it was taken as 0): the dialog says so and stays.
        double v;
        // On a bad field DlgFieldRead has already shown why and selected the field. The stored
        // angle is written only after a good read.
        if (!DlgFieldRead(dlg, 1001, FIELD_NUMBER, 0, 0, &v)) return TRUE;
        *angle = v;
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The caller's buffers are filled only on OK, from the two combo boxes.
struct RunnerData {
  char app[SHELL_PATH_SIZE];
  char file[SHELL_PATH_SIZE];
};

// The edit text becomes the first entry. Entries are added until the first empty one,
// RUN_LIST_MAX, or a failed add.
void ComboFill(HWND combo, char list[][SHELL_PATH_SIZE]) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SetWindowTextA(combo, list[0]);
  for (int i = 0; i < RUN_LIST_MAX && list[i][0]; ++i)
    if (SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)list[i]) < 0) break;
}

// The apps flag chooses the executable filter over the drawing-file one. The chosen path goes into
// the combo whose id is given, and in Wine mode it is turned into Unix form first.
void RunnerBrowse(HWND dlg, int combo, int apps) {
  char file[SHELL_PATH_SIZE] = "";
  char start[SHELL_PATH_SIZE] = "";
  GetCurrentDirectoryA(sizeof start, start);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Sw.main;
  ofn.lpstrFilter = apps ? "All Files\0*.*\0EXE Files\0*.exe\0BAT Files\0*.bat\0"
                         : "All Files\0*.*\0TLC Files\0*.tlc\0TLD Files\0*.tld\0CIR Files\0*.cir\0"
                           "NOD Files\0*.nod\0HDR Files\0*.hdr\0FTR Files\0*.ftr\0DRC Files\0*.drc\0"
                           "GDS Files\0*.gds\0LDM Files\0*.ldm\0CIF Files\0*.cif\0DXF Files\0*.dxf\0"
                           "LOG Files\0*.log\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.nMaxFileTitle = 512;
  ofn.lpstrInitialDir = start;
  ofn.lpstrTitle = "File Select";
  ofn.Flags = 0x8080D;
  Sw.modalDepth++;
  BOOL ok = ComDlgOpenFile(&ofn);
  Sw.modalDepth--;
  if (ok) {
    char shown[SHELL_PATH_SIZE];
    if (Sw.wineMode) UnixPathForm(shown, sizeof shown, file);
    else snprintf(shown, sizeof shown, "%s", file);
    SetDlgItemTextA(dlg, combo, shown);
  }
  // The drawing folder stays the current folder whatever the chooser did.
  SetCurrentDirectoryA(start);
}

// Combo 400 holds the application and 401 the file. 450/451 browse into them, 406/407 delete the
// typed entry from its list, and 402/403 erase a whole list.
INT_PTR CALLBACK RunnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  RunnerData* d = reinterpret_cast<RunnerData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      SetWindowTextA(dlg, Sw.wineMode ? "Run Linux Application" : "Run Windows Application");
      ComboFill(GetDlgItem(dlg, 400), MainSetup.rdp);
      ComboFill(GetDlgItem(dlg, 401), MainSetup.rdf);
      // Notepad.exe is offered only when the application list is empty.
      if (!MainSetup.rdp[0][0]) SetDlgItemTextA(dlg, 400, "Notepad.exe");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          GetDlgItemTextA(dlg, 400, d->app, sizeof d->app);
          GetDlgItemTextA(dlg, 401, d->file, sizeof d->file);
          // Only non-empty entries are pushed into the kept lists.
          if (d->app[0]) RunListPush(MainSetup.rdp, d->app);
          if (d->file[0]) RunListPush(MainSetup.rdf, d->file);
          EndDialog(dlg, 1);
          return TRUE;
        case 450:
        case 451:
          RunnerBrowse(dlg, LOWORD(wParam) == 450 ? 400 : 401, LOWORD(wParam) == 450);
          return TRUE;
        case 406:
        case 407: {
          int combo = LOWORD(wParam) == 406 ? 400 : 401;
          char text[SHELL_PATH_SIZE];
          GetDlgItemTextA(dlg, combo, text, sizeof text);
          // The combo is refilled and cleared only when an entry was actually deleted.
          if (RunListDelete(combo == 400 ? MainSetup.rdp : MainSetup.rdf, text)) {
            ComboFill(GetDlgItem(dlg, combo), combo == 400 ? MainSetup.rdp : MainSetup.rdf);
            SetDlgItemTextA(dlg, combo, "");
          }
          return TRUE;
        }
        case 402:
        case 403: {
          int apps = LOWORD(wParam) == 402;
          if (MsgBoxShow(dlg, apps ? "Application List will be Erased" : "Filename List will be Erased", "Run",
                         MB_OKCANCEL) == IDOK)
            RunListClean(apps ? MainSetup.rdp : MainSetup.rdf);
          // The dialog closes with 0 whether or not the user confirmed the erase, so no run
          // follows.
          EndDialog(dlg, 0);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dlg, 0);
      return TRUE;
  }
  return FALSE;
}

// TRUE only for WM_INITDIALOG, so the system sets the default focus. No other message is handled.
INT_PTR CALLBACK LogoProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

}  // namespace

// This depends on the template placing a Static just before the field. out stays empty when there
// is no field, no previous window, or the previous window is of another class.
void DlgFieldLabel(HWND dlg, int id, char* out, size_t size) {
  out[0] = 0;
  HWND field = GetDlgItem(dlg, id);
  // The static text the template puts before the field.
  HWND prev = field ? GetWindow(field, GW_HWNDPREV) : nullptr;
  char cls[16];
  if (!prev || !GetClassNameA(prev, cls, sizeof cls) || lstrcmpiA(cls, "Static") != 0) return;
  GetWindowTextA(prev, out, (int)size);
}

// The dialog's own title is the caption, or empty when it has none. Focusing the field and
// selecting all its text lets the user retype it at once.
void DlgFieldRefuse(HWND dlg, int id, const char* why) {
  char caption[128];
  if (!GetWindowTextA(dlg, caption, sizeof caption)) caption[0] = 0;
  MsgBoxShow(dlg, why, caption, MB_OK);
  HWND field = GetDlgItem(dlg, id);
  if (field) {
    SetFocus(field);
    SendMessageA(field, EM_SETSEL, 0, -1);
  }
}

// Returns 1 with *v set. Otherwise it shows the reason TypedFieldRead gave, marks the field and
// returns 0.
int DlgFieldReadAs(HWND dlg, int id, const char* label, int kind, long lo, long hi, double* v) {
  char text[256], why[256];
  GetDlgItemTextA(dlg, id, text, sizeof text);
  if (TypedFieldRead(label, text, kind, lo, hi, v, why, sizeof why)) return 1;
  DlgFieldRefuse(dlg, id, why);
  return 0;
}

int DlgFieldRead(HWND dlg, int id, int kind, long lo, long hi, double* v) {
  char label[64];
  DlgFieldLabel(dlg, id, label, sizeof label);
  return DlgFieldReadAs(dlg, id, label, kind, lo, hi, v);
}

// Null text or caption becomes "Error ...". The plain system box is asked for when Sw.stdMsgBox or
// Wine mode is set. Otherwise, when the own box returns 0 or less, the system box is shown
// instead.
int MsgBoxShow(HWND owner, const char* text, const char* caption, int type) {
  if (!text) text = "Error ...";
  if (!caption) caption = "Error ...";
  MsgBoxBinding b = {Sw.inst,       Sw.main,       Sw.stdMsgBox || Sw.wineMode,
                     Sw.charWidth,  Sw.lineHeight, GetSystemMetrics(SM_CXEDGE),
                     0,             1};
  Sw.modalDepth++;
  int r = MsgBoxRun(b, owner, text, caption, (UINT)type);
  if (!b.plain && r <= 0) r = MessageBoxA(owner, text, caption, (UINT)type);  // template missing
  Sw.modalDepth--;
  return r;
}

// In Wine mode a 20 ms pause follows each box.
int MsgBoxWait(HWND owner, const char* text, const char* caption, int type) {
  int r = MsgBoxShow(owner, text, caption, type);
  if (Sw.wineMode) PauseShow(20);
  return r;
}

int ErrorShow(const char* text) {
  Sw.errorFlag = 1;
  return MsgBoxWait(Sw.main, text, "Error ...", MB_OK);
}

int WarningShow(const char* text) { return MsgBoxWait(Sw.main, text, "Warning ...", MB_OK); }

int WarningAsk(const char* text) { return MsgBoxWait(Sw.main, text, "Warning ...", MB_OKCANCEL); }

// ms is raised to at least 1. The result is 1 only when PauseRun itself returns 1.
int PauseShow(int ms) {
  Sw.modalDepth++;
  int r = PauseRun(Sw.inst, Sw.main, ms < 1 ? 1 : ms);
  Sw.modalDepth--;
  return r == 1 ? 1 : 0;
}

void EditorHostInstall() { HostSet(&kEditorHost); }

// A failed dialog (-1) is reported as 0, the same as Cancel. Otherwise the result is 1 or 2 as
// StartupDlgProc ended it.
int StartupDlgRun(char* folder, size_t folderSize, char* cell, size_t cellSize, const char* message) {
  StartupData d = {folder, folderSize, cell, cellSize, message};
  Sw.modalDepth++;
  INT_PTR r = DialogBoxParamA(Sw.inst, "STARTUP", Sw.main, StartupDlgProc, (LPARAM)&d);
  Sw.modalDepth--;
  return r < 0 ? 0 : (int)r;
}

// Runs only after OK. A command line that cannot be formed or a process that cannot start both
// give the same error and 0. The handles are closed at once, and the program is not waited for.
int RunnerRun() {
  RunnerData d = {"", ""};
  Sw.modalDepth++;
  INT_PTR r = DialogBoxParamA(Sw.inst, "RUNNER", Sw.main, RunnerProc, (LPARAM)&d);
  Sw.modalDepth--;
  if (r != 1) return 0;
  // The line has room for both paths plus 8 more characters.
  char line[2 * SHELL_PATH_SIZE + 8];
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!RunLineForm(line, sizeof line, d.app, d.file) ||
      !CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ErrorShow("Can't Find Application");
    return 0;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 1;
}

// The dialog starts from the current polar angle. PolarSet receives whether OK was pressed and the
// angle, which stays unchanged on Cancel. The toggle panel is synced after.
void PolarAsk() {
  double angle = View.polarAngle;
  Sw.modalDepth++;
  INT_PTR ok = DialogBoxParamA(Sw.inst, "POLAR", Sw.main, PolarProc, (LPARAM)&angle);
  Sw.modalDepth--;
  PolarSet(ok == 1, angle);
  TogglePanelSync();
}

// The splash is modeless, centred on the screen at 326 x 276, with picture 1201 stretched to fill
// it. UpdateWindow paints it at once instead of waiting for the message loop. The result is null
// when the template cannot be loaded.
HWND LogoShow() {
  HWND logo = CreateDialogParamA(Sw.inst, "LOGO", Sw.main, LogoProc, 0);
  if (!logo) return nullptr;
  int w = 326, h = 276;
  SetWindowPos(logo, HWND_TOP, (Sw.cxScreen - w) / 2, (Sw.cyScreen - h) / 2, w, h, SWP_SHOWWINDOW);
  HWND pic = GetDlgItem(logo, 1201);
  if (pic) SetWindowPos(pic, nullptr, 0, 0, w, h, SWP_NOZORDER);
  UpdateWindow(logo);
  return logo;
}
