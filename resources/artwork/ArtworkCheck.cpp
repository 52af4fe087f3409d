// Holds the generated skin images and resource script to the bitmap table and the layouts:
//   ArtworkCheck <image folder> <resource script>
// Every image present at its size, strips exact multiples of their frames, backgrounds opaque,
// every fully transparent pixel 0x00000000, no empty or repeated frame where a frame must show
// something; every control row's picture as large as the row says and inside its layer; the
// script naming each image once. Prints each fault; exit code 1 when there is one.

#include "editor/skins/PanelLayouts.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace nuvq::skins;

int g_faults = 0;

void Fault(const char* name, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", name, what.c_str());
    ++g_faults;
}

struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, as stored
    uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

bool ReadPng(const std::string& path, Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
    {
        png_image_free(&png);
        return false;
    }
    return true;
}

// The pixels of frame f, as ARGB values.
std::vector<uint32_t> Frame(const Image& image, const BitmapInfo& b, int f)
{
    std::vector<uint32_t> out;
    const int fw = b.FrameWidth(), fh = b.FrameHeight();
    const int x0 = b.FramesSideBySide() ? f * fw : 0, y0 = b.FramesSideBySide() ? 0 : f * fh;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            out.push_back(image.Pixel(x0 + x, y0 + y));
    return out;
}

bool AllTransparent(const std::vector<uint32_t>& pixels)
{
    for (uint32_t p : pixels)
        if ((p >> 24) != 0)
            return false;
    return true;
}

void CheckImage(int id, const Image& image)
{
    const BitmapInfo& b = kBitmaps[id];
    if (image.width != b.width || image.height != b.height)
    {
        Fault(b.name,
            "size " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", table " +
                std::to_string(b.width) + " x " + std::to_string(b.height));
        return;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.Pixel(x, y);
            if (b.kind == ImageKind::kBackground && (p >> 24) != 0xFF)
                return Fault(b.name, "background not opaque at " + std::to_string(x) + ", " + std::to_string(y));
            if ((p >> 24) == 0 && p != 0)
                return Fault(
                    b.name, "transparent pixel with colour at " + std::to_string(x) + ", " + std::to_string(y));
        }
    const bool font = b.kind == ImageKind::kFont8 || b.kind == ImageKind::kFont9;
    for (int f = 0; f < b.frames; ++f)
    {
        const std::vector<uint32_t> pixels = Frame(image, b, f);
        // Fonts: glyph 0, the control codes after the caret and DEL stay blank, and the space of a
        // plain font; every other glyph shows something (an inverted space is a solid cell).
        const bool invert = std::strstr(b.name, "Invert") != nullptr;
        const bool blank = font && (f == 0 || (f >= 2 && f < 0x20) || f == 0x7F || (f == 0x20 && !invert));
        if (blank != AllTransparent(pixels))
            Fault(b.name, "frame " + std::to_string(f) + (blank ? " should be blank" : " is empty"));
        // Neighbouring frames of a knob, lamp, switch or button show different states.
        if (!font && f > 0 && pixels == Frame(image, b, f - 1))
            Fault(b.name, "frame " + std::to_string(f) + " repeats the frame before it");
    }
    if (b.kind == ImageKind::kFaderCap)
        for (int y = b.height - 2; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (image.Pixel(x, y) != 0)
                    return Fault(b.name, "the cap's two bottom rows must be transparent");
}

// The size a row's picture gives the control, against the size the row says.
void CheckRows(const char* layer, const LayoutRef& rows, int layerWidth, int layerHeight)
{
    for (int i = 0; i < rows.count; ++i)
    {
        const ControlRow& r = rows.rows[i];
        const std::string where = std::string(layer) + " row " + std::to_string(i);
        if (r.x < 0 || r.y < 0 || r.x + r.width > layerWidth || r.y + r.height > layerHeight)
            Fault(where.c_str(), "outside its layer");
        int id = r.strip == StripSet::kFixed ? r.bitmap : kStripIds[static_cast<int>(r.strip)][0];
        if (id < 0 || !r.IsControl())
            continue;
        for (int skin = 0; skin < kNumSkins && r.strip != StripSet::kFixed; ++skin)
        {
            const BitmapInfo& a = kBitmaps[kStripIds[static_cast<int>(r.strip)][skin]];
            const BitmapInfo& b0 = kBitmaps[id];
            if (a.FrameWidth() != b0.FrameWidth() || a.FrameHeight() != b0.FrameHeight() || a.frames != b0.frames)
                Fault(where.c_str(), "its skins' pictures differ in size");
        }
        const BitmapInfo& b = kBitmaps[id];
        const uint32_t k = r.kind;
        int w = b.FrameWidth(), h = b.FrameHeight();
        if (k == kTagAmtKnob || k == kTagDryWet)
            w += 4, h += 4;  // arc width on both sides, margin above and below
        if (k == kTagGainFader)
            w = r.width, h = b.height - 2;  // the track; the cap's height less its transparent rows
        if (k == kTagMeter)
            h = r.height;
        if (k == kTagLed || k == kTagBypass || (k == kTagSlideSwitch && !b.FramesSideBySide()))
            w = r.width;  // the lamp's label lies inside the control
        if (k == kTagProgramText || k == kTagLcd || k == kTagSourceLcd || k == kTagEditText)
            w = r.width, h = b.FrameHeight() > 8 ? 9 : 8;
        if (k == kTagSwitch || k == kTagButton || k == kTagSettingsButton || k == kTagLogo)
            h = b.height / (2 * r.frames);
        if (k == kTagScrollBar)
            w = b.width, h = r.height;
        if (w != r.width || h != r.height)
            Fault(where.c_str(),
                std::string("its picture ") + b.name + " gives " + std::to_string(w) + " x " + std::to_string(h) +
                    ", the row says " + std::to_string(r.width) + " x " + std::to_string(r.height));
        if ((k == kTagKnob || k == kTagAmtKnob || k == kTagDryWet) && r.frames != b.frames)
            Fault(where.c_str(), "frame count differs from its strip's");
    }
}

void CheckScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return Fault(path.c_str(), "missing");
    std::map<std::string, int> seen;
    std::string line;
    while (std::getline(in, line))
    {
        const size_t space = line.find(" PNG \"");
        if (space != std::string::npos)
            ++seen[line.substr(0, space)];
    }
    for (const BitmapInfo& b : kBitmaps)
        if (seen[b.name] != 1)
            Fault(b.name, "named " + std::to_string(seen[b.name]) + " times in the resource script");
    if (seen.size() != static_cast<size_t>(kNumBitmaps))
        Fault(path.c_str(), "names an image the table does not have");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: ArtworkCheck <image folder> <resource script>\n");
        return 2;
    }
    for (int id = 0; id < kNumBitmaps; ++id)
    {
        Image image;
        if (!ReadPng(std::string(argv[1]) + "/" + kBitmaps[id].name + ".png", image))
            Fault(kBitmaps[id].name, "missing or unreadable");
        else
            CheckImage(id, image);
    }
    for (const PanelLayout& p : kPanels)
    {
        const BitmapInfo& back = kBitmaps[p.firstBackground];
        if (p.hasCommonRows)
            CheckRows(back.name, Rows(kCommonRows), back.width, back.height);
        CheckRows(back.name, p.own, back.width, back.height);
    }
    CheckScript(argv[2]);
    if (g_faults == 0)
        std::printf("ArtworkCheck: %d images and their layouts pass\n", kNumBitmaps);
    return g_faults == 0 ? 0 : 1;
}
