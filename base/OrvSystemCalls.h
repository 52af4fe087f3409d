#pragma once
// The system calls whose answers depend on the user or the clock, gathered in one table so that
// tests can answer for both: key states, the millisecond clock, and the modal calls (menus, file
// dialogs, message boxes). The plug-in keeps the real functions. Tests replace entries on the UI thread before
// they drive the UI and restore the table after (OrvSystemCallsRestore).
#include <windows.h>

#include <commdlg.h>
#include <mmsystem.h>

struct OrvSystemCalls
{
    SHORT(WINAPI* getAsyncKeyState)(int virtualKey);
    SHORT(WINAPI* getKeyState)(int virtualKey);
    BOOL(WINAPI* trackPopupMenu)(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
    // The wide forms: paths outside the ANSI code page come back whole.
    BOOL(WINAPI* getOpenFileNameW)(OPENFILENAMEW* record);
    BOOL(WINAPI* getSaveFileNameW)(OPENFILENAMEW* record);
    DWORD(WINAPI* commDlgExtendedError)();
    int(WINAPI* messageBoxA)(HWND owner, const char* text, const char* caption, UINT style);
    // The millisecond clock of the controls' timing (drag speed, repeats).
    DWORD(WINAPI* timeGetTime)();
};

OrvSystemCalls& OrvSystem();
void OrvSystemCallsRestore();
