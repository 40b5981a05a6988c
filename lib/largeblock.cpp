/*
 * Gives zeroed blocks: on Linux a block of 2 MB or more is an anonymous mapping trimmed to start
 * on a 2 MB boundary, and any other block comes from calloc. LargeBlockFree picks the same path by
 * size.
 */
#include "largeblock.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#define LARGE_PAGES 1
#endif

namespace {
const size_t LARGE = size_t(2) << 20;
}

char* LargeBlockMake(size_t size) {
#ifdef LARGE_PAGES
  if (size >= LARGE) {
    const size_t span = size + LARGE;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(m);
    // Rounds up to a 2 MB boundary: from 0x7f0000123000 gives 0x7f0000200000, and mapping LARGE
    // extra leaves size bytes after it.
    const uintptr_t at = (from + LARGE - 1) & ~(uintptr_t)(LARGE - 1);
    if (at > from) munmap(m, at - from);
    if (from + span > at + size) munmap(reinterpret_cast<void*>(at + size), from + span - (at + size));
    madvise(reinterpret_cast<void*>(at), size, MADV_HUGEPAGE);  // a hint; the block works without it
    return reinterpret_cast<char*>(at);
  }
#endif
  return static_cast<char*>(calloc(1, size ? size : 1));
}

void LargeBlockFree(char* block, size_t size) {
  if (!block) return;
#ifdef LARGE_PAGES
  if (size >= LARGE) {
    munmap(block, size);
    return;
  }
#endif
  (void)size;
  free(block);
}
