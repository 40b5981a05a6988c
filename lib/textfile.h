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

#include <cstddef>
#include <cstdio>

enum { TEXT_FILE_BUFFER = 1 << 16 };

// Opens path through the output gate (lib/outgate.h, GateFopen, kind one of
// its GATE_*) as such a text file: null when the gate refuses it or it
// can't be made. Closed with GateFclose (QFileClose, QFileDrop).
FILE* TextFopen(const char* path, int kind);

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

// The line end put for "\n": CR LF (crlf 1) or LF alone (0). The system's
// by default (and after TextFileReset); tests ask for the other one.
void TextLineEnds(int crlf);
void TextFileReset();

#endif
