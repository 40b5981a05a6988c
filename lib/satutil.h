// Line reading, path tidying and file opening shared by the satellites.
#ifndef QUIL_LIB_SATUTIL_H
#define QUIL_LIB_SATUTIL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// Reads one line (at most n - 1 characters; the rest of a longer line is
// skipped) and copies it to buffer without its leading blanks and tabs.
// Null at end of file or on a read error (ferror tells which).
char* fGetLine(char* buffer, int n, FILE* stream);
// Removes trailing characters outside '!'..'~'; then cuts to n when n > 0.
char* strclip(char* text, int n);
// fclose when open: 0 on success, EOF when the close failed; 1 for null.
int closefile(FILE* stream);

// Tidied copy in a static buffer: lower case, first character and every
// character after a backslash upper case, "X:" followed by a backslash.
// A path that would not fit 260 characters gives "" (PathTooLong is then 1).
const char* PathFix(const char* path);
int PathTooLong();
// Same into the caller's buffer: 0 when it does not fit.
int PathFixTo(char* out, size_t size, const char* path);
// A fixed path put back into its setting (size bytes) only whole: fixing can
// add a drive's backslash, and a setting a character too short for it keeps
// the path as typed rather than lose its end. 1 when put.
int SettingPathPut(char* setting, size_t size, const char* fixed);
// Appends a backslash unless empty or already there; 0 when it does not fit.
int PathSlash(char* path, size_t size);
// Unix form for Wine mode, in a static buffer.
const char* PathToUnix(const char* path);
// Full form of a folder name (the current folder for ""), ending with a
// separator, in a static buffer.
const char* PathFull(const char* name);
// 1 when the two names are different folders.
int PathDiffer(const char* a, const char* b);
// 1 when the two names reach one file: the same full name without regard
// to case or slash direction, or (both existing) the same file under two
// names, as a link gives. 0 for an empty name.
int PathSameFile(const char* a, const char* b);
// Drive "X:" of the program's path from its command line: 1 and the drive,
// or 0 and "".
int ProgDriveFrom(const char* cmdline, char drive[3]);
// The command line of RunProgram: the program quoted when it holds a blank,
// one blank, the argument. 0 when the program is empty or it does not fit.
int RunCommandLine(char* out, size_t size, const char* program, const char* argument);

// snprintf that reports a cut: 1 when the whole text fit, else 0 (and "").
int SatFormat(char* out, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Compares without regard to case (ASCII).
int SatStricmp(const char* a, const char* b);

// A number a person typed into a field: plain decimal notation only --
// blanks around it, an optional minus sign, digits with at most one decimal
// point. No plus sign, exponent, hex, inf or nan spelling ("0x10" is no 16,
// "1e3" no 1000). 1 with the value, else 0.
int TypedNumber(const char* text, double* v);

// A measured value a person types or the system shows (resistance,
// capacitance: they are written with up to 9 significant digits, so a small
// or large one stands as "1e-05"): a TypedNumber with an optional decimal
// exponent, "e" or "E", a sign and 1 to 3 digits. Still no plus sign before
// the number, no hex, inf or nan. 1 with the value, else 0.
int TypedValue(const char* text, double* v);

// A number a person typed into the field labelled label, through the one
// reader of typed numbers (TypedNumber); kind FIELD_WHOLE also wants a whole number within lo..hi,
// kind FIELD_VALUE takes a measured value's exponent too (TypedValue).
// 1 with the value, else 0 and why in text (size bytes), naming the field
// by its label without a closing "=" or ":": "Angle is Not a Number:
// \"1,5\"", "New Rank is Empty", "Layer must be a Whole Number from 1 to
// 256: \"7.9\"".
enum { FIELD_NUMBER = 0, FIELD_WHOLE = 1, FIELD_VALUE = 2 };
int TypedFieldRead(const char* label, const char* field, int kind, long lo, long hi, double* v, char* text,
                   size_t size);

// The one reader of a number in a settings value: decimal notation as the
// programs write their settings -- blanks around it, an optional minus sign,
// digits with at most one decimal point, an optional exponent ("e" or "E",
// a sign, 1 to 3 digits, as "%g" writes a large or small value) and, where
// unit is given, that unit text right after the number (layer logic keeps
// "5um"). No plus sign before it, no hex ("0x10" is no 16), no "inf" or
// "nan", no value beyond a double's range ("1e309") or below its normal
// range ("1e-320": it would lose its digits in the arithmetic).
// SETNUM_UNIT: a number followed by a unit other than the one given.
// SETNUM_LAYERS: a layer list ("1-5 9 12-") with a token of no layer numbers.
enum {
  SETNUM_OK = 0,
  SETNUM_EMPTY = 1,
  SETNUM_BAD = 2,
  SETNUM_RANGE = 3,
  SETNUM_FRACTION = 4,
  SETNUM_UNIT = 5,
  SETNUM_LAYERS = 6
};
int SettingNumber(const char* text, double* v, const char* unit = nullptr);
// The same for a whole-number setting: a number of the reader above that is
// whole and within a 32-bit int (20 nines are no int); SETNUM_FRACTION for
// a fraction, SETNUM_RANGE beyond the int.
int SettingWhole(const char* text, long* v, const char* unit = nullptr);
// The main scale's text: 1 with the value when it is a number the programs
// can divide and multiply coordinates by (SAT_SCALE_MIN..SAT_SCALE_MAX), else 0.
constexpr double SAT_SCALE_MIN = 0.001, SAT_SCALE_MAX = 1e9;
int SatScaleRead(const char* text, double* v);

// Where a window sits, as a settings file keeps it ("%d"): 1 with the
// value when it is a whole number of SettingWhole, else 0 -- and the window
// quietly takes its default place (never a reason to stop a run).
int WindowPlaceRead(const char* text, int* v);
// Why a status of the readers refuses a text, for messages ("" for OK, EMPTY).
const char* SettingWhy(int status);

// strtod's value of text (0 and *end = text when it reads no number), a
// plain decimal of up to 15 digits worked out here: under Windows strtod
// takes a lock and a heap block for every number, the most of a reader
// that reads millions. Such a decimal and its power of ten are exact as
// doubles, so their one division rounds as strtod rounds.
double RealRead(const char* text, char** end);

// v as "%.9g" writes it, cut and counted as snprintf cuts and counts,
// worked out here: under Windows the runtime formats a double a character
// at a time and takes a lock for every step of its digits, the most of a
// converter's note at every object it repairs.
int RealWrite(char* out, size_t size, double v);

// The texts one after another in out, cut as snprintf cuts (at most size - 1
// characters and the end); a null text is empty. The whole length.
size_t StrJoin(char* out, size_t size, std::initializer_list<const char*> parts);

// The sine and cosine of a (radians), worked out here alike on every
// system: the native tools and the Win32 programs then round the same
// points of an arc. MinGW's library leaves them to the x87 unit, slow and
// with results of its own. Within an ulp of the correctly rounded values;
// angles beyond 1,000,000 are first taken modulo 2 pi.
void RealSinCos(double a, double* s, double* c);

// The floor of n / q: the grid cell or column a coordinate falls in, below
// zero as above it. q is not 0, and n / q not INT64_MIN / -1 (no int64_t).
int64_t FloorDiv(int64_t n, int64_t q);

// Opens a file named in the system's own form (drive letters, backslashes),
// for reading only (files are written through lib/outgate.h); the file is
// protected from the run's outputs.
// Off Windows the backslashes become slashes, a drive is dropped and names
// are matched without regard to case, as the programs expect.
FILE* SatOpen(const char* path, const char* mode);
// The same for the file the program replaces after reading it (a layer map,
// a font it extends): this read does not protect it (any other read does).
FILE* SatOpenToReplace(const char* path, const char* mode);
// Creates one folder: 0 made, 1 it exists already, 2 invalid (a part of the
// path is missing, the name is bad or a file has it), 3 the folder it goes in can't be
// written (read-only drawing or no permission).
enum { SAT_MKDIR_MADE = 0, SAT_MKDIR_THERE = 1, SAT_MKDIR_INVALID = 2, SAT_MKDIR_DENIED = 3 };
int SatMkdir(const char* path);
// The path SatOpen would open, for writers that open files themselves
// (through a scratch file, for instance); 0 when it does not fit.
int SatHostPathTo(char* out, size_t size, const char* path);
int SatRemove(const char* path);
// Puts a complete scratch file in the place of path (lib/safewrite.h); on
// failure the scratch is removed and path kept. 1 when replaced.
int SatReplace(const char* scratch, const char* path);
// Size of a file in bytes, -1 when it can't be had (or it is not there). A
// look only: the file is not protected as one the run reads.
long long SatFileSize(const char* path);
// Copies a file whole: 1 done, 0 failed.
int SatCopyFile(const char* from, const char* to);

#endif
