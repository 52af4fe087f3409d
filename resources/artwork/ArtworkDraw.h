#pragma once
// Drawing of every skin image with Cairo, one function per image kind. Each function paints a
// whole, fresh ARGB surface of the image's size; the caller writes it out.

#include "editor/skins/BitmapIds.h"

#include <cairo.h>

namespace nuvq::artwork
{

// The font every printed text uses; the setup script installs it, so every machine draws the same.
constexpr const char* kLabelFontFamily = "DejaVu Sans";

// Draws image `id` onto `surface` (ARGB32, the image's size, cleared).
void DrawImage(cairo_surface_t* surface, int32_t id);

}  // namespace nuvq::artwork
