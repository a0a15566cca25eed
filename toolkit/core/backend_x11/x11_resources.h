// The X resource database in the text form that xrdb leaves in the display's RESOURCE_MANAGER
// property, read without Xlib's resource manager: that one keeps a table of its own for the whole
// process, unguarded unless the host called XInitThreads, and the host's toolkits use it as well.
// X11 back end only.
#pragma once

// The screen's scale as the resources ask it of a window: the Xft.dpi resource over 96, found as
// Xft finds it (XGetDefault(display, "Xft", "dpi")). 1 without the resource or with a value that
// is no positive number. resources null: none.
double screenScaleOfResources(const char* resources);
