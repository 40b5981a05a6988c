// The matrix router: settings and run values, tracks, node-list reading,
// and whole runs in a drawing folder read back record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cctype>
#include <cstring>

#include "cnvtlc.h"
#include "host.h"
#include "satlib.h"
#include "host_record.h"
#include "mx.h"
#include "satsetup.h"
#include "satutil.h"
#include "temp_folder.h"

namespace {

const SatProgram* MxTestProgram(MxState& st) {
  static SatProgram p = {};
  p.displayName = "QuilMx";
  p.keys = MxKeys;
  p.defaults = MxDefaults;
  p.lists = MxLists(st);
  p.edition = &SatEditionPlain;
  return &p;
}

void Set(int slot, const char* v) { snprintf(UsfSlot(slot), SAT_SLOT_SIZE, "%s", v); }

std::unique_ptr<MxState> Fresh(const std::vector<std::pair<int, const char*>>& slots = {}, double scale = 1) {
  auto st = std::make_unique<MxState>();
  SatProgramSet(MxTestProgram(*st), st.get());
  SatSetup = SatSetupState();
  SatSetup.scale = scale;
  for (auto& s : slots) Set(s.first, s.second);
  MxSetupApply(*st, 0);
  st->scale = scale;
  MxRunValuesSet(*st);
  return st;
}

// ---- settings and run values ----------------------------------------------

TEST(MxSetup, ApplyCases) {
  auto st = Fresh({{MX_CFN, "out\\ROUTED.XYZ"}, {MX_NFN, "c:\\nets\\Inv.NOD"}, {MX_CEC, "via.tlc"}, {MX_TXT, "yes"},
                   {MX_NPK, "x"}, {MX_NBL, "0"}, {MX_CBL, "300"}, {MX_CLN, "top"}});
  EXPECT_STREQ(UsfSlot(MX_CFN), "Out\\Routed.xyz");
  EXPECT_STREQ(st->set.resultFolder, "Out\\");
  EXPECT_STREQ(st->set.resultBase, "Routed");
  EXPECT_STREQ(st->set.nodeDrive, "C:");
  EXPECT_STREQ(st->set.nodeBase, "Inv");
  EXPECT_STREQ(st->set.endBase, "Via");
  EXPECT_EQ(st->set.txt, 1);
  EXPECT_STREQ(UsfSlot(MX_TXT), "YES");
  EXPECT_EQ(st->set.npk, 0);
  EXPECT_STREQ(UsfSlot(MX_NPK), "N");
  // Layers a drawing can't have are held to 1..256.
  EXPECT_EQ(st->set.nbl, 1);
  EXPECT_EQ(st->set.cbl, 256);
  EXPECT_STREQ(UsfSlot(MX_CBL), "256");
  EXPECT_STREQ(st->set.cell, "TOP");
  // Omit compares whole names, any case.
  snprintf(st->omit[3], SAT_SLOT_SIZE, "VDD");
  EXPECT_EQ(MxOmitted(*st, "vdd"), 1);
  EXPECT_EQ(MxOmitted(*st, "vdd1"), 0);
}

// A drive-relative path as long as a setting holds gains a backslash when
// fixed: the setting keeps it as typed instead of losing its last character,
// and the run still uses the whole fixed path.
TEST(MxSetup, LongDrivePathsAreNotCut) {
  const std::string result = "c:" + std::string(SAT_SLOT_SIZE - 7, 'r') + ".tlc";
  const std::string log = "d:" + std::string(SAT_SLOT_SIZE - 7, 'g') + ".log";
  ASSERT_EQ(result.size(), (size_t)SAT_SLOT_SIZE - 1);
  auto st = Fresh({{MX_CFN, result.c_str()}, {MX_WR2, log.c_str()}, {MX_NFN, "c:nets.nod"}});
  EXPECT_EQ(std::string(UsfSlot(MX_CFN)), result);
  EXPECT_EQ(std::string(UsfSlot(MX_WR2)), log);
  EXPECT_STREQ(st->set.resultDrive, "C:");
  EXPECT_EQ(std::string(st->set.resultBase), "R" + std::string(SAT_SLOT_SIZE - 8, 'r'));
  EXPECT_EQ(std::string(PathFix(UsfSlot(MX_WR2))), "D:\\G" + std::string(SAT_SLOT_SIZE - 8, 'g') + ".log");
  // A short one is fixed in its setting as before.
  EXPECT_STREQ(UsfSlot(MX_NFN), "C:\\Nets.nod");
}

TEST(MxSetup, RunValues) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> slots;
    double scale;
    int64_t nbw, nbs, cbw, cbs, base;
  };
  const Case cases[] = {
      {"widths below 2 become 2", {{MX_NBW, "0.001"}, {MX_CBW, "-0.0005"}}, 1000, 2, 8000, 2, 8000, 0},
      {"negative width taken absolute", {{MX_CBW, "-4"}}, 1, 3, 8, 4, 8, 0},
      {"base rounded to the pitch", {{MX_BXY, "13"}}, 1, 3, 8, 3, 8, 16},
      {"negative base rounds away from zero", {{MX_BXY, "-12"}}, 1, 3, 8, 3, 8, -16},
      {"base below half a pitch", {{MX_BXY, "3"}}, 1, 3, 8, 3, 8, 0},
      {"Neg negates the pitch", {{MX_POS, "N"}, {MX_BXY, "13"}}, 1, 3, -8, 3, 8, 16},
  };
  for (const Case& c : cases) {
    auto st = Fresh(c.slots, c.scale);
    EXPECT_EQ(st->run.nbw, c.nbw) << c.what;
    EXPECT_EQ(st->run.nbs, c.nbs) << c.what;
    EXPECT_EQ(st->run.cbw, c.cbw) << c.what;
    EXPECT_EQ(st->run.cbs, c.cbs) << c.what;
    EXPECT_EQ(st->run.base, c.base) << c.what;
  }
}

TEST(MxSetup, TextNumber) {
  const std::pair<const char*, int> cases[] = {{"12", 12}, {"C7", 7}, {"in3x4", 3}, {"none", 0}, {"", 0}};
  for (auto& c : cases) EXPECT_EQ(TextNumber(c.first), c.second) << c.first;
}

TEST(MxTrack, CompactionSharesOnlyDisjointSpans) {
  auto st = Fresh();
  st->buses.resize(4);
  MxTrackInit(*st);
  EXPECT_EQ(MxTrackFind(*st, 0, 10), 0);
  EXPECT_EQ(MxTrackFind(*st, 10, 20), 1);  // touching ends overlap
  EXPECT_EQ(MxTrackFind(*st, 21, 30), 0);
  EXPECT_EQ(MxTrackFind(*st, 30, 11), 2);  // ends ordered; above the highest overlap
  // A track holds 512 spans; the next is refused with a message.
  HostRecordInstall();
  auto full = Fresh();
  full->buses.resize(1);
  MxTrackInit(*full);
  for (int i = 0; i < MX_MAX_SPANS; ++i) ASSERT_EQ(MxTrackFind(*full, 10 * i, 10 * i + 5), 0);
  EXPECT_EQ(MxTrackFind(*full, 10 * MX_MAX_SPANS, 10 * MX_MAX_SPANS + 5), -1);
  EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{"Too Many Buses on Track 0 ... the Limit is 512"});
  HostRecordRemove();
  auto two = Fresh();
  two->buses.resize(2);
  MxTrackInit(*two);
  EXPECT_EQ(MxTrackFind(*two, 0, 10), 0);
  EXPECT_EQ(MxTrackFind(*two, 11, 20), 0);
}

// ---- node list -------------------------------------------------------------

// Placed cells with device names and connectors 1..3 at x = 10 n.
void Devices(MxState& st, const std::vector<std::string>& names) {
  st.placed.clear();
  int64_t x = 0;
  for (const std::string& n : names) {
    MxPlaced p;
    p.name = "DEV";
    p.dev = n;
    p.x = x;
    for (int c = 1; c <= 3; ++c) p.conn.push_back({10 * c, 5, c});
    st.placed.push_back(p);
    x += 100;
  }
}

struct NodCase {
  const char* what;
  std::string text;
  std::vector<std::string> names;  // buses made
  std::vector<size_t> conns;       // connector buses of each
  int ok;
};

TEST(MxNodeList, Reading) {
  std::string longLine = " ";
  std::vector<std::string> many;
  for (int i = 0; i < 60; ++i) longLine += " M1.1 ";
  longLine += " M12.3 ";  // past 200 characters: read whole
  const NodCase cases[] = {
      {"the whole block name, any case", "[INVX]\nA:1\n M1.1 \n::\n[inv]\nB:0\n M1.2  M2.2 \n::\n", {"B"}, {2}, 1},
      {"a block without :: ends at the next block", "[INV]\nA:0\n M1.1 \n[OTHER]\nB:0\n M1.2 \n", {"A"}, {1}, 1},
      {"every entry of a long line", "[INV]\nA:0\n" + longLine + "\n::\n", {"A"}, {61}, 1},
      {"the ? node is left unrouted", "[INV]\n?:0\n M1.1  M2.1 \nB:0\n M1.3 \n::\n", {"?", "B"}, {0, 1}, 1},
      {"connector 0 makes nothing", "[INV]\nA:0\n M1.0 \n::\n", {"A"}, {0}, 1},
      {"omitted nodes make no bus", "[INV]\nVDD:0\n M1.1 \nvdd1:0\n M1.2 \n::\n", {"vdd1"}, {1}, 1},
      {"entries before the first node", "[INV]\n M1.1 \nA:0\n M2.2 \n::\n", {"A"}, {1}, 1},
      {"no block", "[NAND]\nA:0\n M1.1 \n::\n", {}, {}, 0},
      {"an unknown device", "[INV]\nA:0\n M9.1 \n::\n", {"A"}, {0}, 0},
      // Numbers that are no whole number: a damaged list, not node 0 or
      // connector 12.
      {"a node number that is none", "[INV]\nA:x1\n M1.1 \n::\n", {}, {}, 0},
      {"a connector number that is none", "[INV]\nA:0\n M1.12abc \n::\n", {"A"}, {0}, 0},
  };
  for (const NodCase& c : cases) {
    HostRecordInstall();
    auto st = Fresh({{MX_NFN, "inv.nod"}});
    snprintf(st->omit[0], SAT_SLOT_SIZE, "vdd");
    Devices(*st, {"M1", "M2", "M12"});
    SatFrame.abortFlag = 0;
    EXPECT_EQ(MxNodeBusBuild(*st, c.text.data(), c.text.size()), c.ok) << c.what;
    std::vector<std::string> names;
    std::vector<size_t> conns;
    for (const MxBus& b : st->buses) {
      names.push_back(b.name);
      conns.push_back(b.conns.size());
    }
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(conns, c.conns) << c.what;
  }
  HostRecordRemove();
}

TEST(MxNodeList, LimitsOnInsertAndWarnings) {
  HostRecordInstall();
  auto st = Fresh({{MX_NFN, "inv.nod"}});
  Devices(*st, {"M1"});
  std::string text = "[INV]\n";
  for (int i = 0; i < 600; ++i) text += "n" + std::to_string(i) + ":0\n M1.1 \n";
  SatFrame.abortFlag = 0;
  EXPECT_EQ(MxNodeBusBuild(*st, text.data(), text.size()), 0);
  EXPECT_EQ(st->buses.size(), (size_t)MX_MAX_BUSES);
  EXPECT_EQ(HostRecordTexts().back(), "Too Many Node Buses ... the Limit is 511");
  // A connector the cell lacks: OK skips it, Cancel stops the run.
  for (int answer : {HOST_IDOK, HOST_IDCANCEL}) {
    HostRecordInstall().answers.push_back(answer);
    auto s2 = Fresh({{MX_NFN, "inv.nod"}});
    Devices(*s2, {"M1"});
    SatFrame.abortFlag = 0;
    std::string t = "[INV]\nA:0\n M1.7  M1.2 \n::\n";
    EXPECT_EQ(MxNodeBusBuild(*s2, t.data(), t.size()), answer == HOST_IDOK ? 1 : 0);
    EXPECT_EQ(HostRecordTexts()[0], "Connector 7 in Node List is Not a Connector on Cell DEV ... Bus not Made");
    EXPECT_EQ(s2->buses[0].conns.size(), answer == HOST_IDOK ? 1u : 0u);
    EXPECT_EQ(s2->skipped, 1);
  }
  HostRecordRemove();
}

TEST(MxSort, ShortAndLong) {
  for (int shortFirst : {1, 0}) {
    auto st = Fresh({{MX_SST, "Y"}, {MX_SBS, shortFirst ? "Y" : "N"}});
    const int64_t spans[][2] = {{0, 10}, {0, 30}, {5, 25}, {0, 5}};
    for (auto& s : spans) {
      MxBus b;
      b.name = std::to_string(s[1] - s[0]);
      b.lo = s[0];
      b.hi = s[1];
      st->buses.push_back(b);
    }
    MxBusSort(*st);
    std::vector<std::string> order;
    for (const MxBus& b : st->buses) order.push_back(b.name);
    // The exchange sort moves the larger length forward under Short.
    if (shortFirst)
      EXPECT_EQ(order, (std::vector<std::string>{"30", "20", "10", "5"}));
    else
      EXPECT_EQ(order, (std::vector<std::string>{"5", "10", "20", "30"}));
  }
}

// ---- whole runs -------------------------------------------------------------

struct Rec {
  std::vector<std::string> lines;
  CnvHdr hdr = {};
  bool there = false;
};

Rec ReadBack(const char* name) {
  Rec r;
  auto in = std::make_unique<TlcIn>();
  std::memset(in.get(), 0, sizeof *in);
  if (!SatHostPathTo(in->path, sizeof in->path, name)) return r;
  TlcRewind(in.get());
  if (!in->open) return r;
  r.there = true;
  auto p = std::make_unique<CnvPath>();
  const char* line;
  while ((line = TlcNextLine(in.get())) != nullptr) {
    char t[300];
    switch (TlcLineKind(line)) {
      case TLC_HDR:
        ReadH(in.get(), &r.hdr);
        break;
      case TLC_BOX: {
        CnvBox b;
        ReadB(in.get(), &b);
        snprintf(t, sizeof t, "B %d %d %d %d %d", b.lyr, b.l, b.b, b.r, b.t);
        r.lines.push_back(t);
        break;
      }
      case TLC_PATH: {
        ReadP(in.get(), p.get());
        std::string s = "P " + std::to_string(p->lyr) + " " + std::to_string(p->w);
        for (int i = 0; i < p->nv; ++i) s += " " + std::to_string(p->x[i]) + " " + std::to_string(p->y[i]);
        r.lines.push_back(s);
        break;
      }
      case TLC_TEXT: {
        CnvText x;
        ReadT(in.get(), &x);
        snprintf(t, sizeof t, "T %d %s %d %d", x.lyr, x.text, x.x, x.y);
        r.lines.push_back(t);
        break;
      }
      case TLC_CELL: {
        CnvCell c;
        ReadC(in.get(), &c);
        snprintf(t, sizeof t, "C %s %d %d", c.name, c.x, c.y);
        r.lines.push_back(t);
        break;
      }
    }
  }
  TlcCloseRead(in.get());
  return r;
}

struct MxRunFx : ::testing::Test {
  std::string dir, old;
  void SetUp() override {
    EnterTempFolder("/tmp/mxXXXXXX", &dir, &old);
    HostRecordInstall();
    CellInfoReset();
  }
  void TearDown() override {
    HostRecordRemove();
    LogClose();
    LeaveTempFolder(dir, old);
  }
  void Write(const char* name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
  // DEV carries connectors 1 and 2 on layer 5; TOP places it twice with the
  // device texts M1 and M2 on layer 6 (the second only when asked).
  void Drawing(bool secondText = true, const std::string& extraCrf = "") {
    Write("DEV.tlc", "<B>\n1 0 0 20 10\n</B>\n<T>\n5 1 2 0\n0 10\n<![CDATA[1]]>\n</T>\n"
                     "<T>\n5 1 2 0\n20 10\n<![CDATA[2]]>\n</T>\n</TLC>\n");
    Write("END.tlc", "<B>\n50 -2 -2 2 2\n</B>\n</TLC>\n");
    std::string top = "<C>\nDEV\n0 0 0 0\n</C>\n<C>\nDEV\n0 100 0 0\n</C>\n<T>\n6 1 2 0\n5 5\n<![CDATA[M1]]>\n</T>\n";
    if (secondText) top += "<T>\n6 1 2 0\n105 5\n<![CDATA[M2]]>\n</T>\n";
    Write("TOP.tlc", top + "</TLC>\n");
    Write("QUIL7.CRF", "3\nDEV\n1 0 0 20 10 1 2 2 0\nEND\n1 -2 -2 2 2 1 0 0 0\nTOP\n2 0 0 120 10 0 2 2 2\n" + extraCrf);
    SatSetup.scale = 1;
    ASSERT_EQ(SatCrfRead(), 0);
  }
  // The run's log, closed first (its name's case as the file system has it).
  std::string LogText() {
    LogClose();
    std::string logName;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (SatStricmp(e.path().filename().c_str(), "mx.log") == 0) logName = e.path().string();
    std::ifstream f(logName);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<MxState> Setup(const std::vector<std::pair<int, const char*>>& more = {}) {
    std::vector<std::pair<int, const char*>> slots = {
        {MX_CLN, "TOP"}, {MX_CFN, "RES"}, {MX_NFN, "top.nod"}, {MX_CEC, "END"}, {MX_WR2, "mx.log"}};
    for (auto& m : more) slots.push_back(m);
    return Fresh(slots, 1);
  }
};

bool Has(const Rec& r, const std::string& s) { return std::find(r.lines.begin(), r.lines.end(), s) != r.lines.end(); }

TEST_F(MxRunFx, RoutesNodesWithTheirPins) {
  Drawing();
  Write("top.nod", "[TOP]\nA:1\n M1.1  M2.1 \nB:2\n M1.2 \n::\n");
  auto st = Setup();
  ASSERT_EQ(MxRun(*st), 1) << ::testing::PrintToString(HostRecordTexts());
  Rec r = ReadBack("RES.tlc");
  ASSERT_TRUE(r.there);
  // A on track 1 (y 8) between its pins, label and number at its left end.
  EXPECT_TRUE(Has(r, "P 49 3 0 8 100 8"));
  EXPECT_TRUE(Has(r, "T 4 A 0 8"));
  EXPECT_TRUE(Has(r, "T 5 1 0 8"));
  EXPECT_TRUE(Has(r, "P 51 3 0 10 0 8"));
  EXPECT_TRUE(Has(r, "P 51 3 100 10 100 8"));
  EXPECT_TRUE(Has(r, "C END 0 8"));
  EXPECT_TRUE(Has(r, "C END 100 8"));
  // B has one pin: no node bus line, but its connector bus, end, label and number.
  EXPECT_TRUE(Has(r, "P 51 3 20 10 20 16"));
  EXPECT_TRUE(Has(r, "C END 20 16"));
  EXPECT_TRUE(Has(r, "T 4 B 20 16"));
  EXPECT_TRUE(Has(r, "T 5 2 20 16"));
  for (const std::string& l : r.lines) EXPECT_NE(l.rfind("P 49 3 20 16", 0), 0u) << l;
  EXPECT_EQ(st->nodeBuses, 2);
  EXPECT_EQ(st->connBuses, 3);
  EXPECT_EQ(st->connEnds, 2);
  EXPECT_EQ(st->labels, 2);
  EXPECT_STREQ(r.hdr.name, "RES");
  EXPECT_EQ(r.hdr.rank, 2);
  EXPECT_EQ(r.hdr.nc, 2 + 3);
  EXPECT_EQ(r.hdr.np, 4 + 2 + 4);  // paths (1 + 3), copied texts 2, labels and numbers 4
  // The extent drawn: the placed cells, the ends (+-2 about their places) and
  // the buses' half widths.
  EXPECT_EQ(r.hdr.l, -2);
  EXPECT_EQ(r.hdr.b, 0);
  EXPECT_EQ(r.hdr.r, 120);
  EXPECT_EQ(r.hdr.t, 18);
  char text[SAT_TEXT_SIZE];
  MxResultText(*st, 1, text, sizeof text);
  EXPECT_EQ(std::string(text),
            "Res.tlc Completed\n\n2 Node Buses\n3 Connector Buses\n2 Connector Ends\n2 Node Labels\n\nUse Import to "
            "Register Cell in Drawing");
}

TEST_F(MxRunFx, VerticalBoxesNegativePitch) {
  Drawing();
  Write("top.nod", "[TOP]\nA:0\n M1.1  M1.2 \n::\n");
  auto st = Setup({{MX_HOR, "N"}, {MX_BOX, "Y"}, {MX_POS, "N"}, {MX_TXT, "N"}});
  ASSERT_EQ(MxRun(*st), 1);
  Rec r = ReadBack("RES.tlc");
  // Both pins have y 10: the bus along y is a point, so no node bus; the
  // connector buses run left to track 1 at x = -8.
  EXPECT_TRUE(Has(r, "B 51 -8 9 0 11"));
  EXPECT_TRUE(Has(r, "B 51 -8 9 20 11"));
  EXPECT_TRUE(Has(r, "C END -8 10"));
}

TEST_F(MxRunFx, ExtendAndStep) {
  Drawing();
  Write("top.nod", "[TOP]\nA:1\n M1.1 \nB:2\n M1.2 \nC:3\n M2.1 \n::\n");
  auto st = Setup({{MX_EXB, "Y"}, {MX_STP, "Y"}, {MX_CBS, "4"}});
  ASSERT_EQ(MxRun(*st), 1);
  Rec r = ReadBack("RES.tlc");
  // L = 0, p = 4: low ends at -8, then each connected bus p further left.
  EXPECT_TRUE(Has(r, "P 49 3 -8 8 0 8"));
  EXPECT_TRUE(Has(r, "P 49 3 -12 16 20 16"));
  EXPECT_TRUE(Has(r, "P 49 3 -16 24 100 24"));
  EXPECT_TRUE(Has(r, "C END -16 24"));
}

TEST_F(MxRunFx, LeftOutNodesAreLoggedAndTheRunSaysSo) {
  Drawing();
  Write("top.nod", "[TOP]\n?:0\n M1.1  M2.1 \nC:0\n M1.0 \nA:0\n M1.2  M2.2 \n::\n");
  auto st = Setup();
  ASSERT_EQ(MxRun(*st), 1);
  std::string log = LogText();
  EXPECT_NE(log.find("Node ? Left Unrouted"), std::string::npos) << log;
  EXPECT_NE(log.find("Node C Matched No Connector ... No Bus Made"), std::string::npos) << log;
  Rec r = ReadBack("RES.tlc");
  EXPECT_FALSE(Has(r, "T 4 ? 0 8"));
  EXPECT_TRUE(Has(r, "P 49 3 20 8 120 8"));  // A on the first track
  char text[SAT_TEXT_SIZE];
  MxResultText(*st, 1, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("Res.tlc Written", 0), 0u) << text;
  EXPECT_NE(std::string(text).find("2 Items Left Out"), std::string::npos);
}

// Two placements stacked, pins on their top edges, buses above both: the
// lower cell's connector buses would run up through the upper cell's pins.
// They are not made (a short), each is named in the log, and so is the
// node bus they would have reached, which alone would join nothing; the
// run says it left items out.
TEST_F(MxRunFx, ConnectorBusThatWouldCrossAnotherNetIsNotMade) {
  struct Case {
    const char* nodes;
    std::vector<std::string> made, notMade, logged;
  } cases[] = {
      {"[TOP]\nA:0\n M1.1  M1.2 \nB:0\n M2.1  M2.2 \n::\n",
       {"P 51 3 5 70 5 96", "P 51 3 15 70 15 96", "P 49 3 5 96 15 96"},
       {"P 51 3 5 10 5 88", "P 51 3 15 10 15 88"},
       {"Connector Bus of Node A at X= 5 Y= 10 Would Cross Node B ... Bus not Made",
        "Connector Bus of Node A at X= 15 Y= 10 Would Cross Node B ... Bus not Made",
        "Node Bus of Node A at Y= 88 Would Join None of its Pins ... Node not Made"}},
      // B first: A's buses would cross B's pins and the buses made for them.
      {"[TOP]\nB:0\n M2.1  M2.2 \nA:0\n M1.1  M1.2 \n::\n",
       {"P 51 3 5 70 5 88", "P 51 3 15 70 15 88"},
       {"P 51 3 5 10 5 96", "P 51 3 15 10 15 96", "P 49 3 5 96 15 96"},
       {"Connector Bus of Node A at X= 5 Y= 10 Would Cross Node B ... Bus not Made"}},
      // A pin on no node is another net all the same.
      {"[TOP]\nA:0\n M1.1  M1.2 \n::\n", {}, {"P 51 3 5 10 5 88"},
       {"Connector Bus of Node A at X= 5 Y= 10 Would Cross Pin M2.1 ... Bus not Made"}},
  };
  for (const Case& c : cases) {
    Write("DEV.tlc", "<B>\n1 0 0 20 10\n</B>\n<T>\n5 1 2 0\n5 10\n<![CDATA[1]]>\n</T>\n"
                     "<T>\n5 1 2 0\n15 10\n<![CDATA[2]]>\n</T>\n</TLC>\n");
    Write("END.tlc", "<B>\n50 -2 -2 2 2\n</B>\n</TLC>\n");
    Write("TOP.tlc", "<C>\nDEV\n0 0 0 0\n</C>\n<C>\nDEV\n0 0 60 0\n</C>\n"
                     "<T>\n6 1 2 0\n10 5\n<![CDATA[M1]]>\n</T>\n<T>\n6 1 2 0\n10 65\n<![CDATA[M2]]>\n</T>\n</TLC>\n");
    Write("QUIL7.CRF", "3\nDEV\n1 0 0 20 10 1 2 2 0\nEND\n1 -2 -2 2 2 1 0 0 0\nTOP\n2 0 0 20 70 0 2 2 2\n");
    SatSetup.scale = 1;
    ASSERT_EQ(SatCrfRead(), 0);
    Write("top.nod", c.nodes);
    auto st = Setup({{MX_BXY, "80"}});
    ASSERT_EQ(MxRun(*st), 1) << c.nodes;
    std::string log = LogText();
    Rec r = ReadBack("RES.tlc");
    for (const std::string& m : c.made) EXPECT_TRUE(Has(r, m)) << c.nodes << m;
    for (const std::string& m : c.notMade) EXPECT_FALSE(Has(r, m)) << c.nodes << m;
    for (const std::string& m : c.logged) EXPECT_NE(log.find(m), std::string::npos) << c.nodes << log;
    EXPECT_EQ(st->crossings, 2) << c.nodes;
    char text[SAT_TEXT_SIZE];
    MxResultText(*st, 1, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("Res.tlc Written", 0), 0u) << text;
    EXPECT_NE(std::string(text).find("3 Items Left Out"), std::string::npos) << text;
  }
}

TEST_F(MxRunFx, FailuresLeaveNoResult) {
  struct Case {
    const char* what;
    bool secondText;
    std::vector<std::pair<int, const char*>> slots;
    std::string extraCrf;
    const char* message;
    const char* cut = nullptr;  // a cell file left without its closing line
  };
  const Case cases[] = {
      {"a placed cell without device text", false, {}, "", "No Device Text on Cell DEV"},
      {"the result named like the original", true, {{MX_CFN, "top"}}, "",
       "Connected Cell has the Same Name as the Original Cell ... Can't Continue"},
      {"the result named like the end cell", true, {{MX_CFN, "End"}}, "",
       "Connected Cell has the Same Name as the Connector End Cell ... Can't Continue"},
      {"the result named like a placed cell", true, {{MX_CFN, "dev"}, {MX_CLN, "TOP"}}, "",
       "Connected Cell DEV is Placed in TOP ... Can't Continue"},
      {"a log named like a cell file", true, {{MX_WR2, "RES.tlc"}}, "",
       "Log File Name Stands for a Drawing File ... Not Allowed"},
      {"a missing node file", true, {{MX_NFN, "none.nod"}}, "", "Node File None.nod is Missing ... Can't Continue"},
      {"a placed cell's file cut short", true, {}, "", "DEV.tlc is Incomplete ... Records are Missing", "DEV.tlc"},
  };
  for (const Case& c : cases) {
    HostRecordInstall().answers.push_back(HOST_IDYES);
    CellInfoReset();
    Drawing(c.secondText, c.extraCrf);
    if (c.cut) {
      std::ifstream in(dir + "/" + c.cut);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Write(c.cut, text.substr(0, text.rfind("</TLC>")));
    }
    Write("top.nod", "[TOP]\nA:1\n M1.1 \n::\n");
    std::string oldName = std::string(c.slots.empty() || c.slots[0].first != MX_CFN ? "RES" : "Dev") + ".tlc";
    Write("RES.tlc", "old\n");
    auto st = Setup(c.slots);
    EXPECT_EQ(MxRun(*st), 0) << c.what;
    auto texts = HostRecordTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end())
        << c.what << ": " << ::testing::PrintToString(texts);
    std::ifstream f(dir + "/RES.tlc");
    std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old\n") << c.what;
    for (auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_NE(e.path().extension(), ".tmp") << c.what;
    char text[SAT_TEXT_SIZE];
    MxResultText(*st, 0, text, sizeof text);
    EXPECT_STREQ(text, "Aborted ... File may be Incomplete");
    LogClose();
  }
}

TEST_F(MxRunFx, MorePlacedCellsThanTheTableHoldsAreRefused) {
  Drawing();
  std::string top;
  for (int i = 0; i <= MX_MAX_CELLS; ++i) top += "<C>\nDEV\n0 " + std::to_string(30 * i) + " 0 0\n</C>\n";
  Write("TOP.tlc", top + "</TLC>\n");
  Write("top.nod", "[TOP]\nA:1\n M1.1 \n::\n");
  auto st = Setup();
  EXPECT_EQ(MxRun(*st), 0);
  auto texts = HostRecordTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Too Many Placed Cells in TOP ... the Limit is 1024");
  EXPECT_FALSE(ReadBack("RES.tlc").there);
}

TEST_F(MxRunFx, ConnectorTextAbove255IsAWarningNamingIt) {
  Drawing();
  Write("DEV.tlc", "<T>\n5 1 2 0\n0 10\n<![CDATA[1]]>\n</T>\n<T>\n5 1 2 0\n5 10\n<![CDATA[C300]]>\n</T>\n</TLC>\n");
  Write("top.nod", "[TOP]\nA:0\n M1.1  M2.1 \n::\n");
  auto st = Setup();
  ASSERT_EQ(MxRun(*st), 1);
  auto texts = HostRecordTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Connector Text \"C300\" on Cell DEV is Numbered Above 255 ... Left Out");
}

// ---- nets kept apart, checked on the routed cell itself -------------------

// A rectangle of conducting geometry in half units (coordinates doubled, so
// that an odd path width keeps its exact edges).
struct Piece {
  int lyr;
  int64_t l, b, r, t;
};

struct Pin {
  std::string name;  // device.connector
  int64_t x, y;      // database units
};

// The routed cell flattened on its own: its boxes and two-point paths (ends
// flush with the points, as the writers make them) and, for each placement,
// the pieces of the placed cell given by the test (placed unturned).
std::vector<Piece> Flatten(const Rec& r, const std::map<std::string, std::vector<Piece>>& cells) {
  std::vector<Piece> out;
  for (const std::string& line : r.lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "B") {
      Piece p;
      in >> p.lyr >> p.l >> p.b >> p.r >> p.t;
      out.push_back({p.lyr, 2 * p.l, 2 * p.b, 2 * p.r, 2 * p.t});
    } else if (kind == "P") {
      int lyr;
      int64_t w, x0, y0, x1, y1;
      in >> lyr >> w >> x0 >> y0 >> x1 >> y1;
      EXPECT_TRUE(x0 == x1 || y0 == y1) << line;
      if (x0 == x1)
        out.push_back({lyr, 2 * x0 - w, 2 * std::min(y0, y1), 2 * x0 + w, 2 * std::max(y0, y1)});
      else
        out.push_back({lyr, 2 * std::min(x0, x1), 2 * y0 - w, 2 * std::max(x0, x1), 2 * y0 + w});
    } else if (kind == "C") {
      std::string name;
      int64_t x, y;
      in >> name >> x >> y;
      std::string key = name;
      for (char& c : key) c = (char)std::toupper((unsigned char)c);
      auto it = cells.find(key);
      if (it == cells.end()) continue;
      for (const Piece& p : it->second) out.push_back({p.lyr, p.l + 2 * x, p.b + 2 * y, p.r + 2 * x, p.t + 2 * y});
    }
  }
  return out;
}

// Layers 49 and 51 meet through the via layer 52.
bool Conduct(int a, int b) { return a == b || (a == 52 && (b == 49 || b == 51)) || (b == 52 && (a == 49 || a == 51)); }

// The gap between two rectangles, the larger of the two axes (negative when
// they overlap, 0 when they touch).
int64_t Gap(const Piece& a, const Piece& b) {
  return std::max(std::max(a.l - b.r, b.l - a.r), std::max(a.b - b.t, b.b - a.t));
}

int Root(std::vector<int>& up, int i) {
  while (up[i] != i) i = up[i] = up[up[i]];
  return i;
}

// The nets as the routed cell has them: pieces joined where they touch on
// layers that conduct into each other; every pin goes with the layer-51
// pieces under it. Checked: no joined group holds pins of two nodes; every
// pin the log does not name as left out is joined to the other such pins of
// its node; nothing routed lies apart from every pin; and pieces of two nodes' groups keep their layer's spacing from
// each other.
void CheckNets(const std::vector<Piece>& pieces, const std::map<std::string, std::vector<std::string>>& nodes,
               const std::vector<Pin>& pins, const std::string& log, double scale,
               const std::map<int, int64_t>& space, const std::string& what) {
  std::vector<int> up(pieces.size());
  for (size_t i = 0; i < up.size(); ++i) up[i] = (int)i;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t k = i + 1; k < pieces.size(); ++k)
      if (Conduct(pieces[i].lyr, pieces[k].lyr) && Gap(pieces[i], pieces[k]) <= 0)
        up[Root(up, (int)i)] = Root(up, (int)k);
  std::map<std::string, std::string> nodeOf;
  for (auto& n : nodes)
    for (const std::string& p : n.second) nodeOf[p] = n.first;
  std::map<std::string, int> groupOf;  // pin -> group (-1 none)
  std::map<int, std::set<std::string>> nodesIn;
  for (const Pin& p : pins) {
    int g = -1;
    for (size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i].lyr == 51 && Gap(pieces[i], {51, 2 * p.x, 2 * p.y, 2 * p.x, 2 * p.y}) <= 0) g = Root(up, (int)i);
    groupOf[p.name] = g;
    auto n = nodeOf.find(p.name);
    if (g >= 0) nodesIn[g].insert(n == nodeOf.end() ? "pin " + p.name : n->second);
  }
  for (auto& g : nodesIn) EXPECT_EQ(g.second.size(), 1u) << what << ": one group joins " << ::testing::PrintToString(g.second);
  for (auto& n : nodes) {
    bool nodeOut = log.find("Node Bus of Node " + n.first + " ") != std::string::npos;
    std::set<int> groups;
    for (const std::string& name : n.second) {
      const Pin* p = nullptr;
      for (const Pin& q : pins)
        if (q.name == name) p = &q;
      ASSERT_TRUE(p) << name;
      char named[120];
      snprintf(named, sizeof named, "Connector Bus of Node %s at X= %g Y= %g ", n.first.c_str(), p->x / scale,
               p->y / scale);
      if (nodeOut || log.find(named) != std::string::npos) continue;
      EXPECT_GE(groupOf[name], 0) << what << ": pin " << name << " unwired";
      groups.insert(groupOf[name]);
    }
    EXPECT_LE(groups.size(), 1u) << what << ": node " << n.first << " is not one piece";
  }
  // Nothing on the routed layers is metal of no pin.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].lyr >= 49) {
      EXPECT_TRUE(nodesIn.count(Root(up, (int)i))) << what << ": a piece on layer " << pieces[i].lyr << " at "
                                                   << pieces[i].l / 2 << " " << pieces[i].b / 2 << " joins no pin";
    }
  }
  // Every piece of a group with a node's pins belongs to that node.
  std::map<int, std::string> owner;
  for (auto& g : nodesIn)
    if (g.second.size() == 1) owner[g.first] = *g.second.begin();
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t k = i + 1; k < pieces.size(); ++k) {
      auto a = owner.find(Root(up, (int)i)), b = owner.find(Root(up, (int)k));
      if (a == owner.end() || b == owner.end() || a->second == b->second) continue;
      if (!Conduct(pieces[i].lyr, pieces[k].lyr)) continue;
      // A layer keeps its own spacing; the cut, joining the layers, keeps
      // the larger of the two.
      int la = pieces[i].lyr, lb = pieces[k].lyr;
      int64_t need = std::max(space.at(la), space.at(lb));
      EXPECT_GE(Gap(pieces[i], pieces[k]), 2 * need)
          << what << ": " << a->second << " and " << b->second << " on layers " << pieces[i].lyr << " and "
          << pieces[k].lyr;
    }
}

std::string Tlc(const std::vector<Piece>& pieces, const std::string& more = "") {
  std::string s = "<?xml version=\"1.0\"?>\n<TLC>\n";
  for (const Piece& p : pieces)
    s += "<B>\n" + std::to_string(p.lyr) + " " + std::to_string(p.l / 2) + " " + std::to_string(p.b / 2) + " " +
         std::to_string(p.r / 2) + " " + std::to_string(p.t / 2) + "\n</B>\n";
  return s + more + "</TLC>\n";
}

std::string Text(int lyr, int64_t x, int64_t y, const std::string& s) {
  return "<T>\n" + std::to_string(lyr) + " 1000 2 0\n" + std::to_string(x) + " " + std::to_string(y) +
         "\n<![CDATA[" + s + "]]>\n</T>\n";
}

// A square piece of half side h about (x, y), database units.
Piece Square(int lyr, int64_t x, int64_t y, int64_t h) { return {lyr, 2 * (x - h), 2 * (y - h), 2 * (x + h), 2 * (y + h)}; }

// DEV (20 x 20 um, its body on layer 1, which the router does not use) with
// pads on layer 51 numbered by texts on layer 5, and, when given, a cell SUB
// placed in it at its origin with more layer-51 pieces (no texts); END a
// via on 49, 51 and 52, a square on each; ORIG places DEV at the given
// origins with device names D1, D2, ... on layer 6. The node list is
// ORIG.nod. Units: um at scale 1000.
struct NetCase {
  const char* what;
  std::vector<std::pair<int64_t, int64_t>> pads;  // connector n + 1 at [n], um
  double padHalf;                                 // um
  std::map<int, double> endHalf;                  // half side of the end on 49, 51, 52, um
  std::vector<Piece> sub;                         // SUB's layer-51 boxes, um (not doubled)
  std::vector<int64_t> origins;                   // x of each placement, um
  std::map<std::string, std::vector<std::string>> nodes;
  std::vector<std::pair<int, const char*>> slots;
  std::map<int, int64_t> space;     // what two nodes' pieces keep apart on each layer
  std::vector<std::string> logged;  // lines the log must hold
  long skipped;
};

TEST_F(MxRunFx, NoPieceOfANodeComesNearAnotherNode) {
  const int64_t U = 1000;
  const std::vector<std::pair<int, const char*>> common = {
      {MX_CLN, "ORIG"}, {MX_CFN, "ROUTED"}, {MX_NFN, "ORIG.nod"}, {MX_CEC, "END"}, {MX_NBL, "49"}, {MX_NBW, "2"},
      {MX_NBS, "5"},    {MX_CBL, "51"},     {MX_CBW, "2"},        {MX_CBS, "5"},   {MX_IGS, "Y"},  {MX_SCE, "N"},
      {MX_WR2, "mx.log"}};
  const std::map<int, double> narrowEnd = {{49, 2}, {51, 0.5}, {52, 0.5}};
  const std::vector<std::pair<int, const char*>> thin = {{MX_NBW, "1"}, {MX_CBW, "1"}, {MX_BXY, "30"}};
  // Pins 1 of D1 and D2 on node A, pins 2 on B; A's connector buses both
  // left out, and with them its node bus on track 1 at y.
  const std::map<std::string, std::vector<std::string>> ab = {{"A", {"D1.1", "D2.1"}}, {"B", {"D1.2", "D2.2"}}};
  auto aOut = [](const std::string& y) {
    return std::vector<std::string>{"Connector Bus of Node A at X= 5 Y= 5 Would Cross Node B ... Bus not Made",
                                    "Connector Bus of Node A at X= 45 Y= 5 Would Cross Node B ... Bus not Made",
                                    "Node Bus of Node A at Y= " + y + " Would Join None of its Pins ... Node not Made"};
  };
  const std::map<int, double> smallEnd = {{49, 0.5}, {51, 0.5}, {52, 0.5}};
  const NetCase cases[] = {
      // Node A's end would sit at (5, 15) over B's pad (y 15 to 17) on the
      // connector layer; its connector buses would reach that pad too.
      {"an end over another node's pad",
       {{5, 5}, {5, 16}},
       1,
       {{49, 1}, {51, 1}, {52, 1}},
       {},
       {0, 40},
       ab,
       {{MX_BXY, "10"}},
       {{49, 3000}, {51, 3000}, {52, 1}},  // each grid less the end's width; the cut only may not touch
       aOut("15"),
       3},
      // Compaction puts B on A's track just past A's end: the end, wider
      // than the bus, would touch B's node bus.
      {"a wide end beside another node's bus on one track",
       {{4, 18}, {14, 18}},
       1,
       {{49, 3}, {51, 3}, {52, 3}},
       {},
       {0, 13},
       {{"A", {"D1.1", "D1.2"}}, {"B", {"D2.1", "D2.2"}}},
       {{MX_BXY, "30"}, {MX_NPK, "Y"}},
       {{49, 1}, {51, 1}, {52, 1}},  // the end is wider than the pitch: only touching is refused
       {"Node Bus of Node B at Y= 30 Would Cross Node A ... Node not Made"},
       1},
      // B's connector buses (51) run up across A's node bus (49) and pass
      // A's end 1.5 um from its wide square on 49: layers that meet only
      // through an end never join there, so all is made. On 51 the buses
      // keep the 3 um the cell's own pads keep.
      {"a connector bus across another node's bus on the other layer",
       {{5, 5}, {9, 5}},
       0.5,
       narrowEnd,
       {},
       {0, 40},
       ab,
       {thin[0], thin[1], thin[2], {MX_NBS, "6"}, {MX_CBS, "6"}},
       {{49, 2000}, {51, 3000}, {52, 1}},
       {},
       0},
      // The node grid keeps 9 um, the connector grid 3 um: A's connector
      // buses pass B's pads 3 um off and B's buses pass A's ends as far.
      {"connector buses keep the connector grid's spacing, not the node grid's",
       {{5, 5}, {9, 10}},
       0.5,
       smallEnd,
       {},
       {0, 40},
       ab,
       {thin[0], thin[1], thin[2], {MX_NBS, "10"}, {MX_CBS, "4"}},
       {{49, 9000}, {51, 3000}, {52, 1}},
       {},
       0},
      // The same 1 um nearer: A's buses would pass B's pads 2 um off, on
      // their own layer.
      {"a connector bus nearer another node's pad than the connector grid keeps",
       {{5, 5}, {8, 10}},
       0.5,
       smallEnd,
       {},
       {0, 40},
       ab,
       {thin[0], thin[1], thin[2], {MX_NBS, "10"}, {MX_CBS, "4"}},
       {{49, 9000}, {51, 3000}, {52, 1}},
       aOut("40"),
       3},
      // B's pad reaches left over A's column through a strip in SUB, a cell
      // placed inside DEV: A's buses would cross it.
      {"another node's metal one cell further down",
       {{5, 5}, {12, 10}},
       0.5,
       smallEnd,
       {{51, 4, 10, 12, 11}},
       {0, 40},
       ab,
       {thin[0], thin[1], thin[2], {MX_NBS, "3"}, {MX_CBS, "3"}},
       {{49, 2000}, {51, 2000}, {52, 1}},
       aOut("33"),
       3},
  };
  for (const NetCase& c : cases) {
    CellInfoReset();
    auto half = [&](double um) { return (int64_t)(um * U); };
    std::vector<Piece> dev = {{1, 0, 0, 40 * U, 40 * U}}, pads, sub;
    std::string texts;
    for (size_t n = 0; n < c.pads.size(); ++n) {
      pads.push_back(Square(51, c.pads[n].first * U, c.pads[n].second * U, half(c.padHalf)));
      texts += Text(5, c.pads[n].first * U, c.pads[n].second * U, std::to_string(n + 1));
    }
    for (const Piece& p : c.sub) sub.push_back({p.lyr, 2 * p.l * U, 2 * p.b * U, 2 * p.r * U, 2 * p.t * U});
    dev.insert(dev.end(), pads.begin(), pads.end());
    std::vector<Piece> end;
    for (auto& e : c.endHalf) end.push_back(Square(e.first, 0, 0, half(e.second)));
    int64_t endH = 0;
    for (auto& e : c.endHalf) endH = std::max(endH, half(e.second));
    std::string orig;
    std::vector<Pin> pins;
    for (size_t i = 0; i < c.origins.size(); ++i) {
      int64_t ox = c.origins[i] * U;
      std::string dn = "D" + std::to_string(i + 1);
      orig += "<C>\nDEV\n0 " + std::to_string(ox) + " 0 0\n</C>\n" + Text(6, ox + 10 * U, 10 * U, dn);
      for (size_t n = 0; n < c.pads.size(); ++n)
        pins.push_back({dn + "." + std::to_string(n + 1), ox + c.pads[n].first * U, c.pads[n].second * U});
    }
    std::string crf = "DEV\n" + std::string(sub.empty() ? "1" : "2") + " 0 0 20000 20000 3 2 0 " +
                      std::string(sub.empty() ? "0" : "1") + "\n";
    int cells = 3;
    if (!sub.empty()) {
      Write("SUB.tlc", Tlc(sub));
      crf += "SUB\n1 0 0 20000 20000 1 0 0 0\n";
      cells++;
    }
    Write("DEV.tlc", Tlc(dev, texts + (sub.empty() ? "" : "<C>\nSUB\n0 0 0 0\n</C>\n")));
    Write("END.tlc", Tlc(end));
    Write("ORIG.tlc", Tlc({}, orig));
    int64_t right = (c.origins.back() + 20) * U;
    std::string eh = std::to_string(endH);
    Write("QUIL7.CRF", std::to_string(cells) + "\n" + crf + "END\n1 -" + eh + " -" + eh + " " + eh + " " + eh +
                           " 3 0 0 0\nORIG\n" + (sub.empty() ? "2" : "3") + " 0 0 " + std::to_string(right) +
                           " 20000 0 2 0 2\n");
    std::string nod = "[ORIG]\n";
    for (auto& n : c.nodes) {
      nod += n.first + ":0\n";
      for (const std::string& p : n.second) nod += " " + p + " ";
      nod += "\n";
    }
    Write("ORIG.nod", nod + "::\n");
    SatSetup.scale = 1000;
    ASSERT_EQ(SatCrfRead(), 0);
    std::vector<std::pair<int, const char*>> slots = common;
    slots.insert(slots.end(), c.slots.begin(), c.slots.end());
    auto st = Fresh(slots, 1000);
    SatRunBegin();
    ASSERT_EQ(MxRun(*st), 1) << c.what << ::testing::PrintToString(HostRecordTexts());
    EXPECT_EQ(SatFrame.runShort, c.skipped ? 1 : 0) << c.what;
    std::string log = LogText();
    Rec r = ReadBack("Routed.tlc");
    ASSERT_TRUE(r.there) << c.what;
    std::vector<Piece> placed = dev;
    placed.insert(placed.end(), sub.begin(), sub.end());
    std::vector<Piece> flat = Flatten(r, {{"DEV", placed}, {"END", end}});
    CheckNets(flat, c.nodes, pins, log, 1000, c.space, c.what);
    for (const std::string& l : c.logged) EXPECT_NE(log.find(l), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(st->skipped, c.skipped) << c.what << "\n" << log;
    char text[SAT_TEXT_SIZE];
    MxResultText(*st, 1, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind(c.skipped ? "Routed.tlc Written" : "Routed.tlc Completed", 0), 0u)
        << c.what << ": " << text;
    LogClose();
    std::filesystem::remove(dir + "/SUB.tlc");
  }
}

}  // namespace
