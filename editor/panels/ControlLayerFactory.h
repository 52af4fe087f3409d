#pragma once
// The panel class of each effect type, indexed as the effect registry. Codes outside the
// registry get the No Effect panel, built with that code.
#include <cstdint>

class COrvBmp;
class CR4417FxVst;
class CR4417FxControlLayer;

// Null when the allocation fails.
CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
