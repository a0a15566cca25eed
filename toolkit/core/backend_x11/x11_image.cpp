/*
 * Builds a client-side image that software raster surfaces are copied through into X drawables. It
 * tries a shared-memory image first and falls back to a buffer on the heap. put() clips the area
 * and converts the surface's pixels into the visual's layout. It then sends the area and waits for
 * the server to answer. Errors on the way are caught by error traps, so put() and the attach step
 * report false and the host's error handler does not see them.
 */
#include "toolkit/core/backend_x11/x11_image.h"

#include "toolkit/core/backend_x11/x11_error_trap.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace
{
// The shift is the position of the mask's lowest set bit and the bits are the length of the run
// from there: 0xF800 gives shift 11 and 5 bits. A mask of 0 gives 0 and 0.
void channelOf(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (!mask) return;
    while (!(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1)
    {
        mask >>= 1;
        ++bits;
    }
}

// Scales an 8-bit channel to the width of its field, then moves it into place: 0xFF into 5 bits at
// shift 11 gives 0x1F << 11, and 0xFF into 10 bits gives 0x3FC. A channel with no bits contributes
// nothing.
unsigned long place(uint32_t channel8, int shift, int bits)
{
    if (bits <= 0) return 0;
    const unsigned long value = bits >= 8 ? channel8 << (bits - 8) : channel8 >> (8 - bits);
    return value << shift;
}

bool hostIsLittleEndian()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}
} // namespace

CX11Image::CX11Image(Display* display, Visual* visual, int depth, int width, int height)
    : display(display)
{
    // With bad arguments the image stays null, so valid() is false and put() returns false.
    if (!display || !visual || width <= 0 || height <= 0) return;
    if (!createShared(visual, depth, width, height))
    {
        // With a null buffer and 0 bytes per line, Xlib works out the row stride itself. The
        // zeroed buffer is allocated afterwards from that stride.
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image) return;
        image->data = static_cast<char*>(
            std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
        if (!image->data)
        {
            XDestroyImage(image);
            image = nullptr;
            return;
        }
    }
    channelOf(visual->red_mask, redShift, redBits);
    channelOf(visual->green_mask, greenShift, greenBits);
    channelOf(visual->blue_mask, blueShift, blueBits);
    const unsigned long colour = visual->red_mask | visual->green_mask | visual->blue_mask;
    // Depth 32 takes the full 32-bit mask directly. With colour masks of 0xFFFFFF at depth 32, the
    // filler is 0xFF000000; at depth 24 it is 0.
    const unsigned long all = depth >= 32 ? 0xFFFFFFFFul : ((1ul << depth) - 1);
    filler = all & ~colour;
    const bool imageLittle = image->byte_order == LSBFirst;
    // Only in this layout can convert() copy the surface's low 24 bits straight into the image row
    // instead of going through XPutPixel.
    directLayout = image->bits_per_pixel == 32 && imageLittle == hostIsLittleEndian() &&
                   visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                   visual->blue_mask == 0xFF;
}

bool CX11Image::createShared(Visual* visual, int depth, int width, int height)
{
    // Asked first without a word: Xlib prints a warning when a missing extension is queried.
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "MIT-SHM", &opcode, &event, &error)) return false;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps)) return false;
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid >= 0)
    {
        void* address = shmat(segment.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1))
        {
            segment.shmaddr = image->data = static_cast<char*>(address);
            segment.readOnly = False;
            bool attached = false;
            {
                // A server that cannot reach the segment fails the attach. The trap counts that
                // error, and sync makes it arrive before the result is read.
                CX11ErrorTrap trap(display);
                attached = XShmAttach(display, &segment) != 0;
                trap.sync();
                attached = attached && !trap.failed();
            }
            // Marked for removal now: the segment goes when both sides have let go of it,
            // however the process ends.
            shmctl(segment.shmid, IPC_RMID, nullptr);
            if (attached)
            {
                shared = true;
                return true;
            }
            shmdt(address);
        }
        else
        {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
    }
    // The data pointed into shared memory or nowhere, not into a heap buffer, so it is cleared
    // before XDestroyImage.
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
    segment = {};
    return false;
}

CX11Image::~CX11Image()
{
    if (!image) return;
    if (shared)
    {
        {
            // The trap's end waits for the server, so the server has detached before the client
            // detaches below.
            CX11ErrorTrap trap(display);
            XShmDetach(display, &segment);
        }
        // Cleared so that XDestroyImage does not free the shared memory.
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(segment.shmaddr);
        return;
    }
    XDestroyImage(image); // frees the pixel buffer as well
}

// Writes each pixel at the same coordinates it has on the surface. The area must already lie
// inside both the surface and the image, as put() ensures.
void CX11Image::convert(const CSoftSurface& surface, const CRect& area)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
    {
        const CSoftPixel* source = surface.row(y);
        if (directLayout)
        {
            auto* target = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
            for (int32_t x = area.left; x < area.right; ++x)
                target[x] = (source[x] & 0xFFFFFFu) | static_cast<uint32_t>(filler);
            continue;
        }
        for (int32_t x = area.left; x < area.right; ++x)
        {
            const CSoftPixel p = source[x];
            // For a 5-6-5 visual, 0xFF8040 becomes 0xF800 | 0x400 | 0x08 = 0xFC08.
            const unsigned long value = place((p >> 16) & 0xFF, redShift, redBits) |
                                        place((p >> 8) & 0xFF, greenShift, greenBits) |
                                        place(p & 0xFF, blueShift, blueBits) | filler;
            XPutPixel(image, x, y, value);
        }
    }
}

bool CX11Image::put(Drawable drawable, GC gc, const CSoftSurface& surface, const CRect& area)
{
    if (!image) return false;
    CRect r = area;
    // Clipped to the smaller of the two sizes. An area from (-10, 0) to (50, 20) on a 40 by 20
    // image becomes (0, 0) to (40, 20).
    r.bound(CRect(0, 0, std::min(image->width, surface.width()),
                  std::min(image->height, surface.height())));
    if (r.isEmpty()) return true;
    convert(surface, r);
    // An error for a drawable that is gone is counted here, and put() returns false.
    CX11ErrorTrap trap(display);
    if (shared)
        XShmPutImage(display, drawable, gc, image, r.left, r.top, r.left, r.top,
                     static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), False);
    else
        XPutImage(display, drawable, gc, image, r.left, r.top, r.left, r.top,
                  static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
    // The shared image must not be written again before the server has read it.
    trap.sync();
    return !trap.failed();
}
