#include "zipextract.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "host.h"
#include "inflate.h"
#include "safewrite.h"
#include "satutil.h"

namespace {

enum : uint32_t {
  SIG_LOCAL = 0x04034B50u,
  SIG_CENTRAL = 0x02014B50u,
  SIG_END = 0x06054B50u,
  SIG_END64 = 0x06064B50u,
  SIG_END64_LOC = 0x07064B50u,
  SIG_EXTRA_DATA = 0x08064B50u,
  SIG_SIGNATURE = 0x05054B50u,
};

enum {
  ZIP_PATH_SIZE = 260,  // a member's full path, as Windows allows it
  ZIP_SHOWN_NAME = 80,  // how much of a name a message shows
  ZIP_TEXT_SIZE = 600,
};

const uint16_t FLAG_ENCRYPTED = 0x0001;
const uint16_t FLAG_SIZES_AFTER = 0x0008;

struct ZipHeader {
  uint16_t flags, method, dosTime, dosDate, nameLen, extraLen;
  uint32_t crc, csize, usize;
};

enum { ZIP_LOCAL_SIZE = 30 };  // a local header's fixed part

// One member as the archive's directory lists it: where its local header
// stands, its name (within the directory's bytes) and, once the header was
// found there, what the header says.
struct ZipEntry {
  uint64_t offset;
  const uint8_t* name;
  uint16_t nameLen;
  ZipHeader local;
};

// The walk's whole state; one is made for each ZipExtract.
struct ZipState {
  InflateState inflate;  // its window is the stored copy's buffer too
  char name[ZIP_PATH_SIZE];
  int nameTooLong = 0;
  char shown[ZIP_SHOWN_NAME + 8];
  char joined[ZIP_PATH_SIZE];
  char path[ZIP_PATH_SIZE];
  char hostPath[ZIP_PATH_SIZE + 40];
  uint8_t extra[65536];
  uint64_t fileSize = 0;
  int sawEof = 0;    // a member ran into the end of the file and said so
  int cutShort = 0;  // the walk met the end of the file where a member's
                     // header or data should go on: said once, at its end
  // The archive's directory, read whole before anything is written.
  std::unique_ptr<uint8_t[]> directory;
  std::unique_ptr<ZipEntry[]> entries;
  uint64_t entryCount = 0;
};

ZipHooks Hooks = {nullptr, nullptr};

inline uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) { return (uint32_t)Get16(p) | (uint32_t)Get16(p + 2) << 16; }
inline uint64_t Get64(const uint8_t* p) { return (uint64_t)Get32(p) | (uint64_t)Get32(p + 4) << 32; }

ZipHeader LocalHeader(const uint8_t* hdr) {
  ZipHeader h;
  h.flags = Get16(hdr + 6);
  h.method = Get16(hdr + 8);
  h.dosTime = Get16(hdr + 10);
  h.dosDate = Get16(hdr + 12);
  h.crc = Get32(hdr + 14);
  h.csize = Get32(hdr + 18);
  h.usize = Get32(hdr + 22);
  h.nameLen = Get16(hdr + 26);
  h.extraLen = Get16(hdr + 28);
  return h;
}

int SeekTo(FILE* f, uint64_t pos) {
#ifdef _WIN32
  return _fseeki64(f, (long long)pos, SEEK_SET) == 0;
#else
  return fseeko(f, (off_t)pos, SEEK_SET) == 0;
#endif
}

uint64_t Tell(FILE* f) {
#ifdef _WIN32
  long long p = _ftelli64(f);
#else
  long long p = (long long)ftello(f);
#endif
  return p < 0 ? 0 : (uint64_t)p;
}

// Every message of the walk is a plain box.
void Say(const char* fmt, const char* arg) {
  char text[ZIP_TEXT_SIZE];
  snprintf(text, sizeof text, fmt, arg ? arg : "");
  HostError(text);
}

// A member name as a message may show it: printable, and cut when long.
void ShowName(ZipState* z) {
  size_t k = 0;
  for (const char* p = z->name; *p && k < ZIP_SHOWN_NAME; ++p) {
    unsigned char c = (unsigned char)*p;
    z->shown[k++] = (c < 0x20 || c == 0x7f) ? '?' : (char)c;
  }
  z->shown[k] = 0;
  if (z->nameTooLong || strlen(z->name) > k) snprintf(z->shown + k, sizeof z->shown - k, "...");
}

int IsDevice(const char* name, size_t len) {
  // The part before the first dot, blanks at its end ignored, is what
  // Windows compares with its device names.
  size_t n = 0;
  while (n < len && name[n] != '.') ++n;
  while (n > 0 && name[n - 1] == ' ') --n;
  char base[8];
  if (n == 0 || n >= sizeof base) return 0;
  for (size_t i = 0; i < n; ++i) base[i] = (char)((name[i] >= 'a' && name[i] <= 'z') ? name[i] - 32 : name[i]);
  base[n] = 0;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* d : kDevices)
    if (strcmp(base, d) == 0) return 1;
  if (n == 4 && (memcmp(base, "COM", 3) == 0 || memcmp(base, "LPT", 3) == 0) && base[3] >= '0' && base[3] <= '9')
    return 1;
  return 0;
}

// Reads the member's sizes from its ZIP64 extra field; 0 when it has none.
int Zip64Sizes(const ZipState* z, const ZipHeader& h, uint64_t* csize) {
  size_t at = 0;
  while (at + 4 <= h.extraLen) {
    uint16_t id = Get16(z->extra + at);
    uint16_t len = Get16(z->extra + at + 2);
    at += 4;
    if (at + len > h.extraLen) return 0;
    if (id == 0x0001) {
      // The uncompressed size comes first when it is the one marked.
      size_t k = at;
      if (h.usize == 0xFFFFFFFFu) k += 8;
      if (h.csize != 0xFFFFFFFFu) {
        *csize = h.csize;
        return 1;
      }
      if (k + 8 > at + len) return 0;
      *csize = Get64(z->extra + k);
      return 1;
    }
    at += len;
  }
  return 0;
}

// The member's data copied through the window as it is stored.
int CopyStored(ZipState* z, FILE* in, FILE* out, uint32_t size, int* wrote) {
  InflateState* st = &z->inflate;
  uint32_t left = size;
  *wrote = 1;
  while (left > 0) {
    size_t want = left < (uint32_t)INFLATE_WSIZE ? left : (size_t)INFLATE_WSIZE;
    size_t got = fread(st->window, 1, want, in);
    Crc32Update(&st->crc, st->window, got);
    if (got && fwrite(st->window, 1, got, out) != got) {
      *wrote = 0;
      return 0;
    }
    st->outCount += got;
    left -= (uint32_t)got;
    if (got < want) {
      z->sawEof = 1;
      return 0;
    }
  }
  return 1;
}

// Skips over the member's data, by the header's compressed size.
int SkipData(FILE* in, uint64_t dataStart, uint64_t csize) { return SeekTo(in, dataStart + csize); }

// One member, its local header found with the directory; returns its code.
// *stop asks the walk to end (the member's end can't be known).
int Member(ZipState* z, FILE* in, const ZipEntry& e, const char* target, ZipRun* run, int* stop) {
  const ZipHeader& h = e.local;
  // The local name is the listed one (DirectoryRead): only a path's worth
  // of it is kept.
  size_t keep = h.nameLen < ZIP_PATH_SIZE - 1 ? h.nameLen : ZIP_PATH_SIZE - 1;
  z->nameTooLong = h.nameLen > keep;
  memcpy(z->name, e.name, keep);
  z->name[keep] = 0;
  int nulInName = strlen(z->name) != keep;
  if (!SeekTo(in, e.offset + ZIP_LOCAL_SIZE + h.nameLen) || fread(z->extra, 1, h.extraLen, in) != h.extraLen) {
    z->cutShort = 1;
    *stop = 1;
    return ZIP_DAMAGED;
  }
  ShowName(z);
  uint64_t dataStart = Tell(in);
  uint64_t csize = h.csize;

  // What can't be unzipped is found before anything is opened.
  if (h.flags & FLAG_SIZES_AFTER) {
    // The header's sizes are not the member's: where it ends is unknown.
    Say("%s ... sizes follow the data, can't unzip", z->shown);
    *stop = 1;
    return ZIP_FATAL;
  }
  if (h.csize == 0xFFFFFFFFu || h.usize == 0xFFFFFFFFu) {
    if (!Zip64Sizes(z, h, &csize)) {
      Say("%s ... ZIP64 sizes missing, can't unzip", z->shown);
      *stop = 1;
      return ZIP_FATAL;
    }
    Say("%s ... ZIP64 member, can't unzip", z->shown);
    if (!SkipData(in, dataStart, csize)) *stop = 1;
    return ZIP_DAMAGED;
  }
  const char* refusal = nullptr;
  int why = 0;
  if (h.flags & FLAG_ENCRYPTED) {
    refusal = "%s ... encrypted, can't unzip";
  } else if (h.method != 0 && h.method != 8) {
    refusal = "%s ... not stored or deflated, can't unzip";
  } else if (nulInName || !ZipNameSafe(z->name, strlen(z->name), &why)) {
    refusal = why == 1 ? "%s ... in a sub-folder, can't unzip (no folders are made)"
                       : "%s ... not a name for a file, can't unzip";
  } else if (z->nameTooLong || !SatFormat(z->joined, sizeof z->joined, "%s%s", target, z->name) ||
             !PathFixTo(z->path, sizeof z->path, z->joined) || !SatHostPathTo(z->hostPath, sizeof z->hostPath, z->path)) {
    refusal = "%s ... name too long for a path, can't unzip";
  } else if (h.method == 0 && h.csize != h.usize) {
    refusal = "%s ... compressed data length error";
  }
  if (refusal) {
    Say(refusal, z->shown);
    if (!SkipData(in, dataStart, csize)) *stop = 1;
    return ZIP_DAMAGED;
  }

  // Written beside its place through the output gate, which refuses the
  // archive itself, a folder of that name (it is no file that can be
  // opened) and every file the run reads; the place is taken only when all
  // is right.
  SafeWrite sw;
  if (!GateOpen(&sw, z->path, "wb", GATE_FILE)) {
    Say("Unable to open %s file ... Can't continue", z->path);
    *stop = 1;
    return ZIP_FATAL;
  }
  InflateState* st = &z->inflate;
  int code = ZIP_OK;
  if (h.method == 0) {
    InflateBegin(st, nullptr, nullptr, 0, nullptr, h.usize);
    int wrote;
    if (!CopyStored(z, in, sw.f.get(), h.usize, &wrote)) {
      if (!wrote) {
        Say("Not enough space for output file ... Can't continue", nullptr);
        code = ZIP_FATAL;
      } else {
        Say("%s ... compressed data length error", z->shown);
        code = ZIP_DAMAGED;
      }
    }
  } else {
    InflateBegin(st, in, nullptr, h.csize, sw.f.get(), h.usize);
    int r = Inflate(st);
    InflateFree(st);
    if (r == INFLATE_NO_MEMORY) {
      Say("Out of memory .. Can't continue", nullptr);
      code = ZIP_FATAL;
    } else if (r == INFLATE_WRITE_FAILED) {
      Say("Not enough space for output file ... Can't continue", nullptr);
      code = ZIP_FATAL;
    } else if (st->overrun) {
      Say("%s ... compressed data length error", z->shown);
      code = ZIP_DAMAGED;
    } else if (r != INFLATE_OK) {
      Say("%s ... Compressed data format wrong", z->shown);
      code = ZIP_DAMAGED;
    }
  }
  // Data said to run past the end of the file: a member that did not
  // decode was cut short and has said so; one that did holds a wrong size,
  // so where the next member starts is unknown. Either way the walk ends
  // there, and not as a whole archive. (The decoder's read-ahead meeting
  // the end of the file tells nothing: it reads past a member's end.)
  const bool pastEnd = dataStart + csize > z->fileSize;
  if (code == ZIP_OK) {
    if (Crc32Update(&st->crc, st->window, 0) != h.crc) {
      Say("%s ... compressed data CRC error", z->shown);
      code = ZIP_DAMAGED;
    } else if (st->outCount != h.usize) {
      Say("%s ... compressed data length error", z->shown);
      code = ZIP_DAMAGED;
    }
  }
  if (code == ZIP_OK && fflush(sw.f.get()) != 0) {
    Say("Not enough space for output file ... Can't continue", nullptr);
    code = ZIP_FATAL;
  }
  if (!SafeWriteCommit(&sw, code != ZIP_OK) && code == ZIP_OK) {
    // Written whole, but the old file would not make way (in use?).
    Say("Unable to replace %s file ... Can't continue", z->path);
    code = ZIP_FATAL;
  }
  if (pastEnd) {
    *stop = 1;
    if (code != ZIP_OK)
      z->sawEof = 1;
    else
      z->cutShort = 1;
  } else if (!SkipData(in, dataStart, h.csize)) {
    // The next header is where the header says, whatever the decoder read.
    *stop = 1;
  }
  if (code != ZIP_OK) return code;

  char line[ZIP_PATH_SIZE + 16];
  snprintf(line, sizeof line, "%s ... OK", z->path);
  if (Hooks.listAdd) Hooks.listAdd(line);
  if (run->escapeTest && HostAbortPoll()) run->abort = 1;
  if (run->pauseMs > 0) HostPause(run->pauseMs);
  if (Hooks.setTime && !Hooks.setTime(z->path, h.dosDate, h.dosTime)) {
    Say("Unable to reset %s file date and time", z->path);
    return ZIP_DAMAGED;
  }
  return ZIP_OK;
}

// Reads n bytes at pos; 0 when the file holds fewer.
int ReadAt(FILE* in, uint64_t pos, uint8_t* buf, size_t n) {
  return SeekTo(in, pos) && fread(buf, 1, n, in) == n;
}

// The local header offset of a directory entry whose offset field is
// 0xFFFFFFFF, from its ZIP64 extra field (the sizes marked so come first).
int Zip64Offset(const uint8_t* entry, const uint8_t* extra, uint16_t extraLen, uint64_t* offset) {
  size_t at = 0;
  while (at + 4 <= extraLen) {
    uint16_t id = Get16(extra + at);
    uint16_t len = Get16(extra + at + 2);
    at += 4;
    if (at + len > extraLen) return 0;
    if (id == 0x0001) {
      size_t k = at;
      if (Get32(entry + 24) == 0xFFFFFFFFu) k += 8;  // uncompressed size
      if (Get32(entry + 20) == 0xFFFFFFFFu) k += 8;  // compressed size
      if (k + 8 > at + len) return 0;
      *offset = Get64(extra + k);
      return 1;
    }
    at += len;
  }
  return 0;
}

// The archive's directory, from its end record back: 1 when it is whole
// and every member it lists has a local header of the same name where it
// says. A file cut anywhere before its last byte has lost its end record
// or the directory's end; a local name that is not the listed one is a
// damaged header. Either way nothing of the archive may be trusted, so it
// is found before anything is written.
int DirectoryRead(ZipState* z, FILE* in) {
  const uint64_t size = z->fileSize;
  if (size < 22) return 0;
  // The end record is the last 22 bytes and its comment: the comment's
  // length must reach exactly to the file's end.
  const size_t tailLen = (size_t)(size < 22 + 65535 ? size : 22 + 65535);
  std::unique_ptr<uint8_t[]> tail(new (std::nothrow) uint8_t[tailLen]);
  if (!tail || !ReadAt(in, size - tailLen, tail.get(), tailLen)) return 0;
  long long found = -1;
  for (size_t at = tailLen - 22 + 1; at-- > 0;) {
    if (Get32(tail.get() + at) == SIG_END && at + 22 + Get16(tail.get() + at + 20) == tailLen) {
      found = (long long)at;
      break;
    }
  }
  if (found < 0) return 0;
  const uint8_t* end = tail.get() + found;
  const uint64_t endPos = size - tailLen + (uint64_t)found;
  // One disk only, and every entry on it.
  if (Get16(end + 4) != 0 || Get16(end + 6) != 0 || Get16(end + 8) != Get16(end + 10)) return 0;
  uint64_t count = Get16(end + 10), dirSize = Get32(end + 12), dirAt = Get32(end + 16);
  uint64_t dirEnd = endPos;
  if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirAt == 0xFFFFFFFFu) {
    // ZIP64: the locator stands just before the end record and points at
    // the larger end record, which the directory reaches.
    uint8_t loc[20], rec[56];
    if (endPos < 20 || !ReadAt(in, endPos - 20, loc, sizeof loc) || Get32(loc) != SIG_END64_LOC) return 0;
    uint64_t recAt = Get64(loc + 8);
    if (recAt > endPos - 20 || endPos - 20 - recAt < sizeof rec || !ReadAt(in, recAt, rec, sizeof rec) ||
        Get32(rec) != SIG_END64 || Get32(rec + 16) != 0 || Get32(rec + 20) != 0 || Get64(rec + 24) != Get64(rec + 32))
      return 0;
    count = Get64(rec + 32);
    dirSize = Get64(rec + 40);
    dirAt = Get64(rec + 48);
    dirEnd = recAt;
  }
  if (dirAt > dirEnd || dirEnd - dirAt != dirSize || count > dirSize / 46) return 0;
  if (dirSize) {
    z->directory.reset(new (std::nothrow) uint8_t[(size_t)dirSize]);
    z->entries.reset(new (std::nothrow) ZipEntry[(size_t)count]);
    if (!z->directory || (count && !z->entries) || !ReadAt(in, dirAt, z->directory.get(), (size_t)dirSize))
      return 0;
  }
  const uint8_t* d = z->directory.get();
  uint64_t at = 0;
  for (uint64_t k = 0; k < count; ++k) {
    if (dirSize - at < 46 || Get32(d + at) != SIG_CENTRAL) return 0;
    const uint8_t* e = d + at;
    uint16_t nameLen = Get16(e + 28), extraLen = Get16(e + 30), commentLen = Get16(e + 32);
    uint64_t len = 46ull + nameLen + extraLen + commentLen;
    if (dirSize - at < len) return 0;
    uint64_t offset = Get32(e + 42);
    if (offset == 0xFFFFFFFFu && !Zip64Offset(e, e + 46 + nameLen, extraLen, &offset)) return 0;
    z->entries[k] = ZipEntry{offset, e + 46, nameLen, ZipHeader()};
    at += len;
  }
  if (at != dirSize) return 0;
  z->entryCount = count;
  // Every listed member's local header: there, before the directory, and
  // under the listed name.
  uint8_t hdr[ZIP_LOCAL_SIZE], name[ZIP_PATH_SIZE];
  for (uint64_t k = 0; k < count; ++k) {
    ZipEntry& e = z->entries[k];
    if (e.offset > dirAt || dirAt - e.offset < ZIP_LOCAL_SIZE + (uint64_t)e.nameLen) return 0;
    if (!ReadAt(in, e.offset, hdr, sizeof hdr) || Get32(hdr) != SIG_LOCAL || Get16(hdr + 26) != e.nameLen) return 0;
    e.local = LocalHeader(hdr);
    for (uint16_t done = 0; done < e.nameLen;) {
      size_t n = e.nameLen - done < (int)sizeof name ? (size_t)(e.nameLen - done) : sizeof name;
      if (fread(name, 1, n, in) != n || memcmp(name, e.name + done, n) != 0) return 0;
      done = (uint16_t)(done + n);
    }
  }
  return 1;
}

}  // namespace

void ZipSetHooks(const ZipHooks* hooks) {
  if (hooks) {
    Hooks = *hooks;
  } else {
    Hooks = ZipHooks{nullptr, nullptr};
  }
}

int ZipNameSafe(const char* name, size_t len, int* why) {
  *why = 2;
  if (len == 0) return 0;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = (unsigned char)name[i];
    if (c == '/' || c == '\\') {
      // A plain folder path is its own complaint; one that climbs out or
      // starts at a root or drive is simply not allowed.
      *why = 1;
      if (name[0] == '/' || name[0] == '\\' || memchr(name, ':', len)) *why = 2;
      size_t start = 0;
      for (size_t k = 0; k <= len; ++k) {
        if (k == len || name[k] == '/' || name[k] == '\\') {
          size_t n = k - start;
          if ((n == 1 && name[start] == '.') || (n == 2 && name[start] == '.' && name[start + 1] == '.')) *why = 2;
          start = k + 1;
        }
      }
      return 0;
    }
  }
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = (unsigned char)name[i];
    if (c < 0x20 || c == 0x7f || strchr(":*?\"<>|", c)) return 0;
  }
  // Windows drops dots and blanks at a name's end, so "x." would land on
  // "x" and "." or ".." on a folder.
  if (name[len - 1] == '.' || name[len - 1] == ' ') return 0;
  if (IsDevice(name, len)) return 0;
  *why = 0;
  return 1;
}

int ZipExtract(const char* zipPath, const char* target, ZipRun* run) {
  GateRunBegin();  // a run of its own (lib/outgate.h); the archive is read through SatOpen
  ZipRun quiet;
  if (!run) run = &quiet;
  QFile in(SatOpen(zipPath, "rb"));
  if (!in) {
    Say("%s file is missing", zipPath);
    return ZIP_FATAL;
  }
  std::unique_ptr<ZipState> z(new (std::nothrow) ZipState);
  if (!z) {
    Say("Out of memory .. Can't continue", nullptr);
    return ZIP_FATAL;
  }
  {
    // Where a member's data may reach: its sizes are checked against it.
    int64_t end = -1;
#ifdef _WIN32
    if (_fseeki64(in.get(), 0, SEEK_END) == 0) end = _ftelli64(in.get());
#else
    if (fseeko(in.get(), 0, SEEK_END) == 0) end = (int64_t)ftello(in.get());
#endif
    if (end < 0 || !SeekTo(in.get(), 0)) {
      Say("%s file is missing", zipPath);
      return ZIP_FATAL;
    }
    z->fileSize = (uint64_t)end;
  }
  {
    uint8_t sig[4];
    uint32_t first = ReadAt(in.get(), 0, sig, sizeof sig) ? Get32(sig) : 0;
    if (first != SIG_LOCAL && first != SIG_END) {
      Say("%s is not a ZIP file", zipPath);
      return ZIP_FATAL;
    }
  }
  if (!DirectoryRead(z.get(), in.get())) {
    Say("%s ... ZIP file cut short or damaged", zipPath);
    return ZIP_DAMAGED;
  }
  // The members in the directory's order, each as its local header says.
  int result = ZIP_OK;
  for (uint64_t k = 0; k < z->entryCount; ++k) {
    int stop = 0;
    int code = Member(z.get(), in.get(), z->entries[k], target, run, &stop);
    if (code > result) result = code;
    // What can't go on ("... Can't continue") ends the walk as well.
    if (run->abort || stop || code == ZIP_FATAL || z->sawEof || z->cutShort) break;
  }
  if (z->cutShort) {
    Say("%s ... ZIP file cut short or damaged", zipPath);
    if (result < ZIP_DAMAGED) result = ZIP_DAMAGED;
  }
  return result;
}
