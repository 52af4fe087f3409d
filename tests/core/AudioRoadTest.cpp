// The audio road through the DLL: silence before the first resume, the silent pre-roll, the
// No Effect frame (gains, dry/wet, clipping, bypass), aliased host buffers, hostile samples and
// calls, and the sanitising of parameter values and sample rates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/PluginFixture.h"

using namespace nuvq_test;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The level of gain step 0, which silences.
constexpr double kSilent = -std::numeric_limits<double>::infinity();

void ProcessBlock(AEffect* effect, bool replacing, float* inL, float* inR, float* outL, float* outR, VstInt32 frames)
{
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    if (replacing)
        effect->processReplacing(effect, inputs, outputs, frames);
    else
        effect->process(effect, inputs, outputs, frames);
}

// Index of the first element where two buffers differ in their bits, or -1.
long FirstBitDifference(const float* a, const float* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

// What No Effect makes of one input sample once the smoothers have settled: the gained input
// is clipped for the wet path only, the mix is gained and clipped once more.
double ExpectedNoEffect(double x, double mix, double gIn, double gOut)
{
    const double dry = gIn * x;
    const double wet = std::clamp(dry, -1.0, 1.0);
    return std::clamp(((1.0 - mix) * dry + mix * wet) * gOut, -1.0, 1.0);
}

struct Settings
{
    float dryWet = 1.0f;
    int inStep = 42;
    int outStep = 42;
    bool bypass = false;
};

void Apply(VstTestHost& host, const Settings& s)
{
    host.SetParameter(kParamDryWet, s.dryWet);
    host.SetParameter(kParamInputGain, GainStepValue(s.inStep));
    host.SetParameter(kParamOutputGain, GainStepValue(s.outStep));
    host.SetParameter(kParamBypass, s.bypass ? 1.0f : 0.0f);
}

std::unique_ptr<VstTestHost> SettledPlugin(const Settings& s)
{
    auto host = LoadPlugin();
    if (host)
    {
        Settle(*host);  // the effect fade of the first resume and the bypass release
        Apply(*host, s);
        Settle(*host, 0.25);
    }
    return host;
}

// Renders 2048 frames of sines of `amplitude` from `phase` through a plug-in settled on `s` and
// checks every frame of both output channels against expected(input sample) within
// tolerance(input sample, expected), naming the first three frames that miss.
template <class Expected, class Tolerance>
void ExpectSettledOutput(const Settings& s, float amplitude, size_t phase, Expected expected, Tolerance tolerance)
{
    auto host = SettledPlugin(s);
    ASSERT_NE(host, nullptr);
    const Stereo in = Sines(2048, amplitude, phase);
    Stereo out;
    host->Render(in.l, in.r, out.l, out.r, kBlock);
    int failures = 0;
    for (const auto& [x, y] : {std::make_pair(&in.l, &out.l), std::make_pair(&in.r, &out.r)})
    {
        for (size_t i = 0; i < x->size(); ++i)
        {
            const double want = expected((*x)[i]);
            if (std::fabs((*y)[i] - want) > tolerance((*x)[i], want) && ++failures <= 3)
                ADD_FAILURE() << "frame " << i << ": input " << (*x)[i] << " gave " << (*y)[i] << ", expected " << want;
        }
    }
    EXPECT_EQ(failures, 0);
}

// --- Before the first resume ----------------------------------------------------------------

TEST(AudioRoadBeforeResume, ReplacingWritesSilenceAndAccumulatingLeavesOutputs)
{
    // Another instance resuming first must not bring this one's road to life.
    auto other = LoadPlugin();
    ASSERT_NE(other, nullptr);

    auto host = LoadPlugin(kRate, false);
    ASSERT_NE(host, nullptr);
    const Stereo in = Sines(kBlock, 0.5f);

    Stereo out(kBlock, 0.75f);
    host->ProcessReplacing(in.l.data(), in.r.data(), out.l.data(), out.r.data(), kBlock);
    EXPECT_EQ(std::count(out.l.begin(), out.l.end(), 0.0f), kBlock);
    EXPECT_EQ(std::count(out.r.begin(), out.r.end(), 0.0f), kBlock);

    Stereo sum(kBlock, 0.75f);
    host->ProcessAccumulating(in.l.data(), in.r.data(), sum.l.data(), sum.r.data(), kBlock);
    EXPECT_EQ(std::count(sum.l.begin(), sum.l.end(), 0.75f), kBlock);
    EXPECT_EQ(std::count(sum.r.begin(), sum.r.end(), 0.75f), kBlock);
}

// --- The pre-roll and the sample rate --------------------------------------------------------

// Every block asks the host for its time once, so the GetTime calls made during resume count
// the pre-roll's 256-frame blocks: 100 ms of the rate in force, rounded up to whole blocks.
TEST(AudioRoadPreRoll, ResumeRunsOneHundredMillisecondsInWholeBlocks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        std::vector<double> rates;  // given in order before the resume
        int blocks;
    } cases[] = {
        {"44.1 kHz", {44100.0}, 18},
        {"48 kHz", {48000.0}, 19},
        {"96 kHz", {96000.0}, 38},
        {"8 kHz", {8000.0}, 4},
        {"4 kHz is raised to 8 kHz", {4000.0}, 4},
        {"0 is raised to 8 kHz", {0.0}, 4},
        {"a negative rate is raised to 8 kHz", {-44100.0}, 4},
        {"NaN is ignored", {48000.0, nan}, 19},
        {"+inf is ignored", {48000.0, inf}, 19},
        {"-inf is ignored", {44100.0, -inf}, 18},
        {"a huge rate is held at 768 kHz", {1.0e30}, 300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = LoadPlugin(c.rates.front(), false);
        ASSERT_NE(host, nullptr);
        for (size_t i = 1; i < c.rates.size(); ++i)
            host->SetSampleRate(c.rates[i]);
        host->ClearRecords();
        host->Resume();
        EXPECT_EQ(host->GetTimeCalls(), c.blocks);

        // A rate that was refused or raised must leave the smoothers sound.
        const Stereo in = Sines(4096, 0.5f);
        Stereo out;
        host->Render(in.l, in.r, out.l, out.r, kBlock);
        EXPECT_TRUE(AllFinite(out.l) && AllFinite(out.r));
    }
}

// --- The No Effect frame ---------------------------------------------------------------------

// Expected values come from the gain steps in dB. The settled smoothers carry the bias
// arithmetic of the frame, which leaves a gain a few parts per million off its target, hence
// the relative tolerance; a silenced gain settles at about -150 dB rather than exactly 0.
TEST(AudioRoadNoEffect, GainsMixAndClipAfterSettling)
{
    const struct
    {
        const char* name;
        float dryWet;
        int inStep;
        double inDb;
        int outStep;
        double outDb;
        float amplitude;
        // Where the case reaches full scale, so each clipping case shows the clip it is named for.
        bool inputOver;   // the gained input exceeds full scale
        bool outputOver;  // the mix after the output gain exceeds full scale
    } cases[] = {
        {"0 dB both", 1.0f, 42, 0.0, 42, 0.0, 0.2f, false, false},
        {"input -6 dB", 1.0f, 30, -6.0, 42, 0.0, 0.2f, false, false},
        {"output -6 dB", 1.0f, 42, 0.0, 30, -6.0, 0.2f, false, false},
        {"input +6 dB, output -6 dB", 1.0f, 54, 6.0, 30, -6.0, 0.2f, false, false},
        {"input -6 dB, output +6 dB", 1.0f, 30, -6.0, 54, 6.0, 0.2f, false, false},
        {"input -0.5 dB", 1.0f, 41, -0.5, 42, 0.0, 0.2f, false, false},
        {"input -23 dB, output +6 dB", 1.0f, 13, -23.0, 54, 6.0, 0.2f, false, false},
        {"input silent", 1.0f, 0, kSilent, 54, 6.0, 0.2f, false, false},
        {"output silent", 1.0f, 54, 6.0, 0, kSilent, 0.2f, false, false},
        {"output clipped after the output gain", 1.0f, 42, 0.0, 54, 6.0, 0.9f, false, true},
        {"wet path clipped before the output gain", 1.0f, 54, 6.0, 30, -6.0, 0.9f, true, false},
        {"dry path not clipped before the mix", 0.0f, 54, 6.0, 30, -6.0, 0.9f, true, false},
        {"half dry, half wet", 0.5f, 54, 6.0, 30, -6.0, 0.9f, true, false},
        {"dry, clipped after the output gain", 0.0f, 54, 6.0, 54, 6.0, 0.6f, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings s;
        s.dryWet = c.dryWet;
        s.inStep = c.inStep;
        s.outStep = c.outStep;
        const double gIn = DbToGain(c.inDb);
        const double gOut = DbToGain(c.outDb);
        bool inputOver = false, outputOver = false;
        ASSERT_NO_FATAL_FAILURE(ExpectSettledOutput(
            s, c.amplitude, 12345,
            [&](double x)
            {
                const double dry = gIn * x;
                const double unclipped = ((1.0 - c.dryWet) * dry + c.dryWet * std::clamp(dry, -1.0, 1.0)) * gOut;
                inputOver = inputOver || std::fabs(dry) > 1.0;
                outputOver = outputOver || std::fabs(unclipped) > 1.0;
                return ExpectedNoEffect(x, c.dryWet, gIn, gOut);
            },
            [](double, double expected) { return expected == 0.0 ? 1e-7 : 1e-5 * std::fabs(expected) + 1e-9; }));
        EXPECT_EQ(inputOver, c.inputOver) << "the case does not drive the input where it is named for";
        EXPECT_EQ(outputOver, c.outputOver) << "the case does not drive the output where it is named for";
    }
}

// Bypass crossfades to the raw input, before any gain or clip. The bypass smoother settles
// within about 2e-6 of 1 (the bias arithmetic again), so what remains of the processed signal
// is bounded by that fraction of its distance from the input.
TEST(AudioRoadNoEffect, BypassPassesTheRawInput)
{
    const struct
    {
        const char* name;
        Settings settings;
        double inDb;
        double outDb;
        float amplitude;
    } cases[] = {
        {"default settings", {1.0f, 42, 42, true}, 0.0, 0.0, 0.9f},
        {"input silenced", {1.0f, 0, 42, true}, kSilent, 0.0, 0.9f},
        {"dry mix with +6 dB gains, input above full scale", {0.3f, 54, 54, true}, 6.0, 6.0, 1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double gIn = DbToGain(c.inDb);
        const double gOut = DbToGain(c.outDb);
        // The raw input, within that fraction of the processed signal's distance from it.
        ASSERT_NO_FATAL_FAILURE(ExpectSettledOutput(
            c.settings, c.amplitude, 777, [](double x) { return x; },
            [&](double x, double)
            { return 1e-6 + 2.5e-6 * std::fabs(ExpectedNoEffect(x, c.settings.dryWet, gIn, gOut) - x); }));
    }
}

TEST(AudioRoadNoEffect, AccumulatingProcessAddsWhatReplacingWrites)
{
    Settings s;
    s.dryWet = 0.7f;
    s.inStep = 48;
    auto replacing = SettledPlugin(s);
    auto accumulating = SettledPlugin(s);
    ASSERT_NE(replacing, nullptr);
    ASSERT_NE(accumulating, nullptr);

    for (int block = 0; block < 8; ++block)
    {
        Stereo in = Sines(kBlock, 0.8f, block * kBlock);
        Stereo written(kBlock, 0.5f), added(kBlock, 0.25f);
        replacing->ProcessReplacing(in.l.data(), in.r.data(), written.l.data(), written.r.data(), kBlock);
        accumulating->ProcessAccumulating(in.l.data(), in.r.data(), added.l.data(), added.r.data(), kBlock);
        for (VstInt32 i = 0; i < kBlock; ++i)
        {
            ASSERT_EQ(added.l[i], 0.25f + written.l[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(added.r[i], 0.25f + written.r[i]) << "block " << block << " frame " << i;
        }
    }
}

// --- Host buffers ----------------------------------------------------------------------------

// A host may hand the same buffers as input and output, or one buffer as both inputs. The
// output must be what separate buffers give, bit for bit; a twin instance with the same history
// and separate copies is the reference.
TEST(AudioRoadBuffers, AliasedBuffersGiveTheSameOutputAsSeparateOnes)
{
    enum class Layout
    {
        InPlace,            // outputs are the inputs
        Crossed,            // outputs are the inputs, left and right swapped
        SharedInput,        // both inputs are one buffer
        SharedInputInPlace  // both inputs are one buffer, which is also the left output
    };
    const struct
    {
        const char* name;
        Layout layout;
        bool replacing;
    } cases[] = {
        {"in place, replacing", Layout::InPlace, true},
        {"in place, accumulating", Layout::InPlace, false},
        {"crossed in place, replacing", Layout::Crossed, true},
        {"crossed in place, accumulating", Layout::Crossed, false},
        {"one input buffer, replacing", Layout::SharedInput, true},
        {"one input buffer, accumulating", Layout::SharedInput, false},
        {"one input buffer that is the left output, replacing", Layout::SharedInputInPlace, true},
        {"one input buffer that is the left output, accumulating", Layout::SharedInputInPlace, false},
    };
    Settings s;
    s.dryWet = 0.6f;
    s.inStep = 48;   // +3 dB: the louder samples reach the clipper
    s.outStep = 40;  // -1 dB
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto subject = SettledPlugin(s);
        auto reference = SettledPlugin(s);
        ASSERT_NE(subject, nullptr);
        ASSERT_NE(reference, nullptr);
        const bool mono = c.layout == Layout::SharedInput || c.layout == Layout::SharedInputInPlace;

        for (int block = 0; block < 8; ++block)
        {
            Stereo in = Sines(kBlock, 0.8f, block * kBlock);
            if (mono)
                in.r = in.l;
            std::vector<float> a = in.l, b = in.r;
            std::vector<float> outL(kBlock, 0.125f), outR(kBlock, -0.125f);
            float* inL = a.data();
            float* inR = b.data();
            float* oL = outL.data();
            float* oR = outR.data();
            switch (c.layout)
            {
            case Layout::InPlace:
                oL = a.data();
                oR = b.data();
                break;
            case Layout::Crossed:
                oL = b.data();
                oR = a.data();
                break;
            case Layout::SharedInput:
                inR = a.data();
                break;
            case Layout::SharedInputInPlace:
                inR = a.data();
                oL = a.data();
                break;
            }

            // The reference starts from copies of exactly what the subject's buffers hold.
            std::vector<float> refInL(inL, inL + kBlock), refInR(inR, inR + kBlock);
            std::vector<float> refOutL(oL, oL + kBlock), refOutR(oR, oR + kBlock);
            ProcessBlock(
                reference->Effect(), c.replacing, refInL.data(), refInR.data(), refOutL.data(), refOutR.data(), kBlock);
            ProcessBlock(subject->Effect(), c.replacing, inL, inR, oL, oR, kBlock);

            ASSERT_EQ(FirstBitDifference(oL, refOutL.data(), kBlock), -1) << "left, block " << block;
            ASSERT_EQ(FirstBitDifference(oR, refOutR.data(), kBlock), -1) << "right, block " << block;
        }
    }
}

// Samples below 2^-31 in magnitude and non-finite ones are read as 0, but the host's buffer is
// the host's: it must come back bit for bit as it was given.
TEST(AudioRoadBuffers, HostInputIsNeverWrittenAndUnusableSamplesReadAsZero)
{
    const float kThreshold = std::ldexp(1.0f, -31);
    const float special[] = {
        1e-40f,
        -1e-40f,  // denormals
        FLT_MIN,
        1e-10f,  // normal, but below 2^-31
        std::nextafter(kThreshold, 0.0f),
        -std::nextafter(kThreshold, 0.0f),
        kThreshold,
        -kThreshold,  // the threshold itself is kept
        kNaN,
        -kNaN,
        kInf,
        -kInf,
    };
    auto readAs = [&](float x) { return (std::isfinite(x) && std::fabs(x) >= kThreshold) ? x : 0.0f; };

    const struct
    {
        const char* name;
        bool replacing;
        bool bypass;
    } cases[] = {
        {"replacing", true, false},
        {"accumulating", false, false},
        {"replacing, bypassed", true, true},
        {"accumulating, bypassed", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings s;
        s.bypass = c.bypass;
        auto subject = SettledPlugin(s);
        auto reference = SettledPlugin(s);
        ASSERT_NE(subject, nullptr);
        ASSERT_NE(reference, nullptr);

        for (int block = 0; block < 4; ++block)
        {
            Stereo in = Sines(kBlock, 0.5f, block * kBlock);
            size_t k = static_cast<size_t>(block);
            for (size_t i = 0; i < in.Frames(); i += 5, ++k)
            {
                in.l[i] = special[k % std::size(special)];
                in.r[i + 2 < in.Frames() ? i + 2 : i] = special[(k + 5) % std::size(special)];
            }
            const Stereo given = in;
            Stereo read = in;
            std::transform(read.l.begin(), read.l.end(), read.l.begin(), readAs);
            std::transform(read.r.begin(), read.r.end(), read.r.begin(), readAs);

            Stereo out(kBlock, 0.125f), refOut(kBlock, 0.125f);
            ProcessBlock(subject->Effect(), c.replacing, in.l.data(), in.r.data(), out.l.data(), out.r.data(), kBlock);
            ProcessBlock(reference->Effect(), c.replacing, read.l.data(), read.r.data(), refOut.l.data(),
                refOut.r.data(), kBlock);

            ASSERT_EQ(std::memcmp(in.l.data(), given.l.data(), kBlock * sizeof(float)), 0) << "left input written";
            ASSERT_EQ(std::memcmp(in.r.data(), given.r.data(), kBlock * sizeof(float)), 0) << "right input written";
            ASSERT_TRUE(AllFinite(out.l) && AllFinite(out.r)) << "block " << block;
            ASSERT_EQ(FirstBitDifference(out.l.data(), refOut.l.data(), kBlock), -1) << "left, block " << block;
            ASSERT_EQ(FirstBitDifference(out.r.data(), refOut.r.data(), kBlock), -1) << "right, block " << block;
        }
    }
}

// A call without frames or without buffers must not enter the road at all: no sample written,
// no host time asked, and the next real block works (no lock left held).
TEST(AudioRoadBuffers, CallsWithoutFramesOrBuffersDoNothing)
{
    auto host = SettledPlugin(Settings{});
    ASSERT_NE(host, nullptr);
    AEffect* effect = host->Effect();

    enum Missing
    {
        None,
        InputArray,
        OutputArray,
        LeftInput,
        RightInput,
        LeftOutput,
        RightOutput
    };
    const struct
    {
        const char* name;
        VstInt32 frames;
        Missing missing;
    } cases[] = {
        {"0 frames", 0, None},
        {"-1 frames", -1, None},
        {"most negative frames", INT_MIN, None},
        {"null input array", kBlock, InputArray},
        {"null output array", kBlock, OutputArray},
        {"null left input", kBlock, LeftInput},
        {"null right input", kBlock, RightInput},
        {"null left output", kBlock, LeftOutput},
        {"null right output", kBlock, RightOutput},
    };
    for (const auto& c : cases)
    {
        for (const bool replacing : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (replacing ? ", replacing" : ", accumulating"));
            Stereo in = Sines(kBlock, 0.5f);
            const Stereo given = in;
            Stereo out(kBlock, 0.375f);
            float* inputs[2] = {
                c.missing == LeftInput ? nullptr : in.l.data(), c.missing == RightInput ? nullptr : in.r.data()};
            float* outputs[2] = {
                c.missing == LeftOutput ? nullptr : out.l.data(), c.missing == RightOutput ? nullptr : out.r.data()};
            float** ins = c.missing == InputArray ? nullptr : inputs;
            float** outs = c.missing == OutputArray ? nullptr : outputs;

            host->ClearRecords();
            if (replacing)
                effect->processReplacing(effect, ins, outs, c.frames);
            else
                effect->process(effect, ins, outs, c.frames);

            EXPECT_EQ(host->GetTimeCalls(), 0);
            EXPECT_EQ(std::count(out.l.begin(), out.l.end(), 0.375f), kBlock);
            EXPECT_EQ(std::count(out.r.begin(), out.r.end(), 0.375f), kBlock);
            EXPECT_EQ(std::memcmp(in.l.data(), given.l.data(), kBlock * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(in.r.data(), given.r.data(), kBlock * sizeof(float)), 0);
        }
    }

    host->ClearRecords();
    const Stereo in = Sines(kBlock, 0.5f);
    Stereo out(kBlock, 0.375f);
    host->ProcessReplacing(in.l.data(), in.r.data(), out.l.data(), out.r.data(), kBlock);
    EXPECT_EQ(host->GetTimeCalls(), 1);
    EXPECT_NE(std::count(out.l.begin(), out.l.end(), 0.375f), kBlock);
}

// --- Parameter values ------------------------------------------------------------------------

TEST(AudioRoadParameters, ValuesAreClampedToTheUnitRangeAndNaNIsRefused)
{
    auto host = SettledPlugin(Settings{});
    ASSERT_NE(host, nullptr);
    // kKept: the value the parameter held before, a NaN changes nothing.
    const float kKept = -1.0f;
    const struct
    {
        VstInt32 index;
        float value;
        float stored;
    } cases[] = {
        {kParamDryWet, 0.25f, 0.25f},
        {kParamDryWet, kNaN, kKept},
        {kParamDryWet, -kNaN, kKept},
        {kParamDryWet, -0.25f, 0.0f},
        {kParamDryWet, 1.25f, 1.0f},
        {kParamDryWet, kInf, 1.0f},
        {kParamDryWet, -kInf, 0.0f},
        {kParamBypass, 7.0f, 1.0f},
        {kParamBypass, kNaN, kKept},
        {kParamInputGain, kNaN, kKept},
        {kParamInputGain, 1e30f, 1.0f},
        {kParamOutputGain, -1e30f, 0.0f},
        {kParamOutputGain, 0.5f, 0.5f},
        {kParamOutputGain, kNaN, kKept},
        {5, kNaN, kKept},
        {17, 2.0f, 1.0f},
        {40, kNaN, kKept},
        {63, -3.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const float before = host->GetParameter(c.index);
        host->SetParameter(c.index, c.value);
        EXPECT_EQ(host->GetParameter(c.index), c.stored == kKept ? before : c.stored)
            << "parameter " << c.index << " given " << c.value;
    }

    // NaN everywhere, then audio: nothing may reach the output as a non-finite value.
    for (VstInt32 index = 0; index < 64; ++index)
        host->SetParameter(index, kNaN);
    for (VstInt32 index = 0; index < 64; ++index)
    {
        const float v = host->GetParameter(index);
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << index << " reads " << v;
    }
    const Stereo in = Sines(8192, 0.5f);
    Stereo out;
    host->Render(in.l, in.r, out.l, out.r, kBlock);
    EXPECT_TRUE(AllFinite(out.l) && AllFinite(out.r));
}
}  // namespace
