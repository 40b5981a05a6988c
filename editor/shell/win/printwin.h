// The Print command's window side: the HCPY dialog and the printer, page
// bitmap and clipboard targets.
#ifndef QUIL_EDITOR_SHELL_WIN_PRINTWIN_H
#define QUIL_EDITOR_SHELL_WIN_PRINTWIN_H

#include <windows.h>

// The Print command: HCPY, then the view to the printer, the page bitmap
// or the clipboard.
void PrintRun();
// prnbw= as read from the setup, held to the dialog's limits: 64 up to the
// screen's width.
void PrintSetupLimit();

// The PRNCOLORS dialog over the printer colour table, when the program has
// one; its Colors button is disabled without it.
extern int (*PrnColorsRun)(HWND owner);

#endif
