#pragma once
// A knob with two arcs around its picture: the range arc (the span a modulation may cover) and
// the amount arc (the part it covers now), both in the knob's value units. The arcs lie on a
// circle of the strip's half width; 300 degrees from 30 degrees left of the bottom, clockwise.
//
// Threads: as every control (COrvControl.h).
#include <cstdint>

#include "toolkit/controls/COrvCtrlKnob.h"

class COrvCtrlAmtKnob : public COrvCtrlKnob
{
public:
    struct Layout
    {
        COrvCtrlKnob::Layout knob;
        int32_t arcWidth;        // half the pen width; also the margin left and right of the picture
        int32_t verticalMargin;  // above and below the picture
        uint32_t rangeColor;     // ARGB
        uint32_t amountColor;    // ARGB
    };

    // SetData's record: two int32, which arc end and its value.
    enum ArcEnd : int32_t
    {
        kRangeStart = 0,
        kAmountStart = 1,
        kRangeEnd = 2,
        kAmountEnd = 3,
    };

    COrvCtrlAmtKnob() = default;

    // The knob's checks, and margins of at least 0.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);
    void Draw(COrvDrawContext* context) override;
    // data: int32 {ArcEnd, value}; other ends change nothing.
    void SetData(void* data, bool redraw) override;

    int32_t GetArcEnd(ArcEnd end) const;

protected:
    void DrawArcs(COrvDrawContext* context);
    // Counter-clockwise from the positive x axis, in radians; values outside the range sit at its ends.
    float ArcAngle(int32_t value) const;

private:
    // Creating through the plain knob layout would leave the margins unset.
    using COrvCtrlKnob::Create;

protected:
    int32_t m_nArcWidth = 0;
    int32_t m_nVerticalMargin = 0;
    int32_t m_nStripWidth = 1;
    int32_t m_nFrameHeight = 1;
    int32_t m_arc[4] = {0, 0, 1, 0};  // indexed by ArcEnd
    uint32_t m_nRangeColor = 0xFF000000u;
    uint32_t m_nAmountColor = 0xFF00CFFFu;
};
