#pragma once
// The Mastering Limiter's panel: threshold, output ceiling and release knobs.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

class CFx201ControlLayer : public CFxRowControlLayer
{
public:
    CFx201ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

    // Ctrl+click reverts inside one begin/end edit pair of its own; a plain press is the
    // control's, which brackets its gesture itself.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
};
