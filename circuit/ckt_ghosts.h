// What the loading of a cell's lower placements asks of the placements
// kept out of its store (ckt_ghosts.cpp): which to keep out, whether the
// guess held once all are loaded, and after the groups are found, whether
// they can stay out.
#ifndef QUIL_CIRCUIT_CKT_GHOSTS_H
#define QUIL_CIRCUIT_CKT_GHOSTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ckt {

struct CktState;

// A repeat of a placement loaded before it (same cell, turn and outline
// flag): its source block and where it lies from it.
struct GhostSource {
  int32_t inst;   // its instance in bank 0
  int32_t block;  // the source's block
  int32_t cell;
  int orient;
  int64_t dx, dy;
  int32_t boxes, paths, verts;  // what a copy would add to the store
};

// Before the lower placements insts (bank 0) of the cell are loaded: the
// guesses from their extents of those that may be kept out.
void GhostsChoose(CktState& st, const std::vector<int32_t>& insts);
// Placement k of insts, a repeat whose copy would fit the store: 1 when it
// is kept out (the store as it stood before the first one kept out is
// then noted in the run's mark).
int GhostKeepOut(CktState& st, size_t k, const GhostSource& s);
// With every placement loaded (over: the store would overflow had the
// ghosts been copied in): 1 when the guesses failed, and the placements
// from the mark on must be loaded again (with those standing apart alone
// kept out when some touched, then with none).
int GhostsLoadAgain(CktState& st, const std::vector<int32_t>& insts, int over);
// The loading is done: the blocks in the store and the count kept out.
void GhostsLoaded(CktState& st);
// After SeedGroups (ready: its result): the ghosts numbered from their
// sources' groups where the groups decide, else brought into the store
// (in the order of loading, or at its end) and the index built again.
void GhostsSettle(CktState& st, int ready);

}  // namespace ckt

#endif
