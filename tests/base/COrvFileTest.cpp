/*
 * Tests COrvFile on temporary files named per process: how mode numbers become C stream mode
 * strings, opening in each mode, the meaning of each seek origin, what every call answers without
 * a stream, and flushing and closing in the destructor. Files are written through COrvFile itself
 * and read back through the Contents helper, which opens a second COrvFile. Each test removes the
 * files it made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <windows.h>

#include "base/COrvFile.h"

namespace
{
// GetTempPathA answers a folder with a trailing backslash, so the name is appended directly; the
// process id keeps concurrent test runs from sharing a file.
std::string TempPath(const std::string& name)
{
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "nuvq-file-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// Reads at most 256 bytes, which covers every file these tests write; a failed open gives a text
// that no expected contents equal, so the comparison fails visibly.
std::string Contents(const std::string& path)
{
    COrvFile file;
    if (!file.Open(path.c_str(), kFileModeReadBinary))
        return "<cannot open>";
    char buffer[256];
    const size_t n = file.Read(buffer, sizeof buffer);
    return std::string(buffer, n);
}

TEST(COrvFile, ModeStrings)
{
    const struct
    {
        int32_t mode;
        const char* text;
    } cases[] = {{0, ""}, {1, "rt"}, {2, "wt"}, {3, "r+t"}, {8, ""}, {9, "rb"}, {10, "wb"}, {11, "r+b"}, {13, "rb"}};
    for (const auto& c : cases)
    {
        char text[4];
        std::memset(text, 'x', sizeof text);
        OrvFileModeString(c.mode, text);
        EXPECT_STREQ(text, c.text) << c.mode;
    }
}

TEST(COrvFile, OpensInEachModeAndRefusesAnEmptyOne)
{
    const std::string path = TempPath("modes.bin");
    std::filesystem::remove(path);
    COrvFile file;
    EXPECT_FALSE(file.Open(path.c_str(), kFileModeReadBinary)) << "reading needs the file";
    EXPECT_FALSE(file.Open(path.c_str(), kFileModeBinary)) << "mode 8 has no access";
    EXPECT_FALSE(file.Open(path.c_str(), 0));
    EXPECT_FALSE(file.Open(nullptr, kFileModeWriteBinary));
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open(path.c_str(), kFileModeWriteBinary));
    // The failing second Open must leave the first stream in place, which the successful Write
    // below proves.
    EXPECT_FALSE(file.Open(path.c_str(), kFileModeReadBinary)) << "an open file keeps its stream";
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(Contents(path), "0123456789");

    ASSERT_TRUE(file.Open(path.c_str(), kFileModeReadUpdate | kFileModeBinary));  // 11: update in place
    // Origin 2 counts from the start, so the write lands on bytes 4 and 5 of the ten.
    ASSERT_TRUE(file.Seek(4, 2));
    EXPECT_EQ(file.Write("ab", 2), 2u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(path), "0123ab6789");

    ASSERT_TRUE(file.Open(path.c_str(), kFileModeWriteBinary));  // 10 truncates
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(path), "");
    std::filesystem::remove(path);
}

TEST(COrvFile, SeekOriginsAndPositions)
{
    const std::string path = TempPath("seek.bin");
    {
        COrvFile file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileModeWriteBinary));
        file.Write("0123456789", 10);
    }
    COrvFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileModeReadBinary));
    const struct
    {
        int32_t offset;
        int32_t origin;
        uint32_t position;
    } steps[] = {{3, 0, 3}, {2, 0, 5}, {-4, 1, 6}, {1, 2, 1}, {7, 99, 7}, {0, 1, 10}, {-2, 0, 8}};
    for (const auto& s : steps)
    {
        ASSERT_TRUE(file.Seek(s.offset, s.origin)) << s.offset << "," << s.origin;
        uint32_t position = 0;
        ASSERT_TRUE(file.GetPos(position));
        EXPECT_EQ(position, s.position) << s.offset << "," << s.origin;
    }
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, '8');
    EXPECT_FALSE(file.Seek(-100, 2)) << "before the start";
    file.Close();
    std::filesystem::remove(path);
}

TEST(COrvFile, WithoutAStreamEverythingAnswersNothing)
{
    COrvFile file;
    char buffer[4];
    // The 123 sentinel shows that a failed GetPos leaves its output alone.
    uint32_t position = 123;
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 4), 0u);
    EXPECT_FALSE(file.Seek(0, 2));
    EXPECT_FALSE(file.GetPos(position));
    EXPECT_EQ(position, 123u);
    EXPECT_FALSE(file.Close());
}

TEST(COrvFile, DestructionClosesAnOpenStream)
{
    const std::string path = TempPath("leak.bin");
    {
        COrvFile file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileModeWriteBinary));
        file.Write("buffered", 8);
    }
    // Closed, so flushed, and no handle keeps the file from being removed.
    EXPECT_EQ(Contents(path), "buffered");
    EXPECT_TRUE(std::filesystem::remove(path));
}
}  // namespace
