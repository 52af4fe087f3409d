#pragma once
// The arithmetic of the draw contexts, pure so that it can be checked as a table: the blend of a
// source pixel over a destination pixel (0xAARRGGBB, straight alpha), the blend with an opacity,
// the clipping of the software copies, of the offscreen clear and of the window copy, and the
// boxes and angles of pies and arcs. Any thread; nothing here touches a bitmap.
#include <cmath>
#include <cstdint>

#include "toolkit/OrvGeometry.h"

// A channel value widened to 16 bits as c * 256 + 255: 0 still weighs a little and 255 is 65535.
constexpr uint32_t OrvWiden(uint32_t c) { return c * 256u + 255u; }

// d under s, the source alpha widened to a16 (at most 65535). Each colour product has factors
// below 2^16 whose weights sum to 65535, so the sum stays below 2^32 in unsigned 32-bit
// arithmetic; the final shift is the only truncation.
inline uint32_t OrvBlendPixelA16(uint32_t s, uint32_t d, uint32_t a16)
{
    const uint32_t inverse = 65535u - a16;
    uint32_t alpha = (OrvWiden(d >> 24) + a16) >> 8;
    if (alpha > 255u)
        alpha = 255u;
    const uint32_t r = (OrvWiden((d >> 16) & 0xFFu) * inverse + OrvWiden((s >> 16) & 0xFFu) * a16) >> 24;
    const uint32_t g = (OrvWiden((d >> 8) & 0xFFu) * inverse + OrvWiden((s >> 8) & 0xFFu) * a16) >> 24;
    const uint32_t b = (OrvWiden(d & 0xFFu) * inverse + OrvWiden(s & 0xFFu) * a16) >> 24;
    return alpha << 24 | r << 16 | g << 8 | b;
}

inline uint32_t OrvBlendPixel(uint32_t s, uint32_t d) { return OrvBlendPixelA16(s, d, OrvWiden(s >> 24)); }

// The source alpha scaled by an opacity already held to 0..1, the product in single precision and
// truncated toward zero, then widened. Outside 0..1 the widened alpha would leave 16 bits.
inline uint32_t OrvOpacityA16(uint32_t s, float unitOpacity)
{
    return OrvWiden(static_cast<uint32_t>(static_cast<float>(s >> 24) * unitOpacity));
}

// An opacity held to 0..1; NaN reads as 0 (every comparison with NaN is false).
inline float OrvClampOpacity(float opacity) { return opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f; }

// The arithmetic is defined for opacities 0..1 only: larger values are clamped, NaN reads as 0.
inline uint32_t OrvBlendPixelOpacity(uint32_t s, uint32_t d, float opacity)
{
    return OrvBlendPixelA16(s, d, OrvOpacityA16(s, OrvClampOpacity(opacity)));
}

// One row: count pixels of src blended over dst.
inline void OrvBlendRow(const uint32_t* src, uint32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = OrvBlendPixel(src[i], dst[i]);
}

// One row with an opacity, four independent pixels per pass (the compiler keeps them in vector
// lanes), the rest one by one; the same result as OrvBlendPixelOpacity pixel by pixel.
inline void OrvBlendRowOpacity(const uint32_t* src, uint32_t* dst, int count, float opacity)
{
    const float unit = OrvClampOpacity(opacity);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const uint32_t s0 = src[i], s1 = src[i + 1], s2 = src[i + 2], s3 = src[i + 3];
        const uint32_t d0 = dst[i], d1 = dst[i + 1], d2 = dst[i + 2], d3 = dst[i + 3];
        dst[i] = OrvBlendPixelA16(s0, d0, OrvOpacityA16(s0, unit));
        dst[i + 1] = OrvBlendPixelA16(s1, d1, OrvOpacityA16(s1, unit));
        dst[i + 2] = OrvBlendPixelA16(s2, d2, OrvOpacityA16(s2, unit));
        dst[i + 3] = OrvBlendPixelA16(s3, d3, OrvOpacityA16(s3, unit));
    }
    for (; i < count; ++i)
        dst[i] = OrvBlendPixelA16(src[i], dst[i], OrvOpacityA16(src[i], unit));
}

// A copy of w x h pixels from (sx, sy) of a source to (x, y) of a destination.
struct OrvCopyArea
{
    int x, y, w, h, sx, sy;
};

// The clipping steps, in 64 bits so that arguments anywhere in the int range cannot overflow.
namespace orvclip
{
// A span that starts before low is cut there: it shortens, and the start paired with it (the
// other bitmap's) moves on by the same amount.
inline void CutStart(int64_t& start, int64_t& length, int64_t& pairedStart, int64_t low)
{
    if (start >= low)
        return;
    const int64_t cut = low - start;
    length -= cut;
    pairedStart += cut;
    start = low;
}

// A span that runs past high ends there.
inline void CutEnd(int64_t start, int64_t& length, int64_t high)
{
    if (start + length > high)
        length = high - start;
}

// What is left, stored back when anything is; a kept area lies inside the bitmaps and so fits in
// int again.
inline bool Keep(OrvCopyArea& area, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx, int64_t sy)
{
    if (w <= 0 || h <= 0)
        return false;
    area = OrvCopyArea{int(x), int(y), int(w), int(h), int(sx), int(sy)};
    return true;
}
}  // namespace orvclip

// Cuts a software copy to what lies inside both bitmaps; false when nothing does.
inline bool OrvClipCopy(OrvCopyArea& area, int destWidth, int destHeight, int srcWidth, int srcHeight)
{
    int64_t x = area.x, y = area.y, w = area.w, h = area.h, sx = area.sx, sy = area.sy;
    orvclip::CutStart(x, w, sx, 0);
    orvclip::CutStart(y, h, sy, 0);
    orvclip::CutStart(sx, w, x, 0);
    orvclip::CutStart(sy, h, y, 0);
    orvclip::CutEnd(x, w, destWidth);
    orvclip::CutEnd(sx, w, srcWidth);
    orvclip::CutEnd(y, h, destHeight);
    orvclip::CutEnd(sy, h, srcHeight);
    return orvclip::Keep(area, x, y, w, h, sx, sy);
}

// A float truncated toward zero, held to the int range; NaN reads as 0 (a float outside the
// range has no defined conversion).
inline int OrvTruncToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(v);
}

// The offscreen clear's rectangle: truncated, then cut to the bitmap; false when nothing is left
// (an empty or negative size included: a negative count must never reach the row loop).
inline bool OrvClipClear(float fx, float fy, float fw, float fh, int width, int height, OrvCopyArea& area)
{
    int64_t x = OrvTruncToInt(fx), y = OrvTruncToInt(fy), w = OrvTruncToInt(fw), h = OrvTruncToInt(fh);
    int64_t noSource = 0;  // a clear reads no bitmap
    orvclip::CutStart(x, w, noSource, 0);
    orvclip::CutEnd(x, w, width);
    orvclip::CutStart(y, h, noSource, 0);
    orvclip::CutEnd(y, h, height);
    return orvclip::Keep(area, x, y, w, h, 0, 0);
}

// The window copy: the destination is cut to the device context's clip box (BitBlt drops the rest
// anyway, and the DIB made for the copy stays the size of what shows), the source region's right
// and bottom to the bitmap. A region left of or above the bitmap stays in place: its pixels read
// as 0. A region wholly outside on that side is all zeros wherever it starts, so its start is
// pulled in to one width (height) before the bitmap, which keeps the DIB copy's arithmetic small.
inline bool OrvClipWindowCopy(OrvCopyArea& area, const OrvRect& clipBox, int srcWidth, int srcHeight)
{
    int64_t x = area.x, y = area.y, w = area.w, h = area.h, sx = area.sx, sy = area.sy;
    orvclip::CutStart(x, w, sx, clipBox.left);
    orvclip::CutStart(y, h, sy, clipBox.top);
    orvclip::CutEnd(x, w, clipBox.right);
    orvclip::CutEnd(y, h, clipBox.bottom);
    orvclip::CutEnd(sx, w, srcWidth);
    orvclip::CutEnd(sy, h, srcHeight);
    if (sx < -w)
        sx = -w;
    if (sy < -h)
        sy = -h;
    return orvclip::Keep(area, x, y, w, h, sx, sy);
}

// A pie's or arc's GDI+ bounding box (left, top, side) and its angles in degrees.
struct OrvPieBox
{
    float left, top, side, startDegrees, sweepDegrees;
};

constexpr float kOrvDegreesPerRadian = 57.2957764f;

// Angle counter-clockwise from the positive x axis, sweep clockwise on screen, both in radians.
// The start is brought into [0, 360): fmod is exact where stepping by 360 would never end for a
// huge angle.
inline OrvPieBox OrvPieFromAngle(float cx, float cy, float r, float angle, float sweep)
{
    float start = std::fmod(360.0f - angle * kOrvDegreesPerRadian, 360.0f);
    if (start < 0.0f)
        start += 360.0f;
    if (start >= 360.0f)  // a tiny negative remainder rounds up to 360 when shifted
        start -= 360.0f;
    return OrvPieBox{cx - r - 0.5f, cy - r - 0.5f, 2.0f * r + 1.0f, start, sweep * kOrvDegreesPerRadian};
}

// From a start to an end angle in radians (GDI+ angles: clockwise on screen); clockwise false
// sweeps the other way.
inline OrvPieBox OrvPieFromStartEnd(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise)
{
    const float start = startAngle * kOrvDegreesPerRadian;
    float sweep = endAngle * kOrvDegreesPerRadian - start;
    if (!clockwise)
        sweep = -sweep;
    return OrvPieBox{cx - r, cy - r, 2.0f * r + 1.0f, start, sweep};
}
