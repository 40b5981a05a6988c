// Layer tracing: node numbers spread from object to touching object through
// the trace table until nothing changes. The passes and the contacts each
// source keeps between them.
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

CktTraceState* CktTraceStateNew() { return new CktTraceState(); }
void CktPartFree::operator()(CktTraceState* p) const { delete p; }

namespace {

// The walk over every object without the index (the reference the
// contacts must match). lazyBox: a source box whose ring is put into slot 0
// only when some target is tested against it (its bounds are there
// already); most visits find every candidate on the source's node and test
// nothing.
void TargetsOf(CktState& st, int kind, int level, int merged, int tgtLayer, int32_t s, int32_t selfBox, int32_t selfPath,
               int32_t lazyBox) {
  for (int32_t i = 1; i <= st.store->nb; i++) {
    if (CktStopped(st)) return;
    if (i == selfBox) continue;
    CktBox* b = BoxRec(st, i);
    if (!b) return;
    int layer = b->layer & 0x1ff;
    if (!(layer == tgtLayer || (merged && TraceLayerIn(st, layer, level, 1)))) continue;
    int32_t d = b->node;
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    if (lazyBox) {
      LoadBoxOutline(st, lazyBox, 0, 0);
      lazyBox = 0;
    }
    if (!LoadBoxOutline(st, i, 1, 1)) continue;
    if (!AreasOverlapOnRows(st, kind, i, 0, s)) AreasShareEdge(st, kind, i, 0, s);
  }
  for (int32_t i = 1; i <= st.store->np; i++) {
    if (CktStopped(st)) return;
    if (i == selfPath) continue;
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word < 0 || !PathIsArea(st, i)) continue;
    int layer = p->word & 0x1ff;
    if (!(layer == tgtLayer || (merged && TraceLayerIn(st, layer, level, 1)))) continue;
    int32_t d = p->node;
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    if (lazyBox) {
      LoadBoxOutline(st, lazyBox, 0, 0);
      lazyBox = 0;
    }
    if (!LoadPathOutline(st, i, 1, 1, 0)) continue;
    if (!AreasOverlapOnRows(st, kind, i, 1, s)) AreasShareEdge(st, kind, i, 1, s);
  }
}

int SignFits(int kind, int32_t n) {
  if (n == 0) return 0;
  if (kind == 0) return n > 0;
  if (kind == 1) return n < 0;
  return 1;
}


// The passes of level i in one round of the relaxation, in their order
// (the rounds repeat the same passes): the level's conductors, then its
// conductors to insulators and on. up: the rising sweep (levels 0..6),
// else the falling one (7..1).
template <class F>
void PassesOfLevel(CktState& st, int a, int i, int up, F&& pass) {
  auto levelSteps = [&](int level) {
    int mergedCount = 0;
    for (int k = 0; k < CKT_LIST; k++)
      if (st.set.merged[level][k]) mergedCount++;
    for (int k = 0; k < CKT_LIST && !CktStopped(st); k++) pass(PassSpec{a, level, 0, st.set.traced[level][k], 0});
    if (mergedCount > 1)
      for (int k = 0; k < CKT_LIST && !CktStopped(st); k++) pass(PassSpec{a, level, 1, st.set.merged[level][k], 0});
  };
  // Cuts through one insulator that overlap or share an edge are one hole,
  // so one node: a contact drawn as two boxes, one on the active and one on
  // the poly, joins them as the single box would.
  auto cutsJoin = [&](int list) {
    for (int n = 0; n < CKT_LIST; n++)
      for (int m = 0; m < CKT_LIST && !CktStopped(st); m++)
        if (st.set.insul[list][n] && st.set.insul[list][m])
          pass(PassSpec{4, list, 0, st.set.insul[list][n], st.set.insul[list][m]});
  };
  levelSteps(i);
  if (up) {
    for (int m = 0; m < CKT_LIST; m++)
      for (int l = 0; l < CKT_LIST; l++)
        if (st.set.traced[i][m] && st.set.insul[i][l]) pass(PassSpec{2, i, 0, st.set.traced[i][m], st.set.insul[i][l]});
    cutsJoin(i);
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.traced[i + 1][l] && st.set.insul[i][m]) pass(PassSpec{3, i, 0, st.set.insul[i][m], st.set.traced[i + 1][l]});
    for (int n = 0; n < CKT_LIST; n++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[i][n] && st.set.insul[i + 1][m]) pass(PassSpec{4, i, 0, st.set.insul[i][n], st.set.insul[i + 1][m]});
  } else {
    int n = i;
    for (int m = 0; m < CKT_LIST; m++)
      for (int l = 0; l < CKT_LIST; l++)
        if (st.set.traced[n][m] && st.set.insul[n - 1][l]) pass(PassSpec{2, n, 0, st.set.traced[n][m], st.set.insul[n - 1][l]});
    cutsJoin(n - 1);
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[n - 1][l] && st.set.traced[n - 1][m]) pass(PassSpec{3, n, 0, st.set.insul[n - 1][l], st.set.traced[n - 1][m]});
    for (int l = 0; l < CKT_LIST; l++)
      for (int m = 0; m < CKT_LIST; m++)
        if (st.set.insul[n][l] && st.set.insul[n - 1][m]) pass(PassSpec{4, n, 0, st.set.insul[n][l], st.set.insul[n - 1][m]});
  }
}

// The layers a pass looks at for targets; an empty mask for a pass that
// does nothing.
LayerMask TargetMask(CktState& st, const PassSpec& p, int* srcLayer) {
  LayerMask m;
  *srcLayer = p.src;
  if (p.src <= 0 || p.src >= kLayers) return m;
  if (p.kind >= 2 && p.tgt == 0) return m;
  int tgt = p.kind <= 1 ? p.src : p.tgt;
  if (tgt > 0 && tgt < kLayers) m.set((size_t)tgt);
  if (p.merged)
    for (int l = 0; l < kLayers; l++)
      if (TraceLayerIn(st, l, p.level, 1)) m.set((size_t)l);
  return m;
}

// The numbers as the store has them, one after another (boxes 1..nb, then
// path n at nb + n): the passes read them far more often than they change.
inline int32_t NodeOf(CktState& st, int32_t code) { return st.trace->contacts.node[(size_t)(code > 0 ? code : st.trace->contacts.nb - code)]; }

void NodesMirror(CktState& st) {
  Contacts& c = st.trace->contacts;
  for (Contacts::SrcState& ss : c.st) {
    if (ss.actAt != 0xffffffffu) ss.actAt = 0;  // dead sources stay dead
    ss.nodeAt = 0;
  }
  c.idleSince.clear();
  int32_t nb = st.store->nb, np = st.store->np;
  c.nb = nb;
  c.node.assign((size_t)nb + np + 1, 0);
  c.changed.assign((size_t)nb + np + 1, 0);
  c.changes.clear();
  c.live = 1;
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) return;
    c.node[(size_t)i] = b->node;
  }
  for (int32_t i = 1; i <= np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word >= 0) c.node[(size_t)nb + i] = p->node;  // texts take no part
  }
}

void NodesWriteBack(CktState& st) {
  Contacts& c = st.trace->contacts;
  if (!c.live) return;
  for (int32_t id : c.changes) {
    if (id <= c.nb) {
      CktBox* b = BoxRec(st, id);
      if (b) b->node = c.node[(size_t)id];
    } else {
      CktPath* p = PathRec(st, id - c.nb);
      if (p) p->node = c.node[(size_t)id];
    }
    c.changed[(size_t)id] = 0;
  }
  c.changes.clear();
  c.live = 0;
}

// AreaMerge on the numbers of the relaxation.
void ContactsMerge(CktState& st, int32_t code, int32_t s);

inline int Stopped(CktState& st) { return st.run.abortFlag || st.run.oomFlag; }

}  // namespace

void ContactsDrop(CktState& st) { st.trace->contacts = Contacts(); }

namespace {

// The lists of contacts, by pairs (each list then put in store order,
// boxes first, as the index gives candidates).
void ContactsCollect(CktState& st) {
  Contacts& c = st.trace->contacts;
  int32_t nb = st.store->nb, np = st.store->np;
  LayerMask anyWanted, srcLayers;
  for (size_t l = 0; l < c.wanted.size(); l++) {
    anyWanted |= c.wanted[l];
    if (c.wanted[l].any()) srcLayers.set(l);
  }
  std::vector<int32_t> owner, target;  // directed pairs
  owner.reserve(2 * ((size_t)nb + np));
  target.reserve(2 * ((size_t)nb + np));
  auto layerOf = [&](int32_t code) { return code > 0 ? c.layB[code] : c.layP[-code]; };
  MeetingPairs(st, c.layB, c.layP, srcLayers, anyWanted, [](int32_t) { return 1; }, [](int32_t id) { return id; },
               [&](int32_t a, int32_t b) {
    int la = layerOf(a), lb = layerOf(b);
    if (c.wanted[(size_t)la].test((size_t)lb)) {
      owner.push_back(a > 0 ? a : nb - a);
      target.push_back(b);
    }
    if (c.wanted[(size_t)lb].test((size_t)la)) {
      owner.push_back(b > 0 ? b : nb - b);
      target.push_back(a);
    }
  });
  // Lists by owner (boxes 1..nb, then paths as nb + n), each in store order.
  std::vector<int32_t> head((size_t)nb + np + 2, 0);
  for (int32_t o : owner) head[(size_t)o + 1]++;
  for (size_t k = 1; k < head.size(); k++) head[k] += head[k - 1];
  c.item.assign(owner.size(), 0);
  std::vector<int32_t> fill(head.begin(), head.end());
  for (size_t k = 0; k < owner.size(); k++) c.item[(size_t)fill[(size_t)owner[k]]++] = target[k];
  auto key = [nb](int32_t code) { return code > 0 ? code : nb - code; };
  for (size_t o = 1; o + 1 < head.size(); o++)
    if (head[o + 1] - head[o] > 1)
      std::sort(c.item.begin() + head[o], c.item.begin() + head[o + 1],
                [&](int32_t x, int32_t y) { return key(x) < key(y); });
  c.headB.assign(head.begin(), head.begin() + nb + 2);
  c.headP.assign((size_t)np + 2, 0);
  for (int32_t i = 0; i <= np + 1; i++) c.headP[(size_t)i] = head[(size_t)(nb + i)];
  c.headP[0] = 0;
}

}  // namespace

// Per source layer, the layers some pass of the relaxation traces it to.
void WantedLayers(CktState& st, std::vector<LayerMask>& wanted) {
  wanted.assign(kLayers, LayerMask());
  for (int up = 1; up >= 0; up--)
    for (int i = up ? 0 : 7; up ? i <= 6 : i >= 1; i += up ? 1 : -1)
      PassesOfLevel(st, 0, i, up, [&](const PassSpec& p) {
        int src;
        LayerMask m = TargetMask(st, p, &src);
        if (m.any()) wanted[(size_t)src] |= m;
      });
}

// Layer of every box, and of every path that can be a target (-1 for a
// text, a line or a path without bounds); 0 when a record is missing.
int ObjectLayers(CktState& st, std::vector<int16_t>& layB, std::vector<int16_t>& layP) {
  const Grid& g = st.trace->grid;
  int32_t nb = st.store->nb, np = st.store->np;
  layB.assign(nb + 1, 0);
  layP.assign(np + 1, -1);
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
    if (!b) return 0;
    layB[i] = (int16_t)(b->layer & 0x1ff);
  }
  for (int32_t i = 1; i <= np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) return 0;
    if (p->word >= 0 && g.pl[i] <= g.pr[i] && PathIsArea(st, i)) layP[i] = (int16_t)(p->word & 0x1ff);
  }
  return 1;
}

namespace {

void ContactsBuild(CktState& st) {
  LayersBuild(st);
  Contacts& c = st.trace->contacts;
  Grid& g = st.trace->grid;
  ContactsDrop(st);
  WantedLayers(st, c.wanted);
  int32_t nb = st.store->nb, np = st.store->np;
  if (!ObjectLayers(st, c.layB, c.layP)) return;
  ContactsCollect(st);
  c.touch.assign(c.item.size(), 0);
  // Who lists each object: a change of its number wakes them.
  c.revHeadB.assign(nb + 2, 0);
  c.revHeadP.assign(np + 2, 0);
  for (int32_t code : c.item) (code > 0 ? c.revHeadB[code + 1] : c.revHeadP[-code + 1])++;
  for (int32_t i = 1; i <= nb + 1; i++) c.revHeadB[i] += c.revHeadB[i - 1];
  c.revHeadP[0] = c.revHeadB[nb + 1];
  for (int32_t i = 1; i <= np + 1; i++) c.revHeadP[i] += c.revHeadP[i - 1];
  c.rev.assign(c.item.size(), 0);
  std::vector<int32_t> fillB(c.revHeadB.begin(), c.revHeadB.end()), fillP(c.revHeadP.begin(), c.revHeadP.end());
  for (int32_t i = 1; i <= nb; i++)
    for (int32_t k = c.headB[i]; k < c.headB[i + 1]; k++) {
      int32_t code = c.item[k];
      c.rev[code > 0 ? fillB[code]++ : fillP[-code]++] = i;
    }
  for (int32_t i = 1; i <= np; i++)
    for (int32_t k = c.headP[i]; k < c.headP[i + 1]; k++) {
      int32_t code = c.item[k];
      c.rev[code > 0 ? fillB[code]++ : fillP[-code]++] = -i;
    }
  c.srcStateP.assign(np + 1, 0);
  c.slotB.assign(nb + 1, -1);
  c.slotP.assign(np + 1, -1);
  c.baseB.assign(kLayers, 0);
  c.baseP.assign(kLayers, 0);
  int32_t slots = 0;
  for (int l = 0; l < kLayers; l++) {
    const LayerGrid& lg = g.layer[l];
    c.baseB[l] = slots;
    for (int32_t i : lg.srcBoxes) c.slotB[i] = slots++;
    c.baseP[l] = slots;
    for (int32_t i : lg.srcPaths) c.slotP[i] = slots++;
  }
  c.st.assign((size_t)slots, Contacts::SrcState{0, 0, 0, 0, 0});
  c.layerDirty.assign(kLayers, 0);
  c.pollsB.assign(kLayers, -1);
  c.pollsP.assign(kLayers, -1);
  NodesMirror(st);
  int bits = 0;
  for (int l : g.layersPresent) c.bitOf[l] = (uint8_t)std::min(bits++, 63);
  c.built = 1;
}

void ContactsChanged(CktState& st, int32_t code, int32_t now) {
  Contacts& c = st.trace->contacts;
  if (!c.built) return;
  if (c.tick >= 0xfffffff0u) {
    // Out of ticks: every source is looked at afresh from here.
    for (Contacts::SrcState& ss : c.st) ss.dirty = ss.actAt = ss.nodeAt = 0;
    std::fill(c.layerDirty.begin(), c.layerDirty.end(), 0);
    c.idleSince.clear();
    c.tick = 0;
  }
  size_t id = (size_t)(code > 0 ? code : c.nb - code);
  if (id < c.node.size()) {
    c.node[id] = now;
    if (c.live && !c.changed[id]) {
      c.changed[id] = 1;
      c.changes.push_back((int32_t)id);
    }
  }
  uint32_t t = ++c.tick;
  auto mark = [&](int32_t o) {
    int32_t slot = o > 0 ? c.slotB[o] : c.slotP[-o];
    if (slot < 0) return;
    c.st[(size_t)slot].dirty = t;
    c.layerDirty[(size_t)(o > 0 ? c.layB[o] : c.layP[-o] >= 0 ? c.layP[-o] : PathRec(st, -o)->word & 0x1ff)] = t;
  };
  int32_t from, to;
  if (code > 0) {
    if (code >= (int32_t)c.slotB.size()) return;
    from = c.revHeadB[code];
    to = c.revHeadB[code + 1];
  } else {
    if (-code >= (int32_t)c.slotP.size()) return;
    from = c.revHeadP[-code];
    to = c.revHeadP[-code + 1];
  }
  mark(code);
  for (int32_t k = from; k < to; k++) mark(c.rev[k]);
}

// A visit merges into (or compares with) a touching contact of number d
// only so.
inline int Acts(int32_t s, int32_t d) {
  return d != s && (d == 0 || (d < 0 && s > d) || (s > 0 && d > 0));
}

uint64_t MaskBits(CktState& st, const LayerMask& mask) {
  uint64_t m = 0;
  for (int l : st.trace->grid.layersPresent)
    if (mask.test((size_t)l)) m |= (uint64_t)1 << st.trace->contacts.bitOf[l];
  return m;
}

// The layers of source code's contacts a visit would act on now.
uint64_t ActsNow(CktState& st, int32_t code, int32_t s) {
  Contacts& c = st.trace->contacts;
  int32_t from = code > 0 ? c.headB[code] : c.headP[-code];
  int32_t to = code > 0 ? c.headB[code + 1] : c.headP[-code + 1];
  uint64_t m = 0;
  for (int32_t k = from; k < to; k++) {
    if (c.touch[k] == 2) continue;
    int32_t j = c.item[k];
    int32_t d = NodeOf(st, j);
    // An untested pair whose numbers pass the visit's first check would be
    // tested: it counts.
    if (c.touch[k] == 0 ? !(d == s || (s < 0 && d < 0 && s < d)) : Acts(s, d))
      m |= (uint64_t)1 << c.bitOf[j > 0 ? c.layB[j] : c.layP[-j]];
  }
  return m;
}

// One visit of source code (node s) over its contacts on the pass's
// layers.
void ContactsVisit(CktState& st, const LayerMask& mask, int32_t code, int32_t s) {
  Contacts& c = st.trace->contacts;
  int32_t from = code > 0 ? c.headB[code] : c.headP[-code];
  int32_t to = code > 0 ? c.headB[code + 1] : c.headP[-code + 1];
  int srcLoaded = 0;
  for (int32_t k = from; k < to; k++) {
    if (Stopped(st)) return;
    int32_t j = c.item[k];
    if (!mask.test((size_t)(j > 0 ? c.layB[j] : c.layP[-j]))) continue;
    int32_t d = NodeOf(st, j);
    if (d == s || (s < 0 && d < 0 && s < d)) continue;
    uint8_t t = c.touch[k];
    if (t == 0 && code > 0 && j > 0) {
      const Grid& g = st.trace->grid;
      t = BoxesTouch(g.bl[code], g.bb[code], g.br[code], g.bt[code], g.bl[j], g.bb[j], g.br[j], g.bt[j]) ? 1 : 2;
      c.touch[k] = t;
    } else if (t == 0) {
      if (!srcLoaded) {
        if (code > 0) LoadBoxOutline(st, code, 0, 0);
        else LoadPathOutline(st, -code, 0, 0, 0);
        srcLoaded = 1;
      }
      int loaded = j > 0 ? LoadBoxOutline(st, j, 1, 1) : LoadPathOutline(st, -j, 1, 1, 0);
      t = loaded && (SlotsTouchRows(st) || SlotsTouchEdges(st)) ? 1 : 2;
      c.touch[k] = t;
    }
    if (t != 1) continue;
    ContactsMerge(st, j, s);
  }
}

void ContactsMerge(CktState& st, int32_t code, int32_t s) {
  if (s == 0) return;
  int32_t d = NodeOf(st, code);
  if (s > 0 && d > 0) {
    RealNamesClash(st, s, d);
    return;
  }
  if (d > 0) return;
  if (d == 0 || (d < 0 && s > d)) {
    st.nodes.passFlag = 1;
    st.nodes.cycleFlag = 1;
    ContactsChanged(st, code, s);
  }
}

// The source loops of one pass over the contacts: the same sources in the
// same order as the walk without them, with the abort poll at the same
// objects. 1 when the pass is to end the tracing.
int ContactsPass(CktState& st, int kind, const LayerMask& mask, uint64_t bits, uint64_t key, int srcLayer) {
  Contacts& c = st.trace->contacts;
  const LayerGrid& src = st.trace->grid.layer[srcLayer];
  auto idle = c.idleSince.find(key);
  if (idle != c.idleSince.end() && c.layerDirty[(size_t)srcLayer] <= idle->second) {
    // Nothing to visit: only the abort polls the walk would make.
    for (int isPath = 0; isPath < 2; isPath++) {
      std::vector<int32_t>& polls = isPath ? c.pollsP : c.pollsB;
      if (polls[(size_t)srcLayer] < 0) {
        int32_t n = 0, nextPoll = 100;
        for (int32_t i : isPath ? src.srcPaths : src.srcBoxes)
          if (i >= nextPoll) {
            nextPoll = (i / 100 + 1) * 100;
            n++;
          }
        polls[(size_t)srcLayer] = n;
      }
      for (int32_t n = 0; n < polls[(size_t)srcLayer]; n++)
        if (AbortPoll(st, 0)) break;
      if (AbortPoll(st, 0) || CktStopped(st)) return 1;
    }
    return 0;
  }
  int visited = 0;
  for (int isPath = 0; isPath < 2; isPath++) {
    const std::vector<int32_t>& list = isPath ? src.srcPaths : src.srcBoxes;
    Contacts::SrcState* states = c.st.data() + (isPath ? c.baseP[srcLayer] : c.baseB[srcLayer]);
    int32_t nextPoll = 100;
    for (size_t k = 0; k < list.size(); k++) {
      int32_t i = list[k];
      if (i >= nextPoll) {
        nextPoll = (i / 100 + 1) * 100;
        if (AbortPoll(st, 0)) break;
      }
      if (Stopped(st)) break;
      Contacts::SrcState& ss = states[k];
      if (ss.dirty < ss.actAt && !(ss.act & bits)) continue;
      int32_t code = isPath ? -i : i;
      if (ss.dirty >= ss.nodeAt) {
        ss.node = NodeOf(st, code);
        ss.nodeAt = c.tick + 1;
      }
      int32_t s = ss.node;
      if (!SignFits(kind, s)) continue;
      int dead = 0;
      if (isPath) {
        // An outline that fails to load once never loads: geometry is fixed.
        uint8_t& state = c.srcStateP[(size_t)i];
        if (state == 0) state = PathIsArea(st, i) && LoadPathOutline(st, i, 0, 0, 0) ? 1 : 2;
        dead = state != 1;
      } else {
        dead = st.trace->grid.br[i] <= st.trace->grid.bl[i] || st.trace->grid.bt[i] <= st.trace->grid.bb[i];
      }
      if (dead) {
        // Never a source: passed over at once from now on.
        ss.act = 0;
        ss.actAt = 0xffffffffu;
        continue;
      }
      if (ss.dirty >= ss.actAt) {
        ss.act = ActsNow(st, code, s);
        ss.actAt = c.tick + 1;
      }
      if (ss.act & bits) {
        visited = 1;
        ContactsVisit(st, mask, code, s);
      }
    }
    if (AbortPoll(st, 0) || CktStopped(st)) return 1;
  }
  if (visited) c.idleSince.erase(key);
  else c.idleSince[key] = c.tick;
  return 0;
}

}  // namespace

int AreaMerge(CktState& st, int kind, int32_t target, int targetIsPath, int32_t s) {
  (void)kind;
  if (s == 0) return 1;
  int32_t* d = nullptr;
  if (targetIsPath) {
    CktPath* p = PathRec(st, target);
    if (p) d = &p->node;
  } else {
    CktBox* b = BoxRec(st, target);
    if (b) d = &b->node;
  }
  if (!d) return 1;
  if (s > 0 && *d > 0) {
    RealNamesClash(st, s, *d);
    return 1;
  }
  if (*d > 0) return 1;
  if (*d == 0 || (*d < 0 && s > *d)) {
    *d = s;
    st.nodes.passFlag = 1;
    st.nodes.cycleFlag = 1;
    ContactsChanged(st, targetIsPath ? -target : target, s);
  }
  return 1;
}

int LineMerge(CktState& st, int kind, int32_t s, int32_t target) {
  CktPath* p = PathRec(st, target);
  if (!p) return 1;
  int32_t d = p->node;
  if (RealNamesClash(st, s, d)) return 1;
  // Only a change asks for another pass: otherwise two virtual lines that
  // touch would keep the loop running to its limit.
  if (kind == 0) {
    if (d != s) {
      p->node = s;
      st.nodes.passFlag = 1;
    }
  } else if (d < 0 && s > d) {
    p->node = s;
    st.nodes.passFlag = 1;
  }
  return 1;
}

namespace {
// The source loops of one pass over every object, the abort poll once per
// 100 objects. 1 when the pass is to end the tracing.
int WalkPass(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  int32_t polled = 0;
  for (int32_t i = 1; i <= st.store->nb; i++) {
    if (i / 100 != polled) {
      polled = i / 100;
      if (AbortPoll(st, 0)) break;
    }
    if (CktStopped(st)) break;
    CktBox* b = BoxRec(st, i);
    if (!b) break;
    if (!SignFits(kind, b->node) || (b->layer & 0x1ff) != srcLayer) continue;
    int32_t s = b->node;
    if (b->right <= b->left || b->top <= b->bottom) continue;
    EdgeSlot& w = st.scan.slot[0];
    w.left = b->left; w.bottom = b->bottom; w.right = b->right; w.top = b->top;
    TargetsOf(st, kind, level, merged, tgtLayer, s, i, 0, i);
  }
  if (AbortPoll(st, 0) || CktStopped(st)) return 1;
  polled = 0;
  for (int32_t i = 1; i <= st.store->np; i++) {
    if (i / 100 != polled) {
      polled = i / 100;
      if (AbortPoll(st, 0)) break;
    }
    if (CktStopped(st)) break;
    CktPath* pr = PathRec(st, i);
    if (!pr) break;
    if (pr->word < 0 || !SignFits(kind, pr->node) || (pr->word & 0x1ff) != srcLayer) continue;
    if (!PathIsArea(st, i)) continue;
    int32_t s = pr->node;
    if (!LoadPathOutline(st, i, 0, 0, 0)) continue;
    TargetsOf(st, kind, level, merged, tgtLayer, s, 0, i, 0);
  }
  return AbortPoll(st, 0) || CktStopped(st);
}

// One pass of the relaxation, its numbers where the relaxation keeps them.
void PassWalk(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  LayersBuild(st);
  if (CktStopped(st) || srcLayer == 0) return;
  if (kind >= 2 && tgtLayer == 0) return;
  if (kind <= 1) tgtLayer = srcLayer;
  int p = 1;
  char status[400];
  for (;;) {
    st.nodes.passFlag = 0;
    if (kind <= 1) {
      if (merged)
        snprintf(status, sizeof status, "Merging Conductors on Layers %.255s ... Pass %d", st.set.mergedText[level & 7], p);
      else
        snprintf(status, sizeof status, "Connecting Layer %d Conductors ... Pass %d", srcLayer, p);
    } else if (kind == 2) {
      snprintf(status, sizeof status, "Tracing Layer %d Conductors to Layer %d Insulators", srcLayer, tgtLayer);
    } else if (kind == 3) {
      snprintf(status, sizeof status, "Tracing Layer %d Insulators to Layer %d Conductors", srcLayer, tgtLayer);
    } else {
      snprintf(status, sizeof status, "Tracing Layer %d Insulators to Layer %d Insulators", srcLayer, tgtLayer);
    }
    StatusLine2(st, status, 0);
    if (kind <= 1) p++;
    // With the index built the contacts serve (the source layer's objects
    // in the same order); without it every object is walked.
    const LayerGrid* src = !st.trace->grid.layer.empty() && srcLayer > 0 && srcLayer < kLayers ? &st.trace->grid.layer[srcLayer] : nullptr;
    if (src && st.nodes.useIndex && !st.trace->contacts.built) ContactsBuild(st);
    if (src && st.trace->contacts.built) {
      int sl;
      LayerMask mask = TargetMask(st, PassSpec{kind, level, merged, srcLayer, tgtLayer}, &sl);
      uint64_t key = (uint64_t)kind | (uint64_t)level << 4 | (uint64_t)merged << 8 | (uint64_t)srcLayer << 12 |
                     (uint64_t)tgtLayer << 24;
      if (ContactsPass(st, kind, mask, MaskBits(st, mask), key, srcLayer)) return;
    } else if (WalkPass(st, kind, level, merged, srcLayer, tgtLayer)) {
      return;
    }
    if (!st.nodes.passFlag) return;
    if (kind <= 1 && p >= 100) return;
    if (kind == 2 || kind == 3) return;
  }
}

}  // namespace

void ConnectPass(CktState& st, int kind, int level, int merged, int srcLayer, int tgtLayer) {
  if (st.trace->contacts.built) NodesMirror(st);
  PassWalk(st, kind, level, merged, srcLayer, tgtLayer);
  NodesWriteBack(st);
}

void RemainStatus(CktState& st, int32_t left) {
  char status[120];
  snprintf(status, sizeof status, "Connecting and Reducing Virtual Nodes ... %d Remain", (int)left);
  StatusLine(st, status, 0);
}

void NodeRelax(CktState& st, int a) {
  int own = st.nodes.useIndex && !st.trace->grid.built;
  if (own) IndexBuild(st);
  // Numbers changed since the last relaxation without the contacts seeing
  // it: every source is looked at afresh.
  if (st.trace->contacts.built) NodesMirror(st);
  auto walk = [&st](const PassSpec& p) { PassWalk(st, p.kind, p.level, p.merged, p.src, p.tgt); };
  do {
    st.nodes.cycleFlag = 0;
    for (int i = 0; i <= 6 && !CktStopped(st); i++) PassesOfLevel(st, a, i, 1, walk);
    if (a == 1) RemainStatus(st, VirtualNodesLeft(st));
    for (int n = 7; n >= 1 && !CktStopped(st); n--) PassesOfLevel(st, a, n, 0, walk);
    if (a == 1) RemainStatus(st, VirtualNodesLeft(st));
  } while (!CktStopped(st) && st.nodes.cycleFlag);
  NodesWriteBack(st);
  if (own) IndexDrop(st);
}

void LineTargets(CktState& st, int kind, int layer, int32_t s) {
  static std::vector<int32_t> boxes, paths;
  const EdgeSlot& w = st.scan.slot[0];
  int useIndex = st.nodes.useIndex && st.trace->grid.built;
  if (useIndex) IndexQueryTargets(st, w.left, w.bottom, w.right, w.top, 0, 0, layer & 0x1ff, boxes, paths);
  int32_t np = useIndex ? (int32_t)paths.size() : st.store->np;
  for (int32_t k = 0; k < np; k++) {
    if (CktStopped(st)) return;
    int32_t i = useIndex ? paths[k] : k + 1;
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word < 0 || (p->word & 0x1ff) != layer || p->width != 0 || p->node == s) continue;
    if (!LoadPathOutline(st, i, 1, 1, 1)) continue;
    if (LinesShareVertex(st, kind, s, i)) continue;
    if (VertexOnLine(st, kind, s, i, 0, 1)) continue;
    VertexOnLine(st, kind, s, i, 1, 0);
  }
}

void SchematicPasses(CktState& st, int kind) {
  int own = st.nodes.useIndex && !st.trace->grid.built;
  if (own) IndexBuild(st);
  char status[120];
  for (int p = 1; p <= 99 && !CktStopped(st); p++) {
    snprintf(status, sizeof status, kind == 0 ? "Connecting Schematic Real Nodes ... Pass %d"
                                              : "Connecting Schematic Virtual Nodes ... Pass %d", p);
    StatusLine(st, status, 0);
    st.nodes.passFlag = 0;
    for (int32_t v = 1; v <= st.store->np; v++) {
      if (AbortPoll(st, 0) || CktStopped(st)) break;
      CktPath* pr = PathRec(st, v);
      if (!pr) break;
      if (pr->word < 0 || PathIsArea(st, v)) continue;
      int layer = pr->word & 0x1ff;
      if (!ConductorLayer(st, layer)) continue;
      int32_t s = pr->node;
      if (kind == 0 ? s <= 0 : s >= 0) continue;
      if (!LoadPathOutline(st, v, 0, 0, 1)) continue;
      LineTargets(st, kind, layer, s);
    }
    if (!st.nodes.passFlag) break;
  }
  if (own) IndexDrop(st);
}

// Counted after every sweep of the relaxation: one mark per number (the
// virtual numbers are dense from -1 down) instead of sorting them all.
int32_t VirtualNodesLeft(CktState& st) {
  static std::vector<uint8_t> mark;
  static std::vector<int32_t> seen;
  seen.clear();
  int32_t lowest = 0;
  auto note = [&](int32_t n) {
    if (n >= 0) return;
    seen.push_back(n);
    lowest = std::min(lowest, n);
  };
  if (st.trace->contacts.live) {
    for (size_t id = 1; id < st.trace->contacts.node.size(); id++) note(st.trace->contacts.node[id]);
  } else {
    CktBox* b = nullptr;
    for (int32_t i = 1; i <= st.store->nb; i++) {
      b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
      if (!b) break;
      note(b->node);
    }
    for (int32_t i = 1; i <= st.store->np; i++) {
      CktPath* p = PathRec(st, i);
      if (!p) break;
      if (p->word >= 0) note(p->node);
    }
  }
  int64_t range = -(int64_t)lowest;
  if (range > 4 * (int64_t)seen.size() + 1024) {
    std::sort(seen.begin(), seen.end());
    return (int32_t)(std::unique(seen.begin(), seen.end()) - seen.begin());
  }
  mark.assign((size_t)range + 1, 0);
  int32_t count = 0;
  for (int32_t n : seen) {
    uint8_t& m = mark[(size_t)(-(int64_t)n)];
    count += !m;
    m = 1;
  }
  return count;
}

}  // namespace ckt
