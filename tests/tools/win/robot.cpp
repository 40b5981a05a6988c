// Test robot for end-to-end tests under Wine. One action per run; it prints
// what it saw and exits 0 on success, 1 on failure or timeout, 2 on misuse.
//
//   ROBOT wait-class CLASS [ms]          wait for a top-level window of a class
//   ROBOT gone-class CLASS [ms]          wait until no window of the class exists
//   ROBOT title CLASS                    print the window's title
//   ROBOT copydata CLASS TEXT            WM_COPYDATA as the rule checker sends it
//   ROBOT copydata-raw CLASS TEXT N      WM_COPYDATA with cbData = N
//   ROBOT command CLASS ID               post WM_COMMAND id
//   ROBOT chars CLASS TEXT               post WM_CHAR for each character
//   ROBOT key CLASS VK                   post WM_KEYDOWN and WM_KEYUP of a virtual key
//   ROBOT syskey CLASS VK                Alt+key typed on the keyboard (the window is
//                                        brought to the front first)
//   ROBOT post CLASS MSG WPARAM LPARAM   post any message (numbers, 0x.. allowed)
//   ROBOT close CLASS                    post WM_CLOSE
//   ROBOT children CLASS                 print the texts of the window's child windows
//   ROBOT dialogs                        list dialog boxes: caption and texts
//   ROBOT wait-dialog CAPTION [ms]       wait for a dialog box of that caption
//   ROBOT dialog-text CAPTION            print a dialog box's texts
//   ROBOT dialog-origin CAPTION          print a shown dialog box's client top-left screen
//                                        point and client width and height
//   ROBOT press CAPTION BUTTON [ms]      press the button with that text ('&' ignored); returns once taken (2 s at most)
//   ROBOT click CAPTION BUTTON [ms]      click it (BM_CLICK: check boxes and radio buttons change)
//   ROBOT buttons CAPTION                 print each button: id, text, enabled/disabled, shown/hidden
//   ROBOT controls CAPTION                the same for every control, its class after the id
//   ROBOT esc-hold MS                     hold Esc down for MS milliseconds (async key state)
//   ROBOT key-hold VK MS                  hold any key down for MS milliseconds (Ctrl: 0x11)
//   ROBOT key-state VK                    "down" or "up": the key as every program reads it now
//   ROBOT hold MS                         stay on the desktop MS milliseconds, doing nothing
//   ROBOT list-pick CAPTION ID INDEX      select a list box entry and double-click it
//   ROBOT set-text CAPTION ID TEXT       set the text of the control with that id
//   ROBOT fill CAPTION LABEL TEXT...     set the edit boxes that follow the control reading
//                                        LABEL ('&' ignored, line breaks as blanks), one TEXT
//                                        each, in the dialog's order: as a user fills a field
//                                        by its label (a group's label fills the group's boxes)
//   ROBOT box-click CAPTION ID           click the control with that id (BM_CLICK, as click does)
//   ROBOT get-text CAPTION ID            print the text of the control with that id
//   ROBOT state CAPTION ID               print the control's state: enabled/disabled, shown/hidden
//   ROBOT ctl-text CLASS ID              text of a control anywhere inside the window
//                                        (a visible one first)
//   ROBOT ctl-check CLASS ID             check state (0, 1, 2) of such a button
//   ROBOT click-id CLASS ID              click a button anywhere inside the window
//                                        (a visible one first)
//   ROBOT tree CLASS                     list the window's visible descendants
//   ROBOT cut-off CLASS                  list those not wholly inside its client area
//   ROBOT resize CLASS W H               give the window this outer size
//   ROBOT client CLASS                   print the client area's width and height
//   ROBOT origin CLASS                   print the client area's top-left screen point
//   ROBOT cursor-pos X Y                 put the mouse pointer at a screen point
//   ROBOT mouse CLASS X Y                post WM_MOUSEMOVE at a client point
//   ROBOT rclick CLASS X Y               post a right button press at a client point
//   ROBOT lclick CLASS X Y               a left click at a client point: the mouse moves
//                                        there first, as a user's hand would
//   ROBOT front CLASS                    make the window the foreground window
//   ROBOT clip-save FILE                 save the clipboard's bitmap as a BMP file; prints
//                                        its width and height
//   ROBOT clip-formats                   print the clipboard formats a program can ask for,
//                                        those the system makes from others included
//   ROBOT list-lines CAPTION ID          print every line of a list box (or a combo
//                                        box's list), one a line
//   ROBOT list-view CAPTION ID           print a list's line count, its first line shown, how
//                                        many lines it has room for, and "read" when every
//                                        line could be read ("unreadable" if not)
//   ROBOT run-lists                      the same for every run list shown, a line each after
//                                        its dialog's caption, a tab and its id
//   ROBOT go CLASS ID CAPTION TEXT [ms]  a whole run in one robot: wait for the window, post
//                                        command ID, answer each message box of CAPTION with
//                                        OK until one holding TEXT is answered, then wait
//                                        until the window is gone (a run that closes itself)
//   ROBOT go-close CLASS ID CAPTION TEXT [ms]  the same, the window closed once answered
//                                        (an ID of the form char:N posts the character N
//                                        instead: char:1 is Ctrl+A; steps split at '/' run
//                                        in turn, ok:CAPTION waiting for a dialog of that
//                                        caption and pressing its OK: 13/ok:Layer Map Setup/14)
//   ROBOT up-close CLASS [ms]            wait for the window, close it, wait until it is gone
//                                        (a start-up timed as a run of go is)
//   The three print what they saw, each line with the milliseconds since the
//   robot began: the window, every box (its text), the end.
//
// Options before the action narrow every look-up of a dialog by its caption,
// for windows that share a caption with the message boxes over them:
//   -has ID      only dialogs holding a control of that id
//   -lacks ID    only dialogs without one
// List lines are read as wide characters and printed as UTF-8, so a list
// filled with wide text reads whole.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kDefaultWaitMs = 10000;

// The narrowing options: a dialog must hold (or lack) a control of an id.
struct Narrow {
  int has = 0, hasId = 0;
  int lacks = 0, lacksId = 0;
};
Narrow Want;

int WaitMs(int argc, char** argv, int index) {
  return argc > index ? atoi(argv[index]) : kDefaultWaitMs;
}

HWND FindClass(const char* cls) { return FindWindowA(cls, nullptr); }

HWND WaitClass(const char* cls, int ms) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND w = FindClass(cls);
    if (w) return w;
    if ((int)(GetTickCount() - start) > ms) return nullptr;
    Sleep(50);
  }
}

std::string Utf8(const wchar_t* text) {
  char out[8192];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  if (n <= 0) return std::string();
  out[sizeof out - 1] = '\0';
  return out;
}

std::string WindowText(HWND w) {
  char buf[4096];
  // WM_GETTEXT reaches controls of other processes, GetWindowText does not.
  LRESULT n = SendMessageA(w, WM_GETTEXT, sizeof buf, (LPARAM)buf);
  if (n < 0) n = 0;
  buf[n < (LRESULT)sizeof buf ? n : (LRESULT)sizeof buf - 1] = '\0';
  return buf;
}

// One line of a list box. Asked for as wide text: the narrow request to a
// list of another process that holds wide text gives its first letter only.
// A combo box's list is read with its own messages.
bool IsCombo(HWND w) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  return _stricmp(cls, "ComboBox") == 0;
}

LRESULT ListCount(HWND list) { return SendMessageW(list, IsCombo(list) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0); }

int ListLine(HWND list, int index, std::string* out) {
  wchar_t buf[1024];
  bool combo = IsCombo(list);
  LRESULT len = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)index, 0);
  if (len == LB_ERR || len < 0 || len >= (LRESULT)(sizeof buf / sizeof buf[0])) return 0;
  LRESULT n = SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)index, (LPARAM)buf);
  if (n == LB_ERR || n < 0) return 0;
  buf[n <= len ? n : len] = L'\0';
  *out = Utf8(buf);
  return 1;
}

// A list's line count, the first line it shows, how many it has room for,
// and whether every line could be read: whether a run's last line was left
// in view and the list reads whole.
void ListViewPrint(HWND list) {
  RECT r;
  GetClientRect(list, &r);
  LRESULT h = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  int n = (int)ListCount(list), read = 1;
  for (int i = 0; i < n && read; ++i) {
    std::string text;
    read = ListLine(list, i, &text);
  }
  printf("%d %d %d %s\n", n, (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0),
         h > 0 ? (int)((r.bottom - r.top) / h) : -1, read ? "read" : "unreadable");
}

BOOL CALLBACK RunListEnum(HWND w, LPARAM lp) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (strcmp(cls, "QuilLines") == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

std::string StripAmp(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}

struct DialogSearch {
  const char* caption;
  std::vector<HWND> found;
};

BOOL CALLBACK DialogEnum(HWND w, LPARAM lp) {
  DialogSearch* s = reinterpret_cast<DialogSearch*>(lp);
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  if (strcmp(cls, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
  if (s->caption && WindowText(w) != s->caption) return TRUE;
  if (Want.has && !GetDlgItem(w, Want.hasId)) return TRUE;
  if (Want.lacks && GetDlgItem(w, Want.lacksId)) return TRUE;
  s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> Dialogs(const char* caption) {
  DialogSearch s{caption, {}};
  EnumWindows(DialogEnum, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitDialog(const char* caption, int ms) {
  DWORD start = GetTickCount();
  for (;;) {
    std::vector<HWND> d = Dialogs(caption);
    if (!d.empty()) return d[0];
    if ((int)(GetTickCount() - start) > ms) return nullptr;
    Sleep(50);
  }
}

BOOL CALLBACK ChildPrint(HWND w, LPARAM) {
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  std::string text = WindowText(w);
  if (!text.empty()) printf("  [%s %d] %s\n", cls, GetDlgCtrlID(w), text.c_str());
  return TRUE;
}

void DialogPrint(HWND d) {
  printf("dialog: %s\n", WindowText(d).c_str());
  EnumChildWindows(d, ChildPrint, 0);
}

struct ButtonSearch {
  std::string text;
  HWND found;
};

BOOL CALLBACK ButtonEnum(HWND w, LPARAM lp) {
  ButtonSearch* s = reinterpret_cast<ButtonSearch*>(lp);
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  if (_stricmp(cls, "Button") == 0 && StripAmp(WindowText(w)) == s->text) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The button of that text ('&' ignored) in the first dialog of the caption
// that has one (a message box can share its dialog's caption); *dialog
// becomes the dialog that holds it.
HWND DialogButton(const char* caption, const char* text, HWND* dialog) {
  for (HWND d : Dialogs(caption)) {
    ButtonSearch s{StripAmp(text), nullptr};
    EnumChildWindows(d, ButtonEnum, reinterpret_cast<LPARAM>(&s));
    if (s.found) {
      *dialog = d;
      return s.found;
    }
  }
  return nullptr;
}

// A label as a user reads it: no '&', every run of blanks and line breaks
// one blank.
std::string Shown(const std::string& s) {
  std::string out;
  for (char c : StripAmp(s)) {
    bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

BOOL CALLBACK ChildGather(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

// The edit boxes after the control reading LABEL in dialog D, as many as
// wanted; empty when the label is not there or too few boxes follow.
std::vector<HWND> FieldsAfter(HWND d, const std::string& label, size_t wanted) {
  std::vector<HWND> all, out;
  EnumChildWindows(d, ChildGather, reinterpret_cast<LPARAM>(&all));
  size_t i = 0;
  while (i < all.size() && Shown(WindowText(all[i])) != label) ++i;
  for (++i; i < all.size() && out.size() < wanted; ++i) {
    char cls[64];
    GetClassNameA(all[i], cls, sizeof cls);
    if (_stricmp(cls, "Edit") == 0) out.push_back(all[i]);
  }
  if (out.size() < wanted) out.clear();
  return out;
}

struct CtlSearch {
  int id;
  HWND visible;
  HWND any;
};

BOOL CALLBACK CtlEnum(HWND w, LPARAM lp) {
  CtlSearch* s = reinterpret_cast<CtlSearch*>(lp);
  if (GetDlgCtrlID(w) != s->id) return TRUE;
  if (!s->any) s->any = w;
  if (!s->visible && IsWindowVisible(w)) s->visible = w;
  return TRUE;
}

HWND FindCtl(HWND top, int id) {
  CtlSearch s{id, nullptr, nullptr};
  EnumChildWindows(top, CtlEnum, reinterpret_cast<LPARAM>(&s));
  return s.visible ? s.visible : s.any;
}

// A visible descendant that reaches past the client area of the window
// (the top window's handle in lp): a button the user sees only in part.
BOOL CALLBACK CutOffPrint(HWND w, LPARAM lp) {
  if (!IsWindowVisible(w)) return TRUE;
  HWND top = reinterpret_cast<HWND>(lp);
  RECT client, r;
  GetClientRect(top, &client);
  MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(w, &r);
  if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom) {
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    printf("  [%s %d] %s: %ld..%ld of %ld..%ld\n", cls, GetDlgCtrlID(w), WindowText(w).c_str(), r.left, r.right,
           client.left, client.right);
  }
  return TRUE;
}

BOOL CALLBACK TreePrint(HWND w, LPARAM) {
  if (!IsWindowVisible(w)) return TRUE;
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  printf("  [%s %d] %s\n", cls, GetDlgCtrlID(w), WindowText(w).c_str());
  return TRUE;
}

// The waits of a timed run look every few milliseconds, not every 50: the
// robot's part in a timed run must be small and the same in every run.
const int kRunPollMs = 5;

HWND WaitClassEvery(const char* cls, int ms, int every) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND w = FindClass(cls);
    if (w) return w;
    if ((int)(GetTickCount() - start) > ms) return nullptr;
    Sleep((DWORD)every);
  }
}

int GoneClass(const char* cls, int ms) {
  DWORD start = GetTickCount();
  while (FindClass(cls)) {
    if ((int)(GetTickCount() - start) > ms) return 0;
    Sleep(kRunPollMs);
  }
  return 1;
}

// Each captioned control of a dialog whose text does not fit its control in
// the dialogs' font (8 point "MS Shell Dlg", made here: a font handle of
// another process means nothing in this one): "clipped: [id] text (needs N,
// has M)" a line. Every caption is one line.
struct ClipSearch {
  HFONT font;
  int count;
};

BOOL CALLBACK ClipPrint(HWND w, LPARAM lp) {
  ClipSearch* cs = reinterpret_cast<ClipSearch*>(lp);
  std::string text = WindowText(w);
  if (text.empty() || !IsWindowVisible(w) || text.find('\n') != std::string::npos) return TRUE;
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  LONG style = GetWindowLongA(w, GWL_STYLE);
  RECT r;
  GetClientRect(w, &r);
  int have = r.right - r.left;
  if (_stricmp(cls, "Button") == 0) {
    LONG kind = style & BS_TYPEMASK;
    if (kind == BS_GROUPBOX || (style & BS_BITMAP)) return TRUE;
    int box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
              kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
    have -= box ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 4;
  } else if (_stricmp(cls, "Static") != 0) {
    return TRUE;
  }
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, cs->font);
  std::string shown = StripAmp(text);
  SIZE need = {0, 0};
  GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &need);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  if (need.cx > have) {
    printf("clipped: [%d] %s (needs %ld, has %d)\n", GetDlgCtrlID(w), shown.c_str(), need.cx, have);
    ++cs->count;
  }
  return TRUE;
}

int Usage() {
  fprintf(stderr, "robot: unknown or incomplete action (see robot.cpp)\n");
  return 2;
}

int NeedWindow(HWND w, const char* what) {
  if (w) return 1;
  printf("no window: %s\n", what);
  return 0;
}

}  // namespace

// The clipboard's bitmap, in the device-independent form that another
// process can read, written as a BMP file.
static int ClipSave(const char* path) {
  if (!OpenClipboard(nullptr)) {
    printf("clipboard: not opened\n");
    return 1;
  }
  int rc = 1;
  HANDLE h = GetClipboardData(CF_DIB);
  const BITMAPINFOHEADER* bi = h ? (const BITMAPINFOHEADER*)GlobalLock(h) : nullptr;
  if (!bi) {
    printf("clipboard: no bitmap (error %lu)\n", GetLastError());
  } else {
    SIZE_T size = GlobalSize(h);
    DWORD colours = bi->biClrUsed ? bi->biClrUsed : (bi->biBitCount <= 8 ? 1u << bi->biBitCount : 0);
    DWORD masks = bi->biCompression == BI_BITFIELDS ? 12 : 0;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfSize = (DWORD)(sizeof fh + size);
    fh.bfOffBits = (DWORD)(sizeof fh + bi->biSize + masks + colours * 4);
    FILE* f = fopen(path, "wb");
    if (f && fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(bi, size, 1, f) == 1) {
      printf("%ld %ld\n", (long)bi->biWidth, (long)(bi->biHeight < 0 ? -bi->biHeight : bi->biHeight));
      rc = 0;
    } else {
      printf("clipboard: %s not written\n", path);
    }
    if (f) fclose(f);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return rc;
}

static int ClipFormats() {
  if (!OpenClipboard(nullptr)) {
    printf("clipboard: not opened\n");
    return 1;
  }
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) printf("%u\n", f);
  CloseClipboard();
  return 0;
}

// A box of the caption is up: its title read as the system keeps it, with no
// message sent (a busy program answers a sent one only when it next looks at
// its queue, and the look would then be the robot's, not the run's).
static BOOL CALLBACK CaptionSeen(HWND w, LPARAM lp) {
  const char* caption = reinterpret_cast<const char*>(lp);
  char cls[16], title[256];
  if (!GetClassNameA(w, cls, sizeof cls) || strcmp(cls, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
  if (!GetWindowTextA(w, title, sizeof title) || strcmp(title, caption) != 0) return TRUE;
  return FALSE;
}

// go and go-close: one run from the window's coming to its going, so that a
// benchmark pays for one robot, not one a step. The presses are those of
// press (posted as the box's own command, then until the box has taken it).
static int TimedRun(int argc, char** argv, int closeIt) {
  DWORD t0 = GetTickCount();
  const char* cls = argv[2];
  const char* caption = argv[4];
  const char* want = argv[5];
  int ms = WaitMs(argc, argv, 6);
  HWND w = WaitClassEvery(cls, ms, kRunPollMs);
  if (!NeedWindow(w, cls)) return 1;
  printf("%lu window\n", (unsigned long)(GetTickCount() - t0));
  // The steps before the run's boxes, split at '/'.
  std::string steps = argv[3];
  for (size_t at = 0; at <= steps.size();) {
    size_t end = steps.find('/', at);
    if (end == std::string::npos) end = steps.size();
    std::string step = steps.substr(at, end - at);
    at = end + 1;
    if (step.compare(0, 5, "char:") == 0) {
      PostMessageA(w, WM_CHAR, (WPARAM)atoi(step.c_str() + 5), 1);
    } else if (step.compare(0, 3, "ok:") == 0) {
      HWND d = nullptr, b = nullptr;
      DWORD start = GetTickCount();
      while (!(b = DialogButton(step.c_str() + 3, "OK", &d))) {
        if ((int)(GetTickCount() - start) > ms || !FindClass(cls)) {
          printf("no dialog: %s\n", step.c_str() + 3);
          return 1;
        }
        Sleep(kRunPollMs);
      }
      printf("%lu dialog %s\n", (unsigned long)(GetTickCount() - t0), step.c_str() + 3);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), (LPARAM)b);
      while (IsWindow(d) && IsWindowVisible(d) && GetTickCount() - start < (DWORD)ms) Sleep(kRunPollMs);
    } else {
      PostMessageA(w, WM_COMMAND, (WPARAM)atoi(step.c_str()), 0);
    }
  }
  for (;;) {
    // Each box may take up to ms to come.
    DWORD boxStart = GetTickCount();
    HWND d = nullptr, b = nullptr;
    while (!b) {
      if (!EnumWindows(CaptionSeen, reinterpret_cast<LPARAM>(caption))) b = DialogButton(caption, "OK", &d);
      if (b) break;
      // A program gone, or a box that does not come: the run failed.
      if ((int)(GetTickCount() - boxStart) > ms || !FindClass(cls)) {
        printf("no box: %s\n", caption);
        return 1;
      }
      Sleep(kRunPollMs);
    }
    std::string text;
    struct Gather {
      static BOOL CALLBACK Add(HWND c, LPARAM lp) {
        std::string t = WindowText(c);
        if (!t.empty()) *reinterpret_cast<std::string*>(lp) += t + "\n";
        return TRUE;
      }
    };
    EnumChildWindows(d, Gather::Add, reinterpret_cast<LPARAM>(&text));
    printf("%lu box\n%s", (unsigned long)(GetTickCount() - t0), text.c_str());
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), (LPARAM)b);
    DWORD start = GetTickCount();
    while (IsWindow(d) && IsWindowVisible(d) && IsWindowEnabled(d) && GetTickCount() - start < 2000) Sleep(kRunPollMs);
    printf("%lu answered\n", (unsigned long)(GetTickCount() - t0));
    if (text.find(want) != std::string::npos) break;
  }
  if (closeIt && (w = FindClass(cls)) != nullptr) PostMessageA(w, WM_CLOSE, 0, 0);
  if (!GoneClass(cls, ms)) {
    printf("still there: %s\n", cls);
    return 1;
  }
  printf("%lu gone\n", (unsigned long)(GetTickCount() - t0));
  return 0;
}

int main(int argc, char** argv) {
  // The narrowing options come first; the action's arguments follow as
  // though they were not there.
  while (argc >= 3 && (strcmp(argv[1], "-has") == 0 || strcmp(argv[1], "-lacks") == 0)) {
    if (argv[1][1] == 'h') {
      Want.has = 1;
      Want.hasId = atoi(argv[2]);
    } else {
      Want.lacks = 1;
      Want.lacksId = atoi(argv[2]);
    }
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) return Usage();
  std::string act = argv[1];

  if (act == "cursor-pos" && argc >= 4) return SetCursorPos(atoi(argv[2]), atoi(argv[3])) ? 0 : 1;
  if (act == "wait-class" && argc >= 3) {
    HWND w = WaitClass(argv[2], WaitMs(argc, argv, 3));
    if (!NeedWindow(w, argv[2])) return 1;
    printf("found: %s\n", argv[2]);
    return 0;
  }
  if (act == "gone-class" && argc >= 3) {
    DWORD start = GetTickCount();
    int ms = WaitMs(argc, argv, 3);
    while (FindClass(argv[2])) {
      if ((int)(GetTickCount() - start) > ms) {
        printf("still there: %s\n", argv[2]);
        return 1;
      }
      Sleep(50);
    }
    printf("gone: %s\n", argv[2]);
    return 0;
  }
  if ((act == "go" || act == "go-close") && argc >= 6) return TimedRun(argc, argv, act == "go-close");
  if (act == "up-close" && argc >= 3) {
    DWORD t0 = GetTickCount();
    int ms = WaitMs(argc, argv, 3);
    HWND w = WaitClassEvery(argv[2], ms, kRunPollMs);
    if (!NeedWindow(w, argv[2])) return 1;
    printf("%lu window\n", (unsigned long)(GetTickCount() - t0));
    PostMessageA(w, WM_CLOSE, 0, 0);
    if (!GoneClass(argv[2], ms)) {
      printf("still there: %s\n", argv[2]);
      return 1;
    }
    printf("%lu gone\n", (unsigned long)(GetTickCount() - t0));
    return 0;
  }
  if (act == "dialogs") {
    for (HWND d : Dialogs(nullptr)) DialogPrint(d);
    return 0;
  }
  if (act == "wait-dialog" && argc >= 3) {
    HWND d = WaitDialog(argv[2], WaitMs(argc, argv, 3));
    if (!NeedWindow(d, argv[2])) return 1;
    DialogPrint(d);
    return 0;
  }
  if (act == "dialog-origin" && argc >= 3) {
    HWND d = WaitDialog(argv[2], 0);
    if (!NeedWindow(d, argv[2])) return 1;
    POINT p = {0, 0};
    ClientToScreen(d, &p);
    RECT r;
    GetClientRect(d, &r);
    printf("%ld %ld %ld %ld\n", p.x, p.y, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (act == "dialog-text" && argc >= 3) {
    HWND d = WaitDialog(argv[2], 0);
    if (!NeedWindow(d, argv[2])) return 1;
    DialogPrint(d);
    return 0;
  }
  if ((act == "buttons" || act == "controls") && argc >= 3) {
    HWND d = WaitDialog(argv[2], kDefaultWaitMs);
    if (!NeedWindow(d, argv[2])) return 1;
    const bool every = act == "controls";
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[64];
      GetClassNameA(c, cls, sizeof cls);
      if (!every && _stricmp(cls, "Button") != 0) continue;
      printf("%d%s%s %s %s %s\n", GetDlgCtrlID(c), every ? " " : "", every ? cls : "",
             StripAmp(WindowText(c)).c_str(), IsWindowEnabled(c) ? "enabled" : "disabled",
             IsWindowVisible(c) ? "shown" : "hidden");
    }
    return 0;
  }
  if (act == "list-pick" && argc >= 5) {
    HWND d = WaitDialog(argv[2], kDefaultWaitMs);
    if (!NeedWindow(d, argv[2])) return 1;
    HWND list = GetDlgItem(d, atoi(argv[3]));
    if (!NeedWindow(list, argv[3])) return 1;
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    int index = atoi(argv[4]);
    if (index < 0 || index >= n) {
      printf("no entry %d of %d\n", index, (int)n);
      return 1;
    }
    std::string text;
    ListLine(list, index, &text);
    SendMessageA(list, LB_SETCURSEL, index, 0);
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), (LPARAM)list);
    printf("picked: %s\n", text.c_str());
    return 0;
  }
  if (act == "list-lines" && argc >= 4) {
    HWND d = WaitDialog(argv[2], kDefaultWaitMs);
    if (!NeedWindow(d, argv[2])) return 1;
    HWND list = GetDlgItem(d, atoi(argv[3]));
    if (!NeedWindow(list, argv[3])) return 1;
    LRESULT n = ListCount(list);
    for (int i = 0; i < n; ++i) {
      std::string text;
      if (!ListLine(list, i, &text)) {
        printf("line %d unreadable\n", i);
        return 1;
      }
      printf("%s\n", text.c_str());
    }
    return 0;
  }
  if (act == "list-view" && argc >= 4) {
    HWND d = WaitDialog(argv[2], kDefaultWaitMs);
    if (!NeedWindow(d, argv[2])) return 1;
    HWND list = GetDlgItem(d, atoi(argv[3]));
    if (!NeedWindow(list, argv[3])) return 1;
    ListViewPrint(list);
    return 0;
  }
  if (act == "run-lists") {
    // Every run list shown now, whatever its dialog: a test asks of them
    // all at a closing message, each program's alike.
    for (HWND d : Dialogs(nullptr)) {
      std::vector<HWND> lists;
      EnumChildWindows(d, RunListEnum, reinterpret_cast<LPARAM>(&lists));
      for (HWND list : lists) {
        printf("%s\t%d ", WindowText(d).c_str(), GetDlgCtrlID(list));
        ListViewPrint(list);
      }
    }
    return 0;
  }
  if (act == "key-state" && argc >= 3) {
    // A hold runs in a robot of its own, which a loaded machine starts late:
    // the test waits for the key to be down before it acts.
    printf("%s\n", (GetAsyncKeyState((int)strtol(argv[2], nullptr, 0)) & 0x8000) ? "down" : "up");
    return 0;
  }
  if (act == "hold" && argc >= 3) {
    // Wine closes its desktop a second after the last program on it ends,
    // and the next program to start pays for opening it again (a tenth to
    // a third of a second). A benchmark keeps one on it, as the editor that
    // starts the satellites is open while they run.
    GetDesktopWindow();
    Sleep((DWORD)atol(argv[2]));
    printf("held\n");
    return 0;
  }
  if ((act == "esc-hold" && argc >= 3) || (act == "key-hold" && argc >= 4)) {
    int esc = act == "esc-hold";
    INPUT in[1];
    memset(in, 0, sizeof in);
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = esc ? VK_ESCAPE : (WORD)strtol(argv[2], nullptr, 0);
    SendInput(1, in, sizeof(INPUT));
    Sleep(atoi(argv[esc ? 2 : 3]));
    in[0].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, in, sizeof(INPUT));
    printf(esc ? "esc held\n" : "key held\n");
    return 0;
  }
  if (act == "click" && argc >= 4) {
    HWND d = WaitDialog(argv[2], WaitMs(argc, argv, 4));
    if (!NeedWindow(d, argv[2])) return 1;
    HWND b = DialogButton(argv[2], argv[3], &d);
    if (!b) {
      printf("no button: %s\n", argv[3]);
      return 1;
    }
    SendMessageA(b, BM_CLICK, 0, 0);
    printf("clicked: %s\n", argv[3]);
    return 0;
  }
  if (act == "press" && argc >= 4) {
    HWND d = WaitDialog(argv[2], WaitMs(argc, argv, 4));
    if (!NeedWindow(d, argv[2])) return 1;
    HWND b = DialogButton(argv[2], argv[3], &d);
    if (!b) {
      printf("no button: %s\n", argv[3]);
      return 1;
    }
    // Posted as the dialog's own WM_COMMAND so the press works even when the
    // dialog runs a nested modal loop of its own.
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), (LPARAM)b);
    // Until the press is taken: the box is gone, or hidden, or a box of its
    // own now stands over it. Otherwise a next wait for a box of the same
    // caption could find this one again, still closing.
    DWORD start = GetTickCount();
    while (IsWindow(d) && IsWindowVisible(d) && IsWindowEnabled(d) && GetTickCount() - start < 2000) Sleep(20);
    printf("pressed: %s\n", argv[3]);
    return 0;
  }
  if (act == "clipped" && argc >= 3) {
    HWND d = WaitDialog(argv[2], WaitMs(argc, argv, 3));
    if (!NeedWindow(d, argv[2])) return 1;
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    ClipSearch cs = {CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"), 0};
    EnumChildWindows(d, ClipPrint, reinterpret_cast<LPARAM>(&cs));
    DeleteObject(cs.font);
    printf("%d clipped\n", cs.count);
    return cs.count ? 1 : 0;
  }
  if (act == "clip-save" && argc >= 3) return ClipSave(argv[2]);
  if (act == "clip-formats") return ClipFormats();
  if (act == "fill" && argc >= 5) {
    std::string label = Shown(argv[3]);
    size_t wanted = (size_t)(argc - 4);
    std::vector<HWND> boxes;
    DWORD start = GetTickCount();
    for (;;) {
      for (HWND d : Dialogs(argv[2]))
        if (!(boxes = FieldsAfter(d, label, wanted)).empty()) break;
      if (!boxes.empty() || (int)(GetTickCount() - start) > kDefaultWaitMs) break;
      Sleep(50);
    }
    if (boxes.empty()) {
      printf("robot: no \"%s\" with %d edit box(es) after it in \"%s\"\n", label.c_str(), (int)wanted, argv[2]);
      return 1;
    }
    for (size_t k = 0; k < wanted; ++k) SendMessageA(boxes[k], WM_SETTEXT, 0, (LPARAM)argv[4 + k]);
    return 0;
  }
  if ((act == "set-text" || act == "get-text" || act == "state" || act == "box-click" || act == "image") &&
      argc >= 4) {
    // Two boxes of one caption can be up at once (a message box over its
    // dialog), so the control is looked for in each until one has it.
    HWND c = nullptr;
    DWORD start = GetTickCount();
    for (;;) {
      for (HWND d : Dialogs(argv[2]))
        if ((c = GetDlgItem(d, atoi(argv[3]))) != nullptr) break;
      if (c || (int)(GetTickCount() - start) > kDefaultWaitMs) break;
      Sleep(50);
    }
    if (!NeedWindow(c, (std::string(argv[2]) + " " + argv[3]).c_str())) return 1;
    if (act == "get-text") {
      printf("%s\n", WindowText(c).c_str());
      return 0;
    }
    if (act == "state") {
      printf("%s %s\n", IsWindowEnabled(c) ? "enabled" : "disabled", IsWindowVisible(c) ? "shown" : "hidden");
      return 0;
    }
    if (act == "box-click") {
      SendMessageA(c, BM_CLICK, 0, 0);
      return 0;
    }
    if (act == "image") {
      printf("%s\n", SendMessageA(c, BM_GETIMAGE, IMAGE_BITMAP, 0) ? "picture" : "none");
      return 0;
    }
    if (argc < 5) return Usage();
    SendMessageA(c, WM_SETTEXT, 0, (LPARAM)argv[4]);
    return 0;
  }

  if (argc < 3) return Usage();
  HWND w = FindClass(argv[2]);
  if (!NeedWindow(w, argv[2])) return 1;

  if (act == "title") {
    printf("%s\n", WindowText(w).c_str());
    return 0;
  }
  if ((act == "copydata" && argc >= 4) || (act == "copydata-raw" && argc >= 5)) {
    const char* text = argv[3];
    COPYDATASTRUCT cds;
    cds.dwData = 0;
    cds.cbData = (DWORD)strlen(text) + 1;
    if (act == "copydata-raw") cds.cbData = (DWORD)atoi(argv[4]);
    cds.lpData = (PVOID)text;
    DWORD_PTR result = 0;
    // SMTO_NORMAL: under Wine SMTO_ABORTIFHUNG gives up at once on a window
    // that has been busy for a few seconds, and the line is never delivered.
    if (!SendMessageTimeoutA(w, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_NORMAL, 20000, &result)) {
      DWORD err = GetLastError();
      printf("copydata: no answer (error %lu%s)\n", (unsigned long)err, err == ERROR_TIMEOUT ? ", timed out" : "");
      return 1;
    }
    printf("copydata: sent %u bytes\n", (unsigned)cds.cbData);
    return 0;
  }
  if (act == "command" && argc >= 4) {
    PostMessageA(w, WM_COMMAND, (WPARAM)atoi(argv[3]), 0);
    return 0;
  }
  if (act == "chars" && argc >= 4) {
    for (const char* p = argv[3]; *p; ++p) PostMessageA(w, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
    return 0;
  }
  if (act == "key" && argc >= 4) {
    WPARAM vk = (WPARAM)strtol(argv[3], nullptr, 0);
    PostMessageA(w, WM_KEYDOWN, vk, 1);
    PostMessageA(w, WM_KEYUP, vk, (LPARAM)0xC0000001);
    return 0;
  }
  if ((act == "ctl-text" || act == "ctl-check") && argc >= 4) {
    HWND c = FindCtl(w, atoi(argv[3]));
    if (!NeedWindow(c, argv[3])) return 1;
    if (act == "ctl-text") printf("%s\n", WindowText(c).c_str());
    else printf("%d\n", (int)SendMessageA(c, BM_GETCHECK, 0, 0));
    return 0;
  }
  if (act == "click-id" && argc >= 4) {
    HWND c = FindCtl(w, atoi(argv[3]));
    if (!NeedWindow(c, argv[3])) return 1;
    // Posted as the owner's WM_COMMAND, as a click on the button sends it.
    PostMessageA(GetParent(c), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED), (LPARAM)c);
    return 0;
  }
  if (act == "tree") {
    EnumChildWindows(w, TreePrint, 0);
    return 0;
  }
  if (act == "cut-off") {
    EnumChildWindows(w, CutOffPrint, reinterpret_cast<LPARAM>(w));
    return 0;
  }
  if (act == "resize" && argc >= 5) {
    ShowWindow(w, SW_RESTORE);
    SetWindowPos(w, nullptr, 0, 0, atoi(argv[3]), atoi(argv[4]), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  if (act == "client") {
    RECT r;
    GetClientRect(w, &r);
    printf("%ld %ld\n", r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (act == "origin") {
    POINT p = {0, 0};
    ClientToScreen(w, &p);
    printf("%ld %ld\n", p.x, p.y);
    return 0;
  }
  if ((act == "mouse" || act == "rclick" || act == "lclick") && argc >= 5) {
    LPARAM at = MAKELPARAM(atoi(argv[3]), atoi(argv[4]));
    if (act == "mouse") {
      PostMessageA(w, WM_MOUSEMOVE, 0, at);
    } else if (act == "lclick") {
      PostMessageA(w, WM_MOUSEMOVE, 0, at);
      PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageA(w, WM_LBUTTONUP, 0, at);
    } else {
      PostMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at);
      PostMessageA(w, WM_RBUTTONUP, 0, at);
    }
    return 0;
  }
  if (act == "syskey" && argc >= 4) {
    BYTE vk = (BYTE)strtol(argv[3], nullptr, 0);
    SetForegroundWindow(w);
    Sleep(100);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    return 0;
  }
  if (act == "post" && argc >= 6) {
    PostMessageA(w, (UINT)strtoul(argv[3], nullptr, 0), (WPARAM)strtoull(argv[4], nullptr, 0),
                 (LPARAM)strtoll(argv[5], nullptr, 0));
    return 0;
  }
  if (act == "front") {
    SetForegroundWindow(w);
    Sleep(100);
    return GetForegroundWindow() == w ? 0 : 1;
  }
  if (act == "close") {
    PostMessageA(w, WM_CLOSE, 0, 0);
    return 0;
  }
  if (act == "children") {
    EnumChildWindows(w, ChildPrint, 0);
    return 0;
  }
  return Usage();
}
