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

// The sweep knob shows the ranges 0 (position 0) to -10 (its end), the lower half of the
// parameter; positive ranges show as 0.
float SweepOfKnob(const EffectParamDesc&, int32_t position, int32_t max)
{
    return 0.5f - 0.5f * StepToValue(position, max + 1, 0);
}
int32_t KnobOfSweep(const EffectParamDesc&, float value, int32_t max)
{
    return ValueToStep(1.0f - 2.0f * (value < 0.5f ? value : 0.5f), max + 1, 0);
}
constexpr FxCurveLaw kSweepLaw{SweepOfKnob, KnobOfSweep};
// The amount knob of the sweep range.
constexpr int32_t kSweepKnob = 1;

constexpr FxOwnControl kControls[] = {
    FxKnob(0, 1800),
    FxKnob(1, 990),
    FxKnob(2, 1000),
    FxAmountKnob(0, 176),
    FxWithLaw(FxAmountKnob(1, 80), kSweepLaw),
    FxSlideSwitch(0, kFxGraphSlideSwitchStyle),
    FxLed(0, kFxLedStyle),
    FxLed(1, kFxCabinetLedStyle),
};
// Curve, selected fill, selected pen, handle fill, handle pen: per look.
constexpr uint32_t kGraphColours[kNumLooks][5] = {
    {0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu, 0xFF0000FFu, 0xFF7FFFFFu},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
    {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF73CAA2u, 0xFF000000u},
};

// The low shelf has no Q to drag.
constexpr FxGraphHandle kBands[CFx006ControlLayer::kNumBands] = {
    FxEqBandHandle(P::kLowCutoff, -1, P::kLowGain),
    FxEqBandHandle(P::kMid1Cutoff, P::kMid1Q, P::kMid1Gain),
    FxEqBandHandle(P::kMid2Cutoff, P::kMid2Q, P::kMid2Gain),
};
constexpr FxGraphBinding kBinding = MakeGraphBinding(P::kTable, kBands);
static_assert(CFx006ControlLayer::kNumBands <= CR4417FxDsp::kMaxDisplayBands, "the snapshot holds every band drawn");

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

void CFx006ControlLayer::UpdateRing(const FxBoundControl& bound, bool redraw)
{
    if (bound.row->kind != kTagAmtKnob || bound.row->index != kSweepKnob || m_pEffect == nullptr)
    {
        CFxGraphControlLayer::UpdateRing(bound, redraw);
        return;
    }
    const FxRingParams ring = RingParamsOf(bound);
    const CR4417FxPanelSnapshot& shown = Shown();
    const float source = FxShownValue(shown.Param(ring.source));
    const float zmod = FxShownValue(shown.Param(ring.zmod));
    // How far the sweep reaches (0..1 of the knob), and where the modulation holds it now: still
    // while the slot has no source.
    const float reach =
        ValueToStep(source, kNumZModSources, 0) == 0 ? 0.0f : 2.0f * (0.5f - FxShownValue(shown.Param(ring.value)));
    const float now = source == 0.0f ? 0.0f : 2.0f * zmod - 1.0f;
    FxSetRing(*static_cast<CR4417FxCtrlAmtKnob*>(bound.control.get()),
        {0, ValueToStep(reach, kFxKnobMax + 1, 0), 0, ValueToStep(now * reach, kFxKnobMax + 1, 0)}, redraw);
}

void CFx006ControlLayer::SendCurve()
{
    const FilterCoefs* bands = RunningEqBands(kNumBands);
    if (bands == nullptr || GetGraph() == nullptr)
        return;
    for (int band = 0; band < kNumBands; ++band)
        FxGraphCoefs(GetGraph(), band, bands[band], true);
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
    if (control != nullptr && control->m_nTag == kTagAmtKnob && control->m_nIndex == kSweepKnob &&
        ShowZModOf(*control, false))
        return true;
    return CFxGraphControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}
