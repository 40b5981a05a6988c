// SETUP.EXE: installs the system from the archive it carries. A hidden main
// window drives the dialogs through two private messages: WM_USER+1 installs
// the system (drive, folders, archive, program files, help and its
// shortcuts), WM_USER+2 the zips the user picks (drawings, help pages).
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "comdlg.h"
#include "host.h"
#include "linelist.h"
#include "msgbox.h"
#include "outgate.h"
#include "pacedlist.h"
#include "satutil.h"
#include "setup.h"
#include "setupcore.h"
#include "setupres.h"
#include "textfile.h"
#include "version.h"
#include "zipextract.h"

// The one state both this file and setupshell.cpp work on: the paths SetupSetDrive derives, the
// progress dialog, the carried archive, the zip list, the run's flags and the exit status.
SetupState Setup;

namespace {

// Both are posted, never sent, so each step runs from the message loop after the handler before it
// has returned; SetupZips reposts WM_SETUP_ZIPS after every batch, and its Back button posts
// WM_SETUP_SYSTEM to start again at the drive dialog.
const UINT WM_SETUP_SYSTEM = WM_USER + 1;
const UINT WM_SETUP_ZIPS = WM_USER + 2;
// The name the carried archive is written under in the Zips folder, and the zip SetupSystem then
// expands into Quil7.
const char kSetupZip[] = "Quil_setup.zip";

// ---- host seam: plain boxes, the Escape key, the PAUSE dialog -------------

int SetupMsgBox(const char* text, const char* caption, int kind, int type) {
  SetupDisplayWhole();  // what stands behind a message is whole
  // Only HOST_CAP_OWN boxes carry the given caption; the others pass null, so Windows shows its
  // default title. The box has no owner window.
  return MessageBoxA(nullptr, text, kind == HOST_CAP_OWN ? caption : nullptr, (UINT)type);
}
void SetupStatus(const char* text) { SetupProgressLine(text); }
// The byte counts the walk reports are not shown: the file list and its count carry the progress.
void SetupProgress(long, long) {}
int SetupAbortPoll() {
  // Escape counts when a pause has already kept it in escPending or when the key is down now;
  // clearing escPending makes one kept press answer one poll only.
  int esc = Setup.escPending || (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
  Setup.escPending = 0;
  return esc;
}
// The pause after every file is there only so that the progress dialog
// repaints: the messages go through at most once in 50 ms and nothing
// sleeps, where a wait per file made a thousand files cost 100 s.
void CountShow();
void SetupHostPause(int) {
  // The ms asked for is not used: the pace clock started by DisplayOpen decides how long the wait
  // is. A true result from the wait is kept for SetupAbortPoll only while the progress dialog
  // takes Escape.
  if (RunRepaintWait(Setup.pace) && Setup.escapeForm) Setup.escPending = 1;
  CountShow();
}
// The order must match HostOps: box, status, progress, abort poll, pause. WinMain installs it with
// HostSet before any walk runs.
const HostOps kSetupHost = {SetupMsgBox, SetupStatus, SetupProgress, SetupAbortPoll, SetupHostPause};

// No caption and no owner: Windows' default title, one OK button.
void Plain(const char* text) { MessageBoxA(nullptr, text, nullptr, MB_OK); }

void PlainPath(const char* fmt, const char* path) {
  char text[400];
  // fmt must hold exactly one %s; a text longer than 399 bytes is cut by snprintf.
  snprintf(text, sizeof text, fmt, path);
  Plain(text);
}

// ---- the ZIP walk's seams ------------------------------------------------

int SetupSetTime(const char* path, unsigned dosDate, unsigned dosTime) {
  FILETIME local, ft;
  // The zip holds local DOS time; it becomes local FILETIME and then UTC, and a conversion failure
  // returns 0, which the walk reports as a file whose date and time could not be reset.
  if (!DosDateTimeToFileTime((WORD)dosDate, (WORD)dosTime, &local) || !LocalFileTimeToFileTime(&local, &ft)) return 0;
  // Share mode 0 opens the file exclusively; a file still open elsewhere fails here and gives 0.
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  // Creation, last access and last write all get the member's one time.
  BOOL ok = SetFileTime(h, &ft, &ft, &ft);
  CloseHandle(h);
  return ok ? 1 : 0;
}

// ---- the progress dialog -------------------------------------------------

INT_PTR CALLBACK DisplayProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  // The modeless progress dialog does nothing of its own: SetupListAdd, SetupProgressLine and
  // CountShow fill it from outside.
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Escape reaches the walk through the key state, not here.
      return LOWORD(wParam) == IDCANCEL;
    default:
      (void)dlg;
      return FALSE;
  }
}

void DisplayOpen(int escapeForm) {
  // The pace clock restarts with every run, so the first repaint wait of a new run is measured
  // from here.
  Setup.pace = RunPaceClock();
  // A dialog still open from before is reused; when creation fails Setup.display stays null and
  // every display helper does nothing.
  if (!Setup.display) Setup.display = CreateDialogA(Setup.inst, "DISPLAY", Setup.main, DisplayProc);
  Setup.escapeForm = escapeForm;
  // A press kept from an earlier run must not abort this one.
  Setup.escPending = 0;
  if (Setup.display) {
    // The group title tells the user whether Escape works in this run: only the zip installation
    // opens with escapeForm 1.
    SetDlgItemTextA(Setup.display, IDC_D_GROUP, escapeForm ? "Files Installed   ESC=Abort" : "Files Installed");
    ShowWindow(Setup.display, SW_SHOW);
  }
}

void DisplayClose() {
  if (Setup.display) {
    // The run's end shows whole, however its last lines were held.
    SetupDisplayWhole();
    UpdateWindow(Setup.display);
  }
  // WM_CLOSE and then WM_DESTROY both call this; the second call finds no dialog and only clears
  // the fields.
  if (Setup.display) DestroyWindow(Setup.display);
  Setup.display = nullptr;
  // Cleared so that later pauses no longer keep Escape in escPending.
  Setup.escapeForm = 0;
}

// ---- SETUP1 ---------------------------------------------------------------

INT_PTR CALLBACK FolderDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

void ReadDrive(HWND dlg) {
  char text[64];
  // An empty field keeps the drive already set: c: from WinMain, or the one typed before Back.
  GetDlgItemTextA(dlg, IDC_S1_DRIVE, text, sizeof text);
  // Whatever is typed first is the drive; a wrong one is caught when its
  // free space is asked.
  if (text[0]) SetupSetDrive(text[0]);
}

INT_PTR CALLBACK DriveDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowTextA(dlg, Setup.caption);
      char text[1200];
      snprintf(text, sizeof text,
               "Installing on %s.\n\nSetup makes the %s folder on the drive below and expands the system into it; "
               "its archives are kept in %s and its help pages in %s. Drawings you pick in the next step get a "
               "Start Menu item under %s. The help gets a %s Start Menu item and a %s Desktop Icon.\n\n"
               "Type the drive letter and click Install System, or make a New Drawing Folder.",
               Setup.osText, "Quil7", "Quil7\\Zips", "Quil7\\Help", "Programs\\Quil 7", "QUIL 7 Help",
               "QUIL 7 Help");
      SetDlgItemTextA(dlg, IDC_S1_TEXT, text);
      // The field starts with the drive as SetupSetDrive stored it, lower case, e.g. "c:".
      SetDlgItemTextA(dlg, IDC_S1_DRIVE, Setup.drive);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // IDOK returns 1, the only result that lets SetupSystem go on; anything else destroys
          // the main window.
          ReadDrive(dlg);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_S1_NEWFOLDER:
          // The drive is read first because the new folder's desktop link runs Quil7.exe under
          // Setup.quilPath, which SetupSetDrive derives from it; SETUP1 stays open after SETUP3
          // closes.
          ReadDrive(dlg);
          DialogBoxParamA(Setup.inst, "SETUP3", dlg, FolderDlgProc, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- SETUP2 ---------------------------------------------------------------

void ZipsIconBoxes(HWND dlg) {
  // An icon box is usable only while its zip is checked and the zip is not one SetupZipNoShortcut
  // excludes; its check mark is kept even while disabled.
  for (int i = 0; i < Setup.zips.count; ++i) {
    int on = IsDlgButtonChecked(dlg, IDC_S2_INSTALL0 + i) == BST_CHECKED &&
             !SetupZipNoShortcut(Setup.zips.zips[i].name);
    EnableWindow(GetDlgItem(dlg, IDC_S2_ICON0 + i), on);
  }
}

INT_PTR CALLBACK ZipsDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowTextA(dlg, Setup.caption);
      char text[800];
      snprintf(text, sizeof text,
               "Zip files have been detected. Check those that you want to be installed. Zips that end in \"help\" "
               "are browser readable. Check the box to the left to create a Desktop Icon for drawings.\n\nIf you "
               "don't see a Zip file you want installed, Finish NOW, add the file to the %s folder and rerun this "
               "installer.\n\nFor a new installation or update keep the default checked boxes.",
               "Quil7\\Zips");
      SetDlgItemTextA(dlg, IDC_S2_TEXT, text);
      // Every one of the SETUP_ZIPS rows is disabled first, so rows past the found zips stay
      // unusable; row i stands for Setup.zips.zips[i].
      for (int i = 0; i < SETUP_ZIPS; ++i) {
        EnableWindow(GetDlgItem(dlg, IDC_S2_INSTALL0 + i), FALSE);
        EnableWindow(GetDlgItem(dlg, IDC_S2_ICON0 + i), FALSE);
      }
      for (int i = 0; i < Setup.zips.count; ++i) {
        const SetupZip& z = Setup.zips.zips[i];
        SetDlgItemTextA(dlg, IDC_S2_INSTALL0 + i, z.name);
        EnableWindow(GetDlgItem(dlg, IDC_S2_INSTALL0 + i), TRUE);
        // Each zip's default check comes from its name alone, through SetupZipCheckedByDefault.
        CheckDlgButton(dlg, IDC_S2_INSTALL0 + i, SetupZipCheckedByDefault(z.name) ? BST_CHECKED : BST_UNCHECKED);
      }
      ZipsIconBoxes(dlg);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // A click on any install box refreshes the icon boxes at once.
      if (id >= IDC_S2_INSTALL0 && id < IDC_S2_INSTALL0 + SETUP_ZIPS) {
        ZipsIconBoxes(dlg);
        return TRUE;
      }
      switch (id) {
        case IDC_S2_CLEAR:
          // All rows are cleared, used or not, and then the icon boxes are disabled again.
          for (int i = 0; i < SETUP_ZIPS; ++i) {
            CheckDlgButton(dlg, IDC_S2_INSTALL0 + i, BST_UNCHECKED);
            CheckDlgButton(dlg, IDC_S2_ICON0 + i, BST_UNCHECKED);
          }
          ZipsIconBoxes(dlg);
          return TRUE;
        case IDOK:
          for (int i = 0; i < Setup.zips.count; ++i) {
            Setup.zips.zips[i].install = IsDlgButtonChecked(dlg, IDC_S2_INSTALL0 + i) == BST_CHECKED;
            // A check left in a disabled icon box does not count: the icon needs the box checked
            // and enabled.
            Setup.zips.zips[i].icon = IsDlgButtonChecked(dlg, IDC_S2_ICON0 + i) == BST_CHECKED &&
                                      IsWindowEnabled(GetDlgItem(dlg, IDC_S2_ICON0 + i));
          }
          EndDialog(dlg, 1);
          return TRUE;
        case IDC_S2_BACK:
          // 2 makes SetupZips post WM_SETUP_SYSTEM, which reruns the whole system step from the
          // drive dialog.
          EndDialog(dlg, 2);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// ---- SETUP3 ---------------------------------------------------------------

void FolderBrowse(HWND dlg) {
  // The preset name lets Open return without a file being picked; OFN_NOVALIDATE lets that name
  // through while OFN_PATHMUSTEXIST still needs a real folder.
  char file[MAX_PATH] = "anyfile";
  OPENFILENAMEA ofn;
  memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = "Folder Files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Available Folders ... Click Open to return Folder";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOVALIDATE;
  // When the dialog is cancelled or fails, the path field keeps what it held.
  if (!ComDlgOpenFile(&ofn)) return;
  // The chosen file's drive and folder, with the backslash.
  if (ofn.nFileOffset > 0 && ofn.nFileOffset < sizeof file) file[ofn.nFileOffset] = 0;
  // E.g. "D:\Work\anyfile" has nFileOffset 8, so the field gets "D:\Work\", to which the user adds
  // the new folder's name.
  SetDlgItemTextA(dlg, IDC_S3_PATH, file);
}

int FolderCreate(HWND dlg) {
  char raw[260], path[260], title[128];
  GetDlgItemTextA(dlg, IDC_S3_PATH, raw, sizeof raw);
  GetDlgItemTextA(dlg, IDC_S3_TITLE, title, sizeof title);
  size_t n = strlen(raw);
  while (n > 3 && raw[n - 1] == '\\') raw[--n] = 0;
  // An empty path or one SetupPathFix refuses is reported by the text as typed.
  if (!n || !SetupPathFix(path, sizeof path, raw)) {
    PlainPath("Unable to create %s Folder ... Can't continue", raw);
    return 0;
  }
  int made = SatMkdir(path);
  // An existing folder is refused: returning 0 keeps SETUP3 open so another name can be typed.
  if (made == SAT_MKDIR_THERE) {
    PlainPath("%s Folder already Exists", path);
    return 0;
  }
  if (made != SAT_MKDIR_MADE) {
    PlainPath("Unable to create %s Folder ... Can't continue", path);
    return 0;
  }
  if (!title[0]) {
    // No title given: the folder's own name.
    const char* last = strrchr(path, '\\');
    // E.g. "D:\Work\New" gives the title "New".
    snprintf(title, sizeof title, "%s", last ? last + 1 : path);
  }
  // The folder stands whatever the link returns; MakeLink shows its own error box.
  SetupFolderIcon(path, title);
  char crf[300];
  // The new folder gets a QUIL7.CRF holding the single line "0".
  snprintf(crf, sizeof crf, "%s\\QUIL7.CRF", path);
  TextFile f = TextOpen(crf, GATE_FILE);
  // ok needs all three steps: open, write and close.
  int ok = f && TextPuts(f, "0\n") && TextClose(&f);
  TextDrop(&f);  // a write that failed: no cell list is put in place
  if (!ok) {
    PlainPath("Unable to write %s file ... Can't continue", crf);
    return 0;
  }
  // 1 closes SETUP3 through IDOK.
  return 1;
}

INT_PTR CALLBACK FolderDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dlg, IDC_S3_TEXT,
                      "Setup will create a new Drawing Folder.\n\n1. Browse to an existing folder and click Open.\n"
                      "2. Add a Drawing Folder name as a subfolder and click OK.\n\nA Shortcut Icon will also be "
                      "added to the Desktop.");
      // Both fields start empty each time SETUP3 opens.
      SetDlgItemTextA(dlg, IDC_S3_PATH, "");
      SetDlgItemTextA(dlg, IDC_S3_TITLE, "");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_S3_BROWSE:
          FolderBrowse(dlg);
          return TRUE;
        case IDOK:
          // On failure the dialog stays open with the fields as they were, for another try.
          if (FolderCreate(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- the install steps ---------------------------------------------------

// Expands one zip into a folder, made first; the walk's result.
int ZipExpandOne(const char* zipFolder, const char* zipName, const char* target) {
  // The folder may be new or already there; the attribute check also fails a plain file of that
  // name.
  int made = SatMkdir(target);
  DWORD attr = GetFileAttributesA(target);
  if ((made != SAT_MKDIR_MADE && made != SAT_MKDIR_THERE) || attr == INVALID_FILE_ATTRIBUTES ||
      !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    PlainPath("Unable to create %s Folder ... Can't continue", target);
    return ZIP_FATAL;
  }
  char line[600], zipPath[300], targetSlash[300];
  snprintf(line, sizeof line, "Expanding %s\\%s in the %s Folder", zipFolder, zipName, target);
  SetupProgressLine(line);
  if (!SatFormat(zipPath, sizeof zipPath, "%s\\%s", zipFolder, zipName) ||
      !SatFormat(targetSlash, sizeof targetSlash, "%s\\", target)) {
    PlainPath("Unable to open %s file ... Can't continue", zipName);
    // A zero from either SatFormat call ends with ZIP_FATAL before the archive is opened.
    return ZIP_FATAL;
  }
  ZipRun run;
  // This value reaches SetupHostPause through HostPause, which does not use it; the pace clock
  // decides.
  run.pauseMs = 100;
  // Escape is polled only when the progress dialog was opened for zips (DisplayOpen(1)); the
  // system expansion runs with 0.
  run.escapeTest = Setup.escapeForm;
  int r = ZipExtract(zipPath, targetSlash, &run);
  // The walk's abort is carried to Setup.abort, which ends SetupZips' loop and marks the
  // installation incomplete.
  if (run.abort) Setup.abort = 1;
  return r;
}

int WriteArchive() {
  char path[300];
  // The archive bytes locked in WM_CREATE are written out whole to Zips\Quil_setup.zip.
  snprintf(path, sizeof path, "%s\\%s", Setup.zipsPath, kSetupZip);
  FILE* f = GateFopen(path, "wb", GATE_FILE);
  if (!f) return 0;
  int ok = fwrite(Setup.archive, 1, Setup.archiveSize, f) == Setup.archiveSize;
  // GateFclose is told whether the write fell short, and a failing close fails the archive too.
  if (!GateFclose(f, !ok)) ok = 0;
  return ok;
}

// Lists the zips of a folder; with copyTo each is copied there too, else
// only zips not of the fixed list are taken.
void ListZips(const char* folder, const char* copyTo) {
  char pattern[300];
  snprintf(pattern, sizeof pattern, "%s\\*.zip", folder);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // Folders whose names end in .zip are passed over.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Without copyTo, zips SetupZipKnown recognises are left off the list.
    if (!copyTo && SetupZipKnown(fd.cFileName)) continue;
    int r = SetupZipListAdd(&Setup.zips, fd.cFileName);
    if (r == SETUP_LIST_TOO_LONG) {
      char line[400];
      snprintf(line, sizeof line, "%s ... name too long for the list, skipped", fd.cFileName);
      // SetupListAdd also counts this line in the progress dialog's file count.
      SetupListAdd(line);
      continue;
    }
    // A full list stops the scan; later zips are neither listed nor copied.
    if (r == SETUP_LIST_FULL) break;
    // Only a newly added entry is copied, under the name the list stored; any other result neither
    // copies nor stops the scan.
    if (copyTo && r == SETUP_LIST_ADDED) {
      const char* name = Setup.zips.zips[Setup.zips.count - 1].name;
      char from[600], to[300];
      snprintf(from, sizeof from, "%s\\%s", folder, fd.cFileName);
      snprintf(to, sizeof to, "%s\\%s", copyTo, name);
      if (!SatCopyFile(from, to)) PlainPath("Unable to copy %s to the Zips Folder", name);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

void SetupSystem() {
  // Cleared so an abort from an earlier batch does not carry into a rerun after Back.
  Setup.abort = 0;
  // Cancel, or a dialog that could not be made, ends the program through WM_DESTROY.
  if (DialogBoxParamA(Setup.inst, "SETUP1", Setup.main, DriveDlgProc, 0) != 1) {
    DestroyWindow(Setup.main);
    return;
  }
  char root[8];
  snprintf(root, sizeof root, "%s\\", Setup.drive);
  // The free-space figures are not used: the call only tests that the drive exists.
  DWORD a, b, c, d;
  const char* failure = nullptr;
  char text[400];
  if (!GetDiskFreeSpaceA(root, &a, &b, &c, &d)) {
    snprintf(text, sizeof text, "Drive %s does not seem to exist", Setup.drive);
    failure = text;
  } else if (SatMkdir(Setup.quilPath) > SAT_MKDIR_THERE) {
    snprintf(text, sizeof text, "Unable to create %s Folder ... Can't continue", "Quil7");
    failure = text;
  } else if (Setup.archiveSize > 0 && SatMkdir(Setup.zipsPath) > SAT_MKDIR_THERE) {
    snprintf(text, sizeof text, "Unable to open %s Folder ... Can't continue", Setup.zipsPath);
    failure = text;
  } else if (Setup.archiveSize > 0 && !WriteArchive()) {
    snprintf(text, sizeof text, "Unable to create main Zip file ... Can't continue");
    failure = text;
  }
  if (failure) {
    Plain(failure);
    // SetupError with ZIP_FATAL shows the fatal text and sets incomplete, so the program exits
    // with 1.
    SetupError(ZIP_FATAL);
    DestroyWindow(Setup.main);
    return;
  }

  char path[300];
  // Each name in SetupManifests loses its .manifest file in Quil7, and Quil7.zip and Setup7.zip go
  // from Zips; a file that is not there is no error here.
  for (const char* m : SetupManifests) {
    snprintf(path, sizeof path, "%s\\%s.manifest", Setup.quilPath, m);
    DeleteFileA(path);
  }
  snprintf(path, sizeof path, "%s\\Quil7.zip", Setup.zipsPath);
  DeleteFileA(path);
  snprintf(path, sizeof path, "%s\\Setup7.zip", Setup.zipsPath);
  DeleteFileA(path);

  // 0: Escape is not taken while the system itself expands.
  DisplayOpen(0);
  // The root of the chosen drive becomes the current directory for the run.
  SetCurrentDirectoryA(root);
  int r = ZipExpandOne(Setup.zipsPath, kSetupZip, Setup.quilPath);
  // A damaged expansion is shown but the step goes on; only ZIP_FATAL stops it.
  if (r != ZIP_OK) {
    SetupError(r);
    if (r == ZIP_FATAL) {
      // Nothing more is made for programs that may not be there.
      DisplayClose();
      DestroyWindow(Setup.main);
      return;
    }
  }

  // The list is rebuilt on every system run: first the zips the archive put in Quil7 (copied to
  // Zips), then the other zips already in Zips.
  Setup.zips.count = 0;
  ListZips(Setup.quilPath, Setup.zipsPath);
  ListZips(Setup.zipsPath, nullptr);

  if (SatMkdir(Setup.helpPath) > SAT_MKDIR_THERE) {
    DisplayClose();
    snprintf(text, sizeof text, "Unable to create %s Folder ... Can't continue", "Quil7\\Help");
    Plain(text);
    SetupError(ZIP_FATAL);
    DestroyWindow(Setup.main);
    return;
  }
  // Every .chm the system put in Quil7 is copied to Help before its shortcuts are made.
  SetupCopyHelp(Setup.quilPath);
  // MakeLink has already shown its error; shortcutFail also makes SetupZips skip the drawings'
  // shortcuts of the first batch.
  if (SetupHelpMenuItem() != 1) Setup.shortcutFail = 1;
  if (SetupHelpIcon() != 1) Setup.shortcutFail = 1;
  DisplayClose();
  // The zip dialog comes next, from the message loop.
  PostMessageA(Setup.main, WM_SETUP_ZIPS, 0, 0);
}

void SetupZips() {
  INT_PTR r = DialogBoxParamA(Setup.inst, "SETUP2", Setup.main, ZipsDlgProc, 0);
  // 2 is Back: the whole system step, drive dialog first, runs again.
  if (r == 2) {
    PostMessageA(Setup.main, WM_SETUP_SYSTEM, 0, 0);
    return;
  }
  // Cancel (0) or a failed dialog ends the program.
  if (r != 1) {
    DestroyWindow(Setup.main);
    return;
  }
  // 1: Escape aborts the zip installation.
  DisplayOpen(1);
  char root[8];
  snprintf(root, sizeof root, "%s\\", Setup.drive);
  SetCurrentDirectoryA(root);
  // The count and list start again with every batch.
  Setup.fileCount = 0;
  if (Setup.display) {
    PacedListClear(GetDlgItem(Setup.display, IDC_D_LIST));
    SetDlgItemTextA(Setup.display, IDC_D_COUNT, "0 Files");
  }
  // An abort, by Escape or a fatal expansion, leaves the remaining zips untouched.
  for (int i = 0; i < Setup.zips.count && !Setup.abort; ++i) {
    const SetupZip& z = Setup.zips.zips[i];
    char base[SETUP_ZIP_NAME];
    // Zips left unchecked, or whose base name SetupZipBase can't make, are skipped.
    if (!SetupZipBase(z.name, base, sizeof base) || !z.install) continue;
    char target[300];
    // Help zips expand into Help\<base>, all others into Quil7\<base>.
    if (SetupZipIsHelp(z.name))
      snprintf(target, sizeof target, "%s\\%s", Setup.helpPath, base);
    else
      snprintf(target, sizeof target, "%s\\%s", Setup.quilPath, base);
    int res = ZipExpandOne(Setup.zipsPath, z.name, target);
    if (res != ZIP_OK) {
      SetupError(res);
      // A damaged zip only moves on to the next; a fatal one also aborts the rest. Either way it
      // gets no help copy and no shortcuts.
      if (res == ZIP_FATAL) Setup.abort = 1;
      continue;
    }
    // The zip's .chm files are copied into Help.
    SetupCopyHelp(target);
    // No shortcuts after an abort, after any earlier shortcut failure in this batch, or for zips
    // SetupZipNoShortcut excludes.
    if (Setup.abort || Setup.shortcutFail || SetupZipNoShortcut(z.name)) continue;
    if (SetupStartMenuItem(base) != 1) Setup.shortcutFail = 1;
    // The desktop icon needs the user's check and a Start Menu item made just before.
    if (z.icon && !Setup.shortcutFail && SetupDesktopIcon(base) != 1) Setup.shortcutFail = 1;
  }
  DisplayClose();
  if (Setup.shortcutFail) {
    MessageBoxA(nullptr, "Start Menu or Desktop Items Aborted ... Main Installation should be OK", "QUIL Installer",
                MB_OK);
    // One box per batch; cleared so the next batch tries its shortcuts again.
    Setup.shortcutFail = 0;
  }
  if (Setup.abort) {
    // The exit status stays 1 even when a later batch finishes whole.
    Setup.incomplete = 1;
    MessageBoxA(nullptr, "Aborted ... Installation may not be complete", "QUIL Installer", MB_OK);
    Setup.abort = 0;
  }
  // The zip dialog returns after every batch; only its cancel ends the program.
  PostMessageA(Setup.main, WM_SETUP_ZIPS, 0, 0);
}

LRESULT CALLBACK SetupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // Stored before anything is posted, since every dialog and SetupSystem's exits use it.
      Setup.main = hwnd;
      HRSRC res = FindResourceA(Setup.inst, "ZIP1", "ZIPFILE");
      HGLOBAL data = res ? LoadResource(Setup.inst, res) : nullptr;
      Setup.archive = data ? LockResource(data) : nullptr;
      // Any missing step of the resource lookup leaves archiveSize 0.
      Setup.archiveSize = (res && Setup.archive) ? SizeofResource(Setup.inst, res) : 0;
      // Posted so CreateWindowA returns and the message loop runs before the first dialog opens.
      PostMessageA(hwnd, WM_SETUP_SYSTEM, 0, 0);
      return 0;
    }
    case WM_SETUP_SYSTEM:
      SetupSystem();
      return 0;
    case WM_SETUP_ZIPS:
      SetupZips();
      return 0;
    case WM_CLOSE:
      DisplayClose();
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // The window is never shown (no WS_VISIBLE), so it ends only through DestroyWindow in the
      // steps or WM_CLOSE.
      DisplayClose();
      // A script that runs the installer learns whether everything is in.
      PostQuitMessage(Setup.incomplete ? 1 : 0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void OsText() {
  OSVERSIONINFOA v;
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;  // 148
  // "Unknown" stays when GetVersionExA fails.
  snprintf(Setup.osText, sizeof Setup.osText, "Unknown");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&v)) return;
#pragma GCC diagnostic pop
  // SetupOsText builds the text from the NT platform flag, the major and minor version and the
  // service pack string.
  SetupOsText(Setup.osText, sizeof Setup.osText, v.dwPlatformId == VER_PLATFORM_WIN32_NT, (int)v.dwMajorVersion,
              (int)v.dwMinorVersion, v.szCSDVersion);
}

}  // namespace

void SetupSetDrive(char letter) {
  // Upper-case letters become lower case; anything else is stored as it is.
  if (letter >= 'A' && letter <= 'Z') letter = (char)(letter - 'A' + 'a');
  Setup.drive[0] = letter;
  Setup.drive[1] = ':';
  Setup.drive[2] = 0;
  // E.g. 'D' gives "d:", "d:\Quil7", "d:\Quil7\Zips" and "d:\Quil7\Help".
  snprintf(Setup.quilPath, sizeof Setup.quilPath, "%s\\Quil7", Setup.drive);
  snprintf(Setup.zipsPath, sizeof Setup.zipsPath, "%s\\Quil7\\Zips", Setup.drive);
  snprintf(Setup.helpPath, sizeof Setup.helpPath, "%s\\Quil7\\Help", Setup.drive);
}

namespace {

// The count paints as the list does: with each batch of lines, so it shows
// the lines the list shows.
void CountShow() {
  // Nothing is painted while the list still holds lines, so the count never runs ahead of the
  // lines shown.
  if (!Setup.display || PacedListHeld(GetDlgItem(Setup.display, IDC_D_LIST))) return;
  char count[32];
  snprintf(count, sizeof count, "%d Files", Setup.fileCount);
  SatItemText(Setup.display, IDC_D_COUNT, count);
}

}  // namespace

// Also the walk's listAdd hook: each "... OK" line counts one file. With no progress dialog
// nothing is listed or counted.
void SetupListAdd(const char* text) {
  if (!Setup.display) return;
  PacedListAdd(GetDlgItem(Setup.display, IDC_D_LIST), text);
  ++Setup.fileCount;
  CountShow();
}

void SetupDisplayWhole() {
  // Every paced list's held lines are put in before the count is painted.
  PacedListsFill();
  CountShow();
}

void SetupProgressLine(const char* text) {
  if (Setup.display) SetDlgItemTextA(Setup.display, IDC_D_LINE, text);
}

void SetupPause(int ms) {
  SetupDisplayWhole();
  if (ms < 0 && (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) Setup.abort = 1;
  // The PAUSE dialog is owned by the progress dialog while it is open, else by the hidden main
  // window; a negative ms waits as long as its positive.
  PauseRun(Setup.inst, Setup.display ? Setup.display : Setup.main, ms < 0 ? -ms : ms);
}

void SetupError(int code) {
  // Missing shortcuts leave the programs installed; a damaged or fatal
  // expansion does not.
  if (code == ZIP_DAMAGED || code == ZIP_FATAL) Setup.incomplete = 1;
  // Codes 3 and 4 are the ones MakeLink passes.
  const char* text;
  switch (code) {
    case 1: text = "Non-fatal error occurred ... Installation may not be complete"; break;
    case 2: text = "Fatal error occurred ... Check the cause and run again."; break;
    case 3:
      text = "Start Menu or Desktop Icon error occurred ... The QUIL system files should have been installed "
             "correctly, but Start Menu or Desktop Icons may not have been. These items are a convenience and are "
             "not really necessary to run QUIL. You should be able to manually create them.";
      break;
    case 4: text = "Start menu folder not found in registry ... Start menu items will not be created"; break;
    default: text = "Unknown error"; break;
  }
  // The list and count show whole before the box covers them.
  SetupDisplayWhole();
  MessageBoxA(nullptr, text, "QUIL Installer", MB_OK);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  Setup.inst = inst;
  // The paths exist from the start: c: until the user types another drive.
  SetupSetDrive('C');
  snprintf(Setup.caption, sizeof Setup.caption, "QUIL Setup   %s %s", QUIL_VERSION, QUIL_VERSION_TAG);
  // The host ops go in before any walk can show a box or poll Escape.
  HostSet(&kSetupHost);
  ZipHooks hooks{SetupListAdd, SetupSetTime};
  // ZipSetHooks copies the struct, so the local hooks may go out of scope.
  ZipSetHooks(&hooks);

  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = SetupWndProc;
  wc.hInstance = inst;
  wc.hIcon = LoadIconA(inst, "SETUPICON");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "QUIL Installer";
  // Either registration failing ends through MainWindowFailed.
  if (!RegisterClassA(&wc) || !LineListRegister()) return MainWindowFailed(Setup.caption);
  InitCommonControls();
  // Run before the window is made, so osText is ready when the posted system step opens the drive
  // dialog.
  OsText();
  if (!CreateWindowA("QUIL Installer", Setup.caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300,
                     nullptr, nullptr, inst, nullptr))
    return MainWindowFailed(Setup.caption);
  MSG msg;
  // GetMessageA returns -1 on an error; the loop ends then as on WM_QUIT.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Keyboard input for the progress dialog goes through its dialog handling, so Escape there
    // reaches DisplayProc as IDCANCEL.
    if (Setup.display && IsDialogMessageA(Setup.display, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The code PostQuitMessage set: 1 when incomplete.
  return (int)msg.wParam;
}
