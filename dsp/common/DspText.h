#pragma once
// Every text that the effect engine writes (names, units, value texts) fits this many bytes,
// terminator included. The plug-in core formats into a buffer of this size and copies at most
// what the host interface allows into the host's buffer.

#include <cstdio>

constexpr int kDspTextSize = 64;

// A fixed text into a buffer of kDspTextSize bytes.
inline void CopyDspText(char* text, const char* source) { std::snprintf(text, kDspTextSize, "%s", source); }
