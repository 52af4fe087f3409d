#include "editor/controls/CR4417FxCtrlKnob.h"

#include "toolkit/controls/OrvControlCommon.h"

bool FxKnobKeyValue(KeyCode code, ModifierKeys modifiers, int32_t value, int32_t coarse, int32_t fine, int32_t lo,
    int32_t hi, int32_t* result)
{
    const int64_t step = (modifiers & kModifierShift) != 0 ? fine : coarse;
    int64_t delta = 0;
    switch (code) {
    case kKeyLeft:
    case kKeyDown:
        delta = -step;
        break;
    case kKeyRight:
    case kKeyUp:
        delta = step;
        break;
    case kKeyPlus:
        delta = fine;
        break;
    case kKeyMinus:
        delta = -static_cast<int64_t>(fine);
        break;
    default:
        return false;
    }
    *result = FxStepValue(value, delta, lo, hi);
    return true;
}

namespace {

// The knobs' key handling, shared by both classes.
template <class Knob>
bool KnobKeyDown(Knob& knob, KeyCode code, ModifierKeys modifiers)
{
    if (OrvHoldsCapture(&knob))
        return false;
    if (code == kKeyEscape) {
        FxEscapeFocus(knob);
        return false;
    }
    int32_t next = 0;
    if (!FxKnobKeyValue(code, modifiers, knob.GetValue(), knob.m_nCoarseKeyStep, knob.m_nFineKeyStep, knob.GetMin(),
            knob.GetMax(), &next))
        return false;
    if (next != knob.GetValue() && knob.m_pListener != nullptr)
        knob.m_pListener->OnControlValueChanged(&knob, next);
    return true;
}

}  // namespace

CR4417FxCtrlKnob::~CR4417FxCtrlKnob() { OrvDestroyOnDelete(*this); }

bool CR4417FxCtrlKnob::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    const bool handled = Press(mouse, x, y, modifiers);
    FxFocusStep(*this);
    return handled;
}

void CR4417FxCtrlKnob::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bCreated || !m_bVisible)
        return;
    const int w = m_nFocusFrameWidth;
    FxDrawMarginBackground(context, OrvRect{m_rect.left - w, m_rect.top - w, m_rect.right + w, m_rect.bottom + w},
        m_layout.background, m_layout.backgroundX - w, m_layout.backgroundY - w);
    const int height = m_rect.bottom - m_rect.top;
    FxDrawPicture(*this, context, m_rect.left, m_rect.top, m_rect.right - m_rect.left, height, m_layout.strip, 0,
        FrameOf(m_nValue) * height);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlKnob::DrawFocusFrame(COrvDrawContext* context) { FxDrawCornerMarks(*this, context, m_focusFrame); }

bool CR4417FxCtrlKnob::OnKeyDown(KeyCode code, int, ModifierKeys modifiers)
{
    return KnobKeyDown(*this, code, modifiers);
}

bool CR4417FxCtrlKnob::OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers)
{
    return OnKeyDown(code, flags, modifiers);
}

CR4417FxCtrlAmtKnob::~CR4417FxCtrlAmtKnob() { OrvDestroyOnDelete(*this); }

bool CR4417FxCtrlAmtKnob::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    const bool handled = Press(mouse, x, y, modifiers);
    FxFocusStep(*this);
    return handled;
}

void CR4417FxCtrlAmtKnob::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bCreated || !m_bVisible)
        return;
    const int w = m_nFocusFrameWidth;
    FxDrawMarginBackground(context, OrvRect{m_rect.left - w, m_rect.top - w, m_rect.right + w, m_rect.bottom + w},
        m_layout.background, m_layout.backgroundX - w, m_layout.backgroundY - w);
    DrawArcs(context);
    FxDrawPicture(*this, context, m_rect.left + m_nArcWidth, m_rect.top + m_nVerticalMargin, m_nStripWidth,
        m_nFrameHeight, m_layout.strip, 0, FrameOf(m_nValue) * m_nFrameHeight);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlAmtKnob::DrawFocusFrame(COrvDrawContext* context) { FxDrawCornerMarks(*this, context, m_focusFrame); }

bool CR4417FxCtrlAmtKnob::OnKeyDown(KeyCode code, int, ModifierKeys modifiers)
{
    return KnobKeyDown(*this, code, modifiers);
}

bool CR4417FxCtrlAmtKnob::OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers)
{
    return OnKeyDown(code, flags, modifiers);
}
