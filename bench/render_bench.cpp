// Full redraws on the recording canvas (counting only): a flat cell of
// 1,000,000 boxes at fit, zoomed to 100 boxes, 30 um and 0.3 um across,
// and a 100 x 100 array of a 100-box cell likewise. Prints the time of each walk and what
// it drew; for the flat cell also the work each zoom does besides the walk
// (the marks' clear and the selection counts of the panes), as kept now and
// as a sweep of every record; the same for the array's cell given a million
// boxes of its own, which every redraw reads back from the swap file.
//
//   render_bench        (build with -DCMAKE_BUILD_TYPE=Release in a folder
//                        of its own for figures)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_drawings.h"
#include "canvas.h"
#include "celltable.h"
#include "layerview.h"
#include "mainsetup.h"
#include "objmarks.h"
#include "panes.h"
#include "redraw.h"
#include "render.h"
#include "store.h"
#include "tlcread.h"

namespace {

using bench::Now;

RecCanvas gRec;

void Setup() {
  bench::ShellSetup(&gRec);
  LyrView.viewOverride = 1;
}

void Run(const char* what, double cx, double cy, double width, int repeats) {
  DrawViewSet((int32_t)cx, (int32_t)cy, width, 0, 0, 1200, 900, 1.0, MainSetup.drawres,
              MainSetup.celldrawres);
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    for (auto& c : gRec.counts) c = 0;
    double t0 = Now();
    DrawAll(0);
    double t = Now() - t0;
    if (t < best) best = t;
  }
  printf("%-44s %8.4f s  boxes drawn %7lld  instances %6lld  lines %8lld  polygons %7lld\n", what, best,
         (long long)Rd.boxesDrawn, (long long)Rd.instsExpanded, (long long)gRec.counts[REC_LINE],
         (long long)gRec.counts[REC_POLYGON]);
}

// The clear of the marks before the walk and the pane's counts after it,
// each best of repeats: as a zoom does them now, and as a sweep (every
// mark cleared, every record counted), what every zoom did before.
void AroundZoom(const char* what, double cx, double cy, double width, int repeats) {
  DrawViewSet((int32_t)cx, (int32_t)cy, width, 0, 0, 1200, 900, 1.0, MainSetup.drawres,
              MainSetup.celldrawres);
  double t[4] = {1e9, 1e9, 1e9, 1e9};
  SelCounts c;
  for (int i = 0; i < repeats; ++i) {
    for (int k = 0; k < 4; ++k) {
      DrawAll(0);
      if (k == 1) ObjMarksReset();
      double t0 = Now();
      if (k < 2) ObjMarksClear();
      else if (k == 2) SelCountsCalc(&c);
      else SelCountsRecount(&c);
      double d = Now() - t0;
      if (d < t[k]) t[k] = d;
    }
  }
  printf("%-44s clear %8.4f ms (sweep %8.4f ms)  counts %8.4f ms (recount %8.4f ms)\n", what, t[0] * 1e3, t[1] * 1e3, t[2] * 1e3,
         t[3] * 1e3);
}

}  // namespace

int main() {
  bench::ScratchFolder scratch("render_bench");
  if (!scratch.ok()) return 1;

  Setup();
  bench::FlatCellMake();
  Run("flat 1M boxes, fit", 50000, 50000, 110000, 5);
  Run("flat 1M boxes, 100 boxes across", 50000, 50000, 10000, 5);
  Run("flat 1M boxes, 30 um across", 50000, 50000, 30000, 5);
  Run("flat 1M boxes, 0.3 um across", 50150, 50150, 300, 5);
  SelCounts none;
  SelCountsCalc(&none);  // the first counts after the load are a recount
  AroundZoom("flat 1M boxes, fit: around the walk", 50000, 50000, 110000, 5);
  AroundZoom("flat 1M boxes, 100 across: around the walk", 50000, 50000, 10000, 5);
  AroundZoom("flat 1M boxes, 0.3 um across: around the walk", 50150, 50150, 300, 5);

  Setup();
  if (!bench::ArrayCellMake()) return 1;
  Run("array 100 x 100 of a 100-box cell, fit", 55000, 55000, 121000, 5);
  Run("array 100 x 100 of a 100-box cell, 100 across", 55000, 55000, 11000, 5);
  Run("array 100 x 100 of a 100-box cell, 30 um across", 55000, 55000, 30000, 5);
  Run("array, fit, small objects drawn (Ctrl)", 55000, 55000, 121000, 0 + 1);
  Rd.ctrl = 1;
  Run("array, fit, Ctrl held: every box drawn", 55000, 55000, 121000, 3);
  Rd.ctrl = 0;
  // The array's cell with a million boxes of its own, which each redraw
  // writes to the swap file and reads back.
  bench::MillionBoxesAdd();
  SelCountsCalc(&none);
  AroundZoom("array + 1M own boxes, fit: around the walk", 55000, 55000, 121000, 3);
  AroundZoom("array + 1M own boxes, 100 across: around", 55000, 55000, 11000, 3);
  return 0;
}
