#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/GraphTestSupport.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "toolkit/controls/COrvCtrlMTap.h"

namespace {

constexpr int kPanelWidth = 384;
constexpr int kPanelHeight = 80;

// A 32-bit top-down BMP of the panel area composed over a dark body colour, so that
// transparent pixels show as the body.
bool WriteBmp(const std::string& path, COrvBmp& layer)
{
    const int w = kPanelWidth, h = kPanelHeight;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(w * h * 4);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = PixelAt(layer, x, y);
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = (p >> shift) & 0xFF;
                const uint32_t body = 0x30;
                out |= ((c * a + body * (255 - a)) / 255) << shift;
            }
            pixels[static_cast<size_t>(y * w + x)] = 0xFF000000u | out;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info, sizeof info, 1, f) == 1 &&
              std::fwrite(pixels.data(), 4, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

class AllControlsScreenshotTest : public ControlTest
{
protected:
    void Add(std::unique_ptr<COrvControl> control)
    {
        ASSERT_TRUE(control->IsCreated());
        Place(*control);
        m_controls.push_back(std::move(control));
    }
    // One of each kind built by the toolkit's other controls; each adds itself with Add().
    // Knob and amount knob, LED, switch, button and slide switches, fader, VU meter, scroll bar
    // and character edit text belong here once their classes are on this branch.
    void AddOtherControls() {}

    std::vector<std::unique_ptr<COrvControl>> m_controls;
};

TEST_F(AllControlsScreenshotTest, OneLayerHoldsEveryKindOfControl)
{
    COrvBmp glyphs;
    ASSERT_TRUE(MakeIndexedStrip(glyphs, 6, 8, 128));

    auto lcd = std::make_unique<COrvCtrlCharLcd>();
    COrvCtrlCharLcd::Layout lcdLayout{};
    lcdLayout.x = 8;
    lcdLayout.y = 8;
    lcdLayout.width = 78;
    lcdLayout.glyphStrip = &glyphs;
    lcdLayout.length = 13;
    lcdLayout.lineCount = 1;
    lcdLayout.max = 1000;
    lcdLayout.coarseStep = 10;
    lcdLayout.fineStep = 1;
    ASSERT_TRUE(lcd->Create(&lcdLayout, 'lcd ', 0));
    lcd->SetData(const_cast<char*>("NUV-Q 1234"), false);
    Add(std::move(lcd));

    auto graph = std::make_unique<COrvCtrlEqGraph>();
    auto g = PanelGraph();
    g.x = 95;
    g.y = 12;
    g.bandCount = 2;
    ASSERT_TRUE(graph->Create(&g, 'eqgr', 0));
    FilterCoefs peak{};
    float w;
    CalcPeakCoefs(3.0f, PrewarpBandwidth(1000.0f, 2.0f, w, 44100.0f), w, peak);
    const COrvCtrlEqGraph::Data band0[] = {{COrvCtrlEqGraph::Data::kGain, 0, {9.5f}},
        {COrvCtrlEqGraph::Data::kCoefs, 0, {peak.b0, peak.b1, peak.b2, peak.a1, peak.a2}},
        {COrvCtrlEqGraph::Data::kFrequency, 1, {100.0f}}, {COrvCtrlEqGraph::Data::kSelect, 0, {}}};
    for (const auto& d : band0)
        graph->SetData(const_cast<COrvCtrlEqGraph::Data*>(&d), false);
    Add(std::move(graph));

    auto view = std::make_unique<COrvCtrlMTap>();
    auto t = PanelView();
    t.x = 230;
    t.y = 10;
    ASSERT_TRUE(view->Create(&t, 'mtap', 0));
    const COrvCtrlMTap::Data taps[] = {{COrvCtrlMTap::Data::kPanLevel, 0, 0.1f, 0.8f},
        {COrvCtrlMTap::Data::kPanLevel, 1, 0.35f, 0.4f}, {COrvCtrlMTap::Data::kPanLevel, 2, 0.7f, 1.0f},
        {COrvCtrlMTap::Data::kSelect, 3, 0, 0}};
    for (const auto& d : taps)
        view->SetData(const_cast<COrvCtrlMTap::Data*>(&d), false);
    Add(std::move(view));

    AddOtherControls();
    for (auto& control : m_controls)
        control->Update(true, false);

    CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
    const std::string path = std::string(NUVQ_SCREENS_DIR) + "/controls-all-kinds.bmp";
    ASSERT_TRUE(WriteBmp(path, *m_layer.GetContext()->GetBitmap())) << path;
    // Something of each control landed in the picture.
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(8 + 3, 8 + 4)), 'N');
    EXPECT_EQ(PixelOfLayer(95 + 70, 12 + 14), 0xFFFF0000u) << "the selected band's handle";
    EXPECT_EQ(PixelOfLayer(230 + 57, 10 + 20), 0xFFAFEDFCu) << "the selected tap";
    for (auto& control : m_controls)
        m_layer.RemoveControl(control.get());
}

}  // namespace
