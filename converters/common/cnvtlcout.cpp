/*
 * Sets the folder and record form the cell files are written with, then finishes each cell.
 * CnvCellFinish fills the shared header TLCh from the reader's data and counts, writes it and the
 * layer table to the writer's open file, closes it, and folds the cell's counts into the run's
 * highest.
 */
#include "cnvtlcout.h"

#include <cstdint>
#include <cstdio>

#include "host.h"
#include "q7tlcrw.h"
#include "satutil.h"

namespace {

// Asks row for every index twice: once to count the rows kept, because the count is written before
// them, and again to write them. Any failed print sets TlcWriter.failed.
void LayerTable(const CnvCellEnd* e, FILE* f) {
  char name[CNV_LAYERROW_NAME];
  int tlc = 0;
  int rows = 0;
  for (int i = 0; i < e->nLayers; ++i)
    if (e->row(e->ctx, i, name, &tlc)) ++rows;
  int bad = fprintf(f, e->old ? "=L\n%d\n" : "<L>\n%d\n", rows) < 0;
  for (int i = 0; i < e->nLayers; ++i)
    if (e->row(e->ctx, i, name, &tlc) && fprintf(f, "%s %d\n", name, tlc) < 0) bad = 1;
  if (!e->old && fprintf(f, "</L>\n") < 0) bad = 1;
  if (bad) TlcWriter.failed = 1;
}

void Highest(long v, long* m) {
  if (v > *m) *m = v;
}

}  // namespace

int CnvTlcFolderSet(const char* folder, const char* program, int old, char* msg, size_t size) {
  if (!PathDiffer(folder, "")) {
    snprintf(msg, size, "Cell Files will be Written to the Drawing Folder ... Can't Continue");
    return 0;
  }
  switch (SatMkdir(folder)) {
    case SAT_MKDIR_MADE:
      snprintf(msg, size, "Folder %s was Created", folder);
      HostMsgBox(msg, program, HOST_CAP_PROGRAM, HOST_OK);
      break;
    case SAT_MKDIR_THERE:
      break;
    default:
      snprintf(msg, size, "Folder %s is Invalid", folder);
      return 0;
  }
  if (!TlcOutputSet(folder)) {
    snprintf(msg, size, "Unable to Write TLC File ... Can't Continue");
    return 0;
  }
  WriteOldTlc = old;
  return 1;
}

int CnvCellFinish(const CnvCellEnd* e, const CnvCellCounts* c, CnvCellCounts* max, int* highestRank) {
  snprintf(TLCh.name, sizeof TLCh.name, "%s", e->cell);
  TLCh.scale = e->scale;
  snprintf(TLCh.unit, sizeof TLCh.unit, "%s", e->unit);
  snprintf(TLCh.date, sizeof TLCh.date, "%.8s", e->date);
  snprintf(TLCh.time, sizeof TLCh.time, "%.8s", e->time);
  TLCh.rank = e->rank;
  // The header's bounds are fixed at 0,0 to 100,100, not computed from the cell's records.
  TLCh.l = 0;
  TLCh.b = 0;
  TLCh.r = 100;
  TLCh.t = 100;
  TLCh.nb = (int32_t)c->boxes;
  // Paths and texts share the header's path count: 3 paths and 2 texts give np 5.
  TLCh.np = (int32_t)(c->paths + c->texts);
  TLCh.nv = (int32_t)c->vertices;
  TLCh.nc = (int32_t)c->calls;
  WriteH();
  if (e->layerTable && TlcWriter.file) LayerTable(e, TlcWriter.file);
  if (!TlcWriteClose()) return 0;
  Highest(c->boxes, &max->boxes);
  Highest(c->paths, &max->paths);
  Highest(c->texts, &max->texts);
  Highest(c->vertices, &max->vertices);
  Highest(c->calls, &max->calls);
  if (e->rank > *highestRank) *highestRank = e->rank;
  return 1;
}
