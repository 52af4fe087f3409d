#pragma once
// The bipolar dry/wet law of the Flanger and the Phaser: Dry/Wet runs from -100 (wet alone,
// inverted) over 0 (dry alone) to +100 (wet alone), with both gains at 0.75 at +-50:
//     b = Dry/Wet moved by its ZMod slot, in [-1, 1]
//     e = ||b/2 - 1/4| - 1/2| - 1/4          (0 at -1, 0 and 1; -1/4 at -1/2; +1/4 at 1/2)
//     wet = b + e,  dry = |e| - |b| + 1
// The wet gain rides on the common mix smoother, so the frame's mix value is the wet gain; the
// dry gain rides on one effect smoother that the effect steps itself with SmoothStep. Both
// smoothers subtract the bias in their step, so both increments are built with + B.
//
// An effect using the law calls QueueBipolarMix from its UpdateMix override and again at the end
// of SetSampleRate: the dry smoother's increment depends on the new coefficient, which the base
// does not know of.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/families/DryWetLaw.h"

// The wet and dry gains, as those of the plain law.
using BipolarMixGains = DryWetGains;

// The gains at b, clamped to [-1, 1] (NaN reads as 0, dry alone).
BipolarMixGains BipolarMixLaw(float b);

// (Dry/Wet x 2 - 1) + (its ZMod amount x 2 - 1) x its ZMod bipolar value, clamped to [-1, 1].
float BipolarMixPosition(const StateBlockCommon& cm);

// UpdateMix under the law, at sampleOffset through the effect's event queue: the common mix
// target := wet, its increment := (1 - c) x wet + B; effect smoother drySlot's increment :=
// (1 - c) x dry + B.
void QueueBipolarMix(CR4417FxDsp& dsp, int drySlot, int32_t sampleOffset);
