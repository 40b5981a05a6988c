#include "cmdfixture.h"
#include "outgate.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "impexp.h"
#include "layerview.h"
#include "sysmode.h"

namespace {

struct Organizing : CmdFixture {
  void AddCell(const char* name, int rank, const std::string& records) {
    WriteFile((std::string(name) + ".tlc").c_str(), records + "</TLC>\n");
    AddEntry(name, rank);
  }
  // An entry of the list whose file is missing.
  void AddEntry(const char* name, int rank) { CellTable.cells[CellFindAdd(name)].rank = rank; }
  // A folder (not empty) where a file is expected: writing that file fails.
  void MakeFolder(const char* name) {
    ASSERT_EQ(mkdir(name, 0755), 0);
    WriteFile((std::string(name) + "/keep").c_str(), "x");
  }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (int i = 1; i <= CellTable.count; ++i)
      out.push_back(std::string(CellTable.cells[i].name) + " " + std::to_string(CellTable.cells[i].rank));
    return out;
  }
};

const char kBox[] = "<B>\n5 0 0 10 20\n</B>\n";

TEST_F(Organizing, OrderOutlinesAndFiles) {
  struct Case {
    int alphasort;
    std::vector<std::string> order;
  } cases[] = {
      {0, {"AA 1", "ZZ 1", "MID 2", "TOP 3"}},
      {1, {"AA 1", "MID 2", "TOP 3", "ZZ 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphasort);
    CellTableReset();
    // The rank words carry bits above the rank, as a borrowed number would
    // leave them: no cell may be written as a missing one.
    AddCell("TOP", 3 | (4 << 6), "<C>\nMID\n1 0 0 1\n</C>\n");
    AddCell("ZZ", 1 | (1 << 6), kBox);
    AddCell("MID", 2 | (3 << 6), "<C>\nZZ\n0 100 0 0\n</C>\n<C>\nAA\n0 0 0 0\n</C>\n");
    AddCell("AA", 1, kBox);
    ASSERT_EQ(SysOrganize(c.alphasort), 1);
    EXPECT_EQ(Order(), c.order);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages[0].text;
    const CellEntry* top = CellEntryOf(CellFind("TOP"));
    // MID spans x 0..110, y 0..20; turned by 90 degrees: x -20..0, y 0..110.
    EXPECT_EQ(std::vector<int>({top->l, top->b, top->r, top->t, top->nc}), std::vector<int>({-20, 0, 0, 110, 1}));
    std::string mid = ReadFile("MID.tlc");
    // Instances in table order, the outline flag kept, nothing wiped.
    EXPECT_LT(mid.find("<C>\nAA\n"), mid.find("<C>\nZZ\n")) << mid;
    EXPECT_EQ(mid.find("<<"), std::string::npos) << mid;
    EXPECT_NE(ReadFile("TOP.tlc").find("<C>\nMID\n1 0 0 1\n</C>"), std::string::npos);
    EXPECT_NE(ReadFile("QUIL7.CRF").find("TOP\n3 -20 0 0 110 0 0 0 1\n"), std::string::npos) << ReadFile("QUIL7.CRF");
  }
}

TEST_F(Organizing, SameNameInTwoCasesWarnsAndCompletes) {
  AddCell("INV", 1, kBox);
  // A second entry of the name in lower case, as a hand-edited list holds it.
  int n = ++CellTable.count;
  snprintf(CellTable.cells[n].name, sizeof CellTable.cells[n].name, "inv");
  CellTable.cells[n].rank = 1;
  WriteFile("inv.tlc", std::string(kBox) + "</TLC>\n");
  EXPECT_EQ(SysOrganize(1), 1);
  ASSERT_EQ(rec->messages.size(), 1u);
  EXPECT_EQ(rec->messages[0].text, "More than One Cell has the Same Name in the Cells List");
}

// A cell whose load was cut keeps its file as it was, and is named.
TEST_F(Organizing, ACutLoadIsNotSaved) {
  std::string longPath = "<P>\n5 0 1025\n";
  for (int i = 0; i < 1025; ++i) longPath += std::to_string(i) + " 0\n";
  longPath += "</P>\n";
  AddCell("LONG", 1, longPath);
  AddCell("OK", 1, kBox);
  EXPECT_EQ(SysOrganize(1), 0);
  EXPECT_EQ(ReadFile("LONG.tlc"), longPath + "</TLC>\n");
  EXPECT_EQ(LastMessage(), "LONG did not Load Whole ... its TLC File is Left as it is");
  EXPECT_NE(ReadFile("OK.tlc").find("<H>"), std::string::npos);
}

// A drawing where TOP and TWO place LOW (TOP twice) and TOP places TWO.
struct SysOps : Organizing {
  void SetUp() override {
    Organizing::SetUp();
    AddCell("LOW", 1, "<B>\n5 0 0 10 20\n</B>\n<P>\n6 -3 2\n0 0 10 0\n</P>\n");
    AddCell("TWO", 2, "<C>\nLOW\n0 0 0 0\n</C>\n<B>\n7 0 0 1 1\n</B>\n");
    AddCell("TOP", 3, "<C>\nLOW\n0 50 0 0\n</C>\n<C>\nTWO\n0 0 0 1\n</C>\n<C>\nLOW\n2 9 9 0\n</C>\n");
    ASSERT_EQ(SysOrganize(1), 1);
    rec->messages.clear();
  }
  int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  // The test's drawing dropped and made again, for a case of its own; the
  // caller stops on a fatal failure (not in a drawing folder of its own).
  void FreshDrawing() {
    TearDown();
    snprintf(dir, sizeof dir, "/tmp/quilcmdXXXXXX");
    SetUp();
  }
};

TEST_F(SysOps, RemoveAsksOncePerPlacingCellAndFixesBoth) {
  EXPECT_EQ(SysRemove("low"), 1);
  std::vector<std::string> texts = HostRecordTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], "Cell is Used in TOP\n\nContinue ?");
  EXPECT_EQ(texts[2], "Cell is Used in TWO\n\nContinue ?");
  EXPECT_EQ(Count(ReadFile("TOP.tlc"), "LOW"), 0);
  EXPECT_EQ(Count(ReadFile("TWO.tlc"), "LOW"), 0);
  EXPECT_EQ(Count(ReadFile("TOP.tlc"), "<C>\nTWO\n0 0 0 1\n</C>"), 1);
  EXPECT_TRUE(Exists("LOW.tlc"));
  EXPECT_EQ(CellFind("LOW"), 0);
  EXPECT_EQ(ReadFile("QUIL7.CRF").find("LOW"), std::string::npos);
  // A No at a placing cell aborts and leaves every file alone.
  rec->answers = {HOST_IDYES, HOST_IDNO};
  std::string two = ReadFile("TWO.tlc");
  EXPECT_EQ(SysRemove("TWO"), 0);
  EXPECT_EQ(ReadFile("TWO.tlc"), two);
  EXPECT_NE(CellFind("TWO"), 0);
}

TEST_F(SysOps, ReNameAsksBeforeReplacingAFileAndRenamesInstances) {
  WriteFile("BASE.tlc", "removed");
  rec->answers = {HOST_IDNO};
  EXPECT_EQ(SysReName("LOW", "BASE"), 0);
  EXPECT_EQ(ReadFile("BASE.tlc"), "removed");
  EXPECT_EQ(SysReName("LOW", "BASE"), 1);
  EXPECT_EQ(Count(ReadFile("TOP.tlc"), "<C>\nBASE\n"), 2);
  EXPECT_EQ(Count(ReadFile("TWO.tlc"), "<C>\nBASE\n"), 1);
  EXPECT_NE(ReadFile("BASE.tlc").find("<B>\n5 0 0 10 20\n</B>"), std::string::npos);
  EXPECT_NE(CellFind("BASE"), 0);
  EXPECT_EQ(CellFind("LOW"), 0);
  EXPECT_EQ(SysReName("BASE", "TOP"), 0);
  EXPECT_EQ(LastMessage(), "Cell Already Exists");
  EXPECT_EQ(SysReName("NONE", "X"), 0);
  EXPECT_EQ(LastMessage(), "Cell does Not Exist");
}

TEST_F(SysOps, ReRankMinimisesAndRaises) {
  // Everything at rank 24 first: "*" brings each to its lowest rank.
  for (int i = 1; i <= CellTable.count; ++i) CellTable.cells[i].rank = 24 - i;
  EXPECT_EQ(SysReRank("*", 0), 1);
  EXPECT_EQ(CellTable.cells[CellFind("LOW")].rank, 1);
  EXPECT_EQ(CellTable.cells[CellFind("TWO")].rank, 2);
  EXPECT_EQ(CellTable.cells[CellFind("TOP")].rank, 3);
  // A cell set to 1 while it places a rank-2 cell rises back to 3.
  EXPECT_EQ(SysReRank("TOP", 1), 1);
  EXPECT_EQ(CellTable.cells[CellFind("TOP")].rank, 3);
  EXPECT_NE(ReadFile("TOP.tlc").find("\n3 "), std::string::npos);
  struct {
    const char* name;
    int rank;
    const char* said;
  } bad[] = {{"*", 3, "No Rank should be Entered"}, {"NONE", 2, "Cell does Not Exist"}, {"TOP", 25, "Wrong Rank Entered"}};
  for (const auto& c : bad) {
    EXPECT_EQ(SysReRank(c.name, c.rank), 0);
    EXPECT_EQ(LastMessage(), c.said);
  }
  // Each cell's placed cells were read once per operation.
  SysInstanceReads = 0;
  EXPECT_EQ(SysReRank("*", 0), 1);
  EXPECT_EQ(SysInstanceReads, CellTable.count);
}

TEST_F(SysOps, ReSizeClampsAndKeepsPathWidths) {
  struct Case {
    double mult;
    const char* box;   // LOW's box afterwards
    const char* path;  // LOW's path line afterwards
  } cases[] = {
      {150, "<B>\n5 0 0 1000 2000\n</B>", "<P>\n6 -300 2\n"},
      {0, "<B>\n5 0 0 10 20\n</B>", "<P>\n6 -3 2\n"},  // 0.01 of the result above
      {0.01, "<B>\n5 0 0 0 0\n</B>", "<P>\n6 -2 2\n"},  // a width never rounds to a polygon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mult);
    EXPECT_EQ(SysReSize("LOW", c.mult), 1);
    std::string low = ReadFile("LOW.tlc");
    EXPECT_NE(low.find(c.box), std::string::npos) << low;
    EXPECT_NE(low.find(c.path), std::string::npos) << low;
  }
  // A cell that would leave the coordinate range is skipped and named.
  AddCell("BIG", 1, "<B>\n5 0 0 536870000 1\n</B>\n");
  rec->messages.clear();
  EXPECT_EQ(SysReSize("BIG", 2), 0);
  EXPECT_EQ(HostRecordTexts()[1], "BIG would Exceed the Coordinate Range ... Not Resized");
  EXPECT_NE(ReadFile("BIG.tlc").find("536870000"), std::string::npos);
}

TEST_F(SysOps, ReLayerMovesAndAsksForAFullTarget) {
  rec->answers = {HOST_IDYES, HOST_IDNO};  // go on; no to "Layer 6 in LOW is Not Empty"
  EXPECT_EQ(SysReLayer("LOW", 5, 6, 1), 1);
  EXPECT_NE(ReadFile("LOW.tlc").find("<B>\n5 0 0 10 20"), std::string::npos);
  EXPECT_EQ(SysReLayer("*", 5, 9, 1), 1);
  EXPECT_NE(ReadFile("LOW.tlc").find("<B>\n9 0 0 10 20"), std::string::npos);
  EXPECT_EQ(SysReLayer("*", 0, 9, 1), 0);
  EXPECT_EQ(LastMessage(), "Wrong Layers");
  EXPECT_EQ(SysReLayer("*", 300, 0, 3), 0);
  EXPECT_EQ(LastMessage(), "Wrong Layer");
}

// Copying doubles a layer's objects and deleting drops them: the header
// counts what the file then holds, so the cell still loads whole.
TEST_F(SysOps, ReLayerCopyAndDeleteKeepTheHeaderTrue) {
  rec->answers = {HOST_IDYES, HOST_IDYES, HOST_IDYES};
  EXPECT_EQ(SysReLayer("LOW", 5, 9, 2), 1);
  EXPECT_NE(ReadFile("LOW.tlc").find("<B>\n9 0 0 10 20"), std::string::npos);
  EXPECT_EQ(CellObjLoad(CellFind("LOW")), 0);
  EXPECT_EQ(Store.boxCount, 2);
  EXPECT_EQ(SysReLayer("LOW", 5, 0, 3), 1);
  EXPECT_EQ(SysReLayer("LOW", 6, 0, 3), 1);
  EXPECT_EQ(ReadFile("LOW.tlc").find("<P>"), std::string::npos);
  EXPECT_EQ(CellObjLoad(CellFind("LOW")), 0) << ReadFile("LOW.tlc");
  EXPECT_EQ(Store.boxCount, 1);
  EXPECT_EQ(Store.pathCount, 0);
}

// An operation declined at one of its questions, or refused before them,
// has changed nothing: the editor need not read its cell again. One that
// went past them has.
TEST_F(SysOps, OnlyOperationsPastTheirQuestionsCountAsRun) {
  WriteFile("NEW.tlc", kBox);  // a file of a removed cell
  struct Case {
    const char* what;
    std::function<int()> run;
    std::vector<int> answers;
    int changed;
  } cases[] = {
      {"ReSize declined", [] { return SysReSize("low", 2); }, {HOST_IDNO}, 0},
      {"ReSize of no cell", [] { return SysReSize("none", 2); }, {}, 0},
      {"ReRank declined", [] { return SysReRank("low", 2); }, {HOST_IDNO}, 0},
      {"ReRank without a rank", [] { return SysReRank("low", 0); }, {}, 0},
      {"ReLayer declined", [] { return SysReLayer("*", 5, 9, 1); }, {HOST_IDNO}, 0},
      {"ReLayer to no layer", [] { return SysReLayer("*", 5, 0, 1); }, {}, 0},
      {"Remove declined", [] { return SysRemove("low"); }, {HOST_IDNO}, 0},
      {"Remove of a used cell declined", [] { return SysRemove("low"); }, {HOST_IDYES, HOST_IDNO}, 0},
      {"ReName over a file declined", [] { return SysReName("low", "new"); }, {HOST_IDNO}, 0},
      {"ReName to a cell", [] { return SysReName("low", "two"); }, {}, 0},
      {"ReSize", [] { return SysReSize("low", 2); }, {HOST_IDYES}, 1},
      {"Organize", [] { return SysOrganize(1); }, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SysRunReset();
    rec->answers.assign(c.answers.begin(), c.answers.end());
    std::string low = ReadFile("LOW.tlc");
    int r = c.run();
    EXPECT_EQ(SysRun.changed, c.changed);
    if (!c.changed) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(ReadFile("LOW.tlc"), low);
    }
  }
}

// Objects moved or copied onto a layer without a row of the layer table
// stay in sight: the layer gets a row, seen and open at the ranks where the
// layer they came from is, and the setup file keeps it. A full table
// refuses the move before anything changes.
TEST_F(SysOps, ReLayerOntoALayerOutsideTheTableAddsItsRow) {
  struct Case {
    const char* what;
    std::vector<int> rows;  // layer numbers of the table
    bool hideAtRank2;       // layer 5 not seen at rank 2
    int kind, result;
    int added;              // rows added
    bool seen1, seen2;      // the new row seen at ranks 1 and 2
  } cases[] = {
      {"source seen everywhere", {1, 5}, false, 1, 1, 1, true, true},
      {"source hidden at rank 2", {1, 5}, true, 2, 1, 1, true, false},
      {"source without a row", {1}, false, 1, 1, 1, true, true},
      {"target has its row", {1, 5, 9}, false, 1, 1, 0, true, true},
      {"delete adds nothing", {1, 5}, false, 3, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshDrawing();
    if (HasFatalFailure()) return;
    MainSetup.layerCount = 0;
    for (int n : c.rows) {
      LayerEntry& e = MainSetup.layers[MainSetup.layerCount++];
      snprintf(e.name, sizeof e.name, "M%d", n);
      e.number = n;
      e.flags = LAYER_VIEW_BIT | LAYER_OPEN_BIT;
    }
    for (int r = 0; r <= RANK_MAX; ++r)
      for (int g = 0; g < 4; ++g) MainSetup.vmap[r][g] = MainSetup.omap[r][g] = 0;
    for (int r = 0; r <= RANK_MAX; ++r)
      for (int i = 0; i < MainSetup.layerCount; ++i)
        if (!(c.hideAtRank2 && r == 2 && MainSetup.layers[i].number == 5)) {
          MainSetup.vmap[r][0] |= uint64_t(1) << i;
          MainSetup.omap[r][0] |= uint64_t(1) << i;
        }
    LyrViewBuild();
    const int before = MainSetup.layerCount;
    rec->answers = {HOST_IDYES};
    EXPECT_EQ(SysReLayer("*", 5, c.kind == 3 ? 0 : 9, c.kind), c.result);
    ASSERT_EQ(MainSetup.layerCount, before + c.added);
    if (c.kind != 3) {
      EXPECT_NE(ReadFile("LOW.tlc").find("<B>\n9 0 0 10 20"), std::string::npos);
      EXPECT_TRUE(LyrViewTest(9));
    }
    if (!c.added) continue;
    const int k = before;
    EXPECT_EQ(MainSetup.layers[k].number, 9);
    EXPECT_EQ(((MainSetup.vmap[1][0] >> k) & 1) != 0, c.seen1);
    EXPECT_EQ(((MainSetup.vmap[2][0] >> k) & 1) != 0, c.seen2);
    EXPECT_EQ(((MainSetup.omap[2][0] >> k) & 1) != 0, c.seen2);
    EXPECT_NE(ReadFile("QUIL7.USF").find("\nlayer=L9 9\n"), std::string::npos);
  }
  // A full table: said, and no file changed.
  FreshDrawing();
  if (HasFatalFailure()) return;
  MainSetup.layerCount = LAYER_MAX;
  for (int i = 0; i < LAYER_MAX; ++i) MainSetup.layers[i].number = i == 9 ? 5 : 1;
  std::string low = ReadFile("LOW.tlc");
  rec->answers = {HOST_IDYES};
  EXPECT_EQ(SysReLayer("*", 5, 9, 1), 0);
  EXPECT_EQ(LastMessage(), "Layer Table is Full\n\nRemove Unused or Duplicate Layers");
  EXPECT_EQ(ReadFile("LOW.tlc"), low);
}

// A run that left a cell as it was, or whose closing Organize did not go
// through, is not reported done; the cells it could change are changed.
TEST_F(SysOps, RunsThatSkipACellAreNotDone) {
  std::string longPath = "<P>\n5 0 1025\n";
  for (int i = 0; i < 1025; ++i) longPath += std::to_string(i) + " 0\n";
  longPath += "</P>\n";
  struct Case {
    const char* what;
    std::function<void(Organizing*)> prepare;
    std::function<int()> run;
    const char* lowAfter;  // in LOW.tlc afterwards
    const char* said;      // among the messages
    int kind;              // the message's caption kind
  } cases[] = {
      // The rewrite's scratch file can't be made: LOW keeps layer 5.
      {"relayer rewrite", [](Organizing*) { GateTestFault("Copybkup.tlc", GATE_FAULT_NO_SCRATCH); },
       [] { return SysReLayer("LOW", 5, 9, 1); }, "<B>\n5 0 0 10 20", "Unable to Write LOW TLC File", HOST_CAP_ERROR},
      {"relayer load", [](Organizing* t) { t->AddEntry("GONE", 1); }, [] { return SysReLayer("*", 5, 9, 1); },
       "<B>\n9 0 0 10 20", "Loading GONE TLC File Failed", HOST_CAP_ERROR},
      {"resize range", [](Organizing* t) { t->AddCell("BIG", 1, "<B>\n5 0 0 536870000 1\n</B>\n"); },
       [] { return SysReSize("*", 2); }, "<B>\n5 0 0 20 40", "BIG would Exceed the Coordinate Range ... Not Resized",
       HOST_CAP_WARNING},
      {"resize load", [](Organizing* t) { t->AddEntry("GONE", 1); }, [] { return SysReSize("*", 2); },
       "<B>\n5 0 0 20 40", "Loading GONE TLC File Failed", HOST_CAP_ERROR},
      // LOW itself is moved whole; the Organize after it meets a cut path.
      {"organize", [&longPath](Organizing* t) { t->AddCell("LONG", 1, longPath); },
       [] { return SysReLayer("LOW", 5, 9, 1); }, "<B>\n9 0 0 10 20",
       "LONG did not Load Whole ... its TLC File is Left as it is", HOST_CAP_WARNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshDrawing();
    if (HasFatalFailure()) return;
    c.prepare(this);
    rec->messages.clear();
    EXPECT_EQ(c.run(), 0);
    GateTestFault(nullptr, 0);
    EXPECT_NE(ReadFile("LOW.tlc").find(c.lowAfter), std::string::npos) << ReadFile("LOW.tlc");
    bool said = false;
    for (const HostMessage& m : rec->messages) said = said || (m.text == c.said && m.captionKind == c.kind);
    EXPECT_TRUE(said) << ::testing::PrintToString(HostRecordTexts());
  }
}

// However a write of these runs fails -- its scratch file can't be made, or
// the disk fills while it is written -- the run says so, ends not done, and
// every file of the drawing (and the file exported to) is as it was: a file
// is replaced only by a complete scratch file, and a rewrite of several
// files replaces none unless all were written.
TEST_F(SysOps, WritesThatFailLeaveEveryFileAsItWas) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  namespace fs = std::filesystem;
  auto files = [] {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator("."))
      if (e.is_regular_file()) all[e.path().string()] = ReadFile(e.path().string().c_str());
    return all;
  };
  auto import = [](const char* name, int tld) {
    ImpExpParams p = {};
    p.srcFolder = "src/";
    p.dstFolder = "";
    p.name = name;
    p.tld = tld;
    int r = TlcImport(p);
    return r == 1 && !ImpExp.error;
  };
  struct Case {
    const char* what;
    const char* broken;  // the file whose write fails
    std::function<int()> run;
    const char* said;  // a message starting so
    const char* last;  // the closing message ("" none)
  } cases[] = {
      // TOP is rewritten before TWO: TOP must not keep its new form.
      {"remove", "TWO.tlc", [] { return SysRemove("LOW"); }, "Unable to Write TWO", ""},
      {"rename", "TWO.tlc", [] { return SysReName("LOW", "BASE"); }, "Unable to Write TWO", ""},
      {"rename's new file", "BASE.tlc", [] { return SysReName("LOW", "BASE"); }, "Unable to Write BASE", ""},
      {"import tlc", "LOW.tlc", [&import] { return import("LOW", 0); }, "Unable to Write ",
       "Aborted ... Import may be Incomplete"},
      {"import of a new cell", "NEW.tlc", [&import] { return import("NEW", 0); }, "Unable to Write ",
       "Aborted ... Import may be Incomplete"},
      {"import tld", "NEW.tlc", [&import] { return import("lib", 1); }, "Unable to Write ",
       "Aborted ... Import may be Incomplete"},
      {"export tld", "out/all.tld",
       [] {
         ImpExpParams p = {};
         p.srcFolder = "";
         p.dstFolder = "out/";
         p.name = "all";
         p.tld = 1;
         int r = TlcExport(p);
         return r == 1 && !ImpExp.error;
       },
       "Unable to Write ", "Aborted ... Export may be Incomplete"},
  };
  enum How { NO_SCRATCH, FULL };
  for (const Case& c : cases) {
    for (How how : {NO_SCRATCH, FULL}) {
      SCOPED_TRACE(std::string(c.what) + (how == FULL ? ", disk full" : ", no scratch"));
      FreshDrawing();
      if (HasFatalFailure()) return;
      MainSetup.scale = 1000;
      snprintf(MainSetup.physunit, sizeof MainSetup.physunit, "um");
      WriteFile("QUIL7.USF", "scale=1000\nphysunit=um\n");
      ASSERT_EQ(mkdir("src", 0755), 0);
      ASSERT_EQ(mkdir("out", 0755), 0);
      const char head[] = "<H>\n%s\n7.0\n7.0\n1000\num\n12/10/26\n12:00:00\n1 0 0 10 10\n1 0 0 0\n</H>\n";
      char low[200], neu[200];
      snprintf(low, sizeof low, head, "LOW");
      snprintf(neu, sizeof neu, head, "NEW");
      WriteFile("src/LOW.tlc", std::string(low) + "<B>\n5 0 0 1 1\n</B>\n");
      WriteFile("src/NEW.tlc", std::string(neu) + "<B>\n5 0 0 2 2\n</B>\n");
      WriteFile("src/lib.tld", std::string("<?xml version=\"1.0\"?>\n<TLC>\n") + neu + "<B>\n5 0 0 2 2\n</B>\n</TLC>\n");
      WriteFile("out/all.tld", "the old export\n");
      WriteFile("BASE.tlc", "a removed cell\n");
      ImpExp.ynbox = nullptr;
      ImpExp.organize = nullptr;
      ImpExp.pauses = 0;
      std::map<std::string, std::string> before = files();
      // The output gate fails the broken file's scratch file.
      GateTestFault(fs::path(c.broken).filename().string().c_str(), how == FULL ? GATE_FAULT_FULL : GATE_FAULT_NO_SCRATCH);
      rec->messages.clear();
      EXPECT_EQ(c.run(), 0);
      GateTestFault(nullptr, 0);
      std::map<std::string, std::string> after = files();
      std::vector<std::string> changed;
      for (const auto& f : before)
        if (after.count(f.first) == 0 || after[f.first] != f.second) changed.push_back(f.first);
      for (const auto& f : after)
        if (before.count(f.first) == 0) changed.push_back(f.first + " (new)");
      EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
      std::vector<std::string> texts = HostRecordTexts();
      bool said = false;
      for (const std::string& t : texts) {
        said = said || t.rfind(c.said, 0) == 0;
        EXPECT_EQ(t.find("Complete ..."), std::string::npos) << t;
      }
      EXPECT_TRUE(said) << ::testing::PrintToString(texts);
      if (c.last[0]) {
        EXPECT_EQ(LastMessage(), c.last);
      }
    }
  }
}

TEST_F(SysOps, ScaleNote) {
  MainSetup.scale = 1000;
  snprintf(MainSetup.physunit, sizeof MainSetup.physunit, "um");
  char note[300];
  SysScaleNote(note, sizeof note);
  EXPECT_EQ(std::string(note),
            "Max. Size will be +/-536870.912 um.\n\nIMPORTANT: If Scale is changed use Organize to rewrite\nall TLC "
            "files and ReSize to correct the Physical Size of any cells");
}

}  // namespace
