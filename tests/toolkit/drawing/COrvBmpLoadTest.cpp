/*
 * Tests the bitmap loaders. PNG streams of every colour type and depth are encoded in memory and
 * decoded to B, G, R, A pixels, while resources, files and DIB headers are either loaded or
 * refused. A refusal is told apart by its first trace line, collected through a sink the fixture
 * installs, and each PNG path must leave OrvPngLiveBlocks() at zero. Seeded mutations and long
 * load loops compare busy heap bytes and GDI object counts before and after the loop. DIB parsing
 * and conversion are tested directly on headers built byte by byte, and files go to a per-process
 * temporary directory removed after each test.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/OrvModule.h"
#include "base/OrvTrace.h"
#include "toolkit/drawing/DrawingTestSupport.h"
#include "toolkit/drawing/OrvBmpDecode.h"
#include "toolkit/drawing/PngFixtures.h"

namespace
{

// Filled by CollectTrace while the sink is installed; cleared just before each refused load, so
// index 0 is that refusal's first line.
std::vector<std::string> g_traceLines;
void CollectTrace(const char* line) { g_traceLines.push_back(line); }

// The loaders find their resources in the plug-in module; here that is this program, whose .rc
// carries the resource fixtures. Trace lines are collected so that refusals can be told apart.
class COrvBmpLoadTest : public GdiplusTest
{
protected:
    // Points the module handle at this executable so resource loads find the test resources, and
    // keeps the previous handle for TearDown. It then switches tracing on and routes every line
    // into g_traceLines.
    void SetUp() override
    {
        GdiplusTest::SetUp();
        m_previousModule = OrvGetModuleHandle();
        OrvSetModuleHandle(GetModuleHandleA(nullptr));
        // Set before OrvTraceReadEnvironment so that the read sees the variable.
        _putenv("NUVQ_TRACE=1");
        OrvTraceReadEnvironment();
        OrvTraceSetSink(CollectTrace);
        g_traceLines.clear();
    }

    // Undoes SetUp: the previous module handle comes back, and tracing is off with no sink, so
    // later tests neither load from this program nor collect lines.
    void TearDown() override
    {
        OrvSetModuleHandle(m_previousModule);
        _putenv("NUVQ_TRACE=");
        OrvTraceReadEnvironment();
        OrvTraceSetSink(nullptr);
        g_traceLines.clear();
    }

    // Tracing off where thousands of refusals would only fill the collected lines.
    static void StopTracing()
    {
        // Clearing the variable and re-reading it stops the lines; the sink stays installed until
        // TearDown removes it.
        _putenv("NUVQ_TRACE=");
        OrvTraceReadEnvironment();
    }

private:
    HINSTANCE m_previousModule = nullptr;
};

// Copies the locked bitmap into a flat vector, top row first, skipping each row's stride padding;
// gives an empty vector when Lock fails.
std::vector<uint32_t> Pixels(COrvBmp& bmp)
{
    std::vector<uint32_t> pixels;
    const uint8_t* bits = bmp.Lock();
    if (bits == nullptr)
        return pixels;
    for (int y = 0; y < bmp.GetHeight(); ++y)
    {
        for (int x = 0; x < bmp.GetWidth(); ++x)
        {
            uint32_t value;
            // memcpy reads each pixel at its byte offset from the stride without assuming
            // alignment.
            std::memcpy(&value, bits + y * bmp.GetStride() + x * 4, 4);
            pixels.push_back(value);
        }
    }
    bmp.Unlock();
    return pixels;
}

// Bytes in use over every heap of the process: the C runtime's, GDI+'s and the process heap.
size_t HeapBusyBytes()
{
    HANDLE heaps[256];
    // GetProcessHeaps returns the total heap count, which can exceed the buffer; the clamp keeps
    // the loop inside the 256 handles.
    const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
    size_t total = 0;
    for (DWORD i = 0; i < count; ++i)
    {
        // A heap that cannot be locked is skipped; locking keeps the walk's view steady while it
        // runs.
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
        {
            // Only busy entries are counted, so free blocks and region bookkeeping never add to
            // the total.
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return total;
}

// Growth of the heaps over many cycles that a leak of even one small block a cycle would pass.
constexpr size_t kHeapSlack = 16 * 1024;

// Packs one pixel as the loaders store it: Argb(0x80, 0x40, 0x50, 0x60) is 0x80405060, which lies
// in memory as B, G, R, A.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The four entries every palette case uses; pixel (x, y) takes entry PaletteIndex(x, y).
const png_color kPalette[4] = {{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0x12, 0x34, 0x56}};
// Alpha for palette entries 0 and 1 only: 0 is fully transparent and 1 half. Entries 2 and 3 stay
// opaque, as PaletteWithAlpha expects.
const png_byte kPaletteAlpha[2] = {0x00, 0x80};
// Grey level 0x40 is the transparent one, so in the grey tRNS case only the diagonal x == y, which
// carries 0x40, decodes with alpha 0.
const png_color_16 kTransGrey = {0, 0, 0, 0, 0x40};
// Red 0, green 0, blue 0x77 is transparent. In the RGB tRNS case only pixel (0, 0) has that
// colour.
const png_color_16 kTransRgb = {0, 0x00, 0x00, 0x77, 0};

// Cycles through the four entries: (0, 0) gives 0, (1, 0) gives 1, (0, 1) gives 2, and (3, 1)
// gives 5 mod 4 = 1.
int PaletteIndex(int x, int y) { return (x + 2 * y) % 4; }
uint32_t PaletteColour(int i, uint32_t alpha)
{
    return Argb(alpha, kPalette[i].red, kPalette[i].green, kPalette[i].blue);
}
uint32_t Grey(uint32_t v) { return Argb(0xFF, v, v, v); }
PngSamples PaletteSamples(int x, int y) { return PngSamples{{uint16_t(PaletteIndex(x, y))}}; }
// Grey of Bits bits: every level in turn, scaled to 8 bits by the expansion.
template <int Bits>
PngSamples GreyRamp(int x, int y)
{
    // Level (x + 3y) mod 2^Bits; for 2 bits, pixel (2, 1) gives 5 mod 4 = 1.
    return PngSamples{{uint16_t((x + 3 * y) % (1 << Bits))}};
}
template <int Bits>
uint32_t GreyRampPixel(int x, int y)
{
    // Expansion scales level l by 255 / (2^Bits - 1): level 1 becomes 85 at 2 bits and 17 at 4
    // bits, and the top level always becomes 255.
    return Grey((x + 3 * y) % (1 << Bits) * 255u / ((1u << Bits) - 1));
}
// The palette's colours with kPaletteAlpha on its first entries, as a tRNS chunk gives them.
uint32_t PaletteWithAlpha(int x, int y)
{
    const int i = PaletteIndex(x, y);
    // The colour bytes keep their full values whatever the alpha; they are expected without
    // premultiplying.
    return PaletteColour(i, i < 2 ? kPaletteAlpha[i] : 0xFF);
}

// One PNG to encode, plus the pixel each (x, y) must decode to.
struct DecodeCase
{
    const char* name;
    PngSpec spec;
    uint32_t (*expected)(int x, int y);
};

// Every colour type and depth the skins could use, each to its B, G, R, A pixels.
const DecodeCase kDecodeCases[] = {
    {"palette", {9, 7, 8, PNG_COLOR_TYPE_PALETTE, false, PaletteSamples, kPalette, 4},
        [](int x, int y) { return PaletteColour(PaletteIndex(x, y), 0xFF); }},
    {"palette with tRNS", {9, 7, 8, PNG_COLOR_TYPE_PALETTE, false, PaletteSamples, kPalette, 4, kPaletteAlpha, 2},
        PaletteWithAlpha},
    {"grey 1-bit", {9, 7, 1, PNG_COLOR_TYPE_GRAY, false, GreyRamp<1>}, GreyRampPixel<1>},
    {"grey 2-bit", {9, 7, 2, PNG_COLOR_TYPE_GRAY, false, GreyRamp<2>}, GreyRampPixel<2>},
    {"grey 4-bit", {9, 7, 4, PNG_COLOR_TYPE_GRAY, false, GreyRamp<4>}, GreyRampPixel<4>},
    {"grey 8-bit with tRNS",
        {9, 7, 8, PNG_COLOR_TYPE_GRAY, false,
            [](int x, int y) { return PngSamples{{uint16_t(x == y ? 0x40 : x * 20 + y + 1)}}; }, nullptr, 0, nullptr, 0,
            &kTransGrey},
        [](int x, int y) { return x == y ? Argb(0, 0x40, 0x40, 0x40) : Grey(x * 20 + y + 1); }},
    {"grey 16-bit",
        {9, 7, 16, PNG_COLOR_TYPE_GRAY, false,
            [](int x, int y) { return PngSamples{{uint16_t((x * 25 + y) << 8 | 0x7F)}}; }},
        [](int x, int y) { return Grey(x * 25 + y); }},
    {"grey with alpha",
        {9, 7, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false,
            [](int x, int y) {
                // Grey 25x with alpha 40y: pixel (2, 3) is grey 50 with alpha 120, so it is
                // expected as Argb(120, 50, 50, 50).
                return PngSamples{{uint16_t(x * 25), uint16_t(y * 40)}};
            }},
        [](int x, int y) { return Argb(y * 40, x * 25, x * 25, x * 25); }},
    {"grey with alpha 16-bit",
        {9, 7, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false,
            [](int x, int y) {
                // Reducing 16 to 8 bits keeps the high byte: grey 0xAB7F becomes 0xAB, and the
                // alpha becomes 30x + y, for example 61 at (2, 1).
                return PngSamples{{0xAB7F, uint16_t((x * 30 + y) << 8 | 0x11)}};
            }},
        [](int x, int y) { return Argb(x * 30 + y, 0xAB, 0xAB, 0xAB); }},
    {"RGB",
        {9, 7, 8, PNG_COLOR_TYPE_RGB, false,
            [](int x, int y) {
                // Opaque RGB: red 20x, green 30y, blue 0x77; at (8, 6) that is red 160 and green
                // 180.
                return PngSamples{{uint16_t(x * 20), uint16_t(y * 30), 0x77}};
            }},
        [](int x, int y) { return Argb(0xFF, x * 20, y * 30, 0x77); }},
    {"RGB with tRNS",
        {9, 7, 8, PNG_COLOR_TYPE_RGB, false,
            [](int x, int y) {
                // Same samples as the plain RGB case; only (0, 0) matches kTransRgb, so only it
                // turns transparent.
                return PngSamples{{uint16_t(x * 20), uint16_t(y * 30), 0x77}};
            },
            nullptr, 0, nullptr, 0, &kTransRgb},
        [](int x, int y) { return Argb(x == 0 && y == 0 ? 0 : 0xFF, x * 20, y * 30, 0x77); }},
    {"RGB 16-bit",
        {9, 7, 16, PNG_COLOR_TYPE_RGB, false,
            [](int x, int y) {
                // The low bytes 0x7F and 0x01 are dropped: (x * 0x1100 + 0x7F) >> 8 is x * 0x11,
                // and blue 0xFEDC becomes 0xFE.
                return PngSamples{{uint16_t(x * 0x1100 + 0x7F), uint16_t(y * 0x2200 + 0x01), 0xFEDC}};
            }},
        [](int x, int y) { return Argb(0xFF, x * 0x11, y * 0x22, 0xFE); }},
    {"RGBA",
        {9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA, false,
            [](int x, int y) {
                // Alpha 3xy runs from 0 on the edges up to 144 at (8, 6); the colour channels are
                // expected untouched by it.
                return PngSamples{{uint16_t(x * 20), uint16_t(y * 30), 0x77, uint16_t(x * y * 3)}};
            }},
        [](int x, int y) { return Argb(x * y * 3, x * 20, y * 30, 0x77); }},
    // Thirteen by eleven pixels reach every one of the seven passes, sub-byte rows included.
    {"interlaced RGBA",
        {13, 11, 8, PNG_COLOR_TYPE_RGB_ALPHA, true,
            [](int x, int y) {
                // Alpha 255 - xy stays positive: the largest product, 12 * 10 = 120, gives 135.
                return PngSamples{{uint16_t(x * 19), uint16_t(y * 23), uint16_t((x + y) * 5), uint16_t(255 - x * y)}};
            }},
        [](int x, int y) { return Argb(255 - x * y, x * 19, y * 23, (x + y) * 5); }},
    {"interlaced grey 1-bit",
        {13, 11, 1, PNG_COLOR_TYPE_GRAY, true, [](int x, int y) { return PngSamples{{uint16_t((x ^ y) & 1)}}; }},
        [](int x, int y) { return Grey((x ^ y) & 1 ? 0xFFu : 0u); }},
    {"interlaced palette 4-bit with tRNS",
        {13, 11, 4, PNG_COLOR_TYPE_PALETTE, true, PaletteSamples, kPalette, 4, kPaletteAlpha, 2}, PaletteWithAlpha},
};

// Encodes each case in memory, decodes it, and compares every pixel with the case's expected
// function.
TEST_F(COrvBmpLoadTest, EveryPngKindDecodesToItsBgraPixels)
{
    for (const DecodeCase& c : kDecodeCases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = EncodePng(c.spec);
        COrvBmp bmp;
        ASSERT_TRUE(bmp.LoadPNGFromMemory(png.data(), png.size()));
        ASSERT_EQ(bmp.GetWidth(), c.spec.width);
        ASSERT_EQ(bmp.GetHeight(), c.spec.height);
        const std::vector<uint32_t> pixels = Pixels(bmp);
        ASSERT_EQ(pixels.size(), size_t(c.spec.width) * c.spec.height);
        int wrong = 0;
        for (int y = 0; y < c.spec.height; ++y)
        {
            for (int x = 0; x < c.spec.width; ++x)
            {
                const uint32_t expected = c.expected(x, y);
                // Every mismatch is counted, but only the first three are reported one by one, so
                // a wholly wrong image gives three messages and a count.
                if (pixels[y * c.spec.width + x] != expected && ++wrong <= 3)
                {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[y * c.spec.width + x]
                                  << ", expected " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // Checked per case, so a block left behind by one colour type's path is pinned to that
        // case.
        EXPECT_EQ(OrvPngLiveBlocks(), 0);
    }
}

TEST_F(COrvBmpLoadTest, PngResourceLoadsAndBadResourcesAreRefused)
{
    COrvBmp bmp;
    // The 2 x 2 resource decodes with per-pixel alpha kept, from opaque down to 0 and without
    // premultiplying.
    ASSERT_TRUE(bmp.LoadPNG("RGBA2X2"));
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u}));

    const struct
    {
        const char* name;
        const char* trace;  // what the first trace line starts with
    } refusals[] = {
        {"MISSING", "COrvBmp::LoadPNG() - "},
        {"SEVENBYTES", "COrvBmp::LoadPNG() - "},
        {"NOTPNG", "COrvBmp::LoadPNG() - "},
        // Cut inside IDAT: only the bound of the resource's size stops the reader.
        {"TRUNCATED", "COrvBmp::LoadPNGFromMemory() - "},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.name);
        // Each refusal starts from a loaded image, so the width check below shows that a refusal
        // also discards what was loaded before.
        ASSERT_TRUE(bmp.LoadPNG("RGBA2X2"));
        g_traceLines.clear();
        EXPECT_FALSE(bmp.LoadPNG(r.name));
        EXPECT_EQ(bmp.GetWidth(), 0) << "a refusal leaves no image behind";
        EXPECT_EQ(bmp.Lock(), nullptr);
        ASSERT_FALSE(g_traceLines.empty());
        // rfind(prefix, 0) is 0 only when the line starts with the prefix. It names the refusing
        // loader: LoadPNG for a missing, short or non-PNG resource, LoadPNGFromMemory for a stream
        // cut inside its image data.
        EXPECT_EQ(g_traceLines[0].rfind(r.trace, 0), 0u) << g_traceLines[0];
        EXPECT_EQ(OrvPngLiveBlocks(), 0);
    }
}

// An 8-bit RGBA image with alpha 0xC0 everywhere; pixel (3, 2) is red 21, green 10 and blue 3 ^ 2
// = 1.
std::vector<uint8_t> RgbaFixture(int width, int height, bool interlaced)
{
    return EncodePng({width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, interlaced, [](int x, int y) {
                          return PngSamples{{uint16_t(x * 7), uint16_t(y * 5), uint16_t(x ^ y), 0xC0}};
                      }});
}

TEST_F(COrvBmpLoadTest, StreamsThatEndEarlyOrClaimTooMuchAreRefused)
{
    const std::vector<uint8_t> png = RgbaFixture(16, 16, true);
    const std::vector<size_t> chunks = PngChunkOffsets(png);
    ASSERT_GE(chunks.size(), 3u);
    // Nothing after the image data is read, so only prefixes that end before it must fail.
    const size_t lastIdatEnd = chunks[chunks.size() - 1];
    COrvBmp bmp;
    // Every prefix shorter than that, from zero bytes up, must be refused without live blocks, so
    // cuts in the signature, in the header and in each data chunk are all covered.
    for (size_t length = 0; length < lastIdatEnd; ++length)
    {
        EXPECT_FALSE(bmp.LoadPNGFromMemory(png.data(), length)) << length;
        EXPECT_EQ(OrvPngLiveBlocks(), 0) << length;
    }
    EXPECT_TRUE(bmp.LoadPNGFromMemory(png.data(), png.size()));
    // A null pointer with a nonzero size is refused, and the failed load clears the image that
    // loaded just before.
    EXPECT_FALSE(bmp.LoadPNGFromMemory(nullptr, png.size()));
    EXPECT_EQ(bmp.GetWidth(), 0);

    std::vector<uint8_t> notPng = png;
    // Only the second signature byte differs, so the signature alone has to trigger the refusal.
    notPng[1] = 'Q';
    EXPECT_FALSE(bmp.LoadPNGFromMemory(notPng.data(), notPng.size()));

    // Headers that ask for more than a skin could need, refused before the image is allocated.
    const struct
    {
        uint32_t width, height;
    } tooLarge[] = {
        {COrvBmp::kMaxImageSide + 1, 1}, {1, COrvBmp::kMaxImageSide + 1}, {8192, 4096}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& size : tooLarge)
    {
        std::vector<uint8_t> large = png;
        // The header is the first chunk: its width sits 8 bytes in, after the 4-byte length and
        // 4-byte type, and its height 12 bytes in.
        WriteBigEndian32(&large[chunks[0] + 8], size.width);
        WriteBigEndian32(&large[chunks[0] + 12], size.height);
        // The CRC is recomputed so the header reaches the size checks instead of failing its
        // checksum.
        FixPngChunkCrc(large, chunks[0]);
        EXPECT_FALSE(bmp.LoadPNGFromMemory(large.data(), large.size())) << size.width << " x " << size.height;
        EXPECT_EQ(OrvPngLiveBlocks(), 0);
    }
}

// One seeded mutation of a valid stream: byte flips anywhere, flips inside a chunk whose CRC is
// then made right again (so the change reaches the decoder), a cut, or a chunk length changed.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& png, std::mt19937& random)
{
    std::vector<uint8_t> out = png;
    const std::vector<size_t> chunks = PngChunkOffsets(png);
    // pick(n) draws uniformly from 0 to n - 1, so n must be at least 1.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    switch (pick(4))
    {
    case 0:
        // One to four flips anywhere, each an XOR with 1..255, so every flipped byte really
        // changes.
        for (size_t flips = 1 + pick(4); flips > 0; --flips)
            out[pick(out.size())] ^= uint8_t(1 + pick(255));
        break;
    case 1:
    {
        const size_t chunk = chunks[pick(chunks.size())];
        const uint32_t length = ReadBigEndian32(&out[chunk]);
        // Flip offsets run from the chunk's first data byte to 8 + length past its start; the CRC
        // is then rewritten to match.
        for (size_t flips = 1 + pick(3); flips > 0; --flips)
            out[chunk + 8 + pick(length + 1)] ^= uint8_t(1 + pick(255));
        FixPngChunkCrc(out, chunk);
        break;
    }
    case 2:
        // A cut to 0 .. size - 1 bytes, so the stream always loses at least its last byte.
        out.resize(pick(out.size()));
        break;
    default:
    {
        const size_t chunk = chunks[pick(chunks.size())];
        // Zero, one, the header's 13, and values at and around the signed 32-bit limit.
        static const uint32_t kLengths[] = {0, 1, 13, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        const uint32_t length = ReadBigEndian32(&out[chunk]);
        // Half the time one of those values, otherwise the real length shifted by -8 to +8,
        // wrapping below zero; the CRC is left unchanged.
        const uint32_t changed = pick(2) ? kLengths[pick(6)] : length + uint32_t(pick(17)) - 8;
        WriteBigEndian32(&out[chunk], changed);
        break;
    }
    }
    return out;
}

TEST_F(COrvBmpLoadTest, MutatedPngsFailCleanlyAndLeakNothing)
{
    StopTracing();
    static const png_color kFourColours[4] = {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {9, 9, 9}};
    const std::vector<std::vector<uint8_t>> seeds = {
        RgbaFixture(16, 16, false),
        RgbaFixture(16, 16, true),
        EncodePng({16, 16, 2, PNG_COLOR_TYPE_PALETTE, false,
            [](int x, int y) { return PngSamples{{uint16_t((x + y) % 4)}}; }, kFourColours, 4, kPaletteAlpha, 2}),
        EncodePng({16, 16, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true,
            [](int x, int y) {
                return PngSamples{{uint16_t(x * 4000), uint16_t(y * 4000)}};
            }}),
    };
    // A fixed seed gives the same 2000 mutations on each run, so a failing index can be
    // reproduced.
    std::mt19937 random(1306);
    COrvBmp bmp;
    for (const auto& seed : seeds)  // first uses of GDI+ and libpng set up what they keep
        ASSERT_TRUE(bmp.LoadPNGFromMemory(seed.data(), seed.size()));
    bmp.Release();
    // Baselines are taken after the warm-up loads and the release, so only growth over the loop
    // counts.
    const GuiCounts guiBefore = CountGuiObjects();
    const size_t heapBefore = HeapBusyBytes();

    int loaded = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Seeds are used in turn: mutation i starts from seed i mod 4.
        const std::vector<uint8_t> input = Mutate(seeds[i % seeds.size()], random);
        if (bmp.LoadPNGFromMemory(input.data(), input.size()))
        {
            ++loaded;
            EXPECT_GT(bmp.GetWidth(), 0);
            EXPECT_NE(bmp.Lock(), nullptr) << "a loaded image has pixels";
            bmp.Unlock();
        }
        else
        {
            // A failed load leaves no image, whatever the previous iteration loaded.
            EXPECT_EQ(bmp.GetWidth(), 0) << "mutation " << i;
        }
        // ASSERT stops at the first leaking mutation, so the index printed is the one that leaked.
        ASSERT_EQ(OrvPngLiveBlocks(), 0) << "mutation " << i;
    }
    bmp.Release();

    const GuiCounts guiAfter = CountGuiObjects();
    const size_t heapAfter = HeapBusyBytes();
    EXPECT_EQ(guiAfter.gdi, guiBefore.gdi);
    // Growth up to kHeapSlack is tolerated: a 16-byte block lost on each of 2000 loads would add
    // 32000 bytes, more than the 16384 allowed.
    EXPECT_LE(heapAfter, heapBefore + kHeapSlack) << heapBefore << " -> " << heapAfter;
    // At most 1499 of the 2000 may decode, since 2000 * 3 / 4 is 1500.
    EXPECT_LT(loaded, 2000 * 3 / 4) << "most mutations break the stream";
    std::printf("mutated PNGs: %d of 2000 still decoded; heap %zu -> %zu bytes\n", loaded, heapBefore, heapAfter);
}

TEST_F(COrvBmpLoadTest, TenThousandResourceLoadsLeakNothing)
{
    StopTracing();
    COrvBmp bmp;
    // Each loader runs once before the baselines, so its one-time setup is not counted as growth.
    ASSERT_TRUE(bmp.LoadPNG("RGBA2X2"));
    ASSERT_TRUE(bmp.LoadBMP("RGB3X2"));
    bmp.Release();
    const GuiCounts guiBefore = CountGuiObjects();
    const size_t heapBefore = HeapBusyBytes();
    int failures = 0;
    for (int i = 0; i < 10000; ++i)
    {
        // Odd iterations load the bitmap resource and even ones the PNG, so each load replaces an
        // image of the other kind.
        const bool ok = i % 2 ? bmp.LoadBMP("RGB3X2") : bmp.LoadPNG("RGBA2X2");
        failures += ok ? 0 : 1;
    }
    bmp.Release();
    const GuiCounts guiAfter = CountGuiObjects();
    const size_t heapAfter = HeapBusyBytes();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(guiAfter.gdi, guiBefore.gdi);
    EXPECT_LE(heapAfter, heapBefore + kHeapSlack) << heapBefore << " -> " << heapAfter;
    std::printf("10000 loads: heap %zu -> %zu bytes\n", heapBefore, heapAfter);
}

// ---- DIB resources ------------------------------------------------------------------------------

struct DibSpec
{
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    // The header's colours-used field; 0 on an 8-bit image stands for the full 256-entry table, as
    // the first conversion case relies on.
    uint32_t coloursUsed;
    std::vector<uint32_t> table;             // B, G, R, 0 entries as 0x00RRGGBB
    std::vector<std::vector<uint8_t>> rows;  // stored order (bottom row first), padding included
    // 40 is the info header's size; the cases below also use 12, the core header, and 124.
    uint32_t headerSize = 40;
    uint32_t compression = BI_RGB;
};

// Writes a header of headerSize zero bytes with the fields filled in at size 0, width 4, height 8,
// planes 12, bit count 14, compression 16 and colours used 32. The table follows as four bytes an
// entry, then the rows exactly as given.
std::vector<uint8_t> MakeDib(const DibSpec& spec)
{
    std::vector<uint8_t> dib(spec.headerSize, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
    put32(0, spec.headerSize);
    put32(4, uint32_t(spec.width));
    put32(8, uint32_t(spec.height));
    // Planes is set to 1 through the low byte of its 16-bit field; the high byte stays zero.
    dib[12] = 1;
    std::memcpy(&dib[14], &spec.bitCount, 2);
    put32(16, spec.compression);
    put32(32, spec.coloursUsed);
    for (uint32_t entry : spec.table)
        for (int shift = 0; shift < 32; shift += 8)
            dib.push_back(uint8_t(entry >> shift));
    for (const auto& row : spec.rows)
        dib.insert(dib.end(), row.begin(), row.end());
    return dib;
}

// Parses the DIB and, when it is accepted, converts it into a buffer with stride width * 4. parsed
// carries the parse result, and a refused DIB gives an empty vector.
std::vector<uint32_t> ConvertDib(const std::vector<uint8_t>& dib, bool& parsed)
{
    OrvDibLayout layout;
    parsed = OrvParseDib(dib.data(), dib.size(), layout);
    if (!parsed)
        return {};
    // Prefilled, so any pixel the conversion never writes keeps the fill and fails the comparison.
    std::vector<uint32_t> pixels(size_t(layout.width) * layout.height, 0xDEADBEEFu);
    OrvConvertDib(dib.data(), layout, reinterpret_cast<uint8_t*>(pixels.data()), layout.width * 4);
    return pixels;
}

std::vector<uint32_t> GreyTable(size_t entries)
{
    std::vector<uint32_t> table;
    // Entry i is grey i: i * 0x010101, so entry 0x10 is 0x101010.
    for (uint32_t i = 0; i < entries; ++i)
        table.push_back(i * 0x010101u);
    return table;
}

TEST(OrvDibConversion, EachDepthBecomesTopDownBgra)
{
    const struct
    {
        const char* name;
        DibSpec spec;
        // Bottom-up storage is flipped on output: in the 24-bit case the second stored row's bytes
        // 11, 12, 13 become the first pixel, 0xFF0D0C0B, and the padding bytes never appear.
        std::vector<uint32_t> expected;  // top row first
    } cases[] = {
        {"8 bits, full table", {3, 2, 8, 0, GreyTable(256), {{0x10, 0x20, 0xFF, 0}, {0x01, 0x02, 0x03, 0}}},
            {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF101010u, 0xFF202020u, 0xFFFFFFFFu}},
        {"8 bits, three colours, indexes past the table take its last entry",
            {3, 1, 8, 3, {0x112233u, 0x445566u, 0x778899u}, {{0, 2, 200, 0}}}, {0xFF112233u, 0xFF778899u, 0xFF778899u}},
        {"24 bits, rows padded to four bytes",
            {3, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}}},
            {0xFF0D0C0Bu, 0xFF100F0Eu, 0xFF131211u, 0xFF030201u, 0xFF060504u, 0xFF090807u}},
        {"32 bits, the fourth byte becomes alpha",
            {2, 2, 32, 0, {}, {{1, 2, 3, 0x40, 4, 5, 6, 0x00}, {7, 8, 9, 0xFF, 10, 11, 12, 0x80}}},
            {0xFF090807u, 0x800C0B0Au, 0x40030201u, 0x00060504u}},
        {"a larger header puts the table after it", {1, 1, 8, 2, {0x000000u, 0xABCDEFu}, {{1, 0, 0, 0}}, 124},
            {0xFFABCDEFu}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool parsed = false;
        EXPECT_EQ(ConvertDib(MakeDib(c.spec), parsed), c.expected);
        EXPECT_TRUE(parsed);
    }
}

TEST(OrvDibConversion, BadHeadersAndShortDataAreRefused)
{
    // A valid 3 x 2, 24-bit DIB: 9 pixel bytes plus 3 padding bytes a row, without a table.
    const DibSpec good{3, 2, 24, 0, {}, {std::vector<uint8_t>(12, 7), std::vector<uint8_t>(12, 9)}};
    const std::vector<uint8_t> goodDib = MakeDib(good);
    bool parsed = false;
    ConvertDib(goodDib, parsed);
    ASSERT_TRUE(parsed);

    const struct
    {
        const char* name;
        void (*change)(DibSpec&);
    } refusals[] = {
        {"width 0", [](DibSpec& s) { s.width = 0; }},
        {"negative width", [](DibSpec& s) { s.width = -3; }},
        {"top-down (negative height)", [](DibSpec& s) { s.height = -2; }},
        {"width past the bound", [](DibSpec& s) { s.width = COrvBmp::kMaxImageSide + 1; }},
        {"height past the bound", [](DibSpec& s) { s.height = COrvBmp::kMaxImageSide + 1; }},
        {"a core header", [](DibSpec& s) { s.headerSize = 12; }},
        {"a header larger than any", [](DibSpec& s) { s.headerSize = 200; }},
        {"compressed", [](DibSpec& s) { s.compression = BI_RLE8; }},
        {"4 bits", [](DibSpec& s) { s.bitCount = 4; }},
        {"24 bits with a colour table",
            [](DibSpec& s)
            {
                s.coloursUsed = 2;
                s.table = {0, 0};
            }},
        {"8 bits with 257 colours",
            [](DibSpec& s)
            {
                s.bitCount = 8;
                s.coloursUsed = 257;
                // 257 entries are more than 8-bit indexes can reach.
                s.table = GreyTable(257);
            }},
        {"8 bits, table cut",
            [](DibSpec& s)
            {
                s.bitCount = 8;
                s.table = GreyTable(100);
                // The rows are dropped so the data ends inside the table: 100 entries given where
                // colours used 0 implies 256.
                s.rows.clear();
            }},
        {"one row missing", [](DibSpec& s) { s.rows.pop_back(); }},
        {"last row one byte short", [](DibSpec& s) { s.rows.back().pop_back(); }},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.name);
        DibSpec spec = good;
        r.change(spec);
        ConvertDib(MakeDib(spec), parsed);
        EXPECT_FALSE(parsed);
    }
    // Every strict prefix of the valid DIB, from zero bytes through its last row, must be refused.
    for (size_t length = 0; length < goodDib.size(); ++length)
    {
        OrvDibLayout layout;
        EXPECT_FALSE(OrvParseDib(goodDib.data(), length, layout)) << length;
    }
}

TEST_F(COrvBmpLoadTest, BitmapResourceLoadsTopDownAndBadOnesAreRefused)
{
    COrvBmp bmp;
    ASSERT_TRUE(bmp.LoadBMP("RGB3X2"));
    EXPECT_EQ(Pixels(bmp),
        (std::vector<uint32_t>{0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF131211u, 0xFF161514u, 0xFF191817u}));
    // The short resource is refused, and the image loaded before it is cleared.
    EXPECT_FALSE(bmp.LoadBMP("SHORTDIB"));
    EXPECT_EQ(bmp.GetWidth(), 0);
    EXPECT_FALSE(bmp.LoadBMP("MISSING"));
    EXPECT_FALSE(bmp.LoadBMP("RGBA2X2")) << "a PNG resource is no bitmap resource";
}

// ---- PNG files ----------------------------------------------------------------------------------

class COrvBmpFileTest : public COrvBmpLoadTest
{
protected:
    void SetUp() override
    {
        COrvBmpLoadTest::SetUp();
        // Named after the process id, so test processes running side by side never share files.
        m_dir = std::filesystem::temp_directory_path() / ("nuvq-bmp-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(m_dir);
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(m_dir, ignored);
        COrvBmpLoadTest::TearDown();
    }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = m_dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any load opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    std::filesystem::path m_dir;
};

TEST_F(COrvBmpFileTest, FileLoadsThroughTheGivenBufferOrItsOwn)
{
    const std::vector<uint8_t> png = RgbaFixture(5, 4, false);
    const std::string path = Write("image.png", png);
    COrvBmp bmp;

    ASSERT_TRUE(bmp.LoadPNGFromFile(path.c_str(), nullptr, 0));
    EXPECT_EQ(bmp.GetWidth(), 5);
    // Pixel (3, 2): red 3 * 7 = 21, green 2 * 5 = 10, blue 3 ^ 2 = 1, alpha 0xC0.
    EXPECT_EQ(Pixels(bmp)[3 + 2 * 5], Argb(0xC0, 3 * 7, 2 * 5, 3 ^ 2));

    std::vector<uint8_t> large(png.size() + 16, 0xEE);
    // A buffer larger than the file receives the file's bytes at its start; the 16 extra bytes
    // keep their fill.
    ASSERT_TRUE(bmp.LoadPNGFromFile(path.c_str(), large.data(), large.size()));
    EXPECT_TRUE(std::equal(png.begin(), png.end(), large.begin())) << "a buffer that fits is used";
    EXPECT_EQ(large.back(), 0xEE);

    std::vector<uint8_t> small(png.size() - 1, 0xEE);
    // One byte too small: the load still succeeds while the buffer keeps its fill throughout.
    ASSERT_TRUE(bmp.LoadPNGFromFile(path.c_str(), small.data(), small.size()));
    EXPECT_EQ(small, std::vector<uint8_t>(png.size() - 1, 0xEE)) << "a buffer too small is left alone";
    EXPECT_EQ(bmp.GetHeight(), 4);
}

TEST_F(COrvBmpFileTest, MissingDirectoryOversizedAndBadFilesAreRefused)
{
    const std::string missing = (m_dir / "missing.png").string();
    const std::string oversized = (m_dir / "oversized.png").string();
    const std::string empty = Write("empty.png", {});
    const std::string text = Write("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    std::vector<uint8_t> png = RgbaFixture(5, 4, false);
    png.resize(png.size() / 2);
    const std::string cut = Write("cut.png", png);
    {
        // Only the signature is written; resize_file then makes the file one byte longer than
        // kMaxPngFileSize.
        std::ofstream(oversized, std::ios::binary).write("\x89PNG", 4);
        std::filesystem::resize_file(oversized, COrvBmp::kMaxPngFileSize + 1);
    }
    // A name with a wildcard, which matches no single file even though .png files lie in the
    // directory.
    const std::string wildcard = (m_dir / "*.png").string();
    const std::string directory = m_dir.string();

    for (const std::string* path : {&missing, &directory, &oversized, &empty, &text, &cut, &wildcard})
    {
        SCOPED_TRACE(*path);
        COrvBmp bmp;
        // A good file loads first, so each refusal is seen to drop an image that was loaded.
        ASSERT_TRUE(bmp.LoadPNGFromFile(Write("good.png", RgbaFixture(2, 2, false)).c_str(), nullptr, 0));
        g_traceLines.clear();
        EXPECT_FALSE(bmp.LoadPNGFromFile(path->c_str(), nullptr, 0));
        EXPECT_EQ(bmp.GetWidth(), 0);
        ASSERT_FALSE(g_traceLines.empty());
        // The prefix also matches LoadPNGFromFile and LoadPNGFromMemory, so any of the PNG loaders
        // may report the refusal.
        EXPECT_EQ(g_traceLines[0].rfind("COrvBmp::LoadPNG", 0), 0u) << g_traceLines[0];
        EXPECT_EQ(OrvPngLiveBlocks(), 0);
    }
    COrvBmp bmp;
    EXPECT_FALSE(bmp.LoadPNGFromFile(nullptr, nullptr, 0));
}

// Windows refuses to delete a file that is still open, so a removal after the loads shows that
// every path closed it.
TEST_F(COrvBmpFileTest, EveryPathClosesTheFileAndFreesItsBuffer)
{
    StopTracing();
    std::vector<uint8_t> cut = RgbaFixture(8, 8, false);
    cut.resize(cut.size() - 20);
    const std::string paths[] = {Write("good.png", RgbaFixture(8, 8, false)), Write("cut.png", cut),
        Write("text.png", std::vector<uint8_t>(300, 'x')), Write("empty.png", {})};
    COrvBmp bmp;
    for (const std::string& path : paths)
        bmp.LoadPNGFromFile(path.c_str(), nullptr, 0);
    const size_t heapBefore = HeapBusyBytes();
    int loaded = 0;
    for (int i = 0; i < 250; ++i)
        for (const std::string& path : paths)
            loaded += bmp.LoadPNGFromFile(path.c_str(), nullptr, 0) ? 1 : 0;
    bmp.Release();
    // Only good.png decodes, once per round, so 250 rounds give exactly 250 loads.
    EXPECT_EQ(loaded, 250);
    EXPECT_LE(HeapBusyBytes(), heapBefore + kHeapSlack);
    for (const std::string& path : paths)
    {
        std::error_code error;
        // The removal fails while any handle to the file is still open.
        EXPECT_TRUE(std::filesystem::remove(path, error)) << path << ": " << error.message();
    }
}

// Raw resources of the plug-in module by type name and numeric identifier: the data as the
// resource script holds it; nothing for an unknown identifier or type, or a null handle.
TEST_F(COrvBmpLoadTest, RawResourcesAreFoundByTypeAndNumber)
{
    // Looked up by type name and numeric identifier in the module this fixture set; its first six
    // bytes are compared exactly as stored.
    HGLOBAL found = OrvLoadResource("RAWDATA", 7001);
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const char*>(OrvLockResource(found));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, 6), std::string("NUVQ\x01\x02", 6));
    EXPECT_EQ(OrvLoadResource("RAWDATA", 7002), nullptr);
    EXPECT_EQ(OrvLoadResource("PNG", 7001), nullptr);
    EXPECT_EQ(OrvLockResource(nullptr), nullptr);
    // With the module handle cleared, the lookup finds nothing; TearDown restores the previous
    // handle.
    OrvSetModuleHandle(nullptr);
    EXPECT_EQ(OrvLoadResource("RAWDATA", 7001), nullptr) << "no module set: nothing";
}

}  // namespace
