// Which box and path records may carry the marked bit. The bit is cleared
// on every view change; on a cell of a million objects a sweep of every
// record then costs more than the zoom itself, while only the few records
// the display marked since the last clear can have it. Those are noted
// here, so the clear touches only them; any change of the records made
// otherwise (through the accessors that count a change or move flagSeq
// on, a load, a free) makes the next clear sweep them all again. The
// records' generation keys it, so the cell read back from the swap file
// as it was (its marks noted before the file was written) needs no sweep.
#ifndef QUIL_EDITOR_STORE_OBJMARKS_H
#define QUIL_EDITOR_STORE_OBJMARKS_H

#include <cstdint>

enum {
  OBJ_MARK_NOTES = 16384,  // noted records a kind; more make the next clear a sweep
  OBJ_MARK_BOX = 0,
  OBJ_MARK_PATH = 1,
};

struct ObjMarkState {
  int known;            // 1: since cleanGen only the noted records can be marked
  uint64_t cleanGen;    // Store.objGen when every mark was last cleared
  uint64_t cleanFlagSeq;  // and Store.flagSeq
  int32_t count[2];     // notes per kind
  int over[2];          // more than OBJ_MARK_NOTES were marked
  int32_t note[2][OBJ_MARK_NOTES];
  int64_t sweeps;       // clears that had to visit every record (for tests and figures)
};

extern ObjMarkState ObjMarks;

// Forgets every note: the next clear sweeps all records.
void ObjMarksReset();
// Record n of kind (OBJ_MARK_BOX or OBJ_MARK_PATH) has just been given the
// marked bit, which it did not have.
void ObjMarkNote(int kind, int32_t n);
// Clears the marked bit of every box and path of the store.
void ObjMarksClear();

#endif
