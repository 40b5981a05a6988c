// Any bytes as the rule checker's settings file: the read stays in bounds
// and what it kept writes and reads back to the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "drc_setup.h"
#include "drc_state.h"
#include "fuzz_folder.h"
#include "host.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  FuzzFileWrite("in.usf", data, size);
  std::unique_ptr<DrcState> st(new DrcState());
  DrcUsfRead(*st, "in.usf");
  if (DrcUsfWrite(*st, "one.usf") == 0) {
    std::unique_ptr<DrcState> back(new DrcState());
    DrcUsfRead(*back, "one.usf");
    if (DrcUsfWrite(*back, "two.usf") != 0) __builtin_trap();
    if (FuzzFileRead("one.usf") != FuzzFileRead("two.usf")) __builtin_trap();
  }
  for (const char* name : {"in.usf", "one.usf", "two.usf"}) remove(name);
  return 0;
}
