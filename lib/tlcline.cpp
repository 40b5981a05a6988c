#include "tlcline.h"
#include "outgate.h"
#include "satutil.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void SourceReset(TlcLineIn* in, int tlcMode) {
  in->file = nullptr;
  in->mem = nullptr;
  in->memLen = 0;
  in->memPos = 0;
  in->eof = 0;
  in->ioError = 0;
  in->tlcMode = tlcMode;
  in->maxChars = TLC_LINE_MAX;
  in->pushedBack = 0;
  in->lineNo = 0;
  in->seenB = in->seenP = in->seenC = 0;
  in->prolog = in->anyRecord = in->endLast = 0;
  in->hdrLeft = in->hdrState = 0;
  in->hdrB = in->hdrP = in->hdrC = 0;
  in->lastTag = 0;
  in->openEnd = 0;
  in->dataLines = 0;
  in->pathLeft = -1;
  in->line[0] = 0;
  in->last = in->line;
}

// Lines of a header record from its opening to its counts line: name, two
// versions, scale, unit, date, time, rank and extent, counts.
const int kHeaderLines = 9;

void NoteOpening(TlcLineIn* in, char letter) {
  switch (letter) {
    case 'L': case 'H': case 'R': case 'C': case 'B': case 'P': case 'T':
      break;
    default:
      return;
  }
  in->anyRecord = 1;
  in->endLast = 0;
  in->lastTag = letter;
  in->dataLines = 0;
  in->pathLeft = -1;
  if (letter == 'B') ++in->seenB;
  else if (letter == 'P' || letter == 'T') ++in->seenP;
  else if (letter == 'C') ++in->seenC;
  else if (letter == 'H') {
    in->hdrLeft = kHeaderLines;
    in->hdrState = 0;
  }
}

// A line of numbers taken by a fast path (never an opening or a header
// line): what NoteLine would note of it. v holds its first n fields.
inline void NoteNumbers(TlcLineIn* in, const int64_t* v, int n) {
  if (in->prolog || !in->lastTag) return;
  ++in->dataLines;
  if (in->lastTag == 'P' && in->dataLines == 1) in->pathLeft = v && n >= 3 && v[2] > 0 ? v[2] : -1;
}

// The integer fields of a line, up to the first that is not one.
int64_t CountInts(const char* s, size_t n) {
  int64_t count = 0;
  const char* end = s + n;
  while (s < end) {
    while (s < end && (*s == ' ' || *s == '\t')) ++s;
    if (s == end) break;
    if (*s == '-' || *s == '+') ++s;
    const char* d = s;
    while (s < end && *s >= '0' && *s <= '9') ++s;
    if (s == d || (s < end && *s != ' ' && *s != '\t')) break;
    ++count;
  }
  return count;
}

// Every line read from the bytes, once (a line given back is not new).
inline void NoteLine(TlcLineIn* in, const char* s, size_t n) {
  bool opening = (n == 3 && s[0] == '<' && s[2] == '>') || (n == 2 && s[0] == '=');
  // An old-form text stands bare on its line and may read like an old-form
  // opening ("=C"): in a text record's third line it is the text.
  if (opening && s[0] == '=' && in->lastTag == 'T' && in->dataLines == 2 && !in->prolog) opening = false;
  if (in->hdrLeft) {
    if (opening) {
      in->hdrLeft = 0;  // the header ends before its counts: it can't be read
      in->hdrState = -1;
    } else if (--in->hdrLeft == 0) {
      int64_t v[4];
      if (TlcParseIntsSpan(s, n, v, 4) == 4) {
        in->hdrB = v[0], in->hdrP = v[1], in->hdrC = v[3];
        in->hdrState = 1;
      } else {
        in->hdrState = -1;
      }
    }
  }
  if (opening) {
    NoteOpening(in, s[1]);
  } else if (!in->prolog && in->lastTag && !(n >= 3 && s[0] == '<' && s[1] == '/')) {
    // A data line of an old-form record (a file with a prolog ends with
    // its closing line, which says all).
    ++in->dataLines;
    if (in->lastTag == 'P') {
      int64_t v[3];
      if (in->dataLines == 1)
        in->pathLeft = TlcParseIntsSpan(s, n, v, 3) == 3 && v[2] > 0 ? v[2] : -1;
      else if (in->pathLeft > 0)
        in->pathLeft -= CountInts(s, n) / 2;
    }
  } else if (n == 5 && memcmp(s, "<TLC>", 5) == 0) {
    in->prolog = 1;
  } else if (n == 6 && memcmp(s, "</TLC>", 6) == 0) {
    in->endLast = 1;
  }
}

// Makes bytes available; 0 when the source is used up.
int SourceFill(TlcLineIn* in) {
  if (in->memPos < in->memLen) return 1;
  if (!in->file || in->eof) {
    in->eof = 1;
    return 0;
  }
  size_t n = fread(in->chunk, 1, TLC_CHUNK, in->file);
  if (n == 0) {
    if (ferror(in->file)) in->ioError = 1;
    in->eof = 1;
    return 0;
  }
  in->mem = in->chunk;
  in->memLen = n;
  in->memPos = 0;
  return 1;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Eight bytes at a time where the bytes at hand allow: a cell file is
// millions of short lines and numbers, and a branch for every byte of them
// is mostly mispredicted at the end of each.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
#define TLC_WORDWISE 1
const uint64_t kOnes = 0x0101010101010101ull;
const uint64_t kHighs = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of each byte that is zero (and maybe of bytes above one):
// the lowest one set is always right.
inline uint64_t ZeroBytes(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// The high bit of each byte that is not a decimal digit, exactly.
inline uint64_t NonDigits(uint64_t w) {
  uint64_t x = ((w & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
               (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
  // A byte of w at or above 0xFA carries into the next one: it is no digit
  // itself, and only what lies before the first non-digit is used.
  return (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & kHighs;
}

// The value of the first n (1..8) bytes of w, all digits: pairs, then
// fours, then the eight, each step one multiply.
inline int64_t DigitsValue(uint64_t w, int n) {
  uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - n));  // leading zero digits
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
  return static_cast<int64_t>(v);
}
#endif

// The first newline or NUL byte from p on, or end.
inline const unsigned char* LineStop(const unsigned char* p, const unsigned char* end) {
#ifdef TLC_WORDWISE
  for (; end - p >= 8; p += 8) {
    uint64_t w = Load8(p);
    uint64_t m = ZeroBytes(w) | ZeroBytes(w ^ (kOnes * '\n'));
    if (m) return p + __builtin_ctzll(m) / 8;
  }
#endif
  while (p < end && *p != '\n' && *p != 0) ++p;
  return p;
}

// The decimal digits at p (at most 17 of them, so that the value is exact
// below TlcNextInt's cap): their value, p moved past them; false when there
// are none or more than 17.
inline bool DigitRun(const unsigned char*& p, const unsigned char* end, int64_t* v) {
  const unsigned char* digits = p;
  int64_t acc = 0;
#ifdef TLC_WORDWISE
  if (end - p >= 8) {
    uint64_t w = Load8(p);
    uint64_t m = NonDigits(w);
    if (m) {
      int n = __builtin_ctzll(m) / 8;
      if (n == 0) return false;
      *v = DigitsValue(w, n);
      p += n;
      return true;
    }
    acc = DigitsValue(w, 8);
    p += 8;
  }
#endif
  while (p < end && static_cast<unsigned>(*p - '0') < 10u) {
    if (p - digits == 17) return false;
    acc = acc * 10 + (*p - '0');
    ++p;
  }
  if (p == digits) return false;
  *v = acc;
  return true;
}

}  // namespace

int TlcLineOpenFile(TlcLineIn* in, const char* path, int tlcMode) {
  SourceReset(in, tlcMode);
  if (!path || !path[0]) return 0;
  in->file = fopen(path, "rb");
  if (in->file) GateProtect(path);  // a file the run reads is no output of it
  return in->file ? 1 : 0;
}

int TlcLineRewind(TlcLineIn* in) {
  FILE* f = in->file;
  int tlcMode = in->tlcMode, maxChars = in->maxChars;
  const unsigned char* mem = in->mem == in->chunk ? nullptr : in->mem;
  size_t memLen = mem ? in->memLen : 0;
  if (f) {
    clearerr(f);
    if (fseek(f, 0, SEEK_SET) != 0) return 0;
  } else if (!mem) {
    return 0;
  }
  SourceReset(in, tlcMode);
  in->maxChars = maxChars;
  in->file = f;
  in->mem = mem;
  in->memLen = memLen;
  return 1;
}

void TlcLineOpenMem(TlcLineIn* in, const void* data, size_t size, int tlcMode) {
  SourceReset(in, tlcMode);
  in->mem = static_cast<const unsigned char*>(data);
  in->memLen = data ? size : 0;
}

int TlcLineClose(TlcLineIn* in) {
  int failed = in->ioError;
  if (in->file) {
    if (ferror(in->file)) failed = 1;
    if (fclose(in->file) != 0) failed = 1;
    in->file = nullptr;
  }
  in->mem = nullptr;
  in->memLen = in->memPos = 0;
  in->eof = 1;
  return failed ? 1 : 0;
}

namespace {

int MaxChars(const TlcLineIn* in) {
  int max = in->maxChars;
  if (max < 1) max = 1;
  if (max > TLC_LINE_LIMIT) max = TLC_LINE_LIMIT;
  return max;
}

// Most lines lie whole in the bytes at hand: such a line is tidied where it
// stands, with the same cut as TlcLineGet's: the first max bytes, ended at a
// NUL byte, then trailing and leading characters removed. False (nothing
// taken) when the bytes at hand hold no newline.
bool SpanAt(TlcLineIn* in, const char** s, size_t* n) {
  if (in->memPos >= in->memLen) return false;
  const unsigned char* start = in->mem + in->memPos;
  const unsigned char* end = in->mem + in->memLen;
  // Tags are most of the lines of a cell file: "<B>" and "</B>" alone on
  // theirs are taken at a glance (the line needs no tidying).
  if (end - start >= 5 && start[0] == '<') {
    size_t tag = 0;
    if (start[2] == '>' && start[3] == '\n')
      tag = 3;  // "<B>", its letter start[1]
    else if (start[1] == '/' && start[3] == '>' && start[4] == '\n')
      tag = 4;  // "</B>", its letter start[2]
    unsigned char letter = tag ? start[tag - 2] : 0;
    if (letter >= '!' && letter <= '~' && in->maxChars >= 4) {
      *s = reinterpret_cast<const char*>(start);
      *n = tag;
      in->memPos += tag + 1;
      in->lineNo++;
      NoteLine(in, *s, tag);
      return true;
    }
  }
  const unsigned char* p = LineStop(start, end);
  if (p == end) return false;
  size_t stop = static_cast<size_t>(p - start);  // the newline, or the NUL that cuts
  if (*p == 0) {
    p = static_cast<const unsigned char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) return false;
  }
  size_t take = static_cast<size_t>(p - start);
  size_t max = static_cast<size_t>(MaxChars(in));
  size_t len = stop < max ? stop : max;
  while (len > 0 && !(start[len - 1] >= '!' && start[len - 1] <= '~')) --len;
  size_t from = 0;
  if (in->tlcMode)
    while (from < len && IsBlank(static_cast<char>(start[from]))) ++from;
  *s = reinterpret_cast<const char*>(start + from);
  *n = len - from;
  in->memPos += take + 1;
  in->lineNo++;
  NoteLine(in, *s, *n);
  return true;
}

// TlcReadInts on a plain line of number fields lying whole in the bytes at
// hand, parsed as it is found: 1 when its first n fields were there and the
// line is taken; -1 (nothing taken) for anything else, which the general
// path then reads: a line it gave back, a line cut short, a NUL, a field of
// more than 17 digits or ended by another character, fewer than n fields.
// The general path reads such lines alike: fields end at a blank, a tab or
// the line's end, and what follows the n-th is never looked at.
int IntsAt(TlcLineIn* in, int64_t* v, int n) {
  // A header's lines go the general way, which looks at each.
  if (in->pushedBack || in->hdrLeft || in->memPos >= in->memLen) return -1;
  const unsigned char* start = in->mem + in->memPos;
  const unsigned char* end = in->mem + in->memLen;
  const unsigned char* p = start;
  for (int k = 0; k < n; ++k) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) {
      neg = *p == '-';
      ++p;
    }
    int64_t acc;
    if (!DigitRun(p, end, &acc) || p == end) return -1;
    unsigned char c = *p;
    if (!(c == ' ' || c == '\t' || c == '\n' || (c == '\r' && p + 1 < end && p[1] == '\n'))) return -1;
    v[k] = neg ? -acc : acc;
    if (c == '\n' || c == '\r') {
      if (k + 1 < n) return -1;
      break;
    }
  }
  if (p - start > MaxChars(in)) return -1;
  const void* nl = *p == '\n' ? p : memchr(p, '\n', static_cast<size_t>(end - p));
  if (!nl) return -1;
  in->memPos += static_cast<size_t>(static_cast<const unsigned char*>(nl) - start) + 1;
  in->lineNo++;
  NoteNumbers(in, v, n);
  return 1;
}

#if defined(TLC_WORDWISE) && defined(__SSE2__)
// The bytes of a and b (32 of them) that equal c, as bits.
inline uint32_t Equal32(__m128i a, __m128i b, char c) {
  const __m128i k = _mm_set1_epi8(c);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, k))) |
         static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, k))) << 16;
}

// IntsAt for a line of at most 31 bytes read whole: the kinds of all its
// bytes at once, so that its fields are found without a branch a byte.
// Only a line of nothing but fields of at most 8 digits, blanks and tabs is
// taken (signs before digits only, a CR only before the newline); -1 for
// anything else, which IntsAt reads. The line is not taken here: its length
// is returned (without the newline); the values of its first `values` fields
// go into v.
int LineFields(TlcLineIn* in, int64_t* v, int n, int values) {
  if (in->pushedBack || in->hdrLeft || in->memPos >= in->memLen || in->memLen - in->memPos < 48) return -1;
  const unsigned char* start = in->mem + in->memPos;
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16));
  const uint32_t nl = Equal32(a, b, '\n');
  if (!nl) return -1;
  const int len = __builtin_ctz(nl);
  if (len > MaxChars(in)) return -1;
  int end = len;
  if (end > 0 && ((Equal32(a, b, '\r') >> (end - 1)) & 1u)) --end;
  const uint32_t line = (1u << end) - 1u;  // end is at most 31
  const __m128i below = _mm_set1_epi8('0' - 1), above = _mm_set1_epi8('9' + 1);
  uint32_t digit = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(a, below), _mm_cmplt_epi8(a, above)))) |
                   static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(b, below), _mm_cmplt_epi8(b, above))))
                       << 16;
  digit &= line;
  const uint32_t blank = (Equal32(a, b, ' ') | Equal32(a, b, '\t')) & line;
  const uint32_t sign = (Equal32(a, b, '-') | Equal32(a, b, '+')) & line;
  if ((digit | blank | sign) != line) return -1;
  if ((sign << 1) & ~digit) return -1;            // a sign not before a digit
  if (sign & ~((blank << 1) | 1u)) return -1;     // nor after a blank or at the start
  const uint32_t field = digit | sign;
  uint32_t starts = field & ~(field << 1);
  uint32_t ends = digit & ~(digit >> 1);          // the last digit of each field
  for (int k = 0; k < n; ++k) {
    if (!starts) return -1;  // fewer than n fields
    const int first = __builtin_ctz(starts);
    const int last = __builtin_ctz(ends);
    starts &= starts - 1;
    ends &= ends - 1;
    const int hasSign = static_cast<int>((sign >> first) & 1u);
    const int digits = last - first - hasSign + 1;
    if (digits > 8) return -1;
    if (k >= values) continue;
    const int64_t value = DigitsValue(Load8(start + first + hasSign), digits);
    v[k] = hasSign && start[first] == '-' ? -value : value;
  }
  return len;
}
#else
int LineFields(TlcLineIn*, int64_t*, int, int) { return -1; }
#endif

int IntsLine(TlcLineIn* in, int64_t* v, int n) {
  int len = LineFields(in, v, n, n);
  if (len < 0) return -1;
  in->memPos += static_cast<size_t>(len) + 1;
  in->lineNo++;
  NoteNumbers(in, v, n);
  return 1;
}

}  // namespace

const char* TlcLineGet(TlcLineIn* in) {
  if (in->pushedBack) {
    in->pushedBack = 0;
    return in->last;
  }
  const char* s;
  size_t n;
  if (SpanAt(in, &s, &n)) {
    if (in->mem == in->chunk) {
      // A file's line lies in the source's own chunk, its newline (or the
      // NUL that cut it) at or after s + n and already taken: it is ended
      // where it stands. A copy of every line was a call into the C
      // library (the system's, under Windows) for each of millions.
      char* at = reinterpret_cast<char*>(in->chunk) + (s - reinterpret_cast<const char*>(in->chunk));
      at[n] = 0;
      in->last = at;
      return at;
    }
    memcpy(in->line, s, n);
    in->line[n] = 0;
    in->last = in->line;
    return in->line;
  }
  in->last = in->line;
  size_t max = static_cast<size_t>(MaxChars(in));
  size_t len = 0;
  bool any = false, ended = false;
  unsigned char lastByte = 0;  // of the line as it stands in the source
  for (;;) {
    if (!SourceFill(in)) break;
    any = true;
    const unsigned char* start = in->mem + in->memPos;
    size_t avail = in->memLen - in->memPos;
    const void* nl = memchr(start, '\n', avail);
    size_t take = nl ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - start) : avail;
    if (take) lastByte = start[take - 1];
    if (len < max) {
      size_t room = max - len;
      size_t k = take < room ? take : room;
      memcpy(in->line + len, start, k);
      len += k;
    }
    in->memPos += take;
    if (nl) {
      in->memPos += 1;  // the newline
      ended = true;
      break;
    }
  }
  if (!any) {
    in->line[0] = 0;
    return nullptr;
  }
  in->line[len] = 0;
  in->lineNo++;
  // The last line of the source without its line break (a CR counts: a
  // file cut between CR and LF has all its characters).
  in->openEnd = !ended && lastByte != '\r';
  TlcTidy(in->line, in->tlcMode);
  if (!in->line[0]) in->openEnd = 0;  // nothing in it to be cut
  NoteLine(in, in->line, strlen(in->line));
  return in->line;
}

namespace {

// The first byte equal to c from p on, or end.
inline const unsigned char* ByteFind(const unsigned char* p, const unsigned char* end, unsigned char c) {
#ifdef TLC_WORDWISE
  for (; end - p >= 8; p += 8) {
    uint64_t m = ZeroBytes(Load8(p) ^ (kOnes * c));
    if (m) return p + __builtin_ctzll(m) / 8;
  }
#endif
  while (p < end && *p != c) ++p;
  return p;
}

}  // namespace

int TlcLineSkipTo(TlcLineIn* in, int tag) {
  const char opening[4] = {'<', static_cast<char>(tag), '>', 0};
  if (TlcTagOf(opening) == TLC_TAG_NONE) return 0;
  for (;;) {
    if (!in->pushedBack && in->memPos < in->memLen) {
      // A line without the tag's letter can't open such a record: whole
      // lines are passed over up to the one that holds it, which is read.
      const unsigned char* start = in->mem + in->memPos;
      const unsigned char* end = in->mem + in->memLen;
      const unsigned char* q = ByteFind(start, end, static_cast<unsigned char>(tag));
      const unsigned char* from = q;
      while (from > start && from[-1] != '\n') --from;
      in->memPos = static_cast<size_t>(from - in->mem);
      // None at hand: every line up to the last newline is passed over, and
      // what follows it (or a line longer than the bytes at hand) is read.
      if (q == end && from > start) continue;
    }
    const char* line = TlcLineGet(in);
    if (!line) return 0;
    if (TlcTagOf(line) == tag) return 1;
  }
}

int TlcLineSpan(TlcLineIn* in, const char** s, size_t* n) {
  if (!in->pushedBack && SpanAt(in, s, n)) return 1;
  const char* line = TlcLineGet(in);
  if (!line) return 0;
  *s = line;
  *n = strlen(line);
  return 1;
}

void TlcLineUngetSpan(TlcLineIn* in, const char* s, size_t n) {
  if (s != in->line) {
    memmove(in->line, s, n);
    in->line[n] = 0;
  }
  in->last = in->line;
  in->pushedBack = 1;
}

void TlcLineUnget(TlcLineIn* in) { in->pushedBack = 1; }

int TlcLineWhole(const TlcLineIn* in) {
  if (in->ioError || in->pushedBack) return 0;
  if (!in->anyRecord && !in->prolog) return 0;  // empty, or no cell file
  if (in->prolog && !in->endLast) return 0;
  // A last line without its line break was cut inside itself ("-4000" read
  // as "-400"), unless it is the closing line, which says all.
  if (in->openEnd && !in->endLast) return 0;
  if (in->hdrLeft || in->hdrState < 0) return 0;
  if (!in->endLast) {
    // Without a closing line the last record must have its lines.
    static const struct {
      int tag, lines;
    } kLines[] = {{'B', 1}, {'C', 2}, {'T', 3}, {'L', 1}, {'R', 1}};
    for (const auto& k : kLines)
      if (in->lastTag == k.tag && in->dataLines < k.lines) return 0;
    if (in->lastTag == 'P' && (in->pathLeft != 0)) return 0;
  }
  // Without a closing line only the header can tell.
  if (in->hdrState == 0) return in->endLast;
  return in->hdrB <= in->seenB && in->hdrP <= in->seenP && in->hdrC <= in->seenC;
}

void TlcCutText(const char* name, char* buf, size_t size) {
  if (!buf || size == 0) return;
  if (name && name[0])
    snprintf(buf, size, "%.64s.tlc is Incomplete ... Records are Missing", name);
  else
    snprintf(buf, size, "TLC File is Incomplete ... Records are Missing");
}

char* TlcTidy(char* s, int lead) {
  if (!s) return s;
  size_t n = strlen(s);
  while (n > 0) {
    unsigned char c = static_cast<unsigned char>(s[n - 1]);
    if (c >= '!' && c <= '~') break;
    --n;
  }
  s[n] = 0;
  if (lead) {
    size_t i = 0;
    while (IsBlank(s[i])) ++i;
    if (i) memmove(s, s + i, n - i + 1);
  }
  return s;
}

void TlcCopyCut(char* dst, const char* src, int max, int upper) {
  int i = 0;
  if (src) {
    for (; i < max && src[i]; ++i) {
      char c = src[i];
      dst[i] = upper ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
    }
  }
  dst[i] = 0;
}

namespace {

int TagLetter(char c) {
  switch (c) {
    case 'L': case 'H': case 'R': case 'C': case 'B': case 'P': case 'T':
      return c;
    default:
      return TLC_TAG_NONE;
  }
}

}  // namespace

int TlcTagOf(const char* line) {
  if (!line) return TLC_TAG_NONE;
  if (line[0] == '<' && line[1] && line[2] == '>' && line[3] == 0) return TagLetter(line[1]);
  if (line[0] == '=' && line[1] && line[2] == 0) return TagLetter(line[1]);
  return TLC_TAG_NONE;
}

int TlcTagOfSpan(const char* s, size_t n) {
  if (n == 3 && s[0] == '<' && s[2] == '>') return TagLetter(s[1]);
  if (n == 2 && s[0] == '=') return TagLetter(s[1]);
  return TLC_TAG_NONE;
}

int TlcCloseTagOf(const char* line) {
  if (!line || line[0] != '<' || line[1] != '/' || !line[2] || line[3] != '>' || line[4]) return TLC_TAG_NONE;
  return TagLetter(line[2]);
}

namespace {

// One integer field of TlcNextInt at s, the text ending at end (bounded) or
// at its NUL: spans hold no NUL, so both end the same text alike.
template <bool Bounded>
inline const char* NextInt(const char* s, const char* end, int64_t* v) {
  auto more = [end](const char* p) { return Bounded ? p < end : *p != 0; };
  while (more(s) && IsBlank(*s)) ++s;
  bool neg = false;
  if (more(s) && (*s == '-' || *s == '+')) {
    neg = (*s == '-');
    ++s;
  }
  if (!more(s) || *s < '0' || *s > '9') return nullptr;
  // Far beyond any 32-bit field, yet far from overflowing 64 bits.
  const int64_t cap = INT64_C(1) << 58;
  int64_t acc = 0;
  while (more(s) && *s >= '0' && *s <= '9') {
    if (acc < cap) acc = acc * 10 + (*s - '0');
    ++s;
  }
  if (acc > cap) acc = cap;
  if (more(s) && !IsBlank(*s)) return nullptr;
  *v = neg ? -acc : acc;
  return s;
}

}  // namespace

const char* TlcNextInt(const char* s, int64_t* v) {
  if (!s) return nullptr;
  return NextInt<false>(s, nullptr, v);
}

const char* TlcNextDouble(const char* s, double* v) {
  if (!s) return nullptr;
  while (IsBlank(*s)) ++s;
  if (!*s) return nullptr;
  // Only plain decimal notation: no hex, inf or nan spellings.
  const char* p = s;
  if (*p == '-' || *p == '+') ++p;
  if (!((*p >= '0' && *p <= '9') || *p == '.')) return nullptr;
  char buf[64];
  size_t n = 0;
  while (s[n] && !IsBlank(s[n])) {
    if (n + 1 >= sizeof buf) return nullptr;
    buf[n] = s[n];
    ++n;
  }
  buf[n] = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = buf[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return nullptr;
  }
  char* end = nullptr;
  double d = RealRead(buf, &end);
  if (end != buf + n || !std::isfinite(d)) return nullptr;
  *v = d;
  return s + n;
}

int TlcParseInts(const char* s, int64_t* v, int n) {
  int got = 0;
  while (got < n) {
    s = TlcNextInt(s, &v[got]);
    if (!s) break;
    ++got;
  }
  return got;
}

int TlcParseIntsSpan(const char* s, size_t len, int64_t* v, int n) {
  const char* end = s + len;
  int got = 0;
  while (got < n) {
    s = NextInt<true>(s, end, &v[got]);
    if (!s) break;
    ++got;
  }
  return got;
}

int TlcReadInts(TlcLineIn* in, int64_t* v, int n) {
  if (IntsLine(in, v, n) == 1 || IntsAt(in, v, n) == 1) return 1;
  const char* s;
  size_t len;
  if (!TlcLineSpan(in, &s, &len)) return 0;
  if (TlcTagOfSpan(s, len) != TLC_TAG_NONE) {
    TlcLineUngetSpan(in, s, len);
    return 0;
  }
  return TlcParseIntsSpan(s, len, v, n) == n ? 1 : 0;
}

size_t TlcPeekFields(TlcLineIn* in, int n, int64_t* first) {
  int len = LineFields(in, first, n, 1);
  return len < 0 ? 0 : static_cast<size_t>(len) + 1;
}

void TlcLineSkip(TlcLineIn* in, size_t bytes) {
  in->memPos += bytes;
  in->lineNo++;
  NoteNumbers(in, nullptr, 0);
}

const char* TlcReadDataLine(TlcLineIn* in) {
  const char* line = TlcLineGet(in);
  if (!line) return nullptr;
  if (TlcTagOf(line) != TLC_TAG_NONE) {
    TlcLineUnget(in);
    return nullptr;
  }
  return line;
}

int TlcReadPoints(TlcLineIn* in, int64_t nv, int keep, int32_t* x, int32_t* y, int64_t coordMax) {
  int64_t got = 0;
  while (got < nv) {
    const char* p;
    size_t len;
    if (!TlcLineSpan(in, &p, &len)) return 0;
    if (TlcTagOfSpan(p, len) != TLC_TAG_NONE) {
      TlcLineUngetSpan(in, p, len);
      return 0;
    }
    const char* end = p + len;
    for (;;) {
      while (p < end && IsBlank(*p)) ++p;
      if (p == end || got >= nv) break;  // what follows the last pair is ignored
      int64_t vx, vy;
      p = NextInt<true>(p, end, &vx);
      if (!p) return 0;
      p = NextInt<true>(p, end, &vy);
      if (!p) return 0;  // malformed, or the pair's y is not on its line
      if (vx < -coordMax || vx > coordMax || vy < -coordMax || vy > coordMax) return 0;
      if (got < keep) {
        x[got] = static_cast<int32_t>(vx);
        y[got] = static_cast<int32_t>(vy);
      }
      ++got;
    }
  }
  return 1;
}

void TlcTextOfLine(const char* line, char* out, int max) {
  static const char open[] = "<![CDATA[";
  static const char close[] = "]]>";
  const size_t openLen = sizeof open - 1, closeLen = sizeof close - 1;
  size_t n = line ? strlen(line) : 0;
  const char* from = line;
  size_t len = n;
  if (n >= openLen + closeLen && strncmp(line, open, openLen) == 0) {
    // The last closing mark ends the text, so a text may hold "]]>" itself.
    for (size_t i = n - closeLen + 1; i-- > openLen;) {
      if (strncmp(line + i, close, closeLen) == 0) {
        from = line + openLen;
        len = i - openLen;
        break;
      }
    }
  }
  if (len > static_cast<size_t>(max)) len = static_cast<size_t>(max);
  if (len) memcpy(out, from, len);
  out[len] = 0;
}
