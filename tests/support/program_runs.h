// The satellite programs' runs over the drawing in the current folder, as
// their Go buttons start them, on the main cell TOP with the sample's files
// (a layer map TOP.ldm, a CIF layer file layers.cif, a rule file
// rules.drc). Each takes the output the run is to write (empty: the
// program's own name for it; the converters: the key of the setting and
// -1 for none) and gives 1 when the run claimed to be complete with it. The
// converters take more settings besides (key, value), set before the setup
// completes them.
#ifndef QUIL_TESTS_SUPPORT_PROGRAM_RUNS_H
#define QUIL_TESTS_SUPPORT_PROGRAM_RUNS_H

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cifout.h"
#include "ckt_fresh.h"
#include "ckt_settings.h"
#include "drc_go.h"
#include "ckt_settings.h"
#include "dxfout.h"
#include "flatten.h"
#include "gdsout.h"
#include "plot.h"
#include "program_use.h"
#include "q7tlcrw.h"
#include "satlib.h"
#include "satsetup.h"

namespace program_runs {

namespace fs = std::filesystem;

using Settings = std::vector<std::pair<int, const char*>>;

template <size_t N>
void SetAll(char (*val)[N], const Settings& more) {
  for (const auto& kv : more) snprintf(val[kv.first], N, "%s", kv.second);
}

inline int Flat(const std::string& target) {
  std::unique_ptr<FlatState> st(new FlatState());
  FlatReset(st.get());
  SatSetupReset();
  TlcStoreReset();
  CellInfoReset();
  UsfMainRead();
  SatCrfRead();
  snprintf(UsfSlot(FLAT_MCN), SAT_SLOT_SIZE, "TOP");
  if (!target.empty()) snprintf(UsfSlot(FLAT_WR2), SAT_SLOT_SIZE, "%s", target.c_str());
  SetupApply(st.get(), 0);
  int r = SatGoRun();
  FlatReset(st.get());
  return r;
}

inline int Ckt(const std::string& target) {
  using namespace ckt;
  std::unique_ptr<CktState> own = CktFreshInFolder();
  UsfRead(*own, "QuilCkt.usf");
  snprintf(own->set.val[GRP_MAIN][S_CFN], CKT_VALUE, "%s", "TOP");
  if (!target.empty()) snprintf(own->set.val[GRP_MAIN][S_WR2], CKT_VALUE, "%s", target.c_str());
  return CktCompileFinished(*own);
}

// erase: the log's Erase setting ("Y" a new log, "N" appended to the earlier one).
inline int Drc(const std::string& target, const char* erase = nullptr) {
  return DrcGoInFolder("TOP", "rules.drc", target.c_str(), erase);
}

inline int Plot(const std::string& target) {
  std::unique_ptr<PlotState> st(new PlotState());
  CellInfoReset();
  SatCrfRead();
  DrcStoreReset();
  PlotUseStore(*st);
  snprintf(st->set.v[PK_CLN], PLOT_TEXT, "TOP");
  snprintf(st->set.v[PK_PFN], PLOT_TEXT, "%s", target.c_str());
  // Layer 5 on pen 1 over the whole sample drawing (in um).
  snprintf(st->set.v[PK_L0], PLOT_TEXT, "5");
  snprintf(st->set.v[PK_P0], PLOT_TEXT, "1");
  LayerTableBuild(*st);
  const char* window[4] = {"-10", "-10", "40", "20"};
  for (int k = 0; k < 4; ++k) snprintf(st->set.v[PK_WLF + k], PLOT_TEXT, "%s", window[k]);
  SetupApply(*st);
  // A name of the drawing is given up at the setup for Plotfile.plt.
  if (strcmp(st->set.plotFile, target.c_str()) != 0) return 0;
  int r = PlotRun(*st);
  char text[SAT_TEXT_SIZE];
  PlotClosing(*st, r, text, sizeof text);
  DrcStoreReset();
  return strstr(text, "Plot Finished") != nullptr;
}

// 1 when the program kept the target's extension.
inline bool SameExtension(const char* effective, const std::string& target) {
  const char* a = strrchr(effective, '.');
  size_t b = target.rfind('.');
  std::string ta = b == std::string::npos ? "" : target.substr(b);
  while (!ta.empty() && (ta.back() == '.' || ta.back() == ' ')) ta.pop_back();
  return a && strcasecmp(a, ta.c_str()) == 0;
}

inline int GdsOut(const std::string& target, int key, const Settings& more = {}) {
  std::unique_ptr<GdsOutState> st(new GdsOutState());
  GdsOutReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[GK_TFN], GDSOUT_VALLEN, "TOP.tlc");
  if (key >= 0) snprintf(st->val[key], GDSOUT_VALLEN, "%s", target.c_str());
  SetAll(st->val, more);
  GdsOutSetupApply(st.get(), 0);
  if (key == GK_GFN && !SameExtension(st->val[key], target)) return 0;
  int r = GdsOutGo(st.get());
  GdsOutReset(st.get());
  return r != GO_ABORTED;
}

inline int CifOut(const std::string& target, int key, const Settings& more = {}) {
  std::unique_ptr<CifOutState> st(new CifOutState());
  CifOutReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[CK_TFN], CIFOUT_VALLEN, "TOP.tlc");
  snprintf(st->val[CK_LFN], CIFOUT_VALLEN, "layers.cif");
  if (key >= 0) snprintf(st->val[key], CIFOUT_VALLEN, "%s", target.c_str());
  SetAll(st->val, more);
  CifOutSetupApply(st.get(), 0);
  if (key == CK_CFN && !SameExtension(st->val[key], target)) return 0;
  CifOutSelParse(st.get(), st->val[CK_FTR]);
  int r = CifOutGo(st.get());
  CifOutReset(st.get());
  return r;
}

inline int DxfOut(const std::string& target, int key, const Settings& more = {}) {
  std::unique_ptr<DxfOutState> st(new DxfOutState());
  DxfOutReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[DK_TFN], DXFOUT_VALLEN, "TOP.tlc");
  if (key >= 0) snprintf(st->val[key], DXFOUT_VALLEN, "%s", target.c_str());
  SetAll(st->val, more);
  DxfOutSetupApply(st.get(), 0);
  if (key == DK_XFN && !SameExtension(st->val[key], target)) return 0;
  DxfOutSelParse(st.get(), st->val[DK_FTR]);
  char text[200];
  int r = DxfOutClosing(st.get(), DxfOutRun(st.get()), text, sizeof text);
  DxfOutReset(st.get());
  return r;
}

}  // namespace program_runs

#endif
