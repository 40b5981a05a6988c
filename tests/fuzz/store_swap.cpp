// Any bytes as the editor's swap file: the read either takes whole runs of
// records or fails, and a read that succeeded writes back the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_folder.h"
#include "host.h"
#include "store.h"
#include "swap.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  StoreReset();
  snprintf(Store.tempFolder, sizeof Store.tempFolder, "./");
  FuzzFileWrite("Swap.bpv", data, size);
  if (SwapRead() == 0) {
    if (Store.boxCount < 0 || Store.pathCount < 0 || Store.vertexCount < 0) __builtin_trap();
    const int32_t nb = Store.boxCount, np = Store.pathCount, nv = Store.vertexCount;
    if (SwapWrite() != 0) __builtin_trap();
    std::string once = FuzzFileRead("Swap.bpv");
    if (once.size() > size) __builtin_trap();  // nothing the file did not hold
    if (SwapRead() != 0 || Store.boxCount != nb || Store.pathCount != np || Store.vertexCount != nv) __builtin_trap();
    if (SwapWrite() != 0 || FuzzFileRead("Swap.bpv") != once) __builtin_trap();
  }
  remove("Swap.bpv");
  StoreReset();
  return 0;
}
