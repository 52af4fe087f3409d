#pragma once
// The menu seam's stand-in for tests: InstallMenuFake() replaces the system's trackPopupMenu with
// one that records what it was given and shown, runs the test's `during` while the menu is "open"
// (inside its modal scope) and answers the item at `pick`, or what `choose` returns when set
// (positions; -1 is no choice). The system table is put back by OrvSystemCallsRestore().
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"

namespace nuvq_test
{
struct MenuFake
{
    // The answer.
    int pick = -1;
    std::function<int(HMENU)> choose;
    std::function<void()> during;
    // What the last call was given, and the items it showed; calls counts every call.
    int calls = 0;
    HMENU menu = nullptr;
    UINT flags = 0;
    POINT at{};
    HWND owner = nullptr;
    int uiLockHolds = 0;
    int modalDepth = 0;
    std::vector<std::string> texts;
    std::vector<int> checked;
};

inline MenuFake& Menus()
{
    static MenuFake fake;
    return fake;
}

inline BOOL WINAPI FakeTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    MenuFake& f = Menus();
    ++f.calls;
    f.menu = menu;
    f.flags = flags;
    f.at = POINT{x, y};
    f.owner = owner;
    f.uiLockHolds = COrvUiLock::HeldByThisThread();
    f.modalDepth = OrvModalDepth();
    f.texts.clear();
    f.checked.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        char text[64] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        f.texts.push_back(text);
        if (info.fState & MFS_CHECKED)
            f.checked.push_back(i);
    }
    if (f.during)
        f.during();
    return (f.choose ? f.choose(menu) : f.pick) + 1;
}

// A fresh fake in the seam: nothing seen, no choice made.
inline MenuFake& InstallMenuFake()
{
    Menus() = MenuFake{};
    OrvSystem().trackPopupMenu = FakeTrackPopupMenu;
    return Menus();
}
}  // namespace nuvq_test
