#pragma once
// The four reverb panels: one panel of seven knobs (pre delay and its thru, the pre EQ's trim and
// shelves, high damp and reverb time, both logarithmic) over the same backgrounds, one class per
// reverb so that each traces under its own name. No amount knob: the reverbs have no ZMod target.
// Threads as CR4417FxControlLayer.
#include "editor/panels/CFxRowControlLayer.h"

class CFx052ControlLayer : public CFxRowControlLayer
{
public:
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
