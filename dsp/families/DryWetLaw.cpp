#include "dsp/families/DryWetLaw.h"

#include "dsp/common/DspMath.h"

DryWetGains DryWetLawGains(float w)
{
    w = ClampToUnit(w);
    if (w < 0.5f)
        return DryWetGains{1.5f * w, 1.0f - 0.5f * w};
    return DryWetGains{0.5f * w + 0.5f, 1.5f - 1.5f * w};
}

float DryWetPosition(const StateBlockCommon& cm)
{
    return ClampToUnit(cm.dryWet + (cm.dryWetZModAmount * 2.0f - 1.0f) * cm.dryWetZModBipolar);
}

void QueueDryWetLaw(CR4417FxDsp& dsp, DryWetDrySmoother dry, int32_t sampleOffset)
{
    StateBlock& block = *dsp.GetStateBlock();
    StateBlockCommon& cm = block.common;
    const float B = block.constants.bias[0];
    const int slot = dry.slot < 0 ? 0 : dry.slot > 3 ? 3 : dry.slot;
    const float w = DryWetPosition(cm);
    const DryWetGains g = DryWetLawGains(w);
    // The mix smoother heads for the wet gain, and its target says so: the frame snaps a smoother
    // onto its target once within reach, and a target of w would catch a small Dry/Wet on its way
    // up (a step of (1 - c) x 0.5 w is shorter than the snap distance there) and hold it at w.
    dsp.QueueFloatStore(sampleOffset, &cm.target[kSmoothMix], g.wet);
    dsp.QueueFloatStore(sampleOffset, &cm.increment[kSmoothMix],
        SmootherIncrementFor(SmootherBias::kSubtracted, cm.coef[kSmoothMix], g.wet, B));
    dsp.QueueFloatStore(sampleOffset, &cm.fxIncrement[slot], SmootherIncrementFor(dry.bias, cm.fxCoef[slot], g.dry, B));
}
