#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "plot.h"
#include "satlib.h"
#include "satutil.h"

namespace {

// Plotter units per physical unit at plot scale 1: 1016 of them make an
// inch, so a micrometre is 0.04 of them and a mil 1.016.
int UnitFactor(const char* unit, double* factor) {
  if (SatStricmp(unit, "um") == 0 || SatStricmp(unit, "lam") == 0) {
    *factor = 0.04;
    return 1;
  }
  if (SatStricmp(unit, "mil") == 0 || SatStricmp(unit, "mils") == 0) {
    *factor = 1.016;
    return 2;
  }
  return 0;
}

void LineType(PlotState& st) {
  if (st.out.dash)
    PlotPutF(st, "LT%d,%.1f;", st.out.lineType, st.geom.dashLen);
  else
    PlotPut(st, "LT;");
}

void FillType(PlotState& st) {
  if (st.out.solid)
    PlotPutF(st, "PT%.1f;FT2;", st.set.pts);
  else
    PlotPutF(st, "FT3,%.2f,%d;", st.geom.fillSpacing, st.out.angle);
}

}  // namespace

int ClipUnits(PlotState& st, double v) {
  const char* text = nullptr;
  if (v > PLOT_CLIP) {
    v = PLOT_CLIP;
    text = "Too Many Plotter Units for Paper Size or Origin !\n\nPlot Units were greater than 32767\n\nUnits will "
           "be clipped to 32767";
  } else if (v < -PLOT_CLIP) {
    v = -PLOT_CLIP;
    text = "Too Many Plotter Units for Paper Size or Origin !\n\nPlot Units were less than -32767\n\nUnits will "
           "be clipped to -32767";
  } else if (!std::isfinite(v)) {
    v = 0;
  }
  if (text) {
    // One box for the first clipped value; the count goes into the final text.
    st.out.clipped++;
    if (!st.out.clipWarned) {
      st.out.clipWarned = 1;
      HostMsgBox(text, "Plot Units Clipped ...", HOST_CAP_OWN, HOST_OK);
    }
  }
  return (int)std::trunc(v);
}

int PlotGeometry(PlotState& st) {
  PlotGeom& g = st.geom;
  PlotSettings& s = st.set;
  const double u = PLOT_UNITS_PER_INCH;
  st.out.clipWarned = 0;
  g.p1x = ClipUnits(st, u * s.areaL);
  g.p1y = ClipUnits(st, u * s.areaB);
  g.p2x = ClipUnits(st, u * s.areaR);
  g.p2y = ClipUnits(st, u * s.areaT);
  double wMils = (s.areaR - s.areaL) * 1000, hMils = (s.areaT - s.areaB) * 1000;
  double aspect = hMils / wMils;
  double factor = 0.04;
  int kind = UnitFactor(st.physunit, &factor);
  if (!kind) {
    HostMsgBox("Drawing Physical Units must be \"um\", \"mil\", \"mils\" or \"lam\"", "Drawing Units", HOST_CAP_OWN,
               HOST_OK);
    g.valid = 0;
    return 1;
  }
  // Both units in thousandths of an inch of paper, so the plot is to scale.
  double R = kind == 1 ? wMils * 25.4 : wMils;
  g.unit = factor;
  double psc = SettingReal(PlotKeyName[PK_PSC], s.v[PK_PSC]);
  if (!(psc >= 1)) {
    psc = 1;
    PlotNumText(s.v[PK_PSC], PLOT_TEXT, 1, 9);
  }
  g.plotScale = psc;
  // Without database units per physical unit every window is a point and
  // every point divides by zero: refused with its own message, not as a
  // null window.
  if (!(st.scale > 0)) {
    MessageBoxPause("Drawing Scale must be Greater than 0 ... Can't Continue", HOST_CAP_ERROR, HOST_OK);
    g.valid = 0;
    return 2;
  }
  g.wl = SettingReal(PlotKeyName[PK_WLF], s.v[PK_WLF]);
  g.wb = SettingReal(PlotKeyName[PK_WBT], s.v[PK_WBT]);
  g.wr = SettingReal(PlotKeyName[PK_WRT], s.v[PK_WRT]);
  g.wt = SettingReal(PlotKeyName[PK_WTP], s.v[PK_WTP]);
  // The window comes from a settings file or a dialog as any number: in
  // database units every corner must be a 32-bit coordinate, or it is no
  // place in the drawing (and no integer at all).
  const double limit = (double)INT32_MAX / st.scale;
  for (double w : {g.wl, g.wb, g.wr, g.wt}) {
    if (!(std::fabs(w) <= limit)) {
      char text[SAT_TEXT_SIZE];
      snprintf(text, sizeof text, "Draw Window is Out of Range ... Window Must Lie within +/-%.*g %s", 9, limit,
               st.physunit);
      MessageBoxPause(text, HOST_CAP_ERROR, HOST_OK);
      g.valid = 0;
      return 2;
    }
  }
  double cx = (g.wl + g.wr) / 2, cy = (g.wb + g.wt) / 2;
  g.cxd = (int64_t)(st.scale * cx);
  g.cyd = (int64_t)(st.scale * cy);
  int iw[4] = {PlotX(st, st.scale * g.wl), PlotY(st, st.scale * g.wb), PlotX(st, st.scale * g.wr),
               PlotY(st, st.scale * g.wt)};
  if (s.rot) {
    // The quarter turn of the segments; the corners stay lower left and
    // upper right.
    g.iw[0] = -iw[3];
    g.iw[1] = iw[0];
    g.iw[2] = -iw[1];
    g.iw[3] = iw[2];
  } else {
    memcpy(g.iw, iw, sizeof iw);
  }
  int64_t dl = (int64_t)(st.scale * g.wl), db = (int64_t)(st.scale * g.wb);
  int64_t dr = (int64_t)(st.scale * g.wr), dt = (int64_t)(st.scale * g.wt);
  int null = dl == dr || db == dt;
  if (null) MessageBoxPause("Null Draw Window ... Window Must Have Area!", HOST_CAP_ERROR, HOST_OK);
  g.dl = dl < dr ? dl : dr;
  g.dr = dl < dr ? dr : dl;
  g.db = db < dt ? db : dt;
  g.dt = db < dt ? dt : db;
  double sx, sy;
  if (!s.rot) {
    sx = R / std::fabs(g.wr - g.wl);
    sy = R * aspect / std::fabs(g.wt - g.wb);
  } else {
    sx = R / std::fabs(g.wt - g.wb);
    sy = R * aspect / std::fabs(g.wr - g.wl);
  }
  g.maxScale = null ? 0 : (sx < sy ? sx : sy);
  g.minSize = (int64_t)std::fabs(s.msz * st.scale);
  g.dashLen = s.dsz / std::sqrt((s.areaR - s.areaL) * (s.areaR - s.areaL) + (s.areaT - s.areaB) * (s.areaT - s.areaB)) *
              100;
  g.fillSpacing = s.fsz * u;
  g.valid = !null;
  return null ? 2 : 0;
}

int PlotMaxScale(PlotState& st) {
  SetupApply(st);
  if (PlotGeometry(st) != 0 || !(st.geom.maxScale > 0)) return 1;
  PlotNumText(st.set.v[PK_PSC], PLOT_TEXT, st.geom.maxScale / st.set.lam, 9);
  // The geometry of the scale now shown, so P1, P2 and the spacings match it.
  PlotGeometry(st);
  return 0;
}

int PlotX(PlotState& st, double x) {
  const PlotGeom& g = st.geom;
  double v;
  if (!st.set.lowerLeft)
    v = st.set.lam * (g.plotScale * (g.unit * ((x - (double)g.cxd) / st.scale)));
  else
    v = x * (g.unit / st.scale * g.plotScale * st.set.lam);
  return ClipUnits(st, v);
}

int PlotY(PlotState& st, double y) {
  const PlotGeom& g = st.geom;
  double v;
  if (!st.set.lowerLeft)
    v = st.set.lam * (g.plotScale * (g.unit * ((y - (double)g.cyd) / st.scale)));
  else
    v = y * (g.unit / st.scale * g.plotScale * st.set.lam);
  return ClipUnits(st, v);
}

void PlotPut(PlotState& st, const char* text) {
  if (st.out.capture) {
    st.out.capture->append(text);
    return;
  }
  if (!st.out.f || st.out.failed) return;
  if (!TextPuts(st.out.f, text)) st.out.failed = 1;
}

void PlotPutF(PlotState& st, const char* fmt, ...) {
  char text[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  PlotPut(st, text);
}

namespace {

// One command of coordinates, built in place: "%.0f" through printf's
// general float conversion took a third of a large plot's time.
struct CoordText {
  char text[192];
  size_t n = 0;
  void Put(const char* t) {
    while (*t && n + 1 < sizeof text) text[n++] = *t++;
    text[n] = '\0';
  }
  // As "%.0f" writes it: to nearest, halves to even (the default rounding
  // mode, as printf), "-0" for a negative value that rounds to zero.
  void Num(double v) {
    if (!(std::fabs(v) < 1e15)) {
      char t[64];
      snprintf(t, sizeof t, "%.0f", v);
      Put(t);
      return;
    }
    double r = std::nearbyint(v);
    char t[24];
    int k = (int)sizeof t;
    t[--k] = '\0';
    long long m = (long long)r;
    unsigned long long u = m < 0 ? 0ull - (unsigned long long)m : (unsigned long long)m;
    do {
      t[--k] = (char)('0' + u % 10);
      u /= 10;
    } while (u);
    if (std::signbit(r)) t[--k] = '-';
    Put(t + k);
  }
};

// A rectangle or polygon leaves the pen down somewhere other than the end
// of the last line: the next line must lift it, even when it starts where
// that line ended, or the move to its start draws a stroke.
void PenLeftDown(PlotOut& o) { o.lastX = o.lastY = std::nan(""); }

}  // namespace

void SegmentOut(PlotState& st, int kind) {
  PlotOut& o = st.out;
  if (o.wantPen != o.pen) {
    PlotPutF(st, "SP%d;", o.wantPen);
    o.pen = o.wantPen;
  }
  double keep[4] = {o.x1, o.y1, o.x2, o.y2};
  if (st.set.rot) {
    double t = o.x1;
    o.x1 = -o.y1;
    o.y1 = t;
    t = o.x2;
    o.x2 = -o.y2;
    o.y2 = t;
  }
  double x1 = ClipUnits(st, o.x1), y1 = ClipUnits(st, o.y1);
  double x2 = ClipUnits(st, o.x2), y2 = ClipUnits(st, o.y2);
  CoordText c;
  switch (kind) {
    case SEG_LINE:
      if (x1 != o.lastX || y1 != o.lastY) PlotPut(st, "PU;");
      LineType(st);
      c.Put("PA"); c.Num(x1); c.Put(","); c.Num(y1); c.Put(";PD;PA"); c.Num(x2); c.Put(","); c.Num(y2);
      c.Put(";");
      PlotPut(st, c.text);
      o.lastX = x2;
      o.lastY = y2;
      break;
    case SEG_RECT:
      if (o.fill) {
        LineType(st);
        FillType(st);
        c.Put("PU;PA"); c.Num(x1); c.Put(","); c.Num(y1); c.Put(";PD;RA"); c.Num(x2); c.Put(","); c.Num(y2);
        c.Put(";LT;");
        PlotPut(st, c.text);
        c.n = 0;
      }
      LineType(st);
      c.Put("PU;PA"); c.Num(x1); c.Put(","); c.Num(y1); c.Put(";PD;ER"); c.Num(x2 - x1); c.Put(",");
      c.Num(y2 - y1);
      c.Put(";");
      PlotPut(st, c.text);
      PenLeftDown(o);
      break;
    case SEG_POLY_START:
      c.Put("PU;PA"); c.Num(x1); c.Put(","); c.Num(y1); c.Put(";PM0;PD"); c.Num(x2); c.Put(","); c.Num(y2);
      PlotPut(st, c.text);
      break;
    case SEG_POLY_POINT:
      c.Put(","); c.Num(x2); c.Put(","); c.Num(y2);
      PlotPut(st, c.text);
      break;
    case SEG_POLY_END:
      PlotPut(st, ";PU;PM2;");
      LineType(st);
      if (o.fill && !o.openPoly) {
        FillType(st);
        PlotPut(st, "FP;LT;");
      }
      PlotPut(st, "EP;");
      PenLeftDown(o);
      break;
    default:
      break;
  }
  o.x1 = keep[0];
  o.y1 = keep[1];
  o.x2 = keep[2];
  o.y2 = keep[3];
}

void ControlCodes(const char* text, char* out, size_t size) {
  if (!size) return;
  size_t n = 0;
  const char* p = text ? text : "";
  while (*p && n + 1 < size && n < 255) {
    if (p[0] == 'E' && p[1] == 'S' && p[2] == 'C') {
      out[n++] = 0x1B;
      p += 3;
      // The character after an escape is taken as it stands.
      if (*p && n + 1 < size && n < 255) out[n++] = *p++;
      continue;
    }
    out[n++] = *p++;
  }
  out[n] = '\0';
}

void HeaderWrite(PlotState& st) {
  char codes[PLOT_TEXT];
  if (st.set.v[PK_INI][0]) {
    ControlCodes(st.set.v[PK_INI], codes, sizeof codes);
    PlotPut(st, codes);
  }
  const PlotGeom& g = st.geom;
  PlotPutF(st, "IN;IP%d,%d,%d,%d;IW%d,%d,%d,%d;VS%.1f;SC;", g.p1x, g.p1y, g.p2x, g.p2y, g.iw[0], g.iw[1], g.iw[2],
           g.iw[3], st.set.vel);
}

void TrailerWrite(PlotState& st) {
  PlotPut(st, "PU;LT;SP0;");
  if (st.set.v[PK_FIN][0]) {
    char codes[PLOT_TEXT];
    ControlCodes(st.set.v[PK_FIN], codes, sizeof codes);
    PlotPut(st, codes);
  }
}

