// Any bytes as the extractor's parameter and alias file: every lookup
// stays in bounds and gives a text within the alias limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ckt_compile.h"
#include "ckt_settings.h"
#include "ckt_store.h"
#include "fuzz_folder.h"
#include "host.h"

using namespace ckt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  FuzzFileWrite("in.paf", data, size);
  // Names of the kinds a drawing uses, and the first names the file holds.
  const char* names[] = {"NMOS", "pmos", "W", "R1", "", "?", "A_VERY_LONG_DEVICE_CELL_NAME_OF_32"};
  for (const char* n : names) {
    const char* text = PafLookup(n, "in.paf");
    if (!text || strlen(text) > (size_t)CKT_ALIAS_MAX + CKT_VALUE) __builtin_trap();
  }
  char first[CKT_ALIAS_NAME + 1];
  size_t k = 0;
  for (size_t i = 0; i < size && k < CKT_ALIAS_NAME && data[i] > ' ' && data[i] != '<'; ++i) first[k++] = (char)data[i];
  first[k] = 0;
  const char* text = PafLookup(first, "in.paf");
  if (!text || strlen(text) > (size_t)CKT_ALIAS_MAX + CKT_VALUE) __builtin_trap();
  remove("in.paf");
  return 0;
}
