#include "editor/panels/CFx023ControlLayer.h"

#include "dsp/effects/CFx023Dsp.h"

using namespace nuvq::skins;

namespace
{

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr FxOwnControl kOwn[] = {
    FxKnob(1, 1800),
    FxAmountKnob(0, 149),
    FxAmountKnob(1, 199),
};
constexpr FxTempoSwap kSwaps[] = {{kTagAmtKnob, 0, CFx023Dsp::kTempoSync, CFx023Dsp::kLfoTimes, true}};

}  // namespace

const FxPanelTable kFx023PanelTable =
    MakePanelTable("CFx023ControlLayer", kFx023BackMainLeft, kFx023Rows, kOwn, kSwaps, false);
