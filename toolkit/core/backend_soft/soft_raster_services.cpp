/*
 * Makes off-screen images as CSoftDevice memory surfaces; the device passed as a model is not
 * used, and a given pixel block is copied in with its rows reversed.
 */
#include "toolkit/core/backend_soft/soft_raster_services.h"

#include "toolkit/core/backend_soft/soft_device.h"

#include <cstring>

CDrawDevice* CSoftRasterServices::createImageDevice(CDrawDevice*, int32_t width, int32_t height)
{
    return new CSoftDevice(width, height);
}

CDrawDevice* CSoftRasterServices::createPixelImageDevice(int32_t width, int32_t height,
                                                         const uint32_t* pixels)
{
    auto* device = new CSoftDevice(width, height);
    CSoftSurface& surface = device->surface();
    // Source row y goes to surface row height-1-y, so with height 4 the first source row lands in
    // row 3; a null block leaves the surface zeroed.
    if (pixels)
        for (int32_t y = 0; y < surface.height(); ++y)
            std::memcpy(surface.row(surface.height() - 1 - y),
                        pixels + static_cast<size_t>(y) * surface.width(),
                        sizeof(CSoftPixel) * surface.width());
    return device;
}
