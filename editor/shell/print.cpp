/*
 * Turns print settings and printer capabilities into a PrintPlan and has the renderer draw through
 * it. PrinterCapsFill records the device, and PrintPlanMake picks the target from Prn's modes. It
 * works out the scale factor f, the page origin, the guard square and a 2x2 matrix. PrintBegin
 * copies the plan into the renderer and keeps its guard; PrintDraw draws, and PrintEnd restores,
 * doing nothing unless a PrintBegin is in force. The dialog helpers parse and clamp the HCPY
 * fields and build its information text.
 */
#include "print.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layerview.h"
#include "mainsetup.h"
#include "palette.h"
#include "redraw.h"
#include "render.h"
#include "tlcline.h"

PrintState Prn;

// The clip square of a direct print stays well inside the coordinates GDI
// takes.
static const int64_t kGuardMax = 1 << 27;

void PrintReset() { Prn = PrintState(); }

double PrintBitmapFactorOf(int screenClass) {
  static const double kFactor[4] = {2.0, 1.6, 1.25, 1.0};
  // Classes outside 0 to 3 get no oversampling.
  if (screenClass < 0 || screenClass > 3) return 1.0;
  return kFactor[screenClass];
}

void PrinterCapsFill(PrinterCaps* c, int dpiX, int dpiY, int bits, int planes, int numColours,
                     int paletteSize, int pageW, int pageH, int mmW, int mmH) {
  *c = PrinterCaps();
  // Zero or negative resolutions and sizes are stored as 0, which the inch sums below treat as
  // unknown.
  c->dpiX = dpiX > 0 ? dpiX : 0;
  c->dpiY = dpiY > 0 ? dpiY : 0;
  c->bits = bits;
  c->planes = planes;
  c->colours = numColours;
  c->paletteSize = paletteSize > 0 ? paletteSize : 0;
  c->pageW = pageW > 0 ? pageW : 0;
  c->pageH = pageH > 0 ? pageH : 0;
  // Pixels over dots per inch, else millimetres: 4800 pixels at 600 dpi give 8 inches, and 210 mm
  // without a resolution give about 8.27.
  const double kInchPerMm = 0.03937007874015748;
  c->inchW = c->dpiX ? (double)c->pageW / c->dpiX : mmW * kInchPerMm;
  c->inchH = c->dpiY ? (double)c->pageH / c->dpiY : mmH * kInchPerMm;
  // The negated test turns negative sizes and NaN into 0.
  if (!(c->inchW > 0)) c->inchW = 0;
  if (!(c->inchH > 0)) c->inchH = 0;
}

double PrintUnitsPerInch() {
  double u = MainSetup.prnupi;
  return u > 0 && std::isfinite(u) ? u : 25400.0;
}

double PrintFitScale(double viewWidth) {
  double scale = MainSetup.scale > 0 ? MainSetup.scale : 1.0;
  // The view's width in inches at scale 1; the fit is page inches over it. Example: width 254000,
  // scale 1, 25400 units per inch gives 10 inches, so a page 8 inches wide fits at 0.8.
  double a = viewWidth / scale / PrintUnitsPerInch();
  double page = Prn.rotate ? Prn.caps.inchH : Prn.caps.inchW;
  if (!(a > 0) || !(page > 0)) return 0.0;
  double fit = page / a;
  return std::isfinite(fit) ? fit : 0.0;
}

int PrintFieldRead(int id, const char* text, double* v) {
  double d = 0;
  const char* end = text ? TlcNextDouble(text, &d) : nullptr;
  // The whole text must be one number: trailing blanks are allowed, anything else refuses it, and
  // *v is left alone on refusal.
  if (!end) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return 0;
  switch (id) {
    case HCPY_VSHIFT:
    case HCPY_HSHIFT:
      if (std::fabs(d) > PRINT_SHIFT_MAX) return 0;
      break;
    case HCPY_SCALE:
      // Any size above 0: the fit scale of a small view is large.
      if (!(d > 0)) return 0;
      break;
    case HCPY_MAP_WIDTH:
      // Whole numbers within a billion, so the later 64-bit clamp takes them exactly.
      if (d != std::floor(d) || std::fabs(d) > 1e9) return 0;
      break;
    case HCPY_UPI:
      break;
    default:
      return 0;
  }
  *v = d;
  return 1;
}

double PrintShift(double inches) {
  const double lim = PRINT_SHIFT_MAX;
  // NaN or infinity from the setup gives no shift.
  if (!std::isfinite(inches)) return 0;
  return inches > lim ? lim : inches < -lim ? -lim : inches;
}

int PrintMapWidthClamp(int64_t typed, int guardHalf) {
  // The upper limit is twice the guard half-size but never below 64. Example: guardHalf 960 limits
  // 5000 to 1920; guardHalf 0 gives 64 for every width.
  int64_t hi = 2 * (int64_t)(guardHalf > 0 ? guardHalf : 0);
  if (hi < PRINT_MAP_MIN) hi = PRINT_MAP_MIN;
  if (typed <= PRINT_MAP_MIN) return PRINT_MAP_MIN;
  return (int)(typed > hi ? hi : typed);
}

void PrintSetupMapLimit(int guardHalf) { MainSetup.prnbw = PrintMapWidthClamp(MainSetup.prnbw, guardHalf); }

int PrintMapHeight(int mapWidth, int areaW, int areaH, double aspect) {
  if (areaW <= 0 || areaH <= 0) return mapWidth;
  if (!(aspect > 0)) aspect = 1.0;
  // Keeps the area's proportion divided by aspect, held between 1 and 4 x width + 1. Example:
  // width 1000, area 800 x 600, aspect 1 gives 750.
  double h = (double)mapWidth * areaH / areaW / aspect;
  if (h < 1) h = 1;
  if (h > 4.0 * mapWidth + 1) h = 4.0 * mapWidth + 1;
  return (int)h;
}

int PrintMinReqDpi(double inchH, int32_t smallest, double viewWidth) {
  if (!(inchH > 0) || smallest <= 0 || !(viewWidth > 0)) return 0;
  // Example: view width 100000, 10 inches, smallest 50 gives 200 dpi; values not finite or above
  // 2e9 give 0 so the int cast stays in range.
  double d = viewWidth / inchH / smallest;
  if (!std::isfinite(d) || d > 2e9) return 0;
  return (int)d;
}

// Appends to a bounded text; the text stays terminated when it is cut.
static void Add(char* out, size_t size, size_t* used, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
static void Add(char* out, size_t size, size_t* used, const char* fmt, ...) {
  if (*used >= size) return;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(out + *used, size - *used, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  *used += (size_t)n < size - *used ? (size_t)n : size - *used - 1;
}

void PrintInfoText(char* out, size_t size, int mapWidth, int drawW, int drawH) {
  if (!out || !size) return;
  out[0] = '\0';
  // Without a set-up printer and outside clipboard mode there is nothing to describe.
  if (!Prn.haveDc && !Prn.clip) {
    snprintf(out, size, "Information required, do Setup ... then Print again");
    return;
  }
  size_t used = 0;
  const PrinterCaps& c = Prn.caps;
  Add(out, size, &used, "%s\nPort: %s  Dpi: %d", Prn.device, Prn.port, c.dpiX);
  // A 32-bit device counts 2^32 colours: the count is no int.
  int64_t exp = (int64_t)c.bits * c.planes;
  // Bits x planes is a power of two, capped at 2^62 and at least 2: 8 bits on 1 plane gives 256.
  long long colours = exp <= 0 ? 1 : exp >= 62 ? (1LL << 62) : (1LL << exp);
  if (colours < 2) colours = 2;
  if (c.paletteSize > 0)
    Add(out, size, &used, "\nPalette Size: %d  Colors: %lld", c.paletteSize, colours);
  else
    Add(out, size, &used, "\nPalette Size: 8+  Colors: %lld", colours);
  if (Prn.clip) {
    // The area's proportion without aspect, in 64 bits so width x height cannot overflow.
    int h = drawW > 0 ? (int)((int64_t)mapWidth * drawH / drawW) : mapWidth;
    Add(out, size, &used, "\nMap Size: %d x %d pixels", mapWidth, h);
  } else {
    Add(out, size, &used, "\nPrint Area: %.2f high x %.2f wide", c.inchH, c.inchW);
  }
}

// --- the plan and the transforms --------------------------------------------

void PrintPlanMake(PrintPlan* p, int areaW, int areaH) {
  *p = PrintPlan();
  // Held at one pixel or more because f divides by the width.
  if (areaW < 1) areaW = 1;
  if (areaH < 1) areaH = 1;
  const PrinterCaps& c = Prn.caps;
  // Pixels are square while printing.
  double k = Rd.view.sx;
  // fit is 0 when the page or view is unknown; the direct and bitmap targets then fall back to f =
  // 1.
  double fit = PrintFitScale(Rd.view.width);
  double pageW = c.pageW, pageH = c.pageH;
  if (Prn.clip) {
    p->target = PRINT_CLIP;
    // The clipboard map is centred, its guard reaches two pixels past each edge, and its matrix
    // has no rotation. An unknown guard half-size allows up to 16384 pixels. Example: a map 1920
    // wide over an area 800 wide gives f 2.4.
    p->mapW = PrintMapWidthClamp(MainSetup.prnbw, Prn.guardHalf > 0 ? Prn.guardHalf : 8192);
    p->f = (double)p->mapW / areaW;
    p->mapH = PrintMapHeight(p->mapW, areaW, areaH, MainSetup.aspect);
    p->m[0] = k * p->f;
    p->m[3] = k * p->f;
    p->x0 = p->mapW / 2;
    p->y0 = p->mapH / 2;
    p->guardX = p->mapW / 2 + 2;
    p->guardY = p->mapH / 2 + 2;
    return;
  }
  double kf;
  if (Prn.direct) {
    p->target = PRINT_DIRECT;
    // f is Prn.scale over the fit times the page's width (height when rotated), per pixel of the
    // area; the origin is the page centre moved by the shifts in inches times the dpi.
    p->f = fit > 0 ? Prn.scale * (Prn.rotate ? pageH : pageW) / areaW / fit : 1.0;
    p->x0 = (int)std::lround(pageW / 2 - c.dpiX * PrintShift(MainSetup.prnhshift));
    p->y0 = (int)std::lround(pageH / 2 - c.dpiY * PrintShift(MainSetup.prnvshift));
    double lim = std::trunc(MainSetup.printlimit);
    // printlimit x dpi / 4, between 1 and kGuardMax: printlimit 100 at 600 dpi gives a guard of
    // 15000.
    int64_t g = std::isfinite(lim) && lim > 0 ? (int64_t)lim * c.dpiX / 4 : 0;
    if (g > kGuardMax) g = kGuardMax;
    if (g < 1) g = 1;
    p->guardX = p->guardY = (int)g;
  } else {
    p->target = PRINT_BITMAP;
    // The square bitmap is the area width times the oversampling; shifts reach it through side /
    // pageH bitmap pixels per page pixel.
    p->side = (int)(areaW * Prn.bitmapFactor);
    if (p->side < 1) p->side = 1;
    double f = 1.0;
    if (fit > 0 && pageH > 0) f = Prn.rotate ? Prn.scale / fit : pageW / pageH / fit * Prn.scale;
    p->f = f * Prn.bitmapFactor;
    double perPage = pageH > 0 ? (double)p->side / pageH : 0;
    p->x0 = (int)std::lround(p->side / 2.0 - c.dpiX * perPage * PrintShift(MainSetup.prnhshift));
    p->y0 = (int)std::lround(p->side / 2.0 - c.dpiY * perPage * PrintShift(MainSetup.prnvshift));
    p->guardX = p->guardY = p->side / 2 + 2;
  }
  kf = k * p->f;
  // A product that is not finite becomes 0, so the matrix holds no NaN or infinity.
  if (!std::isfinite(kf)) kf = 0;
  if (Prn.rotate) {
    // The view's right side goes to the top of the page.
    p->m[0] = 0;
    // Here X = kf x dy and Y = -kf x dx, a quarter turn of the unrotated matrix.
    p->m[1] = kf;
    p->m[2] = -kf;
    p->m[3] = 0;
  } else {
    p->m[0] = kf;
    p->m[3] = kf;
  }
}

static void Xform(const PrintPlan& p, double x, double y, double* X, double* Y) {
  // dy is cy - y, so y upwards in the drawing becomes y downwards on the device. Example,
  // unrotated with kf 2: a point 10 right of and 5 above the centre gives X 20, Y -10.
  double dx = x - Rd.view.cx, dy = Rd.view.cy - y;
  *X = p.m[0] * dx + p.m[1] * dy;
  *Y = p.m[2] * dx + p.m[3] * dy;
}

// The three targets share one transform; the plan's matrix carries their differences.
void PrintXformDirect(const PrintPlan& p, double x, double y, double* X, double* Y) { Xform(p, x, y, X, Y); }
void PrintXformBitmap(const PrintPlan& p, double x, double y, double* X, double* Y) { Xform(p, x, y, X, Y); }
void PrintXformClip(const PrintPlan& p, double x, double y, double* X, double* Y) { Xform(p, x, y, X, Y); }

// The screen guard kept by PrintBegin for PrintEnd, so each PrintBegin pairs with one PrintEnd.
static int gSaveGuardX = 0, gSaveGuardY = 0;

void PrintBegin(const PrintPlan& p) {
  Rd.printing = 1;
  Rd.printDirect = p.target == PRINT_DIRECT;
  Rd.printClip = p.target == PRINT_CLIP;
  Rd.darkField = Prn.darkField;
  Rd.printBW = Prn.bw;
  // Full resolution is used only when printing directly.
  Rd.fullRes = Prn.fullRes && p.target == PRINT_DIRECT;
  Rd.pageOx = p.x0;
  Rd.pageOy = p.y0;
  Rd.printDpi = Prn.caps.dpiX;
  // Marks the plan's transform as in force; PrintEnd and DrawMarkerPrint test it.
  Rd.printXf = 1;
  for (int i = 0; i < 4; ++i) Rd.pm[i] = p.m[i];
  gSaveGuardX = Rd.view.guardX;
  gSaveGuardY = Rd.view.guardY;
  Rd.view.guardX = p.guardX;
  Rd.view.guardY = p.guardY;
}

void PrintEnd() {
  // Without a PrintBegin the kept guard is not restored, so a lone PrintEnd leaves the screen
  // guard as it is.
  if (!Rd.printXf) return;
  Rd.printing = Rd.printDirect = Rd.printClip = Rd.darkField = Rd.printBW = Rd.fullRes = 0;
  Rd.pageOx = Rd.pageOy = 0;
  Rd.printXf = 0;
  Rd.view.guardX = gSaveGuardX;
  Rd.view.guardY = gSaveGuardY;
}

void PrintDraw(int grid) {
  if (Prn.layerSort == LAYER_SORT_NONE) {
    DrawAll(0);
  } else {
    // The single-layer settings of the screen are put back after the passes.
    int saveSingle = Rw.singleLayer, saveNo = Rw.singleLayerNo;
    // The passes change nothing in the store: the index of the current
    // cell's objects made by the first pass serves the others.
    Rw.singleLayer = 1;
    LayerPassesBegin();
    // Each pass counts from nothing; the print's counts are their sums.
    int64_t boxes = 0, paths = 0, texts = 0, insts = 0;
    for (int j = 1; j <= LAYER_MAX; ++j) {
      // Up runs from layer 1 to LAYER_MAX, down the reverse.
      int layer = Prn.layerSort == LAYER_SORT_UP ? j : LAYER_MAX + 1 - j;
      // Hidden layers are skipped unless the view override shows all of them.
      if (!LyrView.viewOverride && !LyrViewTest(layer)) continue;
      Rw.singleLayerNo = layer;
      DrawAll(0);
      boxes += Rd.boxesDrawn;
      paths += Rd.pathsDrawn;
      texts += Rd.textsDrawn;
      insts += Rd.instsExpanded;
    }
    Rd.boxesDrawn = boxes;
    Rd.pathsDrawn = paths;
    Rd.textsDrawn = texts;
    Rd.instsExpanded = insts;
    LayerPassesEnd();
    Rw.singleLayer = saveSingle;
    Rw.singleLayerNo = saveNo;
  }
  if (grid >= 0) DrawGrid(grid);
  // The origin marker goes only on bitmap and clipboard prints, in the selection colour on a dark
  // field.
  if (!Rd.printDirect && (Rd.togs & TOG_ORIGIN))
    DrawMarkerPrint(MARKER_ORIGIN, 0, 0, Rd.darkField ? PAL_SELECT : 0);
}

void DrawMarkerPrint(int image, int32_t x, int32_t y, int colour) {
  // Only on a page or map that a print plan laid out.
  if (!Rd.printing || !Rd.printXf || Rd.printDirect || !Rd.haveCanvas) return;
  if (image < 0 || image >= MARKER_KINDS) return;
  double tx, ty, dx, dy;
  // The origin marker's point is already the top cell's; other markers are carried from the level
  // in force to the top first.
  if (image == MARKER_ORIGIN) {
    tx = x;
    ty = y;
  } else {
    DrawToTop(x, y, &tx, &ty);
  }
  DrawToDevice(tx, ty, &dx, &dy);
  // Markers outside the guard square are left out, so no huge coordinate reaches the device.
  if (std::fabs(dx) > Rd.view.guardX || std::fabs(dy) > Rd.view.guardY) return;
  int X = (int)std::lround(dx) + Rd.pageOx, Y = (int)std::lround(dy) + Rd.pageOy;
  Rd.canvas.marker(Rd.canvas.ctx, image, X - 7, Y - (image == MARKER_ORIGIN ? 6 : 3), colour);
}

int PrintFaultWanted(const char* what) {
  const char* list = getenv("QUIL7_FAULT");
  size_t n = what ? strlen(what) : 0;
  if (!list || !n) return 0;
  // Items must match whole: with QUIL7_FAULT=print-dc,print-map, "print-dc" matches but "print"
  // does not.
  for (const char* p = list; *p;) {
    const char* end = strchr(p, ',');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    if (len == n && strncmp(p, what, n) == 0) return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}
