/*
 * Checks the box-fill routines on small 24-bit bitmaps: horizontal and vertical lines, outlines,
 * every-other-pixel outlines, offset point lists, 8x8 pattern fills under raster operations, and
 * recognising a rectangle from a point list. The Bitmap helper owns the pixel memory, and
 * BoxFillBitmap points into it. Its padding starts as 0xEE, so a row written too far shows up.
 * Picture turns the pixels into letters. Each test walks a table of cases, and several tests run
 * every case on both top-down and bottom-up bitmaps, expecting the same picture.
 */
#include "boxfill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Colours are given as r, g, b, but Set stores them in memory as b, g, r.
const BoxFillRgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255},
    kGrey{192, 192, 192}, kTeal{0, 192, 192};

// A small bitmap with room after each row, so that a row written too far
// shows in the padding.
struct Bitmap {
  // bm.bits points into mem, so a copy of a Bitmap would still draw into the original's memory.
  std::vector<uint8_t> mem;
  BoxFillBitmap bm;
  Bitmap(int w, int h, int bottomUp, BoxFillRgb bg = kBlack) {
    bm.w = w;
    bm.h = h;
    // Each row gets four spare bytes past BoxFillStride(w); for w = 5 the pixels take bytes 0 to
    // 14 and every byte from 15 to the stride is padding.
    bm.stride = BoxFillStride(w) + 4;
    bm.bottomUp = bottomUp;
    // The whole buffer starts as 0xEE, and the loop below overwrites only pixel bytes, so the
    // padding keeps 0xEE unless a fill routine strays into it.
    mem.assign((size_t)bm.stride * h, 0xEE);
    bm.bits = mem.data();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, bg);
  }
  // Maps a device row to a memory row: a bottom-up bitmap stores device row 0 last, so with h = 4,
  // y = 0 lands on memory row 3; each pixel takes three bytes.
  uint8_t* At(int x, int y) { return mem.data() + (size_t)(bm.bottomUp ? h() - 1 - y : y) * bm.stride + 3 * x; }
  int h() const { return bm.h; }
  void Set(int x, int y, BoxFillRgb c) {
    uint8_t* p = At(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  // The picture as letters, device rows top to bottom: . black, W white,
  // R red, B blue, G grey, T teal, ? anything else.
  std::vector<std::string> Picture() {
    std::vector<std::string> rows;
    for (int y = 0; y < bm.h; ++y) {
      std::string s;
      for (int x = 0; x < bm.w; ++x) {
        const uint8_t* p = At(x, y);
        struct {
          BoxFillRgb c;
          char ch;
        } const kNames[] = {{kBlack, '.'}, {kWhite, 'W'}, {kRed, 'R'}, {kBlue, 'B'}, {kGrey, 'G'}, {kTeal, 'T'}};
        // A colour missing from the table, such as grey merged with blue giving 192, 192, 255,
        // shows as '?'.
        char ch = '?';
        for (const auto& n : kNames)
          if (p[0] == n.c.b && p[1] == n.c.g && p[2] == n.c.r) ch = n.ch;
        s += ch;
      }
      rows.push_back(s);
    }
    return rows;
  }
  // Returns 1 only if every byte from 3 * w to the stride, in every row, still holds 0xEE.
  int PaddingUntouched() const {
    for (int y = 0; y < bm.h; ++y)
      for (int k = 3 * bm.w; k < bm.stride; ++k)
        if (mem[(size_t)y * bm.stride + k] != 0xEE) return 0;
    return 1;
  }
};

// A horizontal or vertical line returns 1 even when clipping leaves nothing to paint, as in
// "beside the bitmap"; a slanted line returns 0 and paints nothing.
TEST(BoxFill, LinesPaintBothEndsAndAreCutToTheBitmap) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    int painted;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"leftwards", 4, 1, 1, 1, 1, {".....", ".RRRR", ".....", "....."}},
      {"upwards", 2, 3, 2, 0, 1, {"..R..", "..R..", "..R..", "..R.."}},
      {"one point", 3, 2, 3, 2, 1, {".....", ".....", "...R.", "....."}},
      {"off the left and right", -9, 0, 99, 0, 1, {"RRRRR", ".....", ".....", "....."}},
      {"off the bottom", 0, 2, 0, 70, 1, {".....", ".....", "R....", "R...."}},
      {"beside the bitmap", 5, 0, 5, 3, 1, {".....", ".....", ".....", "....."}},
      {"slanted: not ours", 0, 0, 2, 2, 0, {".....", ".....", ".....", "....."}},
  };
  // The same expected picture holds for both row orders because Picture reads device rows through
  // At.
  for (int bottomUp = 0; bottomUp < 2; ++bottomUp)
    for (const Case& c : kCases) {
      Bitmap b(5, 4, bottomUp);
      EXPECT_EQ(BoxFillLine(b.bm, kRed, c.x1, c.y1, c.x2, c.y2), c.painted) << c.what;
      EXPECT_EQ(b.Picture(), c.picture) << c.what << " bottom-up " << bottomUp;
      EXPECT_TRUE(b.PaddingUntouched()) << c.what;
    }
}

// A zero-width outline still draws its column, but a single point draws nothing; sides that fall
// entirely off the bitmap vanish.
TEST(BoxFill, OutlinesCloseRoundAllFourSidesButNotAPoint) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"corners given backwards", 3, 3, 1, 0, {".TTT.", ".T.T.", ".T.T.", ".TTT."}},
      {"no width", 2, 0, 2, 2, {"..T..", "..T..", "..T..", "....."}},
      {"a point", 2, 2, 2, 2, {".....", ".....", ".....", "....."}},
      {"round the whole bitmap", -1, -1, 5, 4, {".....", ".....", ".....", "....."}},
      {"one side inside", -1, 1, 5, 9, {".....", "TTTTT", ".....", "....."}},
  };
  for (const Case& c : kCases) {
    Bitmap b(5, 4, 1);
    // Padding is not checked in this test.
    BoxFillOutline(b.bm, kTeal, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(b.Picture(), c.picture) << c.what;
  }
}

TEST(BoxFill, AlternatePixelOutlinesKeepCountingOffTheBitmap) {
  // Across, down, back and up from the first corner, every other pixel; cut
  // by the left edge, the pixels left keep the places they had.
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"inside", 0, 0, 3, 2, {"R.R..", "...R.", "R.R..", "....."}},
      {"one column off", -1, 0, 2, 2, {".R...", "..R..", ".R...", "....."}},
      {"a point", 2, 2, 2, 2, {".....", ".....", ".....", "....."}},
      {"no width: down and back up", 4, 0, 4, 3, {"....R", ".....", "....R", "....."}},
  };
  // In "one column off", the pattern stays aligned to x = -1, so the visible pixels are those at
  // odd places counted from there.
  for (const Case& c : kCases) {
    Bitmap b(5, 4, 1);
    BoxFillOutlineAlternate(b.bm, kRed, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(b.Picture(), c.picture) << c.what;
    EXPECT_TRUE(b.PaddingUntouched()) << c.what;
  }
}

TEST(BoxFill, PointsSitAtTheirOffsetsAndAreCutToTheBitmap) {
  // A dash pattern's pixels: two on, one off, and the end pixel one row down.
  const int32_t kDash[] = {0, 0, 1, 0, 3, 0, 4, 1};
  struct Case {
    const char* what;
    int x, y;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"inside", 0, 1, {".....", "RR.R.", "....R", "....."}},
      {"off the left", -3, 0, {"R....", ".R...", ".....", "....."}},
      {"off the right and bottom", 3, 3, {".....", ".....", ".....", "...RR"}},
      {"far off, no wrap round", 5, -1, {".....", ".....", ".....", "....."}},
      {"beyond the 32-bit range once offset", 2147483646, 0, {".....", ".....", ".....", "....."}},
  };
  for (int bottomUp = 0; bottomUp < 2; ++bottomUp)
    for (const Case& c : kCases) {
      Bitmap b(5, 4, bottomUp);
      // The count 4 is the number of x, y pairs in kDash; the near-INT32_MAX case expects nothing
      // drawn, not pixels from a wrapped sum.
      BoxFillPoints(b.bm, kRed, c.x, c.y, kDash, 4);
      EXPECT_EQ(b.Picture(), c.picture) << c.what << " bottom-up " << bottomUp;
      EXPECT_TRUE(b.PaddingUntouched()) << c.what;
    }
}

// The diagonal hatch: one pixel a row, stepping right.
const uint8_t kDiagonal[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// Every bit set, so each pixel of the box takes the set-bit colour.
const uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The box covers l to r - 1 and t to b - 1, and the hatch is aligned to orgX, orgY; with orgX = 2,
// row 0's set bit falls on column 2.
TEST(BoxFill, PatternsSitOnTheBrushOriginNotOnTheBox) {
  // The right column and bottom row are outside the fill; the hatch runs
  // on from one box to the next as if the bitmap were tiled with it.
  struct Case {
    const char* what;
    int orgX, orgY;
    int l, t, r, b;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"origin at the corner", 0, 0, 0, 0, 6, 4, {"B.....", ".B....", "..B...", "...B..", "......"}},
      {"box away from it", 0, 0, 2, 1, 6, 5, {"......", "......", "..B...", "...B..", "....B."}},
      {"origin moved right", 2, 0, 0, 0, 6, 4, {"..B...", "...B..", "....B.", ".....B", "......"}},
      {"origin moved down", 0, 1, 0, 0, 6, 5, {"......", "B.....", ".B....", "..B...", "...B.."}},
      {"hanging off the top left", 0, 0, -3, -2, 3, 2, {"B.....", ".B....", "......", "......", "......"}},
      {"empty", 0, 0, 3, 3, 3, 5, {"......", "......", "......", "......", "......"}},
  };
  for (int bottomUp = 0; bottomUp < 2; ++bottomUp)
    for (const Case& c : kCases) {
      Bitmap b(6, 5, bottomUp);
      b.bm.orgX = c.orgX;
      b.bm.orgY = c.orgY;
      // Merge over a black background leaves blue only where the hatch bit is set.
      BoxFillPattern(b.bm, kDiagonal, kBlue, kBlack, BOXFILL_MERGE, c.l, c.t, c.r, c.b);
      EXPECT_EQ(b.Picture(), c.picture) << c.what << " bottom-up " << bottomUp;
      EXPECT_TRUE(b.PaddingUntouched()) << c.what;
    }
}

TEST(BoxFill, RasterOperationsMeetWhatIsThere) {
  // Rows 0 and 1 filled, row 0 black and the others grey before: copy paints
  // the clear bits in fg too, merge ORs the set bits' colour in (grey and
  // blue give 192, 192, 255), mask-not clears it out.
  struct Case {
    const char* what;
    const uint8_t* rows;
    BoxFillRgb bk, fg;
    int rop;
    std::vector<std::string> picture;
  } const kCases[] = {
      {"copy", kDiagonal, kRed, kBlack, BOXFILL_COPY, {"R...", ".R..", "GGGG"}},
      {"copy solid", kSolid, kRed, kBlack, BOXFILL_COPY, {"RRRR", "RRRR", "GGGG"}},
      {"merge", kDiagonal, kBlue, kBlack, BOXFILL_MERGE, {"B...", "G?GG", "GGGG"}},
      {"mask out white", kDiagonal, kWhite, kBlack, BOXFILL_MASKNOT, {"....", "G.GG", "GGGG"}},
      {"mask out red", kSolid, kRed, kBlack, BOXFILL_MASKNOT, {"....", "TTTT", "GGGG"}},
  };
  for (const Case& c : kCases) {
    // Top-down 4x3 bitmap: row 0 stays black and rows 1 and 2 become grey; the fill from 0,0 to
    // 4,2 covers rows 0 and 1 only.
    Bitmap b(4, 3, 0);
    for (int y = 1; y < 3; ++y)
      for (int x = 0; x < 4; ++x) b.Set(x, y, kGrey);
    // The case's bk and fg are passed in that order, with the raster operation after them.
    BoxFillPattern(b.bm, c.rows, c.bk, c.fg, c.rop, 0, 0, 4, 2);
    EXPECT_EQ(b.Picture(), c.picture) << c.what;
  }
}

// A recognised rectangle yields l, t, r, b as the smallest and largest x and y; (1,9), (7,9),
// (7,2), (1,2) give l = 1, t = 2, r = 7, b = 9.
TEST(BoxFill, OnlyClosedAxisAlignedRectanglesAreRecognised) {
  struct Case {
    const char* what;
    std::vector<CanvasPt> pts;
    int rect;
    int l, t, r, b;
  } const kCases[] = {
      {"box as drawn: across first", {{1, 9}, {7, 9}, {7, 2}, {1, 2}, {1, 9}}, 1, 1, 2, 7, 9},
      {"down first", {{7, 2}, {7, 9}, {1, 9}, {1, 2}, {7, 2}}, 1, 1, 2, 7, 9},
      {"not closed", {{1, 9}, {7, 9}, {7, 2}, {1, 2}, {1, 8}}, 0, 0, 0, 0, 0},
      {"turned", {{4, 0}, {8, 4}, {4, 8}, {0, 4}, {4, 0}}, 0, 0, 0, 0, 0},
      {"a corner off", {{1, 9}, {7, 9}, {7, 2}, {2, 2}, {1, 9}}, 0, 0, 0, 0, 0},
      {"triangle", {{1, 9}, {7, 9}, {7, 2}, {1, 9}}, 0, 0, 0, 0, 0},
  };
  // Four corners plus a closing point equal to the first are required, with every side along an
  // axis; the four-point triangle and the unclosed list are refused.
  for (const Case& c : kCases) {
    int l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(BoxFillRectOf(c.pts.data(), (int)c.pts.size(), &l, &t, &r, &b), c.rect) << c.what;
    // Outputs are compared only when a rectangle was recognised.
    if (!c.rect) continue;
    EXPECT_EQ(l, c.l) << c.what;
    EXPECT_EQ(t, c.t) << c.what;
    EXPECT_EQ(r, c.r) << c.what;
    EXPECT_EQ(b, c.b) << c.what;
  }
}

}  // namespace
