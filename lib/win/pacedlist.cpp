#include "pacedlist.h"

#include "linelist.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum { kLists = 8 };

struct PacedList {
  HWND list = nullptr;
  DWORD filled = 0;    // when its lines were last added
  DWORD gap = PACED_LIST_MS;  // the time until the next fill
  int ever = 0;        // it was filled at least once
  std::vector<std::string> held;
};

struct PacedListState {
  PacedList lists[kLists];
};
PacedListState Paced;

PacedList* Find(HWND list) {
  for (PacedList& p : Paced.lists)
    if (p.list == list) return &p;
  return nullptr;
}

// A list box's way: one paint for the whole batch, not a line at a time.
void ListBoxAppend(HWND list, std::vector<std::string>& held) {
  int many = held.size() > 1;
  if (many) SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  // Room for the whole batch at once: a list grown a few items at a time
  // copies all it holds again and again, which long lists pay for per line.
  if (many) SendMessageA(list, LB_INITSTORAGE, (WPARAM)held.size(), 0);
  LRESULT last = -1;
  for (const std::string& s : held) {
    LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    if (i >= 0) last = i;
  }
  held.clear();
  if (last >= 0) SendMessageA(list, LB_SETTOPINDEX, (WPARAM)last, 0);
  if (many) {
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
}

// The slot of list, a free one taken (or the oldest emptied) when it has none.
PacedList& Slot(HWND list) {
  if (PacedList* p = Find(list)) return *p;
  PacedList* pick = nullptr;
  for (PacedList& p : Paced.lists) {
    if (!p.list || !IsWindow(p.list)) {
      pick = &p;
      break;
    }
  }
  if (!pick) {
    pick = &Paced.lists[0];
    for (PacedList& p : Paced.lists)
      if (p.filled < pick->filled) pick = &p;
    // Its lines go to its list before the slot is reused: none is lost.
    HWND other = pick->list;
    std::vector<std::string> lines;
    lines.swap(pick->held);
    if (!LineListAppend(other, lines)) ListBoxAppend(other, lines);
  }
  *pick = PacedList();
  pick->list = list;
  return *pick;
}

void Fill(PacedList& p, DWORD now) {
  DWORD start = GetTickCount();
  p.filled = now;
  p.ever = 1;
  if (p.held.empty()) return;
  if (!IsWindow(p.list)) {
    p.held.clear();
    return;
  }
  if (LineListAppend(p.list, p.held)) {
    p.held.clear();
  } else {
    ListBoxAppend(p.list, p.held);
  }
  // A fill paints the list and its scroll bar (a list box's at once), some
  // milliseconds under Wine whatever the batch, more on a busy machine: the
  // next batch waits ten times that, so that painting takes no more than a
  // tenth of a run; but a second at most, as one slow paint must not leave
  // the list standing still.
  DWORD cost = GetTickCount() - start;
  p.gap = cost * 10;
  if (p.gap < (DWORD)PACED_LIST_MS) p.gap = PACED_LIST_MS;
  if (p.gap > (DWORD)PACED_LIST_GAP_MAX) p.gap = PACED_LIST_GAP_MAX;
}

int Due(const PacedList& p, DWORD now) { return !p.ever || now - p.filled >= p.gap; }

}  // namespace

void PacedListAdd(HWND list, const char* text) {
  if (!list) return;
  PacedList& p = Slot(list);
  p.held.emplace_back(text ? text : "");
  DWORD now = GetTickCount();
  if (Due(p, now)) Fill(p, now);
}

void PacedListsFill(int due) {
  DWORD now = GetTickCount();
  for (PacedList& p : Paced.lists) {
    if (!p.list || p.held.empty()) continue;
    if (due && !Due(p, now)) continue;
    Fill(p, now);
  }
}

void PacedListClear(HWND list) {
  if (PacedList* p = Find(list)) *p = PacedList();
  if (list) SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

int PacedListHeld(HWND list) {
  PacedList* p = Find(list);
  return p ? (int)p->held.size() : 0;
}

void SatItemText(HWND dialog, int id, const char* text) {
  if (dialog) SatControlText(GetDlgItem(dialog, id), text);
}

void SatControlText(HWND item, const char* text) {
  if (!item) return;
  if (!text) text = "";
  char now[1024];
  // A text as long as the buffer or longer is set whatever it shows.
  int n = GetWindowTextA(item, now, (int)sizeof now);
  if (n >= 0 && (size_t)n + 1 < sizeof now && strcmp(now, text) == 0) return;
  SetWindowTextA(item, text);
}
