/*
 * Tests QFile as the owner of a FILE*. QFileOpen refuses write modes. A file opened with GateFopen
 * is put in place only by a successful QFileClose, and a handle dropped without that close leaves
 * the earlier file untouched. Moving and releasing hand the stream on, and QFileClose returns 0
 * when buffered data fails to land.
 */
#include "qfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "outgate.h"
#include "temp_folder.h"

TEST(QFile, ClosesOnScopeExitAndHandsOn) {
  TempFolder dir;
  std::string path = (dir.dir / "a.txt").string();
  // QFileOpen reads only: files are written through the output gate.
  EXPECT_FALSE(QFileOpen(path.c_str(), "w"));
  EXPECT_FALSE(QFileOpen(path.c_str(), "r+"));
  {
    QFile f(GateFopen(path.c_str(), "w", GATE_FILE));
    ASSERT_TRUE(f);
    fputs("abc", f.get());
    EXPECT_EQ(QFileClose(&f), 1);  // a clean close puts it in place
  }
  {
    QFile f(GateFopen(path.c_str(), "w", GATE_FILE));
    ASSERT_TRUE(f);
    fputs("given up", f.get());
  }  // given up at scope exit: the earlier file stays
  FILE* in = fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buf[16] = {};
  ASSERT_NE(fgets(buf, sizeof buf, in), nullptr);
  EXPECT_STREQ(buf, "abc");
  fclose(in);

  // Moving empties the source. After release the handle owns nothing, so the raw stream is closed
  // by hand.
  QFile g = QFileOpen(path.c_str(), "r");
  QFile h(std::move(g));
  EXPECT_FALSE(g);
  FILE* raw = h.release();
  EXPECT_FALSE(h);
  EXPECT_EQ(fclose(raw), 0);
}

TEST(QFile, ExplicitCloseReportsWriteErrors) {
  QFile none;
  // An empty handle has nothing to flush, so closing it counts as success.
  EXPECT_EQ(QFileClose(&none), 1);
  EXPECT_FALSE(QFile(GateFopen("/nonexistent-dir/x", "w", GATE_FILE)));
#ifdef __linux__
  // /dev/full opens fine, but flushing to it fails, so the error surfaces only at the close.
  QFile full(fopen("/dev/full", "w"));
  ASSERT_TRUE(full);
  fputs("data that cannot land", full.get());
  EXPECT_EQ(QFileClose(&full), 0);
  EXPECT_FALSE(full);
  TempFolder dir;
  std::string path = (dir.dir / "b.txt").string();
  GateTestFault("b.txt", GATE_FAULT_FULL);
  QFile gated(GateFopen(path.c_str(), "w", GATE_FILE));
  ASSERT_TRUE(gated);
  fputs("data that cannot land", gated.get());
  EXPECT_EQ(QFileClose(&gated), 0);
  // Clear the injected fault so later gated opens behave normally.
  GateTestFault(nullptr, 0);
  EXPECT_EQ(fopen(path.c_str(), "r"), nullptr);  // nothing put in place
#endif
}
