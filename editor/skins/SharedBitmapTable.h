#pragma once
// The process's decoded skin images, one COrvBmp per BitmapId. Every entry is an allocated
// bitmap; an image that failed to load is an empty one (size 0), never a null entry.
#include "editor/skins/BitmapIds.h"

class COrvBmp;

typedef COrvBmp* SharedBitmapTable[nuvq::skins::kNumBitmaps];
