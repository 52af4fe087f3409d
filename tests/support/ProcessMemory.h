#pragma once
// How much memory the process holds, for leak tests that repeat a cycle many times (Windows and
// Wine).
#include <algorithm>
#include <cstddef>

#include <windows.h>
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2  // the K32 entry points in kernel32: no extra import library
#endif
#include <psapi.h>

// Two views of the memory the process holds. The counters of GetProcessMemoryInfo are what
// Windows tools show; Wine reports PrivateUsage as 0 and counts in PagefileUsage only the pages
// that were touched, so the committed private regions are also summed directly, which sees an
// untouched leaked block (a StateBlock is mostly untouched) on both systems.
struct MemoryUse
{
    double counterMiB = 0.0;    // PrivateUsage, or PagefileUsage where that is all there is
    double committedMiB = 0.0;  // committed private pages of the address space
};

inline MemoryUse CurrentMemoryUse()
{
    constexpr double kMiB = 1024.0 * 1024.0;
    MemoryUse use;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (K32GetProcessMemoryInfo(
            GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        use.counterMiB = static_cast<double>(std::max(counters.PrivateUsage, counters.PagefileUsage)) / kMiB;

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const char* address = static_cast<const char*>(system.lpMinimumApplicationAddress);
    const char* const end = static_cast<const char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    size_t committed = 0;
    while (address < end && VirtualQuery(address, &region, sizeof region) == sizeof region)
    {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    use.committedMiB = static_cast<double>(committed) / kMiB;
    return use;
}
