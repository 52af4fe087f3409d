#pragma once
// The VST editor window of the toolkit: one child window inside the host's window, composed from
// layers, with one idle thread per open editor that presents the composed picture after a paint
// request and runs the editor's idle work every 16 ms.
//
// Threads and locks (the UI lock is COrvUiLock, COrvLocks.h):
// - Host UI thread: open, close, idle, getRect, setKnobMode, and the window procedure. The window
//   procedure holds the UI lock for the editor's own handling of a message; the default
//   procedure (the host's keyboard menus among what it runs) is called once the lock is let go.
//   Open and close take the lock for their work.
// - Idle thread: one tick every 16 ms holding the UI lock for the whole pass, present included.
//   It takes the lock with TryEnter, waiting on the stop event between tries, so it never blocks
//   on what the UI thread holds and close's join always ends.
// - close stops the idle thread with every hold of the calling thread on the UI lock released,
//   waits at most kStopWaitMs (traced when it runs out), and only then destroys layers, window and
//   the process's mouse and key objects (after DestroyWindow, so a capture lost on the way still
//   finds them).
// - The idle thread calls no host callback and does no Win32 call that belongs to the window's
//   thread: SetFocus, SetCapture, ReleaseCapture and DestroyWindow of the key window are posted
//   to this window (OrvUiThread.h) and done by its window procedure. The host calls UI code makes
//   under the UI lock wait in the plug-in editor's host port until the lock is let go.
// - Notifications from the plug-in core only set atomics in the derived editor; OnIdle applies them.
// - Each editor is a modal owner (COrvLocks.h): its window procedure, open and close work for it,
//   so a modal loop started from its windows raises its own depth, and the end of each of its
//   window messages tells it (OnUiLockReleased) with the UI lock free. While a loop of its own
//   runs, OnIdle must not delete layers or controls: the derived editor defers panel switches and
//   layer deletion until its depth is 0 again. Other editors' loops do not concern it.
// - Mouse messages reach the layers only while TakesInput (a derived editor refuses them while
//   what it shows no longer matches its plug-in and cannot be replaced yet).
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/COrvLocks.h"
#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvWindow.h"
#include "vst/AEffEditor.h"

class COrvVstEditor : public AEffEditor, public COrvWindow, public COrvKeyListener, public COrvModalOwner
{
public:
    static constexpr DWORD kIdlePeriodMs = 16;
    static constexpr DWORD kStopWaitMs = 5000;

    explicit COrvVstEditor(AudioEffect* effect);
    // Closes an editor that is still open.
    ~COrvVstEditor() override;

    bool getRect(ERect** rect) override;
    // Always true, also when the window could not be made (the editor then has no window and
    // holds nothing of the process's: mouse and key objects are released again).
    bool open(void* parent) override;
    // Also from a thread that does not own the window: the window then forgets the editor at
    // once, runs the default window procedure from then on and is destroyed by its own thread.
    void close() override;
    // Starts the idle thread when none runs; the idle work itself never runs in here.
    void idle() override;
    bool setKnobMode(VstInt32 mode) override;
    // The plug-in lets go of its editor as it is deleted, on any thread: the editor is closed,
    // forgets the plug-in at once and is deleted now, or by the last frame still running for it
    // (a modal loop's on the UI thread, which returns into an editor without a plug-in). Instead
    // of delete.
    void LetGo();

    // Idle thread, UI lock held: the periodic editor work.
    virtual void OnIdle() {}
    virtual LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRButtonDownMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRButtonUpMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMButtonDownMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMButtonUpMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    // Idle thread, UI lock held: presents after a paint request, then OnIdle.
    virtual void OnIdleThreadTick();

    // Paints the composed area at once on the calling thread.
    void PresentRect(const OrvRect* rect) override;
    // Grows the host's window by the change of the editor's size (outer sizes).
    bool SetClientSize(int width, int height, bool present) override;
    bool CreateBaseLayer() override;

    // Whether the calling thread is an editor's idle thread.
    static bool IsIdleThread();
    // Any thread, atomics only: the mouse capture is released (its holder told, so a drag ends
    // and closes its edit) before the window's next message and by the next idle tick; mouse
    // events that were on their way to the holder then go to the window instead.
    void EndCaptureSoon() { m_bEndCaptureDue.store(true, std::memory_order_release); }
    // UI thread or idle tick, UI lock held: does what EndCaptureSoon asked for.
    void EndCaptureIfDue();
    bool IsIdleThreadRunning() const { return m_hIdleThread != nullptr; }
    DWORD GetIdleThreadId() const { return m_dwIdleThreadId; }
    // Full copies of the composition buffer made by idle ticks.
    uint32_t GetFullPresentCount() const { return m_nFullPresents.load(); }

protected:
    // UI lock held, the editor closed: every pointer to the plug-in, the editor's and those of
    // what its loops return into, is dropped.
    virtual void ForgetEffect() { effect = nullptr; }
    // UI thread, UI lock held: whether mouse messages go on to the layers.
    virtual bool TakesInput() const { return true; }
    void SetEditorRect(const OrvRect& rect) { m_editorRect = rect; }
    OrvRect m_editorRect{0, 0, 0, 0};

private:
    using MouseForm = bool (COrvMouseListener::*)(COrvMouse*, int, int, ModifierKeys);
    enum class MouseKind
    {
        Down,
        Up,
        Move
    };
    LRESULT RouteMouseMessage(MouseForm screenForm, MouseKind kind, WPARAM wParam, LPARAM lParam);
    void StopIdleThread();
    static DWORD WINAPI IdleThreadMain(void* editor);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window procedure's part under the UI lock: true, with the answer, when the message is
    // answered there; false when the default procedure takes it (called once the lock is free).
    static bool AnswerUnderLock(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    // The messages answered whether or not an editor is attached to the window: true, with the
    // answer, for those.
    static bool AnswerWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    // A message for the attached editor, to its handler: its answer, or 1 when it has none. Any
    // answer but 0 sends the message on to the default procedure.
    LRESULT AnswerMessage(UINT message, WPARAM wParam, LPARAM lParam);

    ERect m_hostRect{0, 0, 0, 0};
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hIdleThread = nullptr;
    DWORD m_dwIdleThreadId = 0;
    std::atomic<bool> m_bRepaintDue{false};
    std::atomic<bool> m_bEndCaptureDue{false};
    std::atomic<uint32_t> m_nFullPresents{0};
};
