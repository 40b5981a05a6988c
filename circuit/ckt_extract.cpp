#include "ckt_extract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "ckt_load.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_script.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_spans.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "host.h"
#include "outgate.h"

namespace ckt {


namespace {

int InList(const char (*list)[33], int n, const char* name) {
  for (int i = 0; i < n; i++)
    if (list[i][0] && strcasecmp(list[i], name) == 0) return 1;
  return 0;
}

int Outlined(CktState& st, const CktPlace& p) { return p.outline && !st.set.flag[S_OTL]; }

}  // namespace

int CellSmashed(CktState& st, int32_t cell) {
  const CktCell& c = st.store->cells[cell];
  return (c.flags & CELL_RANK_MASK) == 1 && !(c.flags & CELL_SYMBOL) && InList(st.set.smash, 32, c.name);
}

int CellOmitted(CktState& st, int32_t cell) {
  const CktCell& c = st.store->cells[cell];
  return !st.set.compileAll && !(c.flags & CELL_SYMBOL) && InList(st.set.omit, 20, c.name);
}

void GlobalSymbols(CktState& st, int32_t mainCell) {
  StatusLine(st, "Examining Cell Collection", 0);
  for (int32_t i = 1; i <= st.store->cellCount && !CktStopped(st); i++) {
    CktCell& c = st.store->cells[i];
    TlcReadCellObjs(st, c.name);
    if ((c.flags & CELL_RANK_MASK) == 1) c.flags |= CELL_DEVICE_NO_CONN;
    else if (i != mainCell) c.flags |= CELL_UPPER_NO_CONN;
    for (int32_t p = 1; p <= st.store->np; p++) {
      CktPath* r = PathRec(st, p);
      if (r && r->word < 0 && (r->word & 0x1ff) == st.set.col) {
        c.flags &= ~(CELL_DEVICE_NO_CONN | CELL_UPPER_NO_CONN);
        break;
      }
    }
  }
  AbortPoll(st, 10);
  StatusLine(st, "Finding Global Symbols", 0);
  st.nodes.symCount = 0;
  char text[CKT_TEXT_CHARS + 8];
  for (int32_t i = 1; i <= st.store->cellCount && !CktStopped(st); i++) {
    CktCell& c = st.store->cells[i];
    if ((c.flags & CELL_RANK_MASK) != 1) continue;
    TlcReadCellObjs(st, c.name);
    for (int32_t p = 1; p <= st.store->np; p++) {
      CktPath* r = PathRec(st, p);
      if (r && r->word < 0 && (r->word & 0x1ff) == st.set.nnl) {
        TextOfPath(st, p, 10, text, sizeof text);
        // Beyond the table's 63 entries the cell is counted as an error
        // instead of being dropped in silence.
        if (SymbolAdd(st, i, text)) c.flags |= CELL_SYMBOL;
        break;
      }
    }
  }
  AbortPoll(st, 10);
}

void SmashLoad(CktState& st, int32_t instances) {
  for (int32_t i = 1; i <= instances && !CktStopped(st); i++) {
    InstanceFetch(st, 0, i);
    const CktPlace& p = st.store->place[0];
    if (p.symbol) st.extract.symbolInstances++;
    if (CellSmashed(st, p.cell)) {
      TlcReadLower(st, p.name, p.x, p.y, 0);
      st.extract.smashedCells++;
    }
  }
}

namespace {

int AnySmash(CktState& st) {
  for (int i = 0; i < 32; i++)
    if (st.set.smash[i][0]) return 1;
  return 0;
}

// The objects one placement brought into the store, kept to be copied for
// later placements of the same cell the same way round: what flattening
// gives depends on the cell, its turn and its outline flag alone, and a
// second placement's objects are the first's moved. Only a placement
// whose flattening said nothing (no message, count, log line or limit)
// and brought no text serves, and only while no coordinate would meet the
// 32-bit bounds, where placing clamps.
struct Source {
  int32_t block;  // its index among the cell's blocks
  int32_t box0, box1, path0, path1;
  int64_t x, y;           // the placement's position
  int64_t l, b, r, t;     // bounds of its objects' coordinates
  int usable;
  int32_t verts;          // vertices its paths took
};

int Quiet(CktState& st, int err, int warn, int list, long logAt) {
  if (st.run.errCount != err || st.run.warnCount != warn || st.run.listCount != list) return 0;
  if (st.store->bLim || st.store->pLim || st.store->vLim || st.store->aLim || CktStopped(st)) return 0;
  return !st.run.log || ftell(st.run.log.get()) == logAt;
}

// Bounds of the source's coordinates; 0 when it holds a text or a path
// whose vertices cannot be walked.
int SourceMeasure(CktState& st, Source* s) {
  s->l = s->b = INT64_MAX;
  s->r = s->t = INT64_MIN;
  auto grow = [s](int64_t x, int64_t y) {
    s->l = std::min(s->l, x);
    s->r = std::max(s->r, x);
    s->b = std::min(s->b, y);
    s->t = std::max(s->t, y);
  };
  for (int32_t i = s->box0; i < s->box1; i++) {
    const CktBox* b = BoxRec(st, i);
    if (!b) return 0;
    grow(b->left, b->bottom);
    grow(b->right, b->top);
  }
  for (int32_t i = s->path0; i < s->path1; i++) {
    const CktPath* p = PathRec(st, i);
    if (!p || p->word < 0) return 0;
    int n = 0;
    for (int32_t v = p->first; v; n++) {
      const CktVertex* x = VtxRec(st, v);
      if (!x || n > CKT_PATH_VERTICES) return 0;
      grow(x->x, x->y);
      v = x->next;
    }
  }
  return 1;
}

// The source's objects moved by (dx, dy) into the store, in their order.
void SourceCopy(CktState& st, const Source& s, int64_t dx, int64_t dy) {
  static std::vector<int32_t> xs, ys;
  // Boxes as TlcMakeB stores them (corners in order already), without a
  // call per box: a run of records at a time, as far as both the page read
  // and the page written go.
  for (int32_t i = s.box0; i < s.box1 && !st.store->bLim;) {
    if (st.store->nb >= CKT_MAX_BOXES) {
      TlcBLim(st);  // the limit's message, as TlcMakeB gives it
      break;
    }
    CktBox* to = BoxRec(st, st.store->nb + 1);
    if (!to) break;
    const CktBox* from = BoxRec(st, i);
    int32_t run = std::min<int32_t>(s.box1 - i, CKT_MAX_BOXES - st.store->nb);
    run = std::min<int32_t>(run, CKT_BOX_PER_PAGE - st.store->nb % CKT_BOX_PER_PAGE);
    run = std::min<int32_t>(run, CKT_BOX_PER_PAGE - (i - 1) % CKT_BOX_PER_PAGE);
    for (int32_t k = 0; k < run; k++) {
      const CktBox& b = from[k];
      to[k] = CktBox{b.layer, (int32_t)(b.left + dx), (int32_t)(b.bottom + dy), (int32_t)(b.right + dx),
                     (int32_t)(b.top + dy), 0};
    }
    st.store->nb += run;
    i += run;
  }
  for (int32_t i = s.path0; i < s.path1 && !st.store->pLim && !st.store->vLim; i++) {
    CktPath p = *PathRec(st, i);
    xs.clear();
    ys.clear();
    for (int32_t v = p.first; v;) {
      const CktVertex* x = VtxRec(st, v);
      xs.push_back((int32_t)(x->x + dx));
      ys.push_back((int32_t)(x->y + dy));
      v = x->next;
    }
    TlcMakeP(st, p.word, p.width, (int)xs.size(), xs.data(), ys.data());
  }
}

// Repeats below the first level: a placement of the same cell, turned the
// same way at the same depth, as earlier in the same load, is copied from
// it moved (the subtree a placement brings depends on these alone).
struct NestedKey {
  int32_t cell;
  int d, outline;
  int64_t a, b, c, e;
  bool operator==(const NestedKey& o) const {
    return cell == o.cell && d == o.d && outline == o.outline && a == o.a && b == o.b && c == o.c && e == o.e;
  }
};
struct NestedHash {
  size_t operator()(const NestedKey& k) const {
    return std::hash<int64_t>()(((int64_t)k.cell << 8) ^ (k.d << 4) ^ (k.outline << 3) ^ (k.a * 3 + k.b * 5 + k.c * 7 + k.e * 11));
  }
};
using NestedSources = std::unordered_map<NestedKey, Source, NestedHash>;

void Flatten(CktState& st, int d, int anySmash, NestedSources* nested = nullptr) {
  if (d < 0 || d >= CKT_BANKS) return;
  const CktPlace& p = st.store->place[d];
  int smashed = CellSmashed(st, p.cell);
  if ((p.symbol || d >= st.nodes.levelDepth) && !(smashed && d <= st.nodes.levelDepth)) return;
  if (Outlined(st, p)) return;
  if (st.nodes.schematic && p.rank <= 1) return;
  NestedKey key{};
  int err = 0, warn = 0, list = 0;
  long logAt = 0;
  int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1;
  int64_t x = st.store->accX, y = st.store->accY;
  if (nested && d >= 1) {
    CktPlacing t;
    PlacingOf(st, d, 0, 0, &t);
    key = NestedKey{p.cell, d, p.outline ? 1 : 0, t.a, t.b, t.c, t.d};
    auto it = nested->find(key);
    if (it != nested->end()) {
      const Source& s = it->second;
      int64_t dx = x - s.x, dy = y - s.y;
      if (s.usable && s.l <= s.r && s.l + dx > INT32_MIN && s.r + dx < INT32_MAX && s.b + dy > INT32_MIN &&
          s.t + dy < INT32_MAX && s.l > INT32_MIN && s.r < INT32_MAX && s.b > INT32_MIN && s.t < INT32_MAX) {
        SourceCopy(st, s, dx, dy);
        return;
      }
    }
    err = st.run.errCount, warn = st.run.warnCount, list = st.run.listCount;
    logAt = st.run.log ? ftell(st.run.log.get()) : 0;
  }
  TlcReadLower(st, p.name, x, y, d);
  // Below the level depth only smashed cells are loaded: without any the
  // lower instances need not be read.
  if (p.rank >= 2 && d + 1 < CKT_BANKS && (d + 1 < st.nodes.levelDepth || anySmash)) {
    char name[33];
    snprintf(name, sizeof name, "%s", p.name);
    TlcReadC(st, name, d + 1);
    int32_t n = st.store->bankCount[d + 1];
    for (int32_t i = 1; i <= n && !CktStopped(st); i++) {
      InstanceFetch(st, d + 1, i);
      Flatten(st, d + 1, anySmash, nested);
    }
  }
  if (nested && d >= 1 && !nested->count(key)) {
    Source s{0, box0, st.store->nb + 1, path0, st.store->np + 1, x, y, 0, 0, 0, 0, 0, 0};
    s.usable = Quiet(st, err, warn, list, logAt) && SourceMeasure(st, &s);
    nested->emplace(key, s);
  }
}

}  // namespace

void LowerFlatten(CktState& st, int d) { Flatten(st, d, AnySmash(st)); }

namespace {

// Placements may be kept out of the store only where nothing reads their
// objects but the tracing, the numbering, the pins and the tracking script:
// no connector script, listing of objects, node list of every object,
// antenna table or connector text diagnostics.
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

// Loads the placements from `from` on. With `apart`, a repeat of a first
// placement that stands apart is kept out of the store (a ghost); the
// store as it was before the first ghost is noted in the run's mark. With
// `touchable` too, a repeat that meets something but no text or symbol is
// kept out as well (a ghost that touches).
void LoadPlacements(CktState& st, const std::vector<int32_t>& insts, size_t from, const std::vector<uint8_t>* apart,
                    const std::vector<uint8_t>* touchable, const std::vector<Span>& extent,
                    std::unordered_map<int64_t, Source>& sources, NestedSources& nestedSources, int64_t lit[3]) {
  int anySmash = AnySmash(st);
  NestedSources* nested = st.nodes.seed ? &nestedSources : nullptr;
  std::vector<CktGhost>& ghosts = Ghosts(st);
  for (size_t k = from; k < insts.size() && !CktStopped(st); k++) {
    InstanceFetch(st, 0, insts[k]);
    const CktPlace& p = st.store->place[0];
    int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1, nv0 = st.store->nv;
    int64_t key = ((int64_t)p.cell << 4) | (p.orient << 1) | (p.outline ? 1 : 0);
    int64_t x = st.store->accX, y = st.store->accY;
    auto found = sources.find(key);
    int32_t copyOf = -1;  // the block whose objects these are, moved
    if (found == sources.end()) {
      int err = st.run.errCount, warn = st.run.warnCount, list = st.run.listCount;
      long logAt = st.run.log ? ftell(st.run.log.get()) : 0;
      Flatten(st, 0, anySmash, nested);
      Source s{SeedBlockCount(st), box0, st.store->nb + 1, path0, st.store->np + 1, x, y, 0, 0, 0, 0, 0, 0};
      s.usable = Quiet(st, err, warn, list, logAt) && SourceMeasure(st, &s);
      s.verts = st.store->nv - nv0;
      sources.emplace(key, s);
    } else {
      const Source& s = found->second;
      int64_t dx = x - s.x, dy = y - s.y;
      int inside = s.l > s.r || (s.l + dx > INT32_MIN && s.r + dx < INT32_MAX && s.b + dy > INT32_MIN &&
                                 s.t + dy < INT32_MAX && s.l > INT32_MIN && s.r < INT32_MAX &&
                                 s.b > INT32_MIN && s.t < INT32_MAX);
      int32_t boxes = s.box1 - s.box0, paths = s.path1 - s.path0;
      int touch = touchable && k < touchable->size() && (*touchable)[k];
      if (s.usable && inside && st.nodes.seed && apart && ((*apart)[k] || touch) && lit[0] + boxes < CKT_MAX_BOXES &&
          lit[1] + paths < CKT_MAX_PATHS && lit[2] + s.verts < CKT_MAX_VERTICES) {
        if (ghosts.empty())
          st.extract.mark = {(int32_t)k, st.store->nb, st.store->np, st.store->nv, st.store->nt, SeedBlockCount(st),
                             st.extract.lowerCells};
        ghosts.push_back(CktGhost{insts[k], s.block, SeedBlockCount(st), dx, dy, boxes, paths, s.verts, 0, 0, -1,
                                  p.cell, p.orient, extent[k].l, extent[k].b, extent[k].r, extent[k].t,
                                  (*apart)[k] ? 0 : 1});
        lit[0] += boxes, lit[1] += paths, lit[2] += s.verts;
        st.extract.lowerCells++;
        continue;
      }
      if (s.usable && inside && st.nodes.seed) {
        SourceCopy(st, s, dx, dy);
        copyOf = s.block;
      } else {
        Flatten(st, 0, anySmash, nested);
      }
    }
    lit[0] += st.store->nb + 1 - box0;
    lit[1] += st.store->np + 1 - path0;
    lit[2] += st.store->nv - nv0;
    SeedBlockAdd(st, p.cell, p.orient, box0, path0, copyOf);
    st.extract.lowerCells++;
  }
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
// ghost that touches must still hold no text or symbol of the cell, and
// no pin may lie in the area of another placement where either of the two
// is such a ghost (the pins are looked for among its objects alone).
int GhostsStillApart(CktState& st, const std::vector<int32_t>& insts) {
  std::vector<CktGhost>& ghosts = Ghosts(st);
  std::vector<Span> items(ghosts.size());
  std::vector<Span> blockSpan((size_t)SeedBlockCount(st));
  for (int32_t k = 0; k < SeedBlockCount(st); k++)
    if (!BlockSpan(st, k, &blockSpan[(size_t)k])) return 0;
  std::unordered_map<int32_t, size_t> ghostOf;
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
    SpanGrid byArea(areas);
    for (int32_t e = 0; e < st.nodes.devCount; e++) {
      const CktDevice& d = st.nodes.dev[e];
      Span q{d.x, d.y, d.x, d.y};
      int mine = instTouches.count(d.inst) > 0;
      if (!byArea.Each(q, [&](size_t k) {
            return !(instOf[k] != d.inst && (mine || touches[k]) && SpanMeets(areas[k], q));
          }))
        return 0;
    }
  }
  for (size_t g = 0; g < ghosts.size(); g++) {
    const Span& a = items[g];
    ghosts[g].l = a.l, ghosts[g].b = a.b, ghosts[g].r = a.r, ghosts[g].t = a.t;
  }
  return 1;
}

// The placements from the first ghost on taken out of the store again.
void BackToMark(CktState& st, std::unordered_map<int64_t, Source>& sources, NestedSources& nested, int64_t lit[3]) {
  const auto& mark = st.extract.mark;
  st.store->nb = mark.nb;
  st.store->np = mark.np;
  st.store->nv = mark.nv;
  st.store->nt = mark.nt;
  st.extract.lowerCells = mark.lowerCells;
  SeedBlocksTruncate(st, mark.blocks);
  Ghosts(st).clear();
  for (auto it = sources.begin(); it != sources.end();)
    if (it->second.block >= mark.blocks) it = sources.erase(it);
    else ++it;
  nested.clear();
  lit[0] = mark.nb, lit[1] = mark.np, lit[2] = mark.nv;
}

std::vector<int32_t> LowerInstances(CktState& st) {
  std::vector<int32_t> insts;
  int32_t prev = -1;
  for (int32_t e = 0; e < st.nodes.devCount; e++)
    if (st.nodes.dev[e].inst != prev) insts.push_back(prev = st.nodes.dev[e].inst);
  return insts;
}

}  // namespace

void LowerLoad(CktState& st) {
  SeedBlocksBegin(st);
  std::vector<int32_t> insts = LowerInstances(st);
  std::vector<Span> extent;
  std::vector<uint8_t> apart, touchable;
  if (GhostsWanted(st) && insts.size() > 1) {
    apart = PlacementsApart(st, insts, extent);
    touchable = PlacementsTouchable(st, insts, extent, apart);
  }
  // By cell, turn and outline flag.
  std::unordered_map<int64_t, Source> sources;
  int64_t lit[3] = {st.store->nb, st.store->np, st.store->nv};
  NestedSources nested;
  LoadPlacements(st, insts, 0, apart.empty() ? nullptr : &apart, touchable.empty() ? nullptr : &touchable, extent,
                 sources, nested, lit);
  std::vector<CktGhost>& ghosts = Ghosts(st);
  // Where a guess from the extents fails, the placements from the first
  // ghost on are loaded again as they come: with the ghosts standing
  // apart alone when some touched, then with none.
  for (int round = 0; !ghosts.empty() && !CktStopped(st); round++) {
    int over = lit[0] >= CKT_MAX_BOXES || lit[1] >= CKT_MAX_PATHS || lit[2] >= CKT_MAX_VERTICES;
    if (!over && GhostsStillApart(st, insts)) break;
    int touched = 0;
    for (const CktGhost& g : ghosts) touched |= g.touch;
    BackToMark(st, sources, nested, lit);
    LoadPlacements(st, insts, (size_t)st.extract.mark.next, touched && !over && round == 0 ? &apart : nullptr,
                   nullptr, extent, sources, nested, lit);
  }
  GhostStoredBlocksSet(st, SeedBlockCount(st));
  GhostsCounted(st, (int32_t)ghosts.size());
  AbortPoll(st, 10);
}

namespace {
// Ghost gi copied to the store's end from block src (its source's objects
// there), with the numbers texts put on its objects; its block.
int32_t GhostCopyIn(CktState& st, const CktGhost& g, size_t gi, int32_t src) {
  Source s{};
  SeedBlockRange(st, src, &s.box0, &s.box1, &s.path0, &s.path1);
  int32_t box0 = st.store->nb + 1, path0 = st.store->np + 1;
  SourceCopy(st, s, g.dx, g.dy);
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
}  // namespace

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

void GhostsMaterialize(CktState& st) {
  GhostStoredBlocksSet(st, SeedBlockCount(st));
  for (CktGhost& g : Ghosts(st)) {
    if (g.block >= 0) continue;
    g.block = GhostCopyIn(st, g, (size_t)(&g - Ghosts(st).data()), g.src);
  }
}

namespace {

// The cell's run settings (rules, level depth) and its heading in the log.
void CellExtractStart(CktState& st, int32_t cell) {
  CktCell& c = st.store->cells[cell];
  snprintf(st.run.cellName, sizeof st.run.cellName, "%s", c.name);
  int rank = c.flags & CELL_RANK_MASK;
  NodesReset(st);
  st.scan.overflow = 0;
  st.nodes.schematic = st.set.flag[S_SCH];
  int depth = rank - 1;
  if (!st.nodes.schematic && !(st.set.flag[S_ALD] || st.set.antOn)) depth = st.set.cld < depth ? st.set.cld : depth;
  st.nodes.levelDepth = depth;
  st.extract.smashedCells = st.extract.lowerCells = st.extract.symbolInstances = 0;
  char msg[300];
  snprintf(msg, sizeof msg, "\n\n*** Compiling %s ***\n", c.name);
  LogPut(st, msg);
  snprintf(msg, sizeof msg, "Using %s Rules at Level Depth %d\n", st.nodes.schematic ? "Schematic" : "Layout", depth);
  LogPut(st, "\nMessages:\n");
  LogPut(st, msg);
}

// The lower cells' connectors, then the cell's own, smashed and lower
// geometry into the store; -1 when the run stops.
int CellLoad(CktState& st, int32_t cell, int32_t n) {
  const CktCell& c = st.store->cells[cell];
  char msg[300];
  StatusLine(st, "Searching for Devices", 1);
  int32_t inStore = -1;  // the store still holds this cell's objects
  for (int32_t j = 1; j <= n && !CktStopped(st); j++) {
    InstanceFetch(st, 0, j);
    const CktPlace& p = st.store->place[0];
    if (CellOmitted(st, p.cell) || Outlined(st, p)) continue;
    if (p.cell != inStore) {
      TlcReadCellObjs(st, p.name);
      // The lower cell's pins include the connectors its script added.
      if (st.compile.scriptsRead && p.rank > 1) ScriptRead(st, p.cell);
    }
    inStore = p.cell;
    LowerConnectorsCollect(st, j, p.cell);
  }
  if (CktStopped(st)) return -1;
  NoLowerCells(st, cell);
  LowerConnectorTwice(st, cell);
  if (CktStopped(st)) return -1;

  StatusLine(st, "Loading Cell Boxes and Paths", 1);
  TlcReadBPV(st, c.name);
  if (st.compile.scriptsRead && (c.flags & CELL_RANK_MASK) > 1 && (cell != st.extract.mainCell || st.set.flag[S_WMC]))
    ScriptRead(st, cell);
  snprintf(msg, sizeof msg, "%d Cells  %d Boxes  %d Paths  %d Text", (int)n, (int)st.store->nb,
           (int)(st.store->np - st.store->nt), (int)st.store->nt);
  LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  if (CktStopped(st)) return -1;

  StatusLine(st, "Finding Real Node Names Directly on Connectors", 1);
  SymbolsOnConnectors(st, n);
  RealNamesOnConnectors(st);
  int32_t nb0 = st.store->nb, np0 = st.store->np;
  SmashLoad(st, n);
  st.nodes.ownBoxes = st.store->nb;
  st.nodes.ownPaths = st.store->np;
  if (st.store->nb != nb0 || st.store->np != np0) {
    snprintf(msg, sizeof msg, "%d Boxes  %d Paths Added from %d Smashed Cells, %d Boxes  %d Paths  %d Text Total",
             (int)(st.store->nb - nb0), (int)(st.store->np - np0), (int)st.extract.smashedCells, (int)st.store->nb,
             (int)(st.store->np - st.store->nt), (int)st.store->nt);
    LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  }
  nb0 = st.store->nb;
  np0 = st.store->np;
  LowerLoad(st);
  // As loaded: the placements kept out of the store count as if copied in.
  int64_t nb = st.store->nb, np = st.store->np;
  for (const CktGhost& g : Ghosts(st)) nb += g.boxes, np += g.paths;
  if (nb != nb0 || np != np0) {
    snprintf(msg, sizeof msg, "%d Boxes  %d Paths Added from %d Lower Cells, %d Boxes  %d Paths  %d Text Total",
             (int)(nb - nb0), (int)(np - np0), (int)st.extract.lowerCells, (int)nb, (int)(np - st.store->nt),
             (int)st.store->nt);
    LogList(st, msg, st.set.flag[S_SOC] ? 3 : 2);
  }
  if (CktStopped(st)) return -1;
  return 0;
}

// Node numbers and names from the loaded geometry, then the checks of the
// connectors and pins; -1 when the run stops.
int CellTrace(CktState& st, int32_t cell, int32_t n) {
  StatusLine(st, "Searching for Real Nodes", 1);
  RealNodesSearch(st);
  StatusLine(st, "Searching for Symbol Nodes", 1);
  SymbolNodesSearch(st, n);
  StatusLine(st, "Searching for Connectors", 1);
  ConnectorSearch(st, cell);
  ConnectorNumberTwice(st, cell);
  if (CktStopped(st)) return -1;

  if (st.nodes.schematic) {
    SchematicPasses(st, 0);
    StatusLine(st, "Creating Schematic Virtual Nodes", 1);
    SchematicVirtualNodesCreate(st);
    SchematicPasses(st, 1);
  } else {
    StatusLine(st, "Connecting Real Nodes", 1);
    int ready = SeedGroups(st);
    int touching = 0;
    for (const CktGhost& g : Ghosts(st)) touching |= g.touch;
    int prepared = 0;
    if (touching && !(ready && (prepared = GhostGroupsPrepare(st)) && GhostsTouchJoin(st))) {
      // Groups across a ghost that touches are not decided by the groups:
      // the relaxation over the placements as they come decides.
      GhostsLoadInOrder(st);
      IndexBuild(st);
      ready = SeedGroups(st);
      prepared = 0;
    }
    if (!Ghosts(st).empty() && !(ready && (prepared || GhostGroupsPrepare(st)))) {
      // The relaxation walks every object: the placements kept out come in.
      SeedUnready(st);
      GhostsMaterialize(st);
      IndexBuild(st);
    }
    if (cell != st.extract.mainCell) SeedGroupsKeep(st, cell);
    SeedRelax(st, 0);
    StatusLine(st, "Creating Virtual Nodes", 1);
    StatusLine2(st, "", 0);
    VirtualNodesCreate(st);
    StatusLine(st, "Connecting and Reducing Virtual Nodes", 1);
    SeedRelax(st, 1);
  }
  if (CktStopped(st)) return -1;

  StatusLine(st, "Doing Final Sorts and Checks before Writing Spice File", 1);
  RealSameNames(st);
  VirtualCondense(st);
  VirtualNameClash(st);
  PassBack(st);
  ConnectionKinds(st);
  ConnectorNodesCapture(st);
  NoNodeConnector(st, cell);
  ConnectorsSameNode(st, cell);
  OpenPins(st);
  StatusLine(st, "Checking for Same Connector Sequence Numbers", 0);
  ShortedPins(st);
  return CktStopped(st) ? -1 : 0;
}

}  // namespace

int CellExtract(CktState& st, int32_t cell, int32_t n, int isMain) {
  CellExtractStart(st, cell);
  if (CellLoad(st, cell, n) < 0) return -1;
  if (st.nodes.useIndex) IndexBuild(st);
  if (CellTrace(st, cell, n) < 0) {
    IndexDrop(st);
    return -1;
  }
  CktCell& c = st.store->cells[cell];
  char msg[300];
  if (st.scan.overflow) {
    // Points or crossings beyond the outline buffers were dropped: some
    // connection of this cell may be missing.
    snprintf(msg, sizeof msg, "Cell %s has an Outline of more than %d Points ... Connections may be Missing ", c.name,
             (int)CKT_OUTLINE_MAX);
    ErrorCount(st, msg, 0);
    st.scan.overflow = 0;
  }
  if (st.set.flag[S_CNL] || st.set.flag[S_CNT]) NodeTextReport(st, cell);
  if (st.set.flag[S_CCL] || st.set.flag[S_CCT]) ConnectorTextReport(st, cell);
  if (st.extract.cellDone) st.extract.cellDone(st, cell, isMain);
  IndexDrop(st);
  snprintf(msg, sizeof msg, "%s %s Done", isMain ? "Main Circuit" : "Subcircuit", c.name);
  StatusLine(st, msg, 0);
  c.flags |= CELL_COMPILED;
  return CktStopped(st) ? -1 : 1;
}

int CellCompile(CktState& st, int32_t cell, int32_t n, int isMain) {
  if (CktStopped(st)) return -1;
  CktCell& c = st.store->cells[cell];
  if ((c.flags & CELL_COMPILED) || (c.flags & CELL_UPPER_NO_CONN) || CellOmitted(st, cell) || n == 0) return 0;
  st.extract.depthCounter++;
  char msg[200];
  for (int32_t i = 1; i <= n; i++) {
    InstanceFetch(st, 0, i);
    CktPlace p = st.store->place[0];
    if (p.outline && !st.set.flag[S_OTL]) {
      snprintf(msg, sizeof msg, "Cell %s in %s is Outlined", p.name, c.name);
      LogList(st, msg, 1);
      snprintf(msg, sizeof msg, "\nWARNING ... Cell %s in %s is Outlined", p.name, c.name);
      LogPut(st, msg);
    }
    // A cell compiled already in this pass (or one that is never compiled)
    // would return at once: its instances are not read, nor this cell's
    // read back, which would make a cell of n placements cost n^2.
    const CktCell& lower = st.store->cells[p.cell];
    int pending = !(lower.flags & (CELL_COMPILED | CELL_UPPER_NO_CONN));
    if (pending && p.rank > 1 && !CellOmitted(st, p.cell) && !(p.outline && !st.set.flag[S_OTL]) &&
        st.extract.depthCounter < CKT_BANKS) {
      snprintf(st.extract.hierName[st.extract.depthCounter], sizeof st.extract.hierName[0], "%s", p.name);
      TlcReadC(st, p.name, 0);
      int r = CellCompile(st, p.cell, st.store->bankCount[0], 0);
      TlcReadC(st, c.name, 0);
      if (r < 0) {
        st.extract.depthCounter--;
        return -1;
      }
    }
    if (AbortPoll(st, 0) || CktStopped(st)) {
      st.extract.depthCounter--;
      return -1;
    }
  }
  st.extract.depthCounter--;
  // The script pass leaves the main cell to the Spice pass unless asked.
  if (isMain && st.extract.scriptPass && !st.set.flag[S_WMC]) return 1;
  return CellExtract(st, cell, n, isMain);
}

int ExtractRun(CktState& st, const char* mainName, const char* logPath) {
  st.extract.storeWhole = 1;
  CktRunBegin(st);
  StoreRunBegin(st);
  SeedRunBegin(st);
  NodesReset(st);
  st.extract.depthCounter = 0;
  for (int32_t i = 1; i <= st.store->cellCount; i++) st.store->cells[i].flags &= ~(0x7f << 24);
  char msg[300];
  int32_t main = GetCinfo(st, mainName);
  if (!main) {
    snprintf(msg, sizeof msg, "Cell %s is Missing ... Can't Continue", mainName ? mainName : "");
    HostError(msg);
    st.run.abortFlag = 1;
    snprintf(st.set.val[GRP_MAIN][S_CFN], CKT_VALUE, "?");
    return 0;
  }
  st.extract.mainCell = main;
  if (logPath) {
    st.run.log = QFile(GateFopen(logPath, "w", GATE_REPORT));
    if (!st.run.log) {
      HostError("Unable to Write Log File ... Can't Continue");
      st.run.abortFlag = 1;
      return 0;
    }
    time_t now = time(nullptr);
    char date[16], tim[16];
    strftime(date, sizeof date, "%m/%d/%y", localtime(&now));
    strftime(tim, sizeof tim, "%H:%M:%S", localtime(&now));
    fprintf(st.run.log.get(), "*** Compile Log for %s  %s  %s  %s\n\nNote: Read Text with Fixed Pitch Font\n",
            st.store->cells[main].name, CKT_VERSION, date, tim);
    LogPut(st, "\n\n**** Start of Spice Compile ****\n");
  }
  GlobalSymbols(st, main);
  StatusLine(st, "Starting Recursive Compile", 1);
  int result = 1;
  if (st.store->cells[main].nc == 0 || (st.store->cells[main].flags & CELL_RANK_MASK) < 2) {
    HostError("No Lower Cells in Main Cell");
    st.run.abortFlag = 1;
    result = 0;
  } else {
    TlcReadC(st, st.store->cells[main].name, 0);
    if (CellCompile(st, main, st.store->bankCount[0], 1) < 0) st.run.abortFlag = 1;
    if (st.run.oomFlag) {
      HostError("Fatal Object Manager Error");
      result = 0;
    } else if (st.run.abortFlag) {
      result = 0;
    }
  }
  snprintf(msg, sizeof msg, "%s ... %d Warnings  %d Errors", result ? "Extraction Finished" : "Aborted",
           st.run.warnCount, st.run.errCount);
  LogList(st, msg, 3);
  if (!QFileClose(&st.run.log) && result) {
    HostError("Unable to Write Log File ... Can't Continue");
    st.run.abortFlag = 1;
    result = 0;
  }
  return result;
}

}  // namespace ckt
