/*
 * Writes text files opened binary through the output gate with a 64 KB buffer, turning each "\n"
 * into CR LF or LF by one shared setting as the text is written. TextFopen opens; Put does the
 * conversion for TextPut, TextPuts, TextLine and the printf forms; TextClose and TextDrop hand the
 * stream to GateFclose. The line-end setting lives in one function-local static, set by
 * TextLineEnds and restored by TextFileReset.
 */
#include "textfile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "outgate.h"

namespace {

#ifdef _WIN32
const int kSystemCrlf = 1;
#else
const int kSystemCrlf = 0;
#endif

struct TextFileState {
  int crlf = kSystemCrlf;
};

TextFileState& State() {
  static TextFileState s;
  return s;
}

}  // namespace

void TextLineEnds(int crlf) { State().crlf = crlf ? 1 : 0; }

void TextFileReset() { State() = TextFileState(); }

FILE* TextFopen(const char* path, int kind, int append) {
  FILE* f = GateFopen(path, append ? "ab" : "wb", kind);
  if (f) setvbuf(f, nullptr, _IOFBF, TEXT_FILE_BUFFER);
  return f;
}

namespace {

// The text, then a line end when endLine, as one piece to the stream.
int Put(FILE* f, const char* text, size_t n, int endLine) {
  // A null text is refused only when it claims bytes; with n 0 it writes nothing, or just the line
  // end for TextLine.
  if (!f || (!text && n)) return 0;
  // With LF line ends and no line end to add, the bytes need no change and go in one fwrite.
  if (!State().crlf && !endLine) return fwrite(text, 1, n, f) == n ? 1 : 0;
  // Gathered with their CRs a piece at a time: one fwrite a piece, the
  // runs between line ends copied whole.
  char piece[4096];
  size_t used = 0;
  auto flush = [&]() {
    int ok = fwrite(piece, 1, used, f) == used;
    used = 0;
    return ok;
  };
  auto lineEnd = [&]() {
    // Room for two bytes is made first, so a CR LF pair is never split across flushes.
    if (used + 2 > sizeof piece && !flush()) return 0;
    if (State().crlf) piece[used++] = '\r';
    piece[used++] = '\n';
    return 1;
  };
  // With crlf 1, "a\nb" fills piece with 'a', CR, LF, 'b'; the final flush writes all four at
  // once.
  for (size_t i = 0; i < n;) {
    const char* nl = static_cast<const char*>(memchr(text + i, '\n', n - i));
    size_t end = nl ? (size_t)(nl - text) : n;
    while (i < end) {
      if (used == sizeof piece && !flush()) return 0;
      size_t take = std::min(end - i, sizeof piece - used);
      memcpy(piece + used, text + i, take);
      used += take;
      i += take;
    }
    if (!nl) break;
    if (!lineEnd()) return 0;
    i++;
  }
  if (endLine && !lineEnd()) return 0;
  return flush() ? 1 : 0;
}

}  // namespace

int TextPut(FILE* f, const char* text, size_t n) { return Put(f, text, n, 0); }

int TextLine(FILE* f, const char* text) { return text ? Put(f, text, strlen(text), 1) : Put(f, "", 0, 1); }

int TextPuts(FILE* f, const char* text) { return text ? TextPut(f, text, strlen(text)) : TextPut(f, "", 0); }

int TextPrintf(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = TextVprintf(f, fmt, ap);
  va_end(ap);
  return n;
}

int TextVprintf(FILE* f, const char* fmt, va_list ap) {
  char line[1024];
  va_list again;
  va_copy(again, ap);
  // The first vsnprintf uses up ap, so the copy is kept for a second pass when the text needs more
  // than 1024 bytes.
  int n = vsnprintf(line, sizeof line, fmt, ap);
  char* text = line;
  if (n >= (int)sizeof line) {
    text = static_cast<char*>(malloc((size_t)n + 1));
    if (text) vsnprintf(text, (size_t)n + 1, fmt, again);
  }
  va_end(again);
  if (n < 0 || !text) return -1;
  int ok = TextPut(f, text, (size_t)n);
  if (text != line) free(text);
  return ok ? n : -1;
}

TextFile TextOpen(const char* path, int kind, int append) { return TextFile{TextFopen(path, kind, append)}; }

int TextPrintf(TextFile t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = TextVprintf(t.f, fmt, ap);
  va_end(ap);
  return n;
}

int TextClose(TextFile* t) {
  if (!t->f) return 1;
  // Put in place only when written whole.
  int bad = ferror(t->f) != 0;
  // A stream with an error is passed as bad, so the gate keeps the earlier file.
  if (!GateFclose(t->f, bad)) bad = 1;
  t->f = nullptr;
  return !bad;
}

void TextDrop(TextFile* t) {
  if (t->f) GateFclose(t->f, 1);
  t->f = nullptr;
}
