/*
 * Implements the window on X11: createLv2UiWindow opens its own display connection, creates a
 * fixed-size mapped window that asks for close messages, and hands connection and window to an
 * Lv2X11Window that owns both. closeRequested drains every pending event on each call and latches
 * the flag, so a close once seen stays reported. The destructor destroys the window before closing
 * the display it belongs to.
 */
#include "lv2/ui_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

class Lv2X11Window : public Lv2UiWindow
{
public:
    Lv2X11Window(Display* display, Window window, Atom deleteWindow)
        : display(display), window(window), deleteWindow(deleteWindow)
    {
    }
    ~Lv2X11Window() override
    {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    uintptr_t id() const override { return static_cast<uintptr_t>(window); }

    // Events other than the close message are read and dropped, so the queue never grows between
    // calls.
    bool closeRequested() override
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                closed = true;
        }
        return closed;
    }

private:
    Display* display;
    Window window;
    Atom deleteWindow;
    bool closed = false;
};

} // namespace

std::unique_ptr<Lv2UiWindow> createLv2UiWindow(int32_t width, int32_t height, const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display, window, title);
    // Fixed size: the editor does not grow with its window.
    if (XSizeHints* hints = XAllocSizeHints())
    {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    // Registering WM_DELETE_WINDOW makes the close button arrive as a ClientMessage carrying this
    // atom, which closeRequested compares against.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapWindow(display, window);
    // XSync waits until the server has handled the requests, so the window exists before its id is
    // handed out.
    XSync(display, False);
    return std::make_unique<Lv2X11Window>(display, window, deleteWindow);
}
