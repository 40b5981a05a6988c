#include "satutil.h"

#include "outgate.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <dirent.h>
#include <limits.h>
#include <unistd.h>
#endif

#include "satlib.h"

namespace {

struct SatUtilState {
  char fixed[SAT_PATH_SIZE] = "";
  char unixForm[SAT_PATH_SIZE] = "";
  char full[SAT_PATH_SIZE] = "";
  char line[1024] = "";
  int tooLong = 0;
};
SatUtilState SatUtil;

#ifndef _WIN32
// The short (8.3) name Windows gives a long name, in its first form
// ("SETTIN~1.USF"); a name that is already short is its own short name.
std::string ShortName(const std::string& name) {
  auto bad = [](char c) { return strchr("+,;=[] ", c) != nullptr; };
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
  bool isShort = base.size() <= 8 && ext.size() <= 3 && base.find('.') == std::string::npos;
  for (char c : name)
    if (bad(c)) isShort = false;
  std::string b, e;
  for (char c : base)
    if (c != '.' && c != ' ') b += bad(c) ? '_' : (char)toupper((unsigned char)c);
  for (char c : ext)
    if (c != ' ') e += bad(c) ? '_' : (char)toupper((unsigned char)c);
  if (!isShort) {
    if (b.size() > 6) b.resize(6);
    b += "~1";
  }
  if (e.size() > 3) e.resize(3);
  return e.empty() ? b : b + "." + e;
}

// Finds an entry of folder dir whose name equals name without regard to
// case; exact matches win; a name with a tilde may be an entry's short name.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir.empty() ? name : dir == "/" ? "/" + name : dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return exact;
  std::string found;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  if (found.empty() && name.find('~') != std::string::npos) {
    rewinddir(d);
    while (struct dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' && strcasecmp(ShortName(e->d_name).c_str(), name.c_str()) == 0) {
        found = e->d_name;
        break;
      }
    }
  }
  closedir(d);
  if (found.empty()) return exact;
  return dir.empty() ? found : dir == "/" ? "/" + found : dir + "/" + found;
}

// The system's path form turned into a path of this host.
std::string HostPath(const char* path) {
  std::string p = path ? path : "";
  if (p.size() >= 2 && isalpha((unsigned char)p[0]) && p[1] == ':') p = p.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  std::string out;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    i = 1;
  }
  std::string dir = out == "/" ? "/" : "";
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (!part.empty()) {
      if (part == "." || part == "..") {
        dir = dir.empty() ? part : (dir == "/" ? "/" + part : dir + "/" + part);
      } else {
        // The first part of an absolute path is looked up at the root, not
        // in the current folder.
        dir = MatchEntry(dir, part);
      }
    }
    i = j + 1;
  }
  if (dir.empty()) dir = ".";
  return dir;
}
#endif

}  // namespace

int SatFormat(char* out, size_t size, const char* fmt, ...) {
  if (!out || size == 0) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(out, size, fmt, ap);
  va_end(ap);
  if (n < 0 || (size_t)n >= size) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

// Polynomials and the three-part split of pi/2 of the classic free
// mathematics library, good on [-pi/4, pi/4] for x + y with y the tail.
static double KernelSin(double x, double y) {
  const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
               S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
               S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  double z = x * x, w = z * z;
  double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  double v = z * x;
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

static double KernelCos(double x, double y) {
  const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
               C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
               C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  double z = x * x, w = z * z;
  double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  double hz = 0.5 * z;
  w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

void RealSinCos(double a, double* s, double* c) {
  if (!std::isfinite(a)) {
    *s = *c = a - a;  // NaN, as the library gives
    return;
  }
  const double kTwoPi = 6.28318530717958647692;
  if (std::fabs(a) > 1e6) a = std::fmod(a, kTwoPi);  // exact, the same everywhere
  double y0 = a, y1 = 0;
  int n = 0;
  if (std::fabs(a) > 0.785398163397448279) {
    const double invpio2 = 6.36619772367581382433e-01;
    const double pio2_1 = 1.57079632673412561417e+00, pio2_1t = 6.07710050650619224932e-11;
    const double pio2_2 = 6.07710050630396597660e-11, pio2_2t = 2.02226624879595063154e-21;
    const double pio2_3 = 2.02226624871116645580e-21, pio2_3t = 8.47842766036889956997e-32;
    // Rounded here, not by nearbyint and ilogb below: MinGW's go through the
    // x87 unit's control word and cost more than the sine itself.
    n = (int)(a * invpio2 + (a < 0 ? -0.5 : 0.5));
    double fn = (double)n;
    double r = a - fn * pio2_1;
    double w = fn * pio2_1t;
    y0 = r - w;
    // More of pi/2 where the first parts cancelled most of a.
    if (std::fabs(y0) < std::fabs(a) * 0x1p-16) {
      double t = r;
      w = fn * pio2_2;
      r = t - w;
      w = fn * pio2_2t - ((t - r) - w);
      y0 = r - w;
      if (std::fabs(y0) < std::fabs(a) * 0x1p-49) {
        t = r;
        w = fn * pio2_3;
        r = t - w;
        w = fn * pio2_3t - ((t - r) - w);
        y0 = r - w;
      }
    }
    y1 = (r - y0) - w;
  }
  double ks = KernelSin(y0, y1), kc = KernelCos(y0, y1);
  switch (n & 3) {
    case 0: *s = ks; *c = kc; break;
    case 1: *s = kc; *c = -ks; break;
    case 2: *s = -ks; *c = -kc; break;
    default: *s = -kc; *c = ks; break;
  }
}

int SettingNumber(const char* text, double* v, const char* unit) {
  if (!text) return SETNUM_EMPTY;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return SETNUM_EMPTY;
  const char* start = p;
  if (*p == '-') ++p;
  int digits = 0, points = 0;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9')
      ++digits;
    else if (*p == '.' && !points)
      ++points;
    else
      break;
  }
  if (!digits) return SETNUM_BAD;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '-' || *p == '+') ++p;
    int e = 0;
    for (; *p >= '0' && *p <= '9'; ++p) ++e;
    if (e < 1 || e > 3) return SETNUM_BAD;
  }
  const char* end = p;
  if (unit && *unit) {
    size_t n = strlen(unit);
    size_t i = 0;
    while (i < n && p[i] && tolower((unsigned char)p[i]) == tolower((unsigned char)unit[i])) ++i;
    if (i == n) p += n;
  }
  // A number right before letters alone was most likely saved in another
  // drawing unit ("0.1um" where the drawing is in nm): say so, not "no number".
  const char* q = p;
  while (isalpha((unsigned char)*q)) ++q;
  while (*q == ' ' || *q == '\t') ++q;
  if (q > p && isalpha((unsigned char)*p) && !*q) return SETNUM_UNIT;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return SETNUM_BAD;
  // What strtod reads of it is exactly the number, in the C locale's form.
  char buf[300];
  size_t n = (size_t)(end - start);
  if (n >= sizeof buf) return SETNUM_RANGE;
  memcpy(buf, start, n);
  buf[n] = 0;
  double d = strtod(buf, nullptr);
  if (!std::isfinite(d) || (d != 0 && std::fabs(d) < DBL_MIN)) return SETNUM_RANGE;
  // A text of digits none of which is nonzero is 0; any other that reads
  // as 0 went below the range.
  if (d == 0) {
    for (const char* q = start; q < end && *q != 'e' && *q != 'E'; ++q)
      if (*q >= '1' && *q <= '9') return SETNUM_RANGE;
  }
  *v = d;
  return SETNUM_OK;
}

int SettingWhole(const char* text, long* v, const char* unit) {
  double d = 0;
  int r = SettingNumber(text, &d, unit);
  if (r != SETNUM_OK) return r;
  if (d < -2147483648.0 || d > 2147483647.0) return SETNUM_RANGE;
  if (d != std::floor(d)) return SETNUM_FRACTION;
  *v = (long)d;
  return SETNUM_OK;
}

int SatScaleRead(const char* text, double* v) {
  double d = 0;
  if (SettingNumber(text, &d) != SETNUM_OK || !(d >= SAT_SCALE_MIN && d <= SAT_SCALE_MAX)) return 0;
  *v = d;
  return 1;
}

int WindowPlaceRead(const char* text, int* v) {
  long w = 0;
  if (SettingWhole(text, &w) != SETNUM_OK) return 0;
  *v = (int)w;
  return 1;
}

const char* SettingWhy(int status) {
  switch (status) {
    case SETNUM_BAD: return "Not a Decimal Number";
    case SETNUM_RANGE: return "Out of Range";
    case SETNUM_FRACTION: return "Not a Whole Number";
    case SETNUM_UNIT: return "Not in the Drawing's Unit";
    case SETNUM_LAYERS: return "Not a List of Layer Numbers";
    default: return "";
  }
}

double RealRead(const char* text, char** end) {
  static const double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text;
  int neg = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t m = 0;
  int any = 0, digits = 0, places = 0, point = 0;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      any = 1;
      if (m == 0 && *p == '0' && !point) continue;  // leading zeros take no room
      if (++digits > 15) break;
      m = m * 10 + (*p - '0');
      places += point;
    } else if (*p == '.' && !point) {
      point = 1;
    } else {
      break;
    }
  }
  // Anything else (blanks first, an exponent, hex, inf, nan, more digits,
  // text after the number) is strtod's.
  if (*p || !any || places > 22) return strtod(text, end);
  double v = (double)m / kTen[places];
  if (end) *end = const_cast<char*>(p);
  return neg ? -v : v;
}

int RealWrite(char* out, size_t size, double v) {
  // to_chars's general form at a precision is printf's %g at it, digit for
  // digit (rounded exactly, no locale).
  char text[40];
  std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::general, 9);
  if (r.ec != std::errc()) return snprintf(out, size, "%.9g", v);
  *r.ptr = 0;
  return (int)StrJoin(out, size, {text});
}

size_t StrJoin(char* out, size_t size, std::initializer_list<const char*> parts) {
  size_t n = 0;
  for (const char* part : parts) {
    if (!part) continue;
    size_t len = strlen(part);
    if (size && n < size - 1) memcpy(out + n, part, std::min(len, size - 1 - n));
    n += len;
  }
  if (size) out[std::min(n, size - 1)] = 0;
  return n;
}

int64_t FloorDiv(int64_t n, int64_t q) {
  // The truncated quotient, one less when it was rounded up: nothing is
  // negated or added that could leave the range.
  int64_t d = n / q;
  return (n % q != 0 && (n < 0) != (q < 0)) ? d - 1 : d;
}

int TypedNumber(const char* text, double* v) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '-') ++p;
  int digits = 0, points = 0;
  for (; *p && *p != ' ' && *p != '\t'; ++p) {
    if (*p >= '0' && *p <= '9')
      ++digits;
    else if (*p == '.' && !points)
      ++points;
    else
      return 0;
  }
  const char* end = p;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p || !digits) return 0;
  // What strtod reads of it is exactly the field, in the C locale's form.
  char buf[400];
  size_t n = (size_t)(end - start);
  if (n >= sizeof buf) return 0;
  memcpy(buf, start, n);
  buf[n] = 0;
  double d = strtod(buf, nullptr);
  if (!std::isfinite(d)) return 0;
  *v = d;
  return 1;
}

int TypedValue(const char* text, double* v) {
  if (!text) return 0;
  const char* e = text;
  while (*e && *e != 'e' && *e != 'E') ++e;
  if (!*e) return TypedNumber(text, v);
  // The mantissa by the number rule, with no blank before the exponent.
  char mant[400];
  size_t n = (size_t)(e - text);
  if (n == 0 || n >= sizeof mant || e[-1] == ' ' || e[-1] == '\t') return 0;
  memcpy(mant, text, n);
  mant[n] = 0;
  double m;
  if (!TypedNumber(mant, &m)) return 0;
  const char* p = e + 1;
  if (*p == '-' || *p == '+') ++p;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  const char* end = p;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p || digits < 1 || digits > 3) return 0;
  // What strtod reads of it is exactly the field, in the C locale's form.
  const char* start = text;
  while (*start == ' ' || *start == '\t') ++start;
  std::string whole(start, end);
  double d = strtod(whole.c_str(), nullptr);
  if (!std::isfinite(d)) return 0;
  *v = d;
  return 1;
}

int TypedFieldRead(const char* label, const char* field, int kind, long lo, long hi, double* v, char* text,
                   size_t size) {
  char name[64];
  snprintf(name, sizeof name, "%s", label && label[0] ? label : "Field");
  size_t n = strlen(name);
  while (n && (name[n - 1] == '=' || name[n - 1] == ':' || name[n - 1] == ' ')) name[--n] = 0;
  if (!field) field = "";
  const char* p = field;
  while (*p == ' ' || *p == '\t') ++p;
  double d = 0;
  if (!*p) {
    snprintf(text, size, "%s is Empty", name);
    return 0;
  }
  if (!(kind == FIELD_VALUE ? TypedValue(field, &d) : TypedNumber(field, &d))) {
    snprintf(text, size, "%s is Not a Number: \"%.40s\"", name, field);
    return 0;
  }
  if (kind == FIELD_WHOLE && (d != std::floor(d) || d < (double)lo || d > (double)hi)) {
    snprintf(text, size, "%s must be a Whole Number from %ld to %ld: \"%.40s\"", name, lo, hi, field);
    return 0;
  }
  *v = d;
  return 1;
}

int SatStricmp(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

char* fGetLine(char* buffer, int n, FILE* stream) {
  if (!buffer || n < 1 || !stream) return nullptr;
  int size = n < (int)sizeof SatUtil.line ? n : (int)sizeof SatUtil.line;
  if (!fgets(SatUtil.line, size, stream)) return nullptr;
  size_t len = strlen(SatUtil.line);
  if (len > 0 && SatUtil.line[len - 1] != '\n' && !feof(stream)) {
    // Skip the rest of an overlong line so it can't pose as the next line.
    int c;
    while ((c = fgetc(stream)) != EOF && c != '\n') {
    }
  }
  const char* p = SatUtil.line;
  while (*p == ' ' || *p == '\t') ++p;
  snprintf(buffer, (size_t)n, "%s", p);
  return buffer;
}

char* strclip(char* text, int n) {
  if (!text) return nullptr;
  size_t len = strlen(text);
  while (len > 0) {
    unsigned char c = (unsigned char)text[len - 1];
    if (c >= '!' && c <= '~') break;
    text[--len] = '\0';
  }
  if (n > 0 && (size_t)n < len) text[n] = '\0';
  return text;
}

int closefile(FILE* stream) { return stream ? fclose(stream) : 1; }

int PathFixTo(char* out, size_t size, const char* path) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!path || !*path) return 1;
  size_t len = strlen(path);
  int insert = len >= 2 && path[1] == ':' && path[2] != '\\';
  if (len + (insert ? 1 : 0) + 1 > size) return 0;
  size_t k = 0;
  for (size_t i = 0; i < len; ++i) {
    out[k++] = (char)tolower((unsigned char)path[i]);
    if (i == 1 && insert) out[k++] = '\\';
  }
  out[k] = '\0';
  out[0] = (char)toupper((unsigned char)out[0]);
  for (size_t i = 1; i < k; ++i)
    if (out[i - 1] == '\\') out[i] = (char)toupper((unsigned char)out[i]);
  return 1;
}

int SettingPathPut(char* setting, size_t size, const char* fixed) {
  size_t len = fixed ? strlen(fixed) : 0;
  if (!setting || len == 0 || len >= size) return 0;
  memmove(setting, fixed, len + 1);
  return 1;
}

const char* PathFix(const char* path) {
  SatUtil.tooLong = !PathFixTo(SatUtil.fixed, sizeof SatUtil.fixed, path);
  if (SatUtil.tooLong) SatUtil.fixed[0] = '\0';
  return SatUtil.fixed;
}

int PathTooLong() { return SatUtil.tooLong; }

int PathSlash(char* path, size_t size) {
  if (!path) return 0;
  size_t len = strlen(path);
  if (len == 0 || path[len - 1] == '\\') return 1;
  if (len + 2 > size) return 0;
  path[len] = '\\';
  path[len + 1] = '\0';
  return 1;
}

const char* PathToUnix(const char* path) {
  SatUtil.unixForm[0] = '\0';
  if (!path || !*path) return SatUtil.unixForm;
  const char* p = strchr(path, '\\');
  if (!p) p = path + strlen(path);
  snprintf(SatUtil.unixForm, sizeof SatUtil.unixForm, "%s", p);
  for (char* c = SatUtil.unixForm; *c; ++c)
    if (*c == '\\') *c = '/';
  if (SatUtil.unixForm[0] == '/' && !strchr(SatUtil.unixForm + 1, '/'))
    memmove(SatUtil.unixForm, SatUtil.unixForm + 1, strlen(SatUtil.unixForm));
  return SatUtil.unixForm;
}

const char* PathFull(const char* name) {
  SatUtil.full[0] = '\0';
#ifdef _WIN32
  if (!name || !*name) {
    if (!_getcwd(SatUtil.full, sizeof SatUtil.full)) SatUtil.full[0] = '\0';
  } else if (!_fullpath(SatUtil.full, name, sizeof SatUtil.full)) {
    SatUtil.full[0] = '\0';
  }
  if (!PathSlash(SatUtil.full, sizeof SatUtil.full)) SatUtil.full[0] = '\0';
#else
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return SatUtil.full;
  std::string p = (name && *name) ? HostPath(name) : std::string(".");
  std::string abs = p[0] == '/' ? p : std::string(cwd) + "/" + p;
  // Lexical clean-up: the folder may not exist yet.
  std::string out;
  size_t i = 0;
  while (i <= abs.size()) {
    size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string part = abs.substr(i, j - i);
    if (part == "..") {
      size_t k = out.rfind('/');
      out = k == std::string::npos ? "" : out.substr(0, k);
    } else if (!part.empty() && part != ".") {
      out += "/" + part;
    }
    i = j + 1;
  }
  out += "/";
  snprintf(SatUtil.full, sizeof SatUtil.full, "%s", out.size() < sizeof SatUtil.full ? out.c_str() : "");
#endif
  return SatUtil.full;
}

int PathDiffer(const char* a, const char* b) {
  char fa[SAT_PATH_SIZE];
  snprintf(fa, sizeof fa, "%s", PathFull(a));
  const char* fb = PathFull(b);
  return SatStricmp(fa, fb) != 0;
}

namespace {

// Names equal but for case and the kind of slash.
int SameFullName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = *a == '/' ? '\\' : tolower((unsigned char)*a);
    int cb = *b == '/' ? '\\' : tolower((unsigned char)*b);
    if (ca != cb) return 0;
    if (!ca) return 1;
  }
}

}  // namespace

int PathSameFile(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return 0;
  // A name too long for the full form is still compared as written.
  int full = PathFull(a)[0] && PathFull(b)[0];
  if (full ? !PathDiffer(a, b) : SameFullName(a, b)) return 1;
  char ha[SAT_PATH_SIZE * 2], hb[SAT_PATH_SIZE * 2];
  if (!SatHostPathTo(ha, sizeof ha, a) || !SatHostPathTo(hb, sizeof hb, b)) return 0;
  struct stat sa, sb;
  if (stat(ha, &sa) != 0 || stat(hb, &sb) != 0) return 0;
  // Windows' C library gives no file numbers (always 0): the name decides.
  return sa.st_ino != 0 && sa.st_ino == sb.st_ino && sa.st_dev == sb.st_dev;
}

int ProgDriveFrom(const char* cmdline, char drive[3]) {
  drive[0] = '\0';
  if (!cmdline) return 0;
  const char* colon = strchr(cmdline, ':');
  // A colon first on the line has no drive letter before it.
  if (!colon || colon == cmdline) return 0;
  char letter = (char)toupper((unsigned char)colon[-1]);
  if (letter < 'A' || letter > 'Z') return 0;
  drive[0] = letter;
  drive[1] = ':';
  drive[2] = '\0';
  return 1;
}

int RunCommandLine(char* out, size_t size, const char* program, const char* argument) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!program || !*program) return 0;
  if (!argument) argument = "";
  int quote = strchr(program, ' ') != nullptr && program[0] != '"';
  int n = quote ? snprintf(out, size, "\"%s\" %s", program, argument)
                : snprintf(out, size, "%s %s", program, argument);
  if (n < 0 || (size_t)n >= size) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

FILE* SatOpenToReplace(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  // For reading only: files are written through the output gate.
  if (!mode || mode[0] != 'r' || strchr(mode, '+')) return nullptr;
#ifdef _WIN32
  return fopen(path, mode);
#else
  return fopen(HostPath(path).c_str(), mode);
#endif
}

FILE* SatOpen(const char* path, const char* mode) {
  FILE* f = SatOpenToReplace(path, mode);
  // A file the run reads is no output of it (lib/outgate.h).
  if (f) GateProtect(path);
  return f;
}

int SatMkdir(const char* path) {
  if (!path || !*path) return 1;
#ifdef _WIN32
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/') && p[p.size() - 2] != ':') p.pop_back();
  if (_mkdir(p.c_str()) == 0) return 0;
#else
  std::string p = HostPath(path);
  if (mkdir(p.c_str(), 0777) == 0) return 0;
#endif
  if (errno == EEXIST) {
    // A plain file of that name is no folder to write into: callers that
    // took it for one would fail only later, with their work half-written.
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR) return SAT_MKDIR_THERE;
    return SAT_MKDIR_INVALID;
  }
  if (errno == EACCES || errno == EPERM || errno == EROFS) return SAT_MKDIR_DENIED;
  return SAT_MKDIR_INVALID;
}

int SatHostPathTo(char* out, size_t size, const char* path) {
#ifdef _WIN32
  return SatFormat(out, size, "%s", path ? path : "");
#else
  return SatFormat(out, size, "%s", HostPath(path).c_str());
#endif
}

int SatRemove(const char* path) {
#ifdef _WIN32
  return remove(path) == 0;
#else
  return remove(HostPath(path).c_str()) == 0;
#endif
}

int SatReplace(const char* scratch, const char* path) {
#ifdef _WIN32
  return SafeWriteReplace(scratch, path);
#else
  return SafeWriteReplace(HostPath(scratch).c_str(), HostPath(path).c_str());
#endif
}

long long SatFileSize(const char* path) {
  // A look at the file, not a read of the run: not protected for it.
  if (!path || !*path) return -1;
#ifdef _WIN32
  FILE* f = fopen(path, "rb");
#else
  FILE* f = fopen(HostPath(path).c_str(), "rb");
#endif
  if (!f) return -1;
  // A regular file's size is its directory entry's: the closing messages ask
  // for the size of what a run just wrote (hundreds of megabytes for a
  // smash), which reading through took longer than the message itself.
#ifdef _WIN32
  struct _stati64 st;
  int known = _fstati64(_fileno(f), &st) == 0;
#else
  struct stat st;
  int known = fstat(fileno(f), &st) == 0;
#endif
  if (known && (st.st_mode & S_IFMT) == S_IFREG) {
    fclose(f);
    return (long long)st.st_size;
  }
  long long n = 0;
  char buf[65536];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) n += (long long)got;
  int bad = ferror(f);
  fclose(f);
  return bad ? -1 : n;
}

int SatCopyFile(const char* from, const char* to) {
  FILE* in = SatOpen(from, "rb");
  if (!in) return 0;
  FILE* out = GateFopen(to, "wb", GATE_FILE);
  if (!out) {
    fclose(in);
    return 0;
  }
  char buf[65536];
  size_t got;
  int ok = 1;
  while ((got = fread(buf, 1, sizeof buf, in)) > 0)
    if (fwrite(buf, 1, got, out) != got) ok = 0;
  if (ferror(in)) ok = 0;
  fclose(in);
  if (ferror(out)) ok = 0;
  if (!GateFclose(out, !ok)) ok = 0;
  return ok;
}
