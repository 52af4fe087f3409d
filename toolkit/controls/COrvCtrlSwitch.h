#pragma once
// A push switch: two frames per state (released, pressed) of a vertical strip. A press reports
// the value with bit 31 set, the release the plain value; the space bar reports a press without a
// release. The listener changes its parameter and sets the value back. Threads as COrvControl.
#include <cstdint>

#include "toolkit/controls/COrvPressControl.h"
#include "toolkit/controls/OrvStripControls.h"

class COrvCtrlSwitch : public COrvSwitchingControl
{
public:
    // width 0 = strip width, height 0 = strip height / (2 x state count); count = states.
    typedef OrvStripLayout Layout;

    COrvCtrlSwitch() = default;
    ~COrvCtrlSwitch() override;

    // False, changing nothing, without a layout, with a missing strip, a state count below 1 or a
    // size that comes out empty. Range 0..states - 1.
    bool Create(const Layout* layout, ControlKind tag, int32_t index);

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnCaptureLost(COrvMouse* mouse) override;
    void Reset() override;
    void Destroy() override;
    void Draw(COrvDrawContext* context) override;
    // Bit 31 set shows the pressed look, clear shows the released one; then the value, bit 31
    // included, is clamped (a pressed value becomes min) and stored.
    void SetValue(int32_t value, bool redraw) override;
    // Space, while no mouse press holds the switch: the value with bit 31, and no release.
    bool OnChar(int character) override;
    // A held key makes its character again with every repeat: the switch is pressed once per
    // key press, so a repeated space reaches neither the listener nor OnChar.
    bool OnKeyFocusChar(COrvKeyFocus* focus, int character, LPARAM lParam) override;

    bool IsPressed() const { return m_nPressed != 0; }

protected:
    COrvBmp* m_pStrip = nullptr;
    COrvBmp* m_pBackground = nullptr;
    int32_t m_nBackgroundX = 0;
    int32_t m_nBackgroundY = 0;
    int32_t m_nStates = 0;
    int32_t m_nFrames = 0;
    bool m_bSpaceBar = false;
    uint32_t m_nPressed = 0;
};
