#include "editor/skins/SharedBitmapTable.h"

#include <mutex>

#include "dsp/common/DspMath.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"

namespace nuvq::skins
{
namespace
{
SharedBitmapTable g_table = {};
int32_t g_users = 0;

// Constant-initialised, so made before any thread can reach it; not a function-local static,
// whose first use takes the thread runtime's once-lock and costs the process a thread slot that
// no unload of the library gives back.
std::mutex g_tableLock;
std::mutex& TableLock() { return g_tableLock; }

// Under the table's lock. An entry already loaded stays.
void LoadEntries()
{
    for (int32_t id = 0; id < kNumBitmaps; ++id)
    {
        if (g_table[id] != nullptr)
            continue;
        // The empty bitmap stays in place when its image fails: users index the table without
        // checking for null, and whatever draws an empty bitmap draws nothing.
        g_table[id] = new COrvBmp;
        g_table[id]->LoadPNG(kBitmaps[id].name);
    }
}

// Under the table's lock.
void FreeEntries()
{
    for (COrvBmp*& entry : g_table)
    {
        if (entry == nullptr)
            continue;
        entry->Release();
        delete entry;
        entry = nullptr;
    }
}

}  // namespace

COrvBmp* const* SharedBitmaps() { return g_table; }

void AcquireSharedBitmapTable()
{
    std::lock_guard<std::mutex> hold(TableLock());
    if (g_users++ == 0)
        LoadEntries();
}

void ReleaseSharedBitmapTable()
{
    std::lock_guard<std::mutex> hold(TableLock());
    if (g_users > 0 && --g_users == 0)
        FreeEntries();
}

void LoadSharedBitmaps()
{
    std::lock_guard<std::mutex> hold(TableLock());
    LoadEntries();
}

void FreeSharedBitmaps()
{
    std::lock_guard<std::mutex> hold(TableLock());
    if (g_users == 0)
        FreeEntries();
}

BackgroundIndex BackgroundIndexOf(float parameter13)
{
    return static_cast<BackgroundIndex>(ValueToStep(OrvSanitize(parameter13, 0.0f, 1.0f), kNumSkins, 0));
}

}  // namespace nuvq::skins
