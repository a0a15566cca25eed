// The value field's edit window on X11, which has no native edit control: a child window of the
// frame window exactly over the field that the toolkit draws itself with the software raster.
// It shows the text in the field's font face, alignment and colours, starts with all of it
// selected, keeps a caret, and takes typing, Backspace, Delete, Left, Right, Home and End (with
// Shift they select). Enter and the loss of the keyboard focus end the edit through the owner;
// Escape does nothing. Keys reach it through the frame, from the host or from the window system.
// X11 back end only.
#pragma once

#include "toolkit/core/backend/edit_window.h"
#include "toolkit/core/backend_soft/soft_device.h"
#include "toolkit/core/backend_x11/x11_image.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <string>

class CX11Window;

class CX11EditField
{
public:
    // Null when the window cannot be made. Takes the keyboard focus when the frame window is
    // viewable.
    static CX11EditField* create(CX11Window& frameWindow, const CEditWindowDescription& description,
                                 CEditWindowOwner* owner);
    // Destroys the window and gives the keyboard focus back to whoever had it. The owner hears
    // nothing more.
    ~CX11EditField();
    CX11EditField(const CX11EditField&) = delete;
    CX11EditField& operator=(const CX11EditField&) = delete;

    Window window() const { return xid; }
    void handleEvent(XEvent& event);
    // 1 for keys the field takes, -1 for the others (function keys, say). Enter ends the edit:
    // the field may be gone when this returns.
    int32_t key(const VstKeyCode& key, bool down);
    void getText(char* buffer, int32_t capacity) const;
    // The frame window goes: the owner is told, and the field goes with it.
    void destroyWithParent();

    const std::string& text() const { return content; }
    size_t selectionStart() const { return std::min(caret, anchor); }
    size_t selectionEnd() const { return std::max(caret, anchor); }
    bool hasFocus() const { return focusTaken; }

private:
    CX11EditField(CX11Window& frameWindow, const CEditWindowDescription& description,
                  CEditWindowOwner* owner);
    void draw();
    void replaceSelection(const std::string& typed);
    void moveCaret(size_t position, bool select);
    size_t positionAt(int32_t x);
    int32_t textWidth(size_t length);
    int32_t textOrigin();
    void handFocusBack();

    CX11Window& frameWindow;
    Display* display;
    Window xid = 0;
    GC gc = nullptr;
    CRect rect;
    CSoftSurface surface;
    CSoftDevice device;
    CDeviceObject* font = nullptr;
    CDeviceObject* previousFont = nullptr;
    std::unique_ptr<CX11Image> image;
    CEditWindowOwner* owner;
    std::string content;
    size_t caret = 0;
    size_t anchor = 0;
    int32_t scroll = 0; // pixels the text is moved left by when it is wider than the field
    int32_t alignment;
    uint32_t textColor;
    uint32_t backColor;
    Window previousFocus = 0;
    bool focusTaken = false;
    bool windowGone = false;
};
