// The Print command's window side: the HCPY dialog, the printer set up
// through the system's print-setup dialog, and the three targets: the
// printer page, a page bitmap stretched onto it, and a bitmap on the
// clipboard. The arithmetic is print.cpp's; here are the device contexts.
#include "printwin.h"

#include <commdlg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvasgdi.h"
#include "comdlg.h"
#include "drawres.h"
#include "mainsetup.h"
#include "panes.h"
#include "print.h"
#include "redraw.h"
#include "render.h"
#include "satutil.h"
#include "shellwin.h"
#include "trace.h"
#include "view.h"

int (*PrnColorsRun)(HWND owner) = nullptr;

namespace {

HDC gPrinterDc = nullptr;
int gPrinterIsScreen = 0;  // the device is the screen (ClipBoard's Setup)
int gFitPressed = 0;

void PrinterForget() {
  if (gPrinterDc) {
    if (gPrinterIsScreen) ReleaseDC(nullptr, gPrinterDc);
    else DeleteDC(gPrinterDc);
  }
  gPrinterDc = nullptr;
  gPrinterIsScreen = 0;
  Prn.haveDc = 0;
}

int AreaW() { return View.area.right - View.area.left; }
int AreaH() { return View.area.bottom - View.area.top; }

void SystemError(DWORD code) {
  char msg[64];
  snprintf(msg, sizeof msg, "System Error %d", (int)code);
  ErrorShow(msg);
}

// --- the dialog ---------------------------------------------------------------

void SetNum(HWND d, int id, double v) {
  char t[64];
  snprintf(t, sizeof t, "%.*g", 9, v);
  SetDlgItemTextA(d, id, t);
}

int Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// The field's value, or dflt when it holds no number in the field's range
// (the setting then keeps its value; Start Print refuses the field).
double GetNum(HWND d, int id, double dflt) {
  char t[64] = "";
  GetDlgItemTextA(d, id, t, sizeof t);
  double v;
  return PrintFieldRead(id, t, &v) ? v : dflt;
}

// The first field in use that holds no number in its range, named in a
// refusal; 0 when none.
int HcpyBadField(HWND d) {
  static const int kClip[] = {HCPY_MAP_WIDTH, HCPY_HSHIFT, HCPY_VSHIFT};
  static const int kPage[] = {HCPY_SCALE, HCPY_UPI, HCPY_HSHIFT, HCPY_VSHIFT};
  int clip = Checked(d, 1612) && !Sw.wineMode;
  const int* ids = clip ? kClip : kPage;
  int n = clip ? 3 : 4;
  for (int i = 0; i < n; ++i) {
    double v;
    if (!DlgFieldRead(d, ids[i], ids[i] == HCPY_MAP_WIDTH ? FIELD_WHOLE : FIELD_VALUE, 1, 1000000000, &v))
      return ids[i];
    char t[64] = "";
    GetDlgItemTextA(d, ids[i], t, sizeof t);
    if (!PrintFieldRead(ids[i], t, &v)) {
      char label[64], why[256];
      DlgFieldLabel(d, ids[i], label, sizeof label);
      snprintf(why, sizeof why, "%s is Out of Range: \"%.40s\"", label, t);
      DlgFieldRefuse(d, ids[i], why);
      return ids[i];
    }
  }
  return 0;
}

void Check(HWND d, int id, int on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, int on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

int GuardHalf() { return GetSystemMetrics(SM_CXFULLSCREEN) / 2; }

// Reads the fields into the settings and shows what follows from them.
void HcpyUpdate(HWND d, int rotateClicked) {
  Prn.clip = Checked(d, 1612);
  Prn.rotate = Checked(d, 1611);
  Prn.fullRes = Checked(d, 1614);
  if (Prn.clip) {
    int w = PrintMapWidthClamp((int64_t)GetNum(d, 1607, MainSetup.prnbw), GuardHalf());
    MainSetup.prnbw = w;
    char t[32];
    snprintf(t, sizeof t, "%d", w);
    char now[32] = "";
    GetDlgItemTextA(d, 1607, now, sizeof now);
    if (strcmp(now, t) != 0) SetDlgItemTextA(d, 1607, t);
  } else if (gFitPressed || rotateClicked) {
    double upi = GetNum(d, 1609, 25400);
    MainSetup.prnupi = upi > 0 ? upi : 25400;
    SetNum(d, 1609, MainSetup.prnupi);
    Prn.scale = PrintFitScale(View.width);
    SetNum(d, 1606, Prn.scale);
  } else {
    Prn.scale = GetNum(d, 1606, Prn.scale);
  }
  gFitPressed = 0;
  Prn.bw = Checked(d, 2008);
  Prn.direct = Checked(d, 1610);
  if (Sw.wineMode) {
    Prn.direct = 1;
    Prn.clip = 0;
    Check(d, 1610, 1);
    Check(d, 1612, 0);
  }
  Prn.darkField = Checked(d, 1613) && !Sw.wineMode && !Prn.direct;
  Prn.layerSort = Checked(d, 1244) ? LAYER_SORT_UP : Checked(d, 1245) ? LAYER_SORT_DOWN : LAYER_SORT_NONE;
  MainSetup.prnhshift = GetNum(d, 1601, MainSetup.prnhshift);
  MainSetup.prnvshift = GetNum(d, 1600, MainSetup.prnvshift);
  char info[700];
  PrintInfoText(info, sizeof info, MainSetup.prnbw, AreaW(), AreaH());
  SetDlgItemTextA(d, 1605, info);
  int usable = Prn.haveDc || Prn.clip;
  static const int kAll[] = {1600, 1601, 1602, 1604, 1606, 1607, 1608, 1609, 1610, 1611,
                             1613, 1614, 2008, 1254, 1244, 1245, IDOK};
  for (int id : kAll) Enable(d, id, usable);
  Enable(d, 1602, usable && PrnColorsRun != nullptr);
  Enable(d, 1607, Prn.clip);
  Enable(d, 1614, usable && Prn.direct && !Prn.clip);
  Enable(d, 1608, usable && Prn.direct && !Prn.clip);
  Enable(d, 1613, usable && !Prn.direct && !Sw.wineMode);
  Enable(d, 1612, !Sw.wineMode);
  Enable(d, 1603, 1);
}

void HcpyStart(HWND d) {
  // The least resolution shows only when both the page and the smallest
  // object drawn are known.
  int dpi = PrintMinReqDpi(Prn.caps.inchH, Rd.smallest, View.width);
  if (dpi > 0) {
    char t[48];
    snprintf(t, sizeof t, "Min Req Dpi: %d", dpi);
    SetDlgItemTextA(d, 1608, t);
  }
  SetNum(d, 1606, Prn.scale);
  SetNum(d, 1609, PrintUnitsPerInch());
  SetNum(d, 1601, MainSetup.prnhshift);
  SetNum(d, 1600, MainSetup.prnvshift);
  char t[32];
  snprintf(t, sizeof t, "%d", PrintMapWidthClamp(MainSetup.prnbw, GuardHalf()));
  SetDlgItemTextA(d, 1607, t);
  Check(d, 1612, Prn.clip);
  Check(d, 1610, Prn.direct);
  Check(d, 1611, Prn.rotate);
  Check(d, 1614, Prn.fullRes);
  Check(d, 2008, Prn.bw);
  Check(d, 1613, Prn.darkField);
  CheckRadioButton(d, 1244, 1254,
                   Prn.layerSort == LAYER_SORT_UP ? 1244 : Prn.layerSort == LAYER_SORT_DOWN ? 1245 : 1254);
  if (Sw.wineMode) {
    Check(d, 1610, 1);
    Check(d, 1612, 0);
  }
  HcpyUpdate(d, 0);
}

void ScreenCapsRead() {
  PrinterForget();
  HDC s = GetDC(nullptr);
  if (!s) return;
  PrinterCapsFill(&Prn.caps, GetDeviceCaps(s, LOGPIXELSX), GetDeviceCaps(s, LOGPIXELSY),
                  GetDeviceCaps(s, BITSPIXEL), GetDeviceCaps(s, PLANES), GetDeviceCaps(s, NUMCOLORS),
                  GetDeviceCaps(s, SIZEPALETTE), GetDeviceCaps(s, HORZRES), GetDeviceCaps(s, VERTRES),
                  GetDeviceCaps(s, HORZSIZE), GetDeviceCaps(s, VERTSIZE));
  gPrinterDc = s;
  gPrinterIsScreen = 1;
  Prn.haveDc = 1;
  snprintf(Prn.device, sizeof Prn.device, "none");
}

void PrinterCapsRead(HDC dc) {
  PrinterCapsFill(&Prn.caps, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                  GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, PLANES), GetDeviceCaps(dc, NUMCOLORS),
                  GetDeviceCaps(dc, SIZEPALETTE), GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                  GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE));
}

// The system's print-setup dialog; 1 when a printer DC was chosen.
int PrinterSetup(HWND owner) {
  PRINTDLGA pd;
  memset(&pd, 0, sizeof pd);
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP | PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  pd.nCopies = 1;
  Sw.modalDepth++;
  BOOL ok = ComDlgPrint(&pd);
  Sw.modalDepth--;
  if (!ok || !pd.hDC) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    ShellTrace("print setup: none chosen");
    return 0;
  }
  PrinterForget();
  gPrinterDc = pd.hDC;
  Prn.haveDc = 1;
  if (pd.hDevNames) {
    const DEVNAMES* n = (const DEVNAMES*)GlobalLock(pd.hDevNames);
    if (n) {
      snprintf(Prn.device, sizeof Prn.device, "%s", (const char*)n + n->wDeviceOffset);
      snprintf(Prn.port, sizeof Prn.port, "%s", (const char*)n + n->wOutputOffset);
      GlobalUnlock(pd.hDevNames);
    }
    GlobalFree(pd.hDevNames);
  }
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  PrinterCapsRead(gPrinterDc);
  Prn.scale = PrintFitScale(View.width);
  ShellTrace("print setup: %s on %s, %d dpi, page %d x %d, offset %d,%d", Prn.device, Prn.port, Prn.caps.dpiX,
             Prn.caps.pageW, Prn.caps.pageH, GetDeviceCaps(gPrinterDc, PHYSICALOFFSETX),
             GetDeviceCaps(gPrinterDc, PHYSICALOFFSETY));
  return 1;
}

INT_PTR CALLBACK HcpyProc(HWND d, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      HcpyStart(d);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDOK: {
          // A field out of its range is refused, as the other dialogs do:
          // the dialog stays with the field marked.
          int bad = HcpyBadField(d);
          if (bad) return TRUE;
          HcpyUpdate(d, 0);
          if (!Prn.haveDc && !Prn.clip) return TRUE;
          EndDialog(d, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
        case 1602:
          if (PrnColorsRun) PrnColorsRun(d);
          return TRUE;
        case 1603:
          if (Checked(d, 1612)) ScreenCapsRead();
          else PrinterSetup(d);
          EndDialog(d, 0);
          return TRUE;
        case 1604:
          gFitPressed = 1;
          HcpyUpdate(d, 0);
          return TRUE;
        case 1612:
          if (code == BN_CLICKED) {
            // ClipBoard forgets the printer; the map is sized on the screen.
            if (Checked(d, 1612)) ScreenCapsRead();
            else PrinterForget();
            HcpyUpdate(d, 0);
          }
          return TRUE;
        case 1611:
          if (code == BN_CLICKED) HcpyUpdate(d, 1);
          return TRUE;
        case 1610: case 1613: case 1614: case 2008: case 1254: case 1244: case 1245:
          if (code == BN_CLICKED) HcpyUpdate(d, 0);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// --- the targets --------------------------------------------------------------

HPALETTE PrintPaletteMake() {
  struct {
    WORD version, count;
    PALETTEENTRY e[PAL_COLOURS];
  } lp;
  lp.version = 0x300;
  lp.count = PAL_COLOURS;
  for (int i = 0; i < PAL_COLOURS; ++i) {
    lp.e[i].peRed = MainSetup.prnrgb[i].r;
    lp.e[i].peGreen = MainSetup.prnrgb[i].g;
    lp.e[i].peBlue = MainSetup.prnrgb[i].b;
    lp.e[i].peFlags = 0;
  }
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
}

int GridToPrint() {
  int rank = CurrentRank();
  if (rank < 0 || rank > RANK_MAX || !MainSetup.rankView[rank].vgrid) return -1;
  return MainSetup.rankView[rank].ndgrid;
}

// The drawing of a print onto dc; bits, when given, are the memory of the
// bottom-up 24-bit bitmap section of w x h selected in it.
void DrawOn(HDC dc, const PrintPlan& plan, void* bits = nullptr, int w = 0, int h = 0) {
  GdiCanvas g;
  g.dc = dc;
  g.wine = MainSetup.winemods != 0;
  g.printer = plan.target == PRINT_DIRECT;
  Canvas c = GdiCanvasMake(&g);
  if (bits) GdiCanvasDirect(&g, bits, w, h, 1);
  DrawCanvasSet(c);
  Rd.togs = View.togs;
  Rd.ctrl = 0;
  Rd.drawAbort = 0;
  Sw.drawAbort = 0;
  PrintBegin(plan);
  PrintDraw(GridToPrint());
  PrintEnd();
  GdiCanvasEnd(&g);
  GdiFlush();
}

void PrintDirect(const PrintPlan& plan) {
  HDC dc = gPrinterDc;
  HPALETTE pal = PrintPaletteMake();
  HPALETTE old = pal ? SelectPalette(dc, pal, FALSE) : nullptr;
  if (pal) RealizePalette(dc);
  DOCINFOA di;
  memset(&di, 0, sizeof di);
  di.cbSize = sizeof di;
  di.lpszDocName = "QUIL Hardcopy";
  if (StartDocA(dc, &di) <= 0) {
    SystemError(GetLastError());
  } else {
    if (StartPage(dc) <= 0) {
      SystemError(GetLastError());
    } else {
      DrawOn(dc, plan);
      EndPage(dc);
    }
    EndDoc(dc);
  }
  if (old) SelectPalette(dc, old, FALSE);
  if (pal) DeleteObject(pal);
  ShellTrace("print direct: f %.6g origin %d,%d", plan.f, plan.x0, plan.y0);
}

// A bitmap of w x h in a memory DC compatible with dc, cleared black or
// white; 0 (reported) when either can't be made.
struct MemBitmap {
  HDC mem = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  ~MemBitmap() {
    if (mem && old) SelectObject(mem, old);
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
  }
  int Make(HDC dc, int w, int h, int black) {
    // A test's short memory refuses as the system would.
    if (PrintFaultWanted("print-dc")) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    else mem = CreateCompatibleDC(dc);
    if (!mem) {
      SystemError(GetLastError());
      return 0;
    }
    if (PrintFaultWanted("print-map")) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    else bmp = GdiDib24Make(dc, w, h, 1, &bits);
    if (!bmp) {
      SystemError(GetLastError());
      return 0;
    }
    old = SelectObject(mem, bmp);
    RECT r = {0, 0, w, h};
    FillRect(mem, &r, (HBRUSH)GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH));
    return 1;
  }
};

void PrintBitmap(const PrintPlan& plan) {
  HDC dc = gPrinterDc;
  if (Prn.darkField &&
      MsgBoxWait(Sw.main,
                 "Print Background will be Solid Black and may use a Large Amount of Ink\n\nContinue ?",
                 "Warning ...", MB_YESNO) != IDYES)
    return;
  MemBitmap m;
  if (!m.Make(dc, plan.side, plan.side, Prn.darkField)) return;
  DrawOn(m.mem, plan, m.bits, plan.side, plan.side);
  DOCINFOA di;
  memset(&di, 0, sizeof di);
  di.cbSize = sizeof di;
  di.lpszDocName = "QUIL Hardcopy";
  if (StartDocA(dc, &di) <= 0) {
    SystemError(GetLastError());
    return;
  }
  if (StartPage(dc) <= 0) {
    SystemError(GetLastError());
  } else {
    SetStretchBltMode(dc, Prn.bw ? BLACKONWHITE : HALFTONE);
    int side = Prn.caps.pageH;
    if (!StretchBlt(dc, (Prn.caps.pageW - side) / 2, 0, side, side, m.mem, 0, 0, plan.side, plan.side, SRCCOPY))
      SystemError(GetLastError());
    EndPage(dc);
  }
  EndDoc(dc);
  ShellTrace("print bitmap: side %d f %.6g origin %d,%d", plan.side, plan.f, plan.x0, plan.y0);
}

// The bitmap as a packed DIB (header and 24-bit rows) in global memory,
// copied from the section's own rows (bottom-up, as a packed DIB holds
// them); null when it can't be made.
HGLOBAL PackedDib(const void* bits, int w, int h) {
  BITMAPINFOHEADER bi;
  memset(&bi, 0, sizeof bi);
  bi.biSize = sizeof bi;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  bi.biCompression = BI_RGB;
  bi.biSizeImage = (DWORD)BoxFillStride(w) * (DWORD)h;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof bi + bi.biSizeImage);
  if (!g) return nullptr;
  unsigned char* p = (unsigned char*)GlobalLock(g);
  if (!p) {
    GlobalFree(g);
    return nullptr;
  }
  memcpy(p, &bi, sizeof bi);
  memcpy(p + sizeof bi, bits, bi.biSizeImage);
  GlobalUnlock(g);
  return g;
}

double MsSince(const LARGE_INTEGER& t0) {
  LARGE_INTEGER f, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t1);
  return f.QuadPart ? (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)f.QuadPart : 0.0;
}

void PrintClipboard(const PrintPlan& plan) {
  LARGE_INTEGER t0;
  QueryPerformanceCounter(&t0);
  HDC screen = GetDC(Sw.main);
  if (!screen) {
    SystemError(GetLastError());
    return;
  }
  MemBitmap m;
  int made = m.Make(screen, plan.mapW, plan.mapH, Prn.darkField);
  ReleaseDC(Sw.main, screen);
  if (!made) return;
  double makeMs = MsSince(t0);
  HGDIOBJ oldPal = DrawRes.palette ? SelectPalette(m.mem, DrawRes.palette, FALSE) : nullptr;
  LARGE_INTEGER td;
  QueryPerformanceCounter(&td);
  DrawOn(m.mem, plan, m.bits, plan.mapW, plan.mapH);
  double drawMs = MsSince(td);
  if (oldPal) SelectPalette(m.mem, (HPALETTE)oldPal, FALSE);
  LARGE_INTEGER tc;
  QueryPerformanceCounter(&tc);
  // The clipboard gets the device-independent bitmap alone: the system
  // offers a bitmap handle made from it to a program that pastes one.
  // (Under Wine another program gets no handle either way, ours or made.)
  // One format instead of two halves the clipboard's time (its server
  // copies every format through a pipe). It is packed before the
  // clipboard is emptied, so that a failure leaves what was there.
  HGLOBAL dib = PackedDib(m.bits, plan.mapW, plan.mapH);
  double packMs = MsSince(tc);
  if (!dib) {
    SystemError(GetLastError());
    return;
  }
  if (!OpenClipboard(Sw.main)) {
    SystemError(GetLastError());
    GlobalFree(dib);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_DIB, dib)) {
    SystemError(GetLastError());
    GlobalFree(dib);
  }
  CloseClipboard();
  double clipMs = MsSince(tc);
  ShellTrace("print clipboard: %d x %d f %.6g sort %d boxes %lld draw ms %.1f ms %.1f (map %.1f pack %.1f clipboard %.1f)",
             plan.mapW, plan.mapH, plan.f, Prn.layerSort, (long long)Rd.boxesDrawn, drawMs, MsSince(t0), makeMs,
             packMs, clipMs);
}

void ViewFresh() {
  ViewUpdate();
  const DrawArea& a = View.area;
  DrawViewSet(View.cxi, View.cyi, View.width, a.left, a.top, a.right, a.bottom, View.aspectSetup,
              MainSetup.drawres, MainSetup.celldrawres);
}

}  // namespace

void PrintRun() {
  if (DrawAreaEmpty(View.area)) return;
  Prn.bitmapFactor = PrintBitmapFactorOf(Sw.toolClass);
  Prn.guardHalf = GuardHalf();
  View.printing = 1;
  ViewUpdate();
  Sw.modalDepth++;
  INT_PTR r = DialogBoxParamA(Sw.inst, "HCPY", Sw.main, HcpyProc, 0);
  Sw.modalDepth--;
  if (r != 1) {
    View.printing = 0;
    ViewUpdate();
    ShellTrace("print: dialog closed (%d)", (int)r);
    return;
  }
  PaneTextSet(602, "Printing Screen ...");
  ViewFresh();
  PrintPlan plan;
  PrintPlanMake(&plan, AreaW(), AreaH());
  if (plan.target == PRINT_DIRECT) {
    if (!gPrinterDc || gPrinterIsScreen) {
      ErrorShow("Information required, do Setup ... then Print again");
    } else if (!Prn.fullRes) {
      PrintDirect(plan);
    } else if (Sw.wineMode) {
      PrintDirect(plan);
      PauseShow(500);
    } else if (MsgBoxWait(Sw.main, "Printing may take a Long Time\n\nContinue ?", "Print Direct", MB_YESNO) ==
               IDYES) {
      PrintDirect(plan);
    }
  } else if (plan.target == PRINT_CLIP) {
    PrintClipboard(plan);
  } else if (!gPrinterDc || gPrinterIsScreen) {
    ErrorShow("Information required, do Setup ... then Print again");
  } else {
    PrintBitmap(plan);
  }
  View.printing = 0;
  ViewFresh();
}

void PrintSetupLimit() { PrintSetupMapLimit(GetSystemMetrics(SM_CXFULLSCREEN) / 2); }
