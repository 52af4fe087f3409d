#pragma once
// The damping of the tempo delays' repeats: a one-pole low-pass (High Damp), then a one-pole
// high-pass (Low Damp) of the low-pass output. Per sample, with r the repeat:
//     d := (r - lowPass) x a;  lowPass := Flush(lowPass + d)
//     highPass := Flush(d / 2 - (d / 2 + highPass) x b)
// With p = exp(-2 pi f / fs) of each corner, a = 1 - p and b = -p, these are
//     low-pass   a / (1 - p z^-1)
//     high-pass  (1 + p) / 2 x (1 - z^-1) / (1 - p z^-1)
// the high-pass fed with the low-pass's first difference d. Both have unit gain at their far end
// (DC and Nyquist), and both states pass the anti-denormal flush with the fine bias: on the common
// bias's steps of 2^-30 the slowest corners stop short of zero (the 1 Hz high-pass holds up to
// 3e-6), and the feedback and the levels behind them keep that offset for good.

#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"

// High Damp above this leaves the low-pass out (a = 1, shown as "Thru ").
constexpr float kDampThruAbove = 20000.0f;

// a of the low-pass at highDampHz. Corners are held below 0.49 x the rate (no change at 44.1 kHz
// and above for the parameter's range).
float DampLowPassCoef(float highDampHz, float sampleRate);
// b (negative) of the high-pass at lowDampHz, corner held as above.
float DampHighPassCoef(float lowDampHz, float sampleRate);

namespace delaydamping
{
// x + q, flushed with the fine bias as (x + (q + bias)) - bias: the bias rides on the term that
// does not wait for the previous sample, so the state's recursion is a product, a sum and one
// subtraction long. Near zero the steps then differ by a factor of two between the signs, which a
// filter state does not mind; below 2^-65 everything still becomes an exact 0.
inline float FlushedSum(float x, float q) { return (x + (q + kFineStateBias)) - kFineStateBias; }
inline Float4 FlushedSum(Float4 x, Float4 q)
{
    const Float4 bias = Splat4(kFineStateBias);
    return (x + (q + bias)) - bias;
}
}  // namespace delaydamping

// One damping step of a float, or of the lanes of a Float4 each on its own. `half` is 0.5 in
// every lane; returns the new high-pass state. Each recursion is taken as pole x state + input
// term: lowPass + d = (1 - a) lowPass + a r, and d / 2 - (d / 2 + highPass) b =
// (1 - b) d / 2 - b highPass, with d the low-pass's step: the same filters as above up to
// rounding, with the terms that do not depend on the previous sample off the loop's chain of
// latency.
template <class T>
inline T DampStep(T repeat, T a, T b, T half, T& lowPass, T& highPass)
{
    const T one = half + half;
    const T previous = lowPass;
    lowPass = delaydamping::FlushedSum(lowPass * (one - a), repeat * a);
    // d, the low-pass's step, for the high-pass: off both recursions.
    const T d = lowPass - previous;
    highPass = delaydamping::FlushedSum(highPass * -b, d * ((one - b) * half));
    return highPass;
}
