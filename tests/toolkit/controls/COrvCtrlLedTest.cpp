#include "toolkit/controls/COrvCtrlLed.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace {
using Events = std::vector<RecordingListener::Event>;
const int32_t kPressed = INT32_MIN;

class LedTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, 9, 9, 2));
        m_layout = COrvCtrlLed::Layout{20, 30, 0, 0, &m_strip, nullptr, 0, 0, 77, 2};
    }
    int FrameShown()
    {
        m_led.Update(false, false);
        return FrameIndexOf(PixelOfLayer(24, 34));
    }
    COrvBmp m_strip;
    COrvCtrlLed::Layout m_layout{};
    COrvCtrlLed m_led;
};

TEST_F(LedTest, ClickReportsThePressBitWhileDownAndThePlainValueOnceOnRelease)
{
    ASSERT_TRUE(m_led.Create(&m_layout, 'led ', 3));
    Place(m_led);
    for (int32_t value : {0, 1}) {
        m_led.SetValue(value, true);
        m_listener.events.clear();
        EXPECT_TRUE(m_led.OnLButtonDown(g_pOrvMouse, 4, 4, 0));
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &m_led);
        EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", value | kPressed}}));
        m_listener.events.clear();
        EXPECT_TRUE(m_led.OnLButtonUp(g_pOrvMouse, 4, 4, 0));
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
        // The release ends the press through the capture loss it causes: value and end once.
        EXPECT_EQ(m_listener.events, (Events{{"value", value}, {"end", 0}}));
    }
}

TEST_F(LedTest, ShowsItsValueAsTheFrameClampedToTheStrip)
{
    ASSERT_TRUE(m_led.Create(&m_layout, 'led ', 0));
    EXPECT_EQ(OrvRectWidth(m_led.GetRect()), 9);
    EXPECT_EQ(OrvRectHeight(m_led.GetRect()), 9);
    Place(m_led);
    const struct { int32_t set; int32_t value; int frame; } cases[] = {{1, 1, 1}, {0, 0, 0}, {7, 1, 1}, {-5, 0, 0}};
    for (const auto& c : cases) {
        m_led.SetValue(c.set, true);
        EXPECT_EQ(m_led.GetValue(), c.value) << c.set;
        EXPECT_EQ(FrameShown(), c.frame) << c.set;
    }
}

TEST_F(LedTest, PropertiesReadAndWriteTheLayoutCopyOnlyInsideTheirIndexes)
{
    ASSERT_TRUE(m_led.Create(&m_layout, 'led ', 0));
    const int32_t expected[COrvCtrlLed::kPropertyCount] = {20, 30, 9, 9, 0, 0, 0, 0, 77, 2};
    for (int32_t i = 0; i < COrvCtrlLed::kPropertyCount; ++i)
        EXPECT_EQ(m_led.GetProperty(i), expected[i]) << i;
    for (int32_t outside : {-1, 10, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(m_led.GetProperty(outside), 0) << outside;
        m_led.SetProperty(outside, 123, nullptr);
    }
    for (int32_t i = 0; i < COrvCtrlLed::kPropertyCount; ++i)
        EXPECT_EQ(m_led.GetProperty(i), expected[i]) << i;
    m_led.SetProperty(8, -4, nullptr);
    m_led.SetProperty(9, 5, nullptr);
    EXPECT_EQ(m_led.GetProperty(8), -4);
    EXPECT_EQ(m_led.GetLayout().frameCount, 5);
    // The range and the rectangle stay as created.
    EXPECT_EQ(m_led.GetMax(), 1);
    m_led.SetProperty(0, 100, nullptr);
    EXPECT_EQ(m_led.GetRect().left, 20);
}

TEST_F(LedTest, AMissingStripDrawsNothing)
{
    COrvBmp background;
    ASSERT_TRUE(background.Create(kLayerWidth, kLayerHeight));
    FillBitmap(background, FrameColor(40));
    ASSERT_TRUE(m_led.Create(&m_layout, 'led ', 0));
    Place(m_led);
    m_led.SetProperty(4, 0, nullptr);
    m_led.SetProperty(5, 0, &background);
    m_led.SetDirty(true);
    EXPECT_EQ(FrameShown(), 40);
    m_led.SetProperty(5, 0, nullptr);
    m_led.SetDirty(true);
    m_led.Update(false, false);
    EXPECT_EQ(PixelOfLayer(24, 34), 0u);
}

TEST_F(LedTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const struct { const char* what; COrvBmp* strip; int32_t frames; } cases[] = {
        {"no strip", nullptr, 2}, {"empty strip", &empty, 2}, {"no frames", &m_strip, 0},
        {"negative frames", &m_strip, -2}, {"more frames than rows", &m_strip, 19}};
    EXPECT_FALSE(m_led.Create(nullptr, 'led ', 0));
    for (const auto& c : cases) {
        COrvCtrlLed::Layout layout = m_layout;
        layout.strip = c.strip;
        layout.frameCount = c.frames;
        EXPECT_FALSE(m_led.Create(&layout, 'led ', 0)) << c.what;
        EXPECT_FALSE(m_led.IsCreated()) << c.what;
    }
}
}  // namespace
