// Multitap Chorus/Delay: the parameter table, echo positions and levels of the taps in samples,
// feedback and its ZMod, the LFO sweep of the taps (depth and period measured from the output),
// and the hardening of its state (phase wrap, ring clamp, NaN, rate change).

#include "dsp/effects/CFx018Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/PhaseTriangle.h"
#include "effects/EffectResponse.h"
#include "dsp/EffectParams.h"

namespace
{
// Parameter indexes of tap k (0-3).
int DelayOf(int k) { return 33 + 4 * k; }
int DepthOf(int k) { return 34 + 4 * k; }
int LevelOf(int k) { return 35 + 4 * k; }
int PanOf(int k) { return 36 + 4 * k; }

// Wet only, every tap silent and still, no feedback: a clean field for one tap.
std::unique_ptr<CFx018Dsp> MakeBareEffect(float rate)
{
    auto dsp = MakeEffect<CFx018Dsp>(rate);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    for (int k = 0; k < 4; ++k)
    {
        dsp->SetParameter(DepthOf(k), 0.0f, 0);
        dsp->SetParameter(LevelOf(k), 0.0f, 0);
    }
    dsp->SetParameter(CFx018Dsp::kFeedback, 0.5f, 0);
    return dsp;
}
}  // namespace

TEST(MultitapChorusDelay, ParameterTable)
{
    CFx018Dsp dsp(nullptr, 4);
    // Texts at 0, at 1 and at the default.
    response::ExpectParamTable(dsp,
        {
            {CFx018Dsp::kLfoFreq, "LFO Freq", "Hz", 41.0f / 62.0f, {{0.0f, " 0.020"}, {1.0f, "13.000"}}, " 1.000"},
            {CFx018Dsp::kTap1DelayTime, "Tap1(000) Delay Time", "ms", 99.0f / 126.0f,
                {{0.0f, "  1.00"}, {1.0f, "570.00"}}, "300.00"},
            {CFx018Dsp::kTap1Depth, "Tap1(000) Depth", "", 5.0f / 30.0f, {{0.0f, " 0.00"}, {1.0f, "30.00"}}, " 5.00"},
            {CFx018Dsp::kTap1Level, "Tap1(000) Level", "", 10.0f / 30.0f, {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "10.00"},
            {CFx018Dsp::kTap1Pan, "Tap1(000) Pan", "", 0.0f, {{0.0f, "L6.00"}, {1.0f, "R6.00"}}, "L6.00"},
            {CFx018Dsp::kTap1DelayTime + CFx018Dsp::kTapRows, "Tap2(180) Delay Time", "ms", 79.0f / 126.0f,
                {{0.0f, "  1.00"}, {1.0f, "570.00"}}, "200.00"},
            {CFx018Dsp::kTap1Depth + CFx018Dsp::kTapRows, "Tap2(180) Depth", "", 5.0f / 30.0f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, " 5.00"},
            {CFx018Dsp::kTap1Level + CFx018Dsp::kTapRows, "Tap2(180) Level", "", 10.0f / 30.0f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "10.00"},
            {CFx018Dsp::kTap1Pan + CFx018Dsp::kTapRows, "Tap2(180) Pan", "", 1.0f, {{0.0f, "L6.00"}, {1.0f, "R6.00"}},
                "R6.00"},
            {CFx018Dsp::kTap1DelayTime + 2 * CFx018Dsp::kTapRows, "Tap3(090) Delay Time", "ms", 19.0f / 126.0f,
                {{0.0f, "  1.00"}, {1.0f, "570.00"}}, " 20.00"},
            {CFx018Dsp::kTap1Depth + 2 * CFx018Dsp::kTapRows, "Tap3(090) Depth", "", 0.5f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "15.00"},
            {CFx018Dsp::kTap1Level + 2 * CFx018Dsp::kTapRows, "Tap3(090) Level", "", 1.0f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "30.00"},
            {CFx018Dsp::kTap1Pan + 2 * CFx018Dsp::kTapRows, "Tap3(090) Pan", "", 0.25f,
                {{0.0f, "L6.00"}, {1.0f, "R6.00"}}, "L3.00"},
            {CFx018Dsp::kTap1DelayTime + 3 * CFx018Dsp::kTapRows, "Tap4(270) Delay Time", "ms", 19.0f / 126.0f,
                {{0.0f, "  1.00"}, {1.0f, "570.00"}}, " 20.00"},
            {CFx018Dsp::kTap1Depth + 3 * CFx018Dsp::kTapRows, "Tap4(270) Depth", "", 0.5f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "15.00"},
            {CFx018Dsp::kTap1Level + 3 * CFx018Dsp::kTapRows, "Tap4(270) Level", "", 1.0f,
                {{0.0f, " 0.00"}, {1.0f, "30.00"}}, "30.00"},
            {CFx018Dsp::kTap4Pan, "Tap4(270) Pan", "", 0.75f, {{0.0f, "L6.00"}, {1.0f, "R6.00"}}, "R3.00"},
            response::SignedPercentRow(49, "Tap1(000) Feedback", 0.6f, "+ 20.0"),
        });
    char text[kDspTextSize];

    // Values in between and the centre of a pan.
    response::ExpectDisplays(dsp,
        {{CFx018Dsp::kTap1Pan, 0.5f, "Center"}, {CFx018Dsp::kTap1Depth, 0.5f, "15.00"},
            {CFx018Dsp::kFeedback, 0.5f, "   0.0"}, {CFx018Dsp::kFeedback, 0.25f, "- 50.0"},
            {CFx018Dsp::kTap1DelayTime, 0.5f, "120.00"}});

    // The common parameters this effect reshapes: Dry/Wet's default, the feedback ZMod slot.
    EXPECT_EQ(dsp.GetParameterDefault(kParamDryWet), 0.5f);
    EXPECT_EQ(dsp.GetParameterDefault(kParamBypass), 0.0f);
    dsp.GetParameterName(ZModValueParam(0), text);
    EXPECT_STREQ(text, "ZMod:Tap1 Feedback");
    dsp.GetParameterName(ZModValueParam(1), text);
    EXPECT_STREQ(text, "");
    dsp.GetParameterLabel(ZModAmountParam(0), text);
    EXPECT_STREQ(text, "");
    for (const auto& d : {std::make_pair(0.0f, "-100.000"), std::make_pair(0.5f, "0.000"),
             std::make_pair(0.75f, "50.000"), std::make_pair(1.0f, "100.000")})
    {
        dsp.GetParameterDisplay(ZModAmountParam(0), text, d.first);
        EXPECT_STREQ(text, d.second) << d.first;
    }

    // Own values are kept as given.
    EXPECT_EQ(dsp.SetParameter(CFx018Dsp::kTap1Pan + CFx018Dsp::kTapRows, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp.GetParameter(CFx018Dsp::kTap1Pan + CFx018Dsp::kTapRows), 0.3f);
}

TEST(MultitapChorusDelay, DefaultProgram)
{
    auto dsp = MakeEffect<CFx018Dsp>(48000.0f);
    EXPECT_NEAR(dsp->GetLfoRate(), 1.0f, 1e-6f);
    EXPECT_NEAR(dsp->GetFeedback(), 0.2f, 1e-6f);
    const float times[] = {300.0f, 200.0f, 20.0f, 20.0f};
    const float depths[] = {200.0f / 7.0f, 200.0f / 7.0f, 720.0f / 7.0f, 720.0f / 7.0f};
    const float gains[][2] = {{0.25f, 0.0f}, {0.0f, 0.25f}, {0.5625f, 0.1875f}, {0.1875f, 0.5625f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(dsp->GetTapDelayTime(k), times[k], 1e-4f) << k;
        EXPECT_NEAR(dsp->GetTapDepth(k), depths[k], 1e-4f) << k;
        EXPECT_NEAR(dsp->GetTapGain(k, 0), gains[k][0], 1e-6f) << k;
        EXPECT_NEAR(dsp->GetTapGain(k, 1), gains[k][1], 1e-6f) << k;
    }
}

// One tap at a time: the echo of an impulse lands D = ms x rate / 1000 + 1 samples late, split
// over D's two neighbours by its fraction, with the tap's panned level 0.75 x level x (1 -/+ pan) / 2.
TEST(MultitapChorusDelay, EchoesLandAtTheirDelayWithTheirPannedLevel)
{
    const struct
    {
        const char* name;
        float rate;
        int tap;
        float delayValue, ms;
        float levelValue, panValue;
        float left, right;
        double expectedDelay;  // samples
    } rows[] = {
        {"longest at 48 kHz, hard left", 48000.0f, 0, 1.0f, 570.0f, 1.0f, 0.0f, 0.75f, 0.0f, 27361.0},
        {"120 ms centred", 48000.0f, 1, 0.5f, 120.0f, 1.0f, 0.5f, 0.375f, 0.375f, 5761.0},
        {"shortest, half level, hard right", 48000.0f, 2, 0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.375f, 49.0},
        {"32.5 ms at 44.1 kHz, pan -3", 44100.0f, 3, 0.25f, 32.5f, 1.0f, 0.25f, 0.5625f, 0.1875f, 1434.25},
        {"longest at 192 kHz still fits", 192000.0f, 0, 1.0f, 570.0f, 1.0f, 0.0f, 0.75f, 0.0f, 109441.0},
        // Past 192 kHz the longest time no longer fits the ring: it is held at 2^17 - 482.
        {"longest at 384 kHz is held at the ring", 384000.0f, 0, 1.0f, 570.0f, 1.0f, 0.0f, 0.75f, 0.0f, 130590.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(row.rate);
        dsp->SetParameter(DelayOf(row.tap), row.delayValue, 0);
        dsp->SetParameter(LevelOf(row.tap), row.levelValue, 0);
        dsp->SetParameter(PanOf(row.tap), row.panValue, 0);
        EXPECT_NEAR(dsp->GetTapDelayTime(row.tap), row.ms, 1e-4f);

        const size_t n = static_cast<size_t>(row.expectedDelay);
        const StereoBuffer out = spectrum::ImpulseResponse(*dsp, static_cast<size_t>(row.rate / 4), 0.5f, 0.5f, n + 64);
        const double frac = row.expectedDelay - static_cast<double>(n);
        for (int ch = 0; ch < 2; ++ch)
        {
            const std::vector<float>& y = ch ? out.right : out.left;
            const float level = ch ? row.right : row.left;
            // The delay is a float: its rounding (two float steps of D at most) moves that much of
            // the echo to the next sample. The settled gains rest within 6e-5 of their targets.
            const double moved = 2.0 * row.expectedDelay * 0x1p-23 + 1e-5;
            EXPECT_NEAR(y[n], 0.5 * level * (1.0 - frac), 0.5 * level * moved + 1e-7) << "channel " << ch;
            EXPECT_NEAR(y[n] + y[n + 1], 0.5f * level, 0.5f * level * 6e-5f + 1e-7f) << "channel " << ch;
            // Nothing else but the dry smoother resting near 0 (below -120 dB).
            for (size_t i = 0; i < y.size(); ++i)
            {
                const float rest = (i == n || i == n + 1) ? 0.0f : std::fabs(y[i]);
                ASSERT_LT(rest, 1e-6f) << "channel " << ch << ", sample " << i;
            }
        }
    }
}

// Tap 1 feeds back: it hears the line D samples back and its output enters the line one sample
// later, so echo j (from 0) lies at j (D + 1) + D with 0.75 x 0.5 x feedback^j.
TEST(MultitapChorusDelay, FeedbackEchoesDecayGeometricallyAndFollowTheirZMod)
{
    const float kLimit = 0.999969482421875f;
    const struct
    {
        const char* name;
        float feedbackValue;
        float zmodSource, zmodAmount, zmodValue;  // slot 0
        bool otherSlot;                           // the same modulation on slot 1 instead
        double gain;
    } rows[] = {
        {"+50", 0.75f, 0.0f, 0.5f, 0.5f, false, 0.5},
        {"-100 inverts at the limit", 0.0f, 0.0f, 0.5f, 0.5f, false, -kLimit},
        {"+100 plus ZMod is held at the limit", 1.0f, 1.0f, 1.0f, 1.0f, false, kLimit},
        {"0 with ZMod +100 x +0.5", 0.5f, 1.0f, 1.0f, 0.75f, false, 0.5},
        {"0 with ZMod -50 x +1", 0.5f, 1.0f, 0.25f, 1.0f, false, -0.5},
        {"slot 1 drives nothing", 0.5f, 1.0f, 1.0f, 0.75f, true, 0.0},
    };
    constexpr size_t kD = 49;  // 1 ms at 48 kHz, plus one sample
    constexpr int kEchoes = 100;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(48000.0f);
        dsp->SetParameter(DelayOf(0), 0.0f, 0);
        dsp->SetParameter(LevelOf(0), 1.0f, 0);
        dsp->SetParameter(PanOf(0), 0.0f, 0);
        const int slot = row.otherSlot ? 20 : 16;
        dsp->SetParameter(slot, row.zmodSource, 0);
        dsp->SetParameter(slot + 1, row.zmodAmount, 0);
        dsp->SetParameter(slot + 2, row.zmodValue, 0);
        dsp->SetParameter(CFx018Dsp::kFeedback, row.feedbackValue, 0);
        const StereoBuffer out = spectrum::ImpulseResponse(*dsp, 12000, 0.5f, 0.5f, kEchoes * (kD + 1) + 8);
        double expected = 0.375;
        for (int j = 0; j < kEchoes; ++j)
        {
            const size_t at = static_cast<size_t>(j) * (kD + 1) + kD;
            const double heard = static_cast<double>(out.left[at]) + out.left[at + 1];
            // The feedback smoother rests within 5e-6 of its target, and each echo compounds it.
            ASSERT_NEAR(heard, expected, 1e-5 + 5e-6 * j * std::fabs(expected)) << "echo " << j;
            expected *= row.gain;
        }
    }
}

// A ramp in reads back as a ramp delayed by the tap's delay, so the delay of every output sample
// can be read off: a triangle from the base delay to base + depth with the LFO's period. Tap 1
// sweeps on the left; tap 2, still at 1 ms on the right, calibrates the gain of the road (the
// settled smoothers rest a few 1e-6 off their targets).
TEST(MultitapChorusDelay, TapSweepsItsDepthAtTheLfoRate)
{
    const struct
    {
        const char* name;
        float rate;
        float lfoValue;
        float depthValue;
        double period;  // samples
        double depth;   // samples
    } rows[] = {
        {"1 Hz, depth 30", 48000.0f, 41.0f / 62.0f, 1.0f, 48000.0, 480.0},
        {"13 Hz, depth 15 at 96 kHz", 96000.0f, 1.0f, 0.5f, 96000.0 / 13.0, 720.0 / 7.0},
        {"13 Hz, depth 5 at 8 kHz", 8000.0f, 1.0f, 5.0f / 30.0f, 8000.0 / 13.0, 200.0 / 7.0},
        {"depth 12 sits on the curve's first break", 48000.0f, 1.0f, 0.4f, 48000.0 / 13.0, 480.0 / 7.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(row.rate);
        dsp->SetParameter(CFx018Dsp::kLfoFreq, row.lfoValue, 0);
        dsp->SetParameter(DelayOf(0), 0.0f, 0);
        dsp->SetParameter(DepthOf(0), row.depthValue, 0);
        dsp->SetParameter(LevelOf(0), 1.0f, 0);
        dsp->SetParameter(PanOf(0), 0.0f, 0);
        dsp->SetParameter(DelayOf(1), 0.0f, 0);
        dsp->SetParameter(LevelOf(1), 1.0f, 0);
        dsp->SetParameter(PanOf(1), 1.0f, 0);
        const double base = row.rate / 1000.0 + 1.0;
        RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(row.rate / 4));

        const size_t frames = static_cast<size_t>(2.2 * row.period) + 1024;
        const double slope = 0.9 / static_cast<double>(frames);
        StereoBuffer in(frames), out(frames);
        for (size_t i = 0; i < frames; ++i)
            in.left[i] = in.right[i] = static_cast<float>(slope * static_cast<double>(i));
        ProcessStereoBlock(*dsp, in, out);

        std::vector<double> delay;
        for (size_t i = 1024; i < frames; ++i)
        {
            const double still = static_cast<double>(i) - base;
            delay.push_back(static_cast<double>(i) - still * out.left[i] / out.right[i]);
        }
        double lo = 1e9, hi = -1e9;
        for (double d : delay)
        {
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
        EXPECT_NEAR(lo, base, 0.2);
        EXPECT_NEAR(hi - lo, row.depth, 0.2);
        // Upward crossings of the middle, interpolated between samples.
        const double mid = 0.5 * (lo + hi);
        std::vector<double> crossings;
        for (size_t i = 1; i < delay.size(); ++i)
            if (delay[i - 1] < mid && delay[i] >= mid)
                crossings.push_back(static_cast<double>(i - 1) + (mid - delay[i - 1]) / (delay[i] - delay[i - 1]));
        ASSERT_GE(crossings.size(), 2u);
        EXPECT_NEAR(crossings[1] - crossings[0], row.period, 1.0);
    }
}

// The four phases start together and stay together: the taps of the default program sweep in step.
TEST(MultitapChorusDelay, PhaseTriangleIsExactAtBothEndsOfTheSignedRange)
{
    const struct
    {
        uint32_t phase;
        float t;
    } rows[] = {{0u, 0.0f}, {0x40000000u, 0.5f}, {0x7FFFFFFFu, 1.0f}, {0x80000000u, 1.0f}, {0x80000001u, 1.0f},
        {0xC0000000u, 0.5f}, {0xFFFFFFFFu, 0x1p-31f}, {0x00000001u, 0x1p-31f}};
    for (const auto& row : rows)
        EXPECT_EQ(PhaseTriangle(row.phase), row.t) << std::hex << row.phase;
}

TEST(MultitapChorusDelay, RateCurveIsContinuous)
{
    // The middle piece and both ends are the stored programs' rates; the outer pieces meet it.
    auto dsp = MakeEffect<CFx018Dsp>(48000.0f);
    const struct
    {
        float x, hz;
    } rows[] = {{0.0f, 0.02f}, {20.0f, 0.46f}, {39.5f, 0.889f}, {40.0f, 0.9f}, {41.0f, 1.0f}, {51.5f, 2.05f},
        {52.0f, 2.1f}, {57.0f, 7.55f}, {62.0f, 13.0f}};
    for (const auto& row : rows)
    {
        dsp->SetParameter(CFx018Dsp::kLfoFreq, row.x / 62.0f, 0);
        EXPECT_NEAR(dsp->GetLfoRate(), row.hz, 1e-4f) << row.x;
    }
    // A knob turned by a hair moves the rate by a hair: no step anywhere, and never backwards.
    float last = 0.0f;
    for (int i = 0; i <= 6200; ++i)
    {
        dsp->SetParameter(CFx018Dsp::kLfoFreq, static_cast<float>(i) / 6200.0f, 0);
        const float hz = dsp->GetLfoRate();
        if (i > 0)
        {
            EXPECT_GE(hz, last) << "at " << i / 100.0f;
            EXPECT_LT(hz - last, 0.012f) << "at " << i / 100.0f << ": " << last << " to " << hz << " Hz";
        }
        last = hz;
    }
    dsp->ResetEventQueue();
    // The phase increment, as the tap values, waits for its offset.
    const uint32_t before = dsp->GetLfoPhaseIncrement();
    dsp->SetParameter(CFx018Dsp::kLfoFreq, 0.0f, 100);
    EXPECT_EQ(dsp->GetLfoPhaseIncrement(), before);
    const float delay = dsp->GetTapBaseDelay(0);
    dsp->SetParameter(CFx018Dsp::kTap1DelayTime, 0.0f, 100);
    EXPECT_EQ(dsp->GetTapBaseDelay(0), delay);
    StereoBuffer in(128), out(128);
    dsp->ClearReadMeters();
    dsp->ProcessReplacing(in.Channels(), out.Channels(), 100);
    EXPECT_EQ(dsp->GetLfoPhaseIncrement(), before);
    EXPECT_EQ(dsp->GetTapBaseDelay(0), delay);
    dsp->ProcessReplacing(in.Channels(), out.Channels(), 128);
    EXPECT_LT(dsp->GetLfoPhaseIncrement(), before);
    EXPECT_NEAR(dsp->GetTapBaseDelay(0), 49.0f, 1e-3f);
    dsp->ResetEventQueue();
}

TEST(MultitapChorusDelay, NonFiniteInputAndValuesNeverStickInTheFeedback)
{
    auto dsp = MakeBareEffect(48000.0f);
    dsp->SetParameter(DelayOf(0), 0.0f, 0);
    dsp->SetParameter(LevelOf(0), 1.0f, 0);
    dsp->SetParameter(PanOf(0), 0.0f, 0);
    dsp->SetParameter(CFx018Dsp::kFeedback, 1.0f, 0);
    RunConstant(*dsp, 0.0f, 0.0f, 12000);
    StereoBuffer in(4096), out(4096);
    in.left[0] = in.right[0] = 0.5f;
    for (size_t i = 10; i < 30; ++i)
    {
        in.left[i] = std::numeric_limits<float>::quiet_NaN();
        in.right[i] = std::numeric_limits<float>::infinity();
    }
    ProcessStereoBlock(*dsp, in, out);
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
    // The impulse still circulates at the expected level.
    EXPECT_NEAR(out.left[50 * 40 + 49] + out.left[50 * 40 + 50], 0.375 * std::pow(0.999969482421875, 40), 1e-4);

    // Values a host could never send, straight to the effect: still finite, still bounded.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f};
    const int32_t hit[] = {kParamDryWet, ZModAmountParam(0), ZModValueParam(0), CFx018Dsp::kLfoFreq,
        CFx018Dsp::kTap1DelayTime, CFx018Dsp::kTap1Depth, CFx018Dsp::kTap1Level, CFx018Dsp::kTap1Pan,
        CFx018Dsp::kFeedback};
    for (float v : bad)
    {
        for (int32_t i : hit)
            dsp->SetParameter(i, v, 0);
        dsp->SetParameter(ZModSourceParam(0), 1.0f, 0);
        for (int b = 0; b < 8; ++b)
        {
            ProcessStereoBlock(*dsp, in, out);
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f) << v << " " << i;
        }
    }
}
