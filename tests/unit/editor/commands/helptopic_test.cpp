/*
 * Checks the table that maps button ids to help topics: HelpTopicOf looks an id up, and
 * HelpTopicSet copies a found row's topic into HelpTopic.topic and returns 1, or returns 0 and
 * leaves it.
 */
#include "helptopic.h"

#include "cmdtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class HelpTopics : public ::testing::Test {
 protected:
  // Each test starts from an empty topic, whatever an earlier test left.
  void SetUp() override { HelpTopic.topic[0] = '\0'; }
};

// Every command button opens its own name's topic, except the four pans,
// which share one; a button's topic is the first row of its id.
TEST_F(HelpTopics, EveryCommandHasItsNameAsTopic) {
  for (int i = 0; i < CMD_COUNT; ++i) {
    const CmdEntry& e = CmdTable[i];
    const char* t = HelpTopicOf(e.id);
    ASSERT_NE(t, nullptr) << e.name;
    // Ids 22 through 25 are the four pans sharing the Pan topic.
    bool pan = e.id >= 22 && e.id <= 25;
    EXPECT_STREQ(t, pan ? "Pan" : e.name) << e.id;
  }
}

TEST_F(HelpTopics, ButtonsBeyondTheCommands) {
  struct Case {
    int id;
    const char* topic;
  } cases[] = {
      {10, ""},          {0, ""},         {112, "Copy"},    {202, "Show"},      {115, "Show"},
      {700, "Toggles"},  {710, "Toggles"}, {200, "Scale"},  {201, "Clone"},     {203, "Remove"},
      {204, "ReName"},   {205, "ReSize"}, {206, "ReRank"},  {207, "ReLayer"},   {208, "Organize"},
      {300, "Import_Export"}, {301, "Import_Export"}, {14, "Import_Export"}, {15, "Import_Export"},
      {13, "Sys"},       {18, "Save"},    {19, "Load"},     {21, "List"},       {16, "Undo"},
      {17, "Undo"},      {11, "Run"},     {20, "Recall"},   {22, "Pan"},
  };
  for (const Case& c : cases) {
    const char* t = HelpTopicOf(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_STREQ(t, c.topic) << c.id;
  }
}

TEST_F(HelpTopics, TableShape) {
  EXPECT_EQ(HelpTopicTable[0].id, 10);
  EXPECT_STREQ(HelpTopicTable[0].topic, "");
  int copies = 0;
  for (const HelpTopicRow& r : HelpTopicTable) {
    ASSERT_NE(r.topic, nullptr);
    // Shorter than HELP_TOPIC_SIZE leaves room for the terminator once copied into
    // HelpTopic.topic.
    EXPECT_LT(strlen(r.topic), (size_t)HELP_TOPIC_SIZE);
    if (r.id == 112) ++copies;
  }
  // Exactly two rows carry id 112.
  EXPECT_EQ(copies, 2);
}

TEST_F(HelpTopics, SetKeepsTheTopicOnlyWhenFound) {
  EXPECT_EQ(HelpTopicSet(128), 1);
  EXPECT_STREQ(HelpTopic.topic, "Grid");
  // An id without a row posts nothing and leaves the topic.
  for (int id : {1, 99, 209, 711, 2019, -1}) {
    EXPECT_EQ(HelpTopicSet(id), 0) << id;
    EXPECT_STREQ(HelpTopic.topic, "Grid");
  }
  // Id 10 has a row whose topic is empty, so it returns 1 and clears the topic, unlike an id with
  // no row.
  EXPECT_EQ(HelpTopicSet(10), 1);
  EXPECT_STREQ(HelpTopic.topic, "");
}

}  // namespace
