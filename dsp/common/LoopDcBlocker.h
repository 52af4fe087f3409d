#pragma once
// The DC blocker of a feedback loop whose gain sits close to 1: a one-pole high-pass
//     y = (1 + p) / 2 x (x - x1) + p y1,  p = e^(-2 pi fc / fs)
// with its corner far below the audible band and unit gain at Nyquist, so that it nowhere raises
// the loop's gain. Without it such a loop passes an offset (and the slow swell around it) round
// and round at nearly unit gain, and it outlives the input by minutes. Its stored output should
// flush with the fine bias (kFineStateBias): with the common one a decaying output stops on a
// step of 2^-30 and feeds that step back for ever.
//
// Threading: plain functions of their arguments.

#include <cmath>

// Low enough to leave the loop's sound alone from the lowest notes up (-0.04 dB at 55 Hz).
constexpr float kLoopDcCornerHz = 5.0f;

// The pole p at `sampleRate` for a blocker that steps every `step` samples (a loop whose response
// repeats every rate / step blocks the repeats of DC with it); 0 before a rate is known.
inline float LoopDcPole(float sampleRate, int step = 1)
{
    if (!(sampleRate > 0.0f))
        return 0.0f;
    return static_cast<float>(
        std::exp(-6.283185307179586 * kLoopDcCornerHz * static_cast<double>(step) / static_cast<double>(sampleRate)));
}

// The gain (1 + p) / 2 of the pole p.
inline float LoopDcGain(float pole) { return 0.5f + 0.5f * pole; }
