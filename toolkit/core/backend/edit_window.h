// The native single-line edit window that a text field shows over itself while the user types:
// made over a rectangle of the frame's window, read back, destroyed. The window tells its owner
// when editing is to end (Enter, or the loss of the keyboard focus) and when the system destroyed
// it together with its parent. One implementation per platform; editWindowServices() answers the
// back end's own. Portable; no platform header.
#pragma once

#include "common/vst_key_code.h"
#include "toolkit/core/geometry.h"

#include <cstdint>

// The most characters an edit window accepts.
constexpr int32_t kEditWindowTextLimit = 255;

class CEditWindowOwner
{
public:
    virtual ~CEditWindowOwner() = default;

    // Enter was pressed in the window, or the window lost the keyboard focus.
    virtual void editWindowFinished() = 0;
    // The system destroyed the window with its parent: the handle names nothing any more, and the
    // window's font went with it.
    virtual void editWindowDestroyed() = 0;
};

struct CEditWindowDescription
{
    CRect rect; // in the client coordinates of the parent window
    const char* text = "";
    int32_t alignment = kAlignLeft; // kAlignLeft, kAlignCenter or kAlignRight
    const char* fontFace = "";
    int32_t fontHeight = 0; // cell height in pixels, normal weight
    // The field's colours, for edit windows that paint themselves; a native edit window asks
    // its frame instead (CEditFieldColors).
    CColor textColor = kColorWhite;
    CColor backColor = kColorBlack;
};

class CEditWindowServices
{
public:
    virtual ~CEditWindowServices() = default;

    // A visible edit window over the rectangle of parent, showing the text wholly selected, taking
    // at most kEditWindowTextLimit characters and holding the keyboard focus. Null when it cannot
    // be made.
    virtual void* createEditWindow(void* parent, const CEditWindowDescription& description,
                                   CEditWindowOwner* owner) = 0;
    // At most capacity - 1 characters and a terminating zero.
    virtual void getEditWindowText(void* window, char* text, int32_t capacity) = 0;
    // Destroys the window and its font. The owner hears nothing more, not even the focus loss
    // that the destruction itself causes.
    virtual void destroyEditWindow(void* window) = 0;
    // Deletes the brush that the frame made to paint an edit window's background.
    virtual void deleteEditBrush(void* brush) = 0;
    // A key that reached the field through its frame (from the host, or from the window system
    // to the frame's window): 1 when the edit window took it, -1 when it is not its to take. A
    // native edit window gets its keys from the system itself and takes none this way. Enter
    // ends the edit, after which the window may be gone.
    virtual int32_t editWindowKey(void* /*window*/, const VstKeyCode& /*key*/, bool /*down*/)
    {
        return -1;
    }
};

CEditWindowServices& editWindowServices();
