// The Print command: the view to a printer, a page bitmap or the clipboard,
// through the shell's print hook.
#ifndef QUIL_EDITOR_COMMANDS_CMDPRINT_H
#define QUIL_EDITOR_COMMANDS_CMDPRINT_H

struct CmdEngineState;

void HandlerPrint(CmdEngineState& st);

#endif
