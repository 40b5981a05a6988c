#include "linelist.h"

#include <cstring>

#include "satlib.h"

namespace {

// The most LB_INITSTORAGE makes room for: the lines a run list keeps (its
// last line says the rest were left out), 256 bytes each.
enum { kReserveLines = SAT_LIST_MAX + 1, kReserveBytes = kReserveLines * 256 };

// One list's lines: their texts end to end, each with its '\0', and where
// each starts. The view is the first line shown and, with a horizontal
// scroll bar, how many pixels the texts are moved left.
struct LineList {
  std::string text;
  std::vector<size_t> start;
  int extent = 0;  // the width the lines may scroll over, as a list box's horizontal extent
  int top = 0;
  int left = 0;
  int sel = -1;
  int redraw = 1;
  int wheel = 0;  // a wheel's turn not yet a whole line
  // The scroll bars the template asked for: the window's style loses a bar
  // while it is hidden, so the style cannot say whether to show it again.
  int vbar = 0, hbar = 0;
  // What the bars were last given: a bar set again repaints at once.
  SCROLLINFO set[2] = {};
  HFONT font = nullptr;
  int lineH = 0, charW = 0;  // 0: not measured since the font was set
};

LineList* Of(HWND w) { return reinterpret_cast<LineList*>(GetWindowLongPtrA(w, 0)); }
int Count(const LineList& l) { return (int)l.start.size(); }
const char* Line(const LineList& l, int i) { return l.text.c_str() + l.start[(size_t)i]; }
// Adds one line at the end, as LB_ADDSTRING and a batch both do.
void Append(LineList& l, const char* s) {
  l.start.push_back(l.text.size());
  l.text.append(s, strlen(s) + 1);
}

size_t Length(const LineList& l, int i) {
  size_t end = (size_t)i + 1 < l.start.size() ? l.start[(size_t)i + 1] : l.text.size();
  return end - l.start[(size_t)i] - 1;
}

// The font's line height and mean character width, measured when the font
// is first needed after it was set: a batch of lines asks for them often.
void Measure(HWND w, LineList& l) {
  if (l.lineH > 0) return;
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, l.font ? (HGDIOBJ)l.font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm;
  if (!GetTextMetricsA(dc, &tm)) memset(&tm, 0, sizeof tm);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  l.lineH = tm.tmHeight > 0 ? (int)tm.tmHeight : 16;
  l.charW = tm.tmAveCharWidth > 0 ? (int)tm.tmAveCharWidth : 8;
}

int LineH(HWND w, LineList& l) {
  Measure(w, l);
  return l.lineH;
}

// Whole lines the window shows; one at least.
int Page(HWND w, LineList& l) {
  RECT r;
  GetClientRect(w, &r);
  int page = (r.bottom - r.top) / LineH(w, l);
  return page > 0 ? page : 1;
}

int TopMax(HWND w, LineList& l) {
  int m = Count(l) - Page(w, l);
  return m > 0 ? m : 0;
}

// A bar given its range, page and position when they changed. Under Wine a
// bar set with its redraw paints at once, some milliseconds, and one shown
// or hidden lays the whole list out again: it is repainted with the list
// instead, once however many batches came between two paints.
void Bar(HWND w, LineList& l, int bar, int max, int page, int pos) {
  SCROLLINFO& was = l.set[bar == SB_VERT];
  if (was.cbSize && was.nMax == max && was.nPage == (UINT)page && was.nPos == pos) return;
  SCROLLINFO si;
  memset(&si, 0, sizeof si);
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = max;
  si.nPage = (UINT)page;
  si.nPos = pos;
  SetScrollInfo(w, bar, &si, FALSE);
  was = si;
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void Bars(HWND w, LineList& l) {
  if (!l.redraw) return;
  if (l.top > TopMax(w, l)) l.top = TopMax(w, l);
  if (l.top < 0) l.top = 0;
  if (l.vbar) Bar(w, l, SB_VERT, Count(l) > 0 ? Count(l) - 1 : 0, Page(w, l), l.top);
  if (l.hbar) {
    RECT r;
    GetClientRect(w, &r);
    int width = r.right - r.left;
    int leftMax = l.extent > width ? l.extent - width : 0;
    if (l.left > leftMax) l.left = leftMax;
    Bar(w, l, SB_HORZ, l.extent > 0 ? l.extent - 1 : 0, width > 0 ? width : 0, l.left);
  }
}

void Changed(HWND w, LineList& l) {
  if (!l.redraw) return;
  Bars(w, l);
  InvalidateRect(w, nullptr, TRUE);
}

void ScrollTo(HWND w, LineList& l, int top) {
  int max = TopMax(w, l);
  if (top > max) top = max;
  if (top < 0) top = 0;
  if (top == l.top) return;
  l.top = top;
  Changed(w, l);
}

void Paint(HWND w, LineList& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT client;
  GetClientRect(w, &client);
  HWND parent = GetParent(w);
  // The dialog may colour its lists, as it would a list box's.
  HBRUSH back = parent ? (HBRUSH)SendMessageA(parent, WM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)w) : nullptr;
  COLORREF bk = GetBkColor(dc), fg = GetTextColor(dc);
  if (!back) {
    back = GetSysColorBrush(COLOR_WINDOW);
    bk = GetSysColor(COLOR_WINDOW);
    fg = GetSysColor(IsWindowEnabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  }
  HGDIOBJ old = SelectObject(dc, l.font ? (HGDIOBJ)l.font : GetStockObject(SYSTEM_FONT));
  int h = LineH(w, l);
  int first = l.top + (int)(ps.rcPaint.top - client.top) / h;
  RECT row;
  for (int i = first; i < Count(l); ++i) {
    row.left = client.left;
    row.right = client.right;
    row.top = client.top + (i - l.top) * h;
    row.bottom = row.top + h;
    if (row.top >= ps.rcPaint.bottom) break;
    int picked = i == l.sel;
    SetBkColor(dc, picked ? GetSysColor(COLOR_HIGHLIGHT) : bk);
    SetTextColor(dc, picked ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
    ExtTextOutA(dc, client.left + 2 - l.left, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, Line(l, i),
                (UINT)Length(l, i), nullptr);
  }
  RECT rest = client;
  rest.top = client.top + (Count(l) - l.top) * h;
  if (rest.top < client.top) rest.top = client.top;
  if (rest.top < rest.bottom) FillRect(dc, &rest, back);
  SelectObject(dc, old);
  EndPaint(w, &ps);
}

int ScrollPos(HWND w, int bar, int code, int pos, int line, int page, int max) {
  SCROLLINFO si;
  memset(&si, 0, sizeof si);
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return max;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The 32-bit position: the message's own is 16 bits.
      return GetScrollInfo(w, bar, &si) ? si.nTrackPos : pos;
    default: return pos;
  }
}

LRESULT GetText(const LineList& l, WPARAM i, char* out) {
  if ((int)i < 0 || (int)i >= Count(l) || !out) return LB_ERR;
  size_t n = Length(l, (int)i);
  memcpy(out, Line(l, (int)i), n + 1);
  return (LRESULT)n;
}

LRESULT CALLBACK LineListProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LineList* l = Of(w);
  if (!l) {
    if (msg != WM_NCCREATE) return DefWindowProcA(w, msg, wp, lp);
    l = new LineList();
    const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    l->vbar = (cs->style & WS_VSCROLL) != 0;
    l->hbar = (cs->style & WS_HSCROLL) != 0;
    SetWindowLongPtrA(w, 0, (LONG_PTR)l);
    return DefWindowProcA(w, msg, wp, lp);
  }
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtrA(w, 0, 0);
      delete l;
      return DefWindowProcA(w, msg, wp, lp);
    case WM_SETFONT:
      l->font = (HFONT)wp;
      l->lineH = 0;
      if (LOWORD(lp)) Changed(w, *l);
      return 0;
    case WM_GETFONT: return (LRESULT)l->font;
    case WM_SETREDRAW:
      l->redraw = wp != 0;
      Changed(w, *l);
      return 0;
    case WM_SIZE: Changed(w, *l); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, *l); return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_VSCROLL:
      ScrollTo(w, *l, ScrollPos(w, SB_VERT, LOWORD(wp), l->top, 1, Page(w, *l), TopMax(w, *l)));
      return 0;
    case WM_HSCROLL: {
      RECT r;
      GetClientRect(w, &r);
      Measure(w, *l);
      int step = l->charW, width = r.right - r.left;
      int max = l->extent - width;
      int left = ScrollPos(w, SB_HORZ, LOWORD(wp), l->left, step, width, max);
      if (left > max) left = max;
      if (left < 0) left = 0;
      if (left != l->left) {
        l->left = left;
        Changed(w, *l);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      l->wheel += GET_WHEEL_DELTA_WPARAM(wp);
      int lines = l->wheel / WHEEL_DELTA * 3;
      l->wheel %= WHEEL_DELTA;
      if (lines) ScrollTo(w, *l, l->top - lines);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_UP: ScrollTo(w, *l, l->top - 1); return 0;
        case VK_DOWN: ScrollTo(w, *l, l->top + 1); return 0;
        case VK_PRIOR: ScrollTo(w, *l, l->top - Page(w, *l)); return 0;
        case VK_NEXT: ScrollTo(w, *l, l->top + Page(w, *l)); return 0;
        case VK_HOME: ScrollTo(w, *l, 0); return 0;
        case VK_END: ScrollTo(w, *l, TopMax(w, *l)); return 0;
        default: break;
      }
      return DefWindowProcA(w, msg, wp, lp);
    case WM_LBUTTONDOWN: {
      // Focus as a list box takes it, so the keys scroll after a click.
      SetFocus(w);
      if (GetWindowLongA(w, GWL_STYLE) & LBS_NOSEL) return 0;
      int y = (short)HIWORD(lp);
      int i = l->top + (y >= 0 ? y / LineH(w, *l) : 0);
      if (i < Count(*l) && i != l->sel) {
        l->sel = i;
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    }
    case LB_ADDSTRING:
      Append(*l, lp ? (const char*)lp : "");
      Changed(w, *l);
      return (LRESULT)(l->start.size() - 1);
    case LB_INITSTORAGE: {
      // The sizes may come from any process: room is made for no more than
      // a run list ever holds, so a wild request cannot end the program.
      size_t lines = wp < (WPARAM)kReserveLines ? (size_t)wp : (size_t)kReserveLines;
      size_t bytes = (size_t)lp < (size_t)kReserveBytes ? (size_t)lp : (size_t)kReserveBytes;
      if (l->start.size() + lines > l->start.capacity()) l->start.reserve(l->start.size() + lines);
      if (l->text.size() + bytes > l->text.capacity()) l->text.reserve(l->text.size() + bytes);
      return (LRESULT)(l->start.capacity() - l->start.size());
    }
    case LB_RESETCONTENT:
      l->text.clear();
      l->start.clear();
      l->top = l->left = 0;
      l->sel = -1;
      Changed(w, *l);
      return 0;
    case LB_GETCOUNT: return Count(*l);
    case LB_GETTEXTLEN: return (int)wp >= 0 && (int)wp < Count(*l) ? (LRESULT)Length(*l, (int)wp) : LB_ERR;
    case LB_GETTEXT: return GetText(*l, wp, (char*)lp);
    case LB_GETTOPINDEX: return l->top;
    case LB_GETITEMHEIGHT: return LineH(w, *l);
    case LB_SETHORIZONTALEXTENT:
      l->extent = (int)wp;
      Changed(w, *l);
      return 0;
    case LB_GETHORIZONTALEXTENT: return l->extent;
    case LB_SETTOPINDEX:
      if ((int)wp < 0 || (int)wp >= Count(*l)) return LB_ERR;
      ScrollTo(w, *l, (int)wp);
      return 0;
    case LB_GETCURSEL: return l->sel >= 0 ? l->sel : LB_ERR;
    case LB_SETCURSEL:
      if ((int)wp >= Count(*l)) return LB_ERR;
      l->sel = (int)wp;
      InvalidateRect(w, nullptr, TRUE);
      return l->sel >= 0 ? l->sel : LB_ERR;
    default: return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

BOOL LineListAppend(HWND w, const std::vector<std::string>& lines) {
  if (!w || GetWindowLongPtrA(w, GWLP_WNDPROC) != (LONG_PTR)LineListProc) return FALSE;
  LineList* l = Of(w);
  if (!l) return FALSE;
  size_t bytes = 0;
  for (const std::string& s : lines) bytes += s.size() + 1;
  l->text.reserve(l->text.size() + bytes);
  l->start.reserve(l->start.size() + lines.size());
  for (const std::string& s : lines) Append(*l, s.c_str());
  l->top = TopMax(w, *l);
  Changed(w, *l);
  return TRUE;
}

BOOL LineListRegister() {
  WNDCLASSEXA wc;
  if (GetClassInfoExA(GetModuleHandleA(nullptr), LINE_LIST_CLASS, &wc)) return TRUE;
  memset(&wc, 0, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = LineListProc;
  wc.cbWndExtra = sizeof(LineList*);
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = LINE_LIST_CLASS;
  return RegisterClassExA(&wc) != 0;
}
