// Talking Modulator: the parameter table; the formant peaks of the three voices and of their
// blend, measured from the impulse response; formant shift and resonance; the LFO period against
// the rate its texts announce, free and synchronised; ZMod slot 0 as the position and slot 1 as
// the rate; the coefficient clamp and a clean state at the ends of the ranges and in silence.

#include "dsp/effects/CFx013Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/common/DspMath.h"
#include "effects/ModulationMeasure.h"
#include "FrequencyResponse.h"
#include "dsp/EffectParams.h"

using modmeasure::Display;
using modmeasure::Label;

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kImpulse = 0.01f;  // small enough that no band-pass state reaches its clamp

float VowelValue(int vowel) { return NormalizeRange(static_cast<float>(vowel), 0.0f, 4.0f); }
float LfoKnobValue(float knob) { return NormalizeRange(knob, 1.0f, 230.0f); }
float TempoValue(float bpm) { return NormalizeRange(bpm, 19.0f, 400.0f); }
enum Vowel
{
    kA = 0,
    kI = 1,
    kU = 2,
    kE = 3,
    kO = 4
};

// Wet only, the position from the Manual Voice Control (ZMod slot 0 Off).
std::unique_ptr<CFx013Dsp> MakeWetEffect(float rate = kRate)
{
    auto dsp = MakeEffect<CFx013Dsp>(rate);
    dsp->SetParameter(ZModSourceParam(0), 0.0f, 0);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    return dsp;
}

std::vector<float> ImpulseResponseOf(CFx013Dsp& dsp, size_t length = 8192)
{
    const StereoBuffer ir = spectrum::ImpulseResponse(dsp, static_cast<size_t>(kRate / 2), kImpulse, kImpulse, length);
    EXPECT_EQ(ir.left, ir.right);
    return ir.left;
}

// |sum h[n] e^(-j w n)| / the impulse.
double Magnitude(const std::vector<float>& h, double hz) { return spectrum::Magnitude(h, hz, kRate, kImpulse); }

// The frequency of the largest magnitude between lo and hi: a search in 200 steps, then in 200
// finer ones around the best.
double PeakBetween(const std::vector<float>& h, double lo, double hi)
{
    double at = lo;
    for (double step = (hi - lo) / 200.0, from = lo, to = hi; step > (hi - lo) / 50000.0; step /= 100.0)
    {
        double best = 0.0;
        for (double f = from; f <= to; f += step)
        {
            const double m = Magnitude(h, f);
            if (m > best)
            {
                best = m;
                at = f;
            }
        }
        from = at - step;
        to = at + step;
    }
    EXPECT_GT(at, lo + (hi - lo) * 0.01) << "no peak inside " << lo << " .. " << hi;
    EXPECT_LT(at, hi - (hi - lo) * 0.01) << "no peak inside " << lo << " .. " << hi;
    return at;
}

// A band-pass of bandwidth factor B peaks at fs / pi x asin(f / 2) for its coefficient f, which
// the bandwidth factor sets a little below the formant (about 1 to 2 % here), and its neighbours
// pull on it by about as much again: a peak within -4 % .. +1 % of a formant is that formant.
void ExpectPeakNear(const std::vector<float>& h, double hz, const std::string& what)
{
    const double peak = PeakBetween(h, 0.85 * hz, 1.15 * hz);
    EXPECT_GT(peak, 0.96 * hz) << what;
    EXPECT_LT(peak, 1.01 * hz) << what;
}

// The -3 dB width of the peak at hz.
double BandwidthAt(const std::vector<float>& h, double hz)
{
    const double half = Magnitude(h, hz) / std::sqrt(2.0);
    double lo = hz, hi = hz;
    while (Magnitude(h, lo) > half)
        lo -= 0.5;
    while (Magnitude(h, hi) > half)
        hi += 0.5;
    return hi - lo;
}

// The output amplitude of a probe sine, in windows of three probe periods: the trajectory of the
// filters' response as the position moves.
std::vector<double> ProbeEnvelope(CR4417FxDsp& dsp, size_t frames)
{
    constexpr size_t kPeriod = 64;  // 750 Hz at 48 kHz
    constexpr size_t kWindow = 3 * kPeriod;
    StereoBuffer in(frames), out(frames);
    for (size_t i = 0; i < frames; ++i)
        in.left[i] = in.right[i] =
            0.02f * static_cast<float>(std::sin(2.0 * modmeasure::kPi * (i % kPeriod) / kPeriod));
    ProcessStereoBlock(dsp, in, out);
    std::vector<double> envelope;
    for (size_t w = 0; w + kWindow <= frames; w += kWindow)
    {
        double s = 0.0;
        for (size_t i = w; i < w + kWindow; ++i)
            s += static_cast<double>(out.left[i]) * out.left[i];
        envelope.push_back(std::sqrt(s / kWindow));
    }
    return envelope;
}
}  // namespace

TEST(TalkingModulator, ParameterTable)
{
    CFx013Dsp dsp(nullptr, 4);
    response::ExpectParamTable(dsp,
        response::Rows({
            {
                {CFx013Dsp::kSweepMode, "Sweep Mode", "", 0.0f, {{0.0f, "Manual"}, {1.0f, "LFO"}}, "Manual"},
                {CFx013Dsp::kManualVoice, "Manual Voice Control", "", 0.5f, {{0.0f, "Bottom"}, {1.0f, "Top"}},
                    "Center"},
            },
            response::LfoRateRows(34, 24.0f / 229.0f, " 0.500"),
            {
                {CFx013Dsp::kVoiceTop, "Voice Top", "", 0.25f, {{0.0f, "A"}, {1.0f, "O"}}, "I"},
                {CFx013Dsp::kVoiceCenter, "Voice Center", "", 0.0f, {{0.0f, "A"}, {1.0f, "O"}}, "A"},
                {CFx013Dsp::kVoiceBottom, "Voice Bottom", "", 0.5f, {{0.0f, "A"}, {1.0f, "O"}}, "U"},
                response::SignedPercentRow(42, "Formant Shift", 0.5f, "   0.0"),
                response::PercentRow(CFx013Dsp::kResonance, "Resonance", 0.5f, " 50.0"),
            },
        }));
    response::ExpectDisplays(dsp,
        {{CFx013Dsp::kManualVoice, 0.25f, " 25.0"}, {CFx013Dsp::kVoiceTop, 0.6f, "E"},
            {CFx013Dsp::kVoiceBottom, 0.45f, "U"}, {CFx013Dsp::kLfoFreq, LfoKnobValue(100.0f), " 2.000"},
            // The note the effect uses: Base Note's step is truncated, 0.13 x 8 = 1.04.
            {CFx013Dsp::kBaseNote, 0.13f, "1/8T"}, {CFx013Dsp::kLfoTimes, 0.5f, "      9"},
            {CFx013Dsp::kTempo, TempoValue(120.0f), "120.0"}});

    // The common parameters it reshapes: slot 0 (the position, on CC3 in new programs) and
    // slot 1 (the LFO rate).
    EXPECT_NEAR(dsp.GetParameterDefault(ZModSourceParam(0)), 11.0f / 12.0f, 1e-6f);
    response::ExpectNames(dsp,
        {{ZModValueParam(0), "ZMod:Sweep Mode"}, {ZModValueParam(1), "ZMod:LFO Frequency"}, {ZModValueParam(2), ""}});
    EXPECT_EQ(Label(dsp, ZModAmountParam(1)), "Hz");
    response::ExpectDisplays(dsp,
        {{ZModAmountParam(0), 0.3f, "(N/A)"}, {ZModAmountParam(1), 0.0f, "- 20.0"},
            {ZModAmountParam(1), NormalizeRange(25.0f, -115.0f, 115.0f), "+  1.0"}});
    dsp.SetParameter(ZModSourceParam(0), 0.0f, 0);
    dsp.SetParameter(ZModValueParam(0), 0.75f, 0);
    EXPECT_EQ(Display(dsp, ZModValueParam(0), 0.75f), "   0.0");  // source Off
    dsp.SetParameter(ZModSourceParam(0), 11.0f / 12.0f, 0);
    EXPECT_EQ(Display(dsp, ZModValueParam(0), 0.75f), "+  0.8");

    // What the plug-in stores: switches and steps quantised; NaN refused.
    const struct
    {
        int index;
        float value;
        float stored;
    } stores[] = {{CFx013Dsp::kSweepMode, 0.7f, 1.0f}, {CFx013Dsp::kTempoSync, 0.6f, 1.0f},
        {CFx013Dsp::kBaseNote, 0.3f, 2.0f / 7.0f}, {CFx013Dsp::kLfoTimes, 0.5f, 8.0f / 15.0f},
        {CFx013Dsp::kVoiceTop, 0.5f, 0.5f}, {CFx013Dsp::kVoiceCenter, 0.99f, 1.0f},
        {CFx013Dsp::kFormantShift, 0.3f, 0.3f}, {CFx013Dsp::kResonance, 1.5f, 1.0f}};
    for (const auto& s : stores)
        EXPECT_NEAR(dsp.SetParameter(s.index, s.value, 0), s.stored, 1e-6f) << s.index << " at " << s.value;
    EXPECT_EQ(dsp.SetParameter(CFx013Dsp::kManualVoice, std::numeric_limits<float>::quiet_NaN(), 0),
        dsp.GetParameter(CFx013Dsp::kManualVoice));
}

// Manual 0 gives the Bottom vowel alone, 50 the Center one, 100 the Top one (defaults U, A, I);
// 25 blends the Bottom and Center coefficients half and half, so each formant peaks half way
// between the two vowels' (the coefficient is nearly proportional to the frequency).
TEST(TalkingModulator, FormantsPeakAtTheVowelTableForEachVoiceAndBetweenForABlend)
{
    const struct
    {
        float manual;
        int from, to;  // the blend of two vowels, half and half from `from` to `to`
        double share;
    } rows[] = {{0.0f, kU, kU, 0.0}, {0.5f, kA, kA, 0.0}, {1.0f, kI, kI, 0.0}, {0.25f, kU, kA, 0.5}};
    for (const auto& row : rows)
    {
        auto dsp = MakeWetEffect();
        dsp->SetParameter(CFx013Dsp::kManualVoice, row.manual, 0);
        const std::vector<float> h = ImpulseResponseOf(*dsp);
        for (int i = 0; i < CFx013Dsp::kNumFormants; ++i)
        {
            // I's third formant is a wide band on the skirt of its narrow fourth: no peak of its own.
            if (row.from == kI && i == 2)
                continue;
            const double hz =
                (1.0 - row.share) * CFx013Dsp::kFormantHz[row.from][i] + row.share * CFx013Dsp::kFormantHz[row.to][i];
            ExpectPeakNear(h, hz, "Manual " + std::to_string(row.manual * 100) + ", formant " + std::to_string(i + 1));
        }
    }
}

// Formant Shift scales every frequency coefficient (x 0.3 at -100, x 1.4 at +100), which moves
// the peaks by the same factor; Resonance scales the damping by (1 - r) / 0.55, and with it the
// width of every band.
TEST(TalkingModulator, FormantShiftMovesThePeaksAndResonanceNarrowsTheBands)
{
    const struct
    {
        float shift;
        double factor;
    } shifts[] = {{0.0f, 0.3}, {0.25f, 0.65}, {1.0f, 1.4}};
    for (const auto& s : shifts)
    {
        auto dsp = MakeWetEffect();
        dsp->SetParameter(CFx013Dsp::kFormantShift, s.shift, 0);
        const std::vector<float> h = ImpulseResponseOf(*dsp);
        ExpectPeakNear(h, s.factor * CFx013Dsp::kFormantHz[kA][0], "shift x" + std::to_string(s.factor) + ", F1");
        ExpectPeakNear(h, s.factor * CFx013Dsp::kFormantHz[kA][2], "shift x" + std::to_string(s.factor) + ", F3");
    }

    // A's third formant, narrow and apart from its neighbours.
    auto widthAt = [](float resonance)
    {
        auto dsp = MakeWetEffect();
        dsp->SetParameter(CFx013Dsp::kResonance, resonance, 0);
        const std::vector<float> h = ImpulseResponseOf(*dsp, 32768);
        return BandwidthAt(h, PeakBetween(h, 2500.0, 2900.0));
    };
    const double half = widthAt(0.5f);
    EXPECT_GT(half, 100.0);
    EXPECT_LT(half, 200.0);
    EXPECT_NEAR(widthAt(0.0f) / half, 2.0, 0.1);
    EXPECT_NEAR(widthAt(0.75f) / half, 0.5, 0.05);
    EXPECT_LT(widthAt(0.95f) / half, 0.15);
}

// In LFO mode the position runs Bottom -> Top -> Bottom once per LFO cycle. With the Bottom and
// Center voices both A and the Top voice I, a 750 Hz probe (near A's first formant) is loudest
// while the position stays below the middle and falls as it rises: one hump per cycle, whose
// period is measured and compared with the rate the parameter texts announce.
TEST(TalkingModulator, LfoPeriodMatchesTheRateText)
{
    const struct
    {
        const char* name;
        float knob;
        bool sync;
        float tempoValue;  // 0: "MIDI"
        float noteValue, timesValue;
        float hostBpm;
        float rateAmount;  // slot 1 at full value; 0.5: no offset
        double hz;
    } rows[] = {
        {"free 2 Hz", 100.0f, false, 0.0f, 4.0f / 7.0f, 0.0f, 120.0f, 0.5f, 2.0},
        {"free 0.5 Hz (default)", 25.0f, false, 0.0f, 4.0f / 7.0f, 0.0f, 120.0f, 0.5f, 0.5},
        {"free 1 Hz", 50.0f, false, 0.0f, 4.0f / 7.0f, 0.0f, 120.0f, 0.5f, 1.0},
        {"free 2 Hz + ZMod slot 1 at +1 Hz", 100.0f, false, 0.0f, 4.0f / 7.0f, 0.0f, 120.0f,
            NormalizeRange(25.0f, -115.0f, 115.0f), 3.0},
        {"sync: MIDI at 120 BPM, 1/4", 25.0f, true, 0.0f, 4.0f / 7.0f, 0.0f, 120.0f, 0.5f, 2.0},
        {"sync: MIDI at 90 BPM, 1/4", 25.0f, true, 0.0f, 4.0f / 7.0f, 0.0f, 90.0f, 0.5f, 1.5},
        {"sync: 60 BPM set, host 200, 1/4", 25.0f, true, TempoValue(60.0f), 4.0f / 7.0f, 0.0f, 200.0f, 0.5f, 1.0},
        {"sync: MIDI at 120 BPM, 1/8 x 2", 25.0f, true, 0.0f, 2.0f / 7.0f, 1.0f / 15.0f, 120.0f, 0.5f, 2.0},
        {"sync: MIDI at 120 BPM, 1/2 x 2", 25.0f, true, 0.0f, 6.0f / 7.0f, 1.0f / 15.0f, 120.0f, 0.5f, 0.5},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeWetEffect();
        dsp->SetParameter(CFx013Dsp::kVoiceTop, VowelValue(kI), 0);
        dsp->SetParameter(CFx013Dsp::kVoiceCenter, VowelValue(kA), 0);
        dsp->SetParameter(CFx013Dsp::kVoiceBottom, VowelValue(kA), 0);
        dsp->SetParameter(CFx013Dsp::kSweepMode, 1.0f, 0);
        dsp->SetParameter(CFx013Dsp::kLfoFreq, LfoKnobValue(row.knob), 0);
        dsp->SetParameter(CFx013Dsp::kTempoSync, row.sync ? 1.0f : 0.0f, 0);
        dsp->SetParameter(CFx013Dsp::kTempo, row.tempoValue, 0);
        dsp->SetParameter(CFx013Dsp::kBaseNote, row.noteValue, 0);
        dsp->SetParameter(CFx013Dsp::kLfoTimes, row.timesValue, 0);
        dsp->SetTempo(row.hostBpm, 0);
        if (row.rateAmount != 0.5f)
        {
            dsp->SetParameter(ZModSourceParam(1), 1.0f, 0);
            dsp->SetParameter(ZModAmountParam(1), row.rateAmount, 0);
            dsp->SetParameter(ZModValueParam(1), 1.0f, 0);
        }
        std::string offset = row.rateAmount != 0.5f ? Display(*dsp, ZModAmountParam(1), row.rateAmount) : "0";
        offset.erase(std::remove(offset.begin(), offset.end(), ' '), offset.end());
        const double textHz = modmeasure::RateFromTexts(*dsp, CFx013Dsp::kLfoFreq, row.hostBpm) + std::stod(offset);
        EXPECT_NEAR(textHz, row.hz, 1e-3);

        const double period = kRate / row.hz;
        const std::vector<double> envelope = ProbeEnvelope(*dsp, static_cast<size_t>(4.2 * period));
        // From the tenth window on: the filters start from rest, so the first windows rise.
        const std::vector<double> rises =
            modmeasure::UpwardCrossings(std::vector<double>(envelope.begin() + 10, envelope.end()));
        ASSERT_GE(rises.size(), 3u);
        const double measured = modmeasure::MeanPeriod(rises) * 192.0;  // windows of 192 frames
        EXPECT_NEAR(measured, period, period * 2e-3 + 64.0);
    }

    // A host tempo of 0 stops the synchronised LFO instead of dividing by it.
    auto dsp = MakeWetEffect();
    dsp->SetParameter(CFx013Dsp::kSweepMode, 1.0f, 0);
    dsp->SetParameter(CFx013Dsp::kTempoSync, 1.0f, 0);
    dsp->SetTempo(0.0f, 0);
    EXPECT_EQ(dsp->State().phaseIncrement, 0u);
    dsp->SetTempo(std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(dsp->State().phaseIncrement, 0u);
}

// ZMod slot 0 sets the position to its value, exactly as the Manual Voice Control at 100 x the
// value does; with its source Off the position stays until the Manual Voice Control moves.
TEST(TalkingModulator, ZModSlot0SetsThePositionAndOffLeavesIt)
{
    // The response to noise from a cleared state: the position glides from 0 to its target.
    auto response = [](CFx013Dsp& dsp)
    {
        dsp.ClearState();
        std::mt19937 rng(4);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        StereoBuffer in(4096), out(4096);
        for (size_t i = 0; i < 4096; ++i)
            in.left[i] = in.right[i] = noise(rng);
        ProcessStereoBlock(dsp, in, out);
        return out.left;
    };
    auto manual = [&](float value)
    {
        auto ref = MakeWetEffect();
        ref->SetParameter(CFx013Dsp::kManualVoice, value, 0);
        return response(*ref);
    };
    auto expectSame = [](const std::vector<float>& a, const std::vector<float>& b, const char* what)
    {
        float worst = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::fmax(worst, std::fabs(a[i] - b[i]));
        EXPECT_LT(worst, 1e-5f) << what;
    };
    const std::vector<float> bottom = manual(0.0f), quarter = manual(0.25f), center = manual(0.5f), top = manual(1.0f);
    float apart = 0.0f;
    for (size_t i = 0; i < bottom.size(); ++i)
        apart = std::fmax(apart, std::fabs(bottom[i] - top[i]));
    EXPECT_GT(apart, 1e-2f);

    auto dsp = MakeWetEffect();
    dsp->SetParameter(CFx013Dsp::kManualVoice, 0.0f, 0);
    expectSame(response(*dsp), bottom, "Manual 0");
    dsp->SetParameter(ZModValueParam(0), 1.0f, 0);
    expectSame(response(*dsp), bottom, "a value while the source is Off moves nothing");
    dsp->SetParameter(ZModSourceParam(0), 11.0f / 12.0f, 0);
    expectSame(response(*dsp), top, "source CC3 at 1: Top");
    dsp->SetParameter(ZModValueParam(0), 0.25f, 0);
    expectSame(response(*dsp), quarter, "CC3 at 0.25");
    dsp->SetParameter(ZModSourceParam(0), 0.0f, 0);
    expectSame(response(*dsp), quarter, "source Off keeps the last position");
    dsp->SetParameter(CFx013Dsp::kManualVoice, 0.5f, 0);
    expectSame(response(*dsp), center, "the Manual Voice Control moves it again");
}

// With Dry/Wet 100 the output is the formant sum alone, the same on both channels whatever the
// two inputs.
TEST(TalkingModulator, WetOutputIsTheFormantSumOnBothChannels)
{
    auto dsp = MakeWetEffect();
    RunConstant(*dsp, 0.0f, 0.0f, 24000);
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    StereoBuffer in(2048), out(2048);
    for (size_t i = 0; i < 2048; ++i)
    {
        in.left[i] = noise(rng);
        in.right[i] = 0.2f * noise(rng);
    }
    ProcessStereoBlock(*dsp, in, out);
    // The bypass smoother of the common frame rests a few 1e-8 above 0 and lets that much of
    // each raw input through.
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_NEAR(out.left[i], out.right[i], 1e-6f) << i;
    // Opposite inputs sum to silence.
    for (size_t i = 0; i < 2048; ++i)
        in.right[i] = -in.left[i];
    RunConstant(*dsp, 0.0f, 0.0f, 24000);
    ProcessStereoBlock(*dsp, in, out);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_LT(std::fabs(out.left[i]), 1e-6f) << i;
}

// Every coefficient stays in its clamp: the damping in [0, 2], the frequency coefficient in
// [0, 1.5], inside the band-pass's stable region for any damping the effect can set. Formant Shift
// +100 at 8 kHz drives I's fourth formant (held below 0.49 fs) to 2.6, which is held at 1.5; at
// 2, as a clamp to [0, 2] would have it, the filters latch at full scale and hum in silence. At
// the ends of every range, with full-scale noise, NaN and infinities in, the output stays finite
// and within [-1, 1]; in silence the filters come to rest without a denormal, except that
// Resonance 100 (the narrowest bands) rings longer than the silence here (the silence fixture of
// the contract test waits for it).
TEST(TalkingModulator, CoefficientsStayInTheirClampAndTheOutputClean)
{
    auto dsp = MakeWetEffect(8000.0f);
    dsp->SetParameter(CFx013Dsp::kFormantShift, 1.0f, 0);
    EXPECT_EQ(dsp->State().f[CFx013Dsp::kTop][3], 1.5f);
    for (unsigned corner = 0; corner < 16; ++corner)
    {
        SCOPED_TRACE("corner " + std::to_string(corner));
        const float rate = corner & 8 ? 192000.0f : 8000.0f;
        auto fx = MakeEffect<CFx013Dsp>(rate);
        const float lo = 0.0f, hi = 1.0f;
        fx->SetParameter(kParamDryWet, corner & 1 ? hi : 0.3f, 0);
        fx->SetParameter(CFx013Dsp::kSweepMode, corner & 2 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kManualVoice, corner & 4 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kLfoFreq, hi, 0);
        fx->SetParameter(CFx013Dsp::kTempoSync, corner & 1 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kTempo, corner & 2 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kBaseNote, lo, 0);
        fx->SetParameter(CFx013Dsp::kVoiceTop, corner & 1 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kVoiceCenter, corner & 2 ? hi : 0.5f, 0);
        fx->SetParameter(CFx013Dsp::kVoiceBottom, corner & 4 ? hi : 0.75f, 0);
        fx->SetParameter(CFx013Dsp::kFormantShift, corner & 1 ? hi : lo, 0);
        fx->SetParameter(CFx013Dsp::kResonance, corner & 2 ? hi : lo, 0);
        fx->SetParameter(ZModSourceParam(1), 1.0f, 0);
        fx->SetParameter(ZModAmountParam(1), corner & 4 ? hi : lo, 0);
        fx->SetParameter(ZModValueParam(1), hi, 0);
        fx->SetTempo(corner & 4 ? 999.0f : 0.0f, 0);
        const TalkModState& s = fx->State();
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_TRUE(s.f[v][i] >= 0.0f && s.f[v][i] <= 1.5f) << v << " " << i << ": " << s.f[v][i];
                EXPECT_TRUE(s.q[v][i] >= 0.0f && s.q[v][i] <= 2.0f) << v << " " << i << ": " << s.q[v][i];
            }
        StereoBuffer in = response::StereoNoise(4096, corner), out(4096);
        in.left[100] = std::numeric_limits<float>::quiet_NaN();
        in.right[200] = std::numeric_limits<float>::infinity();
        for (int b = 0; b < 8; ++b)
        {
            ProcessStereoBlock(*fx, in, out);
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f) << b << " " << i;
        }
        StereoBuffer silence(4096);
        for (int b = 0; b < 200; ++b)
            ProcessStereoBlock(*fx, silence, out);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NE(std::fpclassify(s.bandPass[i]), FP_SUBNORMAL);
            EXPECT_NE(std::fpclassify(s.lowPass[i]), FP_SUBNORMAL);
        }
        if (corner & 2)
            continue;  // Resonance 100
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_LT(std::fabs(out.left[i]), 1e-5f) << i;
    }
}

// After playing, a rate change and a clear leave the effect exactly as a fresh one at that rate:
// the voices, the LFO increment, the position's smoother and the dry/wet law are derived anew.
TEST(TalkingModulator, RateChangeAfterPlayingEqualsAFreshEffect)
{
    auto setUp = [](CFx013Dsp& dsp)
    {
        dsp.SetParameter(kParamDryWet, 0.6f, 0);
        dsp.SetParameter(CFx013Dsp::kManualVoice, 0.3f, 0);
        dsp.SetParameter(CFx013Dsp::kFormantShift, 0.7f, 0);
        dsp.SetParameter(CFx013Dsp::kResonance, 0.2f, 0);
        dsp.SetParameter(CFx013Dsp::kLfoFreq, LfoKnobValue(200.0f), 0);
    };
    auto moved = MakeWetEffect(44100.0f);
    auto fresh = MakeWetEffect(96000.0f);
    setUp(*moved);
    setUp(*fresh);
    StereoBuffer in(512), out(512), outFresh(512);
    for (size_t i = 0; i < 512; ++i)
        in.left[i] = in.right[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    for (int b = 0; b < 100; ++b)
        ProcessStereoBlock(*moved, in, out);
    moved->SetSampleRate(96000.0f);
    moved->ClearState();
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        for (int b = 0; b < 100; ++b)
        {
            ProcessStereoBlock(*moved, in, out);
            ProcessStereoBlock(*fresh, in, outFresh);
            ASSERT_EQ(FirstDifference(out, outFresh), -1) << "block " << b;
        }
        // And with the LFO setting the position.
        moved->SetParameter(CFx013Dsp::kSweepMode, 1.0f, 0);
        fresh->SetParameter(CFx013Dsp::kSweepMode, 1.0f, 0);
    }
}
