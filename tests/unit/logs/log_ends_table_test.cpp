// Every program's log and report on the system's line ends: each program
// run on a small drawing twice, once with LF line ends (the native build's)
// and once with CR LF (Windows'), and every file it wrote compared. On CR
// LF every line ends in CR LF, with no bare LF and no doubled CR, and the
// text is the LF run's to the byte once the CRs are taken out. A write that
// went around the text-file writer shows as a bare LF.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cnvldm.h"
#include "drawing_folder.h"
#include "file_text.h"
#include "host_record.h"
#include "program_runs.h"
#include "reader_runs.h"
#include "textfile.h"

namespace {

using namespace drawing;
using namespace program_runs;

struct Row {
  const char* program;
  std::function<int()> run;  // 1 when the run completed
  std::vector<std::string> files;  // what it wrote, in the drawing folder
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"GDSOUT7 log and record listing",
       [] { return GdsOut("", -1, {{GK_WTX, "Y"}}); },
       {"GdsOut.log", "GdsWrite.txt"}},
      {"CIFOUT7 log", [] { return CifOut("", -1); }, {"CifOut.log"}},
      {"DXFOUT7 log", [] { return DxfOut("", -1); }, {"DxfOut.log"}},
      {"GDSIN7 log, record listing, names and layers files",
       [] { return GdsOut("", -1) && GdsIn("TOP.gds", {{IK_WTX, "Y"}, {IK_NAM, "Y"}, {IK_MLF, "Y"}}); },
       {"Top_files/GdsIn.log", "Top_files/GdsRead.txt", "Top_files/Top.nam", "Top_files/layers_Top.tld"}},
      {"CIFIN7 log and layers file", [] { return CifIn("CifIn.log", {{CI_MLF, "Y"}}); },
       {"CifIn.log", "Cif_files/layers_In.tld"}},
      {"DXFIN7 log and layers file", [] { return DxfIn("DxfIn.log", {{DI_LYR, "Y"}}); },
       {"DxfIn.log", "Dxf_files/layers_In.tld"}},
      {"Converters' layer map",
       [] {
         std::unique_ptr<LdmMap> m(new LdmMap());
         LdmMapClear(m.get());
         LdmMapAdd(m.get(), 10, 0, 1);
         LdmMapAdd(m.get(), 11, 2, 5);
         return LdmMapWrite(m.get(), "map.ldm", "TOP.gds");
       },
       {"map.ldm"}},
      {"QUILDRC7 log written anew", [] { return Drc("drc.log", "Y"); }, {"drc.log"}},
      {"QUILDRC7 log appended to", [] { return Drc("drc.log", "Y") && Drc("drc.log", "N"); }, {"drc.log"}},
      {"QUILCKT7 log, circuit, node list and tracking scripts",
       [] { return Ckt(""); },
       {"quilckt.log", "TOP.cir", "TOP.nod", "top_track.txt", "inv_track.txt"}},
      // The satellites' run log (QUILFLAT7's, QUILLL7's, QUILMX7's alike).
      {"QUILFLAT7 run log", [] { return Flat(""); }, {"Quilflat.log"}},
      // HP-GL has no line ends: its bytes are the same either way.
      {"QUILHPGL7 plot file", [] { return Plot("top.plt"); }, {"top.plt"}},
  };
  return rows;
}

// The files a row's run wrote, in a drawing folder of its own.
std::map<std::string, std::string> Written(const Row& r, int crlf) {
  DrawingFolder d;
  HostRecord& rec = HostRecordInstall();
  TextLineEnds(crlf);
  int ok = r.run();
  TextFileReset();
  EXPECT_EQ(ok, 1) << (rec.messages.empty() ? "" : rec.messages.back().text);
  HostRecordRemove();
  std::map<std::string, std::string> files;
  for (const std::string& f : r.files) {
    EXPECT_TRUE(fs::exists(d.dir / f)) << f << " not written";
    files[f] = FileText(d.dir / f);
  }
  return files;
}

std::string WithoutCrlf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

TEST(LogEndsTable, EveryLineOfEveryLogEndsAsTheSystemsDo) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.program);
    std::map<std::string, std::string> lf = Written(r, 0), crlf = Written(r, 1);
    for (const std::string& f : r.files) {
      SCOPED_TRACE(f);
      const std::string& a = lf[f];
      const std::string& b = crlf[f];
      ASSERT_FALSE(a.empty());
      EXPECT_EQ(a.find('\r'), std::string::npos) << "a CR in the LF run";
      size_t lines = 0, bare = 0, doubled = 0, first = std::string::npos;
      for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] != '\n') continue;
        ++lines;
        if (i == 0 || b[i - 1] != '\r') {
          ++bare;
          if (first == std::string::npos) first = i;
        } else if (i > 1 && b[i - 2] == '\r') {
          ++doubled;
        }
      }
      EXPECT_EQ(bare, 0u) << "the first bare LF after \"" << b.substr(first > 60 ? first - 60 : 0, 60) << "\"";
      EXPECT_EQ(doubled, 0u) << "CR CR LF";
      // The extractor stamps its files with the clock (the converters' runs
      // here with a fixed one): the two runs may fall in different seconds.
      EXPECT_EQ(CktUnstamped(WithoutCrlf(b)), CktUnstamped(a));
      EXPECT_EQ(CktUnstamped(b).size(), CktUnstamped(a).size() + lines);
    }
  }
}
