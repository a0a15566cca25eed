// Images decoded once for every frame of the process that shows them: the first user of a
// resource id decodes it, later users get the same bitmap, and the last one to let go frees it.
// Users may come from different threads (one host, several editor threads); the register is
// locked, a held bitmap is not. Portable.
#pragma once

#include <cstdint>

class CBitmap;

// The process's bitmap of the PNG (or platform) resource id, with one more user. Never null:
// an id without an image gives a bitmap that holds none, as CBitmap(id) does.
CBitmap* acquireSharedBitmap(int32_t resourceId);
// One user fewer of a bitmap acquireSharedBitmap gave; the register's reference goes with the
// last. Views that still hold the bitmap keep their own references.
void releaseSharedBitmap(CBitmap* bitmap);
// How many distinct images are held for users now.
int32_t sharedBitmapCount();

// The size of the picture in the PNG resource id, read from its header without decoding it;
// false when the module has no such PNG.
bool resourceImageSize(int32_t resourceId, int32_t& width, int32_t& height);
