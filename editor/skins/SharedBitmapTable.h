#pragma once
// The process's decoded skin images, one COrvBmp per BitmapId, loaded once from the plug-in
// module's "PNG" resources and shared by every open editor, panel and layer of the process. Every
// entry is an allocated bitmap while any editor is open; an image that failed to load is an empty
// one (size 0), never a null entry.
//
// Threads. Hosts open and close the editors of different instances on different threads at
// the same time: acquiring and releasing count the users under one process-wide lock, the first
// acquire loads the table and the last release empties it, both inside that lock, so no editor
// ever sees a half-filled table. Reading entries needs no lock: an editor reads them only between
// its own acquire (in open) and release (in close). Drawing from the bitmaps is the UI lock's business (COrvLocks.h).
// GDI+ must run across an acquire and the matching release (the editor holds a session).

#include <cstdint>

#include "editor/skins/BitmapIds.h"

class COrvBmp;

typedef COrvBmp* SharedBitmapTable[nuvq::skins::kNumBitmaps];

namespace nuvq::skins
{

// The process's table: all null while no editor is open.
COrvBmp* const* SharedBitmaps();
// The first acquire loads every image of the module (OrvGetModuleHandle) in id order.
void AcquireSharedBitmapTable();
// The last release frees every image; call it while GDI+ still runs.
void ReleaseSharedBitmapTable();
// Every image not loaded yet, and every image while the table has no user; each under the
// table's lock.
void LoadSharedBitmaps();
void FreeSharedBitmaps();

// The skin that plug-in parameter 13 selects: its value as one of six steps, NaN and values
// outside 0..1 held to the nearest skin.
BackgroundIndex BackgroundIndexOf(float parameter13);

}  // namespace nuvq::skins
