// The plug-in library carries every skin image: each BitmapId's PNG resource loads from NUV-Q.dll
// through the toolkit's loader at the size the bitmap table gives, and backgrounds load opaque.

#include <string>
#include <vector>

#include <windows.h>

#include "editor/skins/BitmapIds.h"
#include "editor/skins/PanelLayouts.h"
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

// The texts drawn at run time (program texts, read-outs, the ZMod source, the CC names and the
// program list's eight rows, its highlight bar included) sit on plain LCD window in every skin:
// no frame, edge or rim of the artwork runs through a glyph's cell.
TEST_F(SkinImagesTest, EveryTextCellLiesOnPlainWindowInEverySkin)
{
    struct Cells
    {
        const char* what;
        int x, y, width, height;
    };
    int checked = 0;
    for (int id = 0; id < nuvq::skins::kNumBitmaps; ++id)
    {
        const nuvq::skins::PanelLayout* panel = nuvq::skins::PanelOfBackground(id);
        if (panel == nullptr)
            continue;
        std::vector<Cells> cells;
        auto add = [&](const nuvq::skins::LayoutRef& rows)
        {
            for (int i = 0; i < rows.count; ++i)
            {
                const nuvq::skins::ControlRow& r = rows.rows[i];
                if (r.kind == nuvq::skins::Tag("cedt") || r.kind == nuvq::skins::Tag("lcd ") ||
                    r.kind == nuvq::skins::Tag("clcd") || r.kind == nuvq::skins::Tag("edit"))
                    cells.push_back({"text", r.x, r.y, r.width, r.height});
            }
        };
        if (panel->hasCommonRows)
            add(nuvq::skins::Rows(nuvq::skins::kCommonRows));
        add(panel->own);
        if (id == nuvq::skins::kProgListBack)
            cells.push_back({"the list's eight rows", 10, 5, 121, 8 * 9});
        if (cells.empty())
            continue;
        COrvBmp bmp;
        ASSERT_TRUE(bmp.LoadPNG(kBitmaps[id].name)) << kBitmaps[id].name;
        for (const Cells& c : cells)
        {
            const uint32_t body = PixelAt(bmp, c.x, c.y);
            int off = 0;
            for (int y = c.y; y < c.y + c.height; ++y)
                for (int x = c.x; x < c.x + c.width; ++x)
                    off += PixelAt(bmp, x, y) != body ? 1 : 0;
            EXPECT_EQ(off, 0) << kBitmaps[id].name << ": " << c.what << " at " << c.x << ", " << c.y;
            ++checked;
        }
        bmp.Release();
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
