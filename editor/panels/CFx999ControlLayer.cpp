#include "editor/panels/CFx999ControlLayer.h"

using namespace nuvq::skins;

namespace {

// High damp follows its row's log taper, its top position reading "Thru".
constexpr FxOwnControl kOwn[] = {
    FxAmountKnob(0, 215),
};

// The intensity arcs keep the Main colours in every skin.
constexpr FxPanelTable kTable =
    MakePanelTable("CFx999ControlLayer", kFx999BackMainLeft, kFx999Rows, kOwn, kFxMainRangeArc, kFxMainAmountArc);

}  // namespace

CFx999ControlLayer::CFx999ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
