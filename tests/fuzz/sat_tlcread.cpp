// The satellites' TLC reader on arbitrary bytes: boxes, paths and texts into
// the paged store (keeping some layers only, then all), then the cell
// references at a depth.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host.h"
#include "q7tlcrw.h"
#include "satsetup.h"
#include "tlcline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = false;
  if (!once) {
    HostSet(nullptr);  // every message answered silently
    once = true;
  }
  TlcStore.limB = 2000;  // small limits reach the limit paths quickly
  TlcStore.limP = 500;
  TlcStore.limV = 4000;
  TlcStore.limA = 300;
  // Once keeping the odd layers only: the same result, the same flags, and
  // every record either kept or passed over.
  static unsigned char odd[512];
  for (int l = 0; l < 512; ++l) odd[l] = l & 1;
  freeBPV();
  TlcLimitsReset();
  TlcStore.onlyLayers = odd;
  TlcLineOpenMem(TlcReaderSource(), data, size, 1);
  const int someResult = TlcReadBPVSource();
  TlcLineClose(TlcReaderSource());
  TlcStore.onlyLayers = nullptr;
  const int32_t someB = TlcStore.nB + TlcStore.passB, someP = TlcStore.nP + TlcStore.passP;
  const int someFlags = TlcStore.BlimFlag | TlcStore.PlimFlag << 1 | TlcStore.VlimFlag << 2;
  freeBPV();
  TlcLimitsReset();
  TlcLineOpenMem(TlcReaderSource(), data, size, 1);
  const int allResult = TlcReadBPVSource();
  TlcLineClose(TlcReaderSource());
  const int allFlags = TlcStore.BlimFlag | TlcStore.PlimFlag << 1 | TlcStore.VlimFlag << 2;
  if (someResult != allResult || someB != TlcStore.nB || someP != TlcStore.nP || someFlags != allFlags) __builtin_trap();
  // Walk what was stored: every chain must end inside the store.
  for (int32_t p = 1; p <= TlcStore.nP; ++p) {
    int guard = 0;
    for (int32_t v = getP(2, p); v && guard <= PVSIZ + 16; v = getV(3, v)) ++guard;
    if (guard > PVSIZ + 16) __builtin_trap();
    char text[TXTLEN + 1];
    TlcTextGet(p, text, sizeof text);
  }
  for (int depth : {0, 7}) {
    freeCEL(depth);
    TlcLineOpenMem(TlcReaderSource(), data, size, 1);
    TlcReadCSource(depth);
    TlcLineClose(TlcReaderSource());
  }
  return 0;
}
