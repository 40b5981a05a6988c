/*
 * Runs the NEWNAME and LAYERS dialogs. Each is started with its data pointer as lParam, which the
 * dialog procedure stores in DWLP_USER at WM_INITDIALOG and reads back on every later message. The
 * LAYERS pages show 32 rows each and edit the rows' CNV_LAYER_SELECTED bits in place;
 * CnvLayersCommand puts the dialog between the engine's read and apply.
 */
#include "cnvdlg.h"

#include <cstdio>

#include "cnvwin.h"
#include "satframe.h"

namespace {

INT_PTR CALLBACK NewNameDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (SatDlgCancel(dialog, msg, wParam)) return TRUE;
  // Before WM_INITDIALOG the stored pointer is still 0, which is why WM_COMMAND tests ask.
  CnvNewNameAsk* ask = reinterpret_cast<CnvNewNameAsk*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      ask = reinterpret_cast<CnvNewNameAsk*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      for (int i = 0; i < ask->textCount; ++i) SetDlgItemTextA(dialog, ask->textIds[i], ask->texts[i]);
      SendDlgItemMessageA(dialog, ask->editId, EM_LIMITTEXT, (WPARAM)ask->maxLen, 0);
      SetDlgItemTextA(dialog, ask->editId, ask->name);
      return TRUE;
    case WM_COMMAND:
      if (ask && LOWORD(wParam) == IDOK) {
        GetDlgItemTextA(dialog, ask->editId, ask->name, sizeof ask->name);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The low nine bits hold the layer number; 0 marks an empty row.
int LayerOf(const CnvLayerRow& row) { return row.word & 0x1FF; }

void LayersShow(HWND dialog, const CnvLayersDlg* dlg) {
  char title[32];
  snprintf(title, sizeof title, "Layer Table %d", dlg->page + 1);
  SetWindowTextA(dialog, title);
  for (int b = 0; b < 32; ++b) {
    const CnvLayerRow& row = dlg->rows[32 * dlg->page + b];
    HWND box = GetDlgItem(dialog, CNV_LAYERS_BOX0 + b);
    int layer = LayerOf(row);
    char text[32];
    snprintf(text, sizeof text, dlg->boxFormat, row.name, layer);
    // Boxes of empty rows are blanked and disabled so they can't be ticked.
    SetWindowTextA(box, layer ? text : "");
    EnableWindow(box, layer != 0);
    CheckDlgButton(dialog, CNV_LAYERS_BOX0 + b,
                   (layer && (row.word & CNV_LAYER_SELECTED)) ? BST_CHECKED : BST_UNCHECKED);
  }
  int more = 0;
  // Next is enabled only when a later row holds a layer and the page is below 7, the last page
  // allowed.
  for (int i = 32 * (dlg->page + 1); i < CNV_LAYERS; ++i)
    if (LayerOf(dlg->rows[i])) more = 1;
  EnableWindow(GetDlgItem(dialog, dlg->nextId), dlg->page < 7 && more);
  EnableWindow(GetDlgItem(dialog, dlg->prevId), dlg->page > 0);
  CheckDlgButton(dialog, CNV_LAYERS_ALL, *dlg->allLayers ? BST_CHECKED : BST_UNCHECKED);
}

void LayersMark(CnvLayerRow* row, int on) {
  row->word = on ? (row->word | CNV_LAYER_SELECTED) : (row->word & ~CNV_LAYER_SELECTED);
}

// The commands of the LAYERS dialog: 1 when handled.
int LayersCommand(HWND dialog, CnvLayersDlg* dlg, int id) {
  if (id >= CNV_LAYERS_BOX0 && id < CNV_LAYERS_BOX0 + 32) {
    // A click applies to every row of that layer on any page, so rows sharing a layer stay alike.
    // For example, unticking layer 5 on page 0 also clears a row of layer 5 on page 3.
    int layer = LayerOf(dlg->rows[32 * dlg->page + id - CNV_LAYERS_BOX0]);
    int on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    for (int i = 0; i < CNV_LAYERS; ++i)
      if (layer && LayerOf(dlg->rows[i]) == layer) LayersMark(&dlg->rows[i], on);
    LayersShow(dialog, dlg);
    return 1;
  }
  if (id == dlg->nextId || id == dlg->prevId) {
    if (id == dlg->nextId && dlg->page < 7) ++dlg->page;
    if (id == dlg->prevId && dlg->page > 0) --dlg->page;
    LayersShow(dialog, dlg);
    return 1;
  }
  switch (id) {
    case CNV_LAYERS_SET:
    case CNV_LAYERS_CLEAR:
      for (int i = 0; i < CNV_LAYERS; ++i)
        if (LayerOf(dlg->rows[i])) LayersMark(&dlg->rows[i], id == CNV_LAYERS_SET);
      LayersShow(dialog, dlg);
      return 1;
    case CNV_LAYERS_ALL:
      *dlg->allLayers = IsDlgButtonChecked(dialog, CNV_LAYERS_ALL) == BST_CHECKED;
      return 1;
    case IDOK:
    case IDCANCEL:
      // OK and Cancel end alike: the marks were changed in place as the boxes were clicked, so
      // Cancel does not undo them.
      EndDialog(dialog, 1);
      return 1;
  }
  return 0;
}

INT_PTR CALLBACK LayersDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  CnvLayersDlg* dlg = reinterpret_cast<CnvLayersDlg*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      dlg = reinterpret_cast<CnvLayersDlg*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      dlg->page = 0;
      LayersShow(dialog, dlg);
      return TRUE;
    case WM_COMMAND:
      return dlg && LayersCommand(dialog, dlg, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int CnvNewNameAskShow(CnvNewNameAsk* ask) {
  return DialogBoxParamA(SatWin.inst, "NEWNAME", SatOwner(), NewNameDlgProc, reinterpret_cast<LPARAM>(ask)) == IDOK;
}

int CnvNewNameAskCell(const char* what, const char* source, const char* refused, char* tried, int maxLen) {
  // The controls of cnvnewname.rc.
  enum { IDC_NN_EDIT = 601, IDC_NN_SOURCE = 1061, IDC_NN_CELL = 1052, IDC_NN_NOTE = 1060 };
  CnvNewNameAsk ask = {{IDC_NN_SOURCE, IDC_NN_CELL, IDC_NN_NOTE}, {}, 3, IDC_NN_EDIT, maxLen, ""};
  snprintf(ask.texts[0], sizeof ask.texts[0], "%s Name %s", what, source);
  snprintf(ask.texts[1], sizeof ask.texts[1], "Cell Name %s is illegal or already present", refused);
  snprintf(ask.texts[2], sizeof ask.texts[2], "Name will uppercased and\ntruncated to %d characters", maxLen);
  snprintf(ask.name, sizeof ask.name, "%s", tried);
  if (!CnvNewNameAskShow(&ask)) return 0;
  // At most maxLen characters are copied back, so tried needs only maxLen + 1 bytes.
  snprintf(tried, (size_t)maxLen + 1, "%s", ask.name);
  return 1;
}

void CnvLayersRun(HWND owner, CnvLayersDlg* dlg) {
  DialogBoxParamA(SatWin.inst, "LAYERS", owner, LayersDlgProc, reinterpret_cast<LPARAM>(dlg));
}

void CnvLayersCommand(CnvProgram* cp, HWND owner, CnvLayersDlg* dlg, int (*read)(void* engine),
                      void (*apply)(void* engine)) {
  // Refused before setup, leaving layersNotDone as it was.
  if (cp->setupNotDone) {
    ErrorShow("??? ... Please do Setup first");
    return;
  }
  // The settings go into the engine first so that read sees them; the choice comes back into the
  // settings only when a table was read.
  CnvSlotsToEngine(cp);
  if (read(cp->engine)) {
    CnvLayersRun(owner, dlg);
    apply(cp->engine);
    CnvEngineToSlots(cp);
  }
  // The command counts as done even when no table was read.
  cp->layersNotDone = 0;
}
