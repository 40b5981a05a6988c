// Helpers of the converter tests: a private work folder, small files, and a
// reader of GDSII records to look at what was written.
#ifndef QUIL_TESTS_CONVTEST_H
#define QUIL_TESTS_CONVTEST_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A fresh folder that is the current folder while the object lives.
struct WorkDir {
  std::string path;
  std::string old;
  WorkDir() {
    char tmpl[] = "/tmp/convtestXXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
    char buf[4096];
    old = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(path.c_str()) != 0) path.clear();
  }
  ~WorkDir() {
    if (chdir(old.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + path + "'";
    if (path.rfind("/tmp/convtest", 0) == 0) (void)!system(cmd.c_str());
  }
};

// A converter's state owned by one test: reset on the way in and out, and on
// the heap, as the states hold megabyte buffers.
template <typename State, void (*Reset)(State*)>
struct OwnState {
  std::unique_ptr<State> own{new State()};
  State* st = own.get();
  OwnState() { Reset(st); }
  ~OwnState() { Reset(st); }
};

inline void WriteText(const std::string& name, const std::string& text) {
  FILE* f = fopen(name.c_str(), "wb");
  if (!f) return;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// All of an open file (empty for none), which it closes.
inline std::string ReadAll(FILE* f) {
  std::string out;
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

inline std::string ReadText(const std::string& name) { return ReadAll(fopen(name.c_str(), "rb")); }

inline std::vector<unsigned char> ReadBytes(const std::string& name) {
  std::string s = ReadText(name);
  return std::vector<unsigned char>(s.begin(), s.end());
}

struct GdsRecordSeen {
  int type, dtype;
  std::vector<unsigned char> data;
  int16_t i16(size_t k = 0) const { return (int16_t)((data[2 * k] << 8) | data[2 * k + 1]); }
  int32_t i32(size_t k = 0) const {
    return (int32_t)(((uint32_t)data[4 * k] << 24) | ((uint32_t)data[4 * k + 1] << 16) |
                     ((uint32_t)data[4 * k + 2] << 8) | data[4 * k + 3]);
  }
  std::string str() const {
    std::string s(data.begin(), data.end());
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
  }
};

// Splits a stream into records; stops at a malformed length.
inline std::vector<GdsRecordSeen> GdsRecords(const std::vector<unsigned char>& b) {
  std::vector<GdsRecordSeen> out;
  size_t p = 0;
  while (p + 4 <= b.size()) {
    size_t len = ((size_t)b[p] << 8) | b[p + 1];
    if (len < 4 || p + len > b.size()) break;
    out.push_back({b[p + 2], b[p + 3], std::vector<unsigned char>(b.begin() + p + 4, b.begin() + p + len)});
    p += len;
  }
  return out;
}

// A TLC cell file in the tagged form: header, then the given record lines.
inline std::string TlcCell(const std::string& name, int rank, const std::string& records,
                           double scale = 1000, const std::string& unit = "um") {
  char head[512];
  snprintf(head, sizeof head,
           "<?xml version=\"1.0\"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n%.9g\n%s\n01/02/26\n10:00:00\n%d 0 0 100 100\n0 0 0 0\n</H>\n",
           name.c_str(), scale, unit.c_str(), rank);
  return std::string(head) + records + "</TLC>\n";
}

// What a reader wrote into a cell file: its records, one string each
// ("B 1 0 0 10 10", "P 1 -10 2 0 0 100 0", "T 3 105 2 0 10 20 HELLO",
// "C INV 5 100 0"), its header's rank and its layer record.
struct CellRecs {
  std::vector<std::string> recs;
  int rank = -1;
  std::string layers;
  bool exists = false;
};

// The tagged form's text of a cell file (empty: no file) into CellRecs.
inline CellRecs CellRecsParse(const std::string& text) {
  CellRecs c;
  if (text.empty()) return c;
  c.exists = true;
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    lines.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    auto body = [&](const char* end) {
      std::string out;
      for (++i; i < lines.size() && lines[i] != end; ++i) {
        std::string s = lines[i];
        if (s.rfind("<![CDATA[", 0) == 0) s = s.substr(9, s.size() - 12);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out += " " + s;
      }
      return out;
    };
    if (l == "<B>") c.recs.push_back("B" + body("</B>"));
    if (l == "<P>") c.recs.push_back("P" + body("</P>"));
    if (l == "<T>") c.recs.push_back("T" + body("</T>"));
    if (l == "<C>") c.recs.push_back("C" + body("</C>"));
    if (l == "<H>") {
      std::string h = body("</H>");
      // name, two versions, scale, unit, date, time, then the rank
      size_t k = 0;
      for (int f = 0; f < 7; ++f) k = h.find(' ', k + 1);
      c.rank = atoi(h.c_str() + k + 1);
    }
    if (l == "<L>") c.layers = body("</L>");
  }
  return c;
}

// A cut-point sweep of a reader over a text file: the file cut at every line
// end and in the middle of every line (sampled evenly past 300 cuts), as a
// full disk or a broken copy cuts it. run(text, cells) converts text in a
// fresh folder, fills cells with the records of the cells the test names
// (in its own order) and gives 1 when the run completed. No cut before end
// may complete, and no cell may get a record the whole file does not give
// it.
template <typename Run>
void CutSweep(const std::string& text, size_t end, Run run) {
  std::vector<CellRecs> whole;
  ASSERT_EQ(run(text, &whole), 1);
  std::vector<size_t> cuts;
  for (size_t p = 0, start = 0; p < text.size(); ++p)
    if (text[p] == '\n') {
      cuts.push_back(start + (p - start) / 2);
      cuts.push_back(p);
      start = p + 1;
    }
  size_t step = cuts.size() / 300 + 1;
  for (size_t i = 0; i < cuts.size(); i += step) {
    size_t cut = cuts[i];
    std::vector<CellRecs> got;
    int r = run(text.substr(0, cut), &got);
    if (cut < end) {
      EXPECT_NE(r, 1) << "cut at " << cut;
    }
    for (size_t k = 0; k < got.size() && k < whole.size(); ++k)
      for (const auto& rec : got[k].recs)
        EXPECT_NE(std::find(whole[k].recs.begin(), whole[k].recs.end(), rec), whole[k].recs.end())
            << "cut at " << cut << ": cell " << k << " got " << rec;
  }
}

// A staircase of n points (n >= 3) as x, y pairs whose last point is not
// its first: from (0, 0) up and right by 10 in turns, then down to the
// base beside the last step. *area2 gets twice its signed area.
inline std::vector<int32_t> OpenStaircase(int n, int64_t* area2) {
  std::vector<int32_t> xy = {0, 0};
  int32_t x = 0, y = 0;
  for (int i = 0; i < n - 2; ++i) {
    if (i % 2 == 0)
      y += 10;
    else
      x += 10;
    xy.insert(xy.end(), {x, y});
  }
  xy.insert(xy.end(), {x + 10, 0});
  int64_t a = 0;
  const size_t m = xy.size() / 2;
  for (size_t i = 0; i < m; ++i) {
    size_t j = (i + 1) % m;
    a += (int64_t)xy[2 * i] * xy[2 * j + 1] - (int64_t)xy[2 * j] * xy[2 * i + 1];
  }
  *area2 = a;
  return xy;
}

// The polygons (width 0) a reader wrote into a cell file: each closed and
// of at most maxPoints points (else *bad is set), their areas doubled and
// summed with their sign; their number in *count.
inline int64_t PolygonAreaSum(const std::string& text, long maxPoints, int* count, bool* bad) {
  int64_t total = 0;
  *count = 0;
  *bad = false;
  for (const std::string& r : CellRecsParse(text).recs) {
    if (r[0] != 'P') continue;
    char* end;
    strtol(r.c_str() + 1, &end, 10);
    if (strtol(end, &end, 10) != 0) continue;  // a path
    long n = strtol(end, &end, 10);
    std::vector<int64_t> pts;
    for (long k = 0; k < 2 * n; ++k) pts.push_back(strtoll(end, &end, 10));
    if (n > maxPoints || n < 2 || pts[0] != pts[2 * n - 2] || pts[1] != pts[2 * n - 1]) *bad = true;
    for (long i = 0; i + 1 < n; ++i) total += pts[2 * i] * pts[2 * i + 3] - pts[2 * i + 2] * pts[2 * i + 1];
    ++*count;
  }
  return total;
}

#endif
