// The native matrix router on a drawing folder, as the program runs it:
// QUIL7.USF gives scale and unit, the cell reference list must be there,
// QuilMx.usf (when there) gives the settings and key=value arguments change
// them (omit0= .. omit23= the omit list). Questions are answered Yes or OK;
// messages go to standard output; exit status 0 when the run completed.
//   mxrun FOLDER [key=value ...]
#include <memory>

#include "mx.h"
#include "satrun.h"

namespace {

void Apply(void* st, int check) { MxSetupApply(*static_cast<MxState*>(st), check); }
int Run(void* st) { return MxRun(*static_cast<MxState*>(st)); }
void Closing(void* st, int result, char* text, size_t size) {
  MxResultText(*static_cast<MxState*>(st), result, text, size);
}
int CellList() { return SatCrfReadAs("QUIL7.CRF File Error ... Keeping Valid Cells"); }

}  // namespace

int main(int argc, char** argv) {
  auto st = std::make_unique<MxState>();
  static SatProgram prog = {};
  prog.displayName = "QuilMx";
  prog.keys = MxKeys;
  prog.defaults = MxDefaults;
  prog.lists = MxLists(*st);
  prog.setupApply = Apply;
  prog.run = Run;
  prog.closing = Closing;
  if (int status = SatRunStart(&prog, st.get(), argc, argv, "mxrun", CellList)) return status;
  SatRunArgs(argc, argv, MxKeys, MX_SLOTS, "omit", st->omit, MX_OMITS);
  MxSetupApply(*st, 0);
  int r = SatGoRun();
  return r == 1 && st->completed && !st->skipped ? 0 : 1;
}
