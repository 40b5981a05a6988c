// The cell and clean-up commands: Smsh (instances flattened one level,
// texts to strokes, boxes and polygons turned into each other), Ccel,
// Copy, Show, Sort and Udup. Platform-free: dialogs come through CmdShell.
#ifndef QUIL_EDITOR_COMMANDS_CMDCELL_H
#define QUIL_EDITOR_COMMANDS_CMDCELL_H

#include <cstdint>

struct CmdEngineState;

// --- Smsh -----------------------------------------------------------------------
struct SmashAnswers {
  int polyToBox = 0;   // "Smash Poly to Boxes" (else boxes become polygons)
  int textToPoly = 0;  // "Smash Text to Poly"
};

struct SmashReport {
  long texts = 0;       // texts turned into strokes
  long boxes = 0;       // polygons turned into boxes, or boxes into polygons
  long insts = 0;       // instances smashed
  long noRoom = 0;      // instances or texts left: the store had no room or the cell file failed
  long outOfRange = 0;  // objects left: the result would lie beyond +-2^29
  long unknown = 0;     // instances of a cell the table does not hold
};

// Smashes one level-0 instance into the current cell (it is removed). 0
// done; 1 no room or the cell's file did not read, 2 a coordinate would lie
// beyond +-2^29, 3 the cell is not in the table: the store is as before.
int InstSmash(int32_t i);
// The whole Smsh pass over the selection (the caller took the backup).
void SmashCore(CmdEngineState& st, const SmashAnswers& a, SmashReport* r);
// Forgets the cell records that a smash keeps for further instances.
void SmashCacheClear();

// --- Ccel -----------------------------------------------------------------------
// 0 done (every selected instance places the new cell), 1 no such cell,
// 2 rank error; nothing changes unless 0.
int CcelCore(const char* name);

// --- Copy -----------------------------------------------------------------------
struct CopyAnswers {
  char name[40] = "";
  double dx = 0, dy = 0;  // physical units
  int import = 0;         // "Always Import the Cell after a Copy"
};
// Writes the selection as cell a.name: 1 written (and the table updated),
// 0 refused or failed (said).
int CopyCellCore(const CopyAnswers& a);

// --- Sort and Udup --------------------------------------------------------------
struct SortReport {
  long outOfRange = 0;  // objects beyond +-2^29, left where they are
  int stopped = 0;
};
void SortCore(CmdEngineState& st, SortReport* r);
// Instances ordered by cell number, ties in store order.
void CellInstSort();

struct UdupReport {
  long boxes = 0, vertices = 0, paths = 0, insts = 0;  // removed
  int stopped = 0;
};
void UdupAll(CmdEngineState& st, UdupReport* r);

// --- handlers -------------------------------------------------------------------
void HandlerSmsh(CmdEngineState& st);
void HandlerCcel(CmdEngineState& st);
void HandlerCopy(CmdEngineState& st);
void HandlerShow(CmdEngineState& st);
void HandlerSort(CmdEngineState& st);
void HandlerUdup(CmdEngineState& st);

#endif
