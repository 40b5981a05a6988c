// The earlier name of the output gate's file writer: SafeWriteOpen,
// SafeWriteCommit, SafeWriteSetAside and SafeWriteReplace are the gate's
// (lib/outgate.h), which writes every file whole through a scratch file in
// its folder and never over a protected file.
#ifndef QUIL_LIB_SAFEWRITE_H
#define QUIL_LIB_SAFEWRITE_H

#include "outgate.h"

#endif
