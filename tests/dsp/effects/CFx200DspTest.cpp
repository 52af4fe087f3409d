// Compressor: its parameter table, the Output Gain ZMod target, the static curve against the
// textbook soft-knee gain computer, the lookahead lengths and delays, the trigger monitor and
// the side-chain filter types (measured through the monitor).

#include "dsp/effects/CFx200Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/common/DspMath.h"
#include "effects/EffectResponse.h"
#include "FrequencyResponse.h"
#include "dsp/EffectParams.h"

using namespace response;

namespace
{
constexpr double kPi = kPiOf<double>;

// Normalised values of physical settings, from the ranges of the parameter table.
float RatioValue(double ratio) { return std::isinf(ratio) ? 1.0f : static_cast<float>((10.0 * ratio - 10.0) / 131.0); }
float ThresholdValue(float db) { return NormalizeRange(db, -40.0f, 0.0f); }
float KneeValue(float db) { return NormalizeRange(db, 0.0f, 30.0f); }
float AttackValue(float ms) { return NormalizeRange(ms, 0.1f, 500.0f); }
float ReleaseValue(float ms) { return NormalizeRange(ms, 1.0f, 5000.0f); }
float FreqValue(float hz) { return NormalizeRange(hz, 20.0f, 12000.0f); }
float QValue(float q) { return NormalizeRange(q, 0.5f, 10.0f); }
float OutGainValue(float db) { return NormalizeRange(db, -39.0f, 24.0f); }

using spectrum::Db;

// Generated signals run through the effect in host blocks of 10 ms.
constexpr size_t kBlock = 480;

using spectrum::Magnitude;

// The textbook soft-knee gain computer: the reduction in dB at input level x for threshold T,
// knee width W and ratio R (slope 1/R), quadratic across the knee.
double TextbookReduction(double x, double T, double W, double ratio)
{
    const double slope = std::isinf(ratio) ? 0.0 : 1.0 / ratio;
    const double over = x - T;
    if (2.0 * over < -W)
        return 0.0;
    if (W > 0.0 && 2.0 * std::fabs(over) <= W)
        return (1.0 - slope) * (over + W / 2.0) * (over + W / 2.0) / (2.0 * W);
    return (1.0 - slope) * over;
}

// Settled effect at 48 kHz, side-chain off, with attack and release of the same 100 ms so the
// detector averages the tone instead of following its cycles.
std::unique_ptr<CFx200Dsp> StaticCurveCompressor(bool peak, float thresholdDb, float kneeDb, double ratio)
{
    auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
    dsp->SetParameter(CFx200Dsp::kEnvelopeDetect, peak ? 1.0f : 0.0f, 0);
    dsp->SetParameter(CFx200Dsp::kThreshold, ThresholdValue(thresholdDb), 0);
    dsp->SetParameter(CFx200Dsp::kKneeWidth, KneeValue(kneeDb), 0);
    dsp->SetParameter(CFx200Dsp::kRatio, RatioValue(ratio), 0);
    dsp->SetParameter(CFx200Dsp::kAttack, AttackValue(100.0f), 0);
    dsp->SetParameter(CFx200Dsp::kRelease, ReleaseValue(100.0f), 0);
    return dsp;
}

// A 2 kHz tone (24 samples a period at 48 kHz, so sampled peaks land on the crest) per channel;
// returns the settled output gain of each channel in dB.
struct ChannelGains
{
    double left, right;
};

ChannelGains SteadyGainDb(CR4417FxDsp& dsp, double ampL, double ampR)
{
    constexpr size_t kSettleFrames = 48000, kMeasureFrames = 4800;
    const StereoBuffer out = RunSignal(
        dsp, kSettleFrames + kMeasureFrames,
        [&](size_t i, float& l, float& r)
        {
            const double s = std::sin(2.0 * kPi * static_cast<double>(i % 24) / 24.0);
            l = static_cast<float>(ampL * s);
            r = static_cast<float>(-ampR * s);
        },
        kBlock);
    const double rmsL = RmsOver(out.left, kSettleFrames, kSettleFrames + kMeasureFrames);
    const double rmsR = RmsOver(out.right, kSettleFrames, kSettleFrames + kMeasureFrames);
    return {Db(rmsL / (ampL / std::sqrt(2.0))), Db(rmsR / (ampR / std::sqrt(2.0)))};
}

// The gain of the 4x interpolator and decimator at the test tone, with no reduction.
double PassbandGainDb()
{
    auto dsp = StaticCurveCompressor(false, 0.0f, 0.0f, 1.0);
    return SteadyGainDb(*dsp, 0.1, 0.1).left;
}

// The amplitude of a tone whose detector level is levelDb: its RMS level (a power) or its peak.
double ToneAmplitude(double levelDb, bool peak)
{
    return std::pow(10.0, levelDb / 20.0) * (peak ? 1.0 : std::sqrt(2.0));
}
}  // namespace

// ---- Parameters ------------------------------------------------------------------------------

TEST(Compressor, ParameterTableNamesUnitsDefaultsAndTexts)
{
    auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
    ExpectParamTexts(*dsp,
        {
            {CFx200Dsp::kEnvelopeSource, "Envelope Source", "", 0.0f,
                {{0.0f, "L+R"}, {1.0f / 3, "L  "}, {2.0f / 3, "  R"}, {1.0f, "L R"}}},
            {CFx200Dsp::kEnvelopeDetect, "Envelope Detect", "", 0.0f,
                {{0.0f, "RMS"}, {0.49f, "RMS"}, {0.5f, "Peak"}, {1.0f, "Peak"}}},
            {CFx200Dsp::kRatio, "Ratio", "", 0.0f,
                {{0.0f, "1.000:1"}, {RatioValue(4), "4.000:1"}, {RatioValue(10), "10.00:1"}, {130.0f / 131, "50.00:1"},
                    {1.0f, "oo  :1"}}},
            {CFx200Dsp::kThreshold, "Threshold", "dB", 1.0f, {{0.0f, "-40.00"}, {0.5f, "-20.00"}, {1.0f, "  0.00"}}},
            {CFx200Dsp::kKneeWidth, "Soft Knee Width", "dB", 0.666667f,
                {{0.0f, " 0.00"}, {2.0f / 3, "20.00"}, {1.0f, "30.00"}}},
            {CFx200Dsp::kAttack, "Attack", "ms", 0.002501f,
                {{0.0f, "0.100"}, {AttackValue(1.35f), "1.350"}, {1.0f, "500.0"}}},
            {CFx200Dsp::kRelease, "Release", "ms", 0.024405f,
                {{0.0f, "1.000"}, {ReleaseValue(123), "123.0"}, {1.0f, "5000"}}},
            {CFx200Dsp::kLookahead, "Lookahead", "", 1.0f, {{0.0f, "Off"}, {0.5f, "On"}}},
            {CFx200Dsp::kSidechain, "Sidechain", "", 0.0f, {{0.4999f, "Off"}, {1.0f, "On"}}},
            {CFx200Dsp::kTriggerMonitor, "Trigger Monitor", "", 0.0f, {{0.0f, "Off"}, {1.0f, "On"}}},
            {CFx200Dsp::kSidechainType, "Sidechain Type", "", 0.333333f,
                {{0.0f, "Low Pass"}, {1.0f / 3, "BandPass"}, {2.0f / 3, "HighPass"}, {1.0f, "BandRjct"}}},
            {CFx200Dsp::kSidechainFreq, "Sidechain Freq", "Hz", 0.006678f,
                {{0.0f, " 20.00"}, {FreqValue(100), "100.00"}, {1.0f, "12.00k"}}},
            {CFx200Dsp::kSidechainQ, "Sidechain Q", "", 0.473684f,
                {{0.0f, " 0.500"}, {QValue(5), " 5.000"}, {1.0f, "10.000"}}},
            {CFx200Dsp::kOutputGain, "Output Gain", "dB", 0.619048f,
                {{0.0f, "-oo  "}, {OutGainValue(-38), "-38.00"}, {1.0f, "+24.00"}}},
            {46, "", "", 0.0f, {{0.5f, ""}}},
        });
}

TEST(Compressor, StepAndSwitchParametersReturnTheirSnappedValues)
{
    auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
    response::ExpectStoredValues(*dsp,
        {
            {CFx200Dsp::kEnvelopeSource, 0.6f, 2.0f / 3},
            {CFx200Dsp::kEnvelopeSource, 0.2f, 0.0f},
            {CFx200Dsp::kEnvelopeSource, 1.0f, 1.0f},
            {CFx200Dsp::kEnvelopeDetect, 0.7f, 1.0f},
            {CFx200Dsp::kEnvelopeDetect, 0.3f, 0.0f},
            {CFx200Dsp::kSidechainType, 0.5f, 2.0f / 3},
            {CFx200Dsp::kSidechainType, 0.9f, 1.0f},
            {CFx200Dsp::kLookahead, 0.5f, 1.0f},
            {CFx200Dsp::kLookahead, 0.4999f, 0.0f},
            {CFx200Dsp::kSidechain, 0.7f, 1.0f},
            {CFx200Dsp::kTriggerMonitor, 0.2f, 0.0f},
            {CFx200Dsp::kThreshold, 0.37f, 0.37f},
        },
        0);
    EXPECT_EQ(dsp->GetParameter(CFx200Dsp::kOutputGain + 1), 0.0f);
}

TEST(Compressor, ZModSlotZeroMovesTheOutputGainInDecibels)
{
    char text[kDspTextSize];
    auto named = MakeEffect<CFx200Dsp>(48000.0f);
    named->GetParameterName(ZModValueParam(0), text);
    EXPECT_STREQ(text, "ZMod:Output Gain");
    named->GetParameterName(ZModValueParam(1), text);
    EXPECT_STREQ(text, "") << "slots 1-3 have no target";
    named->GetParameterLabel(ZModAmountParam(0), text);
    EXPECT_STREQ(text, "dB");
    const std::pair<float, const char*> amountTexts[] = {{0.0f, "-63.000"}, {0.5f, "0.000"}, {1.0f, "63.000"}};
    for (const auto& t : amountTexts)
    {
        named->GetParameterDisplay(ZModAmountParam(0), text, t.first);
        EXPECT_STREQ(text, t.second);
    }

    const double reference = PassbandGainDb();
    const double kSilent = -std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        float outputGainDb;
        int source;
        float amount, value;
        double expectedDb;
    } cases[] = {
        {"source Off leaves the gain alone", 0.0f, 0, 1.0f, 1.0f, 0.0},
        {"+63 dB x 6/63", 0.0f, 1, 1.0f, 0.5f + 3.0f / 63.0f, 6.0},
        {"-63 dB x 10/63 from +3 dB", 3.0f, 1, 1.0f, 0.5f - 5.0f / 63.0f, -7.0},
        {"clamped at +24 dB", 12.0f, 1, 1.0f, 1.0f, 24.0},
        {"landing on -39 dB is silence", 0.0f, 1, 0.0f, 1.0f, kSilent},
        {"Output Gain at its minimum is silence", -39.0f, 0, 0.5f, 0.5f, kSilent},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
        dsp->SetParameter(CFx200Dsp::kOutputGain, OutGainValue(c.outputGainDb), 0);
        dsp->SetParameter(ZModSourceParam(0), StepToValue(c.source, 13, 0), 0);
        dsp->SetParameter(ZModAmountParam(0), c.amount, 0);
        dsp->SetParameter(ZModValueParam(0), c.value, 0);
        dsp->SetParameter(CFx200Dsp::kAttack, AttackValue(100.0f), 0);
        dsp->SetParameter(CFx200Dsp::kRelease, ReleaseValue(100.0f), 0);
        const ChannelGains g = SteadyGainDb(*dsp, 0.01, 0.01);
        if (std::isinf(c.expectedDb))
        {
            // Only the settled mix smoother's few-ulp shortfall from 1 lets some dry signal by.
            EXPECT_LT(g.left, -100.0);
            EXPECT_LT(g.right, -100.0);
        }
        else
        {
            EXPECT_NEAR(g.left - reference, c.expectedDb, 0.01);
            EXPECT_NEAR(g.right - reference, c.expectedDb, 0.01);
        }
    }
}

// ---- Static curve ----------------------------------------------------------------------------

TEST(Compressor, StaticCurveFollowsTheTextbookSoftKneeForRmsAndPeak)
{
    const double passband = PassbandGainDb();
    EXPECT_NEAR(passband, 0.0, 0.1) << "the interpolator and decimator are near unity at 2 kHz";
    const struct
    {
        const char* name;
        float threshold, knee;
        double ratio;
    } curves[] = {
        {"hard knee 4:1 at -20 dB", -20.0f, 0.0f, 4.0},
        {"hard knee 2:1 at -10 dB", -10.0f, 0.0f, 2.0},
        {"20 dB knee 4:1 at -20 dB", -20.0f, 20.0f, 4.0},
        {"10 dB knee oo:1 at -30 dB", -30.0f, 10.0f, std::numeric_limits<double>::infinity()},
        {"30 dB knee 10:1 at -25 dB", -25.0f, 30.0f, 10.0},
    };
    const double levels[] = {-45.0, -36.0, -30.0, -26.0, -22.0, -20.0, -17.0, -13.0, -9.0, -4.0};
    for (const auto& curve : curves)
        for (bool peak : {false, true})
            for (double x : levels)
            {
                SCOPED_TRACE(std::string(curve.name) + (peak ? ", Peak" : ", RMS") + ", level " + std::to_string(x));
                auto dsp = StaticCurveCompressor(peak, curve.threshold, curve.knee, curve.ratio);
                const double a = ToneAmplitude(x, peak);
                const ChannelGains g = SteadyGainDb(*dsp, a, a);
                const double expected = -TextbookReduction(x, curve.threshold, curve.knee, curve.ratio);
                EXPECT_NEAR(g.left - passband, expected, 0.1);
                EXPECT_NEAR(g.right - passband, expected, 0.1);
            }
}

// After a loud passage the detector releases all the way: quiet material below the knee comes
// back to no reduction at all, however long the release and however high the rate (the slower
// the fall per sample, the sooner a coarse anti-denormal step would stall it). A 1 kHz tone at
// -6 dBFS for half a second, then the same tone at -60 dBFS (-63 dB RMS, below the knee's
// -55 dB) for twelve seconds, of which the last half second is measured against a fresh
// compressor's gain on the quiet tone alone.
TEST(Compressor, QuietMaterialAfterALoudPassageComesBackToNoReduction)
{
    constexpr double kLoud = 0.5, kQuiet = 0.001;
    constexpr size_t kBlockFrames = 1024;
    // The output RMS over input RMS, in dB, of the last half second of `seconds` of the tone,
    // loud for the first `loudSeconds`.
    auto quietGainDb = [](CR4417FxDsp& dsp, float rate, double loudSeconds, double seconds)
    {
        const size_t loudFrames = static_cast<size_t>(loudSeconds * rate);
        const size_t total = static_cast<size_t>(seconds * rate);
        const size_t measureFrom = total - static_cast<size_t>(0.5 * rate);
        StereoBuffer in(kBlockFrames), out(kBlockFrames);
        double sumIn = 0.0, sumOut = 0.0;
        const double step = 2.0 * kPi * 1000.0 / rate;
        for (size_t done = 0; done < total; done += kBlockFrames)
        {
            for (size_t i = 0; i < kBlockFrames; ++i)
            {
                const size_t n = done + i;
                const double a = n < loudFrames ? kLoud : kQuiet;
                in.left[i] = in.right[i] = static_cast<float>(a * std::sin(step * static_cast<double>(n)));
            }
            ProcessStereoBlock(dsp, in, out);
            for (size_t i = 0; i < kBlockFrames; ++i)
                if (done + i >= measureFrom)
                {
                    sumIn += static_cast<double>(in.left[i]) * in.left[i];
                    sumOut += static_cast<double>(out.left[i]) * out.left[i];
                }
        }
        return 10.0 * std::log10(sumOut / sumIn);
    };
    auto compressor = [](float rate, bool peak)
    {
        auto dsp = MakeEffect<CFx200Dsp>(rate);
        dsp->SetParameter(CFx200Dsp::kEnvelopeDetect, peak ? 1.0f : 0.0f, 0);
        dsp->SetParameter(CFx200Dsp::kThreshold, ThresholdValue(-40.0f), 0);
        dsp->SetParameter(CFx200Dsp::kKneeWidth, KneeValue(30.0f), 0);
        dsp->SetParameter(CFx200Dsp::kRatio, RatioValue(std::numeric_limits<double>::infinity()), 0);
        dsp->SetParameter(CFx200Dsp::kRelease, ReleaseValue(2000.0f), 0);
        return dsp;
    };
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
        for (bool peak : {false, true})
        {
            SCOPED_TRACE(std::to_string(rate) + (peak ? " Hz, Peak" : " Hz, RMS"));
            auto fresh = compressor(rate, peak);
            const double reference = quietGainDb(*fresh, rate, 0.0, 1.0);
            auto dsp = compressor(rate, peak);
            EXPECT_NEAR(quietGainDb(*dsp, rate, 0.5, 12.5), reference, 0.05);
        }
}

TEST(Compressor, EnvelopeSourceChoosesWhichLevelDrivesEachChannel)
{
    const double passband = PassbandGainDb();
    const double ampL = 0.5, ampR = 0.02;  // a loud left and a quiet right channel
    const float threshold = -30.0f, knee = 10.0f;
    const double ratio = 4.0;
    for (bool peak : {false, true})
    {
        // The detector quantities: power for RMS, amplitude for Peak.
        const double qL = peak ? ampL : ampL * ampL / 2.0;
        const double qR = peak ? ampR : ampR * ampR / 2.0;
        const double scale = peak ? 20.0 : 10.0;
        const double both = scale * std::log10(0.5 * (qL + qR));
        const double left = scale * std::log10(qL), right = scale * std::log10(qR);
        const struct
        {
            int step;
            const char* name;
            double levelL, levelR;
        } sources[] = {
            {0, "L+R: the mean of both", both, both},
            {1, "L: the left level for both", left, left},
            {2, "R: the right level for both", right, right},
            {3, "L R: each its own", left, right},
        };
        for (const auto& s : sources)
        {
            SCOPED_TRACE(std::string(s.name) + (peak ? ", Peak" : ", RMS"));
            auto dsp = StaticCurveCompressor(peak, threshold, knee, ratio);
            dsp->SetParameter(CFx200Dsp::kEnvelopeSource, StepToValue(s.step, 4, 0), 0);
            const ChannelGains g = SteadyGainDb(*dsp, ampL, ampR);
            EXPECT_NEAR(g.left - passband, -TextbookReduction(s.levelL, threshold, knee, ratio), 0.1);
            EXPECT_NEAR(g.right - passband, -TextbookReduction(s.levelR, threshold, knee, ratio), 0.1);
        }
    }
}

// ---- Lookahead -------------------------------------------------------------------------------

TEST(Compressor, LookaheadIsTwoAttackTimesCappedAt7Point5MsAndAtTheRing)
{
    const struct
    {
        float rate, attackMs;
        bool on;
        int32_t expected;
    } rows[] = {
        {48000.0f, 1.35f, true, 129},
        {48000.0f, 0.1f, true, 9},
        {48000.0f, 3.75f, true, 359},
        {48000.0f, 3.76f, true, 360},
        {48000.0f, 500.0f, true, 360},
        {44100.0f, 500.0f, true, 330},
        {48000.0f, 1.35f, false, 0},
        {8000.0f, 0.1f, true, 1},
        {192000.0f, 500.0f, true, 1440},
        {384000.0f, 500.0f, true, 2044},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, attack " + std::to_string(row.attackMs) + " ms");
        auto dsp = MakeEffect<CFx200Dsp>(row.rate);
        dsp->SetParameter(CFx200Dsp::kAttack, AttackValue(row.attackMs), 0);
        dsp->SetParameter(CFx200Dsp::kLookahead, row.on ? 1.0f : 0.0f, 0);
        EXPECT_EQ(dsp->GetLookaheadLength(), row.expected);
    }
    // The lookahead follows the rate: the same attack at another rate.
    auto moved = MakeEffect<CFx200Dsp>(48000.0f);
    moved->SetSampleRate(96000.0f);
    EXPECT_EQ(moved->GetLookaheadLength(), 259);
}

// The compressed signal always lags by the longest lookahead the rate allows (plus the
// oversampling filters' three frames); the lookahead is how far its gain reduction runs ahead of
// it. A loud step on the left, which the detector follows alone (Envelope Source "L  "), reduces
// a quiet right channel: the reduction shows on the right exactly `lookahead` frames earlier
// with Lookahead on than off, while the step itself starts to leave at the same frame either way.
TEST(Compressor, TheLookaheadIsHowFarTheGainReductionLeadsTheCompressedSignal)
{
    for (float rate : {48000.0f, 192000.0f, 384000.0f})
    {
        SCOPED_TRACE(rate);
        struct Timing
        {
            int32_t length;
            size_t arrivesAt, reducedAt;
        };
        auto timing = [rate](bool lookahead)
        {
            auto dsp = MakeEffect<CFx200Dsp>(rate);
            dsp->SetParameter(CFx200Dsp::kEnvelopeSource, 1.0f / 3.0f, 0);
            dsp->SetParameter(CFx200Dsp::kThreshold, ThresholdValue(-40.0f), 0);
            dsp->SetParameter(CFx200Dsp::kRatio, 1.0f, 0);
            dsp->SetParameter(CFx200Dsp::kKneeWidth, 0.0f, 0);
            dsp->SetParameter(CFx200Dsp::kAttack, AttackValue(2.0f), 0);
            dsp->SetParameter(CFx200Dsp::kLookahead, lookahead ? 1.0f : 0.0f, 0);
            const size_t step = static_cast<size_t>(rate / 4);
            const StereoBuffer out = RunSignal(
                *dsp, step + 4096,
                [step](size_t i, float& l, float& r)
                {
                    l = i < step ? 0.0f : 0.9f;
                    r = 0.005f;
                },
                kBlock);
            Timing t{dsp->GetLookaheadLength(), 0, 0};
            while (t.arrivesAt < out.left.size() && out.left[t.arrivesAt] == 0.0f)
                ++t.arrivesAt;
            const float settled = out.right[step - 1];
            while (t.reducedAt < out.right.size() && (t.reducedAt < step || out.right[t.reducedAt] > 0.9f * settled))
                ++t.reducedAt;
            return t;
        };
        const Timing on = timing(true), off = timing(false);
        EXPECT_EQ(off.length, 0);
        ASSERT_GT(on.length, 0);
        EXPECT_EQ(on.arrivesAt, off.arrivesAt);
        EXPECT_EQ(off.reducedAt - on.reducedAt, static_cast<size_t>(on.length));
        EXPECT_LE(on.reducedAt, on.arrivesAt);
    }
}

// ---- Trigger monitor and side-chain filter ---------------------------------------------------

// The monitor plays the side-chain signal as it is, only as late as the effect's whole output.
TEST(Compressor, TriggerMonitorOutputsTheSidechainSignalWithoutGainOrLookahead)
{
    auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
    // Heavy compression, +12 dB output gain and the longest lookahead: none of it is heard.
    dsp->SetParameter(CFx200Dsp::kThreshold, 0.0f, 0);
    dsp->SetParameter(CFx200Dsp::kRatio, 1.0f, 0);
    dsp->SetParameter(CFx200Dsp::kOutputGain, OutGainValue(12.0f), 0);
    dsp->SetParameter(CFx200Dsp::kAttack, 1.0f, 0);
    EXPECT_FALSE(dsp->IsTriggerMonitorOn());
    EXPECT_EQ(dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0), 1.0f);
    EXPECT_TRUE(dsp->IsTriggerMonitorOn());

    const StereoBuffer in = StereoNoise(24000, 5, 1.5f);
    const StereoBuffer out = RunSignal(*dsp, in, kBlock);
    auto clip = [](float x) { return x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x; };
    const size_t delay = static_cast<size_t>(dsp->GetWetDelay());
    EXPECT_EQ(delay, 363u);
    for (size_t i = 12000; i < in.left.size(); ++i)
    {
        // Within the settled common smoothers' few float steps of 1.
        ASSERT_NEAR(out.left[i], clip(in.left[i - delay]), 1e-5f) << i;
        ASSERT_NEAR(out.right[i], clip(in.right[i - delay]), 1e-5f) << i;
    }

    // Off again: the compressed, delayed path returns.
    EXPECT_EQ(dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 0.0f, 0), 0.0f);
    EXPECT_FALSE(dsp->IsTriggerMonitorOn());
    const ChannelGains g = SteadyGainDb(*dsp, 0.7, 0.7);
    EXPECT_LT(g.left, -10.0) << "a 0.7 tone 34 dB over a -40 dB threshold at oo:1";
}

TEST(Compressor, SidechainFilterTypesShapeTheDetectorSignal)
{
    const float fs = 48000.0f, f0 = 1000.0f, q = 4.0f;
    // Long enough for every response here to die away.
    constexpr size_t kLength = 4096;
    constexpr double kZero = 1e-3;  // -60 dB
    auto response = [](float rate, bool sidechain, int type, float freq, float quality)
    {
        auto dsp = MakeEffect<CFx200Dsp>(rate);
        dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0);
        dsp->SetParameter(CFx200Dsp::kSidechain, sidechain ? 1.0f : 0.0f, 0);
        dsp->SetParameter(CFx200Dsp::kSidechainType, StepToValue(type, 4, 0), 0);
        dsp->SetParameter(CFx200Dsp::kSidechainFreq, FreqValue(freq), 0);
        dsp->SetParameter(CFx200Dsp::kSidechainQ, QValue(quality), 0);
        const size_t settle = static_cast<size_t>(rate / 4);
        // The monitor is as late as the effect's whole output.
        const size_t delay = static_cast<size_t>(dsp->GetWetDelay());
        const StereoBuffer out = RunSignal(
            *dsp, settle + delay + kLength,
            [settle](size_t i, float& l, float& r) { l = r = i == settle ? 1.0f : 0.0f; }, kBlock);
        return std::vector<float>(out.left.begin() + static_cast<std::ptrdiff_t>(settle + delay), out.left.end());
    };
    // Half-power bandwidth of a resonance at f0 found by bisection on either side.
    auto bandwidth = [fs, f0](const std::vector<float>& h, bool peak)
    {
        auto edge = [&](double lo, double hi)
        {
            for (int it = 0; it < 40; ++it)
            {
                const double mid = 0.5 * (lo + hi);
                const bool inside = (Magnitude(h, mid, fs) > std::sqrt(0.5)) == peak;
                (inside == (mid > f0) ? lo : hi) = mid;
            }
            return 0.5 * (lo + hi);
        };
        return edge(f0, 4.0 * f0) - edge(f0 / 4.0, f0);
    };
    const double kCorner = Db(std::sqrt(0.5));
    {
        SCOPED_TRACE("low-pass");
        const auto h = response(fs, true, 0, f0, q);
        EXPECT_NEAR(Db(Magnitude(h, 0.0, fs)), 0.0, 0.01);
        EXPECT_NEAR(Db(Magnitude(h, f0, fs)), kCorner, 0.01);
        EXPECT_LT(Magnitude(h, fs / 2, fs), kZero);
    }
    {
        SCOPED_TRACE("band-pass");
        const auto h = response(fs, true, 1, f0, q);
        EXPECT_NEAR(Db(Magnitude(h, f0, fs)), 0.0, 0.01);
        EXPECT_LT(Magnitude(h, 0.0, fs), kZero);
        EXPECT_LT(Magnitude(h, fs / 2, fs), kZero);
        EXPECT_NEAR(bandwidth(h, true), f0 / q, 0.02 * f0 / q) << "Q is centre over bandwidth";
    }
    {
        SCOPED_TRACE("high-pass");
        const auto h = response(fs, true, 2, f0, q);
        EXPECT_LT(Magnitude(h, 0.0, fs), kZero);
        EXPECT_NEAR(Db(Magnitude(h, f0, fs)), kCorner, 0.01);
        EXPECT_NEAR(Db(Magnitude(h, fs / 2, fs)), 0.0, 0.01);
    }
    {
        SCOPED_TRACE("band-reject");
        const auto h = response(fs, true, 3, f0, q);
        EXPECT_LT(Magnitude(h, f0, fs), kZero);
        EXPECT_NEAR(Db(Magnitude(h, 0.0, fs)), 0.0, 0.01);
        EXPECT_NEAR(Db(Magnitude(h, fs / 2, fs)), 0.0, 0.01);
        EXPECT_NEAR(bandwidth(h, false), f0 / q, 0.02 * f0 / q);
    }
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE("side-chain off passes the signal, type " + std::to_string(type));
        const auto h = response(fs, false, type, 300.0f, 10.0f);
        EXPECT_NEAR(h[0], 1.0f, 1e-5f);
        for (size_t n = 1; n < h.size(); ++n)
            ASSERT_EQ(h[n], 0.0f) << n;
    }
}

// With the trigger monitor on, Dry/Wet below 100 % adds the side-chain signal to the dry signal.
// The two meet in step, so their sum makes no comb of notches: nowhere from 50 Hz up does it fall
// more than 6 dB below the louder of its two halves (a side-chain filter's own phase against the
// dry signal costs at most a little over 1 dB, near the high- and low-pass corners).
TEST(Compressor, TriggerMonitorMeetsTheDryPathInStep)
{
    const float fs = 48000.0f;
    const struct
    {
        bool sidechain;
        int type;
    } cases[] = {{false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("side-chain " + std::string(c.sidechain ? "on" : "off") + ", type " + std::to_string(c.type));
        auto impulseResponse = [&c, fs](float dryWet)
        {
            auto dsp = MakeEffect<CFx200Dsp>(fs);
            dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0);
            dsp->SetParameter(CFx200Dsp::kSidechain, c.sidechain ? 1.0f : 0.0f, 0);
            dsp->SetParameter(CFx200Dsp::kSidechainType, StepToValue(c.type, 4, 0), 0);
            dsp->SetParameter(CFx200Dsp::kSidechainFreq, FreqValue(1000.0f), 0);
            dsp->SetParameter(CFx200Dsp::kSidechainQ, QValue(1.0f), 0);
            dsp->SetParameter(kParamDryWet, dryWet, 0);
            return spectrum::ImpulseResponse(*dsp, static_cast<size_t>(fs / 2), 0.5f, 0.5f, 8192).left;
        };
        const std::vector<float> mixed = impulseResponse(0.5f), monitor = impulseResponse(1.0f);
        double worst = 0.0, where = 0.0;
        for (double f = 50.0; f <= 20000.0; f += 10.0)
        {
            const double louder = 0.5 * std::max(1.0, Magnitude(monitor, f, fs, 0.5));
            const double depth = Db(Magnitude(mixed, f, fs, 0.5) / louder);
            if (depth < worst)
            {
                worst = depth;
                where = f;
            }
        }
        EXPECT_GE(worst, -6.0) << "a notch at " << where << " Hz";
    }
}

// What the monitor plays after a clear, or after a rate change moved its delay, is only what came
// in since: nothing of the noise before it, in silence.
TEST(Compressor, TriggerMonitorPlaysNothingOfWhatCameBeforeAClearOrARateChange)
{
    for (bool rateChange : {false, true})
    {
        SCOPED_TRACE(rateChange ? "rate change" : "clear");
        auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
        dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0);
        RunSignal(*dsp, StereoNoise(24000, 3), kBlock);
        if (rateChange)
            dsp->SetSampleRate(96000.0f);
        else
            dsp->ClearState();
        const StereoBuffer out = RunSignal(*dsp, StereoBuffer(4800), kBlock);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_EQ(out.left[i], 0.0f) << i;
            ASSERT_EQ(out.right[i], 0.0f) << i;
        }
    }
}

TEST(Compressor, SidechainCornersAboveNyquistStayStableAtLowRates)
{
    const float fs = 8000.0f;
    for (int type = 0; type < 4; ++type)
        for (float freq : {3000.0f, 4000.0f, 6000.0f, 12000.0f})
        {
            SCOPED_TRACE("type " + std::to_string(type) + " at " + std::to_string(freq) + " Hz");
            auto dsp = MakeEffect<CFx200Dsp>(fs);
            dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0);
            dsp->SetParameter(CFx200Dsp::kSidechain, 1.0f, 0);
            dsp->SetParameter(CFx200Dsp::kSidechainType, StepToValue(type, 4, 0), 0);
            dsp->SetParameter(CFx200Dsp::kSidechainFreq, FreqValue(freq), 0);
            const StereoBuffer out = RunSignal(
                *dsp, 8000 + 8192, [](size_t i, float& l, float& r) { l = r = i == 8000 ? 1.0f : 0.0f; }, kBlock);
            const std::vector<float> h(out.left.begin() + 8000, out.left.end());
            double tail = 0.0;
            for (size_t n = 0; n < h.size(); ++n)
            {
                ASSERT_TRUE(std::isfinite(h[n])) << n;
                if (n >= 4096)
                    tail = std::max(tail, static_cast<double>(std::fabs(h[n])));
            }
            EXPECT_LT(tail, 1e-6) << "the response dies away";
            if (type == 0)
            {
                EXPECT_NEAR(Db(Magnitude(h, 0.0, fs)), 0.0, 0.01) << "the low-pass still passes DC";
            }
            if (type == 2)
            {
                EXPECT_NEAR(Db(Magnitude(h, fs / 2, fs)), 0.0, 0.01) << "the high-pass still passes Nyquist";
            }
        }
}

// With the trigger monitor on the side-chain signal is what is heard, so its filter must come to
// rest once the input stops. A flush step coarser than the filter's decay per sample would hold
// an offset instead: near DC a band-pass or band-reject at 20 Hz and Q 10 gives back all but
// 4e-7 of its state each sample at 192 kHz, and so holds any rounding of the step two million
// times over. Every kind at its lowest corner at both ends of Q, at the default corner and Q and
// at its highest corner, at 44.1, 48 and 192 kHz: after half a second of noise and three seconds
// of silence, the last quarter second stays below -120 dBFS.
TEST(Compressor, MonitoredSidechainFallsSilentAfterTheInputStops)
{
    const struct
    {
        float freq, q;
    } corners[] = {{20.0f, 10.0f}, {20.0f, 0.5f}, {100.0f, 5.0f}, {12000.0f, 10.0f}};
    for (float fs : {44100.0f, 48000.0f, 192000.0f})
        for (int type = 0; type < 4; ++type)
            for (const auto& c : corners)
            {
                auto dsp = MakeEffect<CFx200Dsp>(fs);
                dsp->SetParameter(CFx200Dsp::kTriggerMonitor, 1.0f, 0);
                dsp->SetParameter(CFx200Dsp::kSidechain, 1.0f, 0);
                dsp->SetParameter(CFx200Dsp::kSidechainType, StepToValue(type, 4, 0), 0);
                dsp->SetParameter(CFx200Dsp::kSidechainFreq, FreqValue(c.freq), 0);
                dsp->SetParameter(CFx200Dsp::kSidechainQ, QValue(c.q), 0);
                const size_t burst = static_cast<size_t>(fs / 2), measured = burst / 2;
                StereoBuffer in = StereoNoise(burst + static_cast<size_t>(fs * 3.0f), 9);
                std::fill(in.left.begin() + static_cast<std::ptrdiff_t>(burst), in.left.end(), 0.0f);
                std::fill(in.right.begin() + static_cast<std::ptrdiff_t>(burst), in.right.end(), 0.0f);
                const StereoBuffer out = RunSignal(*dsp, in, kBlock);
                float peak = 0.0f;
                for (size_t i = out.left.size() - measured; i < out.left.size(); ++i)
                    peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
                EXPECT_LT(peak, 1e-6f) << "type " << type << " at " << c.freq << " Hz, Q " << c.q << ", " << fs
                                       << " Hz: " << Db(peak) << " dBFS";
            }
}

// ---- Processing contract details -------------------------------------------------------------

// Values a host could never send, straight to the ZMod slots and the first sixteen own
// parameters: the output stays finite; a NaN is refused, so the Compressor sounds on exactly as
// one that never heard it (a NaN that reached the Output Gain would silence it, and silence is
// finite too).
TEST(Compressor, HostileParameterValuesLeaveTheOutputFinite)
{
    const StereoBuffer in = StereoNoise(24000, 1);
    auto untouched = MakeEffect<CFx200Dsp>(48000.0f);
    const StereoBuffer reference = RunSignal(*untouched, in, kBlock);
    ASSERT_GT(RmsOver(reference.left, 12000, 24000), 0.1) << "the defaults sound";
    const float values[] = {
        std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f, std::numeric_limits<float>::infinity()};
    for (float v : values)
    {
        auto dsp = MakeEffect<CFx200Dsp>(48000.0f);
        for (int i = ZModSourceParam(0); i < kFirstEffectParam + 16; ++i)
            dsp->SetParameter(i, v, 0);
        const StereoBuffer out = RunSignal(*dsp, in, kBlock);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << v << " at " << i;
        if (std::isnan(v))
        {
            EXPECT_EQ(FirstDifference(out, reference), -1) << "the first frame a refused NaN changed";
        }
    }
}
