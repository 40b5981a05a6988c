// Import, Export and System Mode in the editor's window: the dialogs that
// gather what the user types, then the platform-free engines.
#include <windows.h>
#include <commdlg.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "celltable.h"
#include "cmddlgrule.h"
#include "cmdengine.h"
#include "cmdwin.h"
#include "comdlg.h"
#include "helptopic.h"
#include "host.h"
#include "impexp.h"
#include "launch.h"
#include "mainsetup.h"
#include "namecheck.h"
#include "pacedlist.h"
#include "pending.h"
#include "runpace.h"
#include "satutil.h"
#include "shellwin.h"
#include "store.h"
#include "sysmode.h"
#include "trace.h"
#include "view.h"

int CloneRun(HWND owner);

namespace {

struct SysWinState {
  HWND sys = nullptr;  // the System Mode dialog while it is open
  int ran = 0;         // an operation got past its dialog: the current cell is reloaded
  char text[64] = "";  // the typed name of an Import or Export
  char folder[MAX_PATH] = "";
  int tld = 0, organize = 0;
};
SysWinState SysW;

void ItemText(HWND h, int id, char* out, int size) {
  out[0] = 0;
  GetDlgItemTextA(h, id, out, size);
}

// The file select of Browse: the folder and the name of the file chosen.
void BrowseFile(HWND h, int folderId, int nameId, int tld, const char* title) {
  char file[MAX_PATH] = "", dir[MAX_PATH];
  ItemText(h, folderId, dir, sizeof dir);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = h;
  ofn.lpstrFilter = tld ? "TLD Files\0*.tld\0" : "TLC Files\0*.tlc\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir[0] ? dir : nullptr;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!ComDlgOpenFile(&ofn)) return;
  char* slash = strrchr(file, '\\');
  if (!slash) return;
  *slash = 0;
  char* name = slash + 1;
  if (char* dot = strrchr(name, '.')) *dot = 0;
  char folderText[MAX_PATH + 2];
  snprintf(folderText, sizeof folderText, "%s\\", file);
  SetDlgItemTextA(h, folderId, folderText);
  if (nameId) SetDlgItemTextA(h, nameId, name);
}

void TypeLabel(HWND h, int importing) {
  int tld = IsDlgButtonChecked(h, importing ? 1105 : 1205) == BST_CHECKED;
  if (importing)
    SetDlgItemTextA(h, 1106, tld ? "Filename" : "Filename\nor Wildcard");
  else
    SetDlgItemTextA(h, 1206, tld ? "Cellname\nor Filename" : "Cellname\nor Wildcard");
}

INT_PTR CALLBACK ImportProc(HWND h, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(h, 1101, SysW.folder);
      CheckRadioButton(h, 1104, 1105, SysW.tld ? 1105 : 1104);
      SetDlgItemTextA(h, 1107, SysW.text);
      CheckDlgButton(h, 1108, SysW.organize ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemInt(h, 1109, static_cast<UINT>(MainSetup.mctlayer), FALSE);
      TypeLabel(h, 1);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 1102:
          BrowseFile(h, 1101, 1107, IsDlgButtonChecked(h, 1105) == BST_CHECKED, "Import File Select");
          return TRUE;
        case 1103:
          SetDlgItemTextA(h, 1101, MainSetup.common);
          return TRUE;
        case 1104:
        case 1105:
          TypeLabel(h, 1);
          return TRUE;
        case IDOK: {
          ItemText(h, 1101, SysW.folder, sizeof SysW.folder);
          ItemText(h, 1107, SysW.text, sizeof SysW.text);
          SysW.tld = IsDlgButtonChecked(h, 1105) == BST_CHECKED;
          SysW.organize = IsDlgButtonChecked(h, 1108) == BST_CHECKED;
          // The missing cell layer: empty keeps it; any other text is a
          // whole layer or is named ("1e3" was layer 1, "7.9" layer 7).
          char n[64];
          ItemText(h, 1109, n, sizeof n);
          if (n[0]) {
            double layer = 0;
            if (!DlgFieldRead(h, 1109, FIELD_WHOLE, 1, LAYER_MAX, &layer)) return TRUE;
            MainSetup.mctlayer = (int)layer;
          }
          if (SysW.tld && !SysW.text[0]) {
            HostMsgBox("Cellname or Filename is Required", "Importing ...", HOST_CAP_OWN, HOST_OK);
            return TRUE;
          }
          EndDialog(h, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The cell picker (ANYLIST): "Source Cell Collection", one "%s (%d)" line
// per cell of the table, the list as wide as the longest name; a double
// click (or OK) picks the name.
INT_PTR CALLBACK PickProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(h, DWLP_USER, l);
      SetDlgItemTextA(h, 1009, "Source Cell Collection");
      HWND lb = GetDlgItem(h, 1006);
      size_t longest = 0;
      for (int i = 1; i <= CellTable.count; ++i) {
        char row[64];
        snprintf(row, sizeof row, "%s (%d)", CellTable.cells[i].name, CellTable.cells[i].rank & 0x1F);
        longest = strlen(row) > longest ? strlen(row) : longest;
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
      }
      SendMessageA(lb, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(longest * 8), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if ((LOWORD(w) == 1006 && HIWORD(w) == LBN_DBLCLK) || LOWORD(w) == IDOK) {
        HWND lb = GetDlgItem(h, 1006);
        LRESULT i = SendMessageA(lb, LB_GETCURSEL, 0, 0);
        if (i < 0 || SendMessageA(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= 80) return TRUE;
        char row[80] = "";
        SendMessageA(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
        if (char* blank = strchr(row, ' ')) *blank = 0;
        char* out = reinterpret_cast<char*>(GetWindowLongPtrA(h, DWLP_USER));
        snprintf(out, CELL_NAME_SIZE, "%s", row);
        EndDialog(h, 1);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(h, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Puts the picked name into the dialog's field.
void CellPick(HWND h, int field) {
  char name[CELL_NAME_SIZE] = "";
  if (DialogBoxParamA(Sw.inst, "ANYLIST", h, PickProc, reinterpret_cast<LPARAM>(name)) == 1 && name[0])
    SetDlgItemTextA(h, field, name);
}

// Export's List: the cells of the source drawing (the current one).
// The drawing's cell table kept while a list is read into it, to be put
// back whole: with it the names of placed cells that are not listed, which
// the store's placements point at.
struct TableKept {
  std::unique_ptr<CellTableState> saved{new CellTableState(CellTable)};
  void Restore() { CellTable = *saved; }
};

void ExportList(HWND h) {
  TableKept kept;
  if (!CrfReadOther(""))
    HostMsgBox("No Source TLC Files", "Exporting ...", HOST_CAP_OWN, HOST_OK);
  else
    CellPick(h, 1207);
  kept.Restore();
}

INT_PTR CALLBACK ExportProc(HWND h, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(h, 1201, SysW.folder);
      CheckRadioButton(h, 1204, 1205, SysW.tld ? 1205 : 1204);
      SetDlgItemTextA(h, 1207, SysW.text);
      CheckDlgButton(h, 1209, SysW.organize ? BST_CHECKED : BST_UNCHECKED);
      TypeLabel(h, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 1202:
          BrowseFile(h, 1201, 0, IsDlgButtonChecked(h, 1205) == BST_CHECKED, "Export File Select");
          return TRUE;
        case 1204:
        case 1205:
          TypeLabel(h, 0);
          return TRUE;
        case 1208:
          ExportList(h);
          return TRUE;
        case IDOK: {
          ItemText(h, 1201, SysW.folder, sizeof SysW.folder);
          ItemText(h, 1207, SysW.text, sizeof SysW.text);
          SysW.tld = IsDlgButtonChecked(h, 1205) == BST_CHECKED;
          SysW.organize = IsDlgButtonChecked(h, 1209) == BST_CHECKED;
          if (SysW.tld && (!SysW.text[0] || strpbrk(SysW.text, "*?"))) {
            HostMsgBox("Cellname or Filename is Required", "Exporting ...", HOST_CAP_OWN, HOST_OK);
            return TRUE;
          }
          EndDialog(h, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

struct YnIn {
  const char* title;
  const char* label;
  const char* name;
};

INT_PTR CALLBACK YnProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      const YnIn* in = reinterpret_cast<const YnIn*>(l);
      SetWindowTextA(h, in->title);
      SetDlgItemTextA(h, 1301, in->label);
      SetDlgItemTextA(h, 1302, in->name);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDYES:
          EndDialog(h, YN_YES);
          return TRUE;
        case 1303:
          EndDialog(h, YN_YES_ALL);
          return TRUE;
        case 1304:
          EndDialog(h, YN_NO_ALL);
          return TRUE;
        case IDNO:
        case IDCANCEL:
          EndDialog(h, YN_NO);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int YnBox(const char* title, const char* label, const char* name) {
  YnIn in = {title, label, name};
  INT_PTR r = DialogBoxParamA(Sw.inst, "YNBOX", SysW.sys ? SysW.sys : Sw.main, YnProc, reinterpret_cast<LPARAM>(&in));
  return r > 0 ? static_cast<int>(r) : YN_NO;
}

// --- TLCDSP: the progress window of an Import or Export ----------------------

struct ProgressState {
  HWND dlg = nullptr;
  const HostOps* prev = nullptr;  // the editor's own, for everything else
  HostOps ops = {};
  RunPaceClock pace;
};
ProgressState Progress;

INT_PTR CALLBACK ProgressProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Each status line: the operation, the count of files written, and the
// line kept in the list of messages.
// They paint as every program's run lines do (pacedlist.h): the pause that
// follows each status paints them, the list filled first, at most once in
// 50 ms of the run.
void ProgressStatus(const char* text) {
  if (!Progress.dlg) return;
  SatItemText(Progress.dlg, 1601, text);
  char files[16];
  snprintf(files, sizeof files, "%d", ImpExp.cells);
  SatItemText(Progress.dlg, 1602, files);
  char line[200];
  snprintf(line, sizeof line, "%s", text);
  for (char* c = line; *c; ++c)
    if (*c == '\n' || *c == '\r') *c = ' ';
  PacedListAdd(GetDlgItem(Progress.dlg, 1603), line);
}
// What stands behind a message is whole.
int ProgressMsgBox(const char* text, const char* caption, int kind, int type) {
  PacedListsFill();
  return Progress.prev->msgbox(text, caption, kind, type);
}
void ProgressBar(long done, long total) { Progress.prev->progress(done, total); }
int ProgressAbort() { return Progress.prev->abortPoll(); }
// The pauses after the status lines are there only so that the window
// repaints: one in 50 ms lets the messages through, none sleeps.
void ProgressPause(int) { RunRepaintWait(Progress.pace); }

// Opens the window at a fixed offset inside the main window, titled and
// headed by the operation ("Importing ..." or "Exporting ...", the caption
// of its messages too), and takes the status lines until ProgressClose.
void ProgressOpen(const char* title) {
  Progress.dlg = CreateDialogParamA(Sw.inst, "TLCDSP", Sw.main, ProgressProc, 0);
  if (!Progress.dlg) return;
  SetWindowTextA(Progress.dlg, title);
  SetDlgItemTextA(Progress.dlg, 1600, title);
  POINT at = {40, 40};
  ClientToScreen(Sw.main, &at);
  SetWindowPos(Progress.dlg, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(Progress.dlg, SW_SHOWNOACTIVATE);
  Progress.prev = HostGet();
  Progress.pace = RunPaceClock();
  Progress.ops = {ProgressMsgBox, ProgressStatus, ProgressBar, ProgressAbort, ProgressPause};
  HostSet(&Progress.ops);
}

void ProgressClose() {
  if (!Progress.dlg) return;
  HostSet(Progress.prev);
  DestroyWindow(Progress.dlg);
  Progress.dlg = nullptr;
}

void EnginesReady() {
  ImpExp.ynbox = YnBox;
  ImpExp.organize = OrganizeUnattended;
  ImpExp.pauses = 1;
}

// An operation whose dialog was answered OK has started: what it reads or
// loads may leave the store no longer the current cell's, and the table
// read again from a list.
int Started(int ok) {
  if (ok) SysW.ran = 1;
  return ok;
}

int ImportDialogRun() {
  if (!Started(DialogBoxParamA(Sw.inst, "TLCIMP", SysW.sys ? SysW.sys : Sw.main, ImportProc, 0) == 1)) return 0;
  EnginesReady();
  ImpExpParams p = {SysW.folder, "", SysW.text, SysW.tld, SysW.organize};
  ProgressOpen("Importing ...");
  int r = TlcImport(p);
  ProgressClose();
  DrawingSetupWrite();  // the layers added
  return r;
}

int ExportDialogRun(const char* cellName) {
  snprintf(SysW.text, sizeof SysW.text, "%s", cellName ? cellName : "");
  if (!Started(DialogBoxParamA(Sw.inst, "TLCEXP", SysW.sys ? SysW.sys : Sw.main, ExportProc, 0) == 1)) return 0;
  EnginesReady();
  ImpExpParams p = {"", SysW.folder, SysW.text, SysW.tld, SysW.organize};
  ProgressOpen("Exporting ...");
  TableKept kept;
  int r = TlcExport(p);
  ProgressClose();
  // Export read the list into the table; only Organize changed the list.
  if (SysW.organize)
    DrawingCrfRead();
  else
    kept.Restore();
  return r == 1;
}

// --- System Mode ------------------------------------------------------------

struct NameIn {
  const char* caption;
  const char* label2;  // null: no second field
  const char* start2;
  const char* note;
  char first[64];
  char second[64];
};

INT_PTR CALLBACK NameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  NameIn* in = reinterpret_cast<NameIn*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      in = reinterpret_cast<NameIn*>(l);
      SetWindowLongPtrA(h, DWLP_USER, l);
      SetWindowTextA(h, in->caption);
      SetDlgItemTextA(h, 1503, in->label2 ? in->label2 : "");
      SetDlgItemTextA(h, 1504, in->start2 ? in->start2 : "");
      SetDlgItemTextA(h, 1505, in->note ? in->note : "");
      if (!in->label2) ShowWindow(GetDlgItem(h, 1504), SW_HIDE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 2009:
          CellPick(h, 1502);
          return TRUE;
        case IDOK:
          ItemText(h, 1502, in->first, sizeof in->first);
          ItemText(h, 1504, in->second, sizeof in->second);
          EndDialog(h, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// RELAYR: the cell, the two layers and what to do. Layers out of range say
// so and leave the dialog up for another try.
struct LayerIn {
  char name[64];
  int a, b, kind;  // kind 1 Move, 2 Copy, 3 Delete
};

INT_PTR CALLBACK ReLayerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  LayerIn* in = reinterpret_cast<LayerIn*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(h, DWLP_USER, l);
      SetDlgItemTextA(h, 1506, "0");
      SetDlgItemTextA(h, 1507, "0");
      CheckRadioButton(h, 1508, 1510, 1508);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 1508:
        case 1509:
        case 1510:
          EnableWindow(GetDlgItem(h, 1507), IsDlgButtonChecked(h, 1510) != BST_CHECKED);
          return TRUE;
        case 2009:
          CellPick(h, 1502);
          return TRUE;
        case IDOK: {
          int kind = IsDlgButtonChecked(h, 1510) == BST_CHECKED ? 3 : IsDlgButtonChecked(h, 1509) == BST_CHECKED ? 2 : 1;
          // Each layer is named when it is no layer ("1e3" and "7.9" were
          // read as 1 and 7, a typo as no layer).
          double a = 0, b = 0;
          if (!DlgFieldRead(h, 1506, FIELD_WHOLE, 1, LAYER_MAX, &a)) return TRUE;
          if (kind != 3 && !DlgFieldRead(h, 1507, FIELD_WHOLE, 1, LAYER_MAX, &b)) return TRUE;
          ItemText(h, 1502, in->name, sizeof in->name);
          in->a = (int)a;
          in->b = kind == 3 ? 0 : (int)b;
          in->kind = kind;
          EndDialog(h, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int NameAsk(NameIn* in) { return DialogBoxParamA(Sw.inst, "SYSNAME", SysW.sys, NameProc, reinterpret_cast<LPARAM>(in)) == 1; }

INT_PTR CALLBACK OrganizeProc(HWND h, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CheckDlgButton(h, 1401, MainSetup.alphasort ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == IDYES) {
        MainSetup.alphasort = IsDlgButtonChecked(h, 1401) == BST_CHECKED;
        EndDialog(h, 1);
        return TRUE;
      }
      if (LOWORD(w) == IDNO || LOWORD(w) == IDCANCEL) {
        EndDialog(h, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK ShowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  char* name = reinterpret_cast<char*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(h, DWLP_USER, l);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 2009:
          CellPick(h, 1019);
          return TRUE;
        case IDOK:
          ItemText(h, 1019, name, 64);
          EndDialog(h, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Show: the cells placed in one cell, browsed in SHOWLIST. The store is the
// list's to load cells into; the editor's cell is loaded again when System
// Mode closes.
int SysShow() {
  char name[64] = "";
  if (!Started(DialogBoxParamA(Sw.inst, "SHOW", SysW.sys, ShowProc, reinterpret_cast<LPARAM>(name)) == 1)) return 0;
  if (!name[0] || CellNameCheck(name, 0) != 0 || !CmdShell.showList) return 0;
  for (char* p = name; *p; ++p) *p = (char)toupper((unsigned char)*p);
  CmdShell.showList(name);
  return 1;
}

int Operation(int id) {
  NameIn in = {};
  switch (id) {
    case 208:
      if (DialogBoxParamA(Sw.inst, "ORGANIZE", SysW.sys, OrganizeProc, 0) != 1) return 0;
      return SysOrganize(MainSetup.alphasort);
    case 202:
      return SysShow();
    case 203:
      in.caption = "Remove";
      return NameAsk(&in) ? SysRemove(in.first) : 0;
    case 204:
      in.caption = "ReName";
      in.label2 = "New Cellname";
      return NameAsk(&in) ? SysReName(in.first, in.second) : 0;
    case 205:
      in.caption = "ReSize";
      in.label2 = "Multiplier";
      in.start2 = "1";
      in.note = "Cellname= *  for all.   (0.01 to 100)";
      if (!NameAsk(&in)) return 0;
      {
        double mult;
        char why[256];
        // A typo is no multiplier (it was taken as 0, the smallest).
        if (!TypedFieldRead("Multiplier", in.second, FIELD_NUMBER, 0, 0, &mult, why, sizeof why)) {
          HostMsgBox(why, "ReSize", HOST_CAP_OWN, HOST_OK);
          return 0;
        }
        return SysReSize(in.first, mult);
      }
    case 206:
      in.caption = "ReRank";
      in.label2 = "New Rank";
      in.note = "Cellname= *  to minimize all ranks\nCellname= name  to raise cell rank";
      if (!NameAsk(&in)) return 0;
      {
        // No rank for "*"; any other is a whole rank or is named ("1e3",
        // "+5", "2.9" were ranks 1, 5, 2).
        double rank = 0;
        char why[256];
        const char* p = in.second;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p && !TypedFieldRead("New Rank", in.second, FIELD_WHOLE, 1, RANK_MAX, &rank, why, sizeof why)) {
          HostMsgBox(why, "ReRank", HOST_CAP_OWN, HOST_OK);
          return 0;
        }
        return SysReRank(in.first, (int)rank);
      }
    case 207: {
      LayerIn layer = {};
      if (DialogBoxParamA(Sw.inst, "RELAYR", SysW.sys, ReLayerProc, reinterpret_cast<LPARAM>(&layer)) != 1) return 0;
      return SysReLayer(layer.name, layer.a, layer.b, layer.kind);
    }
    case 200: {
      // The scale and its unit are asked first; Cancel leaves both.
      if (!Started(ScaleDialogRun())) return 0;
      char note[300];
      SysScaleNote(note, sizeof note);
      SetDlgItemTextA(SysW.sys, 1000, note);
      DrawingSetupWrite();
      return 1;
    }
    case 201:
      // The copies are taken from the setup as it stands now.
      DrawingSetupWrite();
      return CloneRun(SysW.sys);
    case 300:
      return ImportDialogRun();
    case 301:
      return ExportDialogRun(Cell.name);
    default:
      return 0;
  }
}

// Starts the program without waiting, in the drawing folder: 1 started.
int Start(const char* commandLine) {
  char cmd[sizeof(LaunchLine{}.commandLine)];
  snprintf(cmd, sizeof cmd, "%s", commandLine);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // The box says only that the program is missing; why it did not start
    // goes to the record.
    ShellTrace("start failed %lu %s", (unsigned long)GetLastError(), commandLine);
    return 0;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 1;
}

// While an operation of System Mode runs, its progress texts go to the
// dialog's message item 1000; everything else to the editor's own host.
struct SysHostState {
  const HostOps* prev = nullptr;
  HostOps ops = {};
};
SysHostState SysHost;

void SysStatus(const char* text) {
  if (!SysW.sys) return;
  SetDlgItemTextA(SysW.sys, 1000, text);
  UpdateWindow(GetDlgItem(SysW.sys, 1000));
}
int SysMsgBox(const char* text, const char* caption, int kind, int type) {
  return SysHost.prev->msgbox(text, caption, kind, type);
}
void SysBar(long done, long total) { SysHost.prev->progress(done, total); }
int SysAbort() { return SysHost.prev->abortPoll(); }
void SysPause(int ms) { SysHost.prev->pause(ms); }

int OperationRun(int id) {
  SysHost.prev = HostGet();
  SysHost.ops = {SysMsgBox, SysStatus, SysBar, SysAbort, SysPause};
  HostSet(&SysHost.ops);
  int r = Operation(id);
  HostSet(SysHost.prev);
  return r;
}

INT_PTR CALLBACK SystemProc(HWND h, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SysW.sys = h;
      return TRUE;
    case WM_CLOSE:
      EndDialog(h, 0);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(w);
      if (id == 1013 || id == IDCANCEL) {
        EndDialog(h, 0);
        return TRUE;
      }
      if ((id < 200 || id > 208) && (id < 300 || id > 316)) break;
      // F1 held: the button's help page instead of its work.
      if (KeyF1Held()) {
        HelpTopicPost(id);
        return TRUE;
      }
      SetDlgItemTextA(h, 1000, "");
      SetDlgItemTextA(h, 1001, "");
      if (id >= 302) {
        LaunchRun(id);
        return TRUE;
      }
      EnginesReady();
      // The operations on cells say themselves whether they went past
      // their questions; the others count as run once their dialog is
      // answered.
      SysRunReset();
      int r = OperationRun(id);
      if (SysRun.changed) SysW.ran = 1;
      SetDlgItemTextA(h, 1001, r == 1 ? " ... Done !" : "Aborted !");
      SetFocus(GetDlgItem(h, 1013));
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

int ImportRun() {
  SysW.sys = nullptr;
  SysW.ran = 0;
  int r = ImportDialogRun();
  if (SysW.ran) DrawingSetupWrite();
  DrawingAfterOperation(SysW.ran, r == 1 && !SysW.tld && !strpbrk(SysW.text, "*?") ? SysW.text : nullptr);
  return r;
}

int ExportRun(const char* cellName) {
  SysW.sys = nullptr;
  SysW.ran = 0;
  int r = ExportDialogRun(cellName);
  // Always Organize loads every cell into the store: the current cell is
  // read again from its file, or a later save would write another cell's
  // objects under its name.
  if (SysW.ran && SysW.organize) DrawingAfterOperation(1, nullptr);
  return r;
}

int LaunchRun(int id) {
  LaunchIn in = {};
  in.programFolder = Sw.progFolder;
  in.programDrive = Sw.progDrive;
  in.cellName = Cell.name;
  in.scale = MainSetup.scale;
  in.cx = View.cx;
  in.cy = View.cy;
  in.width = View.width;
  in.left = View.winLeft;
  in.right = View.winRight;
  in.bottom = View.winBottom;
  in.top = View.winTop;
  in.helpTopic = HelpTopic.topic;
  in.wineMode = Sw.wineMode;
  int closeSystem = 0;
  int r = SatLaunch(id, in, Start, &closeSystem);
  ShellTrace("launch %d %d", id, r);
  if (closeSystem && SysW.sys) PostMessageA(SysW.sys, WM_CLOSE, 0, 0);
  return r;
}

int SystemModeRun() {
  SysW.ran = 0;
  DialogBoxParamA(Sw.inst, "SYSTEM", Sw.main, SystemProc, 0);
  SysW.sys = nullptr;
  DrawingAfterOperation(SysW.ran, nullptr);
  return 0;
}

void OrganizeUnattended() { SysOrganize(MainSetup.alphasort); }
