#include "editor/panels/CFx023ControlLayer.h"

#include "dsp/effects/CFx023Dsp.h"

using namespace nuvq::skins;

namespace {

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 1, FxCurve::kFromRow, 1800, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 149},
    {Tag("akno"), 1, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 199},
};
constexpr FxTempoSwap kSwaps[] = {{Tag("akno"), 0, CFx023Dsp::kTempoSync, CFx023Dsp::kLfoTimes, true}};
constexpr FxPanelSpec kSpec = MakePanelSpec("CFx023ControlLayer", kFx023BackMainLeft, kFx023Rows, kOwn, kSwaps, false);

}  // namespace

CFx023ControlLayer::CFx023ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
