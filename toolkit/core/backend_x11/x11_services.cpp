// The X11 back end's services: frame windows on connections of their own, the pointer read over
// the window's connection, edit fields drawn by the toolkit. Every handle this back end gives
// out points at a CX11Handle; what a host passes as its window is an X window id.
#include "toolkit/core/backend/edit_window.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/backend_x11/x11_edit_field.h"
#include "toolkit/core/backend_x11/x11_resources.h"
#include "toolkit/core/backend_x11/x11_window.h"

#include <cstdint>

namespace
{
CX11Handle* handleOf(void* window)
{
    return static_cast<CX11Handle*>(window);
}

// The frame window behind a handle; null for a host window's handle.
CX11Window* frameWindowOf(void* window)
{
    CX11Handle* handle = handleOf(window);
    return handle && handle->connection == handle ? handle->connection : nullptr;
}

Window hostWindowId(void* window)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}

class CX11WindowServices : public CWindowServices
{
public:
    // X has no window classes: the name goes into each window's class hint instead.
    bool registerFrameClass(const char*) override { return true; }
    void unregisterFrameClass(const char*) override {}

    void* createFrameWindow(const char* className, void* parent, int32_t width, int32_t height,
                            CFrame* frame) override
    {
        CX11Window* window =
            CX11Window::create(hostWindowId(parent), width, height, className, frame);
        return static_cast<CX11Handle*>(window);
    }
    void destroyFrameWindow(void* window) override
    {
        CX11Window* own = frameWindowOf(window);
        if (!own) return;
        own->unlinkFrame();
        delete own;
    }
    // The connection and what it holds outlive the window: they go now.
    void releaseDestroyedWindow(void* window) override { destroyFrameWindow(window); }
    void processEvents(void* window) override
    {
        if (CX11Window* own = frameWindowOf(window)) own->processEvents();
    }

    uintptr_t nativeWindowId(void* window) override
    {
        auto* handle = static_cast<CX11Handle*>(window);
        return handle ? static_cast<uintptr_t>(handle->xid) : 0;
    }
    // Xft.dpi of the display the frame windows open on, which holds the host's window too. Each
    // query opens a connection of its own: a connection reads the resources once, as it opens.
    double screenScale(void*) override
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 1.0;
        const double scale = screenScaleOfResources(XResourceManagerString(display));
        XCloseDisplay(display);
        return scale;
    }
    void* parentOf(void* window) override
    {
        CX11Handle* handle = handleOf(window);
        return handle ? handle->connection->parentOf(*handle) : nullptr;
    }
    bool className(void* window, char* name, int32_t capacity) override
    {
        CX11Handle* handle = handleOf(window);
        return handle && handle->connection->className(*handle, name, capacity);
    }
    bool windowRect(void* window, CRect& screenRect) override
    {
        CX11Handle* handle = handleOf(window);
        return handle && handle->connection->screenRect(*handle, screenRect);
    }
    bool hasCaption(void*) override { return false; }
    void resizeWindow(void* window, int32_t width, int32_t height) override
    {
        if (CX11Handle* handle = handleOf(window))
            handle->connection->resizeHandle(*handle, width, height);
    }
    CPoint screenToClient(void* window, const CPoint& screenPoint) override
    {
        CX11Handle* handle = handleOf(window);
        return handle ? handle->connection->screenToClient(handle, screenPoint) : screenPoint;
    }
    // Frames around windows belong to the window manager: none to count here.
    int32_t dialogFrameHeight() override { return 0; }

    void* currentCursor(void* window) override
    {
        CX11Window* own = frameWindowOf(window);
        return own ? reinterpret_cast<void*>(static_cast<uintptr_t>(own->currentCursor()))
                   : nullptr;
    }
    void showSystemCursor(void* window, int32_t type) override
    {
        if (CX11Window* own = frameWindowOf(window)) own->showCursor(type);
    }
    void restoreCursor(void* window, void* cursor) override
    {
        if (CX11Window* own = frameWindowOf(window))
            own->defineCursor(static_cast<Cursor>(reinterpret_cast<uintptr_t>(cursor)));
    }

    // No drag and drop on X11: no view takes drops.
    void startOle() override {}
    void stopOle() override {}
    void* registerDropTarget(void*, CFrame*) override { return nullptr; }
    void revokeDropTarget(void*) override {}

    // The raster blends by itself.
    void* loadImageLibrary() override { return nullptr; }
    void freeImageLibrary(void*) override {}
};

class CX11EditWindowServices : public CEditWindowServices
{
public:
    void* createEditWindow(void* parent, const CEditWindowDescription& description,
                           CEditWindowOwner* owner) override
    {
        CX11Window* frameWindow = frameWindowOf(parent);
        return frameWindow ? CX11EditField::create(*frameWindow, description, owner) : nullptr;
    }
    void getEditWindowText(void* window, char* text, int32_t capacity) override
    {
        if (!text || capacity <= 0) return;
        text[0] = 0;
        if (window) static_cast<CX11EditField*>(window)->getText(text, capacity);
    }
    void destroyEditWindow(void* window) override { delete static_cast<CX11EditField*>(window); }
    void deleteEditBrush(void*) override {}
    int32_t editWindowKey(void* window, const VstKeyCode& key, bool down) override
    {
        return window ? static_cast<CX11EditField*>(window)->key(key, down) : -1;
    }
};
} // namespace

CWindowServices& windowServices()
{
    static CX11WindowServices services;
    return services;
}

CPlatformServices& platformServices()
{
    static CX11PlatformServices services;
    return services;
}

CEditWindowServices& editWindowServices()
{
    static CX11EditWindowServices services;
    return services;
}
