/*
 * Tests the two-frame LED. A click reports the value with kPressBit set while the button is held
 * and the plain value on release. The value picks a strip frame, clamped to the strip. Properties
 * read and write a copy of the layout, but only at valid indexes. Create refuses layouts without a
 * usable strip or frame count. Every test starts from the strip and layout UseStrip sets up.
 */
#include "toolkit/controls/COrvCtrlLed.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
class LedTest : public StripControlTest<COrvCtrlLed>
{
protected:
    // Width and height are 0 in the layout, so the 9 x 9 size comes from the strip.
    void SetUp() override { UseStrip(9, 9, 2, {20, 30, 0, 0, &m_strip, nullptr, 0, 0, 77, 2}, 24, 34); }
};

TEST_F(LedTest, ClickReportsThePressBitWhileDownAndThePlainValueOnceOnRelease)
{
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'led ', 3));
    for (int32_t value : {0, 1})
    {
        m_control.SetValue(value, true);
        m_listener.events.clear();
        EXPECT_TRUE(m_control.OnLButtonDown(g_pOrvMouse, 4, 4, 0));
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &m_control);
        // The press reports the current value with kPressBit or-ed in, after the begin.
        EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", value | kPressBit}}));
        m_listener.events.clear();
        EXPECT_TRUE(m_control.OnLButtonUp(g_pOrvMouse, 4, 4, 0));
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
        // The release ends the press through the capture loss it causes: value and end once.
        EXPECT_EQ(m_listener.events, (Events{{"value", value}, {"end", 0}}));
    }
}

TEST_F(LedTest, ShowsItsValueAsTheFrameClampedToTheStrip)
{
    ASSERT_TRUE(m_control.Create(&m_layout, 'led ', 0));
    EXPECT_EQ(OrvRectWidth(m_control.GetRect()), 9);
    EXPECT_EQ(OrvRectHeight(m_control.GetRect()), 9);
    Place(m_control);
    // 7 lies past the two frames and shows as frame 1; -5 shows as frame 0.
    ExpectValuesShown({{1, 1, 1}, {0, 0, 0}, {7, 1, 1}, {-5, 0, 0}});
}

TEST_F(LedTest, PropertiesReadAndWriteTheLayoutCopyOnlyInsideTheirIndexes)
{
    ASSERT_TRUE(m_control.Create(&m_layout, 'led ', 0));
    const int32_t expected[COrvCtrlLed::kPropertyCount] = {20, 30, 9, 9, 0, 0, 0, 0, 77, 2};
    for (int32_t i = 0; i < COrvCtrlLed::kPropertyCount; ++i)
        EXPECT_EQ(m_control.GetProperty(i), expected[i]) << i;
    // Reads outside 0..9 give 0, and writes there change nothing.
    for (int32_t outside : {-1, 10, INT32_MIN, INT32_MAX})
    {
        EXPECT_EQ(m_control.GetProperty(outside), 0) << outside;
        m_control.SetProperty(outside, 123, nullptr);
    }
    for (int32_t i = 0; i < COrvCtrlLed::kPropertyCount; ++i)
        EXPECT_EQ(m_control.GetProperty(i), expected[i]) << i;
    // Property 8 takes -4 as given, and property 9 writes the layout's frame count.
    m_control.SetProperty(8, -4, nullptr);
    m_control.SetProperty(9, 5, nullptr);
    EXPECT_EQ(m_control.GetProperty(8), -4);
    EXPECT_EQ(m_control.GetLayout().frameCount, 5);
    // The range and the rectangle stay as created.
    EXPECT_EQ(m_control.GetMax(), 1);
    m_control.SetProperty(0, 100, nullptr);
    EXPECT_EQ(m_control.GetRect().left, 20);
}

TEST_F(LedTest, AMissingStripDrawsNothing)
{
    COrvBmp background;
    ASSERT_TRUE(background.Create(kLayerWidth, kLayerHeight));
    FillBitmap(background, FrameColor(40));
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'led '));
    // With property 4 cleared and a background given through property 5, only the background's
    // colour shows.
    m_control.SetProperty(4, 0, nullptr);
    m_control.SetProperty(5, 0, &background);
    m_control.SetDirty(true);
    EXPECT_EQ(FrameShown(), 40);
    m_control.SetProperty(5, 0, nullptr);
    m_control.SetDirty(true);
    m_control.Update(false, false);
    // With the background gone too, nothing is drawn and the layer pixel stays 0.
    EXPECT_EQ(PixelOfLayer(24, 34), 0u);
}

TEST_F(LedTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const StripCase cases[] = {{"no strip", nullptr, 2}, {"empty strip", &empty, 2}, {"no frames", &m_strip, 0},
        {"negative frames", &m_strip, -2}, {"more frames than rows", &m_strip, 19}};
    ExpectBadLayoutsRefused(m_control, 'led ', m_layout, cases,
        [](COrvCtrlLed::Layout& l, const StripCase& c)
        {
            // Each case replaces the strip and frame count of an otherwise good layout.
            l.strip = c.strip;
            l.frameCount = c.count;
        });
}
}  // namespace
