// The native flattener on a drawing folder, as the program runs it: QUIL7.USF
// gives scale and unit, the cell reference list and the TLC files are read
// through the satellites' store, and key=value arguments (the settings
// file's keys: mcn=TOP, flt=N, ...) set the settings. Questions are
// answered Yes; messages go to standard error.
//   flat_run FOLDER [key=value ...]
// Exit status 0 when the run completed.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "flatten.h"
#include "host.h"
#include "q7tlcrw.h"
#include "satsetup.h"

static FlatState State;  // holds the cell list: not on the stack

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: flat_run FOLDER [key=value ...]\n");
    return 2;
  }
  HostConsoleSet(stderr, HOST_IDYES);
  std::error_code ec;
  std::filesystem::current_path(argv[1], ec);
  if (ec) {
    fprintf(stderr, "no folder %s\n", argv[1]);
    return 2;
  }
  FlatState* st = &State;
  FlatReset(st);
  SatSetupReset();
  TlcStoreReset();
  CellInfoReset();
  if (UsfMainRead() != 0 || SatCrfRead() != 0) {
    fprintf(stderr, "not a drawing folder: %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int taken = 0;
    for (int k = 0; FlatProgram.keys[k]; ++k) {
      size_t n = strlen(FlatProgram.keys[k]);
      if (strncmp(argv[i], FlatProgram.keys[k], n) == 0) {
        snprintf(UsfSlot(k), SAT_SLOT_SIZE, "%s", argv[i] + n);
        taken = 1;
      }
    }
    if (!taken) {
      fprintf(stderr, "unknown setting %s\n", argv[i]);
      return 2;
    }
  }
  SetupApply(st, 0);
  int r = SatGoRun();
  FlatReset(st);  // gives back the device-area table
  return r == 1 ? 0 : 1;
}
