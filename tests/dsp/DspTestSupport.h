#pragma once
// Small helpers shared by the native effect-engine tests.

#include <memory>
#include <vector>

#include "dsp/CR4417FxDsp.h"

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
