// OrvGetFileSize, in both builds: the directory entry's 64-bit size, nothing for a directory, a
// missing path or a wildcard pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/COrvFile.h"

namespace
{
TEST(OrvGetFileSize, SizesFromTheEntryAndNothingForDirectoriesOrPatterns)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "nuvq-filesize-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string empty = (dir / "empty.bin").string();
    const std::string five = (dir / "five.bin").string();
    const std::string huge = (dir / "huge.bin").string();
    std::ofstream(empty, std::ios::binary).flush();
    std::ofstream(five, std::ios::binary).write("12345", 5);
    std::ofstream(huge, std::ios::binary).flush();
    // Sparse: past 4 GB so that the high half of the size counts, without writing it.
    const uint64_t hugeSize = (uint64_t(5) << 30) + 3;
    std::filesystem::resize_file(huge, hugeSize);

    const struct
    {
        std::string path;
        bool found;
        uint64_t size;
    } cases[] = {
        {empty, true, 0},
        {five, true, 5},
        {huge, true, hugeSize},
        {dir.string(), false, 0},
        {(dir / "missing.bin").string(), false, 0},
        {(dir / "f*.bin").string(), false, 0},
        {(dir / "fiv?.bin").string(), false, 0},
    };
    for (const auto& c : cases)
    {
        uint64_t size = 0xABCDu;
        EXPECT_EQ(OrvGetFileSize(c.path.c_str(), size), c.found) << c.path;
        EXPECT_EQ(size, c.found ? c.size : 0xABCDu) << c.path;
    }
    uint64_t size = 0;
    EXPECT_FALSE(OrvGetFileSize(nullptr, size));
    std::filesystem::remove_all(dir);
}
}  // namespace
