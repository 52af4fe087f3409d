#pragma once
// Operating-system services the plug-in core uses: the application-data folders, directory
// creation, the millisecond tick and the byte order of file fields. Any thread. The native
// build (tests and fuzzing on the build machine) knows no shell folders: there the folder
// queries answer false, so nothing reaches a real folder. Paths are UTF-8; on Windows they reach
// the wide (UTF-16) system calls (base/OrvWideText.h).

#include <cstddef>
#include <cstdint>

// The per-user (perUser true) or all-users application-data folder, created by the shell when
// missing, then "\" + folder when folder is given, then "\" + subfolder when both are. False,
// with out left untouched, when the shell has no such folder or the result and its terminating
// NUL do not fit in size bytes.
bool OrvGetAppDataPath(char* out, size_t size, const char* folder, const char* subfolder, bool perUser);

// The common program-files folder (the shell's, not created when missing); false, with out
// left untouched, when the shell has none or it and its terminating NUL do not fit.
bool OrvGetCommonProgramFilesPath(char* out, size_t size);

// Creates every directory along path: each prefix that ends just after a backslash, then the
// whole path. Failures (existing directories, drive prefixes) are ignored. Paths of 1 to
// 260 characters (UTF-16 units on Windows) only; others are ignored.
void OrvCreateDirectories(const char* path);

// Puts the file `from` in the place of `to`, replacing it in one step; false when it could not.
bool OrvReplaceFile(const char* from, const char* to);
// Removes a file; false when there was none or it could not be removed.
bool OrvDeleteFile(const char* path);

// Milliseconds since an arbitrary start, wrapping at 2^32. On Windows the clock of the
// system-call table (OrvSystemCalls.h), which tests answer for.
uint32_t OrvGetTickCount();

// Processor features as a mask: MMX 1, SSE 4, SSE2 8, SSE3 64. Read once and kept (read again
// while it is 0); two threads reading at once write the same mask.
enum : int32_t
{
    kOrvCpuMmx = 1,
    kOrvCpuSse = 4,
    kOrvCpuSse2 = 8,
    kOrvCpuSse3 = 64,
};
int32_t OrvGetCpuFeatures();
// The processor-type code: always 1.
int32_t OrvGetCpuType();

// Reverses the four bytes of a 32-bit value; the Array form each of count consecutive values.
void OrvSwapBytes32(uint32_t& value);
void OrvSwapBytes32Array(uint32_t* data, size_t count);
