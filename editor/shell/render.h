// The object renderer: one object of the store at a time, from database
// units through the instance levels and the view onto a canvas, with the
// layer's colour, fill and line style, the guard-band clip, wide-path
// outlines, the small-object cut, selection colours and markers; texts in
// the stroke font and instance outlines with their cell names.
#ifndef QUIL_EDITOR_SHELL_RENDER_H
#define QUIL_EDITOR_SHELL_RENDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "store.h"

// The view as the renderer needs it; the window code fills it from the live
// view before a redraw (DrawViewSet).
struct DrawView {
  int32_t cx = 0, cy = 0;        // view centre, database units
  double sx = 1.0, sy = 1.0;     // pixels per database unit
  int32_t winL = 0, winB = 0, winR = 0, winT = 0;  // the view window
  double width = 1.0;            // view width, database units
  int32_t objMin = 0;            // small-object size (width / drawres=)
  int32_t cellMin = 0;           // small-cell size (width / celldrawres=)
  int areaL = 0, areaT = 0, areaR = 0, areaB = 0;  // drawing area, pixels
  int ox = 0, oy = 0;            // the pixel of the view centre
  int guardX = 0, guardY = 0;    // half-sizes of the clip square, pixels
};

// The composed placement of one instance level: top = M x p + (ox, oy).
struct LevelXf {
  int a = 1, b = 0, c = 0, d = 1;
  int64_t ox = 0, oy = 0;
};

// Toggle word bits the display reads.
enum : uint32_t {
  TOG_HIDE = 0x8,
  TOG_INST = 0x10,
  TOG_NAMES = 0x20,
  TOG_ORIGIN = 0x80,
  TOG_TEXTS = 0x200,
  TOG_VERTS = 0x400,
};

struct RenderState {
  Canvas canvas{};
  int haveCanvas = 0;
  DrawView view;

  // Printing and its modes.
  int printing = 0, printDirect = 0, printClip = 0, darkField = 0, printBW = 0;
  int fullRes = 0, mergeSolidFill = 0;
  int pageOx = 0, pageOy = 0;
  int printDpi = 0;  // printer page origin (the centre while printing)
  // While printing: (x - cx, cy - y) in database units to device pixels.
  int printXf = 0;
  double pm[4] = {1, 0, 0, 1};

  // Passes and states of the object being drawn.
  int erasePass = 0, selOnly = 0, noFillPass = 0, ownFull = 0;
  int inInst = 0, instSelected = 0, instErase = 0;
  int altFill = 0;        // a Draw with Alt held: fills as when printing
  int ctrl = 0;           // Ctrl held: nothing is small
  int convertText = 0;    // texts become polygons (Smsh)
  // What the conversion stores: the layer, the width of an open stroke,
  // and whether a stroke could not be stored (store full or out of range).
  int convertLayer = 1;
  int32_t convertWidth = 0;
  int convertFailed = 0;
  int noFillOvr = 0, solidFillOvr = 0, noDashOvr = 0;
  uint32_t togs = 642;

  // Abort flags and the poll that sets the drawing abort (Esc).
  int drawAbort = 0, cmdAbort = 0, quick = 0;
  int nameColour = 7;  // colour of the cell name inside an outline
  int (*abortPoll)() = nullptr;
  int pollCount = 0;

  // The level whose placement applies (-1: the current cell's own objects).
  int xfLevel = -1;
  LevelXf xf[STORE_LEVELS];

  // The look of the boxes of one walk over a layer's boxes, kept from box
  // to box (nothing in the drawing state changes within such a walk): on
  // while the walk runs, keyed by the layer bits of the flags.
  int boxLookOn = 0;
  uint32_t boxLookKey = 0xFFFFFFFFu;
  int boxLookColour = 0, boxLookFill = 0, boxLookStyle = 0;
  CanvasPaint boxLookPen{};

  // Counters of the last full redraw.
  int64_t boxesDrawn = 0, pathsDrawn = 0, textsDrawn = 0, instsExpanded = 0;
  int32_t smallest = 0;

  // Work buffers, sized on first use for the largest path.
  std::vector<double> wx, wy;       // outline points, database units
  std::vector<uint32_t> wv;         // their vertex words
  std::vector<CanvasPt> dev;        // a polygon after the clip
  std::vector<double> clipA, clipB; // polygon clip work (x, y pairs)
};

extern RenderState Rd;

// Clears every flag, counter and level; keeps the buffers' memory.
void RenderReset();
// Around a walk over boxes of one layer at one level: the look of its boxes
// is worked out once.
void DrawBoxLookBegin();
void DrawBoxLookEnd();
// Clears the pass, abort, print and mode flags (before a new command).
void DrawStateReset();

void DrawCanvasSet(const Canvas& c);
// The view of a drawing area (pixels, right and bottom exclusive as the
// client rectangle gives them) showing width database units around
// (cx, cy); aspect is a pixel's height over its width, drawres and
// celldrawres the small-size divisors.
void DrawViewSet(int32_t cx, int32_t cy, double width, int areaL, int areaT, int areaR,
                 int areaB, double aspect, int drawres, int celldrawres);

// A database point of level Rd.xfLevel into the top cell.
void DrawToTop(double x, double y, double* tx, double* ty);
// A top-cell point to device pixels relative to the view centre.
void DrawToDevice(double x, double y, double* dx, double* dy);

// The fill index and line style of a layer as they are drawn now.
int LyrFillIndex(int layer);
int LyrLineStyle(int layer);
int LyrColour(int layer);
// The paint of colour c on the target in force (the printer's colour
// mapping, black and white, dark field).
CanvasPaint DrawPaint(int colour, int style, int fill);

// Primitives in top-cell database coordinates; each is clipped and painted.
void DrawLineTop(const CanvasPaint& p, double x1, double y1, double x2, double y2);
void DrawRectTop(const CanvasPaint& p, double x1, double y1, double x2, double y2);
// A filled polygon; the points are closed by the first one.
void DrawPolyTop(const CanvasPaint& p, const double* xs, const double* ys, int n);

// Objects of the store at instance level k (own objects: k = -1).
void DrawBox(int32_t n, int k);
// Boxes ids[0..n) at level k in turn, as DrawBox draws each, until an abort.
void DrawBoxList(const int32_t* ids, int32_t n, int k);
void DrawPathObj(int32_t n, int k);
void DrawTextObj(int32_t n, int k);
// A text's frame as it is drawn, from its path record: the drawn size (the
// stored one, at least 15), the reference vertex and the offset of the
// corner opposite it, eight size units a character turned by the text's
// orientation. 0 when the reference vertex is missing.
int DrawTextFrame(const int32_t* rec, int32_t* size, const int32_t** ref, int64_t* ex, int64_t* ey);
void DrawPathVertexMarkers(int32_t n);
void DrawVertexMark(int32_t v, int colour);
void DrawMarker(int image, int32_t x, int32_t y, int colour);  // top-cell point
void DrawOriginMark();

// Single-object updates for command handlers.
void BoxErase(int32_t n);
void BoxRedraw(int32_t n);
void PathErase(int32_t n);
void PathRedraw(int32_t n);

// Boxes with any edge bit, paths and texts with the selected bit. Pass 1:
// all, in the selection-only pass; pass 0: those off the view set (or off
// the layer in single-layer mode), in full.
void DrawMarkedBoxes(int pass);
void DrawMarkedPaths(int pass);

// One character at the pen position (index 0 starts a text); returns the
// advance. x0, y0 is the reference point in the level's coordinates.
int32_t DrawGlyph(int code, int k, int32_t x0, int32_t y0, int32_t size, int orient, int index,
                  const CanvasPaint& p);
void DrawCellName(const char* name, int32_t l, int32_t b, int32_t r, int32_t t);
// A multiple of 15, at least 15.
int32_t TextSizeRound(double v);

// Stores n points as a new unselected path of that layer and width, one
// vertex per point chained in order (a point equal to the one before it is
// left out): 1 stored; 0 when fewer than two points remain, a coordinate
// lies beyond +-2^29 or the path or vertex limit is reached (nothing
// stored).
int PathFromPoints(const int64_t* xs, const int64_t* ys, int n, int layer, int32_t width);
// Text n of the store as strokes (conversion mode): closed strokes as
// polygons, open ones as paths of the smallest even width not below
// size / 15, all on the text's layer. 1 when every stroke was stored, 0
// when one failed (what was stored stays; the caller rolls back).
int TextToStrokes(int32_t n);
// The highlighted primitive: the segment a measurement just counted,
// current-cell coordinates, clipped and drawn in colour 7.
void DrawCurPrim(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The width of a text's open strokes.
int32_t TextStrokeWidth(int32_t size);

// The wide outline of a path's vertices (database units, level coordinates):
// fills Rd.wx/wy/wv with the closed outline order and returns the point
// count (0 when the path has fewer than two vertices).
int PathOutline(const int32_t* xs, const int32_t* ys, const uint32_t* words, int n,
                int32_t width);

// The least dimension of an object w by h as the smallest size seen takes
// it (a zero width counts the height, at least 1), and its noting.
int64_t DrawSmallDim(int64_t w, int64_t h);
void DrawSmallestNote(int64_t d);

// Polls the drawing abort every so many objects (1 when set).
int DrawAbortPoll(int every);

#endif
