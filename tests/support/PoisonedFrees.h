#pragma once
// Replaces the global operator new/delete so that a use after free cannot pass unseen: every
// block given back is filled with kFreedByte and kept out of the heap while the latest
// kQuarantinedBlocks frees are, so a read through a freed object finds the pattern (a virtual
// call through it faults at once) and a write into one shows in FreedBlocksUntouched. Include it
// in exactly one source file of a test program.

#include <malloc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

// The replacements pair malloc with free, which the compiler cannot see through its own pairing
// of new with delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace nuvq_test
{
constexpr unsigned char kFreedByte = 0xDD;
constexpr size_t kQuarantinedBlocks = size_t{1} << 18;

struct FreedBlocks
{
    FreedBlocks() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    void* blocks[kQuarantinedBlocks] = {};
    size_t next = 0;
};

// Made at the first free and never destroyed: frees come until the process ends.
inline FreedBlocks& Freed()
{
    static FreedBlocks* freed = new (std::malloc(sizeof(FreedBlocks))) FreedBlocks;
    return *freed;
}

inline bool StillPoisoned(const void* block)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    const size_t size = _msize(const_cast<void*>(block));
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != kFreedByte)
            return false;
    return true;
}

// Whether every block still held since its free kept the pattern: false when something wrote
// into freed memory.
inline bool FreedBlocksUntouched()
{
    FreedBlocks& freed = Freed();
    EnterCriticalSection(&freed.lock);
    bool untouched = true;
    for (const void* block : freed.blocks)
        if (block != nullptr && !StillPoisoned(block))
            untouched = false;
    LeaveCriticalSection(&freed.lock);
    return untouched;
}
}  // namespace nuvq_test

void* operator new(size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    std::memset(p, nuvq_test::kFreedByte, _msize(p));
    nuvq_test::FreedBlocks& freed = nuvq_test::Freed();
    EnterCriticalSection(&freed.lock);
    void*& slot = freed.blocks[freed.next];
    // The oldest free goes back to the heap only when the ring is full.
    std::free(slot);
    slot = p;
    freed.next = (freed.next + 1) % nuvq_test::kQuarantinedBlocks;
    LeaveCriticalSection(&freed.lock);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
