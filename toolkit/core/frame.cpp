/*
 * Ties a platform window to the root view container. The constructor counts the frame in
 * gFrameCount, registers the shared window class for the first frame, creates the child window and
 * turns on drag and drop; the destructor undoes these in reverse. Drawing goes through a back
 * buffer made on first use: update and onPaint draw into it and then copy to the window, and
 * during update frameContext points at the buffer, so createDrawContext hands it to anything that
 * asks. Window events come in pixels and are unscaled before they reach trackMouse, onWheel or
 * takeKey. Resizing asks the editor's host first and otherwise walks the plug-in's parent windows.
 */
#include "toolkit/core/frame.h"

#include "toolkit/core/backend/draw_device.h"
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame_editor.h"
#include "toolkit/core/frame_services.h"
#include "toolkit/core/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t gFrameCount = 0;
// Written when the first frame registers the class; the module handle in the name sets it apart
// from a class another module registers in the same process.
char gClassName[kClassNameCapacity] = "";

namespace
{
// Buffer size for a parent's class name read in walkParentWindows, where it is only compared with
// a fixed name.
constexpr int32_t kClassNameLength = 1024;
// A parent this much larger than the frame belongs to the host, not to the plug-in.
constexpr int32_t kHostWindowMargin = 80;
// In getOuterWindow, a parent more than this much wider or taller than the frame window ends the
// upward search.
constexpr int32_t kOuterWindowMargin = 60;
} // namespace

CRect frameViewSize(CFrame* frame)
{
    CRect size;
    return frame->getViewSize(size);
}

void frameIdleNow(CFrame* frame)
{
    frame->idleNow();
}

void* frameWindow(CFrame* frame)
{
    return frame->getSystemWindow();
}

// Without a frame the scale is 1, so a context with no frame draws unscaled.
double frameScaleFactor(CFrame* frame)
{
    return frame ? frame->getScaleFactor() : 1.0;
}

CFrame::CFrame(const CRect& size, void* parentWindow, CFrameEditor* editor)
    : CFrame(size, parentWindow, editor, windowServices())
{
}

CFrame::CFrame(const CRect& size, void* parentWindow, CFrameEditor* editor, double scale)
    : CFrame(size, parentWindow, editor, windowServices(), scale)
{
}

// A zero, negative or NaN scale becomes 1, since scale > 0 is false for each of them.
CFrame::CFrame(const CRect& size, void* parentWindow, CFrameEditor* editor,
               CWindowServices& windows, double scale)
    : CViewContainer(size, nullptr, nullptr), editor(editor), parentWindow(parentWindow),
      windows(&windows), scaleFactor(scale > 0 ? scale : 1.0)
{
    // The root container is its own frame, so views reaching their frame through the tree end
    // here.
    frame = this;
    // Started before initWindow registers the drop target; the destructor stops it once.
    windows.startOle();
    imageLibrary = windows.loadImageLibrary();
    // The result is ignored: without a parent, or when creation fails, window stays null and the
    // frame lives on without a window.
    initWindow(parentWindow);
}

CFrame::~CFrame()
{
    // A field still being edited ends its edit now, while everything it reports to is alive.
    if (focusView) setFocusView(nullptr);
    if (modalView) removeView(modalView, false);
    modalView = nullptr;
    // kCursorDefault restores the cursor saved by the first setCursor call; if none was made, this
    // call saves the current one first.
    setCursor(kCursorDefault);
    // Revoked while the window still exists; setDropActive does nothing once the window is null or
    // destroyed.
    setDropActive(false);
    if (frameContext) frameContext->dropReference();
    frameContext = nullptr;
    // OLE stops only after the drop target is revoked above.
    windows->stopOle();
    if (backBuffer) backBuffer->dropReference();
    backBuffer = nullptr;
    if (imageLibrary) windows->freeImageLibrary(imageLibrary);
    if (window)
    {
        // A window the system already destroyed is not touched again: its handle may name
        // another window by now.
        if (windowDestroyed)
            windows->releaseDestroyedWindow(window);
        else
            windows->destroyFrameWindow(window);
        window = nullptr;
        // The last frame to give up its window unregisters the class. A frame without a window is
        // skipped here, because it either never counted or initWindow took its count back.
        if (--gFrameCount == 0) windows->unregisterFrameClass(gClassName);
    }
}

bool CFrame::initWindow(void* parent)
{
    // Returning before the increment keeps the count matched with the destructor, which decrements
    // only when a window exists.
    if (!parent) return false;
    // Post-increment: only the frame that finds the count at 0 registers the class; later frames
    // reuse it.
    if (gFrameCount++ == 0)
    {
        std::snprintf(gClassName, sizeof(gClassName), "Plugin%p", toolkitModuleHandle());
        windows->registerFrameClass(gClassName);
    }
    gSwapButtons = platformServices().buttonsSwapped();
    // The window gets the pixel size, the view size times the scale.
    window =
        windows->createFrameWindow(gClassName, parent, scaleCoordinate(size.width(), scaleFactor),
                                   scaleCoordinate(size.height(), scaleFactor), this);
    if (!window)
    {
        // No window holds the class, so the count goes back as if this frame never came.
        if (--gFrameCount == 0) windows->unregisterFrameClass(gClassName);
        return false;
    }
    // Registered only once a window exists to receive drops.
    setDropActive(true);
    return true;
}

bool CFrame::open(CPoint*)
{
    return false;
}

bool CFrame::close()
{
    return false;
}

void CFrame::idle()
{
    // Where the host gives the plug-in no message loop, its window's events arrive here.
    if (window && !windowDestroyed) windows->processEvents(window);
    // Nothing is redrawn on idle until a first full draw has cleared firstDraw, nor while the
    // frame is closed.
    if (!openFlag || firstDraw) return;
    if (!isDirty()) return;
    // update blits the back buffer onto this context. createDrawContext may return frameContext
    // with an added reference, so the drop below balances either way.
    CDrawContext* context = createDrawContext();
    update(context);
    context->dropReference();
}

void CFrame::idleNow()
{
    if (editor) editor->idleNow();
}

uint32_t CFrame::getTicks() const
{
    return editor ? platformServices().tickCount() : 0;
}

int32_t CFrame::getKnobMode() const
{
    return editor ? editor->getKnobMode() : 0;
}

bool CFrame::setPosition(int32_t, int32_t)
{
    return false;
}

// The outer window's top-left corner, taken from its screen rect and converted into its parent's
// client coordinates.
bool CFrame::getPosition(int32_t& x, int32_t& y) const
{
    if (!openFlag) return false;
    void* outer = getOuterWindow();
    CRect rect;
    if (!windows->windowRect(outer, rect)) return false;
    const CPoint p = windows->screenToClient(windows->parentOf(outer), CPoint(rect.left, rect.top));
    x = p.x;
    y = p.y;
    return true;
}

bool CFrame::getSize(CRect* rect) const
{
    return rect && getSize(*rect);
}

// Reports the frame window's parent, not the frame window, in the grandparent's client
// coordinates. E.g. a parent at screen (300,200)-(700,500) inside a grandparent whose client
// origin is at screen (250,150) gives (50,50,450,350).
bool CFrame::getSize(CRect& rect) const
{
    if (!openFlag) return false;
    void* parent = windows->parentOf(window);
    CRect screen;
    if (!windows->windowRect(parent, screen)) return false;
    const CPoint corner =
        windows->screenToClient(windows->parentOf(parent), CPoint(screen.left, screen.top));
    rect = CRect(corner.x, corner.y, corner.x + screen.width(), corner.y + screen.height());
    return true;
}

bool CFrame::setSize(int32_t width, int32_t height)
{
    if (!openFlag) return false;
    // An unchanged size returns false and leaves the back buffer alone.
    if (width == size.width() && height == size.height()) return false;

    // The buffer has the old size; dropping it makes getBackBuffer build one of the new size.
    if (backBuffer) backBuffer->dropReference();
    backBuffer = nullptr;

    size.right = size.left + width;
    size.bottom = size.top + height;
    const int32_t pixelWidth = scaleCoordinate(width, scaleFactor);
    const int32_t pixelHeight = scaleCoordinate(height, scaleFactor);
    // When the host accepts the pixel size, only the frame window is resized to match.
    if (editor && editor->hostSizeWindow(pixelWidth, pixelHeight))
    {
        windows->resizeWindow(window, pixelWidth, pixelHeight);
        return true;
    }
    // When the walk stopped at a host window, true is still returned but the container's view size
    // is not reset.
    if (window && !walkParentWindows(pixelWidth, pixelHeight)) return true;
    // Calls the container's version directly, because CFrame::setViewSize would lead back into
    // setSize.
    CViewContainer::setViewSize(CRect(0, 0, width, height));
    return true;
}

bool CFrame::setScaleFactor(double scale)
{
    // !(scale > 0) also turns away NaN.
    if (!(scale > 0) || scale == scaleFactor) return false;
    // The edit window sits over the field at the old scale: the edit ends first.
    if (focusView) setFocusView(nullptr);
    scaleFactor = scale;
    if (backBuffer) backBuffer->dropReference();
    backBuffer = nullptr;
    dropOffscreenImages();
    // A context the frame keeps also draws at the new scale.
    if (frameContext) frameContext->setScaleFactor(scale);
    resizeToScale();
    // While the frame is dirty, update redraws everything into a new buffer of the new scale.
    setDirty(true);
    return true;
}

void CFrame::resizeToScale()
{
    if (!window || windowDestroyed) return;
    const int32_t pixelWidth = scaleCoordinate(size.width(), scaleFactor);
    const int32_t pixelHeight = scaleCoordinate(size.height(), scaleFactor);
    if (editor && editor->hostSizeWindow(pixelWidth, pixelHeight))
        windows->resizeWindow(window, pixelWidth, pixelHeight);
    else
        walkParentWindows(pixelWidth, pixelHeight);
    // Makes the system repaint the whole window at its new size.
    windows->invalidateWindow(window);
}

// Resizes the frame window and the plug-in's own windows above it, each growing by the frame
// its parent adds. False when the walk reached a window of the host and stopped there.
bool CFrame::walkParentWindows(int32_t width, int32_t height)
{
    // d is twice the dialog frame height, the border a parent adds on both sides. Zero means there
    // are no borders, so only the frame window is resized.
    const int32_t d = 2 * windows->dialogFrameHeight();
    if (d == 0)
    {
        windows->resizeWindow(window, width, height);
        return true;
    }
    void* cur = window;
    int32_t dw = 0;
    int32_t dh = 0;
    for (;;)
    {
        void* parent = windows->parentOf(cur);
        char name[kClassNameLength] = "";
        if (parent) windows->className(parent, name, kClassNameLength);
        // No parent, or an MDI client area as the parent, ends the walk: the current window takes
        // the size built up so far.
        if (!parent || std::strcmp(name, "MDIClient") == 0)
        {
            windows->resizeWindow(cur, width + dw, height + dh);
            return true;
        }
        CRect rc, rp;
        windows->windowRect(cur, rc);
        windows->windowRect(parent, rp);
        windows->resizeWindow(cur, width + dw, height + dh);
        // dw and dh add up how much larger each parent was than its child before the resize. E.g.
        // a 400x300 frame window inside a 406x306 parent gives dw = 6, so the parent is then sized
        // 406 wide.
        dw += rp.width() - rc.width();
        dh += rp.height() - rc.height();
        // More than 80 pixels of extra size marks the parent as the host's; the walk stops without
        // resizing it.
        if (dw > kHostWindowMargin || dh > kHostWindowMargin) return false;
        // A parent smaller than its child adds nothing to the size.
        if (dw < 0) dw = 0;
        if (dh < 0) dh = 0;
        cur = parent;
        // Once the added width equals d exactly, the parent just reached is resized and the walk
        // ends there. E.g. with d = 6, the first parent 6 wider than the frame window is the last
        // one resized.
        if (dw == d)
        {
            windows->resizeWindow(cur, width + dw, height + dh);
            return true;
        }
    }
}

void* CFrame::getOuterWindow() const
{
    CRect rc;
    // Every ancestor is compared with the frame window's own rect, not with the rect of the child
    // below it.
    windows->windowRect(window, rc);
    void* cur = window;
    while (cur)
    {
        if (windows->hasCaption(cur)) return cur;
        void* parent = windows->parentOf(cur);
        if (!parent) return cur;
        CRect rp;
        windows->windowRect(parent, rp);
        if (std::abs(rp.width() - rc.width()) > kOuterWindowMargin ||
            std::abs(rp.height() - rc.height()) > kOuterWindowMargin)
            return cur;
        cur = parent;
    }
    return cur;
}

// Only one modal view at a time: a second one is refused with false. Null removes the current one
// and always succeeds.
bool CFrame::setModalView(CView* view)
{
    if (view)
    {
        if (modalView) return false;
        modalView = view;
        addView(view);
        return true;
    }
    if (modalView) removeView(modalView, false);
    modalView = nullptr;
    return true;
}

void CFrame::beginEdit(int32_t index)
{
    if (editor) editor->beginEdit(index);
}

void CFrame::endEdit(int32_t index)
{
    if (editor) editor->endEdit(index);
}

// Converts the cursor from screen, to window-relative pixels, to view units by the scale; it
// returns true even when the window rect cannot be read.
bool CFrame::getCurrentLocation(CPoint& where)
{
    CPoint screen;
    platformServices().forWindow(window).cursorPosition(screen);
    where = unscalePoint(windowPointOf(screen), scaleFactor);
    return true;
}

CPoint CFrame::windowPointOf(const CPoint& screenPoint) const
{
    CPoint where = screenPoint;
    CRect rect;
    // Without a window, or when its rect cannot be read, the point stays in screen coordinates.
    if (window && platformServices().forWindow(window).windowRect(window, rect))
        where.offset(-rect.left, -rect.top);
    return where;
}

void CFrame::setCursor(int32_t type)
{
    // The cursor in place before the first call is saved once, so each later default restores that
    // one and not a cursor set since.
    if (!cursorSaved)
    {
        savedCursor = windows->currentCursor(window);
        cursorSaved = true;
    }
    switch (type)
    {
    case kCursorWait:
    case kCursorHSize:
    case kCursorVSize:
    case kCursorSizeAll:
    case kCursorNESWSize:
    case kCursorNWSESize:
    case kCursorNotAllowed:
    case kCursorHand:
        windows->showSystemCursor(window, type);
        break;
    // kCursorDefault, kCursorCopy and any unknown type all restore the saved cursor.
    default:
        windows->restoreCursor(window, savedCursor);
        break;
    }
}

// The new focus is stored before the old view's loseFocus runs, so loseFocus already sees the new
// focusView. Only views that want focus are redrawn to show the change.
void CFrame::setFocusView(CView* view)
{
    CView* old = focusView;
    focusView = view;
    if (view && view->wantsFocus()) view->setDirty(true);
    if (!old) return;
    old->loseFocus(nullptr);
    if (old->wantsFocus()) old->setDirty(true);
}

bool CFrame::setDropActive(bool flag)
{
    // Turning drop off when it is already off succeeds at once, even without a window.
    if (!dropActive && !flag) return true;
    if (!window || windowDestroyed) return false;
    // Any existing registration is revoked first, so enabling twice leaves one target.
    if (dropTarget) windows->revokeDropTarget(window);
    dropTarget = flag ? windows->registerDropTarget(window, this) : nullptr;
    dropActive = flag;
    return true;
}

// Only direct children are marked, each as a whole, when it overlaps rect.
void CFrame::invalidate(const CRect& rect)
{
    for (ChildNode* node = firstChild; node; node = node->next)
        if (node->view->overlaps(rect)) node->view->setDirty(true);
}

bool CFrame::setUpdatesDisabled(bool flag)
{
    const bool previous = updatesAreDisabled;
    updatesAreDisabled = flag;
    return previous;
}

void CFrame::drawView(CView* view)
{
    CDrawContext* context = createDrawContext();
    // A null view, or one isChild rejects, redraws the whole frame instead.
    if (view && isChild(view))
        view->draw(context);
    else
        draw(context);
    context->dropReference();
}

void CFrame::draw(CDrawContext* context)
{
    // Clearing firstDraw lets idle begin redrawing dirty views.
    firstDraw = false;
    CViewContainer::draw(context ? context : frameContext);
}

void CFrame::drawPart(CDrawContext* context, const CRect& updateRect)
{
    firstDraw = false;
    const bool ownContext = !context;
    if (ownContext) context = createDrawContext();
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect clip = updateRect;
    // Drawing is clipped to the update rect bounded by the context's current clip, and the old
    // clip is restored afterwards.
    context->setClipRect(clip.bound(oldClip));
    // An empty update rect draws nothing but still clears firstDraw.
    if (updateRect.width() > 0 && updateRect.height() > 0)
        CViewContainer::drawPart(context, updateRect);
    context->setClipRect(oldClip);
    if (ownContext) context->dropReference();
}

void CFrame::update(CDrawContext* context)
{
    if (!openFlag || updatesAreDisabled) return;
    CDrawContext* saved = frameContext;
    COffscreenContext* buffer = getBackBuffer();
    // Whatever asks for a context during the update draws into the buffer.
    frameContext = buffer;
    // A dirty frame redraws everything. Otherwise the modal view updates first, then each child
    // with the clip narrowed to its own rect.
    if (dirty)
    {
        draw(buffer);
        setDirty(false);
    }
    else
    {
        CRect clip;
        buffer->getClipRect(clip);
        if (modalView && modalView->isDirty()) modalView->update(buffer);
        for (ChildNode* node = firstChild; node; node = node->next)
        {
            CRect childClip;
            node->view->getViewSize(childClip);
            buffer->setClipRect(childClip.bound(clip));
            node->view->update(buffer);
        }
        buffer->setClipRect(clip);
    }
    // With a null context the picture stays in the buffer for a later paint to copy.
    if (context) buffer->blitTo(context, size, CPoint(0, 0));
    // Restoring frameContext makes contexts outside the update go to the window again.
    frameContext = saved;
}

// Adding a reference when returning the shared context lets every caller drop what it gets.
CDrawContext* CFrame::createDrawContext()
{
    if (frameContext)
    {
        frameContext->addReference();
        return frameContext;
    }
    return new CDrawContext(this, nullptr, window);
}

COffscreenContext* CFrame::getBackBuffer()
{
    // Kept until a resize or a scale change drops it.
    if (!backBuffer)
        backBuffer = new COffscreenContext(this, size.width(), size.height(), kColorBlack);
    return backBuffer;
}

void CFrame::trackMouse(CDrawContext* context, CPoint& where, int32_t buttons)
{
    if (!context) context = frameContext;
    // Any press ends keyboard editing.
    if (focusView) setFocusView(nullptr);
    // -1 reads the buttons from the context now; without any context it stays -1.
    if (buttons == -1 && context) buttons = getMouseButtons(context->getPlatformServices());
    // A modal view takes every press: a press outside it is swallowed and never reaches the views
    // beneath.
    if (modalView)
    {
        if (modalView->hitTest(where, buttons)) modalView->trackMouse(context, where, buttons);
        return;
    }
    CViewContainer::trackMouse(context, where, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& key)
{
    return takeKey(key, true, CKeyTwins::kFromHost);
}

int32_t CFrame::onKeyUp(VstKeyCode& key)
{
    return takeKey(key, false, CKeyTwins::kFromHost);
}

int32_t CFrame::onWindowKey(VstKeyCode key, bool down)
{
    return takeKey(key, down, CKeyTwins::kFromWindow);
}

int32_t CFrame::takeKey(VstKeyCode& key, bool down, CKeyTwins::Source source)
{
    const uint32_t now = platformServices().tickCount();
    int32_t result = -1;
    // A key that is the twin of one delivered from the other source gets that key's answer, so the
    // views see it only once.
    if (keyTwins.takeTwin(key, down, source, now, result)) return result;
    result = down ? routeKeyDown(key) : routeKeyUp(key);
    // Recorded with its source and time so that its twin from the other source can be answered.
    keyTwins.delivered(key, down, source, now, result);
    return result;
}

int32_t CFrame::routeKeyDown(VstKeyCode& key)
{
    // The focus view goes first, then the modal view; a -1 from either passes the key on.
    if (focusView)
    {
        const int32_t result = focusView->onKeyDown(key);
        if (result != -1) return result;
    }
    if (modalView)
    {
        const int32_t result = modalView->onKeyDown(key);
        if (result != -1) return result;
    }
    // Tab moves the focus forward and Shift+Tab backward, answering 1 when a view took the focus.
    if (key.virt == kVirtualKeyTab)
        return advanceNextFocusView(focusView, (key.modifier & kModifierShift) != 0) ? 1 : -1;
    return -1;
}

int32_t CFrame::routeKeyUp(VstKeyCode& key)
{
    if (focusView)
    {
        const int32_t result = focusView->onKeyUp(key);
        if (result != -1) return result;
    }
    // The modal view's answer is final, even -1.
    if (modalView) return modalView->onKeyUp(key);
    return -1;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    return onWheelAxis(context, where, 1, distance);
}

bool CFrame::onWheelAxis(CDrawContext* context, const CPoint& where, int32_t axis, float distance)
{
    // The modal view gets every wheel event, wherever the cursor is.
    CView* view = modalView ? modalView : getViewAt(where, false);
    if (!view) return false;
    if (context) return view->onWheelAxis(context, where, axis, distance);
    // Without a context, one is made for the call and dropped afterwards.
    CDrawContext* own = createDrawContext();
    const bool result = view->onWheelAxis(own, where, axis, distance);
    own->dropReference();
    return result;
}

void CFrame::setViewSize(const CRect& rect)
{
    setSize(rect.width(), rect.height());
}

bool CFrame::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CFrame") == 0 || CViewContainer::isTypeOf(name);
}

CView* CFrame::getViewUnderMouse()
{
    return modalView ? modalView : CViewContainer::getViewUnderMouse();
}

bool CFrame::advanceNextFocusView(CView* current, bool reverse)
{
    // The focus does not move while a modal view is shown.
    if (modalView) return false;
    if (!current) current = focusView;
    // With no focus at all, the container searches from its beginning.
    if (!current) return CViewContainer::advanceNextFocusView(nullptr, reverse);

    // A view in a nested container: each container upwards continues after the child it holds.
    CView* child = current;
    // If no container on the way up has a next view, the frame continues after the top-level
    // container that holds current.
    for (CViewContainer* parent = current->getParentView(); parent && parent != this;
         parent = parent->getParentView())
    {
        if (parent->advanceNextFocusView(child, reverse)) return true;
        child = parent;
    }
    if (CViewContainer::advanceNextFocusView(child, reverse)) return true;
    // No wrap-around: Tab past the last focusable view removes the focus.
    setFocusView(nullptr);
    return false;
}

// After this the destructor releases the window instead of destroying it, and idle, resizeToScale
// and setDropActive leave it alone.
void CFrame::onWindowDestroyed()
{
    setOpenFlag(false);
    parentWindow = nullptr;
    windowDestroyed = true;
}

void CFrame::onPaint(CDrawDevice* paintDevice, const CRect& paintRect)
{
    COffscreenContext* buffer = getBackBuffer();
    auto* target = new CDrawContext(this, paintDevice, window);
    // The views that cover the painted pixels, in view coordinates.
    const CRect viewRect = unscaleRectOutward(paintRect, scaleFactor);
    // Without a buffer device, the views draw straight into the window's paint context.
    if (!buffer || !buffer->getDevice())
    {
        drawPart(target, viewRect);
        target->dropReference();
        return;
    }
    drawPart(buffer, viewRect);
    // Pixel for pixel: both hold the picture at the frame's scale.
    if (target->getDevice())
        target->getDevice()->copyBlock(paintRect, *buffer->getDevice(),
                                       CPoint(paintRect.left, paintRect.top));
    target->dropReference();
}

void CFrame::onScreenChanged()
{
    if (editor) editor->screenChanged();
}

void CFrame::onButtonDown(const CPoint& where, int32_t buttons)
{
    // Each press gets a new window context, dropped once tracking returns.
    auto* context = new CDrawContext(this, nullptr, window);
    CPoint point = unscalePoint(where, scaleFactor);
    trackMouse(context, point, buttons);
    context->dropReference();
}

void CFrame::onWheelMessage(const CPoint& screenWhere, int32_t delta)
{
    // Only the low 16 bits of delta count, read as signed: 65416 reads as -120 and gives -1.0
    // (toward the user), and 240 gives 2.0.
    onWindowWheel(windowPointOf(screenWhere),
                  static_cast<float>(static_cast<int16_t>(delta)) / 120.0f);
}

void CFrame::onWindowWheel(const CPoint& where, float distance)
{
    auto* context = new CDrawContext(this, nullptr, window);
    onWheel(context, unscalePoint(where, scaleFactor), distance);
    context->dropReference();
}
