#include "editor/panels/CFx052ControlLayer.h"

using namespace nuvq::skins;

namespace {

// High Damp keeps 20-20001 Hz on all four: the knob's curve cannot start at the 0 Hz that three
// of the reverbs allow.
constexpr FxKnobRowControl kControls[] = {
    {Tag("knob"), 0, kFxLinearScale, -1, 0},
    {Tag("knob"), 1, kFxLinearScale, -1, 0},
    {Tag("knob"), 2, kFxTrimScale, -1, 0},
    {Tag("knob"), 3, kFxShelfScale, -1, 0},
    {Tag("knob"), 4, kFxShelfScale, -1, 0},
    {Tag("knob"), 5, kFxHighDampScale, -1, 0},
    {Tag("knob"), 6, CFx052ControlLayer::kReverbTimeScale, -1, 0},
};

constexpr FxPanelTable kTables[] = {
    MakePanelTable("CFx052ControlLayer", kFx052BackMainLeft, kFx052Rows, kControls, true),
    MakePanelTable("CFx053ControlLayer", kFx052BackMainLeft, kFx052Rows, kControls, true),
    MakePanelTable("CFx054ControlLayer", kFx052BackMainLeft, kFx052Rows, kControls, true),
    MakePanelTable("CFx055ControlLayer", kFx052BackMainLeft, kFx052Rows, kControls, true),
};

}  // namespace

CFx052ControlLayer::CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTables[0])
{
}

CFx052ControlLayer::CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    const FxPanelTable& table)
    : CFxKnobRowControlLayer(effect, effectCode, bitmaps, table)
{
}

CFx053ControlLayer::CFx053ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTables[1])
{
}

CFx054ControlLayer::CFx054ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTables[2])
{
}

CFx055ControlLayer::CFx055ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTables[3])
{
}
