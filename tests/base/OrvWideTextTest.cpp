// UTF-8 texts, in both builds: which bytes make a well-formed character, and texts mended or cut
// without leaving a broken one. Under Windows also paths outside the ANSI code page: the UTF-8 <->
// UTF-16 boundary and the file services that cross it (folders, files, sizes, replace and delete).

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstring>
#include <memory>
#include <string>

#include "base/COrvFile.h"
#include "base/OrvOsServices.h"
#include "base/OrvWideText.h"

namespace
{
// The text alone in a heap block of its own size, so that a read past its NUL is an error under
// the sanitizers.
std::unique_ptr<char[]> Exact(const char* text)
{
    // The size counts the NUL, so a one-byte text gets a two-byte block and any read that runs
    // past the NUL in search of a continuation byte lands outside the block.
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

// Each row gives the bytes of one character and the length OrvUtf8CharLength must return for it; 0
// means the bytes do not start a well-formed character, including a lead byte whose continuations
// stop at the NUL.
TEST(OrvUtf8, CharacterLengthsAtTheEdgesOfEachForm)
{
    const struct
    {
        const char* what;
        const char* bytes;
        size_t length;
    } rows[] = {
        {"ASCII", "A", 1},
        {"the lowest two-byte character", "\xC2\x80", 2},
        {"the highest two-byte character", "\xDF\xBF", 2},
        {"the lowest three-byte character", "\xE0\xA0\x80", 3},
        {"the last character before the surrogates", "\xED\x9F\xBF", 3},
        {"the first character after the surrogates", "\xEE\x80\x80", 3},
        {"the lowest four-byte character", "\xF0\x90\x80\x80", 4},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"a stray continuation byte", "\x80", 0},
        {"an overlong two-byte form", "\xC0\x80", 0},
        {"an overlong two-byte form of 0x7F", "\xC1\xBF", 0},
        {"an overlong three-byte form", "\xE0\x9F\xBF", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a lead byte of no form", "\xF5\x80\x80\x80", 0},
        {"0xFF", "\xFF", 0},
        {"a two-byte character cut short", "\xC3", 0},
        {"a three-byte character cut short", "\xE2\x82", 0},
        {"a four-byte character cut short", "\xF0\x9F\x8E", 0},
        {"a third byte that continues nothing", "\xE2\x82(", 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Exact gives each row its own block, so a cut sequence such as "\xF0\x9F\x8E" is followed
        // by its NUL alone and the length check has to stop there.
        EXPECT_EQ(OrvUtf8CharLength(Exact(row.bytes).get()), row.length);
    }
}

// OrvMakeUtf8 works in place: a character cut at the very end is dropped, while each byte of a bad
// sequence inside the text becomes '_', so "\xED\xA0\x80!" gives three marks and then '!'.
TEST(OrvUtf8, MendedTextsKeepWhatIsWellFormed)
{
    const struct
    {
        const char* what;
        const char* text;
        const char* mended;
    } rows[] = {
        {"plain", "Init Program", "Init Program"},
        {"characters of every length", "caf\xC3\xA9 \xE9\x9F\xB3 \xF0\x9F\x8E\xB9",
            "caf\xC3\xA9 \xE9\x9F\xB3 \xF0\x9F\x8E\xB9"},
        {"a character cut at the end is dropped", "cut\xE2\x82", "cut"},
        {"a lead byte alone at the end is dropped", "cut\xC3", "cut"},
        {"a stray byte becomes a mark", "a\x80z", "a_z"},
        {"an overlong form becomes marks", "\xC0\x80x", "__x"},
        {"a surrogate becomes marks", "\xED\xA0\x80!", "___!"},
        {"a byte that starts nothing", "x\xFFy", "x_y"},
        {"a Latin-1 name", "Caf\xE9 Bar", "Caf_ Bar"},
        {"empty", "", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<char[]> text = Exact(row.text);
        OrvMakeUtf8(text.get());
        EXPECT_STREQ(text.get(), row.mended);
    }
}

// The size counts the NUL: with 5 for "caf\xC3\xA9" only four bytes fit, "caf" and a lone lead
// byte, so the whole character is left out.
TEST(OrvUtf8, BoundedCopiesNeverEndInsideACharacter)
{
    const struct
    {
        const char* what;
        const char* text;
        size_t size;
        const char* copied;
    } rows[] = {
        {"whole", "abc", 4, "abc"},
        {"cut between ASCII characters", "abc", 3, "ab"},
        {"a two-byte character that does not fit", "caf\xC3\xA9", 5, "caf"},
        {"a two-byte character that just fits", "caf\xC3\xA9", 6, "caf\xC3\xA9"},
        {"cut after a whole three-byte character", "\xE9\x9F\xB3\xE8\x89\xB2", 6, "\xE9\x9F\xB3"},
        {"no whole character fits", "\xF0\x9F\x8E\xB9", 4, ""},
        {"room for the NUL only", "abc", 1, ""},
        {"null text", nullptr, 4, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<char[]> out(new char[row.size]);
        // Filling with '#' makes EXPECT_STREQ fail when the copy leaves no NUL inside the buffer.
        std::memset(out.get(), '#', row.size);
        OrvCopyBoundedUtf8(out.get(), row.size, row.text ? Exact(row.text).get() : nullptr);
        EXPECT_STREQ(out.get(), row.copied);
    }
    // With size 0 not even the NUL may be written; the null destination below only has to return.
    char untouched[2] = {'#', '#'};
    OrvCopyBoundedUtf8(untouched, 0, "abc");
    EXPECT_EQ(untouched[0], '#') << "no room: nothing written";
    OrvCopyBoundedUtf8(nullptr, 8, "abc");
}

#if defined(_WIN32)
// The count is in wchar_t units and includes the NUL: the four letters need 5, and 4 is refused.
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
        // A refused conversion leaves an empty string, not a prefix.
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
    // A cut sequence widens to an empty string.
    EXPECT_EQ(OrvWiden("\xD0"), L"");
}

// For each name the test creates two nested folders, writes, sizes, moves, reads back and deletes
// a file, then removes the folders, so that the root's removal at the end shows nothing was left.
TEST(OrvWideText, FileServicesWorkInFoldersOutsideTheAnsiCodePage)
{
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    char base[kOrvMaxPathBytes];
    ASSERT_TRUE(OrvWideToUtf8(temp, base, sizeof base));
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::string root = std::string(base) + "nuvq-wide-" + std::to_string(GetCurrentProcessId());
    const char* names[] = {
        "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B",  // Cyrillic
        "\xE9\x9F\xB3\xE8\x89\xB2",                                                  // CJK
        "\xCE\xB1\xCE\xB2 \xF0\x9F\x8E\xB9",                                         // Greek, a surrogate pair
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // The name twice makes OrvCreateDirectories create two levels below the root.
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
        // After the move the old path has no size, which the check further down relies on.
        ASSERT_TRUE(OrvReplaceFile(file.c_str(), moved.c_str()));
        COrvFile in;
        ASSERT_TRUE(in.Open(moved.c_str(), kFileModeReadBinary));
        char text[8] = {};
        EXPECT_EQ(in.Read(text, sizeof text), 5u);
        EXPECT_STREQ(text, "12345");
        in.Close();
        EXPECT_FALSE(OrvGetFileSize(file.c_str(), size)) << "moved away";
        EXPECT_TRUE(OrvDeleteFile(moved.c_str()));
        // A second delete of the same path must report failure.
        EXPECT_FALSE(OrvDeleteFile(moved.c_str()));
        // Innermost first, because RemoveDirectoryW removes only empty folders.
        RemoveDirectoryW(OrvWiden(folder.c_str()).c_str());
        RemoveDirectoryW(OrvWiden((root + "\\" + name).c_str()).c_str());
    }
    EXPECT_TRUE(RemoveDirectoryW(OrvWiden(root.c_str()).c_str()));
    COrvFile invalid;
    // A lone "\xD0" cannot be converted, so Open must fail before any file is made.
    EXPECT_FALSE(invalid.Open((root + "\\\xD0.fxb").c_str(), kFileModeWriteBinary)) << "no path from invalid UTF-8";
}
#endif
}  // namespace
