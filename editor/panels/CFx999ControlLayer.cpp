#include "editor/panels/CFx999ControlLayer.h"

using namespace nuvq::skins;

namespace {

// High damp's top position reads "Thru".
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLog, 1000, 20.0f, 20001.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 215},
};

// The intensity arcs keep the Main colours in every skin.
constexpr FxPanelSpec kSpec =
    MakePanelSpec("CFx999ControlLayer", kFx999BackMainLeft, kFx999Rows, kOwn, kFxMainRangeArc, kFxMainAmountArc);

}  // namespace

CFx999ControlLayer::CFx999ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
