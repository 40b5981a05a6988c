// Any bytes as the font builder's font file: a file shorter than a font is
// refused, a whole one is read as it stands and written back byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_folder.h"
#include "host.h"
#include "tffbuild.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  FuzzFileWrite("in.tff", data, size);
  std::unique_ptr<TffState> st(new TffState());
  TffReset(st.get());
  int r = TffFontRead(st.get(), "in.tff");
  if (r != 1 && r != -1) __builtin_trap();
  if ((r == 1) != (size >= TFF_SIZE)) __builtin_trap();
  if (r == 1) {
    if (memcmp(st->table, data, TFF_SIZE) != 0) __builtin_trap();
    if (TffFontWrite(st.get(), "out.tff") != 1) __builtin_trap();
    std::unique_ptr<TffState> back(new TffState());
    TffReset(back.get());
    if (TffFontRead(back.get(), "out.tff") != 1 || memcmp(back->table, st->table, TFF_SIZE) != 0) __builtin_trap();
  }
  remove("in.tff");
  remove("out.tff");
  return 0;
}
