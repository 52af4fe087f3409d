// Validation and upgrade of outside records (program records, the global block, whole banks),
// the global-setting rules, and the program operations only the editor reaches. Against the
// plug-in object linked in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MutatedCopies.h"
#include "UnitPlugin.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/EffectParams.h"

using namespace nuvq_test;

namespace
{
// Non-numbers fed into records and chunks; the validator must replace them with the effect's
// defaults rather than clamp them, as the last program case shows.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Effect index passed to Default and GetDsp; the cases pair it with the code "fl1 ", whose old
// factory name becomes "Flanger".
constexpr int kFlanger = 10;
// Effect index paired with the code "bd1 " in the cases, used for the defaults of the oldest
// record.
constexpr int kBpmDelay = 15;

// Each test gets its own plug-in object and calls its validation, upgrade and program methods
// directly, without a host in between.
class ProgramUpgradeTest : public ::testing::Test
{
protected:
    // A fresh object per test keeps global settings, the current program and write mode from
    // carrying over from one test to the next.
    void SetUp() override { plugin_ = MakePlugin(); }

    // What the effect of `type` answers as the default of parameter `index`.
    float Default(int type, int index) { return plugin_->GetDsp(type)->GetParameterDefault(index); }

    // Owned by the fixture; GlobalSettingRules replaces it for every case so that the settings of
    // one case cannot leak into the next.
    std::unique_ptr<CR4417FxVst> plugin_;
};

// Every case starts from the same record (all 64 parameters at 0.25), applies its preparation,
// runs CheckProgramParam on it, then compares the result field by field with the prepared record
// plus the case's expectation and the changes every accepted record gets.
TEST_F(ProgramUpgradeTest, EachUpgradeStepOfAProgramRecord)
{
    struct Case
    {
        const char* what;
        int32_t version;
        uint32_t code;
        // Runs on the fixture record before it is turned into bytes, so it sets up the input the
        // upgrade step reacts to.
        std::function<void(Program&)> prepare;
        bool accepted;
        std::function<void(Program&)> expect;  // applied to the prepared record: what it must become
    };
    // Used both as "no preparation" and as "no change beyond those every accepted record gets".
    const auto none = [](Program&) {};
    // Every accepted record ends with its ZMod values at 0.5; applied after the case's own
    // expectation, so it overrides any ZMod index the case also sets.
    const auto zmodHalf = [](Program& p)
    {
        for (int i : kZModValues)
            p.param[i] = 0.5f;
    };
    const Case cases[] = {
        {"version 0 is refused and left alone", 0, Code("fl1 "), none, false, none},
        {"below 3: 4-7 and the ZMod slots take the effect's defaults", 2, Code("fl1 "), none, true,
            [&](Program& p)
            {
                // Versions below 3 replace parameters 4-7 and 16-31 with the defaults of the
                // effect the code names.
                for (int i = 4; i <= 7; ++i)
                    p.param[i] = Default(kFlanger, i);
                for (int i = 16; i <= 31; ++i)
                    p.param[i] = Default(kFlanger, i);
            }},
        {"below 3 with an unknown effect: No Effect and its defaults", 1, Code("what"),
            [](Program& p) { p.param[15] = 0.9f; }, true,
            [&](Program& p)
            {
                // An unknown code becomes No Effect: the prepared 0.9 in parameter 15 is cleared
                // and the defaults come from effect 0.
                p.code = Code("nofx");
                p.param[15] = 0.0f;
                for (int i = 4; i <= 7; ++i)
                    p.param[i] = Default(0, i);
                for (int i = 16; i <= 31; ++i)
                    p.param[i] = Default(0, i);
            }},
        {"below 23: Stereo/Cross Delay clears 41-46 (and moves its ZMod depth)", 22, Code("cd1 "), none, true,
            [](Program& p)
            {
                // Version 22 is below 25 as well, so the depth move also runs: the fixture's 0.25
                // in 39 is below the centre, so 25 takes 0.25 and 39 the whole depth of 1.
                for (int i = 41; i <= 46; ++i)
                    p.param[i] = 0.0f;
                p.param[25] = 0.25f;
                p.param[39] = 1.0f;
            }},
        {"below 23: other effects keep 41-46", 22, Code("fl1 "), none, true, none},
        {"below 25: Cross Delay, slot 2 off", 24, Code("cd1 "),
            [](Program& p)
            {
                // With slot 2 off (parameter 24 at 0) the depth 0.8 is not moved: 39 becomes 1 and
                // 25 becomes 0.5, whatever 39 held.
                p.param[24] = 0.0f;
                p.param[39] = 0.8f;
            },
            true,
            [](Program& p)
            {
                p.param[39] = 1.0f;
                p.param[25] = 0.5f;
            }},
        {"below 25: Cross Delay, slot 2 on, depth above the centre", 24, Code("cd1 "),
            [](Program& p) { p.param[39] = 0.8f; }, true,
            [](Program& p)
            {
                // Depth 0.8 lies 0.3 above the centre 0.5: the old value moves to 25, and 39
                // becomes 1 minus twice that distance.
                p.param[25] = 0.8f;
                p.param[39] = 1.0f - (0.8f - 0.5f) * 2.0f;  // 0.4
            }},
        {"below 25: Cross Delay, slot 2 on, depth below the centre", 24, Code("cd1 "),
            [](Program& p) { p.param[39] = 0.3f; }, true,
            [](Program& p)
            {
                // Below the centre the old value 0.3 moves to 25 and 39 becomes the whole depth of
                // 1.
                p.param[25] = 0.3f;
                p.param[39] = 1.0f;
            }},
        {"below 25: BPM Delay, slot 1 off", 24, Code("bd1 "),
            [](Program& p)
            {
                // For BPM Delay the slot switch is parameter 20 and the depth 46; with the slot
                // off only the depth is reset and 21 keeps the fixture's 0.25.
                p.param[20] = 0.0f;
                p.param[46] = 0.8f;
            },
            true, [](Program& p) { p.param[46] = 1.0f; }},
        {"below 25: BPM Delay, slot 1 on", 24, Code("bd1 "), [](Program& p) { p.param[46] = 0.9f; }, true,
            [](Program& p)
            {
                // Worked: 0.9 moves to 21, and 46 = 1 - (0.9 - 0.5) * 2 = 0.2.
                p.param[21] = 0.9f;
                p.param[46] = 1.0f - (0.9f - 0.5f) * 2.0f;
            }},
        {"25: the delays stay", 25, Code("cd1 "), none, true, none},
        {"an old factory name becomes the effect's short name", 0x00090842, Code("fl1 "),
            [](Program& p) { p.name = "ABCDEDefault    "; }, true, [](Program& p) { p.name = "Flanger"; }},
        {"the renaming stops at 0x00090843", 0x00090843, Code("fl1 "), [](Program& p) { p.name = "ABCDEDefault    "; },
            true, none},
        {"only the exact old name is renamed", 0x00090842, Code("fl1 "),
            [](Program& p) { p.name = "ABCDEDefault   X"; }, true, none},
        {"a negative version is the oldest of all", -7, Code("bd1 "), none, true,
            [&](Program& p)
            {
                // A negative version runs every step: the defaults for 4-7 and 16-31 first, then
                // the BPM Delay move on top of them.
                for (int i = 4; i <= 7; ++i)
                    p.param[i] = Default(kBpmDelay, i);
                for (int i = 16; i <= 31; ++i)
                    p.param[i] = Default(kBpmDelay, i);
                // Parameter 20 holds the effect's default by now, so whether the amount moves
                // depends on that default, not on the fixture.
                if (p.param[20] != 0.0f)
                    p.param[21] = 0.25f;  // the old depth moves to the slot's amount
                p.param[46] = 1.0f;       // 0.25 is below the centre: the whole depth
            }},
        {"current version: only the ZMod values change", kCurrentVersion, Code("cd1 "), none, true, none},
        {"values that are no numbers take the effect's defaults, the rest is clamped", kCurrentVersion, Code("fl1 "),
            [](Program& p)
            {
                // NaN and both infinities in some parameters, finite values outside 0-1 in others,
                // and a name of 32 characters.
                p.param[1] = kNaN;
                p.param[2] = kInf;
                p.param[40] = -kInf;
                p.param[41] = -1.0f;
                p.param[42] = 3.0f;
                p.name = std::string(32, 'N');
            },
            true,
            [&](Program& p)
            {
                // Non-numbers take the effect's defaults, while finite values outside the range
                // are clamped: -1 to 0 and 3 to 1.
                p.param[1] = Default(kFlanger, 1);
                p.param[2] = Default(kFlanger, 2);
                p.param[40] = Default(kFlanger, 40);
                p.param[41] = 0.0f;
                p.param[42] = 1.0f;
                // The 32-character name comes back cut to 31 characters.
                p.name = std::string(31, 'N');
            }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture's 0.25 in parameter 15 names no effect, so the expected FX Type is always
        // recomputed from the code.
        Program in;
        in.name = "Some program";
        in.code = c.code;
        in.version = c.version;
        for (float& v : in.param)
            v = 0.25f;
        // The preparation runs before serialisation, so the record sees exactly what the case set
        // up.
        c.prepare(in);
        ProgramRecord record = RecordFrom<ProgramRecord>(ProgramBytes(in));

        // CheckProgramParam upgrades the record in place; its result tells whether the record was
        // accepted.
        const bool accepted = plugin_->CheckProgramParam(record);
        ASSERT_EQ(accepted, c.accepted);
        // A refused record must come back byte for byte as it went in, so the expectation starts
        // from the prepared input.
        Program expected = in;
        if (accepted)
        {
            // The case's changes come first, the common changes after: the version always becomes
            // kCurrentVersion and the ZMod values 0.5.
            c.expect(expected);
            zmodHalf(expected);
            expected.version = kCurrentVersion;
            // FX Type follows the effect code (the fixture's 0.25 names no effect).
            expected.param[15] = StepToValue(EffectIndexOf(expected.code), kNumEffectTypes, 0);
        }
        // The record goes back through bytes and ReadProgram so it is compared in the same terms
        // it was built in.
        const Bytes out = BytesOf(record);
        const Program got = ReadProgram(out, 0);
        EXPECT_EQ(got.name, expected.name);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.version, expected.version);
        // Exact float comparison: upgrade arithmetic must give the very values the cases compute.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(got.param[i], expected.param[i]) << "parameter " << i;
        // Only the renaming case is matched, by its description text.
        if (std::string(c.what).find("short name") != std::string::npos)
        {
            // "Flanger" takes 7 bytes, so bytes 7 to 15 must all be zero, with no leftover of the
            // old name.
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + 7, out.begin() + 16), std::vector<uint8_t>(9, 0))
                << "the rest of the first 16 bytes is cleared";
        }
    }
}

// Versions below 6 reset the whole global block, versions 6 to 45 only the receive switches, and
// 46 or later keep everything; CheckGlobalParam accepts every case.
TEST_F(ProgramUpgradeTest, GlobalBlockUpgrades)
{
    struct Case
    {
        int32_t version;
        // When set, the whole block is expected to equal a default-constructed Global.
        bool defaults;         // the whole block becomes the defaults
        bool receiveDefaults;  // only the receive switches do
    };
    // -1 counts as a signed version below 6, so it is reset like 0.
    const Case cases[] = {{0, true, true}, {5, true, true}, {6, false, true}, {45, false, true}, {46, false, false},
        {kCurrentVersion, false, false}, {-1, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Global g;
        g.version = c.version;
        // Values other than the defaults, so that any reset shows up in the comparison.
        const uint8_t cc[4] = {0x03, 0x84, 0x7F, 0x05};
        const uint8_t receive[4] = {0, 0, 1, 1};
        std::memcpy(g.cc, cc, 4);
        std::memcpy(g.receive, receive, 4);
        g.focus = 1;
        // WriteGlobal lays the block out in a zeroed buffer larger than the block, from which
        // RecordFrom builds it.
        Bytes b(1024, 0);
        WriteGlobal(b, g);
        b[40] = 0xAB;  // inside the receive area's reserved bytes
        GlobalParamBlock block = RecordFrom<GlobalParamBlock>(b);
        // Unlike a program record, a global block of any version here is accepted and upgraded.
        ASSERT_TRUE(plugin_->CheckGlobalParam(block));

        Global e = c.defaults ? Global() : g;
        if (c.receiveDefaults)
        {
            // The defaults of the receive switches, as a fresh plug-in also reports them in
            // GlobalSettingRules.
            const uint8_t on[4] = {1, 1, 1, 0};
            std::memcpy(e.receive, on, 4);
        }
        e.version = kCurrentVersion;
        Bytes expected(1024, 0);
        WriteGlobal(expected, e);
        // The reserved marker survives only where the receive area is kept; a reset clears its
        // reserved bytes as well.
        if (!c.receiveDefaults)
            expected[40] = 0xAB;
        // The whole block is compared as bytes, so reserved areas and padding count too.
        EXPECT_EQ(BytesOf(block), expected);
    }
}

TEST_F(ProgramUpgradeTest, BankChecksWordsOldBanksAndEveryRecord)
{
    // Distinct programs in every slot and distinct edit and saved records, so the test can tell
    // which record ended up where.
    Bank bank;
    for (int i = 0; i < 128; ++i)
        bank.program[i] = DistinctProgram(i, i % 20);
    bank.current = 9;
    bank.modified = 1;
    bank.edit = DistinctProgram(500, 3);
    bank.saved = DistinctProgram(501, 4);

    {  // A bank from before the current-program word: program 0 everywhere, not modified.
        // A version below 0x00090741, the first one that keeps the bank's own words.
        Bank old = bank;
        old.global.version = 0x00090740;
        Bytes b = BankBytes(old);
        // A nonzero reserved word, so clearing it can be checked.
        PutLE32(b, kBankReservedAt, 77);
        BankChunk chunk = RecordFrom<BankChunk>(b);
        // An old bank is accepted with program 0 current, not modified, the reserved word 0, and
        // both the edit buffer and the saved copy taken from program 0.
        ASSERT_TRUE(plugin_->CheckAllParam(chunk));
        EXPECT_EQ(chunk.currentProgram, 0);
        EXPECT_EQ(chunk.modified, 0);
        EXPECT_EQ(chunk.reserved[0], 0);
        EXPECT_EQ(BytesOf(chunk.editBuffer), ProgramBytes(bank.program[0]));
        EXPECT_EQ(BytesOf(chunk.savedProgram), ProgramBytes(bank.program[0]));
    }
    {  // From 0x00090741 on the words are the bank's own; outside 0-127 the current one is 0.
        Bank recent = bank;
        recent.global.version = 0x00090741;
        BankChunk chunk = RecordFrom<BankChunk>(BankBytes(recent));
        ASSERT_TRUE(plugin_->CheckAllParam(chunk));
        EXPECT_EQ(chunk.currentProgram, 9);
        EXPECT_EQ(chunk.modified, 1);
        EXPECT_EQ(BytesOf(chunk.editBuffer), ProgramBytes(bank.edit));
        // Each current program outside 0-127 (one past the end, negative, far out) is replaced by
        // 0 while the bank stays accepted.
        for (int32_t current : {128, -1, 1000})
        {
            recent.current = current;
            chunk = RecordFrom<BankChunk>(BankBytes(recent));
            ASSERT_TRUE(plugin_->CheckAllParam(chunk));
            EXPECT_EQ(chunk.currentProgram, 0) << current;
        }
    }
    // Any record of version 0 refuses the whole bank.
    for (size_t at : {ProgramAt(0), ProgramAt(127), kBankEditAt, kBankSavedAt})
    {
        // Version 0 in the first program, the last one, the edit buffer or the saved copy each
        // make CheckAllParam refuse the bank.
        Bytes b = BankBytes(bank);
        PutLE32(b, at + kProgramVersionAt, 0);
        BankChunk chunk = RecordFrom<BankChunk>(b);
        EXPECT_FALSE(plugin_->CheckAllParam(chunk)) << at;
    }
}

// Each case applies its (index, value) settings in order to a fresh plug-in, then reads indexes
// 0-3 (controller sources), 4-7 (switches) and 8 (focus on click) and checks the bank chunk
// carries the same bytes.
TEST_F(ProgramUpgradeTest, GlobalSettingRules)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> sets;  // (index, value) in order
        uint8_t cc[4];
        uint8_t receive[4];
        uint8_t focus;
    };
    // Traced for the second case: setting source 4 to 0x82 takes controller 2 from source 2, which
    // becomes 0x7F; then source 1 takes 0x82 from source 4, which becomes 0xFF, keeping its
    // polarity.
    const Case cases[] = {
        {"CC 2 to source CC3 takes it from CC2", {{2, 0x02}}, {0x01, 0x7F, 0x02, 0x91}, {1, 1, 1, 0}, 0},
        {"the polarity of the source it is taken from stays", {{3, 0x82}, {0, 0x82}}, {0x82, 0x7F, 0x90, 0xFF},
            {1, 1, 1, 0}, 0},
        {"none never takes anything", {{1, 0x7F}, {0, 0x7F}}, {0x7F, 0x7F, 0x90, 0x91}, {1, 1, 1, 0}, 0},
        {"a bipolar CC taken from a bipolar source", {{0, 0x90}}, {0x90, 0x02, 0xFF, 0x91}, {1, 1, 1, 0}, 0},
        {"the same number with the other polarity is the same controller", {{0, 0x11}}, {0x11, 0x02, 0x90, 0xFF},
            {1, 1, 1, 0}, 0},
        {"values beyond a byte keep their low byte", {{1, 0x12C}}, {0x01, 0x2C, 0x90, 0x91}, {1, 1, 1, 0}, 0},
        {"switches store 0 or 1", {{4, 0}, {5, 7}, {6, 0}, {7, -3}}, {0x01, 0x02, 0x90, 0x91}, {0, 1, 0, 1}, 0},
        {"focus on click", {{8, 2}}, {0x01, 0x02, 0x90, 0x91}, {1, 1, 1, 0}, 1},
        {"other indexes are ignored", {{9, 1}, {-1, 5}, {1000, 1}}, {0x01, 0x02, 0x90, 0x91}, {1, 1, 1, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Settings persist in the object, so each case needs a fresh one to start from the
        // defaults {0x01, 0x02, 0x90, 0x91}.
        plugin_ = MakePlugin();
        for (const auto& set : c.sets)
            plugin_->SetGlobalParam(set.first, set.second);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(plugin_->GetGlobalParam(i), c.cc[i]) << "source CC" << i + 1;
            EXPECT_EQ(plugin_->GetGlobalParam(4 + i), c.receive[i]) << "switch " << i;
        }
        EXPECT_EQ(plugin_->GetGlobalParam(8), c.focus);
        // Indexes outside 0-8 read as 0, matching the case where writing them changes nothing.
        EXPECT_EQ(plugin_->GetGlobalParam(9), 0);
        EXPECT_EQ(plugin_->GetGlobalParam(-1), 0);
        // The bank carries the same bytes.
        const Bytes bank = ChunkOf(*plugin_, false);
        // The chunk's global block is compared at its offsets, so a setting kept only in memory
        // would fail here.
        EXPECT_EQ(0, std::memcmp(&bank[kGlobalCCAt], c.cc, 4));
        EXPECT_EQ(0, std::memcmp(&bank[kGlobalReceiveAt], c.receive, 4));
        EXPECT_EQ(bank[kGlobalFocusAt], c.focus);
    }
}

// Write mode blocks selection, and StoreProgram copies the edit buffer into another slot, ends
// write mode and makes that slot current and unmodified.
TEST_F(ProgramUpgradeTest, StoringAndWriteMode)
{
    Bank bank;
    for (int i = 0; i < 128; ++i)
        bank.program[i] = DistinctProgram(i, 0);
    bank.edit = bank.saved = bank.program[0];
    Bytes b = BankBytes(bank);
    // SetChunk returns 1 when it accepts the bank; the rest of the test depends on that.
    ASSERT_EQ(plugin_->SetChunk(b.data(), static_cast<VstInt32>(b.size()), false), 1);

    // While the program list writes, selections do nothing.
    plugin_->m_bProgramWriteMode = true;
    // In write mode the selection is ignored and program 0 stays current.
    plugin_->SetProgram(5);
    EXPECT_EQ(plugin_->getProgram(), 0);

    // Storing program 3's edit buffer into 10: 10 is current, unmodified, write mode over.
    plugin_->m_bProgramWriteMode = false;
    // Changing a plain parameter and a ZMod value marks the edit buffer modified, the state
    // StoreProgram must clear.
    plugin_->SetProgram(3);
    plugin_->SetParameter(7, 0.875f, 0);
    plugin_->SetParameter(ZModValueParam(0), 0.75f, 0);
    ASSERT_TRUE(plugin_->IsModified());
    plugin_->m_bProgramWriteMode = true;
    // Write mode is switched on again so the test can check StoreProgram turns it off.
    ASSERT_TRUE(plugin_->StoreProgram(10));
    EXPECT_FALSE(plugin_->m_bProgramWriteMode);
    EXPECT_EQ(plugin_->getProgram(), 10);
    EXPECT_FALSE(plugin_->IsModified());
    EXPECT_EQ(plugin_->GetProgramRecord(10).param[7], 0.875f);
    EXPECT_EQ(plugin_->GetProgramRecord(10).param[18], 0.5f) << "stored as no modulation";
    EXPECT_EQ(plugin_->GetSavedProgram().param[18], 0.75f) << "the saved copy is the edit buffer";
    // Slots outside 0-127 are refused.
    EXPECT_FALSE(plugin_->StoreProgram(128));
    EXPECT_FALSE(plugin_->StoreProgram(-1));

    // Program 3 itself kept its stored contents.
    plugin_->SetProgram(3);
    // Selecting program 3 reloads its stored contents, so the edits went only to slot 10.
    EXPECT_EQ(plugin_->GetEditBuffer().param[7], bank.program[3].param[7]);
}

// Seeded mutations of valid chunks against the validator, in bulk (it takes no lock): an
// accepted record is always safe to play, and a chunk is refused exactly when one of its checked
// records has version 0.
TEST_F(ProgramUpgradeTest, MutatedChunksPassTheValidatorOnlyWhenSafe)
{
    // Valid chunks to mutate: a full bank with distinct records and a single program for the
    // preset cases.
    Bank bank;
    for (int i = 0; i < 128; ++i)
        bank.program[i] = DistinctProgram(i, i % 20);
    bank.edit = DistinctProgram(300, 14);
    bank.saved = DistinctProgram(301, 15);
    bank.current = 44;
    const Bytes goodBank = BankBytes(bank);
    const Bytes goodProgram = ProgramBytes(DistinctProgram(9, 14));
    // Floats that break naive checks: both NaN signs, infinities, huge values, negative zero,
    // out-of-range values and a denormal.
    const float hostile[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, -0.0f, 2.0f, -1.0f, 1e-45f};
    // Words written where versions and codes lie; 0 makes a record refused and the others stress
    // version comparisons.
    const uint32_t words[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1000u, 22u, 24u, 0x00090740u, 0x00090842u};
    // A fixed seed makes every run the same, so a case number in a failure message is enough to
    // reproduce it.
    std::mt19937 random(77u);

    // Safe means a terminated name, a known effect code, the current version, every parameter in
    // 0-1 (NaN fails the test) and every ZMod value at 0.5.
    auto safeRecord = [](const ProgramRecord& r)
    {
        if (strnlen(r.name, sizeof r.name) == sizeof r.name || EffectIndexOf(r.effectCode) < 0 ||
            r.version != kCurrentVersion)
            return false;
        for (float v : r.param)
            if (!(v >= 0.0f && v <= 1.0f))
                return false;
        for (int i : kZModValues)
            if (r.param[i] != 0.5f)
                return false;
        return true;
    };

    int accepted = 0;
    constexpr int kCases = 24000;
    // The callback receives the case number, whether the copy is a preset, and bytes it may mutate
    // in place.
    ForEachMutatedCopy(kCases, 3, goodProgram, goodBank,
        [&](int n, bool preset, Bytes& b)
        {
            const size_t size = b.size();
            // One of five mutations: truncation, bit flips, hostile floats, hostile words, or a
            // random code and version in one record.
            switch (random() % 5)
            {
            case 0:
            {
                // Cuts fall within 4 bytes of a layout boundary: with base 40 the new size is 36
                // to 44, with base 0 it is 0 to 8 but never below 1.
                const size_t boundaries[] = {0, 36, 40, 296, 1024, kBankCurrentAt, kBankEditAt, kBankSavedAt, size};
                const size_t base = std::min(size, boundaries[random() % 9]);
                // The subtracted amount is at most base, so the unsigned sum cannot wrap; the
                // result is clamped to the original size.
                b.resize(std::max<size_t>(1, std::min(size, base + random() % 9 - std::min<size_t>(base, 4))));
                break;
            }
            case 1:
                // 1 to 16 single-bit flips at random offsets.
                for (int k = 1 + static_cast<int>(random() % 16); k > 0; --k)
                    b[random() % size] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:
                // Floats are written at 4-byte-aligned offsets, where parameters lie.
                for (int k = 1 + static_cast<int>(random() % 8); k > 0; --k)
                    PutFloat(b, (random() % size) / 4 * 4, hostile[random() % 10]);
                break;
            case 3:
                for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
                    PutLE32(b, (random() % size) / 4 * 4, words[random() % 10]);
                break;
            default:
            {
                // Targets one record's code and version directly; for a bank the global version is
                // changed too, which moves the old-bank threshold.
                const size_t at = preset ? 0 : ProgramAt(static_cast<int>(random() % 128));
                PutLE32(b, at + kProgramCodeAt, static_cast<uint32_t>(random()));
                PutLE32(b, at + kProgramVersionAt, words[random() % 10]);
                if (!preset)
                    PutLE32(b, kGlobalVersionAt, words[random() % 10]);
                break;
            }
            }

            // What the layout says must decide it, read from the bytes as the chunk pads them.
            Bytes padded = b;
            // A short chunk reads as zero-padded, so a bank cut to 40 bytes shows version 0 in
            // every record and must be refused.
            padded.resize(preset ? kProgramSize : kBankSize, 0);
            auto versionAt = [&](size_t at) { return GetLE32(padded, at + kProgramVersionAt); };
            bool expectAccept;
            if (preset)
            {
                // A preset is accepted exactly when its version word is nonzero.
                expectAccept = versionAt(0) != 0;
            }
            else
            {
                expectAccept = true;
                for (int i = 0; i < 128; ++i)
                    expectAccept = expectAccept && versionAt(ProgramAt(i)) != 0;
                // Read as signed, so 0xFFFFFFFF and 0x80000000 count as old banks.
                const bool oldBank = static_cast<int32_t>(GetLE32(padded, kGlobalVersionAt)) < 0x00090741;
                // An old bank takes its edit and saved records from program 0, so program 0's
                // version decides for them instead of their own words.
                expectAccept = expectAccept && versionAt(oldBank ? ProgramAt(0) : kBankEditAt) != 0 &&
                    versionAt(oldBank ? ProgramAt(0) : kBankSavedAt) != 0;
            }

            // Any accepted preset must already be safe to play after the validator has changed it.
            bool ok;
            if (preset)
            {
                ProgramRecord record = RecordFrom<ProgramRecord>(b);
                ok = plugin_->CheckProgramParam(record);
                if (ok)
                {
                    ASSERT_TRUE(safeRecord(record)) << "case " << n;
                }
            }
            else
            {
                BankChunk chunk = RecordFrom<BankChunk>(b);
                ok = plugin_->CheckAllParam(chunk);
                if (ok)
                {
                    // An accepted bank must have a current program in range, the current global
                    // version and every record safe.
                    ASSERT_TRUE(chunk.currentProgram >= 0 && chunk.currentProgram < 128) << "case " << n;
                    ASSERT_EQ(chunk.global.version, kCurrentVersion);
                    for (const ProgramRecord& r : chunk.program)
                        ASSERT_TRUE(safeRecord(r)) << "case " << n;
                    ASSERT_TRUE(safeRecord(chunk.editBuffer)) << "case " << n;
                    ASSERT_TRUE(safeRecord(chunk.savedProgram)) << "case " << n;
                }
            }
            // Acceptance must match the prediction drawn from the layout alone, in both
            // directions.
            ASSERT_EQ(ok, expectAccept) << "case " << n;
            accepted += ok ? 1 : 0;
        });
    // Worked: with 24000 cases, accepted ones must number more than 2400 and fewer than 21600, so
    // the mutations reach both outcomes.
    EXPECT_GT(accepted, kCases / 10);
    EXPECT_LT(accepted, kCases - kCases / 10);
}
}  // namespace
