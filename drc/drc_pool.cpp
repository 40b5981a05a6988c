#include "drc_pool.h"

#include <system_error>

#include "drc_state.h"

namespace {

// seen: the jobs handed out before the worker was made.
void Worker(DrcPool* p, int lane, uint64_t seen) {
  std::unique_lock<std::mutex> lock(p->mu);
  for (;;) {
    p->wake.wait(lock, [&] { return p->quit || p->round != seen; });
    if (p->quit) return;
    seen = p->round;
    if (lane >= p->used) continue;
    void (*job)(void*, int) = p->job;
    void* ctx = p->ctx;
    lock.unlock();
    job(ctx, lane);
    lock.lock();
    if (--p->busy == 0) p->idle.notify_one();
  }
}

}  // namespace

int DrcPoolLanes(DrcState& st) {
  DrcPool& p = st.pool;
  if (p.lanes > 0) return p.lanes;
  int want = p.forced;
  if (want <= 0) {
    unsigned cores = std::thread::hardware_concurrency();
    want = cores == 0 ? 1 : (int)cores;
  }
  if (want > DRC_LANES_MAX) want = DRC_LANES_MAX;
  p.quit = false;
  p.workers.reserve((size_t)want);
  for (int lane = 1; lane < want; ++lane) {
    // A thread that cannot be started is reported by a throw: the pass
    // then runs on the lanes that did start.
    try {
      p.workers.emplace_back(Worker, &p, lane, p.round);
    } catch (const std::system_error&) {
      break;
    }
  }
  p.lanes = 1 + (int)p.workers.size();
  return p.lanes;
}

void DrcPoolRun(DrcState& st, int lanes, void (*job)(void* ctx, int lane), void* ctx) {
  DrcPool& p = st.pool;
  if (lanes > p.lanes) lanes = p.lanes;
  if (lanes <= 1) {
    job(ctx, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(p.mu);
    p.job = job;
    p.ctx = ctx;
    p.used = lanes;
    p.busy = lanes - 1;
    p.round++;
  }
  p.wake.notify_all();
  job(ctx, 0);
  std::unique_lock<std::mutex> lock(p.mu);
  p.idle.wait(lock, [&] { return p.busy == 0; });
  p.job = nullptr;
  p.ctx = nullptr;
}

void DrcPoolReset(DrcState& st) {
  DrcPool& p = st.pool;
  {
    std::lock_guard<std::mutex> lock(p.mu);
    p.quit = true;
  }
  p.wake.notify_all();
  for (std::thread& t : p.workers) t.join();
  p.workers.clear();
  p.lanes = 0;
  p.quit = false;
}
