#include "toolkit/core/shared_bitmaps.h"

#include "toolkit/core/backend/resources.h"
#include "toolkit/core/bitmap.h"
#include "toolkit/core/png_image.h"

#include <mutex>
#include <vector>

namespace
{

struct SharedBitmap
{
    int32_t resourceId;
    CBitmap* bitmap;
    int32_t users;
};

struct SharedBitmapRegister
{
    std::mutex mutex;
    std::vector<SharedBitmap> entries;
};

SharedBitmapRegister& sharedBitmaps()
{
    static SharedBitmapRegister shared;
    return shared;
}

} // namespace

CBitmap* acquireSharedBitmap(int32_t resourceId)
{
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (SharedBitmap& entry : shared.entries)
        if (entry.resourceId == resourceId)
        {
            ++entry.users;
            return entry.bitmap;
        }
    auto* bitmap = new CBitmap(resourceId);
    shared.entries.push_back(SharedBitmap{resourceId, bitmap, 1});
    return bitmap;
}

void releaseSharedBitmap(CBitmap* bitmap)
{
    if (!bitmap) return;
    CBitmap* last = nullptr;
    {
        SharedBitmapRegister& shared = sharedBitmaps();
        std::lock_guard<std::mutex> lock(shared.mutex);
        for (auto entry = shared.entries.begin(); entry != shared.entries.end(); ++entry)
        {
            if (entry->bitmap != bitmap) continue;
            if (--entry->users == 0)
            {
                last = entry->bitmap;
                shared.entries.erase(entry);
            }
            break;
        }
    }
    if (last) last->dropReference();
}

int32_t sharedBitmapCount()
{
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return static_cast<int32_t>(shared.entries.size());
}

bool resourceImageSize(int32_t resourceId, int32_t& width, int32_t& height)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    return findResource(resourceId, "PNG", data, size) && readPngSize(data, size, width, height);
}
