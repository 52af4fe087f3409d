// Multi Band Limiter: its parameter table, the Gain Adjust ZMod target, the offsets' default above
// their range, the band-pass centres measured from the impulse response against textbook
// band-passes, and the steady-state band gains at pinned settings.

#include "dsp/effects/CFx091Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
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

float ThresholdValue(float db) { return NormalizeRange(db, -40.0f, 0.0f); }
float OffsetValue(float db) { return NormalizeRange(db, -40.0f, 0.0f); }
float GainAdjustValue(float db) { return NormalizeRange(db, -39.0f, 24.0f); }

std::function<void(size_t, float&, float&)> Sine(double hz, double amplitude, double rate)
{
    return [=](size_t i, float& l, float& r)
    { l = r = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate)); };
}
}  // namespace

TEST(MultiBandLimiter, ParameterTable)
{
    auto dsp = MakeEffect<CFx091Dsp>(48000.0f);
    ExpectParamTexts(*dsp,
        {
            {CFx091Dsp::kRatio, "Ratio", "", 0.190840f, {{0.190840f, "3.500:1"}, {0.0f, "1.000:1"}, {1.0f, "oo  :1"}}},
            {CFx091Dsp::kThreshold, "Threshold", "dB", 0.375f, {{0.375f, "-25.00"}, {1.0f, "  0.00"}}},
            {CFx091Dsp::kAttack, "Attack", "ms", 0.002501f, {{0.002501f, "1.350"}, {1.0f, "500.0"}}},
            {CFx091Dsp::kRelease, "Release", "ms", 0.024405f, {{0.024405f, "123.0"}}},
            {CFx091Dsp::kLowOffset, "Low Offset", "dB", 3.5f, {{0.0f, "-40.00"}}},
            {CFx091Dsp::kMidOffset, "Mid Offset", "dB", 3.5f, {{1.0f, "  0.00"}}},
            // The default above the range reads as the 0 dB the effect uses for it.
            {CFx091Dsp::kHighOffset, "High Offset", "dB", 3.5f, {{3.5f, "  0.00"}}},
            {CFx091Dsp::kGainAdjust, "Gain Adjust", "dB", 0.698413f,
                {{0.698413f, "+ 5.000"}, {0.0f, "-oo  "}, {1.0f, "+24.000"}}},
        });
    EXPECT_EQ(dsp->GetParameterDefault(CFx091Dsp::kLowOffset), 3.5f);
    response::ExpectUnusedRows(*dsp, CFx091Dsp::kGainAdjust + 1);

    // ZMod slot 0 moves the Gain Adjust; its amount is a depth in decibels.
    EXPECT_EQ(Name(*dsp, ZModValueParam(0)), "ZMod:Gain Adjust");
    EXPECT_EQ(Label(*dsp, ZModAmountParam(0)), "dB");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(0), 0.0f), "-63.000");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(0), 1.0f), "63.000");
    for (int index : {ZModValueParam(1), ZModValueParam(2), ZModValueParam(3)})
        EXPECT_EQ(Name(*dsp, index), "") << index;
}

// The offsets' default (100 dB, normalised 3.5) lies above their range. Whether the plug-in's
// clamped 1.0 or the raw 3.5 reaches the effect, it stores and uses 1.0, an offset of 0 dB: a
// quiet band stays unlimited instead of being pushed 100 dB into the limiter.
TEST(MultiBandLimiter, OffsetDefaultAboveTheRangeActsAsZeroDecibels)
{
    const float rate = 48000.0f;
    auto raw = MakeEffect<CFx091Dsp>(rate);  // pushes the raw defaults
    auto clamped = MakeEffect<CFx091Dsp>(rate);
    for (int index : {CFx091Dsp::kLowOffset, CFx091Dsp::kMidOffset, CFx091Dsp::kHighOffset})
    {
        EXPECT_EQ(raw->SetParameter(index, raw->GetParameterDefault(index), 0), 1.0f) << index;
        EXPECT_EQ(raw->GetParameter(index), 1.0f) << index;
        EXPECT_EQ(clamped->SetParameter(index, 1.0f, 0), 1.0f) << index;
    }

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> signal(48000);
    for (float& x : signal)
        x = noise(rng);
    const auto fromSignal = [&](size_t i, float& l, float& r) { l = r = signal[i]; };
    const StereoBuffer a = RunSignal(*raw, signal.size(), fromSignal);
    const StereoBuffer b = RunSignal(*clamped, signal.size(), fromSignal);
    EXPECT_EQ(FirstDifference(a, b), -1);

    // -40 dB at the mid band's centre: far below the -25 dB threshold, so the band is unlimited.
    RunSignal(*raw, 48000, Sine(1118.0, 0.01, rate));
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT(raw->BandGain(ch, 1), 0.9999f) << ch;
}

// With the threshold at 0 dB every band's gain sits at 1, so the effect is the sum of its three
// band-passes. Their complex response, taken from the impulse response, must match three textbook
// band-passes (Q 0.5, unity gain and zero phase at the centre) centred where K = pi f / fs puts
// them: 140 Hz and 1120 Hz within 3 Hz, the top band at about 7975 Hz at 44.1 kHz, 8104 Hz at
// 48 kHz and 8716 Hz at 96 kHz. A top band at 8960 Hz would miss by 0.03 to 0.15.
TEST(MultiBandLimiter, BandCentresFollowTheUnwarpedBandPass)
{
    struct RateCase
    {
        float rate;
        double topCentre;
    };
    for (const RateCase& rc : {RateCase{44100.0f, 7975.0}, RateCase{48000.0f, 8104.0}, RateCase{96000.0f, 8716.0}})
    {
        SCOPED_TRACE(std::to_string(rc.rate) + " Hz");
        auto dsp = MakeEffect<CFx091Dsp>(rc.rate);
        dsp->SetParameter(CFx091Dsp::kThreshold, ThresholdValue(0.0f), 0);
        dsp->SetParameter(CFx091Dsp::kGainAdjust, GainAdjustValue(0.0f), 0);
        RunSignal(*dsp, static_cast<size_t>(rc.rate) / 2, [](size_t, float& l, float& r) { l = r = 0.0f; });
        for (int ch = 0; ch < 2; ++ch)
            for (int band = 0; band < 3; ++band)
                ASSERT_EQ(dsp->BandGain(ch, band), 1.0f);

        const size_t n = 16384;
        const StereoBuffer h = RunSignal(*dsp, n, [](size_t i, float& l, float& r) { l = r = i == 0 ? 1.0f : 0.0f; });
        EXPECT_EQ(std::memcmp(h.left.data(), h.right.data(), n * sizeof(float)), 0);

        const double centres[3] = {140.0, 1120.0, rc.topCentre};
        const auto bandPass = [&](double f, double centre)
        {
            const std::complex<double> s(0.0, std::tan(kPi * f / rc.rate) / std::tan(kPi * centre / rc.rate));
            return 2.0 * s / (s * s + 2.0 * s + 1.0);
        };
        for (double f :
            {30.0, 60.0, 140.0, 300.0, 700.0, 1120.0, 2000.0, 4000.0, rc.topCentre, 12000.0, 16000.0, 20000.0})
        {
            const std::complex<double> measured = spectrum::At(h.left, f, rc.rate);
            const std::complex<double> expected =
                bandPass(f, centres[0]) + bandPass(f, centres[1]) + bandPass(f, centres[2]);
            EXPECT_LT(std::abs(measured - expected), 0.004)
                << f << " Hz: measured " << measured << ", expected " << expected;
        }
    }
}

// Steady state of a band's gain computer: a band at a steady level E settles at
// slope + threshold (1 - slope) / (E x offset), at most 1. A 1120 Hz sine of amplitude 0.5 holds
// the mid band's level at about 0.5.
TEST(MultiBandLimiter, SteadyBandGainsAtPinnedSettings)
{
    struct Case
    {
        const char* name;
        float ratio;  // normalised
        float thresholdDb, offsetDb;
        float expected;
    };
    const Case cases[] = {
        {"defaults 3.5:1 at -25 dB", 0.190840f, -25.0f, 0.0f, 0.366f},
        {"ratio 1:1 leaves the band alone", 0.0f, -25.0f, 0.0f, 1.0f},
        {"infinite ratio holds the band at the threshold", 1.0f, -25.0f, 0.0f, 0.05623f / 0.5f},
        {"an offset of -40 dB keeps the detector below the threshold", 0.190840f, -25.0f, -40.0f, 1.0f},
        {"an offset of -20 dB keeps the detector just below -25 dB", 0.190840f, -25.0f, -20.0f, 1.0f},
        {"an offset of -20 dB against -40 dB", 0.190840f, -40.0f, -20.0f, 0.4286f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto dsp = MakeEffect<CFx091Dsp>(48000.0f);
        dsp->SetParameter(CFx091Dsp::kRatio, c.ratio, 0);
        dsp->SetParameter(CFx091Dsp::kThreshold, ThresholdValue(c.thresholdDb), 0);
        dsp->SetParameter(CFx091Dsp::kMidOffset, OffsetValue(c.offsetDb), 0);
        const auto sine = Sine(1120.0, 0.5, 48000.0);
        RunSignal(*dsp, 48000, sine);
        // The level is what the detector sees: the band behind its offset.
        const float seen = 0.5f * std::pow(10.0f, c.offsetDb / 20.0f);
        EXPECT_NEAR(dsp->BandLevel(0, 1), seen, 0.006f * seen);
        // Across the ripple of the held peak: read the gain at many points of a few periods.
        StereoBuffer in(7), out(7);
        for (size_t block = 0; block < 60; ++block)
        {
            for (size_t i = 0; i < 7; ++i)
                sine(48000 + block * 7 + i, in.left[i], in.right[i]);
            dsp->ProcessReplacing(in.Channels(), out.Channels(), 7);
            dsp->ResetEventQueue();
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR(dsp->BandGain(ch, 1), c.expected, 0.003f) << "channel " << ch << ", block " << block;
        }
    }
}

// ZMod slot 0 moves the Gain Adjust in decibels: an amount of +6 dB at full value doubles the
// output, at zero value halves it, and a depth past the bottom of the range silences it.
TEST(MultiBandLimiter, ZModMovesTheGainAdjust)
{
    const float rate = 48000.0f;
    const auto sine = Sine(1000.0, 0.1, rate);
    auto measure = [&](float amount, float value)
    {
        auto dsp = MakeEffect<CFx091Dsp>(rate);
        dsp->SetParameter(CFx091Dsp::kThreshold, ThresholdValue(0.0f), 0);
        dsp->SetParameter(CFx091Dsp::kGainAdjust, GainAdjustValue(0.0f), 0);
        dsp->SetParameter(ZModAmountParam(0), amount, 0);
        dsp->SetParameter(ZModValueParam(0), value, 0);
        dsp->SetParameter(ZModSourceParam(0), amount == 0.5f ? 0.0f : 1.0f / 12.0f, 0);  // source Off or Gate 1
        const StereoBuffer out = RunSignal(*dsp, 24000, sine);
        return RmsOver(out.left, 14400, 24000);
    };
    const double off = measure(0.5f, 0.5f);
    ASSERT_GT(off, 0.01);
    const float sixDb = NormalizeRange(6.0f, -63.0f, 63.0f);
    EXPECT_NEAR(measure(sixDb, 1.0f) / off, std::pow(10.0, 6.0 / 20.0), 0.002);
    EXPECT_NEAR(measure(sixDb, 0.0f) / off, std::pow(10.0, -6.0 / 20.0), 0.002);
    EXPECT_LT(measure(1.0f, 0.0f), 1e-6);
}
