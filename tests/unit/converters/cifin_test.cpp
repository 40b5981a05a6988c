/*
 * Tests for the CIF reader. Each case writes CIF text into a work folder, with the layer map
 * either written to IN.lay or put at the head of the CIF text. It runs the reader through InRun,
 * then reads back the cell files under Cif_files and checks three things: their records, the
 * host's closing messages and the notes in CifIn.log. Values in st->val must be set before Go,
 * because Go calls CifInSetupApply just before CifInGo. The round-trip test runs the CIF writer
 * first, then reads its output back.
 */
#include "cifin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cifout.h"
#include "convtest.h"
#include "host.h"
#include "host_record.h"
#include "satutil.h"

namespace {

using InState = OwnState<CifInState, CifInReset>;

// Compares each whole recorded message with text, so a message that only begins with text does not
// count; with no messages it returns false.
bool Said(const HostRecord& h, const std::string& text) {
  for (const auto& m : h.messages)
    if (m.text == text) return true;
  return false;
}

// rfind(start, 0) only tries position 0, so this is a prefix test. For example, "Completed ... 1
// TLC Files Made\n\n" matches the longer closing message that goes on to "Use Import to Register
// Cells in Drawing".
bool SaidStart(const HostRecord& h, const std::string& start) {
  for (const auto& m : h.messages)
    if (m.text.rfind(start, 0) == 0) return true;
  return false;
}

using Cell = CellRecs;

// Reads the whole cell file and parses it into CellRecs; the tests look at its exists, rank, recs
// and layers fields, so a cell that was never written still gives a record with exists false.
Cell ReadCell(const std::string& name) {
  // Cell files are named as the tidied path gives them.
  return CellRecsParse(ReadAll(SatOpen(PathFix((".\\Cif_files\\" + name + ".tlc").c_str()), "rb")));
}

// One reader run per case: the owned state, a fresh work folder and an installed host record live
// exactly as long as the object. st is declared after own, so it is initialised from own.st only
// once own is built; putting st first would read an unbuilt member.
struct InRun {
  InState own;
  CifInState* st = own.st;
  WorkDir dir;
  // The install here is paired with HostRecordRemove in the destructor, so messages from one case
  // are not seen by the next.
  HostRecord* host = &HostRecordInstall();
  InRun() {
    st->fixedNow = 1;
    // CI_CFN names the file Go writes, so every run reads IN.cif from its own work folder.
    snprintf(st->val[CI_CFN], CIFIN_VALLEN, "IN.cif");
  }
  ~InRun() { HostRecordRemove(); }
  // Returns CifInGo's result: the tests expect 1 for a complete run and 0 for one that aborted or
  // skipped something, while cell files may still have been written in the latter case.
  int Go(const std::string& cif) {
    WriteText("IN.cif", cif);
    CifInSetupApply(st, 0);
    return CifInGo(st);
  }
};

// Layer number then CIF name. Cases here show CMF on 1, CPG on 2, L10D0 on 10, L10D1 on 11 and
// POLY on 3, and a name outside the map landing on layer 64 (the "unknown layer" case).
const char* kLayers = "(LAYER 1 CIF= CMF);(LAYER 2 CIF= CPG);(LAYER 10 CIF= L10D0);(LAYER 11 CIF= L10D1);(LAYER 3 CIF= POLY);\n";

// Builds one symbol definition, e.g. Sym(1, "TOP", "LCMF;\n") gives "DS 1 1 1;\n9
// TOP;\nLCMF;\nDF;\n". Passing "" as scale writes a bare "DS 1;", which the "no scale is 1/1" case
// reads as 1/1.
std::string Sym(int n, const char* name, const std::string& body, const char* scale = " 1 1") {
  return "DS " + std::to_string(n) + scale + ";\n9 " + name + ";\n" + body + "DF;\n";
}

// Call transforms are applied in the order written. R 0 1, R -1 0 and R 0 -1 give orientations 1,
// 2, 3; MY adds 4, and MX alone gives 6. A translation before a rotation turns with it: T 100 0 R
// 0 1 ends at (0, 100). With a=1, b=10, T 100 -30 becomes (10, -3). R 1 1 leaves orientation 0 and
// counts one skew.
TEST(CifCallTransform, CommandOrder) {
  struct Case {
    const char* text;
    int64_t a, b;
    int o;
    int64_t x, y;
    long skewed;
  } cases[] = {
      {" T 100 0;", 1, 1, 0, 100, 0, 0},
      {" R 0 1 T 100 0;", 1, 1, 1, 100, 0, 0},
      {" R -1 0 T 100 0;", 1, 1, 2, 100, 0, 0},
      {" R 0 -1 T 100 0;", 1, 1, 3, 100, 0, 0},
      {" MY T 100 0;", 1, 1, 4, 100, 0, 0},
      {" MY R 0 1 T 100 0;", 1, 1, 5, 100, 0, 0},
      {" MY R -1 0 T 100 0;", 1, 1, 6, 100, 0, 0},
      {" MY R 0 -1 T 100 0;", 1, 1, 7, 100, 0, 0},
      {" MX;", 1, 1, 6, 0, 0, 0},
      {" R 0 1 MX;", 1, 1, 5, 0, 0, 0},
      {" T 100 0 R 0 1;", 1, 1, 1, 0, 100, 0},   // the placement turns too
      {" T 100 0 MY T 0 5;", 1, 1, 4, 100, 5, 0},
      {" T 10 20 T 5 5;", 1, 1, 0, 15, 25, 0},    // translations add up
      {" T 100 -30;", 1, 10, 0, 10, -3, 0},
      {" R 1 1 T 4 4;", 1, 1, 0, 4, 4, 1},
      {"T100 0;", 1, 1, 0, 100, 0, 0},
  };
  // Outputs start at -1, so a value the call never writes fails the check; skewed starts at 0 so
  // the count it adds is seen exactly.
  for (const Case& c : cases) {
    std::string t = c.text;
    CifSrc s;
    // The source points into t, which outlives the call; the last case, "T100 0;", shows a letter
    // directly followed by its number is still read.
    CifSrcSet(&s, t.data(), t.size());
    int o = -1;
    int64_t x = -1, y = -1;
    long skewed = 0;
    CifCallTransform(&s, c.a, c.b, &o, &x, &y, &skewed);
    EXPECT_EQ(o, c.o) << c.text;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(skewed, c.skewed) << c.text;
  }
}

// Worked boxes: "B 10 4 0 0" is length 10 and width 4 centred on the origin, so corners -5 -2 5 2.
// "B 5 3" gives -2 -1 3 2, keeping length 5 and width 3. With DS scale 1/10, "B 100 40 1000 0" is
// 10 by 4 at (100, 0), so 95 -2 105 2.
TEST(CifInRun, Commands) {
  struct Case {
    const char* name;
    std::string body;
    const char* scale;
    std::vector<std::string> recs;
  } cases[] = {
      {"box", "LCMF;\nB 10 4 0 0;\n", " 1 1", {"B 1 -5 -2 5 2"}},
      {"odd box keeps its length", "LCMF;\nB 5 3 0 0;\n", " 1 1", {"B 1 -2 -1 3 2"}},
      {"box with direction along x", "LCMF;\nB 10 4 0 0 5 0;\n", " 1 1", {"B 1 -5 -2 5 2"}},
      {"box turned a quarter", "LCMF;\nB 10 4 0 0 0 1;\n", " 1 1", {"P 1 0 5 2 -5 2 5 -2 5 -2 -5 2 -5"}},
      {"scaled", "LCPG;\nB 100 40 1000 0;\n", " 1 10", {"B 2 95 -2 105 2"}},
      {"no scale is 1/1", "LCMF;\nB 10 4 0 0;\n", "", {"B 1 -5 -2 5 2"}},
      {"unknown layer", "LX9;\nB 2 2 1 1;\n", " 1 1", {"B 64 0 0 2 2"}},
      {"whole layer names", "LL10D1;\nB 2 2 1 1;\nLL10D0;\nB 2 2 1 1;\n", " 1 1", {"B 11 0 0 2 2", "B 10 0 0 2 2"}},
      {"four characters when unique", "LPOLYSI;\nB 2 2 1 1;\nLL10D2;\nB 2 2 1 1;\n", " 1 1", {"B 3 0 0 2 2", "B 64 0 0 2 2"}},
      {"polygon, closed as the format has it", "LCMF;\nP 0 0 10 0 10 10;\n", " 1 1", {"P 1 0 4 0 0 10 0 10 10 0 0"}},
      {"wire", "LCMF;\nW 4 0 0 100 0;\n", " 1 1", {"P 1 -4 2 0 0 100 0"}},
      {"text by the default template", "94 HELLO 10,20 CPG;\n", " 1 1", {"T 2 105 2 0 10 20 HELLO"}},
      {"text without its fields", "94 HELLO 10;\n", " 1 1", {}},
  };
  for (const Case& c : cases) {
    InRun run;
    WriteText("IN.lay", kLayers);
    snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
    // The trailing "E\n" is the end command; without it the run stops (see "no E" in
    // BadInputStops).
    ASSERT_EQ(run.Go(Sym(1, "TOP", c.body, c.scale) + "E\n"), 1) << c.name;
    Cell cell = ReadCell("TOP");
    EXPECT_EQ(cell.recs, c.recs) << c.name;
    // A prefix test, since with one cell the closing message goes on past the count.
    EXPECT_TRUE(SaidStart(*run.host, "Completed ... 1 TLC Files Made\n\n")) << c.name;
  }
}

// Each case's keys are written into st->val before Go, which applies them through CifInSetupApply.
TEST(CifInRun, OptionsAndTemplates) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> keys;
    std::string body;
    std::vector<std::string> recs;
  } cases[] = {
      {"close open polygons", {{CI_COP, "Y"}}, "LCMF;\nP 0 0 10 0 10 10;\n", {"P 1 0 4 0 0 10 0 10 10 0 0"}},
      {"polygons to boxes", {{CI_P2B, "Y"}}, "LCMF;\nP 0 0 10 0 10 20 0 20 0 0;\n", {"B 1 0 0 10 20"}},
      {"not a rectangle stays", {{CI_P2B, "Y"}}, "LCMF;\nP 0 0 10 0 10 20 5 20 0 0;\n",
       {"P 1 0 5 0 0 10 0 10 20 5 20 0 0"}},
      {"inline paths", {{CI_MIP, "Y"}}, "LCMF;\nW 4 0 0 100 0;\n", {"P 1 4 2 -2 0 102 0"}},
      {"text last takes the rest", {{CI_TMP, "94 <x> <y> <text>"}}, "94 10 20 A B  C;\n", {"T 64 105 2 0 10 20 A B  C"}},
      {"default template keeps one word", {}, "94 A B 1 2;\n", {"T 64 105 2 0 0 1 A"}},
      {"size scaled like coordinates",
       {{CI_TMP, "94 <text> <size> <x> <y> <layer>"}},
       "94 T 300 1 2 3;\n",
       {"T 3 30 2 0 0 0 T"}},  // DS 1 1 10: 300 / 10 = 30, x 1/10 = 0
  };
  for (const Case& c : cases) {
    InRun run;
    WriteText("IN.lay", kLayers);
    snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
    for (auto& k : c.keys) snprintf(run.st->val[k.first], CIFIN_VALLEN, "%s", k.second);
    // The scale is picked by the case's name, so only the size case reads its symbol at 1/10;
    // renaming that case would change its scale and its expected record.
    const char* scale = std::string(c.name) == "size scaled like coordinates" ? " 1 10" : " 1 1";
    ASSERT_EQ(run.Go(Sym(1, "TOP", c.body, scale) + "E\n"), 1) << c.name;
    EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name;
  }
}

// A CIF polygon encloses its ground whether or not its last point repeats
// its first, whatever "Close Open Poly" says and at any count of points;
// the log and list say how many were closed.
TEST(CifInRun, OpenPolygonsKeepTheirGround) {
  // The counts straddle 1024 and its double, the point limit handed to PolygonAreaSum, so open
  // polygons that must also be split into pieces are covered.
  const int counts[] = {4, 10, 1023, 1024, 1025, 2049};
  for (int n : counts)
    for (const char* cop : {"Y", "N"}) {
      InRun run;
      WriteText("IN.lay", kLayers);
      snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
      snprintf(run.st->val[CI_COP], CIFIN_VALLEN, "%s", cop);
      // OpenStaircase gives the point list of an open polygon and sets want to the area its
      // records must add up to.
      int64_t want = 0;
      std::vector<int32_t> xy = OpenStaircase(n, &want);
      std::string p = "LCMF;\nP";
      for (int32_t v : xy) p += " " + std::to_string(v);
      ASSERT_EQ(run.Go(Sym(1, "TOP", p + ";\n") + "E\n"), 1) << n;
      int pieces = 0;
      bool bad = false;
      // The area is read from the raw cell file across all pieces, and must match for both COP
      // values, so closing never depends on the option.
      EXPECT_EQ(PolygonAreaSum(ReadAll(SatOpen(PathFix(".\\Cif_files\\TOP.tlc"), "rb")), 1024, &pieces, &bad), want)
          << n << " cop=" << cop;
      EXPECT_FALSE(bad) << n;
      // The note is expected even with COP set to N, since the polygon is closed either way.
      EXPECT_NE(ReadText("CifIn.log").find("1 Open Polygons were Closed"), std::string::npos) << n;
      EXPECT_TRUE(SaidStart(*run.host, "Completed ... 1 TLC Files Made\n\n")) << n;
    }
  // The one the issue met, with the box after it; a closed one is no note.
  for (const char* p2b : {"N", "Y"}) {
    InRun run;
    WriteText("IN.lay", kLayers);
    snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
    snprintf(run.st->val[CI_P2B], CIFIN_VALLEN, "%s", p2b);
    ASSERT_EQ(run.Go(Sym(1, "TOP", "LCMF;\nP 0 0 100 0 100 100 0 100;\nB 100 100 250 50;\nP 0 0 9 0 9 9 0 0;\n") + "E\n"), 1);
    // With P2B off, the open square is written with its first point repeated, giving 5 points;
    // with P2B on, it becomes a box.
    std::vector<std::string> want = {*p2b == 'Y' ? "B 1 0 0 100 100" : "P 1 0 5 0 0 100 0 100 100 0 100 0 0",
                                     "B 1 200 0 300 100", "P 1 0 4 0 0 9 0 9 9 0 0"};
    EXPECT_EQ(ReadCell("TOP").recs, want) << p2b;
    EXPECT_NE(ReadText("CifIn.log").find("1 Open Polygons were Closed"), std::string::npos) << p2b;
  }
}

// The wire-end form other CIF writers put before their wires: "98 0;" makes
// the wires after it flush (the cell file's positive width), "98 1;" (round)
// and "98 2;" (square) extended as a wire is without it. The form holds to
// the next one within the symbol; each symbol starts extended.
TEST(CifInRun, WireEndForms) {
  struct Case {
    const char* name;
    const char* mip;
    std::string top;
    std::vector<std::string> recs;
  } cases[] = {
      {"flush", "N", "98 0;\nW 4 0 0 100 0;\n", {"P 1 4 2 0 0 100 0"}},
      {"round", "N", "98 1;\nW 4 0 0 100 0;\n", {"P 1 -4 2 0 0 100 0"}},
      {"square", "N", "98 2;\nW 4 0 0 100 0;\n", {"P 1 -4 2 0 0 100 0"}},
      {"flush with inline paths is not extended", "Y", "98 0;\nW 4 0 0 100 0;\n", {"P 1 4 2 0 0 100 0"}},
      {"square with inline paths", "Y", "98 2;\nW 4 0 0 100 0;\n", {"P 1 4 2 -2 0 102 0"}},
      {"holds to the next form", "N", "98 0;\nW 4 0 0 10 0;\nW 2 0 5 10 5;\n98 2;\nW 4 0 9 10 9;\n",
       {"P 1 4 2 0 0 10 0", "P 1 2 2 0 5 10 5", "P 1 -4 2 0 9 10 9"}},
      {"other extensions change nothing", "N", "98 0;\n981 2;\n97 2;\nW 4 0 0 10 0;\n", {"P 1 4 2 0 0 10 0"}},
      {"a symbol starts extended", "N", "C 2;\nW 4 0 0 10 0;\n", {"C LEAF 0 0 0 0", "P 1 -4 2 0 0 10 0"}},
  };
  // CI_MIP is set per case; the other values keep the reset state, and the layer map comes in the
  // CIF text itself.
  for (const Case& c : cases) {
    InRun run;
    snprintf(run.st->val[CI_MIP], CIFIN_VALLEN, "%s", c.mip);
    // LEAF is defined first and sets "98 0;" inside itself. TOP's "a symbol starts extended" case
    // shows that form does not carry into the next symbol: TOP's wire gets width -4 while LEAF's
    // keeps 4.
    ASSERT_EQ(run.Go(std::string(kLayers) + Sym(2, "LEAF", "LCMF;\n98 0;\nW 4 0 0 1 0;\n") +
                     Sym(1, "TOP", "LCMF;\n" + c.top) + "E\n"),
              1)
        << c.name;
    EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name;
    // LEAF's wire is the same in every case, so nothing TOP sets reaches an earlier symbol.
    EXPECT_EQ(ReadCell("LEAF").recs, (std::vector<std::string>{"P 1 4 2 0 0 1 0"})) << c.name;
  }
}

// What a cell file can't hold as the CIF file has it is counted and noted,
// and the run does not call itself complete; what is kept stays.
TEST(CifInRun, WhatCannotBeKeptEndsIncomplete) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> recs;
    const char* note;
  } cases[] = {
      {"text over 64 characters", "94 0 0 " + std::string(70, 'A') + ";\n",
       {"T 64 105 9 0 0 0 " + std::string(64, 'A')}, "1 Texts were Cut to 64 Characters"},
      {"quoted text over 64 characters", "94 0 0 \"" + std::string(65, 'Q') + "\";\n",
       {"T 64 105 9 0 0 0 " + std::string(64, 'Q')}, "1 Texts were Cut to 64 Characters"},
      {"rotation off the axes", "C 2 R 1 1 T 3 4;\n", {"C LEAF 0 3 4 0"}, "1 Rotations off the Axes were Left Out"},
      {"round flash", "LCMF;\nR 10 0 0;\n", {}, "1 Round Flashes were Skipped"},
  };
  for (const Case& c : cases) {
    InRun run;
    // This template has no layer field, so texts land on layer 64 (the "T 64" records below).
    snprintf(run.st->val[CI_TMP], CIFIN_VALLEN, "94 <x> <y> <text>");
    // Both symbols are written even though the run returns 0, hence "2 TLC Files Made" in the
    // message checked next.
    EXPECT_EQ(run.Go(std::string(kLayers) + Sym(2, "LEAF", "") + Sym(1, "TOP", c.body) + "E\n"), 0) << c.name;
    EXPECT_TRUE(Said(*run.host, "??? Some Objects were Skipped ... Files may be Incomplete\n\n2 TLC Files Made"))
        << c.name;
    EXPECT_NE(ReadText("CifIn.log").find(c.note), std::string::npos) << c.name;
    EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name;
  }
}

// Quoted texts as other tools write them are read whole, whatever they
// hold; a command that can't be read is skipped and counted, and never
// becomes a placement.
TEST(CifInRun, QuotedTextsAndUnreadableCommands) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> recs;
    int unreadable;  // 0: the run completes
  } cases[] = {
      {"blank", "94 'A B' 10,20 CPG;\n", {"T 2 105 2 0 10 20 A B"}, 0},
      {"double quotes", "94 \"VDD A\" 10 20 CPG;\n", {"T 2 105 2 0 10 20 VDD A"}, 0},
      {"semicolon and a call inside", "94 \"x;C 2 T 0 0;\" 1 2 CPG;\n", {"T 2 105 3 0 1 2 x;C 2 T 0 0;"}, 0},
      {"klayout's escapes", "94 'it\\'s \\\\ \"q\"' 1 2 CPG;\n", {"T 2 105 3 0 1 2 it's \\ \"q\""}, 0},
      {"quote inside a word is plain", "94 it's 1 2 CPG;\n", {"T 2 105 2 0 1 2 it's"}, 0},
      {"a quoted brace of commands", "94 'a;C<ehm n5\"' 1 2 CPG;\n", {"T 2 105 3 0 1 2 a;C<ehm n5\""}, 0},
      // n1 would be TOP calling itself.
      {"call without its number", "C<ehm n1\"...;\nLCMF;\nB 2 2 1 1;\n", {"B 1 0 0 2 2"}, 1},
      {"call with a stray letter", "C 2 Q 4;\nC 2 T 1 1;\n", {"C LEAF 0 1 1 0"}, 1},
      // As files written before texts were quoted hold it.
      {"quote not closed on its line", "94 \"open 1 2 CPG;\nLCMF;\nB 2 2 1 1;\n", {"T 2 105 2 0 1 2 \"open", "B 1 0 0 2 2"}, 0},
      {"letters among numbers", "LCMF;\nB 10 X 4 0 0;\nP 0 0 (1) 1 1 0;\nB 2 2 1 1;\n", {"B 1 0 0 2 2"}, 2},
  };
  for (const Case& c : cases) {
    InRun run;
    WriteText("IN.lay", kLayers);
    snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
    // Returns 1 only when no command was unreadable; the next lines compare that with the count.
    int done = run.Go(Sym(2, "LEAF", "") + Sym(1, "TOP", c.body) + "E\n");
    EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name;
    EXPECT_EQ(run.st->unreadable, c.unreadable) << c.name;
    EXPECT_EQ(done, c.unreadable == 0) << c.name;
    if (c.unreadable) {
      EXPECT_TRUE(Said(*run.host, "??? Some Objects were Skipped ... Files may be Incomplete\n\n2 TLC Files Made"))
          << c.name;
      // Each unreadable command is logged with its line, checked here only by the phrase that
      // opens the note.
      EXPECT_NE(ReadText("CifIn.log").find("Command at Line "), std::string::npos) << c.name;
    }
  }
}

// Symbols the file calls but never defines are not placed.
TEST(CifInRun, CallOfAnUndefinedSymbolIsSkipped) {
  // The header comment names symbol 2, but no DS 2 exists. The call is logged by number, the box
  // after it is kept, and only TOP is written, so "1 TLC Files Made".
  InRun run;
  std::string cif = std::string(kLayers) + "(#1 TOP);\n(#2 GONE);\n" + Sym(1, "TOP", "C 2 T 5 5;\nLCMF;\nB 2 2 1 1;\n") + "E\n";
  EXPECT_EQ(run.Go(cif), 0);
  EXPECT_EQ(ReadCell("TOP").recs, (std::vector<std::string>{"B 1 0 0 2 2"}));
  EXPECT_TRUE(Said(*run.host, "??? Some Objects were Skipped ... Files may be Incomplete\n\n1 TLC Files Made"));
  std::string log = ReadText("CifIn.log");
  EXPECT_NE(log.find("Call of Undefined Symbol #2 Skipped in TOP"), std::string::npos);
  EXPECT_NE(log.find("1 Calls of Undefined Symbols were Skipped"), std::string::npos);
}

// Coordinates the symbol scale or an odd box size puts between grid points
// are moved onto the grid as they always were, but counted and said.
TEST(CifInRun, CoordinatesFinerThanTheGridAreCounted) {
  // Worked count for "translation of a call" at 1/10: T 21 30 gives 2.1 (off the grid) and 3, and
  // text at 7 0 gives 0.7 and 0, so fine is 2. In "on the grid" every value is a multiple of 10.
  struct Case {
    const char* name;
    std::string body;
    const char* scale;
    long fine;
  } cases[] = {
      {"on the grid", "LCMF;\nB 100 40 1000 0;\nP 0 0 10 0 10 10;\nC 2 T 20 30;\n", " 1 10", 0},
      {"scaled off the grid", "LCMF;\nB 100 40 1003 0;\nP 0 0 11 0 10 19;\nW 10 5 5 25 5;\n", " 1 10", 7},
      {"translation of a call", "C 2 T 21 30;\n94 T 7 0 CMF;\n", " 1 10", 2},
      {"odd box", "LCMF;\nB 5 3 0 0;\n", " 1 1", 2},
      {"box turned a quarter", "LCMF;\nB 10 4 0 0 0 1;\n", " 1 1", 0},
      {"box turned off the axes", "LCMF;\nB 10 4 0 0 1 1;\n", " 1 1", 8},
  };
  for (const Case& c : cases) {
    InRun run;
    WriteText("IN.lay", kLayers);
    snprintf(run.st->val[CI_LFN], CIFIN_VALLEN, "IN.lay");
    ASSERT_EQ(run.Go(Sym(2, "LEAF", "") + Sym(1, "TOP", c.body, c.scale) + "E\n"), 1) << c.name;
    EXPECT_EQ(run.st->fine, c.fine) << c.name;
    // The note appears in the closing message only when the count is not zero; otherwise
    // "Completed" runs straight into "Use Import".
    std::string note = std::to_string(c.fine) + " Coordinates Finer than the 0.01um Grid were Moved onto it";
    std::string closing = "Completed ... 2 TLC Files Made\n\n" + (c.fine ? note + "\n\n" : std::string()) +
                          "Use Import to Register Cells in Drawing";
    EXPECT_TRUE(Said(*run.host, closing)) << c.name;
    // The log holds the note exactly when something was moved.
    EXPECT_EQ(ReadText("CifIn.log").find(note) != std::string::npos, c.fine != 0) << c.name;
  }
}

// Ranks count up from the leaf: LEAF 1, MID 2 (calls LEAF), TOP 3 (calls both). TOP's "MY R 0 1 T
// 100 0" gives orientation 5 at x 100, as in CommandOrder. The top-level "C 3;" after the symbols
// still leaves the run complete.
TEST(CifInRun, RanksNamesAndLayers) {
  InRun run;
  std::string cif = std::string(kLayers) + "(#1 LEAF);\n(#2 MID);\n(#3 TOP);\n" +
                    Sym(3, "TOP", "C 2 T 0 0;\nC 1 MY R 0 1 T 100 0;\n") + Sym(1, "LEAF", "LCMF;\nB 2 2 1 1;\n") +
                    Sym(2, "MID", "C 1 T 5 5;\n") + "C 3;\nE\n";
  ASSERT_EQ(run.Go(cif), 1);
  Cell top = ReadCell("TOP"), mid = ReadCell("MID"), leaf = ReadCell("LEAF");
  EXPECT_EQ(top.rank, 3);
  EXPECT_EQ(mid.rank, 2);
  EXPECT_EQ(leaf.rank, 1);
  EXPECT_EQ(top.recs, (std::vector<std::string>{"C MID 0 0 0 0", "C LEAF 5 100 0 0"}));
  EXPECT_EQ(mid.recs, (std::vector<std::string>{"C LEAF 0 5 5 0"}));
  // The layer list is the map's count, 5, then each name with its number.
  EXPECT_EQ(leaf.layers, " 5 CMF 1 CPG 2 L10D0 10 L10D1 11 POLY 3");
  EXPECT_TRUE(Said(*run.host, "Completed ... 3 TLC Files Made\n\nUse Import to Register Cells in Drawing"));
}

// Twice the signed area of a "P layer width n x y ..." record.
long long Area2(const std::string& rec, int* points) {
  // Splits everything after "P " on blanks: v[0] is the layer, v[1] the width, v[2] the point
  // count, then x y pairs. The shoelace sum below covers only consecutive pairs, so the closing
  // edge is counted only when the record repeats its first point. For example, 0 0 10 0 10 10 0 10
  // 0 0 gives 0+100+100+0 = 200, twice the area.
  std::vector<long long> v;
  size_t p = 2;
  while (p < rec.size()) {
    size_t e = rec.find(' ', p);
    if (e == std::string::npos) e = rec.size();
    v.push_back(atoll(rec.substr(p, e - p).c_str()));
    p = e + 1;
  }
  int n = (int)v[2];
  *points = n;
  long long a = 0;
  for (int i = 0; i + 1 < n; ++i) a += v[3 + 2 * i] * v[3 + 2 * i + 3] - v[3 + 2 * i + 2] * v[3 + 2 * i + 1];
  return a;
}

// Comb trace: (0,-10), then per tooth (10i,0) (10i,100) (10i+5,100) (10i+5,0), then (2995,-10),
// 2+1200 = 1202 points. The area is the strip 2995×10 under y=0 plus 300 teeth of 5×100. The wire
// has 1030 points, over the 1024 limit.
TEST(CifInRun, LongPolygonsAndWires) {
  InRun run;
  // A comb of 300 teeth: 1202 points, every edge along an axis.
  std::string poly = "P 0 -10";
  for (int i = 0; i < 300; ++i)
    for (int k : {0, 1, 2, 3}) {
      int x = 10 * i + (k >= 2 ? 5 : 0), y = (k == 1 || k == 2) ? 100 : 0;
      poly += " " + std::to_string(x) + " " + std::to_string(y);
    }
  poly += " 2995 -10";
  std::string wire = "W 2";
  for (int i = 0; i < 1030; ++i) wire += " " + std::to_string(i) + " " + std::to_string(i % 2);
  ASSERT_EQ(run.Go(std::string(kLayers) + Sym(1, "TOP", "LCMF;\n" + poly + ";\n" + wire + ";\n") + "E\n"), 1);
  Cell c = ReadCell("TOP");
  // At least one polygon piece (more with the split) plus the two wire pieces, which come last.
  ASSERT_GE(c.recs.size(), 4u);
  // The polygon: closed parts within the limit covering its whole area.
  long long area = 0;
  // Every record but the last two is a polygon piece with width 0, and none may exceed 1024
  // points.
  for (size_t i = 0; i + 2 < c.recs.size(); ++i) {
    ASSERT_EQ(c.recs[i].substr(0, 6), "P 1 0 ") << i;
    int n = 0;
    area += Area2(c.recs[i], &n);
    EXPECT_LE(n, 1024);
  }
  // Compared as an absolute value, since the pieces' winding can give a negative sum.
  EXPECT_EQ(area < 0 ? -area : area, 2 * (2995LL * 10 + 300 * 500));
  // The wire goes on in a second path from where the first ended.
  const std::string& w1 = c.recs[c.recs.size() - 2];
  const std::string& w2 = c.recs.back();
  // The first path takes points 0..1023. The second starts again at point 1023, which is (1023,
  // 1), and holds 1023..1029, 7 points.
  EXPECT_EQ(w1.substr(0, 12), "P 1 -2 1024 ");
  EXPECT_EQ(w2.substr(0, 9), "P 1 -2 7 ");
  EXPECT_EQ(w2.substr(9, 9), "1023 1 10");
  EXPECT_NE(ReadText("CifIn.log").find("Polygon of 1202 Points Split into "), std::string::npos);
}

// Trace: CON is refused and asked, becoming NEW1. inv is kept as INV. The later INV then clashes
// and is asked, becoming NEW2. An empty name becomes NONAME, and the second empty one clashes with
// it, becoming NEW3. The lambda captures nothing, so it keeps its list in a static.
TEST(CifInRun, NamesGoThroughTheQuestion) {
  InRun run;
  static std::vector<std::string> asked;
  asked.clear();
  run.st->newName = [](const char* name, char* tried) {
    asked.push_back(name);
    snprintf(tried, 33, "NEW%d", (int)asked.size());
    return 1;
  };
  // "9 ;" gives a symbol with an empty name.
  std::string cif = std::string(kLayers) + "DS 1;\n9 CON;\nDF;\nDS 2;\n9 inv;\nDF;\nDS 3;\n9 INV;\nDF;\nDS 4;\n9 ;\nDF;\n"
                    "DS 5;\n9 ;\nDF;\nE\n";
  ASSERT_EQ(run.Go(cif), 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"CON", "INV", "NONAME"}));
  for (const char* n : {"NEW1", "INV", "NEW2", "NONAME", "NEW3"}) EXPECT_TRUE(ReadCell(n).exists) << n;
}

// Names with characters a cell name refuses keep every other character,
// the change is noted, and two names that then meet are told apart by the
// question, as for any clash; no cell leaves the cell folder.
TEST(CifInRun, PathCharactersInSymbolNames) {
  // With fromComments set, every DS carries "9 IGNORED" and the names come from "(#n name);"
  // header comments; the same cells are expected both ways, so the header names are the ones used.
  for (int fromComments : {0, 1}) {
    InRun run;
    static std::vector<std::string> asked;
    asked.clear();
    // Static so the capture-free lambda can read refused from the running state.
    static CifInState* current;
    current = run.st;
    run.st->newName = [](const char* name, char* tried) {
      asked.push_back(std::string(name) + ">" + current->refused + ">" + tried);
      snprintf(tried, 33, "NEW%d", (int)asked.size());
      return 1;
    };
    const char* names[] = {"A/B", "c:x", "../EVIL", "A:B", "A"};
    std::string heads, syms;
    for (int i = 0; i < 5; ++i) {
      heads += "(#" + std::to_string(i + 1) + " " + names[i] + ");\n";
      syms += Sym(i + 1, fromComments ? "IGNORED" : names[i], "LCMF;\nB 2 2 1 1;\n");
    }
    ASSERT_EQ(run.Go(std::string(kLayers) + (fromComments ? heads : "") + syms + "E\n"), 1) << fromComments;
    // A/B becomes A_B, c:x becomes C_X (upper case), and ../EVIL becomes ___EVIL. A:B also becomes
    // A_B, clashes, and is asked, giving NEW1. A stays as it is.
    for (const char* n : {"A_B", "C_X", "___EVIL", "NEW1", "A"}) EXPECT_TRUE(ReadCell(n).exists) << n;
    // The refused name is told, a free one offered.
    EXPECT_EQ(asked, (std::vector<std::string>{"A:B>A_B>A_B_2"}));
    std::string log = ReadText("CifIn.log");
    for (const char* note : {"Symbol A/B --> Cell A_B", "Symbol C:X --> Cell C_X", "Symbol ../EVIL --> Cell ___EVIL",
                             "Symbol A:B --> Cell NEW1"})
      EXPECT_NE(log.find(note), std::string::npos) << note;
    // An unchanged name gets no note.
    EXPECT_EQ(log.find("Symbol A --> "), std::string::npos);
  }
}

// A symbol name longer than a cell name gives a cell of its first 32
// characters, and the log says so as for every other changed name; two
// names alike in those go through the question.
TEST(CifInRun, LongSymbolNamesAreNoted) {
  // Both long names cut to the same 32 L's. The first keeps that cell; the second clashes and is
  // offered 30 L's plus "_2" (32 characters), then answered with OTHER.
  for (int fromComments : {0, 1}) {
    InRun run;
    static std::vector<std::string> asked;
    asked.clear();
    run.st->newName = [](const char* name, char* tried) {
      asked.push_back(std::string(name) + ">" + tried);
      snprintf(tried, 33, "OTHER");
      return 1;
    };
    const std::string first = std::string(32, 'L') + "_ONE", second = std::string(32, 'L') + "_TWO";
    const std::string names[] = {first, second, "SHORT"};
    std::string heads, syms;
    for (int i = 0; i < 3; ++i) {
      heads += "(#" + std::to_string(i + 1) + " " + names[i] + ");\n";
      syms += Sym(i + 1, fromComments ? "IGNORED" : names[i].c_str(), "LCMF;\nB 2 2 1 1;\n");
    }
    ASSERT_EQ(run.Go(std::string(kLayers) + (fromComments ? heads : "") + syms + "E\n"), 1) << fromComments;
    EXPECT_TRUE(ReadCell(std::string(32, 'L')).exists) << fromComments;
    EXPECT_TRUE(ReadCell("OTHER").exists) << fromComments;
    // The question offers a free name of the cell name's length.
    EXPECT_EQ(asked, (std::vector<std::string>{second + ">" + std::string(30, 'L') + "_2"})) << fromComments;
    std::string log = ReadText("CifIn.log");
    for (const std::string& note : {"Symbol " + first + " --> Cell " + std::string(32, 'L'), "Symbol " + second + " --> Cell OTHER"})
      EXPECT_NE(log.find(note), std::string::npos) << note;
    EXPECT_EQ(log.find("Symbol SHORT --> "), std::string::npos);
  }
}

TEST(CifInRun, BadInputStops) {
  struct Case {
    const char* name;
    std::string cif;
    const char* message;
  } cases[] = {
      {"two ends", Sym(1, "A", "") + "E;\nE\n", "CIF File has Too Many End Commands ... Break Up File"},
      {"no symbols", "E\n", "Cell Info is Incorrect or Missing"},
      {"b = 0", Sym(1, "A", "", " 1 0") + "E\n", "Symbol #1 Scale 1/0 is Incorrect ... Can't Continue"},
      {"nested DS", "DS 1;\n9 A;\nDS 2;\n9 A2;\nDF;\nDF;\nE\n", "DS #2 inside Symbol A ... Can't Continue"},
      {"lone DF", "DF;\n" + Sym(1, "A", "") + "E\n", "DF without its DS ... Can't Continue"},
      {"cycle", Sym(1, "A", "C 2;\n") + Sym(2, "Y", "C 1;\n") + "E\n",
       "Cell A Places Itself (A in Y in A) ... Can't Continue"},
      {"calling itself", Sym(1, "A", "C 1;\n") + "E\n", "Cell A Places Itself (A in A) ... Can't Continue"},
      {"a cycle apart", Sym(1, "A", "") + Sym(2, "B", "C 3;\n") + Sym(3, "C", "C 2;\n") + "E\n",
       "Cell B Places Itself (B in C in B) ... Can't Continue"},
      {"too far", Sym(1, "A", "LCMF;\nB 2 2 999999999999 0;\n") + "E\n", "Coordinate out of Range in A ... Can't Continue"},
      {"long digits", Sym(1, "A", "LCMF;\nB 2 2 99999999999999999999999999999 0;\n") + "E\n",
       "Coordinate out of Range in A ... Can't Continue"},
      {"unended", "DS 1;\n9 A;\nLCMF;\nB 2 2 0 0;\n", "Symbol A is not Ended ... Can't Continue"},
      {"no E", Sym(1, "A", "LCMF;\nB 2 2 0 0;\n") + "C 1;\n", "CIF File Ends before its End Command ... Can't Continue"},
      {"reserved name", Sym(1, "A", "") + Sym(2, "CON", "") + "E\n",
       "Symbol Name \"CON\" can't be a Cell Name ... Can't Continue"},
      {"no layers", "(nothing);\n" + Sym(1, "A", "") + "E\n", "Layer Info is Incorrect or Missing"},
  };
  for (const Case& c : cases) {
    InRun run;
    std::string cif = c.cif;
    // All but the "no layers" case get the layer map, so each stops at its own fault rather than
    // at missing layers.
    if (std::string(c.name) != "no layers") cif = kLayers + cif;
    EXPECT_EQ(run.Go(cif), 0) << c.name;
    // On failure the first message is shown to tell which stop was reached.
    EXPECT_TRUE(Said(*run.host, c.message)) << c.name << ": " << (run.host->messages.empty() ? "" : run.host->messages[0].text);
    EXPECT_TRUE(Said(*run.host, "Aborted ... Files may be Incomplete")) << c.name;
    // The cell A is the one every case defines, and an aborted run must not leave its file.
    EXPECT_FALSE(ReadCell("A").exists) << c.name << ": a failed run leaves no cell";
  }
}

// S1 to S25 each call the one before, so S25 sits 25 levels deep, one past the 24 the message
// names.
TEST(CifInRun, DeepHierarchyStopsPastTheTopRank) {
  InRun run;
  std::string cif = kLayers;
  for (int i = 1; i <= 25; ++i) cif += Sym(i, ("S" + std::to_string(i)).c_str(), i > 1 ? "C " + std::to_string(i - 1) + ";\n" : "");
  EXPECT_EQ(run.Go(cif + "E\n"), 0);
  EXPECT_TRUE(Said(*run.host, "Symbol S25 is Nested Deeper than 24 Levels ... Can't Continue"));
}

// Expected closing when objects were skipped and one cell was written.
const char* kSkipped = "??? Some Objects were Skipped ... Files may be Incomplete\n\n1 TLC Files Made";

// A box before the first DS and a polygon after the last DF are both outside symbols, so 2 are
// counted and the run returns 0. A keeps its own box, "B 2 2 0 0", as -1 -1 1 1.
TEST(CifInRun, OutsideGeometryIsNoted) {
  InRun run;
  EXPECT_EQ(run.Go(std::string(kLayers) + "LCMF;\nB 2 2 0 0;\n" + Sym(1, "A", "LCMF;\nB 2 2 0 0;\n") + "P 0 0 1 1 1 0;\nE\n"),
            0);
  EXPECT_TRUE(Said(*run.host, kSkipped));
  EXPECT_EQ(ReadCell("A").recs, (std::vector<std::string>{"B 1 -1 -1 1 1"}));
  EXPECT_NE(ReadText("CifIn.log").find("2 Objects outside Symbol Definitions"), std::string::npos);
}

// The run returns 0 and must not claim completion when the cell file's path is taken by a folder.
TEST(CifInRun, UnwritableCellIsNeverCompleted) {
  InRun run;
  SatMkdir(".\\Cif_files\\");
  SatMkdir(".\\Cif_files\\A.tlc\\");  // a folder where the cell file would go
  EXPECT_EQ(run.Go(std::string(kLayers) + Sym(1, "A", "") + "E\n"), 0);
  EXPECT_TRUE(Said(*run.host, "Unable to Write A.tlc File ... Can't Continue"));
  EXPECT_FALSE(Said(*run.host, "Completed ... 1 TLC Files Made\n\nUse Import to Register Cells in Drawing"));
}

// The writer's output read back: the same cells, ranks, calls and texts, and
// per layer the same ground.
TEST(CifRoundTrip, HierarchyComesBack) {
  WorkDir dir;
  HostRecord& host = HostRecordInstall();
  std::string calls;
  // Eight calls of LEAF, one per orientation 0..7, each at x 1000×o, y 50.
  for (int o = 0; o < 8; ++o) calls += "<C>\nLEAF\n" + std::to_string(o) + " " + std::to_string(1000 * o) + " 50 0\n</C>\n";
  WriteText("TOP.tlc", TlcCell("TOP", 3,
                               "<L>\n2\nCMF 1\nCPG 2\n</L>\n<C>\nMID\n0 0 0 0\n</C>\n<B>\n1 0 0 20 10\n</B>\n"
                               "<B>\n2 0 0 5 3\n</B>\n<T>\n2 105 2 3\n1200 -300\n<![CDATA[IN; PUT]]>\n</T>\n",
                               100));
  WriteText("MID.tlc", TlcCell("MID", 2, calls + "<P>\n1 -10 3\n0 0 100 0 100 100\n</P>\n"
                                                 "<P>\n1 10 3\n0 200 100 200 100 300\n</P>\n"
                                                 "<P>\n2 0 5\n0 0 10 0 10 10 0 10 0 0\n</P>\n", 100));
  WriteText("LEAF.tlc", TlcCell("LEAF", 1, "<B>\n1 -11 -10 10 10\n</B>\n", 100));
  WriteText("TOP.cif", "(LAYER 1 CIF= CMF);\n(LAYER 2 CIF= CPG);\n");
  {
    // Scoped so the writer's state is gone before the reader runs on TOP.cif.
    OwnState<CifOutState, CifOutReset> out;
    snprintf(out.st->val[CK_TFN], CIFOUT_VALLEN, "TOP.tlc");
    snprintf(out.st->val[CK_LTX], CIFOUT_VALLEN, "Y");
    CifOutSetupApply(out.st, 0);
    ASSERT_EQ(CifOutGo(out.st), 1);
  }
  {
    InState in;
    snprintf(in.st->val[CI_CFN], CIFIN_VALLEN, "TOP.cif");
    // The reader's template names the fields in the order it expects them after "99", so the text
    // comes back with layer 2, size 105, orientation 2 and orientation 3 in the record.
    snprintf(in.st->val[CI_TMP], CIFIN_VALLEN, "99 <layer> <size> <orien> <x> <y> <text>");
    // P2B on brings MID's closed five-point CPG polygon back as "B 2 0 0 10 10".
    snprintf(in.st->val[CI_P2B], CIFIN_VALLEN, "Y");
    CifInSetupApply(in.st, 0);
    ASSERT_EQ(CifInGo(in.st), 1);
  }
  Cell top = ReadCell("TOP"), mid = ReadCell("MID"), leaf = ReadCell("LEAF");
  EXPECT_EQ(top.rank, 3);
  EXPECT_EQ(mid.rank, 2);
  EXPECT_EQ(leaf.rank, 1);
  // The odd box went out as its exact corners and came back a box.
  EXPECT_EQ(top.recs, (std::vector<std::string>{"B 1 0 0 20 10", "B 2 0 0 5 3", "T 2 105 2 3 1200 -300 IN; PUT",
                                                "C MID 0 0 0 0"}));
  // Flush ends come back as ends reaching beyond end points pulled in by
  // half the width: the same ground.
  std::vector<std::string> midWant = {"P 1 -10 3 0 0 100 0 100 100", "P 1 -10 3 5 200 100 200 100 295",
                                      "B 2 0 0 10 10"};
  // Trace of the flush wire: width 10 from (0,200) to (100,300) comes back with width -10 and ends
  // pulled in by 5, so (5,200) to (100,295).
  for (int o = 0; o < 8; ++o) midWant.push_back("C LEAF " + std::to_string(o) + " " + std::to_string(1000 * o) + " 50 0");
  EXPECT_EQ(mid.recs, midWant);
  EXPECT_EQ(leaf.recs, (std::vector<std::string>{"B 1 -11 -10 10 10"}));
  // Removed here since no InRun owns this record; the cast only marks host as used.
  HostRecordRemove();
  (void)host;
}

}  // namespace

namespace {

TEST(CifInRun, WhatIsLeftOutIsCounted) {
  // This template has no layer field, so the cut text lands on the default layer, as in the
  // incomplete-run cases above.
  InRun run;
  snprintf(run.st->val[CI_TMP], CIFIN_VALLEN, "94 <x> <y> <text>");
  std::string body = "LCMF;\nR 10 0 0;\nR 4 5 5;\nC 2 R 1 1 T 3 4;\n94 0 0 " + std::string(65, 'B') + ";\n";
  // Flashes left out and a placement left unturned: the cells are kept but
  // the run does not call itself complete.
  EXPECT_EQ(run.Go(std::string(kLayers) + "(LAYER 12 CIF= LONGNAME123);\n" + Sym(2, "LEAF", "") +
                   Sym(1, "TOP", body) + "E\n"),
            0);
  // Both LEAF and TOP are written, yet the skipped flashes and the unturned call make the run
  // return 0.
  EXPECT_TRUE(Said(*run.host, "??? Some Objects were Skipped ... Files may be Incomplete\n\n2 TLC Files Made"));
  std::string log = ReadText("CifIn.log");
  for (const char* note : {"2 Round Flashes were Skipped", "1 Rotations off the Axes were Left Out",
                           "1 Texts were Cut to 64 Characters"})
    EXPECT_NE(log.find(note), std::string::npos) << note;
  Cell top = ReadCell("TOP");
  // Both round flashes gave no records, so the call is TOP's first record.
  EXPECT_EQ(top.recs[0], "C LEAF 0 3 4 0");  // placed, unturned
  // A cell file's layer names hold eight characters.
  EXPECT_NE(top.layers.find(" LONGNAME 12"), std::string::npos) << top.layers;
}

}  // namespace

namespace {

// The file cut at every line end and in the middle of every line: no cut
// before the E command ends in success, and no cell gets a record the whole
// file does not give it.
TEST(CifInRun, CutAtEveryLine) {
  // The LEAF polygon is split across a line, and TOP holds a quoted text and two calls of LEAF.
  // rfind finds the final "E", so the position passed is just past the end command, before which
  // no cut may succeed.
  std::string cif = std::string(kLayers) + "(#1 LEAF);\n(#2 TOP);\n" +
                    Sym(1, "LEAF", "LCMF;\nB 20 10 10 5;\nP 0 0 100 0\n 100 100 0 100;\nW 4 0 0 200 0 200 200;\n") +
                    Sym(2, "TOP", "LCPG;\nB 40 40 1000 1000;\n94 \"A B\" 10 20 CPG;\nC 1 T 5 5;\nC 1 MY R 0 1 T 100 0;\n") +
                    "C 2;\nE\n";
  CutSweep(cif, cif.rfind('E') + 1, [](const std::string& text, std::vector<Cell>* cells) {
    // A new InRun per cut text, so each run gets a fresh folder and host record; Go's result goes
    // back to CutSweep to judge.
    InRun run;
    int r = run.Go(text);
    // Both cells are read even when absent, so CutSweep also sees which files a cut run left.
    for (const char* n : {"TOP", "LEAF"}) cells->push_back(ReadCell(n));
    return r;
  });
}

}  // namespace
