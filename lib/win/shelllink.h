// The user's shell folders (the current user's "Shell Folders" key) and
// shortcut files made through the shell link object: the installer's links
// and the editor's clone icon.
#ifndef QUIL_LIB_WIN_SHELLLINK_H
#define QUIL_LIB_WIN_SHELLLINK_H

#include <cstddef>

// The folder named valueName (any case) into out: 1 when found, a string
// of at most dataMax bytes that fits out; 0 otherwise.
int ShellFolderRead(const char* valueName, char* out, size_t size, size_t dataMax);

// The steps of making a shortcut, for the caller's own failure messages.
enum { LINK_FAIL_COM, LINK_FAIL_INSTANCE, LINK_FAIL_QUERY, LINK_FAIL_SAVE };

// The shortcut file link to target with description and working folder;
// fail (may be null) hears each failed step. The COM result.
long ShellLinkWrite(const char* target, const char* link, const char* description, const char* workDir,
                    void (*fail)(int step));

#endif
