#pragma once
// The drawing interface of the toolkit. A window context is made on a Win32 device context for
// one present and copies finished pictures to it opaquely; COrvOffscreenContext is the back
// buffer of a layer and blends what is copied onto it.
//
// This is the part of the interface the window, layers and control base use; the drawing
// operations proper (GDI+ pen and brush, arcs, pies, bitmap text) join it with the draw
// contexts' own work. Lines and outlines here are one pixel wide and axis-aligned, which is all
// the focus frame needs.
//
// Threads: a context and its bitmap are used by one thread at a time (the UI lock's holder).
#include <windows.h>

#include <cstdint>

#include "toolkit/OrvGeometry.h"

class COrvBmp;

class COrvDrawContext
{
public:
    // The device context belongs to the caller and outlives the context.
    explicit COrvDrawContext(HDC dc);
    virtual ~COrvDrawContext() = default;

    virtual void MoveTo(int x, int y);
    virtual void MoveTo(float x, float y);
    virtual void LineTo(int x, int y);
    virtual void LineTo(float x, float y);
    virtual void ClearRect(const OrvRect& rect);
    virtual void ClearRect(int x, int y, int width, int height);
    virtual void ClearRect(float x, float y, float width, float height);
    virtual void DrawRect(const OrvRect& rect);
    virtual void DrawRect(int x, int y, int width, int height);
    virtual void DrawRect(float x, float y, float width, float height);
    virtual void DrawBitmap(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY);
    virtual void Erase(float x, float y, float width, float height);
    virtual void Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY);

    void SetPenColor(uint32_t color) { m_nPenColor = color; }
    void SetPenWidth(float width) { m_fPenWidth = width; }
    void SetFillColor(uint32_t color) { m_nFillColor = color; }
    uint32_t GetPenColor() const { return m_nPenColor; }

    COrvDrawContext(const COrvDrawContext&) = delete;
    COrvDrawContext& operator=(const COrvDrawContext&) = delete;

protected:
    // One pixel-wide axis-aligned span from (x0, y0) to (x1, y1), both ends included.
    virtual void PlotLine(int x0, int y0, int x1, int y1);

    HDC m_hDC;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    uint32_t m_nFillColor = 0;
    uint32_t m_nPenColor = 0;
    float m_fPenWidth = 1.0f;
};
