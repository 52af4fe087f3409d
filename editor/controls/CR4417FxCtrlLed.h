#pragma once
// The panels' LED and push switch: drawn with a margin for the focus frame, faded while
// disabled, with corner marks while they hold the keyboard focus. The LED takes the focus on a
// press and steps with up and down; the switch steps with the arrows, plus and minus and presses
// with space. Keys report, they never set the value (the panel sets the parameter, which comes
// back). Threads as every control (COrvControl.h).
#include <cstdint>

#include "editor/controls/CR4417FxFocusFrame.h"
#include "toolkit/controls/COrvCtrlLed.h"
#include "toolkit/controls/COrvCtrlSwitch.h"

class CR4417FxCtrlLed : public COrvCtrlLed
{
public:
    CR4417FxCtrlLed() = default;
    ~CR4417FxCtrlLed() override;

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;

    CR4417FxFocusFrame m_focusFrame = kFxLedFocusFrame;
};

class CR4417FxCtrlSwitch : public COrvCtrlSwitch
{
public:
    CR4417FxCtrlSwitch() = default;
    ~CR4417FxCtrlSwitch() override;

    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    // Space presses it once per key press; the arrows, '+' and '-' step it.
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnChar(int character) override;

    CR4417FxFocusFrame m_focusFrame = kFxSwitchFocusFrame;
    // The stepping keys report a pointer to the new value through OnControlDataChanged instead of
    // a press (space is a press either way).
    bool m_bReportKeysAsData = true;
};
