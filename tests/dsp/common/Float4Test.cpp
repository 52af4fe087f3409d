#include "dsp/common/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/common/DspBlocks.h"

namespace
{
// The anti-denormal step as the two-branch formula of the frame.
float TwoBranchFlush(float y, float bias) { return y < 0.0f ? (y - bias) + bias : (bias + y) - bias; }

uint32_t Bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
}  // namespace

// The branch-free Flush and its four-lane form give the two-branch result bit for bit, the sign
// of zero included, over a sweep of every exponent and sign.
TEST(Float4, FlushMatchesTheTwoBranchFormulaBitForBit)
{
    const float bias = 0.01f;
    for (uint64_t u = 0; u <= 0xFFFFFFFFull; u += 997)
    {
        const uint32_t bits = static_cast<uint32_t>(u);
        float y[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const uint32_t b = bits ^ (static_cast<uint32_t>(lane) << 31) ^ static_cast<uint32_t>(lane);
            std::memcpy(&y[lane], &b, sizeof b);
        }
        if (std::isnan(y[0]) || std::isnan(y[1]) || std::isnan(y[2]) || std::isnan(y[3]))
            continue;
        const Float4 v = Flush4(Load4(y), Splat4(bias));
        for (int lane = 0; lane < 4; ++lane)
        {
            const uint32_t want = Bits(TwoBranchFlush(y[lane], bias));
            ASSERT_EQ(Bits(Flush(y[lane], bias)), want) << y[lane];
            ASSERT_EQ(Bits(v[lane]), want) << y[lane];
        }
    }
    for (float y : {0.0f, -0.0f, 1e-12f, -1e-12f, 1e-40f, -1e-40f})
        EXPECT_EQ(Bits(Flush(y, bias)), Bits(0.0f)) << y;
}

TEST(Float4, MaxMinAndClipFollowTheScalarComparisons)
{
    const Float4 a = {1.0f, -2.0f, 0.5f, NAN};
    const Float4 b = {0.0f, 3.0f, 0.5f, 7.0f};
    const Float4 mx = Max4(a, b), mn = Min4(a, b), c = ClipUnit4(Float4{-3.0f, 0.25f, 2.0f, NAN});
    const float wantMax[4] = {1.0f, 3.0f, 0.5f, 7.0f};
    const float wantMin[4] = {0.0f, -2.0f, 0.5f, 7.0f};
    const float wantClip[4] = {-1.0f, 0.25f, 1.0f, -1.0f};
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(mx[lane], wantMax[lane]) << lane;
        EXPECT_EQ(mn[lane], wantMin[lane]) << lane;
        EXPECT_EQ(c[lane], wantClip[lane]) << lane;
    }
}
