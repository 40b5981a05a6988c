// The POSIX twin of the output gate's file system calls (lib/gatefs.h); the
// Win32 ones are in lib/win/gatefs_win.cpp.
#include "gatefs.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

namespace {

int VolumeLater = 0;      // GateFsTestVolumeLater
unsigned long Asked = 0;  // GateFsTestVolumesAsked
unsigned long KindsAsked = 0;  // GateFsTestKindsAsked

int Identity(const char* path, GateFileId* id) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return GATEFS_MISSING;
  if (id) {
    id->volume = (uint64_t)st.st_dev + 1;  // never 0: 0 means not known
    id->index = (uint64_t)st.st_ino;
  }
  if (S_ISREG(st.st_mode)) return GATEFS_FILE;
  if (S_ISDIR(st.st_mode)) return GATEFS_FOLDER;
  return GATEFS_OTHER;
}

}  // namespace

int GateFsIdentity(const char* path, GateFileId* id) {
  ++Asked;
  return Identity(path, id);
}

int GateFsKind(const char* path, GateFileId* id) {
  ++KindsAsked;
  int kind = Identity(path, id);
  if (id && VolumeLater) id->volume = 0;
  return kind;
}

int GateFsKindOf(FILE* f, GateFileId* id) {
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return GATEFS_MISSING;
  if (id) {
    id->volume = VolumeLater ? 0 : (uint64_t)st.st_dev + 1;
    id->index = (uint64_t)st.st_ino;
  }
  return GATEFS_FILE;
}

void GateFsTestVolumeLater(int on) { VolumeLater = on; }

unsigned long GateFsTestVolumesAsked() { return Asked; }

unsigned long GateFsTestKindsAsked() { return KindsAsked; }

FILE* GateFsCreateNew(const char* path, int text, int* clash) {
  (void)text;
  if (clash) *clash = 0;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (clash) *clash = errno == EEXIST;
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(path);
  }
  return f;
}

int GateFsReplace(const char* from, const char* to) { return rename(from, to) == 0; }

int GateFsRemove(const char* path) { return unlink(path) == 0; }

void GateFsCopyRights(const char* from, const char* to) {
  struct stat st;
  if (stat(from, &st) == 0 && chmod(to, st.st_mode & 07777) != 0) {
  }
}

int GateFsFullName(const char* path, char* out, size_t size) {
  char buf[PATH_MAX];
  if (!path || !realpath(path, buf)) return 0;
  int n = snprintf(out, size, "%s", buf);
  return n >= 0 && (size_t)n < size;
}

unsigned GateFsProcessNumber() { return (unsigned)getpid(); }

#endif
