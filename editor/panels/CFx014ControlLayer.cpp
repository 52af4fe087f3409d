#include "editor/panels/CFx014ControlLayer.h"

using nuvq::skins::Tag;

namespace {

constexpr FxKnobRowControl kControls[] = {
    {Tag("knob"), 0, kFxHighDampScale, -1, 0},
    {Tag("knob"), 1, kFxLinearScale, -1, 0},
    {Tag("akno"), 0, CFx014ControlLayer::kSampleRateScale, 0, 119},
    {Tag("akno"), 1, kFxLinearScale, 1, 229},
    {Tag("akno"), 2, kFxLinearScale, 2, 173},
    {Tag("akno"), 3, kFxLinearScale, 3, 173},
    {Tag("led "), 0, FxKnobScale{2}, -1, 0},
};

constexpr FxPanelTable kTable = MakePanelTable("CFx014ControlLayer", nuvq::skins::kFx014BackMainLeft,
    nuvq::skins::kFx014Rows, kControls, true);

}  // namespace

CFx014ControlLayer::CFx014ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxKnobRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
