#include <cstdio>
#include <cstring>
#include <ctime>

#include "drc_store.h"
#include "host.h"
#include "outgate.h"
#include "q7tlcrw.h"
#include "plot.h"
#include "satlib.h"
#include "satsetup.h"
#include "satutil.h"

PlotState::PlotState() {
  PlotSettingsReset(*this);
  // The defaults applied, so a first Go without a settings file has a font
  // and a paper area.
  ParamsApply(*this);
  PaperApply(*this);
  LayerTableBuild(*this);
  SetupApply(*this);
  out.clipped = 0;
  out.clipWarned = 0;
}

PlotState::~PlotState() {
  TextDrop(&out.f);
}

namespace {
int StoreOutOfMemory() { return TlcStore.oomFlag; }
}  // namespace

void PlotUseStore(PlotState& st) {
  TlcStore.textMode = 0;  // texts are plotted
  st.walk.cw.src = DrcStoreSourceAll();
  st.walk.oom = StoreOutOfMemory;
}

int PlotCellListRead() { return SatCrfReadAs("QUIL7.CRF File Error ... Keeping Valid Cells"); }

int PlotSetupCheck(PlotState& st) {
  if (!st.setupChanged) return 0;
  HostMsgBox("??? ... Please do Main Setup Again", "Setup Changed ...", HOST_CAP_OWN, HOST_OK);
  return 1;
}

namespace {

void Status(PlotState& st, int id, const char* text) {
  if (st.walk.status) st.walk.status(id, text);
}

// A write or the close of the stream failed: the run stops, naming it.
void WriteFailed(PlotState& st) {
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text, "Unable to Write to Plotter or Plot File %s", st.out.name);
  st.abortFlag = 1;
  HostMsgBox(text, nullptr, HOST_CAP_ERROR, HOST_OK);
}

}  // namespace

int PlotRun(PlotState& st) {
  PlotWalk& w = st.walk;
  st.abortFlag = 0;
  if (SettingsRefuse()) {
    st.abortFlag = 1;
    return 0;
  }
  st.out.failed = 0;
  w.firstPass = 1;
  w.loaded[0] = '\0';  // files may have changed since the last run
  w.missingNoted = 0;
  w.readFailed = 0;
  w.badCells.clear();
  w.cellKnown.clear();  // the cell list is read again for every run
  w.objects = 0;
  st.out.pen = 0;
  st.out.clipped = 0;
  st.startSeconds = (double)time(nullptr);
  // The geometry of the settings as they are now, whatever dialogs were
  // closed how.
  if (PlotGeometry(st) != 0 || !st.geom.valid) {
    st.abortFlag = 1;
    return 0;
  }
  w.mainIndex = GetCinfo(st.set.v[PK_CLN]);
  if (!w.mainIndex) {
    st.abortFlag = 1;
    HostMsgBox("Cell to Plot is Missing ... Can't Continue", nullptr, HOST_CAP_ERROR, HOST_OK);
    return 0;
  }
  // A cell placed inside itself is refused, named, before anything is
  // written: a window may cut the recursion off, but the hierarchy is
  // broken all the same.
  {
    char cycle[300];
    std::vector<int> unread;
    int found = w.cw.src ? CwSourceCycle(w.cw.src, w.mainIndex, cycle, sizeof cycle, &unread) : 0;
    for (int cell : unread)
      if (cell >= 1 && cell <= Cells.count) w.badCells.insert(Cells.cell[cell].name);
    if (found == 1) {
      st.abortFlag = 1;
      HostMsgBox(cycle, nullptr, HOST_CAP_ERROR, HOST_OK);
      return 0;
    }
  }
  snprintf(st.out.name, sizeof st.out.name, "%s", st.set.plotFile);
  if (!st.out.capture) {
    // Through the output gate: never a drawing file or a file the run reads,
    // and a plot file whole or not at all (a port is written straight).
    // A plot is megabytes written a command at a time: a text file of
    // large writes (HP-GL has no line ends; the bytes are a text stream's).
    st.out.f = TextOpen(st.out.name, GATE_REPORT_OR_PORT);
    if (!st.out.f) {
      HostMsgBox("Unable to Open Plotter or Plot File!", nullptr, HOST_CAP_ERROR, HOST_OK);
      HostPause(20);
      return 0;
    }
  }
  HeaderWrite(st);
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text, "Plotting Main Cell %s ...", st.set.v[PK_CLN]);
  Status(st, 503, text);
  // The records of layers no pass plots are read but need not be kept: a
  // cell read once serves every pass all the same.
  const CwCellSource* src = w.cw.src;
  unsigned char plotted[512] = {};
  for (int L = 1; L <= 256; ++L) plotted[L] = LayerPlotted(st, L) ? 1 : 0;
  if (src && src->onlyLayers) src->onlyLayers(src->ctx, plotted);
  // What each cell draws, learnt once for every pass: a placement is passed
  // by on it, never on the cell list's extents or counts alone.
  CwForget(w.cw);
  for (int cell = 1; cell <= Cells.count; ++cell)
    if (w.badCells.count(Cells.cell[cell].name)) w.cw.unread.insert(cell);
  CwLearn(w.cw, w.mainIndex);
  for (int cell : w.cw.unread)
    if (cell >= 1 && cell <= Cells.count) w.badCells.insert(Cells.cell[cell].name);
  for (int L = 1; L <= 256; ++L) {
    if (st.abortFlag || st.out.failed || (w.oom && w.oom())) break;
    if (!plotted[L]) continue;
    st.out.lastX = st.out.lastY = 0;
    int row = LayerRow(st, L);
    const PlotLayerRow& r = st.set.rows[row];
    st.out.wantPen = r.pen;
    snprintf(text, sizeof text, "Paper Size (%s)   Plotter Origin (%s)", st.set.v[PK_PSZ],
             st.set.lowerLeft ? "Lower Left" : "Center");
    Status(st, 501, text);
    snprintf(text, sizeof text, "Layer (%d)   Pen (%d)   Dash (%s)   Fill (%s)", L, r.pen, r.dash[0] ? r.dash : "none",
             r.fill[0] ? r.fill : "none");
    Status(st, 502, text);
    w.layer = L;
    PlotLayerTree(st);
    if (w.readErrBPV || w.readErrC) w.readFailed = 1;
    PlotPut(st, "PU;");
    w.firstPass = 0;
  }
  if (src && src->onlyLayers) src->onlyLayers(src->ctx, nullptr);
  // The trailer also after an abort: the plotter is left with its pen up.
  TrailerWrite(st);
  w.layer = 0;
  if (st.out.f) {
    // An aborted plot leaves the earlier plot file as it was.
    if (st.out.failed || st.abortFlag) TextDrop(&st.out.f);
    else if (!TextClose(&st.out.f)) st.out.failed = 1;
  }
  if (st.out.failed) WriteFailed(st);
  return 1;
}

int PlotClosing(PlotState& st, int result, char* text, size_t size) {
  // A cell that could not be read left its objects out (an outline box
  // stands in its place): such a plot is not finished.
  if (!result || st.abortFlag || st.out.failed || st.walk.readFailed) {
    snprintf(text, size, "Aborted ... Plot may be Incomplete");
    return 0;
  }
  long s = (long)((double)time(nullptr) - st.startSeconds);
  if (s < 0) s = 0;
  char clipped[96] = "";
  if (st.out.clipped)
    snprintf(clipped, sizeof clipped, "Plot Units Clipped:  %lld\n\n", (long long)st.out.clipped);
  snprintf(text, size, "File or Port:  %s\n\nTotal Time:  %ldhr %ldmin %ldsec\n\n%sPlot Finished ...", st.out.name,
           s / 3600, (s % 3600) / 60, s % 60, clipped);
  return 1;
}
