/*
 * Skins the toolkit horizontal fader. A press claims focus and capture, then jumps the cap under
 * the pointer unless it lands on the cap. Drawing goes through the shared helpers: background with
 * a sideways margin, the cap faded while disabled, then the shaded focus box. Keys reuse
 * FxKnobKeyValue with the fader's own steps. Keys never write m_nValue; they open a key gesture
 * and report the asked-for value to the listener.
 */
#include "editor/controls/CR4417FxCtrlHorizontalFader.h"

#include "editor/controls/CR4417FxCtrlKnob.h"
#include "toolkit/controls/OrvControlCommon.h"

CR4417FxCtrlHorizontalFader::~CR4417FxCtrlHorizontalFader() { OrvDestroyOnDelete(*this); }

bool CR4417FxCtrlHorizontalFader::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // A press the listener took, or one OpenCapEdit refuses, is still reported as handled, so
    // nothing else acts on it.
    if (!FxClaimPress(*this, mouse, x, y, modifiers) || !OpenCapEdit(y))
        return true;
    // A press on the cap keeps the current value, so the drag starts where the cap already is.
    double v = m_nValue;
    if (!IsOnCap(x))
    {
        // The cap's middle goes under the pointer, in whole value units.
        const int64_t span = int64_t(m_layout.max) - m_layout.min;
        const int64_t along = int64_t(x) - m_layout.capWidth / 2 - m_layout.capX;
        const int64_t travel = int64_t(m_layout.travel) - m_layout.capWidth;
        // With min 0, max 100, capX 10, capWidth 20 and travel 220, a press at x 120 gives along
        // 100, travel 200 and units 100 * 100 / 200 = 50. The products use 64 bits and the
        // division truncates.
        const int64_t units = span * along / travel;
        v = static_cast<double>(units);
    }
    StartDrag(x, OrvClampValue(v, m_layout.min, m_layout.max));
    return true;
}

void CR4417FxCtrlHorizontalFader::Draw(COrvDrawContext* context)
{
    if (!FxDrawMarginBackground(
            *this, context, m_nFocusFrameWidth, true, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    // The cap moves only sideways: the whole cap bitmap is placed at capX plus the current cap
    // position.
    if (OrvHasPixels(m_layout.cap))
        FxDrawPicture(*this, context, m_rect.left + m_layout.capX + m_nCapPosition, m_rect.top + m_layout.capY,
            m_layout.cap->GetWidth(), m_layout.cap->GetHeight(), m_layout.cap, 0, 0);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlHorizontalFader::DrawFocusFrame(COrvDrawContext* context)
{
    if (context == nullptr || m_nFocusColor == 0 || !m_bCreated || !m_bVisible)
        return;
    const OrvRect f = FxFrameRect(m_rect, m_focusFrame);
    const int n = m_focusFrame.cornerLength;
    context->SetFillColor(m_nBoxFillColor);
    // The fill comes before the lines so they sit on top. The extra row carries the fill down to
    // the bottom line's row.
    context->FillRect(f.left, f.top, f.right - f.left, f.bottom - f.top + 1);
    context->SetPenWidth(1.0f);
    context->SetPenColor(m_nFocusColor);
    const struct
    {
        int x0, y0, x1, y1;
    } lines[] = {{f.left, f.top, f.left, f.bottom}, {f.right, f.top, f.right, f.bottom},
        {f.left, f.top, f.left + n, f.top}, {f.right, f.top, f.right - n, f.top},
        {f.left, f.bottom, f.left + n, f.bottom}, {f.right, f.bottom, f.right - n, f.bottom}};
    for (const auto& l : lines)
    {
        context->MoveTo(l.x0, l.y0);
        context->LineTo(l.x1, l.y1);
    }
}

bool CR4417FxCtrlHorizontalFader::OnKeyDown(KeyCode code, int, ModifierKeys modifiers)
{
    // Keys are ignored while the mouse holds capture, so they cannot move the value during a drag.
    if (OrvHoldsCapture(this))
        return false;
    // Escape gives up the focus but is not consumed, because FxKnobKeyValue rejects it below.
    if (code == kKeyEscape)
        FxEscapeFocus(*this);
    // A horizontal fader answers the knobs' keys but up and down.
    int32_t next = 0;
    // Up and down return unconsumed, even though FxKnobKeyValue would step with them.
    if (code == kKeyUp || code == kKeyDown)
        return false;
    const int32_t value = KeyBaseValue();
    if (!FxKnobKeyValue(code, modifiers, value, m_nCoarseKeyStep, m_nFineKeyStep, m_nMin, m_nMax, &next))
        return false;
    // Only a change is reported. A key at the end of the range, or one with no listener, is still
    // consumed.
    if (next != value && m_pListener != nullptr)
    {
        OpenKeyGesture();
        m_pListener->OnControlValueChanged(this, next);
    }
    return true;
}

bool CR4417FxCtrlHorizontalFader::OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers)
{
    // Each repeat steps again by the same rule.
    return OnKeyDown(code, flags, modifiers);
}
