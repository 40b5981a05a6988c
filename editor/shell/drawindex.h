// Where the store's objects lie, so that a redraw visits only the boxes,
// paths and texts that can show in the view. Built from the records when a
// redraw first needs it and kept while the store's object generation, held
// cell and counts stay; so an edit needs nothing but the store's accessors.
// The walk it gives keeps the store order within each layer, which is the
// order the objects are painted in.
#ifndef QUIL_EDITOR_SHELL_DRAWINDEX_H
#define QUIL_EDITOR_SHELL_DRAWINDEX_H

#include <cstdint>
#include <vector>

// One object as the cut needs it: its extent as drawn (a path grown by its
// width, a text's frame) in its cell's coordinates, the size the small
// test compares, and its layer.
struct DrawIdxEntry {
  int32_t l, b, r, t;
  int32_t size;   // -1: never drawn (a path of fewer than two vertices)
  int32_t layer;  // 0 outside 1..256
};

// The boxes, or the paths and texts, of what the store holds.
struct DrawIdxKind {
  int32_t count = 0;
  std::vector<DrawIdxEntry> e;              // by record index - 1
  std::vector<int32_t> byLayer;             // record indexes, per layer in store order
  int32_t layerStart[258] = {};             // byLayer run of layer n: [n], [n + 1])
  int32_t layerSmallest[257] = {};          // least dimension per layer (0 none)
  int32_t layerLargest[257] = {};           // greatest size per layer (-1 none)
  // Per layer, the bounds that decide whether every object of it shows: the
  // least size, the least right and top edges and the greatest left and
  // bottom edges.
  int32_t layerLeast[257] = {}, layerMinR[257] = {}, layerMaxL[257] = {}, layerMinT[257] = {},
          layerMaxB[257] = {};
  // A grid of bins over the extents; each object sits in the bin of its
  // lower-left corner, those much larger than a bin in a list of their own.
  int gx = 0, gy = 0;
  int64_t x0 = 0, y0 = 0, cw = 1, ch = 1;
  int64_t maxW = 0, maxH = 0;               // largest object in the bins
  std::vector<int32_t> binStart, binRec;    // row-major bins, records in index order
  std::vector<int32_t> big;
};

struct DrawIdxSlot {
  int valid = 0;
  uint64_t gen = 0;
  int cell = 0;
  int32_t boxes = 0, paths = 0, vertices = 0;
  DrawIdxKind box, path;
  int usedCount = 0;   // layers 1..256 holding a box, path or text, ascending
  int16_t used[256] = {};
};

struct DrawIndexState {
  DrawIdxSlot own, lower;   // the current cell's objects; a lower cell's
  int enabled = 1;          // 0: every record is visited (for comparison)
  int64_t builds = 0;       // for tests and figures
  // The walk prepared for one level by DrawIndexPrepare.
  int prepared = 0;
  int exact = 0;            // every record of a layer goes to the renderer
  DrawIdxSlot* slot = nullptr;
  int64_t qL = 0, qB = 0, qR = 0, qT = 0;   // the view in the level's coordinates
  int32_t smallBelow = 0;   // objects with a size below this show nothing
  int useLists = 0;         // walk the per-layer lists, not the candidates
  std::vector<int32_t> boxCand, pathCand;   // chosen records, by layer and index
  int32_t boxCandStart[258] = {}, pathCandStart[258] = {};
  std::vector<int32_t> shown;              // one layer's records that show, for a run
};

extern DrawIndexState DrawIdx;

void DrawIndexReset();
// Forgets both slots (the next redraw builds them again).
void DrawIndexDrop();

// Prepares the walk of level k (own objects: k < 0) for the view and the
// passes in force; 0 when the store can't be indexed (then every record is
// visited as before).
int DrawIndexPrepare(int k);
void DrawIndexDone();
// 1 when a walk of layer over the lower cell the store holds now would
// paint nothing (its index standing for the store, no pass that visits
// every record): the cell has nothing on the layer, or only objects below
// the small size, whose least dimension is then noted as the walk notes it.
int DrawIndexLowerLayerBlank(int layer);
// The same answer for every layer at once, with the sizes it would note,
// for passes that come back to the cell when the store holds another.
struct DrawIdxBlank {
  uint8_t blank[257];
  int32_t boxSmallest[257], pathSmallest[257];  // 0: nothing to note
};
// 0 when the lower index does not stand for the store now.
int DrawIndexLowerBlankTake(DrawIdxBlank* out);
// What DrawIndexLowerLayerBlank notes for a blank layer.
void DrawIndexBlankNote(const DrawIdxBlank& b, int layer);
// The layers of the prepared slot that are not empty, ascending: their
// count, the list in *layers.
int DrawIndexLayersUsed(const int16_t** layers);
// The records of one layer the prepared walk visits, in store order; the
// least dimension of the layer's objects is noted as drawing them would.
void DrawIndexLayerBoxes(int layer, int k);
void DrawIndexLayerPaths(int layer, int k);

#endif
