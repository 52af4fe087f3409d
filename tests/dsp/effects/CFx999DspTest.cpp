// Vandrix Ensemble: the parameter table and its ZMod targets, the LFO rates and the delay range
// measured from the output, the stereo phase offset, the High Damp low-pass measured from its
// step response, and the hardening of its state (denormals, NaN input, rates above 192 kHz).
//
// Most measurements feed an exact ramp x[n] = (n - n0) 2^-k: a voice that reads it d samples late
// through linear interpolation returns x[n] - 2^-k d, so the wet sum 3 x[n] - 2^-k (d1 + d2 + d3)
// gives the voices' summed delay sample by sample.

#include "dsp/effects/CFx999Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/common/DspMath.h"
#include "effects/EffectResponse.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr double kPi = kPiOf<double>;
constexpr double kFastWeight = 0.083327636;
constexpr double kSlowWeight = 0.999932;

float HighDampValue(float hz) { return NormalizeRange(hz, 20.0f, 20001.0f); }

// The summed delay of the three voices of each channel, in samples, one value per frame after
// `skip` frames (the smoothers settle in the meantime).
struct DelaySums
{
    std::vector<double> left, right;
};

DelaySums MeasureDelaySums(CR4417FxDsp& dsp, size_t skip, size_t frames)
{
    const size_t total = skip + frames;
    // The ramp crosses zero in the middle of the measured frames, so that a gain a few ulps off 1
    // adds nothing to the mean; the largest power-of-two slope that keeps the wet sum 3 x below
    // 0.9 makes every value exact in float.
    const size_t middle = skip + frames / 2;
    const double centre = static_cast<double>(middle);
    double slope = 1.0;
    while (3.0 * slope * centre > 0.9)
        slope *= 0.5;
    DelaySums sums;
    const size_t block = 4096;
    StereoBuffer in(block), out(block);
    for (size_t done = 0; done < total; done += block)
    {
        for (size_t i = 0; i < block; ++i)
        {
            const double x = (static_cast<double>(done + i) - centre) * slope;
            in.left[i] = in.right[i] = static_cast<float>(x);
        }
        ProcessStereoBlock(dsp, in, out);
        for (size_t i = 0; i < block && done + i < total; ++i)
        {
            if (done + i < skip)
                continue;
            sums.left.push_back((3.0 * in.left[i] - out.left[i]) / slope);
            sums.right.push_back((3.0 * in.right[i] - out.right[i]) / slope);
        }
    }
    return sums;
}

// A detrended, Hann-windowed record of a signal decimated by block averages, and its
// discrete-time Fourier transform at any frequency.
class Spectrum
{
public:
    Spectrum(const std::vector<double>& signal, double rate, size_t decimation) : m_rate(rate / decimation)
    {
        for (size_t i = 0; i + decimation <= signal.size(); i += decimation)
        {
            double s = 0.0;
            for (size_t j = 0; j < decimation; ++j)
                s += signal[i + j];
            m_x.push_back(s / static_cast<double>(decimation));
        }
        // Least-squares line removed, then the window.
        const double n = static_cast<double>(m_x.size());
        double st = 0, sx = 0, stt = 0, stx = 0;
        for (size_t i = 0; i < m_x.size(); ++i)
        {
            const double t = static_cast<double>(i);
            st += t;
            sx += m_x[i];
            stt += t * t;
            stx += t * m_x[i];
        }
        const double b = (n * stx - st * sx) / (n * stt - st * st);
        const double a = (sx - b * st) / n;
        for (size_t i = 0; i < m_x.size(); ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / (n - 1.0));
            m_x[i] = (m_x[i] - a - b * static_cast<double>(i)) * w;
        }
    }

    std::complex<double> At(double hz) const
    {
        const double w = 2.0 * kPi * hz / m_rate;
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < m_x.size(); ++i)
            sum += m_x[i] * std::polar(1.0, -w * static_cast<double>(i));
        return sum;
    }

    // The frequency of the largest magnitude between lo and hi: a grid, then a golden-section
    // search around the best grid point.
    double Peak(double lo, double hi) const
    {
        const int steps = 200;
        const double step = (hi - lo) / steps;
        double best = lo;
        double bestMag = -1.0;
        for (int i = 0; i <= steps; ++i)
        {
            const double f = lo + step * i;
            const double m = std::abs(At(f));
            if (m > bestMag)
            {
                bestMag = m;
                best = f;
            }
        }
        double a = best - step, b = best + step;
        const double g = 0.6180339887498949;
        for (int i = 0; i < 40; ++i)
        {
            const double c = b - g * (b - a), d = a + g * (b - a);
            if (std::abs(At(c)) > std::abs(At(d)))
                b = d;
            else
                a = c;
        }
        return 0.5 * (a + b);
    }

private:
    double m_rate;
    std::vector<double> m_x;
};

size_t DecimationFor(float rate) { return static_cast<size_t>(std::lround(rate / 3000.0f)); }
}  // namespace

TEST(VandrixEnsemble, ParameterTable)
{
    CFx999Dsp dsp(nullptr, 4);
    // Texts at 0, at 1 and at the default; the defaults exact.
    response::ExpectParamTable(dsp,
        {
            response::HighDampRow(CFx999Dsp::kHighDamp),
            {CFx999Dsp::kStereo, "Stereo", "", 0.5f, {{0.0f, " 0.00"}, {1.0f, "10.00"}}, " 5.00"},
            {CFx999Dsp::kIntensity, "Intensity", "", 0.5f, {{0.0f, " 0.00"}, {1.0f, "10.00"}}, " 5.00"},
        },
        0.0f);
    char text[kDspTextSize];

    // High Damp below "Thru ", the ZMod amounts of the two slots it uses, and the untouched
    // Dry/Wet default.
    response::ExpectDisplays(dsp,
        {
            {CFx999Dsp::kHighDamp, HighDampValue(20000.0f), "20.00k"},
            {CFx999Dsp::kHighDamp, HighDampValue(999.0f), "999.00"},
            {CFx999Dsp::kHighDamp, HighDampValue(1000.0f), " 1.00k"},
            {CFx999Dsp::kStereo, 0.333f, " 3.33"},
            {ZModAmountParam(0), 0.0f, "-19980.000"},
            {ZModAmountParam(0), 0.5f, "0.000"},
            {ZModAmountParam(0), 1.0f, "19980.000"},
            {ZModAmountParam(1), 0.0f, "-10.000"},
            {ZModAmountParam(1), 0.5f, "0.000"},
            {ZModAmountParam(1), 1.0f, "10.000"},
            {ZModAmountParam(1), 0.75f, "5.000"},
            {kParamDryWet, 1.0f, "000:100"},
        });
    EXPECT_EQ(dsp.GetParameterDefault(kParamDryWet), 1.0f);

    const struct
    {
        int index;
        const char* name;
        const char* unit;
    } zmod[] = {{ZModValueParam(0), "ZMod:High Damp", ""}, {ZModAmountParam(0), "", "Hz"},
        {ZModValueParam(1), "ZMod:Intensity", ""}, {ZModAmountParam(1), "", ""}, {ZModValueParam(2), "", ""},
        {ZModValueParam(3), "", ""}};
    for (const auto& z : zmod)
    {
        dsp.GetParameterName(z.index, text);
        EXPECT_STREQ(text, z.name) << z.index;
        dsp.GetParameterLabel(z.index, text);
        EXPECT_STREQ(text, z.unit) << z.index;
    }

    // Values are held as given; out-of-range values land inside 0..1, and a NaN is refused: the
    // parameter keeps the value it had.
    EXPECT_EQ(dsp.SetParameter(CFx999Dsp::kStereo, 0.25f, 0), 0.25f);
    EXPECT_EQ(dsp.GetParameter(CFx999Dsp::kStereo), 0.25f);
    EXPECT_FLOAT_EQ(dsp.GetStereo(), 0.25f);
    EXPECT_EQ(dsp.SetParameter(CFx999Dsp::kIntensity, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp.SetParameter(CFx999Dsp::kIntensity, std::numeric_limits<float>::quiet_NaN(), 0), 0.3f);
    EXPECT_EQ(dsp.GetParameter(CFx999Dsp::kIntensity), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetIntensity(), 0.3f);
    EXPECT_EQ(dsp.SetParameter(CFx999Dsp::kHighDamp, 7.0f, 0), 1.0f);
    EXPECT_EQ(dsp.GetHighDamp(), 20001.0f);
    dsp.SetParameter(CFx999Dsp::kIntensity + 6, 0.7f, 0);
    EXPECT_EQ(dsp.GetParameter(CFx999Dsp::kIntensity + 6), 0.0f);
}

TEST(VandrixEnsemble, LfoIncrementsFollowTheRate)
{
    auto dsp = MakeEffect<CFx999Dsp>(48000.0f);
    EXPECT_EQ(dsp->GetFastIncrement(), 465288u);
    EXPECT_EQ(dsp->GetSlowIncrement(), 24159u);
    for (float rate : {8000.0f, 44100.0f, 96000.0f, 192000.0f, 768000.0f})
    {
        dsp->SetSampleRate(rate);
        // Truncated increments: at most one phase unit per sample slow.
        const double unit = static_cast<double>(rate) / 4294967296.0;
        EXPECT_NEAR(dsp->GetFastIncrement() * unit, 5.2 - unit / 2, unit / 2) << rate;
        EXPECT_NEAR(dsp->GetSlowIncrement() * unit, 0.27 - unit / 2, unit / 2) << rate;
    }
}

// The three voices sit a third of a cycle apart, so in their summed delay each LFO's fundamental
// cancels and its third harmonic (that of the parabola) remains: the summed delay ripples at three
// times each LFO rate.
TEST(VandrixEnsemble, ModulationPeriodsMatchTheLfoRates)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        auto dsp = MakeEffect<CFx999Dsp>(rate);
        dsp->SetParameter(CFx999Dsp::kIntensity, 1.0f, 0);
        const DelaySums sums = MeasureDelaySums(*dsp, static_cast<size_t>(rate / 10), static_cast<size_t>(rate * 6.2f));
        const Spectrum spectrum(sums.left, rate, DecimationFor(rate));

        const double slow = spectrum.Peak(0.5, 1.2);
        EXPECT_NEAR(slow / 3.0, 0.27, 0.27 * 0.003);
        const double fast = spectrum.Peak(12.0, 20.0);
        EXPECT_NEAR(fast / 3.0, 5.2, 5.2 * 0.002);
        // No trace of the fundamentals: the voices are evenly spread.
        EXPECT_LT(std::abs(spectrum.At(0.27)), 0.05 * std::abs(spectrum.At(slow)));
        EXPECT_LT(std::abs(spectrum.At(5.2)), 0.05 * std::abs(spectrum.At(fast)));
    }
}

// The mean voice delay is D (fast weight + slow weight) / 2: a parabola averages 0.5. Averaged
// over whole ripple periods of the slow LFO, the sums give D from 1.6 ms (Intensity 0) to 6.4 ms
// (Intensity 10), held to the ring above 192 kHz.
TEST(VandrixEnsemble, DelayRangeFromTheOutput)
{
    const struct
    {
        float rate;
        float intensity;
        double depth;  // D in samples
    } rows[] = {
        {48000.0f, 0.0f, 76.8},
        {48000.0f, 1.0f, 307.2},
        {192000.0f, 0.0f, 307.2},
        {192000.0f, 1.0f, 1228.8},
        {384000.0f, 1.0f, CFx999Dsp::kMaxDepth},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, Intensity " + std::to_string(row.intensity));
        auto dsp = MakeEffect<CFx999Dsp>(row.rate);
        dsp->SetParameter(CFx999Dsp::kIntensity, row.intensity, 0);
        // Two periods of the slow ripple.
        const double ripple = 4294967296.0 / (3.0 * dsp->GetSlowIncrement());
        const DelaySums sums =
            MeasureDelaySums(*dsp, static_cast<size_t>(row.rate / 10), static_cast<size_t>(std::lround(2.0 * ripple)));
        double mean = 0.0;
        for (size_t i = 0; i < sums.left.size(); ++i)
            mean += sums.left[i] + sums.right[i];
        mean /= 6.0 * static_cast<double>(sums.left.size());
        EXPECT_NEAR(mean, row.depth * (kFastWeight + kSlowWeight) * 0.5, row.depth * 5e-4);
        EXPECT_NEAR(dsp->GetModulationDepth(), row.depth, row.depth * 2e-4);
    }
}

// Intensity and its ZMod (slot 1) move D; the sum is held to [0, 1] before D is formed. The
// smoothed D settles on its target (the increment carries the bias that its step subtracts).
TEST(VandrixEnsemble, IntensityAndItsZModSetTheDepth)
{
    const struct
    {
        float rate;
        float intensity;
        bool zmod;
        float amount, value;
        double depth;
    } rows[] = {
        {48000.0f, 0.5f, false, 0.5f, 0.5f, 192.0}, {44100.0f, 0.5f, false, 0.5f, 0.5f, 176.4},
        {96000.0f, 1.0f, false, 0.5f, 0.5f, 614.4}, {48000.0f, 1.0f, true, 1.0f, 1.0f, 307.2},  // 1 + 1 held to 1
        {48000.0f, 0.0f, true, 1.0f, 0.0f, 76.8},                                               // 0 - 1 held to 0
        {48000.0f, 0.5f, true, 0.75f, 0.25f, 134.4},                                            // 0.5 + 0.5 x -0.5
        {48000.0f, 0.5f, true, 0.0f, 1.0f, 76.8},                                               // 0.5 - 1
        {192000.0f, 0.25f, true, 1.0f, 0.75f, 998.4},                                           // 0.25 + 0.5
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, depth " + std::to_string(row.depth));
        auto dsp = MakeEffect<CFx999Dsp>(row.rate);
        if (row.zmod)
            response::DriveZMod(*dsp, 1, row.amount, row.value);
        dsp->SetParameter(CFx999Dsp::kIntensity, row.intensity, 0);
        RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(row.rate / 2));
        EXPECT_NEAR(dsp->GetModulationDepth(), row.depth, row.depth * 2e-4);
    }
}

// The right channel reads with its phases advanced by s^2 x 30 degrees: the third-harmonic
// ripple of its summed delay leads the left one's by three times that, at both LFO rates.
TEST(VandrixEnsemble, StereoOffsetsTheRightChannelsPhases)
{
    const struct
    {
        float stereo;
        double degrees;  // of one LFO cycle
    } rows[] = {{0.0f, 0.0}, {0.5f, 7.5}, {1.0f, 30.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.stereo);
        auto dsp = MakeEffect<CFx999Dsp>(48000.0f);
        dsp->SetParameter(CFx999Dsp::kStereo, row.stereo, 0);
        dsp->SetParameter(CFx999Dsp::kIntensity, 1.0f, 0);
        const DelaySums sums = MeasureDelaySums(*dsp, 4800, 300000);
        EXPECT_NEAR(dsp->GetPhaseOffset(), row.degrees / 360.0 * 4294967296.0, 4096.0);
        if (row.stereo == 0.0f)
        {
            EXPECT_EQ(sums.left, sums.right);
            continue;
        }
        const Spectrum left(sums.left, 48000.0, 16), right(sums.right, 48000.0, 16);
        for (double hz : {3.0 * 0.27, 3.0 * 5.2})
        {
            const double lead = std::arg(right.At(hz) / left.At(hz)) * 180.0 / kPi;
            EXPECT_NEAR(lead, 3.0 * row.degrees, 1.0) << hz << " Hz";
        }
    }
}

// After a step has reached every voice, the wet sum is constant and the low-pass state closes in
// on it by the factor exp(-2 pi f / rate) per sample: the corner f is read from that decay.
TEST(VandrixEnsemble, HighDampIsAOnePoleLowPassOfTheVoiceSum)
{
    const struct
    {
        float rate;
        float highDamp;  // Hz, the parameter
        bool zmod;
        float amount;  // ZMod slot 0, value 1
        double corner;
    } rows[] = {
        {48000.0f, 20.0f, false, 0.5f, 20.0},
        {48000.0f, 100.0f, false, 0.5f, 100.0},
        {44100.0f, 150.0f, false, 0.5f, 150.0},
        {192000.0f, 200.0f, false, 0.5f, 200.0},
        {48000.0f, 20.0f, true, 0.0f, 20.0},  // offset -19980: held at 20 Hz
        {48000.0f, 5000.0f, true, NormalizeRange(-4900.0f, -19980.0f, 19980.0f), 100.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, High Damp " + std::to_string(row.highDamp));
        auto dsp = MakeEffect<CFx999Dsp>(row.rate);
        dsp->SetParameter(CFx999Dsp::kIntensity, 0.0f, 0);  // the shortest delays: the step reaches every voice soon
        if (row.zmod)
            response::DriveZMod(*dsp, 0, row.amount, 1.0f);
        dsp->SetParameter(CFx999Dsp::kHighDamp, HighDampValue(row.highDamp), 0);
        RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(row.rate / 2));

        const size_t frames = static_cast<size_t>(row.rate);
        StereoBuffer in(frames, 0.1f), out(frames);
        ProcessStereoBlock(*dsp, in, out);
        const double settled = out.left[frames - 1];
        const double expectedPerSample = std::exp(-2.0 * kPi * row.corner / row.rate);
        // From sample 100 on every voice reads the step (at most 1.0833 x 76.8 x rate / 48000 + 1
        // samples back); measured over the next decay by a factor of about 100.
        const size_t a = static_cast<size_t>(100.0f * row.rate / 48000.0f);
        const size_t span = static_cast<size_t>(std::log(0.01) / std::log(expectedPerSample));
        const double ratio = (settled - out.left[a + span]) / (settled - out.left[a]);
        const double corner = -std::log(ratio) / static_cast<double>(span) * row.rate / (2.0 * kPi);
        EXPECT_NEAR(corner, row.corner, row.corner * 0.005);
        // DC passes at unity; a float one-pole rests within half an ulp / (1 - k) of its input.
        EXPECT_NEAR(settled, 0.3, 5e-5);
    }
}

TEST(VandrixEnsemble, ThruLeavesTheVoiceSumUnfilteredWhateverZModDoes)
{
    for (float amount : {0.0f, 0.5f, 1.0f})
    {
        auto dsp = MakeEffect<CFx999Dsp>(48000.0f);
        dsp->SetParameter(CFx999Dsp::kIntensity, 0.0f, 0);
        response::DriveZMod(*dsp, 0, amount, 1.0f);
        RunConstant(*dsp, 0.0f, 0.0f, 24000);
        StereoBuffer in(512, 0.1f), out(512);
        ProcessStereoBlock(*dsp, in, out);
        // Once the step has reached every voice, the wet sum is 3 x 0.1 at once.
        for (size_t i = 100; i < 512; ++i)
            ASSERT_EQ(out.left[i], out.left[511]) << "frame " << i << ", amount " << amount;
        EXPECT_NEAR(out.left[511], 0.3f, 1e-5f);
        EXPECT_EQ(dsp->GetDampingCoef(), 0.0f);
    }
}

// With High Damp at 20 Hz the low-pass state decays slowest; without the anti-denormal step it
// would come to rest on a subnormal value. It reaches an exact zero instead, and so does the output.
TEST(VandrixEnsemble, SilenceAfterABurstEndsInExactZeros)
{
    for (float rate : {48000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        auto dsp = MakeEffect<CFx999Dsp>(rate);
        dsp->SetParameter(CFx999Dsp::kHighDamp, 0.0f, 0);
        dsp->SetParameter(CFx999Dsp::kIntensity, 1.0f, 0);
        response::RunSignal(*dsp, response::StereoNoise(12 * 4096, 5), 4096);
        EXPECT_NE(dsp->GetDampedOutput(0), 0.0f);
        RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(rate * 3.0f), 4096);
        EXPECT_EQ(dsp->GetDampedOutput(0), 0.0f);
        EXPECT_EQ(dsp->GetDampedOutput(1), 0.0f);
        StereoBuffer silence(4096), out(4096);
        ProcessStereoBlock(*dsp, silence, out);
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
    }
}

// The ends of every range together, at the lowest rate and far above 192 kHz: finite output within
// the clip (and the few ulps a settled bypass fade adds), and the depth held to the ring.
TEST(VandrixEnsemble, EndsOfTheRangesStayClean)
{
    for (float rate : {8000.0f, 384000.0f, 768000.0f})
        for (float end : {0.0f, 1.0f})
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, end " + std::to_string(end));
            auto dsp = MakeEffect<CFx999Dsp>(rate);
            for (int i = 32; i <= 34; ++i)
                dsp->SetParameter(i, end, 0);
            response::DriveZMod(*dsp, 0, end, end);
            response::DriveZMod(*dsp, 1, end, end);
            // Past the bypass fade of a cleared effect, which lets the raw input through.
            RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(rate / 5), 4096);
            // Noise past full scale on the left, the right at -1 and +1 by turns of 4096 frames.
            std::mt19937 rng(3);
            std::uniform_real_distribution<float> noise(-1.5f, 1.5f);
            const StereoBuffer out = response::RunSignal(
                *dsp, 32 * 4096,
                [&](size_t n, float& l, float& r)
                {
                    l = noise(rng);
                    r = (n / 4096) % 2 ? 1.0f : -1.0f;
                },
                4096);
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0001f && std::fabs(out.right[i]) <= 1.0001f)
                    << "frame " << i << ": " << out.left[i] << ", " << out.right[i];
            EXPECT_LE(dsp->GetModulationDepth(), CFx999Dsp::kMaxDepth);
            EXPECT_GE(dsp->GetDampingCoef(), 0.0f);
            EXPECT_LT(dsp->GetDampingCoef(), 1.0f);
        }
}
