/*
 * Keeps a bitmap as a platform image device with its logical size, pixel size and scale, loaded
 * from a PNG resource, a platform bitmap, PNG data or ready pixels, or created blank for a frame.
 * Every load begins with dispose, so a failed load leaves an empty bitmap. Drawing goes through
 * clippedBlock, which clips the request to the bitmap, moves it into device coordinates and, when
 * either side is scaled, into pixels. draw, drawAlphaBlend and drawTransparent then copy, blend or
 * key out a colour according to whether the image carries alpha, and a mask taken by
 * setTransparencyMask turns the keyed draw into copies of row runs.
 */
#include "toolkit/core/bitmap.h"

#include "toolkit/core/backend/draw_device.h"
#include "toolkit/core/backend/platform_bitmap.h"
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/backend/resources.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame_services.h"
#include "toolkit/core/png_image.h"

#include <algorithm>

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId)
{
    // The load's result is not checked: a missing resource leaves a 0 by 0 bitmap.
    loadFromResource(resourceId);
    transparentColor = kColorTransparent;
}

// The pixel size is the logical size scaled by the frame's factor, 1.0 without a frame.
CBitmap::CBitmap(CFrame* frame, int32_t width, int32_t height)
    : width(width), height(height), pixelScale(frame ? frameScaleFactor(frame) : 1.0),
      pixelWidth(scaleCoordinate(width, pixelScale)),
      pixelHeight(scaleCoordinate(height, pixelScale))
{
    image = platformServices().createImageDevice(nullptr, pixelWidth, pixelHeight);
}

CBitmap::~CBitmap()
{
    dispose();
}

void CBitmap::dispose()
{
    // The image is owned; resourceId and transparentColor survive a dispose.
    delete image;
    image = nullptr;
    mask.clear();
    width = 0;
    height = 0;
    pixelScale = 1.0;
    pixelWidth = 0;
    pixelHeight = 0;
    noAlpha = false;
}

bool CBitmap::loadFromResource(int32_t id)
{
    dispose();
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A PNG resource takes precedence over a platform bitmap of the same id.
    if (findResource(id, "PNG", data, size)) return loadFromPngData(data, size);

    // No PNG of that id: the module's own bitmap format, which carries no alpha.
    int32_t w = 0;
    int32_t h = 0;
    CDrawDevice* platformImage = loadPlatformBitmap(id, w, h);
    if (!platformImage) return false;
    image = platformImage;
    width = pixelWidth = w;
    height = pixelHeight = h;
    // Selects the copy and colour-key paths when drawing.
    noAlpha = true;
    return true;
}

bool CBitmap::loadFromPngData(const uint8_t* data, size_t size)
{
    dispose();
    if (!data) return false;
    PngImage decoded;
    decodePng(data, size, decoded);
    // A header that was read sizes the bitmap even when no image could be made from it; rows
    // that were read stay in the image when decoding stopped early.
    if (!decoded.pixels.empty())
    {
        width = decoded.width;
        height = decoded.height;
        image = platformServices().createPixelImageDevice(
            width, height, reinterpret_cast<const uint32_t*>(decoded.pixels.data()));
        // Without a device the size drops to zero, and the pixel size follows.
        if (!image) width = height = 0;
        pixelWidth = width;
        pixelHeight = height;
    }
    noAlpha = false;
    // True whenever data is given, even when decoding gave no pixels.
    return true;
}

bool CBitmap::loadFromPixels(const PngImage& pixels, int32_t viewWidth, int32_t viewHeight,
                             double scale, int32_t id)
{
    dispose();
    // Set before the checks, so it stays even when the load fails.
    resourceId = id;
    // !(scale > 0) also rejects NaN; the pixels must match the view size at that scale.
    if (!(scale > 0) || pixels.width != scaleCoordinate(viewWidth, scale) ||
        pixels.height != scaleCoordinate(viewHeight, scale) || pixels.pixels.empty())
        return false;
    image = platformServices().createPixelImageDevice(
        pixels.width, pixels.height, reinterpret_cast<const uint32_t*>(pixels.pixels.data()));
    if (!image) return false;
    width = viewWidth;
    height = viewHeight;
    pixelScale = scale;
    pixelWidth = pixels.width;
    pixelHeight = pixels.height;
    noAlpha = false;
    return true;
}

bool CBitmap::loadFromPath(const void*)
{
    // Loading from a path always leaves the bitmap empty and fails.
    dispose();
    return false;
}

bool CBitmap::clippedBlock(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset,
                           CRect& source, CRect& dest) const
{
    if (!context || !context->getDevice() || !image) return false;
    // Work in 64 bits so that extreme offsets and sizes cannot overflow.
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    // Example: a 10 by 10 rect at source offset (-3,2) over an 8 by 8 bitmap gives source
    // (0,2,7,8), and dest starts 3 pixels right of rect.left plus the context offset.
    const int64_t left = std::max<int64_t>(sourceOffset.x, 0);
    const int64_t top = std::max<int64_t>(sourceOffset.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(sourceOffset.x) + w, width);
    const int64_t bottom = std::min<int64_t>(int64_t(sourceOffset.y) + h, height);
    if (left >= right || top >= bottom) return false;
    source = CRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    const int64_t destLeft = int64_t(rect.left) + context->offset.x + (left - sourceOffset.x);
    const int64_t destTop = int64_t(rect.top) + context->offset.y + (top - sourceOffset.y);
    // A destination outside 32-bit coordinates draws nothing.
    if (destLeft < INT32_MIN || destTop < INT32_MIN || destLeft + (right - left) > INT32_MAX ||
        destTop + (bottom - top) > INT32_MAX)
        return false;
    dest = CRect(int32_t(destLeft), int32_t(destTop), int32_t(destLeft + (right - left)),
                 int32_t(destTop + (bottom - top)));
    const double deviceScale = context->getScaleFactor();
    // Unscaled on both sides, logical coordinates are already pixels.
    if (deviceScale == 1.0 && pixelScale == 1.0) return true;

    // To pixels: the destination at the context's scale, the source at the image's; the block
    // is what both hold.
    dest = scaleRect(dest, deviceScale);
    const CPoint origin = scalePoint(CPoint(source.left, source.top), pixelScale);
    // Both rectangles get the same size, so nothing is stretched: at differing scales the image
    // draws at its own pixel size, cut to what both hold.
    const int32_t blockWidth = std::min(dest.width(), pixelWidth - origin.x);
    const int32_t blockHeight = std::min(dest.height(), pixelHeight - origin.y);
    if (blockWidth <= 0 || blockHeight <= 0) return false;
    source = CRect(origin.x, origin.y, origin.x + blockWidth, origin.y + blockHeight);
    dest.right = dest.left + blockWidth;
    dest.bottom = dest.top + blockHeight;
    return true;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset)
{
    // Bitmaps with alpha always blend.
    if (!noAlpha)
    {
        drawAlphaBlend(context, rect, sourceOffset, 255);
        return;
    }
    CRect source, dest;
    if (!clippedBlock(context, rect, sourceOffset, source, dest)) return;
    context->getDevice()->copyBlock(dest, *image, CPoint(source.left, source.top));
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset,
                             uint8_t alpha)
{
    CRect source, dest;
    if (!clippedBlock(context, rect, sourceOffset, source, dest)) return;
    // An image without alpha at full opacity is a plain copy.
    if (noAlpha && alpha == 255)
    {
        context->getDevice()->copyBlock(dest, *image, CPoint(source.left, source.top));
        return;
    }
    // Without the platform's blend function the back end draws nothing.
    context->getDevice()->alphaBlend(dest, *image, source, alpha);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset)
{
    if (!noAlpha)
    {
        // A PNG bitmap draws with its own alpha; the transparent colour does not apply.
        drawAlphaBlend(context, rect, sourceOffset, 255);
        return;
    }
    CRect source, dest;
    if (!clippedBlock(context, rect, sourceOffset, source, dest)) return;
    CDrawDevice* target = context->getDevice();
    // Without a mask the device keys out the transparent colour in its platform form.
    if (mask.empty())
    {
        target->transparentCopy(dest, *image, source, platformColor(transparentColor));
        return;
    }
    // With a mask: copy the runs of each row where the mask is clear; the destination stays
    // where it is set.
    for (int32_t y = source.top; y < source.bottom; ++y)
    {
        // The mask has one byte per pixel in rows of pixelWidth; source is already in pixels here.
        // A row of 1,0,0,1,0 copies the runs [1,3) and [4,5) as one-pixel-high blocks.
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * pixelWidth;
        int32_t x = source.left;
        while (x < source.right)
        {
            while (x < source.right && row[x])
                ++x;
            const int32_t runStart = x;
            while (x < source.right && !row[x])
                ++x;
            // Only at the end of the row does no clear pixel follow.
            if (x == runStart) continue;
            const int32_t dx = dest.left + (runStart - source.left);
            const int32_t dy = dest.top + (y - source.top);
            target->copyBlock(CRect(dx, dy, dx + (x - runStart), dy + 1), *image,
                              CPoint(runStart, y));
        }
    }
}

void CBitmap::setTransparencyMask(CDrawContext* context, const CPoint& offset)
{
    // Cleared first, so an early return leaves no mask.
    mask.clear();
    if (!context || !context->getDevice() || pixelWidth <= 0 || pixelHeight <= 0) return;
    CDrawDevice* device = context->getDevice();
    const uint32_t key = platformColor(transparentColor);
    const CPoint corner = context->toDevice(offset);
    mask.assign(static_cast<size_t>(pixelWidth) * pixelHeight, 0);
    for (int32_t y = 0; y < pixelHeight; ++y)
        for (int32_t x = 0; x < pixelWidth; ++x)
        {
            const CPoint p(corner.x + x, corner.y + y);
            // A byte is 1 where the device pixel at the offset equals the key colour, so those
            // pixels keep the destination when drawn.
            mask[static_cast<size_t>(y) * pixelWidth + x] = device->getPixel(p) == key;
        }
}

void drawViewBitmap(CBitmap* bitmap, CDrawContext* context, const CRect& rect,
                    const CPoint& sourceOffset, bool transparent)
{
    // bitmap must not be null; either path may draw nothing when clipping leaves no block.
    if (transparent)
        bitmap->drawTransparent(context, rect, sourceOffset);
    else
        bitmap->draw(context, rect, sourceOffset);
}
