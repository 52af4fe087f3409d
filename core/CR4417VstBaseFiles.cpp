// Program and bank files (fxp/fxb with opaque chunks), the names the save dialogs propose and
// the default bank in the application-data folder.

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "core/CR4417VstBase.h"
#include "core/FxFile.h"
#include "core/ProgramData.h"
#include "base/COrvFile.h"
#include "base/OrvOsServices.h"
#include "base/OrvWideText.h"

namespace
{
constexpr VstInt32 kFxId = FourCC('Q', 'Z', 'F', 'V');
// Files of an earlier identifier of the product still load.
constexpr VstInt32 kFxIdLegacy = FourCC('Q', 'Z', 'F', 'X');
constexpr size_t kLastFileNameSize = kOrvMaxPathBytes;
constexpr size_t kDefaultBankPathSize = 1024;

// Copies at most size - 1 characters of text and terminates.
void CopyBounded(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n > 0)
        std::memcpy(out, text, n);
    out[n] = '\0';
}
}  // namespace

VstInt32 CR4417VstBase::GetFxId() { return kFxId; }

bool CR4417VstBase::IsValidFxId(VstInt32 fxId) { return fxId == kFxId || fxId == kFxIdLegacy; }

bool CR4417VstBase::WriteFxData(COrvFile& file, bool isPreset)
{
    if (!file.IsOpen())
        return false;
    std::unique_ptr<uint8_t[]> chunk;
    VstInt32 chunkSize = 0;
    char name[kTextBufferSize] = {};
    {
        // The chunk buffer belongs to the plug-in and the next getChunk of the same kind, from
        // any thread, overwrites it: it is copied before the lock is let go.
        CInstanceLock lock(m_pMutex);
        void* data = nullptr;
        chunkSize = getChunk(&data, isPreset);
        if (chunkSize <= 0 || !data)
            return false;
        chunk.reset(new (std::nothrow) uint8_t[static_cast<size_t>(chunkSize)]);
        if (!chunk)
            return false;
        std::memcpy(chunk.get(), data, static_cast<size_t>(chunkSize));
        if (isPreset)
            getProgramName(name);
    }

    uint8_t header[kFxBankHeaderSize];
    const size_t headerSize = FxHeaderSize(isPreset);
    FxBuildHeader(header, isPreset, GetFxId(), isPreset ? GetNumParams() : GetNumPrograms(), name, chunkSize);
    return file.Write(header, headerSize) == headerSize &&
        file.Write(chunk.get(), static_cast<size_t>(chunkSize)) == static_cast<size_t>(chunkSize);
}

bool CR4417VstBase::ReadFxData(COrvFile& file, bool isPreset, bool verifyOnly)
{
    uint8_t header[kFxBankHeaderSize];
    const size_t headerSize = FxHeaderSize(isPreset);
    if (file.Read(header, headerSize) != headerSize)
        return false;
    int32_t fxId = 0;
    int32_t chunkSize = 0;
    if (!FxParseHeader(header, isPreset, fxId, chunkSize) || !IsValidFxId(fxId) || chunkSize <= 0)
        return false;

    // The chunk size is the file's claim: its last byte must really be there before anything is
    // allocated. Then the read position goes back to the chunk's start.
    uint8_t last;
    if (!file.Seek(chunkSize - 1, 0) || file.Read(&last, 1) != 1 || !file.Seek(-chunkSize, 0))
        return false;

    // SetChunk ignores bytes beyond the layout, so no more than the layout is ever held.
    const size_t layoutSize = isPreset ? sizeof(ProgramRecord) : sizeof(BankChunk);
    const size_t keep = static_cast<size_t>(chunkSize) < layoutSize ? static_cast<size_t>(chunkSize) : layoutSize;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[keep]);
    if (!chunk || file.Read(chunk.get(), keep) != keep)
        return false;
    if (verifyOnly)
        return true;
    return SetChunk(chunk.get(), static_cast<VstInt32>(keep), isPreset) != 0;
}

bool CR4417VstBase::SaveFxFile(const char* path, bool isPreset, bool remember)
{
    // The file is written beside its place and put there only when complete, so a failed save
    // (a full disk, a lost device) never destroys the file it was to replace.
    char temporary[kLastFileNameSize + 8];
    if (!path || std::snprintf(temporary, sizeof temporary, "%s.tmp~", path) >= static_cast<int>(sizeof temporary))
        return false;
    COrvFile file;
    if (!file.Open(temporary, kFileModeWriteBinary))
        return false;
    const bool written = WriteFxData(file, isPreset);
    // Closing flushes the stream: a failure there lost data as surely as a short write.
    const bool closed = file.Close();
    if (written && closed && OrvReplaceFile(temporary, path))
    {
        // Only a file that is really there becomes the name the next save proposes.
        if (remember)
            SetLastFileName(path, isPreset);
        return true;
    }
    OrvDeleteFile(temporary);
    return false;
}

void CR4417VstBase::SetLastFileName(const char* path, bool isPreset)
{
    if (!path)
        return;
    // The editor's dialogs call these on the UI thread: the names, like the edit buffer's name
    // that a MIDI program change replaces, are read and written under the instance mutex.
    CInstanceLock lock(m_pMutex);
    CopyBounded(isPreset ? m_szLastProgramFile : m_szLastBankFile, kLastFileNameSize, path);
}

void CR4417VstBase::GetDefaultFileName(char* text, VstInt32 maxLen, bool isPreset)
{
    if (!text || maxLen <= 0)
        return;
    CInstanceLock lock(m_pMutex);
    if (!isPreset)
    {
        OrvCopyBoundedUtf8(text, static_cast<size_t>(maxLen), m_szLastBankFile);
        return;
    }
    char product[kVstMaxEffectNameLen] = {};
    GetProductName(product, sizeof product);
    char program[kTextBufferSize] = {};
    GetProgramName(program, kVstMaxProgNameLen, true);
    char name[kVstMaxEffectNameLen + 1 + kTextBufferSize];
    std::snprintf(name, sizeof name, "%s_%s", product, program);
    // Characters no proposed name holds: every one Windows refuses in a file name, control
    // characters included, and the apostrophe and semicolon.
    for (char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\"'*/:;<>?\\|", *c))
            *c = '_';
    // The dialogs take UTF-8 and propose nothing for a name that is not: a host's name in
    // another encoding, or one cut inside a character by the 16 characters hosts see.
    OrvMakeUtf8(name);
    OrvCopyBoundedUtf8(text, static_cast<size_t>(maxLen), name);
}

bool CR4417VstBase::GetDataFolder(char* text, VstInt32 maxLen, bool perUser)
{
    if (!text || maxLen <= 0)
        return false;
    char vendor[kVstMaxVendorStrLen] = {};
    getVendorString(vendor);
    char product[kVstMaxEffectNameLen] = {};
    GetProductName(product, sizeof product);
    if (!OrvGetAppDataPath(text, static_cast<size_t>(maxLen), vendor, product, perUser))
    {
        text[0] = '\0';
        return false;
    }
    return true;
}

bool CR4417VstBase::GetDefaultBankPath(char* text, VstInt32 maxLen, bool perUser)
{
    if (!GetDataFolder(text, maxLen, perUser))
        return false;
    const char* fileName = GetDefaultBankFileName();
    const size_t length = std::strlen(text);
    const bool separator = length > 0 && text[length - 1] != '\\';
    if (length + (separator ? 1 : 0) + std::strlen(fileName) >= static_cast<size_t>(maxLen))
    {
        text[0] = '\0';
        return false;
    }
    if (separator)
        std::strcat(text, "\\");
    std::strcat(text, fileName);
    return true;
}

bool CR4417VstBase::LoadDefaultBank()
{
    for (const bool perUser : {true, false})
    {
        char path[kDefaultBankPathSize];
        if (!GetDefaultBankPath(path, sizeof path, perUser))
            continue;
        COrvFile file;
        if (!file.Open(path, kFileModeReadBinary))
            continue;
        const bool loaded = ReadFxData(file, false, false);
        file.Close();
        if (loaded)
            return true;
    }
    return false;
}

bool CR4417VstBase::SaveDefaultBank()
{
    // Nothing is created or written unless the folder was found and fits.
    char folder[kLastFileNameSize];
    char path[kDefaultBankPathSize];
    if (!GetDataFolder(folder, sizeof folder, true) || !GetDefaultBankPath(path, sizeof path, true))
        return false;
    OrvCreateDirectories(folder);
    return SaveFxFile(path, false, false);
}
