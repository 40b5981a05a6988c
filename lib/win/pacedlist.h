// A list box that a run adds a line to for every note it makes. Under Wine
// each LB_ADDSTRING and each scroll repaints the list at once, some
// milliseconds a line, so a converter giving a note per path spent most of
// its run painting. Lines are held here and added together, the list
// painted at most once in PACED_LIST_MS; every line is kept, in order.
#ifndef QUIL_LIB_WIN_PACEDLIST_H
#define QUIL_LIB_WIN_PACEDLIST_H

#include <windows.h>

enum { PACED_LIST_MS = 50 };

// text goes to the end of list and is scrolled into view: now when the list
// was last filled PACED_LIST_MS ago or more, else with the next fill.
void PacedListAdd(HWND list, const char* text);

// Every held line of every list added now (due 0), or only of the lists
// last filled PACED_LIST_MS ago or more (due 1). Message boxes and pauses a
// person sees fill the lists first, so what stands behind them is whole.
void PacedListsFill(int due = 0);

// LB_RESETCONTENT on list, the lines it held dropped with it.
void PacedListClear(HWND list);

// Test seam: how many lines are held for list.
int PacedListHeld(HWND list);

#endif
