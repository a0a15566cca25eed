// Memory windows and the window services of the software back end.
#include "toolkit/core/backend_soft/soft_windows.h"

#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/backend_soft/soft_device.h"
#include "toolkit/core/frame.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
// The registered frame class names; registering a name that is already present fails.
std::set<std::string>& registeredClasses()
{
    static std::set<std::string> classes;
    return classes;
}

bool& hostWindowsAccepted()
{
    // False until softAcceptHostWindows(true), so by default an editor declines to open.
    static bool accepted = false;
    return accepted;
}

double& screenScaleSetting()
{
    // One value, set by softScreenScale, answered for every parent.
    static double scale = 1.0;
    return scale;
}

int32_t& liveWindows()
{
    // Raised by createSoftWindow and lowered by destroySoftWindow; softWindowCount reads it.
    static int32_t count = 0;
    return count;
}

CSoftWindow* soft(void* window)
{
    return static_cast<CSoftWindow*>(window);
}

class CSoftWindowServices : public CWindowServices
{
public:
    bool acceptsHostWindows() override { return hostWindowsAccepted(); }
    double screenScale(void*) override { return screenScaleSetting(); }
    bool registerFrameClass(const char* name) override
    {
        return registeredClasses().insert(name).second;
    }
    void unregisterFrameClass(const char* name) override { registeredClasses().erase(name); }

    void* createFrameWindow(const char* name, void* parent, int32_t width, int32_t height,
                            CFrame* frame) override
    {
        // Returns null when there is no parent or the class was never registered; otherwise the
        // window's rectangle is relative to its parent and starts at (0, 0).
        if (!parent || !softClassRegistered(name)) return nullptr;
        CSoftWindow* window = createSoftWindow(soft(parent), CRect(0, 0, width, height), name);
        window->frame = frame;
        return window;
    }
    void destroyFrameWindow(void* window) override
    {
        if (!window) return;
        // The frame is unlinked first, so destroySoftWindow does not call onWindowDestroyed for
        // this window; the frames of its children are still told.
        soft(window)->frame = nullptr;
        destroySoftWindow(soft(window));
    }

    void* parentOf(void* window) override { return window ? soft(window)->parent : nullptr; }
    bool className(void* window, char* name, int32_t capacity) override
    {
        if (!window || capacity <= 0) return false;
        const std::string& text = soft(window)->className;
        // Copies at most capacity-1 characters and always terminates the string: with capacity 4,
        // "Frame" becomes "Fra".
        const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
        std::memcpy(name, text.data(), n);
        name[n] = 0;
        return true;
    }
    bool windowRect(void* window, CRect& screenRect) override
    {
        if (!window) return false;
        screenRect = softWindowScreenRect(soft(window));
        return true;
    }
    bool hasCaption(void* window) override { return window && soft(window)->caption; }
    void resizeWindow(void* window, int32_t width, int32_t height) override
    {
        if (!window) return;
        CSoftWindow* w = soft(window);
        // Keeps left and top. The new surface is zeroed, so the old pixels are lost until the next
        // paint.
        w->rect.right = w->rect.left + width;
        w->rect.bottom = w->rect.top + height;
        w->surface = CSoftSurface(width, height);
    }
    CPoint screenToClient(void* window, const CPoint& screenPoint) override
    {
        // A null window stands for the screen, so the point is returned unchanged.
        if (!window) return screenPoint;
        const CRect r = softWindowScreenRect(soft(window));
        return CPoint(screenPoint.x - r.left, screenPoint.y - r.top);
    }
    int32_t dialogFrameHeight() override { return 3; }

    void* currentCursor(void*) override
    {
        // The handle is cursorType+1, so type 0 still gives a non-null handle; restoreCursor
        // subtracts the 1 again.
        return reinterpret_cast<void*>(static_cast<intptr_t>(softInput().cursorType + 1));
    }
    void showSystemCursor(void*, int32_t type) override { softInput().cursorType = type; }
    void restoreCursor(void*, void* cursor) override
    {
        softInput().cursorType = static_cast<int32_t>(reinterpret_cast<intptr_t>(cursor)) - 1;
    }

    // Memory windows take no drops.
    void startOle() override {}
    void stopOle() override {}
    void* registerDropTarget(void*, CFrame*) override { return nullptr; }
    void revokeDropTarget(void*) override {}

    // The raster blends by itself.
    void* loadImageLibrary() override { return nullptr; }
    void freeImageLibrary(void*) override {}
};
} // namespace

CWindowServices& windowServices()
{
    static CSoftWindowServices services;
    return services;
}

void softAcceptHostWindows(bool accept)
{
    hostWindowsAccepted() = accept;
}

void softScreenScale(double scale)
{
    screenScaleSetting() = scale;
}

CSoftInput& softInput()
{
    static CSoftInput input;
    return input;
}

CSoftWindow* createSoftWindow(CSoftWindow* parent, const CRect& rect, const char* className,
                              bool caption)
{
    // Caption defaults are handled by the declaration. The surface is made at the rectangle's
    // size, and the window joins its parent's children.
    auto* window = new CSoftWindow;
    window->parent = parent;
    window->className = className ? className : "";
    window->rect = rect;
    window->caption = caption;
    window->surface = CSoftSurface(rect.width(), rect.height());
    if (parent) parent->children.push_back(window);
    ++liveWindows();
    return window;
}

void destroySoftWindow(CSoftWindow* window)
{
    if (!window) return;
    // Children are destroyed last to first; each one removes itself from this list, which is what
    // ends the loop.
    while (!window->children.empty())
        destroySoftWindow(window->children.back());
    // The frame is told while the window still exists.
    if (window->frame) window->frame->onWindowDestroyed();
    if (CSoftWindow* parent = window->parent)
    {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    --liveWindows();
    delete window;
}

CRect softWindowScreenRect(const CSoftWindow* window)
{
    CRect r = window->rect;
    // Adds each ancestor's left and top: a child at (5,5) in a parent at (100,50) in a root at
    // (10,10) is at (115,65) on the screen.
    for (const CSoftWindow* p = window->parent; p; p = p->parent)
        r.offset(p->rect.left, p->rect.top);
    return r;
}

bool softClassRegistered(const std::string& className)
{
    return registeredClasses().count(className) != 0;
}

int32_t softWindowCount()
{
    return liveWindows();
}

void softWindowPaint(CSoftWindow* window, const CRect& rect)
{
    if (!window || !window->frame) return;
    CRect paint = rect;
    // The paint area is cut to the client area; if nothing remains, the frame is not called.
    paint.bound(CRect(0, 0, window->rect.width(), window->rect.height()));
    if (paint.isEmpty()) return;
    // The device wraps the window's surface and lives only for this onPaint call.
    CSoftDevice device(window->surface);
    window->frame->onPaint(&device, paint);
}

void softWindowButtonDown(CSoftWindow* window, const CPoint& where, int32_t buttons)
{
    // Events are dropped when no frame is linked, as after destroyFrameWindow.
    if (window && window->frame) window->frame->onButtonDown(where, buttons);
}

void softWindowWheel(CSoftWindow* window, const CPoint& screenWhere, int32_t delta)
{
    // The point is passed on in screen coordinates, not converted to the window's.
    if (window && window->frame) window->frame->onWheelMessage(screenWhere, delta);
}
