/*
 * Paints axis-aligned lines, dots, rectangle outlines and 8 x 8 pattern fills straight into a
 * 24-bit bitmap's bytes, each clipped to the bitmap. RowOf maps a device row to its memory row,
 * flipping it for bottom-up bitmaps. Put writes one pixel in blue, green, red order. Span and
 * Column clip a run and fill it through those two, and the line and outline painters are built on
 * them. BoxFillRectOf recognises a closed five-point list as a rectangle, giving the bounds a
 * pattern fill would cover.
 */
#include "boxfill.h"

#include <algorithm>

// For example, w = 10 gives 30 bytes, rounded up to 32. A zero or negative width gives 0.
int BoxFillStride(int w) { return w > 0 ? ((w * 3 + 3) & ~3) : 0; }

static uint8_t* RowOf(const BoxFillBitmap& bm, int y) {
  int row = bm.bottomUp ? bm.h - 1 - y : y;
  // The product is taken in 64 bits so that a tall bitmap's row offset cannot overflow int.
  return bm.bits + (int64_t)row * bm.stride;
}

static void Put(uint8_t* p, BoxFillRgb c) {
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// Columns x1..x2 of row y (x1 <= x2), cut to the bitmap.
static void Span(const BoxFillBitmap& bm, BoxFillRgb c, int y, int x1, int x2) {
  if (y < 0 || y >= bm.h) return;
  // The columns are clamped to 0..w-1; for example, x1 = -5 and x2 = 3 on a bitmap 2 wide paint
  // columns 0 and 1.
  x1 = std::max(x1, 0);
  x2 = std::min(x2, bm.w - 1);
  if (x1 > x2) return;
  uint8_t* p = RowOf(bm, y) + 3 * x1;
  for (int x = x1; x <= x2; ++x, p += 3) Put(p, c);
}

// Rows y1..y2 of column x (y1 <= y2), cut to the bitmap.
static void Column(const BoxFillBitmap& bm, BoxFillRgb c, int x, int y1, int y2) {
  if (x < 0 || x >= bm.w) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, bm.h - 1);
  // When the clamped range is empty (y1 > y2), the loop simply does not run.
  for (int y = y1; y <= y2; ++y) Put(RowOf(bm, y) + 3 * x, c);
}

int BoxFillLine(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2) {
  // The horizontal case is tested first, so a single point (x1 == x2, y1 == y2) is painted as a
  // one-pixel span.
  if (y1 == y2) {
    Span(bm, c, y1, std::min(x1, x2), std::max(x1, x2));
    return 1;
  }
  if (x1 == x2) {
    Column(bm, c, x1, std::min(y1, y2), std::max(y1, y2));
    return 1;
  }
  return 0;
}

void BoxFillPoints(const BoxFillBitmap& bm, BoxFillRgb c, int x, int y, const int32_t* offsets, int n) {
  for (int i = 0; i < n; ++i) {
    // The sums are taken in 64 bits so that a large offset cannot wrap before the bounds test.
    int64_t px = (int64_t)x + offsets[2 * i], py = (int64_t)y + offsets[2 * i + 1];
    if (px < 0 || px >= bm.w || py < 0 || py >= bm.h) continue;
    Put(RowOf(bm, (int)py) + 3 * px, c);
  }
}

void BoxFillOutline(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2) {
  // A rectangle one pixel wide or high still paints: its two spans or two columns fall on the same
  // pixels.
  if (x1 == x2 && y1 == y2) return;
  int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  Span(bm, c, t, l, r);
  Span(bm, c, b, l, r);
  Column(bm, c, l, t, b);
  Column(bm, c, r, t, b);
}

// One side from (x1, y1) towards (x2, y2) without its end, every other pixel
// painted counting on from *k.
static void SideAlternate(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2, int64_t* k) {
  int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  // n is the side's length, with its end pixel left out; for example, x1 = 2 and x2 = 7 give dx =
  // 1 and n = 5, covering columns 2..6.
  int64_t n = dx ? (int64_t)(x2 - x1) * dx : (int64_t)(y2 - y1) * dy;
  // Only the pixels inside the bitmap are visited; the count runs on
  // over the rest.
  int64_t i0 = 0, i1 = n;
  if (dx) {
    if (y1 < 0 || y1 >= bm.h) i1 = 0;
    // lo and hi bound i so that x1 + dx*i stays within 0..w-1. For example, dx = -1, x1 = 12 and w
    // = 10 give lo = 3, so the first pixel painted is x = 9.
    int64_t lo = dx > 0 ? -(int64_t)x1 : (int64_t)x1 - (bm.w - 1);
    int64_t hi = dx > 0 ? (int64_t)(bm.w - 1) - x1 : (int64_t)x1;
    i0 = std::max(i0, lo);
    i1 = std::min(i1, hi + 1);
  } else if (dy) {
    if (x1 < 0 || x1 >= bm.w) i1 = 0;
    int64_t lo = dy > 0 ? -(int64_t)y1 : (int64_t)y1 - (bm.h - 1);
    int64_t hi = dy > 0 ? (int64_t)(bm.h - 1) - y1 : (int64_t)y1;
    i0 = std::max(i0, lo);
    i1 = std::min(i1, hi + 1);
  }
  for (int64_t i = i0; i < i1; ++i)
    if (((*k + i) & 1) == 0) Put(RowOf(bm, (int)(y1 + dy * i)) + 3 * (int)(x1 + dx * i), c);
  *k += n;
}

void BoxFillOutlineAlternate(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2) {
  // k starts at 0, so (x1, y1) is on. For x 0..3 and y 0..2, the top side leaves k at 3, so the
  // right side starts off at (3, 0) and turns on at (3, 1).
  int64_t k = 0;
  SideAlternate(bm, c, x1, y1, x2, y1, &k);
  SideAlternate(bm, c, x2, y1, x2, y2, &k);
  SideAlternate(bm, c, x2, y2, x1, y2, &k);
  SideAlternate(bm, c, x1, y2, x1, y1, &k);
}

static uint8_t Rop(int rop, uint8_t dst, uint8_t pen) {
  switch (rop) {
    case BOXFILL_MERGE:
      return (uint8_t)(dst | pen);
    case BOXFILL_MASKNOT:
      return (uint8_t)(dst & ~pen);
    default:
      // Any rop value other than merge and mask-not paints the pen unchanged.
      return pen;
  }
}

void BoxFillPattern(const BoxFillBitmap& bm, const uint8_t rows[8], BoxFillRgb bk, BoxFillRgb fg, int rop,
                    int l, int t, int r, int b) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  // r and b are exclusive bounds, so they are clamped to w and h rather than to w-1 and h-1.
  r = std::min(r, bm.w);
  b = std::min(b, bm.h);
  if (l >= r || t >= b) return;
  // A clear bit selects index 0 (fg) and a set bit selects index 1 (bk).
  const uint8_t pen[2][3] = {{fg.b, fg.g, fg.r}, {bk.b, bk.g, bk.r}};
  for (int y = t; y < b; ++y) {
    // Masking the unsigned difference wraps negative offsets too; for example, y - orgY = -1
    // selects pattern row 7.
    unsigned bits = rows[(unsigned)(y - bm.orgY) & 7u];
    uint8_t* p = RowOf(bm, y) + 3 * l;
    unsigned col = (unsigned)(l - bm.orgX) & 7u;
    for (int x = l; x < r; ++x, p += 3, col = (col + 1) & 7u) {
      const uint8_t* q = pen[(bits >> (7 - col)) & 1u];
      p[0] = Rop(rop, p[0], q[0]);
      p[1] = Rop(rop, p[1], q[1]);
      p[2] = Rop(rop, p[2], q[2]);
    }
  }
}

int BoxFillRectOf(const CanvasPt* pts, int n, int* l, int* t, int* r, int* b) {
  // Exactly five points are needed, the last one repeating the first.
  if (n != 5 || pts[4].x != pts[0].x || pts[4].y != pts[0].y) return 0;
  const CanvasPt *p0 = &pts[0], *p1 = &pts[1], *p2 = &pts[2], *p3 = &pts[3];
  // across means the first edge is horizontal and down means it is vertical. Either way p0 and p2
  // are opposite corners.
  int across = p0->y == p1->y && p1->x == p2->x && p2->y == p3->y && p3->x == p0->x;
  int down = p0->x == p1->x && p1->y == p2->y && p2->x == p3->x && p3->y == p0->y;
  if (!across && !down) return 0;
  *l = std::min(p0->x, p2->x);
  *r = std::max(p0->x, p2->x);
  *t = std::min(p0->y, p2->y);
  *b = std::max(p0->y, p2->y);
  return 1;
}
