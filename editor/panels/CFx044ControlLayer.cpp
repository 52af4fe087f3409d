#include "editor/panels/CFx044ControlLayer.h"

#include "dsp/effects/CFx044Dsp.h"

using namespace nuvq::skins;

namespace {

// The delay knobs: two steps per millisecond of 0..680, so each step of the effect has a position.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kFromRow, 1360, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kFromRow, 1360, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("akno"), 0, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 100},
    {Tag("akno"), 1, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 281},
    {Tag("akno"), 2, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 184},
};
constexpr FxTempoSwap kSwaps[] = {{Tag("knob"), 0, CFx044Dsp::kTempoSync, CFx044Dsp::kLeftTimes, false},
    {Tag("knob"), 1, CFx044Dsp::kTempoSync, CFx044Dsp::kRightTimes, false}};
constexpr FxPanelSpec kSpec = MakePanelSpec("CFx044ControlLayer", kFx044BackMainLeft, kFx044Rows, kOwn, kSwaps, true);

}  // namespace

CFx044ControlLayer::CFx044ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
