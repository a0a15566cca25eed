// Images decoded once per process for every frame that shows them: the first request for a
// resource id decodes it, later requests get the same bitmap, and it stays until the module
// unloads. Editors are closed and opened again all the time (each time a user hides and shows a
// plug-in's window); keeping the few images of a module costs one copy per process, not one per
// instance, and spares every later open the decoding. Requests may come from different threads
// (one host, several editor threads); the register is locked, a bitmap it gave is not. Portable.
#pragma once

#include <cstdint>

class CBitmap;

// The process's bitmap of the PNG (or platform) resource id. Never null: an id without an image
// gives a bitmap that holds none, as CBitmap(id) does. The register keeps a reference; a view
// that keeps the bitmap adds its own, as with any other.
CBitmap* sharedBitmap(int32_t resourceId);
// How many distinct images the register holds.
int32_t sharedBitmapCount();

// The size of the picture in the PNG resource id, read from its header without decoding it;
// false when the module has no such PNG.
bool resourceImageSize(int32_t resourceId, int32_t& width, int32_t& height);
