/*
 * Unit tests for the frame every effect shares, run mostly through the No Effect type, whose wet
 * signal equals its input, so what comes out is the frame's own gains, mix, clip and bypass. Each
 * test builds a fresh effect at a given rate and sets parameters through SetParameter. Most then
 * settle the smoothers with RunConstant on constant input and check one processed block, the state
 * block's smoother arrays, the meters or the parameter texts. The last test checks at compile time
 * that a stage's optional members and its flags come in pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "DspTestSupport.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx000Dsp.h"
#include "dsp/EffectParams.h"
#include "dsp/FrameStage.h"

namespace
{
constexpr float kRate = 48000.0f;

using BaseDsp = PassThroughDsp;
constexpr size_t kSettle = 48000;  // one second: every smoother has settled

// Step 0 is silence and step 42 is 0 dB; the checks below fix the rest of the ladder.
float GainOfStep(int step) { return GainStepTable[step]; }
}  // namespace

// Each entry must equal 10^(dB/20) exactly, computed in double and rounded to float once: step 30
// at -6 dB is about 0.501, step 54 at +6 dB about 1.995. The rows space the ladder 4 dB apart from
// step 1 to 6, 2 dB to 12, 1 dB to 30 and 0.5 dB to 54.
TEST(GainStepTable, StepsFollowTheirDecibelLadder)
{
    EXPECT_EQ(GainOfStep(0), 0.0f);
    const struct
    {
        int step;
        double db;
    } rows[] = {{1, -56}, {6, -36}, {7, -34}, {12, -24}, {13, -23}, {30, -6}, {31, -5.5}, {42, 0}, {54, 6}};
    for (const auto& row : rows)
        EXPECT_EQ(GainOfStep(row.step), static_cast<float>(std::pow(10.0, row.db / 20.0))) << "step " << row.step;
    // A parameter value of 0.777778 lands on step 42, the 0 dB step, which the display test below
    // also shows as "0.000".
    EXPECT_EQ(ValueToStep(0.777778f, kNumGainSteps, 0), 42);
    // Strictly rising, so no two steps share a gain and a larger value never gives a quieter gain.
    for (int i = 1; i < kNumGainSteps; ++i)
        EXPECT_GT(GainOfStep(i), GainOfStep(i - 1));
}

TEST(DspBase, SmoothingCoefficientDecaysByTwoToTheMinus23In25ms)
{
    auto dsp = MakeEffect<CFx000Dsp>(44100.0f);
    EXPECT_NEAR(dsp->GetStateBlock()->common.coef[0], 0.985644f, 2e-6f);
    dsp->SetSampleRate(48000.0f);
    for (int s = 0; s < 4; ++s)
    {
        // After SetSampleRate all four coefficients are recomputed, and each fxCoef entry matches
        // its common one exactly.
        EXPECT_NEAR(dsp->GetStateBlock()->common.coef[s], 0.986803f, 2e-6f);
        EXPECT_EQ(dsp->GetStateBlock()->common.fxCoef[s], dsp->GetStateBlock()->common.coef[s]);
    }
}

// A rate change after a parameter was set must leave coefficients, increments and targets byte for
// byte as if the effect had been built at the new rate with the same value.
TEST(DspBase, RateChangeLeavesTheEffectAsAFreshOneAtThatRate)
{
    auto moved = MakeEffect<CFx000Dsp>(44100.0f);
    moved->SetParameter(kParamInputGain, 0.9f, 0);
    moved->SetSampleRate(96000.0f);
    auto fresh = MakeEffect<CFx000Dsp>(96000.0f);
    fresh->SetParameter(kParamInputGain, 0.9f, 0);
    const StateBlockCommon& a = moved->GetStateBlock()->common;
    const StateBlockCommon& b = fresh->GetStateBlock()->common;
    EXPECT_EQ(std::memcmp(a.coef, b.coef, sizeof a.coef), 0);
    EXPECT_EQ(std::memcmp(a.increment, b.increment, sizeof a.increment), 0);
    EXPECT_EQ(std::memcmp(a.target, b.target, sizeof a.target), 0);
}

// Settled behaviour of the common frame (No Effect: W = C).
struct FrameCase
{
    const char* name;
    // Indices into the gain table, turned into parameter values by StepToValue.
    int inputStep, outputStep;
    // x is the constant sample fed to both channels; dryWet 0 is all dry and 1 all wet, and bypass
    // switches on at 0.5.
    float dryWet, bypass, x;
    float expected;
};

// Worked case "dry part is not clipped": 0.8 x 1.995 (+6 dB) ≈ 1.596 stays unclipped on the dry
// path, then x 0.501 (-6 dB) gives about 0.8, while the same input fully wet clips to 1.0 first
// and gives 0.501.
TEST(DspBase, SettledFrameFollowsGainsMixClipAndBypass)
{
    const FrameCase cases[] = {
        {"unity", 42, 42, 1.0f, 0.0f, 0.3f, 0.3f},
        {"input +6 dB clips before the effect", 54, 42, 1.0f, 0.0f, 0.8f, 1.0f},
        {"dry part is not clipped before the mix", 54, 30, 0.0f, 0.0f, 0.8f, 0.8f * GainOfStep(54) * GainOfStep(30)},
        {"wet part is clipped before the mix", 54, 30, 1.0f, 0.0f, 0.8f, GainOfStep(30)},
        {"output is clipped after the output gain", 42, 54, 1.0f, 0.0f, 0.9f, 1.0f},
        {"input gain step 0 is silence", 0, 42, 1.0f, 0.0f, 0.5f, 0.0f},
        {"bypass passes the raw input whatever the gains", 0, 54, 0.3f, 1.0f, -0.7f, -0.7f},
        {"negative samples", 42, 30, 1.0f, 0.0f, -0.5f, -0.5f * GainOfStep(30)},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto dsp = MakeEffect<CFx000Dsp>(kRate);
        dsp->SetParameter(kParamBypass, c.bypass, 0);
        dsp->SetParameter(kParamDryWet, c.dryWet, 0);
        dsp->SetParameter(kParamInputGain, StepToValue(c.inputStep, kNumGainSteps, 0), 0);
        dsp->SetParameter(kParamOutputGain, StepToValue(c.outputStep, kNumGainSteps, 0), 0);
        // Settled first: right after a change the smoothers are still moving and the samples would
        // lie between old and new gains.
        RunConstant(*dsp, c.x, c.x, kSettle);
        StereoBuffer in(64, c.x), out(64);
        ProcessStereoBlock(*dsp, in, out);
        for (size_t i = 0; i < 64; ++i)
        {
            EXPECT_NEAR(out.left[i], c.expected, 1e-6f + 1e-6f * std::fabs(c.expected));
            // Equal inputs on both channels must give bitwise equal outputs.
            EXPECT_EQ(out.left[i], out.right[i]);
        }
    }
}

// Exact equality, not nearness: at every rate each smoother must come to rest on its target rather
// than approach it forever. The mirrored step 54 - step always puts the output gain on a different
// step than the input gain.
TEST(DspBase, SettledSmoothersRestExactlyOnTheirTargets)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (int step : {1, 30, 42, 54})
        {
            auto dsp = MakeEffect<CFx000Dsp>(rate);
            dsp->SetParameter(kParamBypass, 1.0f, 0);
            dsp->SetParameter(kParamDryWet, 0.3f, 0);
            dsp->SetParameter(kParamInputGain, StepToValue(step, kNumGainSteps, 0), 0);
            dsp->SetParameter(kParamOutputGain, StepToValue(54 - step, kNumGainSteps, 0), 0);
            RunConstant(*dsp, 0.5f, -0.5f, static_cast<size_t>(rate));
            const StateBlockCommon& cm = dsp->GetStateBlock()->common;
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(cm.current[s], cm.target[s]) << rate << " Hz, step " << step << ", smoother " << s;
        }
}

TEST(DspBase, TinyAndNonFiniteInputsReadAsZeroWithoutTouchingTheHostBuffer)
{
    auto dsp = MakeEffect<CFx000Dsp>(kRate);
    dsp->SetParameter(kParamBypass, 1.0f, 0);  // bypass: the output is the (sanitised) input itself
    RunConstant(*dsp, 0.0f, 0.0f, kSettle);
    // The first three have magnitudes below the 2^-31 threshold checked at the end and the last
    // three are not finite; in bypass each must come out as exactly zero.
    const float samples[] = {1e-10f, -4.6e-10f, std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity()};
    StereoBuffer in(6), out(6);
    for (int i = 0; i < 6; ++i)
        in.left[i] = in.right[i] = samples[i];
    // Kept to prove by memcmp that sanitising never writes back into the host's input buffer;
    // memcmp rather than == because a NaN never compares equal to itself.
    const StereoBuffer original = in;
    ProcessStereoBlock(*dsp, in, out);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out.left[i], 0.0f) << i;
        EXPECT_EQ(out.right[i], 0.0f) << i;
        EXPECT_EQ(std::memcmp(&in.left[i], &original.left[i], sizeof(float)), 0) << "host input written at " << i;
    }
    // The input meter shows the threshold: 2^-31 itself is kept, just below it reads 0.
    dsp->ResetMeters();
    // 0x1.fffffep-32 is the largest float below 2^-31, so these two samples sit on either side of
    // the threshold.
    StereoBuffer below(1, 0x1.fffffep-32f), edge(1, 0x1p-31f), edgeOut(1);
    ProcessStereoBlock(*dsp, below, edgeOut);
    EXPECT_EQ(dsp->GetInputMeter(0), 0.0f);
    ProcessStereoBlock(*dsp, edge, edgeOut);
    EXPECT_GT(dsp->GetInputMeter(0), 0.0f);
}

// Fifty blocks of NaN on the left and infinity on the right at a half mix, so that a non-finite
// value held in any state has had time to reach the output.
TEST(DspBase, NonFiniteInputNeverReachesTheOutput)
{
    auto dsp = MakeEffect<CFx000Dsp>(kRate);
    dsp->SetParameter(kParamDryWet, 0.5f, 0);
    StereoBuffer in(256, std::numeric_limits<float>::quiet_NaN()), out(256);
    in.right.assign(256, std::numeric_limits<float>::infinity());
    for (int b = 0; b < 50; ++b)
        ProcessStereoBlock(*dsp, in, out);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
}

// The input's channels are equal, so feeding the left buffer to both inputs gives the signal the
// reference gets. The outputs write over that same buffer, so the frame must read each input
// sample before writing its output.
TEST(DspBase, InPlaceAndSharedInputsGiveTheSameOutput)
{
    auto reference = MakeEffect<CFx000Dsp>(kRate);
    auto inPlace = MakeEffect<CFx000Dsp>(kRate);
    for (auto* d : {reference.get(), inPlace.get()})
    {
        d->SetParameter(kParamDryWet, 0.6f, 0);
        d->SetParameter(kParamInputGain, 0.9f, 0);
    }
    StereoBuffer in(512), out(512);
    for (size_t i = 0; i < 512; ++i)
    {
        in.left[i] = 0.5f * std::sin(0.01f * i);
        in.right[i] = in.left[i];  // both channels the same
    }
    StereoBuffer work = in;
    ProcessStereoBlock(*reference, in, out);
    // Outputs are the inputs; the left buffer serves as both inputs.
    float* channels[2] = {work.left.data(), work.left.data()};
    float* outs[2] = {work.left.data(), work.right.data()};
    inPlace->ClearReadMeters();
    inPlace->ProcessReplacing(channels, outs, 512);
    for (size_t i = 0; i < 512; ++i)
    {
        EXPECT_EQ(work.left[i], out.left[i]) << i;
        EXPECT_EQ(work.right[i], out.right[i]) << i;
    }
}

// Two fresh effects in the same state: Process must add exactly what ProcessReplacing writes, here
// onto a sum buffer prefilled with 0.5.
TEST(DspBase, AccumulatingProcessAddsToTheOutputs)
{
    auto replacing = MakeEffect<CFx000Dsp>(kRate);
    auto adding = MakeEffect<CFx000Dsp>(kRate);
    StereoBuffer in(128, 0.25f), out(128), sum(128, 0.5f);
    replacing->ProcessReplacing(in.Channels(), out.Channels(), 128);
    adding->Process(in.Channels(), sum.Channels(), 128);
    for (size_t i = 0; i < 128; ++i)
        EXPECT_EQ(sum.left[i], 0.5f + out.left[i]);
}

// Meter index 0 is the left channel and 1 the right: the left input peaks at 0.3 at frame 5 and
// the right output at |-0.2| at frame 7, so peaks are magnitudes.
TEST(DspBase, PeaksHoldUntilReadAndClearAfterReading)
{
    auto dsp = MakeEffect<CFx000Dsp>(kRate);
    RunConstant(*dsp, 0.0f, 0.0f, kSettle);
    dsp->ResetMeters();
    StereoBuffer in(32), out(32);
    in.left[5] = 0.3f;
    in.right[7] = -0.2f;
    ProcessStereoBlock(*dsp, in, out);
    EXPECT_NEAR(dsp->GetInputMeter(0), 0.3f, 1e-6f);   // marks it read
    EXPECT_NEAR(dsp->GetOutputMeter(1), 0.2f, 1e-6f);  // marks it read
    EXPECT_EQ(dsp->GetInputMeter(2), 0.0f);

    // A quieter block: the peaks that were read restart from 0, the others keep the maximum.
    StereoBuffer quiet(32, 0.1f), out2(32);
    ProcessStereoBlock(*dsp, quiet, out2);
    EXPECT_NEAR(dsp->GetInputMeter(0), 0.1f, 1e-6f);
    EXPECT_NEAR(dsp->GetOutputMeter(1), 0.1f, 1e-6f);
    EXPECT_NEAR(dsp->GetInputMeter(1), 0.2f, 1e-6f);  // never read before: still the old peak
    // ResetMeters zeroes a peak whether or not it was read.
    dsp->ResetMeters();
    EXPECT_EQ(dsp->GetOutputMeter(0), 0.0f);
}

// Source values snap to twelfths: 0.5 x 12 = 6 gives source 6, while 0.55 x 12 = 6.6 rounds to
// source 7 and the stored value becomes 7/12 ≈ 0.583333; numbered sources snap the same way.
TEST(DspBase, ZModSourcesAreQuantisedAndDrivenByTheirValues)
{
    BaseDsp dsp(nullptr, 4);
    EXPECT_EQ(dsp.SetParameter(kParamDryWetZModSource, 0.5f, 0), 0.5f);
    EXPECT_EQ(dsp.GetStateBlock()->common.dryWetZModSource, 6);
    EXPECT_NEAR(dsp.SetParameter(kParamDryWetZModSource, 0.55f, 0), 0.583333f, 1e-6f);
    EXPECT_EQ(dsp.GetStateBlock()->common.dryWetZModSource, 7);
    EXPECT_NEAR(dsp.SetParameter(ZModSourceParam(2), 0.55f, 0), 0.583333f, 1e-6f);
    EXPECT_EQ(dsp.GetStateBlock()->common.zmodSource[2], 7);

    // Value 0.75 with the source set gives bipolar +0.5; with the source Off, 0.
    dsp.SetParameter(kParamDryWetZModValue, 0.75f, 0);
    // The bipolar value is value x 2 - 1, so 0.75 gives +0.5.
    EXPECT_EQ(dsp.GetStateBlock()->common.dryWetZModBipolar, 0.5f);
    char text[kDspTextSize];
    dsp.GetParameterDisplay(kParamDryWetZModValue, text, 0.0f);
    EXPECT_STREQ(text, "+  0.5");
    dsp.SetParameter(kParamDryWetZModSource, 0.0f, 0);
    dsp.GetParameterDisplay(kParamDryWetZModValue, text, 0.75f);
    // With the source Off the display shows zero whatever value is passed.
    EXPECT_STREQ(text, "   0.0");

    // The mix follows dry/wet + (amount x 2 - 1) x bipolar, clamped.
    dsp.SetParameter(kParamDryWet, 0.5f, 0);
    dsp.SetParameter(kParamDryWetZModSource, 1.0f, 0);  // CC4
    dsp.SetParameter(kParamDryWetZModAmount, 1.0f, 0);  // amount +100 %
    dsp.SetParameter(kParamDryWetZModValue, 1.0f, 0);   // bipolar +1
    // 0.5 + (1 x 2 - 1) x 1 = 1.5, clamped to the top of the mix, 1.0.
    EXPECT_EQ(dsp.GetStateBlock()->common.target[kSmoothMix], 1.0f);
    dsp.SetParameter(kParamDryWetZModValue, 0.25f, 0);  // bipolar -0.5
    // 0.5 + 1 x (0.25 x 2 - 1) = 0.5 - 0.5 = 0.0, all dry.
    EXPECT_EQ(dsp.GetStateBlock()->common.target[kSmoothMix], 0.0f);
}

// Both types name the common parameters alike except the dry/wet ZMod value, which only the base
// names. Indices without a name, such as -1, must write an empty string, since the same buffer is
// reused from the previous call.
TEST(DspBase, CommonTexts)
{
    BaseDsp base(nullptr, 4);
    CFx000Dsp none(nullptr, 4);
    char text[kDspTextSize];
    const struct
    {
        int index;
        const char* baseName;
        const char* noneName;
        const char* label;
    } names[] = {{kParamBypass, "Bypass", "Bypass", ""}, {kParamDryWet, "Dry/Wet", "Dry/Wet", ""},
        {kParamInputGain, "Input Gain", "Input Gain", "dB"}, {kParamOutputGain, "Output Gain", "Output Gain", "dB"},
        {kParamDryWetZModSource, "", "", ""}, {kParamDryWetZModValue, "ZMod:Dry/Wet", "", ""},
        {kParamBackground, "", "", ""}, {ZModValueParam(0), "", "", ""}, {kFirstEffectParam + 8, "", "", ""},
        {-1, "", "", ""}};
    for (const auto& n : names)
    {
        base.GetParameterName(n.index, text);
        EXPECT_STREQ(text, n.baseName) << n.index;
        none.GetParameterName(n.index, text);
        EXPECT_STREQ(text, n.noneName) << n.index;
        base.GetParameterLabel(n.index, text);
        EXPECT_STREQ(text, n.label) << n.index;
    }

    // Dry/wet shows as dry:wet percentages and gain 0 as minus infinity. A source value far beyond
    // 1.0, such as 1e9, clamps to the top source, and amounts span -100 to +100.
    const struct
    {
        int index;
        float value;
        const char* text;
    } displays[] = {{kParamBypass, 0.49f, "Off"}, {kParamBypass, 0.5f, "On"}, {kParamDryWet, 1.0f, "000:100"},
        {kParamDryWet, 0.5f, "050:050"}, {kParamInputGain, 0.777778f, "0.000"}, {kParamOutputGain, 0.0f, "  -oo   "},
        {kParamDryWetZModSource, 0.0f, "Off"}, {ZModSourceParam(0), 1.0f, "CC4"},
        {ZModSourceParam(0), 0.5f, "Velocity"}, {ZModSourceParam(1), 1e9f, "CC4"},
        {kParamDryWetZModAmount, 0.0f, "-100.0"}, {ZModAmountParam(0), 1.0f, "+100.0"},
        {kFirstEffectParam + 8, 0.5f, ""}};
    // The buffer is shared across rows, so each display must overwrite it entirely.
    for (const auto& d : displays)
    {
        base.GetParameterDisplay(d.index, text, d.value);
        EXPECT_STREQ(text, d.text) << d.index << " at " << d.value;
    }
}

namespace stageflags
{
// Stage shapes for the flag check: each adds one member or flag, or a pair of them, to a stage
// that has only Wet.
struct Plain
{
    void Wet(float&, float&) {}
};
struct MixOnly : Plain
{
    void Mix(float, float, float, float, float, float&, float&) const {}
};
struct OwnMix : MixOnly
{
    static constexpr bool kOwnMix = true;
};
struct OwnMixFlagOnly : Plain
{
    static constexpr bool kOwnMix = true;
};
struct SteadyDryGainOnly : Plain
{
    static constexpr bool kSteadyDryGain = true;
    float DryGain() const { return 1.0f; }
};
struct SteadyOwnMix : OwnMix
{
    static constexpr bool kSteadyDryGain = true;
    float DryGain() const { return 1.0f; }
};
struct DelayDryOnly : Plain
{
    void DelayDry(float&, float&) {}
};
struct WetPieceOnly : Plain
{
    void WetPiece(float*, float*, int32_t) {}
};
struct ChunkOnly : Plain
{
    static constexpr int32_t kChunk = 64;
};
// kChunk with BeginChunk agrees; ChunkOnly above has the size without the member.
struct Chunked : ChunkOnly
{
    void BeginChunk(const float*, const float*, int32_t, const dspframe::Smoothers&) {}
};
}  // namespace stageflags

// The frame calls a stage's Mix, DelayDry, WetPiece and BeginChunk only under their flags: a stage
// whose members and flags disagree is refused where the frame runs it (static_assert), rather than
// silently run with the frame's own mix or without its dry delay.
TEST(DspBase, AStageMemberAndItsFlagComeTogether)
{
    using dspframe::StageFlagsAgree;
    using namespace stageflags;
    EXPECT_TRUE(StageFlagsAgree<Plain>::value);
    EXPECT_TRUE(StageFlagsAgree<OwnMix>::value);
    EXPECT_TRUE(StageFlagsAgree<SteadyOwnMix>::value);
    EXPECT_TRUE(StageFlagsAgree<Chunked>::value);
    // Each mismatched shape must fail in the flag its member belongs to, not just overall.
    EXPECT_FALSE(StageFlagsAgree<MixOnly>::kMix);
    EXPECT_FALSE(StageFlagsAgree<OwnMixFlagOnly>::kMix);
    EXPECT_FALSE(StageFlagsAgree<SteadyDryGainOnly>::kSteadyDry);
    EXPECT_FALSE(StageFlagsAgree<DelayDryOnly>::kDryDelay);
    EXPECT_FALSE(StageFlagsAgree<WetPieceOnly>::kPieces);
    EXPECT_FALSE(StageFlagsAgree<ChunkOnly>::kChunks);
}
