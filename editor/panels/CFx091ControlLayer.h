#pragma once
// The Multi Band Limiter's panel: ratio, threshold, attack and release knobs, an offset knob
// per band and the gain adjust as a ZMod amount knob.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx091PanelTable;

class CFx091ControlLayer : public CFxRowControlLayer
{
public:
    CFx091ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx091PanelTable)
    {
    }
};
