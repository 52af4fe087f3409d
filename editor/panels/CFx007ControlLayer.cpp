/*
 * Binds the 4 Band EQ's effect parameters to one set of band knobs, a type switch, four band LEDs
 * and an EQ graph. m_nSelectedBand is the state everything shares: SelectedParam redirects the
 * band knobs and the switch through it, SelectBand changes it and asks for a refresh, and
 * RefreshOwnState then redraws the curve, the switch and the LEDs from the panel's snapshot.
 * Parameter changes to a band type redraw the curve at once; other values reach the knobs through
 * the base layer.
 */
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

// The Freq knob follows the band frequency row's log taper.
float FreqOfKnob(const EffectParamDesc& row, int32_t position, int32_t max)
{
    // The position becomes a 0..1 fraction that is spread evenly over the log10 of the row's
    // taper, so equal turns give equal frequency ratios: for a 20..20000 Hz taper, the middle
    // fraction 0.5 gives 10^(1.301 + 0.5 × 3) ≈ 632 Hz.
    const float t = StepToValue(position, max + 1, 0);
    // NOLINTNEXTLINE(readability-magic-numbers): the inverse of the log10 taper
    const float hz = std::pow(10.0f, DenormalizeRange(t, std::log10(row.taperLo), std::log10(row.taperHi)));
    // The knob yields the parameter's normalised value, not Hz, since the base layer stores it
    // that way.
    return FxNormalised(row, hz);
}
int32_t KnobOfFreq(const EffectParamDesc& row, float shown, int32_t max)
{
    // The exact inverse of FreqOfKnob: normalised value to Hz, Hz to log fraction, then fraction
    // to the nearest step.
    const float hz = FxPhysical(row, shown);
    const float t = NormalizeRange(std::log10(hz), std::log10(row.taperLo), std::log10(row.taperHi));
    return ValueToStep(t, max + 1, 0);
}
constexpr FxCurveLaw kFreqLaw{FreqOfKnob, KnobOfFreq};

// Positions per knob in the order Trim, Freq, Q, Gain.
constexpr int32_t kKnobMax[CFx007ControlLayer::kNumKnobs] = {1200, 1000, 1000, 1800};
constexpr FxOwnControl kControls[] = {
    FxKnob(0, kKnobMax[0]),
    FxWithLaw(FxKnob(1, kKnobMax[1]), kFreqLaw),
    FxKnob(2, kKnobMax[2]),
    FxKnob(3, kKnobMax[3]),
    FxSlideSwitch(0, kFxGraphSlideSwitchStyle),
    FxLed(0, kFxBandLedStyle),
    FxLed(1, kFxBandLedStyle),
    FxLed(2, kFxBandLedStyle),
    FxLed(3, kFxBandLedStyle),
};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

// Table rows start at kFirstEffectParam, so param must be an effect parameter at or after it.
const EffectParamDesc& Row(int32_t param) { return CFx007Dsp::kTable.rows[param - kFirstEffectParam]; }

constexpr FxGraphHandle kBands[CFx007ControlLayer::kNumBands] = {
    FxEqBandHandle(CFx007Dsp::kBand1Freq, CFx007Dsp::kBand1Q, CFx007Dsp::kBand1Gain),
    FxEqBandHandle(CFx007Dsp::kBand2Freq, CFx007Dsp::kBand2Q, CFx007Dsp::kBand2Gain),
    FxEqBandHandle(CFx007Dsp::kBand3Freq, CFx007Dsp::kBand3Q, CFx007Dsp::kBand3Gain),
    FxEqBandHandle(CFx007Dsp::kBand4Freq, CFx007Dsp::kBand4Q, CFx007Dsp::kBand4Gain),
};
constexpr FxGraphBinding kBinding = MakeGraphBinding(CFx007Dsp::kTable, kBands);
static_assert(CFx007ControlLayer::kNumBands <= CR4417FxDsp::kMaxDisplayBands, "the snapshot holds every band drawn");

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
    // Band 1 starts selected in both the layer and the graph, so the LEDs, the handle and the
    // knobs agree from the first refresh.
    m_nSelectedBand = 0;
    FxGraphValue(GetGraph(), COrvCtrlEqGraph::Data::kSelect, 0, 0.0f, false);
    return true;
}

int32_t CFx007ControlLayer::SelectedParam(const ControlRow& row) const
{
    // The Type switch moves band 1's type, and band 4's while band 4 is selected (bands 2 and 3
    // are peaking only); the band knobs move the selected band's frequency, Q and gain.
    if (row.kind == kTagSlideSwitch)
        return m_nSelectedBand == kNumBands - 1 ? static_cast<int32_t>(CFx007Dsp::kBand4Type) : row.param;
    // With band 3 selected (m_nSelectedBand 2), the Freq knob moves kBand1Freq + 2 × kBandStride;
    // knobs below kBand1Freq keep their own parameter.
    if (row.kind == kTagKnob && row.param >= CFx007Dsp::kBand1Freq)
        return row.param + CFx007Dsp::kBandStride * m_nSelectedBand;
    return row.param;
}

void CFx007ControlLayer::RefreshOwnState()
{
    // The curve comes first; the switch and LEDs only reflect the selection.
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

void CFx007ControlLayer::ShowValue(FxBoundControl& bound, int32_t param, float shown)
{
    // For bands 2 and 3 the stored type is not shown, so it cannot overwrite the peaking position
    // UpdateTypeSwitch set.
    if (bound.row->kind != kTagSlideSwitch || m_nSelectedBand == 0 || m_nSelectedBand == kNumBands - 1)
        CFxGraphControlLayer::ShowValue(bound, param, shown);
}

void CFx007ControlLayer::SendCurve()
{
    // With no coefficients or no graph nothing is sent, and the graph keeps the curve it had.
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
    // Snapshot values are normalised; each is turned into its physical unit through band 2's table
    // row.
    const auto stored = [&](int32_t param) { return FxPhysical(Row(param), shown.Param(param)); };
    EqBandShape shape;
    // The section is warped at the snapshot's sample rate, the same snapshot the other bands come
    // from.
    shape.Warp(EqBandKind::kPeaking, stored(CFx007Dsp::kBand2Freq), stored(CFx007Dsp::kBand2Q), shown.sampleRate);
    return shape.Coefs(EqBandKind::kPeaking, DecibelsToGain(stored(CFx007Dsp::kBand2Gain)));
}

void CFx007ControlLayer::UpdateTypeSwitch()
{
    CR4417FxCtrlHorizontalSlideSwitch* typeSwitch = GetTypeSwitch();
    if (typeSwitch == nullptr || m_pEffect == nullptr)
        return;
    if (m_nSelectedBand == 0 || m_nSelectedBand == kNumBands - 1)
    {
        // Enable and Disable are called only on a change of state.
        if (!typeSwitch->IsEnabled())
            typeSwitch->Enable(false);
        const float type = FxShownValue(Shown().Param(GetControlParam(kTagSlideSwitch, 0)));
        typeSwitch->SetValue(FxSlideSwitchPosition(*Bound(typeSwitch)->row, type), true);
    }
    else
    {
        if (typeSwitch->IsEnabled())
            typeSwitch->Disable(false);
        // Peaking: the type switch off.
        typeSwitch->SetValue(FxSlideSwitchPosition(*Bound(typeSwitch)->row, 0.0f), true);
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
    // A repeated or out-of-range band is ignored, so it asks for no refresh.
    if (band == m_nSelectedBand || band < 0 || band >= kNumBands)
        return;
    m_nSelectedBand = band;
    FxGraphValue(GetGraph(), COrvCtrlEqGraph::Data::kSelect, band, 0.0f, false);
    // The knobs and the type switch follow at the next refresh, when SelectedParam reads the new
    // band.
    RequestRefresh(false);
}

void CFx007ControlLayer::OnHandlePicked(int32_t band, const GraphChange* drag, bool moved)
{
    // A drag that has not moved changes nothing; an LED pick, with no drag, or a moved drag
    // selects the band.
    if (drag != nullptr && !moved)
        return;
    SelectBand(band);
}
