// Res and Cap: quick estimates of a wire's resistance and of a
// capacitance, term by term into a running total shown in pane 602; first
// from the selection (automatic), then from pairs of points (manual).
// Platform-free; the span just measured is drawn through CmdShell.span.
#ifndef QUIL_EDITOR_COMMANDS_CMDMEASURE_H
#define QUIL_EDITOR_COMMANDS_CMDMEASURE_H

#include <cstdint>

struct CmdEngineState;

struct MeasureState {
  double total = 0;
  double width = 0;     // the resistance wire's width W, database units
  int widthKnown = 0;
  int autoDone = 0;     // a repeated start goes on with manual terms
  int fringe = 0;       // Cap's kind: 1 fringe, 0 area
  double manualR = 0;   // the manual sheet resistance of the last RES
  int32_t span[4] = {0, 0, 0, 0};  // the last term's points
  char line[120] = "";  // pane 602's term line, shown again at each restart
};
// Global: the one editor's measurement, shared by Res and Cap.
extern MeasureState Measuring;

void MeasureReset();
// The panel's part: a command button whose flags have bit 1 opens the
// dialog again on its next start.
void MeasureAutoClear();

// The area of a closed polygon in square database units by scan lines:
// each line y = a from the lowest vertex up to, not including, the highest
// counts one unit of height, and a horizontal edge on a line adds its length
// for that line. -1 when the polygon is not closed. spans (may be null)
// receives each line's area as it is counted; st (may be null) is polled
// for Esc.
double PolygonScanArea(const int32_t* xs, const int32_t* ys, int n, CmdEngineState* st,
                       void (*spans)(void* ctx, int32_t y, int64_t width, int32_t x1, int32_t x2) = nullptr,
                       void* ctx = nullptr);

// The automatic parts. Res: 1 measured (or nothing selected), 0 the widths
// disagree (said; the automatic flag cleared). row: 1..32.
int ResAuto(CmdEngineState& st, int row);
void CapAuto(CmdEngineState& st, double ca, double cf, const char* units);
// One manual pair of points.
void ResManual(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void CapManual(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double ca, double cf, const char* units);

void HandlerRes(CmdEngineState& st);
void HandlerCap(CmdEngineState& st);

#endif
