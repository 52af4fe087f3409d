// The plug-in's whole audio road (lock, tempo, effect, fades, deferred changes) allocates
// nothing: every operator new is counted while blocks run.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/CR4417FxVst.h"
#include "support/CountingNew.h"
#include "support/EffectTypeValue.h"
#include "dsp/EffectParams.h"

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

// A plug-in at 48 kHz, resumed, whose host plays at 120 BPM.
class AudioRoad : public ::testing::Test
{
protected:
    AudioRoad() : plugin(HostAt120())
    {
        plugin.setSampleRate(48000.0f);
        plugin.resume();
    }
    static audioMasterCallback HostAt120()
    {
        g_timeInfo.tempo = 120.0;
        g_timeInfo.flags = kVstTempoValid;
        return FakeHost;
    }
    CR4417FxVst plugin;
};
}  // namespace

TEST_F(AudioRoad, BlocksAndEffectChangesAllocateNothing)
{
    std::vector<float> l(4096, 0.25f), r(4096, -0.25f);
    float* channels[2] = {l.data(), r.data()};
    const long before = AllocationCount().load();
    for (int round = 0; round < 40; ++round)
    {
        // Effect changes and tempo changes happen between blocks, as a host's automation does.
        plugin.setParameter(kParamFxType, nuvq_test::TypeValue(round % kNumEffectTypes));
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

// MIDI arrives on the audio thread too: gates, controllers, a reset and program changes (which
// change the program and its effect in place) allocate nothing either.
TEST_F(AudioRoad, MidiEventsAllocateNothing)
{
    for (VstInt32 slot = 0; slot < 5; ++slot)
        plugin.setParameter(
            slot == 0 ? kParamDryWetZModSource : ZModSourceParam(slot - 1), static_cast<float>(1 + 2 * slot) / 12.0f);

    const unsigned char bytes[][3] = {{0x90, 60, 100}, {0xB0, 64, 127}, {0x80, 60, 0}, {0xB0, 1, 99}, {0xD0, 50, 0},
        {0xE0, 3, 90}, {0xB0, 121, 0}, {0xC0, 0, 0}};
    constexpr int kCount = sizeof bytes / sizeof bytes[0];
    std::vector<VstMidiEvent> midi(kCount);
    std::vector<unsigned char> storage(offsetof(VstEvents, events) + kCount * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    auto** slots = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (int i = 0; i < kCount; ++i)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b)
            midi[i].midiData[b] = static_cast<char>(bytes[i][b]);
        slots[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    events->numEvents = kCount;

    std::vector<float> l(256, 0.25f), r(256, -0.25f);
    float* channels[2] = {l.data(), r.data()};
    const long before = AllocationCount().load();
    for (int round = 0; round < 20; ++round)
    {
        midi[kCount - 1].midiData[1] = static_cast<char>(round % 3);  // the program to select
        plugin.processEvents(events);
        plugin.processReplacing(channels, channels, 256);
    }
    EXPECT_EQ(AllocationCount().load() - before, 0);
    plugin.suspend();
}
