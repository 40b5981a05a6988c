/*
 * Tests the functions behind the shell's setup dialogs: saving, checking and truncation notes for
 * the edit lists of layers, resistance rows, F-key commands and fonts; the layer table's view,
 * open and pick columns; the attribute buttons and checks; and the colour fields. Every test reads
 * and writes the global MainSetup and Rd records, so each fixture's SetUp first puts them into a
 * known state. The helpers turn vectors of strings into the const char* arrays that the EdList
 * calls take. The LyrTable fixture fills six rows and rebuilds the view, open and active sets from
 * them, and some tests call SetUp again to start each case over.
 */
#include "shelldlg.h"

#include "layerview.h"
#include "mainsetup.h"
#include "render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShellDlg : public ::testing::Test {
 protected:
  // Resets the setup and layer view, then clears the three override flags directly, so that an
  // override or row left by an earlier test cannot change later results.
  void SetUp() override {
    MainSetupReset();
    LayerViewReset();
    Rd.solidFillOvr = Rd.noFillOvr = Rd.noDashOvr = 0;
  }
  // The pointers come from c_str of the caller's strings, so they stay valid only for this call,
  // while the lines are alive.
  static void Save(int kind, const std::vector<std::string>& lines) {
    std::vector<const char*> p;
    for (const std::string& s : lines) p.push_back(s.c_str());
    EdListSave(kind, p.data(), (int)p.size());
  }
  // The note is copied into a std::string before the local buffer goes out of scope; noted
  // receives EdListCutNote's return, which the tests expect to be 1 when lines are dropped.
  static std::string Note(int kind, const std::vector<std::string>& lines, int* noted = nullptr) {
    std::vector<const char*> p;
    for (const std::string& s : lines) p.push_back(s.c_str());
    char note[EDL_NOTE_SIZE];
    int n = EdListCutNote(kind, p.data(), (int)p.size(), note, sizeof note);
    if (noted) *noted = n;
    return note;
  }
  // EdListCheck returns the 1-based number of the first refused line, or 0 when every line passes;
  // msg receives the message buffer.
  static int Check(int kind, const std::vector<std::string>& lines, std::string* msg = nullptr) {
    std::vector<const char*> p;
    for (const std::string& s : lines) p.push_back(s.c_str());
    char m[256];
    int r = EdListCheck(kind, p.data(), (int)p.size(), m, sizeof m);
    if (msg) *msg = m;
    return r;
  }
  // Numbers the lines from 1, so Lines(3, "x") gives x1, x2, x3.
  static std::vector<std::string> Lines(int n, const std::string& stem) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(stem + std::to_string(i + 1));
    return v;
  }
};

// Both bits set: the flags that a saved row with a number receives.
const int VO = LAYER_VIEW_BIT | LAYER_OPEN_BIT;

// --- EDLIST: the layers ---------------------------------------------------------------

TEST_F(ShellDlg, LayerLinesBecomeRows) {
  // Numbers are clamped to 1..256, so "0" and "-7" become 1 and "300" becomes 256; names are cut
  // to 8 characters; a line without a number, or an empty one, gives a row with number 0 and no
  // flags.
  struct Case {
    const char* line;
    const char* name;
    int number, flags;
  } cases[] = {
      {"METAL1 0", "METAL1", 1, VO},       // below 2: layer 1
      {"POLY 300", "POLY", 256, VO},       // above 256: the last layer
      {"DIFFUSION 5", "DIFFUSIO", 5, VO},  // 9 characters: cut to 8
      {"CONTACT 256", "CONTACT", 256, VO},
      {"VIA -7", "VIA", 1, VO},
      {"  WELL\t12", "WELL", 12, VO},  // blanks and tabs separate words
      {"LONE", "LONE", 0, 0},          // no number: an empty row
      {"", "NONE", 0, 0},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  // These two entries are preset to other values so the checks below show that saving rewrote them
  // to all ones.
  MainSetup.vmap[3][1] = 0;
  MainSetup.omap[24][3] = 5;
  Save(EDL_LAYERS, lines);
  // Every line counts as a row, the empty ones included, so the count is 8.
  ASSERT_EQ(MainSetup.layerCount, (int)lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const LayerEntry& e = MainSetup.layers[i];
    EXPECT_STREQ(e.name, cases[i].name) << cases[i].line;
    EXPECT_EQ(e.number, cases[i].number) << cases[i].line;
    EXPECT_EQ(e.flags, cases[i].flags) << cases[i].line;
  }
  // Rows past the list are emptied; every rank's saved rows cover all.
  for (int i = (int)lines.size(); i < LAYER_MAX; ++i) {
    EXPECT_STREQ(MainSetup.layers[i].name, "NONE");
    EXPECT_EQ(MainSetup.layers[i].number, 0);
  }
  EXPECT_EQ(MainSetup.vmap[3][1], ~0ull);
  EXPECT_EQ(MainSetup.omap[24][3], ~0ull);
  // The sets follow at once.
  EXPECT_TRUE(LyrViewTest(256));
  EXPECT_TRUE(LyrViewTest(12));
  EXPECT_FALSE(LyrViewTest(2));
  char t[EDL_LINE_SIZE];
  ASSERT_TRUE(EdListLine(EDL_LAYERS, 2, t, sizeof t));
  // Row 2 is the third line, written back as its cut name and its clamped number; asking for the
  // row index equal to the count returns false.
  EXPECT_STREQ(t, "DIFFUSIO  5");
  EXPECT_FALSE(EdListLine(EDL_LAYERS, (int)lines.size(), t, sizeof t));
}

// bad is the 1-based line expected to be refused, or 0. Words after a valid number are accepted, a
// bare "10" is a full resistance row, and F-key lines are not checked for numbers.
TEST_F(ShellDlg, LineChecksRefuseWordsThatAreNoNumbers) {
  struct Case {
    int kind;
    std::vector<std::string> lines;
    int bad;
  } cases[] = {
      {EDL_LAYERS, {"M1 1", "M2 two", "M3 3"}, 2},
      {EDL_LAYERS, {"M1 1", "M2 2x"}, 2},
      {EDL_LAYERS, {"M1 1", "M2", "M3 1 extra"}, 0},  // a lone name is an empty row
      {EDL_RES, {"10 0 0 2 poly", "12,abc,0,2"}, 2},
      {EDL_RES, {"1e400 0 0 2"}, 1},
      {EDL_RES, {"10", "10,0.5 0.25,2 a comment"}, 0},
      {EDL_FKEYS, {"get 1 2 3 4 x"}, 0},
  };
  for (const Case& c : cases) {
    std::string msg;
    EXPECT_EQ(Check(c.kind, c.lines, &msg), c.bad) << c.lines.back();
    if (c.bad) {
      // The message must name the refused line as "Line N".
      EXPECT_NE(msg.find("Line " + std::to_string(c.bad)), std::string::npos) << msg;
    }
  }
}

// --- EDLIST: resistance rows, F-keys, fonts -----------------------------------------------

TEST_F(ShellDlg, ResistanceRowsSplitByBlanksOrCommas) {
  // The second row omits its later fields, which become 0 with an empty comment; the third row's
  // 36-character comment is cut to 24.
  Save(EDL_RES, {"10,0.5 0.25,2 poly", "20", "3.5 1 1 4 abcdefghijklmnopqrstuvwxyz0123"});
  ASSERT_EQ(MainSetup.resCount, 3);
  const SheetRes& a = MainSetup.res[0];
  EXPECT_EQ(a.sheet, 10);
  EXPECT_EQ(a.endCorr, 0.5);
  EXPECT_EQ(a.cornerCorr, 0.25);
  EXPECT_EQ(a.width, 2);
  EXPECT_STREQ(a.comment, "poly");
  const SheetRes& b = MainSetup.res[1];
  EXPECT_EQ(b.sheet, 20);
  EXPECT_EQ(b.endCorr, 0);
  EXPECT_EQ(b.width, 0);
  EXPECT_STREQ(b.comment, "");
  EXPECT_STREQ(MainSetup.res[2].comment, "abcdefghijklmnopqrstuvwx");  // 24 kept
  for (int i = 3; i < RES_MAX; ++i) {
    const SheetRes& r = MainSetup.res[i];
    EXPECT_EQ(r.sheet, 1);
    EXPECT_EQ(r.endCorr, 0);
    EXPECT_EQ(r.cornerCorr, 0);
    EXPECT_EQ(r.width, 1);
    EXPECT_STREQ(r.comment, "");
  }
  char t[EDL_LINE_SIZE];
  ASSERT_TRUE(EdListLine(EDL_RES, 0, t, sizeof t));
  // The row is written back separated by blanks, even though it was entered with commas.
  EXPECT_STREQ(t, "10 0.5 0.25 2 poly");
}

TEST_F(ShellDlg, FkeyAndFontLinesKeepTheirLengths) {
  std::string f80(80, 'x'), font300 = "C:\\" + std::string(297, 'f');
  Save(EDL_FKEYS, {"zoom 0,0 10,10", f80});
  ASSERT_EQ(MainSetup.fkeyCount, 2);
  EXPECT_STREQ(MainSetup.fkeys[0], "zoom 0,0 10,10");
  // The command buffer needs its NUL: at most 79 characters.
  EXPECT_EQ(std::string(MainSetup.fkeys[1]), std::string(79, 'x'));
  // Slot 0 holds one of the program's own fonts and the count is set to its maximum, to show that
  // saving replaces only the slots from FONT_OWN on and sets the count from the list.
  snprintf(MainSetup.fonts[0], FONT_PATH_SIZE, "OWN1.TFF");
  MainSetup.fontCount = FONT_MAX;
  Save(EDL_FONTS, {"C:\\F\\A.TFF", font300});
  ASSERT_EQ(MainSetup.fontCount, FONT_OWN + 2);
  EXPECT_STREQ(MainSetup.fonts[FONT_OWN], "C:\\F\\A.TFF");
  // The 300-character path is cut to 255 characters.
  EXPECT_EQ(std::string(MainSetup.fonts[FONT_OWN + 1]), font300.substr(0, 255));
  char t[EDL_LINE_SIZE];
  ASSERT_TRUE(EdListLine(EDL_FONTS, 0, t, sizeof t));
  EXPECT_STREQ(t, "C:\\F\\A.TFF");
  EXPECT_FALSE(EdListLine(EDL_FONTS, 2, t, sizeof t));
  // The program's own fonts are not in the list and stay.
  EXPECT_STREQ(MainSetup.fonts[0], "OWN1.TFF");
  // The slot after the saved list is emptied.
  EXPECT_STREQ(MainSetup.fonts[FONT_OWN + 2], "");
}

TEST_F(ShellDlg, ListsAreCutAtTheirLengthsAndTheNoteSaysWhat) {
  struct Case {
    int kind;
    int lines;
    int kept;
    const char* left;
  } cases[] = {
      {EDL_LAYERS, 258, 256, "Lines 257 to 258 are left out"},
      {EDL_RES, 33, 32, "Lines 33 to 33 are left out"},
      {EDL_FKEYS, 12, 11, "Lines 12 to 12 are left out"},
      {EDL_FONTS, 7, 5, "Lines 6 to 7 are left out"},
  };
  for (const Case& c : cases) {
    // Each stem makes lines valid for its list: "L 1" for layers, a bare "1" for resistance rows,
    // and "x1" otherwise.
    std::vector<std::string> lines = Lines(c.lines, c.kind == EDL_LAYERS ? "L " : c.kind == EDL_RES ? "" : "x");
    int noted = 0;
    std::string note = Note(c.kind, lines, &noted);
    EXPECT_EQ(noted, 1) << note;
    EXPECT_NE(note.find(c.left), std::string::npos) << note;
    Save(c.kind, lines);
    // Fonts are counted from FONT_OWN, because the program's own fonts occupy the slots before the
    // list.
    int count = c.kind == EDL_LAYERS ? MainSetup.layerCount
                : c.kind == EDL_RES  ? MainSetup.resCount
                : c.kind == EDL_FKEYS ? MainSetup.fkeyCount
                                      : MainSetup.fontCount - FONT_OWN;
    EXPECT_EQ(count, c.kept) << c.kind;
    // Exactly the maximum says nothing.
    lines.resize(c.kept);
    EXPECT_EQ(Note(c.kind, lines), "") << c.kind;
  }
}

TEST_F(ShellDlg, NoteNamesEachCutLine) {
  struct Case {
    int kind;
    std::string line;
    const char* says;
  } cases[] = {
      {EDL_FKEYS, std::string(80, 'k'), "Line 2: cut to 79 Characters"},
      {EDL_FONTS, std::string(256, 'f'), "Line 2: cut to 255 Characters"},
      {EDL_LAYERS, "NINECHARS 4", "Line 2: Name cut to 8 Characters"},
      {EDL_RES, "1 0 0 1 " + std::string(25, 'c'), "Line 2: Comment cut to 24 Characters"},
  };
  for (const Case& c : cases) {
    std::string ok = c.kind == EDL_LAYERS ? "M1 1" : c.kind == EDL_RES ? "1 0 0 1 short" : "fine";
    EXPECT_EQ(Note(c.kind, {ok}), "") << c.kind;
    std::string note = Note(c.kind, {ok, c.line, ok});
    EXPECT_NE(note.find(c.says), std::string::npos) << note;
    EXPECT_EQ(note.find("Line 1:"), std::string::npos) << note;
    EXPECT_EQ(note.find("Line 3:"), std::string::npos) << note;
  }
  // A long list of cut lines stays within the note's size and says how many more.
  std::vector<std::string> many(200, std::string(90, 'k'));
  // With 200 cut lines the note stops before EDL_NOTE_SIZE and ends with a count of the lines it
  // did not name.
  std::string note = Note(EDL_FKEYS, many);
  EXPECT_LT(note.size(), (size_t)EDL_NOTE_SIZE);
  EXPECT_NE(note.find("more Lines cut"), std::string::npos);
}

// Only leading blanks and tabs are removed; trailing blanks stay, and an empty string stays empty.
TEST_F(ShellDlg, InsertedTextLosesLeadingBlanks) {
  EXPECT_STREQ(EdListInsertText("  \t get 1 2"), "get 1 2");
  EXPECT_STREQ(EdListInsertText("get  "), "get  ");
  EXPECT_STREQ(EdListInsertText(""), "");
}

// --- LYRTABLE --------------------------------------------------------------------------

class LyrTable : public ShellDlg {
 protected:
  // The rows cover the cases the table must handle: M1 and M1B share number 1, EMPTY has 0, HIGH
  // is past 256, and LAST is at the limit. The sets are rebuilt from the flags because the tests
  // read them, not the rows.
  void SetUp() override {
    ShellDlg::SetUp();
    struct R {
      const char* name;
      int number;
    } rows[] = {{"M1", 1}, {"M2", 2}, {"EMPTY", 0}, {"M1B", 1}, {"HIGH", 257}, {"LAST", 256}};
    int i = 0;
    for (const R& r : rows) {
      snprintf(MainSetup.layers[i].name, LAYER_NAME_SIZE, "%s", r.name);
      MainSetup.layers[i].number = r.number;
      MainSetup.layers[i].flags = VO;
      ++i;
    }
    for (; i < LAYER_MAX; ++i) MainSetup.layers[i] = LayerEntry{"NONE", 0, 0};
    MainSetup.layerCount = 6;
    LyrViewBuild();
    LyrOpenBuild();
    LyrActiveBuild();
  }
};

TEST_F(LyrTable, RowsShowNameAndNumberAndOnlyRealLayersCanBeTicked) {
  struct Case {
    int row;
    const char* text;
    int enabled;
  } cases[] = {{0, "M1       1", 1}, {2, "EMPTY    0", 0}, {4, "HIGH     257", 0}, {5, "LAST     256", 1}};
  for (const Case& c : cases) {
    char t[LT_ROW_TEXT];
    EXPECT_EQ(LyrTableRowText(c.row, t, sizeof t), c.enabled) << c.row;
    EXPECT_STREQ(t, c.text);
    EXPECT_EQ(LyrTableRowChecked(LT_KIND_VIEW, c.row, 0), c.enabled) << c.row;
  }
  int picked = 0;
  // A click on a disabled row returns 0 and leaves its flags alone; a pick on the EMPTY row leaves
  // picked at 0.
  EXPECT_EQ(LyrTableClick(LT_KIND_VIEW, 4, 0, &picked), 0);
  EXPECT_EQ(MainSetup.layers[4].flags, VO);  // a disabled row is not changed
  EXPECT_EQ(LyrTableClick(LT_KIND_PICK, 2, 1, &picked), 0);
  EXPECT_EQ(picked, 0);
}

TEST_F(LyrTable, AClickSetsEveryRowOfThatNumber) {
  struct Case {
    int kind, row, on;
    // Clicking row 3 (M1B, number 1) off clears the view bit on rows 0 and 3 alike, while row 1
    // (number 2) keeps both bits.
    int flagsRow0, flagsRow1, flagsRow3;
  } cases[] = {
      {LT_KIND_VIEW, 3, 0, LAYER_OPEN_BIT, VO, LAYER_OPEN_BIT},
      {LT_KIND_OPEN, 0, 0, LAYER_VIEW_BIT, VO, LAYER_VIEW_BIT},
      {LT_KIND_VIEW, 1, 0, VO, LAYER_OPEN_BIT, VO},
  };
  for (const Case& c : cases) {
    // Restores all six rows to both bits, since each click in the previous case changed their
    // flags.
    SetUp();
    int picked = 0;
    EXPECT_GT(LyrTableClick(c.kind, c.row, c.on, &picked), 0);
    EXPECT_EQ(MainSetup.layers[0].flags, c.flagsRow0);
    EXPECT_EQ(MainSetup.layers[1].flags, c.flagsRow1);
    EXPECT_EQ(MainSetup.layers[3].flags, c.flagsRow3);
  }
  // The sets follow: layer 1 cleared from view is no longer drawn.
  SetUp();
  int picked = 0;
  LyrTableClick(LT_KIND_VIEW, 0, 0, &picked);
  EXPECT_FALSE(LyrViewTest(1));
  EXPECT_TRUE(LyrViewTest(2));
  // Ticking M1B restores the view bit on row 0 too, because both rows are layer 1.
  LyrTableClick(LT_KIND_VIEW, 3, 1, &picked);
  EXPECT_TRUE(LyrViewTest(1));
  EXPECT_EQ(MainSetup.layers[0].flags, VO);
}

TEST_F(LyrTable, PickTicksTheChosenLayersRows) {
  int picked = 0;
  // The pick returns 1 and sets picked to row 3's number, 1, so both layer-1 rows show as ticked.
  EXPECT_EQ(LyrTableClick(LT_KIND_PICK, 3, 1, &picked), 1);
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(LyrTableRowChecked(LT_KIND_PICK, 0, picked));
  EXPECT_TRUE(LyrTableRowChecked(LT_KIND_PICK, 3, picked));
  EXPECT_FALSE(LyrTableRowChecked(LT_KIND_PICK, 1, picked));
  // Picking leaves the flags alone.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(MainSetup.layers[r].flags, VO);
}

TEST_F(LyrTable, SetAllClearAllAndTheOverride) {
  // After clearing all, no layer from 1 to 256 is viewed and layer 1 is not active. The first
  // override call turns drawing of all layers on, making the open layer 2 active; the second call
  // turns it off.
  LyrTableAll(LT_KIND_VIEW, 0);
  for (int n = 1; n <= 256; ++n) ASSERT_FALSE(LyrViewTest(n));
  EXPECT_TRUE(LyrActiveLayerTest(1) == 0);
  LyrTableOverride(LT_KIND_VIEW);
  EXPECT_TRUE(LyrTableOverrideOn(LT_KIND_VIEW));
  EXPECT_TRUE(LyrActiveLayerTest(2));  // all drawn, and 2 is open
  LyrTableOverride(LT_KIND_VIEW);
  EXPECT_FALSE(LyrTableOverrideOn(LT_KIND_VIEW));
  LyrTableAll(LT_KIND_VIEW, 1);
  EXPECT_TRUE(LyrViewTest(256));
  EXPECT_EQ(MainSetup.layers[1].flags, VO);
  char t[32];
  // The title joins the kind's name and the table number.
  LyrTableTitle(LT_KIND_OPEN, 8, t, sizeof t);
  EXPECT_STREQ(t, "Open Table 8");
  LyrTableTitle(LT_KIND_PICK, 1, t, sizeof t);
  EXPECT_STREQ(t, "Layer Table 1");
}

// --- ATTR -------------------------------------------------------------------------------

TEST_F(ShellDlg, AttrButtonsSetColourFillAndDash) {
  // Ids in the 1700s set the colour, the 1800s the fill and the 1900s the dash; the first id past
  // each range (1713, 1814, 1905) is not taken. A -1 means the field must keep its preset value.
  struct Case {
    int id;
    int colour, fill, dash;
    int taken;
  } cases[] = {
      {1700, 12, -1, -1, 1}, {1708, 9, -1, -1, 1}, {1712, 7, -1, -1, 1}, {1713, -1, -1, -1, 0},
      {1800, -1, 0, -1, 1},  {1813, -1, 13, -1, 1}, {1814, -1, -1, -1, 0}, {1900, -1, -1, 0, 1},
      {1904, -1, -1, 4, 1},  {1905, -1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from known values; layer 5 maps to attr[4], and layers 0 and 257 are
    // refused.
    MainSetup.attr[4] = LayerAttr{3, 5, 2};
    EXPECT_EQ(AttrButton(c.id, 5), c.taken) << c.id;
    EXPECT_EQ(MainSetup.attr[4].colour, c.colour >= 0 ? c.colour : 3) << c.id;
    EXPECT_EQ(MainSetup.attr[4].fill, c.fill >= 0 ? c.fill : 5) << c.id;
    EXPECT_EQ(MainSetup.attr[4].dash, c.dash >= 0 ? c.dash : 2) << c.id;
  }
  EXPECT_EQ(AttrButton(1700, 0), 0);
  EXPECT_EQ(AttrButton(1700, 257), 0);
  // Gives the expected letter for each attribute colour index.
  const char letters[] = "roylgtcabpmvw";
  for (int i = 0; i < ATTR_COLOURS; ++i) EXPECT_EQ(AttrColourLetter(i), letters[i]);
}

TEST_F(ShellDlg, AttrChecksApplyAtOnce) {
  // Each id toggles either an Rd override or a MainSetup setting, which must read back 1 and then
  // 0; the unhandled id 2009 returns 0.
  struct Case {
    int id;
    int* field;
    int32_t* setting;
  } cases[] = {{2007, &Rd.solidFillOvr, nullptr}, {2004, &Rd.noFillOvr, nullptr},
               {2005, &Rd.noDashOvr, nullptr},    {2008, nullptr, &MainSetup.finefill},
               {2006, nullptr, &MainSetup.mergefills}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttrCheckSet(c.id, 1), 1);
    EXPECT_EQ(c.field ? *c.field : *c.setting, 1) << c.id;
    EXPECT_EQ(AttrCheckGet(c.id), 1);
    AttrCheckSet(c.id, 0);
    EXPECT_EQ(c.field ? *c.field : *c.setting, 0) << c.id;
  }
  EXPECT_EQ(AttrCheckSet(2009, 1), 0);
}

// --- COLORS -----------------------------------------------------------------------------

TEST_F(ShellDlg, ColourFieldsOutside0To255AreRefused) {
  char f[COLOR_FIELDS][COLOR_FIELD_SIZE];
  ColorFieldsFill(MainSetup.scnrgb, f);
  const SetupRgb before = MainSetup.scnrgb[12];
  struct Case {
    const char* text;
    int stored;
  } cases[] = {{"300", 0}, {"256", 0}, {"-1", 0}, {"abc", 0}, {"", 0}, {"12x", 0},
               {"255", 1}, {"0", 1},   {" 7 ", 1}};
  for (const Case& c : cases) {
    ColorFieldsFill(MainSetup.scnrgb, f);
    snprintf(f[4], COLOR_FIELD_SIZE, "%s", c.text);  // Orange's green
    snprintf(f[0], COLOR_FIELD_SIZE, "1");           // Red's red, changed too
    // On success it returns -1; otherwise it returns the first bad field and stores nothing, so
    // the valid change to field 0 (entry 12's red) is also dropped.
    int r = ColorFieldsStore(f, MainSetup.scnrgb);
    if (c.stored) {
      EXPECT_EQ(r, -1) << c.text;
      EXPECT_EQ(MainSetup.scnrgb[12].r, 1);
      EXPECT_EQ(MainSetup.scnrgb[16].g, atoi(c.text));
      // Entry 12 is restored so that the next case compares against the original.
      MainSetup.scnrgb[12] = before;
    } else {
      // Nothing is stored, and the field to select again is named.
      EXPECT_EQ(r, 4) << c.text;
      EXPECT_EQ(MainSetup.scnrgb[12].r, before.r) << c.text;
    }
  }
}

TEST_F(ShellDlg, ColourRowsAndTheRedBlueExchange) {
  // Fields run three per row; row 8 shows entry 9 and row 11 shows entry 20, while entry 0 belongs
  // to no row and checks that the swap leaves it alone.
  MainSetup.prnrgb[9] = SetupRgb{0, 0, 255, 0};
  MainSetup.prnrgb[20] = SetupRgb{10, 20, 30, 0};
  MainSetup.prnrgb[0] = SetupRgb{1, 2, 3, 0};
  char f[COLOR_FIELDS][COLOR_FIELD_SIZE];
  ColorFieldsFill(MainSetup.prnrgb, f);
  EXPECT_STREQ(f[3 * 8 + 2], "255");  // row 9 is Blue, entry 9
  EXPECT_STREQ(f[3 * 11], "10");      // the last row is Violet, entry 20
  // Swaps red and blue in the entries of the twelve rows: entry 9 goes from (0,0,255) to
  // (255,0,0), and entry 20 from (10,20,30) to (30,20,10).
  ColorRowsSwapRB(MainSetup.prnrgb);
  EXPECT_EQ(MainSetup.prnrgb[9].r, 255);
  EXPECT_EQ(MainSetup.prnrgb[9].b, 0);
  EXPECT_EQ(MainSetup.prnrgb[20].r, 30);
  EXPECT_EQ(MainSetup.prnrgb[20].g, 20);
  // Entries outside the twelve rows are not touched.
  EXPECT_EQ(MainSetup.prnrgb[0].r, 1);
  EXPECT_EQ(MainSetup.prnrgb[0].b, 3);
}

}  // namespace
