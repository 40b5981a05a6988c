// Axis-aligned painting straight into a 24-bit device-independent bitmap's
// memory. A print or redraw of many boxes spends most of its time in one
// system drawing call per box; boxes, their edges and solid dots are what
// most drawings are made of, so these are painted here instead, pixel for
// pixel as the system's one-pixel copy pen, pattern brushes and rectangle
// fills paint them. Everything else (slanted lines, styled pens, other
// polygons, markers, text) stays with the system.
#ifndef QUIL_EDITOR_SHELL_BOXFILL_H
#define QUIL_EDITOR_SHELL_BOXFILL_H

#include <cstdint>

#include "canvas.h"

struct BoxFillBitmap {
  uint8_t* bits = nullptr;  // blue, green, red per pixel
  int w = 0, h = 0;
  int stride = 0;           // bytes from one row to the next in memory
  int bottomUp = 0;         // the last device row comes first in memory
  int orgX = 0, orgY = 0;   // brush origin: where pattern pixel (0, 0) falls
};

struct BoxFillRgb {
  uint8_t r, g, b;
};

// How a painted pixel meets the one already there (the one-pixel raster
// operations the drawing uses).
enum { BOXFILL_COPY = 0, BOXFILL_MERGE = 1, BOXFILL_MASKNOT = 2 };

// The bytes of a row of w pixels, padded to four as bitmaps are.
int BoxFillStride(int w);

// A horizontal or vertical line with both end pixels, in colour c, cut to
// the bitmap. 0 (nothing painted) for any other line.
int BoxFillLine(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2);

// The pixels at offsets from (x, y), n pairs (dx, dy), in colour c, each
// cut to the bitmap: a styled pen's line as the system paints it, taken
// once from the system for each line length and direction.
void BoxFillPoints(const BoxFillBitmap& bm, BoxFillRgb c, int x, int y, const int32_t* offsets, int n);

// The closed outline through the four corners; a rectangle of one point
// paints nothing, as the outline then has no length.
void BoxFillOutline(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2);

// The same outline with a one-pixel on, one-pixel off pen: walked from
// (x1, y1) across to x2, down to y2, back to x1 and up, each side without
// its last pixel, the first pixel on; a pixel passed twice is painted when
// either pass paints it.
void BoxFillOutlineAlternate(const BoxFillBitmap& bm, BoxFillRgb c, int x1, int y1, int x2, int y2);

// Columns l..r-1 of rows t..b-1 with an 8 x 8 pattern (rows top to bottom,
// most significant bit leftmost): a set bit paints bk, a clear one fg,
// each met with the pixel there by rop (BOXFILL_*).
void BoxFillPattern(const BoxFillBitmap& bm, const uint8_t rows[8], BoxFillRgb bk, BoxFillRgb fg, int rop,
                    int l, int t, int r, int b);

// 1 when the closed point list (its last point repeating the first) runs
// round an axis-aligned rectangle, with the pixels a fill of it covers:
// columns l..r-1 and rows t..b-1.
int BoxFillRectOf(const CanvasPt* pts, int n, int* l, int* t, int* r, int* b);

#endif
