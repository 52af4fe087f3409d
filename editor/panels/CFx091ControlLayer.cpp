#include "editor/panels/CFx091ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kTopKnob{1, -1, 4, 3, -4, -3, 3, 2};
constexpr ControlStyle kAmount{1, -1, 3, 3, -2, -2, 1, 1};

// Attack and release follow their rows' log tapers; the band offsets are linear in decibels.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1000, kTopKnob),
    FxAmountKnob(0, 246, kAmount),
};

constexpr FxPanelTable kTable = MakePanelTable("CFx091ControlLayer", kFx091BackMainLeft, kFx091Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx091ControlLayer::CFx091ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
