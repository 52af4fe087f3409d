/*
 * Reads and writes the big-endian words of fxp and fxb headers and lays out or checks a whole
 * header. FxBuildHeader and FxParseHeader both reach the header's words only through FxWriteBE32
 * and FxReadBE32.
 */
#include "core/FxFile.h"

#include <cstring>

#include "base/OrvOsServices.h"

// Using memcpy lets the word sit at any byte offset in a file buffer without an unaligned read.
int32_t FxReadBE32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    OrvSwapBytes32(value);
    return static_cast<int32_t>(value);
}

void FxWriteBE32(uint8_t* bytes, int32_t value)
{
    uint32_t swapped = static_cast<uint32_t>(value);
    OrvSwapBytes32(swapped);
    std::memcpy(bytes, &swapped, sizeof swapped);
}

void FxBuildHeader(
    uint8_t* header, bool isPreset, int32_t fxId, int32_t count, const char* programName, int32_t chunkSize)
{
    // Zeroing the whole header first leaves every unused field zero and NUL-fills the name field.
    const size_t size = FxHeaderSize(isPreset);
    std::memset(header, 0, size);
    FxWriteBE32(header + kFxOffsetChunkMagic, kFxChunkMagic);
    // byteSize counts the bytes after its own field.
    FxWriteBE32(header + kFxOffsetByteSize, static_cast<int32_t>(size) - 8 + chunkSize);
    FxWriteBE32(header + kFxOffsetFxMagic, isPreset ? kFxProgramMagic : kFxBankMagic);
    FxWriteBE32(header + kFxOffsetVersion, 1);
    FxWriteBE32(header + kFxOffsetFxId, fxId);
    FxWriteBE32(header + kFxOffsetFxVersion, 1);
    FxWriteBE32(header + kFxOffsetCount, count);
    // At most 27 name bytes are copied, so the zeroed field always keeps a terminating NUL.
    if (isPreset && programName)
        std::memcpy(header + kFxOffsetProgramName, programName, strnlen(programName, kFxProgramNameSize - 1));
    FxWriteBE32(header + (isPreset ? kFxOffsetProgramChunkSize : kFxOffsetBankChunkSize), chunkSize);
}

// fxId and chunkSize are written only on success; when the result is false they keep whatever the
// caller had in them.
bool FxParseHeader(const uint8_t* header, bool isPreset, int32_t& fxId, int32_t& chunkSize)
{
    if (FxReadBE32(header + kFxOffsetChunkMagic) != kFxChunkMagic)
        return false;
    if (FxReadBE32(header + kFxOffsetFxMagic) != (isPreset ? kFxProgramMagic : kFxBankMagic))
        return false;
    fxId = FxReadBE32(header + kFxOffsetFxId);
    chunkSize = FxReadBE32(header + (isPreset ? kFxOffsetProgramChunkSize : kFxOffsetBankChunkSize));
    return true;
}
