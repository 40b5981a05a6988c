// Every program that walks placements, on the same drawings: a cell placing
// itself, a two-cell loop and a three-cell loop are refused with the cells
// named, in the same words everywhere; a cell placed in one of the same rank
// is drawn, and the run ends as a clean one; a placement of a cell missing
// from the cell list never lets a run end as a clean one. A nest 24
// placements deep is taken by all; one level more is each program's own to
// refuse (or to write, for the converters, whose formats have no such
// limit). A cell's placements are followed by one rule everywhere: its
// file's, whatever the cell list's count and rank say, so that a cell
// listed as a leaf is walked through and a cycle behind it refused; a
// placed cell whose listed extents miss all it draws is drawn where it is,
// and the router finds the device text on it. The
// 3D builder, which draws a cell's own objects only, says what it leaves
// out instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cifout.h"
#include "ckt_fresh.h"
#include "drc_go.h"
#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "drc_store.h"
#include "dxfout.h"
#include "file_text.h"
#include "flatten.h"
#include "gdsout.h"
#include "host.h"
#include "host_record.h"
#include "ll.h"
#include "mx.h"
#include "plot.h"
#include "program_runs.h"
#include "q3d.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satsetup.h"
#include "satutil.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

using program_runs::ProgramUse;

struct CellDef {
  std::string name;
  int rank;
  std::vector<std::string> places;  // cells placed at the origin
  std::string box;                  // a box on layer 1, "l b r t"
  int listed = -1;                  // placements the cell list gives it (-1: as many as it has)
  const char* extents = "0 0 100 100";  // as the cell list gives them
};

struct Drawing {
  const char* what;
  std::vector<CellDef> cells;  // the first is the main cell
  const char* refusal;         // null: a drawing every walker takes
  int clean;                   // a run on it ends as a clean one
  int tooDeep = 0;             // a nest past the placement levels
};

// TOP, L1, L2, ... each placing the next, `levels` placements deep, each
// with a box of its own; the ranks fall by one from the top rank down to 1.
Drawing Chain(const char* what, int levels, int tooDeep) {
  Drawing d{what, {}, nullptr, 1, tooDeep};
  for (int k = 0; k <= levels; ++k) {
    CellDef c{k ? "L" + std::to_string(k) : "TOP", std::min(24, std::max(1, levels + 1 - k)), {},
              std::to_string(3 * k) + " 50 " + std::to_string(3 * k + 2) + " 52"};
    if (k < levels) c.places.push_back("L" + std::to_string(k + 1));
    d.cells.push_back(c);
  }
  return d;
}

const std::vector<Drawing>& Drawings() {
  static const std::vector<Drawing> all = {
    {"placing itself", {{"TOP", 2, {"TOP"}, "60 0 70 10"}}, "Cell TOP Places Itself (TOP in TOP) ... Can't Continue", 0},
    {"two-cell loop",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 2, {"BBB"}, "30 0 40 10"}, {"BBB", 2, {"AAA"}, "0 0 10 10"}},
     "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't Continue", 0},
    {"three-cell loop",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"},
      {"AAA", 2, {"BBB"}, "30 0 40 10"},
      {"BBB", 2, {"CCC"}, "0 0 10 10"},
      {"CCC", 2, {"AAA"}, "0 20 10 30"}},
     "Cell AAA Places Itself (AAA in CCC in BBB in AAA) ... Can't Continue", 0},
    {"equal rank",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 2, {"BBB"}, "30 0 40 10"}, {"BBB", 2, {}, "0 0 10 10"}},
     nullptr, 1},
    // A placement no walker can draw: GHOST has no entry in the cell list.
    {"a cell missing from the list",
     {{"TOP", 3, {"AAA", "GHOST"}, "60 0 70 10"}, {"AAA", 2, {"BBB"}, "30 0 40 10"}, {"BBB", 2, {}, "0 0 10 10"}},
     nullptr, 0},
    Chain("24 levels deep", 24, 0),
    Chain("25 levels deep", 25, 1),
    {"rank 2 placing nothing", {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 2, {}, "0 0 10 10"}}, nullptr, 1},
    // The cell list and the file disagree: the walk follows the rank ...
    {"rank 2 with no placements listed",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 2, {"BBB"}, "30 0 40 10", 0}, {"BBB", 1, {}, "0 0 10 10"}},
     nullptr, 1},
    // ... or the placements the list gives.
    {"rank 1 with placements listed",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 1, {"BBB"}, "30 0 40 10"}, {"BBB", 1, {}, "0 0 10 10"}},
     nullptr, 1},
    // ... or the file alone, the list giving neither placements nor a rank
    // above 1.
    {"a leaf whose file places a cell",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"},
      {"AAA", 2, {"BBB"}, "30 0 40 10"},
      {"BBB", 1, {"CCC"}, "0 0 10 10", 0},
      {"CCC", 1, {}, "0 20 10 30"}},
     nullptr, 1},
    // A placed cell's listed extents far from all it draws (as a slanted
    // wide path's corner lies beyond them): it is drawn where it is.
    {"extents the list gets wrong",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"},
      {"AAA", 2, {"BBB"}, "30 0 40 10", -1, "-900 -900 -800 -800"},
      {"BBB", 1, {}, "0 0 10 10", -1, "-900 -900 -800 -800"}},
     nullptr, 1},
    {"a cycle behind a listed leaf",
     {{"TOP", 3, {"AAA"}, "60 0 70 10"}, {"AAA", 2, {"BBB"}, "30 0 40 10"}, {"BBB", 1, {"AAA"}, "0 0 10 10", 0}},
     "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't Continue", 0},
  };
  return all;
}

// The drawing in the current folder: a cell file each with its header, the
// cell list, the main setup file. TOP also carries a device text (layer 6)
// over its placement and the cell it places first a connector (layer 5), and a connector-end
// cell and a node list stand ready, for the router.
void DrawingWrite(const Drawing& d) {
  std::string crf = std::to_string(d.cells.size() + 1) + "\n";
  for (const CellDef& c : d.cells) {
    bool top = c.name == "TOP", pins = c.name == d.cells[0].places[0];
    std::string body;
    for (const std::string& p : c.places) body += "<C>\n" + p + "\n0 0 0 0\n</C>\n";
    body += "<B>\n1 " + c.box + "\n</B>\n";
    int texts = 0;
    if (top) body += "<T>\n6 1 2 0\n5 5\n<![CDATA[M1]]>\n</T>\n", ++texts;
    if (pins) body += "<T>\n5 1 2 0\n30 10\n<![CDATA[1]]>\n</T>\n", ++texts;
    char hdr[300];
    snprintf(hdr, sizeof hdr,
             "<?xml version=\"1.0\"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n1000\num\n01/01/26\n00:00:00\n%d %s\n"
             "1 %d %d %d\n</H>\n",
             c.name.c_str(), c.rank, c.extents, texts, texts * 2, (int)c.places.size());
    std::ofstream(c.name + ".tlc") << hdr << body << "</TLC>\n";
    int listed = c.listed < 0 ? (int)c.places.size() : c.listed;
    crf += c.name + "\n" + std::to_string(c.rank) + " " + c.extents + " 1 " + std::to_string(texts) + " " +
           std::to_string(texts * 2) + " " + std::to_string(listed) + "\n";
  }
  std::ofstream("END.tlc") << "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nEND\n7.0.91\n7.0.91\n1000\num\n01/01/26\n"
                              "00:00:00\n1 -2 -2 2 2\n1 0 0 0\n</H>\n<B>\n50 -2 -2 2 2\n</B>\n</TLC>\n";
  crf += "END\n1 -2 -2 2 2 1 0 0 0\n";
  std::ofstream("QUIL7.CRF") << crf;
  std::ofstream("QUIL7.USF") << "scale=1000\nphysunit=um\n";
  std::ofstream("top.nod") << "[TOP]\nA:1\n M1.1 \n::\n";
  std::ofstream("models.hdr") << "* models\n";
  std::ofstream("layers.cif") << "(LAYER 1 CIF= CMF);\n(LAYER 5 CIF= CM5);\n(LAYER 6 CIF= CM6);\n";
  std::ofstream("rules.drc") << "title= Spacing\ndistance= 1\nresolution= 0.1\noperators= {\n map,1\n push,1\n expr\n"
                                " testr\n dspr,r,1\n hcpy\n}\n";
}

// What a run of one program gave: whether it ended as a clean run, the
// output that shows what was drawn, and the closing text.
struct Outcome {
  int clean = 0;
  std::string output;
  std::string closing;
};

// A file the run wrote, its name in whatever case the program gave it.
std::string Read(const std::string& name) {
  for (auto& e : fs::recursive_directory_iterator(fs::current_path()))
    if (SatStricmp(fs::relative(e.path()).string().c_str(), name.c_str()) == 0) return FileText(e.path());
  return std::string();
}

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

void FreshLists() {
  SatSetupReset();
  TlcStoreReset();
  CellInfoReset();
  UsfMainRead();
  SatCrfRead();
}

Outcome GdsOut() {
  std::unique_ptr<GdsOutState> st(new GdsOutState());
  GdsOutReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[GK_TFN], GDSOUT_VALLEN, "TOP.tlc");
  GdsOutSetupApply(st.get(), 0);
  int r = GdsOutGo(st.get());
  GdsOutReset(st.get());
  return {r == GO_DONE, Read("TOP.gds")};
}

Outcome CifOut() { return {program_runs::CifOut("", -1), Read("TOP.cif")}; }

Outcome DxfOut() { return {program_runs::DxfOut("", -1), Read("TOP.dxf")}; }

Outcome Ckt() {
  using namespace ckt;
  std::unique_ptr<CktState> st = CktFreshInFolder();
  snprintf(st->set.val[GRP_MAIN][S_CFN], CKT_VALUE, "TOP");
  snprintf(st->set.val[GRP_MAIN][S_HFN], CKT_VALUE, "models.hdr");
  HostRecordGet().answers = {HOST_IDNO, HOST_IDNO, HOST_IDNO, HOST_IDNO};  // no lower devices: compiled all the same
  int r = CktCompileFinished(*st);
  return {r, Read("TOP.cir")};
}

Outcome Flat() {
  std::unique_ptr<FlatState> st(new FlatState());
  FlatReset(st.get());
  FreshLists();
  snprintf(UsfSlot(FLAT_MCN), SAT_SLOT_SIZE, "TOP");
  SetupApply(st.get(), 0);
  int r = SatGoRun();
  FlatReset(st.get());
  return {r, Read("Flat_files/TOP_flat.tlc")};
}

LlState* Ll = nullptr;
int LlGoRun(void*) { return LlRun(*Ll); }
std::string LlText;
void LlClosing(void*, int result, char* text, size_t size) {
  if (!result) LlFailureShow(*Ll);
  LlResultText(*Ll, result, 0, text, size);
  LlText = text;
}

// Layer logic of TOP (layer 1 as it is) into RES.tlc over a window (left,
// bottom, right, top in um) on map cells of res um.
Outcome LayerLogicOver(const char* res, const char* const* win) {
  static SatProgram p;
  auto st = std::make_unique<LlState>();
  Ll = st.get();
  ProgramUse(p, "QuilLL", LlKeys, LlDefaults, nullptr, st.get());
  p.run = LlGoRun;
  p.closing = LlClosing;
  FreshLists();
  const std::pair<int, const char*> slots[] = {{LL_CLN, "TOP"}, {LL_TLC, "RES"}, {LL_RES, res},
                                               {LL_BL, win[0]}, {LL_BB, win[1]}, {LL_BR, win[2]},
                                               {LL_BT, win[3]}, {LL_LAYRB, "0"}, {LL_LOG, "1"}};
  for (auto& s : slots) snprintf(UsfSlot(s.first), SAT_SLOT_SIZE, "%s", s.second);
  LlSetupApply(*st, 0);
  LlText.clear();
  int r = LlMapsAlloc(*st) ? SatGoRun() : 0;
  LlMapsFree(*st);
  TlcWriter.hold = 0;
  Ll = nullptr;
  return {r && LlText.rfind("Completed", 0) == 0, Read("RES.tlc"), LlText};
}

Outcome LayerLogic() {
  const char* const win[] = {"-0.1", "-0.1", "0.2", "0.1"};
  return LayerLogicOver("0.001", win);
}

// The plot of TOP into top.plt with these settings besides.
Outcome PlotWith(const std::vector<std::pair<int, const char*>>& keys) {
  std::unique_ptr<PlotState> st(new PlotState());
  FreshLists();
  DrcStoreReset();
  PlotUseStore(*st);
  snprintf(st->set.v[PK_CLN], PLOT_TEXT, "TOP");
  snprintf(st->set.v[PK_PFN], PLOT_TEXT, "top.plt");
  for (auto& k : keys) snprintf(st->set.v[k.first], PLOT_TEXT, "%s", k.second);
  SetupApply(*st);
  ParamsApply(*st);
  LayerTableBuild(*st);
  int r = PlotRun(*st);
  char text[SAT_TEXT_SIZE];
  PlotClosing(*st, r, text, sizeof text);
  DrcStoreReset();
  return {strstr(text, "Plot Finished") != nullptr, Read("top.plt"), text};
}

Outcome Plot() {
  return PlotWith({{PK_WRT, "0.1"},
                   {PK_WTP, "0.1"},
                   {PK_PSC, "100000"},
                   {PK_MSZ, "0.001"},
                   {PK_L0, "1"},
                   {PK_L0 + 1, "2"},
                   {PK_L0 + 2, "3"},
                   {PK_P0, "1"},
                   {PK_P0 + 1, "1"},
                   {PK_P0 + 2, "1"}});
}

Outcome Drc() {
  FreshLists();
  int r = DrcGoInFolder("TOP", "rules.drc", "drc.log");
  std::vector<std::string> texts = HostRecordTexts();
  bool completed = !texts.empty() && texts.back().rfind("DRC Completed", 0) == 0;
  return {r && completed, Read("drc.log")};
}

std::string StackText;

Outcome Stack() {
  static SatProgram p;
  auto st = std::make_unique<StackState>();
  ProgramUse(p, "Quil3D", StackKeys, StackDefaults, StackLists(*st), st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(STACK_SFN), SAT_SLOT_SIZE, "TOP");
  snprintf(st->layerText[0], SAT_SLOT_SIZE, "1");
  StackSetupApply(*st, 0);
  int r = StackRun(*st);
  char text[SAT_TEXT_SIZE];
  StackResultText(*st, text, sizeof text);
  StackText = text;
  return {r == STACK_CREATED, Read("TOP_3D.tlc")};
}

Outcome Router() {
  static SatProgram p;
  auto st = std::make_unique<MxState>();
  ProgramUse(p, "QuilMx", MxKeys, MxDefaults, MxLists(*st), st.get());
  FreshLists();
  SatSetup.scale = 1;
  const std::pair<int, const char*> slots[] = {
      {MX_CLN, "TOP"}, {MX_CFN, "RES"}, {MX_NFN, "top.nod"}, {MX_CEC, "END"}, {MX_WR2, "mx.log"}};
  for (auto& s : slots) snprintf(UsfSlot(s.first), SAT_SLOT_SIZE, "%s", s.second);
  MxSetupApply(*st, 0);
  st->scale = 1;
  MxRunValuesSet(*st);
  int r = MxRun(*st);
  LogClose();
  char text[SAT_TEXT_SIZE];
  MxResultText(*st, r, text, sizeof text);
  return {strstr(text, "Completed") != nullptr, Read("RES.tlc")};
}

struct Walker {
  const char* what;
  std::function<Outcome()> run;
  // The extractor needs devices to finish a compile, which these drawings
  // lack: on the equal-rank drawing it must only not refuse the hierarchy.
  int finishes;
  // In the output of a drawing taken whole: every cell drawn (the
  // converters: the deepest named as a cell of the output).
  std::function<bool(const Drawing&, const std::string&)> drawsAll;
  // What the program says of a nest past the placement levels (a message
  // or its closing text); null: it takes it as any other.
  const char* tooDeep;
};

bool Has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

const CellDef* CellOf(const Drawing& d, const std::string& name) {
  for (const CellDef& c : d.cells)
    if (c.name == name) return &c;
  return nullptr;
}

bool NamesDeepest(const Drawing& d, const std::string& o) { return Has(o, d.cells.back().name); }

// Each cell's box where it lies, down the drawing's chain of first
// placements; a device cell (rank 1) below the top stays a placement of it.
bool FlatDraws(const Drawing& d, const std::string& o) {
  for (const CellDef* c = &d.cells[0]; c; c = c->places.empty() ? nullptr : CellOf(d, c->places[0])) {
    if (c != &d.cells[0] && c->rank == 1) return Has(o, "<C>\n" + c->name + "\n");
    if (!Has(o, "<B>\n1 " + c->box + "\n</B>")) return false;
  }
  return true;
}

const std::vector<Walker>& Walkers() {
  static const std::vector<Walker> all = {
      {"GDSOUT7", GdsOut, 1, NamesDeepest, nullptr},
      {"CIFOUT7", CifOut, 1, NamesDeepest, nullptr},
      {"DXFOUT7", DxfOut, 1, NamesDeepest, nullptr},
      {"QUILCKT7", Ckt, 0, nullptr, nullptr},
      {"QUILFLAT7", Flat, 1, FlatDraws, "Cell Hierarchy Deeper than 24 Levels below TOP ... Can't Continue"},
      {"QUILLL7", LayerLogic, 1,
       [](const Drawing& d, const std::string& o) { return Count(o, "<B>\n3 ") == (int)d.cells.size(); },
       "Internal Cells Failed to Load"},
      // The cell that can't be entered stands as its outline box.
      {"QUILHPGL7", Plot, 1,
       [](const Drawing& d, const std::string& o) { return Count(o, "ER") == (int)d.cells.size(); },
       "Aborted ... Plot may be Incomplete"},
      {"QUILDRC7", Drc, 1, nullptr, "TLC File C Records Failed"},
      {"QUILMX7", Router, 1,
       [](const Drawing& d, const std::string& o) { return Has(o, "<C>\n" + d.cells[0].places[0] + "\n"); },
       "Cells Placed in TOP Nest Deeper than 24 Levels ... Can't Continue"},
  };
  return all;
}

std::string Dump() {
  std::string s;
  for (auto& e : fs::recursive_directory_iterator(fs::current_path()))
    if (e.is_regular_file()) s += e.path().string() + ":\n" + FileText(e.path()) + "\n";
  return s;
}

TEST(WalkTable, EveryWalkerRefusesCyclesAlikeAndDrawsEqualRanks) {
  for (const Drawing& d : Drawings()) {
    for (const Walker& w : Walkers()) {
      SCOPED_TRACE(std::string(w.what) + ", " + d.what);
      TempFolder folder;
      DrawingWrite(d);
      HostRecordInstall().answers = {HOST_IDYES, HOST_IDYES, HOST_IDYES};
      Outcome o = w.run();
      std::vector<std::string> texts = HostRecordTexts();
      bool named = false;
      for (const std::string& t : texts) named = named || t.find("Places Itself") != std::string::npos;
      if (d.refusal) {
        EXPECT_EQ(o.clean, 0);
        EXPECT_NE(std::find(texts.begin(), texts.end(), d.refusal), texts.end()) << ::testing::PrintToString(texts);
        for (const std::string& t : texts) EXPECT_EQ(t.find("Deeper"), std::string::npos) << t;
      } else if (d.tooDeep && w.tooDeep) {
        EXPECT_FALSE(named) << ::testing::PrintToString(texts);
        EXPECT_EQ(o.clean, 0);
        texts.push_back(o.closing);
        EXPECT_NE(std::find(texts.begin(), texts.end(), w.tooDeep), texts.end()) << ::testing::PrintToString(texts);
      } else {
        EXPECT_FALSE(named) << ::testing::PrintToString(texts);
        for (const std::string& t : texts) EXPECT_EQ(t.find("Deeper"), std::string::npos) << t;
        if (w.finishes || !d.clean) {
          EXPECT_EQ(o.clean, d.clean) << ::testing::PrintToString(texts);
        }
        if (w.drawsAll && d.clean) {
          EXPECT_TRUE(w.drawsAll(d, o.output)) << o.output << Dump();
        }
      }
      HostRecordRemove();
    }
  }
}

// Where the cell list and a cell's file disagree, the router follows the
// file and says so once in its log; where they agree it says nothing.
TEST(WalkTable, TheRouterSaysOnceInItsLogWhereTheListAndTheFilesDisagree) {
  const std::vector<std::string> wrong = {"rank 2 with no placements listed", "a leaf whose file places a cell",
                                          "extents the list gets wrong"};
  for (const Drawing& d : Drawings()) {
    if (d.refusal || !d.clean || d.tooDeep) continue;
    SCOPED_TRACE(d.what);
    TempFolder folder;
    DrawingWrite(d);
    HostRecordInstall().answers = {HOST_IDYES, HOST_IDYES, HOST_IDYES};
    Outcome o = Router();
    HostRecordRemove();
    EXPECT_EQ(o.clean, 1);
    bool listWrong = std::find(wrong.begin(), wrong.end(), d.what) != wrong.end();
    EXPECT_EQ(Count(Read("mx.log"), "The Cell List Disagrees"), listWrong ? 1 : 0) << Read("mx.log");
  }
}

// The 3D builder draws a cell's own objects: a placement, whatever it
// places, is left out, said with its place, and counted in the closing text.
TEST(WalkTable, TheStackBuilderSaysWhatItLeavesOut) {
  for (const Drawing& d : Drawings()) {
    SCOPED_TRACE(d.what);
    TempFolder folder;
    DrawingWrite(d);
    HostRecordInstall();
    Outcome o = Stack();
    EXPECT_EQ(o.clean, 0);
    std::vector<std::string> texts = HostRecordTexts();
    ASSERT_FALSE(texts.empty());
    std::string first = std::string("Placement of ") + d.cells[0].places[0] + " at X=0 Y=0 in Top ... Left Out";
    EXPECT_EQ(texts[0].rfind(first, 0), 0u) << texts[0];
    EXPECT_NE(o.output.find("<P>\n1 0 5\n"), std::string::npos) << o.output;  // TOP's own box
    std::string closing =
        "Top_3D.tlc Created with " + std::to_string(d.cells[0].places.size()) + " Objects Left Out ... See the Warning";
    EXPECT_EQ(StackText.rfind(closing, 0), 0u) << StackText;
    HostRecordRemove();
  }
}

// ---- path corners beyond the listed extents ----------------------------------

// LEAF, placed at TOP's origin, holds one wide path whose outline reaches
// past the extents the cell list gives (vertex +/- half width, as the
// editor writes them); TOP holds a box 0.5 um beyond the corner, so that a
// 1 um space rule breaks there. Each walker that takes a window or an area
// is run where a window edge or an area seam falls between the listed
// extent and the corner: it must give what it gives when the list is right,
// and that must differ from what it gives without the path (the corner is
// in its window).
struct CornerDrawing {
  const char* what;
  const char* path;             // LEAF's record
  const char* listed;           // LEAF's extents as the editor writes them
  const char* truth;            // LEAF's extents covering the outline
  const char* box;              // TOP's box beyond the corner
  const char* ll[4];            // layer logic's window, um
  const char* plot[4];          // the plotter's
  const char* drc[4];           // the rule checker's
};

const CornerDrawing kCorners[] = {
    // The extended end's corner at (24142, 10000); the list says right 20000.
    {"an extended end's corner",
     "<P>\n1 -20000 2\n0 0 10000 10000\n</P>\n",
     "-10000 -10000 20000 20000",
     "-14200 -14200 24200 24200",
     "24642 9000 27000 11000",
     {"20.5", "5", "25", "15"},
     {"20.5", "5", "28", "15"},
     {"-1", "-10", "30", "25"}},  // an area seam between 20 and 24.1 um
    // The mitre corner at (25000, 39142); the list says top 35000.
    {"a mitre corner",
     "<P>\n1 20000 3\n0 0 25000 25000 50000 0\n</P>\n",
     "-10000 -10000 60000 35000",
     "-10000 -10000 60000 39200",
     "24000 39642 26000 41000",
     {"20", "35.5", "30", "41"},
     {"20", "35.5", "30", "42"},
     {"20", "37", "30", "42"}},
};

void CornerWrite(const CornerDrawing& d, const char* leafExtents, bool withPath) {
  const std::string leaf = std::string("<?xml version=\"1.0\"?>\n<TLC>\n<H>\nLEAF\n7.0.91\n7.0.91\n1000\num\n"
                                       "01/01/26\n00:00:00\n1 ") +
                           leafExtents + "\n0 1 3 0\n</H>\n" + (withPath ? d.path : "") + "</TLC>\n";
  std::ofstream("LEAF.tlc") << leaf;
  std::ofstream("TOP.tlc") << "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nTOP\n7.0.91\n7.0.91\n1000\num\n01/01/26\n"
                              "00:00:00\n2 -20000 -20000 70000 50000\n1 0 0 1\n</H>\n<C>\nLEAF\n0 0 0 0\n</C>\n<B>\n1 "
                           << d.box << "\n</B>\n</TLC>\n";
  std::ofstream("QUIL7.CRF") << "2\nLEAF\n1 " << leafExtents << " 0 1 3 0\nTOP\n2 -20000 -20000 70000 50000 1 0 0 1\n";
  std::ofstream("QUIL7.USF") << "scale=1000\nphysunit=um\n";
  std::ofstream("rules.drc") << "title= Spacing\ndistance= 1\nresolution= 0.05\noperators= {\n map,1\n push,1\n expr\n"
                                " testr\n dspr,g,1\n hcpy\n}\n";
}

// A written cell's records, its header (which carries the time) left out.
std::string Records(std::string tlc) {
  size_t at = tlc.find("<H>"), end = tlc.find("</H>");
  if (at != std::string::npos && end != std::string::npos && end > at) tlc.erase(at, end + 4 - at);
  return tlc;
}

std::string CornerLayerLogic(const char* const* win) {
  Outcome o = LayerLogicOver("0.01", win);
  EXPECT_TRUE(o.clean) << o.closing;
  return Records(o.output);
}

std::string CornerPlot(const char* const* win) {
  Outcome o = PlotWith({{PK_WLF, win[0]}, {PK_WBT, win[1]}, {PK_WRT, win[2]}, {PK_WTP, win[3]},
                        {PK_PSC, "1000"}, {PK_MSZ, "0.01"}, {PK_L0, "1"}, {PK_P0, "1"}});
  EXPECT_TRUE(o.clean) << o.closing;
  return o.output;
}

std::string CornerDrc(const char* const* win) {
  FreshLists();
  return DrcWindowClosing("rules.drc", win);
}

TEST(WalkTable, APathCornerBeyondTheListedExtentsIsDrawnAtEveryWindowEdgeAndAreaSeam) {
  struct Runner {
    const char* what;
    std::function<std::string(const CornerDrawing&)> run;
  } runners[] = {
      {"QUILLL7", [](const CornerDrawing& d) { return CornerLayerLogic(d.ll); }},
      {"QUILHPGL7", [](const CornerDrawing& d) { return CornerPlot(d.plot); }},
      {"QUILDRC7", [](const CornerDrawing& d) { return CornerDrc(d.drc); }},
  };
  for (const CornerDrawing& d : kCorners) {
    for (const Runner& w : runners) {
      SCOPED_TRACE(std::string(w.what) + ", " + d.what);
      std::string out[3];
      const std::pair<const char*, bool> as[3] = {{d.listed, true}, {d.truth, true}, {d.listed, false}};
      for (int k = 0; k < 3; ++k) {
        TempFolder folder;
        HostRecordInstall();
        CornerWrite(d, as[k].first, as[k].second);
        out[k] = w.run(d);
        HostRecordRemove();
      }
      EXPECT_EQ(out[0], out[1]);
      EXPECT_NE(out[1], out[2]) << "the window misses the corner";
    }
  }
}

}  // namespace
