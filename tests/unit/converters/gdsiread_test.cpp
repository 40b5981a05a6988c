#include "gdsiread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "convtest.h"
#include "outgate.h"

namespace {

const std::string kDel = "\x7f";

std::string Poly(int layer, const std::vector<int>& xy, const char* layerField = nullptr) {
  char head[64];
  snprintf(head, sizeof head, "?1040000000000100 %s %04d", layerField ? layerField : ("L" + std::to_string(layer)).c_str(),
           (int)xy.size() / 2);
  std::string s = head;
  for (int v : xy) s += std::to_string(v) + "!";
  return s;
}

std::string Place(const char* orient, const char* name, int x, int y) {
  return std::string("?1030000000000104 F 1!2!3!4!") + orient + "!" + name + "!" + std::to_string(x) + "!" +
         std::to_string(y) + "!";
}

std::string Cell(const std::string& name, const std::string& objects) { return "!1" + name + " " + objects + kDel; }

struct GdsiRunned {
  WorkDir dir;
  GdsiState st;
  std::string con;
  int rc = 0;
  explicit GdsiRunned(const std::string& input, bool write = true) {
    GdsiReset(&st);
    st.fixedNow = 1;
    if (write) WriteText("CALMA.TXT", input);
    char* buf = nullptr;
    size_t len = 0;
    st.con = open_memstream(&buf, &len);
    rc = GdsiRun(&st, (dir.path + "/CALMA.TXT").c_str());
    fclose(st.con);
    con.assign(buf, len);
    free(buf);
  }
  std::string Cell(const char* name) { return ReadText(dir.path + "/" + name + ".tlc"); }
};

TEST(GdsiRead, PolygonsPlacementsAndRanks) {
  GdsiRunned r(Cell("LEAF", Poly(5, {0, 0, 10, 0, 10, 10, 0, 10}) + "?1190000000000104 junk ") +
               Cell("TOP", Place("0001B0", "LEAF", 100, -200) + Place("0001D0", "LEAF", 5, 6)));
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.con.find("\n2 Cells Created\n"), std::string::npos);
  std::string leaf = r.Cell("LEAF"), top = r.Cell("TOP");
  EXPECT_EQ(leaf.rfind("<?xml version=\"1.0\"?>\n<TLC>\n<P>\n5 0 5\n0 0 10 0 10 10 0 10 0 0 \n</P>\n<H>\nLEAF\n7.0.0\n7.0.0\n100\num\n", 0),
            0u);
  EXPECT_NE(leaf.find("\n1 0 0 1000 1000\n0 1 5 0\n</H>\n<L>\n1\nL5 5\n</L>\n</TLC>\n"), std::string::npos);
  EXPECT_NE(top.find("<C>\nLEAF\n4 100 -200 0\n</C>\n<C>\nLEAF\n2 5 6 0\n</C>\n"), std::string::npos);
  EXPECT_NE(top.find("\n2 0 0 1000 1000\n0 0 0 2\n</H>\n"), std::string::npos);
}

TEST(GdsiRead, LayerListHoldsThirtyTwo) {
  std::string objs;
  for (int l = 1; l <= 33; ++l) objs += Poly(l, {0, 0, 1, 0, 1, 1});
  GdsiRunned r(Cell("MANY", objs));
  std::string c = r.Cell("MANY");
  EXPECT_NE(c.find("<L>\n32\nL1 1\n"), std::string::npos);
  EXPECT_NE(c.find("L32 32\n</L>"), std::string::npos);
  EXPECT_EQ(c.find("L33 33"), std::string::npos);
  EXPECT_NE(c.find("<P>\n33 0 4\n"), std::string::npos);  // still written
}

// Input that is dropped is reported, never written, and the run fails.
TEST(GdsiRead, BadInputIsReportedAndSkipped) {
  std::vector<int> big;
  for (int i = 0; i < 1033; ++i) {
    big.push_back(i);
    big.push_back(0);
  }
  struct Case {
    const char* name;
    std::string input;
    const char* report;
    const char* notFile;  // a file that must not exist ("" none)
    const char* keeps;    // text the good cell still holds ("" none)
  } cases[] = {
      {"nameless header", "!X " + Poly(1, {0, 0, 1, 1}) + kDel, "Cell Header without Name", "", ""},
      {"header without 1 keeps no name",
       Cell("A", Poly(1, {0, 0, 1, 0, 1, 1})) + "!X " + Poly(2, {0, 0, 1, 1}) + kDel, "Cell Header without Name", "",
       "<P>\n1 0 4\n"},
      {"outside name", Cell("..\\EVIL", Poly(1, {0, 0, 1, 1})) + Cell("T", Place("0001A0", "..\\EVIL", 0, 0)),
       "Incorrect Cell Name", "../EVIL", ""},
      {"device name", Cell("CON", Poly(1, {0, 0, 1, 1})), "Incorrect Cell Name", "CON", ""},
      {"same cell twice", Cell("A", Poly(1, {0, 0, 1, 0, 1, 1})) + Cell("A", Poly(2, {0, 0, 1, 1})),
       "Cell Made Before in this File", "", "<P>\n1 0 4\n"},
      {"layer 0", Cell("A", Poly(0, {0, 0, 1, 1}, "L0")), "Layer outside 1..256", "", ""},
      {"layer 257", Cell("A", Poly(0, {0, 0, 1, 1}, "L257")), "Layer outside 1..256", "", ""},
      {"far coordinate", Cell("A", Poly(1, {0, 0, 536870913, 1})), "Coordinate beyond 2^29", "", ""},
      {"too many vertices", Cell("A", Poly(1, big) + Poly(2, {0, 0, 1, 1})), "Too Many Vertices", "", "<P>\n2 0 3\n"},
      {"end inside cell", "!1A " + Poly(1, {0, 0, 1, 1}), "File Ended inside Cell A", "", "<P>\n1 0 3\n"},
      {"placement of skipped cell", Cell("CON", "") + Cell("T", Place("0001A0", "CON", 0, 0)),
       "Placement of Skipped Cell CON in T", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdsiRunned r(c.input);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.con.find(c.report), std::string::npos) << r.con;
    EXPECT_NE(r.con.find("Files may be Incomplete"), std::string::npos);
    if (*c.notFile) {
      EXPECT_EQ(ReadText(r.dir.path + "/" + c.notFile + ".tlc"), "");
    }
    if (*c.keeps) {
      EXPECT_NE(r.Cell("A").find(c.keeps), std::string::npos);
    }
  }
  EXPECT_EQ(ReadText("/tmp/EVIL.tlc"), "");
}

TEST(GdsiRead, MissingInputFails) {
  GdsiRunned r("", false);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.con.find("Calma is File Missing"), std::string::npos);
}

// The run goes on past an object it can't take and a placement it can't
// turn, but what it left out or may have placed wrong makes the run fail.
TEST(GdsiRead, UnknownCodesAndOrientationsGoOnAndFailTheRun) {
  struct Case {
    const char* what;
    std::string objects;
    const char* report;
  } cases[] = {
      {"unknown object code", "?9999 x " + Place("0001A0", "L", 0, 0), "??? Unknown Object Code 9999 in T"},
      {"unknown orientation", Place("0001A0", "L", 0, 0) + Place("0009Z0", "L", 1, 1),
       "??? Unknown Cell Orientation 0009Z0 in T"},
  };
  for (const Case& c : cases) {
    GdsiRunned r(Cell("T", c.objects) + Cell("L", ""));
    EXPECT_NE(r.con.find(c.report), std::string::npos) << c.what;
    EXPECT_NE(r.Cell("T").find("<C>\nL\n0 0 0 0\n</C>\n"), std::string::npos) << c.what;
    EXPECT_NE(r.con.find("Files may be Incomplete"), std::string::npos) << c.what;
    EXPECT_EQ(r.rc, 1) << c.what;
  }
  GdsiRunned r(Cell("T", Place("0001A0", "L", 0, 0) + Place("0009Z0", "L", 1, 1)) + Cell("L", ""));
  EXPECT_NE(r.Cell("T").find("<C>\nL\n0 1 1 0\n</C>\n"), std::string::npos);  // turned as the last one
}

// Every cell file written is one the editor opens: a polygon of more
// points than it takes (up to the reader's 1032 and the closing one)
// becomes closed polygons within 1024 points covering the same area.
TEST(GdsiRead, PolygonsOverTheEditorsLimitAreSplit) {
  for (int teeth : {200, 257}) {  // 4 x teeth + 4 points: 804, 1032
    std::vector<int> xy = {0, 0, 20 * teeth, 0};
    for (int i = teeth - 1; i >= 0; --i) {
      int x = 20 * i;
      xy.insert(xy.end(), {x + 20, 100, x + 10, 100, x + 10, 200, x, 200});
    }
    int nv = (int)xy.size() / 2;
    GdsiRunned r(Cell("COMB", Poly(3, xy)));
    EXPECT_EQ(r.rc, 0) << r.con;
    std::string cell = r.Cell("COMB");
    int pieces = 0;
    bool bad = false;
    int64_t total = PolygonAreaSum(cell, 1024, &pieces, &bad);
    EXPECT_FALSE(bad) << teeth;
    if (total < 0) total = -total;
    EXPECT_EQ(total, 2 * (20LL * teeth * 100 + 10LL * teeth * 100)) << teeth;
    EXPECT_EQ(pieces > 1, nv + 1 > 1024) << teeth;
    // The header counts what the file holds.
    EXPECT_NE(cell.find("\n0 " + std::to_string(pieces) + " "), std::string::npos) << teeth;
  }
}

// The file cut at every character: a cut inside a cell fails the run
// ("Files may be Incomplete"), and no cell written holds a polygon or a
// placement the whole file does not give. The form has no end marker of
// its own: a cut right after a cell's end reads as a file of fewer cells.
TEST(GdsiRead, CutAtEveryCharacterNeverPassesForWhole) {
  const std::string input = Cell("LEAF", Poly(5, {0, 0, 10, 0, 10, 10, 0, 10}) + Poly(6, {0, 0, 5, 0, 5, 5})) +
                            Cell("TOP", Place("0001B0", "LEAF", 100, -200) + Poly(5, {1, 1, 2, 1, 2, 2}));
  GdsiRunned full(input);
  ASSERT_EQ(full.rc, 0);
  auto records = [](const std::string& cell) {
    std::vector<std::string> out;
    for (const char* tag : {"<P>\n", "<C>\n"})
      for (size_t p = cell.find(tag); p != std::string::npos; p = cell.find(tag, p + 1))
        out.push_back(cell.substr(p, cell.find("</", p) - p));
    return out;
  };
  std::map<std::string, std::vector<std::string>> whole = {{"LEAF", records(full.Cell("LEAF"))},
                                                           {"TOP", records(full.Cell("TOP"))}};
  const size_t leafEnd = input.find(kDel) + 1;
  for (size_t cut = 1; cut < input.size(); ++cut) {
    GdsiRunned r(input.substr(0, cut));
    const bool betweenCells = cut == leafEnd;
    if (betweenCells) {
      EXPECT_EQ(r.rc, 0) << "cut at " << cut;
      EXPECT_EQ(r.Cell("TOP"), "") << "cut at " << cut;
    } else {
      EXPECT_EQ(r.rc, 1) << "cut at " << cut << ": " << r.con;
      EXPECT_NE(r.con.find("Files may be Incomplete"), std::string::npos) << "cut at " << cut;
    }
    for (const char* c : {"LEAF", "TOP"})
      for (const std::string& rec : records(r.Cell(c)))
        EXPECT_NE(std::find(whole[c].begin(), whole[c].end(), rec), whole[c].end()) << "cut at " << cut << ": " << rec;
  }
}

}  // namespace

namespace {

bool fs_exists(const char* name) {
  FILE* f = fopen(name, "rb");
  if (f) fclose(f);
  return f != nullptr;
}

int GateScratches(const std::string& dir) {
  int n = 0;
  std::string cmd = "ls -A '" + dir + "' | grep -c '^" GATE_SCRATCH_PREFIX "' > '" + dir + "/.count' 2>/dev/null";
  (void)!system(cmd.c_str());
  n = atoi(ReadText(dir + "/.count").c_str());
  remove((dir + "/.count").c_str());
  return n;
}

// Fault 4 of issue 37: a second run that fails to write one cell (a full
// disk) replaces none of the cells of the good first run, leaves no scratch
// and says so; the cells are never written in place.
TEST(GdsiRead, AFailedRerunKeepsEveryEarlierCell) {
  std::string input = Cell("LEAF", Poly(5, {0, 0, 10, 0, 10, 10, 0, 10})) +
                      Cell("MID", Place("0001B0", "LEAF", 1, 2)) + Cell("TOP", Place("0001B0", "MID", 3, 4));
  WorkDir dir;
  WriteText("CALMA.TXT", input);
  auto run = [&](std::string* con) {
    GdsiState st;
    GdsiReset(&st);
    st.fixedNow = 1;  // a rerun rewrites the cells before the fault: the same bytes whatever second it is
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    st.con = out;
    int rc = GdsiRun(&st, (dir.path + "/CALMA.TXT").c_str());
    GdsiReset(&st);
    fclose(out);
    con->assign(buf, len);
    free(buf);
    return rc;
  };
  std::string con;
  ASSERT_EQ(run(&con), 0) << con;
  std::string leaf = ReadText("LEAF.tlc"), mid = ReadText("MID.tlc"), top = ReadText("TOP.tlc");
  ASSERT_FALSE(leaf.empty());
  for (int fault : {GATE_FAULT_FULL, GATE_FAULT_NO_SCRATCH, GATE_FAULT_REPLACE}) {
    SCOPED_TRACE(fault);
    WriteText("CALMA.TXT", input + Cell("EXTRA", Poly(6, {0, 0, 1, 0, 1, 1})));
    GateTestFault("MID.tlc", fault);
    EXPECT_EQ(run(&con), 1) << con;
    GateTestFault(nullptr, 0);
    EXPECT_EQ(ReadText("LEAF.tlc"), leaf);
    EXPECT_EQ(ReadText("MID.tlc"), mid);
    EXPECT_EQ(ReadText("TOP.tlc"), top);
    EXPECT_EQ(GateScratches(dir.path), 0);
    if (fault != GATE_FAULT_REPLACE) {
      EXPECT_FALSE(fs_exists("EXTRA.tlc"));
      EXPECT_NE(con.find("No Cell File was Replaced"), std::string::npos) << con;
      EXPECT_NE(con.find("\n0 Cells Created\n"), std::string::npos) << con;
    }
  }
}

}  // namespace
