#include "editor/panels/CFx006ControlLayer.h"

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx006Dsp.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

namespace
{

using P = CFx006Dsp;

constexpr int32_t kAmtKnobMax = 1000;
constexpr FxOwnControl kControls[] = {
    FxKnob(0, 1800),
    FxKnob(1, 990),
    FxKnob(2, 1000),
    FxAmountKnob(0, 176),
    FxAmountKnob(1, 80),
    {Tag("slsw"), 0, FxCurve::kFromRow, 0, 0, 0, {1, -1, 3, 3, -2, -1, 1, 1}},
    FxLed(0, {1, -1, 3, 3, -2, -2, 1, 0}),
    FxLed(1, {1, -1, 4, 3, -1, -4, -1, 2}),
};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

// A band's handle drags its frequency and gain, its width its Q (none for the low shelf).
constexpr FxGraphHandle Band(int32_t freq, int32_t q, int32_t gain)
{
    return {{freq, COrvCtrlEqGraph::Data::kFrequency, FxGraphUnit::kPhysical},
        {gain, COrvCtrlEqGraph::Data::kGain, FxGraphUnit::kPhysical}, {q, COrvCtrlEqGraph::Data::kQ, FxGraphUnit::kQ}};
}
constexpr FxGraphHandle kBands[CFx006ControlLayer::kNumBands] = {
    Band(P::kLowCutoff, -1, P::kLowGain),
    Band(P::kMid1Cutoff, P::kMid1Q, P::kMid1Gain),
    Band(P::kMid2Cutoff, P::kMid2Q, P::kMid2Gain),
};
constexpr FxGraphBinding kBinding = MakeGraphBinding(P::kTable, kBands);
// The Output Level knob's ring is ZMod slot 2's, the sweep knob's slot 1's.
constexpr int kOutputSlot = 2;
constexpr int kSweepSlot = 1;
// The amount knob of the sweep range.
constexpr int32_t kSweepKnob = 1;
// Sources 0 (Off) .. 12: the sweep is still when slot 1 has none.
constexpr int32_t kZModSourceSteps = 13;

// The sweep knob shows the ranges 0 (position 0) to -10 (its end), the lower half of the
// parameter; positive ranges show as 0.
float SweepOfKnob(int32_t position) { return 0.5f - 0.5f * StepToValue(position, kAmtKnobMax + 1, 0); }
int32_t KnobOfSweep(float value)
{
    return ValueToStep(1.0f - 2.0f * (value < 0.5f ? value : 0.5f), kAmtKnobMax + 1, 0);
}

}  // namespace

CFx006ControlLayer::CFx006ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx006BackMainLeft, kFx006Rows, kBinding)
{
}

bool CFx006ControlLayer::OnCreate()
{
    if (!CreateGraphPanel(kControls, kGraphColours))
        return false;
    m_nLastGraphBand = 0;
    return true;
}

void CFx006ControlLayer::RefreshOwnState() { SendCurve(); }

void CFx006ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CFxGraphControlLayer::OnParameterChanged(index, value, redraw);
    // The rings follow the caller.
    if (index == P::kSweepRange || index == ZModSourceParam(kSweepSlot) || index == ZModValueParam(kSweepSlot))
        UpdateSweepRing(redraw);
    else if (index == P::kOutputLevel || index == ZModSourceParam(kOutputSlot) ||
        index == ZModAmountParam(kOutputSlot) || index == ZModValueParam(kOutputSlot))
        UpdateZModRing(GetAmtKnob(0), P::kOutputLevel, ZModSourceParam(kOutputSlot), ZModAmountParam(kOutputSlot),
            ZModValueParam(kOutputSlot), redraw);
}

int32_t CFx006ControlLayer::PositionOf(COrvControl& control, int32_t param, float shown) const
{
    if (control.m_nTag == Tag("akno") && control.m_nIndex == kSweepKnob)
        return KnobOfSweep(shown);
    return CFxGraphControlLayer::PositionOf(control, param, shown);
}

void CFx006ControlLayer::UpdateSweepRing(bool redraw)
{
    CR4417FxCtrlAmtKnob* knob = GetAmtKnob(kSweepKnob);
    if (knob == nullptr || m_pEffect == nullptr)
        return;
    const CR4417FxPanelSnapshot& shown = Shown();
    const float source = FxShownValue(shown.Param(ZModSourceParam(kSweepSlot)));
    const float zmod = FxShownValue(shown.Param(ZModValueParam(kSweepSlot)));
    // How far the sweep reaches (0..1 of the knob), and where the modulation holds it now.
    const float reach = ValueToStep(source, kZModSourceSteps, 0) == 0
        ? 0.0f
        : 2.0f * (0.5f - FxShownValue(shown.Param(P::kSweepRange)));
    const float now = source == 0.0f ? 0.0f : 2.0f * zmod - 1.0f;
    FxSetRing(
        *knob, {0, ValueToStep(reach, kAmtKnobMax + 1, 0), 0, ValueToStep(now * reach, kAmtKnobMax + 1, 0)}, redraw);
}

void CFx006ControlLayer::SendCurve()
{
    const FilterCoefs* bands = RunningEqBands(kNumBands);
    if (bands == nullptr || GetGraph() == nullptr)
        return;
    for (int band = 0; band < kNumBands; ++band)
        FxGraphCoefs(GetGraph(), band, bands[band], true);
}

float CFx006ControlLayer::PositionValue(COrvControl& knob, int32_t param, int32_t position) const
{
    if (knob.m_nTag == Tag("akno") && knob.m_nIndex == 1)
        return SweepOfKnob(position);
    return CFxGraphControlLayer::PositionValue(knob, param, position);
}

void CFx006ControlLayer::OnHandlePicked(int32_t band, const GraphChange*, bool moved)
{
    if (moved && band != m_nLastGraphBand)
    {
        m_nLastGraphBand = band;
        RequestRefresh(false);
    }
}

bool CFx006ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // The sweep's slot has no amount knob of its own: the knob itself sets the range.
    if (control != nullptr && control->m_nTag == Tag("akno") && control->m_nIndex == kSweepKnob &&
        ShowZModOf(*control, false))
        return true;
    return CFxGraphControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}
