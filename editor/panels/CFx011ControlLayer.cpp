#include "editor/panels/CFx011ControlLayer.h"

using nuvq::skins::Tag;

namespace {

constexpr FxKnobRowControl kControls[] = {
    {Tag("knob"), 0, kFxTrimScale, -1, 0},
    {Tag("knob"), 1, kFxShelfScale, -1, 0},
    {Tag("knob"), 2, kFxShelfScale, -1, 0},
    {Tag("knob"), 3, kFxLinearScale, -1, 0},
    {Tag("knob"), 4, kFxLinearScale, -1, 0},
    {Tag("akno"), 0, kFxLinearScale, 0, 147},
    {Tag("akno"), 1, kFxLinearScale, 1, 147},
    // The depth knob sits at the right edge: its pop-up opens left of it.
    {Tag("akno"), 2, kFxLinearScale, 2, 245},
};

constexpr FxPanelTable kTable = MakePanelTable("CFx011ControlLayer", nuvq::skins::kFx011BackMainLeft,
    nuvq::skins::kFx011Rows, kControls, true);

}  // namespace

CFx011ControlLayer::CFx011ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxKnobRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
