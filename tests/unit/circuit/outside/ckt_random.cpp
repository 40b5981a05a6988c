// Compiles a drawing given as a text description, for the outside check of
// the extractor against klayout's netlist extraction:
//   ckt_random DESC FOLDER
// The description has one record a line:
//   cell NAME RANK L B R T      (the records below belong to the last cell)
//   box LAYER L B R T
//   path LAYER WIDTH X Y X Y ...
//   text LAYER X Y TEXT
//   inst CELL ORIENT X Y
// The drawing is written into FOLDER (with an alias file for the device
// cells NMOS and PMOS) and its cell TOP compiled with the standard trace
// table and the node tracking scripts; prints "result R errors E".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fixtures/circuit/ckt_fixture.h"
#include "ckt_fresh.h"
#include "host.h"

using namespace ckt;

namespace {

bool ReadDescription(const char* path, cktfix::Drawing* d) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  cktfix::Cell* cell = nullptr;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind;
    if (!(ls >> kind)) continue;
    if (kind == "cell") {
      std::string name;
      int rank;
      long l, b, r, t;
      if (!(ls >> name >> rank >> l >> b >> r >> t)) return false;
      cell = &d->Add(name.c_str(), rank, l, b, r, t);
      continue;
    }
    if (!cell) return false;
    if (kind == "box") {
      int layer;
      long l, b, r, t;
      if (!(ls >> layer >> l >> b >> r >> t)) return false;
      cell->Box(layer, l, b, r, t);
    } else if (kind == "path") {
      int layer;
      long w, x, y;
      if (!(ls >> layer >> w)) return false;
      std::vector<std::pair<long, long>> pts;
      while (ls >> x >> y) pts.push_back({x, y});
      cell->Path(layer, w, pts);
    } else if (kind == "text") {
      int layer;
      long x, y;
      std::string text;
      if (!(ls >> layer >> x >> y >> text)) return false;
      cell->Text(layer, x, y, text.c_str());
    } else if (kind == "inst") {
      std::string name;
      int orient;
      long x, y;
      if (!(ls >> name >> orient >> x >> y)) return false;
      cell->Inst(name.c_str(), orient, x, y);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: ckt_random DESC FOLDER\n");
    return 2;
  }
  // Questions (an error's "Abort Compile ?") are answered No: the run goes
  // on and the outputs show what was extracted.
  HostConsoleSet(stderr, HOST_IDNO);
  cktfix::Drawing d;
  if (!ReadDescription(argv[1], &d)) {
    fprintf(stderr, "ckt_random: bad description %s\n", argv[1]);
    return 2;
  }
  std::string folder = argv[2];
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!d.Write(folder)) return 2;
  FILE* f = fopen((folder + "rand.paf").c_str(), "w");
  if (!f) return 2;
  fputs("NMOS = <NMOD L=1u W=1u>\nPMOS = <PMOD L=1u W=1u>\n", f);
  fclose(f);

  std::error_code ec;
  std::filesystem::current_path(folder, ec);
  if (ec) return 2;
  std::unique_ptr<CktState> own = CktFreshInFolder();
  CktState& st = *own;
  const char* keys[] = {"cfn=TOP", "con0_0=2 5", "con1_0=7", "con2_0=9", "ins0=6", "ins1=8", "nnl=10",
                        "col=11",  "dvl=12",     "pml=13",   "ttl=14",   "tts=Y",  "paf=rand.paf",
                        "cnl=N",   "ald=Y"};
  for (const char* k : keys) {
    std::vector<char> buf(k, k + strlen(k) + 1);
    UsfReadLine(st, buf.data());
  }
  int ok = CktCompileFinished(st);
  printf("result %d errors %d\n", ok, st.run.errCount);
  StoreFreeAll(st);
  return ok ? 0 : 1;
}
