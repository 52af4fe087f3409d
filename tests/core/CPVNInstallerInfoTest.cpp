#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CPVNInstallerInfo.h"

namespace
{
struct Parsed
{
    std::string name;
    uint32_t version;
};

Parsed Parse(const char* contents)
{
    FILE* file = std::tmpfile();
    std::fputs(contents, file);
    std::rewind(file);
    char name[64] = "unchanged";
    uint32_t version = 0xFFFFFFFFu;
    CPVNInstallerInfo::ParseFile(file, name, version);
    std::fclose(file);
    return Parsed{name, version};
}
}  // namespace

TEST(CPVNInstallerInfo, WithoutTheFileTheDefaultsStay)
{
    // No installer has run inside the test prefix.
    CPVNInstallerInfo* info = CPVNInstallerInfo::GetInstance("NUV-Q", 0);
    ASSERT_EQ(info, CPVNInstallerInfo::GetInstance("NUV-Q", 1));  // one per process
    char text[64];
    info->GetInstallerName(text, sizeof text);
    EXPECT_STREQ(text, "Unknown installer...");
    info->GetVersionString(text, sizeof text);
    EXPECT_STREQ(text, "0.0.0");
}

TEST(CPVNInstallerInfo, ParsesNameAndHexVersion)
{
    const struct
    {
        std::string contents;
        std::string name;
        uint32_t version;
    } cases[] = {
        {"Setup Maker \r\n01030000\n", "Setup Maker", 0x01030000u},
        {"Name\n0103\n", "Name", 0x01030000u},                        // four digits: the low bytes are 0
        {"Name\n0A0b0C0d99\n", "Name", 0x0A0B0C0Du},                  // only the first eight count
        {"Name\x80\xFF\n1g000000\n", "Name", 0x10000000u},            // high bytes trimmed; bad digit is 0
        {"Se\xC3\xA9tup \xFFX\n01030000\n", "Setup X", 0x01030000u},  // high bytes left out anywhere
        // A first line longer than the name is cut; its rest is not read as the version.
        {std::string(70, 'N') + "0F0F\n02000000\n", std::string(63, 'N'), 0x02000000u},
    };
    for (const auto& c : cases)
    {
        const Parsed p = Parse(c.contents.c_str());
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.version, c.version) << c.contents;
    }
    EXPECT_EQ(Parse("").name, "unchanged");
    EXPECT_EQ(Parse("").version, 0u);
}
