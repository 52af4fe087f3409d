// The default bank a new instance loads: the per-user one, else the all-users one, else the
// built-in defaults. The application-data folders of this process are steered to folders of the
// test's own, so the shared Wine prefix is never touched.

#include <gtest/gtest.h>

#include <string>

#include "core/AppDataSteering.h"
#include "core/ChunkFixture.h"
#include "core/PluginFixture.h"

using namespace nuvq_test;

namespace
{
// A bank whose every program name tells where it came from; its current program is 0, so the
// instance's own selection of program 0 at creation keeps the bank's edit buffer.
Bytes SourceBank(const std::string& source)
{
    Bank bank;
    for (int i = 0; i < 128; ++i)
    {
        bank.program[i] = DistinctProgram(i, i % 20);
        bank.program[i].name = source + " " + std::to_string(i);
    }
    bank.edit = bank.program[0];
    bank.saved = bank.program[0];
    bank.global.cc[0] = 0x07;
    return BankBytes(bank);
}

enum class File
{
    None,
    Good,
    Refused,  // well-formed file whose chunk SetChunk refuses (a record of version 0)
    BadMagic,
};

Bytes FileFor(File kind, const std::string& source)
{
    Bytes chunk = SourceBank(source);
    if (kind == File::Refused)
        PutLE32(chunk, ProgramAt(64) + kProgramVersionAt, 0);
    Bytes file = FxFileBytes(chunk, false);
    if (kind == File::BadMagic)
        std::memcpy(&file[8], "FPCh", 4);  // a program file's magic where a bank's belongs
    return file;
}

class DefaultBankTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loaded before the registry is redirected, so the library and its imports come up as
        // usual; the instances below only reuse it.
        library_ = LoadLibraryA(NUVQ_DLL_PATH);
        ASSERT_NE(library_, nullptr);
        // Without steered folders these tests would read and write the shared prefix's real
        // default banks: that is a broken test environment, reported as a failure.
        AppDataSteering probe;
        ASSERT_TRUE(probe.Active()) << "the application-data folders cannot be steered in this environment";
    }

    void TearDown() override
    {
        if (library_)
            FreeLibrary(library_);
    }

    HMODULE library_ = nullptr;
};

TEST_F(DefaultBankTest, CreationLoadsThePerUserBankElseTheAllUsersOneElseTheDefaults)
{
    struct Case
    {
        const char* what;
        File perUser;
        File allUsers;
        bool perUserFolderFails;
        const char* loaded;  // source name of the program names, or null for the defaults
    };
    const Case cases[] = {
        {"both present: the per-user bank wins", File::Good, File::Good, false, "user"},
        {"only the per-user bank", File::Good, File::None, false, "user"},
        {"per-user missing", File::None, File::Good, false, "common"},
        {"per-user chunk refused", File::Refused, File::Good, false, "common"},
        {"per-user file of the wrong kind", File::BadMagic, File::Good, false, "common"},
        {"no per-user folder at all", File::None, File::Good, true, "common"},
        {"neither", File::None, File::None, false, nullptr},
        {"both damaged", File::Refused, File::BadMagic, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AppDataSteering steering;
        ASSERT_TRUE(steering.Active());
        const std::string userBank = AppDataSteering::DefaultBankPath(true);
        const std::string commonBank = AppDataSteering::DefaultBankPath(false);
        if (c.perUser != File::None)
        {
            ASSERT_TRUE(WriteWholeFile(userBank, FileFor(c.perUser, "user")));
        }
        if (c.allUsers != File::None)
        {
            ASSERT_TRUE(WriteWholeFile(commonBank, FileFor(c.allUsers, "common")));
        }
        if (c.perUserFolderFails)
        {
            steering.SetUserName("no<such|user");
            ASSERT_EQ(AppDataSteering::ShellFolder(true), "");
        }

        auto host = LoadPlugin();
        ASSERT_NE(host, nullptr);
        const Bytes bank = host->GetChunk(false);
        ASSERT_EQ(bank.size(), kBankSize);
        const std::string name5(reinterpret_cast<const char*>(&bank[ProgramAt(5)]));
        if (c.loaded)
        {
            EXPECT_EQ(name5, std::string(c.loaded) + " 5");
            EXPECT_EQ(bank[kGlobalCCAt], 0x07) << "the bank's global settings come with it";
            EXPECT_EQ(host->GetString(effGetProgramName), std::string(c.loaded) + " 0");
        }
        else
        {
            EXPECT_EQ(name5, "Init Program");
            EXPECT_EQ(bank[kGlobalCCAt], 0x01);
        }
        EXPECT_EQ(host->Dispatch(effGetProgram), 0);
        EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
        host->Close();

        // Loading reads only: the files are as they were.
        if (c.perUser != File::None)
        {
            EXPECT_EQ(ReadWholeFile(userBank), FileFor(c.perUser, "user"));
        }
    }
}
}  // namespace
