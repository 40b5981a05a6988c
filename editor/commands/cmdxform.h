// Transforming the selection in place: quarter and exact turns with
// rotated step copies (Rot), mirroring about an axis (Flp), scaling about
// each object's centre (ReSz), growing by a distance (OvSz), snapping to a
// pitch (Snap) and new text sizes and path widths (Csiz, Cwth).
// Platform-free. An object whose result would lie beyond +-2^29 is left as
// it was; the pass counts such objects and tells the user how many.
#ifndef QUIL_EDITOR_COMMANDS_CMDXFORM_H
#define QUIL_EDITOR_COMMANDS_CMDXFORM_H

#include <cstdint>

struct CmdEngineState;

// What a pass did: objects changed and objects left (out of range, or a
// shape the change would break).
struct XformResult {
  long changed = 0;
  long left = 0;
  long copies = 0;   // Rot's step copies made
  int stopped = 0;   // a capacity refusal ended the step copies
};

// The quarter count of a whole-degree angle (any sign, any size): 1, 2 or
// 3 for 90, 180, 270 (mod 360), else 0.
int XformQuarter(long degrees);
// An orientation code turned by q quarter turns (mirror kept).
int XformOrientTurn(int code, int q);
// An orientation code mirrored about a vertical line (mirrorX 1: x := -x)
// or a horizontal one (0: y := -y).
int XformOrientFlip(int code, int mirrorX);

// Rot about (cx, cy) by angle degrees, steps rotated copies (0: turn in
// place), textOnly: turn selected texts' orientations only. Nothing happens
// (0) for an angle of 0 or beyond +-3600. Takes the undo backup.
int RotCore(CmdEngineState& st, int32_t cx, int32_t cy, double angle, int steps, int textOnly, XformResult* out);
// Flp about the axis between the two points (the longer cursor axis).
int FlipCore(CmdEngineState& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int textOnly, XformResult* out);
// ReSz by the multiplier's magnitude, clamped to 0.01..100.
int ResizeCore(CmdEngineState& st, double mult, XformResult* out);
// OvSz by a database units (either sign).
int OversizeCore(CmdEngineState& st, int32_t a, XformResult* out);
// Snap to pitch g (database units, at least 1).
int SnapCore(CmdEngineState& st, int32_t g, XformResult* out);
// Csiz: every selected text gets size.
int TextSizeCore(CmdEngineState& st, int32_t size, XformResult* out);
// Cwth: every selected path that is not a text gets width, or with mark
// (+1 Inline, -1 Extended) only its end style; end vertices follow so that
// the covered length stays. ends: path ends left in place because moving
// them would fold the path back.
int PathWidthCore(CmdEngineState& st, int32_t width, int mark, XformResult* out, long* ends = nullptr);

// The snap pitch (database units) of a value in physical units: the
// magnitude, at least 1; 0 when it is no number or beyond 2^29.
int32_t SnapPitch(double value, double scale);
// ReSz's multiplier rule.
double ResizeMultiplier(double value);

// What the commands remember between runs (the rest lives in the setup
// file: rotangle=, reszmult=, ovszdist=, csize=, cwidth=).
struct CmdXformState {
  double snapLast = 1;   // SNAP's value, physical units
  int flipTextMode = 0;  // FLP's last mode
};
// Global: the one editor's transform-command settings.
extern CmdXformState CmdXform;

// --- handlers -----------------------------------------------------------------
void HandlerRot(CmdEngineState& st);
void HandlerFlp(CmdEngineState& st);
void HandlerResz(CmdEngineState& st);
void HandlerOvsz(CmdEngineState& st);
void HandlerSnap(CmdEngineState& st);
void HandlerCsiz(CmdEngineState& st);
void HandlerCwth(CmdEngineState& st);

#endif
