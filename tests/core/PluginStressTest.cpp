// Long runs through the DLL: many instance lifetimes in one process, and an audio thread racing a
// control thread on one instance, as hosts do when the user automates while playing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "support/ProcessMemory.h"

#include "core/PluginFixture.h"

using namespace nuvq_test;

namespace
{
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

// What the two threads share. It is owned jointly by the test and the threads, so that a thread
// stuck in a deadlock still points at live memory after the test has given up on it.
struct RaceState
{
    std::unique_ptr<VstTestHost> host;
    std::atomic<bool> stop{false};
    std::atomic<bool> audioDone{false};
    std::atomic<bool> controlDone{false};
    std::atomic<long> blocks{0};
    std::atomic<long> controlCalls{0};
    std::atomic<long> nonFiniteBlocks{0};
    std::atomic<long> badParameterReads{0};
};

void AudioThread(std::shared_ptr<RaceState> state)
{
    AEffect* effect = state->host->Effect();
    Stereo out(kBlock);
    long block = 0;
    while (!state->stop.load())
    {
        // The input changes every block; the host's buffers are fresh each time.
        Stereo in = Sines(kBlock, 0.7f, static_cast<size_t>(block % 1000) * kBlock);
        float* inputs[2] = {in.l.data(), in.r.data()};
        float* outputs[2] = {out.l.data(), out.r.data()};
        effect->processReplacing(effect, inputs, outputs, kBlock);
        if (!AllFinite(out.l) || !AllFinite(out.r))
            ++state->nonFiniteBlocks;
        ++block;
        state->blocks.store(block);
    }
    state->audioDone.store(true);
}

// Parameters (the effect type among them, so effects change mid-stream), programs and sample
// rates, in a fixed pseudo-random order. Calls go straight to the AEffect: the test host's own
// records are not meant for two threads at once.
void ControlThread(std::shared_ptr<RaceState> state)
{
    AEffect* effect = state->host->Effect();
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> operation(0, 9);
    std::uniform_int_distribution<int> parameter(0, 63);
    std::uniform_int_distribution<int> program(0, 127);
    std::uniform_real_distribution<float> value(-0.1f, 1.1f);
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f};
    std::uniform_int_distribution<int> rate(0, 4);
    long calls = 0;
    while (!state->stop.load())
    {
        const int op = operation(random);
        if (op < 5)
        {
            const float v = op == 0 ? std::nanf("") : value(random);
            effect->setParameter(effect, parameter(random), v);
        }
        else if (op < 8)
        {
            const float v = effect->getParameter(effect, parameter(random));
            if (!(v >= 0.0f && v <= 1.0f))
                ++state->badParameterReads;
        }
        else if (op == 8)
        {
            effect->dispatcher(effect, effSetProgram, 0, program(random), nullptr, 0.0f);
        }
        else
        {
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rates[rate(random)]);
        }
        state->controlCalls.store(++calls);
    }
    state->controlDone.store(true);
}

TEST(PluginStress, AudioAndControlThreadsDoNotDeadlockOrCorruptTheOutput)
{
    auto state = std::make_shared<RaceState>();
    state->host = LoadPlugin();
    ASSERT_NE(state->host, nullptr);

    // The race lasts until both threads have come this far (about a third of a second each
    // when neither starves the other); the deadline only ends a deadlock.
    constexpr long kRaceBlocks = 4000;
    constexpr long kRaceControlCalls = 400000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread audio(AudioThread, state);
    std::thread control(ControlThread, state);
    while ((state->blocks.load() < kRaceBlocks || state->controlCalls.load() < kRaceControlCalls) &&
        std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    state->stop.store(true);

    while (!(state->audioDone.load() && state->controlDone.load()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!(state->audioDone.load() && state->controlDone.load()))
    {
        // The threads hold the state; it outlives this test. The process ends with them.
        audio.detach();
        control.detach();
        FAIL() << "deadlock: audio thread " << (state->audioDone ? "finished" : "stuck") << " after "
               << state->blocks.load() << " blocks, control thread " << (state->controlDone ? "finished" : "stuck")
               << " after " << state->controlCalls.load() << " calls";
    }
    audio.join();
    control.join();

    // Both threads made real progress: neither was starved for the whole run.
    EXPECT_GE(state->blocks.load(), kRaceBlocks);
    EXPECT_GE(state->controlCalls.load(), kRaceControlCalls);
    EXPECT_EQ(state->nonFiniteBlocks.load(), 0);
    EXPECT_EQ(state->badParameterReads.load(), 0);
    std::printf("race: %ld audio blocks, %ld control calls\n", state->blocks.load(), state->controlCalls.load());

    // The instance still answers and processes after the race.
    const Stereo in = Sines(4096, 0.5f);
    Stereo out;
    state->host->Render(in.l, in.r, out.l, out.r, kBlock);
    EXPECT_TRUE(AllFinite(out.l) && AllFinite(out.r));
    EXPECT_EQ(state->host->EffectName(), "NUV-Q");
}
}  // namespace
