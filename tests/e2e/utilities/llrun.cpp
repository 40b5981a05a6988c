// The native layer-logic engine on a drawing folder, as the program runs
// it: QUIL7.USF gives scale and unit, the cell reference list and the TLC
// files are read through the satellites' store, Quilll.usf (when there)
// gives the settings and key=value arguments change them. Questions are
// answered Yes; messages go to standard output.
//   llrun FOLDER [key=value ...]
#include <ctime>

#include "ll.h"
#include "satrun.h"

namespace {

LlState St;
time_t Start;

void Apply(void* st, int check) { LlSetupApply(*static_cast<LlState*>(st), check); }
int Run(void* st) {
  Start = std::time(nullptr);
  return LlRun(*static_cast<LlState*>(st));
}
void Closing(void* st, int result, char* text, size_t size) {
  LlResultText(*static_cast<LlState*>(st), result, (long)(std::time(nullptr) - Start), text, size);
}

}  // namespace

int main(int argc, char** argv) {
  static SatProgram prog = {};
  prog.displayName = "QuilLL";
  prog.keys = LlKeys;
  prog.defaults = LlDefaults;
  prog.setupApply = Apply;
  prog.run = Run;
  prog.closing = Closing;
  if (int status = SatRunStart(&prog, &St, argc, argv, "llrun", LlCellListRead)) return status;
  St.set.fallback = 1.0 / SatSetup.scale;
  SatRunArgs(argc, argv, LlKeys, LL_SLOTS);
  LlSetupApply(St, 0);
  int r = SatGoRun();
  return r == 1 ? 0 : 1;
}
