// Rot, Flp, ReSz, OvSz, Snap, Csiz and Cwth. Each pass works out an
// object's new coordinates in 64 bits first and changes the object only
// when every one of them stays within +-2^29: a drawing never holds what
// the renderer and the cell files can't take, and no object is bent.
#include "cmdxform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "celltable.h"
#include "cmddlgrule.h"
#include "cmdedit.h"
#include "cmdengine.h"
#include "cmdmove.h"
#include "cmdtable.h"
#include "cmdview.h"
#include "host.h"
#include "mainsetup.h"
#include "pending.h"
#include "store.h"
#include "undo.h"
#include "view.h"

// Rotates, mirrors, scales, grows, grid-snaps and re-sizes the selected instances, boxes, paths
// and texts of the open drawing. Each handler takes a centre or line from View.slot, a value from
// a script line or a dialog, and then calls one core. Each core calls UndoSave(st, 4), walks the
// Store tables from 1 to their counts, and fills an XformResult with changed, left, copies and
// stopped. Rotation and mirroring share the PointMap classes, which feed the per-object apply and
// copy helpers. CmdXform keeps the last Snap value and the Flp text mode between runs.
CmdXformState CmdXform;

namespace {

const int64_t kLimit = CMD_COORD_LIMIT;
// Low 28 bits of a vertex's first word hold the number of its owning path; PathCopy clears them
// and writes the copy's number in their place.
const int32_t kOwnerMask = 0x0FFFFFFF;
const double kPi = 3.14159265358979323846;
// With whole-degree angles copy j and copy j + 360 coincide.
const int kStepsMax = 360;

int IsText(int32_t flags) { return ((uint32_t)flags & TEXT_BIT) != 0; }

// Nearest integer, halves away from zero; 0 with ok cleared for a value
// that is no number or far outside any coordinate.
int64_t Round64(double v, int* ok) {
  // The 4e18 bound keeps llround inside int64_t, so the cast below can't overflow.
  if (!std::isfinite(v) || std::fabs(v) > 4e18) {
    *ok = 0;
    return 0;
  }
  return (int64_t)std::llround(v);
}

// The vertices of a chain in order; a damaged chain ends where it leaves
// the store or comes round again.
void Chain(int32_t first, std::vector<int32_t>* out) {
  out->clear();
  int32_t v = first;
  // The guard allows at most vertexCount + 1 steps, so a chain that loops back on itself ends
  // instead of running forever; a link of 0 or beyond the store also ends it.
  for (int32_t guard = 0; v > 0 && v <= Store.vertexCount && guard <= Store.vertexCount; ++guard) {
    out->push_back(v);
    v = StoreVertexGet(3, v);
  }
}

// Instance records are walked only when Cell.rank is at least 2; below that every pass skips
// instances.
int Instances() { return Cell.rank >= 2; }

int InstSelected(int32_t i) { return (StoreCellGet(0, 0, i) & INST_SELECTED) != 0; }
// BoxWhole needs all four side bits set, while BoxAny needs just one; rotation and mirroring move
// only whole boxes.
int BoxWhole(int32_t b) { return (StoreBoxGet(0, b) & BOX_SEL_ALL) == (int32_t)BOX_SEL_ALL; }
int BoxAny(int32_t b) { return (StoreBoxGet(0, b) & BOX_SEL_ALL) != 0; }
int PathSelected(int32_t p) { return (StorePathGet(0, p) & PATH_SELECTED) != 0; }

// A selected path that turns or mirrors whole: a selected text, or a path
// all of whose vertices are selected.
int PathWhole(int32_t p) {
  const int32_t* r = StorePathRec(p);
  if (!r || !(r[0] & PATH_SELECTED)) return 0;
  if (IsText(r[0])) return 1;
  std::vector<int32_t> c;
  Chain(r[2], &c);
  if (c.empty()) return 0;
  for (int32_t v : c) {
    int32_t w = StoreVertexGet(0, v);
    // Vertices whose first word is not positive, such as a text's character vertices, don't count
    // against a whole selection.
    if (w > 0 && !(w & VERTEX_SELECTED)) return 0;
  }
  return 1;
}

// A point map: 1 with the new point, 0 when it can't be computed.
struct PointMap {
  virtual int Map(int64_t x, int64_t y, int64_t* ox, int64_t* oy) const = 0;
  virtual ~PointMap() = default;
};

int MapInRange(const PointMap& f, int64_t x, int64_t y, int64_t* ox, int64_t* oy) {
  // The range test runs on the 64-bit result before any narrowing to int32_t, so the stored value
  // is exact once it passes.
  return f.Map(x, y, ox, oy) && CmdInRange(*ox) && CmdInRange(*oy);
}

// Quarter turn about (cx, cy).
struct QuarterMap : PointMap {
  int q;
  int64_t cx, cy;
  QuarterMap(int q_, int64_t cx_, int64_t cy_) : q(q_), cx(cx_), cy(cy_) {}
  int Map(int64_t x, int64_t y, int64_t* ox, int64_t* oy) const override {
    // Only q & 3 is used, so q = 5 turns like q = 1. For q = 1 about (0, 0), the point (3, 1) maps
    // to (-1, 3).
    switch (q & 3) {
      case 1:
        *ox = cx - (y - cy);
        *oy = cy + (x - cx);
        break;
      case 2:
        *ox = 2 * cx - x;
        *oy = 2 * cy - y;
        break;
      case 3:
        *ox = cx + (y - cy);
        *oy = cy - (x - cx);
        break;
      default:
        *ox = x;
        *oy = y;
    }
    return 1;
  }
};

// Turn about (cx, cy) by whole degrees, exact for the quarter turns.
struct AngleMap : PointMap {
  double c, s;
  int64_t cx, cy;
  AngleMap(long degrees, int64_t cx_, int64_t cy_) : cx(cx_), cy(cy_) {
    // The double modulo brings negative angles into 0..359, so -90 becomes 270.
    long n = ((degrees % 360) + 360) % 360;
    switch (n) {
      case 0: c = 1, s = 0; break;
      case 90: c = 0, s = 1; break;
      case 180: c = -1, s = 0; break;
      case 270: c = 0, s = -1; break;
      default:
        c = std::cos((double)n * kPi / 180.0);
        s = std::sin((double)n * kPi / 180.0);
    }
  }
  int Map(int64_t x, int64_t y, int64_t* ox, int64_t* oy) const override {
    double dx = (double)(x - cx), dy = (double)(y - cy);
    int ok = 1;
    *ox = Round64(dx * c - dy * s, &ok) + cx;
    *oy = Round64(dx * s + dy * c, &ok) + cy;
    return ok;
  }
};

// Mirror about x = sum / 2 (mirrorX) or y = sum / 2.
struct FlipMap : PointMap {
  int mirrorX;
  int64_t sum;
  FlipMap(int m, int64_t s) : mirrorX(m), sum(s) {}
  int Map(int64_t x, int64_t y, int64_t* ox, int64_t* oy) const override {
    *ox = mirrorX ? sum - x : x;
    *oy = mirrorX ? y : sum - y;
    return 1;
  }
};

// The moving points of path p (a text: its reference point) through f;
// 1 changed, 0 left as it was because a point would leave the range.
int PathMapApply(int32_t p, const PointMap& f) {
  const int32_t* r = StorePathRec(p);
  if (!r) return 0;
  const int text = IsText(r[0]);
  std::vector<int32_t> c;
  Chain(r[2], &c);
  // A first pass computes every new point, and a second writes them. An out-of-range point
  // therefore returns before anything is written, and the path is never left half moved.
  std::vector<int64_t> nx(c.size()), ny(c.size());
  for (size_t i = 0; i < c.size(); ++i) {
    // A text moves only its first vertex, the reference point; its character vertices keep their
    // coordinates.
    if (text && i > 0) break;
    const int32_t* vr = StoreVertexRec(c[i]);
    if (vr[0] < 0) continue;
    if (!MapInRange(f, vr[1], vr[2], &nx[i], &ny[i])) return 0;
  }
  for (size_t i = 0; i < c.size(); ++i) {
    if (text && i > 0) break;
    int32_t* vr = StoreVertexRec(c[i]);
    if (vr[0] < 0) continue;
    vr[1] = (int32_t)nx[i];
    vr[2] = (int32_t)ny[i];
  }
  // Clearing OBJ_MARKED happens only once the points have been written.
  StorePathSet(StorePathGet(0, p) & ~(int32_t)OBJ_MARKED, 0, p);
  return 1;
}

// Both corners of box b through f, normalised; 1 changed, 0 left.
int BoxMapApply(int32_t b, const PointMap& f) {
  int32_t* q = StoreBoxRec(b);
  if (!q) return 0;
  int64_t x1, y1, x2, y2;
  if (!MapInRange(f, q[1], q[2], &x1, &y1) || !MapInRange(f, q[3], q[4], &x2, &y2)) return 0;
  q[1] = (int32_t)x1;
  q[2] = (int32_t)y1;
  q[3] = (int32_t)x2;
  q[4] = (int32_t)y2;
  // Mapping can swap which corner is lower-left, for example under a half turn, so the box is
  // normalised after the write.
  BoxNormalise(b);
  return 1;
}

// Instance i's position through f and its orientation to orient.
int InstMapApply(int32_t i, const PointMap& f, int orient) {
  int32_t* c = StoreCellRec(0, i);
  if (!c) return 0;
  int64_t x, y;
  if (!MapInRange(f, c[1], c[2], &x, &y)) return 0;
  c[1] = (int32_t)x;
  c[2] = (int32_t)y;
  // The orientation field is cleared and then refilled with orient & 7, and the other flag bits
  // are kept.
  c[0] = (int32_t)(((uint32_t)c[0] & ~((uint32_t)ORIENT_MASK << ORIENT_SHIFT)) | ((uint32_t)(orient & 7) << ORIENT_SHIFT));
  return 1;
}

int InstOrient(int32_t i) { return (int)(((uint32_t)StoreCellGet(0, 0, i) >> ORIENT_SHIFT) & ORIENT_MASK); }
int PathOrient(int32_t p) { return (int)(((uint32_t)StorePathGet(0, p) >> ORIENT_SHIFT) & ORIENT_MASK); }

void PathOrientSet(int32_t p, int orient) {
  uint32_t f = (uint32_t)StorePathGet(0, p);
  // OBJ_MARKED is cleared together with the orientation change, as it is on every other path write
  // in this pass.
  f = (f & ~((uint32_t)ORIENT_MASK << ORIENT_SHIFT) & ~(uint32_t)OBJ_MARKED) | ((uint32_t)(orient & 7) << ORIENT_SHIFT);
  StorePathSet((int32_t)f, 0, p);
}

// Copies, each unselected: -1 when the store can't take it (the pass
// ends), 0 when it would leave the range (counted), else its number.
int32_t InstCopy(int32_t i, const PointMap& f, int orient) {
  const int32_t* c = StoreCellRec(0, i);
  if (!c) return 0;
  int64_t x, y;
  if (!MapInRange(f, c[1], c[2], &x, &y)) return 0;
  // The range is checked before StoreCellLim, so a copy out of range counts as left and does not
  // end the pass.
  if (StoreCellLim() != 0) return -1;
  const int32_t n = Store.instCount[0] + 1;
  int32_t* d = StoreCellRec(0, n);
  // The new record is fetched before the source is looked up again, so the source pointer is never
  // used after the table may have grown.
  c = StoreCellRec(0, i);  // the page table may have grown
  if (!d || !c) return -1;
  Store.instCount[0] = n;
  uint32_t w = (uint32_t)c[0] & ~(uint32_t)INST_SELECTED & ~((uint32_t)ORIENT_MASK << ORIENT_SHIFT);
  d[0] = (int32_t)(w | ((uint32_t)(orient & 7) << ORIENT_SHIFT));
  d[1] = (int32_t)x;
  d[2] = (int32_t)y;
  return n;
}

int32_t BoxCopy(int32_t b, const PointMap& f) {
  const int32_t* q = StoreBoxRec(b);
  if (!q) return 0;
  int64_t x1, y1, x2, y2;
  if (!MapInRange(f, q[1], q[2], &x1, &y1) || !MapInRange(f, q[3], q[4], &x2, &y2)) return 0;
  if (StoreBoxLim() != 0) return -1;
  const int32_t n = Store.boxCount + 1;
  int32_t* d = StoreBoxRec(n);
  q = StoreBoxRec(b);
  if (!d || !q) return -1;
  Store.boxCount = n;
  // The copy drops the side selection and the mark, and keeps the other flags of the source box.
  d[0] = q[0] & ~(int32_t)BOX_SEL_ALL & ~(int32_t)OBJ_MARKED;
  d[1] = (int32_t)x1;
  d[2] = (int32_t)y1;
  d[3] = (int32_t)x2;
  d[4] = (int32_t)y2;
  BoxNormalise(n);
  return n;
}

// A whole copy of path p (a text with its characters) whose moving points
// go through f.
int32_t PathCopy(int32_t p, const PointMap& f) {
  const int32_t* r = StorePathRec(p);
  if (!r) return 0;
  const int text = IsText(r[0]);
  std::vector<int32_t> c;
  Chain(r[2], &c);
  if (c.empty()) return 0;
  // Every new vertex is built in rec before anything is allocated, so a point out of range returns
  // 0 and leaves the store untouched.
  std::vector<int32_t> rec(c.size() * 3);
  for (size_t i = 0; i < c.size(); ++i) {
    const int32_t* vr = StoreVertexRec(c[i]);
    int64_t x = vr[1], y = vr[2];
    // A character vertex, or any vertex after a text's first, keeps its x and y unmapped.
    if (vr[0] >= 0 && (!text || i == 0) && !MapInRange(f, vr[1], vr[2], &x, &y)) return 0;
    // The copy is unselected; a character vertex keeps its word's marks.
    rec[3 * i] = vr[0] < 0 ? vr[0] & ~kOwnerMask : vr[0] & ~(int32_t)VERTEX_SELECTED & ~kOwnerMask;
    rec[3 * i + 1] = (int32_t)x;
    rec[3 * i + 2] = (int32_t)y;
  }
  // The vertex limit is checked against the whole chain here, so a copy is never cut short.
  if (StorePathLim() != 0 || StoreVertexLim() != 0) return -1;
  const int64_t need = (int64_t)c.size();
  if ((int64_t)Store.vertexCount + need > VERTEX_LIMIT) {
    HostError("Vertex Limit Exceeded");
    return -1;
  }
  const int32_t np = Store.pathCount + 1, v0 = Store.vertexCount + 1;
  int32_t* dst = StorePathRec(np);
  if (!dst || !StoreVertexRec(v0 + (int32_t)need - 1)) return -1;
  // The source record is fetched again after the new slots exist, since r may no longer point into
  // the table.
  r = StorePathRec(p);
  Store.pathCount = np;
  dst[0] = r[0] & ~(int32_t)PATH_SELECTED & ~(int32_t)OBJ_MARKED;
  dst[1] = r[1];
  dst[2] = v0;
  for (int32_t i = 0; i < (int32_t)need; ++i) {
    int32_t* nr = StoreVertexRec(v0 + i);
    nr[0] = rec[3 * i] | np;
    nr[1] = rec[3 * i + 1];
    nr[2] = rec[3 * i + 2];
    // The copy's vertices are linked in order from v0, and the last link is 0.
    nr[3] = i + 1 < need ? v0 + i + 1 : 0;
  }
  Store.vertexCount = v0 + (int32_t)need - 1;
  return np;
}

void RangeReport(const XformResult& r) {
  // Nothing is shown when every object changed. With left = 1 the text reads "1 Object was left
  // Unchanged".
  if (r.left <= 0) return;
  char msg[160];
  snprintf(msg, sizeof msg, "%ld Object%s left Unchanged\n\nThe Change would put Coordinates Out of Range", r.left,
           r.left == 1 ? " was" : "s were");
  HostWarning(msg);
}

// The words of the line's arguments (at most max), 0 when there are none.
int ArgWords(CmdEngineState& st, char words[][CMD_LINE_SIZE], int max) {
  int n = 0;
  const char* p = st.lineArgs;
  // Up to max + 1 words are counted but only max are stored, so a caller sees n > max when there
  // are too many. With max 2 and "3 4 5", the result is 3.
  while (*p && n < max + 1) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    if (!*p) break;
    size_t k = 0;
    char tmp[CMD_LINE_SIZE];
    while (*p && *p != ' ' && *p != ',' && *p != '\t') {
      // A word longer than the buffer is cut to CMD_LINE_SIZE - 1 characters.
      if (k + 1 < sizeof tmp) tmp[k++] = *p;
      ++p;
    }
    tmp[k] = '\0';
    if (n < max) snprintf(words[n], CMD_LINE_SIZE, "%s", tmp);
    ++n;
  }
  return n;
}

int NumberWord(const char* w, double* v) { return DlgNumberRead(w, v); }

void LineRefuse(CmdEngineState& st, const char* msg) {
  HostError(msg);
  // scriptStop makes a refused line stop the script that carries it.
  st.scriptStop = 1;
}

// A one-shot command's work is done at its step-0 call; the points a line
// carries for it afterwards find step 5 and store nothing.
void OneShotEnd(CmdEngineState& st) {
  View.step = 5;
  CmdDone(st, st.mode);
}

int GuardsBoth(CmdEngineState& st) { return CmdGuardVisible(st) || CmdGuardCells(st); }

void Pane600(const char* t) {
  if (CmdShell.pane) CmdShell.pane(600, t);
}

}  // namespace

// --- rules ----------------------------------------------------------------------

int XformQuarter(long degrees) {
  // Only whole multiples of 90 give a quarter; 45 and 0 both give 0.
  long n = ((degrees % 360) + 360) % 360;
  return n == 90 ? 1 : n == 180 ? 2 : n == 270 ? 3 : 0;
}

// The two low bits add the turn modulo 4, and bit 4 is kept. Code 5 with q = 3 gives ((1 + 3) & 3)
// | 4 = 4.
int XformOrientTurn(int code, int q) { return (((code & 3) + q) & 3) | (code & 4); }

int XformOrientFlip(int code, int mirrorX) {
  const int odd = code & 1;
  // Mirroring y flips the mirror bit; x is y mirrored and a half turn, so
  // the rotation changes by two where the mirror bit alone is not enough.
  if (!mirrorX) return (code ^ (odd ? 6 : 4)) & 7;
  // With mirrorX, even codes XOR 6 and odd codes XOR 4, so code 0 becomes 6 and code 1 becomes 5.
  return (code ^ (odd ? 4 : 6)) & 7;
}

int32_t SnapPitch(double value, double scale) {
  double g = std::fabs(value * scale);
  // A value of 0 means out of range, and HandlerSnap refuses it. Value 0.5 at scale 1000 gives
  // 500, while 0.0001 gives 0.1, which rounds to 0 and is raised to 1.
  if (!std::isfinite(g) || g > (double)kLimit) return 0;
  int64_t r = (int64_t)std::llround(g);
  return (int32_t)std::max<int64_t>(1, r);
}

double ResizeMultiplier(double value) {
  double m = std::fabs(value);
  // The sign is dropped first, so -2 scales by 2. The result lies in [0.01, 100].
  if (!(m >= 0.01)) m = 0.01;  // also a value that is no number
  if (m > 100) m = 100;
  return m;
}

// --- cores ----------------------------------------------------------------------

int RotCore(CmdEngineState& st, int32_t cx, int32_t cy, double angle, int steps, int textOnly, XformResult* out) {
  XformResult res;
  // A rejected angle returns 0 before UndoSave, so no undo step is recorded and the handler skips
  // the redraw.
  if (!std::isfinite(angle) || angle == 0 || std::fabs(angle) > 3600) {
    if (out) *out = res;
    return 0;
  }
  if (textOnly || steps < 0) steps = 0;
  if (steps > kStepsMax) steps = kStepsMax;
  UndoSave(st, 4);
  angle = std::fmod(angle, 360.0);
  // The angle is cut to whole degrees after fmod, which keeps its sign. 450.7 becomes 90.7 and
  // then 90, so q = 1; -90 gives q = 3.
  const long A = (long)angle;
  const int q = XformQuarter(A);
  const long aa = A < 0 ? -A : A;
  // Instances and boxes follow only quarter turns, because their orientation codes hold only
  // multiples of 90; at other angles they stay put.
  const int quarter = aa == 90 || aa == 180 || aa == 270;

  std::vector<int32_t> insts, boxes, paths;
  if (Instances())
    for (int32_t i = 1; i <= Store.instCount[0]; ++i)
      if (InstSelected(i)) insts.push_back(i);
  for (int32_t b = 1; b <= Store.boxCount; ++b)
    if (BoxWhole(b)) boxes.push_back(b);
  for (int32_t p = 1; p <= Store.pathCount; ++p)
    if (textOnly ? (PathSelected(p) && IsText(StorePathGet(0, p))) : PathWhole(p)) paths.push_back(p);

  if (quarter && !textOnly) {
    if (steps == 0) {
      QuarterMap f(q, cx, cy);
      for (int32_t i : insts) (InstMapApply(i, f, XformOrientTurn(InstOrient(i), q)) ? res.changed : res.left)++;
      for (int32_t b : boxes) (BoxMapApply(b, f) ? res.changed : res.left)++;
    } else {
      for (int32_t i : insts) {
        for (int j = 1; j <= steps && !res.stopped; ++j) {
          // Copy j turns by A * j, so with A = 90 and j = 3 it uses q = 3. The source object
          // itself stays where it is.
          QuarterMap f(XformQuarter(A * j), cx, cy);
          int32_t c = InstCopy(i, f, XformOrientTurn(InstOrient(i), f.q));
          // Once the store refuses one copy, the loop ends, and the loops for all later objects
          // end too.
          if (c < 0) res.stopped = 1;
          else (c ? res.copies : res.left)++;
        }
      }
      for (int32_t b : boxes) {
        for (int j = 1; j <= steps && !res.stopped; ++j) {
          QuarterMap f(XformQuarter(A * j), cx, cy);
          int32_t c = BoxCopy(b, f);
          if (c < 0) res.stopped = 1;
          else (c ? res.copies : res.left)++;
        }
      }
    }
  }
  if (steps == 0) {
    if (textOnly) {
      for (int32_t p : paths)
        if (q) {
          PathOrientSet(p, XformOrientTurn(PathOrient(p), q));
          ++res.changed;
        }
    } else {
      AngleMap f(A, cx, cy);
      for (int32_t p : paths) (PathMapApply(p, f) ? res.changed : res.left)++;
    }
  } else {
    for (int32_t p : paths) {
      for (int j = 1; j <= steps && !res.stopped; ++j) {
        AngleMap f(A * j, cx, cy);
        int32_t c = PathCopy(p, f);
        if (c < 0) res.stopped = 1;
        else (c ? res.copies : res.left)++;
      }
    }
  }
  RangeReport(res);
  if (out) *out = res;
  return 1;
}

int FlipCore(CmdEngineState& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int textOnly, XformResult* out) {
  XformResult res;
  const int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
  // The mirror axis runs across the longer direction of the drawn line: a line more vertical than
  // horizontal mirrors x. A tie mirrors y. From (0,0) to (2,10) the axis is x = 1.
  const int mirrorX = std::llabs(dx) < std::llabs(dy);
  FlipMap f(mirrorX, mirrorX ? (int64_t)x1 + x2 : (int64_t)y1 + y2);
  UndoSave(st, 4);
  if (!textOnly) {
    if (Instances())
      for (int32_t i = 1; i <= Store.instCount[0]; ++i)
        if (InstSelected(i)) (InstMapApply(i, f, XformOrientFlip(InstOrient(i), mirrorX)) ? res.changed : res.left)++;
    for (int32_t b = 1; b <= Store.boxCount; ++b)
      if (BoxWhole(b)) (BoxMapApply(b, f) ? res.changed : res.left)++;
  }
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    if (textOnly) {
      // textOnly changes only the orientation code; the text's reference point does not move.
      if (!PathSelected(p) || !IsText(StorePathGet(0, p))) continue;
      PathOrientSet(p, XformOrientFlip(PathOrient(p), mirrorX));
      ++res.changed;
    } else if (PathWhole(p)) {
      (PathMapApply(p, f) ? res.changed : res.left)++;
    }
  }
  RangeReport(res);
  if (out) *out = res;
  return 1;
}

int ResizeCore(CmdEngineState& st, double mult, XformResult* out) {
  XformResult res;
  const double m = ResizeMultiplier(mult);
  UndoSave(st, 4);
  // Each coordinate scales about its own centre and is then tested against the range.
  auto scaled = [&](int64_t v, int64_t centre, int64_t* o) {
    int ok = 1;
    *o = centre + Round64((double)(v - centre) * m, &ok);
    return ok && CmdInRange(*o);
  };
  for (int32_t b = 1; b <= Store.boxCount; ++b) {
    // A box with any side selected scales whole, about its truncated centre.
    if (!BoxAny(b)) continue;
    int32_t* q = StoreBoxRec(b);
    // The integer halves truncate toward zero; a box from (1,1) to (4,4) has its centre at (2,2).
    const int64_t cx = ((int64_t)q[1] + q[3]) / 2, cy = ((int64_t)q[2] + q[4]) / 2;
    int64_t n[4];
    if (!scaled(q[1], cx, &n[0]) || !scaled(q[2], cy, &n[1]) || !scaled(q[3], cx, &n[2]) || !scaled(q[4], cy, &n[3])) {
      ++res.left;
      continue;
    }
    for (int k = 0; k < 4; ++k) q[k + 1] = (int32_t)n[k];
    BoxNormalise(b);
    ++res.changed;
  }
  std::vector<int32_t> c;
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t f = StorePathGet(0, p);
    if (!(f & PATH_SELECTED) || IsText(f)) continue;
    Chain(StorePathGet(2, p), &c);
    // A path of one vertex has no segments and so no centre: it stays.
    if (c.size() < 2) continue;
    int64_t sx = 0, sy = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      // Each coordinate is halved before the sum so 32-bit values can't overflow. The centre is
      // the mean of the segment midpoints. For (0,0), (10,0), (10,10), the midpoints are (5,0) and
      // (10,5), so the centre is (7,2).
      sx += StoreVertexGet(1, c[i]) / 2 + StoreVertexGet(1, c[i + 1]) / 2;
      sy += StoreVertexGet(2, c[i]) / 2 + StoreVertexGet(2, c[i + 1]) / 2;
    }
    const int64_t segs = (int64_t)c.size() - 1, cx = sx / segs, cy = sy / segs;
    std::vector<int64_t> nx(c.size()), ny(c.size());
    int ok = 1;
    // The loop stops at the first point that fails, and then no vertex of this path is written.
    for (size_t i = 0; i < c.size() && ok; ++i)
      ok = scaled(StoreVertexGet(1, c[i]), cx, &nx[i]) && scaled(StoreVertexGet(2, c[i]), cy, &ny[i]);
    if (!ok) {
      ++res.left;
      continue;
    }
    for (size_t i = 0; i < c.size(); ++i) {
      StoreVertexSet((int32_t)nx[i], 1, c[i]);
      StoreVertexSet((int32_t)ny[i], 2, c[i]);
    }
    StorePathSet(f & ~(int32_t)OBJ_MARKED, 0, p);
    ++res.changed;
  }
  RangeReport(res);
  if (out) *out = res;
  return 1;
}

namespace {

// The result lies within [-pi, pi], so a turn of 3pi/2 counts as -pi/2.
double Wrap(double a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

// A closed polygon's vertices moved outward by a: 1 changed, 0 when it is
// open, of no definite winding, or would leave the range (range set).
int PolygonOversize(const std::vector<int32_t>& c, int64_t a, int* range) {
  *range = 0;
  const size_t n = c.size();
  // A closed triangle needs four vertices, because the last repeats the first; anything shorter,
  // or open, stays.
  if (n < 4) return 0;
  std::vector<int64_t> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = StoreVertexGet(1, c[i]);
    y[i] = StoreVertexGet(2, c[i]);
  }
  if (x[0] != x[n - 1] || y[0] != y[n - 1]) return 0;
  const size_t edges = n - 1;
  std::vector<double> ang(edges);
  for (size_t i = 0; i < edges; ++i) ang[i] = std::atan2((double)(y[i + 1] - y[i]), (double)(x[i + 1] - x[i]));
  double sum = 0;
  for (size_t i = 1; i < edges; ++i) sum += Wrap(ang[i] - ang[i - 1]);
  sum += Wrap(ang[0] - ang[edges - 1]);
  // A simple loop turns by about +2pi in total when counter-clockwise and -2pi when clockwise. s
  // picks the side facing out, and a figure-eight that nets zero is refused.
  const int s = sum > kPi ? 1 : sum < -kPi ? -1 : 0;
  if (!s) return 0;
  std::vector<int64_t> nx(n), ny(n);
  // Vertex i lies between edge i - 1 (the last edge for the first vertex)
  // and edge i.
  for (size_t i = 0; i < edges; ++i) {
    const double p = ang[i == 0 ? edges - 1 : i - 1], q = ang[i];
    const double f = Wrap(q - p);
    // t is the bisector of the two edges, turned a quarter toward the outside.
    const double t = p + f / 2 - s * kPi / 2;
    // k stretches the move so both adjoining edges shift by a, but it is capped at the square root
    // of 2 once the turn passes 90 degrees. For the counter-clockwise square (0,0), (10,0),
    // (10,10), (0,10) and a = 10, corner (0,0) has t = -3pi/4 and moves to (-10,-10).
    const double k = std::fabs(f) > kPi / 2 ? 1 / std::cos(kPi / 4) : 1 / std::cos(f / 2);
    int ok = 1;
    nx[i] = x[i] + Round64((double)a * k * std::cos(t), &ok);
    ny[i] = y[i] + Round64((double)a * k * std::sin(t), &ok);
    if (!ok || !CmdInRange(nx[i]) || !CmdInRange(ny[i])) {
      *range = 1;
      return 0;
    }
  }
  // The repeated last vertex copies the first, so the polygon stays closed.
  nx[n - 1] = nx[0];
  ny[n - 1] = ny[0];
  for (size_t i = 0; i < n; ++i) {
    StoreVertexSet((int32_t)nx[i], 1, c[i]);
    StoreVertexSet((int32_t)ny[i], 2, c[i]);
  }
  return 1;
}

void ShapeReport(long kept) {
  if (kept <= 0) return;
  char msg[200];
  snprintf(msg, sizeof msg,
           "%ld Object%s left Unchanged\n\nThe Oversize would Flip or Close a Path Width or a Box, or make a Path "
           "Width larger than 1048576",
           kept, kept == 1 ? " was" : "s were");
  HostWarning(msg);
}

}  // namespace

int OversizeCore(CmdEngineState& st, int32_t a, XformResult* out) {
  XformResult res;
  long kept = 0;
  UndoSave(st, 4);
  for (int32_t b = 1; b <= Store.boxCount; ++b) {
    int32_t* q = StoreBoxRec(b);
    const int32_t f = q[0];
    if (!(f & BOX_SEL_ALL)) continue;
    int64_t l = q[1], bo = q[2], r = q[3], t = q[4];
    // Only the selected sides move. A positive a grows the box and a negative a shrinks it.
    if (f & BOX_SEL_LEFT) l -= a;
    if (f & BOX_SEL_RIGHT) r += a;
    if (f & BOX_SEL_BOTTOM) bo -= a;
    if (f & BOX_SEL_TOP) t += a;
    if (!CmdInRange(l) || !CmdInRange(r) || !CmdInRange(bo) || !CmdInRange(t)) {
      ++res.left;
      continue;
    }
    // A shrink that closes the box or passes its edges through each other
    // would turn it inside out: it stays.
    const int64_t w0 = (int64_t)q[3] - q[1], h0 = (int64_t)q[4] - q[2];
    // A box that already had zero width or height may keep it. Only a side reaching or passing its
    // opposite side sends the box to the kept count.
    if ((r - l < 0 || (r - l == 0 && w0 != 0)) || (t - bo < 0 || (t - bo == 0 && h0 != 0))) {
      ++kept;
      continue;
    }
    q[1] = (int32_t)l;
    q[2] = (int32_t)bo;
    q[3] = (int32_t)r;
    q[4] = (int32_t)t;
    BoxNormalise(b);
    ++res.changed;
  }
  std::vector<int32_t> c;
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t* pr = StorePathRec(p);
    if (!(pr[0] & PATH_SELECTED) || IsText(pr[0])) continue;
    const int64_t w = pr[1];
    if (w != 0) {
      // The width grows by 2a on both sides, and its sign is kept. With w = -100 and a = 10, nw is
      // -120.
      const int64_t nw = w > 0 ? w + 2 * (int64_t)a : w - 2 * (int64_t)a;
      if ((w > 0) != (nw > 0) || nw == 0 || std::llabs(nw) > PATH_WIDTH_MAX) {
        ++kept;
        continue;
      }
      pr[1] = (int32_t)nw;
      pr[0] &= ~(int32_t)OBJ_MARKED;
      ++res.changed;
      continue;
    }
    // Zero-width paths are grown as polygons. An open path or one of unclear winding stays, but it
    // goes to neither count.
    Chain(pr[2], &c);
    int range = 0;
    if (PolygonOversize(c, a, &range)) {
      StorePathSet(StorePathGet(0, p) & ~(int32_t)OBJ_MARKED, 0, p);
      ++res.changed;
    } else if (range) {
      ++res.left;
    }
  }
  RangeReport(res);
  // The range warning counts only range failures, and the shape warning shows separately; both are
  // then merged into left for the caller.
  ShapeReport(kept);
  res.left += kept;
  if (out) *out = res;
  return 1;
}

int SnapCore(CmdEngineState& st, int32_t g, XformResult* out) {
  XformResult res;
  // A negative pitch uses its magnitude, and 0 becomes 1.
  const int64_t pitch = g < 0 ? -(int64_t)g : g < 1 ? 1 : g;
  auto snap = [&](int64_t v) {
    int64_t q = v / pitch, rem = v % pitch;
    // Rounds to the nearest multiple, halves away from zero. With pitch 10, -15 becomes -20 and 14
    // becomes 10.
    if (2 * (rem < 0 ? -rem : rem) >= pitch) q += v < 0 ? -1 : 1;
    return q * pitch;
  };
  UndoSave(st, 4);
  if (Instances())
    for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
      if (!InstSelected(i)) continue;
      int32_t* c = StoreCellRec(0, i);
      int64_t x = snap(c[1]), y = snap(c[2]);
      if (!CmdInRange(x) || !CmdInRange(y)) {
        ++res.left;
        continue;
      }
      c[1] = (int32_t)x;
      c[2] = (int32_t)y;
      ++res.changed;
    }
  for (int32_t b = 1; b <= Store.boxCount; ++b) {
    int32_t* q = StoreBoxRec(b);
    const int32_t f = q[0];
    if (!(f & BOX_SEL_ALL)) continue;
    int64_t n[4] = {q[1], q[2], q[3], q[4]};
    if (f & BOX_SEL_LEFT) n[0] = snap(q[1]);
    if (f & BOX_SEL_BOTTOM) n[1] = snap(q[2]);
    if (f & BOX_SEL_RIGHT) n[2] = snap(q[3]);
    if (f & BOX_SEL_TOP) n[3] = snap(q[4]);
    if (!CmdInRange(n[0]) || !CmdInRange(n[1]) || !CmdInRange(n[2]) || !CmdInRange(n[3])) {
      ++res.left;
      continue;
    }
    for (int k = 0; k < 4; ++k) q[k + 1] = (int32_t)n[k];
    BoxNormalise(b);
    ++res.changed;
  }
  std::vector<int32_t> c;
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t f = StorePathGet(0, p);
    if (!(f & PATH_SELECTED)) continue;
    Chain(StorePathGet(2, p), &c);
    int ok = 1;
    // Every selected point is tested before any is written, so a path snaps whole or not at all.
    // Texts are snapped here too.
    for (int32_t v : c) {
      const int32_t* vr = StoreVertexRec(v);
      if (vr[0] > 0 && (vr[0] & VERTEX_SELECTED) && (!CmdInRange(snap(vr[1])) || !CmdInRange(snap(vr[2])))) ok = 0;
    }
    if (!ok) {
      ++res.left;
      continue;
    }
    for (int32_t v : c) {
      int32_t* vr = StoreVertexRec(v);
      if (vr[0] <= 0 || !(vr[0] & VERTEX_SELECTED)) continue;
      vr[1] = (int32_t)snap(vr[1]);
      vr[2] = (int32_t)snap(vr[2]);
    }
    StorePathSet(f & ~(int32_t)OBJ_MARKED, 0, p);
    // A selected path counts as changed even when none of its vertices were selected.
    ++res.changed;
  }
  RangeReport(res);
  if (out) *out = res;
  return 1;
}

int TextSizeCore(CmdEngineState& st, int32_t size, XformResult* out) {
  XformResult res;
  UndoSave(st, 4);
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t* pr = StorePathRec(p);
    if (!(pr[0] & PATH_SELECTED) || !IsText(pr[0])) continue;
    // The size is written as given, and text paths get no range test; the handler rounds it first.
    pr[1] = size;
    pr[0] &= ~(int32_t)OBJ_MARKED;
    ++res.changed;
  }
  if (out) *out = res;
  return 1;
}

namespace {

// Ext is a width's value when negative and 0 otherwise, so only negative widths shift the path
// ends.
int64_t Ext(int64_t w) { return w < 0 ? w : 0; }

// trunc(v + 0.999) above 0, trunc(v - 0.999) otherwise.
int64_t AwayFromZero(double v) { return (int64_t)(v > 0 ? std::trunc(v + 0.999) : std::trunc(v - 0.999)); }

}  // namespace

int PathWidthCore(CmdEngineState& st, int32_t width, int mark, XformResult* out, long* endsLeft) {
  XformResult res;
  long ends = 0;
  UndoSave(st, 4);
  std::vector<int32_t> c;
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    int32_t* pr = StorePathRec(p);
    if (!(pr[0] & PATH_SELECTED) || IsText(pr[0])) continue;
    const int64_t old = pr[1];
    int64_t nw = old;
    // A mark changes only the sign of a non-zero width. A zero-width path takes width instead.
    if (mark != 0 && old != 0) {
      if ((old < 0 ? -1 : 1) != mark) nw = mark * std::llabs(old);
    } else {
      nw = width;
    }
    if (nw == old) continue;
    // Going from -100 to 100 gives h = -50, so both ends move 50 away from their neighbours. From
    // 100 to -100, h = 50 and they are pulled in. From -100 to -60, h = -20.
    const int64_t h = (Ext(old) - Ext(nw)) / 2;
    Chain(pr[2], &c);
    const size_t n = c.size();
    // Each end moves along its end segment toward its neighbour by h; both
    // come from the positions before the change.
    int64_t ex[2] = {0, 0}, ey[2] = {0, 0};
    int move[2] = {0, 0};
    if (n >= 2 && h != 0) {
      for (int e = 0; e < 2; ++e) {
        const int32_t end = e == 0 ? c[0] : c[n - 1], nb = e == 0 ? c[1] : c[n - 2];
        const int64_t x = StoreVertexGet(1, end), y = StoreVertexGet(2, end);
        const int64_t bx = StoreVertexGet(1, nb), by = StoreVertexGet(2, nb);
        // An end lying on its neighbour has no direction, so it stays.
        if (x == bx && y == by) continue;
        const double phi = std::atan2((double)(by - y), (double)(bx - x));
        ex[e] = x + AwayFromZero((double)h * std::cos(phi));
        ey[e] = y + AwayFromZero((double)h * std::sin(phi));
        // An end pulled onto or past its neighbour would fold the path
        // back on itself: that end stays.
        const int64_t dot = (ex[e] - bx) * (x - bx) + (ey[e] - by) * (y - by);
        // Only an inward pull can fold the path, so the test applies only when h > 0.
        if (dot <= 0 && h > 0) {
          ++ends;
          continue;
        }
        if (!CmdInRange(ex[e]) || !CmdInRange(ey[e])) {
          // The width still changes, and the path is also counted in changed below.
          ++res.left;
          continue;
        }
        move[e] = 1;
      }
      // Two ends of one segment must not cross each other either.
      if (n == 2 && move[0] && move[1]) {
        const int64_t x0 = StoreVertexGet(1, c[0]), y0 = StoreVertexGet(2, c[0]);
        const int64_t x1 = StoreVertexGet(1, c[1]), y1 = StoreVertexGet(2, c[1]);
        // If the new ends face each other or touch along the old direction, both stay and count as
        // two ends.
        if ((ex[1] - ex[0]) * (x1 - x0) + (ey[1] - ey[0]) * (y1 - y0) <= 0) {
          move[0] = move[1] = 0;
          ends += 2;
        }
      }
    }
    pr = StorePathRec(p);
    pr[1] = (int32_t)nw;
    pr[0] &= ~(int32_t)OBJ_MARKED;
    for (int e = 0; e < 2; ++e) {
      if (!move[e]) continue;
      const int32_t end = e == 0 ? c[0] : c[n - 1];
      StoreVertexSet((int32_t)ex[e], 1, end);
      StoreVertexSet((int32_t)ey[e], 2, end);
    }
    ++res.changed;
  }
  if (ends > 0) {
    char msg[160];
    snprintf(msg, sizeof msg, "%ld Path End%s left in Place\n\nMoving %s would Fold the Path Back", ends,
             ends == 1 ? " was" : "s were", ends == 1 ? "it" : "them");
    HostWarning(msg);
  }
  RangeReport(res);
  if (endsLeft) *endsLeft = ends;
  if (out) *out = res;
  return 1;
}

// --- handlers -------------------------------------------------------------------

void HandlerRot(CmdEngineState& st) {
  // Cancelling after the first step ends the command; at step 0 there is nothing yet to undo.
  if (st.abort && View.step > 0) {
    CmdDone(st, st.mode);
    return;
  }
  if (View.step > 1) {
    CmdDone(st, st.mode);
    return;
  }
  if (GuardsBoth(st)) {
    OneShotEnd(st);
    return;
  }
  if (View.step == 0) {
    // Step 0 turns snapping on and waits for the centre. The next call, at step 1, has the point
    // in slot 1 and does the work.
    View.togs |= TOG_SNAP;
    View.step = 1;
    Pane600(" Center Pt.");
    return;
  }
  View.step = 2;
  double angle = MainSetup.rotangle;
  int steps = 0, textOnly = 0;
  char w[3][CMD_LINE_SIZE];
  int n = LineArgsGiven(st) ? ArgWords(st, w, 3) : 0;
  if (n > 0) {
    // rot X Y Angle [Steps [1 = Text Orientation]]
    double s = 0, t = 0;
    // The centre point uses up X and Y, so the words left are Angle, Steps and the text flag.
    // Steps must be a whole number of 0 or more, and the flag must be 0 or 1.
    if (n > 3 || !NumberWord(w[0], &angle) || (n >= 2 && (!NumberWord(w[1], &s) || s < 0 || s != std::floor(s))) ||
        (n == 3 && (!NumberWord(w[2], &t) || (t != 0 && t != 1)))) {
      LineRefuse(st, "Rot needs X Y Angle (and the Number of Steps, and 1 for Text Orientation)");
      CmdDone(st, st.mode);
      return;
    }
    steps = (int)std::min(s, (double)kStepsMax);
    textOnly = t != 0;
  } else if (!CmdShell.rotDialog) {
    CmdNotAvailable(st, st.current);
    CmdDone(st, st.mode);
    return;
  } else {
    // The centre's mark shows a moment before the dialog covers the view.
    HostPause(500);
    if (!CmdShell.rotDialog(&angle, &steps, &textOnly)) {
      st.abort = 1;
      CmdDone(st, st.mode);
      return;
    }
    // The angle is kept only from the dialog; an angle on a script line does not become the next
    // default.
    MainSetup.rotangle = angle;
  }
  if (RotCore(st, View.slot[1].x, View.slot[1].y, angle, steps, textOnly, nullptr)) CmdRedrawAll();
  CmdDone(st, st.mode);
}

void HandlerFlp(CmdEngineState& st) {
  if (st.abort && View.step > 0) {
    View.rubberShown = 0;
    CmdDone(st, st.mode);
    return;
  }
  if (View.step > 2) {
    CmdDone(st, st.mode);
    return;
  }
  if (GuardsBoth(st)) {
    OneShotEnd(st);
    return;
  }
  if (View.step < 2) {
    // Steps 0 and 1 each prompt for one end of the mirror line. The third call, at step 2, has
    // both points and does the work.
    if (View.step == 0) View.togs |= TOG_SNAP;
    View.step += 1;
    CmdPrompt(st, 0);
    return;
  }
  View.step = 3;
  View.rubberShown = 0;
  const int32_t x1 = View.slot[1].x, y1 = View.slot[1].y, x2 = View.slot[2].x, y2 = View.slot[2].y;
  // The same rule as in FlipCore, worked out here only so the dialog can show the axis.
  const int mirrorX = std::llabs((int64_t)x2 - x1) < std::llabs((int64_t)y2 - y1);
  int textOnly = CmdXform.flipTextMode;
  char w[2][CMD_LINE_SIZE];
  int n = LineArgsGiven(st) ? ArgWords(st, w, 2) : 0;
  double t = 0;
  if (n > 0) {
    if (n > 1 || !NumberWord(w[0], &t) || (t != 0 && t != 1)) {
      LineRefuse(st, "Flp needs X1 Y1 X2 Y2 (and 1 for Text Orientation)");
      CmdDone(st, st.mode);
      return;
    }
    textOnly = t != 0;
  } else if (LineArgsGiven(st)) {
    textOnly = 0;  // a line without the flag flips positions
  } else if (!CmdShell.flipDialog) {
    CmdNotAvailable(st, st.current);
    CmdDone(st, st.mode);
    return;
  } else {
    HostPause(500);
    if (!CmdShell.flipDialog(mirrorX, &textOnly)) {
      st.abort = 1;
      CmdDone(st, st.mode);
      return;
    }
    // The dialog's choice becomes the next run's default, which a script line never changes.
    CmdXform.flipTextMode = textOnly ? 1 : 0;
  }
  if (FlipCore(st, x1, y1, x2, y2, textOnly, nullptr)) CmdRedrawAll();
  CmdDone(st, st.mode);
}

namespace {

// The value of ReSz, OvSz or Snap (dialog kind 0, 1, 2): from the line
// while one runs, else from the dialog until it holds a number. 1 with the
// value, 0 refused or cancelled (said).
int ValueTake(CmdEngineState& st, int kind, double initial, int digits, double* v) {
  // kind indexes this array, so it must be 0, 1 or 2.
  static const char* const kNeeds[] = {"ReSz needs a Multiplier", "OvSz needs a Distance", "Snap needs a Distance"};
  char w[2][CMD_LINE_SIZE];
  if (LineArgsGiven(st)) {
    int n = ArgWords(st, w, 2);
    if (n != 1 || !NumberWord(w[0], v)) {
      LineRefuse(st, kNeeds[kind]);
      return 0;
    }
    return 1;
  }
  if (!CmdShell.valueDialog) {
    CmdNotAvailable(st, st.current);
    return 0;
  }
  char text[CMD_LINE_SIZE];
  DlgNumber(text, sizeof text, initial, digits);
  // A text that does not read as a number brings the dialog back; only cancelling leaves the loop.
  for (;;) {
    if (!CmdShell.valueDialog(kind, text, sizeof text)) {
      st.abort = 1;
      return 0;
    }
    if (NumberWord(text, v)) return 1;
  }
}

}  // namespace

void HandlerResz(CmdEngineState& st) {
  // After the step-0 call, OneShotEnd has set step 5, and later calls for this command do nothing.
  if (View.step != 0) return;
  double v;
  if (!CmdGuardVisible(st) && ValueTake(st, 0, MainSetup.reszmult, DLG_DIGITS_VALUE, &v)) {
    if (!LineArgsGiven(st)) MainSetup.reszmult = v;
    if (ResizeCore(st, v, nullptr)) CmdRedrawAll();
  }
  OneShotEnd(st);
}

void HandlerOvsz(CmdEngineState& st) {
  if (View.step != 0) return;
  double v;
  if (!CmdGuardVisible(st) && ValueTake(st, 1, MainSetup.ovszdist, DLG_DIGITS_LENGTH, &v)) {
    if (!LineArgsGiven(st)) MainSetup.ovszdist = v;
    // The distance in user units becomes database units through MainSetup.scale.
    int32_t a = RoundClamp(v * MainSetup.scale);
    if (OversizeCore(st, a, nullptr)) CmdRedrawAll();
  }
  OneShotEnd(st);
}

void HandlerSnap(CmdEngineState& st) {
  if (View.step != 0) return;
  double v;
  // With a script line the guards are skipped, because the || stops before GuardsBoth.
  if ((LineArgsGiven(st) || !GuardsBoth(st)) && ValueTake(st, 2, CmdXform.snapLast, DLG_DIGITS_LENGTH, &v)) {
    int32_t g = SnapPitch(v, MainSetup.scale);
    if (!g) {
      LineRefuse(st, "Snap Distance is Out of Range");
    } else {
      if (!LineArgsGiven(st)) CmdXform.snapLast = v;
      if (SnapCore(st, g, nullptr)) CmdRedrawAll();
    }
  }
  OneShotEnd(st);
}

void HandlerCsiz(CmdEngineState& st) {
  if (View.step != 0) return;
  int32_t s = 0;
  char w[2][CMD_LINE_SIZE];
  double v;
  if (LineArgsGiven(st)) {
    if (ArgWords(st, w, 2) != 1 || !NumberWord(w[0], &v)) {
      LineRefuse(st, "Csiz needs a Text Size");
      OneShotEnd(st);
      return;
    }
    s = RoundClamp(v * MainSetup.scale);
  } else if (CmdGuardVisible(st)) {
    OneShotEnd(st);
    return;
  } else if (!CmdShell.csizDialog) {
    CmdNotAvailable(st, st.current);
    OneShotEnd(st);
    return;
  } else if (!CmdShell.csizDialog(MainSetup.csize, &s)) {
    st.abort = 1;
    OneShotEnd(st);
    return;
  }
  // Both the line and the dialog sizes are rounded here and become the new default.
  s = TextSizeRound(s);
  MainSetup.csize = s;
  if (TextSizeCore(st, s, nullptr)) CmdRedrawAll();
  OneShotEnd(st);
}

void HandlerCwth(CmdEngineState& st) {
  if (View.step != 0) return;
  int32_t width = 0;
  int mark = 0;
  char w[2][CMD_LINE_SIZE];
  double v;
  if (LineArgsGiven(st)) {
    int n = ArgWords(st, w, 2);
    if (n == 1 && (strcmp(w[0], "*") == 0 || strcmp(w[0], "-*") == 0)) {
      // "*" makes widths positive and "-*" negative, each keeping its magnitude.
      mark = w[0][0] == '-' ? -1 : 1;
    } else if (n != 1 || !NumberWord(w[0], &v)) {
      LineRefuse(st, "Cwth needs a Path Width (or * or -* to Change the End Only)");
      OneShotEnd(st);
      return;
    } else {
      width = RoundClamp(v * MainSetup.scale);
      if (width > PATH_WIDTH_MAX || width < -PATH_WIDTH_MAX) {
        LineRefuse(st, "Path Width is Out of Range\n\nThe Largest Width is 1048576 Database Units");
        OneShotEnd(st);
        return;
      }
    }
  } else if (CmdGuardVisible(st)) {
    OneShotEnd(st);
    return;
  } else if (!CmdShell.cwthDialog) {
    CmdNotAvailable(st, st.current);
    OneShotEnd(st);
    return;
  } else if (!CmdShell.cwthDialog(MainSetup.cwidth, &width, &mark)) {
    st.abort = 1;
    OneShotEnd(st);
    return;
  }
  // A sign-only change leaves the default width as it is.
  if (!mark) MainSetup.cwidth = width;
  if (PathWidthCore(st, width, mark, nullptr)) CmdRedrawAll();
  OneShotEnd(st);
}
