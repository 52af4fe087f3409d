// Phaser: the parameter table, the LFO measured from the phase it sweeps, the all-pass cascade
// and the feedback loop against their textbook responses, and the ends of the coefficient,
// resonance and damping ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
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

// The loop gain of a Resonance setting (-100 .. 100) as the knob scales it.
double LoopGain(double resonance) { return resonance * 0.01 * 0.999969482421875; }

// The wet path with the sweep at rest (coefficient a = -Manual, step k) and the feedback
// unfiltered, from the loop's equations alone: the chain C = z^-k ((a + z^-k) / (1 + a z^-k))^4
// fed back with gain g, C / (1 - g C).
std::complex<double> LoopModel(double f, double rate, int step, double manual, double gain)
{
    const std::complex<double> zk = std::polar(1.0, -2.0 * kPi * f / rate * step);
    const std::complex<double> chain = zk * std::pow((-manual + zk) / (1.0 - manual * zk), 4);
    return chain / (1.0 - gain * chain);
}

// A wet-only phaser with the sweep at rest.
std::unique_ptr<CFx023Dsp> RestingLoop(float manual, double resonance, float rate = kRate)
{
    auto dsp = WetPhaser(rate);
    dsp->SetParameter(CFx023Dsp::kDepth, 0.0f, 0);
    dsp->SetParameter(CFx023Dsp::kManual, manual, 0);
    dsp->SetParameter(CFx023Dsp::kResonance, NormalizeRange(static_cast<float>(resonance), -100.0f, 100.0f), 0);
    return dsp;
}

// The RMS level in dB of the left output over its second half, for a sine of `hz` at 0.25 in
// both channels (the first half lets the loop settle).
double ToneLevelDb(CR4417FxDsp& dsp, double hz, size_t frames)
{
    StereoBuffer in(frames), out(frames);
    for (size_t i = 0; i < frames; ++i)
        in.left[i] = in.right[i] = static_cast<float>(0.25 * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate));
    ProcessStereoBlock(dsp, in, out);
    double sum = 0.0;
    for (size_t i = frames / 2; i < frames; ++i)
        sum += static_cast<double>(out.left[i]) * out.left[i];
    const size_t measured = frames - frames / 2;
    return 10.0 * std::log10(sum / static_cast<double>(measured));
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
                // Silent within a second: below -120 dBFS from then on.
                float tail = 0.0f;
                for (size_t i = static_cast<size_t>(c.rate); i < ir.left.size(); ++i)
                    tail = std::fmax(tail, std::fabs(ir.left[i]));
                EXPECT_LT(tail, 1e-6f) << "the impulse response has died away after a second (Manual "
                                       << manual * 100.0f << ")";
            }
}

// At ordinary Resonance the feedback loop is what its equations say from 20 Hz up: whatever keeps
// the loop from carrying DC round stays below the audible band, and the blocking that the loop
// needs near +-100 does not reach these settings. Near +-90 it may start to, by a little, above
// 40 Hz. Wet only, the sweep at rest, every Manual up to 99.
TEST(Phaser, LoopFollowsItsEquationsAtOrdinaryResonance)
{
    const struct
    {
        double resonance;
        double from;       // Hz
        double tolerance;  // dB
    } cases[] = {{0.0, 20.0, 0.5}, {40.0, 20.0, 0.5}, {-40.0, 20.0, 0.5}, {90.0, 40.0, 1.5}, {-90.0, 40.0, 1.5}};
    std::vector<double> freqs;
    for (double f = 20.0; f < 200.0; f += 2.0)
        freqs.push_back(f);
    for (double f = 200.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 24.0))
        freqs.push_back(f);
    for (const auto& c : cases)
        for (float manual : {0.0f, 0.5f, 0.8f, 0.9f, 0.95f, 0.98f, 0.99f})
        {
            auto dsp = RestingLoop(manual, c.resonance);
            // Long enough for the slowest of these loops to die away.
            const size_t frames = static_cast<size_t>((std::fabs(c.resonance) > 50.0 ? 2.0f : 1.0f) * kRate);
            const StereoBuffer ir = spectrum::ImpulseResponse(*dsp, static_cast<size_t>(kRate), 0.5f, 0.5f, frames);
            double worst = 0.0, where = 0.0;
            for (double f : freqs)
            {
                if (f < c.from)
                    continue;
                const double model = spectrum::Db(std::abs(LoopModel(f, kRate, 1, manual, LoopGain(c.resonance))));
                const double off = spectrum::MagnitudeDb(ir.left, f, kRate, 0.5) - model;
                if (std::fabs(off) > std::fabs(worst))
                {
                    worst = off;
                    where = f;
                }
            }
            EXPECT_LE(std::fabs(worst), c.tolerance)
                << "Resonance " << c.resonance << ", Manual " << manual * 100.0f << ": " << worst
                << " dB off the loop's response at " << where << " Hz";
        }
}

// What the loop feeds back in phase it lifts by 1 / (1 - g): at Manual 50 a 30 Hz tone passes the
// chain nearly unturned, so Resonance +40 raises it by about 4.4 dB over Resonance 0.
TEST(Phaser, ResonanceLiftsALowToneAsTheLoopGainSays)
{
    const double hz = 30.0;
    auto plain = RestingLoop(0.5f, 0.0);
    auto resonant = RestingLoop(0.5f, 40.0);
    RunConstant(*plain, 0.0f, 0.0f, static_cast<size_t>(kRate));
    RunConstant(*resonant, 0.0f, 0.0f, static_cast<size_t>(kRate));
    const double lift = ToneLevelDb(*resonant, hz, 96000) - ToneLevelDb(*plain, hz, 96000);
    const double expected = spectrum::Db(
        std::abs(LoopModel(hz, kRate, 1, 0.5, LoopGain(40.0))) / std::abs(LoopModel(hz, kRate, 1, 0.5, 0.0)));
    EXPECT_GT(expected, 4.0);
    EXPECT_NEAR(lift, expected, 0.5);
}

// The default program, its sweep running, against the loop's equations run sample by sample in
// double precision with nothing in the feedback path: a triangle LFO at Depth 30 sweeps the
// coefficient between -Manual and 0.43 above it, Resonance +40, High Damp at Thru, Dry/Wet +50
// (0.75 dry, 0.75 wet).
// Tones from 20 Hz up, each over more than one cycle of the sweep, keep their level within 0.5 dB.
TEST(Phaser, DefaultProgramRendersAsItsLoopEquations)
{
    const size_t frames = 2 * static_cast<size_t>(kRate);  // the 0.7 Hz sweep and a little more
    for (double hz :
        {20.0, 25.0, 31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 160.0, 250.0, 500.0, 1000.0, 2500.0, 6300.0, 16000.0})
    {
        auto dsp = MakeEffect<CFx023Dsp>(kRate);
        RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(kRate));
        const PhaserState& st = dsp->State();
        const double depth = dsp->GetStateBlock()->common.fxCurrent[CFx023Dsp::kDepthSmoother];
        const double manual = st.manual, shape = st.shape[0], gain = LoopGain(40.0);
        const bool triangle = st.triangle[0] != 0;
        ASSERT_EQ(st.allpassStep, 1);
        uint32_t phase = st.phase;
        const uint32_t increment = st.phaseIncrement;

        StereoBuffer in(frames), out(frames);
        std::vector<double> ref(frames);
        double past[5] = {}, now[5] = {};
        for (size_t i = 0; i < frames; ++i)
        {
            const double x = 0.25 * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate);
            in.left[i] = in.right[i] = static_cast<float>(x);
            ref[i] = 0.75 * x + 0.75 * past[4];
            phase += increment;
            const double p = static_cast<double>(static_cast<int32_t>(phase)) * 0x1p-31;
            const double v = triangle ? std::fabs(p) : (std::fabs(p) - 1.0) * p * 2.0 + 0.5;
            const double a = v * (1.0 + shape * (1.0 - v)) * depth - manual;
            now[0] = std::fmin(std::fmax(static_cast<double>(in.left[i]) + gain * past[4], -1.0), 1.0);
            for (int k = 1; k <= 4; ++k)
                now[k] = a * (now[k - 1] - past[k]) + past[k - 1];
            std::copy(now, now + 5, past);
        }
        ProcessStereoBlock(*dsp, in, out);
        double sumOut = 0.0, sumRef = 0.0;
        for (size_t i = frames / 4; i < frames; ++i)
        {
            sumOut += static_cast<double>(out.left[i]) * out.left[i];
            sumRef += ref[i] * ref[i];
        }
        EXPECT_NEAR(10.0 * std::log10(sumOut / sumRef), 0.0, 0.5) << hz << " Hz";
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
