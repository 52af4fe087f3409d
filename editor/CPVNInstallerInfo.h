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
    uint32_t GetVersion() const { return m_nVersion; }

    virtual ~CPVNInstallerInfo() = default;

    // Parses the file's two lines: the installer name, then eight hexadecimal version digits.
    // name keeps its value when the file has no first line.
    static void ParseFile(FILE* file, char (&name)[64], uint32_t& version);

private:
    CPVNInstallerInfo(const char* productName, int32_t installType);

    char m_szName[64];
    uint32_t m_nVersion;
};
