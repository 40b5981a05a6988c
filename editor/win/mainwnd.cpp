// The main window procedure: every input of the editor becomes a command
// start, a command line, a point, a toggle, a redraw or a layout pass.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "celltable.h"
#include "cmdengine.h"
#include "cmdtable.h"
#include "cmdwin.h"
#include "editorcmd.h"
#include "undo.h"
#include "display.h"
#include "drawres.h"
#include "helptopic.h"
#include "pending.h"
#include "printwin.h"
#include "rubber.h"
#include "namecheck.h"
#include "shellwin.h"
#include "trace.h"
#include "view.h"

namespace {

// The running command's table name, or "" when EditorCmd.current lies outside the table.
const char* CurrentName() {
  int i = EditorCmd.current;
  return i >= 0 && i < CMD_COUNT ? CmdTable[i].name : "";
}

// The shell's share of a handler step's end: toggles and title fresh.
void Completion(int mode) {
  CmdDone(EditorCmd, mode);
  DisplayPanesUpdate();
  TogglePanelSync();
  TitleShow(0);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// Runs a command line as a key line (F-keys, navigation keys, other programs).
void KeyLineRun(const char* line) {
  // keyLine is 1 only for the length of this Cmd call.
  EditorCmd.keyLine = 1;
  Cmd(EditorCmd, line);
  EditorCmd.keyLine = 0;
}

// Posted, so the draw starts only after the current message is handled.
void PostDraw() { PostMessageA(Sw.main, WM_COMMAND, ID_DRAW, 0); }

void CountsPane() { DisplayPanesUpdate(); }

// The whole drawing area redrawn; the timer started by the redraw clears
// the just-drawn state.
void DrawAll() {
  // Skipped while the area is empty or before WM_CREATE has taken the device context.
  if (DrawAreaEmpty(View.area) || !Sw.dc) return;
  DisplayDraw(Sw.dc, Sw.redrawKind);
  View.justDrawn = 1;
  Sw.fullDraw = 0;
}

void RedrawHook(int kind) {
  // The kind is stored first because Redraw reads it, and SendMessage runs Redraw before this
  // returns.
  Sw.redrawKind = kind;
  SendMessageA(Sw.main, WM_REDRAW, 0, 0);
}

void PaneHook(int id, const char* text) { PaneTextSet(id, text); }

// The editor's palette in the window's device context while it draws.
HPALETTE PaletteIn() {
  // Returns the palette it replaced, for PaletteOut, or null with no palette or context, in which
  // case nothing is restored.
  if (!DrawRes.palette || !Sw.dc) return nullptr;
  HPALETTE old = SelectPalette(Sw.dc, DrawRes.palette, TRUE);
  RealizePalette(Sw.dc);
  return old;
}

void PaletteOut(HPALETTE old) {
  if (old) SelectPalette(Sw.dc, old, TRUE);
  // The white pen is selected whatever palette was in.
  if (Sw.dc) SelectObject(Sw.dc, GetStockObject(WHITE_PEN));
}

// A display grid drawn over the drawing as it stands (Grid, Dgrd, Sdrw).
void GridHook(int n) {
  if (DrawAreaEmpty(View.area) || !Sw.dc) return;
  CursorClear();
  HPALETTE old = PaletteIn();
  DisplayGridDraw(Sw.dc, n);
  PaletteOut(old);
}

void Redraw() {
  if (DrawAreaEmpty(View.area)) {
    Sw.redrawKind = 0;
    return;
  }
  Sw.redrawing = 1;
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  CursorClear();
  HPALETTE old = PaletteIn();
  // Kind 0 only clears: Sw.noRedraw makes the WM_PAINT that UpdateWindow sends skip drawing, so
  // the area is erased, and filled white too when Sw.fullDraw is set. Other kinds draw at once,
  // kind 3 with the print-preview text.
  if (Sw.redrawKind == 0) {
    RECT r = {View.area.left, View.area.top, View.area.right, View.area.bottom};
    Sw.noRedraw = 1;
    InvalidateRect(Sw.main, &r, TRUE);
    UpdateWindow(Sw.main);
    if (Sw.fullDraw) FillRect(Sw.dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  } else {
    const char* text = Sw.redrawKind == 3
                           ? (Sw.wineMode ? "Previewing Print Resolution ... Please Wait"
                                          : "Previewing Print Resolution ... Press ESC for Quick Draw")
                           : (Sw.wineMode ? "Drawing ... Please Wait" : "Drawing ... Press ESC for Quick Draw");
    PaneTextSet(602, text);
    DrawAll();
    CountsPane();
  }
  PaletteOut(old);
  // Flags are reset and the engine told the step is done whichever branch ran.
  Sw.redrawKind = 0;
  Sw.noRedraw = 0;
  Sw.redrawing = 0;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  CmdDone(EditorCmd, 0);
}

void Paint(HWND hwnd) {
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  CursorClear();
  HPALETTE old = PaletteIn();
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  const RECT& r = ps.rcPaint;
  // Drawing happens only with no suppression pending, a paint rectangle that is not all zero and a
  // non-empty area. Either way noRedraw and redrawKind are cleared after, so one suppression
  // covers one paint.
  if (!Sw.noRedraw && (r.left || r.top || r.right || r.bottom) && !DrawAreaEmpty(View.area)) {
    Sw.redrawing = 1;
    PaneTextSet(602, Sw.wineMode ? "Redrawing ... Please Wait" : "Redrawing ... Press ESC for Quick Draw");
    DrawAll();
    CountsPane();
    Sw.redrawing = 0;
  }
  EndPaint(hwnd, &ps);
  PaletteOut(old);
  Sw.noRedraw = 0;
  Sw.redrawKind = 0;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  CmdDone(EditorCmd, 0);
}

// The figure follows the running command: from the point before the one it
// waits for to the cursor, a rectangle while that point closes a window. A
// figure still on the screen is taken off before it changes, since only the
// same figure drawn again removes it.
void RubberSync() {
  int kind = FIG_NONE, ax = 0, ay = 0;
  // Steps 2 to 4 anchor the figure at the point before the awaited one: at step 3 that is slot 2.
  // With pointMode 2, the step 2 figure is a rectangle.
  if (View.step >= 2 && View.step <= 4) {
    kind = EditorCmd.pointMode == 2 && View.step == 2 ? FIG_RECT : FIG_LINE;
    ax = View.slot[View.step - 1].px;
    ay = View.slot[View.step - 1].py;
  }
  // An unchanged figure is kept, so it is not taken off and drawn again at each move.
  if (kind == Rubber.kind && ax == Rubber.ax && ay == Rubber.ay) return;
  RubberShow(0);
  Rubber.kind = kind;
  Rubber.ax = ax;
  Rubber.ay = ay;
}

void MouseMove(HWND hwnd, int x, int y) {
  Sw.cursor.x = x;
  Sw.cursor.y = y;
  // Sw.cursor keeps the position even when GridSnap or CursorFree refuses it and nothing is shown.
  if (!GridSnap(x, y) || !CursorFree(x, y)) return;
  const ViewPoint& p = (View.togs & TOG_SNAP) ? View.snapped : View.freePt;
  char text[200];
  CursorReadoutText(text, sizeof text, Sw.toolClass, CurrentName(), p);
  PaneTextSet(601, text);
  // Strict comparisons put the area's border outside. The editor's mark and figure show only while
  // this window is in front; otherwise the system cursor returns.
  int inside = x > View.area.left && x < View.area.right && y > View.area.top && y < View.area.bottom;
  if (GetForegroundWindow() == hwnd && inside) {
    CursorShowSys(0);
    CursorMarkMove(p.px, p.py);
    RubberSync();
    if (Rubber.kind != FIG_NONE) {
      if (Rubber.shown) RubberMove();
      else RubberShow(1);
    }
  } else {
    CursorClear();
    CursorShowSys(1);
  }
}

// The Shift key turns Get into Put and back while one of them waits.
void ShiftPoll() {
  // Runs for every message; outside these commands Sw.shiftKept is 0, inside them each Shift
  // change is traced once.
  static const char* const kSwapping[] = {"Get", "Fget", "Tget", "Cget", "Put",
                                          "Fput", "Tput", "Cput", "Outl", "Full"};
  const char* name = CurrentName();
  int swapping = 0;
  for (const char* s : kSwapping)
    if (strcmp(name, s) == 0) swapping = 1;
  if (!swapping) {
    Sw.shiftKept = 0;
    return;
  }
  int shift = KeyShiftHeld();
  if (shift != Sw.shiftKept) {
    Sw.shiftKept = shift;
    ShellTrace("prompt %s shift %d", name, shift);
  }
}

void TypedPoint(int axis) {
  // A command that wants it gets a zero point before the typed one.
  if (EditorCmd.wantsZeroPoint) SendMessageA(Sw.main, WM_CMDPOINT, 0, 0);
  double x = 0, y = 0;
  if (!CmdAskPoint(axis, &x, &y)) return;
  int32_t dx, dy;
  // Each coordinate is converted at View.scale; one out of range stops the point with a message.
  if (!TypedToDb(x, View.scale, &dx) || !TypedToDb(y, View.scale, &dy)) {
    ErrorShow("Point is Out of Range");
    return;
  }
  // x goes through uint32_t so a negative value is not sign-extended into WPARAM; Point reverses
  // the cast the same way.
  SendMessageA(Sw.main, WM_CMDPOINT, (WPARAM)(uint32_t)dx, (LPARAM)dy);
}

void Char(int ch) {
  switch (ch) {
    // Codes 1, 2 and 4 are what Ctrl+A, Ctrl+B and Ctrl+D type.
    case 1: {  // Ctrl+A
      char text[1400];
      InfoAllocText(text, sizeof text, Sw.winVersion, Sw.progFolder, Sw.wineMode);
      MsgBoxWait(Sw.main, text, "Information and Allocations", MB_OK);
      return;
    }
    case 2: {  // Ctrl+B
      char help[SHELL_PATH_SIZE], date[64] = "Unknown";
      snprintf(help, sizeof help, "%s\\Quil7\\Quilhelp.chm", Sw.progDrive);
      WIN32_FILE_ATTRIBUTE_DATA fa;
      SYSTEMTIME st;
      // The help file's last write date is shown as mm/dd/yyyy; "Unknown" stays when the file or
      // its time cannot be read.
      if (GetFileAttributesExA(help, GetFileExInfoStandard, &fa) &&
          FileTimeToSystemTime(&fa.ftLastWriteTime, &st))
        snprintf(date, sizeof date, "%02d/%02d/%04d", st.wMonth, st.wDay, st.wYear);
      char text[200];
      BuildHistoryText(text, sizeof text, date);
      MsgBoxWait(Sw.main, text, "Version Build History", MB_OK);
      return;
    }
    case 4: {  // Ctrl+D
      char text[400];
      ObjectInfoText(text, sizeof text, Sw.countBoxes, Sw.countPaths, Sw.countTexts, Sw.countCells);
      MsgBoxWait(Sw.main, text, "Object Information", MB_OK);
      return;
    }
    case '\t':
      CrossLinesToggle();
      return;
    case '\r':
      PostDraw();
      return;
    case 27:
      // Escape sets both abort flags and calls the handler once, so the running command sees the
      // abort now rather than at its next input.
      Sw.cmdAbort = 1;
      EditorCmd.abort = 1;
      ShellTrace("escape");
      CmdHandlerCall(EditorCmd);
      return;
    case ' ':
    case 'z':
    case 'Z': {
      CursorClear();
      char text[160];
      // Space uses mode 0 and puts the result in pane 602; z and Z use mode 1, with Ctrl passed
      // on. A negative result shows nothing; 1 also marks View.measLast for space or View.measRef
      // for z.
      int r = Measure(ch == ' ' ? 0 : 1, KeyCtrlHeld(), text, sizeof text);
      if (r < 0) return;
      if (ch == ' ') PaneTextSet(602, text);
      const ViewPoint& p = ch == ' ' ? View.measLast : View.measRef;
      if (r == 1) MarkerAt(p.px, p.py);
      return;
    }
    // w or W sets snap, u or U clears it.
    case 'w': case 'W': case 'u': case 'U':
      CursorClear();
      if (ch == 'w' || ch == 'W') View.togs |= TOG_SNAP;
      else View.togs &= ~TOG_SNAP;
      TogglePanelSync();
      return;
    case 'p': case 'P':
      CursorClear();
      PolarAsk();
      return;
    case 'm': case 'M':
      // The next paint, which the panel change may cause, skips the redraw.
      Sw.noRedraw = 1;
      PanelSwap();
      return;
    case 'x': case 'X':
      TypedPoint(0);
      return;
    case 'y': case 'Y':
      TypedPoint(1);
      return;
    default: {
      // Keys without toggle bits do nothing; others flip their bits and may post a draw.
      ToggleKey t = ToggleKeyOf(ch);
      if (!t.bits) return;
      View.togs ^= t.bits;
      TogglePanelSync();
      if (t.redraw && !Sw.noTogDraw) PostDraw();
    }
  }
}

// The save question, then the cell loaded and drawn; a Load or Recall that
// fails asks again (again set), a pick from the list does not.
void LoadNamed(const char* name, int again = 1) {
  // With a cell open and the save question refused, nothing loads.
  if (Cell.name[0] && !CellSavePrompt(0, 0)) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  if (CellLoadByName(name)) {
    TitleShow(0);
    PostDraw();
  } else if (again) {
    PostMessageA(Sw.main, WM_COMMAND, ID_LOAD, 0);
  }
}

void Load() {
  char name[SHELL_PATH_SIZE] = "";
  // The first Load after start-up opens the drawing's current cell.
  if (Sw.cellToOpen[0]) {
    snprintf(name, sizeof name, "%s", Sw.cellToOpen);
    // Cleared once used, so each later Load asks for a name.
    Sw.cellToOpen[0] = '\0';
  } else {
    if (!CmdAskCellName(name, sizeof name)) return;
    // A nonzero result means the name is invalid; Load is posted again so the user can retype it.
    if (CellNameCheck(name, 0)) {
      ErrorShow("Not a Valid Cellname");
      PostMessageA(Sw.main, WM_COMMAND, ID_LOAD, 0);
      return;
    }
  }
  LoadNamed(name);
}

void Command(int id) {
  switch (id) {
    case 10:
      // The topic of a button pressed with F1 held goes with this Help only.
      ShellTrace("help%s%s", HelpTopic.topic[0] ? " " : "", HelpTopic.topic);
      LaunchRun(10);
      HelpTopic.topic[0] = '\0';
      Completion(0x02);
      return;
    case 11:
      Sw.askFlag = 1;
      Undo.askFlag = 1;  // the save prompt asks even for an unmodified cell
      if (CellSavePrompt(0, 0)) RunnerRun();
      Completion(0x02);
      return;
    case 13:
      if (CellSavePrompt(0, 0)) SystemModeRun();
      PostDraw();
      Completion(0x02);
      return;
    case 14:
      if (Sw.wineMode) {
        ErrorShow("Button not available under Wine\n\nUse Import in System Mode");
        return;
      }
      if (CellSavePrompt(0, 0)) ImportRun();
      PostDraw();
      return;
    case 15:
      if (Sw.wineMode) {
        ErrorShow("Button not available under Wine\n\nUse Export in System Mode");
        return;
      }
      if (CellSavePrompt(0, 0)) ExportRun(Cell.name);
      Completion(0x06);
      return;
    case 16:
    case 17:
      // Button 17 restores with mode 3; button 16 uses mode 1 with Ctrl held and 4 without.
      BackupRestore(EditorCmd, id == 17 ? 3 : (KeyCtrlHeld() ? 1 : 4));
      PostDraw();
      CursorClear();
      Completion(0x02);
      return;
    case 18: {
      if (!Cell.name[0]) {
        ErrorShow("You Must Create or Load a Cell before it can be Saved");
        return;
      }
      // Any nonzero result refreshes the title; 0 leaves it.
      int r = CmdSave();
      if (r) TitleShow(0);
      if (r == 2) PostDraw();  // Save as: the new cell is the current one
      Completion(0x02);
      return;
    }
    case ID_LOAD:
      Load();
      return;
    case 20:
      // Recall needs two names in the recall list and loads the second.
      if (Cell.recall[0][0] && Cell.recall[1][0]) {
        char name[40];
        snprintf(name, sizeof name, "%s", Cell.recall[1]);
        LoadNamed(name);
      }
      return;
    case 21: {
      ShellTrace("list");
      // A number with no entry loads nothing; a pick that fails to load is not asked again.
      int n = CellListByNumber();
      const CellEntry* e = CellEntryOf(n);
      if (!e) return;
      char name[CELL_NAME_SIZE];
      snprintf(name, sizeof name, "%s", e->name);
      LoadNamed(name, 0);
      return;
    }
    case ID_SWAP:
      Sw.noRedraw = 1;
      PanelSwap();
      Completion(0x02);
      return;
    case 40043: KeyLineRun("Del"); return;
    case 40045: KeyLineRun("Cntr 0 0"); return;
    case 40046: KeyLineRun("Fit"); return;
    case 40047: KeyLineRun("Xpnd"); return;
    case 40049: KeyLineRun("Zoom"); return;
    case 40050: KeyLineRun("Last"); return;
    default:
      break;
  }
  // Ids 12 and 22 to 31 start their table command synchronously; an id without an entry does
  // nothing.
  if (id == 12 || (id >= 22 && id <= 31)) {
    int index = CmdIndexById(id);
    if (index < 0) return;
    SendMessageA(Sw.main, WM_CMDSTART, (WPARAM)index, 0);
    SetFocus(Sw.main);
    return;
  }
  if (id >= 1400 && id <= 1410) {
    // Ids 1400 to 1410 map to an F-key line through the set-up's F-key count; 0, a missing line or
    // an empty one runs nothing. The line is copied into Sw.cmdLine before it runs.
    int n = FKeyLineIndex(id, SetupFKeyCount());
    if (!n) return;
    const char* line = SetupFKeyLine(n);
    if (!line || !*line) return;
    FKeyLineCopy(Sw.cmdLine, sizeof Sw.cmdLine, line);
    KeyLineRun(Sw.cmdLine);
  }
}

void CopyData(const COPYDATASTRUCT* cds) {
  // A line arriving while a dialog, a script or a redraw runs would re-enter
  // code that is not done; the sender gets no answer either way.
  if (Sw.modalDepth > 0 || EditorCmd.scriptRunning || Sw.redrawing || !Sw.started) {
    ShellTrace("copydata ignored: busy");
    return;
  }
  // A null structure, or data CmdLineAccept refuses, is only traced.
  if (!cds || !CmdLineAccept(Sw.cmdLine, sizeof Sw.cmdLine, cds->lpData, cds->cbData)) {
    ShellTrace("copydata refused");
    return;
  }
  KeyLineRun(Sw.cmdLine);
}

void Start(int index) {
  if (index < 0 || index >= CMD_COUNT) return;  // any process may post this
  // Ctrl+Mov: the engine runs INCMOV and the line it forms; the line's own
  // start does not look at Ctrl again.
  Sw.cmdAbort = 0;
  Sw.drawAbort = 0;
  // Both abort flags were just cleared, so an Escape left from an earlier command cannot end this
  // one; Ctrl's state goes with the start.
  CmdStart(EditorCmd, index, KeyCtrlHeld());
}

void Point(WPARAM wParam, LPARAM lParam) {
  int32_t x = (int32_t)(uint32_t)wParam, y = (int32_t)lParam;
  // Points beyond ROUND_LIMIT on either axis, either sign, are dropped without a message.
  if (x > ROUND_LIMIT || x < -ROUND_LIMIT || y > ROUND_LIMIT || y < -ROUND_LIMIT) return;
  RubberShow(0);  // drawn for the step that this point ends
  CmdPoint(EditorCmd, x, y);
}

}  // namespace

// The high bit of GetAsyncKeyState is the key's state at the moment of the call, not when the
// message was queued.
int KeyCtrlHeld() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }
int KeyAltHeld() { return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0; }
int KeyF1Held() { return (GetAsyncKeyState(VK_F1) & 0x8000) != 0; }
int KeyShiftHeld() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

void ToggleRefresh() { TogglePanelSync(); }

// Once set, the flag stays 1 until the next Start clears it, so a command polling here stops even
// after Escape is released; DrawEscAbort latches Sw.drawAbort the same way.
int KeyEscAbort() {
  if (!Sw.cmdAbort && (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) Sw.cmdAbort = 1;
  return Sw.cmdAbort;
}

int DrawEscAbort() {
  if (!Sw.drawAbort && (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) Sw.drawAbort = 1;
  return Sw.drawAbort;
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The Shift check runs ahead of every message, whatever it is.
  ShiftPoll();
  switch (msg) {
    case WM_CREATE:
      // Sw.main and Sw.dc are set first, as the drawing and layout code reads them.
      Sw.main = hwnd;
      Sw.dc = GetDC(hwnd);
      SetMapMode(Sw.dc, MM_TEXT);
      DisplayInit(hwnd);
      CmdShell.redraw = RedrawHook;
      CmdShell.pane = PaneHook;
      CmdShell.gridDraw = GridHook;
      ShellDialogsInstall();
      CmdWinInstall();
      CmdShell.print = PrintRun;
      PrnColorsRun = [](HWND) { return PrnColorsDialog(); };  // HCPY's Colors button
      View.step = 0;
      View.togs &= ~0x8u;
      // Sent, so table command 0 starts before WM_CREATE returns.
      SendMessageA(hwnd, WM_CMDSTART, 0, 0);
      return 0;
    case WM_CLOSE:
      if (!MainShutdown()) return 0;  // the cell could not be saved: stay open
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // MainShutdown runs here too, also after a close that already ran it.
      MainShutdown();
      return 0;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends.
      if (wParam) {
        Sw.endSession = 1;
        MainShutdown();
      }
      return 0;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
    case WM_RELAYOUT:
      MainLayout();
      // For WM_SIZE, wParam 0 to 2 mean restored, minimised and maximised; for WM_DISPLAYCHANGE
      // wParam is the colour depth, so a usual depth posts no draw.
      if (wParam <= 2 && !DrawAreaEmpty(View.area)) PostDraw();
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_KILLFOCUS:
    case WM_NCMOUSEMOVE:
      CursorClear();
      CursorShowSys(1);
      // Only the non-client move goes on to DefWindowProcA.
      return msg == WM_NCMOUSEMOVE ? DefWindowProcA(hwnd, msg, wParam, lParam) : 0;
    case WM_TIMER:
      View.justDrawn = 0;
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN: {
      const ViewPoint& p = (View.togs & TOG_SNAP) ? View.snapped : View.freePt;
      // The click's own position is unused: the point is the one the last mouse move computed,
      // snapped when TOG_SNAP is set.
      SendMessageA(hwnd, WM_CMDPOINT, (WPARAM)(uint32_t)p.x, (LPARAM)p.y);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // A double click counts only while the command waits at step 2.
      if (View.step == 2) {
        Sw.doubleClick = 1;
        CmdDoubleClick(EditorCmd);
      }
      return 0;
    case WM_RBUTTONDOWN:
      Sw.noRedraw = 1;
      PanelSwap();
      Completion(0x02);
      return 0;
    case WM_COPYDATA:
      CopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;
    case WM_CHAR:
      Char((int)wParam);
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wParam));
      return 0;
    case WM_CMDSTART:
      Start((int)wParam);
      return 0;
    case WM_CMDRESUME:
      // The pending command becomes current and is started again through WM_CMDSTART.
      EditorCmd.current = EditorCmd.pending;
      SendMessageA(hwnd, WM_CMDSTART, (WPARAM)EditorCmd.pending, 0);
      return 0;
    case WM_CMDBACK:
      // One step back, with step 1 going to 0 like step 0: 3 becomes 2, 1 becomes 0. The handler
      // then runs at that step.
      View.step = View.step < 2 ? 0 : View.step - 1;
      CmdHandlerCall(EditorCmd);
      return 0;
    case WM_CMDPOINT:
      Point(wParam, lParam);
      return 0;
    case WM_REDRAW:
      Redraw();
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
