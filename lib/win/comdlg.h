// The common dialogs (open a file, print), their library loaded when one is
// first asked for. Under Wine the library brings the shell's libraries with
// it (shell32, shlwapi, shcore, the printer spooler), about a tenth of every
// program's start, while most runs never open one.
#ifndef QUIL_LIB_WIN_COMDLG_H
#define QUIL_LIB_WIN_COMDLG_H

#include <windows.h>
#include <commdlg.h>

// GetOpenFileNameA and PrintDlgA; FALSE, as a cancelled dialog, when the
// library cannot be loaded (which an error box says the first time).
BOOL ComDlgOpenFile(OPENFILENAMEA* ofn);
BOOL ComDlgPrint(PRINTDLGA* pd);

#endif
