#include "display.h"

#include <cstdio>
#include <cstring>

#include "canvasgdi.h"
#include "layerview.h"
#include "mainsetup.h"
#include "panes.h"
#include "pending.h"
#include "redraw.h"
#include "render.h"
#include "shellwin.h"
#include "store.h"
#include "trace.h"
#include "view.h"

namespace {

HWND gMain = nullptr;
GdiCanvas gCanvas;
int gRankApplied = -1;

void TimerStart() {
  if (gMain) SetTimer(gMain, 1, 500, nullptr);
}

// The redraw is painted into a bitmap the size of the client area's
// drawing part and its corner (so that its pixels have the window's
// coordinates and the fill patterns line up as on the window), where boxes
// are written straight into memory; what is there is shown on the window
// every 50 ms at most while the redraw runs, and at its end.
GdiSection gBack;

int gBackOn = 0;        // a redraw is painting into the back buffer
HDC gBackScreen = nullptr;
DWORD gBackShown = 0;  // tick of the last showing

void BackFree() {
  GdiSectionFree(&gBack);
}

// A buffer of w x h (kept from the last redraw when the size is the same);
// 0 when none can be made (the redraw then paints on the window as before).
int BackReady(HDC screen, int w, int h) {
  if (gBack.bmp && gBack.w == w && gBack.h == h) return 1;
  BackFree();
  return GdiSectionMake(&gBack, screen, w, h);
}

void BackShow() {
  const DrawArea& a = View.area;
  GdiCanvasFlush(&gCanvas);
  BitBlt(gBackScreen, a.left, a.top, a.right - a.left, a.bottom - a.top, gBack.dc, a.left, a.top, SRCCOPY);
  gBackShown = GetTickCount();
}

DWORD gEscRead = 0;  // tick of the last reading of the Esc key

// Polled after every few objects and every placement: the key is read
// once in 10 ms at most, as reading it costs a round trip to the window
// system, and a press lasts longer than that.
int EscPoll() {
  DWORD now = GetTickCount();
  if (gBackOn && now - gBackShown >= 50) BackShow();
  if (now - gEscRead < 10) return Sw.drawAbort;
  gEscRead = now;
  return DrawEscAbort();
}

// Draws over the drawing area of dc through the GDI canvas: the view set on
// the area, the DC clipped to it while draw runs and left as it was after.
template <class Draw>
void AreaDraw(HDC dc, Draw draw) {
  const DrawArea& a = View.area;
  DrawViewSet(View.cxi, View.cyi, View.width, a.left, a.top, a.right, a.bottom, View.aspectSetup,
              MainSetup.drawres, MainSetup.celldrawres);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
  gCanvas.dc = dc;
  gCanvas.wine = MainSetup.winemods != 0;
  DrawCanvasSet(GdiCanvasMake(&gCanvas));
  draw();
  GdiCanvasEnd(&gCanvas);
  GdiFlush();
  RestoreDC(dc, saved);
}

}  // namespace

void DisplayInit(HWND main) {
  gMain = main;
  Rd.abortPoll = EscPoll;
  Rw.timerStart = TimerStart;
}

void DisplayDraw(HDC dc, int kind) {
  if (!dc || DrawAreaEmpty(View.area)) return;
  const DrawArea& a = View.area;
  int rank = CurrentRank();
  if (rank != gRankApplied) {
    RankLayerSetsApply(rank);
    gRankApplied = rank;
  }
  DrawViewSet(View.cxi, View.cyi, View.width, a.left, a.top, a.right, a.bottom, View.aspectSetup,
              MainSetup.drawres, MainSetup.celldrawres);
  Rd.togs = View.togs;
  Rd.ctrl = KeyCtrlHeld();
  Rd.fullRes = kind == 3;
  Rd.drawAbort = 0;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
  // A one-layer pass (kind 2) draws over what the passes before it left,
  // on the window itself.
  HDC target = dc;
  // Only on a true-colour screen does a 24-bit picture blit to the pixels
  // drawing there would give.
  if (kind != 2 && GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) >= 24 &&
      BackReady(dc, a.right, a.bottom)) {
    target = gBack.dc;
    gBackOn = 1;
    gBackScreen = dc;
    gBackShown = GetTickCount();
  }
  if (kind != 2) {
    RECT r = {a.left, a.top, a.right, a.bottom};
    const SetupRgb& bg = MainSetup.scnrgb[0];
    HBRUSH back = CreateSolidBrush(RGB(bg.r, bg.g, bg.b));
    FillRect(target, &r, back);
    DeleteObject(back);
  }
  gCanvas.dc = target;
  gCanvas.wine = MainSetup.winemods != 0;
  DrawCanvasSet(GdiCanvasMake(&gCanvas));
  if (gBackOn) GdiCanvasDirect(&gCanvas, gBack.bits, gBack.w, gBack.h, 0);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  DrawAll(0);
  if (kind != 2) {
    if (rank >= 0 && rank <= RANK_MAX && MainSetup.rankView[rank].vgrid)
      DrawGrid(MainSetup.rankView[rank].ndgrid);
    DrawOriginMark();
  }
  if (gBackOn) {
    BackShow();
    gBackOn = 0;
    gBackScreen = nullptr;
  }
  GdiCanvasEnd(&gCanvas);
  GdiFlush();
  // Single objects drawn by commands until the next redraw go to the
  // window, whose modes and colours the canvas does not know.
  if (gCanvas.dc != dc) {
    gCanvas.dc = dc;
    GdiCanvasMake(&gCanvas);
  }
  QueryPerformanceCounter(&t1);
  RestoreDC(dc, saved);
  Rd.fullRes = 0;
  Sw.countBoxes = (int)Rd.boxesDrawn;
  Sw.countPaths = (int)Rd.pathsDrawn;
  Sw.countTexts = (int)Rd.textsDrawn;
  Sw.countCells = (int)Rd.instsExpanded;
  double ms = f.QuadPart ? (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)f.QuadPart : 0.0;
  ShellTrace("draw %d %d %.17g area %d,%d,%d,%d togs %u boxes %lld paths %lld texts %lld cells %lld ms %.1f",
             View.cxi, View.cyi, View.width, a.left, a.top, a.right, a.bottom, (unsigned)View.togs,
             (long long)Rd.boxesDrawn, (long long)Rd.pathsDrawn, (long long)Rd.textsDrawn,
             (long long)Rd.instsExpanded, ms);
}

void DisplaySelectedDraw(HDC dc) {
  if (!dc || DrawAreaEmpty(View.area) || !Store.currentCell) return;
  // The kept counts answer without a walk while no record changed; the
  // panes ask for them next anyway. Nothing selected: nothing to draw.
  SelCounts sel;
  SelCountsCalc(&sel);
  if (!sel.boxes && !sel.paths) return;
  Rd.togs = View.togs;
  Rd.ctrl = KeyCtrlHeld();
  Rd.drawAbort = 0;
  AreaDraw(dc, [&] {
    if (sel.boxes) DrawMarkedBoxes(1);
    if (sel.paths) DrawMarkedPaths(1);
  });
}

void DisplayGridDraw(HDC dc, int n) {
  if (!dc || DrawAreaEmpty(View.area)) return;
  AreaDraw(dc, [&] { DrawGrid(n); });
}

void DisplaySpanDraw(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!dc || DrawAreaEmpty(View.area)) return;
  AreaDraw(dc, [&] { DrawCurPrim(x1, y1, x2, y2); });
}

void DisplayPanesUpdate() {
  char text[1200];
  SelCounts c;
  SelCountsCalc(&c);
  PaneCountsText(text, sizeof text, c);
  PaneTextSet(602, text);
  static char view[1100], open[1100], act[1100];
  LyrActiveBuild();
  const struct {
    const LayerSet* set;
    int all;
    char* out;
  } sets[3] = {{&LyrView.view, LyrView.viewOverride, view},
               {&LyrView.open, LyrView.openOverride, open},
               {&LyrView.active, 0, act}};
  for (const auto& s : sets) {
    if (s.all) {
      snprintf(s.out, 1100, "1-256");
      continue;
    }
    LyrView.scratch = *s.set;
    LyrSetText(s.out, 1100);
  }
  PaneDepthIn in{MainSetup.topdepth, MainSetup.botdepth, Rw.rankLimit, Rw.rankMode, MainSetup.vplusoshow,
                 view, open, act};
  PaneDepthText(text, sizeof text, in);
  PaneTextSet(604, text);
  int rank = Cell.rank >= 0 && Cell.rank <= RANK_MAX ? Cell.rank : 0;
  const RankView& rv = MainSetup.rankView[rank];
  PaneGridIn g{};
  g.gridShown = rv.vgrid;
  // The Grid button of both command panels shows the grid display flag.
  for (HWND panel : Sw.panel)
    if (panel) CheckDlgButton(panel, 128, rv.vgrid ? BST_CHECKED : BST_UNCHECKED);
  g.wgrid = View.grid;
  g.dgrid = GridValue(1, rv.ndgrid);
  g.scale = MainSetup.scale;
  g.unit = MainSetup.physunit;
  g.objKind = ObjKind();
  g.cellName = MainSetup.objname;
  g.layer = MainSetup.bplayer;
  g.layerName = LyrName(MainSetup.bplayer);
  g.pwidth = MainSetup.pwidth;
  g.tlayer = MainSetup.tlayer;
  g.tlayerName = LyrName(MainSetup.tlayer);
  g.twidth = MainSetup.twidth;
  PaneGridText(text, sizeof text, g);
  PaneTextSet(603, text);
}

void CursorBusy(int on) { SetCursor(LoadCursor(nullptr, on == 1 ? IDC_APPSTARTING : IDC_ARROW)); }

void BusyTitle(int kind, const char* name) {
  CursorBusy(1);
  char title[SHELL_PATH_SIZE + 200];
  TitleText(title, sizeof title, kind, name, 0, Sw.drawFolder, 0, "");
  if (Sw.main) SetWindowTextA(Sw.main, title);
  // The absolute difference ends the wait even across a wrapped counter.
  DWORD start = GetTickCount();
  for (;;) {
    DWORD now = GetTickCount();
    DWORD d = now >= start ? now - start : start - now;
    if (d >= 500) break;
    Sleep(10);
  }
}

void ProgressShow(const char* text, long done, long total) {
  char out[300];
  if (ProgressText(out, sizeof out, text, done, total)) PaneTextSet(602, out);
}
