#pragma once
// What several controls answer alike, given once. COrvPressControl: a double click is a second
// press (the button, the fader, the meter, the switches and LEDs, the graphs).
// COrvSwitchingControl adds, for the switches, slide switches and LEDs: a right press belongs to
// the listener alone (menus), the release only lets the capture go (its loss ends the edit, once
// however the press ends), moves are told to the listener, and the value is a position held
// inside the range. Threads as COrvControl.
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
    bool OnLButtonUp(COrvMouse*, int, int, ModifierKeys) override
    {
        OrvReleaseCapture(this);
        return true;
    }
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override
    {
        // Told, not offered: the answer changes nothing.
        OrvListenerTookMove(this, mouse, x, y, modifiers);
        return true;
    }
    void SetValue(int32_t value, bool redraw) override
    {
        if (OrvStoreClamped(m_nValue, value, m_nMin, m_nMax) && redraw)
            m_bDirty = true;
    }
};
