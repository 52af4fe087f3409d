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

// Ctrl+click reverts only what the base reverts (the Dry/Wet knob and the gain faders); the
// panel's own knobs take the press as any other.
const FxPanelTable kFx999PanelTable = MakePanelTable(
    "CFx999ControlLayer", kFx999BackMainLeft, kFx999Rows, kOwn, kFxMainRangeArc, kFxMainAmountArc, false);
