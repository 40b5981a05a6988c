// The satellites' TLC writer: record layout of both forms and failed writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "q7tlcrw.h"
#include "satlib.h"

namespace fs = std::filesystem;

namespace {

std::string WriteOne(int oldForm, void (*fill)(), void (*write)()) {
  fs::path old = fs::current_path();
  char tmpl[] = "/tmp/quilwrXXXXXX";
  fs::path dir = mkdtemp(tmpl);
  fs::current_path(dir);
  WriteOldTlc = oldForm;
  TlcOutputSet("");
  EXPECT_EQ(SatTlcCreate("OUT"), 1);
  fill();
  write();
  EXPECT_EQ(TlcWriteClose(), 1);
  std::ifstream f("Out.tlc");
  std::stringstream s;
  s << f.rdbuf();
  fs::current_path(old);
  fs::remove_all(dir);
  WriteOldTlc = 0;
  return s.str();
}

void Path(int n) {
  TLCp.lyr = 3;
  TLCp.w = -2;
  TLCp.nv = n;
  for (int i = 0; i < n; ++i) {
    TLCp.x[i] = i;
    TLCp.y[i] = -i;
  }
}

}  // namespace

TEST(TlcWrite, PathsTakeFiveVerticesALine) {
  const char* prolog = "<?xml version=\"1.0\"?>\n<TLC>\n";
  struct Case {
    int n;
    const char* body;
  } cases[] = {
      {5, "<P>\n3 -2 5\n0 0 1 -1 2 -2 3 -3 4 -4 \n</P>\n"},
      {6, "<P>\n3 -2 6\n0 0 1 -1 2 -2 3 -3 4 -4 \n5 -5 \n</P>\n"},
      {10, "<P>\n3 -2 10\n0 0 1 -1 2 -2 3 -3 4 -4 \n5 -5 6 -6 7 -7 8 -8 9 -9 \n</P>\n"},
      {0, "<P>\n3 -2 0\n</P>\n"},
  };
  static int n;
  for (const Case& c : cases) {
    n = c.n;
    std::string got = WriteOne(0, [] { Path(n); }, [] { WriteP(); });
    EXPECT_EQ(got, std::string(prolog) + c.body + "</TLC>\n") << c.n;
  }
}

// A polygon encloses its ground: written closed whether or not its points
// repeat the first at the end, five points a line as every record.
TEST(TlcWrite, PolygonsAreWrittenClosed) {
  const char* prolog = "<?xml version=\"1.0\"?>\n<TLC>\n";
  struct Case {
    const char* what;
    std::vector<int32_t> xy;
    const char* body;
  } cases[] = {
      {"open square", {0, 0, 10, 0, 10, 10, 0, 10}, "<P>\n4 0 5\n0 0 10 0 10 10 0 10 0 0 \n</P>\n"},
      {"closed square as it is", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, "<P>\n4 0 5\n0 0 10 0 10 10 0 10 0 0 \n</P>\n"},
      {"open, closing point on a new line", {0, 0, 10, 0, 10, 10, 5, 15, 0, 10},
       "<P>\n4 0 6\n0 0 10 0 10 10 5 15 0 10 \n0 0 \n</P>\n"},
      {"open triangle", {0, 0, 10, 0, 10, 10}, "<P>\n4 0 4\n0 0 10 0 10 10 0 0 \n</P>\n"},
      {"one point", {3, 4}, "<P>\n4 0 1\n3 4 \n</P>\n"},
  };
  static const std::vector<int32_t>* XY;
  for (const Case& c : cases) {
    XY = &c.xy;
    std::string got = WriteOne(0, [] {}, [] {
      std::vector<int32_t> x, y;
      for (size_t i = 0; i < XY->size(); i += 2) x.push_back((*XY)[i]), y.push_back((*XY)[i + 1]);
      EXPECT_EQ(WritePolygonPoints(4, x.data(), y.data(), (int32_t)x.size()), 1);
    });
    EXPECT_EQ(got, std::string(prolog) + c.body + "</TLC>\n") << c.what;
  }
}

// A full path is longer than the writer's record buffer: its lines must
// still come whole and in order.
TEST(TlcWrite, FullPathOfWideNumbers) {
  std::string want = "=P\n-1 2147483647 " + std::to_string(TLC_EDIT_PATH_MAX) + "\n";
  char pair[40];
  for (int i = 0; i < TLC_EDIT_PATH_MAX; ++i) {
    snprintf(pair, sizeof pair, "%d %d ", -2000000000 + i, INT32_MIN + i);
    want += pair;
    if ((i + 1) % 5 == 0) want += "\n";
  }
  if (TLC_EDIT_PATH_MAX % 5) want += "\n";
  std::string got = WriteOne(1, [] {
    TLCp.lyr = -1;
    TLCp.w = INT32_MAX;
    TLCp.nv = TLC_EDIT_PATH_MAX;
    for (int i = 0; i < TLC_EDIT_PATH_MAX; ++i) {
      TLCp.x[i] = -2000000000 + i;
      TLCp.y[i] = INT32_MIN + i;
    }
  }, [] { WriteP(); });
  EXPECT_EQ(got, want);
}

namespace {

// The path records of a written cell file, read back.
std::vector<std::vector<std::pair<int32_t, int32_t>>> PathsOf(const std::string& file, std::vector<int32_t>* widths) {
  std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line != "<P>") continue;
    int32_t lyr, w, nv;
    in >> lyr >> w >> nv;
    widths->push_back(w);
    out.emplace_back();
    for (int32_t i = 0; i < nv; ++i) {
      int32_t x, y;
      in >> x >> y;
      out.back().push_back({x, y});
    }
  }
  return out;
}

int64_t Area2(const std::vector<std::pair<int32_t, int32_t>>& ring) {
  int64_t a = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    a += (int64_t)ring[i].first * ring[i + 1].second - (int64_t)ring[i + 1].first * ring[i].second;
  return a < 0 ? -a : a;
}

int Points;
int32_t Width;

}  // namespace

// Every cell file a satellite writes is one the editor opens: a path of
// more points than it takes becomes paths that join end to end (flush ends
// overlap a segment, so the joint keeps its corner), a polygon becomes
// closed polygons covering the same area. Nothing is cut.
TEST(TlcWrite, LongPathsAndPolygonsAreSplitAtTheEditorsLimit) {
  struct Case {
    const char* what;
    int points;
    int32_t width;
    std::vector<std::pair<int, int>> pieces;  // first and last source point of each
  } cases[] = {
      {"path at the limit", 1024, 10, {{0, 1023}}},
      {"flush path over it", 1030, 10, {{0, 1023}, {1022, 1029}}},
      {"extended path over it", 1030, -10, {{0, 1023}, {1023, 1029}}},
      {"flush path of the most a record holds", PVSIZ, 4, {{0, 1023}, {1022, 1039}}},
      // Open, width 0 is a line: closing its pieces would fill ground.
      {"open line of width 0 over it", 1030, 0, {{0, 1023}, {1022, 1029}}},
  };
  for (const Case& c : cases) {
    Points = c.points;
    Width = c.width;
    std::string got = WriteOne(0, [] {
      TLCp.lyr = 5;
      TLCp.w = Width;
      TLCp.nv = Points;
      for (int i = 0; i < Points; ++i) {  // a staircase: every point a corner
        TLCp.x[i] = (i + 1) / 2 * 100;
        TLCp.y[i] = i / 2 * 100;
      }
    }, [] { EXPECT_EQ(WriteP(), Points > TLC_EDIT_PATH_MAX ? 2 : 1); });
    std::vector<int32_t> widths;
    auto paths = PathsOf(got, &widths);
    ASSERT_EQ(paths.size(), c.pieces.size()) << c.what;
    for (size_t k = 0; k < paths.size(); ++k) {
      int first = c.pieces[k].first, last = c.pieces[k].second;
      ASSERT_EQ(paths[k].size(), (size_t)(last - first + 1)) << c.what << " " << k;
      for (int i = first; i <= last; ++i)
        EXPECT_EQ(paths[k][(size_t)(i - first)], std::make_pair((i + 1) / 2 * 100, i / 2 * 100)) << c.what << " " << i;
      EXPECT_EQ(widths[k], c.width);
    }
  }

  // A polygon of 1029 corners (a staircase closed below): closed parts of
  // at most 1024 points whose areas add up to its own.
  std::string got = WriteOne(0, [] {
    TLCp.lyr = 5;
    TLCp.w = 0;
    int n = 0;
    for (int i = 0; i < 1026; ++i) {
      TLCp.x[n] = (i + 1) / 2 * 100;
      TLCp.y[n++] = i / 2 * 100 + 100;
    }
    TLCp.x[n] = TLCp.x[n - 1];
    TLCp.y[n++] = 0;
    TLCp.x[n] = 0;
    TLCp.y[n++] = 0;
    TLCp.x[n] = 0;  // closed
    TLCp.y[n++] = 100;
    TLCp.nv = n;
  }, [] { EXPECT_GE(WriteP(), 2); });
  std::vector<int32_t> widths;
  auto parts = PathsOf(got, &widths);
  ASSERT_GE(parts.size(), 2u);
  int64_t sum = 0;
  for (const auto& part : parts) {
    EXPECT_LE(part.size(), (size_t)TLC_EDIT_PATH_MAX);
    EXPECT_EQ(part.front(), part.back());  // closed
    sum += Area2(part);
  }
  // The staircase's area: column k (100 wide) stands (k + 1) x 100 high.
  int64_t columns = 513, want = 0;
  for (int64_t k = 0; k < columns; ++k) want += 2 * 100 * (k + 1) * 100;
  EXPECT_EQ(sum, want);
}

// The writers hand over long figures as they hold them: the flattener and
// the 3D builder copy any record (an open width-0 line too), the router and
// the readers long wide paths, the GDSII reader an open boundary of up to
// 1040 points. A line's pieces must read back as lines that give exactly its
// points: a piece that happens to end where it starts would read back as a
// closed polygon and fill ground the line never held.
TEST(TlcWrite, LongFiguresComeBackAsTheyWere) {
  struct Case {
    const char* what;
    int points;
    int32_t width;
    std::vector<int> back;  // points that repeat the piece's first: i returns to i - 1021 (or 1022)
  } cases[] = {
      {"line of a copied record", PVSIZ, 0, {}},
      {"line returning to its start at the limit", 1030, 0, {1023}},
      {"line whose second piece ends at its start", 1030, 0, {1029}},
      {"line whose both pieces would close", PVSIZ, 0, {1023, 1039}},
      {"wide path returning to its start", 1030, 6, {1023}},
      {"extended path returning to its start", 1030, -6, {1023}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> x((size_t)c.points), y((size_t)c.points);
    for (int i = 0; i < c.points; ++i) {  // a staircase, every point a corner
      x[(size_t)i] = (i + 1) / 2 * 100;
      y[(size_t)i] = i / 2 * 100;
    }
    for (int i : c.back) {
      // The point the piece holding i starts at (pieces start at 0 and
      // 1022 for a flush figure, 0 and 1023 for an extended one).
      int start = i < 1024 ? 0 : (c.width < 0 ? 1023 : 1022);
      x[(size_t)i] = x[(size_t)start];
      y[(size_t)i] = y[(size_t)start];
    }
    Points = c.points;
    Width = c.width;
    static const std::vector<int32_t>* X;
    static const std::vector<int32_t>* Y;
    X = &x;
    Y = &y;
    std::string got = WriteOne(0, [] {}, [] { EXPECT_GE(WriteFigure(5, Width, X->data(), Y->data(), Points), 2); });
    std::vector<int32_t> widths;
    auto pieces = PathsOf(got, &widths);
    ASSERT_GE(pieces.size(), 2u) << c.what;
    std::vector<std::pair<int32_t, int32_t>> seq;
    for (size_t k = 0; k < pieces.size(); ++k) {
      const auto& q = pieces[k];
      EXPECT_LE(q.size(), (size_t)TLC_EDIT_PATH_MAX) << c.what;
      EXPECT_EQ(widths[k], c.width) << c.what;
      if (c.width == 0) {
        EXPECT_NE(q.front(), q.back()) << c.what << ": piece " << k << " reads back closed";
      }
      // Each piece goes on from the one before: it starts on its last
      // segment or at its last point.
      size_t o = 0;
      for (size_t t = 2; t >= 1 && k > 0 && o == 0; --t)
        if (seq.size() >= t && q.size() >= t && std::equal(q.begin(), q.begin() + (long)t, seq.end() - (long)t)) o = t;
      EXPECT_TRUE(k == 0 || o > 0) << c.what << ": piece " << k << " does not join";
      seq.insert(seq.end(), q.begin() + (long)o, q.end());
    }
    ASSERT_EQ(seq.size(), (size_t)c.points) << c.what;
    for (int i = 0; i < c.points; ++i)
      EXPECT_EQ(seq[(size_t)i], std::make_pair(x[(size_t)i], y[(size_t)i])) << c.what << " " << i;
  }
}

TEST(TlcWrite, RecordsInBothForms) {
  struct Case {
    const char* what;
    int oldForm;
    void (*fill)();
    void (*write)();
    const char* text;
  } cases[] = {
      {"box ordered", 1, [] { TLCb = {4, 10, 20, 0, 0}; }, WriteB, "=B\n4 0 0 10 20\n"},
      {"box at the integer limits", 0, [] { TLCb = {256, INT32_MIN, -7, INT32_MAX, 0}; }, WriteB,
       "<?xml version=\"1.0\"?>\n<TLC>\n<B>\n256 -2147483648 -7 2147483647 0\n</B>\n</TLC>\n"},
      {"text old form", 1,
       [] {
         TLCt = {};
         TLCt.lyr = 2, TLCt.size = 15, TLCt.nv = 2, TLCt.o = 3, TLCt.x = -1, TLCt.y = 7;
         snprintf(TLCt.text, sizeof TLCt.text, "VDD");
       },
       WriteT, "=T\n2 15 2 3\n-1 7\nVDD\n"},
      {"text tagged", 0, [] { snprintf(TLCt.text, sizeof TLCt.text, "VDD"); }, WriteT,
       "<?xml version=\"1.0\"?>\n<TLC>\n<T>\n2 15 2 3\n-1 7\n<![CDATA[VDD]]>\n</T>\n</TLC>\n"},
      {"reference outline always 0", 1,
       [] {
         TLCc[3] = {};
         snprintf(TLCc[3].name, sizeof TLCc[3].name, "INV1");
         TLCc[3].o = 6, TLCc[3].x = 5, TLCc[3].y = -5, TLCc[3].r = 1;
       },
       [] { WriteC(3); }, "=C\nINV1\n6 5 -5 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteOne(c.oldForm, c.fill, c.write), c.text) << c.what;
}

// Gathered records reach the file in the order written, ahead of the
// records written straight through and of the close, and a gathered write
// that fails is reported by the close.
TEST(TlcWrite, GatheredRecordsKeepTheirOrder) {
  std::string got = WriteOne(1, [] {}, [] {
    TlcWriter.batch = 1;
    TLCb = {1, 0, 0, 5, 5};
    WriteB();
    TLCt = {};
    TLCt.lyr = 2, TLCt.size = 15, TLCt.nv = 2, TLCt.x = 1, TLCt.y = 2;
    snprintf(TLCt.text, sizeof TLCt.text, "A");
    WriteT();
    for (int i = 0; i < 3000; ++i) {  // more than the gathering buffer holds
      TLCb = {3, i, 0, i + 1, 1};
      WriteB();
    }
    snprintf(TLCc[0].name, sizeof TLCc[0].name, "LAST");
    TLCc[0].o = 1, TLCc[0].x = 2, TLCc[0].y = 3;
    WriteC(0);
    TlcWriter.batch = 0;
  });
  std::string want = "=B\n1 0 0 5 5\n=T\n2 15 2 0\n1 2\nA\n";
  for (int i = 0; i < 3000; ++i) want += "=B\n3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 1\n";
  want += "=C\nLAST\n1 2 3 0\n";
  EXPECT_EQ(got, want);
  if (fs::exists("/dev/full")) {
    TlcWriter.file = fopen("/dev/full", "w");
    ASSERT_TRUE(TlcWriter.file);
    TlcWriter.failed = 0;
    TlcWriter.batch = 1;
    TLCb = {1, 0, 0, 1, 1};
    WriteB();  // gathered only: the close must still find it unwritable
    EXPECT_EQ(TlcWriteClose(), 0);
    TlcWriter.batch = 0;
  }
}

// Where the stream is in text mode the gathered records make their own CR
// LF: they must come out as the stream's translation of the plain records
// would (a line end in a name or a full path's lines too), while what the
// stream writes itself stays as it is.
TEST(TlcWrite, GatheredRecordsMakeTheLineEndsOfATextStream) {
  static int gather;
  auto records = [] {
    TlcWriter.batchCrLf = gather;
    TlcWriter.batch = gather;
    TLCb = {7, -3, 4, 9, -12};
    WriteB();
    Path(6);
    WriteP();
    TLCp.nv = PVSIZ;  // past the record buffer
    WriteP();
    TLCc[0] = {};
    snprintf(TLCc[0].name, sizeof TLCc[0].name, "TWO\nLINES");
    TLCc[0].o = 2, TLCc[0].x = -1, TLCc[0].y = 1;
    WriteC(0);
    for (int i = 0; i < 3000; ++i) {  // more than the gathering buffer holds
      TLCb = {3, i, -i, i + 1, 1};
      WriteB();
    }
    TlcWriter.batch = 0;
    TlcWriter.batchCrLf = 0;
  };
  for (int oldForm : {0, 1}) {
    gather = 0;
    std::string plain = WriteOne(oldForm, [] {}, records);
    gather = 1;
    std::string got = WriteOne(oldForm, [] {}, records);
    std::string prolog = oldForm ? "" : "<?xml version=\"1.0\"?>\n<TLC>\n";
    std::string close = oldForm ? "" : "</TLC>\n";
    ASSERT_GT(plain.size(), prolog.size() + close.size());
    std::string want = prolog;
    for (size_t i = prolog.size(); i < plain.size() - close.size(); ++i) {
      if (plain[i] == '\n') want += '\r';
      want += plain[i];
    }
    want += close;
    EXPECT_EQ(got, want) << "old form " << oldForm;
  }
}

TEST(TlcWrite, HeaderScaleTakesNineDigits) {
  struct Case {
    double scale;
    const char* line;
  } cases[] = {{1000, "\n1000\n"}, {0.001, "\n0.001\n"}, {1.0 / 3, "\n0.333333333\n"}};
  static double scale;
  for (const Case& c : cases) {
    scale = c.scale;
    std::string got = WriteOne(1, [] {
      TLCh = {};
      snprintf(TLCh.name, sizeof TLCh.name, "TOP_FLAT");
      TLCh.scale = scale;
      snprintf(TLCh.unit, sizeof TLCh.unit, "um");
      snprintf(TLCh.date, sizeof TLCh.date, "12/10/26");
      snprintf(TLCh.time, sizeof TLCh.time, "13:00:00");
      TLCh.rank = 2;
      TLCh.nb = 9;
      TLCh.nv = 50;
    }, WriteH);
    EXPECT_EQ(got, std::string("=H\nTOP_FLAT\n7.0.91\n7.0.91") + c.line + "um\n12/10/26\n13:00:00\n2 0 0 0 0\n9 0 50 0\n");
  }
}

TEST(TlcWrite, FailedWritesAndPathsTooLongAreReported) {
  if (fs::exists("/dev/full")) {
    TlcOutputSet("/dev/");
    // PathFix would capitalise the name; open the device by its own name.
    TlcWriter.file = fopen("/dev/full", "w");
    ASSERT_TRUE(TlcWriter.file);
    TlcWriter.failed = 0;
    TLCb = {1, 0, 0, 1, 1};
    for (int i = 0; i < 2000; ++i) WriteB();
    EXPECT_EQ(TlcWriteClose(), 0);
  }
  std::string folder(250, 'a');
  EXPECT_EQ(TlcOutputSet(folder.c_str()), 1);
  EXPECT_EQ(SatTlcCreate("A_VERY_LONG_CELL_NAME"), 0);  // the path would pass 259 characters
  EXPECT_EQ(TlcOutputSet(std::string(300, 'a').c_str()), 0);
  TlcOutputSet("");
}
