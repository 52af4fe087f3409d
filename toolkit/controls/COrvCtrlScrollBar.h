#pragma once
// A scroll bar: two arrow buttons, page areas before and after the thumb, and the thumb. A press
// on an arrow or a page area steps at once and, held, repeats (first after 500 ms, then every
// 16 ms, counted by the idle ticks); a thumb drag reports the value under it. The bar reports;
// the listener sets the value back. Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvControl.h"

class COrvCtrlScrollBar : public COrvControl
{
public:
    // Fields in the order the panels fill them.
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;        // required
        int32_t height;       // required
        COrvBmp* arrows;      // required: 8 frames stacked, see ArrowFrame
        COrvBmp* background;  // optional
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t vertical;  // non-zero: arrows at top and bottom; 0: at left and right
        int32_t min;
        int32_t max;
        int32_t pageSize;    // the visible amount, for the thumb's size; not negative
        int32_t lineStep;    // per arrow step
        int32_t pageStep;    // per page step
        uint32_t lineColor;  // ARGB of the track edges and the thumb
        int32_t reserved1;
        uint32_t fillColor;  // ARGB of the control's background fill; 0 = none
        int32_t reserved2;
    };
    // Parts under the pointer.
    enum Part : int32_t
    {
        kPartNone = 0,
        kPartFirstArrow = 1,   // up or left
        kPartSecondArrow = 2,  // down or right
        kPartPageBefore = 3,
        kPartPageAfter = 4,
        kPartThumb = 5,
    };
    // Arrow strip frames: first arrow, pressed, inactive, inactive and pressed; then the same for
    // the second arrow.
    static const int32_t kArrowFrames = 8;
    static const int32_t kFirstRepeatMs = 500;
    static const int32_t kRepeatMs = 16;

    COrvCtrlScrollBar();
    ~COrvCtrlScrollBar() override;

    // False, changing nothing, without a layout, with a missing arrow strip or one less than 8
    // rows high, an empty rectangle or a negative page size.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    // Counts the pressed part's repeat down; each time it runs out the part steps again.
    void OnTick(uint32_t elapsedMs) override;
    void SetValue(int32_t value, bool redraw) override;
    void SetMin(int32_t value, bool redraw) override;
    void SetMax(int32_t value, bool redraw) override;

    // The part under (x, y), control coordinates.
    Part HitTest(int x, int y) const;
    Part GetPressedPart() const { return m_nPressed; }
    int32_t GetTrack() const { return m_nTrack; }
    int32_t GetThumbSize() const { return m_nThumbSize; }
    int32_t GetThumbPosition() const { return m_nThumbPosition; }
    int32_t GetTravel() const { return m_nTravel; }

private:
    void ComputeGeometry();
    int32_t ThumbPositionOf(int32_t value) const;
    void Step(Part part);

    Layout m_layout{};
    bool m_bVertical = true;
    int32_t m_nPageSize = 10;
    int32_t m_nLineStep = 1;
    int32_t m_nPageStep = 9;
    uint32_t m_nLineColor = 0xFFFFFFFFu;
    int32_t m_nArrowWidth = 1;
    int32_t m_nArrowHeight = 1;
    Part m_nPressed = kPartNone;
    int32_t m_nTrack = 1;
    int32_t m_nTravel = 1;
    int32_t m_nThumbSize = 1;
    int32_t m_nThumbPosition = 0;
    int32_t m_nRepeat = 0;
    OrvPoint m_press{0, 0};
    int32_t m_nPressValue = 0;
    int32_t m_nPressThumb = 0;
};
