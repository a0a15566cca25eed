// The frame's window on X11: one connection to the X server of its own (hosts give a VST 2.4
// plug-in no event loop, so each editor reads its own events when the host gives it idle time),
// one child window of the host's window, the surface the software raster draws the window into
// and the image that puts it on the screen. Handles of the back end point at a CX11Handle: the
// frame's own window, or a window of the host reached through the frame window's connection.
// X11 back end only.
#pragma once

#include "toolkit/core/backend_soft/soft_raster_services.h"
#include "toolkit/core/backend_soft/soft_surface.h"
#include "toolkit/core/backend_x11/x11_image.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

class CFrame;
class CX11EditField;
class CX11Window;

struct CX11Handle
{
    CX11Window* connection = nullptr; // whose Display reaches the window
    Window xid = 0;
};

// The platform services of the X11 back end. Without a window there is no connection to ask:
// no pointer, no buttons. Handles reach their window's connection through forWindow.
class CX11PlatformServices : public CSoftRasterServices
{
public:
    CDrawDevice* createWindowDevice(void* window) override;
    bool cursorPosition(CPoint&) override { return false; }
    bool windowRect(void* window, CRect& screenRect) override;
    bool keyDown(CInputKey) override { return false; }
    bool buttonsSwapped() override { return false; }
    uint32_t tickCount() override;
    uint32_t messageTime() override { return tickCount(); }
    uint32_t doubleClickTime() override;
    bool takeQueuedLeftButtonDown() override { return false; }
    void sleep(uint32_t milliseconds) override;
    CPlatformServices& forWindow(void* window) override;
};

// The pointer and the buttons read from the server over one window's connection.
class CX11WindowInput : public CX11PlatformServices
{
public:
    explicit CX11WindowInput(CX11Window& window) : window(window) {}

    bool cursorPosition(CPoint& screenPoint) override;
    bool keyDown(CInputKey key) override;
    bool takeQueuedLeftButtonDown() override;

private:
    CX11Window& window;
};

class CX11Window : public CX11Handle
{
public:
    // A visible child window of parent of width x height whose events go to frame, on a
    // connection of its own; null without a display or when parent names no window.
    static CX11Window* create(Window parent, int32_t width, int32_t height, const char* className,
                              CFrame* frame);
    ~CX11Window();
    CX11Window(const CX11Window&) = delete;
    CX11Window& operator=(const CX11Window&) = delete;

    Display* display() const { return connectionDisplay; }
    // The window is gone: the host destroyed it with its parent, or it refused a request.
    bool gone() const { return windowGone; }
    void unlinkFrame() { frame = nullptr; }
    CFrame* getFrame() const { return frame; }

    // Delivers the queued events without waiting for more. Called again from inside an event's
    // handling (a control's mouse loop), it handles paints and the window's destruction and
    // keeps presses and keys for later.
    void processEvents();

    // Drawing: the window's surface, put to the screen in parts.
    CSoftSurface& surface() { return windowSurface; }
    void putSurface(const CRect& area);
    void resize(int32_t width, int32_t height);
    bool sharedMemory() const { return image && image->sharedMemory(); }
    Visual* visual() const { return windowVisual; }
    int depth() const { return windowDepth; }

    // Geometry and the window tree, for this window and the host's windows above it.
    CX11Handle* handleFor(Window window);
    CX11Handle* parentOf(const CX11Handle& handle);
    bool screenRect(const CX11Handle& handle, CRect& rect);
    CPoint screenToClient(const CX11Handle* handle, const CPoint& screenPoint);
    bool className(const CX11Handle& handle, char* name, int32_t capacity);
    void resizeHandle(const CX11Handle& handle, int32_t width, int32_t height);
    bool viewable();

    // The pointer: its screen position and the button and modifier mask (one query serves the
    // reads of one poll).
    bool queryPointer(CPoint& screenPoint, unsigned int& mask);
    bool takeQueuedLeftPress();

    // Cursors: the X cursor defined on the window (None: the parent's).
    Cursor currentCursor() const { return cursor; }
    void showCursor(int32_t type);
    void defineCursor(Cursor shape);

    // The edit field over the frame, while one is open; its events come through here.
    void attachField(CX11EditField* field) { editField = field; }
    void detachField(CX11EditField* field);

    CX11WindowInput& input() { return windowInput; }

private:
    CX11Window(Display* display, CFrame* frame);
    void dispatch(XEvent& event, bool nested);
    void frameEvent(XEvent& event);
    void markGoneIf(bool failed);

    Display* connectionDisplay = nullptr;
    CFrame* frame = nullptr;
    Visual* windowVisual = nullptr;
    int windowDepth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    CSoftSurface windowSurface{0, 0};
    std::unique_ptr<CX11Image> image;
    bool windowGone = false;
    int32_t dispatchDepth = 0;
    std::vector<XEvent> deferred; // presses and keys that arrived inside an event's handling
    std::vector<std::unique_ptr<CX11Handle>> hostWindows;
    Cursor cursor = 0;
    Cursor systemCursors[16] = {};
    CX11EditField* editField = nullptr;
    CX11WindowInput windowInput{*this};
    // The last pointer query, reused within the same millisecond.
    uint32_t pointerTicks = 0;
    bool pointerValid = false;
    CPoint pointerPosition;
    unsigned int pointerMask = 0;
};

// The monotonic millisecond clock of the X11 back end.
uint32_t x11TickCount();
