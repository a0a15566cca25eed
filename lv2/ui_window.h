// A top-level window of the UI's own, for a host that gives the UI no parent window to open in:
// titled, of the editor's size, closed by the window manager's close button. One per UI.
#pragma once

#include <cstdint>
#include <memory>

class Lv2UiWindow
{
public:
    virtual ~Lv2UiWindow() = default;
    // The window system's id of the window, for the editor to open in and the host to show.
    virtual uintptr_t id() const = 0;
    // Reads the window's events; true once the user closed it.
    virtual bool closeRequested() = 0;
};

// Null without a display.
std::unique_ptr<Lv2UiWindow> createLv2UiWindow(int32_t width, int32_t height, const char* title);
