#include "core/CPVNInstallerInfo.h"

#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>
#endif

namespace
{
std::mutex g_instanceMutex;
CPVNInstallerInfo* g_pInstance = nullptr;
int32_t g_nUseCount = 0;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// One line of at most size - 1 characters into line; the rest of a longer line is read and
// dropped, so that it never counts as the next line. False at the end of the file.
bool ReadLine(FILE* file, char* line, size_t size)
{
    if (!std::fgets(line, static_cast<int>(size), file))
        return false;
    const size_t len = std::strlen(line);
    if (len + 1 == size && line[len - 1] != '\n')
        for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file))
        {
        }
    return true;
}

#ifdef _WIN32
// Appends text to out (capacity size, terminated); false when it does not fit.
bool Append(wchar_t* out, size_t size, const wchar_t* text)
{
    const size_t used = wcslen(out);
    const size_t add = wcslen(text);
    if (used + add >= size)
        return false;
    std::memcpy(out + used, text, (add + 1) * sizeof(wchar_t));
    return true;
}
#endif
}  // namespace

CPVNInstallerInfo* CPVNInstallerInfo::GetInstance(const char* productName, int32_t installType)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_pInstance)
        g_pInstance = new CPVNInstallerInfo(productName ? productName : "", installType);
    ++g_nUseCount;
    return g_pInstance;
}

void CPVNInstallerInfo::SetDefaults()
{
    std::strcpy(m_szName, "Unknown installer...");
    m_nVersion = 0;
}

#ifdef _WIN32
CPVNInstallerInfo::CPVNInstallerInfo(const char* productName, int32_t installType)
{
    SetDefaults();
    // "<common files>\TOLM\<product>\<product>[ VST].nfo", in UTF-16 from the shell to the file.
    wchar_t path[MAX_PATH + 1] = {};
    wchar_t product[64] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES_COMMON, FALSE) ||
        MultiByteToWideChar(CP_UTF8, 0, productName, -1, product, 64) == 0)
        return;
    path[MAX_PATH] = L'\0';
    if (!Append(path, MAX_PATH, L"\\TOLM\\") || !Append(path, MAX_PATH, product) || !Append(path, MAX_PATH, L"\\") ||
        !Append(path, MAX_PATH, product) || !Append(path, MAX_PATH, installType == 1 ? L".nfo" : L" VST.nfo"))
        return;
    *this = CPVNInstallerInfo(path);
}

CPVNInstallerInfo::CPVNInstallerInfo(const wchar_t* path)
{
    SetDefaults();
    FILE* file = path ? _wfopen(path, L"rt") : nullptr;
    if (!file)
        return;
    ParseFile(file, m_szName, m_nVersion);
    std::fclose(file);
}
#else
// The native build knows no shell folders.
CPVNInstallerInfo::CPVNInstallerInfo(const char*, int32_t) { SetDefaults(); }
#endif

bool CPVNInstallerInfo::ParseFile(FILE* file, char (&name)[64], uint32_t& version)
{
    version = 0;
    char line[64] = {};
    if (!ReadLine(file, line, sizeof line) || std::ferror(file))
        return false;
    // The name: its characters below 0x80; then trailing blanks and line ends go.
    char parsed[64] = {};
    size_t len = 0;
    for (const char* c = line; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x80)
            parsed[len++] = *c;
    while (len > 0 && parsed[len - 1] < '!')
        parsed[--len] = '\0';

    uint32_t parsedVersion = 0;
    char digits[16] = {};
    if (ReadLine(file, digits, sizeof digits))
    {
        const size_t count = std::strlen(digits);
        for (size_t i = 0; i < 8; ++i)
            parsedVersion = parsedVersion * 16u + static_cast<uint32_t>(i < count ? HexDigit(digits[i]) : 0);
    }
    if (std::ferror(file))
        return false;
    std::memcpy(name, parsed, sizeof name);
    version = parsedVersion;
    return true;
}

void CPVNInstallerInfo::GetInstallerName(char* buffer, int32_t length) const
{
    if (!buffer || length <= 0)
        return;
    std::snprintf(buffer, static_cast<size_t>(length), "%s", m_szName);
}

void CPVNInstallerInfo::GetVersionString(char* buffer, int32_t length) const
{
    if (!buffer || length <= 0)
        return;
    std::snprintf(buffer, static_cast<size_t>(length), "%u.%u.%u", (m_nVersion >> 24) & 0xFFu,
        (m_nVersion >> 16) & 0xFFu, (m_nVersion >> 8) & 0xFFu);
}
