// The plug-in's whole audio road (lock, tempo, effect, fades, deferred changes) allocates
// nothing: every operator new is counted while blocks run.

#include <gtest/gtest.h>

#include <vector>

#include "core/CR4417FxVst.h"
#include "support/CountingNew.h"

namespace
{
VstTimeInfo g_timeInfo{};

VstIntPtr VSTCALLBACK FakeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<VstIntPtr>(&g_timeInfo);
    return 0;
}
}  // namespace

TEST(AudioRoad, BlocksAndEffectChangesAllocateNothing)
{
    g_timeInfo.tempo = 120.0;
    g_timeInfo.flags = kVstTempoValid;
    CR4417FxVst plugin(FakeHost);
    plugin.setSampleRate(48000.0f);
    plugin.resume();

    std::vector<float> l(4096, 0.25f), r(4096, -0.25f);
    float* channels[2] = {l.data(), r.data()};
    const long before = AllocationCount().load();
    for (int round = 0; round < 40; ++round)
    {
        // Effect changes and tempo changes happen between blocks, as a host's automation does.
        plugin.setParameter(15, static_cast<float>(round % 20) / 19.0f);
        g_timeInfo.tempo = 90.0 + round;
        for (VstInt32 frames : {1, 17, 256, 4096})
        {
            plugin.processReplacing(channels, channels, frames);
            plugin.process(channels, channels, frames);
        }
    }
    EXPECT_EQ(AllocationCount().load() - before, 0);
    plugin.suspend();
}
