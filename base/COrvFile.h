#pragma once
// COrvFile: a C stdio stream with the plug-in's open modes. Any thread; one object is not shared
// between threads.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// FileOpenMode bits: the low two bits select the access, the bit of value 8 binary instead of
// text.
constexpr int32_t kFileModeRead = 1;        // "r"
constexpr int32_t kFileModeWrite = 2;       // "w": creates or truncates
constexpr int32_t kFileModeReadUpdate = 3;  // "r+"
constexpr int32_t kFileModeBinary = 8;
constexpr int32_t kFileModeReadBinary = kFileModeRead | kFileModeBinary;    // 9
constexpr int32_t kFileModeWriteBinary = kFileModeWrite | kFileModeBinary;  // 10

// The fopen mode string of a FileOpenMode ("rb", "wt", "r+b", ...), or "" for an access of 0.
// text needs room for 4 bytes.
void OrvFileModeString(int32_t mode, char* text);

// Paths are UTF-8 (base/OrvWideText.h); on Windows they reach the wide system calls.

// The size of the file at path, from its directory entry (no wildcard lookup: the path names one
// entry). False for a directory and when nothing is there.
bool OrvGetFileSize(const char* path, uint64_t& size);

// A stdio stream on a UTF-8 path in a FileOpenMode (on Windows through the wide _wfopen); null
// when it cannot be opened, the mode has no access or the path is not valid UTF-8.
std::FILE* OrvOpenStream(const char* path, int32_t mode);

class COrvFile
{
public:
    COrvFile() = default;
    // Closes a stream that is still open, so no path can leak one.
    virtual ~COrvFile();

    // For a closed file only: an open one refuses, keeping its stream.
    virtual bool Open(const char* path, int32_t mode);
    virtual bool Close();
    virtual size_t Read(void* buffer, size_t count);
    virtual size_t Write(const void* buffer, size_t count);
    // origin 0: from the current position, 1: from the end, anything else: from the start.
    virtual bool Seek(int32_t offset, int32_t origin);
    // The position's low 32 bits.
    virtual bool GetPos(uint32_t& position);
    virtual bool IsOpen() const { return m_pStream != nullptr; }

    COrvFile(const COrvFile&) = delete;
    COrvFile& operator=(const COrvFile&) = delete;

private:
    std::FILE* m_pStream = nullptr;
};
