#pragma once
// What the EQ graph and the multi-tap view share: handles dragged with the mouse and reported to
// the listener as GraphChange records, the press that starts a drag, its release, and the
// capture loss that ends it. A press on a handle only picks it: the handle then follows the
// pointer's motion from the press, so a click changes nothing and the grab offset is kept.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"

// Passed to OnControlDataChanged; valid during the call only.
struct GraphChange
{
    enum : int32_t
    {
        kFrequencyGain = 0,  // value1 Hz, value2 dB
        kQ = 1,              // value1 Q 0.5..10, value2 0
        kPanLevel = 2,       // value1 pan 0..1, value2 level 0..1
        kPicked = 3,         // a press took hold of the handle; nothing moved (values 0)
    };
    int32_t type;
    int32_t index;
    float value1;
    float value2;
};

class COrvCtrlGraph : public COrvPressControl
{
public:
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // Offered to the listener first; during a drag, the pointer's motion since the last event (a
    // tenth of it with Shift) goes to DragBy. A move to the same pixel moves nothing.
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) final;
    bool OnCaptureLost(COrvMouse* mouse) override;

    // A graph of width x height pixels can be made: each side 1 to kMaxSide.
    static constexpr int32_t kMaxSide = 4096;
    static bool SidesFit(int32_t width, int32_t height)
    {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
    }

    // The handle being dragged; -1 while no drag runs. Owners prefer it to a search by point.
    int32_t GetDraggedIndex() const { return m_nDragged; }
    int32_t GetSelectedIndex() const { return m_nSelected; }

protected:
    // The common start of a press: offered to the listener (true: consumed, nothing more to do),
    // then the key focus dropped and the capture taken.
    bool PressConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    // The dragged handle follows the pointer's motion; only while someone listens.
    virtual void DragBy(float dx, float dy, ModifierKeys modifiers) = 0;
    void Report(int32_t type, int32_t index, float value1, float value2);
    // The common parts of a derived Create. First: false, traced under the class's name, when
    // already created or without a layout that makes sense (then nothing may change). Last: no
    // handle dragged or selected, the control created at (x, y), width x height.
    bool MayCreate(bool layoutMakesSense, const char* className) const;
    bool CreateGraph(int32_t x, int32_t y, int32_t width, int32_t height, ControlKind tag, int32_t index);
    // The common start of Draw: false, drawing nothing, without a context or while hidden; else
    // the rectangle cleared and the background (when there is one) drawn under it.
    bool DrawBackdrop(COrvDrawContext* context, COrvBmp* background, int32_t backgroundX, int32_t backgroundY);
    // A drag begins with the handle at (handleX, handleY) and the pointer at (x, y).
    void StartDrag(float handleX, float handleY, int x, int y);

    int32_t m_nDragged = -1;
    int32_t m_nSelected = -1;
    // Where the dragged handle stands, unclamped, in control coordinates.
    float m_fDragX = 0.0f, m_fDragY = 0.0f;

private:
    OrvPoint m_lastPoint{0, 0};
};
