#pragma once
// A panel over a real plug-in and the generated skin images, without a window: what every panel
// test builds on. Open(skin) makes the panel of the effect in force; Screenshot writes what it
// drew to build/screens.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "tests/toolkit/controls/ControlTestSupport.h"

namespace nuvq::paneltest
{

using namespace nuvq::skins;

// The one host that may set the skin through parameter 13, as the editor's skin menu does.
inline VstIntPtr VSTCALLBACK SkinHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode == audioMasterGetProductString && ptr != nullptr)
    {
        std::strcpy(static_cast<char*>(ptr), "VintraCell");
        return 1;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Every screenshot is also held to the picture recorded for its name: a change meant to keep
// the panels' looks (a restructuring) must leave each pixel as it was. NUVQ_SCREEN_PRINT=1 prints
// the table's lines for the pictures drawn instead, to record a change of look on purpose.
struct ScreenHash
{
    const char* name;
    uint64_t hash;
};
inline constexpr ScreenHash kScreenHashes[] = {
#include "tests/editor/panels/ScreenHashes.inc"
};

// FNV-1a over the visible pixels, row by row (the stride's padding left out).
inline uint64_t PixelHash(const uint8_t* bits, int width, int height, int stride)
{
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
        {
            hash ^= bits[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
            hash *= 1099511628211ull;
        }
    return hash;
}

inline void CheckScreenHash(const std::string& path, const uint8_t* bits, int width, int height, int stride)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    const uint64_t hash = PixelHash(bits, width, height, stride);
    const char* print = std::getenv("NUVQ_SCREEN_PRINT");
    if (print != nullptr && print[0] == '1')
    {
        std::printf("SCREENHASH {\"%s\", 0x%016llxull},\n", name.c_str(), static_cast<unsigned long long>(hash));
        return;
    }
    for (const ScreenHash& recorded : kScreenHashes)
        if (name == recorded.name)
        {
            EXPECT_EQ(hash, recorded.hash) << name << ": the picture differs from the one recorded";
            return;
        }
    ADD_FAILURE() << name << ": no picture recorded under this name";
}

inline bool WritePng(const std::string& path, COrvBmp& bitmap)
{
    uint8_t* bits = bitmap.Lock();
    if (bits == nullptr)
        return false;
    CheckScreenHash(path, bits, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetStride());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.GetWidth());
    image.height = static_cast<png_uint_32>(bitmap.GetHeight());
    image.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bits, bitmap.GetStride(), nullptr) != 0;
    bitmap.Unlock();
    return ok;
}

constexpr const char* kSkinFileNames[kNumSkins] = {
    "main-left", "main-right", "zr77-left", "zr77-right", "vandrix-left", "vandrix-right"};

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
        for (int x = 0; x < shot->GetWidth(); ++x)
        {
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
        for (int32_t id = 0; id < kNumBitmaps; ++id)
        {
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

// A panel's control, the layout row that should place it (kind, index) and the parameter the
// panel maps it to (-1: none).
struct PlacedControl
{
    COrvControl* control;
    const char* kind;  // the row's four letters
    int index;
    int32_t param;
};

// The control sits on its row's corner and the panel maps it to its parameter; with rowAgrees
// the row names that parameter too (a row holds the parameter of the panel's first state only).
template <class Panel, size_t N>
void ExpectOnRow(Panel& panel, const ControlRow (&rows)[N], const PlacedControl& c, bool rowAgrees = true,
    const std::string& note = std::string())
{
    ASSERT_NE(c.control, nullptr) << c.kind << c.index;
    const ControlRow* row = FxRowOf(rows, Tag(*reinterpret_cast<const char(*)[5]>(c.kind)), c.index);
    ASSERT_NE(row, nullptr) << c.kind << c.index;
    EXPECT_EQ(c.control->GetRect().left, row->x) << c.kind << c.index;
    EXPECT_EQ(c.control->GetRect().top, row->y) << c.kind << c.index;
    EXPECT_EQ(panel.GetControlParam(row->kind, row->index), c.param) << c.kind << c.index << note;
    if (rowAgrees)
    {
        EXPECT_EQ(row->param, c.param) << "the row and the panel agree on " << c.kind << c.index;
    }
}

}  // namespace nuvq::paneltest
