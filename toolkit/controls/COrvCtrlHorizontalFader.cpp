#include "toolkit/controls/COrvCtrlHorizontalFader.h"

#include <algorithm>
#include <cmath>

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/controls/OrvStripControls.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

COrvCtrlHorizontalFader::~COrvCtrlHorizontalFader() { OrvDestroyOnDelete(*this); }

bool COrvCtrlHorizontalFader::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    if (layout == nullptr || !OrvHasPixels(layout->cap) || layout->max < layout->min)
        return false;
    Layout copy = *layout;
    const int32_t bitmapWidth = copy.cap->GetWidth();
    const int32_t bitmapHeight = copy.cap->GetHeight();
    copy.capWidth = OrvSizeOr(copy.capWidth, bitmapWidth, 1);
    copy.capHeight = OrvSizeOr(copy.capHeight, bitmapHeight, 1);
    // The click beside the cap divides by travel - cap width.
    if (copy.capWidth < 1 || copy.capHeight < 1 || copy.travel <= copy.capWidth)
        return false;
    // The cap bitmap reaches its full size past the cap's rows and columns: the rectangle, which
    // is what the fader clears and redraws, takes in every pixel it can land on.
    const int64_t width = std::max<int64_t>(int64_t(copy.width) + bitmapWidth - copy.capWidth,
        int64_t(copy.capX) + copy.travel - copy.capWidth + bitmapWidth);
    const int64_t height =
        std::max<int64_t>(int64_t(copy.height) + bitmapHeight - copy.capHeight, int64_t(copy.capY) + bitmapHeight);
    OrvRect rect{};
    if (width > INT32_MAX || height > INT32_MAX || !OrvStripRect(rect, copy.x, copy.y, int32_t(width), int32_t(height)))
        return false;
    m_layout = copy;
    m_nMin = copy.min;
    m_nMax = copy.max;
    m_bDragging = false;
    SetValue(copy.initialValue, true);
    UpdateCapPosition();
    return CreateBase(rect, tag, index);
}

void COrvCtrlHorizontalFader::UpdateCapPosition()
{
    const int64_t span = int64_t(m_layout.max) - m_layout.min + 1;
    m_nCapPosition =
        int32_t((int64_t(m_nValue) - m_layout.min) * (int64_t(m_layout.travel) - m_layout.capWidth + 1) / span);
}

void COrvCtrlHorizontalFader::Report(double value)
{
    if (m_pListener != nullptr)
        m_pListener->OnControlValueChanged(this, OrvClampValue(value, m_nMin, m_nMax));
}

bool COrvCtrlHorizontalFader::OpenCapEdit(int y)
{
    if (y < m_layout.capY || y >= int64_t(m_layout.capY) + m_layout.capHeight)
    {
        m_bDragging = false;
        return false;
    }
    if (m_pListener != nullptr)
        m_pListener->OnControlBeginEdit(this);
    m_bEditOpen = true;
    return true;
}

bool COrvCtrlHorizontalFader::IsOnCap(int x) const
{
    const int64_t capStart = int64_t(m_layout.capX) + m_nCapPosition;
    return x >= capStart && x < capStart + m_layout.capWidth;
}

void COrvCtrlHorizontalFader::StartDrag(int x, double value)
{
    m_fDragValue = value;
    Report(value);
    m_nLastX = x;
    m_bDragging = true;
}

bool COrvCtrlHorizontalFader::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    OrvKillToolkitKeyFocus();
    OrvTakeCapture(this);
    if (!OpenCapEdit(y))
        return true;
    if (OrvRestoreDefaultOnCtrl(this, modifiers))
    {
        // The default is a whole gesture: reported, and the edit closed, so the host's parameter
        // follows the cap and its begin/end pairs stay balanced.
        Report(m_nValue);
        EndGesture();
        OrvReleaseCapture(this);
        return true;
    }
    double v = m_nValue;
    if (!IsOnCap(x))
    {
        // The cap's middle goes under the pointer.
        const int64_t capMiddle = int64_t(m_layout.capX) + m_layout.capWidth / 2;
        v = m_layout.min +
            std::trunc(double(int64_t(m_layout.max) - m_layout.min) * double(int64_t(x) - capMiddle) /
                double(int64_t(m_layout.travel) - m_layout.capWidth));
    }
    StartDrag(x, v);
    return true;
}

bool COrvCtrlHorizontalFader::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers))
        return true;
    if (!OrvHoldsCapture(this) || !m_bDragging)
        return true;
    const int32_t step = (modifiers & kModifierShift) != 0 ? m_layout.fineStep : m_layout.coarseStep;
    m_fDragValue += double(int64_t(x) - m_nLastX) * double(step);
    Report(m_fDragValue);
    m_nLastX = x;
    return true;
}

bool COrvCtrlHorizontalFader::OnLButtonUp(COrvMouse*, int, int, ModifierKeys)
{
    if (!OrvHoldsCapture(this))
        return false;
    EndGesture();
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlHorizontalFader::OnCaptureLost(COrvMouse*)
{
    // Another window or control took the pointer mid-drag: the host's gesture still ends.
    EndGesture();
    return true;
}

// Ends the drag and closes the host's edit once, whichever of release and capture loss comes
// first (releasing the capture itself reports a loss).
void COrvCtrlHorizontalFader::EndGesture()
{
    m_bDragging = false;
    CloseEdit(m_bEditOpen);
}

void COrvCtrlHorizontalFader::Destroy()
{
    COrvControl::Destroy();
    m_layout = Layout{};
    m_nCapPosition = 0;
    m_fDragValue = 0.0;
    m_bDragging = false;
    m_bEditOpen = false;
}

void COrvCtrlHorizontalFader::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    OrvDrawBackgroundOrClear(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    if (!OrvHasPixels(m_layout.cap))
        return;
    context->DrawBitmap(m_rect.left + m_layout.capX + m_nCapPosition, m_rect.top + m_layout.capY,
        m_layout.cap->GetWidth(), m_layout.cap->GetHeight(), m_layout.cap, 0, 0);
}

void COrvCtrlHorizontalFader::SetValue(int32_t value, bool redraw)
{
    if (!OrvStoreClamped(m_nValue, value, m_nMin, m_nMax))
        return;
    UpdateCapPosition();
    if (redraw)
        m_bDirty = true;
}
