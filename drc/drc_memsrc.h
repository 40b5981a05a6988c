// An in-memory drawing as a cell source for the walk: cells with boxes,
// paths and instances, filled from TLC record text or by hand. The native
// tools and tests use it where the program uses the record store.
#ifndef QUIL_DRC_MEMSRC_H
#define QUIL_DRC_MEMSRC_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "drc_raster.h"

struct DrcMemPath {
  uint32_t word0;
  int32_t width;
  std::vector<int32_t> xy;
};

struct DrcMemInst {
  std::string cell;
  int orient;
  int32_t x, y;
  mutable int found = 0;  // where the cell was found last (checked at each use)
};

struct DrcMemCell {
  std::string name;  // upper case
  int rank;
  int32_t l, b, r, t;  // extents as the cell reference list gives them
  std::vector<DrcBoxRec> boxes;
  std::vector<DrcMemPath> paths;
  std::vector<DrcMemInst> insts;
};

struct DrcMemDrawing;

// A lane's view of the drawing: its own loaded cell, banks and names, so
// that several lanes walk the same cells at once without writing anything
// of the drawing's (whose look-ups remember what they found).
struct DrcMemLane {
  const DrcMemDrawing* d = nullptr;
  int loaded = 0;
  std::vector<DrcInstRec> bank[DRC_LEVELS];
  std::unordered_map<std::string, int> names;  // upper-case name to its first cell
  size_t cellsNamed = 0;
  DrcCellSource src = {};
};

struct DrcMemDrawing {
  std::vector<DrcMemCell> cells;  // index + 1 is the cell-table index
  // Store state of the walk.
  int loaded = 0;                 // cell whose objects are "in the store"
  int64_t reads = 0;              // object reads (figures and tests)
  std::vector<DrcInstRec> bank[DRC_LEVELS];
  DrcCellSource src = {};
  // Where DrcMemFind found each name: the walk looks up every placement's
  // cell at every visit. A cell's name is checked at each use, and cells are
  // only ever added behind the others, so a name's first cell stays first.
  mutable std::unordered_map<std::string, int> found;
  // The layers of each cell, 16 words a cell: its own (8), then with
  // everything below it (8). Made by DrcMemFinish; any change of the cells
  // drops them (the walk then looks at every cell).
  std::vector<uint64_t> layerMasks;
  // The lanes' own sources (src.laneSource): each its own store state and
  // name look-up over the cells, which it only reads.
  std::vector<std::unique_ptr<DrcMemLane>> lanes;
};

// Cell-table index (1-based) of a name, ignoring case; 0 when absent.
int DrcMemFind(const DrcMemDrawing& d, const char* name);
// Adds (or empties) a cell; returns its index.
int DrcMemAddCell(DrcMemDrawing& d, const char* name);
// Reads TLC records ("<B>", "<P>", "<C>" or "=B", "=P", "=C"; texts and all
// other lines skipped) into a cell. 0, or 1 on a malformed record.
int DrcMemReadTlc(DrcMemDrawing& d, int cell, const char* text);
// Ranks, extents and layers of every cell from its contents (lowest cells
// first).
void DrcMemFinish(DrcMemDrawing& d);
// Sets up d.src for the walk.
void DrcMemSource(DrcMemDrawing& d);

#endif
