#pragma once
// Program and bank chunks written byte by byte from the record layouts, independently of the
// plug-in's own record types, so a test compares what the plug-in hands out with what the layout
// says and can build any record, well-formed or hostile.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "dsp/EffectParams.h"
#include "tests/support/EffectTypeValue.h"

namespace nuvq_test
{
using Bytes = std::vector<uint8_t>;

// ProgramRecord: name[32], EffectCode, version, 64 floats; all little-endian.
constexpr size_t kProgramSize = 296;
constexpr size_t kProgramCodeAt = 32;
constexpr size_t kProgramVersionAt = 36;
constexpr size_t kProgramParamsAt = 40;

// BankChunk: GlobalParamBlock, 128 programs, current program, modified, 2 reserved, edit buffer,
// saved copy.
constexpr size_t kBankSize = 39520;
constexpr size_t kBankProgramsAt = 1024;
constexpr size_t kBankCurrentAt = 38912;
constexpr size_t kBankModifiedAt = 38916;
constexpr size_t kBankReservedAt = 38920;
constexpr size_t kBankEditAt = 38928;
constexpr size_t kBankSavedAt = 39224;

// GlobalParamBlock fields.
constexpr size_t kGlobalVersionAt = 8;
constexpr size_t kGlobalCCAt = 16;
constexpr size_t kGlobalReceiveAt = 32;
constexpr size_t kGlobalFocusAt = 48;

constexpr int32_t kCurrentVersion = 0x01030000;
constexpr int kZModValues[5] = {6, 18, 22, 26, 30};

constexpr uint32_t Code(const char (&c)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24) |
        (static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16) |
        (static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(c[3]));
}

// The twenty codes in EffectType order.
constexpr uint32_t kEffectCodes[20] = {Code("nofx"), Code("dc1 "), Code("cp1 "), Code("mlt1"), Code("ml1 "),
    Code("odw1"), Code("eq1 "), Code("ex1 "), Code("tm1 "), Code("dm1 "), Code("fl1 "), Code("ps1 "), Code("vd4e"),
    Code("mtd1"), Code("cd1 "), Code("bd1 "), Code("rvh1"), Code("rvh2"), Code("rvp1"), Code("rvp2")};

inline size_t ProgramAt(int index) { return kBankProgramsAt + kProgramSize * static_cast<size_t>(index); }

inline void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetLE32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

inline void PutFloat(Bytes& b, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    PutLE32(b, at, u);
}

inline float GetFloat(const Bytes& b, size_t at)
{
    const uint32_t u = GetLE32(b, at);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

struct Program
{
    std::string name = "Init Program";  // up to 32 raw bytes; the rest of the field is zero
    uint32_t code = Code("nofx");
    int32_t version = kCurrentVersion;
    float param[64] = {};
};

inline void WriteProgram(Bytes& b, size_t at, const Program& p)
{
    std::memset(&b[at], 0, 32);
    std::memcpy(&b[at], p.name.data(), p.name.size() < 32 ? p.name.size() : 32);
    PutLE32(b, at + kProgramCodeAt, p.code);
    PutLE32(b, at + kProgramVersionAt, static_cast<uint32_t>(p.version));
    for (int i = 0; i < 64; ++i)
        PutFloat(b, at + kProgramParamsAt + 4 * static_cast<size_t>(i), p.param[i]);
}

inline Program ReadProgram(const Bytes& b, size_t at)
{
    Program p;
    p.name.assign(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), 32));
    p.code = GetLE32(b, at + kProgramCodeAt);
    p.version = static_cast<int32_t>(GetLE32(b, at + kProgramVersionAt));
    for (int i = 0; i < 64; ++i)
        p.param[i] = GetFloat(b, at + kProgramParamsAt + 4 * static_cast<size_t>(i));
    return p;
}

inline Bytes ProgramBytes(const Program& p)
{
    Bytes b(kProgramSize, 0);
    WriteProgram(b, 0, p);
    return b;
}

struct Global
{
    int32_t version = kCurrentVersion;
    uint8_t cc[4] = {0x01, 0x02, 0x90, 0x91};
    uint8_t receive[4] = {1, 1, 1, 0};
    uint8_t focus = 0;
};

inline void WriteGlobal(Bytes& b, const Global& g)
{
    std::memset(&b[0], 0, 1024);
    b[0] = 'l';  // 'glbl' as a little-endian word
    b[1] = 'b';
    b[2] = 'l';
    b[3] = 'g';
    PutLE32(b, 4, 1016);
    PutLE32(b, kGlobalVersionAt, static_cast<uint32_t>(g.version));
    std::memcpy(&b[kGlobalCCAt], g.cc, 4);
    std::memcpy(&b[kGlobalReceiveAt], g.receive, 4);
    b[kGlobalFocusAt] = g.focus;
}

struct Bank
{
    Global global;
    Program program[128];
    int32_t current = 0;
    int32_t modified = 0;
    Program edit;
    Program saved;
};

inline Bytes BankBytes(const Bank& bank)
{
    Bytes b(kBankSize, 0);
    WriteGlobal(b, bank.global);
    for (int i = 0; i < 128; ++i)
        WriteProgram(b, ProgramAt(i), bank.program[i]);
    PutLE32(b, kBankCurrentAt, static_cast<uint32_t>(bank.current));
    PutLE32(b, kBankModifiedAt, static_cast<uint32_t>(bank.modified));
    WriteProgram(b, kBankEditAt, bank.edit);
    WriteProgram(b, kBankSavedAt, bank.saved);
    return b;
}

// A program as the plug-in keeps it after loading: current version, ZMod values 0.5, values on
// the grid every effect keeps as they are (switches and the ZMod sources at 0 or 1), FX Type
// naming the effect. `seed` varies the values.
inline Program DistinctProgram(int seed, int effectType = 0)
{
    Program p;
    p.name = "Prog " + std::to_string(seed);
    p.code = kEffectCodes[effectType];
    for (int i = 0; i < 64; ++i)
        p.param[i] = static_cast<float>((i * 7 + seed * 13) % 97) / 96.0f;
    for (int i : {0, 4, 16, 20, 24, 28})
        p.param[i] = static_cast<float>((i + seed) & 1);
    p.param[kParamFxType] = TypeValue(effectType);
    for (int i : kZModValues)
        p.param[i] = 0.5f;
    return p;
}

// A bank of distinct programs of every effect, with an edited edit buffer, in the form the
// plug-in keeps after loading: program `current` is selected and its saved copy stored.
inline Bank SampleBank(int current = 21, int editSeed = 900)
{
    Bank bank;
    for (int i = 0; i < 128; ++i)
        bank.program[i] = DistinctProgram(i, i % 20);
    bank.current = current;
    bank.modified = 1;
    bank.edit = DistinctProgram(editSeed, 0);
    bank.edit.name = "Edited, not stored";
    bank.saved = DistinctProgram(current, 0);
    return bank;
}

// fxb/fxp files built byte by byte: big-endian header words, then the chunk as it is.
inline void PutBE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline Bytes FxFileBytes(
    const Bytes& chunk, bool isPreset, uint32_t fxId = Code("QZFV"), const std::string& programName = std::string())
{
    const size_t header = isPreset ? 60 : 160;
    Bytes b(header, 0);
    std::memcpy(&b[0], "CcnK", 4);
    PutBE32(b, 4, static_cast<uint32_t>(header - 8 + chunk.size()));
    std::memcpy(&b[8], isPreset ? "FPCh" : "FBCh", 4);
    PutBE32(b, 12, 1);
    PutBE32(b, 16, fxId);
    PutBE32(b, 20, 1);
    PutBE32(b, 24, isPreset ? 64 : 128);
    if (isPreset)
        std::memcpy(&b[28], programName.data(), std::min<size_t>(programName.size(), 27));
    PutBE32(b, isPreset ? 56 : 156, static_cast<uint32_t>(chunk.size()));
    b.insert(b.end(), chunk.begin(), chunk.end());
    return b;
}

inline bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline Bytes ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace nuvq_test
