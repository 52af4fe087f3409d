#include "base/OrvWideText.h"

#include <windows.h>

#include <climits>
#include <cstring>

bool OrvUtf8ToWide(const char* text, wchar_t* out, size_t outCount)
{
    if (!out || outCount == 0)
        return false;
    out[0] = L'\0';
    if (!text)
        return false;
    const int count = outCount > INT_MAX ? INT_MAX : static_cast<int>(outCount);
    // The NUL is converted too (-1), so a result that fits is terminated; one that does not fit
    // fails as a whole.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, count) > 0)
        return true;
    out[0] = L'\0';
    return false;
}

bool OrvWideToUtf8(const wchar_t* text, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = '\0';
    if (!text)
        return false;
    const int size = outSize > INT_MAX ? INT_MAX : static_cast<int>(outSize);
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, size, nullptr, nullptr) > 0)
        return true;
    out[0] = '\0';
    return false;
}

bool OrvPathToUtf8(const wchar_t* path, char* out, size_t outSize)
{
    char utf8[kOrvMaxPathBytes];
    if (!out || !OrvWideToUtf8(path, utf8, sizeof utf8))
        return false;
    const size_t length = std::strlen(utf8);
    if (length >= outSize)
        return false;
    std::memcpy(out, utf8, length + 1);
    return true;
}

std::wstring OrvWiden(const char* text)
{
    if (!text)
        return std::wstring();
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (count <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], count) != count)
        return std::wstring();
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}
