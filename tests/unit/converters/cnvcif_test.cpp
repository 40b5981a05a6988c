/*
 * Tests the CIF text readers and writers. CifGetInt and CifGetName pull numbers and names from a
 * command held in a CifSrc that CifSrcSet points at a std::string buffer. CifLayerTextRead and
 * CifLayerFileRead collect layer rows from comments into a CifLayerRow table. Text quoted by
 * CifTextQuote is found again by CifExtensionEnd and read back by CifQuotedRead. Each case builds
 * its own source over its own string, so no state passes between cases.
 */
#include "cnvcif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "convtest.h"

namespace {

TEST(CifTokens, NamesAndNumbers) {
  // Each command: what the readers take from it, in order.
  struct Case {
    const char* text;
    // With 1 a '-' makes the number negative, and in "1-2;" it negates the whole digit run, giving
    // -12; with 0 the second case reads "-5" as 5. Other characters inside a number are skipped
    // ("12abc34" gives 1234), and a value too large is held at 1 << 62.
    int sign;
    std::vector<long long> numbers;
  } cases[] = {
      {"B 10 4 -5 0;", 1, {10, 4, -5, 0}},
      {"B 10 4 -5 0;", 0, {10, 4, 5, 0}},
      {"T100,-200;", 1, {100, -200}},
      {"1-2;", 1, {-12}},
      {"12abc34 5;", 1, {1234, 5}},
      {"99999999999999999999999 1;", 1, {1LL << 62, 1}},
      {";", 1, {}},
  };
  for (const Case& c : cases) {
    CifSrc s;
    std::string t = c.text;
    CifSrcSet(&s, t.data(), t.size());
    // B and T commands begin with a letter that is read off first, so that CifGetInt starts at the
    // numbers.
    if (t[0] == 'B' || t[0] == 'T') CifGetChar(&s);
    std::vector<long long> got;
    int64_t v;
    while (CifGetInt(&s, &v, c.sign)) got.push_back(v);
    EXPECT_EQ(got, c.numbers) << c.text;
    // Every case ends in ';', so once the numbers are read the source must report nothing left to
    // read.
    EXPECT_FALSE(CifMore(&s)) << c.text;
  }
}

// A number stops at a letter. "2T" gives 2, and the next CifGetChar reports CIF_UPPER with 'T' in
// s.ch, so the letter is not lost.
TEST(CifTokens, NumberLeavesTheNextLetter) {
  std::string t = "C 2T 100 0;";
  CifSrc s;
  CifSrcSet(&s, t.data(), t.size());
  CifGetChar(&s);
  int64_t v;
  ASSERT_TRUE(CifGetInt(&s, &v, 1));
  EXPECT_EQ(v, 2);
  EXPECT_EQ(CifGetChar(&s), CIF_UPPER);
  EXPECT_EQ(s.ch, 'T');
}

TEST(CifTokens, Names) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {" CMF;", "CMF"},
      {" c-M(f)F X;", "MF"},
      {" L10D1 ;", "L10D1"},
      {" ;", ""},
      {" ABCDEFGHIJKLMNOPQRSTUVWXYZ;", "ABCDEFGHIJKLMNO"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    CifSrc s;
    CifSrcSet(&s, t.data(), t.size());
    char name[16];
    CifGetName(&s, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.text;
  }
}

TEST(CifLayerFile, Rows) {
  struct Case {
    const char* text;
    int strict;
    std::vector<std::string> rows;  // "layer name"
  } cases[] = {
      {"(LAYER 1 CIF= CMF);\n(LAYER 2 CIF=CPG);", 0, {"1 CMF", "2 CPG"}},
      {"(LAYER 3 cif= CAA);", 0, {"3 CAA"}},
      {"(LAYER 3 cif= CAA);", 1, {}},
      {"(layer 3 CIF= CAA);", 0, {}},
      {"(CIF file of TOP);\n(LAYER 10 CIF= L10D1);\nDS#1 1/10;\nL L10D1;", 1, {"10 L10D1"}},
      {"LAYER 1 CIF= CMF;", 0, {}},          // not a comment
      {"(LAYER 0 CIF= A);(LAYER 257 CIF= B);(LAYER 5 CIF= );", 0, {}},
      {"(XLAYER 4 junk CIF= NAME1234567890ABCDEF);", 1, {"4 NAME1234567890A"}},
      {"(LAYER 1 CIF= A);(LAYER 1 CIF= B)", 0, {"1 A", "1 B"}},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    CifLayerRow rows[4];
    // more starts at -1, so the check that it is 0 shows the reader sets it even when no row
    // overflows.
    int more = -1;
    int n = CifLayerTextRead(t.data(), t.size(), rows, 4, c.strict, &more);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(std::to_string(rows[i].tlc) + " " + rows[i].name);
    EXPECT_EQ(got, c.rows) << c.text;
    EXPECT_EQ(more, 0) << c.text;
  }
}

TEST(CifLayerFile, RowsPastTheTableAreCounted) {
  WorkDir dir;
  std::string t;
  // Rows 1 to 260 get layers 2..256, then 1, then 2..5. The table keeps the first CIF_LAYERROWS
  // rows in file order, so row 255 holds "N256", and more counts the 4 rows left over.
  for (int i = 1; i <= 260; ++i) t += "(LAYER " + std::to_string(1 + i % 256) + " CIF= N" + std::to_string(i) + ");\n";
  WriteText("many.cif", t);
  static CifLayerRow rows[CIF_LAYERROWS];
  int more = 0;
  EXPECT_EQ(CifLayerFileRead("many.cif", rows, CIF_LAYERROWS, 1, &more), CIF_LAYERROWS);
  EXPECT_EQ(more, 4);
  EXPECT_STREQ(rows[255].name, "N256");
  EXPECT_EQ(CifLayerFileRead("missing.cif", rows, CIF_LAYERROWS, 1, &more), 0);
}

}  // namespace

namespace {

// Every text comes back from its quoted form as it was; a buffer too small
// cuts the text but still closes the quote.
TEST(CifTextQuote, ReadsBackAsWritten) {
  const char* texts[] = {"PLAIN", "A B", "say \"hi\"", "x;y", "it's", "'", "\"", "a\\b c", "\\", "", "tab\tin",
                         "(x) ;", "\xe9t\xe9"};
  for (int semiEscape : {0, 1}) {
    for (const char* t : texts) {
      char q[200];
      CifTextQuote(t, q, sizeof q, semiEscape);
      // Escaped, a ';' is no byte of the command at all.
      EXPECT_EQ(semiEscape && q[0] == '"' && strchr(q, ';') != nullptr, false) << t;
      std::string field = std::string(q) + " 1 2;";
      const unsigned char* d = (const unsigned char*)field.data();
      // Whatever the quoted text holds, the command's end must fall on the final ';', so a quote
      // or ';' inside the text never ends it early.
      size_t end = CifExtensionEnd(d, field.size(), 0);
      EXPECT_EQ(end, field.size() - 1) << t;
      if (q[0] != '"') {
        EXPECT_STREQ(q, t);  // plain: as it always was written
        continue;
      }
      char back[200];
      size_t e = 0;
      ASSERT_TRUE(CifQuotedRead(d, field.size(), 0, back, sizeof back, &e)) << t;
      EXPECT_STREQ(back, t);
      EXPECT_EQ(field.substr(e), " 1 2;") << t;
    }
  }
  // Six bytes fit only the opening quote, "a ", the closing quote and the terminator. The escaped
  // quote before b does not fit whole, so it is dropped rather than split.
  char small[6];
  CifTextQuote("a \"b\" c", small, sizeof small, 0);
  EXPECT_STREQ(small, "\"a \"");  // an escape is never split
}

}  // namespace
