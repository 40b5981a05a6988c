// The editor as the outside-check programs start it in a drawing folder:
// its settings read, every layer active and open, one cell loaded.
#ifndef QUIL_TESTS_OUTSIDE_LOAD_H
#define QUIL_TESTS_OUTSIDE_LOAD_H

#include <cstdio>

#include "celltable.h"
#include "host.h"
#include "layerview.h"
#include "mainsetup.h"
#include "pending.h"
#include "store.h"
#include "undo.h"
#include "view.h"

// 1 with the cell loaded; 0 after saying on stderr what is missing.
inline int OutsideCellLoad(const char* cell) {
  HostConsoleSet(stderr, HOST_IDYES);
  MainSetupReset();
  if (!MainSetupRead()) {
    fprintf(stderr, "no QUIL7.USF\n");
    return 0;
  }
  ViewReset();
  LayerViewReset();
  LyrView.viewOverride = LyrView.openOverride = 1;
  LyrActiveBuild();
  if (!DrawingCrfRead() || CellLoadByName(cell) != 1) {
    fprintf(stderr, "can't load %s\n", cell);
    return 0;
  }
  return 1;
}

#endif
