/*
 * Turns knob keys into stepped values and draws both skinned knobs. Each draw paints the
 * background with the focus margin, then the frame of the picture strip for the current value,
 * then the corner marks while focused.
 */
#include "editor/controls/CR4417FxCtrlKnob.h"

#include "toolkit/controls/OrvControlCommon.h"

bool FxKnobKeyValue(KeyCode code, ModifierKeys modifiers, int32_t value, int32_t coarse, int32_t fine, int32_t lo,
    int32_t hi, int32_t* result)
{
    // Shift picks the fine step for the arrows, while '+' and '-' always use fine. With value 50,
    // coarse 10, fine 1 and range 0..100, Left gives 40, Shift+Left gives 49 and '+' gives 51.
    const int64_t step = (modifiers & kModifierShift) != 0 ? fine : coarse;
    int64_t delta = 0;
    switch (code)
    {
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

void CR4417FxCtrlKnob::Draw(COrvDrawContext* context)
{
    if (!FxDrawMarginBackground(
            *this, context, m_nFocusFrameWidth, false, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    const int height = m_rect.bottom - m_rect.top;
    // Frames are stacked down the strip, each as tall as the control, so the source row is the
    // frame index times the height.
    FxDrawPicture(*this, context, m_rect.left, m_rect.top, m_rect.right - m_rect.left, height, m_layout.strip, 0,
        FrameOf(m_nValue) * height);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlAmtKnob::Draw(COrvDrawContext* context)
{
    if (!FxDrawMarginBackground(
            *this, context, m_nFocusFrameWidth, false, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    DrawArcs(context);
    // The amount knob's face sits right of its arcs and below its vertical margin, with one
    // m_nFrameHeight-tall frame per step.
    FxDrawPicture(*this, context, m_rect.left + m_nArcWidth, m_rect.top + m_nVerticalMargin, m_nStripWidth,
        m_nFrameHeight, m_layout.strip, 0, FrameOf(m_nValue) * m_nFrameHeight);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}
