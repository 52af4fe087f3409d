#include "toolkit/modal/COrvPopupMenu.h"

#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "base/OrvTrace.h"
#include "toolkit/window/COrvMouse.h"

COrvPopupMenu::~COrvPopupMenu() { Destroy(); }

bool COrvPopupMenu::Create()
{
    if (m_hMenu)
        return false;
    const char* failure = nullptr;
    m_hMenu = CreatePopupMenu();
    if (!m_hMenu)
        failure = "Failed to create a menu.";
    else
    {
        MENUINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIM_MENUDATA;
        info.dwMenuData = reinterpret_cast<ULONG_PTR>(this);
        if (!SetMenuInfo(m_hMenu, &info))
            failure = "Failed to set menu information.";
    }
    if (!failure)
        return true;
    OrvTrace("COrvPopupMenu::Create() - %s", failure);
    Destroy();
    return false;
}

bool COrvPopupMenu::Destroy()
{
    if (!m_hMenu || !DestroyMenu(m_hMenu))
        return false;
    m_hMenu = nullptr;
    return true;
}

bool COrvPopupMenu::InsertItem(int32_t position, int32_t id, const char* text, MenuItemFlags flags)
{
    if (!m_hMenu)
        return false;
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    item.fType = (flags & kMenuItemSeparator) ? MFT_SEPARATOR : MFT_STRING;
    item.fState = (flags & kMenuItemDisabled) ? (MFS_DISABLED | MFS_GRAYED) : 0;
    item.wID = static_cast<UINT>(id);
    item.dwTypeData = const_cast<char*>(text ? text : "");
    return InsertMenuItemA(m_hMenu, static_cast<UINT>(position), TRUE, &item) != FALSE;
}

bool COrvPopupMenu::SetItemText(int32_t position, const char* text)
{
    if (!m_hMenu)
        return false;
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<char*>(text ? text : "");
    return SetMenuItemInfoA(m_hMenu, static_cast<UINT>(position), TRUE, &item) != FALSE;
}

bool COrvPopupMenu::ChangeItemBits(int32_t position, UINT field, UINT bits, bool set)
{
    if (!m_hMenu)
        return false;
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = field;
    if (!GetMenuItemInfoA(m_hMenu, static_cast<UINT>(position), TRUE, &item))
        return false;
    UINT& value = field == MIIM_STATE ? item.fState : item.fType;
    value = set ? (value | bits) : (value & ~bits);
    return SetMenuItemInfoA(m_hMenu, static_cast<UINT>(position), TRUE, &item) != FALSE;
}

bool COrvPopupMenu::EnableItem(int32_t position, bool enable)
{
    return ChangeItemBits(position, MIIM_STATE, MFS_DISABLED | MFS_GRAYED, !enable);
}

bool COrvPopupMenu::CheckItem(int32_t position, bool check)
{
    return ChangeItemBits(position, MIIM_STATE, MFS_CHECKED, check);
}

void COrvPopupMenu::CheckAllItems(bool check)
{
    const int32_t count = GetItemCount();
    for (int32_t i = 0; i < count; ++i)
        CheckItem(i, check);
}

bool COrvPopupMenu::SetBarBreak(int32_t position, bool barBreak)
{
    return ChangeItemBits(position, MIIM_FTYPE, MFT_MENUBARBREAK, barBreak);
}

int32_t COrvPopupMenu::GetItemCount() const { return m_hMenu ? GetMenuItemCount(m_hMenu) : 0; }

int32_t COrvPopupMenu::Track(int32_t x, int32_t y, HWND window)
{
    if (!m_hMenu || !window)
        return -1;
    m_bCancelled = false;
    POINT point = {x, y};
    ClientToScreen(window, &point);
    // A control holding the capture would otherwise keep the menu from seeing the mouse.
    if (g_pOrvMouse)
        g_pOrvMouse->ReleaseCapture();
    UINT id;
    {
        COrvModalScope modal;
        m_dwTrackThread = GetCurrentThreadId();
        m_hTrackOwner = window;
        // A Cancel from here on either finds the loop running or leaves its message queued for
        // the loop to find at its start.
        id = static_cast<UINT>(
            OrvSystem().trackPopupMenu(m_hMenu, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, 0, window, nullptr));
        m_hTrackOwner = nullptr;
    }
    // A Cancel that raced the end of the loop leaves its message behind; the window must not
    // take it later for a cancel of its own mode.
    MSG stale;
    while (PeekMessageA(&stale, window, WM_CANCELMODE, WM_CANCELMODE, PM_REMOVE))
    {
    }
    if (m_bCancelled)
        return -1;
    return static_cast<int32_t>(id) - 1;
}

void COrvPopupMenu::Cancel()
{
    m_bCancelled = true;
    HWND owner = m_hTrackOwner.load();
    if (owner == nullptr)
        return;
    // On the loop's own thread (a close from inside the menu, which may destroy the window the
    // message is posted to before the loop reads it) the loop is ended directly.
    if (m_dwTrackThread.load() == GetCurrentThreadId())
        EndMenu();
    else
        PostMessageA(owner, WM_CANCELMODE, 0, 0);
}
