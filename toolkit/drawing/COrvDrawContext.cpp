#include "toolkit/drawing/COrvDrawContext.h"

#include <algorithm>

#include "toolkit/OrvTrace.h"
#include "toolkit/drawing/COrvBmp.h"

COrvDrawContext::COrvDrawContext(HDC dc) : m_hDC(dc) {}

void COrvDrawContext::MoveTo(int x, int y) { MoveTo(static_cast<float>(x), static_cast<float>(y)); }

void COrvDrawContext::MoveTo(float x, float y)
{
    m_fX = x;
    m_fY = y;
}

void COrvDrawContext::LineTo(int x, int y) { LineTo(static_cast<float>(x), static_cast<float>(y)); }

void COrvDrawContext::LineTo(float x, float y)
{
    PlotLine(static_cast<int>(m_fX), static_cast<int>(m_fY), static_cast<int>(x), static_cast<int>(y));
    MoveTo(x, y);
}

void COrvDrawContext::ClearRect(const OrvRect& rect)
{
    ClearRect(rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect));
}

void COrvDrawContext::ClearRect(int x, int y, int width, int height)
{
    ClearRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

void COrvDrawContext::ClearRect(float x, float y, float width, float height) { Erase(x, y, width, height); }

void COrvDrawContext::DrawRect(const OrvRect& rect)
{
    DrawRect(rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect));
}

void COrvDrawContext::DrawRect(int x, int y, int width, int height)
{
    DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

// The outline covers width - 1 x height - 1 pixels from (x, y), as an outline of that size drawn
// with a one-pixel pen does.
void COrvDrawContext::DrawRect(float x, float y, float width, float height)
{
    int left = static_cast<int>(x);
    int top = static_cast<int>(y);
    int right = left + static_cast<int>(width) - 1;
    int bottom = top + static_cast<int>(height) - 1;
    if (right < left || bottom < top)
        return;
    PlotLine(left, top, right, top);
    PlotLine(left, bottom, right, bottom);
    PlotLine(left, top, left, bottom);
    PlotLine(right, top, right, bottom);
}

void COrvDrawContext::DrawBitmap(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY)
{
    Win32CopyBmp(x, y, width, height, bitmap, sourceX, sourceY);
}

void COrvDrawContext::Erase(float x, float y, float width, float height)
{
    if (m_hDC == nullptr)
        return;
    RECT area{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
    ::FillRect(m_hDC, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void COrvDrawContext::PlotLine(int, int, int, int) {}

void COrvDrawContext::Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY)
{
    if (m_hDC == nullptr || bitmap == nullptr || width <= 0 || height <= 0)
        return;
    HBITMAP copy = bitmap->CreateDibCopy(sourceX, sourceY, width, height);
    if (copy == nullptr) {
        OrvTrace("COrvDrawContext::Win32CopyBmp() - Failed to copy the bitmap.");
        return;
    }
    HDC memory = CreateCompatibleDC(m_hDC);
    if (memory != nullptr) {
        HGDIOBJ previous = SelectObject(memory, copy);
        width = std::min(width, bitmap->GetWidth() - sourceX);
        height = std::min(height, bitmap->GetHeight() - sourceY);
        if (width > 0 && height > 0)
            BitBlt(m_hDC, x, y, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(copy);
}
