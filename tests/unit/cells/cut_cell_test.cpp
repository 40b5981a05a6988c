// Every reader of cells on one cell file cut inside its last number, in the
// older record form (no closing line to miss) and in the tagged form: the
// editor's store, the flattener, the circuit extractor, the rule checker,
// the plotter, the three TLC-to-X converters and the font builder. Each
// must say the file is incomplete and must not finish as if it were whole;
// the same file with its last line whole is read by each.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "celltable.h"
#include "file_text.h"
#include "host_record.h"
#include "mainsetup.h"
#include "outgate.h"
#include "program_runs.h"
#include "store.h"
#include "tffbuild.h"
#include "tlcread.h"

namespace fs = std::filesystem;

namespace {

std::string Source() {
  const char* s = getenv("QUIL_SOURCE");
  return s ? s : QUIL_SOURCE_DIR;
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The tagged form of a cell as the older form: no prolog, no closing
// lines, "=X" openings and bare texts.
std::string OldForm(const std::string& tagged) {
  std::string out, line;
  size_t at = 0;
  while (at < tagged.size()) {
    size_t nl = tagged.find('\n', at);
    line = tagged.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? tagged.size() : nl + 1;
    if (line.rfind("<?xml", 0) == 0 || line == "<TLC>" || line.rfind("</", 0) == 0) continue;
    if (line.size() == 3 && line[0] == '<' && line[2] == '>') line = std::string("=") + line[1];
    if (line.rfind("<![CDATA[", 0) == 0 && line.size() >= 12) line = line.substr(9, line.size() - 12);
    out += line + "\n";
  }
  return out;
}

// A box of the device's own layer after its other records, its last number
// -1900: the whole file and the file cut inside that number ("-190"). A
// tagged cell cut there has lost its closing lines as well.
struct Cut {
  std::string whole, cut;
};
Cut DeviceCut(const std::string& tagged, bool old) {
  std::string whole = old ? OldForm(tagged) + "=B\n5 -1000 -1500 1000 -1900\n"
                          : tagged.substr(0, tagged.rfind("</TLC>")) + "<B>\n5 -1000 -1500 1000 -1900\n</B>\n</TLC>\n";
  return {whole, whole.substr(0, whole.rfind("-1900") + 4)};
}

// A character drawing for the font builder: a polygon on its 16 x 16 grid,
// then one whose last number is 14 ("1" when cut, still on the grid).
const char kChar[] =
    "<?xml version=\"1.0\"?>\n<TLC>\n<H>\nCHARA\n7.0.91\n7.0.91\n1\num\n01/01/26\n00:00:00\n1 0 0 15 15\n"
    "0 1 4 0\n</H>\n<P>\n1 0 4\n0 0 8 15 14 0 0 0 \n</P>\n</TLC>\n";
Cut CharCut(bool old) {
  std::string base = old ? OldForm(kChar) : std::string(kChar).substr(0, std::string(kChar).rfind("</TLC>"));
  std::string poly = std::string(old ? "=P" : "<P>") + "\n1 0 3\n0 0 4 4 8 14\n";
  return {base + poly + (old ? "" : "</P>\n</TLC>\n"), base + poly.substr(0, poly.size() - 2)};
}

// The sample drawing, current for the test.
struct Drawing {
  fs::path dir, old;
  Drawing() {
    old = fs::current_path();
    std::string tmpl = "/tmp/quilcutXXXXXX";
    dir = mkdtemp(&tmpl[0]);
    for (const auto& e : fs::directory_iterator(fs::path(Source()) / "samples/demo"))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    Put(dir / "TOP.ldm", "10,0,1\n");
    Put(dir / "layers.cif", "(LAYER 5 CIF= CPG);\n(LAYER 7 CIF= CMF);\n");
    Put(dir / "rules.drc", "title= Spacing\ndistance= 1\nresolution= 0.1\noperators= {\n map,7\n push,7\n expr\n"
                           " testr\n dspr,r,1\n hcpy\n}\n");
    fs::current_path(dir);
  }
  ~Drawing() {
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// One reader: runs over the drawing whose NMOS.tlc (or, for the font
// builder, whose character file) is the one given; 1 when it finished as
// over a whole drawing.
struct Reader {
  const char* what;
  std::function<int(const std::string& cell)> run;
};

int Editor(const std::string&) {
  StoreReset();
  CellTableReset();
  TlcLoadReset();
  if (CrfRead() != 1) return 0;
  int cell = CellFind("NMOS");
  if (cell <= 0) return 0;
  int objects = CellObjLoad(cell);
  int places = CellInstLoad(cell, 0);
  return objects == 0 && places == 0;
}

// The font builder reads a character drawing of its own: the cell given
// is written as that.
int FontBuild(const std::string& cell) {
  Put("CHARA.TLC", cell);
  std::unique_ptr<TffState> st(new TffState());
  TffReset(st.get());
  std::string font = (fs::current_path() / "f.tff").string();
  std::string chr = (fs::current_path() / "CHARA.TLC").string();
  return TffBuildOnce(st.get(), font.c_str(), chr.c_str(), 'A', 1);
}

bool Said(const std::string& text) {
  for (const std::string& t : HostRecordTexts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

TEST(CutCell, EveryReaderTellsACellCutInItsLastNumber) {
  Drawing d;
  HostRecordInstall();
  const std::string nmos = FileText(d.dir / "NMOS.tlc");
  using namespace program_runs;
  const std::vector<Reader> readers = {
      {"QUIL7 store", Editor},
      {"QUILFLAT7", [](const std::string&) { return Flat(""); }},
      {"QUILCKT7", [](const std::string&) { return Ckt(""); }},
      {"QUILDRC7", [](const std::string&) { return Drc(""); }},
      {"QUILHPGL7", [](const std::string&) { return Plot("TOP.plt"); }},
      {"GDSOUT7", [](const std::string&) { return GdsOut("", -1); }},
      {"CIFOUT7", [](const std::string&) { return CifOut("", -1); }},
      {"DXFOUT7", [](const std::string&) { return DxfOut("", -1); }},
      {"TFFBUILD7", FontBuild},
  };
  for (const Reader& r : readers) {
    const bool font = std::string(r.what) == "TFFBUILD7";
    for (bool old : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (old ? ", old form" : ", tagged form"));
      const Cut c = font ? CharCut(old) : DeviceCut(nmos, old);
      for (bool cut : {false, true}) {
        const std::string& cell = cut ? c.cut : c.whole;
        if (!font) Put(d.dir / "NMOS.tlc", cell);
        HostRecordGet().messages.clear();
        GateRunBegin();  // each a run of its own, as the program's Go makes it
        EXPECT_EQ(r.run(cell), cut ? 0 : 1) << (cut ? "cut" : "whole") << ": "
                                            << ::testing::PrintToString(HostRecordTexts());
        EXPECT_EQ(Said(std::string(font ? "CHARA" : "NMOS") + ".tlc is Incomplete ... Records are Missing"), cut)
            << ::testing::PrintToString(HostRecordTexts());
      }
    }
    Put(d.dir / "NMOS.tlc", nmos);
  }
  HostRecordRemove();
}

}  // namespace
