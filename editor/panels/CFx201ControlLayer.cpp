#include "editor/panels/CFx201ControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace
{

// Threshold and ceiling step 0.02 dB a position over -30..0 dB; the release follows its row's log
// taper.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1500),
    FxKnob(1, 1500),
};

}  // namespace

const FxPanelTable kFx201PanelTable =
    MakePanelTable("CFx201ControlLayer", kFx201BackMainLeft, kFx201Rows, kOwn, nullptr, nullptr);
