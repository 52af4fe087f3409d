// fxp and fxb files, the names the save dialogs propose and the default bank: the plug-in
// object linked in, since only its editor reaches these operations. Natively too (the default
// bank, which needs the shell's folders, only under Windows).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include "AppDataSteering.h"
#else
#include <unistd.h>
#endif

#include "MemoryFile.h"
#include "MutatedCopies.h"
#include "UnitPlugin.h"
#include "base/COrvFile.h"

using namespace nuvq_test;

namespace
{
// Unique per process: test processes of other builds may run at the same time.
std::string TempPath(const std::string& name)
{
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    return (temp / ("nuvq-" + std::to_string(process) + "-" + name)).string();
}

std::unique_ptr<CR4417FxVst> PluginWithSampleBank()
{
    auto plugin = MakePlugin();
    Bytes chunk = BankBytes(SampleBank());
    EXPECT_EQ(plugin->SetChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false), 1);
    return plugin;
}

// Every value of every record finite and in [0, 1], the current program inside the bank.
bool IsSafe(CR4417FxVst& plugin)
{
    const Bytes bank = ChunkOf(plugin, false);
    std::vector<size_t> records{kBankEditAt, kBankSavedAt};
    for (int i = 0; i < 128; ++i)
        records.push_back(ProgramAt(i));
    for (size_t at : records)
        for (int i = 0; i < 64; ++i)
        {
            const float v = GetFloat(bank, at + kProgramParamsAt + 4 * static_cast<size_t>(i));
            if (!(v >= 0.0f && v <= 1.0f))
                return false;
        }
    return GetLE32(bank, kBankCurrentAt) < 128;
}

// Saves the sample bank as a bank file and as a program file, then checks that each file's bytes
// match the library's own layout and that fresh instances read them back to the same chunks.
TEST(FxFile, WrittenFilesHaveTheExactHeadersAndReadBackExactly)
{
    auto source = PluginWithSampleBank();
    const std::string bankPath = TempPath("bank.fxb");
    const std::string programPath = TempPath("program.fxp");
    // The second argument picks a program file over a bank file and the third asks for the path to
    // be remembered. The bank is remembered here and the program is not, which the test checks at
    // the end.
    ASSERT_TRUE(source->SaveFxFile(bankPath.c_str(), false, true));
    ASSERT_TRUE(source->SaveFxFile(programPath.c_str(), true, false));

    const Bytes bankFile = ReadWholeFile(bankPath);
    // 39680 is the 160-byte bank header plus the 39520-byte chunk.
    ASSERT_EQ(bankFile.size(), 39680u);
    EXPECT_EQ(bankFile, FxFileBytes(ChunkOf(*source, false), false));
    // Bytes 4 to 7 hold the big-endian byte count of everything after the first eight bytes:
    // 0x9AF8 = 39672 = 39680 - 8. The last word is the program count, 128.
    const uint8_t bankHead[] = {'C', 'c', 'n', 'K', 0, 0, 0x9A, 0xF8, 'F', 'B', 'C', 'h', 0, 0, 0, 1, 'Q', 'Z', 'F',
        'V', 0, 0, 0, 1, 0, 0, 0, 128};
    EXPECT_EQ(0, std::memcmp(bankFile.data(), bankHead, sizeof bankHead)) << "byteSize 39,672, 128 programs";
    const uint8_t bankChunkSize[] = {0, 0, 0x9A, 0x60};
    // Offset 156 is the last word of the 160-byte bank header, and 0x9A60 = 39520, the chunk's
    // length.
    EXPECT_EQ(0, std::memcmp(&bankFile[156], bankChunkSize, 4)) << "chunkSize 39,520";

    const Bytes programFile = ReadWholeFile(programPath);
    // 356 is the 60-byte program header plus a 296-byte chunk. The byte count 0x015C = 348 = 356 -
    // 8.
    ASSERT_EQ(programFile.size(), 356u);
    // A program file also carries the identifier and a 16-byte name, both given here, so that the
    // expected bytes can be built.
    EXPECT_EQ(programFile, FxFileBytes(ChunkOf(*source, true), true, Code("QZFV"), "Edited, not stor"));
    const uint8_t programHead[] = {'C', 'c', 'n', 'K', 0, 0, 0x01, 0x5C, 'F', 'P', 'C', 'h', 0, 0, 0, 1, 'Q', 'Z', 'F',
        'V', 0, 0, 0, 1, 0, 0, 0, 64};
    EXPECT_EQ(0, std::memcmp(programFile.data(), programHead, sizeof programHead)) << "byteSize 348, 64 parameters";

    // Another instance reads them back to the same state.
    auto bankTarget = MakePlugin();
    // One COrvFile serves both reads. It is closed after each read so that it can be opened again
    // on the next path.
    COrvFile in;
    ASSERT_TRUE(in.Open(bankPath.c_str(), kFileModeReadBinary));
    EXPECT_TRUE(bankTarget->ReadFxData(in, false, false));
    in.Close();
    EXPECT_EQ(ChunkOf(*bankTarget, false), ChunkOf(*source, false));
    // And still once both have played the loaded programs into their effects.
    PlayOutChange(*bankTarget);
    PlayOutChange(*source);
    EXPECT_EQ(ChunkOf(*bankTarget, false), ChunkOf(*source, false));

    auto programTarget = MakePlugin();
    ASSERT_TRUE(in.Open(programPath.c_str(), kFileModeReadBinary));
    EXPECT_TRUE(programTarget->ReadFxData(in, true, false));
    in.Close();
    EXPECT_EQ(ChunkOf(*programTarget, true), ChunkOf(*source, true));

    // The bank was saved with "remember": the save dialog proposes it next.
    char name[300];
    // With the program flag false this asks for the bank name, which is the remembered path rather
    // than a proposed one.
    source->GetDefaultFileName(name, sizeof name, false);
    EXPECT_EQ(std::string(name), bankPath);

    std::filesystem::remove(bankPath);
    std::filesystem::remove(programPath);
}

// Each write limit makes the memory file refuse bytes past that count. 0 and 10 fail inside the
// header, 160 fails right after it, and 39679 fails one byte short of the whole 39680-byte file.
TEST(FxFile, WriteFailuresAnswerFalse)
{
    auto plugin = PluginWithSampleBank();
    for (size_t limit : {size_t{0}, size_t{10}, size_t{160}, size_t{39679}})
    {
        MemoryFile file;
        file.writeLimit_ = limit;
        EXPECT_FALSE(plugin->WriteFxData(file, false)) << limit;
    }
    MemoryFile file;
    // With no limit the same call succeeds and writes exactly the expected bank file. This shows
    // the failures above come only from the limit.
    EXPECT_TRUE(plugin->WriteFxData(file, false));
    EXPECT_EQ(file.data_, FxFileBytes(ChunkOf(*plugin, false), false));

    COrvFile closed;
    // A COrvFile that was never opened must make the write fail rather than write nowhere.
    EXPECT_FALSE(plugin->WriteFxData(closed, true));
    const std::string inMissingFolder = (std::filesystem::path(TempPath("no-such-folder")) / "x.fxp").string();
    // The parent folder does not exist, so the save cannot open its file, and the remembered bank
    // name stays at its default.
    EXPECT_FALSE(plugin->SaveFxFile(inMissingFolder.c_str(), true, true));
    char name[300];
    plugin->GetDefaultFileName(name, sizeof name, false);
    EXPECT_STREQ(name, "Untitled Bank.fxb") << "a file that could not be opened is not remembered";
}

// Checks that a save goes through a file beside the target and replaces the target only once that
// file is written.
TEST(FxFile, AFailedSaveLeavesTheOldFileWhole)
{
    auto plugin = PluginWithSampleBank();
    const std::string path = TempPath("keep.fxb");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("the old bank", f);
        std::fclose(f);
    }
    auto contents = [&]
    {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb"))
        {
            char buffer[64] = {};
            // Reads at most 64 bytes, which is enough for the 12-byte old text and for the first
            // four bytes of a new bank.
            text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
        return text;
    };
    // The file beside it cannot be created: the save fails and the old file stays as it was.
    const std::string blocker = path + ".tmp~";
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    EXPECT_FALSE(plugin->SaveFxFile(path.c_str(), false, false));
    EXPECT_EQ(contents(), "the old bank");
    std::filesystem::remove(blocker);

    // A save that succeeds replaces it completely and leaves nothing beside it.
    EXPECT_TRUE(plugin->SaveFxFile(path.c_str(), false, false));
    EXPECT_EQ(contents().substr(0, 4), "CcnK");
    // The blocker folder was already removed, so this checks that a successful save leaves no file
    // of that name behind.
    EXPECT_FALSE(std::filesystem::exists(blocker));
    std::filesystem::remove(path);
}

// Feeds the reader whole files and broken ones. It checks separately what a verify-only read
// answers and what a real load answers.
TEST(FxFile, TheReaderJudgesHeadersAndSizesAndReportsTheLoad)
{
    const Bytes goodBankChunk = BankBytes(SampleBank());
    Program program = DistinctProgram(4, 0);
    program.name = "From a file";
    const Bytes goodProgramChunk = ProgramBytes(program);
    const Bytes bankFile = FxFileBytes(goodBankChunk, false);
    const Bytes programFile = FxFileBytes(goodProgramChunk, true);

    auto with = [](Bytes b, size_t at, const char* four)
    {
        std::memcpy(&b[at], four, 4);
        return b;
    };
    auto withSize = [](Bytes b, bool preset, uint32_t size)
    {
        // The chunk size sits in the last word of the header: offset 56 in the 60-byte program
        // header and offset 156 in the 160-byte bank header.
        PutBE32(b, preset ? 56 : 156, size);
        return b;
    };
    auto cut = [](Bytes b, size_t length)
    {
        b.resize(length);
        return b;
    };
    Bytes refusedChunk = goodBankChunk;
    // Zeroing one program's version word leaves the file frame intact, so verifying still passes
    // while SetChunk refuses the load.
    PutLE32(refusedChunk, ProgramAt(100) + kProgramVersionAt, 0);
    Bytes shortProgram = goodProgramChunk;
    shortProgram.resize(100);
    Bytes longBank = goodBankChunk;
    // The bank is padded past its 39520-byte layout with 0xEE bytes, and the chunk size grows to
    // match. It must still load.
    longBank.resize(40000, 0xEE);
    Bytes trailing = bankFile;
    // These 1000 bytes follow the chunk but lie outside the claimed size, so the reader must
    // ignore them.
    trailing.resize(bankFile.size() + 1000, 0x11);

    struct Case
    {
        const char* what;
        Bytes file;
        bool preset;
        bool verifies;
        bool loads;
    };
    const Case cases[] = {
        {"a bank", bankFile, false, true, true},
        {"a program", programFile, true, true, true},
        {"the earlier identifier QZFX", FxFileBytes(goodBankChunk, false, Code("QZFX")), false, true, true},
        {"another identifier", FxFileBytes(goodBankChunk, false, Code("QZFW")), false, false, false},
        {"no CcnK", with(bankFile, 0, "CcnQ"), false, false, false},
        {"a program file offered as a bank", programFile, false, false, false},
        {"a bank file offered as a program", bankFile, true, false, false},
        {"chunk size 0", withSize(bankFile, false, 0), false, false, false},
        {"chunk size -1", withSize(bankFile, false, 0xFFFFFFFFu), false, false, false},
        {"chunk size 2^31 - 1", withSize(programFile, true, 0x7FFFFFFFu), true, false, false},
        {"chunk size one beyond the file", withSize(bankFile, false, 39521), false, false, false},
        {"header cut short", cut(bankFile, 159), false, false, false},
        {"nothing after the header", cut(bankFile, 160), false, false, false},
        {"chunk cut short", cut(programFile, 355), true, false, false},
        {"a chunk SetChunk refuses", FxFileBytes(refusedChunk, false), false, true, false},
        {"a program chunk of 100 bytes", FxFileBytes(shortProgram, true), true, true, true},
        {"bytes after the chunk", trailing, false, true, true},
        {"a chunk longer than the layout", FxFileBytes(longBank, false), false, true, true},
        {"an empty file", Bytes(), false, false, false},
    };

    auto plugin = MakePlugin();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The state is taken again on each pass, because earlier cases that load are allowed to
        // change it.
        const Bytes before = ChunkOf(*plugin, false);
        MemoryFile verify(c.file);
        EXPECT_EQ(plugin->ReadFxData(verify, c.preset, true), c.verifies);
        // ASSERT stops the loop at the first case that breaks this, since a changed state would
        // spoil every later comparison.
        ASSERT_EQ(ChunkOf(*plugin, false), before) << "a verify-only read changes nothing";
        MemoryFile load(c.file);
        EXPECT_EQ(plugin->ReadFxData(load, c.preset, false), c.loads);
        if (!c.loads)
        {
            ASSERT_EQ(ChunkOf(*plugin, false), before) << "a refused file changes nothing";
        }
    }

    // The 100-byte program: the rest of the record reads as zeros.
    MemoryFile file(FxFileBytes(shortProgram, true));
    ASSERT_TRUE(plugin->ReadFxData(file, true, false));
    // The name and param[14] lie inside the 100 bytes kept, and param[40] lies beyond them, so it
    // must read as zero.
    EXPECT_STREQ(plugin->GetEditBuffer().name, "From a file");
    EXPECT_EQ(plugin->GetEditBuffer().param[40], 0.0f);
    EXPECT_EQ(plugin->GetEditBuffer().param[14], program.param[14]);
}

// The file on disk is a valid bank except that it claims a 0x7FFFFFFF-byte chunk. Verifying and
// loading must both refuse it and leave the instance unchanged.
TEST(FxFile, AFileThatClaimsMoreThanItHoldsIsRefusedWithoutReadingIt)
{
    const std::string path = TempPath("liar.fxb");
    ASSERT_TRUE(WriteWholeFile(path, FxFileBytes(BankBytes(SampleBank()), false)));
    {
        // Patch the chunk size on disk to the largest claim.
        Bytes b = ReadWholeFile(path);
        PutBE32(b, 156, 0x7FFFFFFFu);
        ASSERT_TRUE(WriteWholeFile(path, b));
    }
    auto plugin = MakePlugin();
    const Bytes before = ChunkOf(*plugin, false);
    for (const bool verifyOnly : {true, false})
    {
        // A fresh file is opened on each pass, so the second read does not start where the first
        // one stopped.
        COrvFile file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileModeReadBinary));
        EXPECT_FALSE(plugin->ReadFxData(file, false, verifyOnly));
    }
    EXPECT_EQ(ChunkOf(*plugin, false), before);
    std::filesystem::remove(path);
}

// Seeded mutations of valid files. A verify-only read answers exactly whether the header is
// right and the whole claimed chunk is there; a load that fails changes nothing, one that
// succeeds leaves every value in [0, 1].
TEST(FxFile, MutatedFilesAreJudgedByWhatTheyHold)
{
    auto plugin = MakePlugin();
    const Bytes bankFile = FxFileBytes(BankBytes(SampleBank()), false);
    const Bytes programFile = FxFileBytes(ProgramBytes(DistinctProgram(8, 0)), true);
    // The list holds edge values for both kinds: 296/297 are the program chunk and one byte past
    // it, 39520/39521 are the bank chunk and one byte past it, and the high values are negative
    // when read as signed.
    const uint32_t sizes[] = {0u, 1u, 100u, 296u, 297u, 39520u, 39521u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    // The first two identifiers are accepted and the last two are refused, as the oracle below
    // requires.
    const uint32_t ids[] = {Code("QZFV"), Code("QZFX"), Code("QZFW"), 0u};
    // A fixed seed makes every run draw the same mutations, so a failing case number can be
    // reproduced.
    std::mt19937 random(4242u);

    int verified = 0;
    int loads = 0;
    constexpr int kCases = 20000;
    ForEachMutatedCopy(kCases, 2, programFile, bankFile,
        [&](int n, bool preset, Bytes& b)
        {
            // The header is 60 bytes for a program file and 160 for a bank file. The chunk size
            // word is its last four bytes.
            const size_t header = preset ? 60 : 160;
            switch (random() % 6)
            {
            case 0:  // truncation anywhere, weighted to the header and the chunk's ends
            {
                const size_t marks[] = {0, 4, 8, 16, 24, header - 4, header, header + 40, b.size() - 1, b.size()};
                const size_t mark = marks[random() % 10];
                // The cut lands 0 to 4 bytes after the chosen mark. std::min keeps marks near the
                // end from growing the buffer.
                b.resize(std::min(b.size(), mark + random() % 5));
                break;
            }
            case 1:  // the chunk size word
                // Two draws in three take a listed edge value. The third writes any 32-bit value.
                PutBE32(b, header - 4, random() % 3 ? sizes[random() % 10] : static_cast<uint32_t>(random()));
                break;
            case 2:  // identifiers and magics
                PutBE32(b, 16, ids[random() % 4]);
                if (random() % 4 == 0)
                    std::memcpy(&b[8], random() % 2 ? "FPCh" : "FBCh", 4);
                // XOR with 0x20 switches the case of a letter in the leading magic, so the magic
                // is broken by a small change.
                if (random() % 8 == 0)
                    b[random() % 4] ^= 0x20;
                break;
            case 3:  // byte flips anywhere
                for (int k = 1 + static_cast<int>(random() % 6); k > 0; --k)
                    b[random() % b.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 4:  // extra bytes after the chunk
                b.resize(b.size() + random() % 600, static_cast<uint8_t>(random()));
                break;
            default:  // a hostile chunk in a valid frame
                // The frame stays valid while the chunk gets a NaN parameter and a version of 0 or
                // 1. Verifying must pass, and any load that succeeds must still leave every value
                // in range.
                PutFloat(b, header + kProgramParamsAt + 4 * (random() % 64), std::numeric_limits<float>::quiet_NaN());
                PutLE32(b, header + kProgramVersionAt, random() % 2);
                break;
            }

            // The length check comes first, so the reads at offsets 8, 16 and header - 4 never run
            // past a truncated buffer. Since header is at least 60, it covers all three.
            bool expected = b.size() >= header && std::memcmp(&b[0], "CcnK", 4) == 0 &&
                std::memcmp(&b[8], preset ? "FPCh" : "FBCh", 4) == 0;
            if (expected)
            {
                const uint32_t id = (uint32_t{b[16]} << 24) | (uint32_t{b[17]} << 16) | (uint32_t{b[18]} << 8) | b[19];
                // The word is read as signed 32 bits before widening, so 0x80000000 and up become
                // negative and fail size > 0. For example 0xFFFFFFFF becomes -1. The comparison
                // runs in int64_t, so the unsigned size cannot wrap.
                const int64_t size = static_cast<int32_t>((uint32_t{b[header - 4]} << 24) |
                    (uint32_t{b[header - 3]} << 16) | (uint32_t{b[header - 2]} << 8) | b[header - 1]);
                expected = (id == Code("QZFV") || id == Code("QZFX")) && size > 0 &&
                    size <= static_cast<int64_t>(b.size() - header);
            }
            MemoryFile verify(b);
            // An ASSERT in this lambda ends only the current callback call, while the case number
            // keeps the failing input identifiable.
            ASSERT_EQ(plugin->ReadFxData(verify, preset, true), expected) << "case " << n;
            verified += expected ? 1 : 0;

            // A full load (it takes the instance mutex and may change the effect) for a sample.
            if (n % 50 == 0)
            {
                const Bytes before = ChunkOf(*plugin, false);
                MemoryFile load(b);
                const bool loaded = plugin->ReadFxData(load, preset, false);
                // A load may still refuse a file that verifies, such as a chunk SetChunk rejects,
                // but it must never accept one that fails verification.
                ASSERT_TRUE(!loaded || expected) << "case " << n;
                if (loaded)
                {
                    ++loads;
                    ASSERT_TRUE(IsSafe(*plugin)) << "case " << n;
                }
                else
                {
                    ASSERT_EQ(ChunkOf(*plugin, false), before) << "case " << n;
                }
            }
        });
    // These lower bounds keep the mutations from being so harsh that almost nothing verifies or
    // loads and the checks above go unexercised.
    EXPECT_GT(verified, kCases / 10);
    EXPECT_GT(loads, 10);
}

// Proposed program names are "NUV-Q_" plus the first 16 bytes of the name, with characters a file
// name cannot hold turned into '_'. maxLen counts the terminator: "Cut" with 8 gives "NUV-Q_C",
// which is 7 characters and a NUL.
TEST(FxFile, ProposedFileNames)
{
    auto plugin = MakePlugin();
    struct Case
    {
        const char* programName;
        int maxLen;
        const char* expected;
    };
    const Case cases[] = {
        {"Lead a/b: 2", 256, "NUV-Q_Lead a_b_ 2"},
        {"\"'*/:;<>?\\", 256, "NUV-Q___________"},
        {"Bass | Lead", 256, "NUV-Q_Bass _ Lead"},
        {"Tab\there\x01\x1F.", 256, "NUV-Q_Tab_here__."},
        {"A name longer than sixteen", 256, "NUV-Q_A name longer th"},
        {"Cut", 8, "NUV-Q_C"},
        {"Cut", 1, ""},
        // The dialogs take UTF-8 only: characters kept whole, a character cut by the 16 bytes
        // hosts see or by maxLen dropped, bytes that start no character replaced.
        {"Caf\xC3\xA9 \xE9\x9F\xB3 \xF0\x9F\x8E\xB9", 256, "NUV-Q_Caf\xC3\xA9 \xE9\x9F\xB3 \xF0\x9F\x8E\xB9"},
        {"Fifteen letters\xC3\xA9", 256, "NUV-Q_Fifteen letters"},
        {"Fourteen chars\xE9\x9F\xB3", 256, "NUV-Q_Fourteen chars"},
        {"Caf\xE9 au lait", 256, "NUV-Q_Caf_ au lait"},
        {"\xC0\x80 \xED\xA0\x80 \xF5\x80 \xA9x", 256, "NUV-Q___ ___ __ _x"},
        {"\xC3\xA9\xC3\xA9", 9, "NUV-Q_\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9", 8, "NUV-Q_"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.programName);
        plugin->SetEditBufferName(c.programName);
        char text[300];
        // Filling with 0x7E lets the check below see any byte written at or past maxLen.
        std::memset(text, 0x7E, sizeof text);
        plugin->GetDefaultFileName(text, c.maxLen, true);
        EXPECT_STREQ(text, c.expected);
        EXPECT_EQ(static_cast<uint8_t>(text[c.maxLen]), 0x7E) << "nothing beyond maxLen";
    }

    char text[300];
    plugin->GetDefaultFileName(text, sizeof text, false);
    EXPECT_STREQ(text, "Untitled Bank.fxb");
    // A bank name is a path, so the colon and backslashes are kept as they were rather than
    // replaced.
    plugin->SetLastFileName("C:\\banks\\live: set.fxb", false);
    plugin->GetDefaultFileName(text, sizeof text, false);
    EXPECT_STREQ(text, "C:\\banks\\live: set.fxb") << "a bank's name is the path as it was";
    // maxLen 6 leaves 5 characters and the terminator, so the path is cut to "C:\ba".
    plugin->GetDefaultFileName(text, 6, false);
    EXPECT_STREQ(text, "C:\\ba");
    // "C:\b" takes 4 bytes and the two-byte é would need 6 plus the terminator, so the whole
    // character is dropped.
    plugin->SetLastFileName("C:\\b\xC3\xA9.fxb", false);
    plugin->GetDefaultFileName(text, 6, false);
    EXPECT_STREQ(text, "C:\\b") << "cut on a character boundary";
    // The name holds the longest UTF-8 path a dialog returns; a longer text is cut there.
    const std::string longPath(kOrvMaxPathBytes + 100, 'p');
    plugin->SetLastFileName(longPath.c_str(), false);
    char longText[kOrvMaxPathBytes + 200];
    plugin->GetDefaultFileName(longText, sizeof longText, false);
    EXPECT_EQ(std::string(longText), std::string(kOrvMaxPathBytes - 1, 'p'));
    // A null name leaves the remembered path as it was, which is still the cut path.
    plugin->SetLastFileName(nullptr, false);
    plugin->GetDefaultFileName(longText, sizeof longText, false);
    EXPECT_EQ(std::string(longText), std::string(kOrvMaxPathBytes - 1, 'p'));
    std::memset(text, 0x7E, sizeof text);
    // With maxLen 0 not even a terminator is written.
    plugin->GetDefaultFileName(text, 0, false);
    EXPECT_EQ(static_cast<uint8_t>(text[0]), 0x7E);
}

#if defined(_WIN32)
// Runs with the application-data folders redirected by AppDataSteering, so the shell's folders can
// be set, read and broken without touching the real ones.
TEST(DefaultBank, SaveWritesThePerUserFileOnlyWhereTheFolderIsKnown)
{
    AppDataSteering steering;
    ASSERT_TRUE(steering.Active()) << "the application-data folders cannot be steered in this environment";

    auto plugin = PluginWithSampleBank();
    char text[1024];
    for (const bool perUser : {true, false})
    {
        ASSERT_TRUE(plugin->GetDataFolder(text, sizeof text, perUser));
        EXPECT_EQ(std::string(text), AppDataSteering::DataFolder(perUser));
        // strlen + 1 is exactly enough room for the folder and its terminator. One byte less must
        // fail and leave an empty string.
        const auto fits = static_cast<VstInt32>(std::strlen(text) + 1);
        EXPECT_TRUE(plugin->GetDataFolder(text, fits, perUser));
        EXPECT_FALSE(plugin->GetDataFolder(text, fits - 1, perUser));
        EXPECT_STREQ(text, "");
        ASSERT_TRUE(plugin->GetDefaultBankPath(text, sizeof text, perUser));
        EXPECT_EQ(std::string(text), AppDataSteering::DefaultBankPath(perUser));
    }

    // Only the per-user bank is written. The shared folder is checked below to be still absent.
    ASSERT_TRUE(plugin->SaveDefaultBank());
    const Bytes written = ReadWholeFile(AppDataSteering::DefaultBankPath(true));
    EXPECT_EQ(written, FxFileBytes(ChunkOf(*plugin, false), false));
    EXPECT_FALSE(std::filesystem::exists(AppDataSteering::DataFolder(false))) << "only the per-user folder";
    // The next instance starts from it.
    auto next = MakePlugin();
    const Bytes bank = ChunkOf(*next, false);
    // The next instance's program records, from kBankProgramsAt up to kBankCurrentAt, equal those
    // in the written file, whose chunk starts after its 160-byte header.
    EXPECT_EQ(Bytes(bank.begin() + kBankProgramsAt, bank.begin() + kBankCurrentAt),
        Bytes(written.begin() + 160 + kBankProgramsAt, written.begin() + 160 + kBankCurrentAt));
    char defaultName[300];
    plugin->GetDefaultFileName(defaultName, sizeof defaultName, false);
    EXPECT_STREQ(defaultName, "Untitled Bank.fxb") << "the default bank is not remembered";

    // A per-user folder the shell cannot give, and one too long for the folder buffer: nothing
    // is created or written.
    steering.SetUserName("no<such|user");
    EXPECT_FALSE(plugin->SaveDefaultBank());
    EXPECT_FALSE(plugin->GetDefaultBankPath(text, sizeof text, true));
    // A 230-character user name gives a shell folder too long for the folder buffer. The save
    // fails before creating its subfolder there or the shared folder.
    steering.SetUserName(std::string(230, 'u'));
    const std::string shellFolder = AppDataSteering::ShellFolder(true);
    ASSERT_FALSE(shellFolder.empty());
    EXPECT_FALSE(plugin->SaveDefaultBank());
    EXPECT_FALSE(std::filesystem::exists(shellFolder + "\\TOLM"));
    EXPECT_FALSE(std::filesystem::exists(AppDataSteering::DataFolder(false)));
}
#endif
}  // namespace
