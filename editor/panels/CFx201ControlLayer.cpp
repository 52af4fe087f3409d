#include "editor/panels/CFx201ControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

// Threshold and ceiling step 0.02 dB a position over -30..0 dB; the release is logarithmic.
constexpr FxOwnControl kOwn[] = {
    {Tag("knob"), 0, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 1, FxCurve::kLinear, 1500, 0.0f, 0.0f, 10, 1, kFxKnobStyle},
    {Tag("knob"), 2, FxCurve::kLog, 1000, 0.01f, 1000.0f, 10, 1, kFxKnobStyle},
};

constexpr FxPanelSpec kSpec = MakePanelSpec("CFx201ControlLayer", kFx201BackMainLeft, kFx201Rows, kOwn, nullptr, nullptr);

}  // namespace

CFx201ControlLayer::CFx201ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
