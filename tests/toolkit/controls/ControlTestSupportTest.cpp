/*
 * Checks that indexed-strip pixels give back their frame index, across the 255/256 byte boundary,
 * and that zero gives -1.
 */
#include "tests/toolkit/controls/ControlTestSupport.h"
namespace
{
TEST_F(ControlTest, IndexedStripsNameTheirFrames)
{
    COrvBmp strip;
    ASSERT_TRUE(MakeIndexedStrip(strip, 4, 3, 300));
    for (int i : {0, 1, 255, 256, 299})
        EXPECT_EQ(FrameIndexOf(PixelAt(strip, 2, i * 3 + 1)), i);
    EXPECT_EQ(FrameIndexOf(0u), -1);
}
}  // namespace
