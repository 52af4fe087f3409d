#pragma once
// The persisted records: a program, the global settings block and the bank chunk. They are
// stored as their little-endian memory images in chunks, files and the clipboard, so their
// layouts are fixed to the byte.

#include <cstddef>
#include <cstdint>

#include "dsp/EffectParams.h"
#include "vst/VstAbi.h"

constexpr int32_t kNumPrograms = 128;
constexpr int32_t kProgramVersion = 0x01030000;
constexpr int32_t kProgramNameSize = 32;

struct ProgramRecord
{
    char name[kProgramNameSize];  // at most 31 characters and a NUL
    int32_t effectCode;           // four-character code, first character in the high byte
    int32_t version;
    float param[kNumParams];
};

// The five ZMod value parameters; stored programs and chunks carry them as "no modulation" (0.5).
inline constexpr int32_t kZModValueParams[5] = {
    kParamDryWetZModValue, ZModValueParam(0), ZModValueParam(1), ZModValueParam(2), ZModValueParam(3)};

constexpr int32_t kGlobalMagic = FourCC('g', 'l', 'b', 'l');
constexpr uint8_t kCCNone = 0x7F;
constexpr uint8_t kCCBipolar = 0x80;

// The global settings as the editor and the program code address them: 0-3 the controller
// numbers of the CC sources, 4-7 the MIDI receive switches, 8 focus on click.
enum GlobalParam : int32_t
{
    kGlobalFirstCCAssign = 0,
    kGlobalLastCCAssign = 3,
    kGlobalFirstReceive = 4,
    kGlobalLastReceive = 7,
    kGlobalFocusOnClick = 8,
};
static_assert(kGlobalLastCCAssign - kGlobalFirstCCAssign + 1 == kNumCCSources, "one setting per CC source");

struct GlobalParamBlock
{
    int32_t magic;
    int32_t length;  // bytes that follow
    int32_t version;
    int32_t reserved0;
    uint8_t ccAssign[kNumCCSources];  // bits 0-6 controller number (0x7F none), bit 7 bipolar
    uint8_t zero20[12];
    uint8_t receive[4];  // control change, program change, channel pressure, fourth switch
    uint8_t zero36[12];
    uint8_t focusOnClick;
    uint8_t zero49[975];
};

struct BankChunk
{
    GlobalParamBlock global;
    ProgramRecord program[kNumPrograms];
    int32_t currentProgram;
    int32_t modified;
    int32_t reserved[2];
    ProgramRecord editBuffer;
    ProgramRecord savedProgram;
};

static_assert(sizeof(ProgramRecord) == 296, "a program record is 296 bytes");
static_assert(offsetof(ProgramRecord, effectCode) == 32, "program record layout");
static_assert(offsetof(ProgramRecord, param) == 40, "program record layout");
static_assert(sizeof(GlobalParamBlock) == 1024, "the global block is 1024 bytes");
static_assert(offsetof(GlobalParamBlock, ccAssign) == 16, "global block layout");
static_assert(offsetof(GlobalParamBlock, receive) == 32, "global block layout");
static_assert(offsetof(GlobalParamBlock, focusOnClick) == 48, "global block layout");
static_assert(sizeof(BankChunk) == 39520, "the bank chunk is 39,520 bytes");
static_assert(offsetof(BankChunk, currentProgram) == 38912, "bank chunk layout");
static_assert(offsetof(BankChunk, editBuffer) == 38928, "bank chunk layout");
static_assert(offsetof(BankChunk, savedProgram) == 39224, "bank chunk layout");

// The defaults a new plug-in instance starts from.
GlobalParamBlock DefaultGlobalParamBlock();
ProgramRecord ProgramTemplate();
