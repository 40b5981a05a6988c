// The output gate: every file a program creates or replaces goes through
// here, and nowhere else (tests/unit/gate/gate_check.py fails the build's
// tests when a program opens a file for writing any other way).
//
// Its two promises:
//  1. Never a drawing's own file or a file the run reads, by any spelling.
//     The target is compared with the protected files by identity (device
//     and inode; on Windows volume serial number and file index, which see
//     through links, short names, case, trailing dots and blanks, ".\" and
//     "..\" forms and other drive spellings) and by its tidied full name;
//     a report (a log, a netlist, a plot, a converter's output ...) is
//     moreover never given the name of a drawing file (*.tlc, *.usf, *.ldm,
//     *.crf, *.dbd). A name that is no file at all is refused whatever the
//     kind: a folder, a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, COM and
//     LPT with a superscript 1-3, with any extension and in any case:
//     Windows opens the device for each) and a
//     stream of a file (a colon anywhere but after a drive letter:
//     "TOP.tlc:alt"), nor a name shaped like the gate's own scratch files,
//     which a later run would remove. A file marked read-only is refused
//     as Windows refuses to replace it (Wine would). A refused target gets no byte: the open fails and the
//     program says its own "unable to write" message; so does a program
//     whose commit fails (the run is then not complete).
//     Two drive letters mapped to one folder under Wine give one file two
//     volume serial numbers: files of one index on two volumes are asked of
//     the system once more (gatefs.h GateFsSameFile), so a protected file
//     reached through the other letter, or a hard link to it there, is
//     still the protected file.
//  2. Whole or not at all. The file is written under a scratch name in its
//     own folder, created exclusively (never a user's file: a clash takes
//     another name), and put in the place of the target in one step only when
//     every write and the close succeeded; a failed or cancelled write
//     removes the scratch and leaves the earlier file as it was. A scratch
//     file is held by its process until it is put in place or removed; the
//     ones a killed run left (held by nobody) are removed when a later run
//     first writes in their folder -- plain files only: a link of that
//     shape, or a second name of another file, stays with what it leads to.
//     An append is written whole too, and after the file as it is at the
//     commit, under a lock of the file's name: two runs appending to one
//     log at once each keep their entry.
//
// Paths are given in the system's form (drive letters, backslashes); off
// Windows they are matched the way the programs' reads match them
// (lib/satutil.h SatOpen), after the gate has dropped trailing dots and
// blanks from every part of the name as Windows does.
#ifndef QUIL_LIB_OUTGATE_H
#define QUIL_LIB_OUTGATE_H

#include <cstddef>
#include <cstdio>

#include "qfile.h"

enum { GATE_PATH_SIZE = 1024 };

// What the program writes, which decides the name rules.
enum GateKind {
  // A report the program makes from the drawing: a log, netlist, node list,
  // script, map, plot, converter output. Never a protected file, never a
  // drawing file's name, and from then on protected itself for this run
  // (a second output of the run can't replace the first).
  GATE_REPORT = 0,
  // A file of any name the program makes on purpose: a cell or cell list
  // of a new drawing, a listing of layers, an archive member. Never a
  // protected file.
  GATE_FILE = 1,
  // A file of the drawing the program keeps itself and replaces on purpose
  // under a fixed name of its own (its settings file, the editor's cells and
  // cell list), never a name the user gives: written whole; only a folder, a
  // device or a stream in its place is refused.
  GATE_OWN = 2,
  // A report that may go to a port instead of a file (the plotter's HP-GL
  // to LPT1): a device of that name is written straight, being no file to
  // keep whole; any other name is a GATE_REPORT.
  GATE_REPORT_OR_PORT = 3,
  // A file whose name came with the data (a decoded file): any name, but
  // never a protected file and never over a file of a drawing's kind that
  // is there already (a cell, a settings file, the cell list, a layer map).
  GATE_DECODED = 4,
  // A file the user names that the program reads and writes again (a font
  // file it extends): never a protected file, never a drawing file's name;
  // unlike a report it may be written more than once in a run.
  GATE_USER = 5,
  // A layer map the user names (the converters' .ldm, read and extended):
  // as GATE_USER, but a layer map may have a layer map's name.
  GATE_LAYER_MAP = 6,
};

// Why the last open was refused (GateLastRefusal).
enum {
  GATE_OPEN_OK = 0,
  GATE_REFUSED_PROTECTED = 1,  // a protected file (read by the run, drawing file, earlier output)
  GATE_REFUSED_DRAWING_NAME = 2,  // a report named like a drawing file
  GATE_REFUSED_NOT_A_FILE = 3, // a folder or a device has the name
  GATE_REFUSED_BAD_NAME = 4,   // empty, too long, or a stream of a file
  GATE_CANT_CREATE = 5,        // no scratch could be made (read-only folder, missing folder)
  GATE_REFUSED_READ_ONLY = 6,  // the file there is marked read-only (Windows)
};

// Scratch files begin and end with these (tests look for leftovers with them).
#define GATE_SCRATCH_PREFIX "~q7w"
#define GATE_SCRATCH_SUFFIX ".$q7"

// One file being written. f is the scratch file while open.
struct SafeWrite {
  QFile f;
  char path[GATE_PATH_SIZE] = "";     // the target, host form
  char scratch[GATE_PATH_SIZE] = "";  // the scratch file, host form
  int kind = GATE_FILE;
  int append = 0;  // opened to append: the scratch holds this run's part alone
  // What the target was as it opened (gatefs.h GATEFS_*, -1 not known) and
  // how many files the protected sets had taken in by then: unchanged at the
  // commit, the open's check stands.
  int targetKind = -1;
  unsigned long protectedAt = 0;

  SafeWrite() = default;
  SafeWrite(SafeWrite&& o) noexcept;
  SafeWrite& operator=(SafeWrite&& o) noexcept;
  SafeWrite(const SafeWrite&) = delete;
  SafeWrite& operator=(const SafeWrite&) = delete;
  // A scratch file still open is removed: the target stays as it was.
  ~SafeWrite();
};

// ---- The protected set ----
// A file the run reads (its input, cells, rule file, layer map): refused as
// a target until the run ends. SatOpen registers every file it opens for
// reading; readers that open files otherwise call this. Outside a run (the
// editor between commands, a satellite before Go) nothing is registered.
void GateProtect(const char* path);
// The same for the whole life of the program (its settings files, the
// drawing's cell list, the running drawing's files).
void GateProtectAlways(const char* path);
// Takes back GateProtect for a file the run has read whole and is to
// replace on purpose (the CIF file that carries its own layer table).
void GateForget(const char* path);
// A new run: forgets the files the last run read and wrote (the lasting
// ones stay) and from now on registers what this one reads and writes.
void GateRunBegin();
// The end of a run: what it read and wrote is forgotten, nothing more is
// registered until the next GateRunBegin.
void GateRunEnd();
// Forgets everything but the test faults (a program's start; tests).
void GateReset();
// 1 when path (system form) is a protected file by identity or name.
int GateIsProtected(const char* path);
// 1 when a report may not be named so: the name of a drawing's file.
int GateDrawingName(const char* path);
// 0 when path may be written as kind, else the refusal (GATE_REFUSED_*).
int GateCheck(const char* path, int kind);
// Why the last open failed (GATE_OPEN_OK after one that worked).
int GateLastRefusal();

// ---- Writing ----
// Opens the scratch file for path: 1 when open (sw->f is ready). mode is
// "w"/"wt" (text), "wb", or "a"/"at"/"ab": what is written goes after the
// file's content as it is at the commit, so that two runs appending to one
// log at once each keep their part (a file opened so is committed with
// GateCommit, never set aside). 0 when refused or the scratch can't be made.
int GateOpen(SafeWrite* sw, const char* path, const char* mode, int kind);
// Closes; with failed unset and a clean close, puts the scratch file in the
// place of path. 1 when path now holds the new content, 0 when the old one
// was kept (and no scratch is left).
int GateCommit(SafeWrite* sw, int failed);
// Closes the scratch file and leaves it beside path, for a caller that
// replaces several files only when all were written (SafeWriteReplace each
// then, or GateDiscardScratch): 1 when the scratch is complete, 0 when a
// write failed (the scratch is removed).
int GateSetAside(SafeWrite* sw, int failed);
// Removes a scratch file set aside (only a gate scratch name is removed).
void GateDiscardScratch(const char* scratch);

// The same for writers that keep a plain FILE*: the gate remembers which
// scratch belongs to it. GateFclose commits (failed unset, clean close: 1)
// or drops it; a FILE* the gate did not open is just closed (1 when clean).
FILE* GateFopen(const char* path, const char* mode, int kind);
int GateFclose(FILE* f, int failed);
// Drops every file still open through GateFopen (a run given up).
void GateDropAll();

// ---- For tests: a file system that fails on purpose ----
// Targets named leaf (any folder, without regard to case) get, from now on,
// GATE_FAULT_FULL: a scratch file every write to which fails as on a full
// disk (where the system has a full device; else as GATE_FAULT_NO_SCRATCH),
// GATE_FAULT_NO_SCRATCH: no scratch file (as in a read-only folder),
// GATE_FAULT_REPLACE: a scratch that can't be put in place.
// GATE_FAULT_NONE forgets leaf's fault; a null leaf forgets every fault
// (GateReset does not).
enum { GATE_FAULT_NONE = 0, GATE_FAULT_FULL = 1, GATE_FAULT_NO_SCRATCH = 2, GATE_FAULT_REPLACE = 3 };
void GateTestFault(const char* leaf, int fault);

// ---- The earlier names ----
inline int SafeWriteOpen(SafeWrite* sw, const char* path, const char* mode = "wb") {
  return GateOpen(sw, path, mode, GATE_FILE);
}
inline int SafeWriteCommit(SafeWrite* sw, int failed) { return GateCommit(sw, failed); }
inline int SafeWriteSetAside(SafeWrite* sw, int failed) { return GateSetAside(sw, failed); }
// Removes a file the program made and now clears (an old map file, a file
// of its own it no longer needs), system form: only a plain file of the
// folder named, never what a link or reparse point of that name leads to,
// and never a file that has other names too (a hard link: its content is
// another name's as well). 1 when removed.
int GateRemoveOwn(const char* path);

// Puts a complete scratch file (from GateSetAside) in the place of path in
// one step; on failure the scratch is removed and path kept. 1 when path
// holds the new content. Paths in host form, as SafeWrite holds them.
int SafeWriteReplace(const char* scratch, const char* path);

#endif
