// Tracing seeded by the groups of repeated placements against the
// relaxation: every output of a compile (circuit file, node list, log,
// messages, counts) must be the same either way, on the fixtures and on
// random hierarchies. CKT_SEED_RUNS=N runs N random drawings (default 12).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../../fixtures/circuit/ckt_fixture.h"
#include "ckt_compile.h"
#include "ckt_fresh.h"
#include "ckt_load.h"
#include "ckt_support.h"

namespace {

using namespace ckttest;
namespace fs = std::filesystem;

struct Outputs {
  int result = -1, errors = 0, warnings = 0;
  std::string cir, nod, log, messages;
  std::string track;  // the tracking scripts of every compiled cell, by name
  int32_t seeded = 0;
  int32_t ghosted = 0;  // placements kept out of the store
};

// One compile of TOP (or the usf's cell) in a copy of the folder: the walk
// over every object (index off), the relaxation over the index (seed off),
// or the groups.
Outputs Compile(const std::string& from, int index, int seed, const std::vector<std::string>& keys) {
  char tmpl[] = "/tmp/ckt_seed_XXXXXX";
  std::string folder = std::string(mkdtemp(tmpl)) + "/";
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file()) fs::copy_file(e.path(), folder + e.path().filename().string());
  Engine e;
  CktState& st = e.st;
  st.nodes.useIndex = index;
  st.nodes.seed = seed;
  e.rec->answers.assign(1000, HOST_IDNO);
  snprintf(st.store->folder, sizeof st.store->folder, "%s", folder.c_str());
  EXPECT_EQ(CrfRead(st), 0);
  if (fs::exists(folder + "QuilCkt.usf")) UsfRead(st, (folder + "QuilCkt.usf").c_str());
  else StandardTrace(st);
  for (const std::string& k : keys) {
    std::vector<char> line(k.begin(), k.end());
    line.push_back(0);
    UsfReadLine(st, line.data());
  }
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  CompileReset(st);
  int32_t before = SeededCells(st), ghostsBefore = GhostedPlacements(st);
  Outputs o;
  o.result = CompileRun(st);
  CompileFinish(st, o.result, 1);
  o.seeded = SeededCells(st) - before;
  o.ghosted = GhostedPlacements(st) - ghostsBefore;
  o.errors = st.run.errCount;
  o.warnings = st.run.warnCount;
  std::string cell = st.set.val[GRP_MAIN][S_CFN];
  o.cir = CktUnstamped(FileText(folder + cell + ".cir"));
  o.nod = CktUnstamped(FileText(folder + cell + ".nod"));
  o.log = CktUnstamped(FileText(folder + st.set.val[GRP_MAIN][S_WR2]));
  for (const HostMessage& m : e.rec->messages) o.messages += CktUnstamped(m.text) + "\n";
  std::vector<std::string> tracks;
  for (const auto& f : fs::directory_iterator(folder)) {
    std::string name = f.path().filename().string();
    if (name.size() > 10 && name.compare(name.size() - 10, 10, "_track.txt") == 0) tracks.push_back(name);
  }
  std::sort(tracks.begin(), tracks.end());
  for (const std::string& t : tracks) o.track += "[" + t + "]\n" + FileText(folder + t);
  fs::remove_all(folder);
  return o;
}

// The index (its searches by placement areas included) and the groups
// each against the literal walk; the number of cells numbered by groups.
int32_t ExpectSame(const std::string& folder, const std::vector<std::string>& keys, int32_t* ghosted = nullptr) {
  Outputs literal = Compile(folder, 0, 0, keys);
  Outputs off = Compile(folder, 1, 0, keys);
  Outputs on = Compile(folder, 1, 1, keys);
  EXPECT_EQ(literal.seeded, 0);
  EXPECT_EQ(off.seeded, 0);
  EXPECT_EQ(literal.ghosted + off.ghosted, 0);
  if (ghosted) *ghosted += on.ghosted;
  for (const Outputs* o : {&off, &on}) {
    SCOPED_TRACE(o == &on ? "groups" : "relaxation over the index");
    EXPECT_EQ(o->result, literal.result);
    EXPECT_EQ(o->errors, literal.errors);
    EXPECT_EQ(o->warnings, literal.warnings);
    EXPECT_EQ(o->cir, literal.cir);
    EXPECT_EQ(o->nod, literal.nod);
    EXPECT_EQ(o->log, literal.log);
    EXPECT_EQ(o->messages, literal.messages);
    EXPECT_EQ(o->track, literal.track);
  }
  return on.seeded;
}

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/ckt_seedsrc_XXXXXX";
    path = std::string(mkdtemp(tmpl)) + "/";
  }
  ~TempDir() { fs::remove_all(path); }
};

const std::vector<std::string> kFull = {"cfn=TOP", "ald=Y", "wnf=Y", "cvl=Y"};
// Nothing but the tracing reads the objects: placements standing apart
// are kept out of the store.
const std::vector<std::string> kPlain = {"cfn=TOP", "ald=Y", "wnf=Y", "tts=N"};
// With the tracking script, which writes their objects from their sources.
const std::vector<std::string> kTrack = {"cfn=TOP", "ald=Y", "wnf=Y", "tts=Y"};

TEST(CktSeed, FixturesCompileAlikeEitherWay) {
  struct Case {
    const char* name;
    cktfix::Drawing d;
    std::vector<std::string> keys;
    // Without cvl (nothing but the tracing reads the objects): the
    // placements kept out of the store to the end of their cells' compiles
    // (-1: any).
    int kept = -1;
  };
  std::vector<Case> cases = {
      {"array 4x4", cktfix::InverterArray(4), kFull},
      {"rows 5x5", cktfix::InverterRows(5), kFull},
      {"chain 4", cktfix::InverterChain(4), kFull},
      {"rows at depth 1", cktfix::InverterRows(3), {"cfn=TOP", "ald=N", "cld=1", "wnf=Y"}},
      {"rows with scripts", cktfix::InverterRows(3), {"cfn=TOP", "ald=Y", "wnf=Y", "war=Y", "wav=Y"}},
      {"array smashed", cktfix::InverterArray(3), {"cfn=TOP", "ald=Y", "wnf=Y", "smsh0=NMOS"}},
      {"rows 12x12", cktfix::InverterRows(12), kFull},
      {"rows strapped", cktfix::InverterRows(8), kFull},
      {"rows strapped, a name on the strap", cktfix::InverterRows(6), kFull},
      {"array with two names on a rail", cktfix::InverterArray(2), kFull},
      {"rows with texts on some rows", cktfix::InverterRows(6), kFull},
      {"rows whose extent leaves objects out", cktfix::InverterRows(6), kFull},
      {"rows, a name on a row standing apart", cktfix::InverterRows(6), kFull},
      {"rows, two names on a row standing apart", cktfix::InverterRows(6), kFull},
      {"rows, two names on the first row", cktfix::InverterRows(6), kFull},
      {"abutting rows tied to straps", cktfix::InverterStrappedRows(5), kFull, 8},
      {"abutting rows chained, the main cell on an output", cktfix::InverterStrappedRows(5), kFull, 7},
      {"abutting rows chained by paths, a name on one", cktfix::InverterStrappedRows(5), kFull},
      {"abutting rows, a box of the main cell on a rail far from the straps", cktfix::InverterStrappedRows(5), kFull, 8},
      {"abutting rows, a second strap naming a row's rail", cktfix::InverterStrappedRows(5), kFull, 4},
      {"abutting rows, a second strap, a named cell placed last", cktfix::InverterStrappedRows(5), kFull, 4},
      {"abutting rows, the main cell on an output unnamed", cktfix::InverterStrappedRows(5), kFull, 8},
      {"abutting inverters apart from the first, unnamed", cktfix::InverterStrappedRows(2), kFull, 0},
      {"abutting inverters in the main cell, both rails named", cktfix::InverterStrappedRows(2), kFull, 5},
      {"abutting inverters in the main cell, a pin on a neighbour", cktfix::InverterStrappedRows(2), kFull, 5},
      {"abutting inverters in the main cell, a later cell on an output", cktfix::InverterStrappedRows(2), kFull, 2},
      // Chained rows, every other one mirrored, under three straps (one
      // through the rows' middle): the rows are kept out, joined to the
      // straps; sharing their rails, each meets its neighbours too and
      // every row's pins lie on a neighbour's rail.
      {"chained rows, mirrored, three straps", cktfix::InverterChainedRows(5), kFull, 7},
      {"chained rows, mirrored, on each other's rails", cktfix::InverterChainedRows(8, true), kFull, 13},
      {"chained rows on each other's rails, a via a shared rail", cktfix::InverterChainedRows(8, true), kFull, 13},
  };
  auto drawing = [&](const char* name) -> cktfix::Drawing& {
    for (Case& k : cases)
      if (strcmp(k.name, name) == 0) return k.d;
    ADD_FAILURE() << "no case " << name;
    return cases.front().d;
  };
  auto top = [&](const char* name) -> cktfix::Cell& { return drawing(name).Get("TOP"); };
  // Straps in TOP across some rows: those rows meet something outside
  // themselves, the others stand alone.
  top("rows strapped").Box(9, 100, 40, 110, 330).Box(8, 102, 48, 108, 52).Box(8, 102, 288, 108, 292);
  top("rows strapped, a name on the strap").Box(9, 40, 120, 50, 250).Box(8, 42, 128, 48, 132).Text(10, 45, 200, "MID");
  // The clash makes the relaxation's order count: TOP falls back to it.
  top("array with two names on a rail").Text(10, 40, 50, "OTHER");
  // A second name on a row, and a connector of TOP on another (that row
  // is not apart).
  top("rows with texts on some rows").Text(10, 20, 75, "ROW2").Text(11, 20, 135, "3 C");
  // The row cell's extent says less than its objects take, and a box of
  // TOP beyond the extent of row 3 lies on its rail: found out after
  // loading, the placements are loaded again as they come.
  drawing("rows whose extent leaves objects out").Get("ROW").r -= 5;
  top("rows whose extent leaves objects out").Box(7, 6 * 60 - 3, 3 * 80 + 48, 6 * 60 + 10, 3 * 80 + 52);
  // Names on the objects of a row standing apart (the rails' names lie on
  // the pins, not on objects): one takes its group; two in one group leave
  // the order of the passes to decide, and the placements kept out of the
  // store come in with their texts' numbers. Two on the first row, which
  // stands in the store, do the same.
  top("rows, a name on a row standing apart").Text(10, 65, 202, "OTHER");
  top("rows, two names on a row standing apart").Text(10, 65, 202, "OTHER").Text(10, 125, 202, "THIRD");
  top("rows, two names on the first row").Text(10, 65, 42, "OTHER").Text(10, 125, 42, "THIRD");
  // Placements meeting others' inner objects: a wire cell from each
  // inverter's output to the next one's gate, and a box of TOP with a name
  // on an output inside a row; or the wires drawn as paths, and a name of
  // TOP on one of them inside a row (found among the row's objects).
  for (int paths = 0; paths < 2; paths++) {
    cktfix::Drawing& d = drawing(paths ? "abutting rows chained by paths, a name on one"
                                       : "abutting rows chained, the main cell on an output");
    cktfix::Cell wire;
    wire.name = "WIRE";
    wire.l = 25, wire.b = 18, wire.r = 78, wire.t = 22;
    if (paths) wire.Path(7, 4, {{25, 20}, {76, 20}});
    else wire.Box(7, 25, 18, 78, 22);
    wire.Box(6, 72, 18, 78, 22);
    d.cells.insert(d.cells.begin(), wire);
    for (int c = 0; c + 1 < 5; c++) d.Get("ROW").Inst("WIRE", 0, c * 60L, 0);
    if (paths) d.Get("TOP").Text(10, 110, 180, "WIRED");
    else d.Get("TOP").Box(7, 142, 90, 148, 110).Text(10, 145, 100, "TAPPED");
  }
  // Rows that meet the straps are kept out of the store and joined to
  // them through their rails' ends; a box of TOP on row 3's GND rail at
  // the far end from the GND strap takes GND through that row alone.
  // It comes first in TOP, so it is the least of the group it ends in.
  {
    cktfix::Cell& t = top("abutting rows, a box of the main cell on a rail far from the straps");
    cktfix::Cell tap;
    tap.Box(7, -15, 3 * 80 - 14, -11, 3 * 80 - 6);
    t.body = tap.body + t.body;
    t.nb++;
  }
  // A second strap on row 2's VDD rail, named in the gap above the row:
  // VDD and VDD2 meet in one group through a row kept out, so the
  // relaxation's order decides and the rows are loaded as they come.
  for (const char* name : {"abutting rows, a second strap naming a row's rail",
                           "abutting rows, a second strap, a named cell placed last"})
    top(name).Box(8, 200, 2 * 80 + 48, 205, 2 * 80 + 52).Box(9, 200, 2 * 80 + 48, 205, 2 * 80 + 62).Text(10, 202, 2 * 80 + 60, "VDD2");
  // A cell with a name of its own placed after the rows: when the rows
  // come back into the store, its objects and texts follow them as loaded.
  {
    cktfix::Drawing& d = drawing("abutting rows, a second strap, a named cell placed last");
    d.Add("PAD", 1, 0, 0, 10, 10).Box(7, 0, 0, 10, 10).Text(11, 5, 5, "1 P").Text(10, 3, 3, "PADNET");
    cktfix::Cell& t = d.Get("TOP");
    t.Inst("PAD", 0, 600, 600);
    t.r = 610, t.t = 610;
  }
  // A box of TOP on an output inside row 2 with no name: the virtual
  // number nearest zero of the box's and the row's, the box's here.
  top("abutting rows, the main cell on an output unnamed").Box(7, 142, 170, 148, 190);
  // A tap cell placed after the inverters, its via on the second one's
  // output: the output's number is the kept-out inverter's, made first.
  {
    cktfix::Drawing& d = drawing("abutting inverters in the main cell, a later cell on an output");
    d.Get("TOP").name = "STRAPS";
    d.Add("TAP", 1, 0, 0, 4, 40).Box(8, 0, 0, 4, 4).Box(9, 0, 0, 4, 40).Text(11, 2, 38, "1 T");
    cktfix::Cell& line = d.Add("TOP", 4, -15, -12, 3 * 60 - 15, 70);
    for (int c = 0; c < 3; c++) line.Inst("INVR", 0, c * 60L, 0);
    line.Inst("TAP", 0, 60 + 20, 30);
    line.Text(10, -12, 50, "VDD").Text(10, -12, -10, "GND");
  }
  // Inverters of TOP abutting one another but not the first: their rails
  // join ghost to ghost alone, unnamed, and are left to the relaxation.
  {
    cktfix::Drawing& d = drawing("abutting inverters apart from the first, unnamed");
    d.Get("TOP").name = "STRAPS";
    cktfix::Cell& line = d.Add("TOP", 4, -15, -12, 8 * 60 - 15, 52);
    line.Inst("INVR", 0, 0, 0);
    for (int c = 4; c < 8; c++) line.Inst("INVR", 0, c * 60L, 0);
  }
  // TOP abutting the inverters itself, its names on the first one's rails:
  // every later one meets its neighbours (joined ghost to ghost) and the
  // rails take their names through the chain. With a pin of one inverter
  // on its neighbour's metal alone, the pin is looked for among every
  // placement there, in the order of loading.
  for (int pin = 0; pin < 2; pin++) {
    cktfix::Drawing& d = drawing(pin ? "abutting inverters in the main cell, a pin on a neighbour"
                                     : "abutting inverters in the main cell, both rails named");
    cktfix::Cell& old = d.Get("TOP");
    old.name = "STRAPS";
    cktfix::Cell& line = d.Add("TOP", 4, -15, -12, 6 * 60 - 15, 52);
    for (int c = 0; c < 6; c++) line.Inst("INVR", 0, c * 60L, 0);
    line.Text(10, -12, 50, "VDD").Text(10, -12, -10, "GND");
    if (pin) d.Get("INVR").Text(11, 46, 50, "5 EDGE");
  }
  // Rows on each other's rails with one via a shared rail: each mirrored
  // row's VDD rail, and each even row's GND rail above the first, is named
  // only through the neighbour it shares the rail with (rows lying alike
  // join alike).
  {
    cktfix::Cell& t = top("chained rows on each other's rails, a via a shared rail");
    t.body.clear();
    t.nb = t.np = t.nc = 0;
    long mid = 4 * 60 + 35;
    for (int r = 0; r < 8; r++) {
      long at = r / 2 * 120L + (r % 2 ? 100 : 0);
      t.Inst("ROW", r % 2 ? 4 : 0, 0, at);
      if (r % 2) t.Box(8, mid, at + 8, mid + 5, at + 12);
      else t.Box(8, -15, at + 48, -10, at + 52);
    }
    t.Box(8, mid, -12, mid + 5, -8);
    t.Box(9, -15, -40, -10, t.t).Box(9, mid, -40, mid + 5, t.t);
    t.Text(10, -12, -30, "VDD").Text(10, mid + 2, -30, "GND");
  }
  int32_t seeded = 0, ghosted = 0;
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    ASSERT_TRUE(k.d.Write(dir.path));
    seeded += ExpectSame(dir.path, k.keys, &ghosted);
    if (k.keys == kFull) {
      for (const auto* keys : {&kPlain, &kTrack}) {
        SCOPED_TRACE(keys == &kPlain ? "plain" : "tracking script");
        int32_t kept = 0;
        ExpectSame(dir.path, *keys, &kept);
        ghosted += kept;
        if (k.kept >= 0) {
          EXPECT_EQ(kept, k.kept);
        }
      }
    }
  }
  EXPECT_GT(seeded, 0);
  EXPECT_GT(ghosted, 0);
  const char* src = getenv("QUIL_SOURCE");
  std::string root = std::string(src ? src : "../..");
  for (const char* cell : {"TOP", "INV"}) {
    SCOPED_TRACE(cell);
    ExpectSame(root + "/samples/demo/", {std::string("cfn=") + cell, "ald=Y"});
  }
  ExpectSame(root + "/tests/fixtures/circuit/netlist/", {"ald=Y"});
}

// Rows whose rails TOP leaves unnamed: every pin of a row is a virtual
// node, and past the table of condensed numbers (120 x 120 inverters make
// more than it holds) the numbers kept are the ones first made.
TEST(CktSeed, UnnamedRowsNumberAlikeWithPlacementsKeptOut) {
  for (int n : {7, 120}) {
    SCOPED_TRACE(n);
    cktfix::Drawing d;
    cktfix::AddInverter(d);
    cktfix::Cell& row = d.Add("ROW", 3, -10, -12, n * 60, 52);
    for (int c = 0; c < n; c++) row.Inst("INV", 0, c * 60L, 0);
    row.Box(7, -10, 48, n * 60L, 52).Box(7, -10, -12, n * 60L, -8);
    row.Text(11, -5, 50, "1 VDD").Text(11, -5, -10, "2 GND");
    cktfix::Cell& top = d.Add("TOP", 4, -10, -12, n * 60, n * 80);
    for (int r = 0; r < n; r++) top.Inst("ROW", r % 3 ? 0 : 4, 0, r * 80L + (r % 3 ? 0 : 40));
    TempDir dir;
    ASSERT_TRUE(d.Write(dir.path));
    Outputs off = Compile(dir.path, 1, 0, n < 100 ? kTrack : kPlain);
    Outputs on = Compile(dir.path, 1, 1, n < 100 ? kTrack : kPlain);
    EXPECT_GT(on.ghosted, 0);
    EXPECT_EQ(on.errors, off.errors);
    EXPECT_EQ(on.cir, off.cir);
    EXPECT_EQ(on.nod, off.nod);
    EXPECT_EQ(on.log, off.log);
    EXPECT_EQ(on.messages, off.messages);
    EXPECT_EQ(on.track, off.track);
  }
}

// A state as a front end makes it, nothing chosen: the compile takes the
// shipped engine (groups, placements kept out of the store), not the
// reference walks a tool left them to when it forgot to choose.
TEST(CktSeed, AFreshStateTakesTheShippedEngine) {
  TempDir dir;
  ASSERT_TRUE(cktfix::InverterStrappedRows(4).Write(dir.path));
  HostRecord& rec = HostRecordInstall();
  rec.answers.assign(100, HOST_IDNO);
  std::unique_ptr<CktState> own(new CktState());
  CktState& st = *own;
  CktRunReset(st);
  StoreReset(st);
  SetupDefaults(st);
  ScanReset(st);
  NodesReset(st);
  CompileReset(st);
  snprintf(st.store->folder, sizeof st.store->folder, "%s", dir.path.c_str());
  ASSERT_EQ(CrfRead(st), 0);
  StandardTrace(st);
  for (std::string k : kPlain) {
    std::vector<char> line(k.begin(), k.end());
    line.push_back(0);
    UsfReadLine(st, line.data());
  }
  for (int g = 0; g < CKT_GROUPS; g++) SetupApply(st, g, 0);
  int32_t seeded = SeededCells(st), ghosted = GhostedPlacements(st);
  int ok = CompileRun(st);
  CompileFinish(st, ok, 1);
  EXPECT_TRUE(ok);
  EXPECT_GT(SeededCells(st), seeded);
  EXPECT_GT(GhostedPlacements(st), ghosted);
  StoreFreeAll(st);
  HostRecordRemove();
}

// A random hierarchy: two devices, a global symbol, a block cell placing
// them turned and overlapping with its own wiring, and TOP placing blocks
// turned, overlapping and abutting, with rails, node texts (some naming
// one net twice or two nets at once), contacts stacked on vias with no
// metal between, and now and then an outlined block.
cktfix::Drawing RandomHierarchy(std::mt19937& rng) {
  auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
  cktfix::Drawing d;
  cktfix::AddTransistor(d, "NMOS");
  cktfix::AddTransistor(d, "PMOS");
  d.Add("GSYM", 1, -2, -2, 2, 2).Box(7, -2, -2, 2, 2).Text(10, 0, 0, "VDD");
  int layers[] = {2, 5, 6, 7, 8, 9};
  cktfix::Cell& blk = d.Add("BLK", 2, -40, -40, 80, 80);
  int devices = 2 + pick(3);
  for (int i = 0; i < devices; i++)
    blk.Inst(pick(2) ? "NMOS" : "PMOS", pick(8), pick(5) * 15 - 10, pick(5) * 15 - 10);
  for (int i = 0, n = 2 + pick(5); i < n; i++) {
    int x = pick(60) - 20, y = pick(60) - 20;
    blk.Box(layers[pick(6)], x, y, x + 2 + pick(30), y + 2 + pick(30));
  }
  if (pick(2)) blk.Path(7, 4, {{-30, 0}, {0, 0}, {0, 40}});
  for (int i = 1, n = 1 + pick(3); i <= n; i++) {
    char text[24];
    snprintf(text, sizeof text, "%d P%d", i, i);
    blk.Text(11, pick(60) - 20, pick(60) - 20, text);
  }
  if (pick(2)) blk.Text(10, pick(40), pick(40), pick(2) ? "A" : "a");
  cktfix::Cell& top = d.Add("TOP", 3, -200, -200, 400, 400);
  int blocks = 3 + pick(6);
  for (int i = 0; i < blocks; i++) {
    // On a pitch near the block's size (some overlap, some abut) or wider
    // (some stand apart).
    const int pitch[] = {40, 60, 80, 130};
    top.Inst("BLK", pick(8), pick(5) * pitch[pick(4)], pick(4) * pitch[pick(4)], pick(9) == 0);
  }
  if (pick(2)) top.Inst("GSYM", 0, pick(10) * 10, pick(10) * 10);
  for (int i = 0, n = pick(4); i < n; i++) {
    int y = pick(300) - 50;
    top.Box(7, -100, y, 350, y + 4 + pick(6));
  }
  for (int i = 0, n = pick(4); i < n; i++) {
    int x = pick(300) - 50, y = pick(300) - 50;
    top.Box(6, x, y, x + 6, y + 6).Box(8, x + 2, y + 2, x + 8, y + 8);  // joined by insulators alone
  }
  const char* names[] = {"A", "B", "A", "OUT", "out"};
  for (int i = 0, n = pick(4); i < n; i++) top.Text(10, pick(300) - 50, pick(300) - 50, names[pick(5)]);
  return d;
}

TEST(CktSeed, RandomHierarchiesCompileAlikeEitherWay) {
  const char* env = getenv("CKT_SEED_RUNS");
  int runs = env ? atoi(env) : 12;
  std::mt19937 rng(20261211);
  int32_t seeded = 0, ghosted = 0;
  for (int r = 0; r < runs; r++) {
    SCOPED_TRACE("drawing " + std::to_string(r));
    cktfix::Drawing d = RandomHierarchy(rng);
    TempDir dir;
    ASSERT_TRUE(d.Write(dir.path));
    std::vector<std::string> keys = kFull;
    switch (r % 4) {
      case 1: keys.push_back("smsh0=PMOS"); break;
      case 2: keys = {"cfn=TOP", "ald=N", "cld=1", "wnf=Y"}; break;
      case 3: keys.push_back("otl=Y"); break;
    }
    seeded += ExpectSame(dir.path, keys);
    if (r % 2 == 0) {
      SCOPED_TRACE("plain");
      ExpectSame(dir.path, r % 4 ? kPlain : kTrack, &ghosted);
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(seeded, 0);
  EXPECT_GT(ghosted, 0);
}

}  // namespace
