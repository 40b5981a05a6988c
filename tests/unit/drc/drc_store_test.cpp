// The walk over TLC files read through the satellites' store equals the walk
// over the same cells held in memory.
#include "drc_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drc_map.h"
#include "file_text.h"
#include "drc_memsrc.h"
#include "drc_raster.h"
#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "host_record.h"
#include "satlib.h"
#include "satsetup.h"

namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostRecordInstall();
    ASSERT_EQ(MapAlloc(st), 1);
    DrcStoreReset();
    old = fs::current_path();
    dir = fs::temp_directory_path() / ("drcstore_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
    DrcStoreReset();
    HostRecordRemove();
  }
  // Writes the cells as TLC files and the cell reference list, and keeps the
  // same cells in memory.
  void Cells3(const std::vector<std::pair<std::string, std::string>>& cells) {
    for (auto& c : cells) {
      int i = DrcMemAddCell(mem, c.first.c_str());
      ASSERT_EQ(DrcMemReadTlc(mem, i, c.second.c_str()), 0);
      std::ofstream(dir / (c.first + ".TLC")) << "<?xml version=\"1.0\"?>\n<TLC>\n" << c.second << "</TLC>\n";
    }
    DrcMemFinish(mem);
    std::ofstream crf(dir / "QUIL7.CRF");
    crf << mem.cells.size() << "\n";
    for (const DrcMemCell& c : mem.cells)
      crf << c.name << "\n"
          << c.rank << " " << c.l << " " << c.b << " " << c.r << " " << c.t << " " << c.boxes.size() << " "
          << c.paths.size() << " 0 " << c.insts.size() << "\n";
    crf.close();
    ASSERT_EQ(SatCrfRead(), 0);
  }
  // Layer 1 over a 512 x 320 map of 1 unit a pixel from (-100, -100).
  void Area512() {
    st.ras.layer = 1;
    st.ras.res = 1;
    st.ras.areaL = -100;
    st.ras.areaB = -100;
    st.ras.areaR = -100 + 512;
    st.ras.areaT = -100 + 320;
  }
  std::vector<uint64_t> Walk(const DrcCellSource* src, int mainCell) {
    st.ras.src = src;
    st.ras.mainCell = mainCell;
    DrcRasterForget(st);
    MapMainCell(st);
    return std::vector<uint64_t>(st.maps.W.w, st.maps.W.w + (size_t)st.maps.stride * st.maps.maph);
  }
  fs::path old, dir;
  DrcMemDrawing mem;
  DrcState st;
};

TEST_F(StoreTest, TlcFilesWalkLikeTheirMemoryCopy) {
  std::string mid, top;
  for (int o = 0; o < 8; ++o) mid += "<C>\nA\n" + std::to_string(o) + " " + std::to_string(100 * o) + " 7 0\n</C>\n";
  for (int o = 0; o < 8; ++o)
    top += "<C>\nMID\n" + std::to_string(o) + " " + std::to_string(1000 * (o % 4)) + " " +
           std::to_string(1000 * (o / 4)) + " 0\n</C>\n";
  top += "<B>\n1 -50 -50 -20 -20\n</B>\n<T>\n1 10 1 0\n5 5\nLABEL\n</T>\n";
  Cells3({{"A",
           "<B>\n1 0 0 40 10\n</B>\n<P>\n1 6 3\n0 20 30 20 30 50\n</P>\n"
           "<P>\n1 0 4\n-10 -10 -5 -20 0 -10 -10 -10\n</P>\n<B>\n2 0 0 9 9\n</B>\n"},
          {"MID", mid},
          {"TOP", top}});
  DrcMemSource(mem);
  for (int layer : {1, 2}) {
    st.ras.layer = layer;
    st.ras.areaL = -1500;
    st.ras.areaB = -1500;
    st.ras.res = 10;
    st.ras.areaR = -1500 + 5120;
    st.ras.areaT = -1500 + 3200;
    int topIndex = DrcStoreFind(nullptr, "top");
    ASSERT_GT(topIndex, 0);
    std::vector<uint64_t> fromStore = Walk(DrcStoreSource(st), topIndex);
    int64_t count = MapCount(st, st.maps.W);
    std::vector<uint64_t> fromMemory = Walk(&mem.src, DrcMemFind(mem, "TOP"));
    EXPECT_GT(count, 0) << layer;
    EXPECT_EQ(MapCount(st, st.maps.W), count) << layer;
    EXPECT_TRUE(fromStore == fromMemory) << layer;
  }
  EXPECT_EQ(st.g.stopCode, 0);
}

TEST_F(StoreTest, MissingCellFilesStopTheWalk) {
  Cells3({{"A", "<B>\n1 0 0 40 10\n</B>\n"}, {"TOP", "<C>\nA\n0 0 0 0\n</C>\n"}});
  fs::remove(dir / "A.TLC");
  st.ras.layer = 1;
  st.ras.res = 1;
  st.ras.areaR = 512;
  st.ras.areaT = 320;
  Walk(DrcStoreSource(st), DrcStoreFind(nullptr, "TOP"));
  EXPECT_EQ(st.g.stopCode, DRC_STOP_BP_READ);
  ASSERT_FALSE(HostRecordGet().messages.empty());
  EXPECT_EQ(HostRecordGet().messages.back().text, "A");
  EXPECT_EQ(HostRecordGet().messages.back().caption, "TLC Read Error ...");
}

// An instance list read without error is read from its file once in a run:
// it stays in its level's bank for the next walk and comes back from the
// kept copy at any level after another list took the bank (a file changed
// in between shows it). Taking a bank frees the deeper banks, whether the
// list is read or kept. A list that did not read fails at every level for
// the rest of the run and is reported once; a new run reads everything anew
// and reports that list again.
TEST_F(StoreTest, InstanceListsReadOnceAWhileTheirBankHoldsThem) {
  auto write = [&](const char* name, int x) {
    std::ofstream(dir / name) << "<?xml version=\"1.0\"?>\n<TLC>\n<C>\nA\n0 " << x << " 0 0\n</C>\n</TLC>\n";
  };
  write("TOP.TLC", 5);
  write("MID.TLC", 7);
  const DrcCellSource* src = DrcStoreSource(st);
  auto firstX = [&](int level) {
    DrcInstRec r = {0, 0, 0};
    if (src->instCount(src->ctx, level) < 1) return -1;
    src->inst(src->ctx, level, 1, &r);
    return (int)r.x;
  };
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  ASSERT_EQ(src->readInstances(src->ctx, "MID", 1), 0);
  write("TOP.TLC", 50);
  write("MID.TLC", 70);
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  ASSERT_EQ(src->readInstances(src->ctx, "MID", 1), 0);
  EXPECT_EQ(firstX(0), 5);
  EXPECT_EQ(firstX(1), 7);
  ASSERT_EQ(src->readInstances(src->ctx, "MID", 0), 0);  // level 0 taken: level 1 freed
  EXPECT_EQ(firstX(0), 7);
  EXPECT_EQ(firstX(1), -1);
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 1), 0);
  EXPECT_EQ(firstX(1), 5);
  EXPECT_EQ(firstX(0), 7);
  write("LOW.TLC", 3);
  ASSERT_EQ(src->readInstances(src->ctx, "LOW", 2), 0);  // read, beside the kept ones
  ASSERT_EQ(src->readInstances(src->ctx, "MID", 1), 0);  // kept: level 2 freed
  EXPECT_EQ(firstX(1), 7);
  EXPECT_EQ(firstX(2), -1);
  ASSERT_EQ(src->readInstances(src->ctx, "LOW", 2), 0);
  EXPECT_EQ(firstX(2), 3);

  // A list that did not read fails again at every level without being read
  // or reported again in the run; a new run reads (and reports) it anew.
  std::ofstream(dir / "BAD.TLC") << "<C>\nA\n0 1\n</C>\n";
  auto errors = [] {
    size_t n = 0;
    for (auto& m : HostRecordGet().messages) n += m.text == "Cell Record Read Error";
    return n;
  };
  for (int level : {0, 0, 2}) EXPECT_EQ(src->readInstances(src->ctx, "BAD", level), 1) << level;
  EXPECT_EQ(errors(), 1u);

  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  write("TOP.TLC", 500);
  DrcStoreReset();
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  EXPECT_EQ(firstX(0), 500);
  EXPECT_EQ(src->readInstances(src->ctx, "BAD", 0), 1);
  EXPECT_EQ(errors(), 2u);

  // Lists beyond what may be kept are read again whenever their bank was
  // taken by another.
  DrcStoreReset();
  DrcStoreKeepBudget(0);
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  write("TOP.TLC", 600);
  ASSERT_EQ(src->readInstances(src->ctx, "MID", 0), 0);
  ASSERT_EQ(src->readInstances(src->ctx, "TOP", 0), 0);
  EXPECT_EQ(firstX(0), 600);
  DrcStoreReset();
}

// Every cell's boxes and paths are read from its file once in a run however
// often and in whatever order the walks need them (A, BB, A placed in a row,
// the main cell after them), and walk as they read; a file changed during
// the run is seen by the next run.
TEST_F(StoreTest, CellsReadOnceARunUnlessBeyondTheStoreLimits) {
  Cells3({{"A", "<B>\n1 0 0 40 10\n</B>\n<P>\n1 6 3\n0 20 30 20 30 50\n</P>\n<T>\n1 10 1 0\n5 5\nT\n</T>\n"},
          {"BB", "<B>\n1 0 0 9 90\n</B>\n"},
          {"TOP", "<C>\nA\n0 0 0 0\n</C>\n<C>\nBB\n1 100 0 0\n</C>\n<C>\nA\n5 200 0 0\n</C>\n"
                  "<B>\n1 -50 -50 -20 -20\n</B>\n"}});
  DrcMemSource(mem);
  Area512();
  int top = DrcStoreFind(nullptr, "TOP");
  std::vector<uint64_t> want = Walk(&mem.src, DrcMemFind(mem, "TOP"));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(Walk(DrcStoreSource(st), top) == want) << k;

    EXPECT_EQ(DrcStoreReads(), 3) << k;
  }
  std::ofstream(dir / "A.TLC") << "<B>\n1 0 0 4 4\n</B>\n</TLC>\n";
  EXPECT_TRUE(Walk(DrcStoreSource(st), top) == want);
  DrcStoreReset();
  EXPECT_FALSE(Walk(DrcStoreSource(st), top) == want);

  // Records beyond what may be kept: read each time they are needed, as
  // before, and mapped the same.
  std::ofstream(dir / "A.TLC") << "<B>\n1 0 0 40 10\n</B>\n<P>\n1 6 3\n0 20 30 20 30 50\n</P>\n</TLC>\n";
  for (size_t budget : {(size_t)0, (size_t)90}) {  // nothing, then A and BB but not TOP
    DrcStoreReset();
    DrcStoreKeepBudget(budget);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_TRUE(Walk(DrcStoreSource(st), top) == want) << budget;
      // Learning the cells reads TOP, A and BB once; then the walk: A, BB,
      // A, TOP, or only TOP when A and BB are kept.
      EXPECT_EQ(DrcStoreReads(), budget ? 2 + 2 * k : 7 * k) << budget;
    }
  }
  DrcStoreReset();
  EXPECT_TRUE(Walk(DrcStoreSource(st), top) == want);
  EXPECT_EQ(DrcStoreReads(), 3);
  EXPECT_EQ(st.g.stopCode, 0);
}

// The layers of a cell are known once the walk kept its records: its own
// (texts aside) from its objects, with those below it once its list and
// every cell it places are known. Nothing kept, nothing known; a placement
// the walk would count as left out makes its parents hold every layer.
TEST_F(StoreTest, CellLayersKnownFromWhatTheWalkKept) {
  Cells3({{"A", "<B>\n1 0 0 40 10\n</B>\n<T>\n7 10 1 0\n5 5\nT\n</T>\n"},
          {"BB", "<B>\n2 0 0 9 90\n</B>\n"},
          {"MID", "<C>\nA\n0 0 0 0\n</C>\n<C>\nBB\n0 100 0 0\n</C>\n"},
          {"TOP", "<C>\nMID\n0 0 0 0\n</C>\n<B>\n3 -50 -50 -20 -20\n</B>\n"}});
  Area512();
  const DrcCellSource* src = DrcStoreSource(st);
  ASSERT_NE(src->cellLayers, nullptr);
  int a = DrcStoreFind(nullptr, "A"), b = DrcStoreFind(nullptr, "BB"), mid = DrcStoreFind(nullptr, "MID"),
      top = DrcStoreFind(nullptr, "TOP");
  auto layers = [&](int cell, int own) {
    const uint64_t* m = src->cellLayers(src->ctx, cell, own);
    std::string s = m ? "" : "?";
    for (int n = 0; m && n < 512; ++n)
      if (CwLayerIn(m, n)) s += std::to_string(n) + (n == 511 ? "" : " ");
    return s;
  };
  EXPECT_EQ(layers(top, 0), "?");
  EXPECT_EQ(layers(a, 1), "?");
  Walk(src, top);
  struct Case {
    int cell, own;
    const char* want;
  } cases[] = {{a, 1, "1 "}, {a, 0, "1 "}, {b, 1, "2 "}, {mid, 1, ""}, {mid, 0, "1 2 "}, {top, 1, "3 "}, {top, 0, "1 2 3 "}};
  for (const Case& c : cases) EXPECT_EQ(layers(c.cell, c.own), c.want) << c.cell << " " << c.own;

  // BB out of the table's ranks: the walk leaves it out and counts it.
  DrcStoreReset();
  int rankB = Cells.cell[b].flags;
  Cells.cell[b].flags = 0;
  Walk(src, top);
  EXPECT_EQ(CwSkipped(st.walk), 1);
  std::string every;
  for (int n = 0; n < 512; ++n) every += std::to_string(n) + (n == 511 ? "" : " ");
  EXPECT_EQ(layers(mid, 0), every);
  EXPECT_EQ(layers(top, 0), every);
  EXPECT_EQ(layers(a, 0), "1 ");
  Cells.cell[b].flags = rankB;

  // Nothing kept: nothing known.
  DrcStoreReset();
  DrcStoreKeepBudget(0);
  Walk(src, top);
  EXPECT_EQ(layers(top, 0), "?");
  EXPECT_EQ(layers(a, 1), "?");
  DrcStoreReset();
  EXPECT_EQ(st.g.stopCode, 0);
}

// A placement the walk leaves out, or a hierarchy deeper than it goes, shows
// in the run's closing message whatever layers the cells around it hold:
// the same message from the store as from the memory copy, though MID holds
// none of the check's layers and could be passed by.
TEST_F(StoreTest, WhatTheWalkCannotDrawIsSaidWhateverTheLayers) {
  const std::string top = "<C>\nMID\n0 0 0 0\n</C>\n<B>\n1 0 0 100 100\n</B>\n";
  // TOP places MID, MID places C<n>, ... C1 (on layer 2): MID at level 0,
  // C1 at level n.
  auto chain = [&](int n) {
    std::vector<std::pair<std::string, std::string>> cells = {{"C1", "<B>\n2 0 0 50 50\n</B>\n"}};
    for (int i = 2; i <= n; ++i)
      cells.push_back({"C" + std::to_string(i), "<C>\nC" + std::to_string(i - 1) + "\n0 0 0 0\n</C>\n"});
    cells.push_back({"MID", "<C>\nC" + std::to_string(n) + "\n0 0 0 0\n</C>\n"});
    cells.push_back({"TOP", top});
    return cells;
  };
  const std::string leftOut = "DRC Incomplete ...  0 Total Maps\n1 Placements of Cells Missing from the Cell List Left Out";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> cells;
    const char* unranked;  // given no rank in the cell table
    std::string closing;   // the closing message up to the run time
  } cases[] = {
      {"a cell missing from the table",
       {{"MID", "<C>\nGHOST\n0 0 0 0\n</C>\n<B>\n2 0 0 9 9\n</B>\n"}, {"TOP", top}},
       nullptr,
       leftOut},
      {"a cell not below its parent's rank",
       {{"BB", "<B>\n2 0 0 40 10\n</B>\n"}, {"MID", "<C>\nBB\n0 0 0 0\n</C>\n<B>\n2 0 0 9 9\n</B>\n"}, {"TOP", top}},
       "BB",
       leftOut},
      {"placements as deep as the walk goes", chain(CW_LEVELS - 1), nullptr, "DRC Completed ...  0 Total Maps"},
      {"placements deeper than the walk goes", chain(CW_LEVELS), nullptr, "Aborted ... DRC may be Incomplete"},
  };
  std::ofstream(dir / "rules.drc") << "title= Spacing\ndistance= 1\nresolution= 0.1\n"
                                      "operators= {\n map,1\n push,1\n expr\n testr\n dspr,r,1\n hcpy\n}\n";
  for (const Case& c : cases) {
    for (int fromStore : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (fromStore ? ", store" : ", memory"));
      mem = DrcMemDrawing();
      Cells3(c.cells);
      if (c.unranked) {
        int k = DrcMemFind(mem, c.unranked);
        Cells.cell[DrcStoreFind(nullptr, c.unranked)].flags = 0;
        mem.cells[k - 1].rank = 0;
        mem.layerMasks.clear();  // made for the ranks DrcMemFinish gave
      }
      DrcMemSource(mem);
      HostRecordInstall();
      std::unique_ptr<DrcState> run(new DrcState());
      DrcEngineReset(*run);
      DrcStoreReset();
      run->run.src = fromStore ? DrcStoreSource(*run) : &mem.src;
      run->run.findCell = fromStore ? DrcStoreFind : +[](void* ctx, const char* name) {
        return DrcMemFind(*static_cast<DrcMemDrawing*>(ctx), name);
      };
      std::snprintf(run->run.folder, sizeof run->run.folder, "%s", dir.string().c_str());
      std::snprintf(run->set.v[K_CLN], 256, "TOP");
      std::snprintf(run->set.v[K_CKF], 256, "rules.drc");
      std::snprintf(run->set.v[K_ENP], 256, "N");
      DrcSetupApply(*run, 0);
      SatRunBegin();
      DrcGo(*run);
      std::vector<std::string> texts = HostRecordTexts();
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.back().substr(0, texts.back().find("\n\nTotal Run Time")), c.closing)
          << ::testing::PrintToString(texts);
      // Left out: ended as short of a completed check, for the exit status.
      EXPECT_EQ(SatFrame.runShort, c.closing == leftOut ? 1 : 0);
      DrcStoreReset();
    }
  }
}


// The store's cells checked on several lanes give what one lane gives: the
// log, the map files of a check that writes them, status lines and messages.
// Lanes read only what the run kept: a drawing beyond the budget, or one
// with a cell whose file does not read (met by the walk in one area in the
// middle of the run), is checked on one lane as before.
TEST_F(StoreTest, SeveralLanesGiveWhatOneGives) {
  // Leaves with a width fault, a spacing fault, layer 2 outside layer 1,
  // and none; rows of them, mirrored and turned, with boxes of their own;
  // the main cell places rows and leaves and holds boxes too.
  std::vector<std::pair<std::string, std::string>> cells = {
      {"THIN", "<B>\n1 0 0 6000 500\n</B>\n<B>\n1 0 1500 3000 5000\n</B>\n"},
      {"NEAR", "<B>\n1 0 0 3000 4000\n</B>\n<B>\n1 3500 0 7000 4000\n</B>\n"},
      {"OUT", "<B>\n1 0 0 4000 4000\n</B>\n<B>\n2 3000 1000 5000 2000\n</B>\n"},
      {"CLEAN", "<B>\n1 0 0 4000 4000\n</B>\n<B>\n2 1000 1000 2000 2000\n</B>\n"
                "<P>\n1 600 2\n0 0 6000 4000 6000\n</P>\n"},
      {"LOST", "<B>\n1 0 0 4000 4000\n</B>\n"},
  };
  const char* leaves[] = {"THIN", "NEAR", "OUT", "CLEAN"};
  std::mt19937 rnd(73);
  std::string row = "<B>\n1 0 -3000 60000 -2500\n</B>\n";
  for (int i = 0; i < 6; ++i)
    row += "<C>\n" + std::string(leaves[rnd() % 10 < 7 ? 3 : rnd() % 3]) + "\n" + std::to_string(rnd() % 8) + " " +
           std::to_string(i * 10000) + " 0 0\n</C>\n";
  cells.push_back({"ROW", row});
  std::string top = "<B>\n1 100000 100000 140000 100400\n</B>\n<B>\n2 20000 20000 30000 30000\n</B>\n";
  for (int i = 0; i < 12; ++i)
    top += "<C>\nROW\n" + std::to_string(rnd() % 8) + " " + std::to_string(10000 + rnd() % 200000) + " " +
           std::to_string(10000 + rnd() % 120000) + " 0\n</C>\n";
  for (int i = 0; i < 20; ++i)
    top += "<C>\n" + std::string(leaves[rnd() % 4]) + "\n" + std::to_string(rnd() % 8) + " " +
           std::to_string(5000 + rnd() % 290000) + " " + std::to_string(5000 + rnd() % 140000) + " 0\n</C>\n";
  top += "<C>\nLOST\n0 150000 70000 0\n</C>\n";
  cells.push_back({"TOP", top});
  Cells3(cells);
  std::ofstream(dir / "rules.drc")
      << "title= Width\ndistance= 1\nresolution= 0.1\n"
         "operators= {\n map,1\n push,1\n notr\n gagr\n testr\n}\n"
         "title= Outside\n"
         "operators= {\n map,1\n map,2\n push,2\n jrc\n push,1\n notr\n andrs\n testr\n}\n"
         "title= Shown\n"
         "operators= {\n map,1\n push,1\n expr\n testr\n dspr,r,1\n hcpy\n}\n"
         "title= Spacing\n"
         "operators= {\n map,1\n push,1\n expr\n testr\n}\n";

  struct Outcome {
    int result = 0;
    std::string log;
    std::map<std::string, std::string> maps;
    std::vector<std::string> statuses, messages;
    int64_t onLanes = 0;
  };
  auto run = [&](int lanes, size_t budget) {
    HostRecord& rec = HostRecordInstall();
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pcx" || e.path().extension() == ".log") fs::remove(e.path());
    std::unique_ptr<DrcState> run(new DrcState());
    DrcEngineReset(*run);
    DrcStoreReset();
    DrcStoreKeepBudget(budget);
    run->run.src = DrcStoreSource(*run);
    run->run.findCell = DrcStoreFind;
    std::snprintf(run->run.folder, sizeof run->run.folder, "%s", dir.string().c_str());
    std::strcpy(run->run.dateText, "15-Dec-2026");
    std::strcpy(run->run.timeText, "09:00:00");
    auto set = [&](int key, const char* v) { std::snprintf(run->set.v[key], 256, "%s", v); };
    set(K_CLN, "TOP");
    set(K_CKF, "rules.drc");
    set(K_ENP, "N");
    set(K_ENH, "Y");
    set(K_HCL, "1000");
    set(K_MSZ, "1");
    set(K_CSN, "1");
    set(K_CFN, "4");
    set(K_WL, "0");
    set(K_WB, "0");
    set(K_WR, "300");
    set(K_WT, "150");
    DrcSetupApply(*run, 0);
    run->pool.forced = lanes;
    Outcome o;
    o.result = DrcGo(*run);
    o.onLanes = run->lanes.areas;
    std::istringstream in(FileText(dir / "QuilDrc.log"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Total Run Time:", 0) != 0) o.log += line + "\n";
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pcx") o.maps[e.path().filename().string()] = FileText(e.path());
    o.statuses = rec.statuses;
    for (const auto& m : rec.messages)
      if (m.text.find("Total Run Time") == std::string::npos) o.messages.push_back(m.text);
    run.reset();
    DrcStoreReset();
    return o;
  };

  struct Case {
    const char* what;
    size_t budget;
    bool lostFile;  // LOST.TLC removed: its area stops the run
    bool onLanes;
  } cases[] = {
      {"every cell kept", (size_t)512 << 20, false, true},
      {"beyond the budget", 200, false, false},
      {"nothing kept", 0, false, false},
      {"a cell that does not read", (size_t)512 << 20, true, false},
  };
  const std::string lost = FileText(dir / "LOST.TLC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lostFile) fs::remove(dir / "LOST.TLC");
    else std::ofstream(dir / "LOST.TLC") << lost;
    Outcome one = run(1, c.budget);
    EXPECT_EQ(one.result, c.lostFile ? 0 : 1);
    EXPECT_EQ(one.onLanes, 0);
    EXPECT_EQ(one.maps.empty(), c.lostFile);
    EXPECT_NE(one.log.find("\nArea: "), std::string::npos);
    if (c.lostFile) {
      ASSERT_FALSE(one.messages.empty());
      EXPECT_NE(std::find(one.messages.begin(), one.messages.end(), "LOST"), one.messages.end());
    }
    Outcome four = run(4, c.budget);
    EXPECT_EQ(four.onLanes > 0, c.onLanes);
    EXPECT_EQ(four.result, one.result);
    EXPECT_EQ(four.log, one.log);
    EXPECT_TRUE(four.maps == one.maps);
    EXPECT_EQ(four.statuses, one.statuses);
    EXPECT_EQ(four.messages, one.messages);
  }
}

}  // namespace
