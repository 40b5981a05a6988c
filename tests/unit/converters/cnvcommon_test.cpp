/*
 * Tests the shared converter helpers: command-line and path text, yes/no settings, the run poll,
 * layer-selection text, folder checks for cell files, the TLC record readers and the cell walk.
 * The walk lists placed cells by rank and refuses placement cycles. Tests that expect shown
 * messages call HostRecordInstall first, read the recorder's messages and call HostRecordRemove at
 * the end. Tests that touch files run inside a WorkDir, so each of them starts in an empty current
 * folder.
 */
#include "cnvcommon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cnvcells.h"
#include "cnvtlc.h"
#include "cnvtlcout.h"
#include "convtest.h"
#include "host_record.h"
#include "q7tlcrw.h"

namespace {

TEST(CnvCommon, PathUnquoteKeepsBlanks) {
  char out[CNV_PATHLEN + 1];
  PathUnquote("\"C:\\My Chips\\top.tlc\"", out, sizeof out);
  EXPECT_STREQ(out, "C:\\My Chips\\top.tlc");
  // When the buffer is too small the text is cut to fit: six bytes hold five characters and the
  // terminator, with no closing quote.
  char small[6];
  PathUnquote("\"abcdefgh\"", small, sizeof small);
  EXPECT_STREQ(small, "abcde");
}

TEST(CnvCommon, ArgTakeGivesTheFileOrNothing) {
  struct Case {
    const char* cmdLine;
    int taken;
    const char* arg;
  } cases[] = {
      {"\"C:\\My Chips\\top.gds\" ", 1, "C:\\My Chips\\top.gds"},
      {"top.tlc", 1, "top.tlc"},
      {"  \"\" ", 0, ""},
      {"", 0, ""},
      {nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    // The argument starts as "old", so the expected empty string shows it is cleared even when
    // nothing is taken.
    char arg[CNV_PATHLEN + 1] = "old";
    EXPECT_EQ(CnvArgTake(c.cmdLine, arg, sizeof arg), c.taken) << (c.cmdLine ? c.cmdLine : "null");
    EXPECT_STREQ(arg, c.arg);
  }
  char small[4];
  EXPECT_EQ(CnvArgTake("abcdef", small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
}

TEST(CnvCommon, LdmCaptionNamesTheMapFile) {
  char text[40];
  // The caption is "Building " followed by the part of the path after the last backslash. A
  // 12-byte buffer holds the 9-character prefix, two x's and the terminator.
  CnvLdmCaption("C:\\Work\\chip.ldm", text, sizeof text);
  EXPECT_STREQ(text, "Building chip.ldm");
  CnvLdmCaption("", text, sizeof text);
  EXPECT_STREQ(text, "Building ");
  char tiny[12];
  CnvLdmCaption(std::string(300, 'x').c_str(), tiny, sizeof tiny);  // cut, never overrun
  EXPECT_STREQ(tiny, "Building xx");
}

TEST(CnvCommon, YesNoSettings) {
  struct Case {
    const char* in;
    int yes;
    const char* out;
  } cases[] = {{"y", 1, "Y"}, {"yes", 1, "YES"}, {"N", 0, "N"}, {"", 0, "N"}, {"maybe", 0, "N"}, {" Y", 0, "N"}};
  for (const Case& c : cases) {
    char v[8];
    snprintf(v, sizeof v, "%s", c.in);
    EXPECT_EQ(CnvYesNo(v, sizeof v), c.yes) << c.in;
    EXPECT_STREQ(v, c.out);
  }
}

TEST(CnvCommon, TakeNowKeepsASetTime) {
  struct tm now = {};
  now.tm_year = 126;
  now.tm_mon = 11;
  now.tm_mday = 9;
  now.tm_hour = 7;
  now.tm_min = 5;
  now.tm_sec = 3;
  char date[40], clock[40];
  // With 1 the given time is formatted. In struct tm the months count from 0 and the years from
  // 1900, so month 11 shows as 12 and year 126 shows as its last two digits.
  CnvTakeNow(&now, 1, date, sizeof date, clock, sizeof clock);
  EXPECT_STREQ(date, "12/09/26");
  EXPECT_STREQ(clock, "07:05:03");
  CnvTakeNow(&now, 0, date, sizeof date, clock, sizeof clock);  // the clock's own time
  EXPECT_NE(now.tm_year, 0);
}

TEST(CnvCommon, FileCloseForgetsTheFile) {
  WorkDir dir;
  FILE* f = nullptr;
  // A null file counts as closed cleanly and gives 1.
  EXPECT_EQ(CnvFileClose(&f), 1);  // nothing open
  f = fopen("out.txt", "wt");
  ASSERT_NE(f, nullptr);
  fputs("text\n", f);
  EXPECT_EQ(CnvFileClose(&f), 1);
  EXPECT_EQ(f, nullptr);
  // The write to a read-mode stream fails, so the close gives 0. The pointer is still set to null.
  f = fopen("out.txt", "rt");  // a write to a read-only stream fails
  ASSERT_NE(f, nullptr);
  fputs("more", f);
  EXPECT_EQ(CnvFileClose(&f), 0);
  EXPECT_EQ(f, nullptr);
}

// A run stops on the program's own flag (its progress dialog's Cancel) as on
// the Esc question; with neither it goes on.
TEST(CnvCommon, RunPollTakesTheProgramsFlag) {
  HostRecordInstall();
  int abort = 0, ext = 0;
  // A null pointer for the program's flag is accepted.
  CnvRunPoll(0, &abort, nullptr);
  CnvRunPoll(0, &abort, &ext);
  EXPECT_EQ(abort, 0);
  ext = 1;
  CnvRunPoll(0, &abort, &ext);
  EXPECT_EQ(abort, 1);
  abort = 0;
  ext = 0;
  // With the program's flag clear, the abort here comes only from the recorded answer to the Esc
  // question.
  HostRecordGet().abortAfterPolls = 0;  // Esc, and Yes to the question
  CnvRunPoll(0, &abort, &ext);
  EXPECT_EQ(abort, 1);
  HostRecordRemove();
}

TEST(CnvCommon, LayerSelTextRanges) {
  struct Case {
    uint64_t mask;
    int offset;
    const char* want;
  } cases[] = {
      {0x47, 0, "1-3 7 "},
      {0, 64, ""},
      {1ULL << 63, 192, "256 "},
      {~0ULL, 64, "65-128 "},
      {0x5, 128, "129 131 "},
  };
  for (const Case& c : cases) {
    char text[1100] = "";
    LayerSelText(text, sizeof text, c.mask, c.offset);
    EXPECT_STREQ(text, c.want);
  }
  char tiny[5] = "";
  // A five-byte buffer holds "1 3 " and the terminator; the text stops there.
  LayerSelText(tiny, sizeof tiny, 0x5555, 0);  // never overruns
  EXPECT_STREQ(tiny, "1 3 ");
}

TEST(CnvCommon, CrfMissingFindsTheOlderNames) {
  WorkDir dir;
  // CrfMissing gives 1 in an empty folder and 0 once CELLS6.DBD is present.
  EXPECT_EQ(CrfMissing(), 1);
  WriteText("CELLS6.DBD", "0\n");
  EXPECT_EQ(CrfMissing(), 0);
}

TEST(CnvCommon, AngleWrapAndPathSplit) {
  EXPECT_NEAR(AngleWrap(4.0), 4.0 - 6.2831852, 1e-12);
  EXPECT_NEAR(AngleWrap(-7.0), -7.0 + 6.2831852, 1e-12);
  // AngleWrap moves the angle by 6.2831852 as often as needed: -13 takes two steps and ends near
  // -0.43.
  EXPECT_NEAR(AngleWrap(-13.0), -13.0 + 2 * 6.2831852, 1e-12);
  char d[CNV_PATHLEN], f[CNV_PATHLEN], n[CNV_PATHLEN], e[CNV_PATHLEN];
  // The drive is split off up to its colon, and the folder keeps its leading and trailing
  // backslashes. The name runs up to the last dot, so "top.v1" stays whole and ".tlc" is the
  // extension; a name without a dot gets an empty extension.
  CnvPathSplit("C:\\Work\\Chip\\top.v1.tlc", d, f, n, e);
  EXPECT_STREQ(d, "C:");
  EXPECT_STREQ(f, "\\Work\\Chip\\");
  EXPECT_STREQ(n, "top.v1");
  EXPECT_STREQ(e, ".tlc");
  CnvPathSplit("plain", d, f, n, e);
  EXPECT_STREQ(n, "plain");
  EXPECT_STREQ(e, "");
}

TEST(CnvCommon, FileNameCheckMessages) {
  HostRecord& h = HostRecordInstall();
  EXPECT_EQ(FileNameCheck("GOOD_1"), 0);
  // A bad name gives 1 and shows messages. "A B." shows two, and the first one names the blank.
  EXPECT_EQ(FileNameCheck("A B."), 1);
  EXPECT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[0].text, "Illegal Character \" \" in Filename");
  h.messages.clear();
  EXPECT_EQ(FileNameCheck("lpt1"), 1);
  EXPECT_EQ(h.messages[0].text, "Reserved or Incorrect Filename \"lpt1\"");
  h.messages.clear();
  EXPECT_EQ(FileNameCheck(std::string(33, 'A').c_str()), 1);
  EXPECT_EQ(h.messages[0].text, "File Cellname \"" + std::string(33, 'A') + "\" is too Long");
  HostRecordRemove();
}

TEST(CnvTlcOut, FolderRefusedMadeOrTaken) {
  WorkDir dir;
  const int keptForm = WriteOldTlc;
  HostRecord& h = HostRecordInstall();
  WriteText("taken", "not a folder\n");
  struct Case {
    // CnvTlcFolderSet gives 1 when cell files may go to the folder and writes its reason or note
    // into msg. Only the note about a created folder is also shown, with the given caption. The
    // drawing's own folder, a folder whose parent is missing, and a plain file spelled three ways
    // are all refused.
    const char* folder;
    int old;
    int set;
    const char* msg;  // the reason, or the note shown
    size_t shown;     // messages shown
  } cases[] = {
      {".\\", 0, 0, "Cell Files will be Written to the Drawing Folder ... Can't Continue", 0},
      {"cells/", 1, 1, "Folder cells/ was Created", 1},
      {"cells/", 0, 1, "", 0},  // there already: nothing to say
      {"none/cells/", 0, 0, "Folder none/cells/ is Invalid", 0},  // no parent folder
      // A plain file where the folder should be: refused before any cell is written.
      {"taken/", 0, 0, "Folder taken/ is Invalid", 0},
      {".\\taken\\", 0, 0, "Folder .\\taken\\ is Invalid", 0},
      {"taken", 0, 0, "Folder taken is Invalid", 0},
  };
  for (const Case& c : cases) {
    h.messages.clear();
    char msg[300] = "";
    // WriteOldTlc is set to the opposite of old first, so the later check shows that a successful
    // set stores old in it.
    WriteOldTlc = !c.old;
    EXPECT_EQ(CnvTlcFolderSet(c.folder, "CifIn", c.old, msg, sizeof msg), c.set) << c.folder;
    if (c.msg[0]) {
      EXPECT_STREQ(msg, c.msg) << c.folder;
    }
    ASSERT_EQ(h.messages.size(), c.shown) << c.folder;
    if (c.shown) {
      EXPECT_EQ(h.messages[0].text, c.msg);
      EXPECT_EQ(h.messages[0].caption, "CifIn");
    }
    if (c.set) {
      EXPECT_EQ(WriteOldTlc, c.old) << c.folder;
    }
  }
  // The refused plain file is left as it was.
  EXPECT_EQ(ReadText("taken"), "not a folder\n");
  WriteOldTlc = keptForm;
  HostRecordRemove();
}

TEST(CnvTlc, RecordsOfBothForms) {
  WorkDir dir;
  // The file mixes the letter-marked records ("=H", "=B", "=T", "=C") with the tagged form. The
  // loop passes each line from TlcNextLine to TlcLineKind, which picks the reader for it. A path's
  // points may be spread over lines of any length, and a CDATA wrapper is removed from a tagged
  // text.
  WriteText("CELL.tlc",
            "=H\ncell\n7.0.91\n7.0.91\n1000\num\n01/01/26\n10:00:00\n2 0 0 9 9\n1 1 2 1\n"
            "  =B\n5 10 20 0 0\n"
            "<P>\n7 -40 12\n0 0 1 1 2 2 3 3 4 4 \n5 5 6 6 7 7 8 8 9 9 \n10 10 11 11 \n</P>\n"
            "<P>\n7 0 3\n1 2\n3 4\n5 6\n</P>\n"
            "=T\n3 100 2 6\n-5 7\nhello world\n"
            "<T>\n3 100 2 1\n0 0\n<![CDATA[a <b> c]]>\n</T>\n"
            "=C\nsub\n13 -5 6\n");
  static TlcIn in;
  ASSERT_EQ(TlcOpenRead(&in, "", "", "CELL"), 1);
  std::unique_ptr<CnvHdr> h(new CnvHdr);
  ASSERT_EQ(TlcReadH(&in, h.get()), 1);
  EXPECT_STREQ(h->name, "CELL");
  EXPECT_EQ(h->scale, 1000);
  EXPECT_EQ(h->rank, 2);
  std::unique_ptr<CnvPath> p(new CnvPath);
  CnvBox b;
  CnvText t;
  CnvCell c;
  int paths = 0, texts = 0;
  const char* line;
  while ((line = TlcNextLine(&in)) != nullptr) {
    switch (TlcLineKind(line)) {
      case TLC_BOX:
        ASSERT_EQ(ReadB(&in, &b), 1);
        EXPECT_EQ(b.l, 0);
        EXPECT_EQ(b.r, 10);
        EXPECT_EQ(b.t, 20);
        break;
      case TLC_PATH:
        ASSERT_EQ(ReadP(&in, p.get()), 1);
        if (paths++ == 0) {
          EXPECT_EQ(p->nv, 12);
          EXPECT_EQ(p->w, -40);
          EXPECT_EQ(p->x[11], 11);
        } else {
          EXPECT_EQ(p->nv, 3);
          EXPECT_EQ(p->y[2], 6);
        }
        break;
      case TLC_TEXT:
        ASSERT_EQ(ReadT(&in, &t), 1);
        EXPECT_STREQ(t.text, texts++ == 0 ? "hello world" : "a <b> c");
        break;
      case TLC_CELL:
        ASSERT_EQ(ReadC(&in, &c), 1);
        // The placed name "sub" is read back upper-cased.
        EXPECT_STREQ(c.name, "SUB");
        EXPECT_EQ(c.o, 5);
        break;
    }
  }
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(texts, 2);
  TlcCloseRead(&in);
}

TEST(CnvTlc, PathRecordsBeyondTheBufferFailButKeepTheFileInStep) {
  WorkDir dir;
  std::string pts;
  for (int i = 0; i < 1100; ++i) pts += std::to_string(i) + " 0 " + ((i % 5 == 4) ? "\n" : "");
  // The path claims 1100 points, more than CNV_PVSIZ. Each line holds five points, and the file
  // ends with a box.
  WriteText("LONG.tlc", "<P>\n1 10 1100\n" + pts + "</P>\n<B>\n1 0 0 1 1\n</B>\n");
  static TlcIn in;
  ASSERT_EQ(TlcOpenRead(&in, "", "", "LONG"), 1);
  std::unique_ptr<CnvPath> p(new CnvPath);
  ASSERT_EQ(TlcLineKind(TlcNextLine(&in)), TLC_PATH);
  EXPECT_EQ(ReadP(&in, p.get()), 0);  // never cut short silently
  // ReadP keeps the first CNV_PVSIZ points and sets cut. It still reads through the remaining
  // point lines, so the next lines are "</P>" and then the box.
  EXPECT_EQ(p->nv, CNV_PVSIZ);
  EXPECT_EQ(p->cut, 1);
  EXPECT_EQ(p->x[CNV_PVSIZ - 1], CNV_PVSIZ - 1);
  EXPECT_EQ(TlcLineKind(TlcNextLine(&in)), TLC_OTHER);  // "</P>"
  EXPECT_EQ(TlcLineKind(TlcNextLine(&in)), TLC_BOX);
  TlcCloseRead(&in);
}

// The writers' cell walk: how names are kept and compared. Placed names
// come upper-cased from the records; the main cell "mid" is placed again as
// "MID" by LEAF, which makes a placement cycle either way: the cells it
// names show how the names were kept and compared.
TEST(CnvCells, WalkKeepsAndComparesNamesAsAsked) {
  // Kept as they stand, "mid" differs from "MID", so the walk goes mid, LEAF, MID (from MID.tlc),
  // LEAF and reports LEAF. Kept upper-cased, the top is stored as "MID" and is met again at once.
  // Compared without case, "MID" matches the stored "mid".
  struct Case {
    const char* name;
    int upper, noCase;
    const char* message;
  } cases[] = {
      {"as they stand", 0, 0, "Cell LEAF Places Itself (LEAF in MID in LEAF) ... Can't Continue"},
      {"kept upper-cased", 1, 0, "Cell MID Places Itself (MID in LEAF in MID) ... Can't Continue"},
      {"compared without case", 0, 1, "Cell mid Places Itself (mid in LEAF in mid) ... Can't Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    HostRecordInstall();
    WriteText("mid.tlc", TlcCell("MID", 2, "<C>\nLEAF\n0 0 0 0\n</C>\n"));
    WriteText("MID.tlc", TlcCell("MID", 2, "<C>\nLEAF\n0 0 0 0\n</C>\n"));
    WriteText("LEAF.tlc", TlcCell("LEAF", 1, "<C>\nMID\n0 0 0 0\n</C>\n"));
    std::unique_ptr<TlcIn> in(new TlcIn());
    CnvHdr hdr;
    CnvCell cell;
    CnvCellEntry cells[9];
    int n = 0, abort = 0;
    // The fields give the cell table, its count, a limit of 8, the reader, and the header and cell
    // buffers. Then come two empty strings, the upper, noCase and descending switches, the missing
    // and read-error message formats, and the abort flag.
    CnvCellWalk w = {cells, &n, 8, in.get(), &hdr, &cell, "", "", c.upper, c.noCase, 0,
                     "%s Missing", "Cell Read Error", &abort, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CnvCellListWalk(&w, "mid"), 0);
    EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(abort, 1);
    HostRecordRemove();
  }
}

// A cell placed inside itself, directly or through others, is refused with
// the cells named; a cell placed twice on different paths is no cycle, and
// the list is ordered by rank either way, found order kept among equals.
TEST(CnvCells, PlacementCyclesAreRefusedAndTheListOrderedByRank) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> cells;  // name, what it places
    int descending;
    const char* message;  // null: walked into order
    std::vector<std::string> order;
  } cases[] = {
      {"TOP in TOP", {{"TOP", "TOP"}}, 0, "Cell TOP Places Itself (TOP in TOP) ... Can't Continue", {}},
      {"AAA in BBB in AAA", {{"TOP", "AAA"}, {"AAA", "BBB"}, {"BBB", "AAA"}}, 0,
       "Cell AAA Places Itself (AAA in BBB in AAA) ... Can't Continue", {}},
      {"three deep", {{"TOP", "AAA"}, {"AAA", "BBB"}, {"BBB", "CCC"}, {"CCC", "AAA"}}, 0,
       "Cell AAA Places Itself (AAA in CCC in BBB in AAA) ... Can't Continue", {}},
      {"a diamond", {{"TOP", "AAA"}, {"TOP", "BBB"}, {"AAA", "CCC"}, {"BBB", "CCC"}, {"CCC", ""}}, 0, nullptr,
       {"CCC", "AAA", "BBB", "TOP"}},
      {"a diamond, descending", {{"TOP", "AAA"}, {"TOP", "BBB"}, {"AAA", "CCC"}, {"BBB", "CCC"}, {"CCC", ""}}, 1,
       nullptr, {"TOP", "AAA", "BBB", "CCC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    HostRecordInstall();
    std::map<std::string, std::string> body;
    // The map collects one placement record per pair under the placing cell's name. An empty
    // second name gives a cell that places nothing.
    for (const auto& e : c.cells) {
      std::string& b = body[e.first];
      if (e.second[0]) b += std::string("<C>\n") + e.second + "\n0 0 0 0\n</C>\n";
    }
    for (const auto& f : body)
      WriteText(f.first + ".tlc", TlcCell(f.first.c_str(), f.first == "TOP" ? 3 : f.first == "CCC" ? 1 : 2, f.second));
    std::unique_ptr<TlcIn> in(new TlcIn());
    CnvHdr hdr;
    CnvCell cell;
    CnvCellEntry cells[9];
    int n = 0, abort = 0;
    CnvCellWalk w = {cells, &n, 8, in.get(), &hdr, &cell, "", "", 1, 1, c.descending,
                     "%s Missing", "Cell Read Error", &abort, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CnvCellListWalk(&w, "TOP"), c.message ? 0 : 1);
    if (c.message) {
      EXPECT_EQ(HostRecordTexts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(HostRecordTexts().empty());
      std::vector<std::string> order;
      // Entries are read from index 1 up to n, so cells[0] is left out of the list.
      for (int i = 1; i <= n; ++i) order.push_back(cells[i].name);
      EXPECT_EQ(order, c.order);
    }
    HostRecordRemove();
  }
}

TEST(CnvCells, WalkStops) {
  struct Case {
    const char* name;
    const char* top;
    int max;
    const char* message;
  } cases[] = {
      {"missing cell", "<C>\nGONE\n0 0 0 0\n</C>\n", 8, "GONE Missing"},
      {"bad placement", "<C>\nLEAF\n0 0\n</C>\n", 8, "Cell Read Error"},
      {"name outside the folder", "<C>\n..\\LEAF\n0 0 0 0\n</C>\n", 8, "Incorrect Cell Name \"..\\LEAF\" in TOP.tlc"},
      {"too many", "<C>\nLEAF\n0 0 0 0\n</C>\n", 1, "Too Many Cells (Max 1) ... Can't Continue"},
      {"no header", nullptr, 8, "Header Record Read Error ... Can't Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    HostRecord& host = HostRecordInstall();
    WriteText("TOP.tlc", c.top ? TlcCell("TOP", 2, c.top) : std::string("<TLC>\n</TLC>\n"));
    WriteText("LEAF.tlc", TlcCell("LEAF", 1, ""));
    std::unique_ptr<TlcIn> in(new TlcIn());
    CnvHdr hdr;
    CnvCell cell;
    CnvCellEntry cells[9];
    int n = 0, abort = 0;
    CnvCellWalk w = {cells, &n, c.max, in.get(), &hdr, &cell, "", "", 0, 0, 0,
                     "%s Missing", "Cell Read Error", &abort, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CnvCellListWalk(&w, "TOP"), 0);
    EXPECT_EQ(abort, 1);
    bool said = false;
    for (const auto& m : host.messages) said = said || m.text.find(c.message) != std::string::npos;
    EXPECT_TRUE(said);
    HostRecordRemove();
  }
}

}  // namespace
