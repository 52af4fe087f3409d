#pragma once
// A millisecond clock the test sets, put in the system-call table in place of timeGetTime: idle
// passes, caret blinks and press repeats read it. OrvSystemCallsRestore brings the real one back.
#include <windows.h>

#include "base/OrvSystemCalls.h"

struct FakeClock
{
    static void Install(DWORD start)
    {
        now = start;
        OrvSystem().timeGetTime = &Read;
    }
    static DWORD WINAPI Read() { return now; }
    static inline DWORD now = 0;
};
