// The run lists' paced fill under Wine, into line lists and into plain list
// boxes: every line a run adds must be in its list, in order, with the last
// in view, also when more lists are fed than the fill keeps slots for (a
// slot taken over hands its held lines to its list first). And a line list
// answers the list box's requests as a list box would, wild sizes included.
//
//   LINELISTCHECK.EXE prints "lists ok", exit 0; else what differed, exit 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "linelist.h"
#include "pacedlist.h"

namespace {

int gBad = 0;

void Bad(const char* what, int list, long a, long b) {
  printf("%s: list %d: %ld against %ld\n", what, list, a, b);
  gBad = 1;
}

std::string Expected(int list, int line) {
  char s[64];
  snprintf(s, sizeof s, "list %d line %d", list, line);
  std::string t = s;
  // Some lines empty, some longer than any buffer of 256.
  if (line % 97 == 5) t.clear();
  if (line % 211 == 7) t.append(600, 'x');
  return t;
}

HWND MakeList(HWND parent, int lineList, int id) {
  return CreateWindowExA(0, lineList ? LINE_LIST_CLASS : "LISTBOX", "",
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | (lineList ? 0 : LBS_NOINTEGRALHEIGHT), 0,
                         id * 10, 300, 120, parent, (HMENU)(INT_PTR)(100 + id), GetModuleHandleA(nullptr), nullptr);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Every line of list i as added, the last line in view.
void CheckList(HWND list, int i, int lines) {
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  if (n != lines) {
    Bad("line count", i, (long)n, lines);
    return;
  }
  std::vector<char> buf;
  for (int k = 0; k < lines; ++k) {
    std::string want = Expected(i, k);
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, (WPARAM)k, 0);
    if (len != (LRESULT)want.size()) {
      Bad("line length", i, (long)len, (long)want.size());
      return;
    }
    buf.assign((size_t)len + 1, '\0');
    SendMessageA(list, LB_GETTEXT, (WPARAM)k, (LPARAM)buf.data());
    if (want != buf.data()) {
      Bad("line text", i, k, k);
      return;
    }
  }
  RECT r;
  GetClientRect(list, &r);
  LRESULT h = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  long room = h > 0 ? (long)((r.bottom - r.top) / h) : 1;
  // The last line in view: shown from count - room (a list box may show
  // one line more when its last is partly cut).
  if (lines > room && (top + room < lines || top > lines - room + 1)) Bad("first line shown", i, (long)top, lines - room);
}

// Lists fed together as a run's lists are, line lists and list boxes
// mixed, lines added in bursts with pauses so that some batches go while
// others are held; with more lists than the fill keeps slots for, a slot is
// taken over while its list still holds lines not yet shown.
void Numbered(HWND parent, int lists, int lines) {
  std::vector<HWND> w;
  for (int i = 0; i < lists; ++i) w.push_back(MakeList(parent, i % 2 == 0, i));
  for (int k = 0; k < lines; ++k) {
    for (int i = 0; i < lists; ++i) PacedListAdd(w[(size_t)i], Expected(i, k).c_str());
    if (k % 700 == 699) {
      Sleep(60);
      Pump();
    }
  }
  PacedListsFill();
  Pump();
  for (int i = 0; i < lists; ++i) CheckList(w[(size_t)i], i, lines);
  for (HWND h : w) {
    PacedListClear(h);
    if (SendMessageA(h, LB_GETCOUNT, 0, 0) != 0) Bad("cleared list not empty", 0, 1, 0);
    DestroyWindow(h);
  }
}

// A line list's answers to requests that may come from any process.
void Requests(HWND parent) {
  HWND l = MakeList(parent, 1, 20);
  struct {
    const char* what;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    int ok;  // 1: must not be LB_ERR; 0: must be LB_ERR
  } cases[] = {
      {"storage, wild line count", LB_INITSTORAGE, (WPARAM)-1, 0, 1},
      {"storage, wild byte count", LB_INITSTORAGE, 10, (LPARAM)-1, 1},
      {"storage, both wild", LB_INITSTORAGE, (WPARAM)0x7fffffff, (LPARAM)0x7fffffff, 1},
      {"length past the end", LB_GETTEXTLEN, 0, 0, 0},
      {"top past the end", LB_SETTOPINDEX, 5, 0, 0},
      {"selection past the end", LB_SETCURSEL, 5, 0, 0},
      {"add a line", LB_ADDSTRING, 0, (LPARAM) "one", 1},
      {"add a null text", LB_ADDSTRING, 0, 0, 1},
      {"length of the first", LB_GETTEXTLEN, 0, 0, 1},
      {"length before the start", LB_GETTEXTLEN, (WPARAM)-1, 0, 0},
      {"top on the last", LB_SETTOPINDEX, 1, 0, 1},
  };
  for (const auto& c : cases) {
    LRESULT r = SendMessageA(l, c.msg, c.wp, c.lp);
    if ((r != LB_ERR) != (c.ok != 0)) {
      printf("%s: answered %ld\n", c.what, (long)r);
      gBad = 1;
    }
  }
  if (SendMessageA(l, LB_GETCOUNT, 0, 0) != 2) Bad("lines after the requests", 20, (long)SendMessageA(l, LB_GETCOUNT, 0, 0), 2);
  char buf[16] = "?";
  SendMessageA(l, LB_GETTEXT, 1, (LPARAM)buf);
  if (buf[0] != '\0') Bad("a null text's line not empty", 20, buf[0], 0);
  DestroyWindow(l);
}

}  // namespace

int main() {
  if (!LineListRegister()) {
    printf("class not registered\n");
    return 1;
  }
  HWND parent = CreateWindowExA(0, "STATIC", "lists", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!parent) {
    printf("no window\n");
    return 1;
  }
  Numbered(parent, 1, 20001);
  Numbered(parent, 2, 2500);
  Numbered(parent, 11, 1500);
  Requests(parent);
  DestroyWindow(parent);
  if (gBad) return 1;
  printf("lists ok\n");
  return 0;
}
