/*
 * Maps the toolkit's button and icon choices to MessageBoxA style bits. It shows the box through
 * the system-call table inside a COrvModalScope, then folds the pressed button into three results.
 */
#include "toolkit/modal/OrvMessageBox.h"

#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"

namespace
{
// An unknown button set falls back to MB_OK, whose value 0 leaves the icon bits unchanged when the
// two are combined.
UINT ButtonStyle(MessageBoxButtons buttons)
{
    switch (buttons)
    {
    case kMessageBoxOkCancel:
        return MB_OKCANCEL;
    case kMessageBoxYesNo:
        return MB_YESNO;
    default:
        return MB_OK;
    }
}

UINT IconStyle(MessageBoxIcon icon)
{
    switch (icon)
    {
    case kMessageBoxIconInformation:
        return MB_ICONINFORMATION;
    case kMessageBoxIconWarning:
        return MB_ICONWARNING;
    case kMessageBoxIconError:
        return MB_ICONERROR;
    default:
        return 0;
    }
}

// OK and Yes become Ok, and the abort and retry family becomes AbortRetry. Everything else,
// including 0 from a box that could not be shown, is Other.
MessageBoxResult ResultOf(int answer)
{
    switch (answer)
    {
    case IDOK:
    case IDYES:
        return kMessageBoxResultOk;
    case IDABORT:
    case IDRETRY:
    case IDIGNORE:
    case IDTRYAGAIN:
    case IDCONTINUE:
        return kMessageBoxResultAbortRetry;
    default:
        return kMessageBoxResultOther;
    }
}
}  // namespace

MessageBoxResult OrvMessageBox(
    const char* text, const char* caption, HWND owner, MessageBoxButtons buttons, MessageBoxIcon icon)
{
    int answer;
    {
        COrvModalScope modal;
        // The box's modal loop runs while the scope holds, so the idle pass keeps running until
        // the user answers.
        answer = OrvSystem().messageBoxA(owner, text, caption, ButtonStyle(buttons) | IconStyle(icon));
    }
    return ResultOf(answer);
}

MessageBoxResult OrvShowMessage(const char* text, const char* caption, MessageBoxButtons buttons, MessageBoxIcon icon)
{
    return OrvMessageBox(text, caption, nullptr, buttons, icon);
}
