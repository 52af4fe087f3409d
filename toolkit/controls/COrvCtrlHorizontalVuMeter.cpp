/*
 * Holds a level in dB between the layout's min and max, plus a peak held for a number of
 * milliseconds. SetFloatValue only ever raises the level. OnTick lowers it at the release rate and
 * counts the hold down. Draw turns level and peak into pixel widths and copies the matching
 * columns of the bar bitmap over the background.
 */
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"

#include <cmath>

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/controls/OrvStripControls.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

COrvCtrlHorizontalVuMeter::~COrvCtrlHorizontalVuMeter() { OrvDestroyOnDelete(*this); }

bool COrvCtrlHorizontalVuMeter::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // Drawing divides by max - min.
    if (layout == nullptr || !std::isfinite(layout->min) || !std::isfinite(layout->max) || !(layout->max > layout->min))
        return false;
    Layout copy = *layout;
    OrvRect rect{};
    if (!OrvSizeStrip(copy.bar, copy.x, copy.y, copy.width, copy.height, 1, 1, rect))
        return false;
    m_layout = copy;
    m_fMin = copy.min;
    m_fMax = copy.max;
    m_nHold = 0;
    m_fValue = copy.min;
    m_fPeak = copy.min;
    return CreateBase(rect, tag, index);
}

void COrvCtrlHorizontalVuMeter::SetFloatValue(float value, bool redraw)
{
    float v = value;
    if (m_layout.inDb == 0.0f)
    {
        // Single-precision square, double-precision logarithm: an amplitude of 0 is minus infinity.
        const float square = v * v;
        // 10 log10 of the square equals 20 log10 of the magnitude, so the sign drops out: an
        // amplitude of -0.5 gives about -6.02 dB.
        v = 10.0f * static_cast<float>(std::log10(static_cast<double>(square)));
    }
    if (std::isnan(v))
        return;
    // Minus infinity loses to the current level here, so silence leaves the bar where it is
    // instead of pulling it to min.
    v = Clamped(v > m_fValue ? v : m_fValue);
    if (v >= m_fPeak)
    {
        m_fPeak = v;
        m_nHold = m_layout.holdTime;
    }
    if (v != m_fValue)
    {
        m_fValue = v;
        if (redraw)
            m_bDirty = true;
    }
}

void COrvCtrlHorizontalVuMeter::OnTick(uint32_t elapsedMs)
{
    if (m_nHold > 0)
    {
        // Worked in 64 bits, so an elapsed time longer than the countdown ends at 0 rather than
        // wrapping.
        const int64_t left = int64_t(m_nHold) - elapsedMs;
        m_nHold = left > 0 ? int32_t(left) : 0;
        if (m_nHold == 0)
        {
            m_fPeak = m_fMin;
            m_bDirty = true;
        }
    }
    // With a release of 20 dB per second, a 50 ms tick lowers the level by 1 dB, never below min.
    const float v = Clamped(m_fValue - static_cast<float>(elapsedMs) * 0.001f * m_layout.release);
    if (v != m_fValue)
    {
        m_fValue = v;
        m_bDirty = true;
    }
    COrvControl::OnTick(elapsedMs);
}

int32_t COrvCtrlHorizontalVuMeter::BarWidth(float level) const
{
    const int32_t width = OrvRectWidth(m_rect);
    // With min -60, max 0 and a 200-pixel control, a level of -15 dB fills 150 pixels.
    return OrvClampValue(double((level - m_fMin) / (m_fMax - m_fMin)) * width, 0, width);
}

void COrvCtrlHorizontalVuMeter::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    context->ClearRect(m_rect);
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    if (!OrvHasPixels(m_layout.bar))
        return;
    const int height = OrvRectHeight(m_rect);
    const int32_t lit = BarWidth(m_fValue);
    if (lit > 0)
        context->DrawBitmap(m_rect.left, m_rect.top, lit, height, m_layout.bar, 0, 0);
    // The peak mark is drawn only while the hold runs. It is one column of the bar bitmap, taken
    // at the peak's own x.
    const int32_t peak = m_nHold >= 1 ? BarWidth(m_fPeak) : 0;
    if (peak > 0)
        context->DrawBitmap(m_rect.left + peak - 1, m_rect.top, 1, height, m_layout.bar, peak - 1, 0);
}

bool COrvCtrlHorizontalVuMeter::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    OrvClaimPressForEdit(this, mouse, x, y, modifiers);
    return true;
}

bool COrvCtrlHorizontalVuMeter::OnLButtonUp(COrvMouse*, int, int, ModifierKeys)
{
    if (m_pListener != nullptr)
        m_pListener->OnControlEndEdit(this);
    OrvReleaseCapture(this);
    return true;
}
