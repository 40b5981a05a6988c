#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "font.h"
#include "layerview.h"
#include "mainsetup.h"
#include "objmarks.h"
#include "orient.h"
#include "palette.h"
#include "print.h"
#include "redraw.h"

RenderState Rd;

static const double kPi = 3.14159265358979323846;

void RenderReset() {
  std::vector<double> wx, wy, ca, cb;
  std::vector<uint32_t> wv;
  std::vector<CanvasPt> dev;
  // The work buffers keep their room: out before the reset, back after it.
  auto trade = [&] {
    wx.swap(Rd.wx);
    wy.swap(Rd.wy);
    wv.swap(Rd.wv);
    dev.swap(Rd.dev);
    ca.swap(Rd.clipA);
    cb.swap(Rd.clipB);
  };
  trade();
  Rd = RenderState();
  trade();
}

void DrawBoxLookBegin() {
  Rd.boxLookOn = 1;
  Rd.boxLookKey = 0xFFFFFFFFu;
}

void DrawBoxLookEnd() {
  Rd.boxLookOn = 0;
  Rd.boxLookKey = 0xFFFFFFFFu;
}

void DrawStateReset() {
  Rd.printing = Rd.printDirect = Rd.printClip = Rd.darkField = Rd.printBW = 0;
  Rd.printXf = 0;
  Rd.fullRes = Rd.mergeSolidFill = 0;
  Rd.erasePass = Rd.selOnly = Rd.noFillPass = Rd.ownFull = 0;
  Rd.inInst = Rd.instSelected = Rd.instErase = 0;
  Rd.altFill = Rd.convertText = 0;
  Rd.drawAbort = Rd.cmdAbort = Rd.quick = 0;
  Rd.xfLevel = -1;
  Rd.boxLookOn = 0;
  Rw.singleLayer = 0;
}

void DrawCanvasSet(const Canvas& c) {
  Rd.canvas = c;
  Rd.haveCanvas = 1;
}

void DrawViewSet(int32_t cx, int32_t cy, double width, int areaL, int areaT, int areaR, int areaB,
                 double aspect, int drawres, int celldrawres) {
  DrawView& v = Rd.view;
  if (!(width >= 1.0)) width = 1.0;
  if (!(aspect > 0)) aspect = 1.0;
  v.cx = cx;
  v.cy = cy;
  v.width = width;
  v.areaL = areaL;
  v.areaT = areaT;
  v.areaR = areaR > areaL ? areaR : areaL + 1;
  v.areaB = areaB > areaT ? areaB : areaT + 1;
  int w = v.areaR - v.areaL, h = v.areaB - v.areaT;
  v.ox = (v.areaL + v.areaR) / 2;
  v.oy = (v.areaT + v.areaB) / 2;
  v.sx = w / width;
  v.sy = v.sx * aspect;
  double hw = width / 2, hh = (width / 2) * ((double)h / w) / aspect;
  v.winL = (int32_t)std::floor(cx - hw);
  v.winR = (int32_t)std::ceil(cx + hw);
  v.winB = (int32_t)std::floor(cy - hh);
  v.winT = (int32_t)std::ceil(cy + hh);
  v.objMin = drawres > 0 ? (int32_t)(width / drawres) : 0;
  v.cellMin = celldrawres > 0 ? (int32_t)(width / celldrawres) : 0;
  // The clip square lies just outside the drawing area, so that nothing
  // clipped shows and filled polygons keep their corners.
  v.guardX = w / 2 + 2;
  v.guardY = h / 2 + 2;
}

void DrawToTop(double x, double y, double* tx, double* ty) {
  if (Rd.xfLevel < 0 || Rd.xfLevel >= STORE_LEVELS) {
    *tx = x;
    *ty = y;
    return;
  }
  const LevelXf& f = Rd.xf[Rd.xfLevel];
  *tx = f.a * x + f.b * y + (double)f.ox;
  *ty = f.c * x + f.d * y + (double)f.oy;
}

void DrawToDevice(double x, double y, double* dx, double* dy) {
  if (Rd.printXf) {
    double ux = x - Rd.view.cx, uy = Rd.view.cy - y;
    *dx = Rd.pm[0] * ux + Rd.pm[1] * uy;
    *dy = Rd.pm[2] * ux + Rd.pm[3] * uy;
    return;
  }
  *dx = (x - Rd.view.cx) * Rd.view.sx;
  *dy = (Rd.view.cy - y) * Rd.view.sy;
}

int DrawAbortPoll(int every) {
  if (Rd.drawAbort || Rd.cmdAbort) return 1;
  if (Rd.abortPoll && ++Rd.pollCount >= every) {
    Rd.pollCount = 0;
    if (Rd.abortPoll()) Rd.drawAbort = 1;
  }
  return Rd.drawAbort || Rd.cmdAbort;
}

// --- colours, fills, styles -------------------------------------------------

static int LayerOk(int layer) { return layer >= 1 && layer <= LAYER_MAX; }

int LyrColour(int layer) {
  if (!LayerOk(layer)) return PAL_SELECT;
  int c = MainSetup.attr[layer - 1].colour;
  return c >= 0 && c < PAL_COLOURS ? c : PAL_SELECT;
}

int LyrFillIndex(int layer) {
  if (Rd.noFillOvr) return 0;
  if (Rd.solidFillOvr) return FILL_SOLID;
  int f = LayerOk(layer) ? MainSetup.attr[layer - 1].fill : 0;
  if (f < 0 || f >= FILL_PATTERNS) f = 0;
  if (Rd.printing && !Rd.printClip) {
    static const int kSwap[FILL_PATTERNS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 12, 11, 13, 14};
    f = kSwap[f];
  }
  return f;
}

int LyrLineStyle(int layer) {
  if (Rd.noDashOvr || !LayerOk(layer)) return 0;
  return MainSetup.attr[layer - 1].dash;
}

CanvasPaint DrawPaint(int colour, int style, int fill) {
  CanvasPaint p{};
  int c = colour >= 0 && colour < PAL_COLOURS ? colour : 0;
  if (Rd.printing && (c == PAL_OUTLINE || c == PAL_SELECT) && !Rd.darkField) c = 0;
  p.colour = c;
  if (Rd.printing && Rd.printBW) {
    p.useRgb = 1;
    p.r = p.g = p.b = Rd.darkField ? 255 : 0;
  } else if (Rd.printing && !Rd.printClip) {
    p.useRgb = 1;
    p.r = MainSetup.prnrgb[c].r;
    p.g = MainSetup.prnrgb[c].g;
    p.b = MainSetup.prnrgb[c].b;
  }
  p.style = (style >= 1 && style <= 4) || style == 6 ? style : 0;
  p.fill = fill >= 0 && fill < FILL_PATTERNS ? fill : 0;
  p.fillSet = Rd.printing && Rd.printDirect ? FILLSET_PRINT
              : MainSetup.finefill          ? FILLSET_FINE
                                            : FILLSET_SCREEN;
  if (Rd.printing || Rd.altFill) {
    p.mix = Rd.mergeSolidFill && Rd.darkField && Rd.printClip ? CANVAS_MIX_MERGE
                                                              : CANVAS_MIX_MASKMERGE;
  } else if (c != 0) {
    p.mix = p.fill == FILL_SOLID && !MainSetup.mergefills ? CANVAS_MIX_COPY : CANVAS_MIX_MERGE;
  } else {
    p.mix = CANVAS_MIX_MASKNOT;
  }
  return p;
}

// --- clipping and painting --------------------------------------------------

#if defined(__GNUC__)
#define RENDER_HOT inline __attribute__((always_inline))
#define RENDER_PREFETCH(p) __builtin_prefetch(p)
#else
#define RENDER_HOT inline
#define RENDER_PREFETCH(p) ((void)(p))
#endif

// Halves away from zero, for a value well inside the integer range: |v| +
// 0.5 is positive, where truncating is flooring, so no call into the maths
// library; and no branch on the sign, which no predictor guesses on a
// drawing: the magnitude rounded, then the sign put back.
static RENDER_HOT int32_t RoundNear(double v) {
  int64_t m = (int64_t)(std::fabs(v) + 0.5), neg = v < 0;
  return (int32_t)((m ^ -neg) + neg);
}

static inline int32_t RoundHalfAway(double v) {
  if (v > -1073741824.0 && v < 1073741824.0) return RoundNear(v);
  return (int32_t)(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Where device points go after rounding: the origin added, and in the Wine
// mode on the screen the clamp to the drawing area plus one pixel.
struct DeviceEnd {
  int ox, oy, clamp, minX, maxX, minY, maxY;
};

static RENDER_HOT DeviceEnd DeviceEndNow() {
  DeviceEnd e;
  e.ox = Rd.printing ? Rd.pageOx : Rd.view.ox;
  e.oy = Rd.printing ? Rd.pageOy : Rd.view.oy;
  e.clamp = MainSetup.winemods && !Rd.printing;
  e.minX = Rd.view.areaL - 1;
  e.maxX = Rd.view.areaR + 1;
  e.minY = Rd.view.areaT - 1;
  e.maxY = Rd.view.areaB + 1;
  return e;
}

// Every point drawn passes here: kept in line with its callers.
static RENDER_HOT void DeviceFinishAt(const DeviceEnd& e, double dx, double dy, int* px, int* py) {
  int x = RoundHalfAway(dx) + e.ox;
  int y = RoundHalfAway(dy) + e.oy;
  if (e.clamp) {
    x = std::max(e.minX, std::min(e.maxX, x));
    y = std::max(e.minY, std::min(e.maxY, y));
  }
  *px = x;
  *py = y;
}

// One coordinate of a point, known to be well inside the integer range.
static RENDER_HOT int FinishNearX(const DeviceEnd& e, double v) {
  int x = RoundNear(v) + e.ox;
  return e.clamp ? std::max(e.minX, std::min(e.maxX, x)) : x;
}
static RENDER_HOT int FinishNearY(const DeviceEnd& e, double v) {
  int y = RoundNear(v) + e.oy;
  return e.clamp ? std::max(e.minY, std::min(e.maxY, y)) : y;
}

static RENDER_HOT void DeviceFinish(double dx, double dy, int* px, int* py) {
  DeviceFinishAt(DeviceEndNow(), dx, dy, px, py);
}

// Liang-Barsky against the guard square; 0 when nothing is left.
static int ClipSegment(double* x1, double* y1, double* x2, double* y2) {
  double gx = Rd.view.guardX, gy = Rd.view.guardY;
  double dx = *x2 - *x1, dy = *y2 - *y1;
  // Both ends inside: the loop below would leave t0 = 0 and t1 = 1 (each
  // ratio it meets is at most 0 or at least 1), so its result is this.
  if (*x1 >= -gx && *x1 <= gx && *x2 >= -gx && *x2 <= gx && *y1 >= -gy && *y1 <= gy && *y2 >= -gy &&
      *y2 <= gy) {
    *x2 = *x1 + dx;
    *y2 = *y1 + dy;
    return 1;
  }
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 + gx, gx - *x1, *y1 + gy, gy - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return 0;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return 0;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return 0;
      if (r < t1) t1 = r;
    }
  }
  double ax = *x1 + t0 * dx, ay = *y1 + t0 * dy;
  double bx = *x1 + t1 * dx, by = *y1 + t1 * dy;
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
  return 1;
}

// A line between two points already in device coordinates (relative to the
// centre): clipped, finished and painted.
static void LineDev(const CanvasPaint& p, double ax, double ay, double bx, double by) {
  if (!Rd.haveCanvas) return;
  if (!ClipSegment(&ax, &ay, &bx, &by)) return;
  int px1, py1, px2, py2;
  DeviceFinish(ax, ay, &px1, &py1);
  DeviceFinish(bx, by, &px2, &py2);
  Rd.canvas.line(Rd.canvas.ctx, p, px1, py1, px2, py2);
}

void DrawLineTop(const CanvasPaint& p, double x1, double y1, double x2, double y2) {
  if (!Rd.haveCanvas) return;
  double ax, ay, bx, by;
  DrawToDevice(x1, y1, &ax, &ay);
  DrawToDevice(x2, y2, &bx, &by);
  LineDev(p, ax, ay, bx, by);
}

void DrawRectTop(const CanvasPaint& p, double x1, double y1, double x2, double y2) {
  if (!Rd.haveCanvas) return;
  double ax, ay, bx, by;
  DrawToDevice(x1, y1, &ax, &ay);
  DrawToDevice(x2, y2, &bx, &by);
  double gx = Rd.view.guardX, gy = Rd.view.guardY;
  if (std::max(ax, bx) < -gx || std::min(ax, bx) > gx || std::max(ay, by) < -gy ||
      std::min(ay, by) > gy)
    return;
  // Sides beyond the guard lie outside the area: clamping keeps them there.
  ax = std::max(-gx, std::min(gx, ax));
  bx = std::max(-gx, std::min(gx, bx));
  ay = std::max(-gy, std::min(gy, ay));
  by = std::max(-gy, std::min(gy, by));
  int px1, py1, px2, py2;
  DeviceFinish(ax, ay, &px1, &py1);
  DeviceFinish(bx, by, &px2, &py2);
  Rd.canvas.rect(Rd.canvas.ctx, p, px1, py1, px2, py2);
}

// One Sutherland-Hodgman stage: keeps the side where s * (coord) <= g.
static void ClipStage(const std::vector<double>& in, std::vector<double>& out, int axis,
                      double s, double g) {
  out.clear();
  size_t n = in.size() / 2;
  if (!n) return;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    double ax = in[2 * i], ay = in[2 * i + 1], bx = in[2 * j], by = in[2 * j + 1];
    double ca = s * (axis ? ay : ax), cb = s * (axis ? by : bx);
    int ina = ca <= g, inb = cb <= g;
    if (ina) {
      out.push_back(ax);
      out.push_back(ay);
    }
    if (ina != inb) {
      double t = (g - ca) / (cb - ca);
      out.push_back(ax + t * (bx - ax));
      out.push_back(ay + t * (by - ay));
    }
  }
}

// A polygon of n points already in device coordinates (x, y pairs,
// relative to the centre): clipped, finished and painted.
static void PolyDev(const CanvasPaint& p, const double* xy, int n) {
  if (!Rd.haveCanvas || n < 3) return;
  double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
  for (int i = 0; i < n; ++i) {
    minx = std::min(minx, xy[2 * i]);
    maxx = std::max(maxx, xy[2 * i]);
    miny = std::min(miny, xy[2 * i + 1]);
    maxy = std::max(maxy, xy[2 * i + 1]);
  }
  double gx = Rd.view.guardX, gy = Rd.view.guardY;
  if (maxx < -gx || minx > gx || maxy < -gy || miny > gy) return;
  const double* pts = xy;
  size_t m = (size_t)n;
  // The polygon is clipped whole, so the part inside keeps its fill even
  // where it covers a corner of the area.
  if (minx < -gx || maxx > gx || miny < -gy || maxy > gy) {
    std::vector<double>& a = Rd.clipA;
    std::vector<double>& b = Rd.clipB;
    if (xy != a.data()) a.assign(xy, xy + 2 * (size_t)n);
    ClipStage(a, b, 0, 1, gx);
    ClipStage(b, a, 0, -1, gx);
    ClipStage(a, b, 1, 1, gy);
    ClipStage(b, a, 1, -1, gy);
    pts = a.data();
    m = a.size() / 2;
  }
  std::vector<CanvasPt>& d = Rd.dev;
  d.clear();
  for (size_t i = 0; i < m; ++i) {
    int x, y;
    DeviceFinish(pts[2 * i], pts[2 * i + 1], &x, &y);
    if (!d.empty() && d.back().x == x && d.back().y == y) continue;
    d.push_back({x, y});
  }
  while (d.size() > 1 && d.back().x == d.front().x && d.back().y == d.front().y) d.pop_back();
  if (d.size() < 3) return;
  d.push_back(d.front());
  Rd.canvas.polygon(Rd.canvas.ctx, p, d.data(), (int)d.size());
}

void DrawPolyTop(const CanvasPaint& p, const double* xs, const double* ys, int n) {
  if (!Rd.haveCanvas || n < 3) return;
  std::vector<double>& a = Rd.clipA;
  a.clear();
  for (int i = 0; i < n; ++i) {
    double dx, dy;
    DrawToDevice(xs[i], ys[i], &dx, &dy);
    a.push_back(dx);
    a.push_back(dy);
  }
  PolyDev(p, a.data(), n);
}

static int FillWanted(int fill) { return fill != 0 && !Rd.noFillPass && !Rd.selOnly; }

// --- markers ----------------------------------------------------------------

void DrawMarker(int image, int32_t x, int32_t y, int colour) {
  if (Rd.printing || !Rd.haveCanvas) return;
  double tx, ty, dx, dy;
  DrawToTop(x, y, &tx, &ty);
  DrawToDevice(tx, ty, &dx, &dy);
  if (std::fabs(dx) > Rd.view.guardX || std::fabs(dy) > Rd.view.guardY) return;
  int px, py;
  DeviceFinish(dx, dy, &px, &py);
  const MarkerImage* m = MarkerImageOf(image);
  Rd.canvas.marker(Rd.canvas.ctx, image, px - m->hotX, py - m->hotY, colour);
}

void DrawOriginMark() {
  if (!(Rd.togs & TOG_ORIGIN)) return;
  int save = Rd.xfLevel;
  Rd.xfLevel = -1;
  DrawMarker(MARKER_ORIGIN, 0, 0, PAL_SELECT);
  Rd.xfLevel = save;
}

static int SmallMarkerWanted() {
  return (Rd.selOnly || Rd.erasePass) && !MainSetup.nosmallactive;
}

void DrawVertexMark(int32_t v, int colour) {
  const int32_t* r = StoreVertexRead(v);
  if (!r) return;
  DrawMarker(r[3] ? MARKER_VERTEX : MARKER_LAST, r[1], r[2], colour);
}

// --- the view test ----------------------------------------------------------

// The level-coordinate rectangle in the top cell, ordered.
static void RectToTop(double l, double b, double r, double t, double* L, double* B, double* R,
                      double* T) {
  double x1, y1, x2, y2;
  DrawToTop(l, b, &x1, &y1);
  DrawToTop(r, t, &x2, &y2);
  *L = std::min(x1, x2);
  *R = std::max(x1, x2);
  *B = std::min(y1, y2);
  *T = std::max(y1, y2);
}

static int MissesView(double L, double B, double R, double T) {
  const DrawView& v = Rd.view;
  return (R < v.winL) | (L > v.winR) | (T < v.winB) | (B > v.winT);
}

int64_t DrawSmallDim(int64_t w, int64_t h) {
  if (w == 0) return h > 0 ? h : 1;
  if (h == 0) return w;
  return std::min(w, h);
}

void DrawSmallestNote(int64_t d) {
  if (d < Rd.smallest || Rd.smallest <= 0) Rd.smallest = (int32_t)std::min<int64_t>(d, INT32_MAX);
}

static void SmallestSeen(int64_t w, int64_t h) { DrawSmallestNote(DrawSmallDim(w, h)); }

static int ObjColour(int layer) {
  int c = LyrColour(layer);
  if (Rd.inInst) {
    if (Rd.instSelected) c = PAL_SELECT;
    if (Rd.instErase) c = 0;
  }
  return c;
}

// An object out of the view is marked, while its own cell is drawn in
// full, for a later redraw; one in it loses the mark. 1 when out.
// kind and n name the record for the clear that follows the next view
// change.
static int ViewMark(int32_t* rec, uint32_t flags, int out, int kind, int32_t n) {
  if (out) {
    if (Rd.ownFull) {
      if (!(flags & OBJ_MARKED)) ObjMarkNote(kind, n);
      rec[0] = (int32_t)(flags | OBJ_MARKED);
    }
    return 1;
  }
  if (Rd.ownFull) rec[0] = (int32_t)(flags & ~(uint32_t)OBJ_MARKED);
  return 0;
}

// The colour, fill and line style of an object's layer; an erase pass
// (for paths and texts) draws in colour 0 with solid lines.
static void ObjLook(uint32_t flags, int erase, int* colour, int* fill, int* style) {
  int layer = (int)(flags & FLAG_LAYER_MASK);
  *colour = ObjColour(layer);
  *fill = LyrFillIndex(layer);
  *style = LyrLineStyle(layer);
  if (erase) {
    *colour = 0;
    *style = 0;
  }
}

// A box's colour, fill, line style and pen: while looks are kept
// (DrawBoxLookBegin) those of the layer last worked out, else worked out
// afresh, and kept while looks are kept.
static void BoxLook(uint32_t flags, int* colour, int* fill, int* style, CanvasPaint* pen) {
  uint32_t lookKey = flags & FLAG_LAYER_MASK;
  if (Rd.boxLookOn && Rd.boxLookKey == lookKey) {
    *colour = Rd.boxLookColour;
    *fill = Rd.boxLookFill;
    *style = Rd.boxLookStyle;
    *pen = Rd.boxLookPen;
    return;
  }
  ObjLook(flags, 0, colour, fill, style);
  *pen = DrawPaint(*colour, *style, *fill);
  if (Rd.boxLookOn) {
    Rd.boxLookKey = lookKey;
    Rd.boxLookColour = *colour;
    Rd.boxLookFill = *fill;
    Rd.boxLookStyle = *style;
    Rd.boxLookPen = *pen;
  }
}

// The level whose placement applies, for the length of one object.
struct LevelScope {
  int save;
  explicit LevelScope(int k) : save(Rd.xfLevel) { Rd.xfLevel = k; }
  ~LevelScope() { Rd.xfLevel = save; }
};

// --- boxes ------------------------------------------------------------------

// The end of an unclipped line from corner a to corner b (device points d,
// well inside the integer range; rounded corners px): start + (end -
// start), as the clip gives it. Along an axis where the two corners agree
// that is the start itself.
static RENDER_HOT void LineEnd(const DeviceEnd& end, const double* d, const int* px, int a, int b, int* qx,
                               int* qy) {
  double dx = d[b] - d[a], dy = d[b + 1] - d[a + 1];
  *qx = dx == 0 ? px[a] : FinishNearX(end, d[a] + dx);
  *qy = dy == 0 ? px[a + 1] : FinishNearY(end, d[a + 1] + dy);
}

// A box's corners on the device, x and y of each: (l,b), (r,b), (r,t), (l,t).
enum { LB = 0, RB = 2, RT = 4, LT = 6 };

// How the page takes the top cell's axes: sep when the device's x follows
// the top x alone (the screen, a straight page), cross when it follows the
// top y alone (a turned page); neither for any other page.
static RENDER_HOT void PageAxes(int* sep, int* cross) {
  *sep = !Rd.printXf || (Rd.pm[1] == 0 && Rd.pm[2] == 0);
  *cross = Rd.printXf && Rd.pm[0] == 0 && Rd.pm[3] == 0;
}

// The corners (l,t) and (r,b) of a box whose (l,b) and (r,t) are on the
// device in d. Placements turn by quarter turns and mirrors, so the four
// corners in the top cell take their x from two values and their y from
// two, and where the device's x follows the top x alone (or the top y
// alone, a turned page) the device corners do too: the values are copied,
// the very values the transforms would give (bar the sign of a zero, which
// neither the rounding nor a difference of corners tells apart).
// 1 when (l,t) has the x of (l,b) and the y of (r,t), and (r,b) the others;
// 2 when (l,t) has the x of (r,t) and the y of (l,b); 0 when computed.
static RENDER_HOT int BoxOtherCorners(int64_t l, int64_t b, int64_t r, int64_t t, double lbx, double lby,
                                       double rtx, double rty, double* d) {
  int swapped = 0, known = 1;
  if (Rd.xfLevel >= 0 && Rd.xfLevel < STORE_LEVELS) {
    const LevelXf& f = Rd.xf[Rd.xfLevel];
    if (f.b == 0 && f.c == 0) swapped = 0;
    else if (f.a == 0 && f.d == 0) swapped = 1;
    else known = 0;
  }
  int sep, cross;
  PageAxes(&sep, &cross);
  if (!known || (!sep && !cross)) {
    double ltx, lty, rbx, rby;
    if (known) {
      ltx = swapped ? rtx : lbx;
      lty = swapped ? lby : rty;
      rbx = swapped ? lbx : rtx;
      rby = swapped ? rty : lby;
    } else {
      DrawToTop((double)l, (double)t, &ltx, &lty);
      DrawToTop((double)r, (double)b, &rbx, &rby);
    }
    DrawToDevice(ltx, lty, &d[LT], &d[LT + 1]);
    DrawToDevice(rbx, rby, &d[RB], &d[RB + 1]);
    return 0;
  }
  // Which of the two known corners gives (l,t) its device x: the one whose
  // top coordinate that x follows.
  int ltxFromLb = swapped == cross;
  d[LT] = ltxFromLb ? d[LB] : d[RT];
  d[LT + 1] = ltxFromLb ? d[RT + 1] : d[LB + 1];
  d[RB] = ltxFromLb ? d[RT] : d[LB];
  d[RB + 1] = ltxFromLb ? d[LB + 1] : d[RT + 1];
  return ltxFromLb ? 1 : 2;
}

void DrawBox(int32_t n, int k) {
  DrawAbortPoll(256);
  int32_t* rec = StoreBoxMarkRec(n);
  if (!rec) return;
  LevelScope scope(k);
  uint32_t flags = (uint32_t)rec[0];
  int64_t l = rec[1], b = rec[2], r = rec[3], t = rec[4];
  int64_t w = l > r ? l - r : r - l, h = b > t ? b - t : t - b;
  SmallestSeen(w, h);
  if (Rd.fullRes && w == 0 && h == 0) return;
  int32_t smin = Rd.view.objMin;
  if (w < smin && h < smin && !Rd.ctrl && !Rd.fullRes) {
    if (SmallMarkerWanted()) DrawMarker(MARKER_SMALL, (int32_t)l, (int32_t)b, Rd.erasePass ? 0 : PAL_SELECT);
    return;
  }
  // Corners in the top cell, then on the device, each taken there once for
  // the view test, the outline and the fill: (l,b), (r,b), (r,t), (l,t).
  double lbx, lby, rtx, rty;
  DrawToTop((double)l, (double)b, &lbx, &lby);
  DrawToTop((double)r, (double)t, &rtx, &rty);
  if (ViewMark(rec, flags,
               MissesView(std::min(lbx, rtx), std::min(lby, rty), std::max(lbx, rtx), std::max(lby, rty)),
               OBJ_MARK_BOX, n))
    return;
  int colour, fill, style;
  CanvasPaint pen;
  BoxLook(flags, &colour, &fill, &style, &pen);
  double d[8];
  DrawToDevice(lbx, lby, &d[LB], &d[LB + 1]);
  DrawToDevice(rtx, rty, &d[RT], &d[RT + 1]);
  int shared = BoxOtherCorners(l, b, r, t, lbx, lby, rtx, rty, d);
  if (Rd.erasePass && !Rd.selOnly) {
    CanvasPaint p = DrawPaint(0, 0, fill);
    if (fill && !Rd.noFillPass) PolyDev(p, d, 4);
    LineDev(p, d[LB], d[LB + 1], d[LT], d[LT + 1]);
    LineDev(p, d[LT], d[LT + 1], d[RT], d[RT + 1]);
    LineDev(p, d[RT], d[RT + 1], d[RB], d[RB + 1]);
    LineDev(p, d[RB], d[RB + 1], d[LB], d[LB + 1]);
    return;
  }
  static const struct Edge {
    int a, b;
    uint32_t bit;
  } edges[4] = {{LB, LT, BOX_SEL_LEFT}, {LB, RB, BOX_SEL_BOTTOM}, {RB, RT, BOX_SEL_RIGHT}, {LT, RT, BOX_SEL_TOP}};
  double gx = Rd.view.guardX, gy = Rd.view.guardY;
  int inside = Rd.haveCanvas;
  for (int c = 0; c < 8; c += 2) inside &= (d[c] >= -gx) & (d[c] <= gx) & (d[c + 1] >= -gy) & (d[c + 1] <= gy);
  // Inside a guard of this size every point, and every line's end, is far
  // within the integer range.
  inside &= (gx < 268435456.0) & (gy < 268435456.0);
  if (!inside) {
    for (const Edge& e : edges) {
      if (flags & e.bit) LineDev(DrawPaint(PAL_SELECT, 0, fill), d[e.a], d[e.a + 1], d[e.b], d[e.b + 1]);
      else if (!Rd.selOnly || colour == PAL_SELECT) LineDev(pen, d[e.a], d[e.a + 1], d[e.b], d[e.b + 1]);
    }
    if (FillWanted(fill)) PolyDev(pen, d, 4);
    ++Rd.boxesDrawn;
    return;
  }
  // The whole box lies inside the guard square, the usual case: nothing is
  // clipped, and each corner is rounded once for the lines that start there
  // and for the fill. A line ends where the clip puts it, start + (end -
  // start), which is not always the corner to the last bit.
  int px[8];
  const DeviceEnd end = DeviceEndNow();
  if (shared) {
    // Equal coordinates round alike: two corners give all four.
    px[LB] = FinishNearX(end, d[LB]);
    px[LB + 1] = FinishNearY(end, d[LB + 1]);
    px[RT] = FinishNearX(end, d[RT]);
    px[RT + 1] = FinishNearY(end, d[RT + 1]);
    int one = shared == 1;
    px[LT] = one ? px[LB] : px[RT];
    px[LT + 1] = one ? px[RT + 1] : px[LB + 1];
    px[RB] = one ? px[RT] : px[LB];
    px[RB + 1] = one ? px[LB + 1] : px[RT + 1];
  } else {
    for (int c = 0; c < 8; c += 2) {
      px[c] = FinishNearX(end, d[c]);
      px[c + 1] = FinishNearY(end, d[c + 1]);
    }
  }
  if (!(flags & (BOX_SEL_LEFT | BOX_SEL_BOTTOM | BOX_SEL_RIGHT | BOX_SEL_TOP)) && !Rd.selOnly) {
    // Nothing selected: the four edges in the layer's pen.
    for (const Edge& e : edges) {
      int qx, qy;
      LineEnd(end, d, px, e.a, e.b, &qx, &qy);
      Rd.canvas.line(Rd.canvas.ctx, pen, px[e.a], px[e.a + 1], qx, qy);
    }
  } else {
    for (const Edge& e : edges) {
    const CanvasPaint* lp = nullptr;
    CanvasPaint selPaint;
    if (flags & e.bit) {
      selPaint = DrawPaint(PAL_SELECT, 0, fill);
      lp = &selPaint;
    } else if (!Rd.selOnly || colour == PAL_SELECT) {
      lp = &pen;
    }
    if (!lp) continue;
    int qx, qy;
    LineEnd(end, d, px, e.a, e.b, &qx, &qy);
    Rd.canvas.line(Rd.canvas.ctx, *lp, px[e.a], px[e.a + 1], qx, qy);
    }
  }
  if (FillWanted(fill)) {
    CanvasPt q[5];
    int m = 0;
    for (int c = 0; c < 8; c += 2) {
      if (m && q[m - 1].x == px[c] && q[m - 1].y == px[c + 1]) continue;
      q[m++] = {px[c], px[c + 1]};
    }
    while (m > 1 && q[m - 1].x == q[0].x && q[m - 1].y == q[0].y) --m;
    if (m >= 3) {
      q[m++] = q[0];
      Rd.canvas.polygon(Rd.canvas.ctx, pen, q, m);
    }
  }
  ++Rd.boxesDrawn;
}

// The boxes ids[0..n) of one layer at level k, each as DrawBox draws it,
// stopping at an abort. Within such a run the level's placement, the page
// transform, the look and the canvas stay, so what follows from them is
// worked out once and a box needs only its own arithmetic:
// - The placement is taken in whole numbers: with quarter turns and
//   mirrors, and offsets far below 2^53, a corner's top-cell value is an
//   integer that DrawToTop's floating sum gives exactly, and so is its
//   difference from the view's centre.
// - A device coordinate follows one top coordinate (a straight or turned
//   page), so it is that difference times one factor: DrawToDevice's
//   product, its other term being a zero that changes at most the sign of
//   a zero result, which neither the rounding nor a comparison sees.
// - Two corners give the four (see BoxOtherCorners), so the guard test,
//   the rounding and the edge ends take two values an axis.
// - An edge ends at start + (end - start) rounded, as the clip gives it;
//   where that sum is the end itself, the end's rounding is reused.
// - The fill's corners are distinct exactly when both axes' rounded values
//   differ; otherwise the polygon collapses and is not sent.
// Boxes with a selected edge, passes that erase or draw the selection
// alone, and any other placement or page go through DrawBox.
void DrawBoxList(const int32_t* ids, int32_t n, int k) {
  int64_t fa = 1, fb = 0, fc = 0, fd = 1, fox = 0, foy = 0;
  int fast = Rd.haveCanvas && !Rd.erasePass && !Rd.selOnly;
  if (k >= 0 && k < STORE_LEVELS) {
    const LevelXf& f = Rd.xf[k];
    fa = f.a;
    fb = f.b;
    fc = f.c;
    fd = f.d;
    fox = f.ox;
    foy = f.oy;
    const int64_t lim = (int64_t)1 << 50;
    int unit = fa >= -1 && fa <= 1 && fb >= -1 && fb <= 1 && fc >= -1 && fc <= 1 && fd >= -1 && fd <= 1;
    int turn = (fb == 0 && fc == 0) || (fa == 0 && fd == 0);
    fast &= unit & turn & (fox > -lim) & (fox < lim) & (foy > -lim) & (foy < lim);
  }
  int sep, cross;
  PageAxes(&sep, &cross);
  fast &= sep | cross;
  const double gx = Rd.view.guardX, gy = Rd.view.guardY;
  fast &= (gx < 268435456.0) & (gy < 268435456.0);
  if (!fast) {
    for (int32_t j = 0; j < n; ++j) {
      if (Rd.drawAbort || Rd.cmdAbort) return;
      DrawBox(ids[j], k);
    }
    return;
  }
  LevelScope scope(k);
  // As BoxOtherCorners: whether (l,t) takes its device x from (l,b).
  const int swapped = !(fb == 0 && fc == 0);
  const int ltxFromLb = swapped == cross;
  // The device x follows the top x (times kx) or, on a turned page, the
  // top y; the device y the other.
  const double kx = !Rd.printXf ? Rd.view.sx : cross ? Rd.pm[1] : Rd.pm[0];
  const double ky = !Rd.printXf ? Rd.view.sy : cross ? Rd.pm[2] : Rd.pm[3];
  const int64_t cx = Rd.view.cx, cy = Rd.view.cy;
  const int64_t winL = Rd.view.winL, winR = Rd.view.winR, winB = Rd.view.winB, winT = Rd.view.winT;
  const DeviceEnd end = DeviceEndNow();
  const Canvas cv = Rd.canvas;
  const int fullRes = Rd.fullRes, small = !Rd.ctrl && !Rd.fullRes;
  const int32_t smin = Rd.view.objMin;
  int64_t smallest = INT64_MAX;  // noted once at the end: the least is the same
  // The look of the boxes' layer, the same for a whole run of one layer.
  uint32_t penKey = 0xFFFFFFFFu;
  int fill = 0, fillWanted = 0;
  CanvasPaint pen{};
  const int longRun = n >= 64;
  for (int32_t j = 0; j < n; ++j) {
    if (Rd.drawAbort || Rd.cmdAbort) break;
    int32_t id = ids[j];
    // A large cell's records lie far apart in the list of one layer: the
    // memory of a record some boxes ahead is asked for now. (A short run's
    // records, a small placed cell's, are at hand already.)
    if (longRun && j + 8 < n) {
      if (const int32_t* ahead = StoreBoxMarkRec(ids[j + 8])) RENDER_PREFETCH(ahead);
    }
    int32_t* rec = StoreBoxMarkRec(id);
    if (rec && ((uint32_t)rec[0] & BOX_SEL_ALL)) {
      DrawBox(id, k);
      continue;
    }
    if (Rd.abortPoll && ++Rd.pollCount >= 256) {
      Rd.pollCount = 0;
      if (Rd.abortPoll()) Rd.drawAbort = 1;
    }
    if (!rec) continue;
    uint32_t flags = (uint32_t)rec[0];
    int64_t l = rec[1], b = rec[2], r = rec[3], t = rec[4];
    int64_t w = l > r ? l - r : r - l, h = b > t ? b - t : t - b;
    smallest = std::min(smallest, DrawSmallDim(w, h));
    if (fullRes && w == 0 && h == 0) continue;
    if (w < smin && h < smin && small) continue;  // no marker outside the erase and selection passes
    int64_t lbx = fa * l + fb * b + fox, lby = fc * l + fd * b + foy;
    int64_t rtx = fa * r + fb * t + fox, rty = fc * r + fd * t + foy;
    int out = (std::max(lbx, rtx) < winL) | (std::min(lbx, rtx) > winR) | (std::max(lby, rty) < winB) |
              (std::min(lby, rty) > winT);
    if (ViewMark(rec, flags, out, OBJ_MARK_BOX, id)) continue;
    uint32_t lookKey = flags & FLAG_LAYER_MASK;
    if (lookKey != penKey) {
      int colour, style;
      BoxLook(flags, &colour, &fill, &style, &pen);
      fillWanted = FillWanted(fill);
      penKey = lookKey;
    }
    double ux1 = (double)(lbx - cx), uy1 = (double)(cy - lby);
    double ux2 = (double)(rtx - cx), uy2 = (double)(cy - rty);
    // (l,b) and (r,t) on the device.
    double x1 = kx * (cross ? uy1 : ux1), y1 = ky * (cross ? ux1 : uy1);
    double x2 = kx * (cross ? uy2 : ux2), y2 = ky * (cross ? ux2 : uy2);
    int inside = (x1 >= -gx) & (x1 <= gx) & (y1 >= -gy) & (y1 <= gy) & (x2 >= -gx) & (x2 <= gx) & (y2 >= -gy) &
                 (y2 <= gy);
    if (!inside) {
      double d[8];
      d[LB] = x1;
      d[LB + 1] = y1;
      d[RT] = x2;
      d[RT + 1] = y2;
      d[LT] = ltxFromLb ? x1 : x2;
      d[LT + 1] = ltxFromLb ? y2 : y1;
      d[RB] = ltxFromLb ? x2 : x1;
      d[RB + 1] = ltxFromLb ? y1 : y2;
      LineDev(pen, d[LB], d[LB + 1], d[LT], d[LT + 1]);
      LineDev(pen, d[LB], d[LB + 1], d[RB], d[RB + 1]);
      LineDev(pen, d[RB], d[RB + 1], d[RT], d[RT + 1]);
      LineDev(pen, d[LT], d[LT + 1], d[RT], d[RT + 1]);
      if (fillWanted) PolyDev(pen, d, 4);
      ++Rd.boxesDrawn;
      continue;
    }
    int px1 = FinishNearX(end, x1), py1 = FinishNearY(end, y1);
    int px2 = FinishNearX(end, x2), py2 = FinishNearY(end, y2);
    // The edges' ends along their axis, from (l,b)'s value to (r,t)'s.
    double ex = x1 + (x2 - x1), ey = y1 + (y2 - y1);
    int qx = ex == x2 ? px2 : FinishNearX(end, ex);
    int qy = ey == y2 ? py2 : FinishNearY(end, ey);
    // The edges from (l,b) to (l,t), (l,b) to (r,b), (r,b) to (r,t) and
    // (l,t) to (r,t).
    int ln[16];
    if (ltxFromLb) {
      // (l,t) = (x1, y2), (r,b) = (x2, y1).
      const int e[16] = {px1, py1, px1, qy, px1, py1, qx, py1, px2, py1, px2, qy, px1, py2, qx, py2};
      std::memcpy(ln, e, sizeof ln);
    } else {
      // (l,t) = (x2, y1), (r,b) = (x1, y2).
      const int e[16] = {px1, py1, qx, py1, px1, py1, px1, qy, px1, py2, qx, py2, px2, py1, px2, qy};
      std::memcpy(ln, e, sizeof ln);
    }
    CanvasPt q[5];
    const CanvasPt* fillPts = nullptr;
    if (fillWanted && px1 != px2 && py1 != py2) {
      q[0] = {px1, py1};
      q[1] = ltxFromLb ? CanvasPt{px2, py1} : CanvasPt{px1, py2};
      q[2] = {px2, py2};
      q[3] = ltxFromLb ? CanvasPt{px1, py2} : CanvasPt{px2, py1};
      q[4] = {px1, py1};
      fillPts = q;
    }
    if (cv.box) {
      cv.box(cv.ctx, pen, ln, fillPts);
    } else {
      for (int i = 0; i < 16; i += 4) cv.line(cv.ctx, pen, ln[i], ln[i + 1], ln[i + 2], ln[i + 3]);
      if (fillPts) cv.polygon(cv.ctx, pen, fillPts, 5);
    }
    ++Rd.boxesDrawn;
  }
  if (smallest != INT64_MAX) DrawSmallestNote(smallest);
}

// --- paths ------------------------------------------------------------------

static std::vector<int32_t> gVx, gVy;
static std::vector<uint32_t> gVw;
static std::vector<int32_t> gVi;

// The vertex chain of path n; the chain is followed no further than the
// store holds vertices, so a damaged chain can't loop.
static int PathGather(int32_t first) {
  gVx.clear();
  gVy.clear();
  gVw.clear();
  gVi.clear();
  int32_t v = first;
  int64_t guard = Store.vertexCount;
  while (v > 0 && v <= Store.vertexCount && guard-- > 0) {
    const int32_t* r = StoreVertexRead(v);
    if (!r) break;
    gVw.push_back((uint32_t)r[0]);
    gVx.push_back(r[1]);
    gVy.push_back(r[2]);
    gVi.push_back(v);
    v = r[3];
  }
  return (int)gVx.size();
}

static double AngleAt(double dx, double dy) {
  if (dx == 0) return dy > 0 ? kPi / 2 : -kPi / 2;
  return std::atan2(dy, dx);
}

int PathOutline(const int32_t* xs, const int32_t* ys, const uint32_t* words, int n,
                int32_t width) {
  Rd.wx.clear();
  Rd.wy.clear();
  Rd.wv.clear();
  // Repeated vertices make no segment; keep the first of each run.
  std::vector<int> idx;
  idx.reserve(n);
  for (int i = 0; i < n; ++i)
    if (idx.empty() || xs[i] != xs[idx.back()] || ys[i] != ys[idx.back()]) idx.push_back(i);
  int m = (int)idx.size();
  if (m < 2) return 0;
  double hw = std::fabs((double)width) / 2;
  int neg = width < 0;
  // Pairs (right, left) of each segment end, in order.
  std::vector<double> rx, ry, lx, ly;
  std::vector<uint32_t> pw;
  size_t cap = 2 * (size_t)m + 2;
  rx.reserve(cap);
  ry.reserve(cap);
  lx.reserve(cap);
  ly.reserve(cap);
  pw.reserve(cap);
  auto push = [&](double ax, double ay, double bx, double by, uint32_t w) {
    rx.push_back(ax);
    ry.push_back(ay);
    lx.push_back(bx);
    ly.push_back(by);
    pw.push_back(w);
  };
  int prevBevel = 0;
  double prevQ = 0;
  for (int j = 0; j + 1 < m; ++j) {
    int i1 = idx[j], i2 = idx[j + 1];
    double x1 = xs[i1], y1 = ys[i1], x2 = xs[i2], y2 = ys[i2];
    double a = AngleAt(x2 - x1, y2 - y1);
    double ca = std::cos(a), sa = std::sin(a);
    double s = hw * sa, c = hw * ca;
    if (j == 0) {
      double ex = neg ? hw * ca : 0, ey = neg ? hw * sa : 0;
      push(x1 + s - ex, y1 - c - ey, x1 - s - ex, y1 + c - ey, words[i1]);
    }
    if (prevBevel) {
      double qx = prevQ * hw * ca, qy = prevQ * hw * sa;
      push(x1 + s - qx, y1 - c - qy, x1 - s + qx, y1 + c + qy, words[i1]);
    }
    if (j + 2 < m) {
      int i3 = idx[j + 2];
      double a2 = AngleAt(xs[i3] - x2, ys[i3] - y2);
      double turn = a2 - a;
      while (turn > kPi) turn -= 2 * kPi;
      while (turn <= -kPi) turn += 2 * kPi;
      double t = turn / 2;
      double mm, q;
      if (std::fabs(std::cos(t)) < 1e-12) {
        mm = 2 * hw;
        q = 0;
      } else {
        mm = hw * std::tan(t);
        q = mm > 0 ? 1 : mm < 0 ? -1 : 0;
      }
      prevBevel = std::fabs(mm) > hw;
      if (prevBevel) mm = q * hw;
      prevQ = q;
      push(x2 + s + mm * ca, y2 - c + mm * sa, x2 - s - mm * ca, y2 + c - mm * sa, words[i2]);
    } else {
      double ex = neg ? hw * ca : 0, ey = neg ? hw * sa : 0;
      push(x2 + s + ex, y2 - c + ey, x2 - s + ex, y2 + c + ey, words[i2]);
    }
  }
  // Right start, left points forward, right points backward.
  auto out = [&](double x, double y, uint32_t v) {
    Rd.wx.push_back(x);
    Rd.wy.push_back(y);
    Rd.wv.push_back(v);
  };
  size_t k = rx.size();
  out(rx[0], ry[0], pw[0]);
  for (size_t i = 0; i < k; ++i) out(lx[i], ly[i], pw[i]);
  for (size_t i = k; i-- > 1;) out(rx[i], ry[i], pw[i]);
  return (int)Rd.wx.size();
}

static int BothSelected(uint32_t a, uint32_t b) {
  return (a & VERTEX_SELECTED) && (b & VERTEX_SELECTED);
}

void DrawPathVertexMarkers(int32_t n) {
  if (!(Rd.ownFull || Rd.erasePass || Rd.ctrl)) return;
  const int32_t* p = StorePathRead(n);
  if (!p || ((uint32_t)p[0] & TEXT_BIT)) return;
  int layer = (int)((uint32_t)p[0] & FLAG_LAYER_MASK);
  int cnt = PathGather(p[2]);
  for (int i = 0; i < cnt; ++i) {
    int colour;
    if (gVw[i] & VERTEX_SELECTED) colour = Rd.erasePass ? 0 : PAL_SELECT;
    else if (Rd.togs & TOG_VERTS) colour = Rd.erasePass ? 0 : LyrColour(layer);
    else continue;
    int image = i + 1 < cnt ? MARKER_VERTEX : MARKER_LAST;
    if (Rd.printing) DrawMarkerPrint(image, gVx[i], gVy[i], colour);
    else DrawMarker(image, gVx[i], gVy[i], colour);
  }
}

void DrawPathObj(int32_t n, int k) {
  DrawAbortPoll(256);
  int32_t* rec = StorePathMarkRec(n);
  if (!rec) return;
  uint32_t flags = (uint32_t)rec[0];
  if (flags & TEXT_BIT) {
    DrawTextObj(n, k);
    return;
  }
  LevelScope scope(k);
  int32_t width = rec[1];
  int cnt = PathGather(rec[2]);
  if (cnt < 2) return;
  int64_t minx = 0x20000000, miny = 0x20000000, maxx = -0x20000000, maxy = -0x20000000;
  for (int i = 0; i < cnt; ++i) {
    minx = std::min<int64_t>(minx, gVx[i]);
    maxx = std::max<int64_t>(maxx, gVx[i]);
    miny = std::min<int64_t>(miny, gVy[i]);
    maxy = std::max<int64_t>(maxy, gVy[i]);
  }
  int64_t w = maxx - minx, h = maxy - miny;
  SmallestSeen(w, h);
  if (Rd.fullRes && w == 0 && h == 0) return;
  int64_t aw = width < 0 ? -(int64_t)width : width;
  int32_t smin = Rd.view.objMin;
  if (w < smin && h < smin && aw < smin && !Rd.ctrl && !Rd.fullRes) {
    if (SmallMarkerWanted()) DrawMarker(MARKER_SMALL, gVx[0], gVy[0], Rd.erasePass ? 0 : PAL_SELECT);
    return;
  }
  double L, B, R, T;
  RectToTop((double)(minx - aw), (double)(miny - aw), (double)(maxx + aw), (double)(maxy + aw), &L,
            &B, &R, &T);
  if (ViewMark(rec, flags, MissesView(L, B, R, T), OBJ_MARK_PATH, n)) return;
  int colour, fill, style;
  ObjLook(flags, Rd.erasePass, &colour, &fill, &style);
  CanvasPaint pen = DrawPaint(colour, style, fill);
  CanvasPaint sel = DrawPaint(PAL_SELECT, 0, fill);
  int thin = width == 0 || (aw < smin && !Rd.ctrl);
  const double* px;
  const double* py;
  const uint32_t* pv;
  int pn;
  std::vector<double> tx, ty;
  if (thin) {
    tx.resize(cnt);
    ty.resize(cnt);
    for (int i = 0; i < cnt; ++i) DrawToTop(gVx[i], gVy[i], &tx[i], &ty[i]);
    px = tx.data();
    py = ty.data();
    pv = gVw.data();
    pn = cnt;
  } else {
    pn = PathOutline(gVx.data(), gVy.data(), gVw.data(), cnt, width);
    for (int i = 0; i < pn; ++i) DrawToTop(Rd.wx[i], Rd.wy[i], &Rd.wx[i], &Rd.wy[i]);
    px = Rd.wx.data();
    py = Rd.wy.data();
    pv = Rd.wv.data();
    if (pn < 4) pn = 0;
  }
  int segs = thin ? pn - 1 : pn;
  for (int i = 0; i < segs; ++i) {
    int j = (i + 1) % pn;
    if (!Rd.erasePass && BothSelected(pv[i], pv[j])) DrawLineTop(sel, px[i], py[i], px[j], py[j]);
    else if (!Rd.selOnly || colour == PAL_SELECT) DrawLineTop(pen, px[i], py[i], px[j], py[j]);
  }
  if (FillWanted(fill) && pn > 0) {
    if (!thin) DrawPolyTop(pen, px, py, pn);
    else if (width == 0 && gVx[0] == gVx[cnt - 1] && gVy[0] == gVy[cnt - 1]) DrawPolyTop(pen, px, py, pn);
  }
  ++Rd.pathsDrawn;
  if (!Rd.inInst) DrawPathVertexMarkers(n);
}

// --- texts ------------------------------------------------------------------

static int64_t gPen = 0;

int32_t TextSizeRound(double v) {
  if (!(v > 0)) return 15;
  double m = std::floor(v / 15 + 0.5);
  if (m < 1) m = 1;
  if (m > 600000) m = 600000;
  return (int32_t)(m * 15);
}

int32_t DrawGlyph(int code, int k, int32_t x0, int32_t y0, int32_t size, int orient, int index,
                  const CanvasPaint& p) {
  if (index == 0) gPen = 0;
  if (code < 32 || code > 127) return 0;
  const uint8_t* slot = TffSlot(code);
  int64_t sz = size;
  int64_t wmax = 0;
  int empty = !slot || slot[0] == TFF_END;
  int draw = !(Rd.selOnly && p.colour != PAL_SELECT);
  if (!empty) {
    int save = Rd.xfLevel;
    Rd.xfLevel = k;
    int pos = 0, start = 0, count = 0;
    double xs[TFF_SLOT], ys[TFF_SLOT];
    while (TffStrokeNext(slot, &pos, &start, &count)) {
      if (Rd.convertText) {
        int64_t cx[TFF_SLOT], cy[TFF_SLOT];
        int np = 0;
        for (int i = 0; i < count && np < TFF_SLOT; ++i) {
          int gx = slot[start + i] >> 4, gy = slot[start + i] & 15;
          int64_t sx = sz * gx / 15;
          wmax = std::max(wmax, sx);
          OrientPoint(orient, sx + gPen, sz * gy / 15, &cx[np], &cy[np]);
          cx[np] += x0;
          cy[np] += y0;
          ++np;
        }
        int closed = np > 2 && slot[start] == slot[start + count - 1];
        int dot = np > 0;
        for (int i = 1; i < np; ++i)
          if (cx[i] != cx[0] || cy[i] != cy[0]) dot = 0;
        if (dot) {
          // A dot: a stroke of the pen's width and as long, centred on it.
          int64_t h = Rd.convertWidth / 2;
          cx[1] = cx[0] + h;
          cy[1] = cy[0];
          cx[0] -= h;
          np = 2;
          closed = 0;
        }
        if (np > 0 && !PathFromPoints(cx, cy, np, Rd.convertLayer, closed ? 0 : Rd.convertWidth))
          Rd.convertFailed = 1;
        continue;
      }
      int np = 0;
      for (int i = 0; i < count && np < TFF_SLOT; ++i) {
        int gx = slot[start + i] >> 4, gy = slot[start + i] & 15;
        int64_t sx = sz * gx / 15;
        wmax = std::max(wmax, sx);
        int64_t ox, oy;
        OrientPoint(orient, sx + gPen, sz * gy / 15, &ox, &oy);
        DrawToTop((double)(ox + x0), (double)(oy + y0), &xs[np], &ys[np]);
        ++np;
      }
      if (!draw) continue;
      for (int i = 0; i + 1 < np; ++i) DrawLineTop(p, xs[i], ys[i], xs[i + 1], ys[i + 1]);
      if (np == 1) DrawLineTop(p, xs[0], ys[0], xs[0], ys[0]);
      int closed = np > 2 && slot[start] == slot[start + count - 1];
      if (closed && p.fill && !Rd.noFillPass && !Rd.selOnly) DrawPolyTop(p, xs, ys, np);
    }
    Rd.xfLevel = save;
  }
  if (wmax == 0) wmax = sz / 3;
  int64_t adv = wmax + (int64_t)(0.26667 * (double)sz);
  gPen += adv;
  return (int32_t)adv;
}

int DrawTextFrame(const int32_t* rec, int32_t* size, const int32_t** ref, int64_t* ex, int64_t* ey) {
  // Texts below the least size are drawn at it; the stored size stays.
  *size = rec[1] < 15 ? 15 : rec[1];
  if (rec[2] < 1 || rec[2] > Store.vertexCount) return 0;
  *ref = StoreVertexRead(rec[2]);
  if (!*ref) return 0;
  int64_t chars = 0, guard = Store.vertexCount;
  for (int32_t v = (*ref)[3]; v > 0 && v <= Store.vertexCount && guard-- > 0;) {
    const int32_t* r = StoreVertexRead(v);
    if (!r) break;
    ++chars;
    v = r[3];
  }
  int orient = (int)(((uint32_t)rec[0] >> ORIENT_SHIFT) & ORIENT_MASK);
  OrientPoint(orient, (int64_t)*size * 8 * chars, *size, ex, ey);
  return 1;
}

void DrawTextObj(int32_t n, int k) {
  if (Rd.togs & TOG_TEXTS) return;
  int32_t* rec = StorePathMarkRec(n);
  if (!rec) return;
  LevelScope scope(k);
  uint32_t flags = (uint32_t)rec[0];
  int32_t size;
  const int32_t* ref;
  int64_t ex, ey;
  if (!DrawTextFrame(rec, &size, &ref, &ex, &ey)) return;
  int32_t x0 = ref[1], y0 = ref[2];
  int orient = (int)((flags >> ORIENT_SHIFT) & ORIENT_MASK);
  double l = x0, b = y0, r = (double)(x0 + ex), t = (double)(y0 + ey);
  if (l > r) std::swap(l, r);
  if (b > t) std::swap(b, t);
  if (size < Rd.view.objMin && !Rd.ctrl && !Rd.fullRes) {
    if (SmallMarkerWanted()) DrawMarker(MARKER_SMALL, x0, y0, Rd.erasePass ? 0 : PAL_SELECT);
    if (!Rd.convertText) return;
  }
  double L, B, R, T;
  RectToTop(l, b, r, t, &L, &B, &R, &T);
  if (ViewMark(rec, flags, MissesView(L, B, R, T) && !Rd.convertText, OBJ_MARK_PATH, n)) return;
  int colour, fill, style;
  ObjLook(flags, Rd.erasePass, &colour, &fill, &style);
  if (!Rd.printing && (Rd.ownFull || Rd.ctrl || Rd.instErase))
    DrawMarker(MARKER_SMALL, x0, y0, (flags & PATH_SELECTED) && !Rd.erasePass ? PAL_SELECT : colour);
  CanvasPaint pen = DrawPaint(colour, style, fill);
  char text[1024];
  int len = StoreTextGet(n, text, sizeof text);
  int index = 0;
  for (int i = 0; i < len; ++i) {
    int c = (unsigned char)text[i];
    if (c < 32 || c > 127) continue;
    DrawGlyph(c, k, x0, y0, size, orient, index++, pen);
  }
  ++Rd.textsDrawn;
}

void DrawCellName(const char* name, int32_t l, int32_t b, int32_t r, int32_t t) {
  if (!name || !name[0] || !(Rd.togs & TOG_NAMES)) return;
  int64_t w = (int64_t)r - l, h = (int64_t)t - b;
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  int32_t size = TextSizeRound((double)std::min(w, h) / 12);
  int32_t x0 = std::min(l, r) + size / 2, y0 = std::min(b, t);
  CanvasPaint p = DrawPaint(Rd.nameColour, 0, 0);
  int save = Rd.xfLevel;
  Rd.xfLevel = -1;
  int index = 0;
  for (const char* s = name; *s; ++s) DrawGlyph((unsigned char)*s, -1, x0, y0, size, 0, index++, p);
  Rd.xfLevel = save;
}

// --- single objects and marked objects --------------------------------------

void BoxErase(int32_t n) {
  Rd.erasePass = 1;
  DrawBox(n, -1);
  Rd.erasePass = 0;
}

void BoxRedraw(int32_t n) {
  int32_t* r = StoreBoxMarkRec(n);
  if (r) r[0] = (int32_t)((uint32_t)r[0] & ~(uint32_t)OBJ_MARKED);
  DrawBox(n, -1);
}

void PathErase(int32_t n) {
  Rd.ownFull = 1;
  Rd.erasePass = 1;
  DrawPathObj(n, -1);
  Rd.erasePass = 0;
  Rd.ownFull = 0;
}

void PathRedraw(int32_t n) {
  int32_t* r = StorePathMarkRec(n);
  if (r) r[0] = (int32_t)((uint32_t)r[0] & ~(uint32_t)OBJ_MARKED);
  Rd.ownFull = 1;
  DrawPathObj(n, -1);
  Rd.ownFull = 0;
}

static int OffShown(int layer) {
  if (Rw.singleLayer) return layer != Rw.singleLayerNo;
  return !LyrView.viewOverride && !LyrViewTest(layer);
}

// The selected objects of one kind: pass 1 all of them in the selection
// colour only, pass 0 those on layers the view leaves out.
static void DrawMarked(int pass, int32_t count, const int32_t* (*recOf)(int32_t), uint32_t selBits,
                       void (*draw)(int32_t, int)) {
  int saveSel = Rd.selOnly;
  if (pass) Rd.selOnly = 1;
  for (int32_t i = 1; i <= count; ++i) {
    if (DrawAbortPoll(256)) break;
    const int32_t* r = recOf(i);
    if (!r || !((uint32_t)r[0] & selBits)) continue;
    if (!pass && !OffShown((int)((uint32_t)r[0] & FLAG_LAYER_MASK))) continue;
    draw(i, -1);
  }
  Rd.selOnly = saveSel;
}

void DrawMarkedBoxes(int pass) { DrawMarked(pass, Store.boxCount, StoreBoxRead, BOX_SEL_ALL, DrawBox); }

void DrawMarkedPaths(int pass) { DrawMarked(pass, Store.pathCount, StorePathRead, PATH_SELECTED, DrawPathObj); }

int PathFromPoints(const int64_t* xs, const int64_t* ys, int n, int layer, int32_t width) {
  const int64_t lim = 536870912;  // 2^29
  int keep = 0;
  for (int i = 0; i < n; ++i) {
    if (xs[i] < -lim || xs[i] > lim || ys[i] < -lim || ys[i] > lim) return 0;
    if (i == 0 || xs[i] != xs[i - 1] || ys[i] != ys[i - 1]) ++keep;
  }
  if (keep < 2 || keep > 1024) return 0;
  if (StorePathLim() != 0) return 0;
  if ((int64_t)Store.vertexCount + keep > VERTEX_LIMIT || StoreVertexLim() != 0) return 0;
  int32_t p = Store.pathCount + 1, v0 = Store.vertexCount;
  int32_t* pr = StorePathRec(p);
  if (!pr || !StoreVertexRec(v0 + keep)) return 0;
  int32_t v = v0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && xs[i] == xs[i - 1] && ys[i] == ys[i - 1]) continue;
    int32_t* vr = StoreVertexRec(++v);
    if (!vr) return 0;
    vr[0] = p;
    vr[1] = (int32_t)xs[i];
    vr[2] = (int32_t)ys[i];
    vr[3] = v - v0 < keep ? v + 1 : 0;
  }
  pr[0] = layer & FLAG_LAYER_MASK;
  pr[1] = width;
  pr[2] = v0 + 1;
  Store.vertexCount = v0 + keep;
  Store.pathCount = p;
  return 1;
}

int32_t TextStrokeWidth(int32_t size) {
  int64_t w = ((int64_t)size + 14) / 15;
  if (w < 1) w = 1;
  if (w & 1) ++w;
  return (int32_t)w;
}

int TextToStrokes(int32_t n) {
  int32_t* rec = StorePathRec(n);
  if (!rec || n > Store.pathCount || rec[2] < 1 || rec[2] > Store.vertexCount) return 0;
  uint32_t flags = (uint32_t)rec[0];
  int32_t size = rec[1] < 15 ? 15 : rec[1];
  const int32_t* ref = StoreVertexRec(rec[2]);
  if (!ref) return 0;
  int32_t x0 = ref[1], y0 = ref[2];
  int orient = (int)((flags >> ORIENT_SHIFT) & ORIENT_MASK);
  char text[1024];
  int len = StoreTextGet(n, text, sizeof text);
  Rd.convertText = 1;
  Rd.convertLayer = (int)(flags & FLAG_LAYER_MASK);
  Rd.convertWidth = TextStrokeWidth(size);
  Rd.convertFailed = 0;
  int index = 0;
  CanvasPaint pen{};
  for (int i = 0; i < len && !Rd.convertFailed; ++i) {
    int c = (unsigned char)text[i];
    if (c < 32 || c > 127) continue;
    DrawGlyph(c, -1, x0, y0, size, orient, index++, pen);
  }
  int ok = !Rd.convertFailed;
  Rd.convertText = 0;
  Rd.convertFailed = 0;
  return ok;
}

void DrawCurPrim(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!Rd.haveCanvas) return;
  int save = Rd.xfLevel;
  Rd.xfLevel = -1;
  DrawLineTop(DrawPaint(7, 0, 0), x1, y1, x2, y2);
  Rd.xfLevel = save;
}
