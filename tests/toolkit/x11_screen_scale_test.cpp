// The screen's scale on X11: Xft.dpi of the display's resources, loaded with xrdb on the test's
// private X server as a desktop loads them, and the resource text read as Xft reads it.
// Googletest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "tests/support/open_descriptors.h"
#include "tests/support/xrdb_resources.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/backend_x11/x11_resources.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// A host's window on the display, as a host passes it: the window id as the pointer.
struct X11ScreenScale : ::testing::Test
{
    Display* host = nullptr;
    // A plain window, never mapped, that stands for the host's window.
    Window window = 0;

    void SetUp() override
    {
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr) << "the tests need an X server (DISPLAY)";
        window = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 200, 120, 0, 0, 0);
        // Makes sure the window exists on the server before a test passes its id.
        XSync(host, False);
    }
    void TearDown() override
    {
        // Later tests on the display start without the resources.
        EXPECT_TRUE(loadResources(""));
        if (!host) return;
        XDestroyWindow(host, window);
        XCloseDisplay(host);
    }

    // Widens the Window id to uintptr_t before the cast, as a host passes its window handle.
    void* parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
};

TEST_F(X11ScreenScale, AScreenAt192DotsPerInchAsksForTwiceTheSizeBeforeAndAtOpen)
{
    ASSERT_TRUE(loadResources("Xft.dpi: 192\n"));
    // 192 / 96 = 2, both without a window and with the host's window.
    EXPECT_DOUBLE_EQ(windowServices().screenScale(nullptr), 2.0);
    EXPECT_DOUBLE_EQ(windowServices().screenScale(parent()), 2.0);
}

TEST_F(X11ScreenScale, TheScaleIsXftDpiOver96AndOneWhenTheResourcesGiveNoPositiveNumber)
{
    struct Case
    {
        const char* resources;
        double scale;
    };
    // The scale is Xft.dpi / 96: 144 gives 1.5, 120 gives 1.25, and 480 gives 5 with no clamping.
    // Anything that is not a finite positive number gives 1, including 1e999, which is too large
    // for a double.
    const Case cases[] = {
        {"Xft.dpi: 96\n", 1.0},
        {"Xft.dpi: 144\n", 1.5},
        {"Xft.dpi: 120\n", 1.25},
        {"Xft.dpi: 240\n", 2.5},
        {"Xft.dpi: 288\n", 3.0},
        {"Xft.dpi: 144.0\n", 1.5},
        {"Xft.dpi: 480\n", 5.0}, // the caller limits the scale, not the back end
        {"", 1.0},               // no resources at all
        {"Xft.antialias: 1\nXft.hinting: 1\n", 1.0},
        {"Xft.dpi: garbage\n", 1.0},
        {"Xft.dpi: 0\n", 1.0},
        {"Xft.dpi: -192\n", 1.0},
        {"Xft.dpi: nan\n", 1.0},
        {"Xft.dpi: inf\n", 1.0},
        {"Xft.dpi: 1e999\n", 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("resources: ") + c.resources);
        // If the resources fail to load, the test stops instead of checking stale values.
        ASSERT_TRUE(loadResources(c.resources));
        EXPECT_DOUBLE_EQ(windowServices().screenScale(nullptr), c.scale);
        EXPECT_DOUBLE_EQ(windowServices().screenScale(parent()), c.scale);
    }
}

TEST_F(X11ScreenScale, ResourcesChangedWhileTheProgramRunsCountFromTheNextQuery)
{
    ASSERT_TRUE(loadResources("Xft.dpi: 192\n"));
    // Nothing is cached: after the reload, the next query with either argument sees 144 and gives
    // 1.5.
    ASSERT_DOUBLE_EQ(windowServices().screenScale(parent()), 2.0);
    ASSERT_TRUE(loadResources("Xft.dpi: 144\n"));
    EXPECT_DOUBLE_EQ(windowServices().screenScale(parent()), 1.5);
    EXPECT_DOUBLE_EQ(windowServices().screenScale(nullptr), 1.5);
}

TEST_F(X11ScreenScale, QueriesLeaveNoConnectionOpen)
{
    ASSERT_TRUE(loadResources("Xft.dpi: 192\n"));
    const int before = openFileDescriptors();
    // After 200 queries the descriptor count must be unchanged, so each query closes whatever it
    // opens.
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_DOUBLE_EQ(windowServices().screenScale(nullptr), 2.0);
        ASSERT_DOUBLE_EQ(windowServices().screenScale(parent()), 2.0);
    }
    EXPECT_EQ(openFileDescriptors(), before);
}

TEST(X11ScreenScaleWithoutDisplay, IsOneAndLeavesNoDescriptorOpen)
{
    const char* display = std::getenv("DISPLAY");
    // Copied, since setenv may invalidate the pointer that getenv returned.
    const std::string saved = display ? display : "";
    const int before = openFileDescriptors();
    unsetenv("DISPLAY");
    const double withoutDisplay = windowServices().screenScale(nullptr);
    // A display number no server listens on.
    setenv("DISPLAY", ":65000", 1);
    const double absentServer = windowServices().screenScale(nullptr);
    // DISPLAY is restored, or unset again, before the checks, so later tests see it as it was.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_DOUBLE_EQ(withoutDisplay, 1.0);
    EXPECT_DOUBLE_EQ(absentServer, 1.0);
    EXPECT_EQ(openFileDescriptors(), before);
}

// The resource text as xrdb leaves it in RESOURCE_MANAGER, read without a display: the entry
// Xft would take for XGetDefault(display, "Xft", "dpi").
TEST(XftDpiResources, AreReadAsXftReadsThem)
{
    struct Case
    {
        const char* why;
        const char* resources;
        double scale;
    };
    // Parsed straight from the text. A line starting with "!" is a comment; a backslash-newline
    // joins "1" and "92" into 192; an escaped backslash does not continue its line, so the later
    // equal entry, 192, wins; 1.92e2 is 192.
    const Case cases[] = {
        {"xrdb's own form", "Xft.dpi:\t192\n", 2.0},
        {"blanks around the name and the value", "  Xft.dpi  :  144  ", 1.5},
        {"among other resources", "Xft.antialias:\t1\nXft.dpi:\t120\nXft.rgba:\trgb\n", 1.25},
        {"a loose binding skips the program", "*dpi: 192", 2.0},
        {"a loose binding between the levels", "Xft*dpi: 192", 2.0},
        {"any program", "?.dpi: 192", 2.0},
        {"the classes XGetDefault asks with", "Program.Name: 192", 2.0},
        {"the exact entry over a loose one after it", "Xft.dpi: 192\n*dpi: 96", 2.0},
        {"the exact entry over a loose one before it", "*dpi: 96\nXft.dpi: 192", 2.0},
        {"a tight binding over a loose one", "Xft.dpi: 192\nXft*dpi: 96", 2.0},
        {"a matched level over a skipped one", "?.dpi: 192\n*dpi: 96", 2.0},
        {"a name over a class", "Program.dpi: 96\nXft.dpi: 192", 2.0},
        {"the later of two equal entries", "Xft.dpi: 96\nXft.dpi: 192", 2.0},
        {"a comment", "! Xft.dpi: 192", 1.0},
        {"a line continued", "Xft.dpi: 1\\\n92", 2.0},
        {"octal escapes", "Xft.dpi: \\061\\071\\062", 2.0},
        {"an escaped backslash ends its line", "Xft.dpi: 96\\\\\nXft.dpi: 192", 2.0},
        {"the number a value begins with, as Xft reads it", "Xft.dpi: 192 dots", 2.0},
        {"an exponent", "Xft.dpi: 1.92e2", 2.0},
        {"a fraction", "Xft.dpi: 144.0", 1.5},
        {"another program's dpi", "Xterm.dpi: 192", 1.0},
        {"another resource of Xft", "Xft.dpiScale: 192", 1.0},
        {"a deeper resource", "Xft.dpi.x: 192", 1.0},
        {"a tight single level", "dpi: 192", 1.0},
        {"no colon", "Xft.dpi 192", 1.0},
        {"no value", "Xft.dpi:", 1.0},
        {"no number", "Xft.dpi: high", 1.0},
        {"zero", "Xft.dpi: 0", 1.0},
        {"a negative number", "Xft.dpi: -96", 1.0},
        {"not a number", "Xft.dpi: nan", 1.0},
        {"infinity", "Xft.dpi: inf", 1.0},
        {"too large a number", "Xft.dpi: 1e400", 1.0},
        {"nothing", "", 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_DOUBLE_EQ(screenScaleOfResources(c.resources), c.scale);
    }
    // A null text gives 1, the same as an empty one.
    EXPECT_DOUBLE_EQ(screenScaleOfResources(nullptr), 1.0);
}
} // namespace
