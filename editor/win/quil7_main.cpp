// The editor's program entry: start-up in a drawing folder, the drawing
// load, the message loop, and the shutdown that undoes the start-up.
#include <windows.h>
#include <commctrl.h>
#include <direct.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "canvasgdi.h"
#include "cmdengine.h"
#include "editorcmd.h"
#include "drawres.h"
#include "pending.h"
#include "printwin.h"
#include "mainsetup.h"
#include "linelist.h"
#include "msgbox.h"
#include "redraw.h"
#include "shellwin.h"
#include "store.h"
#include "swap.h"
#include "trace.h"
#include "view.h"

// Shared by the functions below: start-up fills its folders, screen metrics and switches, and
// MainShutdown and ResourcesFree read them back to undo the start-up.
ShellWinState Sw;
CmdEngineState EditorCmd;

namespace {

// Both RegisterClassA and CreateWindowExA in WinMain use this name, so the window is created from
// the class registered here.
const char kClassName[] = "QUIL7";

// The text that StartupDlgRun shows each time DrawingFolderLoop finds that the current folder is
// not a drawing folder.
const char kStartMessage[] =
    "The default folder does not exist or it does not contain a drawing.\nThe Quil Editor and its "
    "utilities must run in a Drawing Folder\n\n1. Browse to a Drawing Folder and click a TLC file to "
    "load that cell.\n2. Click OK to run in that Drawing Folder, or Cancel to exit\n\nTo create a new "
    "Drawing Folder add its name as a subfolder to the current folder and click New.";

// The names are relative, so the test applies to the current directory. The folder counts as a
// drawing folder as soon as any one of the three files opens for reading, and the search stops
// there.
int IsDrawingFolder() {
  static const char* const kNames[] = {"QUIL7.CRF", "CELLS7.DBD", "CELLS6.DBD"};
  for (const char* n : kNames) {
    FILE* f = fopen(n, "r");
    if (f) {
      fclose(f);
      return 1;
    }
  }
  return 0;
}

// The text metrics are those of the screen DC's current font. If the DC or the metrics call fails,
// lineHeight, charWidth and panelWidth keep their earlier values. The panel is 13 average
// characters wide, so a tmAveCharWidth of 7 gives 91 pixels.
void ScreenMetricsInit() {
  Sw.cxFull = GetSystemMetrics(SM_CXFULLSCREEN);
  Sw.cyFull = GetSystemMetrics(SM_CYFULLSCREEN);
  Sw.cxScreen = GetSystemMetrics(SM_CXSCREEN);
  Sw.cyScreen = GetSystemMetrics(SM_CYSCREEN);
  Sw.cyCaption = GetSystemMetrics(SM_CYCAPTION);
  Sw.cyMenu = GetSystemMetrics(SM_CYMENU);
  Sw.cxEdge = GetSystemMetrics(SM_CXEDGE);
  Sw.cyEdge = GetSystemMetrics(SM_CYEDGE);
  Sw.toolClass = ToolClassOfScreen(Sw.cxFull);
  HDC dc = GetDC(nullptr);
  TEXTMETRICA tm;
  if (dc && GetTextMetricsA(dc, &tm)) {
    Sw.lineHeight = tm.tmHeight;
    Sw.charWidth = tm.tmAveCharWidth;
    Sw.panelWidth = 13 * tm.tmAveCharWidth;
  }
  if (dc) ReleaseDC(nullptr, dc);
}

// GetVersionExA is deprecated, so its warning is silenced only around the call. If the call fails,
// the version text is a fixed phrase instead.
void VersionText() {
  OSVERSIONINFOA v = {};
  v.dwOSVersionInfoSize = sizeof v;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  BOOL ok = GetVersionExA(&v);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  if (!ok) {
    snprintf(Sw.winVersion, sizeof Sw.winVersion, "Unknown Windows Version");
    return;
  }
  SystemVersionText(Sw.winVersion, sizeof Sw.winVersion, v.dwPlatformId == VER_PLATFORM_WIN32_NT,
                    (int)v.dwMajorVersion, (int)v.dwMinorVersion, v.szCSDVersion);
}

// The program folder comes from the module's own file name: the first
// blank-separated word of the command line breaks on install paths with
// blanks.
void ProgramFolderFind() {
  // The buffer starts empty, so a failed GetModuleFileNameA gives an empty path rather than stray
  // bytes.
  char module[SHELL_PATH_SIZE] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  ModuleFolder(Sw.progFolder, sizeof Sw.progFolder, module);
  // The drive is taken only from a path that begins with a drive letter, such as
  // "D:\Tools\quil7.exe", which gives "D:". Any other path leaves progDrive as it was.
  if (module[0] && module[1] == ':') snprintf(Sw.progDrive, sizeof Sw.progDrive, "%c:", module[0]);
}

// The folder as the file system knows it, links followed, so that two
// editors reaching one drawing by different ways share one name; the path
// as given when it can't be resolved.
void FolderResolve(char* out, size_t size, const char* folder) {
  // The given path is written first, so every early return below leaves it in out.
  snprintf(out, size, "%s", folder);
  // With access 0 and FILE_FLAG_BACKUP_SEMANTICS, a directory can be opened just to ask for its
  // final name.
  HANDLE h = CreateFileA(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  char path[SHELL_PATH_SIZE];
  DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  // A result of 0 is a failure. A result as large as the buffer is the size that would have been
  // needed, so the name did not fit.
  if (n == 0 || n >= sizeof path) return;
  // The long-path prefix is not part of the folder's name.
  const char* p = strncmp(path, "\\\\?\\", 4) == 0 ? path + 4 : path;
  // For example, "\\?\C:\Work\Adder" becomes "C:\Work\Adder".
  snprintf(out, size, "%s", p);
}

// The name is built from the resolved folder. The mutex is created only once per process, owned
// from the start, and held until WinMain closes it, so later calls return the answer of the first.
int RunMutexCreate() {
  char name[64], folder[SHELL_PATH_SIZE];
  FolderResolve(folder, sizeof folder, Sw.drawFolder);
  RunMutexName(name, sizeof name, folder);
  if (Sw.runMutex) return Sw.mutexExisted;
  Sw.runMutex = CreateMutexA(nullptr, TRUE, name);
  // GetLastError has to be read right after CreateMutexA, before any other call can overwrite it.
  // ERROR_ALREADY_EXISTS means another process holds a mutex of this name. The handle is still
  // kept.
  Sw.mutexExisted = GetLastError() == ERROR_ALREADY_EXISTS;
  return Sw.mutexExisted;
}

// Returns 1 when this editor now owns the drawing. Owning it means the running flag is set and
// written to the drawing's setup at once.
int DrawingInUseCheck() {
  // A stale quilrunning= alone (an editor that did not close) does not
  // refuse; the mutex of this drawing tells whether an editor runs on it.
  if (RunMutexCreate() && SetupQuilRunning()) {
    MsgBoxShow(Sw.main, "You are Running More than One Instance of QUIL on the Same Drawing",
               "Same Drawing", MB_ICONHAND);
    return 0;
  }
  SetupQuilRunningSet(1);
  DrawingSetupWrite();
  return 1;
}

// The in-use check follows the setup read, so it tests the quilrunning value of this drawing. A
// missing CRF or setup file is replaced by a freshly written one, and only a failed write stops
// the load.
int DrawingLoad() {
  if (!DrawingCrfRead() && !DrawingCrfWriteEmpty()) {
    ErrorShow("Unable to Write QUIL7.CRF File ... Unknown Reason");
    return 0;
  }
  if (!DrawingSetupRead() && !DrawingSetupWrite()) {
    ErrorShow("Unable to Write QUIL7.USF File ... Unknown Reason");
    return 0;
  }
  if (!DrawingInUseCheck()) return 0;
  PrintSetupLimit();
  DrawingObjKindSet();
  DrawingTffRead();
  return 1;
}

// Returns 0 without doing anything when no temp folder was named, which happens when flashsave is
// off. _mkdir makes only the last level of a path, so the parent is made first and its result is
// ignored.
int TempFolderCreate() {
  if (!Sw.tempFolder[0]) return 0;
  _mkdir(Sw.tempParent);  // shared parent; may exist already
  char dir[SHELL_PATH_SIZE];
  DirNoSlash(dir, sizeof dir, Sw.tempFolder);
  if (_mkdir(dir) == 0) return 1;
  // A folder left by an earlier run under the same name is reused.
  if (errno == EEXIST) {
    WarningShow("Old Temp Folder Exists ... Files will be Overwritten");
    return 1;
  }
  // Without a temp folder of its own the editor keeps its files in the
  // drawing folder, as it does without flashsave=.
  WarningShow("Unable to Create Temp Folder ... Unknown Reason");
  // Clearing the name also makes TempFolderRemove skip the folder later.
  Sw.tempFolder[0] = '\0';
  return 0;
}

// The swap file is deleted first because _rmdir removes only empty folders. Only ENOTEMPTY warns
// and returns 0. Any other failure goes on to try the parent.
int TempFolderRemove() {
  if (!Sw.tempFolder[0]) return 1;
  SwapFileDelete();
  char dir[SHELL_PATH_SIZE];
  DirNoSlash(dir, sizeof dir, Sw.tempFolder);
  if (_rmdir(dir) != 0 && errno == ENOTEMPTY) {
    WarningShow("Temp Folder Not Empty\n\nDelete Files Manually");
    return 0;
  }
  _rmdir(Sw.tempParent);  // only when no other editor uses it
  return 1;
}

// The spare folder lies in the system's temp folder, named per editor like
// the temp folder, so that editors on read-only drawings keep apart.
void SpareFolderName() {
  char sys[SHELL_PATH_SIZE] = "";
  // GetTempPathA returns the needed size when the buffer is too small. In that case, and on
  // failure, the spare folder stays unnamed, and SpareFolderRemove then does nothing.
  DWORD n = GetTempPathA(sizeof sys, sys);
  if (n == 0 || n >= sizeof sys) return;
  char base[SHELL_PATH_SIZE];
  DirNoSlash(base, sizeof base, sys);
  TempFolderName(Sw.spareFolder, sizeof Sw.spareFolder, Sw.spareParent, sizeof Sw.spareParent, base,
                 (unsigned)GetCurrentProcessId());
  // The store gets the same name, so its swap file can be placed there.
  snprintf(Store.spareFolder, sizeof Store.spareFolder, "%s", Sw.spareFolder);
}

// Takes away what the spare folder got: only a swap file, made on demand.
void SpareFolderRemove() {
  if (!Sw.spareFolder[0]) return;
  SwapSpareDelete();
  char dir[SHELL_PATH_SIZE];
  DirNoSlash(dir, sizeof dir, Sw.spareFolder);
  _rmdir(dir);
  _rmdir(Sw.spareParent);  // only when no other editor uses it
}

// Only a window in its normal state records its rectangle. A maximized or minimized window sets
// screenmode to 0 and keeps the last normal rectangle, and the next start then shows the window
// maximized.
void WindowRectSave() {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(Sw.main, &wp)) return;
  if (wp.showCmd == SW_SHOWNORMAL) {
    RECT r;
    GetWindowRect(Sw.main, &r);
    MainSetup.screenleft = r.left;
    MainSetup.screentop = r.top;
    MainSetup.screenright = r.right;
    MainSetup.screenbottom = r.bottom;
    MainSetup.screenmode = 1;
  } else {
    MainSetup.screenmode = 0;
  }
}

// The shell's switches from the drawing's setup.
void SettingsPull() {
  // These settings come from the drawing's setup, read by DrawingLoad. They replace the few early
  // values that WinMain took before any drawing was known.
  Sw.wineMode = MainSetup.winemods;
  Sw.stdMsgBox = MainSetup.stdmsgbox;
  Sw.noTogDraw = MainSetup.notogdraw;
  Sw.lockFrame = MainSetup.lockframe;
  Sw.textToolbar = MainSetup.texttoolbar;
  Sw.cntrTools = MainSetup.cntrtools;
  Sw.leftCmdMenu = MainSetup.leftcmdmenu;
  Sw.screenMode = MainSetup.screenmode;
  Sw.flashSave = MainSetup.flashsave;
  Sw.autoOrganize = MainSetup.autoorganize;
  ViewFromSetup();
  ViewOfRank(0);
}

void Hints() {
  // At most one box is shown, and none is shown when both counts are above zero. For example, 0
  // cells and 3 layers gives "No Cells", and 0 cells and 0 layers gives "Empty Drawing".
  int cells = DrawingCellCount(), layers = DrawingLayerCount();
  if (cells == 0 && layers > 0)
    MsgBoxShow(Sw.main,
               "There are no cells but some layers are defined.\n\nUse the Import command to copy cells "
               "and their layers into this drawing from another similar drawing,\nor create new "
               "cells.\n\nAdd any additional layers with the Cnfg command Layers Editor. Set the check "
               "boxes in View and\nOpen to make the layers visible and editable.\n\nCreate cells with "
               "the Load command. Select a layer with the Layr command and a box, poly/path or\ncell "
               "object with the Obj command. Draw or insert objects using the Add command.\n\nFor more "
               "information read Quil7 Help.",
               "No Cells", MB_OK);
  else if (cells == 0)
    MsgBoxShow(Sw.main,
               "The drawing is empty. There are no cells and there are no layers defined.\n\nUse the "
               "Import command to copy cells and their layers into this drawing from another "
               "similar\ndrawing, or use the Cnfg command Layers Editor to define layers, and then "
               "create new cells.\n\nLayers should should appear in the View and Open commands. Set "
               "the check boxes in View\nand Open to make those layers visible and editable.\n\nCreate "
               "new cells with the Load command. Select a layer with the Layr command and a box,\npath "
               "or cell object with the Obj command. Draw or insert objects using the Add "
               "command.\n\nFor more information read Quil7 Help.",
               "Empty Drawing", MB_OK);
  else if (layers == 0)
    MsgBoxShow(Sw.main,
               "There are some cells but there are no layers defined. You will not be able to see the "
               "cells.\n\nUse the Import command to copy cells and their layers into this drawing from "
               "another similar\ndrawing, or use the Cnfg command Layers Editor to define "
               "layers.\n\nLayers should should appear in the View and Open commands.Set the check "
               "boxes in View\nand Open to make those layers visible and editable.\n\nFor more "
               "information read Quil7 Help.",
               "No Layers", MB_OK);
}

// The STARTUP loop: returns 0 when the user gave up.
int DrawingFolderLoop() {
  // The loop ends only when the current folder holds a drawing file. A dialog result of 0 gives
  // up, 1 is OK after browsing, and any other result is New.
  while (!IsDrawingFolder()) {
    char folder[256] = "", cell[256] = "";
    int r = StartupDlgRun(folder, sizeof folder, cell, sizeof cell, kStartMessage);
    if (r == 0) return 0;
    if (r == 1) {
      // An empty folder keeps the current directory. A failed change asks again.
      if (folder[0] && !SetCurrentDirectoryA(folder)) {
        ErrorShow("Unable to Change Folder ... Unknown Reason");
        continue;
      }
      char upper[SHELL_PATH_SIZE];
      // Only the cell part of the clicked file is kept, so the folder part gets a size of 0.
      ArgCellSplit(cell, upper, 0, Sw.cellToOpen, sizeof Sw.cellToOpen);
      (void)upper;
      // Continuing tests the loop condition again, which now ends the loop.
      if (IsDrawingFolder()) continue;
      char cur[SHELL_PATH_SIZE] = "", text[SHELL_PATH_SIZE + 200];
      GetCurrentDirectoryA(sizeof cur, cur);
      snprintf(text, sizeof text,
               "%s is not a Drawing Folder\n\nMake it into an EMPTY Drawing Folder ?\n\nCreate new "
               "cells or use Import to add cells from other drawings",
               cur);
      // Yes writes an empty CRF, which the loop test then finds. No, or a failed write, brings the
      // start dialog back.
      if (MsgBoxShow(Sw.main, text, "Drawing Folder ?", MB_YESNO) == IDYES) {
        if (DrawingCrfWriteEmpty())
          MsgBoxShow(Sw.main, "Empty Cell Reference File was Written\n\nFolder is now a Drawing Folder",
                     "New Drawing Folder", MB_OK);
        else
          ErrorShow("Unable to Write QUIL7.CRF File ... Unknown Reason");
      }
      continue;
    }
    // New: make the typed folder and enter it.
    if (_mkdir(folder) != 0) {
      if (errno == EEXIST) {
        ErrorShow("Folder already Exists");
        continue;
      }
      if (errno == ENOENT) {
        ErrorShow("Unable to Create Folder ... Unknown Reason");
        continue;
      }
    }
    if (!SetCurrentDirectoryA(folder)) {
      ErrorShow("Unable to Change Folder ... Unknown Reason");
      continue;
    }
  }
  return 1;
}

// Each handle is set to null after it is freed, so a later call finds nothing to free.
void ResourcesFree() {
  ToolBitmapsFree();
  if (Sw.markDc) DeleteDC(Sw.markDc);
  if (Sw.markBmp) DeleteObject(Sw.markBmp);
  Sw.markDc = nullptr;
  Sw.markBmp = nullptr;
  // The pen is only borrowed from DrawRes in WinMain, so it is cleared here and not deleted.
  // DrawResourcesFree frees it.
  Sw.dotPen = nullptr;  // one of the drawing resources
  DrawResourcesFree();
  GdiStyledListsFree();
}

}  // namespace

// shutdownDone stops a second run, such as a close that arrives during a modal wait. The return is
// 0 when the user keeps editing, and the flag is then reset so a later close runs shutdown again.
int MainShutdown() {
  if (Sw.shutdownDone) return 1;
  Sw.shutdownDone = 1;
  // An editor refused or stopped before it owned the drawing leaves the
  // drawing's files alone.
  if (Sw.started) {
    // The running flag, the window rectangle, the view and the cell name go into MainSetup first.
    // DrawingSetupWrite at the end then saves them all.
    SetupQuilRunningSet(0);
    WindowRectSave();
    ViewToRank(Cell.rank);
    snprintf(MainSetup.cellname, sizeof MainSetup.cellname, "%s", Cell.name);
    Sw.closing = 1;
    // When the session is ending (Sw.endSession), a 0 from the prompt does not stop the shutdown.
    if (!CellSavePrompt(1, Sw.endSession) && !Sw.endSession) {
      // The edit exists only in memory: the editor stays, still running.
      Sw.closing = 0;
      Sw.shutdownDone = 0;
      SetupQuilRunningSet(1);
      TitleShow(0);
      return 0;
    }
    if (Sw.autoOrganize) OrganizeUnattended();
    StoreFreeAll();
    BackupFilesDelete();
    TempFolderRemove();
    SpareFolderRemove();
    // The setup is written last, after everything above has changed MainSetup.
    DrawingSetupWrite();
    ShellTrace("shutdown");
  }
  // This runs whether or not the editor owned the drawing, so the system cursor always comes back.
  CursorShowSys(1);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // WM_QUIT ends the GetMessageA loop in WinMain with an exit code of 0.
  PostQuitMessage(0);
  return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  // The trace lines below give the time since this tick for each start-up stage.
  const DWORD startTick = GetTickCount();
  Sw.inst = instance;
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = 8;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  VersionText();
  ProgramFolderFind();

  ScreenMetricsInit();
  ViewReset();
  EditorHostInstall();
  EditorDefaultsSet(Sw.progFolder);
  // Only the window rectangle and frame switches are used before the window exists. SettingsPull
  // takes the rest once a drawing is loaded.
  MainSetupReadEarly();
  Sw.rect = {MainSetup.screenleft, MainSetup.screentop, MainSetup.screenright, MainSetup.screenbottom};
  Sw.screenMode = MainSetup.screenmode;
  Sw.lockFrame = MainSetup.lockframe;
  Sw.textToolbar = MainSetup.texttoolbar;
  Sw.wineMode = MainSetup.winemods;

  WinRect r = Sw.rect;
  // Keeps a saved rectangle that lies off or beyond the screen from placing the window out of
  // reach.
  WindowRectSanitize(&r, Sw.cxFull, Sw.cyFull, Sw.cyCaption);
  Sw.rect = r;

  WNDCLASSA wc = {};
  wc.style = 0x0B;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "QUIL1");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc) || !LineListRegister()) return MainWindowFailed(kProgramTitle);
  Sw.accel = LoadAcceleratorsA(instance, "QUILACC");

  char folder[SHELL_PATH_SIZE] = "";
  // A command line naming a folder changes to it before the window exists. A failure ends the run
  // with exit code 1 and no window.
  if (ArgCellSplit(cmdLine, folder, sizeof folder, Sw.cellToOpen, sizeof Sw.cellToOpen) && folder[0]) {
    // Whoever started the editor on that folder learns it did not open.
    if (!SetCurrentDirectoryA(folder)) {
      ErrorShow("Unable to Change Folder ... Unknown Reason");
      return 1;
    }
  }

  DWORD style = Sw.lockFrame ? 0x02CB0000 : 0x02CF0000;
  Sw.main = CreateWindowExA(WS_EX_CLIENTEDGE, kClassName, kProgramTitle, style, Sw.rect.left, Sw.rect.top,
                            Sw.rect.right - Sw.rect.left, Sw.rect.bottom - Sw.rect.top, nullptr, nullptr,
                            instance, nullptr);
  if (!Sw.main) return MainWindowFailed(kProgramTitle);
  // Called a second time now that Sw.main holds the window.
  EditorHostInstall();

  if (!DrawingFolderLoop()) {
    PostMessageA(Sw.main, WM_CLOSE, 0, 0);
    return 0;
  }
  // Taken after the loop, so drawFolder names the folder finally entered, and RunMutexCreate
  // resolves it.
  GetCurrentDirectoryA(sizeof Sw.drawFolder, Sw.drawFolder);

  ShellTrace("folder %lu ms", (unsigned long)(GetTickCount() - startTick));
  HWND logo = LogoShow();
  PauseShow(1000);
  // A close that arrived during a modal wait has ended the editor already.
  if (Sw.shutdownDone) return 0;

  if (!DrawingLoad()) {
    if (logo) DestroyWindow(logo);
    PostMessageA(Sw.main, WM_CLOSE, 0, 0);
    return 1;
  }
  // Set only once the drawing is owned, so MainShutdown writes the drawing's files only for an
  // editor that loaded them.
  Sw.started = 1;
  ShellTrace("loaded %lu ms", (unsigned long)(GetTickCount() - startTick));
  SettingsPull();
  // With no cell from the command line or the start dialog, the last cell saved in the setup
  // opens, upper-cased; for example, "adder" becomes "ADDER".
  if (!Sw.cellToOpen[0]) {
    snprintf(Sw.cellToOpen, sizeof Sw.cellToOpen, "%s", MainSetup.cellname);
    for (char* p = Sw.cellToOpen; *p; ++p) *p = (char)toupper((unsigned char)*p);
  }
  DrawingCrfCheckFiles();
  View.togs &= ~(0x8u | 0x200u);
  ToolWidthsMeasure();
  PanelHeightsMeasure();
  ShellTrace("measured %lu ms", (unsigned long)(GetTickCount() - startTick));
  char windows[SHELL_PATH_SIZE] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  SystemDriveOf(Sw.sysDrive, sizeof Sw.sysDrive, windows);
  // Without flashsave, tempFolder stays empty, and creating and removing it do nothing. The
  // process id in the name keeps concurrent editors apart.
  if (Sw.flashSave)
    TempFolderName(Sw.tempFolder, sizeof Sw.tempFolder, Sw.tempParent, sizeof Sw.tempParent, Sw.sysDrive,
                   (unsigned)GetCurrentProcessId());
  if (logo) DestroyWindow(logo);
  // A screenmode of 0, set by WindowRectSave for a window closed while not in its normal state,
  // opens the window maximized.
  ShowWindow(Sw.main, Sw.screenMode ? SW_SHOW : SW_MAXIMIZE);
  // A window shown at its saved size gets no WM_SIZE: lay it out here.
  if (!Sw.toolStrip) SendMessageA(Sw.main, WM_RELAYOUT, 0, 0);
  UpdateWindow(Sw.main);
  SetFocus(Sw.main);
  TogglePanelSync();
  TitleShow(0);

  ShellTrace("shown %lu ms", (unsigned long)(GetTickCount() - startTick));
  Hints();
  // Hints waits modally, so a close during it has already run MainShutdown.
  if (Sw.shutdownDone) {
    ResourcesFree();
    return 0;
  }
  TempFolderCreate();
  // This is empty when TempFolderCreate failed or flashsave is off.
  snprintf(Store.tempFolder, sizeof Store.tempFolder, "%s", Sw.tempFolder);
  SpareFolderName();
  // A cell that the drawing does not hold is dropped, so the load command finds no stale name.
  if (Sw.cellToOpen[0] && !DrawingCellExists(Sw.cellToOpen)) Sw.cellToOpen[0] = '\0';
  // The load command is posted, not sent, so it runs from the loop below after
  // DrawResourcesCreate.
  PostMessageA(Sw.main, WM_COMMAND, ID_LOAD, 0);

  DrawResourcesCreate(Sw.dc);
  Sw.dotPen = DrawRes.dotPen;
  ShellTrace("ready %s", Sw.drawFolder);
  ShellTrace("loop %lu ms", (unsigned long)(GetTickCount() - startTick));

  MSG msg;
  // GetMessageA returns 0 for WM_QUIT and -1 on error, and both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // A message that becomes an accelerator command is not dispatched again.
    if (Sw.accel && TranslateAcceleratorA(Sw.main, Sw.accel, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  ResourcesFree();
  if (Sw.runMutex) CloseHandle(Sw.runMutex);
  // The wParam of WM_QUIT is the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}
