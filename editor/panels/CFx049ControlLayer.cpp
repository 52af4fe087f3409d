#include "editor/panels/CFx049ControlLayer.h"

using namespace nuvq::skins;

namespace {

constexpr FxOwnControl kOwn[] = {
    FxAmountKnob(0, 190),
    FxAmountKnob(1, 213),
};
constexpr FxPanelTable kTable =
    MakePanelTable("CFx049ControlLayer", kFx049BackMainLeft, kFx049Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx049ControlLayer::CFx049ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kTable)
{
}
