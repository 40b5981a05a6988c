#include "cmdfixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "../../../support/small_fs.h"

namespace {

struct Undoing : CmdFixture {
  void SetUp() override {
    CmdFixture::SetUp();
    MakeCurrent("TOP", 1);
    MainSetup.objname[0] = 'B';
  }
  std::string Slot(const char* stem, int n) { return std::string(stem) + std::to_string(n) + ".tlc"; }
  int FirstBoxLeft() { return Store.boxCount ? StoreBoxGet(1, Store.boxCount) : -1; }
};

TEST_F(Undoing, ElevenAddsLeaveTenFilesOneALine) {
  for (int i = 0; i < 11; ++i) {
    char line[40];
    snprintf(line, sizeof line, "add %d 0 %d 1", i, i + 1);
    ASSERT_EQ(Typed(line), 1);
  }
  EXPECT_EQ(Store.boxCount, 11);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Exists(Slot("Undobkup", i).c_str())) << i;
  EXPECT_FALSE(Exists("Undobkup10.tlc"));
  EXPECT_TRUE(Cell.modified);
  // Slot 9 holds the cell before the second add (one box): the empty one
  // before the first add is gone.
  ASSERT_EQ(TlcOpen("", "Undobkup9"), 1);
  ASSERT_EQ(TlcHeaderScan(), 1);
  TlcClose();
  // The header counts what the file holds (the table entry is not updated
  // for a backup): a reader takes fewer records than counted for a file cut
  // short.
  EXPECT_EQ(TlcRec.hdr.nb, 1);
  ASSERT_EQ(BackupLoad("Undobkup9"), 0);
  EXPECT_EQ(Store.boxCount, 1);
}

TEST_F(Undoing, UndoAndRedo) {
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(Typed("add 2 0 3 1"), 1);
  ASSERT_EQ(Typed("add 4 0 5 1"), 1);
  ASSERT_EQ(BackupRestore(st, 4), 1);
  EXPECT_EQ(Store.boxCount, 2);
  ASSERT_EQ(BackupRestore(st, 4), 1);
  EXPECT_EQ(Store.boxCount, 1);
  EXPECT_TRUE(Exists("Redobkup1.tlc"));
  ASSERT_EQ(BackupRestore(st, 3), 1);
  EXPECT_EQ(Store.boxCount, 2);
  EXPECT_EQ(FirstBoxLeft(), 2000);
  ASSERT_EQ(BackupRestore(st, 3), 1);
  EXPECT_EQ(Store.boxCount, 3);
  EXPECT_EQ(BackupRestore(st, 3), 0);
  EXPECT_EQ(LastMessage(), "No More Redo ...");
  EXPECT_EQ(rec->messages.back().caption, "Redo");
  // Undo all the way: then "No More Undo ...".
  while (BackupRestore(st, 4)) {
  }
  EXPECT_EQ(Store.boxCount, 0);
  EXPECT_EQ(LastMessage(), "No More Undo ...");
  EXPECT_EQ(Undo.noUndo, 1);
}

TEST_F(Undoing, AFailedLoadLeavesStacksAndCellAsTheyWere) {
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(Typed("add 2 0 3 1"), 1);
  // A slot that names the cell but whose objects can't all be read.
  WriteFile("Undobkup0.tlc",
            "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nTOP\n7.0.91\n7.0.91\n1000\num\n12/10/26\n12:00:00\n1 0 0 1 1\n0 0 0 "
            "0\n</H>\n<B>\n1 0 0\n</B>\n</TLC>\n");
  std::string before0 = ReadFile("Undobkup0.tlc"), before1 = ReadFile("Undobkup1.tlc");
  EXPECT_EQ(BackupRestore(st, 4), 0);
  EXPECT_EQ(ReadFile("Undobkup0.tlc"), before0);
  EXPECT_EQ(ReadFile("Undobkup1.tlc"), before1);
  EXPECT_FALSE(Exists("Redobkup0.tlc"));
  EXPECT_EQ(Store.boxCount, 2);
  EXPECT_EQ(FirstBoxLeft(), 2000);
}

TEST_F(Undoing, EveryKindOfLineMarksTheCellWithOneBackup) {
  struct {
    int key;
    const char* line;
  } cases[] = {{0, "add 0 0 1 1"}, {1, "add 1 1 2 2"}};
  for (auto& c : cases) {
    Cell.modified = 0;
    int before = 0;
    for (int i = 0; i < 10; ++i) before += Exists(Slot("Undobkup", i).c_str());
    ASSERT_EQ(c.key ? Key(c.line) : Typed(c.line), 1);
    EXPECT_EQ(Cell.modified, 1) << c.line;
    int after = 0;
    for (int i = 0; i < 10; ++i) after += Exists(Slot("Undobkup", i).c_str());
    EXPECT_EQ(after, before + 1) << c.line;
  }
  // A whole script is one backup.
  ASSERT_EQ(Script("add 3 3 4 4\nadd 5 5 6 6\nobj p\nadd 0 0\nadd 1 1\naput\n"), 1);
  EXPECT_TRUE(Exists("Undobkup2.tlc"));
  EXPECT_FALSE(Exists("Undobkup3.tlc"));
  ASSERT_EQ(BackupRestore(st, 4), 1);
  EXPECT_EQ(Store.boxCount, 2);
  EXPECT_EQ(Store.pathCount, 0);
}

TEST_F(Undoing, SavePrompt) {
  MainSetup.askonsave = 1;
  // Never saved: saved without a question.
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  EXPECT_EQ(CellSavePrompt(0, 0), 1);
  EXPECT_TRUE(rec->messages.empty());
  EXPECT_TRUE(Exists("TOP.tlc"));
  EXPECT_TRUE(Exists("QUIL7.CRF"));
  EXPECT_EQ(Cell.modified, 0);
  // Closing with an unmodified cell asks nothing even with askonsave=.
  EXPECT_EQ(CellSavePrompt(1, 0), 1);
  EXPECT_TRUE(rec->messages.empty());
  // Closing modified: Yes/No; No keeps the old file.
  std::string saved = ReadFile("TOP.tlc");
  ASSERT_EQ(Typed("add 2 2 3 3"), 1);
  rec->answers = {HOST_IDNO};
  EXPECT_EQ(CellSavePrompt(1, 0), 1);
  ASSERT_EQ(rec->messages.size(), 1u);
  EXPECT_EQ(rec->messages[0].type, HOST_YESNO);
  EXPECT_EQ(rec->messages[0].caption, "Confirm Save ...");
  EXPECT_EQ(rec->messages[0].text,
            "Quil Editor is Closing and the Cell may have Modified ...\n\nSave the Current Cell as TOP to Hard Drive "
            "?\n\nAny Old File will be Replaced");
  EXPECT_EQ(ReadFile("TOP.tlc"), saved);
  // While running: Yes/No/Cancel; Cancel gives up the caller's action.
  ASSERT_EQ(Typed("add 4 4 5 5"), 1);
  rec->messages.clear();
  rec->answers = {HOST_IDCANCEL};
  EXPECT_EQ(CellSavePrompt(0, 0), 0);
  EXPECT_EQ(rec->messages[0].type, HOST_YESNOCANCEL);
  EXPECT_EQ(rec->messages[0].text.rfind("Cell may have been Modified ...", 0), 0u);
  rec->answers = {HOST_IDYES};
  EXPECT_EQ(CellSavePrompt(0, 0), 1);
  EXPECT_NE(ReadFile("TOP.tlc"), saved);
}

// Declining the save of a running editor keeps the edit unsaved in memory:
// the cell stays modified, so closing later still asks.
TEST_F(Undoing, DecliningASaveLeavesTheCellModified) {
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(CellSavePrompt(0, 0), 1);
  std::string saved = ReadFile("TOP.tlc");
  ASSERT_EQ(Typed("add 2 2 3 3"), 1);
  rec->messages.clear();
  rec->answers = {HOST_IDNO};
  EXPECT_EQ(CellSavePrompt(0, 0), 1);
  EXPECT_EQ(Cell.modified, 1);
  EXPECT_EQ(ReadFile("TOP.tlc"), saved);
  rec->answers = {HOST_IDYES};
  EXPECT_EQ(CellSavePrompt(1, 0), 1);
  ASSERT_EQ(rec->messages.size(), 2u);
  EXPECT_EQ(rec->messages[1].text.rfind("Quil Editor is Closing and the Cell may have Modified", 0), 0u);
  EXPECT_NE(ReadFile("TOP.tlc"), saved);
  EXPECT_EQ(Cell.modified, 0);
}

TEST_F(Undoing, AFailedSaveKeepsTheModifiedFlagAndCancels) {
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(CellSavePrompt(0, 0), 1);
  ASSERT_EQ(Typed("add 2 2 3 3"), 1);
  std::string saved = ReadFile("TOP.tlc");
  std::string crf = ReadFile("QUIL7.CRF");
  // The file can't be replaced: its folder is not writable for the scratch.
  ASSERT_EQ(chmod(".", 0555), 0);
  rec->answers = {HOST_IDYES};
  int r = CellSavePrompt(0, 0);
  chmod(".", 0755);
  if (geteuid() == 0) GTEST_SKIP() << "root writes anyway";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Cell.modified, 1);
  EXPECT_EQ(ReadFile("TOP.tlc"), saved);
  EXPECT_EQ(ReadFile("QUIL7.CRF"), crf);
}

// However the save fails -- the scratch can't be made, or the disk fills
// while it is written -- it is said, the old file stays whole, the cell
// stays modified and the caller's action is given up.
TEST_F(Undoing, ASaveOntoAFullOrReadOnlyDiskIsSaidAndCancels) {
  enum How { FULL, READ_ONLY };
  for (How how : {FULL, READ_ONLY}) {
    MountedFolder fs(256);
    if (!fs.mounted) GTEST_SKIP() << fs.reason;
    ASSERT_EQ(chdir(fs.path.c_str()), 0);
    StoreReset();
    UndoReset();
    MakeCurrent("TOP", 1);
    ASSERT_EQ(Typed("add 0 0 1 1"), 1);
    ASSERT_EQ(CellSavePrompt(0, 0), 1);
    std::string saved = ReadFile("TOP.tlc");
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Typed(("add " + std::to_string(2 * i) + " 0 1 1").c_str()), 1);
    if (how == FULL) {
      // Every block taken, so the scratch file is made but can't be filled.
      FILE* f = fopen("filler", "wb");
      ASSERT_NE(f, nullptr);
      std::string chunk(4096, 'x');
      while (fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
      }
      fclose(f);
    } else {
      ASSERT_TRUE(fs.MakeReadOnly());
    }
    rec->messages.clear();
    rec->answers = {HOST_IDYES};
    int r = CellSavePrompt(0, 0);
    EXPECT_EQ(r, 0) << how;
    EXPECT_EQ(Cell.modified, 1) << how;
    EXPECT_EQ(ReadFile("TOP.tlc"), saved) << how;
    std::vector<std::string> texts = HostRecordTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to Write TOP.tlc File"), 1) << how;
    ASSERT_EQ(chdir(dir), 0);
  }
}

// Every edit takes a backup: one that can't be written (no folder, a full
// disk) is said once, not at every edit, until a backup goes through again;
// the edits themselves are kept.
TEST_F(Undoing, AFailingBackupIsSaidOncePerFailure) {
  enum How { MISSING, FULL };
  for (How how : {MISSING, FULL}) {
    SCOPED_TRACE(how);
    MountedFolder fs(256);
    if (how == FULL && !fs.mounted) GTEST_SKIP() << fs.reason;
    std::string temp = how == FULL ? fs.path + "/" : "";
    auto breakIt = [&] {
      if (how == MISSING) {
        snprintf(Store.tempFolder, sizeof Store.tempFolder, "no/such/folder/");
        return;
      }
      FILE* f = fopen((temp + "filler").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::string chunk(4096, 'x');
      while (fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
      }
      fclose(f);
    };
    auto mendIt = [&] {
      if (how == MISSING) Store.tempFolder[0] = '\0';
      else remove((temp + "filler").c_str());
    };
    auto saidCount = [&] {
      int n = 0;
      for (const std::string& t : HostRecordTexts())
        n += t.rfind("Unable to Write ", 0) == 0 && t.find("Undobkup0.tlc File") != std::string::npos;
      return n;
    };
    StoreReset();
    UndoReset();
    TlcWriteReset();
    MakeCurrent("TOP", 1);
    snprintf(Store.tempFolder, sizeof Store.tempFolder, "%s", temp.c_str());
    rec->messages.clear();
    int boxes = 0;
    auto edit = [&] {
      ASSERT_EQ(Typed(("add " + std::to_string(2 * boxes) + " 0 " + std::to_string(2 * boxes + 1) + " 1").c_str()), 1);
      ++boxes;
    };
    breakIt();
    for (int i = 0; i < 3; ++i) edit();
    EXPECT_EQ(saidCount(), 1);
    EXPECT_EQ(Store.boxCount, 3);
    EXPECT_EQ(Cell.modified, 1);
    mendIt();
    edit();
    EXPECT_TRUE(Exists((temp + "Undobkup0.tlc").c_str()));
    EXPECT_EQ(saidCount(), 1);
    // A new failure after a backup went through is said again, once.
    breakIt();
    for (int i = 0; i < 2; ++i) edit();
    EXPECT_EQ(saidCount(), 2);
    EXPECT_EQ(Store.boxCount, 6);
    mendIt();
  }
}

TEST_F(Undoing, AWriteThatFailsKeepsFileTableAndFlag) {
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(CellSavePrompt(0, 0), 1);
  std::string saved = ReadFile("TOP.tlc"), crf = ReadFile("QUIL7.CRF");
  // A path the writer refuses (over 1024 vertices) makes the write fail.
  int32_t p = PathStart(1, 0, 0, 0);
  for (int i = 1; i < 1024; ++i) VertexInsert(Store.vertexCount, i, 0);
  int32_t last = Store.vertexCount, extra = last + 1;
  int32_t* r = StoreVertexRec(extra);
  r[0] = p;
  r[1] = r[2] = 5;
  r[3] = 0;
  Store.vertexCount = extra;
  StoreVertexSet(extra, 3, last);
  Cell.modified = 1;
  rec->answers = {HOST_IDYES};
  EXPECT_EQ(CellSavePrompt(0, 0), 0);
  EXPECT_EQ(Cell.modified, 1);
  EXPECT_EQ(ReadFile("TOP.tlc"), saved);
  EXPECT_EQ(ReadFile("QUIL7.CRF"), crf);  // the table is not rewritten either
  EXPECT_EQ(CellSave(Cell.number), 1);
}

TEST_F(Undoing, BackupFolders) {
  ASSERT_EQ(mkdir("tmpq", 0755), 0);
  snprintf(Store.tempFolder, sizeof Store.tempFolder, "tmpq/");
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  EXPECT_TRUE(Exists("tmpq/Undobkup0.tlc"));
  EXPECT_EQ(BackupWrite("LOADBKUP", "TOP"), 0);
  EXPECT_TRUE(Exists("LOADBKUP.tlc") || Exists("Loadbkup.tlc"));
  EXPECT_FALSE(Exists("tmpq/LOADBKUP.tlc"));
  // A backup without a header is offered with the preset header.
  WriteFile("Loadbkup.tlc", "<?xml version=\"1.0\"?>\n<TLC>\n</TLC>\n");
  rec->answers = {HOST_IDNO};
  EXPECT_EQ(BackupAsk("Loadbkup", 1), 0);
  EXPECT_EQ(rec->messages.back().caption, "ReLoad Backup");
  EXPECT_EQ(rec->messages.back().text.rfind("Load Backup contains:\n  ", 0), 0u);
  remove("Loadbkup.tlc");
  remove("LOADBKUP.tlc");
  EXPECT_EQ(BackupAsk("Loadbkup", 1), 0);
  EXPECT_EQ(LastMessage(), "No Load Backup File");
  EXPECT_EQ(BackupAsk("Loadbkup", 7), 0);
}

TEST_F(Undoing, CopyAndLayerRewrite) {
  int low = CellFindAdd("LOW");
  CellTable.cells[low].rank = 1;
  MakeCurrent("TOP", 2);
  InstAdd(low, 3, 10, 10);
  StoreCellSet(StoreCellGet(0, 0, 1) | INST_OUTLINE, 0, 0, 1);
  BoxAdd(5, 0, 0, 10, 10);
  BoxAdd(6, 0, 0, 20, 20);
  PathStart(5, 0, 0, 0);
  VertexInsert(Store.vertexCount, 10, 10);
  TextAdd(5, 300, 0, 1, 1, "T5");
  ASSERT_EQ(CellSave(Cell.number), 0);
  ASSERT_EQ(mkdir("out", 0755), 0);
  ASSERT_EQ(TlcCopyFile("", "out/", "TOP"), 1);
  std::string copy = ReadFile("out/TOP.tlc");
  EXPECT_NE(copy.find("<C>\nLOW\n3 10 10 1\n</C>"), std::string::npos) << copy;  // outline kept
  auto count = [](const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(TlcLayerRewrite(5, 7, "TOP", 2), 1);
  std::string two = ReadFile("TOP.tlc");
  EXPECT_EQ(count(two, "<B>\n5 "), 1);
  EXPECT_EQ(count(two, "<B>\n7 "), 1);
  EXPECT_EQ(count(two, "<P>\n7 "), 1);
  EXPECT_EQ(count(two, "<T>\n7 "), 1);
  ASSERT_EQ(TlcLayerRewrite(5, 0, "TOP", 3), 1);
  std::string three = ReadFile("TOP.tlc");
  EXPECT_EQ(count(three, "<B>\n5 "), 0);
  EXPECT_EQ(count(three, "<B>\n6 "), 1);
  ASSERT_EQ(TlcLayerRewrite(7, 9, "TOP", 1), 1);
  EXPECT_EQ(count(ReadFile("TOP.tlc"), "<B>\n9 "), 1);
  EXPECT_EQ(TlcCopyFile("", "out/", "NONE"), 0);
  EXPECT_EQ(LastMessage(), "Unable to Read NONE TLC File");
}

// A path the copy can't carry is dropped with a message that tells a path
// over the editor's limit from a damaged record; the records around it are
// copied.
TEST_F(Undoing, CopyNamesThePathLimitWhenItDropsAPath) {
  std::string body = "<P>\n5 0 1025\n";
  for (int i = 0; i < 1025; ++i) body += std::to_string(i) + " 0\n";
  body += "</P>\n<P>\n5 0 3\n0 0 1 1\n</P>\n<B>\n5 0 0 1 1\n</B>\n";
  WriteFile("LONG.tlc", body);
  ASSERT_EQ(mkdir("out", 0755), 0);
  TlcCopyFile("", "out/", "LONG");
  std::vector<std::string> texts;
  for (const auto& m : rec->messages) texts.push_back(m.text);
  const std::vector<std::string> want = {
      "Path Vertex Count of 1025 exceeds Limit of 1024 ... Path will be Truncated",
      "Path Record Read Error ... More than 1024 Vertices",
      "Path Record Read Error",
  };
  EXPECT_EQ(texts, want);
  std::string copy = ReadFile("out/LONG.tlc");
  EXPECT_NE(copy.find("<B>\n5 0 0 1 1\n</B>"), std::string::npos) << copy;
  EXPECT_EQ(copy.find("<P>"), std::string::npos) << copy;
}

// A layer rewrite in place that meets a record it can't read keeps the
// file as it was: writing it back would lose that record.
TEST_F(Undoing, LayerRewriteLeavesAFileWithABadRecordAlone) {
  const std::string text = "<B>\n5 0 0 1 1\n</B>\n<B>\n5 0 0\n</B>\n<B>\n6 0 0 2 2\n</B>\n";
  WriteFile("BAD.tlc", text);
  EXPECT_EQ(TlcLayerRewrite(5, 7, "BAD", 1), 0);
  EXPECT_EQ(ReadFile("BAD.tlc"), text);
  EXPECT_EQ(LastMessage(), "BAD TLC File has Unreadable Records ... Left Unchanged");
  // A copy elsewhere is written without the record and says so.
  ASSERT_EQ(mkdir("out", 0755), 0);
  EXPECT_EQ(TlcCopyFile("", "out/", "BAD"), 2);
  EXPECT_NE(ReadFile("out/BAD.tlc").find("<B>\n6 0 0 2 2\n</B>"), std::string::npos);
}

TEST_F(Undoing, SaveAsScriptReplaysIntoAnEqualCell) {
  int low = CellFindAdd("LOW");
  CellTable.cells[low].rank = 1;
  MainSetup.scale = 3;  // coordinates that %g could not bring back
  MakeCurrent("TOP", 2);
  InstAdd(low, 6, 100001, -7);
  BoxAdd(5, 1, 2, 1234567, 7654321);
  PathStart(4, -6, 1, 1);
  VertexInsert(Store.vertexCount, 1000003, 2);
  VertexInsert(Store.vertexCount, 1000003, 3333334);
  TextAdd(2, 300, 0, 11, 13, "VDD");
  SelClearAll();
  ASSERT_EQ(TlcWriteCell("TOP", "TOP"), 0);
  std::string original = ReadFile("TOP.tlc");
  TlcWrite.scriptFlag = 1;
  ASSERT_EQ(TlcWriteCell("TOPSCR", "TOP"), 0);
  std::string script = ReadFile("TOPSCR.txt");
  EXPECT_EQ(script.find("aput\n"), script.find('\n') + 1);  // aput first
  StoreFreeAll();
  StoreReset();
  MakeCurrent("TOP", 2);
  // A selected vertex left over must not swallow the replay's first path.
  PathStart(9, 0, 0, 0);
  PathDelete(1);
  ASSERT_EQ(Store.pathCount, 0);
  ASSERT_EQ(CmdScriptRun(st, "TOPSCR.txt"), 1);
  CmdPump(st);
  ASSERT_EQ(TlcWriteCell("TOP", "TOP"), 0);
  EXPECT_EQ(ReadFile("TOP.tlc"), original);
}

}  // namespace

namespace {

struct SampleScript : CmdFixture {};

// The sample drawing's inverter written as a script and replayed by the
// line runner into an emptied store gives back the same cell file.
TEST_F(SampleScript, InverterRoundTrip) {
  std::string src = std::string(QUIL_SOURCE_DIR) + "/samples/demo/";
  for (const char* f : {"QUIL7.CRF", "QUIL7.USF", "INV.tlc", "NMOS.tlc", "PMOS.tlc", "TOP.tlc"})
    WriteFile(f, ReadFile((src + f).c_str()));
  ASSERT_EQ(MainSetupRead(), 1);
  ASSERT_NE(CrfRead(), 0);
  rec->messages.clear();
  int inv = CellFind("INV");
  ASSERT_GT(inv, 0);
  MakeCurrent("INV", CellTable.cells[inv].rank & 0x1f);
  ASSERT_EQ(CellObjLoad(inv), 0);
  ASSERT_EQ(CellInstLoad(inv, 0), 0);
  ASSERT_GT(Store.boxCount + Store.pathCount, 0);
  ASSERT_EQ(TlcWriteCell("INVA", "INV"), 0);
  TlcWrite.scriptFlag = 1;
  ASSERT_EQ(TlcWriteCell("INVS", "INV"), 0);
  StoreReset();
  MakeCurrent("INV", CellTable.cells[inv].rank & 0x1f);
  Cell.name[0] = '\0';  // no undo files in the way
  ASSERT_EQ(CmdScriptRun(st, "INVS.txt"), 1) << LastMessage();
  CmdPump(st);
  ASSERT_EQ(TlcWriteCell("INVB", "INV"), 0);
  // The script language carries neither a text's orientation nor a size
  // that is not a multiple of 15 (Tsiz rounds): those two fields of the
  // text records are left out of the comparison.
  std::regex textHead("<T>\n(\\d+) \\d+ (\\d+) \\d+\n");
  auto cut = [&](const std::string& t) { return std::regex_replace(t, textHead, "<T>\n$1 $2\n"); };
  EXPECT_EQ(cut(ReadFile("INVB.tlc")), cut(ReadFile("INVA.tlc")));
  EXPECT_NE(ReadFile("INVA.tlc").find("<T>\n11 800 2 3\n"), std::string::npos);
  EXPECT_TRUE(rec->messages.empty()) << LastMessage();
}

}  // namespace

namespace {

struct SaveButton : CmdFixture {};

TEST_F(SaveButton, CurrentCellScriptAndNewCell) {
  static int answer;
  static int script;
  static const char* newName;
  CmdShell.saveDialog = [](char* name, size_t size, int* s) {
    *s = script;
    if (answer == 2) snprintf(name, size, "%s", newName);
    return answer;
  };
  EXPECT_EQ(CmdSave(), 0);  // no cell yet
  EXPECT_EQ(LastMessage(), "You Must Create or Load a Cell before it can be Saved");
  MakeCurrent("TOP", 1);
  MainSetup.objname[0] = 'B';
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  answer = 1;
  script = 0;
  EXPECT_EQ(CmdSave(), 1);
  EXPECT_TRUE(Exists("TOP.tlc"));
  EXPECT_EQ(Cell.modified, 0);
  EXPECT_EQ(CellTable.cells[Cell.number].nb, 1);  // the header's counts are the new ones
  EXPECT_NE(ReadFile("TOP.tlc").find("<H>\nTOP\n"), std::string::npos);
  script = 1;
  rec->answers.push_back(HOST_IDNO);  // the script question declined: nothing written
  EXPECT_EQ(CmdSave(), 0);
  EXPECT_EQ(rec->messages.back().text, "Save the Current Cell as Script ?\n\nAny Old File will be Replaced");
  EXPECT_EQ(rec->messages.back().caption, "Confirm Script Save ...");
  EXPECT_FALSE(Exists("TOP.txt"));
  rec->answers.push_back(HOST_IDYES);
  EXPECT_EQ(CmdSave(), 1);
  EXPECT_EQ(ReadFile("TOP.txt").find("*** Script for TOP (1)"), 0u);
  answer = 2;
  script = 0;
  newName = "COPYOF";
  EXPECT_EQ(CmdSave(), 2);
  EXPECT_TRUE(Exists("COPYOF.tlc"));
  EXPECT_EQ(CellFind("COPYOF") > 0, true);
  EXPECT_NE(ReadFile("QUIL7.CRF").find("COPYOF"), std::string::npos);
  answer = 0;
  EXPECT_EQ(CmdSave(), 0);
}

static int BoxesIn(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("<B>\n"); at != std::string::npos; at = text.find("<B>\n", at + 1)) ++n;
  return n;
}

// Save as writes the objects in memory as the new cell and loads it: what
// is edited next goes into the new cell, and the old cell's file keeps what
// was last saved in it.
TEST_F(SaveButton, SaveAsLoadsTheNewCell) {
  static const char* newName;
  static int answer;
  CmdShell.saveDialog = [](char* name, size_t size, int* s) {
    *s = 0;
    if (answer == 2) snprintf(name, size, "%s", newName);
    return answer;
  };
  MakeCurrent("TOP", 1);
  MainSetup.objname[0] = 'B';
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  answer = 1;
  ASSERT_EQ(CmdSave(), 1);
  const std::string top = ReadFile("TOP.tlc");
  ASSERT_EQ(BoxesIn(top), 1);
  ASSERT_EQ(Typed("add 5 5 7 8"), 1);  // unsaved in TOP
  answer = 2;
  newName = "NEWT";
  ASSERT_EQ(CmdSave(), 2);
  EXPECT_STREQ(Cell.name, "NEWT");
  EXPECT_EQ(Cell.number, CellFind("NEWT"));
  EXPECT_EQ(Cell.rank, 1);
  EXPECT_EQ(Cell.modified, 0);
  EXPECT_EQ(Store.boxCount, 2);
  EXPECT_STREQ(Cell.recall[0], "NEWT");
  EXPECT_EQ(BoxesIn(ReadFile("NEWT.tlc")), 2);
  // The list carries the extent of what was written, not the old cell's.
  const CellEntry* e = CellEntryOf(CellFind("NEWT"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->r, 7000);
  EXPECT_EQ(e->t, 8000);
  EXPECT_EQ(e->nb, 2);
  EXPECT_NE(ReadFile("QUIL7.CRF").find("NEWT\n1 0 0 7000 8000 2 "), std::string::npos) << ReadFile("QUIL7.CRF");
  ASSERT_EQ(Typed("add 10 10 11 11"), 1);
  answer = 1;
  ASSERT_EQ(CmdSave(), 1);
  EXPECT_EQ(BoxesIn(ReadFile("NEWT.tlc")), 3);
  EXPECT_EQ(ReadFile("TOP.tlc"), top);
}

// A new cell that can't be written (a full disk) is not left in the list:
// the old cell stays current with its edits.
TEST_F(SaveButton, SaveAsThatCannotWriteRegistersNothing) {
  MountedFolder fs(256);
  if (!fs.mounted) GTEST_SKIP() << fs.reason;
  ASSERT_EQ(chdir(fs.path.c_str()), 0);
  CmdShell.saveDialog = [](char* name, size_t size, int* s) {
    *s = 0;
    snprintf(name, size, "NEWT");
    return 2;
  };
  MakeCurrent("TOP", 1);
  MainSetup.objname[0] = 'B';
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(CellSaveNow(), 1);
  const std::string crf = ReadFile("QUIL7.CRF");
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Typed(("add " + std::to_string(2 * i) + " 0 1 1").c_str()), 1);
  FILE* f = fopen("filler", "wb");
  ASSERT_NE(f, nullptr);
  std::string chunk(4096, 'x');
  while (fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
  }
  fclose(f);
  int count = CellTable.count;
  EXPECT_EQ(CmdSave(), 0);
  EXPECT_EQ(CellTable.count, count);
  EXPECT_EQ(CellFind("NEWT"), 0);
  EXPECT_EQ(ReadFile("QUIL7.CRF"), crf);
  EXPECT_FALSE(Exists("NEWT.tlc"));
  EXPECT_STREQ(Cell.name, "TOP");
  EXPECT_EQ(Store.boxCount, 201);
  ASSERT_EQ(chdir(dir), 0);
}

// The Save button undups first when "Undup Before Saving Cell" is set, as
// the save question's Yes does.
TEST_F(SaveButton, UndupBeforeSaving) {
  CmdShell.saveDialog = [](char*, size_t, int* s) {
    *s = 0;
    return 1;
  };
  MakeCurrent("TOP", 1);
  MainSetup.objname[0] = 'B';
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  ASSERT_EQ(Typed("add 0 0 1 1"), 1);
  for (int undup : {0, 1}) {
    MainSetup.unduponsave = undup;
    ASSERT_EQ(CmdSave(), 1);
    EXPECT_EQ(BoxesIn(ReadFile("TOP.tlc")), undup ? 1 : 2) << "unduponsave " << undup;
  }
}

}  // namespace
