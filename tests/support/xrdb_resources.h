// The display's resources set as a desktop sets them, through xrdb, for tests of what the
// toolkit reads from them (Xft.dpi). Needs xrdb (x11-xserver-utils) and DISPLAY.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Puts text in place of the display's resources; empty text removes them.
inline bool loadResources(const std::string& text)
{
    if (text.empty()) return std::system("xrdb -remove") == 0;
    FILE* xrdb = popen("xrdb -nocpp -load", "w");
    if (!xrdb) return false;
    std::fputs(text.c_str(), xrdb);
    return pclose(xrdb) == 0;
}
