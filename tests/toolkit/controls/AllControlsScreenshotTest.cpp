/*
 * Builds one layer that holds one control of every toolkit kind, draws them all, and saves the
 * layer as a BMP in the screens directory. It then samples one pixel of several controls to check
 * that each of them drew. The fixture's Add checks that a control was created, places it on the
 * layer and keeps ownership in m_controls. The strips that the layouts point at live in the
 * fixture, so they last through every draw. Controls are created first, then each is updated once,
 * then the bitmap is written and read. At the end each control is removed from the layer.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dsp/common/FilterCoefs.h"
#include "tests/toolkit/controls/GraphTestSupport.h"
#include "toolkit/controls/COrvCtrlAmtKnob.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "toolkit/controls/COrvCtrlHorizontalFader.h"
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "toolkit/controls/COrvCtrlLed.h"
#include "toolkit/controls/COrvCtrlMTap.h"
#include "toolkit/controls/COrvCtrlScrollBar.h"
#include "toolkit/controls/COrvCtrlSlideSwitch.h"
#include "toolkit/controls/COrvCtrlSwitch.h"

namespace
{

// The picture covers only these 384 x 80 pixels, so every control below is placed inside them.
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
    // A negative height makes the rows top-down, so row 0 of the pixel vector is the top of the
    // picture.
    info.biHeight = -h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    // The 'BM' signature of a bitmap file.
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, with no palette, so they start at 14 + 40 = 54
    // bytes. The file size is 54 + 384 * 80 * 4 = 122934 bytes.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(w * h * 4);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = PixelAt(layer, x, y);
            // The top byte of the layer pixel is taken as its alpha.
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            // Blends each of the three colour bytes over the body value. For example, c = 0xFF
            // with a = 128 gives (255 * 128 + 48 * 127) / 255 = 151. With a = 0 the result is the
            // body, 0x30, and with a = 255 it is c.
            for (int shift = 0; shift < 24; shift += 8)
            {
                const uint32_t c = (p >> shift) & 0xFF;
                const uint32_t body = 0x30;
                out |= ((c * a + body * (255 - a)) / 255) << shift;
            }
            // Every written pixel is made opaque, since the blend has already taken the alpha into
            // account.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0xFF000000u | out;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // The && chain stops at the first short write, so ok is true only if both headers and all
    // pixels went out. The file is still closed, and a failing fclose also makes the result false.
    bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info, sizeof info, 1, f) == 1 &&
        std::fwrite(pixels.data(), 4, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

class AllControlsScreenshotTest : public ControlTest
{
protected:
    // An ASSERT here returns only from Add. The control is then freed by its unique_ptr without
    // being placed, and the test notices through HasFatalFailure.
    void Add(std::unique_ptr<COrvControl> control)
    {
        ASSERT_TRUE(control->IsCreated());
        Place(*control);
        m_controls.push_back(std::move(control));
    }
    // One of each of the other kinds, along the bottom rows, drawn from indexed strips.
    void AddOtherControls(COrvBmp& glyphs)
    {
        // Indexed strips: the frame width, the frame height and the frame count. FrameIndexOf
        // later reads back which frame a drawn pixel came from.
        ASSERT_TRUE(MakeIndexedStrip(m_knobStrip, 20, 20, 127));
        ASSERT_TRUE(MakeIndexedStrip(m_ledStrip, 9, 9, 2));
        ASSERT_TRUE(MakeIndexedStrip(m_switchStrip, 12, 10, 2));
        ASSERT_TRUE(MakeIndexedStrip(m_arrows, 8, 8, 8));
        ASSERT_TRUE(MakeIndexedStrip(m_cap, 10, 8, 1));
        ASSERT_TRUE(MakeIndexedStrip(m_bar, 60, 3, 1));

        auto knob = std::make_unique<COrvCtrlKnob>();
        const COrvCtrlKnob::Layout knobLayout{8, 52, 0, 0, &m_knobStrip, nullptr, 0, 0, 127, 0, 0, 1000, 10, 0};
        ASSERT_TRUE(knob->Create(&knobLayout, 'knob', 0));
        // With 127 frames, the check at the end expects frame 63, the middle of 0..126, for this
        // value.
        knob->SetValue(500, false);
        Add(std::move(knob));

        auto amount = std::make_unique<COrvCtrlAmtKnob>();
        // The amount knob copies the plain knob's layout and only moves it.
        COrvCtrlAmtKnob::Layout amountLayout{knobLayout, 2, 2, 0xFF003FEFu, 0xFF7FDFFFu};
        amountLayout.knob.x = 34;
        amountLayout.knob.y = 50;
        ASSERT_TRUE(amount->Create(&amountLayout, 'akno', 0));
        Add(std::move(amount));

        auto led = std::make_unique<COrvCtrlLed>();
        const COrvCtrlLed::Layout ledLayout{64, 56, 0, 0, &m_ledStrip, nullptr, 0, 0, 0, 2};
        ASSERT_TRUE(led->Create(&ledLayout, 'led ', 0));
        // Lit, so the check at the end expects frame 1 of the LED's two frames.
        led->SetValue(1, false);
        Add(std::move(led));

        auto toggle = std::make_unique<COrvCtrlSwitch>();
        // The toggle, the button and the slide switch share this layout and strip and differ only
        // in x.
        const OrvStripLayout switchLayout{78, 56, 0, 0, &m_switchStrip, nullptr, 0, 0, 2, 0};
        ASSERT_TRUE(toggle->Create(&switchLayout, 'swit', 0));
        Add(std::move(toggle));

        auto button = std::make_unique<COrvCtrlButton>();
        OrvStripLayout buttonLayout = switchLayout;
        buttonLayout.x = 94;
        ASSERT_TRUE(button->Create(&buttonLayout, 'butt', 0));
        Add(std::move(button));

        auto slide = std::make_unique<COrvCtrlSlideSwitch>();
        OrvStripLayout slideLayout = switchLayout;
        slideLayout.x = 110;
        ASSERT_TRUE(slide->Create(&slideLayout, 'slsw', 0));
        Add(std::move(slide));

        auto fader = std::make_unique<COrvCtrlHorizontalFader>();
        COrvCtrlHorizontalFader::Layout faderLayout{};
        faderLayout.x = 130;
        faderLayout.y = 52;
        faderLayout.width = 70;
        faderLayout.height = 8;
        faderLayout.cap = &m_cap;
        faderLayout.travel = 70;
        faderLayout.max = 100;
        faderLayout.initialValue = 30;
        faderLayout.coarseStep = 1;
        faderLayout.fineStep = 1;
        ASSERT_TRUE(fader->Create(&faderLayout, 'chfd', 0));
        Add(std::move(fader));

        auto meter = std::make_unique<COrvCtrlHorizontalVuMeter>();
        COrvCtrlHorizontalVuMeter::Layout meterLayout{};
        meterLayout.x = 130;
        meterLayout.y = 66;
        meterLayout.bar = &m_bar;
        meterLayout.min = -60.0f;
        meterLayout.max = 0.0f;
        meterLayout.release = 20.0f;
        meterLayout.holdTime = 1000;
        ASSERT_TRUE(meter->Create(&meterLayout, 'cvmt', 0));
        // A float value gives the meter something to draw.
        meter->SetFloatValue(0.25f, false);
        Add(std::move(meter));

        auto scroll = std::make_unique<COrvCtrlScrollBar>();
        COrvCtrlScrollBar::Layout scrollLayout{};
        scrollLayout.x = 210;
        scrollLayout.y = 60;
        scrollLayout.width = 80;
        scrollLayout.height = 8;
        scrollLayout.arrows = &m_arrows;
        scrollLayout.max = 100;
        scrollLayout.pageSize = 20;
        scrollLayout.lineStep = 1;
        scrollLayout.pageStep = 20;
        scrollLayout.lineColor = 0xFFFFFFFFu;
        ASSERT_TRUE(scroll->Create(&scrollLayout, 'sbar', 0));
        scroll->SetValue(40, false);
        Add(std::move(scroll));

        auto edit = std::make_unique<COrvCtrlCharEditText>();
        COrvCtrlCharEditText::Layout editLayout{};
        editLayout.x = 300;
        editLayout.y = 60;
        editLayout.glyphs = &glyphs;
        editLayout.rows = 1;
        editLayout.columns = 8;
        editLayout.max = 100;
        editLayout.valueStep = 1;
        editLayout.coarseDragStep = 1.0f;
        editLayout.fineDragStep = 0.1f;
        ASSERT_TRUE(edit->CreateEditable(&editLayout, 'edit', 0));
        // The check at the end expects glyph 'E' in the field's first cell.
        edit->SetData(const_cast<char*>("EDIT"), false);
        Add(std::move(edit));
    }

    // These own the controls. Each one stays in the layer until the end of the test removes it.
    std::vector<std::unique_ptr<COrvControl>> m_controls;
    COrvBmp m_knobStrip, m_ledStrip, m_switchStrip, m_arrows, m_cap, m_bar;
};

TEST_F(AllControlsScreenshotTest, OneLayerHoldsEveryKindOfControl)
{
    COrvBmp glyphs;
    // 128 glyphs of 6 x 8 pixels, shared by the LCD and the edit field. A drawn character reads
    // back as its own code through FrameIndexOf.
    ASSERT_TRUE(MakeIndexedStrip(glyphs, 6, 8, 128));

    auto lcd = std::make_unique<COrvCtrlCharLcd>();
    COrvCtrlCharLcd::Layout lcdLayout{};
    lcdLayout.x = 8;
    lcdLayout.y = 8;
    // 13 cells of 6-pixel glyphs need exactly 78 pixels.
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
    // Sets band 0's gain and coefficients, band 1's frequency, and then selects band 0. The check
    // at the end looks for the selected band's handle.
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

    // An ASSERT inside AddOtherControls returns only from that helper, so a fatal failure there
    // has to stop the test here.
    AddOtherControls(glyphs);
    ASSERT_FALSE(HasFatalFailure());
    // Draws every control into the layer before the bitmap is read.
    for (auto& control : m_controls)
        control->Update(true, false);

    // The result is ignored because the folder may already exist. A folder that cannot be used
    // shows up as a failed write below, with the path printed.
    CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
    const std::string path = std::string(NUVQ_SCREENS_DIR) + "/controls-all-kinds.bmp";
    ASSERT_TRUE(WriteBmp(path, *m_layer.GetContext()->GetBitmap())) << path;
    // Something of each control landed in the picture.
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(8 + 3, 8 + 4)), 'N');
    EXPECT_EQ(PixelOfLayer(95 + 70, 12 + 14), 0xFFFF0000u) << "the selected band's handle";
    EXPECT_EQ(PixelOfLayer(230 + 57, 10 + 20), 0xFFAFEDFCu) << "the selected tap";
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(8 + 10, 52 + 10)), 63) << "the knob's middle frame";
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(64 + 4, 56 + 4)), 1) << "the lit LED";
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(300 + 2, 60 + 4)), 'E') << "the edit text";
    // Removes the controls from the layer before the fixture destroys them.
    for (auto& control : m_controls)
        m_layer.RemoveControl(control.get());
}

}  // namespace
