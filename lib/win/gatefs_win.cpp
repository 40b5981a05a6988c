// The Win32 output gate file system calls (lib/gatefs.h). Built into
// quilcore itself when building for Windows (lib/CMakeLists.txt), so that
// every program, console ones too, has them.
#include "gatefs.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

int GateFsKind(const char* path, GateFileId* id) {
  if (!path || !*path) return GATEFS_MISSING;
  // No access asked for: only the file's information is read. Backup
  // semantics open folders too.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return GATEFS_MISSING;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? GATEFS_FOLDER : GATEFS_FILE;  // there, identity unknown
  }
  int kind = GATEFS_OTHER;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? GATEFS_FOLDER : GATEFS_FILE;
    if (id) {
      id->volume = (uint64_t)info.dwVolumeSerialNumber + 1;  // never 0: 0 means unknown
      id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    }
  }
  CloseHandle(h);
  return kind;
}

FILE* GateFsCreateNew(const char* path, int text, int* clash) {
  if (clash) *clash = 0;
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (clash) *clash = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    return nullptr;
  }
  int fd = _open_osfhandle((intptr_t)h, (text ? _O_TEXT : _O_BINARY) | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileA(path);
    return nullptr;
  }
  FILE* f = _fdopen(fd, text ? "wt" : "wb");
  if (!f) {
    _close(fd);
    DeleteFileA(path);
  }
  return f;
}

int GateFsReplace(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int GateFsRemove(const char* path) { return DeleteFileA(path) != 0; }

void GateFsCopyRights(const char*, const char*) {}

int GateFsFullName(const char* path, char* out, size_t size) {
  if (!path || !size) return 0;
  DWORD n = GetFullPathNameA(path, (DWORD)size, out, nullptr);
  return n > 0 && n < size;
}

unsigned GateFsProcessNumber() { return (unsigned)GetCurrentProcessId(); }
