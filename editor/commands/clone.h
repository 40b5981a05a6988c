// Clone: a new, empty drawing folder that starts with the current drawing's
// setup (the main setup file, or every setup file), an empty cell reference
// list and, when asked, a desktop shortcut that starts the editor in it. It
// never copies cells. The shortcut is the program's to make.
#ifndef QUIL_EDITOR_COMMANDS_CLONE_H
#define QUIL_EDITOR_COMMANDS_CLONE_H

struct CloneParams {
  const char* folder;     // as typed or browsed
  int allSetups;          // "Clone All Setups"
  const char* iconTitle;  // "" or null: no shortcut
  int wineMode;
  // Makes the desktop shortcut "<title>.lnk" for the clone folder; says its
  // own failures. Null: none is made.
  void (*shortcut)(const char* title, const char* folder);
};

// Runs in the current drawing folder: 1 done (also when the shortcut failed
// or the folder was a drawing folder already), 0 refused, cancelled or the
// folder could not be made. The copy of QUIL7.USF carries quilrunning=0.
int SysClone(const CloneParams& p);

// The clone folder as it is made: tidied like every path of the library
// (lower case, the drive letter and each character after a backslash upper
// case, a backslash after a bare drive), without a trailing separator; ""
// when it does not fit.
void CloneFolderOf(char* out, int size, const char* typed);

#endif
