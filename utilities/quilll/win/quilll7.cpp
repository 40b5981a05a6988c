// QUILLL7.EXE: the layer-logic tool on the common satellite frame. The
// engine (maps, scan conversion, boxes and polygons, settings, run) is
// platform-free; this is its setup dialog, progress display, map view and
// rounding question.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "ll.h"
#include "satframe.h"
#include "satres.h"
#include "satsetup.h"

namespace {

enum {
  IDC_CELL = 100, IDC_RESULT = 101, IDC_LAYA = 102, IDC_LAYB = 103, IDC_LAYC = 104, IDC_FIT = 114,
  IDC_LIST = 115, IDC_NOTA = 118, IDC_NOTB = 119, IDC_NOTC = 120, IDC_POLY = 121, IDC_VXR = 122,
  IDC_TRUE = 123, IDC_OLD = 124, IDC_AND = 125, IDC_OR = 126, IDC_XOR = 127, IDC_PRES = 107,
  IDC_MSGLIST = 1063, IDC_MAPTEXT = 500,
  IDC_RND_TEXT = 1002, IDC_RND_IGNORE = 1003, IDC_RND_PATHS = 1004, IDC_RND_ALL = 1005,
};

LlState Ll;  // the program's one layer-logic state
// Set by Run just before the engine starts; Closing subtracts it from the current time to report
// the run's length in seconds.
time_t RunStart = 0;
// The map window, or null when there is none. MapperProc sets it on creation and MapperClose
// clears it, so the next MapperShow builds a fresh window.
HWND Mapper = nullptr;
// Whether the black backdrop has been filled since the map window was created. MapperShow resets
// it before creating the window, so each new window is blackened once.
int MapperPainted = 0;

// Forwards the check flag to the engine. ApplyHook adapts it to the frame's callback form and
// ignores the context pointer.
void Apply(int check) { LlSetupApply(Ll, check); }
void ApplyHook(void*, int check) { Apply(check); }

int Run(void*) {
  RunStart = std::time(nullptr);
  return LlRun(Ll);
}

// Takes the state only to match the ops.mapClose signature; the window handle is global.
void MapperClose(LlState&) {
  if (Mapper) DestroyWindow(Mapper);
  Mapper = nullptr;
}

// Order matters here: the main window is restored and the map closed first. The failure is shown
// only when result is 0. The result text, with its elapsed seconds, is built before the maps are
// freed.
void Closing(void*, int result, char* text, size_t size) {
  if (SatWin.main) ShowWindow(SatWin.main, SW_RESTORE);
  MapperClose(Ll);
  if (!result) LlFailureShow(Ll);
  LlResultText(Ll, result, (long)(std::time(nullptr) - RunStart), text, size);
  LlMapsFree(Ll);
}

const SatButton kButtons[] = {
    {SAT_ID_HELP, "Help", "MXPHELP"}, {SAT_ID_RUN, "Run", "MRUN"}, {SAT_ID_SETUP, "Setup", "MSETUP"},
    {13, "Go", "MGO"},
};

// The button count 4 must equal the number of entries in kButtons. The info text holds two %d
// fields.
const SatProgram kProg = {
    "QuilLL", "QuilLL7", "QUILLL", "QUILLLAC", "QUILLL.HTM",
    "%d Map Bits\n\nMax Cell Collection: %d Cells\n\nMax Objects:\n    5000000 Boxes\n    2500000 Paths\n    "
    "12500000 Vertices\n    1000000 Cells",
    {1024, 8190}, LlKeys, LlDefaults, nullptr, ApplyHook, Run, Closing, kButtons, 4, &SatEditionPlain,
    "Aborting ... OK ?",
};

// ---- rounding question ----

INT_PTR CALLBACK RndoffProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // lParam carries the question text that Roundoff passes in.
      SetDlgItemTextA(dialog, IDC_RND_TEXT, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RND_IGNORE: EndDialog(dialog, LL_RND_IGNORE); return TRUE;
        case IDC_RND_PATHS: EndDialog(dialog, LL_RND_PATHS); return TRUE;
        case IDC_RND_ALL: EndDialog(dialog, LL_RND_ALL); return TRUE;
        case IDCANCEL: EndDialog(dialog, LL_RND_ABORT); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      // Closing the box by its frame counts as Ignore, while Cancel aborts.
      EndDialog(dialog, LL_RND_IGNORE);
      return TRUE;
    default:
      return FALSE;
  }
}

int Roundoff(const char* text) {
  INT_PTR r = DialogBoxParamA(SatWin.inst, "RNDOFF", SatOwner(), RndoffProc, reinterpret_cast<LPARAM>(text));
  // DialogBoxParamA gives -1 when the box can't be made; that case is answered as Ignore.
  return r < 0 ? LL_RND_IGNORE : (int)r;
}

// ---- map view ----

void MapPaint(HWND dialog, HDC dc) {
  RECT c;
  GetClientRect(dialog, &c);
  // The picture leaves a 4-pixel margin and 24 pixels below. For example, a 400x300 client area
  // draws a 392x272 map at (4,4). Nothing is drawn when either side is under 1 or there is no
  // result map.
  int w = c.right - c.left - 8, h = c.bottom - c.top - 28;
  if (w < 1 || h < 1 || !Ll.result.w) return;
  // The backdrop is filled only once, because later repaints come from InvalidateRect without
  // erasing and draw straight over the old picture.
  if (!MapperPainted) {
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RECT box = {c.left + 4, c.top + 4, c.right - 4, c.bottom - 24};
    FillRect(dc, &box, black);
    MapperPainted = 1;
  }
  // The map as a one-bit picture, rows bottom-up like the area.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } bi = {};
  bi.h.biSize = sizeof bi.h;
  bi.h.biWidth = LL_COLS;
  bi.h.biHeight = LL_COLS;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 1;
  // Colour 0 stays black from the zero initialisation; set bits show grey 192. A positive biHeight
  // makes row 0 the bottom row.
  bi.colours[1].rgbRed = bi.colours[1].rgbGreen = bi.colours[1].rgbBlue = 192;
  // Each DIB row is LL_STRIPS 32-bit words. The rows line up with the LL_COLS-pixel width only
  // when LL_COLS is 32 * LL_STRIPS.
  static uint32_t bits[LL_COLS * LL_STRIPS];
  for (int y = 0; y < LL_COLS; ++y)
    for (int s = 0; s < LL_STRIPS; ++s) {
      // The result is held strip by strip: strip s is LL_STRIP_WORDS words, and word y is its row
      // y. Here it is turned into row-major order.
      uint32_t v = Ll.result.w[(size_t)s * LL_STRIP_WORDS + y];
      // DIB rows are bytes left to right, most significant bit first.
      bits[(size_t)y * LL_STRIPS + s] = ((v >> 24) & 0xff) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
    }
  StretchDIBits(dc, c.left + 4, c.top + 4, w, h, 0, 0, LL_COLS, LL_COLS, bits, reinterpret_cast<BITMAPINFO*>(&bi),
                DIB_RGB_COLORS, SRCCOPY);
}

INT_PTR CALLBACK MapperProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // CreateDialogParamA sends WM_INITDIALOG before it returns, so MapperShow sees Mapper set
      // right after creating the window.
      Mapper = dialog;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      MapPaint(dialog, dc);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_CLOSE:
      return TRUE;  // closes with its area
    default:
      return FALSE;
  }
}

// Writes the map's bounds in physical units as coordinate / scale to 9 significant digits. For
// example, L=2500 at scale 1000 with unit "um" gives "L=2.5um". The int argument is unused.
void MapperShow(LlState& st, int) {
  if (!Mapper) {
    MapperPainted = 0;
    CreateDialogParamA(SatWin.inst, "MAPPER", SatWin.main, MapperProc, 0);
  }
  // If the window could not be created, the map is not shown.
  if (!Mapper) return;
  char t[300];
  double s = st.scale;
  const char* u = SatSetup.physunit;
  snprintf(t, sizeof t, "L=%.*g%s B=%.*g%s R=%.*g%s T=%.*g%s", 9, st.L / s, u, 9, st.B / s, u, 9, st.R / s, u, 9,
           st.T / s, u);
  SatItemText(Mapper, IDC_MAPTEXT, t);
  ShowWindow(Mapper, SW_SHOWNORMAL);
  InvalidateRect(Mapper, nullptr, FALSE);
  // Paints at once rather than waiting for the message loop to reach WM_PAINT.
  UpdateWindow(Mapper);
}

void Caption(const char* text) {
  if (SatWin.display) SetWindowTextA(SatWin.display, text);
}

// ---- DISPLAY ----

INT_PTR CALLBACK LlDisplayDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SatWin.display = dialog;
      // Registers the progress dialog and its message list with the frame.
      SatWin.displayList = GetDlgItem(dialog, IDC_MSGLIST);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        if (MsgBoxShow(dialog, "Aborting ... OK ?", "QuilLL", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
          SatFrame.abortFlag = 1;
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (MsgBoxShow(dialog, "Aborting ... OK ?", "QuilLL", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        SatFrame.abortFlag = 1;
        DestroyWindow(dialog);
        // After the window is destroyed the frame's handles are cleared, so Caption and the
        // message list no longer reach it.
        SatWin.display = nullptr;
        SatWin.displayList = nullptr;
      }
      return TRUE;
    case WM_PAINT:
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- SETUP ----

const int kEdits[] = {IDC_CELL, IDC_RESULT, IDC_LAYA, IDC_LAYB, IDC_LAYC, 105, 106, IDC_PRES,
                      108,      109,        110,      111,      112,      113};

struct Check {
  int id, slot;
};
// Each check box is paired with a settings slot that holds "Y" or "N".
const Check kChecks[] = {{IDC_NOTC, LL_NOTC}, {IDC_NOTA, LL_NOTA}, {IDC_NOTB, LL_NOTB}, {IDC_TRUE, LL_LBT},
                         {IDC_POLY, LL_POLY}, {IDC_VXR, LL_VXR},   {IDC_OLD, LL_OLD}};

void Enables(HWND dialog) {
  bool poly = IsDlgButtonChecked(dialog, IDC_POLY) == BST_CHECKED;
  bool vxr = IsDlgButtonChecked(dialog, IDC_VXR) == BST_CHECKED;
  // Layer B is off while IDC_TRUE is checked. VXR needs POLY, and PRES needs both POLY and VXR.
  EnableWindow(GetDlgItem(dialog, IDC_LAYB), IsDlgButtonChecked(dialog, IDC_TRUE) != BST_CHECKED);
  EnableWindow(GetDlgItem(dialog, IDC_VXR), poly);
  EnableWindow(GetDlgItem(dialog, IDC_PRES), poly && vxr);
}

void BoundsShow(HWND dialog) {
  // Fields 108 to 111 show slots LL_BL to LL_BL+3.
  for (int k = 0; k < 4; ++k) SetDlgItemTextA(dialog, 108 + k, UsfSlot(LL_BL + k));
}

INT_PTR CALLBACK LlSetupDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Field k of kEdits shows slot k, so kEdits must keep the slot order.
      for (int k = 0; k < 14; ++k) SetDlgItemTextA(dialog, kEdits[k], UsfSlot(k));
      for (const Check& c : kChecks) {
        bool on = UsfSlot(c.slot)[0] == 'Y';
        // Only a leading 'Y' checks a box. VXR shows checked only when POLY is also on, matching
        // Enables.
        if (c.id == IDC_VXR) on = on && UsfSlot(LL_POLY)[0] == 'Y';
        CheckDlgButton(dialog, c.id, on ? BST_CHECKED : BST_UNCHECKED);
      }
      // An op outside 0..2 shows as AND. The radio ids run AND, OR, XOR in a row, so IDC_AND + op
      // picks the button.
      int op = Ll.set.op < 0 || Ll.set.op > 2 ? 0 : Ll.set.op;
      CheckRadioButton(dialog, IDC_AND, IDC_XOR, IDC_AND + op);
      // Taken before any edit; Cancel hands the state back to LlSetupCancel.
      LlSetupKeep(Ll);
      Enables(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_AND:
        case IDC_OR:
        case IDC_XOR:
          // The operator is stored as soon as it is clicked, not on OK. For example, OR gives 126
          // - 125 = 1 and writes "1".
          snprintf(UsfSlot(LL_LOG), SAT_SLOT_SIZE, "%d", LOWORD(wParam) - IDC_AND);
          Ll.set.op = LOWORD(wParam) - IDC_AND;
          return TRUE;
        case IDC_POLY:
        case IDC_VXR:
        case IDC_TRUE:
          Enables(dialog);
          return TRUE;
        case IDC_LIST:
          // The list dialog returns 1 when a cell was picked, and leaves its name in
          // SatFrame.shared.
          if (DialogBoxParamA(SatWin.inst, "ANYLIST", dialog, AnyListProc, 0) == 1)
            SetDlgItemTextA(dialog, IDC_CELL, SatFrame.shared);
          return TRUE;
        case IDC_FIT: {
          // Fit uses only the cell field, applies the settings with checks, then refreshes the
          // bounds fields.
          GetDlgItemTextA(dialog, IDC_CELL, UsfSlot(LL_CLN), SAT_SLOT_SIZE);
          LlFit(Ll, UsfSlot(LL_CLN));
          Apply(1);
          BoundsShow(dialog);
          return TRUE;
        }
        case IDOK:
          // OK copies all 14 fields and writes every box as "Y" or "N" before applying with
          // checks.
          for (int k = 0; k < 14; ++k) GetDlgItemTextA(dialog, kEdits[k], UsfSlot(k), SAT_SLOT_SIZE);
          for (const Check& c : kChecks)
            snprintf(UsfSlot(c.slot), SAT_SLOT_SIZE, "%s", IsDlgButtonChecked(dialog, c.id) == BST_CHECKED ? "Y" : "N");
          Apply(1);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          LlSetupCancel(Ll);
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      // The close box takes the Cancel path, so the kept settings are restored.
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void Created(void*) {
  // From now on an empty resolution field means one database unit.
  Ll.set.fallback = 1.0 / (SatSetup.scale > 0 ? SatSetup.scale : 1000.0);
}

int CellListRead() { return LlCellListRead(); }

const SatWinProgram kWin = [] {
  // Built in a lambda so that crfRead can be set by name after the aggregate fields.
  SatWinProgram w = {&kProg, LlSetupDlgProc, LlDisplayDlgProc, nullptr, nullptr, Created, nullptr};
  w.crfRead = CellListRead;
  return w;
}();

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The engine's display hooks are set before the frame starts, so every run can use them.
  Ll.ops.roundoff = Roundoff;
  Ll.ops.mapShow = MapperShow;
  Ll.ops.mapClose = MapperClose;
  Ll.ops.caption = Caption;
  return SatWinMain(instance, &kWin, &Ll);
}
