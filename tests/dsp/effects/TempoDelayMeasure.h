#pragma once
// Shared by the tempo-delay tests: normalised values of the physical settings the two delays
// have in common, the gain of one pass through their damping, parameter lists with ZMod slots,
// and an impulse response taken once the smoothers settled.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/OrvPi.h"
#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"

namespace tempodelay
{
inline float Feedback(float percent) { return NormalizeRange(percent, -100.0f, 100.0f); }
inline float Bpm(float bpm) { return NormalizeRange(bpm, 19.0f, 400.0f); }
inline float Note(int note) { return NormalizeRange(static_cast<float>(note), 2.0f, 9.0f); }
inline float Times(int times) { return NormalizeRange(static_cast<float>(times), 1.0f, 16.0f); }
inline float HighDamp(float hz) { return NormalizeRange(hz, 20.0f, 20001.0f); }
inline float LowDamp(float hz) { return NormalizeRange(hz, 1.0f, 5300.0f); }

// The first sample of the Low Damp high-pass's impulse response, (1 + p) / 2: the gain of every
// pass through the damping when there is no low-pass.
inline double PassGain(double lowDampHz, double rate)
{
    const double pi = kPiOf<double>;
    return 0.5 * (1.0 + std::exp(-2.0 * pi * lowDampHz / rate));
}

typedef std::vector<std::pair<int32_t, float>> Params;

// ZMod slot n's source (any source but Off), amount and value.
inline void AddZMod(Params& params, int slot, float amount, float value)
{
    params.push_back({ZModSourceParam(slot), 1.0f});
    params.push_back({ZModAmountParam(slot), amount});
    params.push_back({ZModValueParam(slot), value});
}

inline Params WithZMod(Params params, int slot, float amount, float value)
{
    AddZMod(params, slot, amount, value);
    return params;
}

// A delay of type Dsp prepared at `rate`, wet only, the given parameters set over its defaults.
template <class Dsp>
std::unique_ptr<Dsp> MakeWetDelay(float rate, const Params& params)
{
    auto dsp = MakeEffect<Dsp>(rate);
    dsp->SetParameter(kParamDryWet, 1.0f, 0);
    for (const auto& p : params)
        dsp->SetParameter(p.first, p.second, 0);
    return dsp;
}

// What a row of an echo table sets: the rate, the parameters over the defaults, and a host tempo.
struct EchoSetting
{
    const char* name;
    float rate;
    Params params;
    float hostTempo;  // sent with SetTempo when above 0
};

// The delay an echo row sets up: make(rate, params), then the host's tempo where the row sends one.
template <class Make>
auto SetUpEchoRow(const EchoSetting& row, Make make) -> decltype(make(row.rate, row.params))
{
    auto dsp = make(row.rate, row.params);
    if (row.hostTempo > 0.0f)
        dsp->SetTempo(row.hostTempo, 0);
    return dsp;
}

// The response to an impulse on each input, after the smoothers settled.
inline StereoBuffer ImpulseResponse(CR4417FxDsp& dsp, size_t frames, float rate, float left, float right)
{
    return spectrum::ImpulseResponse(dsp, static_cast<size_t>(rate / 4), left, right, frames);
}

// What a pass through the feedback may leave beside the echoes, `scale` times over: a high-pass
// tail of (1 - p) of its pulse, and a high-pass state resting where one step moves it less than
// half a step of the flush's grid (2^-31 / (1 - p)).
inline double HighPassTailTolerance(double rate, double scale)
{
    const double oneMinusP = 1.0 - std::exp(-2.0 * kPiOf<double> / rate);
    return scale * oneMinusP + 2.0 * scale * 0x1p-31 / oneMinusP;
}

typedef std::map<size_t, std::pair<double, double>> Echoes;  // frame -> {left, right}

// Every frame of `out` against the echoes, silence between them.
inline void ExpectEchoes(const StereoBuffer& out, const Echoes& echoes, size_t frames, double tolerance)
{
    for (size_t i = 0; i < frames; ++i)
    {
        const auto e = echoes.find(i);
        const double l = e == echoes.end() ? 0.0 : e->second.first;
        const double r = e == echoes.end() ? 0.0 : e->second.second;
        ASSERT_NEAR(out.left[i], l, tolerance) << "frame " << i;
        ASSERT_NEAR(out.right[i], r, tolerance) << "frame " << i;
    }
}

// The damping's textbook magnitude at f, with p = exp(-2 pi fc / fs):
//     low-pass   (1 - p) / |1 - p e^-jw|,   high-pass   (1 + p) / 2 |1 - e^-jw| / |1 - p e^-jw|.
// A low-pass corner of 0 is none.
inline double DampingMagnitude(double f, double rate, double lowPassCorner, double highPassCorner)
{
    const double pi = kPiOf<double>;
    const double pl = lowPassCorner > 0.0 ? std::exp(-2.0 * pi * lowPassCorner / rate) : 0.0;
    const double ph = std::exp(-2.0 * pi * highPassCorner / rate);
    const std::complex<double> z = std::polar(1.0, -2.0 * pi * f / rate);
    const double lowPass = (1.0 - pl) / std::abs(1.0 - pl * z);
    const double highPass = 0.5 * (1.0 + ph) * std::abs(1.0 - z) / std::abs(1.0 - ph * z);
    return lowPass * highPass;
}

// A measured gain against the damping's magnitude, and at a corner (`cornerDb` not 0) in dB.
inline void ExpectDamping(double measured, double expected, double f, double cornerDb)
{
    EXPECT_NEAR(measured, expected, 1e-4 * expected) << f << " Hz";
    if (cornerDb != 0.0)
    {
        EXPECT_NEAR(20.0 * std::log10(measured), cornerDb, 0.02) << "corner";
    }
}

// A setting of the damping and where its corners land: the gain of the repeats at named
// frequencies against DampingMagnitude, the first of them (a corner, where cornerDb is not 0)
// also in dB.
struct DampingCase
{
    const char* name;
    float rate;
    float highDamp, lowDamp;  // as set
    double lowPassCorner;     // Hz, 0 for none
    double highPassCorner;
    std::vector<double> frequencies;
    double cornerDb;  // expected at the first frequency (a corner), or 0 when not checked
};

// `gainAt(f)` measures the repeats' gain at f for the case.
template <class GainAt>
void ExpectDampingCase(const DampingCase& row, GainAt gainAt)
{
    SCOPED_TRACE(row.name);
    for (size_t k = 0; k < row.frequencies.size(); ++k)
    {
        const double f = row.frequencies[k];
        ExpectDamping(gainAt(f), DampingMagnitude(f, row.rate, row.lowPassCorner, row.highPassCorner), f,
            k == 0 ? row.cornerDb : 0.0);
    }
}

// The tempos a row of a length table sets: the delay's own (19: the host's) and the host's.
struct TempoSetting
{
    const char* name;
    float rate;
    float ownTempo;
    float hostTempo;
};

// Host tempos a host should never send.
constexpr float kNaNTempo = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfiniteTempo = std::numeric_limits<float>::infinity();

// Whatever the tempo, the output on a held input of 0.7 stays finite and bounded.
inline void ExpectBoundedOnHeldInput(CR4417FxDsp& dsp)
{
    StereoBuffer in(4096, 0.7f), out(4096);
    for (int b = 0; b < 4; ++b)
    {
        ProcessStereoBlock(dsp, in, out);
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f) << i;
    }
}

// The OVER state's text (at parameter `over`) says whether any length was cut to the line, and
// the output on a held input stays bounded whatever the lengths.
inline void ExpectOverStateShownAndBounded(CR4417FxDsp& dsp, int32_t over, bool anyOver)
{
    char text[kDspTextSize];
    dsp.GetParameterDisplay(over, text, 0.0f);
    EXPECT_STREQ(text, anyOver ? "OVER!!" : "----");
    ExpectBoundedOnHeldInput(dsp);
}

// After silence, a burst of NaN on the left and an infinity on the right (frames 10 to 29), then
// an impulse at frame 100: the output stays finite throughout. Returns it for the impulse's echo.
inline StereoBuffer RunNonFiniteBurst(CR4417FxDsp& dsp, float rightInfinity, float impulseL, float impulseR)
{
    RunConstant(dsp, 0.0f, 0.0f, 12000);
    StereoBuffer in(8192), out(8192);
    for (size_t i = 10; i < 30; ++i)
    {
        in.left[i] = std::numeric_limits<float>::quiet_NaN();
        in.right[i] = rightInfinity;
    }
    in.left[100] = impulseL;
    in.right[100] = impulseR;
    ProcessStereoBlock(dsp, in, out);
    size_t finite = 0;
    while (finite < out.left.size() && std::isfinite(out.left[finite]) && std::isfinite(out.right[finite]))
        ++finite;
    EXPECT_EQ(finite, out.left.size()) << "the first frame not finite";
    return out;
}
}  // namespace tempodelay
