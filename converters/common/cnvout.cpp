/*
 * Buffers text in w->buf, counting every byte, and writes it out when the buffer fills or at the
 * close; a failed write only sets ioError, which is read at the close. For a scratch file, the
 * gate's file is moved into w->out while writing and handed back for the commit.
 */
#include "cnvout.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "host.h"
#include "outgate.h"

void CnvOutStart(CnvTextOut* w) {
  w->bytes = 0;
  w->ioError = 0;
  w->used = 0;
}

void CnvOutFlush(CnvTextOut* w) {
  if (w->used == 0) return;
  if (!w->out || fwrite(w->buf, 1, w->used, w->out.get()) != w->used) w->ioError = 1;
  w->used = 0;
}

int CnvOutClose(CnvTextOut* w) {
  if (w->out) {
    CnvOutFlush(w);
    if (!QFileClose(&w->out)) w->ioError = 1;
  }
  return !w->ioError;
}

int CnvOutScratchOpen(CnvTextOut* w, char* scratch, size_t size, const char* path) {
  CnvOutStart(w);
  // Through the output gate: never a drawing file, whole or not at all.
  if (GateOpen(&w->gate, path, "wb", GATE_REPORT)) {
    w->out = std::move(w->gate.f);
    snprintf(scratch, size, "%s", w->gate.scratch);
    if (scratch[0]) return 1;
  }
  GateCommit(&w->gate, 1);
  scratch[0] = 0;
  return 0;
}

static int Failed(const char* text, int* abort) {
  HostError(text);
  *abort = 1;
  return 0;
}

int CnvOutScratchEnd(CnvTextOut* w, char* scratch, const char* path, int ok, const char* failText, int* abort) {
  (void)path;  // the gate keeps it
  if (!scratch[0]) {
    if (!CnvOutClose(w) && ok) ok = Failed(failText, abort);
    return ok;
  }
  CnvOutFlush(w);
  w->gate.f = std::move(w->out);
  // The scratch file takes path's place only when the run went well and no write failed.
  int whole = GateCommit(&w->gate, !ok || w->ioError);
  if (ok && !whole) ok = Failed(failText, abort);
  scratch[0] = 0;
  return ok;
}

void CnvOutPrintf(CnvTextOut* w, const char* fmt, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf gives the full length wanted, so a 1500-character text is cut to the 1023 characters
  // that fit.
  CnvOutPut(w, text, (size_t)(n < (int)sizeof text ? n : (int)sizeof text - 1));
}
