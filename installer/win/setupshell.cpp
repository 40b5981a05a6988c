// The installer's shell side: the user's shell folders read from the
// registry, shell links made through COM, and help files copied.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

#include "satutil.h"
#include "shelllink.h"
#include "setup.h"

namespace {

// The caption of Fail's two boxes.
const char kCaption[] = "QUIL Installer";

// Shows the progress line, pauses, makes the link's folder and the link.
int MakeLink(const char* shellName, const char* line, const char* folderTail, const char* linkName,
             const char* target, const char* description, const char* workDir) {
  SetupProgressLine(line);
  // A positive ms: this pause shows the line and does not test Escape.
  SetupPause(500);
  // 128 bytes and the terminating zero, matching SetupShellFolder's limit.
  char shell[129];
  if (!SetupShellFolder(shellName, shell, sizeof shell)) {
    // Code 4: the named shell folder is missing, or its value is longer than 128 bytes.
    SetupError(4);
    return 4;
  }
  char folder[300], link[300];
  if (folderTail) {
    if (!SatFormat(folder, sizeof folder, "%s\\%s", shell, folderTail)) {
      SetupError(3);
      return 3;
    }
    // The result is not checked: the link write that follows is what reports.
    SatMkdir(folder);
  } else {
    // With no tail the link goes straight into the shell folder, as for Desktop.
    snprintf(folder, sizeof folder, "%s", shell);
  }
  if (!SatFormat(link, sizeof link, "%s\\%s.lnk", folder, linkName)) {
    SetupError(3);
    return 3;
  }
  // A negative COM result from SetupShortcut fails with code 3.
  if (SetupShortcut(target, link, description, workDir) < 0) {
    SetupError(3);
    return 3;
  }
  return 1;
}

// Two boxes in turn: the failing step, then the general failure.
void Fail(const char* what) {
  MessageBoxA(nullptr, what, kCaption, MB_OK);
  MessageBoxA(nullptr, "Failed to create shortcut", kCaption, MB_OK);
}

}  // namespace

// Up to 128 bytes of data; a longer value counts as missing.
int SetupShellFolder(const char* name, char* out, size_t size) { return ShellFolderRead(name, out, size, 128); }

long SetupShortcut(const char* target, const char* link, const char* description, const char* workDir) {
  // The lambda turns the failing step's index into the text for Fail; the COM result goes back to
  // MakeLink.
  return ShellLinkWrite(target, link, description, workDir, [](int step) {
    static const char* const kSaid[] = {"Failed to initialize COM system", "Failed at create instance",
                                        "Failed at query interface", "Failed at save shortcut"};
    Fail(kSaid[step]);
  });
}

int SetupStartMenuItem(const char* base) {
  char line[200], target[64], work[64];
  snprintf(line, sizeof line, "Creating %s Start Menu Item", base);
  snprintf(target, sizeof target, "%s\\Quil7.exe", Setup.quilPath);
  snprintf(work, sizeof work, "%s\\%s", Setup.quilPath, base);
  // Start Menu\Programs\Quil 7\<base>.lnk runs Quil7.exe in Quil7\<base>.
  return MakeLink("Start Menu", line, "Programs\\Quil 7", base, target, "QUIL 7 Drawing", work);
}

int SetupDesktopIcon(const char* base) {
  char line[200], target[64], work[64];
  snprintf(line, sizeof line, "Creating %s Desktop Icon", base);
  snprintf(target, sizeof target, "%s\\Quil7.exe", Setup.quilPath);
  snprintf(work, sizeof work, "%s\\%s", Setup.quilPath, base);
  // A Desktop link to Quil7.exe starting in Quil7\<base>.
  return MakeLink("Desktop", line, nullptr, base, target, "QUIL 7 Drawing", work);
}

int SetupFolderIcon(const char* folder, const char* title) {
  char line[200], target[64];
  snprintf(line, sizeof line, "Creating %s Desktop Icon", title);
  snprintf(target, sizeof target, "%s\\Quil7.exe", Setup.quilPath);
  // The link is named by the title and starts Quil7.exe in the new folder.
  return MakeLink("Desktop", line, nullptr, title, target, "QUIL 7 Drawing", folder);
}

int SetupHelpIcon() {
  char target[64];
  snprintf(target, sizeof target, "%s\\Helprun7.exe", Setup.quilPath);
  // Helprun7.exe in Quil7, linked from the Desktop.
  return MakeLink("Desktop", "Creating Desktop Help Icon", nullptr, "QUIL 7 Help", target, "QUIL 7 Help",
                  Setup.quilPath);
}

int SetupHelpMenuItem() {
  char target[64];
  snprintf(target, sizeof target, "%s\\Helprun7.exe", Setup.quilPath);
  // The help's Start Menu item goes in the same Programs\Quil 7 folder as the drawings.
  return MakeLink("Start Menu", "Creating Help Start Menu Item", "Programs\\Quil 7", "QUIL 7 Help", target,
                  "QUIL 7 Help", Setup.quilPath);
}

void SetupCopyHelp(const char* folder) {
  char pattern[300];
  // A pattern that won't fit copies nothing.
  if (!SatFormat(pattern, sizeof pattern, "%s\\*.chm", folder)) return;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char from[600], to[300];
    if (!SatFormat(from, sizeof from, "%s\\%s", folder, fd.cFileName) ||
        !SatFormat(to, sizeof to, "%s\\%s", Setup.helpPath, fd.cFileName))
      continue;
    if (SatStricmp(fd.cFileName, "Addonindex.chm") == 0) {
      // The add-on index is the user's to extend: only a newer one replaces it.
      WIN32_FILE_ATTRIBUTE_DATA dst;
      // CompareFileTime above 0 means the copy already in Help was written later than this one; an
      // equal or older time, or no copy yet, copies.
      if (GetFileAttributesExA(to, GetFileExInfoStandard, &dst) &&
          CompareFileTime(&dst.ftLastWriteTime, &fd.ftLastWriteTime) > 0)
        continue;
    }
    // The copy's result is not checked.
    SatCopyFile(from, to);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}
