// The readers' runs over the drawing folder of drawing_folder.h, as their
// Go buttons start them: CIFIN7 on IN.cif, DXFIN7 on IN.dxf (every layer
// to TLC layer 1), GDSIN7 on a stream file. Each takes its log's name and
// more settings (as program_runs.h) and gives 1 when the run completed.
#ifndef QUIL_TESTS_SUPPORT_READER_RUNS_H
#define QUIL_TESTS_SUPPORT_READER_RUNS_H

#include "cifin.h"
#include "dxfin.h"
#include "gdsin.h"
#include "program_runs.h"

namespace program_runs {

inline int CifIn(const std::string& target, const Settings& more = {}) {
  std::unique_ptr<CifInState> st(new CifInState());
  CifInReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[CI_CFN], CIFIN_VALLEN, "IN.cif");
  snprintf(st->val[CI_WR2], CIFIN_VALLEN, "%s", target.c_str());
  SetAll(st->val, more);
  CifInSetupApply(st.get(), 0);
  int r = CifInGo(st.get());
  CifInReset(st.get());
  return r;
}

inline int DxfIn(const std::string& target, const Settings& more = {}) {
  std::unique_ptr<DxfInState> st(new DxfInState());
  DxfInReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[DI_DFN], DXFIN_VALLEN, "IN.dxf");
  snprintf(st->val[DI_TPH], DXFIN_VALLEN, "Dxf_files");
  snprintf(st->val[DI_TFN], DXFIN_VALLEN, "Dxf_files/TOP.tlc");
  snprintf(st->val[DI_WR2], DXFIN_VALLEN, "%s", target.c_str());
  snprintf(st->val[DI_LSU], DXFIN_VALLEN, "1");
  SetAll(st->val, more);
  DxfInSetupApply(st.get(), 0);
  if (!DxfInLayerScan(st.get())) return 0;
  for (int i = 0; i < st->nLayers; ++i) snprintf(st->lnam[i], DXFIN_VALLEN, "1");
  DxfInLayersTake(st.get());
  int r = DxfInGo(st.get());
  DxfInReset(st.get());
  return r;
}

// GDSIN7 on the stream file gds (the cells and the log go to its folder
// Top_files for TOP.gds).
inline int GdsIn(const std::string& gds, const Settings& more = {}) {
  std::unique_ptr<GdsInState> st(new GdsInState());
  GdsInReset(st.get());
  st->fixedNow = 1;
  snprintf(st->val[IK_CFN], GDSIN_VALLEN, "%s", gds.c_str());
  SetAll(st->val, more);
  GdsInSetupApply(st.get(), 0);
  int r = GdsInGo(st.get());
  GdsInReset(st.get());
  return r != GI_ABORTED;
}

}  // namespace program_runs

#endif
