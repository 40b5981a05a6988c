// The Print button: the shell's print runs once and the point command that
// waited starts again; without the shell's print the button says so.
#include "cmdfixture.h"

#include <algorithm>

namespace {

int gPrints = 0;
void CountPrint() { ++gPrints; }

struct PrintCmd : CmdFixture {
  void SetUp() override {
    CmdFixture::SetUp();
    gPrints = 0;
  }
  void TearDown() override {
    CmdShell.print = nullptr;
    CmdFixture::TearDown();
  }
};

TEST_F(PrintCmd, PrintRunsTheShellsPrintAndGetStartsAgain) {
  struct Case {
    void (*hook)();
    int prints;
    const char* pane;
  } cases[] = {{CountPrint, 1, nullptr}, {nullptr, 0, "Print is not available in this Edition"}};
  for (const Case& c : cases) {
    CmdShell.print = c.hook;
    gPrints = 0;
    panes.clear();
    CmdStart(st, 0, 0);
    CmdPoint(st, 0, 0);
    ASSERT_EQ(View.step, 2);
    CmdStart(st, CmdIndexByName("Print"), 0);
    CmdPump(st);
    EXPECT_EQ(gPrints, c.prints);
    EXPECT_EQ(st.current, 0);  // Get again, from its first point
    EXPECT_EQ(View.step, 1);
    if (c.pane) {
      EXPECT_NE(std::find(panes.begin(), panes.end(), std::string(c.pane)), panes.end());
    }
    EXPECT_TRUE(rec->messages.empty());
  }
  // A line may not print: nothing runs.
  CmdShell.print = CountPrint;
  gPrints = 0;
  st.keyLine = 1;
  EXPECT_EQ(Cmd(st, "Print"), 0);
  EXPECT_EQ(gPrints, 0);
}

}  // namespace
