#include "comdlg.h"

#include <cstdio>

namespace {

struct ComDlgState {
  HMODULE lib = nullptr;
  int tried = 0;
};
ComDlgState ComDlg;

// The library from the system folder alone: a drawing folder or the
// program's own folder holding a file of that name must not stand in.
FARPROC Entry(const char* name) {
  if (!ComDlg.tried) {
    ComDlg.tried = 1;
    char path[MAX_PATH + 16];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      snprintf(path + n, sizeof path - n, "\\comdlg32.dll");
      ComDlg.lib = LoadLibraryA(path);
    }
    // Said once; the dialog then does nothing, as a cancelled one.
    if (!ComDlg.lib)
      MessageBoxA(nullptr, "Unable to Load the Common Dialogs (comdlg32.dll)", "Error ...", MB_OK | MB_ICONERROR);
  }
  return ComDlg.lib ? GetProcAddress(ComDlg.lib, name) : nullptr;
}

}  // namespace

BOOL ComDlgOpenFile(OPENFILENAMEA* ofn) {
  using Fn = BOOL(WINAPI*)(OPENFILENAMEA*);
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry("GetOpenFileNameA")));
  return fn ? fn(ofn) : FALSE;
}

BOOL ComDlgPrint(PRINTDLGA* pd) {
  using Fn = BOOL(WINAPI*)(PRINTDLGA*);
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry("PrintDlgA")));
  return fn ? fn(pd) : FALSE;
}
