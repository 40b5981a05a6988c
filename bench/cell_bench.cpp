// The cell and measuring commands at size: Udup of N boxes with a tenth
// repeated (the pass and its undo backup apart) beside `sort -u` of the same
// boxes as lines; Smsh of 10,000 instances of a 100-box cell beside
// klayout's flatten by one level of the same hierarchy (when klayout is on
// the path); Cap's scan-line area of a 1024-vertex polygon and Sort of a
// box cell, each at three sizes. Run in a scratch folder:
//   cell_bench            prints one line per measurement
//   cell_bench sort [N]...  Sort alone, best of three at each size (or at N boxes)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "celltable.h"
#include "cmdcell.h"
#include "cmdedit.h"
#include "cmdengine.h"
#include "cmdmeasure.h"
#include "mainsetup.h"
#include "pending.h"
#include "../tests/support/cmd_fresh.h"
#include "store.h"
#include "undo.h"
#include "view.h"

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The processor time of this thread alone: on a shared machine the wall
// clock also counts the time others had the core.
double CpuNow() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int Fresh(int rank) {
  CmdFreshState(0, 0);
  UndoReset();
  int top = CellFindAdd("TOP");
  CellTable.cells[top].rank = rank;
  Cell = CurrentCell();
  snprintf(Cell.name, sizeof Cell.name, "TOP");
  Cell.number = top;
  Cell.rank = rank;
  Store.currentCell = Store.heldCell = top;
  return top;
}

void Report(const char* what, long n, double s) {
  printf("%-34s n=%8ld  %8.3f s  %8.1f ns/item\n", what, n, s, s * 1e9 / (double)n);
  fflush(stdout);
}

// n boxes, a tenth of them repeats of earlier ones, in random order; also
// written as lines for sort -u.
void UdupBoxes(int n, const char* lines) {
  std::mt19937 rng(3);
  std::vector<std::array<int32_t, 5>> boxes;
  boxes.reserve((size_t)n);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && rng() % 10 == 0) {
      boxes.push_back(boxes[rng() % boxes.size()]);
      continue;
    }
    int32_t l = (int32_t)(rng() % 1000000), b = (int32_t)(rng() % 1000000);
    boxes.push_back({(int32_t)(1 + rng() % 7), l, b, l + 1 + (int32_t)(rng() % 50), b + 1 + (int32_t)(rng() % 50)});
  }
  FILE* f = fopen(lines, "w");
  for (auto& q : boxes) {
    BoxAdd(q[0], q[1], q[2], q[3], q[4]);
    if (f) fprintf(f, "%d %d %d %d %d\n", q[0], q[1], q[2], q[3], q[4]);
  }
  if (f) fclose(f);
}

void UdupRun(int n) {
  Fresh(1);
  UdupBoxes(n, "udup_boxes.txt");
  CmdEngineState st;
  double t0 = Now();
  UndoSave(st, 4, 1);
  double t1 = Now();
  UdupReport r;
  UdupAll(st, &r);
  double t2 = Now();
  char what[64];
  snprintf(what, sizeof what, "Udup pass (%ld removed)", r.boxes);
  Report(what, n, t2 - t1);
  Report("Udup undo backup", n, t1 - t0);
  t0 = Now();
  // Byte order: sort's fastest mode, whatever locale the run has.
  if (system("LC_ALL=C sort -u udup_boxes.txt > udup_sorted.txt") != 0) return;
  Report("anchor: sort -u of the lines", n, Now() - t0);
}

void SmashRun(int insts) {
  int top = Fresh(2);
  (void)top;
  int leaf = CellFindAdd("LEAF");
  CellTable.cells[leaf].rank = 1;
  FILE* f = fopen("LEAF.tlc", "w");
  fprintf(f, "<TLC>\n");
  for (int i = 0; i < 100; ++i) fprintf(f, "<B>\n%d %d %d %d %d\n</B>\n", 1 + i % 5, i * 30, 0, i * 30 + 20, 40);
  fprintf(f, "</TLC>\n");
  fclose(f);
  CellTable.cells[leaf].nb = 100;
  for (int i = 0; i < insts; ++i) {
    int32_t* c = StoreCellRec(0, ++Store.instCount[0]);
    c[0] = leaf | ((i % 8) << ORIENT_SHIFT) | INST_SELECTED;
    c[1] = (i % 100) * 4000;
    c[2] = (i / 100) * 4000;
  }
  CmdEngineState st;
  SmashAnswers a;
  SmashReport r;
  double t0 = Now();
  SmashCore(st, a, &r);
  Report("Smsh of 100-box instances", insts, Now() - t0);
  if (system("command -v klayout >/dev/null 2>&1") != 0) return;
  FILE* py = fopen("flatten.py", "w");
  fprintf(py,
          "import time, pya\n"
          "ly = pya.Layout()\n"
          "leaf = ly.create_cell('LEAF'); top = ly.create_cell('TOP')\n"
          "for i in range(100):\n"
          "    leaf.shapes(ly.layer(1 + i %% 5, 0)).insert(pya.Box(i * 30, 0, i * 30 + 20, 40))\n"
          "for i in range(%d):\n"
          "    top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(i %% 4, i %% 8 >= 4, (i %% 100) * 4000, "
          "(i // 100) * 4000)))\n"
          "t = time.time(); top.flatten(1, False); print('%%.3f' %% (time.time() - t))\n",
          insts);
  fclose(py);
  FILE* p = popen("klayout -b -r flatten.py 2>/dev/null", "r");
  double s = 0;
  if (p && fscanf(p, "%lf", &s) == 1) Report("anchor: klayout flatten by one level", insts, s);
  if (p) pclose(p);
}

void CapRun(int32_t height) {
  Fresh(1);
  MainSetup.scale = 1;
  // A 1024-vertex closed polygon: a zigzag up the right side, a straight
  // left side.
  std::vector<int32_t> xs, ys;
  const int teeth = 510;
  xs.push_back(0), ys.push_back(0);
  for (int k = 0; k <= teeth; ++k) {
    xs.push_back(1000 + (k % 2) * 300);
    ys.push_back((int32_t)((int64_t)height * k / teeth));
  }
  xs.push_back(0), ys.push_back(height);
  while (xs.size() < 1023) xs.push_back(0), ys.push_back(height - (int32_t)xs.size());
  xs.push_back(0), ys.push_back(0);
  double t0 = Now();
  double a = PolygonScanArea(xs.data(), ys.data(), (int)xs.size(), nullptr);
  char what[64];
  snprintf(what, sizeof what, "Cap area, %zu vertices", xs.size());
  Report(what, height, Now() - t0);
  if (a < 0) printf("  (not closed)\n");
}

void SortRun(int n, int runs) {
  double best = 1e9, bestCpu = 1e9;
  for (int k = 0; k < runs; ++k) {
    Fresh(1);
    std::mt19937 rng(9);
    for (int i = 0; i < n; ++i) {
      int32_t l = (int32_t)(rng() % 1000000), b = (int32_t)(rng() % 1000000);
      BoxAdd(1 + i % 7, l, b, l + 10, b + 10);
    }
    CmdEngineState st;
    SortReport r;
    double t0 = Now(), c0 = CpuNow();
    SortCore(st, &r);
    best = std::min(best, Now() - t0);
    bestCpu = std::min(bestCpu, CpuNow() - c0);
  }
  Report(runs > 1 ? "Sort of a box cell (best of 3)" : "Sort of a box cell", n, best);
  Report(runs > 1 ? "  its processor time (best of 3)" : "  its processor time", n, bestCpu);
  // The order made, as one number: a change of the sort's method must
  // leave it as it was.
  uint64_t h = 1469598103934665603ull;
  for (int32_t i = 1; i <= Store.boxCount; ++i)
    for (int k = 0; k < BOX_FIELDS; ++k) h = (h ^ (uint32_t)StoreBoxGet(k, i)) * 1099511628211ull;
  printf("  order %016llx\n", (unsigned long long)h);
}

}  // namespace

int main(int argc, char** argv) {
  MainSetup.quilrunning = 1;
  if (argc > 1 && std::string(argv[1]) == "sort") {
    if (argc == 2)
      for (int n : {250000, 500000, 1000000}) SortRun(n, 3);
    for (int i = 2; i < argc; ++i) SortRun(atoi(argv[i]), 3);
    return 0;
  }
  for (int n : {250000, 500000, 1000000}) UdupRun(n);
  SmashRun(10000);
  for (int32_t h : {250000, 500000, 1000000}) CapRun(h);
  for (int n : {250000, 500000, 1000000}) SortRun(n, 1);
  return 0;
}
