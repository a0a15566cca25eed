#include "toolkit/core/shared_bitmaps.h"

#include "toolkit/core/backend/resources.h"
#include "toolkit/core/bitmap.h"
#include "toolkit/core/geometry.h"
#include "toolkit/core/image_reduce.h"
#include "toolkit/core/png_image.h"

#include <mutex>
#include <vector>

namespace
{

// Scales besides 1x whose images stay registered per picture: two screens of different scales
// (a laptop's and a monitor's) then both open without decoding again.
constexpr size_t kKeptScales = 2;

struct SharedEntry
{
    int32_t resourceId; // the 1x id
    double scale;
    CBitmap* bitmap;
    uint64_t lastAsked; // of the register's requests, the last one that gave this entry
};

struct SharedBitmapRegister
{
    ~SharedBitmapRegister()
    {
        for (SharedEntry& entry : entries)
            entry.bitmap->dropReference();
    }

    std::mutex mutex;
    std::vector<SharedEntry> entries;
    uint64_t requests = 0;
};

SharedBitmapRegister& sharedBitmaps()
{
    // Destroyed when the module unloads (or the program ends), with the images it holds.
    static SharedBitmapRegister shared;
    return shared;
}

CBitmap* findEntry(SharedBitmapRegister& shared, int32_t resourceId, double scale)
{
    for (SharedEntry& entry : shared.entries)
        if (entry.resourceId == resourceId && entry.scale == scale)
        {
            entry.lastAsked = ++shared.requests;
            return entry.bitmap;
        }
    return nullptr;
}

// Makes room for one more scale of the picture: beyond kKeptScales, the scale asked for least
// recently goes (a frame still showing it keeps its own references).
void makeRoomForAScale(SharedBitmapRegister& shared, int32_t resourceId)
{
    for (;;)
    {
        size_t kept = 0;
        auto oldest = shared.entries.end();
        for (auto it = shared.entries.begin(); it != shared.entries.end(); ++it)
        {
            if (it->resourceId != resourceId || it->scale == 1.0) continue;
            ++kept;
            if (oldest == shared.entries.end() || it->lastAsked < oldest->lastAsked) oldest = it;
        }
        if (kept < kKeptScales) return;
        oldest->bitmap->dropReference();
        shared.entries.erase(oldest);
    }
}

// The rendering to reduce from: the smallest at or above the scale, else the largest.
int32_t renderingFor(const CImageRenderings& renderings, double scale, int32_t& factor)
{
    const int32_t ids[3] = {renderings.at1x, renderings.at2x, renderings.at3x};
    for (int32_t k = 1; k <= 3; ++k)
        if (ids[k - 1] && scale <= k)
        {
            factor = k;
            return ids[k - 1];
        }
    for (int32_t k = 3; k >= 1; --k)
        if (ids[k - 1])
        {
            factor = k;
            return ids[k - 1];
        }
    factor = 1;
    return 0;
}

// Decodes the rendering and brings it to the scale's pixel size.
CBitmap* makeScaledBitmap(const CImageRenderings& renderings, double scale)
{
    auto* bitmap = new CBitmap(0);
    int32_t factor = 1;
    const int32_t id = renderingFor(renderings, scale, factor);
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!id || !findResource(id, "PNG", data, size)) return bitmap;

    PngImage decoded;
    if (!decodePng(data, size, decoded)) return bitmap;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    if (!renderings.at1x || !resourceImageSize(renderings.at1x, viewWidth, viewHeight))
    {
        viewWidth = decoded.width / factor;
        viewHeight = decoded.height / factor;
    }
    const int32_t pixelWidth = scaleCoordinate(viewWidth, scale);
    const int32_t pixelHeight = scaleCoordinate(viewHeight, scale);
    if (decoded.width == pixelWidth && decoded.height == pixelHeight)
    {
        bitmap->loadFromPixels(decoded, viewWidth, viewHeight, scale, renderings.at1x);
        return bitmap;
    }
    PngImage reduced;
    if (reduceImage(decoded, pixelWidth, pixelHeight, reduced))
        bitmap->loadFromPixels(reduced, viewWidth, viewHeight, scale, renderings.at1x);
    return bitmap;
}

} // namespace

CBitmap* sharedBitmap(int32_t resourceId)
{
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (CBitmap* bitmap = findEntry(shared, resourceId, 1.0)) return bitmap;
    auto* bitmap = new CBitmap(resourceId);
    shared.entries.push_back(SharedEntry{resourceId, 1.0, bitmap, ++shared.requests});
    return bitmap;
}

CBitmap* sharedBitmap(const CImageRenderings& renderings, double scale)
{
    if (!(scale > 1.0)) return sharedBitmap(renderings.at1x);
    SharedBitmapRegister& shared = sharedBitmaps();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (CBitmap* bitmap = findEntry(shared, renderings.at1x, scale)) return bitmap;
    makeRoomForAScale(shared, renderings.at1x);
    CBitmap* bitmap = makeScaledBitmap(renderings, scale);
    shared.entries.push_back(SharedEntry{renderings.at1x, scale, bitmap, ++shared.requests});
    return bitmap;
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
