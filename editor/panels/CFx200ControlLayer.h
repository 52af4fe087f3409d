#pragma once
// The Compressor's panel: sidechain filter frequency and Q, threshold, ratio, attack, release,
// knee and output knobs, LEDs for sidechain, lookahead and trigger monitor, and push switches that
// step the envelope source, the envelope detection and the sidechain filter type.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx200PanelTable;

class CFx200ControlLayer : public CFxRowControlLayer
{
public:
    CFx200ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx200PanelTable)
    {
    }
};
