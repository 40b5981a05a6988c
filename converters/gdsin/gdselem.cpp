// The conversion pass: every record read once more, elements written as
// TLC records into one cell file per structure, with the listing.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "cnvgeom.h"
#include "gdsin.h"
#include "gdsinpriv.h"
#include "host.h"
#include "q7tlcrw.h"
#include "ringsplit.h"
#include "satutil.h"

namespace {

// Writes to the listing only while one is open; with none, every listing call is silently skipped.
void Lst(GdsInState* st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Lst(GdsInState* st, const char* fmt, ...) {
  if (!st->listing) return;
  va_list ap;
  va_start(ap, fmt);
  TextVprintf(st->listing, fmt, ap);
  va_end(ap);
}

// Marks a string of odd length: a GDS record body holds an even number of bytes, so such a string
// must have been followed by a null pad byte in the record.
const char* Nul(const char* text) { return (strlen(text) & 1) ? "[NUL]" : ""; }

void Note(GdsInState* st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The text is cut to the 1199 bytes that fit, then goes to the message list through GdsInList
// rather than to the listing.
void Note(GdsInState* st, const char* fmt, ...) {
  char text[1200];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  GdsInList(st, text);
}

// The note of a path end made extended: a line for every such path, so
// joined without printf.
void EndNote(GdsInState* st, const char* type) {
  char text[1200];
  // Joined instead of formatted so that a structure name holding a percent sign is copied as it
  // stands.
  StrJoin(text, sizeof text, {type, " Path End Type ...\n\nChanged to Extended in ", st->curName});
  GdsInList(st, text);
}

// Database units to physical units, for messages only: 2500 with a tlcScale of 1000 shows as 2.5.
double Phys(GdsInState* st, int32_t v) { return (double)v / st->tlcScale; }

// Keeps each distinct layer once, in first-use order; GdsStructEnd writes this list after the cell
// header.
void LayerUse(GdsInState* st, int layer) {
  for (int i = 0; i < st->nLayers; ++i)
    if (st->layers[i] == layer) return;
  // Past 256 distinct layers, further ones are used but not listed.
  if (st->nLayers < 256) st->layers[st->nLayers++] = layer;
}

// Caps only from above; it is used for the element counts that go into 32-bit header fields.
int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (int32_t)v; }

// TLC layer of a GDS layer and datatype: the map, or the user's answer.
// 0 drops the element; -1 ends the run.
int LdmLookup(GdsInState* st, int gds, int datatype) {
  // An exact layer and datatype pair in the map wins, with no question asked.
  for (int i = 0; i < st->ldm.n; ++i)
    if (st->ldm.e[i].gds == gds && st->ldm.e[i].datatype == datatype) return st->ldm.e[i].tlc;
  // The suggestion offered to the question: datatype 0 proposes the same layer number, any other
  // datatype proposes 0. The hook may change it through the pointer.
  int tlc = datatype == 0 ? gds : 0;
  // With no question hook the answer is taken as NO.
  int answer = st->ldmAsk ? st->ldmAsk(gds, datatype, &tlc) : HOST_IDNO;
  if (answer == HOST_IDYES) {
    // A YES answer is held to 1-256 (300 becomes 256) and stored, so this pair is not asked about
    // again.
    if (tlc < 1) tlc = 1;
    if (tlc > 256) tlc = 256;
    if (!LdmMapAdd(&st->ldm, gds, datatype, tlc)) {
      char msg[80];
      snprintf(msg, sizeof msg, "Too Many Layers in LDM File (Max %d) ... Can't Continue", LDM_MAX);
      GdsFail(st, msg);
      return -1;
    }
    // Marks the map as changed since it was read.
    st->ldm.added = 1;
    return tlc;
  }
  // NO stores nothing, so the same pair is asked about again at its next element; the GDS number
  // is used directly when it fits 1-256.
  if (answer == HOST_IDNO) {
    if (gds < 1 || gds > 256) {
      Note(st, "GDS Layer %d Datatype %d has no TLC Layer ... Element Dropped in %s", gds, datatype, st->curName);
      return 0;
    }
    return gds;
  }
  // Any other answer, such as a cancel, ends the whole run.
  st->abort = 1;
  return -1;
}

// Moves point (x, y) away from (px, py) by ext along their segment.
int Extend(GdsInState* st, int32_t* x, int32_t* y, int32_t px, int32_t py, int32_t ext, int layer) {
  // The direction runs from the neighbour (px, py) to the moved point, so a positive ext lengthens
  // the segment.
  double dx = (double)*x - px, dy = (double)*y - py;
  // Two equal points give no direction: the note is written and the point stays where it was.
  if (dx == 0 && dy == 0) {
    Note(st, "Vertex Coincidence at X=%.*g Y=%.*g L=%d in %s", 9, Phys(st, *x), 9, Phys(st, *y), layer, st->curName);
    return 0;
  }
  double a = std::atan2(dy, dx);
  double mx = std::cos(a) * ext, my = std::sin(a) * ext;
  // Components are rounded away from zero, so any oblique move is at least one unit. For ext 10 at
  // 45 degrees, 7.07 becomes trunc(8.07) = 8 for each axis.
  mx = mx > 0 ? std::trunc(mx + 0.9999) : std::trunc(mx - 0.9999);
  my = my > 0 ? std::trunc(my + 0.9999) : std::trunc(my - 0.9999);
  // Exact along the axes: the rounding above is for oblique ends.
  if (dy == 0) my = 0;
  if (dx == 0) mx = 0;
  double nx = *x + mx, ny = *y + my;
  // The moved end is held to plus or minus 0x20000000, the same TLC coordinate limit the clamp
  // note reports.
  const double lim = (double)0x20000000;
  if (nx > lim) nx = lim;
  if (nx < -lim) nx = -lim;
  if (ny > lim) ny = lim;
  if (ny < -lim) ny = -lim;
  *x = (int32_t)nx;
  *y = (int32_t)ny;
  // 1 means the point moved; Boundary ignores the result, and a coincident end simply stays
  // unextended.
  return 1;
}

int IsBox(const GdsElement& e) {
  // Only a boundary of five points whose last repeats its first can be a box.
  if (e.isPath || e.n != 5 || e.x[4] != e.x[0] || e.y[4] != e.y[0]) return 0;
  // hv wants edges horizontal, vertical, horizontal, vertical; vh the reverse. Every edge must
  // have nonzero length, and with the closing point this makes an axis-aligned rectangle, e.g.
  // (0,0) (10,0) (10,5) (0,5) (0,0). Points 0 and 2 are then opposite corners.
  int hv = 1, vh = 1;
  for (int i = 0; i < 4; ++i) {
    int horiz = e.y[i + 1] == e.y[i] && e.x[i + 1] != e.x[i];
    int vert = e.x[i + 1] == e.x[i] && e.y[i + 1] != e.y[i];
    if (i % 2 == 0) {
      hv = hv && horiz;
      vh = vh && vert;
    } else {
      hv = hv && vert;
      vh = vh && horiz;
    }
  }
  return hv || vh;
}

// The magnification note is given for references only; the two STRANS bits tested here are the
// absolute flags, and no element applies them.
void GeometryNotes(GdsInState* st, const GdsElement& e, int ref) {
  if (e.clamped) Note(st, "Coordinates Held to the TLC Limit of %d in %s", 0x20000000, st->curName);
  if (ref && e.mag != 1.0) Note(st, "Magnification %g Ignored in %s", e.mag, st->curName);
  if (e.strans & 0x0006) Note(st, "Absolute Magnification or Angle Flag Ignored in %s", st->curName);
}

// A missing structure is shown as the text <<name>> on the marker layer, one physical unit tall
// (tlcScale database units).
int WriteMarker(GdsInState* st, int32_t x, int32_t y, const char* name) {
  LayerUse(st, st->mcl);
  TLCt.lyr = st->mcl;
  TLCt.size = Clamp32((int64_t)std::llround(st->tlcScale));
  TLCt.o = 0;
  TLCt.x = x;
  TLCt.y = y;
  snprintf(TLCt.text, sizeof TLCt.text, "<<%s>>", name);
  int len = (int)strlen(TLCt.text);
  // The vertex count of a text record grows by one for each 8 characters: 6 characters give 2, and
  // 9 give 3.
  TLCt.nv = (len - 1) / 8 + 2;
  WriteT();
  st->cellCount.texts += 1;
  st->cellCount.vertices += TLCt.nv;
  return 1;
}

int Reference(GdsInState* st, const GdsElement& e) {
  // Dropped with a note; returning 1 lets the pass go on.
  if (e.n < 1) {
    Note(st, "Cell Reference without Points Dropped in %s", st->curName);
    return 1;
  }
  // 0 when the structure is not in the table: every instance then becomes a marker.
  int i = GdsStructFind(st, e.sname);
  int cols = 1, rows = 1;
  if (e.kind == GE_AREF) {
    cols = e.cols;
    rows = e.rows;
    if (cols < 1 || rows < 1) {
      Note(st, "Array of %d Columns and %d Rows Dropped in %s", cols, rows, st->curName);
      return 1;
    }
    // Checked before anything is written: one record could ask for far
    // more instances than a drawing may hold.
    int64_t want = (int64_t)cols * rows;
    // Instances of a found structure count against the cell limit, while markers for a missing one
    // count against the path and text limit. Both include this cell's counts so far. A 100 x 100
    // array needs 10000 left.
    int64_t left = i ? (int64_t)AMAX - st->total.cells - st->cellCount.cells
                     : (int64_t)PMAX - st->total.paths - st->total.texts - st->cellCount.paths - st->cellCount.texts;
    if (want > left) {
      char msg[GDSIN_SNAMELEN + 120];
      snprintf(msg, sizeof msg, "Array Structure of %d x %d in %s exceeds the Drawing Limit ... Can't Continue", cols,
               rows, st->curName);
      return GdsFail(st, msg);
    }
  }
  if (!i) Note(st, "Structure %s is Missing ... Text Marker Added", e.sname);
  GeometryNotes(st, e, 1);
  int32_t cx = 0, cy = 0, rx = 0, ry = 0;
  if (e.kind == GE_AREF) {
    // An array needs its origin, the point past its last column and the point past its last row.
    if (e.n < 3) {
      Note(st, "Array Structure with %d Points Dropped in %s", e.n, st->curName);
      return 1;
    }
    if (cols > 1) {
      // The column step is the span divided by the column count, truncated toward zero: origin 0
      // with x[1] at 1000 and 4 columns steps 250.
      cx = (int32_t)(((int64_t)e.x[1] - e.x[0]) / cols);
      cy = (int32_t)(((int64_t)e.y[1] - e.y[0]) / cols);
    }
    if (rows > 1) {
      rx = (int32_t)(((int64_t)e.x[2] - e.x[0]) / rows);
      ry = (int32_t)(((int64_t)e.y[2] - e.y[0]) / rows);
    }
  }
  // Each instance becomes its own cell record, as the cell file has no arrays. Markers for a
  // missing structure all land on the origin.
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      if (!i) {
        WriteMarker(st, e.x[0], e.y[0], e.sname);
        continue;
      }
      // Worked in 64 bits so that a large step times an index cannot overflow before the clamp
      // below.
      int64_t x = (int64_t)e.x[0] + (int64_t)c * cx + (int64_t)r * rx;
      int64_t y = (int64_t)e.y[0] + (int64_t)c * cy + (int64_t)r * ry;
      tlccel& t = TLCc[0];
      snprintf(t.name, sizeof t.name, "%s", st->structs[i].cell);
      // Bit 4 holds the reflection from STRANS; the low two bits hold the quarter turns added by
      // Angle.
      t.o = e.orient & 7;
      t.x = (int32_t)(x > 0x20000000 ? 0x20000000 : x < -0x20000000 ? -0x20000000 : x);
      t.y = (int32_t)(y > 0x20000000 ? 0x20000000 : y < -0x20000000 ? -0x20000000 : y);
      t.r = 0;
      WriteC(0);
      st->cellCount.cells += 1;
    }
  if (e.kind == GE_AREF)
    Note(st, "Array Structure Found in GDS, %d x %d Stepping of %s Substituted", cols, rows,
         i ? st->structs[i].cell : e.sname);
  return 1;
}

int Text(GdsInState* st, const GdsElement& e) {
  // Texts are written only while ctx is set; otherwise they are skipped without a note.
  if (!st->ctx) return 1;
  if (e.n < 1) {
    Note(st, "Text without Points Dropped in %s", st->curName);
    return 1;
  }
  int layer = e.layer;
  if (layer < 1 || layer > 256) {
    Note(st, "Text Layer %d is out of Range 1-256 ... Text Dropped in %s", layer, st->curName);
    return 1;
  }
  if (!LyrSelTest(&st->sel, layer)) return 1;
  LayerUse(st, layer);
  int row = -1;
  // A row whose font matches is chosen first, then one whose texttype matches. Rows holding a
  // negative value take no part in either search.
  for (int k = 0; k < GDSIN_ROWS && row < 0; ++k)
    if (st->rows[k].font >= 0 && st->rows[k].font == e.font) row = k;
  for (int k = 0; k < GDSIN_ROWS && row < 0; ++k)
    if (st->rows[k].texttype >= 0 && st->rows[k].texttype == e.texttype) row = k;
  // With no match, row 0 still supplies the magnification and justification flags, but the height
  // is 15.
  const GdsTextRowIn& tr = st->rows[row < 0 ? 0 : row];
  double h = row < 0 ? 15 : tr.size;
  if (tr.mag) h = std::trunc(h * e.mag);
  // Also catches NaN from a bad magnification, since any comparison with NaN is false.
  if (!(h >= 0)) h = 0;
  if (h > 9830400) h = 9830400;
  int64_t hi = (int64_t)h;
  // Rounds to the nearest multiple of 15: 37 gives 44/15*15 = 30, and 38 gives 45.
  hi = (hi + 7) / 15 * 15;
  if (hi < 15) hi = 15;
  if (hi > 9830400) hi = 9830400;
  int64_t offset = 0;
  // With justification on, vertical value 0 moves the first line down a whole height and 1 moves
  // it down half; any other value leaves it on the point.
  if (tr.just) {
    if (e.vjust == 0) offset = -hi;
    if (e.vjust == 1) offset = -hi / 2;
  }
  if (e.clamped || (e.strans & 0x0006)) GeometryNotes(st, e, 0);
  // The chosen delimiter splits the string into lines, while the other line-end byte is dropped.
  char delim = st->delimCR ? '\r' : '\n';
  char other = st->delimCR ? '\n' : '\r';
  const char* p = e.text;
  while (*p) {
    char line[GDSIN_STRLEN + 1];
    int n = 0;
    while (*p && *p != delim) {
      unsigned char c = (unsigned char)*p++;
      if (c == (unsigned char)other) continue;
      // Other control bytes and bytes outside ASCII can't stand in a cell file.
      line[n++] = (c < 0x20 || c >= 0x7F) ? '?' : (char)c;
    }
    if (*p == delim) ++p;
    line[n] = 0;
    // An empty line writes nothing and does not move the next line down.
    if (n == 0) continue;
    // A line longer than 64 characters is cut to 64.
    if (n > 64) line[64] = 0, n = 64;
    TLCt.lyr = layer;
    TLCt.size = (int32_t)hi;
    TLCt.o = e.orient & 7;
    TLCt.x = e.x[0];
    int64_t y = (int64_t)e.y[0] + offset;
    TLCt.y = (int32_t)(y > 0x20000000 ? 0x20000000 : y < -0x20000000 ? -0x20000000 : y);
    memcpy(TLCt.text, line, (size_t)n + 1);
    TLCt.nv = (n - 1) / 8 + 2;
    WriteT();
    st->cellCount.texts += 1;
    st->cellCount.vertices += TLCt.nv;
    // Lines are spaced at 16/15 of the height: 16 units at height 15, and 32 at height 30.
    offset -= hi * 16 / 15;
  }
  return 1;
}

// A boundary over the vertex limit, written as closed polygons within it
// that together cover what it covers.
void SplitOut(GdsInState* st, const GdsElement& e, int tlc) {
  // The point count is passed along, and the count of records written comes back for the path
  // total.
  int records = WritePolygonPoints(tlc, e.xAll, e.yAll, e.nAll, &st->cellCount.vertices);
  st->cellCount.paths += records;
  Note(st, "Boundary of %d Vertices Split into %d Polygons in %s", e.nAll, records, st->curName);
}

int Boundary(GdsInState* st, GdsElement& e) {
  // A path record without vertices would not read back in a cell file.
  if (e.n < 1) {
    // A path record without vertices would not read back.
    Note(st, "%s without Points Dropped in %s", e.isPath ? "Path" : "Boundary", st->curName);
    return 1;
  }
  // A single point is dropped without a note.
  if (e.n == 1) return 1;
  int tlc = LdmLookup(st, e.layer, e.datatype);
  // -1 means the run is ending (abort or full map); 0 or an unselected layer drops only this
  // element.
  if (tlc < 0) return 0;
  if (tlc == 0 || !LyrSelTest(&st->sel, tlc)) return 1;
  LayerUse(st, tlc);
  GeometryNotes(st, e, 0);
  {
    // A boundary encloses its ground whether or not its last point is its
    // first (the writer closes it), at any count of points. A path of no
    // width is a line of the cell file, its points as they are.
    const int32_t* bx = e.nAll ? e.xAll : e.x;
    const int32_t* by = e.nAll ? e.yAll : e.y;
    // The open-figure check is made only when cop is set, and only for boundaries and paths of
    // zero width.
    if (st->cop && (!e.isPath || e.width == 0) && PolygonOpen(bx, by, e.nAll ? e.nAll : e.n))
      Note(st, "Open Poly at X=%.*g Y=%.*g L=%d in %s", 9, Phys(st, bx[0]), 9, Phys(st, by[0]), tlc, st->curName);
  }
  // Oversized boundaries are split before the box test, which would fail on them anyway.
  if (e.nAll && !e.isPath) {
    SplitOut(st, e, tlc);
    return 1;
  }
  // IsBox guarantees points 0 and 2 are opposite corners, so their minimum and maximum give the
  // box.
  if (st->cbb && IsBox(e)) {
    TLCb.lyr = tlc;
    TLCb.l = e.x[0] < e.x[2] ? e.x[0] : e.x[2];
    TLCb.b = e.y[0] < e.y[2] ? e.y[0] : e.y[2];
    TLCb.r = e.x[0] < e.x[2] ? e.x[2] : e.x[0];
    TLCb.t = e.y[0] < e.y[2] ? e.y[2] : e.y[0];
    WriteB();
    st->cellCount.boxes += 1;
    return 1;
  }
  // The sign set by PathType: the width is written negative for end types that end extended.
  int sign = e.sign;
  // A path over the vertex limit keeps all its points, to be written as
  // paths within it that join end to end.
  int32_t* px = e.nAll ? e.xAll : e.x;
  int32_t* py = e.nAll ? e.yAll : e.y;
  const int pn = e.nAll ? e.nAll : e.n;
  // Custom ends move the first and last points in place inside the element's own arrays, then the
  // path is written as flush.
  if (e.isPath && e.pathType == 4 && pn >= 2) {
    // The custom extensions become the ends themselves, so the path stays
    // flush: extending it by half its width as well would grow it.
    Extend(st, &px[0], &py[0], px[1], py[1], e.bgnExt, tlc);
    Extend(st, &px[pn - 1], &py[pn - 1], px[pn - 2], py[pn - 2], e.endExt, tlc);
    sign = 1;
  }
  if (e.nAll) {
    int records = WritePathPoints(tlc, (int32_t)(e.width * sign), px, py, pn, &st->cellCount.vertices);
    st->cellCount.paths += records;
    Note(st, "Path of %d Vertices Split into %d Paths in %s", pn, records, st->curName);
    return 1;
  }
  // A polygon within the limit may still come back as more than one record; the count returned is
  // what is added.
  if (!e.isPath) {
    st->cellCount.paths += WritePolygonPoints(tlc, e.x, e.y, e.n, &st->cellCount.vertices);
    return 1;
  }
  // A path within the vertex limit is written as one record.
  TLCp.lyr = tlc;
  TLCp.w = (int32_t)(e.width * sign);
  TLCp.nv = e.n;
  memcpy(TLCp.x, e.x, sizeof(int32_t) * (size_t)e.n);
  memcpy(TLCp.y, e.y, sizeof(int32_t) * (size_t)e.n);
  st->cellCount.paths += WriteP();
  st->cellCount.vertices += e.n;
  return 1;
}

// Types 1, 2 and 4 all become extended ends, with a note for round and custom ones. Any other type
// gets a note and falls back to flush.
void PathType(GdsInState* st, int type) {
  GdsElement& e = st->el;
  e.pathType = type;
  switch (type) {
    case 0:
      e.sign = 1;
      break;
    case 2:
      e.sign = -1;
      break;
    case 1:
      e.sign = -1;
      EndNote(st, "Round");
      break;
    case 4:
      e.sign = -1;
      EndNote(st, "Custom");
      break;
    default:
      Note(st, "Illegal Path End Type= %d in %s", type, st->curName);
      e.pathType = 0;
      e.sign = 1;
      break;
  }
}

void Angle(GdsInState* st, double a) {
  GdsElement& e = st->el;
  e.angle = a;
  // Normalised to 0-360: -90 becomes 270.
  double b = std::fmod(a, 360.0);
  if (b < 0) b += 360;
  // Within 0.1 degree of 90, 180 or 270, q quarter turns are added to the low two bits and the
  // reflection bit is kept: orient 4 plus 90 degrees gives 5.
  for (int q = 1; q <= 3; ++q)
    if (std::fabs(b - 90.0 * q) <= 0.1) {
      e.orient = (e.orient & 4) | ((e.orient + q) & 3);
      return;
    }
  // Angles within 0.1 degree of zero leave the orientation as it is, with no note.
  if (b <= 0.1 || b >= 359.9) return;
  Note(st, "Angle %g is not a Multiple of 90 ... Ignored in %s", a, st->curName);
}

// Element-level records while the structure is omitted: data dropped.
int ElementLevel(int rt) {
  // Structure and library framing records still pass through an omitted structure, so its end and
  // the next structure are still found.
  return rt >= GR_BOUNDARY && rt != GR_ENDSTR && rt != GR_STRNAME && rt != GR_BGNSTR && rt != GR_ENDLIB &&
         rt != GR_UNITS && rt != GR_LIBNAME && rt != GR_BGNLIB && rt != GR_HEADER;
}

// One record of the conversion pass; 0 ends the pass.
int ConvRecord(GdsInState* st) {
  GdsElement& e = st->el;
  // The data of an omitted element is skipped without being read or listed.
  if (st->omitted && ElementLevel(st->rt)) return GdsSkip(st);
  if (!GdsReadData(st)) return 0;
  GdsListRecord(st);
  switch (st->rt) {
    case GR_ENDLIB:
      // Only ENDLIB sets passEnded, and GdsConvertPass counts the pass as finished only when it is
      // set.
      st->passEnded = 1;
      return 0;
    case GR_BGNSTR:
      GdsProgress(st);
      return 1;
    case GR_STRNAME: {
      char name[GDSIN_SNAMELEN + 1];
      GdsString(st, name, GDSIN_SNAMELEN);
      return GdsStructStart(st, name);
    }
    case GR_ENDSTR:
      return GdsStructEnd(st);
    // A BOX record is handled like a boundary, from its XY points.
    case GR_BOUNDARY:
    case GR_BOX:
      GdsElementReset(st);
      e.kind = GE_BOUNDARY;
      return 1;
    case GR_PATH:
      GdsElementReset(st);
      e.kind = GE_BOUNDARY;
      e.isPath = 1;
      e.sign = 1;
      return 1;
    case GR_SREF:
      GdsElementReset(st);
      e.kind = GE_SREF;
      return 1;
    case GR_AREF:
      GdsElementReset(st);
      e.kind = GE_AREF;
      return 1;
    case GR_TEXT:
      GdsElementReset(st);
      e.kind = GE_TEXT;
      return 1;
    case GR_LAYER:
      e.layer = GdsReadInt2(st, 0);
      return 1;
    case GR_DATATYPE:
      e.datatype = GdsReadInt2(st, 0);
      return 1;
    case GR_TEXTTYPE:
      e.texttype = GdsReadInt2(st, 0);
      return 1;
    case GR_WIDTH: {
      // The width is stored as a magnitude; the end type alone decides the sign it is written
      // with.
      int32_t w = GdsCoord(st, GdsInt4(st, 0), &e.clamped);
      e.width = w < 0 ? -w : w;
      return 1;
    }
    case GR_BGNEXTN:
      e.bgnExt = GdsCoord(st, GdsInt4(st, 0), &e.clamped);
      return 1;
    case GR_ENDEXTN:
      e.endExt = GdsCoord(st, GdsInt4(st, 0), &e.clamped);
      return 1;
    case GR_XY: {
      // The point count comes from the record length: 4 header bytes, then 8 per pair, so a length
      // of 44 holds 5 points.
      int n = (st->rl - 4) / 8;
      e.nAll = 0;
      // Boundaries and paths up to GDSIN_XYMAX points are kept whole in xAll for splitting. Only
      // the first GDSIN_MAXPTS go into x.
      if (n > GDSIN_MAXPTS && e.kind == GE_BOUNDARY && n <= GDSIN_XYMAX) {
        // Split into polygons (a path: paths) within the limit when the
        // element ends.
        for (int i = 0; i < n; ++i) {
          e.xAll[i] = GdsCoord(st, GdsInt4(st, 2 * i), &e.clamped);
          e.yAll[i] = GdsCoord(st, GdsInt4(st, 2 * i + 1), &e.clamped);
        }
        e.nAll = n;
        n = GDSIN_MAXPTS;
      } else if (n > GDSIN_MAXPTS) {
        char msg[300];
        snprintf(msg, sizeof msg,
                 "Boundary (Path) Vertex Count %d in the GDS File equals or exceeds the %d Limit.\n\nBoundary will be "
                 "Truncated\n\nUse Shorter Sections in the Original Boundary",
                 n, GDSIN_MAXPTS);
        HostWarning(msg);
        if (st->log) TextLine(st->log, msg);
        n = GDSIN_MAXPTS;
      }
      for (int i = 0; i < n; ++i) {
        e.x[i] = GdsCoord(st, GdsInt4(st, 2 * i), &e.clamped);
        e.y[i] = GdsCoord(st, GdsInt4(st, 2 * i + 1), &e.clamped);
      }
      e.n = n;
      return 1;
    }
    case GR_ENDEL: {
      // The element is dispatched, then reset either way, so the next element starts from the
      // defaults.
      int ok = GdsElementEnd(st);
      GdsElementReset(st);
      return ok;
    }
    case GR_SNAME:
      GdsString(st, e.sname, GDSIN_SNAMELEN);
      return 1;
    case GR_COLROW:
      e.cols = GdsReadInt2(st, 0);
      e.rows = GdsReadInt2(st, 1);
      return 1;
    case GR_PRESENTATION: {
      int v = GdsReadInt2(st, 0);
      // Font is taken from bits 4-5 and vertical justification from bits 2-3; horizontal
      // justification is not kept.
      e.font = (v >> 4) & 3;
      e.vjust = (v >> 2) & 3;
      return 1;
    }
    case GR_STRING:
      GdsString(st, e.text, GDSIN_STRLEN);
      return 1;
    case GR_STRANS: {
      int v = GdsReadInt2(st, 0);
      e.strans = v;
      // Bit 15 (reflection) sets orient bit 4, which Angle leaves in place.
      if (v & 0x8000) e.orient |= 4;
      return 1;
    }
    case GR_MAG:
      e.mag = GdsReal8At(st, 0);
      return 1;
    case GR_ANGLE:
      Angle(st, GdsReal8At(st, 0));
      return 1;
    case GR_PATHTYPE:
      PathType(st, GdsReadInt2(st, 0));
      return 1;
    default:
      return 1;
  }
}

}  // namespace

// Each element starts from these defaults: layer 1, flush ends, no rotation and a magnification of
// 1.
void GdsElementReset(GdsInState* st) {
  GdsElement& e = st->el;
  e.kind = GE_NONE;
  e.nAll = 0;
  e.isPath = 0;
  e.layer = 1;
  e.datatype = 0;
  e.width = 0;
  e.sign = 1;
  e.pathType = 0;
  e.bgnExt = e.endExt = 0;
  e.orient = 0;
  e.mag = 1.0;
  e.angle = 0;
  e.strans = 0;
  e.font = e.vjust = e.texttype = 0;
  e.cols = e.rows = 1;
  e.sname[0] = 0;
  e.text[0] = 0;
  e.n = 0;
  e.clamped = 0;
}

int GdsElementEnd(GdsInState* st) {
  GdsElement& e = st->el;
  if (!st->cellOpen) return GdsFail(st, "GDS Element outside a Structure ... Can't Continue");
  // Layer 0 is replaced by the lzl setting before dispatch.
  if (e.layer == 0) e.layer = st->lzl;
  switch (e.kind) {
    case GE_BOUNDARY:
      return Boundary(st, e);
    case GE_SREF:
    case GE_AREF:
      return Reference(st, e);
    case GE_TEXT:
      return Text(st, e);
    default:
      return 1;
  }
}

int GdsStructStart(GdsInState* st, const char* name) {
  // The name is kept even for an omitted structure, so the notes still name it.
  snprintf(st->curName, sizeof st->curName, "%s", name);
  st->omitted = 0;
  for (int i = 0; i < GDSIN_OMITS; ++i)
    if (st->omit[i][0] && strcmp(st->omit[i], name) == 0) st->omitted = 1;
  if (st->omitted) return 1;
  // A structure must end before the next one begins.
  if (st->cellOpen) return GdsFail(st, "GDS Structure is not Ended before the Next ... Can't Continue");
  st->cur = GdsStructFind(st, name);
  if (!st->cur) return GdsFail(st, "GDS Structure is not in the Structure Table ... Can't Continue");
  GdsStruct& gs = st->structs[st->cur];
  // A structure is written once: the written flag stops a second definition.
  if (gs.written) {
    // A second definition would write over the cell of the first.
    Note(st, "Structure %s is Defined Again ... Second Definition Skipped", name);
    st->omitted = 1;
    return 1;
  }
  gs.written = 1;
  // Counts start again for each cell; GdsStructEnd adds them to the totals.
  st->cellCount = GdsInCounts{0, 0, 0, 0, 0};
  char text[80];
  snprintf(text, sizeof text, "%d", gs.rank);
  GdsCounter(st, 502, text);
  snprintf(text, sizeof text, "%s.tlc", gs.cell);
  GdsCounter(st, 519, text);
  // The poll may set abort from the progress dialog; then no file is created.
  GdsPoll(st, 500);
  if (st->abort) return 0;
  GdsInList(st, text);
  // Once the file exists, cellOpen makes GdsConvertPass abandon it if the pass stops before the
  // end.
  if (!SatTlcCreate(gs.cell)) return GdsFail(st, "Unable to Write TLC File ... Can't Continue");
  TlcWriter.batch = 1;  // until the header, the cell's records go through the writer alone
  st->cellOpen = 1;
  GdsElementReset(st);
  return 1;
}

static void Limits(GdsInState* st) {
  // After each cell, every total is checked against its drawing limit. Once over, the question
  // comes back after every later cell until it is declined; any answer but YES aborts.
  struct {
    int64_t v, lim;
    const char* text;
  } checks[] = {
      {st->total.boxes, BMAX, "Box Count exceeds Drawing Limit ... Continue?"},
      {st->total.paths + st->total.texts, PMAX, "Path Count exceeds Drawing Limit ... Continue?"},
      {st->total.vertices, VMAX, "Vertex Count exceeds Drawing Limit ... Continue?"},
      {st->total.cells, AMAX, "Cell Count exceeds Drawing Limit ... Continue?"},
  };
  for (auto& c : checks) {
    if (st->abort) return;
    if (c.v >= c.lim && HostMsgBox(c.text, nullptr, HOST_CAP_ERROR, HOST_YESNO) != HOST_IDYES) st->abort = 1;
  }
}

static void Resolution(GdsInState* st) {
  double d = (double)st->div;
  // a is G over div, rounded. Below 0.5 it rounds to 0 and only the too-small note is given.
  long a = std::lround(st->G / d);
  char msg[300];
  if (a == 0) {
    Note(st, "Dimension is Too Small for GDS Resolution in %s", st->curName);
  } else {
    snprintf(msg, sizeof msg, "Min Feature= %.*g%s   Scales: GDS= %.*gunits/%s  TLC= %.*gunits/%s", 9,
             (double)st->minDiv / st->G, st->unit, 9, st->G, st->unit, 9, st->tlcScale, st->unit);
    GdsCounter(st, 1001, msg);
    int64_t scale = (int64_t)st->tlcScale;
    // A note is given when the TLC scale cannot carry the smallest step, or when it is no multiple
    // of a: G 1000 with div 1 gives a = 1000, and a scale of 500 is warned.
    if (d / st->G * st->tlcScale < 0.9999 || scale % a != 0)
      Note(st, "Resolution may be Lost ...\n\nQUIL Units must be Multiple of %ld", a);
  }
  // div is reset to cap, so the next cell is measured on its own.
  st->div = st->cap;
}

int GdsStructEnd(GdsInState* st) {
  if (st->omitted) return 1;
  if (!st->cellOpen) return GdsFail(st, "GDS Structure End without its Start ... Can't Continue");
  const GdsStruct& gs = st->structs[st->cur];
  GdsInCounts& c = st->cellCount;
  snprintf(TLCh.name, sizeof TLCh.name, "%s", gs.cell);
  TLCh.scale = st->tlcScale;
  snprintf(TLCh.unit, sizeof TLCh.unit, "%s", st->unit);
  snprintf(TLCh.date, sizeof TLCh.date, "%.8s", st->date);
  snprintf(TLCh.time, sizeof TLCh.time, "%.8s", st->time);
  TLCh.rank = gs.rank;
  TLCh.l = 0;
  TLCh.b = 0;
  TLCh.r = 100;
  TLCh.t = 100;
  TLCh.nb = Clamp32(c.boxes);
  // Paths and texts share one header count.
  TLCh.np = Clamp32(c.paths + c.texts);
  TLCh.nv = Clamp32(c.vertices);
  TLCh.nc = Clamp32(c.cells);
  st->total.boxes += c.boxes;
  st->total.paths += c.paths;
  st->total.texts += c.texts;
  st->total.vertices += c.vertices;
  st->total.cells += c.cells;
  GdsInCounts& m = st->maxCount;
  if (c.boxes > m.boxes) m.boxes = c.boxes;
  if (c.paths > m.paths) m.paths = c.paths;
  if (c.texts > m.texts) m.texts = c.texts;
  if (c.vertices > m.vertices) m.vertices = c.vertices;
  if (c.cells > m.cells) m.cells = c.cells;
  if (gs.rank > st->highestRank) st->highestRank = gs.rank;
  if (st->counter) {
    const int64_t v[10] = {c.boxes, c.paths, c.texts, c.vertices, c.cells,
                           m.boxes, m.paths, m.texts, m.vertices, m.cells};
    char text[32];
    // Counters 503-507 show this cell, 509-513 show the maxima, and 508 the highest rank.
    for (int k = 0; k < 5; ++k) {
      snprintf(text, sizeof text, "%lld", (long long)v[k]);
      st->counter(503 + k, text);
      snprintf(text, sizeof text, "%lld", (long long)v[5 + k]);
      st->counter(509 + k, text);
    }
    snprintf(text, sizeof text, "%d", st->highestRank);
    st->counter(508, text);
  }
  GdsPoll(st, 50);
  if (st->log)
    TextPrintf(st->log, "%-20s%-6d%-8lld%-8lld%-8lld%-8lld%-8lld\n", "", gs.rank, (long long)c.boxes,
               (long long)c.paths, (long long)c.texts, (long long)c.vertices, (long long)c.cells);
  // The header goes first, then the layer list in the old or the new form. A failed write is
  // recorded in the writer so that the close reports it.
  WriteH();
  if (!st->omt) {
    FILE* f = TlcWriter.file;
    if (f) {
      int bad = fprintf(f, st->old ? "=L\n%d\n" : "<L>\n%d\n", st->nLayers) < 0;
      for (int i = 0; i < st->nLayers; ++i)
        if (fprintf(f, "GDS%d %d\n", st->layers[i], st->layers[i]) < 0) bad = 1;
      if (!st->old && fprintf(f, "</L>\n") < 0) bad = 1;
      if (bad) TlcWriter.failed = 1;
    }
  }
  // Cleared before the close, so a failed close is not also abandoned at the end of the pass.
  st->cellOpen = 0;
  if (!TlcWriteClose()) return GdsFail(st, "Unable to Write TLC File ... Can't Continue");
  ++st->files;
  // Resolution notes, progress and the limit questions come only after the cell file is closed.
  Resolution(st);
  GdsProgress(st);
  Limits(st);
  st->cur = 0;
  return st->abort ? 0 : 1;
}

// The current record's string up to its first null, as the listing shows
// it (str holds GDSIN_STRLEN + 1 bytes).
static void RecordText(const GdsInState* st, char* str) {
  // At most GDSIN_STRLEN bytes, and it stops at the first null.
  int n = st->rl - 4 > GDSIN_STRLEN ? GDSIN_STRLEN : st->rl - 4;
  int len = 0;
  while (len < n && st->data[len]) ++len;
  memcpy(str, st->data, (size_t)len);
  str[len] = 0;
}

void GdsListRecord(GdsInState* st) {
  if (!st->listing) return;
  // Each record's line starts with its length, type and data type in hex.
  Lst(st, "  %02X  %02X  %02X    ", st->rl, st->rt, st->dt);
  char str[GDSIN_STRLEN + 1];
  int clamped = 0;
  const GdsRecordRule* rule = GdsRecordRuleOf(st->rt);
  switch (st->rt) {
    case GR_BGNLIB:
      Lst(st, "BGNLIB ");
      for (int k = 0; k < 12; ++k) Lst(st, "%d ", GdsReadInt2(st, k));
      Lst(st, "\n");
      return;
    case GR_UNITS:
      Lst(st, "UNITS %g %g\n", GdsReal8At(st, 0), GdsReal8At(st, 1));
      return;
    case GR_LAYER:
    case GR_DATATYPE:
    case GR_TEXTTYPE:
    case GR_PATHTYPE:
      Lst(st, "%s %d\n", rule->name, GdsReadInt2(st, 0));
      return;
    default:
      break;
  }
  switch (st->rt) {
    case 0x22:
    case 0x2A:
    case 0x2B:
    case 0x2E:
    case 0x39:
    case 0x3B:
      // Records named here by their type number are listed with a leading asterisk.
      Lst(st, "*%s %d\n", rule->name, GdsReadInt2(st, 0));
      return;
    case 0x26:
      Lst(st, "*EFLAGS %02X\n", GdsReadInt2(st, 0));
      return;
    case 0x2F:
      Lst(st, "*PLEX %d\n", GdsReadInt4Raw(st, 0));
      return;
    case GR_WIDTH:
    case GR_BGNEXTN:
    case GR_ENDEXTN: {
      // Shown through the same coordinate scaling as the conversion; the clamp flag is discarded.
      int32_t v = GdsCoord(st, GdsReadInt4Raw(st, 0), &clamped);
      Lst(st, "%s %d\n", rule->name, st->rt == GR_WIDTH && v < 0 ? -v : v);
      return;
    }
    case GR_XY: {
      int n = (st->rl - 4) / 8;
      for (int i = 0; i < n; ++i)
        Lst(st, i == 0 ? "%2s%8d%8d\n" : "%18s%8d%8d\n", i == 0 ? "XY" : "",
            GdsCoord(st, GdsReadInt4Raw(st, 2 * i), &clamped), GdsCoord(st, GdsReadInt4Raw(st, 2 * i + 1), &clamped));
      if (n == 0) Lst(st, "XY\n");
      return;
    }
    case GR_COLROW:
      Lst(st, "COLROW %d %d\n", GdsReadInt2(st, 0), GdsReadInt2(st, 1));
      return;
    case GR_PRESENTATION: {
      int v = GdsReadInt2(st, 0);
      Lst(st, "PRESENTATION %02X font=%d vert=%d horz=%d\n", v, (v >> 4) & 3, (v >> 2) & 3, v & 3);
      return;
    }
    case GR_STRANS: {
      int v = GdsReadInt2(st, 0);
      Lst(st, "STRANS %02X ref=%d absmag=%d absang=%d\n", v, (v >> 15) & 1, (v >> 2) & 1, (v >> 1) & 1);
      return;
    }
    case GR_MAG:
    case GR_ANGLE:
      Lst(st, "%s %g\n", rule->name, GdsReal8At(st, 0));
      return;
    case GR_NODE:
      Lst(st, "*NODE\n");
      return;
    case 0x38:
      Lst(st, "*ENDMASKS\n");
      return;
    case GR_LIBNAME:
    case GR_STRNAME:
    case GR_STRING:
    case 0x3A: {
      RecordText(st, str);
      Lst(st, "%s %s%s\n", rule->name, str, Nul(str));
      return;
    }
    case GR_SNAME: {
      RecordText(st, str);
      Lst(st, "SNAM %s%s\n", str, Nul(str));
      return;
    }
    case 0x1F:
    case 0x20:
    case 0x23:
    case 0x2C:
    case 0x37: {
      RecordText(st, str);
      Lst(st, "*%s %s%s\n", rule->name, str, Nul(str));
      return;
    }
    default:
      // Types with no rule name are listed as unknown.
      if (rule->name)
        Lst(st, "%s\n", rule->name);
      else
        Lst(st, "??? Unknown Record Type %02X ... Check a GDSII Format Reference\n", st->rt);
      return;
  }
}

int GdsConvertPass(GdsInState* st) {
  // The pass reads the source from its start again, with element, structure and division state
  // reset.
  GdsSourceRewind(&st->src);
  st->firstHeader = 1;
  st->passEnded = 0;
  st->omitted = 0;
  st->cellOpen = 0;
  st->div = st->cap;
  GdsElementReset(st);
  while (GdsReadHeader(st)) {
    if (!ConvRecord(st)) break;
    GdsPoll(st, 0);
    if (st->abort) break;
  }
  if (st->cellOpen) {
    // A cell cut short must not pass for a whole one.
    TlcAbandon();
    st->cellOpen = 0;
  }
  // 1 only when ENDLIB was reached and nothing aborted.
  return st->passEnded && !st->abort;
}
