// The native layer-logic engine on a drawing folder, as the program runs
// it: QUIL7.USF gives scale and unit, the cell reference list and the TLC
// files are read through the satellites' store, Quilll.usf (when there)
// gives the settings and key=value arguments change them. Questions are
// answered Yes, a rounding question Ignore (it is said as "question: ..."
// on one line, as the program would ask it); messages go to standard output.
//   llrun FOLDER [key=value ...]
#include <cstdio>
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
int Roundoff(const char* text) {
  std::fputs("question: ", stdout);
  for (const char* p = text; *p; ++p)
    if (*p != '\n' || (p > text && p[-1] != '\n')) std::fputc(*p == '\n' ? ' ' : *p, stdout);
  std::fputc('\n', stdout);
  return LL_RND_IGNORE;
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
  St.ops.roundoff = Roundoff;
  SatRunArgs(argc, argv, LlKeys, LL_SLOTS);
  LlSetupApply(St, 0);
  int r = SatGoRun();
  return r == 1 ? 0 : 1;
}
