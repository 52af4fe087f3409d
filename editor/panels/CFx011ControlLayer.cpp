#include "editor/panels/CFx011ControlLayer.h"

using namespace nuvq::skins;

namespace {

// Trim -24..0 dB and the shelves -15..+15 dB step 0.02 dB a position.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLinear, 1200, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 2, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 3, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 4, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 147},
    {Tag("akno"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 147},
    // The depth knob sits at the right edge: its pop-up opens left of it.
    {Tag("akno"), 2, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 245},
};

constexpr FxPanelSpec kSpec =
    MakePanelSpec("CFx011ControlLayer", kFx011BackMainLeft, kFx011Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx011ControlLayer::CFx011ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
