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

// How long a worker looks for the next job before it sleeps: the jobs of an
// area come a fraction of a millisecond apart, and waking a sleeping worker
// costs the caller more than a small job. After a short spin it gives its
// core up to whatever else is ready between looks.
const std::chrono::microseconds kSpin(20), kLook(1000);

// seen: the jobs handed out before the worker was made.
void Worker(DrcPool* p, int lane, uint64_t seen) {
  for (;;) {
    uint64_t r = p->round.load(std::memory_order_acquire);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; r == seen && !p->quit.load(std::memory_order_relaxed); ++i) {
      if (i % 64 == 0) {
        auto now = std::chrono::steady_clock::now();
        if (now - start > kLook) break;
        if (now - start > kSpin) std::this_thread::yield();
      } else {
        CpuRelax();
      }
      r = p->round.load(std::memory_order_acquire);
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
    // Joined, unless the caller closed the job first (then its context may
    // be gone, and a later job's set): the caller sees the one or the other.
    // Jobs are closed in turn, so one closed at or after r was too.
    p->active.fetch_add(1);
    if (p->closed.load() < r) p->job(p->ctx, lane);
    p->active.fetch_sub(1, std::memory_order_release);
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
  p.job = job;
  p.ctx = ctx;
  const uint64_t r = p.round.fetch_add(1) + 1;
  if (p.sleepers.load() > 0) {
    std::lock_guard<std::mutex> lock(p.mu);
    p.wake.notify_all();
  }
  job(ctx, 0);
  p.closed.store(r);
  for (int i = 1; p.active.load(std::memory_order_acquire) != 0; ++i) {
    if (i < 4096) CpuRelax();
    else std::this_thread::yield();
  }
}

namespace {

struct RowsJob {
  void (*fn)(void* ctx, int y0, int y1);
  void* ctx;
  int rows, parts;
  std::atomic<int> next{0};
  static void Run(void* c, int) {
    RowsJob& j = *static_cast<RowsJob*>(c);
    for (int k; (k = j.next.fetch_add(1, std::memory_order_relaxed)) < j.parts;) {
      const int y0 = (int)((int64_t)j.rows * k / j.parts), y1 = (int)((int64_t)j.rows * (k + 1) / j.parts);
      if (y0 < y1) j.fn(j.ctx, y0, y1);
    }
  }
};

}  // namespace

void DrcPoolRows(DrcState& st, int rows, void (*fn)(void* ctx, int y0, int y1), void* ctx) {
  // A few ranges a lane: a lane late to the job leaves its share to the rest.
  RowsJob j;
  j.fn = fn;
  j.ctx = ctx;
  j.rows = rows;
  j.parts = 4 * DrcPoolLanes(st);
  DrcPoolRun(st, &RowsJob::Run, &j);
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
