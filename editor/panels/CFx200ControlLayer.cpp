#include "editor/panels/CFx200ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace
{

constexpr const ControlStyle& kKnob = kFxDynamicsKnobStyle;
constexpr ControlStyle kLed{1, -1, 3, 3, -2, -1, 2, 0};
constexpr const ControlStyle& kSwitch = kFxDynamicsSmallStyle;

// The sidechain frequency, attack and release follow their rows' log tapers (the frequency's over
// 20..12001 Hz both ways, so every position comes back); the Q steps 0.005 a position and the
// knee 0.02 dB.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1000, kKnob),
    FxKnob(1, 1900, kKnob),
    FxKnob(2, 1000, kKnob),
    FxKnob(3, 1000, kKnob),
    FxKnob(4, 1000, kKnob),
    FxKnob(5, 1000, kKnob),
    FxKnob(6, 1500, kKnob),
    FxKnob(7, 1000, kKnob),
    FxLed(0, kLed),
    FxLed(1, kLed),
    FxLed(2, kLed),
    FxPushSwitch(0, kSwitch),
    FxPushSwitch(1, kSwitch),
    FxPushSwitch(2, kSwitch),
};

}  // namespace

const FxPanelTable kFx200PanelTable =
    MakePanelTable("CFx200ControlLayer", kFx200BackMainLeft, kFx200Rows, kOwn, nullptr, nullptr);
