#pragma once
// Shared pieces of the drawing tests: a GDI+ session per test and pixel access to bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/OrvGdiplus.h"

class GdiplusTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_session.IsStarted()); }

private:
    COrvGdiplusSession m_session;
};

inline uint32_t PixelAt(COrvBmp& bmp, int x, int y)
{
    uint8_t* bits = bmp.Lock();
    if (bits == nullptr)
        return 0xDEADBEEFu;
    uint32_t value;
    std::memcpy(&value, bits + y * bmp.GetStride() + x * 4, 4);
    bmp.Unlock();
    return value;
}

inline void SetPixelAt(COrvBmp& bmp, int x, int y, uint32_t value)
{
    uint8_t* bits = bmp.Lock();
    if (bits == nullptr)
        return;
    std::memcpy(bits + y * bmp.GetStride() + x * 4, &value, 4);
    bmp.Unlock();
}

inline void FillBitmap(COrvBmp& bmp, uint32_t value)
{
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            SetPixelAt(bmp, x, y, value);
}

// Live GDI objects and windows of this process. Windows counts them with GetGuiResources; Wine
// answers 0 there, so the handle table is probed instead: GDI and USER handles are small indexes,
// and a handle given without its generation bits names whatever lives at that index (window
// handles of the whole desktop, so windows are counted by their owning process). Probing
// costs about half a second, so a test counts once after a warm-up cycle (first uses create
// stock objects) and once after its repeated cycles.
struct GuiCounts
{
    DWORD gdi;
    DWORD user;
};

inline GuiCounts CountGuiObjects()
{
    GuiCounts counts{
        GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
    if (counts.gdi != 0)
        return counts;
    for (UINT_PTR index = 1; index < 0x4000; ++index)
    {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0)
            ++counts.gdi;
        // Window handles are shared by every process of the desktop: count only our own.
        DWORD owner = 0;
        HWND window = reinterpret_cast<HWND>(index);
        if (IsWindow(window) && GetWindowThreadProcessId(window, &owner) != 0 && owner == GetCurrentProcessId())
            ++counts.user;
    }
    return counts;
}

// The leak check after repeated cycles. Wine's own threads in this process make and free a
// transient object now and then (window-surface regions), so a count may differ by one or two
// either way; an object leaked per cycle raises it by the number of cycles.
inline void ExpectNoGuiGrowth(const GuiCounts& before, const GuiCounts& after)
{
    const DWORD kSlack = 2;
    EXPECT_LE(after.gdi, before.gdi + kSlack) << "GDI objects grew";
    EXPECT_LE(after.user, before.user + kSlack) << "windows grew";
}
