#include "editor/panels/CFx002ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kKnob{1, -1, 4, 3, -4, -3, 3, 2};
constexpr ControlStyle kAmount{1, -1, 3, 3, -2, -2, 1, 0};
constexpr ControlStyle kLed{1, -1, 3, 3, -2, -2, 1, 1};

// The gains step 0.02 dB a position; the attack knob follows its row's log taper over 1..500 ms,
// its lowest position the parameter's 0 (0.1 ms in the effect).
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1200, kKnob, 5, 1),
    FxKnob(1, 1500, kKnob, 5, 1),
    FxKnob(2, 1500, kKnob, 5, 1),
    FxKnob(3, 1000, kKnob),
    FxKnob(4, 990, kKnob),
    FxAmountKnob(0, 241, kAmount),
    FxLed(0, kLed, FxCurve::kToggleInverted),
};

constexpr FxPanelTable kTable = MakePanelTable("CFx002ControlLayer", kFx002BackMainLeft, kFx002Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx002ControlLayer::CFx002ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
