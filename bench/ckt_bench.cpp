// Extraction time of inverter arrays and of an inverter chain: the time per
// inverter must stay flat as the drawing grows.
//   ckt_bench [N ...]   (default 10 30 100 and a chain of 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/fixtures/circuit/ckt_fixture.h"
#include "ckt_extract.h"
#include "ckt_load.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_state.h"
#include "ckt_store.h"

using namespace ckt;

namespace {

// Writes the drawing to a new folder under /tmp, sets up a fresh state from its files and fixed
// settings, and returns the seconds of ExtractRun alone. *boxes gets the store's box count;
// *errors gets the run's error count, or -1 when ExtractRun returns 0.
double Extract(const cktfix::Drawing& d, int* boxes, int* errors) {
  // Each run on a fresh state of its own, as the program starts one.
  std::unique_ptr<CktState> own(new CktState());
  CktState& st = *own;
  // mkdtemp replaces the six X's in place, so the template must be a writable array rather than a
  // string literal.
  char tmpl[] = "/tmp/ckt_bench_XXXXXX";
  std::string folder = std::string(mkdtemp(tmpl)) + "/";
  d.Write(folder);
  StoreReset(st);
  SetupDefaults(st);
  ScanReset(st);
  NodesReset(st);
  snprintf(st.store->folder, sizeof st.store->folder, "%s", folder.c_str());
  CrfRead(st);
  // Each key and its value are joined into one line and copied into a writable, NUL-ended buffer
  // before UsfReadLine gets it.
  const char* keys[][2] = {{"con0_0=", "2 5"}, {"con1_0=", "7"}, {"con2_0=", "9"}, {"ins0=", "6"},
                           {"ins1=", "8"},     {"nnl=", "10"},   {"col=", "11"}};
  for (auto& k : keys) {
    std::string line = std::string(k[0]) + k[1];
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    UsfReadLine(st, buf.data());
  }
  // The settings take effect only here, group by group, after every line has been read.
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  // Only ExtractRun is timed; writing the drawing, reading it and setting up stay outside the
  // measurement.
  auto t0 = std::chrono::steady_clock::now();
  int ok = ExtractRun(st, "TOP", nullptr);
  auto t1 = std::chrono::steady_clock::now();
  *boxes = st.store->nb;
  *errors = ok ? st.run.errCount : -1;
  // The counts are read before this, since they come from st.store.
  StoreFreeAll(st);
  std::filesystem::remove_all(folder);
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; i++) sizes.push_back(atoi(argv[i]));
  // The chain of 1000 runs only when no sizes are given on the command line.
  bool chain = sizes.empty();
  if (sizes.empty()) sizes = {10, 30, 100};
  printf("%-22s %10s %10s %10s %12s %8s\n", "drawing", "inverters", "boxes", "seconds", "us/inverter", "errors");
  double prevPer = 0;
  for (int n : sizes) {
    int boxes, errors;
    double s = Extract(cktfix::InverterArray(n), &boxes, &errors);
    // An n x n array holds n*n inverters, so n=30 divides by 900 to give microseconds per
    // inverter.
    double per = s * 1e6 / (n * n);
    char name[40];
    snprintf(name, sizeof name, "array %dx%d", n, n);
    printf("%-22s %10d %10d %10.3f %12.1f %8d\n", name, n * n, boxes, s, per, errors);
    // The ratio to the previous size's figure: 1.00 means flat, while 2.00 means the time per
    // inverter doubled.
    if (prevPer > 0) printf("%-22s growth of time per inverter: %.2f\n", "", per / prevPer);
    prevPer = per;
  }
  if (chain) {
    int boxes, errors;
    double s = Extract(cktfix::InverterChain(1000), &boxes, &errors);
    printf("%-22s %10d %10d %10.3f %12.1f %8d\n", "chain 1000", 1000, boxes, s, s * 1e6 / 1000, errors);
  }
  return 0;
}
