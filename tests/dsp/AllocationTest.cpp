// The audio road allocates nothing: count every operator new while blocks are processed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "DspTestSupport.h"
#include "dsp/effects/CFx000Dsp.h"

namespace
{
std::atomic<long> g_allocations{0};
}

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

TEST(AudioRoad, ProcessingAllocatesNothing)
{
    auto dsp = MakeEffect<CFx000Dsp>(48000.0f);
    StereoBuffer in(4096, 0.25f), out(4096);
    const long before = g_allocations.load();
    for (int32_t frames : {1, 17, 256, 4096})
        for (int b = 0; b < 20; ++b)
        {
            dsp->ClearReadMeters();
            dsp->ProcessReplacing(in.Channels(), out.Channels(), frames);
            dsp->Process(in.Channels(), out.Channels(), frames);
            dsp->ResetEventQueue();
            dsp->SetParameter(1, 0.5f, b * 3);  // queued stores are part of the road too
        }
    EXPECT_EQ(g_allocations.load() - before, 0);
}
