/*
 * Runs the program's own message box and pause dialogs from the "MSGBOX" and "PAUSE" templates, or
 * the system message box when the binding asks for it plain. MsgBoxRun copies caption and text
 * into a MsgBoxData on its stack and passes its address to the dialog, which keeps it in
 * DWLP_USER. MsgBoxProc shows or enables the buttons the type picks, then widens and heightens the
 * box to the text. PauseRun ends with 0 when its timer fires, 1 on Cancel; both runners call
 * PacedListsFill first.
 */
#include "msgbox.h"

#include <cstdio>

#include "pacedlist.h"
#include "satres.h"

namespace {

// snprintf cuts caption and text to 1023 characters and their '\0'.
enum { kTextSize = 1024 };

// Lives on MsgBoxRun's stack for the whole modal dialog, so the pointer kept in DWLP_USER stays
// good until DialogBoxParamA returns.
struct MsgBoxData {
  const MsgBoxBinding* b;
  char caption[kTextSize];
  char text[kTextSize];
  int type;
};

// In the order of on[] in MsgBoxProc: Yes, No, OK, Cancel.
const int kMsgButtons[4] = {IDC_MSG_YES, IDC_MSG_NO, IDOK, IDCANCEL};

// Longest line (characters + 1) and the number of line breaks.
void MsgTextMeasure(const char* text, int* longest, int* breaks) {
  // "ab\ncde" gives longest 4 (3 + 1) and breaks 1; an empty text gives longest 1 and breaks 0.
  int len = 0;
  *longest = 0;
  *breaks = 0;
  for (const char* p = text;; ++p) {
    if (*p == '\n' || *p == '\0') {
      if (len + 1 > *longest) *longest = len + 1;
      len = 0;
      if (!*p) break;
      ++*breaks;
    } else {
      ++len;
    }
  }
}

// The control's screen rectangle is mapped into the dialog's client coordinates before the move; a
// missing id is skipped.
void MoveCtl(HWND dialog, int id, int dx, int dy) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return;
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Wide enough for the longest line, taller by the line breaks, centred on
// the template's place.
void MsgBoxSize(HWND dialog, const MsgBoxData& d) {
  int longest, breaks;
  MsgTextMeasure(d.text, &longest, &breaks);
  RECT dr;
  GetWindowRect(dialog, &dr);
  int w = dr.right - dr.left;
  // charW 8 and longest 101 give 727 plus four edges; never narrower than the template.
  int need = (int)(0.9 * d.b->charW * longest) + 4 * d.b->edgeW;
  if (need < w) need = w;
  int addH = (int)(0.9 * breaks * d.b->charH);
  // Buttons move right by half the widening while the dialog moves left by it, so they keep their
  // place on screen.
  int shift = (need - w) / 2;
  for (int id : kMsgButtons) MoveCtl(dialog, id, shift, addH);
  HWND t = GetDlgItem(dialog, IDC_MSG_TEXT);
  RECT tr;
  GetWindowRect(t, &tr);
  MapWindowPoints(nullptr, dialog, (POINT*)&tr, 2);
  int textW;
  if (d.b->editorBox) {
    textW = need - tr.left - 2 * d.b->edgeW;
  } else {
    RECT cr;
    GetClientRect(dialog, &cr);
    textW = cr.right + (need - w) - tr.left;
  }
  SetWindowPos(t, nullptr, 0, 0, textW, tr.bottom - tr.top + addH, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowTextA(t, d.text);
  // Moved up by half the added height, so the grown box stays centred on the template's place.
  SetWindowPos(dialog, nullptr, dr.left - shift, dr.top - addH / 2, need, dr.bottom - dr.top + addH, SWP_NOZORDER);
}

INT_PTR CALLBACK MsgBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      MsgBoxData* d = reinterpret_cast<MsgBoxData*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      int on[4] = {0, 0, 0, 0};  // Yes, No, OK, Cancel
      switch (d->type) {
        // Type 0 is OK, 1 OK and Cancel, 3 Yes, No and Cancel, 4 Yes and No; any other replaces
        // the text before it is sized and shows OK alone.
        case 0: on[2] = 1; break;
        case 1: on[2] = on[3] = 1; break;
        case 3: on[0] = on[1] = on[3] = 1; break;
        case 4: on[0] = on[1] = 1; break;
        default:
          snprintf(d->text, sizeof d->text, "Message Type is Unknown ???");
          on[2] = 1;
          break;
      }
      HWND first = nullptr;
      for (int k = 0; k < 4; ++k) {
        HWND b = GetDlgItem(dialog, kMsgButtons[k]);
        // Unused buttons are hidden, or else left shown but disabled.
        if (d->b->hideUnused)
          ShowWindow(b, on[k] ? SW_SHOW : SW_HIDE);
        else
          EnableWindow(b, on[k] ? TRUE : FALSE);
        if (on[k] && !first) first = b;
      }
      SetWindowTextA(dialog, d->caption);
      MsgBoxSize(dialog, *d);
      if (first) SetFocus(first);
      // FALSE: focus was set here by hand.
      return FALSE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL || id == IDC_MSG_YES || id == IDC_MSG_NO) {
        // Esc on a box without Cancel must not answer a question it never asked.
        const MsgBoxData* d = reinterpret_cast<const MsgBoxData*>(GetWindowLongPtrA(dialog, DWLP_USER));
        HWND b = GetDlgItem(dialog, id);
        // An editor box refuses only a disabled Cancel; any other box refuses any disabled or
        // hidden button.
        if (d && d->b->editorBox) {
          if (id == IDCANCEL && !IsWindowEnabled(b)) return TRUE;
        } else if (!IsWindowEnabled(b) || !IsWindowVisible(b)) {
          return TRUE;
        }
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK PauseProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // lParam is the wait in milliseconds, under timer id 1.
      SetTimer(dialog, 1, (UINT)lParam, nullptr);
      return TRUE;
    case WM_TIMER:
      if (wParam == 1) {
        KillTimer(dialog, 1);
        EndDialog(dialog, 0);
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        KillTimer(dialog, 1);
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int MsgBoxRun(const MsgBoxBinding& b, HWND owner, const char* text, const char* caption, UINT type) {
  PacedListsFill();
  if (!text) text = "Error ...";
  if (!caption) caption = "Error ...";
  if (b.plain) return MessageBoxA(owner, text, caption, type);
  MsgBoxData d;
  d.b = &b;
  snprintf(d.caption, sizeof d.caption, "%s", caption);
  snprintf(d.text, sizeof d.text, "%s", text);
  // Only the low three bits pick the buttons; icon and other flags are dropped.
  d.type = (int)(type & 7);
  return (int)DialogBoxParamA(b.inst, "MSGBOX", b.main, MsgBoxProc, (LPARAM)&d);
}

int PauseRun(HINSTANCE inst, HWND owner, int ms) {
  PacedListsFill();
  return (int)DialogBoxParamA(inst, "PAUSE", owner, PauseProc, (LPARAM)ms);
}

int MainWindowFailed(const char* program) {
  // No error number: where no desktop answers, Wine sets none, and the one
  // left from an earlier call would mislead.
  const char* text = "Unable to Create the Main Window";
  fprintf(stderr, "%s: %s\n", program, text);
  fflush(stderr);
  MessageBoxA(nullptr, text, program, MB_OK | MB_ICONERROR);
  return 1;
}
