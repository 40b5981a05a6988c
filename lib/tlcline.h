// Lines and records of TLC cell files (and of the other line-based drawing
// files: the cell reference list reads through the same line source).
//
// A TLC file is text, one item a line. Lines are tidied before use: trailing
// characters outside '!'..'~' are removed, and TLC readers also remove
// leading blanks and tabs. A record opens at a line that equals one of the
// opening tags of either form exactly ("<B>" or "=B", ...); its data lines
// follow. Number fields are separated by blanks or tabs.
//
// Everything here is bounded: a line longer than the source's limit keeps its
// first characters and the rest of it is dropped (never split into a second
// line), numbers of any length parse without overflow into 64 bits and are
// range-checked by the caller.
#ifndef QUIL_LIB_TLCLINE_H
#define QUIL_LIB_TLCLINE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum {
  TLC_LINE_MAX = 254,   // characters of a TLC line kept
  TLC_LINE_LIMIT = 1022, // the most any line source keeps
  TLC_NAME_MAX = 32,    // cell names
  TLC_VERSION_MAX = 16, // versions and the physical unit
  TLC_DATE_MAX = 8,     // date and time
  TLC_TEXT_MAX = 80,    // text of a text record
  TLC_CHUNK = 65536,    // bytes read from a file at a time
};

// Coordinates of every drawing stay within +-2^29.
static const int64_t TLC_COORD_MAX = 536870912;

// Record tags; the letter of each is the tag's letter.
enum TlcTag {
  TLC_TAG_NONE = 0,
  TLC_TAG_L = 'L',  // layers
  TLC_TAG_H = 'H',  // header
  TLC_TAG_R = 'R',  // TLD cell start
  TLC_TAG_C = 'C',  // cell instance
  TLC_TAG_B = 'B',  // box
  TLC_TAG_P = 'P',  // path or polygon
  TLC_TAG_T = 'T',  // text
};

// A line source: a file read in chunks, or bytes in memory. Large (it holds
// its chunk buffer): keep it static or on the heap.
struct TlcLineIn {
  FILE* file;
  const unsigned char* mem;  // memory source, or the chunk buffer
  size_t memLen;
  size_t memPos;
  int eof;         // no more bytes
  int ioError;     // a read failed
  int tlcMode;     // 1: leading blanks and tabs removed too
  int maxChars;    // characters kept of a line (at most TLC_LINE_LIMIT)
  int pushedBack;  // the last line is given again by the next get
  int64_t lineNo;  // lines read so far
  // What the lines read so far say about the file being whole: a cut file
  // reads like a shorter whole one, so every line is looked at once as it
  // comes (TlcLineWhole).
  int64_t seenB, seenP, seenC;  // openings of boxes, paths and texts, instances
  int prolog;       // "<TLC>" seen: the file must end with "</TLC>"
  int anyRecord;    // an opening of either form seen
  int endLast;      // "</TLC>" seen, and no opening after it
  int hdrLeft;      // lines of a header still to come before its counts line
  int hdrState;     // 0 none, 1 its counts read, -1 cut or malformed
  int64_t hdrB, hdrP, hdrC;  // the last header's counts
  // Without a closing line the last record must be whole as well: its
  // letter, the lines read since it opened and, for a path, the points it
  // still lacks (-1 until its counts line was read).
  int lastTag;
  int64_t dataLines, pathLeft;
  int openEnd;  // the source ended inside its last line (no line break)
  const char* last;  // the line got last: in line, or where it stands in chunk
  char line[TLC_LINE_LIMIT + 2];
  unsigned char chunk[TLC_CHUNK];
};

// Opens a file for reading (binary: "\r\n" endings are tidied away like any
// other trailing control character). tlcMode 1 for TLC readers. 1 when open.
int TlcLineOpenFile(TlcLineIn* in, const char* path, int tlcMode);
// Back to the first line of the source, read as after an open (its
// tidying and line length kept), without opening the file again. 0 when it
// can't be (the source is then to be closed and opened).
int TlcLineRewind(TlcLineIn* in);
// Reads from memory that must outlive the source.
void TlcLineOpenMem(TlcLineIn* in, const void* data, size_t size, int tlcMode);
// Closes; 0 when no read error was seen, 1 otherwise. Safe to call twice.
int TlcLineClose(TlcLineIn* in);

// After a reader has read a TLC cell file to its end: 1 when it was whole,
// 0 when it was empty, opened with "<TLC>" but ended before its closing
// "</TLC>", ended inside a line other than that closing line (its last
// line without a line break: a number cut short reads as another), or has
// fewer boxes, paths and texts, or instances than its header counts. A file without a closing line (the old form) is told by
// its header alone, and one without either is not whole. Records appended
// after a "</TLC>" with another "</TLC>" behind them, and more records than
// the header counts, are whole: that is how a selection is copied into a
// cell.
int TlcLineWhole(const TlcLineIn* in);
// The message of a reader for a cell file that is not whole (name without
// ".tlc"; empty for a source in memory). Always terminated within size.
void TlcCutText(const char* name, char* buf, size_t size);

// The next tidied line (valid until the next call on the source), or null
// at the end.
const char* TlcLineGet(TlcLineIn* in);
// Passes over lines up to the next one that opens a record of tag (a
// TLC_TAG_ letter), which is taken: 1, or 0 at the end. For a reader that
// wants one kind of record alone (the cells a cell places): lines without
// the tag's letter are passed over a word at a time, not read; they are
// not counted in lineNo nor looked at for TlcLineWhole.
int TlcLineSkipTo(TlcLineIn* in, int tag);
// Makes the next TlcLineGet return the line just returned again.
void TlcLineUnget(TlcLineIn* in);

// The same line as TlcLineGet, as n characters at *s (no NUL among them, not
// terminated): where it lies whole in the bytes at hand it is tidied where it
// stands and not copied. Valid until the next call; 0 at the end.
int TlcLineSpan(TlcLineIn* in, const char** s, size_t* n);
// Gives back a line got with TlcLineSpan, as TlcLineUnget does.
void TlcLineUngetSpan(TlcLineIn* in, const char* s, size_t n);

// Removes trailing characters outside '!'..'~' and, with lead set, leading
// blanks and tabs; in place; returns s.
char* TlcTidy(char* s, int lead);
// Copies at most max characters of src into dst (size max + 1), upper-cased
// when upper is set.
void TlcCopyCut(char* dst, const char* src, int max, int upper);

// The tag letter when the whole line is an opening tag of either form
// ("<B>" or "=B"), else TLC_TAG_NONE.
int TlcTagOf(const char* line);
int TlcTagOfSpan(const char* s, size_t n);
// The tag letter when the whole line is a closing tag ("</B>").
int TlcCloseTagOf(const char* line);

// Parses one integer field (optional sign, decimal digits) starting after any
// blanks and tabs; the field must end at a blank, tab or the line's end.
// Returns the position after it, or null when there is no such field. Values
// beyond 64 bits saturate (they fail every range check).
const char* TlcNextInt(const char* s, int64_t* v);
// Parses one floating field; null when none or not finite.
const char* TlcNextDouble(const char* s, double* v);
// Parses up to n integer fields; the number parsed before the first missing
// or malformed one.
int TlcParseInts(const char* s, int64_t* v, int n);
// The same on the len characters at s (a line got with TlcLineSpan).
int TlcParseIntsSpan(const char* s, size_t len, int64_t* v, int n);

// Reads the next line and its first n integer fields. 1 when all n were
// there; 0 at the end, on a short or malformed line, or when the line opens
// a record (it is then given back, so the next record is not lost).
int TlcReadInts(TlcLineIn* in, int64_t* v, int n);
// Looks at the next line without taking it: when it is a plain line of at
// least n number fields of at most eight digits each (so each lies within
// +-99,999,999), standing whole in the bytes at hand, its first field goes
// into *first and the result is the count of bytes TlcLineSkip takes with
// it; TlcReadInts reads such a line without fail. 0 for any other line (or
// where the bytes at hand say nothing), which is then read as ever.
size_t TlcPeekFields(TlcLineIn* in, int n, int64_t* first);
// Takes the line TlcPeekFields looked at.
void TlcLineSkip(TlcLineIn* in, size_t bytes);
// Reads the next line whole, for name, version and text lines. Null at the
// end or when it opens a record (given back as above).
const char* TlcReadDataLine(TlcLineIn* in);

// Reads nv point pairs from the following lines: pairs may spread over any
// number of lines, but x and y of one pair stand on one line; empty lines are
// passed over. The first min(nv, keep) pairs are stored in x, y; the rest are
// read and dropped. Every coordinate must lie within +-coordMax.
// Returns 1 when all nv pairs were read, 0 when not (end, a malformed or odd
// line, a value out of range, or a line opening a record, which is given
// back).
int TlcReadPoints(TlcLineIn* in, int64_t nv, int keep, int32_t* x, int32_t* y, int64_t coordMax);

// The text of a text line: what lies between a leading "<![CDATA[" and the
// last "]]>", else the whole line; at most max characters into out (size
// max + 1).
void TlcTextOfLine(const char* line, char* out, int max);

#endif
