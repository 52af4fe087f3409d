#pragma once
// Keyboard input of the toolkit.
//
// The editor window is a child of the host's window and gets no keys of its own. A control (or
// layer) that wants keys asks its window's COrvKeyFocus, which makes a tiny EDIT child
// ("ControlForKeyEvents", above the client area) inside the editor window, gives it the Win32
// focus, subclasses it and turns its key messages into toolkit key events for the one
// COrvKeyFocusListener holding it. Separately the process-wide COrvKey records which
// COrvKeyListener holds the toolkit's focus (the editor after a click on empty space).
//
// Threads: everything here runs under the UI lock. Key messages arrive on the UI thread through
// the subclass procedure, which holds the lock for the whole message. Attach/Detach and
// COrvKey's focus changes may also run on an editor's idle thread (a control destroyed by the
// idle pass): the Win32 calls that only work on the window's own thread (SetFocus, DestroyWindow
// of the key window) are then posted to the editor window (OrvUiThreadRequest) and done by its
// window procedure on the UI thread.
#include <windows.h>

#include <cstdint>

#include "toolkit/window/COrvMouseListener.h"
#include "toolkit/window/OrvSubclass.h"

// The virtual-key code of a key, except the arrows (left 28, right 29, up 30, down 31) and
// Delete (127). Raw codes 28-31 and 127 (IME convert keys and the like) would arrive as arrows or
// Delete; they are mapped to kKeyCodeNone first.
typedef int32_t KeyCode;
enum : KeyCode
{
    kKeyCodeNone = 0,
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyLeft = 28,
    kKeyRight = 29,
    kKeyUp = 30,
    kKeyDown = 31,
    kKeySpace = 32,
    kKeyPlus = 107,
    kKeyMinus = 109,
    kKeyDelete = 127,
};
KeyCode OrvTranslateKey(WPARAM virtualKey);
// Shift, Ctrl and Alt as held now (the key-state table of OrvSystemCalls).
ModifierKeys OrvKeyModifiers();

class COrvKeyFocus;
class COrvKey;

class COrvKeyFocusListener
{
public:
    virtual ~COrvKeyFocusListener() = default;
    virtual void OnKeyFocusSet(COrvKeyFocus*) {}
    virtual void OnKeyFocusKilled(COrvKeyFocus*) {}
    virtual bool OnKeyFocusKeyDown(COrvKeyFocus*, KeyCode, int, ModifierKeys) { return false; }
    virtual bool OnKeyFocusKeyRepeat(COrvKeyFocus* focus, KeyCode code, int flags, ModifierKeys modifiers)
    {
        return OnKeyFocusKeyDown(focus, code, flags, modifiers);
    }
    virtual bool OnKeyFocusKeyUp(COrvKeyFocus*, KeyCode, int, ModifierKeys) { return false; }
    // character: 32-255 (a code-page letter as its byte).
    virtual bool OnKeyFocusChar(COrvKeyFocus*, int, LPARAM) { return false; }
    virtual bool HitTest(COrvKeyFocus*, int, int) { return false; }
};

// Only OnSetFocus is ever called (by COrvKey::SetFocus); key messages never reach this interface.
class COrvKeyListener
{
public:
    virtual ~COrvKeyListener() = default;
    virtual bool OnKeyDown(COrvKey*, int, int) { return false; }
    virtual bool OnKeyUp(COrvKey*, int, int) { return false; }
    virtual bool OnKey(COrvKey*, int, int) { return false; }
    virtual bool OnSetFocus(COrvKey*) { return false; }
    virtual bool OnKillFocus(COrvKey*) { return false; }
};

// One per COrvWindow: the window's keyboard capture.
class COrvKeyFocus
{
public:
    COrvKeyFocus() = default;
    // Destroys the key window without telling the holder (its owner is going away).
    virtual ~COrvKeyFocus();

    // Gives the key window to listener inside parent (the editor window); false when either is
    // null or the key window cannot be made (the listener then holds the capture without keys).
    bool Attach(COrvKeyFocusListener* listener, HWND parent);
    // The holder is told OnKeyFocusKilled and forgotten; the key window goes.
    void Detach();

    COrvKeyFocusListener* GetHolder() const { return m_pHolder; }
    bool IsActive() const { return m_bActive; }
    HWND GetKeyWindow() const { return m_hKeyWindow; }

    virtual LRESULT OnSetFocusMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKillFocusMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKeyDownMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKeyUpMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCharMessage(UINT message, WPARAM wParam, LPARAM lParam);

    COrvKeyFocus(const COrvKeyFocus&) = delete;
    COrvKeyFocus& operator=(const COrvKeyFocus&) = delete;

private:
    bool CreateKeyWindow(HWND parent);
    // Restores the EDIT's own procedure and clears the user data at once (no message reaches this
    // object afterwards), then destroys the window on its own thread.
    void DestroyKeyWindow();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // UI lock held: this object's own answer, or the procedure the message goes on to.
    static OrvSubclassAnswer DecideMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    COrvKeyFocusListener* m_pHolder = nullptr;
    bool m_bActive = false;
    HWND m_hKeyWindow = nullptr;
    WNDPROC m_pEditProc = nullptr;
};

// The process's toolkit keyboard focus: from the first editor open to the last close.
class COrvKey
{
public:
    static bool Create();
    static void Release();
    virtual ~COrvKey() = default;

    // listener takes the focus and window the Win32 focus; listener is told OnSetFocus. The old
    // holder is not told.
    void SetFocus(COrvKeyListener* listener, HWND window);
    // Removes the Win32 focus and forgets the holder without telling it.
    void KillFocus();
    COrvKeyListener* GetFocus() const { return m_pHolder; }

    COrvKey(const COrvKey&) = delete;
    COrvKey& operator=(const COrvKey&) = delete;

private:
    COrvKey() = default;
    COrvKeyListener* m_pHolder = nullptr;
    // The window whose thread the Win32 focus calls go to (the last one given the focus).
    HWND m_hWindow = nullptr;
};

extern COrvKey* g_pOrvKey;
