// Printing and the clipboard copy of the view: the print settings, the
// printer's capabilities, the three targets' scale factors, page origins
// and point transforms, the fit scale, the clipboard map size, the texts of
// the HCPY dialog and the drawing of a print (layer sort, grid, origin
// marker). Everything here is arithmetic over the renderer; the window code
// reads the device, makes the device contexts and bitmaps and sends them on.
#ifndef QUIL_EDITOR_SHELL_PRINT_H
#define QUIL_EDITOR_SHELL_PRINT_H

#include <cstddef>
#include <cstdint>

enum { PRINT_DIRECT = 0, PRINT_BITMAP = 1, PRINT_CLIP = 2 };
enum { LAYER_SORT_NONE = 0, LAYER_SORT_UP = 1, LAYER_SORT_DOWN = 2 };
enum { PRINT_MAP_MIN = 64, PRINT_NAME_SIZE = 256 };

struct PrinterCaps {
  int dpiX = 0, dpiY = 0;
  int bits = 0, planes = 0;
  int colours = 0;       // -1: more than 8 bits
  int paletteSize = 0;   // 0: the device reports none
  int pageW = 0, pageH = 0;        // pixels
  double inchW = 0, inchH = 0;     // inches
};

struct PrintState {
  int haveDc = 0;                         // a printer (or the screen) was set up
  char device[PRINT_NAME_SIZE] = "none";
  char port[PRINT_NAME_SIZE] = "LPT1:";
  PrinterCaps caps;
  double scale = 100.0;                   // print scale factor
  double fitScale = 0.0;
  // Modes of the HCPY dialog.
  int clip = 0, darkField = 0, bw = 0, direct = 0, rotate = 0, fullRes = 0;
  int layerSort = LAYER_SORT_NONE;
  double bitmapFactor = 1.0;              // by the tool-strip screen class
  int guardHalf = 0;                      // the renderer's guard half-size (half the
                                          // screen width); 0 unknown
};

// Global: the one editor's print settings (the keyed ones live in the
// setup: prnupi=, prnhshift=, prnvshift=, prnbw=, prnrgb%d=).
extern PrintState Prn;

void PrintReset();

// Oversampling of a page bitmap by screen class 0..3 (2.0, 1.6, 1.25, 1.0).
double PrintBitmapFactorOf(int screenClass);

// Capabilities from what a device reports: the inches are pixels over dots
// per inch, or the millimetres when the device gives no resolution.
void PrinterCapsFill(PrinterCaps* c, int dpiX, int dpiY, int bits, int planes, int numColours,
                     int paletteSize, int pageW, int pageH, int mmW, int mmH);

// prnupi= as used: 25400 when 0 or less.
double PrintUnitsPerInch();
// The scale at which the view (width in database units) fills the page's
// width (its height when rotated); 0 when the page or the view is unknown.
double PrintFitScale(double viewWidth);

// The number fields of the HCPY dialog.
enum { HCPY_VSHIFT = 1600, HCPY_HSHIFT = 1601, HCPY_SCALE = 1606, HCPY_MAP_WIDTH = 1607, HCPY_UPI = 1609 };
// The page shifts, in inches, either way.
enum { PRINT_SHIFT_MAX = 100 };
// A field's text as its value: 1 when the text is one number in the field's
// range (a shift within PRINT_SHIFT_MAX, a scale above 0, a map width a
// whole number, clamped afterwards by PrintMapWidthClamp, units
// per inch any finite number, 0 or less standing for 25400), else 0: the
// dialog refuses it and the setting keeps its value.
int PrintFieldRead(int id, const char* text, double* v);
// A shift as printing uses it: within PRINT_SHIFT_MAX whatever the setup
// file held.
double PrintShift(double inches);

// The clipboard map width: at most twice the guard half-size, 64 when 64
// or less.
int PrintMapWidthClamp(int64_t typed, int guardHalf);
// prnbw= as read from the setup held to the same limits, so a negative or
// huge value never sizes a bitmap.
void PrintSetupMapLimit(int guardHalf);
// The map's height for a drawing area w x h (pixels) and aspect=.
int PrintMapHeight(int mapWidth, int areaW, int areaH, double aspect);

// The least printer resolution that keeps the smallest object drawn at a
// dot: view width / (page height in inches x smallest size). 0 when either
// is unknown (no printer set up, nothing drawn).
int PrintMinReqDpi(double inchH, int32_t smallest, double viewWidth);

// The information text of the dialog (field 1605). drawW, drawH: the
// drawing area in pixels.
void PrintInfoText(char* out, size_t size, int mapWidth, int drawW, int drawH);

// Where and how big one print is drawn.
struct PrintPlan {
  int target = PRINT_DIRECT;
  double f = 1.0;          // device pixels per screen pixel
  int x0 = 0, y0 = 0;      // page origin, device pixels
  int side = 0;            // the square page bitmap (PRINT_BITMAP)
  int mapW = 0, mapH = 0;  // the clipboard bitmap (PRINT_CLIP)
  int guardX = 0, guardY = 0;
  double m[4] = {1, 0, 0, 1};  // (dx, dy) database units -> device pixels
};

// The plan of a print of the renderer's view (DrawViewSet) on a drawing
// area of areaW x areaH pixels. The target follows the modes (ClipBoard,
// Print Direct, else the bitmap).
void PrintPlanMake(PrintPlan* p, int areaW, int areaH);

// Point transforms: a top-cell point to device pixels relative to the page
// origin (the plan's factor and the renderer's view).
void PrintXformDirect(const PrintPlan& p, double x, double y, double* X, double* Y);
void PrintXformBitmap(const PrintPlan& p, double x, double y, double* X, double* Y);
void PrintXformClip(const PrintPlan& p, double x, double y, double* X, double* Y);

// The renderer's printing flags, transform and clip for the plan; PrintEnd
// clears them.
void PrintBegin(const PrintPlan& p);
void PrintEnd();

// The print's drawing: the cell in one pass, or each visible layer in its
// own pass (ascending or descending), then display grid n when grid >= 0
// and, on the bitmap targets, the origin marker with toggle R.
void PrintDraw(int grid);

// The printer edition of DrawMarker (a point of the level in force; the
// origin marker's point is the top cell's): nothing when printing directly.
void DrawMarkerPrint(int image, int32_t x, int32_t y, int colour);

// A machine short of memory, as a test makes one: 1 when the variable
// QUIL7_FAULT lists what (a comma-separated list: "print-dc" for the map's
// memory DC, "print-map" for its bitmap), which is then refused.
int PrintFaultWanted(const char* what);

#endif
