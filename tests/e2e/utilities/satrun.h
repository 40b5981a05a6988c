// What the native runners of the utility engines share: the engine behind
// a satellite's program table, the drawing folder entered and read, and
// key=value arguments put into the settings.
#ifndef QUIL_TESTS_E2E_SATRUN_H
#define QUIL_TESTS_E2E_SATRUN_H

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host.h"
#include "satlib.h"
#include "satsetup.h"

// Starts a run of the engine st through prog (the engine's entries filled
// by the caller) in the drawing folder argv[1]: messages go to standard
// output, questions are answered Yes. cellList reads the folder's cell list
// (0 when read). 0 when started, else the exit status: 2 without a folder
// (usage names the runner), 1 when it is not a drawing folder.
inline int SatRunStart(SatProgram* prog, void* st, int argc, char** argv, const char* usage, int (*cellList)()) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [key=value ...]\n", usage);
    return 2;
  }
  HostConsoleSet(stdout, HOST_IDYES);
  prog->edition = &SatEditionPlain;
  SatProgramSet(prog, st);
  std::filesystem::current_path(argv[1]);
  if (UsfMainRead() != 0 || cellList() != 0) {
    std::printf("not a drawing folder: %s\n", argv[1]);
    return 1;
  }
  UsfRead();
  return 0;
}

// The arguments from argv[2] on: "key=value" into the slot of that key,
// and "<list>N=value" into row N of the list (count rows) when list is set.
inline void SatRunArgs(int argc, char** argv, const char* const* keys, int slots, const char* list = nullptr,
                       char (*rows)[SAT_SLOT_SIZE] = nullptr, int count = 0) {
  char form[32] = "";
  if (list) std::snprintf(form, sizeof form, "%s%%d=%%n", list);
  for (int i = 2; i < argc; ++i) {
    for (int k = 0; k < slots; ++k) {
      size_t n = std::strlen(keys[k]);
      if (std::strncmp(argv[i], keys[k], n) == 0) std::snprintf(UsfSlot(k), SAT_SLOT_SIZE, "%s", argv[i] + n);
    }
    int k = -1, used = 0;
    if (list && std::sscanf(argv[i], form, &k, &used) == 1 && used > 0 && k >= 0 && k < count)
      std::snprintf(rows[k], SAT_SLOT_SIZE, "%s", argv[i] + used);
  }
}

#endif
