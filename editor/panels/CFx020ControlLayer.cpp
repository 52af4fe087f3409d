#include "editor/panels/CFx020ControlLayer.h"

#include "dsp/effects/CFx020Dsp.h"

using namespace nuvq::skins;

namespace
{

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr FxOwnControl kOwn[] = {
    FxKnob(1, 1800),
    FxAmountKnob(0, 149),
};
constexpr FxTempoSwap kSwaps[] = {{kTagAmtKnob, 0, CFx020Dsp::kTempoSync, CFx020Dsp::kLfoTimes, true}};

}  // namespace

const FxPanelTable kFx020PanelTable =
    MakePanelTable("CFx020ControlLayer", kFx020BackMainLeft, kFx020Rows, kOwn, kSwaps, false);
