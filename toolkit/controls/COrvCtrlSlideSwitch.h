#pragma once
// Multi-position switches picked by where the pointer is along the switch: the top (vertical) or
// left (horizontal) zone gives the highest position. They report the position picked; the
// listener changes its parameter and sets the value back. The vertical switch's frames are
// stacked, the horizontal switch's side by side, as their default sizes divide the strip.
// Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"
#include "toolkit/controls/OrvStripControls.h"

class COrvCtrlSlideSwitch : public COrvSwitchingControl
{
public:
    // Vertical: width 0 = strip width, height 0 = strip height / positions. Horizontal: width 0 =
    // strip width / positions, height 0 = strip height. count = positions.
    typedef OrvStripLayout Layout;

    COrvCtrlSlideSwitch() = default;
    ~COrvCtrlSlideSwitch() override;

    // False, changing nothing, without a layout, with a missing strip, a position count below 1
    // or a size that comes out empty. The sizes found are written into the copy. Range
    // 0..positions - 1.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;

    const Layout& GetLayout() const { return m_layout; }
    // The position under (x, y), control coordinates.
    int32_t PickPosition(int x, int y) const;

protected:
    explicit COrvCtrlSlideSwitch(bool horizontal) : m_bHorizontal(horizontal) {}

private:
    void ReportPick(int x, int y);

    const bool m_bHorizontal = false;
    Layout m_layout{};
    OrvPoint m_press{0, 0};
};

class COrvCtrlHorizontalSlideSwitch : public COrvCtrlSlideSwitch
{
public:
    COrvCtrlHorizontalSlideSwitch() : COrvCtrlSlideSwitch(true) {}
};
