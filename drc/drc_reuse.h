// Reuse of an area's results. In a regular array many areas see the same
// placements at the same places relative to the area's corner: their layer
// maps come out the same, and so does everything the operator list makes of
// them. Such an area is not mapped and checked again: its list is played
// from what the first of them did (what each operator answered, the maps it
// showed), while everything that names the area (log line, map file with its
// header, restart point) is made for the area itself as before.
//
// An area's key is its placements-in-window for the layers the check maps:
// the placements whose extent meets it, down to the cells that hold those
// layers themselves (cell, orientation, offset from the area's corner; cells
// without them left out), and the main cell's own boxes and paths of those
// layers reaching it, taken from it exactly, with the area's size and the
// geometry of the check. Where the source does not know a cell's layers its
// top-level placements stand for themselves. A key is only
// stored when its area met no wide path: a wide path's outline is rounded in
// main-cell coordinates and need not move with the placement.
#ifndef QUIL_DRC_REUSE_H
#define QUIL_DRC_REUSE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "drc_oper.h"

struct DrcState;

struct DrcReuseEntry {
  std::vector<int64_t> key;     // the whole key, compared on every hit
  std::vector<int8_t> answers;  // what each operator run returned, in order
  // For each display operator run, the map it showed: nonzero words as
  // (position, word) pairs.
  std::vector<std::vector<uint64_t>> shown;
};

struct DrcReuse {
  int enabled = 1;               // 0: every area mapped and checked (tests compare)
  // Per check.
  int usable = 0;                // the check's list allows reuse
  int walks = 0;                 // the list maps layers
  int mainSteady = 0;            // the main cell reads again without a file read
  int clearR = 1;                // the list may read the R an area starts with: cleared first
  std::vector<DrcOpParsed> ops;  // the check's list, parsed
  std::unordered_map<uint64_t, std::vector<size_t>> byHash;
  std::vector<DrcReuseEntry> entries;
  size_t words = 0;              // held in keys and shown maps
  int64_t refused = 0;           // areas too large to be stored
  // Per area.
  std::vector<int64_t> key;
  std::vector<std::array<int64_t, 3>> items;  // the placements of the key, while it is made
  int keyOk = 0;                 // key made, and the area may be stored
  const DrcReuseEntry* replay = nullptr;
  size_t replayAt = 0, shownAt = 0;
  DrcReuseEntry record;          // what this area's list does, while it runs
  int64_t outlinesAtStart = 0;
  // Figures and tests.
  int64_t hits = 0, stored = 0;
};

// At most this many 64-bit words of keys and shown maps are held (8 MB); an
// area beyond it is not stored.
enum { DRC_REUSE_BUDGET = 1 << 20 };

void DrcReuseReset(DrcState& st);
// Whether each area's outcome under the list rests on its own input alone:
// the list writes S before it reads it, and names no more saved maps than
// there are slots.
bool DrcReuseAreasAlone(const std::vector<DrcOpParsed>& ops);
// A new check: forget every area, decide whether its list allows reuse.
void DrcReuseCheckBegin(DrcState& st);
// The current area (st.x.area*) entered: 1 when its list is to be played
// from an earlier area (DrcReuseOperator), 0 when it is to be run.
int DrcReuseAreaBegin(DrcState& st);
// Runs line i of the check: played, or run and noted.
int DrcReuseOperator(DrcState& st, int i);
// The area's list ended; `complete` when it was not cut short. Stores it when
// it ran cleanly.
void DrcReuseAreaEnd(DrcState& st, bool complete);

#endif
