/*
 * A rotary control that maps its value linearly onto an arc of the control's inscribed circle and
 * back. compute() turns the start and range angles and the value limits into a factor and an
 * offset. valueToPoint uses them to place the handle for drawing, and valueFromPoint uses them to
 * read a value off a pointer position, so both stay consistent only after compute() runs again.
 * trackMouse drags either around the circle or linearly by pixel distance, while keys and the
 * wheel step by wheelIncrement. CAnimKnob reuses the same mapping but draws one frame of a
 * vertical strip, chosen from the value, instead of a handle.
 */
#include "toolkit/controls/knob.h"

#include "toolkit/core/bitmap.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kStartAngle = 3.9269907f;         // 225 degrees: the minimum at the lower left
constexpr float kRangeAngle = -4.712389f;         // 270 degrees clockwise
constexpr float kTwoPi = 6.2831855f;              // added and subtracted
constexpr double kTwoPiExact = 6.283185307179586; // compared with
// The frame's knob mode in which a drag moves the value by pixel distance instead of by angle; Alt
// inverts it.
constexpr int32_t kLinearKnobMode = 2;
// Pixels of drag that cover the whole value range: with range 1, a 10-pixel drag moves 0.05.
constexpr float kPixelsPerRange = 200.0f;

// Arrow keys of the host's key codes, and its shift bit.
constexpr float kFineStep = 0.1f;

// The handle's inset from the rim is half the handle's width plus 2.5, truncated, so a
// 10-pixel-wide handle gives 7 and stays inside the circle.
int32_t insetFor(const CBitmap* handle)
{
    return static_cast<int32_t>(static_cast<float>(handle->getWidth()) * 0.5f + 2.5f);
}

// An angle brought into [0, 2 pi].
float wrapped(float angle)
{
    if (angle < 0.0f) return angle + kTwoPi;
    if (angle > kTwoPiExact) return angle - kTwoPi;
    return angle;
}

// The angle unwrapped across the gap, so that it continues from the end it lies beyond.
float unwrapped(float angle, float upper, float halfGap)
{
    if (angle > upper) return angle - kTwoPi;
    if (angle < -halfGap) return angle + kTwoPi;
    return angle;
}
} // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), bitmapOffset(offset), handleBitmap(handle)
{
    if (handleBitmap)
    {
        handleBitmap->addReference();
        handleInset = insetFor(handleBitmap);
    }
    // radius also serves as the centre's x and y, so the circle's centre lies at half the width on
    // both axes.
    radius = static_cast<float>(size.right - size.left) * 0.5f;
    // A non-zero range before the first compute() keeps its division finite until setRangeAngle
    // sets the real one.
    rangeAngle = 1.0f;
    setStartAngle(kStartAngle);
    setRangeAngle(kRangeAngle);
    // Shift divides the linear step by this, so 300 pixels instead of 200 cover the whole range.
    fineFactor = 1.5f;
    setWantsFocus(true);
}

CKnob::~CKnob()
{
    if (handleBitmap) handleBitmap->dropReference();
}

bool CKnob::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CKnob") == 0 || CControl::isTypeOf(name);
}

// Solves value = angleOffset + angleFactor * angle through the two ends: startAngle gives minValue
// and startAngle + rangeAngle gives maxValue. With the defaults and range 0..1, angleFactor is
// about -0.2122, angleOffset about 0.8333 and halfGap about 0.7854.
void CKnob::compute()
{
    angleFactor = (maxValue - minValue) / rangeAngle;
    angleOffset = minValue - angleFactor * startAngle;
    halfGap = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
    setDirty(true);
}

void CKnob::setStartAngle(float angle)
{
    startAngle = angle;
    compute();
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle = angle;
    compute();
}

void CKnob::setHandleShadowColor(CColor color)
{
    handleShadowColor = color;
    setDirty(true);
}

void CKnob::setHandleColor(CColor color)
{
    handleColor = color;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // The new reference first: the bitmap may be the one held already.
    if (bitmap) bitmap->addReference();
    if (handleBitmap) handleBitmap->dropReference();
    handleBitmap = bitmap;
    if (handleBitmap) handleInset = insetFor(handleBitmap);
}

void CKnob::valueToPoint(CPoint& point) const
{
    // Inverts compute()'s mapping: with the defaults, value 0.5 gives (0.5 - 0.8333) / -0.2122,
    // about pi/2, straight up.
    const float angle = (value - angleOffset) / angleFactor;
    const int32_t centre = static_cast<int32_t>(radius + 0.5f);
    // NaN and infinite values (or a range of zero) have no angle: the point stays at the centre.
    if (!std::isfinite(angle))
    {
        point = CPoint(centre, centre);
        return;
    }
    // The handle runs on a circle shrunk by the inset, and y is subtracted because screen y grows
    // downward. With radius 20 and inset 7, pi/2 gives (20, 7), relative to the control's top-left
    // corner.
    const float r = radius - static_cast<float>(handleInset);
    point.x = static_cast<int32_t>(radius + std::cos(angle) * r + 0.5f);
    point.y = static_cast<int32_t>(radius - std::sin(angle) * r + 0.5f);
}

float CKnob::valueFromPoint(const CPoint& point) const
{
    // The point's angle about the centre with y turned upward, then moved from (-pi, pi] into [0,
    // 2 pi) and made relative to the start angle.
    float alpha = static_cast<float>(
        std::atan2(static_cast<double>(radius - point.y), static_cast<double>(point.x - radius)));
    if (alpha < 0.0f) alpha += kTwoPi;
    alpha -= startAngle;

    if (rangeAngle < 0.0f)
    {
        // Measured from the maximum end.
        alpha -= rangeAngle;
        const float w = wrapped(alpha);
        if (w > halfGap - rangeAngle) return maxValue; // the half of the gap next to the maximum
        if (w > -rangeAngle) return minValue;          // the other half
        // Inside the arc: straight up with the defaults gives alpha -2.356 + 4.712 = 2.356, and
        // 2.356 * -0.2122 + 1 is 0.5.
        return unwrapped(alpha, halfGap - rangeAngle, halfGap) * angleFactor + maxValue;
    }
    const float w = wrapped(alpha);
    // Counter-clockwise arc, measured from the minimum end: a point beyond the arc by more than
    // half the gap lies on the minimum's side, otherwise on the maximum's side.
    if (w > rangeAngle + halfGap) return minValue;
    if (w > rangeAngle) return maxValue;
    return unwrapped(alpha, rangeAngle + halfGap, halfGap) * angleFactor + minValue;
}

CPoint CKnob::relativeToCorner(const CPoint& where) const
{
    return CPoint(where.x - size.left, where.y - size.top);
}

bool CKnob::isLinearDrag(int32_t buttons) const
{
    // Alt inverts the frame's knob mode; without a frame the drag is circular unless Alt is held.
    const bool linearMode = frame && frame->getKnobMode() == kLinearKnobMode;
    const bool alt = (buttons & kAltKey) != 0;
    return linearMode != alt;
}

float CKnob::linearStep(float range, int32_t buttons) const
{
    // With range 1 this is 0.005 per pixel, or about 0.0033 with Shift at the default fineFactor.
    if (buttons & kShiftKey) return range / (kPixelsPerRange * fineFactor);
    return range / kPixelsPerRange;
}

void CKnob::trackMouse(CDrawContext* context, CPoint& start, int32_t buttons)
{
    if (!getMouseEnabled()) return;
    buttons = resolveButtons(context, buttons);
    if (!(buttons & kLeftButton)) return;
    // Either of these may consume the click, and then no edit begins.
    if (modifierClickTaken(context, buttons)) return;
    if (resetOnModifierClick(context, buttons)) return;

    float startValue = value;
    const float range = maxValue - minValue;
    const float halfRange = range * 0.5f;
    const bool linear = isLinearDrag(buttons);
    CPoint where = start;
    const CPoint firstPoint = where;
    float step = linearStep(range, buttons);
    // The value under the pointer at the start; circular drags compare each new reading with the
    // last one accepted.
    float lastAngleValue = linear ? 0.0f : valueFromPoint(relativeToCorner(where));

    beginEdit();
    // A point the pointer cannot report, so the first pass always handles the starting position.
    CPoint lastPoint(-1, -1);
    int32_t current = 0;
    do
    {
        current = currentButtons(context);
        if (where != lastPoint)
        {
            if (linear)
            {
                // Right and up count positive.
                const int32_t delta = (where.x - firstPoint.x) + (firstPoint.y - where.y);
                if (current != buttons)
                {
                    // A new sensitivity continues from the value reached: no jump.
                    const float newStep = linearStep(range, current);
                    // With delta 100 and the step falling from 0.005 to 0.0033, startValue grows
                    // by about 0.167, and 0.167 + 100 * 0.0033 restores the 0.5 already added.
                    startValue += static_cast<float>(delta) * (step - newStep);
                    step = newStep;
                    buttons = current;
                }
                value = startValue + static_cast<float>(delta) * step;
                clampValue();
            }
            else
            {
                // Crossing the gap pins the knob at the end it came from until the pointer
                // comes back.
                const float a = valueFromPoint(relativeToCorner(where));
                value = a;
                // A jump of more than half the range between two readings can only come from
                // crossing the gap. From 0.95 to 0.02 in a 0..1 range is 0.93, so the value holds
                // at the maximum and lastAngleValue keeps 0.95 for the next comparison.
                if (lastAngleValue - a > halfRange)
                    value = maxValue;
                else if (a - lastAngleValue > halfRange)
                    value = minValue;
                else
                    lastAngleValue = a;
            }
            // The listener hears only when isDirty reports a change, so a still pointer sends
            // nothing.
            if (isDirty() && listener) listener->valueChanged(context, this);
        }
        lastPoint = where;
        // Without a context the position never changes, and only the first point is used.
        if (context) getMouseLocation(context, where);
        idleNow();
    } while (current & kLeftButton);
    endEdit();
}

int32_t CKnob::onKeyDown(VstKeyCode& key)
{
    float step = 0.0f;
    switch (key.virt)
    {
    case kVirtualKeyLeft:
    case kVirtualKeyDown:
        step = -1.0f;
        break;
    case kVirtualKeyUp:
    case kVirtualKeyRight:
        step = 1.0f;
        break;
    default:
        // -1 means the key is not taken here; 1 below means it was.
        return -1;
    }
    // Shift makes a tenth of a step: with wheelIncrement 0.1, an arrow moves 0.01.
    if (key.modifier & kModifierShift) step *= kFineStep;
    value += step * wheelIncrement;
    clampValue();
    notifyChange(nullptr);
    return 1;
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    if (!getMouseEnabled()) return false;
    float change = distance * wheelIncrement;
    // Shift, read from the current button state, cuts the change to a tenth.
    if (currentButtons(context) & kShiftKey) change *= kFineStep;
    value += change;
    clampValue();
    notifyChange(context);
    return true;
}

void CKnob::draw(CDrawContext* context)
{
    if (background) drawViewBitmap(background, context, size, bitmapOffset, transparency);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint p;
    valueToPoint(p);
    if (handleBitmap)
    {
        const int32_t w = handleBitmap->getWidth();
        const int32_t h = handleBitmap->getHeight();
        // The handle bitmap is centred on the point.
        const int32_t left = size.left + p.x - w / 2;
        const int32_t top = size.top + p.y - h / 2;
        handleBitmap->drawTransparent(context, CRect(left, top, left + w, top + h));
        return;
    }
    // Two lines run from the rim point to the centre: the shadow first, then the handle colour
    // over it, one pixel right and one up.
    CPoint tip(size.left - 1 + p.x, size.top + p.y);
    CPoint centre(size.left - 1 + size.width() / 2, size.top + size.height() / 2);
    context->setFrameColor(handleShadowColor);
    context->moveTo(tip);
    context->lineTo(centre);
    tip.offset(1, -1);
    centre.offset(1, -1);
    context->setFrameColor(handleColor);
    context->moveTo(tip);
    context->lineTo(centre);
}

// ---------------------------------------------------------------------------------------------
// CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t frameCount,
                     int32_t frameHeight, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), frameCount(frameCount),
      frameHeight(frameHeight)
{
    // A zero inset puts the tracked point on the full radius; here it only tells isDirty whether
    // the position changed.
    handleInset = 0;
}

bool CAnimKnob::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CAnimKnob") == 0 || CKnob::isTypeOf(name);
}

int32_t CAnimKnob::frameTop() const
{
    // Also false for NaN.
    if (frameCount < 1 || frameHeight < 1 || !(value >= 0.0f)) return 0;
    // The top of the last frame in the strip.
    const int32_t total = (frameCount - 1) * frameHeight;
    // A host may send any value: nothing beyond the last frame is ever read.
    if (value >= 1.0f) return total;
    // Truncated down to a frame's top: 31 frames of 40 pixels give a total of 1200, and 0.51 gives
    // 612, trimmed to 600.
    const int32_t y = static_cast<int32_t>(value * static_cast<float>(total));
    return y < total ? y - y % frameHeight : total;
}

void CAnimKnob::draw(CDrawContext* context)
{
    // The strip is drawn offset by frameTop, so the control's rectangle shows just that frame.
    if (background) drawViewBitmap(background, context, size, CPoint(0, frameTop()), transparency);
    // Remembered so that isDirty can tell whether a later value lands on a different position.
    valueToPoint(lastHandlePoint);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    if (CView::isDirty()) return true;
    CPoint p;
    valueToPoint(p);
    // A value change too small to move the position needs no redraw.
    if (p == lastHandlePoint) return false;
    return value != oldValue;
}
