// MIDI input against the plug-in object itself, for what a host cannot reach through the DLL:
// the global settings (receive switches, CC assignments) and the name tables of the menus.
// Events still arrive through processEvents; values are read back with getParameter.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "UnitPlugin.h"
#include "core/CR4417FxVst.h"

namespace
{
VstIntPtr VSTCALLBACK MidiHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

using Msg = std::array<uint8_t, 3>;

void Send(CR4417FxVst& plugin, const std::vector<Msg>& messages)
{
    std::vector<VstMidiEvent> midi(messages.size());
    std::vector<uint8_t> storage(offsetof(VstEvents, events) + (messages.size() + 2) * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    auto** slots = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    size_t i = 0;
    for (const Msg& m : messages)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b)
            midi[i].midiData[b] = static_cast<char>(m[b]);
        slots[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        ++i;
    }
    events->numEvents = static_cast<VstInt32>(messages.size());
    EXPECT_EQ(plugin.processEvents(events), 1);
}

constexpr int kGate1 = 1, kAfterTouch = 7, kPitchBend = 8, kCC1 = 9, kCC2 = 10, kCC3 = 11, kCC4 = 12;
constexpr VstInt32 kSourceParam[5] = {4, 16, 20, 24, 28};
constexpr VstInt32 kValueParam[5] = {6, 18, 22, 26, 30};

void Route(CR4417FxVst& plugin, int slot, int source)
{
    plugin.setParameter(kSourceParam[slot], static_cast<float>(source) / 12.0f);
}

float Value(CR4417FxVst& plugin, int slot) { return plugin.getParameter(kValueParam[slot]); }

void Poke(CR4417FxVst& plugin, float value)
{
    for (VstInt32 index : kValueParam)
        plugin.setParameter(index, value);
}

struct Instance
{
    CR4417FxVst plugin{MidiHost};
    Instance() { plugin.setSampleRate(48000.0f); }
};

bool LoadBank(CR4417FxVst& plugin, nuvq_test::Bytes bank)
{
    const bool loaded = plugin.setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false) == 1;
    nuvq_test::PlayOutChange(plugin);
    return loaded;
}

// A bank whose programs (No Effect) all have slot 0 following source CC3, which is given
// controller byte `cc3`; the ZMod values are "no modulation". playing: the edit buffer's effect
// instead (0: No Effect too).
nuvq_test::Bytes ControllerBank(uint8_t cc3, uint32_t playing = 0)
{
    nuvq_test::Bank bank;
    bank.global.cc[2] = cc3;
    nuvq_test::Program program;
    program.param[kSourceParam[1]] = static_cast<float>(kCC3) / 12.0f;
    for (int i : nuvq_test::kZModValues)
        program.param[i] = 0.5f;
    for (nuvq_test::Program& p : bank.program)
        p = program;
    bank.edit = program;
    bank.saved = program;
    if (playing != 0)
        bank.edit.code = bank.saved.code = playing;
    return nuvq_test::BankBytes(bank);
}

// A host that counts its display updates and, for each, whether another thread could have
// taken the plug-in's instance mutex at that moment.
struct DisplayPlugin;
DisplayPlugin* g_displayPlugin = nullptr;

VstIntPtr VSTCALLBACK DisplayHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float);

struct DisplayPlugin
{
    std::atomic<int> updates{0};
    std::atomic<int> updatesUnderLock{0};
    CR4417FxVst plugin{DisplayHost};

    DisplayPlugin()
    {
        g_displayPlugin = this;
        plugin.setSampleRate(48000.0f);
        plugin.resume();
    }
    ~DisplayPlugin() { g_displayPlugin = nullptr; }
};

VstIntPtr VSTCALLBACK DisplayHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterUpdateDisplay && g_displayPlugin)
    {
        DisplayPlugin* d = g_displayPlugin;
        ++d->updates;
        bool free = false;
        std::thread(
            [&]
            {
                free = d->plugin.TryLockInstance();
                if (free)
                    d->plugin.UnlockInstance();
            })
            .join();
        if (!free)
            ++d->updatesUnderLock;
    }
    return 0;
}
}  // namespace

// Each switch of the global settings drops exactly its kind of message: control changes
// (including the damper and the channel-mode messages), program changes, channel pressure.
// The fourth switch filters nothing.
TEST(MidiReceiveSwitches, EachSwitchDropsItsKindOnly)
{
    const struct
    {
        const char* name;
        int32_t switchOff;  // global setting 4-7 turned off
        int source;         // followed by the dry/wet slot
        std::vector<Msg> messages;
        float expected;    // dry/wet slot value, poked to 0.3 before the messages
        VstInt32 program;  // the program afterwards
    } cases[] = {
        {"CC off: CC 1", 4, kCC1, {{0xB0, 1, 127}}, 0.3f, 0},
        {"CC off: the damper", 4, kGate1 + 1, {{0x90, 60, 99}, {0xB0, 64, 127}, {0x80, 60, 0}}, 0.5f, 0},
        {"CC off: reset all controllers", 4, kPitchBend, {{0xE0, 0, 0}, {0xB0, 121, 0}}, 0.0f, 0},
        {"CC off: all notes off", 4, kGate1, {{0x90, 60, 99}, {0x90, 62, 99}, {0xB0, 123, 0}, {0x80, 60, 0}}, 1.0f, 0},
        {"CC off: notes still arrive", 4, kGate1, {{0x90, 60, 99}}, 1.0f, 0},
        {"CC off: pitch bend still arrives", 4, kPitchBend, {{0xE0, 127, 127}}, 1.0f, 0},
        // A selected program brings its own slot values: 0.5, and the slot follows no source.
        {"CC off: program change still arrives", 4, kCC1, {{0xC0, 9, 0}}, 0.5f, 9},
        {"program change off", 5, kCC1, {{0xC4, 9, 0}, {0xB0, 1, 127}}, 1.0f, 0},
        {"pressure off", 6, kAfterTouch, {{0xD0, 127, 0}}, 0.3f, 0},
        {"pressure off: pitch bend still arrives", 6, kPitchBend, {{0xE0, 127, 127}}, 1.0f, 0},
        {"fourth switch off: pressure arrives", 7, kAfterTouch, {{0xD0, 127, 0}}, 1.0f, 0},
        {"fourth switch off: program change arrives", 7, kAfterTouch, {{0xC0, 3, 0}}, 0.5f, 3},
        {"fourth switch off: control changes arrive", 7, kCC1, {{0xB0, 1, 127}}, 1.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance in;
        CR4417FxVst& p = in.plugin;
        p.SetGlobalParam(c.switchOff, 0);
        ASSERT_EQ(p.GetGlobalParam(c.switchOff), 0);
        Route(p, 0, c.source);
        Poke(p, 0.3f);
        for (const Msg& m : c.messages)
            Send(p, {m});
        EXPECT_FLOAT_EQ(Value(p, 0), c.expected);
        EXPECT_EQ(p.getProgram(), c.program);
    }
}

TEST(MidiProgramChange, IgnoredInProgramWriteMode)
{
    Instance in;
    in.plugin.m_bProgramWriteMode = true;
    Send(in.plugin, {{0xC0, 4, 0}});
    EXPECT_EQ(in.plugin.getProgram(), 0);
    in.plugin.m_bProgramWriteMode = false;
    Send(in.plugin, {{0xC0, 4, 0}});
    EXPECT_EQ(in.plugin.getProgram(), 4);
}

// A controller feeds at most one CC source: assigning it to a second source takes it from the
// first, and its messages then reach only the second, with the second's polarity.
TEST(MidiCCAssignment, AControllerFollowsItsLastAssignment)
{
    Instance in;
    CR4417FxVst& p = in.plugin;
    // Slot n (1-4) follows source CCn.
    for (int slot = 1; slot <= 4; ++slot)
        Route(p, slot, kCC1 + slot - 1);

    p.SetGlobalParam(2, 0x01);  // CC 1, unipolar, to source CC3
    EXPECT_EQ(p.GetGlobalParam(0), 0x7F);
    EXPECT_EQ(p.GetGlobalParam(2), 0x01);
    Poke(p, 0.3f);
    Send(p, {{0xB0, 1, 127}});
    EXPECT_FLOAT_EQ(Value(p, 1), 0.3f) << "source CC1 lost controller 1";
    EXPECT_FLOAT_EQ(Value(p, 3), 1.0f) << "source CC3";

    p.SetGlobalParam(3, 0x82);  // CC 2, bipolar, to source CC4: source CC2 becomes none
    EXPECT_EQ(p.GetGlobalParam(1), 0x7F);
    p.SetGlobalParam(0, 0x82);  // and on to source CC1: CC4 becomes none, keeping its polarity
    EXPECT_EQ(p.GetGlobalParam(3), 0xFF);
    p.SetGlobalParam(1, 0x7F);  // "none" takes nothing from anybody
    EXPECT_EQ(p.GetGlobalParam(3), 0xFF);
    Poke(p, 0.3f);
    Send(p, {{0xB0, 2, 0}});
    EXPECT_FLOAT_EQ(Value(p, 1), 0.0f) << "source CC1, bipolar";
    EXPECT_FLOAT_EQ(Value(p, 2), 0.3f) << "source CC2";
    EXPECT_FLOAT_EQ(Value(p, 4), 0.3f) << "source CC4";
}

// An unassigned source (0x7F) matches nothing: re-sending the controller state after an effect
// change or a reset leaves its slots alone instead of feeding them "controller 127".
TEST(MidiCCAssignment, UnassignedSourcesAreNeverWritten)
{
    Instance in;
    CR4417FxVst& p = in.plugin;
    p.SetGlobalParam(2, 0xFF);  // source CC3: none, bipolar
    p.SetGlobalParam(3, 0x7F);  // source CC4: none, unipolar
    Route(p, 1, kCC3);
    Route(p, 2, kCC4);
    Route(p, 3, kCC1);
    Poke(p, 0.3f);
    Send(p, {{0xB0, 1, 0}});
    Poke(p, 0.3f);
    p.resume();  // applies the edit buffer; the pre-roll runs past the fade, then the state is sent
    EXPECT_FLOAT_EQ(Value(p, 1), 0.3f);
    EXPECT_FLOAT_EQ(Value(p, 2), 0.3f);
    EXPECT_FLOAT_EQ(Value(p, 3), 0.5f) << "an assigned source is sent again";

    Poke(p, 0.3f);
    Send(p, {{0xB0, 121, 0}, {0xB0, 127, 0}});
    EXPECT_FLOAT_EQ(Value(p, 1), 0.3f);
    EXPECT_FLOAT_EQ(Value(p, 2), 0.3f);
    EXPECT_FLOAT_EQ(Value(p, 3), 0.5f);
    p.suspend();
}

// Sources assigned to channel-mode controllers: a reset writes them to "no modulation" without
// running the mode message itself, so CC 121 does not recurse and CC 123 drops no held note.
TEST(MidiCCAssignment, ResetOfSourcesOnModeControllers)
{
    Instance in;
    CR4417FxVst& p = in.plugin;
    p.SetGlobalParam(0, 121);
    p.SetGlobalParam(1, 0x80 | 123);
    Route(p, 0, kCC1);
    Route(p, 1, kCC2);
    Route(p, 2, kGate1);
    Poke(p, 0.3f);
    Send(p, {{0x90, 60, 99}, {0x90, 62, 99}, {0xB0, 121, 0}, {0x80, 60, 0}});
    EXPECT_FLOAT_EQ(Value(p, 0), 0.5f);
    EXPECT_FLOAT_EQ(Value(p, 1), 0.5f);
    EXPECT_FLOAT_EQ(Value(p, 2), 1.0f) << "one note is still held";
}

// Whether a CC source's controller position is sent again into a new effect (a resume, a
// program change, a bank loaded again), by how the source got its controller and what has been
// received since. Every program's slot 0 follows source CC3, stored as "no modulation". Only a
// controller received since the source was given it, and not reset since, is a real position;
// anything else (nothing received yet, a value received for another assignment) must leave the
// program's value and its modified flag alone.
TEST(MidiControllerState, OnlyControllersReceivedSinceTheirAssignmentAreSentAgain)
{
    enum Assignment
    {
        kDefaultAssignment,
        kBySettings,
        kByBank
    };
    enum State
    {
        kNeverReceived,
        kReceivedBefore,
        kReceivedAfter,
        kReceivedThenReset
    };
    enum Trigger
    {
        kResume,
        kProgramChange,
        kBankReload
    };
    const char* const assignmentNames[] = {
        "CC3 on CC 16 (default)", "CC3 to CC 20 in the settings", "CC3 to CC 20 by a bank"};
    const char* const stateNames[] = {
        "never received", "received before the assignment", "received after the assignment", "received, then reset"};
    const char* const triggerNames[] = {"resume", "program change", "bank reload"};
    const float kPosition = 99.0f / 126.0f;  // controller value 100, bipolar

    for (int a = kDefaultAssignment; a <= kByBank; ++a)
    {
        for (int st = kNeverReceived; st <= kReceivedThenReset; ++st)
        {
            if (a == kDefaultAssignment && st == kReceivedBefore)
                continue;  // assigned since construction
            for (int t = kResume; t <= kBankReload; ++t)
            {
                SCOPED_TRACE(std::string(assignmentNames[a]) + ", " + stateNames[st] + ", " + triggerNames[t]);
                auto plugin = nuvq_test::MakePlugin();
                CR4417FxVst& p = *plugin;
                ASSERT_TRUE(LoadBank(p, ControllerBank(0x90)));
                const uint8_t cc = a == kDefaultAssignment ? 16 : 20;

                if (st == kReceivedBefore)
                    Send(p, {{0xB0, cc, 100}});
                if (a == kBySettings)
                    p.SetGlobalParam(2, 0x80 | 20);
                if (a == kByBank)
                {
                    ASSERT_TRUE(LoadBank(p, ControllerBank(0x80 | 20)));
                }
                const nuvq_test::Bytes project = nuvq_test::ChunkOf(p, false);
                if (st == kReceivedAfter || st == kReceivedThenReset)
                    Send(p, {{0xB0, cc, 100}});
                if (st == kReceivedThenReset)
                    Send(p, {{0xB0, 121, 0}});

                if (t == kResume)
                {
                    p.suspend();
                    p.resume();
                }
                else if (t == kProgramChange)
                {
                    Send(p, {{0xC0, 5, 0}});
                    nuvq_test::PlayOutChange(p);
                }
                else
                {
                    ASSERT_TRUE(LoadBank(p, project));
                }

                const bool live = st == kReceivedAfter;
                EXPECT_FLOAT_EQ(Value(p, 1), live ? kPosition : 0.5f);
                if (st == kNeverReceived || st == kReceivedBefore)
                {
                    EXPECT_FALSE(p.IsModified());
                }
            }
        }
    }
}

// A controller standing where it was is written again into the effect a bank reload brings; the
// reload marks the program as the bank stored it, whichever effect played before: the effect the
// bank names (its parameters and the controller's position arrive at the end of the fade-out) or
// another one (they arrive at once). The position written again is no edit; the sound is the same
// on both paths. A controller moved after the reload is an edit.
TEST(MidiControllerState, ABankReloadMarksTheProgramAsStoredWhicheverEffectPlayedBefore)
{
    const float kPosition = 99.0f / 126.0f;  // controller value 100, bipolar
    for (const uint32_t playing : {nuvq_test::kEffectCodes[0], nuvq_test::kEffectCodes[10]})
    {
        SCOPED_TRACE(playing == nuvq_test::kEffectCodes[0] ? "the bank's effect played before" : "another effect");
        auto plugin = nuvq_test::MakePlugin();
        CR4417FxVst& p = *plugin;
        // Every program on No Effect with slot 0 following CC3 (CC 16, bipolar), stored unmodified.
        const nuvq_test::Bytes project = ControllerBank(0x90);
        ASSERT_TRUE(LoadBank(p, ControllerBank(0x90, playing)));
        Send(p, {{0xB0, 16, 100}});
        EXPECT_TRUE(p.IsModified()) << "a controller moved is an edit";

        ASSERT_TRUE(LoadBank(p, project));
        EXPECT_FALSE(p.IsModified()) << "as the bank stored it";
        EXPECT_FLOAT_EQ(Value(p, 1), kPosition) << "the controller still modulates";
        EXPECT_EQ(p.GetSavedProgram().param[kValueParam[1]], 0.5f) << "the program as stored";

        Send(p, {{0xB0, 16, 40}});
        EXPECT_TRUE(p.IsModified()) << "moved after the reload";
    }
}

// A program selected by MIDI shows in the host's display only when the host is told. With the
// editor closed (it cannot open in the native build) processEvents tells it once per call that
// changed the program, never while the instance mutex is held; other messages ask nothing.
TEST(MidiProgramChange, TellsTheHostToUpdateItsDisplay)
{
    const struct
    {
        const char* name;
        std::vector<Msg> messages;
        int updates;
    } cases[] = {
        {"program change", {{0xC0, 5, 0}}, 1},
        {"program change to the current program", {{0xC0, 0, 0}}, 1},
        {"two program changes in one call", {{0xC0, 5, 0}, {0xC3, 6, 0}}, 1},
        {"controller, then program change", {{0xB0, 1, 99}, {0xC0, 7, 0}}, 1},
        {"controller and notes only", {{0xB0, 1, 99}, {0x90, 60, 99}, {0x80, 60, 0}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayPlugin d;
        Route(d.plugin, 0, kCC1);
        d.plugin.UpdateHostDisplay();  // whatever construction and resume left pending
        d.updates = 0;
        Send(d.plugin, c.messages);
        EXPECT_EQ(d.updates.load(), c.updates);
        EXPECT_EQ(d.updatesUnderLock.load(), 0);
    }

    // With program changes not received, nothing is selected and nothing is told.
    DisplayPlugin d;
    d.plugin.SetGlobalParam(5, 0);
    d.plugin.UpdateHostDisplay();
    d.updates = 0;
    Send(d.plugin, {{0xC0, 5, 0}});
    EXPECT_EQ(d.plugin.getProgram(), 0);
    EXPECT_EQ(d.updates.load(), 0);
}

TEST(MidiNames, ControllerNames)
{
    const struct
    {
        int32_t cc;
        const char* name;
    } cases[] = {
        {0, "CC 0:Bank Select"},
        {1, "CC 1:Modulation"},
        {2, "CC 2:Breath"},
        {3, "CC 3"},
        {4, "CC 4:Foot Ctrl"},
        {5, "CC 5:Porta Time"},
        {6, "CC 6:Data Entry"},
        {7, "CC 7:Volume"},
        {9, "CC 9"},
        {10, "CC10:Pan"},
        {11, "CC11:Expression"},
        {12, "CC12:FX 1 Ctrl"},
        {13, "CC13:FX 2 Ctrl"},
        {14, "CC14"},
        {63, "CC63"},
        {64, "CC64:Damper Pedal"},
        {65, "CC65:Porta Switch"},
        {66, "CC66:Sostenuto Pedal"},
        {67, "CC67:Soft Pedal"},
        {90, "CC90"},
        {91, "CC91:FX 1 Depth"},
        {93, "CC93:FX 3 Depth"},
        {95, "CC95:FX 5 Depth"},
        {96, "CC None"},
        {127, "CC None"},
        {-1, "CC None"},
        {1000, "CC None"},
    };
    for (const auto& c : cases)
    {
        char text[32];
        std::memset(text, 0x55, sizeof text);
        CR4417FxVst::GetCCName(c.cc, text, sizeof text);
        EXPECT_STREQ(text, c.name) << c.cc;
    }

    // A short buffer gets what fits and a terminator; nothing beyond it is written.
    char text[8];
    std::memset(text, 0x55, sizeof text);
    CR4417FxVst::GetCCName(64, text, 5);
    EXPECT_STREQ(text, "CC64");
    EXPECT_EQ(text[5], 0x55);
    CR4417FxVst::GetCCName(64, text, 0);
    EXPECT_EQ(text[5], 0x55);
}

TEST(MidiNames, SourceNamesFollowTheAssignments)
{
    Instance in;
    CR4417FxVst& p = in.plugin;
    auto name = [&](int32_t source)
    {
        char text[64];
        std::memset(text, 0, sizeof text);
        std::strcpy(text, "untouched");
        p.GetZModSourceName(source, text);
        return std::string(text);
    };
    const char* const shortNames[9] = {
        "Off", "Gate 1", "Gate 1 + Dmp", "Gate 2", "Gate 2 + Dmp", "Note No.", "Velocity", "After T.", "Pitch Bend"};
    for (int32_t source = 0; source < 9; ++source)
        EXPECT_EQ(name(source), shortNames[source]);
    EXPECT_EQ(name(9), "CC 1:Modulation");
    EXPECT_EQ(name(10), "CC 2:Breath");
    EXPECT_EQ(name(11), "CC16");
    EXPECT_EQ(name(12), "CC17");
    EXPECT_EQ(name(13), "untouched");
    EXPECT_EQ(name(-1), "untouched");

    p.SetGlobalParam(2, 0xFF);
    p.SetGlobalParam(3, 0x80 | 66);
    EXPECT_EQ(name(11), "CC None");
    EXPECT_EQ(name(12), "CC66:Sostenuto Pedal");
}
