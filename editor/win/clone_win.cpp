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
#include "comdlg.h"
#include "host.h"
#include "satutil.h"
#include "shelllink.h"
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
  if (!ComDlgOpenFile(&ofn)) return;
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

}  // namespace

// A value of the current user's Shell Folders key: 1 with the text.
int ShellFolderGet(const char* valueName, char* out, size_t size) {
  return ShellFolderRead(valueName, out, size, MAX_PATH);
}

// The shortcut file link to target, with description and working folder:
// the COM result (each failure said).
long ShellLinkSave(const char* target, const char* link, const char* description, const char* workDir) {
  return ShellLinkWrite(target, link, description, workDir, [](int step) {
    static const char* const kSaid[] = {"Failed to Initialize COM System", "Failed at Create Instance",
                                        "Failed at Query Interface", "Failed at Save Shortcut"};
    WarningShow(kSaid[step]);
  });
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
