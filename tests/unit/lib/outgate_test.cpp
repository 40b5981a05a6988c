// The output gate (lib/outgate.h): refusals of protected files by every
// spelling, scratch names that are never a user's file, the one-step
// replace, and every failure path leaving the earlier file and no scratch.
#include "file_text.h"
#include "outgate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gatefs.h"
#include "satutil.h"
#include "small_fs.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {


void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Scratch files of the gate left in dir.
int Leftovers(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(GATE_SCRATCH_PREFIX, 0) == 0) ++n;
  return n;
}

// Writes text to path through the gate as kind: the commit's result, or -1
// when the open was refused.
int Through(const std::string& path, const std::string& text, int kind, int failed = 0, const char* mode = "wb") {
  SafeWrite sw;
  if (!GateOpen(&sw, path.c_str(), mode, kind)) return -1;
  int bad = fwrite(text.data(), 1, text.size(), sw.f.get()) != text.size();
  return GateCommit(&sw, failed || bad);
}

// Each case runs twice: with a file's volume had as it is located (as here),
// and had only when two files share an index (as on Windows, where it costs
// a request of its own).
struct GateFolder : ::testing::TestWithParam<int> {
  TempFolder t;
  void SetUp() override {
    GateFsTestVolumeLater(GetParam());
    GateReset();
    GateRunBegin();
  }
  void TearDown() override {
    GateReset();
    GateTestFault(nullptr, 0);
    GateFsTestVolumeLater(0);
  }
};

TEST_P(GateFolder, WritesWholeAndReplacesInOneStep) {
  EXPECT_EQ(Through("A.txt", "new", GATE_REPORT), 1);
  EXPECT_EQ(FileText("A.txt"), "new");
  GateRunBegin();
  EXPECT_EQ(Through("A.txt", "newer", GATE_REPORT), 1);
  EXPECT_EQ(FileText("A.txt"), "newer");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, FailedOrCancelledWriteKeepsTheEarlierFile) {
  struct Case {
    const char* what;
    bool oldThere;
    int failed;
    int result;
    const char* after;  // null: no file
  } cases[] = {
      {"new file", false, 0, 1, "new"},
      {"replaces the old one", true, 0, 1, "new"},
      {"failed run keeps the old one", true, 1, 0, "old"},
      {"failed run makes no file", false, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    fs::remove("A.cir");
    if (c.oldThere) WriteAll("A.cir", "old");
    EXPECT_EQ(Through("A.cir", "new", GATE_FILE, c.failed), c.result) << c.what;
    EXPECT_EQ(fs::exists("A.cir"), c.after != nullptr) << c.what;
    if (c.after) {
      EXPECT_EQ(FileText("A.cir"), c.after) << c.what;
    }
    EXPECT_EQ(Leftovers(t.dir), 0) << c.what;
  }
  // Given up without a commit (the handle goes out of scope): dropped.
  WriteAll("B.cir", "old");
  {
    SafeWrite sw;
    ASSERT_EQ(GateOpen(&sw, "B.cir", "w", GATE_FILE), 1);
    fputs("half", sw.f.get());
  }
  EXPECT_EQ(FileText("B.cir"), "old");
  EXPECT_EQ(Leftovers(t.dir), 0);
  // Through a plain FILE*: GateFclose commits or drops; GateDropAll drops.
  FILE* f = GateFopen("B.cir", "w", GATE_FILE);
  ASSERT_NE(f, nullptr);
  fputs("cancelled", f);
  EXPECT_EQ(GateFclose(f, 1), 0);
  EXPECT_EQ(FileText("B.cir"), "old");
  f = GateFopen("B.cir", "w", GATE_FILE);
  ASSERT_NE(f, nullptr);
  fputs("abandoned", f);
  GateDropAll();
  EXPECT_EQ(FileText("B.cir"), "old");
  f = GateFopen("B.cir", "w", GATE_FILE);
  fputs("whole", f);
  EXPECT_EQ(GateFclose(f, 0), 1);
  EXPECT_EQ(FileText("B.cir"), "whole");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, ScratchNamesAreNeverAUsersFile) {
  // Fault 6: writing X destroyed a user's X.tmp, and a replace X.old.
  WriteAll("TOP.tlc.tmp", "user's tmp");
  WriteAll("TOP.tlc.old", "user's old");
  WriteAll("TOP.tlc", "cell");
  EXPECT_EQ(Through("TOP.tlc", "new cell", GATE_FILE), 1);
  EXPECT_EQ(FileText("TOP.tlc"), "new cell");
  EXPECT_EQ(FileText("TOP.tlc.tmp"), "user's tmp");
  EXPECT_EQ(FileText("TOP.tlc.old"), "user's old");
  EXPECT_EQ(Through("TOP.tlc", "failed", GATE_FILE, 1), 0);
  EXPECT_EQ(FileText("TOP.tlc.tmp"), "user's tmp");
  EXPECT_EQ(FileText("TOP.tlc.old"), "user's old");
  // The scratch file is made in the target's folder under the gate's prefix,
  // and exclusively: a file of that name is never opened.
  fs::create_directory("sub");
  SafeWrite sw;
  ASSERT_EQ(GateOpen(&sw, "sub\\OUT.TXT", "w", GATE_REPORT), 1);
  std::string scratch = sw.scratch;
  EXPECT_EQ(fs::path(scratch).parent_path().filename(), "sub");
  EXPECT_EQ(fs::path(scratch).filename().string().rfind(GATE_SCRATCH_PREFIX, 0), 0u);
  int clash = 0;
  EXPECT_EQ(GateFsCreateNew(scratch.c_str(), 0, &clash), nullptr);
  EXPECT_EQ(clash, 1);
  EXPECT_EQ(GateCommit(&sw, 0), 1);
  EXPECT_TRUE(fs::exists("sub/OUT.TXT"));
  // Only a gate scratch name is ever removed as a scratch.
  GateDiscardScratch("TOP.tlc.tmp");
  EXPECT_TRUE(fs::exists("TOP.tlc.tmp"));
  EXPECT_EQ(Leftovers(t.dir), 0);
  EXPECT_EQ(Leftovers(t.dir / "sub"), 0);
}

// Two runs appending to one log at once: each keeps its part, whichever
// commits first, on a file that was there and on one that was not.
TEST_P(GateFolder, TwoAppendsAtOnceKeepBothParts) {
  for (const char* earlier : {"first\n", ""}) {
    SCOPED_TRACE(*earlier ? "log there" : "no log yet");
    fs::remove("run.log");
    if (*earlier) WriteAll("run.log", earlier);
    GateRunBegin();
    SafeWrite a, b;
    ASSERT_EQ(GateOpen(&a, "run.log", "ab", GATE_REPORT), 1);
    GateRunBegin();  // the second run's own gate, as another process has
    ASSERT_EQ(GateOpen(&b, "run.log", "ab", GATE_REPORT), 1);
    fputs("run A\n", a.f.get());
    fputs("run B\n", b.f.get());
    EXPECT_EQ(GateCommit(&b, 0), 1);
    EXPECT_EQ(GateCommit(&a, 0), 1);
    EXPECT_EQ(FileText("run.log"), std::string(earlier) + "run B\nrun A\n");
    EXPECT_EQ(Leftovers(t.dir), 0);
  }
}

// While another process holds the log's lock, an append's commit waits for
// it and then goes after that process's part; a lock taken twice is busy.
TEST_P(GateFolder, AnAppendWaitsForTheLogsLock) {
  WriteAll("run.log", "first\n");
  intptr_t held = 0, again = 0;
  ASSERT_EQ(GateFsLock("run.log", &held), GATEFS_LOCK_HELD);
  EXPECT_EQ(GateFsLock("run.log", &again), GATEFS_LOCK_BUSY);
  EXPECT_EQ(GateFsLock("none.log", &again), GATEFS_LOCK_MISSING);
  SafeWrite a;
  ASSERT_EQ(GateOpen(&a, "run.log", "ab", GATE_REPORT), 1);
  fputs("run A\n", a.f.get());
  std::atomic<int> committed(-1);
  std::thread other([&] { committed = GateCommit(&a, 0); });
  GateFsWait(150);
  EXPECT_EQ(committed, -1) << "committed under another's lock";
  WriteAll("run.log", "first\nrun B\n");  // the holder's part, written in place
  GateFsUnlock(held);
  other.join();
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(FileText("run.log"), "first\nrun B\nrun A\n");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, AppendCopiesTheEarlierContentFirst) {
  WriteAll("run.log", "first\n");
  EXPECT_EQ(Through("run.log", "second\n", GATE_REPORT, 0, "a"), 1);
  EXPECT_EQ(FileText("run.log"), "first\nsecond\n");
  GateRunBegin();
  EXPECT_EQ(Through("run.log", "third\n", GATE_REPORT, 1, "a"), 0);
  EXPECT_EQ(FileText("run.log"), "first\nsecond\n");
  GateRunBegin();
  EXPECT_EQ(Through("new.log", "only\n", GATE_REPORT, 0, "a"), 1);
  EXPECT_EQ(FileText("new.log"), "only\n");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, AFolderOrAnEmptyNameIsNoFileToWrite) {
  // Fault 8: a name that is a folder is refused, whatever the kind; the
  // folder and what it holds stay.
  fs::create_directory("cells");
  WriteAll("cells/A.tlc", "a");
  fs::create_directory("empty");
  for (int kind : {GATE_REPORT, GATE_FILE, GATE_OWN}) {
    for (const char* name : {"cells", "empty", "CELLS.", "cells\\", ".\\empty"}) {
      EXPECT_EQ(Through(name, "x", kind), -1) << name << " " << kind;
      EXPECT_TRUE(GateLastRefusal() == GATE_REFUSED_NOT_A_FILE || GateLastRefusal() == GATE_REFUSED_BAD_NAME) << name;
    }
  }
  EXPECT_TRUE(fs::is_directory("cells"));
  EXPECT_TRUE(fs::is_directory("empty"));
  EXPECT_EQ(FileText("cells/A.tlc"), "a");
  EXPECT_EQ(Through("", "x", GATE_FILE), -1);
  EXPECT_EQ(GateLastRefusal(), GATE_REFUSED_BAD_NAME);
  EXPECT_EQ(Through(std::string(2000, 'a'), "x", GATE_FILE), -1);
  // A scratch set aside can't replace a folder either.
  SafeWrite sw;
  ASSERT_EQ(GateOpen(&sw, "later", "w", GATE_FILE), 1);
  ASSERT_EQ(GateSetAside(&sw, 0), 1);
  fs::create_directory("later");
  EXPECT_EQ(SafeWriteReplace(sw.scratch, sw.path), 0);
  EXPECT_TRUE(fs::is_directory("later"));
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, MissingFolderIsRefusedWithNothingWritten) {
  EXPECT_EQ(Through("nosuch\\OUT.LOG", "x", GATE_REPORT), -1);
  EXPECT_EQ(GateLastRefusal(), GATE_CANT_CREATE);
  EXPECT_FALSE(fs::exists("nosuch"));
}

// The protected files of a drawing and every hostile spelling of each: a
// report and a file of any kind are refused, and nothing changes.
TEST_P(GateFolder, ProtectedFilesAreRefusedByEverySpelling) {
  fs::create_directory("draw");
  fs::create_directory("draw/sub");
  fs::path d = fs::canonical(t.dir / "draw");
  std::vector<std::string> files = {"QUIL7.CRF", "QUIL7.USF", "GdsOut.usf", "TOP.ldm",
                                    "TOP.tlc",   "Inverter_chain.tlc", "rules.drc", "input.gds"};
  for (const std::string& f : files) WriteAll(d / f, "content of " + f + "\n");
  fs::current_path(d);
  GateReset();
  GateRunBegin();
  for (const std::string& f : files) GateProtect(f.c_str());
  // A link to the drawing folder and a link to a file.
  fs::create_directory_symlink(d, t.dir / "alias");
  fs::create_symlink(d / "input.gds", t.dir / "gds.lnk");
  fs::create_hard_link(d / "rules.drc", t.dir / "rules.hard");
  auto spellings = [&](const std::string& f) {
    std::string lower = f, upper = f;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    std::string full = d.string() + "/" + f;
    std::string win = full;
    for (char& c : win)
      if (c == '/') c = '\\';
    std::vector<std::string> s = {f,           lower,          upper,          f + ".",       f + " ",
                                  f + ". .",   ".\\" + f,      "sub\\..\\" + f, "./" + f,      full,
                                  "C:" + win,  "z:" + win + ".", (t.dir / "alias" / f).string(),
                                  "..\\alias\\" + lower};
    // The short name Windows gives a long name.
    std::string base = f.substr(0, f.rfind('.')), ext = f.substr(f.rfind('.'));
    if (base.size() > 8) {
      std::string b = base.substr(0, 6);
      for (char& c : b) c = (char)toupper((unsigned char)c);
      std::string e = ext;
      for (char& c : e) c = (char)toupper((unsigned char)c);
      s.push_back(b + "~1" + e);
    }
    return s;
  };
  int tried = 0;
  for (const std::string& f : files) {
    for (const std::string& name : spellings(f)) {
      for (int kind : {GATE_REPORT, GATE_FILE}) {
        ++tried;
        EXPECT_EQ(GateCheck(name.c_str(), kind), GATE_REFUSED_PROTECTED) << name;
        EXPECT_EQ(Through(name, "DESTROYED", kind), -1) << name << " kind " << kind;
        EXPECT_EQ(GateLastRefusal(), GATE_REFUSED_PROTECTED) << name;
        FILE* fp = GateFopen(name.c_str(), "w", kind);
        EXPECT_EQ(fp, nullptr) << name;
        if (fp) GateFclose(fp, 1);
      }
    }
  }
  EXPECT_GT(tried, 200);
  EXPECT_EQ(GateCheck("INVERT~1.TLC", GATE_FILE), GATE_REFUSED_PROTECTED);
  for (const std::string& name : {(t.dir / "gds.lnk").string(), (t.dir / "rules.hard").string()})
    EXPECT_EQ(Through(name, "DESTROYED", GATE_FILE), -1) << name;
  for (const std::string& f : files) EXPECT_EQ(FileText(d / f), "content of " + f + "\n") << f;
  EXPECT_EQ(Leftovers(d), 0);
  EXPECT_EQ(Leftovers(d / "sub"), 0);
  // The program's own file it replaces on purpose is not refused.
  EXPECT_EQ(Through("GdsOut.usf", "settings\n", GATE_OWN), 1);
  EXPECT_EQ(FileText(d / "GdsOut.usf"), "settings\n");
  // A new run forgets what the last one read.
  GateRunBegin();
  EXPECT_EQ(Through("input.gds", "rewritten", GATE_FILE), 1);
  fs::current_path(t.dir);
}

TEST_P(GateFolder, ReportsNeverTakeADrawingFilesName) {
  for (const char* name : {"NEW.tlc", "new.TLC.", "X.usf", "QUIL7.CRF", "quil7.crf ", "Map.ldm", "CELLS7.DBD",
                           "QUILCO~1.USF"}) {
    EXPECT_EQ(Through(name, "log", GATE_REPORT), -1) << name;
    EXPECT_EQ(GateLastRefusal(), GATE_REFUSED_DRAWING_NAME) << name;
    EXPECT_FALSE(fs::exists(name)) << name;
  }
  // The program's cells and maps are files it makes on purpose.
  EXPECT_EQ(Through("NEW.tlc", "cell", GATE_FILE), 1);
  EXPECT_EQ(Through("Map.ldm", "map", GATE_FILE), 1);
  EXPECT_EQ(Leftovers(t.dir), 0);
}

TEST_P(GateFolder, FilesTheRunReadsAreProtectedAsTheyAreOpened) {
  WriteAll("inv.tlc", "cell");
  FILE* f = SatOpen("INV.TLC", "r");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(Through("Inv.tlc.", "DESTROYED", GATE_FILE), -1);
  EXPECT_EQ(FileText("inv.tlc"), "cell");
  // An earlier output of this run: the second output of that name is
  // refused, even while the first is still being written.
  SafeWrite first;
  ASSERT_EQ(GateOpen(&first, "out.cir", "w", GATE_REPORT), 1);
  EXPECT_EQ(Through("OUT.CIR", "second", GATE_REPORT), -1);
  EXPECT_EQ(GateCommit(&first, 0), 1);
  EXPECT_EQ(Through("out.cir.", "second", GATE_FILE), -1);
  GateRunBegin();
  EXPECT_EQ(Through("out.cir", "next run", GATE_REPORT), 1);
  // Outside a run (the editor between commands) reads and reports are not
  // registered; the lasting protections stay.
  GateRunEnd();
  GateProtectAlways("QUIL7.CRF");
  f = SatOpen("inv.tlc", "r");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(Through("inv.tlc", "saved", GATE_FILE), 1);
  EXPECT_EQ(Through("list.txt", "1", GATE_REPORT), 1);
  EXPECT_EQ(Through("list.txt", "2", GATE_REPORT), 1);
  EXPECT_EQ(Through("quil7.crf", "x", GATE_FILE), -1);
  EXPECT_EQ(Leftovers(t.dir), 0);
}

// A file read again in the run is located once; what the run forgot
// (the CIF writer's layer file, which is its output too) or what left the
// set since must be protected again when it is read again.
TEST_P(GateFolder, AFileReadAgainIsProtectedAgainAfterItWasForgotten) {
  auto read = [](const char* name) {
    FILE* f = SatOpen(name, "r");
    if (f) fclose(f);
    return f != nullptr;
  };
  WriteAll("a.tlc", "cell a");
  WriteAll("b.tlc", "cell b");
  ASSERT_TRUE(read("a.tlc") && read("b.tlc") && read("A.TLC") && read("a.tlc"));
  EXPECT_EQ(GateIsProtected("a.tlc"), 1);
  GateForget("A.TLC");
  EXPECT_EQ(GateIsProtected("a.tlc"), 0);
  EXPECT_EQ(GateIsProtected("b.tlc"), 1);
  ASSERT_TRUE(read("b.tlc") && read("a.tlc"));
  EXPECT_EQ(GateIsProtected("a.tlc"), 1);
  EXPECT_EQ(Through("a.tlc", "DESTROYED", GATE_FILE), -1);
  // Made again under its name between two reads: still the run's input.
  fs::remove("b.tlc");
  WriteAll("b.tlc", "cell b again");
  ASSERT_TRUE(read("b.tlc"));
  EXPECT_EQ(Through("b.tlc", "DESTROYED", GATE_FILE), -1);
  EXPECT_EQ(FileText("b.tlc"), "cell b again");
  // A new run has read nothing yet.
  GateRunBegin();
  EXPECT_EQ(GateIsProtected("a.tlc"), 0);
  ASSERT_TRUE(read("a.tlc"));
  EXPECT_EQ(GateIsProtected("a.tlc"), 1);
  EXPECT_EQ(Leftovers(t.dir), 0);
}

// A run's usual files (cells read, one of them forgotten and written again,
// reports and files written) are told apart by their indexes: no volume is
// asked for (on Windows a request of its own each, under Wine a round trip
// to another process). Only a name that meets a protected file asks.
TEST_P(GateFolder, AUsualRunAsksForNoVolume) {
  if (!GetParam()) GTEST_SKIP() << "volumes had at once";
  for (const char* f : {"top.tlc", "a.tlc", "b.tlc", "layers.cif"}) WriteAll(f, std::string("cell ") + f);
  unsigned long before = GateFsTestVolumesAsked();
  for (const char* f : {"top.tlc", "a.tlc", "b.tlc", "a.tlc", "layers.cif"}) {
    FILE* fp = SatOpen(f, "r");
    ASSERT_NE(fp, nullptr) << f;
    fclose(fp);
  }
  GateForget("layers.cif");
  EXPECT_EQ(Through("layers.cif", "the CIF", GATE_REPORT), 1);
  EXPECT_EQ(Through("run.log", "log", GATE_REPORT), 1);
  EXPECT_EQ(Through("c.tlc", "new cell", GATE_FILE), 1);
  EXPECT_EQ(GateFsTestVolumesAsked(), before);
  EXPECT_EQ(Through("A.TLC", "DESTROYED", GATE_FILE), -1);
  EXPECT_GT(GateFsTestVolumesAsked(), before);
  EXPECT_EQ(FileText("a.tlc"), "cell a.tlc");
}

// Names that are no file at all, whatever is on the disk: devices (Windows
// opens the device for each, and a final rename to one fails) and streams of
// a file. Refused for every kind, and nothing is made; names that only look
// like them are files.
TEST_P(GateFolder, DevicesAndStreamsAreNoFiles) {
  WriteAll("TOP.tlc", "cell");
  WriteAll("models.hdr", "models");
  fs::create_directory("sub");
  struct Case {
    const char* name;
    int why;  // GATE_OPEN_OK: an ordinary file
  } cases[] = {
      {"CON", GATE_REFUSED_NOT_A_FILE},        {"con.txt", GATE_REFUSED_NOT_A_FILE},
      {"Prn", GATE_REFUSED_NOT_A_FILE},        {"AUX.log", GATE_REFUSED_NOT_A_FILE},
      {"nul", GATE_REFUSED_NOT_A_FILE},        {"NUL.tar.gz", GATE_REFUSED_NOT_A_FILE},
      {"COM1", GATE_REFUSED_NOT_A_FILE},       {"com9.cir", GATE_REFUSED_NOT_A_FILE},
      {"LPT1", GATE_REFUSED_NOT_A_FILE},       {"lpt9.", GATE_REFUSED_NOT_A_FILE},
      {"Con .log", GATE_REFUSED_NOT_A_FILE},   {"sub\\con.txt", GATE_REFUSED_NOT_A_FILE},
      {"CONOUT$", GATE_REFUSED_NOT_A_FILE},    {"TOP.tlc:alt", GATE_REFUSED_BAD_NAME},
      {"TOP.tlc::$DATA", GATE_REFUSED_BAD_NAME}, {"models.hdr:alt", GATE_REFUSED_BAD_NAME},
      {"new.log:x", GATE_REFUSED_BAD_NAME},    {"sub\\a:b.log", GATE_REFUSED_BAD_NAME},
      {"1:x.log", GATE_REFUSED_BAD_NAME},      {"console.log", GATE_OPEN_OK},
      {"com10.log", GATE_OPEN_OK},             {"lpt.txt", GATE_OPEN_OK},
      {"xcon.txt", GATE_OPEN_OK},              {"auxiliary", GATE_OPEN_OK},
      // The superscript digits one to three, in UTF-8 and in the Windows
      // code page; a superscript four is no device.
      {"COM\xc2\xb9", GATE_REFUSED_NOT_A_FILE},  {"lpt\xc2\xb3.log", GATE_REFUSED_NOT_A_FILE},
      {"com\xb2.cir", GATE_REFUSED_NOT_A_FILE},   {"LPT\xb9", GATE_REFUSED_NOT_A_FILE},
      {"com\xe2\x81\xb4.log", GATE_OPEN_OK},
      // The gate's own scratch names: the next run's sweep would remove them.
      {"~q7wfont.$q7", GATE_REFUSED_BAD_NAME},  {"sub\\~Q7WLOG.$Q7.", GATE_REFUSED_BAD_NAME},
      {"~q7log.$q7", GATE_OPEN_OK},             {"q7wlog.$q7", GATE_OPEN_OK},
  };
  for (const Case& c : cases) {
    for (int kind : {GATE_REPORT, GATE_FILE, GATE_OWN, GATE_DECODED, GATE_USER, GATE_LAYER_MAP}) {
      EXPECT_EQ(GateCheck(c.name, kind), c.why) << c.name << " kind " << kind;
      EXPECT_EQ(Through(c.name, "x", kind), c.why == GATE_OPEN_OK ? 1 : -1) << c.name << " kind " << kind;
      if (c.why != GATE_OPEN_OK) {
        EXPECT_EQ(GateLastRefusal(), c.why) << c.name;
      }
      GateRunBegin();
    }
  }
  // The plotter's port: no device of that name here (on Windows it is
  // written straight), and never a stream.
  EXPECT_EQ(Through("LPT1", "x", GATE_REPORT_OR_PORT), -1);
  EXPECT_EQ(Through("TOP.tlc:alt", "x", GATE_REPORT_OR_PORT), -1);
  EXPECT_EQ(GateLastRefusal(), GATE_REFUSED_BAD_NAME);
  // A drive letter's colon is no stream.
  std::string full = "Z:" + (t.dir / "full.log").string();
  EXPECT_EQ(Through(full, "x", GATE_REPORT), 1);
  EXPECT_EQ(FileText("full.log"), "x");
  for (const auto& e : fs::recursive_directory_iterator(t.dir)) {
    std::string leaf = e.path().filename().string();
    EXPECT_EQ(leaf.find(':'), std::string::npos) << leaf;
    for (char& ch : leaf) ch = (char)tolower((unsigned char)ch);
    EXPECT_NE(leaf.rfind("con.", 0), 0u) << leaf;
    EXPECT_NE(leaf.rfind("nul", 0), 0u) << leaf;
  }
  EXPECT_EQ(FileText("TOP.tlc"), "cell");
  EXPECT_EQ(FileText("models.hdr"), "models");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

// A file the user names for a program that reads and writes it again (a
// font, a layer map) is never a file of a drawing's kind by any spelling,
// nor a file the run reads; the map may be a map, and either may be written
// again in the same run.
TEST_P(GateFolder, UserNamedFilesNeverTakeADrawingFile) {
  std::string big(20000, 'c');
  WriteAll("BIG.tlc", big);
  WriteAll("rules.drc", "rules");
  WriteAll("TOP.ldm", "10,0,1\n");
  FILE* f = SatOpen("rules.drc", "r");
  ASSERT_NE(f, nullptr);
  fclose(f);
  struct Case {
    const char* name;
    int font, map;  // Through's result for GATE_USER and GATE_LAYER_MAP
  } cases[] = {
      {"BIG.tlc", -1, -1},   {"big.TLC.", -1, -1},    {"Big.tlc ", -1, -1}, {"NEW.tlc", -1, -1},
      {"QUIL7.CRF", -1, -1}, {"quil7.usf", -1, -1},   {"CELLS7.DBD", -1, -1}, {"TOP.ldm", -1, 1},
      {"new.LDM.", -1, 1},   {"RULES.DRC.", -1, -1},  {"font.tff", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Through(c.name, "font", GATE_USER), c.font) << c.name;
    EXPECT_EQ(Through(c.name, "map", GATE_LAYER_MAP), c.map) << c.name;
  }
  EXPECT_EQ(FileText("BIG.tlc"), big);
  EXPECT_EQ(FileText("rules.drc"), "rules");
  EXPECT_EQ(FileText("TOP.ldm"), "map");
  // A file read to be replaced (SatOpenToReplace) is not protected by that
  // read; written twice in one run, both times.
  f = SatOpenToReplace("font.tff", "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(Through("font.tff", "first", GATE_USER), 1);
  EXPECT_EQ(Through("font.tff", "second", GATE_USER), 1);
  EXPECT_EQ(FileText("font.tff"), "second");
  EXPECT_EQ(Leftovers(t.dir), 0);
}

// Scratch files of killed runs are removed when a later run first writes in
// their folder; one a live run holds (being written, or set aside to be put
// in place with others) stays and is put in place as usual.
TEST_P(GateFolder, ScratchLeftByAKilledRunIsRemovedNotALiveOne) {
  fs::create_directory("sub");
  const std::vector<fs::path> stale = {"~q7w0badf00d.$q7", "~q7w12345678.$q7"};
  for (const fs::path& p : stale) WriteAll(p, std::string(1000, 'k'));
  WriteAll("~q7w notes.txt", "not a scratch");
  WriteAll("TOP.tlc", "cell");
  SafeWrite writing, aside;
  ASSERT_EQ(GateOpen(&writing, "A.log", "w", GATE_REPORT), 1);
  fputs("live", writing.f.get());
  ASSERT_EQ(GateOpen(&aside, "B.tlc", "w", GATE_FILE), 1);
  fputs("aside", aside.f.get());
  ASSERT_EQ(GateSetAside(&aside, 0), 1);
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;  // this run's first write in the folder
  WriteAll("~q7wcafecafe.$q7", "killed later");
  // A later run: the new leftover goes, the live ones stay.
  GateRunBegin();
  EXPECT_EQ(Through("C.log", "c", GATE_REPORT), 1);
  EXPECT_FALSE(fs::exists("~q7wcafecafe.$q7"));
  EXPECT_TRUE(fs::exists(writing.scratch));
  EXPECT_TRUE(fs::exists(aside.scratch));
  EXPECT_EQ(FileText("~q7w notes.txt"), "not a scratch");
  EXPECT_EQ(FileText("TOP.tlc"), "cell");
  EXPECT_EQ(GateCommit(&writing, 0), 1);
  EXPECT_EQ(FileText("A.log"), "live");
  EXPECT_EQ(SafeWriteReplace(aside.scratch, aside.path), 1);
  EXPECT_EQ(FileText("B.tlc"), "aside");
  // Only in the folders it writes: the sweep of sub waits for a write there.
  WriteAll("sub/~q7w00000001.$q7", "killed");
  GateRunBegin();
  EXPECT_EQ(Through("D.log", "d", GATE_REPORT), 1);
  EXPECT_TRUE(fs::exists("sub/~q7w00000001.$q7"));
  EXPECT_EQ(Through("sub\\E.log", "e", GATE_REPORT), 1);
  EXPECT_FALSE(fs::exists("sub/~q7w00000001.$q7"));
  EXPECT_EQ(FileText("~q7w notes.txt"), "not a scratch");
  fs::remove("~q7w notes.txt");
  EXPECT_EQ(Leftovers(t.dir), 0);
  EXPECT_EQ(Leftovers(t.dir / "sub"), 0);
}

// A scratch-shaped name that is a link -- to a file of the folder, to one
// outside it, to a folder -- or a second name of a file (a hard link) is no
// killed run's scratch: the sweep leaves the name and what it leads to, and
// so does a removal of a file the program made. Only the plain file goes.
TEST_P(GateFolder, NoRemovalGoesThroughALink) {
  struct Outside {
    fs::path dir = fs::temp_directory_path() / ("quilout" + std::to_string(getpid()));
    Outside() { fs::create_directories(dir); }
    ~Outside() { fs::remove_all(dir); }
  } outside;
  WriteAll(outside.dir / "KEPT.pcx", "kept elsewhere");
  fs::create_directory(outside.dir / "away");
  WriteAll("KEEP.tlc", "keep");
  WriteAll("LEAF.tlc", "leaf");
  fs::create_symlink("KEEP.tlc", "~q7w11111111.$q7");
  fs::create_symlink(outside.dir / "KEPT.pcx", "~q7w22222222.$q7");
  fs::create_hard_link("LEAF.tlc", "~q7w33333333.$q7");
  fs::create_directory_symlink(outside.dir / "away", "~q7w44444444.$q7");
  WriteAll("~q7w55555555.$q7", "killed");
  EXPECT_EQ(Through("run.log", "x", GATE_REPORT), 1);
  EXPECT_FALSE(fs::exists("~q7w55555555.$q7"));
  for (const char* link : {"~q7w11111111.$q7", "~q7w22222222.$q7", "~q7w33333333.$q7", "~q7w44444444.$q7"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(link))) << link;
  EXPECT_EQ(FileText("KEEP.tlc"), "keep");
  EXPECT_EQ(FileText("LEAF.tlc"), "leaf");
  EXPECT_EQ(FileText(outside.dir / "KEPT.pcx"), "kept elsewhere");
  EXPECT_TRUE(fs::is_directory(outside.dir / "away"));
  // The same names cleared on purpose.
  fs::create_symlink(outside.dir / "KEPT.pcx", "TOP_1_9.pcx");
  WriteAll("TOP_1_8.pcx", "old map");
  struct Case {
    const char* name;
    int removed;
  } cases[] = {{"~q7w11111111.$q7", 0}, {"~q7w22222222.$q7", 0}, {"~q7w33333333.$q7", 0},
               {"~q7w44444444.$q7", 0}, {"TOP_1_9.pcx", 0},      {"TOP_1_8.pcx", 1},
               {"missing.pcx", 0}};
  for (const Case& c : cases) EXPECT_EQ(GateRemoveOwn(c.name), c.removed) << c.name;
  EXPECT_FALSE(fs::exists("TOP_1_8.pcx"));
  EXPECT_EQ(FileText("KEEP.tlc"), "keep");
  EXPECT_EQ(FileText("LEAF.tlc"), "leaf");
  EXPECT_EQ(FileText(outside.dir / "KEPT.pcx"), "kept elsewhere");
}

// A run that writes a map file an area and reads its cells again for the
// next: each locate is several requests to the server under Wine (an open,
// its descriptor, a close, for the file and again for its folder, and a
// search of the folder for a name that is not there). A cell read again is
// located once in the run, and a report's target is located as it opens;
// as it is put in place only when the run has taken in a file since. A
// folder is located only for a name a protected file has (in some folder):
// no map file's name meets one. What each refuses is unchanged (the
// refusals above).
TEST_P(GateFolder, MapFilesBetweenCellReadsLocateOnlyTheirOwnTarget) {
  for (const char* f : {"top.tlc", "a.tlc"}) WriteAll(f, std::string("cell ") + f);
  auto read = [](const char* f) {
    FILE* fp = SatOpen(f, "r");
    if (fp) fclose(fp);
    return fp != nullptr;
  };
  ASSERT_TRUE(read("top.tlc") && read("a.tlc"));
  unsigned long perMap = 0;
  for (int i = 1; i <= 4; ++i) {
    unsigned long before = GateFsTestKindsAsked();
    std::string name = "TOP_1_" + std::to_string(i) + ".pcx";
    ASSERT_EQ(Through(name, "map", GATE_REPORT), 1) << name;
    ASSERT_TRUE(read("a.tlc") && read("top.tlc"));
    unsigned long asked = GateFsTestKindsAsked() - before;
    if (i == 1) perMap = asked;
    EXPECT_EQ(asked, perMap) << name;
  }
  // The target as it opens: no more.
  EXPECT_LE(perMap, 1u);
  // What the run wrote and read stays refused.
  EXPECT_EQ(Through("TOP_1_2.pcx", "again", GATE_REPORT), -1);
  EXPECT_EQ(Through("A.TLC", "DESTROYED", GATE_FILE), -1);
  EXPECT_EQ(FileText("TOP_1_2.pcx"), "map");
}

// What the run comes to read while an output is being written is refused
// as its place at the commit, by any spelling; a file read since that is
// another file, or none read at all, leaves the output to be put in place.
TEST_P(GateFolder, AFileReadWhileAnOutputIsWrittenIsNotItsPlace) {
  auto read = [](const char* f) {
    FILE* fp = SatOpen(f, "r");
    if (fp) fclose(fp);
    return fp != nullptr;
  };
  struct Case {
    const char* target;
    const char* readBetween;  // null: nothing read
    int result;
  } cases[] = {
      {"late.drc", "LATE.DRC", 0},
      {"late.drc", ".\\Late.drc", 0},
      {"late.drc", "other.drc", 1},
      {"late.drc", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " / " + (c.readBetween ? c.readBetween : "nothing"));
    GateRunBegin();
    WriteAll("late.drc", "rules");
    WriteAll("other.drc", "other rules");
    SafeWrite sw;
    ASSERT_EQ(GateOpen(&sw, c.target, "w", GATE_FILE), 1);
    fputs("DESTROYED", sw.f.get());
    if (c.readBetween) {
      ASSERT_TRUE(read(c.readBetween));
    }
    EXPECT_EQ(GateCommit(&sw, 0), c.result);
    EXPECT_EQ(FileText("late.drc"), c.result ? "DESTROYED" : "rules");
    if (!c.result) {
      EXPECT_EQ(GateLastRefusal(), GATE_REFUSED_PROTECTED);
    }
    EXPECT_EQ(Leftovers(t.dir), 0);
  }
}

TEST(Gate, FullDiskKeepsTheEarlierFileAndLeavesNoScratch) {
  MountedFolder small(64);
  if (!small.mounted) GTEST_SKIP() << small.reason;
  GateReset();
  GateRunBegin();
  std::string path = small.path + "/BIG.gds";
  std::string old(20 * 1024, 'o');
  ASSERT_EQ(Through(path, old, GATE_REPORT), 1);
  GateRunBegin();
  EXPECT_EQ(Through(path, std::string(60 * 1024, 'n'), GATE_REPORT), 0);
  EXPECT_EQ(FileText(path), old);
  EXPECT_EQ(Leftovers(small.path), 0);
  // Read-only: the scratch can't be made; nothing is written.
  ASSERT_TRUE(small.MakeReadOnly());
  GateRunBegin();
  EXPECT_EQ(Through(path, "new", GATE_REPORT), -1);
  EXPECT_EQ(GateLastRefusal(), GATE_CANT_CREATE);
  EXPECT_EQ(FileText(path), old);
  EXPECT_EQ(Leftovers(small.path), 0);
}

TEST(Gate, ShortNamesAreMatchedAsWindowsGivesThem) {
  TempFolder t;
  WriteAll("Settings_file.usf", "s");
  WriteAll("QUIL7.CRF", "c");
  char host[1024];
  ASSERT_EQ(SatHostPathTo(host, sizeof host, "SETTIN~1.USF"), 1);
  EXPECT_EQ(fs::path(host).filename(), "Settings_file.usf");
  ASSERT_EQ(SatHostPathTo(host, sizeof host, "quil7.crf"), 1);
  EXPECT_EQ(fs::path(host).filename(), "QUIL7.CRF");
}

}  // namespace

namespace {

// The test seam other programs' tests fail their files with.
TEST_P(GateFolder, FaultsForTestsFailAsTheFileSystemWould) {
  WriteAll("A.out", "earlier");
  for (int fault : {GATE_FAULT_FULL, GATE_FAULT_NO_SCRATCH, GATE_FAULT_REPLACE}) {
    GateTestFault("a.OUT", fault);
    int r = Through("A.out", std::string(100000, 'x'), GATE_FILE);
    EXPECT_TRUE(r == 0 || r == -1) << fault;
    EXPECT_EQ(r == -1, fault == GATE_FAULT_NO_SCRATCH) << fault;
    EXPECT_EQ(FileText("A.out"), "earlier") << fault;
    EXPECT_EQ(Leftovers(t.dir), 0) << fault;
  }
  GateTestFault("A.out", GATE_FAULT_NONE);
  EXPECT_EQ(Through("A.out", "new", GATE_FILE), 1);
  GateTestFault("B.out", GATE_FAULT_FULL);
  GateTestFault(nullptr, 0);
  EXPECT_EQ(Through("B.out", "new", GATE_FILE), 1);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Volume, GateFolder, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& i) {
  return std::string(i.param ? "Later" : "AtOnce");
});
