#include "editor/panels/CFx002ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kKnob{1, -1, 4, 3, -4, -3, 3, 2};
constexpr ControlStyle kAmount{1, -1, 3, 3, -2, -2, 1, 0};
constexpr ControlStyle kLed{1, -1, 3, 3, -2, -2, 1, 1};

// The gains step 0.02 dB a position; the attack knob is logarithmic over 1..500 ms, its lowest
// position the parameter's 0 (0.1 ms in the effect).
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLinear, 1200, 0.0f, 0.0f, 5, 1, kKnob},
    {Tag("knob"), 1, FxCurve::kLinear, 1500, 0.0f, 0.0f, 5, 1, kKnob},
    {Tag("knob"), 2, FxCurve::kLinear, 1500, 0.0f, 0.0f, 5, 1, kKnob},
    {Tag("knob"), 3, FxCurve::kLog, 1000, 1.0f, 500.0f, 10, 1, kKnob},
    {Tag("knob"), 4, FxCurve::kLinear, 990, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("akno"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kAmount, 241},
    {Tag("led "), 0, FxCurve::kToggleInverted, 0, 0.0f, 0.0f, 0, 0, kLed},
};

constexpr FxPanelSpec kSpec = MakePanelSpec("CFx002ControlLayer", kFx002BackMainLeft, kFx002Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx002ControlLayer::CFx002ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
