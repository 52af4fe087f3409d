#pragma once
// Replaces the global operator new/delete with counting versions, so a test can prove that a road
// allocates nothing. Include it in exactly one source file of a test program.

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, which the compiler cannot see through its own pairing
// of new with delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<long>& AllocationCount()
{
    static std::atomic<long> count{0};
    return count;
}

void* operator new(size_t size)
{
    AllocationCount().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    AllocationCount().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
