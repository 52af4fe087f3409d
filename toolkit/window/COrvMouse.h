#pragma once
// The process's mouse: who holds the capture, the record of the latest routed event, and the
// cursor table.
//
// One object per process while any editor is open: COrvMouse::Create in every editor's open,
// COrvMouse::Release in its close (after the editor window is destroyed, so a capture lost on the
// way still finds the object); the last release deletes it and clears g_pOrvMouse. Used under the
// UI lock, on the UI thread or an editor's idle thread; the Win32 capture calls of the idle thread
// go to the editor window's thread (OrvUiThread.h).
//
// The capture: a listener that takes it (a control starting a drag) receives every button and
// move event of the editor window in its screen forms, wherever the pointer is, until it releases
// the capture or loses it (COrvMouseListener::OnCaptureLost: another listener took it, Win32 took
// it away, an unconsumed release arrived, or its owner went away).
#include <windows.h>

#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvMouseListener.h"

class COrvWindow;

// The latest event the window routed (capture holders are sent events without updating it).
struct OrvMouseRecord
{
    COrvWindow* window;
    OrvPoint screen;
    OrvPoint client;
    ModifierKeys modifiers;
};

class COrvMouse
{
public:
    static bool Create();
    static void Release();

    virtual ~COrvMouse() = default;

    // Makes listener the capture holder and, when window is given and does not hold the Win32
    // capture, gives the Win32 capture to it. The previous holder, when there was one (also when
    // it is listener itself), is sent OnCaptureLost, once.
    void SetCapture(COrvMouseListener* listener, HWND window);
    // Releases the Win32 capture; the holder, when there is one, is sent OnCaptureLost and
    // forgotten.
    void ReleaseCapture();
    // WM_CAPTURECHANGED: Win32 moved the capture; the holder is sent OnCaptureLost and forgotten.
    virtual void OnCaptureChanged();
    // A listener about to be destroyed stops being the holder without being told; the Win32
    // capture is released. Safe from destructors: nothing is called on the listener.
    void Forget(COrvMouseListener* listener);

    COrvMouseListener* GetCaptureListener() const { return m_pCapture; }
    const OrvMouseRecord& GetRecord() const { return m_record; }
    void SetRecord(const OrvMouseRecord& record) { m_record = record; }

    // The pointer position in screen coordinates.
    static void GetCursorPos(OrvPoint& point);

    COrvMouse(const COrvMouse&) = delete;
    COrvMouse& operator=(const COrvMouse&) = delete;

private:
    COrvMouse() = default;
    COrvMouseListener* TakeCapture();
    void ReleaseWin32Capture();

    COrvMouseListener* m_pCapture = nullptr;
    OrvMouseRecord m_record{};
    // The window last given the Win32 capture: its thread is the one that can release it.
    HWND m_hCaptureWindow = nullptr;
};

extern COrvMouse* g_pOrvMouse;

// Cursor table indexes 0-17 (loaded with the first COrvMouse); others are ignored.
typedef int CursorIndex;
enum : CursorIndex
{
    kCursorArrow = 0,
    kCursorIBeam = 4,
    kCursorCross = 5,
    kCursorWait = 7,
    kCursorHand = 10,
    kCursorSizeWE = 15,
    kCursorCount = 18,
};
void OrvSetCursor(CursorIndex index);

// The modifier mask of a button, move or wheel message: Shift and Ctrl from its key flags, Alt
// from the Alt key's state now.
ModifierKeys OrvModifiersFromKeyFlags(WPARAM keyFlags);
