// The command engine's Win32 side: its dialogs installed as the engine's
// hooks on the main window.
#ifndef QUIL_EDITOR_COMMANDS_WIN_CMDWIN_H
#define QUIL_EDITOR_COMMANDS_WIN_CMDWIN_H

#include <windows.h>

// A command dialog over the main window, counted as modal so the window's
// own handling waits: the dialog's result, 0 when it could not be shown.
int CmdDlgModal(const char* tmpl, DLGPROC proc, LPARAM param);
// Cancel and closing end every command dialog with 0 (CMD_DLG_CANCEL): 1
// when msg was one of them.
int CmdDlgCancel(HWND dlg, UINT msg, WPARAM wParam);
// A number field as a person types it (DlgNumberRead): 1 with the value.
int CmdDlgNumGet(HWND dlg, int id, double* v);
// A measured value's field, which the dialog may itself show with an
// exponent (TypedValue): 1 with the value.
int CmdDlgValueGet(HWND dlg, int id, double* v);
// A number into a field, with up to 9 significant digits.
void CmdDlgNumSet(HWND dlg, int id, double v);

// Installs the dialogs and the posting of WM_USER+3/+4 (after WM_CREATE set
// Sw.main).
void CmdWinInstall();
// The view and setting commands' dialogs (part of CmdWinInstall).
void CmdDialogsInstall();
// The cell and measuring commands' dialogs (part of CmdWinInstall).
void CmdCellDialogsInstall();
// ANYLIST over the drawing's cells: 1 with a name chosen.
int CellListAsk(char* out, size_t size);
// ANYLIST of the List button: the chosen cell's number, 0 when none.
int CellListByNumber();
// STEP over the counts and pitches of s (shown, then taken): 1 OK.
struct StepAnswers;
int StepDialogRun(StepAnswers* s);
// CNFG over the drawing configuration: 1 OK (stored), 0 Cancel.
int CnfgDialogRun();
// SCALE over scale= and physunit=: 1 OK (stored), 0 Cancel.
int ScaleDialogRun();
// A one-field dialog (edit holds text, which gets what was typed); with
// extended (not null) the Extended/Inline pair shows it and hands back its
// state. 1 OK, 0 Cancel.
int CmdFieldDialog(const char* tmpl, int edit, char* text, size_t size, int* extended);
// The transform commands' dialogs, FONT and CNFG (part of CmdWinInstall).
void CmdXformDialogsInstall();

#endif
