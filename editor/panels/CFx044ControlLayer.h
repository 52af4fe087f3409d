#pragma once
// The Stereo/Cross Delay's panel: the two delay knobs (the note counts L Times and R Times while
// Tempo Sync is on), the damping and Spread knobs, the feedback and input amount knobs, the
// Stereo/Cross slide switch, the Tempo Sync LED and the base-note LCD with its menu. A Ctrl+click
// reverts the parameter of the control pressed. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx044PanelTable;

class CFx044ControlLayer : public CFxRowControlLayer
{
public:
    CFx044ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx044PanelTable)
    {
    }
};
