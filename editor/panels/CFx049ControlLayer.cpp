/*
 * Builds the table CFx049ControlLayer is made from: its background, layout rows, two amount knobs
 * and their arc colours per look.
 */
#include "editor/panels/CFx049ControlLayer.h"

using namespace nuvq::skins;

namespace
{

constexpr FxOwnControl kOwn[] = {
    FxAmountKnob(0, 190),
    FxAmountKnob(1, 213),
};

}  // namespace

const FxPanelTable kFx049PanelTable =
    MakePanelTable("CFx049ControlLayer", kFx049BackMainLeft, kFx049Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);
