/*
 * Keeps the control state of a compile run in st.run: the abort and out-of-memory flags, the
 * warning and error counts, an optional log, and the hooks through which list lines, the second
 * status line and progress fields reach the program. CktRunReset restores the start state but
 * keeps the installed hooks, and CktRunBegin clears counts and flags before each run. Errors,
 * warnings and list lines go to the log and are shown through the host. The abort poll and the
 * compile clock both run off a whole-second steady clock, so the clock field is redrawn only when
 * the second changes.
 */
#include "ckt_run.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "ckt_nodes.h"
#include "ckt_state.h"
#include "host.h"
#include "outgate.h"
#include "textfile.h"

namespace ckt {

namespace {
const int kListCap = 20000;
}

void CktRunReset(CktState& st) {
  // The hooks are saved before the struct is replaced, because the fresh CktRun zeroes them;
  // without restoring them, list and status text would fall back to the host status line.
  void (*add)(const char*) = st.run.listAdd;
  void (*clear)() = st.run.listClear;
  void (*status2)(const char*) = st.run.status2;
  void (*field)(int, const char*) = st.run.field;
  st.run = CktRun();  // all zero; an open log is closed
  st.run.status2 = status2;
  st.run.field = field;
  st.run.listAdd = add;
  st.run.listClear = clear;
  st.run.scale = 1000.0;
  snprintf(st.run.physUnit, sizeof st.run.physUnit, "%s", "um");
}

void CktRunBegin(CktState& st) {
  GateRunBegin();  // a run of its own (lib/outgate.h)
  st.run.abortFlag = 0;
  st.run.oomFlag = 0;
  st.run.warnCount = 0;
  st.run.errCount = 0;
  st.run.unlisted.clear();
  st.run.pinsMissing.clear();
  if (st.names) PinlessReset(st, 1);  // cells may have changed since the last run
  st.run.listCount = 0;
  // -1 is never a real second, so the first poll of a run always reaches the host.
  st.run.lastPollSecond = -1;
}

int CktStopped(CktState& st) { return st.run.abortFlag || st.run.oomFlag; }

void LogPut(CktState& st, const char* text) {
  if (st.run.log && text) TextPuts(st.run.log.get(), text);
}

int ErrorCount(CktState& st, const char* text, int fatal) {
  st.run.errCount++;
  if (st.run.log) TextPrintf(st.run.log.get(), "\nERROR ... %s\n", text);
  char counts[64];
  snprintf(counts, sizeof counts, "%d Warnings  %d Errors", st.run.warnCount, st.run.errCount);
  HostStatus(counts);
  // A fatal error sets the abort flag with no question asked. Otherwise the user chooses, and the
  // returned flag may already be set from an earlier abort.
  if (fatal) {
    HostMsgBox(text, "Fatal Error ...", HOST_CAP_OWN, HOST_OK);
    HostPause(20);
    st.run.abortFlag = 1;
    return 1;
  }
  char msg[1200];
  snprintf(msg, sizeof msg, "%s\n\nAbort Compile ?", text);
  int answer = HostMsgBox(msg, nullptr, HOST_CAP_ERROR, HOST_YESNO);
  HostPause(20);
  if (answer == HOST_IDYES) st.run.abortFlag = 1;
  return st.run.abortFlag;
}

void WarningCount(CktState& st, const char* text) {
  st.run.warnCount++;
  if (st.run.log) TextPrintf(st.run.log.get(), "\nWARNING ... %s\n", text);
  LogList(st, text, 1);
}

void LogList(CktState& st, const char* text, int mode) {
  if (!text) text = "";
  if (mode == 0) {
    st.run.listCount = 0;
    if (st.run.listClear) st.run.listClear();
    return;
  }
  // The list is capped; the log keeps every line.
  if ((mode == 1 || mode == 3) && st.run.listCount <= kListCap) {
    st.run.listCount++;
    if (st.run.listAdd) st.run.listAdd(text);
    else HostStatus(text);
  }
  if ((mode == 2 || mode == 3) && st.run.log) TextLine(st.run.log.get(), text);
  if (mode == 4) {
    if (st.run.log) TextPrintf(st.run.log.get(), "\n%s\n\n", text);
    HostMsgBox(text, CKT_DISPLAY_NAME, HOST_CAP_OWN, HOST_OK);
  }
}

void ErrLogBox(CktState& st, const char* text) {
  if (st.run.log) TextPrintf(st.run.log.get(), "\n%s\n\n", text);
  HostMsgBox(text, CKT_DISPLAY_NAME, HOST_CAP_OWN, HOST_OK);
}

void DisplayField(CktState& st, int id, const char* text) {
  if (st.run.field) st.run.field(id, text ? text : "");
}

int64_t RunSecond() {
  using namespace std::chrono;
  return (int64_t)duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

int CompileTimer(CktState& st, int mode) {
  int64_t now = RunSecond();
  if (mode == 0) {
    st.run.clockStart = now;
    st.run.clockShown = -1;
  }
  // A negative start means mode 0 never ran, so mode 1 shows nothing.
  if (st.run.clockStart < 0) return 0;
  int64_t secs = now - st.run.clockStart;
  if (secs < 0) secs = 0;
  if (secs == st.run.clockShown) return 0;
  st.run.clockShown = secs;
  char text[80];
  // For example, 3725 elapsed seconds shows as 1 hr 2 min 5 sec.
  snprintf(text, sizeof text, "Compile Time: %d hr %d min %d sec", (int)(secs / 3600), (int)(secs / 60 % 60),
           (int)(secs % 60));
  DisplayField(st, 803, text);
  return 1;
}

int AbortPoll(CktState& st, int ms) {
  if (st.run.abortFlag) return 1;
  CompileTimer(st, 1);
  if (st.run.pollEverySecond) {
    int64_t now = RunSecond();
    // Later polls within the same second return at once, without asking the host or pausing.
    if (now == st.run.lastPollSecond) return st.run.abortFlag;
    st.run.lastPollSecond = now;
  }
  if (HostAbortPoll()) {
    // Both answers must be yes. The second question is asked only after a yes to the first.
    if (HostAskYesNo("Abort Compile ... OK ?", "Pause ...") == HOST_IDYES &&
        HostAskYesNo("You Sure ... Work will be Lost ?", "Confirm ...") == HOST_IDYES)
      st.run.abortFlag = 1;
  }
  HostPause(ms < 0 ? -ms : ms);
  return st.run.abortFlag;
}

int StatusLine(CktState& st, const char* text, int poll) {
  HostStatus(text);
  // A poll from here pauses 200 ms, while StatusLine2 pauses only 10 ms.
  return poll ? AbortPoll(st, 200) : 0;
}

int StatusLine2(CktState& st, const char* text, int poll) {
  if (st.run.status2) st.run.status2(text);
  else HostStatus(text);
  return poll ? AbortPoll(st, 10) : 0;
}
}  // namespace ckt
