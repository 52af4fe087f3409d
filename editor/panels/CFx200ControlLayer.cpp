#include "editor/panels/CFx200ControlLayer.h"

#include "editor/skins/PanelLayouts.h"

using namespace nuvq::skins;

namespace
{

// The sidechain frequency, attack and release follow their rows' log tapers (the frequency's over
// 20..12001 Hz both ways, so every position comes back); the Q steps 0.005 a position and the
// knee 0.02 dB.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1000, kFxDynamicsKnobStyle),
    FxKnob(1, 1900, kFxDynamicsKnobStyle),
    FxKnob(2, 1000, kFxDynamicsKnobStyle),
    FxKnob(3, 1000, kFxDynamicsKnobStyle),
    FxKnob(4, 1000, kFxDynamicsKnobStyle),
    FxKnob(5, 1000, kFxDynamicsKnobStyle),
    FxKnob(6, 1500, kFxDynamicsKnobStyle),
    FxKnob(7, 1000, kFxDynamicsKnobStyle),
    FxLed(0, kFxCompressorLedStyle),
    FxLed(1, kFxCompressorLedStyle),
    FxLed(2, kFxCompressorLedStyle),
    FxPushSwitch(0, kFxDynamicsSmallStyle),
    FxPushSwitch(1, kFxDynamicsSmallStyle),
    FxPushSwitch(2, kFxDynamicsSmallStyle),
};

}  // namespace

const FxPanelTable kFx200PanelTable =
    MakePanelTable("CFx200ControlLayer", kFx200BackMainLeft, kFx200Rows, kOwn, nullptr, nullptr);
