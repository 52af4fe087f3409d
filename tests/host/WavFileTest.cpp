/*
 * Tests the WAV reader and writer against files built in memory byte by byte. Riff assembles the
 * header and chunk list from Chunk records, Fmt and Extensible build fmt bodies, and Pcm16, Pcm24
 * and Float32 build little-endian sample data. declaredSize and the declared RIFF size let a case
 * announce lengths that differ from the bytes present, which is how truncated and hostile files
 * are made. Table-driven tests decode each accepted format, reject every prefix of a valid file
 * and match refusal messages, and one test round-trips float audio through a temporary file.
 */
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// When declaredSize is 0 or more, that value goes into the size field while body still supplies
// the real bytes, so the header can lie about the chunk.
struct Chunk
{
    std::string id;
    std::vector<uint8_t> body;
    int64_t declaredSize = -1;  // -1: the real size
};

// Takes a uint32_t so PutU32 can pass its halves directly; each value is masked to 16 bits.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The low half goes first, keeping the whole value little-endian.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Builds a 16-byte fmt body. A negative blockAlign derives channels * bits / 8 (2 channels of 24
// bits give 6), and the byte rate is rate * align. An explicit blockAlign lets a case build a
// mismatch or keep it nonzero when channels is 0.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate = 48000, int blockAlign = -1)
{
    const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : channels * bits / 8;
    std::vector<uint8_t> body;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * align);
    PutU16(body, align);
    PutU16(body, bits);
    return body;
}

// Builds a 40-byte body: 16 base bytes, then cbSize, valid bits, channel mask, sub-format and the
// 14-byte tail, exactly the minimum ParseWav accepts. guidByte replaces the tail's first byte, so
// any nonzero value makes the tail mismatch.
std::vector<uint8_t> Extensible(uint16_t subFormat, uint16_t channels, uint16_t bits, uint8_t guidByte = 0x00)
{
    std::vector<uint8_t> body = Fmt(0xFFFE, channels, bits);
    PutU16(body, 22);    // extension size
    PutU16(body, bits);  // valid bits
    PutU32(body, channels == 2 ? 3 : 4);
    PutU16(body, subFormat);
    const uint8_t tail[14] = {guidByte, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), tail, tail + 14);
    return body;
}

// Ints are cast to uint16_t, so 0x8000 or a negative int is written as its two's complement bytes.
std::vector<uint8_t> Pcm16(std::initializer_list<int> samples)
{
    std::vector<uint8_t> body;
    for (int s : samples)
        PutU16(body, static_cast<uint16_t>(s));
    return body;
}

// Writes the low three bytes of each value little-endian, so 0xFFFFFF reads back as -1 and
// 0x800000 as full-scale negative.
std::vector<uint8_t> Pcm24(std::initializer_list<uint32_t> samples)
{
    std::vector<uint8_t> body;
    for (uint32_t s : samples)
        for (int shift = 0; shift < 24; shift += 8)
            body.push_back(static_cast<uint8_t>((s >> shift) & 0xFF));
    return body;
}

// Stores each float's exact bit pattern, as EncodeWavFloat does.
std::vector<uint8_t> Float32(std::initializer_list<float> samples)
{
    std::vector<uint8_t> body;
    for (float s : samples)
    {
        uint32_t raw;
        std::memcpy(&raw, &s, sizeof(raw));
        PutU32(body, raw);
    }
    return body;
}

// Each id is inserted as-is and must be four characters. An odd body gets a pad byte that its size
// field does not count. The RIFF size, out.size() - 8 unless overridden, is patched into offset 4
// after all chunks are written.
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int64_t declaredRiffSize = -1)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks)
    {
        out.insert(out.end(), chunk.id.begin(), chunk.id.end());
        PutU32(out,
            static_cast<uint32_t>(
                chunk.declaredSize >= 0 ? chunk.declaredSize : static_cast<int64_t>(chunk.body.size())));
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 != 0)
            out.push_back(0);
    }
    const uint32_t riffSize =
        static_cast<uint32_t>(declaredRiffSize >= 0 ? declaredRiffSize : static_cast<int64_t>(out.size() - 8));
    std::vector<uint8_t> size;
    PutU32(size, riffSize);
    std::copy(size.begin(), size.end(), out.begin() + 4);
    return out;
}

// The steady_clock count varies the name between calls; the file itself is not created here.
std::string TempWavPath(const char* stem)
{
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return (std::filesystem::temp_directory_path() / (std::string(stem) + "_" + std::to_string(stamp) + ".wav"))
        .string();
}

// Compares with memcmp rather than ==, because == treats -0.0 and 0.0 as equal and would miss a
// lost sign.
TEST(WavFile, FloatStereoSurvivesAFileRoundTripBitForBit)
{
    StereoAudio audio;
    audio.sampleRate = 44100;
    // Values a 16-bit or clipping writer would change: above full scale, tiny, signed zero.
    audio.left = {0.0f, 1.0f, -1.0f, 3.5f, 1e-30f, -0.0f, 0.123456789f};
    audio.right = {-0.5f, 0.25f, -4.0f, 1e-7f, 0.0f, 0.999999f, -0.333333f};

    const std::string path = TempWavPath("nuvq_wav_roundtrip");
    std::string error;
    ASSERT_TRUE(WriteWav(path, audio, error)) << error;
    StereoAudio read;
    const bool ok = ReadWav(path, read, error);
    // Removed before the assertion, so a failed read does not leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(ok) << error;

    EXPECT_EQ(read.sampleRate, 44100u);
    ASSERT_EQ(read.Frames(), audio.Frames());
    EXPECT_EQ(std::memcmp(read.left.data(), audio.left.data(), audio.left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(read.right.data(), audio.right.data(), audio.right.size() * sizeof(float)), 0);
}

struct DecodeCase
{
    const char* name;
    std::vector<Chunk> chunks;
    uint32_t rate;
    std::vector<float> left;
    std::vector<float> right;
};

// In the 24-bit case, four values make two stereo frames: 0x800000 and 0x400000 go left (-1.0,
// 0.5), and 0x7FFFFF and 0xFFFFFF go right (8388607/8388608, -1/8388608).
TEST(WavFile, DecodesEachSupportedFormatToStereoFloat)
{
    const std::vector<DecodeCase> cases = {
        {"16-bit mono is duplicated", {{"fmt ", Fmt(1, 1, 16, 44100)}, {"data", Pcm16({0, 0x7FFF, 0x8000, 0x4000})}},
            44100, {0.0f, 32767.0f / 32768.0f, -1.0f, 0.5f}, {0.0f, 32767.0f / 32768.0f, -1.0f, 0.5f}},
        {"24-bit stereo keeps sign and full resolution",
            {{"fmt ", Fmt(1, 2, 24, 96000)}, {"data", Pcm24({0x800000, 0x7FFFFF, 0x400000, 0xFFFFFF})}}, 96000,
            {-1.0f, 0.5f}, {8388607.0f / 8388608.0f, -1.0f / 8388608.0f}},
        {"32-bit float mono", {{"fmt ", Fmt(3, 1, 32)}, {"data", Float32({0.25f, -0.75f, 2.0f})}}, 48000,
            {0.25f, -0.75f, 2.0f}, {0.25f, -0.75f, 2.0f}},
        {"extensible 16-bit stereo", {{"fmt ", Extensible(1, 2, 16)}, {"data", Pcm16({0x4000, 0xC000})}}, 48000, {0.5f},
            {-0.5f}},
        {"odd-sized chunks are skipped with their pad byte, data may precede fmt",
            {{"LIST", {1, 2, 3}}, {"data", Float32({0.5f})}, {"junk", {9}}, {"fmt ", Fmt(3, 1, 32)}}, 48000, {0.5f},
            {0.5f}},
        {"empty data chunk", {{"fmt ", Fmt(1, 2, 16)}, {"data", {}}}, 48000, {}, {}},
    };
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoAudio audio;
        std::string error;
        // Riff is given no declared size, so every header here is consistent and only the chunk
        // contents differ.
        ASSERT_TRUE(ParseWav(Riff(c.chunks), audio, error)) << error;
        EXPECT_EQ(audio.sampleRate, c.rate);
        EXPECT_EQ(audio.left, c.left);
        EXPECT_EQ(audio.right, c.right);
    }
}

// Prefixes shorter than 12 bytes fail the header check. Every longer prefix fails because its RIFF
// size still names the full length.
TEST(WavFile, RejectsEveryTruncationOfAValidFile)
{
    const std::vector<uint8_t> full =
        Riff({{"LIST", {1, 2, 3}}, {"fmt ", Fmt(1, 2, 24)}, {"data", Pcm24({1, 2, 3, 4, 5, 6})}});
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(ParseWav(full, audio, error)) << error;
    for (size_t length = 0; length < full.size(); ++length)
    {
        // An exact-size copy, so a read past the end is a read past the allocation.
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        // Cleared so that the non-empty check proves this call set the message.
        error.clear();
        EXPECT_FALSE(ParseWav(prefix, audio, error)) << "length " << length;
        EXPECT_FALSE(error.empty()) << "length " << length;
    }
}

struct RefusalCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* messagePart;
};

// notWave[8] replaces the W of "WAVE". A declared RIFF size of 2 gives riffEnd 10, below 12. "No
// channels" forces blockAlign 2 so the channel check is what fails, and "extensible too short"
// passes a plain 16-byte body tagged 0xFFFE.
TEST(WavFile, RefusesMalformedAndHostileFilesWithAReason)
{
    const std::vector<uint8_t> data = Pcm16({1, 2});
    std::vector<uint8_t> notWave = Riff({{"fmt ", Fmt(1, 1, 16)}, {"data", data}});
    notWave[8] = 'A';
    const std::vector<RefusalCase> cases = {
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE"},
        {"RIFF without WAVE", notWave, "not a RIFF/WAVE"},
        {"RIFF size beyond the file", Riff({{"fmt ", Fmt(1, 1, 16)}, {"data", data}}, 0xFFFFFFFF), "truncated"},
        {"RIFF size below the WAVE tag", Riff({{"fmt ", Fmt(1, 1, 16)}, {"data", data}}, 2), "too small"},
        {"data size beyond the file", Riff({{"fmt ", Fmt(1, 1, 16)}, {"data", data, 0xFFFFFFFF}}), "announces"},
        {"fmt size beyond the file", Riff({{"fmt ", Fmt(1, 1, 16), 0xFFFFFFF0}, {"data", data}}), "announces"},
        {"fmt too short", Riff({{"fmt ", std::vector<uint8_t>(14, 1)}, {"data", data}}), "at least 16"},
        {"no fmt", Riff({{"data", data}}), "no fmt"},
        {"no data", Riff({{"fmt ", Fmt(1, 1, 16)}}), "no data"},
        {"two fmt chunks", Riff({{"fmt ", Fmt(1, 1, 16)}, {"fmt ", Fmt(1, 1, 16)}, {"data", data}}), "more than one"},
        {"two data chunks", Riff({{"fmt ", Fmt(1, 1, 16)}, {"data", data}, {"data", data}}), "more than one"},
        {"compressed format", Riff({{"fmt ", Fmt(2, 1, 16)}, {"data", data}}), "format tag"},
        {"no channels", Riff({{"fmt ", Fmt(1, 0, 16, 48000, 2)}, {"data", data}}), "channels"},
        {"three channels", Riff({{"fmt ", Fmt(1, 3, 16)}, {"data", Pcm16({1, 2, 3})}}), "channels"},
        {"8-bit PCM", Riff({{"fmt ", Fmt(1, 1, 8)}, {"data", data}}), "bits"},
        {"32-bit PCM", Riff({{"fmt ", Fmt(1, 1, 32)}, {"data", data}}), "bits"},
        {"64-bit float", Riff({{"fmt ", Fmt(3, 1, 64)}, {"data", std::vector<uint8_t>(8, 0)}}), "bits"},
        {"zero sample rate", Riff({{"fmt ", Fmt(1, 1, 16, 0)}, {"data", data}}), "sample rate"},
        {"block align disagrees", Riff({{"fmt ", Fmt(1, 2, 16, 48000, 2)}, {"data", data}}), "block align"},
        {"partial frame", Riff({{"fmt ", Fmt(1, 2, 16)}, {"data", Pcm16({1, 2, 3})}}), "whole number"},
        {"extensible too short", Riff({{"fmt ", Fmt(0xFFFE, 1, 16)}, {"data", data}}), "40"},
        {"extensible unknown sub-format", Riff({{"fmt ", Extensible(1, 1, 16, 0x42)}, {"data", data}}), "sub-format"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoAudio audio;
        // A sentinel sample: any refused parse must leave it in place.
        audio.left = {7.0f};
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, audio, error));
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
        EXPECT_EQ(audio.left, std::vector<float>{7.0f}) << "a refused file must leave the output alone";
    }
}

// TempWavPath never creates the file, so the open fails.
TEST(WavFile, ReportsAFileThatCannotBeOpened)
{
    StereoAudio audio;
    std::string error;
    EXPECT_FALSE(ReadWav(TempWavPath("nuvq_wav_missing"), audio, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}
}  // namespace
