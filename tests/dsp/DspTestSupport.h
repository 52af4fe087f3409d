#pragma once
// Small helpers shared by the native effect-engine tests.

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

#include "base/OrvPi.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/effects/CFx000Dsp.h"
#include "dsp/common/FilterCoefs.h"

// What the plug-in does to an effect that becomes current: re-initialise, set the rate, clear,
// and push every parameter's default.
inline void PrepareEffect(CR4417FxDsp& dsp, float rate)
{
    dsp.Reinitialise();
    dsp.SetSampleRate(rate);
    dsp.ClearState();
    for (int i = 0; i < 64; ++i)
        dsp.SetParameter(i, dsp.GetParameterDefault(i), 0);
}

// An effect on a StateBlock of its own, prepared at a given rate.
template <class Dsp>
std::unique_ptr<Dsp> MakeEffect(float rate)
{
    auto dsp = std::make_unique<Dsp>(nullptr, 4);
    PrepareEffect(*dsp, rate);
    return dsp;
}

// The base class with a stage that passes its input through: No Effect with the common names it
// hides put back, so what every effect inherits, with the common names and texts unchanged.
// Tests derive from it to give it parameter rows or hooks of their own.
class PassThroughDsp : public CFx000Dsp
{
public:
    using CFx000Dsp::CFx000Dsp;
    // The base's names, past the ones No Effect hides.
    void GetParameterName(int32_t index, char* text) override
    {
        CR4417FxDsp::GetParameterName(index, text);  // NOLINT(bugprone-parent-virtual-call)
    }
};

// The record of a test effect that keeps nothing in the effect area. A test effect is built on
// the effect skeleton like any effect, and its source includes dsp/CR4417FxEffectRun.h.
struct EmptyRecord
{
};

struct StereoBuffer
{
    std::vector<float> left, right;
    explicit StereoBuffer(size_t frames, float value = 0.0f) : left(frames, value), right(frames, value) {}
    float* channels[2];
    float** Channels()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
};

// Processes `frames` frames of a constant input in blocks; returns the last output frame.
inline void RunConstant(CR4417FxDsp& dsp, float l, float r, size_t frames, size_t block = 256)
{
    StereoBuffer in(block), out(block);
    for (size_t i = 0; i < block; ++i)
    {
        in.left[i] = l;
        in.right[i] = r;
    }
    for (size_t done = 0; done < frames; done += block)
    {
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(in.Channels(), out.Channels(), static_cast<int32_t>(block));
        dsp.ResetEventQueue();
    }
}

// One host block of the given input through the effect, as the plug-in runs it.
inline void ProcessStereoBlock(CR4417FxDsp& dsp, StereoBuffer& in, StereoBuffer& out)
{
    dsp.ClearReadMeters();
    dsp.ProcessReplacing(in.Channels(), out.Channels(), static_cast<int32_t>(in.left.size()));
    dsp.ResetEventQueue();
}

// The first frame where two renders differ in any bit, or -1.
inline long FirstDifference(const StereoBuffer& a, const StereoBuffer& b)
{
    for (size_t i = 0; i < a.left.size(); ++i)
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

// The discrete-time Fourier transform of a response h at frequency f: sum of h[n] e^(-j w n),
// w = 2 pi f / fs. The phasor turns by rotation; over 2^15 steps its drift stays near 1e-12.
inline std::complex<double> DftAt(const std::vector<float>& h, double f, double fs)
{
    const double w = 2.0 * kPiOf<double> * f / fs;
    const std::complex<double> step(std::cos(w), -std::sin(w));
    std::complex<double> phasor(1.0, 0.0), sum(0.0, 0.0);
    for (float v : h)
    {
        sum += static_cast<double>(v) * phasor;
        phasor *= step;
    }
    return sum;
}

// Runs a signal through one section in place, with the engine's difference equation
//     y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2
// from zero histories, in single precision.
inline void RunSection(const FilterCoefs& c, std::vector<float>& x)
{
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    for (float& v : x)
    {
        const float y = c.b0 * v + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}
