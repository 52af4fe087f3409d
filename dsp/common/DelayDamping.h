#pragma once
// The damping of the tempo delays' repeats: a one-pole low-pass (High Damp), then a one-pole
// high-pass (Low Damp) of the low-pass output. Per sample, with r the repeat:
//     d := (r - lowPass) x a;  lowPass := Flush(lowPass + d)
//     highPass := Flush(d / 2 - (d / 2 + highPass) x b)
// With p = exp(-2 pi f / fs) of each corner, a = 1 - p and b = -p, these are
//     low-pass   a / (1 - p z^-1)
//     high-pass  (1 + p) / 2 x (1 - z^-1) / (1 - p z^-1)
// the high-pass fed with the low-pass's first difference d. Both have unit gain at their far end
// (DC and Nyquist), and both states pass the anti-denormal flush.

#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"

// High Damp above this leaves the low-pass out (a = 1, shown as "Thru ").
constexpr float kDampThruAbove = 20000.0f;

// a of the low-pass at highDampHz. Corners are held below 0.49 x the rate (no change at 44.1 kHz
// and above for the parameter's range).
float DampLowPassCoef(float highDampHz, float sampleRate);
// b (negative) of the high-pass at lowDampHz, corner held as above.
float DampHighPassCoef(float lowDampHz, float sampleRate);

// One damping step of a float, or of the lanes of a Float4 each on its own (bit for bit the
// float step in every lane). `half` is 0.5 and B the bias, in every lane; returns the new
// high-pass state.
inline float DampStep(float repeat, float a, float b, float half, float B, float& lowPass, float& highPass)
{
    const float d = (repeat - lowPass) * a;
    lowPass = Flush(lowPass + d, B);
    const float h = d * half;
    highPass = Flush(h - (h + highPass) * b, B);
    return highPass;
}

inline Float4 DampStep(Float4 repeat, Float4 a, Float4 b, Float4 half, Float4 B, Float4& lowPass, Float4& highPass)
{
    const Float4 d = (repeat - lowPass) * a;
    lowPass = Flush4(lowPass + d, B);
    const Float4 h = d * half;
    highPass = Flush4(h - (h + highPass) * b, B);
    return highPass;
}
