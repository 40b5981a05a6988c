// The editor's paints of a drawing of many distinct cells on the recording
// canvas (counting only), as a session meets them: the first paint, at fit
// or zoomed in, then zooms; each with the cell files it opened (the display's
// loads and the first learning of what each placed cell reaches). The file
// opens are exact where the times under Wine spread with the machine's load.
//
//   paint_bench FOLDER   (a drawing folder opening TOP, files named .tlc;
//                         bench/paint_bench.sh makes two and runs both)
#include <cstdio>
#include <unistd.h>

#include "bench_drawings.h"
#include "canvas.h"
#include "cellreach.h"
#include "celltable.h"
#include "layerview.h"
#include "mainsetup.h"
#include "redraw.h"
#include "store.h"
#include "tlcread.h"

namespace {

using bench::Now;

RecCanvas gRec;

void Paint(const char* what, double cx, double cy, double width) {
  DrawViewSet((int32_t)cx, (int32_t)cy, width, 0, 0, 1167, 917, 1.0, MainSetup.drawres, MainSetup.celldrawres);
  long opens = TlcLoad.opens;
  double t0 = Now();
  DrawAll(0);
  printf("  %-34s %9.1f ms  files opened %6ld  placements %6lld\n", what, (Now() - t0) * 1e3, TlcLoad.opens - opens,
         (long long)Rd.instsExpanded);
}

// A session: the cell table read and TOP loaded, then the paints; zoomed
// first when the first paint is of a 64 um view.
int Session(int zoomedFirst) {
  bench::ShellSetup(&gRec);
  LyrView.viewOverride = 1;
  CrfRead();
  int top = CellFind("TOP");
  const CellEntry* e = top > 0 ? CellEntryOf(top) : nullptr;
  if (!e || CellObjLoad(top) != 0 || CellInstLoad(top, 0) != 0) {
    fprintf(stderr, "paint_bench: no TOP to load\n");
    return 1;
  }
  Store.currentCell = top;
  double r = e->r, t = e->t, w = 89593;  // 64 um high in the editor's window
  printf("%s\n", zoomedFirst ? "first paint zoomed in:" : "first paint at fit:");
  if (zoomedFirst) Paint("64 um view (first paint)", r * 0.62 + 32000, t * 0.55 + 32000, w);
  Paint(zoomedFirst ? "fit" : "fit (first paint)", r / 2, t / 2, r * 1.3);
  Paint("64 um view", r * 0.30 + 32000, t * 0.30 + 32000, w);
  Paint("fit again", r / 2, t / 2, r * 1.3);
  Paint("another 64 um view", r * 0.62 + 32000, t * 0.55 + 32000, w);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    fprintf(stderr, "usage: paint_bench FOLDER\n");
    return 2;
  }
  return Session(0) || Session(1);
}
