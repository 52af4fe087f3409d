#pragma once
// The LCR BPM Delay's panel: the three tap levels, Spread and the damping knobs, the input and
// feedback amount knobs, and the base note and count of each tap in two rows of LCDs, each
// opening its menu on a press. A Ctrl+click reverts the parameter of the control pressed.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx049PanelTable;

class CFx049ControlLayer : public CFxRowControlLayer
{
public:
    CFx049ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx049PanelTable)
    {
    }
};
