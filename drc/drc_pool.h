// Worker threads for the map passes that split into bands of rows and the
// drawing's rows: made at the first such job of a check, each running a
// job on a lane of its own, joined when the maps are released (the check's
// end, an abort) and at a reset. A job touches only its lane's memory and
// the rows it was given: never the host seam, nor the run's state.
#ifndef QUIL_DRC_POOL_H
#define QUIL_DRC_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct DrcState;

// Lanes at most, the calling thread counted: past eight the bands of a map
// get too short for their overlap to pay.
enum { DRC_LANES_MAX = 8 };

struct DrcPool {
  int forced = 0;   // tests: lanes to use (0: the processor's count, at most DRC_LANES_MAX)
  int lanes = 0;    // lanes of the workers made (0: none made yet)
  std::vector<std::thread> workers;  // lanes 1 .. lanes - 1; lane 0 is the caller
  // The job of the current round, written before `round` moves on.
  void (*job)(void* ctx, int lane) = nullptr;
  void* ctx = nullptr;
  std::atomic<uint64_t> round{0};   // jobs handed out
  std::atomic<uint64_t> closed{0};  // jobs up to this one no worker may join any more
  std::atomic<int> active{0};       // workers in or joining a job
  std::atomic<int> sleepers{0};     // workers waiting on `wake`
  std::atomic<bool> quit{false};
  std::mutex mu;
  std::condition_variable wake;
};

// The lanes a pass may use (the workers made on the first call): 1 when the
// processor has one core or no thread could be started.
int DrcPoolLanes(DrcState& st);
// Runs job(ctx, lane) on the calling thread as lane 0 and on the workers
// that join it before it returns there; returns when every lane that joined
// has returned. A job hands out its work in turns to whichever lanes come
// (lane 0 alone may do all of it): a worker the system has put aside does
// not hold the caller up.
void DrcPoolRun(DrcState& st, void (*job)(void* ctx, int lane), void* ctx);
// Rows 0 .. rows - 1 in ranges, fn(ctx, y0, y1) run on each range by the
// lanes at once (by the calling thread alone with one lane).
void DrcPoolRows(DrcState& st, int rows, void (*fn)(void* ctx, int y0, int y1), void* ctx);
// Ends and joins the workers; `forced` stays.
void DrcPoolReset(DrcState& st);

#endif
