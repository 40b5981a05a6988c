// Edits a cell of a drawing folder with the editor's command engine, for the
// outside checks: loads the cell, runs each argument as a typed command
// line, saves the cell. Run in the drawing folder:
//   move_edit <cell> <line> [<line> ...]
// Messages go to stderr; exit status 0 when every line ran and the cell
// was saved.
#include <cstdio>

#include "cmdengine.h"
#include "outside_load.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: move_edit <cell> [line ...]\n");
    return 2;
  }
  if (!OutsideCellLoad(argv[1])) return 1;
  CmdEngineState st;
  for (int i = 2; i < argc; ++i) {
    if (CmdTypedLine(st, argv[i]) != 1 || st.scriptStop) {
      fprintf(stderr, "line refused: %s\n", argv[i]);
      return 1;
    }
    CmdPump(st);
  }
  return CellSaveNow() == 1 ? 0 : 1;
}
