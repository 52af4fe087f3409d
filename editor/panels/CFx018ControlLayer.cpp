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

// Knob i moves the tap parameter kTapOffset[i] + 4 x tap (knob 4: the LFO rate).
constexpr int32_t kKnobMax[CFx018ControlLayer::kNumKnobs] = {1500, 1400, 1200, 1500, 1000};
constexpr int32_t kTapOffset[4] = {
    P::kTap1Depth - P::kTap1DelayTime, 0, P::kTap1Pan - P::kTap1DelayTime, P::kTap1Level - P::kTap1DelayTime};
constexpr int32_t kFeedbackMax = 1000;
constexpr int kFeedbackSlot = 0;
constexpr ControlStyle kLedStyle{0, -1, 3, 3, -2, -2, 1, 0};
constexpr uint32_t kSelectedPen[kNumLooks] = {0xFFAFEDFCu, 0xFF000000u, 0xFF000000u};
constexpr uint32_t kMarkerPen[kNumLooks] = {0x80AFEDFCu, 0x80000000u, 0x80000000u};

int32_t TapParam(int32_t tap, int32_t offset) { return P::kTap1DelayTime + P::kTapRows * tap + offset; }

void SetView(COrvCtrlMTap* view, int32_t type, int32_t tap, float value1, float value2, bool redraw)
{
    if (view == nullptr)
        return;
    COrvCtrlMTap::Data data{type, tap, value1, value2};
    view->SetData(&data, redraw);
}

}  // namespace

CFx018ControlLayer::CFx018ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxGraphControlLayer(effect, effectCode, bitmaps, kFx018BackMainLeft, kFx018Rows)
{
}

CFx018ControlLayer::~CFx018ControlLayer()
{
    if (IsCreated())
        Destroy();
}

bool CFx018ControlLayer::OnCreate()
{
    if (!CFxGraphControlLayer::OnCreate())
        return false;
    const int32_t look = LookOfSkin(GetBackground());
    if (!PlaceKnobs(kFx018Rows, m_pKnobs, kKnobMax, kFxKnobStyle))
        return false;
    FxControlTraits feedback;
    feedback.max = kFeedbackMax;
    feedback.style = &kFxAmtKnobStyle;
    feedback.rangeArc = kFxAmountRangeArc[look];
    feedback.amountArc = kFxAmountAmountArc[look];
    if (!FxPlaceControl(*this, m_own, m_pFeedback, FxRowOf(kFx018Rows, Tag("akno"), 0), feedback))
        return false;
    FxControlTraits led;
    led.style = &kLedStyle;
    for (int i = 0; i < kNumTaps; ++i)
        if (!FxPlaceControl(*this, m_own, m_pLeds[i], FxRowOf(kFx018Rows, Tag("led "), i), led))
            return false;
    // The tap view's selected and marker pens.
    const uint32_t pens[2] = {kSelectedPen[look], kMarkerPen[look]};
    FxControlTraits view;
    view.colours = pens;
    return FxPlaceControl(*this, m_own, m_pTapView, FxRowOf(kFx018Rows, Tag("mtap"), 0), view);
}

void CFx018ControlLayer::FreeOwnControls() { FxFreeAll(m_pTapView, m_pLeds, m_pFeedback, m_pKnobs); }

int32_t CFx018ControlLayer::SelectedParam(const ControlRow& row) const
{
    // The tap knobs move the selected tap's row; the LFO rate and feedback are the effect's.
    const bool tapRow = row.param >= P::kTap1DelayTime && row.param <= P::kTap1Pan;
    return tapRow ? row.param + P::kTapRows * m_nSelectedTap : row.param;
}

void CFx018ControlLayer::RefreshOwnState() { SelectTap(m_nSelectedTap, true); }

void CFx018ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    const float shown = FxShownValue(value);
    if (index == ZModSourceParam(kFeedbackSlot) || index == ZModAmountParam(kFeedbackSlot) ||
        index == ZModValueParam(kFeedbackSlot))
    {
        UpdateFeedbackRing(redraw);
        return;
    }
    COrvControl* control = nullptr;
    int32_t position = 0;
    if (index == P::kLfoFreq)
    {
        control = m_pKnobs[4].get();
        position = ValueToStep(shown, kKnobMax[4] + 1, 0);
    }
    else if (index == P::kFeedback)
    {
        control = m_pFeedback.get();
        position = ValueToStep(shown, kFeedbackMax + 1, 0);
    }
    else if (index >= P::kTap1DelayTime && index <= P::kTap4Pan)
    {
        const int32_t tap = (index - P::kTap1DelayTime) / P::kTapRows;
        const int32_t offset = (index - P::kTap1DelayTime) % P::kTapRows;
        int knob = 0;
        while (knob < 4 && kTapOffset[knob] != offset)
            ++knob;
        if (tap == m_nSelectedTap)
        {
            control = m_pKnobs[knob].get();
            position = ValueToStep(shown, kKnobMax[knob] + 1, 0);
        }
        // The view shows every tap: delay time as the distance from the centre, pan as the angle.
        if (offset == 0)
            SetView(m_pTapView.get(), COrvCtrlMTap::Data::kLevel, tap, shown, 0.0f, true);
        else if (offset == kTapOffset[2])
            SetView(m_pTapView.get(), COrvCtrlMTap::Data::kPan, tap, shown, 0.0f, true);
        if (m_pTapView)
            m_pTapView->Update(false, false);
    }
    else
    {
        CFxGraphControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    if (control != nullptr)
    {
        control->SetValue(position, true);
        control->Update(false, false);
    }
    if (index == P::kFeedback)
        UpdateFeedbackRing(redraw);
}

void CFx018ControlLayer::UpdateFeedbackRing(bool redraw)
{
    UpdateZModRing(m_pFeedback.get(), P::kFeedback, ZModSourceParam(kFeedbackSlot), ZModAmountParam(kFeedbackSlot),
        ZModValueParam(kFeedbackSlot), redraw);
}

void CFx018ControlLayer::SelectTap(int32_t tap, bool forced)
{
    if (tap < 0 || tap >= kNumTaps || (tap == m_nSelectedTap && !forced))
        return;
    m_nSelectedTap = tap;
    for (int i = 0; i < kNumTaps; ++i)
        if (m_pLeds[i])
        {
            m_pLeds[i]->SetValue(i == tap ? 1 : 0, true);
            m_pLeds[i]->Update(false, false);
        }
    SetView(m_pTapView.get(), COrvCtrlMTap::Data::kSelect, tap, 0.0f, 0.0f, true);
    if (m_pTapView)
        m_pTapView->Update(false, false);
}

void CFx018ControlLayer::ShowTapHelp(int32_t tap)
{
    if (tap < 0 || tap >= kNumTaps || m_pEffect == nullptr)
    {
        ShowParamHelp(-1);
        return;
    }
    const int32_t delay = TapParam(tap, 0);
    const int32_t pan = TapParam(tap, kTapOffset[2]);
    char delayText[kDspTextSize] = {}, delayUnit[kDspTextSize] = {}, panText[kDspTextSize] = {};
    m_pEffect->getParameterDisplay(delay, delayText);
    m_pEffect->getParameterLabel(delay, delayUnit);
    m_pEffect->getParameterDisplay(pan, panText);
    delayText[kDspTextSize - 1] = delayUnit[kDspTextSize - 1] = panText[kDspTextSize - 1] = '\0';
    char name[32];
    std::snprintf(name, sizeof name, "Tap%d Delay / Pan", static_cast<int>(tap + 1));
    char value[3 * kDspTextSize];
    std::snprintf(value, sizeof value, "%s%s / %7s", delayText, delayUnit, panText);
    ShowParamHelp(delay);
    SetHelpText(name, value);
}

void CFx018ControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    if (control == nullptr || m_pEffect == nullptr)
        return;
    const ControlKind kind = control->m_nTag;
    const int32_t index = control->m_nIndex;
    const int32_t param = GetControlParam(kind, index);
    if (kind == Tag("knob") && param >= 0)
    {
        m_pEffect->setParameterAutomated(param, StepToValue(value, kKnobMax[index] + 1, 0));
        ShowParamHelp(param);
    }
    else if (kind == Tag("akno") && param >= 0)
    {
        m_pEffect->setParameterAutomated(param, StepToValue(value, kFeedbackMax + 1, 0));
        ShowParamHelp(param);
    }
    else if (kind == Tag("led ") && index >= 0 && index < kNumTaps)
    {
        if (!FxIsPress(value))
            return;
        SelectTap(index, false);
        // The tap knobs follow at the next idle pass.
        RequestRefresh(false);
    }
    else if (kind != Tag("mtap"))
    {
        CFxGraphControlLayer::OnControlValueChanged(control, value);
    }
}

void CFx018ControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    if (control == nullptr || control != m_pTapView.get())
    {
        CFxGraphControlLayer::OnControlDataChanged(control, data);
        return;
    }
    const GraphChange* change = static_cast<const GraphChange*>(data);
    if (change == nullptr || m_pEffect == nullptr || change->index < 0 || change->index >= kNumTaps)
        return;
    SelectTap(change->index, false);
    if (change->type != GraphChange::kPanLevel)
        return;
    // The view's angle is the tap's pan, its distance from the centre the tap's delay time.
    const int32_t pan = TapParam(change->index, kTapOffset[2]);
    const int32_t delay = TapParam(change->index, 0);
    m_graphEdits.Touch(m_pEffect, pan);
    m_graphEdits.Touch(m_pEffect, delay);
    m_pEffect->setParameterAutomated(pan, FxShownValue(change->value1));
    m_pEffect->setParameterAutomated(delay, FxShownValue(change->value2));
}

bool CFx018ControlLayer::OnControlLButtonDown(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if ((modifiers & kModifierCtrl) == 0 && control != nullptr && control == m_pTapView.get())
    {
        // The view takes the press itself; the tap knobs follow at the next idle pass.
        RequestRefresh(false);
        return false;
    }
    return CFxGraphControlLayer::OnControlLButtonDown(control, mouse, x, y, modifiers);
}

bool CFx018ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == Tag("akno") && control->m_nIndex == 0 && m_pEditor != nullptr)
    {
        m_pEditor->SetZModParams(
            ZModSourceParam(kFeedbackSlot), ZModAmountParam(kFeedbackSlot), ZModValueParam(kFeedbackSlot));
        m_pEditor->ShowZModLayer(244, 0);
        return true;
    }
    return CFxGraphControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}

bool CFx018ControlLayer::OnControlMouseMove(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == Tag("led "))
    {
        OrvSetCursor(kCursorHand);
        return false;
    }
    if (control != nullptr && control == m_pTapView.get())
    {
        const int32_t dragged = m_pTapView->GetDraggedIndex();
        const int32_t tap = dragged >= 0 ? dragged : m_pTapView->FindTapAt(x, y);
        OrvSetCursor(tap >= 0 ? kCursorHand : kCursorArrow);
        ShowTapHelp(tap);
        return false;
    }
    return CFxGraphControlLayer::OnControlMouseMove(control, mouse, x, y, modifiers);
}
