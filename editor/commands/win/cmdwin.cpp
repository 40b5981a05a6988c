// The command engine's dialogs and its hooks into the main window.
#include <windows.h>
#include <commdlg.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "celltable.h"
#include "cellname.h"
#include "cmdedit.h"
#include "cmdengine.h"
#include "cmdwin.h"
#include "cmddlgrule.h"
#include "comdlg.h"
#include "display.h"
#include "mainsetup.h"
#include "namecheck.h"
#include "pending.h"
#include "satutil.h"
#include "shellwin.h"
#include "version.h"

// Sw.modalDepth counts the open dialogs while one runs. DialogBoxParamA returns -1 when it fails,
// and this is mapped to 0, so a failure reads the same as cancel.
int CmdDlgModal(const char* tmpl, DLGPROC proc, LPARAM param) {
  Sw.modalDepth++;
  INT_PTR r = DialogBoxParamA(Sw.inst, tmpl, Sw.main, proc, param);
  Sw.modalDepth--;
  return r < 0 ? 0 : (int)r;
}

// Every dialog procedure calls this first. WM_CLOSE or IDCANCEL ends the dialog with 0, and 1
// tells the caller the message was handled.
int CmdDlgCancel(HWND dlg, UINT msg, WPARAM wParam) {
  if (msg != WM_CLOSE && !(msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) return 0;
  EndDialog(dlg, 0);
  return 1;
}

// Reads any number with no range. CmdDlgValueGet differs only in using FIELD_VALUE.
int CmdDlgNumGet(HWND dlg, int id, double* v) { return DlgFieldRead(dlg, id, FIELD_NUMBER, 0, 0, v); }

int CmdDlgValueGet(HWND dlg, int id, double* v) { return DlgFieldRead(dlg, id, FIELD_VALUE, 0, 0, v); }

void CmdDlgNumSet(HWND dlg, int id, double v) {
  char t[64];
  // Uses nine significant digits. For example, 0.1 shows as "0.1" and 123456789012 as
  // "1.23456789e+11".
  snprintf(t, sizeof t, "%.*g", 9, v);
  SetDlgItemTextA(dlg, id, t);
}

namespace {

// --- CMD ---------------------------------------------------------------------
struct CmdDlg {
  // These are the caller's buffers. OK fills line and the script button fills file; the other is
  // left unchanged.
  char* line;
  size_t lineSize;
  char* file;
  size_t fileSize;
};

// isFile selects the script-file history instead of the command-line history. Empty slots are
// skipped.
void FillCombo(HWND dlg, int id, int isFile) {
  HWND c = GetDlgItem(dlg, id);
  SendMessageA(c, CB_RESETCONTENT, 0, 0);
  int n = isFile ? SCRIPTFILE_MAX : CMDLINE_MAX;
  for (int i = 0; i < n; ++i) {
    const char* t = isFile ? MainSetup.scriptfile[i] : MainSetup.cmdline[i];
    if (t[0]) SendMessageA(c, CB_ADDSTRING, 0, (LPARAM)t);
  }
}

// list holds count rows of width characters. The first row matching text, ignoring case, is
// removed by moving the later rows up one and blanking the last row. For example, with three rows
// and a match in row 0, rows 1 and 2 become rows 0 and 1, and row 2 is cleared. Empty text removes
// nothing.
void HistoryDelete(char* list, int count, int width, const char* text) {
  for (int i = 0; i < count; ++i) {
    if (!text[0] || _stricmp(list + i * width, text) != 0) continue;
    memmove(list + i * width, list + (i + 1) * width, (size_t)(count - i - 1) * width);
    list[(count - 1) * width] = '\0';
    return;
  }
}

INT_PTR CALLBACK CmdProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  // d is null until WM_INITDIALOG stores lParam.
  CmdDlg* d = (CmdDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      FillCombo(dlg, 109, 0);
      FillCombo(dlg, 1325, 1);
      SendDlgItemMessageA(dlg, 109, CB_LIMITTEXT, CMD_LINE_SIZE - 1, 0);
      SendDlgItemMessageA(dlg, 1325, CB_LIMITTEXT, SETUP_PATH_SIZE - 1, 0);
      CheckDlgButton(dlg, 2104, MainSetup.buildmode ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, 2105, MainSetup.cmdstep ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // OK and 1327 both save the two check boxes into MainSetup. OK returns CMD_DLG_LINE with
        // the command line; 1327 returns CMD_DLG_SCRIPT with the file name.
        case 1:
        case 1327:
          MainSetup.buildmode = IsDlgButtonChecked(dlg, 2104) == BST_CHECKED;
          MainSetup.cmdstep = IsDlgButtonChecked(dlg, 2105) == BST_CHECKED;
          if (LOWORD(wParam) == 1) {
            GetDlgItemTextA(dlg, 109, d->line, (int)d->lineSize);
            EndDialog(dlg, CMD_DLG_LINE);
          } else {
            GetDlgItemTextA(dlg, 1325, d->file, (int)d->fileSize);
            EndDialog(dlg, CMD_DLG_SCRIPT);
          }
          return TRUE;
        // The browse button only fills the script-file field, and the dialog stays open.
        case 1326: {
          char path[MAX_PATH] = "";
          OPENFILENAMEA of = {};
          of.lStructSize = sizeof of;
          of.hwndOwner = dlg;
          of.lpstrFilter = "All Files\0*.*\0";
          of.lpstrFile = path;
          of.nMaxFile = sizeof path;
          of.lpstrTitle = "Available Files ... Click to return Script File";
          of.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
          if (ComDlgOpenFile(&of)) SetDlgItemTextA(dlg, 1325, path);
          return TRUE;
        }
        case 1328:
          // Erasing the list needs confirmation, but either answer ends the dialog with
          // CMD_DLG_CANCEL.
          if (MsgBoxShow(dlg, "Filename List will be Erased", "Cmd", MB_OKCANCEL) == IDOK)
            for (auto& f : MainSetup.scriptfile) f[0] = '\0';
          EndDialog(dlg, CMD_DLG_CANCEL);
          return TRUE;
        case 1329:
        case 1330: {
          // 1329 removes the shown command line from its history, and 1330 removes the shown file
          // name from its list. One buffer of SETUP_PATH_SIZE serves both.
          int id = LOWORD(wParam) == 1329 ? 109 : 1325;
          char t[SETUP_PATH_SIZE];
          GetDlgItemTextA(dlg, id, t, sizeof t);
          if (id == 109)
            HistoryDelete(&MainSetup.cmdline[0][0], CMDLINE_MAX, CMDLINE_SIZE, t);
          else
            HistoryDelete(&MainSetup.scriptfile[0][0], SCRIPTFILE_MAX, SETUP_PATH_SIZE, t);
          // The combo is refilled from the shortened history and its text cleared.
          FillCombo(dlg, id, id == 1325);
          SetDlgItemTextA(dlg, id, "");
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

// Returns CMD_DLG_LINE or CMD_DLG_SCRIPT with the matching buffer filled, CMD_DLG_CANCEL after the
// erase button, or 0 on Close or Cancel.
int CmdDialog(char* line, size_t lineSize, char* file, size_t fileSize) {
  CmdDlg d = {line, lineSize, file, fileSize};
  return CmdDlgModal("CMD", CmdProc, (LPARAM)&d);
}

// --- one edit dialogs: TEXT, NOCELL, LCELL, SCELL, NEWCELL ------------------
struct TextDlg {
  int edit;
  char* text;
  size_t size;
  int listButton;
  // This is the id of a check box to read on OK, or 0 for none. Its state goes into value.
  int check;     // SCELL's script check box
  int value;
};

int ListByName(HWND owner, char* out, size_t size);

INT_PTR CALLBACK TextProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  TextDlg* d = (TextDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (TextDlg*)lParam;
      SetDlgItemTextA(dlg, d->edit, d->text);
      SendDlgItemMessageA(dlg, d->edit, EM_LIMITTEXT, d->size - 1, 0);
      // Edit 1004 belongs to LCELL, which also shows whether a cell is loaded.
      if (d->edit == 1004)
        SetDlgItemTextA(dlg, 1417, Cell.name[0] ? "Cell is Loaded" : "No Cell is Loaded");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1:
          // The text goes straight into the caller's buffer. An empty attempt that is sent back to
          // the field still leaves that buffer empty.
          GetDlgItemTextA(dlg, d->edit, d->text, (int)d->size);
          if (d->check) d->value = IsDlgButtonChecked(dlg, d->check) == BST_CHECKED;
          // Names may not be empty: the focus goes back to the field.
          if (d->edit != 155 && !d->text[0]) {
            SetFocus(GetDlgItem(dlg, d->edit));
            return TRUE;
          }
          EndDialog(dlg, 1);
          return TRUE;
        // The list button opens the cell list by name. A chosen name replaces the field's text.
        case 2009: {
          char name[CELL_NAME_SIZE] = "";
          if (ListByName(dlg, name, sizeof name)) SetDlgItemTextA(dlg, d->edit, name);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

int TextDialog(char* text, size_t size) {
  TextDlg d = {155, text, size, 0, 0, 0};
  return CmdDlgModal("TEXT", TextProc, (LPARAM)&d);
}

int NocellDialog(char* out, size_t size) {
  out[0] = '\0';
  // The size is capped at CELL_NAME_SIZE, so no name longer than a cell name can be typed.
  TextDlg d = {2021, out, size < (size_t)CELL_NAME_SIZE ? size : (size_t)CELL_NAME_SIZE, 2009, 0, 0};
  return CmdDlgModal("NOCELL", TextProc, (LPARAM)&d);
}

int LoadDialog(char* out, size_t size) {
  // The field starts with the loaded cell's name, or else the first recalled name, or else empty.
  snprintf(out, size, "%s", Cell.name[0] ? Cell.name : (Cell.recall[0][0] ? Cell.recall[0] : ""));
  TextDlg d = {1004, out, size < (size_t)CELL_NAME_SIZE - 3 ? size : (size_t)CELL_NAME_SIZE - 3, 2009, 0, 0};
  return CmdDlgModal("LCELL", TextProc, (LPARAM)&d);
}

// Returns 0 on cancel, when CellNameCheck refuses the name, or when the new-cell confirmation is
// cancelled. Returns 1 when the name is the loaded cell's, with *script set from the check box.
// Returns 2 for a confirmed new name. A name that belongs to another existing cell is warned about
// and asked for again.
int SaveDialog(char* name, size_t size, int* script) {
  for (;;) {
    TextDlg d = {1411, name, size < (size_t)CELL_NAME_SIZE - 3 ? size : (size_t)CELL_NAME_SIZE - 3, 0, 1329, 0};
    if (!CmdDlgModal("SCELL", TextProc, (LPARAM)&d)) return 0;
    // The name is uppercased in place before it is checked and compared.
    for (char* p = name; *p; ++p) *p = (char)toupper((unsigned char)*p);
    if (CellNameCheck(name, 0)) return 0;
    if (_stricmp(name, Cell.name) == 0) {
      *script = d.value;
      return 1;
    }
    if (CellFind(name)) {
      WarningShow("Cell Already Exists");
      continue;
    }
    return MsgBoxShow(Sw.main, "Creating New Cell ...", "Quil " QUIL_VERSION, MB_OKCANCEL) == IDOK ? 2 : 0;
  }
}

// --- ANYLIST ----------------------------------------------------------------
struct ListDlg {
  int objects;  // 1: "Available Objects"
  char* out;
  size_t size;
  int byNumber;  // 1: the List button's form, ending with the cell's number
};

// The List button's form: every cell in columns as wide as the longest
// name, the current one selected. The template's list has one column, so a
// list of columns takes its place.
void CellColumnsFill(HWND dlg) {
  char row[80];
  snprintf(row, sizeof row, "Cell Collection  %d Cells", CellTable.count);
  SetDlgItemTextA(dlg, 1009, row);
  HWND old = GetDlgItem(dlg, 1006);
  RECT r;
  GetWindowRect(old, &r);
  // The old list's screen rectangle is converted to dialog client coordinates, so the new
  // multi-column list sits exactly where the old one was.
  MapWindowPoints(nullptr, dlg, (POINT*)&r, 2);
  // The font is read before the old list is destroyed.
  HFONT font = (HFONT)SendMessageA(old, WM_GETFONT, 0, 0);
  DestroyWindow(old);
  HWND lb = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | LBS_NOTIFY | LBS_MULTICOLUMN, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, dlg, (HMENU)(INT_PTR)1006, Sw.inst, nullptr);
  if (!lb) return;
  SendMessageA(lb, WM_SETFONT, (WPARAM)font, FALSE);
  // The average character width is measured in the list's own font.
  HDC dc = GetDC(lb);
  HGDIOBJ was = SelectObject(dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, was);
  ReleaseDC(lb, dc);
  // The column width is the character count from CellListColumnChars times the average width. For
  // example, 12 characters at 7 pixels gives 84 pixels.
  SendMessageA(lb, LB_SETCOLUMNWIDTH, (WPARAM)(CellListColumnChars(MainSetup.winemods) * tm.tmAveCharWidth), 0);
  // Cells are numbered from 1, so list row i holds cell i + 1. ListProc relies on this when it
  // returns a selection.
  for (int i = 1; i <= CellTable.count; ++i) {
    CellListRow(row, sizeof row, i);
    SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)row);
  }
  // The loaded cell's row is selected when its number lies within the table.
  if (Cell.number >= 1 && Cell.number <= CellTable.count) SendMessageA(lb, LB_SETCURSEL, Cell.number - 1, 0);
  SetFocus(lb);
}

INT_PTR CALLBACK ListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  ListDlg* d = (ListDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (ListDlg*)lParam;
      if (d->byNumber) {
        CellColumnsFill(dlg);
        // The procedure returns FALSE because CellColumnsFill has already set the focus.
        return FALSE;  // the focus is on the list
      }
      HWND lb = GetDlgItem(dlg, 1006);
      char row[64];
      // The object list starts with BOX and POLY/PATH at rows 0 and 1. After them come only cells
      // whose rank is below the loaded cell's rank.
      if (d->objects) {
        SetDlgItemTextA(dlg, 1009, "Available Objects");
        SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM) "BOX");
        SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM) "POLY/PATH");
      } else {
        snprintf(row, sizeof row, "Cell Collection  %d Cells", CellTable.count);
        SetDlgItemTextA(dlg, 1009, row);
      }
      for (int i = 1; i <= CellTable.count; ++i) {
        // Only the low five bits count as the rank, which gives 0 to 31.
        int rank = CellTable.cells[i].rank & 0x1f;
        if (d->objects && rank >= Cell.rank) continue;
        snprintf(row, sizeof row, " %s (%d)", CellTable.cells[i].name, rank);
        SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)row);
      }
      return TRUE;
    }
    case WM_COMMAND:
      // A double click always chooses. OK chooses only in the cell-name and by-number forms; in
      // the object list it does nothing.
      if ((LOWORD(wParam) == 1006 && HIWORD(wParam) == LBN_DBLCLK) || (LOWORD(wParam) == 1 && !d->objects)) {
        HWND lb = GetDlgItem(dlg, 1006);
        int i = (int)SendMessageA(lb, LB_GETCURSEL, 0, 0);
        // With nothing selected, the dialog stays open.
        if (i < 0) return TRUE;
        if (d->byNumber) {
          // The by-number form ends with the cell's number, row plus one.
          EndDialog(dlg, i + 1);
          return TRUE;
        }
        char row[80] = "";
        SendMessageA(lb, LB_GETTEXT, i, (LPARAM)row);
        // Row 0 gives "B" and row 1 gives "P". Any other row gives its first word of up to 63
        // characters. For example, " ADDER (3)" gives "ADDER".
        if (d->objects && i == 0) snprintf(d->out, d->size, "B");
        else if (d->objects && i == 1) snprintf(d->out, d->size, "P");
        else {
          char name[64] = "";
          sscanf(row, " %63s", name);
          snprintf(d->out, d->size, "%s", name);
        }
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The owner argument is ignored. CmdDlgModal always owns the dialog by the main window.
int ListByName(HWND, char* out, size_t size) {
  ListDlg d = {0, out, size, 0};
  return CmdDlgModal("ANYLIST", ListProc, (LPARAM)&d);
}

int ObjectList(char* out, size_t size) {
  ListDlg d = {1, out, size, 0};
  return CmdDlgModal("ANYLIST", ListProc, (LPARAM)&d);
}

}  // namespace

int CellListByNumber() {
  char none[4] = "";
  // In the by-number form, the out buffer is never written.
  ListDlg d = {0, none, sizeof none, 1};
  int n = CmdDlgModal("ANYLIST", ListProc, (LPARAM)&d);
  // Any result outside 1 to CellTable.count, cancel's 0 included, becomes 0.
  return n >= 1 && n <= CellTable.count ? n : 0;
}

namespace {

// --- ARC, SPIRAL ------------------------------------------------------------
INT_PTR CALLBACK ArcProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      // Any direction other than "cw" is shown as "ccw".
      SetDlgItemTextA(dlg, 2023, strcmp(MainSetup.arcdir, "cw") == 0 ? "cw" : "ccw");
      SetDlgItemInt(dlg, 2024, (UINT)MainSetup.arcsegs, TRUE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Pressing the direction button flips its text between "cw" and "ccw" and moves the focus
        // to OK.
        case 2023: {
          char t[8];
          GetDlgItemTextA(dlg, 2023, t, sizeof t);
          SetDlgItemTextA(dlg, 2023, strcmp(t, "cw") == 0 ? "ccw" : "cw");
          SetFocus(GetDlgItem(dlg, 1));
          return TRUE;
        }
        case 1: {
          // A typo was 0 segments (no arc) without a word.
          double segs;
          // The segment count must be a whole number from 1 to 1000000.
          if (!DlgFieldRead(dlg, 2024, FIELD_WHOLE, 1, 1000000, &segs)) return TRUE;
          int32_t n = (int32_t)segs;
          // ArcSegsAccept may adjust n. If it refuses, the adjusted value is put in the field and
          // the dialog stays open.
          if (!ArcSegsAccept(&n)) {
            SetDlgItemInt(dlg, 2024, (UINT)n, TRUE);
            return TRUE;
          }
          MainSetup.arcsegs = n;
          // A size of 4 holds "ccw" and its terminator.
          GetDlgItemTextA(dlg, 2023, MainSetup.arcdir, 4);
          EndDialog(dlg, 1);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

int ArcDialog() { return CmdDlgModal("ARC", ArcProc, 0); }

// Each spiral type 0 to 5 enables its own set of fields. For example, type 2 enables all four
// controls, while type 5 enables only 1302 and 2030.
void SpiralEnable(HWND dlg, int t) {
  EnableWindow(GetDlgItem(dlg, 1302), t >= 2);
  EnableWindow(GetDlgItem(dlg, 2030), t == 2 || t == 4 || t == 5);
  EnableWindow(GetDlgItem(dlg, 2031), t <= 2);
  EnableWindow(GetDlgItem(dlg, 2032), t <= 3);
}

void SpiralShow(HWND dlg) {
  const MainSetupState& m = MainSetup;
  // A stored type outside 0 to 5 checks the first radio button.
  CheckRadioButton(dlg, 1330, 1335, 1330 + (m.spiraltype < 0 || m.spiraltype > 5 ? 0 : m.spiraltype));
  CmdDlgNumSet(dlg, 2025, m.xarcctr);
  CmdDlgNumSet(dlg, 2028, m.yarcctr);
  CmdDlgNumSet(dlg, 2029, m.xarcradius);
  CmdDlgNumSet(dlg, 2030, m.yarcradius);
  CmdDlgNumSet(dlg, 2031, m.arcpitch);
  SetDlgItemInt(dlg, 1302, (UINT)m.turnsegs, TRUE);
  SetDlgItemInt(dlg, 2032, (UINT)m.arcturns, TRUE);
  SpiralEnable(dlg, m.spiraltype);
}

INT_PTR CALLBACK SpiralProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      SpiralShow(dlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id >= 1330 && id <= 1335) {
        // Choosing a type updates which fields are enabled straight away.
        SpiralEnable(dlg, id - 1330);
        return TRUE;
      }
      if (id == 1) {
        MainSetupState& m = MainSetup;
        // If no radio button is checked, spiraltype keeps its old value. spiraltype is written
        // before the fields are checked, so it stays changed even when a field is refused.
        for (int t = 0; t < 6; ++t)
          if (IsDlgButtonChecked(dlg, 1330 + t) == BST_CHECKED) m.spiraltype = t;
        // A field that is no number is named and the dialog stays (it was
        // dropped without a word).
        double v[7];
        const int ids[7] = {2025, 2028, 2029, 2030, 2031, 1302, 2032};
        // The first five fields may hold any number. The last two must be whole numbers within
        // plus or minus 1000000. All seven are read before any setting is stored.
        for (int i = 0; i < 7; ++i)
          if (!(i < 5 ? CmdDlgNumGet(dlg, ids[i], &v[i]) : DlgFieldRead(dlg, ids[i], FIELD_WHOLE, -1000000, 1000000, &v[i])))
            return TRUE;
        m.xarcctr = v[0];
        m.yarcctr = v[1];
        m.xarcradius = v[2];
        m.yarcradius = v[3];
        m.arcpitch = v[4];
        m.turnsegs = (int32_t)v[5];
        m.arcturns = (int32_t)v[6];
        // SpiralSettingsNormalise may adjust the settings, so they are shown again. The dialog
        // closes only when it reports success.
        int ok = SpiralSettingsNormalise();
        SpiralShow(dlg);
        if (ok) EndDialog(dlg, 1);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

int SpiralDialog() { return CmdDlgModal("SPIRAL", SpiralProc, 0); }

// --- PKEY/PKEX and INCMOV -----------------------------------------------------
struct PointDlg {
  // The point is passed in and returned in database units.
  double x, y;
  HBITMAP arrows[4];  // INCMOV's pictures, held while it is open
};

INT_PTR CALLBACK PointProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  PointDlg* d = (PointDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (PointDlg*)lParam;
      CmdDlgNumSet(dlg, 250, d->x);
      CmdDlgNumSet(dlg, 1205, d->y);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        double x, y;
        // Both fields are read before either is stored, so a refused field leaves d unchanged.
        if (!CmdDlgNumGet(dlg, 250, &x) || !CmdDlgNumGet(dlg, 1205, &y)) return TRUE;
        d->x = x;
        d->y = y;
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// INCMOV's four picture buttons, each a step of one database unit.
const struct {
  int id;
  const char* bitmap;
} kIncArrows[4] = {{1407, "MRIGHT"}, {1409, "MLEFT"}, {1410, "MUP"}, {1414, "MDN"}};

void IncShow(HWND dlg, const PointDlg* d) {
  char t[80];
  // The offsets are shown in user units, database units divided by the scale. For example, x = 5
  // at scale 1000 shows "dx= 0.005".
  snprintf(t, sizeof t, "dx= %.*g\ndy= %.*g", 9, d->x / MainSetup.scale, 9, d->y / MainSetup.scale);
  SetDlgItemTextA(dlg, 1415, t);
}

INT_PTR CALLBACK IncProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  PointDlg* d = (PointDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (PointDlg*)lParam;
      for (int i = 0; i < 4; ++i) {
        // The bitmaps are loaded each time the dialog opens. If a load fails, that button is left
        // without a picture.
        d->arrows[i] = (HBITMAP)LoadImageA(Sw.inst, kIncArrows[i].bitmap, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
        if (d->arrows[i])
          SendDlgItemMessageA(dlg, kIncArrows[i].id, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)d->arrows[i]);
      }
      // The label shows "Cpy" if Shift is held as the dialog opens, and "Mov" otherwise.
      SetDlgItemTextA(dlg, 1336, KeyShiftHeld() ? "Cpy" : "Mov");
      IncShow(dlg, d);
      return TRUE;
    // The bitmaps are freed and cleared when the dialog closes. Returning FALSE lets default
    // handling continue.
    case WM_DESTROY:
      for (int i = 0; d && i < 4; ++i) {
        if (d->arrows[i]) DeleteObject(d->arrows[i]);
        d->arrows[i] = nullptr;
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Each arrow changes the offset by one database unit, then falls through to show the new
        // values.
        case 1407: d->x += 1; break;
        case 1409: d->x -= 1; break;
        case 1410: d->y += 1; break;
        case 1414: d->y -= 1; break;
        case 1:
          EndDialog(dlg, 1);
          return TRUE;
        default:
          return FALSE;
      }
      IncShow(dlg, d);
      return TRUE;
  }
  return FALSE;
}

// Axis 3 opens INCMOV with offsets starting at 0, whatever *x and *y hold. Axis 1 opens PKEY, and
// any other axis PKEX. On OK the result is written to *x and *y; cancel leaves them unchanged.
int PointDialog(int axis, double* x, double* y) {
  PointDlg d = {*x, *y, {}};
  if (axis == 3) {
    d.x = d.y = 0;
    if (!CmdDlgModal("INCMOV", IncProc, (LPARAM)&d)) return 0;
  } else if (!CmdDlgModal(axis == 1 ? "PKEY" : "PKEX", PointProc, (LPARAM)&d)) {
    return 0;
  }
  *x = d.x;
  *y = d.y;
  return 1;
}

// --- NEWCELL ---------------------------------------------------------------
INT_PTR CALLBACK NewCellProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      SetDlgItemTextA(dlg, 1005, "1");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        // A rank that is no whole rank is named and the dialog stays (it
        // made a rank-1 cell, which can hold no placement).
        double v = 1;
        // The rank must be a whole number from 1 to 24.
        if (!DlgFieldRead(dlg, 1005, FIELD_WHOLE, 1, 24, &v)) return TRUE;
        *(int*)GetWindowLongPtrA(dlg, DWLP_USER) = NewCellRank((long)v);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The name argument is ignored. Returns the new rank, or 0 on cancel.
int NewCellRankAsk(const char*) {
  int rank = 0;
  if (!CmdDlgModal("NEWCELL", NewCellProc, (LPARAM)&rank)) return 0;
  return rank;
}

void PostHook(int what) {
  // CMD_POST_BACK posts WM_CMDBACK and every other value posts WM_CMDRESUME. Because the message
  // is posted, the main window handles it after the current message has returned.
  PostMessageA(Sw.main, what == CMD_POST_BACK ? WM_CMDBACK : WM_CMDRESUME, 0, 0);
}

void DoneHook(int mode) {
  // Selection commands end with bit 0x08: their highlight is drawn at once,
  // without waiting for a redraw.
  // The exclusive-or marks come off first, or drawing them again later
  // would leave their inverse on the highlight.
  if ((mode & 0x08) && !Sw.redrawing) {
    CursorClear();
    DisplaySelectedDraw(Sw.dc);
  }
  // After every command, the toggle panel, the title and the panes are brought up to date.
  TogglePanelSync();
  TitleShow(0);
  DisplayPanesUpdate();
}

int ShiftHook() { return KeyShiftHeld(); }
int CtrlHook() { return KeyCtrlHeld(); }

}  // namespace

// The cell list opened from here is owned by the main window.
int CellListAsk(char* out, size_t size) { return ListByName(Sw.main, out, size); }

// Besides its own hooks, this also runs the three other dialog installers, so one call sets up
// every command dialog.
void CmdWinInstall() {
  CmdShell.post = PostHook;
  CmdShell.done = DoneHook;
  CmdShell.shiftHeld = ShiftHook;
  CmdShell.ctrlHeld = CtrlHook;
  CmdShell.progress = ProgressShow;
  CmdShell.escPoll = KeyEscAbort;
  CmdShell.cmdDialog = CmdDialog;
  CmdShell.textDialog = TextDialog;
  CmdShell.arcDialog = ArcDialog;
  CmdShell.spiralDialog = SpiralDialog;
  CmdShell.objectList = ObjectList;
  CmdShell.nocellDialog = NocellDialog;
  CmdShell.loadDialog = LoadDialog;
  CmdShell.saveDialog = SaveDialog;
  CmdShell.pointDialog = PointDialog;
  CellNameUi.newCellRank = NewCellRankAsk;
  CmdDialogsInstall();
  CmdXformDialogsInstall();
  CmdCellDialogsInstall();
}
