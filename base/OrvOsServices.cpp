/*
 * Gives the core folder paths, directory creation, file replacement, a millisecond tick, processor
 * features and byte swapping. On Windows, UTF-8 paths are widened for the shell and the wide file
 * calls; the native build uses POSIX and the standard library. The path builders check the full
 * length before writing, so out changes only on success. The feature mask is kept in a static
 * after its first nonzero read.
 */
#include "base/OrvOsServices.h"

#if defined(_WIN32)
#include <windows.h>

#include <direct.h>
#include <shlobj.h>

#include "base/OrvSystemCalls.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#endif

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "base/OrvWideText.h"

namespace
{
// Characters: UTF-16 units on Windows, bytes elsewhere.
constexpr size_t kMaxDirectoryPath = 260;

#if defined(_WIN32)
using PathChar = wchar_t;
void MakeDirectory(const wchar_t* path) { _wmkdir(path); }
#else
using PathChar = char;
void MakeDirectory(const char* path) { mkdir(path, 0777); }
#endif
}  // namespace

#if defined(_WIN32)
bool OrvGetAppDataPath(char* out, size_t size, const char* folder, const char* subfolder, bool perUser)
{
    if (!out || size == 0)
        return false;
    wchar_t wideBase[MAX_PATH + 1] = {};
    // CSIDL_FLAG_CREATE has the shell create the folder when it is missing.
    const int csidl = (perUser ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA) | CSIDL_FLAG_CREATE;
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, wideBase)))
        return false;
    // A terminator is forced into the last slot, whatever the shell wrote.
    wideBase[MAX_PATH] = L'\0';
    char base[kOrvMaxPathBytes];
    if (!OrvWideToUtf8(wideBase, base, sizeof base))
        return false;

    const char* parts[2] = {folder, folder ? subfolder : nullptr};
    size_t length = std::strlen(base);
    for (const char* part : parts)
        if (part)
            length += 1 + std::strlen(part);
    // Each present part adds itself and a backslash, and the answer also needs its NUL, hence >=.
    // A base of 7 bytes with a folder and subfolder of 1 byte each needs 7 + 2 + 2 = 11, so size
    // must be 12 or more.
    if (length >= size)
        return false;

    std::memcpy(out, base, std::strlen(base) + 1);
    for (const char* part : parts)
        if (part)
        {
            std::strcat(out, "\\");
            std::strcat(out, part);
        }
    return true;
}

bool OrvGetCommonProgramFilesPath(char* out, size_t size)
{
    wchar_t wideBase[MAX_PATH + 1] = {};
    if (!out || !SHGetSpecialFolderPathW(nullptr, wideBase, CSIDL_PROGRAM_FILES_COMMON, FALSE))
        return false;
    wideBase[MAX_PATH] = L'\0';
    return OrvPathToUtf8(wideBase, out, size);
}

bool OrvReplaceFile(const char* from, const char* to)
{
    wchar_t wideFrom[kOrvMaxPathBytes];
    wchar_t wideTo[kOrvMaxPathBytes];
    // Both conversions must succeed before the move; MOVEFILE_WRITE_THROUGH makes the call return
    // only once the move has reached the disk.
    return OrvUtf8ToWide(from, wideFrom, kOrvMaxPathBytes) && OrvUtf8ToWide(to, wideTo, kOrvMaxPathBytes) &&
        MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OrvDeleteFile(const char* path)
{
    wchar_t wide[kOrvMaxPathBytes];
    return OrvUtf8ToWide(path, wide, kOrvMaxPathBytes) && DeleteFileW(wide) != FALSE;
}

uint32_t OrvGetTickCount() { return OrvSystem().timeGetTime(); }
#else
bool OrvGetAppDataPath(char*, size_t, const char*, const char*, bool) { return false; }

bool OrvGetCommonProgramFilesPath(char*, size_t) { return false; }

// rename replaces its target in one step, as MoveFileEx does.
bool OrvReplaceFile(const char* from, const char* to) { return from && to && std::rename(from, to) == 0; }

bool OrvDeleteFile(const char* path) { return path && unlink(path) == 0; }

uint32_t OrvGetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The steady clock's milliseconds are truncated to their low 32 bits, which gives the wrap at
    // 2^32.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
#endif

void OrvCreateDirectories(const char* path)
{
    if (!path)
        return;
#if defined(_WIN32)
    wchar_t text[kOrvMaxPathBytes];
    if (!OrvUtf8ToWide(path, text, kOrvMaxPathBytes))
        return;
    // Counting stops at 261 units, enough to tell that a path is too long without reading past
    // that point.
    const size_t length = wcsnlen(text, kMaxDirectoryPath + 1);
#else
    const char* text = path;
    const size_t length = strnlen(text, kMaxDirectoryPath + 1);
#endif
    if (length == 0 || length > kMaxDirectoryPath)
        return;
    PathChar prefix[kMaxDirectoryPath + 1];
    // Only backslashes split the path: "a\b\c" makes "a\", then "a\b\", and the whole path follows
    // after the loop.
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\\')
        {
            std::memcpy(prefix, text, (i + 1) * sizeof(PathChar));
            prefix[i + 1] = 0;
            MakeDirectory(prefix);
        }
    std::memcpy(prefix, text, length * sizeof(PathChar));
    prefix[length] = 0;
    MakeDirectory(prefix);
}

int32_t OrvGetCpuFeatures()
{
    static std::atomic<int32_t> cached{0};
    int32_t mask = cached.load(std::memory_order_relaxed);
    if (mask != 0)
        return mask;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID leaf 1 reports MMX, SSE and SSE2 in EDX bits 23, 25 and 26, and SSE3 in ECX bit 0;
    // other processors leave the mask at 0.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    {
        if (edx & (1u << 23))
            mask |= kOrvCpuMmx;
        if (edx & (1u << 25))
            mask |= kOrvCpuSse;
        if (edx & (1u << 26))
            mask |= kOrvCpuSse2;
        if (ecx & 1u)
            mask |= kOrvCpuSse3;
    }
#endif
    cached.store(mask, std::memory_order_relaxed);
    return mask;
}

int32_t OrvGetCpuType() { return 1; }

void OrvSwapBytes32(uint32_t& value)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
    value = (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

void OrvSwapBytes32Array(uint32_t* data, size_t count)
{
    if (!data)
        return;
    for (size_t i = 0; i < count; ++i)
        OrvSwapBytes32(data[i]);
}
