#include "editor/panels/CFx049ControlLayer.h"

using namespace nuvq::skins;

namespace {

constexpr FxOwnControl kOwn[] = {
    {Tag("akno"), 0, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 190},
    {Tag("akno"), 1, FxCurve::kFromRow, 1000, 0.0f, 0.0f, 10, 1, kFxAmtKnobStyle, 213},
};
constexpr FxPanelSpec kSpec =
    MakePanelSpec("CFx049ControlLayer", kFx049BackMainLeft, kFx049Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);

}  // namespace

CFx049ControlLayer::CFx049ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps, kSpec)
{
}
