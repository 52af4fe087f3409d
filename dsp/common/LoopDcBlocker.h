#pragma once
// The DC blocker of a feedback loop whose gain sits close to 1: the signal less its mean,
//     y = (1 - a) (x - m),  m := m + a (x - m),  a = 1 - e^(-2 pi fc / fs)
// a one-pole high-pass with its corner far below the audible band, no gain at DC and less than
// unity at Nyquist, so that it nowhere raises the loop's gain. Without it such a loop passes an
// offset (and the slow swell around it) round and round at nearly unit gain, and it outlives the
// input by minutes. The mean should flush with the fine bias (kFineStateBias): with the common
// one it stops on a step of 2^-30 and the loop keeps that step for ever.
//
// Threading: plain functions of their arguments.

#include "dsp/common/DspBlocks.h"

// a at `sampleRate` for a blocker with its corner at `cornerHz` that steps every `step` samples (a
// loop whose response repeats every rate / step blocks the repeats of DC with it); 0, no
// blocking, before a rate is known.
inline float LoopDcRate(float sampleRate, int step, float cornerHz)
{
    if (!(sampleRate > 0.0f))
        return 0.0f;
    const double hz = static_cast<double>(cornerHz) * static_cast<double>(step);
    return static_cast<float>(1.0 - OnePolePole(hz, static_cast<double>(sampleRate)));
}
