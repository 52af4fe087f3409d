// Phaser: the parameter table, the LFO measured from the phase it sweeps, the all-pass cascade
// against its textbook response, and the ends of the coefficient and damping ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx023Dsp.h"
#include "effects/ModulationMeasure.h"
#include "dsp/EffectParams.h"

using namespace modmeasure;

namespace
{
constexpr float kRate = 48000.0f;

float HighDampValue(float hz) { return NormalizeRange(hz, 0.0f, 20001.0f); }

// The chain's output alone, without feedback.
std::unique_ptr<CFx023Dsp> WetPhaser(float rate = kRate)
{
    auto dsp = MakeEffect<CFx023Dsp>(rate);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    dsp->SetParameter(CFx023Dsp::kResonance, 0.5f, 0);
    return dsp;
}

// The phase of a probe at a quarter of the sample rate after the phaser, frame by frame. Each
// all-pass section turns that probe by 2 atan(a) - pi/2, so the phase follows the coefficient
// the LFO sweeps. For y[n] = A sin(pi n / 2 + t), atan2(y[n], y[n + 1]) = pi n / 2 + t.
Trajectory TrackProbePhase(CFx023Dsp& dsp, size_t frames)
{
    const size_t settle = 24000;
    const float probe[4] = {0.0f, 0.5f, 0.0f, -0.5f};
    Trajectory track;
    float prevL = 0.0f, prevR = 0.0f;
    auto unwrap = [](std::vector<double>& v, double t)
    {
        if (!v.empty())
            t = v.back() + std::remainder(t - v.back(), 2.0 * kPi);
        v.push_back(t);
    };
    RunTracked(
        dsp, settle + frames, [&](size_t n) { return probe[n % 4]; },
        [&](size_t n, float l, float r)
        {
            if (n > settle)
            {
                const double quarter = static_cast<double>((n - 1) % 4) * 0.5 * kPi;
                unwrap(track.left, std::atan2(prevL, l) - quarter);
                unwrap(track.right, std::atan2(prevR, r) - quarter);
            }
            prevL = l;
            prevR = r;
        });
    return track;
}

// A sweep over a wide stretch of coefficients, well inside +-1.
std::unique_ptr<CFx023Dsp> SweepingPhaser()
{
    auto dsp = WetPhaser();
    dsp->SetParameter(CFx023Dsp::kManual, 0.5f, 0);
    dsp->SetParameter(CFx023Dsp::kDepth, 0.5f, 0);
    return dsp;
}

// Noise with an offset through the effect, a parameter change, then silence; the largest output
// magnitude over the last tenth of the silence.
float ResidueAfterSilence(CFx023Dsp& dsp, size_t loud, size_t quiet, int index, float value)
{
    StereoBuffer in(loud), out(loud);
    uint32_t seed = 5;
    for (size_t i = 0; i < loud; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        in.left[i] = 0.4f + static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-33f;
        in.right[i] = 0.3f - static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-33f;
    }
    ProcessStereoBlock(dsp, in, out);
    dsp.SetParameter(index, value, 0);
    StereoBuffer silence(quiet), tail(quiet);
    ProcessStereoBlock(dsp, silence, tail);
    float worst = 0.0f;
    for (size_t i = quiet - quiet / 10; i < quiet; ++i)
        worst = std::fmax(worst, std::fmax(std::fabs(tail.left[i]), std::fabs(tail.right[i])));
    return worst;
}

// One second of noise through two effects; true when their outputs agree bit for bit.
bool SameOutput(CFx023Dsp& a, CFx023Dsp& b)
{
    const size_t n = 48000;
    StereoBuffer in(n), outA(n), outB(n);
    uint32_t seed = 9;
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        in.left[i] = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-32f;
        in.right[i] = 0.5f * in.left[i];
    }
    ProcessStereoBlock(a, in, outA);
    ProcessStereoBlock(b, in, outB);
    return FirstDifference(outA, outB) == -1;
}
}  // namespace

TEST(Phaser, ParameterTable)
{
    auto dsp = MakeEffect<CFx023Dsp>(kRate);
    response::ExpectParamTexts(*dsp,
        response::Rows({
            response::LfoShapeRows(CFx023Dsp::kLfoWaveform, 0.75f, "+ 90.0"),
            response::LfoRateRows(CFx023Dsp::kLfoFreq, 0.148472f, " 0.700"),
            {
                {CFx023Dsp::kManual, "Manual", "", 0.9f, {}, " 90.0"},
                {CFx023Dsp::kDepth, "Depth", "", 0.3f, {}, " 30.0"},
                {CFx023Dsp::kResonance, "Resonance", "", 0.7f, {}, "+ 40.0"},
                response::HighDampRow(CFx023Dsp::kHighDamp, 1.0f, "Thru ", "  0.00"),
            },
        }));
    response::ExpectOwnRowsAtDefaultsThenUnused(*dsp, CFx023Dsp::kLfoWaveform, CFx023Dsp::kHighDamp);

    response::ExpectDisplays(*dsp,
        {{CFx023Dsp::kLfoWaveform, 0.5f, "Sine"}, {CFx023Dsp::kLfoPhase, 0.0f, "-180.0"},
            {CFx023Dsp::kManual, 1.0f, "100.0"}, {CFx023Dsp::kResonance, 0.0f, "-100.0"},
            {CFx023Dsp::kHighDamp, 0.0f, "  0.00"}, {CFx023Dsp::kHighDamp, HighDampValue(1500.0f), " 1.50k"}});
    EXPECT_EQ(dsp->SetParameter(CFx023Dsp::kLfoWaveform, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(CFx023Dsp::kTempoSync, 0.49f, 0), 0.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(CFx023Dsp::kBaseNote, 0.99f, 0), 1.0f);  // 1/1
    EXPECT_FLOAT_EQ(dsp->SetParameter(CFx023Dsp::kLfoTimes, 0.1f, 0), NormalizeRange(2.0f, 1.0f, 16.0f));

    // Bipolar Dry/Wet; ZMod slot 0 moves the rate, slot 1 the depth.
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kParamDryWet), 0.75f);
    EXPECT_EQ(Display(*dsp, kParamDryWet, 0.75f), "050:+050");
    EXPECT_EQ(Name(*dsp, ZModValueParam(0)), "ZMod:LFO Freq");
    EXPECT_EQ(Label(*dsp, ZModAmountParam(0)), "Hz");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(0), 1.0f), "20.000");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(0), 0.0f), "-20.000");
    EXPECT_EQ(Name(*dsp, ZModValueParam(1)), "ZMod:Depth");
    EXPECT_EQ(Label(*dsp, ZModAmountParam(1)), "");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(1), 0.25f), "-50.000");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(1), 1.0f), "100.000");
    EXPECT_EQ(Name(*dsp, ZModValueParam(2)), "");
}

// With Depth 0 the coefficient rests at -Manual, and with Resonance 0 the wet path is the chain
// of k samples ago: z^-k ((a + z^-k) / (1 + a z^-k))^4, where k grows with the sample rate.
TEST(Phaser, DepthZeroResonanceZeroIsTheAllPassCascade)
{
    const struct
    {
        float rate;
        int step;
    } rates[] = {{44100.0f, 1}, {48000.0f, 1}, {96000.0f, 2}, {144000.0f, 3}, {192000.0f, 4}};
    for (const auto& r : rates)
        for (float manual : {0.9f, 0.4f, 0.0f})
        {
            auto dsp = WetPhaser(r.rate);
            dsp->SetParameter(CFx023Dsp::kDepth, 0.0f, 0);
            dsp->SetParameter(CFx023Dsp::kManual, manual, 0);
            const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, static_cast<size_t>(r.rate), 0.5f, 0.5f, 8192);
            const std::vector<float>&left = ir.left, &right = ir.right;
            const double a = -static_cast<double>(manual);
            for (double f : {100.0, 1000.0, 5000.0, 10000.0, 0.2 * r.rate})
            {
                const std::complex<double> zk = std::polar(1.0, -2.0 * kPi * f / r.rate * r.step);
                const std::complex<double> model = zk * std::pow((a + zk) / (1.0 + a * zk), 4);
                EXPECT_LT(std::abs(spectrum::At(left, f, r.rate, 0.5) - model), 1e-4)
                    << r.rate << " Hz rate, manual " << manual << ", " << f << " Hz";
                EXPECT_LT(std::abs(spectrum::At(right, f, r.rate, 0.5) - model), 1e-4);
            }
        }
}

// The feedback path's DC blockers keep the loop from carrying DC, and add no low resonance of their
// own: with the sweep at rest (Depth 0), at Resonance +-100 and every Manual, nothing below 40 Hz
// stands more than 6 dB above the response at 100 Hz. A single blocker with a low corner turns the
// loop's DC resonance into one at 10-30 Hz instead (+30 dB at 22 Hz, Manual 90). The impulse
// response runs long enough for the slowest loop (Manual 100, thousands of samples round) to die
// away.
TEST(Phaser, NoLowResonanceAtFullResonanceAndAnyManual)
{
    const struct
    {
        float rate;
        std::vector<float> manuals;
    } cases[] = {
        {48000.0f, {0.0f, 0.5f, 0.8f, 0.9f, 0.95f, 0.97f, 0.98f, 0.99f, 1.0f}},
        {44100.0f, {0.9f}},
        {192000.0f, {0.98f}},
    };
    for (const auto& c : cases)
        for (float manual : c.manuals)
            for (float resonance : {1.0f, 0.0f})
            {
                auto dsp = WetPhaser(c.rate);
                dsp->SetParameter(CFx023Dsp::kDepth, 0.0f, 0);
                dsp->SetParameter(CFx023Dsp::kManual, manual, 0);
                dsp->SetParameter(CFx023Dsp::kResonance, resonance, 0);
                const StereoBuffer ir = spectrum::ImpulseResponse(
                    *dsp, static_cast<size_t>(c.rate), 0.5f, 0.5f, static_cast<size_t>(4.0f * c.rate));
                const double at100 = spectrum::MagnitudeDb(ir.left, 100.0, c.rate, 0.5);
                double worst = -1e9, where = 0.0;
                for (double f = 2.0; f <= 40.0; f += 2.0)
                {
                    const double db = spectrum::MagnitudeDb(ir.left, f, c.rate, 0.5);
                    if (db > worst)
                    {
                        worst = db;
                        where = f;
                    }
                }
                EXPECT_LE(worst - at100, 6.0) << c.rate << " Hz rate, Manual " << manual * 100.0f << ", Resonance "
                                              << (resonance > 0.5f ? "+100" : "-100") << ": " << worst << " dB at "
                                              << where << " Hz against " << at100 << " dB at 100 Hz";
                float tail = 0.0f;
                for (size_t i = ir.left.size() - static_cast<size_t>(c.rate / 10.0f); i < ir.left.size(); ++i)
                    tail = std::fmax(tail, std::fabs(ir.left[i]));
                EXPECT_LT(tail, 1e-4f) << "the impulse response has died away before it ends (Manual "
                                       << manual * 100.0f << ")";
            }
}

// Manual 100 with Depth 0 asks for a coefficient of -1, where each section would keep the offset
// it holds for ever (0.15 here); held just inside, the offset dies away in the silence, down to
// the last steps of the anti-denormal rounding, more than 100 dB below.
TEST(Phaser, ManualFullWithDepthZeroHoldsNoDc)
{
    for (float resonance : {0.5f, 0.7f, 0.3f})
    {
        auto dsp = WetPhaser();
        dsp->SetParameter(CFx023Dsp::kManual, 0.8f, 0);
        dsp->SetParameter(CFx023Dsp::kDepth, 0.0f, 0);
        dsp->SetParameter(CFx023Dsp::kResonance, resonance, 0);
        EXPECT_LT(ResidueAfterSilence(*dsp, 9600, 144000, CFx023Dsp::kManual, 1.0f), 1e-5f)
            << "resonance value " << resonance;
    }
}

// High Damp 0 blocks the feedback: the phaser then sounds as with Resonance 0, and a feedback
// state built up before the change is not held as an offset.
TEST(Phaser, HighDampZeroBlocksTheFeedbackWithoutHoldingIt)
{
    auto blocked = MakeEffect<CFx023Dsp>(kRate);
    blocked->SetParameter(CFx023Dsp::kHighDamp, 0.0f, 0);
    blocked->SetParameter(CFx023Dsp::kResonance, 1.0f, 0);
    auto noResonance = MakeEffect<CFx023Dsp>(kRate);
    noResonance->SetParameter(CFx023Dsp::kResonance, 0.5f, 0);
    EXPECT_TRUE(SameOutput(*blocked, *noResonance));

    auto dsp = WetPhaser();
    dsp->SetParameter(CFx023Dsp::kResonance, 1.0f, 0);
    dsp->SetParameter(CFx023Dsp::kHighDamp, HighDampValue(200.0f), 0);
    EXPECT_LT(ResidueAfterSilence(*dsp, 24000, 48000, CFx023Dsp::kHighDamp, 0.0f), 1e-5f);
}

TEST(Phaser, LfoPeriodMatchesTheRateText)
{
    ExpectLfoPeriodsMatchTheirTexts(
        {
            {"free, default", -1.0f, false, 0.0f, 0.0f, 120.0f, 0.7},
            {"free, knob 100", 99.0f / 229.0f, false, 0.0f, 0.0f, 120.0f, 2.0},
            {"MIDI at 120 BPM, 1/4 x 2", -1.0f, true, 0.0f, 1.0f / 15.0f, 120.0f, 1.0},
            {"60 BPM setting, host 100, 1/4 x 1", -1.0f, true, 41.0f / 381.0f, 0.0f, 100.0f, 1.0},
        },
        kRate, SweepingPhaser, [](CFx023Dsp& dsp, size_t frames) { return TrackProbePhase(dsp, frames).left; });
}

TEST(Phaser, RightChannelLagsByTheLrPhase)
{
    ExpectRightLagsByTheLrPhase(
        [](float phase)
        {
            auto dsp = SweepingPhaser();
            dsp->SetParameter(CFx023Dsp::kLfoFreq, 99.0f / 229.0f, 0);  // 2 Hz
            dsp->SetParameter(CFx023Dsp::kLfoPhase, phase, 0);
            return TrackProbePhase(*dsp, 80000);
        });
}

TEST(Phaser, ZModSlotsMoveTheRateAndTheDepth)
{
    const float cc1 = StepToValue(9, kNumZModSources, 0);
    // Depth 0 moved fully up by slot 1 is Depth 100; Depth 50 moved by -50 % is Depth 0.
    const struct
    {
        float depth, amount;
        float sameAsDepth;
    } depthCases[] = {{0.0f, 1.0f, 1.0f}, {0.5f, 0.25f, 0.0f}};
    for (const auto& c : depthCases)
    {
        auto moved = MakeEffect<CFx023Dsp>(kRate);
        moved->SetParameter(CFx023Dsp::kDepth, c.depth, 0);
        moved->SetParameter(ZModSourceParam(1), cc1, 0);
        moved->SetParameter(ZModAmountParam(1), c.amount, 0);
        moved->SetParameter(ZModValueParam(1), 1.0f, 0);
        auto plain = MakeEffect<CFx023Dsp>(kRate);
        plain->SetParameter(CFx023Dsp::kDepth, c.sameAsDepth, 0);
        EXPECT_TRUE(SameOutput(*moved, *plain)) << "Depth " << c.depth << " moved at amount " << c.amount;
    }
    {
        // Knob 2 Hz moved by +1 Hz (the amount whose text reads 1.000) sweeps at 3 Hz.
        auto dsp = SweepingPhaser();
        dsp->SetParameter(CFx023Dsp::kLfoFreq, 99.0f / 229.0f, 0);
        dsp->SetParameter(ZModSourceParam(0), cc1, 0);
        dsp->SetParameter(ZModAmountParam(0), 140.0f / 230.0f, 0);
        dsp->SetParameter(ZModValueParam(0), 1.0f, 0);
        EXPECT_EQ(Display(*dsp, ZModAmountParam(0), 140.0f / 230.0f), "1.000");
        const Trajectory track = TrackProbePhase(*dsp, 60000);
        EXPECT_NEAR(MeanPeriod(UpwardCrossings(track.left)), kRate / 3.0, 16.0);
    }
}
