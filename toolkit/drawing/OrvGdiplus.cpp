/*
 * Counts GDI+ users under one mutex so that only the first acquire starts GDI+ and only the
 * matching last release shuts it down.
 */
#include "toolkit/drawing/OrvGdiplus.h"

#include <mutex>

namespace
{
std::mutex g_sessionMutex;
int g_sessionUsers = 0;
ULONG_PTR g_sessionToken = 0;
}  // namespace

bool OrvGdiplusAcquire()
{
    std::lock_guard<std::mutex> guard(g_sessionMutex);
    if (g_sessionUsers == 0)
    {
        Gdiplus::GdiplusStartupInput input;
        // On failure the count stays zero, so the next acquire tries to start again.
        if (Gdiplus::GdiplusStartup(&g_sessionToken, &input, nullptr) != Gdiplus::Ok)
            return false;
    }
    ++g_sessionUsers;
    return true;
}

void OrvGdiplusRelease()
{
    std::lock_guard<std::mutex> guard(g_sessionMutex);
    // A release without a matching successful acquire is ignored.
    if (g_sessionUsers <= 0)
        return;
    if (--g_sessionUsers == 0)
    {
        Gdiplus::GdiplusShutdown(g_sessionToken);
        g_sessionToken = 0;
    }
}
