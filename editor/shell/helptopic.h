// The help topic of a button: F1 held while a button is pressed opens the
// command help page at that button's topic instead of acting. The table
// maps the ids of the command panels, the tool strip, the bottom bar and
// System Mode to the topic names of the help page.
#ifndef QUIL_EDITOR_SHELL_HELPTOPIC_H
#define QUIL_EDITOR_SHELL_HELPTOPIC_H

enum { HELP_TOPICS = 113, HELP_TOPIC_SIZE = 32, HELP_ID = 10 };

struct HelpTopicRow {
  const char* topic;
  int id;
};
extern const HelpTopicRow HelpTopicTable[HELP_TOPICS];

struct HelpTopicState {
  char topic[HELP_TOPIC_SIZE];  // what the next Help opens; "" the page itself
};
// Global: the one pending topic, set by a button and read by Help.
extern HelpTopicState HelpTopic;

// The topic of id (the first row that matches), or null when none does.
const char* HelpTopicOf(int id);
// Looks id up; when found its topic becomes the pending one: 1, else 0
// (the pending topic is left as it was). The window then posts Help.
int HelpTopicSet(int id);

#endif
