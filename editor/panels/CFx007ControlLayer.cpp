#include "editor/panels/CFx007ControlLayer.h"

#include <cmath>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx007Dsp.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

namespace
{

constexpr int32_t kPressBit = INT32_MIN;
constexpr int32_t kKnobMax[CFx007ControlLayer::kNumKnobs] = {1200, 1000, 1000, 1800};
constexpr ControlStyle kSwitchStyle{1, -1, 3, 3, -2, -1, 1, 1};
constexpr ControlStyle kLedStyle{0, -1, 0, 0, 0, 0, 0, 0};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

enum Role : int32_t
{
    kRoleFreq = 0,
    kRoleQ = 1,
    kRoleGain = 2
};
int32_t BandParam(int32_t band, Role role) { return CFx007Dsp::kBand1Freq + CFx007Dsp::kBandStride * band + role; }
const EffectParamDesc& Row(int32_t param) { return CFx007Dsp::kTable.rows[param - kFirstEffectParam]; }

// The Freq knob follows the band frequency row's log taper.
float FreqOfKnob(int32_t position)
{
    const EffectParamDesc& row = Row(CFx007Dsp::kBand1Freq);
    const float t = StepToValue(position, kKnobMax[1] + 1, 0);
    return std::pow(10.0f, DenormalizeRange(t, std::log10(row.taperLo), std::log10(row.taperHi)));
}
int32_t KnobOfFreq(float hz)
{
    const EffectParamDesc& row = Row(CFx007Dsp::kBand1Freq);
    const float t = NormalizeRange(std::log10(hz), std::log10(row.taperLo), std::log10(row.taperHi));
    return ValueToStep(t, kKnobMax[1] + 1, 0);
}

}  // namespace

CFx007ControlLayer::CFx007ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx007BackMainLeft, kFx007Rows)
{
}

CFx007ControlLayer::~CFx007ControlLayer()
{
    if (IsCreated())
        Destroy();
}

bool CFx007ControlLayer::OnCreate()
{
    if (!CFxGraphControlLayer::OnCreate())
        return false;
    if (!PlaceKnobs(kFx007Rows, m_pKnobs, kKnobMax, kFxKnobStyle))
        return false;
    FxControlTraits type;
    type.style = &kSwitchStyle;
    if (!FxPlaceControl(*this, m_own, m_pTypeSwitch, FxRowOf(kFx007Rows, Tag("slsw"), 0), type))
        return false;
    FxControlTraits led;
    led.style = &kLedStyle;
    for (int i = 0; i < kNumBands; ++i)
    {
        if (!FxPlaceControl(*this, m_own, m_pLeds[i], FxRowOf(kFx007Rows, Tag("led "), i), led))
            return false;
        m_pLeds[i]->m_fDisabledAlpha = 0.5f;
    }
    FxControlTraits graph;
    graph.colours = kGraphColours[LookOfSkin(GetBackground())];
    if (!FxPlaceControl(*this, m_own, m_pGraph, FxRowOf(kFx007Rows, Tag("eqgr"), 0), graph))
        return false;
    FxGraphSampleRate(m_pGraph.get(), m_pEffect);
    m_nSelectedBand = 0;
    FxGraphValue(m_pGraph.get(), COrvCtrlEqGraph::Data::kSelect, 0, 0.0f, false);
    return true;
}

void CFx007ControlLayer::FreeOwnControls() { FxFreeAll(m_pGraph, m_pLeds, m_pTypeSwitch, m_pKnobs); }

int32_t CFx007ControlLayer::SelectedParam(const ControlRow& row) const
{
    // The Type switch moves band 1's type, and band 4's while band 4 is selected (bands 2 and 3
    // are peaking only); the band knobs move the selected band's frequency, Q and gain.
    if (row.kind == Tag("slsw"))
        return m_nSelectedBand == 3 ? static_cast<int32_t>(CFx007Dsp::kBand4Type) : row.param;
    if (row.kind == Tag("knob") && row.param >= CFx007Dsp::kBand1Freq)
        return row.param + CFx007Dsp::kBandStride * m_nSelectedBand;
    return row.param;
}

void CFx007ControlLayer::RefreshOwnState()
{
    SendCoefsToGraph();
    UpdateTypeSwitch();
    UpdateLeds();
}

void CFx007ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index < kFirstEffectParam)
    {
        CFxGraphControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    if (index > CFx007Dsp::kBand4Gain)
        return;
    const float shown = FxShownValue(value);
    COrvControl* control = nullptr;
    if (index == CFx007Dsp::kTrim)
    {
        if ((control = m_pKnobs[0].get()) != nullptr)
            control->SetValue(ValueToStep(shown, kKnobMax[0] + 1, 0), true);
    }
    else if (index == CFx007Dsp::kBand1Type || index == CFx007Dsp::kBand4Type)
    {
        if (m_nSelectedBand == (index == CFx007Dsp::kBand1Type ? 0 : 3) && (control = m_pTypeSwitch.get()) != nullptr)
            control->SetValue(IsSwitchOn(shown) ? 0 : 1, true);
        SendCoefsToGraph();
    }
    else
    {
        const int32_t band = (index - CFx007Dsp::kBand1Freq) / CFx007Dsp::kBandStride;
        const Role role = Role((index - CFx007Dsp::kBand1Freq) % CFx007Dsp::kBandStride);
        const float physical = FxPhysical(Row(index), shown);
        if (band == m_nSelectedBand && (control = m_pKnobs[1 + role].get()) != nullptr)
            control->SetValue(
                role == kRoleFreq ? KnobOfFreq(physical) : ValueToStep(shown, kKnobMax[1 + role] + 1, 0), true);
        static constexpr int32_t kGraphType[] = {
            COrvCtrlEqGraph::Data::kFrequency, COrvCtrlEqGraph::Data::kQ, COrvCtrlEqGraph::Data::kGain};
        FxGraphValue(m_pGraph.get(), kGraphType[role], band, role == kRoleQ ? shown : physical, true);
        SendCoefsToGraph();
    }
    // The panel's own parameters redraw whatever the caller asked.
    if (control != nullptr)
        control->Update(false, false);
    if (m_pGraph)
        m_pGraph->Update(false, false);
}

void CFx007ControlLayer::SendCoefsToGraph()
{
    if (m_pEffect == nullptr || !m_pGraph)
        return;
    // Only while this effect runs: the state block's effect area is another effect's otherwise.
    CR4417FxDsp* dsp = m_pEffect->GetCurrentDsp();
    if (dsp == nullptr || dsp != m_pEffect->GetDsp(CR4417FxVst::GetEffectIndex(m_nEffectCode)))
        return;
    const EqDisplayCoefs coefs = static_cast<const CFx007Dsp*>(dsp)->GetDisplayCoefs();
    for (int band = 0; band < kNumBands; ++band)
        FxGraphCoefs(m_pGraph.get(), band, coefs.band[band], true);
}

void CFx007ControlLayer::OnSampleRateChanged(float)
{
    FxGraphSampleRate(m_pGraph.get(), m_pEffect);
    // The effect derived its bands anew for the rate.
    SendCoefsToGraph();
    if (m_pGraph)
        m_pGraph->Update(false, false);
}

void CFx007ControlLayer::UpdateTypeSwitch()
{
    if (!m_pTypeSwitch || m_pEffect == nullptr)
        return;
    if (m_nSelectedBand == 0 || m_nSelectedBand == 3)
    {
        if (!m_pTypeSwitch->IsEnabled())
            m_pTypeSwitch->Enable(false);
        const float type = FxShownValue(m_pEffect->getParameter(GetControlParam(Tag("slsw"), 0)));
        m_pTypeSwitch->SetValue(IsSwitchOn(type) ? 0 : 1, true);
    }
    else
    {
        if (m_pTypeSwitch->IsEnabled())
            m_pTypeSwitch->Disable(false);
        m_pTypeSwitch->SetValue(1, true);
    }
}

void CFx007ControlLayer::UpdateLeds()
{
    for (int i = 0; i < kNumBands; ++i)
        if (m_pLeds[i])
            m_pLeds[i]->SetValue(i == m_nSelectedBand ? 1 : 0, true);
}

void CFx007ControlLayer::SelectBand(int32_t band)
{
    if (band == m_nSelectedBand || band < 0 || band >= kNumBands)
        return;
    m_nSelectedBand = band;
    FxGraphValue(m_pGraph.get(), COrvCtrlEqGraph::Data::kSelect, band, 0.0f, false);
    RequestRefresh(false);
}

void CFx007ControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    if (control == nullptr || m_pEffect == nullptr)
        return;
    const ControlKind kind = control->m_nTag;
    const int32_t index = control->m_nIndex;
    const int32_t param = GetControlParam(kind, index);
    if (kind == Tag("knob") && param >= 0)
    {
        float v = StepToValue(value, kKnobMax[index] + 1, 0);
        if (index == 1)
            v = FxNormalised(Row(param), FreqOfKnob(value));
        m_pEffect->setParameterAutomated(param, v);
        ShowParamHelp(param);
    }
    else if (kind == Tag("slsw") && param >= 0)
    {
        // Position 0 (right) is the shelf, position 1 (left) peaking.
        m_pEffect->setParameterAutomated(param, value == 0 ? 1.0f : 0.0f);
        ShowParamHelp(param);
    }
    else if (kind == Tag("led ") && index >= 0 && index < kNumBands)
    {
        if (FxIsPress(value))
            SelectBand(index);
    }
    else
    {
        CFxGraphControlLayer::OnControlValueChanged(control, value);
    }
}

void CFx007ControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    if (control == nullptr || control != m_pGraph.get())
    {
        CFxGraphControlLayer::OnControlDataChanged(control, data);
        return;
    }
    const GraphChange* change = static_cast<const GraphChange*>(data);
    if (change == nullptr || m_pEffect == nullptr || change->index < 0 || change->index >= kNumBands)
        return;
    const int32_t band = change->index;
    if (change->type == GraphChange::kFrequencyGain)
    {
        const int32_t freq = BandParam(band, kRoleFreq), gain = BandParam(band, kRoleGain);
        m_graphEdits.Touch(m_pEffect, freq);
        m_graphEdits.Touch(m_pEffect, gain);
        m_pEffect->setParameterAutomated(freq, FxNormalised(Row(freq), change->value1));
        m_pEffect->setParameterAutomated(gain, FxNormalised(Row(gain), change->value2));
        SelectBand(band);
        FxShowBandHelp(*this, m_pEffect, band, freq, gain);
    }
    else if (change->type == GraphChange::kQ)
    {
        const int32_t q = BandParam(band, kRoleQ);
        m_graphEdits.Touch(m_pEffect, q);
        m_pEffect->setParameterAutomated(q, FxNormalised(Row(q), change->value1));
        SelectBand(band);
        ShowParamHelp(q);
    }
}

bool CFx007ControlLayer::OnControlMouseMove(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control == m_pGraph.get())
    {
        const int32_t dragged = m_pGraph->GetDraggedIndex();
        const int32_t band = dragged >= 0 ? dragged : m_pGraph->FindBandAt(x, y);
        OrvSetCursor(band >= 0 ? kCursorHand : kCursorArrow);
        if (band >= 0 && (modifiers & kModifierAlt) != 0)
            ShowParamHelp(BandParam(band, kRoleQ));
        else
            FxShowBandHelp(*this, m_pEffect, band, BandParam(band, kRoleFreq), BandParam(band, kRoleGain));
        return false;
    }
    if (control != nullptr && control->m_nTag == Tag("led "))
    {
        OrvSetCursor(kCursorHand);
        return false;
    }
    return CFxGraphControlLayer::OnControlMouseMove(control, mouse, x, y, modifiers);
}
