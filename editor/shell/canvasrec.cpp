/*
 * Records every canvas call as a RecOp appended to the RecCanvas held in ctx. Each call also
 * raises counts at its kind's index, and with keep at 0 only the counts change. RecCanvasMake
 * fills in all six entries. A box call is therefore recorded as its four lines plus, when given,
 * its polygon; no box operation is ever recorded.
 */
#include "canvas.h"

#include <initializer_list>
#include <utility>

static RecCanvas* Rec(void* ctx) { return static_cast<RecCanvas*>(ctx); }

static void Add(RecCanvas* r, int kind, const CanvasPaint* p, int image,
                std::initializer_list<CanvasPt> pts) {
  // counts is indexed by kind, 1 to 5, so slot 0 is never touched.
  ++r->counts[kind];
  if (!r->keep) return;
  RecOp op{};
  op.kind = kind;
  // Without a paint, the zeroed paint from RecOp{} is kept.
  if (p) op.paint = *p;
  op.image = image;
  op.pts.assign(pts.begin(), pts.end());
  r->ops.push_back(std::move(op));
}

static void RecLine(void* ctx, const CanvasPaint& p, int x1, int y1, int x2, int y2) {
  Add(Rec(ctx), REC_LINE, &p, 0, {{x1, y1}, {x2, y2}});
}

static void RecRect(void* ctx, const CanvasPaint& p, int x1, int y1, int x2, int y2) {
  Add(Rec(ctx), REC_RECT, &p, 0, {{x1, y1}, {x2, y2}});
}

static void RecPolygon(void* ctx, const CanvasPaint& p, const CanvasPt* pts, int n) {
  RecCanvas* r = Rec(ctx);
  ++r->counts[REC_POLYGON];
  if (!r->keep) return;
  RecOp op{};
  op.kind = REC_POLYGON;
  op.paint = p;
  // The n points come from a runtime array, so this records directly rather than going through
  // Add's fixed list.
  op.pts.assign(pts, pts + n);
  r->ops.push_back(std::move(op));
}

static void RecMarker(void* ctx, int image, int x, int y, int colour) {
  CanvasPaint p{};
  p.colour = colour;
  Add(Rec(ctx), REC_MARKER, &p, image, {{x, y}});
}

static void RecDot(void* ctx, const CanvasPaint& p, int x, int y, int w, int h, int mode) {
  CanvasPaint q = p;
  // The dot's mode is kept in paint.mix, and its second point holds w and h, not a position.
  q.mix = mode;
  Add(Rec(ctx), REC_DOT, &q, 0, {{x, y}, {w, h}});
}

static void RecBox(void* ctx, const CanvasPaint& p, const int* lines, const CanvasPt* q) {
  RecCanvas* r = Rec(ctx);
  if (!r->keep) {
    // Counting only, this adds the same four lines and one polygon that the keeping path records.
    r->counts[REC_LINE] += 4;
    if (q) ++r->counts[REC_POLYGON];
    return;
  }
  // lines holds four x1, y1, x2, y2 groups, 16 ints in all.
  for (int i = 0; i < 16; i += 4) RecLine(ctx, p, lines[i], lines[i + 1], lines[i + 2], lines[i + 3]);
  if (q) RecPolygon(ctx, p, q, 5);
}

Canvas RecCanvasMake(RecCanvas* rec) {
  Canvas c;
  c.ctx = rec;
  c.line = RecLine;
  c.rect = RecRect;
  c.polygon = RecPolygon;
  c.marker = RecMarker;
  c.dot = RecDot;
  c.box = RecBox;
  return c;
}
