#pragma once
// Seconds from the performance counter, for the benchmark programs.
#include <windows.h>

inline double NowSeconds()
{
    static const double ticksPerSecond = []
    {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerSecond;
}
