// MIDI input through the DLL: events sent with effProcessEvents drive the ZMod sources, which
// are read back from the slot value parameters (6 for the dry/wet slot, 18/22/26/30 for slots
// 0-3) with getParameter. The global settings stay at their defaults here: CC sources 1-4 on
// CC 1 and 2 (unipolar) and CC 16 and 17 (bipolar), every receive switch on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/PluginFixture.h"
#include "support/EffectTypeValue.h"

using namespace nuvq_test;

namespace
{
using Msg = VstTestHost::MidiMessage;

// ZMod sources.
constexpr int kGate1 = 1, kGate1Damper = 2, kGate2 = 3, kGate2Damper = 4, kNoteNo = 5, kVelocity = 6, kAfterTouch = 7,
              kPitchBend = 8, kCC1 = 9, kCC2 = 10, kCC3 = 11, kCC4 = 12;

// The five slots as (source parameter, value parameter).
struct Slot
{
    VstInt32 source;
    VstInt32 value;
};
constexpr Slot kSlots[5] = {{4, 6}, {16, 18}, {20, 22}, {24, 26}, {28, 30}};

Msg Midi(uint8_t status, uint8_t data1, uint8_t data2 = 0) { return Msg{0, {status, data1, data2}}; }
Msg NoteOn(uint8_t note, uint8_t velocity = 100) { return Midi(0x90, note, velocity); }
Msg NoteOff(uint8_t note, uint8_t velocity = 0) { return Midi(0x80, note, velocity); }
Msg CC(uint8_t cc, uint8_t value) { return Midi(0xB0, cc, value); }
Msg Bend(uint8_t lsb, uint8_t msb) { return Midi(0xE0, lsb, msb); }

void Route(VstTestHost& host, int slot, int source)
{
    host.SetParameter(kSlots[slot].source, static_cast<float>(source) / 12.0f);
}

float SlotValue(VstTestHost& host, int slot) { return host.GetParameter(kSlots[slot].value); }

// A resumed instance whose slots 0-4 follow the given sources.
std::unique_ptr<VstTestHost> RoutedPlugin(const std::vector<int>& sources)
{
    auto host = LoadPlugin();
    if (host)
        for (size_t slot = 0; slot < sources.size(); ++slot)
            Route(*host, static_cast<int>(slot), sources[slot]);
    return host;
}

// A step of an event sequence: a MIDI message, or (poke) the host writing 0.25 into every
// watched slot so that a later write shows even where it writes the value already there.
struct Step
{
    Msg msg;
    bool poke = false;
};
Step S(const Msg& m) { return Step{m, false}; }
const Step kPoke{Msg{}, true};
constexpr float kPoked = 0.25f;
}  // namespace

// Each sequence runs on a fresh instance whose slots follow Gate 1, Gate 1 + Damper, Gate 2 and
// Gate 2 + Damper; the row gives the four values after it.
TEST(MidiGates, EventSequencesDriveTheFourGates)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        float g1, g1d, g2, g2d;
    } cases[] = {
        {"note on", {S(NoteOn(60))}, 1, 1, 1, 1},
        {"note on, note off", {S(NoteOn(60)), S(NoteOff(60))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"note-off with a velocity", {S(NoteOn(60)), S(NoteOff(60, 64))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"note-on with velocity 0 is a note-off", {S(NoteOn(60)), S(NoteOn(60, 0))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"velocity byte 0x80 is masked to 0: a note-off", {S(NoteOn(60)), S(NoteOn(60, 0x80))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"overlapping notes, the first released", {S(NoteOn(60)), S(NoteOn(64)), S(NoteOff(60))}, 1, 1, 1, 1},
        {"overlapping notes, both released", {S(NoteOn(60)), S(NoteOn(64)), S(NoteOff(60)), S(NoteOff(64))}, 0.5f, 0.5f,
            0.5f, 0.5f},
        {"the note number of a note-off is not consulted", {S(NoteOn(60)), S(NoteOn(64)), S(NoteOff(1)), S(NoteOff(2))},
            0.5f, 0.5f, 0.5f, 0.5f},
        {"stray note-offs keep the count at 0", {S(NoteOff(60)), S(NoteOff(60)), S(NoteOn(60))}, 1, 1, 1, 1},
        {"any channel", {S(Midi(0x95, 60, 90)), S(Midi(0x8C, 60, 0))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"a second note retriggers only the Gate 2 pair", {S(NoteOn(60)), kPoke, S(NoteOn(64))}, kPoked, kPoked, 1, 1},
        {"damper down holds the damper gates", {S(NoteOn(60)), S(CC(64, 127)), S(NoteOff(60))}, 0.5f, 1, 0.5f, 1},
        {"64 is down", {S(NoteOn(60)), S(CC(64, 64)), S(NoteOff(60))}, 0.5f, 1, 0.5f, 1},
        {"63 is up", {S(NoteOn(60)), S(CC(64, 63)), S(NoteOff(60))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"releasing the damper ends the damper gates", {S(NoteOn(60)), S(CC(64, 127)), S(NoteOff(60)), S(CC(64, 0))},
            0.5f, 0.5f, 0.5f, 0.5f},
        {"releasing the damper under a held key ends nothing", {S(NoteOn(60)), S(CC(64, 127)), S(CC(64, 0))}, 1, 1, 1,
            1},
        {"the damper moving within down or up changes no gate",
            {kPoke, S(CC(64, 10)), S(CC(64, 0)), S(CC(64, 127)), S(CC(64, 100))}, kPoked, kPoked, kPoked, kPoked},
        {"a damper release with nothing held", {kPoke, S(CC(64, 127)), S(CC(64, 0))}, kPoked, 0.5f, kPoked, 0.5f},
        {"all notes off (CC 123) keeps the gates", {S(NoteOn(60)), S(NoteOn(64)), S(CC(123, 0))}, 1, 1, 1, 1},
        {"all notes off (CC 123) forgets the held notes", {S(NoteOn(60)), S(NoteOn(64)), S(CC(123, 0)), S(NoteOff(60))},
            0.5f, 0.5f, 0.5f, 0.5f},
        {"all sound off (CC 120) forgets the held notes", {S(NoteOn(60)), S(NoteOn(64)), S(CC(120, 0)), S(NoteOff(60))},
            0.5f, 0.5f, 0.5f, 0.5f},
        {"reset all controllers (CC 121) releases the damper",
            {S(NoteOn(60)), S(CC(64, 127)), S(NoteOff(60)), S(CC(121, 0))}, 0.5f, 0.5f, 0.5f, 0.5f},
        {"reset all controllers (CC 121) keeps the held notes",
            {S(NoteOn(60)), S(NoteOn(64)), S(CC(121, 0)), S(NoteOff(60))}, 1, 1, 1, 1},
        {"polyphonic pressure and system messages are ignored",
            {S(NoteOn(60)), S(Midi(0xA0, 60, 0)), S(Midi(0xF8, 0, 0)), S(Midi(0x40, 60, 0))}, 1, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = RoutedPlugin({kGate1, kGate1Damper, kGate2, kGate2Damper});
        ASSERT_NE(host, nullptr);
        for (const Step& step : c.steps)
        {
            if (step.poke)
                for (int slot = 0; slot < 4; ++slot)
                    host->SetParameter(kSlots[slot].value, kPoked);
            else
                EXPECT_EQ(host->SendMidi({step.msg}), 1);
        }
        EXPECT_FLOAT_EQ(SlotValue(*host, 0), c.g1) << "Gate 1";
        EXPECT_FLOAT_EQ(SlotValue(*host, 1), c.g1d) << "Gate 1 + Damper";
        EXPECT_FLOAT_EQ(SlotValue(*host, 2), c.g2) << "Gate 2";
        EXPECT_FLOAT_EQ(SlotValue(*host, 3), c.g2d) << "Gate 2 + Damper";
    }
}

// One message, one source, one value. The slots follow note number, velocity, after touch,
// pitch bend and CC1 (defaults: controller 1, unipolar).
TEST(MidiSources, MessagesGiveTheirSourceValues)
{
    const struct
    {
        const char* name;
        Msg msg;
        int slot;
        float expected;
    } cases[] = {
        {"note 0", NoteOn(0), 0, 0.0f},
        {"note 1", NoteOn(1), 0, 0.0f},
        {"note 2", NoteOn(2), 0, 1.0f / 126},
        {"note 64", NoteOn(64), 0, 63.0f / 126},
        {"note 127", NoteOn(127), 0, 1.0f},
        {"note byte 0xC0 is note 64", Midi(0x90, 0xC0, 100), 0, 63.0f / 126},
        {"velocity 1", NoteOn(60, 1), 1, 0.0f},
        {"velocity 2", NoteOn(60, 2), 1, 1.0f / 126},
        {"velocity 127", NoteOn(60, 127), 1, 1.0f},
        {"velocity byte 0xFF is 127", NoteOn(60, 0xFF), 1, 1.0f},
        {"after touch 0", Midi(0xD0, 0), 2, 0.5f},
        {"after touch 1", Midi(0xD0, 1), 2, 0.5f},
        {"after touch 64", Midi(0xD3, 64), 2, 0.75f},
        {"after touch 127", Midi(0xDF, 127), 2, 1.0f},
        {"pitch bend 0", Bend(0, 0), 3, 0.0f},
        {"pitch bend 1", Bend(1, 0), 3, 0.0f},
        {"pitch bend 2", Bend(2, 0), 3, 1.0f / 16382},
        {"pitch bend 8192", Bend(0, 64), 3, 0.5f},
        {"pitch bend 16383", Bend(127, 127), 3, 1.0f},
        {"pitch bend bytes 0x80 0xC0 are 8192", Bend(0x80, 0xC0), 3, 0.5f},
        {"pitch bend bytes 0xFF 0xFF are 16383", Bend(0xFF, 0xFF), 3, 1.0f},
        {"pitch bend on channel 16", Midi(0xEF, 0, 32), 3, 4095.0f / 16382},
        {"CC1 127", CC(1, 127), 4, 1.0f},
        {"CC1 64", CC(1, 64), 4, 0.75f},
        {"CC1 1", CC(1, 1), 4, 0.5f},
        {"CC1 0", CC(1, 0), 4, 0.5f},
        {"CC1 value byte 0xFF is 127", Midi(0xB7, 1, 0xFF), 4, 1.0f},
    };
    auto host = RoutedPlugin({kNoteNo, kVelocity, kAfterTouch, kPitchBend, kCC1});
    ASSERT_NE(host, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value no case expects, so every case shows its own write.
        host->SetParameter(kSlots[c.slot].value, 0.3f);
        host->SendMidi({c.msg});
        EXPECT_NEAR(SlotValue(*host, c.slot), c.expected, 1e-6f);
    }
}

// With the default assignments: CC 1 and 2 unipolar (0.5..1), CC 16 and 17 bipolar (0..1).
// Every slot that follows a source is written; controllers assigned to no source write nothing.
TEST(MidiSources, ControlChangesFeedTheFourCCSources)
{
    const struct
    {
        const char* name;
        Msg msg;
        float dryWet, slot0, slot1, slot2, slot3;  // following CC1, CC1, CC2, CC3, CC4
    } cases[] = {
        {"CC 1 at 127", CC(1, 127), 1.0f, 1.0f, 0.3f, 0.3f, 0.3f},
        {"CC 1 at 0", CC(1, 0), 0.5f, 0.5f, 0.3f, 0.3f, 0.3f},
        {"CC 2 at 127", CC(2, 127), 0.3f, 0.3f, 1.0f, 0.3f, 0.3f},
        {"CC 2 at 0", CC(2, 0), 0.3f, 0.3f, 0.5f, 0.3f, 0.3f},
        {"CC 16 at 0", CC(16, 0), 0.3f, 0.3f, 0.3f, 0.0f, 0.3f},
        {"CC 16 at 64", CC(16, 64), 0.3f, 0.3f, 0.3f, 0.5f, 0.3f},
        {"CC 16 at 127", CC(16, 127), 0.3f, 0.3f, 0.3f, 1.0f, 0.3f},
        {"CC 17 at 1", CC(17, 1), 0.3f, 0.3f, 0.3f, 0.3f, 0.0f},
        {"CC 17 at 127 on channel 10", Midi(0xB9, 17, 127), 0.3f, 0.3f, 0.3f, 0.3f, 1.0f},
        {"CC 3 is assigned to no source", CC(3, 127), 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
        {"CC 127 (poly on) is a mode message", CC(127, 0), 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
        {"the damper (CC 64) feeds no CC source", CC(64, 127), 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
    };
    auto host = RoutedPlugin({kCC1, kCC1, kCC2, kCC3, kCC4});
    ASSERT_NE(host, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int slot = 0; slot < 5; ++slot)
            host->SetParameter(kSlots[slot].value, 0.3f);
        host->SendMidi({c.msg});
        const float expected[5] = {c.dryWet, c.slot0, c.slot1, c.slot2, c.slot3};
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_NEAR(SlotValue(*host, slot), expected[slot], 1e-6f) << "slot " << slot;
    }
}

// CC 121 returns every controller source to "no modulation": the CC sources (unipolar 0,
// bipolar 64), the pitch bend centre and no pressure.
TEST(MidiSources, ResetAllControllersCentresTheControllerSources)
{
    auto host = RoutedPlugin({kCC1, kCC3, kPitchBend, kAfterTouch, kCC4});
    ASSERT_NE(host, nullptr);
    host->SendMidi({CC(1, 127), CC(16, 0), Bend(0, 0), Midi(0xD0, 127), CC(17, 127)});
    const float moved[5] = {1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_NEAR(SlotValue(*host, slot), moved[slot], 1e-6f) << "slot " << slot;

    host->SendMidi({Midi(0xB4, 121, 0)});
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_NEAR(SlotValue(*host, slot), 0.5f, 1e-6f) << "slot " << slot;
}

// The controller state outlives the program's ZMod values: when the edit buffer is applied
// again (here by a resume, whose silent pre-roll runs past the fade), the CC sources, pressure
// and pitch bend are written once more; gates, note number and velocity are not.
TEST(MidiSources, ApplyingTheEditBufferSendsTheControllerStateAgain)
{
    auto host = RoutedPlugin({kCC1, kCC3, kPitchBend, kAfterTouch, kGate1});
    ASSERT_NE(host, nullptr);
    host->SendMidi({CC(1, 127), CC(16, 0), Bend(0, 0), Midi(0xD0, 127), NoteOn(60)});
    for (int slot = 0; slot < 5; ++slot)
        host->SetParameter(kSlots[slot].value, 0.3f);
    host->Suspend();
    host->Resume();
    const float expected[5] = {1.0f, 0.0f, 0.0f, 1.0f, 0.3f};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_NEAR(SlotValue(*host, slot), expected[slot], 1e-6f) << "slot " << slot;
}

// A program change on any channel selects that program, with its own parameters, right inside
// processEvents. With the editor closed nothing else would tell the host, so each call that
// changed the program then asks it to update its display, once.
TEST(MidiProgramChange, SelectsTheProgramOnEveryChannel)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    // Program 5 gets dry/wet 0.25 and program 7 the Flanger (type 10), copied from the edit buffer.
    host->SetParameter(kParamDryWet, 0.25f);
    ASSERT_EQ(host->Dispatch(effCopyProgram, 5), 1);
    host->SetParameter(kParamFxType, TypeValue(10));
    ASSERT_EQ(host->Dispatch(effCopyProgram, 7), 1);
    host->SetParameter(kParamFxType, 0.0f);
    host->SetParameter(kParamDryWet, 1.0f);
    Settle(*host, 0.1);
    host->ClearRecords();

    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        SCOPED_TRACE(static_cast<int>(channel));
        const uint8_t program = static_cast<uint8_t>(20 + channel);
        host->SendMidi({Midi(static_cast<uint8_t>(0xC0 | channel), program)});
        EXPECT_EQ(host->Dispatch(effGetProgram), program);
    }
    host->SendMidi({Midi(0xC9, 5)});
    EXPECT_EQ(host->Dispatch(effGetProgram), 5);
    EXPECT_FLOAT_EQ(host->GetParameter(kParamDryWet), 0.25f);
    EXPECT_EQ(host->ParamDisplay(15), "----");

    host->SendMidi({Midi(0xC3, 7)});
    EXPECT_EQ(host->Dispatch(effGetProgram), 7);
    // The Flanger took its own defaults when it was chosen: Dry/Wet -50 on its bipolar scale.
    EXPECT_FLOAT_EQ(host->GetParameter(kParamDryWet), 0.25f);
    EXPECT_EQ(host->ParamDisplay(15), "FL 1");
    EXPECT_EQ(host->CallCount(audioMasterUpdateDisplay), 18);

    // The change of effect that the program brought fades through as usual.
    Settle(*host, 0.1);
    EXPECT_EQ(host->ParamDisplay(15), "FL 1");
}

// Only MIDI events are read, only as many as numEvents says, and null entries are skipped.
TEST(MidiEvents, OnlyMidiEventsWithinTheCountAreRead)
{
    auto host = RoutedPlugin({kNoteNo, kVelocity});
    ASSERT_NE(host, nullptr);

    auto midi = [](uint8_t s, uint8_t d1, uint8_t d2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = static_cast<char>(s);
        e.midiData[1] = static_cast<char>(d1);
        e.midiData[2] = static_cast<char>(d2);
        return e;
    };
    VstMidiEvent sysex = midi(0x90, 127, 127);
    sysex.type = kVstSysExType;
    VstMidiEvent note = midi(0x90, 65, 65);
    VstMidiEvent beyond = midi(0x90, 2, 2);

    std::vector<uint8_t> storage(offsetof(VstEvents, events) + 4 * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    auto** slots = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    slots[0] = nullptr;
    slots[1] = reinterpret_cast<VstEvent*>(&sysex);
    slots[2] = reinterpret_cast<VstEvent*>(&note);
    slots[3] = reinterpret_cast<VstEvent*>(&beyond);
    events->numEvents = 3;
    EXPECT_EQ(host->Dispatch(effProcessEvents, 0, 0, events), 1);
    EXPECT_FLOAT_EQ(SlotValue(*host, 0), 64.0f / 126);
    EXPECT_FLOAT_EQ(SlotValue(*host, 1), 64.0f / 126);

    events->numEvents = -1;
    EXPECT_EQ(host->Dispatch(effProcessEvents, 0, 0, events), 1);
    EXPECT_FLOAT_EQ(SlotValue(*host, 0), 64.0f / 126);
}

// The dry/wet slot moves the No Effect mix: dry/wet 0 with Gate 1 held and amount 1 is fully
// wet; amount 0.5 (or the gate released) leaves it dry. Input +6 dB and output -6 dB make the
// two measurably different: the wet path is clipped before the output gain, the dry path not.
TEST(MidiDryWet, GateMovesTheNoEffectMix)
{
    const struct
    {
        const char* name;
        float amount;
        bool noteHeld;
        double mix;
    } cases[] = {
        {"gate on, amount 1", 1.0f, true, 1.0},
        {"gate on, amount 0.5", 0.5f, true, 0.0},
        {"gate off, amount 1", 1.0f, false, 0.0},
    };
    const double gIn = DbToGain(6.0), gOut = DbToGain(-6.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = LoadPlugin();
        ASSERT_NE(host, nullptr);
        host->SetParameter(kParamDryWet, 0.0f);
        host->SetParameter(kParamInputGain, GainStepValue(54));
        host->SetParameter(kParamOutputGain, GainStepValue(30));
        Route(*host, 0, kGate1);
        host->SetParameter(kParamDryWetZModAmount, c.amount);
        host->SendMidi({NoteOn(60)});
        if (!c.noteHeld)
            host->SendMidi({NoteOff(60)});
        Settle(*host, 0.3);

        const Stereo in = Sines(2048, 0.8f, 777);
        Stereo out;
        host->Render(in.l, in.r, out.l, out.r, kBlock);
        int failures = 0;
        for (size_t i = 0; i < in.Frames(); ++i)
        {
            const double dry = gIn * in.l[i];
            const double expected =
                std::clamp(((1.0 - c.mix) * dry + c.mix * std::clamp(dry, -1.0, 1.0)) * gOut, -1.0, 1.0);
            if (std::fabs(out.l[i] - expected) > 1e-5 * std::fabs(expected) + 1e-7 && ++failures <= 3)
                ADD_FAILURE() << "frame " << i << ": " << out.l[i] << ", expected " << expected;
        }
        EXPECT_EQ(failures, 0);
    }
}
