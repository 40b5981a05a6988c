/*
 * Serves a drawing held in memory to the checking walk through the cell source callbacks.
 * DrcMemAddCell and DrcMemReadTlc fill cells with boxes, paths and placements from text records.
 * DrcMemFinish must run after the last read to work out ranks, extents and the layer masks.
 * DrcMemSource then fills `d.src`. The walk first calls ReadObjects or ReadInstances for a cell,
 * which sets `loaded` or a level's bank, and then reads records by 1-based index from that state.
 * LaneSource gives each further lane its own DrcMemLane with its own loaded cell, banks and name
 * table over the same cells.
 */
#include "drc_memsrc.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "namecheck.h"
#include "orient.h"

namespace {

// A null name gives the empty string; cell names are stored and compared in upper case.
std::string Upper(const char* s) {
  std::string u(s ? s : "");
  for (char& c : u) c = (char)std::toupper((unsigned char)c);
  return u;
}

// Strips only spaces and tabs at the front but any byte up to a space at the end, so "\t<B> \r"
// gives "<B>".
std::string Clean(const std::string& line) {
  size_t a = 0, b = line.size();
  while (a < b && (line[a] == ' ' || line[a] == '\t')) ++a;
  while (b > a && (unsigned char)line[b - 1] <= ' ') --b;
  return line.substr(a, b - a);
}

DrcMemDrawing& D(void* ctx) { return *static_cast<DrcMemDrawing*>(ctx); }

// The index is 1-based, and out is zeroed first, so an index outside 1..cells gives 1 with an
// all-zero record. The name is cut to leave room for its terminator.
int CellInfo(void* ctx, int index, DrcCellInfo* out) {
  DrcMemDrawing& d = D(ctx);
  std::memset(out, 0, sizeof *out);
  if (index < 1 || index > (int)d.cells.size()) return 1;
  const DrcMemCell& c = d.cells[index - 1];
  size_t n = std::min(c.name.size(), sizeof out->name - 1);  // asked at every placement: no formatting
  std::memcpy(out->name, c.name.data(), n);
  out->name[n] = 0;
  out->rank = c.rank;
  out->l = c.l;
  out->b = c.b;
  out->r = c.r;
  out->t = c.t;
  out->nInst = (int32_t)c.insts.size();
  return 0;
}

// The cell of a placement: the walk reads a bank of placements at every
// visit of its cell, each placed cell's name looked up again.
int InstCell(const DrcMemDrawing& d, const DrcMemInst& in) {
  // The remembered index is used only while the cell there still bears the name. Otherwise it is
  // looked up again and written back through `in.found`.
  if (in.found < 1 || in.found > (int)d.cells.size() || d.cells[in.found - 1].name != in.cell)
    in.found = DrcMemFind(d, in.cell.c_str());
  return in.found;
}

// An unknown name leaves `loaded` at 0, so the counts read 0 and the result is 1; `reads` counts
// every call, found or not.
int ReadObjects(void* ctx, const char* cell) {
  DrcMemDrawing& d = D(ctx);
  // The walk reads the objects of the cell it names from CellInfo, as kept.
  if (!(d.loaded >= 1 && d.loaded <= (int)d.cells.size() && d.cells[d.loaded - 1].name == cell))
    d.loaded = DrcMemFind(d, cell);
  d.reads++;
  return d.loaded ? 0 : 1;
}

int32_t BoxCount(void* ctx) {
  DrcMemDrawing& d = D(ctx);
  return d.loaded ? (int32_t)d.cells[d.loaded - 1].boxes.size() : 0;
}

// The index is 1-based, with no check: it needs a successful ReadObjects and i in 1..BoxCount.
void Box(void* ctx, int32_t i, DrcBoxRec* out) {
  DrcMemDrawing& d = D(ctx);
  *out = d.cells[d.loaded - 1].boxes[i - 1];
}

int32_t PathCount(void* ctx) {
  DrcMemDrawing& d = D(ctx);
  return d.loaded ? (int32_t)d.cells[d.loaded - 1].paths.size() : 0;
}

void Path(void* ctx, int32_t i, DrcPathRec* out) {
  DrcMemDrawing& d = D(ctx);
  const DrcMemPath& p = d.cells[d.loaded - 1].paths[i - 1];
  out->word0 = p.word0;
  out->width = p.width;
  out->nv = (int32_t)(p.xy.size() / 2);
  out->xy = p.xy.data();
}

// Clears this level's bank and every deeper one, so reading a level throws away what was read
// below it. Each entry packs the cell index in the low bits and the orientation in bits 17..19.
// For example, cell 5 with orientation 3 gives 5 | 3 << 17 = 393221. A placed cell that is not in
// the table gets index 0.
int ReadInstances(void* ctx, const char* cell, int level) {
  DrcMemDrawing& d = D(ctx);
  if (level < 0 || level >= DRC_LEVELS) return 1;
  for (int l = level; l < DRC_LEVELS; ++l) d.bank[l].clear();
  int c = DrcMemFind(d, cell);
  if (!c) return 1;
  for (const DrcMemInst& in : d.cells[c - 1].insts) {
    int idx = InstCell(d, in);
    d.bank[level].push_back({(uint32_t)idx | ((uint32_t)(in.orient & 7) << 17), in.x, in.y});
  }
  return 0;
}

int32_t InstCount(void* ctx, int level) { return (int32_t)D(ctx).bank[level].size(); }

void Inst(void* ctx, int level, int32_t i, DrcInstRec* out) { *out = D(ctx).bank[level][i - 1]; }

// The cells are held whole: what a read gave stays until the drawing changes.
int Kept(void* ctx, int level) { return level >= 0 || D(ctx).loaded != 0; }

// Gives 8 words (512 layer bits) of the cell, either its own layers or those with everything below
// it. The result is null before LayersFind has run or once a read or added cell has cleared the
// masks.
const uint64_t* CellLayers(void* ctx, int cell, int own) {
  const DrcMemDrawing& d = D(ctx);
  if (cell < 1 || cell > (int)d.cells.size() || d.layerMasks.size() != 16 * d.cells.size()) return nullptr;
  return &d.layerMasks[16 * (size_t)(cell - 1) + (own ? 0 : 8)];
}

// Every cell's own layers, then each cell's with those below it, lowest
// ranks first. A cell the walk would stop at or report (a name it refuses, a
// placement of a cell not in the table or one that does not fall in rank, as
// in a cycle) counts as holding every layer, so that no walk passes it by.
void LayersFind(DrcMemDrawing& d) {
  // Each cell has 16 words: words 0..7 hold its own layers and words 8..15 add the layers of the
  // cells below it.
  const size_t n = d.cells.size();
  d.layerMasks.assign(16 * n, 0);
  // Only the low 9 bits of the layer count: bits 6..8 pick the word and bits 0..5 the bit, e.g.
  // layer 130 sets bit 2 of word 2.
  auto mark = [](uint64_t* m, int layer) { m[(layer & 0x1ff) >> 6] |= 1ull << (layer & 63); };
  for (size_t i = 0; i < n; ++i) {
    const DrcMemCell& c = d.cells[i];
    uint64_t* own = &d.layerMasks[16 * i];
    if (!CellNameValid(c.name.c_str())) {
      for (int j = 0; j < 8; ++j) own[j] = ~0ull;
    }
    for (const DrcBoxRec& b : c.boxes) mark(own, b.layer);
    for (const DrcMemPath& p : c.paths) mark(own, (int)p.word0);
    for (int j = 0; j < 8; ++j) own[8 + j] = own[j];
  }
  // A placed cell that falls in rank is handled in an earlier round, so its full mask is complete
  // before it is merged into its parent.
  for (int rank = 1; rank <= 24; ++rank)
    for (size_t i = 0; i < n; ++i) {
      const DrcMemCell& c = d.cells[i];
      if (c.rank != rank) continue;
      uint64_t* all = &d.layerMasks[16 * i + 8];
      for (const DrcMemInst& in : c.insts) {
        int k = DrcMemFind(d, in.cell.c_str());
        const uint64_t* below = k ? &d.layerMasks[16 * (size_t)(k - 1) + 8] : nullptr;
        // A placement counts as falling only when its cell is found and has a lower rank; any
        // other placement sets every bit.
        bool falls = k && d.cells[k - 1].rank > 0 && d.cells[k - 1].rank < c.rank;
        for (int j = 0; j < 8; ++j) all[j] |= falls ? below[j] : ~0ull;
      }
    }
}

}  // namespace

namespace {

DrcMemLane& L(void* ctx) { return *static_cast<DrcMemLane*>(ctx); }

// Tries the name as given, then in upper case, in the lane's own table; unlike DrcMemFind, it
// writes nothing into the drawing.
int LaneFind(const DrcMemLane& v, const char* name) {
  auto at = v.names.find(name);
  if (at == v.names.end()) at = v.names.find(Upper(name));
  return at == v.names.end() ? 0 : at->second;
}

int LaneCellInfo(void* ctx, int index, DrcCellInfo* out) {
  return CellInfo(const_cast<DrcMemDrawing*>(L(ctx).d), index, out);
}

// Same as ReadObjects on the lane's state, without counting `reads`.
int LaneReadObjects(void* ctx, const char* cell) {
  DrcMemLane& v = L(ctx);
  const auto& cells = v.d->cells;
  if (!(v.loaded >= 1 && v.loaded <= (int)cells.size() && cells[v.loaded - 1].name == cell))
    v.loaded = LaneFind(v, cell);
  return v.loaded ? 0 : 1;
}

int32_t LaneBoxCount(void* ctx) {
  DrcMemLane& v = L(ctx);
  return v.loaded ? (int32_t)v.d->cells[v.loaded - 1].boxes.size() : 0;
}

void LaneBox(void* ctx, int32_t i, DrcBoxRec* out) {
  DrcMemLane& v = L(ctx);
  *out = v.d->cells[v.loaded - 1].boxes[i - 1];
}

int32_t LanePathCount(void* ctx) {
  DrcMemLane& v = L(ctx);
  return v.loaded ? (int32_t)v.d->cells[v.loaded - 1].paths.size() : 0;
}

void LanePath(void* ctx, int32_t i, DrcPathRec* out) {
  DrcMemLane& v = L(ctx);
  const DrcMemPath& p = v.d->cells[v.loaded - 1].paths[i - 1];
  out->word0 = p.word0;
  out->width = p.width;
  out->nv = (int32_t)(p.xy.size() / 2);
  out->xy = p.xy.data();
}

// Each placement's cell is looked up by name in the lane table, not through the `found` field that
// InstCell writes.
int LaneReadInstances(void* ctx, const char* cell, int level) {
  DrcMemLane& v = L(ctx);
  if (level < 0 || level >= DRC_LEVELS) return 1;
  for (int l = level; l < DRC_LEVELS; ++l) v.bank[l].clear();
  int c = LaneFind(v, cell);
  if (!c) return 1;
  for (const DrcMemInst& in : v.d->cells[c - 1].insts)
    v.bank[level].push_back({(uint32_t)LaneFind(v, in.cell.c_str()) | ((uint32_t)(in.orient & 7) << 17), in.x, in.y});
  return 0;
}

int32_t LaneInstCount(void* ctx, int level) { return (int32_t)L(ctx).bank[level].size(); }

void LaneInst(void* ctx, int level, int32_t i, DrcInstRec* out) { *out = L(ctx).bank[level][i - 1]; }

int LaneKept(void* ctx, int level) { return level >= 0 || L(ctx).loaded != 0; }

const uint64_t* LaneCellLayers(void* ctx, int cell, int own) {
  return CellLayers(const_cast<DrcMemDrawing*>(L(ctx).d), cell, own);
}

// Accepts lanes 1..64 and creates lane objects up to the one asked for. Every call forgets that
// lane's loaded cell and banks.
const DrcCellSource* LaneSource(void* ctx, int lane) {
  DrcMemDrawing& d = D(ctx);
  if (lane < 1 || lane > 64) return nullptr;
  while ((int)d.lanes.size() < lane) d.lanes.push_back(std::make_unique<DrcMemLane>());
  DrcMemLane& v = *d.lanes[(size_t)lane - 1];
  // Cells are only ever added behind the others, a name's first cell
  // staying first: the names change only where the count did.
  v.loaded = 0;
  for (auto& b : v.bank) b.clear();
  if (v.d != &d || v.names.size() > d.cells.size() || v.cellsNamed != d.cells.size()) {
    v.d = &d;
    v.names.clear();
    // emplace keeps the first index of a name that two cells share.
    for (size_t i = 0; i < d.cells.size(); ++i) v.names.emplace(d.cells[i].name, (int)i + 1);
    v.cellsNamed = d.cells.size();
  }
  DrcCellSource& s = v.src;
  s.ctx = &v;
  s.cellInfo = LaneCellInfo;
  s.readObjects = LaneReadObjects;
  s.boxCount = LaneBoxCount;
  s.box = LaneBox;
  s.pathCount = LanePathCount;
  s.path = LanePath;
  s.readInstances = LaneReadInstances;
  s.instCount = LaneInstCount;
  s.inst = LaneInst;
  s.kept = LaneKept;
  s.cellLayers = LaneCellLayers;
  return &s;
}

}  // namespace

// Returns the 1-based index of the first cell with the upper-cased name, or 0. The memo is checked
// against the current cell's name before it is trusted; on a miss a linear scan refills it.
int DrcMemFind(const DrcMemDrawing& d, const char* name) {
  std::string u = Upper(name);
  auto at = d.found.find(u);
  if (at != d.found.end() && at->second <= (int)d.cells.size() && d.cells[at->second - 1].name == u) return at->second;
  for (size_t i = 0; i < d.cells.size(); ++i)
    if (d.cells[i].name == u) {
      d.found[u] = (int)i + 1;
      return (int)i + 1;
    }
  return 0;
}

// An existing name reuses its slot, emptied. New cells start at rank 1 with extent (0,0)-(1,1),
// and the layer masks are dropped until DrcMemFinish runs again.
int DrcMemAddCell(DrcMemDrawing& d, const char* name) {
  int i = DrcMemFind(d, name);
  if (!i) {
    d.cells.push_back(DrcMemCell());
    i = (int)d.cells.size();
  }
  d.layerMasks.clear();
  DrcMemCell& c = d.cells[i - 1];
  c = DrcMemCell();
  c.name = Upper(name);
  c.rank = 1;
  c.l = c.b = 0;
  c.r = c.t = 1;
  return i;
}

// A record is a marker line, "<B>"/"=B", "<P>"/"=P" or "<C>"/"=C", followed by its values. Other
// lines are skipped. The cell index is 1-based and is not checked. A short or malformed record
// returns 1, and the records before it stay in the cell.
int DrcMemReadTlc(DrcMemDrawing& d, int cell, const char* text) {
  d.layerMasks.clear();
  std::istringstream in(text);
  std::string line;
  DrcMemCell& c = d.cells[cell - 1];
  auto next = [&](std::string& out) {
    if (!std::getline(in, out)) return false;
    out = Clean(out);
    return true;
  };
  while (next(line)) {
    if (line == "<B>" || line == "=B") {
      std::string v;
      DrcBoxRec b;
      if (!next(v) || std::sscanf(v.c_str(), "%d %d %d %d %d", &b.layer, &b.l, &b.b, &b.r, &b.t) != 5) return 1;
      // Corners are ordered so that l <= r and b <= t.
      if (b.l > b.r) std::swap(b.l, b.r);
      if (b.b > b.t) std::swap(b.b, b.t);
      c.boxes.push_back(b);
    } else if (line == "<P>" || line == "=P") {
      std::string v;
      int layer, width, nv;
      if (!next(v) || std::sscanf(v.c_str(), "%d %d %d", &layer, &width, &nv) != 3) return 1;
      if (nv < 1 || nv > DRC_MAXV) return 1;
      DrcMemPath p;
      p.word0 = (uint32_t)layer & 0x1ff;
      p.width = width;
      // The 2 nv coordinates may run over any number of lines; extra numbers on the last line are
      // dropped.
      while ((int)p.xy.size() < 2 * nv) {
        if (!next(v)) return 1;
        std::istringstream nums(v);
        long long k;
        while ((int)p.xy.size() < 2 * nv && nums >> k) p.xy.push_back((int32_t)k);
      }
      c.paths.push_back(p);
    } else if (line == "<C>" || line == "=C") {
      std::string name, v;
      int o, x, y, outline = 0;
      // The fourth value may be left out; it is read but not kept. The placed name is cut to 32
      // characters.
      if (!next(name) || !next(v) || std::sscanf(v.c_str(), "%d %d %d %d", &o, &x, &y, &outline) < 3) return 1;
      c.insts.push_back({Upper(name.substr(0, 32).c_str()), o & 7, x, y});
    }
  }
  return 0;
}

void DrcMemFinish(DrcMemDrawing& d) {
  // Ranks: 1 for leaves, else one above the highest child (at most 24).
  for (int pass = 0; pass < DRC_LEVELS + 1; ++pass)
    for (DrcMemCell& c : d.cells) {
      int r = 1;
      for (const DrcMemInst& in : c.insts) {
        int k = DrcMemFind(d, in.cell.c_str());
        if (k) r = std::max(r, d.cells[k - 1].rank + 1);
      }
      c.rank = std::min(r, 24);
    }
  // Extents, lowest ranks first.
  for (int rank = 1; rank <= 24; ++rank)
    for (DrcMemCell& c : d.cells) {
      if (c.rank != rank) continue;
      int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
      auto add = [&](int64_t x, int64_t y) {
        l = std::min(l, x);
        r = std::max(r, x);
        b = std::min(b, y);
        t = std::max(t, y);
      };
      for (const DrcBoxRec& bx : c.boxes) {
        add(bx.l, bx.b);
        add(bx.r, bx.t);
      }
      for (const DrcMemPath& p : c.paths) {
        // Each vertex is padded by the magnitude of the width on every side.
        int64_t m = p.width < 0 ? -(int64_t)p.width : p.width;
        for (size_t i = 0; i + 1 < p.xy.size(); i += 2) {
          add(p.xy[i] - m, p.xy[i + 1] - m);
          add(p.xy[i] + m, p.xy[i + 1] + m);
        }
      }
      for (const DrcMemInst& in : c.insts) {
        int k = DrcMemFind(d, in.cell.c_str());
        if (!k) continue;
        const DrcMemCell& s = d.cells[k - 1];
        int64_t e[4];
        OrientExtent(in.orient, s.l, s.b, s.r, s.t, in.x, in.y, e);
        add(e[0], e[1]);
        add(e[2], e[3]);
      }
      // A cell with nothing in it gets the same (0,0)-(1,1) extent that DrcMemAddCell gives.
      if (l > r) {
        l = b = 0;
        r = t = 1;
      }
      c.l = (int32_t)l;
      c.b = (int32_t)b;
      c.r = (int32_t)r;
      c.t = (int32_t)t;
    }
  LayersFind(d);
}

// Call this after DrcMemFinish and before handing `d.src` to the walk; it also forgets any loaded
// cell.
void DrcMemSource(DrcMemDrawing& d) {
  d.loaded = 0;
  d.src.ctx = &d;
  d.src.cellInfo = CellInfo;
  d.src.readObjects = ReadObjects;
  d.src.boxCount = BoxCount;
  d.src.box = Box;
  d.src.pathCount = PathCount;
  d.src.path = Path;
  d.src.readInstances = ReadInstances;
  d.src.instCount = InstCount;
  d.src.inst = Inst;
  d.src.kept = Kept;
  d.src.cellLayers = CellLayers;
  d.src.laneSource = LaneSource;
}
