#include "drc_pool.h"

#include <chrono>
#include <system_error>

#include "drc_state.h"

namespace {

inline void CpuRelax() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_ia32_pause();
#endif
}

// How long a worker looks for the next job before it sleeps: the passes of
// an area come a fraction of a millisecond apart, and a sleeping worker
// costs the caller a wake-up each.
const std::chrono::microseconds kSpin(100);

// seen: the jobs handed out before the worker was made.
void Worker(DrcPool* p, int lane, uint64_t seen) {
  for (;;) {
    uint64_t r = p->round.load(std::memory_order_acquire);
    auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 1; r == seen && !p->quit.load(std::memory_order_relaxed); ++i) {
      CpuRelax();
      r = p->round.load(std::memory_order_acquire);
      if (i % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    if (r == seen && !p->quit.load()) {
      std::unique_lock<std::mutex> lock(p->mu);
      p->sleepers.fetch_add(1);
      p->wake.wait(lock, [&] { return p->quit.load() || p->round.load() != seen; });
      p->sleepers.fetch_sub(1);
      r = p->round.load(std::memory_order_acquire);
    }
    if (p->quit.load()) return;
    seen = r;
    p->job(p->ctx, lane);
    p->busy.fetch_sub(1, std::memory_order_release);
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
  p.quit.store(false);
  p.workers.reserve((size_t)want);
  for (int lane = 1; lane < want; ++lane) {
    // A thread that cannot be started is reported by a throw: the passes
    // then run on the lanes that did start.
    try {
      p.workers.emplace_back(Worker, &p, lane, p.round.load());
    } catch (const std::system_error&) {
      break;
    }
  }
  p.lanes = 1 + (int)p.workers.size();
  return p.lanes;
}

void DrcPoolRun(DrcState& st, void (*job)(void* ctx, int lane), void* ctx) {
  DrcPool& p = st.pool;
  if (p.lanes <= 1) {
    job(ctx, 0);
    return;
  }
  // Every worker takes every job (a lane with nothing to do returns at
  // once), so none can still be reading the last one when the next is set.
  p.job = job;
  p.ctx = ctx;
  p.busy.store(p.lanes - 1, std::memory_order_relaxed);
  p.round.fetch_add(1);
  if (p.sleepers.load() > 0) {
    std::lock_guard<std::mutex> lock(p.mu);
    p.wake.notify_all();
  }
  job(ctx, 0);
  for (int i = 1; p.busy.load(std::memory_order_acquire) != 0; ++i) {
    if (i < 4096) CpuRelax();
    else std::this_thread::yield();
  }
}

void DrcPoolReset(DrcState& st) {
  DrcPool& p = st.pool;
  {
    std::lock_guard<std::mutex> lock(p.mu);
    p.quit.store(true);
  }
  p.wake.notify_all();
  for (std::thread& t : p.workers) t.join();
  p.workers.clear();
  p.lanes = 0;
  p.quit.store(false);
}
