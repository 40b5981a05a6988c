/*
 * Writes a GDSII stream file record by record. Each writer builds a record's four-byte header and
 * big-endian data through Put into the buffer held in the GdsRec, Flush moves that buffer to the
 * file, and an optional listing gets a readable line per record. GdsRecOpen comes first;
 * GdsRecClose flushes and commits through the output gate, while GdsRecDrop commits as failed.
 * GdsRecRatio sets the factor GdsScale applies to each coordinate before GdsWriteXY range-checks
 * it, and write failures only set ioError, which Close reports.
 */
#include "gdsrec.h"

#include <utility>
#include <cmath>
#include <cstring>

#include "host.h"

// The gate is left as it was; the output handle, counters, listing and scaling return to their
// starting values, with ratio 1 also taken as the exact integer 1.
void GdsRecReset(GdsRec* r) {
  r->out = QFile();
  r->bytes = 0;
  r->ioError = 0;
  r->listing = TextFile{};
  r->lsb = 0;
  r->ratio = 1.0;
  r->iratio = 1;
  r->abortFlag = nullptr;
  r->counts = GdsCounts{0, 0, 0, 0};
  r->used = 0;
}

// A failure, including writing with no open file, stays in ioError until the next open; the buffer
// is emptied either way, so lost bytes are not retried.
static void Flush(GdsRec* r) {
  if (r->used == 0) return;
  if (!r->out || fwrite(r->buf, 1, r->used, r->out.get()) != r->used) r->ioError = 1;
  r->used = 0;
}

int GdsRecOpen(GdsRec* r, const char* path) {
  // Through the output gate: never a drawing file, whole or not at all.
  r->out = (path && *path && GateOpen(&r->gate, path, "wb", GATE_REPORT)) ? std::move(r->gate.f) : QFile();
  // bytes, ioError and the buffer restart here, so one GdsRec can write several files in turn.
  r->bytes = 0;
  r->ioError = 0;
  r->used = 0;
  return r->out ? 1 : 0;
}

int GdsRecClose(GdsRec* r) {
  if (!r->out) return 0;
  Flush(r);
  r->gate.f = std::move(r->out);
  // A failed commit also counts as an I/O error, so 1 comes back only when every flush and the
  // commit succeeded.
  if (!GateCommit(&r->gate, r->ioError)) r->ioError = 1;
  return r->ioError ? 0 : 1;
}

void GdsRecDrop(GdsRec* r) {
  r->gate.f = std::move(r->out);
  // Passes 1 as the error flag, the value Close passes after a failed write; bytes still buffered
  // are discarded unwritten.
  GateCommit(&r->gate, 1);
  r->used = 0;
}

void GdsRecRatio(GdsRec* r, double ratio) {
  r->ratio = ratio;
  // Example: 999.9999999999999 rounds to 1000 and differs by far less than 1e-6, so iratio is
  // 1000; 2.5 rounds to 3, differs by 0.5 and leaves iratio 0, the floating path.
  double nearest = std::floor(ratio + 0.5);
  // Ratios like 1000 x 0.1 / 100 come out a hair off an integer; taken as
  // the integer they multiply exactly instead of losing one unit.
  r->iratio = (nearest >= 1 && nearest < 1e9 && std::fabs(ratio - nearest) <= 1e-9 * nearest)
                  ? (int64_t)nearest
                  : 0;
}

int64_t GdsScale(const GdsRec* r, int32_t v) {
  // Cannot overflow: a 32-bit value times an integer below 1e9 stays under about 2.2e18.
  if (r->iratio) return (int64_t)v * r->iratio;
  // Example with ratio 2.5: 3 gives 7.5 and becomes 7, -3 becomes -7; products past 9e18 clamp to
  // the int64 ends instead of overflowing the cast.
  double p = (double)v * r->ratio;
  if (p >= 9.0e18) return INT64_MAX;
  if (p <= -9.0e18) return INT64_MIN;
  return (int64_t)p;  // toward zero
}

// GDSII 8-byte real: sign bit and excess-64 base-16 exponent in the first byte, a 56-bit fraction
// in the other seven, lsb added to the fraction. Example: 1.0 divides once by 16 to 0.0625, so exp
// is 65 and mant 2^52, giving bytes 41 10 00 00 00 00 00 00.
void GdsReal8(double x, int lsb, unsigned char out[8]) {
  memset(out, 0, 8);
  if (x == 0 || std::isnan(x)) return;
  int exp = 64;
  int neg = x < 0;
  double m = std::fabs(x);
  uint64_t mant;
  // Infinity, like exponents past 127 below, becomes the largest magnitude with its sign kept.
  if (std::isinf(m)) {
    exp = 127;
    mant = (1ULL << 56) - 1;
  } else {
    // Each step by 16 moves the exponent by one until m lies in [1/16, 1).
    while (m >= 1 || m < 1.0 / 16) {
      if (m >= 1) {
        ++exp;
        m *= 1.0 / 16;
      } else {
        --exp;
        m *= 16;
      }
    }
    // m holds at most 53 significant bits starting within the first four
    // places, so m x 2^56 is exactly the truncated 56-bit mantissa.
    mant = (uint64_t)std::ldexp(m, 56);
    int64_t corrected = (int64_t)mant + lsb;
    // Clamping keeps a negative lsb from wrapping the fraction below zero and a positive one from
    // carrying into the exponent byte.
    if (corrected < 0) corrected = 0;
    if (corrected > (int64_t)((1ULL << 56) - 1)) corrected = (int64_t)((1ULL << 56) - 1);
    mant = (uint64_t)corrected;
    if (exp > 127) {
      exp = 127;
      mant = (1ULL << 56) - 1;
    } else if (exp < 0) {
      return;  // too small to show: zero
    }
  }
  out[0] = (unsigned char)(exp | (neg ? 0x80 : 0));
  for (int i = 0; i < 7; ++i) out[1 + i] = (unsigned char)(mant >> (8 * (6 - i)));
}

static void Put(GdsRec* r, const void* data, size_t n) {
  // Flushes only when the data would not fit, so n must not exceed the buffer size; bytes counts
  // what was queued, not what reached the file.
  if (r->used + n > sizeof r->buf) Flush(r);
  memcpy(r->buf + r->used, data, n);
  r->used += n;
  r->bytes += (int64_t)n;
}

static void Hdr(GdsRec* r, int length, int type, int dtype) {
  // The length includes these four header bytes.
  unsigned char h[4] = {(unsigned char)(length >> 8), (unsigned char)length, (unsigned char)type,
                        (unsigned char)dtype};
  Put(r, h, 4);
  if (r->listing) TextPrintf(r->listing, "  %02X  %02X  %02X    ", length, type, dtype);
}

static void Put16(GdsRec* r, int v) {
  unsigned char b[2] = {(unsigned char)((unsigned)v >> 8), (unsigned char)v};
  Put(r, b, 2);
}

static void Put32(GdsRec* r, int32_t v) {
  uint32_t u = (uint32_t)v;
  unsigned char b[4] = {(unsigned char)(u >> 24), (unsigned char)(u >> 16), (unsigned char)(u >> 8),
                        (unsigned char)u};
  Put(r, b, 4);
}

static void PutReal(GdsRec* r, double x) {
  unsigned char b[8];
  GdsReal8(x, r->lsb, b);
  Put(r, b, 8);
  if (r->listing) TextPrintf(r->listing, " %g", x);
}

static void List(GdsRec* r, const char* text) {
  if (r->listing) TextPuts(r->listing, text);
}

// Record of one 16-bit value.
static void Short(GdsRec* r, int type, int dtype, int v, const char* fmt) {
  Hdr(r, 6, type, dtype);
  Put16(r, v);
  if (r->listing) TextPrintf(r->listing, fmt, v);
}

static void NoData(GdsRec* r, int type, const char* text) {
  Hdr(r, 4, type, 0);
  List(r, text);
}

// A string record: an odd length gets one pad byte, written as zero; the
// byte 0xFF is written as zero too.
static void Str(GdsRec* r, int type, const char* label, const char* text) {
  unsigned char s[514];
  size_t n = 0;
  for (const char* p = text ? text : ""; *p && n < 512; ++p) s[n++] = (unsigned char)*p;
  // Text past 512 bytes is cut. Example: "TOP" is 3 bytes, gets the pad, and the record length is
  // 4 + 4 = 8.
  if (n & 1) s[n++] = 0xFF;
  Hdr(r, (int)n + 4, type, 6);
  if (r->listing) TextPrintf(r->listing, "%s ", label);
  for (size_t i = 0; i < n; ++i) {
    // A 0xFF from the text itself is zeroed too, and lists as [NUL] like the pad.
    if (s[i] == 0xFF) {
      s[i] = 0;
      List(r, "[NUL]");
    } else if (r->listing) {
      TextPut(r->listing, (const char*)&s[i], 1);
    }
  }
  Put(r, s, n);
  List(r, "\n");
}

static void Dates(GdsRec* r, int type, const char* label, const struct tm* now) {
  struct tm zero;
  memset(&zero, 0, sizeof zero);
  // Without a time every field is zero; the year stays in struct tm's years-since-1900 form and
  // only the month is shifted to 1..12.
  if (!now) now = &zero;
  int v[6] = {now->tm_year, now->tm_mon + 1, now->tm_mday, now->tm_hour, now->tm_min, now->tm_sec};
  // 28 bytes: the header and the same six 16-bit values written twice.
  Hdr(r, 28, type, 2);
  List(r, label);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 6; ++i) {
      Put16(r, v[i]);
      if (r->listing) TextPrintf(r->listing, " %d", v[i]);
    }
  List(r, "\n");
}

void GdsWriteHeader(GdsRec* r) { Short(r, 0x00, 2, 3, "HEADER %d\n"); }
void GdsWriteBgnLib(GdsRec* r, const struct tm* now) { Dates(r, 0x01, "BGNLIB", now); }
void GdsWriteLibName(GdsRec* r, const char* name) { Str(r, 0x02, "LIBNAME", name); }

void GdsWriteUnits(GdsRec* r, double userPerDb, double metresPerDb) {
  Hdr(r, 20, 0x03, 5);
  List(r, "UNITS");
  PutReal(r, userPerDb);
  PutReal(r, metresPerDb);
  List(r, "\n");
}

void GdsWriteEndLib(GdsRec* r) { NoData(r, 0x04, "ENDLIB\n"); }
void GdsWriteBgnStr(GdsRec* r, const struct tm* now) { Dates(r, 0x05, "BGNSTR", now); }
void GdsWriteStrName(GdsRec* r, const char* name) { Str(r, 0x06, "STRNAME", name); }
void GdsWriteEndStr(GdsRec* r) { NoData(r, 0x07, "ENDSTR\n"); }

// Counts rise when an element starts, before its XY is written or refused.
void GdsWriteBoundary(GdsRec* r) {
  NoData(r, 0x08, "BOUNDARY\n");
  r->counts.boundaries++;
}
void GdsWritePath(GdsRec* r) {
  NoData(r, 0x09, "PATH\n");
  r->counts.paths++;
}
void GdsWriteSref(GdsRec* r) {
  NoData(r, 0x0A, "SREF\n");
  r->counts.srefs++;
}
void GdsWriteText(GdsRec* r) {
  NoData(r, 0x0C, "TEXT\n");
  r->counts.texts++;
}

void GdsWriteLayer(GdsRec* r, int layer) { Short(r, 0x0D, 2, layer, "LAYER %d\n"); }
void GdsWriteDatatype(GdsRec* r, int datatype) { Short(r, 0x0E, 2, datatype, "DATATYPE %d\n"); }

void GdsWriteWidth(GdsRec* r, int32_t width) {
  // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
  int32_t w = width < 0 ? (width == INT32_MIN ? INT32_MAX : -width) : width;
  Hdr(r, 8, 0x0F, 3);
  Put32(r, w);
  if (r->listing) TextPrintf(r->listing, "WIDTH %d\n", (int)w);
}

// One coordinate after scaling: 1 when it may be written, 0 when the
// conversion stops.
static int CoordOk(GdsRec* r, int64_t v, char axis, int32_t* out) {
  // Within -2^30..2^30-1 nothing is asked; beyond that but within 32 bits a warning lets the user
  // go on, and past 32 bits the run stops. Each stop sets the attached abort flag.
  if (v > 0x3FFFFFFF || v < -0x40000000) {
    char msg[80];
    if (v > INT32_MAX || v < INT32_MIN) {
      // Written as it is, such a value would wrap to a far-away point.
      snprintf(msg, sizeof msg, "%c Coordinate in GDS XY Record exceeds 32 Bits ... Can't Continue", axis);
      HostError(msg);
      if (r->abortFlag) *r->abortFlag = 1;
      return 0;
    }
    snprintf(msg, sizeof msg, "%c Coordinate in GDS XY Record exceeds Limit", axis);
    if (HostMsgBox(msg, nullptr, HOST_CAP_WARNING, HOST_OKCANCEL) != HOST_IDOK) {
      if (r->abortFlag) *r->abortFlag = 1;
      return 0;
    }
  }
  *out = (int32_t)v;
  return 1;
}

int GdsWriteXY(GdsRec* r, const int32_t* x, const int32_t* y, int n) {
  if (n < 0) n = 0;
  // xy must hold two values per point, which this clamp keeps within GDS_MAXPOINTS.
  if (n > GDS_MAXPOINTS) n = GDS_MAXPOINTS;
  // Every point is checked before the record starts, so a stopped record
  // leaves no half-written element behind it.
  for (int i = 0; i < n; ++i) {
    int64_t vx = GdsScale(r, x[i]), vy = GdsScale(r, y[i]);
    // Out-of-range points go through CoordOk, X before Y; either refusal returns with no byte of
    // the record written.
    if (vx >= -0x40000000 && vx <= 0x3FFFFFFF && vy >= -0x40000000 && vy <= 0x3FFFFFFF) {
      r->xy[2 * i] = (int32_t)vx;
      r->xy[2 * i + 1] = (int32_t)vy;
      continue;
    }
    if (!CoordOk(r, vx, 'X', &r->xy[2 * i])) return 0;
    if (!CoordOk(r, vy, 'Y', &r->xy[2 * i + 1])) return 0;
  }
  // The flush check below keeps the whole point list contiguous in the buffer, since it is written
  // there directly.
  Hdr(r, 8 * n + 4, 0x10, 3);
  if (r->used + 8 * (size_t)n > sizeof r->buf) Flush(r);
  unsigned char* b = r->buf + r->used;
  for (int i = 0; i < 2 * n; ++i) {
    uint32_t u = (uint32_t)r->xy[i];
    b[4 * i] = (unsigned char)(u >> 24);
    b[4 * i + 1] = (unsigned char)(u >> 16);
    b[4 * i + 2] = (unsigned char)(u >> 8);
    b[4 * i + 3] = (unsigned char)u;
  }
  r->used += 8 * (size_t)n;
  r->bytes += 8 * (int64_t)n;
  for (int i = 0; i < n; ++i) {
    if (r->listing) {
      if (i == 0)
        TextPrintf(r->listing, "%2s%8d%8d\n", "XY", (int)r->xy[0], (int)r->xy[1]);
      else
        TextPrintf(r->listing, "%18s%8d%8d\n", "", (int)r->xy[2 * i], (int)r->xy[2 * i + 1]);
    }
  }
  // An empty point list still writes a bare 4-byte XY record.
  if (n == 0) List(r, "XY\n");
  return 1;
}

void GdsWriteEndEl(GdsRec* r) { NoData(r, 0x11, "ENDEL\n"); }
void GdsWriteSName(GdsRec* r, const char* name) { Str(r, 0x12, "SNAME", name); }
void GdsWriteTextType(GdsRec* r, int texttype) { Short(r, 0x16, 2, texttype, "TEXTTYPE %d\n"); }

void GdsWritePresentation(GdsRec* r, int font, int vjust) {
  // Horizontal justification bits 0-1 are always 0. Example: font 2 with vjust 4 gives 0x24.
  int v = ((font & 3) << 4) | (vjust & 0x0C);
  Hdr(r, 6, 0x17, 1);
  Put16(r, v);
  if (r->listing)
    TextPrintf(r->listing, "PRESENTATION %02X F=%d V=%d H=%d\n", v, (v >> 4) & 3, (v >> 2) & 3, v & 3);
}

void GdsWriteString(GdsRec* r, const char* text) { Str(r, 0x19, "STRING", text); }
// Only the low 16 bits are kept, written with data type 1.
void GdsWriteStrans(GdsRec* r, int bits) { Short(r, 0x1A, 1, bits & 0xFFFF, "STRANS %d\n"); }

void GdsWriteMag(GdsRec* r, double mag) {
  // 12 bytes: header plus one 8-byte real, the same layout ANGLE uses.
  Hdr(r, 12, 0x1B, 5);
  List(r, "MAG");
  PutReal(r, mag);
  List(r, "\n");
}

void GdsWriteAngle(GdsRec* r, double degrees) {
  Hdr(r, 12, 0x1C, 5);
  List(r, "ANGLE");
  PutReal(r, degrees);
  List(r, "\n");
}

void GdsWritePathType(GdsRec* r, int type) { Short(r, 0x21, 2, type, "PTYPE %d\n"); }
