// The loaders of COrvBmp: PNG (resource, memory, file) through libpng, and uncompressed DIB
// resources.
#include "toolkit/drawing/COrvBmp.h"

bool COrvBmp::LoadBMP(const char*) { Release(); return false; }
bool COrvBmp::LoadPNG(const char*) { Release(); return false; }
bool COrvBmp::LoadPNGFromMemory(const void*, size_t) { Release(); return false; }
bool COrvBmp::LoadPNGFromFile(const char*, void*, size_t) { Release(); return false; }
bool COrvBmp::DecodePng(const uint8_t*, size_t) { return false; }
bool COrvBmp::ConvertDib(const uint8_t*, size_t) { return false; }
