#pragma once
// The fxp and fxb file headers (opaque-chunk form): big-endian words in front of the program or
// bank chunk, which keeps its own little-endian layout.

#include <cstddef>
#include <cstdint>

#include "vst/VstAbi.h"

constexpr int32_t kFxChunkMagic = FourCC('C', 'c', 'n', 'K');
constexpr int32_t kFxProgramMagic = FourCC('F', 'P', 'C', 'h');
constexpr int32_t kFxBankMagic = FourCC('F', 'B', 'C', 'h');
constexpr size_t kFxProgramHeaderSize = 60;
constexpr size_t kFxBankHeaderSize = 160;
constexpr size_t kFxProgramNameSize = 28;

// Field offsets shared by both headers, and the chunk size word of each.
constexpr size_t kFxOffsetChunkMagic = 0;
constexpr size_t kFxOffsetByteSize = 4;
constexpr size_t kFxOffsetFxMagic = 8;
constexpr size_t kFxOffsetVersion = 12;
constexpr size_t kFxOffsetFxId = 16;
constexpr size_t kFxOffsetFxVersion = 20;
constexpr size_t kFxOffsetCount = 24;  // numParams (fxp) or numPrograms (fxb)
constexpr size_t kFxOffsetProgramName = 28;
constexpr size_t kFxOffsetProgramChunkSize = 56;
constexpr size_t kFxOffsetBankChunkSize = 156;

inline size_t FxHeaderSize(bool isPreset) { return isPreset ? kFxProgramHeaderSize : kFxBankHeaderSize; }

int32_t FxReadBE32(const uint8_t* bytes);
void FxWriteBE32(uint8_t* bytes, int32_t value);

// Fills header (FxHeaderSize(isPreset) bytes) for a chunk of chunkSize bytes. programName (fxp
// only, may be null) is cut to the 28-byte field, which is NUL-filled.
void FxBuildHeader(
    uint8_t* header, bool isPreset, int32_t fxId, int32_t count, const char* programName, int32_t chunkSize);

// Checks the two magic words of a header read from a file ('CcnK' and the fxMagic of the kind)
// and hands out its fx identifier and chunk size word, which may be anything: the caller judges
// them. Versions, counts and byteSize are not examined.
bool FxParseHeader(const uint8_t* header, bool isPreset, int32_t& fxId, int32_t& chunkSize);
