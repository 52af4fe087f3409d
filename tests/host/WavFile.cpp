/*
 * Parses RIFF/WAVE bytes into float stereo, and encodes float stereo back into 32-bit float WAV
 * bytes, with file wrappers around both directions. ParseWav walks the chunk list after the
 * 12-byte header and checks each chunk against the RIFF end. It hands the fmt body to ParseFormat
 * and keeps a pointer to the data body, decoding frames through DecodeSample only after the walk,
 * so fmt and data may come in either order. Every failure goes through Fail, which stores the
 * message and returns false. EncodeWavFloat writes fmt, fact and data chunks in that order, and
 * ReadWav and WriteWav add file I/O on either side.
 */
#include "WavFile.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace
{
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Shared by the parser and the encoder. At this ceiling, the encoder's byte rate of sampleRate * 8
// is 80,000,000, which still fits a uint32_t.
constexpr uint32_t kMaxSampleRate = 10000000;
// Large enough for any test signal, small enough that a hostile file cannot exhaust memory
// once 16-bit mono is widened to float stereo.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// The extensible format names its real format in a GUID whose last 14 bytes are fixed.
const uint8_t kExtensibleGuidTail[14] = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian: bytes 0x34, 0x12 give 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before shifting, so p[3] << 24 cannot overflow a signed int when p[3] is
// 0x80 or above.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

// Low byte first, matching ReadU16.
void AppendU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Emits the four bytes least significant first: 0x12345678 becomes 78 56 34 12.
void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

// Copies exactly four characters and no terminator, so tag must have at least four.
void AppendTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Returns false so callers can write "return Fail(...)" in one statement.
bool Fail(std::string& error, const std::string& message)
{
    error = message;
    return false;
}

// Renders a chunk id for error messages: printable ASCII is kept, and any other byte becomes \x
// and two lowercase hex digits, so a byte 0x01 shows as "\x01".
std::string TagText(const uint8_t* tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t c = tag[i];
        if (c >= 0x20 && c < 0x7F)
        {
            text += static_cast<char>(c);
        }
        else
        {
            static const char hex[] = "0123456789abcdef";
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    return text;
}

// The fields of a fmt chunk that decoding needs; for the extensible format, tag ends up holding
// the sub-format.
struct Format
{
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Reads the fixed 16-byte layout (tag at 0, channels at 2, rate at 4, block align at 12, bits at
// 14) and skips the byte rate at offset 8. Extensible bodies also need the sub-format at 24 and
// the 14-byte tail at 26..39, hence 40 bytes.
bool ParseFormat(const uint8_t* body, uint64_t size, Format& format, std::string& error)
{
    if (size < 16)
        return Fail(error, "fmt chunk is " + std::to_string(size) + " bytes, at least 16 are needed");
    format.tag = ReadU16(body);
    format.channels = ReadU16(body + 2);
    format.sampleRate = ReadU32(body + 4);
    format.blockAlign = ReadU16(body + 12);
    format.bits = ReadU16(body + 14);

    if (format.tag == kFormatExtensible)
    {
        if (size < 40)
            return Fail(error, "extensible fmt chunk is " + std::to_string(size) + " bytes, 40 are needed");
        if (std::memcmp(body + 26, kExtensibleGuidTail, sizeof(kExtensibleGuidTail)) != 0)
            return Fail(error, "extensible fmt chunk names an unknown sub-format");
        format.tag = ReadU16(body + 24);
    }

    // All checks below run on the substituted tag, so an extensible body is judged by its
    // sub-format.
    if (format.tag != kFormatPcm && format.tag != kFormatFloat)
        return Fail(error, "format tag " + std::to_string(format.tag) + " is neither PCM (1) nor float (3)");
    if (format.channels != 1 && format.channels != 2)
        return Fail(error, std::to_string(format.channels) + " channels; only mono and stereo are read");
    if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate)
        return Fail(error, "implausible sample rate " + std::to_string(format.sampleRate));
    const bool supported = (format.tag == kFormatPcm && (format.bits == 16 || format.bits == 24)) ||
        (format.tag == kFormatFloat && format.bits == 32);
    if (!supported)
        return Fail(error,
            std::string(format.tag == kFormatPcm ? "PCM" : "float") + " with " + std::to_string(format.bits) +
                " bits is not read (16/24-bit PCM, 32-bit float)");
    // Stereo 24-bit must say 6. This equality lets ParseWav step frames by blockAlign and find the
    // right sample sampleBytes into the frame. It also guarantees blockAlign is at least 2, so the
    // later modulo and division never see zero.
    if (format.blockAlign != format.channels * (format.bits / 8))
        return Fail(error,
            "block align " + std::to_string(format.blockAlign) + " does not match " + std::to_string(format.channels) +
                " channels of " + std::to_string(format.bits) + " bits");
    return true;
}

// Float samples are reinterpreted bit for bit, with no scaling or clamping, so 3.5 or -0.0 come
// through unchanged. 16-bit PCM is divided by 32768, so 0x8000 gives -1.0 and 0x7FFF gives
// 32767/32768.
float DecodeSample(const uint8_t* p, const Format& format)
{
    if (format.tag == kFormatFloat)
    {
        const uint32_t raw = ReadU32(p);
        float value;
        std::memcpy(&value, &raw, sizeof(value));
        return value;
    }
    if (format.bits == 16)
        return static_cast<float>(static_cast<int16_t>(ReadU16(p))) / 32768.0f;
    // 24-bit: assemble in the top of a 32-bit word so the sign comes along.
    const uint32_t raw =
        (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 24);
    // Bytes 00 00 80 give raw 0x80000000, value -2147483648, sample -8388608 and a result of -1.0.
    int32_t value;
    std::memcpy(&value, &raw, sizeof(value));
    const int32_t sample = value / 256;  // exact: the low byte is zero
    return static_cast<float>(sample) / 8388608.0f;
}
}  // namespace

// riffEnd is computed in 64 bits, so a size field of 0xFFFFFFFF cannot wrap. Bytes past riffEnd
// are never looked at, while a riffEnd past the buffer is refused.
bool ParseWav(const uint8_t* bytes, size_t size, StereoAudio& audio, std::string& error)
{
    if (bytes == nullptr || size < 12)
        return Fail(error, "file is " + std::to_string(size) + " bytes, too short for a RIFF/WAVE header");
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    const uint64_t riffEnd = uint64_t{ReadU32(bytes + 4)} + 8;
    // A size field below 4 cannot even cover the "WAVE" tag already read.
    if (riffEnd < 12)
        return Fail(error, "RIFF size is too small to hold the WAVE tag");
    if (riffEnd > size)
        return Fail(error,
            "truncated: the RIFF header announces " + std::to_string(riffEnd) + " bytes, the file has " +
                std::to_string(size));

    Format format;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    // Starts just after "WAVE"; pos never exceeds riffEnd, so riffEnd - pos cannot underflow.
    uint64_t pos = 12;
    while (pos < riffEnd)
    {
        if (riffEnd - pos < 8)
            return Fail(error, "truncated chunk header at offset " + std::to_string(pos));
        const uint8_t* tag = bytes + pos;
        const uint64_t chunkSize = ReadU32(bytes + pos + 4);
        pos += 8;
        // Checked against riffEnd rather than the buffer size; riffEnd <= size was already
        // established.
        if (chunkSize > riffEnd - pos)
            return Fail(error,
                "chunk '" + TagText(tag) + "' at offset " + std::to_string(pos - 8) + " announces " +
                    std::to_string(chunkSize) + " bytes, only " + std::to_string(riffEnd - pos) + " remain");
        const uint8_t* body = bytes + pos;
        // Chunks other than fmt and data, such as LIST or fact, are skipped by the advance below.
        if (std::memcmp(tag, "fmt ", 4) == 0)
        {
            if (haveFormat)
                return Fail(error, "more than one fmt chunk");
            // ParseFormat has already written its own message into error.
            if (!ParseFormat(body, chunkSize, format, error))
                return false;
            haveFormat = true;
        }
        else if (std::memcmp(tag, "data", 4) == 0)
        {
            if (data != nullptr)
                return Fail(error, "more than one data chunk");
            data = body;
            dataSize = chunkSize;
        }
        pos += chunkSize;
        // Chunks are word aligned; a missing pad byte after the last chunk is tolerated.
        if ((chunkSize & 1) != 0 && pos < riffEnd)
            ++pos;
    }

    if (!haveFormat)
        return Fail(error, "no fmt chunk");
    if (data == nullptr)
        return Fail(error, "no data chunk");
    // A stereo 16-bit file (blockAlign 4) with 6 data bytes fails here rather than dropping half a
    // frame.
    if (dataSize % format.blockAlign != 0)
        return Fail(error,
            "data chunk of " + std::to_string(dataSize) + " bytes is not a whole number of " +
                std::to_string(format.blockAlign) + "-byte frames");

    // For mono, each right sample copies the left one, so both channels are equal.
    const size_t frames = static_cast<size_t>(dataSize / format.blockAlign);
    const size_t sampleBytes = format.bits / 8;
    StereoAudio result;
    result.sampleRate = format.sampleRate;
    result.left.resize(frames);
    result.right.resize(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const uint8_t* frame = data + i * format.blockAlign;
        result.left[i] = DecodeSample(frame, format);
        result.right[i] = format.channels == 2 ? DecodeSample(frame + sampleBytes, format) : result.left[i];
    }
    // The caller's audio is replaced only here, so every failure path leaves it as it was.
    audio = std::move(result);
    return true;
}

bool ParseWav(const std::vector<uint8_t>& bytes, StereoAudio& audio, std::string& error)
{
    return ParseWav(bytes.data(), bytes.size(), audio, error);
}

// Opens at the end so tellg gives the length. The size cap is applied before the buffer is
// allocated, the whole file is read, and any parse message is prefixed with the path.
bool ReadWav(const std::string& path, StereoAudio& audio, std::string& error)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return Fail(error, "cannot open '" + path + "'");
    const std::streamoff length = file.tellg();
    if (length < 0)
        return Fail(error, "cannot tell the size of '" + path + "'");
    if (static_cast<uint64_t>(length) > kMaxFileBytes)
        return Fail(error, "'" + path + "' is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    file.seekg(0);
    // An empty file skips the read and reaches ParseWav, which reports it as too short.
    if (!bytes.empty() && !file.read(reinterpret_cast<char*>(bytes.data()), length))
        return Fail(error, "cannot read '" + path + "'");
    if (!ParseWav(bytes, audio, error))
    {
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}

// Writes Frames() frames, the shorter channel's length, so extra samples in the longer channel are
// dropped. For 7 frames, dataBytes is 56 and riffSize is 4 + 26 + 12 + 64 = 106, giving a 114-byte
// file.
bool EncodeWavFloat(const StereoAudio& audio, std::vector<uint8_t>& bytes, std::string& error)
{
    const uint64_t frames = audio.Frames();
    const uint64_t dataBytes = frames * 8;
    const uint64_t fmtBytes = 18;  // with the cbSize field that non-PCM formats carry
    const uint64_t factBytes = 4;  // non-PCM files state their length in frames
    const uint64_t riffSize = 4 + (8 + fmtBytes) + (8 + factBytes) + (8 + dataBytes);
    // Checked in 64 bits before any value is narrowed to the 32-bit header fields.
    if (riffSize > std::numeric_limits<uint32_t>::max())
        return Fail(error, std::to_string(frames) + " frames do not fit a WAV file");
    if (audio.sampleRate == 0 || audio.sampleRate > kMaxSampleRate)
        return Fail(error, "implausible sample rate " + std::to_string(audio.sampleRate));

    std::vector<uint8_t> out;
    // riffSize + 8 is the whole file, header included.
    out.reserve(static_cast<size_t>(riffSize + 8));
    AppendTag(out, "RIFF");
    AppendU32(out, static_cast<uint32_t>(riffSize));
    AppendTag(out, "WAVE");

    AppendTag(out, "fmt ");
    AppendU32(out, static_cast<uint32_t>(fmtBytes));
    // Format 3, 2 channels, rate, byte rate (rate * 8), block align 8, 32 bits and a cbSize of 0.
    AppendU16(out, kFormatFloat);
    AppendU16(out, 2);
    AppendU32(out, audio.sampleRate);
    AppendU32(out, audio.sampleRate * 8);
    AppendU16(out, 8);
    AppendU16(out, 32);
    AppendU16(out, 0);

    AppendTag(out, "fact");
    AppendU32(out, static_cast<uint32_t>(factBytes));
    AppendU32(out, static_cast<uint32_t>(frames));

    AppendTag(out, "data");
    AppendU32(out, static_cast<uint32_t>(dataBytes));
    // Interleaved left then right. Copying the raw bits keeps -0.0, denormals and NaN payloads
    // exactly.
    for (size_t i = 0; i < frames; ++i)
    {
        for (float sample : {audio.left[i], audio.right[i]})
        {
            uint32_t raw;
            std::memcpy(&raw, &sample, sizeof(raw));
            AppendU32(out, raw);
        }
    }
    bytes = std::move(out);
    return true;
}

// Encodes first, so a refused signal never creates or truncates the file. The stream is checked
// after close, so failures while writing or flushing are reported too.
bool WriteWav(const std::string& path, const StereoAudio& audio, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!EncodeWavFloat(audio, bytes, error))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return Fail(error, "cannot create '" + path + "'");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        return Fail(error, "cannot write '" + path + "'");
    return true;
}
