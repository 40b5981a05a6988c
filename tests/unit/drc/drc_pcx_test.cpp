// Map files: the run-length code, the header, reading back with bounds, and
// which files a run may delete.
#include "drc_pcx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drc_map.h"
#include "drc_state.h"
#include "host.h"
#include "host_record.h"

namespace {

namespace fs = std::filesystem;

// Worst case is two output bytes per input byte, because a byte of 0xC0 or more needs its own
// count byte, plus two spare. The vector is then cut to the length PcxRunEncode returns.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& line) {
  std::vector<uint8_t> out(2 * line.size() + 2);
  out.resize((size_t)PcxRunEncode(line.data(), (int)line.size(), out.data()));
  return out;
}

// Reads the whole file as bytes. A file that can't be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class PcxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MapAlloc(st), 1);
    // The directory name carries the process id, so runs in parallel don't share files. TearDown
    // removes it.
    dir = fs::temp_directory_path() / ("drcpcx_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const char* name) { return (dir / name).string(); }
  fs::path dir;
  DrcState st;
};

TEST_F(PcxTest, RunLengthCode) {
  // Runs are capped at 63 (0xC0 | 63 = 0xFF), so 128 zeros become 63 + 63 + 2 (0xC2).
  EXPECT_EQ(Encode(std::vector<uint8_t>(128, 0)), (std::vector<uint8_t>{0xFF, 0, 0xFF, 0, 0xC2, 0}));
  EXPECT_EQ(Encode({0xC5}), (std::vector<uint8_t>{0xC1, 0xC5}));
  // Bytes below 0xC0 outside a run are written bare. The pair 2, 2 becomes count 0xC2 then 2.
  EXPECT_EQ(Encode({1, 2, 2, 0xBF}), (std::vector<uint8_t>{1, 0xC2, 2, 0xBF}));
  EXPECT_EQ(PcxIndexOf(0x0000FF), 12);  // red
  EXPECT_EQ(PcxIndexOf(0x00FF00), 10);  // green
  EXPECT_EQ(PcxIndexOf(0xBFBFBF), 7);
  EXPECT_EQ(PcxIndexOf(0), 0);
}

TEST_F(PcxTest, WriteThenReadBackTheMapperPicture) {
  ASSERT_EQ(MapperCreate(st, 14), 1);
  EXPECT_EQ(st.mapper.w, 544);
  EXPECT_EQ(st.mapper.hm, 336);
  MapClear(st, st.maps.D);
  for (int x = 100; x < 140; ++x) MapPut(st, st.maps.D, x, 50, 1);
  MapperPaint(st, st.maps.D, 0x0000FF, 1);
  ASSERT_EQ(PcxWrite(st, P("T_1_1.pcx").c_str(), 0, 0, 700, 300, -1000, 2, 3000000, -7), 1);
  std::vector<uint8_t> b = FileBytes(P("T_1_1.pcx"));
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b[66], 87);  // 700 / 8 bytes a line
  // The width of 700 is cut to whole bytes: 87 * 8 = 696, stored as x max 695, little-endian. The
  // height 300 is stored as y max 299.
  EXPECT_EQ(b[8] | (b[9] << 8), 695);
  EXPECT_EQ(b[10] | (b[11] << 8), 299);
  // Bytes 80 to 83 hold areaL, -1000 = 0xFFFFFC18, high byte first.
  EXPECT_EQ(b[80], 0xFF);
  EXPECT_EQ(b[81], 0xFF);
  EXPECT_EQ(b[82], 0xFC);
  EXPECT_EQ(b[83], 0x18);
  PcxInfo info;
  uint8_t* pix = nullptr;
  ASSERT_EQ(PcxRead(P("T_1_1.pcx").c_str(), 0, &info, &pix, 1), 1);
  // The whole image is shown: x max + 1 by y max + 1.
  EXPECT_EQ(info.width, 696);
  EXPECT_EQ(info.height, 300);
  EXPECT_EQ(info.areaL, -1000);
  EXPECT_EQ(info.areaB, 2);
  EXPECT_EQ(info.areaR, 3000000);
  EXPECT_EQ(info.areaT, -7);
  // The map row 50 is drawn at picture row hm - 8 - 50 from column 16 + 100.
  EXPECT_EQ(pix[(size_t)(336 - 8 - 50) * 696 + 116], 12);
  EXPECT_EQ(pix[(size_t)(336 - 8 - 50) * 696 + 115], 0);
  EXPECT_EQ(pix[(size_t)8 * 696 + 8], 15);  // the white frame
  // Every pixel read back must equal the mapper picture, and be 0 outside it.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 696; ++x) {
      int want = (x < st.mapper.w && y < st.mapper.h) ? st.mapper.pix[(size_t)y * st.mapper.w + x] : 0;
      ASSERT_EQ(pix[(size_t)y * 696 + x], want) << x << "," << y;
    }
  // The pixel buffer from PcxRead is released with free.
  std::free(pix);
}

TEST_F(PcxTest, BadFilesAreRefusedWithBounds) {
  // Host messages are captured so the error texts can be checked. The capture is removed at the
  // end of the test.
  HostRecord& rec = HostRecordInstall();
  PcxInfo info;
  uint8_t* pix = nullptr;
  EXPECT_EQ(PcxRead(P("missing.pcx").c_str(), 0, &info, &pix, 1), 0);
  EXPECT_EQ(rec.messages.back().text, "Can't Open Map File");
  // This header is accepted: x max 1023 and y max 9 give 1024 by 10, with 4 planes of 128 bytes a
  // line. Each bad case below changes one field of it.
  uint8_t h[128] = {10, 3, 1, 1};
  auto le = [&](int at, int v) {
    h[at] = (uint8_t)v;
    h[at + 1] = (uint8_t)(v >> 8);
  };
  le(8, 1023);
  le(10, 9);
  le(12, 200);
  le(14, 200);
  h[65] = 4;
  le(66, 128);
  EXPECT_EQ(PcxHeaderOk(h, &info), 1);
  struct Case {
    int at, value;
  } bad[] = {{0, 11}, {2, 0}, {3, 8}, {65, 3}, {12, 300}, {66, 129}, {66, 0}, {8, 1024}, {4, 1}};
  for (auto& c : bad) {
    uint8_t k[128];
    std::memcpy(k, h, 128);
    k[c.at] = (uint8_t)c.value;
    // Two-byte fields also get their high byte, so 300 and 1024 are stored in full.
    if (c.at == 66 || c.at == 8 || c.at == 12) {
      k[c.at] = (uint8_t)c.value;
      k[c.at + 1] = (uint8_t)(c.value >> 8);
    }
    EXPECT_EQ(PcxHeaderOk(k, &info), 0) << c.at;
  }
  // A run past the end of its row, and a file cut short, stay in bounds.
  std::vector<uint8_t> f(h, h + 128);
  for (int i = 0; i < 40; ++i) {
    f.push_back(0xFF);
    f.push_back(0xAA);
  }
  // 40 runs of 63 give 2520 bytes, against 4 * 128 * 10 = 5120 needed. Each run crosses a 128-byte
  // row, yet decoding still succeeds.
  ASSERT_EQ(PcxDecode(f.data(), f.size(), &info, &pix), 1);
  EXPECT_EQ(info.width, 1024);
  EXPECT_EQ(info.height, 10);
  std::free(pix);
  {
    std::ofstream o(P("bad.pcx"), std::ios::binary);
    // 21 bytes, shorter than a 128-byte header.
    o.write("not a map file at all", 21);
  }
  EXPECT_EQ(PcxRead(P("bad.pcx").c_str(), 1, &info, &pix, 1), 0);
  EXPECT_EQ(rec.messages.back().text, "Not QUILDRC Map File");
  HostRecordRemove();
}

TEST_F(PcxTest, OnlyOwnMapFilesAreDeleted) {
  ASSERT_EQ(MapperCreate(st, 4), 1);
  // The lower-case name with a .PCX extension counts as one of TOP's files.
  for (const char* n : {"TOP_1_1.pcx", "top_2_13.PCX", "TOP_3_2.pcx", "OTHER_1_1.pcx"})
    ASSERT_EQ(PcxWrite(st, P(n).c_str(), 0, 0, 64, 8, 0, 0, 1, 1), 1);
  {
    // These three files were not made by PcxWrite. The first has a matching name but not map
    // content.
    std::ofstream(P("TOP_9_9.pcx")) << "a picture of the user's";
    std::ofstream(P("holiday.pcx")) << "x";
    std::ofstream(P("TOP.cmd")) << "zoom 1,1 2,2";
  }
  // Among the TOP files with first number 2, the highest second number is 13. No file has first
  // number 4, which gives 0.
  EXPECT_EQ(PcxHighestSeq(dir.string().c_str(), "TOP", 2), 13);
  EXPECT_EQ(PcxHighestSeq(dir.string().c_str(), "TOP", 4), 0);
  // Only the three TOP files written by PcxWrite are deleted.
  EXPECT_EQ(PcxDeleteOwn(dir.string().c_str(), "TOP"), 3);
  EXPECT_TRUE(fs::exists(dir / "OTHER_1_1.pcx"));
  EXPECT_TRUE(fs::exists(dir / "TOP_9_9.pcx"));
  EXPECT_TRUE(fs::exists(dir / "holiday.pcx"));
  EXPECT_TRUE(fs::exists(dir / "TOP.cmd"));
  EXPECT_FALSE(fs::exists(dir / "TOP_1_1.pcx"));
}

TEST_F(PcxTest, PitchPatterns) {
  ASSERT_EQ(MapperCreate(st, 0), 1);
  MapClear(st, st.maps.D);
  // The cleared map inverted gives every pixel set.
  MapNot(st, st.maps.D);
  auto count = [this](int pitch) {
    // Each count starts from a fresh mapper picture.
    MapperCreate(st, 0);
    MapperPaint(st, st.maps.D, 0x00FF00, pitch);
    int n = 0;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) n += st.mapper.pix[(size_t)(st.mapper.hm - 8 - i) * st.mapper.w + 16 + j] == 10;
    return n;
  };
  EXPECT_EQ(count(1), 1600);
  EXPECT_EQ(count(0), 1600);
  EXPECT_EQ(count(2), 800);  // chequer
  EXPECT_EQ(count(3), 400);  // every second block both ways
  EXPECT_EQ(count(4), 200);
}

// The map window's picture marks a block of k x k pixels when any pixel of
// it is set: at every map factor, with single pixels at each corner of a
// block, at word edges and in the last column and row of the map.
TEST(MapperBlocks, EachBlockWithAnyPixelSetIsMarked) {
  // k is the map factor. The picture's blocks are k by k map pixels.
  for (int k : {1, 2, 4, 8}) {
    DrcState st;
    DrcMapReset(st);
    DrcMapSize(st, k);
    ASSERT_EQ(MapAlloc(st), 1);
    MapClear(st, st.maps.D);
    const int w = st.maps.mapw, h = st.maps.maph;
    std::vector<std::pair<int, int>> pixels = {{0, 0},          {k - 1, k - 1},  {63, 5 * k},     {64, 5 * k + k - 1},
                                               {127, 2 * k},    {w - 1, h - 1},  {w - k, 9 * k},  {65 * k - 1, h - k},
                                               {3 * k + k / 2, 11 * k + k / 2}};
    for (auto& p : pixels) MapPut(st, st.maps.D, p.first, p.second, 1);
    // A fixed linear congruential sequence, seeded per k, adds 300 repeatable random pixels.
    uint32_t seed = 12345u + (uint32_t)k;
    for (int n = 0; n < 300; ++n) {
      seed = seed * 1103515245u + 12345u;
      int x = (int)((seed >> 8) % (uint32_t)w);
      seed = seed * 1103515245u + 12345u;
      MapPut(st, st.maps.D, x, (int)((seed >> 8) % (uint32_t)h), 1);
    }
    for (int y = 0; y < h; y += k)
      for (int x = 0; x < w; x += k) {
        int any = 0;
        for (int v = y; v < y + k; ++v)
          for (int u = x; u < x + k; ++u) any |= MapGet(st, st.maps.D, u, v);
        ASSERT_EQ(BlockAnySet(st, st.maps.D, x, y), any) << "k " << k << " block at " << x << "," << y;
      }
    // Resets the map size so the next k starts from the defaults.
    DrcMapReset(st);
  }
}

}  // namespace
