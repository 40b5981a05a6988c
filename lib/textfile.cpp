#include "textfile.h"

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

int TextPut(FILE* f, const char* text, size_t n) {
  if (!f || (!text && n)) return 0;
  if (!State().crlf) return fwrite(text, 1, n, f) == n ? 1 : 0;
  // Gathered with their CRs a piece at a time: one fwrite a piece.
  char piece[4096];
  size_t used = 0;
  for (size_t i = 0; i < n; i++) {
    if (used + 2 > sizeof piece) {
      if (fwrite(piece, 1, used, f) != used) return 0;
      used = 0;
    }
    if (text[i] == '\n') piece[used++] = '\r';
    piece[used++] = text[i];
  }
  return fwrite(piece, 1, used, f) == used ? 1 : 0;
}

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
  if (!GateFclose(t->f, bad)) bad = 1;
  t->f = nullptr;
  return !bad;
}

void TextDrop(TextFile* t) {
  if (t->f) GateFclose(t->f, 1);
  t->f = nullptr;
}
