// Any bytes as the DXF reader's settings file with its layer-map rows, and
// as a DXF file whose layer table the Layers command scans into the map:
// reading stays in bounds, the map takes only TLC layers, and the settings
// kept write and read back to the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dxfin.h"
#include "fuzz_folder.h"
#include "host.h"

namespace {

void Check(const DxfInState* st) {
  if (st->nLayers < 0 || st->nLayers > DXFIN_LAYERROWS) __builtin_trap();
  for (int i = 0; i < st->nLayers; ++i)
    if (st->layers[i].tlc < 0 || st->layers[i].tlc > 256) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  for (const char* name : {"in.usf", "in.dxf"}) FuzzFileWrite(name, data, size);
  std::unique_ptr<DxfInState> st(new DxfInState());
  DxfInReset(st.get());
  DxfInUsfRead(st.get(), "in.usf");
  DxfInLayersTake(st.get());
  Check(st.get());
  if (DxfInUsfWrite(st.get(), "one.usf") == 0) {
    std::unique_ptr<DxfInState> back(new DxfInState());
    DxfInReset(back.get());
    DxfInUsfRead(back.get(), "one.usf");
    if (DxfInUsfWrite(back.get(), "two.usf") != 0) __builtin_trap();
    if (FuzzFileRead("one.usf") != FuzzFileRead("two.usf")) __builtin_trap();
  }
  // The layer table of the same bytes as a DXF file.
  DxfInReset(st.get());
  snprintf(st->val[DI_DFN], DXFIN_VALLEN, "in.dxf");
  DxfInLayerScan(st.get());
  DxfInLayersTake(st.get());
  Check(st.get());
  for (const char* name : {"in.usf", "in.dxf", "one.usf", "two.usf"}) remove(name);
  return 0;
}
