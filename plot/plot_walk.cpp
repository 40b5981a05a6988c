/*
 * Draws one layer's boxes and paths from a cell hierarchy as plotter segments. PlotLayerTree reads
 * the main cell's placements into bank 0. PlotDescend then walks the banks depth by depth: it
 * reads each placed cell's placements into the next bank before drawing that cell's objects, or
 * draws its outline box when a read fails or the placement is outlined only. The main cell's own
 * objects come last. Objects go through PlotBoxObj or PlotPathObj, which drop tiny or off-window
 * ones, place coordinates through the stack and fill st.out for SegmentOut. st.walk carries the
 * loaded cell name, unreadable cells, the cell table cache and path vertices across calls.
 */
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "plot.h"
#include "satlib.h"

namespace {

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// Nothing is shown when no status callback is set; the one name fills fmt's %s, cut at
// SAT_TEXT_SIZE.
void Status(PlotState& st, int id, const char* fmt, const char* name) {
  if (!st.walk.status) return;
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text, fmt, name);
  st.walk.status(id, text);
}

// Sums the stack's x and y from depth 0 through d into the whole displacement of the placement
// chain: stack x of 100 then -30 with d = 1 gives offX = 70.
void SetOffsets(PlotState& st, int d) {
  CellWalk& cw = st.walk.cw;
  cw.offX = cw.offY = 0;
  for (int n = 0; n <= d; ++n) {
    cw.offX += cw.stack[n].x;
    cw.offY += cw.stack[n].y;
  }
}

// Point sink for CwPathOutline: w.n is the last filled index (PathFetch sets -1), so the first
// point lands at 0, and once index PLOT_POINTS - 1 is filled later points are dropped.
void OutlinePut(void* ctx, int64_t x, int64_t y) {
  PlotWalk& w = *static_cast<PlotWalk*>(ctx);
  if (w.n + 1 >= PLOT_POINTS) return;
  ++w.n;
  w.x[w.n] = x;
  w.y[w.n] = y;
}

void Segment(PlotState& st, int a, int b, int kind) {
  PlotWalk& w = st.walk;
  st.out.x1 = PlotX(st, (double)w.x[a]);
  st.out.y1 = PlotY(st, (double)w.y[a]);
  st.out.x2 = PlotX(st, (double)w.x[b]);
  st.out.y2 = PlotY(st, (double)w.y[b]);
  SegmentOut(st, kind);
}

// The box comes from bank box[d] and is drawn with the option pen, dashed with line type 2 when
// the last read failed and solid otherwise, with the cell's name written inside.
void OutlineBoxDraw(PlotState& st, int d) {
  const int64_t* bx = st.walk.box[d];
  st.out.x1 = PlotX(st, (double)bx[0]);
  st.out.y1 = PlotY(st, (double)bx[1]);
  st.out.x2 = PlotX(st, (double)bx[2]);
  st.out.y2 = PlotY(st, (double)bx[3]);
  st.out.wantPen = st.set.opn;
  st.out.fill = st.out.solid = st.out.angle = 0;
  st.out.dash = st.walk.lastReadFailed;
  st.out.lineType = st.walk.lastReadFailed ? 2 : 0;
  SegmentOut(st, SEG_RECT);
  TextString(st, st.walk.cw.stack[d].name, bx[0], bx[1], bx[2], bx[3]);
}

// Boxes, then paths, both counted from 1; only those whose low 9 layer bits equal the pass's layer
// are drawn, yet every one read counts in objects, and a stop ends the walk right after the
// current object.
void PlotObjects(PlotState& st, int d) {
  PlotWalk& w = st.walk;
  const DrcCellSource* s = w.cw.src;
  int32_t nb = s->boxCount(s->ctx);
  DrcBoxRec b;
  for (int32_t i = 1; i <= nb; ++i) {
    s->box(s->ctx, i, &b);
    if ((b.layer & 0x1ff) == w.layer) PlotBoxObj(st, b, d);
    w.objects++;
    if (PlotStopped(st)) return;
  }
  int32_t np = s->pathCount(s->ctx);
  DrcPathRec p;
  for (int32_t i = 1; i <= np; ++i) {
    s->path(s->ctx, i, &p);
    if ((int)(p.word0 & 0x1ff) == w.layer) PlotPathObj(st, p, d);
    w.objects++;
    if (PlotStopped(st)) return;
  }
}

// The store holds one cell's objects: a cell placed again right after
// itself (an array), or the main cell of a flat plot again in the next
// layer's pass, is not read again.
// A cell whose file did not read (its objects or its placements) is not
// read again in the run: every placement in every layer pass would say so
// anew. Its outline box stands in for it each time.
int ReadObjects(PlotState& st, const char* name) {
  PlotWalk& w = st.walk;
  if (w.loaded[0] && strcmp(w.loaded, name) == 0) return 0;
  // Cleared before the read, so a failed read leaves no name claiming the store.
  w.loaded[0] = '\0';
  // A cell already found unreadable fails at once without asking the source.
  if (w.badCells.count(name)) return 1;
  if (w.cw.src->readObjects(w.cw.src->ctx, name) != 0) {
    w.badCells.insert(name);
    return 1;
  }
  snprintf(w.loaded, sizeof w.loaded, "%s", name);
  return 0;
}

// The same for a cell's placements into bank d.
int ReadInstances(PlotState& st, const char* name, int d) {
  PlotWalk& w = st.walk;
  // A bank past PLOT_LEVELS fails like a bad read but does not mark the cell as bad.
  if (d >= PLOT_LEVELS || w.badCells.count(name)) return 1;
  if (w.cw.src->readInstances(w.cw.src->ctx, name, d) != 0) {
    w.badCells.insert(name);
    return 1;
  }
  return 0;
}

// Cached per cell; ASKED makes every filled entry nonzero, so 0 means the table has not been
// asked.
enum { PLOT_CELL_ASKED = 1, PLOT_CELL_UNKNOWN = 2, PLOT_CELL_PLACES = 4 };

// The cell table's answer for cell: PLOT_CELL_UNKNOWN when it has no such
// cell, PLOT_CELL_PLACES when its placements are followed (CwPlaces).
int CellKnown(PlotState& st, int cell) {
  PlotWalk& w = st.walk;
  if (cell < 0) return PLOT_CELL_UNKNOWN;
  if ((size_t)cell >= w.cellKnown.size()) w.cellKnown.resize((size_t)cell + 1, 0);
  uint8_t& k = w.cellKnown[(size_t)cell];
  if (!k) {
    const DrcCellSource* s = w.cw.src;
    DrcCellInfo info;
    std::memset(&info, 0, sizeof info);
    k = PLOT_CELL_ASKED;
    // CwPlaces is asked even when cellInfo fails, on the info zeroed above.
    if (s->cellInfo(s->ctx, cell, &info) != 0) k |= PLOT_CELL_UNKNOWN;
    if (CwPlaces(w.cw, cell, info)) k |= PLOT_CELL_PLACES;
  }
  return k;
}

void PlotLowerCell(PlotState& st, int d) {
  PlotWalk& w = st.walk;
  const char* name = w.cw.stack[d].name;
  int failed = ReadObjects(st, name);
  Status(st, 504, "Plotting Lower Cell %s ...", name);
  // Set before the outline so that a cell that would not read gets a dashed box.
  w.lastReadFailed = failed;
  if (failed) {
    w.readErrBPV = 1;
    OutlineBoxDraw(st, d);
    return;
  }
  SetOffsets(st, d);
  PlotObjects(st, d);
}

// For each placement in bank d, counted from 1: fetch its box into box[d] and its reach, skip it
// when the reach lies outside the window, then either descend and draw its objects or draw only
// its outline.
void PlotDescend(PlotState& st, int d) {
  PlotWalk& w = st.walk;
  const DrcCellSource* s = w.cw.src;
  int32_t count = s->instCount(s->ctx, d);
  for (int32_t i = 1; i <= count; ++i) {
    // Only flags are checked here; the host is polled in PlotStopped, after each object.
    if (st.abortFlag || st.out.failed || (w.oom && w.oom())) return;
    DrcInstRec in = {0, 0, 0};
    s->inst(s->ctx, d, i, &in);
    // Bit 15 of the instance word marks a placement to be outlined only.
    w.outlined[d] = (in.word >> 15) & 1;
    int64_t reach[4];
    if (!CwPlaceFetch(w.cw, d, i, w.box[d], reach)) {
      // An instance of a cell the cell list does not hold has neither name
      // nor extents: it is left out, said once a run, and the plot is not
      // whole.
      if (!w.missingNoted) {
        w.missingNoted = 1;
        ProgramShow("Instances of Cells Missing from the Cell List are not Plotted");
      }
      w.readFailed = 1;
      continue;
    }
    // Passed by on what its cell draws; an outline stands for its listed
    // extents.
    const int64_t* bx = reach;
    // reach is left, bottom, right, top: a reach from 0 to 50 in x against dl = 60 is skipped
    // since 50 < 60.
    if (bx[2] < st.geom.dl || bx[0] > st.geom.dr || bx[1] > st.geom.dt || bx[3] < st.geom.db) continue;
    if (!w.outlined[d] || st.set.dol) {
      // Placements are read into bank d + 1 only for a cell the table says places cells.
      if (CellKnown(st, w.cw.stack[d].cell) & PLOT_CELL_PLACES) {
        if (ReadInstances(st, w.cw.stack[d].name, d + 1) != 0) {
          // After a failed placement read the dashed box is drawn, and the code still falls
          // through to the cell's own objects below.
          w.readErrC = 1;
          w.lastReadFailed = 1;
          OutlineBoxDraw(st, d);
        } else {
          w.lastReadFailed = 0;
          PlotDescend(st, d + 1);
        }
      }
      // The deeper walk may have stopped on abort or output failure; this cell is then left
      // undrawn.
      if (st.abortFlag || st.out.failed) return;
      PlotLowerCell(st, d);
    } else if (w.firstPass) {
      OutlineBoxDraw(st, d);
    }
  }
}

}  // namespace

int PlotStopped(PlotState& st) {
  // A pending host abort is latched into abortFlag; output failure or an oom callback returning
  // nonzero also stops the walk.
  if (HostAbortPoll()) st.abortFlag = 1;
  return st.abortFlag || st.out.failed || (st.walk.oom && st.walk.oom());
}

void PlaceStackXform(PlotState& st, int d, int64_t* x, int64_t* y) {
  if (d >= 0) CwPoint(st.walk.cw, d, x, y);
}

void PlotLayerTree(PlotState& st) {
  PlotWalk& w = st.walk;
  w.readErrBPV = w.readErrC = 0;
  w.lastReadFailed = 0;
  const char* main = st.set.v[PK_CLN];
  // A main cell that places no cells (as the cell list tells) is read once,
  // for its objects.
  int places = !w.mainIndex || (CellKnown(st, w.mainIndex) & (PLOT_CELL_UNKNOWN | PLOT_CELL_PLACES));
  if (places) {
    if (ReadInstances(st, main, 0) == 0)
      PlotDescend(st, 0);
    else
      w.readErrC = 1;
  }
  if (st.abortFlag || st.out.failed || (w.oom && w.oom())) return;
  Status(st, 503, "Plotting Main Cell %s ...", main);
  // Read after the descent, which leaves lower cells in the store; a flat main cell is still
  // loaded from the previous pass.
  if (ReadObjects(st, main) != 0) {
    w.readErrBPV = 1;
    return;
  }
  w.cw.offX = w.cw.offY = 0;
  PlotObjects(st, -1);
}

void PlotBoxObj(PlotState& st, const DrcBoxRec& bx, int d) {
  const PlotGeom& g = st.geom;
  int64_t l = bx.l, b = bx.b, r = bx.r, t = bx.t;
  // Dropped before any transform only when both sides are below minSize: with minSize 10 a 5 by 40
  // box is drawn and a 5 by 5 box is not.
  if (Abs(l - r) < g.minSize && Abs(b - t) < g.minSize) return;
  CwCorners(st.walk.cw, d, &l, &b, &r, &t);
  if (r < g.dl || l > g.dr || t < g.db || b > g.dt) return;
  int layer = bx.layer & 0x1ff;
  st.out.wantPen = LayerPen(st, layer);
  LayerDash(st, layer);
  LayerFill(st, layer);
  st.out.x1 = PlotX(st, (double)l);
  st.out.y1 = PlotY(st, (double)b);
  st.out.x2 = PlotX(st, (double)r);
  st.out.y2 = PlotY(st, (double)t);
  SegmentOut(st, SEG_RECT);
}

void PlotPathObj(PlotState& st, const DrcPathRec& p, int d) {
  const PlotGeom& g = st.geom;
  PlotOut& o = st.out;
  int layer = (int)(p.word0 & 0x1ff);
  o.wantPen = LayerPen(st, layer);
  o.fill = o.solid = o.angle = 0;
  o.dash = 0;
  if (st.set.ppm) LayerFill(st, layer);
  // Records with the top bit of word0 set are texts and go to PlotTextObj with the pen already
  // chosen.
  if (p.word0 & 0x80000000u) {
    PlotTextObj(st, p, d);
    return;
  }
  if (p.nv < 2 || !p.xy) return;
  int64_t l, b, r, t;
  CwPathBounds(p, p.nv, &l, &b, &r, &t);
  int64_t wAbs = Abs(p.width);
  if (r - l < g.minSize && t - b < g.minSize && wAbs < g.minSize) return;
  CwCorners(st.walk.cw, d, &l, &b, &r, &t);
  // The window test widens the bounds by the full width on every side.
  if (r + wAbs < g.dl || l - wAbs > g.dr || t + wAbs < g.db || b - wAbs > g.dt) return;
  PathFetch(st, p, d);
  LayerDash(st, layer);
  // A thin path, width 0 or below minSize, follows its centre line: a polyline, or with ppm and at
  // least four vertices (n is the last index) a polygon, marked open when the width is nonzero.
  if (p.width == 0 || wAbs < g.minSize) {
    if (!st.set.ppm || st.walk.n < 3) {
      PolylineDraw(st);
    } else {
      if (p.width != 0) o.openPoly = 1;
      PolyDraw(st);
    }
  } else if (st.set.ppm && st.walk.n > 2) {
    PathOutlinePoly(st);
  } else {
    PathOutlineDraw(st);
  }
}

void PathOutlineAdd(PlotState& st, CwJoin& join, int64_t a, bool first, bool hasNext, bool square, int64_t x1,
                    int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3) {
  // With pcl the centre segment is also drawn, dashed with line type 4, before its outline points
  // are added.
  if (st.set.pcl) {
    st.out.dash = 1;
    st.out.lineType = 4;
    st.out.x1 = PlotX(st, (double)x1);
    st.out.y1 = PlotY(st, (double)y1);
    st.out.x2 = PlotX(st, (double)x2);
    st.out.y2 = PlotY(st, (double)y2);
    SegmentOut(st, SEG_LINE);
  }
  CwPathOutline(&join, a, first, hasNext, square, x1, y1, x2, y2, x3, y3, OutlinePut, &st.walk);
}

void PathFetch(PlotState& st, const DrcPathRec& p, int d) {
  PlotWalk& w = st.walk;
  // n = -1 means no points yet; vertices past DRC_MAXV are ignored.
  w.n = -1;
  int32_t nv = p.nv < DRC_MAXV ? p.nv : DRC_MAXV;
  if (p.width == 0 || Abs(p.width) < st.geom.minSize) {
    for (int32_t i = 0; i < nv; ++i) {
      int64_t x = p.xy[2 * i], y = p.xy[2 * i + 1];
      PlaceStackXform(st, d, &x, &y);
      w.x[i] = x;
      w.y[i] = y;
    }
    w.n = nv - 1;
    return;
  }
  CwJoin join = {0, 0.0};
  // Half the width: width -30 gives 15, and the negative width asks for square ends.
  int64_t a = Abs(p.width) / 2;
  for (int32_t i = 0; i + 1 < nv; ++i) {
    int64_t x1 = p.xy[2 * i], y1 = p.xy[2 * i + 1], x2 = p.xy[2 * i + 2], y2 = p.xy[2 * i + 3];
    // The following vertex, when there is one, lets the outline join this segment to the next;
    // join carries state between segments.
    bool next = i + 2 < nv;
    int64_t x3 = next ? p.xy[2 * i + 4] : 0, y3 = next ? p.xy[2 * i + 5] : 0;
    PlaceStackXform(st, d, &x1, &y1);
    PlaceStackXform(st, d, &x2, &y2);
    if (next) PlaceStackXform(st, d, &x3, &y3);
    PathOutlineAdd(st, join, a, i == 0, next, p.width < 0, x1, y1, x2, y2, x3, y3);
  }
}

void PolylineDraw(PlotState& st) {
  // n + 1 points give n lines; n of 0 or -1 draws nothing.
  for (int k = 0; k < st.walk.n; ++k) Segment(st, k, k + 1, SEG_LINE);
}

void PolyDraw(PlotState& st) {
  PlotWalk& w = st.walk;
  int n = w.n;
  if (n < 3) {
    st.out.openPoly = 0;
    return;
  }
  Segment(st, 0, 1, SEG_POLY_START);
  for (int k = 2; k <= n; ++k) Segment(st, k - 1, k, SEG_POLY_POINT);
  // Compared in plotter units: when the last point misses the first, the polygon is open, and with
  // ret it is traced back through every point to the first.
  if (PlotX(st, (double)w.x[n]) != PlotX(st, (double)w.x[0]) || PlotY(st, (double)w.y[n]) != PlotY(st, (double)w.y[0])) {
    st.out.openPoly = 1;
    if (st.set.ret)
      for (int k = n - 1; k >= 0; --k) Segment(st, k + 1, k, SEG_POLY_POINT);
  }
  SegmentOut(st, SEG_POLY_END);
  st.out.openPoly = 0;
}

// Visits the points 0 and 1, the odd indexes upward, the even ones downward, then returns to 0:
// with n = 5 that is 0-1, 1-3, 3-5, 5-4, 4-2, 2-0. Fewer than four points draw nothing.
void PathOutlineDraw(PlotState& st) {
  int n = st.walk.n;
  if (n <= 2) return;
  int prev = 1;
  Segment(st, 0, 1, SEG_LINE);
  for (int k = 3; k <= n; k += 2) {
    Segment(st, prev, k, SEG_LINE);
    prev = k;
  }
  for (int k = n - 1; k >= 2; k -= 2) {
    Segment(st, prev, k, SEG_LINE);
    prev = k;
  }
  Segment(st, prev, 0, SEG_LINE);
}

// Same point order as PathOutlineDraw, sent as one polygon.
void PathOutlinePoly(PlotState& st) {
  int n = st.walk.n;
  if (n <= 2) return;
  Segment(st, 0, 1, SEG_POLY_START);
  int prev = 1;
  for (int k = 3; k <= n; k += 2) {
    Segment(st, prev, k, SEG_POLY_POINT);
    prev = k;
  }
  for (int k = n - 1; k >= 2; k -= 2) {
    Segment(st, prev, k, SEG_POLY_POINT);
    prev = k;
  }
  Segment(st, prev, 0, SEG_POLY_POINT);
  SegmentOut(st, SEG_POLY_END);
}
