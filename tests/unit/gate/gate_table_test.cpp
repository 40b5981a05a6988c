// The output gate across the programs: every program's user-named outputs,
// each aimed at every file of a drawing (and at the files the program's run
// reads) by every hostile spelling -- the name, its case, trailing dots and
// blanks, ".\" and "..\" forms, the full name, another drive spelling, a
// link to the folder, the short name. Each run must refuse (no completion
// claimed), and every file of the drawing is byte-identical afterwards, with
// no scratch file left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_folder.h"
#include "file_text.h"
#include "cifin.h"
#include "cifout.h"
#include "ckt_fresh.h"
#include "drc_go.h"
#include "drc_store.h"
#include "dxfin.h"
#include "cnvldm.h"
#include "dxfout.h"
#include "flatten.h"
#include "gdsiread.h"
#include "gdsout.h"
#include "host.h"
#include "host_record.h"
#include "outgate.h"
#include "plot.h"
#include "program_runs.h"
#include "reader_runs.h"
#include "q7tlcrw.h"
#include "quilcode.h"
#include "satlib.h"
#include "satsetup.h"
#include "satutil.h"
#include "small_fs.h"
#include "tffbuild.h"
#include "zipextract.h"

namespace fs = std::filesystem;

namespace {

using namespace drawing;

// The hostile spellings of file f of the drawing folder dir.
std::vector<std::string> Spellings(const std::string& f, const fs::path& dir) {
  std::string lower = f, upper = f;
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  std::string full = (dir / f).string();
  std::string win = full;
  for (char& c : win)
    if (c == '/') c = '\\';
  std::vector<std::string> s = {f,        lower,           upper,       f + ".",      f + " ",
                                f + ". ", ".\\" + f,       "sub\\..\\" + f, full,     "Z:" + win,
                                "alias\\" + lower};
  size_t dot = f.rfind('.');
  std::string base = f.substr(0, dot), ext = f.substr(dot);
  if (base.size() > 8) {
    std::string b = base.substr(0, 6), e = ext;
    for (char& c : b) c = (char)toupper((unsigned char)c);
    for (char& c : e) c = (char)toupper((unsigned char)c);
    s.push_back(b + "~1" + e);
  }
  return s;
}

// One user-named output of one program: run with the output aimed at target;
// 1 when the run claimed to be complete with its output at target. (A
// converter gives its own file its own extension: a target it renames so is
// not written, and counts as refused.)
struct Output {
  const char* what;
  std::vector<std::string> reads;  // files of the drawing this run reads (beyond the drawing's own)
  std::function<int(const std::string& target)> run;
  std::vector<std::string> its;  // drawing files that are of this output's own kind (a layer map's)
};

using namespace program_runs;

int Decode(const std::string& target) {
  std::unique_ptr<CodeState> st(new CodeState());
  CodeReset(st.get());
  st->action = CODE_DECODE;
  st->base64 = 1;
  snprintf(st->input, sizeof st->input, "data.b64");
  snprintf(st->output, sizeof st->output, "%s", target.c_str());
  HostRecordGet().answers = {HOST_IDOK, HOST_IDOK, HOST_IDOK};  // "Output File Already Exists ... OK?"
  int r = CodeRun(st.get());
  return r > 0;
}

// The font builder in its batch form: the character A of CHARA.TLC into
// the font file named target.
int Font(const std::string& target) {
  std::unique_ptr<TffState> st(new TffState());
  TffReset(st.get());
  HostRecordGet().answers = {HOST_IDOK};  // "Font File ... is Missing ... New File will be Created"
  return TffBuildOnce(st.get(), target.c_str(), "CHARA.TLC", 'A', 1);
}

// A converter's layer map named target, in a run that has read the rule
// file (every converter writes its map through LdmMapWrite).
int LayerMap(const std::string& target) {
  GateRunBegin();
  FILE* f = SatOpen("rules.drc", "r");
  if (f) fclose(f);
  std::unique_ptr<LdmMap> m(new LdmMap());
  LdmMapClear(m.get());
  LdmMapAdd(m.get(), 10, 0, 1);
  return LdmMapWrite(m.get(), target.c_str(), "TOP.tlc");
}

const std::vector<Output>& Outputs() {
  static const std::vector<Output> all = {
      {"QUILFLAT7 log (wr2=)", {}, Flat},
      {"QUILCKT7 compile log (wr2=)", {"models.hdr", "sweep.ftr"}, Ckt},
      {"QUILDRC7 log (wr2=)", {"rules.drc"}, [](const std::string& t) { return Drc(t); }},
      {"QUILHPGL7 plot file (pfn=)", {}, Plot},
      {"GDSOUT7 log (wr2=)", {}, [](const std::string& t) { return GdsOut(t, GK_WR2); }},
      {"GDSOUT7 stream file (gfn=)", {}, [](const std::string& t) { return GdsOut(t, GK_GFN); }},
      {"CIFOUT7 log (wr2=)", {"layers.cif"}, [](const std::string& t) { return CifOut(t, CK_WR2); }},
      {"CIFOUT7 CIF file (cfn=)", {}, [](const std::string& t) { return CifOut(t, CK_CFN); }},
      {"DXFOUT7 log (wr2=)", {}, [](const std::string& t) { return DxfOut(t, DK_WR2); }},
      {"DXFOUT7 DXF file (xfn=)", {}, [](const std::string& t) { return DxfOut(t, DK_XFN); }},
      {"CIFIN7 log (wr2=)", {"IN.cif"}, [](const std::string& t) { return CifIn(t); }},
      {"DXFIN7 log (wr2=)", {"IN.dxf"}, [](const std::string& t) { return DxfIn(t); }},
      {"QUILCODE7 decoded file", {"data.b64"}, Decode},
      {"TFFBUILD7 font file", {"CHARA.TLC"}, Font},
      {"Converters' layer map (ldf=)", {"rules.drc"}, LayerMap, {"TOP.ldm"}},
  };
  return all;
}

// The files of every drawing: the cell list, the settings files, the cells,
// the layer map.
const std::vector<std::string> kDrawingFiles = {"QUIL7.CRF", "QUIL7.USF", "QuilCkt.usf",        "GdsOut.usf",
                                                "TOP.tlc",   "INV.tlc",   "Inverter_chain.tlc", "TOP.ldm",
                                                "BIG.tlc"};

bool Claimed(const HostRecord& rec) {
  for (const HostMessage& m : rec.messages)
    if (m.text.find("Completed") != std::string::npos || m.text.find("Finished") != std::string::npos ||
        m.text.find("Assigned to Character") != std::string::npos)
      return true;
  return false;
}

int Scratches(const fs::path& dir) {
  int n = 0;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().filename().string().rfind(GATE_SCRATCH_PREFIX, 0) == 0) ++n;
  }
  return n;
}

TEST(GateTable, EveryProgramsOutputsRefuseEveryDrawingFileByEverySpelling) {
  DrawingFolder d;
  HostRecordInstall();
  const std::map<std::string, std::string> before = d.Files();
  // Each program first runs once with its ordinary output, as a user would.
  int runs = 0;
  for (const Output& o : Outputs()) {
    SCOPED_TRACE(o.what);
    std::vector<std::string> targets = kDrawingFiles;
    targets.insert(targets.end(), o.reads.begin(), o.reads.end());
    for (const std::string& f : targets) {
      if (std::find(o.its.begin(), o.its.end(), f) != o.its.end()) continue;
      for (const std::string& name : Spellings(f, d.dir)) {
        HostRecordGet().messages.clear();
        HostRecordGet().answers.clear();
        int claimed = o.run(name);
        ++runs;
        EXPECT_EQ(claimed, 0) << "completed with its output at \"" << name << "\"";
        std::map<std::string, std::string> after = d.Files();
        for (const auto& kv : before) {
          auto it = after.find(kv.first);
          ASSERT_TRUE(it != after.end()) << kv.first << " gone after \"" << name << "\"";
          ASSERT_EQ(it->second, kv.second) << kv.first << " changed after \"" << name << "\"";
        }
        ASSERT_EQ(Scratches(d.dir), 0) << "scratch left after \"" << name << "\"";
        // What the run made besides (logs, folders) goes, for the next run.
        for (const auto& kv : after)
          if (!before.count(kv.first)) fs::remove(d.dir / kv.first);
      }
    }
  }
  EXPECT_GT(runs, 1000);
  HostRecordRemove();
}

// An earlier output of the same run: with the log named as the stream, CIF
// or DXF file, the second of the two is refused and the run fails; the name
// then holds the whole log (what the user named so), never a part of either.
TEST(GateTable, ALogNamedAsTheRunsOwnOutputIsRefused) {
  DrawingFolder d;
  HostRecordInstall();
  Put(d.dir / "TOP.gds", "earlier stream");
  Put(d.dir / "TOP.cif", "earlier cif");
  Put(d.dir / "TOP.dxf", "earlier dxf");
  struct Case {
    const char* what;
    std::function<int()> run;
    const char* file;
  } cases[] = {
      {"GDSOUT7", [] { return GdsOut("top.gds.", GK_WR2); }, "TOP.gds"},
      {"CIFOUT7", [] { return CifOut(".\\Top.CIF", CK_WR2); }, "TOP.cif"},
      {"DXFOUT7", [] { return DxfOut("alias\\TOP.dxf", DK_WR2); }, "TOP.dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRecordGet().messages.clear();
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(Scratches(d.dir), 0);
  }
  const std::map<std::string, std::string> earlier = {
      {"TOP.gds", "earlier stream"}, {"TOP.cif", "earlier cif"}, {"TOP.dxf", "earlier dxf"}};
  for (const auto& e : earlier) {
    std::string text = FileText(d.dir / e.first);
    EXPECT_TRUE(text == e.second || text.rfind("*** TLC to ", 0) == 0) << e.first << ": " << text;
  }
  HostRecordRemove();
}

// Each output (by its place in Outputs()) at an ordinary name.
struct Ordinary {
  int index;
  const char* name;
};
const Ordinary kOrdinary[] = {{0, "flat.log"}, {1, "ckt.log"},     {2, "drc.log"},   {3, "top.plt"},
                              {4, "gds.log"},  {5, "out.gds"},     {6, "cif.log"},   {7, "out.cif"},
                              {8, "dxf.log"},  {9, "out.dxf"},     {10, "in.log"},   {11, "dxfin.log"},
                              {12, "data.txt"}, {13, "font.tff"}, {14, "map.ldm"}};

// The same outputs at ordinary names are written: the refusals above are the
// gate's, not a program that writes nothing.
TEST(GateTable, OrdinaryNamesAreWritten) {
  DrawingFolder d;
  HostRecordInstall();
  for (const Ordinary& c : kOrdinary) {
    const Output& o = Outputs()[(size_t)c.index];
    SCOPED_TRACE(o.what);
    HostRecordGet().messages.clear();
    HostRecordGet().answers.clear();
    EXPECT_EQ(o.run(c.name), 1) << (HostRecordGet().messages.empty() ? "" : HostRecordGet().messages.back().text);
    bool made = false;  // names are tidied by the programs (case)
    for (const auto& e : fs::directory_iterator(d.dir))
      made = made || strcasecmp(e.path().filename().string().c_str(), c.name) == 0;
    EXPECT_TRUE(made) << c.name;
    EXPECT_EQ(Scratches(d.dir), 0);
  }
  HostRecordRemove();
}

// No output is a device or a stream of a file, whatever its kind: a device
// under Wine looked like a file whose final rename failed, and a stream made
// a file of that literal name in the drawing folder. Nor is it named like
// the gate's scratch: written and reported, it went at the next run.
TEST(GateTable, NoOutputIsADeviceOrAStream) {
  DrawingFolder d;
  HostRecordInstall();
  const std::map<std::string, std::string> before = d.Files();
  const char* const names[] = {"CON",        "con.txt",        "LPT1",          "lpt9.log",   "Nul .log", "aux",
                               "COM1.cir",   "prn.",           "sub\\Con.Log", "TOP.tlc:alt", "TOP.tlc::$DATA",
                               "models.hdr:alt", "new.log:alt", ".\\out:x",
                               // The gate's scratch shape (the next run would sweep
                               // it) and the superscript-numbered devices.
                               "~q7wlog.$q7", "~Q7WFONT.$Q7", "COM\xc2\xb9.log", "lpt\xc2\xb3"};
  for (const Output& o : Outputs()) {
    SCOPED_TRACE(o.what);
    for (const char* name : names) {
      HostRecordGet().messages.clear();
      HostRecordGet().answers.clear();
      EXPECT_EQ(o.run(name), 0) << "completed with its output at \"" << name << "\"";
      std::map<std::string, std::string> after = d.Files();
      for (const auto& kv : before) {
        auto it = after.find(kv.first);
        ASSERT_TRUE(it != after.end()) << kv.first << " gone after \"" << name << "\"";
        ASSERT_EQ(it->second, kv.second) << kv.first << " changed after \"" << name << "\"";
      }
      for (const auto& kv : after) {
        if (before.count(kv.first)) continue;
        std::string leaf = fs::path(kv.first).filename().string();
        for (char& c : leaf) c = (char)tolower((unsigned char)c);
        EXPECT_EQ(leaf.find(':'), std::string::npos) << kv.first << " made for \"" << name << "\"";
        std::string base = leaf.substr(0, leaf.find('.'));
        while (!base.empty() && base.back() == ' ') base.pop_back();
        for (const char* dev : {"con", "lpt1", "lpt9", "nul", "aux", "com1", "prn"})
          EXPECT_NE(base, dev) << kv.first << " made for \"" << name << "\"";
        fs::remove(d.dir / kv.first);
      }
      ASSERT_EQ(Scratches(d.dir), 0) << "scratch left after \"" << name << "\"";
    }
  }
  HostRecordRemove();
}

// Every output whose final step fails (the scratch can't be put in place)
// says it could not write and claims no completion.
TEST(GateTable, AFailedCommitIsNeverReportedAsSuccess) {
  DrawingFolder d;
  HostRecord& rec = HostRecordInstall();
  for (const Ordinary& c : kOrdinary) {
    const Output& o = Outputs()[(size_t)c.index];
    SCOPED_TRACE(o.what);
    // The font builder extends a font file of its length (empty slots).
    const std::string earlier = c.index == 13 ? std::string(12288, '\xff') : "earlier";
    Put(d.dir / c.name, earlier);
    GateTestFault(c.name, GATE_FAULT_REPLACE);
    rec.messages.clear();
    rec.answers.clear();
    EXPECT_EQ(o.run(c.name), 0);
    EXPECT_FALSE(Claimed(rec)) << rec.messages.back().text;
    // In the program's words for a file it can't write (the coder's are its
    // own); the layer map's writer leaves them to the converter that calls it.
    bool told = c.index == 14;
    std::string all;
    for (const HostMessage& m : rec.messages) {
      told = told || m.text.find("Unable to Write") != std::string::npos ||
             m.text.find("Can't Write Output File") != std::string::npos;
      all += "[" + m.text + "] ";
    }
    EXPECT_TRUE(told) << all;
    EXPECT_EQ(FileText(d.dir / c.name), earlier);
    EXPECT_EQ(Scratches(d.dir), 0);
    GateTestFault(nullptr, 0);
  }
  HostRecordRemove();
}

// No program's removal of a file it made goes through a link: a link of a
// scratch file's shape to a cell of the drawing, one to a file outside the
// folder and a second name of a cell (a hard link) are no killed run's
// leftovers, and an old map that is a link to a map kept elsewhere is not
// the rule checker's to erase. Each program runs as a new process would
// (its gate fresh, so its first write sweeps the folder): the plain
// leftover beside them goes, the links stay and every file they lead to is
// byte-identical.
TEST(GateTable, NoProgramRemovesThroughALink) {
  DrawingFolder d;
  HostRecordInstall();
  const fs::path outside = d.dir.string() + "_outside";
  fs::create_directories(outside);
  Put(outside / "KEEP.tlc", "kept outside the drawing");
  // Every piece of metal a result: a map for every area that has metal.
  Put(d.dir / "maps.drc", "title= Metal\ndistance= 1\nresolution= 0.1\noperators= {\n map,7\n push,7\n testr\n"
                          " dspr,r,1\n hcpy\n}\n");
  ASSERT_EQ(DrcGoInFolder("TOP", "maps.drc", "drc.log", nullptr, "N"), 1);
  fs::path map;
  for (const auto& e : fs::directory_iterator(d.dir))
    if (e.path().extension() == ".pcx") map = e.path();
  ASSERT_FALSE(map.empty()) << "the rule check made no map: " << FileText(d.dir / "drc.log");
  fs::copy_file(map, outside / "KEPT.pcx");
  struct Link {
    const char* name;
    fs::path to;
    bool hard;
  };
  const std::vector<Link> links = {{"~q7w11111111.$q7", "INV.tlc", false},
                                   {"~q7w22222222.$q7", outside / "KEEP.tlc", false},
                                   {"~q7w33333333.$q7", "TOP.tlc", true},
                                   {"TOP_1_9.pcx", outside / "KEPT.pcx", false}};
  auto make = [&] {
    for (const Link& l : links) {
      fs::remove(l.name);
      if (l.hard)
        fs::create_hard_link(l.to, l.name);
      else
        fs::create_symlink(l.to, l.name);
    }
    Put(d.dir / "~q7w55555555.$q7", "left by a killed run");
  };
  auto kept = [&] {
    std::map<std::string, std::string> all;
    for (const std::string& f : kDrawingFiles) all[f] = FileText(d.dir / f);
    for (const char* f : {"KEEP.tlc", "KEPT.pcx"}) all["outside/" + std::string(f)] = FileText(outside / f);
    return all;
  };
  const std::map<std::string, std::string> before = kept();
  auto check = [&](const std::string& what) {
    EXPECT_EQ(kept(), before) << what;
    for (const Link& l : links) {
      fs::file_status st = fs::symlink_status(l.name);
      EXPECT_TRUE(l.hard ? fs::is_regular_file(st) : fs::is_symlink(st)) << l.name << " after " << what;
    }
    EXPECT_FALSE(fs::exists("~q7w55555555.$q7")) << "the plain leftover stays after " << what;
  };
  for (const Ordinary& c : kOrdinary) {
    const Output& o = Outputs()[(size_t)c.index];
    SCOPED_TRACE(o.what);
    make();
    GateReset();
    HostRecordGet().messages.clear();
    HostRecordGet().answers.clear();
    EXPECT_EQ(o.run(c.name), 1);
    check(o.what);
  }
  // The rule checker erasing its old maps: its own plain ones go.
  make();
  GateReset();
  ASSERT_TRUE(fs::exists(map));
  EXPECT_EQ(DrcGoInFolder("TOP", "maps.drc", "drc.log", nullptr, "Y"), 1);
  check("erasing old maps");
  int maps = 0;
  for (const auto& e : fs::directory_iterator(d.dir))
    if (e.path().extension() == ".pcx" && !fs::is_symlink(e.symlink_status())) ++maps;
  EXPECT_GT(maps, 0);
  fs::remove_all(outside);
  HostRecordRemove();
}

}  // namespace

namespace {

// GDS-I into the drawing folder: the cells of a small Calma file.
int GdsI(const std::string&) {
  const std::string del = "\x7f";
  std::string input = "!1LEAF ?1040000000000100 L5 0004 0!0!10!0!10!10!0!10!" + del +
                      "!1MID ?1030000000000104 F 1!2!3!4!0001B0!LEAF!1!2!" + del;
  FILE* in = fopen("CALMA.TXT", "wb");
  if (in) {
    fwrite(input.data(), 1, input.size(), in);
    fclose(in);
  }
  GdsiState st;
  GdsiReset(&st);
  FILE* con = fopen("/dev/null", "w");
  st.con = con;
  int rc = GdsiRun(&st, "CALMA.TXT");
  GdsiReset(&st);
  fclose(con);
  return rc == 0;
}

// An archive of two members extracted into the folder "inst".
int Unzip(const std::string&) {
  auto put16 = [](std::string& b, unsigned v) {
    b += (char)(v & 0xff);
    b += (char)((v >> 8) & 0xff);
  };
  auto put32 = [&](std::string& b, unsigned v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
  };
  std::string z, dir;  // the members, and the archive's directory of them
  for (const char* name : {"A.txt", "B.tlc"}) {
    std::string data = std::string("member ") + name + "\n";
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffffu;
    put32(z, 0x04034b50);
    put16(z, 20);
    put16(z, 0);
    put16(z, 0);
    put16(z, 0x6d2c);
    put16(z, 0x5a8b);
    put32(z, crc);
    put32(z, (unsigned)data.size());
    put32(z, (unsigned)data.size());
    put16(z, (unsigned)strlen(name));
    put16(z, 0);
    put32(dir, 0x02014b50);
    put16(dir, 20);
    dir += z.substr(z.size() - 26);  // the local header's fields from its version on
    dir += std::string(10, '\0');     // comment, disk, attributes
    put32(dir, (unsigned)(z.size() - 30));
    dir += name;
    z += name;
    z += data;
  }
  unsigned at = (unsigned)z.size();
  z += dir;
  put32(z, 0x06054b50);
  put32(z, 0);
  put16(z, 2);
  put16(z, 2);
  put32(z, (unsigned)dir.size());
  put32(z, at);
  put16(z, 0);
  FILE* f = fopen("inst.zip", "wb");
  if (f) {
    fwrite(z.data(), 1, z.size(), f);
    fclose(f);
  }
  fs::create_directory("inst");
  ZipRun run;
  std::string target = (fs::current_path() / "inst").string() + "\\";
  return ZipExtract((fs::current_path() / "inst.zip").string().c_str(), target.c_str(), &run) == 0;
}


// Every program that writes, run once on a small file system of its own,
// then again when the disk is full and when it is read-only: the failed
// rerun claims nothing, every earlier output is byte-identical and no
// scratch file is left.
TEST(GateTable, FullDiskAndReadOnlyRerunsKeepTheEarlierOutputs) {
  MountedFolder small(16 * 1024);
  if (!small.mounted) GTEST_SKIP() << small.reason;
  HostRecord& rec = HostRecordInstall();
  struct Program {
    const char* what;
    std::function<int(const std::string&)> run;
    const char* name;
  };
  const std::vector<Output>& o = Outputs();
  std::vector<Program> programs = {
      {"QUILFLAT7", o[0].run, "flat.log"},   {"QUILCKT7", o[1].run, "ckt.log"},
      {"QUILDRC7", o[2].run, "drc.log"},     {"QUILHPGL7", o[3].run, "top.plt"},
      {"GDSOUT7", o[5].run, "out.gds"},      {"CIFOUT7", o[7].run, "out.cif"},
      {"DXFOUT7", o[9].run, "out.dxf"},      {"CIFIN7", o[10].run, "cifin.log"},
      {"DXFIN7", o[11].run, "dxfin.log"},    {"QUILCODE7", o[12].run, "data.txt"},
      {"GDSIREAD7", GdsI, ""},               {"SETUP (archive members)", Unzip, ""},
  };
  DrawingFolder d(small.path);
  for (const Program& p : programs) {
    SCOPED_TRACE(p.what);
    rec.messages.clear();
    rec.answers.clear();
    EXPECT_EQ(p.run(p.name), 1) << "the first run did not go through";
  }
  const std::map<std::string, std::string> earlier = d.Files();
  ASSERT_EQ(Scratches(d.dir), 0);
  // The disk filled to the last byte.
  {
    FILE* filler = fopen((fs::path(small.path) / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::string block(4096, 'f');
    while (fwrite(block.data(), 1, block.size(), filler) == block.size() && fflush(filler) == 0) {
    }
    fclose(filler);
  }
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      fs::remove(fs::path(small.path) / "filler");
      ASSERT_TRUE(small.MakeReadOnly());
    }
    for (const Program& p : programs) {
      SCOPED_TRACE(std::string(p.what) + (pass ? ", read-only" : ", full disk"));
      rec.messages.clear();
      rec.answers.clear();
      EXPECT_EQ(p.run(p.name), 0);
      EXPECT_FALSE(Claimed(rec)) << rec.messages.back().text;
      std::map<std::string, std::string> now = d.Files();
      for (const auto& kv : earlier) {
        auto it = now.find(kv.first);
        ASSERT_TRUE(it != now.end()) << kv.first << " gone";
        EXPECT_EQ(it->second, kv.second) << kv.first << " changed";
      }
      EXPECT_EQ(Scratches(d.dir), 0);
    }
  }
  HostRecordRemove();
}

}  // namespace
