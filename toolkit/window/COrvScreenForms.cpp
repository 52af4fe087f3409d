/*
 * Gives the ten screen forms of button and move events one body each: each passes the
 * COrvWindowLayer dispatch of the same kind to FromScreen, which the receiver implements to map
 * the desktop point into its own coordinates and hand the event on. The answer is whatever that
 * dispatch returns, so an event counts as consumed only when a layer or control consumed it.
 */
#include "toolkit/window/COrvScreenForms.h"

#include "toolkit/window/COrvWindowLayer.h"

bool COrvScreenForms::OnScreenLButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    // E.g. a capture holder's left-button down at screen (500, 300) reaches DispatchLButtonDown
    // only after FromScreen has mapped that point.
    return FromScreen(&COrvWindowLayer::DispatchLButtonDown, m, x, y, k);
}
bool COrvScreenForms::OnScreenLButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchLButtonDblClk, m, x, y, k);
}
bool COrvScreenForms::OnScreenLButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchLButtonUp, m, x, y, k);
}
bool COrvScreenForms::OnScreenRButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchRButtonDown, m, x, y, k);
}
bool COrvScreenForms::OnScreenRButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchRButtonDblClk, m, x, y, k);
}
bool COrvScreenForms::OnScreenRButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchRButtonUp, m, x, y, k);
}
bool COrvScreenForms::OnScreenMButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchMButtonDown, m, x, y, k);
}
bool COrvScreenForms::OnScreenMButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchMButtonDblClk, m, x, y, k);
}
bool COrvScreenForms::OnScreenMButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchMButtonUp, m, x, y, k);
}
bool COrvScreenForms::OnScreenMouseMove(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return FromScreen(&COrvWindowLayer::DispatchMouseMove, m, x, y, k);
}
