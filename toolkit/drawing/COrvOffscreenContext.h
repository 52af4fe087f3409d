#pragma once
// A draw context on a private 32-bit ARGB bitmap: the back buffer of every layer, of the window's
// composition buffer and of the EQ graph. GDI+ draws into the bitmap; bitmap copies onto it blend
// the source over it in software (OrvDrawMath.h), and Erase clears to transparent black.
//
// Threads: as COrvDrawContext. The bitmap stays locked for the context's life: GDI+ draws into
// the locked pixels and the software copies lock them again (nested locks share that memory), so
// both always see the same pixels.
#include <cstdint>
#include <memory>

#include "toolkit/drawing/COrvDrawContext.h"

class COrvOffscreenContext : public COrvDrawContext
{
public:
    // A width x height buffer, cleared to transparent black. A failure is traced; the context is
    // then not created and draws nothing.
    COrvOffscreenContext(int width, int height);
    ~COrvOffscreenContext() override;

    bool IsCreated() const { return m_bCreated; }
    // Null while not created.
    COrvBmp* GetBitmap() const { return m_bCreated ? m_pBitmap.get() : nullptr; }

    void Erase(float x, float y, float width, float height) override;
    void Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY) override;
    void Win32CopyBmpAlpha(
        int x, int y, int width, int height, COrvBmp* bitmap, float opacity, int sourceX, int sourceY) override;

    // Draws this buffer's region (sourceX, sourceY, width, height) at (x, y) of target through its
    // DrawBitmap: opaque onto a window context, blended onto an offscreen one.
    virtual void CopyTo(COrvDrawContext& target, int x, int y, int width, int height, int sourceX, int sourceY);
    virtual void CopyAllTo(COrvDrawContext& target);

    // A new buffer of the new size, cleared; pen, brush and current point stay. False, traced,
    // when it cannot be made: the context is then not created.
    bool Resize(int width, int height);

private:
    // Locks the bitmap and makes GDI+ graphics on its pixels; false (nothing kept) on failure.
    bool AttachGraphics();
    void DetachGraphics();
    void ClearAll();

    // The blend of both copies: a16 from the source pixel, or the opacity for the alpha form.
    template <typename BlendRow>
    void BlendFrom(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY, BlendRow row);

    std::unique_ptr<COrvBmp> m_pBitmap;
    bool m_bCreated = false;
    uint8_t* m_pPixels = nullptr;             // the lifetime lock of m_pBitmap
    Gdiplus::GpBitmap* m_pSurface = nullptr;  // GDI+'s view of the locked pixels
};
