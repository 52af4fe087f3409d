/*
 * Wraps platform services: the shared folder paths, file replacement and deletion, directory
 * creation, a millisecond tick and 32-bit byte swapping. On Windows the folder queries use the
 * shell; elsewhere they return false, and the other calls use POSIX and std::chrono.
 */
#include "toolkit/OrvOsServices.h"

#if defined(_WIN32)
#include <windows.h>

#include <direct.h>
#include <shlobj.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#endif

#include <cstring>

namespace
{
constexpr size_t kMaxDirectoryPath = 260;

void MakeDirectory(const char* path)
{
#if defined(_WIN32)
    // A failure, such as an existing directory, is ignored.
    _mkdir(path);
#else
    mkdir(path, 0777);
#endif
}
}  // namespace

#if defined(_WIN32)
bool OrvGetAppDataPath(char* out, size_t size, const char* folder, const char* subfolder, bool perUser)
{
    if (!out || size == 0)
        return false;
    // One byte beyond MAX_PATH, terminated below, so strlen never runs past the buffer.
    char base[MAX_PATH + 1] = {};
    // CSIDL_FLAG_CREATE has the shell create the folder when it is missing.
    const int csidl = (perUser ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA) | CSIDL_FLAG_CREATE;
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, base)))
        return false;
    base[MAX_PATH] = '\0';

    // subfolder is used only when folder is given.
    const char* parts[2] = {folder, folder ? subfolder : nullptr};
    // Counts the base plus one separator and the text of each part. For example, base "C:\A" (4)
    // with folder "X" gives 6, so size must be at least 7 to leave room for the terminator.
    size_t length = std::strlen(base);
    for (const char* part : parts)
        if (part)
            length += 1 + std::strlen(part);
    if (length >= size)
        return false;

    // Copies the terminator too, so that strcat can append.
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
    char base[MAX_PATH + 1] = {};
    if (!out || !SHGetSpecialFolderPathA(nullptr, base, CSIDL_PROGRAM_FILES_COMMON, FALSE))
        return false;
    base[MAX_PATH] = '\0';
    const size_t length = std::strlen(base);
    if (length >= size)
        return false;
    std::memcpy(out, base, length + 1);
    return true;
}

bool OrvReplaceFile(const char* from, const char* to)
{
    return from && to && MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OrvDeleteFile(const char* path) { return path && DeleteFileA(path) != FALSE; }

// Milliseconds since system start, wrapping at 2^32.
uint32_t OrvGetTickCount() { return GetTickCount(); }
#else
bool OrvGetAppDataPath(char*, size_t, const char*, const char*, bool) { return false; }

bool OrvGetCommonProgramFilesPath(char*, size_t) { return false; }

// rename replaces its target in one step, as MoveFileEx does.
bool OrvReplaceFile(const char* from, const char* to) { return from && to && std::rename(from, to) == 0; }

bool OrvDeleteFile(const char* path) { return path && unlink(path) == 0; }

uint32_t OrvGetTickCount()
{
    // Milliseconds on the steady clock, truncated to 32 bits so they wrap as GetTickCount does.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
#endif

void OrvCreateDirectories(const char* path)
{
    if (!path)
        return;
    // Reads at most one byte past the limit; an empty path or one longer than 260 bytes creates
    // nothing.
    const size_t length = strnlen(path, kMaxDirectoryPath + 1);
    if (length == 0 || length > kMaxDirectoryPath)
        return;
    char prefix[kMaxDirectoryPath + 1];
    // Creates every prefix that ends at a backslash. For "a\b\c" that is "a\", then "a\b\", then
    // the whole path below.
    for (size_t i = 0; i < length; ++i)
        if (path[i] == '\\')
        {
            std::memcpy(prefix, path, i + 1);
            prefix[i + 1] = '\0';
            MakeDirectory(prefix);
        }
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    MakeDirectory(prefix);
}

void OrvSwapBytes32(uint32_t& value)
{
    // Reverses the byte order, turning 0x11223344 into 0x44332211.
    value = (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

void OrvSwapBytes32Array(uint32_t* data, size_t count)
{
    // A null array or a zero count changes nothing.
    if (!data)
        return;
    for (size_t i = 0; i < count; ++i)
        OrvSwapBytes32(data[i]);
}
