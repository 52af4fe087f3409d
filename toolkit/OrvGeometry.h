#pragma once
// Rectangles and points of the toolkit, in pixels. Right and bottom are exclusive: a rectangle's
// width is right - left and its height bottom - top.
#include <cstdint>

struct OrvRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct OrvPoint
{
    int32_t x;
    int32_t y;
};

inline void OrvSetRect(OrvRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect = OrvRect{left, top, right, bottom};
}

// The smallest rectangle holding both a and b (their corners, whether or not either is empty).
inline void OrvUnionRect(OrvRect& out, const OrvRect& a, const OrvRect& b)
{
    out.left = a.left < b.left ? a.left : b.left;
    out.top = a.top < b.top ? a.top : b.top;
    out.right = a.right > b.right ? a.right : b.right;
    out.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
}

inline int32_t OrvRectWidth(const OrvRect& rect) { return rect.right - rect.left; }
inline int32_t OrvRectHeight(const OrvRect& rect) { return rect.bottom - rect.top; }

inline void OrvSetPoint(OrvPoint& point, int32_t x, int32_t y) { point = OrvPoint{x, y}; }
