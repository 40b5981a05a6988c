// The shell's configuration dialogs on their templates: the layer table,
// the layer attributes, the list editor and the two colour tables. They
// show what the rules of shelldlg give, hand back what was clicked or
// typed, and paint the samples of colours, fills and line styles.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvasgdi.h"
#include "cmdengine.h"
#include "cmdwin.h"
#include "mainsetup.h"
#include "palette.h"
#include "satutil.h"
#include "shelldlg.h"
#include "shellwin.h"
#include "trace.h"

namespace {

// There are 32 boxes, from 1050 to 1081. Each owner-drawn sample has the id of its box or button
// plus SAMPLE, so box 1050's sample is 2050.
enum {
  ID_BOX_FIRST = 1050,
  ID_BOX_LAST = 1081,
  ID_PAGE_NEXT = 1086,
  ID_PAGE_PREV = 1087,
  ID_SET_ALL = 1084,
  ID_CLEAR_ALL = 1083,
  ID_ALL_LAYERS = 2016,
  SAMPLE = 1000,  // a sample's id: its box's or button's id + SAMPLE
};

// --- samples -------------------------------------------------------------------------

CanvasPaint SamplePaint(int colour, int style, int fill) {
  CanvasPaint p{};
  // An out-of-range colour falls back to entry 0. Solid fills copy, every other fill uses the
  // merge mix, and the fine or screen pattern set follows MainSetup.finefill.
  p.colour = colour >= 0 && colour < PAL_COLOURS ? colour : 0;
  p.style = style;
  p.fill = fill;
  p.fillSet = MainSetup.finefill ? FILLSET_FINE : FILLSET_SCREEN;
  p.mix = fill == FILL_SOLID ? CANVAS_MIX_COPY : CANVAS_MIX_MERGE;
  return p;
}

void SampleBackground(const DRAWITEMSTRUCT* d) {
  // The sample sits on the drawing's screen background colour, so it matches the editor.
  const SetupRgb& bg = MainSetup.scnrgb[PAL_BACKGROUND];
  HBRUSH b = CreateSolidBrush(RGB(bg.r, bg.g, bg.b));
  FillRect(d->hDC, &d->rcItem, b);
  DeleteObject(b);
}

// A rectangle in the colour, filled with the pattern and outlined in the
// line style: how a box of that layer looks on the drawing.
void SampleDraw(const DRAWITEMSTRUCT* d, int colour, int fill, int style) {
  SampleBackground(d);
  GdiCanvas g;
  g.dc = d->hDC;
  g.wine = Sw.wineMode;
  Canvas c = GdiCanvasMake(&g);
  const RECT& r = d->rcItem;
  CanvasPaint p = SamplePaint(colour, style, fill);
  // A fill of 0 draws no area, and a negative style draws no outline. The fill samples in ATTR
  // pass -1 to show the pattern alone.
  if (fill > 0) {
    CanvasPt pts[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    c.polygon(c.ctx, p, pts, 4);
  }
  // rcItem's right and bottom lie just outside the item, so the outline ends one pixel in.
  if (style >= 0) c.rect(c.ctx, p, r.left, r.top, r.right - 1, r.bottom - 1);
  GdiCanvasEnd(&g);
}

void SampleLine(const DRAWITEMSTRUCT* d, int colour, int style) {
  SampleBackground(d);
  GdiCanvas g;
  g.dc = d->hDC;
  g.wine = Sw.wineMode;
  Canvas c = GdiCanvasMake(&g);
  // The line runs across the middle of the item and stops 2 pixels before its right edge.
  int y = (d->rcItem.top + d->rcItem.bottom) / 2;
  c.line(c.ctx, SamplePaint(colour, style, 0), d->rcItem.left, y, d->rcItem.right - 2, y);
  GdiCanvasEnd(&g);
}

void SampleLayer(const DRAWITEMSTRUCT* d, int layer) {
  // A row without a layer (0) shows only the background.
  if (layer < 1 || layer > LAYER_MAX) {
    SampleBackground(d);
    return;
  }
  // attr is indexed from 0, so layer 1 is attr[0].
  const LayerAttr& a = MainSetup.attr[layer - 1];
  SampleDraw(d, a.colour, a.fill, a.dash);
}

void SamplesRepaint(HWND dlg, int first, int count) {
  for (int i = 0; i < count; ++i) {
    HWND s = GetDlgItem(dlg, first + i + SAMPLE);
    if (s) InvalidateRect(s, nullptr, TRUE);
  }
}

// --- layer boxes shared by LYRTABLE and ATTR --------------------------------------------------

// Shows page `page` (0..7) of the table in the 32 boxes; `picked` ticks the
// rows of that layer (pick kinds), else the kind's bit.
void BoxesShow(HWND dlg, int kind, int page, int picked) {
  for (int i = 0; i < LT_PAGE_ROWS; ++i) {
    // Row numbers run on through the pages. For example, box i on page 2 is row 2 * LT_PAGE_ROWS +
    // i.
    int row = page * LT_PAGE_ROWS + i;
    char t[LT_ROW_TEXT];
    int on = LyrTableRowText(row, t, sizeof t);
    HWND b = GetDlgItem(dlg, ID_BOX_FIRST + i);
    SetWindowTextA(b, t);
    // A row that LyrTableRowText reports as off still gets its text but is disabled.
    EnableWindow(b, on);
    CheckDlgButton(dlg, ID_BOX_FIRST + i, LyrTableRowChecked(kind, row, picked) ? BST_CHECKED : BST_UNCHECKED);
  }
  // Paging stops at the first and last page, so page always stays within 0..LT_PAGES-1.
  EnableWindow(GetDlgItem(dlg, ID_PAGE_PREV), page > 0);
  EnableWindow(GetDlgItem(dlg, ID_PAGE_NEXT), page < LT_PAGES - 1);
  SamplesRepaint(dlg, ID_BOX_FIRST, LT_PAGE_ROWS);
}

int PageStep(int id, int page) {
  if (id == ID_PAGE_NEXT && page < LT_PAGES - 1) return page + 1;
  if (id == ID_PAGE_PREV && page > 0) return page - 1;
  return page;
}

// The number is the layer stored in that row of the layer table, not the row index. A row beyond
// LAYER_MAX, or an empty one, gives 0.
int BoxLayer(int page, int id) {
  int row = page * LT_PAGE_ROWS + (id - ID_BOX_FIRST);
  return row >= 0 && row < LAYER_MAX ? MainSetup.layers[row].number : 0;
}

// --- LYRTABLE -------------------------------------------------------------------------------

struct LyrTableDlg {
  // For the pick kind, picked holds the chosen layer number; for the view and open kinds it starts
  // at 0.
  int kind;
  int page;
  int picked;
};

void LyrTableShow(HWND dlg, LyrTableDlg* d) {
  char t[32];
  // The title shows pages counted from 1.
  LyrTableTitle(d->kind, d->page + 1, t, sizeof t);
  SetDlgItemTextA(dlg, 2014, t);
  BoxesShow(dlg, d->kind, d->page, d->picked);
  CheckDlgButton(dlg, ID_ALL_LAYERS, LyrTableOverrideOn(d->kind) ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK LyrTableProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This is null for messages before WM_INITDIALOG, which the check after the init branch leaves
  // to the default handling.
  LyrTableDlg* d = (LyrTableDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    d = (LyrTableDlg*)lParam;
    // The page that holds the chosen layer's first row opens.
    for (int r = 0; d->kind == LT_KIND_PICK && r < LAYER_MAX; ++r)
      if (MainSetup.layers[r].number == d->picked) {
        d->page = r / LT_PAGE_ROWS;
        break;
      }
    int pick = d->kind == LT_KIND_PICK;
    EnableWindow(GetDlgItem(dlg, ID_ALL_LAYERS), !pick);
    EnableWindow(GetDlgItem(dlg, ID_SET_ALL), !pick);
    EnableWindow(GetDlgItem(dlg, ID_CLEAR_ALL), !pick);
    // The view and open sets change at once: there is nothing to cancel.
    EnableWindow(GetDlgItem(dlg, IDCANCEL), pick);
    LyrTableShow(dlg, d);
    return TRUE;
  }
  if (!d) return FALSE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    // Cancelling a pick returns 0, meaning nothing was chosen. The other kinds return 1 because
    // their changes are already applied.
    EndDialog(dlg, d->kind == LT_KIND_PICK ? 0 : 1);
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lParam;
    // The sample's id minus SAMPLE gives its box. Other owner-drawn items are not handled here.
    int id = (int)di->CtlID - SAMPLE;
    if (id < ID_BOX_FIRST || id > ID_BOX_LAST) return FALSE;
    int layer = BoxLayer(d->page, id);
    SampleLayer(di, layer >= 1 && layer <= LAYER_MAX ? layer : 0);
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  int id = LOWORD(wParam);
  if (id >= ID_BOX_FIRST && id <= ID_BOX_LAST) {
    int row = d->page * LT_PAGE_ROWS + (id - ID_BOX_FIRST);
    // The click asks for the opposite of the tick shown. LyrTableShow then re-ticks every box from
    // the table, so the ticks follow the table and not the click.
    int on = IsDlgButtonChecked(dlg, id) != BST_CHECKED;
    int n = LyrTableClick(d->kind, row, on, &d->picked);
    if (n) ShellTrace("layertable %d layer %d %s", d->kind, n, d->kind == LT_KIND_PICK ? "picked" : on ? "on" : "off");
    LyrTableShow(dlg, d);
    return TRUE;
  }
  switch (id) {
    case ID_PAGE_NEXT:
    case ID_PAGE_PREV:
      d->page = PageStep(id, d->page);
      LyrTableShow(dlg, d);
      return TRUE;
    case ID_SET_ALL:
    case ID_CLEAR_ALL:
      LyrTableAll(d->kind, id == ID_SET_ALL);
      LyrTableShow(dlg, d);
      return TRUE;
    case ID_ALL_LAYERS:
      LyrTableOverride(d->kind);
      LyrTableShow(dlg, d);
      return TRUE;
    case IDOK:
      // OK in a pick returns 1 only when a layer in 1..LAYER_MAX was picked, so an OK with nothing
      // picked reads as a cancel.
      EndDialog(dlg, d->kind == LT_KIND_PICK ? (d->picked >= 1 && d->picked <= LAYER_MAX) : 1);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// LYRTABLE of a kind: the view or open flags of the rows change at once (1);
// picking gives the layer chosen, `layer` preselected (0 cancelled).
int LyrTableEdit(int kind, int layer) {
  // Only the pick kind starts with a layer chosen.
  LyrTableDlg d = {kind, 0, kind == LT_KIND_PICK ? layer : 0};
  int r = CmdDlgModal("LYRTABLE", LyrTableProc, (LPARAM)&d);
  if (kind != LT_KIND_PICK) return r;
  // A pick returns the layer when the dialog ended with 1, and 0 otherwise.
  return r ? d.picked : 0;
}

// One layer chosen with n preselected, limited to 1..256: the dialog's
// result (0 cancelled), the layer left in *layer.
int LyrTableChoose(int n, int* layer) {
  int picked = LyrTableEdit(LT_KIND_PICK, n);
  if (!picked) return 0;
  *layer = picked < 1 ? 1 : picked > LAYER_MAX ? LAYER_MAX : picked;
  return 1;
}

namespace {

// The view (kind 0) or open (1) set of the rank: the table of its kind.
int LayerTableHook(int kind, int rank) {
  (void)rank;
  return LyrTableEdit(kind == 1 ? LT_KIND_OPEN : LT_KIND_VIEW, 0);
}

// --- ATTR -----------------------------------------------------------------------------------

struct AttrDlg {
  int page;
  // Always within 1..LAYER_MAX: AttrHook starts it there and a box click changes it only to a
  // valid layer, so attr[layer - 1] stays in range.
  int layer;  // the layer being edited
};

void AttrShow(HWND dlg, AttrDlg* d) {
  char t[32];
  // The title counts pages from 1.
  snprintf(t, sizeof t, "Attribute Table %d", d->page + 1);
  SetDlgItemTextA(dlg, 1334, t);
  BoxesShow(dlg, LT_KIND_PICK, d->page, d->layer);
  SamplesRepaint(dlg, ATTR_COLOUR_FIRST, ATTR_COLOURS);
  SamplesRepaint(dlg, ATTR_FILL_FIRST, ATTR_FILLS);
  SamplesRepaint(dlg, ATTR_DASH_FIRST, ATTR_DASHES);
}

INT_PTR CALLBACK AttrProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  AttrDlg* d = (AttrDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    d = (AttrDlg*)lParam;
    for (int i = 0; i < ATTR_COLOURS; ++i) {
      char t[2] = {AttrColourLetter(i), '\0'};
      SetDlgItemTextA(dlg, ATTR_COLOUR_FIRST + i, t);
    }
    for (int id : AttrCheckIds) CheckDlgButton(dlg, id, AttrCheckGet(id) ? BST_CHECKED : BST_UNCHECKED);
    AttrShow(dlg, d);
    return TRUE;
  }
  if (!d) return FALSE;
  if (msg == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lParam;
    int id = (int)di->CtlID - SAMPLE;
    // The fill and dash samples are drawn in the colour of the layer being edited, so they preview
    // that layer.
    int colour = MainSetup.attr[d->layer - 1].colour;
    if (id >= ID_BOX_FIRST && id <= ID_BOX_LAST) {
      SampleLayer(di, BoxLayer(d->page, id));
    } else if (id >= ATTR_COLOUR_FIRST && id < ATTR_COLOUR_FIRST + ATTR_COLOURS) {
      // Colour swatches are solid boxes with a style-0 outline.
      SampleDraw(di, AttrColourEntry(id - ATTR_COLOUR_FIRST), FILL_SOLID, 0);
    } else if (id >= ATTR_FILL_FIRST && id < ATTR_FILL_FIRST + ATTR_FILLS) {
      // The fill index is the button's offset, so the third fill button shows fill 2, with no
      // outline.
      SampleDraw(di, colour, id - ATTR_FILL_FIRST, -1);
    } else if (id >= ATTR_DASH_FIRST && id < ATTR_DASH_FIRST + ATTR_DASHES) {
      SampleLine(di, colour, id - ATTR_DASH_FIRST);
    } else {
      return FALSE;
    }
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  int id = LOWORD(wParam);
  if (id >= ID_BOX_FIRST && id <= ID_BOX_LAST) {
    int n = BoxLayer(d->page, id);
    // A click on a row without a layer keeps the layer already being edited.
    if (n >= 1 && n <= LAYER_MAX) d->layer = n;
    AttrShow(dlg, d);
    return TRUE;
  }
  // A nonzero return from AttrButton means it handled this id for the layer. The new attributes
  // are traced and every sample is repainted.
  if (AttrButton(id, d->layer)) {
    const LayerAttr& a = MainSetup.attr[d->layer - 1];
    ShellTrace("attr layer %d colour %d fill %d dash %d", d->layer, a.colour, a.fill, a.dash);
    AttrShow(dlg, d);
    return TRUE;
  }
  // A check that AttrCheckSet takes can change how layers and fills are drawn, so only those
  // samples are repainted.
  if (AttrCheckSet(id, IsDlgButtonChecked(dlg, id) == BST_CHECKED)) {
    SamplesRepaint(dlg, ID_BOX_FIRST, LT_PAGE_ROWS);
    SamplesRepaint(dlg, ATTR_FILL_FIRST, ATTR_FILLS);
    return TRUE;
  }
  if (id == ID_PAGE_NEXT || id == ID_PAGE_PREV) {
    d->page = PageStep(id, d->page);
    AttrShow(dlg, d);
    return TRUE;
  }
  if (id == IDOK) {
    EndDialog(dlg, 1);
    return TRUE;
  }
  return FALSE;
}

int AttrHook() {
  // Editing starts on the layer in bplayer when that is in range, and otherwise on layer 1. It
  // opens on the page of that layer's first row.
  AttrDlg d = {0, MainSetup.bplayer >= 1 && MainSetup.bplayer <= LAYER_MAX ? (int)MainSetup.bplayer : 1};
  for (int r = 0; r < LAYER_MAX; ++r)
    if (MainSetup.layers[r].number == d.layer) {
      d.page = r / LT_PAGE_ROWS;
      break;
    }
  return CmdDlgModal("ATTR", AttrProc, (LPARAM)&d);
}

// --- EDLIST ---------------------------------------------------------------------------------

enum { ID_LIST = 1221, ID_EDIT = 1229, ID_INSERT = 1230, ID_DELETE = 1231, ID_REPLACE = 1232, ID_ADD = 1234 };

std::string ListLine(HWND list, int i) {
  // The length is asked first, and the buffer has one byte more for the terminator. An invalid
  // index returns an empty string.
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n == LB_ERR || n < 0) return std::string();
  std::string s((size_t)n + 1, '\0');
  SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)&s[0]);
  // This trims the size to the text actually copied.
  s.resize(strnlen(s.c_str(), (size_t)n));
  return s;
}

// size includes the terminator, so up to size-1 characters are read.
void EditText(HWND dlg, char* text, size_t size) { GetDlgItemTextA(dlg, ID_EDIT, text, (int)size); }

void ListSelect(HWND list, int i) { SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0); }

// Save: the lines checked, the cuts told (OK saves with them, Cancel goes
// back to the list), then the use's table rebuilt. 1 saved.
int ListSave(HWND dlg, int kind) {
  HWND list = GetDlgItem(dlg, ID_LIST);
  int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  // The strings are not changed after this point, so the c_str pointers in p stay valid while the
  // checks and the save use them.
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(ListLine(list, i));
  std::vector<const char*> p;
  for (const std::string& s : lines) p.push_back(s.c_str());
  char msg[EDL_NOTE_SIZE];
  // bad is the 1-based number of the first refused line, or 0 when every line passes. A bad value
  // of 3 selects list item 2.
  int bad = EdListCheck(kind, p.data(), (int)p.size(), msg, sizeof msg);
  if (bad) {
    MsgBoxShow(dlg, msg, "Error ...", MB_OK);
    ListSelect(list, bad - 1);
    return 0;
  }
  char note[EDL_NOTE_SIZE];
  if (EdListCutNote(kind, p.data(), (int)p.size(), note, sizeof note)) {
    char ask[EDL_NOTE_SIZE + 64];
    snprintf(ask, sizeof ask, "%s\nSave with these Cuts?", note);
    // Anything but OK returns 0 and leaves the dialog open for further edits.
    if (MsgBoxShow(dlg, ask, "Warning ...", MB_OKCANCEL) != IDOK) return 0;
  }
  EdListSave(kind, p.data(), (int)p.size());
  ShellTrace("edlist %d saved %d", kind, (int)p.size());
  return 1;
}

INT_PTR CALLBACK EdListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CmdDlgCancel(dlg, msg, wParam)) return TRUE;
  // The kind is stored as the lParam value itself, not as a pointer.
  int kind = (int)GetWindowLongPtrA(dlg, DWLP_USER);
  HWND list = GetDlgItem(dlg, ID_LIST);
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    kind = (int)lParam;
    SetDlgItemTextA(dlg, 1228, EdListHeading(kind));
    SetDlgItemTextA(dlg, 1233, EdListCaption(kind));
    // The limit keeps typed text within the EDL_LINE_SIZE buffers used below.
    SendDlgItemMessageA(dlg, ID_EDIT, EM_LIMITTEXT, EDL_LINE_SIZE - 1, 0);
    char t[EDL_LINE_SIZE];
    // Lines are added until EdListLine returns 0.
    for (int i = 0; EdListLine(kind, i, t, sizeof t); ++i) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)t);
    // This lets lines longer than the list scroll sideways, up to 1600 pixels.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, 1600, 0);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  if (id == ID_LIST) {
    // A double click copies the line into the edit field for changing.
    if (HIWORD(wParam) == LBN_DBLCLK) {
      int sel = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
      if (sel >= 0) SetDlgItemTextA(dlg, ID_EDIT, ListLine(list, sel).c_str());
      return TRUE;
    }
    return FALSE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  int sel = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
  char text[EDL_LINE_SIZE];
  switch (id) {
    case ID_INSERT: {
      EditText(dlg, text, sizeof text);
      // The new line goes before the selected line, or at the top when nothing is selected.
      int at = sel >= 0 ? sel : 0;
      SendMessageA(list, LB_INSERTSTRING, (WPARAM)at, (LPARAM)EdListInsertText(text));
      ListSelect(list, at);
      return TRUE;
    }
    case ID_ADD: {
      EditText(dlg, text, sizeof text);
      // LB_ADDSTRING returns the new index, or a negative error, which leaves the selection as it
      // was.
      LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)EdListInsertText(text));
      if (at >= 0) ListSelect(list, (int)at);
      return TRUE;
    }
    case ID_REPLACE:
      if (sel < 0) return TRUE;
      EditText(dlg, text, sizeof text);
      // A replace is a delete and then an insert at the same index.
      SendMessageA(list, LB_DELETESTRING, (WPARAM)sel, 0);
      SendMessageA(list, LB_INSERTSTRING, (WPARAM)sel, (LPARAM)EdListInsertText(text));
      ListSelect(list, sel);
      return TRUE;
    case ID_DELETE: {
      if (sel < 0) return TRUE;
      SendMessageA(list, LB_DELETESTRING, (WPARAM)sel, 0);
      int left = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
      // The selection stays at the same index, or moves to the new last line when the last line
      // was deleted. An empty list gets no selection.
      if (left > 0) ListSelect(list, sel < left ? sel : left - 1);
      return TRUE;
    }
    case IDOK:
      // A refused or unconfirmed save keeps the dialog open.
      if (ListSave(dlg, kind)) EndDialog(dlg, 1);
      return TRUE;
  }
  return FALSE;
}

// CNFG's buttons in their order: layers, F-keys, fonts, resistance table.
int ListEditorHook(int kind) {
  // A kind out of range returns 0 without opening any dialog.
  if (kind < 0 || kind >= EDL_KINDS) return 0;
  return CmdDlgModal("EDLIST", EdListProc, (LPARAM)kind);
}

// --- COLORS and PRNCOLORS ---------------------------------------------------------------------

enum { ID_FIELD_FIRST = 1500, ID_APPLY = 1600, ID_SWAP_RB = 1614 };

// The drawing in the colours as they stand.
void ColorsRedraw() {
  RedrawRequest(0);
  RedrawRequest(1);
}

struct ColorsDlg {
  // This points into MainSetup, so Apply, Swap and OK write straight into the live table.
  SetupRgb* table;
  int redraw;  // the screen's table: Apply shows the colours on the drawing
  SetupRgb kept[PALETTE_SIZE];  // what Cancel restores
};

void ColorsShow(HWND dlg, const SetupRgb* table) {
  // Each row has three fields, and one sample per row is repainted.
  char f[COLOR_FIELDS][COLOR_FIELD_SIZE];
  ColorFieldsFill(table, f);
  for (int k = 0; k < COLOR_FIELDS; ++k) SetDlgItemTextA(dlg, ID_FIELD_FIRST + k, f[k]);
  SamplesRepaint(dlg, ID_FIELD_FIRST, COLOR_ROWS);
}

// The fields stored into the table: 1, or 0 with the refused field selected.
int ColorsStore(HWND dlg, SetupRgb* table) {
  // Only the row's first field has text before it: each is named by its
  // row and column ("Cyan G"), the refusal saying which and why.
  for (int k = 0; k < COLOR_FIELDS; ++k) {
    char label[32];
    double v;
    // Field k is row k / 3, column "RGB"[k % 3]; for example, field 5 is row 1, column B.
    snprintf(label, sizeof label, "%s %c", ColorRowName[k / 3], "RGB"[k % 3]);
    // Each field must hold a whole number from 0 to 255. The first refused field stops the check
    // before anything is stored.
    if (!DlgFieldReadAs(dlg, ID_FIELD_FIRST + k, label, FIELD_WHOLE, 0, 255, &v)) return 0;
  }
  char f[COLOR_FIELDS][COLOR_FIELD_SIZE];
  for (int k = 0; k < COLOR_FIELDS; ++k) GetDlgItemTextA(dlg, ID_FIELD_FIRST + k, f[k], COLOR_FIELD_SIZE);
  return ColorFieldsStore(f, table) < 0;
}

INT_PTR CALLBACK ColorsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  ColorsDlg* d = (ColorsDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    d = (ColorsDlg*)lParam;
    // Three characters are enough for 255.
    for (int k = 0; k < COLOR_FIELDS; ++k) SendDlgItemMessageA(dlg, ID_FIELD_FIRST + k, EM_LIMITTEXT, 3, 0);
    ColorsShow(dlg, d->table);
    return TRUE;
  }
  if (!d) return FALSE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    // The snapshot taken before the dialog opened also undoes any Apply or Swap.
    memcpy(d->table, d->kept, sizeof d->kept);
    EndDialog(dlg, 0);
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lParam;
    // For example, a control id of 2503 is 2503 - 1000 - 1500, which is row 3.
    int row = (int)di->CtlID - SAMPLE - ID_FIELD_FIRST;
    if (row < 0 || row >= COLOR_ROWS) return FALSE;
    // ColorRowEntry maps the row to its entry in the table.
    const SetupRgb& c = d->table[ColorRowEntry[row]];
    HBRUSH b = CreateSolidBrush(RGB(c.r, c.g, c.b));
    FillRect(di->hDC, &di->rcItem, b);
    DeleteObject(b);
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case ID_APPLY:
      // Apply keeps the dialog open. Only the screen table redraws the drawing.
      if (ColorsStore(dlg, d->table)) {
        ColorsShow(dlg, d->table);
        ShellTrace("colors applied");
        if (d->redraw) ColorsRedraw();
      }
      return TRUE;
    case ID_SWAP_RB:
      // The typed fields are stored first, so the swap also covers values not yet applied.
      if (ColorsStore(dlg, d->table)) {
        ColorRowsSwapRB(d->table);
        ColorsShow(dlg, d->table);
      }
      return TRUE;
    case IDOK:
      if (ColorsStore(dlg, d->table)) EndDialog(dlg, 1);
      return TRUE;
  }
  return FALSE;
}

int ColorsRun(const char* tmpl, SetupRgb* table, int redraw) {
  ColorsDlg d;
  d.table = table;
  d.redraw = redraw;
  // The snapshot copies PALETTE_SIZE entries, so the table must hold at least that many.
  memcpy(d.kept, table, sizeof d.kept);
  return CmdDlgModal(tmpl, ColorsProc, (LPARAM)&d);
}

int ColorsHook() {
  int r = ColorsRun("COLORS", MainSetup.scnrgb, 1);
  // The drawing is redrawn whatever the result, because OK may have left new colours and Cancel
  // has put the old ones back.
  ColorsRedraw();
  return r;
}

}  // namespace

// The printer table has no redraw, since the drawing on screen does not use it.
int PrnColorsDialog() { return ColorsRun("PRNCOLORS", MainSetup.prnrgb, 0); }

// Each CNFG and layer dialog that the command engine opens goes through these hooks.
void ShellDialogsInstall() {
  CmdShell.layerTable = LayerTableHook;
  CmdShell.layerDialog = LyrTableChoose;
  CmdShell.attrDialog = AttrHook;
  CmdShell.listEditor = ListEditorHook;
  CmdShell.colorsDialog = ColorsHook;
}
