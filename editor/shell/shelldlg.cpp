/*
 * Backs the shell's setup dialogs: the layer tables, the attribute buttons and check boxes, the
 * edit lists and the colour fields. Each reads its rows from MainSetup and writes its edits back
 * there. Layer-table clicks change row flags and then rebuild the layer sets. Edit lists are
 * checked with EdListCheck, their cuts reported with EdListCutNote, and then stored with
 * EdListSave, which parses each line into MainSetup. Colour fields map rows to table entries
 * through ColorRowEntry.
 */
#include "shelldlg.h"

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layerview.h"
#include "render.h"
#include "satutil.h"

namespace {

// An out-of-range row gives 0, which NumberUsable rejects, so callers treat it as an empty row.
int RowNumber(int row) {
  if (row < 0 || row >= LAYER_MAX) return 0;
  return MainSetup.layers[row].number;
}

int NumberUsable(int n) { return n >= 1 && n <= LAYER_MAX; }

// Every kind other than the open one maps to the view bit; pick callers return before using it.
int KindBit(int kind) { return kind == LT_KIND_OPEN ? LAYER_OPEN_BIT : LAYER_VIEW_BIT; }

// The three sets are rebuilt together after any flag change, so none is left behind the rows.
void SetsRebuild() {
  LyrViewBuild();
  LyrOpenBuild();
  LyrActiveBuild();
}

// Appends to a bounded text; what does not fit is dropped.
void Append(char* text, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, size_t size, const char* fmt, ...) {
  size_t used = strlen(text);
  // With no room for even one character and the NUL, nothing is written; otherwise vsnprintf cuts
  // the text to what fits.
  if (used + 1 >= size) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text + used, size - used, fmt, ap);
  va_end(ap);
}

// Splits off the next word (separated by any of seps); the word's length.
const char* NextWord(const char* p, const char* seps, size_t* len) {
  while (*p && strchr(seps, *p)) ++p;
  // On a string of separators only, the length is 0 and w points at the terminator.
  const char* w = p;
  while (*p && !strchr(seps, *p)) ++p;
  *len = (size_t)(p - w);
  return w;
}

// A whole number written in full (sign and digits, nothing after); 1 when
// it is one and fits v.
int WholeNumber(const char* w, size_t len, long* v) {
  char buf[32];
  // The word is copied so it ends in a NUL inside the line; a word of 32 or more characters is
  // refused.
  if (len == 0 || len >= sizeof buf) return 0;
  memcpy(buf, w, len);
  buf[len] = '\0';
  char* end = nullptr;
  errno = 0;
  long x = strtol(buf, &end, 10);
  // No digits, trailing characters such as "12a", or a value beyond long's range all refuse the
  // word.
  if (end == buf || *end || errno) return 0;
  *v = x;
  return 1;
}

// Layer line: name and number. A name longer than the kept length is cut.
void LayerParse(const char* line, LayerEntry* e, int* nameCut) {
  size_t len;
  const char* w = NextWord(line, " \t", &len);
  *nameCut = len > LAYER_NAME_KEPT;
  if (len == 0) {
    // An empty line becomes the same "NONE" name that EdListSave gives to unused rows.
    snprintf(e->name, sizeof e->name, "NONE");
  } else {
    size_t n = len > LAYER_NAME_KEPT ? (size_t)LAYER_NAME_KEPT : len;
    memcpy(e->name, w, n);
    e->name[n] = '\0';
  }
  const char* num = NextWord(w + len, " \t", &len);
  long v;
  if (!WholeNumber(num, len, &v)) {
    e->number = 0;  // no number: an empty row
    e->flags = 0;
    return;
  }
  // Clamped: "0", "-5" and "1" all give 1, and anything above LAYER_MAX gives LAYER_MAX; a parsed
  // row starts on in both the view and the open set.
  e->number = v < 2 ? 1 : v > LAYER_MAX ? (int)LAYER_MAX : (int)v;
  e->flags = LAYER_VIEW_BIT | LAYER_OPEN_BIT;
}

// Resistance row: four numbers and a comment, split by blanks or commas. A
// missing number is 0 as when the setup file is read.
void ResParse(const char* line, SheetRes* r, int* commentCut) {
  // The pointers let one loop fill the four fields in order.
  double* nums[4] = {&r->sheet, &r->endCorr, &r->cornerCorr, &r->width};
  const char* p = line;
  for (int t = 0; t < 4; ++t) {
    size_t len;
    const char* w = NextWord(p, " \t,", &len);
    char buf[64];
    // A word of more than 63 characters is cut to 63 before it is read; an empty word leaves v at
    // 0.
    size_t n = len < sizeof buf - 1 ? len : sizeof buf - 1;
    memcpy(buf, w, n);
    buf[n] = '\0';
    double v = 0;
    if (n && SettingNumber(buf, &v) != SETNUM_OK) v = 0;  // BadNumberWord refuses such a row first
    *nums[t] = v;
    p = w + len;
  }
  size_t len;
  // The comment is the single next word, since blanks and commas end it; anything after it is not
  // kept.
  const char* w = NextWord(p, " \t,", &len);
  *commentCut = len > RES_COMMENT_SIZE - 1;
  size_t n = len > RES_COMMENT_SIZE - 1 ? RES_COMMENT_SIZE - 1 : len;
  memcpy(r->comment, w, n);
  r->comment[n] = '\0';
}

// The first word of the words counted from `first` (1-based) on to `last`
// that is present but not a number: its position, 0 when there is none.
int BadNumberWord(const char* line, const char* seps, int first, int last, int whole) {
  const char* p = line;
  for (int t = 1; t <= last; ++t) {
    size_t len;
    const char* w = NextWord(p, seps, &len);
    // A missing word ends the check with 0, so short rows pass, matching ResParse's 0 for a
    // missing number.
    if (len == 0) return 0;
    p = w + len;
    if (t < first) continue;
    char buf[64];
    if (len >= sizeof buf) return t;
    memcpy(buf, w, len);
    buf[len] = '\0';
    if (whole) {
      long v;
      // In whole mode "3.0" is refused, as is any word of 64 or more characters.
      if (!WholeNumber(buf, len, &v)) return t;
    } else {
      double v;
      if (SettingNumber(buf, &v) != SETNUM_OK) return t;
    }
  }
  return 0;
}

// The longest line a use keeps (0: the words' own rules apply).
size_t LineKept(int kind) {
  // Layers and resistance rows return 0; their limits come from the name and comment cuts instead.
  switch (kind) {
    case EDL_FKEYS: return CMDLINE_SIZE - 1;   // room for the command buffer's NUL
    case EDL_FONTS: return FONT_PATH_SIZE - 1;
  }
  return 0;
}

// Indexed by the list kind; used in the "Only %d %ss are kept" note, e.g. "Layers".
const char* const kNames[EDL_KINDS] = {"Layer", "F-key", "Font", "Resistance Row"};

}  // namespace

// --- LYRTABLE -----------------------------------------------------------------------

void LyrTableTitle(int kind, int page, char* text, size_t size) {
  // The pick kind falls through to "Layer Table".
  const char* fmt = kind == LT_KIND_VIEW ? "View Table %d" : kind == LT_KIND_OPEN ? "Open Table %d" : "Layer Table %d";
  snprintf(text, size, fmt, page);
}

int LyrTableRowText(int row, char* text, size_t size) {
  if (row < 0 || row >= LAYER_MAX) {
    snprintf(text, size, "%s", "");
    return 0;
  }
  const LayerEntry& e = MainSetup.layers[row];
  // The name is left-aligned in nine columns, then the number follows.
  snprintf(text, size, "%-9s%d", e.name, e.number);
  return NumberUsable(e.number);
}

int LyrTableRowChecked(int kind, int row, int picked) {
  int n = RowNumber(row);
  if (!NumberUsable(n)) return 0;
  // In pick mode every row whose number is the picked one shows checked.
  if (kind == LT_KIND_PICK) return n == picked;
  return (MainSetup.layers[row].flags & KindBit(kind)) != 0;
}

int LyrTableClick(int kind, int row, int on, int* picked) {
  int n = RowNumber(row);
  if (!NumberUsable(n)) return 0;
  if (kind == LT_KIND_PICK) {
    if (picked) *picked = n;
    return n;
  }
  int bit = KindBit(kind);
  // Every row sharing the clicked number is changed, not only the clicked row: if rows 3 and 7
  // both hold layer 5, a click on row 3 clears the bit in both.
  for (int r = 0; r < LAYER_MAX; ++r) {
    LayerEntry& e = MainSetup.layers[r];
    if (e.number != n) continue;
    e.flags = on ? (e.flags | bit) : (e.flags & ~bit);
  }
  SetsRebuild();
  return n;
}

void LyrTableAll(int kind, int on) {
  // The pick table has no flag to set.
  if (kind == LT_KIND_PICK) return;
  int bit = KindBit(kind);
  for (LayerEntry& e : MainSetup.layers) e.flags = on ? (e.flags | bit) : (e.flags & ~bit);
  SetsRebuild();
}

void LyrTableOverride(int kind) {
  // Any other kind toggles nothing but still rebuilds the active set.
  if (kind == LT_KIND_VIEW) LyrView.viewOverride = !LyrView.viewOverride;
  if (kind == LT_KIND_OPEN) LyrView.openOverride = !LyrView.openOverride;
  LyrActiveBuild();
}

int LyrTableOverrideOn(int kind) {
  return kind == LT_KIND_VIEW ? LyrView.viewOverride : kind == LT_KIND_OPEN ? LyrView.openOverride : 0;
}

// --- ATTR ---------------------------------------------------------------------------

namespace {
// Indexed by the button's offset from ATTR_COLOUR_FIRST; the first twelve entries equal
// ColorRowEntry and are followed by 7, and there is one letter per entry.
const int kColourEntry[ATTR_COLOURS] = {12, 16, 14, 17, 10, 18, 11, 19, 9, 21, 13, 20, 7};
const char kColourLetter[ATTR_COLOURS + 1] = "roylgtcabpmvw";
}  // namespace

// The first three ids go to Rd's override flags and the last two to MainSetup settings, per
// CheckField and CheckSetting.
const int AttrCheckIds[5] = {2007, 2004, 2005, 2008, 2006};

int AttrColourEntry(int i) { return i >= 0 && i < ATTR_COLOURS ? kColourEntry[i] : 0; }
char AttrColourLetter(int i) { return i >= 0 && i < ATTR_COLOURS ? kColourLetter[i] : '?'; }

// layer is 1-based. The id ranges are tried as colour, fill, then dash, and a 0 return means the
// id was not one of them; e.g. ATTR_FILL_FIRST + 2 sets fill 2.
int AttrButton(int id, int layer) {
  if (layer < 1 || layer > LAYER_MAX) return 0;
  LayerAttr& a = MainSetup.attr[layer - 1];
  if (id >= ATTR_COLOUR_FIRST && id < ATTR_COLOUR_FIRST + ATTR_COLOURS) {
    a.colour = kColourEntry[id - ATTR_COLOUR_FIRST];
    return 1;
  }
  if (id >= ATTR_FILL_FIRST && id < ATTR_FILL_FIRST + ATTR_FILLS) {
    a.fill = id - ATTR_FILL_FIRST;
    return 1;
  }
  if (id >= ATTR_DASH_FIRST && id < ATTR_DASH_FIRST + ATTR_DASHES) {
    a.dash = id - ATTR_DASH_FIRST;
    return 1;
  }
  return 0;
}

namespace {
int* CheckField(int id) {
  switch (id) {
    case 2007: return &Rd.solidFillOvr;
    case 2004: return &Rd.noFillOvr;
    case 2005: return &Rd.noDashOvr;
  }
  return nullptr;
}
int32_t* CheckSetting(int id) {
  switch (id) {
    case 2008: return &MainSetup.finefill;
    case 2006: return &MainSetup.mergefills;
  }
  return nullptr;
}
}  // namespace

// An id in neither list reads as unchecked.
int AttrCheckGet(int id) {
  if (int* f = CheckField(id)) return *f != 0;
  if (int32_t* s = CheckSetting(id)) return *s != 0;
  return 0;
}

// The stored value is 0 or 1 whatever on holds; an unknown id changes nothing and returns 0.
int AttrCheckSet(int id, int on) {
  if (int* f = CheckField(id)) {
    *f = on ? 1 : 0;
    return 1;
  }
  if (int32_t* s = CheckSetting(id)) {
    *s = on ? 1 : 0;
    return 1;
  }
  return 0;
}

// --- EDLIST -------------------------------------------------------------------------

const char* EdListHeading(int kind) {
  static const char* const k[EDL_KINDS] = {"Layers", "Fkeys F2-F12", "Fonts", "Auto R"};
  return kind >= 0 && kind < EDL_KINDS ? k[kind] : "";
}

const char* EdListCaption(int kind) {
  static const char* const k[EDL_KINDS] = {"Layername Layernumber", "Command Arguments", "Drive:\\Path\\Filename",
                                           "SheetRes EndCorrection CornerCorrection PathWidth Comment"};
  return kind >= 0 && kind < EDL_KINDS ? k[kind] : "";
}

int EdListMax(int kind) {
  // The font list covers only the entries after the first FONT_OWN, which this list does not edit.
  static const int k[EDL_KINDS] = {LAYER_MAX, FKEY_MAX, FONT_MAX - FONT_OWN, RES_MAX};
  return kind >= 0 && kind < EDL_KINDS ? k[kind] : 0;
}

int EdListLine(int kind, int i, char* text, size_t size) {
  const MainSetupState& m = MainSetup;
  // A negative or past-the-count index returns 0 and leaves text untouched.
  if (i < 0) return 0;
  switch (kind) {
    case EDL_LAYERS:
      if (i >= m.layerCount || i >= LAYER_MAX) return 0;
      snprintf(text, size, "%s  %d", m.layers[i].name, m.layers[i].number);
      return 1;
    case EDL_FKEYS:
      if (i >= m.fkeyCount || i >= FKEY_MAX) return 0;
      snprintf(text, size, "%s", m.fkeys[i]);
      return 1;
    case EDL_FONTS:
      if (FONT_OWN + i >= m.fontCount || FONT_OWN + i >= FONT_MAX) return 0;
      snprintf(text, size, "%s", m.fonts[FONT_OWN + i]);
      return 1;
    case EDL_RES: {
      if (i >= m.resCount || i >= RES_MAX) return 0;
      const SheetRes& r = m.res[i];
      // Six significant digits: 0.1234567 is shown as 0.123457.
      snprintf(text, size, "%.*g %.*g %.*g %.*g %s", 6, r.sheet, 6, r.endCorr, 6, r.cornerCorr, 6, r.width,
               r.comment);
      return 1;
    }
  }
  return 0;
}

const char* EdListInsertText(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

int EdListCutNote(int kind, const char* const* lines, int count, char* note, size_t size) {
  // The note starts empty so Append builds from the start; a zero size leaves it untouched.
  if (size) note[0] = '\0';
  if (kind < 0 || kind >= EDL_KINDS) return 0;
  int max = EdListMax(kind);
  int noted = 0;
  const int shownMax = 8;  // line notes listed; the rest are counted
  int hidden = 0;
  // Only lines that will be kept are checked; lines past the maximum are reported once, after the
  // loop.
  int kept = count < max ? count : max;
  for (int i = 0; i < kept; ++i) {
    char what[96] = "";
    size_t len = strlen(lines[i]);
    // Fkeys and fonts are judged by length; layers and resistance rows are parsed into scratch
    // entries, so the setup is not touched.
    if (LineKept(kind) && len > LineKept(kind)) {
      snprintf(what, sizeof what, "cut to %d Characters", (int)LineKept(kind));
    } else if (kind == EDL_LAYERS) {
      LayerEntry e;
      int cut;
      LayerParse(lines[i], &e, &cut);
      if (cut) snprintf(what, sizeof what, "Name cut to %d Characters", LAYER_NAME_KEPT);
    } else if (kind == EDL_RES) {
      SheetRes r;
      int cut;
      ResParse(lines[i], &r, &cut);
      if (cut) snprintf(what, sizeof what, "Comment cut to %d Characters", RES_COMMENT_SIZE - 1);
    }
    if (!what[0]) continue;
    // The first eight notes are listed and the rest only counted: with 11 cut lines, eight are
    // listed, "... and 3 more" follows, and 11 is returned.
    if (++noted <= shownMax)
      Append(note, size, "Line %d: %s\n", i + 1, what);
    else
      ++hidden;
  }
  if (hidden) Append(note, size, "... and %d more Lines cut\n", hidden);
  if (count > max) {
    ++noted;
    Append(note, size, "Only %d %ss are kept: Lines %d to %d are left out\n", max, kNames[kind], max + 1, count);
  }
  return noted;
}

int EdListCheck(int kind, const char* const* lines, int count, char* msg, size_t size) {
  if (size) msg[0] = '\0';
  // The first bad kept line stops the check and its 1-based number is returned. Layers need word 2
  // to be a whole number; resistance rows need words 1 to 4 to be numbers. Other kinds always
  // pass.
  int kept = count < EdListMax(kind) ? count : EdListMax(kind);
  for (int i = 0; i < kept; ++i) {
    int bad = kind == EDL_LAYERS ? BadNumberWord(lines[i], " \t", 2, 2, 1)
              : kind == EDL_RES  ? BadNumberWord(lines[i], " \t,", 1, 4, 0)
                                 : 0;
    if (!bad) continue;
    const char* what = kind == EDL_LAYERS ? "a Layer Number" : "a Number";
    // The echoed line is cut to 200 characters.
    snprintf(msg, size, "Line %d: Word %d is not %s\n\n%.200s", i + 1, bad, what, lines[i]);
    return i + 1;
  }
  return 0;
}

void EdListSave(int kind, const char* const* lines, int count) {
  MainSetupState& m = MainSetup;
  int max = EdListMax(kind);
  int n = count < max ? count : max;
  // A negative count stores nothing and clears every row.
  if (n < 0) n = 0;
  switch (kind) {
    case EDL_LAYERS: {
      // Every row is rewritten, and rows past n become empty rows, so no earlier entry survives.
      for (int i = 0; i < LAYER_MAX; ++i) {
        LayerEntry& e = m.layers[i];
        if (i < n) {
          int cut;
          LayerParse(lines[i], &e, &cut);
        } else {
          snprintf(e.name, sizeof e.name, "NONE");
          e.number = 0;
          e.flags = 0;
        }
      }
      m.layerCount = n;
      // The rows have moved: every rank's saved rows stand for all layers.
      for (int r = 0; r <= RANK_MAX; ++r)
        for (int g = 0; g < 4; ++g) m.vmap[r][g] = m.omap[r][g] = ~(uint64_t)0;
      // The sets are rebuilt after the maps are reset, so they reflect every layer.
      SetsRebuild();
      break;
    }
    case EDL_FKEYS:
      // Each line is cut to CMDLINE_SIZE - 1 characters, as LineKept reports, and the entries
      // after n are emptied.
      for (int i = 0; i < n; ++i) snprintf(m.fkeys[i], sizeof m.fkeys[i], "%.*s", CMDLINE_SIZE - 1, lines[i]);
      for (int i = n; i < FKEY_MAX; ++i) m.fkeys[i][0] = '\0';
      m.fkeyCount = n;
      break;
    case EDL_FONTS:
      for (int i = 0; i < n; ++i)
        snprintf(m.fonts[FONT_OWN + i], sizeof m.fonts[FONT_OWN + i], "%.*s", FONT_PATH_SIZE - 1, lines[i]);
      for (int i = n; i < FONT_MAX - FONT_OWN; ++i) m.fonts[FONT_OWN + i][0] = '\0';
      // The count includes the FONT_OWN fonts kept at the front.
      m.fontCount = FONT_OWN + n;
      break;
    case EDL_RES:
      for (int i = 0; i < RES_MAX; ++i) {
        SheetRes& r = m.res[i];
        if (i < n) {
          int cut;
          ResParse(lines[i], &r, &cut);
        } else {
          // Unused rows get sheet 1, width 1, zero corrections and an empty comment, unlike the 0
          // of a missing number.
          r = SheetRes{1, 0, 0, 1, ""};
        }
      }
      m.resCount = n;
      break;
  }
}

// --- COLORS and PRNCOLORS -----------------------------------------------------------

const int ColorRowEntry[COLOR_ROWS] = {12, 16, 14, 17, 10, 18, 11, 19, 9, 21, 13, 20};
const char* const ColorRowName[COLOR_ROWS] = {"Red",      "Orange", "Yellow", "Lime",   "Green",   "Turquois",
                                              "Cyan",     "Azure",  "Blue",   "Purple", "Magenta", "Violet"};

// Row i fills fields 3i to 3i+2 as red, green and blue of its table entry.
void ColorFieldsFill(const SetupRgb* table, char fields[COLOR_FIELDS][COLOR_FIELD_SIZE]) {
  for (int i = 0; i < COLOR_ROWS; ++i) {
    const SetupRgb& c = table[ColorRowEntry[i]];
    snprintf(fields[3 * i], COLOR_FIELD_SIZE, "%u", (unsigned)c.r);
    snprintf(fields[3 * i + 1], COLOR_FIELD_SIZE, "%u", (unsigned)c.g);
    snprintf(fields[3 * i + 2], COLOR_FIELD_SIZE, "%u", (unsigned)c.b);
  }
}

// Every field is checked before the table changes, so a bad field leaves the table as it was. The
// index of the first bad field is returned, -1 on success. Only spaces are trimmed: " 255 " passes
// and "256" fails.
int ColorFieldsStore(const char fields[COLOR_FIELDS][COLOR_FIELD_SIZE], SetupRgb* table) {
  uint8_t v[COLOR_FIELDS];
  for (int k = 0; k < COLOR_FIELDS; ++k) {
    const char* f = fields[k];
    while (*f == ' ') ++f;
    // strnlen stops at the field size for a field without a terminator.
    size_t len = strnlen(f, COLOR_FIELD_SIZE);
    while (len && f[len - 1] == ' ') --len;
    long x;
    if (!WholeNumber(f, len, &x) || x < 0 || x > 255) return k;
    v[k] = (uint8_t)x;
  }
  for (int i = 0; i < COLOR_ROWS; ++i) {
    SetupRgb& c = table[ColorRowEntry[i]];
    c.r = v[3 * i];
    c.g = v[3 * i + 1];
    c.b = v[3 * i + 2];
  }
  return -1;
}

// Only the twelve row entries swap red and blue; a second call restores them.
void ColorRowsSwapRB(SetupRgb* table) {
  for (int i = 0; i < COLOR_ROWS; ++i) {
    SetupRgb& c = table[ColorRowEntry[i]];
    uint8_t t = c.r;
    c.r = c.b;
    c.b = t;
  }
}
