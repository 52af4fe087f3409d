// Decimator: the parameter table; the sampler's rate measured from the hold lengths of a ramp,
// moved by its ZMod slot and by the LFO (whose period is measured); the bit reduction's steps and
// its saturation at +1.0; the anti-alias and High Damp filters' magnitudes at named frequencies;
// the output level; and a clean state in silence and at the ends of the ranges.

#include "dsp/effects/CFx014Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "effects/EffectResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr double kPi = kPiOf<double>;

float SampleRateValue(float hz) { return NormalizeRange(hz, 1000.0f, 48000.0f); }
float HighDampValue(float hz) { return NormalizeRange(hz, 20.0f, 20001.0f); }
float BitsValue(int bits) { return NormalizeRange(static_cast<float>(bits), 4.0f, 24.0f); }
float LfoKnobValue(float knob) { return NormalizeRange(knob, 1.0f, 230.0f); }

// Wet only, no anti-alias filter, no damping, all bits, full level, no LFO: the output is the
// input sampled and held, one frame late.
std::unique_ptr<CFx014Dsp> MakeBareEffect(float rate, float samplingHz)
{
    auto dsp = MakeEffect<CFx014Dsp>(rate);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    dsp->SetParameter(CFx014Dsp::kPreLpf, 0.0f, 0);
    dsp->SetParameter(CFx014Dsp::kSampleRate, SampleRateValue(samplingHz), 0);
    dsp->SetParameter(CFx014Dsp::kHighDamp, 1.0f, 0);
    return dsp;
}

void Settle(CR4417FxDsp& dsp, float rate) { RunConstant(dsp, 0.0f, 0.0f, static_cast<size_t>(rate / 2)); }

// The output for a given left input (the right input is the same), after settling.
std::vector<float> Respond(CR4417FxDsp& dsp, const std::vector<float>& x)
{
    StereoBuffer in(x.size()), out(x.size());
    in.left = x;
    in.right = x;
    ProcessStereoBlock(dsp, in, out);
    EXPECT_EQ(std::memcmp(out.left.data(), out.right.data(), x.size() * sizeof(float)), 0);
    return out.left;
}

std::vector<float> Ramp(size_t frames, float from, float to)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
    return x;
}

// Frames at which the held output takes a new value. The filters' anti-denormal rounding can
// still move a new value by a few 1e-8 in the frame after it arrives; a new sample of the ramp
// moves it by its slope at least.
std::vector<size_t> Changes(const std::vector<float>& y, size_t from, float slope)
{
    std::vector<size_t> at;
    for (size_t i = from; i < y.size(); ++i)
        if (std::fabs(y[i] - y[i - 1]) > 0.3f * slope)
            at.push_back(i);
    return at;
}

// The wet road's settled gain: level, wet and output gain together, from a held 0.5 (sampled
// every frame, unfiltered, at full resolution: the anti-denormal rounding of the filters leaves
// 0.5 a float step below itself, which fewer bits would cut to the step below).
float WetGain(CR4417FxDsp& dsp)
{
    const std::vector<float> y = Respond(dsp, std::vector<float>(64, 0.5f));
    return y.back() / 0.5f;
}

// The gain after the bit reduction alone (level, wet and output gain): an input of 1.5 is clipped
// to exactly 1.0 whatever the input gain, and 24 bits keep the largest value below 1.0.
float PostGain(CR4417FxDsp& dsp)
{
    const std::vector<float> y = Respond(dsp, std::vector<float>(64, 1.5f));
    return y.back() / 0.99999994f;
}

double Rms(const std::vector<float>& y, size_t from, size_t count)
{
    double s = 0.0;
    for (size_t i = from; i < from + count; ++i)
        s += static_cast<double>(y[i]) * y[i];
    return std::sqrt(s / static_cast<double>(count));
}

// |H|^3 of three one-pole low-passes y += c (x - y) at f.
double OnePoleCubed(double c, double f, double rate)
{
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * f / rate);
    return std::pow(std::abs(c / (1.0 - (1.0 - c) * z)), 3.0);
}
}  // namespace

TEST(Decimator, ParameterTable)
{
    CFx014Dsp dsp(nullptr, 4);
    response::ExpectParamTable(dsp,
        {
            {CFx014Dsp::kPreLpf, "Pre LPF", "", 1.0f, {{0.0f, "Off"}, {1.0f, "On"}}, "On"},
            {CFx014Dsp::kSampleRate, "Sample Rate", "kHz", 11000.0f / 47000.0f, {{0.0f, " 1.000"}, {1.0f, "48.000"}},
                "12.000"},
            response::HighDampRow(34, 4141.0f / 19981.0f, " 4.16k"),
            {CFx014Dsp::kResolution, "Resolution", "bit", 1.0f, {{0.0f, "      4"}, {1.0f, "     24"}}, "     24"},
            response::PercentRow(CFx014Dsp::kOutputLevel, "Output Level", 1.0f, "100.0"),
            response::LfoFreqRow(37, 9.0f / 229.0f, " 0.200"),
            response::PercentRow(CFx014Dsp::kLfoDepth, "LFO Depth", 0.0f, "  0.0"),
        });

    // The four ZMod slots: target names, the amounts' units and texts.
    const struct
    {
        int slot;
        const char* name;
        const char* unit;
        const char* atMin;
        const char* atMid;
        const char* atMax;
    } slots[] = {
        {0, "ZMod:Sampling Freq", "Hz", "-48000.000", "0.000", "48000.000"},
        {1, "ZMod:Output Level", "", "-100.000", "0.000", "100.000"},
        {2, "ZMod:LFO Freq", "Hz", "-20.000", "0.000", "20.000"},
        {3, "ZMod:Depth", "", "0.000", "50.000", "100.000"},
    };
    for (const auto& s : slots)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(response::Name(dsp, ZModValueParam(s.slot)), s.name);
        EXPECT_EQ(response::Label(dsp, ZModAmountParam(s.slot)), s.unit);
        response::ExpectDisplays(dsp,
            {{ZModAmountParam(s.slot), 0.0f, s.atMin}, {ZModAmountParam(s.slot), 0.5f, s.atMid},
                {ZModAmountParam(s.slot), 1.0f, s.atMax}});
    }

    // What the plug-in stores: the switch and the bit count quantised, values outside 0..1 held
    // at the ends; the effect itself keeps the value it was given (held to 0..1). NaN is refused.
    const struct
    {
        int index;
        float value;
        float stored;
        float kept;
        const char* text;
    } stores[] = {
        {CFx014Dsp::kPreLpf, 0.7f, 1.0f, 0.7f, "On"},
        {CFx014Dsp::kPreLpf, 0.3f, 0.0f, 0.3f, "Off"},
        {CFx014Dsp::kResolution, 0.5f, 0.5f, 0.5f, "     14"},
        {CFx014Dsp::kResolution, 0.2f, 0.2f, 0.2f, "      8"},
        {CFx014Dsp::kResolution, 0.99f, 1.0f, 0.99f, "     24"},
        {CFx014Dsp::kSampleRate, 2.0f, 1.0f, 1.0f, "48.000"},
        {CFx014Dsp::kLfoFreq, -1.0f, 0.0f, 0.0f, " 0.020"},
        {CFx014Dsp::kHighDamp, 0.9f, 0.9f, 0.9f, "18.00k"},
    };
    for (const auto& s : stores)
    {
        EXPECT_FLOAT_EQ(dsp.SetParameter(s.index, s.value, 0), s.stored) << s.index << " at " << s.value;
        EXPECT_FLOAT_EQ(dsp.GetParameter(s.index), s.kept) << s.index;
        EXPECT_EQ(response::Display(dsp, s.index, s.stored), s.text) << s.index << " at " << s.value;
    }
    dsp.SetParameter(CFx014Dsp::kOutputLevel, 0.25f, 0);
    EXPECT_EQ(dsp.SetParameter(CFx014Dsp::kOutputLevel, std::numeric_limits<float>::quiet_NaN(), 0), 0.25f);
    EXPECT_EQ(dsp.GetParameter(CFx014Dsp::kOutputLevel), 0.25f);
}

// A ramp makes every sample differ, so each new held value shows as a change of the output: the
// changes per second are the sampler's rate, clamped to [1000 Hz, fs] after its ZMod.
TEST(Decimator, HeldValuesPerSecondMatchTheSampleRateSetting)
{
    const struct
    {
        const char* name;
        float rate;
        float samplingHz;
        float zmodAmount, zmodValue;  // slot 0; source Off when the value is 0.5
        double expected;              // samples per second
        size_t exactHold;             // frames every hold lasts, or 0
    } rows[] = {
        {"12 kHz at 48 kHz: every 4 frames", 48000.0f, 12000.0f, 0.5f, 0.5f, 12000.0, 4},
        {"12 kHz at 44.1 kHz: every 3.675 frames", 44100.0f, 12000.0f, 0.5f, 0.5f, 12000.0, 0},
        {"48 kHz at 48 kHz: every frame", 48000.0f, 48000.0f, 0.5f, 0.5f, 48000.0, 1},
        {"48 kHz is held at fs = 44.1 kHz", 44100.0f, 48000.0f, 0.5f, 0.5f, 44100.0, 1},
        {"48 kHz is held at fs = 8 kHz", 8000.0f, 48000.0f, 0.5f, 0.5f, 8000.0, 1},
        {"1 kHz at 96 kHz", 96000.0f, 1000.0f, 0.5f, 0.5f, 1000.0, 96},
        {"12 kHz pulled down by ZMod to the 1 kHz floor", 48000.0f, 12000.0f, 0.0f, 1.0f, 1000.0, 48},
        {"12 kHz + 24 kHz of ZMod at 192 kHz", 192000.0f, 12000.0f, 0.75f, 1.0f, 36000.0, 0},
        {"12 kHz + 24 kHz x -0.25 of ZMod", 48000.0f, 12000.0f, 0.75f, 0.375f, 6000.0, 8},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(row.rate, row.samplingHz);
        if (row.zmodValue != 0.5f)
            dsp->SetParameter(ZModSourceParam(0), 1.0f, 0);
        dsp->SetParameter(ZModAmountParam(0), row.zmodAmount, 0);
        dsp->SetParameter(ZModValueParam(0), row.zmodValue, 0);
        EXPECT_NEAR(dsp->GetSamplingFrequency(), row.expected, 0.01);
        Settle(*dsp, row.rate);
        const size_t second = static_cast<size_t>(row.rate);
        const std::vector<float> y = Respond(*dsp, Ramp(second + 256, -0.5f, 0.5f));
        const std::vector<size_t> at = Changes(y, 2, 1.0f / static_cast<float>(second + 256));
        size_t inSecond = 0;
        for (size_t i : at)
            inSecond += (i >= 128 && i < 128 + second) ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(inSecond), row.expected, 1.0);
        if (row.exactHold)
        {
            for (size_t k = 1; k < at.size(); ++k)
                ASSERT_EQ(at[k] - at[k - 1], row.exactHold) << "hold " << k;
        }
    }
}

// With depth, the triangle LFO adds up to fs to the 1 kHz rate (the sum held at fs): the hold
// lengths swing from 48 frames to 1 and back once per LFO cycle. The period of that swing is
// measured from the rises of 1 / hold length through its middle.
TEST(Decimator, LfoSweepsTheRateAtItsFrequency)
{
    const struct
    {
        const char* name;
        float knob;        // LFO Freq
        float depthValue;  // LFO Depth
        float rateAmount;  // slot 2 amount, at full ZMod value
        bool depthByZMod;  // depth 0, raised to 100 by slot 3
        double hz;
    } rows[] = {
        {"2 Hz", 100.0f, 1.0f, 0.5f, false, 2.0},
        {"0.5 Hz", 25.0f, 1.0f, 0.5f, false, 0.5},
        {"20 Hz", 230.0f, 1.0f, 0.5f, false, 20.0},
        {"0.2 Hz moved +2 Hz by ZMod", 10.0f, 1.0f, 165.0f / 230.0f, false, 2.2},
        {"depth 0 raised to 100 by ZMod", 100.0f, 0.0f, 0.5f, true, 2.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const float rate = 48000.0f;
        auto dsp = MakeBareEffect(rate, 1000.0f);
        dsp->SetParameter(CFx014Dsp::kLfoFreq, LfoKnobValue(row.knob), 0);
        dsp->SetParameter(CFx014Dsp::kLfoDepth, row.depthValue, 0);
        if (row.rateAmount != 0.5f)
        {
            dsp->SetParameter(ZModSourceParam(2), 1.0f, 0);
            dsp->SetParameter(ZModAmountParam(2), row.rateAmount, 0);
            dsp->SetParameter(ZModValueParam(2), 1.0f, 0);
        }
        if (row.depthByZMod)
        {
            dsp->SetParameter(ZModSourceParam(3), 1.0f, 0);
            dsp->SetParameter(ZModAmountParam(3), 1.0f, 0);
            dsp->SetParameter(ZModValueParam(3), 1.0f, 0);
        }
        Settle(*dsp, rate);
        const double period = rate / row.hz;
        const size_t frames = static_cast<size_t>(3.3 * period) + 256;
        const std::vector<float> y = Respond(*dsp, Ramp(frames, -0.5f, 0.5f));
        const std::vector<size_t> at = Changes(y, 2, 1.0f / static_cast<float>(frames));
        ASSERT_GT(at.size(), 10u);

        // 1 / hold length, piecewise constant over each hold.
        std::vector<double> speed(frames, 0.0);
        size_t shortest = frames, longest = 0;
        for (size_t k = 1; k < at.size(); ++k)
        {
            const size_t len = at[k] - at[k - 1];
            shortest = len < shortest ? len : shortest;
            longest = len > longest ? len : longest;
            for (size_t i = at[k - 1]; i < at[k]; ++i)
                speed[i] = 1.0 / static_cast<double>(len);
        }
        EXPECT_EQ(shortest, 1u);
        EXPECT_GE(longest, 8u);
        // Rises through 1/2, re-armed below 1/5: holds of 2 and 3 frames alternate near the level.
        std::vector<double> rises;
        bool armed = false;
        for (size_t i = at.front() + 1; i < at.back(); ++i)
        {
            armed = armed || speed[i] < 0.2;
            if (armed && speed[i - 1] < 0.5 && speed[i] >= 0.5)
            {
                rises.push_back(static_cast<double>(i));
                armed = false;
            }
        }
        ASSERT_GE(rises.size(), 3u);
        const double measured = (rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
        EXPECT_NEAR(measured, period, period * 1e-3 + 2.0);
    }
}

// The bit reduction keeps the top bits of the sample as a 32-bit fraction: every output is a
// multiple of 2^(1 - bits), and a sample of +1.0 saturates at the top step instead of wrapping.
TEST(Decimator, OutputsAreMultiplesOfTheBitResolution)
{
    for (int bits : {4, 8, 12, 16})
    {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        auto dsp = MakeBareEffect(48000.0f, 48000.0f);
        Settle(*dsp, 48000.0f);
        const float g = PostGain(*dsp);
        EXPECT_NEAR(g, 1.0f, 1e-4f);
        dsp->SetParameter(CFx014Dsp::kResolution, BitsValue(bits), 0);
        EXPECT_EQ(dsp->GetResolutionBits(), bits);
        const double step = std::ldexp(1.0, 1 - bits);
        const std::vector<float> x = Ramp(96000, -0.9f, 0.9f);
        const std::vector<float> y = Respond(*dsp, x);
        std::set<long> levels;
        for (size_t i = 2; i < y.size(); ++i)
        {
            const double k = static_cast<double>(y[i]) / g / step;
            ASSERT_NEAR(k, std::round(k), 0.02) << "frame " << i << ": " << y[i];
            levels.insert(std::lround(k));
        }
        // No step is missed, and the mask rounds toward minus infinity: -0.9 lands on the step
        // below it. (The input gain rests a few 1e-6 off 1, which may move an end by one step.)
        const long lo = static_cast<long>(std::floor(x[1] / step));
        const long hi = static_cast<long>(std::floor(x[x.size() - 2] / step));
        EXPECT_NEAR(*levels.begin(), lo, 1);
        EXPECT_NEAR(*levels.rbegin(), hi, 1);
        EXPECT_EQ(levels.size(), static_cast<size_t>(*levels.rbegin() - *levels.begin() + 1));
    }

    const struct
    {
        const char* name;
        int bits;
        float input;
        float expected;
        float tolerance;
    } rows[] = {
        {"0.3 at 4 bits", 4, 0.3f, 0.25f, 1e-4f},
        {"-0.3 at 4 bits", 4, -0.3f, -0.375f, 1e-4f},
        {"0.3 at 24 bits", 24, 0.3f, 0.3f, 1e-4f},
        {"+1.0 at 24 bits stays +1.0", 24, 1.0f, 1.0f, 1e-4f},
        {"+1.0 clipped from 1.5 at 24 bits", 24, 1.5f, 1.0f, 1e-4f},
        {"+1.0 clipped from 1.5 at 4 bits", 4, 1.5f, 0.875f, 1e-4f},
        {"-1.0 clipped from -1.5 at 24 bits", 24, -1.5f, -1.0f, 1e-4f},
        {"-1.0 clipped from -1.5 at 4 bits", 4, -1.5f, -1.0f, 1e-4f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(48000.0f, 48000.0f);
        Settle(*dsp, 48000.0f);
        const float g = PostGain(*dsp);
        dsp->SetParameter(CFx014Dsp::kResolution, BitsValue(row.bits), 0);
        const std::vector<float> y = Respond(*dsp, std::vector<float>(256, row.input));
        for (size_t i = 8; i < y.size(); ++i)
            ASSERT_NEAR(y[i] / g, row.expected, row.tolerance) << "frame " << i;
    }
}

// Magnitudes at named frequencies against three textbook one-pole low-passes y += c (x - y).
// High Damp: c = 1 - e^(-2 pi f / fs), measured with the sampler at fs. Pre LPF: c = 1 - (1 -
// f / 48000)^(48000 / fs) before a 12 kHz sampler; an 11 kHz tone then aliases to 1 kHz, whose
// held samples (12 per cycle) keep the filtered amplitude.
TEST(Decimator, FiltersMatchTheOnePoleCascadeAtNamedFrequencies)
{
    const struct
    {
        const char* name;
        float rate;
        bool preLpf;
        float samplingHz;
        float highDamp;  // Hz; above 20000 off
        double tone;
        double expected;
    } rows[] = {
        {"High Damp 1 kHz at 1 kHz", 48000.0f, false, 48000.0f, 1000.0f, 1000.0,
            OnePoleCubed(1.0 - std::exp(-2.0 * kPi * 1000.0 / 48000.0), 1000.0, 48000.0)},
        {"High Damp 1 kHz at 4 kHz", 48000.0f, false, 48000.0f, 1000.0f, 4000.0,
            OnePoleCubed(1.0 - std::exp(-2.0 * kPi * 1000.0 / 48000.0), 4000.0, 48000.0)},
        {"High Damp 4161 Hz at 6 kHz, 44.1 kHz", 44100.0f, false, 44100.0f, 4161.0f, 6300.0,
            OnePoleCubed(1.0 - std::exp(-2.0 * kPi * 4161.0 / 44100.0), 6300.0, 44100.0)},
        {"High Damp Thru passes", 48000.0f, false, 48000.0f, 20001.0f, 12000.0, 1.0},
        {"High Damp 19 kHz is held at 0.49 fs at 8 kHz", 8000.0f, false, 8000.0f, 19000.0f, 1000.0,
            OnePoleCubed(1.0 - std::exp(-2.0 * kPi * 0.49), 1000.0, 8000.0)},
        {"Pre LPF at a 12 kHz sampler, 11 kHz tone", 48000.0f, true, 12000.0f, 20001.0f, 11000.0,
            OnePoleCubed(0.25, 11000.0, 48000.0)},
        {"Pre LPF off, 11 kHz tone", 48000.0f, false, 12000.0f, 20001.0f, 11000.0, 1.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(row.rate, row.rate);
        Settle(*dsp, row.rate);
        const float g = WetGain(*dsp);
        dsp->SetParameter(CFx014Dsp::kSampleRate, SampleRateValue(row.samplingHz), 0);
        dsp->SetParameter(CFx014Dsp::kPreLpf, row.preLpf ? 1.0f : 0.0f, 0);
        dsp->SetParameter(CFx014Dsp::kHighDamp, HighDampValue(row.highDamp), 0);
        const size_t frames = static_cast<size_t>(row.rate);
        std::vector<float> x(frames);
        for (size_t i = 0; i < frames; ++i)
            x[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * row.tone * static_cast<double>(i) / row.rate));
        const std::vector<float> y = Respond(*dsp, x);
        // The last half second holds whole cycles of the tone and of its 1 kHz alias.
        const double amplitude = std::sqrt(2.0) * Rms(y, frames / 2, frames / 2) / g;
        EXPECT_NEAR(amplitude / 0.5, row.expected, row.expected * 0.01 + 1e-5);
    }
}

TEST(Decimator, OutputLevelAndItsZModScaleTheWetSignal)
{
    const struct
    {
        const char* name;
        float levelValue;
        float zmodAmount, zmodValue;  // slot 1
        float level;
    } rows[] = {
        {"level 50", 0.5f, 0.5f, 0.5f, 0.5f},
        {"level 100 - 100 x 0.5", 1.0f, 0.0f, 0.75f, 0.5f},
        {"level 0 + 100 x 1", 0.0f, 1.0f, 1.0f, 1.0f},
        {"level 100 + 100 x 1 is held at 1", 1.0f, 1.0f, 1.0f, 1.0f},
        {"level 20 - 100 x 1 is held at 0", 0.2f, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBareEffect(48000.0f, 48000.0f);
        dsp->SetParameter(CFx014Dsp::kOutputLevel, row.levelValue, 0);
        dsp->SetParameter(ZModSourceParam(1), 1.0f, 0);
        dsp->SetParameter(ZModAmountParam(1), row.zmodAmount, 0);
        dsp->SetParameter(ZModValueParam(1), row.zmodValue, 0);
        Settle(*dsp, 48000.0f);
        const std::vector<float> y = Respond(*dsp, std::vector<float>(64, 0.5f));
        EXPECT_NEAR(y.back(), 0.5f * row.level, 1e-4f);
    }
}

// Every setting at its ends, full-scale noise with NaN and infinities in it, then silence: the
// output stays finite and inside [-1, 1], and the slowest filters come to rest without a
// denormal.
TEST(Decimator, StaysCleanAtTheEndsOfItsRangesAndInSilence)
{
    for (unsigned corner = 0; corner < 16; ++corner)
    {
        SCOPED_TRACE("corner " + std::to_string(corner));
        auto dsp = MakeEffect<CFx014Dsp>(corner & 8 ? 192000.0f : 8000.0f);
        const float lo = 0.0f, hi = 1.0f;
        dsp->SetParameter(kParamDryWet, corner & 1 ? hi : lo, 0);
        dsp->SetParameter(CFx014Dsp::kPreLpf, corner & 2 ? hi : lo, 0);
        dsp->SetParameter(CFx014Dsp::kSampleRate, corner & 4 ? hi : lo, 0);
        dsp->SetParameter(CFx014Dsp::kHighDamp, corner & 1 ? lo : hi, 0);
        dsp->SetParameter(CFx014Dsp::kResolution, corner & 2 ? lo : hi, 0);
        dsp->SetParameter(CFx014Dsp::kLfoFreq, corner & 4 ? lo : hi, 0);
        dsp->SetParameter(CFx014Dsp::kLfoDepth, corner & 1 ? hi : lo, 0);
        for (int slot = 0; slot < 4; ++slot)
        {
            dsp->SetParameter(ZModSourceParam(slot), 1.0f, 0);
            dsp->SetParameter(ZModAmountParam(slot), corner & 2 ? hi : lo, 0);
            dsp->SetParameter(ZModValueParam(slot), corner & 4 ? hi : lo, 0);
        }
        StereoBuffer in = response::StereoNoise(4096, corner), out(4096);
        in.left[100] = std::numeric_limits<float>::quiet_NaN();
        in.right[200] = std::numeric_limits<float>::infinity();
        in.left[300] = -std::numeric_limits<float>::infinity();
        for (int b = 0; b < 8; ++b)
        {
            ProcessStereoBlock(*dsp, in, out);
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f) << b << " " << i;
        }
    }

    // The slowest filters of all: a 1 kHz sampler's anti-alias filter, High Damp 20 Hz.
    auto dsp = MakeEffect<CFx014Dsp>(48000.0f);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    dsp->SetParameter(CFx014Dsp::kSampleRate, 0.0f, 0);
    dsp->SetParameter(CFx014Dsp::kHighDamp, 0.0f, 0);
    StereoBuffer in = response::StereoNoise(4800, 3), out(4800);
    ProcessStereoBlock(*dsp, in, out);
    StereoBuffer silence(4800);
    for (int b = 0; b < 20; ++b)
        ProcessStereoBlock(*dsp, silence, out);
    // The bias step leaves a one-pole of coefficient c resting where c x its distance to its
    // input drops below half a float step of the bias (2e-7 per stage at 20 Hz), never below it
    // in the denormal range.
    for (size_t i = 0; i < 4800; ++i)
        ASSERT_TRUE(std::fabs(out.left[i]) < 1e-6f && std::fabs(out.right[i]) < 1e-6f) << i << ": " << out.left[i];
    const auto& state = dsp->GetRecord();
    for (int lane = 0; lane < 4; ++lane)
    {
        for (int stage = 0; stage < 3; ++stage)
            EXPECT_NE(std::fpclassify(state.stage[stage][lane]), FP_SUBNORMAL) << stage << " " << lane;
        EXPECT_NE(std::fpclassify(state.held[lane]), FP_SUBNORMAL) << lane;
    }
    EXPECT_NE(std::fpclassify(out.left[4799]), FP_SUBNORMAL);
}
