#pragma once
// A 32-bit ARGB back buffer (straight alpha) with the drawing interface: every layer's buffer
// and the window's composition buffer. A copy onto it blends the source over what is there.
#include "toolkit/drawing/COrvDrawContext.h"

class COrvOffscreenContext : public COrvDrawContext
{
public:
    // Not created (IsCreated false) when the bitmap cannot be made; its owner treats it as missing.
    COrvOffscreenContext(int width, int height);
    ~COrvOffscreenContext() override;

    void Erase(float x, float y, float width, float height) override;
    void Win32CopyBmp(int x, int y, int width, int height, COrvBmp* bitmap, int sourceX, int sourceY) override;

    // The target's DrawBitmap with this buffer: a window target copies, an offscreen one blends.
    void CopyTo(COrvDrawContext* target, int x, int y, int width, int height, int sourceX, int sourceY);
    void CopyAllTo(COrvDrawContext* target);
    // A fresh bitmap of the new size (contents cleared); false when it cannot be made.
    bool Resize(int width, int height);

    bool IsCreated() const { return m_bCreated; }
    COrvBmp* GetBitmap() const { return m_pBitmap; }

protected:
    void PlotLine(int x0, int y0, int x1, int y1) override;

private:
    COrvBmp* m_pBitmap = nullptr;
    bool m_bCreated = false;
};
