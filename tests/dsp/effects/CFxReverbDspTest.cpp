// The four reverbs on their one engine: the parameter tables, the decay time measured by Schroeder
// backward integration against Reverb Time at several rates, the pre-delay in samples, the voicing
// and user equaliser magnitudes at named frequencies, left/right decorrelation, and the hardening
// of the state (damping at its end, lengths at high rates, values before the rate, NaN input).

#include "dsp/effects/CFxReverbDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "effects/EffectResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr double kPi = kPiOf<double>;

struct Variant
{
    const char* name;
    std::unique_ptr<CFxReverbDsp> (*make)(float rate);
};

template <class Dsp>
std::unique_ptr<CFxReverbDsp> Make(float rate)
{
    return MakeEffect<Dsp>(rate);
}

const Variant kVariants[] = {
    {"Reverb-Hall", Make<CFx052Dsp>},
    {"Reverb-Smooth Hall", Make<CFx053Dsp>},
    {"Reverb-Wet Plate", Make<CFx054Dsp>},
    {"Reverb-Dry Plate", Make<CFx055Dsp>},
};

float ReverbTimeValue(float seconds) { return NormalizeRange(seconds, 0.1f, 10.0f); }

// Wet only and undamped, so that the whole band decays at the Reverb Time.
void MakeWetAndUndamped(CR4417FxDsp& dsp)
{
    dsp.SetParameter(kParamDryWet, 1.0f, 0);
    dsp.SetParameter(CFxReverbDsp::kHighDamp, 1.0f, 0);
}

// The response to an impulse of 0.5 on both inputs, after the smoothers settled, in long blocks.
StereoBuffer ImpulseResponseOf(CR4417FxDsp& dsp, size_t frames, float rate)
{
    return spectrum::ImpulseResponse(dsp, static_cast<size_t>(rate / 4), 0.5f, 0.5f, frames, 4096);
}

// T60 from the energy decay curve of both channels (Schroeder backward integration): the
// least-squares slope of the curve between -5 and -25 dB, extrapolated to -60 dB.
double DecayTime(const StereoBuffer& ir, double rate)
{
    const size_t n = ir.left.size();
    std::vector<double> edc(n);
    double energy = 0.0;
    for (size_t i = n; i-- > 0;)
    {
        energy += static_cast<double>(ir.left[i]) * ir.left[i] + static_cast<double>(ir.right[i]) * ir.right[i];
        edc[i] = energy;
    }
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, count = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double db = 10.0 * std::log10(edc[i] / energy);
        if (db > -5.0 || db < -25.0)
            continue;
        const double t = static_cast<double>(i) / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        count += 1.0;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);  // dB per second
    return -60.0 / slope;
}

using spectrum::Db;
using spectrum::Magnitude;

// The impulse response of the effect's equaliser as it stands, run on a copy.
std::vector<float> EqualiserResponse(const CFxReverbDsp& dsp, size_t frames)
{
    ReverbEqualiser eq = dsp.GetEqualiser();
    eq.ClearHistory();
    std::vector<float> y(frames);
    for (size_t i = 0; i < frames; ++i)
        y[i] = eq.Step(i == 0 ? 1.0f : 0.0f);
    return y;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}
}  // namespace

TEST(Reverb, ParameterTables)
{
    using response::ParamTexts;
    const auto reverbTime = [](float normalisedDefault, const char* atDefault) -> ParamTexts
    {
        return {CFxReverbDsp::kReverbTime, "Reverb Time", "s", normalisedDefault, {{0.0f, " 0.100"}, {1.0f, "10.000"}},
            atDefault};
    };
    // Reverb Time and High Damp per variant; the rows after them the four share.
    const std::vector<ParamTexts> own[4] = {
        {reverbTime(2.9f / 9.9f, " 3.000"), response::HighDampRow(33, 9178.0f / 19981.0f, " 9.19k")},
        {reverbTime(2.9f / 9.9f, " 3.000"), response::HighDampRow(33, 14493.0f / 20001.0f, "14.49k", "  0.00")},
        {reverbTime(2.4f / 9.9f, " 2.500"), response::HighDampRow(33, 9198.0f / 20001.0f, " 9.19k", "  0.00")},
        {reverbTime(2.4f / 9.9f, " 2.500"), response::HighDampRow(33, 9198.0f / 20001.0f, " 9.19k", "  0.00")},
    };
    const std::vector<ParamTexts> common = response::Rows({
        {
            {CFxReverbDsp::kPreDelay, "Pre Delay", "ms", 0.3f, {{0.0f, "  0.0"}, {1.0f, "200.0"}}, " 60.0"},
            {CFxReverbDsp::kPreDelayThru, "Pre Delay Thru", "%", 0.2f, {{0.0f, "  0.0"}, {1.0f, "100.0"}}, " 20.0"},
        },
        response::PreEqRows(CFxReverbDsp::kTrim, "Pre EQ Trim", "Pre EQ Low Gain", "Pre EQ High Gain"),
    });
    for (int v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(kVariants[v].name);
        auto dsp = kVariants[v].make(48000.0f);
        response::ExpectParamTable(*dsp, response::Rows({own[v], common}));
        // In between: the ranges map linearly.
        response::ExpectDisplays(
            *dsp, {{CFxReverbDsp::kReverbTime, 0.5f, " 5.050"}, {CFxReverbDsp::kLowGain, 0.25f, "- 7.50"}});

        // Dry/Wet defaults to 20 %; no ZMod slot has a target; the other common parameters are the base's.
        EXPECT_NEAR(dsp->GetParameterDefault(kParamDryWet), 0.2f, 1e-7f);
        EXPECT_EQ(dsp->GetParameterDefault(kParamBypass), 0.0f);
        EXPECT_NEAR(dsp->GetParameterDefault(kParamInputGain), 0.777778f, 1e-6f);
        response::ExpectNames(*dsp,
            {{ZModValueParam(0), ""}, {ZModValueParam(1), ""}, {ZModValueParam(2), ""}, {ZModValueParam(3), ""},
                {kParamDryWetZModValue, "ZMod:Dry/Wet"}});

        // Own values are kept as given.
        EXPECT_EQ(dsp->SetParameter(CFxReverbDsp::kPreDelayThru, 0.3f, 0), 0.3f);
        EXPECT_EQ(dsp->GetParameter(CFxReverbDsp::kPreDelayThru), 0.3f);
    }
}

// Reverb Time sets the feedback of comb k to +/- 0.001^(t_k / T), t_k its 48 kHz length less one
// in seconds, whatever the rate.
TEST(Reverb, FeedbackGainsFollowReverbTime)
{
    const struct
    {
        int variant;
        float seconds;
        float rate;
        float fb[4];
    } rows[] = {
        {0, 3.0f, 48000.0f, {0.76994f, -0.77632f, 0.79258f, -0.79440f}},
        {0, 3.0f, 96000.0f, {0.76994f, -0.77632f, 0.79258f, -0.79440f}},
        {2, 3.0f, 44100.0f, {0.76994f, -0.77632f, 0.79258f, -0.79440f}},
        {0, 10.0f, 48000.0f, {0.9245651f, -0.9268565f, 0.9326367f, -0.9332812f}},
        {0, 0.1f, 48000.0f, {0.0003924f, -0.0005026f, 0.0009359f, -0.0010029f}},
        // The longer combs of the Smooth Hall and the Dry Plate: 0.001^(0.14795834 / 2.5) ...
        {1, 2.5f, 48000.0f, {0.6644312f, -0.6830461f, 0.7099863f, -0.7278636f}},
        {3, 2.5f, 48000.0f, {0.6607695f, -0.6887316f, 0.7041254f, -0.7482556f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(kVariants[row.variant].name) + ", " + std::to_string(row.seconds) + " s at " +
            std::to_string(row.rate));
        auto dsp = kVariants[row.variant].make(row.rate);
        dsp->SetParameter(CFxReverbDsp::kReverbTime, ReverbTimeValue(row.seconds), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(dsp->GetCombFeedback(k), row.fb[k], 1e-5f) << "comb " << k + 1;
    }
}

// The delay lengths scale with the rate (truncated), so the decay time stays; past 192 kHz they
// are held to their rings.
TEST(Reverb, LengthsScaleWithTheRateAndStayInTheirRings)
{
    for (const Variant& variant : kVariants)
    {
        SCOPED_TRACE(variant.name);
        auto at48 = variant.make(48000.0f);
        auto at96 = variant.make(96000.0f);
        auto at192 = variant.make(192000.0f);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(at96->GetCombLength(k), 2 * at48->GetCombLength(k));
            EXPECT_EQ(at192->GetCombLength(k), 4 * at48->GetCombLength(k));
            EXPECT_EQ(at96->GetAllPassLength(k), 2 * at48->GetAllPassLength(k));
            EXPECT_EQ(at192->GetAllPassLength(k), 4 * at48->GetAllPassLength(k));
            for (int side = 0; side < 2; ++side)
            {
                EXPECT_EQ(at96->GetTapLength(k, side), 2 * at48->GetTapLength(k, side));
                EXPECT_LT(at48->GetTapLength(k, side), at48->GetCombLength(k));
            }
        }
    }
    // At 44.1 kHz the Hall's comb 1 is truncate(0.91875 x 5451).
    auto hall = MakeEffect<CFx052Dsp>(44100.0f);
    EXPECT_EQ(hall->GetCombLength(0), 5008);

    // Past 192 kHz the longest lengths meet their rings and are held there; the output stays finite.
    for (float rate : {384000.0f, 768000.0f})
    {
        auto dry = MakeEffect<CFx055Dsp>(rate);
        dry->SetParameter(CFxReverbDsp::kPreDelay, 1.0f, 0);
        EXPECT_EQ(dry->GetCombLength(0), 32767) << rate;
        EXPECT_EQ(dry->GetAllPassLength(3), 16383) << rate;
        EXPECT_EQ(dry->GetPreDelayLength(), 65535) << rate;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_LE(dry->GetCombLength(k), 32767);
            EXPECT_LE(dry->GetAllPassLength(k), 16383);
            EXPECT_GT(dry->GetCombDamping(k), 0.0f);
            EXPECT_LE(dry->GetCombDamping(k), dry->GetCombDamping(0));
        }
        const StereoBuffer ir = ImpulseResponseOf(*dry, 65536, rate);
        float peak = 0.0f;
        for (size_t i = 0; i < ir.left.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(ir.left[i]) && std::isfinite(ir.right[i])) << i;
            peak = std::fmax(peak, std::fabs(ir.left[i]));
        }
        EXPECT_GT(peak, 0.0f) << rate;
    }
}

// The decay time measured from the output follows Reverb Time in every variant and at every rate.
// The combs decay at Reverb Time; the diffusers before them and the output all-passes after them
// ring on their own, with T60 = 60 dB / (-20 log10 |gain|) x length: up to 0.74 s in the Hall and
// the Wet Plate (1824 samples at 0.7), 0.57 s in the Smooth Hall (2603 at 0.517) and 1.67 s in the
// Dry Plate (2880 at 0.78). At 3 and 10 s the combs set the decay; at 0.5 s that ring outlasts
// them and the output decays more slowly than Reverb Time, never faster, and never past the two
// together.
TEST(Reverb, DecayTimeMatchesReverbTimeAtEveryRate)
{
    const double diffuserRing[4] = {0.74, 0.57, 0.74, 1.67};
    for (int v = 0; v < 4; ++v)
        for (float seconds : {0.5f, 3.0f, 10.0f})
        {
            double measured[3];
            const float rates[] = {44100.0f, 48000.0f, 96000.0f};
            for (int r = 0; r < 3; ++r)
            {
                SCOPED_TRACE(std::string(kVariants[v].name) + ", " + std::to_string(seconds) + " s at " +
                    std::to_string(rates[r]));
                auto dsp = kVariants[v].make(rates[r]);
                MakeWetAndUndamped(*dsp);
                dsp->SetParameter(CFxReverbDsp::kReverbTime, ReverbTimeValue(seconds), 0);
                // Long enough that the energy left past its end (-51 dB) cannot bend the curve at -25 dB.
                const double longest = std::fmax(seconds, diffuserRing[v]);
                const size_t frames = static_cast<size_t>(rates[r] * (0.85 * longest + 0.3));
                measured[r] = DecayTime(ImpulseResponseOf(*dsp, frames, rates[r]), rates[r]);
                if (seconds >= 3.0f)
                {
                    EXPECT_NEAR(measured[r], seconds, 0.15 * seconds);
                }
                else
                {
                    EXPECT_GT(measured[r], 0.85 * seconds);
                    EXPECT_LT(measured[r], seconds + diffuserRing[v]);
                }
            }
            EXPECT_NEAR(measured[2], measured[0], 0.05 * measured[0])
                << kVariants[v].name << ", " << seconds << " s: 96 kHz against 44.1 kHz";
        }
}

// The two outputs read different taps through different all-passes: their tails are unlike.
TEST(Reverb, LeftAndRightTailsAreDecorrelated)
{
    for (const Variant& variant : kVariants)
    {
        auto dsp = variant.make(48000.0f);
        dsp->SetParameter(kParamDryWet, 1.0f, 0);
        const StereoBuffer ir = ImpulseResponseOf(*dsp, 48000, 48000.0f);
        EXPECT_LT(std::fabs(Correlation(ir.left, ir.right, 2400, 48000)), 0.5) << variant.name;
    }
}

// The pre-delay line delays by truncate(rate x ms / 1000 + 1) samples: with Pre Delay Thru 100 %
// the output is the undelayed response plus the same response that many samples later.
TEST(Reverb, PreDelayIsExactInSamples)
{
    const struct
    {
        float rate;
        float value;  // normalised Pre Delay
        int32_t samples;
    } rows[] = {
        {48000.0f, 0.0f, 1},        // 0 ms: one sample
        {48000.0f, 0.1234f, 1185},  // 24.68 ms
        {44100.0f, 0.1234f, 1089},
        {96000.0f, 0.1234f, 2370},
        {48000.0f, 1.0f, 9601},  // 200 ms
        {192000.0f, 1.0f, 38401},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.value));
        auto thru = MakeEffect<CFx054Dsp>(row.rate);
        auto delayedOnly = MakeEffect<CFx054Dsp>(row.rate);
        for (CFxReverbDsp* d : {thru.get(), delayedOnly.get()})
        {
            MakeWetAndUndamped(*d);
            d->SetParameter(CFxReverbDsp::kReverbTime, ReverbTimeValue(0.5f), 0);
            d->SetParameter(CFxReverbDsp::kPreDelay, row.value, 0);
        }
        thru->SetParameter(CFxReverbDsp::kPreDelayThru, 1.0f, 0);
        delayedOnly->SetParameter(CFxReverbDsp::kPreDelayThru, 0.0f, 0);
        EXPECT_EQ(thru->GetPreDelayLength(), row.samples);

        const size_t n = static_cast<size_t>(row.samples) + 8192;
        const StereoBuffer a = ImpulseResponseOf(*thru, n, row.rate);
        const StereoBuffer b = ImpulseResponseOf(*delayedOnly, n, row.rate);
        // g := a - b is the response without the pre-delay; b must be g, row.samples later.
        // (The first frame carries the settled bypass smoother's remnant of the raw input, some
        // 1e-8, in both runs; the onsets look past it.)
        size_t onset = n, onsetG = n;
        float worst = 0.0f, peak = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            const float g =
                i >= static_cast<size_t>(row.samples) ? a.left[i - row.samples] - b.left[i - row.samples] : 0.0f;
            worst = std::fmax(worst, std::fabs(b.left[i] - g));
            peak = std::fmax(peak, std::fabs(b.left[i]));
            if (onset == n && std::fabs(b.left[i]) > 1e-6f)
                onset = i;
            if (onsetG == n && std::fabs(a.left[i] - b.left[i]) > 1e-6f)
                onsetG = i;
        }
        EXPECT_GT(peak, 0.01f);
        EXPECT_LT(worst, 1e-6f);
        EXPECT_EQ(onset, onsetG + static_cast<size_t>(row.samples));
    }
}

// The voicing sections as the tables give them, and the user's shelves and trim on top, measured
// from the equaliser's impulse response at named frequencies (48 kHz).
TEST(Reverb, EqualiserMagnitudesAtNamedFrequencies)
{
    const struct
    {
        int variant;
        int param;  // -1: defaults
        float value;
        double f, expectedDb, tolerance;
    } rows[] = {
        // Hall: peak +5 dB at 100.02 Hz, high shelf -3 dB above 4 kHz.
        {0, -1, 0.0f, 100.02, 5.0, 0.02},
        {0, -1, 0.0f, 20000.0, -3.0, 0.05},
        {0, -1, 0.0f, 2.0, 0.0, 0.02},
        // Smooth Hall: high shelf -8 dB above 5 kHz, nothing below.
        {1, -1, 0.0f, 50.0, 0.0, 0.02},
        {1, -1, 0.0f, 22000.0, -8.0, 0.05},
        // Wet Plate: low shelf +3 dB below 500 Hz.
        {2, -1, 0.0f, 20.0, 3.0, 0.02},
        {2, -1, 0.0f, 15000.0, 0.0, 0.02},
        // Dry Plate: peak +6 dB at 100 Hz, flat elsewhere.
        {3, -1, 0.0f, 100.0, 6.0, 0.02},
        {3, -1, 0.0f, 5000.0, 0.0, 0.02},
        {3, -1, 0.0f, 2.0, 0.0, 0.02},
        // The user's shelves: +15 dB below 500 Hz, -15 dB above 1500 Hz, -7.5 dB.
        {3, 37, 1.0f, 10.0, 15.0, 0.05},
        {3, 37, 1.0f, 20000.0, 0.0, 0.05},
        {3, 38, 0.0f, 23000.0, -15.0, 0.1},
        {3, 38, 0.0f, 5.0, 0.0, 0.05},
        {2, 38, 0.25f, 23000.0, -7.5, 0.1},
        {2, 38, 0.25f, 20.0, 3.0, 0.05},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(kVariants[row.variant].name) + " at " + std::to_string(row.f) + " Hz, param " +
            std::to_string(row.param));
        auto dsp = kVariants[row.variant].make(48000.0f);
        if (row.param >= 0)
            dsp->SetParameter(row.param, row.value, 0);
        const std::vector<float> y = EqualiserResponse(*dsp, 96000);
        EXPECT_NEAR(Db(Magnitude(y, row.f, 48000.0)), row.expectedDb, row.tolerance);
    }

    // The peak stays at its frequency at other rates.
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        auto dsp = MakeEffect<CFx055Dsp>(rate);
        EXPECT_NEAR(Db(Magnitude(EqualiserResponse(*dsp, static_cast<size_t>(rate)), 100.0, rate)), 6.0, 0.02) << rate;
    }
}

// The Hall and the Wet Plate share every length and gain and differ only in their voicing: their
// outputs differ by exactly the ratio of their equalisers. Pre EQ Trim scales the whole wet output.
TEST(Reverb, VoicingAndTrimReachTheOutput)
{
    auto hall = Make<CFx052Dsp>(48000.0f);
    auto wet = Make<CFx054Dsp>(48000.0f);
    auto trimmed = Make<CFx054Dsp>(48000.0f);
    for (CFxReverbDsp* d : {hall.get(), wet.get(), trimmed.get()})
    {
        MakeWetAndUndamped(*d);
        d->SetParameter(CFxReverbDsp::kReverbTime, ReverbTimeValue(0.3f), 0);
    }
    trimmed->SetParameter(CFxReverbDsp::kTrim, 0.0f, 0);  // -24 dB
    const std::vector<float> eqHall = EqualiserResponse(*hall, 48000);
    const std::vector<float> eqWet = EqualiserResponse(*wet, 48000);
    const StereoBuffer irHall = ImpulseResponseOf(*hall, 48000, 48000.0f);
    const StereoBuffer irWet = ImpulseResponseOf(*wet, 48000, 48000.0f);
    const StereoBuffer irTrimmed = ImpulseResponseOf(*trimmed, 48000, 48000.0f);
    for (double f : {100.0, 440.0, 2500.0, 12000.0})
    {
        const double expected = Db(Magnitude(eqHall, f, 48000.0) / Magnitude(eqWet, f, 48000.0));
        const double measured = Db(Magnitude(irHall.right, f, 48000.0) / Magnitude(irWet.right, f, 48000.0));
        EXPECT_NEAR(measured, expected, 0.05) << f << " Hz";
    }
    double ratio = 0.0, energy = 0.0;
    for (size_t i = 0; i < irWet.left.size(); ++i)
    {
        ratio += static_cast<double>(irTrimmed.left[i]) * irWet.left[i];
        energy += static_cast<double>(irWet.left[i]) * irWet.left[i];
    }
    EXPECT_NEAR(Db(ratio / energy), -24.0, 0.01);
}

// High Damp at its lowest end while the tail rings: the damping coefficient stays below 1, so
// comb 1's state keeps decaying instead of holding its value as a DC offset (with a coefficient of
// exactly 1 the output holds 0.004 to 0.4 here), and the state's anti-denormal step is fine enough
// not to stop a slow decay short of zero (the common bias would leave up to 4e-6).
TEST(Reverb, HighDampAtItsEndLeavesNoDcOffset)
{
    for (const Variant& variant : kVariants)
        for (float rate : {44100.0f, 192000.0f})
        {
            SCOPED_TRACE(std::string(variant.name) + " at " + std::to_string(rate));
            auto dsp = variant.make(rate);
            dsp->SetParameter(kParamDryWet, 1.0f, 0);
            dsp->SetParameter(CFxReverbDsp::kReverbTime, ReverbTimeValue(0.5f), 0);
            // A loud low note to fill the combs, then High Damp to its end while they ring.
            const size_t block = 1024;
            StereoBuffer in(block), out(block);
            for (size_t done = 0; done < static_cast<size_t>(rate) / 2; done += block)
            {
                for (size_t i = 0; i < block; ++i)
                    in.left[i] = in.right[i] = 0.8f * std::sin(2.0 * kPi * 60.0 * (done + i) / rate);
                ProcessStereoBlock(*dsp, in, out);
            }
            dsp->SetParameter(CFxReverbDsp::kHighDamp, 0.0f, 0);
            EXPECT_LT(dsp->GetCombDamping(0), 1.0f);
            in = StereoBuffer(block);
            float last = 0.0f;
            for (size_t done = 0; done < 5 * static_cast<size_t>(rate); done += block)
            {
                ProcessStereoBlock(*dsp, in, out);
                if (done >= 4 * static_cast<size_t>(rate) + static_cast<size_t>(rate) / 2)
                    for (size_t i = 0; i < block; ++i)
                        last = std::fmax(last, std::fmax(std::fabs(out.left[i]), std::fabs(out.right[i])));
            }
            // 4.5 s after the input stopped.
            EXPECT_LT(last, 1e-7f);
        }
}

// Before the rate arrives the lengths are zero: setting High Damp then must not divide by them,
// and processing in that state stays finite; the rate then brings the damping.
TEST(Reverb, ValuesSetBeforeTheRateStayFinite)
{
    CFx053Dsp dsp(nullptr, 4);
    dsp.Reinitialise();
    dsp.ClearState();
    for (int i = 0; i < 64; ++i)
        dsp.SetParameter(i, dsp.GetParameterDefault(i), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::isfinite(dsp.GetCombDamping(k))) << k;
    StereoBuffer in(512, 0.5f), out(512);
    for (int b = 0; b < 20; ++b)
    {
        ProcessStereoBlock(dsp, in, out);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << b << " " << i;
    }
    dsp.SetSampleRate(48000.0f);
    const float d1 = static_cast<float>(std::exp(-2.0 * kPi * 14493.0 / 48000.0));
    EXPECT_NEAR(dsp.GetCombDamping(0), d1, 1e-4f);
    EXPECT_NEAR(dsp.GetCombDamping(3), d1 * 5519.0f / 7103.0f, 1e-4f);
}
