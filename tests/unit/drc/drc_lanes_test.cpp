// Areas worked out on several lanes at once give what one lane gives: the
// log, status lines, progress, pauses and messages in the same order, the
// same restart point after an Escape, and an area a lane cannot check
// reported by the run as before.
#include "drc_lanes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drc_memsrc.h"
#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "file_text.h"
#include "host.h"
#include "host_record.h"

namespace {

namespace fs = std::filesystem;

// Width, spacing, layer 2 outside layer 1, then a list that shows its map
// (left to the run's thread), so that a run goes from lanes to one lane
// and back.
const char* kRules =
    "title= Width\ndistance= 1\nresolution= 0.1\n"
    "operators= {\n map,1\n push,1\n notr\n gagr\n testr\n}\n"
    "title= Spacing\n"
    "operators= {\n map,1\n push,1\n expr\n testr\n}\n"
    "title= Outside\n"
    "operators= {\n map,1\n map,2\n push,2\n jrc\n push,1\n notr\n andrs\n testr\n}\n"
    "title= Shown\n"
    "operators= {\n map,1\n push,1\n expr\n testr\n dspr,r,1\n}\n"
    "title= Spacing again\n"
    "operators= {\n map,1\n push,1\n expr\n testr\n}\n";
const int kChecks = 5;

// Leaves with a width fault, a spacing fault, layer 2 outside layer 1, and
// none; placed at random over the window in every orientation, with boxes
// of the main cell's own among them.
const char* kLeaves[][2] = {
    {"THIN", "<B>\n1 0 0 6000 500\n</B>\n<B>\n1 0 1500 3000 5000\n</B>\n"},
    {"NEAR", "<B>\n1 0 0 3000 4000\n</B>\n<B>\n1 3500 0 7000 4000\n</B>\n"},
    {"OUT", "<B>\n1 0 0 4000 4000\n</B>\n<B>\n2 3000 1000 5000 2000\n</B>\n"},
    {"CLEAN", "<B>\n1 0 0 4000 4000\n</B>\n<B>\n2 1000 1000 2000 2000\n</B>\n"},
};

struct Outcome {
  int result = 0;
  std::string log;
  std::vector<std::string> statuses, messages;
  std::vector<int> pauses;
  std::vector<std::pair<long, long>> progress;
  std::string ckl, ckb, csn;
  int64_t onLanes = 0;
};

class LanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("drclanes_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "rules.drc") << kRules;
    std::mt19937 rnd(73);
    for (const auto& leaf : kLeaves) ASSERT_EQ(DrcMemReadTlc(d, DrcMemAddCell(d, leaf[0]), leaf[1]), 0);
    std::string top;
    for (int i = 0; i < 60; ++i) {
      // Clean leaves most of the time: faults in some areas, not all.
      int kind = rnd() % 10 < 7 ? 3 : (int)(rnd() % 3);
      top += "<C>\n" + std::string(kLeaves[kind][0]) + "\n" + std::to_string(rnd() % 8) + " " +
             std::to_string(5000 + rnd() % 290000) + " " + std::to_string(5000 + rnd() % 140000) + " 0\n</C>\n";
    }
    top += "<B>\n1 100000 100000 140000 100400\n</B>\n<B>\n2 20000 20000 30000 30000\n</B>\n";
    topText = top;
    ASSERT_EQ(DrcMemReadTlc(d, DrcMemAddCell(d, "TOP"), top.c_str()), 0);
    DrcMemFinish(d);
    DrcMemSource(d);
  }
  void TearDown() override {
    HostRecordRemove();
    fs::remove_all(dir);
  }

  void Set(DrcState& st, int key, const char* v) { std::snprintf(st.set.v[key], 256, "%s", v); }

  // A run of every check (or from a restart point left in st) on `lanes`
  // lanes; the Escape asked at poll `abortAt` answered Yes (-1 none).
  Outcome Run(DrcState& st, int lanes, int abortAt, bool fresh = true) {
    HostRecord& rec = HostRecordInstall();
    rec.abortAfterPolls = abortAt;
    rec.answers.assign(8, HOST_IDYES);
    st.pool.forced = lanes;
    std::snprintf(st.run.folder, sizeof st.run.folder, "%s", dir.string().c_str());
    std::strcpy(st.run.dateText, "15-Dec-2026");
    std::strcpy(st.run.timeText, "08:00:00");
    st.run.src = &d.src;
    st.run.findCell = [](void* ctx, const char* name) { return DrcMemFind(*static_cast<DrcMemDrawing*>(ctx), name); };
    if (fresh) {
      Set(st, K_CLN, "TOP");
      Set(st, K_CKF, "rules.drc");
      Set(st, K_ENP, "N");
      Set(st, K_ENH, "N");
      Set(st, K_MSZ, "1");
      Set(st, K_CSN, "1");
      Set(st, K_CFN, std::to_string(kChecks).c_str());
      Set(st, K_WL, "0");
      Set(st, K_WB, "0");
      Set(st, K_WR, "300");
      Set(st, K_WT, "150");
    }
    Set(st, K_ERS, "Y");
    DrcSetupApply(st, 0);
    Outcome o;
    const int64_t before = st.lanes.areas;
    o.result = DrcGo(st);
    o.onLanes = st.lanes.areas - before;
    std::istringstream in(FileText(dir / "QuilDrc.log"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Total Run Time:", 0) != 0) o.log += line + "\n";
    o.statuses = rec.statuses;
    for (const auto& m : rec.messages)
      if (m.text.find("Total Run Time") == std::string::npos) o.messages.push_back(m.text);
    o.pauses = rec.pauses;
    o.progress = rec.progress;
    o.ckl = st.set.v[K_CKL];
    o.ckb = st.set.v[K_CKB];
    o.csn = st.set.v[K_CSN];
    HostRecordRemove();
    return o;
  }

  static void ExpectSame(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.statuses, b.statuses);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.pauses, b.pauses);
    EXPECT_EQ(a.progress, b.progress);
    EXPECT_EQ(a.ckl, b.ckl);
    EXPECT_EQ(a.ckb, b.ckb);
    EXPECT_EQ(a.csn, b.csn);
  }

  static size_t AreaLines(const std::string& log) {
    size_t n = 0;
    for (size_t at = 0; (at = log.find("\nArea: ", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  fs::path dir;
  DrcMemDrawing d;
  std::string topText;
};

TEST_F(LanesTest, SeveralLanesGiveWhatOneGives) {
  auto one = std::make_unique<DrcState>();
  Outcome a = Run(*one, 1, -1);
  ASSERT_EQ(a.result, 1);
  EXPECT_EQ(a.onLanes, 0);
  // Faults in several areas of each check, far from all of them.
  EXPECT_GT(AreaLines(a.log), 10u);
  EXPECT_LT(AreaLines(a.log), a.progress.size() / 2);
  for (int lanes : {2, 4, 8}) {
    SCOPED_TRACE(lanes);
    auto st = std::make_unique<DrcState>();
    Outcome b = Run(*st, lanes, -1);
    // Every area of the four lists that show nothing came from the lanes.
    EXPECT_EQ(b.onLanes, (int64_t)(a.progress.size() * 4 / kChecks));
    ExpectSame(a, b);
    // Areas played from earlier ones on the lanes too: the same again.
    st->reuse.enabled = 0;
    ExpectSame(a, Run(*st, lanes, -1));
  }
}

// Escape answered at the end of an area in each check (and at the last
// area of a row): the run stops where one lane stops, and the run resumed
// from there ends as one lane's does.
TEST_F(LanesTest, AbortStopsAtTheSameAreaAndResumesThere) {
  auto ref = std::make_unique<DrcState>();
  const Outcome whole = Run(*ref, 1, -1);
  const long perCheck = (long)whole.progress.size() / kChecks;
  for (long stop : {3L, perCheck + 10, 2 * perCheck + perCheck / 2, 4 * perCheck + 1}) {
    SCOPED_TRACE(stop);
    auto one = std::make_unique<DrcState>();
    auto four = std::make_unique<DrcState>();
    Outcome a = Run(*one, 1, (int)stop), b = Run(*four, 4, (int)stop);
    EXPECT_EQ(a.result, 0);
    EXPECT_NE(a.ckl, "");
    ExpectSame(a, b);
    Outcome ra = Run(*one, 1, -1, false), rb = Run(*four, 4, -1, false);
    EXPECT_EQ(ra.result, 1);
    ExpectSame(ra, rb);
  }
}

// A placement the walk refuses (a cell whose name leads out of the folder)
// in one area: the lane leaves that area to the run's thread, which reports
// it and stops there, as one lane does.
TEST_F(LanesTest, AnAreaALaneCannotCheckIsReportedByTheRun) {
  ASSERT_EQ(DrcMemReadTlc(d, DrcMemAddCell(d, "../BAD"), "<B>\n1 0 0 1000 1000\n</B>\n"), 0);
  std::string top = topText + "<C>\n../BAD\n0 200000 100000 0\n</C>\n";
  ASSERT_EQ(DrcMemReadTlc(d, DrcMemAddCell(d, "TOP"), top.c_str()), 0);
  DrcMemFinish(d);
  DrcMemSource(d);
  auto one = std::make_unique<DrcState>();
  auto four = std::make_unique<DrcState>();
  Outcome a = Run(*one, 1, -1), b = Run(*four, 4, -1);
  EXPECT_EQ(a.result, 0);
  ASSERT_FALSE(a.messages.empty());
  EXPECT_GT(b.onLanes, 0);
  ExpectSame(a, b);
}

}  // namespace
