#pragma once
// The screen forms of the window and of the layer, given once: each turns the desktop point into
// the receiver's own coordinates (FromScreen) and hands the event on as the layer dispatch of the
// same kind (the window to its layers, the layer to its controls and itself). The wheel's screen
// form stays with each: it carries a turn. UI thread only.
#include "toolkit/window/COrvMouseListener.h"

class COrvWindowLayer;

class COrvScreenForms : public COrvMouseListener
{
public:
    bool OnScreenLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenRButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenRButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenMButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenMButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenMButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnScreenMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

protected:
    using LocalForm = bool (COrvWindowLayer::*)(COrvMouse*, int, int, ModifierKeys);
    // The desktop point (x, y) in the receiver's coordinates, handed to dispatch.
    virtual bool FromScreen(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) = 0;
};
