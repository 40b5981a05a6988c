/*
 * Runs the shell's print hook when present, else reports Print unavailable.
 */
#include "cmdprint.h"

#include "cmdengine.h"

void HandlerPrint(CmdEngineState& st) {
  if (!CmdShell.print) {
    CmdNotAvailable(st, st.current);
    CmdDone(st, st.mode);
    return;
  }
  CmdShell.print();
  CmdDone(st, st.mode);
}
