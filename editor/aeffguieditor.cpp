/*
 * Implements the editor base: choosing the scale and rectangle, handing keys, parameter changes
 * and scale changes from other threads to the editor's thread, and pacing idle passes. chooseScale
 * settles a scale (forced, then host, then screen) and applyScale brings an open frame to it. Keys
 * from other threads wait in a queue guarded by keyQueueMutex, and parameter changes wait as bits
 * in deferredParameters, until an idle pass drains both under editorMutex. noteKeyTaking records
 * the focus after each pass and key, so another thread can answer a key without touching the
 * frame.
 */
#include "editor/aeffguieditor.h"

#include "host/audioeffectx.h"
#include "toolkit/controls/text_edit.h"
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame.h"

#include <cmath>
#include <cstdlib>

VstInt32 AEffGUIEditor::knobMode = 0;

namespace
{
// Pacing for idleNow: a full pass is due kIdleInterval ms after the last one. A call that comes
// early sleeps kIdleSleep ms, and still runs the pass if it is then within kIdleEarlyWindow ms of
// being due.
constexpr uint32_t kIdleInterval = 100;
constexpr uint32_t kIdleEarlyWindow = 50;
constexpr uint32_t kIdleSleep = 4;

// Tick counts are 32-bit milliseconds that wrap after 49.7 days: compared by their difference,
// a time just past the wrap still counts as later.
bool isBefore(uint32_t ticks, uint32_t other)
{
    // E.g. ticks 5 against other 0xFFFFFFF0: the difference is 21, which is positive, so 5 counts
    // as later even though it is numerically smaller.
    return static_cast<int32_t>(ticks - other) < 0;
}

double clampScale(double scale)
{
    // NaN gives the smallest scale; other values are clamped, e.g. 0.5 gives 1.0 and 4 gives 3.0.
    if (std::isnan(scale)) return AEffGUIEditor::kMinScale;
    return std::fmin(std::fmax(scale, AEffGUIEditor::kMinScale), AEffGUIEditor::kMaxScale);
}

// The scale the user forces through the environment; 0 when none (or no number) is set.
double forcedScale()
{
    const char* text = std::getenv(AEffGUIEditor::kScaleVariable);
    if (!text || !*text) return 0.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // No leading number (end stays at text) means no forced scale; text such as "2abc" still
    // yields 2.
    if (end == text || std::isnan(scale)) return 0.0;
    return clampScale(scale);
}
} // namespace

// edited points at the VST wrapper only when an effect is given; with no effect, every effect call
// below becomes a no-op. startOle is balanced by stopOle in the destructor.
AEffGUIEditor::AEffGUIEditor(AudioEffect* effect)
    : AEffEditor(effect), rect{0, 0, 0, 0}, vstEffect(static_cast<AudioEffectX*>(effect)),
      edited(effect ? &vstEffect : nullptr)
{
    // Seeding with the current time makes the first idleNow due at once.
    nextIdleTicks = platformServices().tickCount();
    if (effect) effect->setEditor(this);
    windowServices().startOle();
}

AEffGUIEditor::AEffGUIEditor(EditorEffect& effect)
    : AEffEditor(nullptr), rect{0, 0, 0, 0}, vstEffect(nullptr), edited(&effect)
{
    nextIdleTicks = platformServices().tickCount();
    windowServices().startOle();
}

AEffGUIEditor::~AEffGUIEditor()
{
    windowServices().stopOle();
}

bool AEffGUIEditor::getRect(ERect** out)
{
    // Closed, the size follows whatever decides the scale now; open, it is the frame's.
    if (!frame) chooseScale(nullptr);
    *out = &rect;
    return true;
}

void AEffGUIEditor::setBaseSize(int32_t width, int32_t height)
{
    baseWidth = width;
    baseHeight = height;
    rect.top = 0;
    rect.left = 0;
    rect.right = static_cast<VstInt16>(scaleCoordinate(width, currentScale));
    rect.bottom = static_cast<VstInt16>(scaleCoordinate(height, currentScale));
}

double AEffGUIEditor::chooseScale(void* parent)
{
    // The host's scale counts only when nothing is forced. hostScale is 0 until
    // setContentScaleFactor stores a clamped value, which is at least 1.
    double scale = forcedScale();
    const float host = hostScale.load();
    if (scale == 0.0 && host > 0.0f) scale = host;
    if (scale == 0.0)
    {
        // The screen is read once before the first open and once per open: hosts ask the size
        // often, and reading the screen may mean a connection to the window system.
        if (parent || screenScale == 0.0)
            screenScale = clampScale(windowServices().screenScale(parent));
        scale = screenScale;
    }
    currentScale = clampScale(scale);
    // rect is rebuilt from the base size, so getRect follows the new scale.
    setBaseSize(baseWidth, baseHeight);
    return currentScale;
}

bool AEffGUIEditor::setContentScaleFactor(float scale)
{
    if (std::isnan(scale)) return false;
    hostScale.store(static_cast<float>(clampScale(scale)));
    // Off the editor's thread only the flag is set; the next idle pass calls applyScale and
    // touches the frame.
    if (!onEditorThread())
    {
        scalePending.store(true);
        return true;
    }
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    applyScale();
    return true;
}

void AEffGUIEditor::applyScale()
{
    // The flag is cleared before hostScale is read, so a store arriving during this call flags
    // again and is not lost.
    scalePending.store(false);
    if (!frame)
    {
        chooseScale(nullptr);
        return;
    }
    const double previous = currentScale;
    // The screen's scale stays the one read at open.
    const double scale = chooseScale(nullptr);
    // When neither the chosen scale nor the frame's scale changes, nothing is resized or redrawn.
    if (scale == previous && scale == frame->getScaleFactor()) return;
    // Runs before setScaleFactor, so the views already hold images of the new scale when the frame
    // redraws.
    scaleChanging(scale);
    frame->setScaleFactor(scale);
}

void AEffGUIEditor::idle()
{
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    // Each pass claims the editor's thread, so a host that idles on its own thread takes ownership
    // from the thread that opened the editor.
    editorThread.store(std::this_thread::get_id());
    // The host's idle service, called from inside an idle pass, must not redraw again.
    if (inIdle || !frame) return;
    if (scalePending.load()) applyScale();
    deliverQueuedKeys();
    applyDeferredParameters();
    frame->idle();
    noteKeyTaking();
}

bool AEffGUIEditor::onEditorThread() const
{
    const std::thread::id owner = editorThread.load();
    // A default id means no thread has claimed the editor yet; that counts as being on the
    // editor's thread.
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void AEffGUIEditor::becomeEditorThread()
{
    editorThread.store(std::this_thread::get_id());
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    return takeKey(keyCode, true);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return takeKey(keyCode, false);
}

bool AEffGUIEditor::takeKey(VstKeyCode& keyCode, bool down)
{
    if (!onEditorThread()) return queueKey(keyCode, down);
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    // Keys queued earlier reach the frame before this one, keeping the host's order.
    deliverQueuedKeys();
    if (!frame) return false;
    const bool handled = (down ? frame->onKeyDown(keyCode) : frame->onKeyUp(keyCode)) == 1;
    noteKeyTaking();
    return handled;
}

bool AEffGUIEditor::queueKey(const VstKeyCode& keyCode, bool down)
{
    const int32_t taking = keyTaking.load();
    const bool arrow = keyCode.virt >= kVirtualKeyLeft && keyCode.virt <= kVirtualKeyDown;
    // Accepts a key only if the focus left by the last pass would take it. E.g. Tab (virt 2) while
    // a knob has the focus returns false.
    if (taking == kTakesNoKeys || (taking == kTakesArrowKeys && !arrow)) return false;
    std::lock_guard<std::mutex> guard(keyQueueMutex);
    // When the queue is full, new keys are refused; queued ones are kept.
    if (queuedKeyCount == kKeyQueueCapacity) return false;
    queuedKeys[queuedKeyCount++] = QueuedKey{keyCode, down};
    return true;
}

void AEffGUIEditor::deliverQueuedKeys()
{
    // The queue is copied and emptied under keyQueueMutex and then delivered without that lock, so
    // queueKey on another thread waits only for the copy.
    QueuedKey keys[kKeyQueueCapacity];
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> guard(keyQueueMutex);
        count = queuedKeyCount;
        for (int32_t i = 0; i < count; ++i)
            keys[i] = queuedKeys[i];
        queuedKeyCount = 0;
    }
    for (int32_t i = 0; i < count && frame; ++i)
    {
        if (keys[i].down)
            frame->onKeyDown(keys[i].key);
        else
            frame->onKeyUp(keys[i].key);
    }
}

void AEffGUIEditor::noteKeyTaking()
{
    CView* focus = frame ? frame->getFocusView() : nullptr;
    if (!focus)
        keyTaking.store(kTakesNoKeys);
    else if (focus->isTypeOf("CTextEdit") && static_cast<CTextEdit*>(focus)->isEditing())
        keyTaking.store(kTakesAllKeys);
    else
        keyTaking.store(kTakesArrowKeys);
}

void AEffGUIEditor::deferParameter(VstInt32 index)
{
    // One 32-bit word holds the marks, so only indices 0..31 count. E.g. index 3 sets bit 8.
    // fetch_or lets threads mark without a lock.
    if (index >= 0 && index < 32) deferredParameters.fetch_or(1u << index);
}

void AEffGUIEditor::applyDeferredParameters()
{
    // exchange takes and clears the marks in one step; a mark set afterwards waits for the next
    // pass. Each marked control gets the value the effect holds now.
    const uint32_t pending = deferredParameters.exchange(0);
    if (!pending || !edited) return;
    for (VstInt32 index = 0; index < 32; ++index)
        if (pending & (1u << index)) setParameter(index, edited->value(index));
}

bool AEffGUIEditor::onWheel(float distance)
{
    // From another thread only when the editor's thread is not busy with its frame.
    std::unique_lock<std::recursive_mutex> guard(editorMutex, std::defer_lock);
    // The editor's thread blocks, re-entering the lock if it already holds it. Any other thread
    // gives up and reports the wheel unhandled while open, close or an idle pass holds the mutex.
    if (onEditorThread())
        guard.lock();
    else if (!guard.try_lock())
        return false;
    if (!frame) return false;
    // The frame's own window: it lies at the host window's corner, and unlike the host's window
    // it is one that every back end has a handle for.
    auto* context = new CDrawContext(frame, nullptr, frame->getSystemWindow());
    CPoint where;
    context->getMouseLocation(where);
    const bool handled = frame->onWheel(context, where, distance);
    context->dropReference();
    return handled;
}

bool AEffGUIEditor::setKnobMode(VstInt32 value)
{
    knobMode = value;
    return true;
}

// The base ignores parameter changes.
void AEffGUIEditor::setParameter(VstInt32, float) {}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    if (edited) edited->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (edited) edited->endEdit(index);
}

void AEffGUIEditor::idleNow()
{
    CPlatformServices& services = platformServices();
    uint32_t now = services.tickCount();
    if (isBefore(now, nextIdleTicks))
    {
        services.sleep(kIdleSleep);
        now += kIdleSleep;
        // `now` is estimated, not re-read. E.g. due at 1000: a call at 930 becomes 934, which is
        // before 950, so it returns. A call at 950 becomes 954 and runs.
        if (isBefore(now, nextIdleTicks - kIdleEarlyWindow)) return;
    }
    idle();
    services.dispatchQueuedPaint();
    nextIdleTicks = now + kIdleInterval;
    // Lets an idle() that the host makes from idleHost return at once.
    inIdle = true;
    if (edited) edited->idleHost();
    inIdle = false;
}

void AEffGUIEditor::screenChanged()
{
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    if (!frame) return;
    // Reads the scale of the window the frame is in; it shows only if nothing forced and no host
    // scale takes precedence.
    screenScale = clampScale(windowServices().screenScale(systemWindow));
    applyScale();
}

bool AEffGUIEditor::hostSizeWindow(int32_t width, int32_t height)
{
    // False without an effect or when the effect's format refuses.
    return edited && edited->resizeWindow(width, height);
}
