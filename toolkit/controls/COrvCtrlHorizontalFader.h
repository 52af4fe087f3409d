#pragma once
// A cap bitmap sliding along a horizontal track drawn in the background. A press on the cap's
// rows starts a drag (beside the cap the value first jumps to put the cap's middle under the
// pointer); each pixel of drag moves the value by the coarse step, by the fine step with Shift;
// Ctrl+click takes the listener's default. The fader reports; the listener sets the value back.
// Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"

class COrvCtrlHorizontalFader : public COrvPressControl
{
public:
    // Fields in the order the panels fill them.
    struct Layout
    {
        int32_t x;
        int32_t y;
        int32_t width;  // track area; see the rectangle below
        int32_t height;
        COrvBmp* cap;         // required
        COrvBmp* background;  // optional: track and surroundings
        int32_t backgroundX;
        int32_t backgroundY;
        int32_t reserved1;
        int32_t capX;       // start of the cap's travel inside the control
        int32_t capY;       // top of the cap inside the control
        int32_t capWidth;   // 0 = cap bitmap width
        int32_t capHeight;  // 0 = cap bitmap height
        int32_t travel;     // pixels the cap's left edge and width share; wider than the cap
        int32_t min;
        int32_t max;  // at least min
        int32_t initialValue;
        int32_t coarseStep;  // value per pixel of drag
        int32_t fineStep;    // value per pixel of drag with Shift
        int32_t reserved2;
    };

    COrvCtrlHorizontalFader() = default;
    ~COrvCtrlHorizontalFader() override;

    // False, changing nothing, without a layout, with a missing cap bitmap, max below min, a
    // travel not wider than the cap or a size that comes out empty. The rectangle is the track
    // area widened by what the cap bitmap adds to the cap, and grown to every pixel the cap can
    // draw on, so a moving cap leaves nothing behind outside the area the fader redraws.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    void SetValue(int32_t value, bool redraw) override;

    // Pixels from the cap x offset to the cap's left edge.
    int32_t GetCapPosition() const { return m_nCapPosition; }

protected:
    void UpdateCapPosition();
    void Report(double value);
    void EndGesture();
    // A press on the cap's rows opens an edit (the listener hears it begin); one above or below
    // them starts no drag. False for the latter.
    bool OpenCapEdit(int y);
    // Whether local x lies on the cap.
    bool IsOnCap(int x) const;
    // A drag from local x, the value first set to `value` (reported).
    void StartDrag(int x, double value);

    // Until Create and after Destroy: a one-value range, so the cap arithmetic never divides by 0.
    Layout m_layout{};
    int32_t m_nCapPosition = 0;
    // Unclamped, so that a drag past an end comes back only as far as the pointer does.
    double m_fDragValue = 0.0;
    int m_nLastX = 0;
    bool m_bDragging = false;
    bool m_bEditOpen = false;  // a BeginEdit awaits its EndEdit
};
