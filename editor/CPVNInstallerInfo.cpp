/*
 * Reads the installer's name and version once per process. GetInstance builds one shared instance
 * under a mutex and counts each call. The constructor builds the .nfo path under the common
 * program-files folder and hands the open file to ParseFile. The getters format what was parsed.
 * When the folder, path or file is missing, the name stays the placeholder and the version 0.
 */
#include "editor/CPVNInstallerInfo.h"

#include <cstring>
#include <mutex>

#include "toolkit/COrvFile.h"
#include "toolkit/OrvOsServices.h"
#include "toolkit/OrvWideText.h"

namespace
{
// UTF-8 bytes: the folder's 260 characters may take three each.
constexpr size_t kMaxPath = kOrvMaxPathBytes;

std::mutex g_instanceMutex;
CPVNInstallerInfo* g_pInstance = nullptr;
int32_t g_nUseCount = 0;

// Any byte that is not a hexadecimal digit, a line end included, counts as digit 0.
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
}  // namespace

CPVNInstallerInfo* CPVNInstallerInfo::GetInstance(const char* productName, int32_t installType)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Only the first call's productName and installType are used; later calls get the same
    // instance whatever they pass.
    if (!g_pInstance)
        g_pInstance = new CPVNInstallerInfo(productName ? productName : "", installType);
    ++g_nUseCount;
    return g_pInstance;
}

CPVNInstallerInfo::CPVNInstallerInfo(const char* productName, int32_t installType) : m_nVersion(0)
{
    std::strcpy(m_szName, "Unknown installer...");

    char folder[kMaxPath] = {};
    if (!OrvGetCommonProgramFilesPath(folder, sizeof folder))
        return;
    char path[kMaxPath] = {};
    // With product X and installType 0, this builds <folder>\TOLM\X\X VST.nfo.
    const int n = std::snprintf(path, sizeof path, "%s\\TOLM\\%s\\%s%s", folder, productName, productName,
                                installType == 1 ? ".nfo" : " VST.nfo");
    // A path that would be cut short is never opened.
    if (n <= 0 || n >= static_cast<int>(sizeof path))
        return;
    FILE* file = OrvOpenStream(path, kFileModeRead);
    if (!file)
        return;
    ParseFile(file, m_szName, m_nVersion);
    std::fclose(file);
}

void CPVNInstallerInfo::ParseFile(FILE* file, char (&name)[64], uint32_t& version)
{
    char line[64] = {};
    version = 0;
    if (std::fgets(line, sizeof line, file))
    {
        std::memcpy(name, line, sizeof name);
        name[sizeof name - 1] = '\0';
        // Trailing blanks, line ends and bytes from 0x80 up (signed below '!') go.
        size_t len = std::strlen(name);
        while (len > 0 && static_cast<signed char>(name[len - 1]) < '!')
            name[--len] = '\0';
    }
    char digits[16] = {};
    if (std::fgets(digits, sizeof digits, file))
    {
        const size_t len = std::strlen(digits);
        // Short lines are padded with zeros: "010203\n" gives 0x01020300, shown as 1.2.3.
        for (size_t i = 0; i < 8; ++i)
            version = version * 16u + static_cast<uint32_t>(i < len ? HexDigit(digits[i]) : 0);
    }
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
    // Only the top three bytes are printed; the lowest byte never shows.
    std::snprintf(buffer, static_cast<size_t>(length), "%u.%u.%u", (m_nVersion >> 24) & 0xFFu,
                  (m_nVersion >> 16) & 0xFFu, (m_nVersion >> 8) & 0xFFu);
}
