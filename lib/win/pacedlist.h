// The lines and texts a run shows as it goes, every program's. A run may
// make a note for every path it writes, tens of thousands, and a list
// painted for each would cost the run more than its work: lines are held
// here and handed to the list together (a line list takes a batch in one
// step; a plain list box gets them one by one behind one repaint), the list
// painted at most once in PACED_LIST_MS; every line is kept, in order. And
// a status text set only when it changed.
#ifndef QUIL_LIB_WIN_PACEDLIST_H
#define QUIL_LIB_WIN_PACEDLIST_H

#include <windows.h>

enum { PACED_LIST_MS = 50, PACED_LIST_GAP_MAX = 1000 };

// text goes to the end of list and is scrolled into view: now when the list
// was last filled PACED_LIST_MS ago or more (longer after a fill that took
// long), else with the next fill.
void PacedListAdd(HWND list, const char* text);

// Every held line of every list added now (due 0), or only of the lists
// whose next fill is due (due 1). Message boxes and pauses a
// person sees fill the lists first, so what stands behind them is whole.
void PacedListsFill(int due = 0);

// LB_RESETCONTENT on list, the lines it held dropped with it.
void PacedListClear(HWND list);

// Test seam: how many lines are held for list.
int PacedListHeld(HWND list);

// Sets a control's text only when it differs from what the control shows:
// under Wine each set is a paint and several requests to the server, and a
// run's lines mostly repeat (the cell, the check) from one area to the next.
void SatItemText(HWND dialog, int id, const char* text);
// The same for a control whose handle the caller keeps: finding a dialog's
// control by its id is one more request to the server under Wine.
void SatControlText(HWND item, const char* text);

#endif
