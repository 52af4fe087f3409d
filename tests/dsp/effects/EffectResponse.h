#pragma once
// Helpers for measuring an effect's response: long signals through the effect in host-sized
// blocks, impulses after a settling time, and the parameter texts.

#include <cstring>
#include <string>
#include <vector>

#include "DspTestSupport.h"

namespace response
{
// Runs a stereo signal through the effect in blocks of `block` frames; answers the output.
inline StereoBuffer RunSignal(CR4417FxDsp& dsp, const std::vector<float>& left, const std::vector<float>& right,
                        size_t block = 256)
{
    StereoBuffer out(left.size());
    for (size_t done = 0; done < left.size(); done += block)
    {
        const size_t n = left.size() - done < block ? left.size() - done : block;
        float* in[2] = {const_cast<float*>(left.data() + done), const_cast<float*>(right.data() + done)};
        float* o[2] = {out.left.data() + done, out.right.data() + done};
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(in, o, static_cast<int32_t>(n));
        dsp.ResetEventQueue();
    }
    return out;
}

// Silence long enough for every smoother (25 ms to 2^-23) to rest.
inline void Settle(CR4417FxDsp& dsp, float rate, float seconds = 0.2f)
{
    const std::vector<float> zeros(static_cast<size_t>(rate * seconds), 0.0f);
    RunSignal(dsp, zeros, zeros);
}

// The response to impulses of the given heights at frame 0 of each channel, `length` frames long.
inline StereoBuffer Impulse(CR4417FxDsp& dsp, float left, float right, size_t length)
{
    std::vector<float> l(length, 0.0f), r(length, 0.0f);
    l[0] = left;
    r[0] = right;
    return RunSignal(dsp, l, r);
}

// The last frame of a constant input held for `frames` frames.
inline void Constant(CR4417FxDsp& dsp, float left, float right, size_t frames, float& outLeft, float& outRight)
{
    const std::vector<float> l(frames, left), r(frames, right);
    const StereoBuffer out = RunSignal(dsp, l, r);
    outLeft = out.left.back();
    outRight = out.right.back();
}

inline std::string Name(CR4417FxDsp& dsp, int index)
{
    char text[kDspTextSize];
    dsp.GetParameterName(index, text);
    return text;
}

inline std::string Label(CR4417FxDsp& dsp, int index)
{
    char text[kDspTextSize];
    dsp.GetParameterLabel(index, text);
    return text;
}

inline std::string Display(CR4417FxDsp& dsp, int index, float value)
{
    char text[kDspTextSize];
    dsp.GetParameterDisplay(index, text, value);
    return text;
}

// A ZMod slot driven by a source that is on (Gate 1), with the given amount and value.
inline void DriveZMod(CR4417FxDsp& dsp, int slot, float amount, float value)
{
    dsp.SetParameter(16 + 4 * slot, 1.0f / 12.0f, 0);
    dsp.SetParameter(17 + 4 * slot, amount, 0);
    dsp.SetParameter(18 + 4 * slot, value, 0);
}
}  // namespace response
