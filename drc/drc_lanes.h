// Areas of a check on several lanes at once. Each lane is a thread with an
// engine state of its own (maps, walk, patterns, kept rows and areas) and a
// cell source of its own from the run's source; it works out whole areas
// ahead of the run, a bounded number of them, and hands on what each
// operator answered. The run's own thread takes the areas in their order
// and plays those answers as an area played from an earlier one is played:
// status lines, counts, log line, progress, pauses, the abort poll and the
// restart point are made there, area by area, as before. A lane never
// reaches the host: an area whose list met anything to report (a read
// error, a rule error, no memory) is checked again by the run's thread,
// which reports it.
//
// Only checks whose areas rest on their own input alone go to the lanes:
// the list does not read the S an area starts with, it shows, pauses for or
// writes no map, and it does not move the areas (OVRLAP); and only where
// the cell source gives lanes sources of their own.
#ifndef QUIL_DRC_LANES_H
#define QUIL_DRC_LANES_H

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct DrcState;

// What a lane found in one area.
struct DrcLaneArea {
  std::vector<int8_t> answers;  // each operator's, up to the one that ended the list
  int ok = 0;                   // 0: the run's thread checks the area itself
  int done = 0;
};

struct DrcAreaLanes {
  DrcAreaLanes();
  ~DrcAreaLanes();
  int lanes = 0;  // lanes of the check running (0: none)
  // The lanes' states, kept over the checks of a run.
  std::vector<std::unique_ptr<DrcState>> states;
  std::vector<std::thread> threads;
  std::vector<std::array<int64_t, 2>> corners;  // the check's areas in their order: left, bottom
  std::vector<DrcLaneArea> ring;                // area k in ring[k % size]
  int64_t next = 0, taken = 0;                  // next area to hand out; areas the run has taken
  bool quit = false;
  // Who waits: the run's thread for an area, lanes for room ahead; a wake
  // is sent only to one that does (under mu).
  bool runWaits = false;
  int lanesWait = 0;
  std::mutex mu;
  std::condition_variable doneCv, roomCv;
  int64_t played = 0;  // figures: areas the lanes played from earlier ones
  int64_t areas = 0;   // figures: areas taken from the lanes' answers
};

// Starts the lanes on the current check's areas when it may go to them;
// 1 when it does, 0 when the run's thread is to check every area itself.
int DrcLanesBegin(DrcState& st);
// Area k of the check (0-based, in the run's order): waits for its lane.
const DrcLaneArea& DrcLanesWait(DrcState& st, int64_t k);
// Area k taken: its place goes to an area further on.
void DrcLanesRelease(DrcState& st, int64_t k);
// Stops and joins the lanes of the check (at its end or an interrupt); what
// their walks passed by goes to the run's walk. Nothing when none run.
void DrcLanesEnd(DrcState& st);
// The lanes ended and their states dropped (a new run reads every cell anew).
void DrcLanesReset(DrcState& st);

#endif
