// The rules of the shell's configuration dialogs, apart from their windows:
// the layer table pick dialog (rows, clicks, pages), the layer attribute
// buttons, the list editor's four lists and their saving, and the colour
// tables' rows. The Win32 dialogs only show what these give and hand back
// what was typed or clicked.
#ifndef QUIL_EDITOR_SHELL_SHELLDLG_H
#define QUIL_EDITOR_SHELL_SHELLDLG_H

#include <cstddef>
#include <cstdint>

#include "mainsetup.h"

// --- LYRTABLE -----------------------------------------------------------------------
enum {
  LT_KIND_VIEW = 0,  // ticks are the rows' view bits
  LT_KIND_OPEN = 1,  // ticks are the rows' open bits
  LT_KIND_PICK = 2,  // one layer is chosen
  LT_PAGE_ROWS = 32,
  LT_PAGES = 8,
  LT_ROW_TEXT = 32,
};

// The caption of the page ("View Table %d", "Open Table %d", "Layer Table
// %d"), pages counted from 1.
void LyrTableTitle(int kind, int page, char* text, size_t size);
// Row r (0..255) as "%-9s%d"; the result is 1 when the row can be ticked
// (its number is 1..256), 0 when its box is disabled.
int LyrTableRowText(int row, char* text, size_t size);
// Whether row r's box is ticked: its view or open bit, or, when picking,
// whether it carries the picked layer.
int LyrTableRowChecked(int kind, int row, int picked);
// A click on row r: view and open set or clear the bit on every row of that
// layer number; picking makes that number the picked layer. Disabled rows
// change nothing. Returns the layer number the click concerned, 0 for none.
int LyrTableClick(int kind, int row, int on, int* picked);
// "Set All" (on 1) and "Clear All" (on 0) for the view or open bits.
void LyrTableAll(int kind, int on);
// "All Layers": the view or open override flips; the sets are rebuilt.
void LyrTableOverride(int kind);
// The override's state for the check box.
int LyrTableOverrideOn(int kind);

// --- ATTR ---------------------------------------------------------------------------
enum {
  ATTR_COLOUR_FIRST = 1700,
  ATTR_COLOURS = 13,
  ATTR_FILL_FIRST = 1800,
  ATTR_FILLS = 14,
  ATTR_DASH_FIRST = 1900,
  ATTR_DASHES = 5,
};
// The palette entry and the caption letter of colour button i (0..12).
int AttrColourEntry(int i);
char AttrColourLetter(int i);
// A colour, fill or dash button applied to layer n (1..256): 1 when the
// id is one of them (the samples are then repainted), else 0.
int AttrButton(int id, int layer);
// The check boxes: 2007 solid fill, 2004 no fill, 2005 no dash, 2008 fine
// hatch, 2006 merged solid fill. AttrCheckGet gives the state, AttrCheckSet
// applies one at once (1 when the id is one of them).
int AttrCheckGet(int id);
int AttrCheckSet(int id, int on);
extern const int AttrCheckIds[5];

// --- EDLIST -------------------------------------------------------------------------
enum {
  EDL_LAYERS = 0,  // the order of CNFG's buttons 1232..1235
  EDL_FKEYS = 1,
  EDL_FONTS = 2,
  EDL_RES = 3,
  EDL_KINDS = 4,
  EDL_LINE_SIZE = 300,  // a line of the list box as the editor reads it
  EDL_NOTE_SIZE = 1024,
};
// Heading (1228) and column caption (1233) of a use.
const char* EdListHeading(int kind);
const char* EdListCaption(int kind);
// How many lines the use keeps.
int EdListMax(int kind);
// Line i of the list as the editor shows it; 0 past the end.
int EdListLine(int kind, int i, char* text, size_t size);
// Text put in by Insert or Add: leading blanks and tabs removed.
const char* EdListInsertText(const char* text);
// A line Save refuses (a layer number or a resistance figure that is no
// number): its position from 1 and a message naming it; 0 when all are good.
int EdListCheck(int kind, const char* const* lines, int count, char* msg, size_t size);
// What Save would leave out or cut: a note for the user ("" when nothing).
// Returns the number of things noted.
int EdListCutNote(int kind, const char* const* lines, int count, char* note, size_t size);
// Save: the lines rebuild the use's table in the setup (cut as the note
// says). Layers: every rank's view and open rows are set, the sets rebuilt.
void EdListSave(int kind, const char* const* lines, int count);

// --- COLORS and PRNCOLORS -----------------------------------------------------------
enum { COLOR_ROWS = 12, COLOR_FIELDS = 36, COLOR_FIELD_SIZE = 16 };
extern const int ColorRowEntry[COLOR_ROWS];
extern const char* const ColorRowName[COLOR_ROWS];
// The twelve rows of a table as 36 texts (row by row: red, green, blue).
void ColorFieldsFill(const SetupRgb* table, char fields[COLOR_FIELDS][COLOR_FIELD_SIZE]);
// Stores the 36 texts into the table when every one is a whole number
// 0..255: returns -1; else the index of the first field that is not, and
// the table is left as it was.
int ColorFieldsStore(const char fields[COLOR_FIELDS][COLOR_FIELD_SIZE], SetupRgb* table);
// "R<>B": red and blue exchanged in every row.
void ColorRowsSwapRB(SetupRgb* table);

#endif
