// Exciter/Enhancer: its parameter table, the emphatic-point delay and the cross-feed delays in
// samples, the sign and law of the exciter blend, the sign of the enhancer depth, the three ZMod
// targets, and the state it leaves in silence.

#include "dsp/effects/CFx011Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "effects/EffectResponse.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"

using namespace response;
using spectrum::Magnitude;

namespace
{
constexpr float kRate = 48000.0f;
constexpr double kPiD = kPiOf<double>;

float BlendValue(float blend) { return (blend * 100.0f + 100.0f) / 200.0f; }  // blend -1..1
float PointValue(float point) { return point / 70.0f; }                       // knob 0..70

// Tolerances: the effect smoothers are flushed after each step, so they come to rest up to about
// 1e-4 of a frame (tau) or 1e-5 (blend, depth) short of their targets; the mix smoother leaves a
// dry part of a few 1e-6.

// A flat equaliser delays by one frame (the high shelf runs one frame behind the low shelf).
constexpr size_t kEqLag = 1;

std::unique_ptr<CFx011Dsp> Exciter(float rate, float blend, float point, float depth = 0.0f)
{
    auto dsp = MakeEffect<CFx011Dsp>(rate);
    dsp->SetParameter(CFx011Dsp::kBlend, BlendValue(blend), 0);
    dsp->SetParameter(CFx011Dsp::kPoint, PointValue(point), 0);
    dsp->SetParameter(CFx011Dsp::kDepth, depth, 0);
    return dsp;
}

// The exciter's delay in frames, from the centroid of its impulse response with blend 0: linear
// interpolation between frames i and i + 1 puts the centroid at tau.
double MeasureTau(CFx011Dsp& dsp, float rate)
{
    Settle(dsp, rate);
    const StereoBuffer out = Impulse(dsp, 0.25f, 0.25f, 100);
    double sum = 0.0, moment = 0.0;
    for (size_t n = 0; n < out.left.size(); ++n)
    {
        sum += out.left[n];
        moment += static_cast<double>(n) * out.left[n];
    }
    return moment / sum - static_cast<double>(kEqLag);
}

// The reference exciter in double precision: D delays by tau frames with linear interpolation,
// u_e = D e, d = e - u_e, u_d = D d, o = u_e - 2 b (d - u_d).
std::vector<double> ReferenceExciter(const std::vector<double>& e, double tau, double blend)
{
    const auto delay = [tau](const std::vector<double>& x)
    {
        const int i = static_cast<int>(tau);
        const double f = tau - i;
        std::vector<double> y(x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
        {
            const long a = static_cast<long>(n) - i, b = a - 1;
            const double near = a >= 0 ? x[static_cast<size_t>(a)] : 0.0;
            const double far = b >= 0 ? x[static_cast<size_t>(b)] : 0.0;
            y[n] = (1.0 - f) * near + f * far;
        }
        return y;
    };
    const std::vector<double> ue = delay(e);
    std::vector<double> d(e.size());
    for (size_t n = 0; n < e.size(); ++n)
        d[n] = e[n] - ue[n];
    const std::vector<double> ud = delay(d);
    std::vector<double> o(e.size());
    for (size_t n = 0; n < e.size(); ++n)
        o[n] = ue[n] - 2.0 * blend * (d[n] - ud[n]);
    return o;
}
}  // namespace

TEST(ExciterEnhancer, ParameterTable)
{
    auto dsp = MakeEffect<CFx011Dsp>(kRate);
    // Texts at 0, at 1 and at the default.
    ExpectParamTable(*dsp,
        Rows({
            {
                SignedPercentRow(32, "Exciter Blend", 0.75f, "+ 50.0"),
                {CFx011Dsp::kPoint, "Emphatic Point", "", 0.285714f, {{0.0f, " 0.00"}, {1.0f, "70.00"}}, "20.00"},
                {CFx011Dsp::kDelayLeft, "Enhancer Delay L", "ms", 0.585714f, {{0.0f, "0.000"}, {1.0f, "50.00"}},
                    "8.200"},
                {CFx011Dsp::kDelayRight, "Enhancer Delay R", "ms", 0.714286f, {{0.0f, "0.000"}, {1.0f, "50.00"}},
                    "10.00"},
                PercentRow(CFx011Dsp::kDepth, "Enhancer Depth", 0.0f, "  0.0"),
            },
            PreEqRows(CFx011Dsp::kTrim, "EQ Trim", "EQ Low Gain", "EQ High Gain"),
        }));
    for (int index = CFx011Dsp::kBlend; index <= CFx011Dsp::kHighGain; ++index)
    {
        EXPECT_EQ(dsp->SetParameter(index, 0.3f, 0), 0.3f) << index;
        EXPECT_EQ(dsp->GetParameter(index), 0.3f) << index;
        // A NaN is refused: the parameter keeps its value.
        EXPECT_EQ(dsp->SetParameter(index, std::numeric_limits<float>::quiet_NaN(), 0), 0.3f) << index;
        EXPECT_EQ(dsp->GetParameter(index), 0.3f) << index;
    }
    // The delay curve: 0.1 ms steps below 10 ms, then 1 ms steps.
    EXPECT_EQ(Display(*dsp, CFx011Dsp::kDelayLeft, 99.0f / 140.0f), "9.900");
    EXPECT_EQ(Display(*dsp, CFx011Dsp::kDelayLeft, 110.0f / 140.0f), "20.00");
    EXPECT_EQ(dsp->GetParameter(CFx011Dsp::kHighGain + 1), 0.0f) << "past the last own parameter nothing is stored";

    // ZMod slots 0-2 name their targets; their amounts read in the target's own units.
    response::ExpectNames(*dsp,
        {{ZModValueParam(0), "ZMod:Exciter Blend"}, {ZModValueParam(1), "ZMod:Emphatic Point"},
            {ZModValueParam(2), "ZMod:Enhancer Depth"}, {ZModValueParam(3), ""}});
    for (int index : {ZModAmountParam(0), ZModAmountParam(1), ZModAmountParam(2)})
        EXPECT_EQ(Label(*dsp, index), "") << index;
    response::ExpectDisplays(*dsp,
        {{ZModAmountParam(0), 0.0f, "-100.000"}, {ZModAmountParam(0), 1.0f, "100.000"},
            {ZModAmountParam(0), 0.5f, "0.000"}, {ZModAmountParam(1), 0.0f, "-70.000"},
            {ZModAmountParam(1), 1.0f, "70.000"}, {ZModAmountParam(2), 0.75f, "50.000"}});
    EXPECT_EQ(Display(*dsp, ZModAmountParam(3), 0.0f), "-100.0");  // slot 3 has no target: the common text
}

// With blend 0 the exciter is a delay of tau = (point / 10 + 1) x fs / 48000 frames, 1 to 8 at
// 48 kHz, interpolated linearly between frames; the 64-entry ring holds at most 62.
TEST(ExciterEnhancer, EmphaticPointIsADelayInFrames)
{
    const struct
    {
        float rate, point;
        double tau;
    } cases[] = {
        {48000.0f, 0.0f, 1.0},
        {48000.0f, 70.0f, 8.0},
        {96000.0f, 0.0f, 2.0},
        {96000.0f, 70.0f, 16.0},
        {192000.0f, 35.0f, 18.0},
        {44100.0f, 0.0f, 0.91875},
        {44100.0f, 20.0f, 2.75625},
        {8000.0f, 0.0f, 1.0 / 6.0},
        {384000.0f, 70.0f, 62.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, point " + std::to_string(c.point));
        auto dsp = Exciter(c.rate, 0.0f, c.point);
        Settle(*dsp, c.rate);
        const float height = 0.25f;
        const StereoBuffer out = Impulse(*dsp, height, height, 100);
        const size_t i = static_cast<size_t>(c.tau);
        const double f = c.tau - static_cast<double>(i);
        // The smoother's resting distance grows with tau and with the rate (its step shrinks).
        const double tolerance = 2e-5 + 1.5e-5 * c.tau * c.rate / 48000.0;
        for (size_t n = 0; n < out.left.size(); ++n)
        {
            const double expected = n == kEqLag + i ? 1.0 - f : n == kEqLag + i + 1 ? f : 0.0;
            ASSERT_NEAR(out.left[n] / height, expected, tolerance) << "frame " << n;
            ASSERT_EQ(out.right[n], out.left[n]) << "frame " << n;
        }
    }
}

// Positive blend lifts the highs: at tau = 1 the response is e^-jw (1 + 8 b sin^2(w/2)), flat at DC,
// 1 + 4b at a quarter of the rate and |1 + 8b| at Nyquist; negative blend cuts the highs.
TEST(ExciterEnhancer, BlendSetsTheHighFrequencyEmphasis)
{
    for (float blend : {-1.0f, -0.5f, -0.125f, 0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(blend);
        auto dsp = Exciter(kRate, blend, 0.0f);
        Settle(*dsp, kRate);
        const float height = 0.1f;
        const StereoBuffer out = Impulse(*dsp, height, height, 64);
        for (double hz : {0.0, 1000.0, 6000.0, 12000.0, 24000.0})
        {
            const double s = std::sin(kPiD * hz / kRate);
            EXPECT_NEAR(Magnitude(out.left, hz, kRate, height), std::fabs(1.0 + 8.0 * blend * s * s), 3e-4) << hz;
        }
    }
}

// Below one frame of delay (44.1 kHz, small points, low rates) the exciter still follows the
// reference: nothing of the ring's 64-frame-old contents comes back.
TEST(ExciterEnhancer, SubSampleDelayReadsNoStaleRingEntry)
{
    const struct
    {
        float rate, point;
        double tau;
    } cases[] = {{44100.0f, 0.0f, 0.91875}, {44100.0f, 0.5f, 0.9646875}, {8000.0f, 20.0f, 0.5}};
    for (const auto& c : cases)
        for (float blend : {0.5f, -1.0f})
        {
            SCOPED_TRACE(
                std::to_string(c.rate) + " Hz, point " + std::to_string(c.point) + ", blend " + std::to_string(blend));
            auto dsp = Exciter(c.rate, blend, c.point);
            Settle(*dsp, c.rate);
            const float height = 0.1f;
            const StereoBuffer out = Impulse(*dsp, height, -height, 200);
            std::vector<double> e(out.left.size(), 0.0);
            e[kEqLag] = 1.0;
            const std::vector<double> o = ReferenceExciter(e, c.tau, blend);
            for (size_t n = 0; n < out.left.size(); ++n)
            {
                ASSERT_NEAR(out.left[n] / height, o[n], 1e-4) << "frame " << n;
                ASSERT_NEAR(out.right[n] / -height, o[n], 1e-4) << "frame " << n;
            }
        }
}

// Each channel receives the other channel's exciter output, delayed by whole frames and inverted:
// 50 ms is 2400 frames at 48 kHz. Above 327 kHz the 16384-frame ring bounds the delay.
TEST(ExciterEnhancer, CrossFeedIsInvertedAndDelayedInWholeFrames)
{
    const struct
    {
        float rate, value;
        size_t frames;
    } cases[] = {
        {48000.0f, 1.0f, 2400},
        {44100.0f, 1.0f, 2205},
        {96000.0f, 1.0f, 4800},
        {192000.0f, 1.0f, 9600},
        {48000.0f, 0.5f, 336},
        {44100.0f, 0.5f, 308},
        {48000.0f, 0.0f, 0},
        {384000.0f, 1.0f, 16383},
    };
    for (const auto& c : cases)
        for (int into : {0, 1})  // 0: Enhancer Delay L, right into left; 1: Enhancer Delay R, left into right
            for (float depth : {1.0f, 0.5f, 0.0f})
            {
                SCOPED_TRACE(std::to_string(c.rate) + " Hz, value " + std::to_string(c.value) +
                    (into ? ", into right" : ", into left") + ", depth " + std::to_string(depth));
                auto dsp = Exciter(c.rate, 0.0f, 20.0f, depth);
                dsp->SetParameter(into ? CFx011Dsp::kDelayRight : CFx011Dsp::kDelayLeft, c.value, 0);
                Settle(*dsp, c.rate);
                const float height = 0.5f;
                const StereoBuffer out = Impulse(*dsp, into ? height : 0.0f, into ? 0.0f : height, c.frames + 40);
                const std::vector<float>& from = into ? out.left : out.right;
                const std::vector<float>& to = into ? out.right : out.left;
                for (size_t n = 0; n < to.size(); ++n)
                {
                    const float expected = n >= c.frames ? -depth * from[n - c.frames] : 0.0f;
                    ASSERT_NEAR(to[n], expected, 1e-5f) << "frame " << n;
                }
            }
}

// ZMod slot 0 moves the blend (limited to -1..1), slot 1 the emphatic point (limited to 1..8 frames
// at 48 kHz), slot 2 the depth (limited to 0..1).
TEST(ExciterEnhancer, ZModMovesBlendPointAndDepthWithinTheirRanges)
{
    const struct
    {
        int slot;
        float amount, value;
        double expected;
    } cases[] = {
        {0, 1.0f, 0.0f, -0.5},
        {0, 1.0f, 1.0f, 1.0},
        {0, 0.0f, 1.0f, -0.5},
        {0, 0.75f, 0.5f, 0.5},
        {1, 1.0f, 1.0f, 8.0},
        {1, 0.0f, 1.0f, 1.0},
        {1, 1.0f, 0.75f, 6.5},
        {1, 0.5f, 1.0f, 3.0},
        {2, 1.0f, 1.0f, 1.0},
        {2, 1.0f, 0.0f, 0.0},
        {2, 0.75f, 1.0f, 0.5},
        {2, 0.25f, 0.5f, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", amount " + std::to_string(c.amount) + ", value " +
            std::to_string(c.value));
        // Blend 0.5, point 20 (tau 3), depth 0; the blend is read at point 0 (tau 1).
        auto dsp = Exciter(kRate, 0.5f, c.slot == 0 ? 0.0f : 20.0f);
        if (c.slot == 1)
            dsp->SetParameter(CFx011Dsp::kBlend, BlendValue(0.0f), 0);
        DriveZMod(*dsp, c.slot, c.amount, c.value);
        double measured = 0.0;
        if (c.slot == 1)
        {
            measured = MeasureTau(*dsp, kRate);
        }
        else
        {
            Settle(*dsp, kRate);
            const float height = 0.1f;
            const size_t delay = 393;  // the default 8.2 ms into the left channel
            const StereoBuffer out = Impulse(*dsp, c.slot == 0 ? height : 0.0f, height, delay + 40);
            // Blend: the frame before the delayed impulse holds -2b; depth: the inverted cross-feed.
            measured = c.slot == 0 ? -out.left[kEqLag] / (2.0 * height)
                                   : -out.left[delay + kEqLag + 3] / out.right[kEqLag + 3];
        }
        EXPECT_NEAR(measured, c.expected, 5e-4);
    }
}

// After a burst, 30 s of silence leave no denormal in the shelf histories or the smoothers.
TEST(ExciterEnhancer, SilenceLeavesNoDenormalState)
{
    auto dsp = Exciter(kRate, 1.0f, 70.0f, 1.0f);
    dsp->SetParameter(CFx011Dsp::kLowGain, 1.0f, 0);
    dsp->SetParameter(CFx011Dsp::kHighGain, 0.0f, 0);
    RunSignal(*dsp, StereoNoise(24000, 9));
    Settle(*dsp, kRate, 30.0f);
    const Fx011Record& rec = dsp->Record();
    const StateBlockCommon& cm = dsp->GetStateBlock()->common;
    for (int i = 0; i < 4; ++i)
    {
        for (float v : {rec.preEq.x1[i], rec.preEq.y1[i], cm.fxCurrent[i]})
            EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL) << v;
        EXPECT_LT(std::fabs(rec.preEq.y1[i]), 1e-5f);
    }
}

TEST(ExciterEnhancer, ShelvesStayStableAtEveryRate)
{
    ExpectPreEqShelvesStableAtEveryRate<CFx011Dsp>(CFx011Dsp::kLowGain);
}
