/*
 * Info, Font and Cnfg each act only when called at step 0, and each ends through OneShotEnd.
 * InfoReport walks the store three times: selected boxes, then selected paths and texts, then,
 * when Cell.rank is 2 or more, selected level-0 instances. It shows one message per object and
 * stops at the first Cancel. Font takes a file name from the line's arguments or from the FONT
 * dialog, stores it in MainSetup.tffname and rereads the font before redrawing. Cnfg runs the CNFG
 * dialog and then writes the setup file.
 */
#include "cmdinfo.h"

#include <cstdio>
#include <cstring>

#include "celltable.h"
#include "cmdengine.h"
#include "font.h"
#include "host.h"
#include "mainsetup.h"
#include "panes.h"
#include "pending.h"
#include "redraw.h"
#include "store.h"
#include "view.h"

namespace {

// Database units to physical units; a scale of 0 or less counts as 1, so the division never
// divides by zero. Example: with scale 1000, the value 2500 shows as 2.5.
double Phys(double v) { return v / (MainSetup.scale > 0 ? MainSetup.scale : 1.0); }

int Layer(int32_t flags) { return (int)((uint32_t)flags & FLAG_LAYER_MASK); }

// 1 to go on, 0 when the user pressed Cancel.
int Show(const char* text) { return HostMsgBox(text, "Info", HOST_CAP_OWN, HOST_OKCANCEL) != HOST_IDCANCEL; }

// Moving the step off 0 before CmdDone means any later call of these handlers returns at once
// instead of acting again.
void OneShotEnd(CmdEngineState& st) {
  View.step = 5;
  CmdDone(st, st.mode);
}

}  // namespace

long InfoReport() {
  char text[400];
  long shown = 0;
  for (int32_t b = 1; b <= Store.boxCount; ++b) {
    const int32_t* q = StoreBoxRec(b);
    // Word 0 holds the layer bits together with the selection flags; a missing record is skipped
    // rather than shown.
    if (!q || !(q[0] & BOX_SEL_ALL)) continue;
    snprintf(text, sizeof text, "Box  #%d   Layr= %s (%d)   X=%.*g   Y=%.*g", (int)b, LyrName(Layer(q[0])),
             Layer(q[0]), 9, Phys(q[1]), 9, Phys(q[2]));
    ++shown;
    if (!Show(text)) return shown;
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t* r = StorePathRec(p);
    if (!r || !(r[0] & PATH_SELECTED)) continue;
    // Word 2 is the path's first vertex; outside 1..vertexCount there is no vertex, and X and Y
    // are shown as 0.
    const int32_t* v = r[2] > 0 && r[2] <= Store.vertexCount ? StoreVertexRec(r[2]) : nullptr;
    snprintf(text, sizeof text, "Path/Text  #%d   Layr= %s (%d)   Wdth/Size=%.*g   X=%.*g   Y=%.*g", (int)p,
             LyrName(Layer(r[0])), Layer(r[0]), 9, Phys(r[1]), 9, Phys(v ? v[1] : 0), 9, Phys(v ? v[2] : 0));
    ++shown;
    if (!Show(text)) return shown;
  }
  if (Cell.rank >= 2)
    for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
      const int32_t* c = StoreCellRec(0, i);
      if (!c || !(c[0] & INST_SELECTED)) continue;
      // The instance is pushed at level 0 before LevelPosText forms the position text for level 0.
      LevelPush(0, i);
      const int cell = (int)(c[0] & INST_CELL_MASK);
      char label[80], pos[120];
      // An instance of a cell the table does not hold is named as such,
      // never looked up.
      if (CellEntryOf(cell))
        CellInfoLabel(label, sizeof label, cell, (int)i);
      else
        snprintf(label, sizeof label, "(Not in the Drawing) #%d", (int)i);
      LevelPosText(pos, sizeof pos, 0);
      snprintf(text, sizeof text, "Cell %s   %s", label, pos);
      ++shown;
      if (!Show(text)) return shown;
    }
  return shown;
}

void HandlerInfo(CmdEngineState& st) {
  if (View.step != 0) return;
  InfoReport();
  OneShotEnd(st);
}

void HandlerFont(CmdEngineState& st) {
  if (View.step != 0) return;
  // The buffer is as large as tffname, so copying a name back into it can never be cut short.
  char name[sizeof MainSetup.tffname];
  snprintf(name, sizeof name, "%s", MainSetup.tffname);
  if (LineArgsGiven(st)) {
    // font FILE: the rest of the line names the file.
    const char* p = st.lineArgs;
    while (*p == ' ' || *p == '\t') ++p;
    size_t n = strlen(p);
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
    // A name that is empty after trimming, or too long for the buffer, stops the script after this
    // line.
    if (n == 0 || n >= sizeof name) {
      HostError("Font needs the Name of a Font File");
      st.scriptStop = 1;
      OneShotEnd(st);
      return;
    }
    memcpy(name, p, n);
    name[n] = '\0';
  } else if (!CmdShell.fontDialog) {
    CmdNotAvailable(st, st.current);
    OneShotEnd(st);
    return;
  } else if (!CmdShell.fontDialog(name, sizeof name) || !name[0]) {
    OneShotEnd(st);
    return;
  }
  snprintf(MainSetup.tffname, sizeof MainSetup.tffname, "%s", name);
  TffRead();
  CmdRedrawAll();
  OneShotEnd(st);
}

void HandlerCnfg(CmdEngineState& st) {
  if (View.step != 0) return;
  if (!CmdShell.cnfgDialog) {
    CmdNotAvailable(st, st.current);
    OneShotEnd(st);
    return;
  }
  // The dialog's result is ignored: the file is written whatever the user pressed.
  CmdShell.cnfgDialog();
  // Written whether or not anything changed: the file always holds what
  // the dialog showed.
  if (!MainSetupWrite()) HostError("Unable to Write QUIL7.USF File ... Unknown Reason");
  OneShotEnd(st);
}
