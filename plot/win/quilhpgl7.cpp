// QUILHPGL7.EXE: the HPGL plotter. The engine (settings, geometry, HP-GL
// writer, walk, texts) is platform-free; this is its window, its four setup
// dialogs, the help list and the progress dialog.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "plot.h"
#include "plothelp.h"
#include "q7tlcrw.h"
#include "satframe.h"
#include "satlib.h"
#include "satsetup.h"

namespace {

// Command ids 10 to 16 are the toolbar buttons of kButtons; the IDC values are control ids in the
// dialog resources.
enum {
  CMD_HELP = 10, CMD_RUN = 11, CMD_SETUP = 12, CMD_PARAMS = 13, CMD_PAPER = 14, CMD_LAYERS = 15, CMD_GO = 16,
  IDC_LIST = 123, IDC_FIT_CELL = 121, IDC_MAX_SCALE = 1119, IDC_ROTATE = 1123, IDC_FIT_PAPER = 1118,
  IDC_CENTER = 1094, IDC_LOWER_LEFT = 1104, IDC_HELP_LIST = 1000,
};

// Each button gives its command id, caption and a name passed to the frame.
const SatButton kButtons[] = {
    {CMD_HELP, "Help", "MXPHELP"},   {CMD_RUN, "Run", "MRUN"},       {CMD_SETUP, "Setup", "MSETUP"},
    {CMD_PARAMS, "Param", "MPARAMS"}, {CMD_PAPER, "Paper", "MPAPER"}, {CMD_LAYERS, "Layers", "MLAYERS"},
    {CMD_GO, "Go", "MGO"},
};

// The 7 is the count of kButtons; the two numbers feed the %d fields of the limits text.
SatProgram kProg = {
    "QuilHpgl", "QuilHpgl7", "QUILHPGL", "QUILHPGLAC", "QUILHPGL.HTM",
    "Max Cell Collection: %d Cells\n\nMax Objects/Cell:\n    5000000 Boxes\n    2500000 Paths\n    12500000 "
    "Vertices\n    %d Cells",
    {8190, 1000000}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kButtons, 7, &SatEditionEditor,
    "Abort Plot ... OK ?",
};

// running is set for the length of CmdGo and read by Busy, Message and CloseRefused; args keeps
// WinMain's command line until Created parses it.
struct HpglWinState {
  int running = 0;
  char args[512] = "";
};
HpglWinState W;
PlotState Plot;  // the program's one plot state

// ---- host seam ----

int HostMsg(const char* text, const char* caption, int kind, int type) {
  // The program name is the default caption; a caption passed in is used only with HOST_CAP_OWN,
  // and error and warning kinds add their icon to the caller's button type.
  const char* cap = "QuilHpgl";
  UINT icon = 0;
  switch (kind) {
    case HOST_CAP_ERROR: cap = "Error ..."; icon = MB_ICONERROR; break;
    case HOST_CAP_WARNING: cap = "Warning ..."; icon = MB_ICONWARNING; break;
    case HOST_CAP_OWN: if (caption) cap = caption; break;
    default: break;
  }
  return MsgBoxShow(SatOwner(), text, cap, (UINT)type | icon);
}

// Status and progress calls coming through kHost are dropped.
void HostNoStatus(const char*) {}
void HostNoProgress(long, long) {}

// Looked at after every object: the frame reads the key at most once in
// 50 ms (a read is a round trip to the Wine server) and lets the progress
// dialog's messages through at that pace, so that its Cancel works.
int HostAbort() {
  // Without Esc down nothing is asked; with it down only a Yes answer aborts.
  if (!SatRunEscDown()) return 0;
  return MsgBoxShow(SatOwner(), "Abort Plot ... OK ?", "Pause ...", MB_YESNO) == IDYES;
}

void HostPauseFor(int ms) { PauseShow(SatOwner(), ms); }

const HostOps kHost = {HostMsg, HostNoStatus, HostNoProgress, HostAbort, HostPauseFor};

// Installed as walk.status in Started, so the walk's status lines reach StatusShow.
void Status(int id, const char* text) { StatusShow(id, text); }

// ---- dialogs ----

void Fill(HWND dialog, int id, int key) { SetDlgItemTextA(dialog, id, Plot.set.v[key]); }
// Control text is written straight into the setting, cut at PLOT_TEXT.
void Take(HWND dialog, int id, int key) { GetDlgItemTextA(dialog, id, Plot.set.v[key], PLOT_TEXT); }
// Only a first character of 'Y' checks the box; any other value leaves it unchecked.
void Check(HWND dialog, int id, int key) {
  CheckDlgButton(dialog, id, Plot.set.v[key][0] == 'Y' ? BST_CHECKED : BST_UNCHECKED);
}
void TakeCheck(HWND dialog, int id, int key) {
  snprintf(Plot.set.v[key], PLOT_TEXT, "%s", IsDlgButtonChecked(dialog, id) == BST_CHECKED ? "Y" : "N");
}

// Pairs of control id and setting key; order matters: entry 0 is the cell name control 100,
// entries 3 to 6 are PK_WLF to PK_WTP and entry 7 is PK_PSC, and the index ranges below rely on
// this.
const int kSetupEdits[][2] = {{100, PK_CLN}, {105, PK_PFN}, {106, PK_TFN}, {113, PK_WLF},
                              {114, PK_WBT}, {115, PK_WRT}, {116, PK_WTP}, {108, PK_PSC}};

// Refills only the four entries PK_WLF to PK_WTP after FitToCell has changed them.
void SetupWindowFill(HWND dialog) {
  for (int k = 3; k < 7; ++k) Fill(dialog, kSetupEdits[k][0], kSetupEdits[k][1]);
}

INT_PTR CALLBACK SetupProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (SatDlgCancel(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    for (const auto& e : kSetupEdits) Fill(dialog, e[0], e[1]);
    Check(dialog, IDC_ROTATE, PK_ROT);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      // OK takes every edit and the rotate box, applies them and recomputes the plot geometry.
      for (const auto& e : kSetupEdits) Take(dialog, e[0], e[1]);
      TakeCheck(dialog, IDC_ROTATE, PK_ROT);
      SetupApply(Plot);
      PlotGeometry(Plot);
      EndDialog(dialog, 1);
      return TRUE;
    case IDC_LIST:
      // A result of 1 means a cell was picked; its name is read from SatFrame.shared into the cell
      // name control.
      if (DialogBoxParamA(SatWin.inst, "ANYLIST", dialog, AnyListProc, 0) == 1)
        SetDlgItemTextA(dialog, 100, SatFrame.shared);
      return TRUE;
    // Fits to the name as typed in the dialog, not the stored setting, then refreshes only the
    // four edges.
    case IDC_FIT_CELL: {
      char cell[PLOT_TEXT];
      GetDlgItemTextA(dialog, 100, cell, sizeof cell);
      FitToCell(Plot, cell);
      SetupApply(Plot);
      SetupWindowFill(dialog);
      return TRUE;
    }
    case IDC_MAX_SCALE:
      // Entries 3 to 7 and rotate are taken first so PlotMaxScale works on the dialog's values;
      // only a result of 0 writes the scale back.
      for (int k = 3; k < 8; ++k) Take(dialog, kSetupEdits[k][0], kSetupEdits[k][1]);
      TakeCheck(dialog, IDC_ROTATE, PK_ROT);
      if (PlotMaxScale(Plot) == 0) Fill(dialog, 108, PK_PSC);
      return TRUE;
    default:
      return FALSE;
  }
}

const int kParamEdits[][2] = {{1083, PK_TSR}, {1084, PK_PTS}, {1089, PK_MSZ}, {1090, PK_LAM},
                              {1091, PK_OPN}, {1092, PK_VEL}, {1120, PK_INI}, {1121, PK_FIN}};
const int kParamChecks[][2] = {{1085, PK_PPM}, {1086, PK_RET}, {1087, PK_PCL}, {1088, PK_DOL}};

INT_PTR CALLBACK ParamsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (SatDlgCancel(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    for (const auto& e : kParamEdits) Fill(dialog, e[0], e[1]);
    for (const auto& e : kParamChecks) Check(dialog, e[0], e[1]);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    for (const auto& e : kParamEdits) Take(dialog, e[0], e[1]);
    for (const auto& e : kParamChecks) TakeCheck(dialog, e[0], e[1]);
    ParamsApply(Plot);
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

const int kPaperEdits[][2] = {{1093, PK_PSU}, {1095, PK_PSZ}, {1096, PK_DSZ}, {1097, PK_FSZ}, {1098, PK_BDR},
                              {1100, PK_PBM}, {1101, PK_PLM}, {1102, PK_PTM}, {1103, PK_PRM}};

void PaperFill(HWND dialog) {
  for (const auto& e : kPaperEdits) Fill(dialog, e[0], e[1]);
  // Origin 'C' selects Center; any other value selects Lower Left.
  int center = Plot.set.v[PK_ORG][0] == 'C';
  CheckRadioButton(dialog, IDC_CENTER, IDC_LOWER_LEFT, center ? IDC_CENTER : IDC_LOWER_LEFT);
}

void OriginTake(HWND dialog) {
  snprintf(Plot.set.v[PK_ORG], PLOT_TEXT, "%s", IsDlgButtonChecked(dialog, IDC_CENTER) == BST_CHECKED ? "C" : "L");
}

INT_PTR CALLBACK PaperProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (SatDlgCancel(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    PaperFill(dialog);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      for (const auto& e : kPaperEdits) Take(dialog, e[0], e[1]);
      OriginTake(dialog);
      PaperApply(Plot);
      EndDialog(dialog, 1);
      return TRUE;
    // Takes only paper size, border and origin, applies them, then refills every paper edit from
    // the applied settings.
    case IDC_FIT_PAPER:
      Take(dialog, 1095, PK_PSZ);
      Take(dialog, 1098, PK_BDR);
      OriginTake(dialog);
      PaperApply(Plot);
      PaperFill(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK LayersProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  // Closes itself rather than through SatDlgCancel.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (msg == WM_INITDIALOG) {
    // A grid of PLOT_ROWS rows by 4 columns: row r of column c is control 2000 + 100c + r and key
    // PK_L0 + 16c + r, so r = 5, c = 2 gives control 2205 and key PK_L0 + 37.
    for (int r = 0; r < PLOT_ROWS; ++r)
      for (int c = 0; c < 4; ++c) Fill(dialog, 2000 + 100 * c + r, PK_L0 + 16 * c + r);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    for (int r = 0; r < PLOT_ROWS; ++r)
      for (int c = 0; c < 4; ++c) Take(dialog, 2000 + 100 * c + r, PK_L0 + 16 * c + r);
    LayerTableBuild(Plot);
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK HelpProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (SatDlgCancel(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    HWND list = GetDlgItem(dialog, IDC_HELP_LIST);
    for (int i = 0; i < PLOT_HELP_LINES; ++i) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)PlotHelpText[i]);
    return TRUE;
  }
  return FALSE;
}

// Cancel only sets abortFlag and leaves the dialog up; closing with Yes also destroys it and
// clears SatWin.display so CmdGo does not destroy it again.
INT_PTR CALLBACK DisplayProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      if (MsgBoxShow(dialog, "Aborting Plot ... OK ?", "QuilHpgl", MB_YESNO) == IDYES) Plot.abortFlag = 1;
      return TRUE;
    case WM_CLOSE:
      if (MsgBoxShow(dialog, "Aborting Plot ... OK ?", "QuilHpgl", MB_YESNO) == IDYES) {
        Plot.abortFlag = 1;
        DestroyWindow(dialog);
        SatWin.display = nullptr;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- commands ----

void CmdGo() {
  // The progress dialog is modeless; if it cannot be made the run ends at once with 0.
  SatWin.display = CreateDialogParamA(SatWin.inst, "DISPLAY", SatWin.main, DisplayProc, 0);
  if (!SatWin.display) {
    SatRunEnded(0);
    return;
  }
  ShowWindow(SatWin.display, SW_SHOWNORMAL);
  UpdateWindow(SatWin.display);
  W.running = 1;
  SatRunPaceStart();
  Plot.abortFlag = 0;
  // An Esc already pending aborts before PlotRun; otherwise a 10 ms pause is given with the
  // display dialog as owner.
  if (HostAbortPoll())
    Plot.abortFlag = 1;
  else
    PauseShow(SatWin.display, 10);
  // A run aborted before starting gives result 0 without calling PlotRun.
  int result = Plot.abortFlag ? 0 : PlotRun(Plot);
  SatRunPaceEnd();
  ShowWindow(SatWin.main, SW_RESTORE);
  // Null when WM_CLOSE already destroyed the dialog.
  if (SatWin.display) DestroyWindow(SatWin.display);
  SatWin.display = nullptr;
  SetWindowTextA(SatWin.main, "QuilHpgl");
  char text[SAT_TEXT_SIZE];
  // PlotClosing turns the result into the run's end status and a text that is logged.
  SatRunEnded(PlotClosing(Plot, result, text, sizeof text));
  LogNote(text);
  // The TLC store is reset after every run, aborted or not.
  TlcStoreReset();
  W.running = 0;
}

int Command(void*, HWND hwnd, int id) {
  switch (id) {
    case CMD_SETUP:
      DialogBoxParamA(SatWin.inst, "SETUP", hwnd, SetupProc, 0);
      // setupChanged is cleared after Setup and set after Params or Paper.
      Plot.setupChanged = 0;
      return 1;
    case CMD_PARAMS:
    case CMD_PAPER:
      DialogBoxParamA(SatWin.inst, id == CMD_PARAMS ? "PARAMS" : "PAPER", hwnd,
                      id == CMD_PARAMS ? ParamsProc : PaperProc, 0);
      Plot.setupChanged = 1;
      PlotSetupCheck(Plot);
      return 1;
    case CMD_LAYERS:
      DialogBoxParamA(SatWin.inst, "LAYERS", hwnd, LayersProc, 0);
      PlotSetupCheck(Plot);
      return 1;
    case CMD_GO:
      // A Go refused is a run asked for and not made, to the exit status.
      if (PlotSetupCheck(Plot) || SatFrame.startFail) {
        SatRunEnded(0);
        return 1;
      }
      CmdGo();
      return 1;
    default:
      return 0;
  }
}

int Busy() { return W.running; }

// Help shows the plotter's own help list, not the help file.
int Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND || LOWORD(wParam) != CMD_HELP) return 0;
  // While a run is going the Help command is taken but nothing is shown.
  if (!W.running) DialogBoxParamA(SatWin.inst, "HELPLIST", hwnd, HelpProc, 0);
  return 1;
}

// Closing asks nothing of a run: the DISPLAY dialog's own question stops it.
int CloseRefused(HWND, UINT) { return W.running; }

void SettingsRead() {
  // Scale and unit come from the shared setup before the HPGL settings file is read; Started
  // repeats the copy.
  Plot.scale = SatSetup.scale;
  snprintf(Plot.physunit, sizeof Plot.physunit, "%s", SatSetup.physunit);
  HpglUsfRead(Plot);
}

void SettingsSave(HWND) {
  // Settings are not written when start failed.
  if (!SatFrame.startFail) HpglUsfWrite(Plot);
}

void Created(void*) {
  // The arguments are parsed at window creation; the setup prompt is shown every time.
  PlotArguments(Plot, W.args);
  MsgBoxShow(SatWin.main, "Please do Main Setup First ...", "Initial Setup ...", MB_OK);
}

void Started() {
  Plot.scale = SatSetup.scale;
  snprintf(Plot.physunit, sizeof Plot.physunit, "%s", SatSetup.physunit);
  PlotUseStore(Plot);
  Plot.walk.status = Status;
}

SatWinProgram WinTable() {
  // Hooks not set here stay null or zero from the empty initializer.
  SatWinProgram w = {};
  w.prog = &kProg;
  w.command = Command;
  w.created = Created;
  w.host = &kHost;
  w.started = Started;
  w.settingsRead = SettingsRead;
  w.settingsSave = SettingsSave;
  w.crfRead = PlotCellListRead;
  w.busy = Busy;
  w.message = Message;
  w.leastWidth24 = 208;  // seven buttons
  w.closeRefused = CloseRefused;
  return w;
}
const SatWinProgram kWin = WinTable();

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR args, int) {
  // A null argument string becomes empty; longer ones are cut at 511 characters.
  snprintf(W.args, sizeof W.args, "%s", args ? args : "");
  return SatWinMain(instance, &kWin, &Plot);
}
