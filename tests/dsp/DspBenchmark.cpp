// Native benchmark of the effect engine at 48 kHz: ns per stereo frame of each effect's whole
// processing road (the common frame included) for its default program and a worst-case program,
// at blocks of 32, 256 and 4096 frames, and the cost of an effect change. Run pinned to one core
// with repetitions (tools/benchmark.sh); the medians are the figures.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"

namespace
{
typedef std::vector<std::pair<int, float>> ParamSet;

// The worst-case program of an effect type, applied over its defaults; the effects themselves
// come from the effect table, so every type is measured.
struct WorstCase
{
    int32_t type;
    ParamSet params;
};

// One row per effect type that has a worst case worth measuring.
const WorstCase kWorstCases[] = {
    {0, {}},
    // Worst case: side-chain band-pass on, 500 ms attack (the 360-frame lookahead), peak detection
    // per channel, oo:1 from -40 dB.
    {2, {{40, 1.0f}, {37, 1.0f}, {33, 1.0f}, {32, 1.0f}, {35, 0.0f}, {34, 1.0f}}},
    // The loop does the same work for any setting; worst case: both shelves, every band at +18 dB
    // and Q 10, band 2 moved by its ZMod slot.
    {6,
        {{32, 0.5f}, {33, 1.0f}, {34, 1.0f}, {36, 1.0f}, {37, 1.0f}, {39, 1.0f}, {40, 0.8f}, {42, 1.0f}, {43, 1.0f},
            {45, 1.0f}, {46, 1.0f}, {16, 0.5f}, {17, 1.0f}, {18, 0.9f}}},
    // Longest delays, full depth and level, feedback +100, fastest LFO.
    {13,
        {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 1.0f}, {39, 1.0f}, {41, 1.0f}, {42, 1.0f},
            {43, 1.0f}, {45, 1.0f}, {46, 1.0f}, {47, 1.0f}, {49, 1.0f}}},
    // Cross mode, both delays at 680 ms, feedback +100, both damping filters in the path.
    {14, {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {36, 1.0f}, {37, 0.5f}, {38, 0.5f}}},
    // Every tap 16 whole notes (cut to the line), feedback +100, both damping filters in the path.
    {15, {{34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 1.0f}, {40, 1.0f}, {41, 1.0f}, {43, 1.0f}, {44, 0.5f}, {45, 0.5f}}},
    // Every band limiting hard at the fastest times, the Gain Adjust moved by ZMod.
    {3, {{32, 1.0f}, {33, 0.0f}, {34, 0.0f}, {35, 0.0f}, {16, 1.0f / 12.0f}, {17, 1.0f}}},
    // Threshold -30 dB (limiting all the time), the shortest release, a low ceiling.
    {4, {{32, 0.0f}, {33, 0.5f}, {34, 0.0f}}},
    // Linked detectors, strongest compression, fastest attack, both shelves and the ZMod slot busy.
    {1,
        {{32, 1.0f}, {33, 1.0f}, {34, 0.0f}, {35, 0.5f}, {36, 1.0f}, {37, 0.0f}, {16, 1.0f / 12}, {17, 1.0f},
            {18, 0.75f}}},
    // Longest emphatic point and cross-feed delays, full blend and depth, all three ZMod slots on.
    {7,
        {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {36, 1.0f}, {37, 0.5f}, {38, 1.0f}, {39, 0.0f},
            {16, 1.0f / 12}, {17, 1.0f}, {18, 0.3f}, {20, 1.0f / 12}, {21, 0.75f}, {22, 0.6f}, {24, 1.0f / 12},
            {25, 0.25f}, {26, 0.9f}}},
    // Full depth and stereo spread, High Damp 20 Hz (its LFOs have fixed rates).
    {12, {{32, 0.0f}, {33, 1.0f}, {34, 1.0f}}},
    // Wah on and swept by slot 1, Hi-Gain at full drive, slot 2 on the level, direct mix and cabinet.
    {5, {{32, 1.0f}, {34, 1.0f}, {35, 1.0f}, {36, 1.0f}, {47, 1.0f}, {48, 1.0f}, {24, 1.0f}, {26, 0.8f}, {22, 0.3f}}},
    // The loop does the same work for any setting; worst case: the LFO sweeping the vowels at its
    // fastest (20 Hz, moved by its ZMod slot), full formant shift and resonance.
    {8, {{32, 1.0f}, {34, 1.0f}, {42, 1.0f}, {43, 1.0f}, {20, 1.0f}, {21, 0.25f}, {22, 0.9f}}},
    // The loop does the same work for any setting; worst case: the lowest rate swept to fs by the
    // fastest LFO at full depth, 4 bits, the lowest High Damp, all four ZMod slots moving values.
    {9,
        {{33, 0.0f}, {34, 0.0f}, {35, 0.0f}, {37, 1.0f}, {38, 1.0f}, {16, 1.0f}, {17, 0.75f}, {18, 0.9f}, {20, 1.0f},
            {21, 0.25f}, {22, 0.9f}, {28, 1.0f}, {29, 1.0f}, {30, 0.9f}}},
    // Worst case: longest delay, full depth and feedback, 20 Hz sine LFO.
    {10, {{32, 1.0f}, {33, 1.0f}, {36, 1.0f}, {41, 1.0f}, {42, 1.0f}, {43, 0.05f}}},
    // Worst case: full depth and resonance, damped feedback, 20 Hz sine LFO.
    {11, {{32, 1.0f}, {35, 1.0f}, {40, 0.5f}, {41, 1.0f}, {42, 1.0f}, {43, 0.1f}}},
    // The reverbs' loop does the same work for any setting; worst case: the longest Reverb Time, no
    // damping, the longest pre-delay with all of the undelayed signal, both shelves at their ends.
    {16, {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 0.0f}}},
    {17, {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 0.0f}}},
    {18, {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 0.0f}}},
    {19, {{32, 1.0f}, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}, {37, 1.0f}, {38, 0.0f}}},
};

// One effect type as the benchmark sees it: the table's row, a name without blanks or signs, and
// its worst case (empty if it has none).
struct BenchEffect
{
    const EffectTypeInfo* info;
    std::string name;
    ParamSet worstCase;

    std::unique_ptr<CR4417FxDsp> make(float rate) const
    {
        std::unique_ptr<CR4417FxDsp> dsp(info->create(nullptr, 4));
        PrepareEffect(*dsp, rate);
        return dsp;
    }
};

std::vector<BenchEffect> EffectsOfTheTable()
{
    std::vector<BenchEffect> effects;
    for (const EffectTypeInfo& info : EffectTypeTable)
    {
        BenchEffect e{&info, "", {}};
        for (const char* c = info.shortName; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                e.name += *c;
        for (const WorstCase& w : kWorstCases)
            if (w.type == info.type)
                e.worstCase = w.params;
        effects.push_back(e);
    }
    return effects;
}

void RunBlocks(benchmark::State& state, const BenchEffect& effect, bool worst)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    std::unique_ptr<CR4417FxDsp> dsp = effect.make(48000.0f);
    if (worst)
        for (const auto& p : effect.worstCase)
            dsp->SetParameter(p.first, p.second, 0);
    StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    for (int32_t i = 0; i < block; ++i)
    {
        in.left[i] = 0.5f * std::sin(0.0576f * i);
        in.right[i] = 0.5f * std::sin(0.0377f * i);
    }
    for (auto _ : state)
    {
        dsp->ClearReadMeters();
        dsp->ProcessReplacing(in.Channels(), out.Channels(), block);
        dsp->ResetEventQueue();
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Denormal check: a burst, then silence, against the same effect on noise. Silence must not cost
// more than 1.2 x noise.
void RunSilence(benchmark::State& state, const BenchEffect& effect, bool silence)
{
    const int32_t block = 256;
    std::unique_ptr<CR4417FxDsp> dsp = effect.make(48000.0f);
    StereoBuffer in(block), out(block);
    uint32_t seed = 12345;
    auto fill = [&](bool quiet)
    {
        for (int32_t i = 0; i < block; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float n = quiet ? 0.0f : static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-31f;
            in.left[i] = n;
            in.right[i] = -n;
        }
    };
    auto run = [&]
    {
        dsp->ClearReadMeters();
        dsp->ProcessReplacing(in.Channels(), out.Channels(), block);
        dsp->ResetEventQueue();
    };
    fill(false);
    for (int b = 0; b < 200; ++b)
        run();
    if (silence)
    {
        // 30 s of silence first: every decaying state has had time to reach the denormal range.
        fill(true);
        for (int b = 0; b < 48000 * 30 / block; ++b)
            run();
    }
    for (auto _ : state)
    {
        if (!silence)
            fill(false);
        run();
        benchmark::DoNotOptimize(out.left.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the plug-in does to an effect when it becomes current.
void RunChange(benchmark::State& state, const BenchEffect& effect)
{
    std::unique_ptr<CR4417FxDsp> dsp = effect.make(48000.0f);
    StateBlock* other = CR4417FxDsp::AllocStateBlock();
    StateBlock* blocks[2] = {dsp->GetStateBlock(), other};
    int flip = 0;
    for (auto _ : state)
    {
        flip ^= 1;
        dsp->AttachStateBlock(blocks[flip]);
        dsp->Reinitialise();
        dsp->SetSampleRate(48000.0f);
        for (int i = 0; i < 64; ++i)
            dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
        dsp->ClearState();
        benchmark::ClobberMemory();
    }
    dsp->AttachStateBlock(blocks[0]);
    CR4417FxDsp::FreeStateBlock(other);
}
}  // namespace

int main(int argc, char** argv)
{
    static const std::vector<BenchEffect> effects = EffectsOfTheTable();
    for (const BenchEffect& effect : effects)
    {
        for (bool worst : {false, true})
        {
            if (worst && effect.worstCase.empty())
                continue;
            const std::string name = effect.name + (worst ? "/worst" : "/default");
            benchmark::RegisterBenchmark(
                name.c_str(), [&effect, worst](benchmark::State& s) { RunBlocks(s, effect, worst); })
                ->Arg(32)
                ->Arg(256)
                ->Arg(4096);
        }
        for (bool silence : {false, true})
            benchmark::RegisterBenchmark((effect.name + (silence ? "/silence" : "/noise")).c_str(),
                [&effect, silence](benchmark::State& s) { RunSilence(s, effect, silence); });
        benchmark::RegisterBenchmark(
            (effect.name + "/change").c_str(), [&effect](benchmark::State& s) { RunChange(s, effect); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
