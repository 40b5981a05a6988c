// The dialogs of the transform commands, FONT and CNFG: each shows the
// values and reads the fields; the engine applies the rules.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "cmddlgrule.h"
#include "cmdengine.h"
#include "cmdview.h"
#include "cmdwin.h"
#include "mainsetup.h"
#include "satutil.h"
#include "shellwin.h"

namespace {

// --- ROT -------------------------------------------------------------------------
struct RotAnswers {
  double angle;
  int steps;
  int textOnly;
};

// Cancel and closing are settled by CmdDlgCancel before anything else. The answers pointer arrives
// as lParam with WM_INITDIALOG and is stored in DWLP_USER, so every later message reads it back
// from there.
INT_PTR CALLBACK RotProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  RotAnswers* a = (RotAnswers*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      a = (RotAnswers*)lParam;
      char t[64];
      DlgNumber(t, sizeof t, a->angle, DLG_DIGITS_VALUE);
      SetDlgItemTextA(dlg, 147, t);
      // The steps field always opens at "0"; only the angle comes from the caller.
      SetDlgItemTextA(dlg, 2106, "0");
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // Only OK (1) and button 1268 end the dialog. Any other command breaks out to return FALSE,
      // leaving it to the default handling.
      if (id != 1 && id != 1268) break;
      double angle, steps = 0;
      // A field that is no number keeps the dialog open, named.
      if (!DlgFieldRead(dlg, 147, FIELD_NUMBER, 0, 0, &angle)) return TRUE;
      // The steps field is read only for OK, as a whole number from 0 to 1000000. Button 1268
      // ignores it.
      if (id == 1 && !DlgFieldRead(dlg, 2106, FIELD_WHOLE, 0, 1000000, &steps)) return TRUE;
      a->angle = angle;
      // For example, OK with "12" in the field gives steps 12 and textOnly 0, while 1268 gives
      // steps 0 and textOnly 1.
      a->steps = id == 1 ? (int)steps : 0;
      a->textOnly = id == 1268;
      EndDialog(dlg, 1);
      return TRUE;
    }
  }
  return FALSE;
}

// The angle goes in and comes back out. None of the three outputs is written unless the dialog
// ends with 1, so after Cancel the caller's values stand as they were.
int RotDialog(double* angle, int* steps, int* textOnly) {
  RotAnswers a = {*angle, 0, 0};
  if (!CmdDlgModal("ROT", RotProc, (LPARAM)&a)) return 0;
  *angle = a.angle;
  *steps = a.steps;
  *textOnly = a.textOnly;
  return 1;
}

// --- FLP -------------------------------------------------------------------------
struct FlipAsk {
  int mirrorX;
  int textOnly;
};

// The pointer is kept in DWLP_USER, as in RotProc. textOnly comes from which control ended the
// dialog: 1269 ends it at once with 1, and OK ends it with 0.
INT_PTR CALLBACK FlipProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  FlipAsk* f = (FlipAsk*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      f = (FlipAsk*)lParam;
      // mirrorX only chooses which axis the label names.
      SetDlgItemTextA(dlg, 1271,
                      f->mirrorX ? "Flipping X Around Longer Cursor Y Axis" : "Flipping Y Around Longer Cursor X Axis");
      CheckDlgButton(dlg, 1269, f->textOnly ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1 || LOWORD(wParam) == 1269) {
        f->textOnly = LOWORD(wParam) == 1269;
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// textOnly goes in and comes back out. It sets the check box and is rewritten only when the dialog
// returns 1.
int FlipDialog(int mirrorX, int* textOnly) {
  FlipAsk f = {mirrorX, *textOnly};
  if (!CmdDlgModal("FLP", FlipProc, (LPARAM)&f)) return 0;
  *textOnly = f.textOnly;
  return 1;
}

// --- RESZ, OVSZ, SNAP, CSIZ, CWTH ------------------------------------------------------------
int ValueDialog(int kind, char* text, size_t size) {
  static const char* const kTmpl[] = {"RESZ", "OVSZ", "SNAP"};
  static const int kEdit[] = {146, 138, 151};
  // Kinds 0 to 2 pick the template and edit id from the tables. Any other kind returns 0 without
  // showing a dialog.
  if (kind < 0 || kind > 2) return 0;
  return CmdFieldDialog(kTmpl[kind], kEdit[kind], text, size, nullptr);
}

int CsizDialog(int32_t initial, int32_t* size) {
  // The dialog reopens until SizeAccept takes the text, and each round shows the initial size
  // again rather than what was typed. Only Cancel returns 0.
  for (;;) {
    char text[CMD_LINE_SIZE];
    DlgLength(text, sizeof text, initial, MainSetup.scale);
    if (!CmdFieldDialog("CSIZ", 159, text, sizeof text, nullptr)) return 0;
    if (SizeAccept(text, MainSetup.scale, size)) return 1;
  }
}

int CwthDialog(int32_t initial, int32_t* width, int* mark) {
  for (;;) {
    char text[CMD_LINE_SIZE];
    // A negative initial width opens with the extended choice set and shows its magnitude; for
    // example, -250 shows 250 with Extended on.
    int extended = initial < 0;
    DlgLength(text, sizeof text, initial < 0 ? -(double)initial : initial, MainSetup.scale);
    if (!CmdFieldDialog("CWTH", 163, text, sizeof text, &extended)) return 0;
    int star = 0;
    if (!WidthAccept(text, MainSetup.scale, width, &star)) continue;
    // "*" changes the end style only: the radio pair says which.
    *mark = star ? (extended ? -1 : 1) : 0;
    if (*mark) *width = 0;
    return 1;
  }
}

// --- FONT ------------------------------------------------------------------------
struct FontAsk {
  char name[256];
};

INT_PTR CALLBACK FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  FontAsk* f = (FontAsk*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      f = (FontAsk*)lParam;
      HWND combo = GetDlgItem(dlg, 2012);
      // Each non-empty name in MainSetup.fonts becomes a choice in the list.
      for (int i = 0; i < FONT_MAX; ++i)
        if (MainSetup.fonts[i][0]) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)MainSetup.fonts[i]);
      // The 254-character limit keeps the typed name within what the 255-character read below can
      // hold together with its terminator.
      SendMessageA(combo, CB_LIMITTEXT, 254, 0);
      SetWindowTextA(combo, f->name);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1) {
        char t[256] = "";
        GetDlgItemTextA(dlg, 2012, t, 255);
        snprintf(f->name, sizeof f->name, "%s", t);
        EndDialog(dlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The name goes in and comes back out, cut to 255 characters inside FontAsk and to size on return.
// On Cancel it is left unchanged.
int FontDialog(char* name, size_t size) {
  FontAsk f;
  snprintf(f.name, sizeof f.name, "%s", name);
  if (!CmdDlgModal("FONT", FontProc, (LPARAM)&f)) return 0;
  snprintf(name, size, "%s", f.name);
  return 1;
}

}  // namespace

// The engine reaches each dialog through these CmdShell hooks. CNFG's hook is the CnfgDialogRun
// declared with the other dialogs.
void CmdXformDialogsInstall() {
  CmdShell.rotDialog = RotDialog;
  CmdShell.flipDialog = FlipDialog;
  CmdShell.valueDialog = ValueDialog;
  CmdShell.csizDialog = CsizDialog;
  CmdShell.cwthDialog = CwthDialog;
  CmdShell.fontDialog = FontDialog;
  CmdShell.cnfgDialog = CnfgDialogRun;
}
