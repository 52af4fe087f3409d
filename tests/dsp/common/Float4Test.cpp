/*
 * Checks that the four-lane helpers give, lane for lane, the exact bits of their scalar forms, and
 * that Flush equals the two-branch anti-denormal formula held here as TwoBranchFlush. Results are
 * compared through Bits so that signed zeros count, and inputs cover NaN, infinities, denormals,
 * signed zeros and threshold values.
 */
#include "dsp/common/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include <cstdint>
#include <cstring>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"

namespace
{
// The anti-denormal step as the two-branch formula of the frame.
float TwoBranchFlush(float y, float bias) { return y < 0.0f ? (y - bias) + bias : (bias + y) - bias; }

// Raw bit pattern read through memcpy; comparing these tells +0 from -0, which float == does not.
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
    // A stride of 997 through all 2^32 patterns gives about 4.3 million groups, reaching every
    // exponent and both signs.
    for (uint64_t u = 0; u <= 0xFFFFFFFFull; u += 997)
    {
        const uint32_t bits = static_cast<uint32_t>(u);
        float y[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Lanes 1 and 3 flip the sign bit, and lanes 1 to 3 also alter the lowest mantissa
            // bits, so the four lanes hold distinct neighbouring values of mixed sign.
            const uint32_t b = bits ^ (static_cast<uint32_t>(lane) << 31) ^ static_cast<uint32_t>(lane);
            std::memcpy(&y[lane], &b, sizeof b);
        }
        // A NaN in any lane skips the whole group, since NaN results are not compared here.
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
    // Values far below the bias flush to +0 whatever their sign: with bias 0.01, (-1e-12 - 0.01) +
    // 0.01 rounds to -0.01 + 0.01, which is +0.
    for (float y : {0.0f, -0.0f, 1e-12f, -1e-12f, 1e-40f, -1e-40f})
        EXPECT_EQ(Bits(Flush(y, bias)), Bits(0.0f)) << y;
}

TEST(Float4, MaxMinAndClipFollowTheScalarComparisons)
{
    // Lane 3 holds NaN: Max4 and Min4 both return the other operand, 7, and the clip maps NaN to
    // 0.
    const Float4 a = {1.0f, -2.0f, 0.5f, NAN};
    const Float4 b = {0.0f, 3.0f, 0.5f, 7.0f};
    const Float4 mx = Max4(a, b), mn = Min4(a, b), c = ClipUnit4(Float4{-3.0f, 0.25f, 2.0f, NAN});
    const float wantMax[4] = {1.0f, 3.0f, 0.5f, 7.0f};
    const float wantMin[4] = {0.0f, -2.0f, 0.5f, 7.0f};
    const float wantClip[4] = {-1.0f, 0.25f, 1.0f, 0.0f};
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(mx[lane], wantMax[lane]) << lane;
        EXPECT_EQ(mn[lane], wantMin[lane]) << lane;
        EXPECT_EQ(c[lane], wantClip[lane]) << lane;
    }
}

// Every lane guard gives, lane by lane, the bits of its scalar form, over values that matter to
// it: NaN, infinities, the 2^-31 input threshold, denormals, signed zeros and the clip bounds.
TEST(Float4, LaneGuardsGiveTheirScalarFormsBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {NAN, -NAN, inf, -inf, 0.0f, -0.0f, 1e-40f, -1e-40f, 0x1p-31f, -0x1p-31f,
        0x1.fffffep-32f, -0x1.fffffep-32f, 1.0f, -1.0f, 1.0000001f, -1.0000001f, 0.3f, -0.7f, 3e38f, -3e38f, 0.01f,
        -0.01f, 0.0050001f, -0.0049999f};
    const float bias = 0.01f;
    // The bound is i < size, so each value starts a group once and, by the wrap modulo size,
    // appears in every lane.
    for (size_t i = 0; i + 4 <= values.size() + 3; ++i)
    {
        float x[4];
        for (int lane = 0; lane < 4; ++lane)
            x[lane] = values[(i + static_cast<size_t>(lane)) % values.size()];
        const Float4 v = Load4(x);
        const Float4 clip = ClipUnit4(v), sane = SanitizeInput4(v), clamp = Clamp4(v, Splat4(-0.5f), Splat4(2.0f));
        const Float4 flush = Flush4(v, Splat4(bias));
        // FlushNonNegative gets only non-negative inputs, from Abs4 here and fabs in the scalar
        // check.
        const Float4 flushUp = FlushNonNegative4(Abs4(v), Splat4(bias));
        for (int lane = 0; lane < 4; ++lane)
        {
            SCOPED_TRACE(x[lane]);
            EXPECT_EQ(Bits(clip[lane]), Bits(ClipUnit(x[lane])));
            EXPECT_EQ(Bits(sane[lane]), Bits(SanitizeInput(x[lane])));
            EXPECT_EQ(Bits(clamp[lane]), Bits(ClampInFloat(x[lane], -0.5f, 2.0f)));
            if (!std::isnan(x[lane]))
            {
                EXPECT_EQ(Bits(flush[lane]), Bits(Flush(x[lane], bias)));
                EXPECT_EQ(Bits(flushUp[lane]), Bits(FlushNonNegative(std::fabs(x[lane]), bias)));
            }
        }
    }
    // PackPair fills lanes 0 and 1 and leaves lane 2 at zero.
    const Float4 packed = PackPair(0.25f, -3.0f);
    EXPECT_EQ(Lane0(packed), 0.25f);
    EXPECT_EQ(Lane1(packed), -3.0f);
    EXPECT_EQ(packed[2], 0.0f);
    float pair[2] = {};
    StoreLowPair(pair, LoadLowPair(std::vector<float>{5.0f, 6.0f}.data()));
    EXPECT_EQ(pair[0], 5.0f);
    EXPECT_EQ(pair[1], 6.0f);
}
