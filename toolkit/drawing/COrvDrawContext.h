#pragma once
// The one drawing interface of the editor: lines, rectangles, circles, pies and arcs through GDI+
// with one pen and one solid brush, and bitmap copies. This class is the window context: made on a
// Win32 device context for one present and destroyed right after it; its bitmap copies are opaque
// BitBlts. COrvOffscreenContext draws into a bitmap of its own and blends its copies.
//
// Threads: the UI thread and the idle thread (under the UI lock); a context and the bitmaps it
// draws are used by one thread at a time. A context made on the idle thread must not raise a
// message box there, so a failure to construct is traced, and the context then draws nothing.
//
// Each GDI+ object keeps the status of its last failed call; drawing never reports failure.
// Angles are in radians. GDI+ must be running (OrvGdiplus.h) while contexts exist.
#include <windows.h>

#include <cstdint>

#include "toolkit/OrvGeometry.h"
#include "toolkit/drawing/OrvGdiplus.h"

class COrvBmp;
struct OrvPieBox;

class COrvDrawContext
{
public:
    // The device context stays the caller's: it gets it before and releases it after.
    explicit COrvDrawContext(HDC dc);
    virtual ~COrvDrawContext();

    // Graphics, pen and brush all exist; a context without them draws nothing.
    bool HasGraphics() const { return m_pGraphics != nullptr && m_pPen != nullptr && m_pBrush != nullptr; }

    virtual void MoveTo(int x, int y);
    virtual void MoveTo(float x, float y);
    virtual void LineTo(int x, int y);
    // A line with the pen from the current point, which then moves to (x, y).
    virtual void LineTo(float x, float y);

    virtual void ClearRect(const OrvRect& rect);
    virtual void ClearRect(int x, int y, int width, int height);
    virtual void ClearRect(float x, float y, float width, float height);

    virtual void FillRect(const OrvRect& rect);
    virtual void FillRect(int x, int y, int width, int height);
    // Filled with the brush from (x - 0.5, y - 0.5), so that the integer grid covers whole pixels.
    virtual void FillRect(float x, float y, float width, float height);

    virtual void DrawRect(const OrvRect& rect);
    virtual void DrawRect(int x, int y, int width, int height);
    // The pen's outline through the outermost pixels of the width x height rectangle.
    virtual void DrawRect(float x, float y, float width, float height);

    // A full circle: a pie with a sweep of -360 degrees.
    virtual void FillCircle(float cx, float cy, float r);
    virtual void DrawCircle(float cx, float cy, float r);

    // angle counter-clockwise from the positive x axis; sweep positive is clockwise on screen.
    virtual void FillPie(float cx, float cy, float r, float angle, float sweep);
    virtual void FillPie(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise);
    virtual void DrawArc(float cx, float cy, float r, float angle, float sweep);
    virtual void DrawArc(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise);
    // Clears the pie to transparent black through a clip. The first form leaves the smoothing
    // mode at high quality.
    virtual void ClearPie(float cx, float cy, float r, float angle, float sweep);
    virtual void ClearPie(float cx, float cy, float r, float startAngle, float endAngle, bool clockwise);

    virtual void DrawBitmap(const OrvRect& rect, COrvBmp* bitmap, int sourceX, int sourceY);
    virtual void DrawBitmap(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY);
    virtual void DrawBitmapAlpha(const OrvRect& rect, COrvBmp* bitmap, float opacity, int sourceX, int sourceY);
    virtual void DrawBitmapAlpha(
        int x, int y, int width, int height, COrvBmp* bitmap, float opacity, int sourceX, int sourceY);

    // Window: fills with opaque white; offscreen: clears to transparent black. Empty and negative
    // rectangles do nothing.
    virtual void Erase(float x, float y, float width, float height);
    virtual void FillRectF(float x, float y, float width, float height);
    // Window: an opaque copy of the bitmap region (sourceX, sourceY, width, height) to (x, y),
    // alpha unused, pixels outside the bitmap black. Offscreen: a blend.
    virtual void Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY);
    // Window: the same as Win32CopyBmp, the opacity unused. Offscreen: a blend with the opacity.
    virtual void Win32CopyBmpAlpha(
        int x, int y, int width, int height, COrvBmp* bitmap, float opacity, int sourceX, int sourceY);

    void SetPenColor(uint32_t argb);
    void SetPenWidth(float width);
    void SetFillColor(uint32_t argb);

    // Fixed-pitch text from a vertical strip of 128 glyphs (glyph c at row glyphHeight * c): up to
    // length characters, ending at a NUL. A glyph width of 0 means the strip's width, a glyph
    // height of 0 the strip's height / 128. Bytes 128-255 have no glyph: they draw nothing but keep
    // their cell, so the characters after them stay in their columns.
    void DrawBitmapText(int x, int y, const char* text, int length, COrvBmp* strip, int glyphWidth, int glyphHeight);

    // Status of the last failed GDI+ call on each object (Gdiplus::Ok while none failed).
    GpStatus GetGraphicsStatus() const { return m_graphicsStatus; }
    GpStatus GetPenStatus() const { return m_penStatus; }
    GpStatus GetBrushStatus() const { return m_brushStatus; }

    COrvDrawContext(const COrvDrawContext&) = delete;
    COrvDrawContext& operator=(const COrvDrawContext&) = delete;

protected:
    // For contexts that make their graphics themselves (no device context).
    COrvDrawContext();

    // The black pen of width 1 and the black brush; false, traced for `who`, when either fails.
    bool CreatePenAndBrush(const char* who);
    // Takes ownership of graphics made on the context's surface.
    void SetGraphics(Gdiplus::GpGraphics* graphics) { m_pGraphics = graphics; }
    void DeleteGraphics();
    Gdiplus::GpGraphics* Graphics() const { return m_pGraphics; }
    void RecordGraphics(GpStatus status);

private:
    void RecordPen(GpStatus status);
    void RecordBrush(GpStatus status);
    void FillPieBox(const OrvPieBox& box);
    void DrawArcBox(const OrvPieBox& box);
    void ClearPieBox(const OrvPieBox& box);

    HDC m_hdc = nullptr;
    Gdiplus::GpGraphics* m_pGraphics = nullptr;
    GpStatus m_graphicsStatus = Gdiplus::Ok;
    Gdiplus::GpPen* m_pPen = nullptr;
    GpStatus m_penStatus = Gdiplus::Ok;
    Gdiplus::GpSolidFill* m_pBrush = nullptr;
    GpStatus m_brushStatus = Gdiplus::Ok;
    float m_fCurrentX = 0.0f;
    float m_fCurrentY = 0.0f;
    uint32_t m_fillColor = 0;
    uint32_t m_penColor = 0;
    float m_fPenWidth = 1.0f;
};
