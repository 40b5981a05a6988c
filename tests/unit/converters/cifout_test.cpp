/*
 * Unit tests for the CIF writer. They cover scale choice and coordinate scaling, text template
 * expansion, the remembered template list and setup completion, then whole runs that turn small
 * .tlc cell files into a CIF file. OutRun owns the writer state, a work directory and a recording
 * host, and pins the clock. Its Go writes the layer rows, applies setup, parses the layer
 * selection and converts, in that order. Checks go through the written text cut into lines or into
 * one symbol's DS…DF block, the log file and the host's recorded messages.
 */
#include "cifout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convtest.h"
#include "host.h"
#include "host_record.h"

namespace {

using OutState = OwnState<CifOutState, CifOutReset>;

// True only when some recorded host message matches the text exactly; SaidPart below accepts any
// message that contains it.
bool Said(const HostRecord& h, const std::string& text) {
  for (const auto& m : h.messages)
    if (m.text == text) return true;
  return false;
}

bool SaidPart(const HostRecord& h, const std::string& text) {
  for (const auto& m : h.messages)
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

// Lines of the written file between the symbol's DS and DF.
std::vector<std::string> Lines(const std::string& text) {
  // Splits on '\n' without keeping it: "A\nB\n" gives {"A","B"} because the loop ends once p
  // passes the last newline, while "A\n\nB" keeps an empty middle line.
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

std::vector<std::string> Symbol(const std::string& text, int n) {
  std::vector<std::string> all = Lines(text), out;
  // The trailing space keeps "DS#3 " from matching the start of "DS#30".
  std::string head = "DS#" + std::to_string(n) + " ";
  bool in = false;
  for (const auto& l : all) {
    // rfind with position 0 is a prefix test, so only a line that starts with the header opens the
    // block.
    if (l.rfind(head, 0) == 0) in = true;
    if (in) out.push_back(l);
    // Collection stops at the first "DF;" after the header; a symbol number that never appears
    // yields an empty vector.
    if (in && l == "DF;") break;
  }
  return out;
}

// Members initialise in declaration order, so st can read own.st only because own is declared
// first; the host is installed per run and removed in the destructor.
struct OutRun {
  OutState own;
  CifOutState* st = own.st;
  WorkDir dir;
  HostRecord* host = &HostRecordInstall();
  OutRun() {
    // A fixed time makes the stamp in the CIF head line the same on every run.
    st->fixedNow = 1;
    st->now.tm_year = 126;
    st->now.tm_mon = 0;
    st->now.tm_mday = 2;
    st->now.tm_hour = 10;
    snprintf(st->val[CK_TFN], CIFOUT_VALLEN, "TOP.tlc");
  }
  ~OutRun() { HostRecordRemove(); }
  // By default the layer file has the CIF file's own name, so the rows are written to TOP.cif and
  // read back before conversion replaces it; nullptr skips this so a test can point CK_LFN at
  // another file.
  int Go(const char* layers = "(LAYER 1 CIF= CMF);\n(LAYER 2 CIF= CPG);\n") {
    if (layers) WriteText("TOP.cif", layers);
    // Setup must be applied before the selection in CK_FTR is parsed and before CifOutGo reads
    // either.
    CifOutSetupApply(st, 0);
    CifOutSelParse(st, st->val[CK_FTR]);
    return CifOutGo(st);
  }
};

// In each row f equals lambda / (s * g) * d, with d the smallest power of ten that makes f whole.
// With s = 3 no d up to 10000 does, so fWhole stays 0 and d stops at 10000.
TEST(CifScale, FactorAndDenominator) {
  struct Case {
    double lambda, s, g;
    double f;
    int64_t fWhole;
    int d;
  } cases[] = {
      {1, 1000, 0.01, 1, 1, 10},
      {1, 100, 0.01, 1, 1, 1},
      {0.7, 10, 0.01, 7, 7, 1},  // 6.999999999999999 is 7
      {1, 3, 0.001, 3333333.333333333, 0, 10000},
      {2.5, 1000, 0.001, 25, 25, 10},
  };
  for (const Case& c : cases) {
    OutState own;
    own.st->lambda = c.lambda;
    own.st->s = c.s;
    own.st->g = c.g;
    ASSERT_EQ(CifScaleChoose(own.st), 1);
    EXPECT_NEAR(own.st->f, c.f, 1e-6) << c.lambda << " " << c.s;
    EXPECT_EQ(own.st->fWhole, c.fWhole) << c.lambda << " " << c.s;
    EXPECT_EQ(own.st->d, c.d) << c.lambda << " " << c.s;
  }
}

// With f = 3333333.33, 3 scales to exactly 10000000 and -1 rounds to -3333333. 1000 would give
// about 3.3e9, past 32 bits, so CifScale returns 0 and sets abort. A host is installed first so
// that message can be recorded.
TEST(CifScale, RoundsAndStopsPast32Bits) {
  OutState own;
  CifOutState* st = own.st;
  st->lambda = 1;
  st->s = 3;
  st->g = 0.001;
  CifScaleChoose(st);
  int64_t v;
  ASSERT_EQ(CifScale(st, 3, &v), 1);
  EXPECT_EQ(v, 10000000);
  ASSERT_EQ(CifScale(st, -1, &v), 1);
  EXPECT_EQ(v, -3333333);
  HostRecord& host = HostRecordInstall();
  EXPECT_EQ(CifScale(st, 1000, &v), 0);  // 3.3e9
  EXPECT_EQ(st->abort, 1);
  EXPECT_TRUE(SaidPart(host, "exceeds 32 Bits"));
  HostRecordRemove();
}

// With f = 1, x and y pass through unchanged. Layer 3 has a row named CMF, so <lname> expands;
// layer 4 has none, so <lname> is dropped.
TEST(CifTemplates, Expansion) {
  OutState own;
  CifOutState* st = own.st;
  st->nCif = 2;
  st->cif[0] = CifLayerRow{3, "CMF"};
  st->cif[1] = CifLayerRow{3, "OTHER"};
  st->fWhole = 1;
  st->f = 1;
  st->symLayer = 1;
  struct Case {
    const char* tmpl;
    const char* text;
    int lyr;
    const char* want;
  } cases[] = {
      {"94 <text> <x> <y> <lname>", "INPUT", 3, "94 INPUT 1200 -300 CMF;\n"},
      // Texts other readers could not take plain go between double quotes.
      {"94 <text> <x> <y> <lname>", "IN;PUT", 4, "94 \"IN;PUT\" 1200 -300;\n"},
      {"94 <x> <y> <text>", "A B  C", 3, "94 1200 -300 \"A B  C\";\n"},
      {"94 <text> <x> <y> <lname>", "VDD A", 3, "94 \"VDD A\" 1200 -300 CMF;\n"},
      {"94 <text> <x> <y> <lname>", "say \"hi\"", 3, "94 \"say \\\"hi\\\"\" 1200 -300 CMF;\n"},
      {"94 <text> <x> <y> <lname>", "'lead", 3, "94 \"'lead\" 1200 -300 CMF;\n"},
      {"94 <text> <x> <y> <lname>", "a\\b c", 3, "94 \"a\\\\b c\" 1200 -300 CMF;\n"},
      {"94 <text> <x> <y> <lname>", "tab\there", 3, "94 \"tab\there\" 1200 -300 CMF;\n"},
      {"94 <text> <x> <y> <lname>", "", 3, "94 \"\" 1200 -300 CMF;\n"},
      // Anything else stays as it always was written.
      {"94 <text> <x> <y> <lname>", "a\\b(c)#-1", 3, "94 a\\b(c)#-1 1200 -300 CMF;\n"},
      {"99 <LAYER> <size> <orien> <x> <y> <text>", "T", 3, "99 3 750 5 1200 -300 T;\n"},
      // Readers pass over extensions other than 94 up to their first ';'.
      {"99 <layer> <size> <orien> <x> <y> <text>", "a;b c", 3, "99 3 750 5 1200 -300 \"a\\073b c\";\n"},
      {"95 fixed <text>", "T", 3, "95 fixed T;\n"},
      {"94 <x>", "T", 3, ""},  // seven characters or fewer
      {"94", "T", 3, ""},
      {"94 <verylongtoken> <text>", "T", 3, "94 <verylongtoken> T;\n"},
  };
  // Texts with ';', spaces, quotes, a leading quote, a tab or nothing are quoted, with backslash
  // and quote escaped inside. In non-94 extensions a ';' is written as the escape shown. Templates
  // of seven characters or fewer write nothing, and an unknown token is copied as it stands.
  for (const Case& c : cases) {
    CnvText t{};
    t.lyr = c.lyr;
    t.size = 750;
    t.o = 5;
    t.x = 1200;
    t.y = -300;
    snprintf(t.text, sizeof t.text, "%s", c.text);
    char out[600];
    int wrote = CifTextExpand(st, c.tmpl, &t, out, sizeof out);
    // The return is 1 exactly when the expected output is non-empty.
    EXPECT_EQ(wrote, c.want[0] != 0) << c.tmpl;
    EXPECT_STREQ(out, c.want) << c.tmpl;
  }
  // A 94 in a symbol without a layer is passed over by other readers too.
  st->symLayer = 0;
  CnvText t{};
  t.lyr = 3;
  snprintf(t.text, sizeof t.text, "a;b");
  char out[200];
  CifTextExpand(st, "94 <text> <x> <y>", &t, out, sizeof out);
  EXPECT_STREQ(out, "94 \"a\\073b\" 0 0;\n");
  char tok[CIFOUT_TOKENS][CIFOUT_VALLEN];
  // Ten tokens are accepted and counted; an eleventh makes the split fail with -1.
  EXPECT_EQ(CifTemplateTokens("1 2 3 4 5 6 7 8 9 10", tok, CIFOUT_TOKENS), 10);
  EXPECT_EQ(CifTemplateTokens("1 2 3 4 5 6 7 8 9 10 11", tok, CIFOUT_TOKENS), -1);
}

// The list holds five entries, newest first. A sixth push drops the oldest. Pushing "93 <TEXT>"
// replaces "93 <text>", so matching ignores case and the new spelling is the one kept.
TEST(CifTemplates, RememberedList) {
  OutState own;
  CifOutState* st = own.st;
  for (const char* t : {"91 <text>", "92 <text>", "93 <text>", "94 <text>", "95 <text>"}) CifTemplatePush(st, t);
  EXPECT_STREQ(st->templates[0], "95 <text>");
  EXPECT_STREQ(st->templates[4], "91 <text>");
  CifTemplatePush(st, "96 <text>");  // a sixth drops the oldest
  EXPECT_STREQ(st->templates[0], "96 <text>");
  EXPECT_STREQ(st->templates[4], "92 <text>");
  CifTemplatePush(st, "93 <TEXT>");  // a listed one only moves to the front
  const char* want[] = {"93 <TEXT>", "96 <text>", "95 <text>", "94 <text>", "92 <text>"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(st->templates[i], want[i]) << i;
}

// Setup fills in or corrects values: each part of the main path is capitalised and .cif replaces
// .tlc for both the CIF and the layer file. "A4" at the template's start becomes "94", an empty
// UEC becomes "9", a lambda of -500 becomes 100, and the log gets its default name.
TEST(CifSetup, Completion) {
  OutState own;
  CifOutState* st = own.st;
  snprintf(st->val[CK_TFN], CIFOUT_VALLEN, "c:\\chips\\top.tlc");
  snprintf(st->val[CK_TMP], CIFOUT_VALLEN, "A4 <text>");
  st->val[CK_UEC][0] = 0;
  snprintf(st->val[CK_LAM], CIFOUT_VALLEN, "-500");
  CifOutSetupApply(st, 0);
  EXPECT_STREQ(st->val[CK_CFN], "C:\\Chips\\Top.cif");
  EXPECT_STREQ(st->val[CK_LFN], "C:\\Chips\\Top.cif");
  EXPECT_STREQ(st->val[CK_TMP], "94 <text>");
  EXPECT_STREQ(st->val[CK_UEC], "9");
  EXPECT_STREQ(st->val[CK_LAM], "100");
  EXPECT_STREQ(st->val[CK_WR2], "CifOut.log");
  // An emptied template falls back to CifDefaultTemplate on the next apply.
  st->val[CK_TMP][0] = 0;
  CifOutSetupApply(st, 0);
  EXPECT_STREQ(st->val[CK_TMP], CifDefaultTemplate);
}

// A small hierarchy: TOP calls MID (twice, turned) and INV; MID calls INV.
void Hierarchy() {
  std::string calls;
  // Eight INV calls, one per orientation 0..7, spaced 100 apart in x so each expected C line can
  // be matched to its orientation.
  for (int o = 0; o < 8; ++o) calls += "<C>\nINV\n" + std::to_string(o) + " " + std::to_string(100 * o) + " 0 0\n</C>\n";
  // TOP's layer 7 box and layer 3 text have no layer row: the box is not written, and the text
  // loses its <lname>.
  WriteText("TOP.tlc", TlcCell("TOP", 3,
                               "<C>\nMID\n0 0 0 0\n</C>\n<B>\n1 0 0 20 10\n</B>\n<B>\n2 0 0 5 4\n</B>\n"
                               "<T>\n3 1000 3 0\n1200 -300\n<![CDATA[IN;PUT]]>\n</T>\n<B>\n7 0 0 10 10\n</B>\n",
                               100));
  WriteText("MID.tlc", TlcCell("MID", 2, calls + "<P>\n1 10 3\n0 0 100 0 100 100\n</P>\n"
                                                 "<P>\n1 -10 2\n0 0 100 0\n</P>\n<P>\n2 0 5\n0 0 10 0 10 10 0 10 0 0\n</P>\n",
                               100));
  WriteText("INV.tlc", TlcCell("INV", 1, "<B>\n1 -10 -10 10 10\n</B>\n", 100));
}

// Symbols are numbered from the lowest rank up: INV is #1, MID #2, TOP #3. Boxes are given by
// corners, so 0 0 20 10 becomes "B 20 10 10 5". A path of width 10 has each end pulled in by 5. A
// path of width -10 is written at width 10 with its points as given, and is noted in the log.
// Orientations 0..7 give the eight R/MY forms shown.
TEST(CifOutRun, WritesTheHierarchy) {
  OutRun run;
  Hierarchy();
  ASSERT_EQ(run.Go(), 1);
  std::string cif = ReadText("TOP.cif");
  auto lines = Lines(cif);
  EXPECT_EQ(lines[0], "(CIF file of TOP.tlc made by CIFOUT  01/02/26  10:00:00);");
  EXPECT_EQ(lines[1], "(CIF Grid= 0.01um  Lambda= 1);");
  EXPECT_EQ(lines[3], "(LAYER 1 CIF= CMF);");
  EXPECT_EQ(lines[4], "(LAYER 2 CIF= CPG);");
  EXPECT_EQ(lines[6], "(#1 INV);");
  EXPECT_EQ(lines[7], "(#2 MID);");
  EXPECT_EQ(lines[8], "(#3 TOP);");
  EXPECT_EQ(Symbol(cif, 1), (std::vector<std::string>{"DS#1 1/1;", "9 INV;", "LCMF;", "B 20 20 0 0;", "DF;"}));
  EXPECT_EQ(Symbol(cif, 2),
            (std::vector<std::string>{"DS#2 1/1;", "9 MID;", "LCMF;", "W 10 5 0 100 0 100 95;", "W 10 0 0 100 0;",
                                      "LCPG;", "P 0 0 10 0 10 10 0 10 0 0;", "C 1 T 0 0;", "C 1 R 0 1 T 100 0;",
                                      "C 1 R -1 0 T 200 0;", "C 1 R 0 -1 T 300 0;", "C 1 MY T 400 0;",
                                      "C 1 MY R 0 1 T 500 0;", "C 1 MY R -1 0 T 600 0;", "C 1 MY R 0 -1 T 700 0;",
                                      "DF;"}));
  // The odd box (5 long) can't be centred on the grid: its exact corners.
  EXPECT_EQ(Symbol(cif, 3), (std::vector<std::string>{"DS#3 1/1;", "9 TOP;", "LCMF;", "B 20 10 10 5;", "LCPG;",
                                                      "P 0 0 5 0 5 4 0 4 0 0;", "94 \"IN;PUT\" 1200 -300;",
                                                      "C 2 T 0 0;", "DF;"}));
  // The file ends by calling the top symbol and then E.
  EXPECT_EQ(cif.substr(cif.size() - 7), "C#3;\nE\n");
  EXPECT_TRUE(Said(*run.host, "Completed ... " + std::to_string(cif.size()) + " Bytes in CIF File"));
  // The byte count kept in the writer matches the file size, and the completion message reports
  // the same number.
  EXPECT_EQ(run.st->w.bytes, (int64_t)cif.size());
  std::string log = ReadText("CifOut.log");
  EXPECT_NE(log.find("Path Ends Extended at X=0 Y=0 L=1 in MID"), std::string::npos);
  EXPECT_FALSE(SaidPart(*run.host, "Can't Center Box"));
}

// For each case only symbol 1 is compared, with TOP.cif written from the rows in LAY.cif. "2-5"
// selects layers 2 to 5 and leaves out layer 1. B2P turns a box into a closed five-point polygon.
// CG1 "N" switches to grid .001, which multiplies coordinates by ten.
TEST(CifOutRun, LayerRowsAndOptions) {
  struct Case {
    const char* name;
    const char* layers;
    std::vector<std::pair<int, const char*>> keys;
    std::vector<std::string> inv;  // symbol 1
  } cases[] = {
      {"two rows for one layer write it twice", "(LAYER 1 CIF= CMF);(LAYER 1 CIF= CM2);", {},
       {"DS#1 1/1;", "9 INV;", "LCMF;", "B 20 20 0 0;", "LCM2;", "B 20 20 0 0;", "DF;"}},
      {"a layer without a row is not written", "(LAYER 2 CIF= CPG);", {}, {"DS#1 1/1;", "9 INV;", "DF;"}},
      {"an unselected layer is not written", "(LAYER 1 CIF= CMF);", {{CK_FTR, "2-5"}}, {"DS#1 1/1;", "9 INV;", "DF;"}},
      {"boxes to polygons", "(LAYER 1 CIF= CMF);", {{CK_B2P, "Y"}},
       {"DS#1 1/1;", "9 INV;", "LCMF;", "P -10 -10 10 -10 10 10 -10 10 -10 -10;", "DF;"}},
      {"grid .001 scales by ten", "(LAYER 1 CIF= CMF);", {{CK_CG1, "N"}},
       {"DS#1 1/1;", "9 INV;", "LCMF;", "B 200 200 0 0;", "DF;"}},
  };
  for (const Case& c : cases) {
    OutRun run;
    Hierarchy();
    for (auto& k : c.keys) snprintf(run.st->val[k.first], CIFOUT_VALLEN, "%s", k.second);
    WriteText("LAY.cif", c.layers);
    snprintf(run.st->val[CK_LFN], CIFOUT_VALLEN, "LAY.cif");
    ASSERT_EQ(run.Go(nullptr), 1) << c.name << ": " << (run.host->messages.empty() ? "" : run.host->messages[0].text);
    std::string cif = ReadText("TOP.cif");
    EXPECT_EQ(Symbol(cif, 1), c.inv) << c.name;
    // Every row goes to the head, selected or not.
    EXPECT_NE(cif.find(std::string(c.layers).substr(0, 17)), std::string::npos) << c.name;
  }
}

// With P2P, a width-10 path becomes its outline with the ends as given, and a width -10 path
// becomes its outline extended by 5 at each end.
TEST(CifOutRun, PathsAsPolygonsAndFoldingEnds) {
  OutRun run;
  WriteText("TOP.tlc", TlcCell("TOP", 1,
                               "<P>\n1 10 2\n0 0 100 0\n</P>\n"   // becomes its outline with p2p
                               "<P>\n1 -10 2\n0 0 100 0\n</P>\n",
                               100));
  snprintf(run.st->val[CK_P2P], CIFOUT_VALLEN, "Y");
  ASSERT_EQ(run.Go("(LAYER 1 CIF= CMF);"), 1);
  EXPECT_EQ(Symbol(ReadText("TOP.cif"), 1),
            (std::vector<std::string>{"DS#1 1/1;", "9 TOP;", "LCMF;", "P 0 -5 0 5 100 5 100 -5 0 -5;",
                                      "P -5 -5 -5 5 105 5 105 -5 -5 -5;", "DF;"}));

  // Pulling in 10 at each end of a 15-long path would cross the ends. Even without P2P it is
  // written as an outline over its full length and noted in the log.
  OutRun fold;
  WriteText("TOP.tlc", TlcCell("TOP", 1, "<P>\n1 20 2\n0 0 15 0\n</P>\n", 100));
  ASSERT_EQ(fold.Go("(LAYER 1 CIF= CMF);"), 1);
  EXPECT_EQ(Symbol(ReadText("TOP.cif"), 1),
            (std::vector<std::string>{"DS#1 1/1;", "9 TOP;", "LCMF;", "P 0 -10 0 10 15 10 15 -10 0 -10;", "DF;"}));
  EXPECT_NE(ReadText("CifOut.log").find("Questionable Path End"), std::string::npos);
}

// Eight points are written six pairs to a line, with the rest on an indented continuation line.
// That makes six lines: DS, 9, L, two polygon lines and DF.
TEST(CifOutRun, LongPolygonsWrapSixPointsToALine) {
  OutRun run;
  std::string pts;
  for (int i = 0; i < 7; ++i) pts += std::to_string(i) + " " + std::to_string(i * i) + " ";
  pts += "0 0";
  WriteText("TOP.tlc", TlcCell("TOP", 1, "<P>\n1 0 8\n" + pts + "\n</P>\n", 100));
  ASSERT_EQ(run.Go("(LAYER 1 CIF= CMF);"), 1);
  auto sym = Symbol(ReadText("TOP.cif"), 1);
  ASSERT_EQ(sym.size(), 6u);
  EXPECT_EQ(sym[3], "P 0 0 1 1 2 4 3 9 4 16 5 25");
  EXPECT_EQ(sym[4], "  6 36 0 0;");
}

// With grid .001 at s = 3, d is 10000, hence "1/10000". The 0..1 box becomes 3333333 wide with
// centre 1666667 (rounded from 1666666.67). Only that box asks the question, and the single queued
// IDOK answers it.
TEST(CifOutRun, CentringNeedsAQuestionOnlyWhereCornersCannotBeExact) {
  OutRun run;
  // s = 3 at grid .001: f = 3333333.33..; a box 0..3 is exactly 0..10000000
  // but the box 0..1 has no exact corner.
  WriteText("TOP.tlc", TlcCell("TOP", 1, "<B>\n1 0 0 3 3\n</B>\n<B>\n1 0 0 1 1\n</B>\n", 3));
  snprintf(run.st->val[CK_CG1], CIFOUT_VALLEN, "N");
  run.host->answers.push_back(HOST_IDOK);
  ASSERT_EQ(run.Go("(LAYER 1 CIF= CMF);"), 1);
  auto sym = Symbol(ReadText("TOP.cif"), 1);
  EXPECT_EQ(sym[0], "DS#1 1/10000;");
  EXPECT_EQ(sym[3], "B 10000000 10000000 5000000 5000000;");
  EXPECT_EQ(sym[4], "B 3333333 3333333 1666667 1666667;");
  int asked = 0;
  for (auto& m : run.host->messages)
    if (m.text == "Can't Center Box at X=0 Y=0 L=1 in TOP\n\nContinue or Cancel Conversion?") ++asked;
  EXPECT_EQ(asked, 1);
}

// Each case must return 0, report its own message and the abort line, never report completion, and
// leave neither TOP.cif nor TOP.cif.tmp with any content.
TEST(CifOutRun, FailuresAreNeverCompleted) {
  struct Case {
    const char* name;
    std::string top;
    const char* layers;
    const char* cifPath;
    const char* tmpl;
    const char* message;
  } cases[] = {
      {"missing main", "", "(LAYER 1 CIF= A);", nullptr, nullptr, "Main TLC File is Missing ... Can't Continue"},
      {"no scale", TlcCell("TOP", 1, "", 0), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "TLC Scale is Missing ... Can't Continue"},
      {"missing cell", TlcCell("TOP", 2, "<C>\nSUB\n0 0 0 0\n</C>\n"), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "SUB.tlc File is Missing ... Can't Continue"},
      {"rank", TlcCell("TOP", 25, ""), "(LAYER 1 CIF= A);", nullptr, nullptr, "TOP Rank is Incorrect ... Can't Continue"},
      {"no layer rows", TlcCell("TOP", 1, ""), "(nothing);", nullptr, nullptr,
       "CIF Layer File is Incorrect or Missing ... Can't Continue"},
      {"unwritable", TlcCell("TOP", 1, ""), "(LAYER 1 CIF= A);", "nofolder/TOP.cif", nullptr,
       "Unable to Write CIF File ... Can't Continue"},
      {"bad box", TlcCell("TOP", 1, "<B>\n1 0 0\n</B>\n"), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "Box Record Read Error ... Can't Continue"},
      {"too far", TlcCell("TOP", 1, "<B>\n1 0 0 2000000000 10\n</B>\n", 1), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "Coordinate exceeds 32 Bits in CIF File ... Can't Continue"},
      {"template", TlcCell("TOP", 1, ""), "(LAYER 1 CIF= A);", nullptr, "94 1 2 3 4 5 6 7 8 9 10",
       "Too Many Tokens in Text Template ... Can't Continue"},
      {"outside path", TlcCell("TOP", 2, "<C>\n..\\SUB\n0 0 0 0\n</C>\n"), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "Incorrect Cell Name \"..\\SUB\" in TOP.tlc ... Can't Continue"},
      {"cut short", [] {
         std::string t = TlcCell("TOP", 1, "<B>\n1 0 0 5 5\n</B>\n<B>\n1 0 0 6 6\n</B>\n");
         return t.substr(0, t.size() - 7);  // no "</TLC>"
       }(),
       "(LAYER 1 CIF= A);", nullptr, nullptr, "TOP.tlc is Incomplete ... Records are Missing"},
      {"placing itself", TlcCell("TOP", 2, "<C>\nTOP\n0 0 0 0\n</C>\n"), "(LAYER 1 CIF= A);", nullptr, nullptr,
       "Cell TOP Places Itself (TOP in TOP) ... Can't Continue"},
  };
  for (const Case& c : cases) {
    OutRun run;
    if (!c.top.empty()) WriteText("TOP.tlc", c.top);
    WriteText("LAY.cif", c.layers);
    snprintf(run.st->val[CK_LFN], CIFOUT_VALLEN, "LAY.cif");
    if (c.cifPath) snprintf(run.st->val[CK_CFN], CIFOUT_VALLEN, "%s", c.cifPath);
    if (c.tmpl) snprintf(run.st->val[CK_TMP], CIFOUT_VALLEN, "%s", c.tmpl);
    EXPECT_EQ(run.Go(nullptr), 0) << c.name;
    EXPECT_TRUE(Said(*run.host, c.message)) << c.name << ": " << (run.host->messages.empty() ? "" : run.host->messages[0].text);
    EXPECT_TRUE(Said(*run.host, "Aborted ... Files may be Incomplete")) << c.name;
    EXPECT_FALSE(SaidPart(*run.host, "Completed")) << c.name;
    EXPECT_TRUE(ReadText("TOP.cif").empty()) << c.name << ": nothing half-written is left";
    EXPECT_TRUE(ReadText("TOP.cif.tmp").empty()) << c.name;
  }
}

// A failing run leaves the CIF file that was already there untouched.
TEST(CifOutRun, AFailedRunKeepsTheOldFile) {
  OutRun run;
  WriteText("TOP.cif", "old");
  WriteText("LAY.cif", "(LAYER 1 CIF= A);");
  WriteText("TOP.tlc", TlcCell("TOP", 1, "<B>\n1 0 0\n</B>\n"));
  snprintf(run.st->val[CK_LFN], CIFOUT_VALLEN, "LAY.cif");
  EXPECT_EQ(run.Go(nullptr), 0);
  EXPECT_EQ(ReadText("TOP.cif"), "old");
}

}  // namespace

namespace {

// Placing CIFOUT_MAXCELLS distinct cells from TOP must stop the run with the cell-limit message.
TEST(CifOutRun, BoundsStopOrAreNoted) {
  {
    OutRun run;
    std::string refs;
    for (int i = 0; i < CIFOUT_MAXCELLS; ++i) refs += "<C>\nC" + std::to_string(i) + "\n0 0 0 0\n</C>\n";
    WriteText("TOP.tlc", TlcCell("TOP", 2, refs));
    for (int i = 0; i < CIFOUT_MAXCELLS; ++i) WriteText("C" + std::to_string(i) + ".tlc", TlcCell("C", 1, ""));
    EXPECT_EQ(run.Go(), 0);
    EXPECT_TRUE(Said(*run.host, "Too Many Cells (Max 8190) ... Can't Continue"));
  }
  {
    // Rows past the table's 256 are noted and left out; the run goes on.
    OutRun run;
    // 258 rows cycle layers 1..256 and then 1 and 2 again. Rows N256 and N257 are the two past the
    // table: they are left out and noted in the log, and the run still completes.
    WriteText("TOP.tlc", TlcCell("TOP", 1, "<B>\n1 0 0 20 10\n</B>\n", 100));
    std::string rows;
    for (int i = 0; i < 258; ++i) rows += "(LAYER " + std::to_string(1 + i % 256) + " CIF= N" + std::to_string(i) + ");\n";
    ASSERT_EQ(run.Go(rows.c_str()), 1);
    EXPECT_NE(ReadText("CifOut.log").find("2 Layers past 256 in the CIF Layer File are Ignored"), std::string::npos);
    std::string cif = ReadText("TOP.cif");
    EXPECT_NE(cif.find("(LAYER 256 CIF= N255);"), std::string::npos);
    EXPECT_EQ(cif.find("CIF= N256"), std::string::npos);
  }
}

}  // namespace
