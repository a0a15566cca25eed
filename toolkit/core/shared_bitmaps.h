// Images decoded once per process for every frame that shows them: the first request for a
// picture at a scale decodes it, later requests get the same bitmap. Editors are closed and
// opened again all the time (each time a user hides and shows a plug-in's window); keeping the
// few images of a module costs one copy per process, not one per instance, and spares every later
// open the decoding. The register keeps the 1x images until the module unloads, and of the other
// scales the two asked for last (a laptop's screen and a monitor): a screen setting changes
// rarely, and images at more scales would only hold memory (a frame still showing images the
// register let go keeps its own references).
// Requests may come from different threads (one host, several editor threads); the register is
// locked, a bitmap it gave is not. Portable.
#pragma once

#include <cstdint>

class CBitmap;

// The renderings of one picture among the module's PNG resources: the same artwork drawn at 1, 2
// and 3 pixels per view unit (0: no such rendering).
struct CImageRenderings
{
    int32_t at1x = 0;
    int32_t at2x = 0;
    int32_t at3x = 0;
};

// The process's bitmap of the PNG (or platform) resource id. Never null: an id without an image
// gives a bitmap that holds none, as CBitmap(id) does. The register keeps a reference; a view
// that keeps the bitmap adds its own, as with any other.
CBitmap* sharedBitmap(int32_t resourceId);
// The picture for a frame at `scale`: of the rendering at the scale or the nearest above it
// (the largest there is when none is), reduced to the scale's size once, here, with an
// area-weighted filter. Its view size is the 1x rendering's; its resource id the 1x id. Never
// null, as above.
CBitmap* sharedBitmap(const CImageRenderings& renderings, double scale);
// How many distinct images the register holds.
int32_t sharedBitmapCount();

// The size of the picture in the PNG resource id, read from its header without decoding it;
// false when the module has no such PNG.
bool resourceImageSize(int32_t resourceId, int32_t& width, int32_t& height);
