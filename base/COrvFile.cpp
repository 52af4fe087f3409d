/*
 * Maps the plug-in's mode bits to stdio mode strings, and sizes, opens, reads, writes and
 * positions files through C streams, widening UTF-8 paths to UTF-16 on Windows. OrvOpenStream
 * builds its mode with OrvFileModeString, and COrvFile::Open keeps the stream it returns. Every
 * other member works on that one stream until Close or the destructor drops it.
 */
#include "base/COrvFile.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "base/OrvWideText.h"
#else
#include <sys/stat.h>
#endif

void OrvFileModeString(int32_t mode, char* text)
{
    static const char* const kAccess[4] = {"", "r", "w", "r+"};
    // The low two bits index the table: mode 10 (write, binary) gives 10 & 3 = 2, so "w", and bit
    // 8 then adds "b" for "wb"; mode 8 alone gives index 0 and an empty string.
    const char* access = kAccess[mode & 3];
    if (access[0] == '\0')
    {
        text[0] = '\0';
        return;
    }
    std::strcpy(text, access);
    // The longest result, "r+b" with its NUL, fills exactly the 4 bytes the caller supplies.
    std::strcat(text, (mode & kFileModeBinary) ? "b" : "t");
}

bool OrvGetFileSize(const char* path, uint64_t& size)
{
    if (!path)
        return false;
#if defined(_WIN32)
    wchar_t wide[kOrvMaxPathBytes];
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!OrvUtf8ToWide(path, wide, kOrvMaxPathBytes) || !GetFileAttributesExW(wide, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The two 32-bit halves join into one size: high 1 and low 0 give 4294967296.
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
#else
    struct stat info;
    if (stat(path, &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    size = static_cast<uint64_t>(info.st_size);
#endif
    return true;
}

COrvFile::~COrvFile() { Close(); }

std::FILE* OrvOpenStream(const char* path, int32_t mode)
{
    if (!path)
        return nullptr;
    char modeText[4];
    OrvFileModeString(mode, modeText);
    if (modeText[0] == '\0')
        return nullptr;
#if defined(_WIN32)
    // A path of more units than the longest a dialog returns is no path this plug-in made.
    wchar_t wide[kOrvMaxPathBytes];
    wchar_t wideMode[4] = {};
    // The zeroed array terminates the copied ASCII mode, which holds at most three characters.
    for (size_t i = 0; i < 3 && modeText[i] != '\0'; ++i)
        wideMode[i] = static_cast<wchar_t>(modeText[i]);
    if (!OrvUtf8ToWide(path, wide, kOrvMaxPathBytes))
        return nullptr;
    return _wfopen(wide, wideMode);
#else
    return std::fopen(path, modeText);
#endif
}

bool COrvFile::Open(const char* path, int32_t mode)
{
    if (m_pStream)
        return false;
    m_pStream = OrvOpenStream(path, mode);
    return m_pStream != nullptr;
}

bool COrvFile::Close()
{
    if (!m_pStream)
        return false;
    // The stream is gone whatever fclose answers; a failure means buffered data was lost.
    const int result = std::fclose(m_pStream);
    m_pStream = nullptr;
    return result == 0;
}

size_t COrvFile::Read(void* buffer, size_t count)
{
    if (!m_pStream || !buffer)
        return 0;
    // With an element size of 1 the answer is a byte count; a short count means end of file or an
    // error.
    return std::fread(buffer, 1, count, m_pStream);
}

size_t COrvFile::Write(const void* buffer, size_t count)
{
    if (!m_pStream || !buffer)
        return 0;
    return std::fwrite(buffer, 1, count, m_pStream);
}

bool COrvFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_pStream)
        return false;
    const int whence = origin == 0 ? SEEK_CUR : origin == 1 ? SEEK_END : SEEK_SET;
    return std::fseek(m_pStream, offset, whence) == 0;
}

bool COrvFile::GetPos(uint32_t& position)
{
    if (!m_pStream)
        return false;
    std::fpos_t pos;
    if (std::fgetpos(m_pStream, &pos) != 0)
        return false;
    int64_t value = 0;
    std::memcpy(&value, &pos, sizeof value < sizeof pos ? sizeof value : sizeof pos);
    position = static_cast<uint32_t>(value);
    return true;
}
