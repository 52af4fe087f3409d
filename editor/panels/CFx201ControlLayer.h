#pragma once
// The Mastering Limiter's panel: threshold, output ceiling and release knobs.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx201PanelTable;

class CFx201ControlLayer : public CFxRowControlLayer
{
public:
    CFx201ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx201PanelTable)
    {
    }
};
