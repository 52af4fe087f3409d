#include "base/OrvMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* OrvMalloc(size_t size) { return std::malloc(size); }

void* OrvRealloc(void* block, size_t size) { return std::realloc(block, size); }

void OrvFree(void* block) { std::free(block); }

void* OrvMemset(void* block, int value, size_t size) { return std::memset(block, value, size); }

void* OrvAlignedMalloc(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (size > SIZE_MAX - alignment - 8)
        return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(size + alignment + 8));
    if (!raw)
        return nullptr;
    // Round raw + 8 up to the next multiple; an already aligned raw + 8 still moves up a full
    // step, which keeps the distance word strictly inside the raw block.
    uintptr_t base = reinterpret_cast<uintptr_t>(raw) + 8;
    uintptr_t answer = (base + alignment) & ~static_cast<uintptr_t>(alignment - 1);
    uint64_t distance = static_cast<uint64_t>(answer - reinterpret_cast<uintptr_t>(raw));
    std::memcpy(reinterpret_cast<uint8_t*>(answer) - 8, &distance, sizeof distance);
    return reinterpret_cast<void*>(answer);
}

void OrvAlignedFree(void* block)
{
    if (!block)
        return;
    uint64_t distance;
    std::memcpy(&distance, static_cast<uint8_t*>(block) - 8, sizeof distance);
    std::free(static_cast<uint8_t*>(block) - distance);
}
