#pragma once
// What an effect or a filter section does to frequencies: its impulse response once the
// smoothers settled, and the magnitude of a response at a frequency, linear and in decibels.

#include <cmath>
#include <complex>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/common/DspMath.h"

namespace spectrum
{
// sum h[n] e^(-j w n) at frequency f, per unit of the impulse's height.
inline std::complex<double> At(const std::vector<float>& h, double f, double fs, double height = 1.0)
{
    return DftAt(h, f, fs) / height;
}

inline double Magnitude(const std::vector<float>& h, double f, double fs, double height = 1.0)
{
    return std::abs(At(h, f, fs, height));
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio); }

// The analog frequency that the bilinear transform with k = tan(w / 2) maps to f, and back.
inline double Warp(double f, double fs) { return std::tan(kPiOf<double> * f / fs); }
inline double Unwarp(double omega, double fs) { return fs / kPiOf<double> * std::atan(omega); }

inline double MagnitudeDb(const std::vector<float>& h, double f, double fs, double height = 1.0)
{
    return Db(Magnitude(h, f, fs, height));
}

// `settle` frames of silence (in host blocks of 256), then impulses of the given heights at frame
// 0 of each channel: the `frames` frames that follow, run as host blocks of `block` frames (0: one
// block).
inline StereoBuffer ImpulseResponse(
    CR4417FxDsp& dsp, size_t settle, float left, float right, size_t frames, size_t block = 0)
{
    if (settle > 0)
        RunConstant(dsp, 0.0f, 0.0f, settle);
    if (block == 0)
        block = frames;
    StereoBuffer out(frames), in(block), chunk(block);
    for (size_t done = 0; done < frames; done += block)
    {
        in.left[0] = done == 0 ? left : 0.0f;
        in.right[0] = done == 0 ? right : 0.0f;
        ProcessStereoBlock(dsp, in, chunk);
        for (size_t i = 0; i < block && done + i < frames; ++i)
        {
            out.left[done + i] = chunk.left[i];
            out.right[done + i] = chunk.right[i];
        }
    }
    return out;
}
}  // namespace spectrum
