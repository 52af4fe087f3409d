// Long runs through the plug-in's entry: many instance lifetimes in one process (through the DLL),
// and two instances each raced by the threads a host runs while the user plays and automates. The
// race also runs natively under ThreadSanitizer, which reports any access the instance mutex does
// not order.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "support/ProcessMemory.h"
#endif

#include "core/PluginFixture.h"
#include "core/ProgramData.h"
#if !defined(_WIN32)
#include "core/CR4417FxVst.h"
#endif

using namespace nuvq_test;

namespace
{
#if defined(_WIN32)
// One instance's whole life, as a host gives it: load, rate, resume (with its pre-roll), a few
// blocks, suspend, close.
void LiveOneInstance(const Stereo& in)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    Stereo out(in.Frames());
    for (size_t start = 0; start < in.Frames(); start += kBlock)
        host->ProcessReplacing(
            in.l.data() + start, in.r.data() + start, out.l.data() + start, out.r.data() + start, kBlock);
    ASSERT_TRUE(AllFinite(out.l) && AllFinite(out.r));
    host->Suspend();
    host->Close();
}

// Each instance holds two 2 MB state blocks, twenty effect objects and a 128-program bank, so a
// leak of any of them shows within a few cycles; 4 MB over a thousand cycles leaves room for
// heap bookkeeping only.
TEST(PluginStress, ThousandInstanceLifetimesDoNotLeak)
{
    // Keep the library mapped between instances, as a host does, so the figures measure the
    // instances and not the loader.
    HMODULE pin = LoadLibraryA(NUVQ_DLL_PATH);
    ASSERT_NE(pin, nullptr);

    const Stereo in = Sines(4 * kBlock, 0.5f);
    constexpr int kWarmUp = 20;
    constexpr int kCycles = 1000;
    for (int i = 0; i < kWarmUp; ++i)
        ASSERT_NO_FATAL_FAILURE(LiveOneInstance(in));

    const MemoryUse before = CurrentMemoryUse();
    ASSERT_GT(before.counterMiB, 0.0) << "the process memory counters are not available";
    ASSERT_GT(before.committedMiB, 0.0);
    for (int i = 0; i < kCycles; ++i)
        ASSERT_NO_FATAL_FAILURE(LiveOneInstance(in)) << "cycle " << i;
    const MemoryUse after = CurrentMemoryUse();

    const double counterGrowth = after.counterMiB - before.counterMiB;
    const double committedGrowth = after.committedMiB - before.committedMiB;
    std::printf("memory growth over %d cycles: counters %.3f MiB, committed private %.3f MiB\n", kCycles, counterGrowth,
        committedGrowth);
    EXPECT_LT(counterGrowth, 4.0) << "private bytes grew by " << counterGrowth << " MiB over " << kCycles << " cycles";
    EXPECT_LT(committedGrowth, 4.0) << "committed private memory grew by " << committedGrowth << " MiB over " << kCycles
                                    << " cycles";
    FreeLibrary(pin);
}
#endif

// One instance in the race and what its threads count. It is owned jointly by the test and the
// threads, so that a thread stuck in a deadlock still points at live memory after the test has
// given up on it.
struct RacedInstance
{
    std::unique_ptr<VstTestHost> host;
    std::atomic<bool> audioDone{false};
    std::atomic<bool> automationDone{false};
    std::atomic<bool> uiDone{false};
    std::atomic<bool> idleDone{false};
    std::atomic<long> blocks{0};
    std::atomic<long> automationCalls{0};
    std::atomic<long> uiCalls{0};
    std::atomic<long> nonFiniteBlocks{0};
    std::atomic<long> badParameterReads{0};
    std::atomic<long> badProgramReads{0};
    std::atomic<long> badSettingReads{0};
    std::atomic<long> refusedChunks{0};

    bool Done() const { return audioDone.load() && automationDone.load() && uiDone.load() && idleDone.load(); }
};

struct Race
{
    std::atomic<bool> stop{false};
    RacedInstance instance[2];
};

// A block's MIDI as a host delivers it just before the block: controllers (the ZMod CC sources'
// among them, and the controller resets), notes, pitch bend and now and then a program change.
class MidiBlock
{
public:
    static constexpr int kMaxEvents = 6;

    template <class Random>
    VstEvents* Next(Random& random)
    {
        // Mostly controllers, then notes, pitch bend, pressure and program changes.
        static const uint8_t kStatus[] = {
            0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0x90, 0x90, 0x80, 0xE0, 0xD0, 0xC0, 0xC0};
        static const uint8_t kControllers[] = {1, 2, 4, 7, 11, 64, 74, 121, 123};
        std::uniform_int_distribution<int> count(0, kMaxEvents);
        std::uniform_int_distribution<int> kind(0, static_cast<int>(sizeof kStatus) - 1);
        std::uniform_int_distribution<int> controller(0, static_cast<int>(sizeof kControllers) - 1);
        std::uniform_int_distribution<int> byte(0, 127);
        std::uniform_int_distribution<int> when(0, kBlock - 1);
        const int n = count(random);
        for (int i = 0; i < n; ++i)
        {
            VstMidiEvent& midi = midi_[i];
            midi = VstMidiEvent{};
            midi.type = kVstMidiType;
            midi.byteSize = sizeof(VstMidiEvent);
            midi.deltaFrames = when(random);
            const uint8_t status = kStatus[kind(random)];
            midi.midiData[0] = static_cast<char>(status);
            midi.midiData[1] = static_cast<char>(status == 0xB0 ? kControllers[controller(random)] : byte(random));
            midi.midiData[2] = static_cast<char>(byte(random));  // pressure and program changes ignore it
            list_.pointers[i] = reinterpret_cast<VstEvent*>(&midi);
        }
        list_.numEvents = n;
        return reinterpret_cast<VstEvents*>(&list_);
    }

private:
    // VstEvents with room for every pointer, laid out as the interface's variable-length record.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* pointers[kMaxEvents];
    } list_{};
    VstMidiEvent midi_[kMaxEvents]{};
};

// The host's audio thread: each block's MIDI, then the block, on fresh input.
void AudioThread(std::shared_ptr<Race> race, int which)
{
    RacedInstance& state = race->instance[which];
    AEffect* effect = state.host->Effect();
    std::mt19937 random(1000u + static_cast<unsigned>(which));
    MidiBlock midi;
    Stereo out(kBlock);
    long block = 0;
    while (!race->stop.load())
    {
        Stereo in = Sines(kBlock, 0.7f, static_cast<size_t>(block % 1000) * kBlock);
        float* inputs[2] = {in.l.data(), in.r.data()};
        float* outputs[2] = {out.l.data(), out.r.data()};
        effect->dispatcher(effect, effProcessEvents, 0, 0, midi.Next(random), 0.0f);
        effect->processReplacing(effect, inputs, outputs, kBlock);
        if (!AllFinite(out.l) || !AllFinite(out.r))
            ++state.nonFiniteBlocks;
        state.blocks.store(++block);
    }
    state.audioDone.store(true);
}

// The host's automation: parameters written (the effect type among them, so effects change
// mid-stream; out-of-range and NaN values too) and read back. Calls go straight to the AEffect:
// the test host's own records are not meant for several threads at once.
void AutomationThread(std::shared_ptr<Race> race, int which)
{
    RacedInstance& state = race->instance[which];
    AEffect* effect = state.host->Effect();
    std::mt19937 random(20240611u + static_cast<unsigned>(which));
    std::uniform_int_distribution<int> operation(0, 7);
    std::uniform_int_distribution<int> parameter(0, 63);
    std::uniform_real_distribution<float> value(-0.1f, 1.1f);
    long calls = 0;
    while (!race->stop.load())
    {
        const int op = operation(random);
        if (op < 5)
        {
            const float v = op == 0 ? std::nanf("") : value(random);
            effect->setParameter(effect, parameter(random), v);
        }
        else
        {
            const float v = effect->getParameter(effect, parameter(random));
            if (!(v >= 0.0f && v <= 1.0f))
                ++state.badParameterReads;
        }
        state.automationCalls.store(++calls);
    }
    state.automationDone.store(true);
}

// The editor's idle pass, on a thread of its own as in a host: it reads the global settings
// without a lock while the host's UI thread loads banks that bring other settings (every
// setting, and the names of the controller sources). Only the plug-in linked in has the object
// to ask; through the DLL the thread has nothing to do.
void EditorIdleThread(std::shared_ptr<Race> race, int which)
{
    RacedInstance& state = race->instance[which];
#if !defined(_WIN32)
    auto* plugin = static_cast<CR4417FxVst*>(static_cast<AudioEffect*>(state.host->Effect()->object));
    char name[64];
    while (!race->stop.load())
    {
        for (int32_t index = kGlobalFirstCCAssign; index <= kGlobalFocusOnClick; ++index)
            if (plugin->GetGlobalParam(index) > 0xFF)
                ++state.badSettingReads;
        for (int32_t source = 0; source < kNumZModSources; ++source)
        {
            std::memset(name, 0x7F, sizeof name);
            plugin->GetZModSourceName(source, name);
            if (std::memchr(name, 0, 24) == nullptr)
                ++state.badSettingReads;
        }
        std::this_thread::yield();
    }
#endif
    state.idleDone.store(true);
}

// A bank with other global settings than the one given: focus on click and the receive switches
// turned over, the controller assignments rotated by one source.
void OtherGlobalSettings(std::vector<uint8_t>& bank)
{
    auto& global = *reinterpret_cast<GlobalParamBlock*>(bank.data() + offsetof(BankChunk, global));
    global.focusOnClick = global.focusOnClick != 0 ? 0 : 1;
    for (uint8_t& receive : global.receive)
        receive = receive != 0 ? 0 : 1;
    std::rotate(std::begin(global.ccAssign), std::begin(global.ccAssign) + 1, std::end(global.ccAssign));
}

// The host's UI thread: program changes and names, the texts of parameters, the bank and the
// program saved and loaded back as chunks, banks with other global settings loaded, and
// sample-rate changes.
void UiThread(std::shared_ptr<Race> race, int which)
{
    RacedInstance& state = race->instance[which];
    AEffect* effect = state.host->Effect();
    std::mt19937 random(777u + static_cast<unsigned>(which));
    std::uniform_int_distribution<int> operation(0, 10);
    std::uniform_int_distribution<int> parameter(0, 63);
    std::uniform_int_distribution<int> program(0, 127);
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f};
    std::uniform_int_distribution<int> rate(0, 4);
    std::vector<uint8_t> chunk;
    char text[256];
    long calls = 0;
    while (!race->stop.load())
    {
        const int op = operation(random);
        if (op < 2)
        {
            effect->dispatcher(effect, effSetProgram, 0, program(random), nullptr, 0.0f);
        }
        else if (op < 4)
        {
            // A name of the longest kind; the plug-in stores at most what fits.
            char name[kVstMaxProgNameLen + 8];
            std::snprintf(name, sizeof name, "race %d program %d ..........", which, program(random));
            effect->dispatcher(effect, effSetProgramName, 0, 0, name, 0.0f);
        }
        else if (op < 6)
        {
            std::memset(text, 0x7F, sizeof text);
            if (op == 4)
                effect->dispatcher(effect, effGetProgramNameIndexed, program(random), 0, text, 0.0f);
            else
                effect->dispatcher(effect, effGetProgramName, 0, 0, text, 0.0f);
            if (std::memchr(text, 0, kVstMaxProgNameLen) == nullptr)
                ++state.badProgramReads;
            const VstIntPtr current = effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
            if (current < 0 || current > 127)
                ++state.badProgramReads;
        }
        else if (op < 7)
        {
            const VstInt32 index = parameter(random);
            effect->dispatcher(effect, effGetParamName, index, 0, text, 0.0f);
            effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
            effect->dispatcher(effect, effGetParamLabel, index, 0, text, 0.0f);
        }
        else if (op < 9)
        {
            // What a host saves with its project, then loads back: it must be taken back whole.
            const bool isPreset = op == 7;
            void* data = nullptr;
            const VstIntPtr size = effect->dispatcher(effect, effGetChunk, isPreset ? 1 : 0, 0, &data, 0.0f);
            if (size > 0 && data != nullptr)
            {
                chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
                if (effect->dispatcher(effect, effSetChunk, isPreset ? 1 : 0, size, chunk.data(), 0.0f) == 0)
                    ++state.refusedChunks;
            }
            else
            {
                ++state.refusedChunks;
            }
        }
        else if (op < 10)
        {
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rates[rate(random)]);
        }
        else
        {
            void* data = nullptr;
            const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
            if (size == static_cast<VstIntPtr>(sizeof(BankChunk)) && data != nullptr)
            {
                chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
                OtherGlobalSettings(chunk);
                if (effect->dispatcher(effect, effSetChunk, 0, size, chunk.data(), 0.0f) == 0)
                    ++state.refusedChunks;
            }
            else
            {
                ++state.refusedChunks;
            }
        }
        state.uiCalls.store(++calls);
    }
    state.uiDone.store(true);
}

// Two instances in one process, each with the three threads a host races on it while the user
// plays, automates and browses programs (an audio thread with MIDI, an automation thread and a
// UI thread), and the editor's idle pass reading the global settings on a fourth. No deadlock,
// no corrupted output, parameter or setting, and every chunk taken back.
TEST(PluginStress, AudioAutomationAndUiThreadsOnTwoInstancesDoNotDeadlockOrCorruptAnything)
{
    auto race = std::make_shared<Race>();
    for (RacedInstance& instance : race->instance)
    {
        instance.host = LoadPlugin();
        ASSERT_NE(instance.host, nullptr);
    }

    // The race lasts until every thread has come this far (a second or two when none starves the
    // others, ten times that under ThreadSanitizer); the deadline only ends a deadlock.
    constexpr long kRaceBlocks = 4000;
    constexpr long kRaceAutomationCalls = 200000;
    constexpr long kRaceUiCalls = 4000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    std::vector<std::thread> threads;
    for (int which = 0; which < 2; ++which)
    {
        threads.emplace_back(AudioThread, race, which);
        threads.emplace_back(AutomationThread, race, which);
        threads.emplace_back(UiThread, race, which);
        threads.emplace_back(EditorIdleThread, race, which);
    }
    const auto farEnough = [&]
    {
        for (const RacedInstance& i : race->instance)
            if (i.blocks.load() < kRaceBlocks || i.automationCalls.load() < kRaceAutomationCalls ||
                i.uiCalls.load() < kRaceUiCalls)
                return false;
        return true;
    };
    const auto allDone = [&] { return race->instance[0].Done() && race->instance[1].Done(); };
    while (!farEnough() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    race->stop.store(true);
    while (!allDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!allDone())
    {
        // The threads hold the race; it outlives this test. The process ends with them.
        for (std::thread& t : threads)
            t.detach();
        for (const RacedInstance& i : race->instance)
            ADD_FAILURE() << "deadlock: audio thread " << (i.audioDone ? "finished" : "stuck") << " after "
                          << i.blocks.load() << " blocks, automation thread "
                          << (i.automationDone ? "finished" : "stuck") << " after " << i.automationCalls.load()
                          << " calls, UI thread " << (i.uiDone ? "finished" : "stuck") << " after " << i.uiCalls.load()
                          << " calls, idle thread " << (i.idleDone ? "finished" : "stuck");
        return;
    }
    for (std::thread& t : threads)
        t.join();

    for (int which = 0; which < 2; ++which)
    {
        RacedInstance& i = race->instance[which];
        SCOPED_TRACE(which == 0 ? "first instance" : "second instance");
        // Every thread made real progress: none was starved for the whole run.
        EXPECT_GE(i.blocks.load(), kRaceBlocks);
        EXPECT_GE(i.automationCalls.load(), kRaceAutomationCalls);
        EXPECT_GE(i.uiCalls.load(), kRaceUiCalls);
        EXPECT_EQ(i.nonFiniteBlocks.load(), 0);
        EXPECT_EQ(i.badParameterReads.load(), 0);
        EXPECT_EQ(i.badProgramReads.load(), 0);
        EXPECT_EQ(i.badSettingReads.load(), 0);
        EXPECT_EQ(i.refusedChunks.load(), 0);
        std::printf("race, instance %d: %ld audio blocks, %ld automation calls, %ld UI calls\n", which, i.blocks.load(),
            i.automationCalls.load(), i.uiCalls.load());

        // The instance still answers and processes after the race.
        const Stereo in = Sines(4096, 0.5f);
        Stereo out;
        i.host->Render(in.l, in.r, out.l, out.r, kBlock);
        EXPECT_TRUE(AllFinite(out.l) && AllFinite(out.r));
        EXPECT_EQ(i.host->EffectName(), "NUV-Q");
    }
}
}  // namespace
