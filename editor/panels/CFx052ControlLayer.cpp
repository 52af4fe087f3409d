#include "editor/panels/CFx052ControlLayer.h"

using namespace nuvq::skins;

namespace {

// High Damp keeps 20-20001 Hz on all four, its top position reading "Thru": the knob's curve
// cannot start at the 0 Hz that three of the reverbs allow. Trim -24..0 dB and the shelves
// -15..+15 dB step 0.02 dB a position.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kLinear, 1000, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 2, FxCurve::kLinear, 1200, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 3, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 4, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 5, FxCurve::kLog, 1000, 20.0f, 20001.0f, 10, 1, kFxKnobStyle},
    // Reverb time 0.1 to 10 s: the middle position is 1 s.
    {Tag("knob"), 6, FxCurve::kLog, 1000, 0.1f, 10.0f, 10, 1, kFxKnobStyle},
};

constexpr FxPanelSpec kSpecs[] = {
    MakePanelSpec("CFx052ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr),
    MakePanelSpec("CFx053ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr),
    MakePanelSpec("CFx054ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr),
    MakePanelSpec("CFx055ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr),
};

}  // namespace

CFx052ControlLayer::CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kSpecs[0])
{
}

CFx052ControlLayer::CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    const FxPanelSpec& spec)
    : CFxRowControlLayer(effect, effectCode, bitmaps, spec)
{
}

CFx053ControlLayer::CFx053ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kSpecs[1])
{
}

CFx054ControlLayer::CFx054ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kSpecs[2])
{
}

CFx055ControlLayer::CFx055ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kSpecs[3])
{
}
