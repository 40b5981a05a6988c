// Paints the same primitives on the GDI canvas twice, into two 24-bit
// bitmap sections: once all through GDI, once with boxes, their solid
// edges and dots written into the bitmap's memory. After every primitive
// the two bitmaps must hold the same pixels. The primitives come from a
// fixed pseudo-random sequence over a noisy background (so that merging
// and masking show), with every fill pattern, fill set, mix and colour,
// corners on and beyond the bitmap's edges, styled lines across and down
// (painted from the pixel lists GDI's pens gave), and the primitives that
// stay with GDI (slanted lines, other polygons, markers, exclusive-or dots)
// mixed in so that the order of the two kinds is checked too.
//
//   BOXFILLCHECK.EXE [-v] prints "identical N primitives in M bitmaps",
//                         exit 0; else the first difference, exit 1;
//                         -v lists every primitive as it is painted.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvasgdi.h"
#include "drawres.h"
#include "mainsetup.h"

namespace {

unsigned gSeed = 12345;
int gVerbose = 0;
int gWatchX = -1, gWatchY = -1;
int Rand(int n) {
  gSeed = gSeed * 1103515245u + 12345u;
  return (int)((gSeed >> 8) % (unsigned)n);
}

struct Section {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  unsigned char* bits = nullptr;
  int w = 0, h = 0, stride = 0;
  int Make(int width, int height, int bottomUp) {
    w = width;
    h = height;
    stride = BoxFillStride(w);
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = bottomUp ? h : -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!dc || !bmp) return 0;
    bits = (unsigned char*)p;
    old = SelectObject(dc, bmp);
    return 1;
  }
  ~Section() {
    if (dc && old) SelectObject(dc, old);
    if (bmp) DeleteObject(bmp);
    if (dc) DeleteDC(dc);
  }
};

// Device row y's first byte.
unsigned char* Row(const Section& s, int y, int bottomUp) {
  return s.bits + (size_t)(bottomUp ? s.h - 1 - y : y) * s.stride;
}

// A coordinate mostly inside, sometimes on or beyond an edge.
int Coord(int size) {
  switch (Rand(8)) {
    case 0: return -Rand(20) - 1;
    case 1: return size + Rand(20);
    case 2: return Rand(2) ? 0 : size - 1;
    default: return Rand(size);
  }
}

CanvasPaint Paint() {
  CanvasPaint p{};
  p.colour = Rand(PAL_COLOURS);
  if (Rand(4) == 0) {
    p.useRgb = 1;
    p.r = (uint8_t)Rand(256);
    p.g = (uint8_t)Rand(256);
    p.b = (uint8_t)Rand(256);
  }
  static const int kStyles[] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6};
  p.style = kStyles[Rand(11)];
  p.fill = Rand(FILL_PATTERNS);
  p.fillSet = Rand(2) ? FILLSET_FINE : FILLSET_SCREEN;
  p.mix = Rand(4);
  return p;
}

struct Prim {
  int kind;  // 0 line, 1 rect, 2 polygon, 3 dot, 4 marker
  CanvasPaint p;
  CanvasPt pts[5];
  int n;
  int a, b, mode;
};

Prim Next(int w, int h) {
  Prim q{};
  q.p = Paint();
  int k = Rand(20);
  q.kind = k < 6 ? 0 : k < 8 ? 1 : k < 17 ? 2 : k < 19 ? 3 : 4;
  int x1 = Coord(w), y1 = Coord(h), x2 = Coord(w), y2 = Coord(h);
  // Most boxes are small, as in a large drawing.
  if (Rand(3)) {
    x2 = x1 + Rand(7) - 3;
    y2 = y1 + Rand(7) - 3;
  }
  switch (q.kind) {
    case 0:
      if (Rand(6)) {
        if (Rand(2)) y2 = y1;
        else x2 = x1;
      }
      q.pts[0] = {x1, y1};
      q.pts[1] = {x2, y2};
      break;
    case 1:
      q.pts[0] = {x1, y1};
      q.pts[1] = {x2, y2};
      break;
    case 2:
      if (x1 == x2 || y1 == y2) x2 = x1 + 2;
      if (y1 == y2) y2 = y1 + 3;
      if (Rand(8) == 0) {
        q.pts[0] = {x1, y1};
        q.pts[1] = {x2, y1};
        q.pts[2] = {x1, y2};
        q.pts[3] = {x1, y1};
        q.n = 4;
      } else if (Rand(2)) {
        q.pts[0] = {x1, y1};
        q.pts[1] = {x2, y1};
        q.pts[2] = {x2, y2};
        q.pts[3] = {x1, y2};
        q.pts[4] = {x1, y1};
        q.n = 5;
      } else {
        q.pts[0] = {x1, y1};
        q.pts[1] = {x1, y2};
        q.pts[2] = {x2, y2};
        q.pts[3] = {x2, y1};
        q.pts[4] = {x1, y1};
        q.n = 5;
      }
      break;
    case 3:
      q.pts[0] = {x1, y1};
      q.a = 1 + Rand(4);
      q.b = 1 + Rand(4);
      q.mode = Rand(3);
      break;
    default:
      q.pts[0] = {x1, y1};
      q.a = Rand(MARKER_KINDS);
      break;
  }
  return q;
}

void Draw(const Canvas& c, const Prim& q) {
  switch (q.kind) {
    case 0: c.line(c.ctx, q.p, q.pts[0].x, q.pts[0].y, q.pts[1].x, q.pts[1].y); break;
    case 1: c.rect(c.ctx, q.p, q.pts[0].x, q.pts[0].y, q.pts[1].x, q.pts[1].y); break;
    case 2: c.polygon(c.ctx, q.p, q.pts, q.n); break;
    case 3: c.dot(c.ctx, q.p, q.pts[0].x, q.pts[0].y, q.a, q.b, q.mode); break;
    default: c.marker(c.ctx, q.a, q.pts[0].x, q.pts[0].y, q.p.colour); break;
  }
}

const char* kKinds[] = {"line", "rect", "polygon", "dot", "marker"};

// One round: a bitmap of w x h, the brush origin at (ox, oy), the Wine
// mode's pens or not; 0 at the first difference.
int Round(int w, int h, int bottomUp, int ox, int oy, int wine, int count) {
  Section a, b;
  if (!a.Make(w, h, bottomUp) || !b.Make(w, h, bottomUp)) {
    printf("no bitmap section (%lu)\n", GetLastError());
    return 0;
  }
  for (int y = 0; y < h; ++y) {
    unsigned char* ra = Row(a, y, bottomUp);
    for (int x = 0; x < 3 * w; ++x) ra[x] = (unsigned char)Rand(256);
    memcpy(Row(b, y, bottomUp), ra, (size_t)3 * w);
  }
  SetBrushOrgEx(a.dc, ox, oy, nullptr);
  SetBrushOrgEx(b.dc, ox, oy, nullptr);
  GdiCanvas ga, gb;
  ga.dc = a.dc;
  gb.dc = b.dc;
  ga.wine = gb.wine = wine;
  Canvas ca = GdiCanvasMake(&ga);
  Canvas cb = GdiCanvasMake(&gb);
  GdiCanvasDirect(&gb, b.bits, w, h, bottomUp);
  int ok = 1;
  for (int i = 0; i < count && ok; ++i) {
    Prim q = Next(w, h);
    if (gVerbose)
      printf("%d %s colour %d rgb %d mix %d fill %d set %d style %d at %d,%d %d,%d n %d a %d b %d mode %d\n", i,
             kKinds[q.kind], q.p.colour, q.p.useRgb, q.p.mix, q.p.fill, q.p.fillSet, q.p.style, q.pts[0].x,
             q.pts[0].y, q.pts[1].x, q.pts[1].y, q.n, q.a, q.b, q.mode);
    Draw(ca, q);
    Draw(cb, q);
    if (gWatchX >= 0) {
      const unsigned char* pa = Row(a, gWatchY, bottomUp) + 3 * gWatchX;
      const unsigned char* pb = Row(b, gWatchY, bottomUp) + 3 * gWatchX;
      printf("   watch %02x%02x%02x / %02x%02x%02x\n", pa[2], pa[1], pa[0], pb[2], pb[1], pb[0]);
    }
    // Each few primitives (and at the end) the pictures are compared, with
    // both canvases' queues emptied first; between checks the two kinds
    // keep taking turns on the direct canvas.
    if (gVerbose != 1 && i % 7 != 6 && i != count - 1) continue;
    GdiCanvasEnd(&ga);
    GdiCanvasEnd(&gb);
    GdiFlush();
    for (int y = 0; y < h && ok; ++y) {
      const unsigned char* ra = Row(a, y, bottomUp);
      const unsigned char* rb = Row(b, y, bottomUp);
      for (int x = 0; x < w; ++x) {
        if (memcmp(ra + 3 * x, rb + 3 * x, 3) == 0) continue;
        printf("bitmap %d x %d bottom-up %d origin %d,%d wine %d: after primitive %d (last %s mix %d fill %d set %d "
               "style %d at %d,%d %d,%d n %d mode %d) pixel %d,%d GDI %02x%02x%02x direct %02x%02x%02x\n",
               w, h, bottomUp, ox, oy, wine, i, kKinds[q.kind], q.p.mix, q.p.fill, q.p.fillSet, q.p.style,
               q.pts[0].x, q.pts[0].y, q.pts[1].x, q.pts[1].y, q.n, q.mode, x, y, ra[3 * x + 2], ra[3 * x + 1],
               ra[3 * x], rb[3 * x + 2], rb[3 * x + 1], rb[3 * x]);
        ok = 0;
        if (gVerbose)
          for (int yy = y - 2; yy < y + 6; ++yy) {
            if (yy < 0 || yy >= h) continue;
            for (int xx = x - 2; xx < x + 6 && xx < w; ++xx) {
              if (xx < 0) continue;
              const unsigned char* pa = Row(a, yy, bottomUp) + 3 * xx;
              const unsigned char* pb = Row(b, yy, bottomUp) + 3 * xx;
              printf(" %02x%02x%02x/%02x%02x%02x", pa[2], pa[1], pa[0], pb[2], pb[1], pb[0]);
            }
            printf("\n");
          }
        break;
      }
    }
    ca = GdiCanvasMake(&ga);
    cb = GdiCanvasMake(&gb);
    GdiCanvasDirect(&gb, b.bits, w, h, bottomUp);
  }
  GdiCanvasEnd(&ga);
  GdiCanvasEnd(&gb);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  gVerbose = argc > 1 && strcmp(argv[1], "-v") == 0 ? 1 : argc > 1 && strcmp(argv[1], "-l") == 0 ? 2 : 0;
  if (argc > 3) {
    gWatchX = atoi(argv[2]);
    gWatchY = atoi(argv[3]);
  }
  MainSetupReset();
  HDC screen = GetDC(nullptr);
  if (!DrawResourcesCreate(screen)) {
    printf("no drawing resources\n");
    return 1;
  }
  ReleaseDC(nullptr, screen);
  struct {
    int w, h, bottomUp, ox, oy, wine;
  } const kRounds[] = {
      {64, 48, 1, 0, 0, 0},   // the print's own form: bottom-up, origin at the corner
      {61, 47, 1, 0, 0, 1},   // rows padded; the Wine mode's pens
      {57, 40, 0, 0, 0, 0},   // top-down
      {50, 45, 1, 3, 5, 0},   // the brush origin moved
      {33, 29, 0, 6, 1, 1},
  };
  const int kCount = 3000;
  int n = 0;
  for (const auto& r : kRounds) {
    if (!Round(r.w, r.h, r.bottomUp, r.ox, r.oy, r.wine, kCount)) {
      DrawResourcesFree();
      return 1;
    }
    ++n;
  }
  DrawResourcesFree();
  printf("identical %d primitives in %d bitmaps\n", kCount * n, n);
  return 0;
}
