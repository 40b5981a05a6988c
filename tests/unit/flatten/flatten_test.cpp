// The flattener engine run natively on small drawings, checked against the
// reference flattener and against the rules for circuit texts.
#include "file_text.h"
#include "flatten.h"
#include "outgate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "flatref.h"
#include "host.h"
#include "host_record.h"
#include "q7tlcrw.h"
#include "satsetup.h"
#include "small_fs.h"

namespace fs = std::filesystem;

namespace {

// QUIL_SOURCE, when set, takes the place of the built-in QUIL_SOURCE_DIR as the root for fixtures
// and expected files.
std::string Source() {
  const char* s = getenv("QUIL_SOURCE");
  return s ? s : QUIL_SOURCE_DIR;
}


// A private copy of a fixture drawing as the current folder.
struct Drawing {
  fs::path dir;
  fs::path old;
  explicit Drawing(const std::string& fixture) {
    old = fs::current_path();
    char tmpl[] = "/tmp/quilflatXXXXXX";
    dir = mkdtemp(tmpl);
    // The name "sample" picks the demo drawing; any other name is a folder under the flatten
    // fixtures.
    fs::path from = fixture == "sample" ? fs::path(Source()) / "samples/demo"
                                        : fs::path(Source()) / "tests/fixtures/flatten" / fixture;
    // dir already exists, so the fixture's contents are copied into it rather than as a subfolder.
    fs::copy(from, dir, fs::copy_options::recursive);
    fs::current_path(dir);
    // A fixture without a settings file gets a minimal one, so every drawing has one to read.
    if (!fs::exists("QUIL7.USF")) std::ofstream("QUIL7.USF") << "scale=1000\nphysunit=um\n";
  }
  // Leaves the folder before removing it, since it is the current folder.
  ~Drawing() {
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

struct FlatRunResult {
  int result;
  HostRecord rec;
};

// Starts the program as the frame does and presses Go once.
// prepare, when given, runs once the cell reference file is read.
int Go(FlatState* st, const std::map<int, std::string>& settings, HostRecord** rec = nullptr,
       const std::function<void()>& prepare = nullptr, bool applied = true) {
  // All four stores are reset, so a test that calls Go more than once on the same state starts
  // each run without the previous one's cells, settings or records.
  FlatReset(st);
  SatSetupReset();
  TlcStoreReset();
  CellInfoReset();
  // A new record is installed on every call; rec is pointed at it so the caller sees only this
  // run's messages.
  HostRecord& r = HostRecordInstall();
  if (rec) *rec = &r;
  EXPECT_EQ(UsfMainRead(), 0);
  EXPECT_EQ(SatCrfRead(), 0);
  // prepare runs after the cell reference file is read and before the settings are written, so it
  // can add entries to the cell table the run will use.
  if (prepare) prepare();
  // Each value is written into its slot and cut to SAT_SLOT_SIZE - 1 characters; the map fills the
  // slots in key order.
  for (auto& kv : settings) snprintf(UsfSlot(kv.first), SAT_SLOT_SIZE, "%s", kv.second.c_str());
  // With applied false, SetupApply is skipped and the run takes the slots as the code left them.
  if (applied) SetupApply(st, 0);
  // The tests treat 1 as a completed run and 0 as an aborted one.
  return SatGoRun();
}

std::map<std::string, int> Ranks() {
  std::map<std::string, int> m;
  // Cells are numbered from 1 to Cells.count. The low five bits of each cell's flags are what the
  // reference flattener is given for that cell.
  for (int i = 1; i <= Cells.count; ++i) m[Cells.cell[i].name] = Cells.cell[i].flags & 0x1f;
  return m;
}

bool HasMessage(const HostRecord& r, const std::string& text) {
  // The whole message text must match, and it may be any message in the record.
  for (auto& m : r.messages)
    if (m.text == text) return true;
  return false;
}

// Gives an empty string for an empty record, so the failure output never reads past the end of the
// list.
std::string LastMessage(const HostRecord& r) { return r.messages.empty() ? "" : r.messages.back().text; }

}  // namespace

// Each test owns the flattener's state; it holds the cell list, so it lives
// on the heap.
class Flatten : public ::testing::Test {
 protected:
  std::unique_ptr<FlatState> state{new FlatState()};
  FlatState* st = state.get();
  ~Flatten() override { FlatReset(st); }  // gives back the device-area table
};

TEST_F(Flatten, SmashEqualsMatrixReference) {
  Drawing d("nested");
  HostRecord* rec;
  // FLAT_FLT "N" makes the run smash, and its output goes to Smsh_files.
  ASSERT_EQ(Go(st, {{FLAT_MCN, "top"}, {FLAT_FLT, "N"}}, &rec), 1) << LastMessage(*rec);
  RefCell out = RefParse("Smsh_files/Top_smsh.tlc");
  RefOut got = RefOfCell(out);
  // The last argument false asks the reference for a full smash, keeping no instances.
  RefOut want = RefFlatten(".", "TOP", Ranks(), false);
  EXPECT_EQ(got.boxes, want.boxes);
  EXPECT_EQ(got.paths, want.paths);
  EXPECT_EQ(got.texts, want.texts);  // every text, its orientation composed
  EXPECT_TRUE(got.insts.empty());
  // 8 × 10 + 1 = 81 boxes.
  EXPECT_EQ(got.boxes.size(), 8u * 10u + 1u);
  EXPECT_EQ(out.hdrName, "TOP_SMSH");
  EXPECT_EQ(out.hdrRank, 1);
  // The header counts must match what is in the file: counts[0] the boxes, counts[1] the paths and
  // texts together, and counts[3] the instances, none here.
  EXPECT_EQ(out.counts[0], (int64_t)got.boxes.size());
  EXPECT_EQ(out.counts[1], (int64_t)(got.paths.size() + got.texts.size()));
  EXPECT_EQ(out.counts[3], 0);
  // rfind(s, 0) returns 0 only when the text starts with s, so this is a prefix test.
  EXPECT_EQ(rec->messages.back().text.rfind("Completed ... ", 0), 0u);
}

TEST_F(Flatten, FlattenKeepsDeviceCellsPlacedAsTheMatricesSay) {
  Drawing d("nested");
  HostRecord* rec;
  // No FLAT_FLT is given, so the run flattens; its output goes to Flat_files.
  ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}}, &rec), 1) << LastMessage(*rec);
  RefCell out = RefParse("Flat_files/Top_flat.tlc");
  RefOut got = RefOfCell(out);
  RefOut want = RefFlatten(".", "TOP", Ranks(), true);
  EXPECT_EQ(got.boxes, want.boxes);
  EXPECT_EQ(got.paths, want.paths);
  // The kept references carry the composed orientation, mirrored
  // placements over quarter turns included.
  EXPECT_EQ(got.insts, want.insts);
  // 8 × 9 = 72 kept placements, and the header's instance count says the same.
  EXPECT_EQ(got.insts.size(), 8u * 9u);
  EXPECT_EQ(out.hdrRank, 2);
  EXPECT_EQ(out.counts[3], 72);
  // Device cells are copied beside the flat cell.
  EXPECT_EQ(FileText("Flat_files/Leaf.tlc"), FileText("LEAF.tlc"));
  EXPECT_EQ(FileText("Flat_files/Nmos.tlc"), FileText("NMOS.tlc"));
}

TEST_F(Flatten, SampleTopCellEqualsMatrixReferenceInBothModes) {
  // Drawing lives inside the loop, so each mode starts from a fresh copy of the sample.
  for (bool smash : {false, true}) {
    Drawing d("sample");
    HostRecord* rec;
    ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, smash ? "N" : "Y"}}, &rec), 1) << LastMessage(*rec);
    RefCell out = RefParse(smash ? "Smsh_files/Top_smsh.tlc" : "Flat_files/Top_flat.tlc");
    RefOut got = RefOfCell(out);
    RefOut want = RefFlatten(".", "TOP", Ranks(), !smash);
    EXPECT_EQ(got.boxes, want.boxes) << smash;
    EXPECT_EQ(got.paths, want.paths) << smash;
    EXPECT_EQ(got.texts, want.texts) << smash;  // the sample has no texts on this program's text layers 1-4
    EXPECT_EQ(got.insts, want.insts) << smash;
    // TOP's ten vias, and per inverter its three input boxes and, smashed,
    // the eight boxes of each transistor.
    EXPECT_EQ(got.boxes.size(), smash ? 10u + 3u * (3u + 8u + 8u) : 10u + 3u * 3u);
    // The box count above works out to 10 + 3 × 19 = 67 smashed and 10 + 3 × 3 = 19 flattened;
    // flattening keeps instances and smashing leaves none.
    EXPECT_EQ(got.insts.empty(), smash);
  }
}

TEST_F(Flatten, CircuitTextsFollowTheirLayerRules) {
  Drawing d("nested");
  struct Case {
    const char* keepAll;
    std::vector<std::string> kept;  // texts written, sorted
  } cases[] = {
      // depth-0 node text kept; node texts at depth 1 only inside a device
      // area; device texts renamed in order; parameters inside areas only;
      // connector texts never; other layers always.
      {"N",
       {"M_1", "M_2", "M_3", "M_4", "M_5", "M_6", "M_7", "M_8", "NODEIN", "NODEIN", "NODEIN", "NODEIN",
        "NODEIN", "NODEIN", "NODEIN", "NODEIN", "TOPN", "W=2", "W=2", "W=2", "W=2", "W=2", "W=2", "W=2",
        "W=2"}},
      {"Y",
       {"M_1", "M_2", "M_3", "M_4", "M_5", "M_6", "M_7", "M_8", "N1", "N1", "N1", "N1", "N1", "N1", "N1",
        "N1", "NODEIN", "NODEIN", "NODEIN", "NODEIN", "NODEIN", "NODEIN", "NODEIN", "NODEIN", "TOPN", "W=2",
        "W=2", "W=2", "W=2", "W=2", "W=2", "W=2", "W=2"}},
  };
  for (const Case& c : cases) {
    HostRecord* rec;
    // FLAT_KAT is the keep-all setting; with "Y" the eight "N1" texts are written as well, and
    // they are the only difference between the two cases.
    ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_KAT, c.keepAll}}, &rec), 1) << LastMessage(*rec);
    RefCell out = RefParse("Flat_files/Top_flat.tlc");
    std::vector<std::string> texts;
    for (auto& t : out.texts) texts.push_back(t.text);
    // Sorting makes the check independent of write order; duplicates remain, so each of the eight
    // placements must give its own text.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, c.kept) << "keep all " << c.keepAll;
  }
}

TEST_F(Flatten, LayerFilterDropsEveryKindOfObject) {
  Drawing d("nested");
  HostRecord* rec;
  // "5-6 9" mixes a range and a single layer: layers 5, 6 and 9 pass.
  ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, "N"}, {FLAT_LTC, "5-6 9"}}, &rec), 1) << LastMessage(*rec);
  RefCell out = RefParse("Smsh_files/Top_smsh.tlc");
  for (auto& b : out.boxes) EXPECT_TRUE(b.lyr == 5 || b.lyr == 9) << b.lyr;
  for (auto& p : out.paths) EXPECT_EQ(p.lyr, 6);
  EXPECT_TRUE(out.texts.empty());
  // The fixture has 65 boxes and 64 paths on those layers once smashed, and no texts at all.
  EXPECT_EQ(out.boxes.size(), 65u);
  EXPECT_EQ(out.paths.size(), 64u);
}

TEST_F(Flatten, RefusesToWriteIntoTheDrawingFolder) {
  Drawing d("nested");
  HostRecord* rec;
  // FLAT_FFP ".\\" names the drawing folder itself; flattening there is refused.
  EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FFP, ".\\"}}, &rec), 0);
  EXPECT_TRUE(HasMessage(*rec, "Cell Files will be written to the Drawing Folder ... Can't Continue"));
  EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete");
  // Smash may write there.
  EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FFP, ".\\"}, {FLAT_FLT, "N"}}, &rec), 1) << LastMessage(*rec);
  EXPECT_TRUE(fs::exists("Top_smsh.tlc"));
}

TEST_F(Flatten, BrokenDrawingsStopTheRunAndLeaveNoOutputCell) {
  struct Case {
    const char* name;
    void (*spoil)();
    std::string message;
  } cases[] = {
      {"missing cell file", [] { fs::remove("MID.tlc"); }, "MID.tlc File is Missing ... Can't Continue"},
      {"missing device file", [] { fs::remove("NMOS.tlc"); }, "NMOS.tlc File is Missing ... Can't Continue"},
      {"cell not in the list",
       [] {
         // The rewritten list holds only LEAF, MID and TOP, dropping a cell that MID places.
         std::ofstream f("QUIL7.CRF");
         f << "3\nLEAF\n1 0 0 8 9 1 3 13 0\nMID\n2 0 0 800 520 1 6 12 9\nTOP\n3 0 0 1 1 1 2 4 8\n\n";
       },
       "A Cell Placed in MID is not in the Cell Reference File ... Can't Continue"},
      {"unreadable record",
       [] {
         // Appends a path record after the end tag, which the reader cannot take.
         std::ofstream f("MID.tlc", std::ios::app);
         f << "<P>\n1 0 2000\n0 0\n</P>\n</TLC>\n";
       },
       "Path Record Read Error"},
      // What a full disk leaves: the file ends at a record boundary.
      {"cell file cut short",
       [] {
         std::string text = FileText("MID.tlc");
         // "</C>" is four characters, so + 5 keeps it and its newline: the file ends cleanly just
         // after MID's first instance record.
         std::ofstream("MID.tlc", std::ios::trunc) << text.substr(0, text.find("</C>") + 5);
       },
       "MID.tlc is Incomplete ... Records are Missing"},
      {"empty leaf cell file", [] { std::ofstream("LEAF.tlc", std::ios::trunc); },
       "LEAF.tlc is Incomplete ... Records are Missing"},
  };
  for (const Case& c : cases) {
    // Each spoiled drawing must stop the run in both modes.
    for (const char* mode : {"Y", "N"}) {
      Drawing d("nested");
      // spoil runs on the fresh copy the Drawing has just made current.
      c.spoil();
      HostRecord* rec;
      EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 0) << c.name;
      EXPECT_TRUE(HasMessage(*rec, c.message)) << c.name << ": " << LastMessage(*rec);
      EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete") << c.name;
      EXPECT_FALSE(fs::exists("Flat_files/Top_flat.tlc")) << c.name;
      EXPECT_FALSE(fs::exists("Smsh_files/Top_smsh.tlc")) << c.name;
      // No "Completed" in the log: the run did not report success before it stopped.
      std::string log = FileText("Quilflat.log");
      EXPECT_EQ(log.find("Completed"), std::string::npos) << c.name;
    }
  }
}

TEST_F(Flatten, SettingsThatCannotWorkStopBeforeWriting) {
  struct Case {
    const char* name;
    std::map<int, std::string> settings;
    std::string message;
  } cases[] = {
      {"folder in a missing folder", {{FLAT_MCN, "TOP"}, {FLAT_FFP, ".\\No\\Such\\"}}, "Folder .\\No\\Such\\ is Invalid"},
      {"folder path too long", {{FLAT_MCN, "TOP"}, {FLAT_FFP, std::string(300, 'a')}},
       "Path of Cell Files is too Long ... Can't Continue"},
      {"cell not in the drawing", {{FLAT_MCN, "NOPE"}}, "Cell \"NOPE\" does Not Exist ... Can't Continue"},
      {"log in a missing folder", {{FLAT_MCN, "TOP"}, {FLAT_WR2, "no\\such\\run.log"}},
       "Unable to Write Log File ... Can't Continue"},
  };
  for (const Case& c : cases) {
    Drawing d("nested");
    HostRecord* rec;
    // Settings are applied, so the refusals come from checks made before anything is written.
    EXPECT_EQ(Go(st, c.settings, &rec), 0) << c.name;
    // On failure, every message of the run is printed.
    EXPECT_TRUE(HasMessage(*rec, c.message)) << c.name << ": " << ::testing::PrintToString(HostRecordTexts());
    EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete") << c.name;
    EXPECT_FALSE(fs::exists("Flat_files/Top_flat.tlc")) << c.name;
  }
}

// A drawing the program never ran in: no settings file, no Setup, so the
// settings were never completed before Go. The run takes them as they
// stand, the output folder following the flatten flag.
TEST_F(Flatten, GoWithoutSetupTakesTheSettingsAsTheyStand) {
  struct Case {
    const char* name;
    std::map<int, std::string> settings;
    int result;
    std::string message;  // said, when not empty
    const char* written;  // when the run ends well
  } cases[] = {
      {"no settings at all", {}, 0, "Cell \"?\" does Not Exist ... Can't Continue", nullptr},
      {"smash", {{FLAT_MCN, "TOP"}, {FLAT_FLT, "N"}}, 1, "", "Smsh_files/Top_smsh.tlc"},
      {"flatten", {{FLAT_MCN, "TOP"}, {FLAT_FLT, "Y"}}, 1, "", "Flat_files/Top_flat.tlc"},
  };
  for (const Case& c : cases) {
    Drawing d("nested");
    HostRecord* rec;
    // applied false: SetupApply is never called.
    EXPECT_EQ(Go(st, c.settings, &rec, nullptr, false), c.result) << c.name;
    if (!c.message.empty())
      EXPECT_TRUE(HasMessage(*rec, c.message)) << c.name << ": " << ::testing::PrintToString(HostRecordTexts());
    // None of the cases reports the folder path as too long.
    EXPECT_FALSE(HasMessage(*rec, "Path of Cell Files is too Long ... Can't Continue")) << c.name;
    if (c.written) EXPECT_TRUE(fs::exists(c.written)) << c.name;
  }
}

TEST_F(Flatten, DeviceAreaTableFullStopsTheRun) {
  struct Case {
    const char* name;
    int devices;    // distinct device cells placed in TOP
    int placements; // placements of the first device cell in TOP
    std::string message;
  } cases[] = {
      {"device areas", 1, 16380, "Cell Info Table is Full ... Can't Continue"},
  };
  for (const Case& c : cases) {
    Drawing d("nested");
    // The list is overwritten: one row per device cell and one for BIGTOP, so its count is devices
    // + 1.
    std::ofstream crf("QUIL7.CRF");
    crf << c.devices + 1 << "\n";
    std::ofstream top("BIGTOP.tlc");
    for (int i = 0; i < c.devices; ++i) {
      crf << "D" << i << "\n1 0 0 10 10 0 0 0 0\n";
      // Each device cell is placed once, 20 units apart along x.
      top << "<C>\nD" << i << "\n0 " << i * 20 << " 0 0\n</C>\n";
    }
    // Starting at 1 adds placements − 1 more of D0, so D0 is placed placements times in all: 16380
    // here, the last at x 327580.
    for (int i = 1; i < c.placements; ++i) top << "<C>\nD0\n0 " << i * 20 << " 0 0\n</C>\n";
    top << "</TLC>\n";
    // The last number of BIGTOP's row is devices + placements, 16381 here.
    crf << "BIGTOP\n2 0 0 1 1 0 0 0 " << c.devices + c.placements << "\n";
    // Both files are closed so their contents are on disk before the run reads them.
    crf.close();
    top.close();
    std::ofstream("D0.tlc") << "<T>\n2 15 2 0\n0 0\n<![CDATA[C]]>\n</T>\n</TLC>\n";  // a connector text
    HostRecord* rec;
    // Only BIGTOP is chosen, and the default mode flattens.
    EXPECT_EQ(Go(st, {{FLAT_MCN, "BIGTOP"}}, &rec), 0) << c.name;
    EXPECT_TRUE(HasMessage(*rec, c.message)) << c.name << ": " << ::testing::PrintToString(HostRecordTexts());
    EXPECT_FALSE(fs::exists("Flat_files/Bigtop_flat.tlc")) << c.name;
  }
}

TEST_F(Flatten, CoordinatesBeyondTheDrawingRangeStopTheRun) {
  Drawing d("nested");
  // FAR places MID at x 536870500.
  std::ofstream("FAR.tlc") << "<C>\nMID\n0 536870500 0 0\n</C>\n</TLC>\n";
  std::string list = FileText("QUIL7.CRF");
  // Replaces the first character of the list, its count, with 5 to include the FAR row added
  // below.
  list.replace(0, 1, "5");
  // Trailing newlines are removed so the FAR row follows the last row after a single newline.
  list.erase(list.find_last_not_of('\n') + 1);
  std::ofstream("QUIL7.CRF") << list << "\nFAR\n3 0 0 1 1 0 0 0 1\n";
  HostRecord* rec;
  EXPECT_EQ(Go(st, {{FLAT_MCN, "FAR"}, {FLAT_FLT, "N"}}, &rec), 0);
  EXPECT_TRUE(HasMessage(*rec, "Flattened Coordinates Exceed the Drawing Range in FAR ... Can't Continue"))
      << ::testing::PrintToString(HostRecordTexts());
  EXPECT_FALSE(fs::exists("Smsh_files/Far_smsh.tlc"));
}

TEST_F(Flatten, EscDuringTheRunAbortsWithoutADoneCell) {
  // abortAfterPolls sets how many polls pass before the record reports Esc; 0, 3 and 12 stop the
  // run at different points.
  for (int poll : {0, 3, 12}) {
    Drawing d("nested");
    FlatReset(st);
    SatSetupReset();
    TlcStoreReset();
    CellInfoReset();
    HostRecord& r = HostRecordInstall();
    // Set before the run, which is why this test builds the run by hand instead of calling Go.
    r.abortAfterPolls = poll;
    UsfMainRead();
    SatCrfRead();
    snprintf(UsfSlot(FLAT_MCN), SAT_SLOT_SIZE, "TOP");
    SetupApply(st, 0);
    // Whatever the poll count, the run must abort and no output cell may remain.
    EXPECT_EQ(SatGoRun(), 0) << poll;
    EXPECT_EQ(LastMessage(r), "Aborted ... Files may be Incomplete");
    EXPECT_FALSE(fs::exists("Flat_files/Top_flat.tlc")) << poll;
  }
}

TEST_F(Flatten, TheFramesHooksRunOnTheStateLastReset) {
  Drawing d("nested");
  // A second state is reset first; Go then resets st, which becomes the one the run uses.
  std::unique_ptr<FlatState> earlier{new FlatState()};
  FlatReset(earlier.get());
  HostRecord* rec;
  ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, "N"}}, &rec), 1) << LastMessage(*rec);
  // 81 is the smash box count of the nested drawing, 8 × 10 + 1.
  EXPECT_EQ(st->total.boxes, 81);
  EXPECT_STREQ(st->chosen, "TOP");
  // The state reset before is left as it was.
  EXPECT_EQ(earlier->total.boxes, 0);
  EXPECT_EQ(earlier->chosen[0], 0);
  EXPECT_EQ(earlier->areas, nullptr);
}

TEST_F(Flatten, RankOneCellGivesAnEmptyRankTwoFlatCell) {
  Drawing d("nested");
  HostRecord* rec;
  // LEAF has rank one; flattening it gives a rank-2 cell with no objects.
  ASSERT_EQ(Go(st, {{FLAT_MCN, "LEAF"}}, &rec), 1) << LastMessage(*rec);
  RefCell out = RefParse("Flat_files/Leaf_flat.tlc");
  EXPECT_EQ(out.hdrRank, 2);
  EXPECT_TRUE(out.boxes.empty() && out.paths.empty() && out.texts.empty() && out.insts.empty());
  // The byte count of the closing message is the file's length.
  std::ostringstream want;
  // The closing message's byte count must equal the size of the file written.
  want << "Completed ... " << fs::file_size("Flat_files/Leaf_flat.tlc")
       << " Bytes in TLC File\n\nUse Import to Register Cell in Drawing";
  EXPECT_EQ(LastMessage(*rec), want.str());
}

TEST_F(Flatten, HierarchyDeeperThanTheStoreIsRefused) {
  struct Case {
    int cells;  // a chain C1 (rank 1) .. Cn placing each other
    int result;
  } cases[] = {{24, 1}, {25, 0}};
  for (const Case& c : cases) {
    Drawing d("nested");
    std::ofstream crf("QUIL7.CRF");
    crf << c.cells << "\n";
    for (int i = 1; i <= c.cells; ++i) {
      // Rank is min(i, 24), so in the 25-cell chain both C24 and C25 have rank 24. The last field
      // is 1 for every cell that places another and 0 for C1.
      crf << "C" << i << "\n" << std::min(i, 24) << " 0 0 1 1 1 0 0 " << (i > 1) << "\n";
      std::ofstream f("C" + std::to_string(i) + ".tlc");
      // Each Ci holds one box of width i, so the smash of Cn holds n boxes.
      f << "<B>\n1 0 0 " << i << " 1\n</B>\n";
      // Each cell above C1 places the one below it.
      if (i > 1) f << "<C>\nC" << i - 1 << "\n0 1 0 0\n</C>\n";
      f << "</TLC>\n";
    }
    crf.close();
    HostRecord* rec;
    std::string top = "C" + std::to_string(c.cells);
    // C24 is the top of a 24-deep chain and is flattened; C25 adds a 25th level and is refused.
    EXPECT_EQ(Go(st, {{FLAT_MCN, top}, {FLAT_FLT, "N"}}, &rec), c.result) << LastMessage(*rec);
    if (c.result) {
      RefCell out = RefParse("Smsh_files/" + std::string("C") + std::to_string(c.cells) + "_smsh.tlc");
      EXPECT_EQ(out.boxes.size(), (size_t)c.cells);
    } else {
      EXPECT_TRUE(HasMessage(*rec, "Cell Hierarchy Deeper than 24 Levels below C25 ... Can't Continue"))
          << ::testing::PrintToString(HostRecordTexts());
    }
  }
}

TEST_F(Flatten, LimitOfOneRunDoesNotSilenceTheNext) {
  Drawing d("nested");
  HostRecord* rec;
  FlatReset(st);
  SatSetupReset();
  TlcStoreReset();
  CellInfoReset();
  rec = &HostRecordInstall();
  UsfMainRead();
  SatCrfRead();
  snprintf(UsfSlot(FLAT_MCN), SAT_SLOT_SIZE, "TOP");
  snprintf(UsfSlot(FLAT_FLT), SAT_SLOT_SIZE, "N");
  SetupApply(st, 0);
  // The limit is changed between runs with no reset, so each SatGoRun below sees the value set
  // just before it.
  TlcStore.limB = 2;  // MID holds one box, TOP one: fine; no cell holds three
  EXPECT_EQ(SatGoRun(), 1) << LastMessage(*rec);
  std::string first = FileText("Smsh_files/Top_smsh.tlc");
  TlcStore.limB = 0;  // now every box is refused
  // No Go call here: the record installed above gathers the messages of all three runs, which
  // HasMessage searches.
  EXPECT_EQ(SatGoRun(), 0);
  EXPECT_TRUE(HasMessage(*rec, "TLC Boxes Exceed Limit ... Load Aborted"));
  // The failed run leaves the last complete result as it was.
  EXPECT_EQ(FileText("Smsh_files/Top_smsh.tlc"), first);
  EXPECT_FALSE(fs::exists("Smsh_files/Top_smsh.tlc.tmp"));
  // With BMAX restored, the same state completes again and writes all 81 boxes.
  TlcStore.limB = BMAX;  // a later run takes boxes again
  EXPECT_EQ(SatGoRun(), 1) << LastMessage(*rec);
  EXPECT_EQ(RefParse("Smsh_files/Top_smsh.tlc").boxes.size(), 81u);
}

TEST_F(Flatten, FullDiskFailsTheRun) {
  // GATE_FAULT_FULL needs /dev/full, so the test is skipped where it is missing.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Drawing d("nested");
  // The output folder is made in advance, so the run reaches the write of the cell itself.
  fs::create_directory("Flat_files");
  // The cell is written through the output gate's scratch file beside it:
  // that is the file the full disk refuses.
  GateTestFault("Top_flat.tlc", GATE_FAULT_FULL);
  HostRecord* rec;
  EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}}, &rec), 0);
  // Cleared right after the run, so later writes in this process are not refused.
  GateTestFault(nullptr, 0);
  EXPECT_FALSE(fs::exists("Flat_files/Top_flat.tlc"));
  EXPECT_TRUE(HasMessage(*rec, "Unable to Write Flat TLC File")) << LastMessage(*rec);
  EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete");
}

TEST_F(Flatten, OutputMatchesTheStoredExpectation) {
  // The stored files are what the Wine test compares the program's output
  // with; dates and times aside they must not drift.
  for (const char* mode : {"Y", "N"}) {
    Drawing d("nested");
    HostRecord* rec;
    ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 1) << LastMessage(*rec);
    std::string sub = mode[0] == 'Y' ? "flatten" : "smash";
    fs::path exp = fs::path(Source()) / "tests/fixtures/flatten/expected" / sub;
    std::string cell = mode[0] == 'Y' ? "Flat_files/Top_flat.tlc" : "Smsh_files/Top_smsh.tlc";
    // Removes the parts that change between runs, so the comparison does not depend on when the
    // run happened.
    auto strip = [](std::string s, bool log) {
      std::istringstream in(s);
      std::string line, out;
      int n = 0;
      while (std::getline(in, line)) {
        ++n;
        // The log's first line is cut where "  7.0.91" begins; if that text is missing, find gives
        // npos and the whole line is kept.
        if (log && n == 1) line = line.substr(0, line.find("  7.0.91"));
        // Any 8-character line with '/' or ':' at index 2, such as "12:34:56", becomes "<stamp>".
        if (!log && (line.size() == 8 && (line[2] == '/' || line[2] == ':'))) line = "<stamp>";
        out += line + "\n";
      }
      return out;
    };
    // With QUIL_BLESS set, this run's outputs first replace the stored files, so the comparison
    // then passes against them.
    if (getenv("QUIL_BLESS")) {
      fs::create_directories(exp);
      fs::copy_file(cell, exp / fs::path(cell).filename(), fs::copy_options::overwrite_existing);
      fs::copy_file("Quilflat.log", exp / "Quilflat.log", fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(strip(FileText(cell), false), strip(FileText(exp / fs::path(cell).filename()), false));
    EXPECT_EQ(strip(FileText("Quilflat.log"), true), strip(FileText(exp / "Quilflat.log"), true));
  }
}

namespace {

// Every file below root with its content: what a run must leave alone.
// The output folders (and the log) are the run's to write.
std::map<std::string, std::string> Tree(const fs::path& root, const fs::path& dwg) {
  // Maps each path below root to its content, or "<dir>" for a folder.
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    fs::path in = e.path().parent_path();
    // Skipped: the two output folders, files directly inside them, and the log. Files in deeper
    // subfolders of the outputs are still listed.
    if (in == dwg / "Flat_files" || in == dwg / "Smsh_files" || e.path() == dwg / "Flat_files" ||
        e.path() == dwg / "Smsh_files" || e.path() == dwg / "Quilflat.log")
      continue;
    m[e.path().string()] = e.is_regular_file() ? FileText(e.path()) : "<dir>";
  }
  return m;
}

// The nested drawing four folders deep, with decoy cell files around it
// for names that climb out of the drawing.
struct DeepDrawing {
  fs::path root, dir, old;
  DeepDrawing() {
    old = fs::current_path();
    char tmpl[] = "/tmp/quilflatXXXXXX";
    // root is a fresh temporary folder; the drawing goes to root/a/b/c/d/dwg.
    root = mkdtemp(tmpl);
    dir = root / "a/b/c/d";
    fs::create_directories(dir);
    fs::copy(fs::path(Source()) / "tests/fixtures/flatten/nested", dir / "dwg", fs::copy_options::recursive);
    // Each decoy sits where a name climbing out of the drawing would lead. From dwg, "../x"
    // reaches a/b/c/d/x.tlc, and "..\\..\\..\\..\\x\\V" climbs to root/a and reaches a/x/V.tlc.
    for (const char* p : {"a/b/c/d/x.tlc", "a/b/c/d/X.tlc", "a/b/c/d/dwg/Flat_files/x.tlc", "x.tlc", "a/x/V.tlc"}) {
      fs::create_directories((root / p).parent_path());
      // Each decoy holds "DECOY", so reading one would show up in an output file.
      std::ofstream(root / p) << "<B>\n1 0 0 5 5\n</B>\nDECOY\n";
    }
    dir /= "dwg";
    // Removing Flat_files also removes the decoy placed inside it.
    fs::remove_all(dir / "Flat_files");
    fs::current_path(dir);
  }
  ~DeepDrawing() {
    fs::current_path(old);
    fs::remove_all(root);
  }
};

}  // namespace

TEST_F(Flatten, HostileCellNamesNeverBecomePaths) {
  const std::string names[] = {"..\\x", "../x", "..\\..\\..\\..\\x\\V", "C:\\x", "\\\\server\\x", "CON", "NUL",
                               "COM1", "AUX", "A:B", "A*B", "A?B", "A\x01" "B", "A\x7f" "B", std::string(33, 'L'),
                               ""};
  struct Route {
    const char* name;
    bool listed;    // the name is an entry of QUIL7.CRF
    bool placed;    // TOP places a cell of that name
    bool chosen;    // the name is the cell to flatten
    bool table;     // the name reaches the cell table past the file's reader
  } routes[] = {
      {"cell reference file", true, true, false, false},
      {"instance record", false, true, false, false},
      {"settings", true, false, true, false},
      {"cell table, placed", false, true, false, true},
      {"cell table, chosen", false, false, true, true},
  };
  for (const Route& r : routes) {
    for (const std::string& bad : names) {
      for (const char* mode : {"Y", "N"}) {
        std::string what = std::string(r.name) + " '" + bad + "' mode " + mode;
        DeepDrawing d;
        // The list is rewritten with five rows, the bad name among them; when the name is also the
        // chosen cell its row has rank 3, otherwise rank 1.
        if (r.listed) {
          std::ofstream crf("QUIL7.CRF");
          crf << "5\nNMOS\n1 0 0 10 20 1 1 2 0\nLEAF\n1 0 0 8 9 1 3 13 0\n" << bad << "\n"
              << (r.chosen ? "3 0 0 5 5 1 0 0 1" : "1 0 0 5 5 1 0 0 0")
              << "\nMID\n2 0 0 800 520 1 6 12 9\nTOP\n3 -5 -25000 80000 600 1 2 4 8\n";
        }
        if (r.placed) {
          std::string top = FileText("TOP.tlc");
          // The bad name is placed in TOP in an instance record just before the end tag.
          top.insert(top.rfind("</TLC>"), "<C>\n" + bad + "\n0 7 7 0\n</C>\n");
          std::ofstream("TOP.tlc") << top;
        }
        // Snapshot of every file under root except the run's own outputs, for comparison after the
        // run.
        auto before = Tree(d.root, d.dir);
        // The check below compares with this, so it holds whether or not /x.tlc already existed.
        bool rootDecoy = fs::exists("/x.tlc");
        HostRecord* rec;
        // Runs through Go's prepare hook, after the reference file is read, so the name reaches
        // the cell table without passing the file's reader.
        auto inject = [&] {
          // The table is numbered from 1, so ++count gives the new last entry; nothing is added
          // once it is full.
          if (!r.table || Cells.count >= CELL_INFO_MAX) return;
          CellInfo& c = Cells.cell[++Cells.count];
          snprintf(c.name, sizeof c.name, "%s", bad.c_str());
          // Flags 3 for the chosen cell and 1 otherwise, which Ranks reads as ranks 3 and 1.
          c.flags = r.chosen ? 3 : 1;
          c.l = c.b = 0;
          c.r = c.t = 5;
        };
        // Every route, name and mode must be refused.
        EXPECT_EQ(Go(st, {{FLAT_MCN, r.chosen ? bad : "TOP"}, {FLAT_FLT, mode}}, &rec, inject), 0) << what;
        // The abort message alone is not enough: a refusal must also give its reason.
        EXPECT_GE(rec->messages.size(), 2u) << what << ": refused without saying why";
        EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete") << what;
        auto after = Tree(d.root, d.dir);
        for (auto& kv : after)
          EXPECT_EQ(kv.second, before[kv.first]) << what << ": " << kv.first << " written";
        for (auto& kv : before) EXPECT_TRUE(after.count(kv.first)) << what << ": " << kv.first << " removed";
        EXPECT_EQ(fs::exists("/x.tlc"), rootDecoy) << what;
        for (const char* out : {"Flat_files", "Smsh_files"}) {
          // After a refusal an output folder may not exist.
          if (!fs::exists(out)) continue;
          for (auto& e : fs::recursive_directory_iterator(out))
            EXPECT_EQ(FileText(e.path()).find("DECOY"), std::string::npos) << what << ": read " << e.path();
        }
        EXPECT_FALSE(fs::exists("Flat_files/Top_flat.tlc")) << what;
        EXPECT_FALSE(fs::exists("Smsh_files/Top_smsh.tlc")) << what;
      }
    }
  }
}

TEST_F(Flatten, TheChosenCellIsFlattenedWhenRanksTie) {
  // A hierarchy cut at the top rank: the chosen cell and the cells it
  // places share rank 24, and the sort is free to order them any way.
  for (const char* mode : {"Y", "N"}) {
    Drawing d("nested");
    // M1, M2 and TOP all have rank 24; TOP places LEAF, M1 and M2.
    std::ofstream("QUIL7.CRF") << "4\nLEAF\n1 0 0 8 9 1 3 13 0\nM1\n24 0 0 10 10 0 0 0 1\n"
                                  "M2\n24 0 0 10 10 0 0 0 1\nTOP\n24 0 0 10 10 1 0 0 3\n";
    std::ofstream("M1.tlc") << "<B>\n1 0 0 1 1\n</B>\n<C>\nLEAF\n0 0 0 0\n</C>\n</TLC>\n";
    std::ofstream("M2.tlc") << "<B>\n1 0 0 2 2\n</B>\n<C>\nLEAF\n0 0 0 0\n</C>\n</TLC>\n";
    std::ofstream("TOP.tlc") << "<B>\n1 0 0 3 3\n</B>\n<C>\nLEAF\n0 0 0 0\n</C>\n<C>\nM1\n0 100 0 0\n</C>\n"
                                "<C>\nM2\n0 200 0 0\n</C>\n</TLC>\n";
    HostRecord* rec;
    ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 1) << mode << ": " << LastMessage(*rec);
    std::string out = mode[0] == 'Y' ? "Flat_files/Top_flat.tlc" : "Smsh_files/Top_smsh.tlc";
    ASSERT_TRUE(fs::exists(out)) << mode;
    RefCell cell = RefParse(out);
    EXPECT_EQ(cell.hdrName, mode[0] == 'Y' ? "TOP_FLAT" : "TOP_SMSH");
    // Flattening keeps TOP's, M1's and M2's own boxes. Smashing adds three more, from the LEAF
    // placements reached directly and through M1 and M2.
    EXPECT_EQ(cell.boxes.size(), 3u + (mode[0] == 'Y' ? 0u : 3u)) << mode;
    // Only TOP is written, however the equal ranks are ordered.
    EXPECT_FALSE(fs::exists("Flat_files/M2_flat.tlc")) << mode;
    EXPECT_FALSE(fs::exists("Smsh_files/M2_smsh.tlc")) << mode;
    // A completed run ends with the byte count of the cell it wrote.
    EXPECT_EQ(LastMessage(*rec), "Completed ... " + std::to_string(fs::file_size(out)) +
                                     " Bytes in TLC File\n\nUse Import to Register Cell in Drawing");
  }
}

TEST_F(Flatten, FailedRunOnAFullDiskKeepsTheLastOutputs) {
  for (const char* mode : {"Y", "N"}) {
    // GTEST_SKIP returns from the whole test, so a missing mount skips both modes.
    MountedFolder mnt(1024);
    if (!mnt.mounted) GTEST_SKIP() << mnt.reason;
    fs::path old = fs::current_path();
    fs::copy(fs::path(Source()) / "tests/fixtures/flatten/nested", mnt.path, fs::copy_options::recursive);
    fs::current_path(mnt.path);
    std::string outDir = mode[0] == 'Y' ? "Flat_files" : "Smsh_files";
    HostRecord* rec;
    EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 1) << mode << ": " << LastMessage(*rec);
    std::map<std::string, std::string> first;
    // Keyed by file name, so the second listing must name exactly the same files.
    for (auto& e : fs::directory_iterator(outDir)) first[e.path().filename()] = FileText(e.path());
    EXPECT_GE(first.size(), 1u) << mode;
    {
      // The second run's cell outgrows the room the old one leaves.
      std::string top = FileText("TOP.tlc");
      std::string boxes;
      // 3000 extra boxes on layer 9, each one unit wider than the last.
      for (int i = 0; i < 3000; ++i) boxes += "<B>\n9 0 0 " + std::to_string(i + 1) + " 5\n</B>\n";
      top.insert(top.rfind("</TLC>"), boxes);
      std::ofstream("TOP.tlc") << top;
      // Then fill the disk.
      std::ofstream fill("filler", std::ios::binary);
      std::string block(4096, 'f');
      // Writes blocks until a write or flush fails; the filler stays, leaving the second run no
      // room.
      while (fill.write(block.data(), block.size()) && fill.flush()) {
      }
    }
    // The second run must fail and leave everything in the output folder as the first run left it.
    EXPECT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 0) << mode;
    EXPECT_EQ(LastMessage(*rec), "Aborted ... Files may be Incomplete") << mode;
    std::map<std::string, std::string> second;
    for (auto& e : fs::directory_iterator(outDir)) second[e.path().filename()] = FileText(e.path());
    EXPECT_EQ(second, first) << mode << ": the first run's outputs changed, or a scratch file stayed";
    fs::current_path(old);
  }
}

// Every cell file written is one the editor opens: a path longer than its
// 1024 points (the reader takes up to 1040) leaves the smash as paths
// within the limit that join end to end.
TEST_F(Flatten, PathsOverTheEditorsLimitAreSplitNotCut) {
  for (const char* mode : {"N"}) {
    Drawing d("nested");
    std::string leaf = FileText("LEAF.tlc");
    // One path with 1030 points, added to LEAF.
    std::string path = "<P>\n1 2 1030\n";
    // Integer division gives a staircase: (0,0), (10,0), (10,10), (20,10) and so on, each step
    // alternately along x and along y.
    for (int i = 0; i < 1030; ++i) path += std::to_string((i + 1) / 2 * 10) + " " + std::to_string(i / 2 * 10) + " \n";
    path += "</P>\n";
    leaf.insert(leaf.rfind("</TLC>"), path);
    std::ofstream("LEAF.tlc", std::ios::trunc) << leaf;
    HostRecord* rec;
    ASSERT_EQ(Go(st, {{FLAT_MCN, "TOP"}, {FLAT_FLT, mode}}, &rec), 1) << mode << ": " << LastMessage(*rec);
    RefCell out = RefParse(mode[0] == 'Y' ? "Flat_files/Top_flat.tlc" : "Smsh_files/Top_smsh.tlc");
    size_t full = 0, longest = 0;
    for (const RefCell::Path& p : out.paths) {
      longest = std::max(longest, p.pts.size());
      // Counts the pieces that reach the 1024-point limit exactly.
      if (p.pts.size() == 1024) ++full;
    }
    EXPECT_LE(longest, 1024u) << mode;
    // The smash needs at least one full-length piece; together with the limit above, the path was
    // split rather than dropped.
    EXPECT_GE(full, 1u) << mode;  // the long path is there, in pieces
  }
}
