#pragma once
// The dry/wet law of the delays, the reverbs, the Talking Modulator and the Decimator: the dry
// signal keeps full level up to the middle of the Dry/Wet range while the wet one rises, both sit
// at 0.75 in the middle, and the dry one then falls:
//     w < 0.5:  wet = 1.5 w,        dry = 1 - 0.5 w
//     w >= 0.5: wet = 0.5 w + 0.5,  dry = 1.5 - 1.5 w
// w is Dry/Wet moved by its ZMod slot and clamped to [0, 1]. The wet gain rides on the common mix
// smoother (so the frame's `m` is the wet gain, not w) and the dry gain on one effect smoother,
// which the effect steps itself. Users and their dry smoothers:
//     Multitap, Stereo/Cross and LCR BPM delays: {1, SmootherBias::kFlushed}
//     the four reverbs:                          {0, SmootherBias::kSubtracted}
//     Talking Modulator, Decimator:              {1, SmootherBias::kSubtracted}
//
// An effect using the law:
//   - calls QueueDryWetLaw from its UpdateMix override, and again at the end of SetSampleRate
//     (the dry smoother's increment depends on the new coefficient, which the base does not
//     know of);
//   - steps its dry smoother once per frame with SmootherStepFor<bias> on
//     fxCurrent / fxCoef / fxIncrement[slot] (read the increment from the block: it is queued);
//   - forms its output in the frame's own-mix hook with DryWetLawMix.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/Smoother.h"

struct DryWetGains
{
    float wet;
    float dry;
};

// Which effect smoother (0-3) carries the dry gain, and how it is stepped.
struct DryWetDrySmoother
{
    int slot;
    SmootherBias bias;
};

// The gains at w (clamped to [0, 1]; NaN reads as 0).
DryWetGains DryWetLawGains(float w);

// Dry/Wet + (its ZMod amount x 2 - 1) x its ZMod bipolar value, clamped to [0, 1].
float DryWetPosition(const StateBlockCommon& cm);

// An UpdateMix under the law, at sampleOffset through the effect's event queue: the common mix
// target := wet (the value the frame snaps the smoother onto); the common mix increment :=
// (1 - c) x wet + B (the common smoothers subtract B);
// the dry smoother's increment := (1 - c) x dry, + B when it is of the subtracting kind.
void QueueDryWetLaw(CR4417FxDsp& dsp, DryWetDrySmoother dry, int32_t sampleOffset);

// One channel of the law's output before the output gain: wet signal x wet gain + gained dry
// input (before the clip) x dry gain.
inline float DryWetLawMix(float wetSignal, float wetGain, float drySignal, float dryGain)
{
    return wetSignal * wetGain + dryGain * drySignal;
}
