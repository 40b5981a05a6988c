// The word-parallel map passes against a plain pixel-by-pixel reference
// written straight from the rules of the passes, on random maps.
#include "drc_map.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "drc_oper.h"
#include "drc_state.h"
#include "host.h"
#include "host_record.h"

namespace {

// ---- pixel reference ----

struct Img {
  int w = 0, h = 0;  // h counts the three spare rows
  std::vector<unsigned char> p;
  int at(int x, int y) const {
    if (x < 0 || x >= w || y < 0 || y >= h) return 0;
    return p[(size_t)y * w + x];
  }
  void set(int x, int y, int v = 1) {
    if (x < 0 || x >= w || y < 0 || y >= h) return;
    p[(size_t)y * w + x] = (unsigned char)v;
  }
};

int W(DrcState& st) { return st.maps.mapw; }
int H(DrcState& st) { return st.maps.maph; }

Img Blank(DrcState& st) {
  Img m;
  m.w = W(st);
  m.h = H(st) + 3;
  m.p.assign((size_t)m.w * m.h, 0);
  return m;
}

Img FromMap(DrcState& st, const DrcMap& m) {
  Img r = Blank(st);
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x < W(st); ++x) r.set(x, y, MapGet(st, m, x, y));
  return r;
}

void ToMap(DrcState& st, const Img& i, const DrcMap& m) {
  MapClear(st, m);
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x < W(st); ++x) MapPut(st, m, x, y, i.at(x, y));
}

// Only the area proper is compared.
bool Same(DrcState& st, const Img& a, const Img& b) {
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x < W(st); ++x)
      if (a.at(x, y) != b.at(x, y)) {
        ADD_FAILURE() << "first difference at x=" << x << " y=" << y << " reference " << a.at(x, y);
        return false;
      }
  return true;
}

Img Noise(DrcState& st, std::mt19937& rng, double density) {
  Img m = Blank(st);
  std::bernoulli_distribution bit(density);
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x < W(st); ++x) m.set(x, y, bit(rng));
  return m;
}

Img Boxes(DrcState& st, std::mt19937& rng, int count, int maxSize) {
  Img m = Blank(st);
  std::uniform_int_distribution<int> px(-5, W(st) + 5), py(-5, H(st) + 5), sz(1, maxSize);
  for (int i = 0; i < count; ++i) {
    int x = px(rng), y = py(rng), a = sz(rng), b = sz(rng);
    for (int v = y; v < y + b && v < H(st); ++v)
      for (int u = x; u < x + a && u < W(st); ++u) m.set(u, v);
  }
  return m;
}

// Rows of `tile` repeated every 23 rows, as an array's pitch repeats them,
// started `shift` rows in; rows b0 .. b1 - 1 from `band` instead.
Img Tiled(DrcState& st, const Img& tile, int shift, const Img& band, int b0, int b1) {
  Img p = Blank(st);
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x < W(st); ++x) p.set(x, y, y >= b0 && y < b1 ? band.at(x, y) : tile.at(x, (y + shift) % 23));
  return p;
}

void RefShift(DrcState& st, Img& dst, const Img& src, int dx, int dy) {
  int y0 = dy > 0 ? 1 : 0, y1 = dy < 0 ? H(st) - 2 : H(st) - 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < W(st); ++x)
      if (src.at(x - dx, y - dy)) dst.set(x, y);
}

void RefHoleFill(DrcState& st, const Img& m, Img& w) {
  for (int y = 1; y <= H(st) - 2; ++y)
    for (int x = 0; x < W(st); ++x) {
      if (m.at(x, y)) continue;
      bool hz = m.at(x - 1, y) && m.at(x - 2, y) && m.at(x + 1, y) && m.at(x + 2, y);
      auto row = [&](int yy) { return (yy >= 0 && yy < H(st)) ? m.at(x, yy) : 0; };
      bool vt = row(y - 1) && row(y - 2) && row(y + 1) && row(y + 2);
      if (hz || vt) w.set(x, y);
    }
}

void RefContact(DrcState& st, const Img& X, const Img& Y, Img& w) {
  for (int y = 1; y <= H(st) - 2; ++y)
    for (int x = 0; x < W(st); ++x) {
      auto pat = [&](const Img& a, const Img& b) {
        bool hz = a.at(x - 1, y) && !a.at(x, y) && !b.at(x, y) && b.at(x + 1, y);
        bool vt = a.at(x, y - 1) && !a.at(x, y) && !a.at(x, y + 1) && !b.at(x, y - 1) && !b.at(x, y) &&
                  b.at(x, y + 1);
        return hz || vt;
      };
      if (pat(X, Y) || pat(Y, X)) w.set(x, y);
    }
}

struct RefRegs {
  Img R, S, W, GR, GS;
};

void RefExpand(DrcState& st, RefRegs& g, int mode, int argument, int n) {
  double t = argument + n, a = 0, b = 0;
  g.W = Blank(st);
  g.GR = g.R;
  if (mode) g.GS = g.S;
  bool first = true;
  const int od[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int dd[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
  while (a + b < t) {
    g.R = g.GR;
    if (mode) g.S = g.GS;
    if (mode == 0 && first) RefHoleFill(st, g.GR, g.W);
    first = false;
    bool ortho = b + 2 > 0.7071 * a;
    for (int i = 0; i < 4; ++i) {
      int dx = ortho ? od[i][0] : dd[i][0], dy = ortho ? od[i][1] : dd[i][1];
      RefShift(st, g.GR, g.R, dx, dy);
      if (mode == 0) {
        RefHoleFill(st, g.GR, g.W);
        continue;
      }
      RefShift(st, g.GS, g.S, dx, dy);
      if (mode == 1) {
        for (int y = 0; y < H(st); ++y)
          for (int x = 0; x < W(st); ++x)
            if (g.GR.at(x, y) && g.GS.at(x, y)) g.W.set(x, y);
      } else {
        RefContact(st, g.GR, g.GS, g.W);
      }
    }
    if (ortho) a += 2;
    else b += 2;
  }
  if (first) {
    if (mode == 0) {
      RefHoleFill(st, g.GR, g.W);
    } else {
      for (int y = 0; y < H(st); ++y)
        for (int x = 0; x < W(st); ++x) g.R.set(x, y, g.R.at(x, y) && g.S.at(x, y));
      g.W = g.R;
    }
  }
  g.R = g.W;
  g.S = g.GR;
  if (mode)
    for (int y = 0; y < H(st); ++y)
      for (int x = 0; x < W(st); ++x)
        if (g.GS.at(x, y)) g.S.set(x, y);
}

void MarkDrop(DrcState& st, Img& w, int x, int y) {
  if (x >= 0 && x < W(st) && y >= 0 && y < H(st)) w.set(x, y);
}

void RefGap(DrcState& st, const Img& p, int g, Img& w) {
  if (g <= 1) return;
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x <= W(st) - 1 - g; ++x)
      if (p.at(x, y) && !p.at(x + 1, y))
        for (int k = 1; k < g; ++k)
          if (p.at(x + 1 + k, y)) {
            MarkDrop(st, w, x + k / 2, y);
            break;
          }
  for (int x = 0; x < W(st); ++x)
    for (int y = 0; y <= H(st) - 1 - g; ++y)
      if (p.at(x, y) && !p.at(x, y + 1))
        for (int k = 1; k < g; ++k)
          if (p.at(x, y + 1 + k)) {
            MarkDrop(st, w, x, y + k / 2);
            break;
          }
}

void RefFace(DrcState& st, const Img& p, const Img& q, int g, Img& w) {
  if (g <= 0) return;
  auto scan = [&](const Img& a, const Img& b) {
    for (int y = 0; y < H(st); ++y)
      for (int x = 0; x <= W(st) - 1 - g; ++x)
        if (a.at(x, y) && !a.at(x + 1, y))
          for (int j = 0; j < g; ++j)
            if (!b.at(x + j, y) && b.at(x + j + 1, y)) {
              MarkDrop(st, w, x + j / 2, y);
              break;
            }
    for (int x = 0; x < W(st); ++x)
      for (int y = 0; y <= H(st) - 1 - g; ++y)
        if (a.at(x, y) && !a.at(x, y + 1))
          for (int j = 0; j < g; ++j)
            if (!b.at(x, y + j) && b.at(x, y + j + 1)) {
              MarkDrop(st, w, x, y + j / 2);
              break;
            }
  };
  scan(p, q);
  scan(q, p);
}

void RefSize(DrcState& st, const Img& p, int g, Img& r) {
  int J = g >= 1 ? g + 1 : 1;
  auto pin = [&](int x, int y) { return (x >= 0 && x < W(st) && y >= 0 && y < H(st)) ? p.at(x, y) : 0; };
  for (int y = 0; y < H(st); ++y)
    for (int x = 0; x <= W(st) - 1 - g; ++x)
      if (!pin(x, y) && pin(x + 1, y)) {
        int s = x + 1;
        for (int j = 1; j <= g; ++j) {
          int k = s + j - 1;
          if (!(pin(k, y) && pin(k + 1, y))) MarkDrop(st, r, k, y);
        }
        if (pin(x + 1 + J, y)) MarkDrop(st, r, x + 1 + J, y);
      }
  for (int x = 0; x < W(st); ++x)
    for (int y = 0; y <= H(st) - 1 - g; ++y)
      if (!pin(x, y) && pin(x, y + 1)) {
        int s = y + 1;
        for (int j = 1; j <= g; ++j) {
          int k = s + j - 1;
          if (!(pin(x, k) && pin(x, k + 1))) MarkDrop(st, r, x, k);
        }
        if (pin(x, y + 1 + J)) MarkDrop(st, r, x, y + 1 + J);
      }
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MapAlloc(st), 1); }
  // Map `first` saved holding (3,3) alone, map "R" (4,4) alone, then R
  // holding (9,9) and S cleared; 0 when both saves took.
  int TwoSavedMaps(const char* first) {
    MapClear(st, st.maps.R);
    MapPut(st, st.maps.R, 3, 3, 1);
    if (MapSlotStore(st, st.maps.R, first) != 0) return 1;
    MapClear(st, st.maps.R);
    MapPut(st, st.maps.R, 4, 4, 1);
    if (MapSlotStore(st, st.maps.R, "R") != 0) return 1;
    MapClear(st, st.maps.R);
    MapPut(st, st.maps.R, 9, 9, 1);
    MapClear(st, st.maps.S);
    return 0;
  }
  // GAGR of width `size` (gauge) or EXPR to target `size` of p, with S
  // holding s; with `reference`, R and S compared with the pixel reference.
  void PassOnMap(int gauge, const Img& p, const Img& s, int size, bool reference = true) {
    ToMap(st, p, st.maps.R);
    if (gauge) {
      EXPECT_EQ(DrcGauge(st, 0, size, 0), 0);
      if (!reference) return;
      Img w = Blank(st);
      RefGap(st, p, size, w);
      EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.R)));
      EXPECT_TRUE(Same(st, p, FromMap(st, st.maps.S)));
      return;
    }
    RefRegs g;
    g.R = p;
    g.S = s;
    ToMap(st, g.S, st.maps.S);
    EXPECT_EQ(DrcExpand(st, 0, size, 0), 0);
    if (!reference) return;
    RefExpand(st, g, 0, size, 0);
    EXPECT_TRUE(Same(st, g.R, FromMap(st, st.maps.R)));
    EXPECT_TRUE(Same(st, g.S, FromMap(st, st.maps.S)));
  }
  // The check's list of operator lines.
  void SetList(const std::vector<const char*>& lines) {
    st.chk.nops = (int)lines.size();
    for (int i = 0; i < st.chk.nops; ++i) std::snprintf(st.chk.op[i], sizeof st.chk.op[i], "%s", lines[i]);
  }
  DrcState st;
};

TEST_F(MapTest, BooleanOperationsEqualThePixelRule) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3; ++round) {
    Img a = Noise(st, rng, 0.5), b = Noise(st, rng, 0.3);
    struct Case {
      const char* name;
      void (*op)(const DrcState&, const DrcMap&, const DrcMap&);
      int (*pix)(int, int);
    } cases[] = {
        {"or", MapOr, [](int x, int y) { return x | y; }},
        {"and", MapAnd, [](int x, int y) { return x & y; }},
        {"xor", MapXor, [](int x, int y) { return x ^ y; }},
    };
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      ToMap(st, a, st.maps.R);
      ToMap(st, b, st.maps.S);
      c.op(st, st.maps.R, st.maps.S);
      Img want = Blank(st);
      for (int y = 0; y < H(st); ++y)
        for (int x = 0; x < W(st); ++x) want.set(x, y, c.pix(a.at(x, y), b.at(x, y)));
      EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
    }
    ToMap(st, a, st.maps.R);
    ToMap(st, b, st.maps.S);
    MapSwap(st.maps.R, st.maps.S);
    EXPECT_TRUE(Same(st, b, FromMap(st, st.maps.R)));
    EXPECT_TRUE(Same(st, a, FromMap(st, st.maps.S)));
    // NOT by the caller alone and by three threads, a range of rows each.
    for (int lanes : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "not on " << lanes << " lanes");
      DrcPoolReset(st);
      st.pool.forced = lanes;
      ASSERT_EQ(DrcPoolLanes(st), lanes);
      ToMap(st, a, st.maps.R);
      MapNot(st, st.maps.R);
      Img want = Blank(st);
      for (int y = 0; y < H(st); ++y)
        for (int x = 0; x < W(st); ++x) want.set(x, y, !a.at(x, y));
      EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
      // With the frame cleared in the same pass.
      ToMap(st, a, st.maps.R);
      MapNotEdgeClear(st, st.maps.R);
      for (int y = 0; y < H(st); ++y)
        for (int x = 0; x < W(st); ++x)
          if (x == 0 || y == 0 || x == W(st) - 1 || y == H(st) - 1) want.set(x, y, 0);
      EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R))) << "not, frame cleared";
    }
    DrcPoolReset(st);
    st.pool.forced = 0;
  }
}

TEST_F(MapTest, EdgeClearAndEmptinessTests) {
  MapClear(st, st.maps.R);
  EXPECT_EQ(MapAnySet(st, st.maps.R), 0);
  MapNot(st, st.maps.R);
  MapEdgeClear(st, st.maps.R);
  EXPECT_EQ(MapCount(st, st.maps.R), (int64_t)(W(st) - 2) * (H(st) - 2));
  EXPECT_EQ(MapGet(st, st.maps.R, 0, 5), 0);
  EXPECT_EQ(MapGet(st, st.maps.R, W(st) - 1, 5), 0);
  EXPECT_EQ(MapGet(st, st.maps.R, 5, 0), 0);
  EXPECT_EQ(MapGet(st, st.maps.R, 5, H(st) - 1), 0);
  EXPECT_EQ(MapGet(st, st.maps.R, 1, 1), 1);
  EXPECT_EQ(MapAnyClear(st, st.maps.R), 0);  // full apart from its frame
  MapPut(st, st.maps.R, 200, 100, 0);
  EXPECT_EQ(MapAnyClear(st, st.maps.R), 1);
  EXPECT_EQ(MapAnySet(st, st.maps.R), 1);
}

TEST_F(MapTest, GuardClipKeepsTheCoreOnly) {
  for (int g : {0, 1, 40, 63, 64, 65, 100}) {
    SCOPED_TRACE(g);
    MapClear(st, st.maps.R);
    MapNot(st, st.maps.R);
    EXPECT_EQ(MapGuardClip(st, st.maps.R, g), 1);
    EXPECT_EQ(MapCount(st, st.maps.R), (int64_t)(W(st) - 2 * g) * (H(st) - 2 * g));
    EXPECT_EQ(MapGet(st, st.maps.R, g, g), 1);
    EXPECT_EQ(MapGet(st, st.maps.R, W(st) - g - 1, H(st) - g - 1), 1);
    if (g > 0) {
      EXPECT_EQ(MapGet(st, st.maps.R, g - 1, g), 0);
      EXPECT_EQ(MapGet(st, st.maps.R, W(st) - g, H(st) / 2), 0);
      EXPECT_EQ(MapGet(st, st.maps.R, W(st) / 2, H(st) - g), 0);
    }
  }
  // Pixels only in the guard band: nothing remains.
  MapClear(st, st.maps.R);
  MapPut(st, st.maps.R, 39, 200, 1);
  MapPut(st, st.maps.R, 300, W(st) - 40, 1);
  EXPECT_EQ(MapGuardClip(st, st.maps.R, 40), 0);
  EXPECT_EQ(MapAnySet(st, st.maps.R), 0);
  // Random maps on one lane and split over three by rows: the pixels kept
  // and the answer the pixel rule's, a lone pixel inside found in any range.
  std::mt19937 rng(29);
  Img lone = Blank(st);
  lone.set(W(st) / 2, H(st) - 50);
  const struct {
    const char* what;
    Img p;
  } maps[] = {{"noise", Noise(st, rng, 0.01)}, {"boxes", Boxes(st, rng, 12, 30)}, {"lone", lone}};
  for (int lanes : {1, 3}) {
    DrcPoolReset(st);
    st.pool.forced = lanes;
    ASSERT_EQ(DrcPoolLanes(st), lanes);
    for (const auto& m : maps)
      for (int g : {0, 1, 40, 64, 100}) {
        SCOPED_TRACE(::testing::Message() << m.what << ", guard " << g << ", " << lanes << " lanes");
        Img want = Blank(st);
        int any = 0;
        for (int y = g; y < H(st) - g; ++y)
          for (int x = g; x < W(st) - g; ++x) {
            want.set(x, y, m.p.at(x, y));
            any |= m.p.at(x, y);
          }
        ToMap(st, m.p, st.maps.R);
        EXPECT_EQ(MapGuardClip(st, st.maps.R, g), any);
        EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
      }
  }
  DrcPoolReset(st);
  st.pool.forced = 0;
}

TEST_F(MapTest, SavedMapsByName) {
  HostRecord& rec = HostRecordInstall();
  EXPECT_EQ(MapNameTag("0"), 2);
  EXPECT_EQ(MapNameTag("-3"), 2);
  EXPECT_EQ(MapNameTag("XYZ"), 2);
  EXPECT_EQ(MapNameTag("r"), 2);
  EXPECT_EQ(MapNameTag("s"), 1);
  EXPECT_EQ(MapNameTag("41"), 43);
  MapClear(st, st.maps.R);
  MapPut(st, st.maps.R, 7, 7, 1);
  EXPECT_EQ(MapSlotStore(st, st.maps.R, "s"), 0);
  MapClear(st, st.maps.S);
  EXPECT_EQ(MapRetrieve(st, st.maps.S, "S"), 0);
  EXPECT_EQ(MapGet(st, st.maps.S, 7, 7), 1);
  // Sixteen names fill the table; a seventeenth is an error, not a silent skip.
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(MapSlotStore(st, st.maps.R, std::to_string(n).c_str()), 0);
  EXPECT_EQ(st.g.abortFlag, 0);
  EXPECT_EQ(MapSlotStore(st, st.maps.R, "99"), 1);
  EXPECT_EQ(st.g.abortFlag, 1);
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].captionKind, HOST_CAP_ERROR);
  // Overwriting a taken name still works.
  EXPECT_EQ(MapSlotStore(st, st.maps.R, "15"), 0);
  // A never-saved name, and every name after the area changes, is missing.
  EXPECT_EQ(MapRetrieve(st, st.maps.S, "99"), 1);
  MapSlotsInvalidate(st);
  EXPECT_EQ(MapRetrieve(st, st.maps.S, "S"), 1);
  HostRecordRemove();
}

TEST_F(MapTest, PushKeepsRInSAndTakesTheSavedMap) {
  HostRecordInstall();
  ASSERT_EQ(TwoSavedMaps("5"), 0);
  DrcOpParsed op = {OP_PUSH, 0, "5", 0};
  EXPECT_EQ(DrcOperatorRun(st, op), 1);
  EXPECT_EQ(MapGet(st, st.maps.S, 9, 9), 1);
  EXPECT_EQ(MapGet(st, st.maps.R, 3, 3), 1);
  EXPECT_EQ(MapGet(st, st.maps.R, 9, 9), 0);
  op = {OP_PUSHR, 0, "", 0};
  EXPECT_EQ(DrcOperatorRun(st, op), 1);
  EXPECT_EQ(MapGet(st, st.maps.S, 3, 3), 1);
  EXPECT_EQ(MapGet(st, st.maps.S, 9, 9), 0);
  EXPECT_EQ(MapGet(st, st.maps.R, 4, 4), 1);
  EXPECT_EQ(MapGet(st, st.maps.R, 3, 3), 0);
  // A name never saved: a rule error, and both maps stay as they were.
  op = {OP_PUSH, 0, "8", 0};
  EXPECT_EQ(DrcOperatorRun(st, op), -2);
  EXPECT_EQ(MapGet(st, st.maps.S, 3, 3), 1);
  EXPECT_EQ(MapGet(st, st.maps.R, 4, 4), 1);
  HostRecordRemove();
}

// A push whose map the rest of the list does not read hands R the saved
// map's storage instead of a copy; a map read again must still be whole.
TEST_F(MapTest, PushedMapsReadAgainLaterInTheListAreStillWhole) {
  HostRecordInstall();
  struct Case {
    std::vector<const char*> lines;
    int saved;  // 1 the map saved as "1", 2 the one saved as "R": what R or W must hold at the end
    bool inW;
  } cases[] = {
      {{"push,1", "notr", "push,1"}, 1, false},
      {{"push,1", "notr", "dsp,1,g,1"}, 1, true},
      {{"pushr", "notr", "retr"}, 2, false},
      {{"pushr", "notr", "pushr"}, 2, false},
      {{"push,1", "notr"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + std::string(" .. ") + c.lines.back());
    LayerMapFree(st);
    ASSERT_EQ(TwoSavedMaps("1"), 0);
    MapPut(st, st.maps.S, 7, 7, 1);
    SetList(c.lines);
    for (int i = 0; i < st.chk.nops; ++i) ASSERT_EQ(DrcOperator(st, i), 1) << c.lines[i];
    const DrcMap& m = c.inW ? st.maps.W : st.maps.R;
    if (c.saved) {
      int at = c.saved == 1 ? 3 : 4;
      EXPECT_EQ(MapCount(st, m), 1);
      EXPECT_EQ(MapGet(st, m, at, at), 1);
    } else {
      // Taken: R is the NOT of map 1, S what R was.
      EXPECT_EQ(MapGet(st, st.maps.R, 3, 3), 0);
      EXPECT_EQ(MapGet(st, st.maps.R, 4, 4), 1);
      EXPECT_EQ(MapCount(st, st.maps.S), 1);
      EXPECT_EQ(MapGet(st, st.maps.S, 9, 9), 1);
    }
  }
  st.chk.nops = 0;
  HostRecordRemove();
}

TEST_F(MapTest, ShiftsHoleFillAndContactEqualTheReference) {
  std::mt19937 rng(5);
  const int dirs[8][3] = {{DIR_E, 1, 0},   {DIR_W, -1, 0}, {DIR_N, 0, 1},   {DIR_S, 0, -1},
                          {DIR_NE, 1, 1},  {DIR_SE, 1, -1}, {DIR_NW, -1, 1}, {DIR_SW, -1, -1}};
  for (int round = 0; round < 2; ++round) {
    Img a = Noise(st, rng, round ? 0.8 : 0.4), b = Noise(st, rng, 0.5);
    for (auto& d : dirs) {
      ToMap(st, a, st.maps.R);
      ToMap(st, b, st.maps.GR);
      MapShift(st, st.maps.GR, st.maps.R, d[0]);
      Img want = b;
      RefShift(st, want, a, d[1], d[2]);
      EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.GR))) << "direction " << d[0];
    }
    ToMap(st, a, st.maps.GR);
    MapClear(st, st.maps.W);
    MapHoleFill(st, st.maps.GR);
    Img w = Blank(st);
    RefHoleFill(st, a, w);
    EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.W)));
    Img c = Noise(st, rng, 0.3), e = Noise(st, rng, 0.3);
    ToMap(st, c, st.maps.GR);
    ToMap(st, e, st.maps.GS);
    MapClear(st, st.maps.W);
    MapContactMark(st, st.maps.GR, st.maps.GS);
    w = Blank(st);
    RefContact(st, c, e, w);
    EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.W)));
  }
}

TEST_F(MapTest, ExpansionsEqualTheReference) {
  std::mt19937 rng(7);
  struct Case {
    int mode, argument, n;
  } cases[] = {{0, -1, 11}, {0, 0, 0}, {0, 2, 1}, {1, 1, 4}, {1, -3, 1}, {2, -1, 6}, {2, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " T " << c.argument + c.n);
    RefRegs g;
    g.R = Boxes(st, rng, 120, 24);
    g.S = Boxes(st, rng, 120, 24);
    ToMap(st, g.R, st.maps.R);
    ToMap(st, g.S, st.maps.S);
    EXPECT_EQ(DrcExpand(st, c.mode, c.argument, c.n), 0);
    RefExpand(st, g, c.mode, c.argument, c.n);
    EXPECT_TRUE(Same(st, g.R, FromMap(st, st.maps.R)));
    EXPECT_TRUE(Same(st, g.S, FromMap(st, st.maps.S)));
  }
}

TEST_F(MapTest, GaugesAndSizeMarkEqualTheReference) {
  std::mt19937 rng(3);
  for (int g : {-1, 0, 1, 2, 5, 12, 70, 150}) {
    SCOPED_TRACE(g);
    Img p = Boxes(st, rng, 150, 30), q = Boxes(st, rng, 150, 30);
    ToMap(st, p, st.maps.R);
    MapClear(st, st.maps.W);
    MapGapGauge(st, st.maps.R, g, st.maps.W);
    Img w = Blank(st);
    RefGap(st, p, g, w);
    EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.W))) << "gap";

    // The face gauge against a layer as dense as p, against a few small
    // boxes (most rows of the map without one: an enclosure's inner layer),
    // and a box whose run ends meet the other's first pixels at the
    // gauge's last step along the row and along the column (nothing of the
    // other between), on one lane and split over three.
    Img few = Boxes(st, rng, 8, 6), box = Blank(st), atReach = Blank(st);
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 20; ++x) box.set(x, y);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        atReach.set(20 + g - 1 + i, 12 + j);
        atReach.set(12 + j, 20 + g - 1 + i);
      }
    const struct {
      const char* what;
      const Img *a, *b;
    } pairs[] = {{"dense", &p, &q}, {"few", &p, &few}, {"at reach", &box, &atReach}};
    for (int lanes : {1, 3}) {
      DrcPoolReset(st);
      st.pool.forced = lanes;
      for (const auto& pair : pairs) {
        ToMap(st, *pair.a, st.maps.R);
        ToMap(st, *pair.b, st.maps.S);
        for (int swap = 0; swap < 2; ++swap) {
          MapClear(st, st.maps.W);
          if (swap) MapFaceGauge(st, st.maps.S, st.maps.R, g, st.maps.W);
          else MapFaceGauge(st, st.maps.R, st.maps.S, g, st.maps.W);
          w = Blank(st);
          if (swap) RefFace(st, *pair.b, *pair.a, g, w);
          else RefFace(st, *pair.a, *pair.b, g, w);
          EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.W)))
              << "face, " << pair.what << (swap ? " swapped, " : ", ") << lanes << " lanes";
        }
        // GAGRS: R the marks (W's old pixels gone), S the two layers.
        ToMap(st, *pair.a, st.maps.R);
        ToMap(st, *pair.b, st.maps.S);
        ToMap(st, Noise(st, rng, 0.5), st.maps.W);
        EXPECT_EQ(DrcGauge(st, 1, g, 0), 0);
        w = Blank(st);
        RefFace(st, *pair.a, *pair.b, g, w);
        EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.R))) << "gagrs, " << pair.what << ", " << lanes << " lanes";
        Img both = Blank(st);
        for (int y = 0; y < H(st); ++y)
          for (int x = 0; x < W(st); ++x) both.set(x, y, pair.a->at(x, y) | pair.b->at(x, y));
        EXPECT_TRUE(Same(st, both, FromMap(st, st.maps.S))) << "gagrs, " << pair.what << ", " << lanes << " lanes";
      }
    }
    DrcPoolReset(st);
    st.pool.forced = 0;

    ToMap(st, p, st.maps.W);
    MapClear(st, st.maps.R);
    MapSizeMark(st, st.maps.W, g);
    Img r = Blank(st);
    RefSize(st, p, g, r);
    EXPECT_TRUE(Same(st, r, FromMap(st, st.maps.R))) << "size";
  }
}

// Rows that repeat (an array's pitch) are worked out once and copied: the
// result must still be the reference's, near the map's top and bottom, around
// a band that breaks the repetition, and after it.
TEST_F(MapTest, RepeatedRowsGiveTheReferenceResults) {
  std::mt19937 rng(13);
  Img tile = Boxes(st, rng, 90, 9), odd = Boxes(st, rng, 150, 20);
  Img p = Tiled(st, tile, 0, odd, 150, 160);
  for (int t : {1, 4, 10, 17}) {
    SCOPED_TRACE(::testing::Message() << "EXPR T " << t);
    RefRegs g;
    g.R = p;
    g.S = odd;
    ToMap(st, g.R, st.maps.R);
    ToMap(st, g.S, st.maps.S);
    int64_t before = st.maps.stackedPasses;
    EXPECT_EQ(DrcExpand(st, 0, t, 0), 0);
    EXPECT_EQ(st.maps.stackedPasses, before + 1);
    RefExpand(st, g, 0, t, 0);
    EXPECT_TRUE(Same(st, g.R, FromMap(st, st.maps.R)));
    EXPECT_TRUE(Same(st, g.S, FromMap(st, st.maps.S)));
  }
  for (int gw : {2, 5, 12}) {
    SCOPED_TRACE(::testing::Message() << "GAGR " << gw);
    ToMap(st, p, st.maps.R);
    int64_t before = st.maps.stackedPasses;
    EXPECT_EQ(DrcGauge(st, 0, gw, 0), 0);
    EXPECT_EQ(st.maps.stackedPasses, before + 1);
    Img w = Blank(st);
    RefGap(st, p, gw, w);
    EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.R)));
    EXPECT_TRUE(Same(st, p, FromMap(st, st.maps.S)));
  }
}

// Repeated rows worked out in bands on several lanes (EXPR where nothing
// reads its grown map, GAGR): the marks the reference's.
TEST_F(MapTest, RepeatedRowsOnSeveralLanesGiveTheReferenceMarks) {
  std::mt19937 rng(31);
  Img tile = Boxes(st, rng, 90, 9), odd = Boxes(st, rng, 150, 20);
  Img p = Tiled(st, tile, 0, odd, 100, 220);
  st.x.sUnread = 1;
  for (int lanes : {2, 3}) {
    DrcPoolReset(st);
    st.pool.forced = lanes;
    for (int t : {1, 4, 10}) {
      SCOPED_TRACE(::testing::Message() << "EXPR T " << t << ", " << lanes << " lanes");
      MapRowCacheClear(st);
      RefRegs g;
      g.R = p;
      g.S = odd;
      ToMap(st, g.R, st.maps.R);
      ToMap(st, g.S, st.maps.S);
      const int64_t stacked = st.maps.stackedPasses, banded = st.maps.bandPasses;
      EXPECT_EQ(DrcExpand(st, 0, t, 0), 0);
      EXPECT_EQ(st.maps.stackedPasses, stacked + 1);
      EXPECT_GT(st.maps.bandPasses, banded);
      RefExpand(st, g, 0, t, 0);
      EXPECT_TRUE(Same(st, g.R, FromMap(st, st.maps.R)));
    }
    for (int gw : {2, 5, 8}) {
      SCOPED_TRACE(::testing::Message() << "GAGR " << gw << ", " << lanes << " lanes");
      MapRowCacheClear(st);
      ToMap(st, p, st.maps.R);
      const int64_t stacked = st.maps.stackedPasses, banded = st.maps.bandPasses;
      EXPECT_EQ(DrcGauge(st, 0, gw, 0), 0);
      EXPECT_EQ(st.maps.stackedPasses, stacked + 1);
      EXPECT_GT(st.maps.bandPasses, banded);
      Img w = Blank(st);
      RefGap(st, p, gw, w);
      EXPECT_TRUE(Same(st, w, FromMap(st, st.maps.R)));
      EXPECT_TRUE(Same(st, p, FromMap(st, st.maps.S)));
    }
  }
  st.x.sUnread = 0;
  DrcPoolReset(st);
  st.pool.forced = 0;
}

// Results kept from one area serve the next, whose rows are the same rows
// at other heights; another target or width, or rows never seen, are worked
// out afresh. Each call is checked against the reference.
TEST_F(MapTest, RowsKeptFromAnEarlierMapGiveTheReferenceResults) {
  std::mt19937 rng(17);
  Img tile = Boxes(st, rng, 90, 9), odd = Boxes(st, rng, 150, 20);
  struct Case {
    int gauge;  // 0 EXPR with target `size`, 1 GAGR with width `size`
    int size, shift;
    bool band, kept;  // a band of rows never seen before; some rows taken from the kept ones
  } cases[] = {
      {0, 10, 0, false, false}, {0, 10, 5, false, true}, {0, 10, 11, true, true}, {0, 4, 5, false, false},
      {1, 7, 0, false, false},  {1, 7, 9, true, true},   {1, 12, 9, false, false},
  };
  MapRowCacheClear(st);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.gauge ? "GAGR " : "EXPR ") << c.size << " shift " << c.shift);
    Img p = Tiled(st, tile, c.shift, odd, 100, c.band ? 112 : 100);
    int64_t hits = st.maps.rowCache[c.gauge].hits;
    PassOnMap(c.gauge, p, odd, c.size);
    EXPECT_EQ(st.maps.rowCache[c.gauge].hits > hits, c.kept);
  }
}

// Maps whose rows differ everywhere stop being planned after a few, but not
// while rows are kept from earlier maps or for another target or width, and
// a map that repeats is planned again within a round of skips. Every result
// is the reference's either way.
TEST_F(MapTest, PlanningPausedAfterPlainMapsResumes) {
  std::mt19937 rng(23);
  Img tile = Boxes(st, rng, 90, 9), odd = Boxes(st, rng, 150, 20);
  struct Kind {
    int gauge, size, other;  // GAGR or EXPR; its width or target, and another
  } kinds[] = {{0, 10, 4}, {1, 7, 12}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.gauge ? "GAGR" : "EXPR");
    // Runs the pass on p; whether it was planned (stacked).
    auto run = [&](const Img& p, int size, bool reference) {
      int64_t stacked = st.maps.stackedPasses;
      PassOnMap(k.gauge, p, odd, size, reference);
      return st.maps.stackedPasses > stacked;
    };
    auto plainMaps = [&](int n) {
      for (int i = 0; i < n; ++i) EXPECT_FALSE(run(Noise(st, rng, 0.5), k.size, i == 0));
    };
    MapRowCacheClear(st);
    EXPECT_TRUE(run(Tiled(st, tile, 0, odd, 0, 0), k.size, true));
    plainMaps(DRC_PLAN_TRIES + 1);
    // Rows kept from the first map: still planned, and some taken.
    int64_t hits = st.maps.rowCache[k.gauge].hits;
    EXPECT_TRUE(run(Tiled(st, tile, 5, odd, 0, 0), k.size, true));
    EXPECT_GT(st.maps.rowCache[k.gauge].hits, hits);

    MapRowCacheClear(st);
    int64_t skipped = st.maps.plansSkipped;
    plainMaps(DRC_PLAN_TRIES + 1);
    EXPECT_EQ(st.maps.plansSkipped, skipped + 1);
    // Another target or width is another cache: planned.
    EXPECT_TRUE(run(Tiled(st, tile, 3, odd, 0, 0), k.other, true));
    MapRowCacheClear(st);
    plainMaps(DRC_PLAN_TRIES);
    int tries = 0;
    bool planned = false;
    while (!planned && tries < 2 * DRC_PLAN_EVERY) {
      ++tries;
      planned = run(Tiled(st, tile, tries, odd, 0, 0), k.size, tries == 1 || tries == DRC_PLAN_EVERY);
    }
    EXPECT_EQ(tries, DRC_PLAN_EVERY);
    // Planned once, the next repeating map is planned at once.
    EXPECT_TRUE(run(Tiled(st, tile, 1, odd, 0, 0), k.size, true));
  }
}

// EXPR leaves S unmade only where nothing reads it before it is written:
// a list reading S after it, or beginning with a read of S (which the next
// area's list makes of what this one left), still gets the grown map.
TEST_F(MapTest, GrownMapIsMadeWhereTheListReadsIt) {
  HostRecordInstall();
  std::mt19937 rng(19);
  Img tile = Boxes(st, rng, 90, 9);
  Img p = Tiled(st, tile, 0, tile, 0, 0);
  struct Case {
    std::vector<const char*> lines;
    int expr;       // the line of the EXPR
    bool grownInS;  // after the EXPR, S must hold the grown map
  } cases[] = {
      {{"expr", "swprs"}, 0, true},
      {{"expr", "testr", "orrs"}, 0, true},
      {{"orrs", "expr", "jrc"}, 1, true},
      {{"orrs", "expr"}, 1, true},
      {{"expr", "dsps,g,1"}, 0, true},
      {{"expr", "testr", "gagr"}, 0, false},
  };
  st.x.geo.N = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + std::string(" .. ") + c.lines.back());
    SetList(c.lines);
    RefRegs g;
    g.R = p;
    g.S = Blank(st);
    ToMap(st, g.R, st.maps.R);
    ToMap(st, g.S, st.maps.S);
    ASSERT_EQ(DrcOperator(st, c.expr), 1);
    RefExpand(st, g, 0, 0, 10);
    EXPECT_TRUE(Same(st, g.R, FromMap(st, st.maps.R)));
    if (c.grownInS) {
      EXPECT_TRUE(Same(st, g.S, FromMap(st, st.maps.S)));
    }
  }
  st.x.geo.N = 0;
  st.chk.nops = 0;
  HostRecordRemove();
}

// Rounds of growth for the target t, as EXPR counts them.
int Rounds(double t) {
  int n = 0;
  for (double a = 0, b = 0; a + b < t; ++n) {
    if (b + 2 > 0.7071 * a) a += 2;
    else b += 2;
  }
  return n;
}

// A band of width 3 along the diagonal: every row differs from every other
// (no row repeats to be planned) and, alone, it holds no gap for a growth
// or gauge to mark.
void Diagonal(DrcState& st, Img& m) {
  for (int y = 0; y < H(st); ++y)
    for (int x = y + 20; x < y + 23; ++x) m.set(x, y);
}

// Two 6 x 6 squares 2 pixels apart, side by side or one above the other,
// the first's lower left corner at (x, y): EXPR,4 and GAGR,5 mark the gap.
void SquaresPair(Img& m, int x, int y, bool vertical) {
  for (int v = 0; v < 6; ++v)
    for (int u = 0; u < 6; ++u) {
      m.set(x + u, y + v);
      if (vertical) m.set(x + u, y + v + 8);
      else m.set(x + u + 8, y + v);
    }
}

// The marks of the whole map: GAGR,5 or EXPR,4 of p.
Img PairMarks(DrcState& st, const Img& p, bool gauge) {
  Img want = Blank(st);
  if (gauge) {
    RefGap(st, p, 5, want);
    return want;
  }
  RefRegs g;
  g.R = p;
  g.S = Blank(st);
  RefExpand(st, g, 0, 4, 0);
  return g.R;
}

// Whether w holds a mark inside the guard band, as TESTR looks.
bool MarkInside(DrcState& st, const Img& w, int guard) {
  for (int y = guard; y < H(st) - guard; ++y)
    for (int x = guard; x < W(st) - guard; ++x)
      if (w.at(x, y)) return true;
  return false;
}

// Growth and gauge worked out a band of rows at a time for TESTR give the
// whole map's results where no mark lies inside the guard band (here none
// can: the band is wider than the map): with short bands (many band edges)
// and the default ones, with bands clear throughout and their reach busy, up
// to the largest reach the bands take (and one past it, the whole map at
// once).
TEST_F(MapTest, BandsOfRowsGiveTheReferenceResults) {
  std::mt19937 rng(23);
  int tMax = 1;
  while ((Rounds(tMax + 1) + 3) * 8 <= H(st)) ++tMax;
  const int gMax = H(st) / 8 - 2;
  Img busy = Boxes(st, rng, 160, 24);
  Img gappy = Boxes(st, rng, 160, 24);
  Diagonal(st, busy);
  Diagonal(st, gappy);
  // Gaps of one pixel along rows now and then: bands that look likely to
  // hold a mark, worked out first.
  for (int y = 5; y + 4 < H(st); y += 40)
    for (int v = y; v < y + 4; ++v) {
      busy.set(300, v);
      busy.set(302, v);
      gappy.set(300, v);
      gappy.set(302, v);
    }
  // Rows 100 .. 159 clear: the bands within them are skipped, the bands
  // around them see boxes within their reach.
  for (int y = 100; y < 160; ++y)
    for (int x = 0; x < W(st); ++x) gappy.set(x, y, 0);
  struct Case {
    bool gauge;
    int size, bandRows;
    const Img* p;
    bool bands;  // worked out by bands (else the whole map)
    bool skips;  // a band lies clear with its reach
  } cases[] = {
      {false, 1, 9, &busy, true, false},    {false, 4, 9, &gappy, true, true},
      {false, 10, 0, &busy, true, false},   {false, 10, 13, &gappy, true, false},
      {false, tMax, 9, &busy, true, false}, {false, tMax + 2, 9, &busy, false, false},
      {true, 2, 9, &busy, true, false},     {true, 5, 9, &gappy, true, true},
      {true, 12, 0, &gappy, true, false},   {true, gMax, 9, &busy, true, false},
      {true, gMax + 1, 9, &busy, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.gauge ? "GAGR " : "EXPR ") << c.size << " band rows " << c.bandRows);
    st.maps.bandRows = c.bandRows;
    ToMap(st, *c.p, st.maps.R);
    MapClear(st, st.maps.S);
    const int64_t passes = st.maps.bandPasses, stacked = st.maps.stackedPasses, skipped = st.maps.bandsSkipped;
    st.x.testOnly = 1;
    st.x.testGuard = 1 << 20;
    st.x.marksFound = 0;  // as each line but TESTR leaves it
    Img want = Blank(st);
    if (c.gauge) {
      EXPECT_EQ(DrcGauge(st, 0, c.size, 0), 0);
      RefGap(st, *c.p, c.size, want);
      EXPECT_TRUE(Same(st, *c.p, FromMap(st, st.maps.S)));
    } else {
      st.x.sUnread = 1;
      EXPECT_EQ(DrcExpand(st, 0, c.size, 0), 0);
      st.x.sUnread = 0;
      RefRegs g;
      g.R = *c.p;
      g.S = Blank(st);
      RefExpand(st, g, 0, c.size, 0);
      want = g.R;
    }
    st.x.testOnly = 0;
    // Worked out by bands, every band was looked at: none holds a mark.
    EXPECT_EQ(st.x.marksFound, c.bands ? -1 : 0);
    EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
    EXPECT_EQ(st.maps.stackedPasses, stacked);
    EXPECT_EQ(st.maps.bandPasses > passes, c.bands);
    if (c.skips) {
      EXPECT_GT(st.maps.bandsSkipped, skipped);
    }
  }
  st.maps.bandRows = 0;
}

// Where the next line is TESTR and nothing reads R or S after it, a growth or
// gauge may stop at its first mark inside the guard band: TESTR must answer
// as the whole map would, for a pair of bars whose marks lie just inside or
// just outside the guard band, on either side, at band edges. Lists that read
// the maps after TESTR (or whose next area reads S first) get them whole.
TEST_F(MapTest, ATestedPassStopsOnlyAtAMarkTestrWouldFind) {
  HostRecordInstall();
  const int guard = 14;
  st.x.geo.guard = guard;
  st.x.geo.pixUnits = 1;
  st.x.geo.N = 0;
  st.maps.bandRows = 9;
  // Two 6 x 6 squares 2 pixels apart with their left corner at (x, y); with
  // `decoy`, also a pair beside the guard band's left edge whose marks fall
  // outside it, in a band of rows that looks likelier than the first pair's.
  auto pair = [&](int x, int y, bool vertical, bool decoy = false) {
    Img m = Blank(st);
    Diagonal(st, m);
    if (decoy) SquaresPair(m, guard - 14, 40, false);
    SquaresPair(m, x, y, vertical);
    return m;
  };
  auto marks = [&](const Img& p, bool gauge) { return PairMarks(st, p, gauge); };
  auto inside = [&](const Img& w) { return MarkInside(st, w, guard); };
  struct Place {
    int x, y;
    bool vertical, decoy;
  };
  std::vector<Place> places;
  for (int d = -9; d <= 3; ++d) {
    places.push_back({guard + d, 60, false, false});
    places.push_back({W(st) - guard - 14 + d + 6, 200, false, false});
    places.push_back({250, guard + d, true, false});
    places.push_back({250, H(st) - guard - 14 + d + 6, true, false});
    places.push_back({250, 128 + d * 3, (d & 1) != 0, (d & 2) != 0});
  }
  for (const char* op : {"expr,4", "gagr,5"}) {
    const bool gauge = op[0] == 'g';
    SetList({op, "testr"});
    int answers[2] = {0, 0};
    const int64_t left = st.maps.bandsLeft;
    for (const Place& at : places) {
      SCOPED_TRACE(::testing::Message() << op << " at " << at.x << ", " << at.y << (at.vertical ? " vertical" : "")
                                         << (at.decoy ? " with a decoy" : ""));
      Img p = pair(at.x, at.y, at.vertical, at.decoy);
      Img want = marks(p, gauge);
      ToMap(st, p, st.maps.R);
      ASSERT_EQ(DrcOperator(st, 0), 1);
      int answer = DrcOperator(st, 1);
      EXPECT_EQ(answer, inside(want) ? 1 : 0);
      answers[answer == 1]++;
    }
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
    EXPECT_GT(st.maps.bandsLeft, left) << op << ": no pass stopped early";
  }
  // The maps are read after the test: whole, and nothing stops.
  struct Whole {
    std::vector<const char*> lines;
    int at;
  } wholes[] = {
      {{"expr,4", "testr", "dspr,r,1"}, 0},
      {{"expr,4", "testr", "swprs"}, 0},
      {{"orrs", "expr,4", "testr"}, 1},
      {{"orrs", "gagr,5", "testr"}, 1},
      {{"gagr,5", "testr", "notr"}, 0},
      {{"expr,4", "jrc", "testr"}, 0},
  };
  for (const Whole& c : wholes) {
    SCOPED_TRACE(c.lines[0] + std::string(" .. ") + c.lines.back());
    SetList(c.lines);
    Img p = pair(guard + 2, 40, false);
    Img want = marks(p, c.lines[c.at][0] == 'g');
    ToMap(st, p, st.maps.R);
    const int64_t left = st.maps.bandsLeft;
    ASSERT_EQ(DrcOperator(st, c.at), 1);
    EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
    EXPECT_EQ(st.maps.bandsLeft, left);
  }
  st.maps.bandRows = 0;
  st.chk.nops = 0;
  st.x.geo = DrcGeom();
  HostRecordRemove();
}

// The bands of a tested pass on one lane and on several at once answer as the
// whole map: marks in several bands (the lanes race to the first), a pair
// whose marks lie just inside or just outside the guard band at the map's
// top or right (the last bands of rows), and marks only outside the guard
// band (every band worked out: the whole map's results). An abort while the
// bands are under way stops the pass, and the lanes then serve the next one.
TEST_F(MapTest, BandsOnSeveralLanesAnswerAsTheWholeMap) {
  HostRecordInstall();
  std::mt19937 rng(41);
  st.x.geo.pixUnits = 1;
  st.x.geo.N = 0;
  struct Case {
    const char* name;
    Img p;
    int guard;
  };
  std::vector<Case> cases;
  {
    Img m = Blank(st);
    Diagonal(st, m);
    for (int y : {30, 100, 170, 240, 290}) SquaresPair(m, 60 + y, y, (y / 10) % 2 != 0);
    cases.push_back({"marks in several bands", m, 14});
  }
  for (int d = -9; d <= 3; d += 3) {
    Img top = Blank(st), right = Blank(st);
    Diagonal(st, top);
    Diagonal(st, right);
    SquaresPair(top, 250, H(st) - 14 - 14 + d + 6, true);
    SquaresPair(right, W(st) - 14 - 14 + d + 6, H(st) - 40, false);
    cases.push_back({"a pair at the top", top, 14});
    cases.push_back({"a pair at the right", right, 14});
  }
  cases.push_back({"marks outside the guard band only", Boxes(st, rng, 160, 24), 1 << 20});
  {
    Img m = Blank(st);
    Diagonal(st, m);
    cases.push_back({"no marks", m, 14});
  }
  for (int lanes : {1, 2, 3, 8}) {
    DrcPoolReset(st);
    st.pool.forced = lanes;
    for (int bandRows : {0, 9}) {
      st.maps.bandRows = bandRows;
      for (const char* op : {"expr,4", "gagr,5"}) {
        const bool gauge = op[0] == 'g';
        SetList({op, "testr"});
        for (const Case& c : cases) {
          SCOPED_TRACE(::testing::Message() << lanes << " lanes, band rows " << bandRows << ", " << op << ": "
                                             << c.name);
          st.x.geo.guard = c.guard;
          Img want = PairMarks(st, c.p, gauge);
          const bool any = MarkInside(st, want, c.guard);
          ToMap(st, c.p, st.maps.R);
          ASSERT_EQ(DrcOperator(st, 0), 1);
          if (!any) {
            // Every band worked out: the marks are the whole map's.
            EXPECT_TRUE(Same(st, want, FromMap(st, st.maps.R)));
          }
          EXPECT_EQ(DrcOperator(st, 1), any ? 1 : 0);
        }
      }
      // Stopped as by an abort when the third band begins: the pass says
      // so and leaves the abort flag set, and the next pass is whole.
      if (lanes == 1) continue;
      st.maps.bandStopAt = 3;
      st.x.geo.guard = 1 << 20;
      ToMap(st, cases.back().p, st.maps.R);
      st.x.testOnly = 1;
      st.x.testGuard = 1 << 20;
      st.x.sUnread = 1;
      EXPECT_EQ(DrcExpand(st, 0, 4, 0), 1);
      EXPECT_EQ(st.g.abortFlag, 1);
      st.maps.bandStopAt = 0;
      st.g.abortFlag = 0;
      ToMap(st, cases.back().p, st.maps.R);
      EXPECT_EQ(DrcExpand(st, 0, 4, 0), 0);
      st.x.testOnly = 0;
      st.x.sUnread = 0;
      EXPECT_TRUE(Same(st, PairMarks(st, cases.back().p, false), FromMap(st, st.maps.R)));
    }
  }
  DrcPoolReset(st);
  st.pool.forced = 0;
  st.maps.bandRows = 0;
  st.chk.nops = 0;
  st.x.geo = DrcGeom();
  HostRecordRemove();
}

// Growth and gauge whose maps are read on (no test after them) give the
// whole map's marks and grown map when worked out in bands on several
// lanes: short bands and the lanes' own, rows clear throughout between busy
// ones; an abort while the bands are under way stops the pass.
TEST_F(MapTest, WholeMapsInBandsOnSeveralLanesEqualTheReference) {
  std::mt19937 rng(5);
  Img busy = Boxes(st, rng, 160, 24);
  Img gappy = Boxes(st, rng, 160, 24);
  Diagonal(st, busy);
  for (int y = 100; y < 170; ++y)
    for (int x = 0; x < W(st); ++x) gappy.set(x, y, 0);
  Img s = Noise(st, rng, 0.2);
  struct Case {
    bool gauge;
    int size;
    const Img* p;
  } cases[] = {{false, 1, &busy}, {false, 4, &gappy}, {false, 10, &busy},
               {true, 2, &gappy}, {true, 5, &busy},   {true, 12, &gappy}};
  for (int lanes : {1, 2, 3, 8}) {
    DrcPoolReset(st);
    st.pool.forced = lanes;
    for (int bandRows : {0, 9}) {
      st.maps.bandRows = bandRows;
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << lanes << " lanes, band rows " << bandRows << ", "
                                           << (c.gauge ? "GAGR " : "EXPR ") << c.size);
        const int64_t passes = st.maps.bandPasses;
        PassOnMap(c.gauge, *c.p, s, c.size);
        EXPECT_EQ(st.maps.bandPasses > passes, lanes > 1);
      }
    }
    if (lanes == 1) continue;
    // Stopped when the second band begins: both passes say so.
    for (int gauge = 0; gauge < 2; ++gauge) {
      st.maps.bandStopAt = 2;
      ToMap(st, busy, st.maps.R);
      EXPECT_NE(gauge ? DrcGauge(st, 0, 5, 0) : DrcExpand(st, 0, 4, 0), 0) << lanes << " lanes, gauge " << gauge;
      EXPECT_EQ(st.g.abortFlag, 1);
      st.maps.bandStopAt = 0;
      st.g.abortFlag = 0;
    }
    PassOnMap(false, busy, s, 4);
  }
  DrcPoolReset(st);
  st.pool.forced = 0;
  st.maps.bandRows = 0;
}

// Two bars with a gap of s pixels, horizontally and vertically: EXPR marks the
// gap exactly when s < T + 2 for even T.
TEST_F(MapTest, ExpandMarksGapsBelowTargetPlusTwo) {
  for (int t : {0, 2, 4, 10}) {
    for (int s = 1; s <= t + 4; ++s) {
      for (int vertical = 0; vertical < 2; ++vertical) {
        MapClear(st, st.maps.R);
        for (int a = 50; a < 250; ++a)
          for (int b = 20; b < 80; ++b) {
            int x = vertical ? a : b, y = vertical ? b : a;
            int x2 = vertical ? a : b + 60 + s, y2 = vertical ? b + 60 + s : a;
            MapPut(st, st.maps.R, x, y, 1);
            MapPut(st, st.maps.R, x2, y2, 1);
          }
        DrcExpand(st, 0, t, 0);
        EXPECT_EQ(MapAnySet(st, st.maps.R), s < t + 2 ? 1 : 0) << "T " << t << " gap " << s << " vertical " << vertical;
      }
    }
  }
}

TEST_F(MapTest, GapGaugeFlagsWidthsBelowG) {
  // A width check: bars of width w inverted and gap-gauged with g.
  for (int g : {2, 6, 12}) {
    for (int wdt = 1; wdt <= g + 2; ++wdt) {
      MapClear(st, st.maps.R);
      for (int y = 40; y < 200; ++y)
        for (int x = 100; x < 100 + wdt; ++x) MapPut(st, st.maps.R, x, y, 1);
      MapNot(st, st.maps.R);
      MapEdgeClear(st, st.maps.R);
      DrcGauge(st, 0, g, 0);
      EXPECT_EQ(MapAnySet(st, st.maps.R), wdt < g ? 1 : 0) << "g " << g << " width " << wdt;
    }
  }
}

TEST_F(MapTest, ExpandStopsAtTheAbortFlag) {
  MapClear(st, st.maps.R);
  st.g.abortFlag = 1;
  EXPECT_EQ(DrcExpand(st, 0, 4, 0), 1);
  st.g.abortFlag = 0;
}

}  // namespace
