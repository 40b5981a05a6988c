#include "drc_lanes.h"

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "drc_map.h"
#include "drc_oper.h"
#include "drc_reuse.h"
#include "drc_state.h"

DrcAreaLanes::DrcAreaLanes() = default;
DrcAreaLanes::~DrcAreaLanes() = default;

namespace {

// Areas a lane may be ahead of the run's thread, a lane: enough that a lane
// never waits on a slow area of another, few enough that an abort throws
// little work away.
enum { AHEAD_A_LANE = 16 };

int LanesWanted(const DrcState& st) {
  int want = st.pool.forced;
  if (want <= 0) {
    unsigned cores = std::thread::hardware_concurrency();
    want = cores == 0 ? 1 : (int)cores;
  }
  return want > DRC_LANES_MAX ? DRC_LANES_MAX : want;
}

// Whether every area of the check rests on its own input and says nothing
// beyond what its answers say.
bool ListOnLanes(const DrcState& st) {
  const std::vector<DrcOpParsed>& ops = st.reuse.ops;
  if ((int)ops.size() != st.chk.nops || !DrcReuseAreasAlone(ops)) return false;
  for (const DrcOpParsed& op : ops)
    switch (op.code) {
      case OP_DSP: case OP_DSPR: case OP_DSPS: case OP_PAUSE: case OP_HCPY: case OP_OVRLAP:
        return false;
      default:
        break;
    }
  return true;
}

// The check as the run's thread holds it, into a lane's state.
bool LaneSetUp(DrcState& st, DrcState& l, const DrcCellSource* src) {
  l.g = st.g;
  l.g.abortFlag = 0;
  l.g.stopCode = 0;
  l.g.lane = 1;
  l.set = st.set;
  l.chk = st.chk;
  l.x = st.x;
  l.x.mapperShown = nullptr;
  l.x.pauseShown = nullptr;
  l.pool.forced = 1;
  // The maps are made (or cleared) by the lane's own thread as it starts.
  if (l.maps.allocated && l.maps.k != st.maps.k) {
    LayerMapFree(l);
    MapFree(l);
  }
  if (!l.maps.allocated) DrcMapSize(l, st.maps.k);
  l.maps.bandRows = st.maps.bandRows;
  // The lane's source starts with nothing loaded.
  l.walk.loadedCell = 0;
  l.walk.objects = nullptr;
  l.ras.src = src;
  l.ras.mainCell = st.ras.mainCell;
  l.run.src = src;
  l.pat.enabled = st.pat.enabled;
  // What the run's walk learnt of the cells holds for the lane's too.
  if (l.walk.learnt.empty()) {
    l.walk.learnt = st.walk.learnt;
    l.walk.unread = st.walk.unread;
  }
  l.reuse.enabled = st.reuse.enabled;
  DrcReuseCheckBegin(l);
  return true;
}

void LaneArea(DrcState& l, int64_t left, int64_t bottom, DrcLaneArea& out) {
  const DrcGeom& g = l.x.geo;
  l.x.areaL = left;
  l.x.areaB = bottom;
  l.x.areaR = left + 2 * g.guard + g.stepX;
  l.x.areaT = bottom + 2 * g.guard + g.stepY;
  l.x.areaResults = 0;
  MapSlotsInvalidate(l);
  const int64_t hits = l.reuse.hits;
  if (!DrcReuseAreaBegin(l) && l.reuse.clearR) MapClear(l, l.maps.R);
  out.answers.clear();
  bool ok = true;
  for (int i = 0; i < l.chk.nops; ++i) {
    int u = DrcReuseOperator(l, i);
    if (u < 0 || l.g.stopCode || l.g.abortFlag) {
      ok = false;
      break;
    }
    out.answers.push_back((int8_t)u);
    if (u == 0) break;
  }
  DrcReuseAreaEnd(l, ok);
  out.ok = ok ? 1 : 0;
  if (!ok) {
    // The run's thread checks it again and reports what it meets.
    l.g.abortFlag = 0;
    l.g.stopCode = 0;
    l.reuse.hits = hits;
  }
}

void LaneRun(DrcAreaLanes* a, DrcState* l) {
  DrcLaneArea area;
  // Kept maps start the check as new ones would; maps that cannot be made
  // leave every area this lane takes to the run's thread.
  bool maps = true;
  if (l->maps.allocated) MapAllClear(*l);
  else maps = MapAlloc(*l) != 0;
  MapRowCacheClear(*l);
  const int64_t n = (int64_t)a->corners.size(), size = (int64_t)a->ring.size();
  for (;;) {
    int64_t k;
    {
      std::unique_lock<std::mutex> lock(a->mu);
      a->lanesWait++;
      a->roomCv.wait(lock, [&] { return a->quit || a->next >= n || a->next < a->taken + size; });
      a->lanesWait--;
      if (a->quit || a->next >= n) return;
      k = a->next++;
    }
    if (maps) {
      LaneArea(*l, a->corners[(size_t)k][0], a->corners[(size_t)k][1], area);
    } else {
      area.answers.clear();
      area.ok = 0;
    }
    bool wake;
    {
      std::lock_guard<std::mutex> lock(a->mu);
      DrcLaneArea& slot = a->ring[(size_t)(k % size)];
      slot.answers.swap(area.answers);
      slot.ok = area.ok;
      slot.done = 1;
      wake = a->runWaits;
    }
    if (wake) a->doneCv.notify_one();
  }
}

}  // namespace

int DrcLanesBegin(DrcState& st) {
  DrcAreaLanes& a = st.lanes;
  DrcLanesEnd(st);
  const int lanes = LanesWanted(st);
  const DrcCellSource* src = st.ras.src;
  if (lanes < 2 || !src || !src->laneSource || st.g.abortFlag || st.g.stopCode || !ListOnLanes(st)) return 0;
  const DrcGeom& g = st.x.geo;
  a.corners.clear();
  for (int64_t left = g.areaL, bottom = g.areaB; g.winT >= bottom; bottom += g.stepY, left = g.winL - g.guard)
    for (; g.winR >= left; left += g.stepX) a.corners.push_back({left, bottom});
  if (a.corners.size() < 2) return 0;
  // The walk learns the cells once, here, as the first area's walk would.
  CellWalk& w = st.walk;
  w.src = src;
  w.mainCell = st.ras.mainCell;
  CwLearn(w, st.ras.mainCell);
  while ((int)a.states.size() < lanes) a.states.push_back(std::make_unique<DrcState>());
  int ready = 0;
  for (; ready < lanes; ++ready) {
    const DrcCellSource* own = src->laneSource(src->ctx, ready + 1);
    if (!own || !LaneSetUp(st, *a.states[(size_t)ready], own)) break;
  }
  if (ready < 2) return 0;
  a.ring.assign((size_t)(AHEAD_A_LANE * ready), DrcLaneArea());
  a.next = a.taken = 0;
  a.quit = false;
  for (int i = 0; i < ready; ++i) {
    // A thread that cannot be started leaves its areas to the others.
    try {
      a.threads.emplace_back(LaneRun, &a, a.states[(size_t)i].get());
    } catch (const std::system_error&) {
      break;
    }
  }
  if (a.threads.empty()) return 0;
  a.lanes = (int)a.threads.size();
  return 1;
}

const DrcLaneArea& DrcLanesWait(DrcState& st, int64_t k) {
  DrcAreaLanes& a = st.lanes;
  DrcLaneArea& slot = a.ring[(size_t)(k % (int64_t)a.ring.size())];
  std::unique_lock<std::mutex> lock(a.mu);
  a.runWaits = true;
  a.doneCv.wait(lock, [&] { return slot.done != 0; });
  a.runWaits = false;
  return slot;
}

void DrcLanesRelease(DrcState& st, int64_t k) {
  DrcAreaLanes& a = st.lanes;
  bool wake;
  {
    std::lock_guard<std::mutex> lock(a.mu);
    a.ring[(size_t)(k % (int64_t)a.ring.size())].done = 0;
    a.taken = k + 1;
    wake = a.lanesWait > 0;
  }
  if (wake) a.roomCv.notify_all();
}

void DrcLanesEnd(DrcState& st) {
  DrcAreaLanes& a = st.lanes;
  if (a.threads.empty()) return;
  {
    std::lock_guard<std::mutex> lock(a.mu);
    a.quit = true;
  }
  a.roomCv.notify_all();
  for (std::thread& t : a.threads) t.join();
  a.threads.clear();
  for (auto& s : a.states) {
    DrcState& l = *s;
    // Passed-by placements are counted once however many walks met them.
    st.walk.skippedAt.insert(l.walk.skippedAt.begin(), l.walk.skippedAt.end());
    a.played += l.reuse.hits;
    l.reuse.hits = 0;
  }
  a.lanes = 0;
  a.quit = false;
}

void DrcLanesReset(DrcState& st) {
  DrcLanesEnd(st);
  st.lanes.states.clear();
  st.lanes.corners.clear();
  st.lanes.ring.clear();
  st.lanes.played = 0;
  st.lanes.areas = 0;
}
