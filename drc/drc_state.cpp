/*
 * Builds and tears down DrcState: construction resets every engine part; destruction frees lanes,
 * pool, mapper and maps, then drops the log.
 */
#include "drc_state.h"

#include <cstring>

#include "host.h"

DrcState::DrcState() { DrcEngineReset(*this); }

DrcState::~DrcState() {
  DrcLanesReset(*this);
  DrcPoolReset(*this);
  MapperFree(*this);
  DrcMapReset(*this);
  TextDrop(&run.log);
}

void DrcSharedReset(DrcState& st) {
  std::memset(&st.g, 0, sizeof st.g);
  st.g.scale = 1000.0;
  std::strcpy(st.g.physunit, "um");
}

void DrcErrorShow(DrcState& st, const char* text) {
  st.g.abortFlag = 1;
  if (!st.g.lane) HostError(text);
}
