// Every numeric setting of every program given a text that is no decimal
// number (a settings file edited by hand or damaged): "1e309", "-1e309",
// "inf", "nan", "1e-320", "0x10", and 20 nines where a whole number is
// wanted. The setting is named in one error, keeps its text as typed and
// no run starts; an empty one takes its default. Before, such a text read
// as 0 (the runs completed with half a window, a drawing 100 times smaller,
// "DS 1/1000") and "0x10" as 16.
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

const char* const kNoNumber[] = {"1e309", "-1e309", "inf", "nan", "1e-320", "0x10"};
const char kNines[] = "99999999999999999999";

// One setting: the program's key (as the message names it), whether it is
// a whole number, and the setting's text after the program applied text.
struct Setting {
  std::string key;
  int whole;
  std::function<std::string(const char*)> apply;
};

template <typename State, typename Table>
std::string ConvApplied(void (*reset)(State*), int (*apply)(State*, int), void (*more)(State*), Table State::*val,
                        int key, const char* text) {
  std::unique_ptr<State> st(new State());
  reset(st.get());
  char* at = (st.get()->*val)[key];
  snprintf(at, sizeof((st.get()->*val)[key]), "%s", text);
  apply(st.get(), 0);
  if (more) more(st.get());
  return at;
}

std::string LlText(int key, const char* text) {
  std::unique_ptr<LlState> st(new LlState());
  static SatProgram p;
  ProgramUse(p, "QuilLL", LlKeys, LlDefaults, nullptr, st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", text);
  LlSetupApply(*st, 0);
  return UsfSlot(key);
}

std::string MxText(int key, const char* text) {
  std::unique_ptr<MxState> st(new MxState());
  static SatProgram p;
  ProgramUse(p, "QuilMx", MxKeys, MxDefaults, MxLists(*st), st.get());
  SatSetup = SatSetupState();
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", text);
  MxSetupApply(*st, 0);
  return UsfSlot(key);
}

// Slot key, or the layer list's entry -1 - key.
std::string StackText(int key, const char* text) {
  std::unique_ptr<StackState> st(new StackState());
  static SatProgram p;
  ProgramUse(p, "Quil3D", StackKeys, StackDefaults, StackLists(*st), st.get());
  SatSetup = SatSetupState();
  char* at = key >= 0 ? UsfSlot(key) : st->layerText[-1 - key];
  snprintf(at, SAT_SLOT_SIZE, "%s", text);
  StackSetupApply(*st, 0);
  return at;
}

std::string FlatText(int key, const char* text) {
  std::unique_ptr<FlatState> st(new FlatState());
  FlatReset(st.get());
  SatProgramSet(&FlatProgram, st.get());
  snprintf(UsfSlot(key), SAT_SLOT_SIZE, "%s", text);
  SetupApply(st.get(), 0);
  return UsfSlot(key);
}

std::string CktText(int group, int slot, const char* text) {
  using namespace ckt;
  std::unique_ptr<CktState> st = CktFreshInFolder();
  snprintf(st->set.val[group][slot], CKT_VALUE, "%s", text);
  SetupApply(*st, group, 0);
  return st->set.val[group][slot];
}

std::string DrcText(int key, const char* text) {
  std::unique_ptr<DrcState> st(new DrcState());
  DrcEngineReset(*st);
  st->g.scale = 1000;
  snprintf(st->g.physunit, sizeof st->g.physunit, "um");
  snprintf(st->set.v[key], sizeof st->set.v[key], "%s", text);
  DrcSetupApply(*st, 0);
  return st->set.v[key];
}

std::string PlotText(int key, const char* text) {
  std::unique_ptr<PlotState> st(new PlotState());
  PlotSettingsReset(*st);
  snprintf(st->set.v[PK_L0 + 1], PLOT_TEXT, "5");
  snprintf(st->set.v[key], PLOT_TEXT, "%s", text);
  // As the settings file is read.
  ParamsApply(*st);
  PaperApply(*st);
  LayerTableBuild(*st);
  SetupApply(*st);
  return st->set.v[key];
}

void GdsOutFonts(GdsOutState* st) { GdsOutTextApply(st); }
void GdsInFonts(GdsInState* st) { GdsInTextApply(st); }

// A converter's setting k of its value table, or of its text rows' list
// (font<n>=).
Setting Conv(const char* key, int whole, std::function<std::string(const char*)> f) { return {key, whole, f}; }

std::vector<Setting> AllSettings() {
  using namespace ckt;
  std::vector<Setting> all;
  auto gdsout = [](int k) {
    return [k](const char* t) {
      return ConvApplied(GdsOutReset, GdsOutSetupApply, GdsOutFonts, &GdsOutState::val, k, t);
    };
  };
  auto gdsoutFont = [](int k) {
    return [k](const char* t) {
      return ConvApplied(GdsOutReset, GdsOutSetupApply, GdsOutFonts, &GdsOutState::font, k, t);
    };
  };
  auto gdsin = [](int k) {
    return [k](const char* t) { return ConvApplied(GdsInReset, GdsInSetupApply, GdsInFonts, &GdsInState::val, k, t); };
  };
  auto gdsinFont = [](int k) {
    return [k](const char* t) { return ConvApplied(GdsInReset, GdsInSetupApply, GdsInFonts, &GdsInState::font, k, t); };
  };
  all.push_back(Conv("lsb", 1, gdsout(GK_LSB)));
  all.push_back(Conv("lam", 0, gdsout(GK_LAM)));
  all.push_back(Conv("csu", 1, gdsout(GK_CSU)));
  all.push_back(Conv("mpw", 1, gdsout(GK_MPW)));
  for (int k : {0, 3, 4}) all.push_back(Conv(("font" + std::to_string(6 + k)).c_str(), 0, gdsoutFont(6 + k)));
  for (int k : {1, 2}) all.push_back(Conv(("font" + std::to_string(6 + k)).c_str(), 1, gdsoutFont(6 + k)));
  all.push_back(Conv("lam", 0, [](const char* t) {
    return ConvApplied(CifOutReset, CifOutSetupApply, (void (*)(CifOutState*))nullptr, &CifOutState::val, CK_LAM, t);
  }));
  all.push_back(Conv("lsu", 0, gdsin(IK_LSU)));
  all.push_back(Conv("lzl", 1, gdsin(IK_LZL)));
  all.push_back(Conv("mcl", 1, gdsin(IK_MCL)));
  all.push_back(Conv("font0", 0, gdsinFont(0)));
  for (int k : {1, 2}) all.push_back(Conv(("font" + std::to_string(k)).c_str(), 1, gdsinFont(k)));
  all.push_back(Conv("dts", 0, [](const char* t) {
    return ConvApplied(CifInReset, CifInSetupApply, (void (*)(CifInState*))nullptr, &CifInState::val, CI_DTS, t);
  }));
  for (int k : {DI_LSU, DI_SEG}) {
    all.push_back(Conv(k == DI_LSU ? "lsu" : "seg", 0, [k](const char* t) {
      return ConvApplied(DxfInReset, DxfInSetupApply, (void (*)(DxfInState*))nullptr, &DxfInState::val, k, t);
    }));
  }
  for (int k : {FLAT_NLY, FLAT_CLY, FLAT_DLY, FLAT_PLY})
    all.push_back({std::string(FlatProgram.keys[k]).substr(0, 3), 1, [k](const char* t) { return FlatText(k, t); }});
  for (int k : {LL_LAYRA, LL_LAYRB, LL_LAYRC, LL_LOG, LL_SHW, LL_RES, LL_PRES, LL_SIZ, LL_BL, LL_BB, LL_BR, LL_BT}) {
    std::string key = LlKeys[k];
    key.pop_back();
    int whole = k == LL_LAYRA || k == LL_LAYRB || k == LL_LAYRC || k == LL_LOG || k == LL_SHW;
    all.push_back({key, whole, [k](const char* t) { return LlText(k, t); }});
  }
  for (int k : {MX_NBL, MX_CBL, MX_NTL, MX_CTL, MX_DTL, MX_NBW, MX_NBS, MX_CBW, MX_CBS, MX_BXY}) {
    std::string key = MxKeys[k];
    key.pop_back();
    int whole = k == MX_NBL || k == MX_CBL || k == MX_NTL || k == MX_CTL || k == MX_DTL;
    all.push_back({key, whole, [k](const char* t) { return MxText(k, t); }});
  }
  all.push_back({"stp", 1, [](const char* t) { return StackText(STACK_STP, t); }});
  all.push_back({"aa1", 0, [](const char* t) { return StackText(STACK_AA1, t); }});
  all.push_back({"aa2", 0, [](const char* t) { return StackText(STACK_AA2, t); }});
  all.push_back({"l3", 1, [](const char* t) { return StackText(-1 - 3, t); }});
  struct CktKey {
    int group, slot, whole;
  };
  std::vector<CktKey> ckt = {{GRP_MAIN, S_NNL, 1}, {GRP_MAIN, S_COL, 1}, {GRP_MAIN, S_DVL, 1}, {GRP_MAIN, S_PML, 1},
                             {GRP_MAIN, S_TTL, 1}, {GRP_MAIN, S_CLD, 1}, {GRP_MAIN, S_STM, 0}, {GRP_CAP, 1, 1},
                             {GRP_CAP, 2, 1},      {GRP_CAP, 18, 1},     {GRP_CAP, 34, 0},     {GRP_CAP, 50, 0},
                             {GRP_ANT, 2, 0},      {GRP_ANT, 5, 0},      {GRP_ANT, 11, 0}};
  for (const CktKey& c : ckt) {
    std::string key = SetupKey(c.group, c.slot);
    key.pop_back();
    all.push_back({key, c.whole, [c](const char* t) { return CktText(c.group, c.slot, t); }});
  }
  for (int k : {K_CSN, K_CFN, K_HCL, K_PTM, K_MSZ, K_RSCL, K_RES, K_DIS, K_ARP, K_CKL, K_CKB, K_WL, K_WB, K_WR, K_WT}) {
    std::string key = DrcKeyName[k];
    key.pop_back();
    int whole = k == K_CSN || k == K_CFN || k == K_HCL || k == K_PTM || k == K_MSZ;
    all.push_back({key, whole, [k](const char* t) { return DrcText(k, t); }});
  }
  for (int k : std::initializer_list<int>{PK_WLF, PK_WBT, PK_WRT, PK_WTP, PK_PSC, PK_TSR, PK_PTS, PK_OPN, PK_LAM, PK_MSZ, PK_VEL, PK_PSU, PK_DSZ,
                PK_FSZ, PK_BDR, PK_L0 + 1, PK_P0 + 1, PK_D0 + 1, PK_F0 + 1}) {
    std::string key = PlotKeyName[k];
    key.pop_back();
    all.push_back({key, 0, [k](const char* t) { return PlotText(k, t); }});
  }
  return all;
}

// What the settings say once applied: 1 when they refuse a run, and the
// message.
struct Said {
  int refused;
  std::string text;
};

Said Refusal(HostRecord& rec) {
  rec.messages.clear();
  Said s;
  s.refused = SettingsRefuse();
  for (const HostMessage& m : rec.messages) s.text += m.text + "\n";
  return s;
}

}  // namespace

TEST(SettingNumbersTable, ASettingThatIsNoNumberIsNamedAndKept) {
  DrawingFolder d;
  HostRecord& rec = HostRecordInstall();
  for (const Setting& s : AllSettings()) {
    SCOPED_TRACE(s.key);
    std::vector<std::string> bad(std::begin(kNoNumber), std::end(kNoNumber));
    if (s.whole) bad.push_back(kNines);
    for (const std::string& v : bad) {
      SCOPED_TRACE(v);
      SettingFaultsReset();
      EXPECT_EQ(s.apply(v.c_str()), v);  // as typed, not what 0 gave
      Said said = Refusal(rec);
      EXPECT_EQ(said.refused, 1);
      EXPECT_NE(said.text.find("Setting \"" + s.key + "\" is \"" + v + "\""), std::string::npos) << said.text;
      // Mended, it starts the run again.
      s.apply("2");
      EXPECT_EQ(Refusal(rec).refused, 0);
    }
    // An empty setting takes its default; a large number in a real setting
    // meets the program's own limits.
    SettingFaultsReset();
    s.apply("");
    EXPECT_EQ(Refusal(rec).refused, 0) << "empty";
    if (!s.whole) {
      s.apply(kNines);
      EXPECT_EQ(Refusal(rec).refused, 0) << kNines;
    }
  }
  SettingFaultsReset();
  HostRecordRemove();
}

namespace {

struct RunRow {
  const char* program;
  const char* key;
  int slot;
  std::function<int(const Settings&)> run;  // 1 when the run completed
};

const RunRow kRuns[] = {
    {"GDSOUT7", "lam", GK_LAM, [](const Settings& s) { return GdsOut("", -1, s); }},
    {"GDSOUT7", "csu", GK_CSU, [](const Settings& s) { return GdsOut("", -1, s); }},
    {"CIFOUT7", "lam", CK_LAM, [](const Settings& s) { return CifOut("", -1, s); }},
    {"GDSIN7", "lsu", IK_LSU, [](const Settings& s) { return GdsIn("TOP.gds", s); }},
    {"CIFIN7", "dts", CI_DTS, [](const Settings& s) { return CifIn("CifIn.log", s); }},
    {"DXFIN7", "lsu", DI_LSU, [](const Settings& s) { return DxfIn("DxfIn.log", s); }},
    {"DXFIN7", "seg", DI_SEG, [](const Settings& s) { return DxfIn("DxfIn.log", s); }},
};

}  // namespace

// The runs themselves: refused with the one message, nothing written.
TEST(SettingNumbersTable, ARunWithASettingThatIsNoNumberWritesNothing) {
  for (const RunRow& r : kRuns) {
    SCOPED_TRACE(std::string(r.program) + " " + r.key);
    for (const char* v : kNoNumber) {
      SCOPED_TRACE(v);
      DrawingFolder d;
      SettingFaultsReset();
      if (std::string(r.program) == "GDSIN7") {
        ASSERT_TRUE(GdsOut("", -1));
      }
      const auto before = d.Files();
      HostRecord& rec = HostRecordInstall();
      EXPECT_EQ(r.run({{r.slot, v}}), 0);
      std::string said;
      for (const HostMessage& m : rec.messages) said += m.text + "\n";
      HostRecordRemove();
      EXPECT_NE(said.find("Setting \"" + std::string(r.key) + "\" is \"" + v + "\""), std::string::npos) << said;
      EXPECT_TRUE(d.Files() == before) << "a file was written or changed";
    }
  }
  SettingFaultsReset();
}

namespace {

// Layer logic, the bus maker and the 3D view on the drawing's TOP cell.
int LlGo() {
  std::unique_ptr<LlState> st(new LlState());
  static SatProgram p;
  ProgramUse(p, "QuilLL", LlKeys, LlDefaults, nullptr, st.get());
  UsfMainRead();
  SatCrfRead();
  snprintf(UsfSlot(LL_CLN), SAT_SLOT_SIZE, "TOP");
  LlSetupApply(*st, 0);
  return LlRun(*st);
}

int MxGo() {
  std::unique_ptr<MxState> st(new MxState());
  static SatProgram p;
  ProgramUse(p, "QuilMx", MxKeys, MxDefaults, MxLists(*st), st.get());
  UsfMainRead();
  SatCrfRead();
  MxSetupApply(*st, 0);
  return MxRun(*st);
}

int StackGo() {
  std::unique_ptr<StackState> st(new StackState());
  static SatProgram p;
  ProgramUse(p, "Quil3D", StackKeys, StackDefaults, StackLists(*st), st.get());
  UsfMainRead();
  SatCrfRead();
  snprintf(UsfSlot(STACK_SFN), SAT_SLOT_SIZE, "TOP.tlc");
  StackSetupApply(*st, 0);
  return StackRun(*st);
}

// The drawing's scale= line of QUIL7.USF made text.
void ScalePut(const std::string& text) {
  std::string usf = FileText("QUIL7.USF");
  size_t at = usf.find("\nscale=");
  ASSERT_NE(at, std::string::npos);
  usf.replace(at + 1, usf.find('\n', at + 1) - at - 1, "scale=" + text);
  Put("QUIL7.USF", usf);
}

}  // namespace

// The drawing's scale (database units per physical unit) as QUIL7.USF
// gives it: one that is no number the programs can multiply and divide
// coordinates by starts no run of any program, in one message naming it.
// Before, layer logic and the rule checker went into undefined float to
// int conversions ("1e309", "1e20"), the rule checker blamed its window,
// and GDSOUT7 and the flattener ended "Completed".
TEST(MainScaleTable, AScaleThatIsNoScaleStartsNoProgram) {
  const std::vector<std::pair<const char*, std::function<int()>>> programs = {
      {"QUILFLAT7", [] { return Flat(""); }},
      {"QUILCKT7", [] { return Ckt(""); }},
      {"QUILDRC7", [] { return Drc("drc.log"); }},
      {"QUILHPGL7", [] { return Plot("TOP.plt"); }},
      {"GDSOUT7", [] { return GdsOut("", -1); }},
      {"CIFOUT7", [] { return CifOut("", -1); }},
      {"DXFOUT7", [] { return DxfOut("", -1); }},
      {"GDSIN7", [] { return GdsIn("IN.gds"); }},
      {"CIFIN7", [] { return CifIn("CifIn.log"); }},
      {"DXFIN7", [] { return DxfIn("DxfIn.log"); }},
      {"QUILLL7", LlGo},
      {"QUILMX7", MxGo},
      {"QUIL3D7", StackGo},
  };
  for (const char* scale : {"1e309", "inf", "1e20", "1e-320", "0", "-250", "abc", "nan", "0x10"}) {
    SCOPED_TRACE(scale);
    for (const auto& p : programs) {
      SCOPED_TRACE(p.first);
      DrawingFolder d;
      SettingFaultsReset();
      SatSetupReset();
      if (std::string(p.first) == "GDSIN7") {
        ASSERT_TRUE(GdsOut("IN.gds", GK_GFN));
      }
      ScalePut(scale);
      ASSERT_EQ(UsfMainRead(), 0);
      EXPECT_EQ(SatSetup.scale, 1000);  // never taken
      const auto before = d.Files();
      HostRecord& rec = HostRecordInstall();
      EXPECT_EQ(p.second(), 0);
      std::string said;
      for (const HostMessage& m : rec.messages) said += m.text + "\n";
      HostRecordRemove();
      EXPECT_NE(said.find("Drawing Scale \"" + std::string(scale) + "\" in QUIL7.USF"), std::string::npos) << said;
      EXPECT_TRUE(d.Files() == before) << "a file was written or changed";
    }
  }
  SatSetupReset();
}

// Scales that are: whole, a fraction, the line without a value (ignored).
TEST(MainScaleTable, AScaleThatIsOneIsTaken) {
  for (auto c : std::vector<std::pair<const char*, double>>{{"2000", 2000}, {"0.5", 0.5}, {"", 1000}, {"1e9", 1e9}}) {
    DrawingFolder d;
    ScalePut(c.first);
    SatSetupReset();
    ASSERT_EQ(UsfMainRead(), 0);
    EXPECT_EQ(SatSetup.scale, c.second) << c.first;
    EXPECT_STREQ(SatSetup.scaleBad, "") << c.first;
  }
  SatSetupReset();
}
