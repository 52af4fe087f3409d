#pragma once
// The panels' slide switches: the toolkit switches drawn with a margin for the focus frame,
// faded while disabled, with corner marks while they hold the keyboard focus. A press gives or
// drops the keyboard focus as the panel chose; a drag follows the pointer unless the panel
// turned it off. Up and '+' step up, down and '-' step down, space flips the lowest bit. Keys
// report, they never set the value (the panel sets the parameter, which comes back).
// Threads as every control (COrvControl.h).
#include <cstdint>

#include "editor/controls/CR4417FxFocusFrame.h"
#include "toolkit/controls/COrvCtrlSlideSwitch.h"

// What both slide switches add to their toolkit class; the frames lie along the switch's axis.
template <class Switch>
class CR4417FxSlideSwitchSkin : public Switch
{
public:
    ~CR4417FxSlideSwitchSkin() override;

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;

    CR4417FxFocusFrame m_focusFrame = kFxSwitchFocusFrame;
    bool m_bDragEnabled = true;

private:
    void ReportPick(int x, int y);
};

extern template class CR4417FxSlideSwitchSkin<COrvCtrlSlideSwitch>;
extern template class CR4417FxSlideSwitchSkin<COrvCtrlHorizontalSlideSwitch>;

class CR4417FxCtrlSlideSwitch : public CR4417FxSlideSwitchSkin<COrvCtrlSlideSwitch>
{
};

class CR4417FxCtrlHorizontalSlideSwitch : public CR4417FxSlideSwitchSkin<COrvCtrlHorizontalSlideSwitch>
{
};
