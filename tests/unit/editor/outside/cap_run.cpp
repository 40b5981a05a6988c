// Cap's automatic part over every polygon and box of a cell, for the
// outside check: loads the cell, selects everything, measures the fringe
// (Cf) and then the area (Ca) and prints "fringe F area A". Run in the
// drawing folder:
//   cap_run <cell> <Ca> <Cf>
#include <cstdio>
#include <cstdlib>

#include "cmdengine.h"
#include "cmdmeasure.h"
#include "outside_load.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: cap_run <cell> <Ca> <Cf>\n");
    return 2;
  }
  if (!OutsideCellLoad(argv[1])) return 1;
  CmdEngineState st;
  if (CmdTypedLine(st, "aget -1000000 -1000000 1000000 1000000") != 1) return 1;
  CmdPump(st);
  double ca = atof(argv[2]), cf = atof(argv[3]);
  Measuring.fringe = 1;
  CapAuto(st, ca, cf, "fF");
  double fringe = Measuring.total;
  Measuring.fringe = 0;
  CapAuto(st, ca, cf, "fF");
  printf("fringe %.17g area %.17g\n", fringe, Measuring.total);
  return 0;
}
