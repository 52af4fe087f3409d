#pragma once
// How a control reports to its owner (the editor's layers). Controls call these on the thread
// that drives them: the UI thread (mouse and keys) or an editor's idle thread (value changes),
// the UI lock held either way. The mouse and key offers come before the control's own handling;
// a true answer consumes the event.
#include <cstdint>

#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouseListener.h"

class COrvControl;

class COrvControlListener
{
public:
    virtual ~COrvControlListener() = default;

    // The integer value changed through the user (LEDs and switches set bit 31 while pressed).
    virtual void OnControlValueChanged(COrvControl*, int32_t) {}
    virtual void OnControlDataChanged(COrvControl*, void*) {}
    // Ctrl+click: true with value makes the control take it.
    virtual bool GetControlDefaultValue(COrvControl*, int32_t*) { return false; }
    // The value the control stands for now (its parameter's, which may have moved since it was
    // last shown): true with value where the owner knows it. Keys step from it.
    virtual bool GetControlCurrentValue(COrvControl*, int32_t*) { return false; }
    virtual void OnControlBeginEdit(COrvControl*) {}
    virtual void OnControlEndEdit(COrvControl*) {}
    virtual bool OnControlLButtonDown(COrvControl*, COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnControlLButtonDblClk(COrvControl*, COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnControlLButtonUp(COrvControl*, COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnControlRButtonDown(COrvControl*, COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual bool OnControlMouseMove(COrvControl*, COrvMouse*, int, int, ModifierKeys) { return false; }
    virtual void OnControlEditEnd(COrvControl*) {}
    virtual void OnControlKeyFocusIn(COrvControl*) {}
    virtual void OnControlKeyFocusOut(COrvControl*) {}
    virtual bool OnControlKeyDown(COrvControl*, KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnControlKeyRepeat(COrvControl*, KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnControlKeyUp(COrvControl*, KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnControlChar(COrvControl*, int, LPARAM) { return false; }
};
