// The printf family every program links, run under Wine: each print gives
// the text snprintf gives (short, past the first buffer, the return value),
// and a line end no longer sends the stream's buffer to the file (under
// Wine that cost a system call a log line).
//
//   PRINTFCHECK.EXE <scratch folder> prints "printf ok", exit 0; else what
//                                    differed, exit 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int gBad = 0;

void Bad(const char* what) {
  printf("%s\n", what);
  gBad = 1;
}

long long OnDisk(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return -1;
  return ((long long)a.nFileSizeHigh << 32) | a.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string path = std::string(argv[1]) + "\\printf_check.txt";
  std::string longText(3000, 'x');
  longText += "\nend";
  struct Case {
    const char* format;
    const char* text;
    double real;
    long long whole;
  } cases[] = {
      {"%s|%.9g|%lld\n", "Round Path End Type ...\n\nChanged to Extended in NOTES", 0.1, -7},
      {"%-34s%-6d%g\n", "NOTES", 1e21, 12},
      {"%s %g %lld\n", longText.c_str(), 123456789.125, 1LL << 40},
  };
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    printf("can't write %s\n", path.c_str());
    return 1;
  }
  std::string want;
  for (const Case& c : cases) {
    char line[4200];
    int n = snprintf(line, sizeof line, c.format, c.text, c.real, c.whole);
    int put = fprintf(f, c.format, c.text, c.real, c.whole);
    if (put != n) Bad("fprintf's count differs from snprintf's");
    want.append(line, (size_t)n);
    if (c.text == cases[0].text && OnDisk(path.c_str()) != 0) Bad("a line end sent the buffer to the file");
  }
  if (fclose(f) != 0) Bad("close failed");
  FILE* r = fopen(path.c_str(), "rb");
  std::string got;
  if (r) {
    char b[4096];
    size_t k;
    while ((k = fread(b, 1, sizeof b, r)) > 0) got.append(b, k);
    fclose(r);
  }
  if (got != want) Bad("the file differs from snprintf's text");
  DeleteFileA(path.c_str());
  if (!gBad) printf("printf ok\n");
  return gBad;
}
