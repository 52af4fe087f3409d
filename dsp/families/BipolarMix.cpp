#include "dsp/families/BipolarMix.h"

#include <cmath>

namespace
{
float ClampSigned(float b)
{
    if (!(b == b))
        return 0.0f;
    b = b > -1.0f ? b : -1.0f;
    return b < 1.0f ? b : 1.0f;
}
}  // namespace

BipolarMixGains BipolarMixLaw(float b)
{
    b = ClampSigned(b);
    const float e = std::fabs(std::fabs(b * 0.5f - 0.25f) - 0.5f) - 0.25f;
    return BipolarMixGains{b + e, std::fabs(e) - std::fabs(b) + 1.0f};
}

float BipolarMixPosition(const StateBlockCommon& cm)
{
    return ClampSigned((cm.dryWet * 2.0f - 1.0f) + (cm.dryWetZModAmount * 2.0f - 1.0f) * cm.dryWetZModBipolar);
}

void QueueBipolarMix(CR4417FxDsp& dsp, int drySlot, int32_t sampleOffset)
{
    StateBlock& block = *dsp.GetStateBlock();
    StateBlockCommon& cm = block.common;
    const float B = block.constants.bias[0];
    const int slot = drySlot < 0 ? 0 : drySlot > 3 ? 3 : drySlot;
    const float b = BipolarMixPosition(cm);
    const BipolarMixGains g = BipolarMixLaw(b);
    // The mix smoother's target is the wet gain it heads for (see QueueDryWetLaw): a target of b
    // would hold a position just above the middle at b on its way up.
    dsp.QueueFloatStore(sampleOffset, &cm.target[kSmoothMix], g.wet);
    dsp.QueueFloatStore(sampleOffset, &cm.increment[kSmoothMix], (1.0f - cm.coef[kSmoothMix]) * g.wet + B);
    dsp.QueueFloatStore(sampleOffset, &cm.fxIncrement[slot], (1.0f - cm.fxCoef[slot]) * g.dry + B);
}
