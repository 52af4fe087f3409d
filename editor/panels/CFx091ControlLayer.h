#pragma once
// The Multi Band Limiter's panel: ratio, threshold, attack and release knobs, an offset knob
// per band and the gain adjust as a ZMod amount knob.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

class CFx091ControlLayer : public CFxRowControlLayer
{
public:
    CFx091ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};
