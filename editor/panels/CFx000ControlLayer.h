#pragma once
// The panel of No Effect and of any effect code outside the table: the panel base's common
// controls over the No Effect background. Its Dry/Wet knob has no modulation to open, so a
// double click on it is taken and does nothing. Threads as CR4417FxControlLayer.
//
// It also stands in for an effect whose own panel failed to build: the common controls stay in
// reach, and the background's "No effect selected" is covered, since that effect is running.
#include "editor/panels/CR4417FxControlLayer.h"

class CFx000ControlLayer : public CR4417FxControlLayer
{
public:
    CFx000ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Refresh() override;
    // Whether this panel stands in for an effect of the table other than No Effect.
    bool IsStandIn() const;

private:
    // Paints the plain body over the background's No Effect text.
    void CoverNoEffectText();
};
