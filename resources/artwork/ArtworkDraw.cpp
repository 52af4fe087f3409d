#include "resources/artwork/ArtworkDraw.h"

#include "base/OrvPi.h"
#include "editor/skins/PanelLayouts.h"
#include "resources/artwork/Looks.h"
#include "resources/artwork/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace nuvq::artwork
{
namespace
{
using skins::BitmapInfo;
using skins::ControlRow;
using skins::ImageKind;
using skins::kBitmaps;
using skins::LabelAt;
using skins::Scale;

constexpr double kPi = kPiOf<double>;
// Knob travel: 270 degrees, from 7:30 to 4:30 o'clock; the pictures and the printed scales share it.
constexpr double kKnobSweep = 270.0;

void SetRgb(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }
Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scaled(const Rgb& c, double k) { return {std::min(1.0, c.r * k), std::min(1.0, c.g * k), std::min(1.0, c.b * k)}; }
void AddStop(cairo_pattern_t* p, double at, const Rgb& c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// ---- Text ------------------------------------------------------------------------------------------
struct TextStyle
{
    double size = 7.0;
    bool bold = true;
};

// Sets the label font at `size`, narrowed a little so that labels fit the spacing of the knobs.
void SetFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(
        cr, kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, size * 0.86, size);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Sets a font no wider than maxWidth for `text` (shrinking down to 5.5 px) and returns the width.
double FitFont(cairo_t* cr, const char* text, double maxWidth, TextStyle style = {})
{
    cairo_text_extents_t e;
    for (double size = style.size;; size -= 0.25)
    {
        SetFont(cr, size, style.bold);
        cairo_text_extents(cr, text, &e);
        if (e.x_advance <= maxWidth || size <= 5.5)
            return e.x_advance;
    }
}

// Text at a baseline; `align` 0 left, 0.5 centre, 1 right of x.
void DrawText(cairo_t* cr, const char* text, double x, double baseline, double maxWidth, double align,
    const Rgb& colour, TextStyle style = {})
{
    const double width = FitFont(cr, text, maxWidth, style);
    cairo_move_to(cr, std::round(x - align * width), baseline);
    SetRgb(cr, colour);
    cairo_show_text(cr, text);
}

// One glyph of the pixel font into a cell at (x, y), rows shifted down by `top`.
void DrawGlyph(cairo_t* cr, int ch, double x, double y, int top)
{
    if (ch < kPixelFontFirst || ch > kPixelFontLast)
        return;
    const uint8_t* rows = kPixelFont[ch - kPixelFontFirst];
    for (int r = 0; r < kPixelFontRows; ++r)
        for (int c = 0; c < 5; ++c)
            if (rows[r] & (0x10 >> c))
                cairo_rectangle(cr, x + c, y + top + r, 1, 1);
    cairo_fill(cr);
}
void DrawPixelText(cairo_t* cr, const char* text, double x, double y, const Rgb& colour)
{
    SetRgb(cr, colour);
    for (int i = 0; text[i] != 0; ++i)
        DrawGlyph(cr, static_cast<unsigned char>(text[i]), x + 6 * i, y, 0);
}

std::vector<std::string> SplitStates(const char* states)
{
    std::vector<std::string> out;
    std::string s = states != nullptr ? states : "";
    size_t start = 0;
    for (;;)
    {
        const size_t bar = s.find('|', start);
        out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

// ---- Parts shared by several images -----------------------------------------------------------------
// A display window sunk into the body: shaded on its upper left inside, lit on its lower right outside.
void DrawWindow(cairo_t* cr, double x, double y, double w, double h, const Look& look)
{
    RoundedRect(cr, x - 0.5, y - 0.5, w + 2, h + 2, 2.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_fill(cr);
    RoundedRect(cr, x - 1, y - 1, w + 1, h + 1, 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, w, h);
    SetRgb(cr, look.lcdBack);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, w, 1);
    cairo_rectangle(cr, x, y + 1, 1, h - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
}

// An LED lamp of 9 x 9 at (x, y).
void DrawLamp(cairo_t* cr, double x, double y, const Rgb& colour, bool lit)
{
    const double cx = x + 4.5, cy = y + 4.5;
    cairo_pattern_t* bezel = cairo_pattern_create_linear(x, y, x + 9, y + 9);
    AddStop(bezel, 0, Hex(0x8A8D90));
    AddStop(bezel, 1, Hex(0x15171A));
    cairo_arc(cr, cx, cy, 4.4, 0, 2 * kPi);
    cairo_set_source(cr, bezel);
    cairo_fill(cr);
    cairo_pattern_destroy(bezel);
    cairo_pattern_t* lens = cairo_pattern_create_radial(cx - 1.0, cy - 1.2, 0.3, cx, cy, 3.4);
    if (lit)
    {
        AddStop(lens, 0, Mix(colour, Hex(0xFFFFFF), 0.8));
        AddStop(lens, 0.45, colour);
        AddStop(lens, 1, Scaled(colour, 0.7));
    }
    else
    {
        AddStop(lens, 0, Mix(Scaled(colour, 0.35), Hex(0xFFFFFF), 0.25));
        AddStop(lens, 1, Scaled(colour, 0.16));
    }
    cairo_arc(cr, cx, cy, 3.3, 0, 2 * kPi);
    cairo_set_source(cr, lens);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
}

// A raised key of w x h with a text; pressed keys sit lower and darker, lit keys show the accent.
void DrawKey(
    cairo_t* cr, double x, double y, double w, double h, const char* text, bool pressed, bool lit, const Look& look)
{
    const double d = pressed ? 1.0 : 0.0;
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(x, y, x, y + h);
    AddStop(body, 0, Scaled(look.knobSkirtLit, pressed ? 0.75 : 1.15));
    AddStop(body, 1, Scaled(look.knobSkirtShade, pressed ? 0.8 : 1.0));
    RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 1.5);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    if (!pressed)
    {
        cairo_rectangle(cr, x + 2, y + 1, w - 4, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
    }
    const Rgb ink = lit ? look.accent : look.label;
    if (lit)
    {
        cairo_rectangle(cr, x + 3, y + h / 2 - 1 + d, 2, 2);
        SetRgb(cr, look.accent);
        cairo_fill(cr);
    }
    if (text != nullptr && text[0] != 0)
        DrawText(cr, text, x + w / 2 + d * 0.5 + (lit ? 1.5 : 0), y + h / 2 + 2.6 + d, w - 8, 0.5, ink,
            TextStyle{7.0, true});
}

// ---- Knobs --------------------------------------------------------------------------------------------
// Angle of a knob position t (0..1), radians clockwise from 12 o'clock.
double KnobAngle(double t) { return (-kKnobSweep / 2 + kKnobSweep * t) * kPi / 180.0; }

// A disc lit from the upper left: `lit` there, `shade` at the lower right.
void FillLitDisc(cairo_t* cr, double cx, double cy, double r, const Rgb& lit, const Rgb& shade)
{
    const double k = r * 0.87;
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - k, cy - k, cx + k, cy + k);
    AddStop(p, 0, lit);
    AddStop(p, 1, shade);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void DrawKnobFrame(cairo_t* cr, double x, double y, double t, const Look& look, bool zmodRing)
{
    const double cx = x + 13.5, cy = y + 13.5;
    // Soft shadow down and to the right.
    for (int i = 0; i < 3; ++i)
    {
        cairo_arc(cr, cx + 1.0, cy + 1.4, 10.6 + 0.5 * i, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
        cairo_fill(cr);
    }
    FillLitDisc(cr, cx, cy, 10.3, look.knobSkirtLit, look.knobSkirtShade);
    // Grip: fine radial ridges on the skirt, fixed in the light.
    for (int i = 0; i < 36; ++i)
    {
        const double a = i * 2 * kPi / 36;
        cairo_move_to(cr, cx + 8.2 * std::sin(a), cy - 8.2 * std::cos(a));
        cairo_line_to(cr, cx + 10.0 * std::sin(a), cy - 10.0 * std::cos(a));
    }
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 10.3, 0, 2 * kPi);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    if (zmodRing)
    {
        cairo_arc(cr, cx, cy, 8.0, 0, 2 * kPi);
        cairo_set_line_width(cr, 0.8);
        SetRgb(cr, look.accent);
        cairo_stroke(cr);
    }
    // Cap, lit from the upper left, with a highlight.
    FillLitDisc(cr, cx, cy, 7.0, look.knobCapLit, look.knobCapShade);
    cairo_pattern_t* shine = cairo_pattern_create_radial(cx - 2.5, cy - 3, 0, cx - 2.5, cy - 3, 4.5);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_arc(cr, cx, cy, 7.0, 0, 2 * kPi);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    // Pointer from the cap's middle across the skirt.
    const double a = KnobAngle(t);
    cairo_move_to(cr, cx + 2.5 * std::sin(a), cy - 2.5 * std::cos(a));
    cairo_line_to(cr, cx + 9.6 * std::sin(a), cy - 9.6 * std::cos(a));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.7);
    SetRgb(cr, look.knobPointer);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void DrawKnobStrip(cairo_t* cr, const BitmapInfo& b, const Look& look, bool zmod)
{
    for (int f = 0; f < b.frames; ++f)
        DrawKnobFrame(cr, 0, f * b.FrameHeight(), static_cast<double>(f) / (b.frames - 1), look, zmod);
}

// The marks printed around a knob whose picture is at (x, y).
void DrawKnobScale(cairo_t* cr, double x, double y, Scale scale, const Look& look)
{
    if (scale == Scale::kNone)
        return;
    const double cx = x + 13.5, cy = y + 13.5;
    const int ticks = scale == Scale::kSteps5 ? 5 : 11;
    for (int i = 0; i < ticks; ++i)
    {
        const double t = static_cast<double>(i) / (ticks - 1);
        const bool major =
            scale == Scale::kSteps5 || i == 0 || i == ticks - 1 || (scale == Scale::kBipolar && i == ticks / 2);
        const double a = KnobAngle(t);
        const double r0 = 11.6, r1 = major ? 14.6 : 13.2;
        cairo_move_to(cr, cx + r0 * std::sin(a), cy - r0 * std::cos(a));
        cairo_line_to(cr, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
        cairo_set_line_width(cr, major ? 1.1 : 0.8);
        SetRgb(cr, look.label, major ? 0.95 : 0.7);
        cairo_stroke(cr);
    }
}

// ---- Backgrounds ------------------------------------------------------------------------------------
void DrawBody(cairo_t* cr, int w, int h, const Look& look, int cheekSide)
{
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(body, 0, look.bodyTop);
    AddStop(body, 1, look.bodyBottom);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    if (look.brushed)
    {
        // Horizontal grain of uneven strength; a fixed sequence, so every build draws the same.
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y)
        {
            seed = seed * 1103515245u + 12345u;
            const double a = 0.015 + 0.035 * ((seed >> 16) & 0xFF) / 255.0;
            cairo_rectangle(cr, 0, y, w, 1);
            cairo_set_source_rgba(cr, (y & 1) ? 1 : 0, (y & 1) ? 1 : 0, (y & 1) ? 1 : 0, a);
            cairo_fill(cr);
        }
    }
    // Frame: lit top and left edges, shaded bottom and right edges.
    cairo_rectangle(cr, 0, 0, w, 1);
    cairo_rectangle(cr, 0, 1, 1, h - 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_rectangle(cr, w - 1, 0, 1, h - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    if (cheekSide != 0)
    {
        // The end cheek that tells a left-hand unit from a right-hand one.
        const double x = cheekSide < 0 ? 0 : w - 3;
        cairo_pattern_t* cheek = cairo_pattern_create_linear(x, 0, x + 3, 0);
        AddStop(cheek, 0, Scaled(look.cheek, 1.25));
        AddStop(cheek, 1, Scaled(look.cheek, 0.7));
        cairo_rectangle(cr, x, 0, 3, h);
        cairo_set_source(cr, cheek);
        cairo_fill(cr);
    }
}

// A groove cut into the body: a dark line with a lit line beside it.
void DrawGrooveV(cairo_t* cr, double x, double y0, double y1)
{
    cairo_rectangle(cr, x, y0, 1, y1 - y0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1, y0, 1, y1 - y0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
}

// The width a label takes at its full size.
double NaturalWidth(cairo_t* cr, const char* text) { return FitFont(cr, text, 1e9); }

// Where a row's label goes, and how wide it may be, within a layer `layerWidth` wide; `spacing`
// is the distance to the nearest control whose label shares its line.
void DrawRowLabel(cairo_t* cr, const ControlRow& row, const Look& look, int layerWidth, double spacing)
{
    if (row.label == nullptr || row.labelAt == LabelAt::kNone)
        return;
    const bool lampInside =
        row.kind == skins::kTagLed || row.kind == skins::kTagBypass || row.kind == skins::kTagSlideSwitch;
    const double centre = row.x + row.width / 2.0;
    const double room = std::min(centre - 3.0, layerWidth - 4.0 - centre) * 2.0;
    switch (row.labelAt)
    {
    case LabelAt::kBelow:
    {
        // A control at the bottom edge keeps its label off the edge's shading: the label rises
        // and is set narrower, so it stays clear of its neighbours' labels too. An amount knob's
        // rectangle ends with a margin under the gap of its ring: its label sits as close under
        // the picture as a plain knob's, clear of a ring stacked beneath it. Where its neighbours
        // stand far off, a label takes what keeps it 8 pixels clear of theirs; at the layer's
        // edge it moves in rather than being squeezed.
        const double margin = row.kind == skins::kTagAmtKnob ? (skins::kAmtKnobSize - skins::kKnobSize) / 2.0 : 0.0;
        const double lowest = cairo_image_surface_get_height(cairo_get_target(cr)) - 3.5;
        const double baseline = row.y + row.height - margin + 6.5;
        const double widest = baseline > lowest ? row.width - 6.0 : std::max(row.width + 12.0, spacing - 8.0);
        const double width = std::min({widest, NaturalWidth(cr, row.label), layerWidth - 7.0});
        const double shifted = std::clamp(centre, 3.0 + width / 2.0, layerWidth - 4.0 - width / 2.0);
        DrawText(cr, row.label, shifted, std::min(baseline, lowest), width, 0.5, look.label);
        break;
    }
    case LabelAt::kAbove:
        DrawText(cr, row.label, centre, row.y - 2, std::min(row.width + 12.0, room), 0.5, look.label);
        break;
    case LabelAt::kRight:
        if (lampInside)
            DrawText(cr, row.label, row.x + 11, row.y + 7, row.width - 11, 0, look.label);
        else
            DrawText(cr, row.label, row.x + row.width + 4, row.y + row.height / 2.0 + 2.6, 60, 0, look.label);
        break;
    case LabelAt::kLeft:
        DrawText(cr, row.label, row.x - 3, row.y + row.height / 2.0 + 2.6, 30, 1, look.label);
        break;
    case LabelAt::kInside:
        DrawText(cr, row.label, row.x, row.y + 6.5, row.width, 0, look.accent);
        break;
    case LabelAt::kCentre:
        DrawText(cr, row.label, row.x + row.width / 2.0, row.y + 6.5, row.width, 0.5, look.accent);
        break;
    case LabelAt::kNone:
        break;
    }
}

// The window of a graph: its display colour with a faint grid.
void DrawEqGraphWindow(cairo_t* cr, const ControlRow& row, const Look& look)
{
    DrawWindow(cr, row.x, row.y, row.width, row.height, look);
    const Rgb grid = Mix(look.lcdBack, look.lcdText, 0.22);
    // The graph shows 16 Hz..24 kHz on a log scale; lines at 100 Hz, 1 kHz and 10 kHz, and 0 dB.
    const double lo = std::log10(16.0), hi = std::log10(24000.1);
    for (double f : {100.0, 1000.0, 10000.0})
    {
        const double gx = std::round(row.x + (std::log10(f) - lo) / (hi - lo) * row.width) + 0.5;
        cairo_move_to(cr, gx, row.y + 1);
        cairo_line_to(cr, gx, row.y + row.height);
    }
    const double gy = std::round(row.y + row.height / 2.0) + 0.5;
    cairo_move_to(cr, row.x + 1, gy);
    cairo_line_to(cr, row.x + row.width, gy);
    cairo_set_line_width(cr, 1);
    SetRgb(cr, grid);
    cairo_stroke(cr);
}

// The window of the tap view: the half circle on which the taps sit (centre 57, 54; radii 17-51).
void DrawTapWindow(cairo_t* cr, const ControlRow& row, const Look& look)
{
    DrawWindow(cr, row.x, row.y, row.width, row.height, look);
    const Rgb grid = Mix(look.lcdBack, look.lcdText, 0.22);
    const double cx = row.x + 57, cy = row.y + 54;
    for (double r : {17.0, 34.0, 51.0})
    {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, kPi, 2 * kPi);
    }
    for (int i = 0; i <= 4; ++i)
    {
        const double a = kPi + i * kPi / 4;
        cairo_move_to(cr, cx + 17 * std::cos(a), cy + 17 * std::sin(a));
        cairo_line_to(cr, cx + 51 * std::cos(a), cy + 51 * std::sin(a));
    }
    cairo_set_line_width(cr, 1);
    SetRgb(cr, grid);
    cairo_stroke(cr);
}

// A fader's slot and its marks, the track of a cap 23 wide travelling 78 - 23 pixels.
void DrawFaderTrack(cairo_t* cr, const ControlRow& row, const Look& look)
{
    const double x0 = row.x + 10, x1 = row.x + row.width - 10, y = row.y + 4;
    RoundedRect(cr, x0, y, x1 - x0, 3, 1.2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_fill(cr);
    cairo_rectangle(cr, x0 + 1, y + 3, x1 - x0 - 1, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_fill(cr);
    for (int i = 0; i <= 8; ++i)
    {
        const double tx = std::round(row.x + 11.5 + i * (row.width - 23) / 8.0) + 0.5;
        cairo_move_to(cr, tx, row.y + row.height + 1);
        cairo_line_to(cr, tx, row.y + row.height + (i == 4 ? 4 : 2.5));
    }
    cairo_set_line_width(cr, 1);
    SetRgb(cr, look.label, 0.75);
    cairo_stroke(cr);
}

// How far the nearest other control whose label sits under it on the same line stands from
// `row`, centre to centre.
double LabelSpacing(const skins::LayoutRef& rows, const ControlRow& row)
{
    const auto line = [](const ControlRow& r)
    { return r.y + r.height - (r.kind == skins::kTagAmtKnob ? (skins::kAmtKnobSize - skins::kKnobSize) / 2 : 0); };
    double spacing = 1e9;
    for (int i = 0; i < rows.count; ++i)
    {
        const ControlRow& other = rows.rows[i];
        if (&other == &row || other.label == nullptr || other.labelAt != LabelAt::kBelow || line(other) != line(row))
            continue;
        spacing = std::min(spacing, std::fabs((other.x + other.width / 2.0) - (row.x + row.width / 2.0)));
    }
    return spacing;
}

void DrawRows(cairo_t* cr, const skins::LayoutRef& rows, const Look& look, int layerWidth, bool withAmountKnob)
{
    for (int i = 0; i < rows.count; ++i)
    {
        const ControlRow& row = rows.rows[i];
        if (!withAmountKnob && row.kind == skins::kTagKnob)
            continue;
        if (row.kind == skins::kTagKnob)
            DrawKnobScale(cr, row.x, row.y, row.scale, look);
        else if (row.kind == skins::kTagAmtKnob || row.kind == skins::kTagDryWet)
            DrawKnobScale(cr, row.x + 2, row.y + 2, row.scale, look);
        // The three program texts share the one window the common controls draw: frames of
        // their own would run between them, across the glyphs' cells.
        else if (row.kind == skins::kTagLcd || row.kind == skins::kTagSourceLcd || row.kind == skins::kTagEditText)
            DrawWindow(cr, row.x - 1, row.y - 1, row.width + 2, row.height + 2, look);
        else if (row.kind == skins::kTagEqGraph)
            DrawEqGraphWindow(cr, row, look);
        else if (row.kind == skins::kTagTapView)
            DrawTapWindow(cr, row, look);
        else if (row.kind == skins::kTagWindow)
            DrawWindow(cr, row.x, row.y, row.width, row.height, look);
        else if (row.kind == skins::kTagGainFader)
            DrawFaderTrack(cr, row, look);
        else if (row.kind == skins::kTagMeter && (row.index == 0 || row.index == 2))
        {
            // One slot holds the left and right bars.
            cairo_rectangle(cr, row.x - 1, row.y - 1, row.width + 2, 4);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
            cairo_fill(cr);
            cairo_rectangle(cr, row.x - 1, row.y + 3, row.width + 2, 1);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_fill(cr);
        }
        else if (row.kind == skins::kTagSlideSwitch)
        {
            const std::vector<std::string> states = SplitStates(row.states);
            const bool horizontal = row.strip == skins::StripSet::kSlideSwitchType;
            for (size_t s = 0; s < states.size() && s < 2; ++s)
            {
                // Two words do not fit over a switch as wide as one: the left position's word
                // stands over its lamp, the right one's beside its lamp.
                if (horizontal && s == 0)
                    DrawText(cr, states[s].c_str(), row.x - 1, row.y - 2, 30, 0, look.label);
                else if (horizontal)
                    DrawText(cr, states[s].c_str(), row.x + row.width + 2, row.y + row.height - 1, 30, 0, look.label);
                else
                    DrawText(cr, states[s].c_str(), row.x + 11, row.y + 7 + 9.0 * static_cast<double>(s),
                        row.width - 11, 0, look.label);
            }
        }
        DrawRowLabel(cr, row, look, layerWidth, LabelSpacing(rows, row));
    }
}

void DrawPanelBackground(cairo_t* cr, int32_t id, const BitmapInfo& b)
{
    const skins::PanelLayout* panel = skins::PanelOfBackground(id);
    const bool skinned = panel != nullptr && (panel->hasCommonRows || b.width == 97);
    const int skin = skinned ? id - panel->firstBackground : 0;
    const Look& look = skinned ? LookOf(skins::LookOfSkin(skin)) : kLookPopup;
    DrawBody(cr, b.width, b.height, look, skinned ? ((skin & 1) == 0 ? -1 : 1) : 0);
    if (panel == nullptr)
        return;
    if (panel->hasCommonRows)
    {
        DrawGrooveV(cr, 136, 4, b.height - 4);
        DrawWindow(cr, 8, 17, 124, 20, look);
        DrawRows(cr, skins::Rows(skins::kCommonRows), look, b.width, true);
    }
    if (id == skins::kCmnAbout)
    {
        // Our own About picture: the name large on the left, a rule, and the window for the two lines.
        TextStyle big{30.0, true};
        DrawText(cr, "NUV-Q", 14, 44, 130, 0, look.lcdText, big);
        DrawText(cr, "MULTI-EFFECT PROCESSOR", 15, 60, 130, 0, look.accent);
        cairo_rectangle(cr, 14, 50, 118, 1);
        SetRgb(cr, look.accent);
        cairo_fill(cr);
    }
    DrawRows(cr, panel->own, look, b.width, id < skins::kZModNoAmtBackMainLeft);
}

// ---- Strips -------------------------------------------------------------------------------------------
const Look& LookOfName(const char* name)
{
    if (std::strstr(name, "Zr77") != nullptr)
        return kLookZr77;
    if (std::strstr(name, "Vndx4") != nullptr)
        return kLookVndx4;
    if (std::strstr(name, "Main") != nullptr)
        return kLookMain;
    return kLookPopup;
}

Rgb LampColourOfName(const char* name)
{
    if (std::strstr(name, "Red") != nullptr)
        return Hex(0xFF3B2B);
    if (std::strstr(name, "Yellow") != nullptr)
        return Hex(0xFFD23A);
    if (std::strstr(name, "Blue1") != nullptr)
        return Hex(0x2F7BFF);
    return Hex(0x3AA8FF);
}

// The row of a layout that uses image `id`: the words of a switch or button come from it.
const ControlRow* RowUsing(int32_t id)
{
    for (const skins::PanelLayout& p : skins::kPanels)
        for (int i = 0; i < p.own.count; ++i)
        {
            const ControlRow& r = p.own.rows[i];
            if (r.strip == skins::StripSet::kFixed
                    ? r.bitmap == id
                    : std::find(std::begin(skins::kStripIds[int(r.strip)]), std::end(skins::kStripIds[int(r.strip)]),
                          id) != std::end(skins::kStripIds[int(r.strip)]))
                return &r;
        }
    return nullptr;
}

// A push switch of the compressor: a small display tile per state, released and pressed.
void DrawSwitchStrip(cairo_t* cr, int32_t id, const BitmapInfo& b)
{
    const Look& look = LookOfName(b.name);
    const ControlRow* row = RowUsing(id);
    const std::vector<std::string> states = SplitStates(row != nullptr ? row->states : "");
    const int fw = b.FrameWidth(), fh = b.FrameHeight();
    for (int f = 0; f < b.frames; ++f)
    {
        const int state = f / 2;
        const bool pressed = (f & 1) != 0;
        // States are listed from the highest value down.
        const std::string& text = states[std::max<int>(0, static_cast<int>(states.size()) - 1 - state)];
        const double y = f * fh;
        RoundedRect(cr, 0, y, fw, fh, 2.0);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
        cairo_fill(cr);
        cairo_rectangle(cr, 1, y + 1, fw - 2, fh - 2);
        SetRgb(cr, pressed ? Scaled(look.lcdBack, 0.8) : look.lcdBack);
        cairo_fill(cr);
        cairo_rectangle(cr, 1, y + 1, fw - 2, 1);
        cairo_set_source_rgba(cr, 0, 0, 0, pressed ? 0.4 : 0.15);
        cairo_fill(cr);
        const int len = static_cast<int>(text.size());
        DrawPixelText(cr, text.c_str(), std::floor((fw - (6 * len - 1)) / 2.0) + (pressed ? 1 : 0),
            y + 3 + (pressed ? 1 : 0), look.lcdText);
    }
}

void DrawButtonStrip(cairo_t* cr, int32_t id, const BitmapInfo& b)
{
    const Look& look = LookOfName(b.name);
    const int fw = b.FrameWidth(), fh = b.FrameHeight();
    if (b.kind == ImageKind::kButton && fw == skins::kLampSize)
    {
        // The ZMod close box: a small square key with a cross, drawn light on a dark key and dark
        // on a light one (the printed label colour matches the body, which the key may share).
        const Rgb key = Mix(look.knobSkirtLit, look.knobSkirtShade, 0.5);
        const double lightness = 0.2126 * key.r + 0.7152 * key.g + 0.0722 * key.b;
        const Rgb cross = lightness < 0.5 ? Hex(0xF2F2F2) : Hex(0x141414);
        for (int f = 0; f < b.frames; ++f)
        {
            DrawKey(cr, 0, f * fh, fw, fh, nullptr, f == 1, false, look);
            const double d = f == 1 ? 0.5 : 0;
            cairo_move_to(cr, 2.5 + d, f * fh + 2.5 + d);
            cairo_line_to(cr, 6.5 + d, f * fh + 6.5 + d);
            cairo_move_to(cr, 6.5 + d, f * fh + 2.5 + d);
            cairo_line_to(cr, 2.5 + d, f * fh + 6.5 + d);
            cairo_set_line_width(cr, 1.2);
            SetRgb(cr, cross);
            cairo_stroke(cr);
        }
        return;
    }
    const ControlRow* row = RowUsing(id);
    const std::vector<std::string> words = SplitStates(row != nullptr ? row->states : "");
    for (int f = 0; f < b.frames; ++f)
    {
        const int state = f / 2;
        // One word: the same on every state, the latched state lit; several: listed from the highest state.
        const std::string& text =
            words.size() == 1 ? words[0] : words[std::max<int>(0, static_cast<int>(words.size()) - 1 - state)];
        DrawKey(cr, 0, f * fh, fw, fh, text.c_str(), (f & 1) != 0, words.size() == 1 && state == 1, look);
    }
}

void DrawScrollArrows(cairo_t* cr, const BitmapInfo& b)
{
    const int fw = b.FrameWidth(), fh = b.FrameHeight();
    for (int f = 0; f < b.frames; ++f)
    {
        const bool pressed = (f & 1) != 0, inactive = (f & 2) != 0, down = f >= 4;
        const double y = f * fh;
        DrawKey(cr, 0, y, fw, fh, nullptr, pressed, false, kLookPopup);
        const double d = pressed ? 0.5 : 0, cx = fw / 2.0 + d, cy = y + fh / 2.0 + d;
        cairo_move_to(cr, cx - 3.5, cy + (down ? -1.8 : 1.8));
        cairo_line_to(cr, cx + 3.5, cy + (down ? -1.8 : 1.8));
        cairo_line_to(cr, cx, cy + (down ? 2.2 : -2.2));
        cairo_close_path(cr);
        SetRgb(cr, inactive ? Hex(0x5A6168) : kLookPopup.label);
        cairo_fill(cr);
    }
}

void DrawLogo(cairo_t* cr, const BitmapInfo& b)
{
    const Look& look = LookOfName(b.name);
    const int fw = b.FrameWidth(), fh = b.FrameHeight();
    for (int f = 0; f < b.frames; ++f)
    {
        const bool pressed = f == 1;
        const double y = f * fh, d = pressed ? 1 : 0;
        RoundedRect(cr, 0.5, y + 0.5, fw - 1, fh - 1, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
        cairo_fill(cr);
        cairo_pattern_t* plate = cairo_pattern_create_linear(0, y, 0, y + fh);
        AddStop(plate, 0, Scaled(look.lcdBack, pressed ? 0.7 : 1.0));
        AddStop(plate, 1, Scaled(look.lcdBack, pressed ? 0.5 : 0.75));
        RoundedRect(cr, 1.5, y + 1.5, fw - 3, fh - 3, 2.5);
        cairo_set_source(cr, plate);
        cairo_fill(cr);
        cairo_pattern_destroy(plate);
        // Emblem: three rising bars in the accent colour.
        for (int i = 0; i < 3; ++i)
        {
            cairo_rectangle(cr, 5 + 3 * i + d, y + fh - 4 - (3 + 2 * i) + d, 2, 3 + 2 * i);
        }
        SetRgb(cr, look.accent);
        cairo_fill(cr);
        DrawText(cr, "NUV-Q", 16 + d, y + 11 + d, 42, 0, look.lcdText, TextStyle{10.5, true});
        DrawText(cr, "MULTI FX", fw - 4 + d, y + 10.5 + d, 30, 1, Mix(look.lcdText, look.lcdBack, 0.35),
            TextStyle{5.5, false});
    }
}

void DrawFont(cairo_t* cr, const BitmapInfo& b)
{
    const bool invert = std::strstr(b.name, "Invert") != nullptr;
    Rgb ink = Hex(0x5FE3FF);
    if (std::strstr(b.name, "Black") != nullptr)
        ink = Hex(0x111111);
    else if (std::strstr(b.name, "White") != nullptr)
        ink = Hex(0xFFFFFF);
    else if (std::strstr(b.name, "Gray") != nullptr)
        ink = Hex(0xC4CBD0);
    const int gh = b.FrameHeight();
    const int top = gh == 9 ? 1 : 0;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int g = 0; g < b.frames; ++g)
    {
        const double y = g * gh;
        if (g == 1)
        {
            // The caret: a bar at the cell's left edge over the glyph rows.
            cairo_rectangle(cr, 0, y + top, 1, gh - top);
            SetRgb(cr, ink);
            cairo_fill(cr);
            continue;
        }
        if (g < kPixelFontFirst || g > kPixelFontLast)
            continue;
        if (invert)
        {
            cairo_rectangle(cr, 0, y, b.width, gh);
            SetRgb(cr, ink);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            DrawGlyph(cr, g, 0, y, top);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        else
        {
            SetRgb(cr, ink);
            DrawGlyph(cr, g, 0, y, top);
        }
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void DrawMeter(cairo_t* cr, const BitmapInfo& b)
{
    const bool lit = std::strcmp(b.name, "CmnVuMeter") == 0;
    // -40..0 dB across the bar: green to -12 dB, amber to -3 dB, red above.
    for (int x = 0; x < b.width; ++x)
    {
        const double db = -40.0 + 40.0 * (x + 0.5) / b.width;
        Rgb c = db < -12 ? Hex(0x38D25A) : (db < -3 ? Hex(0xF2C230) : Hex(0xFF3B2B));
        if (!lit)
            c = Mix(Hex(0x101214), c, 0.22);
        cairo_rectangle(cr, x, 0, 1, b.height);
        SetRgb(cr, c);
        cairo_fill(cr);
    }
}

void DrawFaderCap(cairo_t* cr, const BitmapInfo& b)
{
    // Ten rows of cap; the two rows below stay transparent so the cap's shadow area shows the track.
    const double h = b.height - 2;
    RoundedRect(cr, 0, 0, b.width, h, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.9);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(body, 0, Hex(0xF2F3F1));
    AddStop(body, 0.5, Hex(0xB9BDBA));
    AddStop(body, 1, Hex(0x7D8280));
    RoundedRect(cr, 1, 1, b.width - 2, h - 2, 1.5);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_rectangle(cr, 11, 1, 1, h - 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    cairo_fill(cr);
    cairo_rectangle(cr, 12, 1, 1, h - 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

}  // namespace

void DrawImage(cairo_surface_t* surface, int32_t id)
{
    const BitmapInfo& b = kBitmaps[id];
    cairo_t* cr = cairo_create(surface);
    switch (b.kind)
    {
    case ImageKind::kBackground:
        DrawPanelBackground(cr, id, b);
        break;
    case ImageKind::kKnob:
        DrawKnobStrip(cr, b, LookOfName(b.name), std::strstr(b.name, "ZMod") != nullptr);
        break;
    case ImageKind::kLed:
        for (int f = 0; f < b.frames; ++f)
            DrawLamp(cr, 0, f * b.FrameHeight(), LampColourOfName(b.name), f == 1);
        break;
    case ImageKind::kSlideSwitchV:
        // Frame v lights the lamp of position v: the upper lamp is the higher position.
        for (int f = 0; f < b.frames; ++f)
        {
            DrawLamp(cr, 0, f * b.FrameHeight(), LampColourOfName(b.name), f == 1);
            DrawLamp(cr, 0, f * b.FrameHeight() + skins::kLampSize, LampColourOfName(b.name), f == 0);
        }
        break;
    case ImageKind::kSlideSwitchH:
        // Frame v lights the lamp of position v: the left lamp is the higher position.
        for (int f = 0; f < b.frames; ++f)
        {
            const double x = f * b.FrameWidth();
            DrawLamp(cr, x, 0, LampColourOfName(b.name), f == 1);
            DrawLamp(cr, x + b.FrameWidth() - skins::kLampSize, 0, LampColourOfName(b.name), f == 0);
        }
        break;
    case ImageKind::kSwitch:
        DrawSwitchStrip(cr, id, b);
        break;
    case ImageKind::kButton:
        DrawButtonStrip(cr, id, b);
        break;
    case ImageKind::kLogo:
        DrawLogo(cr, b);
        break;
    case ImageKind::kFaderCap:
        DrawFaderCap(cr, b);
        break;
    case ImageKind::kMeter:
        DrawMeter(cr, b);
        break;
    case ImageKind::kFont8:
    case ImageKind::kFont9:
        DrawFont(cr, b);
        break;
    case ImageKind::kScrollArrows:
        DrawScrollArrows(cr, b);
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

}  // namespace nuvq::artwork
