// Layer logic over a drawing folder, for the klayout check of the cell walk:
// layer 1 as it is (A OR nothing) over a window, map cells of res um; the
// result's boxes one a line, "l b r t" in database units, then "END".
//   walk_ll_run FOLDER BL BB BR BT RES
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "ll.h"
#include "program_use.h"
#include "satlib.h"
#include "satsetup.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: walk_ll_run FOLDER BL BB BR BT RES\n");
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  static SatProgram p;
  program_runs::ProgramUse(p, "QuilLL", LlKeys, LlDefaults);
  SatSetup = SatSetupState();
  CellInfoReset();
  UsfMainRead();
  SatCrfRead();
  auto st = std::make_unique<LlState>();
  const std::pair<int, const char*> slots[] = {{LL_RES, argv[6]}, {LL_BL, argv[2]},   {LL_BB, argv[3]},
                                               {LL_BR, argv[4]},  {LL_BT, argv[5]},   {LL_LAYRA, "1"},
                                               {LL_LAYRB, "0"},   {LL_LAYRC, "9"},    {LL_LOG, "1"}};
  for (auto& s : slots) std::snprintf(UsfSlot(s.first), SAT_SLOT_SIZE, "%s", s.second);
  if (!LlMapsAlloc(*st)) return 3;
  LlSetupApply(*st, 0);
  std::vector<LlBox> out;
  st->boxOut = &out;
  LlStoreForget();
  SatRunBegin();
  int ok = LlRunSource(*st, LlStoreSource(*st), GetCinfo("TOP"));
  LlStoreForget();
  LlMapsFree(*st);
  if (!ok) return 4;
  for (const LlBox& b : out) std::printf("%d %d %d %d\n", b.l, b.b, b.r, b.t);
  std::printf("END\n");
  return 0;
}
