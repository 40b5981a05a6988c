// The list a run writes its lines to. Under Wine a list box's line is a
// round trip through the window layer and a heap block of its own, so a run
// of 20,000 notes spent tens of milliseconds adding them and as many again
// freeing them when its dialog closed. This control keeps its lines in one
// block and paints only those in view. It answers the list box's own
// requests (LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN,
// LB_RESETCONTENT, LB_SETTOPINDEX, LB_GETTOPINDEX, LB_SETCURSEL,
// LB_GETCURSEL, LB_GETITEMHEIGHT, LB_SETHORIZONTALEXTENT, LB_INITSTORAGE), from this
// process and from others, so
// whatever reads a list reads this one the same way.
#ifndef QUIL_LIB_WIN_LINELIST_H
#define QUIL_LIB_WIN_LINELIST_H

#include <windows.h>

#include <string>
#include <vector>

// The class a dialog template names for such a list.
#define LINE_LIST_CLASS "QuilLines"

// Registers the class once a process; a dialog naming it cannot be made
// before. FALSE when it could not be registered.
BOOL LineListRegister();

// Adds lines at the end of a line list and brings the last into view, in
// one step: a line a message costs a microsecond or more under Wine even to
// a window of the same thread. FALSE, nothing done, when list is not a line
// list of this process.
BOOL LineListAppend(HWND list, const std::vector<std::string>& lines);

#endif
