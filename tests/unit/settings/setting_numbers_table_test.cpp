// Every program's number settings given a text that reads as no finite
// number ("nan", "inf", "-inf", "1e999": a settings file edited by hand or
// damaged): the converters' and the rule checker's runs must be the runs
// of the value 0, as for any other text that is no number, their limits and
// warnings applied alike; the other programs' settings, once applied, what
// 0 gives. (A rule's distance that is no number the rule checker refuses
// by name, as its rule files are judged.) The plotter's are in its own
// settings test. Before,
// a nan passed every "below the least" test and went into the arithmetic
// and the files (GDSOUT7 aborted on a coordinate beyond 32 bits, the
// extractor's capacitances, layer logic's window, the 3D view's angles).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ckt_fresh.h"
#include "ckt_settings.h"
#include "drawing_folder.h"
#include "file_text.h"
#include "host_record.h"
#include "program_runs.h"
#include "ll.h"
#include "mx.h"
#include "q3d.h"
#include "reader_runs.h"

namespace {

using namespace drawing;
using namespace program_runs;

// The rule checker on the folder's rule file with one line given value.
int DrcWith(const std::string& line, const std::string& key, const Settings& s) {
  std::string rules = kRules;
  rules.replace(rules.find(line), line.size(), key + s[0].second);
  Put("rules.drc", rules);
  return Drc("drc.log");
}

struct Row {
  const char* program;
  int key;
  std::function<int(const Settings&)> run;  // 1 when the run completed
};

const Row kRows[] = {
    {"GDSOUT7 lambda", GK_LAM, [](const Settings& s) { return GdsOut("", -1, s); }},
    {"CIFOUT7 lambda", CK_LAM, [](const Settings& s) { return CifOut("", -1, s); }},
    {"GDSIN7 units", IK_LSU, [](const Settings& s) { return GdsOut("", -1) && GdsIn("TOP.gds", s); }},
    {"CIFIN7 scale", CI_DTS, [](const Settings& s) { return CifIn("CifIn.log", s); }},
    {"DXFIN7 units", DI_LSU, [](const Settings& s) { return DxfIn("DxfIn.log", s); }},
    {"DXFIN7 segments", DI_SEG, [](const Settings& s) { return DxfIn("DxfIn.log", s); }},
    {"QUILDRC7 rule resolution", 0, [](const Settings& s) { return DrcWith("resolution= 0.1", "resolution= ", s); }},
};

// Every file of the drawing folder after a run, and what the run said.
struct Outcome {
  int ok = 0;
  std::map<std::string, std::string> files;
  std::string said;
};

Outcome RunWith(const Row& r, const char* value) {
  DrawingFolder d;
  HostRecord& rec = HostRecordInstall();
  Outcome o;
  o.ok = r.run({{r.key, value}});
  for (const HostMessage& m : rec.messages) o.said += m.text + "\n";
  HostRecordRemove();
  for (const auto& e : fs::recursive_directory_iterator(d.dir))
    if (e.is_regular_file()) o.files[fs::relative(e.path(), d.dir).string()] = FileText(e.path());
  return o;
}

// The satellites' settings after the setup applied value to slot: every
// other slot's text and the numbers the setup derived (some programs keep
// a length's text as it was typed, and only its number counts).
std::string Slots() {
  std::string all;
  for (int i = 0; i < SAT_SLOTS; ++i) all += std::string(UsfSlot(i)) + "|";
  return all;
}

std::string Numbers(std::initializer_list<double> v) {
  std::string all;
  char t[40];
  for (double x : v) {
    snprintf(t, sizeof t, "%.17g|", x);
    all += t;
  }
  return all;
}

std::string LlApplied(int key, const char* value) {
  std::unique_ptr<LlState> st(new LlState());
  static SatProgram p;
  ProgramUse(p, "QuilLL", LlKeys, LlDefaults, nullptr, st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", value);
  LlSetupApply(*st, 0);
  UsfSlot(key)[0] = 0;
  const LlRunSet& s = st->set;
  return Slots() + Numbers({s.res, s.pres, (double)s.minSize, s.bl, s.bb, s.br, s.bt});
}

std::string MxApplied(int key, const char* value) {
  std::unique_ptr<MxState> st(new MxState());
  static SatProgram p;
  ProgramUse(p, "QuilMx", MxKeys, MxDefaults, MxLists(*st), st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", value);
  MxSetupApply(*st, 0);
  UsfSlot(key)[0] = 0;
  const MxSet& s = st->set;
  return Slots() + Numbers({s.nbw, s.nbs, s.cbw, s.cbs, s.bxy});
}

std::string StackApplied(int key, const char* value) {
  std::unique_ptr<StackState> st(new StackState());
  static SatProgram p;
  ProgramUse(p, "Quil3D", StackKeys, StackDefaults, StackLists(*st), st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", value);
  StackSetupApply(*st, 0);
  UsfSlot(key)[0] = 0;
  return Slots() + Numbers({st->set.z, st->set.x, st->set.sinZ, st->set.cosZ, st->set.cosX});
}

// The extractor's setting group, slot slot.
std::string CktApplied(int group, int slot, const char* value) {
  using namespace ckt;
  std::unique_ptr<CktState> st = CktFreshInFolder();
  snprintf(st->set.val[group][slot], CKT_VALUE, "%s", value);
  SetupApply(*st, group, 0);
  st->set.val[group][slot][0] = 0;
  std::string all;
  for (int s = 0; s < CKT_SLOTS; ++s) all += std::string(st->set.val[group][s]) + "|";
  for (const CktCap& c : st->set.cap) all += Numbers({c.area, c.fringe});
  for (double t : st->set.antThick) all += Numbers({t});
  return all + Numbers({st->set.stm});
}

struct Applied {
  const char* setting;
  std::function<std::string(const char*)> apply;
};

}  // namespace

TEST(SettingNumbersTable, ASettingOfNoFiniteNumberIsAppliedAsZero) {
  using namespace ckt;
  const std::vector<Applied> rows = {
      {"QUILLL7 resolution", [](const char* v) { return LlApplied(LL_RES, v); }},
      {"QUILLL7 poly resolution", [](const char* v) { return LlApplied(LL_PRES, v); }},
      {"QUILLL7 minimum size", [](const char* v) { return LlApplied(LL_SIZ, v); }},
      {"QUILLL7 window left", [](const char* v) { return LlApplied(LL_BL, v); }},
      {"QUILLL7 window top", [](const char* v) { return LlApplied(LL_BT, v); }},
      {"QUILMX7 node box width", [](const char* v) { return MxApplied(MX_NBW, v); }},
      {"QUILMX7 connector box spacing", [](const char* v) { return MxApplied(MX_CBS, v); }},
      {"QUILMX7 box size", [](const char* v) { return MxApplied(MX_BXY, v); }},
      {"QUIL3D7 Z angle", [](const char* v) { return StackApplied(STACK_AA1, v); }},
      {"QUIL3D7 X angle", [](const char* v) { return StackApplied(STACK_AA2, v); }},
      {"QUILCKT7 text magnification", [](const char* v) { return CktApplied(GRP_MAIN, S_STM, v); }},
      {"QUILCKT7 capacitance per area", [](const char* v) { return CktApplied(GRP_CAP, 34, v); }},
      {"QUILCKT7 fringe capacitance", [](const char* v) { return CktApplied(GRP_CAP, 50, v); }},
      {"QUILCKT7 antenna channel layer", [](const char* v) { return CktApplied(GRP_ANT, 2, v); }},
      {"QUILCKT7 antenna thickness", [](const char* v) { return CktApplied(GRP_ANT, 11, v); }},
  };
  HostRecordInstall();
  for (const Applied& r : rows) {
    SCOPED_TRACE(r.setting);
    std::string zero = r.apply("0");
    for (const char* v : {"nan", "inf", "-inf", "1e999", "-nan"}) EXPECT_EQ(r.apply(v), zero) << v;
  }
  HostRecordRemove();
}

TEST(SettingNumbersTable, ATextOfNoFiniteNumberRunsAsZero) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.program);
    Outcome zero = RunWith(r, "0");
    for (const char* v : {"nan", "inf", "-inf", "1e999", "-nan"}) {
      SCOPED_TRACE(v);
      Outcome o = RunWith(r, v);
      EXPECT_EQ(o.ok, zero.ok);
      EXPECT_EQ(o.said, zero.said);
      ASSERT_EQ(o.files.size(), zero.files.size());
      for (const auto& f : zero.files) {
        if (f.first != "rules.drc") {
          EXPECT_TRUE(o.files[f.first] == f.second) << f.first << " differs";
        }
      }
    }
  }
}
