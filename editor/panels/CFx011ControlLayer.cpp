#include "editor/panels/CFx011ControlLayer.h"

using namespace nuvq::skins;

namespace
{

// Trim -24..0 dB and the shelves -15..+15 dB step 0.02 dB a position.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1200),
    FxKnob(1, 1500),
    FxKnob(2, 1500),
    FxAmountKnob(0, 147),
    FxAmountKnob(1, 147),
    // The depth knob sits at the right edge: its pop-up opens left of it.
    FxAmountKnob(2, 245),
};

}  // namespace

const FxPanelTable kFx011PanelTable =
    MakePanelTable("CFx011ControlLayer", kFx011BackMainLeft, kFx011Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);
