#pragma once
// The Decimator panel: high damp (logarithmic) and resolution knobs, the sample rate
// (logarithmic), output level, LFO frequency and LFO depth as amount knobs with the rings of ZMod
// slots 0-3, and the Pre LPF LED. Threads as CR4417FxControlLayer.
#include "editor/panels/CFxKnobRowControlLayer.h"

class CFx014ControlLayer : public CFxKnobRowControlLayer
{
public:
    // The sample rate knob's scale ends at 48010 Hz, a little above the effect's 48000, and every
    // value above 0.96 reads as the top: the last positions all give the full rate.
    static constexpr FxKnobScale kSampleRateScale{1001, 1000.0f, 48010.0f, 0.96f};

    CFx014ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
};
