// Editor windows through USER and GDI: one window class for the tool's top-level windows, a
// message loop that also waits for the reader thread's lines, and the screen and process
// measurements of the editor commands.
#include "editor_window.h"
#include "line_reader.h"

#include <windows.h>

#include <psapi.h>

#include <thread>

namespace
{

// The class name that registerClass registers and createWindow uses; both must name the same
// class.
constexpr const char* kWindowClass = "vsthost editor window";
// The same style goes to CreateWindowExA and to both AdjustWindowRectEx calls, so the client size
// computed from it matches the window's real client area; with differing styles the client area
// would come out off by the frame.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The property that editorWindowOf reads; it holds the Win32EditorWindow pointer.
constexpr const char* kWindowProperty = "vsthost editor window";
// The timer id that pumpPending and windowProc compare wParam against, so other WM_TIMER messages
// are dispatched normally.
constexpr UINT_PTR kIdleTimer = 1;

// The reader thread's lines, announced through an event that the message loop waits for.
class EventLineQueue : public LineQueue
{
public:
    // An auto-reset event, unsignalled at first: one SetEvent wakes one wait and clears itself,
    // while the lines stay queued until run() pops them all.
    EventLineQueue() : arrived(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~EventLineQueue() override { CloseHandle(arrived); }
    HANDLE event() const { return arrived; }

protected:
    void signalArrival() override { SetEvent(arrived); }

private:
    HANDLE arrived;
};

class Win32WindowSystem;

class Win32EditorWindow : public EditorWindow
{
public:
    // Setting the property before the timer means the first WM_TIMER already finds its object; the
    // timer runs from creation on, as the interface promises.
    Win32EditorWindow(HWND window, Win32WindowSystem& owner) : window(window), owner(owner)
    {
        SetPropA(window, kWindowProperty, this);
        SetTimer(window, kIdleTimer, kIdleMilliseconds, nullptr);
    }
    // The timer and the property go before DestroyWindow, so the messages sent during destruction
    // find no property and go to DefWindowProcA instead of to an object being destroyed.
    ~Win32EditorWindow() override
    {
        KillTimer(window, kIdleTimer);
        RemovePropA(window, kWindowProperty);
        DestroyWindow(window);
    }

    void* nativeHandle() const override { return window; }
    Win32WindowSystem& system() const { return owner; }

    ScreenRect clientArea() const override
    {
        RECT client = {};
        // GetClientRect gives the size with its origin at 0,0; ClientToScreen then moves that
        // origin to screen coordinates.
        GetClientRect(window, &client);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        return {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    }

    ScreenRect outerArea() const override
    {
        RECT outer = {};
        GetWindowRect(window, &outer);
        return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
    }

    bool resizeClient(int width, int height) override
    {
        RECT outer = {0, 0, width, height};
        // Grows the client rectangle by frame and caption: a 400 x 300 client becomes the outer
        // size that SetWindowPos needs. No menu and no extended style, as in createWindowExA.
        if (!AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0)) return false;
        return SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left,
                            outer.bottom - outer.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    }

    bool capture(int x, int y, int width, int height, PixelImage& image) const override;

    void setIdleTimer(bool running) override
    {
        // SetTimer with an id the window already has replaces that timer, so restarting also
        // resets the interval.
        if (running)
            SetTimer(window, kIdleTimer, kIdleMilliseconds, nullptr);
        else
            KillTimer(window, kIdleTimer);
    }

private:
    HWND window;
    Win32WindowSystem& owner;
};

// Copies from the screen, so that the picture is what the display shows, child windows and
// all, into a top-down 32-bit DIB section.
bool Win32EditorWindow::capture(int x, int y, int width, int height, PixelImage& image) const
{
    if (width <= 0 || height <= 0) return false;
    // The client area's origin makes x and y relative to it.
    const ScreenRect area = clientArea();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top row, as PixelImage stores it.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    // A DIB section gives a pointer to its bits; with 32 bits a pixel the rows need no padding, so
    // pixel i starts at byte i * 4.
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory && section)
    {
        HGDIOBJ previous = SelectObject(memory, section);
        // Copying from the screen DC takes whatever covers the area as well.
        copied = BitBlt(memory, 0, 0, width, height, screen, area.x + x, area.y + y, SRCCOPY) != 0;
        // GDI may batch the copy; flushing makes the bits complete before they are read.
        GdiFlush();
        SelectObject(memory, previous);
    }
    if (copied)
    {
        image.width = width;
        image.height = height;
        image.rgb.resize(static_cast<size_t>(width) * height * 3);
        const auto* source = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        {
            // BI_RGB stores each pixel as blue, green, red and an unused byte, so bytes 2, 1 and 0
            // become red, green and blue.
            image.rgb[i * 3] = source[i * 4 + 2];
            image.rgb[i * 3 + 1] = source[i * 4 + 1];
            image.rgb[i * 3 + 2] = source[i * 4];
        }
    }
    // Runs on every path, so a failed copy leaves no GDI objects behind.
    if (section) DeleteObject(section);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

class Win32WindowSystem : public WindowSystem
{
public:
    explicit Win32WindowSystem(WindowListener& listener)
        : listener(listener), queue(std::make_shared<EventLineQueue>())
    {
    }

    bool registerClass(std::string& error);

    std::unique_ptr<EditorWindow> createWindow(const std::string& title, int x, int y, int width,
                                               int height, std::string& error) override;
    // std::thread copies the shared pointer, so the queue lives as long as either the system or
    // the detached reader thread holds it.
    void startReading(std::FILE* input) override { std::thread(readLines, input, queue).detach(); }
    void run() override;
    // Only sets the flag; pumpPending and run check it between messages and lines.
    void stop() override { stopRequested = true; }
    void pump(int milliseconds) override;
    void pumpPending() override;

    // Live GDI objects and the windows of the process.
    std::vector<ResourceMeasure> resourceMeasures() override;
    long long memoryBytes() override;
    double threadCpuSeconds() override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Waits until a message arrives, or a line as well, at most that long.
    void waitForInput(DWORD milliseconds, bool forLines);

    // Live GDI objects, measured as kGdiProbeLimit minus the number of objects the process can
    // still create: more live objects give a larger number; 0 when the probe hit the limit.
    static long long gdiObjectMeasure();
    static constexpr long long kGdiProbeLimit = 70000;
    // Windows of this process, top-level and child.
    static int windowCount();

    WindowListener& listener;
    std::shared_ptr<EventLineQueue> queue;
    // Makes onInputEnd fire once and keeps run() from waiting on the event after the input is
    // over.
    bool inputEnded = false;
};

// The tool's own windows carry a property that leads back to their object; windows of the
// effect have none.
Win32EditorWindow* editorWindowOf(HWND window)
{
    return static_cast<Win32EditorWindow*>(GetPropA(window, kWindowProperty));
}

bool Win32WindowSystem::registerClass(std::string& error)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32WindowSystem::windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    // An already registered class counts as success, so a second window system in the same process
    // still works.
    if (RegisterClassExA(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    error =
        "cannot register the editor window class (error " + std::to_string(GetLastError()) + ")";
    return false;
}

std::unique_ptr<EditorWindow> Win32WindowSystem::createWindow(const std::string& title, int x,
                                                              int y, int width, int height,
                                                              std::string& error)
{
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    HWND window = CreateWindowExA(0, kWindowClass, title.c_str(), kWindowStyle, x, y,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
    {
        error = "cannot create the editor window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // The object is made before ShowWindow, so the messages of showing and painting find its
    // property; those sent during CreateWindowExA reach DefWindowProcA.
    auto editorWindow = std::make_unique<Win32EditorWindow>(window, *this);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    return editorWindow;
}

LRESULT CALLBACK Win32WindowSystem::windowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    Win32EditorWindow* editorWindow = editorWindowOf(window);
    // Windows without the property, during creation or after the destructor removed it, get only
    // the default handling.
    if (!editorWindow) return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_TIMER:
        // pumpPending() takes the idle timer's messages itself; a loop of the effect that
        // dispatches one changes nothing.
        if (wParam == kIdleTimer) return 0;
        break;
    case WM_CLOSE:
        // The owner closes the editor and then destroys the window.
        editorWindow->system().stop();
        // Returning without DefWindowProcA keeps the default WM_CLOSE handling from destroying the
        // window.
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Win32WindowSystem::waitForInput(DWORD milliseconds, bool forLines)
{
    HANDLE event = queue->event();
    // MWMO_INPUTAVAILABLE returns also for input that an earlier peek has seen but left queued;
    // with forLines false only messages or the timeout wake it.
    MsgWaitForMultipleObjectsEx(forLines ? 1 : 0, forLines ? &event : nullptr, milliseconds,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32WindowSystem::pumpPending()
{
    MSG message;
    // The stop check before each message leaves the rest queued once a WM_CLOSE has stopped the
    // loop.
    while (!stopRequested && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // Idle timer messages of the tool's own windows go to the listener instead of being
        // dispatched; other timers are dispatched as usual.
        Win32EditorWindow* timed = message.message == WM_TIMER && message.wParam == kIdleTimer
                                       ? editorWindowOf(message.hwnd)
                                       : nullptr;
        if (timed)
        {
            listener.onIdleTimer(*timed);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Win32WindowSystem::pump(int milliseconds)
{
    // For pump(200) at tick 1000 the end is 1200; each wait lasts only until then, and lines are
    // not waited for.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;)
    {
        pumpPending();
        const ULONGLONG now = GetTickCount64();
        if (stopRequested || now >= end) return;
        waitForInput(static_cast<DWORD>(end - now), false);
    }
}

void Win32WindowSystem::run()
{
    while (!stopRequested)
    {
        // Messages go first, then a single line, then the loop starts again, so the windows stay
        // served between lines.
        pumpPending();
        if (stopRequested) return;
        std::string line;
        bool over = false;
        if (queue->pop(line, over))
        {
            listener.onLine(line);
            continue;
        }
        // The queue reports the end only when it holds no more lines.
        if (over && !inputEnded)
        {
            inputEnded = true;
            listener.onInputEnd();
            continue;
        }
        // After the input has ended only window messages wake this wait.
        waitForInput(INFINITE, !inputEnded);
    }
}

long long Win32WindowSystem::gdiObjectMeasure()
{
    // Creates brushes until creation fails or the limit is reached and deletes them all again: if
    // 69,500 could be made, the measure is 500.
    std::vector<HBRUSH> brushes;
    brushes.reserve(static_cast<size_t>(kGdiProbeLimit));
    while (static_cast<long long>(brushes.size()) < kGdiProbeLimit)
    {
        // The colour only varies with the index; any solid brush counts as one object.
        HBRUSH brush = CreateSolidBrush(RGB(brushes.size() & 0xFF, 0, 0));
        if (!brush) break;
        brushes.push_back(brush);
    }
    for (HBRUSH brush : brushes)
        DeleteObject(brush);
    return kGdiProbeLimit - static_cast<long long>(brushes.size());
}

BOOL CALLBACK countOwnWindow(HWND window, LPARAM counter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// Top-level windows come from EnumWindows; EnumChildWindows already walks all descendants, so
// countOwnWindow needs no recursion.
BOOL CALLBACK countOwnTree(HWND window, LPARAM counter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // A window of another process is skipped together with its children.
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<int*>(counter);
    // Every descendant, however deep.
    EnumChildWindows(window, countOwnWindow, counter);
    return TRUE;
}

int Win32WindowSystem::windowCount()
{
    int count = 0;
    EnumWindows(countOwnTree, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::vector<ResourceMeasure> Win32WindowSystem::resourceMeasures()
{
    return {{"gdi", gdiObjectMeasure()}, {"windows", windowCount()}};
}

double Win32WindowSystem::threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    // 0.0 when the times cannot be read.
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
    auto hundredNanoseconds = [](const FILETIME& time)
    { return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    // FILETIME counts 100-nanosecond units: kernel plus user of 25,000,000 gives 2.5 seconds.
    return static_cast<double>(hundredNanoseconds(kernel) + hundredNanoseconds(user)) * 1e-7;
}

long long Win32WindowSystem::memoryBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    // The extended counters carry PrivateUsage; the call takes them through the base type with the
    // larger size.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return -1;
    // Wine leaves the private bytes at 0 but counts the working set.
    const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize;
    return static_cast<long long>(bytes);
}

} // namespace

std::unique_ptr<WindowSystem> createWindowSystem(WindowListener& listener, std::string& error)
{
    auto system = std::make_unique<Win32WindowSystem>(listener);
    // The class must be registered before createWindow; on failure the error explains it and no
    // system is returned.
    if (!system->registerClass(error)) return nullptr;
    return system;
}
