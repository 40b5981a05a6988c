// The clipboard print at map width 2048 on the recording canvas (counting
// only): a flat cell of 1,000,000 boxes on layers 1..10 and a 100 x 100
// array of a 100-box cell, each at fit on a 1200 x 900 drawing area, with
// layer sort None (one walk) and Ascending (one pass a layer of the ten
// shown); once with the setup's small-object cut, once with every box drawn. Prints the best of three of each print and what it drew.
//
//   print_bench        (build with -DCMAKE_BUILD_TYPE=Release in a folder
//                       of its own for figures)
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
#include "print.h"
#include "redraw.h"
#include "render.h"
#include "store.h"
#include "tlcread.h"

namespace {

using bench::Now;

RecCanvas gRec;

void Setup() {
  bench::ShellSetup(&gRec);
  PrintReset();
  // The ten layers shown: Ascending runs ten passes.
  LyrView.viewOverride = 0;
  LyrView.scratch = LayerSet();
  for (int n = 1; n <= 10; ++n) LyrMaskSet(n);
  LyrView.view = LyrView.scratch;
  Prn.clip = 1;
  Prn.guardHalf = 1024;
  MainSetup.prnbw = 2048;
}

void Run(const char* what, double cx, double cy, double width) {
  for (int sort : {LAYER_SORT_NONE, LAYER_SORT_UP}) {
    Prn.layerSort = sort;
    double best = 1e9;
    int64_t polys = 0;
    for (int i = 0; i < 3; ++i) {
      for (auto& c : gRec.counts) c = 0;
      DrawViewSet((int32_t)cx, (int32_t)cy, width, 0, 0, 1200, 900, 1.0, MainSetup.drawres,
                  MainSetup.celldrawres);
      double t0 = Now();
      PrintPlan p;
      PrintPlanMake(&p, 1200, 900);
      PrintBegin(p);
      PrintDraw(-1);
      PrintEnd();
      double t = Now() - t0;
      if (t < best) best = t;
      polys = gRec.counts[REC_POLYGON];
    }
    printf("%-40s %-9s %8.4f s  map %d x %d  polygons %8lld\n", what, sort ? "Ascending" : "None", best,
           PrintMapWidthClamp(MainSetup.prnbw, Prn.guardHalf), PrintMapHeight(2048, 1200, 900, 1.0),
           (long long)polys);
  }
}

}  // namespace

int main() {
  bench::ScratchFolder scratch("print_bench");
  if (!scratch.ok()) return 1;

  Setup();
  bench::FlatCellMake();
  Run("flat 1M boxes, fit", 50000, 50000, 110000);
  // drawres= and celldrawres= high enough that nothing is small: every box
  // drawn, as klayout draws them.
  MainSetup.drawres = MainSetup.celldrawres = 1000000;
  Run("flat 1M boxes, fit, every box", 50000, 50000, 110000);

  Setup();
  if (!bench::ArrayCellMake()) return 1;
  Run("array 100 x 100 of a 100-box cell, fit", 55000, 55000, 121000);
  MainSetup.drawres = MainSetup.celldrawres = 1000000;
  Run("array 100 x 100, fit, every box", 55000, 55000, 121000);
  return 0;
}
