// Flanger: the parameter table, the LFO measured from the delay it moves, the static comb, the
// bipolar dry/wet law and the ends of its ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx020Dsp.h"
#include "effects/ModulationMeasure.h"
#include "dsp/EffectParams.h"

using namespace modmeasure;

namespace
{
constexpr float kRate = 48000.0f;

float DelayKnobValue(float ms) { return ms < 10.0f ? ms * 10.0f / 140.0f : (ms + 90.0f) / 140.0f; }

// A static delay line: no modulation, no feedback, Dry/Wet as given.
std::unique_ptr<CFx020Dsp> StaticDelay(float ms, float dryWet, float rate = kRate)
{
    auto dsp = MakeEffect<CFx020Dsp>(rate);
    dsp->SetParameter(CFx020Dsp::kDelayTime, DelayKnobValue(ms), 0);
    dsp->SetParameter(CFx020Dsp::kDepth, 0.0f, 0);
    dsp->SetParameter(CFx020Dsp::kFeedback, 0.5f, 0);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    return dsp;
}

// The delay of each channel, frame by frame. With Dry/Wet +100 and no feedback the output is the
// input d samples ago, so a slow ramp through the effect turns the output into the delay.
Trajectory TrackDelays(CFx020Dsp& dsp, size_t frames)
{
    const size_t settle = 24000;
    const size_t total = settle + frames;
    const double slope = 1.9 / static_cast<double>(total);
    Trajectory track;
    RunTracked(
        dsp, total, [&](size_t n) { return static_cast<float>(-0.95 + slope * static_cast<double>(n)); },
        [&](size_t n, float l, float r)
        {
            if (n < settle)
                return;
            // y = -0.95 + slope (n - d)
            track.left.push_back(static_cast<double>(n) - (l + 0.95) / slope);
            track.right.push_back(static_cast<double>(n) - (r + 0.95) / slope);
        });
    return track;
}

// A flanger whose delays swing over the full 10 ms depth, read by TrackDelays.
std::unique_ptr<CFx020Dsp> SweepingFlanger()
{
    auto dsp = MakeEffect<CFx020Dsp>(kRate);
    dsp->SetParameter(CFx020Dsp::kDepth, 1.0f, 0);
    dsp->SetParameter(CFx020Dsp::kFeedback, 0.5f, 0);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    return dsp;
}

}  // namespace

TEST(Flanger, ParameterTable)
{
    auto dsp = MakeEffect<CFx020Dsp>(kRate);
    response::ExpectParamTexts(*dsp,
        response::Rows({
            {{CFx020Dsp::kDelayTime, "Delay Time", "ms", 0.0f, {}, "0.000"}},
            response::LfoShapeRows(CFx020Dsp::kLfoWaveform, 1.0f, "+180.0"),
            response::LfoRateRows(CFx020Dsp::kLfoFreq, 0.104803f, " 0.500"),
            {
                {CFx020Dsp::kDepth, "Depth", "", 0.5f, {}, " 50.0"},
                {CFx020Dsp::kFeedback, "Feedback", "", 0.25f, {}, "- 50.0"},
                response::HighDampRow(CFx020Dsp::kHighDamp),
            },
        }));
    response::ExpectOwnRowsAtDefaultsThenUnused(*dsp, CFx020Dsp::kDelayTime, CFx020Dsp::kHighDamp);

    // Texts across the ranges.
    response::ExpectDisplays(*dsp,
        {{CFx020Dsp::kDelayTime, DelayKnobValue(1.0f), "1.000"}, {CFx020Dsp::kDelayTime, 1.0f, "50.00"},
            {CFx020Dsp::kLfoWaveform, 0.49f, "Triangle"}, {CFx020Dsp::kLfoWaveform, 0.5f, "Sine"},
            {CFx020Dsp::kLfoFreq, 0.0f, " 0.020"}, {CFx020Dsp::kLfoFreq, 1.0f, "20.000"},
            {CFx020Dsp::kTempo, 1.0f, "400.0"}, {CFx020Dsp::kBaseNote, 0.0f, "1/16"},
            {CFx020Dsp::kBaseNote, 1.0f, "1/1"}, {CFx020Dsp::kLfoTimes, 1.0f, "     16"},
            {CFx020Dsp::kFeedback, 0.0f, "-100.0"},
            {CFx020Dsp::kHighDamp, NormalizeRange(10000.0f, 20.0f, 20001.0f), "10.00k"}});

    // Stepped parameters return their quantised values.
    EXPECT_EQ(dsp->SetParameter(CFx020Dsp::kLfoWaveform, 0.7f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(CFx020Dsp::kTempoSync, 0.3f, 0), 0.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(CFx020Dsp::kBaseNote, 0.6f, 0), NormalizeRange(6.0f, 2.0f, 9.0f));  // 1/4
    EXPECT_FLOAT_EQ(dsp->SetParameter(CFx020Dsp::kLfoTimes, 0.2f, 0), NormalizeRange(4.0f, 1.0f, 16.0f));

    // The common parameters this effect reshapes: a bipolar Dry/Wet and the LFO-rate ZMod slot.
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kParamDryWet), 0.25f);
    response::ExpectDisplays(
        *dsp, {{kParamDryWet, 0.25f, "050:-050"}, {kParamDryWet, 0.5f, "100: 000"}, {kParamDryWet, 1.0f, "000:+100"}});
    EXPECT_EQ(Name(*dsp, ZModValueParam(0)), "ZMod:LFO Freq");
    EXPECT_EQ(Label(*dsp, ZModAmountParam(0)), "Hz");
    response::ExpectDisplays(*dsp,
        {{ZModAmountParam(0), 1.0f, "+ 20.0"}, {ZModAmountParam(0), 140.0f / 230.0f, "+  1.0"},
            {ZModAmountParam(0), 0.5f, "   0.0"}});
    EXPECT_EQ(Name(*dsp, ZModValueParam(1)), "");
}

// The LFO period measured on the delay it moves, against the rate the texts announce: free
// knob settings, and tempo-synchronised settings with the host tempo ("MIDI") or their own.
TEST(Flanger, LfoPeriodMatchesTheRateText)
{
    ExpectLfoPeriodsMatchTheirTexts(
        {
            {"free, knob 100", 99.0f / 229.0f, false, 0.0f, 0.0f, 120.0f, 2.0},
            {"free, default", -1.0f, false, 0.0f, 0.0f, 120.0f, 0.5},
            {"free, knob 230", 1.0f, false, 0.0f, 0.0f, 120.0f, 20.0},
            {"MIDI at 120 BPM, 1/4 x 1", -1.0f, true, 0.0f, 0.0f, 120.0f, 2.0},
            {"MIDI at 120 BPM, 1/4 x 4", -1.0f, true, 0.0f, 0.2f, 120.0f, 0.5},
            {"MIDI at 90 BPM, 1/4 x 1", -1.0f, true, 0.0f, 0.0f, 90.0f, 1.5},
            {"60 BPM setting, host 150", -1.0f, true, 41.0f / 381.0f, 0.0f, 150.0f, 1.0},
        },
        kRate, SweepingFlanger, [](CFx020Dsp& dsp, size_t frames) { return TrackDelays(dsp, frames).left; });
}

TEST(Flanger, ZModSlot0MovesTheFreeRateWithinItsRange)
{
    // Knob 2 Hz, slot 0 fully up at the amount whose text reads +1.0 Hz: 3 Hz.
    auto dsp = SweepingFlanger();
    dsp->SetParameter(CFx020Dsp::kLfoFreq, 99.0f / 229.0f, 0);
    dsp->SetParameter(ZModSourceParam(0), StepToValue(9, kNumZModSources, 0), 0);  // CC1
    dsp->SetParameter(ZModAmountParam(0), 140.0f / 230.0f, 0);
    dsp->SetParameter(ZModValueParam(0), 1.0f, 0);
    const Trajectory track = TrackDelays(*dsp, 60000);
    EXPECT_NEAR(MeanPeriod(UpwardCrossings(track.left)), kRate / 3.0, 16.0);

    // Pushed past the ends, the rate stays at 20 Hz and 0.02 Hz.
    for (const bool up : {true, false})
    {
        auto moved = MakeEffect<CFx020Dsp>(kRate);
        moved->SetParameter(CFx020Dsp::kLfoFreq, up ? 1.0f : 0.0f, 0);
        moved->SetParameter(ZModSourceParam(0), StepToValue(9, kNumZModSources, 0), 0);
        moved->SetParameter(ZModAmountParam(0), 1.0f, 0);
        moved->SetParameter(ZModValueParam(0), up ? 1.0f : 0.0f, 0);
        auto end = MakeEffect<CFx020Dsp>(kRate);
        end->SetParameter(CFx020Dsp::kLfoFreq, up ? 1.0f : 0.0f, 0);
        EXPECT_EQ(moved->State().phaseIncrement, end->State().phaseIncrement) << (up ? "up" : "down");
    }
}

// The right channel runs behind the left by the L-R phase: +180 and -180 both by half a cycle.
TEST(Flanger, RightChannelLagsByTheLrPhase)
{
    ExpectRightLagsByTheLrPhase(
        [](float phase)
        {
            auto dsp = SweepingFlanger();
            dsp->SetParameter(CFx020Dsp::kLfoFreq, 99.0f / 229.0f, 0);  // 2 Hz
            dsp->SetParameter(CFx020Dsp::kLfoWaveform, 1.0f, 0);
            dsp->SetParameter(CFx020Dsp::kLfoPhase, phase, 0);
            return TrackDelays(*dsp, 80000);
        });
}

// With Depth 0 the flanger is a static comb: the delayed copy adds to the dry one, with notches
// at odd multiples of half the inverse delay, and feedback through the damping low-pass makes the
// textbook recursive comb whose loop is one sample longer than the delay.
TEST(Flanger, DepthZeroGivesTheCombOfTheStaticDelay)
{
    {
        auto dsp = StaticDelay(1.0f, 0.75f);  // 48 samples; +50: dry 0.75, wet 0.75
        const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 4096);
        const std::vector<float>&l = ir.left, &r = ir.right;
        for (double f : {250.0, 500.0, 1000.0, 1500.0, 2500.0, 3333.0})
        {
            const std::complex<double> model = 0.75 * (1.0 + std::polar(1.0, -2.0 * kPi * f / kRate * 48.0));
            EXPECT_LT(std::abs(spectrum::At(l, f, kRate, 0.5) - model), 1e-4) << f << " Hz";
            EXPECT_LT(std::abs(spectrum::At(r, f, kRate, 0.5) - model), 1e-4) << f << " Hz";
        }
        EXPECT_LT(std::abs(spectrum::At(l, 500.0, kRate, 0.5)), 1e-4);
        EXPECT_NEAR(std::abs(spectrum::At(l, 1000.0, kRate, 0.5)), 1.5, 1e-4);
    }
    const struct
    {
        float feedback;  // value
        float highDamp;  // Hz, above 20000 no damping
    } loops[] = {{0.75f, 20001.0f}, {0.25f, 20001.0f}, {0.0f, 2000.0f}, {0.9f, 500.0f}};
    for (const auto& loop : loops)
    {
        auto dsp = StaticDelay(1.0f, 1.0f);
        dsp->SetParameter(CFx020Dsp::kFeedback, loop.feedback, 0);
        dsp->SetParameter(CFx020Dsp::kHighDamp, NormalizeRange(loop.highDamp, 20.0f, 20001.0f), 0);
        const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 65536);
        const std::vector<float>& l = ir.left;
        const double k = loop.highDamp > 20000.0f ? 0.0 : std::exp(-2.0 * kPi * loop.highDamp / kRate);
        // The loop's gain is held to 1 - (its delay: 48 + 1 samples, and the low-pass's k / (1 - k))
        // x the loss per sample of a decay of 8 dB a second; only the last loop reaches the hold.
        const double most = 1.0 - (49.0 + k / (1.0 - k)) * std::log(10.0) / 20.0 * 8.0 / kRate;
        const double g = std::clamp((loop.feedback * 200.0 - 100.0) * 0.01 * 0.999969482421875, -most, most);
        for (double f : {100.0, 979.59, 1000.0, 1959.18, 4321.0})
        {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / kRate);
            const std::complex<double> lowPass = (1.0 - k) / (1.0 - k * z1);
            const std::complex<double> model = std::pow(z1, 48) / (1.0 - g * lowPass * std::pow(z1, 49));
            EXPECT_LT(std::abs(spectrum::At(l, f, kRate, 0.5) - model), 2e-4)
                << "feedback " << g << ", damping " << k << ", " << f << " Hz";
        }
    }
}

TEST(Flanger, DelayTimeZeroAndDepthZeroPassTheDelayInputAtOnce)
{
    auto dsp = StaticDelay(0.0f, 1.0f);
    const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 16);
    const std::vector<float>& l = ir.left;
    EXPECT_NEAR(l[0], 0.5f, 1e-5f);
    for (size_t i = 1; i < l.size(); ++i)
        EXPECT_EQ(l[i], 0.0f) << i;
}

// The bipolar law: the dry gain at the impulse, the wet gain at the 48-sample echo.
TEST(Flanger, BipolarDryWetLaw)
{
    const struct
    {
        float percent;
        float wet;
        float dry;
        const char* text;
    } rows[] = {
        {-100.0f, -1.0f, 0.0f, "000:-100"},
        {-75.0f, -0.875f, 0.375f, "025:-075"},
        {-50.0f, -0.75f, 0.75f, "050:-050"},
        {-25.0f, -0.375f, 0.875f, "075:-025"},
        {0.0f, 0.0f, 1.0f, "100: 000"},
        {25.0f, 0.375f, 0.875f, "075:+025"},
        {50.0f, 0.75f, 0.75f, "050:+050"},
        {75.0f, 0.875f, 0.375f, "025:+075"},
        {100.0f, 1.0f, 0.0f, "000:+100"},
    };
    for (const auto& row : rows)
    {
        const float value = NormalizeRange(row.percent, -100.0f, 100.0f);
        auto dsp = StaticDelay(1.0f, value);
        const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 64);
        const std::vector<float>&l = ir.left, &r = ir.right;
        EXPECT_NEAR(l[0] / 0.5f, row.dry, 2e-5f) << row.percent;
        EXPECT_NEAR(l[48] / 0.5f, row.wet, 2e-5f) << row.percent;
        EXPECT_NEAR(r[48] / 0.5f, row.wet, 2e-5f) << row.percent;
        EXPECT_EQ(Display(*dsp, kParamDryWet, value), row.text);
    }
}

// Above 192 kHz the longest delay no longer fits the line: it is held to the line's length.
TEST(Flanger, DelaysAreHeldToTheLineAtVeryHighRates)
{
    const float rate = 768000.0f;  // 50 ms would be 38,400 samples
    auto dsp = StaticDelay(50.0f, 1.0f, rate);
    const StereoBuffer ir =
        spectrum::ImpulseResponse(*dsp, static_cast<size_t>(rate), 0.5f, 0.5f, CFx020Dsp::kLineFrames);
    const std::vector<float>& l = ir.left;
    size_t peak = 0;
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(l[i]));
        if (std::fabs(l[i]) > std::fabs(l[peak]))
            peak = i;
    }
    EXPECT_EQ(peak, static_cast<size_t>(CFx020Dsp::kMaxDelay));
    EXPECT_NEAR(l[peak], 0.5f, 1e-4f);
}

// ClearState empties the line and restarts the LFO, but the write position runs on.
TEST(Flanger, ClearStateRestartsTheLfoAndEmptiesTheLine)
{
    auto dsp = StaticDelay(10.0f, 1.0f);
    StereoBuffer in(1000, 0.5f), out(1000);
    ProcessStereoBlock(*dsp, in, out);
    const uint32_t writeIndex = dsp->State().writeIndex;
    EXPECT_NE(dsp->State().phase, 0u);
    dsp->ClearState();
    EXPECT_EQ(dsp->State().phase, 0u);
    EXPECT_EQ(dsp->State().writeIndex, writeIndex);
    const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, 0, 0.0f, 0.0f, 2000);
    const std::vector<float>& l = ir.left;
    for (float v : l)
        EXPECT_EQ(v, 0.0f);
}
