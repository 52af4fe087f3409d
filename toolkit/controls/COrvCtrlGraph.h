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
    bool OnCaptureLost(COrvMouse* mouse) override;

    // The handle being dragged; -1 while no drag runs. Owners prefer it to a search by point.
    int32_t GetDraggedIndex() const { return m_nDragged; }
    int32_t GetSelectedIndex() const { return m_nSelected; }

protected:
    // The common start of a press: offered to the listener (true: consumed, nothing more to do),
    // then the key focus dropped and the capture taken.
    bool PressConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    // The common start of a move: true when there is nothing more to do (consumed by the listener,
    // no capture, no drag).
    bool MoveConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
    void Report(int32_t type, int32_t index, float value1, float value2);

    int32_t m_nDragged = -1;
    int32_t m_nSelected = -1;
};
