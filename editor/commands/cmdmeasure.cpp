/*
 * Res and Cap add resistance or capacitance terms into the global Measuring. Each term passes
 * through Term, which adds it to the total, keeps and shows the pane 602 line and highlights the
 * span it came from. At step 0 a handler calls MeasureStart. That shows the command's dialog
 * unless the same command already has its automatic result. The answer picks an automatic pass
 * over the selection (ResAuto, CapAuto), the manual part, or the end. In the manual part PairSteps
 * collects two points per term, and ResManual or CapManual adds that term. PolygonScanArea
 * measures a closed outline row by row.
 */
#include "cmdmeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmddlgrule.h"
#include "cmdengine.h"
#include "cmdtable.h"
#include "host.h"
#include "mainsetup.h"
#include "store.h"
#include "view.h"

MeasureState Measuring;

namespace {

const int64_t kLimit = CMD_COORD_LIMIT;
// Together with Measuring.autoDone, this lets a restart of the same command skip its dialog and go
// straight to the manual part.
int gLastId = 0;  // the command whose automatic result stands

int IsText(int32_t flags) { return ((uint32_t)flags & TEXT_BIT) != 0; }

double Scale() { return MainSetup.scale > 0 ? MainSetup.scale : 1.0; }

double Length(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  double dx = (double)(x2 - x1), dy = (double)(y2 - y1);
  return std::sqrt(dx * dx + dy * dy);
}

void Pane(int id, const char* text) {
  if (CmdShell.pane) CmdShell.pane(id, text);
}

// A term line: the command's completion shows the counts in pane 602, so
// the line is kept and shown again when the command restarts.
void Line602(const char* text) {
  snprintf(Measuring.line, sizeof Measuring.line, "%s", text);
  Pane(602, text);
}

// Shows the running total with the term just added.
void Show(double term, int cap, const char* units) {
  char text[120];
  if (cap)
    snprintf(text, sizeof text, " dC=%.*g   C=%.*g %s", 6, term, 6, Measuring.total, units ? units : "");
  else
    snprintf(text, sizeof text, " dR=%.*g   R=%.*g", 6, term, 6, Measuring.total);
  Line602(text);
}

void SpanDraw(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  Measuring.span[0] = (int32_t)x1;
  Measuring.span[1] = (int32_t)y1;
  Measuring.span[2] = (int32_t)x2;
  Measuring.span[3] = (int32_t)y2;
  if (CmdShell.span) CmdShell.span(Measuring.span[0], Measuring.span[1], Measuring.span[2], Measuring.span[3]);
}

void Term(double term, int cap, const char* units, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  Measuring.total += term;
  Show(term, cap, units);
  SpanDraw(x1, y1, x2, y2);
}

// A null state never stops the walk. Once abort is set, every call returns 1 without polling
// again. Otherwise the poll runs only when n is a multiple of 256: n=256 polls, n=257 does not.
int EscStop(CmdEngineState* st, int64_t n) {
  if (!st) return 0;
  if (st->abort) return 1;
  if ((n & 255) != 0 || !CmdShell.escPoll) return 0;
  if (CmdShell.escPoll()) st->abort = 1;
  return st->abort;
}

// The points of path p (at most the editor's 1024 a path).
int PathPoints(int32_t p, std::vector<int32_t>* xs, std::vector<int32_t>* ys) {
  xs->clear();
  ys->clear();
  int32_t guard = Store.vertexCount;
  // Field 3 links a vertex to the next. The guard ends the walk after vertexCount steps even if
  // the links loop, and vertices whose field 0 is 0 or less are skipped.
  for (int32_t v = StorePathGet(2, p); v > 0 && v <= Store.vertexCount && guard-- > 0; v = StoreVertexGet(3, v)) {
    if (StoreVertexGet(0, v) <= 0) continue;
    xs->push_back(StoreVertexGet(1, v));
    ys->push_back(StoreVertexGet(2, v));
  }
  return (int)xs->size();
}

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Adds the pairs of a sorted list: first to second, third to fourth, ...
int64_t PairWidths(std::vector<int64_t>& list) {
  // The list is sorted in place. Example: {7,2,10,4} sorts to 2,4,7,10, giving (4-2)+(10-7)=5.
  // With an odd count, the last value is left out.
  std::sort(list.begin(), list.end());
  int64_t w = 0;
  for (size_t i = 0; i + 1 < list.size(); i += 2) w += list[i + 1] - list[i];
  return w;
}

}  // namespace

void MeasureReset() {
  // Also forgets gLastId, so the next Res or Cap always shows its dialog.
  Measuring = MeasureState();
  gLastId = 0;
}

// With autoDone at 0, the next MeasureStart fails its check and shows the dialog again.
void MeasureAutoClear() { Measuring.autoDone = 0; }

double PolygonScanArea(const int32_t* xs, const int32_t* ys, int np, CmdEngineState* st,
                       void (*spans)(void*, int32_t, int64_t, int32_t, int32_t), void* ctx) {
  // The outline must be closed, with its last point equal to its first; otherwise the result is
  // -1. Each row a from ymin to ymax-1 counts with height 1, and rows are clipped to within 2^29.
  if (np < 2 || xs[0] != xs[np - 1] || ys[0] != ys[np - 1]) return -1;
  const int n = np - 1;
  int64_t ymin = ys[0], ymax = ys[0];
  for (int i = 0; i < np; ++i) {
    ymin = std::min<int64_t>(ymin, ys[i]);
    ymax = std::max<int64_t>(ymax, ys[i]);
  }
  ymin = std::max(ymin, -kLimit);
  ymax = std::min(ymax, kLimit);
  // Each edge's direction and the direction of the last non-horizontal
  // edge before it (going round).
  std::vector<int> d((size_t)n), c((size_t)n);
  int cur = 0;
  // The starting direction is that of the last non-horizontal edge, found going back from the end,
  // so edge 0 sees its predecessor across the closing point. An outline with only horizontal edges
  // leaves it at 0.
  for (int i = n - 1; i >= 0 && cur == 0; --i) cur = Sign((int64_t)ys[i + 1] - ys[i]);
  for (int i = 0; i < n; ++i) {
    d[i] = Sign((int64_t)ys[i + 1] - ys[i]);
    c[i] = cur;
    if (d[i] != 0) cur = d[i];
  }
  // Edges by their lower end; the active ones are those a line can meet.
  std::vector<int> order((size_t)n);
  for (int i = 0; i < n; ++i) order[i] = i;
  auto lo = [&](int i) { return std::min(ys[i], ys[i + 1]); };
  auto hi = [&](int i) { return std::max(ys[i], ys[i + 1]); };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return lo(a) < lo(b); });
  std::vector<int> active;
  std::vector<int64_t> flat, cross;
  flat.reserve((size_t)np * 2);
  cross.reserve((size_t)np);
  size_t next = 0;
  double area = 0;
  for (int64_t a = ymin; a < ymax; ++a) {
    while (next < order.size() && lo(order[next]) <= a) active.push_back(order[next++]);
    size_t keep = 0;
    for (size_t k = 0; k < active.size(); ++k)
      if (hi(active[k]) >= a) active[keep++] = active[k];
    active.resize(keep);
    flat.clear();
    cross.clear();
    for (int i : active) {
      int64_t y0 = ys[i], y1 = ys[i + 1], x0 = xs[i], x1 = xs[i + 1];
      if (y0 == a && y1 == a) {
        flat.push_back(x0);
        flat.push_back(x1);
      }
      // An edge starting on the row gives one crossing only when the outline passes straight
      // through its start vertex; at a turning vertex, where the previous direction differs,
      // neither edge adds one. Example: the square (0,0)(10,0)(10,10)(0,10)(0,0) gives a flat
      // width of 10 in row 0 and crossings 0 and 10 in rows 1..9, so 100 in all.
      if (y0 == a && d[i] != 0 && c[i] == d[i]) {
        cross.push_back(x0);
      } else if ((a > y0 && a < y1) || (a < y0 && a > y1)) {
        if (x0 == x1)
          cross.push_back(x0);
        else
          cross.push_back(std::llround((double)(x1 - x0) * (double)(a - y0) / (double)(y1 - y0) + (double)x0));
      }
    }
    int64_t w = PairWidths(flat) + PairWidths(cross);
    area += (double)w;
    if (spans && !cross.empty()) spans(ctx, (int32_t)a, w, (int32_t)cross.front(), (int32_t)cross.back());
    // Breaking out on Esc returns the area summed so far.
    if (EscStop(st, a - ymin)) break;
  }
  return area;
}

// Only the first selected path that is not a text is measured, and a selection without one still
// returns 1 with a total of 0.
int ResAuto(CmdEngineState& st, int row) {
  (void)st;
  row = ResRowStep(row, 0);
  const SheetRes& r = MainSetup.res[row - 1];
  double s = Scale();
  Measuring.total = 0;
  Measuring.widthKnown = 0;
  Line602(" dR=0   R=0");
  int32_t p = 0;
  for (int32_t i = 1; i <= Store.pathCount && !p; ++i) {
    int32_t f = StorePathGet(0, i);
    if ((f & PATH_SELECTED) && !IsText(f)) p = i;
  }
  if (!p) return 1;
  int64_t w = std::llabs((int64_t)StorePathGet(1, p));
  int64_t param = std::llround(s * r.width);
  // The path's width must equal the row's width times the scale, rounded. A mismatch clears
  // autoDone, so the next start asks again.
  if (w != param) {
    char msg[200];
    snprintf(msg, sizeof msg,
             "Widths Don't Agree ... Path=%.*g and Param=%.*g\n\nTry different Parameters or go to Manual", 9,
             (double)w / s, 9, (double)param / s);
    HostError(msg);
    Measuring.autoDone = 0;
    return 0;
  }
  // A width of 0 can only pass when the parameter is also 0; the scale then stands in, so the
  // division below is never by zero.
  Measuring.width = w ? (double)w : s;
  Measuring.widthKnown = 1;
  std::vector<int32_t> xs, ys;
  int n = PathPoints(p, &xs, &ys);
  // Each segment adds sheet x length / width. Example: sheet 20, length 5000, width 1000 gives
  // 100.
  for (int i = 0; i + 1 < n; ++i)
    Term(r.sheet * Length(xs[i], ys[i], xs[i + 1], ys[i + 1]) / Measuring.width, 0, nullptr, xs[i], ys[i], xs[i + 1],
         ys[i + 1]);
  // The corrections keep the last segment highlighted.
  Measuring.total += r.endCorr;
  Show(r.endCorr, 0, nullptr);
  // One corner correction for each interior vertex: 4 points give 2 corners.
  double corners = n >= 3 ? r.cornerCorr * (n - 2) : 0;
  Measuring.total += corners;
  Show(corners, 0, nullptr);
  return 1;
}

namespace {

struct AreaDraw {
  int every;
  double k;  // u^2 x Ca
};

void AreaSpan(void* ctx, int32_t y, int64_t w, int32_t x1, int32_t x2) {
  const AreaDraw* a = static_cast<const AreaDraw*>(ctx);
  (void)w;
  // Only rows that are multiples of every are drawn, which thins the highlighted spans.
  if (a->every > 1 && (y % a->every) != 0) return;
  SpanDraw(x1, y, x2, y);
}

}  // namespace

void CapAuto(CmdEngineState& st, double ca, double cf, const char* units) {
  double s = Scale(), u2 = 1.0 / (s * s);
  Measuring.total = 0;
  char zero[40];
  snprintf(zero, sizeof zero, " dC=0   C=0 %s", units ? units : "");
  Line602(zero);
  std::vector<int32_t> xs, ys;
  // Spans about four pixels apart on the screen.
  AreaDraw draw{1 + (int)(4.0 * View.width / std::max(1, View.area.right - View.area.left)), u2 * ca};
  for (int32_t p = 1; p <= Store.pathCount && !st.abort; ++p) {
    int32_t f = StorePathGet(0, p);
    if (!(f & PATH_SELECTED) || IsText(f)) continue;
    double w = std::fabs((double)StorePathGet(1, p));
    int n = PathPoints(p, &xs, &ys);
    // In fringe mode, each segment's length x cf is doubled for a path with width, because it has
    // two edges. The two ends then add w x cf x 2 once.
    if (Measuring.fringe) {
      for (int i = 0; i + 1 < n; ++i)
        Term(Length(xs[i], ys[i], xs[i + 1], ys[i + 1]) / s * cf * (w != 0 ? 2 : 1), 1, units, xs[i], ys[i],
             xs[i + 1], ys[i + 1]);
      if (w != 0 && n > 0) Term(w * cf * 2 / s, 1, units, xs[0], ys[0], xs[n - 1], ys[n - 1]);
    } else if (w == 0) {
      double a = n > 0 ? PolygonScanArea(xs.data(), ys.data(), n, &st, AreaSpan, &draw) : -1;
      if (a > 0) {
        Measuring.total += a * u2 * ca;
        Show(a * u2 * ca, 1, units);
      }
    } else {
      for (int i = 0; i + 1 < n; ++i)
        Term(Length(xs[i], ys[i], xs[i + 1], ys[i + 1]) * w * u2 * ca, 1, units, xs[i], ys[i], xs[i + 1], ys[i + 1]);
    }
  }
  for (int32_t b = 1; b <= Store.boxCount && !st.abort; ++b) {
    const int32_t* q = StoreBoxRec(b);
    if (!(q[0] & BOX_SEL_ALL)) continue;
    int64_t l = q[1], bo = q[2], r = q[3], t = q[4];
    if (Measuring.fringe) {
      Term((double)std::llabs(r - l) * cf / s, 1, units, l, bo, r, bo);
      Term((double)std::llabs(t - bo) * cf / s, 1, units, r, bo, r, t);
      Term((double)std::llabs(r - l) * cf / s, 1, units, r, t, l, t);
      Term((double)std::llabs(t - bo) * cf / s, 1, units, l, t, l, bo);
    } else {
      Term((double)std::llabs(r - l) * (double)std::llabs(t - bo) * u2 * ca, 1, units, l, bo, r, t);
    }
    // Boxes are polled for Esc once every 256; n=0 always passes EscStop's poll test.
    if ((b & 255) == 0) EscStop(&st, 0);
  }
}

void ResManual(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  double len = Length(x1, y1, x2, y2);
  // The first pair of points only fixes the width as their distance, and it adds no term. Later
  // pairs add manualR x length / width. Example: width 1000, length 5000 and R 20 give 100.
  if (!Measuring.widthKnown) {
    Measuring.width = len > 0 ? len : Scale();
    Measuring.widthKnown = 1;
    SpanDraw(x1, y1, x2, y2);
    return;
  }
  Term(Measuring.manualR * len / Measuring.width, 0, nullptr, x1, y1, x2, y2);
}

void CapManual(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double ca, double cf, const char* units) {
  double s = Scale();
  // In fringe mode the two points give a length x cf; otherwise they are the corners of a
  // rectangle whose area x ca is added.
  if (Measuring.fringe)
    Term(Length(x1, y1, x2, y2) / s * cf, 1, units, x1, y1, x2, y2);
  else
    Term((double)std::llabs((int64_t)x2 - x1) * (double)std::llabs((int64_t)y2 - y1) / (s * s) * ca, 1, units, x1, y1,
         x2, y2);
}

// --- handlers -----------------------------------------------------------------------

namespace {

// The two-point steps of the manual part; 1 at the second point.
int PairSteps(CmdEngineState& st, const char* pt1, const char* pt2) {
  // Each call is one handler call. At step 0 it asks for point 1, after point 1 it asks for point
  // 2, and after point 2 it returns 1 so the caller adds the term. Esc during the points ends the
  // command with mode 0.
  if (st.abort && View.step > 0) {
    CmdDone(st, 0);
    return 0;
  }
  switch (View.step) {
    case 0:
      View.step = 1;
      Pane(600, pt1);
      return 0;
    case 1:
      View.step = 2;
      Pane(600, pt2);
      return 0;
    case 2:
      return 1;
    default:
      CmdDone(st, 0);
      return 0;
  }
}

// The start of Res or Cap: 1 to go on to the manual part, 0 ended.
template <class Dialog>
int MeasureStart(CmdEngineState& st, Dialog dialog) {
  int id = CmdTable[st.current].id;
  View.togs &= ~(uint32_t)0x1;  // measured points take the free cursor
  // The same command with its automatic result already in place skips the dialog.
  if (Measuring.autoDone && gLastId == id) return 1;
  gLastId = id;
  return dialog();
}

}  // namespace

void HandlerRes(CmdEngineState& st) {
  if (View.step == 0) {
    int go = MeasureStart(st, [&]() {
      if (!CmdShell.resDialog) {
        CmdNotAvailable(st, st.current);
        return 0;
      }
      int row = ResRowCurrent();
      double manual = MainSetup.rval;
      // A result of 0 ends the command. Manual (2) zeroes the total and asks for the width first.
      // Otherwise ResAuto runs, and its 0 for a width mismatch ends the command as well.
      int r = CmdShell.resDialog(&row, &manual);
      if (r == 0) return 0;
      MainSetup.nrset = ResRowStep(row, 0);
      MainSetup.rval = manual;
      Measuring.manualR = manual;
      Measuring.autoDone = 1;
      if (r == 2) {
        Measuring.total = 0;
        Measuring.widthKnown = 0;
        Line602(" dR=0   R=0");
        return 1;
      }
      Pane(600, " Res (Auto)");
      return ResAuto(st, MainSetup.nrset);
    });
    if (!go) {
      // Cancelled or refused: Get waits again, not this command's dialog.
      CmdDone(st, 0);
      CmdStart(st, 0, 0);
      return;
    }
  }
  // When the command starts again, the kept line is shown again in pane 602.
  if (View.step == 0 && Measuring.line[0]) Pane(602, Measuring.line);
  // The double arrow stands while the next pair of points is to set the width.
  const char* p1 = Measuring.widthKnown ? " Res --> (Pt.1)" : " Res <--> (Pt.1)";
  const char* p2 = Measuring.widthKnown ? " Res --> (Pt.2)" : " Res <--> (Pt.2)";
  if (!PairSteps(st, p1, p2)) return;
  ResManual(View.slot[1].x, View.slot[1].y, View.slot[2].x, View.slot[2].y);
  CmdDone(st, st.mode);
}

void HandlerCap(CmdEngineState& st) {
  if (View.step == 0) {
    int go = MeasureStart(st, [&]() {
      if (!CmdShell.capDialog) {
        CmdNotAvailable(st, st.current);
        return 0;
      }
      int fringe = Measuring.fringe;
      double ca = MainSetup.caval, cf = MainSetup.cfval;
      char units[sizeof MainSetup.capunits];
      snprintf(units, sizeof units, "%s", MainSetup.capunits);
      int r = CmdShell.capDialog(&fringe, &ca, &cf, units, sizeof units);
      // Even with Esc, autoDone is set and the total zeroed, and the lambda returns 1, so the
      // manual part follows. The dialog's values are kept only when it was not Esc.
      Measuring.autoDone = 1;
      Measuring.total = 0;
      if (r != 0) {
        Measuring.fringe = fringe != 0;
        MainSetup.caval = ca;
        MainSetup.cfval = cf;
        snprintf(MainSetup.capunits, sizeof MainSetup.capunits, "%s", units);
      }
      if (r == 1) {
        Pane(600, " Cap (Auto)");
        CapAuto(st, MainSetup.caval, MainSetup.cfval, MainSetup.capunits);
      } else {
        char zero[40];
        snprintf(zero, sizeof zero, " dC=0   C=0 %s", MainSetup.capunits);
        Line602(zero);
      }
      // Clearing abort means an Esc that stopped CapAuto does not also end the manual part.
      st.abort = 0;
      return 1;
    });
    if (!go) {
      // Cancelled or refused: Get waits again, not this command's dialog.
      CmdDone(st, 0);
      CmdStart(st, 0, 0);
      return;
    }
  }
  if (View.step == 0 && Measuring.line[0]) Pane(602, Measuring.line);
  int fringe = Measuring.fringe;
  // In area mode, point mode 2 makes the two points the corners of a window.
  st.pointMode = fringe ? 0 : 2;
  if (!PairSteps(st, fringe ? " Cap --> (Pt.1)" : " Cap [/] (Pt.1)", fringe ? " Cap --> (Pt.2)" : " Cap [/] (Pt.2)"))
    return;
  CapManual(View.slot[1].x, View.slot[1].y, View.slot[2].x, View.slot[2].y, MainSetup.caval, MainSetup.cfval,
            MainSetup.capunits);
  CmdDone(st, st.mode);
}
