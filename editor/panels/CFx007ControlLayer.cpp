#include "editor/panels/CFx007ControlLayer.h"

#include <cmath>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/EqBandShape.h"
#include "dsp/effects/CFx007Dsp.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

namespace
{

constexpr int32_t kKnobMax[CFx007ControlLayer::kNumKnobs] = {1200, 1000, 1000, 1800};
constexpr ControlStyle kLedStyle{0, -1, 0, 0, 0, 0, 0, 0};
constexpr FxOwnControl kControls[] = {
    FxKnob(0, kKnobMax[0]),
    FxKnob(1, kKnobMax[1]),
    FxKnob(2, kKnobMax[2]),
    FxKnob(3, kKnobMax[3]),
    {Tag("slsw"), 0, FxCurve::kFromRow, 0, 0, 0, {1, -1, 3, 3, -2, -1, 1, 1}},
    FxLed(0, kLedStyle),
    FxLed(1, kLedStyle),
    FxLed(2, kLedStyle),
    FxLed(3, kLedStyle),
};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

const EffectParamDesc& Row(int32_t param) { return CFx007Dsp::kTable.rows[param - kFirstEffectParam]; }

// A band's handle drags its frequency and gain, its width its Q.
constexpr FxGraphHandle Band(int32_t freq, int32_t q, int32_t gain)
{
    return {{freq, COrvCtrlEqGraph::Data::kFrequency, FxGraphUnit::kPhysical},
        {gain, COrvCtrlEqGraph::Data::kGain, FxGraphUnit::kPhysical}, {q, COrvCtrlEqGraph::Data::kQ, FxGraphUnit::kQ}};
}
constexpr FxGraphHandle kBands[CFx007ControlLayer::kNumBands] = {
    Band(CFx007Dsp::kBand1Freq, CFx007Dsp::kBand1Q, CFx007Dsp::kBand1Gain),
    Band(CFx007Dsp::kBand2Freq, CFx007Dsp::kBand2Q, CFx007Dsp::kBand2Gain),
    Band(CFx007Dsp::kBand3Freq, CFx007Dsp::kBand3Q, CFx007Dsp::kBand3Gain),
    Band(CFx007Dsp::kBand4Freq, CFx007Dsp::kBand4Q, CFx007Dsp::kBand4Gain),
};
constexpr FxGraphBinding kBinding = MakeGraphBinding(CFx007Dsp::kTable, kBands);

// The Freq knob follows the band frequency row's log taper.
float FreqOfKnob(int32_t position)
{
    const EffectParamDesc& row = Row(CFx007Dsp::kBand1Freq);
    const float t = StepToValue(position, kKnobMax[1] + 1, 0);
    // NOLINTNEXTLINE(readability-magic-numbers): the inverse of the log10 taper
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
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx007BackMainLeft, kFx007Rows, kBinding)
{
}

bool CFx007ControlLayer::OnCreate()
{
    if (!CreateGraphPanel(kControls, kGraphColours))
        return false;
    // A band LED shows dimmed while disabled.
    for (int i = 0; i < kNumBands; ++i)
        GetLed(i)->m_fDisabledAlpha = 0.5f;
    m_nSelectedBand = 0;
    FxGraphValue(GetGraph(), COrvCtrlEqGraph::Data::kSelect, 0, 0.0f, false);
    return true;
}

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
    SendCurve();
    UpdateTypeSwitch();
    UpdateLeds();
}

void CFx007ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CFxGraphControlLayer::OnParameterChanged(index, value, redraw);
    // A band's type changes the curve.
    if (index != CFx007Dsp::kBand1Type && index != CFx007Dsp::kBand4Type)
        return;
    SendCurve();
    if (GetGraph() != nullptr)
        GetGraph()->Update(false, false);
}

int32_t CFx007ControlLayer::PositionOf(COrvControl& control, int32_t param, float shown) const
{
    // Bands 2 and 3 are peaking only: the switch stays disabled at peaking for them.
    if (control.m_nTag == Tag("slsw") && m_nSelectedBand != 0 && m_nSelectedBand != 3)
        return -1;
    if (control.m_nTag == Tag("knob") && control.m_nIndex == 1)
        return KnobOfFreq(FxPhysical(Row(param), shown));
    return CFxGraphControlLayer::PositionOf(control, param, shown);
}

void CFx007ControlLayer::SendCurve()
{
    const FilterCoefs* bands = RunningEqBands(kNumBands);
    if (bands == nullptr || GetGraph() == nullptr)
        return;
    // The effect's copy of band 2 carries ZMod's move of its gain, which its handle, its knob and
    // the redraws do not follow: the curve draws band 2 at its stored gain, as the handle does.
    for (int band = 0; band < kNumBands; ++band)
        FxGraphCoefs(GetGraph(), band, band == 1 ? StoredBand2() : bands[band], true);
}

FilterCoefs CFx007ControlLayer::StoredBand2() const
{
    const CR4417FxPanelSnapshot& shown = Shown();
    const auto stored = [&](int32_t param) { return FxPhysical(Row(param), shown.Param(param)); };
    EqBandShape shape;
    shape.Warp(EqBandKind::kPeaking, stored(CFx007Dsp::kBand2Freq), stored(CFx007Dsp::kBand2Q), shown.sampleRate);
    return shape.Coefs(EqBandKind::kPeaking, DecibelsToGain(stored(CFx007Dsp::kBand2Gain)));
}

void CFx007ControlLayer::UpdateTypeSwitch()
{
    CR4417FxCtrlHorizontalSlideSwitch* typeSwitch = GetTypeSwitch();
    if (typeSwitch == nullptr || m_pEffect == nullptr)
        return;
    if (m_nSelectedBand == 0 || m_nSelectedBand == 3)
    {
        if (!typeSwitch->IsEnabled())
            typeSwitch->Enable(false);
        const float type = FxShownValue(Shown().Param(GetControlParam(Tag("slsw"), 0)));
        typeSwitch->SetValue(FxSlideSwitchPosition(RowOf(*typeSwitch), type), true);
    }
    else
    {
        if (typeSwitch->IsEnabled())
            typeSwitch->Disable(false);
        // Peaking: the type switch off.
        typeSwitch->SetValue(FxSlideSwitchPosition(RowOf(*typeSwitch), 0.0f), true);
    }
}

void CFx007ControlLayer::UpdateLeds()
{
    for (int i = 0; i < kNumBands; ++i)
        if (GetLed(i) != nullptr)
            GetLed(i)->SetValue(i == m_nSelectedBand ? 1 : 0, true);
}

void CFx007ControlLayer::SelectBand(int32_t band)
{
    if (band == m_nSelectedBand || band < 0 || band >= kNumBands)
        return;
    m_nSelectedBand = band;
    FxGraphValue(GetGraph(), COrvCtrlEqGraph::Data::kSelect, band, 0.0f, false);
    RequestRefresh(false);
}

float CFx007ControlLayer::PositionValue(COrvControl& knob, int32_t param, int32_t position) const
{
    if (knob.m_nTag == Tag("knob") && knob.m_nIndex == 1)
        return FxNormalised(Row(param), FreqOfKnob(position));
    return CFxGraphControlLayer::PositionValue(knob, param, position);
}

void CFx007ControlLayer::OnHandlePicked(int32_t band, const GraphChange* drag, bool moved)
{
    if (drag != nullptr && !moved)
        return;
    SelectBand(band);
}
