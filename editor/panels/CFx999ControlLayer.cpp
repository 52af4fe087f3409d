#include "editor/panels/CFx999ControlLayer.h"

using namespace nuvq::skins;

namespace
{

// High damp follows its row's log taper, its top position reading "Thru".
constexpr FxOwnControl kOwn[] = {
    FxAmountKnob(0, 215),
};

// The intensity arcs keep the Main colours in every skin.

}  // namespace

const FxPanelTable kFx999PanelTable =
    MakePanelTable("CFx999ControlLayer", kFx999BackMainLeft, kFx999Rows, kOwn, kFxMainRangeArc, kFxMainAmountArc);
