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

constexpr int32_t kKnobMax[CFx006ControlLayer::kNumKnobs] = {1800, 990, 1000};
constexpr int32_t kAmtKnobMax = 1000;
constexpr ControlStyle kSwitchStyle{1, -1, 3, 3, -2, -1, 1, 1};
constexpr ControlStyle kLedStyles[CFx006ControlLayer::kNumLeds] = {
    {1, -1, 3, 3, -2, -2, 1, 0}, {1, -1, 4, 3, -1, -4, -1, 2}};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

// Frequency, Q (none for the low shelf) and gain parameters of each band.
constexpr int32_t kBandParams[CFx006ControlLayer::kNumBands][3] = {{P::kLowCutoff, -1, P::kLowGain},
    {P::kMid1Cutoff, P::kMid1Q, P::kMid1Gain}, {P::kMid2Cutoff, P::kMid2Q, P::kMid2Gain}};
// The Output Level knob's ring is ZMod slot 2's, the sweep knob's slot 1's.
constexpr int kOutputSlot = 2;
constexpr int kSweepSlot = 1;
// Sources 0 (Off) .. 12: the sweep is still when slot 1 has none.
constexpr int32_t kZModSourceSteps = 13;

const EffectParamDesc& Row(int32_t param) { return P::kTable.rows[param - kFirstEffectParam]; }

// The sweep knob shows the ranges 0 (position 0) to -10 (its end), the lower half of the
// parameter; positive ranges show as 0.
float SweepOfKnob(int32_t position) { return 0.5f - 0.5f * StepToValue(position, kAmtKnobMax + 1, 0); }
int32_t KnobOfSweep(float value)
{
    return ValueToStep(1.0f - 2.0f * (value < 0.5f ? value : 0.5f), kAmtKnobMax + 1, 0);
}

}  // namespace

CFx006ControlLayer::CFx006ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx006BackMainLeft, kFx006Rows)
{
}

CFx006ControlLayer::~CFx006ControlLayer()
{
    if (IsCreated())
        Destroy();
}

bool CFx006ControlLayer::OnCreate()
{
    if (!CFxGraphControlLayer::OnCreate())
        return false;
    const int32_t look = LookOfSkin(GetBackground());
    if (!PlaceKnobs(kFx006Rows, m_pKnobs, kKnobMax, kFxKnobStyle))
        return false;
    FxControlTraits amount;
    amount.max = kAmtKnobMax;
    amount.style = &kFxAmtKnobStyle;
    amount.rangeArc = kFxAmountRangeArc[look];
    amount.amountArc = kFxAmountAmountArc[look];
    for (int i = 0; i < kNumAmtKnobs; ++i)
        if (!FxPlaceControl(*this, m_own, m_pAmtKnobs[i], FxRowOf(kFx006Rows, Tag("akno"), i), amount))
            return false;
    FxControlTraits drive;
    drive.style = &kSwitchStyle;
    if (!FxPlaceControl(*this, m_own, m_pDriveMode, FxRowOf(kFx006Rows, Tag("slsw"), 0), drive))
        return false;
    for (int i = 0; i < kNumLeds; ++i)
    {
        FxControlTraits led;
        led.style = &kLedStyles[i];
        if (!FxPlaceControl(*this, m_own, m_pLeds[i], FxRowOf(kFx006Rows, Tag("led "), i), led))
            return false;
    }
    FxControlTraits graph;
    graph.colours = kGraphColours[look];
    if (!FxPlaceControl(*this, m_own, m_pGraph, FxRowOf(kFx006Rows, Tag("eqgr"), 0), graph))
        return false;
    FxGraphSampleRate(m_pGraph.get(), m_pEffect);
    m_nLastGraphBand = 0;
    return true;
}

void CFx006ControlLayer::FreeOwnControls() { FxFreeAll(m_pGraph, m_pLeds, m_pDriveMode, m_pAmtKnobs, m_pKnobs); }

void CFx006ControlLayer::RefreshOwnState() { SendCoefsToGraph(); }

void CFx006ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    const float shown = FxShownValue(value);
    COrvControl* control = nullptr;
    int32_t position = 0;
    switch (index)
    {
    case 20:
    case 22:
        UpdateSweepRing(redraw);
        return;
    case 24:
    case 25:
    case 26:
        UpdateZModRing(m_pAmtKnobs[0].get(), P::kOutputLevel, ZModSourceParam(kOutputSlot),
            ZModAmountParam(kOutputSlot), ZModValueParam(kOutputSlot), redraw);
        return;
    case P::kWah:
    case P::kCabinet:
        control = m_pLeds[index == P::kWah ? 0 : 1].get();
        position = IsSwitchOn(shown) ? 1 : 0;
        break;
    case P::kSweepRange:
        control = m_pAmtKnobs[1].get();
        position = KnobOfSweep(shown);
        break;
    case P::kDriveMode:
        // Hi-Gain (on) is the lower position 0, Overdrive the upper position 1.
        control = m_pDriveMode.get();
        position = IsSwitchOn(shown) ? 0 : 1;
        break;
    case P::kPreLowCut:
    case P::kDrive:
    case P::kDirectMix:
    {
        const int i = index == P::kPreLowCut ? 0 : (index == P::kDrive ? 1 : 2);
        control = m_pKnobs[i].get();
        position = ValueToStep(shown, kKnobMax[i] + 1, 0);
        break;
    }
    case P::kOutputLevel:
        control = m_pAmtKnobs[0].get();
        position = ValueToStep(shown, kAmtKnobMax + 1, 0);
        break;
    case P::kWahMode:
        return;
    default:
        for (int band = 0; band < kNumBands; ++band)
            for (int role = 0; role < 3; ++role)
                if (kBandParams[band][role] == index)
                {
                    static constexpr int32_t kGraphType[] = {
                        COrvCtrlEqGraph::Data::kFrequency, COrvCtrlEqGraph::Data::kQ, COrvCtrlEqGraph::Data::kGain};
                    FxGraphValue(m_pGraph.get(), kGraphType[role], band,
                        role == 1 ? shown : FxPhysical(Row(index), shown), true);
                    SendCoefsToGraph();
                    if (m_pGraph)
                        m_pGraph->Update(false, false);
                    return;
                }
        if (index < kFirstEffectParam)
            CFxGraphControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    // The panel's own controls redraw whatever the caller asked; the rings follow the caller.
    if (control != nullptr)
    {
        control->SetValue(position, true);
        control->Update(false, false);
    }
    if (index == P::kSweepRange)
        UpdateSweepRing(redraw);
    else if (index == P::kOutputLevel)
        UpdateZModRing(m_pAmtKnobs[0].get(), P::kOutputLevel, ZModSourceParam(kOutputSlot),
            ZModAmountParam(kOutputSlot), ZModValueParam(kOutputSlot), redraw);
}

void CFx006ControlLayer::UpdateSweepRing(bool redraw)
{
    CR4417FxCtrlAmtKnob* knob = m_pAmtKnobs[1].get();
    if (knob == nullptr || m_pEffect == nullptr)
        return;
    const float source = FxShownValue(m_pEffect->getParameter(ZModSourceParam(kSweepSlot)));
    const float zmod = FxShownValue(m_pEffect->getParameter(ZModValueParam(kSweepSlot)));
    // How far the sweep reaches (0..1 of the knob), and where the modulation holds it now.
    const float reach = ValueToStep(source, kZModSourceSteps, 0) == 0
        ? 0.0f
        : 2.0f * (0.5f - FxShownValue(m_pEffect->getParameter(P::kSweepRange)));
    const float now = source == 0.0f ? 0.0f : 2.0f * zmod - 1.0f;
    const int32_t ends[4][2] = {{COrvCtrlAmtKnob::kRangeStart, 0},
        {COrvCtrlAmtKnob::kRangeEnd, ValueToStep(reach, kAmtKnobMax + 1, 0)}, {COrvCtrlAmtKnob::kAmountStart, 0},
        {COrvCtrlAmtKnob::kAmountEnd, ValueToStep(now * reach, kAmtKnobMax + 1, 0)}};
    for (const auto& end : ends)
        knob->SetData(const_cast<int32_t*>(end), redraw);
    if (redraw)
        knob->Update(false, false);
}

void CFx006ControlLayer::SendCoefsToGraph()
{
    if (m_pEffect == nullptr || !m_pGraph)
        return;
    // Only while this effect runs: the state block's effect area is another effect's otherwise.
    CR4417FxDsp* dsp = m_pEffect->GetCurrentDsp();
    if (dsp == nullptr || dsp != m_pEffect->GetDsp(CR4417FxVst::GetEffectIndex(m_nEffectCode)))
        return;
    const CFx006Dsp* effect = static_cast<const CFx006Dsp*>(dsp);
    for (int band = 0; band < kNumBands; ++band)
        FxGraphCoefs(m_pGraph.get(), band, effect->GetEqDisplayCoefs(band), true);
}

void CFx006ControlLayer::OnSampleRateChanged(float)
{
    FxGraphSampleRate(m_pGraph.get(), m_pEffect);
    SendCoefsToGraph();
    if (m_pGraph)
        m_pGraph->Update(false, false);
}

void CFx006ControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    if (control == nullptr || m_pEffect == nullptr)
        return;
    const ControlKind kind = control->m_nTag;
    const int32_t index = control->m_nIndex;
    const int32_t param = GetControlParam(kind, index);
    if (param < 0 || kind == Tag("eqgr"))
    {
        if (kind != Tag("eqgr"))
            CFxGraphControlLayer::OnControlValueChanged(control, value);
        return;
    }
    if (kind == Tag("led "))
    {
        if (!FxIsPress(value))
            return;
        m_pEffect->setParameterAutomated(param, IsSwitchOn(FxShownValue(m_pEffect->getParameter(param))) ? 0.0f : 1.0f);
    }
    else if (kind == Tag("slsw"))
    {
        m_pEffect->setParameterAutomated(param, value == 0 ? 1.0f : 0.0f);
    }
    else if (kind == Tag("akno") && index == 1)
    {
        m_pEffect->setParameterAutomated(param, SweepOfKnob(value));
    }
    else if (kind == Tag("knob") || kind == Tag("akno"))
    {
        m_pEffect->setParameterAutomated(
            param, StepToValue(value, (kind == Tag("knob") ? kKnobMax[index] : kAmtKnobMax) + 1, 0));
    }
    else
    {
        CFxGraphControlLayer::OnControlValueChanged(control, value);
        return;
    }
    ShowParamHelp(param);
}

void CFx006ControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    if (control == nullptr || control != m_pGraph.get())
    {
        CFxGraphControlLayer::OnControlDataChanged(control, data);
        return;
    }
    const GraphChange* change = static_cast<const GraphChange*>(data);
    if (change == nullptr || m_pEffect == nullptr || change->index < 0 || change->index >= kNumBands)
        return;
    const int32_t* params = kBandParams[change->index];
    if (change->type == GraphChange::kFrequencyGain)
    {
        m_graphEdits.Touch(m_pEffect, params[0]);
        m_graphEdits.Touch(m_pEffect, params[2]);
        m_pEffect->setParameterAutomated(params[0], FxNormalised(Row(params[0]), change->value1));
        m_pEffect->setParameterAutomated(params[2], FxNormalised(Row(params[2]), change->value2));
    }
    else if (change->type == GraphChange::kQ && params[1] >= 0)
    {
        // The graph's Q scale 0.5..10 spans the whole parameter.
        m_graphEdits.Touch(m_pEffect, params[1]);
        m_pEffect->setParameterAutomated(
            params[1], FxShownValue(NormalizeRange(change->value1, COrvCtrlEqGraph::kQMin, COrvCtrlEqGraph::kQMax)));
    }
    else
    {
        return;
    }
    if (change->index != m_nLastGraphBand)
    {
        m_nLastGraphBand = change->index;
        RequestRefresh(false);
    }
}

bool CFx006ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == Tag("akno") && m_pEditor != nullptr)
    {
        if (control->m_nIndex == 0)
        {
            m_pEditor->SetZModParams(
                ZModSourceParam(kOutputSlot), ZModAmountParam(kOutputSlot), ZModValueParam(kOutputSlot));
            m_pEditor->ShowZModLayer(176, 0);
            return true;
        }
        if (control->m_nIndex == 1)
        {
            // The sweep's slot has no amount knob of its own: the knob itself sets the range.
            m_pEditor->SetZModParams(ZModSourceParam(kSweepSlot), -1, ZModValueParam(kSweepSlot));
            m_pEditor->ShowZModLayer(80, 0);
            return true;
        }
    }
    return CFxGraphControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}

bool CFx006ControlLayer::OnControlMouseMove(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control == m_pGraph.get())
    {
        const int32_t dragged = m_pGraph->GetDraggedIndex();
        const int32_t band = dragged >= 0 ? dragged : m_pGraph->FindBandAt(x, y);
        OrvSetCursor(band >= 0 ? kCursorHand : kCursorArrow);
        if (band >= 0 && (modifiers & kModifierAlt) != 0 && kBandParams[band][1] >= 0)
            ShowParamHelp(kBandParams[band][1]);
        else
            FxShowBandHelp(
                *this, m_pEffect, band, band >= 0 ? kBandParams[band][0] : -1, band >= 0 ? kBandParams[band][2] : -1);
        return false;
    }
    return CFxGraphControlLayer::OnControlMouseMove(control, mouse, x, y, modifiers);
}
