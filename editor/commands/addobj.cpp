// Adding objects: boxes, paths vertex by vertex after the selected vertex,
// texts, instances, arcs and spirals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "celltable.h"
#include "cmdedit.h"
#include "cmdengine.h"
#include "cmdtable.h"
#include "host.h"
#include "layerview.h"
#include "mainsetup.h"
#include "objkind.h"
#include "pending.h"
#include "satutil.h"
#include "store.h"
#include "undo.h"
#include "view.h"

// The low 28 bits of a vertex's first word hold the index of the path that owns it. Flag bits such
// as VERTEX_SELECTED and VERTEX_CHAR sit above them, so an owner is read with this mask and
// written back under it.
static const int32_t kOwnerMask = 0x0FFFFFFF;
static const double kPi = 3.14159265358979323846;

int32_t TextSizeRound(int32_t s) {
  // The magnitude is taken in 64 bits so that negating INT32_MIN cannot overflow. Example: -37
  // gives 37/15 = 2.47, which rounds to 2 and so to 30; 0 rounds to 0 and is raised to the floor
  // of 15.
  int64_t a = s < 0 ? -(int64_t)s : s;
  int64_t r = (int64_t)RoundNear((double)a / 15.0) * 15;
  if (r < 15) r = 15;
  if (r > 9830400) r = 9830400;
  return (int32_t)r;
}

int PathVertexCount(int32_t path) {
  // Follows the next links in word 3, starting from the path's first vertex in word 2. The count
  // guard stops a cyclic chain, so the result is at most vertexCount + 1.
  int32_t v = StorePathGet(2, path);
  int n = 0;
  while (v > 0 && v <= Store.vertexCount && n <= Store.vertexCount) {
    ++n;
    v = StoreVertexGet(3, v);
  }
  return n;
}

int SelVertexFind(int32_t* vertex, int32_t* next, int32_t* path) {
  // Searches only selected non-text paths, in index order, and returns the first selected vertex
  // of the first such path together with its successor and its path. When nothing is found it
  // returns 0 and leaves the outputs unset.
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t* rec = StorePathRec(p);
    if (!rec || ((uint32_t)rec[0] & TEXT_BIT) || !(rec[0] & PATH_SELECTED)) continue;
    int32_t v = rec[2];
    for (int guard = 0; v > 0 && v <= Store.vertexCount && guard <= Store.vertexCount; ++guard) {
      const int32_t* vr = StoreVertexRec(v);
      if (vr[0] > 0 && (vr[0] & VERTEX_SELECTED)) {
        *vertex = v;
        *next = vr[3];
        *path = p;
        return 1;
      }
      v = vr[3];
    }
  }
  return 0;
}

int VertexInsert(int32_t v, int32_t x, int32_t y) {
  // Appends the new record at the end of the vertex table and links it in after v. The selection
  // moves to the new vertex, so a later search finds it and repeated calls extend one chain in
  // order.
  if (v <= 0 || v > Store.vertexCount) return 0;
  if (StoreVertexLim() != 0) return 0;
  int32_t owner = StoreVertexGet(0, v) & kOwnerMask;
  if (PathVertexCount(owner) >= PATH_VERTEX_MAX) {
    HostError("Single Path Vertex Limit was Exceeded");
    return 0;
  }
  int32_t n = Store.vertexCount + 1;
  int32_t* nr = StoreVertexRec(n);
  int32_t* vr = StoreVertexRec(v);
  if (!nr || !vr) return 0;
  // The count grows only after both records are known to exist, so a failed lookup changes
  // nothing.
  Store.vertexCount = n;
  // The new vertex copies v's owner bits and flags, which keeps it in the same path.
  nr[0] = vr[0] | VERTEX_SELECTED;
  nr[1] = x;
  nr[2] = y;
  nr[3] = vr[3];
  vr[0] &= ~(int32_t)VERTEX_SELECTED;
  vr[3] = n;
  return 1;
}

int BoxAdd(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (StoreBoxLim() != 0) return 0;
  int32_t* q = StoreBoxRec(Store.boxCount + 1);
  if (!q) return 0;
  ++Store.boxCount;
  q[0] = layer & FLAG_LAYER_MASK;
  // The corners are normalised to a low and a high corner. Example: (10,5) and (2,8) are stored as
  // 2,5,10,8.
  q[1] = std::min(x1, x2);
  q[2] = std::min(y1, y2);
  q[3] = std::max(x1, x2);
  q[4] = std::max(y1, y2);
  return 1;
}

int32_t PathStart(int layer, int32_t width, int32_t x, int32_t y) {
  if (StoreVertexLim() != 0 || StorePathLim() != 0) return 0;
  int32_t p = Store.pathCount + 1, v = Store.vertexCount + 1;
  int32_t* pr = StorePathRec(p);
  int32_t* vr = StoreVertexRec(v);
  if (!pr || !vr) return 0;
  Store.pathCount = p;
  Store.vertexCount = v;
  // Both the new path and its single vertex are marked selected. The next Add therefore takes the
  // selected-vertex branch and extends this path.
  pr[0] = (layer & FLAG_LAYER_MASK) | PATH_SELECTED;
  pr[1] = width;
  pr[2] = v;
  vr[0] = p | VERTEX_SELECTED;
  vr[1] = x;
  vr[2] = y;
  vr[3] = 0;
  return p;
}

int TextAdd(int layer, int32_t size, int orient, int32_t x, int32_t y, const char* text) {
  size_t len = text ? strlen(text) : 0;
  if (len == 0) return 0;
  if (len > CMD_TEXT_MAX) {
    HostError("Text is longer than 64 Characters");
    return 0;
  }
  // One reference vertex plus one character vertex per 8 characters. Example: 20 characters need 1
  // + 3 = 4 vertices.
  int need = 1 + (int)((len + 7) / 8);
  if (StorePathLim() != 0 || StoreVertexLim() != 0) return 0;
  // A text can take several vertices at once, so the general limit check is followed by this check
  // on the whole run.
  if ((int64_t)Store.vertexCount + need > VERTEX_LIMIT) {
    HostError("Vertex Limit Exceeded");
    return 0;
  }
  int32_t p = Store.pathCount + 1, v0 = Store.vertexCount + 1;
  int32_t* pr = StorePathRec(p);
  // Fetching the last record of the run proves the whole run is addressable before any count
  // changes.
  if (!pr || !StoreVertexRec(v0 + need - 1)) return 0;
  Store.pathCount = p;
  pr[0] = (int32_t)((uint32_t)(layer & FLAG_LAYER_MASK) | TEXT_BIT | ((uint32_t)(orient & 7) << ORIENT_SHIFT));
  pr[1] = size;
  pr[2] = v0;
  for (int k = 0; k < need; ++k) {
    int32_t* vr = StoreVertexRec(v0 + k);
    if (k == 0) {
      vr[0] = p;
      vr[1] = x;
      vr[2] = y;
    } else {
      // Each character vertex packs up to 8 characters from this offset. Example: with 20
      // characters, k = 3 starts at 16 and packs the last 4.
      size_t at = (size_t)(k - 1) * 8;
      vr[0] = (int32_t)((uint32_t)p | VERTEX_CHAR);
      StoreTextPack(text + at, (int)std::min<size_t>(8, len - at), &vr[1], &vr[2]);
    }
    // The run is linked in order, and the last link is 0.
    vr[3] = k + 1 < need ? v0 + k + 1 : 0;
  }
  Store.vertexCount = v0 + need - 1;
  return 1;
}

int InstAdd(int cell, int orient, int32_t x, int32_t y) {
  const CellEntry* e = CellEntryOf(cell);
  if (!e) return 0;
  if (StoreCellLim() != 0) return 0;
  // The placed cell's rank (its low 5 bits) must be below the current cell's rank. Otherwise the
  // error names the cell and nothing is stored.
  if ((e->rank & 0x1f) >= Cell.rank) {
    char msg[96];
    snprintf(msg, sizeof msg, "Rank of Cell %s is Too High for Current Cell", e->name);
    HostError(msg);
    return 0;
  }
  int32_t* c = StoreCellRec(0, Store.instCount[0] + 1);
  if (!c) return 0;
  ++Store.instCount[0];
  c[0] = (cell & INST_CELL_MASK) | ((orient & 7) << ORIENT_SHIFT);
  c[1] = x;
  c[2] = y;
  return 1;
}

void PathDelete(int32_t p) {
  if (p <= 0 || p > Store.pathCount) return;
  int32_t nv = Store.vertexCount;
  // map gives each kept vertex its new, compacted index. drop marks the deleted path's chain; this
  // also stops the walk if the chain loops back on itself.
  std::vector<int32_t> map((size_t)nv + 1, 0);
  std::vector<char> drop((size_t)nv + 1, 0);
  int32_t v = StorePathGet(2, p);
  for (int guard = 0; v > 0 && v <= nv && !drop[v] && guard <= nv; ++guard) {
    drop[v] = 1;
    v = StoreVertexGet(3, v);
  }
  int32_t to = 0;
  // Example: with 5 vertices and a chain 2→4, map gives 1→1, 3→2 and 5→3.
  for (int32_t i = 1; i <= nv; ++i)
    if (!drop[i]) map[i] = ++to;
  // New indices never exceed old ones. Copying in ascending order therefore never overwrites a
  // record that has not yet been read.
  for (int32_t i = 1; i <= nv; ++i) {
    if (drop[i]) continue;
    int32_t* src = StoreVertexRec(i);
    int32_t rec[4] = {src[0], src[1], src[2], src[3]};
    int32_t owner = rec[0] & kOwnerMask;
    // Paths after p move down by one, so their vertices' owner bits drop by one as well.
    if (owner > p) rec[0] = (rec[0] & ~kOwnerMask) | (owner - 1);
    // A link to a dropped vertex maps to 0, because map holds 0 for dropped entries.
    rec[3] = rec[3] > 0 && rec[3] <= nv ? map[rec[3]] : 0;
    int32_t* dst = StoreVertexRec(map[i]);
    memcpy(dst, rec, sizeof rec);
  }
  Store.vertexCount = to;
  for (int32_t q = 1; q <= Store.pathCount; ++q) {
    if (q == p) continue;
    int32_t* src = StorePathRec(q);
    // Every path keeps its flags and width, and its first-vertex index goes through the same map.
    // Paths after p are copied one slot down, again in ascending order.
    int32_t rec[3] = {src[0], src[1], src[2] > 0 && src[2] <= nv ? map[src[2]] : 0};
    memcpy(StorePathRec(q > p ? q - 1 : q), rec, sizeof rec);
  }
  --Store.pathCount;
}

// --- arcs and spirals -----------------------------------------------------------

static double Trunc29(double a) { return std::trunc(a * 536870912.0) / 536870912.0; }

static int PointOk(double x, double y, int32_t* ox, int32_t* oy) {
  // Range is checked before rounding, so RoundNear only ever sees finite values inside the
  // coordinate limit.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > CMD_COORD_LIMIT || std::fabs(y) > CMD_COORD_LIMIT)
    return 0;
  *ox = RoundNear(x);
  *oy = RoundNear(y);
  return 1;
}

static int RefuseCount(int total) {
  // Always returns 0, so a caller can return it directly after the limit is reported.
  char msg[96];
  snprintf(msg, sizeof msg, "Path Vertex Count exceeds Limit of %d", PATH_VERTEX_MAX);
  HostError(msg);
  (void)total;
  return 0;
}

int ArcInsert(CmdEngineState& st, int32_t cx, int32_t cy, int32_t ex, int32_t ey, int n, int ccw) {
  int32_t s, next, path;
  if (!SelVertexFind(&s, &next, &path)) return 0;
  // n is the number of segments. This gives n - 1 points between the ends, plus the end point
  // unless the figure closes.
  n = std::abs(n);
  if (n < 1 || n > PATH_VERTEX_MAX) return 0;
  double sx = StoreVertexGet(1, s), sy = StoreVertexGet(2, s);
  // Both angles are truncated to multiples of 2^-29 so that a start and end in the same direction
  // compare exactly equal and give a full turn.
  double a0 = Trunc29(AngleOf(sx - cx, sy - cy)), a1 = Trunc29(AngleOf((double)ex - cx, (double)ey - cy));
  double r0 = std::hypot(sx - cx, sy - cy), r1 = std::hypot((double)ex - cx, (double)ey - cy);
  const double twoPi = 2 * kPi;
  double sweep;
  if (a0 == a1) {
    sweep = twoPi;
  } else {
    sweep = std::fabs(a1 - a0);
    // Example: with a0 = 0 and a1 = π/2, counter-clockwise sweeps π/2, while clockwise sweeps 2π −
    // π/2 = 3π/2.
    if ((a1 < a0 && ccw) || (a1 > a0 && !ccw)) sweep = twoPi - sweep;
  }
  std::vector<int32_t> pts;
  for (int i = 1; i < n; ++i) {
    // The radius moves linearly from the start radius to the end radius. Example: with n = 4 and i
    // = 1 it is r0 + (r1 − r0)/4, so unequal radii trace a spiral segment.
    double r = r0 + (r1 - r0) * i / n;
    double a = ccw ? a0 + sweep * i / n : a0 - sweep * i / n;
    int32_t x, y;
    if (!PointOk(cx + r * std::cos(a), cy + r * std::sin(a), &x, &y)) {
      HostError("Arc Point is Out of Range");
      return 0;
    }
    pts.push_back(x);
    pts.push_back(y);
  }
  // The end itself closes the arc unless the vertex after the insertion
  // point already lies at its start (a closed figure).
  int closes = next > 0 && StoreVertexGet(1, next) == (int32_t)sx && StoreVertexGet(2, next) == (int32_t)sy;
  if (!closes) {
    pts.push_back(ex);
    pts.push_back(ey);
  }
  int add = (int)pts.size() / 2;
  // The whole arc fits or nothing is inserted: one refusal, no change.
  if (PathVertexCount(path) + add > PATH_VERTEX_MAX) {
    HostError("Single Path Vertex Limit was Exceeded");
    return 0;
  }
  if ((int64_t)Store.vertexCount + add > VERTEX_LIMIT) {
    HostError("Vertex Limit Exceeded");
    return 0;
  }
  // Undo is saved only after every check has passed, so a refused arc leaves no undo step.
  UndoSave(st, 4, 1);
  int32_t at = s;
  // VertexInsert appends, so the newest vertex is always at vertexCount and each point goes after
  // the previous one. If an insert fails, the loop stops with the points already placed.
  for (int i = 0; i < add; ++i) {
    if (!VertexInsert(at, pts[2 * i], pts[2 * i + 1])) break;
    at = Store.vertexCount;
  }
  return 1;
}

// The spiral's points by the current settings; 0 when a point is out of
// range.
static int SpiralPoints(std::vector<int32_t>* out) {
  const MainSetupState& m = MainSetup;
  double s = m.scale;
  // Settings are multiplied by the scale. The centre is truncated, while the radii and pitch keep
  // their fractions.
  double p = std::fabs(m.arcpitch) * s, rx = std::fabs(m.xarcradius * s), ry = std::fabs(m.yarcradius * s);
  double cx = std::trunc(m.xarcctr * s), cy = std::trunc(m.yarcctr * s);
  int T = m.arcturns < 1 ? 1 : m.arcturns, n = m.turnsegs < 3 ? 3 : m.turnsegs;
  int type = m.spiraltype;
  // Types 0, 1 and 3 are circular. Types 3 and above have no pitch, and types 4 and 5 make one
  // turn.
  if (type == 0 || type == 1 || type == 3) ry = rx;
  if (type == 3 || type >= 4) p = 0;
  if (type >= 4) T = 1;
  if (!std::isfinite(p) || !std::isfinite(rx) || !std::isfinite(ry) || std::fabs(cx) > CMD_COORD_LIMIT ||
      std::fabs(cy) > CMD_COORD_LIMIT)
    return 0;
  // The point count is refused with -1 before any point is generated, which bounds the vector's
  // size. Types 4 and 5 make one turn, so only n is checked for them.
  if ((int64_t)T * n > 4 * PATH_VERTEX_MAX && type != 4 && type != 5) return -1;
  if (n > 4 * PATH_VERTEX_MAX) return -1;
  out->clear();
  double px = 0, py = 0;
  // put remembers the last point in px and py, so axis-aligned steps can reuse one coordinate. It
  // clamps into the int32 range but reports a point beyond the coordinate limit through ok, which
  // still lets the loop finish.
  auto put = [&](double x, double y) {
    px = x;
    py = y;
    out->push_back((int32_t)std::max(-2147483648.0, std::min(2147483647.0, x)));
    out->push_back((int32_t)std::max(-2147483648.0, std::min(2147483647.0, y)));
    return std::fabs(x) <= CMD_COORD_LIMIT && std::fabs(y) <= CMD_COORD_LIMIT;
  };
  auto rn = [](double v) { return (double)RoundNear(v); };
  bool ok = true;
  if (type != 5) ok &= put(cx + std::trunc(rx), cy);
  switch (type) {
    case 0: {
      // Square spiral: each turn steps up, left, down and then right out to the next radius R.
      // Example: with rx = 10, p = 2 and centre 0, the points are (10,0), (10,10), (−10,10),
      // (−10,−10), (12,−10), and so on.
      if (rx < p) rx = p;
      for (int i = 0; i < T; ++i) {
        double r = rx + i * p, R = rx + (i + 1) * p;
        ok &= put(px, rn(cy + r));
        ok &= put(rn(cx - r), py);
        ok &= put(px, rn(cy - r));
        ok &= put(rn(cx + R), py);
      }
      ok &= put(px, cy);
      break;
    }
    case 1: {
      if (rx < p) rx = p;
      for (int i = 0; i < T; ++i) {
        // Octagonal spiral: w cuts each corner of the square turn, giving eight points per turn.
        double r = rx + i * p, R = rx + (i + 1) * p, w = 0.585786 * r;
        ok &= put(px, rn(cy + r - w));
        ok &= put(rn(cx + r - w), rn(cy + r));
        ok &= put(rn(cx - r + w), rn(cy + r));
        ok &= put(rn(cx - r), rn(cy + r - w));
        ok &= put(rn(cx - r), rn(cy - r + w));
        ok &= put(rn(cx - r + w), rn(cy - r));
        ok &= put(rn(cx + R - w), rn(cy - r));
        ok &= put(rn(cx + R), rn(cy - r + w));
      }
      ok &= put(px, cy);
      break;
    }
    case 2:
      // Elliptical spiral with n points per turn. The radius grows by p over each turn (k·p/n),
      // starting from rx and ry.
      for (int k = 1; k <= T * n; ++k) {
        double t = 2 * kPi * k / n;
        ok &= put(rn(std::cos(t) * ((double)k * p / n + rx) + cx), rn(std::sin(t) * ((double)k * p / n + ry) + cy));
      }
      break;
    case 3:
      // The x/y formulas are the involute of a circle of radius rx, sampled n times per turn.
      for (int k = 1; k <= T * n; ++k) {
        double t = 2 * kPi * k / n;
        ok &= put(rn((t * std::sin(t) + std::cos(t)) * rx + cx), rn((std::sin(t) - t * std::cos(t)) * rx + cy));
      }
      break;
    case 4: {
      // A polygon of n sides whose vertices lie at odd multiples of π/n. Dividing by cos(π/n)
      // makes its edges touch the ellipse of radii rx and ry. It starts and ends at the edge
      // midpoint (cx + rx, cy).
      double c = std::cos(kPi / n);
      for (int j = 0; j < n; ++j) {
        double a = kPi / n + 2 * kPi * j / n;
        ok &= put(rn(std::cos(a) * rx / c + cx), rn(std::sin(a) * ry / c + cy));
      }
      ok &= put(cx + rx, cy);
      break;
    }
    case 5: {
      int h = n / 2;
      if (h < 1 || ry == 0) return 0;
      // Parabola y = x²/(4·ry) sampled at 2h + 1 points across a width of rx. Example: n = 6 gives
      // h = 3, d = rx/6 and x from −rx/2 to rx/2. A zero ry is refused because q divides by it.
      double d = rx / (2.0 * h), q = 1 / (4 * ry);
      ok &= put(cx - rn(h * d), cy + rn((h * d) * (h * d) * q));
      for (int i = 1 - h; i <= h; ++i) ok &= put(cx + rn(i * d), cy + rn((i * d) * (i * d) * q));
      break;
    }
    default:
      return 0;
  }
  return ok ? 1 : 0;
}

int SpiralVertexCount() {
  std::vector<int32_t> pts;
  int r = SpiralPoints(&pts);
  // A refused count becomes 1 << 20, so a caller comparing counts never takes a refusal for a
  // small spiral.
  if (r < 0) return 1 << 20;
  return (int)pts.size() / 2;
}

int SpiralMake(CmdEngineState& st) {
  std::vector<int32_t> pts;
  int r = SpiralPoints(&pts);
  int count = (int)pts.size() / 2;
  // Counts are checked before range, so a too-long spiral reports the limit even if it is also out
  // of range.
  if (r < 0 || count > PATH_VERTEX_MAX) return RefuseCount(count);
  if (r == 0 || count < 1) {
    HostError("Spiral Point is Out of Range");
    return 0;
  }
  if ((int64_t)Store.vertexCount + count > VERTEX_LIMIT) {
    HostError("Vertex Limit Exceeded");
    return 0;
  }
  if (StoreVertexLim() != 0 || StorePathLim() != 0) return 0;
  // Undo, clearing the selection and starting the path all come after every check. The path starts
  // at the first point, and the remaining points are appended in order.
  UndoSave(st, 4, 1);
  SelClearAll();
  int32_t p = PathStart(MainSetup.bplayer, MainSetup.pwidth, pts[0], pts[1]);
  if (!p) return 0;
  int32_t at = Store.vertexCount;
  for (int i = 1; i < count; ++i) {
    if (!VertexInsert(at, pts[2 * i], pts[2 * i + 1])) break;
    at = Store.vertexCount;
  }
  return 1;
}

// --- handlers -----------------------------------------------------------------

static void NoCell(CmdEngineState& st) {
  // After reporting, the running script is stopped and the command engine is restarted.
  HostError("No Cell is Present\n\nYou must Load an Existing Cell or use Load to create a New Cell");
  st.scriptStop = 1;
  CmdStart(st, 0, 0);
}

static int CellFindFn(const char* name) { return CellFind(name); }

static void ObjKindFrom(CmdEngineState& st, char* name, size_t size) {
  int cell = 0;
  int kind = ObjKindSet(name, size, CellFindFn, &cell);
  // Anything other than a cell or a path counts as a box. The typed name is kept in objname so
  // HandlerObjKindLoad can restore the kind later.
  st.objKind = kind == OBJ_CELL ? 3 : kind == OBJ_PATH ? 2 : 1;
  st.objCell = cell;
  snprintf(MainSetup.objname, sizeof MainSetup.objname, "%s", name);
}

void HandlerObjKindLoad(CmdEngineState& st) {
  // "B" is the default kind, used when no name is stored or the stored one does not fit.
  char name[CELL_NAME_SIZE + 4] = "B";
  size_t n = strlen(MainSetup.objname);
  if (n > 0 && n < sizeof name) memcpy(name, MainSetup.objname, n + 1);
  ObjKindFrom(st, name, sizeof name);
}

void HandlerObj(CmdEngineState& st) {
  char name[CELL_NAME_SIZE + 4] = "";
  if (LineArgsGiven(st)) {
    // An argument that cannot be read becomes "?", which goes through ObjKindSet like any other
    // name.
    if (!LineFirstArg(st, name, sizeof name)) snprintf(name, sizeof name, "?");
    ObjKindFrom(st, name, sizeof name);
  } else if (CmdShell.objectList && CmdShell.objectList(name, sizeof name) && name[0]) {
    ObjKindFrom(st, name, sizeof name);
  }
  CmdDone(st, st.mode);
}

// The orientation a line gives a new instance, 0 when it gives none; -1
// when it is no whole number ("abc", "1e3", "2.5" are no orientation 0, 1
// or 2).
static int ArgOrient(CmdEngineState& st) {
  char tok[CMD_LINE_SIZE];
  // No argument gives orientation 0.
  if (!LineArgsGiven(st) || !LineFirstArg(st, tok, sizeof tok)) return 0;
  long o;
  double d;
  // The 1e9 cap keeps the conversion to long in range.
  if (SettingNumber(tok, &d) != SETNUM_OK || d != std::floor(d) || std::fabs(d) > 1e9) return -1;
  o = (long)d;
  // The value is reduced into 0..7 for negatives too. Example: -3 gives ((−3 % 8) + 8) % 8 = 5,
  // and 10 gives 2.
  return (int)(((o % 8) + 8) % 8);
}

void HandlerAdd(CmdEngineState& st) {
  if (Cell.rank == 0) {
    NoCell(st);
    return;
  }
  if (st.objKind == 0) HandlerObjKindLoad(st);
  if (st.abort && View.step > 0) {
    CmdDone(st, st.mode);
    return;
  }
  int32_t v, next, path;
  // With a selected vertex, Add extends its path. The first pass seeds slot 1 with the vertex and
  // waits for point 2; the next pass inserts slot 2 after it.
  if (SelVertexFind(&v, &next, &path)) {
    if (View.step <= 1) {
      View.togs |= 0x1;
      View.slot[1].x = StoreVertexGet(1, v);
      View.slot[1].y = StoreVertexGet(2, v);
      View.step = 2;
      if (CmdShell.pane) CmdShell.pane(600, " Add (Vtx.)");
      return;
    }
    if (CmdGuardVisible(st)) {
      CmdDone(st, st.mode);
      return;
    }
    UndoSave(st, 4);
    VertexInsert(v, View.slot[2].x, View.slot[2].y);
    RedrawRequest(1);
    CmdDone(st, st.mode);
    return;
  }
  int kind = st.objKind;
  // Otherwise step 0 asks for the first point. A box also waits for a second point, while paths
  // and cells are placed on the first.
  if (View.step == 0) {
    View.togs |= 0x1;
    View.step = 1;
    const char* prompt = kind == 1 ? " Add Box (Pt.1)" : kind == 2 ? " Add (1st Vtx.)" : " Add (Cell Pt.)";
    if (CmdShell.pane) CmdShell.pane(600, prompt);
    return;
  }
  if (kind == 1 && View.step == 1) {
    View.step = 2;
    if (CmdShell.pane) CmdShell.pane(600, " Add Box (Pt.2)");
    return;
  }
  // Cell instances go through the cell guard, and other objects through the visibility guard.
  if (kind == 3 ? CmdGuardCells(st) : CmdGuardVisible(st)) {
    CmdDone(st, st.mode);
    return;
  }
  if (kind == 1) {
    if (StoreBoxLim() == 0) {
      UndoSave(st, 4);
      BoxAdd(MainSetup.bplayer, View.slot[1].x, View.slot[1].y, View.slot[2].x, View.slot[2].y);
    }
  } else if (kind == 2) {
    if (StoreVertexLim() == 0 && StorePathLim() == 0) {
      UndoSave(st, 4);
      PathStart(MainSetup.bplayer, MainSetup.pwidth, View.slot[1].x, View.slot[1].y);
    }
  } else {
    const CellEntry* e = CellEntryOf(st.objCell);
    if (e && StoreCellLim() == 0) {
      if ((e->rank & 0x1f) >= Cell.rank) {
        // This call only reports the rank error, because InstAdd returns before storing anything.
        InstAdd(st.objCell, 0, 0, 0);  // reports the rank
        st.scriptStop = 1;
      } else {
        int orient = ArgOrient(st);
        if (orient < 0) {
          HostError("Add: the Orientation is Not a Whole Number");
          st.scriptStop = 1;
        } else {
          UndoSave(st, 4);
          InstAdd(st.objCell, orient, View.slot[1].x, View.slot[1].y);
        }
      }
    }
  }
  RedrawRequest(1);
  CmdDone(st, st.mode);
}

// The text of the first text on an active layer whose reference point is
// (x, y): its path index, 0 when none.
static int32_t TextAt(int32_t x, int32_t y) {
  // Only a text's first vertex, its reference point, is compared, and only on active layers.
  for (int32_t p = 1; p <= Store.pathCount; ++p) {
    const int32_t* rec = StorePathRec(p);
    if (!rec || !((uint32_t)rec[0] & TEXT_BIT) || !LyrActiveLayerTest(rec[0] & FLAG_LAYER_MASK)) continue;
    int32_t v = rec[2];
    if (v > 0 && v <= Store.vertexCount && StoreVertexGet(1, v) == x && StoreVertexGet(2, v) == y) return p;
  }
  return 0;
}

void HandlerText(CmdEngineState& st) {
  if (Cell.rank == 0) {
    NoCell(st);
    return;
  }
  // Step 0 asks for the reference point; step 1 completes the text.
  if (View.step == 0) {
    View.togs |= 0x1;
    View.step = 1;
    if (CmdShell.pane) CmdShell.pane(600, " Text Ref. Pt.");
    CmdDone(st, 0x80);
    return;
  }
  if (st.abort || View.step != 1) {
    CmdDone(st, st.mode);
    return;
  }
  int32_t x = View.slot[1].x, y = View.slot[1].y;
  int32_t size = TextSizeRound(MainSetup.twidth);
  // The layer is clamped to 1..256.
  int layer = MainSetup.tlayer < 1 ? 1 : MainSetup.tlayer > 256 ? 256 : MainSetup.tlayer;
  int orient = 0;
  char text[CMD_LINE_SIZE + 8] = "";
  int32_t edited = 0;
  if (LineArgsGiven(st)) {
    snprintf(text, sizeof text, "%s", st.lineArgs);
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    if (n > CMD_TEXT_MAX) {
      HostError("Text is longer than 64 Characters");
      st.scriptStop = 1;
      CmdDone(st, st.mode);
      return;
    }
  } else {
    if (CmdGuardVisible(st)) {
      CmdDone(st, st.mode);
      return;
    }
    // A text already at the point is loaded into the dialog, together with its size, layer and
    // orientation, so editing keeps them.
    edited = TextAt(x, y);
    if (edited) {
      StoreTextGet(edited, text, CMD_TEXT_MAX + 1);
      int32_t f = StorePathGet(0, edited);
      size = StorePathGet(1, edited);
      layer = f & FLAG_LAYER_MASK;
      orient = (f >> ORIENT_SHIFT) & ORIENT_MASK;
    }
    // The old text stays until a new one is given: Cancel loses nothing.
    if (!CmdShell.textDialog || !CmdShell.textDialog(text, CMD_TEXT_MAX + 1)) {
      CmdDone(st, st.mode);
      return;
    }
  }
  if (!text[0]) {
    CmdDone(st, st.mode);
    return;
  }
  if (StorePathLim() == 0 && StoreVertexLim() == 0) {
    UndoSave(st, 4);
    // PathDelete renumbers the paths, and the replacement text is appended at the end as the last
    // path.
    if (edited) PathDelete(edited);
    TextAdd(layer, size, orient, x, y, text);
  }
  RedrawRequest(1);
  CmdDone(st, st.mode);
}

void HandlerArc(CmdEngineState& st) {
  if (Cell.rank == 0) {
    NoCell(st);
    return;
  }
  if (CmdGuardVisible(st)) {
    CmdDone(st, st.mode);
    return;
  }
  int32_t s, next, path;
  // Without a selected vertex, Arc makes a spiral from the dialog's settings instead.
  if (!SelVertexFind(&s, &next, &path)) {
    if (CmdShell.spiralDialog && CmdShell.spiralDialog()) SpiralMake(st);
    RedrawRequest(1);
    CmdDone(st, st.mode);
    return;
  }
  if (st.abort && View.step > 0) {
    CmdDone(st, st.mode);
    return;
  }
  // The steps run as follows: seed slot 1 with the selected vertex, take the centre into slot 2,
  // take the end into slot 3, then open the dialog.
  switch (View.step) {
    case 0:
    case 1:
      View.togs |= 0x1;
      View.slot[1].x = StoreVertexGet(1, s);
      View.slot[1].y = StoreVertexGet(2, s);
      View.step = 2;
      if (CmdShell.pane) CmdShell.pane(600, " Arc (Cntr.Pt.)");
      return;
    case 2:
      View.step = 3;
      if (CmdShell.pane) CmdShell.pane(600, " Arc (End Pt.)");
      return;
    case 3:
      break;
    default:
      CmdDone(st, st.mode);
      return;
  }
  if (CmdShell.arcDialog && CmdShell.arcDialog()) {
    int n = std::abs(MainSetup.arcsegs);
    // The direction must be exactly "cw" or "ccw". Any other value inserts nothing, but the
    // command still finishes.
    int ccw = strcmp(MainSetup.arcdir, "ccw") == 0;
    int cw = strcmp(MainSetup.arcdir, "cw") == 0;
    if (n <= PATH_VERTEX_MAX && (cw || ccw))
      ArcInsert(st, View.slot[2].x, View.slot[2].y, View.slot[3].x, View.slot[3].y, n, ccw);
  }
  RedrawRequest(1);
  CmdDone(st, st.mode);
}

// --- dialog rules ---------------------------------------------------------------

int SpiralSettingsNormalise() {
  MainSetupState& m = MainSetup;
  // An unknown type falls back to 0.
  if (m.spiraltype < 0 || m.spiraltype > 5) m.spiraltype = 0;
  // Example: 10 turns with 200 segments each gives 2000 points, so segments become 1023/10 = 102.
  if (m.arcturns > 0 && (int64_t)m.turnsegs * m.arcturns >= 1024) m.turnsegs = 1023 / m.arcturns;
  int t = m.spiraltype;
  if (t == 0 || t == 1) m.yarcradius = m.xarcradius;
  if (t == 3) {
    m.yarcradius = m.xarcradius;
    m.arcpitch = 0;
  }
  if (t == 4 || t == 5) {
    m.arcturns = 1;
    m.arcpitch = 0;
  }
  // A radius no larger than the pitch is raised to it.
  if (std::fabs(m.xarcradius) <= std::fabs(m.arcpitch)) m.xarcradius = m.arcpitch;
  if (std::fabs(m.yarcradius) <= std::fabs(m.arcpitch)) m.yarcradius = m.arcpitch;
  // Turns below 2 become 1, so 0 and negative values become 1. Segments below 4 become 3.
  if (m.arcturns < 2) m.arcturns = 1;
  if (m.turnsegs < 4) m.turnsegs = 3;
  // The result tells whether both radii are non-zero.
  return m.xarcradius != 0 && m.yarcradius != 0;
}

int ArcSegsAccept(int32_t* segs) {
  // 1024 or more is cut to 1023 and reported as not accepted.
  if (*segs >= 1024) {
    *segs = 1023;
    return 0;
  }
  return 1;
}

// Clamps to 1..24, so values below 2 give 1 and values above 23 give 24.
int NewCellRank(long n) { return n < 2 ? 1 : n > 23 ? 24 : (int)n; }
