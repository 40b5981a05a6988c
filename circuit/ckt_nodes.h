// Node extraction of one cell: layer tracing and node relaxation, virtual
// nodes, node names through texts, connectors, global symbols and lower
// cells, and the connectivity diagnostics.
#ifndef QUIL_CIRCUIT_CKT_NODES_H
#define QUIL_CIRCUIT_CKT_NODES_H

#include <array>
#include <cstdint>
#include <map>
#include <functional>
#include <utility>
#include <vector>

#include "ckt_spans.h"

namespace ckt {

struct CktState;

// The candidate lists of the point operations and tracing stay function
// statics: scratch room reused by each call, holding nothing between calls.

enum {
  CKT_SYMBOL_BASE = 0x8000000,
  CKT_MAX_SYMBOLS = 64,  // entries 1..63
  CKT_MAX_DEVICES = 50000,
  CKT_MAX_CONNECTORS = 25000,
  CKT_MAX_VIRTUAL = 25000,
  CKT_VIRTUAL_WARN = 100000,
};

struct CktDevice { int32_t inst, x, y, seq, node, layer; };
// layer: of the text's layer suffix (1 to 256), else 0.
struct CktConn { int32_t text, x, y, seq, node, layer; };
struct CktSymbol { int32_t cell; char text[68]; };

struct CktNodes {
  int passFlag, cycleFlag;
  int32_t virtualCount;
  CktDevice* dev;  // CKT_MAX_DEVICES entries
  int32_t devCount;
  int32_t devices;  // instances that gave pins
  CktConn* conn;   // CKT_MAX_CONNECTORS entries
  int32_t connCount;
  CktSymbol sym[CKT_MAX_SYMBOLS];
  int32_t symCount;      // entries used are 1..symCount
  int32_t directCount;   // pins named directly by real node text
  int32_t realCount, symbolCount;
  int32_t ownBoxes, ownPaths;  // the cell's own and smashed objects
  int schematic;         // schematic rules for the cell being extracted
  int levelDepth;
  // Indexes of the target scans and of the per-node measures (off = the
  // literal walks, the reference the indexed ones must match). Both on
  // from the state's making on, and kept by NodesReset.
  int useIndex;
  int seed;              // repeated placements loaded and grouped once (off = each flattened, relaxation)
  // Connection counts of the pins: real, direct, virtual, symbol.
  int32_t pinReal, pinDirect, pinVirtual, pinSymbol;
};


// Empties the tables (allocates them on first use).
void NodesReset(CktState& st);

// Tracing.
int AreaMerge(CktState& st, int kind, int32_t target, int targetIsPath, int32_t s);
int LineMerge(CktState& st, int kind, int32_t s, int32_t target);
void ConnectPass(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer);
void NodeRelax(CktState& st, int kind);
void LineTargets(CktState& st, int kind, int layer, int32_t s);
// Schematic line passes: kind 0 real numbers, 1 virtual numbers.
void SchematicPasses(CktState& st, int kind);
int32_t VirtualNodesLeft(CktState& st);

// Spatial index over the loaded boxes and paths (geometry is fixed while
// numbers spread); candidates come back in store order.
void IndexBuild(CktState& st);
void IndexDrop(CktState& st);
int IndexBuilt(CktState& st);
// Candidates whose bounds hold the point, in store order.
void IndexQueryPoint(CktState& st, int32_t x, int32_t y, std::vector<int32_t>& boxes, std::vector<int32_t>& paths);

// Tracing seeded by groups: the objects of each lower placement are noted
// as they are loaded (SeedBlockAdd after the placement's objects, with the
// first box and path it added); SeedGroups then finds the connected groups
// of the cell's objects with the touch tests of the relaxation, made once
// for all placements of a cell the same way round, and 1 when the groups
// decide the numbers as the relaxation would: every pair touches both ways
// or neither, no group holds two real numbers, nothing was dropped from an
// outline. SeedRelax(kind) then numbers by groups, or relaxes when they
// cannot be used.
void SeedBlocksBegin(CktState& st);
// copyOf: an earlier block whose objects these are, moved (-1 when they
// were loaded on their own).
void SeedBlockAdd(CktState& st, int32_t cell, int orient, int32_t box0, int32_t path0, int32_t copyOf);
int32_t SeedBlockCount(CktState& st);
// The groups SeedGroups found kept for the cell (placed in later cells of
// the run, whose first placement of it then takes them); forgotten at the
// start and the end of a compile.
void SeedGroupsKeep(CktState& st, int32_t cell);
void SeedRunBegin(CktState& st);
void SeedBlocksTruncate(CktState& st, int32_t n);
int SeedGroups(CktState& st);
void SeedRelax(CktState& st, int kind);
// Cells whose numbers came from groups since the program began.
int32_t SeededCells(CktState& st);
// Placements kept out of the store since the program began.
int32_t GhostedPlacements(CktState& st);

// The objects at a point as the readers see them, placements kept out of
// the store included. On such a placement the candidates are its source's
// objects with the point moved back, and a hit on one of them takes the
// ghost's number, not the source's (texts: the node texts' search, whose
// numbers stay with the ghost's objects).
struct CktPointView {
  int32_t x, y;         // the point among the candidates' coordinates
  int32_t ghost;        // -1: the store's own objects
  int32_t box0, path0;  // the ghost's source's first box and path
  int texts;
};
inline CktPointView StoreView(int32_t x, int32_t y) { return CktPointView{x, y, -1, 0, 0, 0}; }
// Candidate boxes and paths at a point of the store: from the index when
// one is built, else every record; lowerOnly takes only records after the
// own and smashed.
void PointCandidates(CktState& st, int32_t x, int32_t y, int lowerOnly, std::vector<int32_t>& boxes,
                     std::vector<int32_t>& paths);
// The candidates at a point, on the ghost standing apart that holds it if
// any.
CktPointView ViewAtPoint(CktState& st, int32_t x, int32_t y, int lowerOnly, int texts, std::vector<int32_t>& boxes,
                         std::vector<int32_t>& paths);
// The candidates at a pin of a placement (lower records only): a ghost's
// are its source's, looked up once for all ghosts of a source at the same
// point of it.
struct CktPinView {
  std::vector<int32_t> ghostOf;  // per instance: its ghost not copied in, or -1
  // By (source, point moved back): the candidates there.
  std::map<std::array<int64_t, 3>, std::pair<std::vector<int32_t>, std::vector<int32_t>>> bySource;
  std::vector<int32_t> boxes, paths;
};
void PinViewBegin(CktState& st, CktPinView& pins);
CktPointView ViewAtPin(CktState& st, CktPinView& pins, int32_t inst, int32_t x, int32_t y,
                       const std::vector<int32_t>** boxes, const std::vector<int32_t>** paths);
// The number of an object found through a view: own (the store record's),
// or the ghost's; tmp holds a number that is the ghost's by reckoning.
int32_t* ViewNode(CktState& st, const CktPointView& v, int isPath, int32_t i, int32_t* own, int32_t* tmp);

// The objects in the order of loading, boxes (pass 0) or paths (pass 1),
// as runs of records [a, z) moved by (dx, dy): the store's own, and for a
// ghost its source's with the numbers its objects took (nodes; nullptr:
// the records' own).
void ViewObjectRuns(CktState& st, int pass,
                    const std::function<void(int32_t a, int32_t z, int64_t dx, int64_t dy, const int32_t* nodes)>& run);

// Objects as loaded: the placements kept out counted as if copied in.
void ViewObjectCounts(CktState& st, int64_t* boxes, int64_t* paths);
// Virtual numbers in the order of loading: number(pass, a, z) numbers the
// store's records [a, z) of a run (boxes in pass 0, paths in pass 1) on
// from *count, and a placement kept out takes its numbers in its turn. 0
// when the store lies in the order of loading (it is numbered as it lies).
int ViewVirtualNumbers(CktState& st, int32_t* count, const std::function<void(int, int32_t, int32_t)>& number);
// The condensing: the distinct virtual magnitudes of the store, ascending,
// each given the number it condenses to (-1, -2, ... by its rank among
// them and the groups of the placements kept out; 0 past the limit).
void ViewCondensed(CktState& st, const std::vector<int64_t>& stored, std::vector<int32_t>& number);
// Where the objects would lie had the placements kept out been loaded
// into the store: boxes first, then paths from kLoadedPaths on, each in
// the order of loading.
const int64_t kLoadedPaths = (int64_t)1 << 40;
struct CktLoadOrder {
  std::vector<std::pair<int32_t, int64_t>> shift[2];  // (first record of a run, its shift), boxes and paths
  std::vector<int64_t> ghostAt[2];                    // per placement kept out: its first record's place
};
void ViewLoadOrder(CktState& st, CktLoadOrder& o);
int64_t ViewLoadedAt(const CktLoadOrder& o, int isPath, int32_t i);
// A pin that lies where a placement kept out of the store meets another
// placement (its own kept out, or the other): its candidates are the
// lower objects of every placement at the point, boxes then paths, each
// list in the order of loading, each object with the view its number is
// read through, as the store would give them had every placement been
// copied in. ViewPinShared: pin e is such a pin.
struct CktViewHit {
  int64_t at;
  CktPointView v;
  int32_t i;
};
int ViewPinShared(CktState& st, int32_t e);
// Made on the first such pin of a pass: the order of loading and the
// ghosts not copied in by their extents.
struct CktSharedPins {
  int ready = 0;
  CktLoadOrder order;
  std::vector<int32_t> ghost;
  SpanGrid grid{std::vector<Span>()};
};
void ViewAtSharedPin(CktState& st, CktSharedPins& s, int32_t x, int32_t y, std::vector<CktViewHit>& boxes,
                     std::vector<CktViewHit>& paths);
// f(at, number) for every group of the placements kept out holding a real
// number (which f may change), at: its first object's place in o (0
// without o). The count of them.
int32_t ViewReals(CktState& st, const CktLoadOrder* o, const std::function<void(int64_t at, int32_t& number)>& f);
// f(number) for every other group of the placements kept out that is
// numbered: its virtual number as condensed.
void ViewGroupNumbers(CktState& st, const std::function<void(int32_t)>& f);

// Virtual nodes.
void VirtualNodesCreate(CktState& st);
void SchematicVirtualNodesCreate(CktState& st);
void VirtualCondense(CktState& st);
int32_t LargestNodeBelow(CktState& st, int32_t limit);
int32_t SmallestNode(CktState& st);
void RealSameNames(CktState& st);
// A real node name equal to the name of a virtual node present: counted
// error (two nets would print as one).
void VirtualNameClash(CktState& st);

// Names of node numbers (static buffer, overwritten by the next call).
const char* NodeName(CktState& st, int32_t node);
const char* NodeNameFull(CktState& st, int32_t node);
int32_t FirstNumber(const char* text);
int ConnectorAt(CktState& st, int32_t x, int32_t y);
int ConnectorLayerSuffix(const char* text);
int SuffixFitsBox(CktState& st, int32_t number, int32_t box);
int SuffixFitsPath(CktState& st, int32_t number, int32_t path);

// Point operations (modes: 0 naming, 1 pin, 2 connector, 3 lower pin).
void BoxesAtPoint(CktState& st, int mode, int32_t x, int32_t y, int32_t k);
void AreaPathsAtPoint(CktState& st, int mode, int32_t x, int32_t y, int32_t k);
void LinesAtPoint(CktState& st, int mode, int32_t x, int32_t y, int32_t k);

void LowerConnectorsCollect(CktState& st, int32_t instance, int32_t cell);
// While the store holds a lower cell's own objects: notes its conductor
// shapes that hold no connector (once a cell) and the placement when it
// has any. TracksAtNoPin, once the compiled cell's own objects are loaded,
// warns of each such shape a track of the cell meets (the cell's
// connectors are its only way in, so nothing is joined there).
// PinlessReset forgets the placements (for the next cell) and with run the
// cells' shapes too.
void PinlessShapesCollect(CktState& st, int32_t instance, int32_t cell);
void TracksAtNoPin(CktState& st, int32_t cell);
void PinlessReset(CktState& st, int run);
void SymbolsOnConnectors(CktState& st, int32_t instances);
void RealNamesOnConnectors(CktState& st);
void RealNodesSearch(CktState& st);
void SymbolNodesSearch(CktState& st, int32_t instances);
void ConnectorSearch(CktState& st, int32_t cell);
void PassBack(CktState& st);
void ConnectorNodesCapture(CktState& st);
void ConnectionKinds(CktState& st);
void DeviceTableRelease(CktState& st);

// Global symbol table: adds entry (cell, text); a cell beyond the 63rd is
// a counted error. 1 when added.
int SymbolAdd(CktState& st, int32_t cell, const char* text);

// Diagnostics (counted errors).
void NoLowerCells(CktState& st, int32_t cell);
void LowerConnectorTwice(CktState& st, int32_t cell);
void ConnectorNumberTwice(CktState& st, int32_t cell);
int RealNamesClash(CktState& st, int32_t a, int32_t b);
int NodeTextClash(CktState& st, int32_t newNode, int32_t oldNode);
void ConnectorNameClash(CktState& st, int32_t pin, int32_t number);
void NoNodeConnector(CktState& st, int32_t cell);
void ConnectorsSameNode(CktState& st, int32_t cell);
void OpenPins(CktState& st);
void ShortedPins(CktState& st);
void NodeTextReport(CktState& st, int32_t cell);
void ConnectorTextReport(CktState& st, int32_t cell);

}  // namespace ckt

#endif
