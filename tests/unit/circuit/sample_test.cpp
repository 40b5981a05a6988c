// The bundled sample drawing compiles with its own settings file: the
// inverter and the three-inverter chain give the device and subcircuit lines
// drawn, without a message, and the circuits simulate as inverters.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "ckt_compile.h"
#include "ckt_outside.h"
#include "ckt_extract.h"
#include "ckt_load.h"
#include "ckt_support.h"

namespace {

using namespace ckttest;
namespace fs = std::filesystem;

std::string SampleDir() {
  const char* src = getenv("QUIL_SOURCE");
  return std::string(src ? src : "../..") + "/samples/demo/";
}


// A copy of the sample compiled for one main cell; the sample itself is
// never written to.
struct SampleCompile {
  std::string folder;
  int result = -1;
  std::string cir, log;
  // edit (may be null) changes the copy before the compile.
  SampleCompile(CktState& st, const char* cell, void (*edit)(const std::string& folder) = nullptr) {
    char tmpl[] = "/tmp/ckt_sample_XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
    for (const auto& e : fs::directory_iterator(SampleDir()))
      if (e.is_regular_file()) fs::copy_file(e.path(), folder + e.path().filename().string());
    if (edit) edit(folder);
    snprintf(st.store->folder, sizeof st.store->folder, "%s", folder.c_str());
    EXPECT_EQ(CrfRead(st), 0);
    EXPECT_EQ(UsfRead(st, (folder + "QuilCkt.usf").c_str()), 1);
    SetValue(st, GRP_MAIN, S_CFN, cell);
    for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
    CompileReset(st);
    result = CompileRun(st);
    CompileFinish(st, result, 1);
    cir = FileText(folder + cell + ".cir");
    log = FileText(folder + st.set.val[GRP_MAIN][S_WR2]);
  }
  ~SampleCompile() { fs::remove_all(folder); }
};

std::string Lf(std::string s) { return std::regex_replace(s, std::regex("\r"), ""); }

const char kInvLines[] =
    "MN OUT IN VSS VSS NMOD L=1u W=2u\n"
    "MP OUT IN VDD VDD PMOD L=1u W=4u\n";
// The sample keeps the default capacitor modes and has no layer pairs: the
// two headings without lines.
const char kCapHeadings[] = "\n* Node to Gnd Parasitic Caps\n\n* Node to Node Parasitic Caps\n";

TEST(CktSample, CompilesWithItsOwnSettings) {
  struct Case {
    const char* cell;
    std::string block;
  } cases[] = {
      {"INV", std::string("\n*** INV ***\n\n* INV IN OUT VDD VSS\n\n") + kInvLines + kCapHeadings},
      {"TOP", std::string("\n*** TOP.INV ***\n\n.SUBCKT INV IN OUT VDD VSS\n\n") + kInvLines + kCapHeadings +
                  ".ENDS\n\n*** TOP ***\n\n* TOP\n\n"
                  "X_1_INV IN vn1 VDD VSS INV\n"
                  "X_2_INV vn1 vn2 VDD VSS INV\n"
                  "X_3_INV vn2 OUT VDD VSS INV\n" + kCapHeadings},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    Engine e;
    CktState& st = e.st;
    SampleCompile c(st, k.cell);
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(st.run.errCount, 0);
    EXPECT_EQ(st.run.warnCount, 0);
    EXPECT_TRUE(e.rec->messages.empty()) << e.rec->messages.front().text;
    std::string cir = Lf(c.cir);
    // Models and supplies first, the sweep last.
    EXPECT_NE(cir.find("\n* Start of models.hdr\n"), std::string::npos) << cir;
    EXPECT_NE(cir.find(k.block + "\n* Start of sweep.ftr\n.DC VIN 0 3.3 0.1\n"), std::string::npos) << cir;
    EXPECT_NE(Lf(c.log).find("0 Warnings  0 Errors"), std::string::npos) << c.log;
  }
}

// A connector text taken out of a transistor cell of the copy: its text
// record and one text of the header's count.
void DropPinText(const std::string& folder, const char* cell, const char* pin) {
  std::string path = folder + cell + ".tlc";
  std::string t = FileText(path);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(t, m, std::regex("<T>\n12 [^\n]*\n[^\n]*\n<!\\[CDATA\\[" + std::string(pin) +
                                                 "\\]\\]>\n</T>\n")))
      << pin;
  t.erase((size_t)m.position(0), (size_t)m.length(0));
  // Header counts (boxes, paths and texts, vertices, cells) one text of
  // two vertices fewer: the reader holds a file to them.
  ASSERT_TRUE(std::regex_search(t, m, std::regex("\n(\\d+) (\\d+) (\\d+) (\\d+)\n</H>")));
  std::string counts = "\n" + m[1].str() + " " + std::to_string(std::stoi(m[2].str()) - 1) + " " +
                       std::to_string(std::stoi(m[3].str()) - 2) + " " + m[4].str() + "\n</H>";
  t.replace((size_t)m.position(0), (size_t)m.length(0), counts);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(t.data(), 1, t.size(), f);
  fclose(f);
}

// The nodes of each transistor line of a circuit file, counted on their
// own: the words between the device name and the model.
std::vector<int> MosNodeCounts(const std::string& cir) {
  std::vector<int> out;
  std::istringstream in(Lf(cir));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || (line[0] != 'M' && line[0] != 'm')) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    for (size_t i = 1; i < w.size(); i++)
      if (w[i] == "NMOD" || w[i] == "PMOD") out.push_back((int)i - 1);
  }
  return out;
}

// A transistor cell without one of the connector texts its kind of device
// needs gives a line short of a node, which no simulator takes: each
// missing connector is a counted error naming the cell and the pin, and
// the compile does not end clean (the program's status 1). Where INV's
// track then meets a shape of the transistor that holds no connector, the
// connection is not made: a warning names the cell and the place (the
// bulk shares its place with the source, whose shape keeps a connector).
TEST(CktSample, DeviceCellShortOfAPinIsAnError) {
  struct Case {
    const char* what;
    void (*edit)(const std::string& folder);
    std::vector<std::string> errors;
    std::vector<int> nodes;  // of the MN and MP lines
    std::vector<std::string> warnings;
  } cases[] = {
      {"whole sample", nullptr, {}, {4, 4}, {}},
      {"NMOS without its gate", [](const std::string& f) { DropPinText(f, "NMOS", "2 G"); },
       {"Device Cell NMOS has no Connector 2, Pin G of MOS Device MN "}, {3, 4},
       {"Cell NMOS at X=0 Y=0 Meets a Track of INV at X=0 Y=1.75 L=5 at No Connector "}},
      {"NMOS without its bulk", [](const std::string& f) { DropPinText(f, "NMOS", "4 B"); },
       {"Device Cell NMOS has no Connector 4, Pin B of MOS Device MN "}, {3, 4}, {}},
      {"PMOS without drain and source",
       [](const std::string& f) {
         DropPinText(f, "PMOS", "1 D");
         DropPinText(f, "PMOS", "3 S");
       },
       {"Device Cell PMOS has no Connector 1, Pin D of MOS Device MP ",
        "Device Cell PMOS has no Connector 3, Pin S of MOS Device MP "},
       {4, 2},
       {"Cell PMOS at X=0 Y=8 Meets a Track of INV at X=1.5 Y=8 L=7 at No Connector "}},
  };
  for (const char* cell : {"INV", "TOP"})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(cell) + ", " + k.what);
      Engine e;
      CktState& st = e.st;
      for (size_t i = 0; i < k.errors.size(); i++) e.rec->answers.push_back(HOST_IDNO);  // not "Abort Compile ?"
      SampleCompile c(st, cell, k.edit);
      EXPECT_EQ(c.result, 1);
      EXPECT_EQ(st.run.errCount, (int)k.errors.size());
      // Once a run for each cell, whatever the number of its placements.
      for (const std::string& err : k.errors) {
        EXPECT_EQ(e.Count(err.c_str()), 1) << err;
        EXPECT_NE(c.log.find("ERROR ... " + err), std::string::npos) << c.log;
      }
      EXPECT_EQ(MosNodeCounts(c.cir), k.nodes) << c.cir;
      EXPECT_EQ(st.run.warnCount, (int)k.warnings.size());
      for (const std::string& w : k.warnings) EXPECT_NE(c.log.find("WARNING ... " + w), std::string::npos) << c.log;
    }
}

// The circuit files run as they are: the inverter and the chain of three
// both invert, and the chain switches more sharply than one inverter.
TEST(CktSample, NgspiceSeesInvertingCircuits) {
  if (!Have("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  int rc;
  const double vdd = 3.3;
  std::map<int, double> curve[2];
  const char* cells[] = {"INV", "TOP"};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(cells[i]);
    Engine e;
    CktState& st = e.st;
    SampleCompile c(st, cells[i]);
    ASSERT_EQ(c.result, 1);
    std::string out = Shell("cd " + c.folder + " && timeout 60 ngspice -b " + cells[i] + ".cir", &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    curve[i] = DcTable(out);
    ASSERT_EQ(curve[i].size(), 34u) << out;
    EXPECT_GT(curve[i][0], 0.9 * vdd);
    EXPECT_LT(curve[i][33], 0.1 * vdd);
    for (int t = 1; t < 34; t++) EXPECT_LE(curve[i][t], curve[i][t - 1] + 1e-6) << t;
  }
  // Fewer input steps lie in the chain's transition band than in one
  // inverter's.
  auto between = [&](const std::map<int, double>& v) {
    int n = 0;
    for (const auto& p : v) n += p.second > 0.1 * vdd && p.second < 0.9 * vdd;
    return n;
  };
  EXPECT_LT(between(curve[1]), between(curve[0]));
}

}  // namespace
