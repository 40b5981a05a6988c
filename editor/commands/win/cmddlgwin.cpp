// The parameter dialogs of the view and setting commands: each shows the
// values, reads the fields and leaves every rule to the engine's side.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "cmddlgrule.h"
#include "cmdengine.h"
#include "cmdview.h"
#include "cmdwin.h"
#include "mainsetup.h"
#include "pending.h"
#include "redraw.h"
#include "satutil.h"
#include "shellwin.h"

namespace {

void SetInt(HWND dlg, int id, int v) {
  char t[24];
  snprintf(t, sizeof t, "%d", v);
  SetDlgItemTextA(dlg, id, t);
}

// --- SWIN ------------------------------------------------------------------------
INT_PTR CALLBACK SwinProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    // lParam is the restore flag that SwinDialog passes through CmdDlgModal. When it is nonzero,
    // control 1335 reads "Rwin"; when it is zero, it reads "Swin".
    SetDlgItemTextA(dlg, 1335, lParam ? "Rwin" : "Swin");
    return TRUE;
  }
  // Buttons 1338 to 1346 map to results 1 to 9 by subtracting 1337. For example, 1340 ends the
  // dialog with 3. This leaves result 0 free to mean Close or Cancel.
  if (msg == WM_COMMAND && LOWORD(wParam) >= 1338 && LOWORD(wParam) <= 1346) {
    EndDialog(dlg, LOWORD(wParam) - 1337);
    return TRUE;
  }
  return FALSE;
}

// Returns the chosen slot from 1 to 9, or 0 when the dialog is closed or cancelled.
int SwinDialog(int restore) { return CmdDlgModal("SWIN", SwinProc, restore); }

// --- DPTH ------------------------------------------------------------------------
void DepthShow(HWND dlg) {
  // Shows the two depth fields from MainSetup. It runs at start and again after a depth button has
  // changed those values.
  SetInt(dlg, 1274, MainSetup.topdepth);
  SetInt(dlg, 1277, MainSetup.botdepth);
}

INT_PTR CALLBACK DepthProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      DepthShow(dlg);
      // The rank limit and the rank-mode check box are filled from Rw, not from MainSetup.
      SetInt(dlg, 1281, Rw.rankLimit);
      CheckDlgButton(dlg, 1317, Rw.rankMode ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // Id 1 is OK. When the rank-mode box is checked, only the rank field has to be a whole
      // number. Otherwise both depth fields do, each within plus or minus 1000000. A refused field
      // returns TRUE without EndDialog, so the dialog stays open.
      if (id == 1) {
        // The fields in use are named when they are no number.
        int single = IsDlgButtonChecked(dlg, 1317) == BST_CHECKED;
        static const int kLevels[] = {1274, 1277};
        double v;
        for (int i = 0; i < 2 && !single; ++i)
          if (!DlgFieldRead(dlg, kLevels[i], FIELD_WHOLE, -1000000, 1000000, &v)) return TRUE;
        if (single && !DlgFieldRead(dlg, 1281, FIELD_WHOLE, -1000000, 1000000, &v)) return TRUE;
        // Only the raw texts and the check state reach DepthApply, which parses them and decides.
        // If it refuses, the dialog stays open with the typed values.
        char top[32], bot[32], rank[32];
        GetDlgItemTextA(dlg, 1274, top, sizeof top);
        GetDlgItemTextA(dlg, 1277, bot, sizeof bot);
        GetDlgItemTextA(dlg, 1281, rank, sizeof rank);
        if (!DepthApply(top, bot, rank, IsDlgButtonChecked(dlg, 1317) == BST_CHECKED)) return TRUE;
        EndDialog(dlg, 1);
        return TRUE;
      }
      // Button 1283 ends the dialog with 2, which keeps it apart from OK's 1 and cancel's 0.
      if (id == 1283) {
        EndDialog(dlg, 2);
        return TRUE;
      }
      // Every other command id goes to DepthButton along with the loaded cell's rank. If
      // DepthButton takes the id, the depth fields are shown again from MainSetup.
      if (DepthButton(id, Cell.rank)) {
        DepthShow(dlg);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

int DepthDialog() { return CmdDlgModal("DPTH", DepthProc, 0); }

// --- one-field dialogs: WDGRD, TSIZ/CSIZ, WDTH/CWTH ----------------------------------------
struct FieldDlg {
  // The control id of the dialog's one edit field. FieldTaken and FieldProc use it to pick their
  // checks: 163 is a width, 159 a text size and 2006 a grid.
  int edit;
  // Holds the starting text on entry and the accepted text on OK.
  char text[CMD_LINE_SIZE];
  int extended;  // WDTH/CWTH: -1 no radio pair, else the Extended state
};

// A one-field dialog's typed text where it is no value the command takes:
// named and kept for the correction (the dialog came back with the old
// value, or asked again without a word). 1 when taken.
int FieldTaken(HWND dlg, int edit, const char* typed) {
  char label[64], why[256];
  double v;
  int32_t got;
  // The width field is tried with WidthAccept first. Only when that fails does the code work out
  // which message to show: a reason for text that is no number, or the range message.
  if (edit == 163) {
    // A width is a number, a number and "*", or "*" alone (end style only).
    int star = 0;
    if (WidthAccept(typed, MainSetup.scale, &got, &star)) return 1;
    char num[64];
    // num keeps the text before the first "*", cut to 63 characters. For example, "12*" gives "12"
    // and "*" gives "".
    size_t n = strcspn(typed, "*");
    snprintf(num, sizeof num, "%.*s", (int)(n < sizeof num ? n : sizeof num - 1), typed);
    DlgFieldLabel(dlg, edit, label, sizeof label);
    // If a star follows nothing but blanks, tabs or '-', the number check is skipped and the range
    // message is shown. Otherwise, text that is no number gets TypedFieldRead's reason. Either way
    // the field is refused and 0 returned.
    if (!(star && strspn(num, " \t-") == strlen(num)) &&
        !TypedFieldRead(label, num, FIELD_NUMBER, 0, 0, &v, why, sizeof why)) {
      DlgFieldRefuse(dlg, edit, why);
      return 0;
    }
    snprintf(why, sizeof why, "%s must be 0 or Even, 2 to %ld Drawing Units: \"%.40s\"", label,
             (long)PATH_WIDTH_MAX, typed);
    DlgFieldRefuse(dlg, edit, why);
    return 0;
  }
  // Only edits 159, 146, 138 and 151 are checked as numbers here. Every other edit, the grid's
  // 2006 included, passes, and FieldProc checks the grid itself.
  if (edit != 159 && edit != 146 && edit != 138 && edit != 151) return 1;
  if (!DlgFieldRead(dlg, edit, FIELD_NUMBER, 0, 0, &v)) return 0;
  // Of the numeric edits, only 159 also gets the range check through SizeAccept. The others pass
  // once they read as a number.
  if (edit != 159 || SizeAccept(typed, MainSetup.scale, &got)) return 1;
  DlgFieldLabel(dlg, edit, label, sizeof label);
  snprintf(why, sizeof why, "%s must be %d to %d Drawing Units: \"%.40s\"", label, (int)TEXT_SIZE_MIN, (int)TEXT_SIZE_MAX,
           typed);
  DlgFieldRefuse(dlg, edit, why);
  return 0;
}

INT_PTR CALLBACK FieldProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  // d is null until WM_INITDIALOG stores lParam. It is fetched again for every message.
  FieldDlg* d = (FieldDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (FieldDlg*)lParam;
      SetDlgItemTextA(dlg, d->edit, d->text);
      // The edit's limit matches the text buffer, so the typed text always fits when it is read
      // back.
      SendDlgItemMessageA(dlg, d->edit, EM_LIMITTEXT, sizeof d->text - 1, 0);
      // extended >= 0 means the template has the radio pair. 1412 is checked for Extended and 1413
      // otherwise.
      if (d->extended >= 0) CheckRadioButton(dlg, 1412, 1413, d->extended ? 1412 : 1413);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        char typed[CMD_LINE_SIZE];
        GetDlgItemTextA(dlg, d->edit, typed, sizeof typed);
        // A refusal keeps the dialog open with the typed text still in the field.
        if (!FieldTaken(dlg, d->edit, typed)) return TRUE;
        if (d->edit == 2006) {
          // A custom grid that is no positive length is named here, the
          // typed text kept for the correction (the dialog came back with
          // the old grid, the text lost).
          double v;
          int32_t g;
          if (!DlgFieldRead(dlg, d->edit, FIELD_NUMBER, 0, 0, &v)) return TRUE;
          // CmdCoordConvert turns the typed length into drawing units at the current scale. A
          // failed conversion, or a result below 1, is refused.
          if (!CmdCoordConvert(v, MainSetup.scale, &g) || g < 1) {
            char label[64], why[256];
            DlgFieldLabel(dlg, d->edit, label, sizeof label);
            snprintf(why, sizeof why, "%s must be a Length above 0 within the Drawing: \"%.40s\"", label, typed);
            DlgFieldRefuse(dlg, d->edit, why);
            return TRUE;
          }
        }
        // With the radio pair, WidthDlgText builds the stored text from the typed text and the
        // Extended state. Without it, the typed text is kept as it is.
        if (d->extended >= 0) {
          d->extended = IsDlgButtonChecked(dlg, 1412) == BST_CHECKED;
          WidthDlgText(typed, d->extended, d->text, sizeof d->text);
        } else
          snprintf(d->text, sizeof d->text, "%s", typed);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// display is unused. Returns 1 with the grid text copied into text (cut to size), or 0 on cancel.
int GridDialog(int display, int32_t initial, char* text, size_t size) {
  (void)display;
  FieldDlg d = {2006, "", -1};
  DlgLength(d.text, sizeof d.text, initial, MainSetup.scale);
  if (!CmdDlgModal("WDGRD", FieldProc, (LPARAM)&d)) return 0;
  snprintf(text, size, "%s", d.text);
  return 1;
}

// WidthAsk: until the width is one the editor takes, or Cancel.
int WidthAsk(int kind, int32_t initial, int32_t* width) {
  for (;;) {
    // A negative initial width means Extended. For example, -40 shows "40" in the field with the
    // Extended button checked.
    FieldDlg d = {163, "", initial < 0};
    DlgLength(d.text, sizeof d.text, initial < 0 ? -(double)initial : initial, MainSetup.scale);
    // kind selects the CWTH or WDTH template. Cancel returns 0.
    if (!CmdDlgModal(kind ? "CWTH" : "WDTH", FieldProc, (LPARAM)&d)) return 0;
    int star = 0;
    // If WidthAccept refuses the final text, the loop opens the dialog again, starting from
    // initial rather than from the typed text.
    if (WidthAccept(d.text, MainSetup.scale, width, &star)) return 1;
  }
}

int WidthDialog(int32_t initial, int32_t* width) { return WidthAsk(0, initial, width); }

// Follows the same re-ask loop as WidthAsk, but the size dialog has no radio pair.
int SizeAsk(int kind, int32_t initial, int32_t* size) {
  for (;;) {
    FieldDlg d = {159, "", -1};
    DlgLength(d.text, sizeof d.text, initial, MainSetup.scale);
    if (!CmdDlgModal(kind ? "CSIZ" : "TSIZ", FieldProc, (LPARAM)&d)) return 0;
    if (SizeAccept(d.text, MainSetup.scale, size)) return 1;
  }
}

int SizeDialog(int32_t initial, int32_t* size) { return SizeAsk(0, initial, size); }

// --- SCALE -----------------------------------------------------------------------
INT_PTR CALLBACK ScaleProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: {
      SetDlgItemTextA(dlg, 1020, MainSetup.physunit);
      // The unit field is limited to PHYSUNIT_SIZE - 2 characters, and on OK it is read back with
      // a size of PHYSUNIT_SIZE - 1.
      SendDlgItemMessageA(dlg, 1020, EM_LIMITTEXT, PHYSUNIT_SIZE - 2, 0);
      char t[64];
      // The current scale is shown with DLG_DIGITS_LENGTH digits.
      DlgNumber(t, sizeof t, MainSetup.scale, DLG_DIGITS_LENGTH);
      SetDlgItemTextA(dlg, 1021, t);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        char t[64];
        double scale;
        // Anything but a whole number in range asks again, the field
        // marked for the correction; the scale also wants digits alone.
        if (!DlgFieldRead(dlg, 1021, FIELD_WHOLE, 1, SCALE_MAX, &scale)) return TRUE;
        GetDlgItemTextA(dlg, 1021, t, sizeof t);
        // ScaleAccept checks the raw text a second time and sets scale from it.
        if (!ScaleAccept(t, &scale)) {
          char label[64], why[256];
          DlgFieldLabel(dlg, 1021, label, sizeof label);
          snprintf(why, sizeof why, "%s must be a Whole Number from 1 to %d: \"%.40s\"", label, SCALE_MAX, t);
          DlgFieldRefuse(dlg, 1021, why);
          return TRUE;
        }
        // MainSetup changes only after both checks have passed, so a refusal leaves the scale and
        // unit as they were.
        MainSetup.scale = scale;
        GetDlgItemTextA(dlg, 1020, MainSetup.physunit, PHYSUNIT_SIZE - 1);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- STEP ------------------------------------------------------------------------
INT_PTR CALLBACK StepProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  // s points at StepDialogRun's working copy. StepAccept writes into it, and it is dropped if the
  // dialog is cancelled.
  StepAnswers* s = (StepAnswers*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      s = (StepAnswers*)lParam;
      char t[64];
      SetInt(dlg, 2025, s->nx);
      SetInt(dlg, 2027, s->ny);
      DlgLength(t, sizeof t, s->dx, MainSetup.scale);
      SetDlgItemTextA(dlg, 2029, t);
      DlgLength(t, sizeof t, s->dy, MainSetup.scale);
      SetDlgItemTextA(dlg, 2030, t);
      CheckDlgButton(dlg, 1310, s->sequential ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        char f[4][64];
        // The ids run in the order nx, dx, ny, dy, which is the order StepAccept takes its four
        // texts.
        static const int ids[4] = {2025, 2029, 2027, 2030};
        for (int i = 0; i < 4; ++i) GetDlgItemTextA(dlg, ids[i], f[i], sizeof f[i]);
        // A field that is no number is named; one out of range too.
        double v;
        for (int i = 0; i < 4; ++i)
          if (!DlgFieldRead(dlg, ids[i], FIELD_NUMBER, 0, 0, &v)) return TRUE;
        if (!StepAccept(f[0], f[1], f[2], f[3], IsDlgButtonChecked(dlg, 1310) == BST_CHECKED, MainSetup.scale,
                        s)) {
          // Whichever value is out of range, the refusal marks the first field, the x count.
          DlgFieldRefuse(dlg, ids[0], "Step Count or Distance is Out of Range");
          return TRUE;
        }
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- CNFG ------------------------------------------------------------------------
// The text fields of the form and their controls: presets, resolutions,
// aspect and the common text.
void CnfgFields(CnfgForm* f, void (*each)(HWND, int, char*, size_t), HWND dlg) {
  for (int i = 0; i < GRID_PRESETS; ++i) {
    each(dlg, 1100 + i, f->wgrid[i], sizeof f->wgrid[i]);
    each(dlg, 1110 + i, f->dgrid[i], sizeof f->dgrid[i]);
  }
  each(dlg, 1337, f->drawres, sizeof f->drawres);
  each(dlg, 2101, f->celldrawres, sizeof f->celldrawres);
  each(dlg, 1338, f->aspect, sizeof f->aspect);
  each(dlg, 2100, f->common, sizeof f->common);
}

void FieldShow(HWND dlg, int id, char* text, size_t size) {
  // The limit is size - 1, so a later FieldRead of the same buffer always fits.
  SendDlgItemMessageA(dlg, id, EM_LIMITTEXT, size - 1, 0);
  SetDlgItemTextA(dlg, id, text);
}

void FieldRead(HWND dlg, int id, char* text, size_t size) { GetDlgItemTextA(dlg, id, text, (int)size); }

INT_PTR CALLBACK CnfgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: {
      CnfgForm f;
      // CnfgFormFill fills the form from the current settings before anything is shown.
      CnfgFormFill(&f);
      CnfgFields(&f, FieldShow, dlg);
      // There are 17 check boxes from the CnfgChecks table and 3 outline boxes from
      // CnfgOutlineIds. The same counts are used again when reading on OK.
      for (int i = 0; i < 17; ++i) CheckDlgButton(dlg, CnfgChecks[i].id, f.checks[i] ? BST_CHECKED : BST_UNCHECKED);
      for (int i = 0; i < 3; ++i) CheckDlgButton(dlg, CnfgOutlineIds[i], f.outline[i] ? BST_CHECKED : BST_UNCHECKED);
      // The list editors and the colour dialog come with the shell's dialogs.
      for (int id = 1232; id <= 1235; ++id) EnableWindow(GetDlgItem(dlg, id), CmdShell.listEditor != nullptr);
      EnableWindow(GetDlgItem(dlg, 1236), CmdShell.colorsDialog != nullptr);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // The list editor buttons 1232 to 1235 open editors 0 to 3.
      if (id >= 1232 && id <= 1235 && CmdShell.listEditor) {
        CmdShell.listEditor(id - 1232);
        return TRUE;
      }
      if (id == 1236 && CmdShell.colorsDialog) {
        CmdShell.colorsDialog();
        return TRUE;
      }
      if (id == 1) {
        CnfgForm f;
        // All fields and boxes are copied into the form first. Validation follows, and the
        // settings change only through CnfgApply.
        CnfgFields(&f, FieldRead, dlg);
        for (int i = 0; i < 17; ++i) f.checks[i] = IsDlgButtonChecked(dlg, CnfgChecks[i].id) == BST_CHECKED;
        for (int i = 0; i < 3; ++i) f.outline[i] = IsDlgButtonChecked(dlg, CnfgOutlineIds[i]) == BST_CHECKED;
        // A numeric field that is no number is named (it was refused
        // without a word); the common text is no number.
        // The grid rows show their name before the first field only: the
        // others are named by row and place ("Dgrid 3").
        double v;
        for (int row = 0; row < 2; ++row)
          for (int i = 0; i < GRID_PRESETS; ++i) {
            char label[32];
            snprintf(label, sizeof label, "%s %d", row ? "Dgrid" : "Wgrid", i + 1);
            // The id 1100 + 10 * row + i matches the ids CnfgFields uses. For example, row 1, i 2
            // is id 1112, named "Dgrid 3".
            if (!DlgFieldReadAs(dlg, 1100 + 10 * row + i, label, FIELD_NUMBER, 0, 0, &v)) return TRUE;
          }
        for (int id : {1337, 2101, 1338})
          if (!DlgFieldRead(dlg, id, FIELD_NUMBER, 0, 0, &v)) return TRUE;
        // When CnfgApply returns CNFG_AGAIN, the dialog stays open. Otherwise its bits ask for a
        // relayout, posted so the main window handles it after the dialog has closed, and for a
        // restart notice.
        int r = CnfgApply(f);
        if (r == CNFG_AGAIN) return TRUE;
        if (r & CNFG_RELAYOUT) PostMessageA(Sw.main, WM_RELAYOUT, 0, 0);
        if (r & CNFG_RESTART)
          MsgBoxShow(dlg, "Restart Required\n\nClose Drawing and Rerun QUIL", "Configuration Change ...", MB_OK);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 on OK and 0 on cancel.
int CnfgDialogRun() { return CmdDlgModal("CNFG", CnfgProc, 0); }

// With a null extended there is no radio pair. Otherwise *extended gives the starting state and
// receives the state chosen on OK. On OK, text is replaced and cut to size; on cancel, both are
// left unchanged.
int CmdFieldDialog(const char* tmpl, int edit, char* text, size_t size, int* extended) {
  FieldDlg d = {edit, "", extended ? (*extended != 0) : -1};
  snprintf(d.text, sizeof d.text, "%s", text);
  if (!CmdDlgModal(tmpl, FieldProc, (LPARAM)&d)) return 0;
  snprintf(text, size, "%s", d.text);
  if (extended) *extended = d.extended;
  return 1;
}

int StepDialogRun(StepAnswers* s) {
  // The dialog works on a copy, so cancel leaves *s exactly as it was.
  StepAnswers work = *s;
  if (!CmdDlgModal("STEP", StepProc, (LPARAM)&work)) return 0;
  *s = work;
  return 1;
}

int ScaleDialogRun() { return CmdDlgModal("SCALE", ScaleProc, 0); }

// Only these six dialogs are hooked into CmdShell here. The scale and configuration dialogs are
// run through their own functions.
void CmdDialogsInstall() {
  CmdShell.swinDialog = SwinDialog;
  CmdShell.depthDialog = DepthDialog;
  CmdShell.gridDialog = GridDialog;
  CmdShell.widthDialog = WidthDialog;
  CmdShell.sizeDialog = SizeDialog;
  CmdShell.stepDialog = StepDialogRun;
}
