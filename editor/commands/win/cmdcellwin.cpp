// The dialogs of the cell and measuring commands: SMSH, CCEL, COPY,
// SHOWLIST, RES and CAP, and the measured span drawn on the window.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "celltable.h"
#include "cmddlgrule.h"
#include "cmdengine.h"
#include "cmdshow.h"
#include "cmdwin.h"
#include "display.h"
#include "mainsetup.h"
#include "satutil.h"
#include "shellwin.h"

namespace {

// --- SMSH ----------------------------------------------------------------------------
struct SmshDlg {
  int* polyToBox;
  int* textToPoly;
};

INT_PTR CALLBACK SmshProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  // The pointer is read again on every message. WM_INITDIALOG stores the caller's struct in the
  // slot and takes it from lParam, because the slot holds nothing before that.
  SmshDlg* d = (SmshDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (SmshDlg*)lParam;
      // Radio 1250 stands for polyToBox set and 1249 for clear. CheckRadioButton clears the other
      // button of the pair.
      CheckRadioButton(dlg, 1249, 1250, *d->polyToBox ? 1250 : 1249);
      CheckDlgButton(dlg, 1253, *d->textToPoly ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      // Only button 1 writes the caller's flags back, so leaving any other way keeps them as they
      // were.
      if (LOWORD(wParam) == 1) {
        *d->polyToBox = IsDlgButtonChecked(dlg, 1250) == BST_CHECKED;
        *d->textToPoly = IsDlgButtonChecked(dlg, 1253) == BST_CHECKED;
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int SmshDialog(int* polyToBox, int* textToPoly) {
  SmshDlg d = {polyToBox, textToPoly};
  return CmdDlgModal("SMSH", SmshProc, (LPARAM)&d);
}

// --- CCEL and COPY -------------------------------------------------------------------
struct NameDlg {
  char* name;
  size_t size;
  // A non-null dx marks the COPY form of the dialog: dx, dy and import are then all read and
  // written, and for CCEL all three are null.
  double* dx;  // COPY only
  double* dy;
  int* import;
};

INT_PTR CALLBACK NameProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  NameDlg* d = (NameDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  // COPY's name field is 2022 and CCEL's is 106. On messages before WM_INITDIALOG, d is null and
  // 106 is picked; the init case works it out again from lParam.
  int edit = d && d->dx ? 2022 : 106;
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (NameDlg*)lParam;
      edit = d->dx ? 2022 : 106;
      SetDlgItemTextA(dlg, edit, d->name);
      // Typing stops at CELL_NAME_MAX characters.
      SendDlgItemMessageA(dlg, edit, EM_LIMITTEXT, CELL_NAME_MAX, 0);
      if (d->dx) {
        CmdDlgNumSet(dlg, 2023, *d->dx);
        CmdDlgNumSet(dlg, 2024, *d->dy);
        CheckDlgButton(dlg, 2026, *d->import ? BST_CHECKED : BST_UNCHECKED);
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 2009) {
        char name[CELL_NAME_SIZE] = "";
        // Button 2009 fills the name field from the cell list and leaves the dialog open. A list
        // closed without a choice leaves the field as it was.
        if (CellListAsk(name, sizeof name)) SetDlgItemTextA(dlg, edit, name);
        return TRUE;
      }
      if (LOWORD(wParam) == 1) {
        // The numbers are checked before the name is taken, so a refused OK changes none of the
        // caller's values.
        if (d->dx) {
          double x, y;
          // A field that is not a number: the dialog stays.
          if (!CmdDlgNumGet(dlg, 2023, &x) || !CmdDlgNumGet(dlg, 2024, &y)) return TRUE;
          *d->dx = x;
          *d->dy = y;
          *d->import = IsDlgButtonChecked(dlg, 2026) == BST_CHECKED;
        }
        // GetDlgItemTextA cuts the text to size - 1 characters and ends it with a zero, so it
        // stays inside the caller's buffer.
        GetDlgItemTextA(dlg, edit, d->name, (int)d->size);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int CcelDialog(char* name, size_t size) {
  NameDlg d = {name, size, nullptr, nullptr, nullptr};
  return CmdDlgModal("CCEL", NameProc, (LPARAM)&d);
}

int CopyDialog(char* name, size_t size, double* dx, double* dy, int* import) {
  NameDlg d = {name, size, dx, dy, import};
  return CmdDlgModal("COPY", NameProc, (LPARAM)&d);
}

// --- SHOWLIST ------------------------------------------------------------------------
struct ShowDlg {
  char name[CELL_NAME_SIZE];
  char back[8][CELL_NAME_SIZE];  // the cells shown before, for "<--"
  // depth counts the names held in back, 0 to 8. Past 8 a double click still moves on but is not
  // recorded, so "<--" returns at most eight steps.
  int depth;
};

// ctx is the list box handle that ShowFill passes to CellInfoList.
void ListAdd(void* ctx, const char* line) {
  SendMessageA((HWND)ctx, LB_ADDSTRING, 0, (LPARAM)line);
}

void ShowFill(HWND dlg, const ShowDlg* d) {
  HWND lb = GetDlgItem(dlg, 1006);
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  CellInfoList(d->name, ListAdd, lb);
  SetWindowTextA(dlg, "Double Click on Lesser Cellname to Show Cell");
  // The back button names the cell it goes back to.
  char back[CELL_NAME_SIZE + 8];
  // With nothing to go back to, the button reads just " <--".
  snprintf(back, sizeof back, "%s <--", d->depth > 0 ? d->back[d->depth - 1] : "");
  SetDlgItemTextA(dlg, 2039, back);
}

INT_PTR CALLBACK ShowProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  ShowDlg* d = (ShowDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      ShowFill(dlg, (ShowDlg*)lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1006 && HIWORD(wParam) == LBN_DBLCLK) {
        HWND lb = GetDlgItem(dlg, 1006);
        int i = (int)SendMessageA(lb, LB_GETCURSEL, 0, 0);
        char row[200] = "";
        // Nothing happens with no selection (i is -1) or with a row of 200 characters or more,
        // which would not fit row with its ending zero.
        if (i < 0 || SendMessageA(lb, LB_GETTEXTLEN, i, 0) >= (LRESULT)sizeof row) return TRUE;
        SendMessageA(lb, LB_GETTEXT, i, (LPARAM)row);
        // A lower cell's line ends with its name.
        const char* word = strrchr(row, ' ');
        // The last word of the row is the name. For example, "... sub12" gives "sub12", and a row
        // without a space is taken whole.
        word = word ? word + 1 : row;
        int cell = CellFind(word);
        // A name not in the table, or the cell already shown, does nothing.
        if (!cell || !strcmp(CellTable.cells[cell].name, d->name)) return TRUE;
        if (d->depth < 8) snprintf(d->back[d->depth++], CELL_NAME_SIZE, "%s", d->name);
        snprintf(d->name, sizeof d->name, "%s", CellTable.cells[cell].name);
        ShowFill(dlg, d);
        return TRUE;
      }
      if (LOWORD(wParam) == 2039 && d->depth > 0) {
        // Going back pops the last name pushed and shows that cell, without pushing the one left.
        snprintf(d->name, sizeof d->name, "%s", d->back[--d->depth]);
        ShowFill(dlg, d);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void ShowList(const char* name) {
  ShowDlg d = {};
  snprintf(d.name, sizeof d.name, "%s", name);
  CmdDlgModal("SHOWLIST", ShowProc, (LPARAM)&d);
}

// --- RES and CAP ---------------------------------------------------------------------
struct ResDlg {
  int row;
  double manual;
};

INT_PTR CALLBACK ResProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  ResDlg* d = (ResDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  char t[300];
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (ResDlg*)lParam;
      CmdDlgNumSet(dlg, 2033, d->manual);
      CmdDlgNumSet(dlg, 2032, d->row);
      ResRowText(t, sizeof t, d->row, 0);
      SetDlgItemTextA(dlg, 1233, t);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == 2035 || id == 2037) {
        // Buttons 2035 and 2037 step the row by +1 and -1 through ResRowStep and show it at once.
        // The dialog stays open.
        d->row = ResRowStep(d->row, id == 2035 ? 1 : -1);
        CmdDlgNumSet(dlg, 2032, d->row);
        ResRowText(t, sizeof t, d->row, 1);
        SetDlgItemTextA(dlg, 1233, t);
        return TRUE;
      }
      if (id == 1 || id == 1247) {
        double row, manual;
        // Button 1 and button 1247 both close the dialog only when both fields read and the row is
        // a whole number, so 2.5 keeps the dialog open.
        if (!CmdDlgNumGet(dlg, 2032, &row) || !CmdDlgValueGet(dlg, 2033, &manual) || row != std::floor(row)) return TRUE;
        // Manual keeps the row of the table as it was.
        if (id == 1) d->row = ResRowStep((int)std::fmax(-1e6, std::fmin(1e6, row)), 0);
        d->manual = manual;
        EndDialog(dlg, id == 1 ? 1 : 2);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

int ResDialog(int* row, double* manual) {
  ResDlg d = {*row, *manual};
  int r = CmdDlgModal("RES", ResProc, (LPARAM)&d);
  // The caller's row and manual change only on a nonzero result.
  if (r) {
    *row = d.row;
    *manual = d.manual;
  }
  return r;
}

struct CapDlg {
  int fringe;
  double ca, cf;
  char units[16];
};

// The value of the chosen kind is the one to edit.
void CapEditsEnable(HWND dlg, int fringe) {
  // Field 1296 (ca) is enabled when fringe is clear, and field 1239 (cf) when it is set.
  EnableWindow(GetDlgItem(dlg, 1296), !fringe);
  EnableWindow(GetDlgItem(dlg, 1239), fringe);
}

INT_PTR CALLBACK CapProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  CapDlg* d = (CapDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (CapDlg*)lParam;
      CheckRadioButton(dlg, 1294, 1295, d->fringe ? 1295 : 1294);
      CapEditsEnable(dlg, d->fringe);
      CmdDlgNumSet(dlg, 1296, d->ca);
      CmdDlgNumSet(dlg, 1239, d->cf);
      SetDlgItemTextA(dlg, 2029, d->units);
      SendDlgItemMessageA(dlg, 2029, EM_LIMITTEXT, sizeof d->units - 1, 0);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if ((id == 1294 || id == 1295) && HIWORD(wParam) == BN_CLICKED) {
        CapEditsEnable(dlg, id == 1295);
        return TRUE;
      }
      if (id == 1 || id == 1247) {
        double ca, cf;
        // Both values must read, even the one in the disabled field, before either is stored.
        if (!CmdDlgValueGet(dlg, 1296, &ca) || !CmdDlgValueGet(dlg, 1239, &cf)) return TRUE;
        d->ca = ca;
        d->cf = cf;
        d->fringe = IsDlgButtonChecked(dlg, 1295) == BST_CHECKED;
        GetDlgItemTextA(dlg, 2029, d->units, sizeof d->units);
        EndDialog(dlg, id == 1 ? 1 : 2);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

int CapDialog(int* fringe, double* ca, double* cf, char* units, size_t size) {
  CapDlg d = {*fringe, *ca, *cf, ""};
  // snprintf cuts the caller's units to 15 characters.
  snprintf(d.units, sizeof d.units, "%s", units);
  int r = CmdDlgModal("CAP", CapProc, (LPARAM)&d);
  if (r) {
    *fringe = d.fringe;
    *ca = d.ca;
    *cf = d.cf;
    // The units go back cut to the caller's size.
    snprintf(units, size, "%s", d.units);
  }
  return r;
}

// Draws on Sw.dc, the device context held in Sw.
void SpanDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { DisplaySpanDraw(Sw.dc, x1, y1, x2, y2); }

}  // namespace

// The dialog functions sit in an anonymous namespace, so these CmdShell pointers are the only way
// other files reach them.
void CmdCellDialogsInstall() {
  CmdShell.smshDialog = SmshDialog;
  CmdShell.ccelDialog = CcelDialog;
  CmdShell.copyDialog = CopyDialog;
  CmdShell.showList = ShowList;
  CmdShell.resDialog = ResDialog;
  CmdShell.capDialog = CapDialog;
  CmdShell.span = SpanDraw;
}
