// The writers over hostile cells: the input is the main cell TOP's file, up
// to its first NUL byte, and after it the file of SUB, the cell the input
// may place. GDSOUT, CIFOUT and DXFOUT convert the hierarchy, QUIL3D
// projects TOP and the layer logic ANDs two layers of it. Every run stays
// in bounds and ends, a cell file that is not whole never gives a run that
// says it completed, and every cell file a writer leaves opens in the
// editor (no path of more than 1024 points).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "cifout.h"
#include "dxfout.h"
#include "fuzz_folder.h"
#include "gdsout.h"
#include "host.h"
#include "ll.h"
#include "program_use.h"
#include "q3d.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satsetup.h"
#include "tlcline.h"

namespace {

const char kCellList[] = "2\nSUB\n1 0 0 100 100 0 0 0 0\nTOP\n2 0 0 1000 1000 0 0 0 1\n";
const char kMap[] = "*LDM built from TOP.gds\n1,0,1\n2,0,2\n";
const char kCifLayers[] = "(LAYER 1 CIF= CMF);\n(LAYER 2 CIF= CPG);\n";

// A cell file read to its end as the readers read it: whole or not.
bool Whole(const std::string& text) {
  static TlcLineIn in;
  TlcLineOpenMem(&in, text.data(), text.size(), 1);
  while (TlcLineGet(&in)) {
  }
  bool whole = TlcLineWhole(&in) != 0;
  TlcLineClose(&in);
  return whole;
}

// Every path record of a written cell file within the editor's limit.
void EditorOpens(const char* path) {
  std::string text = FuzzFileRead(path);
  static TlcLineIn in;
  TlcLineOpenMem(&in, text.data(), text.size(), 1);
  while (const char* line = TlcLineGet(&in)) {
    if (TlcTagOf(line) != TLC_TAG_P) continue;
    int64_t v[3];
    if (TlcReadInts(&in, v, 3) && v[2] > TLC_EDIT_PATH_MAX) __builtin_trap();
  }
  TlcLineClose(&in);
}

int Go3d() {
  static std::unique_ptr<StackState> st;
  st.reset(new StackState());
  static SatProgram p;
  program_runs::ProgramUse(p, "Quil3D", StackKeys, StackDefaults, StackLists(*st), st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(STACK_SFN), SAT_SLOT_SIZE, "TOP");
  snprintf(UsfSlot(STACK_STP), SAT_SLOT_SIZE, "10");
  snprintf(UsfSlot(STACK_AA1), SAT_SLOT_SIZE, "30");
  snprintf(UsfSlot(STACK_AA2), SAT_SLOT_SIZE, "45");
  snprintf(st->layerText[0], SAT_SLOT_SIZE, "1");
  snprintf(st->layerText[1], SAT_SLOT_SIZE, "2");
  StackSetupApply(*st, 0);
  return StackRun(*st);
}

int GoLl() {
  static SatProgram p;
  program_runs::ProgramUse(p, "QuilLL", LlKeys, LlDefaults);
  SatSetup = SatSetupState();
  CellInfoReset();
  std::unique_ptr<LlState> st(new LlState());
  st->abortFlag = 0;
  if (LlMapsAlloc(*st) != 1) return 0;
  st->scale = 1000;
  LlCellListRead();
  const struct {
    int slot;
    const char* v;
  } slots[] = {{LL_CLN, "TOP"}, {LL_TLC, "RES"}, {LL_RES, "0.01"}, {LL_BR, "2"}, {LL_BT, "2"}};
  for (const auto& s : slots) snprintf(UsfSlot(s.slot), SAT_SLOT_SIZE, "%s", s.v);
  LlSetupApply(*st, 0);
  int r = LlRun(*st);
  LlMapsFree(*st);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);  // every question gets its first answer
  const char* nul = static_cast<const char*>(memchr(data, 0, size));
  const size_t cut = nul ? (size_t)(nul - (const char*)data) : size;
  const std::string top((const char*)data, cut);
  const std::string sub = nul ? std::string(nul + 1, (const char*)data + size) : std::string();
  FuzzFileWrite("TOP.tlc", top.data(), top.size());
  FuzzFileWrite("SUB.tlc", sub.data(), sub.size());
  FuzzFileWrite("QUIL7.CRF", kCellList, strlen(kCellList));
  FuzzFileWrite("TOP.ldm", kMap, strlen(kMap));
  const bool topWhole = Whole(top);

  {
    std::unique_ptr<GdsOutState> st(new GdsOutState());
    GdsOutReset(st.get());
    st->fixedNow = 1;
    snprintf(st->val[GK_TFN], GDSOUT_VALLEN, "TOP.tlc");
    int r = GdsOutGo(st.get());
    if (r != GO_ABORTED && !topWhole) __builtin_trap();
    GdsOutReset(st.get());
  }
  {
    std::unique_ptr<CifOutState> st(new CifOutState());
    CifOutReset(st.get());
    st->fixedNow = 1;
    snprintf(st->val[CK_TFN], CIFOUT_VALLEN, "TOP.tlc");
    FuzzFileWrite("TOP.cif", kCifLayers, strlen(kCifLayers));
    CifOutSetupApply(st.get(), 0);
    CifOutSelParse(st.get(), st->val[CK_FTR]);
    int r = CifOutGo(st.get());
    if (r && !topWhole) __builtin_trap();
    CifOutReset(st.get());
  }
  {
    std::unique_ptr<DxfOutState> st(new DxfOutState());
    DxfOutReset(st.get());
    st->fixedNow = 1;
    snprintf(st->val[DK_TFN], DXFOUT_VALLEN, "TOP.tlc");
    DxfOutSetupApply(st.get(), 0);
    DxfOutSelParse(st.get(), st->val[DK_FTR]);
    int r = DxfOutRun(st.get());
    if (r && !topWhole) __builtin_trap();
    DxfOutReset(st.get());
  }
  if (Go3d() == STACK_CREATED && !topWhole) __builtin_trap();
  if (GoLl() == 1 && !topWhole) __builtin_trap();
  for (const char* name : {"TOP_3D.tlc", "Top_3D.tlc", "Top_3d.tlc", "RES.tlc", "Res.tlc"}) EditorOpens(name);
  TlcWriter.hold = 0;
  TlcAbandon();
  // Everything the runs left, logs and results alike.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(e.path(), ec);
  return 0;
}
