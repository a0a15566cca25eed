#include "toolkit/core/backend_x11/x11_error_trap.h"

#include <atomic>

namespace
{
// The traps open on this thread, innermost first: errors are read on the thread that uses the
// connection, so the handler finds its trap here.
thread_local CX11ErrorTrap* tInnermostTrap = nullptr;

// The handler that was in place before any trap: errors of connections that are not the
// plug-in's go there, whichever thread reads them.
std::atomic<XErrorHandler> gHostErrorHandler{nullptr};
} // namespace

CX11ErrorTrap::CX11ErrorTrap(Display* display) : display(display)
{
    if (!display) return;
    previous = XSetErrorHandler(&CX11ErrorTrap::handler);
    if (previous != &CX11ErrorTrap::handler) gHostErrorHandler.store(previous);
    outer = tInnermostTrap;
    tInnermostTrap = this;
}

CX11ErrorTrap::~CX11ErrorTrap()
{
    if (!display) return;
    sync();
    tInnermostTrap = outer;
    XSetErrorHandler(previous);
}

void CX11ErrorTrap::sync()
{
    // A round trip only when something waits for an answer.
    if (display && NextRequest(display) - 1 > LastKnownRequestProcessed(display))
        XSync(display, False);
}

int CX11ErrorTrap::handler(Display* display, XErrorEvent* event)
{
    for (CX11ErrorTrap* trap = tInnermostTrap; trap; trap = trap->outer)
    {
        if (trap->display != display) continue;
        ++trap->errorCount;
        trap->failedResource = event->resourceid;
        return 0;
    }
    XErrorHandler host = gHostErrorHandler.load();
    return host && host != &CX11ErrorTrap::handler ? host(display, event) : 0;
}
