#pragma once
// Driving the system's modal windows from a second thread: wait for the window the modal loop
// opened (menus "#32768", dialogs and message boxes "#32770"), then post it keys or commands.
// Every wait is on state, bounded by a deadline.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <functional>
#include <set>
#include <string>
#include <thread>

namespace nuvq_test
{
constexpr DWORD kModalDeadlineMs = 15000;

// Polls until ready() holds or the deadline passes; the answer is ready()'s last.
inline bool WaitUntil(const std::function<bool()>& ready, DWORD deadlineMs = kModalDeadlineMs)
{
    const DWORD start = GetTickCount();
    while (!ready())
    {
        if (GetTickCount() - start > deadlineMs)
            return ready();
        // Yields to the UI thread between probes; not a wait for time.
        Sleep(2);
    }
    return true;
}

// A visible top-level window of the class (and title, when given) owned by thread.
inline HWND FindModalWindow(const char* className, const char* title, DWORD thread)
{
    struct Search
    {
        const char* className;
        const char* title;
        DWORD thread;
        HWND found;
    } search{className, title, thread, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*>(param);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) != s.className || !IsWindowVisible(window) ||
                GetWindowThreadProcessId(window, nullptr) != s.thread)
                return TRUE;
            if (s.title)
            {
                char text[256] = {};
                GetWindowTextA(window, text, sizeof text);
                if (std::string(text) != s.title)
                    return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND WaitForModalWindow(const char* className, const char* title, DWORD thread)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindModalWindow(className, title, thread)) != nullptr; });
    return found;
}

// The item at position of a menu: id, type, state and (into text) its string.
inline MENUITEMINFOA ItemInfo(HMENU menu, int position, char* text = nullptr, UINT textSize = 0)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = textSize;
    EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) << "item " << position;
    return info;
}

inline std::string ItemText(HMENU menu, int position)
{
    char text[64] = {};
    ItemInfo(menu, position, text, sizeof text);
    return text;
}

inline void PostKey(HWND window, WPARAM key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// A second thread that drives the modal loop the test's thread is about to run; joined on
// destruction.
class CModalDriver
{
public:
    explicit CModalDriver(std::function<void()> drive) : m_thread(std::move(drive)) {}
    ~CModalDriver()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// What a CModalDriver does to pick from the menu the test's thread is about to run (its modal
// loop on uiThread): waits for the menu window (into `found`), presses DOWN `downs` times, runs
// `meanwhile` and presses RETURN.
inline std::function<void()> PickFromMenu(
    DWORD uiThread, int downs, HWND& found, std::function<void()> meanwhile = nullptr)
{
    return [uiThread, downs, &found, meanwhile]
    {
        found = WaitForModalWindow("#32768", nullptr, uiThread);
        for (int i = 0; i < downs; ++i)
            PostKey(found, VK_DOWN);
        if (meanwhile)
            meanwhile();
        PostKey(found, VK_RETURN);
    };
}

// The names a file dialog lists now, without extensions (the shell may hide them).
inline std::set<std::string> ListedNames(HWND dialog)
{
    std::set<std::string> names;
    HWND view = GetDlgItem(dialog, lst2);
    HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    if (!list)
        return names;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        char text[MAX_PATH] = {};
        LVITEMA item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const std::string name = text;
        names.insert(name.substr(0, name.find('.')));
    }
    return names;
}

// A plain visible top-level window to own menus and dialogs.
inline HWND MakeOwnerWindow()
{
    static const char* kClass = "NuvqModalOwner";
    static const bool registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    HWND window = CreateWindowA(kClass, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
        GetModuleHandleA(nullptr), nullptr);
    if (window)
        SetForegroundWindow(window);
    return window;
}
}  // namespace nuvq_test
