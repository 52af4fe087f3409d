#pragma once
// The Talking Modulator's panel: the three vowel knobs (one vowel per key press), Formant Shift
// and Resonance, the manual sweep amount knob, the LFO rate amount knob (LFO Times while Tempo
// Sync is on, turned up for fewer beats), the sweep mode slide switch, the Tempo Sync LED and the
// base-note LCD with its menu. The manual sweep has no amount of its own: its ring spans the
// whole knob and marks where the ZMod source holds the sweep now, and its ZMod pop-up has no
// amount knob. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

// Its rows and what the panel says of its controls.
extern const FxPanelTable kFx013PanelTable;

class CFx013ControlLayer : public CFxRowControlLayer
{
public:
    CFx013ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
        : CFxRowControlLayer(effect, effectCode, bitmaps, kFx013PanelTable)
    {
    }

    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

private:
    // The manual sweep knob's arcs: the whole knob while its slot has a source, and where the
    // source holds the sweep now.
    void UpdateVoiceRing(bool redraw);
};
