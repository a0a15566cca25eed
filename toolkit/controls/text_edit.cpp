/*
 * An edit field built on CParamDisplay that keeps its text in a fixed buffer, truncated to
 * kTextLimit characters, and hands the field to an edit window from editWindowServices() while
 * editing. takeFocus creates the window over the field's rectangle in frame-window coordinates,
 * and keys reach it through onKeyDown and onKeyUp. editWindowFinished or loseFocus leads to
 * commitEdit, which reads the text back, destroys the window and notifies the listener. editWindow
 * is the shared state: it is non-null while an edit is open and is cleared before destruction, so
 * re-entered calls see the edit over. gestureOpen pairs a click's beginEdit with the endEdit in
 * loseFocus.
 */
#include "toolkit/controls/text_edit.h"

#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame.h"

#include <algorithm>
#include <cstring>

const char* kMsgLooseFocus = "LooseFocus";

namespace
{
// One less than the buffer, so the terminating zero always fits.
constexpr int32_t kTextLimit = kDisplayTextCapacity - 1;

// Copies at most kTextLimit characters and always terminates.
void copyText(char* destination, const char* source)
{
    // strnlen stops at kTextLimit, so a longer source is cut; memmove lets the source overlap the
    // destination.
    const size_t length = strnlen(source, kTextLimit);
    std::memmove(destination, source, length);
    destination[length] = 0;
}

// Keeps an object alive for a scope even if a callback inside drops the last other reference.
class CKeepAlive
{
public:
    explicit CKeepAlive(CReferenceCounter* object) : object(object) { object->addReference(); }
    ~CKeepAlive() { object->dropReference(); }
    CKeepAlive(const CKeepAlive&) = delete;
    CKeepAlive& operator=(const CKeepAlive&) = delete;

private:
    CReferenceCounter* object;
};
} // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
                     const char* initialText, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    // The display's constructor takes no listener or tag, so they are set here.
    this->listener = listener;
    this->tag = tag;
    if (initialText) copyText(text, initialText);
    setWantsFocus(true);
}

CTextEdit::~CTextEdit()
{
    if (void* window = editWindow)
    {
        // Cleared before the destruction, as in commitEdit, so nothing the destruction sets off
        // sees an open edit.
        editWindow = nullptr;
        editWindowServices().destroyEditWindow(window);
    }
    deleteEditBrush();
}

bool CTextEdit::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CTextEdit") == 0 || CParamDisplay::isTypeOf(name);
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editWindow) return CParamDisplay::onKeyDown(key);
    // A key the window handles can end the edit and reach the listener, which may drop this view;
    // the extra reference keeps it alive until the return.
    CKeepAlive keepAlive(this);
    const int32_t result = editWindowServices().editWindowKey(editWindow, key, true);
    // -1 means the window did not take the key, so the display handles it as usual.
    return result != -1 ? result : CParamDisplay::onKeyDown(key);
}

int32_t CTextEdit::onKeyUp(VstKeyCode& key)
{
    if (!editWindow) return CParamDisplay::onKeyUp(key);
    const int32_t result = editWindowServices().editWindowKey(editWindow, key, false);
    return result != -1 ? result : CParamDisplay::onKeyUp(key);
}

void CTextEdit::setText(const char* newText)
{
    if (!newText)
    {
        // Clearing an already empty text changes nothing and leaves the view clean.
        if (!text[0]) return;
        text[0] = 0;
        setDirty(true);
        return;
    }
    char copy[kDisplayTextCapacity];
    // Compared after truncation, so a long text whose first kTextLimit characters match the stored
    // text does not dirty the view.
    copyText(copy, newText);
    if (std::strcmp(copy, text) == 0) return;
    std::memcpy(text, copy, sizeof(text));
    setDirty(true);
}

void CTextEdit::getText(char* buffer) const
{
    if (buffer) std::memcpy(buffer, text, sizeof(text));
}

void CTextEdit::setTextToDisplayWithData(CTextToDisplayWithData function, void* data)
{
    textToDisplayWithData = function;
    userData = data;
}

void* CTextEdit::exchangeEditBrush(void* brush)
{
    // Returns the previous brush without deleting it.
    void* previous = editBrush;
    editBrush = brush;
    return previous;
}

void CTextEdit::deleteEditBrush()
{
    if (!editBrush) return;
    editWindowServices().deleteEditBrush(editBrush);
    editBrush = nullptr;
}

void CTextEdit::draw(CDrawContext* context)
{
    if (editWindow)
    {
        // The edit window covers the field; clearing the flag stops the field counting as needing
        // a redraw.
        setDirty(false);
        return;
    }
    char shown[kDisplayTextCapacity] = "";
    // The order of precedence is the function with data, then the plain function, then the
    // display's value conversion, whose text also replaces the stored text; otherwise the stored
    // text is shown.
    if (textToDisplayWithData)
        textToDisplayWithData(text, shown, userData);
    else if (textToDisplay)
        textToDisplay(text, shown);
    else if (convertValue(shown))
        copyText(text, shown);
    else
        copyText(shown, text);
    drawValueText(context, shown);
    setDirty(false);
}

void CTextEdit::trackMouse(CDrawContext* context, CPoint&, int32_t buttons)
{
    if (!getMouseEnabled()) return;
    buttons = resolveButtons(context, buttons);
    if (modifierClickTaken(context, buttons)) return;
    if (!(buttons & kLeftButton)) return;
    // A click in a field already being edited opens nothing new.
    if (frame && frame->getFocusView() == this) return;
    // The first click of a pair only arms the double click.
    if ((style & kEditOnDoubleClickStyle) && !isDoubleClick()) return;
    beginEdit();
    // Marks the beginEdit so that loseFocus closes it with one endEdit.
    gestureOpen = true;
    takeFocus(context);
}

CRect CTextEdit::frameRect(CDrawContext* context) const
{
    CRect rect = size;
    for (CViewContainer* parent = parentView; parent; parent = parent->getParentView())
    {
        // Only parents that answer 1 to the container check add their position; the walk still
        // continues past the others.
        if (parent->notify(const_cast<CTextEdit*>(this), kMsgCheckIfViewContainer) != 1) continue;
        CRect parentSize;
        parent->getViewSize(parentSize);
        rect.offset(parentSize.left, parentSize.top);
    }
    if (context) rect.offset(context->offset.x, context->offset.y);
    return rect;
}

void CTextEdit::takeFocus(CDrawContext* context)
{
    if (!frame || editWindow) return;
    const CRect rect = frameRect(context);
    const FontTableEntry& font = kFontTable[fontTableIndex()];
    CEditWindowDescription description;
    // The edit window lies in the frame's window, in its pixels: at the frame's scale.
    const double scale = frame->getScaleFactor();
    description.rect = frame->toWindow(rect);
    description.text = text;
    description.alignment = textAlignment;
    description.fontFace = font.face;
    // A table font that would not fit is shrunk to the field.
    const int32_t viewHeight =
        font.defaultSize >= rect.height() - 1 ? rect.height() - 2 : font.defaultSize;
    description.fontHeight = std::max<int32_t>(1, scaleCoordinate(viewHeight, scale));
    // At scale 1 the unscaled height is used as it is.
    if (scale == 1.0) description.fontHeight = viewHeight;
    description.textColor = fontColor;
    description.backColor = backColor;
    // Any brush left from an earlier edit is deleted before the new window is made.
    deleteEditBrush();
    editWindow = editWindowServices().createEditWindow(frame->getSystemWindow(), description,
                                                       static_cast<CEditWindowOwner*>(this));
}

void CTextEdit::loseFocus(CDrawContext* context)
{
    CKeepAlive keepAlive(this);
    // The gesture closes even when the window is already gone.
    if (gestureOpen)
    {
        gestureOpen = false;
        endEdit();
    }
    // The frame calls loseFocus again for the view it leaves; that call ends the edit, and this
    // one then finds no window.
    if (frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
    // Reached with no window on the re-entered call or after editWindowDestroyed, with nothing to
    // commit or announce.
    if (!editWindow) return;
    commitEdit(context);
    if (parentView)
        parentView->notify(this, kMsgLooseFocus);
    else if (frame)
        frame->notify(this, kMsgLooseFocus);
}

void CTextEdit::commitEdit(CDrawContext* context)
{
    char before[kDisplayTextCapacity];
    // A copy of the old text, kept for the comparison after the typed text overwrites it.
    std::memcpy(before, text, sizeof(text));
    CEditWindowServices& services = editWindowServices();
    services.getEditWindowText(editWindow, text, kTextLimit);
    // Forgotten before it goes: whatever the destruction sets off finds the edit over.
    void* window = editWindow;
    editWindow = nullptr;
    services.destroyEditWindow(window);
    deleteEditBrush();

    // The listener gets a context: the caller's, with an extra reference, or one made from the
    // frame, whose offset moves to the parent's origin in the frame and is restored afterwards.
    CDrawContext* target = context;
    CPoint savedOffset;
    bool offsetMoved = false;
    if (target)
    {
        target->addReference();
    }
    else if (frame)
    {
        target = frame->createDrawContext();
        if (parentView)
        {
            savedOffset = target->offset;
            CPoint origin(0, 0);
            target->offset = parentView->localToFrame(origin);
            offsetMoved = true;
        }
    }

    const bool changed = std::strcmp(before, text) != 0;
    // The listener and idleNow run only when the text actually changed.
    if (changed && listener) listener->valueChanged(target, this);

    if (target)
    {
        if (offsetMoved) target->offset = savedOffset;
        target->dropReference();
    }
    if (changed) idleNow();
}

void CTextEdit::editWindowFinished()
{
    // Enter or the window's focus loss ends the edit the same way as any other focus loss.
    loseFocus(nullptr);
}

void CTextEdit::editWindowDestroyed()
{
    // The system already destroyed the window, so only the handle is forgotten; a later loseFocus
    // finds no edit to commit.
    editWindow = nullptr;
}
