// An open C file owned by a scope: it is closed on every path out, so a run
// that gives up half-way never leaves a handle behind. Writers that must
// know whether the last bytes reached the disk close explicitly with
// QFileClose and report its result; the destructor only tidies up.
#ifndef QUIL_LIB_QFILE_H
#define QUIL_LIB_QFILE_H

#include <cstdio>

// The output gate (lib/outgate.h): a file it opened is put in place only by
// a clean close, and a file the run reads is protected from its outputs.
int GateFclose(FILE* f, int failed);
void GateProtect(const char* path);

struct QFile {
  FILE* fp = nullptr;

  QFile() = default;
  explicit QFile(FILE* f) : fp(f) {}
  QFile(const QFile&) = delete;
  QFile& operator=(const QFile&) = delete;
  QFile(QFile&& o) noexcept : fp(o.fp) { o.fp = nullptr; }
  QFile& operator=(QFile&& o) noexcept {
    if (this != &o) {
      if (fp) GateFclose(fp, 1);
      fp = o.fp;
      o.fp = nullptr;
    }
    return *this;
  }
  // Given up: a file of the output gate is dropped (the earlier one stays).
  ~QFile() {
    if (fp) GateFclose(fp, 1);
  }

  explicit operator bool() const { return fp != nullptr; }
  FILE* get() const { return fp; }
  // Hands the file on; the caller closes it.
  FILE* release() {
    FILE* f = fp;
    fp = nullptr;
    return f;
  }
};

// For reading (a file read in a run is protected from the run's outputs).
// Files are written only through the output gate (GateFopen, GateOpen).
inline QFile QFileOpen(const char* path, const char* mode) {
  if (!path || !mode || mode[0] != 'r' || mode[1] == '+' || (mode[1] && mode[2] == '+')) return QFile();
  FILE* f = fopen(path, mode);
  if (f) GateProtect(path);
  return QFile(f);
}

// Closes now: 1 when every buffered byte was written and the close went
// through (a file of the output gate is then put in place), 0 on an I/O
// error (an empty handle counts as closed).
inline int QFileClose(QFile* f) {
  if (!f->fp) return 1;
  int err = ferror(f->fp);
  int ok = GateFclose(f->fp, err != 0);
  f->fp = nullptr;
  return (err == 0 && ok) ? 1 : 0;
}

// Closes a file of the output gate without putting it in place (a failed or
// cancelled run): the earlier file stays.
inline void QFileDrop(QFile* f) {
  if (f->fp) GateFclose(f->fp, 1);
  f->fp = nullptr;
}

#endif
