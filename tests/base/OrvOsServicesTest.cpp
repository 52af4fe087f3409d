/*
 * Tests the operating-system wrappers: application-data paths under shell folders redirected by
 * AppDataSteering, nested directory creation with its path-length limit, 32-bit byte swapping, the
 * millisecond tick read through the system-call table, and the processor feature mask. The
 * directory test removes its temporary tree and the clock test restores the real system-call table
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "../core/AppDataSteering.h"
#include "base/OrvOsServices.h"
#include "base/OrvSystemCalls.h"

using nuvq_test::AppDataSteering;

namespace
{
TEST(OrvGetAppDataPath, ComposesTheFolderAndFitsOrLeavesTheBufferAlone)
{
    AppDataSteering steering;
    // The expected paths rest on the redirected shell folders, so without steering the test fails
    // instead of comparing against the machine's real folders.
    ASSERT_TRUE(steering.Active()) << "the application-data folders cannot be steered in this environment";

    for (const bool perUser : {true, false})
    {
        SCOPED_TRACE(perUser ? "per user" : "all users");
        const std::string base = AppDataSteering::ShellFolder(perUser);
        const struct
        {
            const char* folder;
            const char* subfolder;
            std::string expected;
        } cases[] = {
            {"TOLM", "NUV-Q", base + "\\TOLM\\NUV-Q"},
            {"TOLM", nullptr, base + "\\TOLM"},
            {nullptr, "NUV-Q", base},  // a subfolder needs its folder
            {nullptr, nullptr, base},
        };
        for (const auto& c : cases)
        {
            char out[600];
            ASSERT_TRUE(OrvGetAppDataPath(out, sizeof out, c.folder, c.subfolder, perUser));
            EXPECT_EQ(std::string(out), c.expected);
            // Exactly the length and its NUL fits; one byte less fails without writing.
            const size_t fits = c.expected.size() + 1;
            std::memset(out, '#', sizeof out);
            EXPECT_TRUE(OrvGetAppDataPath(out, fits, c.folder, c.subfolder, perUser));
            EXPECT_EQ(std::string(out), c.expected);
            std::memset(out, '#', sizeof out);
            EXPECT_FALSE(OrvGetAppDataPath(out, fits - 1, c.folder, c.subfolder, perUser));
            EXPECT_EQ(out[0], '#');
        }
    }
    // Every failing call below must leave this text as it is.
    char out[16] = "untouched";
    EXPECT_FALSE(OrvGetAppDataPath(nullptr, 100, "TOLM", "NUV-Q", true));
    EXPECT_FALSE(OrvGetAppDataPath(out, 0, "TOLM", "NUV-Q", true));
    // The characters < and | cannot appear in a Windows folder name, so the shell finds no
    // application-data folder for this user.
    steering.SetUserName("no<such|user");
    EXPECT_FALSE(OrvGetAppDataPath(out, sizeof out, "TOLM", "NUV-Q", true)) << "the shell has no folder";
    EXPECT_STREQ(out, "untouched");
}

TEST(OrvCreateDirectories, CreatesEveryLevelAndIgnoresWhatItCannot)
{
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string root = std::string(temp) + "nuvq-dirs-" + std::to_string(GetCurrentProcessId());
    std::error_code ec0;
    std::filesystem::remove_all(root, ec0);

    // None of the levels exist yet, so each of root, a, b and c has to be created in order.
    OrvCreateDirectories((root + "\\a\\b\\c").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(root + "\\a\\b\\c"));
    OrvCreateDirectories((root + "\\a\\b\\c").c_str());  // existing: nothing to do, nothing fails
    // A trailing backslash must not stop the last level from being created.
    OrvCreateDirectories((root + "\\x\\y\\").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(root + "\\x\\y"));

    // The longest path Windows creates (259 characters) is created; beyond 260 nothing is
    // tried, not even the shorter prefixes.
    std::string at259 = root + "\\";
    // The 'm' run pads root plus its backslash to exactly 259 characters; with a 40-character
    // prefix, for example, that is 219 of them.
    at259 += std::string(259 - at259.size(), 'm');
    std::string at261 = root + "\\n\\";
    at261 += std::string(261 - at261.size(), 'n');
    ASSERT_EQ(at261.size(), 261u);
    OrvCreateDirectories(at261.c_str());
    // The too-long path leaves even its short prefix root\n uncreated.
    EXPECT_FALSE(std::filesystem::exists(root + "\\n"));
    OrvCreateDirectories(at259.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(at259));

    // Both an empty path and a null pointer must be accepted without creating anything or failing.
    OrvCreateDirectories("");
    OrvCreateDirectories(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(OrvSwapBytes32, ReversesEachWord)
{
    const struct
    {
        uint32_t in;
        uint32_t out;
    } cases[] = {{0x12345678u, 0x78563412u}, {0u, 0u}, {0xFF000000u, 0x000000FFu}, {0x00FF00FFu, 0xFF00FF00u}};
    for (const auto& c : cases)
    {
        uint32_t v = c.in;
        OrvSwapBytes32(v);
        EXPECT_EQ(v, c.out);
        OrvSwapBytes32(v);
        EXPECT_EQ(v, c.in);
    }
    uint32_t words[3] = {0x01020304u, 0xA0B0C0D0u, 0x11223344u};
    OrvSwapBytes32Array(words, 0);
    EXPECT_EQ(words[0], 0x01020304u) << "count 0 changes nothing";
    OrvSwapBytes32Array(words, 2);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0xD0C0B0A0u);
    EXPECT_EQ(words[2], 0x11223344u) << "only count words";
    // A null array must be accepted even with a nonzero count.
    OrvSwapBytes32Array(nullptr, 5);
}
}  // namespace

namespace
{
// The value FakeClock answers; it has timeGetTime's signature so it can take that slot in the
// system-call table.
DWORD g_clock = 0;
DWORD WINAPI FakeClock() { return g_clock; }
}  // namespace

// The millisecond tick is the clock of the system-call table, which tests answer for.
TEST(OrvGetTickCount, ReadsTheClockOfTheSystemCallTable)
{
    OrvSystem().timeGetTime = &FakeClock;
    // 0xFFFFFFF0 checks that values near the 32-bit wrap pass through unchanged.
    for (DWORD now : {0u, 1234u, 0xFFFFFFF0u})
    {
        g_clock = now;
        EXPECT_EQ(OrvGetTickCount(), now);
    }
    OrvSystemCallsRestore();
    const DWORD before = timeGetTime();
    const uint32_t real = OrvGetTickCount();
    const DWORD after = timeGetTime();
    // Unsigned subtraction keeps this check right across a wrap: with before 0xFFFFFFFE, real 1
    // and after 3, real minus before is 3 and after minus before is 5.
    EXPECT_LE(real - before, after - before) << "the real clock once restored";
}

// Every x86-64 processor has MMX, SSE and SSE2; the mask holds only the four known bits and is
// the same on every call. The processor type is a constant.
TEST(OrvGetCpuFeatures, AnswersTheKnownBitsOfThisProcessor)
{
    const int32_t mask = OrvGetCpuFeatures();
    EXPECT_EQ(mask & (1 | 4 | 8), 1 | 4 | 8);
    // No bit outside the four known ones (1, 4, 8 and 64) may be set.
    EXPECT_EQ(mask & ~(1 | 4 | 8 | 64), 0);
    EXPECT_EQ(OrvGetCpuFeatures(), mask);
    EXPECT_EQ(OrvGetCpuType(), 1);
}
