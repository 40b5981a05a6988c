#include "ckt_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ckt_compile.h"
#include "ckt_nodes.h"
#include "ckt_run.h"
#include "ckt_scan.h"
#include "ckt_settings.h"
#include "ckt_state.h"
#include "ckt_store.h"
#include "ckt_trace_state.h"
#include "host.h"
#include "outgate.h"
#include "textfile.h"

namespace ckt {

namespace {

const int32_t kVirtualFloor = -100000;

std::string InFolder(CktState& st, const std::string& name) { return std::string(st.store->folder) + name; }

int TextLayerOf(const CktPath* p) { return (int)((uint32_t)p->word & 0x1ffff); }

// Texts on the connector layer with their positions; own = the cell's own.
struct ConnText {
  int32_t rec, x, y;
  int own;
};

std::vector<ConnText> ConnectorTexts(CktState& st) {
  std::vector<ConnText> out;
  for (int32_t i = 1; i <= st.store->np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) break;
    if (p->word >= 0 || TextLayerOf(p) != st.set.col || !p->first) continue;
    CktVertex* v = VtxRec(st, p->first);
    if (v) out.push_back(ConnText{i, v->x, v->y, i <= st.nodes.ownPaths});
  }
  return out;
}

// The records of each node in record order: the nodes ascending (key),
// node k's records rec[start[k]] up to rec[start[k + 1]]. A few blocks in
// all, not a list per node.
struct NodeRecs {
  std::vector<int32_t> key, start, rec;
};

// Boxes and paths of each node, own ones first, each in record order.
struct NodeObjs {
  NodeRecs boxes, paths;
  int32_t lowest = 0;
};

// at: (node, record) of each object, records ascending.
void NodeRecsBuild(std::vector<std::pair<int32_t, int32_t>>& at, NodeRecs* r) {
  std::sort(at.begin(), at.end());
  r->key.clear();
  r->start.clear();
  r->rec.clear();
  r->rec.reserve(at.size());
  for (size_t i = 0; i < at.size(); i++) {
    if (i == 0 || at[i].first != at[i - 1].first) {
      r->key.push_back(at[i].first);
      r->start.push_back((int32_t)i);
    }
    r->rec.push_back(at[i].second);
  }
  r->start.push_back((int32_t)at.size());
}

void NodeObjsBuild(CktState& st, NodeObjs* o) {
  std::vector<std::pair<int32_t, int32_t>> at;
  at.reserve((size_t)std::max(st.store->nb, st.store->np));
  for (int32_t i = 1; i <= st.store->nb; i++) {
    CktBox* b = BoxRec(st, i);
    if (!b) break;
    at.emplace_back(b->node, i);
    o->lowest = std::min(o->lowest, b->node);
  }
  NodeRecsBuild(at, &o->boxes);
  at.clear();
  for (int32_t i = 1; i <= st.store->np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) break;
    if (p->word < 0) continue;
    at.emplace_back(p->node, i);
    o->lowest = std::min(o->lowest, p->node);
  }
  NodeRecsBuild(at, &o->paths);
  o->lowest = std::max(o->lowest, kVirtualFloor);
}

struct RecRange {
  const int32_t *first, *last;
  const int32_t* begin() const { return first; }
  const int32_t* end() const { return last; }
};

RecRange Of(const NodeRecs& r, int32_t node) {
  auto it = std::lower_bound(r.key.begin(), r.key.end(), node);
  if (it == r.key.end() || *it != node) return RecRange{nullptr, nullptr};
  size_t k = (size_t)(it - r.key.begin());
  const int32_t* recs = r.rec.data();
  return RecRange{recs + r.start[k], recs + r.start[k + 1]};
}

int OnSegment(int64_t x, int64_t y, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if ((x2 - x1) * (y - y1) != (y2 - y1) * (x - x1)) return 0;
  return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

// The point inside path p's outline, its edges included.
int InPathOutline(CktState& st, int32_t p, int32_t x, int32_t y) {
  CktPath* r = PathRec(st, p);
  if (r->width == 0 && !PathIsArea(st, p)) return PointOnPath(st, x, y, p);
  if (!LoadPathOutline(st, p, 0, 0, 0)) return 0;
  const EdgeSlot& e = st.scan.slot[0];
  for (int i = 0; i < e.last; i++)
    if (OnSegment(x, y, e.x[i], e.y[i], e.x[i + 1], e.y[i + 1])) return 1;
  ScanRowCrossings(st, 0, y);
  CrossingSort(st, 0);
  for (int i = 0; i + 1 <= st.scan.crossLast[0]; i += 2)
    if (x >= st.scan.cross[0][i] && x <= st.scan.cross[0][i + 1]) return 1;
  return 0;
}

// The connector texts by x, then y: an object asks only for those within
// its extents.
struct ConnIndex {
  std::vector<std::pair<int32_t, int32_t>> at;
};

ConnIndex ConnIndexBuild(const std::vector<ConnText>& texts, int ownOnly) {
  ConnIndex ix;
  ix.at.reserve(texts.size());
  for (const ConnText& t : texts)
    if (t.own || !ownOnly) ix.at.emplace_back(t.x, t.y);
  std::sort(ix.at.begin(), ix.at.end());
  return ix;
}

// Some text within l..r, b..t (edges included) passes the test.
template <class Test>
int AnyConnIn(const ConnIndex& ix, int32_t l, int32_t b, int32_t r, int32_t t, Test test) {
  auto it = std::lower_bound(ix.at.begin(), ix.at.end(), std::make_pair(l, INT32_MIN));
  for (; it != ix.at.end() && it->first <= r; ++it)
    if (it->second >= b && it->second <= t && test(it->first, it->second)) return 1;
  return 0;
}

int HasConnLayout(CktState& st, const NodeObjs& o, const std::vector<ConnText>& texts, const ConnIndex& ix,
                  int32_t node) {
  if (!st.nodes.useIndex) {
    // Every text against every object: the reference of the index below.
    for (const ConnText& t : texts) {
      for (int32_t b : Of(o.boxes, node)) {
        CktBox* r = BoxRec(st, b);
        if (!HiddenLayer(st, r->layer) && t.x >= r->left && t.x <= r->right && t.y >= r->bottom && t.y <= r->top)
          return 1;
      }
      for (int32_t p : Of(o.paths, node))
        if (InPathOutline(st, p, t.x, t.y)) return 1;
    }
    return 0;
  }
  if (ix.at.empty()) return 0;
  for (int32_t b : Of(o.boxes, node)) {
    CktBox* r = BoxRec(st, b);
    auto any = [](int32_t, int32_t) { return 1; };
    if (!HiddenLayer(st, r->layer) && AnyConnIn(ix, r->left, r->bottom, r->right, r->top, any)) return 1;
  }
  for (int32_t p : Of(o.paths, node)) {
    // The outline reaches at most the width (and a unit of rounding) beyond
    // the vertices; a single vertex is found on itself.
    int32_t l = 1, b = 1, r = 0, t = 0;
    PathBounds(st, p, &l, &b, &r, &t);
    if (l > r || b > t) continue;
    auto widen = [](int32_t v, int d) {
      return (int32_t)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, (int64_t)v + d));
    };
    if (AnyConnIn(ix, widen(l, -1), widen(b, -1), widen(r, 1), widen(t, 1),
                  [&](int32_t x, int32_t y) { return InPathOutline(st, p, x, y); }))
      return 1;
  }
  return 0;
}

int HasConnSchematic(CktState& st, const NodeObjs& o, const std::vector<ConnText>& texts, const ConnIndex& ownIx,
                     int32_t node) {
  if (!st.nodes.useIndex) {
    for (const ConnText& t : texts) {
      if (!t.own) continue;
      for (int32_t p : Of(o.paths, node))
        if (PointOnPath(st, t.x, t.y, p)) return 1;
    }
    return 0;
  }
  if (ownIx.at.empty()) return 0;
  // A point on a line lies within its vertices' extents.
  for (int32_t p : Of(o.paths, node)) {
    int32_t l = 1, b = 1, r = 0, t = 0;
    PathBounds(st, p, &l, &b, &r, &t);
    if (l <= r && b <= t &&
        AnyConnIn(ownIx, l, b, r, t, [&](int32_t x, int32_t y) { return PointOnPath(st, x, y, p); }))
      return 1;
  }
  return 0;
}

void ScriptText(CktState& st, FILE* f, int32_t x, int32_t y, int32_t number) {
  char msg[64];
  snprintf(msg, sizeof msg, "%d Script Commands Written", (int)++st.compile.scriptLines);
  StatusLine2(st, msg, 0);
  const double g = st.run.scale > 0 ? st.run.scale : 1.0;
  if (f) TextPrintf(f, "text %.4f %.4f %d\n", x / g, y / g, (int)number);
}

// Node numbers of the cell's boxes, then paths, each once; virtual ones
// left out.
void ScriptNodeList(CktState& st) {
  st.compile.nodeCount = 0;
  if (!st.compile.nodeList) return;
  std::unordered_set<int32_t> seen;
  auto add = [&](int32_t node) {
    if (node < 0 || seen.count(node)) return 1;
    if (st.compile.nodeCount >= CKT_NODE_LIST_MAX) {
      char msg[80];
      snprintf(msg, sizeof msg, "Script Node List is Full at %d Nodes ", (int)st.compile.nodeCount);
      ErrorCount(st, msg, 0);
      return 0;
    }
    seen.insert(node);
    st.compile.nodeList[st.compile.nodeCount++] = node;
    return 1;
  };
  for (int32_t i = 1; i <= st.store->nb; i++) {
    CktBox* b = BoxRec(st, i);
    if (!b || !add(b->node)) return;
  }
  for (int32_t i = 1; i <= st.store->np; i++) {
    CktPath* p = PathRec(st, i);
    if (!p) return;
    if (p->word >= 0 && !add(p->node)) return;
  }
}

// Nodes that are named by a real node text of the cell; node 0 and global
// symbols have no text whose place a connector could take.
int RealNamed(CktState& st, int32_t node) { return node > 0 && node <= CKT_SYMBOL_BASE && PathIsText(st, node); }

int32_t FirstOnLayer(CktState& st, const NodeObjs& o, int32_t node, int (*test)(CktState&, int), int32_t* x,
                     int32_t* y) {
  const int32_t ob = st.nodes.ownBoxes, op = st.nodes.ownPaths;
  // The cell's own boxes, its own paths, then those brought up from below.
  for (int pass = 0; pass < 2; pass++) {
    for (int32_t b : Of(o.boxes, node)) {
      if ((b <= ob) != (pass == 0)) continue;
      CktBox* r = BoxRec(st, b);
      if (!test(st, r->layer)) continue;
      *x = (int32_t)(((int64_t)r->left + r->right) / 2);
      *y = (int32_t)(((int64_t)r->bottom + r->top) / 2);
      return 1;
    }
    for (int32_t p : Of(o.paths, node)) {
      if ((p <= op) != (pass == 0)) continue;
      CktPath* r = PathRec(st, p);
      CktVertex* v = r->first ? VtxRec(st, r->first) : nullptr;
      if (!v || !test(st, r->word)) continue;
      *x = v->x;
      *y = v->y;
      return 1;
    }
  }
  return 0;
}

int32_t FirstPathOn(CktState& st, const NodeObjs& o, int32_t node, int32_t* x, int32_t* y) {
  for (int32_t p : Of(o.paths, node)) {
    CktPath* r = PathRec(st, p);
    CktVertex* v = r->first ? VtxRec(st, r->first) : nullptr;
    if (!v || !TracedLayer(st, r->word)) continue;
    *x = v->x;
    *y = v->y;
    return 1;
  }
  return 0;
}

}  // namespace

int PointOnPath(CktState& st, int32_t x, int32_t y, int32_t p) {
  CktPath* r = PathRec(st, p);
  if (!r || r->word < 0 || !ConductorLayer(st, r->word) || !r->first) return 0;
  CktVertex* v = VtxRec(st, r->first);
  int guard = 0;
  while (v && guard++ <= CKT_PATH_VERTICES) {
    if (v->x == x && v->y == y) return 1;
    CktVertex* n = v->next ? VtxRec(st, v->next) : nullptr;
    if (!n) break;
    if (v->x == n->x && x == v->x && y >= std::min(v->y, n->y) && y <= std::max(v->y, n->y)) return 1;
    if (v->y == n->y && y == v->y && x >= std::min(v->x, n->x) && x <= std::max(v->x, n->x)) return 1;
    v = n;
  }
  return 0;
}

int32_t ConnMaxSeq(CktState& st) {
  int32_t m = 0;
  char text[CKT_TEXT_CHARS + 8];
  for (const ConnText& t : ConnectorTexts(st)) {
    TextOfPath(st, t.rec, 10, text, sizeof text);
    m = std::max(m, FirstNumber(text));
  }
  return m;
}

int32_t ConnRealLayout(CktState& st, FILE* f, int32_t n) {
  ScriptNodeList(st);
  NodeObjs o;
  NodeObjsBuild(st, &o);
  std::vector<ConnText> texts = ConnectorTexts(st);
  ConnIndex ix = ConnIndexBuild(texts, 0);
  for (int32_t i = 0; i < st.compile.nodeCount && !CktStopped(st); i++) {
    int32_t node = st.compile.nodeList[i];
    if (!RealNamed(st, node) || HasConnLayout(st, o, texts, ix, node)) continue;
    int32_t x, y;
    if (!FirstOnLayer(st, o, node, TracedLayer, &x, &y)) continue;
    CktVertex* at = VtxRec(st, PathRec(st, node)->first);
    if (!at) continue;
    ScriptText(st, f, at->x, at->y, ++n);
  }
  return n;
}

int32_t ConnVirtualLayout(CktState& st, FILE* f, int32_t n) {
  NodeObjs o;
  NodeObjsBuild(st, &o);
  std::vector<ConnText> texts = ConnectorTexts(st);
  ConnIndex ix = ConnIndexBuild(texts, 0);
  for (int32_t v = -1; v >= o.lowest && !CktStopped(st); v--) {
    if (HasConnLayout(st, o, texts, ix, v)) continue;
    int32_t x, y;
    if (FirstOnLayer(st, o, v, InsulatorLayer, &x, &y)) ScriptText(st, f, x, y, ++n);
  }
  return n;
}

int32_t ConnRealSchematic(CktState& st, FILE* f, int32_t n) {
  ScriptNodeList(st);
  NodeObjs o;
  NodeObjsBuild(st, &o);
  std::vector<ConnText> texts = ConnectorTexts(st);
  ConnIndex ownIx = ConnIndexBuild(texts, 1);
  for (int32_t i = 0; i < st.compile.nodeCount; i++) {
    int32_t node = st.compile.nodeList[i];
    if (AbortPoll(st, 0)) break;
    if (node == 0 || node > CKT_SYMBOL_BASE || HasConnSchematic(st, o, texts, ownIx, node)) continue;
    int32_t x, y;
    if (FirstPathOn(st, o, node, &x, &y)) ScriptText(st, f, x, y, ++n);
  }
  return n;
}

int32_t ConnVirtualSchematic(CktState& st, FILE* f, int32_t n) {
  NodeObjs o;
  NodeObjsBuild(st, &o);
  std::vector<ConnText> texts = ConnectorTexts(st);
  ConnIndex ownIx = ConnIndexBuild(texts, 1);
  for (int32_t v = -1; v >= o.lowest; v--) {
    if (AbortPoll(st, 0)) break;
    if (HasConnSchematic(st, o, texts, ownIx, v)) continue;
    int32_t x, y;
    if (FirstPathOn(st, o, v, &x, &y)) ScriptText(st, f, x, y, ++n);
  }
  return n;
}

namespace {

// A script file of the cell (its name and suffix) opened for writing: the
// status line and the log say so (what: the file's kind) and its layer
// line is written. One that cannot be opened stops the run, saying failed.
QFile ScriptFileOpen(CktState& st, int32_t cell, const char* suffix, const char* what, const char* failed, int layer) {
  const CktCell& c = st.store->cells[cell];
  char msg[400];
  snprintf(msg, sizeof msg, "Writing %s", what);
  StatusLine(st, msg, 1);
  std::string name = PathFix((std::string(c.name) + suffix).c_str());
  QFile f(TextFopen(InFolder(st, name).c_str(), GATE_REPORT));
  if (!f) {
    HostMsgBox(failed, nullptr, HOST_CAP_ERROR, HOST_OK);
    st.run.abortFlag = 1;
    return f;
  }
  snprintf(msg, sizeof msg, "Writing %s %s\n", what, name.c_str());
  LogPut(st, msg);
  TextPrintf(f.get(), "tlyr %d\n", layer);
  return f;
}

// 1 when the file was put in place; else the run stops, saying failed.
int ScriptFileClose(CktState& st, QFile& f, const char* failed) {
  if (QFileClose(&f)) return 1;
  HostMsgBox(failed, nullptr, HOST_CAP_ERROR, HOST_OK);
  st.run.abortFlag = 1;
  return 0;
}

const char kConnFailed[] = "Unable to Write Connector Script File ... Can't Continue";
const char kTrackFailed[] = "Unable to Write Node Name Script File ... Can't Continue";

}  // namespace

int ScriptWrite(CktState& st, int32_t cell) {
  QFile f = ScriptFileOpen(st, cell, "_ctxt.txt", "Connector Script File", kConnFailed, st.set.col);
  if (!f) return 0;
  char msg[400];
  st.compile.scriptLines = 0;
  int32_t n = ConnMaxSeq(st);
  int war = st.set.flag[S_WAR], wav = st.set.flag[S_WAV];
  if (!st.nodes.schematic) {
    if (war) n = ConnRealLayout(st, f.get(), n);
    if (wav) n = ConnVirtualLayout(st, f.get(), n);
  } else {
    if (war) n = ConnRealSchematic(st, f.get(), n);
    if (wav) n = ConnVirtualSchematic(st, f.get(), n);
  }
  snprintf(msg, sizeof msg, "%d Script Commands Written\n", (int)st.compile.scriptLines);
  LogPut(st, msg);
  return ScriptFileClose(st, f, kConnFailed);
}

int ScriptRead(CktState& st, int32_t cell) {
  const CktCell& c = st.store->cells[cell];
  std::string name = PathFix((std::string(c.name) + "_ctxt.txt").c_str());
  QFile f = QFileOpen(InFolder(st, name).c_str(), "r");
  char msg[400];
  if (!f) {
    snprintf(msg, sizeof msg, "Unable to find Connector Script File %s ", name.c_str());
    LogList(st, msg, 2);
    return 0;
  }
  const double g = st.run.scale > 0 ? st.run.scale : 1.0;
  int added = 0, lineNo = 0;
  std::string line;
  std::vector<std::string> tok;  // one list for every line: short words need no block of their own
  char buf[512];
  while (fgets(buf, sizeof buf, f.get())) {
    line += buf;
    if (line.back() != '\n' && !feof(f.get())) continue;
    lineNo++;
    tok.clear();
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && isspace((unsigned char)line[i])) i++;
      size_t s = i;
      while (i < line.size() && !isspace((unsigned char)line[i])) i++;
      if (i > s) tok.push_back(line.substr(s, i - s));
    }
    line.clear();
    if (tok.empty() || strcasecmp(tok[0].c_str(), "text") != 0) continue;
    char* end1 = nullptr;
    char* end2 = nullptr;
    double x = tok.size() > 2 ? strtod(tok[1].c_str(), &end1) * g : NAN;
    double y = tok.size() > 2 ? strtod(tok[2].c_str(), &end2) * g : NAN;
    // A line the editor would not take either is counted, not guessed at.
    if (tok.size() < 3 || *end1 || *end2 || !(std::fabs(x) < 2147483647.0) || !(std::fabs(y) < 2147483647.0)) {
      snprintf(msg, sizeof msg, "Line %d of Connector Script File %s is not a Text Line in Range ", lineNo, name.c_str());
      if (ErrorCount(st, msg, 0)) break;
      continue;
    }
    const char* text = tok.size() > 3 ? tok[3].c_str() : "";
    if (TlcMakeT(st, st.set.col, (int32_t)std::lround(g), 0, (int32_t)std::lround(x), (int32_t)std::lround(y), text))
      added++;
  }
  if (added) {
    snprintf(msg, sizeof msg, "%d Connectors Added from %s_ctxt.txt Script file", added, c.name);
    LogList(st, msg, 1);
  }
  return added;
}

namespace {

// Names of the nodes met so far: virtual numbers (down to the count made)
// and texts' numbers straight by number, the rest through a map. A
// virtual name is the prefix and the number, made here without the
// formatter: a placed cell's nodes are new virtual numbers in the cell.
struct TrackNames {
  struct Name {
    int32_t at, len;
  };
  // The tables grow as numbers come: the virtual numbers left after
  // condensing are far fewer than the count first made, which a table
  // made whole would fill and page in for nothing.
  int64_t lowest = 0, highest = 0;
  std::vector<Name> below, above;  // by -node, by node
  std::unordered_map<int32_t, Name> farAt;
  // The names one after another, followed by 16 zero bytes so that a short
  // name can be copied as 16 bytes.
  std::vector<char> names = std::vector<char>(16, 0);
  size_t namesEnd = 0;
  const char* prefix = "";
  size_t prefixLen = 0;
  int plainPrefix = 1;
};

void TrackNamesBegin(CktState& st, TrackNames& t) {
  t.lowest = -(int64_t)std::max<int32_t>(st.nodes.virtualCount, 0);
  t.highest = st.store->np;
  t.prefix = st.set.val[GRP_MAIN][S_VNP];
  t.prefixLen = strlen(t.prefix);
  t.plainPrefix = strchr(t.prefix, ';') == nullptr;
}

TrackNames::Name* TrackSlot(std::vector<TrackNames::Name>& v, int64_t at, int64_t last) {
  if ((size_t)at >= v.size())
    v.resize((size_t)std::min<int64_t>(std::max<int64_t>(at + 1, (int64_t)v.size() * 2), last + 1),
             TrackNames::Name{-1, 0});
  return &v[(size_t)at];
}

TrackNames::Name TrackNameOf(CktState& st, TrackNames& t, int32_t node) {
  TrackNames::Name* slot;
  if (node < 0 && node >= t.lowest) {
    slot = TrackSlot(t.below, -(int64_t)node, -t.lowest);
  } else if (node >= 0 && node <= t.highest) {
    slot = TrackSlot(t.above, node, t.highest);
  } else {
    slot = &t.farAt.emplace(node, TrackNames::Name{-1, 0}).first->second;
  }
  if (slot->at < 0) {
    slot->at = (int32_t)t.namesEnd;
    t.names.resize(t.namesEnd);
    if (node < 0 && t.plainPrefix) {
      char digits[16];
      int n = 0;
      for (int64_t v = -(int64_t)node; v > 0; v /= 10) digits[n++] = (char)('0' + v % 10);
      t.names.insert(t.names.end(), t.prefix, t.prefix + t.prefixLen);
      while (n > 0) t.names.push_back(digits[--n]);
    } else {
      const char* name = NodeName(st, node);
      t.names.insert(t.names.end(), name, name + strlen(name));
    }
    t.namesEnd = t.names.size();
    t.names.resize(t.namesEnd + 16, 0);
    slot->len = (int32_t)(t.namesEnd - (size_t)slot->at);
  }
  return *slot;
}

// The lines of the script put together in a large buffer without the
// formatter: out[0..used) flushed past kFlush. A line is at most "text "
// and two numbers of 40 characters, a blank and a name.
struct TrackOut {
  // The memo's slots: twice the cell's objects (each a line or more), at
  // least 256, at most 32768 (placements kept out of the store add lines:
  // the most). Sized to the cell: a small cell's script must not pay for
  // zeroing (and, under Wine, first touching) the 1.8 MB a large one uses.
  TrackOut(int64_t objects, int placementsKept) {
    int bits = 8;
    while (bits < 15 && (placementsKept || (int64_t(1) << bits) < 2 * objects)) bits++;
    memo.assign(size_t(1) << bits, Formatted{0, 0, 0, {0}});
    memoShift = 64 - bits;
  }
  static const size_t kFlush = 1 << 16;
  FILE* f = nullptr;
  double scale = 1.0;
  std::vector<char> out = std::vector<char>(kFlush + 5 + 2 * 40 + 2 + CKT_VALUE + 40 + 64);
  size_t used = 0;
  // Placed cells repeat the same coordinates: each is formatted once while
  // it stays in its slot.
  struct Formatted {
    int64_t at;
    int used, len;
    char text[40];
  };
  std::vector<Formatted> memo;
  int memoShift;  // 64 less the bits of the memo's size
  TrackNames names;
};

const TrackOut::Formatted& TrackNumber(TrackOut& t, int64_t v) {
  TrackOut::Formatted& m = t.memo[(size_t)((uint64_t)v * 0x9E3779B97F4A7C15ull >> t.memoShift)];
  if (!m.used || m.at != v) {
    int n = snprintf(m.text, sizeof m.text, "%10.2f", (double)v / t.scale);
    m.len = n < 0 ? 0 : n < (int)sizeof m.text ? n : (int)sizeof m.text - 1;
    m.at = v;
    m.used = 1;
  }
  return m;
}

// A piece of at most 16 bytes is copied as 16 (both sides have room): a
// fixed copy instead of a call per piece.
inline char* TrackPut(char* o, const char* from, size_t len) {
  if (len <= 16) memcpy(o, from, 16);
  else memcpy(o, from, len);
  return o + len;
}

inline void TrackLine(CktState& st, TrackOut& t, int64_t x, int64_t y, int32_t node) {
  char* o = t.out.data() + t.used;
  memcpy(o, "text ", 5);
  o += 5;
  const TrackOut::Formatted& xs = TrackNumber(t, x);
  o = TrackPut(o, xs.text, (size_t)xs.len);
  const TrackOut::Formatted& ys = TrackNumber(t, y);  // may take x's slot: x is copied already
  // Ten characters hold the number and its blank until y needs them all.
  if (ys.text[0] != ' ') *o++ = ' ';
  o = TrackPut(o, ys.text, (size_t)ys.len);
  *o++ = ' ';
  TrackNames::Name nm = TrackNameOf(st, t.names, node);
  o = TrackPut(o, t.names.names.data() + nm.at, std::min<size_t>((size_t)nm.len, CKT_VALUE + 24));
  *o++ = '\n';
  t.used = (size_t)(o - t.out.data());
  if (t.used >= TrackOut::kFlush) {
    TextPut(t.f, t.out.data(), t.used);
    t.used = 0;
  }
}

}  // namespace

int TrackWrite(CktState& st, int32_t cell) {
  QFile f = ScriptFileOpen(st, cell, "_track.txt", "Node Track Script File", kTrackFailed, st.set.ttl);
  if (!f) return 0;
  // A line per conductor of the cell and its lower cells, at full depth
  // one per object of every placement, each node named once.
  TrackOut t((int64_t)st.store->nb + st.store->np, !st.trace->seed.ghosts.empty());
  t.f = f.get();
  t.scale = st.run.scale > 0 ? st.run.scale : 1.0;
  TrackNamesBegin(st, t.names);
  // The boxes, then the paths, as loaded: a placement kept out of the
  // store writes its source's objects moved, with its own numbers.
  auto boxRange = [&](int32_t a, int32_t z, int64_t dx, int64_t dy, const int32_t* nodes) {
    CktBox* b = nullptr;
    for (int32_t i = a; i < z; i++) {
      b = i > a && (i - 1) % CKT_BOX_PER_PAGE ? b + 1 : BoxRec(st, i);  // records of a page lie together
      if (!b) break;
      if (st.set.layerKind[b->layer & 0x1ff] & LAYER_CONDUCTOR)
        TrackLine(st, t, (b->left + dx + b->right + dx) / 2, (b->bottom + dy + b->top + dy) / 2,
                  nodes ? nodes[i - a] : b->node);
    }
  };
  auto pathRange = [&](int32_t a, int32_t z, int64_t dx, int64_t dy, const int32_t* nodes) {
    for (int32_t i = a; i < z; i++) {
      CktPath* p = PathRec(st, i);
      if (!p) break;
      if (p->word < 0 || !ConductorLayer(st, p->word) || !p->first) continue;
      int polygon = p->width == 0 && PathIsArea(st, i);
      int32_t node = nodes ? nodes[i - a] : p->node;
      CktVertex* v = VtxRec(st, p->first);
      int guard = 0;
      while (v && v->next && guard++ <= CKT_PATH_VERTICES) {
        CktVertex* n = VtxRec(st, v->next);
        if (!n) break;
        TrackLine(st, t, (v->x + dx + n->x + dx) / 2, (v->y + dy + n->y + dy) / 2, node);
        if (polygon) break;
        v = n;
      }
    }
  };
  ViewObjectRuns(st, 0, boxRange);
  ViewObjectRuns(st, 1, pathRange);
  TextPut(f.get(), t.out.data(), t.used);
  return ScriptFileClose(st, f, kTrackFailed);
}

}  // namespace ckt
