// The loaders of COrvBmp: PNG (resource, memory, file) through libpng, and uncompressed DIB
// resources.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/COrvFile.h"
#include "base/OrvModule.h"
#include "base/OrvTrace.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/OrvBmpDecode.h"

namespace
{

// A PNG stream starts with these 8 signature bytes; LoadPNG compares them before decoding.
constexpr size_t kPngSignatureSize = 8;

// Counts the blocks libpng holds right now, across all decodes of the process; it is atomic so
// that counts from different threads are not lost.
std::atomic<long> g_pngLiveBlocks{0};

// libpng allocates through these, so that every block of a decode is counted and a leak on an
// error path shows.
png_voidp PngMalloc(png_structp, png_alloc_size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr)
        g_pngLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void PngFree(png_structp, png_voidp block)
{
    // libpng may pass null here; such a block was never counted, so it must not be uncounted.
    if (block == nullptr)
        return;
    g_pngLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

// Everything a decode owns, in plain memory outside the frame that calls setjmp: after libpng's
// longjmp the owner still sees what was allocated, and no object with a destructor is skipped.
struct PngDecodeState
{
    const uint8_t* data;
    size_t size;
    // The bytes already handed to libpng; this never exceeds size.
    size_t offset;
    png_structp png;
    png_infop info;
    png_bytepp rows;
    COrvBmp* bmp;
    // Set once bmp is locked, so the owner unlocks it even after a longjmp.
    bool locked;
};

void OnPngError(png_structp png, png_const_charp message)
{
    OrvTrace("COrvBmp::LoadPNGFromMemory() - %s", message);
    // Never returns: control goes back to the setjmp in RunPngDecode.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) { OrvTrace("COrvBmp::LoadPNGFromMemory() - %s", message); }

// The stream's end is the end of the data: a truncated or lying stream meets a libpng error
// here instead of reading what lies behind it.
void ReadPngData(png_structp png, png_bytep out, size_t count)
{
    PngDecodeState* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    // Because offset never exceeds size, the subtraction cannot wrap. Asking for more than remains
    // raises an error instead of reading past data + size.
    if (count > state->size - state->offset)
        png_error(png, "The PNG data ends early.");
    std::memcpy(out, state->data + state->offset, count);
    state->offset += count;
}

// Runs libpng on a state whose structures exist. Every libpng error lands back here through
// longjmp and answers false; the caller releases what the state holds either way. No local
// variable changes after setjmp, so none can be clobbered.
bool RunPngDecode(PngDecodeState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, state, ReadPngData);
    // With these limits, libpng rejects a header with either side above 16384 inside
    // png_read_info.
    png_set_user_limits(png, COrvBmp::kMaxImageSide, COrvBmp::kMaxImageSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    // The product is taken in 64 bits. For example, 16384 x 16384 passes the side limit but is 256
    // M pixels, which is over the 16 M bound.
    if (static_cast<int64_t>(width) * height > COrvBmp::kMaxImagePixels)
        png_error(png, "The image is too large.");

    // Every image becomes 8-bit B, G, R, A, alpha 255 where it has none.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    // Palette entries become RGB and, together with the tRNS test above, transparency chunks
    // become a real alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    // 16-bit samples are cut to 8 bits.
    if (bitDepth > 8)
        png_set_strip_16(png);
    // Grey with alpha needs its grey spread too, or its rows would hold two bytes a pixel.
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    // Images without alpha get a 0xFF byte after each pixel, which is the opaque alpha.
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Swaps R and B so the bytes land as B, G, R, A, the bitmap's order.
    png_set_bgr(png);
    // png_read_image then merges the interlace passes, so every row ends up whole.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // A colour type that still gives anything other than 4 bytes a pixel after the transforms is
    // refused here, before any pixel is written.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "The image does not convert to 32 bits a pixel.");

    // Create releases the bitmap first. A failure is raised as a libpng error, so the same cleanup
    // path in DecodePng runs.
    if (!state->bmp->Create(static_cast<int>(width), static_cast<int>(height)))
        png_error(png, "Failed to create the bitmap.");
    uint8_t* first = state->bmp->Lock();
    if (first == nullptr)
        png_error(png, "Failed to lock the bitmap.");
    // Set before the row table is allocated, so DecodePng unlocks even when png_malloc fails.
    state->locked = true;
    const ptrdiff_t stride = state->bmp->GetStride();
    // The table goes through png_malloc and so is counted by PngMalloc; a failed allocation errors
    // out through OnPngError.
    state->rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * height));
    for (png_uint_32 row = 0; row < height; ++row)
        state->rows[row] = first + static_cast<ptrdiff_t>(row) * stride;
    png_read_image(png, state->rows);
    return true;
}

// These are little-endian reads, the byte order in which DIB headers store their fields.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

// A resource of the plug-in module: its data and size, or false.
bool FindModuleResource(const char* name, const char* type, const uint8_t*& data, size_t& size)
{
    HMODULE module = OrvGetModuleHandle();
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr)
        return false;
    // The size comes from the resource table. The data stays mapped with the module, so the caller
    // frees nothing.
    const DWORD bytes = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* locked = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (locked == nullptr)
        return false;
    data = static_cast<const uint8_t*>(locked);
    size = bytes;
    return true;
}

}  // namespace

// Blocks still held by libpng; once every decode has finished, a non-zero value means a block was
// not freed.
long OrvPngLiveBlocks() { return g_pngLiveBlocks.load(std::memory_order_relaxed); }

bool OrvParseDib(const uint8_t* dib, size_t size, OrvDibLayout& layout)
{
    if (dib == nullptr || size < sizeof(BITMAPINFOHEADER))
        return false;
    // The offsets are those of BITMAPINFOHEADER: biSize, biWidth, biHeight, biBitCount,
    // biCompression and biClrUsed.
    const uint32_t headerSize = ReadU32(dib);
    const int32_t width = static_cast<int32_t>(ReadU32(dib + 4));
    // Bottom-up rows only: a negative height would be a top-down DIB.
    const int32_t height = static_cast<int32_t>(ReadU32(dib + 8));
    const uint16_t bitCount = ReadU16(dib + 14);
    const uint32_t compression = ReadU32(dib + 16);
    const uint32_t coloursUsed = ReadU32(dib + 32);
    // The header's size must lie between the info and V5 header sizes and fit in the data; the
    // colour table starts right after it.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > sizeof(BITMAPV5HEADER) || headerSize > size)
        return false;
    if (width < 1 || width > COrvBmp::kMaxImageSide || height < 1 || height > COrvBmp::kMaxImageSide)
        return false;
    // Only BI_RGB is accepted, so bit-field masks and run-length data are refused.
    if (compression != BI_RGB)
        return false;
    size_t entries = 0;
    if (bitCount == 8)
    {
        if (coloursUsed > 256)
            return false;
        // An 8-bit DIB with biClrUsed 0 has the full 256-entry table.
        entries = coloursUsed == 0 ? 256 : coloursUsed;
    }
    else if ((bitCount != 24 && bitCount != 32) || coloursUsed != 0)
    {
        // 24- and 32-bit DIBs carry no colour table here, so a non-zero colour count is refused.
        return false;
    }
    // Rows are padded to 4 bytes. For example, 3 pixels at 24 bits need 9 bytes and take (72 + 31)
    // / 32 * 4 = 12.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t pixelOffset = headerSize + entries * 4;
    // Worked in 64 bits, the end of the last row cannot wrap, and the data must reach it.
    if (pixelOffset + rowBytes * static_cast<uint64_t>(height) > size)
        return false;
    layout.width = width;
    layout.height = height;
    layout.bitCount = bitCount;
    layout.tableOffset = headerSize;
    layout.tableEntries = entries;
    layout.pixelOffset = static_cast<size_t>(pixelOffset);
    layout.rowBytes = static_cast<size_t>(rowBytes);
    return true;
}

void OrvConvertDib(const uint8_t* dib, const OrvDibLayout& layout, uint8_t* dest, ptrdiff_t destStride)
{
    const uint8_t* table = dib + layout.tableOffset;
    for (int y = 0; y < layout.height; ++y)
    {
        // DIB rows are stored bottom-up, so destination row 0 reads the last stored row.
        const uint8_t* src = dib + layout.pixelOffset + (layout.height - 1 - y) * layout.rowBytes;
        uint8_t* out = dest + y * destStride;
        for (int x = 0; x < layout.width; ++x, out += 4)
        {
            switch (layout.bitCount)
            {
            case 8:
            {
                // An index past the table reads its last entry: with 16 entries, index 200 takes
                // entry 15. Entries are B, G, R, reserved, so three bytes give the colour.
                const size_t index = std::min<size_t>(src[x], layout.tableEntries - 1);
                std::memcpy(out, table + index * 4, 3);
                out[3] = 0xFF;
                break;
            }
            case 24:
                std::memcpy(out, src + x * 3, 3);
                out[3] = 0xFF;
                break;
            // At 32 bits, the fourth byte is copied as alpha.
            default:
                std::memcpy(out, src + x * 4, 4);
                break;
            }
        }
    }
}

bool COrvBmp::ConvertDib(const uint8_t* dib, size_t size)
{
    OrvDibLayout layout;
    // Create releases anything earlier, and LoadBMP releases again on any failure here.
    if (!OrvParseDib(dib, size, layout) || !Create(layout.width, layout.height))
        return false;
    uint8_t* first = Lock();
    if (first == nullptr)
        return false;
    OrvConvertDib(dib, layout, first, GetStride());
    Unlock();
    return true;
}

bool COrvBmp::LoadBMP(const char* resourceName)
{
    Release();
    const uint8_t* data = nullptr;
    size_t size = 0;
    // MAKEINTRESOURCEA(2) is RT_BITMAP. Such a resource holds the DIB without a file header,
    // starting with its BITMAPINFOHEADER.
    if (!FindModuleResource(resourceName, MAKEINTRESOURCEA(2), data, size) || !ConvertDib(data, size))
    {
        Release();
        return false;
    }
    return true;
}

bool COrvBmp::LoadPNG(const char* resourceName)
{
    Release();
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(resourceName, "PNG", data, size))
    {
        OrvTrace("COrvBmp::LoadPNG() - %s", "Failed to find, load or lock the resource.");
        return false;
    }
    // The signature test refuses a non-PNG resource before libpng is started.
    if (size < kPngSignatureSize || png_sig_cmp(data, 0, kPngSignatureSize) != 0)
    {
        OrvTrace("COrvBmp::LoadPNG() - %s", "The resource is not a PNG image.");
        return false;
    }
    return LoadPNGFromMemory(data, size);
}

bool COrvBmp::LoadPNGFromMemory(const void* data, size_t size)
{
    Release();
    // size is not checked here; an empty or short stream fails inside libpng through ReadPngData.
    if (data == nullptr)
    {
        OrvTrace("COrvBmp::LoadPNGFromMemory() - %s", "No data.");
        return false;
    }
    return DecodePng(static_cast<const uint8_t*>(data), size);
}

bool COrvBmp::DecodePng(const uint8_t* data, size_t size)
{
    // The state starts owning nothing, so the cleanup below can test each member.
    PngDecodeState state{data, size, 0, nullptr, nullptr, nullptr, this, false};
    // The custom allocators route every libpng block through PngMalloc and PngFree.
    state.png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning, nullptr, PngMalloc, PngFree);
    if (state.png != nullptr)
        state.info = png_create_info_struct(state.png);
    bool decoded = false;
    // info is created only when png exists, so this one test covers both failures.
    if (state.info == nullptr)
        OrvTrace("COrvBmp::LoadPNGFromMemory() - %s", "Failed to create the PNG structures.");
    else
        decoded = RunPngDecode(&state);

    // Unlock comes first, so the GDI+ lock is released whether decoding finished or stopped
    // midway. The rows go through png_free while png still exists.
    if (state.locked)
        Unlock();
    if (state.rows != nullptr)
        png_free(state.png, state.rows);
    // Null addresses tell libpng which structures to leave alone.
    png_destroy_read_struct(
        state.png != nullptr ? &state.png : nullptr, state.info != nullptr ? &state.info : nullptr, nullptr);
    // A failed decode leaves no partly written bitmap behind.
    if (!decoded)
        Release();
    return decoded;
}

bool COrvBmp::LoadPNGFromFile(const char* path, void* buffer, size_t bufferSize)
{
    Release();
    uint64_t fileSize = 0;
    if (path == nullptr || !OrvGetFileSize(path, fileSize))
    {
        OrvTrace("COrvBmp::LoadPNGFromFile() - %s", "The file does not exist or is a directory.");
        return false;
    }
    if (fileSize > kMaxPngFileSize)
    {
        OrvTrace("COrvBmp::LoadPNGFromFile() - %s", "The file is too large.");
        return false;
    }
    const size_t size = static_cast<size_t>(fileSize);
    // Owns the heap buffer only when the caller's buffer is missing or too small; the buffer is
    // freed on every return.
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(nullptr, &std::free);
    if (buffer == nullptr || bufferSize < size)
    {
        // One byte at least, so that an empty file still gets a buffer and fails as a PNG.
        owned.reset(static_cast<uint8_t*>(std::malloc(std::max<size_t>(size, 1))));
        if (!owned)
        {
            OrvTrace("COrvBmp::LoadPNGFromFile() - %s", "Failed to allocate the buffer.");
            return false;
        }
        buffer = owned.get();
    }
    COrvFile file;
    if (!file.Open(path, kFileModeReadBinary))
    {
        OrvTrace("COrvBmp::LoadPNGFromFile() - %s", "Failed to open the file.");
        return false;
    }
    // Reading fewer bytes than the size taken above is refused.
    const size_t read = file.Read(buffer, size);
    file.Close();
    if (read != size)
    {
        OrvTrace("COrvBmp::LoadPNGFromFile() - %s", "Failed to read the whole file.");
        return false;
    }
    return LoadPNGFromMemory(buffer, size);
}
