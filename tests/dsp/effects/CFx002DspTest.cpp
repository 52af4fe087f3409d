// Dyna Compressor: its parameter table, the lookahead as the wet path's delay, the static curve of
// the feedback gain computer with its make-up gain, the channel link, the attack time, the Output
// Level ZMod and the detectors' return to exact zeros in silence.

#include "dsp/effects/CFx002Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "effects/EffectResponse.h"
#include "dsp/EffectParams.h"

using namespace response;

namespace
{
constexpr float kRate = 48000.0f;

// Normalised value of a physical one: the inverse of the parameter's linear range.
float Norm(float x, float lo, float hi) { return (x - lo) / (hi - lo); }

float SensitivityValue(float e) { return Norm(e, 1.0f, 100.0f); }

// The gain computer G := k + (1 - k)(1 - U) G settles where G = k / (k + U (1 - k)); with a constant
// input of magnitude a the held and smoothed envelope U is a itself.
double SteadyGain(double k, double a) { return k / (k + a * (1.0 - k)); }
}  // namespace

TEST(DynaCompressor, ParameterTable)
{
    auto dsp = MakeEffect<CFx002Dsp>(kRate);
    // Texts at 0, at 1 and at the default.
    ExpectParamTable(*dsp,
        Rows({
            {
                {CFx002Dsp::kLink, "Envelope L/R Link", "", 0.0f, {{0.0f, "L+R"}, {1.0f, "L R"}}, "L+R"},
                {CFx002Dsp::kSensitivity, "Sensitivity", "", 0.494949f, {{0.0f, "  1.0"}, {1.0f, "100.0"}}, " 50.0"},
                {CFx002Dsp::kAttack, "Attack", "ms", 0.004001f, {{0.0f, "0.100"}, {1.0f, "500.0"}}, "2.100"},
            },
            PreEqRows(CFx002Dsp::kTrim, "Pre EQ Trim", "Pre EQ Low Gain", "Pre EQ High Gain"),
            {PercentRow(CFx002Dsp::kOutputLevel, "Output Level", 0.35f, " 35.0")},
        }));

    // The Output Level is ZMod slot 0's target; its amount is a depth in percent of the range.
    EXPECT_EQ(Name(*dsp, ZModValueParam(0)), "ZMod:Output Level");
    EXPECT_EQ(Name(*dsp, ZModValueParam(1)), "");
    EXPECT_EQ(Label(*dsp, ZModAmountParam(0)), "");
    response::ExpectDisplays(*dsp,
        {{ZModAmountParam(0), 0.0f, "-100.0"}, {ZModAmountParam(0), 1.0f, "+100.0"},
            {ZModAmountParam(0), 0.5f, "   0.0"}});

    // The link is a switch from 0.5 up; the plug-in stores what SetParameter answers.
    EXPECT_EQ(Display(*dsp, CFx002Dsp::kLink, 0.5f), "L R");
    EXPECT_EQ(Display(*dsp, CFx002Dsp::kLink, 0.4999f), "L+R");
    EXPECT_EQ(dsp->SetParameter(CFx002Dsp::kLink, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(CFx002Dsp::kLink, 0.4999f, 0), 0.0f);
    EXPECT_EQ(dsp->GetParameter(CFx002Dsp::kLink), 0.4999f);
    EXPECT_EQ(dsp->SetParameter(CFx002Dsp::kSensitivity, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp->GetParameter(CFx002Dsp::kSensitivity), 0.3f);
}

// With the pre-equaliser flat, the wet path is the lookahead plus the high shelf's one-sample lag
// behind the input. Rates whose 28 frames at 48 kHz would reach the 256-frame ring stay inside it.
TEST(DynaCompressor, LookaheadIsTheWetPathsDelay)
{
    const struct
    {
        float rate;
        size_t lookahead;
    } cases[] = {{44100.0f, 25}, {48000.0f, 28}, {96000.0f, 56}, {192000.0f, 112}, {768000.0f, 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        auto dsp = MakeEffect<CFx002Dsp>(c.rate);
        Settle(*dsp, c.rate);
        const StereoBuffer out = Impulse(*dsp, 0.01f, -0.01f, 400);
        size_t peak = 0;
        for (size_t n = 0; n < out.left.size(); ++n)
            if (std::fabs(out.left[n]) > std::fabs(out.left[peak]))
                peak = n;
        EXPECT_EQ(peak, c.lookahead + 1);
        for (size_t n = 0; n < peak; ++n)
            ASSERT_LT(std::fabs(out.left[n]), 1e-5f) << "frame " << n;
        EXPECT_GT(out.left[peak], 0.0f);
        EXPECT_LT(out.right[peak], 0.0f);
        EXPECT_FLOAT_EQ(out.right[peak], -out.left[peak]);
    }
}

// A constant input of magnitude a settles at a x G x make-up x level, with G from the static curve
// and the make-up gain that Sensitivity pins: 5.248 at 1, 11.52 at 50, 12.8 at 60, 32 at 90 and 64 at
// 100 (k falls from 0.109 to 0.01). The curve is the same at every rate.
TEST(DynaCompressor, SteadyStateFollowsSensitivityMakeupAndLevel)
{
    const struct
    {
        float sensitivity;
        double k, makeup;
    } settings[] = {{1, 0.109, 5.248}, {50, 0.06, 11.52}, {60, 0.05, 12.8}, {90, 0.02, 32}, {100, 0.01, 64}};
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (const auto& s : settings)
            for (float a : {1.0f, 0.25f, 0.001f})
            {
                SCOPED_TRACE("rate " + std::to_string(rate) + ", sensitivity " + std::to_string(s.sensitivity) +
                    ", input " + std::to_string(a));
                auto dsp = MakeEffect<CFx002Dsp>(rate);
                dsp->SetParameter(CFx002Dsp::kSensitivity, SensitivityValue(s.sensitivity), 0);
                float l, r;
                Constant(*dsp, a, -a, static_cast<size_t>(rate), l, r);
                const double expected = a * SteadyGain(s.k, a) * s.makeup * 0.35;
                EXPECT_NEAR(l, expected, 2e-4 * expected);
                EXPECT_NEAR(r, -expected, 2e-4 * expected);
            }
}

// Unlinked, each detector hears its own channel; linked, both hear the signed mean of the two, so a
// quiet channel is compressed with the loud one and opposite channels cancel in the detector.
TEST(DynaCompressor, LinkSharesTheDetectorBetweenChannels)
{
    const double k = 0.06, makeup = 11.52, level = 0.35;  // the defaults
    const struct
    {
        bool link;
        float l, r;
        double detectL, detectR;
    } cases[] = {
        {false, 1.0f, 0.01f, 1.0, 0.01},
        {true, 1.0f, 0.01f, 0.505, 0.505},
        {false, 0.05f, -0.05f, 0.05, 0.05},
        {true, 0.05f, -0.05f, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.link ? "linked " : "unlinked ") + std::to_string(c.l) + ", " + std::to_string(c.r));
        auto dsp = MakeEffect<CFx002Dsp>(kRate);
        dsp->SetParameter(CFx002Dsp::kLink, c.link ? 1.0f : 0.0f, 0);
        float l, r;
        Constant(*dsp, c.l, c.r, 48000, l, r);
        const double el = c.l * SteadyGain(k, c.detectL) * makeup * level;
        const double er = c.r * SteadyGain(k, c.detectR) * makeup * level;
        EXPECT_NEAR(l, el, 2e-4 * std::fabs(el));
        EXPECT_NEAR(r, er, 2e-4 * std::fabs(er));
    }
}

// The attack smoothing covers 90 % of a step in the Attack time, at every rate.
TEST(DynaCompressor, AttackCoversNinetyPercentOfAStepInTheAttackTime)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (float ms : {0.5f, 2.1f, 20.0f})
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(ms) + " ms");
            auto dsp = MakeEffect<CFx002Dsp>(rate);
            dsp->SetParameter(CFx002Dsp::kAttack, Norm(ms, 0.1f, 500.0f), 0);
            Settle(*dsp, rate);
            const double frames = ms * 0.001 * rate;
            StereoBuffer in(1, 0.5f), out(1);
            size_t reached = 0;
            for (size_t n = 1; n <= static_cast<size_t>(frames) + 2 && reached == 0; ++n)
            {
                dsp->ProcessReplacing(in.Channels(), out.Channels(), 1);
                if (dsp->Record().envelope[0] >= 0.45f)
                    reached = n;
            }
            EXPECT_NEAR(static_cast<double>(reached), std::ceil(frames), 1.0);
        }
}

// ZMod slot 0 moves the Output Level by its depth x the bipolar value, limited to 0..100.
TEST(DynaCompressor, ZModMovesTheOutputLevelWithinItsRange)
{
    const float a = 0.25f;
    const double gain = a * SteadyGain(0.06, a) * 11.52;
    const struct
    {
        bool on;
        float amount, value;
        double level;
    } cases[] = {
        {true, 1.0f, 1.0f, 1.0},    // 35 + 100, limited
        {true, 1.0f, 0.0f, 0.0},    // 35 - 100, limited
        {true, 1.0f, 0.75f, 0.85},  // 35 + 50
        {true, 0.25f, 1.0f, 0.0},   // 35 - 50, limited
        {true, 0.6f, 0.25f, 0.25},  // 35 + 20 x -0.5
        {false, 1.0f, 1.0f, 0.35},  // source off: no offset
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.amount) + ", " + std::to_string(c.value));
        auto dsp = MakeEffect<CFx002Dsp>(kRate);
        if (c.on)
        {
            DriveZMod(*dsp, 0, c.amount, c.value);
        }
        else
        {
            dsp->SetParameter(ZModAmountParam(0), c.amount, 0);
            dsp->SetParameter(ZModValueParam(0), c.value, 0);
        }
        float l, r;
        Constant(*dsp, a, a, 48000, l, r);
        EXPECT_NEAR(l, gain * c.level, 1e-4);
        EXPECT_NEAR(r, gain * c.level, 1e-4);
    }
}

// After a burst, 30 s of silence leave no denormal in the detectors or the shelf histories. (The
// flush quantises them to steps of the bias's last bit, so they come to rest within a few steps of
// zero; without it the held level decays into the denormal range within 8 s and stays there.)
TEST(DynaCompressor, SilenceLeavesNoDenormalState)
{
    auto dsp = MakeEffect<CFx002Dsp>(kRate);
    dsp->SetParameter(CFx002Dsp::kLowGain, 1.0f, 0);  // the shelves boosted, their tails longest
    dsp->SetParameter(CFx002Dsp::kHighGain, 0.0f, 0);
    RunSignal(*dsp, StereoNoise(24000, 5));
    Settle(*dsp, kRate, 30.0f);

    const Fx002Record& rec = dsp->Record();
    const float* states[] = {rec.held, rec.envelope, rec.preEq.x1, rec.preEq.y1};
    for (const float* state : states)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NE(std::fpclassify(state[i]), FP_SUBNORMAL) << state[i];
            EXPECT_LT(std::fabs(state[i]), 1e-5f);
        }
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(rec.gain[i], 1.0f, 1e-4f);
}

TEST(DynaCompressor, ShelvesStayStableAtEveryRate)
{
    ExpectPreEqShelvesStableAtEveryRate<CFx002Dsp>(CFx002Dsp::kLowGain);
}
