/*
 * Helpers the format converters share for command-line arguments, cell names, paths, the clock and
 * the end of a run. A command-line argument goes through PathUnquote, then CnvClip trims it. A
 * name from another format is mapped by NameMapped, and CnvNameProposal or CnvNameOffer then tests
 * the result. A run ends with CnvCellsClosing handing its text to CnvLogClosing, and CnvGoShow
 * shows the outcome. PathUpper returns one static buffer, so each call overwrites the text of the
 * call before.
 */
#include "cnvcommon.h"
#include "outgate.h"

#include <cctype>
#include <cstring>

#include "host.h"
#include "layerset.h"

const char* PathUpper(const char* name) {
  // Every call shares this buffer, so a caller needing two results must copy the first; snprintf
  // cuts a longer name to CNV_PATHLEN - 1 characters.
  static char buf[CNV_PATHLEN];
  snprintf(buf, sizeof buf, "%s", name ? name : "");
  for (char* p = buf; *p; ++p) *p = (char)toupper((unsigned char)*p);
  return buf;
}

void PathUnquote(const char* arg, char* out, int outSize) {
  if (!out || outSize <= 0) return;
  int n = 0;
  if (arg) {
    // The limit counts characters of arg, quotes included, not characters written; n + 1 >=
    // outSize keeps the last byte for the terminator, so outSize 1 gives an empty string.
    for (int i = 0; arg[i] && i < CNV_PATHLEN; ++i) {
      if (arg[i] == '"') continue;
      if (n + 1 >= outSize) break;
      out[n++] = arg[i];
    }
  }
  out[n] = 0;
}

int CnvArgTake(const char* cmdLine, char* arg, int argSize) {
  if (!arg || argSize <= 0) return 0;
  arg[0] = 0;
  if (!cmdLine || !*cmdLine) return 0;
  // Quotes go first, then CnvClip with n 0 only trims the tail: the argument "a b" followed by a
  // blank, quotes included, becomes a b.
  PathUnquote(cmdLine, arg, argSize);
  CnvClip(arg, 0);
  return arg[0] != 0;
}

int CrfMissing() {
  static const char* const names[] = {"QUIL7.CRF", "CELLS7.DBD", "CELLS6.DBD"};
  for (const char* name : names) {
    // Only whether a name opens for reading counts; the file is closed at once, and the relative
    // names resolve against the current folder.
    FILE* f = fopen(name, "rt");
    if (f) {
      fclose(f);
      return 0;
    }
  }
  return 1;
}

// Each loop steps by 6.2831852, so 4.0 becomes about -2.2832 in one step; an angle several turns
// out takes one step per turn.
double AngleWrap(double a) {
  while (a > 3.1415926) a -= 6.2831852;
  while (a < -3.1415926) a += 6.2831852;
  return a;
}

void LayerSelText(char* text, int textSize, uint64_t mask, int offset) {
  if (!text || textSize <= 0) return;
  LyrRangeText(mask, offset, text, (size_t)textSize);
}

int CnvSameName(const char* a, const char* b) {
  if (!a || !b) return 0;
  for (; *a && *b; ++a, ++b)
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return 0;
  // After the loop at least one string has ended, and they are equal only when both ended
  // together: "ab" and "AB" give 1, "ab" and "abc" give 0.
  return *a == *b;
}

void CnvAbortPoll(int ms, int* abortFlag) {
  if (HostAbortPoll() && abortFlag) *abortFlag = 1;
  // The pause is skipped once *abortFlag is set, so a Yes returns at once; with a null flag the
  // poll's answer is not kept but the pause still runs.
  if ((!abortFlag || !*abortFlag) && ms > 0) HostPause(ms);
}

void CnvRunPoll(int ms, int* abortFlag, const int* extAbort) {
  CnvAbortPoll(ms, abortFlag);
  // The external flag is read after the host poll and can only set *abortFlag, never clear it, so
  // a cancel from the progress dialog counts without a Yes.
  if (extAbort && *extAbort) *abortFlag = 1;
}

void CnvCounterNum(void (*counter)(int id, const char* text), int id, long v) {
  if (!counter) return;
  char t[32];
  snprintf(t, sizeof t, "%ld", v);
  counter(id, t);
}

void CnvNow(struct tm* now, int fixed) {
  // With fixed, *now keeps the time the caller set; a failed localtime also leaves it unchanged.
  if (fixed || !now) return;
  time_t t = time(nullptr);
  struct tm* lt = localtime(&t);
  if (lt) *now = *lt;
}

void CnvTakeNow(struct tm* now, int fixed, char* date, int dateSize, char* clock, int clockSize) {
  CnvNow(now, fixed);
  // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and % 100: tm_year 105 is printed
  // 05.
  snprintf(date, (size_t)dateSize, "%02d/%02d/%02d", now->tm_mon + 1, now->tm_mday, now->tm_year % 100);
  snprintf(clock, (size_t)clockSize, "%02d:%02d:%02d", now->tm_hour, now->tm_min, now->tm_sec);
}

int CnvYesNo(char* value, int size) {
  // Upper-cased in place first, so "yes" comes back as "YES" and counts; anything else, the empty
  // string included, is overwritten with "N".
  for (char* p = value; *p; ++p) *p = (char)toupper((unsigned char)*p);
  if (value[0] == 'Y') return 1;
  snprintf(value, (size_t)size, "N");
  return 0;
}

int CnvFileClose(FILE** f) {
  // The text files' close: put in place only when written whole.
  TextFile t{*f};
  *f = nullptr;
  // *f was cleared before the close, so the caller never keeps the closed stream whatever
  // TextClose returns.
  return TextClose(&t);
}

int CnvLogClosing(TextFile* log, int converted, char* text, int size) {
  // The text goes in only when the log is open; a failed close demotes only a completed run, while
  // an aborted run keeps its own text.
  if (*log) TextPrintf(*log, "\n%s\n", text);
  if (!TextClose(log) && converted) {
    HostError("Unable to Write Log File ... Can't Continue");
    snprintf(text, (size_t)size, "Aborted ... Files may be Incomplete");
    converted = 0;
  }
  return converted;
}

// The name cut at 32 with every character a cell name refuses made '_'.
static void NameMapped(const char* name, char* out) {
  static const char kRefused[] = " \"*+'`./:;<=>?\\|()%";
  int n = 0;
  // Bytes from 0x7F up are replaced too, so a character of several bytes becomes one '_' per byte;
  // out holds at most CNV_NAMLEN characters.
  for (const unsigned char* p = (const unsigned char*)name; *p && n < CNV_NAMLEN; ++p)
    out[n++] = (*p <= ' ' || *p >= 0x7f || strchr(kRefused, *p)) ? '_' : (char)*p;
  out[n] = 0;
}

void CnvNameProposal(const char* name, char* out) {
  NameMapped(name, out);
  // Only a nonempty mapped name is tested, so an empty input stays empty rather than becoming "?".
  if (out[0] && !CellNameValid(out)) snprintf(out, CNV_NAMLEN + 1, "?");
}

int CnvNameOffer(const char* refused, char* out, int (*bad)(void* ctx, const char* name), void* ctx) {
  char base[CNV_NAMLEN + 1];
  NameMapped(refused ? refused : "", base);
  for (char* p = base; *p; ++p) *p = (char)toupper((unsigned char)*p);
  if (!base[0]) snprintf(base, sizeof base, "CELL");
  snprintf(out, CNV_NAMLEN + 1, "%s", base);
  // bad returns nonzero while the name is still refused; the unnumbered name is always tried
  // first.
  if (!bad(ctx, out)) return 1;
  // A number after the name, the name cut to leave room for it: a reserved
  // name and a name taken by an earlier cell both come free this way.
  for (int n = 2; n <= 9999; ++n) {
    char tail[8];
    int t = snprintf(tail, sizeof tail, "_%d", n);
    // The suffix length t sets how much of base is kept: a 32-character base with n = 12 gets tail
    // "_12" of 3, base cut to 29, so out stays at 32 characters.
    snprintf(out, CNV_NAMLEN + 1, "%.*s%s", CNV_NAMLEN - t, base, tail);
    if (!bad(ctx, out)) return 1;
  }
  // Every number refused: out falls back to the bare mapped name.
  snprintf(out, CNV_NAMLEN + 1, "%s", base);
  return 0;
}

void CnvCountNotes(const CnvCountNote* notes, int count, void (*list)(void* ctx, const char* text), void* ctx) {
  for (int i = 0; i < count; ++i)
    if (notes[i].n) {
      char msg[200];
      // Each note's text serves as the format, with its count as the only argument.
      snprintf(msg, sizeof msg, notes[i].text, notes[i].n);
      list(ctx, msg);
    }
}

int CnvCellsClosing(TextFile* log, int converted, const char* skipped, const char* note, int files, char* text,
                    int size) {
  char extra[200] = "";
  if (note && note[0]) snprintf(extra, sizeof extra, "\n\n%s", note);
  // A skip overrides success: CnvLogClosing gets 0, so even a log written whole yields 0, while
  // the text still counts the files made.
  if (converted && skipped) {
    snprintf(text, (size_t)size, "??? Some %s were Skipped ... Files may be Incomplete%s\n\n%d TLC Files Made", skipped,
             extra, files);
    return CnvLogClosing(log, 0, text, size);
  }
  if (converted)
    snprintf(text, (size_t)size, "Completed ... %d TLC Files Made%s\n\nUse Import to Register Cells in Drawing", files,
             extra);
  else
    snprintf(text, (size_t)size, "Aborted ... Files may be Incomplete");
  return CnvLogClosing(log, converted, text, size);
}

int CnvGoShow(int outcome, int aborted, const char* text) {
  if (outcome == aborted)
    HostError(text);
  else
    HostMsgBox(text, nullptr, HOST_CAP_PROGRAM, HOST_OK);
  return outcome;
}

char* CnvClip(char* text, int n) {
  if (!text) return text;
  // Only the tail is trimmed; leading and inner characters stay, so "AB", a tab and a carriage
  // return become "AB".
  size_t len = strlen(text);
  while (len > 0 && ((unsigned char)text[len - 1] < '!' || (unsigned char)text[len - 1] > '~')) --len;
  text[len] = 0;
  // The cut follows the trim, so n counts kept characters: "ABCDE " with n 3 gives "ABC".
  if (n > 0 && len > (size_t)n) text[n] = 0;
  return text;
}

static void CopyPart(char* out, const char* from, size_t len) {
  if (!out) return;
  // A null out skips that part; a part too long for a CNV_PATHLEN buffer is cut.
  if (len >= CNV_PATHLEN) len = CNV_PATHLEN - 1;
  memcpy(out, from, len);
  out[len] = 0;
}

void CnvPathSplit(const char* path, char* drive, char* folder, char* name, char* ext) {
  if (!path) path = "";
  const char* p = path;
  // A drive counts only as a colon in second place: C:\a\b.txt gives drive "C:", folder "\a\",
  // name "b" and extension ".txt".
  size_t dlen = (p[0] && p[1] == ':') ? 2 : 0;
  CopyPart(drive, p, dlen);
  p += dlen;
  const char* lastSep = nullptr;
  for (const char* q = p; *q; ++q)
    if (*q == '\\' || *q == '/') lastSep = q;
  const char* base = lastSep ? lastSep + 1 : p;
  CopyPart(folder, p, (size_t)(base - p));
  // The last dot of the base name starts the extension, so "a.b.c" splits into "a.b" and ".c", and
  // ".cfg" leaves the name empty.
  const char* dot = strrchr(base, '.');
  if (!dot) dot = base + strlen(base);
  CopyPart(name, base, (size_t)(dot - base));
  CopyPart(ext, dot, strlen(dot));
}

void CnvLdmCaption(const char* ldmPath, char* text, int size) {
  if (!text || size <= 0) return;
  char n[CNV_PATHLEN], e[CNV_PATHLEN];
  // Null buffers for drive and folder skip those parts.
  CnvPathSplit(ldmPath, nullptr, nullptr, n, e);
  snprintf(text, (size_t)size, "Building %s%s", n, e);
}

int CnvFileNamesCheck(const char* const* paths, int count) {
  int faults = 0;
  for (int k = 0; k < count; ++k) {
    char d[CNV_PATHLEN], f[CNV_PATHLEN], n[CNV_PATHLEN], e[CNV_PATHLEN];
    CnvPathSplit(paths[k], d, f, n, e);
    // Only the base name without extension is checked; the counts FileNameCheck returns are summed
    // over all paths.
    faults += FileNameCheck(n);
  }
  return faults;
}
