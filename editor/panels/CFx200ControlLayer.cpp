#include "editor/panels/CFx200ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kKnob{1, -1, 4, 3, -4, -3, 3, 2};
constexpr ControlStyle kLed{1, -1, 3, 3, -2, -1, 2, 0};
constexpr ControlStyle kSwitch{1, -1, 3, 3, -2, -2, 1, 1};

// The sidechain frequency spans 20..12001 Hz both ways, so every position comes back; the Q steps
// 0.005 a position and the knee 0.02 dB.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLog, 1000, 20.0f, 12001.0f, 10, 1, kKnob},
    {Tag("knob"), 1, FxCurve::kLinear, 1900, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("knob"), 2, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("knob"), 3, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("knob"), 4, FxCurve::kLog, 1000, 0.1f, 500.0f, 10, 1, kKnob},
    {Tag("knob"), 5, FxCurve::kLog, 1000, 1.0f, 5000.0f, 10, 1, kKnob},
    {Tag("knob"), 6, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("knob"), 7, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kKnob},
    {Tag("led "), 0, FxCurve::kToggle, 0, 0.0f, 0.0f, 0, 0, kLed},
    {Tag("led "), 1, FxCurve::kToggle, 0, 0.0f, 0.0f, 0, 0, kLed},
    {Tag("led "), 2, FxCurve::kToggle, 0, 0.0f, 0.0f, 0, 0, kLed},
    {Tag("swit"), 0, FxCurve::kStates, 0, 0.0f, 0.0f, 0, 0, kSwitch},
    {Tag("swit"), 1, FxCurve::kStates, 0, 0.0f, 0.0f, 0, 0, kSwitch},
    {Tag("swit"), 2, FxCurve::kStates, 0, 0.0f, 0.0f, 0, 0, kSwitch},
};

constexpr FxPanelSpec kSpec = MakePanelSpec("CFx200ControlLayer", kFx200BackMainLeft, kFx200Rows, kOwn, nullptr, nullptr);

}  // namespace

CFx200ControlLayer::CFx200ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
