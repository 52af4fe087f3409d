#include "editor/panels/CFx018ControlLayer.h"

#include <cstdio>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"
#include "dsp/effects/CFx018Dsp.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/window/COrvMouse.h"

using namespace nuvq::skins;

namespace
{

using P = CFx018Dsp;

constexpr FxOwnControl kControls[] = {
    FxKnob(0, 1500),  // the selected tap's depth, delay time, pan and level
    FxKnob(1, 1400),
    FxKnob(2, 1200),
    FxKnob(3, 1500),
    FxKnob(4, 1000),       // the LFO rate
    FxAmountKnob(0, 244),  // tap 1 feedback
    FxLed(0, kFxTapLedStyle),
    FxLed(1, kFxTapLedStyle),
    FxLed(2, kFxTapLedStyle),
    FxLed(3, kFxTapLedStyle),
};
// The tap view's selected and marker pens: per look.
constexpr uint32_t kViewPens[kNumLooks][2] = {
    {0xFFAFEDFCu, 0x80AFEDFCu}, {0xFF000000u, 0x80000000u}, {0xFF000000u, 0x80000000u}};

// The view's angle is a tap's pan, its distance from the centre the tap's delay time; a drag
// moves both.
constexpr FxGraphHandle Tap(int32_t tap)
{
    return {{P::kTap1Pan + P::kTapRows * tap, COrvCtrlMTap::Data::kPan, FxGraphUnit::kNormalised},
        {P::kTap1DelayTime + P::kTapRows * tap, COrvCtrlMTap::Data::kLevel, FxGraphUnit::kNormalised},
        {-1, 0, FxGraphUnit::kNormalised}};
}
constexpr FxGraphHandle kTaps[CFx018ControlLayer::kNumTaps] = {Tap(0), Tap(1), Tap(2), Tap(3)};
constexpr FxGraphBinding kBinding = MakeGraphBinding(P::kTable, kTaps);

}  // namespace

CFx018ControlLayer::CFx018ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx018BackMainLeft, kFx018Rows, kBinding)
{
}

bool CFx018ControlLayer::OnCreate() { return CreateGraphPanel(kControls, kViewPens); }

int32_t CFx018ControlLayer::SelectedParam(const ControlRow& row) const
{
    // The tap knobs move the selected tap's row; the LFO rate and feedback are the effect's.
    const bool tapRow = row.param >= P::kTap1DelayTime && row.param <= P::kTap1Pan;
    return tapRow ? row.param + P::kTapRows * m_nSelectedTap : row.param;
}

void CFx018ControlLayer::RefreshOwnState() { SelectTap(m_nSelectedTap, true); }

void CFx018ControlLayer::SelectTap(int32_t tap, bool forced)
{
    if (tap < 0 || tap >= kNumTaps || (tap == m_nSelectedTap && !forced))
        return;
    m_nSelectedTap = tap;
    for (int i = 0; i < kNumTaps; ++i)
        if (COrvControl* led = GetLed(i))
        {
            led->SetValue(i == tap ? 1 : 0, true);
            led->Update(false, false);
        }
    COrvCtrlMTap::Data select{COrvCtrlMTap::Data::kSelect, tap, 0.0f, 0.0f};
    if (COrvCtrlMTap* view = GetTapView())
    {
        view->SetData(&select, true);
        view->Update(false, false);
    }
}

void CFx018ControlLayer::ShowTapHelp(int32_t tap)
{
    if (tap < 0 || tap >= kNumTaps || m_pEffect == nullptr)
    {
        ShowParamHelp(-1);
        return;
    }
    const int32_t delay = kTaps[tap].second.param;
    const int32_t pan = kTaps[tap].first.param;
    const FxParamTexts delayTexts = ReadParamTexts(delay);
    const FxParamTexts panTexts = ReadParamTexts(pan);
    char name[kHelpNameBytes];
    std::snprintf(name, sizeof name, "Tap%d Delay / Pan", static_cast<int>(tap + 1));
    char value[sizeof delayTexts.display + sizeof delayTexts.label + sizeof panTexts.display];
    std::snprintf(value, sizeof value, "%s%s / %7s", delayTexts.display, delayTexts.label, panTexts.display);
    ShowParamHelp(delay);
    SetHelpText(name, value);
}

void CFx018ControlLayer::OnHandlePicked(int32_t tap, const GraphChange* drag, bool)
{
    SelectTap(tap, false);
    // The tap knobs follow at the next idle pass.
    if (drag == nullptr)
        RequestRefresh(false);
}

void CFx018ControlLayer::ShowHandleHelp(int32_t tap, ModifierKeys) { ShowTapHelp(tap); }

bool CFx018ControlLayer::OnControlLButtonDown(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if ((modifiers & kModifierCtrl) == 0 && control != nullptr && control == GetTapView())
    {
        // The view takes the press itself; the tap knobs follow at the next idle pass.
        RequestRefresh(false);
        return false;
    }
    return CFxGraphControlLayer::OnControlLButtonDown(control, mouse, x, y, modifiers);
}
