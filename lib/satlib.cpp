/*
 * Holds the frame state shared by every satellite program and the routines around a run: settings
 * readers that keep a short table of named faults, message shorthands, the abort flag, a
 * replaceable progress display and the run log. SatProgramSet installs a program table and resets
 * the frame. SatRunBegin, SatRunWork and SatRunFinish then carry one Go command, and SatGoRun
 * chains them. Faults recorded by SettingReal, SettingInt and SettingLayers are reported by
 * SettingsRefuse before a run. Log lines are formatted into SatFrame.logLine and written by
 * LogPut, and a lost write is remembered until LogClose decides whether the log is put in place.
 */
#include "satlib.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cstdlib>

#include "host.h"
#include "layerset.h"
#include "outgate.h"
#include "q7tlcrw.h"
#include "satutil.h"
#include "textfile.h"

// The fields follow SatEdition's order: hideUnusedButtons, runnerRestoresFolder,
// pauseAfterReadError, runNeedsApp. So the editor edition hides buttons and restores the folder,
// and the plain edition pauses after read errors and needs an application.
const SatEdition SatEditionEditor = {1, 1, 0, 0};
const SatEdition SatEditionPlain = {0, 0, 1, 1};

SatSetupState SatSetup;
SatFrameState SatFrame;

namespace {

// Without a display, status lines (counter 0) go to HostStatus and counters are dropped.
// kNoDisplay leaves counterDue null, so CounterDue gives 1.
void NoStatus(int, const char* text, int counter) {
  if (!counter) HostStatus(text);
}
void NoClear() {}
void NoAdd(const char*) {}
int NoExists() { return 0; }
const SatDisplayOps kNoDisplay = {NoStatus, NoClear, NoAdd, NoExists};

// One named fault: the key without its trailing '=', the start of the text that failed, and the
// SETNUM_ code that SettingWhy turns into words.
struct SettingFault {
  char key[24];
  char text[48];
  int why;
};

// empty is the buffer UsfSlot hands out for a slot out of range. faults keeps at most 16 entries
// in order of first report, and faults[0] is the one SettingsRefuse shows.
struct SatLibState {
  const SatDisplayOps* display = &kNoDisplay;
  int logFailed = 0;
  char empty[1] = "";
  SettingFault faults[16] = {};
  int faultCount = 0;
};
SatLibState SatLib;

}  // namespace

void SatSetupReset() { SatSetup = SatSetupState(); }

namespace {

// The key as the messages name it: without its "=".
void FaultNote(const char* key, const char* text, int why) {
  if (!key) key = "";
  char name[24];
  snprintf(name, sizeof name, "%s", key);
  size_t n = strlen(name);
  if (n && name[n - 1] == '=') name[n - 1] = 0;
  int i = 0;
  while (i < SatLib.faultCount && strcmp(SatLib.faults[i].key, name) != 0) ++i;
  // An OK or empty reading forgets the key's fault, shifting later entries up so the order of
  // report is kept. A key with no fault is left alone.
  if (why == SETNUM_OK || why == SETNUM_EMPTY) {
    if (i == SatLib.faultCount) return;
    for (; i + 1 < SatLib.faultCount; ++i) SatLib.faults[i] = SatLib.faults[i + 1];
    --SatLib.faultCount;
    return;
  }
  // A new key is appended. With all 16 entries in use, the last one is overwritten instead, so the
  // earliest faults survive. A key already listed is updated in place.
  if (i == SatLib.faultCount) {
    if (SatLib.faultCount == (int)(sizeof SatLib.faults / sizeof SatLib.faults[0])) i = SatLib.faultCount - 1;
    else ++SatLib.faultCount;
  }
  SettingFault& f = SatLib.faults[i];
  snprintf(f.key, sizeof f.key, "%s", name);
  // A long text is named by its start.
  snprintf(f.text, sizeof f.text, "%.40s%s", text, strlen(text) > 40 ? "..." : "");
  f.why = why;
}

}  // namespace

// SettingNumber's result decides: SETNUM_EMPTY gives empty, SETNUM_OK gives the number, and any
// other code gives 0 with the fault kept under key. A null text is recorded as "".
double SettingReal(const char* key, const char* text, double empty, const char* unit) {
  double v = 0;
  int r = SettingNumber(text, &v, unit);
  FaultNote(key, text ? text : "", r);
  if (r == SETNUM_EMPTY) return empty;
  return r == SETNUM_OK ? v : 0;
}

long SettingInt(const char* key, const char* text, long empty) {
  long v = 0;
  int r = SettingWhole(text, &v);
  FaultNote(key, text ? text : "", r);
  if (r == SETNUM_EMPTY) return empty;
  return r == SETNUM_OK ? v : 0;
}

// LyrSelValid alone decides, and its failure is recorded as SETNUM_LAYERS.
int SettingLayers(const char* key, const char* text) {
  int ok = LyrSelValid(text);
  FaultNote(key, text ? text : "", ok ? SETNUM_OK : SETNUM_LAYERS);
  return ok;
}

// Strips a trailing '=' the same way FaultNote does, so "lam=" and "lam" find the same fault.
int SettingBad(const char* key) {
  char name[24];
  snprintf(name, sizeof name, "%s", key ? key : "");
  size_t n = strlen(name);
  if (n && name[n - 1] == '=') name[n - 1] = 0;
  for (int i = 0; i < SatLib.faultCount; ++i)
    if (strcmp(SatLib.faults[i].key, name) == 0) return 1;
  return 0;
}

// A bad main scale is named before any setting fault. ErrorShow also sets the abort flag.
int SettingsRefuse() {
  char text[SAT_TEXT_SIZE];
  if (SatSetup.scaleBad[0]) {
    snprintf(text, sizeof text,
             "Drawing Scale \"%s\" in QUIL7.USF is Not a Number from %g to %.0f\n\nCan't Start", SatSetup.scaleBad,
             SAT_SCALE_MIN, SAT_SCALE_MAX);
  } else if (SatLib.faultCount) {
    const SettingFault& f = SatLib.faults[0];
    snprintf(text, sizeof text, "Setting \"%s\" is \"%s\": %s\n\nCan't Start", f.key, f.text, SettingWhy(f.why));
  } else {
    return 0;
  }
  ErrorShow(text);
  return 1;
}

void SettingFaultsReset() { SatLib.faultCount = 0; }

// Recording SETNUM_OK takes the same path as a valid reading.
void SettingFaultClear(const char* key) { FaultNote(key, "", SETNUM_OK); }

void SatProgramSet(const SatProgram* prog, void* st) {
  // A log still open from an earlier program is closed as failed, so by LogClose's rule it is not
  // put in place.
  if (SatFrame.log) GateFclose(SatFrame.log, 1);
  GateReset();  // a program starts with nothing protected but what it reads
  SatFrame = SatFrameState();
  SatFrame.prog = prog;
  SatFrame.st = st;
  SatLib.logFailed = 0;
  SettingFaultsReset();
  if (!prog || !prog->keys) return;
  // Slots are filled from the defaults up to the first null key. Slots beyond it keep the empty
  // text of the fresh frame state.
  for (int i = 0; i < SAT_SLOTS && prog->keys[i]; ++i) {
    const char* d = prog->defaults ? prog->defaults[i] : nullptr;
    snprintf(SatFrame.slots[i], SAT_SLOT_SIZE, "%s", d ? d : "");
  }
  if (prog->lists) {
    // Each list's storage is zeroed, so every entry starts as empty text.
    for (SatUsfList* l = prog->lists; l->key; ++l) memset(l->data, 0, (size_t)l->max * (size_t)l->size);
  }
}

const char* SatDisplayName() {
  return (SatFrame.prog && SatFrame.prog->displayName) ? SatFrame.prog->displayName : "Quil";
}

const SatEdition& SatEditionGet() {
  return (SatFrame.prog && SatFrame.prog->edition) ? *SatFrame.prog->edition : SatEditionPlain;
}

char* UsfSlot(int i) {
  if (i < 0 || i >= SAT_SLOTS) {
    // The shared empty buffer is set to "" again on each such call, since the caller gets a
    // writable pointer.
    SatLib.empty[0] = '\0';
    return SatLib.empty;
  }
  return SatFrame.slots[i];
}

static int SlotKeyCount(int count) {
  const char* const* keys = SatFrame.prog ? SatFrame.prog->keys : nullptr;
  // The slots an engine table may exchange: the smallest of count, SAT_SLOTS and the number of
  // program keys up to the first null. With no program this is 0.
  int n = 0;
  while (keys && keys[n] && n < count && n < SAT_SLOTS) ++n;
  return n;
}

void UsfSlotsToValues(char* values, int valueSize, int count) {
  if (!values || valueSize <= 0) return;
  for (int k = 0; k < SlotKeyCount(count); ++k)
    snprintf(values + (size_t)k * (size_t)valueSize, (size_t)valueSize, "%s", SatFrame.slots[k]);
}

void UsfValuesToSlots(const char* values, int valueSize, int count) {
  if (!values || valueSize <= 0) return;
  // %.*s reads at most valueSize bytes, so an entry that fills its cell without a terminator is
  // still taken.
  for (int k = 0; k < SlotKeyCount(count); ++k)
    snprintf(SatFrame.slots[k], SAT_SLOT_SIZE, "%.*s", valueSize, values + (size_t)k * (size_t)valueSize);
}

int MsgShow(const char* text, const char* caption, int type) {
  return HostMsgBox(text, caption, HOST_CAP_OWN, type);
}

int ErrorShow(const char* text) {
  // The flag is set before the box shows, so an error ends the current run however the box is
  // dismissed.
  SatFrame.abortFlag = 1;
  return HostMsgBox(text, nullptr, HOST_CAP_ERROR, HOST_OK);
}

int WarningShow(const char* text) { return HostMsgBox(text, nullptr, HOST_CAP_WARNING, HOST_OK); }

int ProgramShow(const char* text) { return HostMsgBox(text, nullptr, HOST_CAP_PROGRAM, HOST_OK); }

int MessageBoxPause(const char* text, int captionKind, int type) {
  int r = HostMsgBox(text, nullptr, captionKind, type);
  HostPause(20);
  return r;
}

int ErrorShowF(const char* fmt, ...) {
  char text[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return ErrorShow(text);
}

int WarningShowF(const char* fmt, ...) {
  char text[SAT_TEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return WarningShow(text);
}

void AbortPoll(int ms) {
  // A poll that reports abort sets the flag, and once the flag is set no pause is taken.
  if (HostAbortPoll()) SatFrame.abortFlag = 1;
  if (SatFrame.abortFlag || ms <= 0) return;
  HostPause(ms);
}

void SatDisplaySet(const SatDisplayOps* ops) { SatLib.display = ops ? ops : &kNoDisplay; }

int SatDisplayShown() { return SatLib.display->exists(); }

void StatusShow(int id, const char* text) {
  if (id == 0) return;
  SatLib.display->status(id, text ? text : "", 0);
}

void CounterShow(int id, const char* text) {
  if (id == 0) return;
  SatLib.display->status(id, text ? text : "", 1);
}

int CounterDue() { return SatLib.display->counterDue ? SatLib.display->counterDue() : 1; }

int LogOpen(const char* path) {
  if (SatFrame.log) GateFclose(SatFrame.log, 1);
  SatLib.logFailed = 0;
  // The log is opened through the gate as a report, and logFailed starts clear for it.
  SatFrame.log = TextFopen(path, GATE_REPORT);
  return SatFrame.log != nullptr;
}

int LogClose() {
  // With no log there is nothing to lose, so it counts as written.
  if (!SatFrame.log) return 1;
  // A log that lost a line is not put in place: the earlier one stays.
  int bad = ferror(SatFrame.log) != 0 || SatLib.logFailed;
  // A failing close also marks the log as lost.
  if (!GateFclose(SatFrame.log, bad)) bad = 1;
  SatFrame.log = nullptr;
  return !bad;
}

int LogFailed() { return SatFrame.log && (SatLib.logFailed || ferror(SatFrame.log)); }

// An error shown before Go (its refusal, a setup check) must not stop the
// run that follows.
// A run forgets what the last one read and wrote (lib/outgate.h).
void SatRunBegin() {
  SatFrame.abortFlag = 0;
  SatFrame.runShort = 0;
  GateRunBegin();
}

void SatRunShort() { SatFrame.runShort = 1; }

int SatRunWork() {
  const SatProgram* prog = SatFrame.prog;
  if (!prog || !prog->run) return 0;
  int result = prog->run(SatFrame.st);
  // An abort during the work turns even a reported success into 0. A failed log write does too,
  // and shows an error.
  if (SatFrame.abortFlag) result = 0;
  if (result && LogFailed()) {
    ErrorShow("Unable to Write Log File ... Can't Continue");
    result = 0;
  }
  return result;
}

int SatRunFinish(int result) {
  const SatProgram* prog = SatFrame.prog;
  char text[SAT_TEXT_SIZE];
  // text starts empty, so a program without a closing hook shows an empty note.
  text[0] = '\0';
  if (prog && prog->closing) prog->closing(SatFrame.st, result, text, sizeof text);
  // The closing note ends the log, and the log is put in place before the
  // note is shown: a log that could not be written is said, and the run is
  // not complete.
  if (SatFrame.log) {
    LogNotePut(text);
    // When the log is lost, the closing note is made again for result 0 and that one is shown. It
    // is not written to the closed log.
    if (!LogClose() && result) {
      ErrorShow("Unable to Write Log File ... Can't Continue");
      result = 0;
      text[0] = '\0';
      if (prog && prog->closing) prog->closing(SatFrame.st, result, text, sizeof text);
    }
  }
  ProgramShow(text);
  // These run after the message whatever the result.
  TlcAbandon();
  TlcHeldDrop();
  GateRunEnd();
  return result;
}

int SatGoRun() {
  SatRunBegin();
  return SatRunFinish(SatRunWork());
}

void SatRectFit(int l, int t, int r, int b) {
  int* v[4] = {nullptr, nullptr, nullptr, nullptr};
  int val[4];
  int idx[4] = {l, t, r, b};
  int bad = 0;
  // WindowPlaceRead is asked for all four slots even after a failure.
  for (int k = 0; k < 4; ++k) {
    if (!WindowPlaceRead(UsfSlot(idx[k]), &val[k])) bad = 1;
    v[k] = &val[k];
  }
  // A rectangle with a part that is no number is no rectangle: the window
  // takes its default place.
  if (bad)
    for (int& x : val) x = 0;
  int full[2] = {SatFrame.fullW, SatFrame.fullH};
  for (int axis = 0; axis < 2; ++axis) {
    int& lo = *v[axis];
    int& hi = *v[axis + 2];
    // Only the right and bottom edges are checked, and only when the full size is known. The
    // rectangle moves back by its overhang but never past 0: with full 1000, left 300 and right
    // 1200, it becomes 100..1000; with left 100, it becomes 0..1100.
    if (full[axis] > 0 && hi > full[axis]) {
      int move = hi - full[axis];
      if (move > lo) move = lo > 0 ? lo : 0;
      lo -= move;
      hi -= move;
    }
  }
  // All four slots are written back as whole numbers, zeros included.
  for (int k = 0; k < 4; ++k) snprintf(UsfSlot(idx[k]), SAT_SLOT_SIZE, "%d", val[k]);
}

void LogPut() {
  if (!SatFrame.log) return;
  // A failed line is not retried. It sets logFailed, which LogFailed and LogClose read.
  if (!TextPuts(SatFrame.log, SatFrame.logLine)) SatLib.logFailed = 1;
}

// The list is capped so the dialog stays usable; the log always gets the
// line, since it is the record of the run.
void LogList(const char* text, int mode) {
  if (!text) text = "";
  // Mode 0 resets the line count even without a list. Modes 1 and 3 stop adding to the list once
  // the count passes SAT_LIST_MAX, but mode 3 still logs.
  int haveList = SatLib.display->exists();
  switch (mode) {
    case 0:
      if (haveList) SatLib.display->listClear();
      SatFrame.listLines = 0;
      return;
    case 1:
    case 3:
      if (haveList && SatFrame.listLines <= SAT_LIST_MAX) {
        SatLib.display->listAdd(text);
        SatFrame.listLines++;
      }
      if (mode == 1) return;
      snprintf(SatFrame.logLine, sizeof SatFrame.logLine, "%s\n", text);
      LogPut();
      return;
    case 2:
      snprintf(SatFrame.logLine, sizeof SatFrame.logLine, "%s\n", text);
      LogPut();
      return;
    case 4:
      LogNote(text);
      return;
    default:
      return;
  }
}

void LogNotePut(const char* text) {
  // Each note gets one blank line before it and one after it in the log.
  snprintf(SatFrame.logLine, sizeof SatFrame.logLine, "\n%s\n\n", text ? text : "");
  LogPut();
}

int LogNote(const char* text) {
  if (!text) text = "";
  LogNotePut(text);
  return ProgramShow(text);
}

void LogHeader(const char* title, const char* date, const char* timeText) {
  snprintf(SatFrame.logLine, sizeof SatFrame.logLine, "*** %s  %s  %s  %s\n\n", title, QUIL_VERSION,
           date, timeText);
  LogPut();
  snprintf(SatFrame.logLine, sizeof SatFrame.logLine, "Note: Read Text with Fixed Pitch Font\n\n");
  LogPut();
}

void SatDateTime(char date[9], char timeText[9]) {
  time_t now = time(nullptr);
  struct tm tmv;
#ifdef _WIN32
  // localtime_s and localtime_r fill tmv in place of a shared static result.
  localtime_s(&tmv, &now);
#else
  localtime_r(&now, &tmv);
#endif
  char d[32], t[32];
  // Each field is taken mod 100 and printed with two digits, so both texts are exactly 8
  // characters. Copying 8 bytes plus a terminator therefore fills the 9-byte arrays.
  snprintf(d, sizeof d, "%02u/%02u/%02u", (unsigned)(tmv.tm_mon + 1) % 100u, (unsigned)tmv.tm_mday % 100u,
           (unsigned)tmv.tm_year % 100u);
  snprintf(t, sizeof t, "%02u:%02u:%02u", (unsigned)tmv.tm_hour % 100u, (unsigned)tmv.tm_min % 100u,
           (unsigned)tmv.tm_sec % 100u);
  memcpy(date, d, 8);
  date[8] = '\0';
  memcpy(timeText, t, 8);
  timeText[8] = '\0';
}
