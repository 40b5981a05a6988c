// Placements kept out of the store (ghosts): a later placement of a cell
// the same way round is numbered from the groups of its source block, the
// first placement, which stands in the store. Their templates, the joins
// where ghosts touch the store or one another, their condensed numbers and
// the searches of their objects by position.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_spans.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "ckt_trace_state.h"

namespace ckt {

int GhostGroupsPrepare(CktState& st) {
  Seed& sd = st.trace->seed;
  sd.templates.clear();
  sd.templateOf.assign(sd.blocks.size(), -1);
  if (!sd.ready || sd.twinOf.size() < sd.blocks.size()) return 0;
  int32_t nb = st.store->nb;
  for (const CktGhost& g : sd.ghosts) {
    if (g.src < 0 || (size_t)g.src >= sd.blocks.size()) return 0;
    if (sd.templateOf[(size_t)g.src] >= 0) continue;
    const SeedBlock& b = sd.blocks[(size_t)g.src];
    // The groups within a placement were found for the first of its twins.
    int32_t t = sd.twinOf[(size_t)g.src];
    if (t < 0 || (size_t)t >= sd.blocks.size() || sd.twinOf[(size_t)t] != t) return 0;
    const SeedBlock& f = sd.blocks[(size_t)t];
    if (f.box1 - f.box0 != b.box1 - b.box0 || f.path1 - f.path0 != b.path1 - b.path0) return 0;
    Seed::Template m;
    m.block = g.src;
    int32_t boxes = b.box1 - b.box0, n = boxes + (b.path1 - b.path0);
    m.group.assign((size_t)n, -1);
    // A root is an object of the block: its group by its place in it.
    std::vector<int32_t> byRoot((size_t)n, -1);
    auto relOf = [&](int32_t id) { return id <= nb ? id - f.box0 : boxes + (id - nb - f.path0); };
    std::vector<int32_t> rankOf((size_t)n, 0);  // conductor rank, boxes and paths apart
    for (int32_t i = 0; i < n; i++) {
      int32_t id = i < boxes ? f.box0 + i : nb + f.path0 + (i - boxes);
      int32_t root = relOf(sd.own[(size_t)id]);
      if (root < 0 || root >= n) return 0;
      int32_t& k = byRoot[(size_t)root];
      if (k < 0) {
        k = (int32_t)m.code.size();
        m.code.push_back(0);
        m.first.push_back(i);
      }
      m.group[(size_t)i] = k;
      if (i < boxes) {
        const CktBox* r = BoxRec(st, b.box0 + i);
        if (!r) return 0;
        if (!(st.set.layerKind[r->layer & 0x1ff] & LAYER_CONDUCTOR)) continue;
        rankOf[(size_t)i] = ++m.boxes;
        if (!m.code[(size_t)k]) m.code[(size_t)k] = m.boxes;
      } else {
        int32_t pi = b.path0 + (i - boxes);
        const CktPath* r = PathRec(st, pi);
        if (!r) return 0;
        if (r->word < 0 || !PathIsArea(st, pi) || !ConductorLayer(st, r->word)) continue;
        rankOf[(size_t)i] = ++m.paths;
        if (!m.code[(size_t)k]) m.code[(size_t)k] = -m.paths;
      }
    }
    size_t groups = m.code.size();
    for (int pass = 0; pass < 2; pass++) {
      std::vector<int32_t>& off = pass ? m.pathOff : m.boxOff;
      std::vector<int32_t>& rank = pass ? m.pathRank : m.boxRank;
      off.assign(groups + 1, 0);
      int32_t a = pass ? boxes : 0, z = pass ? n : boxes;
      for (int32_t i = a; i < z; i++)
        if (rankOf[(size_t)i]) off[(size_t)m.group[(size_t)i] + 1]++;
      for (size_t k = 1; k <= groups; k++) off[k] += off[k - 1];
      rank.assign((size_t)off[groups], 0);
      std::vector<int32_t> at(off.begin(), off.end() - 1);
      for (int32_t i = a; i < z; i++)
        if (rankOf[(size_t)i]) rank[(size_t)at[(size_t)m.group[(size_t)i]]++] = rankOf[(size_t)i];
    }
    for (size_t k = 0; k < groups; k++)
      if (m.code[k]) m.numbered.push_back((int32_t)k);
    sd.templateOf[(size_t)g.src] = (int32_t)sd.templates.size();
    sd.templates.push_back(std::move(m));
  }
  // The numbers texts put on the ghosts' objects, by group: two in one
  // group leave the order of the passes to decide.
  sd.ghostReal.assign(sd.ghosts.size(), {});
  sd.ghostJoined.assign(sd.ghosts.size(), {});
  sd.joined.clear();
  sd.joinedRoot.clear();
  sd.codes.clear();
  for (const auto& e : sd.ghostNode) {
    if (e.second <= 0) continue;
    size_t gi = (size_t)(e.first >> 33);
    int isPath = (int)((e.first >> 32) & 1);
    int32_t rel = (int32_t)(e.first & 0xffffffffu);
    const CktGhost& g = sd.ghosts[gi];
    const Seed::Template& m = sd.templates[(size_t)sd.templateOf[(size_t)g.src]];
    const SeedBlock& b = sd.blocks[(size_t)g.src];
    size_t i = (size_t)(isPath ? (b.box1 - b.box0) + rel : rel);
    if (i >= m.group.size()) return 0;
    int32_t k = m.group[i];
    auto& reals = sd.ghostReal[gi];
    int known = 0;
    for (auto& r : reals)
      if (r.first == k) {
        if (r.second != e.second) return 0;
        known = 1;
      }
    if (!known) reals.emplace_back(k, e.second);
  }
  return 1;
}

namespace {
const Seed::Template& TemplateOf(const Seed& sd, const CktGhost& g) {
  return sd.templates[(size_t)sd.templateOf[(size_t)g.src]];
}
size_t GhostIndex(const Seed& sd, const CktGhost& g) { return (size_t)(&g - sd.ghosts.data()); }
const std::vector<std::pair<int32_t, int32_t>>& RealsOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostReal.size() ? sd.ghostReal[gi] : none;
}
// Ranks below q among a group's ranks.
int32_t RanksBelow(const std::vector<int32_t>& off, const std::vector<int32_t>& rank, int32_t k, int32_t q) {
  auto a = rank.begin() + off[(size_t)k], z = rank.begin() + off[(size_t)k + 1];
  return (int32_t)(std::lower_bound(a, z, q) - a);
}
const std::vector<std::pair<int32_t, int32_t>>& JoinedOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostJoined.size() ? sd.ghostJoined[gi] : none;
}
}  // namespace

int32_t TemplateGroup(const Seed& sd, const CktGhost& g, int32_t rel) { return TemplateOf(sd, g).group[(size_t)rel]; }

// The virtual number a group of a ghost takes: objects of groups holding
// a real number were not numbered.
// (With the ghost's bases, or with others given: its ranks from 0.)
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k, int32_t boxBase, int32_t pathBase, int own) {
  const Seed::Template& m = TemplateOf(sd, g);
  const auto& reals = RealsOf(sd, g);
  for (const auto& r : reals)
    if (r.first == k) return r.second;
  if (!own)
    for (const auto& j : JoinedOf(sd, g))
      if (j.first == k) return sd.joined[(size_t)j.second].number;
  int32_t code = m.code[(size_t)k];
  if (code > 0) {
    int32_t q = code;
    for (const auto& r : reals) q -= RanksBelow(m.boxOff, m.boxRank, r.first, code);
    return -(boxBase + q);
  }
  if (code < 0) {
    int32_t q = -code;
    for (const auto& r : reals) q -= RanksBelow(m.pathOff, m.pathRank, r.first, -code);
    return -(pathBase + q);
  }
  return 0;
}

namespace {
int32_t RawOf(const Seed& sd, const CktGhost& g, int32_t k) { return RawOf(sd, g, k, g.boxBase, g.pathBase); }
}  // namespace

void GhostNumbered(CktState& st, const CktGhost& g, int32_t* boxes, int32_t* paths) {
  const Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  *boxes = m.boxes;
  *paths = m.paths;
  for (const auto& r : RealsOf(sd, g)) {
    *boxes -= m.boxOff[(size_t)r.first + 1] - m.boxOff[(size_t)r.first];
    *paths -= m.pathOff[(size_t)r.first + 1] - m.pathOff[(size_t)r.first];
  }
}

namespace {
// Ghosts of one source whose texts named the same groups number their
// other groups alike, from their own bases: worked out once.
const Seed::Codes& CodesOf(Seed& sd, const CktGhost& g) {
  // Groups joined with the store's take a number the store holds: they
  // are not the ghost's own in condensing.
  std::vector<int32_t> key{sd.templateOf[(size_t)g.src]};
  for (const auto& r : RealsOf(sd, g)) key.push_back(r.first);
  for (const auto& j : JoinedOf(sd, g)) key.push_back(-1 - j.first);
  std::sort(key.begin() + 1, key.end());
  auto it = sd.codes.find(key);
  if (it != sd.codes.end()) return it->second;
  Seed::Codes c;
  const auto& reals = RealsOf(sd, g);
  const Seed::Template& m = TemplateOf(sd, g);
  const auto& joined = JoinedOf(sd, g);
  auto fixed = [&](int32_t k) {
    int f = 0;
    for (const auto& r : reals) f |= r.first == k;
    for (const auto& j : joined) f |= j.first == k;
    return f;
  };
  for (int32_t k : m.numbered) {
    if (fixed(k)) continue;
    int32_t q = -RawOf(sd, g, k, 0, 0);  // rank among the objects numbered
    if (m.code[(size_t)k] > 0) {
      c.all.push_back(q);
      c.box.push_back(q);
    } else {
      c.all.push_back(-q);
      c.path.push_back(q);
    }
  }
  std::sort(c.box.begin(), c.box.end());
  std::sort(c.path.begin(), c.path.end());
  c.at.assign(m.code.size(), -1);
  size_t n = 0;
  for (int32_t k : m.numbered) {
    if (fixed(k)) continue;
    int32_t q = c.all[n++];
    const std::vector<int32_t>& runs = q > 0 ? c.box : c.path;
    c.at[(size_t)k] = (int32_t)(std::lower_bound(runs.begin(), runs.end(), q > 0 ? q : -q) - runs.begin());
  }
  return sd.codes.emplace(std::move(key), std::move(c)).first->second;
}
}  // namespace

void GhostEachGroup(CktState& st, const CktGhost& g, void (*f)(void*, int32_t), void* ctx) {
  for (int32_t c : CodesOf(st.trace->seed, g).all) f(ctx, c > 0 ? -(g.boxBase + c) : -(g.pathBase - c));
}

int32_t GhostGroupCount(CktState& st, const CktGhost& g) {
  return (int32_t)CodesOf(st.trace->seed, g).all.size();
}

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
    r.boxTo.push_back((r.boxTo.empty() ? 0 : r.boxTo.back()) + (int64_t)c.box.size());
    r.pathTo.push_back((r.pathTo.empty() ? 0 : r.pathTo.back()) + (int64_t)c.path.size());
    r.codes.push_back(&c);
  }
}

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
    n += std::lower_bound(codes.begin(), codes.end(), m - base[k - 1]) - codes.begin();
  }
  return n;
}

namespace {
// The place of a magnitude among all virtual numbers left, from 1.
int64_t CondensedRank(CktState& st, int64_t m) {
  const Seed::Rank& r = st.trace->seed.rank;
  return (std::lower_bound(r.stored.begin(), r.stored.end(), m) - r.stored.begin()) + GhostsBelow(st, m) + 1;
}
}  // namespace

int32_t GhostCondensedNumber(CktState& st, int64_t m) {
  int64_t rank = CondensedRank(st, m);
  return rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : 0;
}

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
  for (const auto& r : reals) number[(size_t)r.first] = r.second;
  // A number joined from the store may lie among the ghost's own.
  int exact = !JoinedOf(sd, g).empty();
  for (size_t k = 0; k < number.size() && exact; k++) number[k] = GhostFinal(st, RawOf(sd, g, (int32_t)k));
  for (size_t k = 0; k < number.size() && !exact; k++) {
    int32_t i = c.at[k];
    if (i < 0) continue;
    int isBox = m.code[k] > 0;
    int64_t rank = (isBox ? boxRank : pathRank) + i;
    int32_t raw = -((isBox ? g.boxBase : g.pathBase) + (isBox ? c.box : c.path)[(size_t)i]);
    number[k] = rank <= CKT_MAX_VIRTUAL ? -(int32_t)rank : raw;
  }
  int32_t nb = b.box1 - b.box0, np = b.path1 - b.path0;
  boxes.resize((size_t)nb);
  paths.resize((size_t)np);
  for (int32_t i = 0; i < nb; i++) boxes[(size_t)i] = number[(size_t)m.group[(size_t)i]];
  for (int32_t i = 0; i < np; i++) paths[(size_t)i] = number[(size_t)m.group[(size_t)(nb + i)]];
}

int32_t GhostRawNode(CktState& st, const CktGhost& g, int isPath, int32_t rel) {
  const Seed& sd = st.trace->seed;
  const Seed::Template& m = TemplateOf(sd, g);
  const SeedBlock& b = sd.blocks[(size_t)g.src];
  size_t i = (size_t)(isPath ? (b.box1 - b.box0) + rel : rel);
  if (i >= m.group.size()) return 0;
  return RawOf(sd, g, m.group[i]);
}

namespace {

// The groups met where ghosts touch something, as nodes of a small
// union-find: a store group by its root, a ghost's group by
// (ghost + 1) << 32 | group.
struct TouchGroups {
  std::unordered_map<int64_t, int32_t> nodeOf;
  std::vector<int32_t> up;
  std::vector<int64_t> keyOf;
};

int32_t TouchNode(TouchGroups& u, int64_t key) {
  auto it = u.nodeOf.find(key);
  if (it != u.nodeOf.end()) return it->second;
  int32_t n = (int32_t)u.up.size();
  u.up.push_back(n);
  u.keyOf.push_back(key);
  u.nodeOf.emplace(key, n);
  return n;
}

int32_t TouchFind(TouchGroups& u, int32_t n) {
  while (u.up[(size_t)n] != n) n = u.up[(size_t)n] = u.up[(size_t)u.up[(size_t)n]];
  return n;
}

// The joined groups into the seed: each holds one real number, which it
// takes whole, or (with a group of the store in it) the store's numbering.
// 0 when the groups cannot tell.
int TouchGroupsTake(Seed& sd, TouchGroups& u) {
  // Each group so joined holds one real number, which it takes whole.
  std::vector<int32_t> real(u.up.size(), 0);
  auto realOf = [&](int64_t key) -> int32_t {
    if (key < ((int64_t)1 << 32)) return sd.number[(size_t)key];
    size_t gi = (size_t)(key >> 32) - 1;
    int32_t k = (int32_t)(key & 0xffffffff);
    for (const auto& r : sd.ghostReal[gi])
      if (r.first == k) return r.second;
    return 0;
  };
  for (size_t n = 0; n < u.up.size(); n++) {
    int32_t r = realOf(u.keyOf[n]), c = TouchFind(u, (int32_t)n);
    if (!r) continue;
    if (real[(size_t)c] && real[(size_t)c] != r) return 0;
    real[(size_t)c] = r;
  }
  std::vector<int32_t> storeRoot(u.up.size(), 0);  // per joined group: a store root in it
  for (size_t n = 0; n < u.up.size(); n++)
    if (u.keyOf[n] < ((int64_t)1 << 32)) storeRoot[(size_t)TouchFind(u, (int32_t)n)] = 1;
  // A joined group with no real number takes the virtual number nearest
  // zero of its members, which the store's objects then hold; one of
  // ghosts alone would have to be counted among theirs.
  for (size_t n = 0; n < u.up.size(); n++)
    if (!real[(size_t)TouchFind(u, (int32_t)n)] && !storeRoot[(size_t)TouchFind(u, (int32_t)n)]) return 0;
  std::fill(storeRoot.begin(), storeRoot.end(), 0);
  std::vector<int32_t> joinedOf(u.up.size(), -1);
  for (size_t n = 0; n < u.up.size(); n++) {
    int64_t key = u.keyOf[n];
    int32_t c = TouchFind(u, (int32_t)n), r = real[(size_t)c];
    if (key < ((int64_t)1 << 32)) {
      int32_t root = (int32_t)key;
      sd.number[(size_t)root] = r;
      if (storeRoot[(size_t)c]) GroupsJoin(sd.parent, storeRoot[(size_t)c], root);
      else storeRoot[(size_t)c] = root;
      continue;
    }
    size_t gi = (size_t)(key >> 32) - 1;
    int32_t k = (int32_t)(key & 0xffffffff);
    if (!r) {
      if (joinedOf[(size_t)c] < 0) {
        joinedOf[(size_t)c] = (int32_t)sd.joined.size();
        sd.joined.emplace_back();
      }
      sd.joined[(size_t)joinedOf[(size_t)c]].groups.emplace_back(gi, k);
      sd.ghostJoined[gi].emplace_back(k, joinedOf[(size_t)c]);
      continue;
    }
    auto& reals = sd.ghostReal[gi];
    int known = 0;
    for (const auto& e : reals) known |= e.first == k;
    if (!known) reals.emplace_back(k, r);
  }
  GroupsFlatten(sd.parent);
  for (size_t n = 0; n < u.up.size(); n++)
    if (u.keyOf[n] < ((int64_t)1 << 32)) sd.number[(size_t)sd.parent[(size_t)u.keyOf[n]]] = real[(size_t)TouchFind(u, (int32_t)n)];
  for (size_t c = 0; c < u.up.size(); c++)
    if (joinedOf[c] >= 0) sd.joined[(size_t)joinedOf[c]].root = sd.parent[(size_t)storeRoot[c]];
  for (size_t n = 0; n < u.up.size(); n++) {
    int32_t c = TouchFind(u, (int32_t)n);
    if (u.keyOf[n] >= ((int64_t)1 << 32) && storeRoot[(size_t)c])
      sd.joinedRoot[u.keyOf[n]] = sd.parent[(size_t)storeRoot[(size_t)c]];
  }
  return 1;
}

}  // namespace

int GhostsTouchJoin(CktState& st) {
  Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  std::vector<size_t> touching;
  for (size_t gi = 0; gi < sd.ghosts.size(); gi++)
    if (sd.ghosts[gi].touch && sd.ghosts[gi].block < 0) touching.push_back(gi);
  if (touching.empty()) return 1;
  int32_t nb = st.store->nb, np = st.store->np;
  if (!sd.ready || !sd.realsNoted || !g.built || sd.parent.size() != (size_t)nb + np + 1 ||
      sd.number.size() != sd.parent.size() || sd.ghostReal.size() != sd.ghosts.size())
    return 0;
  std::vector<LayerMask> wanted;
  WantedLayers(st, wanted);
  LayerMask relevant;
  for (size_t l = 0; l < wanted.size(); l++) {
    relevant |= wanted[l];
    if (wanted[l].any()) relevant.set(l);
  }
  TouchGroups u;
  // An object: a store code (box n as n, path n as -n) moved by (dx, dy),
  // and the ghost it is of (-1: the store's own).
  struct Obj {
    int32_t code;
    int64_t dx, dy;
    int64_t ghost;
  };
  struct Bounds {
    int64_t l, b, r, t;
  };
  auto boundsOf = [&](const Obj& o) {
    if (o.code > 0) return Bounds{g.bl[o.code] + o.dx, g.bb[o.code] + o.dy, g.br[o.code] + o.dx, g.bt[o.code] + o.dy};
    return Bounds{g.pl[-o.code] + o.dx, g.pb[-o.code] + o.dy, g.pr[-o.code] + o.dx, g.pt[-o.code] + o.dy};
  };
  // The layer a pair is traced on, -1 for an object that takes no part
  // (a text, a line, a path without bounds), -2 for an area path.
  auto layerOf = [&](int32_t code) -> int {
    if (code > 0) {
      const CktBox* b = BoxRec(st, code);
      return b ? (b->layer & 0x1ff) : -1;
    }
    const CktPath* p = PathRec(st, -code);
    if (!p || p->word < 0 || g.pl[-code] > g.pr[-code] || !PathIsArea(st, -code)) return -1;
    return relevant.test((size_t)(p->word & 0x1ff)) ? -2 : -1;
  };
  int fail = 0;
  auto groupOf = [&](const Obj& o) -> int64_t {
    if (o.ghost < 0) return sd.parent[(size_t)(o.code > 0 ? o.code : nb - o.code)];
    const CktGhost& h = sd.ghosts[(size_t)o.ghost];
    const Seed::Template& m = TemplateOf(sd, h);
    const SeedBlock& b = sd.blocks[(size_t)h.src];
    int32_t rel = o.code > 0 ? o.code - b.box0 : (b.box1 - b.box0) + (-o.code - b.path0);
    return ((o.ghost + 1) << 32) | (int64_t)m.group[(size_t)rel];
  };
  // The touch tests a visit of each would make on the other.
  auto pair = [&](const Obj& a, const Obj& b) {
    int la = layerOf(a.code), lb = layerOf(b.code);
    if (la == -1 || lb == -1) return;
    if (la == -2 || lb == -2) {
      fail = 1;  // outlines of paths moved: left to the placements loaded
      return;
    }
    Bounds p = boundsOf(a), q = boundsOf(b);
    if (p.r < q.l || q.r < p.l || p.t < q.b || q.t < p.b) return;
    int touch = BoxesTouch((int32_t)p.l, (int32_t)p.b, (int32_t)p.r, (int32_t)p.t, (int32_t)q.l, (int32_t)q.b,
                           (int32_t)q.r, (int32_t)q.t);
    int ab = wanted[(size_t)la].test((size_t)lb) && p.r > p.l && p.t > p.b && touch;
    int ba = wanted[(size_t)lb].test((size_t)la) && q.r > q.l && q.t > q.b && touch;
    if (ab != ba) {
      fail = 1;
      return;
    }
    if (!ab) return;
    int32_t x = TouchFind(u, TouchNode(u, groupOf(a))), y = TouchFind(u, TouchNode(u, groupOf(b)));
    if (x != y) u.up[(size_t)std::max(x, y)] = std::min(x, y);
  };
  auto clamp = [](int64_t v) { return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)); };
  std::vector<int32_t> inBoxes, inPaths;
  // The objects of ghost h whose bounds meet a window (given where the
  // ghost lies): its source's, found through the index moved back; the
  // ghosts of one source meet their neighbours alike, so each window
  // relative to the source is looked up once.
  std::map<std::array<int64_t, 5>, std::vector<int32_t>> nearSource;
  auto ghostObjects = [&](size_t h, const Bounds& w, std::vector<Obj>& out) {
    const CktGhost& k = sd.ghosts[h];
    out.clear();
    std::array<int64_t, 5> key{k.src, w.l - k.dx, w.b - k.dy, w.r - k.dx, w.t - k.dy};
    auto it = nearSource.find(key);
    if (it == nearSource.end()) {
      const SeedBlock& b = sd.blocks[(size_t)k.src];
      std::vector<int32_t> codes;
      IndexQuery(st, clamp(key[1]), clamp(key[2]), clamp(key[3]), clamp(key[4]), inBoxes, inPaths);
      for (int32_t i : inBoxes)
        if (i >= b.box0 && i < b.box1) codes.push_back(i);
      for (int32_t i : inPaths)
        if (i >= b.path0 && i < b.path1) codes.push_back(-i);
      it = nearSource.emplace(key, std::move(codes)).first;
    }
    for (int32_t code : it->second) out.push_back(Obj{code, k.dx, k.dy, (int64_t)h});
  };
  auto cut = [](const Bounds& a, const Bounds& b) {
    return Bounds{std::max(a.l, b.l), std::max(a.b, b.b), std::min(a.r, b.r), std::min(a.t, b.t)};
  };
  // The ghosts' areas in a grid: each object of the store that takes part
  // is looked for among the ghosts whose area its bounds meet.
  std::vector<Span> areas;
  for (size_t h : touching) {
    const CktGhost& k = sd.ghosts[h];
    areas.push_back(Span{k.l, k.b, k.r, k.t});
  }
  SpanGrid grid(areas);
  std::vector<int32_t> stamp(touching.size(), 0);
  int32_t round = 0;
  std::vector<Obj> near, other;
  auto storeObject = [&](int32_t code) {
    if (layerOf(code) == -1) return 1;
    Bounds x = boundsOf(Obj{code, 0, 0, -1});
    Span q{x.l, x.b, x.r, x.t};
    round++;
    return grid.Each(q, [&](size_t a) {
      if (stamp[a] == round || !SpanMeets(areas[a], q)) return 1;
      stamp[a] = round;
      Bounds w = cut(x, Bounds{areas[a].l, areas[a].b, areas[a].r, areas[a].t});
      ghostObjects(touching[a], w, near);
      for (const Obj& o : near) pair(o, Obj{code, 0, 0, -1});
      return fail || CktStopped(st) ? 0 : 1;
    });
  };
  for (int32_t i = 1; i <= nb; i++)
    if (g.br[i] >= g.bl[i] && g.bt[i] >= g.bb[i] && !storeObject(i)) return 0;
  for (int32_t i = 1; i <= np; i++)
    if (g.pl[i] <= g.pr[i] && !storeObject(-i)) return 0;
  // Ghosts against each other where their areas meet.
  for (size_t i = 0; i < touching.size(); i++) {
    round++;
    stamp[i] = round;
    int ok = grid.Each(areas[i], [&](size_t j) {
      if (stamp[j] == round || !SpanMeets(areas[i], areas[j])) return 1;
      stamp[j] = round;
      if (j < i) return 1;  // the pair was met from the other side
      Bounds w = cut(Bounds{areas[i].l, areas[i].b, areas[i].r, areas[i].t},
                     Bounds{areas[j].l, areas[j].b, areas[j].r, areas[j].t});
      ghostObjects(touching[j], w, other);
      std::vector<Obj> theirs(other);
      for (const Obj& y : theirs) {
        if (layerOf(y.code) == -1) continue;
        Bounds v = cut(boundsOf(y), w);
        if (v.l > v.r || v.b > v.t) continue;
        ghostObjects(touching[i], v, near);
        for (const Obj& x : near) pair(x, y);
        if (fail || CktStopped(st)) return 0;
      }
      return 1;
    });
    if (!ok) return 0;
  }
  if (!TouchGroupsTake(sd, u)) return 0;
  sd.codes.clear();
  return 1;
}

int32_t GhostAt(CktState& st, int32_t x, int32_t y) {
  Seed& sd = st.trace->seed;
  if (sd.ghosts.empty()) return -1;
  auto cellOf = [&](int64_t v, int64_t lo, int64_t hi) {
    int64_t c = (v - lo) * sd.gridSide / (hi - lo + 1);
    return (int)std::max<int64_t>(0, std::min<int64_t>(sd.gridSide - 1, c));
  };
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
  return ((uint64_t)ghost << 33) | ((uint64_t)(isPath ? 1 : 0) << 32) | (uint32_t)rel;
}
}  // namespace

int32_t* GhostObjectNode(CktState& st, size_t ghost, int isPath, int32_t rel) {
  return &st.trace->seed.ghostNode[GhostObjectKey(ghost, isPath, rel)];
}

int32_t GhostObjectNodeAt(CktState& st, size_t ghost, int isPath, int32_t rel) {
  auto it = st.trace->seed.ghostNode.find(GhostObjectKey(ghost, isPath, rel));
  return it == st.trace->seed.ghostNode.end() ? 0 : it->second;
}

void GhostRealsEach(CktState& st, void (*f)(void*, const CktGhost&, int32_t firstObj, int32_t& number), void* ctx) {
  Seed& sd = st.trace->seed;
  for (size_t gi = 0; gi < sd.ghostReal.size() && gi < sd.ghosts.size(); gi++) {
    const CktGhost& g = sd.ghosts[gi];
    if (g.block >= 0) continue;
    const Seed::Template& m = TemplateOf(sd, g);
    for (auto& r : sd.ghostReal[gi]) f(ctx, g, m.first[(size_t)r.first], r.second);
  }
}


int32_t GhostFinal(CktState& st, int32_t raw) {
  if (raw >= 0) return raw;
  int32_t v = GhostCondensedNumber(st, -(int64_t)raw);
  return v ? v : raw;
}

// ---- the view of the readers ----

namespace {
// The candidates at a point of a ghost: its source's objects at the point
// moved back.
CktPointView GhostCandidates(CktState& st, int32_t gk, int lowerOnly, int texts, int32_t x, int32_t y,
                             std::vector<int32_t>& boxes, std::vector<int32_t>& paths) {
  const CktGhost& g = st.trace->seed.ghosts[(size_t)gk];
  int32_t b0, b1, p0, p1;
  SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
  CktPointView v{(int32_t)(x - g.dx), (int32_t)(y - g.dy), gk, b0, p0, texts};
  PointCandidates(st, v.x, v.y, lowerOnly, boxes, paths);
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [&](int32_t j) { return j < b0 || j >= b1; }), boxes.end());
  paths.erase(std::remove_if(paths.begin(), paths.end(), [&](int32_t j) { return j < p0 || j >= p1; }), paths.end());
  return v;
}
}  // namespace

CktPointView ViewAtPoint(CktState& st, int32_t x, int32_t y, int lowerOnly, int texts, std::vector<int32_t>& boxes,
                         std::vector<int32_t>& paths) {
  int32_t gk = GhostAt(st, x, y);
  if (gk >= 0) return GhostCandidates(st, gk, lowerOnly, texts, x, y, boxes, paths);
  PointCandidates(st, x, y, lowerOnly, boxes, paths);
  return StoreView(x, y);
}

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
    PointCandidates(st, x, y, 1, pins.boxes, pins.paths);
    *boxes = &pins.boxes;
    *paths = &pins.paths;
    return StoreView(x, y);
  }
  const CktGhost& g = st.trace->seed.ghosts[(size_t)gk];
  std::array<int64_t, 3> key{g.src, x - g.dx, y - g.dy};
  auto it = pins.bySource.find(key);
  CktPointView v;
  if (it == pins.bySource.end()) {
    v = GhostCandidates(st, gk, 1, 0, x, y, pins.boxes, pins.paths);
    it = pins.bySource.emplace(key, std::make_pair(pins.boxes, pins.paths)).first;
  } else {
    int32_t b0, b1, p0, p1;
    SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
    v = CktPointView{(int32_t)key[1], (int32_t)key[2], gk, b0, p0, 0};
  }
  *boxes = &it->second.first;
  *paths = &it->second.second;
  return v;
}

int32_t* ViewNode(CktState& st, const CktPointView& v, int isPath, int32_t i, int32_t* own, int32_t* tmp) {
  if (v.ghost < 0) return own;
  int32_t rel = i - (isPath ? v.path0 : v.box0);
  if (v.texts) return GhostObjectNode(st, (size_t)v.ghost, isPath, rel);
  *tmp = GhostFinal(st, GhostRawNode(st, st.trace->seed.ghosts[(size_t)v.ghost], isPath, rel));
  return tmp;
}

void ViewObjectRuns(CktState& st, int pass,
                    const std::function<void(int32_t, int32_t, int64_t, int64_t, const int32_t*)>& run) {
  if (st.trace->seed.ghosts.empty()) {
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
