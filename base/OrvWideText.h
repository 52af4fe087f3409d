#pragma once
// Paths and texts of the plug-in are UTF-8 strings; every Windows call that takes a path takes
// it as UTF-16 (the wide functions), so a folder whose name lies outside the ANSI code page of
// the system opens and saves like any other. These convert at that boundary, and keep texts
// from elsewhere (a host's names) well-formed on the way to it. Any thread.
#include <cstddef>

// The UTF-8 length of the longest path the system's dialogs return: 259 UTF-16 units, each at
// most 3 bytes (a surrogate pair is 2 units and 4 bytes), and the NUL.
constexpr size_t kOrvMaxPathBytes = 3 * 259 + 1;

// The length of the well-formed UTF-8 character at text (1-4 bytes), or 0 when the bytes there
// are none: a stray continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF, or a character cut short by the end of the text. Reads no further than a NUL.
size_t OrvUtf8CharLength(const char* text);
// Makes text (terminated) well-formed UTF-8 in place: a character cut short at its end (a name
// cut at a byte count) is dropped, any other byte that starts no character becomes '_'.
void OrvMakeUtf8(char* text);
// Copies at most size - 1 bytes of text and terminates, never ending inside a UTF-8 character;
// null text copies as empty, and a null out or a size of 0 writes nothing.
void OrvCopyBoundedUtf8(char* out, size_t size, const char* text);

#if defined(_WIN32)
#include <string>

// False, with out empty (when it has room), for null, invalid UTF-8, or a text that does not fit
// with its NUL in outCount units.
bool OrvUtf8ToWide(const char* text, wchar_t* out, size_t outCount);
// False, with out empty (when it has room), for null, unpaired surrogates, or a text that does not
// fit with its NUL in outSize bytes.
bool OrvWideToUtf8(const wchar_t* text, char* out, size_t outSize);
// A path the system gave as UTF-8 into out; false, out left alone, when it does not convert, is
// longer than kOrvMaxPathBytes or does not fit with its NUL in outSize bytes.
bool OrvPathToUtf8(const wchar_t* path, char* out, size_t outSize);
// The whole text; empty for null or invalid UTF-8.
std::wstring OrvWiden(const char* text);
#endif
