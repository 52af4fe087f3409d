#pragma once
// COrvPopupMenu: a Win32 pop-up menu whose items the owner addresses by position and whose
// Track answers the chosen item id - 1 (the editor's ids are position + 1, so the answer is the
// chosen position), or -1 for no choice.
//
// Threads: the UI thread creates, fills, tracks and destroys the menu. Track runs the menu's
// modal loop inside a COrvModalScope, so the UI lock is free meanwhile and the idle pass goes
// on. The idle pass learns of a change that makes a pending pick obsolete (a program change,
// an effect change, a chunk) from the editor's notification flags and calls Cancel, the only
// operation for other threads: it sets the cancelled flag and posts WM_CANCELMODE to the window
// the menu is tracked for; the menu loop ends on that message, and Track answers -1 whatever
// was picked. On the tracking thread itself Cancel ends the loop at once (EndMenu). The idle pass never destroys a menu while OrvModalDepth() is above 0.
#include <windows.h>

#include <atomic>
#include <cstdint>

typedef int32_t MenuItemFlags;
enum : MenuItemFlags
{
    kMenuItemSeparator = 1,
    kMenuItemDisabled = 2,  // disabled and grayed
};

class COrvPopupMenu
{
public:
    COrvPopupMenu() = default;
    // Destroys the menu when there is one.
    virtual ~COrvPopupMenu();

    // False when a menu exists or Win32 refuses (traced).
    bool Create();
    // False without a menu or when DestroyMenu fails.
    bool Destroy();

    // The item operations answer false without a menu, for a position that does not exist and
    // when Win32 refuses. InsertItem puts a string item (or a separator) before position.
    bool InsertItem(int32_t position, int32_t id, const char* text, MenuItemFlags flags);
    bool SetItemText(int32_t position, const char* text);
    // Both keep the other state bits (a disabled item keeps its check mark and the reverse).
    bool EnableItem(int32_t position, bool enable);
    bool CheckItem(int32_t position, bool check);
    void CheckAllItems(bool check);
    // The item at position starts a new column, separated from the previous one by a bar.
    bool SetBarBreak(int32_t position, bool barBreak);
    int32_t GetItemCount() const;

    // (x, y) is a client point of window. Releases any mouse capture, then runs the menu until
    // the user chooses or cancels: the chosen id - 1, or -1 (nothing chosen, no menu, no window,
    // or cancelled by Cancel meanwhile).
    int32_t Track(int32_t x, int32_t y, HWND window);

    // Any thread: the running Track (if any) ends and answers -1.
    void Cancel();
    bool IsCancelled() const { return m_bCancelled.load(); }

    HMENU GetHandle() const { return m_hMenu; }

    COrvPopupMenu(const COrvPopupMenu&) = delete;
    COrvPopupMenu& operator=(const COrvPopupMenu&) = delete;

private:
    // Sets or clears bits of the item's state (field MIIM_STATE) or type (MIIM_FTYPE), keeping
    // the others.
    bool ChangeItemBits(int32_t position, UINT field, UINT bits, bool set);

    std::atomic<bool> m_bCancelled{false};
    HMENU m_hMenu = nullptr;
    // The window a Track runs for, null outside Track: where Cancel posts.
    std::atomic<HWND> m_hTrackOwner{nullptr};
    std::atomic<DWORD> m_dwTrackThread{0};  // the thread of the last Track
};
