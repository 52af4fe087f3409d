#include "editor/panels/CFx999ControlLayer.h"

using nuvq::skins::Tag;

namespace {

constexpr FxKnobRowControl kControls[] = {
    {Tag("knob"), 0, kFxHighDampScale, -1, 0},
    {Tag("knob"), 1, kFxLinearScale, -1, 0},
    {Tag("akno"), 0, kFxLinearScale, 1, 215},
};

// The intensity arcs keep the Main colours in every skin.
constexpr FxPanelTable kTable = MakePanelTable("CFx999ControlLayer", nuvq::skins::kFx999BackMainLeft,
    nuvq::skins::kFx999Rows, kControls, false);

}  // namespace

CFx999ControlLayer::CFx999ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxKnobRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
