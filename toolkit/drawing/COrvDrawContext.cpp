/*
 * Draws onto a window or memory DC through a GDI+ Graphics made from that DC, with one pen and one
 * solid brush whose setters change them in place. The int and OrvRect overloads convert and
 * forward to the float forms, and pies and arcs pass through an OrvPieBox. Failures never stop
 * drawing: each GDI+ status lands in one of three slots, and each slot keeps the last failure.
 * Bitmaps bypass GDI+: the Graphics is flushed, then a DIB copy of the bitmap is blitted to the DC
 * with GDI.
 */
#include "toolkit/drawing/COrvDrawContext.h"

#include "base/OrvPi.h"
#include "base/OrvTrace.h"
#include "toolkit/OrvShownChar.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/OrvDrawMath.h"

namespace
{
const Gdiplus::ARGB kOpaqueBlack = 0xFF000000u;
const Gdiplus::ARGB kOpaqueWhite = 0xFFFFFFFFu;

// Ok never overwrites a failure: after Ok, OutOfMemory, Ok the slot holds OutOfMemory.
void Record(GpStatus& slot, GpStatus status)
{
    if (status != Gdiplus::Ok)
        slot = status;
}
}  // namespace

COrvDrawContext::COrvDrawContext() = default;

COrvDrawContext::COrvDrawContext(HDC dc) : m_hdc(dc)
{
    Gdiplus::GpGraphics* graphics = nullptr;
    // A null DC records InvalidParameter and leaves the context without a Graphics, pen or brush.
    const GpStatus status = dc != nullptr ? gdip::GdipCreateFromHDC(dc, &graphics) : Gdiplus::InvalidParameter;
    if (status != Gdiplus::Ok || graphics == nullptr)
    {
        RecordGraphics(status);
        if (graphics != nullptr)
            gdip::GdipDeleteGraphics(graphics);
        OrvTrace("COrvDrawContext::COrvDrawContext() - %s", "Failed to create Graphics.");
        return;
    }
    m_pGraphics = graphics;
    // Source copy makes fills and lines replace pixels, alpha included, instead of blending over
    // them.
    RecordGraphics(gdip::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy));
    // This line is reached only with a Graphics; the default constructor makes none of the three.
    CreatePenAndBrush("COrvDrawContext::COrvDrawContext()");
}

COrvDrawContext::~COrvDrawContext()
{
    if (m_pBrush != nullptr)
        gdip::GdipDeleteBrush(m_pBrush);
    if (m_pPen != nullptr)
        gdip::GdipDeletePen(m_pPen);
    DeleteGraphics();
}

bool COrvDrawContext::CreatePenAndBrush(const char* who)
{
    Gdiplus::GpPen* pen = nullptr;
    const GpStatus penStatus = gdip::GdipCreatePen1(kOpaqueBlack, 1.0f, Gdiplus::UnitWorld, &pen);
    if (penStatus != Gdiplus::Ok || pen == nullptr)
    {
        // When the pen fails, the brush is never tried, so both stay null.
        RecordPen(penStatus);
        if (pen != nullptr)
            gdip::GdipDeletePen(pen);
        OrvTrace("%s - %s", who, "Failed to create a Pen object.");
        return false;
    }
    m_pPen = pen;
    Gdiplus::GpSolidFill* brush = nullptr;
    const GpStatus brushStatus = gdip::GdipCreateSolidFill(kOpaqueBlack, &brush);
    if (brushStatus != Gdiplus::Ok || brush == nullptr)
    {
        RecordBrush(brushStatus);
        if (brush != nullptr)
            gdip::GdipDeleteBrush(brush);
        OrvTrace("%s - %s", who, "Failed to create a SolidBrush object.");
        return false;
    }
    m_pBrush = brush;
    return true;
}

void COrvDrawContext::DeleteGraphics()
{
    if (m_pGraphics != nullptr)
        gdip::GdipDeleteGraphics(m_pGraphics);
    m_pGraphics = nullptr;
}

void COrvDrawContext::RecordGraphics(GpStatus status) { Record(m_graphicsStatus, status); }
void COrvDrawContext::RecordPen(GpStatus status) { Record(m_penStatus, status); }
void COrvDrawContext::RecordBrush(GpStatus status) { Record(m_brushStatus, status); }

void COrvDrawContext::MoveTo(int x, int y) { MoveTo(float(x), float(y)); }

void COrvDrawContext::MoveTo(float x, float y)
{
    m_fCurrentX = x;
    m_fCurrentY = y;
}

void COrvDrawContext::LineTo(int x, int y) { LineTo(float(x), float(y)); }

// The current point moves even without a Graphics, so a chain of LineTo calls stays in step.
void COrvDrawContext::LineTo(float x, float y)
{
    if (HasGraphics())
        RecordGraphics(gdip::GdipDrawLine(m_pGraphics, m_pPen, m_fCurrentX, m_fCurrentY, x, y));
    MoveTo(x, y);
}

void COrvDrawContext::ClearRect(const OrvRect& rect)
{
    ClearRect(float(rect.left), float(rect.top), float(OrvRectWidth(rect)), float(OrvRectHeight(rect)));
}

void COrvDrawContext::ClearRect(int x, int y, int width, int height)
{
    ClearRect(float(x), float(y), float(width), float(height));
}

// Clearing a rectangle fills it with opaque white through Erase, unlike ClearPie, which leaves
// transparent black.
void COrvDrawContext::ClearRect(float x, float y, float width, float height) { Erase(x, y, width, height); }

void COrvDrawContext::FillRect(const OrvRect& rect)
{
    FillRect(float(rect.left), float(rect.top), float(OrvRectWidth(rect)), float(OrvRectHeight(rect)));
}

void COrvDrawContext::FillRect(int x, int y, int width, int height)
{
    FillRectF(float(x), float(y), float(width), float(height));
}

void COrvDrawContext::FillRect(float x, float y, float width, float height) { FillRectF(x, y, width, height); }

void COrvDrawContext::FillRectF(float x, float y, float width, float height)
{
    // The fill is moved half a pixel up and left: a 4 x 4 fill at (0, 0) spans -0.5 to 3.5 on each
    // axis.
    if (HasGraphics())
        RecordGraphics(gdip::GdipFillRectangle(m_pGraphics, m_pBrush, x - 0.5f, y - 0.5f, width, height));
}

void COrvDrawContext::DrawRect(const OrvRect& rect)
{
    DrawRect(float(rect.left), float(rect.top), float(OrvRectWidth(rect)), float(OrvRectHeight(rect)));
}

void COrvDrawContext::DrawRect(int x, int y, int width, int height)
{
    DrawRect(float(x), float(y), float(width), float(height));
}

void COrvDrawContext::DrawRect(float x, float y, float width, float height)
{
    // The outline is drawn over width - 1 and height - 1, so for a 10-wide rectangle at x = 0 the
    // pen runs along columns 0 and 9, inside the rectangle's 10 columns.
    if (HasGraphics())
        RecordGraphics(gdip::GdipDrawRectangle(m_pGraphics, m_pPen, x, y, width - 1.0f, height - 1.0f));
}

// 2 pi in single precision: the sweep comes out as a full turn, negative.
void COrvDrawContext::FillCircle(float cx, float cy, float r) { FillPie(cx, cy, r, 0.0f, 2.0f * kPiOf<float>, false); }

void COrvDrawContext::DrawCircle(float cx, float cy, float r) { DrawArc(cx, cy, r, 0.0f, 2.0f * kPiOf<float>, false); }

void COrvDrawContext::FillPie(float cx, float cy, float r, float angle, float sweep)
{
    // Both angle forms reduce to an OrvPieBox: a square of side box.side at (left, top), with a
    // start and a sweep in degrees as GDI+ takes them.
    FillPieBox(OrvPieFromAngle(cx, cy, r, angle, sweep));
}

void COrvDrawContext::FillPie(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise)
{
    FillPieBox(OrvPieFromStartEnd(cx, cy, r, startAngle, endAngle, clockwise));
}

void COrvDrawContext::DrawArc(float cx, float cy, float r, float angle, float sweep)
{
    DrawArcBox(OrvPieFromAngle(cx, cy, r, angle, sweep));
}

void COrvDrawContext::DrawArc(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise)
{
    DrawArcBox(OrvPieFromStartEnd(cx, cy, r, startAngle, endAngle, clockwise));
}

void COrvDrawContext::ClearPie(float cx, float cy, float r, float angle, float sweep)
{
    if (!HasGraphics())
        return;
    // High-quality smoothing stays set on the Graphics afterwards, for every later call.
    RecordGraphics(gdip::GdipSetSmoothingMode(m_pGraphics, Gdiplus::SmoothingModeHighQuality));
    ClearPieBox(OrvPieFromAngle(cx, cy, r, angle, sweep));
}

void COrvDrawContext::ClearPie(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise)
{
    ClearPieBox(OrvPieFromStartEnd(cx, cy, r, startAngle, endAngle, clockwise));
}

void COrvDrawContext::FillPieBox(const OrvPieBox& box)
{
    if (HasGraphics())
        RecordGraphics(gdip::GdipFillPie(
            m_pGraphics, m_pBrush, box.left, box.top, box.side, box.side, box.startDegrees, box.sweepDegrees));
}

void COrvDrawContext::DrawArcBox(const OrvPieBox& box)
{
    if (HasGraphics())
        RecordGraphics(gdip::GdipDrawArc(
            m_pGraphics, m_pPen, box.left, box.top, box.side, box.side, box.startDegrees, box.sweepDegrees));
}

void COrvDrawContext::ClearPieBox(const OrvPieBox& box)
{
    if (!HasGraphics())
        return;
    Gdiplus::GpPath* path = nullptr;
    // The clear goes through a clip path because GdipGraphicsClear has no shape of its own; it
    // fills the whole clip with ARGB 0, which is transparent black.
    GpStatus status = gdip::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
    RecordGraphics(status);
    if (status != Gdiplus::Ok || path == nullptr)
        return;
    status = gdip::GdipAddPathPie(path, box.left, box.top, box.side, box.side, box.startDegrees, box.sweepDegrees);
    RecordGraphics(status);
    if (status == Gdiplus::Ok)
    {
        status = gdip::GdipSetClipPath(m_pGraphics, path, Gdiplus::CombineModeReplace);
        RecordGraphics(status);
        // Without the clip in place the clear would take the whole surface.
        if (status == Gdiplus::Ok)
            RecordGraphics(gdip::GdipGraphicsClear(m_pGraphics, 0));
        // The clip is reset to none, even if one was set before this call.
        RecordGraphics(gdip::GdipResetClip(m_pGraphics));
    }
    // Once the path exists, it is deleted on every path out of this method.
    gdip::GdipDeletePath(path);
}

void COrvDrawContext::DrawBitmap(const OrvRect& rect, COrvBmp* bitmap, int sourceX, int sourceY)
{
    DrawBitmap(rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect), bitmap, sourceX, sourceY);
}

void COrvDrawContext::DrawBitmap(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY)
{
    Win32CopyBmp(x, y, width, height, bitmap, sourceX, sourceY);
}

void COrvDrawContext::DrawBitmapAlpha(const OrvRect& rect, COrvBmp* bitmap, float opacity, int sourceX, int sourceY)
{
    DrawBitmapAlpha(rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect), bitmap, opacity, sourceX, sourceY);
}

void COrvDrawContext::DrawBitmapAlpha(
    int x, int y, int width, int height, COrvBmp* bitmap, float opacity, int sourceX, int sourceY)
{
    Win32CopyBmpAlpha(x, y, width, height, bitmap, opacity, sourceX, sourceY);
}

void COrvDrawContext::Erase(float x, float y, float width, float height)
{
    // The negated test also refuses NaN sizes.
    if (!HasGraphics() || !(width > 0.0f && height > 0.0f))
        return;
    // A temporary brush is used, so the shared brush keeps the colour that SetFillColor gave it.
    Gdiplus::GpSolidFill* white = nullptr;
    const GpStatus status = gdip::GdipCreateSolidFill(kOpaqueWhite, &white);
    RecordGraphics(status);
    if (status == Gdiplus::Ok && white != nullptr)
        RecordGraphics(gdip::GdipFillRectangle(m_pGraphics, white, x, y, width, height));
    if (white != nullptr)
        gdip::GdipDeleteBrush(white);
}

void COrvDrawContext::Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY)
{
    if (m_hdc == nullptr || bitmap == nullptr)
        return;
    RECT box;
    const int region = GetClipBox(m_hdc, &box);
    // There is nothing to draw when the DC's visible region is empty or cannot be read.
    if (region == ERROR || region == NULLREGION)
        return;
    OrvCopyArea area{x, y, width, height, sourceX, sourceY};
    // area may come back changed; its fields drive the copy and the blit below, and a false answer
    // draws nothing.
    if (!OrvClipWindowCopy(
            area, OrvRect{box.left, box.top, box.right, box.bottom}, bitmap->GetWidth(), bitmap->GetHeight()))
        return;
    // The flush makes pending GDI+ output reach the DC before BitBlt writes to it, so earlier
    // drawing does not land on top of the bitmap.
    if (m_pGraphics != nullptr)
        RecordGraphics(gdip::GdipFlush(m_pGraphics, Gdiplus::FlushIntentionSync));

    // The DIB and its device context live for this copy only: two presents never share one, and
    // every path below deletes both.
    HBITMAP dib = bitmap->CreateDibCopy(area.sx, area.sy, area.w, area.h);
    if (dib == nullptr)
    {
        OrvTrace("COrvDrawContext::Win32CopyBmp() - %s", "Failed to copy the bitmap.");
        return;
    }
    HDC memory = CreateCompatibleDC(m_hdc);
    if (memory == nullptr)
    {
        OrvTrace("COrvDrawContext::Win32CopyBmp() - %s", "Failed to call CreateCompatibleDC().");
    }
    else
    {
        HGDIOBJ previous = SelectObject(memory, dib);
        // A failed select skips the blit but still deletes the DC and the DIB.
        if (previous != nullptr && previous != HGDI_ERROR)
        {
            BitBlt(m_hdc, area.x, area.y, area.w, area.h, memory, 0, 0, SRCCOPY);
            // The DIB is selected out again before DeleteDC and DeleteObject run.
            SelectObject(memory, previous);
        }
        DeleteDC(memory);
    }
    DeleteObject(dib);
}

void COrvDrawContext::Win32CopyBmpAlpha(
    int x, int y, int width, int height, COrvBmp* bitmap, float, int sourceX, int sourceY)
{
    Win32CopyBmp(x, y, width, height, bitmap, sourceX, sourceY);
}

void COrvDrawContext::SetPenColor(uint32_t argb)
{
    // The colour is stored even when no pen exists.
    m_penColor = argb;
    if (m_pPen != nullptr)
        RecordPen(gdip::GdipSetPenColor(m_pPen, argb));
}

void COrvDrawContext::SetPenWidth(float width)
{
    m_fPenWidth = width;
    if (m_pPen != nullptr)
        RecordPen(gdip::GdipSetPenWidth(m_pPen, width));
}

void COrvDrawContext::SetFillColor(uint32_t argb)
{
    m_fillColor = argb;
    if (m_pBrush != nullptr)
        RecordBrush(gdip::GdipSetSolidFillColor(m_pBrush, argb));
}

void COrvDrawContext::DrawBitmapText(
    int x, int y, const char* text, int length, COrvBmp* strip, int glyphWidth, int glyphHeight)
{
    if (text == nullptr || strip == nullptr)
        return;
    // A glyph width of 0 takes the whole strip width; a height of 0 takes a 128th of the strip's
    // height, with the 128 cells stacked.
    const int64_t width = glyphWidth != 0 ? glyphWidth : strip->GetWidth();
    const int64_t height = glyphHeight != 0 ? glyphHeight : strip->GetHeight() / 128;
    if (width <= 0 || height <= 0)
        return;
    // The loop stops after length characters or at the first NUL, whichever comes first; a
    // negative length draws nothing.
    for (int i = 0; i < length && text[i] != '\0'; ++i)
    {
        const auto c = static_cast<unsigned char>(OrvShownChar(text[i]));
        // In 64-bit arithmetic, a cell that would start past INT32_MAX ends the line instead of
        // wrapping.
        const int64_t cellX = x + width * i;
        if (cellX > INT32_MAX)
            break;
        // Glyph c sits at source row height * c, so with 8-pixel cells code 65 reads from row 520.
        // A row beyond int range skips that glyph only.
        if (height * c <= INT32_MAX)
            DrawBitmap(int(cellX), y, int(width), int(height), strip, 0, int(height * c));
    }
}
