#pragma once
// What windows, layers and controls answer to the mouse. Every operation answers whether it
// consumed the event; the defaults consume nothing.
//
// Local forms get coordinates of the receiver; screen forms get desktop coordinates and are what a
// capture holder receives, wherever the pointer is. UI thread only (inside the window procedure).
#include <cstdint>

class COrvMouse;

// Bit mask of the modifier keys held during a mouse event.
typedef int32_t ModifierKeys;
enum : ModifierKeys
{
    kModifierShift = 1,
    kModifierCtrl = 2,
    kModifierAlt = 4,
};

class COrvMouseListener
{
public:
    virtual ~COrvMouseListener() = default;

    virtual bool OnLButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnLButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnLButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnRButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnRButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnRButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnMButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnMButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnMButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnMouseMove(COrvMouse*, int, int, ModifierKeys) { return false; }

    virtual bool OnScreenLButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenLButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenLButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenRButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenRButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenRButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenMButtonDown(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenMButtonDblClk(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenMButtonUp(COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenMouseMove(COrvMouse*, int, int, ModifierKeys) { return false; }

    // delta: the wheel's signed turn, in multiples of 120. The third argument is always 0.
    virtual bool OnMouseWheel(COrvMouse*, int, int, int, int, ModifierKeys) { return false; }
    virtual bool OnScreenMouseWheel(COrvMouse*, int, int, int, int, ModifierKeys) { return false; }

    // The capture this listener held went to someone else (or to nobody).
    virtual bool OnCaptureLost(COrvMouse*) { return false; }
};
