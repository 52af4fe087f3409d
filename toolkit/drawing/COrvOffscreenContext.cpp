#include "toolkit/drawing/COrvOffscreenContext.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "toolkit/OrvTrace.h"
#include "toolkit/drawing/COrvBmp.h"

namespace {
// Straight-alpha source-over with 16-bit widened channels (c16 = c x 256 + 255): an opaque
// source replaces the pixel, a transparent one moves it by at most one step.
inline uint32_t Blend(uint32_t d, uint32_t s)
{
    const uint32_t a16 = (s >> 24) * 256u + 255u;
    const uint32_t ad16 = (d >> 24) * 256u + 255u;
    uint32_t alpha = (ad16 + a16) >> 8;
    if (alpha > 255u)
        alpha = 255u;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t cd16 = ((d >> shift) & 0xFFu) * 256u + 255u;
        const uint32_t cs16 = ((s >> shift) & 0xFFu) * 256u + 255u;
        out |= ((cd16 * (65535u - a16) + cs16 * a16) >> 24) << shift;
    }
    return out;
}
}  // namespace

COrvOffscreenContext::COrvOffscreenContext(int width, int height) : COrvDrawContext(nullptr)
{
    m_pBitmap = new (std::nothrow) COrvBmp();
    if (m_pBitmap == nullptr || !m_pBitmap->Create(width, height)) {
        OrvTrace("COrvOffscreenContext::COrvOffscreenContext() - Failed to create offscreen bitmap.");
        delete m_pBitmap;
        m_pBitmap = nullptr;
        return;
    }
    Erase(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    m_bCreated = true;
}

COrvOffscreenContext::~COrvOffscreenContext()
{
    if (m_pBitmap != nullptr)
        m_pBitmap->Release();
    delete m_pBitmap;
}

bool COrvOffscreenContext::Resize(int width, int height)
{
    if (m_pBitmap == nullptr || !m_pBitmap->Recreate(width, height)) {
        OrvTrace("COrvOffscreenContext::Resize() - Failed to resize.");
        return false;
    }
    Erase(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    return true;
}

void COrvOffscreenContext::Erase(float fx, float fy, float fw, float fh)
{
    if (m_pBitmap == nullptr)
        return;
    int x = static_cast<int>(fx), y = static_cast<int>(fy);
    int w = static_cast<int>(fw), h = static_cast<int>(fh);
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (x + w > m_pBitmap->GetWidth())
        w = m_pBitmap->GetWidth() - x;
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (y + h > m_pBitmap->GetHeight())
        h = m_pBitmap->GetHeight() - y;
    if (w <= 0 || h <= 0)
        return;
    uint8_t* bits = m_pBitmap->Lock();
    if (bits == nullptr)
        return;
    for (int row = 0; row < h; ++row)
        std::memset(bits + (y + row) * m_pBitmap->GetStride() + x * 4, 0, static_cast<size_t>(w) * 4);
    m_pBitmap->Unlock();
}

void COrvOffscreenContext::Win32CopyBmp(int x, int y, int w, int h, COrvBmp* source, int sx, int sy)
{
    if (m_pBitmap == nullptr || source == nullptr)
        return;
    if (x < 0) { w += x; sx -= x; x = 0; }
    if (y < 0) { h += y; sy -= y; y = 0; }
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }
    if (x + w > m_pBitmap->GetWidth()) w = m_pBitmap->GetWidth() - x;
    if (w + sx > source->GetWidth()) w = source->GetWidth() - sx;
    if (y + h > m_pBitmap->GetHeight()) h = m_pBitmap->GetHeight() - y;
    if (h + sy > source->GetHeight()) h = source->GetHeight() - sy;
    if (w <= 0 || h <= 0)
        return;
    uint8_t* from = source->Lock();
    if (from == nullptr)
        return;
    uint8_t* to = m_pBitmap->Lock();
    if (to != nullptr) {
        for (int row = 0; row < h; ++row) {
            const uint8_t* s = from + (sy + row) * source->GetStride() + sx * 4;
            uint8_t* d = to + (y + row) * m_pBitmap->GetStride() + x * 4;
            for (int col = 0; col < w; ++col) {
                uint32_t sp, dp;
                std::memcpy(&sp, s + col * 4, 4);
                std::memcpy(&dp, d + col * 4, 4);
                dp = Blend(dp, sp);
                std::memcpy(d + col * 4, &dp, 4);
            }
        }
        m_pBitmap->Unlock();
    }
    source->Unlock();
}

void COrvOffscreenContext::PlotLine(int x0, int y0, int x1, int y1)
{
    if (m_pBitmap == nullptr || (x0 != x1 && y0 != y1))
        return;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    uint8_t* bits = m_pBitmap->Lock();
    if (bits == nullptr)
        return;
    const uint32_t color = GetPenColor();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < m_pBitmap->GetWidth() && y < m_pBitmap->GetHeight())
                std::memcpy(bits + y * m_pBitmap->GetStride() + x * 4, &color, 4);
    m_pBitmap->Unlock();
}

void COrvOffscreenContext::CopyTo(COrvDrawContext* target, int x, int y, int width, int height, int sourceX, int sourceY)
{
    if (target != nullptr)
        target->DrawBitmap(x, y, width, height, m_pBitmap, sourceX, sourceY);
}

void COrvOffscreenContext::CopyAllTo(COrvDrawContext* target)
{
    if (m_pBitmap != nullptr)
        CopyTo(target, 0, 0, m_pBitmap->GetWidth(), m_pBitmap->GetHeight(), 0, 0);
}
