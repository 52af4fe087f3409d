#pragma once
// The Vandrix Ensemble panel: high damp (logarithmic) and stereo knobs and the intensity amount
// knob with the ring of ZMod slot 1 (slot 0, the high damp's, has no ring here). Threads as
// CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx999PanelTable;

class CFx999ControlLayer : public CFxRowControlLayer
{
public:
    CFx999ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx999PanelTable)
    {
    }
};
