#include "cmdfixture.h"

#include "cmddlgrule.h"
#include "cmdinfo.h"
#include "font.h"

namespace {

// Holds what the shell hooks record or answer: redraw arguments, the font dialog's reply and the
// name it was offered, the aspect text the Cnfg hook enters, and how often that dialog ran.
struct IStand {
  std::vector<int> redraws;
  std::string fontAnswer;  // empty: Cancel
  std::string fontOffered;
  const char* aspect = "3";
  int cnfgRuns = 0;
};
// The hooks cannot capture, so they go through this pointer. It points at the fixture's stand only
// between SetUp and the end of the test.
IStand* I = nullptr;

struct Info : CmdFixture {
  IStand stand;
  void SetUp() override {
    CmdFixture::SetUp();
    I = &stand;
    FontReset();
    // Each redraw request appends its argument, so a test can check both the number of redraws and
    // their order.
    CmdShell.redraw = [](int k) { I->redraws.push_back(k); };
  }
  void TearDown() override {
    FontReset();
    CmdFixture::TearDown();
  }
  // Starts the named command the way its panel button would, then pumps the command state so the
  // command runs to its first wait.
  void Button(const char* name) {
    CmdStart(st, CmdIndexByName(name), 0);
    CmdPump(st);
  }
  // Returns the texts of all recorded message boxes in order, and checks that each one was an
  // OK/Cancel box captioned "Info".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (auto& m : rec->messages) {
      EXPECT_EQ(m.caption, "Info");
      EXPECT_EQ(m.type, HOST_OKCANCEL);
      out.push_back(m.text);
    }
    return out;
  }
};

// The scale of 100 divides every coordinate: box corner (150, -250) shows as 1.5, -2.5, and text
// 1200/1000/2000 shows as size 12 at 10, 20. Layer 9 has no row, so it shows NONE. Reports come as
// box, then path/text, then cells, and each kind is numbered on its own.
TEST_F(Info, OneBoxPerSelectedObjectInPassOrder) {
  MainSetup.scale = 100;
  MainSetup.layerCount = 1;
  MainSetup.layers[0] = {"METAL", 3, 0};
  int low = CellFindAdd("LOW");
  CellTable.cells[low].rank = 1;
  MakeCurrent("TOP", 2);
  BoxAdd(3, 150, -250, 400, 500);
  BoxAdd(7, 0, 0, 1, 1);  // unselected
  StoreBoxSet(StoreBoxGet(0, 1) | (int32_t)BOX_SEL_TOP, 0, 1);  // one edge is enough
  TextAdd(9, 1200, 0, 1000, 2000, "HI");
  StorePathSet(StorePathGet(0, 1) | (int32_t)PATH_SELECTED, 0, 1);
  InstAdd(low, 5, -300, 700);
  InstAdd(low, 0, 0, 0);
  StoreCellSet(StoreCellGet(0, 0, 1) | (int32_t)INST_SELECTED, 0, 0, 1);
  StoreCellSet(StoreCellGet(0, 0, 2) | (int32_t)INST_SELECTED, 0, 0, 2);
  StoreCellSet((StoreCellGet(0, 0, 2) & ~(int32_t)INST_CELL_MASK), 0, 0, 2);  // a cell not in the table
  Button("Info");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Box  #1   Layr= METAL (3)   X=1.5   Y=-2.5",
                         "Path/Text  #1   Layr= NONE (9)   Wdth/Size=12   X=10   Y=20",
                         "Cell LOW (1) #1    X=-3  Y=7  O=5",
                         "Cell (Not in the Drawing) #2    X=0  Y=0  O=0",
                     }));
}

// An empty selection shows no box at all. A Cancel answer stops the report after the box it was
// given on.
TEST_F(Info, CancelEndsTheReportAndNothingSelectedShowsNothing) {
  MakeCurrent("TOP", 1);
  Button("Info");
  EXPECT_TRUE(rec->messages.empty());
  BoxAdd(1, 0, 0, 10, 10);
  BoxAdd(1, 20, 0, 30, 10);
  StoreBoxSet(StoreBoxGet(0, 1) | (int32_t)BOX_SEL_ALL, 0, 1);
  StoreBoxSet(StoreBoxGet(0, 2) | (int32_t)BOX_SEL_ALL, 0, 2);
  // The queued Cancel answers the first box, so the second box is never shown.
  rec->answers = {HOST_IDCANCEL};
  Button("Info");
  EXPECT_EQ(rec->messages.size(), 1u);
  rec->messages.clear();
  Button("Info");  // OK twice: both
  EXPECT_EQ(rec->messages.size(), 2u);
}

TEST_F(Info, FontReadsTheChosenFileAndRedraws) {
  // The file is exactly TFF_SIZE bytes, so the loaded table can be compared with it byte for byte.
  std::string font(TFF_SIZE, '\xff');
  font[('A' - 32) * TFF_SLOT] = 0x11;  // a glyph of its own
  WriteFile("Font2.tff", font);
  // The dialog is offered the current name, which the first check expects.
  snprintf(MainSetup.tffname, sizeof MainSetup.tffname, "Font1.tff");
  CmdShell.fontDialog = [](char* name, size_t size) {
    I->fontOffered = name;
    if (I->fontAnswer.empty()) return 0;
    snprintf(name, size, "%s", I->fontAnswer.c_str());
    return 1;
  };
  Button("Font");  // Cancel
  EXPECT_EQ(I->fontOffered, "Font1.tff");
  EXPECT_TRUE(I->redraws.empty());
  I->fontAnswer = "Font2.tff";
  Button("Font");
  EXPECT_STREQ(MainSetup.tffname, "Font2.tff");
  EXPECT_EQ(memcmp(Font.table, font.data(), TFF_SIZE), 0);
  // A successful load redraws twice, with 0 and then 1. A cancelled dialog does not redraw.
  EXPECT_EQ(I->redraws, (std::vector<int>{0, 1}));
  // A script names the file; a missing one falls back to the built-in font.
  EXPECT_EQ(Script("font Missing.tff\n"), 1);
  EXPECT_STREQ(MainSetup.tffname, "Missing.tff");
  EXPECT_EQ(memcmp(Font.table, TffBuiltinFont(), TFF_SIZE), 0);
  EXPECT_EQ(LastMessage(), "Font File is Missing ... Using Default Font\n\nCheck for Correct File");
}

TEST_F(Info, CnfgWritesTheSetupFileWithTheDialogsValues) {
  // Fills the form from the current setup, enters the test's aspect text and applies it. A
  // CNFG_AGAIN result is reported as a refused dialog.
  CmdShell.cnfgDialog = [] {
    ++I->cnfgRuns;
    CnfgForm f;
    CnfgFormFill(&f);
    snprintf(f.aspect, sizeof f.aspect, "%s", I->aspect);
    return CnfgApply(f) == CNFG_AGAIN ? 0 : 1;
  };
  struct Case {
    const char* aspect;
    const char* line;
  } cases[] = {{"3", "aspect=2"}, {"0.1", "aspect=0.5"}, {"1.25", "aspect=1.25"}};
  for (const Case& c : cases) {
    I->aspect = c.aspect;
    // Removing the file first means the check can only find a line that this press wrote.
    remove("QUIL7.USF");
    Button("Cnfg");
    std::string usf = ReadFile("QUIL7.USF");
    EXPECT_NE(usf.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.aspect;
  }
  // Every press runs the dialog exactly once, so three presses give three runs.
  EXPECT_EQ(I->cnfgRuns, 3);
}

// nrset= from a setup file indexes the 32-row resistance table: whatever
// the file holds, the row used lies within it.
TEST_F(Info, TheResistanceRowOfTheSetupFileIsClampedToTheTable) {
  struct Case {
    const char* line;
    int row;
  } cases[] = {{"nrset=0", 1}, {"nrset=-7", 1}, {"nrset=5", 5}, {"nrset=32", 32}, {"nrset=33", 32}, {"nrset=99999", 32}};
  for (const Case& c : cases) {
    char line[32];
    snprintf(line, sizeof line, "%s", c.line);
    // The line is accepted even when its value lies outside the table, and only the row used is
    // clamped.
    ASSERT_EQ(MainSetupLine(line), 1) << c.line;
    EXPECT_EQ(ResRowCurrent(), c.row) << c.line;
  }
}

}  // namespace
