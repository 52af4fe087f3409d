#pragma once
// The four reverb panels: one panel of seven knobs (pre delay and its thru, the pre EQ's trim and
// shelves, high damp and reverb time, both logarithmic) over the same backgrounds, one class per
// reverb so that each traces under its own name. No amount knob: the reverbs have no ZMod target.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxKnobRowControlLayer.h"

class CFx052ControlLayer : public CFxKnobRowControlLayer
{
public:
    // 0.1 to 10 s: the middle position is 1 s.
    static constexpr FxKnobScale kReverbTimeScale{1001, 0.1f, 10.0f};

    CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

protected:
    CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const FxPanelTable& table);
};

class CFx053ControlLayer : public CFx052ControlLayer
{
public:
    CFx053ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};

class CFx054ControlLayer : public CFx052ControlLayer
{
public:
    CFx054ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};

class CFx055ControlLayer : public CFx052ControlLayer
{
public:
    CFx055ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};
