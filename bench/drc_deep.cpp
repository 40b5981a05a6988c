// The rule checker's time on a drawing folder once its cells are read: every
// "<cell>.TLC" of the folder is read into memory first (timed apart), then
// the run of QuilDrc.usf's checks over it is timed, as klayout's checks are
// timed after its layout is read (bench/drc_deep.sh).
//   drc_deep FOLDER
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "drc_map.h"
#include "drc_memsrc.h"
#include "drc_run.h"
#include "drc_setup.h"
#include "drc_state.h"
#include "host.h"
#include "satlib.h"
#include "satsetup.h"

namespace fs = std::filesystem;

namespace {

DrcMemDrawing Drawing;

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drc_deep FOLDER\n");
    return 2;
  }
  HostConsoleSet(stdout, HOST_IDYES);
  static DrcState st;
  fs::path dir = argv[1];
  fs::current_path(dir);
  if (UsfMainRead() != 0) {
    std::printf("not a drawing folder: %s\n", dir.c_str());
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  for (const auto& e : fs::directory_iterator(".")) {
    std::string ext = e.path().extension().string();
    if (ext != ".TLC" && ext != ".tlc") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    int cell = DrcMemAddCell(Drawing, e.path().stem().string().c_str());
    if (DrcMemReadTlc(Drawing, cell, text.str().c_str()) != 0) {
      std::printf("bad records in %s\n", e.path().c_str());
      return 1;
    }
  }
  DrcMemFinish(Drawing);
  DrcMemSource(Drawing);
  // The cells' layers unknown to the walk, as when every placement was entered
  // and an area's key was its top-level placements (comparisons in one build).
  if (std::getenv("DRC_DEEP_NO_LAYERS")) Drawing.layerMasks.clear();
  double readSecs = Since(t0);
  st.g.scale = SatSetup.scale;
  std::snprintf(st.g.physunit, sizeof st.g.physunit, "%s", SatSetup.physunit);
  std::snprintf(st.run.folder, sizeof st.run.folder, "%s", fs::current_path().string().c_str());
  DrcUsfRead(st, "QuilDrc.usf");
  st.run.src = &Drawing.src;
  st.run.findCell = [](void* ctx, const char* name) { return DrcMemFind(*static_cast<DrcMemDrawing*>(ctx), name); };
  DrcSetupApply(st, 0);
  // The lanes the checks may use (1: one area at a time, its passes split).
  if (const char* lanes = std::getenv("DRC_DEEP_LANES")) st.pool.forced = std::atoi(lanes);
  t0 = std::chrono::steady_clock::now();
  int r = DrcGo(st);
  double secs = Since(t0);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("quil read_seconds=%.3f checks_seconds=%.3f result=%d maps=%d areas=%lld played=%lld bands=%lld clear=%lld "
              "unworked=%lld unplanned=%lld peak_rss_mb=%.1f\n",
              readSecs, secs, r, st.x.mapsRun, (long long)st.run.areaVisits, (long long)(st.reuse.hits + st.lanes.played),
              (long long)st.maps.bandPasses, (long long)st.maps.bandsSkipped, (long long)st.maps.bandsLeft, (long long)st.maps.plansSkipped,
              ru.ru_maxrss / 1024.0);
  DrcMapReset(st);
  return r == 1 ? 0 : 1;
}
