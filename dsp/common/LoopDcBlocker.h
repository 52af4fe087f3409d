#pragma once
// The DC blocker of a feedback loop whose gain sits close to 1: a one-pole high-pass
//     y = (1 + p) / 2 x (x - x1) + p y1,  p = e^(-2 pi fc / fs)
// with its corner far below the audible band and unit gain at Nyquist, so that it nowhere raises
// the loop's gain. Without it such a loop passes an offset (and the
// slow swell around it) round and round at nearly unit gain, so that it outlives the input by
// minutes. Its state flushes with the fine bias: with the common one a decaying output would
// stop on a step of 2^-30 and feed that step back for ever.
//
// Threading: plain arithmetic; the stage that owns the state runs it on the audio thread.

#include <cmath>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"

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

// One step on each lane with the pole p and the gain (1 + p) / 2, from the input and output of
// the step before (x1, y1): returns the flushed y, the next step's y1.
inline Float4 LoopDcBlock(Float4 x, Float4 pole, Float4 gain, Float4 x1, Float4 y1)
{
    return Flush4((x - x1) * gain + pole * y1, Splat4(kFineStateBias));
}
