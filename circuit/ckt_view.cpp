// The view of the placements kept out of the store (ckt_ghosts.cpp) that
// the readers ask: the objects at a point or at a pin, the numbers a
// placement's objects took, the order the objects were loaded in, and the
// virtual and real numbers the placements' groups hold through the
// numbering, condensing and same names. With no placement kept out each
// answer is the store's own.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "ckt_trace_state.h"

namespace ckt {

namespace {
// Answers questions about placements kept out of the store (ghosts whose block is below 0) by
// mapping them onto stored data: a point is moved back by the ghost's dx, dy into its source
// block, whose object ranges stand for the ghost's objects. LiteralOrderWalk gives the loading
// order, interleaving store runs with ghosts by their before field, and ViewVirtualNumbers,
// ViewLoadOrder and ViewObjectRuns all build on it. GhostCondensedNumber, GhostFinal on negative
// numbers, GhostObjectNumbers and ViewGroupNumbers read seed.rank, so GhostRankBuild (or
// ViewCondensed) must run first; it copies each ghost's bases as they stand at that moment.
// GhostAt and ViewAtSharedPin build their point grids on first use and keep them.
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k) { return RawOf(sd, g, k, g.boxBase, g.pathBase); }
}  // namespace

// Rebuilds seed.rank from nothing. It takes the sorted store magnitudes and then, for each
// kept-out ghost in order, that ghost's bases, running totals of its box and path codes, and a
// pointer to its codes rather than a copy.
void GhostRankBuild(CktState& st, std::vector<int64_t>&& stored) {
  Seed& sd = st.trace->seed;
  Seed::Rank& r = sd.rank;
  r = Seed::Rank();
  r.stored = std::move(stored);
  for (const CktGhost& g : sd.ghosts) {
    if (g.block >= 0) continue;
    const Seed::Codes& c = CodesOf(sd, g);
    r.boxBase.push_back(g.boxBase);
    r.pathBase.push_back(g.pathBase);
    // These are prefix sums: ghosts with 3 and 2 box codes give boxTo [3, 5], so boxTo[k] counts
    // the codes of ghosts 0..k.
    r.boxTo.push_back((r.boxTo.empty() ? 0 : r.boxTo.back()) + (int64_t)c.box.size());
    r.pathTo.push_back((r.pathTo.empty() ? 0 : r.pathTo.back()) + (int64_t)c.path.size());
    r.codes.push_back(&c);
  }
}

// Counts ghost magnitudes strictly below m, boxes and paths together. It relies on the bases
// ascending from ghost to ghost and the codes ascending within each ghost.
int64_t GhostsBelow(CktState& st, int64_t m) {
  const Seed::Rank& r = st.trace->seed.rank;
  int64_t n = 0;
  // The ghosts' boxes were numbered in their order, each run after the
  // last: those whose run starts below m lie wholly below it but the last.
  for (int part = 0; part < 2; part++) {
    const std::vector<int64_t>& base = part ? r.pathBase : r.boxBase;
    const std::vector<int64_t>& to = part ? r.pathTo : r.boxTo;
    size_t k = (size_t)(std::lower_bound(base.begin(), base.end(), m) - base.begin());  // base < m
    if (k == 0) continue;
    n += k >= 2 ? to[k - 2] : 0;
    const std::vector<int32_t>& codes = part ? r.codes[k - 1]->path : r.codes[k - 1]->box;
    // Example: boxBase [10, 20], code counts 3 and 2, second ghost's codes [1, 2], m = 22. Then k
    // = 2, to[0] adds 3, and the lower bound of 2 in [1, 2] adds 1, for a total of 4.
    n += std::lower_bound(codes.begin(), codes.end(), m - base[k - 1]) - codes.begin();
  }
  return n;
}

namespace {
// The place of a magnitude among all virtual numbers left, from 1.
int64_t CondensedRank(CktState& st, int64_t m) {
  const Seed::Rank& r = st.trace->seed.rank;
  // Adds the stored magnitudes below m to the ghost magnitudes below m, plus one. r.stored must be
  // ascending for the binary search to be correct.
  return (std::lower_bound(r.stored.begin(), r.stored.end(), m) - r.stored.begin()) + GhostsBelow(st, m) + 1;
}
}  // namespace

int32_t GhostCondensedNumber(CktState& st, int64_t m) {
  int64_t rank = CondensedRank(st, m);
  // A rank past CKT_MAX_VIRTUAL gives 0, which GhostFinal reads as "keep the raw number".
  return rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : 0;
}

// Fills boxes and paths with one entry per object of the ghost's source block. Each entry holds
// the number of the group that object belongs to; groups are indexed by template code.
void GhostObjectNumbers(CktState& st, const CktGhost& g, std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  const SeedBlock& b = sd.blocks[(size_t)g.src];
  const Seed::Codes& c = CodesOf(sd, g);
  const auto& reals = RealsOf(sd, g);
  // A ghost's virtual numbers were made one after another from its bases,
  // none of the store's among them: in condensing they follow on from the
  // first of each run.
  int64_t boxRank = c.box.empty() ? 0 : CondensedRank(st, (int64_t)g.boxBase + 1);
  int64_t pathRank = c.path.empty() ? 0 : CondensedRank(st, (int64_t)g.pathBase + 1);
  std::vector<int32_t> number(m.code.size(), 0);
  // Groups with a real number start with it and groups with neither a real number nor a code stay
  // 0. The exact branch overwrites every group, while the counted branch overwrites only groups
  // whose c.at is 0 or more.
  for (const auto& r : reals) number[(size_t)r.first] = r.second;
  // A number joined from the store may lie among the ghost's own.
  int exact = !JoinedOf(sd, g).empty();
  // Sends each group through GhostFinal on its own. This costs one rank search per group instead
  // of one per run.
  for (size_t k = 0; k < number.size() && exact; k++) number[k] = GhostFinal(st, RawOf(sd, g, (int32_t)k));
  for (size_t k = 0; k < number.size() && !exact; k++) {
    int32_t i = c.at[k];
    if (i < 0) continue;
    int isBox = m.code[k] > 0;
    // Example: boxBase 100, codes [1, 2, 5], first rank 7. Groups at i = 0, 1, 2 get -7, -8, -9; a
    // rank past CKT_MAX_VIRTUAL keeps the raw -(100 + code).
    int64_t rank = (isBox ? boxRank : pathRank) + i;
    int32_t raw = -((isBox ? g.boxBase : g.pathBase) + (isBox ? c.box : c.path)[(size_t)i]);
    number[k] = rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : raw;
  }
  int32_t nb = b.box1 - b.box0, np = b.path1 - b.path0;
  boxes.resize((size_t)nb);
  paths.resize((size_t)np);
  // m.group lists the group of each source object, boxes first and then paths, so the paths start
  // at index nb.
  for (int32_t i = 0; i < nb; i++) boxes[(size_t)i] = number[(size_t)m.group[(size_t)i]];
  for (int32_t i = 0; i < np; i++) paths[(size_t)i] = number[(size_t)m.group[(size_t)(nb + i)]];
}

// Gives the raw number of one ghost object, with rel counted from the source block's first box or
// first path. An index past the template's groups yields 0.
int32_t GhostRawNode(CktState& st, const CktGhost& g, int isPath, int32_t rel) {
  const Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  const SeedBlock& b = sd.blocks[(size_t)g.src];
  size_t i = (size_t)(isPath ? (b.box1 - b.box0) + rel : rel);
  if (i >= m.group.size()) return 0;
  return RawOf(sd, g, m.group[i]);
}

// Returns the index of a kept-out, untouched ghost whose extent holds (x, y), or -1 if none does.
// When several qualify, the first one listed in the cell wins.
int32_t GhostAt(CktState& st, int32_t x, int32_t y) {
  Seed& sd = st.trace->seed;
  if (sd.ghosts.empty()) return -1;
  // Maps v linearly onto 0..gridSide-1 over [lo, hi], clamped at both ends. With gridSide 3, lo 0
  // and hi 8, v = 5 gives 5*3/9 = 1.
  auto cellOf = [&](int64_t v, int64_t lo, int64_t hi) {
    int64_t c = (v - lo) * sd.gridSide / (hi - lo + 1);
    return (int)std::max<int64_t>(0, std::min<int64_t>(sd.gridSide - 1, c));
  };
  // Built while gridSide is 0 and then reused as is. The grid lists every ghost; block and touch
  // are checked only at query time.
  if (!sd.gridSide) {
    sd.gx0 = sd.gy0 = INT64_MAX;
    sd.gx1 = sd.gy1 = INT64_MIN;
    for (const CktGhost& g : sd.ghosts) {
      sd.gx0 = std::min(sd.gx0, g.l), sd.gy0 = std::min(sd.gy0, g.b);
      sd.gx1 = std::max(sd.gx1, g.r), sd.gy1 = std::max(sd.gy1, g.t);
    }
    int side = 1;
    while ((size_t)side * side < sd.ghosts.size() && side < 1024) side++;
    sd.gridSide = side;
    sd.gridHead.assign((size_t)side * side + 1, 0);
    // A two-pass counting sort. Pass 0 counts each cell's ghosts into gridHead[c+1], the prefix
    // sum turns those counts into starts, and pass 1 writes ghost indices so cell c owns
    // gridItem[gridHead[c], gridHead[c+1]). A ghost covering several cells is listed in each of
    // them.
    for (int pass = 0; pass < 2; pass++) {
      if (pass) {
        for (size_t c = 1; c < sd.gridHead.size(); c++) sd.gridHead[c] += sd.gridHead[c - 1];
        sd.gridItem.assign((size_t)sd.gridHead.back(), 0);
      }
      std::vector<int32_t> at(sd.gridHead);
      for (size_t k = 0; k < sd.ghosts.size(); k++) {
        const CktGhost& g = sd.ghosts[k];
        for (int cy = cellOf(g.b, sd.gy0, sd.gy1); cy <= cellOf(g.t, sd.gy0, sd.gy1); cy++)
          for (int cx = cellOf(g.l, sd.gx0, sd.gx1); cx <= cellOf(g.r, sd.gx0, sd.gx1); cx++) {
            size_t c = (size_t)cy * side + cx;
            if (!pass) sd.gridHead[c + 1]++;
            else sd.gridItem[(size_t)at[c]++] = (int32_t)k;
          }
      }
    }
  }
  // No ghost can hold a point outside the ghosts' joint bounding box.
  if (x < sd.gx0 || x > sd.gx1 || y < sd.gy0 || y > sd.gy1) return -1;
  size_t c = (size_t)cellOf(y, sd.gy0, sd.gy1) * sd.gridSide + cellOf(x, sd.gx0, sd.gx1);
  for (int32_t i = sd.gridHead[c]; i < sd.gridHead[c + 1]; i++) {
    const CktGhost& g = sd.ghosts[(size_t)sd.gridItem[(size_t)i]];
    if (g.block < 0 && !g.touch && g.l <= x && x <= g.r && g.b <= y && y <= g.t) return sd.gridItem[(size_t)i];
  }
  return -1;
}

namespace {
// The key of a ghost's object in ghostNode; GhostGroupsPrepare takes it apart.
uint64_t GhostObjectKey(size_t ghost, int isPath, int32_t rel) {
  // Packs the ghost index above bit 33, the path flag into bit 32 and rel into the low 32 bits. A
  // negative rel keeps its low 32 bits.
  return ((uint64_t)ghost << 33) | ((uint64_t)(isPath ? 1 : 0) << 32) | (uint32_t)rel;
}
}  // namespace

int32_t* GhostObjectNode(CktState& st, size_t ghost, int isPath, int32_t rel) {
  // operator[] adds a zero entry for an unseen key, so the returned slot is always writable.
  return &st.trace->seed.ghostNode[GhostObjectKey(ghost, isPath, rel)];
}

int32_t GhostObjectNodeAt(CktState& st, size_t ghost, int isPath, int32_t rel) {
  auto it = st.trace->seed.ghostNode.find(GhostObjectKey(ghost, isPath, rel));
  // Reads without adding an entry and gives 0 for an unseen key.
  return it == st.trace->seed.ghostNode.end() ? 0 : it->second;
}


// Nonnegative numbers are real and pass through unchanged. A negative number becomes its condensed
// virtual number, or stays raw when its rank is past the limit.
int32_t GhostFinal(CktState& st, int32_t raw) {
  if (raw >= 0) return raw;
  int32_t v = GhostCondensedNumber(st, -(int64_t)raw);
  return v ? v : raw;
}

// ---- the order of loading ----

void LiteralOrderWalk(CktState& st, int pass, const std::function<void(int32_t, int32_t)>& range,
                      const std::function<void(CktGhost&)>& ghost) {
  // Calls range(a, z) for half-open runs of store objects and ghost(g) for each kept-out ghost, in
  // loading order: boxes on pass 0, paths on pass 1. Ghosts whose before is k or less come ahead
  // of stored block k, ghosts that have a block emit that block's range instead, and a run may be
  // empty.
  std::vector<CktGhost>& ghosts = Ghosts(st);
  int32_t blocks = GhostStoredBlocks(st);
  int32_t end = (pass == 0 ? st.store->nb : st.store->np) + 1;
  if (blocks > 0) {
    int32_t b0, b1, p0, p1;
    SeedBlockRange(st, blocks - 1, &b0, &b1, &p0, &p1);
    // Example: a single stored block with boxes [4, 6) and a kept-out ghost with before 0 walk as
    // range(1,4), ghost, range(4,6), range(6,6).
    end = pass == 0 ? b1 : p1;  // ghosts copied in lie beyond
  }
  size_t gi = 0;
  auto ghostsUpTo = [&](int32_t k) {
    for (; gi < ghosts.size() && ghosts[gi].before <= k; gi++) {
      CktGhost& g = ghosts[gi];
      if (g.block < 0) {
        ghost(g);
        continue;
      }
      int32_t b0, b1, p0, p1;
      SeedBlockRange(st, g.block, &b0, &b1, &p0, &p1);
      if (pass == 0) range(b0, b1);
      else range(p0, p1);
    }
  };
  int32_t cursor = 1;
  for (int32_t k = 0; k < blocks; k++) {
    int32_t b0, b1, p0, p1;
    SeedBlockRange(st, k, &b0, &b1, &p0, &p1);
    int32_t from = pass == 0 ? b0 : p0, to = pass == 0 ? b1 : p1;
    range(cursor, from);
    ghostsUpTo(k);
    range(from, to);
    cursor = to;
  }
  range(cursor, end);
  ghostsUpTo(blocks);
}

// Adds every ghost's boxes and paths to the store's counts, whatever the ghost's block.
void ViewObjectCounts(CktState& st, int64_t* boxes, int64_t* paths) {
  *boxes = st.store->nb;
  *paths = st.store->np;
  for (const CktGhost& g : st.trace->seed.ghosts) *boxes += g.boxes, *paths += g.paths;
}

int ViewVirtualNumbers(CktState& st, int32_t* count, const std::function<void(int, int32_t, int32_t)>& number) {
  // Returns 0 and changes nothing when there are no ghosts. Otherwise it passes each store run to
  // number and gives each kept-out ghost a base from *count, which it advances by GhostNumbered's
  // count and does not reset between passes.
  if (st.trace->seed.ghosts.empty()) return 0;
  for (int pass = 0; pass < 2; pass++)
    LiteralOrderWalk(
        st, pass, [&](int32_t a, int32_t z) { number(pass, a, z); },
        [&](CktGhost& g) {
          int32_t boxes, paths;
          GhostNumbered(st, g, &boxes, &paths);
          if (pass == 0) g.boxBase = *count, *count += boxes;
          else g.pathBase = *count, *count += paths;
        });
  return 1;
}

// Per pass, records how far ghosts push the store's records. shift holds (run start, ghost records
// loaded ahead) in increasing start order, and ghostAt holds each ghost's first load position.
void ViewLoadOrder(CktState& st, CktLoadOrder& o) {
  const std::vector<CktGhost>& ghosts = st.trace->seed.ghosts;
  for (int pass = 0; pass < 2; pass++) {
    int64_t ahead = 0;  // ghosts' records before the next run
    o.ghostAt[pass].assign(ghosts.size(), 0);
    int32_t next = 1;   // the store record after the last run
    LiteralOrderWalk(
        st, pass,
        [&](int32_t a, int32_t b) {
          if (b > a) o.shift[pass].emplace_back(a, ahead);
          next = std::max(next, b);
        },
        [&](CktGhost& g) {
          // Example: range(1,4), then a ghost with 3 boxes, then range(4,6). This records shift
          // (1,0), loads the ghost at 4, and records shift (4,3), so store box 5 loads at 8.
          o.ghostAt[pass][(size_t)(&g - ghosts.data())] = next + ahead;
          ahead += pass ? g.paths : g.boxes;
        });
  }
}

int64_t ViewLoadedAt(const CktLoadOrder& o, int isPath, int32_t i) {
  const auto& runs = o.shift[isPath];
  // The upper bound with INT64_MAX finds the first run starting after i, so the run before it is
  // the last one starting at or before i. An i ahead of every run gets no shift, and paths add
  // kLoadedPaths.
  auto it = std::upper_bound(runs.begin(), runs.end(), std::make_pair(i, INT64_MAX));
  int64_t at = i + (it == runs.begin() ? 0 : std::prev(it)->second);
  return (isPath ? kLoadedPaths : 0) + at;
}

// ---- the numbers the placements' groups hold ----

int32_t ViewReals(CktState& st, const CktLoadOrder* o, const std::function<void(int64_t, int32_t&)>& f) {
  Seed& sd = st.trace->seed;
  int32_t n = 0;
  for (size_t gi = 0; gi < sd.ghostReal.size() && gi < sd.ghosts.size(); gi++) {
    const CktGhost& g = sd.ghosts[gi];
    if (g.block >= 0) continue;
    const Seed::Template& m = TemplateOf(sd, g);
    for (auto& r : sd.ghostReal[gi]) {
      int32_t obj = m.first[(size_t)r.first];
      int64_t at = !o ? 0
                   : obj < g.boxes ? o->ghostAt[0][gi] + obj
                                   : kLoadedPaths + o->ghostAt[1][gi] + (obj - g.boxes);
      f(at, r.second);
      n++;
    }
  }
  return n;
}

void ViewGroupNumbers(CktState& st, const std::function<void(int32_t)>& f) {
  for (const CktGhost& g : st.trace->seed.ghosts) {
    if (g.block >= 0) continue;
    // Positive codes are box groups and negative codes are path groups. With boxBase 100, code 3
    // gives raw -103; with pathBase 50, code -2 gives raw -52.
    for (int32_t c : CodesOf(st.trace->seed, g).all) f(GhostFinal(st, c > 0 ? -(g.boxBase + c) : -(g.pathBase - c)));
  }
}

// Sets number[k] to the condensed number of stored[k]; stored must be ascending.
void ViewCondensed(CktState& st, const std::vector<int64_t>& stored, std::vector<int32_t>& number) {
  number.assign(stored.size(), 0);
  int keptOut = 0;
  for (const CktGhost& g : st.trace->seed.ghosts) keptOut |= g.block < 0;
  if (!keptOut) {
    // With no ghost kept out, the k-th magnitude ranks k+1, and entries past CKT_MAX_VIRTUAL stay
    // 0.
    for (size_t k = 0; k < stored.size() && k < (size_t)CKT_MAX_VIRTUAL; k++) number[k] = -(int32_t)(k + 1);
    return;
  }
  // The groups of the placements kept out rank among the store's numbers
  // by magnitude, counted rather than marked one by one.
  GhostRankBuild(st, std::vector<int64_t>(stored));
  for (size_t k = 0; k < stored.size(); k++) number[k] = GhostCondensedNumber(st, stored[k]);
}

// ---- the view of the readers ----

namespace {
// A ghost seen at a point: the point moved back among its source's
// objects, whose ranges give the ghost's object numbers.
CktPointView GhostView(CktState& st, int32_t gk, int texts, int32_t x, int32_t y) {
  const CktGhost& g = st.trace->seed.ghosts[(size_t)gk];
  int32_t b0, b1, p0, p1;
  SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
  // Undoes the ghost's offset. box0 and path0 are the source block's first box and first path,
  // from which ViewNode counts rel.
  return CktPointView{(int32_t)(x - g.dx), (int32_t)(y - g.dy), gk, b0, p0, texts};
}

// The candidates at a point of a ghost: its source's objects at the point
// moved back.
CktPointView GhostCandidates(CktState& st, int32_t gk, int lowerOnly, int texts, int32_t x, int32_t y,
                             std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  const CktGhost& g = st.trace->seed.ghosts[(size_t)gk];
  int32_t b0, b1, p0, p1;
  SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
  CktPointView v = GhostView(st, gk, texts, x, y);
  PointCandidates(st, v.x, v.y, lowerOnly, boxes, paths);
  // Only the source block's objects belong to the ghost, so candidates outside [b0, b1) and [p0,
  // p1) are dropped.
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [&](int32_t j) { return j < b0 || j >= b1; }), boxes.end());
  paths.erase(std::remove_if(paths.begin(), paths.end(), [&](int32_t j) { return j < p0 || j >= p1; }), paths.end());
  return v;
}
}  // namespace

CktPointView ViewAtPoint(CktState& st, int32_t x, int32_t y, int lowerOnly, int texts, std::vector<int32_t>& boxes,
                         std::vector<int32_t>& paths) {
  // A kept-out ghost holding the point hides the store at that point.
  int32_t gk = GhostAt(st, x, y);
  if (gk >= 0) return GhostCandidates(st, gk, lowerOnly, texts, x, y, boxes, paths);
  PointCandidates(st, x, y, lowerOnly, boxes, paths);
  return StoreView(x, y);
}

// Maps each kept-out ghost's inst to its index, leaving -1 for other instances; for a repeated
// inst the last ghost wins. It also drops cached candidates, so it must run before ViewAtPin.
void PinViewBegin(CktState& st, CktPinView& pins) {
  pins.ghostOf.clear();
  pins.bySource.clear();
  const std::vector<CktGhost>& ghosts = st.trace->seed.ghosts;
  for (size_t k = 0; k < ghosts.size(); k++) {
    const CktGhost& g = ghosts[k];
    if (g.block >= 0) continue;
    if ((size_t)g.inst >= pins.ghostOf.size()) pins.ghostOf.resize((size_t)g.inst + 1, -1);
    pins.ghostOf[(size_t)g.inst] = (int32_t)k;
  }
}

CktPointView ViewAtPin(CktState& st, CktPinView& pins, int32_t inst, int32_t x, int32_t y,
                       const std::vector<int32_t>** boxes, const std::vector<int32_t>** paths) {
  int32_t gk = inst >= 0 && (size_t)inst < pins.ghostOf.size() ? pins.ghostOf[(size_t)inst] : -1;
  if (gk < 0) {
    // Results land in pins.boxes and pins.paths, where the next call overwrites them.
    PointCandidates(st, x, y, 1, pins.boxes, pins.paths);
    *boxes = &pins.boxes;
    *paths = &pins.paths;
    return StoreView(x, y);
  }
  const CktGhost& g = st.trace->seed.ghosts[(size_t)gk];
  // Ghosts of the same source at the same moved-back point share one cached candidate set,
  // whatever their offsets.
  std::array<int64_t, 3> key{g.src, x - g.dx, y - g.dy};
  auto it = pins.bySource.find(key);
  if (it == pins.bySource.end()) {
    GhostCandidates(st, gk, 1, 0, x, y, pins.boxes, pins.paths);
    it = pins.bySource.emplace(key, std::make_pair(pins.boxes, pins.paths)).first;
  }
  CktPointView v = GhostView(st, gk, 0, x, y);
  *boxes = &it->second.first;
  *paths = &it->second.second;
  return v;
}

int ViewPinShared(CktState& st, int32_t e) {
  const Seed& sd = st.trace->seed;
  // Returns 1 only for an in-range e that is flagged in sharedPin while some ghost is kept out.
  if (e < 0 || (size_t)e >= sd.sharedPin.size() || !sd.sharedPin[(size_t)e]) return 0;
  for (const CktGhost& g : sd.ghosts)
    if (g.block < 0) return 1;
  return 0;
}

void ViewAtSharedPin(CktState& st, CktSharedPins& s, int32_t x, int32_t y, std::vector<CktViewHit>& boxes,
                     std::vector<CktViewHit>& paths) {
  const std::vector<CktGhost>& ghosts = st.trace->seed.ghosts;
  // The load order, ghost list and span grid are built on the first call and reused while s.ready
  // is set.
  if (!s.ready) {
    ViewLoadOrder(st, s.order);
    // A ghost's extent holds its objects and pins by now.
    std::vector<Span> areas;
    for (size_t gk = 0; gk < ghosts.size(); gk++)
      if (ghosts[gk].block < 0) {
        s.ghost.push_back((int32_t)gk);
        areas.push_back(Span{ghosts[gk].l, ghosts[gk].b, ghosts[gk].r, ghosts[gk].t});
      }
    s.grid = SpanGrid(areas);
    s.ready = 1;
  }
  static std::vector<int32_t> b, p;
  boxes.clear();
  paths.clear();
  PointCandidates(st, x, y, 1, b, p);
  for (int32_t i : b) boxes.push_back(CktViewHit{ViewLoadedAt(s.order, 0, i), StoreView(x, y), i});
  for (int32_t i : p) paths.push_back(CktViewHit{ViewLoadedAt(s.order, 1, i), StoreView(x, y), i});
  s.grid.Each(Span{x, y, x, y}, [&](size_t k) {
    size_t gk = (size_t)s.ghost[k];
    const CktGhost& g = ghosts[gk];
    // The grid narrows the search only to cells, so each ghost's extent is checked exactly here.
    if (x < g.l || x > g.r || y < g.b || y > g.t) return 1;
    CktPointView v = GhostCandidates(st, (int32_t)gk, 1, 0, x, y, b, p);
    // A ghost object's load position is the ghost's first position plus the object's offset within
    // the source block.
    for (int32_t i : b) boxes.push_back(CktViewHit{s.order.ghostAt[0][gk] + (i - v.box0), v, i});
    for (int32_t i : p) paths.push_back(CktViewHit{kLoadedPaths + s.order.ghostAt[1][gk] + (i - v.path0), v, i});
    return 1;
  });
  auto byLoad = [](const CktViewHit& a, const CktViewHit& c) { return a.at < c.at; };
  std::sort(boxes.begin(), boxes.end(), byLoad);
  std::sort(paths.begin(), paths.end(), byLoad);
}

// A store view gets own back. With texts, the result is a writable slot keyed by ghost and rel;
// otherwise the object's final number is written to tmp and tmp is returned.
int32_t* ViewNode(CktState& st, const CktPointView& v, int isPath, int32_t i, int32_t* own, int32_t* tmp) {
  if (v.ghost < 0) return own;
  int32_t rel = i - (isPath ? v.path0 : v.box0);
  if (v.texts) return GhostObjectNode(st, (size_t)v.ghost, isPath, rel);
  *tmp = GhostFinal(st, GhostRawNode(st, st.trace->seed.ghosts[(size_t)v.ghost], isPath, rel));
  return tmp;
}

// Calls run(first, end, dx, dy, numbers) in loading order. Store runs have no offset and a null
// pointer; each kept-out ghost gives its source block's range, its offset and per-object numbers,
// in a buffer that is refilled for the next ghost.
void ViewObjectRuns(CktState& st, int pass,
                    const std::function<void(int32_t, int32_t, int64_t, int64_t, const int32_t*)>& run) {
  if (st.trace->seed.ghosts.empty()) {
    // Without ghosts, the whole store forms one run.
    run(1, (pass == 0 ? st.store->nb : st.store->np) + 1, 0, 0, nullptr);
    return;
  }
  std::vector<int32_t> boxNodes, pathNodes;
  LiteralOrderWalk(
      st, pass, [&](int32_t a, int32_t z) { run(a, z, 0, 0, nullptr); },
      [&](CktGhost& g) {
        int32_t b0, b1, p0, p1;
        SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
        GhostObjectNumbers(st, g, boxNodes, pathNodes);
        if (pass == 0) run(b0, b1, g.dx, g.dy, boxNodes.data());
        else run(p0, p1, g.dx, g.dy, pathNodes.data());
      });
}

}  // namespace ckt
