#pragma once
#include <cstddef>

// Zero-filled memory for the record stores. Filling millions of records on
// fresh memory costs mostly the system's page faults, one per 4 KB touched;
// where the system has large pages, a block of 2 MB or more lies on 2 MB
// boundaries and asks for them, one fault per 2 MB. Null when the memory
// can't be had. A block goes back with the size it was made with.
char* LargeBlockMake(size_t size);
void LargeBlockFree(char* block, size_t size);
