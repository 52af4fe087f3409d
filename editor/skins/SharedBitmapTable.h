#pragma once
// The process's skin bitmaps: one COrvBmp per BitmapId, decoded once from the plug-in module's
// "PNG" resources and shared by every editor, panel and layer of the process.
//
// Threads. Hosts create and delete plug-in instances, and so editors, on different threads at
// the same time: acquiring and releasing count the users under one process-wide lock, the first
// acquire loads the table and the last release empties it, both inside that lock, so no editor
// ever sees a half-filled table. Reading entries needs no lock: an editor reads them only between
// its own acquire and release. Drawing from the bitmaps is the UI lock's business (COrvLocks.h).
// GDI+ must run across an acquire and the matching release (the editor holds a session).

#include <cstdint>

#include "editor/skins/BitmapIds.h"

class COrvBmp;

namespace nuvq::skins
{

// The table: kNumBitmaps entries; all null while no editor holds it, otherwise every entry is an
// allocated bitmap, empty (size 0) when its image did not load.
COrvBmp* const* SharedBitmapTable();
// The first acquire loads every image of the module (OrvGetModuleHandle) in id order.
void AcquireSharedBitmapTable();
// The last release frees every image; call it while GDI+ still runs.
void ReleaseSharedBitmapTable();

// The skin that plug-in parameter 13 selects: its value as one of six steps, NaN and values
// outside 0..1 held to the nearest skin.
int32_t BackgroundIndexOf(float parameter13);

}  // namespace nuvq::skins
