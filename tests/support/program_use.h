// The frame's program for an engine run without its window, as tests and
// the tools beside them start one.
#ifndef QUIL_TESTS_SUPPORT_PROGRAM_USE_H
#define QUIL_TESTS_SUPPORT_PROGRAM_USE_H

#include "satlib.h"

namespace program_runs {

// p made the current program: its settings' keys and defaults, its lists
// (none when null), the plain edition, st handed to its hooks.
inline void ProgramUse(SatProgram& p, const char* name, const char* const* keys, const char* const* defaults,
                       SatUsfList* lists = nullptr, void* st = nullptr) {
  p = SatProgram();
  p.displayName = name;
  p.keys = keys;
  p.defaults = defaults;
  p.lists = lists;
  p.edition = &SatEditionPlain;
  SatProgramSet(&p, st);
}

}  // namespace program_runs

#endif
