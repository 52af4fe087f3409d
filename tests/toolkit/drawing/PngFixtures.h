#pragma once
// PNG streams for the loader tests, written by libpng's own writer, and the chunk surgery the
// mutation tests need.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

// One sample a channel, in libpng's channel order (grey; grey, alpha; R, G, B; R, G, B, A;
// or a palette index), at most 16 bits each.
struct PngSamples
{
    uint16_t v[4];
};

struct PngSpec
{
    int width;
    int height;
    int bitDepth;
    int colourType;
    bool interlaced;
    PngSamples (*pixel)(int x, int y);
    const png_color* palette = nullptr;
    int paletteSize = 0;
    const png_byte* transAlpha = nullptr;  // palette alpha, for a tRNS chunk
    int transCount = 0;
    const png_color_16* transColour = nullptr;  // grey or RGB tRNS
};

inline int PngChannels(int colourType)
{
    switch (colourType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

inline void AppendPngBytes(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The stream of spec; samples are packed as the bit depth asks (below 8 bits most significant
// first, 16 bits big-endian).
inline std::vector<uint8_t> EncodePng(const PngSpec& spec)
{
    const int channels = PngChannels(spec.colourType);
    const size_t rowBytes = (static_cast<size_t>(spec.width) * channels * spec.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(spec.height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < spec.height; ++y)
    {
        size_t bit = 0;
        for (int x = 0; x < spec.width; ++x)
        {
            const PngSamples s = spec.pixel(x, y);
            for (int c = 0; c < channels; ++c, bit += spec.bitDepth)
            {
                png_byte* at = &rows[y][bit / 8];
                if (spec.bitDepth == 16)
                {
                    at[0] = static_cast<png_byte>(s.v[c] >> 8);
                    at[1] = static_cast<png_byte>(s.v[c]);
                }
                else
                {
                    const int shift = 8 - spec.bitDepth - static_cast<int>(bit % 8);
                    *at = static_cast<png_byte>(*at | (s.v[c] << shift));
                }
            }
        }
    }
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back(row.data());

    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
        spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (spec.palette != nullptr)
        png_set_PLTE(png, info, spec.palette, spec.paletteSize);
    if (spec.transAlpha != nullptr || spec.transColour != nullptr)
        png_set_tRNS(png, info, spec.transAlpha, spec.transCount, spec.transColour);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void WriteBigEndian32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Offsets of the chunks of a well-formed stream (each at its length field).
inline std::vector<size_t> PngChunkOffsets(const std::vector<uint8_t>& png)
{
    std::vector<size_t> offsets;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + ReadBigEndian32(&png[at]))
        offsets.push_back(at);
    return offsets;
}

// Makes the chunk at offset carry a correct CRC again, so that a change inside it reaches the
// decoder instead of the CRC check.
inline void FixPngChunkCrc(std::vector<uint8_t>& png, size_t offset)
{
    const uint32_t length = ReadBigEndian32(&png[offset]);
    if (offset + 12 + uint64_t(length) > png.size())
        return;
    const uint32_t crc = uint32_t(crc32(0, &png[offset + 4], length + 4));
    WriteBigEndian32(&png[offset + 8 + length], crc);
}
