/*
 * Reads and writes the setup files of a drawing folder: the main setup file's options into
 * SatSetup, a program's own settings file into the frame's slots, recent lists and keyed lists,
 * and the cell reference file into the Cells table. Each file read is first protected in the
 * output gate. UsfWrite replaces the program's settings file through GateFopen and GateFclose.
 * UsfRead matches each line against the key table, the recent lists and the keyed lists in that
 * order, and a line taken by one is cleared so no later matcher sees it. Cells are stored from
 * index 1, where GetCinfo, SatCellPlaces and the cycle search look them up.
 */
#include "satsetup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cellwalk.h"
#include "host.h"
#include "namecheck.h"
#include "outgate.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satutil.h"
#include "tlcline.h"

// Cells.cell is used from index 1 to Cells.count; SatCrfReadAs never fills entry 0.
CellInfoTable Cells;

namespace {

// Case-insensitive prefix test: 1 when line starts with key, whatever follows. A line shorter than
// key fails at its terminator.
int KeyIs(const char* line, const char* key) {
  size_t n = strlen(key);
  for (size_t i = 0; i < n; ++i) {
    if (!line[i] || tolower((unsigned char)line[i]) != tolower((unsigned char)key[i])) return 0;
  }
  return 1;
}

// The text after the first '=', or "" when there is none.
const char* AfterEquals(const char* line) {
  const char* e = strchr(line, '=');
  return e ? e + 1 : "";
}

// "<prefix><digits>=" at the start of line: the number, or -1.
int NumberedKey(const char* line, const char* prefix) {
  if (!KeyIs(line, prefix)) return -1;
  const char* p = line + strlen(prefix);
  if (!isdigit((unsigned char)*p)) return -1;
  long v = 0;
  while (isdigit((unsigned char)*p)) {
    // Digits past a value of 100000 are still consumed but no longer added, so the number stays
    // bounded. "font12=" gives 12; "font12" and "font=" give -1.
    if (v < 100000) v = v * 10 + (*p - '0');
    ++p;
  }
  return *p == '=' ? (int)v : -1;
}

// The values an entry has before its number line is applied: rank 1, a unit box from 0,0 to 1,1,
// and no counts.
void CellDefaults(CellInfo& c) {
  snprintf(c.name, sizeof c.name, "NONE");
  c.flags = 1;
  c.l = c.b = 0;
  c.r = c.t = 1;
  c.nb = c.np = c.nv = c.nc = 0;
}

}  // namespace

void CellInfoReset() {
  Cells.count = 0;
  Cells.curName[0] = '\0';
  Cells.curIndex = Cells.curRank = 0;
  // Every entry is cleared, not only the counted ones.
  memset(Cells.cell, 0, sizeof Cells.cell);
}

namespace {

// A flag of the main setup file, as the editor writes it ("%d"): one that
// is no whole number is not taken (the option keeps its default) rather
// than read as 0 or as the digits it starts with.
void SetupFlag(const char* text, int* flag) {
  long v = 0;
  if (SettingWhole(text, &v) == SETNUM_OK) *flag = (int)v;
}

}  // namespace

int UsfMainRead() {
  // Protected even when the file is missing, and before it is opened.
  GateProtectAlways("QUIL7.USF");  // a drawing file: never an output
  FILE* f = SatOpen("QUIL7.USF", "r");
  // A missing file gives 1 and leaves SatSetup as it was. A found file clears an earlier bad scale
  // first.
  if (!f) return 1;
  SatSetup.scaleBad[0] = 0;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    strclip(line, 0);
    size_t len = strlen(line);
    if (KeyIs(line, "scale=")) {
      if (len > 6) {
        // A scale such as 0.5 is a real number of units. One that is no
        // such number keeps 1000 and is named when a run is asked for:
        // coordinates are divided and multiplied by it everywhere.
        double v = 0;
        if (SatScaleRead(AfterEquals(line), &v)) {
          SatSetup.scale = v;
          SatSetup.scaleBad[0] = 0;
        } else {
          // Only the first 24 characters are kept for the message.
          snprintf(SatSetup.scaleBad, sizeof SatSetup.scaleBad, "%.24s", AfterEquals(line));
        }
      }
    } else if (KeyIs(line, "notips=")) {
      // For the longer flag keys an empty value still reaches SetupFlag, where SettingWhole's
      // empty result keeps the default.
      if (len > 7) SetupFlag(AfterEquals(line), &SatSetup.notips);
    } else if (KeyIs(line, "physunit=")) {
      if (len > 9) snprintf(SatSetup.physunit, sizeof SatSetup.physunit, "%s", AfterEquals(line));
    } else if (KeyIs(line, "stdmsgbox=")) {
      if (len > 7) SetupFlag(AfterEquals(line), &SatSetup.stdmsgbox);
    } else if (KeyIs(line, "texttoolbar=")) {
      if (len > 7) SetupFlag(AfterEquals(line), &SatSetup.texttoolbar);
    } else if (KeyIs(line, "winemods=")) {
      if (len > 7) SetupFlag(AfterEquals(line), &SatSetup.winemods);
    }
  }
  fclose(f);
  return 0;
}

int UsfReadKey(int i, const char* key, char* line) {
  // Only a line not already taken is examined. The key includes its '=', so a line that is the key
  // alone stores "". The line is then cleared so no other key, recent entry or list takes it.
  if (!line[0] || !KeyIs(line, key)) return 0;
  snprintf(UsfSlot(i), SAT_SLOT_SIZE, "%s", strlen(line) > strlen(key) ? AfterEquals(line) : "");
  line[0] = '\0';
  return 1;
}

int UsfReadRecent(int i, char* line) {
  if (!line[0]) return 0;
  // rdp<i>= goes to the recent applications and rdf<i>= to the recent files. The caller tries each
  // i from 0.
  if (NumberedKey(line, "rdp") == i) {
    snprintf(SatFrame.recentApp[i], SAT_PATH_SIZE, "%s", AfterEquals(line));
    line[0] = '\0';
    return 1;
  }
  if (NumberedKey(line, "rdf") == i) {
    snprintf(SatFrame.recentFile[i], SAT_PATH_SIZE, "%s", AfterEquals(line));
    line[0] = '\0';
    return 1;
  }
  return 0;
}

int UsfFlag(int i) {
  char* s = UsfSlot(i);
  // The slot is upper-cased in place, so "yes" is kept as "YES". Any value not starting with Y is
  // rewritten as "N". An out-of-range i reads the shared empty text and writes nothing.
  for (char* p = s; *p; ++p) *p = (char)toupper((unsigned char)*p);
  if (s[0] == 'Y') return 1;
  if (i >= 0 && i < SAT_SLOTS) snprintf(s, SAT_SLOT_SIZE, "N");
  return 0;
}

int UsfRead() {
  const SatProgram* prog = SatFrame.prog;
  if (!prog) return 1;
  char name[SAT_PATH_SIZE];
  snprintf(name, sizeof name, "%s.usf", prog->displayName);
  GateProtectAlways(name);  // only its own writer (UsfWrite) replaces it
  FILE* f = SatOpen(name, "r");
  if (!f) return 1;
  char line[SAT_SLOT_SIZE + 8];
  while (fGetLine(line, SAT_SLOT_SIZE, f)) {
    strclip(line, 255);
    // Each line goes to at most one place: the first key that matches it, else a recent entry,
    // else a keyed list.
    for (int i = 0; prog->keys && i < SAT_SLOTS && prog->keys[i]; ++i) UsfReadKey(i, prog->keys[i], line);
    for (int i = 0; i < SAT_RECENT; ++i) UsfReadRecent(i, line);
    if (!line[0] || !prog->lists) continue;
    for (SatUsfList* l = prog->lists; l->key; ++l) {
      int n = NumberedKey(line, l->key);
      if (n < 0) continue;
      if (n >= l->max) {
        // A stored list longer than the table: the rest is refused, not
        // written past the table's end.
        char text[SAT_TEXT_SIZE];
        snprintf(text, sizeof text, "Too Many %s Entries in %s.usf ... %d Kept", l->key,
                 prog->displayName, l->max);
        WarningShow(text);
      } else {
        // Each entry is cut to the list's entry size.
        snprintf(l->data + (size_t)n * (size_t)l->size, (size_t)l->size, "%s", AfterEquals(line));
      }
      line[0] = '\0';
      break;
    }
  }
  fclose(f);
  // setupApply then completes and checks what was read.
  if (prog->setupApply) prog->setupApply(SatFrame.st, 0);
  return 0;
}

int UsfWrite() {
  const SatProgram* prog = SatFrame.prog;
  if (!prog) return 1;
  // The settings are completed before writing, so the file holds what the program will use.
  if (prog->setupApply) prog->setupApply(SatFrame.st, 0);
  char name[SAT_PATH_SIZE];
  snprintf(name, sizeof name, "%s.usf", prog->displayName);
  FILE* f = GateFopen(name, "w", GATE_OWN);
  if (!f) return 1;
  int bad = 0;
  for (int i = 0; prog->keys && i < SAT_SLOTS && prog->keys[i]; ++i)
    if (fprintf(f, "%s%s\n", prog->keys[i], SatFrame.slots[i]) < 0) bad = 1;
  for (int i = 0; i < SAT_RECENT; ++i) {
    if (fprintf(f, "rdp%d=%s\n", i, SatFrame.recentApp[i]) < 0) bad = 1;
    if (fprintf(f, "rdf%d=%s\n", i, SatFrame.recentFile[i]) < 0) bad = 1;
  }
  for (SatUsfList* l = prog->lists; l && l->key; ++l) {
    for (int n = 0; n < l->max; ++n) {
      const char* v = l->data + (size_t)n * (size_t)l->size;
      // Empty entries are not written, so the numbers may have gaps; UsfRead places each entry by
      // its number.
      if (v[0] && fprintf(f, "%s%d=%s\n", l->key, n, v) < 0) bad = 1;
    }
  }
  if (ferror(f)) bad = 1;
  if (!GateFclose(f, bad)) bad = 1;
  return bad;
}

void RecentPush(char list[][260], const char* text) {
  if (!text || !text[0]) return;
  char keep[SAT_PATH_SIZE];
  // text is copied first because it may be one of the list's own entries, which the shift
  // overwrites.
  snprintf(keep, sizeof keep, "%s", text);
  // Moves text to the front. A matching entry (compared case-insensitively) is taken from its
  // place; otherwise the last entry falls off. With "a", "b", "c" and text "c", the list becomes
  // "c", "a", "b".
  int found = SAT_RECENT - 1;
  for (int i = 0; i < SAT_RECENT; ++i) {
    if (SatStricmp(list[i], keep) == 0) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) memcpy(list[i], list[i - 1], SAT_PATH_SIZE);
  memcpy(list[0], keep, SAT_PATH_SIZE);
}

int RecentDelete(char list[][260], const char* text) {
  if (!text) return 0;
  for (int i = 0; i < SAT_RECENT; ++i) {
    if (list[i][0] && SatStricmp(list[i], text) == 0) {
      // Later entries move up one and the last becomes empty. Only the first match is removed.
      for (int k = i; k + 1 < SAT_RECENT; ++k) memcpy(list[k], list[k + 1], SAT_PATH_SIZE);
      list[SAT_RECENT - 1][0] = '\0';
      return 1;
    }
  }
  return 0;
}

void RecentClean(char list[][260]) {
  for (int i = 0; i < SAT_RECENT; ++i) list[i][0] = '\0';
}

int SatCrfRead() { return SatCrfReadAs("CELLS7.CRF File Error ... Keeping Valid Cells"); }

int SatCrfReadAs(const char* badCountText) {
  GateProtectAlways("QUIL7.CRF");
  GateProtectAlways("CELLS7.DBD");
  GateProtectAlways("CELLS6.DBD");
  // The first of the three names that opens is read; all three are protected beforehand.
  FILE* f = SatOpen("QUIL7.CRF", "r");
  if (!f) f = SatOpen("CELLS7.DBD", "r");
  if (!f) f = SatOpen("CELLS6.DBD", "r");
  if (!f) return 1;
  Cells.count = 0;
  char line[1024];
  // The count line as the editor writes it; one that is no count (damaged
  // or edited) reads the entries the file holds and says the file is bad,
  // never an empty table from a count read as 0.
  int announced = 0, countBad = 0;
  long count = 0;
  if (fgets(line, sizeof line, f)) {
    int r = SettingWhole(strclip(line, 0), &count);
    if (r == SETNUM_OK && count >= 0) announced = (int)count;
    else if (r != SETNUM_EMPTY) countBad = 1;
  }
  // An unreadable count lets the loop run past the table's size, so entries are read until end of
  // file or until the table fills.
  if (countBad) announced = CELL_INFO_MAX + 1;
  int valid = 0, tooMany = 0;
  for (int i = 0; i < announced; ++i) {
    if (!fgets(line, sizeof line, f)) break;
    // The whole name is checked before it is cut to size: a name becomes a
    // file name, so one that leaves the drawing, names a device or only
    // matches another cell after the cut must never reach a path.
    char name[NAMLEN + 1];
    strclip(line, 0);
    bool nameOk = strlen(line) <= NAMLEN && CellNameValid(line);
    snprintf(name, sizeof name, "%.*s", (int)NAMLEN, line);
    if (!fgets(line, sizeof line, f)) break;
    // Checked only once both lines of an entry are read, so a file of exactly CELL_INFO_MAX
    // entries is not reported as too many.
    if (valid >= CELL_INFO_MAX) {
      tooMany = 1;
      break;
    }
    // Entries fill from index 1. A rejected entry leaves valid unchanged, so the next entry
    // overwrites its slot.
    CellInfo& c = Cells.cell[valid + 1];
    CellDefaults(c);
    for (char* p = name; *p; ++p) *p = (char)toupper((unsigned char)*p);
    snprintf(c.name, sizeof c.name, "%s", name);
    int32_t v[9];
    int got = 0;
    for (const char* p = line; got < 9;) {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p || *p == '\r' || *p == '\n') break;
      char* end = nullptr;
      long long n = strtoll(p, &end, 10);
      if (end == p) break;
      // Numbers are clamped to the int32 range rather than wrapped.
      v[got++] = (int32_t)(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
      p = end;
    }
    if (!nameOk || got < 1 || v[0] < 1 || v[0] > 24) continue;  // a bad entry is left out, not kept in place
    c.flags = v[0];
    int32_t* fields[8] = {&c.l, &c.b, &c.r, &c.t, &c.nb, &c.np, &c.nv, &c.nc};
    // Fields present after the flags replace the defaults in the order l, b, r, t, nb, np, nv, nc.
    // Missing fields keep the CellDefaults values.
    for (int k = 1; k < got; ++k) *fields[k - 1] = v[k];
    ++valid;
  }
  fclose(f);
  Cells.count = valid;
  // Too many cells is reported in place of a bad count. The caller's text is shown when entries
  // were dropped or the count was no number. An empty count line reads no entries and warns of
  // nothing.
  if (tooMany) {
    char text[SAT_TEXT_SIZE];
    snprintf(text, sizeof text, "Too Many Cells in Cell Reference File ... %d Kept", CELL_INFO_MAX);
    WarningShow(text);
  } else if (valid != announced || countBad) {
    WarningShow(badCountText);
  }
  return 0;
}

int GetCinfo(const char* name) {
  // The current cell is cleared first, so a miss leaves none current. A hit returns the 1-based
  // index and sets the rank from the low five bits of the flags.
  Cells.curName[0] = '\0';
  Cells.curIndex = Cells.curRank = 0;
  if (!name || !name[0]) return 0;
  for (int i = 1; i <= Cells.count; ++i) {
    if (SatStricmp(Cells.cell[i].name, name) == 0) {
      // Asked for every placement record read: a plain bounded copy.
      TlcCopyCut(Cells.curName, Cells.cell[i].name, (int)sizeof Cells.curName - 1, 0);
      Cells.curIndex = i;
      Cells.curRank = Cells.cell[i].flags & 0x1f;
      return i;
    }
  }
  return 0;
}

const char* CellInfoText(int i) {
  // The text lives in one static buffer that the next call overwrites.
  static char text[NAMLEN + 16];
  if (i < 1 || i > Cells.count) {
    text[0] = '\0';
    return text;
  }
  snprintf(text, sizeof text, "%s (%d)", Cells.cell[i].name, Cells.cell[i].flags & 0x1f);
  return text;
}

int CellExists(const char* name, int starAllowed) {
  // A "*" passes without a lookup only when allowed. A miss shows a message and pauses.
  if (name && starAllowed && strcmp(name, "*") == 0) return 1;
  if (GetCinfo(name)) return 1;
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text, "Cell \"%s\" does Not Exist", name ? name : "");
  MessageBoxPause(text, HOST_CAP_PROGRAM, HOST_OK);
  return 0;
}

void SetupMissingShow() {
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text,
           "The Current Folder is %s\n\nThe Main Setup File is Missing\n\nStart a QUIL Drawing to Create "
           "One\n\nThis Program Should Run from a Drawing Folder",
           SatFrame.startFolder);
  ErrorShow(text);
}

void CrfMissingShow() {
  char text[SAT_TEXT_SIZE];
  snprintf(text, sizeof text,
           "The Current Folder is %s\n\nThe Cell Reference File is Missing and is not a Drawing "
           "Folder\n\nThis Program Should Run from a Drawing Folder",
           SatFrame.startFolder);
  ErrorShow(text);
}

int FolderMake(const char* path) {
  if (!path || !path[0]) return 1;
  char text[SAT_TEXT_SIZE];
  // SatMkdir's 0 is a new folder, which is announced. 1 passes quietly. Denial and any other code
  // are errors that set the abort flag.
  switch (SatMkdir(path)) {
    case 0:
      snprintf(text, sizeof text, "Folder %s was Created", path);
      MessageBoxPause(text, HOST_CAP_PROGRAM, HOST_OK);
      return 1;
    case 1:
      return 1;
    case SAT_MKDIR_DENIED:
      snprintf(text, sizeof text, "Folder %s can't be Created ... the Drawing Folder can't be Written", path);
      ErrorShow(text);
      return 0;
    default:
      snprintf(text, sizeof text, "Folder %s is Invalid", path);
      ErrorShow(text);
      return 0;
  }
}

namespace {

int StorePlaces(void*, int cell, std::vector<int>* out) {
  // Callback for CwCycleFind: lists what cell places by reading its record into TlcStore, keeping
  // the low 14 bits of each getA value. A cell that places nothing or cannot be read yields an
  // empty list, and 0 is returned in every case.
  out->clear();
  if (!SatCellPlaces(cell) || TlcReadC(Cells.cell[cell].name, 0) != 0) return 0;
  for (int32_t k = 1; k <= TlcStore.nA[0]; ++k) out->push_back(getA(0, 0, k) & 0x3fff);
  return 0;
}

// Out-of-range cells are named "?".
const char* StoreName(void*, int cell) { return cell >= 1 && cell <= Cells.count ? Cells.cell[cell].name : "?"; }

}  // namespace

int SatCellPlaces(int i) {
  if (i < 1 || i > Cells.count) return 0;
  CwCellInfo info{};
  info.rank = Cells.cell[i].flags & 0x1f;
  info.nInst = Cells.cell[i].nc;
  // CwCellPlaces decides from the rank and nc alone.
  return CwCellPlaces(info);
}

int SatCwCellInfo(int i, CwCellInfo* out) {
  // out is zeroed first, so an out-of-range index returns 1 with an empty record.
  std::memset(out, 0, sizeof *out);
  if (i < 1 || i > Cells.count) return 1;
  const CellInfo& c = Cells.cell[i];
  // Asked for every placement a walk meets: a plain bounded copy.
  size_t n = strnlen(c.name, sizeof out->name - 1);
  std::memcpy(out->name, c.name, n);
  out->name[n] = '\0';
  out->rank = c.flags & 0x1f;
  out->l = c.l;
  out->b = c.b;
  out->r = c.r;
  out->t = c.t;
  out->nInst = c.nc;
  return 0;
}

int SatPlaceCycle(int mainCell, char* text, size_t size) {
  int found = CwCycleFind(mainCell, StorePlaces, StoreName, nullptr, text, size);
  // freeCEL(0) runs after the search whatever it found. Only a result of 1 counts, with text as
  // CwCycleFind filled it.
  freeCEL(0);
  return found == 1;
}
