// The fake editor plug-in's editor as an X11 editor works: effEditOpen gets the host's window as
// an XID, the editor opens a display connection of its own, makes its window a child of the
// host's and handles its events in effEditIdle. FAKE_EDITOR_LEAKS leaks a display connection with
// a child window of the host's and a shared-memory attachment.
#include "fake_editor_plugin.h"

#include <X11/Xlib.h>

#include <sys/shm.h>

#include <cstdint>

namespace fake_editor
{

struct EditorWindow
{
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    // Painted at the next idle.
    bool dirty = false;
};

namespace
{

void fillRect(EditorWindow& editor, const Box& box, Colour colour)
{
    XColor exact = {};
    exact.red = static_cast<unsigned short>(colour.red * 257);
    exact.green = static_cast<unsigned short>(colour.green * 257);
    exact.blue = static_cast<unsigned short>(colour.blue * 257);
    XAllocColor(editor.display, DefaultColormap(editor.display, DefaultScreen(editor.display)),
                &exact);
    XSetForeground(editor.display, editor.gc, exact.pixel);
    XFillRectangle(editor.display, editor.window, editor.gc, box.left, box.top,
                   static_cast<unsigned>(box.right - box.left),
                   static_cast<unsigned>(box.bottom - box.top));
}

void paint(EditorWindow& editor, const Instance& instance)
{
    const Box left = scaled(Box{0, 0, kWidth / 2, kHeight}, instance.scale);
    const Box right = scaled(Box{kWidth / 2, 0, kWidth, kHeight}, instance.scale);
    fillRect(editor, left, kLeftColour);
    fillRect(editor, right, kRightColour);
    fillRect(editor, scaled(kButton, instance.scale), buttonColour(instance));
    XFlush(editor.display);
    editor.dirty = false;
}

} // namespace

EditorWindow* openWindow(Instance& instance, void* parentHandle)
{
    const auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentHandle));
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    auto* editor = new EditorWindow;
    editor->display = display;
    const int screen = DefaultScreen(display);
    editor->window =
        XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(instance.size.right),
                            static_cast<unsigned>(instance.size.bottom), 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, editor->window, ExposureMask | ButtonPressMask);
    editor->gc = XCreateGC(display, editor->window, 0, nullptr);
    XMapWindow(display, editor->window);
    XSync(display, False);
    return editor;
}

void closeWindow(EditorWindow* editor)
{
    XFreeGC(editor->display, editor->gc);
    XDestroyWindow(editor->display, editor->window);
    XCloseDisplay(editor->display);
    delete editor;
}

void idleWindow(Instance& instance)
{
    EditorWindow& editor = *instance.editor;
    while (XPending(editor.display) > 0)
    {
        XEvent event;
        XNextEvent(editor.display, &event);
        if (event.type == Expose && event.xexpose.count == 0)
            editor.dirty = true;
        else if (event.type == ButtonPress && event.xbutton.button == Button1 &&
                 scaled(kButton, instance.scale).contains(event.xbutton.x, event.xbutton.y))
            toggleRoute(instance);
    }
    if (editor.dirty) paint(editor, instance);
}

void invalidateWindow(Instance& instance)
{
    instance.editor->dirty = true;
}

void resizeWindow(Instance& instance)
{
    EditorWindow& editor = *instance.editor;
    XResizeWindow(editor.display, editor.window, static_cast<unsigned>(instance.size.right),
                  static_cast<unsigned>(instance.size.bottom));
    XFlush(editor.display);
    editor.dirty = true;
}

void leakBeside(void* parentHandle)
{
    const auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentHandle));
    Display* display = XOpenDisplay(nullptr);
    if (display)
    {
        XCreateSimpleWindow(display, parent, 0, 0, 1, 1, 0, 0, 0);
        XSync(display, False);
    }
    const int segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (segment >= 0)
    {
        shmat(segment, nullptr, 0);
        // Gone with the last detachment, which never comes before the process ends.
        shmctl(segment, IPC_RMID, nullptr);
    }
}

} // namespace fake_editor
