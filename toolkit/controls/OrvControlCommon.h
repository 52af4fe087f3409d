#pragma once
// Steps the controls share: the mouse capture through the process's mouse (given to the
// control's window when it has one, so a drag outside it still arrives), the toolkit's key focus
// taken from whoever types, the one sanitising step and clamp every value passes before it is
// shown, stored or reported, and the optional picture under a control.
// UI thread, UI lock held.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/OrvPi.h"
#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindow.h"
#include "toolkit/window/COrvWindowLayer.h"

inline bool OrvHoldsCapture(const COrvControl* control)
{
    return g_pOrvMouse != nullptr &&
        g_pOrvMouse->GetCaptureListener() == static_cast<const COrvMouseListener*>(control);
}

inline void OrvTakeCapture(COrvControl* control)
{
    if (g_pOrvMouse == nullptr)
        return;
    const COrvWindowLayer* layer = control->GetLayer();
    HWND window = layer != nullptr && layer->GetWindow() != nullptr ? layer->GetWindow()->GetHandle() : nullptr;
    g_pOrvMouse->SetCapture(control, window);
}

// Only the holder releases: releasing for another listener would end its drag.
inline void OrvReleaseCapture(COrvControl* control)
{
    if (OrvHoldsCapture(control))
        g_pOrvMouse->ReleaseCapture();
}

inline void OrvKillToolkitKeyFocus()
{
    if (g_pOrvKey != nullptr)
        g_pOrvKey->KillFocus();
}

// v within lo..hi (lo when hi < lo). Drags compute in double and come here before any integer
// conversion; NaN gives lo.
inline int32_t OrvClampValue(double v, int32_t lo, int32_t hi)
{
    if (!(v > lo))
        return lo;
    if (hi < lo || v >= hi)
        return hi < lo ? lo : hi;
    return static_cast<int32_t>(v);
}

// SetValue's common step: value clamped to lo..hi into stored; true when that changed it.
inline bool OrvStoreClamped(int32_t& stored, int32_t value, int32_t lo, int32_t hi)
{
    const int32_t clamped = value < lo ? lo : (value > hi && hi >= lo ? hi : value);
    if (clamped == stored)
        return false;
    stored = clamped;
    return true;
}

// A derived control's destructor: the listener is cleared first, so nothing the teardown sets
// off reaches the owner, then the control's own Destroy runs (the base destructor would only
// reach the base's).
inline void OrvDestroyOnDelete(COrvControl& control)
{
    control.SetListener(nullptr);
    if (control.IsCreated())
        control.Destroy();
}

// The listener's first look at a press; true when it consumed it.
inline bool OrvListenerTookPress(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    COrvControlListener* listener = control->GetListener();
    return listener != nullptr && listener->OnControlLButtonDown(control, mouse, x, y, modifiers);
}

// Ctrl on a press puts the value the listener calls the default back (redrawn); true when it did.
inline bool OrvRestoreDefaultOnCtrl(COrvControl* control, ModifierKeys modifiers)
{
    COrvControlListener* listener = control->GetListener();
    int32_t defaultValue = 0;
    if ((modifiers & kModifierCtrl) == 0 || listener == nullptr ||
        !listener->GetControlDefaultValue(control, &defaultValue))
        return false;
    control->SetValue(defaultValue, true);
    return true;
}

// A press the control keeps for its own drag: the toolkit's key focus goes, the mouse is held
// and the listener hears an edit begin. False when the listener took the press first.
inline bool OrvClaimPressForEdit(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(control, mouse, x, y, modifiers))
        return false;
    OrvKillToolkitKeyFocus();
    OrvTakeCapture(control);
    if (control->GetListener() != nullptr)
        control->GetListener()->OnControlBeginEdit(control);
    return true;
}

// The same for a move.
inline bool OrvListenerTookMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    COrvControlListener* listener = control->GetListener();
    return listener != nullptr && listener->OnControlMouseMove(control, mouse, x, y, modifiers);
}

// A right press is the listener's alone (menus); the control answers that it was handled.
inline bool OrvTellRButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control->GetListener() != nullptr)
        control->GetListener()->OnControlRButtonDown(control, mouse, x, y, modifiers);
    return true;
}

// NaN and infinities become 0, then the value is held inside lo..hi (lo <= hi).
inline float OrvSanitize(float value, float lo, float hi)
{
    if (!std::isfinite(value))
        value = 0.0f;
    return value < lo ? lo : (value > hi ? hi : value);
}

// Whether every value is finite (a layout's numbers, before any is used).
inline bool OrvAllFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A bitmap a control can draw from: present and not empty.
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
