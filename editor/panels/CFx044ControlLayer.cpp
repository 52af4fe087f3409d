#include "editor/panels/CFx044ControlLayer.h"

#include "dsp/effects/CFx044Dsp.h"

using namespace nuvq::skins;

namespace
{

// The delay knobs: two steps per millisecond of 0..680, so each step of the effect has a position.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1360),
    FxKnob(1, 1360),
    FxAmountKnob(0, 100),
    FxAmountKnob(1, 281),
    FxAmountKnob(2, 184),
};
constexpr FxTempoSwap kSwaps[] = {{kTagKnob, 0, CFx044Dsp::kTempoSync, CFx044Dsp::kLeftTimes, false},
    {kTagKnob, 1, CFx044Dsp::kTempoSync, CFx044Dsp::kRightTimes, false}};

}  // namespace

const FxPanelTable kFx044PanelTable =
    MakePanelTable("CFx044ControlLayer", kFx044BackMainLeft, kFx044Rows, kOwn, kSwaps, true);
