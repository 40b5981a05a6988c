// The native 3D view builder on a drawing folder, as the program runs it:
// the cell reference list must be there, Quil3D.usf (when there) gives the
// settings and key=value arguments change them (l0= .. l15= the layer
// list). Messages go to standard output; exit status 0 when the result was
// written (with or without objects left out, which the messages name).
//   q3drun FOLDER [key=value ...]
#include <memory>

#include "cnvcommon.h"
#include "q3d.h"
#include "satrun.h"

namespace {

void Apply(void* st, int check) { StackSetupApply(*static_cast<StackState*>(st), check); }
int Run(void* st) { return StackRun(*static_cast<StackState*>(st)) != STACK_ABORTED; }
void Closing(void* st, int result, char* text, size_t size) {
  StackState& s = *static_cast<StackState*>(st);
  if (!result) s.outcome = STACK_ABORTED;
  StackResultText(s, text, size);
}

}  // namespace

int main(int argc, char** argv) {
  auto st = std::make_unique<StackState>();
  static SatProgram prog = {};
  prog.displayName = "Quil3D";
  prog.keys = StackKeys;
  prog.defaults = StackDefaults;
  prog.lists = StackLists(*st);
  prog.setupApply = Apply;
  prog.run = Run;
  prog.closing = Closing;
  if (int status = SatRunStart(&prog, st.get(), argc, argv, "q3drun", CrfMissing)) return status;
  SatRunArgs(argc, argv, StackKeys, STACK_SLOTS, "l", st->layerText, STACK_LAYERS);
  StackSetupApply(*st, 0);
  int r = SatGoRun();
  return r == 1 && st->outcome != STACK_ABORTED ? 0 : 1;
}
