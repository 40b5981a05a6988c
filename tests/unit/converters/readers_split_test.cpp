// Every reader that meets a figure of more points than a cell file's record
// holds (GDSII boundaries and paths, CIF polygons and wires, DXF polylines)
// writes pieces within the limit whose union is the figure: closed polygons
// for a polygon, paths joining over their joints for a path. The union is
// measured here on its own, by sampling points against the figure and the
// pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "cifin.h"
#include "convtest.h"
#include "dxfin.h"
#include "gdsbuild.h"
#include "gdsin.h"
#include "gdsiread.h"
#include "host_record.h"
#include "q7tlcrw.h"
#include "satutil.h"

namespace {

struct Pt {
  int64_t x, y;
};

// A figure as a reader's file holds it: width 0 a closed polygon (its
// closing point not repeated), above 0 a path with flush ends, below 0 one
// with ends reaching half the width past its end points.
struct Figure {
  const char* name;
  int32_t w;
  std::vector<Pt> pts;
  bool open = false;  // a polygon whose file does not repeat its first point at its end
};

// A record of a cell file: width and points.
struct Piece {
  int32_t w;
  std::vector<Pt> pts;
};

std::vector<Piece> PiecesOf(const std::string& cellText) {
  std::vector<Piece> out;
  for (const std::string& r : CellRecsParse(cellText).recs) {
    if (r[0] != 'P') continue;
    char* end;
    strtol(r.c_str() + 1, &end, 10);
    Piece p;
    p.w = (int32_t)strtol(end, &end, 10);
    long n = strtol(end, &end, 10);
    for (long k = 0; k < n; ++k) {
      int64_t x = strtoll(end, &end, 10);
      p.pts.push_back({x, strtoll(end, &end, 10)});
    }
    out.push_back(p);
  }
  return out;
}

// ---- polygons: even-odd inside, a band of a unit around the cuts ----

bool InRing(const std::vector<Pt>& ring, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Pt &a = ring[i], &b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (double)(b.x - a.x) * (y - (double)a.y) / (double)(b.y - a.y) + (double)a.x)
      in = !in;
  }
  return in;
}

double EdgeDistance(const std::vector<Pt>& ring, double x, double y) {
  double best = 1e300;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    double ax = (double)ring[j].x, ay = (double)ring[j].y, dx = (double)ring[i].x - ax, dy = (double)ring[i].y - ay;
    double len = dx * dx + dy * dy;
    double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    best = std::fmin(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

// Points of a grid over the polygon are inside it exactly when inside a
// piece; only points within a unit of a piece's edge may differ (a cut
// meets a slanted edge at the nearest grid point).
void ExpectSameGround(const Figure& f, const std::vector<Piece>& pieces, const std::string& what) {
  std::vector<std::vector<Pt>> rings;
  std::vector<Pt> lo, hi;
  for (const Piece& p : pieces) {
    EXPECT_EQ(p.w, 0) << what;
    ASSERT_GE(p.pts.size(), 4u) << what;
    bool closed = p.pts.front().x == p.pts.back().x && p.pts.front().y == p.pts.back().y;
    EXPECT_TRUE(closed) << what << ": an open piece holds no ground";
    if (!closed) continue;
    rings.emplace_back(p.pts.begin(), p.pts.end() - 1);
    Pt l = rings.back()[0], h = l;
    for (const Pt& q : rings.back()) {
      l = {std::min(l.x, q.x), std::min(l.y, q.y)};
      h = {std::max(h.x, q.x), std::max(h.y, q.y)};
    }
    lo.push_back(l);
    hi.push_back(h);
  }
  Pt l = f.pts[0], h = l;
  for (const Pt& q : f.pts) {
    l = {std::min(l.x, q.x), std::min(l.y, q.y)};
    h = {std::max(h.x, q.x), std::max(h.y, q.y)};
  }
  const int kSteps = 100;
  int inside = 0, wrong = 0;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      double x = (double)l.x + (double)(h.x - l.x) * (i + 0.013) / kSteps;
      double y = (double)l.y + (double)(h.y - l.y) * (j + 0.029) / kSteps;
      bool want = InRing(f.pts, x, y), got = false;
      for (size_t k = 0; k < rings.size() && !got; ++k)
        got = x >= (double)lo[k].x && x <= (double)hi[k].x && y >= (double)lo[k].y && y <= (double)hi[k].y &&
              InRing(rings[k], x, y);
      inside += want;
      if (want == got) continue;
      double near = 1e300;
      for (const auto& r : rings) near = std::fmin(near, EdgeDistance(r, x, y));
      if (near > 1.0) ++wrong;
    }
  EXPECT_GT(inside, 1000) << what;
  EXPECT_EQ(wrong, 0) << what << ": sample points of " << inside << " inside differ";
}

// ---- paths of right-angle turns: the ground is rectangles ----

// The rectangles of a path whose segments run along the axes and turn by
// right angles: each segment's, reaching half the width past a joint (which
// with its neighbour's fills the joint's corner, as a mitred joint does)
// and past an end only when the ends are extended.
struct RectSet {
  struct R {
    double l, b, r, t;
  };
  std::unordered_map<int64_t, std::vector<R>> cells;
  static int64_t Key(int64_t i, int64_t j) { return i * 1000003 + j; }
  void Add(const std::vector<Pt>& pts, int32_t w) {
    double h = std::abs(w) / 2.0;
    size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      const Pt &a = pts[i], &b = pts[i + 1];
      double ea = (i > 0 || w < 0) ? h : 0, eb = (i + 2 < n || w < 0) ? h : 0;
      R r;
      if (a.y == b.y) {
        r = {(double)std::min(a.x, b.x) - (a.x < b.x ? ea : eb), (double)a.y - h,
             (double)std::max(a.x, b.x) + (a.x < b.x ? eb : ea), (double)a.y + h};
      } else {
        r = {(double)a.x - h, (double)std::min(a.y, b.y) - (a.y < b.y ? ea : eb), (double)a.x + h,
             (double)std::max(a.y, b.y) + (a.y < b.y ? eb : ea)};
      }
      for (int64_t ci = (int64_t)std::floor(r.l / 32); ci <= (int64_t)std::floor(r.r / 32); ++ci)
        for (int64_t cj = (int64_t)std::floor(r.b / 32); cj <= (int64_t)std::floor(r.t / 32); ++cj)
          cells[Key(ci, cj)].push_back(r);
    }
  }
  bool Has(double x, double y) const {
    auto it = cells.find(Key((int64_t)std::floor(x / 32), (int64_t)std::floor(y / 32)));
    if (it == cells.end()) return false;
    for (const R& r : it->second)
      if (x > r.l && x < r.r && y > r.b && y < r.t) return true;
    return false;
  }
};

// Every unit square's centre near the path is covered by the pieces exactly
// when by the path (a joint's corner left open shows as uncovered centres).
void ExpectSamePathGround(const Figure& f, const std::vector<Piece>& pieces, const std::string& what) {
  RectSet want, got;
  want.Add(f.pts, f.w);
  for (const Piece& p : pieces) {
    EXPECT_EQ(p.w, f.w) << what;
    got.Add(p.pts, p.w);
  }
  int64_t m = std::abs(f.w) / 2 + 2;
  int inside = 0, wrong = 0;
  for (size_t i = 0; i + 1 < f.pts.size(); ++i) {
    const Pt &a = f.pts[i], &b = f.pts[i + 1];
    for (int64_t x = std::min(a.x, b.x) - m; x <= std::max(a.x, b.x) + m; ++x)
      for (int64_t y = std::min(a.y, b.y) - m; y <= std::max(a.y, b.y) + m; ++y) {
        bool in = want.Has(x + 0.5, y + 0.5);
        inside += in;
        if (in != got.Has(x + 0.5, y + 0.5) && ++wrong <= 3)
          ADD_FAILURE() << what << ": unit square at " << x << "," << y << (in ? " lost" : " added");
      }
  }
  EXPECT_GT(inside, 1000) << what;
  EXPECT_EQ(wrong, 0) << what;
}

// ---- the figures ----

std::vector<Pt> Disc(int n, double r) {
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i)
    v.push_back({std::llround(r * std::cos(2 * M_PI * i / n)), std::llround(r * std::sin(2 * M_PI * i / n))});
  return v;
}

std::vector<Pt> Star(int n, double r, double inner) {
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) {
    double q = i % 2 ? inner : r;
    v.push_back({std::llround(q * std::cos(2 * M_PI * i / n)), std::llround(q * std::sin(2 * M_PI * i / n))});
  }
  return v;
}

// A staircase: every point a right-angle corner, turning left and right.
std::vector<Pt> Stairs(int n) {
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) v.push_back({(i + 1) / 2 * 10, i / 2 * 10});
  return v;
}

// ---- the readers, each on one figure in a fresh folder ----

struct Result {
  int completed = 0;
  std::string cell, log;
};

std::string Num(int64_t v) { return std::to_string(v); }

// A file the reader wrote, found as the tidied path names it.
std::string ReadOut(const char* path) { return ReadAll(SatOpen(PathFix(path), "rb")); }

Result GdsRead(const Figure& f) {
  Result out;
  OwnState<GdsInState, GdsInReset> own;
  GdsInState* st = own.st;
  st->fixedNow = 1;
  snprintf(st->val[IK_CFN], GDSIN_VALLEN, "top.gds");
  WriteText("Top.ldm", "*LDM built from top.gds\n*gdslayer,datatype,tlclayer\n");
  std::vector<int32_t> xy;
  for (const Pt& p : f.pts) xy.insert(xy.end(), {(int32_t)p.x, (int32_t)p.y});
  Gds g;
  g.Lib().Begin("TOP");
  if (f.w == 0) {
    if (!f.open) xy.insert(xy.end(), {(int32_t)f.pts[0].x, (int32_t)f.pts[0].y});
    g.Boundary(1, 0, xy);
  } else {
    g.Path(1, std::abs(f.w), f.w < 0 ? 2 : 0, xy);
  }
  g.End().EndLib();
  WriteText("top.gds", g.b);
  out.completed = GdsInConvert(st);
  char text[600];
  GdsInClosing(st, out.completed, text, sizeof text);
  out.cell = ReadOut(".\\Top_files\\TOP.tlc");
  out.log = ReadOut(".\\Top_files\\GdsIn.log");
  return out;
}

Result CifRead(const Figure& f) {
  Result out;
  OwnState<CifInState, CifInReset> own;
  CifInState* st = own.st;
  st->fixedNow = 1;
  snprintf(st->val[CI_CFN], CIFIN_VALLEN, "IN.cif");
  std::string cmd = f.w == 0 ? "P" : (f.w > 0 ? "98 0;\nW " : "W ") + Num(std::abs(f.w));
  for (const Pt& p : f.pts) cmd += " " + Num(p.x) + " " + Num(p.y);
  WriteText("IN.cif", "(LAYER 1 CIF= CMF);\nDS 1 1 1;\n9 TOP;\nLCMF;\n" + cmd + ";\nDF;\nE\n");
  CifInSetupApply(st, 0);
  out.completed = CifInGo(st);
  out.cell = ReadOut(".\\Cif_files\\TOP.tlc");
  out.log = ReadText("CifIn.log");
  return out;
}

std::string G(int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; }

Result DxfRead(const Figure& f) {
  Result out;
  OwnState<DxfInState, DxfInReset> own;
  DxfInState* st = own.st;
  st->fixedNow = 1;
  snprintf(st->val[DI_DFN], DXFIN_VALLEN, "IN.dxf");
  snprintf(st->val[DI_TPH], DXFIN_VALLEN, "out");
  snprintf(st->val[DI_TFN], DXFIN_VALLEN, "out/TOP.tlc");
  snprintf(st->val[DI_LSU], DXFIN_VALLEN, "1");
  std::string poly = G(0, "POLYLINE") + G(8, "M1") + G(66, "1") + G(70, f.w == 0 ? "1" : "0");
  if (f.w) poly += G(40, Num(f.w));
  for (const Pt& p : f.pts) poly += G(0, "VERTEX") + G(8, "M1") + G(10, Num(p.x)) + G(20, Num(p.y));
  poly += G(0, "SEQEND");
  WriteText("IN.dxf", G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER") + G(0, "LAYER") +
                          G(2, "M1") + G(0, "ENDTAB") + G(0, "ENDSEC") + G(0, "SECTION") + G(2, "ENTITIES") + poly +
                          G(0, "ENDSEC") + G(0, "EOF"));
  DxfInSetupApply(st, 0);
  if (DxfInLayerScan(st) != 1) return out;
  snprintf(st->lnam[0], DXFIN_VALLEN, "1");
  DxfInLayersTake(st);
  out.completed = DxfInGo(st);
  out.cell = ReadOut("out\\TOP.tlc");
  out.log = ReadText("DxfIn.log");
  return out;
}

// The old Calma form: its polygons never repeat their first point, and
// hold at most GDSI_MAXVERTS.
Result GdsiRead(const Figure& f) {
  Result out;
  char head[64];
  snprintf(head, sizeof head, "?1040000000000100 L1 %04d", (int)f.pts.size());
  std::string poly = head;
  for (const Pt& p : f.pts) poly += Num(p.x) + "!" + Num(p.y) + "!";
  WriteText("CALMA.TXT", "!1TOP " + poly + "\x7f");
  GdsiState st;
  GdsiReset(&st);
  st.fixedNow = 1;
  char* buf = nullptr;
  size_t len = 0;
  st.con = open_memstream(&buf, &len);
  char path[600];
  snprintf(path, sizeof path, "%s/CALMA.TXT", std::filesystem::current_path().c_str());
  out.completed = GdsiRun(&st, path) == 0;
  fclose(st.con);
  out.log.assign(buf, len);
  free(buf);
  out.cell = ReadText("TOP.tlc");
  return out;
}

// A polygon encloses its ground by its format (a GDSII boundary, a CIF
// polygon, a closed DXF polyline, a Calma polygon) whether or not its file
// repeats the first point at the end, at any count of points: every reader
// writes closed polygons of the same ground.
TEST(ReadersSplit, OpenPolygonsAreClosedAtAnyCount) {
  const struct {
    const char* name;
    Result (*read)(const Figure&);
    int most;
  } readers[] = {{"GDSII", GdsRead, 8000}, {"CIF", CifRead, 8000}, {"DXF", DxfRead, 8000}, {"Calma", GdsiRead, GDSI_MAXVERTS}};
  for (const auto& r : readers)
    for (int n : {10, 1023, 1024, 1025, 2049}) {
      if (n > r.most) continue;
      Figure f = {"disc", 0, Disc(n, 100000), true};
      std::string what = std::string(r.name) + ", open disc of " + std::to_string(n) + " points";
      WorkDir dir;
      HostRecordInstall();
      Result got = r.read(f);
      HostRecordRemove();
      EXPECT_EQ(got.completed, 1) << what << "\n" << got.log;
      std::vector<Piece> pieces = PiecesOf(got.cell);
      ASSERT_GE(pieces.size(), 1u) << what;
      // The closing point makes 1,024 points one more than a record holds.
      EXPECT_EQ(pieces.size() > 1, n >= TLC_EDIT_PATH_MAX) << what;
      for (const Piece& p : pieces) EXPECT_LE(p.pts.size(), (size_t)TLC_EDIT_PATH_MAX) << what;
      ExpectSameGround(f, pieces, what);
    }
}

TEST(ReadersSplit, FiguresOverTheLimitKeepTheirGround) {
  const Figure figures[] = {
      {"disc of 1500 points", 0, Disc(1500, 100000)},
      {"star of 5000 points", 0, Star(5000, 100000, 30000)},
      {"flush path of 1500 points", 4, Stairs(1500)},
      {"extended path of 2100 points", -4, Stairs(2100)},
  };
  const struct {
    const char* name;
    Result (*read)(const Figure&);
    bool extended;  // the format has paths with extended ends
    const char* polygonNote;
    const char* pathNote;
  } readers[] = {
      {"GDSII", GdsRead, true, "Boundary of ", "Path of "},
      {"CIF", CifRead, true, "Polygon of ", "Wire of "},
      {"DXF", DxfRead, false, "Polyline Broken into Pieces in TOP", "Polyline Broken into Pieces in TOP"},
  };
  for (const auto& r : readers)
    for (const Figure& f : figures) {
      if (f.w < 0 && !r.extended) continue;
      std::string what = std::string(r.name) + ", " + f.name;
      WorkDir dir;
      HostRecordInstall();
      Result got = r.read(f);
      HostRecordRemove();
      EXPECT_EQ(got.completed, 1) << what;
      std::vector<Piece> pieces = PiecesOf(got.cell);
      ASSERT_GE(pieces.size(), 2u) << what;
      for (const Piece& p : pieces) EXPECT_LE(p.pts.size(), (size_t)TLC_EDIT_PATH_MAX) << what;
      if (f.w == 0)
        ExpectSameGround(f, pieces, what);
      else
        ExpectSamePathGround(f, pieces, what);
      EXPECT_NE(got.log.find(f.w == 0 ? r.polygonNote : r.pathNote), std::string::npos) << what << "\n" << got.log;
    }
}

}  // namespace
