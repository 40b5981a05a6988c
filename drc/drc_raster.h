// Layer rasteriser and hierarchy walk: the boxes, polygons and wide paths of
// one layer of a cell and everything placed below it, carried through the
// placement stack into main-cell coordinates and filled into the work map W.
#ifndef QUIL_DRC_RASTER_H
#define QUIL_DRC_RASTER_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cellwalk.h"

struct DrcState;

enum {
  DRC_MAXV = 1040,                    // vertices of a path record
  DRC_LEVELS = 24,                    // placement levels
  DRC_POINTS = 4 * DRC_MAXV + 8,      // outline points of the widest path
  DRC_CROSS = 2 * DRC_POINTS,         // crossings or flat-edge ends of a row
};

// The walk and its records are the common ones (lib/cellwalk.h).
typedef CwBoxRec DrcBoxRec;
typedef CwPathRec DrcPathRec;
typedef CwCellInfo DrcCellInfo;
typedef CwInstRec DrcInstRec;
typedef CwCellSource DrcCellSource;

struct DrcRaster {
  // Set by the run driver per area.
  int64_t areaL, areaB, areaR, areaT;  // database units
  double res;                          // database units per pixel
  int layer;
  int sizeMode, overlap;
  const DrcCellSource* src;
  int mainCell;                        // index in the cell table
  // Lists of the current object.
  int64_t ptX[DRC_POINTS], ptY[DRC_POINTS];
  int npt;
  int64_t pixX[DRC_POINTS + 1], pixY[DRC_POINTS + 1];
  int npix;
  int64_t cross[DRC_CROSS];
  int64_t flat[DRC_CROSS];
  int8_t lastDir[DRC_POINTS + 1];
  CwJoin join;
  int64_t objects;  // objects filled since the last reset (figures)
  int64_t outlines; // wide paths outlined since the last reset
  char nameOk[64];  // the cell name found usable last
};

// Pixel patterns of placed cells. A cell of boxes only (on the layer being
// mapped), placed wholly inside the area, comes out the same pixels wherever
// it stands, moved by whole pixels, as long as the resolution is a whole
// number of database units and its origin falls at the same place within a
// pixel: such placements are drawn from a pattern made at the first of them.
// The box-by-box fill stays for every other placement.
struct DrcPatKey {
  int cell, layer, depth;
  uint64_t orients;          // 3 bits a level, levels 0 .. depth
  int64_t phaseX, phaseY;    // the origin's offset within its pixel
  bool operator==(const DrcPatKey& o) const {
    return cell == o.cell && layer == o.layer && depth == o.depth && orients == o.orients && phaseX == o.phaseX &&
           phaseY == o.phaseY;
  }
};
struct DrcPatKeyHash {
  size_t operator()(const DrcPatKey& k) const {
    uint64_t h = (uint64_t)k.cell * 0x9E3779B97F4A7C15ull ^ ((uint64_t)k.layer << 20) ^ ((uint64_t)k.depth << 40);
    h ^= k.orients * 0xC2B2AE3D27D4EB4Full;
    h ^= (uint64_t)k.phaseX * 0x165667B19E3779F9ull ^ (uint64_t)k.phaseY * 0x27D4EB2F165667C5ull;
    return (size_t)(h ^ (h >> 29));
  }
};
struct DrcPattern {
  int64_t relX, relY;        // first pixel column and row from the origin's pixel
  int w, h, words;           // pixels across and up, words a row
  std::vector<uint64_t> bits;  // row by row, bit 63 of a row's first word at relX
  // For placements reaching out of the area: the boxes' pixel rectangles
  // (rows y0 .. y1, columns c0 .. c1 - 1 from the origin's pixel), and
  // whether every box fills more than one row. Left of and below the area's
  // corner an edge in the middle of a pixel rounds one pixel further out
  // than inside, which moves nothing within the map except the one row of a
  // flat box.
  std::vector<int32_t> rects;
  bool deepBoxes;
};
// What a cell holds on a layer, for the patterns.
struct DrcPatCell {
  int usable;                // boxes only on the layer, and some of them
  int32_t l, b, r, t;        // the boxes' bounds in cell coordinates
  int32_t boxes;
};
// A placement drawn from its pattern wholly inside the map, ORed into W
// after the walk (rows y0 .. y0 + rows - 1, words j0 .. j0 + n - 1 of each,
// moved right by sh pixels).
struct DrcPatBlit {
  const uint64_t* src;
  int words, rows, y0, j0, n, sh;
};
// A box's pixels ORed into W after the walk: rows y0 .. y1 - 1, words
// w0 .. w1 of each, the first and last word masked by m0 and m1 (one word:
// both).
struct DrcBoxFill {
  int y0, y1, w0, w1;
  uint64_t m0, m1;
};
struct DrcPatCache {
  int enabled = 1;           // 0: every placement box by box (tests compare)
  // On several lanes the walk only lists the placements drawn from patterns
  // inside the map and the boxes; the lanes OR them into W together, a range
  // of rows each.
  int defer = 0;
  std::vector<DrcPatBlit> later;
  std::vector<DrcBoxFill> boxes;
  double res = 0;            // the resolution the patterns were made at
  size_t words = 0;          // held in all patterns
  std::unordered_map<uint64_t, DrcPatCell> cells;   // by cell and layer
  std::unordered_map<DrcPatKey, DrcPattern, DrcPatKeyHash> pats;
  int64_t drawn = 0;         // placements drawn from a pattern (figures, tests)
};
// At most this many words of patterns are held (4 MB); a pattern beyond it
// is not made and its placements are filled box by box.
enum { DRC_PAT_BUDGET = 1 << 19 };

void DrcRasterReset(DrcState& st);
// The loaded-cell memory: forget it so the next walk reads every cell anew.
void DrcRasterForget(DrcState& st);

int64_t DrcNearest(double v);

// One record at placement depth (-1 main cell).
void MapBox(DrcState& st, const DrcBoxRec& b, int depth);
void MapPath(DrcState& st, const DrcPathRec& p, int depth);
// Sets pixels min(x0,x1) .. max(x0,x1) - 1 of a row, clipped.
void SpanSet(const DrcState& st, uint64_t* row, int64_t x0, int64_t x1);

// Walk of the current layer over the main cell into W (clears W first).
void MapMainCell(DrcState& st);
// The rasterising step of SIZE with gauge width g.
void MapSized(DrcState& st, int64_t g);

#endif
