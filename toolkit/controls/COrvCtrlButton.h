#pragma once
// A momentary button: two frames per state (released, pressed) of a vertical strip. It reports
// its value once, when the button is released over it; nothing on the press. Threads as
// COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"
#include "toolkit/controls/OrvStripControls.h"

class COrvCtrlButton : public COrvPressControl
{
public:
    // width 0 = strip width, height 0 = strip height / (2 x state count); count = states.
    typedef OrvStripLayout Layout;

    COrvCtrlButton() = default;
    ~COrvCtrlButton() override;

    // False, changing nothing, without a layout, with a missing strip, a state count below 1 or a
    // size that comes out empty. The sizes found are written into the copy; the range is left
    // alone (SetValue clamps by the state count).
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    void SetValue(int32_t value, bool redraw) override;

    const Layout& GetLayout() const { return m_layout; }
    bool IsPressed() const { return m_nPressed != 0; }

private:
    static constexpr Layout kInitialLayout{0, 0, 0, 0, nullptr, nullptr, 0, 0, 1, 0};
    Layout m_layout = kInitialLayout;
    uint32_t m_nPressed = 0;
};
