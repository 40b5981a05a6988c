// Prints the editor's help-topic table, one "id topic" line a row, for the
// check that the compiled help has a page and anchor for every topic.
#include <cstdio>

#include "helptopic.h"

int main() {
  for (const HelpTopicRow& r : HelpTopicTable) printf("%d %s\n", r.id, r.topic);
  return 0;
}
