#pragma once
// The Decimator panel: high damp (logarithmic) and resolution knobs, the sample rate
// (logarithmic), output level, LFO frequency and LFO depth as amount knobs with the rings of ZMod
// slots 0-3, and the Pre LPF LED. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx014PanelTable;

class CFx014ControlLayer : public CFxRowControlLayer
{
public:
    CFx014ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx014PanelTable)
    {
    }
};
