// Placements kept out of the store (ghosts): a later placement of a cell
// the same way round is numbered from the groups of its source block, the
// first placement, which stands in the store, instead of being copied
// there. This file decides which placements are kept out (by their
// extents before loading, by their objects after), builds the templates
// of their sources' groups and the joins where ghosts touch the store or
// one another, and brings them into the store when the groups cannot
// decide. What the readers ask of them is answered by the view
// (ckt_view.cpp).
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "ckt_extract.h"
#include "ckt_ghosts.h"
#include "ckt_load.h"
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
size_t GhostIndex(const Seed& sd, const CktGhost& g) { return (size_t)(&g - sd.ghosts.data()); }
// Ranks below q among a group's ranks.
int32_t RanksBelow(const std::vector<int32_t>& off, const std::vector<int32_t>& rank, int32_t k, int32_t q) {
  auto a = rank.begin() + off[(size_t)k], z = rank.begin() + off[(size_t)k + 1];
  return (int32_t)(std::lower_bound(a, z, q) - a);
}
}  // namespace

const Seed::Template& TemplateOf(const Seed& sd, const CktGhost& g) {
  return sd.templates[(size_t)sd.templateOf[(size_t)g.src]];
}
const std::vector<std::pair<int32_t, int32_t>>& RealsOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostReal.size() ? sd.ghostReal[gi] : none;
}
const std::vector<std::pair<int32_t, int32_t>>& JoinedOf(const Seed& sd, const CktGhost& g) {
  static const std::vector<std::pair<int32_t, int32_t>> none;
  size_t gi = GhostIndex(sd, g);
  return gi < sd.ghostJoined.size() ? sd.ghostJoined[gi] : none;
}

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

int32_t GhostGroupCount(CktState& st, const CktGhost& g) {
  return (int32_t)CodesOf(st.trace->seed, g).all.size();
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

namespace {

// An object met where ghosts touch: a store code (box n as n, path n as
// -n) moved by (dx, dy), and the ghost it is of (-1: the store's own).
struct TouchObj {
  int32_t code;
  int64_t dx, dy;
  int64_t ghost;
};
struct TouchBounds {
  int64_t l, b, r, t;
};

// One search of the pairs where ghosts touch the store or one another.
struct TouchSearch {
  std::vector<LayerMask> wanted;
  LayerMask relevant;
  TouchGroups u;
  int fail = 0;
  std::vector<size_t> touching;  // the ghosts that touch
  std::vector<Span> areas;       // theirs, in that order
  std::vector<int32_t> inBoxes, inPaths;
  // The objects of a ghost's source near a window moved back, by (source,
  // window): the ghosts of one source meet their neighbours alike.
  std::map<std::array<int64_t, 5>, std::vector<int32_t>> nearSource;
  // Two ghosts that touch, by their sources and the offset of the second
  // from the first: the groups of the first's source joined to those of
  // the second's (rows under rows meet alike however many there are).
  std::map<std::array<int64_t, 4>, std::vector<std::pair<int32_t, int32_t>>> pairJoins;
  // While a pair of ghosts is tested: the groups its touches joined.
  std::vector<std::pair<int64_t, int64_t>>* joins = nullptr;
};

TouchBounds TouchBoundsOf(const Grid& g, const TouchObj& o) {
  if (o.code > 0) return TouchBounds{g.bl[o.code] + o.dx, g.bb[o.code] + o.dy, g.br[o.code] + o.dx, g.bt[o.code] + o.dy};
  return TouchBounds{g.pl[-o.code] + o.dx, g.pb[-o.code] + o.dy, g.pr[-o.code] + o.dx, g.pt[-o.code] + o.dy};
}

TouchBounds TouchCut(const TouchBounds& a, const TouchBounds& b) {
  return TouchBounds{std::max(a.l, b.l), std::max(a.b, b.b), std::min(a.r, b.r), std::min(a.t, b.t)};
}

// The layer a pair is traced on, -1 for an object that takes no part (a
// text, a line, a path without bounds), -2 for an area path.
int TouchLayerOf(CktState& st, const TouchSearch& s, int32_t code) {
  const Grid& g = st.trace->grid;
  if (code > 0) {
    const CktBox* b = BoxRec(st, code);
    return b ? (b->layer & 0x1ff) : -1;
  }
  const CktPath* p = PathRec(st, -code);
  if (!p || p->word < 0 || g.pl[-code] > g.pr[-code] || !PathIsArea(st, -code)) return -1;
  return s.relevant.test((size_t)(p->word & 0x1ff)) ? -2 : -1;
}

int64_t TouchGroupOf(CktState& st, const TouchObj& o) {
  const Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb;
  if (o.ghost < 0) return sd.parent[(size_t)(o.code > 0 ? o.code : nb - o.code)];
  const CktGhost& h = sd.ghosts[(size_t)o.ghost];
  const Seed::Template& m = TemplateOf(sd, h);
  const SeedBlock& b = sd.blocks[(size_t)h.src];
  int32_t rel = o.code > 0 ? o.code - b.box0 : (b.box1 - b.box0) + (-o.code - b.path0);
  return ((o.ghost + 1) << 32) | (int64_t)m.group[(size_t)rel];
}

// The touch tests a visit of each would make on the other: their groups
// joined when both touch, the search failed when one way only.
void TouchPair(CktState& st, TouchSearch& s, const TouchObj& a, const TouchObj& b) {
  int la = TouchLayerOf(st, s, a.code), lb = TouchLayerOf(st, s, b.code);
  if (la == -1 || lb == -1) return;
  if (la == -2 || lb == -2) {
    s.fail = 1;  // outlines of paths moved: left to the placements loaded
    return;
  }
  const Grid& g = st.trace->grid;
  TouchBounds p = TouchBoundsOf(g, a), q = TouchBoundsOf(g, b);
  if (p.r < q.l || q.r < p.l || p.t < q.b || q.t < p.b) return;
  int touch = BoxesTouch((int32_t)p.l, (int32_t)p.b, (int32_t)p.r, (int32_t)p.t, (int32_t)q.l, (int32_t)q.b,
                         (int32_t)q.r, (int32_t)q.t);
  int ab = s.wanted[(size_t)la].test((size_t)lb) && p.r > p.l && p.t > p.b && touch;
  int ba = s.wanted[(size_t)lb].test((size_t)la) && q.r > q.l && q.t > q.b && touch;
  if (ab != ba) {
    s.fail = 1;
    return;
  }
  if (!ab) return;
  int64_t ka = TouchGroupOf(st, a), kb = TouchGroupOf(st, b);
  if (s.joins) s.joins->emplace_back(ka, kb);
  int32_t x = TouchFind(s.u, TouchNode(s.u, ka)), y = TouchFind(s.u, TouchNode(s.u, kb));
  if (x != y) s.u.up[(size_t)std::max(x, y)] = std::min(x, y);
}

// The objects of ghost h whose bounds meet a window (given where the
// ghost lies): its source's, found through the index moved back, each
// window relative to the source looked up once.
void TouchGhostObjects(CktState& st, TouchSearch& s, size_t h, const TouchBounds& w, std::vector<TouchObj>& out) {
  const Seed& sd = st.trace->seed;
  auto clamp = [](int64_t v) { return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)); };
  const CktGhost& k = sd.ghosts[h];
  out.clear();
  std::array<int64_t, 5> key{k.src, w.l - k.dx, w.b - k.dy, w.r - k.dx, w.t - k.dy};
  auto it = s.nearSource.find(key);
  if (it == s.nearSource.end()) {
    const SeedBlock& b = sd.blocks[(size_t)k.src];
    std::vector<int32_t> codes;
    IndexQuery(st, clamp(key[1]), clamp(key[2]), clamp(key[3]), clamp(key[4]), s.inBoxes, s.inPaths);
    for (int32_t i : s.inBoxes)
      if (i >= b.box0 && i < b.box1) codes.push_back(i);
    for (int32_t i : s.inPaths)
      if (i >= b.path0 && i < b.path1) codes.push_back(-i);
    it = s.nearSource.emplace(key, std::move(codes)).first;
  }
  for (int32_t code : it->second) out.push_back(TouchObj{code, k.dx, k.dy, (int64_t)h});
}

TouchBounds TouchAreaOf(const Span& a) { return TouchBounds{a.l, a.b, a.r, a.t}; }

// Each object of the store that takes part against the ghosts whose area
// its bounds meet; 0 when the search failed or stopped.
int TouchStoreObjects(CktState& st, TouchSearch& s, SpanGrid& grid, std::vector<int32_t>& stamp, int32_t& round) {
  const Grid& g = st.trace->grid;
  std::vector<TouchObj> near;
  auto storeObject = [&](int32_t code) {
    if (TouchLayerOf(st, s, code) == -1) return 1;
    TouchBounds x = TouchBoundsOf(g, TouchObj{code, 0, 0, -1});
    Span q{x.l, x.b, x.r, x.t};
    round++;
    return grid.Each(q, [&](size_t a) {
      if (stamp[a] == round || !SpanMeets(s.areas[a], q)) return 1;
      stamp[a] = round;
      TouchGhostObjects(st, s, s.touching[a], TouchCut(x, TouchAreaOf(s.areas[a])), near);
      for (const TouchObj& o : near) TouchPair(st, s, o, TouchObj{code, 0, 0, -1});
      return s.fail || CktStopped(st) ? 0 : 1;
    });
  };
  for (int32_t i = 1; i <= st.store->nb; i++)
    if (g.br[i] >= g.bl[i] && g.bt[i] >= g.bb[i] && !storeObject(i)) return 0;
  for (int32_t i = 1; i <= st.store->np; i++)
    if (g.pl[i] <= g.pr[i] && !storeObject(-i)) return 0;
  return 1;
}

// The ghosts against each other where their areas meet; 0 when the
// search failed or stopped.
int TouchGhostPairs(CktState& st, TouchSearch& s, SpanGrid& grid, std::vector<int32_t>& stamp, int32_t& round) {
  const Grid& g = st.trace->grid;
  std::vector<TouchObj> near, other;
  for (size_t i = 0; i < s.touching.size(); i++) {
    round++;
    stamp[i] = round;
    int ok = grid.Each(s.areas[i], [&](size_t j) {
      if (stamp[j] == round || !SpanMeets(s.areas[i], s.areas[j])) return 1;
      stamp[j] = round;
      if (j < i) return 1;  // the pair was met from the other side
      const CktGhost &gi = st.trace->seed.ghosts[s.touching[i]], &gj = st.trace->seed.ghosts[s.touching[j]];
      int64_t ni = (int64_t)s.touching[i] + 1, nj = (int64_t)s.touching[j] + 1;
      // A pair of ghosts lying as one met before takes the joins found
      // there, each touch test made once.
      std::array<int64_t, 4> key{gi.src, gj.src, gj.dx - gi.dx, gj.dy - gi.dy};
      auto known = s.pairJoins.find(key);
      if (known != s.pairJoins.end()) {
        for (const auto& e : known->second) {
          int32_t x = TouchFind(s.u, TouchNode(s.u, (ni << 32) | e.first));
          int32_t y = TouchFind(s.u, TouchNode(s.u, (nj << 32) | e.second));
          if (x != y) s.u.up[(size_t)std::max(x, y)] = std::min(x, y);
        }
        return CktStopped(st) ? 0 : 1;
      }
      std::vector<std::pair<int64_t, int64_t>> joins;
      s.joins = &joins;
      TouchBounds w = TouchCut(TouchAreaOf(s.areas[i]), TouchAreaOf(s.areas[j]));
      TouchGhostObjects(st, s, s.touching[j], w, other);
      std::vector<TouchObj> theirs(other);
      for (const TouchObj& y : theirs) {
        if (TouchLayerOf(st, s, y.code) == -1) continue;
        TouchBounds v = TouchCut(TouchBoundsOf(g, y), w);
        if (v.l > v.r || v.b > v.t) continue;
        TouchGhostObjects(st, s, s.touching[i], v, near);
        for (const TouchObj& x : near) TouchPair(st, s, x, y);
        if (s.fail || CktStopped(st)) {
          s.joins = nullptr;
          return 0;
        }
      }
      s.joins = nullptr;
      // The joins by the groups of the two sources, each pair once.
      std::vector<std::pair<int32_t, int32_t>> groups;
      for (const auto& e : joins) {
        int64_t a = e.first, b = e.second;
        if ((a >> 32) != ni) std::swap(a, b);
        groups.emplace_back((int32_t)(a & 0xffffffff), (int32_t)(b & 0xffffffff));
      }
      std::sort(groups.begin(), groups.end());
      groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
      s.pairJoins.emplace(key, std::move(groups));
      return 1;
    });
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

int GhostsTouchJoin(CktState& st) {
  Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  TouchSearch s;
  for (size_t gi = 0; gi < sd.ghosts.size(); gi++)
    if (sd.ghosts[gi].touch && sd.ghosts[gi].block < 0) s.touching.push_back(gi);
  if (s.touching.empty()) return 1;
  int32_t nb = st.store->nb, np = st.store->np;
  if (!sd.ready || !sd.realsNoted || !g.built || sd.parent.size() != (size_t)nb + np + 1 ||
      sd.number.size() != sd.parent.size() || sd.ghostReal.size() != sd.ghosts.size())
    return 0;
  WantedLayers(st, s.wanted);
  for (size_t l = 0; l < s.wanted.size(); l++) {
    s.relevant |= s.wanted[l];
    if (s.wanted[l].any()) s.relevant.set(l);
  }
  // The ghosts' areas in a grid: each object of the store that takes part
  // is looked for among the ghosts whose area its bounds meet.
  for (size_t h : s.touching) {
    const CktGhost& k = sd.ghosts[h];
    s.areas.push_back(Span{k.l, k.b, k.r, k.t});
  }
  SpanGrid grid(s.areas);
  std::vector<int32_t> stamp(s.touching.size(), 0);
  int32_t round = 0;
  if (!TouchStoreObjects(st, s, grid, stamp, round)) return 0;
  if (!TouchGhostPairs(st, s, grid, stamp, round)) return 0;
  if (!TouchGroupsTake(sd, s.u)) return 0;
  sd.codes.clear();
  return 1;
}

// Placements may be kept out of the store only where nothing reads their
// objects but the tracing, the numbering, the pins and the tracking script:
// no connector script, listing of objects, node list of every object,
// antenna table or connector text diagnostics.
namespace {

int GhostsWanted(CktState& st) {
  return st.nodes.seed && st.nodes.useIndex && !st.nodes.schematic && !st.extract.scriptPass && !st.extract.storeWhole &&
         !st.compile.scriptPass && !st.compile.scriptsRead && !st.set.flag[S_CVL] &&
         !st.set.antOn && !(st.set.capFlags & 4) && !st.set.flag[S_CCL] && !st.set.flag[S_CCT];
}

// Bounds every object's outline lies in: a box's corners, a text's
// position, a path's vertices widened by its width. 0 when a record or a
// vertex cannot be had.
int ObjectSpan(CktState& st, int isPath, int32_t i, Span* s) {
  if (!isPath) {
    const CktBox* b = BoxRec(st, i);
    if (!b) return 0;
    *s = Span{std::min(b->left, b->right), std::min(b->bottom, b->top), std::max(b->left, b->right),
              std::max(b->bottom, b->top)};
    return 1;
  }
  const CktPath* p = PathRec(st, i);
  if (!p) return 0;
  *s = Span{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  int n = 0;
  for (int32_t v = p->first; v;) {
    const CktVertex* x = VtxRec(st, v);
    if (!x || n > CKT_PATH_VERTICES) return 0;
    s->l = std::min<int64_t>(s->l, x->x);
    s->r = std::max<int64_t>(s->r, x->x);
    s->b = std::min<int64_t>(s->b, x->y);
    s->t = std::max<int64_t>(s->t, x->y);
    n++;
    if (p->word < 0) break;  // a text: its position
    v = x->next;
  }
  if (n == 0) return 0;
  int64_t w = p->word < 0 ? 0 : std::abs((int64_t)p->width);
  s->l -= w, s->b -= w, s->r += w, s->t += w;
  return 1;
}

// The cell's own objects (and smashed ones) as spans, with its connector
// texts and symbol placements as points; 0 when a record cannot be had.
// Real node texts are left out: those on a ghost are looked for among its
// objects.
int OwnItems(CktState& st, std::vector<Span>& items) {
  for (int32_t i = 1; i <= st.nodes.ownBoxes; i++) {
    Span s;
    if (!ObjectSpan(st, 0, i, &s)) return 0;
    items.push_back(s);
  }
  for (int32_t i = 1; i <= st.nodes.ownPaths; i++) {
    const CktPath* p = PathRec(st, i);
    if (p && p->word < 0 && (p->word & 0x1ff) != st.set.col) continue;
    Span s;
    if (!ObjectSpan(st, 1, i, &s)) return 0;
    items.push_back(s);
  }
  for (int32_t i = 1; i <= st.store->bankCount[0]; i++) {
    const CktInst* a = InstRec(st, 0, i);
    if (!a) return 0;
    if (InstanceCell(st, 0, i)->flags & CELL_SYMBOL) items.push_back(Span{a->x, a->y, a->x, a->y});
  }
  return 1;
}

// Clears apart[k] for each item k < apart.size() still set whose span
// meets another item's.
void ApartOfAll(const std::vector<Span>& items, std::vector<uint8_t>& apart) {
  SpanGrid grid(items);
  for (size_t k = 0; k < apart.size() && k < items.size(); k++) {
    const Span& e = items[k];
    if (!apart[k] || e.l > e.r || e.b > e.t) continue;
    grid.Each(e, [&](size_t i) {
      if (i != k && SpanMeets(items[i], e)) apart[k] = 0;
      return apart[k] != 0;
    });
  }
}

// Every text of the cell (its own and smashed) and every symbol
// placement, as points: what the searches by point ask about. 0 when a
// record cannot be had.
int CellPoints(CktState& st, std::vector<Span>& points) {
  for (int32_t i = 1; i <= st.nodes.ownPaths; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p) return 0;
    if (p->word >= 0) continue;
    Span s;
    if (ObjectSpan(st, 1, i, &s)) points.push_back(s);  // else without a position: no search finds it
  }
  for (int32_t i = 1; i <= st.store->bankCount[0]; i++) {
    const CktInst* a = InstRec(st, 0, i);
    if (!a) return 0;
    if (InstanceCell(st, 0, i)->flags & CELL_SYMBOL) points.push_back(Span{a->x, a->y, a->x, a->y});
  }
  return 1;
}

// Of the repeats that do not stand apart, those whose extent holds no
// text and no symbol placement of the cell: every search by a point then
// finds their objects only among the store's, and they can be kept out of
// it, joined to the rest where they meet it.
std::vector<uint8_t> PlacementsTouchable(CktState& st, const std::vector<int32_t>& insts, const std::vector<Span>& extent,
                                         const std::vector<uint8_t>& apart) {
  std::vector<uint8_t> touchable(insts.size(), 0);
  std::unordered_map<int64_t, int> seen;
  for (size_t k = 0; k < insts.size() && k < extent.size(); k++) {
    InstanceFetch(st, 0, insts[k]);
    const CktPlace& p = st.store->place[0];
    int64_t key = ((int64_t)p.cell << 4) | (p.orient << 1) | (p.outline ? 1 : 0);
    const Span& e = extent[k];
    int sound = e.l <= e.r && e.b <= e.t && e.l > INT32_MIN && e.b > INT32_MIN && e.r < INT32_MAX && e.t < INT32_MAX;
    touchable[k] = sound && seen[key]++ > 0 && !(k < apart.size() && apart[k]);
  }
  std::vector<Span> points;
  if (!CellPoints(st, points)) return std::vector<uint8_t>(insts.size(), 0);
  std::vector<Span> areas(extent);
  for (size_t k = 0; k < areas.size(); k++)
    if (!touchable[k]) areas[k] = Span{0, 0, -1, -1};
  SpanGrid grid(areas);
  for (const Span& q : points)
    grid.Each(q, [&](size_t k) {
      if (SpanMeets(areas[k], q)) touchable[k] = 0;
      return 1;
    });
  return touchable;
}

// Which placements (by their cells' extents) meet no object, connector
// text or symbol placement of the cell and no other placement, and hold
// their pins: a first guess, before their objects are loaded, checked by
// GhostsStillApart after. Only repeats of a cell the same way round can
// be kept out of the store, so only those are asked about.
std::vector<uint8_t> PlacementsApart(CktState& st, const std::vector<int32_t>& insts, std::vector<Span>& extent) {
  std::vector<uint8_t> apart(insts.size(), 0);
  extent.assign(insts.size(), Span{0, 0, -1, -1});
  std::vector<Span> items;  // placements first (item k is placement k), then the rest
  std::unordered_map<int64_t, int> seen;
  for (size_t k = 0; k < insts.size(); k++) {
    InstanceFetch(st, 0, insts[k]);
    const CktPlace& p = st.store->place[0];
    Span e{p.left, p.bottom, p.right, p.top};
    extent[k] = e;
    items.push_back(e);
    int64_t key = ((int64_t)p.cell << 4) | (p.orient << 1) | (p.outline ? 1 : 0);
    // A clamped extent says nothing of where the objects lie.
    int sound = e.l <= e.r && e.b <= e.t && e.l > INT32_MIN && e.b > INT32_MIN && e.r < INT32_MAX && e.t < INT32_MAX;
    apart[k] = sound && seen[key]++ > 0;
  }
  if (std::find(apart.begin(), apart.end(), 1) == apart.end()) return apart;
  if (!OwnItems(st, items)) return std::vector<uint8_t>(insts.size(), 0);
  ApartOfAll(items, apart);
  return apart;
}

// The span of a block's objects in the store (empty when it has none);
// 0 when a record cannot be had.
int BlockSpan(CktState& st, int32_t block, Span* out) {
  int32_t b0, b1, p0, p1;
  SeedBlockRange(st, block, &b0, &b1, &p0, &p1);
  *out = Span{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (int isPath = 0; isPath < 2; isPath++)
    for (int32_t i = isPath ? p0 : b0; i < (isPath ? p1 : b1); i++) {
      Span s;
      if (!ObjectSpan(st, isPath, i, &s)) return 0;
      *out = Span{std::min(out->l, s.l), std::min(out->b, s.b), std::max(out->r, s.r), std::max(out->t, s.t)};
    }
  return 1;
}

// With every placement loaded, whether each ghost standing apart, by its
// objects (its source's moved) and its pins, still meets no object of the
// cell, no block in the store and no other ghost: the guess from the
// extents held. Each ghost then answers for the points of its area. A
// ghost that touches must still hold no text or symbol of the cell; a pin
// in the area of another placement where either of the two is such a
// ghost is noted, to be looked for among every placement there.
int GhostsStillApart(CktState& st, const std::vector<int32_t>& insts) {
  std::vector<CktGhost>& ghosts = Ghosts(st);
  std::vector<Span> items(ghosts.size());
  std::vector<Span> blockSpan((size_t)SeedBlockCount(st));
  for (int32_t k = 0; k < SeedBlockCount(st); k++)
    if (!BlockSpan(st, k, &blockSpan[(size_t)k])) return 0;
  std::unordered_map<int32_t, size_t> ghostOf;
  std::vector<uint8_t> shared((size_t)std::max(st.nodes.devCount, 0), 0);
  st.trace->seed.sharedPin.clear();
  int touching = 0;
  for (size_t g = 0; g < ghosts.size(); g++) {
    const Span& s = blockSpan[(size_t)ghosts[g].src];
    items[g] = s.l <= s.r ? Span{s.l + ghosts[g].dx, s.b + ghosts[g].dy, s.r + ghosts[g].dx, s.t + ghosts[g].dy} : s;
    ghostOf[ghosts[g].inst] = g;
    touching |= ghosts[g].touch;
  }
  for (int32_t e = 0; e < st.nodes.devCount; e++) {
    const CktDevice& d = st.nodes.dev[e];
    auto it = ghostOf.find(d.inst);
    if (it == ghostOf.end()) continue;
    Span& a = items[it->second];
    a = Span{std::min<int64_t>(a.l, d.x), std::min<int64_t>(a.b, d.y), std::max<int64_t>(a.r, d.x),
             std::max<int64_t>(a.t, d.y)};
  }
  items.insert(items.end(), blockSpan.begin(), blockSpan.end());
  if (!OwnItems(st, items)) return 0;
  std::vector<uint8_t> apart(ghosts.size(), 1);
  for (size_t g = 0; g < ghosts.size(); g++) apart[g] = !ghosts[g].touch;
  ApartOfAll(items, apart);
  for (size_t g = 0; g < ghosts.size(); g++)
    if (!ghosts[g].touch && !apart[g]) return 0;
  if (touching) {
    // Every placement's area (ghosts first, then the blocks in the store,
    // which are the placements not kept out, in their order) by instance.
    size_t places = ghosts.size() + blockSpan.size();
    std::vector<int32_t> instOf(places, -1);
    std::vector<uint8_t> touches(places, 0);
    for (size_t g = 0; g < ghosts.size(); g++) instOf[g] = ghosts[g].inst, touches[g] = (uint8_t)ghosts[g].touch;
    size_t j = ghosts.size();
    for (int32_t inst : insts)
      if (!ghostOf.count(inst) && j < places) instOf[j++] = inst;
    std::unordered_map<int32_t, uint8_t> instTouches;
    for (const CktGhost& g : ghosts)
      if (g.touch) instTouches[g.inst] = 1;
    std::vector<Span> areas(items.begin(), items.begin() + (ptrdiff_t)places);
    std::vector<Span> touched(areas);
    for (size_t k = 0; k < places; k++)
      if (!touches[k]) touched[k] = Span{0, 0, -1, -1};
    std::vector<Span> points;
    if (!CellPoints(st, points)) return 0;
    SpanGrid byTouch(touched);
    for (const Span& q : points)
      if (!byTouch.Each(q, [&](size_t k) { return !SpanMeets(touched[k], q); })) return 0;
    // A pin in another placement's area where either is such a ghost is
    // looked for among every placement there (see ViewAtSharedPin).
    SpanGrid byArea(areas);
    for (int32_t e = 0; e < st.nodes.devCount; e++) {
      const CktDevice& d = st.nodes.dev[e];
      Span q{d.x, d.y, d.x, d.y};
      int mine = instTouches.count(d.inst) > 0;
      if (!byArea.Each(q, [&](size_t k) {
            return !(instOf[k] != d.inst && (mine || touches[k]) && SpanMeets(areas[k], q));
          }))
        shared[(size_t)e] = 1;
    }
  }
  st.trace->seed.sharedPin.swap(shared);
  for (size_t g = 0; g < ghosts.size(); g++) {
    const Span& a = items[g];
    ghosts[g].l = a.l, ghosts[g].b = a.b, ghosts[g].r = a.r, ghosts[g].t = a.t;
  }
  return 1;
}

// Ghost gi copied to the store's end from block src (its source's objects
// there), with the numbers texts put on its objects; its block.
int32_t GhostCopyIn(CktState& st, const CktGhost& g, size_t gi, int32_t src) {
  struct {
    int32_t box0, box1, path0, path1;
  } s{};
  SeedBlockRange(st, src, &s.box0, &s.box1, &s.path0, &s.path1);
  int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1;
  ObjectsCopy(st, s.box0, s.box1, s.path0, s.path1, g.dx, g.dy);
  int32_t block = SeedBlockCount(st);
  SeedBlockAdd(st, g.cell, g.orient, box0, path0, src);
  for (int32_t i = 0; i < s.box1 - s.box0; i++)
    if (int32_t n = GhostObjectNodeAt(st, gi, 0, i))
      if (CktBox* b = BoxRec(st, box0 + i)) b->node = n;
  for (int32_t i = 0; i < s.path1 - s.path0; i++)
    if (int32_t n = GhostObjectNodeAt(st, gi, 1, i))
      if (CktPath* p = PathRec(st, path0 + i)) p->node = n;
  return block;
}

// The placements from the first one kept out of the store on loaded again
// as they come, none kept out, with the numbers the searches by point put
// on their objects (the index must be built again).
void GhostsLoadInOrder(CktState& st) {
  std::vector<CktGhost> ghosts = Ghosts(st);
  if (ghosts.empty()) return;
  const auto mark = st.extract.mark;
  // The records after the mark as they are, numbers the searches by point
  // put on them included (their paths with their vertices): they are put
  // back with the ghosts copied in between, so nothing is read or said
  // again.
  struct Block {
    int32_t cell, copyOf, box0, box1, path0, path1;
    int orient;
  };
  int32_t blocks = SeedBlockCount(st);
  std::vector<Block> tail;
  for (int32_t k = mark.blocks; k < blocks; k++) {
    Block b{};
    SeedBlockOf(st, k, &b.cell, &b.orient, &b.copyOf);
    SeedBlockRange(st, k, &b.box0, &b.box1, &b.path0, &b.path1);
    tail.push_back(b);
  }
  std::vector<CktBox> boxes;
  std::vector<CktPath> paths;
  std::vector<std::vector<CktVertex>> chains;
  for (int32_t i = mark.nb + 1; i <= st.store->nb; i++) {
    const CktBox* b = BoxRec(st, i);
    if (!b) return;
    boxes.push_back(*b);
  }
  for (int32_t i = mark.np + 1; i <= st.store->np; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p) return;
    paths.push_back(*p);
    chains.emplace_back();
    for (int32_t v = p->first; v && chains.back().size() <= (size_t)CKT_MAX_VERTICES;) {
      const CktVertex* x = VtxRec(st, v);
      if (!x) return;
      chains.back().push_back(*x);
      v = x->next;
    }
  }
  st.store->nb = mark.nb;
  st.store->np = mark.np;
  st.store->nv = mark.nv;
  st.store->nt = mark.nt;
  SeedBlocksTruncate(st, mark.blocks);
  Ghosts(st).clear();
  GhostsCounted(st, -(int32_t)ghosts.size());
  std::vector<int32_t> moved((size_t)blocks, -1);  // old block: its new one
  for (int32_t k = 0; k < mark.blocks; k++) moved[(size_t)k] = k;
  size_t g = 0;
  int32_t old = mark.blocks;
  while (!CktStopped(st) && (g < ghosts.size() || old < blocks)) {
    if (g < ghosts.size() && (ghosts[g].before <= old || old >= blocks)) {
      GhostCopyIn(st, ghosts[g], g, moved[(size_t)ghosts[g].src]);
      g++;
      continue;
    }
    int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1;
    const Block& b = tail[(size_t)(old - mark.blocks)];
    for (int32_t i = b.box0; i < b.box1; i++) {
      CktBox* to = BoxRec(st, st.store->nb + 1);
      if (!to) return;
      *to = boxes[(size_t)(i - mark.nb - 1)];
      st.store->nb++;
    }
    for (int32_t i = b.path0; i < b.path1; i++) {
      CktPath* to = PathRec(st, st.store->np + 1);
      if (!to) return;
      st.store->np++;
      const CktPath& from = paths[(size_t)(i - mark.np - 1)];
      const std::vector<CktVertex>& chain = chains[(size_t)(i - mark.np - 1)];
      *to = from;
      to->first = chain.empty() ? 0 : st.store->nv + 1;
      st.store->nt += from.word < 0;
      for (size_t c = 0; c < chain.size(); c++) {
        CktVertex* v = VtxRec(st, st.store->nv + 1);
        if (!v) return;
        st.store->nv++;
        *v = chain[c];
        v->owner = (int32_t)(((uint32_t)chain[c].owner & 0x80000000u) | (uint32_t)st.store->np);
        v->next = c + 1 < chain.size() ? st.store->nv + 1 : 0;
      }
    }
    SeedBlockAdd(st, b.cell, b.orient, box0, path0, b.copyOf >= 0 ? moved[(size_t)b.copyOf] : -1);
    moved[(size_t)old] = SeedBlockCount(st) - 1;
    old++;
  }
  GhostStoredBlocksSet(st, SeedBlockCount(st));
}

// The placements kept out of the store copied in at its end, for the
// relaxation (each stands apart, so where it lies in the store does not
// matter but for the virtual numbers, which keep the order of loading).
void GhostsMaterialize(CktState& st) {
  GhostStoredBlocksSet(st, SeedBlockCount(st));
  for (CktGhost& g : Ghosts(st)) {
    if (g.block >= 0) continue;
    g.block = GhostCopyIn(st, g, (size_t)(&g - Ghosts(st).data()), g.src);
  }
}

int GhostsTouching(CktState& st) {
  int touching = 0;
  for (const CktGhost& g : st.trace->seed.ghosts) touching |= g.touch;
  return touching;
}

}  // namespace

void GhostsChoose(CktState& st, const std::vector<int32_t>& insts) {
  Seed::Choice& c = st.trace->seed.choice;
  c.apart.clear();
  c.touchable.clear();
  c.extent.clear();
  c.round = 0;
  if (!GhostsWanted(st) || insts.size() < 2) return;
  c.apart = PlacementsApart(st, insts, c.extent);
  c.touchable = PlacementsTouchable(st, insts, c.extent, c.apart);
}

int GhostKeepOut(CktState& st, size_t k, const GhostSource& s) {
  Seed& sd = st.trace->seed;
  const Seed::Choice& c = sd.choice;
  if (!st.nodes.seed || k >= c.apart.size() || k >= c.extent.size()) return 0;
  int touch = k < c.touchable.size() && c.touchable[k];
  if (!c.apart[k] && !touch) return 0;
  if (sd.ghosts.empty())
    st.extract.mark = {(int32_t)k, st.store->nb, st.store->np, st.store->nv, st.store->nt, SeedBlockCount(st),
                       st.extract.lowerCells};
  const Span& e = c.extent[k];
  sd.ghosts.push_back(CktGhost{s.inst, s.block, SeedBlockCount(st), s.dx, s.dy, s.boxes, s.paths, s.verts, 0, 0, -1,
                               s.cell, s.orient, e.l, e.b, e.r, e.t, c.apart[k] ? 0 : 1});
  return 1;
}

int GhostsLoadAgain(CktState& st, const std::vector<int32_t>& insts, int over) {
  Seed& sd = st.trace->seed;
  if (sd.ghosts.empty() || CktStopped(st)) return 0;
  if (!over && GhostsStillApart(st, insts)) return 0;
  // Where a guess from the extents fails, the placements from the first
  // ghost on are loaded again as they come: with the ghosts standing
  // apart alone when some touched, then with none.
  int touched = GhostsTouching(st);
  sd.choice.touchable.clear();
  if (!(touched && !over && sd.choice.round == 0)) sd.choice.apart.clear();
  sd.choice.round++;
  sd.ghosts.clear();
  return 1;
}

void GhostsLoaded(CktState& st) {
  GhostStoredBlocksSet(st, SeedBlockCount(st));
  GhostsCounted(st, (int32_t)st.trace->seed.ghosts.size());
}

void GhostsSettle(CktState& st, int ready) {
  int prepared = 0;
  if (GhostsTouching(st) && !(ready && (prepared = GhostGroupsPrepare(st)) && GhostsTouchJoin(st))) {
    // Groups across a ghost that touches are not decided by the groups:
    // the relaxation over the placements as they come decides.
    GhostsLoadInOrder(st);
    IndexBuild(st);
    ready = SeedGroups(st);
    prepared = 0;
  }
  if (!st.trace->seed.ghosts.empty() && !(ready && (prepared || GhostGroupsPrepare(st)))) {
    // The relaxation walks every object: the placements kept out come in.
    SeedUnready(st);
    GhostsMaterialize(st);
    IndexBuild(st);
  }
}

}  // namespace ckt
