#pragma once
// The Flanger's panel: six knobs, the LFO rate amount knob (LFO Times while Tempo Sync is on,
// turned up for fewer beats: a faster LFO), the waveform slide switch, the Tempo Sync LED and the
// base-note LCD with its menu. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx020PanelTable;

class CFx020ControlLayer : public CFxRowControlLayer
{
public:
    CFx020ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx020PanelTable)
    {
    }
};
