#pragma once
// A window without a Win32 window that records what it presents, and a layer filled with one
// colour, for the composition and routing tests.
#include <vector>

#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvWindow.h"
#include "toolkit/window/COrvWindowLayer.h"
#include "tests/toolkit/drawing/DrawingTestSupport.h"

class RecordingWindow : public COrvWindow
{
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    void PresentRect(const OrvRect* rect) override
    {
        presented.push_back(rect ? *rect : OrvRect{0, 0, kWidth, kHeight});
    }
    void GetClientRect(OrvRect* out) override
    {
        if (out != nullptr)
            *out = OrvRect{0, 0, kWidth, kHeight};
    }
    std::vector<OrvRect> presented;
};

inline bool operator==(const OrvRect& a, const OrvRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const OrvRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// A created, visible layer of one colour.
inline void MakeColouredLayer(COrvWindowLayer& layer, COrvWindow& window, const OrvRect& rect, uint32_t colour)
{
    ASSERT_TRUE(layer.Create(rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect), &window));
    FillBitmap(*layer.GetContext()->GetBitmap(), colour);
    layer.Show(false);
}

inline uint32_t ComposedPixel(COrvWindow& window, int x, int y)
{
    return PixelAt(*window.GetBaseLayer()->GetContext()->GetBitmap(), x, y);
}
