// What every window system drawn by the software raster shares: off-screen images are memory
// surfaces of the raster, and there are no platform device contexts to wrap. The memory windows
// and the X11 windows derive their platform services from this. Software raster only.
#pragma once

#include "toolkit/core/backend/platform_services.h"

class CSoftRasterServices : public CPlatformServices
{
public:
    CDrawDevice* createImageDevice(CDrawDevice* like, int32_t width, int32_t height) override;
    CDrawDevice* createPixelImageDevice(int32_t width, int32_t height,
                                        const uint32_t* pixels) override;
    CDrawDevice* createDeviceForHandle(void*) override { return nullptr; }
};
