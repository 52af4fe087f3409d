#pragma once
// What a text byte is drawn as, the same in every field, edit, list and menu that shows a name.
// Names come from hosts, chunks, banks and the clipboard with any byte in them and are kept as
// they came; only what is drawn changes. The fonts hold printable ASCII, and a code-page or UTF-8
// byte masked to seven bits would read as another letter (and byte 1 as the caret), so every
// byte outside 32-126 shows as one visible placeholder.
// Pure; any thread.
#include <cstddef>

constexpr char kOrvPlaceholderChar = '?';

// A byte as drawn: printable ASCII itself, the end of a text (0) a blank cell, any other the
// placeholder.
constexpr char OrvShownChar(char byte)
{
    constexpr unsigned char kFirstPrintable = 32, kLastPrintable = 126;
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0)
        return '\0';
    return code >= kFirstPrintable && code <= kLastPrintable ? byte : kOrvPlaceholderChar;
}

// At most `bytes` of text (less at its NUL) as drawn into out, terminated; out holds outBytes
// (at least 1).
inline void OrvShownText(const char* text, size_t bytes, char* out, size_t outBytes)
{
    size_t n = 0;
    for (; text != nullptr && n < bytes && n + 1 < outBytes && text[n] != '\0'; ++n)
        out[n] = OrvShownChar(text[n]);
    out[n] = '\0';
}
