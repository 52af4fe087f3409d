#include "editor/panels/CFx014ControlLayer.h"

using namespace nuvq::skins;

namespace {

// High damp's top position reads "Thru". The sample rate knob's scale ends at 48010 Hz, a little
// above the effect's 48000, and every value above 0.96 reads as the top: the last positions all
// give the full rate.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLog, 1000, 20.0f, 20001.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kLog, 1000, 1000.0f, 48010.0f, 10, 1, kFxAmtKnobStyle, 119, 0.96f},
    {Tag("akno"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 229},
    {Tag("akno"), 2, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 173},
    {Tag("akno"), 3, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 173},
    {Tag("led "), 0, FxCurve::kToggle, 0, 0.0f, 0.0f, 0, 0, kFxLedStyle},
};

constexpr FxPanelSpec kSpec =
    MakePanelSpec("CFx014ControlLayer", kFx014BackMainLeft, kFx014Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx014ControlLayer::CFx014ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
