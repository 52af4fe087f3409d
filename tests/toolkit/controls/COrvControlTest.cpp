#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{

// The rows of the layer, between first and last, that hold any drawn pixel.
std::vector<int> InkedRows(COrvBmp& bitmap, int first, int last)
{
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (PixelAt(bitmap, x, y) != 0)
            {
                rows.push_back(y);
                break;
            }
    return rows;
}

// A focus frame of three rings round a 20 x 10 control at (20, 20): with the flat-bottom flag its
// rings and its focus rectangle stop at the control's bottom edge; the top is framed either way.
TEST_F(ControlTest, AFlatBottomFocusFrameDoesNotReachBelowTheControl)
{
    COrvControl control;
    ASSERT_TRUE(control.CreateBase(OrvRect{20, 20, 40, 30}, 'ctrl', 0));
    Place(control);
    control.SetFocusFrameWidth(3);
    control.m_nFocusColor = 0xFFFF0000u;
    for (bool flat : {false, true})
    {
        control.SetFlatBottomFocus(flat);
        EXPECT_EQ(control.GetFocusRect().top, 17) << flat;
        EXPECT_EQ(control.GetFocusRect().bottom, flat ? 30 : 33) << flat;
        m_layer.GetContext()->ClearRect(0, 0, kLayerWidth, kLayerHeight);
        control.DrawFocusFrame(m_layer.GetContext());
        COrvBmp& shot = *m_layer.GetContext()->GetBitmap();
        EXPECT_EQ(InkedRows(shot, 17, 19), (std::vector<int>{17, 18, 19})) << flat;
        const std::vector<int> below = flat ? std::vector<int>{} : std::vector<int>{30, 31, 32};
        EXPECT_EQ(InkedRows(shot, 30, 40), below) << flat;
    }
}

}  // namespace
