#pragma once
// Small pieces shared by the dragged controls (character display, EQ graph, multi-tap view):
// the one sanitising step of shown and reported values, the mouse capture of a control, and the
// optional picture under a control.
#include <cmath>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindow.h"
#include "toolkit/window/COrvWindowLayer.h"

// NaN and infinities become 0, then the value is held inside lo..hi (lo <= hi).
inline float OrvSanitize(float value, float lo, float hi)
{
    if (!std::isfinite(value))
        value = 0.0f;
    return value < lo ? lo : (value > hi ? hi : value);
}

inline COrvMouse* OrvMouseOf(COrvMouse* mouse) { return mouse != nullptr ? mouse : g_pOrvMouse; }

// The Win32 capture goes to the control's window, when it has one (a layer under test has none).
inline void OrvTakeCapture(COrvControl* control, COrvMouse* mouse)
{
    mouse = OrvMouseOf(mouse);
    if (mouse == nullptr)
        return;
    COrvWindowLayer* layer = control->GetLayer();
    COrvWindow* window = layer != nullptr ? layer->GetWindow() : nullptr;
    mouse->SetCapture(control, window != nullptr ? window->GetHandle() : nullptr);
}

inline bool OrvHoldsCapture(const COrvControl* control, COrvMouse* mouse)
{
    mouse = OrvMouseOf(mouse);
    return mouse != nullptr && mouse->GetCaptureListener() == static_cast<const COrvMouseListener*>(control);
}

inline bool OrvHasPixels(const COrvBmp* bitmap)
{
    return bitmap != nullptr && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

// A picture released after creation (or never given) draws nothing.
inline void OrvDrawPicture(COrvDrawContext* context, const OrvRect& rect, COrvBmp* picture, int sourceX, int sourceY)
{
    if (context != nullptr && OrvHasPixels(picture))
        context->DrawBitmap(rect, picture, sourceX, sourceY);
}
