// The About page: the installer's name and version from an installer file, the plug-in's own,
// drawn right-aligned in the white font over the About picture; opened from the main menu and
// closed by a click.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CPVNInstallerInfo.h"
#include "editor/popups/CR4417FxAboutLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "tests/editor/MenuTestSupport.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "dsp/EffectParams.h"

namespace
{
using namespace nuvq_menutest;

// An installer file in a folder whose name no ANSI code page holds.
class InstallerFile
{
public:
    explicit InstallerFile(const char* contents)
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"\u03A9\u6D4B\u8BD5-nuvq";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_path = m_folder + L"\\NUV-Q VST.nfo";
        FILE* file = _wfopen(m_path.c_str(), L"wb");
        if (file != nullptr)
        {
            std::fputs(contents, file);
            std::fclose(file);
        }
    }
    ~InstallerFile()
    {
        DeleteFileW(m_path.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    const wchar_t* Path() const { return m_path.c_str(); }

private:
    std::wstring m_folder;
    std::wstring m_path;
};

// The page as it must look: the picture, and each line ending at x 378 in the 6 x 9 font.
void DrawExpected(COrvOffscreenContext& context, const char* line1, const char* line2)
{
    COrvBmp* const* bitmaps = nuvq::skins::SharedBitmaps();
    COrvBmp* picture = bitmaps[nuvq::skins::kCmnAbout];
    context.DrawBitmap(0, 0, 384, 80, picture, 0, 0);
    COrvBmp* font = bitmaps[nuvq::skins::kCmnLcdCharWhite];
    const int n1 = static_cast<int>(std::strlen(line1));
    const int n2 = static_cast<int>(std::strlen(line2));
    context.DrawBitmapText(378 - 6 * n1, 28, line1, n1, font, 6, 9);
    context.DrawBitmapText(378 - 6 * n2, 37, line2, n2, font, 6, 9);
}

int DifferentPixels(COrvBmp& a, COrvBmp& b)
{
    int different = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 384; ++x)
            different += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
    return different;
}

using AboutLayerTest = EditorMenuTest;

TEST_F(AboutLayerTest, ShowsTheInstallerAndPluginVersionsInEverySkin)
{
    // A name with a byte the fonts cannot show, a blank and a line end, and version 2.5.1.
    const InstallerFile file("Test Setup\xE9 \r\n02050100\r\n");
    const CPVNInstallerInfo installer(file.Path());
    char text[64];
    installer.GetInstallerName(text, sizeof text);
    ASSERT_STREQ(text, "Test Setup") << "the file was read through its UTF-16 path";

    for (int32_t skin = 0; skin < nuvq::skins::kNumSkins; ++skin)
    {
        SCOPED_TRACE(skin);
        m_plugin->setParameter(kParamBackground, (static_cast<float>(skin) + 0.5f) / nuvq::skins::kNumSkins);
        COrvUiLock hold;
        CR4417FxAboutLayer layer(m_plugin, nuvq::skins::SharedBitmaps(), &installer);
        ASSERT_TRUE(layer.Create(nullptr));
        layer.Show(false);
        layer.RequestRefresh(true);

        char line[128];
        layer.GetInstallerLine(line);
        EXPECT_STREQ(line, "Test Setup Version 2.5.1");
        layer.GetPluginLine(line);
        EXPECT_STREQ(line, "NUV-Q Ver. 1.3.0");
        COrvOffscreenContext expected(384, 80);
        DrawExpected(expected, "Test Setup Version 2.5.1", "NUV-Q Ver. 1.3.0");
        EXPECT_EQ(DifferentPixels(*layer.GetContext()->GetBitmap(), *expected.GetBitmap()), 0);

        CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
        const std::string path =
            std::string(NUVQ_SCREENS_DIR) + "/about-" + nuvq::paneltest::kSkinFileNames[skin] + ".png";
        EXPECT_TRUE(nuvq::paneltest::WritePng(path, *layer.GetContext()->GetBitmap())) << path;
    }
}

TEST_F(AboutLayerTest, OpensFromTheMainMenuAndAClickClosesIt)
{
    TrackAnswer() = [](HMENU) { return 7; };  // "About NUV-Q"
    OnUiThread([&] { m_editor->ShowMainMenu(7, 2); });
    EXPECT_EQ(m_editor->GetAboutLayer(), nullptr) << "opened by the idle pass";
    Pass();
    CR4417FxAboutLayer* about = m_editor->GetAboutLayer();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(m_editor->GetLayer(m_editor->GetLayerCount() - 1), about) << "over the panel";
    Pass();  // its deferred refresh
    char line[128];
    about->GetInstallerLine(line);
    EXPECT_STREQ(line, "Unknown installer... Version 0.0.0") << "no installer has run in the test prefix";

    // The press takes the capture, the release gives it back and asks for the page's close.
    SendMessageA(m_editor->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 40));
    EXPECT_TRUE(m_editor->m_bAboutWanted);
    SendMessageA(m_editor->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 40));
    EXPECT_FALSE(m_editor->m_bAboutWanted);
    EXPECT_EQ(m_editor->GetAboutLayer(), about) << "not deleted under its own handler";
    Pass();
    EXPECT_EQ(m_editor->GetAboutLayer(), nullptr);
    EXPECT_NE(m_editor->GetLayer(m_editor->GetLayerCount() - 1), about);
}

TEST_F(AboutLayerTest, AnAboutPageWantedUnderAMenuOpensOnceTheMenuHasEnded)
{
    m_editor->m_bAboutWanted = true;
    {
        COrvModalScope menu;
        Pass();
        EXPECT_EQ(m_editor->GetAboutLayer(), nullptr);
    }
    Pass();
    EXPECT_NE(m_editor->GetAboutLayer(), nullptr);
    m_editor->close();
    EXPECT_EQ(m_editor->GetAboutLayer(), nullptr);
    EXPECT_FALSE(m_editor->m_bAboutWanted);
}
}  // namespace
