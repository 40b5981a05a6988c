// Reading TLC cell files into the satellites' paged record store, and
// writing TLC cell files, in either record form.
#ifndef QUIL_LIB_Q7TLCRW_H
#define QUIL_LIB_Q7TLCRW_H

#include <cstdint>
#include <cstdio>

#include "q7tlcdef.h"

// ---- record store ----------------------------------------------------

struct TlcStoreState {
  int32_t nB = 0, nP = 0, nV = 0;
  int32_t nA[NRANK + 1] = {};
  // Limits; the store's own unless a test lowers them.
  int32_t limB = BMAX, limP = PMAX, limV = VMAX, limA = AMAX;
  int BlimFlag = 0, PlimFlag = 0, VlimFlag = 0, AlimFlag = 0;
  int oomFlag = 0;       // a block could not be allocated
  int lastMissing = 0;   // the last read found no file
  int textMode = 0;      // 0 keep texts, 1 drop them (layer tools, rule checker)
  int cellNoOutline = 0; // ReadC takes o, x, y only (record-at-a-time converters)
  // Marks of 512 layers (flag word & 0x1FF) whose boxes, paths and texts
  // TlcMakeB, TlcMakeP and TlcMakeT store; null: all. A record of another
  // layer is passed over: it takes no room, yet counts against the limits as
  // if stored, so a read meets a limit where it always did.
  const unsigned char* onlyLayers = nullptr;
  int32_t passB = 0, passP = 0, passV = 0;  // passed over since freeBPV
};
extern TlcStoreState TlcStore;

// Frees every block and clears counts and flags (start of a run, tests).
void TlcStoreReset();
// Clears the limit flags: each run starts with a store that takes records.
void TlcLimitsReset();
int TlcLimitHit();  // any limit flag or the out-of-memory flag is set

int allocB(int i);
int allocP(int i);
int allocV(int i);
int allocA(int depth, int i);
int32_t getB(int field, int32_t n);
int32_t getP(int field, int32_t n);
int32_t getV(int field, int32_t n);
int32_t getA(int depth, int field, int32_t n);
// The five fields of box n in one lookup (walks that read every box); null
// where getB would give zeros.
const int32_t* TlcBoxRow(int32_t n);
int putB(int32_t value, int field, int32_t n);
int putP(int32_t value, int field, int32_t n);
int putV(int32_t value, int field, int32_t n);
int putA(int32_t value, int depth, int field, int32_t n);
void freeBPV();
void freeCEL(int depth);

int TlcBLim();
int TlcPLim();
int TlcVLim();
int TlcALim();
int TlcMakeB();
// 1 when the store passes the records of layer over (TlcStore.onlyLayers).
int TlcPassOver(int32_t layer);
// A box passed over without being made: counted as TlcMakeB counts it, 0
// (with the limit's message) when the box limit is reached.
int TlcPassB();
int TlcMakeP();
int TlcMakeT();
int TlcMakeC(int level);

// Unpacks the text of stored path n (a text) into out; its length.
int TlcTextGet(int32_t n, char* out, int size);

// Applies orientation code 0..7 to a point in place; other codes leave it.
void OrientXY(int o, int32_t* x, int32_t* y);

// ---- reading ---------------------------------------------------------

extern FILE* rTLCfile;
int ReadB();
int ReadP();
int ReadT();
int ReadC(int level);
const char* getCDATAtext(const char* line);
// 0 read; 1 empty name, no file (TlcStore.lastMissing), a record that did
// not parse, a limit reached, or a read error of the file.
int TlcReadBPV(const char* name);
// 1 when the cell file at path (matched as the system matches names) reads
// whole, for a program that copies a cell file without reading its records.
int TlcFileWhole(const char* path);
int TlcReadC(const char* name, int level);
// Record at a time, for programs that convert records as they read them
// instead of storing them: open "<name>.TLC", then for each record tag
// returned ('H', 'L', 'C', 'B', 'P', 'T', ...) call its reader (ReadB ...);
// TlcReadEnd closes and gives 1 when the file could not be read whole.
int TlcReadOpen(const char* name);
int TlcReadTag();
int TlcReadEnd();

// The same reads from the reader's own line source after the caller opened
// it (on memory, for instance): TlcLineOpenMem (TlcReaderSource (), ...).
struct TlcLineIn;
TlcLineIn* TlcReaderSource();
int TlcReadBPVSource();
int TlcReadCSource(int level);

// ---- writing ---------------------------------------------------------

struct TlcWriterState {
  FILE* file = nullptr;
  int oldForm = 0;        // WriteOldTlc
  int failed = 0;         // a write failed since SatTlcCreate
  char drive[3] = "";     // output drive and folder
  char folder[260] = "";
  char path[260] = "";    // the cell file SatTlcCreate stands for
  int hold = 0;           // cells are written to scratch files kept for TlcSettle
  char scratch[270] = ""; // unused: the output gate keeps the scratch names
  // Set after SatTlcCreate by a program that writes its cell only through
  // these calls: boxes, paths and placements then gather here and reach the
  // stream a buffer at a time (each stream call costs under Wine), ahead of
  // anything else these calls write and of the close, which clears it.
  int batch = 0;
  size_t batchLen = 0;
  char batchBuf[1 << 16];
  // Line ends of the gathered records as the file holds them: CR LF where
  // the stream is in text mode (Windows), made with the record because the
  // gathered bytes bypass the stream's translation.
#ifdef _WIN32
  int batchCrLf = 1;
#else
  int batchCrLf = 0;
#endif
};
extern TlcWriterState TlcWriter;
extern int& WriteOldTlc;
extern FILE*& wTLCfile;

// Splits a tidied output folder into drive and folder; 0 when too long.
int TlcOutputSet(const char* folder);
// Opens "<drive><folder><name>.tlc" (tidied) for a satellite's output: 1
// opened (prolog written unless the old form), 0 when it can't be opened or
// its path is too long. (The editor's cell file opener is TlcCreate.)
int SatTlcCreate(const char* name);
void WriteH();
void WriteC(int level);
void WriteB();
// A path or polygon of more points than the editor opens is written as
// several: a path as paths joining end to end, a polygon as closed polygons
// covering what it covers. The number of records written.
int WriteP();
// A path or polygon of any number of points as WriteP writes one (width 0
// and closed a polygon, width 0 and open a line): the number of records
// written; *points (may be null) gets the points of those records added, a
// header's vertex count.
int WriteFigure(int32_t lyr, int32_t w, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points = nullptr);
// The two halves of WriteFigure: a path (a line) as paths within the
// editor's limit joining end to end, a polygon as closed polygons within
// it: a reader whose format makes a figure enclose ground (a CIF polygon, a
// GDSII boundary) writes it here, and an open one is closed.
int WritePathPoints(int32_t lyr, int32_t w, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points = nullptr);
int WritePolygonPoints(int32_t lyr, const int32_t* x, const int32_t* y, int32_t nv, int64_t* points = nullptr);
void WriteT();
// Closing line (new form) and close: 1 when everything reached the file.
// With hold a failed scratch is removed (the old cell file stays) and a
// complete one waits for TlcSettle.
int TlcWriteClose();
// Closes and removes a cell file left open by a run that stopped: a cell
// cut short must not pass for a whole one (with hold: its scratch file).
void TlcAbandon();
// The held scratch of cell name: keep puts it in the place of the old cell
// file, else it is removed. 1 when the cell file holds the new content.
int TlcSettle(const char* name, int keep);
// Removes every held scratch not settled (the frame, at the end of a run).
void TlcHeldDrop();

#endif
