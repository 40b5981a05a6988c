// The satellites' TLC writer. Every write is checked, so a full disk or a
// lost file ends as a failed close instead of a cell that looks complete.
#include <cstdarg>
#include <cctype>
#include <cstring>
#include <vector>
#include <map>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "q7tlcrw.h"
#include "ringsplit.h"
#include "safewrite.h"
#include "satlib.h"
#include "satutil.h"

TlcWriterState TlcWriter;
int& WriteOldTlc = TlcWriter.oldForm;
FILE*& wTLCfile = TlcWriter.file;

namespace {

// The cell file being written (its scratch, through the output gate), and
// the complete scratch files held for TlcSettle by cell file path.
SafeWrite Out;
int OutHeld = 0;  // TlcWriter.hold when Out was created
struct HeldCells {
  std::map<std::string, std::pair<std::string, std::string>> files;  // lower-case path: scratch, target (host form)
  ~HeldCells() {
    for (auto& f : files) GateDiscardScratch(f.second.first.c_str());
  }
};
HeldCells Held;

std::string HeldKey(const char* path) {
  std::string k = path;
  for (char& c : k) c = (char)tolower((unsigned char)c);
  return k;
}

// The gathered records to the file.
void BatchFlush() {
  size_t n = TlcWriter.batchLen;
  TlcWriter.batchLen = 0;
  if (!n) return;
  FILE* f = TlcWriter.file;
  if (!f) {
    TlcWriter.failed = 1;
    return;
  }
#ifdef _WIN32
  if (TlcWriter.batchCrLf) {
    // The records carry their CR LF already: they go to the file in one
    // binary write, past the stream, whose text mode would turn their line
    // ends a couple of kilobytes at a time (a system call each under Wine)
    // and copy every byte once more. What the stream holds goes first.
    if (fflush(f) != 0) TlcWriter.failed = 1;
    int fd = _fileno(f);
    int mode = _setmode(fd, _O_BINARY);
    const char* p = TlcWriter.batchBuf;
    while (n) {
      unsigned chunk = n > (1u << 30) ? (1u << 30) : (unsigned)n;
      int put = _write(fd, p, chunk);
      if (put <= 0) {
        TlcWriter.failed = 1;
        break;
      }
      p += put;
      n -= (size_t)put;
    }
    if (mode != -1) _setmode(fd, mode);
    return;
  }
#endif
  if (fwrite(TlcWriter.batchBuf, 1, n, f) != n) TlcWriter.failed = 1;
}

void Put(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Put(const char* fmt, ...) {
  BatchFlush();
  if (!TlcWriter.file) {
    TlcWriter.failed = 1;
    return;
  }
  // Formatted here and handed over whole: the MinGW fprintf writes each call
  // straight to the file, a system call per record line under Wine, where
  // fwrite fills the stream's buffer.
  char line[512];
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(line, sizeof line, fmt, ap);
  if (n < 0) {
    TlcWriter.failed = 1;
  } else if ((size_t)n < sizeof line) {
    if (fwrite(line, 1, (size_t)n, TlcWriter.file) != (size_t)n) TlcWriter.failed = 1;
  } else if (vfprintf(TlcWriter.file, fmt, again) < 0) {
    TlcWriter.failed = 1;
  }
  va_end(again);
  va_end(ap);
}

// The records written by the thousand (boxes, paths, texts, placements) are
// made in one buffer and handed to the stream whole, their integers made
// here: the general formatter (MinGW's own under Windows) and a stream call
// per line were most of what writing a box cost.
struct Rec {
  char s[4096];
  size_t n = 0;
  // Gathered records make their line ends as the file holds them.
  int crlf = TlcWriter.batch && TlcWriter.file && TlcWriter.batchCrLf;
};

void RecFlush(Rec& r) {
  if (!r.n) return;
  if (TlcWriter.batch && TlcWriter.file) {
    if (TlcWriter.batchLen + r.n > sizeof TlcWriter.batchBuf) BatchFlush();
    memcpy(TlcWriter.batchBuf + TlcWriter.batchLen, r.s, r.n);
    TlcWriter.batchLen += r.n;
    r.n = 0;
    return;
  }
  if (!TlcWriter.file) {
    TlcWriter.failed = 1;
  } else if (fwrite(r.s, 1, r.n, TlcWriter.file) != r.n) {
    TlcWriter.failed = 1;
  }
  r.n = 0;
}

// Bytes that are the file's already (line ends made).
void RecRaw(Rec& r, const char* t, size_t len) {
  if (r.n + len > sizeof r.s) RecFlush(r);
  if (len > sizeof r.s) {
    BatchFlush();
    if (TlcWriter.file && fwrite(t, 1, len, TlcWriter.file) != len) TlcWriter.failed = 1;
    return;
  }
  memcpy(r.s + r.n, t, len);
  r.n += len;
}

void RecText(Rec& r, const char* t, size_t len) {
  if (!r.crlf) {
    RecRaw(r, t, len);
    return;
  }
  for (size_t i = 0; i < len; ++i) {
    if (r.n + 2 > sizeof r.s) RecFlush(r);
    if (t[i] == '\n') r.s[r.n++] = '\r';
    r.s[r.n++] = t[i];
  }
}

void RecStr(Rec& r, const char* t) { RecText(r, t, strlen(t)); }

// v in decimal, then the character after (a space or a line end).
void RecInt(Rec& r, int32_t v, char after) {
  char d[16];
  int k = (int)sizeof d;
  d[--k] = after;
  if (after == '\n' && r.crlf) d[--k] = '\r';
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    d[--k] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) d[--k] = '-';
  RecRaw(r, d + k, sizeof d - (size_t)k);
}

// A tag line made whole with its line end: one copy per record, where each
// box has two.
void RecTag(Rec& r, char first, char tag, int closing) {
  char t[7];
  size_t n = 0;
  t[n++] = first;
  if (closing) t[n++] = '/';
  t[n++] = tag;
  if (first == '<') t[n++] = '>';
  if (r.crlf) t[n++] = '\r';
  t[n++] = '\n';
  RecRaw(r, t, n);
}

void RecOpen(Rec& r, char tag) { RecTag(r, TlcWriter.oldForm ? '=' : '<', tag, 0); }

void RecClose(Rec& r, char tag) {
  if (!TlcWriter.oldForm) RecTag(r, '<', tag, 1);
}

void Open(char tag) {
  if (TlcWriter.oldForm)
    Put("=%c\n", tag);
  else
    Put("<%c>\n", tag);
}

void Close(char tag) {
  if (!TlcWriter.oldForm) Put("</%c>\n", tag);
}

}  // namespace

int TlcOutputSet(const char* folder) {
  TlcWriter.drive[0] = '\0';
  TlcWriter.folder[0] = '\0';
  if (!folder) return 1;
  if (strlen(folder) >= sizeof TlcWriter.folder) return 0;
  if (folder[0] && folder[1] == ':') {
    TlcWriter.drive[0] = folder[0];
    TlcWriter.drive[1] = ':';
    TlcWriter.drive[2] = '\0';
    folder += 2;
  }
  snprintf(TlcWriter.folder, sizeof TlcWriter.folder, "%s", folder);
  return 1;
}

// The tidied cell file path of name; 0 when too long.
static int CellPath(char* out, size_t size, const char* name) {
  out[0] = '\0';
  if (!name || !name[0]) return 0;
  char raw[SAT_PATH_SIZE + 8];
  int n = snprintf(raw, sizeof raw, "%s%s%s.tlc", TlcWriter.drive, TlcWriter.folder, name);
  if (n < 0 || (size_t)n >= SAT_PATH_SIZE) return 0;
  if (!PathFixTo(out, size, raw)) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

int SatTlcCreate(const char* name) {
  BatchFlush();  // into a file left open, which is closed now
  TlcWriter.failed = 0;
  TlcWriter.path[0] = '\0';
  TlcWriter.scratch[0] = '\0';
  if (TlcWriter.file) {
    TlcWriter.file = nullptr;
    GateCommit(&Out, 1);  // a file left open is dropped
  }
  if (!CellPath(TlcWriter.path, sizeof TlcWriter.path, name)) return 0;
  // Every cell goes through the output gate: never over a file the run
  // reads, and whole or not at all.
  if (!GateOpen(&Out, TlcWriter.path, "w", GATE_FILE)) return 0;
  OutHeld = TlcWriter.hold;
  TlcWriter.file = Out.f.get();
  // Large cells go out in large writes.
  setvbuf(TlcWriter.file, nullptr, _IOFBF, sizeof TlcWriter.batchBuf);
  if (!TlcWriter.oldForm) Put("<?xml version=\"1.0\"?>\n<TLC>\n");
  return 1;
}

void WriteH() {
  Open('H');
  Put("%s\n%s\n%s\n%.*g\n%s\n%s\n%s\n", TLCh.name, QUIL_VERSION, QUIL_VERSION, 9, TLCh.scale, TLCh.unit,
      TLCh.date, TLCh.time);
  Put("%d %d %d %d %d\n", (int)TLCh.rank, (int)TLCh.l, (int)TLCh.b, (int)TLCh.r, (int)TLCh.t);
  Put("%d %d %d %d\n", (int)TLCh.nb, (int)TLCh.np, (int)TLCh.nv, (int)TLCh.nc);
  Close('H');
}

void WriteC(int level) {
  if (level < 0 || level > NRANK + 1) return;
  const tlccel& c = TLCc[level];
  Rec r;
  RecOpen(r, 'C');
  RecText(r, c.name, strnlen(c.name, sizeof c.name));
  RecStr(r, "\n");
  RecInt(r, c.o, ' ');
  RecInt(r, c.x, ' ');
  RecInt(r, c.y, ' ');
  RecStr(r, "0\n");
  RecClose(r, 'C');
  RecFlush(r);
}

void WriteB() {
  TlcRighteousBox(&TLCb);
  Rec r;
  RecOpen(r, 'B');
  RecInt(r, TLCb.lyr, ' ');
  RecInt(r, TLCb.l, ' ');
  RecInt(r, TLCb.b, ' ');
  RecInt(r, TLCb.r, ' ');
  RecInt(r, TLCb.t, '\n');
  RecClose(r, 'B');
  RecFlush(r);
}

namespace {

// With close the first point follows the others once more.
void WritePoints(int32_t lyr, int32_t w, const int32_t* x, const int32_t* y, int32_t nv, int close = 0) {
  Rec r;
  RecOpen(r, 'P');
  RecInt(r, lyr, ' ');
  RecInt(r, w, ' ');
  RecInt(r, nv + (close && nv > 0 ? 1 : 0), '\n');
  const int32_t all = nv + (close && nv > 0 ? 1 : 0);
  for (int32_t i = 0; i < all; ++i) {
    const int32_t k = i < nv ? i : 0;
    RecInt(r, x[k], ' ');
    RecInt(r, y[k], ' ');
    if ((i + 1) % 5 == 0) RecStr(r, "\n");
  }
  if (all % 5) RecStr(r, "\n");
  RecClose(r, 'P');
  RecFlush(r);
}

}  // namespace

int WritePathPoints(int32_t lyr, int32_t w, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points) {
  const int32_t max = TLC_EDIT_PATH_MAX;
  if (nv < 0) nv = 0;
  if (nv <= max) {
    WritePoints(lyr, w, x, y, nv);
    if (points) *points += nv;
    return 1;
  }
  // Pieces joining end to end. Flush ends (width 0 or above) would leave
  // the outer corner of a joint open, so each piece starts one segment
  // back, on the last segment of the one before; extended ends (below 0)
  // meet at the joint point, each reaching half the width past it, which
  // fills the corner.
  // A width-0 piece that happened to end where it starts would read back
  // as a closed polygon and fill ground the line never held: it ends a
  // point sooner (at worst the next piece starts at its last point).
  const int32_t back = w < 0 ? 1 : 2;
  int records = 0;
  for (int32_t from = 0;;) {
    int32_t n = nv - from < max ? nv - from : max;
    while (w == 0 && n > 2 && x[from] == x[from + n - 1] && y[from] == y[from + n - 1]) --n;
    WritePoints(lyr, w, x + from, y + from, n);
    if (points) *points += n;
    ++records;
    if (from + n >= nv) break;
    from += n - back > 1 ? n - back : 1;
  }
  return records;
}

int WritePolygonPoints(int32_t lyr, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points) {
  const int32_t max = TLC_EDIT_PATH_MAX;
  if (nv < 0) nv = 0;
  const int open = PolygonOpen(x, y, nv);
  if (nv + open <= max) {
    WritePoints(lyr, 0, x, y, nv, open);
    if (points) *points += nv + open;
    return 1;
  }
  std::vector<std::vector<RingXY>> parts;
  PolygonRecords(x, y, nv, max, &parts);
  std::vector<int32_t> px, py;
  int records = 0;
  for (const auto& part : parts) {
    px.clear();
    py.clear();
    for (const RingXY& p : part) {
      px.push_back((int32_t)p.x);
      py.push_back((int32_t)p.y);
    }
    WritePoints(lyr, 0, px.data(), py.data(), (int32_t)px.size());
    if (points) *points += (int64_t)px.size();
    ++records;
  }
  return records;
}

int WriteFigure(int32_t lyr, int32_t w, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points) {
  // Width 0 is a polygon when closed; open, it is a line, whose pieces
  // join as a path's do (closing them would fill what it never held).
  int polygon = w == 0 && nv > 2 && x[0] == x[nv - 1] && y[0] == y[nv - 1];
  return polygon ? WritePolygonPoints(lyr, x, y, nv, points) : WritePathPoints(lyr, w, x, y, nv, points);
}

int WriteP() {
  const int32_t nv = TLCp.nv < 0 ? 0 : (TLCp.nv > PVSIZ ? PVSIZ : TLCp.nv);
  return WriteFigure(TLCp.lyr, TLCp.w, TLCp.x, TLCp.y, nv, nullptr);
}

void WriteT() {
  Open('T');
  Put("%d %d %d %d\n%d %d\n", (int)TLCt.lyr, (int)TLCt.size, (int)TLCt.nv, (int)TLCt.o, (int)TLCt.x,
      (int)TLCt.y);
  if (TlcWriter.oldForm)
    Put("%s\n", TLCt.text);
  else
    Put("<![CDATA[%s]]>\n", TLCt.text);
  Close('T');
}

int TlcWriteClose() {
  TlcWriter.batch = 0;
  if (!TlcWriter.file) {
    TlcWriter.batchLen = 0;
    return 0;
  }
  if (!TlcWriter.oldForm) Put("</TLC>\n");
  BatchFlush();
  if (ferror(TlcWriter.file)) TlcWriter.failed = 1;
  TlcWriter.file = nullptr;
  if (OutHeld) {
    // A held cell that failed goes; a complete one waits for TlcSettle.
    std::string scratch = Out.scratch, target = Out.path;
    if (!GateSetAside(&Out, TlcWriter.failed)) {
      TlcWriter.failed = 1;
    } else {
      std::pair<std::string, std::string>& held = Held.files[HeldKey(TlcWriter.path)];
      if (!held.first.empty() && held.first != scratch) GateDiscardScratch(held.first.c_str());
      held = std::make_pair(scratch, target);
    }
  } else if (!GateCommit(&Out, TlcWriter.failed)) {
    TlcWriter.failed = 1;
  }
  TlcWriter.scratch[0] = '\0';
  return !TlcWriter.failed;
}

void TlcAbandon() {
  TlcWriter.batch = 0;
  TlcWriter.batchLen = 0;
  if (!TlcWriter.file) return;
  TlcWriter.file = nullptr;
  GateCommit(&Out, 1);  // the scratch goes; the old cell file stays
  TlcWriter.scratch[0] = '\0';
}

void TlcHeldDrop() {
  for (auto& f : Held.files) GateDiscardScratch(f.second.first.c_str());
  Held.files.clear();
}

int TlcSettle(const char* name, int keep) {
  char path[sizeof TlcWriter.path];
  if (!CellPath(path, sizeof path, name)) return 0;
  auto it = Held.files.find(HeldKey(path));
  if (it == Held.files.end()) return 0;
  std::string scratch = it->second.first, target = it->second.second;
  Held.files.erase(it);
  if (keep) return SafeWriteReplace(scratch.c_str(), target.c_str());
  GateDiscardScratch(scratch.c_str());
  return 0;
}
