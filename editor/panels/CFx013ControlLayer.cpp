#include "editor/panels/CFx013ControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx013Dsp.h"
#include "editor/binding/FxControlBinding.h"

namespace
{

using namespace nuvq::skins;

// The vowel knobs step one of their five vowels (a quarter turn) per key; Formant Shift by 5
// and Resonance by 10, both by 1 with Shift.
constexpr FxOwnControl kOwn[] = {
    FxKnob(0, 1000, kFxKnobStyle, 250, 250),
    FxKnob(1, 1000, kFxKnobStyle, 250, 250),
    FxKnob(2, 1000, kFxKnobStyle, 250, 250),
    FxKnob(3, 1000, kFxKnobStyle, 5, 1),
    FxAmountKnob(1, 105),
};
constexpr FxTempoSwap kSwaps[] = {{kTagAmtKnob, 1, CFx013Dsp::kTempoSync, CFx013Dsp::kLfoTimes, true}};
// The manual sweep follows the effect's position slot, which has no amount.
constexpr int kVoiceSlot = CFx013Dsp::kPositionSlot;
constexpr int32_t kVoiceZModX = 149;

}  // namespace

const FxPanelTable kFx013PanelTable =
    MakePanelTable("CFx013ControlLayer", kFx013BackMainLeft, kFx013Rows, kOwn, kSwaps, false);

void CFx013ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CFxRowControlLayer::OnParameterChanged(index, value, redraw);
    // The knob's own value moves its ring through the rows' step; its slot has no amount row.
    if (index == ZModSourceParam(kVoiceSlot) || index == ZModValueParam(kVoiceSlot))
        UpdateVoiceRing(redraw);
}

void CFx013ControlLayer::UpdateVoiceRing(bool redraw)
{
    CR4417FxCtrlAmtKnob* knob = GetAmtKnob(0);
    if (knob == nullptr || m_pEffect == nullptr)
        return;
    // The ZMod value replaces the manual position over the whole range; with the source Off
    // there is no ring.
    const CR4417FxPanelSnapshot& shown = Shown();
    const bool on = FxShownValue(shown.Param(ZModSourceParam(kVoiceSlot))) != 0.0f;
    const float zmod = FxShownValue(shown.Param(ZModValueParam(kVoiceSlot)));
    const int32_t current = ValueToStep(zmod, kFxKnobMax + 1, 0);
    FxSetRing(*knob, {0, on ? kFxKnobMax : 0, 0, on ? current : 0}, redraw);
}

bool CFx013ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control == GetAmtKnob(0))
    {
        ShowZMod(ZModSourceParam(kVoiceSlot), -1, ZModValueParam(kVoiceSlot), kVoiceZModX);
        return true;
    }
    return CFxRowControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}
