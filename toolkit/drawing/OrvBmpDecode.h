#pragma once
// Internals of COrvBmp's loaders, apart so that tests reach them without resources: the DIB
// conversion on plain memory, and the count of the PNG decoder's live allocations.
#include <cstddef>
#include <cstdint>

// Where the parts of a bottom-up BI_RGB DIB lie (BITMAPINFOHEADER, colour table, pixel rows).
struct OrvDibLayout
{
    int width = 0;
    int height = 0;
    int bitCount = 0;        // 8, 24 or 32
    size_t tableOffset = 0;  // the colour table follows the header
    size_t tableEntries = 0;
    size_t pixelOffset = 0;
    size_t rowBytes = 0;  // source bytes a row, padded to 4
};

// Reads and validates the header of the size bytes at dib: a header of 40 to 124 bytes, width and
// height from 1 to COrvBmp::kMaxImageSide, BI_RGB, 8 bits with 1 to 256 colours (0: 256), or 24
// or 32 bits without a colour table; the colour table and every row lie within size. False
// for anything else.
bool OrvParseDib(const uint8_t* dib, size_t size, OrvDibLayout& layout);

// Writes the DIB's pixels top-down as B, G, R, A rows of layout.width pixels, destStride bytes
// apart: 8 bits through the colour table (indexes past its end take its last entry), 24 bits
// with alpha 255, 32 bits unchanged. layout comes from OrvParseDib on the same bytes.
void OrvConvertDib(const uint8_t* dib, const OrvDibLayout& layout, uint8_t* dest, ptrdiff_t destStride);

// Blocks the PNG decoder has allocated and not yet freed, over the whole process: 0 whenever no
// decode is running, whatever the decodes before met.
long OrvPngLiveBlocks();
