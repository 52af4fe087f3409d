/*
 * Keeps one COrvBmp locked for the context's whole life, with a GDI+ bitmap and graphics made over
 * those locked pixels, so GDI+ drawing and the software clears and blends here all work on the
 * same memory. AttachGraphics builds that chain (lock, surface, graphics) and DetachGraphics takes
 * it down in reverse. The constructor and Resize attach and clear, and m_bCreated gates every
 * drawing entry point. Copies onto this buffer clip with OrvClipCopy and blend row by row with
 * OrvDrawMath.h.
 */
#include "toolkit/drawing/COrvOffscreenContext.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "base/OrvTrace.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/OrvDrawMath.h"

COrvOffscreenContext::COrvOffscreenContext(int width, int height)
{
    static const char kWho[] = "COrvOffscreenContext::COrvOffscreenContext()";
    m_pBitmap.reset(new (std::nothrow) COrvBmp());
    if (m_pBitmap == nullptr || !m_pBitmap->Create(width, height))
    {
        OrvTrace("%s - %s", kWho, "Failed to create offscreen bitmap.");
        return;
    }
    if (!AttachGraphics())
    {
        OrvTrace("%s - %s", kWho, "Failed to create a Graphics object.");
        return;
    }
    // Failing here leaves the graphics attached; the destructor still detaches them.
    if (!CreatePenAndBrush(kWho))
        return;
    ClearAll();
    m_bCreated = true;
}

COrvOffscreenContext::~COrvOffscreenContext()
{
    // The graphics draw into the surface, the surface into the locked pixels: undone in that order
    // before the bitmap goes.
    DetachGraphics();
}

bool COrvOffscreenContext::AttachGraphics()
{
    // This lock is released only by DetachGraphics.
    m_pPixels = m_pBitmap->Lock();
    if (m_pPixels == nullptr)
        return false;
    Gdiplus::GpBitmap* surface = nullptr;
    GpStatus status = gdip::GdipCreateBitmapFromScan0(m_pBitmap->GetWidth(), m_pBitmap->GetHeight(),
        m_pBitmap->GetStride(), PixelFormat32bppARGB, m_pPixels, &surface);
    RecordGraphics(status);
    if (status != Gdiplus::Ok || surface == nullptr)
    {
        // Unlocks the pixels so that a failed attach keeps nothing.
        DetachGraphics();
        return false;
    }
    m_pSurface = surface;
    Gdiplus::GpGraphics* graphics = nullptr;
    status = gdip::GdipGetImageGraphicsContext(surface, &graphics);
    RecordGraphics(status);
    if (status != Gdiplus::Ok || graphics == nullptr)
    {
        if (graphics != nullptr)
            gdip::GdipDeleteGraphics(graphics);
        DetachGraphics();
        return false;
    }
    SetGraphics(graphics);
    // A failed smoothing call still leaves the context usable; only its status is recorded.
    RecordGraphics(gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias));
    return true;
}

void COrvOffscreenContext::DetachGraphics()
{
    // The graphics draw into the surface and the surface wraps the pixels, so they are released in
    // that order before the unlock.
    DeleteGraphics();
    if (m_pSurface != nullptr)
        gdip::GdipDisposeImage(m_pSurface);
    m_pSurface = nullptr;
    if (m_pPixels != nullptr)
        m_pBitmap->Unlock();
    m_pPixels = nullptr;
}

void COrvOffscreenContext::ClearAll()
{
    const int stride = m_pBitmap->GetStride();
    for (int row = 0; row < m_pBitmap->GetHeight(); ++row)
        std::memset(
            m_pPixels + static_cast<ptrdiff_t>(row) * stride, 0, static_cast<size_t>(m_pBitmap->GetWidth()) * 4);
}

bool COrvOffscreenContext::Resize(int width, int height)
{
    // The lock and GDI+ objects are dropped before Recreate replaces the pixels they point at.
    DetachGraphics();
    m_bCreated = false;
    if (m_pBitmap == nullptr || !m_pBitmap->Recreate(width, height) || !AttachGraphics())
    {
        OrvTrace("COrvOffscreenContext::Resize() - %s", "Failed to resize.");
        return false;
    }
    ClearAll();
    // The pen and brush come from the constructor, so a context whose constructor failed before
    // making them stays not created even after a good resize.
    m_bCreated = HasGraphics();
    return m_bCreated;
}

void COrvOffscreenContext::Erase(float x, float y, float width, float height)
{
    if (!m_bCreated)
        return;
    OrvCopyArea area{};
    // For example, Erase(-2.7, 1, 5, 3) on a 10 x 10 buffer truncates x to -2 and cuts it to x 0,
    // w 3, clearing columns 0 to 2 of rows 1 to 3.
    if (!OrvClipClear(x, y, width, height, m_pBitmap->GetWidth(), m_pBitmap->GetHeight(), area))
        return;
    const int stride = m_pBitmap->GetStride();
    for (int row = 0; row < area.h; ++row)
        std::memset(m_pPixels + static_cast<ptrdiff_t>(area.y + row) * stride + static_cast<ptrdiff_t>(area.x) * 4, 0,
            static_cast<size_t>(area.w) * 4);
}

template <typename BlendRow>
void COrvOffscreenContext::BlendFrom(
    int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY, BlendRow blendRow)
{
    if (!m_bCreated || bitmap == nullptr)
        return;
    OrvCopyArea area{x, y, width, height, sourceX, sourceY};
    if (!OrvClipCopy(area, m_pBitmap->GetWidth(), m_pBitmap->GetHeight(), bitmap->GetWidth(), bitmap->GetHeight()))
        return;
    // A nested lock on the already locked bitmap shares its memory, so the GDI+ view and this loop
    // see the same pixels.
    const uint8_t* source = bitmap->Lock();
    if (source == nullptr)
        return;
    uint8_t* dest = m_pBitmap->Lock();
    if (dest == nullptr)
    {
        // The source lock is undone so that an early return leaves no lock behind.
        bitmap->Unlock();
        return;
    }
    const ptrdiff_t sourceStride = bitmap->GetStride();
    const ptrdiff_t destStride = m_pBitmap->GetStride();
    for (int row = 0; row < area.h; ++row)
    {
        // Rows step by stride in bytes; within a row, pixels are indexed as 32-bit values from
        // area.sx and area.x.
        blendRow(reinterpret_cast<const uint32_t*>(source + (area.sy + row) * sourceStride) + area.sx,
            reinterpret_cast<uint32_t*>(dest + (area.y + row) * destStride) + area.x, area.w);
    }
    m_pBitmap->Unlock();
    bitmap->Unlock();
}

void COrvOffscreenContext::Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY)
{
    // Each pixel is weighted by its own source alpha.
    BlendFrom(x, y, width, height, bitmap, sourceX, sourceY, OrvBlendRow);
}

void COrvOffscreenContext::Win32CopyBmpAlpha(
    int x, int y, int width, int height, COrvBmp* bitmap, float opacity, int sourceX, int sourceY)
{
    // The opacity is clamped to 0..1 inside OrvBlendRowOpacity, so any float can be passed.
    BlendFrom(x, y, width, height, bitmap, sourceX, sourceY,
        [opacity](const uint32_t* source, uint32_t* dest, int count)
        { OrvBlendRowOpacity(source, dest, count, opacity); });
}

void COrvOffscreenContext::CopyTo(
    COrvDrawContext& target, int x, int y, int width, int height, int sourceX, int sourceY)
{
    if (m_bCreated)
        target.DrawBitmap(x, y, width, height, m_pBitmap.get(), sourceX, sourceY);
}

void COrvOffscreenContext::CopyAllTo(COrvDrawContext& target)
{
    if (m_bCreated)
        CopyTo(target, 0, 0, m_pBitmap->GetWidth(), m_pBitmap->GetHeight(), 0, 0);
}
