#pragma once
// What several controls answer alike, given once. COrvPressControl: a double click is a second
// press (the button, the fader, the meter, the switches and LEDs, the graphs).
// COrvSwitchingControl adds that a right press belongs to the listener alone (menus): the
// switches, slide switches and LEDs. Threads as COrvControl.
#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/OrvControlCommon.h"

class COrvPressControl : public COrvControl
{
public:
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override
    {
        return OnLButtonDown(mouse, x, y, modifiers);
    }
};

class COrvSwitchingControl : public COrvPressControl
{
public:
    bool OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override
    {
        return OrvTellRButtonDown(this, mouse, x, y, modifiers);
    }
};
