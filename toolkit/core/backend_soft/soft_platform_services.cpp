// Platform services of the software back end: memory windows and images, the pointer and keys
// of the soft input state, a monotonic millisecond clock and an empty message queue.
#include "toolkit/core/backend_soft/soft_clock.h"
#include "toolkit/core/backend_soft/soft_device.h"
#include "toolkit/core/backend_soft/soft_raster_services.h"
#include "toolkit/core/backend_soft/soft_windows.h"

#include <chrono>
#include <thread>

namespace
{
// Takes the memory-image devices from CSoftRasterServices and answers every input and time query
// from the shared soft input state and soft clock, so whatever sets those values is what the frame
// sees here.
class CSoftPlatformServices : public CSoftRasterServices
{
public:
    CDrawDevice* createWindowDevice(void* window) override
    {
        // A window handle of this back end is a CSoftWindow, and the device draws into that
        // window's own surface.
        if (!window) return nullptr;
        return new CSoftDevice(static_cast<CSoftWindow*>(window)->surface);
    }

    bool cursorPosition(CPoint& screenPoint) override
    {
        screenPoint = softInput().cursor;
        return true;
    }
    bool windowRect(void* window, CRect& screenRect) override
    {
        if (!window) return false;
        screenRect = softWindowScreenRect(static_cast<CSoftWindow*>(window));
        return true;
    }
    bool keyDown(CInputKey key) override
    {
        CSoftInput& input = softInput();
        switch (key)
        {
        case kInputLeftButton:
            // Only the left button runs the poll hook, and it runs before the value is read, so
            // the hook can change leftButton and the caller gets the changed value.
            if (input.onPoll) input.onPoll();
            return input.leftButton;
        case kInputMiddleButton:
            return input.middleButton;
        case kInputRightButton:
            return input.rightButton;
        case kInputShift:
            return input.shift;
        case kInputControl:
            return input.control;
        case kInputAlt:
            return input.alt;
        }
        // Any key outside the six handled here reads as up.
        return false;
    }
    bool buttonsSwapped() override { return softInput().swapButtons; }

    uint32_t tickCount() override
    {
        // A held clock returns its stored time, which moves only when sleep below or its holder
        // advances it; otherwise the steady clock's milliseconds are truncated to 32 bits and
        // wrap.
        if (softClock().held) return softClock().now;
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    // Message times come from the same clock, so they compare directly with tickCount.
    uint32_t messageTime() override { return tickCount(); }
    uint32_t doubleClickTime() override { return softClock().doubleClickTime; }
    // The memory windows have no message queue, so there is never a queued press to take.
    bool takeQueuedLeftButtonDown() override { return false; }
    void sleep(uint32_t milliseconds) override
    {
        // A held clock is moved instead: the time passes without waiting for it.
        if (softClock().held)
        {
            // For example, a clock held at 1000 reads 1050 immediately after sleep(50).
            softClock().now += milliseconds;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};
} // namespace

CSoftClock& softClock()
{
    static CSoftClock clock;
    return clock;
}

CPlatformServices& platformServices()
{
    // Built on first call and shared by every caller for the life of the module.
    static CSoftPlatformServices services;
    return services;
}
