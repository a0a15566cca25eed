// Window services of the Win32 back end: the frame window class and its window procedure, the
// window walk, the screen's scale, system cursors, the OLE drop target and msimg32.
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/backend_win32/win32_device.h"
#include "toolkit/core/backend_win32/win32_drop_target.h"
#include "toolkit/core/edit_field.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/module.h"

#include <ole2.h>
#include <shellscalingapi.h>

namespace
{
constexpr DWORD kFrameWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

HINSTANCE moduleInstance()
{
    return static_cast<HINSTANCE>(toolkitModuleHandle());
}

HWND hwnd(void* window)
{
    return static_cast<HWND>(window);
}

CFrame* frameOf(HWND window)
{
    return reinterpret_cast<CFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT paint(CFrame* frame, HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (CDrawDevice* device = platformServices().createDeviceForHandle(dc))
    {
        const RECT& r = ps.rcPaint;
        frame->onPaint(device, CRect(r.left, r.top, r.right, r.bottom));
        delete device;
    }
    EndPaint(window, &ps);
    return 0;
}

// The buttons and modifier keys of a press as the message carries them: a quick click may be
// over before the message is handled, and the press must still count. The message's flags are
// the logical buttons, already swapped; the Alt key is read as of the message.
int32_t pressButtons(WPARAM flags)
{
    int32_t buttons = 0;
    if (flags & MK_LBUTTON) buttons |= kLeftButton;
    if (flags & MK_MBUTTON) buttons |= kMiddleButton;
    if (flags & MK_RBUTTON) buttons |= kRightButton;
    if (flags & MK_SHIFT) buttons |= kShiftKey;
    if (flags & MK_CONTROL) buttons |= kControlKey;
    if (GetKeyState(VK_MENU) < 0) buttons |= kAltKey;
    return buttons;
}

// The native edit window over the focus view asks for its colours.
LRESULT colorEdit(CFrame* frame, HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* field = dynamic_cast<CEditFieldColors*>(frame->getFocusView());
    if (!field) return DefWindowProcA(window, WM_CTLCOLOREDIT, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    const COLORREF back = platformColor(field->getEditBackColor());
    SetTextColor(dc, platformColor(field->getEditTextColor()));
    SetBkColor(dc, back);
    HBRUSH brush = CreateSolidBrush(back);
    if (void* previous = field->exchangeEditBrush(brush))
        DeleteObject(static_cast<HGDIOBJ>(previous));
    return reinterpret_cast<LRESULT>(brush);
}

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CFrame* frame = frameOf(window);
    if (!frame) return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        // The window goes before the frame: OLE must let go of the drop target with it.
        if (frame->isDropActive()) RevokeDragDrop(window);
        frame->onWindowDestroyed();
        break;
    case WM_PAINT:
        if (GetUpdateRect(window, nullptr, FALSE)) return paint(frame, window);
        break;
    case WM_DPICHANGED_AFTERPARENT:
        // The host's per-monitor aware window moved to a monitor of another DPI.
        frame->onScreenChanged();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        frame->onButtonDown(CPoint(LOWORD(lParam), HIWORD(lParam)), pressButtons(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        frame->onWheelMessage(
            CPoint(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))),
            static_cast<int16_t>(HIWORD(wParam)));
        break; // the default passes the wheel on to the parent window
    case WM_CTLCOLOREDIT:
        return colorEdit(frame, window, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LPCSTR systemCursorId(int32_t type)
{
    switch (type)
    {
    case kCursorWait:
        return IDC_WAIT;
    case kCursorHSize:
        return IDC_SIZEWE;
    case kCursorVSize:
        return IDC_SIZENS;
    case kCursorSizeAll:
        return IDC_SIZEALL;
    case kCursorNESWSize:
        return IDC_SIZENESW;
    case kCursorNWSESize:
        return IDC_SIZENWSE;
    case kCursorNotAllowed:
        return IDC_NO;
    case kCursorHand:
        return IDC_HAND;
    }
    return nullptr;
}

// The operating system's platform family: 2 and above for the NT line; 0 when unknown.
DWORD platformFamily()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool known = GetVersionExA(&version) != 0;
#pragma GCC diagnostic pop
    return known ? version.dwPlatformId : 0;
}

template <typename Proc> Proc lookUp(HMODULE library, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The DPI functions of Windows 8.1 and 10 and the monitor functions they take, looked up as the
// process runs: the 32-bit plug-in still loads on systems without them. shcore stays loaded with
// the process, since freeing it as the module unloads would run under the loader lock.
struct CDpiFunctions
{
    using WindowContextProc = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using ThreadContextProc = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using AwarenessProc = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using HostingBehaviorProc = DPI_HOSTING_BEHAVIOR(WINAPI*)(HWND);
    using WindowDpiProc = UINT(WINAPI*)(HWND);
    using MonitorDpiProc = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    using WindowMonitorProc = HMONITOR(WINAPI*)(HWND, DWORD);
    using PointMonitorProc = HMONITOR(WINAPI*)(POINT, DWORD);

    CDpiFunctions()
    {
        HMODULE user = GetModuleHandleA("user32.dll");
        windowContext = lookUp<WindowContextProc>(user, "GetWindowDpiAwarenessContext");
        threadContext = lookUp<ThreadContextProc>(user, "GetThreadDpiAwarenessContext");
        awareness = lookUp<AwarenessProc>(user, "GetAwarenessFromDpiAwarenessContext");
        hostingBehavior = lookUp<HostingBehaviorProc>(user, "GetWindowDpiHostingBehavior");
        windowDpi = lookUp<WindowDpiProc>(user, "GetDpiForWindow");
        windowMonitor = lookUp<WindowMonitorProc>(user, "MonitorFromWindow");
        pointMonitor = lookUp<PointMonitorProc>(user, "MonitorFromPoint");
        if (HMODULE shcore = LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
            monitorDpi = lookUp<MonitorDpiProc>(shcore, "GetDpiForMonitor");
    }

    WindowContextProc windowContext = nullptr;
    ThreadContextProc threadContext = nullptr;
    AwarenessProc awareness = nullptr;
    HostingBehaviorProc hostingBehavior = nullptr;
    WindowDpiProc windowDpi = nullptr;
    MonitorDpiProc monitorDpi = nullptr;
    WindowMonitorProc windowMonitor = nullptr;
    PointMonitorProc pointMonitor = nullptr;
};

// The dots per inch a frame window inside parent (null: on the primary monitor) would draw at:
// the monitor's when the window will be per-monitor aware, the system's when it will be system
// aware (the system stretches such a window only on monitors of another DPI); 0 when the system
// stretches it (an unaware window), or when the system cannot tell.
// A system-aware window draws at the system's DPI, which its own DPI or, from a system-aware
// thread, the screen's device context tells.
UINT systemDotsPerInch(const CDpiFunctions& dpi, HWND parent, bool threadDecides)
{
    if (!threadDecides && dpi.windowDpi) return dpi.windowDpi(parent);
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dotsPerInch > 0 ? static_cast<UINT>(dotsPerInch) : 0;
}

UINT frameDotsPerInch(const CDpiFunctions& dpi, HWND parent)
{
    if (!dpi.windowContext || !dpi.threadContext || !dpi.awareness) return 0;
    // A child window takes its parent's awareness, unless the parent hosts windows of mixed
    // awareness: then it takes that of the thread that makes it.
    const bool threadDecides = !parent || (dpi.hostingBehavior && dpi.hostingBehavior(parent) ==
                                                                      DPI_HOSTING_BEHAVIOR_MIXED);
    const DPI_AWARENESS_CONTEXT context =
        threadDecides ? dpi.threadContext() : dpi.windowContext(parent);
    if (!context) return 0;
    const DPI_AWARENESS awareness = dpi.awareness(context);
    if (awareness == DPI_AWARENESS_SYSTEM_AWARE)
        return systemDotsPerInch(dpi, parent, threadDecides);
    if (awareness != DPI_AWARENESS_PER_MONITOR_AWARE) return 0;
    // A per-monitor aware window's own DPI is its monitor's, whatever the calling thread's
    // awareness; the monitor's DPI comes unscaled only to a per-monitor aware thread.
    if (!threadDecides) return dpi.windowDpi ? dpi.windowDpi(parent) : 0;
    if (!dpi.monitorDpi || !dpi.windowMonitor || !dpi.pointMonitor) return 0;
    HMONITOR monitor = parent ? dpi.windowMonitor(parent, MONITOR_DEFAULTTONEAREST)
                              : dpi.pointMonitor(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0;
    UINT y = 0;
    return SUCCEEDED(dpi.monitorDpi(monitor, MDT_EFFECTIVE_DPI, &x, &y)) ? x : 0;
}

class CWin32WindowServices : public CWindowServices
{
public:
    bool registerFrameClass(const char* className) override
    {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_GLOBALCLASS;
        windowClass.lpfnWndProc = frameWindowProc;
        windowClass.hInstance = moduleInstance();
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = className;
        return RegisterClassA(&windowClass) != 0;
    }
    void unregisterFrameClass(const char* className) override
    {
        UnregisterClassA(className, moduleInstance());
    }

    void* createFrameWindow(const char* className, void* parent, int32_t width, int32_t height,
                            CFrame* frame) override
    {
        HWND window = CreateWindowExA(0, className, "Window", kFrameWindowStyle, 0, 0, width,
                                      height, hwnd(parent), nullptr, moduleInstance(), nullptr);
        if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
        return window;
    }
    void destroyFrameWindow(void* window) override
    {
        if (!window) return;
        SetWindowLongPtrA(hwnd(window), GWLP_USERDATA, 0);
        DestroyWindow(hwnd(window));
    }

    double screenScale(void* parent) override
    {
        static const CDpiFunctions functions;
        const UINT dotsPerInch = frameDotsPerInch(functions, hwnd(parent));
        return dotsPerInch > 0 ? dotsPerInch / static_cast<double>(USER_DEFAULT_SCREEN_DPI) : 1.0;
    }

    void* parentOf(void* window) override { return window ? GetParent(hwnd(window)) : nullptr; }
    bool className(void* window, char* name, int32_t capacity) override
    {
        if (!window || capacity <= 0) return false;
        name[0] = 0;
        return GetClassNameA(hwnd(window), name, capacity) > 0;
    }
    bool windowRect(void* window, CRect& screenRect) override
    {
        RECT r;
        if (!window || !GetWindowRect(hwnd(window), &r)) return false;
        screenRect = CRect(r.left, r.top, r.right, r.bottom);
        return true;
    }
    bool hasCaption(void* window) override
    {
        if (!window) return false;
        const LONG style = GetWindowLongA(hwnd(window), GWL_STYLE);
        return (style & WS_CAPTION) == WS_CAPTION;
    }
    void resizeWindow(void* window, int32_t width, int32_t height) override
    {
        if (!window) return;
        SetWindowPos(hwnd(window), nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void invalidateWindow(void* window) override
    {
        if (window) InvalidateRect(hwnd(window), nullptr, FALSE);
    }
    CPoint screenToClient(void* window, const CPoint& screenPoint) override
    {
        POINT p{screenPoint.x, screenPoint.y};
        if (window) MapWindowPoints(HWND_DESKTOP, hwnd(window), &p, 1);
        return CPoint(p.x, p.y);
    }
    int32_t dialogFrameHeight() override { return GetSystemMetrics(SM_CYDLGFRAME); }

    void* currentCursor(void*) override { return GetCursor(); }
    void showSystemCursor(void*, int32_t type) override
    {
        if (LPCSTR id = systemCursorId(type)) SetCursor(LoadCursorA(nullptr, id));
    }
    void restoreCursor(void*, void* cursor) override { SetCursor(static_cast<HCURSOR>(cursor)); }

    void startOle() override { OleInitialize(nullptr); }
    void stopOle() override { OleUninitialize(); }
    void* registerDropTarget(void* window, CFrame* frame) override
    {
        return window ? registerFrameDropTarget(hwnd(window), frame) : nullptr;
    }
    void revokeDropTarget(void* window) override
    {
        if (window) RevokeDragDrop(hwnd(window));
    }

    void* loadImageLibrary() override
    {
        // The device's own reference keeps the functions valid after this handle is freed.
        loadBlendFunctions();
        gAlphaBlendProc = nullptr;
        gTransparentBltProc = nullptr;
        HMODULE library = LoadLibraryA("msimg32.dll");
        if (!library) return nullptr;
        gAlphaBlendProc = lookUp<CAlphaBlendProc>(library, "AlphaBlend");
        if (platformFamily() > 1)
            gTransparentBltProc = lookUp<CTransparentBltProc>(library, "TransparentBlt");
        return library;
    }
    void freeImageLibrary(void* library) override
    {
        if (library) FreeLibrary(static_cast<HMODULE>(library));
    }
};
} // namespace

CWindowServices& windowServices()
{
    static CWin32WindowServices services;
    return services;
}
