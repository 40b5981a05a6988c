// One-bit raster maps of a checking area, the working registers of a check,
// the table of saved maps and the word-parallel operations on them.
//
// A map is MAPH + 3 rows of `stride` 64-bit words (stride = MAPW / 64 + 1).
// Pixel x of row y is bit 63 - (x mod 64) of word x / 64 of row y: bit 63 is
// the leftmost pixel of a word. Row 0 is the bottom of the area. Rows MAPH ..
// MAPH + 2 are the rasteriser's scratch rows and the last word of every row is
// spare; every operation here covers rows 0 .. MAPH - 1 and pixels
// 0 .. MAPW - 1 only, and reads pixels outside that area as clear.
#ifndef QUIL_DRC_MAP_H
#define QUIL_DRC_MAP_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "drc_pool.h"

struct DrcState;

struct DrcMap {
  uint64_t* w;  // null until allocated
};

enum { DRC_SLOTS = 16 };

// Rows of growth (EXPR) or gap-gauge (GAGR) results by the input rows within
// their reach, kept over the areas of a check: an array's rows come again
// in every area of a column of areas, at other heights. Input and result
// rows are kept once each in `rows` and known by their place there; a reach
// of input rows by its place in `keys`. Both are found by sum and compared
// in full.
struct DrcRowCache {
  int64_t param = -1;              // EXPR's target or GAGR's width the results are for
  int reach = 0, words = 0, outs = 0;  // rows of reach either side; words a row; result rows a reach
  std::vector<uint64_t> rows;      // `words` each
  std::vector<uint64_t> rowSums;
  std::vector<int32_t> rowNext;    // the row before in the same sum's chain, -1 none
  std::unordered_map<uint64_t, int32_t> rowHead;
  std::vector<int32_t> keys;       // 2 reach + 1 input rows, then `outs` result rows, a reach
  std::vector<int32_t> keyNext;
  std::unordered_map<uint64_t, int32_t> keyHead;
  size_t bytes = 0;
  int64_t hits = 0;                // rows taken from here (figures, tests)
  int plain = 0;                   // maps in a row planned for nothing: too few repeats, nothing kept
};
// After DRC_PLAN_TRIES maps in a row planned for nothing, only every
// DRC_PLAN_EVERY-th map is planned until one repeats: a drawing whose rows
// differ everywhere pays for the look a sixteenth of the time.
enum { DRC_PLAN_TRIES = 8, DRC_PLAN_EVERY = 16 };
// Bytes the two caches may hold together; beyond it nothing more is kept.
enum { DRC_ROW_CACHE_BUDGET = 8 << 20 };

// Working memory of a lane other than the caller's for passes worked out in
// bands on several lanes: maps of the full size (a band uses its first rows)
// and the passes' row scratch.
struct DrcLaneMaps {
  uint64_t* GR;
  uint64_t* W;
  uint64_t* tmp[4];
  uint64_t* ring;
};

struct DrcMapSlot {
  int tag;     // 0 free, 1 "S", 2 "R", n + 2 layer n
  int valid;   // saved during the current area
  uint64_t* w;
};

struct DrcMapSet {
  int k;        // map factor 1, 2, 4 or 8
  int nw;       // words of a row holding pixels (MAPW / 64)
  int stride;   // words of a row in storage (nw + 1)
  int mapw;     // 512 k pixel columns
  int maph;     // 320 k pixel rows
  int allocated;
  // The working maps, allocated together in this order.
  DrcMap GR, GS, R, S, W, D;
  DrcMapSlot slot[DRC_SLOTS];
  uint64_t* tmp[4];  // row scratch of the passes (stride words each)
  // Rows of the one-pass expansion: DRC_RING_ROWS rows of nw + 2 words, each
  // with a clear word on either side of its pixels.
  uint64_t* ring;
  // Scratch of the passes that work out only the rows that do not repeat
  // (row sums, row classes, windows), made when first needed for the map size.
  uint64_t* rowPlan;
  int64_t stackedPasses;  // growths and gauges worked out on the rows that do not repeat
  int64_t plansSkipped;   // maps not planned after others planned for nothing
  int rowPeriod;          // rows between repeats in the last map planned (0 none seen)
  int bandRows;           // rows a band of growth or gauge works out (0: DRC_BAND_ROWS; tests set fewer)
  int64_t bandPasses, bandsSkipped, bandsLeft;  // band passes; bands clear throughout; bands never worked out
  std::vector<int> bandsLater;  // first rows of the bands put off to the end
  int bandStopAt;         // tests: a pass on several lanes stops as at an abort when this band begins (0 never)
  DrcLaneMaps lane[DRC_LANES_MAX];  // lane 0 unused: the caller works in the maps above
  DrcRowCache rowCache[2];  // EXPR, GAGR
};

// Forgets the kept rows of results (a new check, or a new map size).
void MapRowCacheClear(DrcState& st);
void RowCacheEmpty(DrcRowCache& c);

enum { DRC_RING_ROWS = 4 * 5 + 6 };
enum { DRC_BAND_ROWS = 256 };

// Lanes for the passes and the drawing of the current map size (the workers
// made on the first call): 1 below DRC_LANES_ROWS rows, where a map is
// worked out in less time than the lanes take to join it, unless a test
// forces them.
enum { DRC_LANES_ROWS = 640 };
int MapLanes(DrcState& st);

// Frees everything and sets the size of factor 1.
void DrcMapReset(DrcState& st);
// Fixes the map size for the map factor k (1, 2, 4, 8). Only while no map is
// allocated; the saved maps must have been released too.
void DrcMapSize(DrcState& st, int k);

int MapAlloc(DrcState& st);         // 1, or 0 when an allocation failed (nothing is kept)
void MapFree(DrcState& st);
void LayerMapFree(DrcState& st);    // releases every saved map
// Every working and saved map clear and every slot free of its name, their
// storage kept: as allocated anew, without the system's first touch of
// each page again.
void MapAllClear(DrcState& st);

// Tag of a saved-map name: leading integer n >= 1 gives n + 2, "S" (any case)
// 1, anything else ("R", "0", "-3", "XYZ") 2.
int MapNameTag(const char* name);
// Copies the map into the slot of the name (or the first free slot). 0 saved;
// 1 not saved: the table is full or memory ran out (error shown, abort set).
int MapSlotStore(DrcState& st, const DrcMap& m, const char* name);
// As MapSlotStore, but the map's storage itself goes into the slot and the
// map gets the slot's old storage, whose contents are left as they were: for
// a map that is not read again before it is cleared (W after a layer walk).
int MapSlotTake(DrcState& st, DrcMap& m, const char* name);
// Copies the slot of the name into dst. 0 copied; 1 the name was not saved in
// the current area (dst unchanged).
int MapRetrieve(DrcState& st, DrcMap& dst, const char* name);
// As MapRetrieve, but dst takes the slot's storage and the slot dst's old
// storage, whose contents are left as they were: for a saved map that the
// rest of the area's list does not read.
int MapRetrieveTake(DrcState& st, DrcMap& dst, const char* name);
// Marks every saved map as stale: called at the start of each area.
void MapSlotsInvalidate(DrcState& st);

inline uint64_t* MapRow(const DrcMapSet& ms, const DrcMap& m, int y) { return m.w + (int64_t)y * ms.stride; }
int MapGet(const DrcState& st, const DrcMap& m, int x, int y);
void MapPut(const DrcState& st, const DrcMap& m, int x, int y, int v);

void MapClear(const DrcState& st, const DrcMap& m);
void MapNot(DrcState& st, const DrcMap& m);
// MapNot, then MapEdgeClear, in one pass.
void MapNotEdgeClear(DrcState& st, const DrcMap& m);
void MapEdgeClear(const DrcState& st, const DrcMap& m);
void MapCopy(const DrcState& st, const DrcMap& dst, const DrcMap& src);
void MapOr(const DrcState& st, const DrcMap& dst, const DrcMap& src);
void MapAnd(const DrcState& st, const DrcMap& dst, const DrcMap& src);
void MapXor(const DrcState& st, const DrcMap& dst, const DrcMap& src);
void MapSwap(DrcMap& a, DrcMap& b);
int MapAnySet(const DrcState& st, const DrcMap& m);
int MapAnyClear(const DrcState& st, const DrcMap& m);    // interior rows 1..MAPH-2, pixels 1..MAPW-2
// Clears every pixel outside x in [g, MAPW - g), y in [g, MAPH - g); 1 when a
// pixel inside is set.
int MapGuardClip(DrcState& st, const DrcMap& m, int g);
int64_t MapCount(const DrcState& st, const DrcMap& m);   // set pixels (tests and reports)

// ---- shift, expand, gauge ----

enum DrcDir { DIR_E, DIR_W, DIR_N, DIR_S, DIR_NE, DIR_SE, DIR_NW, DIR_SW };

// dst |= src moved one pixel in direction d.
void MapShift(DrcState& st, const DrcMap& dst, const DrcMap& src, int d);
// Sets in W every clear pixel of m (rows 1..MAPH-2) whose two neighbours on
// each side are set, along the row or along the column.
void MapHoleFill(DrcState& st, const DrcMap& m);
// Sets in W every pixel that separates x and y by exactly one pixel.
void MapContactMark(DrcState& st, const DrcMap& x, const DrcMap& y);

// EXPR (mode 0), EXPRS (1), EXPLRS (2) with target argument + n; 1 when the
// abort flag or a stop code ended it, else 0.
int DrcExpand(DrcState& st, int mode, int argument, int n);
// GAGR (mode 0), GAGRS (1) with width argument + n; the abort flag or stop code.
int DrcGauge(DrcState& st, int mode, int argument, int n);
// Gap gauge of p into dst with width g; face gauge of p against q.
void MapGapGauge(DrcState& st, const DrcMap& p, int64_t g, const DrcMap& dst);
void MapFaceGauge(DrcState& st, const DrcMap& p, const DrcMap& q, int64_t g, const DrcMap& dst);
// The marking of SIZE: from p into R with width g.
void MapSizeMark(DrcState& st, const DrcMap& p, int64_t g);

#endif
