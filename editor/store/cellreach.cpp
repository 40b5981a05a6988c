/*
 * Learns how far a cell reaches by running a CellWalk over callbacks that read cell files through
 * the Tlc reader, one file at a time, kept in Reach->last. CellReach first answers from the
 * per-cell known table. Otherwise it builds Reach on first use, wires the callbacks, runs CwLearn,
 * drops the cached file read and records the answer under the cell number. Host messages are
 * silenced while a file is read. CellReachForget drops all of it, the walk's learning included.
 */
#include "cellreach.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cellwalk.h"
#include "celltable.h"
#include "host.h"
#include "tlcread.h"

namespace {

// One cell file as the learning reads it: boxes, paths (texts as one point,
// marked), placements.
struct ReachRead {
  std::string name;
  int failed = 0;
  std::vector<CwBoxRec> boxes;
  std::vector<CwPathRec> paths;  // xy offsets into pts until handed out
  // Per path, the index in pts of its first x; pts holds x,y pairs back to back.
  std::vector<size_t> at;
  std::vector<int32_t> pts;
  std::vector<CwInstRec> insts;
};

// What a paint asks of each placement, by cell: kept apart from the walk's
// learning so that the ask is one look-up.
struct ReachKnown {
  // asked is 1 once CellReach has answered for the cell; learnt and box are that answer, returned
  // as they are on the next ask.
  int asked = 0, learnt = 0;
  int64_t box[4] = {0, 0, 0, 0};
};

struct ReachState {
  CellWalk walk;
  CwCellSource src = {};
  ReachRead last;
  std::vector<ReachKnown> known;
};

std::unique_ptr<ReachState> Reach;

// Said once by the load that draws the cell, not again here.
int QuietBox(const char*, const char*, int, int type) {
  // Yes/no questions are answered No and every other box OK, so reading a cell never stops on a
  // question.
  return (type == HOST_YESNO || type == HOST_YESNOCANCEL) ? HOST_IDNO : HOST_IDOK;
}
void QuietStatus(const char*) {}
void QuietProgress(long, long) {}
int QuietAbort() { return 0; }
void QuietPause(int) {}

const ReachRead& ReadOnce(ReachState& s, const char* cell) {
  ReachRead& r = s.last;
  // Objects and Insts both ask for the same cell in turn, so the second call reuses this read
  // instead of opening the file again.
  if (r.name == cell) return r;
  r = ReachRead();
  r.name = cell;
  const HostOps* loud = HostGet();
  static const HostOps quiet = {QuietBox, QuietStatus, QuietProgress, QuietAbort, QuietPause};
  // The caller's host is put back on every way out below, the failed open included.
  HostSet(&quiet);
  if (!TlcOpen("", cell)) {
    r.failed = 1;
    HostSet(loud);
    return r;
  }
  TlcLineIn* in = TlcLoad.in;
  while (const char* line = TlcLineGet(in)) {
    int tag = TlcTagOf(line);
    if (tag == TLC_TAG_B) {
      if (!TlcReadBox(0)) {
        r.failed = 1;
        break;
      }
      const TlcBoxRec& b = TlcRec.box;
      r.boxes.push_back({b.lyr, b.l, b.b, b.r, b.t});
    } else if (tag == TLC_TAG_P) {
      int cut = 0;
      if (!TlcReadPath(0, &cut)) {
        r.failed = 1;
        break;
      }
      const TlcPathRec& p = TlcRec.path;
      r.at.push_back(r.pts.size());
      for (int i = 0; i < p.nv; ++i) {
        r.pts.push_back(p.x[i]);
        r.pts.push_back(p.y[i]);
      }
      // Only the low 9 bits of the layer are kept.
      r.paths.push_back({(uint32_t)p.lyr & 0x1FF, p.w, p.nv, nullptr});
    } else if (tag == TLC_TAG_T) {
      if (!TlcReadText(0)) {
        r.failed = 1;
        break;
      }
      const TlcTextRec& t = TlcRec.text;
      r.at.push_back(r.pts.size());
      r.pts.push_back(t.x);
      r.pts.push_back(t.y);
      // The top bit marks a text, carried as a one-vertex path at its anchor.
      r.paths.push_back({((uint32_t)t.lyr & 0x1FF) | 0x80000000u, 0, 1, nullptr});
    } else if (tag == TLC_TAG_C) {
      if (!TlcReadCell(0)) {
        r.failed = 1;
        break;
      }
      const TlcCellRec& c = TlcRec.cel;
      int n = CellFind(c.name);
      // The cell number fills the low 14 bits and the orientation sits from bit 17: n 5 with o 3
      // gives 5 | 3 << 17 = 0x60005.
      r.insts.push_back({((uint32_t)n & 0x3fff) | ((uint32_t)(c.o & 7) << 17), c.x, c.y});
    } else if (tag != TLC_TAG_NONE) {
      TlcSkipRecord(tag);
    }
  }
  if (TlcClose() != 0) r.failed = 1;
  HostSet(loud);
  // The xy pointers are set only now, because every push_back above may move pts' storage.
  for (size_t i = 0; i < r.paths.size(); ++i) r.paths[i].xy = r.pts.data() + r.at[i];
  return r;
}

int Info(void*, int index, CwCellInfo* out) {
  std::memset(out, 0, sizeof *out);
  const CellEntry* e = index >= 1 && index < CELL_NUMBER_SPAN ? CellEntryOf(index) : nullptr;
  // 1 reports no such cell, after out has been zeroed.
  if (!e || !e->name[0]) return 1;
  snprintf(out->name, sizeof out->name, "%s", e->name);
  out->rank = e->rank & 0x1f;
  out->l = e->l;
  out->b = e->b;
  out->r = e->r;
  out->t = e->t;
  out->nInst = e->nc;
  return 0;
}

int Objects(void* ctx, const char* cell) { return ReadOnce(*static_cast<ReachState*>(ctx), cell).failed; }
int32_t BoxCount(void* ctx) { return (int32_t)static_cast<ReachState*>(ctx)->last.boxes.size(); }
// The walk counts from 1, the vectors from 0.
void Box(void* ctx, int32_t i, CwBoxRec* out) { *out = static_cast<ReachState*>(ctx)->last.boxes[(size_t)i - 1]; }
int32_t PathCount(void* ctx) { return (int32_t)static_cast<ReachState*>(ctx)->last.paths.size(); }
void Path(void* ctx, int32_t i, CwPathRec* out) { *out = static_cast<ReachState*>(ctx)->last.paths[(size_t)i - 1]; }
// The learning reads bank 0 only, right after the cell's objects.
int Insts(void* ctx, const char* cell, int level) {
  // Any level but 0 is reported as a failure.
  return level != 0 || ReadOnce(*static_cast<ReachState*>(ctx), cell).failed;
}
int32_t InstCount(void* ctx, int) { return (int32_t)static_cast<ReachState*>(ctx)->last.insts.size(); }
void Inst(void* ctx, int, int32_t i, CwInstRec* out) { *out = static_cast<ReachState*>(ctx)->last.insts[(size_t)i - 1]; }

}  // namespace

void CellReachForget() { Reach.reset(); }

int CellReach(int cell, int64_t out[4]) {
  // The known table is only sized once a first answer is kept, so before that every ask goes on to
  // learn.
  if (Reach && cell > 0 && (size_t)cell < Reach->known.size() && Reach->known[(size_t)cell].asked) {
    const ReachKnown& k = Reach->known[(size_t)cell];
    memcpy(out, k.box, sizeof k.box);
    return k.learnt;
  }
  const CellEntry* e = cell >= 1 && cell < CELL_NUMBER_SPAN ? CellEntryOf(cell) : nullptr;
  out[0] = e ? e->l : 0;
  out[1] = e ? e->b : 0;
  out[2] = e ? e->r : 0;
  out[3] = e ? e->t : 0;
  // Cell numbers past the 14 bits a placement can carry are not learnt; out keeps the listed
  // extents.
  if (!e || cell > 0x3fff) return 0;
  if (!Reach) {
    Reach.reset(new ReachState());
    CwCellSource& s = Reach->src;
    s.ctx = Reach.get();
    s.cellInfo = Info;
    s.readObjects = Objects;
    s.boxCount = BoxCount;
    s.box = Box;
    s.pathCount = PathCount;
    s.path = Path;
    s.readInstances = Insts;
    s.instCount = InstCount;
    s.inst = Inst;
    Reach->walk.src = &Reach->src;
  }
  CwLearn(Reach->walk, cell);
  // The file is read; another read of it (a save, an edit) starts afresh.
  Reach->last = ReachRead();
  const CwLearnt* k = CwLearntOf(Reach->walk, cell);
  // Only state 2 counts as learnt; anything else leaves the listed extents in out and returns 0.
  int learnt = k && k->state == 2;
  if (learnt) {
    out[0] = k->l;
    out[1] = k->b;
    out[2] = k->r;
    out[3] = k->t;
  }
  // The table is sized to the whole number span at once, so any cell number below CELL_NUMBER_SPAN
  // has a slot.
  if (Reach->known.size() != CELL_NUMBER_SPAN) Reach->known.assign(CELL_NUMBER_SPAN, ReachKnown());
  ReachKnown& kept = Reach->known[(size_t)cell];
  kept.asked = 1;
  kept.learnt = learnt;
  memcpy(kept.box, out, sizeof kept.box);
  return learnt;
}
