#pragma once
// Every text that the effect engine writes (names, units, value texts) fits this many bytes,
// terminator included. The plug-in core formats into a buffer of this size and copies at most
// what the host interface allows into the host's buffer.
constexpr int kDspTextSize = 64;
