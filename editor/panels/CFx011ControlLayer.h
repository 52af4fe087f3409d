#pragma once
// The Exciter/Enhancer panel: the EQ's trim and shelf knobs, the two enhancer delays, and the
// exciter's blend and emphasis and the enhancer's depth as amount knobs with the rings of ZMod
// slots 0-2. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx011PanelTable;

class CFx011ControlLayer : public CFxRowControlLayer
{
public:
    CFx011ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx011PanelTable)
    {
    }
};
