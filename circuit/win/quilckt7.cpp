// QUILCKT7.EXE: the circuit extractor's window on the common satellite
// frame's dialogs. Its settings (seven groups) and its runs are the
// platform-free engine's; this file is the windows around them.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "ckt_compare.h"
#include "ckt_compile.h"
#include "ckt_extract.h"
#include "ckt_load.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_settings.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "host.h"
#include "pacedlist.h"
#include "satframe.h"
#include "satres.h"
#include "satsetup.h"

namespace {

// Ids 12..19 match the tool bar ids in kButtons, so Command receives them as they are; the IDC_
// ids are controls inside the dialogs.
enum {
  ID_LVS = 12, ID_SETUP = 13, ID_TRACE = 14, ID_CAP = 15, ID_ANT = 16, ID_SMASH = 17, ID_OMIT = 18, ID_GO = 19,
  IDC_LIST_CELL = 1002, IDC_LAYOUT = 1005, IDC_BROWSE_PAF = 1006, IDC_BROWSE_1 = 1046, IDC_BROWSE_2 = 1047,
  IDC_DEFAULT = 1130, IDC_SINGLE = 1200, IDC_COMPARE = 20, IDC_DISPLAY1_LIST = 1093, IDC_DISPLAY2_LIST = 1092,
};

// Ten entries, matching the count 10 in kProg; Command handles ids 12..19 only and returns 0 for
// 10 and 11.
const SatButton kButtons[] = {
    {10, "Help", "MXPHELP"}, {11, "Run", "MRUN"},     {12, "LVS", "MCOMP"},   {13, "Setup", "MSETUP"},
    {14, "Trace", "MTRACE"}, {15, "Cap", "MCAP"},     {16, "Ant", "MANT1"},   {17, "Smsh", "MSMASH"},
    {18, "Omit", "MOMIT"},   {19, "Go", "MGO"},
};
// A key list that ends at once: no entries before its nullptr.
const char* const kNoKeys[] = {nullptr};

// The text here for the abort question is the same as the one AbortAsked shows.
SatProgram kProg = {
    CKT_DISPLAY_NAME, "QuilCkt7", "QUILCKT", "QUILCKTAC", "QUILCKT.HTM",
    "Max Nodes: \n  %d on a Single Cell\n\nMax Connectors:\n  25000 on a Single Cell\n  50000 Total on all Lower "
    "Cells  \n\nMax Virtual Nodes:\n  100000 Total on all Conductors  \n\nMax Cell Collection: 8190 Cells\n\nMax "
    "Objects/Cell:\n    5000000 Boxes\n    2500000 Paths\n    12500000 Vertices\n    %d Cells",
    {25000, 1000000}, kNoKeys, nullptr, nullptr, nullptr, nullptr, nullptr, kButtons, 10, &SatEditionEditor,
    "Aborting Compile ... OK ?",
};

// The frame's main window and DISPLAY1 (SatWin.display and its list) with
// the extractor's own run state.
struct Ckt7 {
  // Set in WinMain; Started copies it to SatWin.goAtStart, Created applies the tokens, and Go
  // posts WM_CLOSE after the run when it is set.
  int batch = 0;  // three tokens given: run Go and close
  // Filled once in WinMain; a longer command line is cut to 1023 characters.
  char cmdLine[1024] = "";
  // The 1-based layer pair the Cap dialog shows, kept between openings of the dialog and held
  // within 1..16.
  int capPair = 1;
};
Ckt7 App;
ckt::CktState Ckt;  // the program's one extractor state

// Returns the stored buffer itself, so a caller sees any later change to that setting.
const char* Val(int g, int s) { return Ckt.set.val[g][s]; }
// Text longer than a setting holds is cut to CKT_VALUE - 1 characters.
void SetVal(int g, int s, const char* t) { snprintf(Ckt.set.val[g][s], ckt::CKT_VALUE, "%s", t); }

// ---- host seam ----

int HostMsg(const char* text, const char* caption, int kind, int type) {
  // Error and warning kinds get fixed captions; the caller's caption is used only for HOST_CAP_OWN
  // with a non-null caption, otherwise the display name.
  const char* cap = CKT_DISPLAY_NAME;
  if (kind == HOST_CAP_ERROR) cap = "Error ...";
  if (kind == HOST_CAP_WARNING) cap = "Warning ...";
  if (kind == HOST_CAP_OWN && caption) cap = caption;
  SatRunMsgBefore();
  return MsgBoxShow(SatWin.main, text, cap, (UINT)type);
}
// The run's lines and counters are the frame's paced counters: a cell's
// stages and counts come faster than a window repaints under Wine, and the
// latest text of each shows within 50 ms and at the end.
void HostStat(const char* text) { CounterShow(500, text); }
// Progress values are dropped; the counters carry the run's state.
void HostProg(long, long) {}
// The run's polls and pauses are the frame's: a stage's pause only lets the
// pending messages through, and the Esc key is read at most once in 50 ms.
const HostOps kHost = {HostMsg, HostStat, HostProg, SatRunEscDown, SatRunPause};

// The engine's second status line, wired into Ckt.run.status2 in WinMain.
void Status2(const char* text) { CounterShow(501, text); }

// The engine's field callback: the id is the counter's own id.
void DisplayText(int id, const char* text) { CounterShow(id, text); }

// Sixteen bytes hold any int in decimal with its sign.
void SetNum(int id, int v) {
  char b[16];
  snprintf(b, sizeof b, "%d", v);
  CounterShow(id, b);
}

// The counters of a cell just extracted.
void CountersShow(ckt::CktState& st, int32_t, int isMain) {
  // With no progress dialog open there is nowhere to show the counts.
  if (!SatWin.display) return;
  const ckt::CktNodes& n = st.nodes;
  // Direct pins count with real ones in the total on row 520.
  int real = n.pinReal + n.pinDirect;
  // The node row counts distinct node names by kind.
  const ckt::CktCompile& k = st.compile;
  // Rows 510..514 are devices and node kinds, with 514 their sum: kinds 3, 2 and 1 show 6.
  SetNum(510, n.devices);
  SetNum(511, k.kindReal);
  SetNum(512, k.kindVirtual);
  SetNum(513, k.kindSymbol);
  SetNum(514, k.kindReal + k.kindVirtual + k.kindSymbol);
  SetNum(515, n.devCount);
  SetNum(516, n.pinReal);
  SetNum(517, n.pinDirect);
  SetNum(518, n.pinVirtual);
  SetNum(519, n.pinSymbol);
  SetNum(520, real + n.pinVirtual + n.pinSymbol);
  // Counter 1099 labels the rows for the main cell or a subcircuit.
  CounterShow(1099, isMain ? "Main Cell Nodes" : "Subcircuit Nodes");
  char b[40];
  snprintf(b, sizeof b, "Level Depth is %d", n.levelDepth);
  CounterShow(804, b);
  // The counts come from the program's one state Ckt, not from st.
  snprintf(b, sizeof b, "%d Warnings  %d Errors", Ckt.run.warnCount, Ckt.run.errCount);
  CounterShow(805, b);
}

// DISPLAY1's list, filled through the frame's paced list.
void ListAdd(const char* text) { PacedListAdd(SatWin.displayList, text); }
void ListClear() { PacedListClear(SatWin.displayList); }

// ---- dialogs ----

struct Field {
  int id, group, slot;
  // Any kind other than 'e' is handled as a check box.
  char kind;  // 'e' edit, 'c' check box
};

// A check box is checked only when its value starts with 'Y'; an empty or other value leaves it
// unchecked.
void FieldsInit(HWND d, const Field* f, int n) {
  for (int i = 0; i < n; i++) {
    if (f[i].kind == 'e') SetDlgItemTextA(d, f[i].id, Val(f[i].group, f[i].slot));
    else CheckDlgButton(d, f[i].id, Val(f[i].group, f[i].slot)[0] == 'Y' ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Edits are read straight into the setting's buffer, cut to CKT_VALUE; check boxes store "Y" or
// "N".
void FieldsStore(HWND d, const Field* f, int n) {
  for (int i = 0; i < n; i++) {
    if (f[i].kind == 'e')
      GetDlgItemTextA(d, f[i].id, Ckt.set.val[f[i].group][f[i].slot], ckt::CKT_VALUE);
    else
      SetVal(f[i].group, f[i].slot, IsDlgButtonChecked(d, f[i].id) == BST_CHECKED ? "Y" : "N");
  }
}

int Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// Group 0, slot n on control 100 + n: edits for 0..9 and 28..31, check boxes for 10..27.
const Field kMain[] = {
    {100, 0, 0, 'e'},  {101, 0, 1, 'e'},  {102, 0, 2, 'e'},  {103, 0, 3, 'e'},  {104, 0, 4, 'e'},
    {105, 0, 5, 'e'},  {106, 0, 6, 'e'},  {107, 0, 7, 'e'},  {108, 0, 8, 'e'},  {109, 0, 9, 'e'},
    {110, 0, 10, 'c'}, {111, 0, 11, 'c'}, {112, 0, 12, 'c'}, {113, 0, 13, 'c'}, {114, 0, 14, 'c'},
    {115, 0, 15, 'c'}, {116, 0, 16, 'c'}, {117, 0, 17, 'c'}, {118, 0, 18, 'c'}, {119, 0, 19, 'c'},
    {120, 0, 20, 'c'}, {121, 0, 21, 'c'}, {122, 0, 22, 'c'}, {123, 0, 23, 'c'}, {124, 0, 24, 'c'},
    {125, 0, 25, 'c'}, {126, 0, 26, 'c'}, {127, 0, 27, 'c'}, {128, 0, 28, 'e'}, {129, 0, 29, 'e'},
    {130, 0, 30, 'e'}, {131, 0, 31, 'e'},
};

// Boxes 124 and 125 are usable only while 122 or 123 is checked; 129 is usable only while 127 is
// unchecked.
void MainEnables(HWND d) {
  BOOL script = Checked(d, 122) || Checked(d, 123);
  EnableWindow(GetDlgItem(d, 124), script);
  EnableWindow(GetDlgItem(d, 125), script);
  EnableWindow(GetDlgItem(d, 129), !Checked(d, 127));
}

// The frame's open dialog, the chosen file kept as the settings keep it.
void Browse(HWND d, int target, const char* filter, const char* title) {
  // A cancelled open dialog leaves the edit untouched.
  if (!SatBrowse(d, target, filter, title)) return;
  char file[SAT_PATH_SIZE];
  GetDlgItemTextA(d, target, file, sizeof file);
  char cut[ckt::CKT_VALUE];
  // The fixed path is cut to the setting's size, so the edit never shows more than FieldsStore can
  // keep.
  snprintf(cut, sizeof cut, "%s", ckt::PathFix(file));
  SetDlgItemTextA(d, target, cut);
}

INT_PTR CALLBACK MainSetupProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  const int n = sizeof kMain / sizeof kMain[0];
  // Whatever SatDlgCancel takes ends the message here, before any field is stored.
  if (SatDlgCancel(d, msg, wp)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      FieldsInit(d, kMain, n);
      // Read after FieldsInit has set box 115: IDC_SINGLE shows its opposite, as IDC_LAYOUT does
      // for 126 below.
      CheckDlgButton(d, IDC_SINGLE, Checked(d, 115) ? BST_UNCHECKED : BST_CHECKED);
      CheckDlgButton(d, IDC_LAYOUT, Checked(d, 126) ? BST_UNCHECKED : BST_CHECKED);
      MainEnables(d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        // These three boxes decide the enables, so each change re-runs MainEnables.
        case 122: case 123: case 127:
          MainEnables(d);
          return TRUE;
        // Default checks 122, 123 and 127 and clears 124 and 125.
        case IDC_DEFAULT:
          CheckDlgButton(d, 122, BST_CHECKED);
          CheckDlgButton(d, 123, BST_CHECKED);
          CheckDlgButton(d, 127, BST_CHECKED);
          CheckDlgButton(d, 124, BST_UNCHECKED);
          CheckDlgButton(d, 125, BST_UNCHECKED);
          MainEnables(d);
          return TRUE;
        case IDC_LIST_CELL:
          // Only a result of 1 from the list dialog puts SatFrame.shared into edit 100.
          if (DialogBoxParamA(SatWin.inst, "ANYLIST", d, AnyListProc, 0) == 1) SetDlgItemTextA(d, 100, SatFrame.shared);
          return TRUE;
        case IDC_BROWSE_PAF:
          Browse(d, 101, "Alias Files (*.paf)\0*.paf\0All Files (*.*)\0*.*\0", "Alias File Select");
          return TRUE;
        case IDC_BROWSE_1:
          Browse(d, 102, "Header Files (*.hdr)\0*.hdr\0All Files (*.*)\0*.*\0", "Header File Select");
          return TRUE;
        case IDC_BROWSE_2:
          Browse(d, 103, "Footer Files (*.ftr)\0*.ftr\0All Files (*.*)\0*.*\0", "Footer File Select");
          return TRUE;
        case IDOK:
          // With both script boxes off, 124 and 125 are cleared so that their disabled boxes store
          // "N".
          if (!Checked(d, 122) && !Checked(d, 123)) {
            CheckDlgButton(d, 124, BST_UNCHECKED);
            CheckDlgButton(d, 125, BST_UNCHECKED);
          }
          FieldsStore(d, kMain, n);
          // Fields are stored first, then group 0 is applied with its check on.
          ckt::SetupApply(Ckt, ckt::GRP_MAIN, 1);
          EndDialog(d, 1);
          return TRUE;
      }
      // Other commands go back unhandled.
      return FALSE;
  }
  return FALSE;
}

// Dialogs that are a table of fields with OK and Cancel, and for the name
// lists a List button filling the first empty edit.
struct TableDlg {
  const Field* fields;
  int count;
  int group;
  // Both ids bound an inclusive range of edits searched by List.
  int firstName, lastName;  // name edits for List, 0 when none
};

// Array sizes match the counts TablesInit fills and g_tables gives.
Field g_trace[23], g_ant[19], g_smash[32], g_omit[21], g_lvs[5];
TableDlg g_tables[5];

INT_PTR CALLBACK TableProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  // The table comes from DWLP_USER, which WM_INITDIALOG sets from the DialogBoxParamA argument.
  const TableDlg* t = (const TableDlg*)GetWindowLongPtrA(d, DWLP_USER);
  // A WM_COMMAND arriving before the table is stored is ignored, since t would be null.
  if (msg == WM_COMMAND && !t) return FALSE;
  if (SatDlgCancel(d, msg, wp)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(d, DWLP_USER, lp);
      t = (const TableDlg*)lp;
      FieldsInit(d, t->fields, t->count);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_LIST_CELL:
          // firstName 0 means the dialog has no name edits, so List does nothing there.
          if (t->firstName && DialogBoxParamA(SatWin.inst, "ANYLIST", d, AnyListProc, 0) == 1) {
            for (int id = t->firstName; id <= t->lastName; id++) {
              char buf[8];
              // Only an empty edit reads 0 characters; the name goes into the first one, and if
              // all are full nothing changes.
              if (GetDlgItemTextA(d, id, buf, sizeof buf) == 0) {
                SetDlgItemTextA(d, id, SatFrame.shared);
                break;
              }
            }
          }
          return TRUE;
        case IDC_BROWSE_1:
          // Edits 200 and 201 are the first two LVS edits, group 1 slots 0 and 1.
          Browse(d, 200, "NOD Files (*.nod)\0*.nod\0All Files (*.*)\0*.*\0", "NOD File Select");
          return TRUE;
        case IDC_BROWSE_2:
          Browse(d, 201, "NOD Files (*.nod)\0*.nod\0All Files (*.*)\0*.*\0", "NOD File Select");
          return TRUE;
        case IDOK:
        // Compare stores and applies like OK but ends with 2, which Command takes to start
        // NodeCompare.
        case IDC_COMPARE:
          FieldsStore(d, t->fields, t->count);
          ckt::SetupApply(Ckt, t->group, 1);
          EndDialog(d, LOWORD(wp) == IDC_COMPARE ? 2 : 1);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Groups 0 and 3 are absent here: the main and Cap dialogs have their own procedures.
void TablesInit() {
  for (int i = 0; i < 5; i++) g_lvs[i] = Field{200 + i, 1, i, 'e'};
  for (int i = 0; i < 23; i++) g_trace[i] = Field{300 + i, 2, i, 'e'};
  // Ant's first two fields are check boxes; slots 2..18 are edits on 2002..2018.
  g_ant[0] = Field{2000, 4, 0, 'c'};
  g_ant[1] = Field{2001, 4, 1, 'c'};
  for (int i = 2; i < 19; i++) g_ant[i] = Field{2000 + i, 4, i, 'e'};
  for (int i = 0; i < 32; i++) g_smash[i] = Field{700 + i, 5, i, 'e'};
  for (int i = 0; i < 20; i++) g_omit[i] = Field{1100 + i, 6, i, 'e'};
  // Omit's last field is a check box on 1150, apart from its edits 1100..1119.
  g_omit[20] = Field{1150, 6, 20, 'c'};
  g_tables[0] = TableDlg{g_lvs, 5, 1, 0, 0};
  g_tables[1] = TableDlg{g_trace, 23, 2, 0, 0};
  g_tables[2] = TableDlg{g_ant, 19, 4, 0, 0};
  // Smash's List range covers all 32 of its edits; Omit's covers its 20 edits only.
  g_tables[3] = TableDlg{g_smash, 32, 5, 700, 731};
  g_tables[4] = TableDlg{g_omit, 21, 6, 1100, 1119};
}

// The four values of a layer pair: edits 3010..3013, slots of sixteen each.
const int kCapFirstSlot[4] = {2, 18, 34, 50};

void CapShowPair(HWND d) {
  // Zero-based index of the shown pair.
  int n = App.capPair - 1;
  char num[8];
  snprintf(num, sizeof num, "%d", App.capPair);
  SetDlgItemTextA(d, 3100, num);
  for (int k = 0; k < 4; k++) SetDlgItemTextA(d, 3010 + k, Val(3, kCapFirstSlot[k] + n));
}

// Writes the edits back into the shown pair's slots; it must run before capPair changes or the
// edits are lost.
void CapStorePair(HWND d) {
  int n = App.capPair - 1;
  for (int k = 0; k < 4; k++) GetDlgItemTextA(d, 3010 + k, Ckt.set.val[3][kCapFirstSlot[k] + n], ckt::CKT_VALUE);
}

INT_PTR CALLBACK CapProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (SatDlgCancel(d, msg, wp)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: {
      const char* u = Val(3, 0);
      // "fF" gives 1, "aF" gives 2, anything else 0, case ignored; radio 3000 + unit is checked.
      int unit = strcasecmp(u, "fF") == 0 ? 1 : strcasecmp(u, "aF") == 0 ? 2 : 0;
      CheckRadioButton(d, 3000, 3002, 3000 + unit);
      // Bits 0..2 of capFlags check boxes 3003..3005.
      for (int b = 0; b < 3; b++) CheckDlgButton(d, 3003 + b, (Ckt.set.capFlags >> b) & 1 ? BST_CHECKED : BST_UNCHECKED);
      CapShowPair(d);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        // 3101 steps back and 3102 forward; at pair 1 a step back stores and shows pair 1 again.
        case 3101:
        case 3102:
          CapStorePair(d);
          App.capPair += LOWORD(wp) == 3101 ? -1 : 1;
          if (App.capPair < 1) App.capPair = 1;
          if (App.capPair > 16) App.capPair = 16;
          CapShowPair(d);
          return TRUE;
        case IDOK: {
          CapStorePair(d);
          SetVal(3, 0, Checked(d, 3001) ? "fF" : Checked(d, 3002) ? "aF" : "pF");
          char n[8];
          // Each box adds its bit: 3003 and 3005 checked give 1 | 4 = 5, stored as "5".
          snprintf(n, sizeof n, "%d", Checked(d, 3003) | Checked(d, 3004) << 1 | Checked(d, 3005) << 2);
          SetVal(3, 1, n);
          ckt::SetupApply(Ckt, ckt::GRP_CAP, 1);
          EndDialog(d, 1);
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

// ---- progress dialogs ----

int AbortAsked(HWND d) { return MsgBoxShow(d, "Aborting Compile ... OK ?", CKT_DISPLAY_NAME, MB_YESNO) == IDYES; }

// The progress dialog is gone and the run may not go on.
void CompileDisplayEnd(HWND d) {
  // d may be null; the fields are cleared and the abort flag set all the same.
  if (d) DestroyWindow(d);
  SatWin.display = nullptr;
  SatWin.displayList = nullptr;
  // The abort flag also ends CloseRefused's refusal.
  Ckt.run.abortFlag = 1;
}

INT_PTR CALLBACK CompileDisplayProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // Set during creation, so SatWin.display is known when CreateDialogParamA returns; Go tests
      // it straight after.
      SatWin.display = d;
      SatWin.displayList = GetDlgItem(d, IDC_DISPLAY1_LIST);
      return TRUE;
    case WM_CLOSE:
      // Closing the window ends it at once after the question; Cancel below only sets the flag and
      // leaves the window to Go.
      if (AbortAsked(d)) CompileDisplayEnd(d);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        if (AbortAsked(d)) Ckt.run.abortFlag = 1;
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void Go(HWND main) {
  CreateDialogParamA(SatWin.inst, "DISPLAY1", main, CompileDisplayProc, 0);
  // A null display means the dialog failed, so the run ends without compiling.
  if (!SatWin.display) {
    HostError("Unable to Show the Progress Dialog");
    SatRunEnded(0);
    return;
  }
  ShowWindow(SatWin.display, SW_SHOWNORMAL);
  SetFocus(SatWin.display);
  SetWindowTextA(SatWin.display, "Compiling ...");
  // The S_SCH flag picks the rules line.
  SetDlgItemTextA(SatWin.display, 800, Ckt.set.flag[ckt::S_SCH] ? "Using Schematic Rules" : "Using Layout Rules");
  SatRunPaceStart();
  // Blocks until the compile ends; the dialog's messages are handled by the host's pause and Esc
  // polls.
  int result = ckt::CompileRun(Ckt);
  ShowWindow(main, SW_RESTORE);
  char counts[64];
  snprintf(counts, sizeof counts, "%d Warnings  %d Errors", Ckt.run.warnCount, Ckt.run.errCount);
  // Shown again after the run so the final counts stand.
  CounterShow(805, counts);
  ckt::CompileFinish(Ckt, result, App.batch);
  // Files that could not be put in place end the run there. A compile that
  // went on past its errors wrote a circuit that is not the layout's: as a
  // compiler's, its status says so (warnings do not).
  SatRunEnded(result && !Ckt.run.abortFlag && Ckt.run.errCount == 0);
  SatRunPaceEnd();
  // The stores are freed before the progress window goes.
  ckt::StoreFreeAll(Ckt);
  CompileDisplayEnd(SatWin.display);
  // A batch run closes the main window once its run is over.
  if (App.batch) PostMessageA(main, WM_CLOSE, 0, 0);
}

// ---- node-list compare window ----

HWND g_display2 = nullptr, g_display2List = nullptr;

// The globals are set on creation and cleared when the window closes, as NodeCompare also does.
INT_PTR CALLBACK CompareDisplayProc(HWND d, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_display2 = d;
      g_display2List = GetDlgItem(d, IDC_DISPLAY2_LIST);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(d);
      g_display2 = nullptr;
      g_display2List = nullptr;
      return TRUE;
  }
  return FALSE;
}

void CompareListAdd(const char* text) { PacedListAdd(g_display2List, text); }

// The compare runs whether or not DISPLAY2 opened.
void NodeCompare(HWND main) {
  CreateDialogParamA(SatWin.inst, "DISPLAY2", main, CompareDisplayProc, 0);
  SatRunPaceStart();
  ckt::AbortPoll(Ckt, 10);
  if (g_display2) ShowWindow(g_display2, SW_SHOWNORMAL);
  int result = ckt::NodeCompareRun(Ckt);
  SatRunEnded(result);
  ShowWindow(main, SW_RESTORE);
  char text[64];
  // The result picks the text; either way the compare's error count is given.
  snprintf(text, sizeof text, result ? "Compare Finished ... %d Errors" : "Aborted ... %d Errors", Ckt.compare.errors);
  ckt::ErrLogBox(Ckt, text);
  SatRunPaceEnd();
  // The window lasts until after the error box.
  if (g_display2) DestroyWindow(g_display2);
  g_display2 = nullptr;
  g_display2List = nullptr;
}

// Fixed figures only; nothing is measured at run time.
void ShowMemory(HWND main) {
  char text[300];
  snprintf(text, sizeof text,
           "Object Record Size:\n    Box %d  Pth %d  Vtx %d  Cel %d\n\nObject Records per Block:\n    Box %d  Pth %d  Vtx %d  "
           "Cel %d",
           24, 16, 16, 12, 341, 512, 512, 682);
  MsgBoxShow(main, text, "Memory Diagnostic Information", 0);
}

// ---- main window: the frame's, with the extractor's settings and run ----

void SettingsSave(HWND hwnd) {
  // The window's edges are stored as decimal text in group 0.
  RECT r;
  if (GetWindowRect(hwnd, &r)) {
    char b[16];
    snprintf(b, sizeof b, "%ld", (long)r.left);
    SetVal(0, ckt::S_LFT, b);
    snprintf(b, sizeof b, "%ld", (long)r.top);
    SetVal(0, ckt::S_TOP, b);
    snprintf(b, sizeof b, "%ld", (long)r.right);
    SetVal(0, ckt::S_RGT, b);
    snprintf(b, sizeof b, "%ld", (long)r.bottom);
    SetVal(0, ckt::S_BOT, b);
  }
  // A start that failed writes no settings file.
  if (!SatFrame.startFail) {
    for (int i = 0; i < 16; i++) {
      // Sixteen recent entries each way, copied to 260-character slots.
      snprintf(Ckt.set.rdp[i], 260, "%s", SatFrame.recentApp[i]);
      snprintf(Ckt.set.rdf[i], 260, "%s", SatFrame.recentFile[i]);
    }
    ckt::UsfWrite(Ckt, "QuilCkt.usf");
  }
}

// Returns 1 for a handled id and 0 otherwise.
int Command(void*, HWND hwnd, int id) {
  switch (id) {
    case ID_LVS:
      // Only a result of 2, from the Compare button, runs the node compare.
      if (DialogBoxParamA(SatWin.inst, "LVSSETUP", hwnd, TableProc, (LPARAM)&g_tables[0]) == 2) NodeCompare(hwnd);
      return 1;
    case ID_SETUP:
      DialogBoxParamA(SatWin.inst, "MAINSETUP", hwnd, MainSetupProc, 0);
      return 1;
    case ID_TRACE:
      DialogBoxParamA(SatWin.inst, "TRACE", hwnd, TableProc, (LPARAM)&g_tables[1]);
      return 1;
    case ID_CAP:
      DialogBoxParamA(SatWin.inst, "CAP", hwnd, CapProc, 0);
      return 1;
    case ID_ANT:
      DialogBoxParamA(SatWin.inst, "ANT", hwnd, TableProc, (LPARAM)&g_tables[2]);
      return 1;
    case ID_SMASH:
      DialogBoxParamA(SatWin.inst, "SMASH", hwnd, TableProc, (LPARAM)&g_tables[3]);
      return 1;
    case ID_OMIT:
      DialogBoxParamA(SatWin.inst, "OMIT", hwnd, TableProc, (LPARAM)&g_tables[4]);
      return 1;
    case ID_GO:
      Go(hwnd);
      return 1;
  }
  return 0;
}

int Message(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
  // Only WM_CHAR code 4 (Ctrl+D) is taken; everything else goes back to the frame.
  if (msg != WM_CHAR || wp != 4) return 0;
  ShowMemory(hwnd);
  return 1;
}

// The extractor's own main setup reader decides whether the start failed.
void Started() {
  // The screen size is given before the main settings are read.
  Ckt.set.screenW = SatWin.fullW;
  Ckt.set.screenH = SatWin.fullH;
  // Any nonzero result from the reader is a failed start and sets the abort flag.
  SatFrame.startFail = ckt::UsfMainRead(Ckt, "QUIL7.USF") ? 1 : 0;
  if (SatFrame.startFail) Ckt.run.abortFlag = 1;
  // A batch run starts its Go at once.
  SatWin.goAtStart = App.batch;
}

// The engine's cell reference file, then the frame's cell list for ANYLIST.
int CrfRead() {
  // When the engine's read fails, the frame's list is not read.
  if (ckt::CrfRead(Ckt)) {
    Ckt.run.abortFlag = 1;
    return 1;
  }
  SatCrfRead();
  return 0;
}

// The reverse of SettingsSave's copy: the engine's lists fill the frame's recent entries.
void SettingsRead() {
  ckt::UsfRead(Ckt, "QuilCkt.usf");
  for (int i = 0; i < 16; i++) {
    snprintf(SatFrame.recentApp[i], SAT_PATH_SIZE, "%s", Ckt.set.rdp[i]);
    snprintf(SatFrame.recentFile[i], SAT_PATH_SIZE, "%s", Ckt.set.rdf[i]);
  }
}

// Only a batch start applies its tokens: group 0 without its check, then saved.
void Created(void*) {
  if (!App.batch) return;
  ckt::SetupBatchTokens(Ckt, App.cmdLine);
  ckt::SetupApply(Ckt, ckt::GRP_MAIN, 0);
  ckt::UsfWrite(Ckt, "QuilCkt.usf");
}

// Ten buttons: the window is as wide as the tool bar needs.
void Placed(HWND main) {
  RECT r, g;
  GetWindowRect(main, &r);
  // 40 when there is no tool bar or Go button to measure.
  int goW = 40;
  HWND go = SatWin.toolbar ? GetDlgItem(SatWin.toolbar, ID_GO) : nullptr;
  if (go && GetWindowRect(go, &g)) goW = g.right - g.left;
  // With goW 24 this gives 284; with goW 40, 11360 / 24 = 473.
  int width = goW * 284 / 24;
  // Title text plus the Go button and four caption buttons' widths.
  int byTitle = goW + (int)strlen(SatWin.title) * SatWin.charW + 4 * SatWin.capBtnW;
  if (byTitle > width) width = byTitle;
  if (SatToolbarWidth() > width) width = SatToolbarWidth();
  int x = 3 * SatWin.frameW, y = r.top;
  // A saved place is used only when left and top are positive and right exceeds left; the height
  // stays the window's own.
  if (Ckt.set.winLeft > 0 && Ckt.set.winTop > 0 && Ckt.set.winRight > Ckt.set.winLeft) {
    x = Ckt.set.winLeft;
    y = Ckt.set.winTop;
    width = Ckt.set.winRight - Ckt.set.winLeft;
  }
  // Moved without a repaint.
  MoveWindow(main, x, y, width, r.bottom - r.top, FALSE);
}

// Closing is refused while a progress or compare window is open and no abort is set.
int CloseRefused(HWND, UINT) { return (SatWin.display || g_display2) && !Ckt.run.abortFlag; }

void Ended() { ckt::StoreFreeAll(Ckt); }

// Blanks and tabs separate tokens, so "a  b\tc" counts 3; quotes are not treated apart.
int CountTokens(const char* s) {
  int n = 0;
  while (*s) {
    while (*s == ' ' || *s == '\t') s++;
    if (!*s) break;
    n++;
    while (*s && *s != ' ' && *s != '\t') s++;
  }
  return n;
}

SatWinProgram WinTable() {
  // Callbacks left unset stay null.
  SatWinProgram w = {};
  w.prog = &kProg;
  w.command = Command;
  w.created = Created;
  w.host = &kHost;
  w.started = Started;
  w.crfRead = CrfRead;
  w.settingsRead = SettingsRead;
  w.settingsSave = SettingsSave;
  w.placed = Placed;
  w.message = Message;
  w.closeRefused = CloseRefused;
  w.ended = Ended;
  return w;
}
const SatWinProgram kWin = WinTable();

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  ckt::CktRunReset(Ckt);
  ckt::StoreReset(Ckt);
  ckt::SetupDefaults(Ckt);  // the working variables are valid before any file is read
  // The callbacks below must be set before SatWinMain starts any run.
  Ckt.run.pollEverySecond = 1;
  Ckt.run.listAdd = ListAdd;
  Ckt.run.listClear = ListClear;
  Ckt.run.status2 = Status2;
  Ckt.run.field = DisplayText;
  Ckt.compare.listAdd = CompareListAdd;
  // Each extracted cell's counts reach the progress window through CountersShow.
  Ckt.extract.cellDone = CountersShow;
  ckt::NodesReset(Ckt);
  // Must come before the window exists, since Command hands g_tables to the table dialogs.
  TablesInit();
  // A null command line is taken as empty.
  snprintf(App.cmdLine, sizeof App.cmdLine, "%s", cmdLine ? cmdLine : "");
  // Three or more tokens make a batch run.
  App.batch = CountTokens(App.cmdLine) >= 3;
  return SatWinMain(instance, &kWin, &Ckt);
}
