/*
 * Checks, repairs and bounds UTF-8 text, and on Windows converts between UTF-8 and UTF-16.
 * OrvUtf8CharLength tests one character against the well-formed byte ranges. OrvMakeUtf8 walks a
 * string with it, drops a character cut off at the end and turns other bad bytes into '_'.
 * OrvCopyBoundedUtf8 truncates on a character boundary. The Windows converters write into caller
 * buffers and leave them empty on failure; OrvPathToUtf8 converts into a kOrvMaxPathBytes buffer
 * first and copies only a result that fits.
 */
#include "base/OrvWideText.h"

#include <climits>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace
{
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t OrvUtf8CharLength(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char c = bytes[0];
    if (c < 0x80)
        return 1;
    size_t length;
    // Only the second byte's range depends on the lead byte; each later byte only has to be a
    // continuation.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        length = 3;
        // After E0 the second byte must be A0..BF, which rejects overlong forms; after ED it stops
        // at 9F, which keeps out the surrogates U+D800..U+DFFF.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        length = 4;
        // After F0 the second byte must be 90..BF (no overlong form); after F4 it stops at 8F, so
        // nothing goes above U+10FFFF.
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // A NUL fails both this range test and the continuation test, so reading stops at the
    // terminator.
    if (bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(bytes[i]))
            return 0;
    return length;
}

void OrvMakeUtf8(char* text)
{
    auto* c = reinterpret_cast<unsigned char*>(text);
    while (*c)
    {
        const size_t length = OrvUtf8CharLength(reinterpret_cast<const char*>(c));
        if (length > 0)
        {
            c += length;
            continue;
        }
        // A lead byte whose continuation bytes run to the end of the text is a cut character.
        size_t run = 1;
        while (IsContinuation(c[run]))
            ++run;
        // Example: in "ab\xE2\x82" the E2 run reaches the NUL, so the text becomes "ab". A lone
        // 0x80 is below C2, so it becomes '_'.
        if (c[run] == '\0' && *c >= 0xC2 && *c <= 0xF4)
        {
            *c = '\0';
            return;
        }
        *c++ = '_';
    }
}

void OrvCopyBoundedUtf8(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    // If text[n] is not NUL, the text was cut. Backing up over continuation bytes drops a
    // character split by the cut. Example: size 4 with "a\xE2\x82\xAC" gives n 3, then 2, then 1,
    // so only "a" is copied.
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (text && text[n] != '\0')
        while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n])))
            --n;
    if (n > 0)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

#if defined(_WIN32)

bool OrvUtf8ToWide(const char* text, wchar_t* out, size_t outCount)
{
    if (!out || outCount == 0)
        return false;
    out[0] = L'\0';
    if (!text)
        return false;
    // The API takes int counts, so a larger buffer is reported as INT_MAX units.
    const int count = outCount > INT_MAX ? INT_MAX : static_cast<int>(outCount);
    // The NUL is converted too (-1), so a result that fits is terminated; one that does not fit
    // fails as a whole.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, count) > 0)
        return true;
    // A failed conversion may have left partial output in the buffer, so it is emptied again.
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
    // With a zero-size buffer the call returns the units needed, NUL included. The second call
    // fills them, and the resize drops the NUL. Example: "ab" gives count 3 and a string of length
    // 2.
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (count <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], count) != count)
        return std::wstring();
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}
#endif
