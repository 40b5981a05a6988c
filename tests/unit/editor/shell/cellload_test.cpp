#include "pending.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "celltable.h"
#include "host.h"
#include "host_record.h"
#include "mainsetup.h"
#include "view.h"
#include "store.h"
#include "tlcread.h"

namespace {

std::string SourceDir() {
  const char* src = getenv("QUIL_SOURCE");
  if (src) return src;
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/unit/"));
}

// A copy of the sample drawing as the current folder.
class SampleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    old = getcwd(buf, sizeof buf) ? buf : ".";
    char tmpl[] = "/tmp/quilshell_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::string cmd = "cp -r '" + SourceDir() + "/samples/demo/.' '" + dir + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    StoreReset();
    CellTableReset();
    TlcLoadReset();
    Cell = CurrentCell();
    MainSetupReset();
    ViewReset();
    rec = &HostRecordInstall();
    ASSERT_TRUE(DrawingCrfRead());
  }
  void TearDown() override {
    HostRecordRemove();
    StoreReset();
    CellTableReset();
    TlcLoadReset();
    if (chdir(old.c_str()) != 0) {
    }
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  std::string old, dir;
  HostRecord* rec = nullptr;
};

TEST_F(SampleFolder, LoadByNameFillsTheCurrentCellAndItsCounts) {
  ASSERT_EQ(CellLoadByName("inv"), 1);
  EXPECT_STREQ(Cell.name, "INV");
  EXPECT_EQ(Cell.rank, 2);
  EXPECT_EQ(Cell.number, CellFind("INV"));
  EXPECT_EQ(Store.currentCell, Cell.number);
  const CellEntry* e = CellEntryOf(Cell.number);
  EXPECT_EQ(Cell.boxes, e->nb);
  EXPECT_EQ(Cell.paths + Cell.texts, e->np);
  EXPECT_EQ(Cell.vertices, e->nv);
  EXPECT_EQ(Cell.cells, e->nc);
  EXPECT_TRUE(rec->messages.empty());
}

TEST_F(SampleFolder, UnknownBadAndWrongRankNamesLoadNothing) {
  ASSERT_EQ(CellLoadByName("TOP"), 1);
  EXPECT_EQ(CellLoadByName("NOPE"), 0);
  EXPECT_EQ(CellLoadByName("A.B"), 0);
  CellTable.cells[CellFind("NMOS")].rank = 25;
  EXPECT_EQ(CellLoadByName("NMOS"), 0);
  EXPECT_EQ(HostRecordTexts(), (std::vector<std::string>{"New Cell Aborted",
                                                         "Illegal Character \".\" in Cellname",
                                                         "Rank Error"}));
  EXPECT_EQ(rec->messages[0].caption, "Cell Aborted");
  EXPECT_STREQ(Cell.name, "TOP");  // the current cell stays
}

TEST_F(SampleFolder, MissingCellFileReportsTheLoadFailure) {
  ASSERT_EQ(remove("PMOS.tlc"), 0);
  EXPECT_EQ(CellLoadByName("PMOS"), 0);
  EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{"Loading PMOS TLC File Failed"});
  EXPECT_STREQ(Cell.name, "");
  EXPECT_EQ(Store.boxCount, 0);
}

TEST_F(SampleFolder, EachRankKeepsItsView) {
  MainSetup.rankView[2] = {0, 1, 1, 20000, 1000, -2000};
  MainSetup.rankView[3] = {0, 2, 1, 80000, 5000, 6000};
  MainSetup.wgrid[1] = 250;
  ASSERT_EQ(CellLoadByName("INV"), 1);  // rank 2
  EXPECT_DOUBLE_EQ(View.width, 20000);
  EXPECT_DOUBLE_EQ(View.cy, -2000);
  EXPECT_EQ(View.grid, 1);
  View.width = 30000;  // the user zooms
  ASSERT_EQ(CellLoadByName("TOP"), 1);  // rank 3
  EXPECT_DOUBLE_EQ(View.width, 80000);
  EXPECT_DOUBLE_EQ(View.cx, 5000);
  EXPECT_EQ(View.grid, 250);  // working grid preset 2
  EXPECT_EQ(MainSetup.rankView[2].winw, 30000);  // kept for rank 2
  CellNoneSet();
  EXPECT_EQ(Cell.rank, 0);
  EXPECT_EQ(Store.boxCount, 0);
}

TEST_F(SampleFolder, RecallListKeepsEachNameOnceMostRecentFirst) {
  ASSERT_EQ(CellLoadByName("INV"), 1);
  ASSERT_EQ(CellLoadByName("TOP"), 1);
  ASSERT_EQ(CellLoadByName("INV"), 1);
  EXPECT_STREQ(Cell.recall[0], "INV");
  EXPECT_STREQ(Cell.recall[1], "TOP");
  EXPECT_STREQ(Cell.recall[2], "");
  for (int i = 0; i < 12; ++i) {
    char name[8];
    snprintf(name, sizeof name, "C%d", i);
    RecallPush(name);
  }
  EXPECT_STREQ(Cell.recall[0], "C11");
  EXPECT_STREQ(Cell.recall[RECALL_MAX - 1], "C3");  // the oldest dropped off
}

// The List button's rows: cells loaded before carry their place in the
// recall list, the current one a star, the rest blanks; the columns are as
// wide as the longest name allows in either mode.
TEST_F(SampleFolder, CellListRowsMarkRecallAndCurrent) {
  ASSERT_EQ(CellLoadByName("NMOS"), 1);
  ASSERT_EQ(CellLoadByName("INV"), 1);
  ASSERT_EQ(CellLoadByName("TOP"), 1);
  std::string rows;
  char row[80];
  for (int i = 1; i <= CellTable.count; ++i) {
    CellListRow(row, sizeof row, i);
    rows += std::string(row) + "|";
  }
  EXPECT_EQ(rows, "2 NMOS (1)|   PMOS (1)|1 INV (2)| * TOP (3)|");
  CellListRow(row, sizeof row, CellTable.count + 1);
  EXPECT_STREQ(row, "");
  char tiny[6];
  CellListRow(tiny, sizeof tiny, 1);
  EXPECT_STREQ(tiny, "2 NMO");
  EXPECT_EQ(CellListColumnChars(1), 4 + 8);
  EXPECT_EQ(CellListColumnChars(0), 4 + 5);
}

}  // namespace

// Import and System Mode end by reading the list again; only an operation
// that started reloads a cell, so a cancelled one keeps an unsaved edit.
TEST_F(SampleFolder, OnlyAnOperationThatRanReloadsTheCell) {
  struct Case {
    int ran;
    const char* wanted;
    const char* name;  // the cell afterwards
    int edited;        // the edit still in memory
  } cases[] = {
      {0, nullptr, "NMOS", 1},
      {0, "INV", "NMOS", 1},  // an import that never ran loads nothing it named
      {1, nullptr, "NMOS", 0},
      {1, "INV", "INV", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ran) + (c.wanted ? c.wanted : "-"));
    ASSERT_EQ(CellLoadByName("NMOS"), 1);
    int32_t was = StoreBoxGet(1, 1);
    ASSERT_EQ(StoreBoxSet(was + 500, 1, 1), 1);
    Cell.modified = 1;
    DrawingAfterOperation(c.ran, c.wanted);
    EXPECT_STREQ(Cell.name, c.name);
    EXPECT_EQ(Cell.number, CellFind(c.name));
    if (strcmp(c.name, "NMOS") == 0) {
      EXPECT_EQ(StoreBoxGet(1, 1), c.edited ? was + 500 : was);
    }
    EXPECT_EQ(Cell.modified, c.edited);
  }
  EXPECT_TRUE(rec->messages.empty());
  // Nothing ran: a placement of a cell not in the list keeps its name.
  int ghost = CellNumberForInstance("GHOST");
  ASSERT_NE(ghost, 0);
  DrawingAfterOperation(0, nullptr);
  ASSERT_NE(CellNameOf(ghost), nullptr);
  EXPECT_STREQ(CellNameOf(ghost), "GHOST");
  // A cell that an operation took out of the list is dropped.
  ASSERT_EQ(CellLoadByName("NMOS"), 1);
  Cell.modified = 1;
  FILE* f = fopen("QUIL7.CRF", "w");
  ASSERT_NE(f, nullptr);
  fputs("1\nTOP\n3 -5750 -4750 30210 15000 10 9 18 3\n\n", f);
  fclose(f);
  DrawingAfterOperation(1, nullptr);
  EXPECT_STREQ(Cell.name, "");
  EXPECT_EQ(Store.boxCount, 0);
}

namespace {

// The editor's own backup files cleared at a cell load: a plain one goes; a
// link of such a name (to a cell of the drawing, to a file outside it) or a
// second name of a cell stays, and so does what it leads to.
TEST_F(SampleFolder, BackupFilesClearedNeverThroughALink) {
  std::string outside = dir + "_outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  FILE* f = fopen((outside + "/KEEP.tlc").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("kept outside", f);
  fclose(f);
  auto text = [](const std::string& p) {
    std::string s;
    if (FILE* in = fopen(p.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, in)) > 0) s.append(buf, n);
      fclose(in);
    }
    return s;
  };
  const std::string inv = text("INV.tlc"), top = text("TOP.tlc");
  ASSERT_EQ(symlink("INV.tlc", "Copybkup.tlc"), 0);
  ASSERT_EQ(symlink((outside + "/KEEP.tlc").c_str(), "Undobkup0.tlc"), 0);
  ASSERT_EQ(link("TOP.tlc", "Redobkup0.tlc"), 0);
  f = fopen("Undobkup1.tlc", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  Store.tempFolder[0] = 0;
  BackupFilesDelete();
  struct stat st;
  EXPECT_NE(lstat("Undobkup1.tlc", &st), 0) << "the plain backup stays";
  for (const char* name : {"Copybkup.tlc", "Undobkup0.tlc", "Redobkup0.tlc"})
    EXPECT_EQ(lstat(name, &st), 0) << name << " gone";
  EXPECT_EQ(text("INV.tlc"), inv);
  EXPECT_EQ(text("TOP.tlc"), top);
  EXPECT_EQ(text(outside + "/KEEP.tlc"), "kept outside");
  std::string cmd = "rm -rf '" + outside + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
