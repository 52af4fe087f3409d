#pragma once
// A panel over a real plug-in and the generated skin images, without a window: what every panel
// test builds on. Open(skin) makes the panel of the effect in force; Screenshot writes what it
// drew to build/screens.
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "tests/toolkit/controls/ControlTestSupport.h"

namespace nuvq::paneltest {

using namespace nuvq::skins;

// The one host that may set the skin through parameter 13, as the editor's skin menu does.
inline VstIntPtr VSTCALLBACK SkinHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode == audioMasterGetProductString && ptr != nullptr) {
        std::strcpy(static_cast<char*>(ptr), "VintraCell");
        return 1;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

inline bool WritePng(const std::string& path, COrvBmp& bitmap)
{
    uint8_t* bits = bitmap.Lock();
    if (bits == nullptr)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.GetWidth());
    image.height = static_cast<png_uint_32>(bitmap.GetHeight());
    image.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bits, bitmap.GetStride(), nullptr) != 0;
    bitmap.Unlock();
    return ok;
}

constexpr const char* kSkinFileNames[kNumSkins] = {"main-left", "main-right", "zr77-left", "zr77-right",
    "vandrix-left", "vandrix-right"};

// What the layout promises of a panel's picture: outside its controls (their focus frames
// included) every pixel is the skin background's own. How many are not; -1 without a picture.
inline int PixelsOffTheBackground(CR4417FxControlLayer& panel)
{
    COrvBmp* shot = panel.GetContext() != nullptr ? panel.GetContext()->GetBitmap() : nullptr;
    COrvBmp* back = panel.GetBackBitmap(panel.GetBackground());
    if (shot == nullptr || back == nullptr || back->GetWidth() < shot->GetWidth() ||
        back->GetHeight() < shot->GetHeight())
        return -1;
    std::vector<OrvRect> drawn;
    for (const COrvControl* control : panel.GetControls())
        drawn.push_back(control->GetFocusRect());
    int wrong = 0;
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x) {
            bool inside = false;
            for (const OrvRect& r : drawn)
                inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            if (!inside && PixelAt(*shot, x, y) != PixelAt(*back, x, y))
                ++wrong;
        }
    return wrong;
}

// Panel: the panel class under test, constructed (effect, code, table).
template <class Panel>
class PanelTest : public GdiplusTest
{
protected:
    void SetUp() override
    {
        GdiplusTest::SetUp();
        ASSERT_TRUE(COrvMouse::Create());
        m_plugin = std::make_unique<CR4417FxVst>(SkinHost);
        ASSERT_TRUE(m_plugin->Initialize());
        static std::vector<uint8_t> buffer(1 << 20);
        for (int32_t id = 0; id < kNumBitmaps; ++id) {
            m_images[id] = std::make_unique<COrvBmp>();
            const std::string path = std::string(NUVQ_ARTWORK_DIR) + "/" + kBitmaps[id].name + ".png";
            ASSERT_TRUE(m_images[id]->LoadPNGFromFile(path.c_str(), buffer.data(), buffer.size())) << path;
            m_table[id] = m_images[id].get();
        }
    }
    void TearDown() override
    {
        m_panel.reset();
        m_plugin.reset();
        COrvMouse::Release();
    }
    // The panel of the plug-in's current effect in the given skin, built and drawn.
    void Open(int32_t skin)
    {
        // The skin steps are sixths of the parameter's range.
        m_plugin->setParameter(13, (static_cast<float>(skin) + 0.5f) / kNumSkins);
        ASSERT_EQ(ValueToStep(m_plugin->getParameter(13), kNumSkins, 0), skin);
        m_panel = std::make_unique<Panel>(m_plugin.get(), m_plugin->GetEffectCode(), m_table);
        ASSERT_TRUE(m_panel->Create(nullptr));
        m_panel->Show(false);
        m_panel->RequestRefresh(true);
    }
    // What the panel drew, as build/screens/<name>-<skin>.png.
    void Screenshot(const std::string& name, int32_t skin)
    {
        CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
        COrvBmp* shot = m_panel->GetContext()->GetBitmap();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(PixelsOffTheBackground(*m_panel), 0) << name << " in " << kSkinFileNames[skin];
        const std::string path = std::string(NUVQ_SCREENS_DIR) + "/" + name + "-" + kSkinFileNames[skin] + ".png";
        EXPECT_TRUE(WritePng(path, *shot)) << path;
    }

    std::unique_ptr<CR4417FxVst> m_plugin;
    std::unique_ptr<COrvBmp> m_images[kNumBitmaps];
    COrvBmp* m_table[kNumBitmaps] = {};
    std::unique_ptr<Panel> m_panel;
};

}  // namespace nuvq::paneltest
