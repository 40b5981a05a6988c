// How far what a placed cell draws reaches, the outlines of wide paths
// included, learnt from its file and the files of the cells below it: the
// cell table's extents are vertex +/- half width, and a slanted wide path's
// corner lies beyond them. The display passes a placement by on this, so
// that no part of a path goes missing at the view's edge. Learnt once a
// cell until forgotten (a drawing read, a cell file written), never per
// paint; the cell table keeps its extents as stored.
#ifndef QUIL_EDITOR_STORE_CELLREACH_H
#define QUIL_EDITOR_STORE_CELLREACH_H

#include <cstdint>

// The reach of a cell (and everything below it) in its own coordinates,
// its listed extents included: left, bottom, right, top. 0 when nothing
// could be learnt (a cell with no entry or no rank): out holds its listed
// extents then, or zeros.
int CellReach(int cell, int64_t out[4]);
// Forgets everything learnt.
void CellReachForget();

#endif
