#include "editor/panels/CFx201ControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

// Threshold and ceiling step 0.02 dB a position over -30..0 dB; the release follows its row's log
// taper.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1500),
    FxKnob(1, 1500),
};

constexpr FxPanelTable kTable = MakePanelTable("CFx201ControlLayer", kFx201BackMainLeft, kFx201Rows, kOwn, nullptr, nullptr);

}  // namespace

CFx201ControlLayer::CFx201ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
