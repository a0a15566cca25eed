// The fake editor plug-in's editor as a Windows editor works: effEditOpen gets the host's window
// as an HWND, the editor's window is a child of it and paints and takes clicks in its window
// procedure. FAKE_EDITOR_LEAKS leaks one brush and one hidden window.
#include "fake_editor_plugin.h"

#include <windows.h>

namespace fake_editor
{

struct EditorWindow
{
    HWND window = nullptr;
};

namespace
{

constexpr const char* kWindowClass = "fake editor plug-in";

void fillRect(HDC dc, const Box& box, Colour colour)
{
    const RECT rect = {box.left, box.top, box.right, box.bottom};
    HBRUSH brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void paint(HWND window, const Instance& instance)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    fillRect(dc, scaled(Box{0, 0, kWidth / 2, kHeight}, instance.scale), kLeftColour);
    fillRect(dc, scaled(Box{kWidth / 2, 0, kWidth, kHeight}, instance.scale), kRightColour);
    fillRect(dc, scaled(kButton, instance.scale), buttonColour(instance));
    EndPaint(window, &paint);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* instance = reinterpret_cast<Instance*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!instance) return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_PAINT:
        paint(window, *instance);
        return 0;
    case WM_LBUTTONDOWN:
        if (scaled(kButton, instance->scale)
                .contains(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))))
            toggleRoute(*instance);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

EditorWindow* openWindow(Instance& instance, void* parent)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kWindowClass, "", WS_CHILD, 0, 0, instance.size.right,
                                  instance.size.bottom, static_cast<HWND>(parent), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) return nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&instance));
    ShowWindow(window, SW_SHOW);
    return new EditorWindow{window};
}

void closeWindow(EditorWindow* editor)
{
    DestroyWindow(editor->window);
    delete editor;
}

// Windows hands the editor its messages in the host's message loop: nothing to do in idle.
void idleWindow(Instance& /*instance*/) {}

void invalidateWindow(Instance& instance)
{
    InvalidateRect(instance.editor->window, nullptr, FALSE);
}

void resizeWindow(Instance& instance)
{
    SetWindowPos(instance.editor->window, nullptr, 0, 0, instance.size.right, instance.size.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(instance.editor->window, nullptr, FALSE);
}

void leakBeside(void* parent)
{
    CreateSolidBrush(RGB(1, 2, 3));
    CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, static_cast<HWND>(parent), nullptr,
                    nullptr, nullptr);
}

} // namespace fake_editor
