#pragma once
// Shared by the tempo-delay tests: normalised values of the physical settings the two delays
// have in common, the gain of one pass through their damping, parameter lists with ZMod slots,
// and an impulse response taken once the smoothers settled.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "DspTestSupport.h"
#include "Spectrum.h"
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
    const double pi = 3.14159265358979323846;
    return 0.5 * (1.0 + std::exp(-2.0 * pi * lowDampHz / rate));
}

typedef std::vector<std::pair<int32_t, float>> Params;

// ZMod slot n's source (any source but Off), amount and value.
inline void AddZMod(Params& params, int slot, float amount, float value)
{
    params.push_back({16 + 4 * slot, 1.0f});
    params.push_back({17 + 4 * slot, amount});
    params.push_back({18 + 4 * slot, value});
}

inline Params WithZMod(Params params, int slot, float amount, float value)
{
    AddZMod(params, slot, amount, value);
    return params;
}

// The response to an impulse on each input, after the smoothers settled.
inline StereoBuffer ImpulseResponse(CR4417FxDsp& dsp, size_t frames, float rate, float left, float right)
{
    return spectrum::ImpulseResponse(dsp, static_cast<size_t>(rate / 4), left, right, frames);
}
}  // namespace tempodelay
