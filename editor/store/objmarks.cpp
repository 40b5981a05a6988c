/*
 * Tracks which box and path records were given the marked bit, so a clear can skip the full sweep.
 * ObjMarkNote appends each newly marked record to a per-kind list. ObjMarksClear unmarks only the
 * listed records when nothing has happened since the last clear: objGen and flagSeq must be
 * unchanged and neither list may have overflowed. Otherwise it visits every record. Either way it
 * then stores the current objGen and flagSeq as the clean point and empties both lists.
 */
#include "objmarks.h"

#include "store.h"

ObjMarkState ObjMarks;

void ObjMarksReset() {
  ObjMarks.known = 0;
  ObjMarks.cleanGen = ObjMarks.cleanFlagSeq = 0;
  ObjMarks.count[0] = ObjMarks.count[1] = 0;
  ObjMarks.over[0] = ObjMarks.over[1] = 0;
  ObjMarks.sweeps = 0;
}

void ObjMarkNote(int kind, int32_t n) {
  if (kind != OBJ_MARK_BOX && kind != OBJ_MARK_PATH) return;
  // A note that does not fit is dropped and the kind flagged instead, which forces the next clear
  // to sweep every record.
  if (ObjMarks.count[kind] >= OBJ_MARK_NOTES) {
    ObjMarks.over[kind] = 1;
    return;
  }
  ObjMarks.note[kind][ObjMarks.count[kind]++] = n;
}

static void Unmark(int32_t* r) {
  // Only the OBJ_MARKED bit is cleared, done on the unsigned value; a null record (page not made)
  // is skipped.
  if (r) r[0] = (int32_t)((uint32_t)r[0] & ~(uint32_t)OBJ_MARKED);
}

void ObjMarksClear() {
  // The mark accessors move neither sequence on, so clearing leaves both as
  // they are.
  if (!ObjMarks.known || ObjMarks.cleanGen != Store.objGen || ObjMarks.cleanFlagSeq != Store.flagSeq ||
      ObjMarks.over[0] || ObjMarks.over[1]) {
    ++ObjMarks.sweeps;
    for (int32_t i = 1; i <= Store.boxCount; ++i) Unmark(StoreBoxMarkRec(i));
    for (int32_t i = 1; i <= Store.pathCount; ++i) Unmark(StorePathMarkRec(i));
  } else {
    // Only records within the count are the cell's.
    for (int32_t k = 0; k < ObjMarks.count[OBJ_MARK_BOX]; ++k) {
      int32_t n = ObjMarks.note[OBJ_MARK_BOX][k];
      if (n >= 1 && n <= Store.boxCount) Unmark(StoreBoxMarkRec(n));
    }
    for (int32_t k = 0; k < ObjMarks.count[OBJ_MARK_PATH]; ++k) {
      int32_t n = ObjMarks.note[OBJ_MARK_PATH][k];
      if (n >= 1 && n <= Store.pathCount) Unmark(StorePathMarkRec(n));
    }
  }
  ObjMarks.known = 1;
  ObjMarks.cleanGen = Store.objGen;
  ObjMarks.cleanFlagSeq = Store.flagSeq;
  ObjMarks.count[0] = ObjMarks.count[1] = 0;
  ObjMarks.over[0] = ObjMarks.over[1] = 0;
}
