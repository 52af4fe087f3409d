// Paths outside the ANSI code page: the UTF-8 <-> UTF-16 boundary and the file services that
// cross it (folders, files, sizes, replace and delete).

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "base/COrvFile.h"
#include "base/OrvOsServices.h"
#include "base/OrvWideText.h"

namespace
{
TEST(OrvWideText, ConvertsWholeTextsOrNothing)
{
    const char cyrillic[] = "\xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA";  // four letters, two bytes each
    wchar_t wide[8];
    ASSERT_TRUE(OrvUtf8ToWide(cyrillic, wide, 5));
    EXPECT_STREQ(wide, L"\x0411\x0430\x043D\x043A");
    const struct
    {
        const char* what;
        const char* text;
        size_t count;
    } refused[] = {
        {"no room for the NUL", cyrillic, 4},
        {"a cut sequence", "ab\xD0", 8},
        {"a stray continuation byte", "\x80x", 8},
        {"null", nullptr, 8},
    };
    for (const auto& row : refused)
    {
        SCOPED_TRACE(row.what);
        std::wmemset(wide, L'#', 8);
        EXPECT_FALSE(OrvUtf8ToWide(row.text, wide, row.count));
        EXPECT_EQ(wide[0], L'\0') << "nothing half-converted is left";
    }

    char utf8[kOrvMaxPathBytes];
    // A surrogate pair is one character of four bytes.
    ASSERT_TRUE(OrvWideToUtf8(L"x\xD83C\xDFB9", utf8, 6));
    EXPECT_STREQ(utf8, "x\xF0\x9F\x8E\xB9");
    EXPECT_FALSE(OrvWideToUtf8(L"x\xD83C\xDFB9", utf8, 5)) << "no room for the NUL";
    EXPECT_FALSE(OrvWideToUtf8(L"x\xD83C", utf8, sizeof utf8)) << "an unpaired surrogate";
    EXPECT_EQ(utf8[0], '\0');

    // The longest path a dialog returns fits the UTF-8 bound, whatever its characters.
    const std::wstring longest(259, L'\x97F3');
    ASSERT_TRUE(OrvWideToUtf8(longest.c_str(), utf8, sizeof utf8));
    EXPECT_EQ(std::strlen(utf8), kOrvMaxPathBytes - 1);
    EXPECT_EQ(OrvWiden(utf8), longest);
    EXPECT_EQ(OrvWiden("\xD0"), L"");
}

TEST(OrvWideText, FileServicesWorkInFoldersOutsideTheAnsiCodePage)
{
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    char base[kOrvMaxPathBytes];
    ASSERT_TRUE(OrvWideToUtf8(temp, base, sizeof base));
    const std::string root = std::string(base) + "nuvq-wide-" + std::to_string(GetCurrentProcessId());
    const char* names[] = {
        "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B",  // Cyrillic
        "\xE9\x9F\xB3\xE8\x89\xB2",                                                  // CJK
        "\xCE\xB1\xCE\xB2 \xF0\x9F\x8E\xB9",                                         // Greek, a surrogate pair
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const std::string folder = root + "\\" + name + "\\" + name;
        OrvCreateDirectories(folder.c_str());
        const DWORD attributes = GetFileAttributesW(OrvWiden(folder.c_str()).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

        const std::string file = folder + "\\" + name + ".fxb";
        COrvFile out;
        ASSERT_TRUE(out.Open(file.c_str(), kFileModeWriteBinary));
        EXPECT_EQ(out.Write("12345", 5), 5u);
        EXPECT_TRUE(out.Close());
        uint64_t size = 0;
        ASSERT_TRUE(OrvGetFileSize(file.c_str(), size));
        EXPECT_EQ(size, 5u);

        const std::string moved = folder + "\\moved.fxb";
        ASSERT_TRUE(OrvReplaceFile(file.c_str(), moved.c_str()));
        COrvFile in;
        ASSERT_TRUE(in.Open(moved.c_str(), kFileModeReadBinary));
        char text[8] = {};
        EXPECT_EQ(in.Read(text, sizeof text), 5u);
        EXPECT_STREQ(text, "12345");
        in.Close();
        EXPECT_FALSE(OrvGetFileSize(file.c_str(), size)) << "moved away";
        EXPECT_TRUE(OrvDeleteFile(moved.c_str()));
        EXPECT_FALSE(OrvDeleteFile(moved.c_str()));
        RemoveDirectoryW(OrvWiden(folder.c_str()).c_str());
        RemoveDirectoryW(OrvWiden((root + "\\" + name).c_str()).c_str());
    }
    EXPECT_TRUE(RemoveDirectoryW(OrvWiden(root.c_str()).c_str()));
    COrvFile invalid;
    EXPECT_FALSE(invalid.Open((root + "\\\xD0.fxb").c_str(), kFileModeWriteBinary)) << "no path from invalid UTF-8";
}
}  // namespace
