/*
 * Tests overwrite entries of the one mutable table; restoring copies the constant table of real
 * functions back over it.
 */
#include "base/OrvSystemCalls.h"

namespace
{
const OrvSystemCalls kRealCalls = {&GetAsyncKeyState, &GetKeyState, &TrackPopupMenu, &GetOpenFileNameW,
    &GetSaveFileNameW, &CommDlgExtendedError, &MessageBoxA, &timeGetTime};
OrvSystemCalls g_calls = kRealCalls;
}  // namespace

OrvSystemCalls& OrvSystem() { return g_calls; }

void OrvSystemCallsRestore() { g_calls = kRealCalls; }
