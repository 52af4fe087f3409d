// A host, or a plug-in scanner inside the host's process, loads NUV-Q.dll, plays an instance,
// closes it and unloads the library, over and over in one process. Whatever a load takes of the
// process's limited resources, its unload gives back: the process keeps running, and it has as
// many thread-storage slots free at the end as at the start.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "VstTestHost.h"

namespace
{
// How many thread-storage slots the process can still take: all taken, counted, given back.
int FreeThreadSlots()
{
    std::vector<DWORD> taken;
    for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc())
        taken.push_back(slot);
    for (const DWORD slot : taken)
        TlsFree(slot);
    return static_cast<int>(taken.size());
}

// One life of the library: loaded, an instance opened and played for a few blocks (the editor
// object is made and deleted with it), closed, and the library unloaded.
::testing::AssertionResult LoadPlayCloseUnload()
{
    VstTestHost host;
    if (host.Load(NUVQ_DLL_PATH) != VstTestHost::LoadStatus::Ok)
        return ::testing::AssertionFailure() << host.LastError();
    host.Open();
    host.SetSampleRate(48000.0);
    host.SetBlockSize(256);
    host.Resume();
    std::vector<float> in(256, 0.25f), outL(256), outR(256);
    for (int block = 0; block < 4; ++block)
        host.ProcessReplacing(in.data(), in.data(), outL.data(), outR.data(), 256);
    host.Suspend();
    host.Close();
    return ::testing::AssertionSuccess();
}

// More cycles than the process has thread-storage slots: a library that kept one slot per load
// would end the process (the runtime aborts when none is left) before the loop ends. The slots
// are counted every hundred cycles, so such a library fails here first, with the count.
TEST(HostReload, TwelveHundredLoadPlayCloseUnloadCyclesKeepTheProcessRunning)
{
    constexpr int kCycles = 1200;
    constexpr int kCountEvery = 100;
    // The first cycle leaves what stays for the process's life (system DLLs the plug-in loads).
    ASSERT_TRUE(LoadPlayCloseUnload());
    const int freeAtStart = FreeThreadSlots();
    for (int cycle = 1; cycle <= kCycles; ++cycle)
    {
        ASSERT_TRUE(LoadPlayCloseUnload()) << "cycle " << cycle;
        if (cycle % kCountEvery == 0)
        {
            ASSERT_EQ(FreeThreadSlots(), freeAtStart)
                << "thread-storage slots kept by unloaded libraries, cycle " << cycle;
        }
    }
}
}  // namespace
