#include "editor/panels/CFx002ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace
{

// The gains step 0.02 dB a position; the attack knob follows its row's log taper over 1..500 ms,
// its lowest position the parameter's 0 (0.1 ms in the effect).
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1200, kFxDynamicsKnobStyle, 5, 1),
    FxKnob(1, 1500, kFxDynamicsKnobStyle, 5, 1),
    FxKnob(2, 1500, kFxDynamicsKnobStyle, 5, 1),
    FxKnob(3, 1000, kFxDynamicsKnobStyle),
    FxKnob(4, 990, kFxDynamicsKnobStyle),
    FxAmountKnob(0, 241),
    FxLed(0, kFxDynamicsSmallStyle, FxCurve::kToggleInverted),
};

}  // namespace

const FxPanelTable kFx002PanelTable =
    MakePanelTable("CFx002ControlLayer", kFx002BackMainLeft, kFx002Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);
