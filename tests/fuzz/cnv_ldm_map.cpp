// Any bytes as a converter's layer map: a read either fails with the map
// empty or holds only entries within the asked ranges, and the map written
// from it reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cnvldm.h"
#include "fuzz_folder.h"
#include "host.h"

namespace {

void Check(const LdmMap* m, int maxNumber) {
  if (m->n < 0 || m->n > LDM_MAX) __builtin_trap();
  for (int i = 0; i < m->n; ++i) {
    const LdmEntry& e = m->e[i];
    if (e.gds < 0 || e.gds > maxNumber || e.datatype < 0 || e.datatype > maxNumber || e.tlc < 1 || e.tlc > 256)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  FuzzFileWrite("in.ldm", data, size);
  std::unique_ptr<LdmMap> m(new LdmMap());
  std::unique_ptr<LdmMap> back(new LdmMap());
  // The GDSII converters' range and a small one.
  for (int maxNumber : {32767, 255}) {
    int r = LdmMapRead(m.get(), "in.ldm", "Fuzz", "in.gds", maxNumber);
    Check(m.get(), maxNumber);
    if (!r) {
      if (m->n != 0) __builtin_trap();
      continue;
    }
    if (!LdmMapWrite(m.get(), "out.ldm", "in.gds")) __builtin_trap();
    if (!LdmMapRead(back.get(), "out.ldm", "Fuzz", "in.gds", maxNumber) || back->n != m->n) __builtin_trap();
    for (int i = 0; i < m->n; ++i)
      if (memcmp(&back->e[i], &m->e[i], sizeof m->e[i]) != 0) __builtin_trap();
  }
  remove("in.ldm");
  remove("out.ldm");
  return 0;
}
