#include "editor/panels/CFx091ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kTopKnob{1, -1, 4, 3, -4, -3, 3, 2};
constexpr ControlStyle kAmount{1, -1, 3, 3, -2, -2, 1, 1};

// Attack and release are logarithmic; the band offsets are linear in decibels.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kTopKnob},
    {Tag("knob"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 2, FxCurve::kLog, 1000, 0.1f, 500.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 3, FxCurve::kLog, 1000, 1.0f, 5000.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 4, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 5, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 6, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kAmount, 246},
};

constexpr FxPanelSpec kSpec = MakePanelSpec("CFx091ControlLayer", kFx091BackMainLeft, kFx091Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx091ControlLayer::CFx091ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
