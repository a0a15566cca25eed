/*
 * A single-line text field over the frame window: the text, the caret and an anchor are edited in
 * memory, drawn into a surface through a draw device, and put to an X child window of the frame as
 * an image. create() makes the X window under an error trap and hands focus to it. The frame
 * window then passes on the field's X events to handleEvent() and its keys to key(). Each edit
 * redraws the whole field. The field ends by delete, or by destroyWithParent() when the frame
 * window goes. The destructor gives focus back only if the field took it and the user has not
 * moved it elsewhere.
 */
#include "toolkit/core/backend_x11/x11_edit_field.h"

#include "toolkit/core/backend_x11/x11_error_trap.h"
#include "toolkit/core/backend_x11/x11_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t kTextFormat = kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix;
// StructureNotifyMask brings the DestroyNotify that handleEvent uses to learn the window is gone.
constexpr long kFieldEvents = ExposureMask | ButtonPressMask | KeyPressMask | KeyReleaseMask |
                              FocusChangeMask | StructureNotifyMask;

// The character a key types into the field, 0 for none.
char typedCharacter(const VstKeyCode& key)
{
    // Shortcuts with Command or Control type nothing, whatever character they carry.
    if (key.modifier & (kModifierCommand | kModifierControl)) return 0;
    if (key.virt >= kVirtualKeyNumpad0 && key.virt <= kVirtualKeyNumpad0 + 9)
        return static_cast<char>('0' + (key.virt - kVirtualKeyNumpad0));
    switch (key.virt)
    {
    // Only a key with no virtual code falls through to its character; every other virtual key not
    // listed types nothing.
    case 0:
        break;
    case kVirtualKeySpace:
        return ' ';
    case kVirtualKeyMultiply:
        return '*';
    case kVirtualKeyAdd:
        return '+';
    case kVirtualKeySubtract:
        return '-';
    case kVirtualKeyDecimal:
        return '.';
    case kVirtualKeyDivide:
        return '/';
    case kVirtualKeyEquals:
        return '=';
    default:
        return 0;
    }
    const int32_t c = key.character;
    // Printable ASCII and Latin-1 from 0xA0 are kept; control codes and DEL are not.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    return 0;
}
} // namespace

CX11EditField::CX11EditField(CX11Window& frameWindow, const CEditWindowDescription& description,
                             CEditWindowOwner* owner)
    : frameWindow(frameWindow), display(frameWindow.display()), rect(description.rect),
      surface(description.rect.width(), description.rect.height()), device(surface), owner(owner),
      content(description.text ? description.text : ""), alignment(description.alignment),
      textColor(platformColor(description.textColor)),
      backColor(platformColor(description.backColor))
{
    // Long text is cut to the limit so that replaceSelection's room never underflows.
    if (content.size() > static_cast<size_t>(kEditWindowTextLimit))
        content.resize(kEditWindowTextLimit);
    // The whole text selected, the caret at its end.
    anchor = 0;
    caret = content.size();

    CFontDescription fontDescription;
    fontDescription.height = description.fontHeight;
    fontDescription.weight = kFontWeightNormal;
    fontDescription.pitchAndFamily = kFontSwissVariablePitch;
    std::strncpy(fontDescription.faceName, description.fontFace ? description.fontFace : "",
                 sizeof(fontDescription.faceName) - 1);
    font = device.createFont(fontDescription);
    // The previous font is kept so the destructor can select it back before deleting this one.
    if (font) previousFont = device.selectObject(font);
    device.setClipRect(surface.bounds());
    // Text is drawn without its own background, over the fill that draw() lays down first.
    device.setBackgroundOpaque(false);
}

CX11EditField* CX11EditField::create(CX11Window& frameWindow,
                                     const CEditWindowDescription& description,
                                     CEditWindowOwner* owner)
{
    // An empty rect is refused before any X window is made.
    if (frameWindow.gone() || description.rect.width() <= 0 || description.rect.height() <= 0)
        return nullptr;
    auto* field = new CX11EditField(frameWindow, description, owner);
    Display* display = field->display;
    {
        CX11ErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.event_mask = kFieldEvents;
        const CRect& r = description.rect;
        field->xid = XCreateWindow(
            display, frameWindow.xid, r.left, r.top, static_cast<unsigned>(r.width()),
            static_cast<unsigned>(r.height()), 0, frameWindow.depth(), InputOutput,
            frameWindow.visual(), CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
        field->gc = XCreateGC(display, field->xid, 0, nullptr);
        XMapWindow(display, field->xid);
        // X requests are asynchronous; the sync makes a failed create or map show up in the trap
        // here.
        trap.sync();
        if (trap.failed())
        {
            // Marked gone, the destructor does not destroy a window that may not exist.
            field->windowGone = true;
            delete field;
            return nullptr;
        }
    }
    field->image = std::make_unique<CX11Image>(display, frameWindow.visual(), frameWindow.depth(),
                                               field->rect.width(), field->rect.height());
    frameWindow.attachField(field);
    field->draw();

    // Typing goes to the field from now on, where the window system lets the plug-in take it.
    if (frameWindow.viewable())
    {
        CX11ErrorTrap trap(display);
        int revert = 0;
        XGetInputFocus(display, &field->previousFocus, &revert);
        XSetInputFocus(display, field->xid, RevertToParent, CurrentTime);
        trap.sync();
        // A refused focus change leaves focusTaken false, so the destructor does not try to give
        // focus back.
        field->focusTaken = !trap.failed();
    }
    return field;
}

CX11EditField::~CX11EditField()
{
    frameWindow.detachField(this);
    image.reset();
    if (font)
    {
        // A selected font is not deleted.
        device.selectObject(previousFont);
        device.deleteObject(font);
    }
    // The window may already be destroyed by the host, so errors from freeing it are trapped.
    CX11ErrorTrap trap(display);
    // The graphics context outlives a window the host destroyed, and holds client memory.
    if (gc) XFreeGC(display, gc);
    // A window that is gone is not destroyed again, and focus is not given back.
    if (windowGone || !xid) return;
    XDestroyWindow(display, xid);
    handFocusBack();
}

void CX11EditField::handFocusBack()
{
    // Focus on no window at all (keys discarded) is not given back; focus following the pointer
    // (PointerRoot) and real windows are.
    if (!focusTaken || previousFocus == None) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Only where the focus went back to the frame window with the field: if the user moved it
    // elsewhere meanwhile, it stays there.
    if (focus != xid && focus != frameWindow.xid && focus != None) return;
    XSetInputFocus(display, previousFocus, RevertToParent, CurrentTime);
}

void CX11EditField::destroyWithParent()
{
    // The frame window is going, and the field window with it.
    windowGone = true;
    // The owner is cleared before it is told, so the field keeps no pointer to an owner that has
    // been told it is gone.
    CEditWindowOwner* told = owner;
    owner = nullptr;
    if (told) told->editWindowDestroyed();
    delete this;
}

void CX11EditField::getText(char* buffer, int32_t capacity) const
{
    if (!buffer || capacity <= 0) return;
    // At most capacity-1 bytes are copied and the buffer is always terminated: with capacity 4,
    // "hello" gives "hel".
    const size_t n = std::min(content.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, content.data(), n);
    buffer[n] = 0;
}

int32_t CX11EditField::textWidth(size_t length)
{
    if (length == 0) return 0;
    const std::string part = content.substr(0, length);
    return device.textExtent(part.c_str()).x;
}

// The x of the text's first pixel: placed by the alignment while the text fits, scrolled to
// keep the caret in view once it does not.
int32_t CX11EditField::textOrigin()
{
    const int32_t width = rect.width();
    const int32_t full = textWidth(content.size());
    // Fitting text drops any scroll. For example, with width 100 and text width 60, centring gives
    // x 20 and right alignment gives 100-1-60 = 39.
    if (full < width)
    {
        scroll = 0;
        if (alignment == kAlignCenter) return (width - full) / 2;
        if (alignment == kAlignRight) return width - 1 - full;
        return 0;
    }
    const int32_t caretX = textWidth(caret);
    // For example, with text width 300, width 100, caret x 250 and scroll 0: 250 > 99, so scroll
    // becomes 151. The clamp to at most 300-99 = 201 keeps 151, and the caret lands at -151+250 =
    // 99, the last column.
    if (caretX - scroll > width - 1) scroll = caretX - (width - 1);
    if (caretX - scroll < 0) scroll = caretX;
    scroll = std::max(0, std::min(scroll, full - (width - 1)));
    return -scroll;
}

void CX11EditField::draw()
{
    if (windowGone) return;
    const int32_t width = rect.width();
    const int32_t height = rect.height();
    CDeviceObject* back = device.createSolidBrush(backColor);
    device.fillRect(surface.bounds(), back);
    device.deleteObject(back);

    const int32_t x0 = textOrigin();
    // The line rect is as wide as the text, so text scrolled left of 0 is still laid out from x0
    // and clipped by the surface.
    const CRect line(x0, 0, x0 + textWidth(content.size()) + 1, height);
    device.setTextColor(textColor);
    device.drawText(content.c_str(), line, kTextFormat);

    const size_t start = selectionStart();
    const size_t end = selectionEnd();
    if (start != end)
    {
        // The selection in the field's colours swapped.
        const CRect marked(x0 + textWidth(start), 0, x0 + textWidth(end), height);
        CDeviceObject* ink = device.createSolidBrush(textColor);
        device.fillRect(marked, ink);
        device.deleteObject(ink);
        CRect clip = marked;
        device.setClipRect(clip.bound(surface.bounds()));
        device.setTextColor(backColor);
        device.drawText(content.c_str(), line, kTextFormat);
        device.setClipRect(surface.bounds());
    }
    else
    {
        // The caret is a one-pixel bar, held inside the field when the caret is at the right edge.
        const int32_t x = std::min(x0 + textWidth(caret), width - 1);
        CDeviceObject* ink = device.createSolidBrush(textColor);
        device.fillRect(CRect(x, 1, x + 1, height - 1), ink);
        device.deleteObject(ink);
    }
    // A failed put to the window is taken as the window being gone, and later draws do nothing.
    if (image && !image->put(xid, gc, surface, surface.bounds())) windowGone = true;
}

void CX11EditField::replaceSelection(const std::string& typed)
{
    const size_t start = selectionStart();
    content.erase(start, selectionEnd() - start);
    // Room is counted after the selection is erased, so typing over a selection at the limit still
    // fits.
    const size_t room = static_cast<size_t>(kEditWindowTextLimit) - content.size();
    const std::string kept = typed.substr(0, room);
    content.insert(start, kept);
    // The selection collapses after the inserted text, even when nothing fitted.
    caret = anchor = start + kept.size();
}

void CX11EditField::moveCaret(size_t position, bool select)
{
    caret = std::min(position, content.size());
    if (!select) anchor = caret;
}

size_t CX11EditField::positionAt(int32_t x)
{
    const int32_t x0 = textOrigin();
    size_t best = 0;
    int32_t bestDistance = -1;
    for (size_t i = 0; i <= content.size(); ++i)
    {
        // Each boundary from 0 to the text's length is measured, and the nearest wins; on a tie
        // the earlier boundary stays, since only a strictly smaller distance replaces it.
        const int32_t distance = std::abs(x0 + textWidth(i) - x);
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t CX11EditField::key(const VstKeyCode& key, bool down)
{
    const bool shift = (key.modifier & kModifierShift) != 0;
    if (key.virt == kVirtualKeyReturn || key.virt == kVirtualKeyEnter)
    {
        // A key returns 1 when the field takes it; F1 to F12 return -1, so they are not taken.
        if (!down) return 1;
        // The owner ends the edit and destroys this field.
        if (CEditWindowOwner* finishing = owner) finishing->editWindowFinished();
        // The owner may have deleted this field, so nothing of it is touched after the call.
        return 1;
    }
    if (key.virt >= kVirtualKeyF1 && key.virt < kVirtualKeyF1 + 12) return -1;
    if (!down) return 1;

    const size_t start = selectionStart();
    const size_t end = selectionEnd();
    switch (key.virt)
    {
    case kVirtualKeyBack:
        if (start != end)
            replaceSelection("");
        else if (caret > 0)
        {
            content.erase(caret - 1, 1);
            moveCaret(caret - 1, false);
        }
        break;
    case kVirtualKeyDelete:
        if (start != end)
            replaceSelection("");
        else if (caret < content.size())
            content.erase(caret, 1);
        break;
    case kVirtualKeyLeft:
        // Without Shift, Left and Right only collapse a selection to its near end.
        if (start != end && !shift)
            moveCaret(start, false);
        else if (caret > 0)
            moveCaret(caret - 1, shift);
        break;
    case kVirtualKeyRight:
        if (start != end && !shift)
            moveCaret(end, false);
        else
            moveCaret(caret + 1, shift);
        break;
    case kVirtualKeyHome:
        moveCaret(0, shift);
        break;
    case kVirtualKeyEnd:
        moveCaret(content.size(), shift);
        break;
    default:
    {
        if ((key.modifier & kModifierCommand) && (key.character == 'a' || key.character == 'A'))
        {
            anchor = 0;
            caret = content.size();
            break;
        }
        const char typed = typedCharacter(key);
        // Escape, Tab and the other keys are the field's and change nothing.
        if (typed) replaceSelection(std::string(1, typed));
        break;
    }
    }
    draw();
    return 1;
}

void CX11EditField::handleEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
        // Only the last Expose of a series redraws, since draw() repaints the whole field.
        if (event.xexpose.count == 0) draw();
        return;
    case ButtonPress:
        if (event.xbutton.button == Button1)
        {
            // Button 1 places the caret at the nearest character boundary; with Shift it keeps the
            // anchor and extends the selection.
            moveCaret(positionAt(event.xbutton.x), (event.xbutton.state & ShiftMask) != 0);
            draw();
        }
        return;
    case FocusIn:
        // Focus given to the field later also counts as taken, so it is handed back when the field
        // goes.
        focusTaken = true;
        return;
    case FocusOut:
    {
        const XFocusChangeEvent& e = event.xfocus;
        // A grab (a window manager's key binding) or the focus moving into the field keeps it.
        if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyInferior ||
            e.detail == NotifyPointer)
            return;
        // Focus leaving the field ends the edit, as Return does; the owner may delete the field
        // here.
        if (CEditWindowOwner* finishing = owner) finishing->editWindowFinished();
        return;
    }
    case DestroyNotify:
        // DestroyNotify is taken only for the field's own window.
        if (event.xdestroywindow.window == xid) windowGone = true;
        return;
    default:
        return;
    }
}
