// Any bytes as the satellites' settings files and cell list: QUIL7.USF
// (UsfMainRead), a program's own settings file with keyed lists (UsfRead)
// and QUIL7.CRF (SatCrfRead). Reading stays in bounds, every slot and name
// is ended within its storage.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_folder.h"
#include "host.h"
#include "satlib.h"
#include "satsetup.h"
#include "satutil.h"

namespace {

const char* const kKeys[] = {"cln", "tfn", "lyr", "wr2", "old", nullptr};
char Fonts[4][SAT_SLOT_SIZE];
SatUsfList Lists[] = {{"font", 4, SAT_SLOT_SIZE, &Fonts[0][0]}, {nullptr, 0, 0, nullptr}};
const SatProgram Program = {"FuzzSat", "FuzzSat7", "FUZZSAT", "FUZZSATAC", "", "", {0, 0}, kKeys, nullptr, Lists,
                            nullptr, nullptr, nullptr, nullptr, 0, &SatEditionPlain, nullptr};

void Ended(const char* s, size_t size) {
  if (!memchr(s, 0, size)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzFolderInitialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolderScope scratch;
  HostSet(nullptr);
  SatProgramSet(&Program);
  FuzzFileWrite("QUIL7.USF", data, size);
  FuzzFileWrite("FuzzSat.usf", data, size);
  FuzzFileWrite("QUIL7.CRF", data, size);
  UsfMainRead();
  Ended(SatSetup.physunit, sizeof SatSetup.physunit);
  UsfRead();
  for (int i = 0; i < SAT_SLOTS; ++i) Ended(SatFrame.slots[i], sizeof SatFrame.slots[i]);
  // The scale taken is one coordinates can be multiplied and divided by;
  // every slot read as a number is a finite one or a fault that is named,
  // and a fault (of a slot or the scale) starts no run.
  if (!(SatSetup.scale >= SAT_SCALE_MIN && SatSetup.scale <= SAT_SCALE_MAX)) __builtin_trap();
  Ended(SatSetup.scaleBad, sizeof SatSetup.scaleBad);
  int bad = SatSetup.scaleBad[0] != 0;
  for (int i = 0; kKeys[i]; ++i) {
    double r = SettingReal(kKeys[i], UsfSlot(i));
    if (!std::isfinite(r)) __builtin_trap();
    double v = 0;
    int status = SettingNumber(UsfSlot(i), &v);
    if (SettingBad(kKeys[i]) != (status != SETNUM_OK && status != SETNUM_EMPTY)) __builtin_trap();
    long w = SettingInt(kKeys[i], UsfSlot(i));
    if (w < INT32_MIN || w > INT32_MAX) __builtin_trap();
    bad |= SettingBad(kKeys[i]);
  }
  if (SettingsRefuse() != bad) __builtin_trap();
  for (auto& font : Fonts) Ended(font, sizeof font);
  CellInfoReset();
  SatCrfRead();
  if (Cells.count < 0 || Cells.count > CELL_INFO_MAX) __builtin_trap();
  for (int i = 1; i <= Cells.count; ++i) Ended(Cells.cell[i].name, sizeof Cells.cell[i].name);
  for (const char* name : {"QUIL7.USF", "FuzzSat.usf", "QUIL7.CRF"}) remove(name);
  return 0;
}
