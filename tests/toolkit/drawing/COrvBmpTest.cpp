/*
 * Exercises COrvBmp under the GDI+ test fixture: creating a 4-byte-per-pixel bitmap and refusing
 * empty or negative sizes, nested Lock/Unlock calls that share one pointer across calls and
 * threads, and the kept Win32 DIB section from MakeWin32Bitmap with its offset copy and zero fill.
 * It also counts GDI objects over thousands of DIB copies and recreates. Each test builds its own
 * bitmap and reads or writes pixels through PixelAt and FillBitmap from the support header.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "toolkit/drawing/DrawingTestSupport.h"

namespace
{

using COrvBmpTest = GdiplusTest;

TEST_F(COrvBmpTest, CreateGivesAnArgbBitmapOfThatSizeAndRefusesEmptySizes)
{
    COrvBmp bmp;
    EXPECT_EQ(bmp.Lock(), nullptr) << "an empty bitmap has no pixels";
    ASSERT_TRUE(bmp.Create(7, 3));
    EXPECT_EQ(bmp.GetWidth(), 7);
    EXPECT_EQ(bmp.GetHeight(), 3);
    ASSERT_NE(bmp.Lock(), nullptr);
    EXPECT_EQ(bmp.GetStride(), 7 * 4);
    bmp.Unlock();

    // Each refused size follows a successful 7 x 3 create, so a failed Create must also drop the
    // earlier pixels, not just return false.
    for (auto size : {std::pair<int, int>{0, 3}, {3, 0}, {-1, 5}})
    {
        EXPECT_FALSE(bmp.Create(size.first, size.second));
        EXPECT_EQ(bmp.GetWidth(), 0) << "a refused create leaves the bitmap empty";
        EXPECT_EQ(bmp.Lock(), nullptr);
    }
}

TEST_F(COrvBmpTest, NestedLocksShareOneRecordAndOnlyTheLastUnlockReleasesIt)
{
    COrvBmp bmp;
    ASSERT_TRUE(bmp.Create(4, 4));
    bmp.Unlock();  // without a lock: nothing
    uint8_t* first = bmp.Lock();
    ASSERT_NE(first, nullptr);
    // The marker goes in through the outer lock. The nested lock must hand back the same pointer,
    // and after both unlocks the marker must still be in the bitmap.
    first[0] = 0x5A;
    uint8_t* second = bmp.Lock();
    EXPECT_EQ(second, first);
    bmp.Unlock();
    EXPECT_EQ(bmp.GetStride(), 16) << "the inner unlock keeps the outer lock's record";
    EXPECT_EQ(first[0], 0x5A);
    bmp.Unlock();
    // & 0xFF keeps the low byte of the pixel word, which on little-endian Windows is byte 0, the
    // one written through the lock.
    EXPECT_EQ(PixelAt(bmp, 0, 0) & 0xFFu, 0x5Au) << "written pixels survive the unlock";
}

TEST_F(COrvBmpTest, LockCountHoldsAcrossThreads)
{
    COrvBmp bmp;
    ASSERT_TRUE(bmp.Create(16, 16));
    FillBitmap(bmp, 0xFF102030u);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                // Four threads each lock and unlock 2000 times, so the lock count rises and falls
                // concurrently many times while readers still expect valid pixels.
                for (int i = 0; i < 2000; ++i)
                {
                    uint8_t* bits = bmp.Lock();
                    // Byte 0 of a pixel 0xFF102030 is its low byte 0x30. A null pointer or any
                    // other value seen under contention counts as a failure.
                    if (bits == nullptr || bits[0] != 0x30)
                        ++failures;
                    bmp.Unlock();
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Reading after all threads have joined shows the bitmap is readable again, so no lock was
    // left held by an unbalanced count.
    EXPECT_EQ(PixelAt(bmp, 15, 15), 0xFF102030u) << "the last unlock released GDI+'s lock";
}

TEST_F(COrvBmpTest, DibCopyShiftsNegativeCornersAndZeroesWhatLiesOutside)
{
    COrvBmp bmp;
    ASSERT_TRUE(bmp.Create(5, 5));
    FillBitmap(bmp, 0xFFABCDEFu);
    // The source corner is -2, so source column 0 lands at DIB column 2. The 5 x 5 source then
    // covers columns 2 to 6 and rows 0 to 4 of the 10 x 10 DIB.
    HBITMAP dib = bmp.MakeWin32Bitmap(-2, 0, 10, 10);
    ASSERT_NE(dib, nullptr);
    // A second request while the first DIB is still kept returns null rather than replacing it.
    EXPECT_EQ(bmp.MakeWin32Bitmap(0, 0, 2, 2), nullptr) << "one kept DIB section at a time";

    DIBSECTION section{};
    ASSERT_EQ(GetObject(dib, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmWidth, 10);
    const auto* pixels = static_cast<const uint32_t*>(section.dsBm.bmBits);
    for (int y = 0; y < 10; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            // Worked example: DIB pixel (2, 0) holds source (0, 0), and DIB pixel (7, 0) lies past
            // source column 4, so it must be 0.
            const bool copied = x >= 2 && x < 7 && y < 5;
            EXPECT_EQ(pixels[y * 10 + x], copied ? 0xFFABCDEFu : 0u) << x << "," << y;
        }
    }
    bmp.DeleteWin32Bitmap();
    HBITMAP again = bmp.MakeWin32Bitmap(3, 3, 4, 4);
    EXPECT_NE(again, nullptr) << "after DeleteWin32Bitmap a new one can be made";
}

TEST_F(COrvBmpTest, DibCopiesAndRecreatesLeakNoGdiObjects)
{
    COrvBmp bmp;
    ASSERT_TRUE(bmp.Create(64, 32));
    // One copy before counting lets any one-time GDI allocation happen outside the measured
    // window.
    DeleteObject(bmp.CreateDibCopy(0, 0, 4, 4));  // warm-up
    const GuiCounts before = CountGuiObjects();
    ASSERT_GT(before.gdi, 0u) << "the count must see the process's objects";
    for (int i = 0; i < 2000; ++i)
    {
        // i % 7 - 3 runs over -3..3 and i % 5 - 2 over -2..2, so the copies cover negative, zero
        // and positive corners.
        HBITMAP dib = bmp.CreateDibCopy(i % 7 - 3, i % 5 - 2, 40, 20);
        ASSERT_NE(dib, nullptr);
        DeleteObject(dib);
        ASSERT_NE(bmp.MakeWin32Bitmap(0, 0, 8, 8), nullptr);
        // Alternating the two ways of releasing the kept DIB checks that each of them frees it
        // before the next MakeWin32Bitmap.
        if (i % 2 == 0)
            bmp.DeleteWin32Bitmap();
        else
            ASSERT_TRUE(bmp.Recreate(64, 32));  // releases the kept DIB section too
    }
    bmp.DeleteWin32Bitmap();
    const GuiCounts after = CountGuiObjects();
    ExpectNoGuiGrowth(before, after);
}

}  // namespace
