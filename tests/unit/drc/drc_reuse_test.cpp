// Areas played from an earlier area with the same input give what checking
// them again gives: log, map files, status lines, pauses and messages.
#include "file_text.h"
#include "drc_reuse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drc_memsrc.h"
#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "host_record.h"

namespace {

namespace fs = std::filesystem;

// A leaf with a width fault (the thin box) and a spacing fault (the two
// boxes 0.5 apart), for placing once in every area.
const char* kLeaf =
    "<B>\n1 0 0 6000 500\n</B>\n"
    "<B>\n1 0 1500 3000 5000\n</B>\n"
    "<B>\n1 3500 1500 7000 5000\n</B>\n";

const char* kWidthSpacing =
    "title= Width\ndistance= 1\nresolution= 0.1\n"
    "operators= {\n map,1\n push,1\n notr\n gagr\n testr\n dspr,r,1\n hcpy\n}\n"
    "title= Spacing\n"
    "operators= {\n map,1\n push,1\n expr\n testr\n dsp,1,g,1\n dspr,r,1\n hcpy\n}\n";

struct Outcome {
  std::string log;
  std::map<std::string, std::string> files;  // map files by name: their bytes
  std::vector<std::string> statuses, messages;
  std::vector<int> pauses;
  std::vector<std::pair<long, long>> progress;
  int64_t played = 0, stored = 0;
  std::vector<int64_t> playedByCheck;
};


class ReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("drcreuse_" + std::to_string(getpid()));
  }
  void TearDown() override {
    HostRecordRemove();
    fs::remove_all(dir);
  }

  // One run of the rules over `top` (TLC text of the main cell) with LEAF
  // and the cells `extra` defined; reuse on or off.
  Outcome Run(const std::string& rules, const std::string& top, const std::string& extra, bool reuse) {
    return RunCells(rules,
                    {{"LEAF", kLeaf},
                     {"WIDE", std::string(kLeaf) + "<P>\n1 600 2\n0 6000 6000 6000\n</P>\n"},
                     {"ODD", extra},
                     {"TOP", top}},
                    2, reuse, true);
  }

  // One run of checks 1 .. checks over the cells given (name, TLC text; the
  // main cell TOP among them); reuse on or off, and the cells' layers known
  // to the walk or not.
  Outcome RunCells(const std::string& rules, const std::vector<std::pair<std::string, std::string>>& cells, int checks,
                   bool reuse, bool layersKnown) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "rules.drc") << rules;
    HostRecord& rec = HostRecordInstall();
    DrcMemDrawing d;
    for (const auto& c : cells) EXPECT_EQ(DrcMemReadTlc(d, DrcMemAddCell(d, c.first.c_str()), c.second.c_str()), 0);
    DrcMemFinish(d);
    DrcMemSource(d);
    if (!layersKnown) d.layerMasks.clear();
    auto st = std::make_unique<DrcState>();
    st->reuse.enabled = reuse ? 1 : 0;
    std::snprintf(st->run.folder, sizeof st->run.folder, "%s", dir.string().c_str());
    std::strcpy(st->run.dateText, "10-Dec-2026");
    std::strcpy(st->run.timeText, "12:00:00");
    st->run.src = &d.src;
    st->run.findCell = [](void* ctx, const char* name) { return DrcMemFind(*static_cast<DrcMemDrawing*>(ctx), name); };
    static std::map<int, int64_t> playedBy;  // areas played up to the end of each check
    playedBy.clear();
    st->run.areaDone = [](DrcState& s) { playedBy[s.chk.counter] = s.reuse.hits; };
    auto set = [&](int key, const char* v) { std::snprintf(st->set.v[key], 256, "%s", v); };
    set(K_CLN, "TOP");
    set(K_CKF, "rules.drc");
    set(K_ENP, "N");
    set(K_ENH, "Y");
    set(K_HCL, "1000");
    set(K_MSZ, "1");
    set(K_CSN, "1");
    set(K_CFN, std::to_string(checks).c_str());
    set(K_WL, "0");
    set(K_WB, "0");
    set(K_WR, "150");
    set(K_WT, "60");
    DrcSetupApply(*st, 0);
    EXPECT_EQ(DrcGo(*st), 1);
    Outcome o;
    std::istringstream in(FileText(dir / "QuilDrc.log"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Total Run Time:", 0) != 0) o.log += line + "\n";
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pcx") o.files[e.path().filename().string()] = FileText(e.path());
    o.statuses = rec.statuses;
    for (const auto& m : rec.messages)
      if (m.text.find("Total Run Time") == std::string::npos) o.messages.push_back(m.text);
    o.pauses = rec.pauses;
    o.progress = rec.progress;
    o.played = st->reuse.hits;
    o.stored = st->reuse.stored;
    int64_t before = 0;
    for (int c = 1; c <= checks; ++c) {
      int64_t upTo = playedBy.count(c) ? playedBy[c] : before;
      o.playedByCheck.push_back(upTo - before);
      before = upTo;
    }
    HostRecordRemove();
    return o;
  }

  // Corners of the areas, from a run over an empty main cell.
  std::vector<std::pair<int64_t, int64_t>> Areas(const std::string& rules) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "rules.drc") << rules;
    HostRecordInstall();
    DrcMemDrawing d;
    int t = DrcMemAddCell(d, "TOP");
    EXPECT_EQ(DrcMemReadTlc(d, t, "<B>\n2 0 0 10 10\n</B>\n"), 0);
    DrcMemFinish(d);
    DrcMemSource(d);
    auto st = std::make_unique<DrcState>();
    std::snprintf(st->run.folder, sizeof st->run.folder, "%s", dir.string().c_str());
    st->run.src = &d.src;
    st->run.findCell = [](void* ctx, const char* name) { return DrcMemFind(*static_cast<DrcMemDrawing*>(ctx), name); };
    static std::vector<std::pair<int64_t, int64_t>> seen;
    seen.clear();
    st->run.areaDone = [](DrcState& s) { seen.push_back({s.x.areaL, s.x.areaB}); };
    std::snprintf(st->set.v[K_CLN], 256, "TOP");
    std::snprintf(st->set.v[K_CKF], 256, "rules.drc");
    std::snprintf(st->set.v[K_ENP], 256, "N");
    std::snprintf(st->set.v[K_MSZ], 256, "1");
    std::snprintf(st->set.v[K_CFN], 256, "1");
    std::snprintf(st->set.v[K_WL], 256, "0");
    std::snprintf(st->set.v[K_WB], 256, "0");
    std::snprintf(st->set.v[K_WR], 256, "150");
    std::snprintf(st->set.v[K_WT], 256, "60");
    DrcSetupApply(*st, 0);
    EXPECT_EQ(DrcGo(*st), 1);
    HostRecordRemove();
    return seen;
  }

  fs::path dir;
};

std::string Place(const char* cell, int orient, int64_t x, int64_t y) {
  return "<C>\n" + std::string(cell) + "\n" + std::to_string(orient) + " " + std::to_string(x) + " " +
         std::to_string(y) + " 0\n</C>\n";
}

TEST_F(ReuseTest, PlayedAreasGiveWhatCheckingThemAgainGives) {
  std::vector<std::pair<int64_t, int64_t>> areas = Areas(kWidthSpacing);
  ASSERT_GE(areas.size(), 6u);
  const int n = (int)areas.size();
  // Each case changes what one area (the fourth) holds, or the list.
  struct Case {
    const char* name;
    std::string rules;
    std::function<std::string(int area, int64_t x, int64_t y)> place;  // TLC of the main cell in that area
    std::string extra;     // cell ODD
    int played;            // areas played (two checks); -1: some
  } cases[] = {
      {"the same leaf at the same place in every area", kWidthSpacing,
       [](int, int64_t x, int64_t y) { return Place("LEAF", 0, x, y); }, "", 2 * (n - 2)},
      {"one area's leaf one database unit to the right", kWidthSpacing,
       [](int a, int64_t x, int64_t y) { return Place("LEAF", 0, x + (a == 3), y); }, "", 2 * (n - 3)},
      {"one area's leaf turned about the same place", kWidthSpacing,
       [](int a, int64_t x, int64_t y) { return Place("LEAF", a == 3 ? 2 : 0, x, y); }, "", 2 * (n - 3)},
      {"one area with a box of the main cell beside its leaf", kWidthSpacing,
       [](int a, int64_t x, int64_t y) {
         return Place("LEAF", 0, x, y) +
                (a == 3 ? "<B>\n1 " + std::to_string(x + 8000) + " " + std::to_string(y) + " " +
                              std::to_string(x + 8600) + " " + std::to_string(y + 5000) + "\n</B>\n"
                        : std::string());
       },
       "", 2 * (n - 3)},
      {"one area with a cell of the same boxes under another name", kWidthSpacing,
       [](int a, int64_t x, int64_t y) { return Place(a == 3 ? "ODD" : "LEAF", 0, x, y); }, kLeaf, 2 * (n - 3)},
      {"one area with a cell one box longer", kWidthSpacing,
       [](int a, int64_t x, int64_t y) { return Place(a == 3 ? "ODD" : "LEAF", 0, x, y); },
       std::string(kLeaf) + "<B>\n1 0 5500 7000 5600\n</B>\n", 2 * (n - 3)},
      {"a wide path in the cell: never stored", kWidthSpacing,
       [](int, int64_t x, int64_t y) { return Place("WIDE", 0, x, y); }, "", 0},
      {"a list reading S from the area before: that check never played",
       "title= S\ndistance= 1\nresolution= 0.1\noperators= {\n map,1\n swprs\n push,1\n orrs\n testr\n}\n"
       "title= Again\noperators= {\n map,1\n push,1\n swprs\n testr\n dspr,r,1\n hcpy\n}\n",
       [](int, int64_t x, int64_t y) { return Place("LEAF", 0, x, y); }, "", n - 2},
      {"overlaps, whose guard band changes the areas after the first",
       "title= Overlaps\ndistance= 1\nresolution= 0.1\noperators= {\n ovrlap,1\n testr\n dspr,b,1\n hcpy\n}\n"
       "title= Sized\noperators= {\n size,1\n testr\n dspr,r,1\n hcpy\n}\n",
       [](int, int64_t x, int64_t y) { return Place("LEAF", 0, x, y) + Place("LEAF", 0, x + 3000, y + 2000); }, "",
       -1},
      {"an area whose list ends early, and one with no results",
       "title= Early\ndistance= 1\nresolution= 0.1\noperators= {\n map,1\n push,1\n jrc\n expr\n testr\n hcpy\n}\n",
       [](int a, int64_t x, int64_t y) { return a % 2 ? std::string() : Place("LEAF", 0, x, y); }, "", -1},
  };
  for (const Case& c : cases) {
    std::string top;
    // Well inside each area, away from its neighbours' guard bands.
    for (int a = 0; a < n; ++a) top += c.place(a, areas[(size_t)a].first + 20000, areas[(size_t)a].second + 10000);
    Outcome fresh = Run(c.rules, top, c.extra.empty() ? "<B>\n2 0 0 10 10\n</B>\n" : c.extra, false);
    Outcome reused = Run(c.rules, top, c.extra.empty() ? "<B>\n2 0 0 10 10\n</B>\n" : c.extra, true);
    EXPECT_EQ(fresh.played, 0) << c.name;
    if (c.played >= 0) {
      EXPECT_EQ(reused.played, c.played) << c.name;
    } else {
      EXPECT_GT(reused.played, 0) << c.name;
    }
    EXPECT_NE(fresh.log.find("Area: "), std::string::npos) << c.name;
    EXPECT_EQ(reused.log, fresh.log) << c.name;
    EXPECT_EQ(reused.files, fresh.files) << c.name;
    EXPECT_EQ(reused.statuses, fresh.statuses) << c.name;
    EXPECT_EQ(reused.messages, fresh.messages) << c.name;
    EXPECT_EQ(reused.pauses, fresh.pauses) << c.name;
    EXPECT_EQ(reused.progress, fresh.progress) << c.name;
  }
}

// Each check's key holds only what bears on the layers it maps: an area
// whose content differs from the others' only on a layer the check does not
// map is played from them, one that differs on a layer it maps is checked,
// and a cell reached through another parent is the same content. Logs and
// map files are those of checking every area, with and without reuse and
// with the cells' layers known to the walk or not.
TEST_F(ReuseTest, ChecksOfOneLayerPassOverWhatOtherLayersHold) {
  std::vector<std::pair<int64_t, int64_t>> areas = Areas(kWidthSpacing);
  ASSERT_GE(areas.size(), 6u);
  const int n = (int)areas.size();
  const std::string rules =
      "title= Width 1\ndistance= 1\nresolution= 0.1\n"
      "operators= {\n map,1\n push,1\n notr\n gagr\n testr\n dspr,r,1\n hcpy\n}\n"
      "title= Spacing 2\ndistance= 1\nresolution= 0.1\n"
      "operators= {\n map,2\n push,2\n expr\n testr\n dsp,2,g,1\n dspr,r,1\n hcpy\n}\n";
  // LEAF: layer 1 with its faults, and layer 2 the same boxes moved up.
  std::string leaf2 = kLeaf;
  leaf2 += "<B>\n2 0 6000 6000 6500\n</B>\n<B>\n2 0 7500 3000 11000\n</B>\n<B>\n2 3500 7500 7000 11000\n</B>\n";
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"LEAF", leaf2},
      {"ONLY1", "<B>\n1 0 0 300 4000\n</B>\n"},
      {"ONLY2", "<B>\n2 0 0 300 4000\n</B>\n"},
      {"ONLY5", "<B>\n5 0 0 300 4000\n</B>\n"},
      {"MID", Place("LEAF", 0, 0, 0)},
      {"MID5", Place("ONLY5", 0, 0, 0) + Place("ONLY5", 0, 2000, 0)},
  };
  auto box = [](int layer, int64_t l, int64_t b, int64_t r, int64_t t) {
    return "<B>\n" + std::to_string(layer) + " " + std::to_string(l) + " " + std::to_string(b) + " " +
           std::to_string(r) + " " + std::to_string(t) + "\n</B>\n";
  };
  const int64_t same = n - 2;  // areas played in a check where every area holds the same
  struct Case {
    const char* name;
    std::function<std::string(int area, int64_t x, int64_t y)> place;  // the main cell's TLC in that area
    int64_t played1, played2;  // with the layers known
  } cases[] = {
      {"the same leaf in every area", [](int, int64_t x, int64_t y) { return Place("LEAF", 0, x, y); }, same, same},
      {"one area also holds a cell of layer 2 only",
       [](int a, int64_t x, int64_t y) { return Place("LEAF", 0, x, y) + (a == 3 ? Place("ONLY2", 0, x + 9000, y) : ""); },
       same, same - 1},
      {"one area also holds a box of layer 2 of the main cell",
       [&](int a, int64_t x, int64_t y) {
         return Place("LEAF", 0, x, y) + (a == 3 ? box(2, x + 9000, y, x + 9300, y + 4000) : "");
       },
       same, same - 1},
      {"one area also holds a cell of layer 1 only",
       [](int a, int64_t x, int64_t y) { return Place("LEAF", 0, x, y) + (a == 3 ? Place("ONLY1", 0, x + 9000, y) : ""); },
       same - 1, same},
      {"every other area also holds cells of a layer no check maps",
       [](int a, int64_t x, int64_t y) { return Place("LEAF", 0, x, y) + (a % 2 ? Place("MID5", 0, x + 9000, y) : ""); },
       same, same},
      {"one area reaches the leaf through a cell of its own",
       [](int a, int64_t x, int64_t y) { return Place(a == 3 ? "MID" : "LEAF", 0, x, y); }, same, same},
      {"one area's leaf turned within its parent",
       [](int a, int64_t x, int64_t y) { return a == 3 ? Place("MID", 2, x + 7000, y + 11000) : Place("LEAF", 0, x, y); },
       same - 1, same - 1},
  };
  for (const Case& c : cases) {
    std::string top;
    for (int a = 0; a < n; ++a) top += c.place(a, areas[(size_t)a].first + 20000, areas[(size_t)a].second + 10000);
    std::vector<std::pair<std::string, std::string>> all = cells;
    all.push_back({"TOP", top});
    Outcome fresh = RunCells(rules, all, 2, false, false);
    ASSERT_NE(fresh.log.find("Area: "), std::string::npos) << c.name;
    ASSERT_FALSE(fresh.files.empty()) << c.name;
    ASSERT_TRUE(fresh.messages.empty()) << c.name << ": " << fresh.messages[0];
    for (bool known : {false, true}) {
      for (bool reuse : {false, true}) {
        Outcome o = RunCells(rules, all, 2, reuse, known);
        std::string how = std::string(c.name) + (reuse ? ", reuse" : ", no reuse") + (known ? ", layers known" : "");
        EXPECT_EQ(o.log, fresh.log) << how;
        EXPECT_EQ(o.files, fresh.files) << how;
        EXPECT_EQ(o.statuses, fresh.statuses) << how;
        EXPECT_EQ(o.messages, fresh.messages) << how;
        EXPECT_EQ(o.progress, fresh.progress) << how;
        if (!reuse) {
          EXPECT_EQ(o.played, 0) << how;
        }
        if (reuse && known) {
          EXPECT_EQ(o.playedByCheck, (std::vector<int64_t>{c.played1, c.played2})) << how;
        }
      }
    }
  }
}

// R is cleared as an area starts only for a list that may read what R
// started with: in R itself, or in S after a push moved it there and up to
// an operator that may end the list (S then goes on to the next area).
TEST(ReuseList, RIsClearedAtAnAreaOnlyForListsThatMayReadIt) {
  struct Case {
    std::vector<const char*> lines;
    int clearR;
  } cases[] = {
      {{"map,1", "push,1", "expr", "testr", "dspr,r,1", "hcpy"}, 0},
      {{"map,1", "push,1", "notr", "gagr", "testr", "dsp,1,g,1"}, 0},
      {{"notr", "testr"}, 1},
      {{"map,1", "testr"}, 1},
      {{"map,0", "push,1", "expr"}, 1},
      {{"map,1", "push,1", "swprs", "testr"}, 1},
      {{"map,1", "push,1", "testr", "expr"}, 1},
      {{"map,1", "push,1", "jrc", "expr"}, 1},
      {{"map,1", "push,1", "dsps,g,1", "expr"}, 1},
      {{"map,1", "push,1", "orrs", "expr"}, 1},
      {{"map,1", "push,1"}, 1},
  };
  for (const Case& c : cases) {
    auto st = std::make_unique<DrcState>();
    st->chk.nops = (int)c.lines.size();
    for (int i = 0; i < st->chk.nops; ++i) std::snprintf(st->chk.op[i], sizeof st->chk.op[i], "%s", c.lines[i]);
    DrcReuseCheckBegin(*st);
    EXPECT_EQ(st->reuse.clearR, c.clearR) << c.lines[0] << " .. " << c.lines.back();
  }
}

}  // namespace
