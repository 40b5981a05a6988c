// Text files in large blocks (lib/textfile.h): every "\n" becomes the line
// end asked for, across the writer's pieces and long prints, and the file
// goes through the output gate whole.
#include "textfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "file_text.h"
#include "outgate.h"
#include "temp_folder.h"

namespace {

struct TextFileTest : ::testing::Test {
  void TearDown() override { TextFileReset(); }
};

// What TextPut, TextPuts and TextPrintf leave in a stream.
std::string Written(int crlf, void (*write)(FILE*)) {
  TextLineEnds(crlf);
  FILE* f = tmpfile();
  write(f);
  std::string out;
  rewind(f);
  int c;
  while ((c = fgetc(f)) != EOF) out += (char)c;
  fclose(f);
  return out;
}

std::string Lines(const std::string& text, const char* end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += end;
    else out += c;
  }
  return out;
}

}  // namespace

TEST_F(TextFileTest, LineEndsAsAsked) {
  // A long line of marks and line ends, its ends on both sides of the
  // writer's 4096-byte pieces.
  static std::string longText;
  longText.clear();
  for (int i = 0; i < 3000; i++) longText += i % 7 == 0 ? "\n" : "ab";
  static const std::string printed = std::string(1500, 'x') + "\n7\n";
  static const std::string wide = "a\n" + std::string(9000, 'y') + "\n\nz";
  struct Case {
    const char* name;
    void (*write)(FILE*);
    std::string text;
  } cases[] = {
      {"empty", [](FILE* f) { EXPECT_EQ(TextPut(f, "", 0), 1); }, ""},
      {"no line end", [](FILE* f) { EXPECT_EQ(TextPuts(f, "tlyr 9"), 1); }, "tlyr 9"},
      {"lines and an empty one", [](FILE* f) { TextPuts(f, "a\n\nb\n"); }, "a\n\nb\n"},
      {"a CR of the text stays", [](FILE* f) { TextPuts(f, "a\r\n"); }, "a\r\n"},
      {"long, across pieces", [](FILE* f) { TextPut(f, longText.data(), longText.size()); }, longText},
      {"a line wider than two pieces", [](FILE* f) { TextPut(f, wide.data(), wide.size()); }, wide},
      {"lines, one a call",
       [](FILE* f) {
         EXPECT_EQ(TextLine(f, "a"), 1);
         TextLine(f, "");
         TextLine(f, nullptr);
         TextLine(f, "b\nc");
         TextLine(f, wide.c_str());
       },
       "a\n\n\nb\nc\n" + wide + "\n"},
      {"print longer than its line buffer",
       [](FILE* f) { EXPECT_EQ(TextPrintf(f, "%s\n%d\n", std::string(1500, 'x').c_str(), 7), 1503); }, printed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(0, c.write), c.text);
    EXPECT_EQ(Written(1, c.write), Lines(c.text, "\r\n"));
  }
}

TEST_F(TextFileTest, ThroughTheGateWhole) {
  TempFolder dir;
  std::string path = (dir.dir / "TOP.cir").string();
  GateReset();
  TextLineEnds(1);
  QFile f(TextFopen(path.c_str(), GATE_REPORT));
  ASSERT_TRUE(f);
  TextPuts(f.get(), "* title\n");
  TextPrintf(f.get(), "M%d a b\n", 1);
  EXPECT_EQ(QFileClose(&f), 1);
  EXPECT_EQ(FileText(path), "* title\r\nM1 a b\r\n");
  EXPECT_EQ(TextPuts(nullptr, "x"), 0);
  // The gate's names hold: no report over a drawing's file.
  EXPECT_EQ(TextFopen((dir.dir / "TOP.tlc").string().c_str(), GATE_REPORT), nullptr);
  GateReset();
}

// A log kept across runs: appended after the earlier content byte for byte
// (line ends and all), a new file when there is none, and a run given up
// leaves the earlier log as it was.
TEST_F(TextFileTest, AppendedAfterTheEarlierContent) {
  TempFolder dir;
  std::string path = (dir.dir / "run.log").string();
  GateReset();
  TextLineEnds(1);
  struct Case {
    const char* name;
    int append;
    int drop;
    std::string expect;
  } cases[] = {
      {"first run makes the file", 1, 0, "one\r\n"},
      {"second run goes on after it", 1, 0, "one\r\none\r\n"},
      {"a run given up keeps it", 1, 1, "one\r\none\r\n"},
      {"written anew", 0, 0, "one\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile t = TextOpen(path.c_str(), GATE_REPORT, c.append);
    ASSERT_TRUE(t);
    EXPECT_EQ(TextPrintf(t, "%s\n", "one"), 4);
    if (c.drop) TextDrop(&t);
    EXPECT_EQ(TextClose(&t), 1);
    EXPECT_FALSE(t);
    EXPECT_EQ(FileText(path), c.expect);
  }
  // Earlier content without CRs stays as it was: nothing is rewritten.
  {
    FILE* raw = fopen(path.c_str(), "wb");
    fputs("lf only\n", raw);
    fclose(raw);
  }
  TextFile t = TextOpen(path.c_str(), GATE_REPORT, 1);
  TextPuts(t, "next\n");
  EXPECT_EQ(TextClose(&t), 1);
  EXPECT_EQ(FileText(path), "lf only\nnext\r\n");
  GateReset();
}
