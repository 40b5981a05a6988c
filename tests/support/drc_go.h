// A rule check of a cell of the drawing in the current folder through the
// record store, as the program runs it at Go, on a set clock: DrcGo's
// result. erase, when given, is the log's Erase setting; erasePcx, when
// given, has map files written and is the Erase setting for old ones.
#ifndef QUIL_TESTS_DRC_GO_H
#define QUIL_TESTS_DRC_GO_H

#include <cstdio>
#include <filesystem>
#include <memory>

#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "drc_store.h"
#include "satsetup.h"

inline int DrcGoInFolder(const char* cell, const char* rules, const char* log, const char* erase = nullptr,
                         const char* erasePcx = nullptr) {
  std::unique_ptr<DrcState> st(new DrcState());
  DrcEngineReset(*st);
  DrcStoreReset();
  CellInfoReset();
  SatCrfRead();
  st->run.src = DrcStoreSource(*st);
  st->run.findCell = DrcStoreFind;
  snprintf(st->run.folder, sizeof st->run.folder, "%s", std::filesystem::current_path().string().c_str());
  auto set = [&](int key, const char* v) { std::snprintf(st->set.v[key], 256, "%s", v); };
  set(K_CLN, cell);
  set(K_CKF, rules);
  set(K_ENP, "N");
  if (log && *log) set(K_WR2, log);
  if (erase) set(K_ERS, erase);
  if (erasePcx) {
    set(K_ENH, "Y");
    set(K_EPX, erasePcx);
  }
  DrcSetupApply(*st, 0);
  // A set clock: the log's head is the same in every run.
  snprintf(st->run.dateText, sizeof st->run.dateText, "02-Jan-2026");
  snprintf(st->run.timeText, sizeof st->run.timeText, "10:00:00");
  int r = DrcGo(*st);
  DrcStoreReset();
  return r;
}

#endif
