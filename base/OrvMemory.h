#pragma once
// Plain and aligned memory blocks. Portable: the effect engine takes its state blocks from here.

#include <cstddef>

void* OrvMalloc(size_t size);
void* OrvRealloc(void* block, size_t size);
void OrvFree(void* block);
void* OrvMemset(void* block, int value, size_t size);

// alignment must be a power of two. The 8 bytes just below the answer hold its distance from
// the raw block, so OrvAlignedFree can find the raw block again.
void* OrvAlignedMalloc(size_t size, size_t alignment);
void OrvAlignedFree(void* block);
