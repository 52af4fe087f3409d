#pragma once
// Plain message boxes. UI thread only: the box runs a modal loop, inside which the UI lock is
// released and the modal depth raised (COrvModalScope), so the idle pass goes on meanwhile.
#include <windows.h>

#include <cstdint>

// Button sets; any other value shows OK.
typedef int32_t MessageBoxButtons;
enum : MessageBoxButtons
{
    kMessageBoxOk = 0,
    kMessageBoxOkCancel = 1,
    kMessageBoxYesNo = 2,
};

// Icons; any other value shows none.
typedef int32_t MessageBoxIcon;
enum : MessageBoxIcon
{
    kMessageBoxIconNone = 0,
    kMessageBoxIconInformation = 2,
    kMessageBoxIconWarning = 3,
    kMessageBoxIconError = 4,
};

// What the user chose.
typedef int32_t MessageBoxResult;
enum : MessageBoxResult
{
    kMessageBoxResultOk = 1,           // OK or Yes
    kMessageBoxResultOther = 2,        // Cancel, No, a closed box, a box that could not be shown
    kMessageBoxResultAbortRetry = -1,  // Abort, Retry, Ignore, Try Again or Continue
};

// A modal box owned by owner (null: no owner; the editor passes its window's handle).
MessageBoxResult OrvMessageBox(
    const char* text, const char* caption, HWND owner, MessageBoxButtons buttons, MessageBoxIcon icon);
// The same without an owner.
MessageBoxResult OrvShowMessage(const char* text, const char* caption, MessageBoxButtons buttons, MessageBoxIcon icon);
