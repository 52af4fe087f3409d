#pragma once
// The toolkit's image: a 32-bit ARGB bitmap (bytes B, G, R, A; straight alpha) held as a GDI+
// bitmap whose pixels can be locked for direct access. Skin images are decoded into one; every
// layer's back buffer is one.
//
// Threads: skin bitmaps are shared by every editor of the process and drawn from the UI thread and
// the idle threads. The lock count and lock record are guarded here, so two threads that lock the
// same bitmap share one GDI+ lock and the last unlock releases it; drawing into one bitmap from
// two threads at once is the caller's to prevent (the UI lock does). Loading, creating and
// releasing happen while no other thread uses the bitmap.
//
// GDI+ must be running (OrvGdiplus.h) for every operation but the constructor and the loaders'
// refusals.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "toolkit/drawing/OrvGdiplus.h"

class COrvBmp
{
public:
    COrvBmp();
    virtual ~COrvBmp();

    // A fresh width x height bitmap in GDI+'s memory (contents unspecified). Releases first. False
    // when the size is not positive or GDI+ cannot allocate it.
    virtual bool Create(int width, int height);
    // An uncompressed bottom-up DIB resource (RT_BITMAP) of the plug-in module: 8 bits with a
    // colour table, 24 or 32 bits; any other kind, a bad header or data shorter than the header
    // claims is refused. Releases first.
    virtual bool LoadBMP(const char* resourceName);
    // A PNG resource of type "PNG" of the plug-in module. Releases first.
    virtual bool LoadPNG(const char* resourceName);
    // A PNG stream of exactly `size` bytes at data; nothing past data + size is read. A corrupt or
    // truncated stream answers false, with everything the decoder allocated released.
    virtual bool LoadPNGFromMemory(const void* data, size_t size);
    // A PNG file. buffer (of bufferSize bytes) is used when the file fits, else a buffer of the
    // file's size is allocated; files above kMaxPngFileSize are refused.
    virtual bool LoadPNGFromFile(const char* path, void* buffer, size_t bufferSize);
    virtual void Release();

    bool Recreate(int width, int height);

    // First pixel row of the whole bitmap, locked for reading and writing, or null. Nested and
    // concurrent locks share the first lock's record; only the last Unlock releases GDI+'s lock.
    uint8_t* Lock();
    void Unlock();
    // Bytes between rows; valid while locked.
    int GetStride() const;

    // A top-down 32-bit DIB section of width x height holding this bitmap's region at (x, y), zero
    // where the region lies outside the bitmap (negative x or y shift the copy right or down). The
    // caller owns the handle and deletes it with DeleteObject. Null on any failure.
    HBITMAP CreateDibCopy(int x, int y, int width, int height);
    // The same, kept as this bitmap's own DIB section until DeleteWin32Bitmap or Release; null
    // while one is kept already.
    HBITMAP MakeWin32Bitmap(int x, int y, int width, int height);
    void DeleteWin32Bitmap();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Largest PNG file LoadPNGFromFile reads: far above any skin image, far below what a hostile
    // file could make us allocate.
    static const size_t kMaxPngFileSize = 16u * 1024u * 1024u;
    // Largest image the loaders decode, checked before anything is allocated for it: a side of
    // 16384 pixels covers the tallest skin strip (127 frames), 16 M pixels bound the bitmap at
    // 64 MB whatever a header claims.
    static const int kMaxImageSide = 16384;
    static const int64_t kMaxImagePixels = 16 * 1024 * 1024;

    COrvBmp(const COrvBmp&) = delete;
    COrvBmp& operator=(const COrvBmp&) = delete;

private:
    bool DecodePng(const uint8_t* data, size_t size);
    bool ConvertDib(const uint8_t* dib, size_t size);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLockCount = 0;
    Gdiplus::GpBitmap* m_pBitmap = nullptr;
    Gdiplus::BitmapData m_lockData{};
    HBITMAP m_hWin32Bitmap = nullptr;
    CRITICAL_SECTION m_lockGuard;
};
