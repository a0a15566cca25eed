/*
 * Connects a frame to an X11 child window of the host's window over a display connection of its
 * own, drawing through a software surface and reading events only when asked. create opens the
 * connection, checks the parent, creates, maps and sizes the child, then builds the surface and
 * the image. Painting goes through a device that tracks the bounding box of what it drew and puts
 * just that area on screen when it is destroyed. processEvents drains the queue into dispatch,
 * which sends frame-window events to frameEvent and edit-field events to the field, holding
 * presses and keys back while a nested call runs. X requests run under error traps; an error on
 * the window marks it gone, after which drawing and cursors stop and queries about it answer
 * nothing or fall back to the root.
 */
#include "toolkit/core/backend_x11/x11_window.h"

#include "toolkit/core/backend_soft/soft_device.h"
#include "toolkit/core/backend_x11/x11_edit_field.h"
#include "toolkit/core/backend_x11/x11_error_trap.h"
#include "toolkit/core/backend_x11/x11_keys.h"
#include "toolkit/core/frame.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

namespace
{
// Selected on the frame window at creation: exposures for painting, button presses, and structure
// notifications, which carry its DestroyNotify.
constexpr long kFrameEvents = ExposureMask | ButtonPressMask | StructureNotifyMask;
// Presses and keys that arrive while a control follows a drag wait for its end; a handful is
// plenty, the rest are dropped.
constexpr size_t kDeferredLimit = 64;
// Returned as the double-click time; no server or desktop setting is read for it.
constexpr uint32_t kDoubleClickMilliseconds = 400;

// A device over the window's surface that puts what was drawn on the screen when it goes.
class CX11WindowDevice : public CSoftDevice
{
public:
    // Draws straight into the window's surface; the window must outlive the device, since the
    // destructor calls back into it.
    explicit CX11WindowDevice(CX11Window& window) : CSoftDevice(window.surface()), window(window) {}
    // Only the accumulated damage is put; putSurface ignores an empty rectangle, so a device that
    // drew nothing sends no request.
    ~CX11WindowDevice() override { window.putSurface(damage); }

    // The clip is kept so that later drawing can bound its damage by it; an empty clip counts as
    // no clip.
    void setClipRect(const CRect& rect) override
    {
        CSoftDevice::setClipRect(rect);
        clipRect = rect;
    }
    // For lines, polygons, flood fills and text the drawn extent is not computed here, so the
    // whole clip (or the whole surface without one) counts as damaged.
    void lineTo(CPoint p) override
    {
        CSoftDevice::lineTo(p);
        touchClip();
    }
    void polyline(const CPoint* points, int32_t count) override
    {
        CSoftDevice::polyline(points, count);
        touchClip();
    }
    void polygon(const CPoint* points, int32_t count) override
    {
        CSoftDevice::polygon(points, count);
        touchClip();
    }
    // Shapes with a known box or destination add only that rectangle, cut to the clip.
    void fillRect(const CRect& rect, CDeviceObject* brush) override
    {
        CSoftDevice::fillRect(rect, brush);
        touch(rect);
    }
    void ellipse(const CRect& box) override
    {
        CSoftDevice::ellipse(box);
        touch(box);
    }
    void arc(const CRect& box, CPoint start, CPoint end) override
    {
        CSoftDevice::arc(box, start, end);
        touch(box);
    }
    void setPixel(CPoint p, uint32_t color) override
    {
        CSoftDevice::setPixel(p, color);
        // One pixel damages a 1x1 rectangle: (5,7) adds (5,7,6,8).
        touch(CRect(p.x, p.y, p.x + 1, p.y + 1));
    }
    void floodFillSurface(CPoint p, uint32_t surfaceColor) override
    {
        CSoftDevice::floodFillSurface(p, surfaceColor);
        touchClip();
    }
    void drawText(const char* text, const CRect& rect, uint32_t format) override
    {
        CSoftDevice::drawText(text, rect, format);
        touchClip();
    }
    void copyBlock(const CRect& dest, CDrawDevice& source, CPoint sourceOrigin) override
    {
        CSoftDevice::copyBlock(dest, source, sourceOrigin);
        touch(dest);
    }
    void alphaBlend(const CRect& dest, CDrawDevice& source, const CRect& sourceRect,
                    uint8_t constantAlpha) override
    {
        CSoftDevice::alphaBlend(dest, source, sourceRect, constantAlpha);
        touch(dest);
    }
    void transparentCopy(const CRect& dest, CDrawDevice& source, const CRect& sourceRect,
                         uint32_t keyColor) override
    {
        CSoftDevice::transparentCopy(dest, source, sourceRect, keyColor);
        touch(dest);
    }

private:
    // Grows the damage by the part of rect inside the clip (everything without a clip).
    void touch(CRect rect)
    {
        // With a clip of (0,0,100,100), a rect of (90,90,120,120) is cut to (90,90,100,100) before
        // it grows the damage.
        if (!clipRect.isEmpty()) rect.bound(clipRect);
        if (rect.isEmpty()) return;
        if (damage.isEmpty())
        {
            damage = rect;
            return;
        }
        // The damage is the smallest rectangle covering every touch: (0,0,10,10) then
        // (50,50,60,60) gives (0,0,60,60), so the put may also copy the untouched pixels between
        // them.
        damage.left = std::min(damage.left, rect.left);
        damage.top = std::min(damage.top, rect.top);
        damage.right = std::max(damage.right, rect.right);
        damage.bottom = std::max(damage.bottom, rect.bottom);
    }
    void touchClip() { touch(clipRect.isEmpty() ? window.surface().bounds() : clipRect); }

    CX11Window& window;
    CRect clipRect;
    // Starts empty; the first touch sets it outright.
    CRect damage;
};

// The pressed button is combined with the buttons already held in state, which X reports as they
// were before this press, plus Shift, Control and Mod1 as Alt: pressing Button3 while Button1 and
// Shift are down gives left, right and shift.
int32_t pressButtons(const XButtonEvent& event)
{
    int32_t buttons = 0;
    if (event.button == Button1 || (event.state & Button1Mask)) buttons |= kLeftButton;
    if (event.button == Button2 || (event.state & Button2Mask)) buttons |= kMiddleButton;
    if (event.button == Button3 || (event.state & Button3Mask)) buttons |= kRightButton;
    if (event.state & ShiftMask) buttons |= kShiftKey;
    if (event.state & ControlMask) buttons |= kControlKey;
    if (event.state & Mod1Mask) buttons |= kAltKey;
    return buttons;
}

// Maps the toolkit's cursor types to X cursor-font shapes; every type not listed falls back to the
// left pointer.
unsigned int cursorShape(int32_t type)
{
    switch (type)
    {
    case kCursorWait:
        return XC_watch;
    case kCursorHSize:
        return XC_sb_h_double_arrow;
    case kCursorVSize:
        return XC_sb_v_double_arrow;
    case kCursorSizeAll:
        return XC_fleur;
    case kCursorNESWSize:
        return XC_bottom_left_corner;
    case kCursorNWSESize:
        return XC_bottom_right_corner;
    case kCursorNotAllowed:
        return XC_X_cursor;
    case kCursorHand:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

// Size hints with the minimum and the maximum at the size: hosts and window managers keep it.
void setFixedSize(Display* display, Window window, int32_t width, int32_t height)
{
    // If the hints cannot be allocated, none are set and the window manager may size the window
    // freely.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}
} // namespace

// Milliseconds from CLOCK_MONOTONIC cut to 32 bits, so the value wraps about every 49.7 days; 3 s
// and 250,000,000 ns give 3250.
uint32_t x11TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// --- CX11PlatformServices and CX11WindowInput ---------------------------------------------------

CDrawDevice* CX11PlatformServices::createWindowDevice(void* handle)
{
    auto* target = static_cast<CX11Handle*>(handle);
    // Only the frame window itself is drawn into.
    if (!target || target->connection != target) return nullptr;
    return new CX11WindowDevice(*target->connection);
}

bool CX11PlatformServices::windowRect(void* handle, CRect& screenRect)
{
    auto* target = static_cast<CX11Handle*>(handle);
    // A null handle gives false; otherwise the handle's own connection measures it.
    return target && target->connection->screenRect(*target, screenRect);
}

uint32_t CX11PlatformServices::tickCount()
{
    return x11TickCount();
}

uint32_t CX11PlatformServices::doubleClickTime()
{
    return kDoubleClickMilliseconds;
}

void CX11PlatformServices::sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CPlatformServices& CX11PlatformServices::forWindow(void* handle)
{
    auto* target = static_cast<CX11Handle*>(handle);
    // A handle with a connection gets that window's input services, which read the pointer and
    // buttons over its display; otherwise these connection-less answers apply.
    if (!target || !target->connection) return *this;
    return target->connection->input();
}

bool CX11WindowInput::cursorPosition(CPoint& screenPoint)
{
    unsigned int mask = 0;
    // The mask is filled but not needed for the position.
    return window.queryPointer(screenPoint, mask);
}

bool CX11WindowInput::keyDown(CInputKey key)
{
    CPoint where;
    unsigned int mask = 0;
    // When the query fails every key reads as up; each input key is tested against its X mask bit,
    // with Alt as Mod1.
    if (!window.queryPointer(where, mask)) return false;
    switch (key)
    {
    case kInputLeftButton:
        return (mask & Button1Mask) != 0;
    case kInputMiddleButton:
        return (mask & Button2Mask) != 0;
    case kInputRightButton:
        return (mask & Button3Mask) != 0;
    case kInputShift:
        return (mask & ShiftMask) != 0;
    case kInputControl:
        return (mask & ControlMask) != 0;
    case kInputAlt:
        return (mask & Mod1Mask) != 0;
    }
    return false;
}

bool CX11WindowInput::takeQueuedLeftButtonDown()
{
    return window.takeQueuedLeftPress();
}

// --- CX11Window --------------------------------------------------------------------------------

CX11Window::CX11Window(Display* display, CFrame* frame) : connectionDisplay(display), frame(frame)
{
    // Marks the frame window as its own connection, which createWindowDevice tests.
    connection = this;
}

CX11Window* CX11Window::create(Window parent, int32_t width, int32_t height, const char* className,
                               CFrame* frame)
{
    // Zero parents and non-positive sizes are refused before any connection is opened.
    if (!parent || width <= 0 || height <= 0) return nullptr;
    // A null name connects to the display named by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;

    XWindowAttributes parentAttributes{};
    bool parentOk = false;
    {
        CX11ErrorTrap trap(display);
        parentOk = XGetWindowAttributes(display, parent, &parentAttributes) != 0;
        // The sync makes any error from the lookup arrive before the trap is checked; the parent
        // must be InputOutput, since the child takes its visual, depth and colormap.
        trap.sync();
        parentOk = parentOk && !trap.failed() && parentAttributes.c_class == InputOutput;
    }
    if (!parentOk)
    {
        XCloseDisplay(display);
        return nullptr;
    }

    auto* window = new CX11Window(display, frame);
    // The image made in resize uses this visual and depth, so its pixels match what the parent's
    // visual expects.
    window->windowVisual = parentAttributes.visual;
    window->windowDepth = parentAttributes.depth;
    window->colormap = parentAttributes.colormap;
    {
        CX11ErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None; // the frame paints every pixel itself
        attributes.border_pixel = 0;
        attributes.colormap = parentAttributes.colormap;
        attributes.event_mask = kFrameEvents;
        window->xid = XCreateWindow(
            display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
            parentAttributes.depth, InputOutput, parentAttributes.visual,
            CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);

        // The minimum and maximum hints both hold the creation size.
        setFixedSize(display, window->xid, width, height);
        // The same string serves as resource name and class; a null or empty name sets no class
        // hint.
        if (className && *className)
        {
            XClassHint classHint;
            classHint.res_name = const_cast<char*>(className);
            classHint.res_class = const_cast<char*>(className);
            XSetClassHint(display, window->xid, &classHint);
        }
        // One GC with default values serves every put.
        window->gc = XCreateGC(display, window->xid, 0, nullptr);
        XMapWindow(display, window->xid);
        // Flush and sync make errors from every request above show up before the trap is checked.
        XFlush(display);
        trap.sync();
        if (trap.failed())
        {
            // Set before the delete so the destructor sends no XDestroyWindow for a window whose
            // creation may have failed; it still frees the GC and closes the display.
            window->windowGone = true;
            delete window;
            return nullptr;
        }
    }
    // The surface and image are made only after the window exists.
    window->resize(width, height);
    return window;
}

CX11Window::~CX11Window()
{
    // An edit field still open goes with its parent, as the system's would.
    if (CX11EditField* field = editField)
    {
        // Cleared before the field is torn down, so nothing it calls back into finds it still
        // attached.
        editField = nullptr;
        field->destroyWithParent();
    }
    // The image goes before the display it was made on is closed.
    image.reset();
    {
        // Errors from these frees, for example on a window already destroyed with its parent, are
        // kept by the trap.
        CX11ErrorTrap trap(connectionDisplay);
        if (gc) XFreeGC(connectionDisplay, gc);
        if (xid && !windowGone) XDestroyWindow(connectionDisplay, xid);
        for (Cursor shape : systemCursors)
            if (shape) XFreeCursor(connectionDisplay, shape);
    }
    // Closed last, after every resource made on it is released.
    XCloseDisplay(connectionDisplay);
}

void CX11Window::markGoneIf(bool failed)
{
    // A success never clears the gone state.
    if (failed) windowGone = true;
}

void CX11Window::resize(int32_t width, int32_t height)
{
    // Non-positive sizes keep the current surface and image.
    if (width <= 0 || height <= 0) return;
    if (width != windowSurface.width() || height != windowSurface.height())
        windowSurface = CSoftSurface(width, height);
    if (!image || image->width() != width || image->height() != height)
    {
        // The old image is released before the new one is made.
        image.reset();
        image = std::make_unique<CX11Image>(connectionDisplay, windowVisual, windowDepth, width,
                                            height);
    }
}

void CX11Window::putSurface(const CRect& area)
{
    if (windowGone || !image || area.isEmpty()) return;
    if (!image->put(xid, gc, windowSurface, area))
    {
        // The only request was the put: a refusal means the window is no more.
        windowGone = true;
    }
}

void CX11Window::processEvents()
{
    if (!connectionDisplay) return;
    // Example: a control's mouse loop inside onButtonDown calls this again at depth 1, so presses
    // and keys are deferred; the next top-level call replays them before reading the queue.
    const bool nested = dispatchDepth > 0;
    ++dispatchDepth;
    if (!nested)
    {
        // What waited for the end of an earlier event's handling comes first.
        std::vector<XEvent> waiting;
        // Swapping leaves deferred empty, so anything deferred during the replay waits for the
        // next top-level call instead of joining this loop.
        waiting.swap(deferred);
        for (XEvent& event : waiting)
            dispatch(event, false);
    }
    // XPending flushes output and reports queued events without blocking; the loop ends when the
    // queue is empty.
    while (XPending(connectionDisplay) > 0)
    {
        XEvent event;
        XNextEvent(connectionDisplay, &event);
        dispatch(event, nested);
    }
    --dispatchDepth;
}

void CX11Window::dispatch(XEvent& event, bool nested)
{
    if (event.type == MappingNotify)
    {
        // Refreshes Xlib's keyboard map so later key translation uses the current keysyms; this
        // runs at any depth.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const bool input = event.type == ButtonPress || event.type == KeyPress ||
                       event.type == KeyRelease || event.type == FocusOut;
    if (nested && input)
    {
        // Beyond kDeferredLimit events are dropped; paints, destruction and every other event
        // still run while nested.
        if (deferred.size() < kDeferredLimit) deferred.push_back(event);
        return;
    }
    // Frame-window events go to frameEvent, the edit field's to the field, and all others,
    // including those of host windows, are dropped.
    if (event.xany.window == xid)
    {
        frameEvent(event);
        return;
    }
    if (!editField || event.xany.window != editField->window()) return;
    // Keys typed into the field reach it through the frame, as a host's keys do.
    if (event.type == KeyPress || event.type == KeyRelease)
        frameEvent(event);
    else
        editField->handleEvent(event);
}

void CX11Window::frameEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
    {
        if (windowGone || !frame) return;
        const XExposeEvent& e = event.xexpose;
        // The device puts its damage on screen when it goes out of scope at the end of this case;
        // an expose at x 10, y 20, 30 by 5 paints (10,20,40,25).
        CX11WindowDevice device(*this);
        frame->onPaint(&device, CRect(e.x, e.y, e.x + e.width, e.y + e.height));
        return;
    }
    case ButtonPress:
    {
        if (windowGone || !frame) return;
        const XButtonEvent& e = event.xbutton;
        // Buttons 4 and 5 are the wheel, one step up or down; other buttons above 3 are ignored.
        if (e.button == Button4 || e.button == Button5)
            frame->onWindowWheel(CPoint(e.x, e.y), e.button == Button4 ? 1.0f : -1.0f);
        else if (e.button <= Button3)
            frame->onButtonDown(CPoint(e.x, e.y), pressButtons(e));
        return;
    }
    case KeyPress:
    case KeyRelease:
    {
        if (windowGone || !frame) return;
        VstKeyCode key{};
        // Keys that translateKeyEvent cannot map are dropped; both presses and releases reach the
        // frame with a flag.
        if (!translateKeyEvent(event.xkey, key)) return;
        frame->onWindowKey(key, event.type == KeyPress);
        return;
    }
    case DestroyNotify:
        // Only the frame window's own destruction counts; gone is set before the frame hears of
        // it.
        if (event.xdestroywindow.window != xid) return;
        windowGone = true;
        if (frame) frame->onWindowDestroyed();
        return;
    default:
        return;
    }
}

void CX11Window::detachField(CX11EditField* field)
{
    // Only the attached field detaches; a different field leaves the current one in place.
    if (editField == field) editField = nullptr;
}

CX11Handle* CX11Window::handleFor(Window window)
{
    if (!window) return nullptr;
    if (window == xid) return this;
    // Host windows get a handle on first request, kept for the frame window's lifetime, so
    // repeated lookups of one window give the same pointer.
    for (auto& handle : hostWindows)
        if (handle->xid == window) return handle.get();
    hostWindows.push_back(std::make_unique<CX11Handle>());
    CX11Handle* handle = hostWindows.back().get();
    handle->connection = this;
    handle->xid = window;
    return handle;
}

CX11Handle* CX11Window::parentOf(const CX11Handle& handle)
{
    // A gone frame window has no parent to report.
    if (handle.xid == xid && windowGone) return nullptr;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Status status = 0;
    {
        CX11ErrorTrap trap(connectionDisplay);
        status = XQueryTree(connectionDisplay, handle.xid, &root, &parent, &children, &count);
        trap.sync();
        if (trap.failed()) status = 0;
    }
    // The child list is freed even though only the parent is used.
    if (children) XFree(children);
    // Windows at the top have no parent, as on the desktop of other systems.
    if (!status || !parent || parent == root) return nullptr;
    return handleFor(parent);
}

bool CX11Window::screenRect(const CX11Handle& handle, CRect& rect)
{
    // Without a frame window there is nothing to measure for its own handle.
    if (handle.xid == xid && windowGone) return false;
    CX11ErrorTrap trap(connectionDisplay);
    Window root = 0, child = 0;
    int x = 0, y = 0, screenX = 0, screenY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // The size comes from XGetGeometry and the origin from translating (0,0) to the root, so the
    // border is not counted: a window at (100,50) of 200 by 80 gives (100,50,300,130). Early
    // returns leave rect unchanged.
    if (!XGetGeometry(connectionDisplay, handle.xid, &root, &x, &y, &width, &height, &border,
                      &depth))
        return false;
    if (!XTranslateCoordinates(connectionDisplay, handle.xid, root, 0, 0, &screenX, &screenY,
                               &child))
        return false;
    trap.sync();
    if (trap.failed()) return false;
    rect = CRect(screenX, screenY, screenX + static_cast<int32_t>(width),
                 screenY + static_cast<int32_t>(height));
    return true;
}

CPoint CX11Window::screenToClient(const CX11Handle* handle, const CPoint& screenPoint)
{
    if (!handle) return screenPoint;
    CRect rect;
    // A null handle or unknown geometry gives the point unchanged; screen (150,70) over a window
    // at (100,50) gives (50,20).
    if (!screenRect(*handle, rect)) return screenPoint;
    return CPoint(screenPoint.x - rect.left, screenPoint.y - rect.top);
}

bool CX11Window::className(const CX11Handle& handle, char* name, int32_t capacity)
{
    if (!name || capacity <= 0) return false;
    // The buffer is terminated at its start, so it holds a valid string on every return after the
    // argument check.
    name[0] = 0;
    XClassHint hint{};
    Status status = 0;
    {
        CX11ErrorTrap trap(connectionDisplay);
        status = XGetClassHint(connectionDisplay, handle.xid, &hint);
        trap.sync();
        if (trap.failed()) status = 0;
    }
    if (!status) return false;
    if (hint.res_class)
    {
        // At most capacity - 1 characters are copied and the last byte is always terminated; a
        // missing class still returns true.
        std::strncpy(name, hint.res_class, static_cast<size_t>(capacity - 1));
        name[capacity - 1] = 0;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

void CX11Window::resizeHandle(const CX11Handle& handle, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    // For the frame window the surface is resized before the server request and the fixed-size
    // hints follow the new size; host windows only get XResizeWindow.
    if (handle.xid == xid)
    {
        if (windowGone) return;
        resize(width, height);
    }
    CX11ErrorTrap trap(connectionDisplay);
    XResizeWindow(connectionDisplay, handle.xid, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    if (handle.xid == xid) setFixedSize(connectionDisplay, xid, width, height);
    trap.sync();
    // Only an error on the frame window itself marks it gone.
    if (handle.xid == xid) markGoneIf(trap.failedOn(xid));
}

bool CX11Window::viewable()
{
    if (windowGone) return false;
    XWindowAttributes attributes{};
    CX11ErrorTrap trap(connectionDisplay);
    const Status status = XGetWindowAttributes(connectionDisplay, xid, &attributes);
    trap.sync();
    // IsViewable means mapped with every ancestor mapped as well.
    return status && !trap.failed() && attributes.map_state == IsViewable;
}

bool CX11Window::queryPointer(CPoint& screenPoint, unsigned int& mask)
{
    const uint32_t now = x11TickCount();
    // Reads within the same millisecond reuse the last answer, a failed query included.
    if (pointerValid && now == pointerTicks)
    {
        screenPoint = pointerPosition;
        mask = pointerMask;
        return true;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int state = 0;
    Bool found = False;
    {
        CX11ErrorTrap trap(connectionDisplay);
        // Once the window is gone the default root window is queried instead, so the buttons can
        // still be read.
        const Window origin = windowGone ? DefaultRootWindow(connectionDisplay) : xid;
        found =
            XQueryPointer(connectionDisplay, origin, &root, &child, &rootX, &rootY, &x, &y, &state);
        trap.sync();
        if (trap.failed())
        {
            // Only an error on the frame window marks it gone.
            markGoneIf(trap.failedOn(xid));
            found = False;
        }
    }
    // Off this window's screen the position is unknown, but the buttons still count.
    pointerValid = true;
    pointerTicks = now;
    pointerPosition = CPoint(rootX, rootY);
    pointerMask = state;
    screenPoint = pointerPosition;
    mask = state;
    return found || state != 0;
}

bool CX11Window::takeQueuedLeftPress()
{
    if (windowGone) return false;
    XEvent event;
    // Only the first queued press for the window is looked at; anything other than Button1 is put
    // back so the frame still receives it.
    if (!XCheckTypedWindowEvent(connectionDisplay, xid, ButtonPress, &event)) return false;
    if (event.xbutton.button == Button1) return true;
    XPutBackEvent(connectionDisplay, &event);
    return false;
}

void CX11Window::showCursor(int32_t type)
{
    // Types outside 0 to 15, the range of systemCursors, are ignored.
    if (windowGone || type < 0 || type >= 16) return;
    // Each font cursor is made once and kept until the destructor frees it.
    if (!systemCursors[type])
    {
        CX11ErrorTrap trap(connectionDisplay);
        systemCursors[type] = XCreateFontCursor(connectionDisplay, cursorShape(type));
    }
    defineCursor(systemCursors[type]);
}

void CX11Window::defineCursor(Cursor shape)
{
    if (windowGone) return;
    CX11ErrorTrap trap(connectionDisplay);
    // None removes the window's own cursor so the parent's shows.
    if (shape)
        XDefineCursor(connectionDisplay, xid, shape);
    else
        XUndefineCursor(connectionDisplay, xid);
    // Recorded before the sync, so it holds even when the request fails.
    cursor = shape;
    trap.sync();
    markGoneIf(trap.failedOn(xid));
}
