/*
 * Builds and runs the ZMod pop-up layer. SetParams records the slot's three parameter indexes, and
 * OnCreate builds the knob, source display and close box from the kZModRows layout. Refresh
 * redraws the background and feeds the editor's shown values through OnParameterChanged into those
 * controls. Input flows back out: the knob automates the amount between beginEdit and endEdit,
 * Ctrl+click reverts a parameter, a display press runs the source menu, and the close box clears
 * the editor's wanted flag. A negative m_nAmount selects the no-amount artwork and keeps the knob
 * hidden.
 */
#include "editor/popups/CR4417FxZModLayer.h"

#include <cstdio>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/binding/FxControlBinding.h"
#include "editor/skins/ControlLooks.h"
#include "editor/skins/SharedBitmapTable.h"
#include "base/OrvTrace.h"
#include "toolkit/modal/COrvPopupMenu.h"

using namespace nuvq::skins;

namespace
{

// The number of steps the source's value is cut into, both to name the shown source and to store a
// picked one.
constexpr int32_t kSourceSteps = kNumZModSources;
// The amount knob: positions 0..kFxKnobMax spread evenly over the amount, the usual knob's look.
constexpr FxOwnControl kAmountKnob{kTagKnob, 0, FxCurve::kLinear, kFxKnobMax, -1, -1, kFxKnobStyle};
// Keeps a picked source's stored value inside its step whatever rounding the quantiser applies.
constexpr float kSourceStepMargin = 0.00002f;
constexpr size_t kDisplayTextBytes = 40;  // the source display's 16 columns, with room to spare

// Guards every plug-in call: -1 (unset, or a slot without amount) and out-of-range indexes are
// skipped.
bool IsParam(int32_t index) { return index >= 0 && index < kNumParams; }

}  // namespace

CR4417FxZModLayer::~CR4417FxZModLayer()
{
    // The controls are this class's: they leave the layer before they are freed.
    if (IsCreated())
        Destroy();
}

bool CR4417FxZModLayer::Create(int32_t x, int32_t y, COrvWindow* window)
{
    // The size is fixed; only the position comes from the caller.
    return COrvWindowLayer::Create(x, y, kWidth, kHeight, window);
}

COrvBmp* CR4417FxZModLayer::GetBackground() const
{
    // The skin is an offset from the first of a group of kNumSkins backgrounds, the grouping
    // PanelOfBackground uses for both ZMod backgrounds.
    return GetBitmap((m_nAmount < 0 ? kZModNoAmtBackMainLeft : kZModBackMainLeft) + GetSkin());
}

void CR4417FxZModLayer::SetParams(int32_t source, int32_t amount, int32_t value)
{
    m_nSource = source;
    m_nAmount = amount;
    m_nValue = value;
    // Before OnCreate there is no knob: the indexes are only stored, and OnCreate applies the
    // hiding itself.
    if (m_pKnob)
    {
        if (amount < 0)
        {
            m_pKnob->Hide(false);
        }
        else
        {
            // The knob is handed the current background before it is shown.
            m_pKnob->SetBackground(GetBackground(), true);
            m_pKnob->Show(false);
        }
    }
    RequestRefresh(false);
}

int32_t CR4417FxZModLayer::GetControlParam(ControlKind kind, int32_t index) const
{
    // The layer has one control of each kind, at index 0.
    if (index != 0)
        return -1;
    if (kind == kTagSourceLcd)
        return m_nSource;
    if (kind == kTagKnob)
        return m_nAmount;
    return -1;
}

bool CR4417FxZModLayer::OnCreate()
{
    const FxControlSite site = ControlSite(GetBackground());
    const char* failure = nullptr;
    // Built in order; the first failure stops the chain and leaves its reason in failure, and
    // OnDestroy then frees whichever controls were made.
    if (!FxMakeInto(site, m_pKnob, FxLayoutRow(kZModRows, kTagKnob, 0), FxTraitsOf(kAmountKnob), &failure) ||
        !FxMakeInto(site, m_pDisplay, FxLayoutRow(kZModRows, kTagSourceLcd, 0), FxControlTraits{}, &failure) ||
        !FxMakeInto(site, m_pCloseBox, FxLayoutRow(kZModRows, kTagButton, 0), FxControlTraits{}, &failure))
    {
        OrvTrace("CR4417FxZModLayer::OnCreate() - %s", failure);
        OnDestroy();
        return false;
    }
    // The layout always yields a knob; a slot without amount hides it.
    if (m_nAmount < 0)
        m_pKnob->Hide(false);
    return true;
}

bool CR4417FxZModLayer::OnDestroy()
{
    // Controls leave the layer before their owners are freed.
    FxDestroyControls(*this);
    FxFreeAll(m_pCloseBox, m_pDisplay, m_pKnob);
    return true;
}

void CR4417FxZModLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Negative indexes are ignored.
    if (index < 0 || m_pEffect == nullptr)
        return;
    COrvControl* control = nullptr;
    // The assignment picks the control to redraw; an index matching neither control, such as
    // m_nValue's, leaves it null so nothing updates.
    if (index == m_nSource && (control = m_pDisplay.get()) != nullptr)
    {
        char name[CR4417FxVst::kZModSourceNameBytes] = {};
        // The stored value is turned into a step number, which selects the source name.
        m_pEffect->GetZModSourceName(ValueToStep(FxShownValue(value), kSourceSteps, 0), name);
        // Terminated even if the name fills the buffer.
        name[sizeof name - 1] = '\0';
        char text[kDisplayTextBytes];
        // Left-justified and padded to 16 columns, so "LFO" becomes "LFO" plus 13 spaces and
        // overwrites a longer previous name entirely.
        std::snprintf(text, sizeof text, "%-16s", name);
        control->SetData(text, redraw);
    }
    else if (index == m_nAmount && (control = m_pKnob.get()) != nullptr)
    {
        // Maps the value linearly onto knob positions 0..kFxKnobMax.
        control->SetValue(FxKnobPosition(FxScaleOf(kAmountKnob, nullptr), value, kAmountKnob.max), redraw);
    }
    if (control != nullptr && redraw)
        control->Update(false, false);
}

void CR4417FxZModLayer::EnableFocusOnClick()
{
    // Focus on click stays off without an effect or when IsHostVintraCell reports true.
    if (m_pKnob)
        m_pKnob->m_bFocusOnClick = m_pEffect != nullptr && !m_pEffect->IsHostVintraCell();
}

void CR4417FxZModLayer::DisableFocusOnClick()
{
    if (m_pKnob)
        m_pKnob->m_bFocusOnClick = false;
}

void CR4417FxZModLayer::IdleControls(uint32_t elapsedMs)
{
    // Null pointers are skipped: creation may have failed or not yet run.
    COrvControl* controls[] = {m_pKnob.get(), m_pDisplay.get(), m_pCloseBox.get()};
    for (COrvControl* control : controls)
        if (control != nullptr)
            control->OnTick(elapsedMs);
}

void CR4417FxZModLayer::Refresh()
{
    if (m_pEffect == nullptr)
        return;
    DrawBackground(GetBackground());
    const CR4417FxPanelSnapshot& shown = m_pEditor->GetShownState();
    // m_nValue is passed too, but no control matches it.
    const int32_t indexes[] = {m_nSource, m_nAmount, m_nValue};
    for (int32_t index : indexes)
        if (IsParam(index))
            OnParameterChanged(index, shown.Param(index), false);
    // Follows the global focus-on-click setting on every refresh.
    if (m_pEffect->GetGlobalParam(kGlobalFocusOnClick) != 0)
        EnableFocusOnClick();
    else
        DisableFocusOnClick();
    COrvControl* controls[] = {m_pKnob.get(), m_pDisplay.get(), m_pCloseBox.get()};
    for (COrvControl* control : controls)
        if (control != nullptr)
            control->Update(true, false);
}

void CR4417FxZModLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    if (control == nullptr)
        return;
    if (control == m_pCloseBox.get())
    {
        // Only the flag is cleared; the editor's idle pass closes the layer.
        if (m_pEditor != nullptr)
            m_pEditor->m_bZModWanted = false;
    }
    else if (control == m_pKnob.get())
    {
        if (IsParam(m_nAmount) && m_pEffect != nullptr)
        {
            // Converts the knob position back to a value, the inverse of FxKnobPosition, and
            // reports it to the host as automation.
            m_pEffect->setParameterAutomated(
                m_nAmount, FxKnobValue(FxScaleOf(kAmountKnob, nullptr), value, kAmountKnob.max));
        }
        else
        {
            // With nothing to automate, the knob simply keeps the dragged position.
            control->SetValue(value, true);
            control->Update(false, false);
        }
    }
}

bool CR4417FxZModLayer::OnControlLButtonDown(COrvControl* control, COrvMouse*, int, int, ModifierKeys modifiers)
{
    if (control == nullptr || m_pEffect == nullptr)
        return false;
    if ((modifiers & kModifierCtrl) != 0)
    {
        const int32_t param = GetControlParam(control->m_nTag, control->m_nIndex);
        if (IsParam(param))
            m_pEffect->RevertParameter(param);
        // Ctrl+click is consumed even when the control moves no parameter, as with the close box.
        return true;
    }
    if (control != m_pDisplay.get())
        return false;
    TrackSourceMenu();
    return true;
}

bool CR4417FxZModLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != m_pDisplay.get())
        return false;
    // Always reports the double click handled, whatever the press returned.
    OnControlLButtonDown(control, mouse, x, y, modifiers);
    return true;
}

void CR4417FxZModLayer::OnControlBeginEdit(COrvControl* control)
{
    if (control == m_pKnob.get() && IsParam(m_nAmount) && m_pEffect != nullptr)
        m_pEffect->beginEdit(m_nAmount);
}

void CR4417FxZModLayer::OnControlEndEdit(COrvControl* control)
{
    if (control == m_pKnob.get() && IsParam(m_nAmount) && m_pEffect != nullptr)
        m_pEffect->endEdit(m_nAmount);
}

void CR4417FxZModLayer::TrackSourceMenu()
{
    CR4417FxVstEditor* editor = m_pEditor;
    CR4417FxVst* effect = m_pEffect;
    COrvPopupMenu* menu = editor != nullptr ? editor->GetZModSourceMenu() : nullptr;
    if (menu == nullptr || effect == nullptr || !IsParam(m_nSource) || !m_pDisplay)
        return;
    // Kept to detect whether the layer was given another slot while the menu ran.
    const int32_t source = m_nSource;
    menu->CheckAllItems(false);
    // Checks the source currently shown, not a stored one.
    menu->CheckItem(ValueToStep(FxShownValue(editor->GetShownState().Param(source)), kSourceSteps, 0), true);
    const OrvRect& display = m_pDisplay->GetRect();
    // The menu opens at the display's top-left in window coordinates: a layer at (100, 50) with
    // the display at (7, 17) gives (107, 67).
    const int32_t choice = editor->TrackMenu(menu, GetRect().left + display.left, GetRect().top + display.top);
    // While the menu ran, the layer may have been asked to close or been given another slot.
    if (choice < 0 || choice >= kSourceSteps || editor->GetZModLayer() != this || !editor->m_bZModWanted ||
        m_nSource != source)
        return;
    // Sources are choices, not automation: the plug-in's own setter, which takes the instance lock.
    effect->SetParameter(source, StepToValue(choice, kSourceSteps, 0) + kSourceStepMargin, 0);
}
