// Fault 5 of issue 37: an extractor compile that stops -- Cancel at "Header
// File is Missing", a lower cell that cannot be read, a full disk -- leaves
// the earlier circuit and node list files as they were, with no scratch file
// and no "Finished"; a log named after a drawing file is refused (fault 1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_text.h"
#include "ckt_compile.h"
#include "ckt_load.h"
#include "ckt_support.h"
#include "outgate.h"

namespace {

using namespace ckttest;
namespace fs = std::filesystem;


struct SampleFolder {
  fs::path dir;
  SampleFolder() {
    char tmpl[] = "/tmp/ckt_gate_XXXXXX";
    dir = mkdtemp(tmpl);
    const char* src = getenv("QUIL_SOURCE");
    for (const auto& e : fs::directory_iterator(fs::path(src ? src : "../..") / "samples/demo"))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  }
  ~SampleFolder() { fs::remove_all(dir); }
  int Scratches() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(GATE_SCRATCH_PREFIX, 0) == 0) ++n;
    return n;
  }
};

// One compile of TOP in folder with the node list wanted; the closing text.
std::string Compile(const SampleFolder& f, const std::function<void(CktState&)>& tweak, int* result,
                    HostRecord** rec = nullptr) {
  Engine e;
  if (rec) *rec = e.rec;
  CktState& st = e.st;
  snprintf(st.store->folder, sizeof st.store->folder, "%s/", f.dir.string().c_str());
  EXPECT_EQ(CrfRead(st), 0);
  EXPECT_EQ(UsfRead(st, (f.dir / "QuilCkt.usf").string().c_str()), 1);
  SetValue(st, GRP_MAIN, S_CFN, "TOP");
  SetValue(st, GRP_MAIN, S_WNF, "Y");
  if (tweak) tweak(st);
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  CompileReset(st);
  *result = CompileRun(st);
  std::string text = CompileFinish(st, *result, 1);
  CompileReset(st);
  return text;
}

TEST(CktGate, AStoppedCompileLeavesTheEarlierFilesWhole) {
  SampleFolder f;
  int result = 0;
  std::string text = Compile(f, nullptr, &result);
  ASSERT_EQ(result, 1) << text;
  ASSERT_NE(FileText(f.dir / "TOP.cir").find(".END"), std::string::npos);
  ASSERT_NE(FileText(f.dir / "TOP.nod").find("[TOP]"), std::string::npos);
  // Earlier files no compile writes, so that one put in place shows even
  // within the second the earlier run was stamped with.
  const std::string cir = "* an earlier circuit file\n.END\n", nod = "an earlier node list\n";
  std::ofstream(f.dir / "TOP.cir") << cir;
  std::ofstream(f.dir / "TOP.nod") << nod;
  struct Case {
    const char* what;
    std::function<void(CktState&)> tweak;
    std::function<void()> arrange, undo;
  } cases[] = {
      {"Cancel at Header File is Missing",
       [](CktState& st) {
         SetValue(st, GRP_MAIN, S_HFN, "nosuch.hdr");
         HostRecordGet().answers = {HOST_IDCANCEL};
       },
       nullptr, nullptr},
      {"a lower cell that can't be read", nullptr,
       [&] {
         fs::rename(f.dir / "INV.tlc", f.dir / "INV.keep");
         std::ofstream(f.dir / "INV.tlc") << "<B>\n1 0 x\n</B>\n";
       },
       [&] { fs::rename(f.dir / "INV.keep", f.dir / "INV.tlc"); }},
      {"a full disk under the circuit file", nullptr, [] { GateTestFault("TOP.cir", GATE_FAULT_FULL); },
       [] { GateTestFault(nullptr, 0); }},
      {"a full disk under the node list", nullptr, [] { GateTestFault("TOP.nod", GATE_FAULT_FULL); },
       [] { GateTestFault(nullptr, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.arrange) c.arrange();
    text = Compile(f, c.tweak, &result);
    if (c.undo) c.undo();
    EXPECT_EQ(text.find("Finished"), std::string::npos) << text;
    EXPECT_NE(text.find("Aborted ... Files may be Incomplete"), std::string::npos) << text;
    EXPECT_EQ(FileText(f.dir / "TOP.cir"), cir);
    EXPECT_EQ(FileText(f.dir / "TOP.nod"), nod);
    EXPECT_EQ(f.Scratches(), 0);
  }
  // And a run that goes through replaces both.
  text = Compile(f, nullptr, &result);
  EXPECT_EQ(result, 1) << text;
  EXPECT_EQ(f.Scratches(), 0);
}

// Fault 1: the compile log named after a drawing file -- the cell list, a
// cell, by any spelling -- is refused, and the file is as it was.
TEST(CktGate, ALogNamedAfterADrawingFileIsRefused) {
  SampleFolder f;
  const std::string crf = FileText(f.dir / "QUIL7.CRF"), inv = FileText(f.dir / "INV.tlc"), hdr = FileText(f.dir / "models.hdr");
  for (const char* log : {"QUIL7.CRF", "inv.tlc", "INV.TLC.", "models.hdr", ".\\Quil7.crf "}) {
    SCOPED_TRACE(log);
    int result = 1;
    HostRecord* rec = nullptr;
    std::string text = Compile(f, [&](CktState& st) { SetValue(st, GRP_MAIN, S_WR2, log); }, &result, &rec);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text.find("Finished"), std::string::npos) << text;
    EXPECT_EQ(FileText(f.dir / "QUIL7.CRF"), crf);
    EXPECT_EQ(FileText(f.dir / "INV.tlc"), inv);
    EXPECT_EQ(FileText(f.dir / "models.hdr"), hdr);
    EXPECT_EQ(f.Scratches(), 0);
  }
}

}  // namespace
