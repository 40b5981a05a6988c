// The canvas on a GDI device context: the screen, a bitmap or the printer.
#ifndef QUIL_EDITOR_SHELL_WIN_CANVASGDI_H
#define QUIL_EDITOR_SHELL_WIN_CANVASGDI_H

#include <windows.h>

#include "boxfill.h"
#include "canvas.h"
#include "palette.h"

enum { GDI_PEN_CACHE = 32, GDI_LINE_BATCH = 256 };

struct GdiCanvas {
  HDC dc = nullptr;
  int wine = 0;     // plain pens (Wine mode)
  // A printer's page: no raster operations there (a PostScript driver has
  // none), so fills are painted as they should end up.
  int printer = 0;
  // The pen in use, kept while consecutive primitives ask for the same one.
  HPEN pen = nullptr;
  COLORREF penColour = 0;
  int penStyle = -1;
  // Pens made during one drawing, kept until its end (the pen in use is
  // one of them), so that layers taking turns don't make one a primitive.
  struct PenMade {
    HPEN pen;
    COLORREF colour;
    int style;
  } pens[GDI_PEN_CACHE];
  int penCount = 0;
  // The device context's state as last set (-1: not known), so that only
  // changes are sent.
  int penIn = 0;    // the pen in use is selected (not the null pen)
  HGDIOBJ brushIn = nullptr;
  int rop = -1, bkMode = -1, fillMode = -1;
  COLORREF bkColour = 0, textColour = 0;
  int bkKnown = 0, textKnown = 0;
  // Solid lines in a row with the same pen, painted by one call.
  POINT linePts[GDI_LINE_BATCH * 3];
  DWORD lineCounts[GDI_LINE_BATCH];
  int lineCount = 0;
  // When the DC draws into a 24-bit bitmap section: boxes, their solid
  // edges and dots go straight into its memory (boxfill.h), everything
  // else through GDI, with GDI's queue flushed at each change from one to
  // the other so that the order of the primitives stays.
  int direct = 0;
  BoxFillBitmap dib;
  int gdiPending = 0;  // GDI has drawn since the last flush
};

// Brushes and marker images are the start-up's (drawres.h).
// The canvas on g->dc; GdiCanvasEnd gives back the DC's objects.
Canvas GdiCanvasMake(GdiCanvas* g);
// Lets the canvas paint straight into the memory of the 24-bit bitmap
// section selected in g->dc (w x h pixels, rows of BoxFillStride(w) bytes,
// bottom-up when the section's height was given positive).
void GdiCanvasDirect(GdiCanvas* g, void* bits, int w, int h, int bottomUp);
// Everything painted so far is in the DC's bitmap (before it is shown).
void GdiCanvasFlush(GdiCanvas* g);
void GdiCanvasEnd(GdiCanvas* g);

COLORREF GdiColourOf(const CanvasPaint& p);

// A 24-bit device-independent section of w x h for dc, its rows top-down or
// bottom-up; null (and *bits null) when the system can't make one.
HBITMAP GdiDib24Make(HDC dc, int w, int h, int bottomUp, void** bits);

// A memory DC holding a top-down 24-bit section of w x h (compatible with
// screen, which may be null).
struct GdiSection {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  int w = 0, h = 0;
};
// 0 (and s left empty) when the DC or the section can't be made.
int GdiSectionMake(GdiSection* s, HDC screen, int w, int h);
void GdiSectionFree(GdiSection* s);

// Frees the lists of pixels that styled pens paint for lines (kept from
// one drawing to the next) and their scratch bitmap.
void GdiStyledListsFree();

#endif
