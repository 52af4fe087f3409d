#include "editor/panels/CFx091ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace
{

// Attack and release follow their rows' log tapers; the band offsets are linear in decibels.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1000, kFxDynamicsKnobStyle),
    FxAmountKnob(0, 246),
};

}  // namespace

const FxPanelTable kFx091PanelTable =
    MakePanelTable("CFx091ControlLayer", kFx091BackMainLeft, kFx091Rows, kOwn, kFxAmountRangeArc, kFxAmountAmountArc);
