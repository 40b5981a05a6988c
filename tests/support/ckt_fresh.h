// An extractor state on the heap, set up as the program sets it up at Go
// for a compile of the drawing in the current folder, and a whole compile.
#ifndef QUIL_TESTS_CKT_FRESH_H
#define QUIL_TESTS_CKT_FRESH_H

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "ckt_compile.h"
#include "ckt_load.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_state.h"
#include "ckt_store.h"

inline std::unique_ptr<ckt::CktState> CktFreshInFolder() {
  using namespace ckt;
  std::unique_ptr<CktState> own(new CktState());
  CktState& st = *own;
  StoreReset(st);
  SetupDefaults(st);
  ScanReset(st);
  NodesReset(st);
  CktRunBegin(st);
  StoreRunBegin(st);
  snprintf(st.store->folder, sizeof st.store->folder, "%s/", std::filesystem::current_path().string().c_str());
  CrfRead(st);
  return own;
}

// The settings applied, the compile run and finished: 1 when it finished.
inline int CktCompileFinished(ckt::CktState& st) {
  using namespace ckt;
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  CompileReset(st);
  int r = CompileRun(st);
  std::string text = CompileFinish(st, r, 1);
  CompileReset(st);
  return r && text.find("Finished") != std::string::npos;
}

// A compile's file or message without what differs between two runs: the
// date and time stamps and the compile's length.
inline std::string CktUnstamped(const std::string& text) {
  static const std::regex stamp("[0-9]{2}/[0-9]{2}/[0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}|Final Compile Time:[^\r\n]*");
  return std::regex_replace(text, stamp, "");
}

#endif
