// F1 held on a button: the button's help topic and the Help command.
#include "helptopic.h"
#include "shellwin.h"
#include "trace.h"

int HelpTopicPost(int id) {
  if (!HelpTopicSet(id)) return 0;
  ShellTrace("help topic %d %s", id, HelpTopic.topic);
  if (Sw.main) PostMessageA(Sw.main, WM_COMMAND, HELP_ID, 0);
  return 1;
}
