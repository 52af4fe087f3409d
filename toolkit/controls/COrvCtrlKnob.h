#pragma once
// The rotary control: a vertical strip of knob pictures, one frame per position, and an integer
// value the user drags in one of three modes (OrvKnobMode: 0 circular, 1 relative circular,
// 2 linear; Alt swaps linear with circular). Reports go to the control listener: begin edit at
// the press, values while dragging, end edit when the capture ends. The knob handles no keys.
//
// Threads: as every control (COrvControl.h): UI thread or an editor's idle thread, UI lock held.
#include <atomic>
#include <cstdint>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/OrvControlCommon.h"

// The knob drag mode the host set last (0 circular, 1 relative circular, 2 linear), for every
// open editor; the editor window stores what the host asks for.
extern std::atomic<int32_t> OrvKnobMode;

class COrvCtrlKnob : public COrvControl
{
public:
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;   // 0: the strip's width
        int32_t height;  // 0: strip height / frame count
        COrvBmp* strip;
        COrvBmp* background;  // null: none
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t frameCount;
        int32_t reserved1;
        int32_t min;
        int32_t max;
        int32_t coarseStep;  // value per pixel of a linear drag without Shift
        int32_t reserved2;
    };

    enum DragMode : int32_t
    {
        kDragCircular = 0,
        kDragRelativeCircular = 1,
        kDragLinear = 2,
    };

    COrvCtrlKnob() = default;

    // False, creating nothing, unless the strip holds pixels and at least one row per frame,
    // frameCount >= 1, max > min, coarseStep > 0 and the resulting size is at least 1 x 1.
    virtual bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Draw(COrvDrawContext* context) override;
    void SetBackground(COrvBmp* bitmap, bool redraw) override;
    // Clamped to min..max; the listener is not told.
    void SetValue(int32_t value, bool redraw) override;

    // Position 0..1 along the arc for a point in control coordinates: the scale starts 24 degrees
    // left of the bottom and runs 312 degrees clockwise; the left half of the gap at the bottom
    // gives 0, the right half 1.
    float AngleToValue(int x, int y) const;
    // Value units turned between two points about the centre: 300 degrees span the whole range,
    // clockwise positive.
    float RelativeAngleDelta(const OrvPoint& from, const OrvPoint& to) const;
    // The strip frame shown for value.
    int32_t FrameOf(int32_t value) const;
    int32_t GetDragMode() const { return m_nDragMode; }

protected:
    // min + trunc(span x position): the value of a circular position.
    int32_t ValueAtPosition(float position) const;
    float Span() const { return static_cast<float>(static_cast<int64_t>(m_nMax) - m_nMin); }

    Layout m_layout{};
    OrvPoint m_lastPoint{0, 0};
    // The running value of a relative or linear drag, not clamped to the range.
    int32_t m_nDragValue = 0;
    float m_fPressValue = 0.0f;
    int32_t m_nLastReported = 0;
    int32_t m_nDragMode = kDragLinear;
    float m_fLastPosition = 0.0f;

    // The toolkit's press (default on Ctrl, drag mode, begin edit, first report, capture, cursor),
    // which skinned knobs follow with their own focus step.
    bool Press(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
};

// The unclamped drag value after a linear move from fromY to toY: step units a pixel upward.
int32_t OrvLinearDrag(int32_t dragValue, int fromY, int toY, int32_t step);
