/*
 * Implements the view tree: a CView keeps its rectangle, hit area, dirty flag, a reference on its
 * background bitmap and a singly linked list of tagged byte attributes, and a CViewContainer keeps
 * a doubly linked list of children, each holding one container reference. Children are drawn first
 * to last, so later ones lie on top, while mouse, key, wheel and drop input is tried last to
 * first. Drawing goes either into a back buffer that is then blitted, or into the caller's context
 * with its offsets advanced by the container's corner and restored afterwards. Points handed to a
 * container are in its parent's coordinates and are turned into local ones by subtracting its left
 * and top. update and redrawRect climb the parent chain to the frame, which repaints the area.
 */
#include "toolkit/core/view.h"

#include "toolkit/core/bitmap.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame.h"

#include <cstring>

// CViewContainer::notify compares against this pointer, so a sender must pass this very variable;
// getMouseLocation and CViewContainer::update use it to ask whether a view is a container.
const char* kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

namespace
{
CPoint topLeft(const CRect& rect)
{
    return CPoint(rect.left, rect.top);
}

// Advances a context's origin by a corner and puts it back when the scope ends.
class ShiftedOrigin
{
public:
    // A null context makes the guard do nothing, which lets redrawRect skip the shift for a
    // container without a parent. Both offsets move together so drawing and screen positions stay
    // in step.
    ShiftedOrigin(CDrawContext* context, const CPoint& corner) : context(context)
    {
        if (!context) return;
        savedOffset = context->offset;
        savedOffsetScreen = context->offsetScreen;
        context->offset.offset(corner.x, corner.y);
        context->offsetScreen.offset(corner.x, corner.y);
    }
    // Restoring in the destructor undoes the shift on every return path of the scope that made it.
    ~ShiftedOrigin()
    {
        if (!context) return;
        context->offset = savedOffset;
        context->offsetScreen = savedOffsetScreen;
    }
    ShiftedOrigin(const ShiftedOrigin&) = delete;
    ShiftedOrigin& operator=(const ShiftedOrigin&) = delete;

private:
    CDrawContext* context;
    CPoint savedOffset;
    CPoint savedOffsetScreen;
};

// Right and bottom edges count as inside: the area (0, 0, 10, 10) contains (10, 10).
bool insideInclusive(const CRect& area, const CPoint& p)
{
    return area.left <= p.x && p.x <= area.right && area.top <= p.y && p.y <= area.bottom;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CView

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// Releases the one reference setBackground took, then frees each attribute's byte buffer and its
// node.
CView::~CView()
{
    if (background) background->dropReference();
    while (attributes)
    {
        AttributeNode* next = attributes->next;
        delete[] attributes->bytes;
        delete attributes;
        attributes = next;
    }
}

void CView::draw(CDrawContext* context)
{
    // Draws the background over the view's own rectangle; the dirty flag is cleared whether or not
    // there was a bitmap.
    if (background) drawViewBitmap(background, context, size, CPoint(0, 0), transparency);
    setDirty(false);
}

// The update rectangle is ignored; only the clip the caller set limits what the full draw touches.
void CView::drawPart(CDrawContext* context, const CRect&)
{
    draw(context);
}

// All comparisons are inclusive, so a view at (0, 0, 10, 10) overlaps (10, 0, 20, 10), which only
// shares its edge.
bool CView::overlaps(const CRect& rect) const
{
    return rect.right >= size.left && rect.left <= size.right && rect.bottom >= size.top &&
           rect.top <= size.bottom;
}

void CView::trackMouse(CDrawContext*, CPoint&, int32_t) {}

// The view holds one reference on its background, released when replaced or in the destructor;
// null clears it.
void CView::setBackground(CBitmap* bitmap)
{
    if (background) background->dropReference();
    background = bitmap;
    if (background) background->addReference();
    setDirty(true);
}

// -1 tells a container to offer the key to the next child.
int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool CView::onWheel(CDrawContext*, const CPoint&, float)
{
    return false;
}

// The axis is dropped, so a subclass that overrides only onWheel also receives horizontal wheel
// events.
bool CView::onWheelAxis(CDrawContext* context, const CPoint& where, int32_t, float distance)
{
    return onWheel(context, where, distance);
}

bool CView::onDrop(CDrawContext*, CDragContainer*, const CPoint&)
{
    return false;
}

void CView::onDragEnter(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::loseFocus(CDrawContext*) {}
void CView::takeFocus(CDrawContext*) {}

CRect& CView::getMouseableArea(CRect& rect) const
{
    rect = mouseableArea;
    return rect;
}

// buttons is ignored. mouseableArea is in the parent's coordinates like size; it starts equal to
// size, and setViewSize does not move it, so a moved view keeps hit-testing at its old place until
// setMouseableArea is called.
bool CView::hitTest(const CPoint& where, int32_t)
{
    return insideInclusive(mouseableArea, where);
}

void CView::setViewSize(const CRect& rect)
{
    size = rect;
    setDirty(true);
}

CRect& CView::getViewSize(CRect& rect) const
{
    rect = size;
    return rect;
}

bool CView::onRemoved(CViewContainer*)
{
    return true;
}

bool CView::onAttached(CViewContainer*)
{
    return true;
}

// Each level shifts the context's origin by its parent container's corner and then asks that
// parent, so when the chain reaches a view whose parent is not a container, all corners have been
// applied before the context reads the cursor. The shifts are undone as the calls return. context
// must not be null.
void CView::getMouseLocation(CDrawContext* context, CPoint& point)
{
    if (!parentView || parentView->notify(this, kMsgCheckIfViewContainer) != 1)
    {
        context->getMouseLocation(point);
        return;
    }
    CRect parentSize;
    parentView->getViewSize(parentSize);
    ShiftedOrigin shift(context, topLeft(parentSize));
    parentView->getMouseLocation(context, point);
}

// A plain view has no origin of its own, since its coordinates are its parent's; the parent
// container subtracts its corner and those of its ancestors.
CPoint& CView::frameToLocal(CPoint& point) const
{
    if (parentView && parentView->isTypeOf("CViewContainer"))
        return parentView->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentView && parentView->isTypeOf("CViewContainer"))
        return parentView->localToFrame(point);
    return point;
}

// Null until a container or the constructor has given the view a frame.
CFrameEditor* CView::getEditor() const
{
    return frame ? frame->getEditor() : nullptr;
}

// Returns 0 for every message, so callers treat a plain view as not being a container.
int32_t CView::notify(CView*, const char*)
{
    return 0;
}

// rect stays in the parent's coordinates because a container's redrawRect takes it as local;
// without a parent the frame draws the part itself.
void CView::redrawRect(CDrawContext* context, const CRect& rect)
{
    if (parentView)
        parentView->redrawRect(context, rect);
    else if (frame)
        frame->drawPart(context, rect);
}

// Exact match only; subclasses test their own name and then chain to this.
bool CView::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CView") == 0;
}

// With a context the repaint goes up through the parent chain; without one the frame is asked to
// draw this view.
void CView::update(CDrawContext* context)
{
    if (!isDirty()) return;
    if (context)
        redrawRect(context, size);
    else if (frame)
        frame->drawView(this);
    setDirty(false);
}

// Linear search from the head; ids are unique because setAttribute overwrites an existing id
// instead of adding another.
CView::AttributeNode* CView::findAttribute(int32_t id) const
{
    for (AttributeNode* node = attributes; node; node = node->next)
        if (node->id == id) return node;
    return nullptr;
}

// Negative sizes, and positive sizes without bytes, are refused. For an existing id the stored
// size is kept: storing 4 bytes under an id that holds 8 replaces the first 4, and
// getAttributeSize still reports 8.
bool CView::setAttribute(int32_t id, int32_t bytesSize, const void* bytes)
{
    if (bytesSize < 0 || (bytesSize > 0 && !bytes)) return false;
    if (AttributeNode* node = findAttribute(id))
    {
        if (node->size < bytesSize) return false;
        if (bytesSize > 0) std::memcpy(node->bytes, bytes, static_cast<size_t>(bytesSize));
        return true;
    }
    // At least one byte is allocated so a zero-size attribute still has a buffer to free; new ids
    // are appended, keeping insertion order.
    auto* node =
        new AttributeNode{id, bytesSize, new unsigned char[bytesSize > 0 ? bytesSize : 1], nullptr};
    if (bytesSize > 0) std::memcpy(node->bytes, bytes, static_cast<size_t>(bytesSize));
    AttributeNode** tail = &attributes;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    return true;
}

bool CView::getAttributeSize(int32_t id, int32_t& outSize) const
{
    const AttributeNode* node = findAttribute(id);
    if (!node) return false;
    outSize = node->size;
    return true;
}

// The buffer must hold the whole stored size; outSize is written only on success.
bool CView::getAttribute(int32_t id, int32_t bufferSize, void* buffer, int32_t& outSize) const
{
    const AttributeNode* node = findAttribute(id);
    if (!node || bufferSize < node->size || (node->size > 0 && !buffer)) return false;
    if (node->size > 0) std::memcpy(buffer, node->bytes, static_cast<size_t>(node->size));
    outSize = node->size;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CViewContainer

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background) : CView(size)
{
    // The frame is set here because a container may be built before or without being added;
    // children receive it from addView.
    this->frame = frame;
    setBackground(background);
}

// removeAll(true) drops two references per child, the container's own and the one the creator
// handed over, so destroying a container also releases the creator's share.
CViewContainer::~CViewContainer()
{
    removeAll(true);
    dropOffscreen();
}

// Null is ignored. There is no duplicate check: a view added twice gets two nodes and two
// references, and removeView takes out the first.
void CViewContainer::addView(CView* view)
{
    if (!view) return;
    auto* node = new ChildNode{view, nullptr, nullptr};
    view->addReference();
    view->setFrame(frame);
    view->setParentView(this);
    if (!firstChild)
    {
        firstChild = node;
    }
    else
    {
        ChildNode* last = firstChild;
        while (last->next)
            last = last->next;
        last->next = node;
        node->previous = last;
    }
    lastChild = node;
    // onAttached runs after frame and parent are set, so a child container can create its back
    // buffer for the right frame.
    view->onAttached(this);
    view->setDirty(true);
}

// Mouse state and hit area are set before addView, so they are already in place when onAttached
// runs.
void CViewContainer::addViewWithArea(CView* view, const CRect& area, bool enabled)
{
    if (!view) return;
    view->setMouseEnabled(enabled);
    view->setMouseableArea(area);
    addView(view);
}

// Repairs the neighbours and the list ends, then frees the node; releasing the view is left to the
// caller.
void CViewContainer::unlink(ChildNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        firstChild = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        lastChild = node->previous;
    delete node;
}

// Focus is cleared first, even when the view turns out not to be a child. onRemoved runs while the
// container's reference still keeps the view alive; the final dropReference may destroy it, and
// only the node is touched after that.
void CViewContainer::removeView(CView* view, const bool& withRelease)
{
    if (frame && frame->getFocusView() == view) frame->setFocusView(nullptr);
    ChildNode* node = firstChild;
    while (node && node->view != view)
        node = node->next;
    if (!node) return;
    view->onRemoved(this);
    if (withRelease) view->dropReference();
    node->view->dropReference();
    unlink(node);
}

// Nodes are freed directly instead of through unlink, and the list ends are reset once at the end;
// focus is not touched here.
void CViewContainer::removeAll(const bool& withRelease)
{
    ChildNode* node = firstChild;
    while (node)
    {
        ChildNode* next = node->next;
        node->view->onRemoved(this);
        if (withRelease) node->view->dropReference();
        node->view->dropReference();
        delete node;
        node = next;
    }
    firstChild = nullptr;
    lastChild = nullptr;
}

bool CViewContainer::isChild(CView* view) const
{
    for (ChildNode* node = firstChild; node; node = node->next)
        if (node->view == view) return true;
    return false;
}

// Counts by walking the list, so each call costs one step per child.
int32_t CViewContainer::getViewCount() const
{
    int32_t count = 0;
    for (ChildNode* node = firstChild; node; node = node->next)
        ++count;
    return count;
}

// Negative indexes and indexes at or past the count give null.
CView* CViewContainer::getView(int32_t index) const
{
    if (index < 0) return nullptr;
    ChildNode* node = firstChild;
    for (int32_t i = 0; node && i < index; ++i)
        node = node->next;
    return node ? node->view : nullptr;
}

void CViewContainer::setBackgroundColor(CColor color)
{
    backgroundColor = color;
    setDirty(true);
}

// A bitmap takes precedence over the colour; a transparent container without a bitmap paints
// nothing, leaving what lies beneath visible.
void CViewContainer::drawBackgroundInto(CDrawContext* target, const CRect& rect)
{
    if (background)
    {
        drawViewBitmap(background, target, rect, backgroundOffset, transparency);
        return;
    }
    if (transparency) return;
    target->setFillColor(backgroundColor);
    target->fillRect(rect);
}

// The whole bitmap is drawn from the local origin with the clip bounded to rect, so only the
// requested part appears; the caller's clip is restored afterwards.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (!background)
    {
        drawBackgroundInto(context, rect);
        return;
    }
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect clip = rect;
    context->setClipRect(clip.bound(oldClip));
    drawViewBitmap(background, context,
                   CRect(0, 0, background->getWidth(), background->getHeight()), backgroundOffset,
                   transparency);
    context->setClipRect(oldClip);
}

// Turning the buffer off drops it at once; turning it on only sets the flag, and the buffer is
// created at the next draw or attach.
void CViewContainer::useOffscreen(bool value)
{
    drawOffscreen = value;
    if (!value) dropOffscreen();
}

// The buffer matches the container's current size; setViewSize rebuilds it when the size changes.
void CViewContainer::createOffscreen()
{
    offscreen = new COffscreenContext(frame, size.width(), size.height(), kColorBlack);
}

// Recurses into child containers so that the whole subtree rebuilds its buffers on the next draw.
void CViewContainer::dropOffscreenImages()
{
    dropOffscreen();
    for (ChildNode* node = firstChild; node; node = node->next)
        if (node->view->isTypeOf("CViewContainer"))
            static_cast<CViewContainer*>(node->view)->dropOffscreenImages();
}

// Setting the pointer to null lets beginTarget and onAttached create a fresh buffer later.
void CViewContainer::dropOffscreen()
{
    if (!offscreen) return;
    offscreen->dropReference();
    offscreen = nullptr;
}

// A transparent container first copies what lies under it into the buffer, so its see-through
// parts show the parent. When the buffer is returned, the context's offsets stay untouched and the
// saved offsets are left unset, so the callers skip endTarget in that case.
CDrawContext* CViewContainer::beginTarget(CDrawContext* context, CPoint& savedOffset,
                                          CPoint& savedOffsetScreen)
{
    if (drawOffscreen && !offscreen) createOffscreen();
    if (offscreen && transparency) offscreen->grabFrom(context, size, CPoint(0, 0));
    if (drawOffscreen && offscreen) return offscreen;
    savedOffset = context->offset;
    savedOffsetScreen = context->offsetScreen;
    context->offset.offset(size.left, size.top);
    context->offsetScreen.offset(size.left, size.top);
    return context;
}

void CViewContainer::endTarget(CDrawContext* context, const CPoint& savedOffset,
                               const CPoint& savedOffsetScreen)
{
    context->offset = savedOffset;
    context->offsetScreen = savedOffsetScreen;
}

// Example: a frame clip of (100, 50, 300, 200) becomes (0, 0, 200, 150) in a buffer; when the
// container is the frame itself, its clip is kept as it is.
CRect CViewContainer::startClip(CDrawContext* target) const
{
    CRect clip;
    target->getClipRect(clip);
    // A back buffer starts at this container's corner, whatever the frame's clip said.
    if (target == offscreen && static_cast<const CView*>(frame) != this)
        clip = CRect(0, 0, clip.width(), clip.height());
    return clip;
}

// The whole container is drawn in local coordinates: background over (0, 0, width, height), then
// each child clipped to its own rectangle within the starting clip.
void CViewContainer::draw(CDrawContext* context)
{
    if (!context) return;
    CPoint savedOffset, savedOffsetScreen;
    CDrawContext* target = beginTarget(context, savedOffset, savedOffsetScreen);
    const CRect r(0, 0, size.width(), size.height());
    CRect savedClip;
    target->getClipRect(savedClip);
    const CRect oldClip = startClip(target);

    CRect clip = r;
    target->setClipRect(clip.bound(oldClip));
    drawBackgroundInto(target, r);

    for (ChildNode* node = firstChild; node; node = node->next)
    {
        CRect childClip;
        node->view->getViewSize(childClip);
        target->setClipRect(childClip.bound(oldClip));
        node->view->draw(target);
    }

    // The clip is restored before the buffer is copied out to the container's rectangle, or before
    // the offsets are put back.
    target->setClipRect(savedClip);
    if (target == offscreen)
        offscreen->blitTo(context, size, CPoint(0, 0));
    else
        endTarget(context, savedOffset, savedOffsetScreen);
    setDirty(false);
}

// Example: size (100, 100, 300, 200) and update (250, 150, 400, 250) give visible (250, 150, 300,
// 200) in parent coordinates and clientRect (150, 50, 200, 100) locally.
void CViewContainer::drawPart(CDrawContext* context, const CRect& updateRect)
{
    if (!context) return;
    CPoint savedOffset, savedOffsetScreen;
    CDrawContext* target = beginTarget(context, savedOffset, savedOffsetScreen);
    CRect visible = updateRect;
    visible.bound(size);
    CRect clientRect = visible;
    clientRect.offset(-size.left, -size.top);

    CRect savedClip;
    target->getClipRect(savedClip);
    const CRect oldClip = startClip(target);
    CRect newClip = clientRect;
    newClip.bound(oldClip);
    target->setClipRect(newClip);

    drawBackgroundRect(target, clientRect);

    // Children of a scroll container are not kept dirty after a partial draw.
    const bool scrolls = isTypeOf("CScrollContainer");
    for (ChildNode* node = firstChild; node; node = node->next)
    {
        CView* child = node->view;
        // overlaps accepts a child that only touches clientRect; the zero-size clip test below
        // then skips it.
        if (!child->overlaps(clientRect)) continue;
        CRect childSize;
        child->getViewSize(childSize);
        CRect childClip = childSize;
        childClip.bound(newClip);
        if (childClip.width() == 0 || childClip.height() == 0) continue;
        target->setClipRect(childClip);
        // The flag is read first because drawing a child clears it.
        const bool wasDirty = child->isDirty();
        child->drawPart(target, clientRect);
        // A child drawn only in part stays dirty, so that a later update draws it whole.
        if (wasDirty && childClip != childSize && !scrolls) child->setDirty(true);
    }

    target->setClipRect(savedClip);
    // Only the updated part is copied: from the buffer at clientRect's corner to visible in the
    // caller's context.
    if (target == offscreen)
        offscreen->blitTo(context, visible, CPoint(clientRect.left, clientRect.top));
    else
        endTarget(context, savedOffset, savedOffsetScreen);
    setDirty(false);
}

// A dirty child counts only when part of it lies within the container's local bounds, so a dirty
// child that lies wholly outside does not make the container dirty.
bool CViewContainer::isDirty() const
{
    if (dirty) return true;
    const CRect bounds(0, 0, size.width(), size.height());
    for (ChildNode* node = firstChild; node; node = node->next)
    {
        if (!node->view->isDirty()) continue;
        CRect visible;
        node->view->getViewSize(visible);
        visible.bound(bounds);
        if (visible.width() > 0 && visible.height() > 0) return true;
    }
    return false;
}

// In mode 0 any dirt redraws the whole container. In mode 1 a dirty container redraws whole;
// otherwise each dirty child container updates itself and each other dirty child has its rectangle
// redrawn. Any other mode does nothing and leaves the flag set.
void CViewContainer::update(CDrawContext* context)
{
    const CRect r(0, 0, size.width(), size.height());
    if (mode == 0)
    {
        if (!isDirty()) return;
        redrawRect(context, r);
        setDirty(false);
        return;
    }
    if (mode != 1) return;
    if (dirty)
    {
        redrawRect(context, r);
        setDirty(false);
        return;
    }
    for (ChildNode* node = firstChild; node; node = node->next)
    {
        CView* child = node->view;
        if (!child->isDirty() || !child->overlaps(r)) continue;
        if (child->notify(this, kMsgCheckIfViewContainer) != 0)
        {
            child->update(context);
            continue;
        }
        CRect childRect;
        child->getViewSize(childRect);
        redrawRect(context, childRect.bound(r));
    }
    setDirty(false);
}

// rect is moved into the parent's coordinates. When the container is opaque, the context origin is
// moved to the parent's corner in frame coordinates, found by mapping (0, 0) through the parent,
// and drawPart then paints the area; a container without a parent draws with no shift.
void CViewContainer::redrawRect(CDrawContext* context, const CRect& rect)
{
    CRect inParent = rect;
    inParent.offset(size.left, size.top);
    if (transparency)
    {
        // The parent repaints the area, this container included.
        if (parentView)
            parentView->redrawRect(context, inParent);
        else if (frame)
            frame->drawPart(context, inParent);
        return;
    }
    CPoint origin(0, 0);
    if (parentView) parentView->localToFrame(origin);
    ShiftedOrigin shift(parentView ? context : nullptr, origin);
    drawPart(context, inParent);
}

// Children are tried last to first, so the topmost enabled child whose hit test succeeds gets the
// whole gesture in local coordinates; -1 buttons are replaced by the current platform state.
void CViewContainer::trackMouse(CDrawContext* context, CPoint& where, int32_t buttons)
{
    CPoint local(where.x - size.left, where.y - size.top);
    if (buttons == -1 && context) buttons = getMouseButtons(context->getPlatformServices());
    for (ChildNode* node = lastChild; node; node = node->previous)
    {
        CView* child = node->view;
        if (child->getMouseEnabled() && child->hitTest(local, buttons))
        {
            child->trackMouse(context, local, buttons);
            return;
        }
    }
}

// The first child, from the last, that returns anything but -1 decides the result.
int32_t CViewContainer::onKeyDown(VstKeyCode& key)
{
    for (ChildNode* node = lastChild; node; node = node->previous)
    {
        const int32_t result = node->view->onKeyDown(key);
        if (result != -1) return result;
    }
    return -1;
}

int32_t CViewContainer::onKeyUp(VstKeyCode& key)
{
    for (ChildNode* node = lastChild; node; node = node->previous)
    {
        const int32_t result = node->view->onKeyUp(key);
        if (result != -1) return result;
    }
    return -1;
}

// A plain wheel event is treated as vertical.
bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    return onWheelAxis(context, where, 1, distance);
}

// getViewAt takes the parent coordinates where arrives in; the child then receives local
// coordinates with the context shifted by the container's corner. A child whose mouse is disabled
// can still receive the wheel.
bool CViewContainer::onWheelAxis(CDrawContext* context, const CPoint& where, int32_t axis,
                                 float distance)
{
    CView* view = getViewAt(where, false);
    if (!view) return false;
    ShiftedOrigin shift(context, topLeft(size));
    const CPoint local(where.x - size.left, where.y - size.top);
    return view->onWheelAxis(context, local, axis, distance);
}

// Tests hit areas last to first with edges inclusive; the mouse-enabled flag is not checked.
CView* CViewContainer::childUnder(const CPoint& local) const
{
    for (ChildNode* node = lastChild; node; node = node->previous)
    {
        CRect area;
        node->view->getMouseableArea(area);
        if (insideInclusive(area, local)) return node->view;
    }
    return nullptr;
}

// With deep set, the search continues into child containers, passing local coordinates, which are
// that child's parent coordinates.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    if (!frame) return nullptr;
    const CPoint local(where.x - size.left, where.y - size.top);
    CView* child = childUnder(local);
    if (!child || !deep) return child;
    if (child->isTypeOf("CViewContainer"))
        return static_cast<CViewContainer*>(child)->getViewAt(local, true);
    return child;
}

// The frame reports the cursor in frame coordinates; frameToLocal turns it into this container's
// local coordinates for childUnder.
CView* CViewContainer::getViewUnderMouse()
{
    if (!frame) return nullptr;
    CPoint where;
    frame->getCurrentLocation(where);
    frameToLocal(where);
    return childUnder(where);
}

// The search starts just after current, or at the end when current is null; if current is not a
// child, it finds nothing and returns false. Child containers are searched from their own start,
// and the search never climbs to the parent. Without a frame it still returns true but sets no
// focus.
bool CViewContainer::advanceNextFocusView(CView* current, bool reverse)
{
    ChildNode* node = reverse ? lastChild : firstChild;
    auto step = [reverse](ChildNode* n) { return reverse ? n->previous : n->next; };
    if (current)
    {
        while (node && node->view != current)
            node = step(node);
        if (node) node = step(node);
    }
    for (; node; node = step(node))
    {
        CView* candidate = node->view;
        if (candidate->wantsFocus())
        {
            if (frame) frame->setFocusView(candidate);
            return true;
        }
        if (candidate->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(candidate)->advanceNextFocusView(nullptr, reverse))
            return true;
    }
    return false;
}

// Example: a container at (10, 20) inside one at (100, 50) whose parent is not a container maps
// the frame point (130, 90) to (120, 70) and then to (20, 20).
CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    point.offset(-size.left, -size.top);
    if (parentView && parentView->isTypeOf("CViewContainer"))
        return parentView->frameToLocal(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.offset(size.left, size.top);
    if (parentView && parentView->isTypeOf("CViewContainer"))
        return parentView->localToFrame(point);
    return point;
}

// A buffer in use is rebuilt at the new size; otherwise it is created later when needed.
void CViewContainer::setViewSize(const CRect& rect)
{
    CView::setViewSize(rect);
    if (offscreen && drawOffscreen)
    {
        dropOffscreen();
        createOffscreen();
    }
}

bool CViewContainer::onAttached(CViewContainer*)
{
    if (!offscreen && drawOffscreen) createOffscreen();
    return true;
}

// Leaving a tree drops the buffer; onAttached rebuilds it if the container still draws off-screen.
bool CViewContainer::onRemoved(CViewContainer*)
{
    dropOffscreen();
    return true;
}

// Pointer comparison, as the message's declaration requires.
int32_t CViewContainer::notify(CView*, const char* message)
{
    return message == kMsgCheckIfViewContainer ? 1 : 0;
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CViewContainer") == 0 || CView::isTypeOf(name);
}

void CViewContainer::loseFocus(CDrawContext*) {}
void CViewContainer::takeFocus(CDrawContext*) {}

bool CViewContainer::hitTest(const CPoint& where, int32_t buttons)
{
    return CView::hitTest(where, buttons);
}

// where is in the parent's coordinates, which is what getViewAt expects; children receive local
// points. When the child under the point changes, the old one gets a leave and the new one an
// enter; otherwise the same child gets a move.
void CViewContainer::trackDrag(CDrawContext* context, CDragContainer* drag, const CPoint& where)
{
    if (!frame) return;
    const CPoint local(where.x - size.left, where.y - size.top);
    ShiftedOrigin shift(context, topLeft(size));
    CView* view = getViewAt(where, false);
    if (view != currentDragView)
    {
        if (currentDragView) currentDragView->onDragLeave(context, drag, local);
        if (view) view->onDragEnter(context, drag, local);
        currentDragView = view;
    }
    else if (view)
    {
        view->onDragMove(context, drag, local);
    }
}

void CViewContainer::onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where)
{
    trackDrag(context, drag, where);
}

void CViewContainer::onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where)
{
    trackDrag(context, drag, where);
}

// Passes the leave to the child that last had the drag and forgets it.
void CViewContainer::onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where)
{
    if (!frame) return;
    const CPoint local(where.x - size.left, where.y - size.top);
    ShiftedOrigin shift(context, topLeft(size));
    if (currentDragView) currentDragView->onDragLeave(context, drag, local);
    currentDragView = nullptr;
}

// The drop goes to the child now under the point, which then also gets a leave; without such a
// child the result is false. The tracked child is forgotten either way.
bool CViewContainer::onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where)
{
    if (!frame) return false;
    const CPoint local(where.x - size.left, where.y - size.top);
    ShiftedOrigin shift(context, topLeft(size));
    bool result = false;
    if (CView* view = getViewAt(where, false))
    {
        result = view->onDrop(context, drag, local);
        view->onDragLeave(context, drag, local);
    }
    currentDragView = nullptr;
    return result;
}
