/*
 * Keeps one GDI+ ARGB bitmap with its size, a shared lock on its pixels and, optionally, one kept
 * GDI DIB section copied from it. Create allocates the bitmap. Lock and Unlock count nested and
 * concurrent users under m_lockGuard, so only the first Lock asks GDI+ for the pixels and only the
 * last Unlock gives them back. CreateDibCopy locks briefly to copy a region out. Release undoes
 * all of it, including a lock still held, and runs first in Create, the loaders and the
 * destructor.
 */
#include "toolkit/drawing/COrvBmp.h"

#include <algorithm>
#include <cstring>

namespace
{
// Scope of the guard around the lock count and record; never held across drawing.
class CGuard
{
public:
    // The critical section is held for the guard's whole scope and left on every return path of
    // the caller.
    explicit CGuard(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~CGuard() { LeaveCriticalSection(&m_cs); }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};
}  // namespace

COrvBmp::COrvBmp() { InitializeCriticalSection(&m_lockGuard); }

COrvBmp::~COrvBmp()
{
    // Release takes m_lockGuard, so it must run before the critical section is deleted.
    Release();
    DeleteCriticalSection(&m_lockGuard);
}

bool COrvBmp::Create(int width, int height)
{
    // Any earlier bitmap, lock and kept DIB are gone even when the new size is then refused.
    Release();
    if (width <= 0 || height <= 0)
        return false;
    Gdiplus::GpBitmap* bitmap = nullptr;
    const GpStatus status = gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    if (status != Gdiplus::Ok || bitmap == nullptr)
        return false;
    m_pBitmap = bitmap;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

bool COrvBmp::Recreate(int width, int height)
{
    Release();
    return Create(width, height);
}

void COrvBmp::Release()
{
    DeleteWin32Bitmap();
    CGuard guard(m_lockGuard);
    if (m_pBitmap != nullptr)
    {
        // A lock still counted is undone before disposal; pointers that callers got from Lock are
        // invalid afterwards.
        if (m_nLockCount > 0)
            gdip::GdipBitmapUnlockBits(m_pBitmap, &m_lockData);
        gdip::GdipDisposeImage(m_pBitmap);
        m_pBitmap = nullptr;
    }
    m_lockData = Gdiplus::BitmapData{};
    m_nLockCount = 0;
    m_nWidth = 0;
    m_nHeight = 0;
}

uint8_t* COrvBmp::Lock()
{
    CGuard guard(m_lockGuard);
    if (m_pBitmap == nullptr)
        return nullptr;
    // Only the first lock asks GDI+. A failure here returns null with the count still 0; later
    // locks return the same Scan0.
    if (m_nLockCount == 0)
    {
        Gdiplus::GpRect whole(0, 0, m_nWidth, m_nHeight);
        Gdiplus::BitmapData data{};
        const GpStatus status = gdip::GdipBitmapLockBits(
            m_pBitmap, &whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
        if (status != Gdiplus::Ok || data.Scan0 == nullptr)
            return nullptr;
        m_lockData = data;
    }
    ++m_nLockCount;
    return static_cast<uint8_t*>(m_lockData.Scan0);
}

void COrvBmp::Unlock()
{
    CGuard guard(m_lockGuard);
    if (m_nLockCount < 1)
        return;
    // An Unlock without a matching Lock does nothing. The record is zeroed, so GetStride answers 0
    // once fully unlocked.
    if (--m_nLockCount == 0)
    {
        gdip::GdipBitmapUnlockBits(m_pBitmap, &m_lockData);
        m_lockData = Gdiplus::BitmapData{};
    }
}

int COrvBmp::GetStride() const { return m_lockData.Stride; }

HBITMAP COrvBmp::CreateDibCopy(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr)
    {
        if (dib != nullptr)
            DeleteObject(dib);
        return nullptr;
    }
    // At 32 bits rows need no padding, so they are exactly 4 bytes a pixel. Zeroing first leaves
    // every pixel not copied below transparent black.
    const size_t dibStride = static_cast<size_t>(width) * 4;
    std::memset(bits, 0, dibStride * static_cast<size_t>(height));

    // A negative source corner moves the copy's destination instead.
    int destX = 0, destY = 0, srcX = x, srcY = y;
    if (srcX < 0)
    {
        destX = -srcX;
        srcX = 0;
    }
    if (srcY < 0)
    {
        destY = -srcY;
        srcY = 0;
    }
    // Example: x = -3, y = 2, a 10 x 5 copy of a 20 x 4 bitmap gives destX 3, srcX 0, copyW min(7,
    // 20) = 7 and copyH min(5, 2) = 2. A corner past the bitmap's far edge makes these
    // non-positive, and the DIB stays all zero.
    const int copyW = std::min(width - destX, m_nWidth - srcX);
    const int copyH = std::min(height - destY, m_nHeight - srcY);
    if (copyW > 0 && copyH > 0)
    {
        // Lock nests, so a copy taken while the bitmap is already locked reuses that lock.
        const uint8_t* src = Lock();
        if (src == nullptr)
        {
            DeleteObject(dib);
            return nullptr;
        }
        const int srcStride = GetStride();
        for (int row = 0; row < copyH; ++row)
        {
            std::memcpy(static_cast<uint8_t*>(bits) + (destY + row) * dibStride + destX * 4,
                src + static_cast<ptrdiff_t>(srcY + row) * srcStride + srcX * 4, static_cast<size_t>(copyW) * 4);
        }
        Unlock();
    }
    return dib;
}

HBITMAP COrvBmp::MakeWin32Bitmap(int x, int y, int width, int height)
{
    if (m_hWin32Bitmap != nullptr)
        return nullptr;
    m_hWin32Bitmap = CreateDibCopy(x, y, width, height);
    return m_hWin32Bitmap;
}

void COrvBmp::DeleteWin32Bitmap()
{
    // The handle is forgotten only when DeleteObject succeeds.
    if (m_hWin32Bitmap != nullptr && DeleteObject(m_hWin32Bitmap))
        m_hWin32Bitmap = nullptr;
}
