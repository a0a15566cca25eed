// An image on the client side of an X connection that the software raster's surfaces are put to
// windows through: in shared memory (MIT-SHM) when the server offers it and the segment can be
// attached, in the connection's own buffer otherwise. X11 back end only.
#pragma once

#include "toolkit/core/backend_soft/soft_surface.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

class CX11Image
{
public:
    CX11Image(Display* display, Visual* visual, int depth, int width, int height);
    ~CX11Image();
    CX11Image(const CX11Image&) = delete;
    CX11Image& operator=(const CX11Image&) = delete;

    bool valid() const { return image != nullptr; }
    bool sharedMemory() const { return shared; }
    int width() const { return image ? image->width : 0; }
    int height() const { return image ? image->height : 0; }

    // Copies area of the surface (its size is the image's) to the same place in the drawable
    // and waits until the server has read it. False when the server refused, e.g. because the
    // drawable is gone.
    bool put(Drawable drawable, GC gc, const CSoftSurface& surface, const CRect& area);

private:
    bool createShared(Visual* visual, int depth, int width, int height);
    void convert(const CSoftSurface& surface, const CRect& area);

    Display* display;
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};
    bool shared = false;
    // Where each 8-bit channel goes in a pixel value of the visual.
    int redShift = 0, greenShift = 0, blueShift = 0;
    int redBits = 8, greenBits = 8, blueBits = 8;
    unsigned long filler = 0;  // bits of no colour channel (alpha of 32-bit visuals): all set
    bool directLayout = false; // 32-bit pixels in the host's byte order, channels at 16, 8, 0
};
