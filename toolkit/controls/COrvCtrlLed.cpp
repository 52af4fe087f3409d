/*
 * Implements an indicator whose shown frame of a vertically stacked strip is its value. Create
 * sizes the strip layout and sets the range, and a claimed press reports the value with the
 * pressed bit. On capture loss, ReportRelease sends the plain value and ends the edit. Draw
 * clears, fills, then paints the background picture and the strip frame chosen by m_nValue.
 * GetProperty and SetProperty map indexes 0..9 onto the fields of the layout copy.
 */
#include "toolkit/controls/COrvCtrlLed.h"

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/controls/OrvStripControls.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

COrvCtrlLed::~COrvCtrlLed() { OrvDestroyOnDelete(*this); }

bool COrvCtrlLed::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // A frame count below 1 is refused here, before it is passed on as the strip's row count.
    if (layout == nullptr || layout->frameCount < 1)
        return false;
    OrvRect rect{};
    // One column by frameCount rows. The sized copy lands in m_layout and the control's rectangle
    // in rect.
    if (!OrvKeepSizedLayout(*layout, 1, layout->frameCount, m_layout, rect))
        return false;
    // The range comes from the sized copy's frame count, so a strip of 4 frames gives values 0..3.
    return CreatePositions(rect, m_layout.frameCount, tag, index);
}

bool COrvCtrlLed::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // The pressed-bit value goes out only when the press was claimed and a listener exists. True
    // is returned either way, so the press is consumed.
    if (OrvClaimPressForEdit(this, mouse, x, y, modifiers) && m_pListener != nullptr)
        m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
    return true;
}

void COrvCtrlLed::ReportRelease()
{
    if (m_pListener == nullptr)
        return;
    // The plain value is sent before the end of the edit, so the listener holds the final value
    // when the gesture closes.
    m_pListener->OnControlValueChanged(this, m_nValue);
    m_pListener->OnControlEndEdit(this);
}

bool COrvCtrlLed::OnCaptureLost(COrvMouse*)
{
    ReportRelease();
    return true;
}

void COrvCtrlLed::Destroy()
{
    COrvControl::Destroy();
    // The layout is reset after the base Destroy, so GetLayout reads zeroed fields and null
    // bitmaps afterwards.
    m_layout = Layout{};
}

void COrvCtrlLed::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    context->ClearRect(m_rect);
    // A fill colour of 0 means no fill, only the cleared rectangle.
    if (m_nFillColor != 0)
    {
        context->SetFillColor(m_nFillColor);
        context->FillRect(m_rect);
    }
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    OrvDrawStripFrame(context, m_rect, m_layout.strip, m_nValue, false, true, 1.0f);
}

int32_t COrvCtrlLed::GetProperty(int32_t index)
{
    // Slots 4 and 5 stand for the bitmaps and read 0. For example, GetProperty(9) returns
    // frameCount, and GetProperty(10) returns 0.
    const int32_t fields[kPropertyCount] = {m_layout.x, m_layout.y, m_layout.width, m_layout.height, 0, 0,
        m_layout.backgroundX, m_layout.backgroundY, m_layout.reserved, m_layout.frameCount};
    return index >= 0 && index < kPropertyCount ? fields[index] : 0;
}

void COrvCtrlLed::SetProperty(int32_t index, int32_t value, COrvBmp* bitmap)
{
    int32_t* fields[kPropertyCount] = {&m_layout.x, &m_layout.y, &m_layout.width, &m_layout.height, nullptr, nullptr,
        &m_layout.backgroundX, &m_layout.backgroundY, &m_layout.reserved, &m_layout.frameCount};
    // Indexes 4 and 5 are tested first because their slots in fields are null pointers. The value
    // is ignored for them and only bitmap is stored.
    if (index == 4)
        m_layout.strip = bitmap;
    else if (index == 5)
        m_layout.background = bitmap;
    else if (index >= 0 && index < kPropertyCount)
        *fields[index] = value;
}
