/*
 * Thin wrappers over the Win32 clipboard calls that turn each system result into a bool; GetData
 * and SetData move a fixed-size block through movable global memory between Open and Close.
 */
#include "toolkit/modal/COrvClipboard.h"

#include <cstring>

bool COrvClipboard::Open(HWND window) { return OpenClipboard(window) == 1; }

bool COrvClipboard::Close() { return CloseClipboard() == 1; }

bool COrvClipboard::Empty() { return EmptyClipboard() == 1; }

bool COrvClipboard::IsFormatAvailable(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

UINT COrvClipboard::RegisterFormat(const char* name) { return name ? RegisterClipboardFormatA(name) : 0; }

bool COrvClipboard::GetData(UINT format, void* buffer, size_t size)
{
    if (!buffer)
        return false;
    HANDLE handle = GetClipboardData(format);
    // A block shorter than requested is refused rather than read past its end; a longer one yields
    // only its first size bytes.
    if (!handle || GlobalSize(handle) < size)
        return false;
    const void* data = GlobalLock(handle);
    if (!data)
        return false;
    std::memcpy(buffer, data, size);
    GlobalUnlock(handle);
    return true;
}

bool COrvClipboard::SetData(UINT format, const void* data, size_t size)
{
    if (!data)
        return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return false;
    void* block = GlobalLock(memory);
    if (block)
    {
        std::memcpy(block, data, size);
        GlobalUnlock(memory);
        if (SetClipboardData(format, memory))
            return true;
    }
    // The clipboard did not take the block, so it is freed here.
    GlobalFree(memory);
    return false;
}
