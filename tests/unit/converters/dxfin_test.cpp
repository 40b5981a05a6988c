/*
 * Tests a DXF importer that turns a DXF file into cell files and host messages, plus its geometry
 * helpers on their own. The helpers at the top build DXF text from "code\nvalue\n" groups: header,
 * layer table, blocks, entities, polylines and inserts. DxfRun writes that text as IN.dxf in a
 * fresh folder and runs the calls in the order the importer needs: DxfInSetupApply,
 * DxfInLayerScan, layer mapping through DxfInLayersTake, then DxfInGo. The tests then read the
 * .tlc files under out/, the recorded host messages and DxfIn.log. Calling Go before a scan is
 * refused, and one test checks that.
 */
#include "dxfin.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "convtest.h"
#include "host.h"
#include "host_record.h"
#include "satutil.h"
#include "small_fs.h"

namespace {

using DxfState = OwnState<DxfInState, DxfInReset>;

// Needs an exact match against one recorded host message; a message that only starts with the text
// does not count.
bool Said(const HostRecord& h, const std::string& text) {
  for (const auto& m : h.messages)
    if (m.text == text) return true;
  return false;
}

// rfind with position 0 can only match at the start, so this is a prefix test that never scans the
// rest of the message.
bool SaidStart(const HostRecord& h, const std::string& start) {
  for (const auto& m : h.messages)
    if (m.text.rfind(start, 0) == 0) return true;
  return false;
}

// The %d takes the number of cell files made; CompletedText fills it in, so CompletedText(2) is
// the message for TOP plus one block.
const char* kCompleted = "Completed ... %d TLC Files Made\n\nUse Import to Register Cells in Drawing";

std::string CompletedText(int n) {
  char t[200];
  snprintf(t, sizeof t, kCompleted, n);
  return t;
}

using Cell = CellRecs;

// A file of the cell folder, found as the tidied path names it.
std::string ReadOut(const std::string& name) { return ReadAll(SatOpen(PathFix(("out\\" + name).c_str()), "rb")); }

// Parses out/<name>.tlc into its records; the tests also read its rank, its layers string and
// whether the file exists.
Cell ReadCell(const std::string& name) { return CellRecsParse(ReadOut(name + ".tlc")); }

// A DXF file from its parts: groups as "code\nvalue\n" pairs.
std::string G(int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; }
// %.10g keeps up to ten significant digits, so 0.05 is written as "0.05", 6e8 as "600000000" and
// 1e300 in exponent form, and the reader gets the exact value the test means.
std::string G(int code, double v) {
  char t[64];
  snprintf(t, sizeof t, "%.10g", v);
  return G(code, std::string(t));
}

// Every layer row gets flag 0, colour 7 and CONTINUOUS; the table's own 70 group is "5" whatever
// the number of names.
std::string LayerTable(const std::vector<std::string>& names) {
  std::string s = G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER") + G(70, "5");
  for (const auto& n : names) s += G(0, "LAYER") + G(2, n) + G(70, "0") + G(62, "7") + G(6, "CONTINUOUS");
  return s + G(0, "ENDTAB") + G(0, "ENDSEC");
}

// $TEXTSIZE is the height used by TEXT entities that give no 40 group, as the "text without
// height" case relies on.
std::string Header(double textSize) {
  return G(0, "SECTION") + G(2, "HEADER") + G(9, "$ACADVER") + G(1, "AC1009") + G(9, "$TEXTSIZE") +
         G(40, textSize) + G(0, "ENDSEC");
}

std::string Blocks(const std::string& body) { return G(0, "SECTION") + G(2, "BLOCKS") + body + G(0, "ENDSEC"); }

// The base point (bx, by) becomes the cell's origin: LEAF, with base 5,5, has its vertex (0,0)
// written as -5 -5.
std::string Block(const std::string& name, const std::string& body, double bx = 0, double by = 0) {
  return G(0, "BLOCK") + G(8, "0") + G(2, name) + G(70, "0") + G(10, bx) + G(20, by) + G(30, "0") + body +
         G(0, "ENDBLK") + G(8, "0");
}

// The closing EOF group is required; a file without it ends in "DXF File Ends before its EOF".
std::string Entities(const std::string& body) {
  return G(0, "SECTION") + G(2, "ENTITIES") + body + G(0, "ENDSEC") + G(0, "EOF");
}

// The BLOCKS section is left out when blocks is empty. The default layers 0, M1 and M2 are the
// three names DxfRun::Go maps.
std::string Dxf(const std::string& entities, const std::string& blocks = "", double textSize = 2.5,
                const std::vector<std::string>& layers = {"0", "M1", "M2"}) {
  return Header(textSize) + LayerTable(layers) + (blocks.empty() ? "" : Blocks(blocks)) + Entities(entities);
}

// The bulge group 42 is written only when it is nonzero, so a plain vertex carries no bulge at
// all.
std::string Vertex(double x, double y, double bulge = 0) {
  return G(0, "VERTEX") + G(8, "M1") + G(10, x) + G(20, y) + G(30, "0") + (bulge != 0 ? G(42, bulge) : "");
}

// Width goes out as both 40 and 41 only when it is nonzero. flags becomes group 70; the tests use
// 1 for a closed polyline.
std::string Polyline(const std::vector<std::string>& vertices, double width = 0, int flags = 0,
                     const char* layer = "M1") {
  std::string s = G(0, "POLYLINE") + G(8, layer) + G(66, "1") + G(10, "0") + G(20, "0") + G(30, "0");
  if (width != 0) s += G(40, width) + G(41, width);
  if (flags) s += G(70, std::to_string(flags));
  for (const auto& v : vertices) s += v;
  return s + G(0, "SEQEND") + G(8, layer);
}

// The insert is on layer 0. more appends further groups: 41/42 scale, 50 rotation, 70/71 column
// and row counts, 44/45 spacing.
std::string Insert(const std::string& name, double x, double y, const std::string& more = "") {
  return G(0, "INSERT") + G(8, "0") + G(2, name) + G(10, x) + G(20, y) + G(30, "0") + more;
}

// Puts '\r' before each '\n', so "0\nLINE\n" becomes "0\r\nLINE\r\n". Entities runs every case
// both ways.
std::string WithCrLf(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// One conversion in a fresh folder: IN.dxf into out/, the main cell TOP,
// DXF units at scale 1 unless a test says otherwise, M1 -> 1, M2 -> 2, 0 ->
// 3.
struct DxfRun {
  // OwnState owns the importer state and resets it with DxfInReset; st points into it for the
  // whole run.
  DxfState own;
  DxfInState* st = own.st;
  WorkDir dir;
  // Installs the recorder that collects host messages; the destructor removes it again.
  HostRecord* host = &HostRecordInstall();
  // Filled by Answer, in the order the importer asks about illegal names.
  std::vector<std::string> asked;  // names NEWNAME was asked about
  // Answers handed out front first; when the list runs out, Answer refuses.
  std::vector<std::string> answers;
  // fixedNow is set to 1, IN.dxf is the input, out/ is the folder and TOP the main cell, at scale
  // 1.
  DxfRun() {
    st->fixedNow = 1;
    Set(DI_DFN, "IN.dxf");
    Set(DI_TPH, "out");
    Set(DI_TFN, "out/TOP.tlc");
    Set(DI_LSU, "1");
  }
  ~DxfRun() { HostRecordRemove(); }
  // The value is copied and cut to DXFIN_VALLEN, the size of each settings slot.
  void Set(int k, const char* v) { snprintf(st->val[k], DXFIN_VALLEN, "%s", v); }
  // Sets the cell layer number of every scanned layer whose name matches exactly, then always
  // applies the table with DxfInLayersTake, even when no name matched.
  void Map(const char* name, const char* tlc) {
    for (int i = 0; i < st->nLayers; ++i)
      if (strcmp(st->layers[i].name, name) == 0) snprintf(st->lnam[i], DXFIN_VALLEN, "%s", tlc);
    DxfInLayersTake(st);
  }
  // Returns -1 when the scan finds nothing, so DxfInGo is never reached; otherwise it returns
  // DxfInGo's result, which is 1 for a completed run and 0 for an aborted or incomplete one in
  // these tests.
  int Go(const std::string& dxf) {
    WriteText("IN.dxf", dxf);
    DxfInSetupApply(st, 0);
    if (!DxfInLayerScan(st)) return -1;
    Map("M1", "1");
    Map("M2", "2");
    Map("0", "3");
    return DxfInGo(st);
  }
};

// Answer is a plain function pointer with no context, so the running DxfRun is reached through
// this global; each test sets it before installing Answer.
DxfRun* Current;
// Records the illegal name, then returns 0 when no answers are left, which aborts the conversion.
// An empty answer returns 1 and leaves tried as proposed; any other answer is copied into tried,
// cut to DXFIN_NAMELEN characters.
int Answer(const char* illegal, char* tried) {
  Current->asked.push_back(illegal);
  if (Current->answers.empty()) return 0;
  // An empty answer takes the proposal.
  if (!Current->answers.front().empty()) snprintf(tried, DXFIN_NAMELEN + 1, "%s", Current->answers.front().c_str());
  // The used answer is dropped, so answers line up with questions in asking order.
  Current->answers.erase(Current->answers.begin());
  return 1;
}

// ---- geometry routines ----------------------------------------------------------------

TEST(DxfOrient, AnglesAndMirrors) {
  // Each row gives an angle in degrees, a flags value and the expected orientation code. 45 still
  // gives 0 and 45.01 gives 1, 315.5 wraps to 0, and -90, 450 and -630 fold into the same four
  // codes as 270, 90 and 90.
  struct Case {
    double angle;
    int flags, o;
  } cases[] = {
      {0, 0, 0},     {45, 0, 0},    {45.01, 0, 1},  {90, 0, 1},   {135, 0, 1},   {180, 0, 2},
      {225, 0, 2},   {270, 0, 3},   {315, 0, 3},    {315.5, 0, 0}, {-90, 0, 3},  {450, 0, 1},
      {-630, 0, 1},  {0, 4, 4},     {90, 4, 5},     {0, 2, 6},    {90, 2, 7},    {0, 6, 2},
      {270, 2, 5},
  };
  // On failure the angle and flags of the row are printed.
  for (const Case& c : cases) EXPECT_EQ(DxfOrient(c.angle, c.flags), c.o) << c.angle << " " << c.flags;
}

TEST(DxfBulgeArc, HalfCircleAndLimits) {
  // 400 is also passed as the capacity of both arrays.
  int32_t x[400], y[400];
  // Starts at -1 so the test sees that the routine always writes the flag.
  int clamped = -1;
  // A bulge of 1 is a half circle; positive turns counter-clockwise from
  // (0,0) to (100,0), so below the chord.
  int n = DxfBulgeArc(0, 0, 100, 0, 1, 45, x, y, 400, &clamped);
  // Only the points between the ends come back. A half circle at 45 degrees a segment has 4
  // segments and 3 inner points; the centre is (50,0), so 50 - 50·cos45 ≈ 14.6 rounds to 15 and
  // -35.4 to -35.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(clamped, 0);
  EXPECT_EQ(x[0], 15);
  EXPECT_EQ(y[0], -35);
  EXPECT_EQ(x[1], 50);
  EXPECT_EQ(y[1], -50);
  EXPECT_EQ(x[2], 85);
  EXPECT_EQ(y[2], -35);
  // Rounding to whole units leaves every point within 1 of radius 50.
  for (int i = 0; i < n; ++i) {
    double r = std::hypot(x[i] - 50.0, y[i]);
    EXPECT_NEAR(r, 50, 1);
  }
  // Negative: the other side.
  n = DxfBulgeArc(0, 0, 100, 0, -1, 45, x, y, 400, &clamped);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(y[1], 50);
  // Too small an arc for two segments adds nothing.
  EXPECT_EQ(DxfBulgeArc(0, 0, 100, 0, 0.1, 45, x, y, 400, &clamped), 0);
  EXPECT_EQ(DxfBulgeArc(0, 0, 0, 0, 1, 5, x, y, 400, &clamped), 0);
  // Past 270 degrees: held there, with the flag.
  n = DxfBulgeArc(0, 0, 100, 0, 5, 45, x, y, 400, &clamped);
  EXPECT_EQ(clamped, 1);
  EXPECT_EQ(n, 4);  // the limit lies a hair under 270 degrees: 5 segments of 45
  // Points beyond the coordinate range are refused.
  EXPECT_EQ(DxfBulgeArc(536870000, 0, 536870900, 0, 2, 5, x, y, 400, &clamped), -1);
}

// ---- settings ----------------------------------------------------------------------------

TEST(DxfInSettings, Completion) {
  // SetupApply tidies every setting it is given; the test checks each value after two passes.
  DxfState own;
  DxfInState* st = own.st;
  WorkDir dir;
  snprintf(st->val[DI_DFN], DXFIN_VALLEN, "c:\\work\\chip.txt");
  snprintf(st->val[DI_LSU], DXFIN_VALLEN, "-2.5");
  snprintf(st->val[DI_SEG], DXFIN_VALLEN, "90");
  snprintf(st->val[DI_AGD], DXFIN_VALLEN, "cw");
  snprintf(st->val[DI_PSU], DXFIN_VALLEN, "%s", "");
  snprintf(st->val[DI_TPH], DXFIN_VALLEN, "%s", "");
  DxfInSetupApply(st, 0);
  // The extension becomes .dxf and each path part starts with a capital: "c:\\work\\chip.txt"
  // gives "C:\\Work\\Chip.dxf".
  EXPECT_STREQ(st->val[DI_DFN], "C:\\Work\\Chip.dxf");
  // An empty output folder becomes .\Dxf_files\, and the main cell file is built from it plus the
  // input's base name with .tlc.
  EXPECT_STREQ(st->val[DI_TPH], ".\\Dxf_files\\");
  EXPECT_STREQ(st->val[DI_TFN], ".\\Dxf_files\\Chip.tlc");
  EXPECT_STREQ(st->val[DI_PSU], "um");
  // A negative scale keeps its size and loses the sign; st->s holds the parsed number.
  EXPECT_STREQ(st->val[DI_LSU], "2.5");
  EXPECT_DOUBLE_EQ(st->s, 2.5);
  // 90 degrees a segment comes back as 45, and "cw" as "CW" with st->cw set.
  EXPECT_STREQ(st->val[DI_SEG], "45");
  EXPECT_STREQ(st->val[DI_AGD], "CW");
  EXPECT_EQ(st->cw, 1);
  // Second pass: an unknown direction becomes CCW, a negative segment angle becomes 1, and a scale
  // of 0 becomes 1.
  snprintf(st->val[DI_AGD], DXFIN_VALLEN, "left");
  snprintf(st->val[DI_SEG], DXFIN_VALLEN, "-0.5");
  snprintf(st->val[DI_LSU], DXFIN_VALLEN, "0");
  DxfInSetupApply(st, 0);
  EXPECT_STREQ(st->val[DI_AGD], "CCW");
  EXPECT_STREQ(st->val[DI_SEG], "1");
  EXPECT_STREQ(st->val[DI_LSU], "1");
  // Applying with 0 sets writeAll; applying with 1, as the setup OK in PreviousCellsKeptAfterSetup
  // does, clears it.
  EXPECT_EQ(st->writeAll, 1);
  DxfInSetupApply(st, 1);
  EXPECT_EQ(st->writeAll, 0);
}

TEST(DxfInSettings, FileKeepsTheLayerRows) {
  WorkDir dir;
  DxfState a, b;
  snprintf(a.st->val[DI_DFN], DXFIN_VALLEN, "x.dxf");
  snprintf(a.st->lnam[0], DXFIN_VALLEN, "12");
  snprintf(a.st->lnum[0], DXFIN_VALLEN, "METAL 1");
  snprintf(a.st->lnam[35], DXFIN_VALLEN, "256");
  snprintf(a.st->lnum[35], DXFIN_VALLEN, "LAST");
  ASSERT_EQ(DxfInUsfWrite(a.st, "DxfIn.usf"), 0);
  std::string text = ReadText("DxfIn.usf");
  // The file starts with the dfn= setting, settings come before layer rows, and all lnam rows (up
  // to lnam35) come before any lnum row.
  EXPECT_EQ(text.find("dfn="), 0u);
  EXPECT_LT(text.find("bot="), text.find("lnam0=12\n"));
  EXPECT_LT(text.find("lnam35=256\n"), text.find("lnum0=METAL 1\n"));
  // A fresh state reads back both row kinds, including the last row index 35, and the settings.
  ASSERT_EQ(DxfInUsfRead(b.st, "DxfIn.usf"), 0);
  EXPECT_STREQ(b.st->lnam[0], "12");
  EXPECT_STREQ(b.st->lnum[0], "METAL 1");
  EXPECT_STREQ(b.st->lnum[35], "LAST");
  EXPECT_STREQ(b.st->val[DI_DFN], a.st->val[DI_DFN]);
  // A missing file gives 1, while the write and read above give 0.
  EXPECT_EQ(DxfInUsfRead(b.st, "missing.usf"), 1);
}

// ---- layer scan ------------------------------------------------------------------------

TEST(DxfInLayers, ScanAndFaults) {
  {
    // Four table rows give 3 layers: "m2" and "M2" count once, and the first spelling stays in
    // lnum[2]. Names are cut to 20 characters, trailing blank included.
    DxfRun run;
    WriteText("IN.dxf", LayerTable({"0", "Metal One Long Name Cut Here", "m2", "M2"}) + Entities(""));
    ASSERT_EQ(DxfInLayerScan(run.st), 3);
    EXPECT_STREQ(run.st->layers[1].name, "Metal One Long Name ");
    EXPECT_STREQ(run.st->lnum[2], "m2");
  }
  {
    DxfRun run;
    // A file with no TABLES section has no layers, so the scan returns 0 and says why.
    WriteText("IN.dxf", Entities(""));
    EXPECT_EQ(DxfInLayerScan(run.st), 0);
    EXPECT_TRUE(Said(*run.host, "Layers Not Found in DXF File ... Can't Continue"));
  }
  {
    DxfRun run;
    // A missing input fails the scan with its own message.
    run.Set(DI_DFN, "NONE.dxf");
    EXPECT_EQ(DxfInLayerScan(run.st), 0);
    EXPECT_TRUE(Said(*run.host, "DXF File is Missing ... Can't Continue"));
  }
  {
    // Go with no scan done is refused with the DxfInLayersFirst message.
    DxfRun run;  // Go before any scan
    EXPECT_EQ(DxfInGo(run.st), 0);
    EXPECT_TRUE(Said(*run.host, DxfInLayersFirst));
  }
}

// ---- entities ----------------------------------------------------------------------------

TEST(DxfInRun, Entities) {
  // Each case has a name, settings applied before Go, the ENTITIES body and the expected records
  // of TOP. In P records the fields are layer, width, point count, then x y pairs. "scale rounds
  // halves away" at scale 10: 0.05→0.5→1, -0.05→-1, 0.04→0, -0.15→-1.5→-2.
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> keys;
    std::string entities;
    std::vector<std::string> recs;
  } cases[] = {
      {"line", {}, G(0, "LINE") + G(8, "M1") + G(10, 0) + G(20, 0) + G(11, 10) + G(21, 5), {"P 1 0 2 0 0 10 5"}},
      {"line on no layer goes to 64", {}, G(0, "LINE") + G(10, 0) + G(20, 0) + G(11, 10) + G(21, 5),
       {"P 64 0 2 0 0 10 5"}},
      {"lines not converted: an empty cell gets its marker", {{DI_CVL, "N"}}, G(0, "LINE") + G(8, "M1") + G(11, 10),
       {"T 256 1 2 0 0 0 <<TOP>>"}},
      {"scale rounds halves away", {{DI_LSU, "10"}},
       G(0, "LINE") + G(8, "M2") + G(10, 0.05) + G(20, -0.05) + G(11, 0.04) + G(21, -0.15),
       {"P 2 0 2 1 -1 0 -2"}},
      {"circle seg 45", {{DI_SEG, "45"}}, G(0, "CIRCLE") + G(8, "M1") + G(10, 0) + G(20, 0) + G(40, 100),
       {"P 1 0 9 100 0 71 71 0 100 -71 71 -100 0 -71 -71 0 -100 71 -71 100 0"}},
      {"arc 0 to 90", {{DI_SEG, "45"}}, G(0, "ARC") + G(8, "M1") + G(10, 0) + G(20, 0) + G(40, 10) + G(50, 0) + G(51, 90),
       {"P 1 0 3 10 0 7 7 0 10"}},
      {"arc closed as a sector", {{DI_SEG, "45"}, {DI_COA, "Y"}},
       G(0, "ARC") + G(8, "M1") + G(10, 0) + G(20, 0) + G(40, 10) + G(50, 0) + G(51, 90),
       {"P 1 0 5 10 0 7 7 0 10 0 0 10 0"}},
      {"arc smaller than a segment", {{DI_SEG, "45"}},
       G(0, "ARC") + G(8, "M1") + G(10, 0) + G(20, 0) + G(40, 100) + G(50, 0) + G(51, 10), {"P 1 0 2 100 0 98 17"}},
      {"solid outline order", {},
       G(0, "SOLID") + G(8, "M1") + G(10, 0) + G(20, 0) + G(11, 10) + G(21, 0) + G(12, 0) + G(22, 5) + G(13, 10) +
           G(23, 5),
       {"P 1 0 5 0 0 10 0 10 5 0 5 0 0"}},
      {"solid triangle", {},
       G(0, "SOLID") + G(8, "M1") + G(10, 0) + G(20, 0) + G(11, 10) + G(21, 0) + G(12, 0) + G(22, 5) + G(13, 0) +
           G(23, 5),
       {"P 1 0 4 0 0 10 0 0 5 0 0"}},
      {"solid to box", {{DI_S2B, "Y"}},
       G(0, "SOLID") + G(8, "M2") + G(10, 10) + G(20, 5) + G(11, 0) + G(21, 5) + G(12, 0) + G(22, 0) + G(13, 10) +
           G(23, 0),
       {"B 2 0 0 10 5"}},
      {"text", {{DI_LSU, "100"}},
       G(0, "TEXT") + G(8, "M2") + G(10, 1) + G(20, 2) + G(40, 1.5) + G(1, " Hi there ") + G(50, 90),
       {"T 2 150 3 1 100 200  Hi there"}},
      {"text without height takes $TEXTSIZE", {{DI_LSU, "100"}}, G(0, "TEXT") + G(8, "M2") + G(1, "A"),
       {"T 2 255 2 0 0 0 A"}},
      {"text backward, 64 characters", {},
       G(0, "TEXT") + G(8, "M1") + G(40, 1000) + G(71, "2") + G(1, std::string(64, 'x')),
       {"T 1 1005 9 6 0 0 " + std::string(64, 'x')}},
      {"open polyline", {}, Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}), {"P 1 0 3 0 0 10 0 10 10"}},
      {"closed flag closes", {}, Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}, 0, 1),
       {"P 1 0 4 0 0 10 0 10 10 0 0"}},
      {"closed flag of a wide polyline", {}, Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}, 2, 1),
       {"P 1 2 4 0 0 10 0 10 10 0 0"}},
      {"closed already stays", {}, Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10), Vertex(0, 0)}, 0, 1),
       {"P 1 0 4 0 0 10 0 10 10 0 0"}},
      {"two points never close", {{DI_COP, "Y"}}, Polyline({Vertex(0, 0), Vertex(10, 0)}, 0, 1),
       {"P 1 0 2 0 0 10 0"}},
      {"close open polylines of width 0", {{DI_COP, "Y"}},
       Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}) + Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}, 2),
       {"P 1 0 4 0 0 10 0 10 10 0 0", "P 1 2 3 0 0 10 0 10 10"}},
      {"close polylines with width", {{DI_CWP, "Y"}}, Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10)}, 2),
       {"P 1 2 4 0 0 10 0 10 10 0 0"}},
      {"bulge between vertices", {{DI_SEG, "45"}}, Polyline({Vertex(0, 0, 1), Vertex(100, 0)}),
       {"P 1 0 5 0 0 15 -35 50 -50 85 -35 100 0"}},
      {"closing bulge of a closed circle", {{DI_SEG, "45"}}, Polyline({Vertex(0, 0, 1), Vertex(100, 0, 1)}, 0, 1),
       {"P 1 0 9 0 0 15 -35 50 -50 85 -35 100 0 85 35 50 50 15 35 0 0"}},
      {"bulge on the last vertex closes", {{DI_SEG, "45"}}, Polyline({Vertex(0, 0), Vertex(0, 100), Vertex(100, 0, 1)}),
       {"P 1 0 7 0 0 0 100 100 0 85 35 50 50 15 35 0 0"}},
      {"insert mirrored by a negative 41", {}, Insert("CELLA", 100, 0, G(41, -1) + G(42, 1)), {"C CELLA 6 100 0 0"}},
      {"insert turned a quarter, a hair off", {}, Insert("CELLA", 0, 0, G(50, 90.05)), {"C CELLA 1 0 0 0"}},
      {"insert rotated and mirrored in y", {}, Insert("CELLA", 0, 0, G(42, -1) + G(50, 90)), {"C CELLA 5 0 0 0"}},
      {"insert array", {},
       Insert("CELLA", 1, 2, G(70, "2") + G(71, "2") + G(44, 10) + G(45, 20)),
       {"C CELLA 0 1 2 0", "C CELLA 0 11 2 0", "C CELLA 0 1 22 0", "C CELLA 0 11 22 0"}},
      {"missing block gets a marker", {}, Insert("NOSUCH", 5, 6), {"T 256 1 3 0 5 6 <<NOSUCH>>"}},
      {"shape is not converted", {}, G(0, "SHAPE") + G(8, "M1") + G(10, 1) + G(20, 1), {"T 256 1 2 0 0 0 <<TOP>>"}},
  };
  // Each case runs twice, with LF and with CRLF line ends, and both must give the same records.
  for (const Case& c : cases) {
    for (int crlf = 0; crlf < 2; ++crlf) {
      DxfRun run;
      for (const auto& kv : c.keys) run.Set(kv.first, kv.second);
      // CELLA is always defined, so every completed run makes 2 files: TOP and CELLA.
      std::string dxf = Dxf(c.entities, Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 1)), 2.5);
      ASSERT_EQ(run.Go(crlf ? WithCrLf(dxf) : dxf), 1) << c.name << (crlf ? " CRLF" : " LF");
      EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name << (crlf ? " CRLF" : " LF");
      EXPECT_TRUE(Said(*run.host, CompletedText(2))) << c.name;
    }
  }
}

// The circle and arc cases check where segmenting stops when the angle does not divide the sweep.
TEST(DxfInRun, SegmentEdgeCases) {
  {
    // seg 7: 51 steps of whole 7 degrees, the last vertex at 350.
    DxfRun run;
    run.Set(DI_SEG, "7");
    ASSERT_EQ(run.Go(Dxf(G(0, "CIRCLE") + G(8, "M1") + G(40, 1000))), 1);
    Cell c = ReadCell("TOP");
    ASSERT_EQ(c.recs.size(), 1u);
    std::vector<long> v;
    // Skips the leading "P " and splits on blanks, so v[2] is the point count and point k's x is
    // at v[3+2k]; point 50 is the one at 350 degrees.
    for (size_t p = 2; p < c.recs[0].size();) {
      size_t e = c.recs[0].find(' ', p);
      v.push_back(atol(c.recs[0].substr(p, e - p).c_str()));
      if (e == std::string::npos) break;
      p = e + 1;
    }
    ASSERT_EQ(v[2], 52);  // 0, 7, ... 350 and the first again
    EXPECT_EQ(v[3 + 2 * 50], 985);   // cos 350 * 1000
    EXPECT_EQ(v[4 + 2 * 50], -174);  // sin 350 * 1000
    EXPECT_EQ(v[3 + 2 * 51], 1000);
  }
  // Both direction settings must give 35 points starting at 350 degrees (985,-174) and ending at
  // 10 degrees (985,174). The setting decides whether the record passes (1000,0) or x -1000.
  for (const char* dir : {"CCW", "CW"}) {
    // 350 to 10: 20 degrees one way, 340 the other; 340 / 10 segments both.
    DxfRun run;
    run.Set(DI_SEG, "10");
    run.Set(DI_AGD, dir);
    ASSERT_EQ(run.Go(Dxf(G(0, "ARC") + G(8, "M1") + G(40, 1000) + G(50, 350) + G(51, 10))), 1) << dir;
    Cell c = ReadCell("TOP");
    ASSERT_EQ(c.recs.size(), 1u);
    EXPECT_EQ(c.recs[0].rfind("P 1 0 35 985 -174 ", 0), 0u) << dir << c.recs[0];
    // The ends lie at 10 degrees either way.
    EXPECT_NE(c.recs[0].find(" 985 174", c.recs[0].size() - 12), std::string::npos) << dir << c.recs[0];
    if (std::string(dir) == "CCW")
      EXPECT_NE(c.recs[0].find(" 1000 0 "), std::string::npos) << c.recs[0];  // passes 0 degrees
    else
      EXPECT_NE(c.recs[0].find(" -1000 "), std::string::npos) << c.recs[0];  // passes 180 degrees
  }
}

// A polyline of more points than a cell file's figure holds is written
// whole in pieces (the ground of polygons and wide paths: the readers'
// common test). An open one of width 0 is a line: its pieces stay open and
// join over a segment, never closed into ground it did not have.
TEST(DxfInRun, LongOpenLineStaysALine) {
  // 1500 vertices alternating y 0 and 1, width 0 and not closed.
  DxfRun run;
  std::vector<std::string> v;
  for (int i = 0; i < 1500; ++i) v.push_back(Vertex(i, i % 2));
  ASSERT_EQ(run.Go(Dxf(Polyline(v))), 1);
  Cell c = ReadCell("TOP");
  ASSERT_EQ(c.recs.size(), 2u);
  // The first piece holds 1024 points, x 0 to 1023.
  EXPECT_EQ(c.recs[0].rfind("P 1 0 1024 0 0 1 1 ", 0), 0u);
  // The second starts on the last segment of the first, and runs to the end.
  EXPECT_EQ(c.recs[1].rfind("P 1 0 478 1022 0 1023 1 ", 0), 0u);
  // The second piece starts at x 1022, so the pieces share one segment: 1022 to 1499 is 478
  // points, ending at 1499 with y 1499 % 2 = 1.
  EXPECT_EQ(c.recs[1].substr(c.recs[1].size() - 7), " 1499 1") << c.recs[1];
  EXPECT_TRUE(Said(*run.host, CompletedText(1)));
  // The log notes the break and names the cell it happened in.
  EXPECT_NE(ReadText("DxfIn.log").find("Polyline Broken into Pieces in TOP\n"), std::string::npos);
}

// What a cell file can't hold as the DXF file has it is counted and noted,
// and the run does not call itself complete; what can be kept is written.
TEST(DxfInRun, WhatCannotBeKeptEndsIncomplete) {
  // Each case has a name, the entities, the records kept in TOP and the line the log must hold.
  struct Case {
    const char* name;
    std::string entities;
    std::vector<std::string> recs;
    const char* note;
  } cases[] = {
      {"insert scaled", Insert("CELLA", 100, 0, G(41, 2) + G(42, 2)), {"C CELLA 0 100 0 0"},
       "1 INSERT Scale Factors were Left Out"},
      {"insert mirrored and scaled", Insert("CELLA", 100, 0, G(41, -2) + G(42, 2)), {"C CELLA 6 100 0 0"},
       "1 INSERT Scale Factors were Left Out"},
      {"insert stretched in y only", Insert("CELLA", 0, 0, G(42, 0.5)), {"C CELLA 0 0 0 0"},
       "1 INSERT Scale Factors were Left Out"},
      {"array of scaled inserts counts once", Insert("CELLA", 0, 0, G(41, 3) + G(42, 3) + G(70, "2") + G(44, 10)),
       {"C CELLA 0 0 0 0", "C CELLA 0 10 0 0"}, "1 INSERT Scale Factors were Left Out"},
      {"insert turned off the axes", Insert("CELLA", 0, 0, G(50, 30)), {"C CELLA 0 0 0 0"},
       "1 Rotations off the Axes were Left Out"},
      {"text turned off the axes", G(0, "TEXT") + G(8, "M1") + G(40, 1000) + G(50, 100) + G(1, "A"),
       {"T 1 1005 2 1 0 0 A"}, "1 Rotations off the Axes were Left Out"},
      {"text over 64 characters", G(0, "TEXT") + G(8, "M1") + G(40, 1000) + G(1, std::string(70, 'x')),
       {"T 1 1005 9 0 0 0 " + std::string(64, 'x')}, "1 Texts were Cut to 64 Characters"},
  };
  for (const Case& c : cases) {
    DxfRun run;
    // Go returns 0 here, yet both files are still written and counted in the message.
    EXPECT_EQ(run.Go(Dxf(c.entities, Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 1)))), 0) << c.name;
    EXPECT_EQ(ReadCell("TOP").recs, c.recs) << c.name;
    EXPECT_TRUE(Said(*run.host, "??? Some Entities were Skipped ... Files may be Incomplete\n\n2 TLC Files Made"))
        << c.name;
    EXPECT_FALSE(SaidStart(*run.host, "Completed")) << c.name;
    EXPECT_NE(ReadText("DxfIn.log").find(std::string(c.note) + "\n"), std::string::npos) << c.name;
  }
}

// LEAF's records are written relative to its base point 5,5. MID places LEAF twice, once through
// "leaf", so names match without regard to case. TOP places MID and EMPTY, which gives ranks 1, 2
// and 3.
TEST(DxfInRun, BlocksRanksAndNames) {
  DxfRun run;
  std::string blocks = Block("LEAF", Polyline({Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)}), 5, 5) +
                       Block("MID", Insert("LEAF", 0, 0) + Insert("leaf", 10, 0)) + Block("EMPTY", "");
  ASSERT_EQ(run.Go(Dxf(Insert("MID", 0, 0) + Insert("EMPTY", 1, 1), blocks)), 1);
  Cell leaf = ReadCell("LEAF"), mid = ReadCell("MID"), top = ReadCell("TOP"), empty = ReadCell("EMPTY");
  EXPECT_EQ(leaf.rank, 1);
  // The base point is the cell's origin.
  EXPECT_EQ(leaf.recs, std::vector<std::string>{"P 1 0 3 -5 -5 -4 -5 -4 -4"});
  EXPECT_EQ(mid.rank, 2);
  EXPECT_EQ(mid.recs, (std::vector<std::string>{"C LEAF 0 0 0 0", "C LEAF 0 10 0 0"}));
  // A block with no entities gets the same <<name>> text marker as an insert of a missing block.
  EXPECT_EQ(empty.recs, std::vector<std::string>{"T 256 1 3 0 0 0 <<EMPTY>>"});
  EXPECT_EQ(top.rank, 3);
  // The layers string is the count and then name and number pairs for the three mapped layers.
  EXPECT_EQ(top.layers, " 3 0 3 M1 1 M2 2");
  std::string log = ReadText("DxfIn.log");
  EXPECT_NE(log.find("\n4 Cells in New Cell Collection\n"), std::string::npos);
  // Sorted by rank.
  EXPECT_LT(log.find("LEAF                              1       Y     N     LEAF"),
            log.find("MID                               2       Y     N     MID"));
  EXPECT_TRUE(Said(*run.host, CompletedText(4)));
}

TEST(DxfInRun, NamesThroughNewName) {
  {
    // A block named like the main cell, two names equal in their first 32
    // characters, and a name no cell may have.
    DxfRun run;
    Current = &run;
    run.st->newName = Answer;
    // Answers in asking order. The empty one takes the proposal, which is the name cut to 32 A's,
    // and MAIN renames the main cell, because block TOP keeps its name.
    run.answers = {"", "SECOND", "DOTTED", "MAIN"};
    std::string longA = std::string(32, 'A') + "1", longB = std::string(32, 'A') + "2";
    std::string blocks = Block(longA, G(0, "LINE") + G(8, "M1") + G(11, 1)) +
                         Block(longB, G(0, "LINE") + G(8, "M1") + G(11, 2)) +
                         Block("A.B", G(0, "LINE") + G(8, "M1") + G(11, 3)) + Block("TOP", G(0, "LINE") + G(8, "M1") + G(11, 4));
    ASSERT_EQ(run.Go(Dxf(Insert(longA, 0, 0) + Insert(longB, 0, 0) + Insert("A.B", 0, 0) + Insert("TOP", 0, 0), blocks)), 1);
    // Questions come in file order: both long names, the dotted name, then the block that clashes
    // with the main cell.
    EXPECT_EQ(run.asked, (std::vector<std::string>{longA, longB, "A.B", "TOP"}))
        << "asked " << run.asked.size();
    EXPECT_EQ(ReadCell("MAIN").recs,
              (std::vector<std::string>{"C " + std::string(32, 'A') + " 0 0 0 0", "C SECOND 0 0 0 0", "C DOTTED 0 0 0 0",
                                        "C TOP 0 0 0 0"}));
    // The block named TOP keeps its own line, with x 4 from its 11 group.
    EXPECT_EQ(ReadCell("TOP").recs, std::vector<std::string>{"P 1 0 2 0 0 4 0"});
    EXPECT_NE(ReadText("DxfIn.log").find("Block A.B --> Cell DOTTED\n"), std::string::npos);
  }
  {
    // "Abort Conversion".
    DxfRun run;
    Current = &run;
    run.st->newName = Answer;
    // "A B" is asked about and no answer is left, so Answer returns 0 and the run stops before TOP
    // is written.
    EXPECT_EQ(run.Go(Dxf(Insert("A B", 0, 0), Block("A B", G(0, "LINE") + G(8, "M1")))), 0);
    ASSERT_EQ(run.asked.size(), 1u);
    EXPECT_TRUE(Said(*run.host, "Aborted ... Files may be Incomplete"));
    EXPECT_FALSE(ReadCell("TOP").exists);
  }
}

// The text up to the end of the last occurrence of mark.
std::string CutAfter(const std::string& text, const std::string& mark) {
  // The Stops test uses this to end a file right after the polyline's last x value "1000".
  return text.substr(0, text.rfind(mark) + mark.size());
}

// n copies of s in a row; 0 gives an empty string.
std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

// Blocks B1 .. Bn, each inserting the next, written deepest first (so that
// the first pass gives every rank); with cycle, Bn inserts B1.
std::string BlockChain(int n, bool cycle) {
  // Written from Bn down to B1. Each Bk for k < n inserts B(k+1); Bn is empty, or inserts B1 when
  // cycle is set.
  std::string s;
  for (int k = n; k >= 1; --k)
    s += Block("B" + std::to_string(k), k < n ? Insert("B" + std::to_string(k + 1), 0, 0) : cycle ? Insert("B1", 0, 0) : "");
  return s;
}

// The cycle check keeps a placement edge per pair of blocks: a block that
// places another many times (and the same block in other blocks too) gives
// the edges of a block that places it once.
TEST(DxfInRun, RepeatedInsertsAreOneEdge) {
  // Edge counts for one placement and for 2000 placements of each pair.
  long edges[2] = {0, 0};
  for (int many : {0, 1}) {
    int n = many ? 2000 : 1;
    DxfRun run;
    std::string leaf = Block("LEAF", G(0, "LINE") + G(8, "M1") + G(11, 1));
    // MID places LEAF n times under two spellings, and UPPER places both MID and LEAF n times.
    std::string mid = Block("MID", Repeated(Insert("LEAF", 0, 0), n) + Repeated(Insert("leaf", 5, 0), n));
    std::string top = Block("UPPER", Repeated(Insert("MID", 0, 0) + Insert("LEAF", 0, 0), n));
    ASSERT_EQ(run.Go(Dxf(Insert("UPPER", 0, 0), leaf + mid + top)), 1) << n;
    // Keeping one edge per pair drops no records: MID still holds all 2n references.
    EXPECT_EQ(ReadCell("MID").recs.size(), (size_t)(2 * n));
    // insertEdges is read from the state after the run.
    edges[many] = run.st->insertEdges;
  }
  EXPECT_EQ(edges[0], 3);  // MID-LEAF, UPPER-MID, UPPER-LEAF
  EXPECT_EQ(edges[1], edges[0]);
}

// Each case must return 0, show a message with the given start, say Aborted, and leave no TOP
// file.
TEST(DxfInRun, Stops) {
  struct Case {
    const char* name;
    std::string dxf;
    std::string message;  // start of the error shown
  } cases[] = {
      {"layer mapped to 0", Dxf(G(0, "LINE") + G(8, "M3") + G(11, 1), "", 2.5, {"0", "M1", "M2", "M3"}),
       "Entity Layer Not in Layer Table"},
      {"layer not in the table", Dxf(G(0, "LINE") + G(8, "OTHER") + G(11, 1)), "Entity Layer Not in Layer Table"},
      {"cyclic blocks",
       Dxf(Insert("A", 0, 0), Block("A", Insert("B", 0, 0)) + Block("B", Insert("A", 0, 0))),
       "Cell A Places Itself (A in B in A) ... Can't Continue"},
      {"cyclic blocks placing each other often",
       Dxf(Insert("A", 0, 0),
           Block("A", Repeated(Insert("B", 0, 0), 500)) + Block("B", Repeated(Insert("A", 0, 0), 500))),
       "Cell A Places Itself (A in B in A) ... Can't Continue"},
      {"blocks nested too deep", Dxf(Insert("B1", 0, 0), BlockChain(24, false)),
       "Block B1 is Nested Deeper than 23 Levels ... Can't Continue"},
      // Its ranks pass the top within the first pass: still named as a cycle.
      {"a long cycle", Dxf(Insert("B1", 0, 0), BlockChain(30, true)), "Cell B30 Places Itself (B30 in B29 in B28 in "},
      {"coordinate past the range", Dxf(G(0, "LINE") + G(8, "M1") + G(10, 6e8) + G(11, 1)),
       "Coordinate out of Range at Line "},
      {"coordinate not a number", Dxf(G(0, "LINE") + G(8, "M1") + G(10, "nan") + G(11, 1)),
       "Coordinate out of Range at Line "},
      {"insert array too large",
       Dxf(Insert("CELLA", 0, 0, G(70, "1001") + G(71, "1000")), Block("CELLA", G(0, "LINE") + G(8, "M1"))),
       "INSERT of CELLA Asks for 1001000 References"},
      {"array spacing past the range",
       Dxf(Insert("CELLA", 0, 0, G(70, "2") + G(44, 1e300)), Block("CELLA", G(0, "LINE") + G(8, "M1"))),
       "Coordinate out of Range at Line "},
      {"group code not a number", Dxf(G(0, "LINE") + "8x\nM1\n"), "Group Code Expected at Line "},
      {"line too long", Dxf(G(0, "LINE") + G(1, std::string(1100, 'x'))), "Line "},
      {"cut inside a polyline", CutAfter(Dxf(Polyline({Vertex(0, 0), Vertex(1000, 0)})), "1000\n"),
       "DXF File Ends before its EOF ... Can't Continue"},
      {"no EOF", Header(2.5) + LayerTable({"0", "M1"}), "DXF File Ends before its EOF ... Can't Continue"},
  };
  // A fresh DxfRun each time, so no files carry over between cases.
  for (const Case& c : cases) {
    DxfRun run;
    ASSERT_EQ(run.Go(c.dxf), 0) << c.name;
    EXPECT_TRUE(SaidStart(*run.host, c.message)) << c.name;
    EXPECT_TRUE(Said(*run.host, "Aborted ... Files may be Incomplete")) << c.name;
    EXPECT_FALSE(ReadCell("TOP").exists) << c.name;
  }
}

// Each case has a name, the whole file and the line the log must hold.
TEST(DxfInRun, SkippedEntitiesNeverComplete) {
  struct Case {
    const char* name;
    std::string dxf;
    const char* note;
  } cases[] = {
      {"solid of three corners",
       Dxf(G(0, "SOLID") + G(8, "M1") + G(10, 0) + G(20, 0) + G(11, 10) + G(21, 0) + G(12, 0) + G(22, 5)),
       "1 Entities were Skipped (the first a SOLID)"},
      {"polyline of one vertex", Dxf(Polyline({Vertex(1, 1)})), "1 Entities were Skipped (the first a POLYLINE)"},
      {"kinds not converted",
       Dxf(G(0, "LWPOLYLINE") + G(8, "M1") + G(10, 0) + G(20, 0) + G(0, "MTEXT") + G(8, "M1") + G(1, "x")),
       "2 Entities were Skipped (the first a LWPOLYLINE)"},
      {"a block defined twice",
       Dxf(Insert("CELLA", 0, 0),
           Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 1)) + Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 2))),
       "1 Entities were Skipped (the first a BLOCK)"},
      {"figures between blocks",
       Dxf(Insert("CELLA", 0, 0), Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 1)) + G(0, "LINE") + G(8, "M1")),
       "1 Entities were Skipped (the first a LINE)"},
  };
  for (const Case& c : cases) {
    DxfRun run;
    // Go returns 0 here, but unlike Stops the file was read to the end.
    EXPECT_EQ(run.Go(c.dxf), 0) << c.name;
    EXPECT_TRUE(ReadCell("TOP").exists) << c.name;  // what was read is kept
    EXPECT_TRUE(SaidStart(*run.host, "??? Some Entities were Skipped ... Files may be Incomplete\n\n")) << c.name;
    EXPECT_FALSE(SaidStart(*run.host, "Completed")) << c.name;
    EXPECT_NE(ReadText("DxfIn.log").find(std::string(c.note) + "\n"), std::string::npos) << c.name;
  }
  // A SHAPE is known and left out by design; lines off by the settings too.
  DxfRun run;
  run.Set(DI_CVL, "N");
  EXPECT_EQ(run.Go(Dxf(G(0, "SHAPE") + G(8, "M1") + G(0, "LINE") + G(8, "M1"))), 1);
}

// Current CAD programs write the standard blocks of model and paper space;
// they are passed over whole, not made cells or markers.
TEST(DxfInRun, ModelAndPaperSpaceBlocksArePassedOver) {
  DxfRun run;
  std::string line = G(0, "LINE") + G(8, "M1") + G(10, 0) + G(20, 0) + G(11, 5) + G(21, 5);
  // $MODEL_SPACE, *Paper_Space and *Paper_Space0 make no cells, so only TOP and CELLA are counted,
  // and the paper space insert of CELLA never reaches TOP.
  std::string blocks = Block("$MODEL_SPACE", line) + Block("*Paper_Space", Insert("CELLA", 1, 1)) +
                       Block("*Paper_Space0", line) + Block("CELLA", line);
  ASSERT_EQ(run.Go(Dxf(Insert("CELLA", 3, 4) + line, blocks)), 1);
  EXPECT_TRUE(Said(*run.host, CompletedText(2)));
  EXPECT_EQ(ReadCell("TOP").recs, (std::vector<std::string>{"C CELLA 0 3 4 0", "P 1 0 2 0 0 5 5"}));
  EXPECT_EQ(ReadCell("CELLA").recs, (std::vector<std::string>{"P 1 0 2 0 0 5 5"}));
}

TEST(DxfInRun, GroupReaderTolerance) {
  // Blanks around codes and keywords, and mixed line ends, read alike;
  // text values keep their blanks.
  DxfRun run;
  // 1.5 rounds to 2 and the others stay whole, giving (2,2) to (3,4). The text keeps its two
  // leading blanks after the field blank, and its trailing blanks do not reach the record.
  std::string dxf = Dxf(std::string("  0\r\nLINE  \n  8\nM1 \r\n 10\n 1.5 \n 20\n2\n 11\n3\n 21\n4\n") +
                        "0\nTEXT\n8\nM1\n1\n  spaced  \r\n");
  // A UTF-8 byte-order mark before the first code.
  ASSERT_EQ(run.Go("\xEF\xBB\xBF" + dxf), 1);
  EXPECT_EQ(ReadCell("TOP").recs, (std::vector<std::string>{"P 1 0 2 2 2 3 4", "T 1 15 3 0 0 0   spaced"}));
}

TEST(DxfInRun, UnendedBlockAndSection) {
  // A block without ENDBLK, its section without ENDSEC: the block's cell
  // ends where the ENTITIES section begins.
  DxfRun run;
  // No ENDBLK and no ENDSEC before the second SECTION.
  std::string dxf = Header(2.5) + LayerTable({"0", "M1"}) + G(0, "SECTION") + G(2, "BLOCKS") + G(0, "BLOCK") +
                    G(2, "CELLA") + G(0, "LINE") + G(8, "M1") + G(11, 1) + G(0, "SECTION") + G(2, "ENTITIES") +
                    Insert("CELLA", 5, 5) + G(0, "ENDSEC") + G(0, "EOF");
  ASSERT_EQ(run.Go(dxf), 1);
  EXPECT_EQ(ReadCell("CELLA").recs, std::vector<std::string>{"P 1 0 2 0 0 1 0"});
  EXPECT_EQ(ReadCell("TOP").recs, std::vector<std::string>{"C CELLA 0 5 5 0"});
}

TEST(DxfInRun, LayerRecordAndTld) {
  DxfRun run;
  // DI_LYR asks for the layer record in the cell and the layers_IN.tld file.
  run.Set(DI_LYR, "Y");
  WriteText("IN.dxf", Dxf(G(0, "LINE") + G(8, "Metal one wide") + G(11, 1), "", 2.5, {"Metal one wide", "unused"}));
  DxfInSetupApply(run.st, 0);
  ASSERT_EQ(DxfInLayerScan(run.st), 2);
  // Only the first scanned layer gets a number; "unused" stays 0, as the .tld file shows.
  snprintf(run.st->lnam[0], DXFIN_VALLEN, "7");
  DxfInLayersTake(run.st);
  ASSERT_EQ(DxfInGo(run.st), 1);
  Cell c = ReadCell("TOP");
  // The layer name is cut to 8 characters and its blank turned to "_": "Metal on" becomes
  // "Metal_on".
  EXPECT_EQ(c.layers, " 1 Metal_on 7");
  EXPECT_EQ(ReadOut("layers_IN.tld"), "<L>\n2\nMetal_on 7\nunused 0\n</L>\n</TLC>\n");
}

TEST(DxfInRun, PreviousCellsKeptAfterSetup) {
  DxfRun run;
  std::string dxf = Dxf(Insert("CELLA", 0, 0), Block("CELLA", G(0, "LINE") + G(8, "M1") + G(11, 1)));
  ASSERT_EQ(run.Go(dxf), 1);
  // An older-form CELLA file replaces the one the first Go wrote.
  WriteText("Out/Cella.tlc", "=H\nCELLA\n7.0.91\n7.0.91\n1\num\n01/01/01\n00:00:00\n5 0 0 1 1\n0 0 0 0\n");
  // SETUP's OK: the next Go keeps the cell file found, and its old-form
  // rank lifts the entry and the main cell above it.
  DxfInSetupApply(run.st, 1);
  // The file found is kept, and its rank lifts TOP to 6.
  ASSERT_EQ(DxfInGo(run.st), 1);
  EXPECT_EQ(ReadOut("CELLA.tlc").rfind("=H\nCELLA", 0), 0u);
  EXPECT_EQ(ReadCell("TOP").rank, 6);
  EXPECT_EQ(run.st->writeAll, 1);
  // A Go after that writes every block again.
  ASSERT_EQ(DxfInGo(run.st), 1);
  EXPECT_EQ(ReadCell("CELLA").recs, std::vector<std::string>{"P 1 0 2 0 0 1 0"});
}

TEST(DxfInRun, WriteFailureNeverCompletes) {
  // A small mounted folder that the output is made to overflow; without one the test is skipped.
  MountedFolder fs(64);
  if (!fs.mounted) GTEST_SKIP() << fs.reason;
  DxfRun run;
  std::string out = fs.path + "/";
  run.Set(DI_TPH, out.c_str());
  run.Set(DI_TFN, (out + "TOP.tlc").c_str());
  std::vector<std::string> v;
  for (int i = 0; i < 1000; ++i) v.push_back(Vertex(i * 1000, i));
  std::string ents;
  // Ten width-3 polylines of 1000 vertices each, more than the folder can hold.
  for (int k = 0; k < 10; ++k) ents += Polyline(v, 3);
  ASSERT_EQ(run.Go(Dxf(ents)), 0);
  EXPECT_TRUE(SaidStart(*run.host, "Unable to Write "));
  EXPECT_TRUE(Said(*run.host, "Aborted ... Files may be Incomplete"));
}

}  // namespace

namespace {

// The file cut at every line end and in the middle of every line, as a
// full disk or a broken copy cuts it: no cut before the EOF group ends in
// success, and no cell gets a record the whole file does not give it.
TEST(DxfInRun, CutAtEveryLine) {
  // CELLA holds a wide polyline with a bulge and a line on M2; the entities use an insert, a
  // polyline, a text and a circle, so a cut can land inside each kind.
  std::string blocks = Block("CELLA", Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 5, 1), Vertex(0, 5)}, 2) +
                                          G(0, "LINE") + G(8, "M2") + G(10, 1) + G(20, 2) + G(11, 30) + G(21, 40));
  std::string ents = Insert("CELLA", 100, 200) + Polyline({Vertex(1000, 0), Vertex(1000, 1000), Vertex(0, 1000)}) +
                     G(0, "TEXT") + G(8, "M1") + G(10, 7) + G(20, 8) + G(40, 15) + G(1, "A B") +
                     G(0, "CIRCLE") + G(8, "M2") + G(10, 50) + G(20, 60) + G(40, 25);
  std::string dxf = Dxf(ents, blocks);
  // The sweep runs up to just past "EOF". Each cut runs in a fresh DxfRun and folder, hands back
  // Go's result, and pushes TOP and then CELLA as read after that run.
  CutSweep(dxf, dxf.rfind("EOF") + 3, [](const std::string& text, std::vector<Cell>* cells) {
    DxfRun run;
    int r = run.Go(text);
    for (const char* n : {"TOP", "CELLA"}) cells->push_back(ReadCell(n));
    return r;
  });
}

}  // namespace
