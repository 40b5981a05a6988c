// The Win32 output gate file system calls (lib/gatefs.h). Built into
// quilcore itself when building for Windows (lib/CMakeLists.txt), so that
// every program, console ones too, has them.
#include "gatefs.h"

#include <windows.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Opens path for its information only (no access asked for; backup
// semantics open folders too), runs what on the handle and closes it.
// GATEFS_MISSING when it can't be opened and is not there.
template <typename What>
int OnHandle(const char* path, What what) {
  if (!path || !*path) return GATEFS_MISSING;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A name that is not there is told by the open itself: asking its
    // attributes again is, under Wine, another search of the whole folder
    // for the name in any case (a map file's target is such a name).
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return GATEFS_MISSING;
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return GATEFS_MISSING;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? GATEFS_FOLDER : GATEFS_FILE;  // there, identity unknown
  }
  int kind = GATEFS_OTHER;
  if (GetFileType(h) == FILE_TYPE_DISK) kind = what(h);
  CloseHandle(h);
  return kind;
}

int KindOf(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? GATEFS_FOLDER : GATEFS_FILE; }

int Identity(HANDLE h, GateFileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return GATEFS_OTHER;
  if (id) {
    id->volume = (uint64_t)info.dwVolumeSerialNumber + 1;  // never 0: 0 means not known
    id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    id->readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  return KindOf(info.dwFileAttributes);
}

// The file index of h into id (the volume left unknown) and kind; a file
// system that gives no index (0) is asked for both, as before.
int IndexOf(HANDLE h, GateFileId* id, int kind) {
  IO_STATUS_BLOCK io;
  FILE_INTERNAL_INFORMATION internal;
  if (NtQueryInformationFile(h, &io, &internal, sizeof internal, FileInternalInformation) != 0 ||
      internal.IndexNumber.QuadPart == 0)
    return Identity(h, id);
  id->volume = 0;
  id->index = (uint64_t)internal.IndexNumber.QuadPart;
  return kind;
}

}  // namespace

// The file index alone: the volume serial number is a request of its own
// (under Wine a round trip to the volume manager, most of a locate's time),
// had only when two files share an index (GateFsIdentity). A file system
// that gives no index (0) is asked for both, as before.
int GateFsKind(const char* path, GateFileId* id) {
  return OnHandle(path, [id](HANDLE h) -> int {
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return GATEFS_OTHER;
    if (!id) return KindOf(basic.FileAttributes);
    int kind = IndexOf(h, id, KindOf(basic.FileAttributes));
    id->readOnly = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return kind;
  });
}

// The handle is the one the file was written through: its descriptor is
// known to Wine already, so this asks the server nothing.
int GateFsKindOf(FILE* f, GateFileId* id) {
  if (!f) return GATEFS_MISSING;
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(f));
  if (h == INVALID_HANDLE_VALUE) return GATEFS_MISSING;
  GateFileId own;
  return IndexOf(h, id ? id : &own, GATEFS_FILE) == GATEFS_FILE ? GATEFS_FILE : GATEFS_MISSING;
}

int GateFsIdentity(const char* path, GateFileId* id) { return OnHandle(path, [id](HANDLE h) { return Identity(h, id); }); }

// The system keeps who has a file open by the file itself, whatever name
// and drive letter it was opened by: with a held open sharing reads and
// writes but not deleting, b can be opened to be deleted only when it is
// another file. b is tried alone first, so that a file held elsewhere is not
// taken for a.
int GateFsSameFile(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return -1;
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE hb = CreateFileA(b, DELETE, all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (hb == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(hb);
  HANDLE ha = CreateFileA(a, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (ha == INVALID_HANDLE_VALUE) return -1;
  hb = CreateFileA(b, DELETE, all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD e = GetLastError();
  CloseHandle(ha);
  if (hb != INVALID_HANDLE_VALUE) {
    CloseHandle(hb);
    return 0;
  }
  return e == ERROR_SHARING_VIOLATION ? 1 : -1;
}

// The handle may rename its file (GateFsReplaceOpen); sharing no writing
// nor deleting, it holds the file while open.
FILE* GateFsCreateNew(const char* path, int text, int* clash) {
  if (clash) *clash = 0;
  HANDLE h = CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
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

// Renamed through the handle the file was written by: no open of its own, no
// second handle to hold the scratch between the close and the rename (under
// Wine each a request to the server).
int GateFsReplaceOpen(FILE* f, const char* to) {
  if (!f || !to || !*to) return 0;
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(f));
  if (h == INVALID_HANDLE_VALUE) return 0;
  UINT cp = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  int n = MultiByteToWideChar(cp, 0, to, -1, nullptr, 0);
  if (n <= 0) return 0;
  std::wstring wide((size_t)n, L'\0');
  if (MultiByteToWideChar(cp, 0, to, -1, &wide[0], n) != n) return 0;
  DWORD m = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (!m) return 0;
  std::wstring full((size_t)m, L'\0');
  DWORD got = GetFullPathNameW(wide.c_str(), m, &full[0], nullptr);
  if (!got || got >= m) return 0;
  full.resize(got);
  // The system's own form of the name: \??\C:\... or \??\UNC\server\...
  std::wstring nt;
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
    return 0;  // already a system name or a device: left to the rename by name
  if (full.compare(0, 2, L"\\\\") == 0)
    nt = L"\\??\\UNC\\" + full.substr(2);
  else
    nt = L"\\??\\" + full;
  size_t bytes = nt.size() * sizeof(wchar_t);
  size_t size = sizeof(FILE_RENAME_INFO) + bytes;
  std::vector<ULONG_PTR> buf(size / sizeof(ULONG_PTR) + 1, 0);  // aligned for the record
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = (DWORD)bytes;
  memcpy(info->FileName, nt.data(), bytes);
  IO_STATUS_BLOCK io;
  return NtSetInformationFile(h, &io, info, (ULONG)size, FileRenameInformation) == 0;
}

int GateFsRemove(const char* path) { return DeleteFileA(path) != 0; }

void GateFsCopyRights(const char*, const char*) {}

int GateFsFullName(const char* path, char* out, size_t size) {
  if (!path || !size) return 0;
  DWORD n = GetFullPathNameA(path, (DWORD)size, out, nullptr);
  return n > 0 && n < size;
}

unsigned GateFsProcessNumber() { return (unsigned)GetCurrentProcessId(); }

// A scratch file is held by a handle that reads: a sweep's open that shares
// nothing fails while it is there. The hold shares deleting, so that the
// scratch can still be put in place or removed while it is held.
intptr_t GateFsHold(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? 0 : (intptr_t)h;
}

void GateFsRelease(intptr_t hold) {
  if (hold) CloseHandle((HANDLE)hold);
}

namespace {

// The system's own final name of the file or folder open as h (links and
// reparse points followed to their end, as Wine does for every open): ""
// when it can't be had.
std::wstring FinalName(HANDLE h) {
  DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (!n) return L"";
  std::wstring out((size_t)n, L'\0');
  DWORD got = GetFinalPathNameByHandleW(h, &out[0], n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (!got || got >= n) return L"";
  out.resize(got);
  return out;
}

// The final name of folder, with a separator at its end: "" when it can't
// be had.
std::wstring FolderFinal(const std::string& folder) {
  HANDLE h = CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return L"";
  std::wstring name = FinalName(h);
  CloseHandle(h);
  if (!name.empty() && name.back() != L'\\') name += L'\\';
  return name;
}

std::wstring Wide(const std::string& s) {
  UINT cp = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  int n = MultiByteToWideChar(cp, 0, s.c_str(), -1, nullptr, 0);
  if (n <= 0) return L"";
  std::wstring w((size_t)n, L'\0');
  if (MultiByteToWideChar(cp, 0, s.c_str(), -1, &w[0], n) != n) return L"";
  w.resize((size_t)n - 1);
  return w;
}

// Removes folder\leaf (folderFinal its folder's final name) when it is a
// plain file of that folder: not a folder nor a reparse point, a file of
// one name (a second name is some other file's content, never a file a
// program made and clears), and named where it is, not reached through a
// link -- Wine follows a link to its end in every open, and a removal by
// name removes the file the link leads to. Opened sharing share only
// (nothing: a file open nowhere else) and removed through that very open,
// so what was checked is what goes.
int RemovePlain(const std::string& folder, const std::string& leaf, const std::wstring& folderFinal, DWORD share) {
  if (folderFinal.empty() || leaf.empty()) return 0;
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += leaf;
  HANDLE h = CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  bool plain = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
               !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
               info.nNumberOfLinks == 1;
  if (plain) {
    std::wstring expect = folderFinal + Wide(leaf);
    std::wstring got = FinalName(h);
    plain = !got.empty() && CompareStringOrdinal(got.c_str(), (int)got.size(), expect.c_str(), (int)expect.size(),
                                                 TRUE) == CSTR_EQUAL;
  }
  if (plain) {
    FILE_DISPOSITION_INFO gone;
    gone.DeleteFile = TRUE;
    plain = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
  }
  CloseHandle(h);
  return plain ? 1 : 0;
}

// The folder part of path ("." for a bare name) and its leaf.
void Split(const char* path, std::string* folder, std::string* leaf) {
  std::string p = path ? path : "";
  size_t k = p.find_last_of("/\\");
  if (k == std::string::npos && p.size() >= 2 && p[1] == ':') k = 1;
  if (k == std::string::npos) {
    *folder = ".";
    *leaf = p;
  } else {
    *folder = p.substr(0, k + 1);
    *leaf = p.substr(k + 1);
    if (k == 1 && p[1] == ':') *folder += ".";
  }
}

}  // namespace

int GateFsRemoveOwn(const char* path) {
  std::string folder, leaf;
  Split(path, &folder, &leaf);
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return RemovePlain(folder, leaf, FolderFinal(folder), all);
}

int GateFsRemoveStale(const char* folder, const char* prefix, const char* suffix) {
  std::string dir = folder && *folder ? folder : ".";
  if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((dir + prefix + "*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t np = strlen(prefix), ns = strlen(suffix);
  int removed = 0;
  std::wstring folderName;  // the folder's final name, asked for at the first match
  bool asked = false;
  do {
    size_t n = strlen(fd.cFileName);
    if ((fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || n < np + ns ||
        _strnicmp(fd.cFileName, prefix, np) != 0 || _stricmp(fd.cFileName + n - ns, suffix) != 0)
      continue;
    if (!asked) {
      folderName = FolderFinal(dir);
      asked = true;
    }
    // Opened sharing nothing, it is open nowhere else: a killed run's.
    removed += RemovePlain(dir, fd.cFileName, folderName, 0);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  return removed;
}

// The lock is a named mutex of the session, not the file: a file open in
// any process can't be replaced under Wine, the holder's own commit
// included. It is named after the file's final folder name and its name in
// upper case (hashed: a mutex name has no backslash), so that every spelling
// of the folder meets the same lock.
int GateFsLock(const char* path, intptr_t* lock) {
  *lock = 0;
  std::string folder, leaf;
  Split(path, &folder, &leaf);
  std::wstring name = FolderFinal(folder);
  if (name.empty())
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? GATEFS_LOCK_MISSING : GATEFS_LOCK_FAILED;
  name += Wide(leaf);
  CharUpperBuffW(&name[0], (DWORD)name.size());
  uint64_t h = 1469598103934665603ull;
  for (wchar_t c : name) {
    h ^= (uint64_t)c;
    h *= 1099511628211ull;
  }
  wchar_t mutexName[64];
  swprintf(mutexName, 64, L"Local\\quil7-append-%016llx", (unsigned long long)h);
  HANDLE m = CreateMutexW(nullptr, FALSE, mutexName);
  if (!m) return GATEFS_LOCK_FAILED;
  DWORD got = WaitForSingleObject(m, 0);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {  // abandoned: its holder ended, it is ours
    CloseHandle(m);
    return got == WAIT_TIMEOUT ? GATEFS_LOCK_BUSY : GATEFS_LOCK_FAILED;
  }
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
    DWORD e = GetLastError();
    ReleaseMutex(m);
    CloseHandle(m);
    if (a != INVALID_FILE_ATTRIBUTES) return GATEFS_LOCK_FAILED;
    return e == ERROR_FILE_NOT_FOUND ? GATEFS_LOCK_MISSING : GATEFS_LOCK_FAILED;
  }
  *lock = (intptr_t)m;
  return GATEFS_LOCK_HELD;
}

void GateFsUnlock(intptr_t lock) {
  if (!lock) return;
  ReleaseMutex((HANDLE)lock);
  CloseHandle((HANDLE)lock);
}

int GateFsPlaceNew(const char* from, const char* to, int* clash) {
  *clash = 0;
  if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH)) return 1;
  DWORD e = GetLastError();
  *clash = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS;
  return 0;
}

void GateFsWait(unsigned ms) { Sleep(ms); }
