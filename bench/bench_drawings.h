// What the redraw and print benchmarks share: the clock, the set-up of the
// editor's state on a counting canvas, and the drawings, made in the store
// and in TLC files of the current folder after that set-up.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "canvas.h"
#include "celltable.h"
#include "layerview.h"
#include "mainsetup.h"
#include "redraw.h"
#include "render.h"
#include "scratch_folder.h"
#include "store.h"
#include "tlcread.h"

namespace bench {

inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The store, the cell table, the setup and the display reset, layers
// 1..10 given colours, and drawing on the counting canvas rec (which keeps
// no ops).
inline void ShellSetup(RecCanvas* rec) {
  StoreReset();
  CellTableReset();
  TlcLoadReset();
  MainSetupReset();
  LayerViewReset();
  RenderReset();
  RedrawReset();
  for (int n = 1; n <= 10; ++n) MainSetup.attr[n - 1] = {n, n % 14 + 1, 0};
  rec->keep = 0;
  DrawCanvasSet(RecCanvasMake(rec));
}

inline void FileWrite(const std::string& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
}

// 1,000,000 boxes of 80 x 80 at a pitch of 100, layers 1..10, added to
// the store's objects.
inline void MillionBoxesAdd() {
  for (int32_t j = 0; j < 1000; ++j)
    for (int32_t i = 0; i < 1000; ++i) {
      int32_t* r = StoreBoxRec(++Store.boxCount);
      r[0] = 1 + (i + j) % 10;
      r[1] = i * 100;
      r[2] = j * 100;
      r[3] = i * 100 + 80;
      r[4] = j * 100 + 80;
    }
}

// The million boxes made the current cell FLAT.
inline void FlatCellMake() {
  MillionBoxesAdd();
  int flat = CellFindAdd("FLAT");
  CellTable.cells[flat].rank = 1;
  Store.currentCell = Store.heldCell = flat;
}

// A 100-box cell C100 (10 x 10 boxes of 80 at 100) placed 100 x 100 times
// at a pitch of 1100 by ARR, loaded as the current cell; false when it
// does not load.
inline bool ArrayCellMake() {
  std::string cell = "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nC100\n7.0.91\n7.0.91\n1000\num\n12/10/26\n12:00:00\n"
                     "1 0 0 980 980\n100 0 0 0\n</H>\n";
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i)
      cell += "<B>\n" + std::to_string(1 + (i + j) % 10) + " " + std::to_string(i * 100) + " " +
              std::to_string(j * 100) + " " + std::to_string(i * 100 + 80) + " " + std::to_string(j * 100 + 80) +
              "\n</B>\n";
  cell += "</TLC>\n";
  FileWrite("C100.tlc", cell);
  std::string top = "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nARR\n7.0.91\n7.0.91\n1000\num\n12/10/26\n12:00:00\n"
                    "2 0 0 109980 109980\n0 0 0 10000\n</H>\n";
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i)
      top += "<C>\nC100\n0 " + std::to_string(i * 1100) + " " + std::to_string(j * 1100) + " 0\n</C>\n";
  top += "</TLC>\n";
  FileWrite("ARR.tlc", top);
  int c100 = CellFindAdd("C100");
  CellEntry* e = &CellTable.cells[c100];
  e->rank = 1;
  e->l = e->b = 0;
  e->r = e->t = 980;
  e->nb = 100;
  int arr = CellFindAdd("ARR");
  e = &CellTable.cells[arr];
  e->rank = 2;
  e->r = e->t = 109980;
  e->nc = 10000;
  if (CellObjLoad(arr) != 0 || CellInstLoad(arr, 0) != 0) {
    fprintf(stderr, "load failed\n");
    return false;
  }
  Store.currentCell = arr;
  return true;
}

}  // namespace bench
