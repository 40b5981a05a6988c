#include "canvasgdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "drawres.h"
#include "mainsetup.h"

COLORREF GdiColourOf(const CanvasPaint& p) {
  if (p.useRgb) return RGB(p.r, p.g, p.b);
  int c = p.colour >= 0 && p.colour < PAL_COLOURS ? p.colour : 0;
  const SetupRgb& s = MainSetup.scnrgb[c];
  return RGB(s.r, s.g, s.b);
}

static GdiCanvas* G(void* ctx) { return static_cast<GdiCanvas*>(ctx); }

static BoxFillRgb RgbOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

static void LinesFlush(GdiCanvas* g);

// Before painting in the bitmap's memory: what GDI was given must be in it.
static void DirectBegin(GdiCanvas* g) {
  LinesFlush(g);
  if (g->gdiPending) {
    GdiFlush();
    g->gdiPending = 0;
  }
}

// Before a GDI call of its own: the batched lines go first, and the memory
// painting that follows must wait for GDI.
static void GdiBegin(GdiCanvas* g) {
  LinesFlush(g);
  g->gdiPending = 1;
}

// --- the device context's state, sent only when it changes ------------------

static void RopSet(GdiCanvas* g, int rop) {
  if (g->rop == rop) return;
  SetROP2(g->dc, rop);
  g->rop = rop;
}

static void BkModeSet(GdiCanvas* g, int mode) {
  if (g->bkMode == mode) return;
  SetBkMode(g->dc, mode);
  g->bkMode = mode;
}

static void BkColourSet(GdiCanvas* g, COLORREF c) {
  if (g->bkKnown && g->bkColour == c) return;
  SetBkColor(g->dc, c);
  g->bkColour = c;
  g->bkKnown = 1;
}

static void TextColourSet(GdiCanvas* g, COLORREF c) {
  if (g->textKnown && g->textColour == c) return;
  SetTextColor(g->dc, c);
  g->textColour = c;
  g->textKnown = 1;
}

static void PenSelect(GdiCanvas* g) {
  if (g->penIn) return;
  SelectObject(g->dc, g->pen);
  g->penIn = 1;
}

static void NullPenSelect(GdiCanvas* g) {
  if (!g->penIn) return;
  SelectObject(g->dc, GetStockObject(NULL_PEN));
  g->penIn = 0;
}

static int PenCached(const GdiCanvas* g, HPEN pen) {
  for (int i = 0; i < g->penCount; ++i)
    if (g->pens[i].pen == pen) return 1;
  return 0;
}

static HPEN PenMake(const GdiCanvas* g, COLORREF c, int style) {
  HPEN pen = nullptr;
  if (g->wine) {
    static const int kPlain[5] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    pen = CreatePen(style >= 1 && style <= 4 ? kPlain[style] : PS_SOLID, 1, c);
  } else if (style >= 1 && style <= 4) {
    int n = 0;
    const int* d = DashTable(style, &n);
    DWORD dash[6];
    for (int i = 0; i < n; ++i) dash[i] = (DWORD)d[i];
    LOGBRUSH lb{BS_SOLID, c, 0};
    pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, (DWORD)n, dash);
  } else if (style == 6) {
    LOGBRUSH lb{BS_SOLID, c, 0};
    pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
  }
  if (!pen) pen = CreatePen(PS_SOLID, 1, c);
  return pen;
}

static void LinesFlush(GdiCanvas* g) {
  if (!g->lineCount) return;
  g->gdiPending = 1;
  PolyPolyline(g->dc, g->linePts, g->lineCounts, (DWORD)g->lineCount);
  g->lineCount = 0;
}

static void PenUse(GdiCanvas* g, const CanvasPaint& p) {
  COLORREF c = GdiColourOf(p);
  int style = p.style;
  if (g->pen && g->penColour == c && g->penStyle == style) {
    PenSelect(g);
    return;
  }
  LinesFlush(g);
  HPEN pen = nullptr;
  for (int i = 0; i < g->penCount && !pen; ++i)
    if (g->pens[i].colour == c && g->pens[i].style == style) pen = g->pens[i].pen;
  if (!pen) {
    pen = PenMake(g, c, style);
    if (g->penCount < GDI_PEN_CACHE) g->pens[g->penCount++] = {pen, c, style};
  }
  SelectObject(g->dc, pen);
  g->penIn = 1;
  if (g->pen && !PenCached(g, g->pen)) DeleteObject(g->pen);
  g->pen = pen;
  g->penColour = c;
  g->penStyle = style;
}

// --- styled lines painted straight into the bitmap --------------------------
//
// A box edge in a dashed or alternate-pixel pen cost three GDI calls, each
// making and painting a region under Wine: a drawing with a dashed layer
// spent most of its time there. What such a pen paints for one line (the
// move, the line and the step to its end pixel) depends only on the pen
// and the line's length and direction, provided each line starts its
// pattern afresh: the pixels are taken once from GDI, drawn on a scratch
// bitmap, and painted from then on from that list. Whether the pattern does
// start afresh is asked of GDI first, for each pen: where it runs on from
// what was drawn before, the lines keep their calls.

namespace {

// Lines longer than this keep their calls (their lists would be large).
const int kMaskMax = 16384;
// The lists are a cache: past this many coordinates kept, they are dropped
// and made again as lines need them (zooms through many sizes of long
// dashed lines would otherwise keep every length seen).
const size_t kListsMax = (size_t)1 << 22;

struct StyledMasks {
  // Per pen (Wine mode, style 0..7): 0 not asked yet, 1 lists usable,
  // -1 the pattern runs on from one line to the next.
  int fresh[2][8] = {};
  std::unordered_map<uint64_t, std::vector<int32_t>> lists;  // (dx, dy) pairs
  size_t kept = 0;  // coordinates in all the lists
  GdiSection scratch;
};

StyledMasks gMasks;

void ScratchFree() { GdiSectionFree(&gMasks.scratch); }

// A scratch bitmap of at least w x h, top-down, 24 bits.
int ScratchReady(int w, int h) {
  GdiSection& s = gMasks.scratch;
  if (s.bmp && s.w >= w && s.h >= h) return 1;
  int nw = std::max(w, s.w), nh = std::max(h, s.h);
  // A long line across and another down need not make a square.
  if ((int64_t)nw * nh > (int64_t)4 * kMaskMax * 16) {
    nw = w;
    nh = h;
  }
  ScratchFree();
  if (!GdiSectionMake(&s, nullptr, nw, nh)) return 0;
  SetROP2(s.dc, R2_COPYPEN);
  SetBkMode(s.dc, TRANSPARENT);
  return 1;
}

}  // namespace

HBITMAP GdiDib24Make(HDC dc, int w, int h, int bottomUp, void** bits) {
  BITMAPINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = bottomUp ? h : -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP b = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
  if (!b) *bits = nullptr;
  return b;
}

int GdiSectionMake(GdiSection* s, HDC screen, int w, int h) {
  *s = GdiSection();
  s->dc = CreateCompatibleDC(screen);
  if (!s->dc) return 0;
  s->bmp = GdiDib24Make(screen ? screen : s->dc, w, h, 0, &s->bits);
  if (!s->bmp || !s->bits) {
    GdiSectionFree(s);
    return 0;
  }
  s->old = SelectObject(s->dc, s->bmp);
  s->w = w;
  s->h = h;
  return 1;
}

void GdiSectionFree(GdiSection* s) {
  if (s->dc && s->old) SelectObject(s->dc, s->old);
  if (s->bmp) DeleteObject(s->bmp);
  if (s->dc) DeleteDC(s->dc);
  *s = GdiSection();
}

// The pixels pen style paints for a line of (dx, dy) drawn as GdiLine draws
// it, as offsets from its start; drawn at (at + margin) in the scratch
// bitmap, after a line elsewhere when before is set. 0 when no scratch
// bitmap or pen can be made.
static int StyledTake(const GdiCanvas* g, int style, int dx, int dy, int at, int before,
                      std::vector<int32_t>* out) {
  const int margin = 4;
  int ox = margin + at + std::max(0, -dx), oy = margin + at + std::max(0, -dy);
  int w = ox + std::max(0, dx) + margin + 1, h = oy + std::max(0, dy) + margin + 1;
  if (before) h = std::max(h, 3);
  if (!ScratchReady(w, h)) return 0;
  HPEN pen = PenMake(g, RGB(255, 255, 255), style);
  if (!pen) return 0;
  GdiSection& s = gMasks.scratch;
  HGDIOBJ oldPen = SelectObject(s.dc, pen);
  if (before) {
    // A line of another length first, then wiped: what it leaves is only
    // the pen's state, if it keeps one.
    MoveToEx(s.dc, 0, 1, nullptr);
    LineTo(s.dc, std::min(s.w, 13), 1);
    LineTo(s.dc, std::min(s.w, 13) + 1, 2);
    GdiFlush();
  }
  int stride = BoxFillStride(s.w);
  uint8_t* bits = static_cast<uint8_t*>(s.bits);
  for (int y = 0; y < h; ++y) memset(bits + (size_t)y * stride, 0, (size_t)3 * w);
  MoveToEx(s.dc, ox, oy, nullptr);
  LineTo(s.dc, ox + dx, oy + dy);
  LineTo(s.dc, ox + dx + 1, oy + dy + 1);
  GdiFlush();
  SelectObject(s.dc, oldPen);
  DeleteObject(pen);
  out->clear();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bits + (size_t)y * stride;
    for (int x = 0; x < w; ++x)
      if (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) {
        out->push_back(x - ox);
        out->push_back(y - oy);
      }
  }
  return 1;
}

// Whether pen style starts its pattern afresh with every line, wherever it
// lies and whatever was drawn before: the same lines, across and down,
// drawn alone and drawn elsewhere after another.
static int StyledFresh(const GdiCanvas* g, int style) {
  int& f = gMasks.fresh[g->wine ? 1 : 0][style & 7];
  if (f) return f > 0;
  f = -1;
  static const int kProbe[][2] = {{37, 0}, {0, -29}, {-23, 0}, {0, 41}};
  std::vector<int32_t> a, b;
  for (const auto& v : kProbe) {
    if (!StyledTake(g, style, v[0], v[1], 0, 0, &a) || !StyledTake(g, style, v[0], v[1], 5, 1, &b) || a != b)
      return 0;
  }
  f = 1;
  return 1;
}

// The list of a line of (dx, dy) in the pen of p, made on first use; null
// when the line keeps its calls.
static const std::vector<int32_t>* StyledList(const GdiCanvas* g, const CanvasPaint& p, int dx, int dy) {
  if (p.style < 1 || p.style > 7 || std::abs(dx) > kMaskMax || std::abs(dy) > kMaskMax) return nullptr;
  if (!StyledFresh(g, p.style)) return nullptr;
  uint64_t key = ((uint64_t)(g->wine ? 1 : 0) << 63) | ((uint64_t)p.style << 56) |
                 ((uint64_t)(uint32_t)(dx + (1 << 20)) << 24) | (uint64_t)(uint32_t)(dy + (1 << 20));
  auto it = gMasks.lists.find(key);
  if (it != gMasks.lists.end()) return &it->second;
  std::vector<int32_t> list;
  if (!StyledTake(g, p.style, dx, dy, 0, 0, &list)) return nullptr;
  if (gMasks.kept + list.size() > kListsMax) {
    gMasks.lists.clear();
    gMasks.kept = 0;
  }
  gMasks.kept += list.size();
  return &gMasks.lists.emplace(key, std::move(list)).first->second;
}

void GdiStyledListsFree() {
  ScratchFree();
  gMasks = StyledMasks();
}

// The pen of a style paints every pixel of its lines (the Wine mode's pens
// are plain, and have no alternate-pixel one).
static int SolidPen(const GdiCanvas* g, const CanvasPaint& p) {
  return p.style == 0 || (g->wine && (p.style < 1 || p.style > 4));
}

static void LineState(GdiCanvas* g, const CanvasPaint& p) {
  PenUse(g, p);
  RopSet(g, R2_COPYPEN);
  BkModeSet(g, TRANSPARENT);
}

static void GdiLine(void* ctx, const CanvasPaint& p, int x1, int y1, int x2, int y2) {
  GdiCanvas* g = G(ctx);
  if (g->direct && SolidPen(g, p) && (x1 == x2 || y1 == y2)) {
    DirectBegin(g);
    BoxFillLine(g->dib, RgbOf(GdiColourOf(p)), x1, y1, x2, y2);
    return;
  }
  if (g->direct && !SolidPen(g, p) && (x1 == x2 || y1 == y2)) {
    if (const std::vector<int32_t>* list = StyledList(g, p, x2 - x1, y2 - y1)) {
      DirectBegin(g);
      BoxFillPoints(g->dib, RgbOf(GdiColourOf(p)), x1, y1, list->data(), (int)(list->size() / 2));
      return;
    }
  }
  LineState(g, p);
  // A styled pen's dashes run on from one call to the next: such lines keep
  // their calls. Solid lines in a row paint the same pixels in one call.
  if (p.style != 0) {
    GdiBegin(g);
    MoveToEx(g->dc, x1, y1, nullptr);
    LineTo(g->dc, x2, y2);
    LineTo(g->dc, x2 + 1, y2 + 1);
    return;
  }
  if (g->lineCount == GDI_LINE_BATCH) LinesFlush(g);
  POINT* q = g->linePts + 3 * g->lineCount;
  q[0] = {x1, y1};
  q[1] = {x2, y2};
  q[2] = {x2 + 1, y2 + 1};
  g->lineCounts[g->lineCount++] = 3;
}

static void GdiRect(void* ctx, const CanvasPaint& p, int x1, int y1, int x2, int y2) {
  GdiCanvas* g = G(ctx);
  if (g->direct && (SolidPen(g, p) || p.style == 6)) {
    DirectBegin(g);
    if (SolidPen(g, p)) BoxFillOutline(g->dib, RgbOf(GdiColourOf(p)), x1, y1, x2, y2);
    else BoxFillOutlineAlternate(g->dib, RgbOf(GdiColourOf(p)), x1, y1, x2, y2);
    return;
  }
  LineState(g, p);
  GdiBegin(g);
  POINT pts[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  Polyline(g->dc, pts, 5);
}

static void GdiPolygon(void* ctx, const CanvasPaint& p, const CanvasPt* pts, int n) {
  GdiCanvas* g = G(ctx);
  if (n < 3 || p.fill <= 0 || p.fill >= FILL_PATTERNS) return;
  HBRUSH brush = p.fillSet == FILLSET_PRINT ? DrawRes.print[p.fill]
                 : p.fillSet == FILLSET_FINE ? DrawRes.fine[p.fill]
                                             : DrawRes.screen[p.fill];
  if (!brush) return;
  int l, t, r, b;
  if (g->direct && !g->printer && p.fillSet != FILLSET_PRINT && BoxFillRectOf(pts, n, &l, &t, &r, &b)) {
    DirectBegin(g);
    const uint8_t* rows = p.fillSet == FILLSET_FINE ? FillFine[p.fill] : FillScreen[p.fill];
    const BoxFillRgb c = RgbOf(GdiColourOf(p)), white{255, 255, 255}, black{0, 0, 0};
    // As the brush paints: set bits in the background colour, clear ones in
    // the text colour (black).
    switch (p.mix) {
      case CANVAS_MIX_MASKMERGE:
        BoxFillPattern(g->dib, rows, white, black, BOXFILL_MASKNOT, l, t, r, b);
        BoxFillPattern(g->dib, rows, c, black, BOXFILL_MERGE, l, t, r, b);
        break;
      case CANVAS_MIX_MERGE:
        BoxFillPattern(g->dib, rows, c, black, BOXFILL_MERGE, l, t, r, b);
        break;
      case CANVAS_MIX_MASKNOT:
        BoxFillPattern(g->dib, rows, white, black, BOXFILL_MASKNOT, l, t, r, b);
        break;
      default:
        BoxFillPattern(g->dib, rows, c, black, BOXFILL_COPY, l, t, r, b);
        break;
    }
    return;
  }
  GdiBegin(g);
  static POINT buf[256];
  POINT* pp = buf;
  POINT* big = nullptr;
  if (n > 256) {
    big = (POINT*)HeapAlloc(GetProcessHeap(), 0, sizeof(POINT) * (size_t)n);
    if (!big) return;
    pp = big;
  }
  for (int i = 0; i < n; ++i) {
    pp[i].x = pts[i].x;
    pp[i].y = pts[i].y;
  }
  HBRUSH solid = nullptr;
  if (g->printer && p.fill == FILL_SOLID) {
    solid = CreateSolidBrush(GdiColourOf(p));
    if (solid) brush = solid;
  }
  NullPenSelect(g);
  if (g->brushIn != brush) {
    SelectObject(g->dc, brush);
    g->brushIn = brush;
  }
  if (g->fillMode != ALTERNATE) {
    SetPolyFillMode(g->dc, ALTERNATE);
    g->fillMode = ALTERNATE;
  }
  BkModeSet(g, OPAQUE);
  TextColourSet(g, RGB(0, 0, 0));
  COLORREF c = GdiColourOf(p);
  // Set pattern bits paint in the background colour, clear bits in black,
  // which merging and masking leave without effect.
  if (g->printer) {
    // The pattern's set pixels in the colour on white paper.
    TextColourSet(g, RGB(255, 255, 255));
    BkColourSet(g, c);
    RopSet(g, R2_COPYPEN);
  } else switch (p.mix) {
    case CANVAS_MIX_MASKMERGE:
      BkColourSet(g, RGB(255, 255, 255));
      RopSet(g, R2_MASKNOTPEN);
      Polygon(g->dc, pp, n);
      BkColourSet(g, c);
      RopSet(g, R2_MERGEPEN);
      break;
    case CANVAS_MIX_MERGE:
      BkColourSet(g, c);
      RopSet(g, R2_MERGEPEN);
      break;
    case CANVAS_MIX_MASKNOT:
      BkColourSet(g, RGB(255, 255, 255));
      RopSet(g, R2_MASKNOTPEN);
      break;
    default:
      BkColourSet(g, c);
      RopSet(g, R2_COPYPEN);
      break;
  }
  Polygon(g->dc, pp, n);
  if (solid) {
    // The brush made for this polygon leaves the device context before it goes.
    HBRUSH none = (HBRUSH)GetStockObject(NULL_BRUSH);
    SelectObject(g->dc, none);
    g->brushIn = none;
    DeleteObject(solid);
  }
  if (big) HeapFree(GetProcessHeap(), 0, big);
}

// A box's edges and fill: the very calls, in their order, without the
// renderer's call through the canvas for each.
static void GdiBox(void* ctx, const CanvasPaint& p, const int* lines, const CanvasPt* q) {
  for (int i = 0; i < 16; i += 4) GdiLine(ctx, p, lines[i], lines[i + 1], lines[i + 2], lines[i + 3]);
  if (q) GdiPolygon(ctx, p, q, 5);
}

static void GdiMarker(void* ctx, int image, int x, int y, int colour) {
  GdiCanvas* g = G(ctx);
  if (image < 0 || image >= MARKER_KINDS) return;
  int k = image == MARKER_ORIGIN ? MARK_ORIGIN : image == MARKER_LAST ? MARK_LAST_VERTEX : MARK_VERTEX;
  HDC src = DrawRes.markDc[k];
  if (!src) return;
  const MarkerImage* m = MarkerImageOf(image);
  CanvasPaint p{};
  p.colour = colour;
  GdiBegin(g);
  TextColourSet(g, RGB(0, 0, 0));
  BkColourSet(g, RGB(255, 255, 255));
  BitBlt(g->dc, x, y, m->width, m->height, src, 0, 0, 0x00220326);  // DSna
  BkColourSet(g, GdiColourOf(p));
  BitBlt(g->dc, x, y, m->width, m->height, src, 0, 0, SRCPAINT);
}

static void GdiDot(void* ctx, const CanvasPaint& p, int x, int y, int w, int h, int mode) {
  GdiCanvas* g = G(ctx);
  if (g->direct && mode != 1) {
    DirectBegin(g);
    static const uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (mode == 0) BoxFillLine(g->dib, {255, 255, 255}, x, y, x, y);
    else BoxFillPattern(g->dib, kSolid, RgbOf(GdiColourOf(p)), {0, 0, 0}, BOXFILL_COPY, x, y, x + w, y + h);
    return;
  }
  GdiBegin(g);
  if (mode == 0) {
    // The pixel meets what is there by the mix in force: a copy makes it white.
    RopSet(g, R2_COPYPEN);
    SetPixelV(g->dc, x, y, RGB(255, 255, 255));
  } else if (mode == 1) {
    CanvasPaint white = p;
    white.useRgb = 1;
    white.r = white.g = white.b = 255;
    white.style = 0;
    PenUse(g, white);
    RopSet(g, R2_XORPEN);
    MoveToEx(g->dc, x, y, nullptr);
    LineTo(g->dc, x + 1, y);
    RopSet(g, R2_COPYPEN);
  } else {
    HBRUSH b = CreateSolidBrush(GdiColourOf(p));
    RECT r{x, y, x + w, y + h};
    FillRect(g->dc, &r, b);
    DeleteObject(b);
  }
}

Canvas GdiCanvasMake(GdiCanvas* g) {
  g->pen = nullptr;
  g->penStyle = -1;
  g->penCount = 0;
  // Whatever pen the DC holds (the stock white one after a previous canvas)
  // counts as selected, so that the first fill drops it and is not outlined.
  g->penIn = 1;
  g->brushIn = nullptr;
  g->rop = g->bkMode = g->fillMode = -1;
  g->bkKnown = g->textKnown = 0;
  g->lineCount = 0;
  g->direct = 0;
  g->gdiPending = 1;
  Canvas c;
  c.ctx = g;
  c.line = GdiLine;
  c.rect = GdiRect;
  c.polygon = GdiPolygon;
  c.marker = GdiMarker;
  c.dot = GdiDot;
  c.box = GdiBox;
  return c;
}

void GdiCanvasDirect(GdiCanvas* g, void* bits, int w, int h, int bottomUp) {
  if (!bits || w <= 0 || h <= 0) return;
  g->dib.bits = static_cast<uint8_t*>(bits);
  g->dib.w = w;
  g->dib.h = h;
  g->dib.stride = BoxFillStride(w);
  g->dib.bottomUp = bottomUp;
  POINT org{0, 0};
  if (g->dc) GetBrushOrgEx(g->dc, &org);
  g->dib.orgX = org.x;
  g->dib.orgY = org.y;
  g->direct = 1;
}

void GdiCanvasEnd(GdiCanvas* g) {
  if (g->dc) LinesFlush(g);
  if (g->dc) SelectObject(g->dc, GetStockObject(WHITE_PEN));
  if (g->dc) SelectObject(g->dc, GetStockObject(NULL_BRUSH));
  if (g->dc) SetROP2(g->dc, R2_COPYPEN);
  if (g->dc) SetBkMode(g->dc, TRANSPARENT);
  if (g->pen && !PenCached(g, g->pen)) DeleteObject(g->pen);
  for (int i = 0; i < g->penCount; ++i) DeleteObject(g->pens[i].pen);
  g->penCount = 0;
  g->pen = nullptr;
  g->penStyle = -1;
  g->penIn = 1;  // the stock white pen is in
  g->brushIn = nullptr;
  // What was just set, for a primitive drawn after the end (single objects
  // drawn by commands between redraws).
  g->rop = R2_COPYPEN;
  g->bkMode = TRANSPARENT;
  g->lineCount = 0;
  g->direct = 0;
}

void GdiCanvasFlush(GdiCanvas* g) {
  LinesFlush(g);
  GdiFlush();
  g->gdiPending = 0;
}
