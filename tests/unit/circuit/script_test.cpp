// Connector and tracking scripts: which nodes get a connector and where,
// the script read back into connector texts, and the tracking lines.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ckt_compile.h"
#include "ckt_script.h"
#include "ckt_support.h"

namespace {

using namespace ckttest;

struct Folder {
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/ckt_script_XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
  }
  // The scripts' folder holds files only.
  ~Folder() {
    if (DIR* d = opendir(dir.c_str())) {
      while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlink((dir + e->d_name).c_str());
      closedir(d);
    }
    if (rmdir(dir.c_str()) != 0) ADD_FAILURE() << "folder " << dir << " left";
  }
};

void WriteAll(const std::string& path, const std::string& s) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(s.data(), 1, s.size(), f);
  fclose(f);
}

struct ScriptCell {
  Engine e;
  CktState& st = e.st;
  Folder folder;
  ScriptCell() {
    StandardTrace(st);
    SetValue(st, GRP_MAIN, S_COL, "11");
    SetValue(st, GRP_MAIN, S_TTL, "20");
    SetValue(st, GRP_MAIN, S_WAR, "Y");
    SetValue(st, GRP_MAIN, S_WAV, "Y");
    SetupApply(st, GRP_MAIN, 0);
    snprintf(st.store->folder, sizeof st.store->folder, "%s", folder.dir.c_str());
    snprintf(st.store->cells[1].name, sizeof st.store->cells[1].name, "TOP");
    st.compile.nodeList = static_cast<int32_t*>(calloc(CKT_NODE_LIST_MAX, sizeof(int32_t)));
  }
};

// Connectors 1 to 5 exist (3 on node Q): new ones go on from 6, real nodes
// first, then virtual nodes at a box's centre or a path's first vertex.
// Node 0 and a global symbol's node have no node text to stand on and get
// none (taking one would read a text record that is not there).
TEST(CktScript, NewConnectorsFollowTheHighestNumber) {
  ScriptCell c;
  CktState& st = c.st;
  int32_t r = Text(st, L_NODE, 100, 100, "R");
  int32_t q = Text(st, L_NODE, 2000, 100, "Q");
  for (const char* n : {"1", "2", "4", "5"}) Text(st, L_CONN, 9000, 9000, n);
  Text(st, L_CONN, 2050, 150, "3");
  BoxRec(st, Box(st, L_METAL1, 50, 50, 500, 500))->node = r;
  BoxRec(st, Box(st, L_METAL1, 2000, 0, 2500, 500))->node = q;
  BoxRec(st, Box(st, L_CONTACT, 0, 0, 10, 21))->node = -1;
  BoxRec(st, Box(st, L_METAL1, 0, 0, 10, 21))->node = -3;  // conductor only: no connector
  PathRec(st, Path(st, L_VIA, 10, {{300, 400}, {300, 900}}))->node = -2;
  BoxRec(st, Box(st, L_METAL1, 600, 600, 700, 700))->node = 0;
  ASSERT_EQ(SymbolAdd(st, 1, "VDD"), 1);
  BoxRec(st, Box(st, L_METAL1, 800, 800, 900, 900))->node = CKT_SYMBOL_BASE | 1;
  PathRec(st, Path(st, L_METAL1, 10, {{800, 950}, {900, 950}}))->node = CKT_SYMBOL_BASE | 1;
  st.nodes.ownBoxes = st.store->nb;
  st.nodes.ownPaths = st.store->np;
  EXPECT_EQ(ConnMaxSeq(st), 5);
  ASSERT_EQ(ScriptWrite(st, 1), 1);
  EXPECT_EQ(FileText(c.folder.dir + "top_ctxt.txt"),
            "tlyr 11\ntext 0.1000 0.1000 6\ntext 0.0050 0.0100 7\ntext 0.3000 0.4000 8\n");
}

// A virtual node's connector goes on its first insulator box in record
// order, its objects lying among other nodes' and the store not sorted by
// place.
TEST(CktScript, VirtualConnectorOnTheNodesFirstInsulatorInRecordOrder) {
  ScriptCell c;
  CktState& st = c.st;
  BoxRec(st, Box(st, L_METAL1, 0, 0, 40, 40))->node = -2;  // conductor only: no place for a connector
  BoxRec(st, Box(st, L_CONTACT, 200, 200, 220, 220))->node = -1;
  BoxRec(st, Box(st, L_CONTACT, 100, 100, 120, 120))->node = -2;
  BoxRec(st, Box(st, L_CONTACT, 300, 300, 320, 320))->node = -1;
  BoxRec(st, Box(st, L_CONTACT, 0, 0, 20, 20))->node = -2;
  BoxRec(st, Box(st, L_CONTACT, 500, 500, 520, 520))->node = -3;
  st.nodes.ownBoxes = st.store->nb;
  st.nodes.ownPaths = st.store->np;
  ASSERT_EQ(ScriptWrite(st, 1), 1);
  EXPECT_EQ(FileText(c.folder.dir + "top_ctxt.txt"),
            "tlyr 11\ntext 0.2100 0.2100 1\ntext 0.1100 0.1100 2\ntext 0.5100 0.5100 3\n");
}

TEST(CktScript, ReadBackAddsConnectorTexts) {
  ScriptCell c;
  CktState& st = c.st;
  st.run.log = QFile(tmpfile());
  // The last line has no line end: its text keeps every character.
  WriteAll(c.folder.dir + "top_ctxt.txt", "tlyr 11\nTEXT 1.5 2.25 7\nbogus line\ntext x 1 2\ntext 3 4e9 9\ntext 3 4 12");
  int32_t before = st.store->np;
  c.e.rec->answers = {HOST_IDNO, HOST_IDNO};  // go on after each counted error
  EXPECT_EQ(ScriptRead(st, 1), 2);
  EXPECT_EQ(st.run.errCount, 2);  // a word for x, and y beyond the range
  ASSERT_EQ(st.store->np, before + 2);
  struct Want {
    int32_t x, y;
    const char* text;
  } want[] = {{1500, 2250, "7"}, {3000, 4000, "12"}};
  for (int k = 0; k < 2; k++) {
    int32_t p = before + 1 + k;
    char text[64];
    TextOfPath(st, p, 10, text, sizeof text);
    EXPECT_STREQ(text, want[k].text);
    CktVertex* v = VtxRec(st, PathRec(st, p)->first);
    EXPECT_EQ(v->x, want[k].x);
    EXPECT_EQ(v->y, want[k].y);
    EXPECT_EQ(PathRec(st, p)->word & 0x1ffff, 11);
  }
  remove((c.folder.dir + "top_ctxt.txt").c_str());
  EXPECT_EQ(ScriptRead(st, 1), 0);
  std::string log = StreamText(st.run.log.get());
  EXPECT_NE(log.find("Unable to find Connector Script File top_ctxt.txt \n"), std::string::npos) << log;
}

// A box gives its centre, an open line each segment's middle, a polygon
// its first segment's; a y of ten characters stands apart from x.
TEST(CktScript, TrackingLines) {
  ScriptCell c;
  CktState& st = c.st;
  int32_t a = Text(st, L_NODE, 0, 0, "A");
  BoxRec(st, Box(st, L_METAL1, 0, 0, 1000, 3000))->node = a;
  BoxRec(st, Box(st, L_METAL1, 0, 1999999000, 1000, 2000001000))->node = a;
  BoxRec(st, Box(st, L_CONTACT, 0, 0, 1000, 3000))->node = a;  // no conductor
  PathRec(st, Path(st, L_METAL1, 0, {{0, 0}, {2000, 0}, {2000, 4000}, {6000, 4000}}))->node = a;
  PathRec(st, Path(st, L_POLY, 0, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}}))->node = -4;
  ASSERT_EQ(TrackWrite(st, 1), 1);
  EXPECT_EQ(FileText(c.folder.dir + "top_track.txt"),
            "tlyr 20\n"
            "text       0.50      1.50 A\n"
            "text       0.50 2000000.00 A\n"
            "text       1.00      0.00 A\n"
            "text       2.00      2.00 A\n"
            "text       4.00      4.00 A\n"
            "text       1.00      0.00 vn4\n");
}

// Far more distinct coordinates than the number memo has slots, on a
// cell of few objects (one long line: the smallest memo) and of many (the
// line and 900 boxes): every line must still carry its own numbers, not
// those of another left in the slot.
TEST(CktScript, TrackingLinesOutnumberTheMemo) {
  // The line of a centre given twice over (every sum here is even), x in
  // ten characters: a y of ten characters stands apart from it.
  auto line = [](int64_t x2, int64_t y2) {
    char buf[96];
    snprintf(buf, sizeof buf, "text %10.2f%10.2f A\n", x2 / 2000.0, y2 / 2000.0);
    std::string s = buf;
    if (s[15] != ' ') s.insert(15, " ");
    return s;
  };
  for (int boxes : {0, 900}) {
    ScriptCell c;
    CktState& st = c.st;
    int32_t a = Text(st, L_NODE, 0, 0, "A");
    std::string want = "tlyr 20\n";
    for (int32_t i = 0; i < boxes; i++) {
      int32_t l = i * 1000 + 13, b = -i * 770;
      BoxRec(st, Box(st, L_METAL1, l, b, l + 1000 + 2 * (i % 5), b + 3000))->node = a;
      want += line(2 * l + 1000 + 2 * (i % 5), 2 * b + 3000);
    }
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (int32_t i = 0; i < 700; i++) pts.push_back({i * 2000 + (i % 7) * 10, (i % 2) * 5000 + i * 30});
    PathRec(st, Path(st, L_METAL1, 0, pts))->node = a;
    for (size_t i = 0; i + 1 < pts.size(); i++)
      want += line((int64_t)pts[i].first + pts[i + 1].first, (int64_t)pts[i].second + pts[i + 1].second);
    ASSERT_EQ(TrackWrite(st, 1), 1);
    EXPECT_EQ(FileText(c.folder.dir + "top_track.txt"), want) << boxes << " boxes";
  }
}

TEST(CktScript, PointsOnPaths) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t p = Path(st, L_METAL1, 0, {{0, 0}, {10, 0}, {10, 10}, {20, 20}});
  int32_t ins = Path(st, L_CONTACT, 0, {{0, 0}, {10, 0}});
  struct Case {
    int32_t x, y;
    int want;
  } cases[] = {{0, 0, 1}, {5, 0, 1}, {10, 5, 1}, {15, 15, 0}, {20, 20, 1}, {11, 0, 0}, {5, 1, 0}};
  for (const Case& k : cases) EXPECT_EQ(PointOnPath(st, k.x, k.y, p), k.want) << k.x << "," << k.y;
  EXPECT_EQ(PointOnPath(st, 5, 0, ins), 0);  // only conductors count
}


// The connector script of a random small cell: real and virtual nodes on
// boxes, polygons and lines (wide, extended, or bare) of conductor and
// insulator layers, connector texts (own and brought up from below) at
// vertices, beside them and anywhere; layout rules, or schematic rules for
// odd seeds.
std::string RandomCellScript(uint32_t seed, bool index, bool connectors = true) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
  ScriptCell c;
  CktState& st = c.st;
  st.nodes.useIndex = index ? 1 : 0;
  st.nodes.schematic = (int)(seed & 1);
  const char* names[] = {"A", "B", "C", "D"};
  std::vector<int32_t> nodes = {-1, -2, -3, -4};
  for (int i = 0, n = 1 + pick(4); i < n; i++) nodes.push_back(Text(st, L_NODE, pick(30), pick(30), names[i]));
  const int layers[] = {L_ACTIVE, L_POLY, L_METAL1, L_METAL2, L_CONTACT, L_VIA};
  std::vector<std::pair<int32_t, int32_t>> corners;
  for (int i = 0, n = 2 + pick(10); i < n; i++) {
    int layer = layers[pick(6)];
    int32_t l = pick(30), b = pick(30), w = pick(8), h = pick(8);
    int32_t node = nodes[(size_t)pick((int)nodes.size())];
    corners.emplace_back(l, b);
    corners.emplace_back(l + w, b + h);
    switch (pick(4)) {
      case 0:
        BoxRec(st, Box(st, layer, l, b, l + w, b + h))->node = node;
        break;
      case 1:
        PathRec(st, Path(st, layer, 0, {{l, b}, {l + w + 1, b}, {l, b + h + 1}, {l, b}}))->node = node;
        break;
      case 2:
        PathRec(st, Path(st, layer, 0, {{l, b}, {l + w, b}, {l + w, b + h}}))->node = node;
        break;
      default:
        PathRec(st, Path(st, layer, (1 + pick(4)) * (pick(2) ? 1 : -1), {{l, b}, {l + w, b + h}, {l + 2 * w, b}}))
            ->node = node;
    }
  }
  int conns = connectors ? pick(8) : 0;
  auto connector = [&](int i) {
    int32_t x = pick(40), y = pick(40);
    if (pick(2)) {
      const auto& k = corners[(size_t)pick((int)corners.size())];
      x = k.first + pick(3) - 1;
      y = k.second;
    }
    Text(st, L_CONN, x, y, std::to_string(1 + i).c_str());
  };
  int own = pick(conns + 1);
  for (int i = 0; i < own; i++) connector(i);
  st.nodes.ownBoxes = st.store->nb;
  st.nodes.ownPaths = st.store->np;
  for (int i = own; i < conns; i++) connector(i);
  EXPECT_EQ(ScriptWrite(st, 1), 1);
  return FileText(c.folder.dir + "top_ctxt.txt");
}

// Asking each object for the connector texts within its extents finds the
// nodes that the test of every text against every object finds.
TEST(CktScript, IndexedConnectorsFindWhatEveryTextFinds) {
  auto lines = [](const std::string& s) {
    int n = 0;
    for (size_t at = s.find("\ntext"); at != std::string::npos; at = s.find("\ntext", at + 1)) n++;
    return n;
  };
  int found = 0;  // cells where some node has a connector already (of the first 100)
  for (uint32_t seed = 1; seed <= 300; seed++) {
    std::string all = RandomCellScript(seed, false);
    ASSERT_EQ(RandomCellScript(seed, true), all) << "seed " << seed;
    if (seed <= 100 && lines(all) < lines(RandomCellScript(seed, true, false))) found++;
  }
  EXPECT_GT(found, 10) << found;
}

}  // namespace
