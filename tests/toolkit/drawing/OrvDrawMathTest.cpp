/*
 * Checks the pixel and geometry helpers of OrvDrawMath against exact numbers. Covered are the
 * alpha blend of packed 32-bit pixels with and without an extra opacity, the row versions of those
 * blends, the clipping of integer copy areas and float clear rectangles, and the turning of pie
 * angles into a box and degrees. Most tests are tables whose rows run through one function, with
 * the row's text in the failure message. Random tests use fixed seeds, so every run sees the same
 * inputs. The clip functions rewrite the area in place and return whether anything is left, which
 * ClipRow and ExpectArea check.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "toolkit/drawing/OrvDrawMath.h"
#include "base/OrvPi.h"

namespace
{

// Rows holding this value go to OrvBlendPixel, all others to OrvBlendPixelOpacity; no real opacity
// row uses it.
const float kNoOpacity = -99.0f;  // marks a row of the plain blend
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct BlendRow
{
    const char* what;
    uint32_t source;
    uint32_t dest;
    float opacity;
    uint32_t expected;
};

// Expected values are exact, so any change to rounding shows here. Opacity 0, negative opacity and
// NaN all expect 0xFF818181, the same as transparent white over grey in the plain blend. Opacity 1
// expects 0xFF405C78, the same as the plain partial-onto-partial row.
TEST(OrvDrawMath, BlendAndOpacityBlendGiveTheExactNumbers)
{
    const BlendRow rows[] = {
        {"transparent black onto transparent black: alpha 1", 0x00000000u, 0x00000000u, kNoOpacity, 0x01000000u},
        {"transparent black onto opaque grey: unchanged", 0x00000000u, 0xFF808080u, kNoOpacity, 0xFF808080u},
        {"transparent white onto opaque grey: one step up", 0x00FFFFFFu, 0xFF808080u, kNoOpacity, 0xFF818181u},
        {"opaque source replaces", 0xFF123456u, 0x80ABCDEFu, kNoOpacity, 0xFF123456u},
        {"half red onto opaque black", 0x80FF0000u, 0xFF000000u, kNoOpacity, 0xFF810000u},
        {"half white onto transparent black", 0x80FFFFFFu, 0x00000000u, kNoOpacity, 0x81818181u},
        {"partial onto partial", 0xC0204060u, 0x40A0B0C0u, kNoOpacity, 0xFF405C78u},
        {"opacity 0: source alpha 0 before widening", 0xFFFFFFFFu, 0xFF808080u, 0.0f, 0xFF818181u},
        {"opacity 0.5: trunc(127.5) = 127", 0xFFFFFFFFu, 0xFF000000u, 0.5f, 0xFF808080u},
        {"opacity 0.55: trunc(140.25) = 140", 0xFFFFFFFFu, 0xFF000000u, 0.55f, 0xFF8D8D8Du},
        {"opacity 0.5 of half red: trunc(64) = 64", 0x80FF0000u, 0xFF000000u, 0.5f, 0xFF410000u},
        {"opacity 0.55 partial onto partial", 0xC0204060u, 0x40A0B0C0u, 0.55f, 0xAA6B8299u},
        {"opacity 1 is the plain blend", 0xC0204060u, 0x40A0B0C0u, 1.0f, 0xFF405C78u},
        {"opacity above 1 is clamped to 1", 0xFF123456u, 0xFF000000u, 7.5f, 0xFF123456u},
        {"negative opacity is clamped to 0", 0xFFFFFFFFu, 0xFF808080u, -0.5f, 0xFF818181u},
        {"NaN opacity reads as 0", 0xFFFFFFFFu, 0xFF808080u, kNaN, 0xFF818181u},
    };
    for (const BlendRow& row : rows)
    {
        // NaN compares unequal to kNoOpacity, so the NaN row is sent to the opacity blend as
        // intended.
        const uint32_t got = row.opacity == kNoOpacity ? OrvBlendPixel(row.source, row.dest)
                                                       : OrvBlendPixelOpacity(row.source, row.dest, row.opacity);
        // The result is printed in hex so a failing pixel reads channel by channel.
        EXPECT_EQ(got, row.expected) << row.what << std::hex << ": got 0x" << got;
    }
}

// The first loop asserts that a source of alpha 255 is returned unchanged over any destination.
// The second asserts that a fully transparent source raises the destination alpha by one and moves
// no colour channel by more than one.
TEST(OrvDrawMath, OpaqueReplacesAndTransparentMovesEachChannelByAtMostOneStep)
{
    std::mt19937 random(17);
    for (int i = 0; i < 20000; ++i)
    {
        // Only the low 24 bits are random; alpha is forced to 255.
        const uint32_t source = random() | 0xFF000000u;
        const uint32_t dest = random();
        ASSERT_EQ(OrvBlendPixel(source, dest), source) << std::hex << source << " over " << dest;
    }
    // Steps of 15 give 0, 15, ..., 255, so both ends of the alpha range are hit exactly.
    for (uint32_t destAlpha = 0; destAlpha < 256; destAlpha += 15)
    {
        for (uint32_t c = 0; c < 256; ++c)
        {
            const uint32_t dest = destAlpha << 24 | c << 16 | c << 8 | c;
            for (uint32_t source : {0x00000000u, 0x00FFFFFFu})
            {
                const uint32_t got = OrvBlendPixel(source, dest);
                // An opaque destination cannot rise, so 255 is expected to stay 255.
                const uint32_t alpha = destAlpha == 255 ? 255 : destAlpha + 1;
                ASSERT_EQ(got >> 24, alpha) << "alpha rises by one, saturating";
                for (int shift : {0, 8, 16})
                    ASSERT_LE(std::abs(int((got >> shift) & 0xFF) - int(c)), 1)
                        << std::hex << source << " over " << dest;
            }
        }
    }
}

// The row blends must match the pixel blends bit for bit. This holds for lengths 0 through 19,
// covering an empty row and every remainder modulo four. It also holds for opacities that are in
// range, out of range or NaN, plus 40 random ones in [-0.25, 1.25).
TEST(OrvDrawMath, FourPixelRowsEqualThePixelByPixelBlend)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
    std::vector<float> opacities = {0.0f, 0.5f, 0.55f, 1.0f, -1.0f, 3.0f, kNaN};
    for (int i = 0; i < 40; ++i)
        opacities.push_back(unit(random));
    for (float opacity : opacities)
    {
        for (int count = 0; count <= 19; ++count)
        {
            // One extra pixel past the row length serves as a sentinel. It also keeps data()
            // pointing at storage when count is 0.
            std::vector<uint32_t> source(count + 1), dest(count + 1);
            for (int k = 0; k <= count; ++k)
            {
                source[k] = random();
                dest[k] = random();
            }
            // Pixels of alpha 0 and 255 take the ends of the arithmetic.
            if (count > 2)
            {
                // For rows of three or more pixels, pixel 0 is made fully transparent and pixel 1
                // fully opaque.
                source[0] &= 0x00FFFFFFu;
                source[1] |= 0xFF000000u;
            }
            std::vector<uint32_t> rowDest = dest, plainDest = dest;
            // Both row functions work on copies of the same destination, so each is compared with
            // the pixel function applied to the untouched dest.
            OrvBlendRowOpacity(source.data(), rowDest.data(), count, opacity);
            OrvBlendRow(source.data(), plainDest.data(), count);
            for (int k = 0; k < count; ++k)
            {
                ASSERT_EQ(rowDest[k], OrvBlendPixelOpacity(source[k], dest[k], opacity))
                    << "opacity " << opacity << ", count " << count << ", pixel " << k;
                ASSERT_EQ(plainDest[k], OrvBlendPixel(source[k], dest[k]));
            }
            ASSERT_EQ(rowDest[count], dest[count]) << "nothing past the row is written";
            ASSERT_EQ(plainDest[count], dest[count]);
        }
    }
}

// in is the requested area, kept the expected return value, and out the expected area after
// clipping; out is only read when kept is true.
struct ClipRow
{
    const char* what;
    // x, y, w, h name the destination corner and size, and sx, sy the source corner.
    OrvCopyArea in;
    bool kept;
    OrvCopyArea out;
};

void ExpectArea(const OrvCopyArea& got, const OrvCopyArea& want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.w, want.w) << what;
    EXPECT_EQ(got.h, want.h) << what;
    EXPECT_EQ(got.sx, want.sx) << what;
    EXPECT_EQ(got.sy, want.sy) << what;
}

// Clipping one corner moves the other by the same amount. For example, {-2,0,5,5,0,0} loses 2
// columns, so x becomes 0, sx becomes 2 and w becomes 3. The INT_MIN and INT_MAX rows must be
// rejected even though corner plus size or the shifted source corner leaves the int range.
TEST(OrvDrawMath, SoftwareCopiesKeepOnlyWhatLiesInsideBothBitmaps)
{
    // Destination 10 x 10, source 8 x 6.
    const ClipRow rows[] = {
        {"inside both", {2, 3, 4, 2, 1, 1}, true, {2, 3, 4, 2, 1, 1}},
        {"negative x moves the source", {-2, 0, 5, 5, 0, 0}, true, {0, 0, 3, 5, 2, 0}},
        {"negative y moves the source", {0, -4, 5, 5, 0, 0}, true, {0, 0, 5, 1, 0, 4}},
        {"negative source corner moves the destination", {0, 0, 5, 5, -2, -1}, true, {2, 1, 3, 4, 0, 0}},
        {"past the destination's right and bottom", {8, 7, 5, 5, 0, 0}, true, {8, 7, 2, 3, 0, 0}},
        {"past the source's right and bottom", {0, 0, 10, 10, 6, 4}, true, {0, 0, 2, 2, 6, 4}},
        {"huge size: both bitmaps bound it", {0, 0, INT_MAX, INT_MAX, 0, 0}, true, {0, 0, 8, 6, 0, 0}},
        {"fully right of the destination", {10, 0, 5, 5, 0, 0}, false, {}},
        {"fully left of the destination", {-5, 0, 5, 5, 0, 0}, false, {}},
        {"fully outside the source", {0, 0, 5, 5, 8, 0}, false, {}},
        {"zero width", {1, 1, 0, 5, 0, 0}, false, {}},
        {"negative height", {1, 1, 5, -3, 0, 0}, false, {}},
        {"INT_MIN corner with INT_MAX size", {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0}, false, {}},
        {"INT_MIN source corner", {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN}, false, {}},
        {"INT_MAX corner", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0}, false, {}},
        {"INT_MAX source after a negative x", {-5, 0, 8, 1, INT_MAX, 0}, false, {}},
        {"INT_MIN source with a large destination corner", {INT_MAX, 0, 8, 1, INT_MIN, 0}, false, {}},
    };
    for (const ClipRow& row : rows)
    {
        OrvCopyArea area = row.in;
        // The arguments after the area are the destination width and height, then the source width
        // and height.
        ASSERT_EQ(OrvClipCopy(area, 10, 10, 8, 6), row.kept) << row.what;
        if (row.kept)
            ExpectArea(area, row.out, row.what);
    }
}

// Float rectangles are truncated toward zero and then cut to a 20 x 20 bitmap. For example,
// (-3,-3,10,10) has a right edge of 7, so 7 x 7 at the origin remains. A NaN corner counts as 0,
// but a NaN or sub-one size leaves nothing.
TEST(OrvDrawMath, ClearTruncatesAndKeepsOnlyWhatLiesInsideTheBitmap)
{
    struct ClearRow
    {
        const char* what;
        float x, y, w, h;
        bool kept;
        OrvCopyArea out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Bitmap 20 x 20.
    const ClearRow rows[] = {
        {"Erase(-3, -3, 10, 10) clears 7 x 7 at the origin", -3, -3, 10, 10, true, {0, 0, 7, 7, 0, 0}},
        {"truncation toward zero", 5.9f, 2.2f, 3.7f, 1.9f, true, {5, 2, 3, 1, 0, 0}},
        {"past the right and bottom", 18, 17, 5, 5, true, {18, 17, 2, 3, 0, 0}},
        {"whole bitmap from a huge size", 0, 0, 1e30f, inf, true, {0, 0, 20, 20, 0, 0}},
        {"NaN corner reads as 0", kNaN, kNaN, 4, 4, true, {0, 0, 4, 4, 0, 0}},
        {"fully right", 25, 0, 5, 5, false, {}},
        {"fully above", 0, -8, 5, 5, false, {}},
        {"negative width: the count that crashed", 2, 2, -5, 5, false, {}},
        {"width below one truncates to nothing", 2, 2, 0.9f, 5, false, {}},
        {"NaN height", 0, 0, 5, kNaN, false, {}},
        {"huge negative corner with huge size", -1e30f, -1e30f, 1e30f, 1e30f, false, {}},
        {"negative infinity corner", -inf, 0, inf, 5, false, {}},
    };
    for (const ClearRow& row : rows)
    {
        // The area starts zeroed, and every kept row expects the source corner to stay 0.
        OrvCopyArea area{};
        ASSERT_EQ(OrvClipClear(row.x, row.y, row.w, row.h, 20, 20, area), row.kept) << row.what;
        if (row.kept)
            ExpectArea(area, row.out, row.what);
    }
}

// Unlike software copies, a negative source corner is kept here. For example, {-10,-2,30,10,0,0}
// cut to the box becomes {0,0,20,8,10,2}, and a source starting at 30 of width 40 limits w to 10.
// A source corner of INT_MIN is pulled to minus the area's width and height: -20, -10.
TEST(OrvDrawMath, WindowCopiesAreCutToTheClipBoxAndTheSourcesFarEdges)
{
    const OrvRect box{0, 0, 100, 50};
    // Source 40 x 30.
    const ClipRow rows[] = {
        {"inside", {10, 5, 20, 10, 0, 0}, true, {10, 5, 20, 10, 0, 0}},
        {"a source corner left of the bitmap stays: its pixels are black", {10, 5, 20, 10, -5, -3}, true,
            {10, 5, 20, 10, -5, -3}},
        {"a region wholly left of the bitmap starts one width before it", {0, 0, 20, 10, INT_MIN, INT_MIN}, true,
            {0, 0, 20, 10, -20, -10}},
        {"left of the clip box moves the source", {-10, -2, 30, 10, 0, 0}, true, {0, 0, 20, 8, 10, 2}},
        {"past the source's right", {0, 0, 100, 10, 30, 0}, true, {0, 0, 10, 10, 30, 0}},
        {"past the clip box's right and bottom", {90, 45, 40, 40, 0, 0}, true, {90, 45, 10, 5, 0, 0}},
        {"huge size", {0, 0, INT_MAX, INT_MAX, 0, 0}, true, {0, 0, 40, 30, 0, 0}},
        {"INT_MIN corner with INT_MAX size", {INT_MIN, 0, INT_MAX, 10, 0, 0}, false, {}},
        {"outside the clip box", {100, 0, 10, 10, 0, 0}, false, {}},
        {"source start past its width", {0, 0, 10, 10, 40, 0}, false, {}},
        {"empty", {0, 0, 0, 10, 0, 0}, false, {}},
        {"negative", {0, 0, 10, -10, 0, 0}, false, {}},
    };
    for (const ClipRow& row : rows)
    {
        OrvCopyArea area = row.in;
        ASSERT_EQ(OrvClipWindowCopy(area, box, 40, 30), row.kept) << row.what;
        if (row.kept)
            ExpectArea(area, row.out, row.what);
    }
}

// By these rows, OrvPieFromAngle gives start = 360 minus the angle in degrees, wrapped into [0,
// 360). An angle of pi/2 gives 270 and -pi/2 gives 450, which wraps to 90. Its last argument
// becomes the sweep in degrees, so 1 radian gives 57.2957764. Its box is centre minus radius minus
// 0.5 with side 2r+1, while OrvPieFromStartEnd leaves out the half pixel.
TEST(OrvDrawMath, PieBoxesAndAngles)
{
    struct PieRow
    {
        const char* what;
        OrvPieBox got;
        OrvPieBox want;
    };
    const float pi = kPiOf<float>;
    const PieRow rows[] = {
        {"angle 0: start 360 wraps to 0; box offset by half a pixel", OrvPieFromAngle(10, 20, 5, 0, 1),
            {4.5f, 14.5f, 11, 0, 57.2957764f}},
        {"a quarter turn counter-clockwise starts at 270", OrvPieFromAngle(0, 0, 2, pi / 2, -pi),
            {-2.5f, -2.5f, 5, 270, -180}},
        {"negative angle", OrvPieFromAngle(0, 0, 2, -pi / 2, 0), {-2.5f, -2.5f, 5, 90, 0}},
        {"three half turns", OrvPieFromAngle(0, 0, 2, 3 * pi, 0), {-2.5f, -2.5f, 5, 180, 0}},
        {"full circle: negative full sweep", OrvPieFromStartEnd(10, 20, 5, 0, 2.0f * kPiOf<float>, false),
            {5, 15, 11, 0, -360}},
        {"clockwise keeps the sweep's sign", OrvPieFromStartEnd(0, 0, 1, pi / 2, pi, true), {-1, -1, 3, 90, 90}},
        {"counter-clockwise negates it", OrvPieFromStartEnd(0, 0, 1, pi / 2, pi, false), {-1, -1, 3, 90, -90}},
    };
    for (const PieRow& row : rows)
    {
        EXPECT_FLOAT_EQ(row.got.left, row.want.left) << row.what;
        EXPECT_FLOAT_EQ(row.got.top, row.want.top) << row.what;
        EXPECT_FLOAT_EQ(row.got.side, row.want.side) << row.what;
        EXPECT_NEAR(row.got.startDegrees, row.want.startDegrees, 1e-3) << row.what;
        EXPECT_NEAR(row.got.sweepDegrees, row.want.sweepDegrees, 1e-3) << row.what;
    }
    // A full turn counter-clockwise must stay near -360, not shrink toward zero.
    EXPECT_LT(OrvPieFromStartEnd(0, 0, 1, 0, 2.0f * kPiOf<float>, false).sweepDegrees, -359.99f);
    // A tiny angle puts the raw start a hair from 360, which rounds to 360.0f and must still land
    // below 360; huge angles must wrap into range as well.
    for (float angle : {1e10f, -1e10f, 1e-9f, -1e-9f})
    {
        const float start = OrvPieFromAngle(0, 0, 1, angle, 0).startDegrees;
        EXPECT_TRUE(start >= 0.0f && start < 360.0f) << "angle " << angle << " starts at " << start;
    }
}

}  // namespace
