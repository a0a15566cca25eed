// X protocol errors of the plug-in's own requests stay with the plug-in: a trap installs an
// error handler for the span of a few requests on the plug-in's connection, waits at its end for
// the server's answers, and puts the host's handler back. Errors of other connections that
// arrive meanwhile go on to the handler the host had installed. X11 back end only.
#pragma once

#include <X11/Xlib.h>

class CX11ErrorTrap
{
public:
    explicit CX11ErrorTrap(Display* display);
    // Collects the answers to every request made so far, then restores the previous handler.
    ~CX11ErrorTrap();
    CX11ErrorTrap(const CX11ErrorTrap&) = delete;
    CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;

    // Waits for the answers now, so that failed() covers every request made so far.
    void sync();
    bool failed() const { return errorCount > 0; }
    // An error named this resource (a window that is gone, say).
    bool failedOn(XID resource) const { return failedResource == resource && resource != 0; }
    int errors() const { return errorCount; }

private:
    static int handler(Display* display, XErrorEvent* event);

    Display* display;
    CX11ErrorTrap* outer = nullptr;
    int errorCount = 0;
    XID failedResource = 0;
};
