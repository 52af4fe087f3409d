#include "editor/panels/CFx014ControlLayer.h"

using namespace nuvq::skins;

namespace
{

// The sample rate knob follows its row's log taper (to 48010 Hz, a little above the effect's
// 48000), and every value above 0.96 reads as the top: the last positions all give the full rate.
constexpr FxOwnControl kOwn[] = {
    FxAmountKnob(0, 119, kFxAmtKnobStyle, 1000, 0.96f),
    FxAmountKnob(1, 229),
    FxAmountKnob(2, 173),
    FxAmountKnob(3, 173),
};

}  // namespace

const FxPanelTable kFx014PanelTable =
    MakePanelTable("CFx014ControlLayer", kFx014BackMainLeft, kFx014Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);
