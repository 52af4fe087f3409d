// Mastering Limiter: its parameter table, the ceiling on hot random input, the 64-frame
// lookahead, the gain's fall across the window and its release, long host blocks, and silence
// processed before the parameters arrive.

#include "dsp/effects/CFx201Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/OrvPi.h"
#include "dsp/common/DspMath.h"
#include "effects/EffectResponse.h"
#include "dsp/EffectParams.h"

using namespace response;

namespace
{
float LevelValue(float db) { return NormalizeRange(db, -30.0f, 0.0f); }
float ReleaseValue(float ms) { return NormalizeRange(ms, 0.01f, 1000.0f); }

// The taps of the smoothing window sum to 1 - (h[61] + h[62] + h[63]) of the normalised 65-point
// Hann window h[k] = (0.5 - 0.5 cos(2 pi (k + 1) / 66)) / 33.
double TapSum()
{
    double s = 1.0;
    for (int k = 61; k <= 63; ++k)
        s -= (0.5 - 0.5 * std::cos(2.0 * kPiOf<double> * (k + 1) / 66.0)) / 33.0;
    return s;
}

// The smoothing window as 65 taps in float, g[64] weighing the newest gain: the direct form the
// running sums of CFx201GainSmoother replace.
double DirectWindow(const float* x)
{
    static const std::vector<float> taps = []
    {
        std::vector<float> g(65, 0.0f);
        const auto h = [](int k) { return (0.5 - 0.5 * std::cos(2.0 * kPiOf<double> * (k + 1) / 66.0)) / 33.0; };
        for (int k = 0; k < 65; ++k)
            if (k % 4 == 0)
                g[k] = static_cast<float>(h(k));
            else if (k >= 5)
                g[k] = static_cast<float>(h(k - 4));
        return g;
    }();
    double y = 0.0;
    for (int k = 0; k < 65; ++k)
        y += static_cast<double>(taps[k]) * x[k];
    return y;
}

// Noise with peaks up to +24 dB over full scale, in bursts of changing loudness.
StereoBuffer HotNoise(size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> loudness(-40.0f, 24.0f);
    float peak = 1.0f;
    return Generate(frames,
        [&](size_t i, float& l, float& r)
        {
            if (i % 997 == 0)
                peak = std::pow(10.0f, loudness(rng) / 20.0f);
            l = peak * unit(rng);
            r = (i % 3 == 0 ? peak : 0.3f * peak) * unit(rng);
        });
}
}  // namespace

TEST(MasteringLimiter, ParameterTable)
{
    auto dsp = MakeEffect<CFx201Dsp>(48000.0f);
    ExpectParamTexts(*dsp,
        {
            {CFx201Dsp::kThreshold, "Threshold", "dB", 1.0f, {{1.0f, "  0.00"}, {0.0f, "-30.00"}}},
            {CFx201Dsp::kCeiling, "Output Ceiling", "dB", 1.0f, {{LevelValue(-0.3f), "- 0.30"}}},
            {CFx201Dsp::kRelease, "Release", "ms", 0.000990f,
                {{0.000990f, "1.000"}, {1.0f, "1000.0"}, {ReleaseValue(999.0f), "999.0"}, {0.0f, "0.010"}}},
        });
    for (int index : {CFx201Dsp::kRelease + 1, CFx201Dsp::kRelease + 2, kNumParams - 1})
    {
        EXPECT_EQ(Name(*dsp, index), "");
        EXPECT_EQ(Label(*dsp, index), "");
        EXPECT_EQ(Display(*dsp, index, 0.5f), "");
        EXPECT_EQ(dsp->GetParameterDefault(index), 0.0f);
        EXPECT_EQ(dsp->GetParameter(index), 0.0f);
    }
    // No ZMod target: the value parameters of the four slots stay hidden.
    for (int index : {ZModValueParam(0), ZModValueParam(1), ZModValueParam(2), ZModValueParam(3)})
        EXPECT_EQ(Name(*dsp, index), "") << index;
    EXPECT_EQ(dsp->SetParameter(CFx201Dsp::kRelease, 2.0f, 0), 1.0f);
    EXPECT_EQ(dsp->GetParameter(CFx201Dsp::kRelease), 1.0f);
}

// Random programs on noise whose peaks reach +24 dB: once the common frame has faded in, no output
// sample exceeds the ceiling (up to the float rounding of the ceiling itself).
TEST(MasteringLimiter, OutputNeverExceedsTheCeiling)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    std::uniform_int_distribution<int> inputStep(30, 54);  // -6 dB to +6 dB of input gain
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int program = 0; program < 6; ++program)
        {
            const float threshold = program == 0 ? 0.0f : any(rng);
            const float ceiling = program == 1 ? 0.0f : any(rng);
            const float release = program == 2 ? 0.0f : program == 3 ? 1.0f : any(rng) * any(rng);
            const int step = inputStep(rng);
            SCOPED_TRACE(std::to_string(rate) + " Hz, threshold " + std::to_string(threshold) + ", ceiling " +
                std::to_string(ceiling) + ", release " + std::to_string(release) + ", input step " +
                std::to_string(step));
            auto dsp = MakeEffect<CFx201Dsp>(rate);
            dsp->SetParameter(CFx201Dsp::kThreshold, threshold, 0);
            dsp->SetParameter(CFx201Dsp::kCeiling, ceiling, 0);
            dsp->SetParameter(CFx201Dsp::kRelease, release, 0);
            dsp->SetParameter(kParamInputGain, StepToValue(step, kNumGainSteps, 0), 0);

            StereoBuffer warm = HotNoise(static_cast<size_t>(rate) / 2, static_cast<unsigned>(program));
            RunSignal(*dsp, warm, 256);

            const StateBlockCommon& cm = dsp->GetStateBlock()->common;
            const double gOut = cm.current[kSmoothOutputGain];
            // Settled: fully wet, not bypassed, so no dry signal passes beside the limiter.
            ASSERT_EQ(cm.current[kSmoothMix], 1.0f);
            ASSERT_EQ(cm.current[kSmoothBypass], 0.0f);
            ASSERT_LE(gOut, 1.0);

            const double limit = std::pow(10.0, DenormalizeRange(ceiling, -30.0f, 0.0f) / 20.0);
            StereoBuffer in = HotNoise(static_cast<size_t>(rate) * 2, 100u + static_cast<unsigned>(program));
            const StereoBuffer out = RunSignal(*dsp, in, 256);
            double worst = 0.0;
            for (size_t i = 0; i < in.left.size(); ++i)
            {
                const float x[2] = {in.left[i], in.right[i]};
                const float y[2] = {out.left[i], out.right[i]};
                for (int ch = 0; ch < 2; ++ch)
                {
                    ASSERT_LE(std::fabs(y[ch]), limit * (1.0 + 1e-6))
                        << "frame " << i << ", channel " << ch << ", input " << x[ch];
                    worst = std::max(worst, std::fabs(y[ch]) / limit);
                }
            }
            // Material this hot drives the limiter right up to the ceiling.
            EXPECT_GT(worst, 0.99);
        }
}

// The limiter written out plainly, frame by frame: a scan of the 65 peaks of the window, the
// release step, the 65 taps over the gain history and the 64-frame audio ring. The common frame
// around it is settled at unity (0 dB gains, fully wet, no bypass).
class PlainLimiter
{
public:
    PlainLimiter(float thresholdDb, float ceilingDb, float releaseMs, float rate)
        : m_threshold(DecibelsToGain(thresholdDb)), m_ceiling(DecibelsToGain(ceilingDb) * 0.99999988f),
          m_pole(static_cast<float>(TimeConstantPole(releaseMs, rate)))
    {
    }

    void Step(float inL, float inR, float& outL, float& outR)
    {
        const float l = Clip(inL), r = Clip(inR);
        std::rotate(m_peaks.begin(), m_peaks.begin() + 1, m_peaks.end());
        m_peaks.back() = std::max(std::fabs(l), std::fabs(r));
        const float q = 1.0f / std::max(*std::max_element(m_peaks.begin(), m_peaks.end()), m_threshold);
        const float released = q + (m_gain - q) * m_pole;
        m_gain = released < q ? released : q;
        std::rotate(m_gains.begin(), m_gains.begin() + 1, m_gains.end());
        m_gains.back() = m_gain;
        const float u = static_cast<float>(DirectWindow(m_gains.data()));
        const size_t m = m_frame++ % 64;
        const float dl = m_left[m], dr = m_right[m];
        m_left[m] = l;
        m_right[m] = r;
        outL = m_ceiling * std::clamp(dl * u, -1.0f, 1.0f);
        outR = m_ceiling * std::clamp(dr * u, -1.0f, 1.0f);
    }

private:
    // The frame's input guard (magnitudes below 2^-31 read as 0) and clip.
    static float Clip(float x) { return std::fabs(x) < 0x1p-31f ? 0.0f : std::clamp(x, -1.0f, 1.0f); }

    float m_threshold, m_ceiling, m_pole;
    float m_gain = 0.0f;
    size_t m_frame = 0;
    std::vector<float> m_peaks = std::vector<float>(65, 0.0f);
    std::vector<float> m_gains = std::vector<float>(65, 0.0f);
    std::vector<float> m_left = std::vector<float>(64, 0.0f), m_right = std::vector<float>(64, 0.0f);
};

// The effect against the plain limiter on material that holds the gain for long stretches (quiet
// tones below the threshold, silence), limits hard (loud noise, a loud tone) and releases slowly,
// in host blocks from 1 frame to more than the longest piece: the same output on every frame,
// up to the float rounding of the smoothing sums.
TEST(MasteringLimiter, MatchesThePlainLimiterFrameByFrame)
{
    struct Case
    {
        float thresholdDb, releaseMs;
    };
    const float rate = 48000.0f;
    const size_t blocks[] = {1, 17, 64, 256, 4096, 20000};
    for (const Case& c :
        {Case{0.0f, 1.0f}, Case{-6.0f, 1.0f}, Case{-12.0f, 100.0f}, Case{-30.0f, 0.01f}, Case{-3.0f, 1000.0f}})
    {
        SCOPED_TRACE(std::to_string(c.thresholdDb) + " dB, " + std::to_string(c.releaseMs) + " ms");
        auto dsp = MakeEffect<CFx201Dsp>(rate);
        dsp->SetParameter(CFx201Dsp::kThreshold, LevelValue(c.thresholdDb), 0);
        dsp->SetParameter(CFx201Dsp::kCeiling, LevelValue(-1.0f), 0);
        dsp->SetParameter(CFx201Dsp::kRelease, ReleaseValue(c.releaseMs), 0);
        PlainLimiter plain(c.thresholdDb, -1.0f, c.releaseMs, rate);
        // Silence while the common frame settles; the plain limiter sees the same silence.
        const size_t warm = 24000;
        RunSignal(*dsp, StereoBuffer(warm), 256);
        const StateBlockCommon& cm = dsp->GetStateBlock()->common;
        ASSERT_EQ(cm.current[kSmoothInputGain], 1.0f);
        ASSERT_EQ(cm.current[kSmoothOutputGain], 1.0f);
        ASSERT_EQ(cm.current[kSmoothMix], 1.0f);
        ASSERT_EQ(cm.current[kSmoothBypass], 0.0f);
        float yl, yr;
        for (size_t i = 0; i < warm; ++i)
            plain.Step(0.0f, 0.0f, yl, yr);

        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const StereoBuffer in = Generate(150000,
            [&](size_t i, float& l, float& r)
            {
                const double t = static_cast<double>(i);
                switch (i / 10000 % 5)
                {
                case 0:
                    l = r = 0.05f * static_cast<float>(std::sin(0.01 * t));
                    break;
                case 1:
                    l = 1.5f * unit(rng), r = 0.5f * unit(rng);
                    break;
                case 2:
                    l = 0.9f * static_cast<float>(std::sin(0.003 * t)), r = -l;
                    break;
                case 3:
                    l = r = 0.0f;
                    break;
                default:
                    l = r = i % 5000 == 0 ? 1.0f : 0.01f;
                    break;
                }
            });
        size_t done = 0;
        for (size_t b = 0; done < in.left.size(); ++b)
        {
            const size_t n = std::min(blocks[b % std::size(blocks)], in.left.size() - done);
            const std::vector<float> l(in.left.begin() + done, in.left.begin() + done + n);
            const std::vector<float> r(in.right.begin() + done, in.right.begin() + done + n);
            const StereoBuffer out = RunSignal(*dsp, l, r, n);
            for (size_t i = 0; i < n; ++i)
            {
                plain.Step(l[i], r[i], yl, yr);
                ASSERT_NEAR(out.left[i], yl, 1e-6) << "frame " << done + i;
                ASSERT_NEAR(out.right[i], yr, 1e-6) << "frame " << done + i;
            }
            done += n;
        }
    }
}

// The wet path is 64 frames late at every rate; with threshold and ceiling at 0 dB a signal
// below full scale passes unchanged but for the taps' sum, about -0.017 dB.
TEST(MasteringLimiter, LatencyIs64FramesAtEveryRate)
{
    const double gain = TapSum() * 0.99999988;
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        auto dsp = MakeEffect<CFx201Dsp>(rate);
        StereoBuffer quiet(static_cast<size_t>(rate) / 2);
        RunSignal(*dsp, quiet, 256);
        StereoBuffer in = Generate(1024,
            [](size_t i, float& l, float& r)
            {
                l = i == 100 ? 0.5f : 0.0f;
                r = i == 300 ? -0.8f : 0.0f;
            });
        const StereoBuffer out = RunSignal(*dsp, in, 256);
        // The settled smoothers of the common frame sit a few float steps off their targets: some
        // 1e-5 of the dry input comes through, and the wet part is a few 1e-5 low.
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            const double l = i == 164 ? 0.5 * gain : 0.0, r = i == 364 ? -0.8 * gain : 0.0;
            EXPECT_NEAR(out.left[i], l, 1e-5 + 4e-5 * std::fabs(l)) << i;
            EXPECT_NEAR(out.right[i], r, 1e-5 + 4e-5 * std::fabs(r)) << i;
        }
    }
}

// Threshold -6 dB on a steady 0.1 (raised about 6 dB to 0.2) and one full-scale click: the
// smoothed gain starts to fall on the frame at which the click enters, follows the window for 64
// frames and has fallen to the taps' sum when the delayed click leaves, at about 0.998 of the
// ceiling. Then it rises with the release pole, 0.1^(1000 / (fs x release ms)): about 0.9532 for
// 1 ms and 0.99952 for 100 ms at 48 kHz.
TEST(MasteringLimiter, ClickFallsAcrossTheWindowAndReleasesWithThePole)
{
    const float rate = 48000.0f;
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    struct Case
    {
        float releaseMs;
        double pole;
        size_t span;  // frames between the two deviations compared
    };
    for (const Case& c : {Case{1.0f, 0.95316, 40}, Case{100.0f, 0.999520, 4000}})
    {
        SCOPED_TRACE(std::to_string(c.releaseMs) + " ms");
        auto dsp = MakeEffect<CFx201Dsp>(rate);
        dsp->SetParameter(CFx201Dsp::kThreshold, LevelValue(-6.0f), 0);
        dsp->SetParameter(CFx201Dsp::kCeiling, LevelValue(-1.0f), 0);
        dsp->SetParameter(CFx201Dsp::kRelease, ReleaseValue(c.releaseMs), 0);
        const size_t click = 48000;
        StereoBuffer in =
            Generate(click + 20000, [&](size_t i, float& l, float& r) { l = r = i == click ? 1.0f : 0.1f; });
        const StereoBuffer out = RunSignal(*dsp, in, 256);

        // The float rounding of the release stalls a slow rise some 1e-4 short of its target.
        const double threshold = std::pow(10.0, -6.0 / 20.0);
        const double steady = out.left[click - 1];
        EXPECT_NEAR(steady / (0.1 / threshold * TapSum() * ceiling), 1.0, 3e-4);
        EXPECT_LT(out.left[click], steady - 1e-6);  // the click has entered the window
        // Taps 1-3 are 0, so three frames near the end of the window keep the gain.
        for (size_t i = click + 1; i < click + 64; ++i)
            EXPECT_LE(out.left[i], out.left[i - 1]) << i;
        EXPECT_NEAR(out.left[click + 64], TapSum() * ceiling, 1e-5);
        for (float y : out.left)
            ASSERT_LE(y, ceiling);

        // Once every gain of the window rises again, the distance to the steady output shrinks
        // by the pole each frame.
        const size_t from = click + 65 + 64 + 8;
        const double d0 = steady - out.left[from];
        const double d1 = steady - out.left[from + c.span];
        ASSERT_GT(d1, 1e-4);
        EXPECT_NEAR(std::pow(d1 / d0, 1.0 / static_cast<double>(c.span)), c.pole, 0.01 * (1.0 - c.pole));
    }
}

// Before its own parameters reach it the effect works on its default threshold and ceiling
// (0 dB): silence does not take 1 / 0 as its target gain, and a tone that follows leaves at its own
// level but for the taps' sum, as it does once the parameters have arrived.
TEST(MasteringLimiter, NoNaNBeforeTheParametersArrive)
{
    const auto tonePeak = [](CR4417FxDsp& dsp)
    {
        StereoBuffer tone = Generate(24000,
            [](size_t i, float& l, float& r)
            { l = r = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i))); });
        const StereoBuffer out = RunSignal(dsp, tone, 256);
        double peak = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
            if (i >= 12000)
                peak = std::max(peak, static_cast<double>(std::fabs(out.left[i])));
        }
        return peak;
    };
    CFx201Dsp dsp(nullptr, 4);
    dsp.Reinitialise();
    dsp.SetSampleRate(48000.0f);
    dsp.ClearState();
    for (int i = 0; i < kFirstEffectParam; ++i)
        dsp.SetParameter(i, dsp.GetParameterDefault(i), 0);
    StereoBuffer quiet(4096);
    const StereoBuffer out = RunSignal(dsp, quiet, 256);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
    EXPECT_NEAR(tonePeak(dsp), 0.5 * TapSum(), 2e-4);

    for (int i = kFirstEffectParam; i < kNumParams; ++i)
        dsp.SetParameter(i, dsp.GetParameterDefault(i), 0);
    EXPECT_NEAR(tonePeak(dsp), 0.5 * TapSum(), 2e-4);
}

// The running sums against the direct 65-tap form on gains as the limiter makes them (1 to 32,
// falling at once, rising through a pole, held): within a few float steps on every frame, through
// the counter's wrap, with the working copy saved and taken up again at odd piece lengths, and
// after pieces skipped; a window of equal gains as the direct form weighs it.
TEST(MasteringLimiter, GainWindowMatchesTheDirectTaps)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t frames = 300000;
    std::vector<float> gains(64 + frames, 0.0f);
    float g = 0.0f, target = 1.0f, pole = 0.9f;
    for (size_t i = 64; i < gains.size(); ++i)
    {
        if (unit(rng) < 0.01f)
        {
            target = 1.0f + 31.0f * unit(rng) * unit(rng);
            pole = 1.0f - std::pow(10.0f, -1.0f - 4.0f * unit(rng));
        }
        const float released = target + (g - target) * pole;
        g = released < target ? released : target;
        gains[i] = g;
    }

    Fx201StoredWindow stored{};
    uint32_t counter = 0xFFFFFFFFu - 70000u;
    size_t i = 0;
    while (i < frames)
    {
        const size_t piece = std::min<size_t>(1 + i % 5003, frames - i);
        Fx201GainWindow sums;
        CFx201GainSmoother smoother(stored, sums);
        if (piece % 3 == 0)
        {
            // A piece whose smoothed gains were taken elsewhere: the sums start afresh after it.
            smoother.Skip(static_cast<uint32_t>(piece));
            i += piece;
            counter += static_cast<uint32_t>(piece);
        }
        for (size_t end = i + (piece % 3 == 0 ? 0 : piece); i < end; ++i, ++counter)
        {
            const float* x = gains.data() + i;
            const double direct = DirectWindow(x);
            const double error = std::fabs(smoother.Next(x, x[64], counter) - direct) / std::max(direct, 1e-3);
            ASSERT_LT(error, 2e-7) << "frame " << i;
        }
        smoother.Save();
    }

    for (float gain : {0.0f, 1e-3f, 0.5f, 0.99999994f, 1.0f, 1.4142135f, 2.0f, 31.622776f, 32.0f})
    {
        const std::vector<float> window(65, gain);
        EXPECT_NEAR(CFx201GainSmoother::Constant(gain), DirectWindow(window.data()), 2e-7 * gain) << gain;
    }
}
