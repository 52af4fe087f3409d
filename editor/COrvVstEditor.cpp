#include "editor/COrvVstEditor.h"

#include <shellapi.h>

#include <cstdio>

#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvThreadSlot.h"
#include "toolkit/OrvThreadRules.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "base/OrvTrace.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/drawing/OrvGdiplus.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindowLayer.h"
#include "toolkit/window/OrvUiThread.h"

namespace
{
// Guarded by the UI lock: editors are made and deleted on the host's UI thread.
int g_editorCount = 0;
constexpr size_t kClassNameBytes = 64;  // the class name and the instance count in hex
char g_className[kClassNameBytes] = {};
// Whether g_className is registered: it stays registered while a window of it still exists (one
// a close on another thread left to its own thread), and the next editor uses it again.
bool g_bClassRegistered = false;

// At the library's unload: a class whose last window went only after the last editor (destroyed
// by its own thread after a close on another one) is given back here.
struct ClassRelease
{
    ClassRelease() = default;
    ~ClassRelease()
    {
        if (g_bClassRegistered && g_editorCount == 0)
            UnregisterClassA(g_className, OrvGetModuleHandle());
    }
    ClassRelease(const ClassRelease&) = delete;
    ClassRelease& operator=(const ClassRelease&) = delete;
};
const ClassRelease g_classRelease;
// Whether the thread is an editor's idle thread; asked on the audio path.
COrvThreadSlot g_isIdleThread;

// The holder of the mouse capture is told it lost it (so a drag closes its edit) when it lives in
// this window: the editor itself, or one of its layers or their controls.
void EndCaptureIn(COrvWindow* window)
{
    if (g_pOrvMouse == nullptr || g_pOrvMouse->GetCaptureListener() == nullptr)
        return;
    COrvMouseListener* holder = g_pOrvMouse->GetCaptureListener();
    bool ours = holder == static_cast<COrvMouseListener*>(window);
    for (int i = 0; i < window->GetLayerCount() && !ours; ++i)
        if (COrvWindowLayer* layer = window->GetLayer(i))
            ours = layer->HoldsCapture();
    if (ours)
        g_pOrvMouse->ReleaseCapture();
}
}  // namespace

bool COrvVstEditor::IsIdleThread() { return g_isIdleThread.Get() != 0; }

void COrvVstEditor::EndCaptureIfDue()
{
    if (m_bEndCaptureDue.exchange(false, std::memory_order_acquire))
        EndCaptureIn(this);
}

COrvVstEditor::COrvVstEditor(AudioEffect* effect) : AEffEditor(effect)
{
    COrvUiLock lock;
    if (g_editorCount == 0 && !g_bClassRegistered)
    {
        // Named after the first editor's address, so two copies of the plug-in loaded from
        // different files register different classes.
        std::snprintf(g_className, sizeof(g_className), "%s_%08x", "OrvVstEditorClass",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));  // the address's low 32 bits
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = OrvGetModuleHandle();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = g_className;
        g_bClassRegistered = RegisterClassA(&wc) != 0;
        if (!g_bClassRegistered)
            OrvTrace("COrvVstEditor::COrvVstEditor() - Failed to register the window class %s.", g_className);
    }
    ++g_editorCount;
    OrvGdiplusAcquire();
}

COrvVstEditor::~COrvVstEditor()
{
    close();
    COrvUiLock lock;
    OrvGdiplusRelease();
    if (--g_editorCount == 0 && g_bClassRegistered)
        g_bClassRegistered = UnregisterClassA(g_className, OrvGetModuleHandle()) == 0;
}

void COrvVstEditor::LetGo()
{
    close();
    {
        const COrvUiLock lock;
        ForgetEffect();
    }
    Release();
}

bool COrvVstEditor::getRect(ERect** rect)
{
    m_hostRect.top = static_cast<int16_t>(m_editorRect.top);
    m_hostRect.left = static_cast<int16_t>(m_editorRect.left);
    m_hostRect.bottom = static_cast<int16_t>(m_editorRect.bottom);
    m_hostRect.right = static_cast<int16_t>(m_editorRect.right);
    if (rect != nullptr)
        *rect = &m_hostRect;
    return true;
}

bool COrvVstEditor::open(void* parent)
{
    const Current working(this);
    COrvUiLock lock;
    if (isOpen())
        return true;
    systemWindow = parent;
    COrvMouse::Create();
    COrvKey::Create();
    HWND window = CreateWindowExA(WS_EX_ACCEPTFILES, g_className, "OrvVstEditor", WS_CHILD | WS_VISIBLE,
        m_editorRect.left, m_editorRect.top, OrvRectWidth(m_editorRect), OrvRectHeight(m_editorRect),
        static_cast<HWND>(parent), nullptr, OrvGetModuleHandle(), this);
    if (window == nullptr)
    {
        OrvTrace("COrvVstEditor::open() - Failed to create the editor window in %p.", parent);
        // Nothing is open: close would not give back what open took.
        COrvKey::Release();
        COrvMouse::Release();
        systemWindow = nullptr;
        return true;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetHandle(window);
    CreateBaseLayer();
    return true;
}

void COrvVstEditor::close()
{
    const Current working(this);
    // First the idle thread, with the UI lock released: its tick may be waiting for it.
    StopIdleThread();
    COrvUiLock lock;
    if (!isOpen())
        return;
    ReleaseKeyFocus(nullptr);
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() == static_cast<COrvKeyListener*>(this))
        g_pOrvKey->KillFocus();
    // A drag still running ends here, while its control and panel exist: its edit is closed.
    m_bEndCaptureDue.store(false);
    EndCaptureIn(this);
    if (g_pOrvMouse != nullptr)
        g_pOrvMouse->Forget(this);
    DestroyLayers();
    if (m_hWnd != nullptr)
    {
        // On the window's own thread the handle stays known while the window goes: its last
        // messages still reach this editor. Another thread cannot destroy it: the window forgets
        // this editor at once and its own thread destroys it, with the default procedure, since
        // the host may delete the instance and unload the library before that thread's next
        // message; the default procedure destroys a window on its close message.
        if (!OrvIsWindowThread(m_hWnd) || !DestroyWindow(m_hWnd))
        {
            SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
            if (IsWindow(m_hWnd) && !PostMessageA(m_hWnd, WM_CLOSE, 0, 0))
                OrvTrace("COrvVstEditor::close() - Failed to have window %p destroyed.", static_cast<void*>(m_hWnd));
        }
        SetHandle(nullptr);
    }
    COrvKey::Release();
    COrvMouse::Release();
    systemWindow = nullptr;
}

void COrvVstEditor::idle()
{
    COrvUiLock lock;
    if (m_hIdleThread != nullptr || !isOpen())
        return;
    if (m_hStopEvent == nullptr)
    {
        m_hStopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (m_hStopEvent == nullptr)
        {
            OrvTrace("COrvVstEditor::idle() - Failed to create event");
            return;
        }
    }
    m_hIdleThread = CreateThread(nullptr, 0, &IdleThreadMain, this, CREATE_SUSPENDED, &m_dwIdleThreadId);
    if (m_hIdleThread == nullptr)
        return;  // the next host idle call tries again
    SetThreadPriority(m_hIdleThread, THREAD_PRIORITY_LOWEST);
    ResumeThread(m_hIdleThread);
}

bool COrvVstEditor::setKnobMode(VstInt32 mode)
{
    OrvKnobMode.store(mode);
    return false;
}

void COrvVstEditor::StopIdleThread()
{
    if (m_hIdleThread == nullptr)
    {
        if (m_hStopEvent != nullptr)
        {
            CloseHandle(m_hStopEvent);
            m_hStopEvent = nullptr;
        }
        return;
    }
    COrvModalScope released;
    SetEvent(m_hStopEvent);
    const DWORD result = WaitForSingleObject(m_hIdleThread, kStopWaitMs);
    if (result != WAIT_OBJECT_0)
    {
        // Only a derived OnIdle that hangs gets here. Its handles stay open (the thread still
        // waits on the event) and the editor goes on closing.
        OrvTrace("COrvVstEditor::close() - The idle thread %lu did not stop in %lu ms.",
            static_cast<unsigned long>(m_dwIdleThreadId), static_cast<unsigned long>(kStopWaitMs));
    }
    else
    {
        CloseHandle(m_hIdleThread);
        CloseHandle(m_hStopEvent);
    }
    m_hIdleThread = nullptr;
    m_hStopEvent = nullptr;
    m_dwIdleThreadId = 0;
}

DWORD WINAPI COrvVstEditor::IdleThreadMain(void* argument)
{
    COrvVstEditor* editor = static_cast<COrvVstEditor*>(argument);
    const HANDLE stop = editor->m_hStopEvent;
    g_isIdleThread.Set(1);
    for (;;)
    {
        if (WaitForSingleObject(stop, kIdlePeriodMs) != WAIT_TIMEOUT)
            return 1;
        // The UI thread may hold the lock while it waits for this thread (close): the stop event
        // is the wait between tries, so the thread ends instead of blocking.
        while (!COrvUiLock::TryEnter())
            if (WaitForSingleObject(stop, 1) != WAIT_TIMEOUT)
                return 1;
        try
        {
            editor->OnIdleThreadTick();
        }
        catch (...)
        {
            OrvTraceCaught("COrvVstEditor::OnIdleThreadTick()");
        }
        COrvUiLock::Leave();
    }
}

void COrvVstEditor::OnIdleThreadTick()
{
    EndCaptureIfDue();
    if (m_bRepaintDue.load() && m_pBaseLayer != nullptr && m_pBaseLayer->GetContext() != nullptr && m_hWnd != nullptr)
    {
        m_bRepaintDue.store(false);
        OrvCheckDrawing("present");
        if (HDC dc = GetDC(m_hWnd))
        {
            {
                COrvDrawContext context(dc);
                m_pBaseLayer->GetContext()->CopyAllTo(context);
            }
            ReleaseDC(m_hWnd, dc);
            ++m_nFullPresents;
        }
    }
    OnIdle();
}

void COrvVstEditor::PresentRect(const OrvRect* rect)
{
    if (m_hWnd == nullptr)
        return;
    OrvCheckDrawing("present");
    OrvRect area{0, 0, 0, 0};
    if (rect != nullptr)
        area = *rect;
    else
        GetClientRect(&area);
    if (HDC dc = GetDC(m_hWnd))
    {
        {
            COrvDrawContext context(dc);
            CopyComposedTo(context, area);
        }
        ReleaseDC(m_hWnd, dc);
    }
}

bool COrvVstEditor::SetClientSize(int width, int height, bool present)
{
    if (m_hWnd == nullptr)
        return false;
    HWND parent = GetParent(m_hWnd);
    if (parent == nullptr)
    {
        OrvTrace("COrvVstEditor::SetClientSize() - Failed to get parent window.");
        return false;
    }
    // The host's window grows by the editor's change of size: its outer size, so that frames and
    // caption are kept.
    RECT outer;
    const int grow = width - OrvRectWidth(m_editorRect);
    const int growDown = height - OrvRectHeight(m_editorRect);
    if (!::GetWindowRect(parent, &outer) ||
        !SetWindowPos(parent, nullptr, 0, 0, outer.right - outer.left + grow, outer.bottom - outer.top + growDown,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    {
        OrvTrace("COrvVstEditor::SetClientSize() - Failed to resize parent window.");
        return false;
    }
    if (!SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    {
        OrvTrace("COrvVstEditor::SetClientSize() - Failed to resize own window.");
        return false;
    }
    if (m_pBaseLayer != nullptr)
        m_pBaseLayer->SetSize(width, height, true);
    m_editorRect.right = m_editorRect.left + width;
    m_editorRect.bottom = m_editorRect.top + height;
    OnSize(width, height);
    if (present)
        PresentRect(nullptr);
    return true;
}

bool COrvVstEditor::CreateBaseLayer()
{
    return CreateBaseLayerOfSize(OrvRectWidth(m_editorRect), OrvRectHeight(m_editorRect));
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT COrvVstEditor::OnPaint(WPARAM, LPARAM)
{
    m_bRepaintDue.store(true);
    return 1;
}

LRESULT COrvVstEditor::OnCaptureChanged(WPARAM, LPARAM)
{
    if (g_pOrvMouse != nullptr)
        g_pOrvMouse->OnCaptureChanged();
    return 0;
}

LRESULT COrvVstEditor::RouteMouseMessage(MouseForm screenForm, MouseKind kind, WPARAM wParam, LPARAM lParam)
{
    COrvMouse* mouse = g_pOrvMouse;
    if (mouse == nullptr || m_hWnd == nullptr)
        return 0;
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ClientToScreen(m_hWnd, &point);
    const ModifierKeys modifiers = OrvModifiersFromKeyFlags(wParam);
    COrvMouseListener* holder = mouse->GetCaptureListener();
    COrvMouseListener* target = holder != nullptr ? holder : static_cast<COrvWindow*>(this);
    const bool consumed = (target->*screenForm)(mouse, point.x, point.y, modifiers);
    // A click on empty space takes the keyboard focus from any control.
    if (kind == MouseKind::Down && holder == nullptr && !consumed && g_pOrvKey != nullptr &&
        g_pOrvKey->GetFocus() != static_cast<COrvKeyListener*>(this))
        g_pOrvKey->SetFocus(this, m_hWnd);
    if (kind == MouseKind::Up && !consumed && g_pOrvMouse != nullptr)
        g_pOrvMouse->ReleaseCapture();
    return 0;
}

// Each message goes to the screen form of its event; a double click counts as a press.
LRESULT COrvVstEditor::OnLButtonDownMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenLButtonDown, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnLButtonDblClkMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenLButtonDblClk, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnLButtonUpMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenLButtonUp, MouseKind::Up, w, l);
}
LRESULT COrvVstEditor::OnRButtonDownMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenRButtonDown, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnRButtonDblClkMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenRButtonDblClk, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnRButtonUpMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenRButtonUp, MouseKind::Up, w, l);
}
LRESULT COrvVstEditor::OnMButtonDownMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenMButtonDown, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnMButtonDblClkMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenMButtonDblClk, MouseKind::Down, w, l);
}
LRESULT COrvVstEditor::OnMButtonUpMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenMButtonUp, MouseKind::Up, w, l);
}
LRESULT COrvVstEditor::OnMouseMoveMessage(WPARAM w, LPARAM l)
{
    return RouteMouseMessage(&COrvMouseListener::OnScreenMouseMove, MouseKind::Move, w, l);
}

LRESULT CALLBACK COrvVstEditor::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    if (AnswerUnderLock(window, message, wParam, lParam, answer))
        return answer;
    // With the lock let go: the default procedure runs the host's code (the keyboard menus of
    // its window, which Alt, F10, Alt+Space and the Apps key reach through here) for as long as
    // the musician keeps them open. Nothing of the editor is reached from here on.
    return DefWindowProcA(window, message, wParam, lParam);
}

bool COrvVstEditor::AnswerUnderLock(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    // Made before the lock, so it is still this editor's when the message's end lets the lock
    // go: the editor then delivers what the message held back for the host, and a modal loop the
    // message starts is this editor's.
    Current working;
    const COrvUiLock lock;
    COrvVstEditor* editor = reinterpret_cast<COrvVstEditor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    working.Set(editor);
    if (message == WM_NCDESTROY)
    {
        // Nothing reaches the editor through this window from here on.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return false;
    }
    if (AnswerWindowMessage(window, message, wParam, lParam, answer))
        return true;
    answer = 1;
    if (editor == nullptr)
        return true;
    // Before the message: a drag whose state a chunk or program replaced goes no further.
    editor->EndCaptureIfDue();
    answer = 0;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && !editor->TakesInput())
        return true;
    // A handler's answer of 0 is final; any other, and a message without a handler, goes on to
    // the default procedure.
    answer = editor->AnswerMessage(message, wParam, lParam);
    return answer == 0;
}

bool COrvVstEditor::AnswerWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    answer = 0;
    if (message == WM_DROPFILES)
    {
        // Dropped files are ignored, but the drop's memory is ours to free.
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return true;
    }
    if (message == kOrvMsgUiRequest)
    {
        // Also without an editor: a close on another thread leaves its window's end to this one.
        OrvHandleUiRequest(window, wParam, lParam);
        return true;
    }
    return false;
}

LRESULT COrvVstEditor::AnswerMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Handler = LRESULT (COrvVstEditor::*)(WPARAM, LPARAM);
    struct Route
    {
        UINT message;
        Handler handler;
    };
    static constexpr Route kRoutes[] = {
        {WM_PAINT, &COrvVstEditor::OnPaint},
        {WM_MOUSEMOVE, &COrvVstEditor::OnMouseMoveMessage},
        {WM_LBUTTONDOWN, &COrvVstEditor::OnLButtonDownMessage},
        {WM_LBUTTONUP, &COrvVstEditor::OnLButtonUpMessage},
        {WM_LBUTTONDBLCLK, &COrvVstEditor::OnLButtonDblClkMessage},
        {WM_RBUTTONDOWN, &COrvVstEditor::OnRButtonDownMessage},
        {WM_RBUTTONUP, &COrvVstEditor::OnRButtonUpMessage},
        {WM_RBUTTONDBLCLK, &COrvVstEditor::OnRButtonDblClkMessage},
        {WM_MBUTTONDOWN, &COrvVstEditor::OnMButtonDownMessage},
        {WM_MBUTTONUP, &COrvVstEditor::OnMButtonUpMessage},
        {WM_MBUTTONDBLCLK, &COrvVstEditor::OnMButtonDblClkMessage},
        {WM_CAPTURECHANGED, &COrvVstEditor::OnCaptureChanged},
    };
    if (message == WM_ERASEBKGND || message == WM_TIMER)
        return 0;
    LRESULT answer = 1;
    if (message == WM_MOUSEWHEEL)
        answer = OnMouseWheelMessage(message, wParam, lParam);
    for (const Route& route : kRoutes)
        if (route.message == message)
            answer = (this->*route.handler)(wParam, lParam);
    return answer;
}
