/*
 * Implements the drawing context, which moves view coordinates by the offset and scales them into
 * device pixels for each primitive, and keeps the device's pen, brush and font in step with the
 * recorded state fields. Each setter skips a value equal to its field, so the fields must match
 * what the device has selected; the constructor records the device's prior selections, and
 * releaseDeviceObjects restores them before the context's own objects are deleted. The off-screen
 * context runs the base constructor without a device, then creates an image device and pushes the
 * recorded state into it. Mouse polling for double-click and drag loops goes through the platform
 * services.
 */
#include "toolkit/core/draw_context.h"

#include "toolkit/core/backend/draw_device.h"
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/frame_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Read by getMouseButtons on every call, so a change takes effect on the next poll.
bool gSwapButtons = false;

namespace
{
// Polylines of up to this many points are translated without allocating.
constexpr int32_t kLocalPointCount = 30;

// Translates points by the offset and scales them, into a local buffer or, for long lists, a
// heap buffer.
class CTranslatedPoints
{
public:
    // Each point gets the offset added before scaling, as toDevice does. If the heap allocation
    // fails, data stays null, so get() returns null and callers draw nothing.
    CTranslatedPoints(const CPoint* points, int32_t count, const CPoint& offset, double scale)
    {
        // A list of exactly 30 points still uses the local array; 31 points go to the heap.
        if (count > kLocalPointCount)
        {
            heap = new (std::nothrow) CPoint[count];
            if (!heap) return;
            data = heap;
        }
        else
        {
            data = local;
        }
        for (int32_t i = 0; i < count; ++i)
            data[i] = scalePoint(CPoint(points[i].x + offset.x, points[i].y + offset.y), scale);
    }
    // heap is null for short lists, and delete[] of null does nothing.
    ~CTranslatedPoints() { delete[] heap; }
    // A copy would leave data pointing into the other object's local array, so copying is
    // forbidden.
    CTranslatedPoints(const CTranslatedPoints&) = delete;
    CTranslatedPoints& operator=(const CTranslatedPoints&) = delete;

    const CPoint* get() const { return data; }

private:
    CPoint local[kLocalPointCount];
    CPoint* heap = nullptr;
    CPoint* data = nullptr;
};

// The square is 4 x 4 view units and not symmetric: with origin (10,10), x from 8 to 11 is inside
// and 12 is outside.
bool insideDragSquare(const CPoint& origin, const CPoint& p)
{
    return p.x >= origin.x - 2 && p.x < origin.x + 2 && p.y >= origin.y - 2 && p.y < origin.y + 2;
}

// True once the tick count has reached the deadline (wrap-around safe).
bool reached(uint32_t now, uint32_t deadline)
{
    // The unsigned difference is read as signed. For example, with now 0x00000005 after a wrap and
    // deadline 0xFFFFFFF0, the difference is 21, so the deadline counts as reached. This holds
    // while the two are less than 2^31 ticks apart.
    return static_cast<int32_t>(now - deadline) >= 0;
}
} // namespace

int32_t getMouseButtons(CPlatformServices& services)
{
    int32_t buttons = 0;
    // With gSwapButtons set, the physical left button reports kRightButton and the right one
    // reports kLeftButton.
    if (services.keyDown(kInputLeftButton)) buttons |= gSwapButtons ? kRightButton : kLeftButton;
    if (services.keyDown(kInputMiddleButton)) buttons |= kMiddleButton;
    if (services.keyDown(kInputRightButton)) buttons |= gSwapButtons ? kLeftButton : kRightButton;
    if (services.keyDown(kInputShift)) buttons |= kShiftKey;
    if (services.keyDown(kInputControl)) buttons |= kControlKey;
    if (services.keyDown(kInputAlt)) buttons |= kAltKey;
    return buttons;
}

int32_t getMouseButtons()
{
    return getMouseButtons(platformServices());
}

// --- CDrawContext ------------------------------------------------------------------------------

CDrawContext::CDrawContext(CFrame* frame, CDrawDevice* device, void* window)
    : CDrawContext(frame, device, window, platformServices().forWindow(window))
{
}

CDrawContext::CDrawContext(CFrame* frame, CDrawDevice* device, void* window,
                           CPlatformServices& services)
    : device(device), window(window), frame(frame), services(&services)
{
    // Without a frame the clip defaults to 1000 x 1000 and the scale to 1.
    clipRect = frame ? frameViewSize(frame) : CRect(0, 0, 1000, 1000);
    scale = frame ? frameScaleFactor(frame) : 1.0;

    if (device)
    {
        recordPriorObjects();
        device->setBackgroundOpaque(false);
    }
    else if (window)
    {
        // The device obtained here is deleted in the destructor. If creation fails, device stays
        // null and every primitive returns early.
        ownDevice = services.createWindowDevice(window);
        if (ownDevice)
        {
            this->device = ownDevice;
            recordPriorObjects();
            ownDevice->setBackgroundOpaque(false);
        }
    }
    if (window)
    {
        CRect screenRect;
        // If the window rectangle cannot be read, offsetScreen stays at (0,0).
        if (services.windowRect(window, screenRect))
            offsetScreen = CPoint(screenRect.left, screenRect.top);
    }
    // windowOrigin stays fixed, while offsetScreen may later be moved by view offsets;
    // getMouseLocation depends on the difference between them.
    windowOrigin = offsetScreen;

    // The fields start at values such as lineWidth 0, lineStyle kDottedLine, fontId kNumFonts and
    // drawMode 3, which differ from these defaults, so those setters pass their unchanged checks
    // and create or select real objects.
    setFrameColor(kColorWhite);
    setLineStyle(kSolidLine);
    setLineWidth(1);
    setFillColor(kColorBlack);
    setFontColor(kColorWhite);
    setFont(kFontSystem, 0, 0);
    setDrawMode(kModeCopy);
}

CDrawContext::~CDrawContext()
{
    // This must run before ownDevice is deleted, because selecting and deleting objects needs the
    // device.
    releaseDeviceObjects();
    delete ownDevice;
}

void CDrawContext::recordPriorObjects()
{
    priorBrush = device->currentObject(kBrushObject);
    priorPen = device->currentObject(kPenObject);
    priorFont = device->currentObject(kFontObject);
}

// An off-screen image gets its device after the initial state was recorded without one: give
// it the pen, brush, font, text colour and raster operation that the fields describe, so that a
// setter that is skipped as unchanged later still finds its value on the device.
void CDrawContext::applyRecordedState()
{
    if (!device) return;
    // replacePen has no unchanged check, so it rebuilds the pen from the fields directly.
    replacePen();
    CColor fill = fillColor;
    // The complement of a byte always differs from the byte (for example 255 becomes 0), so
    // setFillColor sees a change and creates the brush.
    fillColor.alpha = static_cast<uint8_t>(~fill.alpha);
    setFillColor(fill);
    setFontColor(fontColor);
    int32_t id = fontId, size = fontSize, style = fontStyle;
    // setFont never stores kNumFonts, because it maps out-of-range ids to kFontSystem; the
    // comparison therefore fails and the font is created.
    fontId = kNumFonts;
    setFont(id, size, style);
    int32_t mode = drawMode;
    drawMode = -1;
    setDrawMode(mode);
}

void CDrawContext::releaseDeviceObjects()
{
    if (!device) return;
    // The prior objects are selected back first, so none of the context's own objects is still
    // selected when it is deleted.
    if (priorBrush) device->selectObject(priorBrush);
    if (priorPen) device->selectObject(priorPen);
    if (priorFont) device->selectObject(priorFont);
    if (brush) device->deleteObject(brush);
    if (pen) device->deleteObject(pen);
    if (font) device->deleteObject(font);
    // Clearing the pointers makes a second call delete nothing again.
    brush = pen = font = nullptr;
    priorBrush = priorPen = priorFont = nullptr;
}

void CDrawContext::setScaleFactor(double factor)
{
    // Rejects zero, negative values and NaN, since NaN > 0 is false.
    if (!(factor > 0) || factor == scale) return;
    scale = factor;
    // Pen and font are made at the device's size: make them again.
    replacePen();
    const int32_t id = fontId, size = fontSize, style = fontStyle;
    // The font fields are unchanged, so fontId is spoiled to force setFont to create the font
    // again at the new scale.
    fontId = kNumFonts;
    setFont(id, size, style);
    // clipRect is kept in view units (offset included) and scaled again for the device.
    if (device) device->setClipRect(scaleRect(clipRect, scale));
}

CPoint CDrawContext::toDevice(const CPoint& p) const
{
    return scalePoint(CPoint(p.x + offset.x, p.y + offset.y), scale);
}

CRect CDrawContext::toDevice(const CRect& r) const
{
    CRect moved = r;
    moved.offset(offset.x, offset.y);
    return scaleRect(moved, scale);
}

int32_t CDrawContext::devicePenWidth() const
{
    // At scale 1 the width goes through as it is, 0 included. Otherwise 0 counts as 1 and the
    // scaled result is at least 1, so width 0 at scale 2 becomes scaleCoordinate(1, 2).
    if (scale == 1.0) return lineWidth;
    const int32_t width = std::max<int32_t>(lineWidth, 1);
    return std::max<int32_t>(1, scaleCoordinate(width, scale));
}

void CDrawContext::fillDeviceRect(const CRect& deviceRect, CColor color)
{
    if (deviceRect.isEmpty()) return;
    // A temporary brush is used, so the selected brush and fillColor stay untouched.
    CDeviceObject* fill = device->createSolidBrush(platformColor(color));
    if (!fill) return;
    device->fillRect(deviceRect, fill);
    device->deleteObject(fill);
}

void CDrawContext::replacePen()
{
    if (!device) return;
    CPenDescription description;
    description.style = penStyle;
    description.width = devicePenWidth();
    description.color = platformColor(frameColor);
    CDeviceObject* newPen = device->createPen(description);
    if (!newPen) return;
    // The new pen is selected before the old one is deleted. If creation fails, the previous pen
    // stays selected.
    device->selectObject(newPen);
    if (pen) device->deleteObject(pen);
    pen = newPen;
}

void CDrawContext::setFrameColor(CColor color)
{
    if (color == frameColor) return;
    frameColor = color;
    replacePen();
}

void CDrawContext::setLineWidth(int32_t width)
{
    if (width == lineWidth) return;
    lineWidth = width;
    replacePen();
}

void CDrawContext::setLineStyle(int32_t style)
{
    if (style == lineStyle) return;
    lineStyle = style;
    // Only kDottedLine gives a dotted pen; any other style is solid.
    penStyle = style == kDottedLine ? kPenDot : kPenSolid;
    replacePen();
}

void CDrawContext::setFillColor(CColor color)
{
    if (color == fillColor) return;
    fillColor = color;
    // Without a device only the field changes; applyRecordedState later pushes it to the device.
    // The background colour is set as well as the brush.
    if (!device) return;
    device->setBackgroundColor(platformColor(color));
    CDeviceObject* newBrush = device->createSolidBrush(platformColor(color));
    if (!newBrush) return;
    device->selectObject(newBrush);
    if (brush) device->deleteObject(brush);
    brush = newBrush;
}

void CDrawContext::setFontColor(CColor color)
{
    // This setter has no unchanged check, so every call reaches the device.
    fontColor = color;
    if (device) device->setTextColor(platformColor(color));
}

void CDrawContext::setDrawMode(int32_t mode)
{
    if (mode == drawMode) return;
    drawMode = mode;
    if (!device) return;
    // kModeOr maps to merge-pen and kModeXor to not-xor-pen; any other mode copies.
    switch (mode)
    {
    case kModeOr:
        device->setRasterOp(kRopMergePen);
        break;
    case kModeXor:
        device->setRasterOp(kRopNotXorPen);
        break;
    default:
        device->setRasterOp(kRopCopyPen);
        break;
    }
}

void CDrawContext::setFont(int32_t id, int32_t size, int32_t style)
{
    // An out-of-range id falls back to the system font, and size 0 resolves to the table default
    // before the comparison, so setFont(id) and setFont(id, defaultSize) count as the same font.
    if (id < 0 || id >= kNumFonts) id = kFontSystem;
    const int32_t effectiveSize = size != 0 ? size : kFontTable[id].defaultSize;
    if (id == fontId && effectiveSize == fontSize && style == fontStyle) return;
    fontStyle = style;
    fontId = id;
    fontSize = effectiveSize;
    if (!device) return;

    CFontDescription description;
    // The height is passed negated, scaled and at least 1 when the scale is not 1.
    description.height = -(
        scale == 1.0 ? effectiveSize : std::max<int32_t>(1, scaleCoordinate(effectiveSize, scale)));
    description.weight = (style & kStyleBold) ? kFontWeightBold : kFontWeightNormal;
    description.italic = (style & kStyleItalic) != 0;
    description.underline = (style & kStyleUnderline) != 0;
    description.pitchAndFamily = kFontSwissVariablePitch;
    if (id == kFontSymbol) description.pitchAndFamily = kFontDecorative;
    // The system font is bold whatever the style asks.
    if (id == kFontSystem) description.weight = kFontWeightBold;
    std::strncpy(description.faceName, kFontTable[id].face, sizeof(description.faceName) - 1);

    CDeviceObject* newFont = device->createFont(description);
    if (!newFont) return;
    device->selectObject(newFont);
    if (font) device->deleteObject(font);
    font = newFont;
}

void CDrawContext::setClipRect(const CRect& rect)
{
    // The stored rectangle includes the current offset, and getClipRect subtracts the offset of
    // its own time. With offset (10,5), the rectangle (0,0,20,20) is stored as (10,5,30,25) and
    // read back as (0,0,20,20), unless the offset changes in between.
    CRect translated = rect;
    translated.offset(offset.x, offset.y);
    if (translated == clipRect) return;
    clipRect = translated;
    if (device) device->setClipRect(scaleRect(clipRect, scale));
}

CRect& CDrawContext::getClipRect(CRect& rect) const
{
    rect = clipRect;
    rect.offset(-offset.x, -offset.y);
    return rect;
}

void CDrawContext::moveTo(const CPoint& p)
{
    if (device) device->moveTo(toDevice(p));
}

void CDrawContext::lineTo(const CPoint& p)
{
    if (device) device->lineTo(toDevice(p));
}

void CDrawContext::drawLines(const CPoint* points, int32_t numberOfLines)
{
    // The points come in pairs, so the array must hold 2 * numberOfLines points.
    for (int32_t i = 0; i < numberOfLines; ++i)
    {
        moveTo(points[2 * i]);
        lineTo(points[2 * i + 1]);
    }
}

void CDrawContext::drawPolyline(const CPoint* points, int32_t count)
{
    if (!device || !points || count <= 0) return;
    CTranslatedPoints translated(points, count, offset, scale);
    if (translated.get()) device->polyline(translated.get(), count);
}

void CDrawContext::fillPolygon(const CPoint* points, int32_t count)
{
    if (!device || !points || count <= 0) return;
    CTranslatedPoints translated(points, count, offset, scale);
    if (!translated.get()) return;
    // Selecting the null pen fills the polygon with the brush only, without an outline; the
    // previous pen is restored afterwards.
    CDeviceObject* previousPen = device->selectObject(device->nullPen());
    device->polygon(translated.get(), count);
    device->selectObject(previousPen);
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t count, int32_t drawStyle)
{
    switch (drawStyle)
    {
    case kFill:
        fillPolygon(points, count);
        break;
    case kFillAndStroke:
        fillPolygon(points, count);
        drawPolyline(points, count);
        break;
    case kStroke:
        drawPolyline(points, count);
        break;
    default:
        break;
    }
}

void CDrawContext::drawRect(const CRect& rect, int32_t drawStyle)
{
    if (!device) return;
    // Unknown styles draw nothing. The fill covers the whole rectangle with the selected brush,
    // unlike fillRect, which insets it.
    if (drawStyle != kStroke && drawStyle != kFill && drawStyle != kFillAndStroke) return;
    const CRect r = toDevice(rect);
    if (drawStyle == kFill || drawStyle == kFillAndStroke)
    {
        if (brush) device->fillRect(r, brush);
    }
    // At scale 2, rect (0,0,10,10) gives r (0,0,20,20) and inner (2,2,18,18), so each band is two
    // device pixels thick; the top band, for example, is (0,0,20,2).
    if ((drawStyle == kStroke || drawStyle == kFillAndStroke) && scale != 1.0)
    {
        // The outline of the view rectangle's edge pixels, each as wide as a scaled view pixel.
        const CRect inner =
            toDevice(CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1));
        fillDeviceRect(CRect(r.left, r.top, r.right, inner.top), frameColor);
        fillDeviceRect(CRect(r.left, inner.bottom, r.right, r.bottom), frameColor);
        fillDeviceRect(CRect(r.left, inner.top, inner.left, inner.bottom), frameColor);
        fillDeviceRect(CRect(inner.right, inner.top, r.right, inner.bottom), frameColor);
        return;
    }
    if (drawStyle == kStroke || drawStyle == kFillAndStroke)
    {
        // The rectangle is half-open, so the outline runs along right - 1 and bottom - 1.
        device->moveTo(CPoint(r.left, r.top));
        device->lineTo(CPoint(r.right - 1, r.top));
        device->lineTo(CPoint(r.right - 1, r.bottom - 1));
        device->lineTo(CPoint(r.left, r.bottom - 1));
        device->lineTo(CPoint(r.left, r.top));
    }
}

void CDrawContext::fillRect(const CRect& rect)
{
    if (!device || !brush) return;
    // Only the left and top edges move in by one: (0,0,10,10) fills (1,1,10,10), which leaves the
    // left and top outline of drawRect alone.
    device->fillRect(toDevice(CRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom)), brush);
}

void CDrawContext::fillEllipse(const CRect& rect)
{
    if (!device) return;
    // Selecting the null pen fills the ellipse without an outline. The rectangle is shifted by one
    // on every edge before scaling.
    CDeviceObject* previousPen = device->selectObject(device->nullPen());
    device->ellipse(toDevice(CRect(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1)));
    device->selectObject(previousPen);
}

void CDrawContext::drawEllipse(const CRect& rect)
{
    // The arc starts and ends at the same point, the middle of the top edge.
    const CPoint top(rect.left + (rect.right - rect.left) / 2, rect.top);
    drawArc(rect, top, top);
}

void CDrawContext::drawArc(const CRect& rect, const CPoint& point1, const CPoint& point2)
{
    if (!device) return;
    // Right and bottom grow by one before scaling, while both points are only moved and scaled.
    device->arc(toDevice(CRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1)),
                toDevice(point1), toDevice(point2));
}

void CDrawContext::drawPoint(const CPoint& p, CColor color)
{
    if (!device) return;
    if (scale == 1.0)
    {
        device->setPixel(toDevice(p), platformColor(color));
        return;
    }
    // A view pixel is a block of device pixels.
    const CRect block = toDevice(CRect(p.x, p.y, p.x + 1, p.y + 1));
    for (int32_t y = block.top; y < block.bottom; ++y)
        for (int32_t x = block.left; x < block.right; ++x)
            device->setPixel(CPoint(x, y), platformColor(color));
}

CColor CDrawContext::getPoint(const CPoint& p)
{
    CColor color;
    // Alpha is 255 even without a device; the value is unpacked with red in the low byte, then
    // green, then blue.
    color.alpha = 255;
    if (!device) return color;
    const uint32_t value = device->getPixel(toDevice(p));
    color.red = static_cast<uint8_t>(value & 0xFF);
    color.green = static_cast<uint8_t>((value >> 8) & 0xFF);
    color.blue = static_cast<uint8_t>((value >> 16) & 0xFF);
    return color;
}

void CDrawContext::floodFill(const CPoint& p)
{
    if (!device) return;
    const CPoint q = toDevice(p);
    // The seed colour is the pixel's own current colour, so the fill spreads over the connected
    // area of that colour.
    device->floodFillSurface(q, device->getPixel(q));
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, int32_t alignment)
{
    if (!text || !device) return;
    // The background is opaque for this call only and is set back to transparent afterwards.
    device->setBackgroundOpaque(opaque);
    CRect r = rect;
    uint32_t format = kTextSingleLine | kTextVCenter | kTextNoPrefix;
    if (alignment == kAlignCenter)
        format |= kTextCenter;
    else if (alignment == kAlignRight)
        format |= kTextRight;
    else
        r.left += 1;
    device->drawText(text, toDevice(r), format);
    device->setBackgroundOpaque(false);
}

int32_t CDrawContext::getStringWidth(const char* text)
{
    if (!text || !device) return 0;
    const int32_t pixels = device->textExtent(text).x;
    if (scale == 1.0) return pixels;
    // Rounding up keeps the view width at least as wide as the text: 25 device pixels at scale 2
    // give 13.
    return static_cast<int32_t>(std::ceil(pixels / scale));
}

void CDrawContext::getMouseLocation(CPoint& point)
{
    CPoint screen;
    services->cursorPosition(screen);
    // Pixels from the window's corner become view units; the view offsets are in view units.
    const CPoint inWindow =
        unscalePoint(CPoint(screen.x - windowOrigin.x, screen.y - windowOrigin.y), scale);
    // With windowOrigin (100,50), offsetScreen (110,60), scale 2 and the cursor at (140,90),
    // inWindow is (20,20) and the point is (10,10).
    point = CPoint(inWindow.x - (offsetScreen.x - windowOrigin.x),
                   inWindow.y - (offsetScreen.y - windowOrigin.y));
}

bool CDrawContext::waitDoubleClick()
{
    CPoint origin;
    getMouseLocation(origin);
    // The deadline counts from the time of the last message, so a late call can return false at
    // once.
    const uint32_t deadline = services->messageTime() + services->doubleClickTime();
    if (reached(services->tickCount(), deadline)) return false;
    // Busy-polls without idling the frame. It stops on leaving the square, on a queued left-button
    // press or on the deadline.
    for (;;)
    {
        CPoint p;
        getMouseLocation(p);
        if (!insideDragSquare(origin, p)) return false;
        if (services->takeQueuedLeftButtonDown()) return true;
        if (reached(services->tickCount(), deadline)) return false;
    }
}

bool CDrawContext::waitDrag()
{
    if (!frame) return false;
    CPoint origin;
    getMouseLocation(origin);
    // Idles the frame on each pass. Returns true once the mouse leaves the square while the left
    // button is held, and false if the button is released inside the square.
    while (getMouseButtons(*services) & kLeftButton)
    {
        frameIdleNow(frame);
        CPoint p;
        getMouseLocation(p);
        if (!insideDragSquare(origin, p)) return true;
    }
    return false;
}

// --- COffscreenContext -------------------------------------------------------------------------

COffscreenContext::COffscreenContext(CFrame* frame, int32_t width, int32_t height,
                                     CColor background)
    : CDrawContext(frame, nullptr, nullptr), height(height), width(width), destroyImage(true),
      backgroundColor(background)
{
    // min and max keep the rectangle ordered even for a negative size, so width -5 gives left -5
    // and right 0.
    clipRect =
        CRect(std::min(0, width), std::min(0, height), std::max(0, width), std::max(0, height));

    // The window device only serves as the reference for a compatible image and is deleted right
    // after; the image size is in device pixels at the context's scale.
    CDrawDevice* windowDevice = frame ? services->createWindowDevice(frameWindow(frame)) : nullptr;
    image = services->createImageDevice(windowDevice, scaleCoordinate(width, scale),
                                        scaleCoordinate(height, scale));
    delete windowDevice;
    // The image keeps its device's initial background mode (opaque) until the first text.
    if (image)
    {
        device = image;
        recordPriorObjects();
        // The base constructor ran without a device, so the setters stored fields only;
        // applyRecordedState now gives the image's device that state.
        applyRecordedState();
    }

    // Fill and frame colours are both the background: fillRect skips the left and top edge, and
    // the stroke covers it.
    setFillColor(background);
    setFrameColor(background);
    fillRect(CRect(0, 0, width, height));
    drawRect(CRect(0, 0, width, height), kStroke);
}

COffscreenContext::~COffscreenContext()
{
    // Objects are released while the image still exists. device is then cleared so the base
    // destructor's release call returns early.
    releaseDeviceObjects();
    device = nullptr;
    if (destroyImage) delete image;
}

void COffscreenContext::blitTo(CDrawContext* target, const CRect& destRect,
                               const CPoint& sourceOffset)
{
    if (!target || !device || !target->getDevice()) return;
    // The size comes from destRect in the target's device pixels, and the source offset is scaled
    // by this context's scale.
    target->getDevice()->copyBlock(target->toDevice(destRect), *device,
                                   scalePoint(sourceOffset, scale));
}

void COffscreenContext::grabFrom(CDrawContext* source, const CRect& sourceRect,
                                 const CPoint& destOffset)
{
    if (!source || !device || !source->getDevice()) return;
    const CRect from = source->toDevice(sourceRect);
    const CPoint to = scalePoint(destOffset, scale);
    // The block keeps the size of the source's device rectangle and is placed at the scaled
    // destOffset.
    const CRect dest(to.x, to.y, to.x + from.width(), to.y + from.height());
    device->copyBlock(dest, *source->getDevice(), CPoint(from.left, from.top));
}
