// Info, Font and Cnfg: the selection reported one object at a time, the
// text font chosen and read again, the drawing configuration edited and
// saved. None of them changes the drawing's objects. Platform-free.
#ifndef QUIL_EDITOR_COMMANDS_CMDINFO_H
#define QUIL_EDITOR_COMMANDS_CMDINFO_H

struct CmdEngineState;

// One "Info" message (OK and Cancel) per selected box, path or text and
// instance, in that order; the number shown. Cancel ends the report.
long InfoReport();

void HandlerInfo(CmdEngineState& st);
void HandlerFont(CmdEngineState& st);
void HandlerCnfg(CmdEngineState& st);

#endif
