// Text files written in large blocks. A C runtime's text-mode stream puts
// the system's line end in at the last moment, and Wine's runtime does so
// through a 2 KB buffer of its own: a system call (a request to the Wine
// server) per 2 KB, whatever buffer the stream was given. These files are
// opened binary with a large buffer instead, and the line ends are put in
// here as the text goes to the stream, so the bytes are a text-mode
// stream's (CR LF on Windows) and go out a buffer at a time.
// Everything written to such a file goes through TextPut, TextPuts,
// TextLine or TextPrintf; a plain fprintf would lose its CRs on Windows.
#ifndef QUIL_LIB_TEXTFILE_H
#define QUIL_LIB_TEXTFILE_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

enum { TEXT_FILE_BUFFER = 1 << 16 };

// Opens path through the output gate (lib/outgate.h, GateFopen, kind one of
// its GATE_*) as such a text file: null when the gate refuses it or it
// can't be made. With append set the file's earlier content stays and the
// text goes on after it (a log kept across runs). Closed with GateFclose
// (QFileClose, QFileDrop).
FILE* TextFopen(const char* path, int kind, int append = 0);

// Writes n bytes of text, each "\n" as the system's line end: 1 when the
// stream took them all, 0 on a write error (or a null stream).
int TextPut(FILE* f, const char* text, size_t n);
int TextPuts(FILE* f, const char* text);
// A line: the text and a line end, in one piece (what a log is written
// in, a line at a time; a null text is an empty line).
int TextLine(FILE* f, const char* text);
// Formatted as printf would, whole, then as TextPut: the text's length,
// -1 on an error.
int TextPrintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int TextVprintf(FILE* f, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));

// Such a file with no other writer: fprintf, fputs and fputc don't take
// it, so no write can leave a bare LF among the CR LF lines. Plain data (a
// state struct holding one may be zeroed: no file); the Text* calls below
// write it, TextClose or TextDrop end it.
struct TextFile {
  FILE* f;
  explicit operator bool() const { return f != nullptr; }
};

TextFile TextOpen(const char* path, int kind, int append = 0);
inline int TextPut(TextFile t, const char* text, size_t n) { return TextPut(t.f, text, n); }
inline int TextPuts(TextFile t, const char* text) { return TextPuts(t.f, text); }
inline int TextLine(TextFile t, const char* text) { return TextLine(t.f, text); }
int TextPrintf(TextFile t, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
inline int TextVprintf(TextFile t, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));
inline int TextVprintf(TextFile t, const char* fmt, va_list ap) { return TextVprintf(t.f, fmt, ap); }
// Closes: 1 when every byte was written and the file is in its place (or
// there was none), 0 when the earlier file was kept. t is left empty.
int TextClose(TextFile* t);
// Closes without putting the file in place (a run given up): the earlier
// file stays.
void TextDrop(TextFile* t);

// The line end put for "\n": CR LF (crlf 1) or LF alone (0). The system's
// by default (and after TextFileReset); tests ask for the other one.
void TextLineEnds(int crlf);
void TextFileReset();

#endif
