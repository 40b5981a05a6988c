// The walk of a cell hierarchy for the raster tools (rule checker, layer
// logic): every instance whose cell extent meets the current area is entered
// depth first, its sub-instances before its own objects, the main cell's own
// objects last; every box and path is handed to the tool with the depth of
// the placement stack that carries it into main-cell coordinates. Also the
// outline of a wide path, which both tools build the same way.
#ifndef QUIL_LIB_CELLWALK_H
#define QUIL_LIB_CELLWALK_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum {
  CW_LEVELS = 24,  // placement levels
};

// Why a walk stopped on a cell.
enum {
  CW_STOP_BP_READ = 2,  // its boxes and paths could not be read
  CW_STOP_C_READ = 3,   // its instances could not be read
};

struct CwBoxRec {
  int32_t layer, l, b, r, t;
};

// A path or polygon (width 0, closed when its last vertex equals its first);
// word0 holds the layer in bits 0-8 and marks a text with bit 31.
struct CwPathRec {
  uint32_t word0;
  int32_t width;
  int32_t nv;
  const int32_t* xy;  // x0 y0 x1 y1 ...
};

struct CwCellInfo {
  char name[33];
  int rank;
  int32_t l, b, r, t;
  int32_t nInst;
};

struct CwInstRec {
  uint32_t word;  // cell index bits 0-13, orientation bits 17-19
  int32_t x, y;
};

// Where the walk gets cells from: the satellites' record store in the
// programs, an in-memory drawing in tests and tools. Every function returns 0
// on success.
struct CwCellSource {
  void* ctx;
  // Cell table entry of a 1-based index (0 or unknown: rank 0).
  int (*cellInfo)(void* ctx, int index, CwCellInfo* out);
  // Reads a cell's boxes and paths into the store (one cell at a time).
  int (*readObjects)(void* ctx, const char* cell);
  int32_t (*boxCount)(void* ctx);
  void (*box)(void* ctx, int32_t i, CwBoxRec* out);  // 1-based
  int32_t (*pathCount)(void* ctx);
  void (*path)(void* ctx, int32_t i, CwPathRec* out);
  // Reads a cell's instances into bank `level` (freeing deeper banks).
  int (*readInstances)(void* ctx, const char* cell, int level);
  int32_t (*instCount)(void* ctx, int level);
  void (*inst)(void* ctx, int level, int32_t i, CwInstRec* out);
  // Optional: nonzero when what the last readObjects gave (level -1), or what
  // bank `level` holds after its last readInstances, stays as it is for that
  // cell until the walk is forgotten; the walk then keeps its indexes of that
  // cell for later areas. Null: nothing is kept.
  int (*kept)(void* ctx, int level);
  // Optional: from now on readObjects need give only the boxes and paths
  // whose layer (flag word & 0x1FF) is marked among the 512 of layers (null:
  // all again), so a walk of a few layers need not keep the others; the
  // walk still looks at the layer of each. layers must outlive its use.
  void (*onlyLayers)(void* ctx, const unsigned char* layers);
  // Optional: the layers a cell (1-based) holds, as 512 bits in 8 words (bit
  // n of word n / 64 for layer n): its own boxes and paths when own is
  // nonzero, else those of everything placed below it too. Null, or a null
  // answer: not known, and the tool must look at the cell itself.
  const uint64_t* (*cellLayers)(void* ctx, int cell, int own);
  // Optional: a source of its own for lane `lane` (1 .. 8) that one other
  // thread may read while this source and the other lanes' are read, the
  // drawing itself left unchanged meanwhile. Asked on the thread that reads
  // this source, before the lane's thread starts. Null, or a null answer:
  // the source is read by one thread only.
  const CwCellSource* (*laneSource)(void* ctx, int lane);
};

// Whether a layer mask from cellLayers marks layer n (0..511).
inline bool CwLayerIn(const uint64_t* mask, int n) {
  return n >= 0 && n < 512 && ((mask[n >> 6] >> (n & 63)) & 1);
}

struct CwPlace {
  char name[33];
  int cell, rank, orient;
  int64_t x, y;  // turned by the outer levels: the sum of 0..d is level d's origin
  int32_t l, b, r, t;
};

// Grid index of the loaded cell's boxes and paths by their bounding boxes in
// cell coordinates, so that an area visits only the objects near it. The
// tools' maps do not depend on the order in which objects are filled.
struct CwObjIndex {
  int cell = 0;
  int64_t x0 = 0, y0 = 0, cw = 1, ch = 1;
  int gx = 0, gy = 0;
  int32_t nb = 0, np = 0;
  std::vector<int32_t> start, items;
  std::vector<uint32_t> stamp;
  uint32_t epoch = 0;
};

// Grid index of one cell's instance list by the placed extents of its
// instances in the cell's own coordinates, so that an area visits only the
// placements near it, still in list order.
struct CwInstIndex {
  int64_t x0 = 0, y0 = 0, cw = 1, ch = 1;
  int g = 0;
  int32_t n = 0;
  std::vector<int32_t> start, items;
  std::vector<uint32_t> stamp;
  uint32_t epoch = 0;
};

// What the walk learns of a cell from its files, once a run (until
// CwForget): the cell list's extents and counts are only a hint, and a
// placement is passed by on what the cell itself draws.
struct CwLearnt {
  int state = 0;       // 0 not learnt, 1 being learnt, 2 learnt, 3 not in the cell table or of rank 0
  int rank = 0;        // 1 + the highest rank among the cells it places
  int32_t nInst = 0;   // the placements its file holds (0 when they could not be read)
  // The reach of everything it and the cells below it draw, the outlines of
  // wide paths included (each outline point lies within half the width x
  // sqrt(2) of a vertex), in its own coordinates, its listed extents
  // included (where a file could not be read they stand in for it).
  int64_t l = 0, b = 0, r = 0, t = 0;
};

struct CellWalk {
  // Set by the tool before a walk.
  const CwCellSource* src = nullptr;
  int mainCell = 0;                       // index in the cell table
  int64_t areaL = 0, areaB = 0, areaR = 0, areaT = 0;
  void* user = nullptr;
  void (*box)(void* user, const CwBoxRec& b, int depth) = nullptr;
  void (*path)(void* user, const CwPathRec& p, int depth) = nullptr;
  int (*stopped)(void* user) = nullptr;
  // A cell's objects (CW_STOP_BP_READ) or instances (CW_STOP_C_READ) could
  // not be read; the tool reports and records its stop.
  void (*readError)(void* user, const char* cell, int code) = nullptr;
  // 0 refuses a cell name before its file is read (the tool reports); null
  // takes every name.
  int (*nameReadable)(void* user, const char* cell) = nullptr;
  // Optional: called for each placement entered, once its cell's objects are
  // loaded and its origin (offX, offY) set, before they are handed out one by
  // one; nonzero when the tool drew them itself in another way.
  int (*placed)(void* user, int depth) = nullptr;
  // Optional: called for each placement the walk is about to enter (its
  // stack entry filled, its extent meeting the area, its rank admitted, its
  // rank within the levels left), before anything of it is read; nonzero
  // passes it by.
  int (*enter)(void* user, int depth) = nullptr;

  // Walk state.
  CwPlace stack[CW_LEVELS] = {};
  int64_t offX = 0, offY = 0;  // origin of the level being mapped
  int inArea = 0;
  int loadedCell = 0;          // cell whose objects are in the store
  CwObjIndex index;            // of the loaded cell when the source keeps nothing
  CwObjIndex* objects = nullptr;  // the loaded cell's index
  std::unordered_map<int, CwObjIndex> keptObjects;  // by cell, for sources that keep
  std::unordered_map<int, CwInstIndex> keptInsts;   // by cell, for sources that keep
  std::vector<int32_t> meets[CW_LEVELS];            // the placements an area may meet, per level
  // Placements passed by because their cell is not in the cell table (no
  // rank, no extents), each counted once however often the walk meets it;
  // kept until CwForget. A tool that finds any has not drawn everything.
  std::unordered_set<int64_t> skippedAt;
  // By cell index, from the first walk (or CwLearn) since CwForget.
  std::vector<CwLearnt> learnt;
  // Cells whose listed extents miss what they draw, or that the list gives
  // no placements while their files hold some, once each in the order met;
  // the tool says so once (CwListText).
  std::vector<int> listWrong;
  // Cells whose files did not read (their boxes and paths or their
  // placements): the learning's, and those a tool's cycle check met (put
  // there after CwForget). Neither the learning nor the walk reads them
  // again (the reader said so once); the walk stops at them as at any read
  // error.
  std::unordered_set<int> unread;
};

// Walks the main cell over the area (instances first, its own objects last).
// Every placement of a cell in the cell table is entered, whatever the ranks
// say (a cell placed in one of the same rank is drawn, as every writer and
// the flattener draw it); a hierarchy is checked for cycles first
// (CwSourceCycle), so the walk cannot loop.
void CwWalk(CellWalk& w);
// The loaded-cell memory and the skipped placements: forget them so the next
// walk reads every cell anew.
void CwForget(CellWalk& w);
// The placements the walks since CwForget passed by.
int64_t CwSkipped(const CellWalk& w);

// Learns cell and every cell below it from their files (once each until
// CwForget; CwWalk does it itself): their placements, their ranks and the
// reach of what they draw. Reads into bank 0 and the object store, so a
// tool walking on its own terms learns before it reads its main cell.
void CwLearn(CellWalk& w, int cell);
// What was learnt of a cell; null when nothing was.
const CwLearnt* CwLearntOf(const CellWalk& w, int cell);
// Whether the walk reads a cell's placements: once it was learnt, whether
// its file holds any; before, CwCellPlaces.
int CwPlaces(const CellWalk& w, int cell, const CwCellInfo& info);
// The message that says the cell list and the files disagree, naming up to
// a few cells: 0 (and an empty text) when they agree. Always terminated
// within size.
int CwListText(const CellWalk& w, char* buf, size_t size);

// Instance i of bank d into stack[d] (cell, rank, orientation, name, its
// offset turned by the outer levels); box, when given, gets the placed
// cell's listed extents in main-cell coordinates (left, bottom, right, top),
// and reach, when given,
// the reach learnt of it (CwLearn; its listed extents when nothing was
// learnt): a placement whose reach misses an area draws nothing there. 0
// when the instance's cell is not in the cell table (rank 0, no extents).
// For tools that walk on their own terms (the plotter). The rank in
// stack[d] is the learnt one once the cell was learnt.
int CwPlaceFetch(CellWalk& w, int d, int32_t i, int64_t box[4], int64_t reach[4] = nullptr);
// The bounds of a path's first min(nv, maxv) vertices, in its own cell's
// coordinates (the width not added). The path has at least one vertex.
void CwPathBounds(const CwPathRec& p, int32_t maxv, int64_t* l, int64_t* b, int64_t* r, int64_t* t);
// Box corners at depth (-1 main cell) into main-cell coordinates, ordered.
void CwCorners(const CellWalk& w, int depth, int64_t* l, int64_t* b, int64_t* r, int64_t* t);
// A point at depth into main-cell coordinates.
void CwPoint(const CellWalk& w, int depth, int64_t* x, int64_t* y);

// Placement cycles: a cell that places itself, directly or through other
// cells, has no finite hierarchy, and a program that writes or walks one
// refuses it. From cell start, places (ctx, cell, out) gives the cells
// (1-based indices; 0, a cell not known, is passed over) that cell places,
// 0 when it could; every cell below start is asked once. 1 when a cycle
// was found: *cycle holds it as a chain of cells each placing the next,
// its first cell again at its end; 0 when there is none; -1 when places
// failed (nothing more is asked).
int CwPlaceCycle(int start, int (*places)(void* ctx, int cell, std::vector<int>* out), void* ctx,
                 std::vector<int>* cycle);
// The message that refuses a cycle, naming its cells from the innermost
// placement out: "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't
// Continue". Always terminated within size.
void CwCycleText(const std::vector<int>& cycle, const char* (*nameOf)(void* ctx, int cell), void* ctx, char* buf,
                 size_t size);

// The check as every program that walks placements makes it before it walks
// or writes: CwPlaceCycle from start, and for a cycle its message
// (CwCycleText) in text. 1 when a cycle was found, 0 when there is none, -1
// when places failed.
int CwCycleFind(int start, int (*places)(void* ctx, int cell, std::vector<int>* out),
                const char* (*nameOf)(void* ctx, int cell), void* ctx, char* text, size_t size);
// The same over a hierarchy with no one top, as a reader builds it from a
// foreign file: every cell 1..count is a start (each still asked once).
int CwCycleFindAll(int count, int (*places)(void* ctx, int cell, std::vector<int>* out),
                   const char* (*nameOf)(void* ctx, int cell), void* ctx, char* text, size_t size);
// Whether a cell's placements are followed: always, whatever the cell
// table's count and rank say (a cell listed as a leaf may place cells in its
// file, and a cycle may hide there). The same rule for every program.
int CwCellPlaces(const CwCellInfo& info);
// The check over a cell source, from mainCell: the placements of every cell
// below it are read into bank 0 (so before a
// walk, which reads that bank anew). A cell whose placements can't be read
// places nothing here (the walk meets it and reports it); its index is added
// to unread when given. Returns as CwCycleFind.
int CwSourceCycle(const CwCellSource* src, int mainCell, char* text, size_t size,
                  std::vector<int>* unread = nullptr);

// How far from its vertices the outline of a path of this width may reach:
// an extended end's corner and a mitre corner lie within half the width x
// sqrt(2) of their vertex, one more unit for the outline's rounding; 0 for
// a polygon (width 0). What the walks learn of a cell, and every display
// that passes a placement by, reach out this far.
int64_t CwPathReach(int64_t width);

// Nearest integer, halves away from zero.
int64_t CwNearest(double v);

// The outline of one segment P0-P1 of a wide path (P2 the next vertex when
// hasNext): pairs of points, right side first, handed to put. h is half the
// width; extended ends reach h beyond the first and last vertex. join
// carries a bevelled corner from one segment to the next (clear it for each
// path).
struct CwJoin {
  int mark;
  double sign;
};
void CwPathOutline(CwJoin* join, int64_t h, bool first, bool hasNext, bool extended, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, int64_t x2, int64_t y2, void (*put)(void* ctx, int64_t x, int64_t y),
                   void* ctx);

// The area of a wide path as pieces whose union it is, each a closed ring
// of up to five points handed to piece: the rectangle of every segment
// (reaching h beyond the first and last vertex with extended ends) and, at
// every corner, the wedge on its outer side up to the outline's mitre or
// bevel points. Unlike the outline as one ring, the pieces stay right where
// the path turns back over itself or a segment is shorter than the width.
void CwPathPieces(int64_t h, bool extended, const int64_t* x, const int64_t* y, int n,
                  void (*piece)(void* ctx, const int64_t* px, const int64_t* py, int np), void* ctx);

// Whether a piece is a box along the axes (five points, its sides in turn
// level and upright), and its corners (left <= right, bottom <= top).
int CwPieceBox(const int64_t* px, const int64_t* py, int np, int64_t* l, int64_t* b, int64_t* r, int64_t* t);
// The cells of a map of m-unit cells, rows 0 .. rows - 1 and columns 0 ..
// cols - 1, whose centres lie inside one piece (a closed ring of at most
// eight points relative to the map's corner), worked out on the piece's own
// corners: each row's runs of columns c0 .. c1 - 1 (c0 < c1, at most one
// column beyond either side of the map) go to span. A centre exactly on a
// side goes to the piece on its left, as a box corner half a cell off the
// grid rounds: two pieces that abut take such a cell once and never leave it
// empty.
void CwPieceCells(int64_t m, int64_t rows, int64_t cols, const int64_t* px, const int64_t* py, int np,
                  void (*span)(void* ctx, int64_t row, int64_t c0, int64_t c1), void* ctx);

#endif
