#include "toolkit/core/backend_x11/x11_error_trap.h"

#include <atomic>
#include <mutex>

namespace
{
// The traps open on this thread, innermost first: errors are read on the thread that uses the
// connection, so the handler finds its trap here.
thread_local CX11ErrorTrap* tInnermostTrap = nullptr;

// Editors on several threads open traps that overlap in time: the handler goes in with the first
// open trap of the module and the host's comes back with the last, whatever the order.
std::mutex gInstallLock;
int gOpenTraps = 0;
// The handler that was in place before: errors of connections that are not the plug-in's go
// there, whichever thread reads them.
std::atomic<XErrorHandler> gHostErrorHandler{nullptr};

// This module's handler once a trap has installed it. It is code of this module, so it must not
// stay in Xlib when the module is unloaded: a host that put back the handler it found while a
// trap was open may have reinstated it after the last trap.
XErrorHandler gOwnHandler = nullptr;

__attribute__((destructor)) void takeTheHandlerOutWithTheModule()
{
    std::lock_guard<std::mutex> guard(gInstallLock);
    if (!gOwnHandler) return;
    const XErrorHandler current = XSetErrorHandler(gHostErrorHandler.load());
    if (current != gOwnHandler) XSetErrorHandler(current);
}
} // namespace

CX11ErrorTrap::CX11ErrorTrap(Display* display) : display(display)
{
    if (!display) return;
    {
        std::lock_guard<std::mutex> guard(gInstallLock);
        if (gOpenTraps++ == 0)
        {
            gOwnHandler = &CX11ErrorTrap::handler;
            const XErrorHandler previous = XSetErrorHandler(&CX11ErrorTrap::handler);
            if (previous != &CX11ErrorTrap::handler) gHostErrorHandler.store(previous);
        }
    }
    outer = tInnermostTrap;
    tInnermostTrap = this;
}

CX11ErrorTrap::~CX11ErrorTrap()
{
    if (!display) return;
    sync();
    tInnermostTrap = outer;
    std::lock_guard<std::mutex> guard(gInstallLock);
    if (--gOpenTraps > 0) return;
    const XErrorHandler current = XSetErrorHandler(gHostErrorHandler.load());
    // A handler that someone else installed meanwhile stays.
    if (current != &CX11ErrorTrap::handler) XSetErrorHandler(current);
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
