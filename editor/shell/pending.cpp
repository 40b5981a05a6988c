/*
 * Connects the shell to the drawing. Thin wrappers pass reads and writes of the cell list, setup
 * and font files through, and the global Cell records which cell the store holds. CellLoadByName
 * is the one path that fills the store with a cell: it keeps the view of the rank being left and
 * empties the store through CellNoneSet. It then loads, and sets Cell, the recall list, the rank's
 * view and the counts. DrawingAfterOperation rereads the cell list and reloads by name, so it
 * relies on CellLoadByName and CellNoneSet keeping Cell and Store.currentCell in step.
 */
#include "pending.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cellname.h"
#include "celltable.h"
#include "font.h"
#include "host.h"
#include "mainsetup.h"
#include "namecheck.h"
#include "objkind.h"
#include "outgate.h"
#include "store.h"
#include "redraw.h"
#include "tlcread.h"
#include "trace.h"
#include "view.h"

CurrentCell Cell;

// The kind of object Add makes and, for a cell, the cell number ObjKindSet found for the setup's
// object name; a box until DrawingObjKindSet runs.
static struct {
  int objKind = OBJ_BOX;
  int objCell = 0;
} Pending;

int DrawingCrfRead() { return CrfRead() != 0; }

int DrawingCrfWriteEmpty() {
  // The table in memory is emptied first so it matches the empty list written to the file.
  CellTableReset();
  return CrfWrite(nullptr, 0, 0);
}

int DrawingSetupRead() { return MainSetupRead(); }
int DrawingSetupWrite() { return MainSetupWrite(); }
int DrawingTffRead() { return TffRead(); }

static int CellFindFn(const char* name) { return CellFind(name); }

void DrawingObjKindSet() {
  Pending.objKind = ObjKindSet(MainSetup.objname, sizeof MainSetup.objname, CellFindFn, &Pending.objCell);
}

int ObjKind() { return Pending.objKind; }

int DrawingCrfCheckFiles() { return CrfCheckFiles(); }
int DrawingCellCount() { return CellTable.count; }

int DrawingLayerCount() {
  // Counts only rows with a layer number above 0, and looks at no more than LAYER_MAX rows even
  // when the setup's count is larger.
  int n = 0;
  for (int i = 0; i < MainSetup.layerCount && i < LAYER_MAX; ++i)
    if (MainSetup.layers[i].number > 0) ++n;
  return n;
}

void EditorDefaultsSet(const char* programFolder) {
  MainSetupReset();
  MainSetupFontsDefault(programFolder, 0);
}

void ViewFromSetup() {
  // A scale or aspect of 0 or less in the setup falls back to 1000 and 1.0, so the view always
  // gets positive values.
  View.scale = MainSetup.scale > 0 ? MainSetup.scale : 1000.0;
  View.aspectSetup = MainSetup.aspect > 0 ? MainSetup.aspect : 1.0;
  View.drawres = MainSetup.drawres;
  View.celldrawres = MainSetup.celldrawres;
  View.polarAngle = MainSetup.polarangle;
  View.togs = (uint32_t)MainSetup.togs;
}

void ViewOfRank(int rank) {
  if (rank < 0 || rank > RANK_MAX) return;
  const RankView& r = MainSetup.rankView[rank];
  View.width = r.winw;
  View.cx = r.winx;
  View.cy = r.winy;
  int g = r.nwgrid;
  // A grid value of 1 or less becomes 1.
  View.grid = GridValue(0, g) > 1 ? GridValue(0, g) : 1;
  ViewUpdate();
}

void ViewToRank(int rank) {
  if (rank < 0 || rank > RANK_MAX) return;
  RankView& r = MainSetup.rankView[rank];
  r.winw = (int32_t)View.width;  // ViewUpdate keeps all three in int32 range
  r.winx = (int32_t)View.cx;
  r.winy = (int32_t)View.cy;
  // The toggles go back into the setup as a whole, not into the rank's entry.
  MainSetup.togs = (int32_t)View.togs;
}

int DrawingCellExists(const char* name) { return name && name[0] && CellFind(name) != 0; }

int SetupQuilRunning() { return MainSetup.quilrunning; }
void SetupQuilRunningSet(int on) { MainSetup.quilrunning = on; }
int SetupFKeyCount() { return MainSetup.fkeyCount; }

const char* SetupFKeyLine(int i) {
  // Lines are numbered from 1; a number outside the count or FKEY_MAX gives an empty line instead
  // of an index outside fkeys.
  if (i < 1 || i > MainSetup.fkeyCount || i > FKEY_MAX) return "";
  return MainSetup.fkeys[i - 1];
}

// Drops empty entries and every entry equal to name ignoring case while packing the rest forward,
// then shifts all down one and writes name first; the last entry falls off. Example: A, B, C with
// name "b" packs to A, C, shifts to A, A, C and ends as b, A, C.
void RecallPush(const char* name) {
  if (!name || !name[0]) return;
  char keep[40];
  // Cut to 36 characters so it always fits a 40-byte entry.
  snprintf(keep, sizeof keep, "%.36s", name);
  int j = 0;
  for (int i = 0; i < RECALL_MAX; ++i) {
    if (Cell.recall[i][0] && strcasecmp(Cell.recall[i], keep) != 0) {
      if (j != i) memcpy(Cell.recall[j], Cell.recall[i], sizeof Cell.recall[j]);
      ++j;
    }
  }
  for (; j < RECALL_MAX; ++j) Cell.recall[j][0] = '\0';
  memmove(Cell.recall[1], Cell.recall[0], sizeof Cell.recall[0] * (RECALL_MAX - 1));
  snprintf(Cell.recall[0], sizeof Cell.recall[0], "%s", keep);
}

void CellCountsUpdate() {
  int texts = 0;
  // Paths are numbered from 1; those with TEXT_BIT set are texts and are kept out of Cell.paths.
  for (int32_t i = 1; i <= Store.pathCount; ++i)
    if ((uint32_t)StorePathGet(0, i) & TEXT_BIT) ++texts;
  Cell.boxes = Store.boxCount;
  Cell.paths = Store.pathCount - texts;
  Cell.texts = texts;
  Cell.vertices = Store.vertexCount;
  Cell.cells = Store.instCount[0];
}

void CellListRow(char* out, size_t size, int i) {
  if (!out || !size) return;
  out[0] = '\0';
  const CellEntry* e = CellEntryOf(i);
  if (!e) return;
  char prefix[8] = "   ";
  int placed = 0;
  // Starts at place 1: after a load, place 0 holds the current cell, which gets " * " instead.
  for (int k = 1; k < RECALL_MAX && !placed; ++k)
    if (Cell.recall[k][0] && strcasecmp(Cell.recall[k], e->name) == 0) {
      snprintf(prefix, sizeof prefix, "%d ", k);
      placed = 1;
    }
  if (!placed && i == Cell.number && Cell.name[0]) snprintf(prefix, sizeof prefix, " * ");
  // Only the low five bits of the table's rank are shown, as CellLoadByName reads them.
  snprintf(out, size, "%s%s (%d)", prefix, e->name, e->rank & 0x1f);
}

int CellListColumnChars(int wineMode) {
  int longest = 0;
  for (int i = 1; i <= CellTable.count; ++i) {
    int n = (int)strlen(CellTable.cells[i].name);
    if (n > longest) longest = n;
  }
  return longest + (wineMode ? 8 : 5);
}

static void LoadFailed(const char* name) {
  char msg[96];
  snprintf(msg, sizeof msg, "Loading %.40s TLC File Failed", name);
  HostError(msg);
}

int CellLoadByName(const char* name) {
  ShellTrace("load %s", name ? name : "");
  // An absent name or one CellNameCheck rejects loads nothing.
  if (!name || !name[0] || CellNameCheck(name, 0)) return 0;
  int n = CellFind(name);
  if (!n) {
    // A name not in the drawing is offered as a new cell (NEWCELL).
    if (!NewCellOffer(name)) return 0;
    n = CellFind(name);
    if (!n) return 0;
  }
  const CellEntry* e = CellEntryOf(n);
  int rank = e ? (e->rank & 0x1f) : 0;
  // A bad rank is refused before the view is kept or the store emptied, so the current cell stays
  // loaded.
  if (rank < 1 || rank > RANK_MAX) {
    HostError("Rank Error");
    return 0;
  }
  ViewToRank(Cell.rank);  // the view of the cell being left stays with its rank
  CellNoneSet();
  // On failure the store is emptied again, so no partly loaded cell is left as current.
  if (CellLoadWhole(n, rank >= 2) != 0) {
    LoadFailed(e->name);
    CellNoneSet();
    return 0;
  }
  // Cell's name and number change only after a successful load; undo files of the earlier cell are
  // then removed and the cell counts as unmodified.
  RecallPush(e->name);
  snprintf(Cell.name, sizeof Cell.name, "%s", e->name);
  Cell.number = n;
  Cell.rank = rank;
  Store.currentCell = n;
  ViewOfRank(rank);
  BackupFilesDelete();
  Rw.storeBad = 0;
  LoadBackupWrite(Cell.name);
  Cell.modified = 0;
  CellCountsUpdate();
  return 1;
}

void DrawingAfterOperation(int ran, const char* cellWanted) {
  // Nothing ran: the table and the store are as they were. Reading the list
  // again would drop the names of placed cells not in it, which the store's
  // placements still point at.
  if (!ran) return;
  DrawingCrfRead();
  char name[40];
  // The name is copied first because the load's CellNoneSet clears Cell.name, which may be the
  // text cellWanted points at.
  snprintf(name, sizeof name, "%s", cellWanted && cellWanted[0] ? cellWanted : Cell.name);
  // A name gone from the reread list leaves no cell, where CellLoadByName would instead offer it
  // as a new cell.
  if (name[0] && CellFind(name))
    CellLoadByName(name);
  else
    CellNoneSet();
}

// Clears Cell and the store and shows the view of rank 0; the recall list is kept.
void CellNoneSet() {
  Cell.name[0] = '\0';
  Cell.rank = Cell.number = 0;
  Cell.boxes = Cell.paths = Cell.texts = Cell.cells = 0;
  Cell.vertices = 0;
  Cell.modified = 0;
  Store.currentCell = 0;
  StoreFreeAll();
  // Freeing leaves the counts to the caller: records past a freed page
  // must not count as objects.
  Store.boxCount = Store.pathCount = Store.vertexCount = 0;
  // Every instance level and the held cell are cleared too.
  for (int i = 0; i < STORE_LEVELS; ++i) {
    Store.instCount[i] = 0;
    Store.levelCell[i] = 0;
  }
  Store.heldCell = 0;
  ViewOfRank(0);
}

// CellSavePrompt and BackupRestore live with the command engine's undo
// stacks; deleting the stack files belongs to every cell load.
void BackupFilesDelete() {
  // Removes Undobkup0 to 9 and Redobkup0 to 9 and Swap.bpv in the temp folder, and Copybkup.tlc by
  // its bare name.
  char path[400];
  static const char* const stems[] = {"Undobkup", "Redobkup"};
  for (const char* stem : stems)
    for (int i = 0; i < 10; ++i) {
      snprintf(path, sizeof path, "%s%s%d.tlc", Store.tempFolder, stem, i);
      GateRemoveOwn(path);
    }
  snprintf(path, sizeof path, "%sSwap.bpv", Store.tempFolder);
  GateRemoveOwn(path);
  GateRemoveOwn("Copybkup.tlc");
}
