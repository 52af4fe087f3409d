// Draws every skin image into a folder, writes the resource script that puts them into the plug-in
// and a contact sheet of all of them.
//   ArtworkGenerator <image folder> <resource script> <contact sheet>

#include "editor/skins/BitmapIds.h"
#include "resources/artwork/ArtworkDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using nuvq::skins::BitmapInfo;
using nuvq::skins::kBitmaps;
using nuvq::skins::kNumBitmaps;

bool WritePng(cairo_surface_t* surface, const std::string& path)
{
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "ArtworkGenerator: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The frames a contact sheet shows of a strip: all of short strips, sixteen spread over long ones.
std::vector<int> SheetFrames(const BitmapInfo& b)
{
    std::vector<int> frames;
    const int shown = std::min<int>(b.frames, 16);
    for (int i = 0; i < shown; ++i)
        frames.push_back(shown == 1 ? 0 : i * (b.frames - 1) / (shown - 1));
    return frames;
}

// All images on one sheet: each with its frames side by side (fonts as a 32 x 4 grid of glyphs)
// and its name under it, on a mid grey that shows light and dark pictures and their transparency.
bool WriteContactSheet(const std::vector<cairo_surface_t*>& images, const std::string& path)
{
    constexpr int kSheetWidth = 1600, kGap = 8, kCaption = 11;
    struct Cell
    {
        int x, y, w, h;
    };
    std::vector<Cell> cells;
    int x = kGap, y = kGap, rowHeight = 0;
    for (int id = 0; id < kNumBitmaps; ++id)
    {
        const BitmapInfo& b = kBitmaps[id];
        const bool font = b.frames == 128;
        const int fw = b.FrameWidth() + (b.frames > 1 ? 2 : 0);
        const int w = font ? 32 * fw : std::max<int>(static_cast<int>(SheetFrames(b).size()) * fw, 90);
        const int h = (font ? 4 * b.FrameHeight() + 6 : b.FrameHeight()) + kCaption;
        if (x + w > kSheetWidth - kGap)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        cells.push_back({x, y, w, h});
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    const int height = y + rowHeight + kGap;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    cairo_select_font_face(cr, nuvq::artwork::kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8);
    for (int id = 0; id < kNumBitmaps; ++id)
    {
        const BitmapInfo& b = kBitmaps[id];
        const Cell& c = cells[id];
        const bool font = b.frames == 128;
        const int fw = b.FrameWidth(), fh = b.FrameHeight(), step = fw + (b.frames > 1 ? 2 : 0);
        std::vector<int> frames = SheetFrames(b);
        if (font)
        {
            frames.clear();
            for (int g = 0; g < 128; ++g)
                frames.push_back(g);
        }
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const int f = frames[i];
            const int dx = c.x + static_cast<int>(font ? i % 32 : i) * step;
            const int dy = c.y + (font ? static_cast<int>(i / 32) * (fh + 2) : 0);
            const int sx = b.FramesSideBySide() ? f * fw : 0, sy = b.FramesSideBySide() ? 0 : f * fh;
            cairo_set_source_surface(cr, images[id], dx - sx, dy - sy);
            cairo_rectangle(cr, dx, dy, fw, fh);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
        cairo_move_to(cr, c.x, c.y + c.h - 2);
        char caption[96];
        std::snprintf(caption, sizeof caption, "%d %s", id, b.name);
        cairo_show_text(cr, caption);
    }
    cairo_destroy(cr);
    const bool ok = WritePng(sheet, path);
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: ArtworkGenerator <image folder> <resource script> <contact sheet>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<cairo_surface_t*> images;
    bool ok = true;
    for (int id = 0; id < kNumBitmaps && ok; ++id)
    {
        const BitmapInfo& b = kBitmaps[id];
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
        nuvq::artwork::DrawImage(surface, id);
        images.push_back(surface);
        ok = WritePng(surface, folder + "/" + b.name + ".png");
    }
    if (ok)
        ok = WriteContactSheet(images, argv[3]);
    for (cairo_surface_t* s : images)
        cairo_surface_destroy(s);

    if (ok)
    {
        FILE* rc = std::fopen(argv[2], "w");
        if (rc == nullptr)
        {
            std::fprintf(stderr, "ArtworkGenerator: cannot write %s\n", argv[2]);
            return 1;
        }
        std::fprintf(rc, "// Generated by ArtworkGenerator: the skin images as PNG resources.\n");
        for (int id = 0; id < kNumBitmaps; ++id)
            std::fprintf(rc, "%s PNG \"%s/%s.png\"\n", kBitmaps[id].name, folder.c_str(), kBitmaps[id].name);
        ok = std::fclose(rc) == 0;
    }
    return ok ? 0 : 1;
}
