/*
 * Implements the store's paged records and the functions built on them. A record's page is made on
 * first touch and counted in pagesMade. A reservation instead makes a run of missing pages as one
 * LargeBlock allocation, kept in Store.blocks so FreePages can return it whole before PagedFree
 * takes the rest. Capacity checks warn the user at the limit and otherwise make the page ahead.
 * Text characters are packed eight to a vertex in a chain. The extent functions fold boxes, path
 * vertices, texts and instances into a CellExtent that ends as four int32 values.
 */
#include "store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "celltable.h"
#include "host.h"
#include "largeblock.h"
#include "objmarks.h"
#include "orient.h"

StoreState Store;

namespace {

// The record's fields, its page made (counted for the figures).
template <typename Table>
int32_t* RecMake(Table& table, int32_t index) {
  // StoreRecOf comes here only when PagedFind found no page, so each successful call is one page
  // made; Store.failed is handed to PagedRec for a page that can't be made.
  auto* r = PagedRec(table, index, &Store.failed);
  if (!r) return nullptr;
  Store.pagesMade++;
  return r->f;
}

template <typename Table>
void FreePages(Table& table) {
  // A reservation's pages go back with their block, not one by one.
  for (int k = 0; k < Store.blockCount;) {
    StoreBlock& b = Store.blocks[k];
    if (b.table != &table) {
      ++k;
      continue;
    }
    // Nulling the block's pages first keeps them out of PagedFree, whose result is taken off
    // pagesMade for the pages still left.
    for (int i = b.first; i <= b.last; ++i) table.page[i] = nullptr;
    Store.pagesMade -= b.last - b.first + 1;
    LargeBlockFree(b.bytes, static_cast<size_t>(b.last - b.first + 1) * STORE_PAGE_BYTES);
    // The last block moves into this slot and the count drops, so k is not advanced and the moved
    // block is checked next; block order is not kept.
    b = Store.blocks[--Store.blockCount];
  }
  Store.pagesMade -= PagedFree(table);
}

// Makes the pages of records count+1 .. count+more+1 (the record after the
// last too: the capacity checks make its page ahead) that are missing, as
// one block: the run of missing pages from the first one, up to the first
// page that exists or the table's end.
template <typename T, int B, int P, int M, int32_t X>
void Reserve(PagedTable<T, B, P, M, X>& table, int32_t count, int64_t more) {
  static_assert(B == STORE_PAGE_BYTES, "a block is cut into store pages");
  if (more <= 0 || count < 0 || Store.blockCount >= STORE_BLOCKS) return;
  // Worked example for boxes (409 a page): count 409 and more 100000 give lastIndex 100410, first
  // page 409/409 = 1 and end page 100409/409 = 245. If pages 1..245 are all missing, one block of
  // 245 pages is made.
  const int64_t lastIndex = std::min<int64_t>(int64_t(count) + more + 1, X);
  int first = count / P;
  const int end = static_cast<int>((lastIndex - 1) / P);
  while (first <= end && table.page[first]) ++first;
  int last = first;
  while (last < end && !table.page[last + 1]) ++last;
  // Nothing is made when every page already exists or the run is shorter than
  // STORE_BLOCK_MIN_PAGES (for example 3 pages for 1000 new boxes).
  if (first > end || last - first + 1 < STORE_BLOCK_MIN_PAGES) return;
  char* bytes = LargeBlockMake(static_cast<size_t>(last - first + 1) * STORE_PAGE_BYTES);
  if (!bytes) return;
  for (int i = first; i <= last; ++i) table.page[i] = reinterpret_cast<T*>(bytes + int64_t(i - first) * B);
  if (table.top <= last) table.top = last + 1;
  Store.pagesMade += last - first + 1;
  Store.blocks[Store.blockCount++] = StoreBlock{&table, bytes, first, last};
}

// At or over the limit the user is warned and 1 is returned. Otherwise record count+2 is fetched
// through the kind's Rec accessor, making the page of the record after the one being added. A page
// that can't be made also gives 1. The accessor moves objGen on, or flagSeq for instances.
int Limit(int32_t count, int32_t limit, const char* message, int32_t* (*rec)(int32_t)) {
  if (count >= limit) {
    HostMsgBox(message, nullptr, HOST_CAP_WARNING, HOST_OKCANCEL);
    Store.limFlag = 1;
    return 1;
  }
  Store.limFlag = rec(count + 2) ? 0 : 1;
  return Store.limFlag;
}

// Adapts StoreCellRec at level 0 to the one-index form Limit takes.
int32_t* Level0Rec(int32_t index) { return StoreCellRec(0, index); }

}  // namespace

void StoreReset() {
  StoreFreeAll();
  Store.boxCount = Store.pathCount = Store.vertexCount = 0;
  for (int i = 0; i < STORE_LEVELS; ++i) {
    Store.instCount[i] = 0;
    Store.levelCell[i] = 0;
  }
  Store.heldCell = Store.currentCell = Store.swapCell = 0;
  Store.failed = Store.limFlag = 0;
  Store.tempFolder[0] = 0;
  Store.spareFolder[0] = 0;
  Store.swapSpare = 0;
  // The notes name records that were just freed, so they are forgotten and the next clear sweeps.
  ObjMarksReset();
}

int32_t* StoreRecMake(StoreBoxTable& table, int32_t index) { return RecMake(table, index); }
int32_t* StoreRecMake(StorePathTable& table, int32_t index) { return RecMake(table, index); }
int32_t* StoreRecMake(StoreVertexTable& table, int32_t index) { return RecMake(table, index); }
int32_t* StoreRecMake(StoreInstTable& table, int32_t index) { return RecMake(table, index); }

int StoreBoxSet(int32_t value, int field, int32_t index) {
  // A bad field returns 0 before the accessor, so no page is made and no change is counted; a
  // valid one goes through the Rec accessor, which counts a change.
  if (field < 0 || field >= BOX_FIELDS) return 0;
  int32_t* r = StoreBoxRec(index);
  if (!r) return 0;
  r[field] = value;
  return 1;
}
int StorePathSet(int32_t value, int field, int32_t index) {
  if (field < 0 || field >= PATH_FIELDS) return 0;
  int32_t* r = StorePathRec(index);
  if (!r) return 0;
  r[field] = value;
  return 1;
}
int StoreVertexSet(int32_t value, int field, int32_t index) {
  if (field < 0 || field >= VERTEX_FIELDS) return 0;
  int32_t* r = StoreVertexRec(index);
  if (!r) return 0;
  r[field] = value;
  return 1;
}
int StoreCellSet(int32_t value, int level, int field, int32_t index) {
  if (field < 0 || field >= INST_FIELDS) return 0;
  int32_t* r = StoreCellRec(level, index);
  if (!r) return 0;
  r[field] = value;
  return 1;
}

void StoreBoxReserve(int64_t count) { Reserve(Store.boxPages, Store.boxCount, count); }
void StorePathReserve(int64_t count) { Reserve(Store.pathPages, Store.pathCount, count); }
void StoreVertexReserve(int64_t count) { Reserve(Store.vertexPages, Store.vertexCount, count); }
void StoreCellReserve(int64_t count) { Reserve(Store.instPages[0], Store.instCount[0], count); }

int StoreBoxLim() { return Limit(Store.boxCount, BOX_LIMIT, "Box Limit Exceeded", StoreBoxRec); }
int StorePathLim() { return Limit(Store.pathCount, PATH_LIMIT, "Path Limit Exceeded", StorePathRec); }
int StoreVertexLim() { return Limit(Store.vertexCount, VERTEX_LIMIT, "Vertex Limit Exceeded", StoreVertexRec); }
int StoreCellLim() { return Limit(Store.instCount[0], INST_LIMIT, "Cell Limit Exceeded", Level0Rec); }

void StoreFreeObjs() {
  // The generation moves on first so anything derived from the records sees them as changed once
  // they are gone.
  StoreObjChanged();
  FreePages(Store.boxPages);
  FreePages(Store.pathPages);
  FreePages(Store.vertexPages);
}

void StoreFreeLevel(int level) {
  if (level < 0 || level >= STORE_LEVELS) return;
  FreePages(Store.instPages[level]);
}

void StoreFreeAll() {
  StoreFreeObjs();
  for (int i = 0; i < STORE_LEVELS; ++i) StoreFreeLevel(i);
}

int64_t StoreBytes() { return Store.pagesMade * STORE_PAGE_BYTES; }

void StoreTextPack(const char* group, int n, int32_t* x, int32_t* y) {
  unsigned char b[8] = {};
  // At most 8 characters are taken and missing bytes stay 0: a 3-character group leaves y at 0,
  // and the zero bytes end the text for StoreTextGet.
  for (int i = 0; i < n && i < 8; ++i) b[i] = static_cast<unsigned char>(group[i]);
  uint32_t ux = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  uint32_t uy = (uint32_t(b[4]) << 24) | (uint32_t(b[5]) << 16) | (uint32_t(b[6]) << 8) | b[7];
  *x = static_cast<int32_t>(ux);
  *y = static_cast<int32_t>(uy);
}

int StoreTextGet(int32_t index, char* out, int outSize) {
  if (!out || outSize < 1) return 0;
  out[0] = 0;
  int len = 0;
  const int32_t* p = StorePathRead(index);
  if (!p) return 0;
  // p[2] is the text's position vertex; its characters start in the vertex its next field points
  // to.
  const int32_t* first = StoreVertexRead(p[2]);
  if (!first) return 0;
  int32_t v = first[3];
  int32_t steps = 0;
  // Stepping is bounded by vertexCount, so a chain that loops back ends instead of running
  // forever.
  while (v > 0 && steps++ < Store.vertexCount) {
    const int32_t* r = StoreVertexRead(v);
    if (!r) break;
    uint32_t words[2] = {static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2])};
    for (uint32_t w : words) {
      for (int s = 24; s >= 0; s -= 8) {
        char c = static_cast<char>((w >> s) & 0xFF);
        // Stops at a NUL byte, or when only the terminator's room is left.
        if (!c || len + 1 >= outSize) {
          out[len] = 0;
          return len;
        }
        out[len++] = c;
      }
    }
    v = r[3];
  }
  out[len] = 0;
  return len;
}

// The position vertex plus one per 8 characters, rounding up: 8 characters give 2, 9 give 3, and 0
// still gives 2.
int TextVertexCount(int n) { return n > 0 ? (n - 1) / 8 + 2 : 2; }

void CellExtentStart(CellExtent* x) {
  // Start values of plus and minus 2^29 are replaced by the first widening; any stays 0 until
  // something is added.
  x->l = x->b = 536870912;
  x->r = x->t = -536870912;
  x->any = 0;
}

static void Widen(CellExtent* x, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x0 < x->l) x->l = x0;
  if (y0 < x->b) x->b = y0;
  if (x1 > x->r) x->r = x1;
  if (y1 > x->t) x->t = y1;
  x->any = 1;
}

void CellExtentBox(CellExtent* x, int64_t l, int64_t b, int64_t r, int64_t t) { Widen(x, l, b, r, t); }

void CellExtentPathPoint(CellExtent* x, int64_t px, int64_t py, int64_t width) {
  // Half the width's magnitude on each side, the sign (end style) ignored: width -10 widens by 5
  // around the vertex.
  int64_t half = std::llabs(width) / 2;
  Widen(x, px - half, py - half, px + half, py + half);
}

void CellExtentText(CellExtent* x, int o, int64_t px, int64_t py, int n, int64_t size) {
  // Size is rounded down to even (7 becomes 6). Ten characters of size 100 give a length of 817,
  // and OrientPoint turns that length and height into the corner for orientation o.
  size = 2 * (std::llabs(size) / 2);
  int64_t length = std::llround(n * static_cast<double>(size) * 0.81667);
  int64_t x1, y1;
  OrientPoint(o, length, size, &x1, &y1);
  Widen(x, px, py, px + x1, py + y1);
}

void CellExtentInstance(CellExtent* x, int cell, int self, int o, int64_t px, int64_t py) {
  // The cell counts as non-empty even when the instance adds no outline.
  x->any = 1;
  if (self > 0 && cell == self) return;
  const CellEntry* e = CellEntryOf(cell);
  if (!e) return;
  int64_t ext[4];
  OrientExtent(o, e->l, e->b, e->r, e->t, px, py, ext);
  Widen(x, ext[0], ext[1], ext[2], ext[3]);
}

void CellExtentEnd(const CellExtent* x, int32_t ext[4]) {
  // Nothing added gives the empty-cell extent -1 -1 1 1.
  if (!x->any) {
    ext[0] = ext[1] = -1;
    ext[2] = ext[3] = 1;
    return;
  }
  int64_t l = x->l, b = x->b, r = x->r, t = x->t;
  // A zero-width side is made 2 wide (l = r = 5 gives r = 7); each side is then clamped into int32
  // range.
  if (r == l) r = l + 2;
  if (t == b) t = b + 2;
  if (l > r) std::swap(l, r);
  if (b > t) std::swap(b, t);
  auto clamp = [](int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
  ext[0] = clamp(l);
  ext[1] = clamp(b);
  ext[2] = clamp(r);
  ext[3] = clamp(t);
}

void StoreExtentCalc(int32_t ext[4], int self) {
  CellExtent x;
  CellExtentStart(&x);
  // Counted, not only read: a cell holding records is not an empty one even
  // when none of them adds an outline.
  x.any = Store.boxCount > 0 || Store.pathCount > 0 || Store.instCount[0] > 0;
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* q = StoreBoxRead(i);
    if (q) CellExtentBox(&x, q[1], q[2], q[3], q[4]);
  }
  for (int32_t i = 1; i <= Store.pathCount; ++i) {
    const int32_t* p = StorePathRead(i);
    if (!p) continue;
    // TEXT_BIT is the sign bit, so a text's flag word reads zero or negative; its extent comes
    // from its character count and the size in p[1], placed at its position vertex.
    if (p[0] <= 0) {
      const int32_t* v = StoreVertexRead(p[2]);
      if (!v) continue;
      char text[256];
      int n = StoreTextGet(i, text, sizeof text);
      int o = (static_cast<uint32_t>(p[0]) >> ORIENT_SHIFT) & ORIENT_MASK;
      CellExtentText(&x, o, v[1], v[2], n, p[1]);
      continue;
    }
    int32_t vi = p[2];
    // Bounded by vertexCount, like StoreTextGet, so a looping chain can't hang the calculation.
    for (int32_t steps = 0; vi > 0 && steps < Store.vertexCount; ++steps) {
      const int32_t* v = StoreVertexRead(vi);
      if (!v) break;
      CellExtentPathPoint(&x, v[1], v[2], p[1]);
      vi = v[3];
    }
  }
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    const int32_t* c = StoreCellRead(0, i);
    if (!c) continue;
    int o = (static_cast<uint32_t>(c[0]) >> ORIENT_SHIFT) & ORIENT_MASK;
    // The low bits of the instance word (INST_CELL_MASK) give the cell table number.
    CellExtentInstance(&x, static_cast<int>(c[0] & INST_CELL_MASK), self, o, c[1], c[2]);
  }
  CellExtentEnd(&x, ext);
}
