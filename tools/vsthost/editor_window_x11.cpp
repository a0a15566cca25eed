// Editor windows through Xlib: top-level windows on the tool's own display connection, a loop
// that polls that connection and a pipe the reader thread writes to, the idle timers kept by the
// loop itself, and the screen and process measurements of the editor commands. An effect gets
// the top-level's XID and works on a display connection of its own.
#include "editor_window.h"
#include "line_reader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto kIdleInterval = std::chrono::milliseconds(kIdleMilliseconds);
// How long a new window may take to be mapped (a window manager maps it when it likes).
constexpr auto kMapWait = std::chrono::seconds(2);

// The reader thread's lines, announced by a byte on a pipe that the loop polls.
class PipeLineQueue : public LineQueue
{
public:
    PipeLineQueue()
    {
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ends[0] = ends[1] = -1;
    }
    ~PipeLineQueue() override
    {
        for (int end : ends)
            if (end >= 0) close(end);
    }
    bool usable() const { return ends[0] >= 0; }
    int wakeDescriptor() const { return ends[0]; }
    // Takes the wake-up bytes; the lines stay queued until pop().
    void drainWakeUps()
    {
        char bytes[64];
        while (read(ends[0], bytes, sizeof bytes) > 0)
        {
        }
    }

protected:
    void signalArrival() override
    {
        // A full pipe wakes the loop already.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(ends[1], &byte, 1);
    }

private:
    int ends[2] = {-1, -1};
};

// Catches the X errors of the tool's own requests while it lives, instead of Xlib's default of
// ending the process. The handler is global in Xlib, so it is set only around those requests.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        XSync(display, False);
        caught = 0;
        previous = XSetErrorHandler(&ErrorTrap::record);
    }
    ~ErrorTrap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    // Whether a request failed since the trap was set.
    bool failed()
    {
        XSync(display, False);
        return caught != 0;
    }

private:
    static int record(Display*, XErrorEvent* event)
    {
        caught = event->error_code;
        return 0;
    }

    static inline int caught = 0;
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

class X11WindowSystem;

class X11EditorWindow : public EditorWindow
{
public:
    X11EditorWindow(X11WindowSystem& owner, Window window);
    ~X11EditorWindow() override;

    void* nativeHandle() const override
    {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    }
    ScreenRect clientArea() const override;
    ScreenRect outerArea() const override;
    bool resizeClient(int width, int height) override;
    bool capture(int x, int y, int width, int height, PixelImage& image) const override;
    void setIdleTimer(bool running) override
    {
        idleRunning = running;
        idleDue = Clock::now() + kIdleInterval;
    }

    Window id() const { return window; }

    bool idleRunning = true;
    Clock::time_point idleDue = Clock::now() + kIdleInterval;

private:
    X11WindowSystem& owner;
    Display* display;
    Window window;
};

class X11WindowSystem : public WindowSystem
{
public:
    X11WindowSystem(WindowListener& listener, Display* display);
    ~X11WindowSystem() override { XCloseDisplay(display); }

    bool usable() const { return queue->usable(); }

    std::unique_ptr<EditorWindow> createWindow(const std::string& title, int x, int y, int width,
                                               int height, std::string& error) override;
    void startReading(std::FILE* input) override { std::thread(readLines, input, queue).detach(); }
    void run() override;
    void stop() override { stopRequested = true; }
    void pump(int milliseconds) override;
    void pumpPending() override;

    // Open file descriptors, the windows in and below the tool's windows, and shared-memory
    // attachments of the process.
    std::vector<ResourceMeasure> resourceMeasures() override;
    // The process's resident anonymous memory.
    long long memoryBytes() override;
    double threadCpuSeconds() override;

    Display* connection() const { return display; }
    void add(X11EditorWindow* window) { windows.push_back(window); }
    void remove(X11EditorWindow* window)
    {
        windows.erase(std::find(windows.begin(), windows.end(), window));
    }
    // Fixes the client area's size: the minimum and the maximum are both that size.
    void setSizeHints(Window window, int width, int height, const int* position = nullptr);
    // The frame a window manager put around the window: left, right, top and bottom.
    bool frameExtents(Window window, long extents[4]) const;

private:
    void handle(const XEvent& event);
    void fireDueTimers();
    // Waits for an X event, a line when forLines, a window's idle time or the deadline,
    // whichever comes first.
    void wait(Clock::time_point deadline, bool forLines);
    void waitUntilMapped(Window window);
    bool owns(Window window) const
    {
        return std::any_of(windows.begin(), windows.end(),
                           [window](const X11EditorWindow* w) { return w->id() == window; });
    }

    WindowListener& listener;
    Display* display;
    std::shared_ptr<PipeLineQueue> queue;
    std::vector<X11EditorWindow*> windows;
    bool inputEnded = false;
    Atom protocolsAtom;
    Atom deleteWindowAtom;
    Atom nameAtom;
    Atom utf8Atom;
    Atom frameExtentsAtom;
};

X11EditorWindow::X11EditorWindow(X11WindowSystem& owner, Window window)
    : owner(owner), display(owner.connection()), window(window)
{
    owner.add(this);
}

X11EditorWindow::~X11EditorWindow()
{
    owner.remove(this);
    XDestroyWindow(display, window);
    XSync(display, False);
}

ScreenRect X11EditorWindow::clientArea() const
{
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

ScreenRect X11EditorWindow::outerArea() const
{
    ScreenRect area = clientArea();
    long extents[4] = {};
    if (owner.frameExtents(window, extents))
    {
        area.x -= static_cast<int>(extents[0]);
        area.y -= static_cast<int>(extents[2]);
        area.width += static_cast<int>(extents[0] + extents[1]);
        area.height += static_cast<int>(extents[2] + extents[3]);
    }
    return area;
}

bool X11EditorWindow::resizeClient(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    ErrorTrap trap(display);
    owner.setSizeHints(window, width, height);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return !trap.failed();
}

// The bits of a channel mask: where they start and how many there are.
struct ChannelMask
{
    explicit ChannelMask(unsigned long mask)
    {
        for (; mask && !(mask & 1); mask >>= 1)
            ++shift;
        for (; mask & 1; mask >>= 1)
            ++bits;
        top = bits ? (1ul << bits) - 1 : 1;
    }
    uint8_t of(unsigned long pixel) const
    {
        return static_cast<uint8_t>(((pixel >> shift) & top) * 255 / top);
    }
    int shift = 0;
    int bits = 0;
    unsigned long top = 1;
};

// Read from the root window at the client area's place, so that the picture is what the screen
// shows, the effect's child windows included. Parts off the screen stay black.
bool X11EditorWindow::capture(int x, int y, int width, int height, PixelImage& image) const
{
    if (width <= 0 || height <= 0) return false;
    const ScreenRect area = clientArea();
    const int screen = DefaultScreen(display);
    const int left = area.x + x;
    const int top = area.y + y;
    const int fromX = std::max(left, 0);
    const int fromY = std::max(top, 0);
    const int toX = std::min(left + width, DisplayWidth(display, screen));
    const int toY = std::min(top + height, DisplayHeight(display, screen));
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    if (fromX >= toX || fromY >= toY) return true;

    ErrorTrap trap(display);
    XImage* shot = XGetImage(display, RootWindow(display, screen), fromX, fromY,
                             static_cast<unsigned>(toX - fromX), static_cast<unsigned>(toY - fromY),
                             AllPlanes, ZPixmap);
    if (!shot) return false;
    const ChannelMask red(shot->red_mask);
    const ChannelMask green(shot->green_mask);
    const ChannelMask blue(shot->blue_mask);
    for (int row = fromY; row < toY; ++row)
        for (int column = fromX; column < toX; ++column)
        {
            const unsigned long pixel = XGetPixel(shot, column - fromX, row - fromY);
            uint8_t* target =
                &image.rgb[(static_cast<size_t>(row - top) * width + (column - left)) * 3];
            target[0] = red.of(pixel);
            target[1] = green.of(pixel);
            target[2] = blue.of(pixel);
        }
    XDestroyImage(shot);
    return true;
}

X11WindowSystem::X11WindowSystem(WindowListener& listener, Display* display)
    : listener(listener), display(display), queue(std::make_shared<PipeLineQueue>())
{
    protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    utf8Atom = XInternAtom(display, "UTF8_STRING", False);
    frameExtentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
}

void X11WindowSystem::setSizeHints(Window window, int width, int height, const int* position)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    if (position)
    {
        // Asked for by the user, so that a window manager keeps it.
        hints->flags |= USPosition;
        hints->x = position[0];
        hints->y = position[1];
    }
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

bool X11WindowSystem::frameExtents(Window window, long extents[4]) const
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool read =
        XGetWindowProperty(display, window, frameExtentsAtom, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4;
    if (read) std::memcpy(extents, data, 4 * sizeof(long));
    if (data) XFree(data);
    return read;
}

std::unique_ptr<EditorWindow> X11WindowSystem::createWindow(const std::string& title, int x, int y,
                                                            int width, int height,
                                                            std::string& error)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    ErrorTrap trap(display);
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    if (trap.failed())
    {
        error = "cannot create the editor window (X request failed)";
        return nullptr;
    }
    auto editorWindow = std::make_unique<X11EditorWindow>(*this, window);

    const int position[2] = {x, y};
    setSizeHints(window, width, height, position);
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, nameAtom, utf8Atom, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XClassHint classHint = {const_cast<char*>("vsthost"), const_cast<char*>("Vsthost")};
    XSetClassHint(display, window, &classHint);
    Atom protocols[] = {deleteWindowAtom};
    XSetWMProtocols(display, window, protocols, 1);
    XMapRaised(display, window);
    // The effect creates its window in this one on a connection of its own: the server has to
    // know ours, mapped, before effEditOpen.
    waitUntilMapped(window);
    return editorWindow;
}

void X11WindowSystem::waitUntilMapped(Window window)
{
    const Clock::time_point end = Clock::now() + kMapWait;
    XEvent event;
    for (;;)
    {
        XSync(display, False);
        if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
}

void X11WindowSystem::handle(const XEvent& event)
{
    // A window manager (or a user's tool) asks to close a window: the owner closes the editor
    // and then destroys the window.
    if (event.type == ClientMessage && event.xclient.message_type == protocolsAtom &&
        event.xclient.format == 32 &&
        static_cast<Atom>(event.xclient.data.l[0]) == deleteWindowAtom &&
        owns(event.xclient.window))
        stop();
}

void X11WindowSystem::fireDueTimers()
{
    const Clock::time_point now = Clock::now();
    std::vector<X11EditorWindow*> due;
    for (X11EditorWindow* window : windows)
        if (window->idleRunning && window->idleDue <= now) due.push_back(window);
    for (X11EditorWindow* window : due)
    {
        if (stopRequested) return;
        // An earlier listener call may have destroyed it.
        if (std::find(windows.begin(), windows.end(), window) == windows.end()) continue;
        window->idleDue = Clock::now() + kIdleInterval;
        listener.onIdleTimer(*window);
    }
}

void X11WindowSystem::pumpPending()
{
    // XPending reads what the connection holds without blocking.
    while (!stopRequested && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    if (!stopRequested) fireDueTimers();
}

void X11WindowSystem::wait(Clock::time_point deadline, bool forLines)
{
    XFlush(display);
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    for (const X11EditorWindow* window : windows)
        if (window->idleRunning) deadline = std::min(deadline, window->idleDue);
    int timeout = -1;
    if (deadline != Clock::time_point::max())
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        timeout = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0},
                             {queue->wakeDescriptor(), POLLIN, 0}};
    poll(descriptors, forLines ? 2 : 1, timeout);
    if (forLines && (descriptors[1].revents & POLLIN)) queue->drainWakeUps();
}

void X11WindowSystem::pump(int milliseconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        pumpPending();
        if (stopRequested || Clock::now() >= end) return;
        wait(end, false);
    }
}

void X11WindowSystem::run()
{
    while (!stopRequested)
    {
        pumpPending();
        if (stopRequested) return;
        std::string line;
        bool over = false;
        if (queue->pop(line, over))
        {
            listener.onLine(line);
            continue;
        }
        if (over && !inputEnded)
        {
            inputEnded = true;
            listener.onInputEnd();
            continue;
        }
        wait(Clock::time_point::max(), !inputEnded);
    }
}

int countOpenDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    int count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    // Not the one that read the folder.
    return count - 1;
}

// System V shared memory appears in the process's mappings as "/SYSV<key>".
int countSharedMemoryAttachments()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
    {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.compare(path, 5, "/SYSV") == 0) ++count;
    }
    return count;
}

// The window and every window below it, however deep; windows that go meanwhile count nothing.
long long countWindowTree(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    long long total = 1;
    for (unsigned i = 0; i < count; ++i)
        total += countWindowTree(display, children[i]);
    if (children) XFree(children);
    return total;
}

std::vector<ResourceMeasure> X11WindowSystem::resourceMeasures()
{
    long long windowTotal = 0;
    {
        ErrorTrap trap(display);
        for (const X11EditorWindow* window : windows)
            windowTotal += countWindowTree(display, window->id());
    }
    return {{"fds", countOpenDescriptors()},
            {"windows", windowTotal},
            {"shm", countSharedMemoryAttachments()}};
}

double X11WindowSystem::threadCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

long long X11WindowSystem::memoryBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 8, "RssAnon:") == 0) return std::atoll(line.c_str() + 8) * 1024;
    // Older kernels: the resident size.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = -1;
    if (!(statm >> pages >> resident)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

std::unique_ptr<WindowSystem> createWindowSystem(WindowListener& listener, std::string& error)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        const char* name = std::getenv("DISPLAY");
        error = name && *name ? "cannot open the X display '" + std::string(name) + "'"
                              : std::string("cannot open an X display: DISPLAY is not set");
        return nullptr;
    }
    auto system = std::make_unique<X11WindowSystem>(listener, display);
    if (!system->usable())
    {
        error = "cannot make the pipe for the command lines";
        return nullptr;
    }
    return system;
}
