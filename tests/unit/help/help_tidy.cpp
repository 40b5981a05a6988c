// Prints each argument as the installer names it on disk (its path tidying),
// one line each, so that the installed help can be laid out and checked
// with the installer's own spelling.
#include <cstdio>

#include "setupcore.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char fixed[260];
    if (!SetupPathFix(fixed, sizeof fixed, argv[i])) return 1;
    printf("%s\n", fixed);
  }
  return 0;
}
