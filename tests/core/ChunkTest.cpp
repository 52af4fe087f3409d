// Programs and chunks through the plug-in's entry, as a host sees them: the chunk layouts byte by
// byte, round trips of banks and programs, the program calls of the dispatcher, and hostile
// chunks, which are refused without a trace or made safe. Under Wine through the DLL, natively
// through the linked-in plug-in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ChunkFixture.h"
#include "core/MutatedCopies.h"
#include "core/PluginFixture.h"

using namespace nuvq_test;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every value of every record finite and in [0, 1], every name terminated within its field.
::testing::AssertionResult BankIsSafe(const Bytes& bank)
{
    if (bank.size() != kBankSize)
        return ::testing::AssertionFailure() << "bank chunk of " << bank.size() << " bytes";
    std::vector<size_t> records{kBankEditAt, kBankSavedAt};
    for (int i = 0; i < 128; ++i)
        records.push_back(ProgramAt(i));
    for (size_t at : records)
    {
        if (strnlen(reinterpret_cast<const char*>(&bank[at]), 32) == 32)
            return ::testing::AssertionFailure() << "unterminated name at " << at;
        for (int i = 0; i < 64; ++i)
        {
            const float v = GetFloat(bank, at + kProgramParamsAt + 4 * static_cast<size_t>(i));
            if (!(v >= 0.0f && v <= 1.0f))
                return ::testing::AssertionFailure() << "parameter " << i << " of the record at " << at << " is " << v;
        }
    }
    const int32_t current = static_cast<int32_t>(GetLE32(bank, kBankCurrentAt));
    if (current < 0 || current > 127)
        return ::testing::AssertionFailure() << "current program " << current;
    return ::testing::AssertionSuccess();
}

class ChunkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host_ = LoadPlugin();
        ASSERT_NE(host_, nullptr);
        background_ = GetFloat(host_->GetChunk(true), kProgramParamsAt + 13 * 4);
    }

    Bytes BankChunk() { return host_->GetChunk(false); }
    Bytes ProgramChunk() { return host_->GetChunk(true); }
    bool Modified() { return GetLE32(BankChunk(), kBankModifiedAt) != 0; }

    // A bank in the form the plug-in keeps after loading, so it must come back byte for byte,
    // before and after it has played. Source CC4 has a controller (CC 20, bipolar) that no
    // message has moved, and the edit buffer's ZMod slots and every other program's follow it:
    // playing must leave their "no modulation" as it is.
    Bank SampleBank() const
    {
        Bank bank = nuvq_test::SampleBank(37, 1001);
        const uint8_t cc[4] = {0x05, 0xFF, 0x93, 0x94};
        const uint8_t receive[4] = {1, 0, 1, 1};
        std::memcpy(bank.global.cc, cc, 4);
        std::memcpy(bank.global.receive, receive, 4);
        bank.global.focus = 1;
        // The running instance's skin stays whatever a chunk holds.
        bank.edit.param[13] = background_;
        bank.saved.param[13] = background_;
        return bank;
    }

    std::unique_ptr<VstTestHost> host_;
    float background_ = 0.0f;
};

TEST_F(ChunkTest, FreshInstanceChunksHaveTheLayoutSizesAndTemplate)
{
    const Bytes program = ProgramChunk();
    ASSERT_EQ(program.size(), kProgramSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(program.data()), "Init Program");
    EXPECT_EQ(std::memcmp(&program[kProgramCodeAt], "xfon", 4), 0) << "nofx, first letter in the high byte";
    EXPECT_EQ(GetLE32(program, kProgramVersionAt), static_cast<uint32_t>(kCurrentVersion));

    const Bytes bank = BankChunk();
    ASSERT_EQ(bank.size(), kBankSize);
    EXPECT_EQ(std::memcmp(&bank[0], "lblg", 4), 0);
    EXPECT_EQ(GetLE32(bank, 4), 1016u);
    EXPECT_EQ(GetLE32(bank, kGlobalVersionAt), static_cast<uint32_t>(kCurrentVersion));
    const uint8_t cc[4] = {0x01, 0x02, 0x90, 0x91};
    const uint8_t receive[4] = {1, 1, 1, 0};
    EXPECT_EQ(std::memcmp(&bank[kGlobalCCAt], cc, 4), 0);
    EXPECT_EQ(std::memcmp(&bank[kGlobalReceiveAt], receive, 4), 0);
    EXPECT_EQ(bank[kGlobalFocusAt], 0);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(std::memcmp(&bank[ProgramAt(i)], program.data(), kProgramSize), 0) << "program " << i;
    EXPECT_EQ(GetLE32(bank, kBankCurrentAt), 0u);
    EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
    EXPECT_EQ(GetLE32(bank, kBankReservedAt), 0u);
    EXPECT_EQ(GetLE32(bank, kBankReservedAt + 4), 0u);
    EXPECT_TRUE(BankIsSafe(bank));
}

TEST_F(ChunkTest, BankRoundTripRestoresEverythingByteForByte)
{
    const Bank sample = SampleBank();
    const Bytes expected = BankBytes(sample);
    ASSERT_EQ(host_->SetChunk(expected, false), 1);

    EXPECT_EQ(BankChunk(), expected);
    EXPECT_EQ(host_->Dispatch(effGetProgram), 37);
    for (int i : {1, 2, 3, 5, 7, 17, 40, 63})
        EXPECT_EQ(host_->GetParameter(i), sample.edit.param[i]) << "edit buffer parameter " << i;
    // The names a host sees: the current program's from the edit buffer, 16 characters at most.
    char name[64] = {};
    ASSERT_EQ(host_->Dispatch(effGetProgramNameIndexed, 37, 0, name), 1);
    EXPECT_STREQ(name, "Edited, not stor");
    ASSERT_EQ(host_->Dispatch(effGetProgramNameIndexed, 5, 0, name), 1);
    EXPECT_STREQ(name, "Prog 5");

    // Once the effect change has played out the state is still the same.
    Settle(*host_, 0.2);
    EXPECT_EQ(BankChunk(), expected);
}

TEST_F(ChunkTest, BankKeepsTheRunningSkinAndAnUnmodifiedFlag)
{
    Bank sample = SampleBank();
    sample.modified = 0;
    sample.edit.param[13] = 1.0f - background_;
    sample.saved.param[13] = 1.0f - background_;
    sample.program[37].param[13] = 0.8f;
    ASSERT_EQ(host_->SetChunk(BankBytes(sample), false), 1);
    const Bytes bank = BankChunk();
    EXPECT_EQ(GetFloat(bank, kBankEditAt + kProgramParamsAt + 13 * 4), background_);
    EXPECT_EQ(GetFloat(bank, kBankSavedAt + kProgramParamsAt + 13 * 4), background_);
    EXPECT_EQ(GetFloat(bank, ProgramAt(37) + kProgramParamsAt + 13 * 4), 0.8f) << "stored programs keep theirs";
    EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
}

// A bank whose edit buffer differs from its saved copy while its flag says "unmodified" loads
// to the same state whatever played before: onto another effect its parameters are pushed at
// once, onto the effect it names only at the end of the fade-out, and a suspend and resume
// pushes them again. None of these pushes is an edit, so the flag stays as the bank stored it
// and the bank comes back byte for byte.
TEST_F(ChunkTest, AnUnmodifiedFlagHoldsWhateverEffectPlayedBefore)
{
    Bank sample = SampleBank();
    sample.modified = 0;
    const Bytes expected = BankBytes(sample);
    // What plays before: the Dyna Compressor, then No Effect, the effect the bank names.
    for (const uint32_t playing : {kEffectCodes[1], kEffectCodes[0]})
    {
        SCOPED_TRACE(playing);
        Bank before = SampleBank();
        before.edit.code = playing;
        ASSERT_EQ(host_->SetChunk(BankBytes(before), false), 1);
        Settle(*host_, 0.2);

        ASSERT_EQ(host_->SetChunk(expected, false), 1);
        for (const char* when : {"loaded and played", "suspended, resumed and played"})
        {
            SCOPED_TRACE(when);
            if (std::string(when) != "loaded and played")
            {
                host_->Dispatch(effMainsChanged, 0, 0);
                host_->Dispatch(effMainsChanged, 0, 1);
            }
            Settle(*host_, 0.2);
            const Bytes bank = BankChunk();
            EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
            EXPECT_TRUE(bank == expected);
        }
    }
}

// A zero with its sign bit set is the value 0: whether it comes in a bank, a program or from the
// host, the plug-in holds and hands it out as 0, so a bank it hands out loads back to itself
// byte for byte. Here the saved copy's Dry/Wet ZMod source is -0 and the edit buffer's a value
// on the same step (Off), which the effect puts on 0 when it is pushed.
TEST_F(ChunkTest, ANegativeZeroIsHeldAsZero)
{
    const size_t source = kProgramParamsAt + 4 * 4;
    Bank sample = SampleBank();
    sample.modified = 0;
    sample.edit.param[4] = 1.0e-9f;
    sample.saved.param[4] = -0.0f;
    sample.program[5].param[40] = -0.0f;
    ASSERT_EQ(host_->SetChunk(BankBytes(sample), false), 1);
    Settle(*host_, 0.2);
    const Bytes handedOut = BankChunk();
    EXPECT_EQ(GetLE32(handedOut, kBankSavedAt + source), 0u);
    EXPECT_EQ(GetLE32(handedOut, ProgramAt(5) + kProgramParamsAt + 40 * 4), 0u);
    ASSERT_EQ(host_->SetChunk(handedOut, false), 1);
    Settle(*host_, 0.2);
    EXPECT_TRUE(BankChunk() == handedOut) << "a bank handed out reloads to itself";

    Program p = DistinctProgram(3, 0);
    p.param[40] = -0.0f;
    ASSERT_EQ(host_->SetChunk(ProgramBytes(p), true), 1);
    EXPECT_EQ(GetLE32(ProgramChunk(), kProgramParamsAt + 40 * 4), 0u) << "from a program chunk";
    host_->SetParameter(41, -0.0f);
    EXPECT_EQ(GetLE32(ProgramChunk(), kProgramParamsAt + 41 * 4), 0u) << "from the host";
}

TEST_F(ChunkTest, ProgramRoundTripReplacesOnlyTheEditBufferAndMarksItModified)
{
    ASSERT_EQ(host_->SetChunk(BankBytes(SampleBank()), false), 1);
    host_->Dispatch(effSetProgram, 0, 12);
    ASSERT_FALSE(Modified());
    const Bytes bankBefore = BankChunk();

    Program p = DistinctProgram(77, 0);
    p.name = "From a host";
    for (int i : kZModValues)
        p.param[i] = 0.3f;
    p.param[13] = 1.0f - background_;
    ASSERT_EQ(host_->SetChunk(ProgramBytes(p), true), 1);

    Program expected = p;
    for (int i : kZModValues)
        expected.param[i] = 0.5f;
    expected.param[13] = background_;
    // As loaded, and again once the effect has been applied again and played: the parameters
    // pushed at the end of its fade-out change nothing.
    for (const char* when : {"loaded", "played"})
    {
        SCOPED_TRACE(when);
        if (std::string(when) == "played")
            Settle(*host_, 0.2);
        EXPECT_EQ(ProgramChunk(), ProgramBytes(expected));
        const Bytes bank = BankChunk();
        EXPECT_EQ(Bytes(bank.begin() + kBankEditAt, bank.begin() + kBankEditAt + kProgramSize), ProgramBytes(expected));
        EXPECT_EQ(Bytes(bank.begin() + kBankSavedAt, bank.end()), ProgramBytes(expected));
        EXPECT_NE(GetLE32(bank, kBankModifiedAt), 0u);
        // Programs, current program and global settings stay.
        EXPECT_EQ(Bytes(bank.begin(), bank.begin() + kBankModifiedAt),
            Bytes(bankBefore.begin(), bankBefore.begin() + kBankModifiedAt));
        EXPECT_EQ(host_->Dispatch(effGetProgram), 12);
    }

    // A program chunk carries the ZMod values as "no modulation"; the edit buffer keeps its own.
    host_->SetParameter(ZModValueParam(0), 0.9f);
    EXPECT_EQ(GetFloat(ProgramChunk(), kProgramParamsAt + 18 * 4), 0.5f);
    EXPECT_EQ(GetFloat(BankChunk(), kBankEditAt + kProgramParamsAt + 18 * 4), 0.9f);
}

// A loaded value the effect puts on its grid when it takes it (here the ZMod sources' steps) is
// no edit: once the program has played, the edit buffer and the saved copy both hold it as the
// effect does, the program is not modified, and what the plug-in hands out loads back to itself.
// Loaded onto the effect already playing, so the values reach it only at the end of the fade-out.
TEST_F(ChunkTest, ValuesPutOnTheEffectsGridAreNoEdit)
{
    Bank sample = SampleBank();
    sample.modified = 0;
    Program offGrid = sample.edit;
    offGrid.code = Code("nofx");
    offGrid.param[15] = 0.0f;
    offGrid.param[16] = 0.69f;  // step 8 of the 13 sources
    offGrid.param[24] = 0.04f;  // Off
    sample.edit = offGrid;
    sample.saved = offGrid;
    ASSERT_EQ(host_->SetChunk(BankBytes(sample), false), 1);
    Settle(*host_, 0.2);

    Bytes bank = BankChunk();
    EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
    EXPECT_FLOAT_EQ(host_->GetParameter(ZModSourceParam(0)), 8.0f / 12.0f);
    EXPECT_EQ(host_->GetParameter(ZModSourceParam(2)), 0.0f);
    EXPECT_EQ(Bytes(bank.begin() + kBankSavedAt, bank.end()),
        Bytes(bank.begin() + kBankEditAt, bank.begin() + kBankEditAt + kProgramSize));

    for (const bool preset : {false, true})
    {
        SCOPED_TRACE(preset ? "program" : "bank");
        const Bytes handedOut = preset ? ProgramChunk() : BankChunk();
        bank = BankChunk();
        ASSERT_EQ(host_->SetChunk(handedOut, preset), 1);
        Settle(*host_, 0.2);
        Bytes again = BankChunk();
        if (preset)
            PutLE32(again, kBankModifiedAt, GetLE32(bank, kBankModifiedAt));  // a program chunk marks it
        EXPECT_EQ(again, bank);
    }
}

TEST_F(ChunkTest, ProgramChunksOfOddSizesAndValuesAreReadSafely)
{
    Program base = DistinctProgram(3, 0);
    base.param[13] = background_;

    struct Case
    {
        const char* what;
        Bytes bytes;
        VstIntPtr claimedSize;  // 0: the size of bytes
        bool accepted;
        Program expected;  // when accepted (ZMod values already 0.5)
    };
    std::vector<Case> cases;

    {  // 40 bytes: name, code and version; every parameter reads as 0 before the upgrade.
        Bytes b = ProgramBytes(base);
        b.resize(40);
        Program e = base;
        for (float& v : e.param)
            v = 0.0f;
        for (int i : kZModValues)
            e.param[i] = 0.5f;
        e.param[13] = background_;
        cases.push_back({"40 bytes", b, 0, true, e});
    }
    {  // 2000 bytes: the rest is ignored.
        Bytes b = ProgramBytes(base);
        b.resize(2000, 0xFF);
        cases.push_back({"2000 bytes", b, 0, true, base});
        cases.push_back({"a size claim far beyond the layout", b, 0x7FFFFFFF, true, base});
    }
    {
        Bytes b = ProgramBytes(base);
        PutLE32(b, kProgramVersionAt, 0);
        cases.push_back({"version 0", b, 0, false, {}});
        b.resize(36);
        cases.push_back({"too short to hold a version", b, 0, false, {}});
    }
    {  // Values outside [0, 1] are clamped; values that are no numbers take the defaults.
        Program p = base;
        p.param[1] = kNaN;  // Dry/Wet, default 100 %
        p.param[7] = -kInf;
        p.param[40] = 7.0f;
        p.param[41] = -0.25f;
        Program e = base;
        e.param[1] = 1.0f;
        e.param[7] = 0.0f;
        e.param[40] = 1.0f;
        e.param[41] = 0.0f;
        cases.push_back({"NaN, infinite and out-of-range values", ProgramBytes(p), 0, true, e});
    }
    {  // An effect the table does not know plays as No Effect.
        Program p = base;
        p.code = Code("zzzz");
        p.param[15] = 0.7f;
        Program e = base;
        e.param[15] = 0.0f;
        cases.push_back({"unknown effect code", ProgramBytes(p), 0, true, e});
    }
    {  // A name that fills its 32 bytes is cut to 31 characters.
        Program p = base;
        p.name = std::string(32, 'N');
        Program e = base;
        e.name = std::string(31, 'N');
        cases.push_back({"unterminated name", ProgramBytes(p), 0, true, e});
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bankBefore = BankChunk();
        Bytes copy = c.bytes;
        const VstIntPtr size = c.claimedSize ? c.claimedSize : static_cast<VstIntPtr>(copy.size());
        const VstIntPtr result = host_->Dispatch(effSetChunk, 1, size, copy.data());
        if (!c.accepted)
        {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(BankChunk(), bankBefore) << "a refused chunk changes nothing";
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ProgramChunk(), ProgramBytes(c.expected));
        EXPECT_TRUE(BankIsSafe(BankChunk()));
    }

    // No data or no size: refused before anything is read.
    const Bytes bankBefore = BankChunk();
    Bytes b = ProgramBytes(base);
    for (const bool preset : {true, false})
    {
        EXPECT_EQ(host_->Dispatch(effSetChunk, preset, 0, b.data()), 0);
        EXPECT_EQ(host_->Dispatch(effSetChunk, preset, -1, b.data()), 0);
        EXPECT_EQ(host_->Dispatch(effSetChunk, preset, 296, nullptr), 0);
    }
    EXPECT_EQ(BankChunk(), bankBefore);
}

TEST_F(ChunkTest, HostileBanksAreRefusedWholeOrMadeSafe)
{
    const Bank sample = SampleBank();
    const Bytes good = BankBytes(sample);

    // Refused: whatever was loaded before stays, the modified flag included.
    host_->SetParameter(kParamDryWet, 0.123f);
    ASSERT_TRUE(Modified());
    const Bytes before = BankChunk();
    struct Refused
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Refused> refused;
    for (size_t length : {size_t{1}, size_t{1024}, size_t{1024 + 296}, size_t{kBankCurrentAt}, size_t{kBankEditAt + 36},
             size_t{kBankSavedAt + 36}})
        refused.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))});
    for (size_t at : {ProgramAt(0), ProgramAt(77), ProgramAt(127), kBankEditAt, kBankSavedAt})
    {
        Bytes b = good;
        PutLE32(b, at + kProgramVersionAt, 0);
        refused.push_back({"a record of version 0", b});
    }
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(std::string(r.what) + ", " + std::to_string(r.bytes.size()) + " bytes");
        EXPECT_EQ(host_->SetChunk(r.bytes, false), 0);
        ASSERT_EQ(BankChunk(), before);
    }

    // The current-program word indexes the bank: anything outside it selects program 0.
    for (int32_t current : {128, 1000, -1, std::numeric_limits<int32_t>::min()})
    {
        SCOPED_TRACE(current);
        Bytes b = good;
        PutLE32(b, kBankCurrentAt, static_cast<uint32_t>(current));
        ASSERT_EQ(host_->SetChunk(b, false), 1);
        EXPECT_EQ(host_->Dispatch(effGetProgram), 0);
        EXPECT_EQ(GetLE32(BankChunk(), kBankCurrentAt), 0u);
    }

    // Values that are no numbers take the effect's default; an unknown effect becomes No Effect.
    {
        Bytes b = good;
        PutFloat(b, ProgramAt(0) + kProgramParamsAt + 1 * 4, kNaN);
        PutFloat(b, kBankEditAt + kProgramParamsAt + 2 * 4, kInf);
        PutLE32(b, ProgramAt(9) + kProgramCodeAt, 0xDEADBEEF);
        ASSERT_EQ(host_->SetChunk(b, false), 1);
        const Bytes bank = BankChunk();
        EXPECT_TRUE(BankIsSafe(bank));
        EXPECT_EQ(GetFloat(bank, ProgramAt(0) + kProgramParamsAt + 1 * 4), 1.0f);
        EXPECT_NEAR(GetFloat(bank, kBankEditAt + kProgramParamsAt + 2 * 4), 0.777778f, 1e-6f) << "0 dB";
        EXPECT_EQ(GetLE32(bank, ProgramAt(9) + kProgramCodeAt), Code("nofx"));
        EXPECT_EQ(GetFloat(bank, ProgramAt(9) + kProgramParamsAt + 15 * 4), 0.0f);
    }

    // A bank older than the current-program word: program 0 as edit buffer and saved copy.
    {
        Bank old = sample;
        old.global.version = 0x00090740;
        ASSERT_EQ(host_->SetChunk(BankBytes(old), false), 1);
        const Bytes bank = BankChunk();
        EXPECT_EQ(host_->Dispatch(effGetProgram), 0);
        EXPECT_EQ(GetLE32(bank, kBankModifiedAt), 0u);
        Program p0 = sample.program[0];
        p0.param[13] = background_;
        p0.param[15] = 0.0f;
        EXPECT_EQ(Bytes(bank.begin() + kBankSavedAt, bank.end()), ProgramBytes(p0));
        EXPECT_EQ(GetLE32(bank, kGlobalVersionAt), static_cast<uint32_t>(kCurrentVersion));
    }
}

TEST_F(ChunkTest, VintraCellClearsTheModifiedFlagOnlyForAcceptedChunks)
{
    host_ = LoadPlugin(kRate, true, "VintraCell");
    ASSERT_NE(host_, nullptr);
    Bank sample = SampleBank();
    sample.modified = 1;
    ASSERT_EQ(host_->SetChunk(BankBytes(sample), false), 1);
    EXPECT_FALSE(Modified());

    host_->SetParameter(kParamDryWet, 0.321f);
    ASSERT_TRUE(Modified());
    Bytes bad = BankBytes(sample);
    PutLE32(bad, kBankEditAt + kProgramVersionAt, 0);
    EXPECT_EQ(host_->SetChunk(bad, false), 0);
    EXPECT_TRUE(Modified()) << "a refused chunk changes nothing";
}

TEST_F(ChunkTest, ProgramCallsOfTheDispatcher)
{
    ASSERT_EQ(host_->SetChunk(BankBytes(SampleBank()), false), 1);
    host_->Dispatch(effSetProgram, 0, 3);
    auto record = [](const Bytes& bank, size_t at)
    { return Bytes(bank.begin() + at, bank.begin() + at + kProgramSize); };
    auto withBackground = [&](Bytes program)
    {
        PutFloat(program, kProgramParamsAt + 13 * 4, background_);
        return program;
    };

    // Selecting loads the stored program into the edit buffer and the saved copy.
    Bytes bank = BankChunk();
    EXPECT_EQ(host_->Dispatch(effGetProgram), 3);
    EXPECT_EQ(record(bank, kBankEditAt), withBackground(record(bank, ProgramAt(3))));
    EXPECT_EQ(record(bank, kBankSavedAt), record(bank, kBankEditAt));
    EXPECT_FALSE(Modified());

    // Out-of-range selections do nothing.
    for (VstIntPtr index : {VstIntPtr{128}, VstIntPtr{-1}, VstIntPtr{1000}})
    {
        host_->Dispatch(effSetProgram, 0, index);
        EXPECT_EQ(host_->Dispatch(effGetProgram), 3);
    }

    // The modified flag follows the edit buffer against the saved copy.
    const float stored = host_->GetParameter(7);
    host_->SetParameter(7, stored);
    EXPECT_FALSE(Modified()) << "storing the saved value is no change";
    host_->SetParameter(7, stored == 0.25f ? 0.75f : 0.25f);
    EXPECT_TRUE(Modified());
    const float edited = host_->GetParameter(7);
    host_->Dispatch(effSetProgram, 0, 3);
    EXPECT_TRUE(Modified()) << "selecting the current program keeps the unsaved change";
    EXPECT_EQ(host_->GetParameter(7), edited);

    // Renaming changes the edit buffer only; hosts see 16 characters.
    char longName[] = "A name of more than thirty-one characters";
    host_->Dispatch(effSetProgramName, 0, 0, longName);
    bank = BankChunk();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[kBankEditAt])), std::string(longName, 31));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[ProgramAt(3)])), "Prog 3");
    EXPECT_EQ(host_->GetString(effGetProgramName), "A name of more t");
    char text[64];
    std::memset(text, 0x55, sizeof text);
    ASSERT_EQ(host_->Dispatch(effGetProgramNameIndexed, 3, 0, text), 1);
    EXPECT_STREQ(text, "A name of more t");
    EXPECT_EQ(host_->Dispatch(effGetProgramNameIndexed, 128, 0, text), 0);
    EXPECT_EQ(host_->Dispatch(effGetProgramNameIndexed, -1, 0, text), 0);

    // Copying into another program stores the edit buffer with "no modulation" and leaves the
    // saved copy; copying into the current one makes the edit buffer the saved state.
    host_->SetParameter(ZModValueParam(1), 0.9f);
    const Bytes savedBefore = record(BankChunk(), kBankSavedAt);
    ASSERT_EQ(host_->Dispatch(effCopyProgram, 9), 1);
    bank = BankChunk();
    Bytes expected = record(bank, kBankEditAt);
    for (int i : kZModValues)
        PutFloat(expected, kProgramParamsAt + 4 * static_cast<size_t>(i), 0.5f);
    EXPECT_EQ(record(bank, ProgramAt(9)), expected);
    EXPECT_EQ(record(bank, kBankSavedAt), savedBefore);
    EXPECT_TRUE(Modified());
    ASSERT_EQ(host_->Dispatch(effCopyProgram, 3), 1);
    bank = BankChunk();
    EXPECT_EQ(record(bank, kBankSavedAt), record(bank, kBankEditAt));
    EXPECT_EQ(GetFloat(bank, kBankSavedAt + kProgramParamsAt + 22 * 4), 0.9f);
    EXPECT_EQ(host_->Dispatch(effCopyProgram, 128), 0);
    EXPECT_EQ(host_->Dispatch(effCopyProgram, -1), 0);

    // Selecting another program drops the changes and the flag.
    host_->Dispatch(effSetProgram, 0, 4);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(record(BankChunk(), kBankEditAt), withBackground(record(BankChunk(), ProgramAt(4))));
}

// Seeded mutations of valid chunks: truncations of every length class, byte flips, hostile
// floats, codes, versions and words. Never a crash; a refused chunk changes nothing; an accepted
// one leaves every value finite in [0, 1]. An accepted bank costs milliseconds under Wine (every
// parameter store takes the instance mutex through the server), so the bulk of the mutations
// runs against the validator and the file reader in the unit tests; these go the whole way.
TEST_F(ChunkTest, MutatedChunksAreRefusedCleanlyOrLoadSafely)
{
    const Bytes goodBank = BankBytes(SampleBank());
    Program goodProgram = DistinctProgram(5, 0);
    const Bytes goodPreset = ProgramBytes(goodProgram);
    const float hostile[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, -0.0f, 2.0f, -1.0f, 1e-45f};
    const uint32_t words[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1000u, 128u, 3u, 24u, 0x00090842u};
    std::mt19937 random(20240607u);

    int accepted = 0;
    int refused = 0;
    constexpr int kCases = 1000;
    ForEachMutatedCopy(kCases, 4, goodPreset, goodBank,
        [&](int n, bool preset, Bytes& b)
        {
            const size_t size = b.size();
            auto anyOffset = [&] { return static_cast<size_t>(random() % size); };
            auto wordOffset = [&] { return (static_cast<size_t>(random() % size) / 4) * 4; };
            switch (random() % 7)
            {
            case 0:  // truncation, weighted towards the record boundaries
            {
                const size_t boundaries[] = {0, 32, 36, 40, 296, 1024, kBankCurrentAt, kBankEditAt, kBankSavedAt, size};
                const size_t base = boundaries[random() % 10];
                const size_t length = std::min(size - 1, base + (random() % 9) - std::min<size_t>(base, 4));
                b.resize(std::max<size_t>(length, 1));
                break;
            }
            case 1:  // random byte flips
                for (int k = 1 + static_cast<int>(random() % 8); k > 0; --k)
                    b[anyOffset()] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:  // hostile floats in parameter slots
                for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
                    PutFloat(b, wordOffset(), hostile[random() % 10]);
                break;
            case 3:  // hostile words: versions, codes, the current program, sizes
                for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k)
                    PutLE32(b, wordOffset(), words[random() % 10]);
                break;
            case 4:  // effect codes
            {
                const size_t at =
                    preset ? 0 : (random() % 2 ? ProgramAt(static_cast<int>(random() % 128)) : kBankEditAt);
                PutLE32(b, at + kProgramCodeAt,
                    random() % 2 ? static_cast<uint32_t>(random()) : kEffectCodes[random() % 20]);
                break;
            }
            case 5:  // versions of single records
            {
                const size_t at = preset ? 0 : ProgramAt(static_cast<int>(random() % 128));
                PutLE32(b, at + kProgramVersionAt, words[random() % 10]);
                break;
            }
            default:  // the bank words and the global block's version
                if (!preset)
                {
                    PutLE32(b, kBankCurrentAt, words[random() % 10]);
                    PutLE32(b, kGlobalVersionAt, words[random() % 10]);
                }
                else
                {
                    b.resize(size + random() % 64, static_cast<uint8_t>(random()));
                }
                break;
            }

            const Bytes before = BankChunk();
            const VstIntPtr result = host_->SetChunk(b, preset);
            const Bytes after = BankChunk();
            if (result == 0)
            {
                ++refused;
                ASSERT_EQ(after, before) << "case " << n << ": a refused chunk changed the state";
            }
            else
            {
                ++accepted;
                ASSERT_TRUE(BankIsSafe(after)) << "case " << n;
                ASSERT_EQ(host_->Dispatch(effGetProgram), static_cast<VstIntPtr>(GetLE32(after, kBankCurrentAt)));
            }
            if ((n & 127) == 0)
            {
                float l[kBlock] = {}, r[kBlock] = {};
                host_->ProcessReplacing(l, r, l, r, kBlock);
                ASSERT_TRUE(std::isfinite(l[0]) && std::isfinite(r[kBlock - 1]));
            }
        });
    EXPECT_GT(accepted, kCases / 20);
    EXPECT_GT(refused, kCases / 20);
}
}  // namespace
