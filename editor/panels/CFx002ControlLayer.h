#pragma once
// The Dyna Compressor's panel: a pre-EQ trim with high and low gains, the attack and
// sensitivity of the envelope, the output level as a ZMod amount knob and the envelope link LED,
// lit while the channels are linked (the parameter's off state).
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx002PanelTable;

class CFx002ControlLayer : public CFxRowControlLayer
{
public:
    CFx002ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx002PanelTable)
    {
    }
};
