// Clone in the editor's window: the CLONE dialog, and the desktop shortcut
// (the user's desktop folder from the registry, the link made by the shell
// link object).
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

#include "clone.h"
#include "host.h"
#include "satutil.h"
#include "shellwin.h"

namespace {

struct CloneDlgData {
  char folder[MAX_PATH];
  char title[MAX_PATH];
  int allSetups;
};

void IconFieldsEnable(HWND h) {
  BOOL on = IsDlgButtonChecked(h, 1704) == BST_CHECKED;
  EnableWindow(GetDlgItem(h, 1705), on);
  EnableWindow(GetDlgItem(h, 1706), on);
}

// Browse: a file chooser whose chosen file's folder is taken.
void CloneBrowse(HWND h) {
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = h;
  ofn.lpstrFilter = "All Files and Folders\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Available Folders ... Click Open to return Folder";
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOVALIDATE | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameA(&ofn)) return;
  if (char* slash = strrchr(file, '\\')) *slash = 0;
  SetDlgItemTextA(h, 1701, file);
}

INT_PTR CALLBACK CloneDlgProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  CloneDlgData* d = reinterpret_cast<CloneDlgData*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(h, DWLP_USER, l);
      IconFieldsEnable(h);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case 1702:
          CloneBrowse(h);
          return TRUE;
        case 1704:
          IconFieldsEnable(h);
          return TRUE;
        case IDOK: {
          GetDlgItemTextA(h, 1701, d->folder, sizeof d->folder);
          d->title[0] = 0;
          if (IsDlgButtonChecked(h, 1704) == BST_CHECKED) {
            GetDlgItemTextA(h, 1706, d->title, sizeof d->title);
            if (!d->title[0]) {
              HostMsgBox("No Icon Title", "Clone", HOST_CAP_OWN, HOST_OK);
              return TRUE;
            }
          }
          d->allSetups = IsDlgButtonChecked(h, 1703) == BST_CHECKED;
          EndDialog(h, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(h, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

struct KeyHolder {
  HKEY k = nullptr;
  ~KeyHolder() {
    if (k) RegCloseKey(k);
  }
};

// The sub-key of key named name in any case (found by enumeration), opened
// for reading.
HKEY OpenByName(HKEY key, const char* name) {
  char found[129];
  for (DWORD i = 0;; ++i) {
    LONG r = RegEnumKeyA(key, i, found, sizeof found);
    if (r == ERROR_NO_MORE_ITEMS) return nullptr;
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) return nullptr;
    if (SatStricmp(found, name) != 0) continue;
    HKEY sub = nullptr;
    return RegOpenKeyExA(key, found, 0, KEY_READ, &sub) == ERROR_SUCCESS ? sub : nullptr;
  }
}

}  // namespace

// A value of the current user's Shell Folders key: 1 with the text.
int ShellFolderGet(const char* valueName, char* out, size_t size) {
  static const char* const kPath[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"};
  out[0] = 0;
  KeyHolder keys[6];
  HKEY key = HKEY_CURRENT_USER;
  for (int i = 0; i < 6; ++i) {
    keys[i].k = OpenByName(key, kPath[i]);
    if (!keys[i].k) return 0;
    key = keys[i].k;
  }
  char name[129];
  for (DWORD i = 0;; ++i) {
    DWORD n = sizeof name;
    LONG r = RegEnumValueA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) return 0;
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) return 0;
    if (SatStricmp(name, valueName) != 0) continue;
    char data[MAX_PATH + 1];
    DWORD type = 0, len = MAX_PATH;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &len) != ERROR_SUCCESS) return 0;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return 0;
    data[len < MAX_PATH ? len : MAX_PATH] = 0;
    return data[0] && SatFormat(out, size, "%s", data);
  }
}

// The shortcut file link to target, with description and working folder:
// the COM result (each failure said).
long ShellLinkSave(const char* target, const char* link, const char* description, const char* workDir) {
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) {
    WarningShow("Failed to Initialize COM System");
    return static_cast<long>(hr);
  }
  IShellLinkA* sl = nullptr;
  hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&sl));
  if (FAILED(hr)) {
    WarningShow("Failed at Create Instance");
    CoUninitialize();
    return static_cast<long>(hr);
  }
  sl->SetPath(target);
  sl->SetDescription(description);
  sl->SetWorkingDirectory(workDir);
  IPersistFile* pf = nullptr;
  hr = sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf));
  if (FAILED(hr)) {
    WarningShow("Failed at Query Interface");
  } else {
    WCHAR wide[MAX_PATH];
    hr = MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH) ? pf->Save(wide, TRUE) : E_FAIL;
    if (FAILED(hr)) WarningShow("Failed at Save Shortcut");
    pf->Release();
  }
  sl->Release();
  CoUninitialize();
  return static_cast<long>(hr);
}

// "<desktop>\<title>.lnk" starting the installed editor in folder.
void DesktopShortcutMake(const char* title, const char* folder) {
  char desktop[MAX_PATH], link[MAX_PATH * 2], target[64];
  if (!ShellFolderGet("Desktop", desktop, sizeof desktop)) {
    WarningShow("Registry Desktop Value Not Found");
    WarningShow("Create Desktop Icon Failed");
    return;
  }
  snprintf(target, sizeof target, "%s\\%s", Sw.progDrive, "Quil7\\Quil7.exe");
  if (!SatFormat(link, sizeof link, "%s\\%s.lnk", desktop, title) ||
      FAILED(static_cast<HRESULT>(ShellLinkSave(target, link, "QUIL Drawing", folder)))) {
    WarningShow("Failed to Create Shortcut");
    WarningShow("Create Desktop Icon Failed");
  }
}

// The CLONE dialog, then the clone: 1 done, 0 not.
int CloneRun(HWND owner) {
  if (Sw.wineMode) {
    CloneParams p = {"", 0, "", 1, nullptr};
    return SysClone(p);
  }
  CloneDlgData d = {};
  if (DialogBoxParamA(Sw.inst, "CLONE", owner, CloneDlgProc, reinterpret_cast<LPARAM>(&d)) != 1) return 0;
  CloneParams p = {d.folder, d.allSetups, d.title, 0, DesktopShortcutMake};
  return SysClone(p);
}
