// The plug-in library carries every skin image: each BitmapId's PNG resource loads from NUV-Q.dll
// through the toolkit's loader at the size the bitmap table gives, and backgrounds load opaque.

#include <string>

#include <windows.h>

#include "editor/skins/BitmapIds.h"
#include "base/OrvModule.h"
#include "toolkit/drawing/DrawingTestSupport.h"

namespace
{

using nuvq::skins::BitmapInfo;
using nuvq::skins::ImageKind;
using nuvq::skins::kBitmaps;

class SkinImagesTest : public GdiplusTest
{
protected:
    void SetUp() override
    {
        GdiplusTest::SetUp();
        m_dll = LoadLibraryA(NUVQ_DLL_PATH);
        ASSERT_NE(m_dll, nullptr) << NUVQ_DLL_PATH;
        m_previousModule = OrvGetModuleHandle();
        OrvSetModuleHandle(m_dll);
    }
    void TearDown() override
    {
        OrvSetModuleHandle(m_previousModule);
        if (m_dll != nullptr)
            FreeLibrary(m_dll);
    }

private:
    HMODULE m_dll = nullptr;
    HINSTANCE m_previousModule = nullptr;
};

TEST_F(SkinImagesTest, EveryBitmapIdLoadsFromTheDllAtItsTableSize)
{
    for (int id = 0; id < nuvq::skins::kNumBitmaps; ++id)
    {
        const BitmapInfo& info = kBitmaps[id];
        COrvBmp bmp;
        ASSERT_TRUE(bmp.LoadPNG(info.name)) << id << " " << info.name;
        EXPECT_EQ(bmp.GetWidth(), info.width) << info.name;
        EXPECT_EQ(bmp.GetHeight(), info.height) << info.name;
        if (info.kind == ImageKind::kBackground)
        {
            // Corners and middle: a background is drawn whole, never see-through.
            for (const auto& [x, y] : {std::pair{0, 0}, {info.width - 1, 0}, {0, info.height - 1},
                     {info.width - 1, info.height - 1}, {info.width / 2, info.height / 2}})
                EXPECT_EQ(PixelAt(bmp, x, y) >> 24, 0xFFu) << info.name << " at " << x << ", " << y;
        }
        bmp.Release();
    }
}

TEST_F(SkinImagesTest, ANameOutsideTheTableIsRefused)
{
    COrvBmp bmp;
    EXPECT_FALSE(bmp.LoadPNG("Fx000BackMainMiddle"));
    EXPECT_EQ(bmp.GetWidth(), 0);
}

}  // namespace
