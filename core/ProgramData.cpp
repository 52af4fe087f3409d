/*
 * Builds the default global block and the template program from which a new instance starts.
 */
#include "core/ProgramData.h"

#include <cstring>

GlobalParamBlock DefaultGlobalParamBlock()
{
    GlobalParamBlock block;
    // Zeroing the whole block keeps the reserved and zero-filled fields zero in the stored memory
    // image.
    std::memset(&block, 0, sizeof block);
    block.magic = kGlobalMagic;
    // length counts the bytes after magic and length: 1024 - 8 = 1016.
    block.length = static_cast<int32_t>(sizeof block) - 8;
    block.version = kProgramVersion;
    // CC 1 and 2 unipolar, CC 16 and 17 bipolar.
    const uint8_t cc[kNumCCSources] = {0x01, 0x02, 0x90, 0x91};
    std::memcpy(block.ccAssign, cc, sizeof cc);
    // The first three receive switches are on and the fourth is off.
    const uint8_t receive[4] = {1, 1, 1, 0};
    std::memcpy(block.receive, receive, sizeof receive);
    return block;
}

ProgramRecord ProgramTemplate()
{
    ProgramRecord program;
    // Zeroing the record sets every parameter to 0 and NUL-fills the 32-byte name after "Init
    // Program".
    std::memset(&program, 0, sizeof program);
    std::strcpy(program.name, "Init Program");
    program.effectCode = FourCC('n', 'o', 'f', 'x');
    program.version = kProgramVersion;
    return program;
}
