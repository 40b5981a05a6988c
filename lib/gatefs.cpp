// The POSIX twin of the output gate's file system calls (lib/gatefs.h); the
// Win32 ones are in lib/win/gatefs_win.cpp.
#include "gatefs.h"

#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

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

int GateFsSameFile(const char* a, const char* b) {
  struct stat x, y;
  if (!a || !b || stat(a, &x) != 0 || stat(b, &y) != 0) return -1;
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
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
  // Held from the start (a shared lock; a sweep asks for the whole one).
  // Swept in the instant between the creation and the lock, the name is no
  // longer this file: another name is taken.
  struct stat a, b;
  if (flock(fd, LOCK_SH) != 0 || fstat(fd, &a) != 0 || stat(path, &b) != 0 || a.st_ino != b.st_ino ||
      a.st_dev != b.st_dev) {
    close(fd);
    if (clash) *clash = 1;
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

int GateFsReplaceOpen(FILE*, const char*) { return 0; }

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

intptr_t GateFsHold(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_SH) != 0) {
    close(fd);
    return 0;
  }
  return (intptr_t)fd + 1;  // 0 is no hold
}

void GateFsRelease(intptr_t hold) {
  if (hold > 0) close((int)(hold - 1));
}

namespace {

// fd, open as path, is a plain file of one name that path names itself.
bool PlainByName(int fd, const char* path) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && S_ISREG(a.st_mode) && a.st_nlink == 1 && lstat(path, &b) == 0 && a.st_ino == b.st_ino &&
         a.st_dev == b.st_dev;
}

}  // namespace

int GateFsRemoveOwn(const char* path) {
  if (!path || !*path) return 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  int done = PlainByName(fd, path) && unlink(path) == 0;
  close(fd);
  return done;
}

int GateFsRemoveStale(const char* folder, const char* prefix, const char* suffix) {
  DIR* d = opendir(folder && *folder ? folder : ".");
  if (!d) return 0;
  size_t np = strlen(prefix), ns = strlen(suffix);
  int removed = 0;
  while (struct dirent* e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (n < np + ns || strncmp(e->d_name, prefix, np) != 0 || strcmp(e->d_name + n - ns, suffix) != 0) continue;
    std::string path = std::string(folder && *folder ? folder : ".") + "/" + e->d_name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Nobody holds it, and the name is still this file.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && PlainByName(fd, path.c_str()) && unlink(path.c_str()) == 0) ++removed;
    close(fd);
  }
  closedir(d);
  return removed;
}

// The lock is the whole lock of the file's descriptor (a scratch file's
// holds are shared ones, and a scratch put in place is held a moment more):
// taken, the name must still be that file, not one put in its place since.
int GateFsLock(const char* path, intptr_t* lock) {
  *lock = 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? GATEFS_LOCK_MISSING : GATEFS_LOCK_FAILED;
  struct stat a, b;
  if (fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) {
    close(fd);
    return GATEFS_LOCK_FAILED;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return GATEFS_LOCK_BUSY;
  }
  if (stat(path, &b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
    close(fd);
    return GATEFS_LOCK_BUSY;  // replaced meanwhile: the next try takes the new one
  }
  *lock = (intptr_t)fd + 1;
  return GATEFS_LOCK_HELD;
}

void GateFsUnlock(intptr_t lock) {
  if (lock > 0) close((int)(lock - 1));
}

int GateFsPlaceNew(const char* from, const char* to, int* clash) {
  *clash = 0;
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS) {
    *clash = errno == EEXIST;
    return 0;
  }
  // A file system that can't rename so: a second name, then the first goes.
  if (link(from, to) == 0) {
    unlink(from);
    return 1;
  }
  *clash = errno == EEXIST;
  return 0;
}

void GateFsWait(unsigned ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

#endif
