// The draw contexts under Wine: GDI+ primitives and software copies into offscreen buffers, the
// window context's opaque copy into a device context and into a real window (the test run starts
// Xvfb), and presents repeated until a leak would show.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ProcessMemory.h"
#include "base/OrvTrace.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/drawing/DrawingTestSupport.h"
#include "toolkit/drawing/OrvDrawMath.h"
#include "base/OrvPi.h"

namespace
{

// Pie and arc angles below are in radians; this is pi as a float to match the context's float
// parameters.
const float kPi = kPiOf<float>;

using COrvDrawContextTest = GdiplusTest;

// True when any pixel of the inclusive box has some alpha.
bool AnyInked(COrvBmp& bmp, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (PixelAt(bmp, x, y) >> 24 != 0)
                return true;
    return false;
}

// A source whose every pixel names its place: opaque, red = x, green = y.
void FillByPlace(COrvBmp& bmp, uint32_t blue)
{
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            SetPixelAt(bmp, x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | blue);
}

// A 32-bit top-down DIB selected into a memory device context: a window context's target whose
// pixels the test can read.
class CDibTarget
{
public:
    CDibTarget(int width, int height) : m_width(width)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so row y starts at m_bits + y * width, which
        // is how Rgb indexes it.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        // The previous object is kept so the destructor can select it back before deleting the
        // DIB; GDI will not delete a bitmap that is still selected into a device context.
        m_previous = SelectObject(m_dc, m_dib);
        // The sentinel 0x112233 marks untouched pixels, so tests can tell a copied black from a
        // pixel nobody wrote.
        Fill(0x00112233u);
    }
    ~CDibTarget()
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_dib);
    }
    bool Ok() const { return m_dib != nullptr && m_bits != nullptr && m_dc != nullptr; }
    HDC Dc() const { return m_dc; }
    // Colour only: the window copy does not promise alpha.
    uint32_t Rgb(int x, int y) const
    {
        // GDI may batch drawing calls, and the flush makes sure they have reached the DIB's memory
        // before it is read directly.
        GdiFlush();
        return m_bits[y * m_width + x] & 0x00FFFFFFu;
    }
    void Fill(uint32_t value)
    {
        GdiFlush();
        BITMAP info{};
        // Only the width is stored, so the height is read back from the DIB before the whole
        // buffer is filled.
        GetObject(m_dib, sizeof info, &info);
        for (int i = 0; i < m_width * info.bmHeight; ++i)
            m_bits[i] = value;
    }
    CDibTarget(const CDibTarget&) = delete;
    CDibTarget& operator=(const CDibTarget&) = delete;

private:
    int m_width;
    HBITMAP m_dib = nullptr;
    uint32_t* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

std::vector<std::string> g_traceLines;
// The trace sink is a plain function, so it appends to a global that the trace test clears and
// inspects.
void CollectTrace(const char* line) { g_traceLines.emplace_back(line); }

TEST_F(COrvDrawContextTest, OffscreenStartsTransparentAndAFailedOneIsTracedAndDrawsNothing)
{
    COrvOffscreenContext good(9, 7);
    ASSERT_TRUE(good.IsCreated());
    ASSERT_NE(good.GetBitmap(), nullptr);
    EXPECT_EQ(good.GetBitmap()->GetWidth(), 9);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(PixelAt(*good.GetBitmap(), x, y), 0u) << "a fresh buffer is transparent black";
    FillBitmap(*good.GetBitmap(), 0xFF445566u);

    // Tracing is switched on through the environment and reread, so the failed constructions and
    // resizes below emit lines into the collector.
    _putenv("NUVQ_TRACE=1");
    OrvTraceReadEnvironment();
    OrvTraceSetSink(CollectTrace);
    g_traceLines.clear();
    for (auto size : {std::pair<int, int>{0, 5}, {5, -1}})
    {
        COrvOffscreenContext bad(size.first, size.second);
        EXPECT_FALSE(bad.IsCreated());
        EXPECT_EQ(bad.GetBitmap(), nullptr);
        // Every drawing and copy call on a context that failed to create must return without
        // touching anything, including the good buffer it is given.
        bad.FillRect(0, 0, 5, 5);
        bad.LineTo(3, 3);
        bad.FillCircle(2, 2, 2);
        bad.ClearPie(2, 2, 2, 0.0f, 1.0f);
        bad.Erase(0, 0, 5, 5);
        bad.DrawBitmap(0, 0, 5, 5, good.GetBitmap(), 0, 0);
        bad.CopyAllTo(good);
        EXPECT_FALSE(bad.Resize(-1, 4));
    }
    // The tracing state and sink are restored so later tests neither trace nor write into the
    // global.
    _putenv("NUVQ_TRACE=");
    OrvTraceReadEnvironment();
    OrvTraceSetSink(nullptr);
    EXPECT_EQ(PixelAt(*good.GetBitmap(), 4, 4), 0xFF445566u) << "a context that is not created copies nothing";
    ASSERT_GE(g_traceLines.size(), 2u);
    // The constructor's failure line is the first one, because the collector was cleared just
    // before the first bad context.
    EXPECT_EQ(g_traceLines[0], "COrvOffscreenContext::COrvOffscreenContext() - Failed to create offscreen bitmap.\n");
    EXPECT_NE(
        std::find(g_traceLines.begin(), g_traceLines.end(), "COrvOffscreenContext::Resize() - Failed to resize.\n"),
        g_traceLines.end());
}

TEST_F(COrvDrawContextTest, OffscreenCopiesBlendAndOpacityCopiesUseTheOpacity)
{
    COrvOffscreenContext layer(3, 1), base(6, 3);
    ASSERT_TRUE(layer.IsCreated() && base.IsCreated());
    COrvBmp& source = *layer.GetBitmap();
    // Alpha 0, 0x80 and 0xC0 cover a fully transparent, a half and a mostly opaque source pixel.
    const uint32_t sources[3] = {0x00FFFFFFu, 0x80FF0000u, 0xC0204060u};
    for (int x = 0; x < 3; ++x)
        SetPixelAt(source, x, 0, sources[x]);
    FillBitmap(*base.GetBitmap(), 0xFF808080u);

    layer.CopyTo(base, 1, 0, 3, 1, 0, 0);
    base.DrawBitmapAlpha(1, 1, 3, 1, &source, 0.55f, 0, 0);
    // The expectations below treat a NaN opacity exactly like 0.0, giving the same pixels as
    // OrvBlendPixelOpacity with zero.
    base.DrawBitmapAlpha(OrvRect{1, 2, 4, 3}, &source, std::numeric_limits<float>::quiet_NaN(), 0, 0);
    for (int x = 0; x < 3; ++x)
    {
        EXPECT_EQ(PixelAt(*base.GetBitmap(), 1 + x, 0), OrvBlendPixel(sources[x], 0xFF808080u)) << x;
        EXPECT_EQ(PixelAt(*base.GetBitmap(), 1 + x, 1), OrvBlendPixelOpacity(sources[x], 0xFF808080u, 0.55f)) << x;
        EXPECT_EQ(PixelAt(*base.GetBitmap(), 1 + x, 2), OrvBlendPixelOpacity(sources[x], 0xFF808080u, 0.0f)) << x;
    }
    EXPECT_EQ(PixelAt(*base.GetBitmap(), 1, 0), 0xFF818181u) << "transparent white onto grey";
    // Half alpha takes about half of each channel: red (0xFF + 0x80) / 2 ≈ 0xC0, green and blue
    // 0x80 / 2 = 0x40.
    EXPECT_EQ(PixelAt(*base.GetBitmap(), 2, 0), 0xFFC04040u) << "half red onto opaque grey";
    for (int y = 0; y < 3; ++y)
    {
        EXPECT_EQ(PixelAt(*base.GetBitmap(), 0, y), 0xFF808080u) << "left of the copy";
        EXPECT_EQ(PixelAt(*base.GetBitmap(), 4, y), 0xFF808080u) << "right of the copy";
    }
}

TEST_F(COrvDrawContextTest, OffscreenCopiesDrawOnlyTheOverlap)
{
    COrvBmp source;
    ASSERT_TRUE(source.Create(4, 4));
    FillByPlace(source, 0x77);
    struct Case
    {
        const char* what;
        int x, y, w, h, sx, sy;
        int checkX, checkY;  // a destination pixel that receives a source pixel...
        int fromX, fromY;    // ...this one
        int emptyX, emptyY;  // a destination pixel that stays untouched
    };
    // Worked case "past the source": starting at source (2, 3) on a 4 x 4 source, only columns 2-3
    // of row 3 exist. So destination (1, 0) gets source (3, 3), and destination (2, 0) stays
    // empty.
    const Case cases[] = {
        {"negative corner", -2, -1, 4, 4, 0, 0, 0, 0, 2, 1, 2, 0},
        {"past the destination", 4, 4, 4, 4, 0, 0, 5, 5, 1, 1, 3, 3},
        {"past the source", 0, 0, 6, 6, 2, 3, 1, 0, 3, 3, 2, 0},
        {"negative source corner", 0, 0, 4, 4, -1, -2, 1, 2, 0, 0, 0, 0},
        {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0, 3, 3, 3, 3, 4, 4},
    };
    for (const Case& c : cases)
    {
        COrvOffscreenContext dest(6, 6);
        ASSERT_TRUE(dest.IsCreated());
        dest.DrawBitmap(c.x, c.y, c.w, c.h, &source, c.sx, c.sy);
        EXPECT_EQ(PixelAt(*dest.GetBitmap(), c.checkX, c.checkY), PixelAt(source, c.fromX, c.fromY)) << c.what;
        EXPECT_EQ(PixelAt(*dest.GetBitmap(), c.emptyX, c.emptyY), 0u) << c.what;
    }
    COrvOffscreenContext dest(6, 6);
    // These copies are wholly outside the destination or source, or have a negative width, or use
    // INT_MIN/INT_MAX values where sums like x + w leave the int range. Both the plain and the
    // alpha copy must draw nothing for all of them.
    for (auto args : {std::vector<int>{6, 0, 4, 4, 0, 0}, {-4, 0, 4, 4, 0, 0}, {0, 0, 4, 4, 4, 0},
             {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0}, {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
             {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {2, 2, -3, 4, 0, 0}})
    {
        dest.DrawBitmap(args[0], args[1], args[2], args[3], &source, args[4], args[5]);
        dest.DrawBitmapAlpha(args[0], args[1], args[2], args[3], &source, 0.5f, args[4], args[5]);
    }
    EXPECT_FALSE(AnyInked(*dest.GetBitmap(), 0, 0, 5, 5)) << "copies wholly outside or empty draw nothing";
}

TEST_F(COrvDrawContextTest, EraseClearsOnlyTheClippedRectangle)
{
    COrvOffscreenContext context(12, 12);
    ASSERT_TRUE(context.IsCreated());
    COrvBmp& bmp = *context.GetBitmap();
    FillBitmap(bmp, 0xFF10A0C0u);
    // The rectangle spans -3 up to 7 exclusive, so clipping to the buffer leaves columns and rows
    // 0 to 6.
    context.Erase(-3, -3, 10, 10);
    int cleared = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            cleared += PixelAt(bmp, x, y) == 0u;
    EXPECT_EQ(cleared, 49) << "7 x 7 at the origin";
    EXPECT_EQ(PixelAt(bmp, 6, 6), 0u);
    EXPECT_EQ(PixelAt(bmp, 7, 6), 0xFF10A0C0u);
    EXPECT_EQ(PixelAt(bmp, 6, 7), 0xFF10A0C0u);

    FillBitmap(bmp, 0xFF10A0C0u);
    context.Erase(2, 2, -5, 5);
    context.Erase(2, 2, 5, -5);
    context.Erase(20, 0, 5, 5);
    context.ClearRect(3, 3, 0, 4);
    // -1e30 plus a width of 1e30 ends at 0, so after clipping this rectangle is empty.
    context.Erase(-1e30f, -1e30f, 1e30f, 1e30f);
    // A NaN coordinate or width must give an empty rectangle, not a clear of the whole buffer.
    context.Erase(std::numeric_limits<float>::quiet_NaN(), 0, std::numeric_limits<float>::quiet_NaN(), 3);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(PixelAt(bmp, x, y), 0xFF10A0C0u) << "empty and negative rectangles clear nothing";
    // The rectangle reaches far past the 12 x 12 buffer and is clipped to its lower right corner.
    context.ClearRect(OrvRect{10, 10, 40, 40});
    EXPECT_EQ(PixelAt(bmp, 11, 11), 0u);
    EXPECT_EQ(PixelAt(bmp, 9, 11), 0xFF10A0C0u);
}

// Glyph c of the strip: every row r opaque with red = c and green = r.
uint32_t GlyphPixel(int c, int row) { return 0xFF000000u | uint32_t(c) << 16 | uint32_t(row) << 8 | 0x40u; }

TEST_F(COrvDrawContextTest, BitmapTextTakesGlyphsByIndexAndStopsAtNul)
{
    COrvBmp strip;
    // 1280 rows over 128 glyphs give ten rows per glyph. The calls that pass glyph height 0 must
    // derive that height from the strip.
    ASSERT_TRUE(strip.Create(6, 1280));
    uint8_t* bits = strip.Lock();
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<uint32_t*>(bits + y * strip.GetStride())[x] = GlyphPixel(y / 10, y % 10);
    strip.Unlock();

    struct Case
    {
        const char* what;
        const char* text;
        int length;
        const char* drawn;  // per cell: the glyph expected, or ' ' for an untouched cell
    };
    // The string literals are split because a hex escape takes every following hex digit, so
    // "\xC1B" would be one escape rather than \xC1 followed by B.
    const Case cases[] = {
        {"all characters of length", "AB", 2, "AB    "},
        {"length cuts the text", "ABCD", 3, "ABC   "},
        {"a NUL ends the text before length", "AB\0CD", 5, "AB    "},
        {"bytes 128-255 draw the placeholder in their cell",
            "A\xC1"
            "B\xFF"
            "C",
            5, "A?B?C "},
        {"control bytes and 127 draw the placeholder", "\x01\x1F\x7F", 3, "???   "},
        {"negative length", "AB", -1, "      "},
    };
    for (const Case& c : cases)
    {
        COrvOffscreenContext context(36, 12);
        ASSERT_TRUE(context.IsCreated());
        // Text starts at row 1, so glyph rows 0-9 land on rows 1-10 and row 11 must stay empty.
        // Width 0 makes each cell the strip's 6 columns.
        context.DrawBitmapText(0, 1, c.text, c.length, &strip, 0, 0);
        COrvBmp& bmp = *context.GetBitmap();
        for (int cell = 0; cell < 6; ++cell)
        {
            const int glyph = static_cast<unsigned char>(c.drawn[cell]);
            // Only the first and last column of each cell are checked, which is enough to tell
            // neighbouring cells apart.
            for (int x : {cell * 6, cell * 6 + 5})
            {
                if (glyph == ' ')
                {
                    EXPECT_EQ(PixelAt(bmp, x, 1), 0u) << c.what << ", cell " << cell;
                    continue;
                }
                EXPECT_EQ(PixelAt(bmp, x, 1), GlyphPixel(glyph, 0)) << c.what << ", cell " << cell;
                EXPECT_EQ(PixelAt(bmp, x, 10), GlyphPixel(glyph, 9)) << "glyph height 0: 1280 / 128 rows";
                EXPECT_EQ(PixelAt(bmp, x, 11), 0u) << "no eleventh row";
            }
        }
    }
    COrvOffscreenContext context(20, 20);
    context.DrawBitmapText(2, 3, "a", 1, &strip, 4, 7);
    // With glyph height 7, 'a' (97) starts at strip row 679. That row belongs to block 67, row 9
    // in GlyphPixel's terms.
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 2, 3), GlyphPixel(('a' * 7) / 10, ('a' * 7) % 10))
        << "a given glyph height steps the strip by that height";
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 6, 3), 0u) << "a given glyph width";
    // Null text and a null strip are only called; the test expects them to return without drawing.
    context.DrawBitmapText(0, 0, nullptr, 5, &strip, 0, 0);
    context.DrawBitmapText(0, 0, "A", 1, nullptr, 0, 0);
}

// One GDI+ primitive on a fresh 40 x 40 buffer: a pixel it must ink and a box it must leave.
struct PrimitiveCase
{
    const char* what;
    std::function<void(COrvDrawContext&)> draw;
    int inX, inY;
    int outX0, outY0, outX1, outY1;
};

TEST_F(COrvDrawContextTest, GdiplusPrimitivesDrawWhereTheyShould)
{
    // Start angles count counter-clockwise from the positive x axis, so pi/2 points up, while
    // sweeps run clockwise on screen. For example, start pi/2 with a quarter sweep covers the
    // upper right. The bool forms instead go from start to end in the stated direction.
    const PrimitiveCase cases[] = {
        {"line",
            [](COrvDrawContext& c)
            {
                c.MoveTo(2, 5);
                c.LineTo(30, 5);
            },
            16, 5, 0, 8, 39, 39},
        {"line from the last line's end",
            [](COrvDrawContext& c)
            {
                c.MoveTo(2, 5);
                c.LineTo(30, 5);
                // This LineTo has no MoveTo before it, so it must start at (30, 5), where the
                // previous line ended.
                c.LineTo(30.0f, 35.0f);
            },
            30, 20, 0, 8, 25, 39},
        {"filled rectangle", [](COrvDrawContext& c) { c.FillRect(5, 5, 10, 10); }, 10, 10, 16, 0, 39, 39},
        {"filled rectangle from a rect",
            [](COrvDrawContext& c) {
                c.FillRect(OrvRect{5, 5, 15, 15});
            },
            14, 14, 0, 16, 39, 39},
        {"rectangle outline", [](COrvDrawContext& c) { c.DrawRect(10, 10, 20, 20); }, 10, 20, 13, 13, 26, 26},
        {"filled circle", [](COrvDrawContext& c) { c.FillCircle(20, 20, 8); }, 20, 20, 0, 0, 8, 8},
        {"circle outline", [](COrvDrawContext& c) { c.DrawCircle(20, 20, 10); }, 20, 10, 15, 15, 25, 25},
        {"pie, angle 0 sweep a quarter clockwise: lower right",
            [](COrvDrawContext& c) { c.FillPie(20, 20, 12, 0, kPi / 2); }, 26, 26, 0, 0, 39, 17},
        {"pie, angle a quarter counter-clockwise: upper right",
            [](COrvDrawContext& c) { c.FillPie(20, 20, 12, kPi / 2, kPi / 2); }, 26, 14, 0, 22, 39, 39},
        {"pie from start to end, counter-clockwise: upper right",
            [](COrvDrawContext& c) { c.FillPie(20, 20, 12, 0, kPi / 2, false); }, 26, 14, 0, 22, 39, 39},
        {"pie from start to end, clockwise: lower right",
            [](COrvDrawContext& c) { c.FillPie(20, 20, 12, 0, kPi / 2, true); }, 26, 26, 0, 0, 39, 17},
        {"arc, a half turn clockwise from the left: the upper half",
            [](COrvDrawContext& c) { c.DrawArc(20, 20, 10, kPi, kPi); }, 20, 10, 0, 23, 39, 39},
        {"arc from start to end", [](COrvDrawContext& c) { c.DrawArc(20, 20, 10, 0, kPi, true); }, 20, 30, 0, 0, 39,
            17},
    };
    for (const PrimitiveCase& c : cases)
    {
        COrvOffscreenContext context(40, 40);
        ASSERT_TRUE(context.IsCreated());
        // The pen is blue, 2 pixels wide, and the fill is green, so both outlines and fills leave
        // alpha to detect.
        context.SetPenColor(0xFF0000FFu);
        context.SetPenWidth(2.0f);
        context.SetFillColor(0xFF00FF00u);
        c.draw(context);
        COrvBmp& bmp = *context.GetBitmap();
        EXPECT_NE(PixelAt(bmp, c.inX, c.inY) >> 24, 0u) << c.what << ": no ink at " << c.inX << "," << c.inY;
        EXPECT_FALSE(AnyInked(bmp, c.outX0, c.outY0, c.outX1, c.outY1)) << c.what << ": ink outside";
        // The GDI+ status of the graphics, pen and brush must stay Ok after each primitive.
        EXPECT_EQ(context.GetGraphicsStatus(), Gdiplus::Ok) << c.what;
        EXPECT_EQ(context.GetPenStatus(), Gdiplus::Ok) << c.what;
        EXPECT_EQ(context.GetBrushStatus(), Gdiplus::Ok) << c.what;
    }
    COrvOffscreenContext context(20, 20);
    context.SetFillColor(0xFF123456u);
    context.FillRect(2, 2, 10, 10);
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 6, 6), 0xFF123456u) << "the fill colour, straight";
    // Pixel (2, 2) being filled and (12, 6) not shows the rectangle covers exactly x to x + width
    // - 1.
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 2, 2), 0xFF123456u) << "the half-pixel offset covers the first pixel";
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 12, 6), 0u) << "and stops before x + width";
}

TEST_F(COrvDrawContextTest, ClearPieClearsThePieAndNothingElse)
{
    for (int form = 0; form < 2; ++form)
    {
        COrvOffscreenContext context(40, 40);
        ASSERT_TRUE(context.IsCreated());
        context.SetFillColor(0xFF804020u);
        // The buffer is first filled opaque, so the cleared pie shows up as transparent pixels.
        context.FillRect(0, 0, 40, 40);
        if (form == 0)
            context.ClearPie(20, 20, 12, 0, kPi / 2);  // lower right
        else
            context.ClearPie(20, 20, 12, 0, kPi / 2, true);
        COrvBmp& bmp = *context.GetBitmap();
        EXPECT_EQ(PixelAt(bmp, 26, 26), 0u) << "form " << form << ": inside the pie";
        EXPECT_EQ(PixelAt(bmp, 14, 14), 0xFF804020u) << "form " << form;
        EXPECT_EQ(PixelAt(bmp, 26, 14), 0xFF804020u) << "form " << form;
        EXPECT_EQ(PixelAt(bmp, 38, 38), 0xFF804020u) << "form " << form << ": outside the circle";
        context.FillRect(0, 0, 10, 10);
        EXPECT_EQ(PixelAt(bmp, 5, 5), 0xFF804020u) << "form " << form << ": the clip is reset";
        EXPECT_EQ(context.GetGraphicsStatus(), Gdiplus::Ok);
    }
}

TEST_F(COrvDrawContextTest, ResizeGivesAClearedBufferOfTheNewSizeThatStillDraws)
{
    COrvOffscreenContext context(8, 8);
    context.SetFillColor(0xFF00FF00u);
    context.FillRect(0, 0, 8, 8);
    ASSERT_TRUE(context.Resize(30, 20));
    ASSERT_TRUE(context.IsCreated());
    EXPECT_EQ(context.GetBitmap()->GetWidth(), 30);
    EXPECT_EQ(context.GetBitmap()->GetHeight(), 20);
    EXPECT_FALSE(AnyInked(*context.GetBitmap(), 0, 0, 29, 19));
    context.FillRect(20, 10, 5, 5);
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 22, 12), 0xFF00FF00u) << "the fill colour survives the resize";
    // Erasing the 2 x 2 square at (21, 11) covers (22, 12), the pixel that was filled just before.
    context.Erase(21, 11, 2, 2);
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 22, 12), 0u);
}

// The window's base layer: two layers blended in, a blue square and a half-transparent red bar
// over it, on a cleared base.
struct Composition
{
    COrvOffscreenContext base{64, 48}, square{64, 48}, bar{64, 48};

    bool Build()
    {
        if (!base.IsCreated() || !square.IsCreated() || !bar.IsCreated())
            return false;
        square.SetFillColor(0xFF0000FFu);
        // The square covers 8..31 on both axes, and the bar covers every column of rows 16..23.
        square.FillRect(8, 8, 24, 24);
        bar.SetFillColor(0x80FF0000u);
        bar.FillRect(0, 16, 64, 8);
        base.SetFillColor(0xFF00FF00u);
        base.FillRect(0, 0, 64, 48);
        // The fill followed by a clear shows ClearRect returns the base to transparent black
        // before the layers are copied in.
        base.ClearRect(0, 0, 64, 48);
        square.CopyTo(base, 0, 0, 64, 48, 0, 0);
        bar.CopyAllTo(base);
        return true;
    }
    // What the base holds at (x, y), computed from the layers.
    uint32_t Expected(int x, int y)
    {
        // Blending the square onto 0 and then the bar onto that mirrors Build's two copies onto
        // the cleared base.
        return OrvBlendPixel(PixelAt(*bar.GetBitmap(), x, y), OrvBlendPixel(PixelAt(*square.GetBitmap(), x, y), 0u));
    }
};

TEST_F(COrvDrawContextTest, LayersComposeIntoTheBaseAndAWindowContextCopiesItOpaquely)
{
    Composition scene;
    ASSERT_TRUE(scene.Build());
    for (auto p : {std::pair<int, int>{2, 2}, {16, 12}, {16, 20}, {40, 20}, {40, 40}})
        EXPECT_EQ(PixelAt(*scene.base.GetBitmap(), p.first, p.second), scene.Expected(p.first, p.second))
            << p.first << "," << p.second;
    EXPECT_EQ(PixelAt(*scene.base.GetBitmap(), 16, 12), 0xFF0000FEu)
        << "the square, then the bar layer's transparent black moves it one step";
    EXPECT_EQ(PixelAt(*scene.base.GetBitmap(), 2, 2), 0x02000000u) << "cleared, then two transparent blends";

    CDibTarget target(64, 48);
    ASSERT_TRUE(target.Ok());
    {
        COrvDrawContext window(target.Dc());
        ASSERT_TRUE(window.HasGraphics());
        // The copy goes to destination (4, 2), 40 x 30, from source (10, 12). So target (10, 2)
        // shows source (16, 12), and the copy ends before column 44 and row 32.
        scene.base.CopyTo(window, 4, 2, 40, 30, 10, 12);
    }
    EXPECT_EQ(target.Rgb(4 + 6, 2 + 0), scene.Expected(16, 12) & 0xFFFFFFu) << "square";
    EXPECT_EQ(target.Rgb(4 + 30, 2 + 8), scene.Expected(40, 20) & 0xFFFFFFu) << "bar";
    EXPECT_EQ(target.Rgb(3, 2), 0x112233u) << "left of the copy";
    EXPECT_EQ(target.Rgb(44, 2), 0x112233u) << "right of the copy";
    EXPECT_EQ(target.Rgb(4, 32), 0x112233u) << "below the copy";

    target.Fill(0x00112233u);
    {
        COrvDrawContext window(target.Dc());
        // A source corner of -2 shifts source column 0 to target column 2. Target (10, 0)
        // therefore shows source (8, 12), and target (1, 0) falls before the bitmap.
        window.DrawBitmap(0, 0, 16, 4, scene.base.GetBitmap(), -2, 12);
        // The rectangle starts at target x 20 with source x 12, so target (20, 0) shows source
        // (12, 12) at full strength despite opacity 0.
        window.DrawBitmapAlpha(OrvRect{20, 0, 30, 4}, scene.base.GetBitmap(), 0.0f, 12, 12);
        window.Erase(50, 36, 4, 4);
        window.Erase(50, 30, -4, 4);
        // The INT_MIN source corner puts every source position outside the bitmap, so the 4 rows
        // drawn from y 44 read black.
        window.DrawBitmap(0, 44, INT_MAX, INT_MAX, scene.base.GetBitmap(), INT_MIN, INT_MIN);
    }
    EXPECT_EQ(target.Rgb(1, 0), 0u) << "left of the bitmap reads black";
    EXPECT_EQ(target.Rgb(2 + 8, 0), scene.Expected(8, 12) & 0xFFFFFFu) << "the square, from source column 8";
    EXPECT_EQ(target.Rgb(2 + 7, 0), scene.Expected(7, 12) & 0xFFFFFFu) << "left of the square";
    EXPECT_EQ(target.Rgb(20, 0), scene.Expected(12, 12) & 0xFFFFFFu) << "the window copy ignores the opacity";
    EXPECT_EQ(target.Rgb(51, 37), 0xFFFFFFu) << "window Erase fills white";
    EXPECT_EQ(target.Rgb(47, 31), 0x112233u) << "a negative erase does nothing";
    EXPECT_EQ(target.Rgb(10, 46), 0u) << "a region wholly outside the bitmap reads black";
}

// A top-level window on the test's display, its messages pumped so that it is mapped.
class CTestWindow
{
public:
    CTestWindow(int width, int height)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "NuvqDrawContextTest";
        // The result is not checked. If the class is already registered in this process,
        // registration fails, but CreateWindowExA still finds the existing class by name.
        RegisterClassA(&wc);
        m_hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "draw context", WS_POPUP | WS_VISIBLE, 0, 0, width,
            height, nullptr, nullptr, wc.hInstance, nullptr);
        if (m_hwnd != nullptr)
        {
            UpdateWindow(m_hwnd);
            // Pumping the queued messages lets the window be shown before anything is drawn into
            // it.
            Pump();
        }
    }
    ~CTestWindow()
    {
        if (m_hwnd != nullptr)
            DestroyWindow(m_hwnd);
        // The pump runs even with no window, draining messages left from destruction so they do
        // not reach the next test.
        Pump();
    }
    HWND Hwnd() const { return m_hwnd; }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;

private:
    HWND m_hwnd = nullptr;
};

// One present as the editor makes it: the window's device context, a window context for this
// present only, the base layer copied in.
void Present(HWND hwnd, COrvOffscreenContext& base)
{
    HDC dc = GetDC(hwnd);
    {
        // The window context lives in an inner scope so it is destroyed before ReleaseDC gives the
        // device context back.
        COrvDrawContext window(dc);
        base.CopyAllTo(window);
    }
    ReleaseDC(hwnd, dc);
}

// The composed scene presented once into a real window of its size.
class WindowPresentTest : public GdiplusTest
{
protected:
    void SetUp() override
    {
        GdiplusTest::SetUp();
        // An ASSERT that fails in SetUp stops the test before its body runs, so the bodies can
        // rely on a built scene and a live window.
        ASSERT_TRUE(scene.Build());
        window.reset(new CTestWindow(64, 48));
        ASSERT_NE(window->Hwnd(), nullptr);
        Present(window->Hwnd(), scene.base);
    }

    Composition scene;
    std::unique_ptr<CTestWindow> window;
};

TEST_F(WindowPresentTest, PresentIntoARealWindowReadsBack)
{
    // Flushing first makes sure the present from SetUp has reached the window before its pixels
    // are copied out.
    GdiFlush();
    CDibTarget capture(64, 48);
    ASSERT_TRUE(capture.Ok());
    HDC dc = GetDC(window->Hwnd());
    // The window's pixels are copied into a readable DIB, so the present is checked on what the
    // window actually holds.
    ASSERT_TRUE(BitBlt(capture.Dc(), 0, 0, 64, 48, dc, 0, 0, SRCCOPY));
    ReleaseDC(window->Hwnd(), dc);
    for (auto p : {std::pair<int, int>{2, 2}, {16, 12}, {16, 20}, {40, 20}, {40, 40}, {63, 47}})
        EXPECT_EQ(capture.Rgb(p.first, p.second), scene.Expected(p.first, p.second) & 0xFFFFFFu)
            << p.first << "," << p.second;
}

TEST_F(WindowPresentTest, TenThousandPresentsLeaveNoGdiObjectOrMemoryBehind)
{
    const GuiCounts before = CountGuiObjects();
    const MemoryUse memoryBefore = CurrentMemoryUse();
    for (int i = 0; i < 10000; ++i)
    {
        Present(window->Hwnd(), scene.base);
        // The queue is drained every 256 presents so messages do not pile up during the loop.
        if (i % 256 == 0)
            CTestWindow::Pump();
    }
    const GuiCounts after = CountGuiObjects();
    const MemoryUse memoryAfter = CurrentMemoryUse();
    ExpectNoGuiGrowth(before, after);
    // A DIB of the 64 x 48 buffer kept per present would be 120 MiB here.
    EXPECT_LT(memoryAfter.counterMiB - memoryBefore.counterMiB, 4.0);
    EXPECT_LT(memoryAfter.committedMiB - memoryBefore.committedMiB, 4.0);
}

TEST_F(COrvDrawContextTest, TwoThreadsPresentTheSameBaseAtOnce)
{
    Composition scene;
    ASSERT_TRUE(scene.Build());
    // (16, 20) lies inside both the square and the bar, so the expected colour depends on both
    // layers.
    const uint32_t expected = scene.Expected(16, 20) & 0xFFFFFFu;
    std::atomic<int> wrong{0};
    auto presenter = [&]
    {
        CDibTarget target(64, 48);
        if (!target.Ok())
        {
            // A target that cannot be made counts as all 1000 presents wrong, so the final check
            // still fails.
            wrong += 1000;
            return;
        }
        for (int i = 0; i < 1000; ++i)
        {
            // Clearing to 0 before each present means a partial copy would leave black at the
            // checked pixel.
            target.Fill(0);
            {
                COrvDrawContext window(target.Dc());
                scene.base.CopyAllTo(window);
            }
            if (target.Rgb(16, 20) != expected)
                ++wrong;
        }
    };
    // Both threads read the same base bitmap concurrently, each presenting into its own target.
    std::thread first(presenter), second(presenter);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0) << "every present copies the whole picture";
}

}  // namespace
