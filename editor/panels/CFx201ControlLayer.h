#pragma once
// The Mastering Limiter's panel: threshold, output ceiling and release knobs.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

class CFx201ControlLayer : public CFxRowControlLayer
{
public:
    CFx201ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};
