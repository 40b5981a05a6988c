#include "tlcline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Source {
  std::string text;
  std::unique_ptr<TlcLineIn> in{new TlcLineIn};
  explicit Source(std::string t, int tlcMode = 1) : text(std::move(t)) {
    TlcLineOpenMem(in.get(), text.data(), text.size(), tlcMode);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    while (const char* l = TlcLineGet(in.get())) out.push_back(l);
    return out;
  }
};

// A scratch file for the file reader, removed with the test.
struct Scratch {
  char path[32] = "/tmp/tlcline_XXXXXX";
  Scratch() {
    int fd = mkstemp(path);
    if (fd < 0)
      path[0] = 0;
    else
      close(fd);
  }
  ~Scratch() {
    if (path[0]) remove(path);
  }
  // The file holding text, opened in the mode: 1 opened.
  int Open(TlcLineIn* in, const std::string& text, int tlcMode) {
    FILE* f = path[0] ? fopen(path, "wb") : nullptr;
    if (!f) return 0;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return TlcLineOpenFile(in, path, tlcMode);
  }
  // The file, holding a line that starts k bytes before the end of the
  // first chunk (a filler line before it, "end" after it), opened in the
  // mode: 1 opened.
  int OpenStraddling(TlcLineIn* in, const std::string& line, size_t k, int tlcMode) {
    std::string text(TLC_CHUNK - k - 1, 'f');
    text += "\n" + line + "\nend\n";
    FILE* f = path[0] ? fopen(path, "wb") : nullptr;
    if (!f) return 0;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return TlcLineOpenFile(in, path, tlcMode);
  }
};

TEST(TlcLine, LinesAreTidiedAndLongLinesCutNotSplit) {
  std::string longLine(300, 'a');
  Source s("  <B>  \r\n\tx y\t\n" + longLine + "Z\nlast\xff\x01");
  auto lines = s.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "<B>");
  EXPECT_EQ(lines[1], "x y");
  EXPECT_EQ(lines[2], std::string(TLC_LINE_MAX, 'a'));  // the rest is dropped, not a new line
  EXPECT_EQ(lines[3], "last");

  Source crf("  name  \n", 0);  // other readers keep leading blanks
  EXPECT_EQ(crf.Lines(), std::vector<std::string>{"  name"});
}

TEST(TlcLine, EmptySourceAndTrailingNewline) {
  EXPECT_TRUE(Source("").Lines().empty());
  EXPECT_EQ(Source("a\n").Lines(), std::vector<std::string>{"a"});
  EXPECT_EQ(Source("\n\n").Lines(), (std::vector<std::string>{"", ""}));
}

TEST(TlcLine, FileSourceReadsAcrossChunks) {
  Scratch scratch;
  FILE* f = scratch.path[0] ? fopen(scratch.path, "wb") : nullptr;
  ASSERT_NE(f, nullptr);
  // Lines of varying length so that some straddle the chunk boundary.
  std::vector<std::string> want;
  size_t bytes = 0;
  for (int i = 0; bytes < 3 * TLC_CHUNK; ++i) {
    std::string l = std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x');
    want.push_back(l);
    fprintf(f, "%s\r\n", l.c_str());
    bytes += l.size() + 2;
  }
  fclose(f);
  std::unique_ptr<TlcLineIn> in(new TlcLineIn);
  ASSERT_EQ(TlcLineOpenFile(in.get(), scratch.path, 1), 1);
  std::vector<std::string> got;
  while (const char* l = TlcLineGet(in.get())) got.push_back(l);
  EXPECT_EQ(TlcLineClose(in.get()), 0);
  EXPECT_EQ(got, want);
  EXPECT_EQ(TlcLineOpenFile(in.get(), "/nonexistent/x.tlc", 1), 0);
}

// A line is kept the same wherever it stands: whole in the bytes at hand,
// or split across two chunks of a file. What is kept: the first maxChars
// bytes, up to a NUL byte, without trailing characters outside '!'..'~' and,
// for TLC readers, without leading blanks and tabs.
TEST(TlcLine, ALineReadsTheSameWhereverItStands) {
  auto model = [](const std::string& raw, int tlcMode) {
    std::string s = raw.substr(0, TLC_LINE_MAX);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && !(s.back() >= '!' && s.back() <= '~')) s.pop_back();
    if (tlcMode) s.erase(0, s.find_first_not_of(" \t") == std::string::npos ? s.size() : s.find_first_not_of(" \t"));
    return s;
  };
  const std::string lines[] = {
      " \t<B> \r",
      std::string("ab \0cd", 6),
      std::string("\0  x", 4),
      std::string(300, ' ') + "x",
      "  " + std::string(300, 'a'),
      std::string(TLC_LINE_MAX - 1, 'b') + " \t",
      "\xff\x01 x \x7f",
      "",
  };
  Scratch scratch;
  for (const std::string& line : lines) {
    for (int tlcMode : {0, 1}) {
      std::string want = model(line, tlcMode);
      EXPECT_EQ(Source(line + "\n", tlcMode).Lines(), std::vector<std::string>{want});
      // The line starts k bytes before the end of the first chunk.
      for (size_t k : {size_t{1}, size_t{2}, line.size() / 2 + 1, line.size(), line.size() + 1}) {
        if (k < 1 || k > TLC_CHUNK - 1) continue;
        std::unique_ptr<TlcLineIn> in(new TlcLineIn);
        ASSERT_EQ(scratch.OpenStraddling(in.get(), line, k, tlcMode), 1);
        std::vector<std::string> got;
        while (const char* l = TlcLineGet(in.get())) got.push_back(l);
        TlcLineClose(in.get());
        ASSERT_EQ(got.size(), 3u) << k;
        EXPECT_EQ(got[1], want) << "line of " << line.size() << " bytes at " << k << " mode " << tlcMode;
        EXPECT_EQ(got[2], "end");
      }
    }
  }
}

// Lines of numbers and tags are mostly read where they stand in the bytes at
// hand, a word at a time; what is read must be what the tidied line gives,
// wherever the line stands: alone at the end of the bytes, with plenty
// after it, or across two chunks of a file.
TEST(TlcLine, NumberAndTagLinesReadTheSameWhereverTheyStand) {
  auto tidied = [](const std::string& raw) {
    std::string s = raw.substr(0, TLC_LINE_MAX);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && !(s.back() >= '!' && s.back() <= '~')) s.pop_back();
    size_t from = s.find_first_not_of(" \t");
    return from == std::string::npos ? std::string() : s.substr(from);
  };
  const std::string lines[] = {
      "1 0 0 80 80",
      "12 99900 -99900 +99980 99980\r",
      "\t 7\t-8  9 10 11 \t",
      "1 2 3 4 5 garbage after the fields",
      "1 2 3 4",                                   // too few
      "1 2 3 4 5x",                                // a field ended by another character
      "1 2\r3 4 5",                              // a CR inside
      std::string("1 2 3\0 4 5", 11),            // cut at the NUL
      std::string("1 2 3 4 5\0 6", 13),
      "12345678 123456789 1234567890123456 12345678901234567 1",
      "-12345678 +1 -0 00000001 99999999",
      "1 2 3 4 123456789",
      "1234567 1234567 1234567 1234567",           // 31 bytes
      "12345678 1234567 1234567 1234567",          // 32
      "1 2 3 4 5 \r",
      "123456789012345678 1 1 1 1",                // 18 digits
      "99999999999999999999999999999 1 2 3 4",     // saturates
      "00000000000000000000000000042 -0 +0 -00 7",
      "- 1 2 3 4",
      "1 2 3 4 --5",
      "1 2 3 4 5-",
      "1\xfa" "9 2 3 4 5",
      "\xff" "9 1 2 3 4 5",
      "<B>",
      "</B>",
      "=B",
      std::string("<\0>", 3),
      std::string("</\0>", 4),
      "< >",
      "<B> ",
      std::string(TLC_LINE_MAX - 4, ' ') + "1 2 3 4 5",   // the fields run past the cut
      std::string(TLC_LINE_MAX - 10, ' ') + "1 2 3 4 5",  // the last one ends at it
      "",
  };
  Scratch scratch;
  for (const std::string& line : lines) {
    const std::string want = tidied(line);
    int64_t wantV[5] = {};
    const int wantOk = TlcTagOf(want.c_str()) == TLC_TAG_NONE && TlcParseInts(want.c_str(), wantV, 5) == 5;
    std::vector<std::string> texts = {line + "\n", line + "\n" + std::string(100, '9') + "\nend\n"};
    for (const std::string& text : texts) {
      Source ints(text);
      int64_t v[5] = {};
      ASSERT_EQ(TlcReadInts(ints.in.get(), v, 5), wantOk) << "[" << line << "]";
      if (wantOk) {
        for (int k = 0; k < 5; ++k) EXPECT_EQ(v[k], wantV[k]) << line << " field " << k;
      }
      if (!wantOk && TlcTagOf(want.c_str()) != TLC_TAG_NONE) {
        EXPECT_STREQ(TlcLineGet(ints.in.get()), want.c_str());
      }
      if (text.size() > line.size() + 1) {
        EXPECT_EQ(TlcLineGet(ints.in.get()), std::string(100, '9')) << line;
      }

      Source spans(text);
      const char* s = nullptr;
      size_t n = 0;
      ASSERT_EQ(TlcLineSpan(spans.in.get(), &s, &n), 1);
      EXPECT_EQ(std::string(s, n), want) << line;
      EXPECT_EQ(TlcTagOfSpan(s, n), TlcTagOf(want.c_str())) << line;
      TlcLineUngetSpan(spans.in.get(), s, n);
      EXPECT_EQ(TlcLineGet(spans.in.get()), want);
    }
    // Across chunks: the line starts k bytes before the end of the first.
    for (size_t k : {size_t{1}, size_t{3}, line.size() / 2 + 1, line.size() + 1}) {
      std::unique_ptr<TlcLineIn> in(new TlcLineIn);
      ASSERT_EQ(scratch.OpenStraddling(in.get(), line, k, 1), 1) << line << " at " << k;
      ASSERT_NE(TlcLineGet(in.get()), nullptr);
      int64_t v[5] = {};
      EXPECT_EQ(TlcReadInts(in.get(), v, 5), wantOk) << line << " at " << k;
      if (wantOk) {
        EXPECT_EQ(v[4], wantV[4]) << line << " at " << k;
      }
      if (!wantOk && TlcTagOf(want.c_str()) != TLC_TAG_NONE) TlcLineGet(in.get());
      EXPECT_STREQ(TlcLineGet(in.get()), "end") << line << " at " << k;
      TlcLineClose(in.get());
    }
  }
}

TEST(TlcLine, TagsMatchTheWholeLineOnly) {
  struct Case {
    const char* line;
    int open, close;
  } cases[] = {
      {"<B>", 'B', 0}, {"=B", 'B', 0}, {"<L>", 'L', 0}, {"=R", 'R', 0}, {"<T>", 'T', 0},
      {"=C", 'C', 0}, {"</B>", 0, 'B'}, {"</TLC>", 0, 0}, {"<TLC>", 0, 0}, {"<B> x", 0, 0},
      {"=Cx", 0, 0},  {"<b>", 0, 0},   {"=X", 0, 0},    {"", 0, 0},      {"<B", 0, 0},
      {"= C", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TlcTagOf(c.line), c.open) << c.line;
    EXPECT_EQ(TlcCloseTagOf(c.line), c.close) << c.line;
  }
}

TEST(TlcLine, IntegerFieldsParseInto64BitsWithoutOverflow) {
  struct Case {
    const char* s;
    int n;  // fields parsed of 5
    int64_t first;
  } cases[] = {
      {"1 -2 +3\t4  5", 5, 1},
      {"  7", 1, 7},
      {"2147483648 0", 2, INT64_C(2147483648)},
      {"-2147483649", 1, INT64_C(-2147483649)},
      {"99999999999999999999999999999 1", 2, INT64_C(1) << 58},  // saturates, then fails range checks
      {"12abc 3", 0, 0},
      {"1.5", 0, 0},
      {"-", 0, 0},
      {"", 0, 0},
      {"4 x 5", 1, 4},
  };
  for (const Case& c : cases) {
    int64_t v[5] = {};
    EXPECT_EQ(TlcParseInts(c.s, v, 5), c.n) << c.s;
    if (c.n) {
      EXPECT_EQ(v[0], c.first) << c.s;
    }
  }
  double d = 0;
  EXPECT_NE(TlcNextDouble(" 1000 ", &d), nullptr);
  EXPECT_EQ(d, 1000.0);
  EXPECT_NE(TlcNextDouble("2.5e3", &d), nullptr);
  EXPECT_EQ(d, 2500.0);
  for (const char* bad : {"", "inf", "nan", "0x10", "1e999", "abc", "1.0x"}) EXPECT_EQ(TlcNextDouble(bad, &d), nullptr) << bad;
}

TEST(TlcLine, DataLinesGiveBackARecordOpeningSoItIsNotLost) {
  Source s("1 2\n<B>\n1 2 3 4 5\n");
  int64_t v[3];
  EXPECT_EQ(TlcReadInts(s.in.get(), v, 3), 0);  // too few fields
  EXPECT_EQ(TlcReadInts(s.in.get(), v, 1), 0);  // a record opens here
  EXPECT_STREQ(TlcLineGet(s.in.get()), "<B>");
  EXPECT_EQ(TlcReadInts(s.in.get(), v, 3), 1);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(TlcReadInts(s.in.get(), v, 1), 0);  // end
}

// A file's lines are handed out where they stand in its chunk: a line
// given back must come again as it was, not as whatever the line buffer
// last held, from a file as from memory, next to a chunk's end or not.
TEST(TlcLine, ALineGivenBackComesAgainFromEitherSource) {
  const std::string text = "first\n  second \r\n<B>\n1 2 3\nlast\n";
  Scratch scratch;
  for (size_t k : {size_t{0}, size_t{3}, size_t{9}}) {
    for (int file : {0, 1}) {
      // k > 0: the text starts k bytes before the end of the first chunk.
      std::string all = k ? std::string(TLC_CHUNK - k - 1, 'f') + "\n" + text : text;
      std::unique_ptr<TlcLineIn> in(new TlcLineIn);
      if (file)
        ASSERT_EQ(scratch.Open(in.get(), all, 1), 1);
      else
        TlcLineOpenMem(in.get(), all.data(), all.size(), 1);
      if (k) TlcLineGet(in.get());  // the filler
      const std::string where = (file ? "file" : "memory") + std::string(" at ") + std::to_string(k);
      EXPECT_STREQ(TlcLineGet(in.get()), "first") << where;
      EXPECT_STREQ(TlcLineGet(in.get()), "second") << where;
      TlcLineUnget(in.get());
      EXPECT_STREQ(TlcLineGet(in.get()), "second") << where;
      TlcLineUnget(in.get());
      const char* s = nullptr;
      size_t n = 0;
      ASSERT_EQ(TlcLineSpan(in.get(), &s, &n), 1) << where;
      EXPECT_EQ(std::string(s, n), "second") << where;
      int64_t v[3];
      EXPECT_EQ(TlcReadInts(in.get(), v, 1), 0) << where;  // "<B>" opens a record: given back
      EXPECT_STREQ(TlcLineGet(in.get()), "<B>") << where;
      EXPECT_EQ(TlcReadInts(in.get(), v, 3), 1) << where;
      EXPECT_EQ(v[2], 3) << where;
      EXPECT_STREQ(TlcLineGet(in.get()), "last") << where;
      EXPECT_EQ(TlcLineGet(in.get()), nullptr) << where;
      TlcLineClose(in.get());
    }
  }
}

// A rewound source reads as one opened afresh: the same lines, the same
// verdict on the file being whole, and its line settings kept; a closed
// source can't be rewound.
TEST(TlcLine, ARewoundSourceReadsAgainFromItsStart) {
  const std::string cell = "<TLC>\n<H>\nCELL\n7.0.91\n7.0.91\n1000\num\n01/01/26\n10:00:00\n1 0 0 10 10\n"
                           "1 0 0 0\n</H>\n<B>\n1 0 0 10 10\n</B>\n" +
                           std::string(300, 'w') + "\n</TLC>\n";
  const std::string cut = cell.substr(0, cell.size() - 7);
  struct Case {
    const char* what;
    std::string text;
    int file, readFirst, maxChars;
  } cases[] = {
      {"whole cell file, read to its end first", cell, 1, 100, TLC_LINE_MAX},
      {"whole cell file, two lines read first", cell, 1, 2, TLC_LINE_MAX},
      {"cut cell file", cut, 1, 100, TLC_LINE_MAX},
      {"long lines kept longer", cell, 1, 100, TLC_LINE_LIMIT},
      {"memory, read to its end first", cell, 0, 100, TLC_LINE_MAX},
      {"memory, cut", cut, 0, 3, TLC_LINE_MAX},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    auto open = [&](TlcLineIn* in) {
      if (c.file) return scratch.Open(in, c.text, 1);
      TlcLineOpenMem(in, c.text.data(), c.text.size(), 1);
      return 1;
    };
    auto readAll = [](TlcLineIn* in) {
      std::vector<std::string> got;
      while (const char* l = TlcLineGet(in)) got.push_back(l);
      return got;
    };
    std::unique_ptr<TlcLineIn> fresh(new TlcLineIn), in(new TlcLineIn);
    ASSERT_EQ(open(fresh.get()), 1) << c.what;
    fresh->maxChars = c.maxChars;
    const std::vector<std::string> want = readAll(fresh.get());
    const int wantWhole = TlcLineWhole(fresh.get());
    TlcLineClose(fresh.get());
    ASSERT_EQ(open(in.get()), 1) << c.what;
    in->maxChars = c.maxChars;
    for (int i = 0; i < c.readFirst && TlcLineGet(in.get()); ++i) {
    }
    ASSERT_EQ(TlcLineRewind(in.get()), 1) << c.what;
    EXPECT_EQ(in->lineNo, 0) << c.what;
    EXPECT_EQ(readAll(in.get()), want) << c.what;
    EXPECT_EQ(TlcLineWhole(in.get()), wantWhole) << c.what;
    EXPECT_EQ(TlcLineClose(in.get()), 0) << c.what;
    EXPECT_EQ(TlcLineRewind(in.get()), 0) << c.what;
  }
}

// Passing over lines to the next opening of one kind stops where reading
// every line would: at each line that, tidied, is that opening (either
// form), whatever holds the tag's letter elsewhere, a line cut short or
// by a NUL, or a chunk's end falling anywhere; the line after it reads
// on as ever.
TEST(TlcLine, SkippingToAnOpeningStopsWhereReadingEveryLineWould) {
  const std::string lines[] = {
      "<B>", "1 0 0 10 10", "</B>", "<C>", "SUB", "0 5 5", "</C>", "CELLS C", "  <C>  \r", "=C", "\t=C", "<C",
      "C>", "x <C>", std::string(300, ' ') + "<C>", "<C>" + std::string(300, ' '), std::string("<C\0>", 4),
      std::string("<C>\0x", 5), "<c>", "<B>", "=B", "</C>", "<T>", "CC", "<C>", "last",
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  // What reading every line gives: each opening, and the line after it.
  std::vector<std::string> want;
  {
    Source all(text);
    while (const char* l = TlcLineGet(all.in.get())) {
      if (TlcTagOf(l) != TLC_TAG_C) continue;
      const char* next = TlcLineGet(all.in.get());
      want.push_back(next ? next : "(end)");
    }
  }
  ASSERT_EQ(want.size(), 6u);  // "=C" right after "  <C>" is that one's next line
  auto skipping = [](TlcLineIn* in) {
    std::vector<std::string> got;
    while (TlcLineSkipTo(in, TLC_TAG_C)) {
      const char* next = TlcLineGet(in);
      got.push_back(next ? next : "(end)");
    }
    return got;
  };
  {
    Source mem(text);
    EXPECT_EQ(skipping(mem.in.get()), want) << "memory";
    Source other(text);
    EXPECT_EQ(TlcLineSkipTo(other.in.get(), 'x'), 0) << "no such record";
  }
  Scratch scratch;
  for (size_t k = 1; k < text.size() + 2; ++k) {
    std::unique_ptr<TlcLineIn> in(new TlcLineIn);
    ASSERT_EQ(scratch.OpenStraddling(in.get(), text.substr(0, text.size() - 1), k, 1), 1);
    EXPECT_EQ(skipping(in.get()), want) << "the text starting " << k << " bytes before the chunk's end";
    TlcLineClose(in.get());
  }
}

TEST(TlcLine, PointsSpreadOverLinesReadTheSame) {
  const char* layouts[] = {
      "0 0 10 0 10 10 0 10 5 5 \n1 1 \n",
      "0 0\n10 0\n10 10\n0 10\n5 5\n1 1\n",
      "0 0 10 0\n\n10 10 0 10 5 5 1 1 \n</P>\n",
      "0 0 10 0 10 10 0 10 5 5 1 1 99 99\n",  // what follows the last pair is ignored
  };
  for (const char* text : layouts) {
    Source s(text);
    int32_t x[6], y[6];
    ASSERT_EQ(TlcReadPoints(s.in.get(), 6, 6, x, y, TLC_COORD_MAX), 1) << text;
    EXPECT_EQ(x[1], 10);
    EXPECT_EQ(y[2], 10);
    EXPECT_EQ(x[5], 1);
  }
}

TEST(TlcLine, PointFaults) {
  struct Case {
    const char* text;
    int64_t nv;
  } cases[] = {
      {"0 0 10\n0 5 5\n", 3},         // a pair split over two lines
      {"0 0 10 0\n", 3},              // end of file
      {"0 0\n<B>\n1 1\n", 2},         // a record opens
      {"0 536870913\n", 1},           // beyond +-2^29
      {"0 0 x 1\n", 2},               // not a number
  };
  for (const Case& c : cases) {
    Source s(c.text);
    int32_t x[4], y[4];
    EXPECT_EQ(TlcReadPoints(s.in.get(), c.nv, 4, x, y, TLC_COORD_MAX), 0) << c.text;
  }
  // Pairs beyond what is kept are still read and checked.
  Source s("1 1 2 2 3 3 4 4\n5 5\n");
  int32_t x[2] = {}, y[2] = {};
  EXPECT_EQ(TlcReadPoints(s.in.get(), 5, 2, x, y, TLC_COORD_MAX), 1);
  EXPECT_EQ(x[1], 2);
  EXPECT_EQ(TlcLineGet(s.in.get()), nullptr);
}

TEST(TlcLine, TextOfLine) {
  struct Case {
    const char* line;
    int max;
    const char* text;
  } cases[] = {
      {"<![CDATA[VDD]]>", 80, "VDD"},
      {"<![CDATA[]]>", 80, ""},
      {"<![CDATA[a]]>b]]>", 80, "a]]>b"},
      {"<![CDATA[open", 80, "<![CDATA[open"},
      {"=C", 80, "=C"},
      {"plain text", 5, "plain"},
      {"<![CDATA[0123456789]]>", 4, "0123"},
  };
  for (const Case& c : cases) {
    char out[81];
    TlcTextOfLine(c.line, out, c.max);
    EXPECT_STREQ(out, c.text) << c.line;
  }
}

TEST(TlcLine, CopyCutAndTidy) {
  char out[5];
  TlcCopyCut(out, "abcdefg", 4, 1);
  EXPECT_STREQ(out, "ABCD");
  TlcCopyCut(out, nullptr, 4, 0);
  EXPECT_STREQ(out, "");
  char s[] = " \t x \x7f\x80";
  EXPECT_STREQ(TlcTidy(s, 1), "x");
}

}  // namespace

namespace {

std::string Header(const char* form, int nb, int np, int nc) {
  std::string open = std::string(form) == "new" ? "<H>\n" : "=H\n";
  std::string close = std::string(form) == "new" ? "</H>\n" : "";
  return open + "CELL\n7.0.91\n7.0.91\n1000\num\n01/01/26\n00:00:00\n2 0 0 10 10\n" + std::to_string(nb) + " " +
         std::to_string(np) + " 9 " + std::to_string(nc) + "\n" + close;
}

const char kProlog[] = "<?xml version=\"1.0\"?>\n<TLC>\n";
const char kNewRecords[] =
    "<C>\nSUB\n0 100 200 0\n</C>\n<B>\n1 0 0 10 10\n</B>\n<P>\n2 4 3\n0 0 10 0 10 10 \n</P>\n"
    "<T>\n3 15 2 0\n5 5\n<![CDATA[AB]]>\n</T>\n";
const char kOldRecords[] = "=C\nSUB\n0 100 200 0\n=B\n1 0 0 10 10\n=P\n2 4 3\n0 0 10 0 10 10\n=T\n3 15 2 0\n5 5\nAB\n";

// Reads a source to its end as the record readers do (their fast paths
// for number lines included) or line by line: whether it was whole.
int WholeAfter(const std::string& text, bool parsed) {
  Source s(text);
  if (!parsed) {
    s.Lines();
  } else {
    while (const char* line = TlcLineGet(s.in.get())) {
      int tag = TlcTagOf(line);
      int64_t v[5];
      if (tag == TLC_TAG_H) {
        for (int i = 0; i < 7 && TlcReadDataLine(s.in.get()); ++i) {
        }
        TlcReadInts(s.in.get(), v, 5);
        TlcReadInts(s.in.get(), v, 4);
      } else if (tag == TLC_TAG_B) {
        TlcReadInts(s.in.get(), v, 5);
      }
    }
  }
  return TlcLineWhole(s.in.get());
}

}  // namespace

// A cell file cut where a full disk or an interrupted copy cuts it reads
// like a shorter whole one: only its closing line or its header's counts
// tell.
TEST(TlcLine, WholeFilesAreToldFromCutOnes) {
  const std::string whole = kProlog + Header("new", 1, 2, 1) + kNewRecords + "</TLC>\n";
  const std::string old = Header("old", 1, 2, 1) + kOldRecords;
  struct Case {
    const char* what;
    std::string text;
    int whole;
  } cases[] = {
      {"new form", whole, 1},
      {"new form without its closing line", whole.substr(0, whole.size() - 7), 0},
      {"new form, 8 boxes counted, 1 there", kProlog + Header("new", 8, 2, 1) + kNewRecords + "</TLC>\n", 0},
      {"new form, an instance counted and none there",
       kProlog + Header("new", 1, 2, 2) + kNewRecords + "</TLC>\n", 0},
      {"new form, header written last", kProlog + std::string(kNewRecords) + Header("new", 1, 2, 1) + "</TLC>\n", 1},
      {"new form without a header", kProlog + std::string(kNewRecords) + "</TLC>\n", 1},
      {"records copied in after the closing line", whole + kNewRecords + "</TLC>\n", 1},
      {"records copied in, cut before their closing line", whole + kNewRecords, 0},
      {"a header ending before its counts", kProlog + std::string("<H>\nCELL\n7.0.91\n</H>\n") + kNewRecords + "</TLC>\n",
       0},
      {"the prolog alone", kProlog, 0},
      {"empty", "", 0},
      {"no cell file at all", "hello\nworld\n", 0},
      {"old form", old, 1},
      {"old form cut at a record boundary", old.substr(0, old.find("=T")), 0},
      {"old form without a header", kOldRecords, 0},
      {"old form, header written last", kOldRecords + Header("old", 1, 2, 1), 1},
      {"old form cut before a header written last", kOldRecords, 0},
      {"old form counting fewer than it holds", Header("old", 0, 1, 0) + kOldRecords, 1},
      {"old form ending in a text that reads like an opening",
       Header("old", 1, 2, 1) + std::string(kOldRecords).substr(0, std::string(kOldRecords).find("AB\n")) + "=C\n", 1},
      {"old form cut in its last path's points", Header("old", 1, 2, 1) + "=C\nSUB\n0 100 200 0\n=B\n1 0 0 10 10\n"
       "=T\n3 15 2 0\n5 5\nAB\n=P\n2 4 3\n0 0 10 0\n", 0},
      // Cut inside the last number of the last line: "-4000" read as
      // "-400" looks whole but for the line break it lacks.
      {"old form cut in its last number", Header("old", 1, 2, 1) + "=C\nSUB\n0 100 200 0\n=B\n1 0 0 10 10\n"
       "=T\n3 15 2 0\n5 5\nAB\n=P\n2 4 3\n0 0 10 0 10 -400", 0},
      {"old form cut in its last box", Header("old", 1, 2, 1) + kOldRecords + "=B\n1 0 0 10 1", 0},
      {"old form cut in a header written last", kOldRecords + Header("old", 1, 2, 1).substr(0, Header("old", 1, 2, 1).size() - 1), 0},
      {"old form cut in its last text", Header("old", 1, 2, 1) + kOldRecords + "=T\n3 15 2 0\n5 5\nVD", 0},
      {"old form ending with a line break of CR LF", Header("old", 1, 2, 1) + kOldRecords + "=B\r\n1 0 0 10 10\r\n", 1},
      {"old form ending in blanks after its line break", Header("old", 1, 2, 1) + kOldRecords + "  \t", 1},
      {"tags without a prolog, cut in the last number",
       Header("new", 1, 2, 1) + "<C>\nSUB\n0 100 200 0\n</C>\n<T>\n3 15 2 0\n5 5\n<![CDATA[AB]]>\n</T>\n"
       "<B>\n1 0 0 10 10\n</B>\n<P>\n2 4 3\n0 0 10 0 10 -400", 0},
      {"new form ending without a line break after its closing line", whole.substr(0, whole.size() - 1), 1},
      {"new form cut in its last number", whole.substr(0, whole.find("10 10 \n</P>") + 4), 0},
  };
  for (const Case& c : cases)
    for (bool parsed : {false, true}) EXPECT_EQ(WholeAfter(c.text, parsed), c.whole) << c.what << " parsed " << parsed;
}
