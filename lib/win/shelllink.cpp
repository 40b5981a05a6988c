/*
 * Reads one folder path from the current user's Explorer "Shell Folders" registry key, and writes
 * a shortcut file through the COM shell link object. ShellFolderRead opens six nested keys, one
 * per name, and matches each level and the value name without regard to case. Each opened key is
 * held by a KeyHolder, so every return closes them. ShellLinkWrite starts COM, creates the link,
 * sets its target, description and working folder, and saves it through IPersistFile, telling the
 * optional callback which step failed.
 */
#include "shelllink.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

#include "satutil.h"

namespace {

// Closes its key when destroyed, so an early return from the key walk leaves no key open.
struct KeyHolder {
  HKEY k = nullptr;
  ~KeyHolder() {
    if (k) RegCloseKey(k);
  }
};

// The sub-key of key named name in any case, found by enumeration (the keys'
// own spelling may differ), opened for reading.
HKEY OpenByName(HKEY key, const char* name) {
  char found[129];
  for (DWORD i = 0;; ++i) {
    LONG r = RegEnumKeyA(key, i, found, sizeof found);
    if (r == ERROR_NO_MORE_ITEMS) return nullptr;
    if (r == ERROR_MORE_DATA) continue;  // longer than any name asked for
    if (r != ERROR_SUCCESS) return nullptr;
    if (SatStricmp(found, name) != 0) continue;
    HKEY sub = nullptr;
    return RegOpenKeyExA(key, found, 0, KEY_READ, &sub) == ERROR_SUCCESS ? sub : nullptr;
  }
}

// Reports step only when a callback was given.
void Said(void (*fail)(int), int step) {
  if (fail) fail(step);
}

}  // namespace

int ShellFolderRead(const char* valueName, char* out, size_t size, size_t dataMax) {
  static const char* const kPath[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"};
  if (!out || size == 0) return 0;
  out[0] = 0;
  // Caps dataMax so the query never writes past data, which keeps one byte beyond MAX_PATH for the
  // terminator.
  if (dataMax > MAX_PATH) dataMax = MAX_PATH;
  KeyHolder keys[6];
  HKEY key = HKEY_CURRENT_USER;
  for (int i = 0; i < 6; ++i) {
    keys[i].k = OpenByName(key, kPath[i]);
    if (!keys[i].k) return 0;
    key = keys[i].k;
  }
  char value[260];
  for (DWORD i = 0;; ++i) {
    DWORD n = sizeof value;
    LONG r = RegEnumValueA(key, i, value, &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) return 0;
    // A value name too long for the 260-byte buffer cannot be the one asked for, so it is skipped.
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) return 0;
    if (SatStricmp(value, valueName) != 0) continue;
    // A value longer than dataMax counts as missing.
    char data[MAX_PATH + 1];
    DWORD type = 0, len = (DWORD)dataMax;
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &len) != ERROR_SUCCESS) return 0;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return 0;
    // Registry text need not be terminated; with len 30 the terminator goes at data[30], and never
    // past dataMax.
    data[len < dataMax ? len : dataMax] = 0;
    // An empty path, or one that would not fit out with its terminator, counts as missing.
    if (!data[0] || strlen(data) >= size) return 0;
    memcpy(out, data, strlen(data) + 1);
    return 1;
  }
}

long ShellLinkWrite(const char* target, const char* link, const char* description, const char* workDir,
                    void (*fail)(int step)) {
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) {
    Said(fail, LINK_FAIL_COM);
    return static_cast<long>(hr);
  }
  IShellLinkA* sl = nullptr;
  hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&sl));
  if (FAILED(hr)) {
    Said(fail, LINK_FAIL_INSTANCE);
    CoUninitialize();
    return static_cast<long>(hr);
  }
  sl->SetPath(target);
  sl->SetDescription(description);
  sl->SetWorkingDirectory(workDir);
  IPersistFile* pf = nullptr;
  hr = sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf));
  if (FAILED(hr)) {
    Said(fail, LINK_FAIL_QUERY);
  } else {
    WCHAR wide[MAX_PATH];
    // A link name that fails to convert to wide text gives E_FAIL and is reported as the save
    // step.
    hr = MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH) ? pf->Save(wide, TRUE) : E_FAIL;
    if (FAILED(hr)) Said(fail, LINK_FAIL_SAVE);
    pf->Release();
  }
  sl->Release();
  CoUninitialize();
  // The result is that of the interface query or of the save, whichever came last.
  return static_cast<long>(hr);
}
