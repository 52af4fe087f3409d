/*
 * Defines four panel tables that share one background, one row set and one knob list and differ
 * only in the class name they trace under. Each reverb class gets a constructor that passes its
 * table through CFx052ControlLayer's protected constructor to CFxRowControlLayer.
 */
#include "editor/panels/CFx052ControlLayer.h"

using namespace nuvq::skins;

namespace
{

// Trim -24..0 dB and the shelves -15..+15 dB step 0.02 dB a position; High Damp and Reverb Time
// follow their rows' log tapers.
constexpr FxOwnControl kOwn[] = {
    FxKnob(2, 1200),
    FxKnob(3, 1500),
    FxKnob(4, 1500),
};

// Both arc arguments are null because none of these panels has an amount knob.
constexpr FxPanelTable kTable052 =
    MakePanelTable("CFx052ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr);
constexpr FxPanelTable kTable053 =
    MakePanelTable("CFx053ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr);
constexpr FxPanelTable kTable054 =
    MakePanelTable("CFx054ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr);
constexpr FxPanelTable kTable055 =
    MakePanelTable("CFx055ControlLayer", kFx052BackMainLeft, kFx052Rows, kOwn, nullptr, nullptr);

}  // namespace

CFx052ControlLayer::CFx052ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTable052)
{
}

// This constructor is protected, so only the reverb subclasses can choose another table; the
// public CFx052 constructor passes kTable052 through it.
CFx052ControlLayer::CFx052ControlLayer(
    CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const FxPanelTable& table)
    : CFxRowControlLayer(effect, effectCode, bitmaps, table)
{
}

CFx053ControlLayer::CFx053ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTable053)
{
}

CFx054ControlLayer::CFx054ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTable054)
{
}

CFx055ControlLayer::CFx055ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFx052ControlLayer(effect, effectCode, bitmaps, kTable055)
{
}
