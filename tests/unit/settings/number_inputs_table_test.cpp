// Every input of every program that holds a number, beyond the programs'
// own settings (setting_numbers_table_test.cpp): the rule file and the rule
// checker's command line, the layer lists of the settings, the drawing's
// main setup file as the editor and the satellites read it, the cell
// reference file's count and the saved window places. Each row gives a text
// that is no number the programs write and what must come of it: a refusal
// naming the input (the run not started, or stopped with it in the log), the
// default kept, or -- for where a window sits -- the default place, quietly.
// Before, each of these read the digits a text began with, or 0.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ckt_fresh.h"
#include "ckt_settings.h"
#include "drawing_folder.h"
#include "drc_go.h"
#include "file_text.h"
#include "host_record.h"
#include "mainsetup.h"
#include "program_runs.h"
#include "reader_runs.h"

namespace {

using namespace drawing;
using namespace program_runs;

// What a row's input made of the program: the first message it showed, or
// the value it took.
struct Row {
  const char* program;
  const char* input;
  const char* value;
  std::string expected;
  std::function<std::string(const char*)> run;
};

std::string Said(const HostRecord& rec) { return rec.messages.empty() ? "" : rec.messages[0].text; }

// A run in a drawing folder: its first message, and whether the folder is
// as it was ("" when it is; a run refused must write nothing but its log).
// prepare makes the input in the folder first.
std::string RefusedRun(const std::function<int()>& go, const char* log = nullptr,
                       const std::function<void()>& prepare = nullptr) {
  DrawingFolder d;
  if (prepare) prepare();
  SettingFaultsReset();
  SatSetupReset();
  UsfMainRead();
  HostRecord& rec = HostRecordInstall();
  auto before = d.Files();
  int r = go();
  std::string said = Said(rec);
  HostRecordRemove();
  auto after = d.Files();
  if (log) {
    // The rule checker's log records why it stopped.
    std::string text = FileText(log);
    if (text.find(said) == std::string::npos) said += " [not in the log]";
    after.erase(log);
    before.erase(log);
  }
  if (r != 0) said += " [the run went on]";
  if (!(after == before)) said += " [files written]";
  SettingFaultsReset();
  return said;
}

std::string RuleFileRun(const std::string& rules) {
  return RefusedRun([] { return Drc("drc.log"); }, "drc.log", [&] { Put("rules.drc", rules); });
}

// The rule checker started by the editor with "TOP cx cy w", then Go.
std::string DrcCommandLine(const char* args) {
  return RefusedRun([&] {
    std::unique_ptr<DrcState> st(new DrcState());
    DrcEngineReset(*st);
    st->g.scale = 1000;
    snprintf(st->g.physunit, sizeof st->g.physunit, "um");
    DrcApplyArguments(*st, args);
    return DrcGo(*st);
  });
}

std::string FlatLayers(const char* text) {
  return RefusedRun([&] {
    std::unique_ptr<FlatState> st(new FlatState());
    FlatReset(st.get());
    SatProgramSet(&FlatProgram, st.get());
    SatCrfRead();
    snprintf(UsfSlot(FLAT_MCN), SAT_SLOT_SIZE, "TOP");
    snprintf(UsfSlot(FLAT_LTC), SAT_SLOT_SIZE, "%s", text);
    SetupApply(st.get(), 0);
    int r = SatGoRun();
    FlatReset(st.get());
    return r;
  });
}

// The circuit compiler with an insulator list of the trace table.
std::string CktInsulators(const char* text) {
  return RefusedRun([&] {
    using namespace ckt;
    std::unique_ptr<CktState> st = CktFreshInFolder();
    UsfRead(*st, "QuilCkt.usf");
    snprintf(st->set.val[GRP_MAIN][S_CFN], CKT_VALUE, "%s", "TOP");
    snprintf(st->set.val[GRP_TRACE][16], CKT_VALUE, "%s", text);
    SetupApply(*st, GRP_TRACE, 0);
    return CktCompileFinished(*st);
  });
}

// The editor's reading of one QUIL7.USF line: the value the setting then
// holds and the warning the drawing's opening shows ("" none).
std::string EditorLine(const char* line, const std::function<std::string()>& value) {
  MainSetupReset();
  MainSetupState& s = MainSetup;
  s.numberFault[0] = 0;
  char buf[256];
  snprintf(buf, sizeof buf, "%s", line);
  MainSetupLine(buf);
  std::string out = value();
  if (s.numberFault[0]) out += std::string(" | ") + s.numberFault;
  MainSetupReset();
  return out;
}

std::string N(double v) {
  char t[40];
  snprintf(t, sizeof t, "%.9g", v);
  return t;
}

// The satellites' reading of one QUIL7.USF line.
std::string SatelliteLine(const char* line, int SatSetupState::*flag) {
  DrawingFolder d;
  // In place of the file's own line of that key.
  std::string usf = "\n" + FileText("QUIL7.USF"), key(line, strchr(line, '=') + 1);
  for (size_t at; (at = usf.find("\n" + key)) != std::string::npos;) usf.erase(at + 1, usf.find('\n', at + 1) - at);
  Put("QUIL7.USF", usf.substr(1) + line + "\n");
  SatSetupReset();
  SatSetup.*flag = 7;  // the value held before the file
  UsfMainRead();
  std::string out = std::to_string(SatSetup.*flag);
  SatSetupReset();
  return out;
}

// The cell reference file with its count line replaced (null: as written):
// the cells taken and the warning.
std::string CrfCount(const char* count) {
  DrawingFolder d;
  std::string crf = FileText("QUIL7.CRF");
  if (count) Put("QUIL7.CRF", count + crf.substr(crf.find('\n')));
  CellInfoReset();
  HostRecord& rec = HostRecordInstall();
  SatCrfRead();
  std::string out = std::to_string(Cells.count) + " cells | " + Said(rec);
  HostRecordRemove();
  CellInfoReset();
  return out;
}

// A saved window rectangle kept on the screen (SatRectFit): the four places.
std::string WindowFit(const char* left) {
  static const char* const keys[] = {"lft=", "top=", "rgt=", "bot=", nullptr};
  static SatProgram p;
  p = SatProgram();
  p.displayName = "QuilTest";
  p.keys = keys;
  SatProgramSet(&p, nullptr);
  SatFrame.fullW = 1000;
  SatFrame.fullH = 800;
  const char* v[4] = {left, "100", "1200", "300"};
  for (int k = 0; k < 4; ++k) snprintf(UsfSlot(k), SAT_SLOT_SIZE, "%s", v[k]);
  SatRectFit(0, 1, 2, 3);
  std::string out;
  for (int k = 0; k < 4; ++k) out += std::string(k ? " " : "") + UsfSlot(k);
  SatProgramSet(nullptr, nullptr);
  return out;
}

const char kNotDecimal[] = "Not a Decimal Number";

std::string Refused(const char* key, const char* text, const char* why = kNotDecimal) {
  return std::string("Setting \"") + key + "\" is \"" + text + "\": " + why + "\n\nCan't Start";
}

std::string RuleFault(const char* keyword, int line, const char* text, const char* why = kNotDecimal) {
  return "Check 1: " + std::string(keyword) + " on Line " + std::to_string(line) + " is \"" + text + "\": " + why +
         " ... Can't Continue";
}

std::vector<Row> Rows() {
  const std::string rule = "title= Spacing\n";
  auto rules = [rule](const std::string& lines) {
    return [rule, lines](const char* v) {
      std::string text = rule + lines + "operators= {\n map,1\n testr\n}\n";
      size_t at = text.find("@");
      return RuleFileRun(text.replace(at, 1, v));
    };
  };
  auto layers = [](std::function<int(const char*)> go, std::function<void()> prepare = nullptr) {
    return [go, prepare](const char* v) { return RefusedRun([&] { return go(v); }, nullptr, prepare); };
  };
  const char* layerList = "Not a List of Layer Numbers";
  return {
      // The rule file: stopped, with the keyword, line and why in the log.
      {"QUILDRC7", "rule file DISTANCE", "0x10", RuleFault("DISTANCE", 2, "0x10"), rules("distance= @\n")},
      {"QUILDRC7", "rule file DISTANCE", "1e309", RuleFault("DISTANCE", 2, "1e309", "Out of Range"),
       rules("distance= @\n")},
      {"QUILDRC7", "rule file RESOLUTION", "0,1", RuleFault("RESOLUTION", 3, "0,1"),
       rules("distance= 1\nresolution= @\n")},
      {"QUILDRC7", "rule file RESOLUTION", "nan", RuleFault("RESOLUTION", 3, "nan"),
       rules("distance= 1\nresolution= @\n")},
      {"QUILDRC7", "rule file GUARDBAND", "1e-320", RuleFault("GUARDBAND", 3, "1e-320", "Out of Range"),
       rules("distance= 1\nguardband= @\n")},
      {"QUILDRC7", "rule file LOCATION", "inf", RuleFault("LOCATION", 3, "inf"), rules("distance= 1\nlocation= @,0\n")},
      {"QUILDRC7", "rule file operator DSPR colour", "99999999999999999999",
       "Syntax Error: \"dspr,99999999999999999999,1\"", [](const char* v) {
         return RuleFileRun("title= a\ndistance= 1\noperators= {\n map,1\n dspr," + std::string(v) + ",1\n}\n");
       }},
      // The command line the editor starts the rule checker with.
      {"QUILDRC7", "command line centre x", "abc", Refused("Command Line X", "abc"),
       [](const char* v) { return DrcCommandLine((std::string("TOP ") + v + " 0 10").c_str()); }},
      {"QUILDRC7", "command line width", "", Refused("Command Line Width", "1e309", "Out of Range"),
       [](const char*) { return DrcCommandLine("TOP 0 0 1e309"); }},
      // Layer lists of the settings.
      {"GDSOUT7", "ftr= layer list", "1e3", Refused("ftr", "1e3", layerList),
       layers([](const char* v) { return GdsOut("", -1, {{GK_FTR, v}}); })},
      {"CIFOUT7", "ftr= layer list", "7.9", Refused("ftr", "7.9", layerList),
       layers([](const char* v) { return CifOut("", -1, {{CK_FTR, v}}); })},
      {"DXFOUT7", "ftr= layer list", "0x10", Refused("ftr", "0x10", layerList),
       layers([](const char* v) { return DxfOut("", -1, {{DK_FTR, v}}); })},
      {"GDSIN7", "lta= layer list", "1-5 abc", Refused("lta", "1-5 abc", layerList), layers([](const char* v) { return GdsIn("IN.gds", {{IK_LTA, v}}); },
              [] { GdsOut("IN.gds", GK_GFN); })},
      {"QUILFLAT7", "ltc= layer list", "1--5", Refused("ltc", "1--5", layerList), FlatLayers},
      {"QUILCKT7", "trace table insulator list", "3 7.9", "@7.9", [](const char* v) {
         // The message names the list's key, whatever the table calls it.
         std::string said = CktInsulators(v);
         std::string want = Refused(ckt::SetupKey(ckt::GRP_TRACE, 16), "7.9", "Not a Whole Number");
         want.erase(want.find('='), 1);
         return said == want ? "@7.9" : said;
       }},
      // The converters' layer map file: a line with a word that is no whole
      // number is no entry of layer 1.
      {"GDSOUT7", "layer map line", "1e3,0,1", "LDM File is Incorrect or Missing ... Can't Continue",
       [](const char* v) {
         return RefusedRun([] { return GdsOut("", -1, {{GK_LDF, "TOP.ldm"}}); }, nullptr,
                           [v] { Put("TOP.ldm", std::string(v) + "\n"); });
       }},
      // The editor's main setup file: the setting keeps its default, and the
      // drawing's opening names the line.
      {"QUIL7", "QUIL7.USF drawres=", "0x10", "1000 | drawres=\"0x10\" is Not a Decimal Number",
       [](const char* v) {
         return EditorLine(("drawres=" + std::string(v)).c_str(), [] { return std::to_string(MainSetup.drawres); });
       }},
      {"QUIL7", "QUIL7.USF arcsegs=", "7.5", "16 | arcsegs=\"7.5\" is Not a Whole Number", [](const char* v) {
         return EditorLine(("arcsegs=" + std::string(v)).c_str(), [] { return std::to_string(MainSetup.arcsegs); });
       }},
      {"QUIL7", "QUIL7.USF rotangle=", "nan", "90 | rotangle=\"nan\" is Not a Decimal Number", [](const char* v) {
         return EditorLine(("rotangle=" + std::string(v)).c_str(), [] { return N(MainSetup.rotangle); });
       }},
      {"QUIL7", "QUIL7.USF scale=", "1e20", "1000 | scale=\"1e20\" is Not a Number from 0.001 to 1000000000",
       [](const char* v) {
         return EditorLine(("scale=" + std::string(v)).c_str(), [] { return N(MainSetup.scale); });
       }},
      {"QUIL7", "QUIL7.USF attr5= fill", "0x2", "3 0 1 | attr5=\"0x2\" is Not a Decimal Number", [](const char* v) {
         return EditorLine(("attr5=3 " + std::string(v) + " 1").c_str(), [] {
           const LayerAttr& a = MainSetup.attr[4];
           return std::to_string(a.colour) + " " + std::to_string(a.fill) + " " + std::to_string(a.dash);
         });
       }},
      {"QUIL7", "QUIL7.USF wgrid3=", "-1e309", "",
       [](const char* v) {
         MainSetupReset();
         std::string held = std::to_string(MainSetup.wgrid[2]);
         return EditorLine(("wgrid3=" + std::string(v)).c_str(), [] { return std::to_string(MainSetup.wgrid[2]); }) ==
                        held + " | wgrid3=\"-1e309\" is Out of Range"
                    ? ""
                    : "wgrid3 changed or not named";
       }},
      {"QUIL7", "QUIL7.USF vmap0_1=", "12abc", "18446744073709551615 | vmap0_1=\"12abc\" is Not a Layer Set", [](const char* v) {
         return EditorLine(("vmap0_1=" + std::string(v)).c_str(), [] { return std::to_string(MainSetup.vmap[1][0]); });
       }},
      {"QUIL7", "QUIL7.USF layer=", "abc", "0 | layer=\"abc\" is Not a Decimal Number", [](const char* v) {
         return EditorLine(("layer=POLY " + std::string(v)).c_str(), [] { return std::to_string(MainSetup.layerCount); });
       }},
      // Where the main window sits: the default place, without a word.
      {"QUIL7", "QUIL7.USF screentop=", "abc", "0", [](const char* v) {
         return EditorLine(("screentop=" + std::string(v)).c_str(), [] { return std::to_string(MainSetup.screentop); });
       }},
      // The satellites' reading of the same file: the option keeps its value.
      {"satellites", "QUIL7.USF winemods=", "0x1", "7",
       [](const char* v) { return SatelliteLine(("winemods=" + std::string(v)).c_str(), &SatSetupState::winemods); }},
      {"satellites", "QUIL7.USF notips=", "1e309", "7",
       [](const char* v) { return SatelliteLine(("notips=" + std::string(v)).c_str(), &SatSetupState::notips); }},
      // The cell reference file's count: the cells it holds, and the warning.
      {"satellites", "QUIL7.CRF count", "abc", "", [](const char* v) {
         std::string whole = CrfCount(nullptr), bad = CrfCount(v);
         std::string cells = whole.substr(0, whole.find(" |"));
         return bad == cells + " | CELLS7.CRF File Error ... Keeping Valid Cells" ? "" : whole + " / " + bad;
       }},
      // A saved window rectangle with a part that is no number.
      {"satellites", "settings lft=", "12abc", "0 0 0 0", WindowFit},
      {"satellites", "settings lft=", "1e309", "0 0 0 0", WindowFit},
  };
}

}  // namespace

TEST(NumberInputsTable, EveryInputThatIsNoNumberIsRefusedOrFallsBack) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(std::string(r.program) + " " + r.input + " = \"" + r.value + "\"");
    EXPECT_EQ(r.run(r.value), r.expected);
  }
}

// The same inputs as the programs write them are taken as before.
TEST(NumberInputsTable, WhatTheProgramsWriteReadsBack) {
  EXPECT_EQ(EditorLine("drawres=1e3", [] { return std::to_string(MainSetup.drawres); }), "1000");
  EXPECT_EQ(EditorLine("rotangle=-22.5", [] { return N(MainSetup.rotangle); }), "-22.5");
  EXPECT_EQ(EditorLine("savewinw2=1.5e-05", [] { return N(MainSetup.saveWin[2].w); }), "1.5e-05");
  EXPECT_EQ(EditorLine("vmap3_24=18446744073709551615", [] { return std::to_string(MainSetup.vmap[24][3]); }),
            "18446744073709551615");
  EXPECT_EQ(EditorLine("screentop=-8", [] { return std::to_string(MainSetup.screentop); }), "-8");
  EXPECT_EQ(EditorLine("scnrgb3=16777215", [] { return std::to_string(MainSetup.scnrgb[3].b); }), "255");
  EXPECT_EQ(WindowFit("300"), "100 100 1000 300");  // moved back onto the screen
  EXPECT_EQ(SatelliteLine("winemods=1", &SatSetupState::winemods), "1");
  // The whole file as the editor writes it reads back the same.
  MainSetupReset();
  MainSetup.rotangle = 1.0 / 3;
  MainSetup.drawres = 777;
  MainSetup.vmap[5][2] = 0x8000000000000001ull;
  FILE* f = tmpfile();
  ASSERT_TRUE(f);
  ASSERT_EQ(MainSetupWriteStream(f), 1);
  MainSetupState written = MainSetup;
  MainSetupReset();
  rewind(f);
  MainSetupReadStream(f);
  fclose(f);
  EXPECT_STREQ(MainSetup.numberFault, "");
  EXPECT_EQ(MainSetup.rotangle, std::stod(N(written.rotangle)));
  EXPECT_EQ(MainSetup.drawres, 777);
  EXPECT_EQ(MainSetup.vmap[5][2], 0x8000000000000001ull);
  MainSetupReset();
}
