/*
 * Builds the lines of the Show list and hands each one to the caller's add callback along with its
 * context. The first box with any BOX_SEL_ALL bit set is listed with its layer and four edges.
 * Failing that, the first selected path or text is listed with its width or size and one line per
 * vertex. Failing both, the named cell's label, object counts, outline, lower-rank cells and layer
 * counts are listed.
 */
#include "cmdshow.h"

#include <cstdio>

#include "celltable.h"
#include "host.h"
#include "mainsetup.h"
#include "store.h"
#include "tlcread.h"

namespace {

// Converts database units to physical units; a scale of zero or below divides by 1, so the value
// passes through unchanged.
double Phys(double v) { return v / (MainSetup.scale > 0 ? MainSetup.scale : 1.0); }

int Layer(int32_t flags) { return (int)((uint32_t)flags & FLAG_LAYER_MASK); }

int BoxList(InfoAddFn add, void* ctx) {
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* q = StoreBoxRec(i);
    if (!q || !((uint32_t)q[0] & BOX_SEL_ALL)) continue;
    char line[120];
    snprintf(line, sizeof line, " Box #%d  Layr= %s (%d)", (int)i, LyrName(Layer(q[0])), Layer(q[0]));
    add(ctx, line);
    static const char* const names[4] = {"Left", "Bottom", "Right", "Top"};
    for (int f = 1; f <= 4; ++f) BoxFieldLine(f, i, names[f - 1], add, ctx);
    return 1;
  }
  return 0;
}

int PathList(InfoAddFn add, void* ctx) {
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t* r = StorePathRec(p);
    if (!r || !((uint32_t)r[0] & PATH_SELECTED)) continue;
    char line[160];
    snprintf(line, sizeof line, " Path/Text #%d  Layr= %s (%d)  Wdth/Size=%.*g", (int)p, LyrName(Layer(r[0])),
             Layer(r[0]), 9, Phys(r[1]));
    add(ctx, line);
    int n = 0;
    // The walk follows the link that StoreVertexGet(3, v) reads. It stops on an index outside
    // 1..vertexCount or once n passes vertexCount, so a chain that loops back still ends.
    for (int32_t v = r[2]; v > 0 && v <= Store.vertexCount && n <= Store.vertexCount; v = StoreVertexGet(3, v)) {
      const int32_t* vr = StoreVertexRec(v);
      ++n;
      // A selected vertex is marked with '*', any other with a space.
      char mark = ((uint32_t)vr[0] & VERTEX_SELECTED) ? '*' : ' ';
      if ((uint32_t)vr[0] & VERTEX_CHAR) {
        char c[8];
        // Eight characters are read from vr[1] and vr[2], high byte first in each word. For
        // example, k=5 reads vr[2] shifted right by 16, which is its second-highest byte. Any byte
        // outside the printable range shows as a space.
        for (int k = 0; k < 8; ++k) {
          uint32_t w = (uint32_t)vr[1 + k / 4];
          char ch = (char)((w >> (8 * (3 - k % 4))) & 0xff);
          c[k] = ch >= ' ' && ch <= '~' ? ch : ' ';
        }
        snprintf(line, sizeof line, "%c %3d  %c%c%c%c%c%c%c%c", mark, n, c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                 c[7]);
      } else {
        snprintf(line, sizeof line, "%c %-5d X=%.*g Y=%.*g", mark, n, 9, Phys(vr[1]), 9, Phys(vr[2]));
      }
      add(ctx, line);
    }
    return 1;
  }
  return 0;
}

}  // namespace

int CellInfoList(const char* name, InfoAddFn add, void* ctx) {
  // A null name looks up entry 0; any lookup that CellEntryOf can't resolve gives the error and 0.
  int n = name ? CellFind(name) : 0;
  const CellEntry* e = CellEntryOf(n);
  if (!e) {
    HostError("Cell does Not Exist");
    return 0;
  }
  // Only the low five bits hold the rank. The whole-load flag passed to CellLoadWhole is set for
  // rank 2 and above.
  int rank = (int)(e->rank & 0x1F);
  for (int k = 0; k < STORE_LEVELS; ++k) Store.instCount[k] = 0;
  if (CellLoadWhole(n, rank >= 2) != 0) {
    char msg[96];
    snprintf(msg, sizeof msg, "Loading %s TLC File Failed", e->name);
    HostError(msg);
    return 0;
  }
  char line[200];
  CellInfoLabel(line, sizeof line, n, 0);
  add(ctx, line);
  ObjectsText(line, sizeof line);
  add(ctx, line);
  snprintf(line, sizeof line, "Outline:  L=%.*g  B=%.*g  R=%.*g  T=%.*g", 9, Phys(e->l), 9, Phys(e->b), 9,
           Phys(e->r), 9, Phys(e->t));
  add(ctx, line);
  // Ranks are listed from rank-1 down to 1, so a cell of rank 0 or 1 lists none here.
  for (int r = rank - 1; r >= 1; --r) RankCellsList(r, add, ctx);
  LayerCountsList(add, ctx);
  return 1;
}

int ShowListFill(const char* name, InfoAddFn add, void* ctx) {
  // Short-circuit order: a selected box wins, then a selected path, and only with neither is the
  // cell loaded and described.
  if (BoxList(add, ctx) || PathList(add, ctx)) return 1;
  return CellInfoList(name, add, ctx);
}
