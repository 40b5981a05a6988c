// The cell files a reader writes: their folder, and the end of each cell
// (the header and layer table written, the file closed, the run's highest
// counts kept). The reader shows its own counters, log lines and messages.
#ifndef QUIL_CONVERTERS_CNVTLCOUT_H
#define QUIL_CONVERTERS_CNVTLCOUT_H

#include <cstddef>

// The run's output folder: never the drawing folder itself, made when
// missing (the user told so under the program's name), then the cell files'
// folder, written in the old record form when old. 0 with the reason in
// msg (size bytes).
int CnvTlcFolderSet(const char* folder, const char* program, int old, char* msg, size_t size);

// The records of one cell, or the highest of the run's cells.
struct CnvCellCounts {
  long boxes, paths, texts, vertices, calls;
};

enum { CNV_LAYERROW_NAME = 9 };  // a cell file's layer name: 8 characters

// What the reader knows of the finished cell.
struct CnvCellEnd {
  const char* cell;  // the cell file's name
  double scale;
  const char* unit;
  const char* date;  // 8 characters each are kept
  const char* time;
  int rank;
  int layerTable;  // write the layer table after the header
  int old;         // the old record form
  int nLayers;     // rows offered to row
  void* ctx;
  // Row i of the layer table into name (CNV_LAYERROW_NAME bytes) and *tlc;
  // 0 leaves the row out of the table.
  int (*row)(void* ctx, int i, char* name, int* tlc);
};

// Writes the header (counts from c) and the layer table to the open cell
// file and closes it. 0 when the file was not written whole: the reader
// says so. Else max and *highestRank take c and the cell's rank.
int CnvCellFinish(const CnvCellEnd* e, const CnvCellCounts* c, CnvCellCounts* max, int* highestRank);

#endif
