#pragma once
// The system calls whose answers depend on the user or the clock, gathered in one table so that
// tests can answer for the user: key states now; the modal calls join them. The plug-in keeps
// the real functions. Tests replace entries on the UI thread before they drive the UI and restore
// the table after (OrvSystemCallsRestore).
#include <windows.h>

struct OrvSystemCalls
{
    SHORT(WINAPI* getAsyncKeyState)(int virtualKey);
    SHORT(WINAPI* getKeyState)(int virtualKey);
};

OrvSystemCalls& OrvSystem();
void OrvSystemCallsRestore();
