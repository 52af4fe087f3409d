#pragma once
// The installer information: the name and version of the installer that installed the plug-in,
// read once per process from a small text file in the common program-files folder.

#include <cstdint>
#include <cstdio>

class CPVNInstallerInfo
{
public:
    // The process-wide instance; the first call reads the file. installType 1 means the host is
    // the product's own standalone host (the file is then named "<product>.nfo").
    static CPVNInstallerInfo* GetInstance(const char* productName, int32_t installType);

    void GetInstallerName(char* buffer, int32_t length) const;
    void GetVersionString(char* buffer, int32_t length) const;

    virtual ~CPVNInstallerInfo() = default;

    // Parses the file's two lines: the installer name, then eight hexadecimal version digits.
    // A line longer than its buffer is cut at the buffer and the rest of it skipped; bytes from
    // 0x80 up are left out of the name (the display fonts hold 128 glyphs). version starts at 0;
    // false, with name kept, when the file is empty or cannot be read.
    static bool ParseFile(FILE* file, char (&name)[64], uint32_t& version);

#ifdef _WIN32
    // The information in the file at path (UTF-16, so that any folder name opens); the defaults
    // when it is missing, empty or unreadable.
    explicit CPVNInstallerInfo(const wchar_t* path);
#endif

private:
    CPVNInstallerInfo(const char* productName, int32_t installType);
    void SetDefaults();

    char m_szName[64];
    uint32_t m_nVersion;
};
