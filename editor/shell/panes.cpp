/*
 * Builds the text of the status panes, the title bar, the progress line and the info lists from
 * the store, the main setup, the cell table and the redraw levels. SelCountsCalc returns the
 * selection counts held in Keep while the store's objGen, flagSeq and counts match the ones they
 * were taken with; otherwise it calls SelCountsRecount, which walks every record. The text
 * builders write into caller buffers with snprintf, so their output is cut to the given size. The
 * list builders hand each finished line to an InfoAddFn callback together with ctx.
 */
#include "panes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "celltable.h"
#include "layerview.h"
#include "redraw.h"
#include "mainsetup.h"
#include "store.h"
#include "version.h"

static const char kTitleProgram[] = "Quil " QUIL_VERSION;
static const char kTitleEdition[] = QUIL_VERSION_TAG;

// The last counts and what they were taken from. The panes are written
// after every command and every redraw; on a cell of a million objects a
// recount each time costs more than most commands, while the selection
// changes only through the accessors that move the objects' generation or
// flagSeq on. The generation, not the sequence: a hierarchical redraw reads
// the cell back from the swap file as it was, with its generation.
namespace {
struct SelCountsKeep {
  int valid;
  uint64_t objGen, flagSeq;
  int32_t boxes, paths, vertices, cells;
  SelCounts counts;
  int64_t walks;
};
// At namespace scope this starts zeroed, so valid is 0 and the first call always recounts.
SelCountsKeep Keep;
}  // namespace

void SelCountsCalc(SelCounts* c) {
  // The kept counts are used only when all six keys match; a change in any one of them forces a
  // full walk.
  if (Keep.valid && Keep.objGen == Store.objGen && Keep.flagSeq == Store.flagSeq &&
      Keep.boxes == Store.boxCount && Keep.paths == Store.pathCount && Keep.vertices == Store.vertexCount &&
      Keep.cells == Store.instCount[0]) {
    *c = Keep.counts;
    return;
  }
  SelCountsRecount(c);
  // walks counts the full recounts, which SelCountsWalks reports.
  ++Keep.walks;
  Keep.valid = 1;
  Keep.objGen = Store.objGen;
  Keep.flagSeq = Store.flagSeq;
  Keep.boxes = Store.boxCount;
  Keep.paths = Store.pathCount;
  Keep.vertices = Store.vertexCount;
  Keep.cells = Store.instCount[0];
  Keep.counts = *c;
}

int64_t SelCountsWalks() { return Keep.walks; }

void SelCountsRecount(SelCounts* c) {
  // Zeroing the whole struct also clears texts and allTexts, which only the path loop raises.
  memset(c, 0, sizeof *c);
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* r = StoreBoxRead(i);
    // A box counts as selected when any bit of BOX_SEL_ALL is set, so a box with only one edge
    // selected counts too; a null record is not counted.
    if (r && ((uint32_t)r[0] & BOX_SEL_ALL)) ++c->boxes;
  }
  for (int32_t i = 1; i <= Store.pathCount; ++i) {
    const int32_t* r = StorePathRead(i);
    if (!r) continue;
    uint32_t f = (uint32_t)r[0];
    // allTexts counts every text, selected or not, while texts counts only the selected ones.
    if (f & TEXT_BIT) ++c->allTexts;
    if (f & PATH_SELECTED) {
      ++c->paths;
      if (f & TEXT_BIT) ++c->texts;
    }
  }
  for (int32_t i = 1; i <= Store.vertexCount; ++i) {
    const int32_t* r = StoreVertexRead(i);
    // Selected vertices flagged VERTEX_CHAR are left out of the count.
    if (r && ((uint32_t)r[0] & VERTEX_SELECTED) && !((uint32_t)r[0] & VERTEX_CHAR)) ++c->vertices;
  }
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    const int32_t* r = StoreCellRead(0, i);
    if (r && ((uint32_t)r[0] & INST_SELECTED)) ++c->cells;
  }
  // The totals are the store's counts as they stand, not the number of records that could be read.
  c->allBoxes = Store.boxCount;
  c->allPaths = Store.pathCount;
  c->allVertices = Store.vertexCount;
  c->allCells = Store.instCount[0];
}

void PaneCountsText(char* out, size_t size, const SelCounts& c) {
  // Any selection switches the pane from totals to the selected counts. Paths are shown without
  // their texts: 5 selected paths, 2 of them texts, read "3 Paths  2 Text".
  if (c.vertices || c.paths || c.boxes || c.cells)
    snprintf(out, size, " Active: %d Cells  %d Boxes  %d Paths  %d Text  %ld Vertex", (int)c.cells,
             (int)c.boxes, (int)(c.paths - c.texts), (int)c.texts, (long)c.vertices);
  else
    snprintf(out, size, " %d Cells  %d Boxes  %d Paths  %d Text  %ld Vertex", (int)c.allCells,
             (int)c.allBoxes, (int)(c.allPaths - c.allTexts), (int)c.allTexts, (long)c.allVertices);
}

void PaneDepthText(char* out, size_t size, const PaneDepthIn& in) {
  const char* v = in.viewText ? in.viewText : "";
  const char* o = in.openText ? in.openText : "";
  const char* a = in.activeText ? in.activeText : "";
  // With vplusoshow set, view and open are shown as the single activeText; rankWindow adds the
  // rank limit in either form.
  if (in.vplusoshow) {
    if (in.rankWindow)
      snprintf(out, size, " Depth(%d-%d)  Rank(%d)  View+Open(%s)", in.top, in.bot, in.rankLimit, a);
    else
      snprintf(out, size, " Depth(%d-%d)  View+Open(%s)", in.top, in.bot, a);
  } else if (in.rankWindow) {
    snprintf(out, size, " Depth(%d-%d)  Rank(%d)  View(%s)  Open(%s)", in.top, in.bot, in.rankLimit, v, o);
  } else {
    snprintf(out, size, " Depth(%d-%d)  View(%s)  Open(%s)", in.top, in.bot, v, o);
  }
}

static size_t Len(const char* s, size_t size) { return strnlen(s, size); }

void PaneGridText(char* out, size_t size, const PaneGridIn& in) {
  if (!size) return;
  // A scale of zero or less is treated as 1, so the division never fails.
  double scale = in.scale > 0 ? in.scale : 1.0;
  const char* u = in.unit ? in.unit : "";
  if (in.gridShown)
    snprintf(out, size, " Wgrd=%-.5g%s  Dgrd=%-.5g%s  ", in.wgrid / scale, u, in.dgrid / scale, u);
  else
    snprintf(out, size, " Wgrd=%-.5g%s  ", in.wgrid / scale, u);
  // n is below size, because size is nonzero and snprintf stops within it; rest is therefore at
  // least 1 when the object part is appended.
  size_t n = Len(out, size);
  char* p = out + n;
  size_t rest = size - n;
  // Text mode takes precedence over objKind.
  if (in.textMode) {
    snprintf(p, rest, "Obj=TEXT  Layr= %s (%d)  Size=%-.5g%s", in.tlayerName ? in.tlayerName : "NONE",
             in.tlayer, in.twidth / scale, u);
    return;
  }
  const char* lname = in.layerName ? in.layerName : "NONE";
  if (in.objKind == 1) {
    snprintf(p, rest, "Obj=BOX  Layr= %s (%d)", lname, in.layer);
  } else if (in.objKind == 2) {
    // A path of width 0 is labelled POLY.
    snprintf(p, rest, "%s  Layr= %s (%d)  Wdth=%-.5g%s", in.pwidth != 0 ? "Obj=PATH" : "Obj=POLY", lname,
             in.layer, in.pwidth / scale, u);
  } else if (in.objKind == 3) {
    // Any other objKind leaves only the grid part.
    snprintf(p, rest, "Obj=%s", in.cellName ? in.cellName : "");
  }
}

// Lowercases the folder, then raises its first character and each character after a backslash:
// "C:\WORK\chips" becomes "C:\Work\Chips".
void FolderTidy(char* out, size_t size, const char* folder) {
  if (!size) return;
  snprintf(out, size, "%s", folder ? folder : "");
  for (size_t i = 0; out[i]; ++i) {
    out[i] = (char)tolower((unsigned char)out[i]);
    if (i == 0 || out[i - 1] == '\\') out[i] = (char)toupper((unsigned char)out[i]);
  }
}

void TitleText(char* out, size_t size, int kind, const char* name, int rank, const char* folder,
               int notSaved, const char* eipParent) {
  const char* P = kTitleProgram;
  const char* E = kTitleEdition;
  const char* nm = name ? name : "";
  char tidy[300];
  FolderTidy(tidy, sizeof tidy, folder);
  static const char* const kBusy[12] = {
      nullptr,
      "%s %s     Saving %s ... Please Wait",
      "%s %s     Loading %s ... Please Wait",
      "%s %s     Exporting %s ...",
      "%s %s     Importing %s ...",
      "%s %s     Saving Undo Backup ... Please Wait",
      "%s %s     Loading Undo Backup ... Please Wait",
      "%s %s     Saving Redo Backup ... Please Wait",
      "%s %s     Loading Redo Backup ... Please Wait",
      "%s %s     Saving Load Backup ... Please Wait",
      "%s %s     Loading Load Backup ... Please Wait",
      "%s %s     Organizing ... Please Wait and DO NOT INTERRUPT",
  };
  // Busy kinds 1 to 4 show the name and kinds 5 to 11 do not; any other kind gives the normal
  // title.
  if (kind >= 1 && kind <= 11) {
    if (kind <= 4) snprintf(out, size, kBusy[kind], P, E, nm);
    else snprintf(out, size, kBusy[kind], P, E);
    return;
  }
  const char* ns = notSaved ? "(Not Saved)" : "";
  // Without a name the title shows "Cell: ?" and rank 0, whatever rank was passed; with an
  // eipParent the cell is shown as parent.name.
  if (!nm[0])
    snprintf(out, size, "%s %s    Cell: ?   Rank: 0    Folder: %s", P, E, tidy);
  else if (eipParent && eipParent[0])
    snprintf(out, size, "%s  %s     E.I.P.   Cell: %s.%s    Rank: %d    Folder: %s  %s", P, E, eipParent, nm,
             rank, tidy, ns);
  else
    snprintf(out, size, "%s %s    Cell: %s    Rank: %d    Folder: %s  %s", P, E, nm, rank, tidy, ns);
}

int ProgressText(char* out, size_t size, const char* text, int64_t done, int64_t total) {
  // A total of 0 writes nothing and returns 0. done is capped at total, so 150 of 100 shows
  // 100.0%.
  if (total == 0) return 0;
  double d = (double)(done < total ? done : total);
  snprintf(out, size, " %s  %5.1f%%    Press ESC to Abort  Press Space for Quick Draw", text ? text : "",
           d / (double)total * 100.0);
  return 1;
}

void CellExtentCalc(int32_t ext[4]) {
  StoreExtentCalc(ext, Store.heldCell);
  // The corners are swapped into order, and an empty width or height is widened by 2, so l=r=5
  // gives r=7.
  if (ext[0] > ext[2]) {
    int32_t t = ext[0];
    ext[0] = ext[2];
    ext[2] = t;
  }
  if (ext[1] > ext[3]) {
    int32_t t = ext[1];
    ext[1] = ext[3];
    ext[3] = t;
  }
  if (ext[2] == ext[0]) ext[2] = ext[0] + 2;
  if (ext[3] == ext[1]) ext[3] = ext[1] + 2;
}

void RankLayerSetsApply(int rank) {
  // Ranks outside 0..RANK_MAX are ignored. The four mask groups of both kinds are set before the
  // view, open and active sets are rebuilt.
  if (rank < 0 || rank > RANK_MAX) return;
  for (int g = 0; g < 4; ++g) {
    LyrRowMaskSet(LYR_KIND_VIEW, MainSetup.vmap[rank][g], g);
    LyrRowMaskSet(LYR_KIND_OPEN, MainSetup.omap[rank][g], g);
  }
  LyrViewBuild();
  LyrOpenBuild();
  LyrActiveBuild();
}

const char* LyrName(int n) {
  // The first layer with the number wins; a number below 1 or a layer not found gives "NONE".
  for (int i = 0; i < MainSetup.layerCount && i < LAYER_MAX; ++i)
    if (MainSetup.layers[i].number == n && n >= 1) return MainSetup.layers[i].name;
  return "NONE";
}

// Converts internal units to the user's units by dividing by the setup scale, with a scale of zero
// or less taken as 1.
static double Phys(double v) { return v / (MainSetup.scale > 0 ? MainSetup.scale : 1.0); }

void CellInfoLabel(char* out, size_t size, int i, int k) {
  const CellEntry* e = CellEntryOf(i);
  if (!e) {
    snprintf(out, size, "%s", "");
    return;
  }
  // Only the low five bits of rank are shown; a nonzero k appends "#k".
  if (k) snprintf(out, size, "%s (%d) #%d", e->name, (int)(e->rank & 0x1F), k);
  else snprintf(out, size, "%s (%d)", e->name, (int)(e->rank & 0x1F));
}

void LevelPosText(char* out, size_t size, int k) {
  // A level outside 0..STORE_LEVELS-1 falls back to level 0.
  if (k < 0 || k >= STORE_LEVELS) k = 0;
  const InstLevel& L = Rw.lv[k];
  snprintf(out, size, " X=%.*g  Y=%.*g  O=%-d", 9, Phys((double)L.x), 9, Phys((double)L.y), L.orient);
}

void ObjectsText(char* out, size_t size) {
  snprintf(out, size, "Objects:  %-d Cells  %-d Boxes   %-d Paths (%-ld Vtx)", (int)Store.instCount[0],
           (int)Store.boxCount, (int)Store.pathCount, (long)Store.vertexCount);
}

void OutlineText(char* out, size_t size) {
  const CellEntry* e = CellEntryOf(Store.currentCell);
  double l = e ? e->l : 0, b = e ? e->b : 0, r = e ? e->r : 0, t = e ? e->t : 0;
  snprintf(out, size, "Outline:  L=%.*g  B=%.*g  R=%.*g  T=%.*g", 9, Phys(l), 9, Phys(b), 9, Phys(r), 9,
           Phys(t));
}

void RankCellsList(int r, InfoAddFn add, void* ctx) {
  char line[120];
  snprintf(line, sizeof line, "Rank %d Cells:", r);
  add(ctx, line);
  // For each cell of rank r, every instance at level 0 is scanned, so the cost is cells times
  // instances; cells with no instance give no line.
  for (int c = 1; c <= CellTable.count; ++c) {
    const CellEntry* e = CellEntryOf(c);
    if (!e || (int)(e->rank & 0x1F) != r) continue;
    long n = 0;
    for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
      const int32_t* rec = StoreCellRead(0, i);
      if (rec && (int)((uint32_t)rec[0] & INST_CELL_MASK) == c) ++n;
    }
    if (!n) continue;
    // The field narrows by one for each added digit: 5 gets width 8, 500 gets width 6.
    int w = n < 10 ? 8 : n < 100 ? 7 : n < 1000 ? 6 : n < 10000 ? 5 : 4;
    snprintf(line, sizeof line, " %*ld  %s", w, n, e->name);
    add(ctx, line);
  }
}

void BoxFieldLine(int f, int32_t box, const char* name, InfoAddFn add, void* ctx) {
  static const uint32_t kBits[5] = {0, BOX_SEL_LEFT, BOX_SEL_BOTTOM, BOX_SEL_RIGHT, BOX_SEL_TOP};
  const int32_t* rec = StoreBoxRead(box);
  // f picks the field rec[f] and its selection bit in the order left, bottom, right, top; a
  // selected edge is marked with '*'.
  if (!rec || f < 1 || f > 4) return;
  char line[120];
  snprintf(line, sizeof line, "%c %s=%.*g", ((uint32_t)rec[0] & kBits[f]) ? '*' : ' ', name ? name : "", 9,
           Phys(rec[f]));
  add(ctx, line);
}

static int CountWidth(long n) { return n < 10 ? 24 : n < 100 ? 23 : n < 1000 ? 22 : n < 10000 ? 21 : 20; }

void LayerCountsList(InfoAddFn add, void* ctx) {
  // The static tables are zeroed on every call; layers outside 1..LAYER_MAX are not counted.
  static long boxes[LAYER_MAX + 1], paths[LAYER_MAX + 1], texts[LAYER_MAX + 1];
  memset(boxes, 0, sizeof boxes);
  memset(paths, 0, sizeof paths);
  memset(texts, 0, sizeof texts);
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* r = StoreBoxRead(i);
    int l = r ? (int)((uint32_t)r[0] & FLAG_LAYER_MASK) : 0;
    if (l >= 1 && l <= LAYER_MAX) ++boxes[l];
  }
  for (int32_t i = 1; i <= Store.pathCount; ++i) {
    const int32_t* r = StorePathRead(i);
    int l = r ? (int)((uint32_t)r[0] & FLAG_LAYER_MASK) : 0;
    if (l < 1 || l > LAYER_MAX) continue;
    if ((uint32_t)r[0] & TEXT_BIT) ++texts[l];
    else ++paths[l];
  }
  char line[200];
  snprintf(line, sizeof line, "Object Counts:%*s%*s%*s", 24, "( Boxes", 20, "Paths", 22, "Text )");
  add(ctx, line);
  for (int l = 1; l <= LAYER_MAX; ++l) {
    // Layers without boxes, paths or texts give no line.
    if (!boxes[l] && !paths[l] && !texts[l]) continue;
    int lw = l < 10 ? 6 : l < 100 ? 5 : 4;
    snprintf(line, sizeof line, "%*s%*.1d%*.1d%*.1d", 12, "Layer", lw, l, CountWidth(boxes[l]), (int)boxes[l],
             CountWidth(paths[l]), (int)paths[l]);
    size_t n = strlen(line);
    // The text column is appended after what has already been written, using the same width rule
    // as the box and path columns.
    snprintf(line + n, sizeof line - n, "%*.1d", CountWidth(texts[l]), (int)texts[l]);
    add(ctx, line);
  }
}
