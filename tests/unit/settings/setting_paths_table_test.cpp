// Every program that puts a tidied path back into its setting, given a path
// as long as a setting holds that tidying lengthens ("c:" and a name: the
// drive's backslash is added). The setting must keep the whole path, as
// typed when its tidied form no longer fits; before, the tidied form was cut
// to the setting and lost its last character, so the reader opened, and the
// log went to, a file of another name ("...\Long.gd", "...\Quilmx.lo").
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cifin.h"
#include "ckt_fresh.h"
#include "ckt_settings.h"
#include "dxfin.h"
#include "gdsin.h"
#include "mx.h"
#include "program_runs.h"
#include "satlib.h"
#include "satutil.h"

namespace {

using program_runs::ProgramUse;

// The setting of key after the program applied its settings with text in it.
using Apply = std::function<std::string(int key, const std::string& text)>;

// A reader's setting: its state reset, the text put, its settings applied.
template <typename State>
std::string Reader(void (*reset)(State*), int (*apply)(State*, int), int key, const std::string& text) {
  std::unique_ptr<State> st(new State());
  reset(st.get());
  snprintf(st->val[key], sizeof st->val[key], "%s", text.c_str());
  apply(st.get(), 0);
  return st->val[key];
}
std::string GdsIn(int key, const std::string& text) { return Reader(GdsInReset, GdsInSetupApply, key, text); }
std::string CifIn(int key, const std::string& text) { return Reader(CifInReset, CifInSetupApply, key, text); }
std::string DxfIn(int key, const std::string& text) { return Reader(DxfInReset, DxfInSetupApply, key, text); }

std::string Mx(int key, const std::string& text) {
  std::unique_ptr<MxState> st(new MxState());
  SatProgram p;
  ProgramUse(p, "QuilMx", MxKeys, MxDefaults, MxLists(*st), st.get());
  SatSetup = SatSetupState();
  for (int i = 0; i < MX_SLOTS; ++i) snprintf(UsfSlot(i), SAT_SLOT_SIZE, "%s", MxDefaults[i]);
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", text.c_str());
  MxSetupApply(*st, 0);
  return UsfSlot(key);
}

std::string Ckt(int group, int key, const std::string& text) {
  std::unique_ptr<ckt::CktState> st(new ckt::CktState());
  ckt::SetupDefaults(*st);
  snprintf(st->set.val[group][key], ckt::CKT_VALUE, "%s", text.c_str());
  ckt::SetupApply(*st, group, 0);
  return st->set.val[group][key];
}
std::string CktMain(int key, const std::string& text) { return Ckt(ckt::GRP_MAIN, key, text); }
std::string CktLvs(int key, const std::string& text) { return Ckt(ckt::GRP_LVS, key, text); }

struct Row {
  const char* what;
  int key;
  const char* ext;  // the extension the program gives the setting
  Apply apply;
};

const Row kRows[] = {
    {"GDSIN7 stream file", IK_CFN, ".gds", GdsIn},
    {"GDSIN7 layer map", IK_LDF, ".ldm", GdsIn},
    {"CIFIN7 CIF file", CI_CFN, ".cif", CifIn},
    {"CIFIN7 log", CI_LFN, ".log", CifIn},
    {"DXFIN7 DXF file", DI_DFN, ".dxf", DxfIn},
    {"DXFIN7 cell file", DI_TFN, ".tlc", DxfIn},
    {"QUILMX7 connected cell", MX_CFN, ".tlc", Mx},
    {"QUILMX7 node list", MX_NFN, ".nod", Mx},
    {"QUILMX7 log", MX_WR2, ".log", Mx},
    {"QUILCKT7 parameter file", ckt::S_PAF, ".paf", CktMain},
    {"QUILCKT7 header file", ckt::S_HFN, ".hdr", CktMain},
    {"QUILCKT7 log", ckt::S_WR2, ".log", CktMain},
    {"QUILCKT7 compare list", 0, ".nod", CktLvs},
};

TEST(SettingPaths, LongDrivePathsKeepTheirEnds) {
  const int size = SAT_SLOT_SIZE;  // every program's settings hold 255 characters
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.what);
    for (int len : {size - 1, size - 2, 40}) {
      const std::string typed = "c:" + std::string(len - 2 - 4, 'n') + r.ext;
      ASSERT_EQ(typed.size(), (size_t)len);
      const std::string got = r.apply(r.key, typed);
      SCOPED_TRACE(len);
      // As typed, or tidied whole: the drive, its backslash and every
      // character of the name and the extension (each program's own case).
      const std::string tidied = "c:\\" + std::string(len - 2 - 4, 'n') + r.ext;
      EXPECT_TRUE(got == typed || SatStricmp(got.c_str(), tidied.c_str()) == 0) << got;
      // Room for the backslash: tidied as before.
      if (len <= size - 2) {
        EXPECT_EQ(SatStricmp(got.c_str(), tidied.c_str()), 0) << got;
      }
    }
  }
}

// The shared rule itself: whole or not at all, never past the setting.
TEST(SettingPaths, PutOnlyWhole) {
  char setting[8] = "c:abcde";
  EXPECT_EQ(SettingPathPut(setting, sizeof setting, "C:\\Abcde"), 0);
  EXPECT_STREQ(setting, "c:abcde");
  EXPECT_EQ(SettingPathPut(setting, sizeof setting, "C:\\Abcd"), 1);
  EXPECT_STREQ(setting, "C:\\Abcd");
  EXPECT_EQ(SettingPathPut(setting, sizeof setting, ""), 0);
  EXPECT_STREQ(setting, "C:\\Abcd");
}

}  // namespace
