#pragma once
// COrvClipboard: the system clipboard, for a program copied between instances of the plug-in
// under a private registered format. The caller opens it, empties it for a copy, and closes it.
// UI thread. The data under a format name is outside input: any program can register the same
// name and put any block under it.
#include <windows.h>

#include <cstddef>

class COrvClipboard
{
public:
    COrvClipboard() = default;
    virtual ~COrvClipboard() = default;

    bool Open(HWND window);
    bool Close();
    bool Empty();
    bool IsFormatAvailable(UINT format);
    // 0 on failure.
    UINT RegisterFormat(const char* name);
    // Copies exactly size bytes of the format's block into buffer (which holds size bytes).
    // False, with buffer untouched, when there is no block, it cannot be read, or it is shorter
    // than size.
    bool GetData(UINT format, void* buffer, size_t size);
    // Hands a copy of size bytes to the clipboard, which then owns it; on failure the copy is
    // freed.
    bool SetData(UINT format, const void* data, size_t size);

    COrvClipboard(const COrvClipboard&) = delete;
    COrvClipboard& operator=(const COrvClipboard&) = delete;
};
