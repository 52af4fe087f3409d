#pragma once
// Points the shell's application-data folders of this test process at fresh folders of its own,
// so a default-bank test never reads or writes the real folders that every other test process in
// the shared Wine prefix uses. Wine takes the per-user folder from the user name, which it reads
// from WINEUSERNAME, and the all-users folder from HKLM, which RegOverridePredefKey redirects for
// this process alone to a key holding a folder of the test's choice. Everything is undone and
// deleted on destruction, including the resolved paths the shell caches under the user's
// "Shell Folders" key, which it rewrites while the steered names are in force.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shlobj.h>

#include "ChunkFixture.h"

namespace nuvq_test
{
class AppDataSteering
{
public:
    AppDataSteering()
    {
        SaveShellFolderCache();
        static std::atomic<int> counter{0};
        tag_ = "nuvq-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);

        char old[512];
        const DWORD n = GetEnvironmentVariableA("WINEUSERNAME", old, sizeof old);
        hadUser_ = n > 0 && n < sizeof old;
        if (hadUser_)
            oldUser_ = old;

        char temp[MAX_PATH + 1] = {};
        GetTempPathA(MAX_PATH, temp);
        allUsers_ = std::string(temp) + tag_ + "-common";
        CreateDirectoryA(allUsers_.c_str(), nullptr);

        keyPath_ = "Software\\" + tag_;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                nullptr) == ERROR_SUCCESS)
        {
            HKEY folders = nullptr;
            if (RegCreateKeyExA(root_, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr) == ERROR_SUCCESS)
            {
                RegSetValueExA(folders, "Common AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(allUsers_.c_str()),
                    static_cast<DWORD>(allUsers_.size() + 1));
                RegCloseKey(folders);
            }
            overridden_ = RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_) == ERROR_SUCCESS;
        }
        SetUserName(tag_);
    }

    ~AppDataSteering()
    {
        if (overridden_)
            RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (root_)
            RegCloseKey(root_);
        RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
        SetEnvironmentVariableA("WINEUSERNAME", hadUser_ ? oldUser_.c_str() : nullptr);
        RestoreShellFolderCache();
        std::error_code ec;
        for (const std::string& dir : created_)
            std::filesystem::remove_all(dir, ec);
        std::filesystem::remove_all(allUsers_, ec);
    }

    AppDataSteering(const AppDataSteering&) = delete;
    AppDataSteering& operator=(const AppDataSteering&) = delete;

    // True when both folders answer as steered; otherwise a test must not go on.
    bool Active() const
    {
        return overridden_ && ShellFolder(true).find(tag_) != std::string::npos && ShellFolder(false) == allUsers_;
    }

    // The per-user folder then follows this name; one the shell cannot use makes it fail.
    void SetUserName(const std::string& name)
    {
        SetEnvironmentVariableA("WINEUSERNAME", name.c_str());
        const std::string folder = ShellFolder(true);
        const size_t at = folder.find("\\" + name + "\\");
        if (!name.empty() && at != std::string::npos)
            created_.push_back(folder.substr(0, at + 1 + name.size()));
    }

    const std::string& Tag() const { return tag_; }

    // The folder as the shell answers it now (created when missing), or "" when it fails.
    static std::string ShellFolder(bool perUser)
    {
        char path[MAX_PATH + 1] = {};
        const int csidl = (perUser ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA) | CSIDL_FLAG_CREATE;
        if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
            return std::string();
        return path;
    }

    static std::string DataFolder(bool perUser) { return ShellFolder(perUser) + "\\TOLM\\NUV-Q"; }
    static std::string DefaultBankPath(bool perUser) { return DataFolder(perUser) + "\\NUV-Q.fxb"; }

private:
    static constexpr const char* kShellFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

    struct CachedValue
    {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };

    void SaveShellFolderCache()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return;
        for (DWORD i = 0;; ++i)
        {
            char name[512];
            DWORD nameSize = sizeof name;
            BYTE data[2048];
            DWORD dataSize = sizeof data;
            DWORD type = 0;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
                break;
            cache_.push_back({std::string(name, nameSize), type, std::vector<BYTE>(data, data + dataSize)});
        }
        RegCloseKey(key);
        cacheSaved_ = true;
    }

    void RestoreShellFolderCache()
    {
        HKEY key = nullptr;
        if (!cacheSaved_ || RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        // Values the shell added meanwhile go; the saved ones come back.
        std::vector<std::string> added;
        for (DWORD i = 0;; ++i)
        {
            char name[512];
            DWORD nameSize = sizeof name;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::string found(name, nameSize);
            if (std::none_of(cache_.begin(), cache_.end(), [&](const CachedValue& v) { return v.name == found; }))
                added.push_back(found);
        }
        for (const std::string& name : added)
            RegDeleteValueA(key, name.c_str());
        for (const CachedValue& v : cache_)
            RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
        RegCloseKey(key);
    }

    std::vector<CachedValue> cache_;
    bool cacheSaved_ = false;
    std::string tag_;
    std::string allUsers_;
    std::string keyPath_;
    std::string oldUser_;
    bool hadUser_ = false;
    HKEY root_ = nullptr;
    bool overridden_ = false;
    std::vector<std::string> created_;
};
}  // namespace nuvq_test
