// What every one of the twenty effects owes, whatever it does: a sane parameter table, finite and
// bounded output at every rate and block size, a stage that never yields a non-finite sample for
// the frame to mask, non-finite input that reads as silence, output that does not depend on how
// the host cuts the stream into blocks or where in a block a change falls, Process adding what
// ProcessReplacing writes, Dry/Wet 0 passing the input, a rate change that leaves it exactly as a
// fresh effect at that rate, an attach that starts it over from its defaults, and silence that
// leaves no offset behind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <xmmintrin.h>

#include "base/OrvPi.h"
#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"
#include "dsp/CR4417FxEffectRun.h"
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
std::unique_ptr<CR4417FxDsp> Create(const EffectTypeInfo& info, float rate)
{
    std::unique_ptr<CR4417FxDsp> dsp(info.create(nullptr, 4));
    PrepareEffect(*dsp, rate);
    return dsp;
}

// A demanding program: every parameter from a seeded generator, extremes included.
void ApplyRandomProgram(CR4417FxDsp& dsp, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 0; i < kNumParams; ++i)
    {
        if (i == kParamBypass)
            continue;  // bypass off: the effect itself must be heard
        const int kind = pick(rng);
        dsp.SetParameter(i, kind == 0 ? 0.0f : kind == 1 ? 1.0f : any(rng), 0);
    }
}

// The Dry/Wet ZMod and the four slots: every source on, amounts and values random.
constexpr int32_t kZModSources[] = {
    kParamDryWetZModSource, ZModSourceParam(0), ZModSourceParam(1), ZModSourceParam(2), ZModSourceParam(3)};
constexpr int32_t kZModValues[] = {
    kParamDryWetZModValue, ZModValueParam(0), ZModValueParam(1), ZModValueParam(2), ZModValueParam(3)};
void ApplyRandomZMod(CR4417FxDsp& dsp, std::mt19937& rng)
{
    std::uniform_int_distribution<int> source(1, kNumZModSources - 1);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int32_t s : kZModSources)
    {
        dsp.SetParameter(s, (static_cast<float>(source(rng)) + 0.5f) / kNumZModSources, 0);
        dsp.SetParameter(s + 1, any(rng), 0);
        dsp.SetParameter(s + 2, any(rng), 0);
    }
}

// Noise bursts at full scale and beyond, then silence.
void FillSignal(StereoBuffer& buffer, size_t offset, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(-1.5f, 1.5f);
    for (size_t i = 0; i < buffer.left.size(); ++i)
    {
        const bool loud = ((offset + i) / 4096) % 3 == 0;
        buffer.left[i] = loud ? noise(rng) : 0.0f;
        buffer.right[i] = loud ? noise(rng) : 0.0f;
    }
}

// What a broken host or upstream plug-in may deliver, in runs of 1000 frames: noise, full-scale
// square waves, NaN and infinities scattered in noise, values near the float limit, denormals,
// and silence.
void FillHostile(StereoBuffer& buffer, size_t offset, std::mt19937& rng)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float wild[] = {kNaN, -kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 1e30f, -1e30f, 1e-40f, -1e-45f};
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pickWild(0, 9);
    std::uniform_int_distribution<int> chance(0, 15);
    for (size_t i = 0; i < buffer.left.size(); ++i)
    {
        const size_t frame = offset + i;
        float v[2];
        for (float& x : v)
        {
            switch ((frame / 1000) % 6)
            {
            case 0:
                x = noise(rng);
                break;
            case 1:
                x = (frame / (3 + (frame / 6000) % 50)) % 2 ? 1.0f : -1.0f;
                break;
            case 2:
                x = chance(rng) == 0 ? wild[pickWild(rng)] : noise(rng);
                break;
            case 3:
                x = wild[4 + pickWild(rng) % 4];
                break;
            case 4:
                x = wild[8 + pickWild(rng) % 2];
                break;
            default:
                x = 0.0f;
                break;
            }
        }
        buffer.left[i] = v[0];
        buffer.right[i] = v[1];
    }
}

// The masked-sample counts are an instrument of the sanitizer build only (elsewhere both stay 0):
// the tests that read them skip in the other builds, saying so.
constexpr const char* kNoMaskedCounts =
    "the frame counts the samples it masks only in the sanitizer build (NUVQ_COUNT_MASKED)";

// The check every effect passes and a stage that yields a non-finite sample fails: the effect,
// prepared at `rate`, with a random program and every ZMod source on (their values moving at
// random frames), takes hostile input in blocks of `block` frames; the frame must mask no
// non-finite sample coming out of the stage, and the output stays finite (not bounded: while the
// bypass glides, a part of the host's huge input passes by the stage).
::testing::AssertionResult MasksNothingFromTheStage(CR4417FxDsp& dsp, float rate, int32_t block, unsigned seed)
{
    std::mt19937 rng(seed);
    ApplyRandomProgram(dsp, seed);
    ApplyRandomZMod(dsp, rng);
    dsp.ResetMaskedNonFiniteCounts();
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    std::uniform_int_distribution<int> slot(0, 4);
    StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    const size_t total = 24000;
    for (size_t done = 0; done < total; done += static_cast<size_t>(block))
    {
        FillHostile(in, done, rng);
        dsp.SetParameter(kZModValues[slot(rng)], any(rng), std::uniform_int_distribution<int32_t>(0, block - 1)(rng));
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(in.Channels(), out.Channels(), block);
        dsp.ResetEventQueue();
        for (int32_t i = 0; i < block; ++i)
            if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i]))
                return ::testing::AssertionFailure() << "frame " << done + static_cast<size_t>(i)
                                                     << " is not finite: " << out.left[i] << ", " << out.right[i];
        if (dsp.GetMaskedNonFiniteCount() != 0)
            return ::testing::AssertionFailure()
                << dsp.GetMaskedNonFiniteCount() << " non-finite samples from the stage by frame " << done + block;
    }
    if (dsp.GetMaskedNonFiniteInputCount() == 0)
        return ::testing::AssertionFailure() << "the hostile input held no non-finite sample";
    return ::testing::AssertionSuccess() << "no non-finite sample from the stage (rate " << rate << ")";
}

// Hostile use as MasksNothingFromTheStage has it, the input apart from the rest: the program
// (random from `programSeed`, or the defaults for 0), every ZMod source on and their values moved
// at random frames, all from `seed`, then half a second (at least 65,536 frames) of hostile
// input in blocks of `block`, or as much silence when `hostile` is false.
void RunHostileUse(CR4417FxDsp& dsp, int32_t block, unsigned programSeed, unsigned seed, bool hostile)
{
    if (programSeed != 0)
        ApplyRandomProgram(dsp, programSeed);
    std::mt19937 rng(seed), input(seed + 1);
    ApplyRandomZMod(dsp, rng);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    std::uniform_int_distribution<int> slot(0, 4);
    StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    const float rate = dsp.GetSampleRate();
    const size_t total = static_cast<size_t>(rate) / 2 > 65536 ? static_cast<size_t>(rate) / 2 : 65536;
    for (size_t done = 0; done < total; done += static_cast<size_t>(block))
    {
        if (hostile)
            FillHostile(in, done, input);
        dsp.SetParameter(kZModValues[slot(rng)], any(rng), std::uniform_int_distribution<int32_t>(0, block - 1)(rng));
        ProcessStereoBlock(dsp, in, out);
    }
}

// The words of what the effect keeps: its whole effect area (record, lines, rings) and the four
// effect smoothers.
std::vector<uint32_t> StateWords(const CR4417FxDsp& dsp)
{
    const StateBlock& block = *dsp.GetStateBlock();
    std::vector<uint32_t> words(kStateBlockEffectAreaSize / 4 + 4);
    std::memcpy(words.data(), block.effectArea, kStateBlockEffectAreaSize);
    std::memcpy(words.data() + kStateBlockEffectAreaSize / 4, block.common.fxCurrent, sizeof block.common.fxCurrent);
    return words;
}

// The first word that reads as a float's NaN or infinity in `state` but not in `reference`, the
// same effect after the same program and ZMod moves in silence, or -1. Integer words (phases,
// indices, flags) may carry such bit patterns; they do not follow the input, so the reference
// holds the same.
long FirstNonFiniteStateWord(const std::vector<uint32_t>& state, const std::vector<uint32_t>& reference)
{
    const auto nonFinite = [](uint32_t w) { return (w & 0x7F800000u) == 0x7F800000u; };
    for (size_t i = 0; i < state.size(); ++i)
        if (nonFinite(state[i]) && !nonFinite(reference[i]))
            return static_cast<long>(i);
    return -1;
}

// A test signal without surprises: noise bursts at full scale and beyond, a square wave, silence.
StereoBuffer TestSignal(size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    StereoBuffer signal(frames);
    FillSignal(signal, 0, rng);
    for (size_t i = 0; i < frames; ++i)
        if ((i / 4096) % 3 == 1)
            signal.left[i] = signal.right[i] = (i / 37) % 2 ? 1.0f : -1.0f;
    return signal;
}

// Processes `signal` in host blocks of `block` frames; parameter `change` takes `value` at frame
// `changeAt`, queued at its offset inside the block that holds that frame.
StereoBuffer RunInBlocks(
    CR4417FxDsp& dsp, StereoBuffer& signal, size_t block, int32_t change, float value, size_t changeAt)
{
    const size_t frames = signal.left.size();
    StereoBuffer out(frames);
    for (size_t done = 0; done < frames; done += block)
    {
        const size_t n = frames - done < block ? frames - done : block;
        if (changeAt >= done && changeAt < done + n)
            dsp.SetParameter(change, value, static_cast<int32_t>(changeAt - done));
        float* ins[2] = {signal.left.data() + done, signal.right.data() + done};
        float* outs[2] = {out.left.data() + done, out.right.data() + done};
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(ins, outs, static_cast<int32_t>(n));
        dsp.ResetEventQueue();
    }
    return out;
}

// Each effect's program that raises most what its states hold once the input has stopped (the
// highest gains behind its slowest filters), with tails that die out; the test adds Input and
// Output Gain at +6 dB. The delays' lines and damping states flush with the fine bias, so their
// tails must fall further than the rest, with no offset left on the coarse bias's steps.
struct SilenceProgram
{
    int32_t type;
    std::vector<std::pair<int32_t, float>> params;
    float floorDbfs = -120.0f;  // what the last quarter second of the silence stays below
};
// For each of the four reverbs: a one-second reverb through the lowest High Damp, both Pre EQ
// shelves at +15 dB.
const std::vector<std::pair<int32_t, float>> kReverbSilence = {{CFxReverbDsp::kReverbTime, 0.05f},
    {CFxReverbDsp::kHighDamp, 0.0f}, {CFxReverbDsp::kLowGain, 1.0f}, {CFxReverbDsp::kHighGain, 1.0f}};
const SilenceProgram kSilencePrograms[] = {
    {0, {}},
    // Sensitivity and Output Level at full, the slowest attack, both Pre EQ shelves at +15 dB.
    {1,
        {{CFx002Dsp::kSensitivity, 1.0f}, {CFx002Dsp::kAttack, 1.0f}, {CFx002Dsp::kLowGain, 1.0f},
            {CFx002Dsp::kHighGain, 1.0f}, {CFx002Dsp::kOutputLevel, 1.0f}}},
    // oo:1 from -40 dB, the slowest release, +24 dB Output Gain, side-chain low-pass at 20 Hz.
    {2,
        {{CFx200Dsp::kRatio, 1.0f}, {CFx200Dsp::kThreshold, 0.0f}, {CFx200Dsp::kRelease, 1.0f},
            {CFx200Dsp::kOutputGain, 1.0f}, {CFx200Dsp::kSidechain, 1.0f}, {CFx200Dsp::kSidechainType, 0.0f},
            {CFx200Dsp::kSidechainFreq, 0.0f}, {CFx200Dsp::kSidechainQ, 1.0f}}},
    // oo:1 from -40 dB, the slowest release, Gain Adjust at +24 dB.
    {3,
        {{CFx091Dsp::kRatio, 1.0f}, {CFx091Dsp::kThreshold, 0.0f}, {CFx091Dsp::kRelease, 1.0f},
            {CFx091Dsp::kGainAdjust, 1.0f}}},
    // Threshold -30 dB, ceiling 0 dB, the slowest release.
    {4, {{CFx201Dsp::kThreshold, 0.0f}, {CFx201Dsp::kCeiling, 1.0f}, {CFx201Dsp::kRelease, 1.0f}}},
    // Wah on, Hi-Gain at full drive and level, every band +18 dB at its lowest corner and Q, cabinet on.
    {5,
        {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kDriveMode, 1.0f}, {CFx006Dsp::kDrive, 1.0f},
            {CFx006Dsp::kOutputLevel, 1.0f}, {CFx006Dsp::kLowCutoff, 0.0f}, {CFx006Dsp::kLowGain, 1.0f},
            {CFx006Dsp::kMid1Cutoff, 0.0f}, {CFx006Dsp::kMid1Q, 1.0f}, {CFx006Dsp::kMid1Gain, 1.0f},
            {CFx006Dsp::kMid2Cutoff, 0.0f}, {CFx006Dsp::kMid2Q, 1.0f}, {CFx006Dsp::kMid2Gain, 1.0f},
            {CFx006Dsp::kDirectMix, 1.0f}, {CFx006Dsp::kCabinet, 1.0f}}},
    // Shelves on both ends, every band +18 dB at 20 Hz with Q 10.
    {6,
        {{CFx007Dsp::kTrim, 1.0f}, {CFx007Dsp::kBand1Type, 1.0f}, {CFx007Dsp::kBand1Freq, 0.0f},
            {CFx007Dsp::kBand1Q, 1.0f}, {CFx007Dsp::kBand1Gain, 1.0f}, {CFx007Dsp::kBand2Freq, 0.0f},
            {CFx007Dsp::kBand2Q, 1.0f}, {CFx007Dsp::kBand2Gain, 1.0f}, {CFx007Dsp::kBand3Freq, 0.0f},
            {CFx007Dsp::kBand3Q, 1.0f}, {CFx007Dsp::kBand3Gain, 1.0f}, {CFx007Dsp::kBand4Freq, 0.0f},
            {CFx007Dsp::kBand4Q, 1.0f}, {CFx007Dsp::kBand4Gain, 1.0f}}},
    // Full blend, emphatic point and depth, both EQ shelves at +15 dB.
    {7,
        {{CFx011Dsp::kBlend, 1.0f}, {CFx011Dsp::kPoint, 1.0f}, {CFx011Dsp::kDepth, 1.0f}, {CFx011Dsp::kTrim, 1.0f},
            {CFx011Dsp::kLowGain, 1.0f}, {CFx011Dsp::kHighGain, 1.0f}}},
    // Full formant shift and resonance.
    {8, {{CFx013Dsp::kFormantShift, 1.0f}, {CFx013Dsp::kResonance, 0.9f}}},
    // Pre LPF on, 1 kHz at 4 bits, the lowest High Damp, full Output Level and LFO depth.
    {9,
        {{CFx014Dsp::kPreLpf, 1.0f}, {CFx014Dsp::kSampleRate, 0.0f}, {CFx014Dsp::kHighDamp, 0.0f},
            {CFx014Dsp::kResolution, 0.0f}, {CFx014Dsp::kOutputLevel, 1.0f}, {CFx014Dsp::kLfoDepth, 1.0f}}},
    // Full depth, feedback +90 through the lowest High Damp.
    {10, {{CFx020Dsp::kDepth, 1.0f}, {CFx020Dsp::kFeedback, 0.95f}, {CFx020Dsp::kHighDamp, 0.0f}}},
    // Full depth, resonance +90 through a 20 Hz High Damp (at 0 Hz it would block the loop).
    {11, {{CFx023Dsp::kDepth, 1.0f}, {CFx023Dsp::kResonance, 0.95f}, {CFx023Dsp::kHighDamp, 0.001f}}},
    // The lowest High Damp, full stereo and intensity.
    {12, {{CFx999Dsp::kHighDamp, 0.0f}, {CFx999Dsp::kStereo, 1.0f}, {CFx999Dsp::kIntensity, 1.0f}}},
    // Short taps at full level and depth, feedback +90.
    {13,
        {{CFx018Dsp::kTap1DelayTime, 0.0f}, {CFx018Dsp::kTap1Depth, 1.0f}, {CFx018Dsp::kTap1Level, 1.0f},
            {CFx018Dsp::kTap1DelayTime + CFx018Dsp::kTapRows, 0.0f},
            {CFx018Dsp::kTap1Depth + CFx018Dsp::kTapRows, 1.0f}, {CFx018Dsp::kTap1Level + CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1DelayTime + 2 * CFx018Dsp::kTapRows, 0.0f},
            {CFx018Dsp::kTap1Depth + 2 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Level + 2 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1DelayTime + 3 * CFx018Dsp::kTapRows, 0.0f},
            {CFx018Dsp::kTap1Depth + 3 * CFx018Dsp::kTapRows, 1.0f},
            {CFx018Dsp::kTap1Level + 3 * CFx018Dsp::kTapRows, 1.0f}, {CFx018Dsp::kFeedback, 0.95f}},
        -140.0f},
    // Cross mode, 34 ms, feedback +90 through the lowest High Damp and Low Damp, full trim (with
    // the highest Low Damp nothing would pass the lowest High Damp: the loop would not run).
    {14,
        {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, 0.05f}, {CFx044Dsp::kRightDelayTime, 0.05f},
            {CFx044Dsp::kLeftFeedback, 0.95f}, {CFx044Dsp::kRightFeedback, 0.95f}, {CFx044Dsp::kHighDamp, 0.0f},
            {CFx044Dsp::kLowDamp, 0.0f}, {CFx044Dsp::kInputTrim, 1.0f}},
        -140.0f},
    // Sixteenth-note taps at 400 BPM at full level, centre feedback +90 through the lowest High Damp
    // and Low Damp.
    {15,
        {{CFx049Dsp::kTempo, 1.0f}, {CFx049Dsp::kLeftNote, 0.0f}, {CFx049Dsp::kLeftTimes, 0.0f},
            {CFx049Dsp::kLeftLevel, 1.0f}, {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, 0.0f},
            {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, 0.0f}, {CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, 1.0f},
            {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, 0.0f},
            {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, 0.0f}, {CFx049Dsp::kRightLevel, 1.0f},
            {CFx049Dsp::kFeedback, 0.95f}, {CFx049Dsp::kHighDamp, 0.0f}, {CFx049Dsp::kLowDamp, 0.0f},
            {CFx049Dsp::kInputTrim, 1.0f}},
        -140.0f},
    {16, kReverbSilence},
    {17, kReverbSilence},
    {18, kReverbSilence},
    {19, kReverbSilence},
};

const SilenceProgram* SilenceProgramOf(int32_t type)
{
    for (const SilenceProgram& p : kSilencePrograms)
        if (p.type == type)
            return &p;
    return nullptr;
}

void ApplySilenceProgram(CR4417FxDsp& dsp, int32_t type)
{
    for (const auto& p : SilenceProgramOf(type)->params)
        dsp.SetParameter(p.first, p.second, 0);
}

class EffectContract : public ::testing::TestWithParam<int>
{
protected:
    const EffectTypeInfo& Info() const { return EffectTypeTable[GetParam()]; }
};
}  // namespace

TEST_P(EffectContract, ParameterTableIsSane)
{
    auto dsp = Create(Info(), 48000.0f);
    char text[kDspTextSize];
    for (int i = 0; i < 64; ++i)
    {
        const float d = dsp->GetParameterDefault(i);
        if (d > 1.0f)
        {
            // A default above the range stays where stored programs rely on it (the Multi Band
            // Limiter's offsets answer 3.5); the effect then stores and uses the clamped 1.0, as
            // the plug-in, which clamps every value, would.
            EXPECT_EQ(dsp->SetParameter(i, d, 0), 1.0f) << Info().longName << " default of " << i << " is " << d;
            EXPECT_EQ(dsp->GetParameter(i), 1.0f) << Info().longName << " parameter " << i;
        }
        else
        {
            EXPECT_TRUE(d >= 0.0f) << Info().longName << " default of " << i << " is " << d;
        }
        std::memset(text, 0x7F, sizeof text);
        dsp->GetParameterName(i, text);
        EXPECT_LT(std::strlen(text), 32u) << i;
        for (float v : {0.0f, 0.25f, 0.5f, 1.0f, d})
        {
            std::memset(text, 0x7F, sizeof text);
            dsp->GetParameterDisplay(i, text, v);
            EXPECT_LT(std::strlen(text), 24u) << Info().longName << " display of " << i << " at " << v;
        }
        std::memset(text, 0x7F, sizeof text);
        dsp->GetParameterLabel(i, text);
        EXPECT_LT(std::strlen(text), 24u) << i;
    }
}

// Every float the effect keeps stays finite under hostile use at every rate and block size: NaN
// or an infinity inside a state would silence the effect or hold it at full scale for good, and
// the frame's clip (or an effect's own) hides it from the output and from the masked count.
TEST_P(EffectContract, StateStaysFiniteUnderHostileUseAtEveryRateAndBlockSize)
{
    const float rates[] = {8000.0f, 44100.0f, 96000.0f, 192000.0f};
    const int32_t blocks[] = {1, 17, 256, 4096, 65536};
    for (float rate : rates)
        for (int32_t block : blocks)
            for (unsigned program = 0; program < 2; ++program)
            {
                const unsigned seed = static_cast<unsigned>(rate) + static_cast<unsigned>(block) * 3u + program;
                const auto run = [&](bool hostile)
                {
                    auto dsp = Create(Info(), rate);
                    RunHostileUse(*dsp, block, program ? seed : 0u, seed, hostile);
                    return StateWords(*dsp);
                };
                const long word = FirstNonFiniteStateWord(run(true), run(false));
                EXPECT_EQ(word, -1) << Info().longName << " at " << rate << " Hz, block " << block
                                    << (program ? ", random program" : ", defaults")
                                    << ": the first state word that holds NaN or an infinity";
            }
}

// No stage yields NaN or an infinity, whatever the program, the ZMod values and the input: the
// frame's clip would otherwise turn it into silence or full scale unseen.
TEST_P(EffectContract, StageYieldsNoNonFiniteSampleUnderHostileUse)
{
    if (!dspframe::kCountMasked)
        GTEST_SKIP() << kNoMaskedCounts;
    for (float rate : {8000.0f, 44100.0f, 96000.0f, 192000.0f})
        for (int32_t block : {1, 17, 256, 4096})
            for (unsigned program = 0; program < 2; ++program)
            {
                auto dsp = Create(Info(), rate);
                const unsigned seed = static_cast<unsigned>(rate) + static_cast<unsigned>(block) * 7u + program;
                EXPECT_TRUE(MasksNothingFromTheStage(*dsp, rate, block, seed))
                    << Info().longName << " at " << rate << " Hz, block " << block << ", seed " << seed;
            }
}

// Non-finite input samples read as silence: hostile input in host blocks of 17 and 1024 gives, to
// the bit, what the same input with zeros in place of its NaN and infinities gives, with the
// defaults, a random program and the effect's silence program; a non-finite sample that stuck in
// a state would show in every frame after it.
TEST_P(EffectContract, NonFiniteInputReadsAsSilence)
{
    for (unsigned program = 0; program < 3; ++program)
        for (int32_t block : {17, 1024})
        {
            const auto prepare = [&]
            {
                auto dsp = Create(Info(), 48000.0f);
                if (program == 1)
                    ApplyRandomProgram(*dsp, 41);
                if (program == 2)
                    ApplySilenceProgram(*dsp, Info().type);
                return dsp;
            };
            auto hit = prepare();
            auto twin = prepare();
            std::mt19937 rng(program * 31u + static_cast<unsigned>(block));
            const size_t n = static_cast<size_t>(block);
            StereoBuffer in(n), zeroed(n), outHit(n), outTwin(n);
            for (size_t done = 0; done < 24000; done += n)
            {
                FillHostile(in, done, rng);
                for (size_t i = 0; i < n; ++i)
                {
                    zeroed.left[i] = std::isfinite(in.left[i]) ? in.left[i] : 0.0f;
                    zeroed.right[i] = std::isfinite(in.right[i]) ? in.right[i] : 0.0f;
                }
                ProcessStereoBlock(*hit, in, outHit);
                ProcessStereoBlock(*twin, zeroed, outTwin);
                const long frame = FirstDifference(outHit, outTwin);
                ASSERT_EQ(frame, -1) << Info().longName << ", block " << block << ", program " << program
                                     << ": first frame that differs from the zeroed input, from frame " << done;
            }
        }
}

// Values a host could never send (NaN, an infinity, -1e30), straight to every parameter but the
// bypass and as the tempo, while the effect plays the defaults, a random program or its silence
// program: the output stays within full scale. A NaN says nothing about where a parameter should
// be, so it is refused: the effect plays on, to the bit, as its twin that never heard it (a NaN
// that reached a gain would silence the effect, and silence is within full scale too).
TEST_P(EffectContract, ValuesAHostCouldNeverSendKeepTheOutputBounded)
{
    StereoBuffer in(4096), out(4096), twinOut(4096);
    for (size_t i = 0; i < 4096; ++i)
        in.left[i] = in.right[i] = static_cast<float>(i % 7) * 0.2f - 0.6f;
    for (unsigned program = 0; program < 3; ++program)
        for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f})
        {
            const auto prepare = [&]
            {
                auto dsp = Create(Info(), 48000.0f);
                if (program == 1)
                    ApplyRandomProgram(*dsp, 61);
                if (program == 2)
                    ApplySilenceProgram(*dsp, Info().type);
                ProcessStereoBlock(*dsp, in, out);
                return dsp;
            };
            auto dsp = prepare();
            auto twin = prepare();
            for (int32_t i = 1; i < kNumParams; ++i)
                dsp->SetParameter(i, v, 0);
            // The tempo is no parameter: both hear it, so that the twins differ in the parameters alone.
            dsp->SetTempo(v, 0);
            twin->SetTempo(v, 0);
            float twinPeak = 0.0f;
            for (int b = 0; b < 8; ++b)
            {
                ProcessStereoBlock(*dsp, in, out);
                ProcessStereoBlock(*twin, in, twinOut);
                for (size_t i = 0; i < 4096; ++i)
                {
                    ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f)
                        << Info().longName << ", program " << program << ", value " << v << ", frame "
                        << 4096 * b + static_cast<int>(i) << ": " << out.left[i] << ", " << out.right[i];
                    twinPeak = std::fmax(twinPeak, std::fabs(twinOut.left[i]));
                }
                if (std::isnan(v))
                {
                    ASSERT_EQ(FirstDifference(out, twinOut), -1)
                        << Info().longName << ", program " << program
                        << ": the first frame a refused NaN changed, in block " << b;
                }
            }
            if (program == 0)
            {
                EXPECT_GT(twinPeak, 0.01f) << Info().longName << ": the defaults sound, so that silence would show";
            }
        }
}

// The host cuts the stream as it likes: blocks of 1, 17, 256, 4096, and blocks longer than any
// effect's fixed history (processed in pieces), give the same output to the bit, with a change
// queued for a frame that falls inside a block (in a later piece of the longest ones).
TEST_P(EffectContract, OutputDoesNotDependOnTheBlockSize)
{
    constexpr size_t kFrames = 65536 + 3000;
    constexpr size_t kChangeAt = 40000;
    StereoBuffer signal = TestSignal(kFrames, 5);
    for (unsigned program = 0; program < 4; ++program)
    {
        // The change: Dry/Wet for the defaults, an effect parameter for the random programs and
        // the effect's silence program (its highest gains and slowest filters).
        const int32_t change = program == 0 ? 1 : program == 3 ? 33 : 32 + static_cast<int32_t>(program) * 3;
        const auto render = [&](size_t block)
        {
            auto dsp = Create(Info(), 48000.0f);
            if (program == 1 || program == 2)
                ApplyRandomProgram(*dsp, 100 + program);
            if (program == 3)
                ApplySilenceProgram(*dsp, Info().type);
            return RunInBlocks(*dsp, signal, block, change, 0.3f, kChangeAt);
        };
        const StereoBuffer reference = render(1);
        for (size_t block : {size_t{17}, size_t{256}, size_t{4096}, size_t{16385}, size_t{65536}})
            EXPECT_EQ(FirstDifference(render(block), reference), -1)
                << Info().longName << ", block " << block << ", program " << program << ", parameter " << change
                << " changed: first frame that differs from blocks of 1";
    }
}

// A change queued at frame k of a block gives what splitting the block at k and storing the
// change at the start of the second part gives, for every parameter.
TEST_P(EffectContract, AQueuedChangeEqualsAChangeAtTheStartOfASplitBlock)
{
    constexpr size_t kPreRoll = 700, kBlock = 256, kAfter = 2048;
    constexpr int32_t kAt = 100;
    StereoBuffer signal = TestSignal(kPreRoll + kBlock + kAfter, 8);
    for (unsigned program = 0; program < 2; ++program)
        for (int32_t index = 0; index < kNumParams; ++index)
        {
            const float value = program ? 0.13f + 0.011f * static_cast<float>(index) : 0.71f;
            const auto prepare = [&]
            {
                auto dsp = Create(Info(), 44100.0f);
                if (program)
                    ApplyRandomProgram(*dsp, 200 + static_cast<unsigned>(index));
                return dsp;
            };
            auto queued = prepare();
            auto split = prepare();
            // The queued run: blocks of kPreRoll, kBlock (the change at kAt), kAfter.
            StereoBuffer a(signal.left.size()), b(signal.left.size());
            const auto run = [&](CR4417FxDsp& dsp, StereoBuffer& out, size_t from, size_t n)
            {
                float* ins[2] = {signal.left.data() + from, signal.right.data() + from};
                float* outs[2] = {out.left.data() + from, out.right.data() + from};
                dsp.ClearReadMeters();
                dsp.ProcessReplacing(ins, outs, static_cast<int32_t>(n));
                dsp.ResetEventQueue();
            };
            run(*queued, a, 0, kPreRoll);
            queued->SetParameter(index, value, kAt);
            run(*queued, a, kPreRoll, kBlock);
            run(*queued, a, kPreRoll + kBlock, kAfter);
            run(*split, b, 0, kPreRoll);
            run(*split, b, kPreRoll, kAt);
            split->SetParameter(index, value, 0);
            run(*split, b, kPreRoll + kAt, kBlock - kAt);
            run(*split, b, kPreRoll + kBlock, kAfter);
            EXPECT_EQ(FirstDifference(a, b), -1)
                << Info().longName << ", parameter " << index << (program ? ", random program" : ", defaults")
                << ": first frame that differs (the change falls on frame " << kPreRoll + kAt << ")";
        }
}

// Attaching a block starts the effect over: its stored values go back to the defaults with all
// that is derived from them, so an effect that played a program and is then attached to another
// block reads and sounds as a fresh one, before any parameter is given to it.
TEST_P(EffectContract, AttachingABlockStartsOverFromTheDefaults)
{
    struct FreeBlock
    {
        void operator()(StateBlock* b) const { CR4417FxDsp::FreeStateBlock(b); }
    };
    const std::unique_ptr<StateBlock, FreeBlock> block(CR4417FxDsp::AllocStateBlock());
    auto used = Create(Info(), 44100.0f);
    ApplyRandomProgram(*used, 41);
    used->AttachStateBlock(block.get());
    std::unique_ptr<CR4417FxDsp> fresh(Info().create(nullptr, 4));
    for (CR4417FxDsp* dsp : {used.get(), fresh.get()})
    {
        dsp->Reinitialise();
        dsp->SetSampleRate(44100.0f);
        dsp->ClearState();
    }
    for (int32_t i = kFirstEffectParam; i < kNumParams; ++i)
        EXPECT_EQ(used->GetParameter(i), fresh->GetParameter(i)) << Info().longName << ", parameter " << i;
    StereoBuffer signal = TestSignal(8192, 12);
    StereoBuffer a = RunInBlocks(*used, signal, 512, 0, 0.0f, signal.left.size());
    StereoBuffer b = RunInBlocks(*fresh, signal, 512, 0, 0.0f, signal.left.size());
    EXPECT_EQ(FirstDifference(a, b), -1) << Info().longName << ": first frame that differs from a fresh effect";
}

// Process adds into the outputs exactly what ProcessReplacing writes.
TEST_P(EffectContract, ProcessAddsWhatProcessReplacingWrites)
{
    for (unsigned program = 0; program < 2; ++program)
    {
        auto adding = Create(Info(), 44100.0f);
        auto replacing = Create(Info(), 44100.0f);
        if (program)
        {
            ApplyRandomProgram(*adding, 31);
            ApplyRandomProgram(*replacing, 31);
        }
        std::mt19937 rng(4);
        StereoBuffer in(333), added(333), written(333);
        for (size_t done = 0; done < 333 * 40; done += 333)
        {
            FillSignal(in, done, rng);
            std::fill(added.left.begin(), added.left.end(), 0.25f);
            std::fill(added.right.begin(), added.right.end(), 0.25f);
            adding->Process(in.Channels(), added.Channels(), 333);
            replacing->ProcessReplacing(in.Channels(), written.Channels(), 333);
            adding->ResetEventQueue();
            replacing->ResetEventQueue();
            for (size_t i = 0; i < 333; ++i)
            {
                ASSERT_EQ(added.left[i], 0.25f + written.left[i]) << Info().longName << ", frame " << done + i;
                ASSERT_EQ(added.right[i], 0.25f + written.right[i]) << Info().longName << ", frame " << done + i;
            }
        }
    }
}

// Dry/Wet 0 passes the input unchanged once the smoothers have settled, at every rate the
// smoothers' bias rounds differently; an effect whose wet path lags its input passes it that
// many frames late (its dry path is delayed to match). Effects with a bipolar law have their 0
// ("100: 000") in the middle of the range.
TEST_P(EffectContract, DryWetZeroPassesTheInputUnchanged)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (unsigned program = 0; program < 2; ++program)
        {
            auto dsp = Create(Info(), rate);
            if (program)
            {
                ApplyRandomProgram(*dsp, 40 + static_cast<unsigned>(rate));
                for (int32_t i : {2, 3, 4})
                    dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
            }
            char atMiddle[kDspTextSize];
            dsp->GetParameterDisplay(kParamDryWet, atMiddle, 0.5f);
            const float neutral = std::strncmp(atMiddle, "100:", 4) == 0 ? 0.5f : 0.0f;
            dsp->SetParameter(kParamDryWet, neutral, 0);
            const size_t n = static_cast<size_t>(rate);
            StereoBuffer in(n), out(n);
            ProcessStereoBlock(*dsp, in, out);  // one second of silence: the smoothers arrive
            uint32_t seed = 1;
            for (size_t i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in.left[i] = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-32f;
                in.right[i] = -0.6f * in.left[i];
            }
            ProcessStereoBlock(*dsp, in, out);
            const size_t lag = static_cast<size_t>(dsp->GetWetDelay());
            ASSERT_LT(lag, n);
            for (size_t i = 0; i < n; ++i)
            {
                // Within some float steps of the bias rounding; an increment built without the
                // bias would leave a gain off by far more than a whole unit. Before the lag the
                // dry path still gives the second of silence.
                const float l = i < lag ? 0.0f : in.left[i - lag], r = i < lag ? 0.0f : in.right[i - lag];
                ASSERT_NEAR(out.left[i], l, 5e-5f) << Info().longName << " at " << rate << " Hz, frame " << i
                                                   << (program ? ", random program" : ", defaults");
                ASSERT_NEAR(out.right[i], r, 5e-5f) << Info().longName << " at " << rate << " Hz, frame " << i;
            }
        }
}

// After half a second of full-scale noise, eight seconds of silence: by then every tail of these
// programs has died, and what a state still holds must not reach the output as an offset. The
// last quarter second stays below the program's floor.
TEST_P(EffectContract, SilenceAfterTheInputStopsLeavesNoOffset)
{
    const SilenceProgram* program = SilenceProgramOf(Info().type);
    ASSERT_NE(program, nullptr) << Info().longName << " has no silence program";
    for (float rate : {8000.0f, 44100.0f, 96000.0f, 192000.0f})
    {
        auto dsp = Create(Info(), rate);
        for (const auto& p : program->params)
            dsp->SetParameter(p.first, p.second, 0);
        dsp->SetParameter(kParamInputGain, 1.0f, 0);
        dsp->SetParameter(kParamOutputGain, 1.0f, 0);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const size_t burst = static_cast<size_t>(rate / 2.0f);
        const size_t total = burst + static_cast<size_t>(rate * 8.0f);
        const size_t measured = static_cast<size_t>(rate / 4.0f);
        const size_t block = 1024;
        StereoBuffer in(block), out(block);
        float peak = 0.0f;
        for (size_t done = 0; done < total; done += block)
        {
            for (size_t i = 0; i < block; ++i)
            {
                const bool loud = done + i < burst;
                in.left[i] = loud ? noise(rng) : 0.0f;
                in.right[i] = loud ? noise(rng) : 0.0f;
            }
            ProcessStereoBlock(*dsp, in, out);
            for (size_t i = 0; i < block; ++i)
                if (done + i + measured >= total)
                    peak = std::fmax(peak, std::fmax(std::fabs(out.left[i]), std::fabs(out.right[i])));
        }
        EXPECT_LT(peak, std::pow(10.0f, program->floorDbfs / 20.0f))
            << Info().longName << " at " << rate << " Hz: " << 20.0f * std::log10(peak) << " dBFS";
    }
}

// Every loop at the ends of its feedback or resonance range, and every other effect at its silence
// program: after one second of a 55 Hz tone at -6 dBFS, fully wet, over the last five seconds of
// twenty (thirty for the ten-second reverbs) the tail is below -120 dBFS, so that no loop keeps an
// offset, a howl or a tone of its own going; and a loop's tail stays within full scale from a
// second after the tone on (the effects without a loop may ring past it: their silence programs
// raise every gain), but for the +0.4 dB by which a delay's damping high-pass overshoots a repeat
// that the line held at full scale. The delays at +-100 repeat what was played for good (that is their hold); of
// them only the bound is asked.
struct LoopProgram
{
    int32_t type;
    std::vector<std::pair<int32_t, float>> params;
    bool repeats = false;       // a deliberate endless repeat: bounded, not silent
    float seconds = 20.0f;      // of silence after the tone
    float floorDbfs = -120.0f;  // what the tail stays below
};
const LoopProgram kLoopPrograms[] = {
    // Resonance 100 with the formants as they are, shifted down to 72 Hz and up, and swept.
    {8, {{CFx013Dsp::kResonance, 1.0f}}, false},
    {8, {{CFx013Dsp::kResonance, 1.0f}, {CFx013Dsp::kFormantShift, 0.0f}}, false},
    {8,
        {{CFx013Dsp::kResonance, 1.0f}, {CFx013Dsp::kFormantShift, 1.0f}, {CFx013Dsp::kSweepMode, 1.0f},
            {CFx013Dsp::kLfoFreq, 1.0f}},
        false},
    // Feedback +-100 on the default sweep, on the longest fixed delay, through the lowest High Damp.
    {10, {{CFx020Dsp::kFeedback, 1.0f}}, false},
    {10, {{CFx020Dsp::kFeedback, 0.0f}}, false},
    {10, {{CFx020Dsp::kFeedback, 1.0f}, {CFx020Dsp::kDelayTime, 1.0f}, {CFx020Dsp::kDepth, 0.0f}}, false},
    {10, {{CFx020Dsp::kFeedback, 0.0f}, {CFx020Dsp::kDepth, 1.0f}, {CFx020Dsp::kHighDamp, 0.0f}}, false},
    // Resonance +-100 on the default sweep, and resting at either end of the Manual range.
    {11, {{CFx023Dsp::kResonance, 1.0f}}, false},
    {11, {{CFx023Dsp::kResonance, 0.0f}}, false},
    {11, {{CFx023Dsp::kResonance, 1.0f}, {CFx023Dsp::kManual, 1.0f}, {CFx023Dsp::kDepth, 0.0f}}, false},
    {11, {{CFx023Dsp::kResonance, 0.0f}, {CFx023Dsp::kManual, 1.0f}, {CFx023Dsp::kDepth, 0.0f}}, false},
    {11, {{CFx023Dsp::kResonance, 0.0f}, {CFx023Dsp::kManual, 0.0f}, {CFx023Dsp::kDepth, 0.0f}}, false},
    // Feedback +-100: a hold.
    {13, {{CFx018Dsp::kFeedback, 1.0f}}, true},
    {13, {{CFx018Dsp::kFeedback, 0.0f}}, true},
    // Feedback +-99.9 on the shortest tap: hundreds of trips round the line a second, each one
    // shrinking the repeat by a thousandth, down to nothing (a line flushed on the common bias's
    // steps keeps an offset of about -127 dBFS here).
    {13, {{CFx018Dsp::kTap1DelayTime, 0.0f}, {CFx018Dsp::kTap1Depth, 0.0f}, {CFx018Dsp::kFeedback, 0.9995f}}, false,
        30.0f, -140.0f},
    {13, {{CFx018Dsp::kTap1DelayTime, 0.0f}, {CFx018Dsp::kTap1Depth, 0.0f}, {CFx018Dsp::kFeedback, 0.0005f}}, false,
        30.0f, -140.0f},
    // Both feedbacks +-100 in Stereo and Cross mode: a hold.
    {14, {{CFx044Dsp::kLeftFeedback, 1.0f}, {CFx044Dsp::kRightFeedback, 1.0f}}, true},
    {14, {{CFx044Dsp::kLeftFeedback, 0.0f}, {CFx044Dsp::kRightFeedback, 0.0f}}, true},
    {14, {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftFeedback, 0.0f}, {CFx044Dsp::kRightFeedback, 1.0f}}, true},
    // Both feedbacks +-99.9 on the shortest delays, likewise down to nothing.
    {14,
        {{CFx044Dsp::kLeftDelayTime, 0.0f}, {CFx044Dsp::kRightDelayTime, 0.0f}, {CFx044Dsp::kLeftFeedback, 0.9995f},
            {CFx044Dsp::kRightFeedback, 0.9995f}},
        false, 20.0f, -140.0f},
    {14,
        {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, 0.0f}, {CFx044Dsp::kRightDelayTime, 0.0f},
            {CFx044Dsp::kLeftFeedback, 0.0005f}, {CFx044Dsp::kRightFeedback, 0.0005f}},
        false, 20.0f, -140.0f},
    // Feedback +-100: a hold.
    {15, {{CFx049Dsp::kFeedback, 1.0f}}, true},
    {15, {{CFx049Dsp::kFeedback, 0.0f}}, true},
    // The longest reverb, undamped.
    {16, {{CFxReverbDsp::kReverbTime, 1.0f}}, false, 30.0f},
    {17, {{CFxReverbDsp::kReverbTime, 1.0f}}, false, 30.0f},
    {18, {{CFxReverbDsp::kReverbTime, 1.0f}}, false, 30.0f},
    {19, {{CFxReverbDsp::kReverbTime, 1.0f}}, false, 30.0f},
};

TEST_P(EffectContract, LoopsFallSilentAfterTheInputStops)
{
    std::vector<LoopProgram> programs;
    for (const LoopProgram& p : kLoopPrograms)
        if (p.type == Info().type)
            programs.push_back(p);
    const bool loops = !programs.empty();
    if (!loops)
        programs.push_back({Info().type, SilenceProgramOf(Info().type)->params});
    for (float rate : {44100.0f, 192000.0f})
        for (const LoopProgram& program : programs)
        {
            auto dsp = Create(Info(), rate);
            std::string name = std::string(Info().longName) + " at " + std::to_string(static_cast<int>(rate)) + " Hz,";
            for (const auto& p : program.params)
            {
                dsp->SetParameter(p.first, p.second, 0);
                name += " " + std::to_string(p.first) + "=" + std::to_string(p.second).substr(0, 5);
            }
            dsp->SetParameter(kParamDryWet, 1.0f, 0);
            const size_t tone = static_cast<size_t>(rate);
            const size_t total = tone + static_cast<size_t>(rate * program.seconds);
            const size_t measured = static_cast<size_t>(rate * 5.0f);
            const size_t block = 1024;
            StereoBuffer in(block), out(block);
            float beyond = 0.0f, tail = 0.0f;
            for (size_t done = 0; done < total; done += block)
            {
                for (size_t i = 0; i < block; ++i)
                {
                    const double t = static_cast<double>(done + i) / rate;
                    in.left[i] = in.right[i] =
                        done + i < tone ? static_cast<float>(0.5 * std::sin(2.0 * kPiOf<double> * 55.0 * t)) : 0.0f;
                }
                ProcessStereoBlock(*dsp, in, out);
                // Read every block: the meters hold their peak until it has been read.
                const float peak = std::fmax(dsp->GetOutputMeter(0), dsp->GetOutputMeter(1));
                if (done >= 2 * tone)
                    beyond = std::fmax(beyond, peak);
                for (size_t i = 0; i < block; ++i)
                    if (done + i + measured >= total)
                        tail = std::fmax(tail, std::fmax(std::fabs(out.left[i]), std::fabs(out.right[i])));
            }
            if (loops)
            {
                EXPECT_LE(beyond, 1.05f) << name << ": a second after the tone the tail reaches "
                                         << 20.0f * std::log10(beyond) << " dBFS before the clip";
            }
            if (!program.repeats)
            {
                EXPECT_LT(tail, std::pow(10.0f, program.floorDbfs / 20.0f))
                    << name << ": " << 20.0f * std::log10(tail) << " dBFS at the end";
            }
        }
}

namespace
{
// The settings of a type that the subnormal test runs beside its defaults: the Phaser's blocking
// of its feedback path follows a high power of the loop gain, so its whole Resonance range.
std::vector<std::vector<std::pair<int32_t, float>>> SubnormalSettings(int32_t type)
{
    std::vector<std::vector<std::pair<int32_t, float>>> settings = {{}};
    if (type == 11)
        for (int resonance = -100; resonance <= 100; resonance += 5)
            settings.push_back(
                {{CFx023Dsp::kResonance, NormalizeRange(static_cast<float>(resonance), -100.0f, 100.0f)}});
    return settings;
}
}  // namespace

// The x86 status flags record any subnormal operand (DE) or tiny result (UE) since they were
// cleared, and a subnormal costs every operation that meets it tens of times its time. Each
// effect at its defaults, and at the settings above, computes neither on a second of noise nor in
// the twenty seconds of silence after it, by which time every decaying state has reached its
// flush step. Only the audio road is asked: the parameters are set before the flags are cleared.
TEST_P(EffectContract, ComputesNoSubnormalOnNoiseOrInTheSilenceAfter)
{
    constexpr unsigned kDenormalOperand = 0x02, kUnderflow = 0x10, kFlags = kDenormalOperand | kUnderflow;
    const float rate = 44100.0f;
    const size_t block = 1024, noiseFrames = 44 * block, silenceFrames = 20 * 43 * block;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    StereoBuffer noise(noiseFrames), quiet(block), out(block);
    for (size_t i = 0; i < noiseFrames; ++i)
    {
        noise.left[i] = any(rng);
        noise.right[i] = any(rng);
    }
    for (const auto& setting : SubnormalSettings(Info().type))
    {
        auto dsp = Create(Info(), rate);
        std::string name = Info().longName;
        for (const auto& p : setting)
        {
            dsp->SetParameter(p.first, p.second, 0);
            name += " " + std::to_string(p.first) + "=" + std::to_string(p.second).substr(0, 5);
        }
        _mm_setcsr(_mm_getcsr() & ~kFlags);
        for (size_t done = 0; done < noiseFrames; done += block)
        {
            float* in[2] = {noise.left.data() + done, noise.right.data() + done};
            dsp->ClearReadMeters();
            dsp->ProcessReplacing(in, out.Channels(), static_cast<int32_t>(block));
            dsp->ResetEventQueue();
        }
        const unsigned onNoise = _mm_getcsr() & kFlags;
        _mm_setcsr(_mm_getcsr() & ~kFlags);
        for (size_t done = 0; done < silenceFrames; done += block)
            ProcessStereoBlock(*dsp, quiet, out);
        const unsigned inSilence = _mm_getcsr() & kFlags;
        EXPECT_EQ(onNoise, 0u) << name << ": on noise (2: a subnormal operand, 16: a tiny result)";
        EXPECT_EQ(inSilence, 0u) << name << ": in silence (2: a subnormal operand, 16: a tiny result)";
    }
}

// A rate change after playing leaves the effect exactly as a fresh one at that rate: nothing it
// played and nothing derived from the old rate stays behind.
TEST_P(EffectContract, RateChangeEqualsAFreshEffectAtThatRate)
{
    for (float rate : {8000.0f, 96000.0f, 192000.0f})
    {
        auto moved = Create(Info(), 44100.0f);
        ApplyRandomProgram(*moved, 11);
        // What it played before leaves nothing behind.
        std::mt19937 played(7);
        StereoBuffer before(512), ignored(512);
        for (size_t done = 0; done < 16384; done += 512)
        {
            FillSignal(before, done, played);
            ProcessStereoBlock(*moved, before, ignored);
        }
        moved->SetSampleRate(rate);
        moved->ClearState();
        auto fresh = Create(Info(), rate);
        ApplyRandomProgram(*fresh, 11);
        fresh->ClearState();

        std::mt19937 rngA(3), rngB(3);
        StereoBuffer inA(512), inB(512), outA(512), outB(512);
        for (size_t done = 0; done < 16384; done += 512)
        {
            FillSignal(inA, done, rngA);
            FillSignal(inB, done, rngB);
            moved->ProcessReplacing(inA.Channels(), outA.Channels(), 512);
            fresh->ProcessReplacing(inB.Channels(), outB.Channels(), 512);
            moved->ResetEventQueue();
            fresh->ResetEventQueue();
            ASSERT_EQ(FirstDifference(outA, outB), -1)
                << Info().longName << " at " << rate << " Hz, from frame " << done;
        }
    }
}

// The editor asks every effect for its response curve the same way: the two EQ effects give the
// display copies of their bands, every other effect none.
TEST_P(EffectContract, ShowsItsEqBandsAsItsResponseCurve)
{
    auto dsp = Create(Info(), 44100.0f);
    FilterCoefs shown[CR4417FxDsp::kMaxDisplayBands] = {};
    std::vector<FilterCoefs> own;
    if (const auto* overdrive = dynamic_cast<const CFx006Dsp*>(dsp.get()))
        for (int32_t band = 0; band < CFx006Dsp::kNumEqBands; ++band)
            own.push_back(overdrive->GetEqDisplayCoefs(band));
    if (const auto* eq = dynamic_cast<const CFx007Dsp*>(dsp.get()))
        for (const FilterCoefs& band : eq->GetDisplayCoefs().band)
            own.push_back(band);
    ASSERT_EQ(dsp->GetDisplayBands(shown), static_cast<int32_t>(own.size())) << Info().longName;
    for (size_t band = 0; band < own.size(); ++band)
    {
        EXPECT_NE(own[band].b0, 0.0f) << Info().longName << " band " << band;
        EXPECT_EQ(std::memcmp(&shown[band], &own[band], sizeof(FilterCoefs)), 0) << Info().longName << " band " << band;
    }
}

// A stage that yields NaN or an infinity: the frame masks it, so only the count can show it.
namespace
{
class PoisonedDsp : public CR4417FxEffect<PoisonedDsp, EmptyRecord>
{
public:
    PoisonedDsp(float poison, int32_t every) : Skeleton(nullptr, 4, EffectTable{}), m_fPoison(poison), m_nEvery(every)
    {
    }

private:
    friend Skeleton;
    struct Stage
    {
        explicit Stage(PoisonedDsp& fx) : poison(fx.m_fPoison), every(fx.m_nEvery), count(fx.m_nFrames) {}
        float poison;
        int32_t every;
        int32_t& count;
        void Wet(float& l, float&)
        {
            if (++count % every == 0)
                l = poison;
        }
        void Save() {}
    };
    float m_fPoison;
    int32_t m_nEvery;
    int32_t m_nFrames = 0;
};
}  // namespace

TEST(EffectContractCheck, FailsAStageThatYieldsNaNOrInfinity)
{
    if (!dspframe::kCountMasked)
        GTEST_SKIP() << kNoMaskedCounts;
    const float poisons[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity()};
    for (float poison : poisons)
        for (int32_t every : {1, 9973})
        {
            PoisonedDsp dsp(poison, every);
            PrepareEffect(dsp, 48000.0f);
            const ::testing::AssertionResult verdict = MasksNothingFromTheStage(dsp, 48000.0f, 256, 1);
            EXPECT_FALSE(verdict) << poison << " every " << every << " frames";
            EXPECT_NE(std::string(verdict.message()).find("non-finite samples from the stage"), std::string::npos)
                << verdict.message();
        }
}

// A stage that keeps a state word gone bad on hostile input while its output stays clean, as an
// effect's own clip would leave it: only the state check can show it.
namespace
{
class BadStateDsp : public CR4417FxEffect<BadStateDsp, EmptyRecord>
{
public:
    BadStateDsp() : Skeleton(nullptr, 4, EffectTable{}) {}

private:
    friend Skeleton;
    // A fresh StateBlock's effect area holds whatever the heap held before (NaN, for one, left by
    // an earlier test): the word starts from 0, as an effect's clear starts its states.
    void ClearRecordState() { *EffectMemory<float>(4096) = 0.0f; }
    struct Stage
    {
        explicit Stage(BadStateDsp& fx) : state(*fx.EffectMemory<float>(4096)) {}
        float& state;
        void Wet(float& l, float&)
        {
            state = state * 1e30f + l;  // overflows once the input has been at full scale
            l = ClipUnit(state);
        }
        void Save() {}
    };
};
}  // namespace

TEST(EffectContractCheck, StateCheckFindsAStateGoneBad)
{
    const auto run = [](bool hostile)
    {
        BadStateDsp dsp;
        PrepareEffect(dsp, 44100.0f);
        RunHostileUse(dsp, 256, 0u, 1u, hostile);
        return StateWords(dsp);
    };
    EXPECT_EQ(FirstNonFiniteStateWord(run(true), run(false)), 4096 / 4);
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectContract, ::testing::Range(0, kNumEffectTypes),
    [](const ::testing::TestParamInfo<int>& info)
    {
        std::string name = EffectTypeTable[info.param].displayCode;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return std::to_string(info.param) + "_" + name;
    });
