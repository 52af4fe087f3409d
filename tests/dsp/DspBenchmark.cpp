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
#include "dsp/EffectParams.h"
#include "dsp/effects/CFx002Dsp.h"
#include "dsp/effects/CFx006Dsp.h"
#include "dsp/effects/CFx007Dsp.h"
#include "dsp/effects/CFx011Dsp.h"
#include "dsp/effects/CFx013Dsp.h"
#include "dsp/effects/CFx014Dsp.h"
#include "dsp/effects/CFx018Dsp.h"
#include "dsp/effects/CFx020Dsp.h"
#include "dsp/effects/CFx023Dsp.h"
#include "dsp/effects/CFx044Dsp.h"
#include "dsp/effects/CFx049Dsp.h"
#include "dsp/effects/CFx091Dsp.h"
#include "dsp/effects/CFx200Dsp.h"
#include "dsp/effects/CFx201Dsp.h"
#include "dsp/effects/CFx999Dsp.h"
#include "dsp/effects/CFxReverbDsp.h"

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

// The four reverbs share one loop, which does the same work for any setting; worst case: the
// longest Reverb Time, no damping, the longest pre-delay with all of the undelayed signal, both
// shelves at their ends.
const ParamSet kReverbWorstCase = {{CFxReverbDsp::kReverbTime, 1.0f}, {CFxReverbDsp::kHighDamp, 1.0f},
    {CFxReverbDsp::kPreDelay, 1.0f}, {CFxReverbDsp::kPreDelayThru, 1.0f}, {CFxReverbDsp::kLowGain, 1.0f},
    {CFxReverbDsp::kHighGain, 0.0f}};

// One row per effect type that has a worst case worth measuring.
const WorstCase kWorstCases[] = {
    {0, {}},
    // Worst case: side-chain band-pass on, 500 ms attack (the 360-frame lookahead), peak detection
    // per channel, oo:1 from -40 dB.
    {2,
        {{CFx200Dsp::kSidechain, 1.0f}, {CFx200Dsp::kAttack, 1.0f}, {CFx200Dsp::kEnvelopeDetect, 1.0f},
            {CFx200Dsp::kEnvelopeSource, 1.0f}, {CFx200Dsp::kThreshold, 0.0f}, {CFx200Dsp::kRatio, 1.0f}}},
    // The loop does the same work for any setting; worst case: both shelves, every band at +18 dB
    // and Q 10, band 2 moved by its ZMod slot.
    {6,
        {{CFx007Dsp::kTrim, 0.5f}, {CFx007Dsp::kBand1Type, 1.0f}, {CFx007Dsp::kBand4Type, 1.0f},
            {CFx007Dsp::kBand1Q, 1.0f}, {CFx007Dsp::kBand1Gain, 1.0f}, {CFx007Dsp::kBand2Q, 1.0f},
            {CFx007Dsp::kBand2Gain, 0.8f}, {CFx007Dsp::kBand3Q, 1.0f}, {CFx007Dsp::kBand3Gain, 1.0f},
            {CFx007Dsp::kBand4Q, 1.0f}, {CFx007Dsp::kBand4Gain, 1.0f}, {ZModSourceParam(0), 0.5f},
            {ZModAmountParam(0), 1.0f}, {ZModValueParam(0), 0.9f}}},
    // Longest delays, full depth and level, feedback +100, fastest LFO.
    {13,
        {{CFx018Dsp::kLfoFreq, 1.0f}, {CFx018Dsp::kTap1DelayTime, 1.0f}, {CFx018Dsp::kTap1Depth, 1.0f},
            {CFx018Dsp::kTap1Level, 1.0f}, {CFx018Dsp::kTap1DelayTime + CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Depth + CFx018Dsp::kTapRows, 1.0f}, {CFx018Dsp::kTap1Level + CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1DelayTime + 2 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Depth + 2 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Level + 2 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1DelayTime + 3 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Depth + 3 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Level + 3 * CFx018Dsp::kTapRows, 1.0f}, {CFx018Dsp::kFeedback, 1.0f}}},
    // Cross mode, both delays at 680 ms, feedback +100, both damping filters in the path.
    {14,
        {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, 1.0f}, {CFx044Dsp::kRightDelayTime, 1.0f},
            {CFx044Dsp::kLeftFeedback, 1.0f}, {CFx044Dsp::kRightFeedback, 1.0f}, {CFx044Dsp::kHighDamp, 0.5f},
            {CFx044Dsp::kLowDamp, 0.5f}}},
    // Every tap 16 whole notes (cut to the line), feedback +100, both damping filters in the path.
    {15,
        {{CFx049Dsp::kLeftNote, 1.0f}, {CFx049Dsp::kLeftTimes, 1.0f},
            {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, 1.0f}, {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, 1.0f},
            {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, 1.0f},
            {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, 1.0f}, {CFx049Dsp::kFeedback, 1.0f},
            {CFx049Dsp::kHighDamp, 0.5f}, {CFx049Dsp::kLowDamp, 0.5f}}},
    // Every band limiting hard at the fastest times, the Gain Adjust moved by ZMod.
    {3,
        {{CFx091Dsp::kRatio, 1.0f}, {CFx091Dsp::kThreshold, 0.0f}, {CFx091Dsp::kAttack, 0.0f},
            {CFx091Dsp::kRelease, 0.0f}, {ZModSourceParam(0), 1.0f / 12.0f}, {ZModAmountParam(0), 1.0f}}},
    // Threshold -30 dB (limiting all the time), the shortest release, a low ceiling.
    {4, {{CFx201Dsp::kThreshold, 0.0f}, {CFx201Dsp::kCeiling, 0.5f}, {CFx201Dsp::kRelease, 0.0f}}},
    // Linked detectors, strongest compression, fastest attack, both shelves and the ZMod slot busy.
    {1,
        {{CFx002Dsp::kLink, 1.0f}, {CFx002Dsp::kSensitivity, 1.0f}, {CFx002Dsp::kAttack, 0.0f},
            {CFx002Dsp::kTrim, 0.5f}, {CFx002Dsp::kLowGain, 1.0f}, {CFx002Dsp::kHighGain, 0.0f},
            {ZModSourceParam(0), 1.0f / 12}, {ZModAmountParam(0), 1.0f}, {ZModValueParam(0), 0.75f}}},
    // Longest emphatic point and cross-feed delays, full blend and depth, all three ZMod slots on.
    {7,
        {{CFx011Dsp::kBlend, 1.0f}, {CFx011Dsp::kPoint, 1.0f}, {CFx011Dsp::kDelayLeft, 1.0f},
            {CFx011Dsp::kDelayRight, 1.0f}, {CFx011Dsp::kDepth, 1.0f}, {CFx011Dsp::kTrim, 0.5f},
            {CFx011Dsp::kLowGain, 1.0f}, {CFx011Dsp::kHighGain, 0.0f}, {ZModSourceParam(0), 1.0f / 12},
            {ZModAmountParam(0), 1.0f}, {ZModValueParam(0), 0.3f}, {ZModSourceParam(1), 1.0f / 12},
            {ZModAmountParam(1), 0.75f}, {ZModValueParam(1), 0.6f}, {ZModSourceParam(2), 1.0f / 12},
            {ZModAmountParam(2), 0.25f}, {ZModValueParam(2), 0.9f}}},
    // Full depth and stereo spread, High Damp 20 Hz (its LFOs have fixed rates).
    {12, {{CFx999Dsp::kHighDamp, 0.0f}, {CFx999Dsp::kStereo, 1.0f}, {CFx999Dsp::kIntensity, 1.0f}}},
    // Wah on and swept by slot 1, Hi-Gain at full drive, slot 2 on the level, direct mix and cabinet.
    {5,
        {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kSweepRange, 1.0f}, {CFx006Dsp::kDriveMode, 1.0f},
            {CFx006Dsp::kDrive, 1.0f}, {CFx006Dsp::kDirectMix, 1.0f}, {CFx006Dsp::kCabinet, 1.0f},
            {ZModSourceParam(2), 1.0f}, {ZModValueParam(2), 0.8f}, {ZModValueParam(1), 0.3f}}},
    // The loop does the same work for any setting; worst case: the LFO sweeping the vowels at its
    // fastest (20 Hz, moved by its ZMod slot), full formant shift and resonance.
    {8,
        {{CFx013Dsp::kSweepMode, 1.0f}, {CFx013Dsp::kLfoFreq, 1.0f}, {CFx013Dsp::kFormantShift, 1.0f},
            {CFx013Dsp::kResonance, 1.0f}, {ZModSourceParam(1), 1.0f}, {ZModAmountParam(1), 0.25f},
            {ZModValueParam(1), 0.9f}}},
    // The loop does the same work for any setting; worst case: the lowest rate swept to fs by the
    // fastest LFO at full depth, 4 bits, the lowest High Damp, all four ZMod slots moving values.
    {9,
        {{CFx014Dsp::kSampleRate, 0.0f}, {CFx014Dsp::kHighDamp, 0.0f}, {CFx014Dsp::kResolution, 0.0f},
            {CFx014Dsp::kLfoFreq, 1.0f}, {CFx014Dsp::kLfoDepth, 1.0f}, {ZModSourceParam(0), 1.0f},
            {ZModAmountParam(0), 0.75f}, {ZModValueParam(0), 0.9f}, {ZModSourceParam(1), 1.0f},
            {ZModAmountParam(1), 0.25f}, {ZModValueParam(1), 0.9f}, {ZModSourceParam(3), 1.0f},
            {ZModAmountParam(3), 1.0f}, {ZModValueParam(3), 0.9f}}},
    // Worst case: longest delay, full depth and feedback, 20 Hz sine LFO.
    {10,
        {{CFx020Dsp::kDelayTime, 1.0f}, {CFx020Dsp::kLfoWaveform, 1.0f}, {CFx020Dsp::kLfoFreq, 1.0f},
            {CFx020Dsp::kDepth, 1.0f}, {CFx020Dsp::kFeedback, 1.0f}, {CFx020Dsp::kHighDamp, 0.05f}}},
    // Worst case: full depth and resonance, damped feedback, 20 Hz sine LFO.
    {11,
        {{CFx023Dsp::kLfoWaveform, 1.0f}, {CFx023Dsp::kLfoFreq, 1.0f}, {CFx023Dsp::kManual, 0.5f},
            {CFx023Dsp::kDepth, 1.0f}, {CFx023Dsp::kResonance, 1.0f}, {CFx023Dsp::kHighDamp, 0.1f}}},
    {16, kReverbWorstCase},
    {17, kReverbWorstCase},
    {18, kReverbWorstCase},
    {19, kReverbWorstCase},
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
