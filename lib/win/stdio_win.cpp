// The C runtime's printf family under MinGW formats with its own code and
// hands the stream one character at a time; Wine's runtime writes a
// stream's buffer out at every line end it is given that way. A log with a
// note per element was then one or two system calls a line, most of a run
// that makes 50,000 notes. Here every print is formatted whole first and
// given to the stream in one fwrite, which fills its buffer as it should.
// Every program and every FILE* gets this, the printf text unchanged.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" int __cdecl __mingw_vfprintf(FILE* __restrict__ stream, const char* __restrict__ format, va_list args) {
  char line[1024];
  va_list again;
  va_copy(again, args);
  int n = __mingw_vsnprintf(line, sizeof line, format, args);
  if (n < 0) {
    va_end(again);
    return n;
  }
  char* text = line;
  if ((size_t)n >= sizeof line) {
    text = static_cast<char*>(malloc((size_t)n + 1));
    if (!text) {
      va_end(again);
      return -1;
    }
    __mingw_vsnprintf(text, (size_t)n + 1, format, again);
  }
  va_end(again);
  size_t put = fwrite(text, 1, (size_t)n, stream);
  if (text != line) free(text);
  return put == (size_t)n ? n : -1;
}
