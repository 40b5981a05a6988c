// The few file system calls of the output gate (lib/outgate.h) that differ
// between systems: the identity of a file, exclusive creation, the atomic
// replace. lib/gatefs.cpp is the POSIX twin, lib/win/gatefs_win.cpp the
// Win32 one; both take host paths (what fopen takes on that system).
#ifndef QUIL_LIB_GATEFS_H
#define QUIL_LIB_GATEFS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Who a file is, whatever it is called: device and inode here, volume serial
// number and file index on Windows (which sees through links, short names,
// case, trailing dots and blanks and other spellings of the folder). A
// volume of 0 is not known yet: on Windows it costs a request of its own,
// and only files of the same index need it.
struct GateFileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  // Marked read-only (Windows' attribute, had with the index at no cost):
  // Windows refuses to replace such a file, Wine would do it silently.
  int readOnly = 0;
};

enum { GATEFS_MISSING = 0, GATEFS_FILE = 1, GATEFS_FOLDER = 2, GATEFS_OTHER = 3 };

// What path is (links followed) and, when it exists, its identity: the
// index always, the volume where it comes at no cost (here, not on Windows).
int GateFsKind(const char* path, GateFileId* id);
// The same with the volume always.
int GateFsIdentity(const char* path, GateFileId* id);
// The identity of a file open for writing, as GateFsKind gives it once the
// file has a name, asked of the open file itself (no open or close of its
// own): GATEFS_FILE, or GATEFS_MISSING when it can't be had.
int GateFsKindOf(FILE* f, GateFileId* id);
#ifndef _WIN32
// For tests: 1 makes GateFsKind leave the volume unknown here too, as it is
// on Windows (GateFsIdentity still gives it); 0 restores it.
void GateFsTestVolumeLater(int on);
// For tests: how many times GateFsIdentity was called so far.
unsigned long GateFsTestVolumesAsked();
// For tests: how many times GateFsKind was called so far (under Wine each
// is several requests to the server: an open, its descriptor, a close).
unsigned long GateFsTestKindsAsked();
#endif
// Whether two existing names of the same file index but different volume
// numbers are one file all the same (under Wine two drive letters mapped to
// one folder give one file two volume serial numbers): 1 one file, 0 two,
// -1 it can't be told.
int GateFsSameFile(const char* a, const char* b);
// Creates path only when no file has that name, for writing: text 1 lets the
// system choose line ends. Null when it can't; *clash is then 1 when a file
// of that name was there. The file is held (GateFsHold) while this stays open.
FILE* GateFsCreateNew(const char* path, int text, int* clash);
// Puts from in the place of to in one step (to may exist): 1 done. On
// failure both are as they were.
int GateFsReplace(const char* from, const char* to);
// The same for a file still open as f from GateFsCreateNew, every byte
// written and flushed, where closing it can no longer fail (Windows): put
// in place through f itself, which is closed after. 0 when not done (here
// always: a close may yet report a write that failed), both as they were.
int GateFsReplaceOpen(FILE* f, const char* to);
// 1 when removed.
int GateFsRemove(const char* path);
// Gives to the access rights of from (both existing); quietly does nothing
// where it can't.
void GateFsCopyRights(const char* from, const char* to);
// The full name of an existing file or folder (links resolved where the
// system can): 1 done.
int GateFsFullName(const char* path, char* out, size_t size);
// A number that differs between processes (for scratch names).
unsigned GateFsProcessNumber();

// Holding a scratch file: while a process holds it, no other process takes it
// for the leftover of a killed run. A hold lasts until released (the scratch
// put in place or removed) or the process ends, which releases it with every
// handle. 0 when it can't be had.
intptr_t GateFsHold(const char* path);
void GateFsRelease(intptr_t hold);
// Removes path when it is a plain file of its own folder: never a link or
// reparse point (nor what it leads to), never a file that has other names
// (a hard link: some other name's content, never a file a program made).
// 1 when removed.
int GateFsRemoveOwn(const char* path);
// Removes the files of folder whose names begin with prefix and end with
// suffix that no process holds or has open (the scratch files of runs that
// were killed); a file held or open anywhere stays, and so does anything
// GateFsRemoveOwn would not remove. How many were removed.
int GateFsRemoveStale(const char* folder, const char* prefix, const char* suffix);

// Appending to a file another process may append to at once: the lock of
// an existing file's name, taken by one process at a time (readers still
// read, and the file can still be replaced under it, by the holder's own
// commit too).
enum { GATEFS_LOCK_HELD = 1, GATEFS_LOCK_MISSING = 0, GATEFS_LOCK_BUSY = -1, GATEFS_LOCK_FAILED = -2 };
// Takes it: GATEFS_LOCK_HELD with *lock set, GATEFS_LOCK_MISSING when no file
// has the name, GATEFS_LOCK_BUSY while another holds it, GATEFS_LOCK_FAILED
// when it can't be opened at all.
int GateFsLock(const char* path, intptr_t* lock);
void GateFsUnlock(intptr_t lock);
// Puts from at to only when no file has that name: 1 done; else *clash is
// 1 when a file had it, and from stays.
int GateFsPlaceNew(const char* from, const char* to, int* clash);
// Waits ms milliseconds (between tries for a lock).
void GateFsWait(unsigned ms);

#endif
