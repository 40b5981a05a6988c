// A rule check of a cell of the drawing in the current folder through the
// record store, as the program runs it at Go, on a set clock: DrcGo's
// result. erase, when given, is the log's Erase setting; erasePcx, when
// given, has map files written and is the Erase setting for old ones; more
// are further settings (key, value), set last.
#ifndef QUIL_TESTS_DRC_GO_H
#define QUIL_TESTS_DRC_GO_H

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "drc_store.h"
#include "host_record.h"
#include "satsetup.h"

inline int DrcGoInFolder(const char* cell, const char* rules, const char* log, const char* erase = nullptr,
                         const char* erasePcx = nullptr, const std::vector<std::pair<int, const char*>>& more = {}) {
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
  for (const auto& kv : more) set(kv.first, kv.second);
  DrcSetupApply(*st, 0);
  // A set clock: the log's head is the same in every run.
  snprintf(st->run.dateText, sizeof st->run.dateText, "02-Jan-2026");
  snprintf(st->run.timeText, sizeof st->run.timeText, "10:00:00");
  int r = DrcGo(*st);
  DrcStoreReset();
  return r;
}

// A rule check of TOP by the rule file over a window (left, bottom, right,
// top in um) on maps of 512 x 320, logged to drc.log, with the recording
// host installed: the program's last message, its run time left out.
inline std::string DrcWindowClosing(const char* rules, const char* const* win) {
  HostRecordGet().messages.clear();
  DrcGoInFolder("TOP", rules, "drc.log", nullptr, nullptr,
                {{K_WL, win[0]}, {K_WB, win[1]}, {K_WR, win[2]}, {K_WT, win[3]}, {K_MSZ, "1"}});
  std::vector<std::string> texts = HostRecordTexts();
  std::string last = texts.empty() ? "" : texts.back();
  return last.substr(0, last.find("\n\nTotal Run Time"));
}

#endif
