// The connected groups of a cell's objects, found once instead of relaxed:
// the blocks of placed cells, the twins among them tested once, and the
// groups of compiled cells kept for their next placements.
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

namespace {

int32_t GroupOf(std::vector<int32_t>& parent, int32_t id) {
  int32_t r = id;
  while (parent[(size_t)r] != r) r = parent[(size_t)r];
  while (parent[(size_t)id] != r) {
    int32_t next = parent[(size_t)id];
    parent[(size_t)id] = r;
    id = next;
  }
  return r;
}

}  // namespace

// Every id's parent made its group's root in one pass in id order: a root
// is its group's least id, so no parent stands above its child.
void GroupsFlatten(std::vector<int32_t>& parent) {
  for (size_t i = 0; i < parent.size(); i++) parent[i] = parent[(size_t)parent[i]];
}

namespace {

// The boxes, then the paths, in store order with their records: the
// records of a page lie together, so a page is looked up once.
template <class F>
void EachBox(CktState& st, F&& f) {
  CktBox* b = nullptr;
  for (int32_t i = 1; i <= st.store->nb; i++) {
    b = (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);
    if (!b) return;
    f(i, *b);
  }
}
template <class F>
void EachPath(CktState& st, F&& f) {
  CktPath* p = nullptr;
  for (int32_t i = 1; i <= st.store->np; i++) {
    p = (i - 1) % CKT_PATH_PER_PAGE ? p + 1 : PathRec(st, i);
    if (!p) return;
    f(i, *p);
  }
}

}  // namespace

// Joins two groups; the smaller id stays the group's.
void GroupsJoin(std::vector<int32_t>& parent, int32_t a, int32_t b) {
  a = GroupOf(parent, a);
  b = GroupOf(parent, b);
  if (a == b) return;
  if (a < b) parent[(size_t)b] = a;
  else parent[(size_t)a] = b;
}

namespace {

// Whether a placement's objects are those of an earlier one moved: same
// counts, layers and widths, bounds shifted by one offset.
int BlockTwins(CktState& st, const SeedBlock& a, const SeedBlock& b) {
  if (a.box1 - a.box0 != b.box1 - b.box0 || a.path1 - a.path0 != b.path1 - b.path0) return 0;
  const Grid& g = st.trace->grid;
  int64_t dx = 0, dy = 0;
  int have = 0;
  auto same = [&](int32_t l0, int32_t b0, int32_t l1, int32_t b1) {
    if (!have) {
      dx = (int64_t)l1 - l0;
      dy = (int64_t)b1 - b0;
      have = 1;
    }
    return (int64_t)l1 - l0 == dx && (int64_t)b1 - b0 == dy;
  };
  for (int32_t k = 0; k < a.box1 - a.box0; k++) {
    int32_t i = a.box0 + k, j = b.box0 + k;
    const CktBox* x = BoxRec(st, i);
    const CktBox* y = BoxRec(st, j);
    if (!x || !y || x->layer != y->layer) return 0;
    if (!same(g.bl[i], g.bb[i], g.bl[j], g.bb[j]) || !same(g.br[i], g.bt[i], g.br[j], g.bt[j])) return 0;
  }
  for (int32_t k = 0; k < a.path1 - a.path0; k++) {
    int32_t i = a.path0 + k, j = b.path0 + k;
    const CktPath* x = PathRec(st, i);
    const CktPath* y = PathRec(st, j);
    if (!x || !y || x->word != y->word || x->width != y->width) return 0;
    if ((g.pl[i] > g.pr[i]) != (g.pl[j] > g.pr[j])) return 0;
    if (g.pl[i] > g.pr[i]) continue;
    if (!same(g.pl[i], g.pb[i], g.pl[j], g.pb[j]) || !same(g.pr[i], g.pt[i], g.pr[j], g.pt[j])) return 0;
  }
  return 1;
}

}  // namespace

// The offset of a twin from the placement it repeats (BlockTwins holds
// for them, or one is the other's copy): that of the first object with
// bounds. 0 when neither has such an object.
int TwinShift(CktState& st, const SeedBlock& a, const SeedBlock& b, int64_t* dx, int64_t* dy) {
  const Grid& g = st.trace->grid;
  if (a.box1 > a.box0 && b.box1 > b.box0) {
    *dx = (int64_t)g.bl[b.box0] - g.bl[a.box0];
    *dy = (int64_t)g.bb[b.box0] - g.bb[a.box0];
    return 1;
  }
  for (int32_t k = 0; k < a.path1 - a.path0 && k < b.path1 - b.path0; k++) {
    int32_t i = a.path0 + k, j = b.path0 + k;
    if (g.pl[i] > g.pr[i] || g.pl[j] > g.pr[j]) continue;
    *dx = (int64_t)g.pl[j] - g.pl[i];
    *dy = (int64_t)g.pb[j] - g.pb[i];
    return 1;
  }
  return 0;
}

namespace {

// The non-text paths of the store one by one: f(path index, record).
template <class F>
void EachObjectPath(CktState& st, F&& f) {
  for (int32_t i = 1; i <= st.store->np; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word >= 0) f(i, *p);
  }
}

// Whether a block's objects are those its cell's compile grouped, moved:
// same layers, widths and vertices, in the same order.
int BlockIsCompiledCell(CktState& st, const SeedBlock& k) {
  Seed& sd = st.trace->seed;
  auto it = sd.cellGroups.find(k.cell);
  if (it == sd.cellGroups.end()) return 0;
  const Seed::CellGroups& c = it->second;
  int32_t boxes = k.box1 - k.box0, paths = k.path1 - k.path0;
  if (boxes != c.boxes || boxes + paths != (int32_t)c.layer.size()) return 0;
  int64_t dx = 0, dy = 0;
  int have = 0;
  auto same = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!have) dx = x1 - x0, dy = y1 - y0, have = 1;
    return x1 - x0 == dx && y1 - y0 == dy;
  };
  for (int32_t i = 0; i < boxes; i++) {
    const CktBox* b = BoxRec(st, k.box0 + i);
    if (!b || b->layer != c.layer[(size_t)i]) return 0;
    if (!same(c.l[(size_t)i], c.b[(size_t)i], b->left, b->bottom) || !same(c.r[(size_t)i], c.t[(size_t)i], b->right, b->top))
      return 0;
  }
  for (int32_t i = 0; i < paths; i++) {
    size_t o = (size_t)(boxes + i);
    const CktPath* p = PathRec(st, k.path0 + i);
    if (!p || p->word < 0 || p->word != c.layer[o] || p->width != c.width[o]) return 0;
    int32_t v = p->first, n = 0, want = c.vOff[(size_t)i + 1] - c.vOff[(size_t)i];
    for (; v && n <= want; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n == want) return 0;
      size_t w = (size_t)(c.vOff[(size_t)i] + n);
      if (!same(c.vx[w], c.vy[w], x->x, x->y)) return 0;
      v = x->next;
    }
    if (n != want) return 0;
  }
  return 1;
}

}  // namespace

void SeedRunBegin(CktState& st) { st.trace->seed.cellGroups.clear(); }

void SeedGroupsKeep(CktState& st, int32_t cell) {
  Seed& sd = st.trace->seed;
  sd.cellGroups.erase(cell);
  // Only groups of every object as loaded will do: the store's and the
  // ghosts' (numbered from their sources' groups), in the order of loading.
  if (!sd.groupsMade || sd.parent.size() != (size_t)st.store->nb + st.store->np + 1) return;
  for (const CktGhost& g : sd.ghosts)
    if (g.block >= 0 || sd.templateOf.size() <= (size_t)g.src || sd.templateOf[(size_t)g.src] < 0) return;
  Seed::CellGroups c;
  int32_t nb = st.store->nb;
  // Each object's group: a store group by its root, a ghost's group joined
  // to the store's by that root, any other by (ghost + 1) << 32 | group.
  std::vector<int64_t> key;
  int ok = 1;
  c.vOff.push_back(0);
  auto box = [&](const CktBox& b, int64_t dx, int64_t dy, int64_t group) {
    c.layer.push_back((int16_t)b.layer);
    c.l.push_back((int32_t)(b.left + dx)), c.b.push_back((int32_t)(b.bottom + dy));
    c.r.push_back((int32_t)(b.right + dx)), c.t.push_back((int32_t)(b.top + dy));
    c.width.push_back(0);
    key.push_back(group);
  };
  auto path = [&](const CktPath& p, int64_t dx, int64_t dy, int64_t group) {
    c.layer.push_back((int16_t)p.word);
    c.l.push_back(0), c.b.push_back(0), c.r.push_back(0), c.t.push_back(0);
    c.width.push_back(p.width);
    int n = 0;
    for (int32_t v = p.first; v && ok; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n > CKT_PATH_VERTICES) {
        ok = 0;
        break;
      }
      c.vx.push_back((int32_t)(x->x + dx)), c.vy.push_back((int32_t)(x->y + dy));
      v = x->next;
    }
    c.vOff.push_back((int32_t)c.vx.size());
    key.push_back(group);
  };
  auto ghostGroup = [&](const CktGhost& g, int32_t rel) -> int64_t {
    size_t gi = (size_t)(&g - sd.ghosts.data());
    int32_t k = TemplateGroup(sd, g, rel);
    auto it = sd.joinedRoot.find(((int64_t)(gi + 1) << 32) | k);
    return it != sd.joinedRoot.end() ? it->second : ((int64_t)(gi + 1) << 32) | k;
  };
  for (int pass = 0; pass < 2 && ok; pass++)
    LiteralOrderWalk(
        st, pass,
        [&](int32_t a, int32_t z) {
          for (int32_t i = a; i < z && ok; i++) {
            if (pass == 0) {
              const CktBox* b = BoxRec(st, i);
              if (!b) ok = 0;
              else box(*b, 0, 0, sd.parent[(size_t)i]);
            } else {
              const CktPath* p = PathRec(st, i);
              if (!p) ok = 0;
              else if (p->word >= 0) path(*p, 0, 0, sd.parent[(size_t)nb + i]);
            }
          }
        },
        [&](CktGhost& g) {
          int32_t b0, b1, p0, p1;
          SeedBlockRange(st, g.src, &b0, &b1, &p0, &p1);
          for (int32_t i = pass ? p0 : b0; i < (pass ? p1 : b1) && ok; i++) {
            int32_t rel = pass ? (b1 - b0) + (i - p0) : i - b0;
            if (pass == 0) {
              const CktBox* b = BoxRec(st, i);
              if (!b) ok = 0;
              else box(*b, g.dx, g.dy, ghostGroup(g, rel));
            } else {
              const CktPath* p = PathRec(st, i);
              if (!p || p->word < 0) ok = 0;  // a source holds no text
              else path(*p, g.dx, g.dy, ghostGroup(g, rel));
            }
          }
        });
  if (!ok) return;
  c.boxes = (int32_t)(c.layer.size() - (c.vOff.size() - 1));
  // Each object's root is the first object of its group as loaded.
  std::unordered_map<int64_t, int32_t> first;
  c.root.assign(key.size(), 0);
  for (size_t i = 0; i < key.size(); i++) c.root[i] = first.emplace(key[i], (int32_t)i).first->second;
  // A store group whose root is a text is no group of objects.
  for (size_t i = 0; i < key.size(); i++)
    if (key[i] < ((int64_t)1 << 32) && key[i] > nb && (PathRec(st, (int32_t)(key[i] - nb)) == nullptr ||
                                                        PathRec(st, (int32_t)(key[i] - nb))->word < 0))
      return;
  sd.cellGroups.emplace(cell, std::move(c));
}

void SeedBlocksBegin(CktState& st) {
  st.trace->seed.blocks.clear();
  st.trace->seed.ghosts.clear();
  st.trace->seed.storedBlocks = 0;
  st.trace->seed.templates.clear();
  st.trace->seed.templateOf.clear();
  st.trace->seed.rank = Seed::Rank();
  st.trace->seed.ghostNode.clear();
  st.trace->seed.ghostReal.clear();
  st.trace->seed.ghostJoined.clear();
  st.trace->seed.joined.clear();
  st.trace->seed.joinedRoot.clear();
  st.trace->seed.codes.clear();
  st.trace->seed.gridSide = 0;
  st.trace->seed.ready = 0;
  st.trace->seed.realsNoted = 0;
}

void SeedBlockAdd(CktState& st, int32_t cell, int orient, int32_t box0, int32_t path0, int32_t copyOf) {
  st.trace->seed.blocks.push_back(
      SeedBlock{cell, orient, box0, st.store->nb + 1, path0, st.store->np + 1, copyOf});
}

int32_t SeedBlockCount(CktState& st) { return (int32_t)st.trace->seed.blocks.size(); }
void SeedBlocksTruncate(CktState& st, int32_t n) {
  if (n >= 0 && (size_t)n < st.trace->seed.blocks.size()) st.trace->seed.blocks.resize((size_t)n);
}

namespace {

// The cell's own objects (those in no block), in store order: f(id).
template <class F>
void EachLoose(CktState& st, F&& f) {
  const Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb, np = st.store->np;
  int32_t i = 1;
  for (const SeedBlock& b : sd.blocks) {
    for (; i < b.box0; i++) f(i);
    i = std::max(i, b.box1);
  }
  for (; i <= nb; i++) f(i);
  i = 1;
  for (const SeedBlock& b : sd.blocks) {
    for (; i < b.path0; i++) f(nb + i);
    i = std::max(i, b.path1);
  }
  for (; i <= np; i++) f(nb + i);
}

struct Rect {
  int32_t l, b, r, t;
};

// Which placements meet something outside themselves (met), those of
// them that are not their own twins standing alone (alone), and the areas
// of what each meets (objects of the cell's own and other placements),
// block k's from near[k] to near[k + 1]; blockArea: each placement's area
// of the objects counted, l > r for none.
void BlocksMeeting(CktState& st, const std::vector<int16_t>& layB, const std::vector<int16_t>& layP,
                   const LayerMask& srcLayers, const LayerMask& anyWanted, std::vector<int32_t>& near,
                   std::vector<Rect>& nearArea, std::vector<Rect>& blockArea) {
  Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  int32_t nb = st.store->nb;
  const std::vector<int32_t>& blockOf = sd.blockOf;
  const std::vector<int32_t>& twinOf = sd.twinOf;
  std::vector<uint8_t>& alone = sd.alone;
  blockArea.assign(sd.blocks.size(), Rect{1, 1, 0, 0});
  alone.assign(sd.blocks.size(), 0);
  struct Item {
    int64_t l, b, r, t;
    int32_t block;  // -1 for an object of the cell's own
  };
  std::vector<Item> items;
  // At most an item a loose object and one a placement: made once, not
  // grown block by block.
  int64_t inBlocks = 0;
  for (const SeedBlock& b : sd.blocks) inBlocks += (int64_t)(b.box1 - b.box0) + (b.path1 - b.path0);
  int64_t loose = (int64_t)nb + st.store->np - inBlocks;
  if (loose >= 0) items.reserve((size_t)loose + sd.blocks.size());
  std::vector<Item> box(sd.blocks.size(), Item{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN, -1});
  auto grow = [](Item& it, int64_t l, int64_t b, int64_t r, int64_t t) {
    it.l = std::min(it.l, l);
    it.b = std::min(it.b, b);
    it.r = std::max(it.r, r);
    it.t = std::max(it.t, t);
  };
  auto counts = [&](int32_t code) {
    int layer = code > 0 ? layB[code] : layP[-code];
    if (layer < 0) return 0;
    if (code > 0 && !(g.br[code] > g.bl[code] && g.bt[code] > g.bb[code])) return 0;
    return srcLayers.test((size_t)layer) || anyWanted.test((size_t)layer) ? 1 : 0;
  };
  auto take = [&](int32_t i) {
    int32_t code = i <= nb ? i : -(i - nb);
    if (!counts(code)) return;
    int64_t l = code > 0 ? g.bl[code] : g.pl[-code], b = code > 0 ? g.bb[code] : g.pb[-code];
    int64_t r = code > 0 ? g.br[code] : g.pr[-code], t = code > 0 ? g.bt[code] : g.pt[-code];
    int32_t k = blockOf[(size_t)i];
    if (k < 0) items.push_back(Item{l, b, r, t, -1});
    else grow(box[(size_t)k], l, b, r, t);
  };
  EachLoose(st, take);
  // A twin's area is the area of the placement it repeats, moved: its
  // objects need not be looked at one by one.
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    const SeedBlock& b = sd.blocks[k];
    int32_t t = twinOf[k];
    int64_t dx = 0, dy = 0;
    if (t != (int32_t)k && TwinShift(st, sd.blocks[(size_t)t], b, &dx, &dy)) {
      const Item& f = box[(size_t)t];
      if (f.l <= f.r) box[k] = Item{f.l + dx, f.b + dy, f.r + dx, f.t + dy, -1};
      continue;
    }
    for (int32_t i = b.box0; i < b.box1; i++) take(i);
    for (int32_t i = b.path0; i < b.path1; i++) take(nb + i);
  }
  for (size_t k = 0; k < box.size(); k++)
    if (box[k].l <= box[k].r) {
      box[k].block = (int32_t)k;
      items.push_back(box[k]);
      blockArea[k] = Rect{(int32_t)box[k].l, (int32_t)box[k].b, (int32_t)box[k].r, (int32_t)box[k].t};
    }
  std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) { return x.l < y.l; });
  std::vector<uint8_t>& met = sd.met;
  met.assign(sd.blocks.size(), 0);
  near.assign(sd.blocks.size() + 1, 0);
  std::vector<std::pair<int32_t, Rect>> meeting;  // (block, the area of what it meets)
  for (size_t i = 0; i < items.size(); i++)
    for (size_t j = i + 1; j < items.size() && items[j].l <= items[i].r; j++) {
      const Item& x = items[i];
      const Item& y = items[j];
      if (x.block < 0 && y.block < 0) continue;
      if (y.b > x.t || x.b > y.t) continue;
      if (x.block >= 0) {
        met[(size_t)x.block] = 1;
        meeting.push_back({x.block, Rect{(int32_t)y.l, (int32_t)y.b, (int32_t)y.r, (int32_t)y.t}});
      }
      if (y.block >= 0) {
        met[(size_t)y.block] = 1;
        meeting.push_back({y.block, Rect{(int32_t)x.l, (int32_t)x.b, (int32_t)x.r, (int32_t)x.t}});
      }
    }
  for (size_t k = 0; k < alone.size(); k++) alone[k] = twinOf[k] != (int32_t)k && !met[k];
  for (const auto& m : meeting) near[(size_t)m.first + 1]++;
  for (size_t k = 1; k < near.size(); k++) near[k] += near[k - 1];
  nearArea.resize(meeting.size());
  std::vector<int32_t> at(near.begin(), near.end() - 1);
  for (const auto& m : meeting) nearArea[(size_t)at[(size_t)m.first]++] = m.second;
}

}  // namespace

namespace {

// Each placement takes the groups of the first placement of the same
// cell the same way round, when its objects are that one's moved: its
// twin. 0 when the blocks do not follow one another in the store.
int BlocksTwinsFind(CktState& st) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb, np = st.store->np;
  size_t ids = (size_t)nb + np + 1;
  std::vector<int32_t>& blockOf = sd.blockOf;
  std::vector<int32_t>& twinOf = sd.twinOf;
  blockOf.assign(ids, -1);
  twinOf.assign(sd.blocks.size(), -1);
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    const SeedBlock& b = sd.blocks[k];
    if (b.box0 < 1 || b.path0 < 1 || b.box1 > nb + 1 || b.path1 > np + 1) return 0;
    // The blocks follow one another in store order (the walks below skip
    // from one to the next).
    if (k > 0 && (b.box0 < sd.blocks[k - 1].box1 || b.path0 < sd.blocks[k - 1].path1)) return 0;
    for (int32_t i = b.box0; i < b.box1; i++) blockOf[(size_t)i] = (int32_t)k;
    for (int32_t i = b.path0; i < b.path1; i++) blockOf[(size_t)nb + i] = (int32_t)k;
    twinOf[k] = (int32_t)k;
    // A copy is its source moved: the source serves as its twin without
    // comparing the objects.
    if (b.copyOf >= 0 && (size_t)b.copyOf < k && twinOf[(size_t)b.copyOf] == b.copyOf &&
        sd.blocks[(size_t)b.copyOf].cell == b.cell && sd.blocks[(size_t)b.copyOf].orient == b.orient &&
        sd.blocks[(size_t)b.copyOf].box1 - sd.blocks[(size_t)b.copyOf].box0 == b.box1 - b.box0 &&
        sd.blocks[(size_t)b.copyOf].path1 - sd.blocks[(size_t)b.copyOf].path0 == b.path1 - b.path0) {
      twinOf[k] = b.copyOf;
      continue;
    }
    for (size_t e = 0; e < k; e++)
      if (twinOf[e] == (int32_t)e && sd.blocks[e].cell == b.cell && sd.blocks[e].orient == b.orient &&
          BlockTwins(st, sd.blocks[e], b)) {
        twinOf[k] = (int32_t)e;
        break;
      }
  }
  return 1;
}

// The groups of the placements that are not their own twins (and of
// those grouped by their cells' compiles) from their twins' groups within.
void TwinsGroupsTake(CktState& st) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb;
  const std::vector<int32_t>& twinOf = sd.twinOf;
  const std::vector<uint8_t>& pre = sd.preGrouped;
  const std::vector<uint8_t>& alone = sd.alone;
  std::vector<int32_t>& all = sd.parent;
  std::vector<int32_t>& own = sd.own;
  // The placements grouped by their cells' compiles: own from the cell's
  // roots (the least id of each group, as moving keeps the order of ids).
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (!pre[k]) continue;
    const SeedBlock& b = sd.blocks[k];
    const Seed::CellGroups& c = sd.cellGroups[b.cell];
    int32_t boxes = b.box1 - b.box0;
    auto idOfRel = [&](int32_t rel) { return rel < boxes ? b.box0 + rel : nb + b.path0 + (rel - boxes); };
    for (int32_t rel = 0; rel < (int32_t)c.root.size(); rel++) {
      int32_t id = idOfRel(rel), root = idOfRel(c.root[(size_t)rel]);
      own[(size_t)id] = root;
      if (sd.met[k]) GroupsJoin(all, id, root);
      else all[(size_t)id] = root;
    }
  }
  // Flattened in id order, as GroupsFlatten does, over the placements that
  // are their own twins (no group of own leaves its placement).
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (twinOf[k] != (int32_t)k || pre[k]) continue;
    const SeedBlock& b = sd.blocks[k];
    for (int32_t i = b.box0; i < b.box1; i++) own[(size_t)i] = own[(size_t)own[(size_t)i]];
    for (int32_t i = nb + b.path0; i < nb + b.path1; i++) own[(size_t)i] = own[(size_t)own[(size_t)i]];
  }
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    int32_t t = twinOf[k];
    if (t == (int32_t)k) continue;
    const SeedBlock& b = sd.blocks[k];
    const SeedBlock& f = sd.blocks[(size_t)t];
    auto moved = [&](int32_t id) {  // the twin's object id as one of b's
      return id <= nb ? b.box0 + (id - f.box0) : nb + b.path0 + (id - nb - f.path0);
    };
    if (alone[k]) {
      // Nothing outside joined these objects: each takes the moved root of
      // its twin's group, which is the least id of its own group too, since
      // moving keeps the order of ids.
      for (int32_t i = f.box0; i < f.box1; i++) all[(size_t)moved(i)] = moved(own[(size_t)i]);
      for (int32_t i = f.path0; i < f.path1; i++) all[(size_t)moved(nb + i)] = moved(own[(size_t)nb + i]);
      continue;
    }
    // An object still a root (the least id of its group) goes straight
    // under its twin group's root moved, which is less.
    auto join = [&](int32_t x, int32_t r) {
      if (x == r) return;
      if (all[(size_t)x] == x && r < x) all[(size_t)x] = r;
      else GroupsJoin(all, x, r);
    };
    for (int32_t i = f.box0; i < f.box1; i++) join(moved(i), moved(own[(size_t)i]));
    for (int32_t i = f.path0; i < f.path1; i++) join(moved(nb + i), moved(own[(size_t)nb + i]));
  }
}

// Each group's real number noted; 0 when a group holds two.
int GroupsRealsNote(CktState& st) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb, np = st.store->np;
  size_t ids = (size_t)nb + np + 1;
  std::vector<int32_t>& all = sd.parent;
  // Two real numbers in one group: which objects keep which, and the clash
  // messages, come from the order of the passes.
  std::vector<int32_t>& real = sd.number;
  real.assign(ids, 0);
  auto note = [&](int32_t id, int32_t n) {
    if (n <= 0) return 1;
    int32_t r = GroupOf(all, id);
    if (real[(size_t)r] && real[(size_t)r] != n) return 0;
    real[(size_t)r] = n;
    return 1;
  };
  GroupsFlatten(all);
  sd.groupsMade = 1;
  int clash = 0;
  EachBox(st, [&](int32_t i, const CktBox& b) { clash |= !note(i, b.node); });
  EachPath(st, [&](int32_t i, const CktPath& p) { clash |= p.word >= 0 && !note(nb + i, p.node); });
  if (clash) return 0;
  return 1;
}

}  // namespace

namespace {

// The cell's groups can be looked for without the relaxation: the layers
// each source is traced to and the layer of every object, with nothing
// numbered yet but by names.
int GroupsSearchable(CktState& st, std::vector<LayerMask>& wanted, std::vector<int16_t>& layB,
                     std::vector<int16_t>& layP) {
  if (!st.nodes.seed || st.nodes.schematic || !st.trace->grid.built || CktStopped(st)) return 0;
  if (st.store->bLim || st.store->pLim || st.store->vLim || st.store->aLim) return 0;
  // A layer both conductor and insulator would mix the kinds of the passes.
  for (int l = 1; l < kLayers; l++)
    if (InsulatorLayer(st, l) && ConductorLayer(st, l)) return 0;
  WantedLayers(st, wanted);
  if (!ObjectLayers(st, layB, layP)) return 0;
  // Only names placed so far: a virtual number here is not the creation's.
  int early = 0;
  EachBox(st, [&](int32_t, const CktBox& b) { early |= b.node < 0; });
  EachPath(st, [&](int32_t, const CktPath& p) { early |= p.word >= 0 && p.node < 0; });
  return !early;
}

// Of a placement whose own pairs are not wanted, the objects kept in the
// search: by place in the placement (boxes, then paths), and the places
// kept, ascending.
struct Kept {
  std::vector<uint8_t> mask;
  std::vector<int32_t> at;
};

// One search for the groups of the cell's objects.
struct GroupSearch {
  std::vector<LayerMask> wanted;
  std::vector<int16_t> layB, layP;
  LayerMask anyWanted, srcLayers;
  int32_t nb = 0, np = 0;
  // Per block the areas of what lies near it outside it (CSR), and its
  // own area.
  std::vector<int32_t> near;
  std::vector<Rect> nearArea, blockArea;
  std::map<std::vector<int64_t>, Kept> keptAlike;
  std::vector<const Kept*> kept;  // per block
};

// A placement left out of the search: it stands alone, or its cell's
// compile grouped it and it meets nothing.
int BlockLeft(const Seed& sd, int32_t k) {
  return sd.alone[(size_t)k] || (sd.preGrouped[(size_t)k] && !sd.met[(size_t)k]);
}

// Each object its own group to begin with. A placement standing alone
// takes its twin's groups whole later; the groups within a placement
// (own) are wanted only for those that are their own twins.
void GroupsBegin(CktState& st, const GroupSearch& s) {
  Seed& sd = st.trace->seed;
  std::vector<int32_t>& all = sd.parent;
  std::vector<int32_t>& own = sd.own;
  size_t ids = (size_t)s.nb + s.np + 1;
  all.resize(ids);
  own.resize(ids);
  all[0] = own[0] = 0;
  EachLoose(st, [&](int32_t i) { all[(size_t)i] = i; });
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    const SeedBlock& b = sd.blocks[k];
    int self = sd.twinOf[k] == (int32_t)k;
    if (sd.alone[k] && !self) continue;
    for (int32_t i = b.box0; i < b.box1; i++) {
      all[(size_t)i] = i;
      if (self) own[(size_t)i] = i;
    }
    for (int32_t i = s.nb + b.path0; i < s.nb + b.path1; i++) {
      all[(size_t)i] = i;
      if (self) own[(size_t)i] = i;
    }
  }
}

// An object of block k whose bounds meet the area of something outside it.
int MeetsNear(const Grid& g, const GroupSearch& s, int32_t k, int32_t code) {
  int32_t l = code > 0 ? g.bl[code] : g.pl[-code], b = code > 0 ? g.bb[code] : g.pb[-code];
  int32_t r = code > 0 ? g.br[code] : g.pr[-code], t = code > 0 ? g.bt[code] : g.pt[-code];
  for (int32_t a = s.near[(size_t)k]; a < s.near[(size_t)k + 1]; a++) {
    const Rect& m = s.nearArea[(size_t)a];
    if (Meets(l, b, r, t, m.l, m.b, m.r, m.t)) return 1;
  }
  return 0;
}

// The pairs within a twin, or within a placement grouped by its cell's
// compile, are not wanted: of its objects only those whose bounds meet
// the area of something outside it can be in a wanted pair (the other
// object lies in that area, and is kept by the same rule when it is in a
// placement of that kind too). An object within the placement's area
// meets such an area where it meets the part inside the placement's
// area, so twins whose parts lie alike (rows tied to the same straps)
// share which objects are kept, worked out once on the first twin's.
void KeptFind(CktState& st, GroupSearch& s) {
  const Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  const std::vector<int32_t>& twinOf = sd.twinOf;
  const std::vector<uint8_t>& pre = sd.preGrouped;
  s.kept.assign(sd.blocks.size(), nullptr);
  // Each placement's parts and key made in the same two lists.
  std::vector<std::array<int64_t, 4>> parts;
  std::vector<int64_t> key;
  for (size_t k = 0; k < sd.blocks.size(); k++) {
    if (BlockLeft(sd, (int32_t)k) || (twinOf[k] == (int32_t)k && !pre[k]) || s.blockArea[k].l > s.blockArea[k].r)
      continue;
    const SeedBlock& b = sd.blocks[k];
    const SeedBlock& f = sd.blocks[(size_t)twinOf[k]];
    int64_t dx = 0, dy = 0;
    if (twinOf[k] != (int32_t)k && !TwinShift(st, f, b, &dx, &dy)) continue;
    const Rect& e = s.blockArea[k];
    parts.clear();
    for (int32_t a = s.near[k]; a < s.near[k + 1]; a++) {
      const Rect& m = s.nearArea[(size_t)a];
      parts.push_back({std::max(m.l, e.l) - dx, std::max(m.b, e.b) - dy, std::min(m.r, e.r) - dx,
                       std::min(m.t, e.t) - dy});
    }
    std::sort(parts.begin(), parts.end());
    key.clear();
    key.push_back(twinOf[k]);
    for (const auto& q : parts) key.insert(key.end(), q.begin(), q.end());
    auto it = s.keptAlike.find(key);
    if (it == s.keptAlike.end()) {
      Kept m;
      m.mask.assign((size_t)(b.box1 - b.box0) + (b.path1 - b.path0), 0);
      for (int32_t i = b.box0; i < b.box1; i++) m.mask[(size_t)(i - b.box0)] = (uint8_t)MeetsNear(g, s, (int32_t)k, i);
      for (int32_t i = b.path0; i < b.path1; i++)
        m.mask[(size_t)(b.box1 - b.box0 + i - b.path0)] = (uint8_t)MeetsNear(g, s, (int32_t)k, -i);
      for (size_t r = 0; r < m.mask.size(); r++)
        if (m.mask[r]) m.at.push_back((int32_t)r);
      it = s.keptAlike.emplace(key, std::move(m)).first;
    }
    s.kept[k] = &it->second;
  }
}

// The wanted pairs of the search joined into groups (and, within a
// placement that is its own twin, into its own groups). 1 when a pair
// touches one way only: numbers would pass one way, the relaxation decides.
int PairsJoin(CktState& st, const GroupSearch& s) {
  Seed& sd = st.trace->seed;
  const Grid& g = st.trace->grid;
  const std::vector<int32_t>& blockOf = sd.blockOf;
  const std::vector<int32_t>& twinOf = sd.twinOf;
  const std::vector<uint8_t>& pre = sd.preGrouped;
  int32_t nb = s.nb, np = s.np;
  std::vector<uint8_t>& pathSrc = sd.pathSrc;  // 0 not tried, 1 loads, 2 not
  pathSrc.assign((size_t)np + 1, 0);
  auto alive = [&](int32_t code) {
    if (code > 0) return g.br[code] > g.bl[code] && g.bt[code] > g.bb[code];
    uint8_t& state = pathSrc[(size_t)-code];
    if (state == 0) state = PathIsArea(st, -code) && LoadPathOutline(st, -code, 0, 0, 0) ? 1 : 2;
    return state == 1;
  };
  // The touch test a visit of source a makes on target b.
  auto touches = [&](int32_t a, int32_t b) {
    if (a > 0 && b > 0) return BoxesTouch(g.bl[a], g.bb[a], g.br[a], g.bt[a], g.bl[b], g.bb[b], g.br[b], g.bt[b]);
    if (a > 0) LoadBoxOutline(st, a, 0, 0);
    else LoadPathOutline(st, -a, 0, 0, 0);
    int loaded = b > 0 ? LoadBoxOutline(st, b, 1, 1) : LoadPathOutline(st, -b, 1, 1, 0);
    return loaded && (SlotsTouchRows(st) || SlotsTouchEdges(st)) ? 1 : 0;
  };
  auto layerOf = [&](int32_t code) { return code > 0 ? s.layB[code] : s.layP[-code]; };
  auto idOf = [nb](int32_t code) { return code > 0 ? code : nb - code; };
  auto keep = [&](int32_t code) -> int32_t {
    int32_t k = blockOf[(size_t)idOf(code)];
    if (k < 0) return 1;
    if (BlockLeft(sd, k)) return 0;
    if (twinOf[(size_t)k] == k && !pre[(size_t)k]) return 1;
    const SeedBlock& b = sd.blocks[(size_t)k];
    const Kept* m = s.kept[(size_t)k];
    if (m && (code > 0 || g.pl[-code] <= g.pr[-code]))  // a path without bounds lies nowhere
      return m->mask[(size_t)(code > 0 ? code - b.box0 : b.box1 - b.box0 - code - b.path0)] ? k + 2 : 0;
    return MeetsNear(g, s, k, code) ? k + 2 : 0;
  };
  // Past the objects of a placement left out, or to its next object kept
  // (or a path of it without bounds, which keep asks about itself).
  auto skip = [&](int32_t id) -> int32_t {
    if (id > nb + np) return id;
    int32_t k = blockOf[(size_t)id];
    if (k < 0) return id;
    const SeedBlock& b = sd.blocks[(size_t)k];
    int isPath = id > nb;
    int32_t end = isPath ? nb + b.path1 : b.box1;
    if (BlockLeft(sd, k)) return end;
    const Kept* m = s.kept[(size_t)k];
    if (!m || (isPath && g.pl[id - nb] > g.pr[id - nb])) return id;
    int32_t boxes = b.box1 - b.box0;
    int32_t rel = isPath ? boxes + (id - nb - b.path0) : id - b.box0;
    auto at = std::lower_bound(m->at.begin(), m->at.end(), rel);
    int32_t next = at == m->at.end() ? INT32_MAX : *at;
    if (!isPath) return next < boxes ? b.box0 + next : end;
    // Paths without bounds between here and the next kept one are asked about.
    for (int32_t i = id; i < end; i++) {
      int32_t r = boxes + (i - nb - b.path0);
      if (r >= next || g.pl[i - nb] > g.pr[i - nb]) return i;
    }
    return end;
  };
  std::vector<int32_t>& all = sd.parent;
  std::vector<int32_t>& own = sd.own;
  int oneWay = 0;
  MeetingPairs(st, s.layB, s.layP, s.srcLayers, s.anyWanted, keep, skip, [&](int32_t a, int32_t b) {
    if (oneWay || CktStopped(st)) return;
    int32_t ia = idOf(a), ib = idOf(b);
    int32_t block = blockOf[(size_t)ia];
    int inside = block >= 0 && block == blockOf[(size_t)ib];
    if (inside && (twinOf[(size_t)block] != block || pre[(size_t)block])) return;  // its twin's, or its cell's
    int la = layerOf(a), lb = layerOf(b);
    int ab = s.wanted[(size_t)la].test((size_t)lb) && alive(a) && touches(a, b);
    int ba = s.wanted[(size_t)lb].test((size_t)la) && alive(b) && touches(b, a);
    if (ab != ba) {
      oneWay = 1;
      return;
    }
    if (!ab) return;
    GroupsJoin(all, ia, ib);
    if (inside) GroupsJoin(own, ia, ib);
  });
  return oneWay;
}

}  // namespace

int SeedGroups(CktState& st) {
  Seed& sd = st.trace->seed;
  sd.groupsMade = 0;
  sd.ready = 0;
  sd.realsNoted = 0;
  sd.parent.clear();
  GroupSearch s;
  if (!GroupsSearchable(st, s.wanted, s.layB, s.layP)) return 0;
  s.nb = st.store->nb;
  s.np = st.store->np;
  if (!BlocksTwinsFind(st)) return 0;
  for (size_t l = 0; l < s.wanted.size(); l++) {
    s.anyWanted |= s.wanted[l];
    if (s.wanted[l].any()) s.srcLayers.set(l);
  }
  int overflow = st.scan.overflow;
  st.scan.overflow = 0;
  // A later placement that meets nothing outside itself adds no pair of
  // its own: its objects are left out of the search (alone).
  BlocksMeeting(st, s.layB, s.layP, s.srcLayers, s.anyWanted, s.near, s.nearArea, s.blockArea);
  // A first placement whose objects are its cell's as compiled, moved,
  // takes that compile's groups: its own pairs are not tested again, and
  // when it meets nothing it is left out of the search like a twin.
  sd.preGrouped.assign(sd.blocks.size(), 0);
  for (size_t k = 0; k < sd.blocks.size(); k++)
    if (sd.twinOf[k] == (int32_t)k && sd.blocks[k].orient == 0)
      sd.preGrouped[k] = BlockIsCompiledCell(st, sd.blocks[k]);
  GroupsBegin(st, s);
  KeptFind(st, s);
  int oneWay = PairsJoin(st, s);
  int dropped = st.scan.overflow;
  st.scan.overflow = overflow;
  if (oneWay || dropped || CktStopped(st)) return 0;
  TwinsGroupsTake(st);
  if (!GroupsRealsNote(st)) return 0;
  sd.ready = 1;
  sd.realsNoted = 1;
  return 1;
}

namespace {

// Every member of a group takes the number its group chooses.
// SeedGroups left every id's parent its group's root.
template <class F>
void GroupsNumber(CktState& st, F&& choose) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb;
  const int32_t* root = sd.parent.data();
  EachBox(st, [&](int32_t i, CktBox& b) { b.node = choose(root[i], b.node); });
  EachPath(st, [&](int32_t i, CktPath& p) {
    if (p.word >= 0) p.node = choose(root[nb + i], p.node);
  });
}

// The number of each group: its real number, else its virtual number
// nearest zero (the first created), else none. Returns how many groups
// took a virtual number: each virtual number was made for one object, so
// no two groups share one, and this is the count of virtual numbers left.
int32_t GroupsSpread(CktState& st, int kind) {
  Seed& sd = st.trace->seed;
  int32_t nb = st.store->nb, np = st.store->np;
  std::vector<int32_t>& best = sd.number;
  if (kind == 0 && sd.realsNoted) {
    // Before the virtual numbers every number is real or none, and no group
    // holds two: the numbers noted are the ones chosen.
    sd.realsNoted = 0;
    GroupsNumber(st, [&](int32_t group, int32_t n) { return best[(size_t)group] ? best[(size_t)group] : n; });
    return 0;
  }
  best.assign((size_t)nb + np + 1, 0);
  auto better = [](int32_t have, int32_t n) {
    if (n == 0 || have > 0) return have;
    if (have == 0 || n > 0) return n;
    return std::max(have, n);
  };
  const int32_t* root = sd.parent.data();
  EachBox(st, [&](int32_t i, const CktBox& b) {
    int32_t r = root[i];
    best[(size_t)r] = better(best[(size_t)r], b.node);
  });
  EachPath(st, [&](int32_t i, const CktPath& p) {
    if (p.word < 0) return;
    int32_t r = root[nb + i];
    best[(size_t)r] = better(best[(size_t)r], p.node);
  });
  // The groups joined through ghosts: their objects there were numbered
  // too, each group from its first.
  for (Seed::Joined& j : sd.joined) {
    int32_t& b = best[(size_t)j.root];
    for (const auto& e : j.groups) {
      const CktGhost& g = sd.ghosts[e.first];
      b = better(b, RawOf(sd, g, e.second, g.boxBase, g.pathBase, 1));
    }
    j.number = b;
  }
  GroupsNumber(st, [&](int32_t group, int32_t n) { return best[(size_t)group] ? best[(size_t)group] : n; });
  int32_t virtuals = 0;
  for (size_t i = 1; i < best.size(); i++) virtuals += best[i] < 0 && sd.parent[i] == (int32_t)i;
  for (const CktGhost& g : sd.ghosts)
    if (g.block < 0) virtuals += GhostGroupCount(st, g);
  return virtuals;
}

}  // namespace

void SeedRelax(CktState& st, int a) {
  if (!st.trace->seed.ready) {
    NodeRelax(st, a);
    return;
  }
  if (CktStopped(st)) return;
  int32_t virtuals = GroupsSpread(st, a);
  st.trace->seed.realsNoted = 0;
  if (a == 1) {
    RemainStatus(st, virtuals);
    st.trace->seed.ready = 0;
    st.trace->seeded++;
  }
}

int32_t SeededCells(CktState& st) { return st.trace->seeded; }

std::vector<CktGhost>& Ghosts(CktState& st) { return st.trace->seed.ghosts; }
void SeedUnready(CktState& st) {
  st.trace->seed.ready = 0;
  st.trace->seed.realsNoted = 0;
}
int32_t GhostedPlacements(CktState& st) { return st.trace->seed.ghosted; }
void GhostsCounted(CktState& st, int32_t n) { st.trace->seed.ghosted += n; }
int32_t GhostStoredBlocks(CktState& st) { return st.trace->seed.storedBlocks; }
void GhostStoredBlocksSet(CktState& st, int32_t n) { st.trace->seed.storedBlocks = n; }

void SeedBlockRange(CktState& st, int32_t block, int32_t* box0, int32_t* box1, int32_t* path0, int32_t* path1) {
  const SeedBlock& b = st.trace->seed.blocks[(size_t)block];
  *box0 = b.box0;
  *box1 = b.box1;
  *path0 = b.path0;
  *path1 = b.path1;
}

void SeedBlockOf(CktState& st, int32_t block, int32_t* cell, int* orient, int32_t* copyOf) {
  const SeedBlock& b = st.trace->seed.blocks[(size_t)block];
  *cell = b.cell;
  *orient = b.orient;
  *copyOf = b.copyOf;
}


}  // namespace ckt
