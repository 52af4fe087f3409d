/*
 * Checks the horizontal meter against a 78 x 6 bar in which every column has its own colour, so
 * one layer pixel tells which bar column was drawn there. Amplitudes become clamped decibels. A
 * new level can only raise the bar, and 16 ms ticks lower it at the layout's rate. A peak mark
 * holds for the hold time and then drops to the minimum. The tests also cover the edit bracket a
 * press opens and the layouts Create refuses. Update has to run before any pixel is read.
 */
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"

#include <cmath>
#include <limits>

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
const int kLeft = 30;
const int kTop = 40;
const int kWidth = 78;

// The panels' meters: -40..0 dB, amplitudes in, 60 dB per second down, peaks held 3 s; a bar
// whose column x shows FrameColor(x), so one pixel tells which column was drawn where.
class VuMeterTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(m_bar.Create(kWidth, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < kWidth; ++x)
                SetPixelAt(m_bar, x, y, FrameColor(x));
        m_layout = COrvCtrlHorizontalVuMeter::Layout{
            kLeft, kTop, 0, 0, &m_bar, nullptr, 0, 0, 0, -40.0f, 0.0f, 0.0f, 60.0f, 3000};
        ASSERT_TRUE(m_meter.Create(&m_layout, 'vu  ', 0));
    }
    // The bar column drawn at column x, -1 for none.
    int ColumnShown(int x)
    {
        m_meter.Update(false, false);
        // Row 3 is mid-height of the 6-row bar. Update runs first so that the layer matches the
        // meter's current level.
        return FrameIndexOf(PixelOfLayer(kLeft + x, kTop + 3));
    }
    void Tick(int count)
    {
        for (int i = 0; i < count; ++i)
            m_meter.OnTick(16);
    }
    COrvBmp m_bar;
    COrvCtrlHorizontalVuMeter::Layout m_layout{};
    COrvCtrlHorizontalVuMeter m_meter;
};

TEST_F(VuMeterTest, AmplitudesShowAsClampedDecibels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The meter takes 20 log10 of the magnitude and clamps it to -40..0: 0.1 and -0.1 give -20 dB,
    // 0.01 gives -40, and 2.0 gives about +6, which clamps to 0. NaN reads as the minimum and
    // infinity as the maximum. On a fresh meter the peak follows the same value.
    const struct
    {
        float amplitude;
        float shown;
    } cases[] = {{1.0f, 0.0f}, {0.1f, -20.0f}, {-0.1f, -20.0f}, {0.01f, -40.0f}, {0.001f, -40.0f}, {0.0f, -40.0f},
        {2.0f, 0.0f}, {nan, -40.0f}, {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases)
    {
        COrvCtrlHorizontalVuMeter meter;
        ASSERT_TRUE(meter.Create(&m_layout, 'vu  ', 0));
        meter.SetFloatValue(c.amplitude, true);
        EXPECT_NEAR(meter.GetFloatValue(), c.shown, 1e-4) << c.amplitude;
        EXPECT_NEAR(meter.GetPeak(), c.shown, 1e-4) << c.amplitude;
    }
    // With inDb set, the value is taken as decibels already and stored unchanged.
    COrvCtrlHorizontalVuMeter::Layout inDb = m_layout;
    inDb.inDb = 1.0f;
    COrvCtrlHorizontalVuMeter meter;
    ASSERT_TRUE(meter.Create(&inDb, 'vu  ', 0));
    meter.SetFloatValue(-12.5f, true);
    EXPECT_EQ(meter.GetFloatValue(), -12.5f);
}

TEST_F(VuMeterTest, ANewLevelOnlyRaisesTheBarTheTicksLowerIt)
{
    // The 0.01 and 0.0 that follow are lower, so the level stays at the -20 dB of the first call.
    m_meter.SetFloatValue(0.1f, true);
    m_meter.SetFloatValue(0.01f, true);
    m_meter.SetFloatValue(0.0f, true);
    EXPECT_NEAR(m_meter.GetFloatValue(), -20.0f, 1e-4);
    // 60 dB per second: 0.96 dB a 16 ms tick.
    const struct
    {
        int ticks;
        float value;
    } falls[] = {{1, -20.96f}, {10, -30.56f}, {10, -40.0f}, {5, -40.0f}};
    // Ticks add up. After 11 ticks the level is -20 - 11 x 0.96 = -30.56. The next 10 would pass
    // -40 and clamp there, and further ticks keep it at the minimum.
    for (const auto& f : falls)
    {
        Tick(f.ticks);
        EXPECT_NEAR(m_meter.GetFloatValue(), f.value, 1e-3) << f.ticks;
    }
}

TEST_F(VuMeterTest, ThePeakMarkStaysForTheHoldTimeThenGoes)
{
    Place(m_meter);
    EXPECT_EQ(ColumnShown(0), -1) << "at the minimum the bar is 0 wide";
    m_meter.SetFloatValue(1.0f, true);
    EXPECT_EQ(ColumnShown(0), 0);
    EXPECT_EQ(ColumnShown(77), 77);
    EXPECT_EQ(m_meter.GetHoldCountdown(), 3000);
    // 21 ticks bring the bar to -20.16 dB: 38 columns lit, the peak column still marked.
    Tick(21);
    // At -20.16 dB the bar covers (40 - 20.16) / 40 = 0.496 of 78 columns, which is 38.7. So
    // columns 0..37 are lit and 38 is not, while column 77 is the held 0 dB peak.
    const struct
    {
        int column;
        int shown;
    } marked[] = {{0, 0}, {37, 37}, {38, -1}, {76, -1}, {77, 77}};
    for (const auto& m : marked)
        EXPECT_EQ(ColumnShown(m.column), m.shown) << m.column;
    // 187 ticks are 2992 ms: held; the 188th ends the hold.
    Tick(187 - 21);
    // 3000 - 187 x 16 leaves 8 ms. The next tick takes the countdown to 0 rather than below, and
    // the peak drops to the minimum.
    EXPECT_EQ(m_meter.GetHoldCountdown(), 8);
    EXPECT_EQ(m_meter.GetPeak(), 0.0f);
    EXPECT_EQ(ColumnShown(77), 77);
    Tick(1);
    EXPECT_EQ(m_meter.GetHoldCountdown(), 0);
    EXPECT_EQ(m_meter.GetPeak(), -40.0f);
    EXPECT_EQ(ColumnShown(77), -1);
    EXPECT_EQ(ColumnShown(0), -1);
}

TEST_F(VuMeterTest, APressOnlyBracketsAnEdit)
{
    Place(m_meter);
    // The press takes the mouse capture and opens an edit. The release gives the capture back and
    // closes the edit, with no value reported in between.
    EXPECT_TRUE(m_meter.OnLButtonDown(g_pOrvMouse, 3, 3, 0));
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &m_meter);
    EXPECT_TRUE(m_meter.OnLButtonUp(g_pOrvMouse, 3, 3, 0));
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"end", 0}}));
}

TEST_F(VuMeterTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        COrvBmp* bar;
        float min, max;
        int32_t width;
    } cases[] = {{"no bar", nullptr, -40, 0, 0}, {"empty bar", &empty, -40, 0, 0}, {"empty range", &m_bar, 0, 0, 0},
        {"reversed range", &m_bar, 0, -40, 0}, {"NaN min", &m_bar, nan, 0, 0}, {"NaN max", &m_bar, -40, nan, 0},
        {"infinite min", &m_bar, -std::numeric_limits<float>::infinity(), 0, 0},
        {"negative width", &m_bar, -40, 0, -1}};
    COrvCtrlHorizontalVuMeter meter;
    // The lambda writes each case's bar, range and width into the layout handed to the helper.
    ExpectBadLayoutsRefused(meter, 'vu  ', m_layout, cases,
        [](auto& l, const auto& c)
        {
            l.bar = c.bar;
            l.min = c.min;
            l.max = c.max;
            l.width = c.width;
        });
}
}  // namespace
