// The editor's TLC loaders on any bytes: objects, instances and the header,
// then the cell written back and read again. Checks that what is stored is
// always in range and that a written cell reads back to the same store.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "celltable.h"
#include "fuzz_folder.h"
#include "mainsetup.h"
#include "store.h"
#include "tlcread.h"
#include "tlcwrite.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  snprintf(TlcWrite.fixedDate, sizeof TlcWrite.fixedDate, "01/01/26");
  snprintf(TlcWrite.fixedTime, sizeof TlcWrite.fixedTime, "00:00:00");
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckStore() {
  for (int32_t i = 1; i <= Store.boxCount; ++i) {
    const int32_t* b = StoreBoxRec(i);
    Check(b && b[0] >= 1 && b[0] <= 256 && b[1] <= b[3] && b[2] <= b[4]);
  }
  for (int32_t i = 1; i <= Store.pathCount; ++i) {
    const int32_t* p = StorePathRec(i);
    Check(p && (p[0] & 0x1FF) >= 1 && (p[0] & 0x1FF) <= 256);
    Check(p[2] >= 0 && p[2] <= Store.vertexCount);
  }
  for (int32_t i = 1; i <= Store.vertexCount; ++i) {
    const int32_t* v = StoreVertexRec(i);
    Check(v && v[3] >= 0 && v[3] <= Store.vertexCount && (v[0] & 0x7FFFFFFF) >= 1);
  }
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) {
    const int32_t* c = StoreCellRec(0, i);
    Check(c && CellNameOf(c[0] & INST_CELL_MASK) != nullptr);
  }
}

// The store's records and the load's results, for comparing two loads.
std::string Snapshot(int result) {
  std::string s = std::to_string(result) + " " + std::to_string(TlcLoad.objFailed) + " " +
                  std::to_string(TlcLoad.inst0Failed) + " " + std::to_string(Store.heldCell) + " " +
                  std::to_string(Store.levelCell[0]) + " " + std::to_string(CellTable.unresolvedCount) + "|";
  auto put = [&s](const int32_t* r, int n) {
    if (r) s.append(reinterpret_cast<const char*>(r), sizeof(int32_t) * (size_t)n);
    s += r ? '+' : '-';
  };
  for (int32_t i = 1; i <= Store.boxCount; ++i) put(StoreBoxRec(i), 5);
  for (int32_t i = 1; i <= Store.pathCount; ++i) put(StorePathRec(i), 3);
  for (int32_t i = 1; i <= Store.vertexCount; ++i) put(StoreVertexRec(i), 4);
  for (int32_t i = 1; i <= Store.instCount[0]; ++i) put(StoreCellRec(0, i), 3);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  Setup();
  // One reading of the file gives what the object pass and then the
  // placements pass gave.
  {
    FILE* f = fopen("FUZZ.tlc", "wb");
    if (!f) return 0;
    bool written = fwrite(data, 1, size, f) == size;
    if (fclose(f) != 0 || !written) return 0;
    MainSetupReset();
    TlcLoadReset();
    CellTableReset();
    CellFindAdd("INV");
    CellFindAdd("NMOS");
    int cell = CellFindAdd("FUZZ");
    StoreReset();
    int r = CellObjLoad(cell);
    if (r == 0) r = CellInstLoad(cell, 0);
    std::string twice = Snapshot(r);
    CellTableReset();
    CellFindAdd("INV");
    CellFindAdd("NMOS");
    CellFindAdd("FUZZ");
    StoreReset();
    Check(Snapshot(CellLoadWhole(cell, 1)) == twice);
    remove("FUZZ.tlc");  // the round trip below starts without the file
  }
  StoreReset();
  CellTableReset();
  TlcLoadReset();
  MainSetupReset();
  MainSetup.writeoldtlc = size > 0 && (data[0] & 1);
  CellFindAdd("INV");
  CellFindAdd("NMOS");
  int cell = CellFindAdd("FUZZ");

  TlcOpenMem(data, size);
  int objs = TlcReadObjsIn();
  TlcOpenMem(data, size);
  int insts = TlcReadInstsIn(0);
  CheckStore();
  TlcOpenMem(data, size);
  TlcHeaderScan();
  TlcClose();

  // A cell that loaded cleanly writes and reads back to the same file.
  if (objs == 0 && insts == 0) {
    if (CrfWrite("FUZZ", cell, 2) != 1) return 0;
    Check(TlcWriteCell("FUZZ", "FUZZ") == 0);
    std::string first = FuzzFileRead("FUZZ.tlc");
    StoreReset();
    Check(CellObjLoad(cell) == 0);
    Check(CellInstLoad(cell, 0) == 0);
    CheckStore();
    Check(CrfWrite("FUZZ", cell, 2) == 1);
    Check(TlcWriteCell("FUZZ", "FUZZ") == 0);
    Check(FuzzFileRead("FUZZ.tlc") == first);
  }
  return 0;
}
