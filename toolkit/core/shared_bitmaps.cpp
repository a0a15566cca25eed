#include "toolkit/core/shared_bitmaps.h"

#include "toolkit/core/backend/resources.h"
#include "toolkit/core/bitmap.h"
#include "toolkit/core/png_image.h"

#include <mutex>
#include <vector>

namespace
{

struct SharedBitmapRegister
{
    ~SharedBitmapRegister()
    {
        for (CBitmap* bitmap : bitmaps)
            bitmap->dropReference();
    }

    std::mutex mutex;
    std::vector<CBitmap*> bitmaps;
};

SharedBitmapRegister& sharedBitmaps()
{
    // Destroyed when the module unloads (or the program ends), with the images it holds.
    static SharedBitmapRegister shared;
    return shared;
}

} // namespace

CBitmap* sharedBitmap(int32_t resourceId)
{
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (CBitmap* bitmap : shared.bitmaps)
        if (bitmap->getResourceId() == resourceId) return bitmap;
    auto* bitmap = new CBitmap(resourceId);
    shared.bitmaps.push_back(bitmap);
    return bitmap;
}

int32_t sharedBitmapCount()
{
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return static_cast<int32_t>(shared.bitmaps.size());
}

bool resourceImageSize(int32_t resourceId, int32_t& width, int32_t& height)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    return findResource(resourceId, "PNG", data, size) && readPngSize(data, size, width, height);
}
