#include "editor/panels/CFx020ControlLayer.h"

#include "dsp/effects/CFx020Dsp.h"

using namespace nuvq::skins;

namespace {

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 1, FxCurve::kFromRow, 1800, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 149},
};
constexpr FxTempoSwap kSwaps[] = {{Tag("akno"), 0, CFx020Dsp::kTempoSync, CFx020Dsp::kLfoTimes, true}};
constexpr FxPanelSpec kSpec = MakePanelSpec("CFx020ControlLayer", kFx020BackMainLeft, kFx020Rows, kOwn, kSwaps, false);

}  // namespace

CFx020ControlLayer::CFx020ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
